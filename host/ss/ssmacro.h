// The host's macro-call service for formulas: a spreadsheet formula that names a
// macro-language function reaches the interpreter only through here. A setting
// refuses every function a document names (the call then fails with
// KEL_MACRO_REFUSED and a result that says why); without an interpreter installed
// every call answers 4106, no such function. Also the trace switch of these calls and
// the task the interpreter takes as its current spreadsheet task.
#pragma once

#include <cstdint>

// The failure code of a call the setting refused.
constexpr int KEL_MACRO_REFUSED = 4112;

// Whether formulas may call the macro functions they name; allowed unless switched off.
void KvSSSetDocumentMacros(int allowed);
int KvSSDocumentMacros();

// Calls the named function with the argument array (which stays the caller's): a
// function of an installed add-in library first, else the interpreter's.
// 0 with the new result in *result, 4106 when no such function exists, or another
// failure code. A refused call leaves a two-element result: the reason, the name.
int KvSSCallDocumentMacro(const char* name, uintptr_t* result, uintptr_t args);

// The trace switch; KVTracer writes the format with its three texts to standard error.
extern int KVTrace;
void KVTracer(const char* format, const char* a, const char* b, const char* c);

// The spreadsheet task whose context the interpreter's spreadsheet calls use.
void SetCurSSTask(int task);
int KvCurSSTask();
