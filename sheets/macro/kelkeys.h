// The logical-key built-in: a key code (and flags) from the host's keyboard table or
// a macro, delivered to the window of the spreadsheet task. The window installs the
// delivery when it is made; without one (no window) the key does nothing.
#pragma once

#include "kvvalue.h"
#include "ssx.h"

// The window's delivery: the code, and whether a macro sent it (flag bit 0).
using SSLogicalKeyFn = int (*)(SSX* ctx, int code, int macroKey);
extern SSLogicalKeyFn SSLogicalKeyHook;

// [code, flags]: flags are read only when the code is an integer. Null.
KelData SSKelLogicalKey(SSX* ctx, KelData code, KelData flags);
