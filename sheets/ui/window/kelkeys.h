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

// The window's Edit menu: the key of the code delivered as the keyboard delivers it,
// so that the menu's Undo (82), Cut (69), Copy (70), Paste (71) and Clear (8) act as
// Ctrl+Z, Ctrl+X, Ctrl+C, Ctrl+V and Delete do. Null.
template <int Code>
KelData SSKelKeyFromWindow(SSX* ctx, KelData) {
  if (SSLogicalKeyHook) SSLogicalKeyHook(ctx, Code, 0);
  return KV_NULL;
}
