// The spreadsheet's one macro entry: KelbSSCall runs a numbered command against a
// spreadsheet task (or one of its contexts) and hands the result to the calling task;
// the pending error of a built-in. The error routines every built-in fails through
// and the switch to the window a macro addresses and back are the window's, below
// (kelexit.h), since its own commands fail through them too.
#pragma once

#include "kelexit.h"
#include "kvvalue.h"
#include "ssx.h"

// A command's handler: the context, the command code and the five command arguments
// (borrowed; absent ones are null). Returns a new value or null.
using SSKelHandler = KelData (*)(SSX* ctx, int code, const KelData* args);

// The command codes of SSKelDoIt: 1000 to 1321.
constexpr int SS_KEL_FIRST_CODE = 1000;
constexpr int SS_KEL_CODE_COUNT = 322;
struct SSKelCommand {
  const char* name;  // the handler's name, null for a code that does nothing
  SSKelHandler fn;   // null while the handler is not built: the code answers null
};
// The command of a code, null outside 1000..1321.
const SSKelCommand* ssKelCommand(int code);
// Tells a remote client what the command that returned changed: the selection, the
// objects, the view, or a light or full reload.
void ssKelAfterwards(SSX* ctx, int code);

// [SSX uid or null, task uid, code, arguments 1 to 5] -> the command's result, owned
// by the caller (also left in KelRetData). A failing command raises its error in the
// calling macro.
extern "C" KelData KelbSSCall(KelData args);
// The same entry for a built-in without a command code, reached by its name: the
// handler runs where a code's would (element 2 is not read).
KelData ssKelCallNamed(KelData args, SSKelHandler fn);
// The module's form of the same entry (the result in KelRetData).
extern "C" int KelbSSCallEntry(KelData args);
KelData SSKelDoIt(SSX* ctx, int code, const KelData* args);
// Whether a command may run during a calculation of the calling task, and from the
// menu bar during any calculation.
bool ssMacroIsSafe(int code);
bool ssIsSafeMenubarMacro(int code);

// The pending error: cleared, and raised when one is stored.
void ssInitKelErrorVars(SSX* ctx);
void ssThrowKelError(SSX* ctx);
