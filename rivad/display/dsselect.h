// Growing and shrinking the selection by keys: one end (the anchor) stays while
// the other moves one position or one line; crossing a table cell's edge selects
// whole cells as a block, which then grows and shrinks by columns.
#pragma once

#include "fmtypes.h"

void DsSelectLeft(WPX* wp, bool grow);
void DsSelectRight(WPX* wp, bool grow);
void DsSelectUp(WPX* wp, bool grow);
void DsSelectDown(WPX* wp, bool grow);

// The middle-button paste at a window point: the own primary selection is copied
// afresh and pasted there, another program's is asked for; a point with no place
// in the document rings the bell.
void WpPasteSelection(WPX* wp, int x, int y);
