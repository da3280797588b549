// Auto-fill: extends the contents of a source range over a larger destination that
// holds it, continuing number series and series of weekday and month names and
// repeating texts and formulas; a destination smaller than the source clears the
// cells it gave up.
#pragma once

#include "ssx.h"

// One list of names that auto-fill continues (weekdays, months): its translated
// entries, ended by a null entry.
struct AutoFillList {
  int count;
  const char* const* entries;
};

// Fills (undo step 5) or, when the destination ends above or left of the source's
// last row or column, shrinks (undo step 32).
void SSDoRangeAutoFill(SSX* ctx, const Rng* source, const Rng* dest);
// Fills one source row (colStep 1) or column (rowStep 1) of count cells from the
// column and row on, out to the end column or end row (exclusive).
void ssDoAutoFill(SSX* ctx, int sheet, int col, int row, int endCol, int endRow, int count, int colStep,
                  int rowStep);
// The first list holding an entry equal to the text without leading and trailing
// blanks, ignoring case; null (and index 0) when none.
const AutoFillList* ssMatchAutoFillList(SSX* ctx, const char* text, int* index);
// Removes the cells of the source that lie beyond the destination.
void ssDoRangeDeleteForAutoFill(SSX* ctx, const Rng* source, const Rng* dest);
