// Screen regions of the current window's picture: the visible cells and the title
// row and column numbered as one grid with an extra row and column for the titles.
// With C visible columns, column index c (-1 for the row titles) and row index r (-1
// for the column titles) are region (r + 1) * (C + 1) + (c + 1): region 0 is the
// corner, 1 to C the column titles, every multiple of C + 1 a row title.
#pragma once

#include <cstdint>
#include <vector>

#include "ssx.h"

// What the current window shows, in pixels of its work area. The lists begin with
// the sheet's frozen title columns and rows that are shown.
struct SSGridView {
  int16_t titleTop = 0, gridTop = 0, gridLeft = 0;
  int16_t editTop = 0;               // the edit line's strip above the column titles
  std::vector<int16_t> cols;         // column numbers, left to right
  std::vector<uint8_t> colWidths;    // in characters
  std::vector<int32_t> rows;         // row numbers, top to bottom
  std::vector<uint16_t> rowHeights;  // in points
  int titleCols = 0, titleRows = 0;  // frozen title columns and rows shown
  int32_t topPhase = 0, leftPhase = 0;  // pixel offsets scrolling gave the grid
  // The layout's state: the work area's size in pixels, the page-break marks and
  // title-drawn flags of the visible lines, the on-screen bitmaps (bit n mod 8 of
  // byte n div 8) and what the last layout changed (SS_LAYOUT_*).
  int workWidth = 0, workHeight = 0;
  std::vector<uint8_t> rowBreaks, colBreaks, rowTitleDrawn;
  std::vector<uint8_t> rowsOnScreen = std::vector<uint8_t>(4096), colsOnScreen = std::vector<uint8_t>(88);
  int layoutChanged = 0;
  bool rowsShort = false, colsShort = false;
  // The painter's memory of each visible cell position, row by row: the cell id it
  // shows (2, 3, 4: text running in from the left, the right, both), the border and
  // shade record it was painted with, and per region (corner and titles included)
  // its selection state.
  std::vector<uint32_t> cellMap;
  std::vector<uint16_t> attrMap;
  std::vector<uint8_t> regionState;
};
// Region state bits: the interior, the gap above, the gap to the left and the corner
// between them shown inverted; a title region pressed.
enum : uint8_t { RS_INTERIOR = 1, RS_TOP = 0x10, RS_LEFT = 0x40, RS_CORNER = 0x80, RS_TITLE = 1 };
enum : int { SS_LAYOUT_COLS = 1, SS_LAYOUT_ROWS = 1 << 4, SS_LAYOUT_HEIGHTS = 1 << 5 };

SSGridView& ssGridView(const SSX* ctx);
void ssForgetGridView(const SSX* ctx);

int ScreenCordToRgnId(const SSX* ctx, int colIndex, int rowIndex);
// Returns the region's row index + 1.
int RgnToCoord(const SSX* ctx, int region, int* colIndex, int* rowIndex);
void CoordToXY(const SSX* ctx, int rowIndex, int colIndex, int* x, int* width, int* y, int* height);
void RgnToXY(const SSX* ctx, int region, int* x, int* width, int* y, int* height);
// The region under a point, -1 for none; frozen title rows and columns are not
// pickable. The WithTitle form picks them too.
int XYtoRgn(const SSX* ctx, int x, int y);
int XYtoRgnWithTitle(const SSX* ctx, int x, int y);
// 1 with the cell's region when the cell is shown.
int ssCoordOnScreenAndRgnId(const SSX* ctx, int col, int row, int* region);
// 1 with the inner box of a shown cell, else 0.
int ssGetXYPosForRowCol(const SSX* ctx, int col, int row, int* top, int* bottom, int* left, int* right,
                        int* colIndex, int* rowIndex);
// Whether the region lies among the frozen title rows or columns (the title row and
// column, index -1, do not).
bool isRgnInTitleArea(const SSX* ctx, int region);
// The column and row of a cell region (the sheet is left as it was); false for a
// title region, -1 or a region past the visible cells.
bool ssCellOfRgn(const SSX* ctx, int region, Coord* cell);
