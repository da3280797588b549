// The macro surface's document services that the task start-up and the context
// services call: ending a task with a message, saving the document to its file,
// what another document holds, and the empty file a save or a lock starts from.
#pragma once

#include <cstdint>
#include <string>

#include "kvvalue.h"
#include "ssx.h"

// Ends the task with the code, handing the host the code's text and the text. Does
// not return.
[[noreturn]] void SSExitWithData(SSX* ctx, int code, const char* text);
// Saves the document to its file with the access codes of the context. With report
// set a failure is a macro error with the path as subject; without, it is silent.
void SSwriteTheFile(SSX* ctx, int report);
// Tells the user in the host's alert why a command on the document's file failed:
// the error's subject (else the file given) and its text (else the message of its
// number), as the other editors tell a failed save.
void SSTellFileFailure(int code, const std::string& text, const std::string& subject, const std::string& file);
// The window's Save (File > Save, Ctrl+S, and the close question's Save): the
// document saved, a failure told; whether it saved.
bool SSSaveFromWindow(SSX* ctx);
// [path, [names, objects, views]] -> [[name, range] pairs, object names, view
// names], each element set only when asked for and not empty; null when the
// request is malformed or the file cannot be read. Without a context the path must
// name a spreadsheet document; with one the open document answers.
KelData SSKelExtDocInfo(SSX* ctx, KelData args);
extern "C" uintptr_t KvSSKelExtDocInfo(uintptr_t args);
// The document path of the calling task's own context ("" outside a spreadsheet task).
extern "C" const char* GetSSPathname();
// Creates an empty file; 0 or the suite error of the failure.
int ssCreateZeroLengthFile(const char* path);

