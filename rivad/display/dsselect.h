// Growing and shrinking the selection by keys: one end (the anchor) stays while
// the other moves one position or one line; crossing a table cell's edge selects
// whole cells as a block, which then grows and shrinks by columns.
#pragma once

#include "fmtypes.h"

void DsSelectLeft(WPX* wp, bool grow);
void DsSelectRight(WPX* wp, bool grow);
void DsSelectUp(WPX* wp, bool grow);
void DsSelectDown(WPX* wp, bool grow);
