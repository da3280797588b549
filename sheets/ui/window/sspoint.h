// Pointing mode: while a formula is typed, the cursor keys and the mouse insert the
// references of the cells they point at, each further move replacing the reference
// just inserted; a '.' after a pointed cell turns it into a range.
#pragma once

#include <string>

#include "ssx.h"

void SetPointOn(SSX* ctx);
void SetPointOff(SSX* ctx);
// Leaves pointing during an edit (Escape, undo, calculate): the open cell goes back
// to the edited cell.
void PointOff(SSX* ctx);
// After every text change: pointing starts when the character before the cursor of
// formula text is a pointing character, else it ends.
void updatePointModeInfo(SSX* ctx, SSEditLine* e);
// A pointed cell or range from the grid; 1 when taken as pointing.
int SSHandlePointMode(SSX* ctx, int sheet, int row1, int col1, int row2, int col2);
// A pointed range from the cursor keys.
void PastePointModeInfo(SSX* ctx, const Rng* range, int extend);
// The reference text of a move from the pointed range to the new range.
std::string ssGetPointRangeStr(SSX* ctx, const Rng* next, const Rng* pointed, const std::string& current);
// '.' typed while pointing at one cell: ".." and the cell are appended; 1 when taken.
int pointModeForDot(SSX* ctx, SSEditLine* e);
void KillAndDispEditCellCursor(SSX* ctx, int drop, const Coord* cell);
int ShouldSSBeInPointMode(SSX* ctx, const SSEditLine* e);
int canClose(SSX* ctx, const char* text);
// The pointing characters: the updating set (with the argument separator) and the
// set ShouldSSBeInPointMode tests.
bool ssIsPointChar(SSX* ctx, char c);
bool ssIsFormulaText(const char* text);
