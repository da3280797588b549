// Host services of the editors' commands and macro surface: the data a module keeps
// for a task (with the callbacks the host runs when the task ends), task look-ups by
// unique id, the replies to macro messages a window task answers, the module macro
// id base, backup files and the preview cache.
#pragma once

#include <cstdint>
#include <string>

#include "kvvalue.h"
#include "kvtaskcall.h"  // the task of a unique id, a module's symbol block

// A module's value for a task: the free callback runs with the task's number when the
// task ends; the id callback answers the owning task of the value.
using KvTaskDataFree = void (*)(int pid);
using KvTaskDataOwner = int (*)(int value);
void KvSetTaskData(int pid, intptr_t value, KvTaskDataFree freeFn, KvTaskDataOwner ownerFn);
// The task's value, 0 when none was set.
intptr_t KvGetTaskData(int pid);
int RuveUIDPid(int pid);
// Whether a task is a graphics window task (its application is the graphics editor).
int KvIsGraphicsTask(int pid);
int KvAppidFromPid(int pid);
// The task that hosts a task as a document of its own, -1 for none.
int RuveGetHostTask(int pid);
// Ends the parasite tasks that a task started.
void RuveKillOffParasites(int pid);

// Replies to the macro message being answered. The stand-in keeps the last reply.
struct KvKelReply {
  enum Kind { kNone, kError, kErrorText, kData, kRespond, kRejected } kind = kNone;
  int code = 0;
  std::string text;
  KelData data = 0;  // owned by the record
  bool absorbed = false;
};
void KelRetStrErr(int code, const char* text, int detail);
void KelRetErr(int code);
void KelReturnData(KelData value);
// An integer reply.
void KelRet(int value);
// The request code of the macro message being answered (KvSetKelIpc hands it over
// with the message); KelReadIpc reads it.
void KvSetKelIpc(int32_t code);
int32_t KelReadIpc(int which);
void KelRespond(const char* text);
void KvRejectKelMessage(intptr_t message);
void KvMessageAbsorbed();
// The argument of a synchronous message: KvSetKelMsgData hands one (taking it) to the
// next KelGetMsgData.
void KvSetKelMsgData(KelData value);
// A value as an SDK message (length word, then the body in the unpacked encoding);
// empty for a value that has no encoding.
std::string KvMessageBytes(KelData value);
// The body of an asynchronous macro message: the request code as a native 32-bit
// word, then the data (when there is any) as an SDK message, length word and body.
std::string KvAsyncKelMessage(int32_t code, KelData data);
// The data of such a body back (null when it carries none); false for bytes that do
// not hold one whole value within them.
bool KvAsyncKelMessageData(const void* bytes, size_t length, KelData* data);
int KelHasMsgData();
KelData KelGetMsgData();
const KvKelReply& KvLastKelReply();
// Whether a window reports every pointer motion (1, set again by each press) or only
// the latest of those waiting (0: a drag that redraws its whole ghost each time).
extern int KvNoteAllMousePoints;
// The handler a task installs for aborted macros; KvKelAbort runs the calling task's
// handler with the abort's code (nothing without one).
using KvKelAbortHandler = void (*)(int code);
void KvSetKelAbortHandler(KvKelAbortHandler handler);
void KvKelAbort(int code);
void KvClearKelReply();


// Deletes the autosave copy of a document (its path with "%" in front of the name).
void KvRmBackupFile(const char* path);
// Asks the host to refresh its cached preview of a document by base name.
void KvUpdatePixCache(const char* name);

// The point conversion of mouse events: mode 2 turns pixels of the screen into dots
// (40 dots to 3 pixels, a 75 pixel-per-inch screen), in place.
void conv_i_p32(int mode, int32_t* x, int32_t* y);
// The modifier keys of the last event; the stand-in's are set by KvSetModifierKeys.
int RuveIsShifted();
int RuveIsControled();
void KvSetModifierKeys(int shift, int control);
