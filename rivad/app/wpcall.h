// The road of every macro call into a Dedir document: the two entries the host's
// interpreter calls, the frame around every numbered built-in (2001 to 2522), the
// error routines built-ins fail through, locations and ranges as macro values and the
// read-only state of a document.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kvvalue.h"
#include "wpdoc.h"
#include "wpkelabort.h"

// [task uid, code, a1, ..., a5]: runs the built-in in the Dedir task of that uid and
// leaves the result, copied into the calling task, in KelRetData. 4124 for a task that
// is no Dedir task or has ended; waits while the task's edit resource is held.
extern "C" int KelbWpCall(KelData args);
// [code, instance or null, [a1 ... a5]]: on the instance in the current context, or
// (null) through KelbWpCall on the calling task's document.
extern "C" int KelbWpxCall(KelData args);
// The frame: clears the pending error texts, refuses a guarded code on a view-only
// document (19480 with the code's name), dispatches, closes the undo steps a failing
// built-in left open, checks the document after an undo step when asked to, and brings
// the typing attributes up to date. The result or null.
KelData WpKelDoIt(WPX* wp, int code, KelData a1, KelData a2, KelData a3, KelData a4, KelData a5);

// For the host's memory report: the calling task's instance, the size of its record
// and the number of such records.
struct WpMemBlock {
  WPX* wpx;
  size_t size;
  int count;
};
const WpMemBlock* WpMemBlockInfo();

// [bead, offset] and [start location, end location]; the readers take elements 0
// and 1 without checking the value's shape.
KelData WpKelLocationArray(WPX* wp, WpLoc location);
KelData WpKelRangeArray(WPX* wp, WpRange range);
void WpLocationFromKel(WPX* wp, KelData value, WpLoc* location);
void WpRangeFromKel(WPX* wp, KelData value, WpRange* range);

// The read-only state: 0 editable (the lock held), 1 the file cannot be written or
// locked, 2 read-only by request.
int WpReadOnlyState(WPX* wp);
// Sets the state: 0, 1 when the state is 1 and cannot change, or a failed lock's
// message number.
int WpFixReadOnly(WPX* wp, int wanted);

// A new path for the document: mode 0 a plain rename, 1 read-only without a lock,
// other values read-only with the file locked when it exists. 0, or a failed lock's
// message number with nothing changed.
int WpRenameDoc(WPX* wp, const char* path, int mode);
// Link fields whose file names are relative are marked for evaluation when a rename
// changes the document's directory.
void WpRenameDocFixRelativeLinks(WPX* wp, const char* oldPath, const char* newPath);

// A task's edit resource: held while the task edits outside a macro call; a call
// into the task waits until it is free.
void WpHoldEditResource(int32_t uid, bool hold);
bool WpIsEditResourceLocked(int32_t uid);

// The built-ins' names: a guarded code refuses a view-only document with its name;
// each name is registered with the host and calls its code on the calling task's
// document.
struct WpKelName {
  int code;
  const char* name;
  bool guarded;
};
const WpKelName* WpKelNames(int* count);
const WpKelName* WpKelNameOf(int code);
// The registry's natives of the names (one per distinct name), for the module's package.
const struct KelPackageMacro* WpKelNameNatives(int* count);
const char* const* WpKelNameList(int* count);
