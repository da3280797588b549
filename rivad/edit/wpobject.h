// Embedded objects: the OBJECT beads that hold other applications' documents
// inside a Dedir document, their data written to and read from files, new objects
// and the fields that show them, the clipboard's inset records, and the object
// commands of the macro language (list, rename, convert, save, delete, add).
#pragma once

#include <string>

#include "kvvalue.h"
#include "wpdoc.h"
#include "wpobjfile.h"

// Storage, beside the plain writes of wpobjfile.h. Each answers 0 or a code (the
// system error code of a file; the path that could not be opened in errorContext).
// The GRAPHICS bead as a graphics document: its text is one already, written as
// it is; 0 or the system error (the path in errorContext).
int WpWriteGEBeadAsDoc(WPX* wp, const EdGraphicsBead* graphics, const char* path);
// The object as a native document: native data as they are, foreign data through
// the conversion macro (run as a waited-for task through "WP_RUN_MACRO$").
int WpWriteObjectBeadAsDoc(WPX* wp, int object, const char* path);
// The whole file into a task-heap buffer (the caller frees it), passed through the
// host's decryption when it has one; 0 or a code.
int WpReadFileToBuf(WPX* wp, const char* path, int* length, char** buffer);
// The host's decryption of data read from a file (deciphered in place in the
// task's heap); without it the data are used as read. A non-zero answer is the
// read status.
extern int (*WpDecryptBufferHook)(char* buffer, int length, int task);
// The object takes the file's bytes (a URL is fetched first), its read status and
// modification time, replacing the bead in one undo step "Read Object"; an
// unreadable file sets the read status to the system error. The index of the
// object afterwards.
int WpSnapshotObject(WPX* wp, int object, const char* path);

// A new object of the types with the data; its index.
int WpNewObject(WPX* wp, int docType, int appType, const char* cvt, const char* app, const void* data, int length);
// 1 when a field, picture or shaded cell refers to the object (also for index 0 or
// a bead that is no object).
int WpObjectIsReferenced(WPX* wp, int object);
// The macro form: -1 when referenced, 0 when not; 19476 (the name in
// errorContext) when no object has the name.
int WpKelObjectIsReferenced(WPX* wp, const char* name, int* referenced);

// Inserting.
int WpInsertObject(WPX* wp, int docType, const void* data, int length);
void WpPasteClipboardInset(WPX* wp, KelData record);
// A picture's placement code as the graphics module numbers its clip modes.
int WpToGrClipMode(WPX* wp, int mode);

// Object commands; each answers 0 or a code (19475 a name missing, 19476 no such
// object, its name in errorContext, 19478 the new name is taken).
KelData WpKelGetObjectsList(WPX* wp);
int WpDeleteObject(WPX* wp, const char* name, bool keepReferences);
int WpSetObjectTempFile(WPX* wp, const char* name, const char* file);
int WpSaveObject(WPX* wp, const char* name, const char* path);
int WpSaveGraphics(WPX* wp, const char* name, const char* path);
int WpConvertObject(WPX* wp, const char* name);
int WpKelObjectName(WPX* wp, const char* oldName, const char* newName);
int WpKelObjectFilterMacro(WPX* wp, const char* name, const char* text);
int WpKelObjectLaunchMacro(WPX* wp, const char* name, const char* text);
int WpKelObjectAllowUnreferenced(WPX* wp, const char* name, bool allow);
int WpKelAddObject(WPX* wp, const char* path, const char* name);

// Runs a command through the module's macro "WP_RUN_MACRO$" as a new macro task:
// waited for (its status) or not (its task id); -1 when no task could start.
int WpRunMacroTask(WPX* wp, const char* command, bool wait);
