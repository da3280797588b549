// The visible part of a window the region and drop tests share.
#pragma once

#include "ssregions.h"

// Three visible columns (B, C, D; B a frozen title column) 10 characters of 8 pixels
// wide plus the gap (83 pixels), two rows of 12 points (16 + 3 pixels); titles 40
// pixels wide and 20 high below a 10-pixel band.
inline void setView(const SSX* ctx, int titleCols, int titleRows) {
  SSGridView& v = ssGridView(ctx);
  v = SSGridView{};
  v.titleTop = 10;
  v.gridTop = 30;
  v.gridLeft = 40;
  v.cols = {1, 2, 3};
  v.colWidths = {10, 10, 10};
  v.rows = {0, 1};
  v.rowHeights = {12, 12};
  v.titleCols = titleCols;
  v.titleRows = titleRows;
}
