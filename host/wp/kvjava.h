// The remote display client's channel as this host has it: notices a module sends
// to the client are kept in order in the process (the client reads them from here),
// each with its number and macro value; unqueued notices are marked as such. With a
// log set (kvhost run --remote LOG sets KV_REMOTE_LOG, or KvJavaSetLog) every notice is also written
// there as one line: its code (or the host call's name), the window id and the
// value in the data-file text form, newlines and backslashes escaped as \n and \\.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kvvalue.h"

struct KvJavaNotice {
  void* wpx;
  int number;
  KelData value;  // owned by the list
  bool unqueued;
  int32_t window = 0;      // the remote window id a spreadsheet notice goes to
  int32_t connection = 0;  // the client connection it was queued on
  bool written = false;    // an instance's notice gone out to the log
};

// Each takes the value over.
void KvJavaNotifier(void* wpx, int number, KelData value);
void KvJavaUnQueuedNotifier(void* wpx, int number, KelData value);
// A notice to the client of one remote window.
void KvJavaNotifier(int32_t window, int number, KelData value);
const std::vector<KvJavaNotice>& KvJavaNotices();
// Flushes the channel of an instance: its notices not yet written go to the log in
// order, at once (window 0: an instance's client has the instance's window).
void KvJavaWriteSomeStuff(void* wpx);
// Frees the values and empties the list.
void KvJavaClearNotices();

// The spreadsheet's calls. The message of QueueMsgToJavaClient is
// [remote window id, code, value]; the caller keeps (and frees) it.
void QueueMsgToJavaClient(int connection, int flags, KelData message);
// A core notice (402: a remote window closed) with the remote window id.
void KvJavaCoreNotifier(int code, int32_t window);
// Sets up or reloads the client of a window (code 6 new, 202 full, 220 light); the
// info value is kept by the caller.
void KvJavaInitOrReloadNotify(int32_t window, const char* title, int state, int macroId, int width, int height,
                              KelData info, int code, int flag);
void JavaXmitMenuBar(int32_t window);
// One item of the client's context menu: [label, macro, flag], the caller's.
KelData JVAddRightMouseItem(const char* label, const char* macro, int flag);
void JVSetMenuItem(int32_t window, const char* name, const char* label, int flag, int grey);
void KvSetJavaDisplayInfo(int task, int32_t window);
// Whether the host runs the task for a remote display client (kvhost run --remote).
int TaskIsJavaBased(int task);
// The status line of a remote window.
void KvInfoMessage(int32_t window, int kind, int flags, const char* text);
// The busy and the normal pointer of a task's remote windows.
void KvmHourglassTaskWindows(int task);
void KVmRestoreNormalCursorPointer(int task);

// The client's code of a typeface: 1 sans-serif, 2 serif, 3 fixed pitch, 0 any
// other (the client's default face).
int KelFaceNameToJavaCode(const char* face);

// The log every notice is written to; empty for none. The first line written to a new
// log names nothing: the file is opened for appending at each notice.
void KvJavaSetLog(const std::string& path);
const std::string& KvJavaLog();
// One log line's parts back: false for a line that is not one.
struct KvJavaLogLine {
  std::string code;
  int32_t window = 0;
  std::string data;  // the value's data-file text, unescaped
};
bool KvJavaParseLogLine(const std::string& line, KvJavaLogLine* out);
