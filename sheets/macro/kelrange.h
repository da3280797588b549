// The character, cell and protection state of a list of ranges, as menus, dialogs
// and the range built-ins read it, and the checks every built-in that changes cells
// makes first: location texts, sheet locks and protected cells.
#pragma once

#include "kvvalue.h"
#include "rnglist.h"
#include "ssx.h"

// Checks a location text of the kind (0 to 6) with the item count (1 exactly one, 0
// any); a failure raises the check's message number with the text as subject.
void ssKelVfyLocation(SSX* ctx, const char* text, int kind, int count);
// Raises the sheet-lock error ("Sheet %s is locked", or "Sheet is locked" for -1).
[[noreturn]] void ssKelThrowSheetLockError(SSX* ctx, int sheet);
// Raises the sheet-lock error when a sheet of the range is locked.
void ssKelCheckSheetLock(SSX* ctx, const Rng* range);
// Built-ins never draw: the display-update-needed flag, and the full repaint of
// every window as well.
void ssKelRedisplay(SSX* ctx);
void ssKelRepaintAll(SSX* ctx);

// The range state record: a value per attribute, or its "differ" value (3 for the
// two-state parts, 7 for underline and alignments, 255 for the rest).
struct SSRangeState {
  int32_t bold, italic, underline, face, size, style, precision, hAlign, vAlign, wrap, color, protect, hidden;
};
void ssGetRangeState(SSX* ctx, const SSRngList* list, SSRangeState* out);
// The common number style, precision and invisibility: style 0, precision 15 and
// invisible 0 where the cells differ.
void GetRangeStyle(SSX* ctx, const SSRngList* list, int* style, int* precision, int* hidden);
// The protection and invisibility of the list (3 when mixed); with a message number,
// a protected range rings the bell with it. Returns the protected value.
int GetRangeProtection(SSX* ctx, const SSRngList* list, int* protect, int* hidden, int unused, int message);
// The protection of one range: non-zero when any of its cells is protected.
int RngContainsProtectedCells(SSX* ctx, const Rng* range);
// The protection of one range, the bell rung with the message when protected.
int ssRangeProtected(SSX* ctx, const Rng* range, int message);

// Codes 1027, 1028, 1048 and 1065.
KelData SSGetRangeState(SSX* ctx, KelData args);
KelData SSGetRangeProtection(SSX* ctx, KelData args);
KelData SSGetRangeStyle(SSX* ctx, KelData args);
KelData SSKelGetColorTable(SSX* ctx);
