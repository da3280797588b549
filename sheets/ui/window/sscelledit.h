// The in-cell editor's place over the open cell: its font and colour from the cell,
// its width growing over whole screen columns up to the grid's edge, its place after
// scrolling, and hiding while its cell is not in the grid.
#pragma once

#include "ssx.h"

void SSInCellEditUp(SSX* ctx);
void SSInCellEditDown(SSX* ctx);
// The cell's font, colour and underline; 0 when no font can be had.
int ssSetInCellEditFont(SSX* ctx, SSEditLine* e, const Coord* cell);
// Widens the in-cell editor for the text; 1 when the width was recomputed.
int ssUpdateEditLineWidth(SSX* ctx, SSEditLine* e, const char* text, int usable, int resize);
int ssReqWidthForChars(SSX* ctx, const SSEditLine* e, const char* text);
// Whole screen columns from the column index on whose summed widths exceed need.
int ssEditLineGetMaxPixWidth(SSX* ctx, const SSEditLine* e, int need, int colIndex);
// A screen column's (row's) pixel offset from the grid's left (top) edge; its size.
int ssGetOpenCellLocInPix(SSX* ctx, int index, int* size, int column);
// After scrolling or a redisplay; 1 when the editor moved, resized, hid or showed.
int ssRepositionEditWindow(SSX* ctx, int window);
void ssResetInCellEdit(SSX* ctx, int window);
// Shows or hides the edit line and enables or disables in-cell editing.
void ssSetEditMappedInfo(SSX* ctx, int editLineShown, int inCellEnabled);
