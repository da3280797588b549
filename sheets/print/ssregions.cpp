/*
 * Turns pixels of the sheet window into region numbers and cells, and back again. Regions number
 * the visible grid row by row with the headings included: with 5 columns a row takes 6 numbers, 0
 * is the corner, 1 to 5 are the column headings and 6 is the first row's heading. The lookups work
 * from the context's SSGridView, which must hold the present columns, rows, sizes and origins
 * beforehand. Column and row indexes count visible entries from 0, with -1 for a heading; the
 * sheet's own numbers come from the view's cols and rows.
 */
#include "ssregions.h"

#include <algorithm>
#include <map>

#include "ssunits.h"

namespace {
std::map<const SSX*, SSGridView>& views() {
  static std::map<const SSX*, SSGridView> m;
  // Registers once to drop a freed context's view; otherwise a new context at the same address
  // would inherit it.
  [[maybe_unused]] static const bool forgets = (SSOnContextFree([](const SSX* c) { m.erase(c); }), true);
  return m;
}

int colPixels(const SSX* ctx, const SSGridView& v, size_t i) {
  const SSScreenScale& s = ssScreenScale(ctx);
  return v.colWidths[i] * s.charWidth + s.colGap;
}
int rowPixels(const SSX* ctx, const SSGridView& v, size_t i) {
  return SSypointtopix(ctx, v.rowHeights[i]) + ssScreenScale(ctx).rowGap;
}

// The column under x, walking the visible columns from grid left: the first column
// with x < e (or x <= e when inclusive) gives its region offset (index + 1); a frozen
// title column gives -1 when frozen titles are excluded; past the last column -1.
int pickColumn(const SSX* ctx, const SSGridView& v, int x, bool inclusive, bool excludeTitles) {
  int e = v.gridLeft - 1;
  for (size_t i = 0; i < v.cols.size(); ++i) {
    e += colPixels(ctx, v, i);
    const bool title = excludeTitles && static_cast<int>(i) < v.titleCols;
    // With the edge at 109, x 109 belongs to this column only when inclusive. An excluded title
    // column doesn't take its edge pixel, which then falls to the next column.
    if (x < e || (inclusive && !title && x <= e)) return title ? -1 : static_cast<int>(i) + 1;
  }
  return -1;
}

int pick(const SSX* ctx, int x, int y, bool excludeTitles) {
  const SSGridView& v = ssGridView(ctx);
  if (y < v.titleTop) return -1;
  if (y < v.gridTop) {
    if (x < v.gridLeft - 1) return 0;
    return pickColumn(ctx, v, x, false, excludeTitles);
  }
  if (v.rows.empty()) return -1;
  size_t r = 0;
  int edge = v.gridTop;
  for (; r < v.rows.size(); ++r) {
    edge += rowPixels(ctx, v, r);
    if (y <= edge) break;
  }
  // Below the last row the last row is taken, unlike x past the last column, which gives -1.
  r = std::min(r, v.rows.size() - 1);
  if (excludeTitles && static_cast<int>(r) < v.titleRows) return -1;
  const int base = (static_cast<int>(r) + 1) * (static_cast<int>(v.cols.size()) + 1);
  if (x < v.gridLeft - 1) return base;
  const int c = pickColumn(ctx, v, x, true, excludeTitles);
  return c < 0 ? -1 : base + c;
}
}  // namespace

SSGridView& ssGridView(const SSX* ctx) { return views()[ctx]; }
void ssForgetGridView(const SSX* ctx) { views().erase(ctx); }

int ScreenCordToRgnId(const SSX* ctx, int colIndex, int rowIndex) {
  const int span = static_cast<int>(ssGridView(ctx).cols.size()) + 1;
  // With 5 columns, column 2 of row 1 is 2 * 6 + 3 = 15; RgnToCoord gets back 15 % 6 - 1 = 2 and
  // 15 / 6 - 1 = 1.
  return (rowIndex + 1) * span + colIndex + 1;
}

int RgnToCoord(const SSX* ctx, int region, int* colIndex, int* rowIndex) {
  const int span = static_cast<int>(ssGridView(ctx).cols.size()) + 1;
  *colIndex = region % span - 1;
  *rowIndex = region / span - 1;
  return region / span;
}

void CoordToXY(const SSX* ctx, int rowIndex, int colIndex, int* x, int* width, int* y, int* height) {
  const SSGridView& v = ssGridView(ctx);
  if (colIndex < 0) {
    *x = 0;
    *width = v.gridLeft;
  } else {
    *x = v.gridLeft;
    // An index of 0 or more must lie within the view, as the sizes are read by it directly.
    for (int i = 0; i < colIndex; ++i) *x += colPixels(ctx, v, i);
    *width = colPixels(ctx, v, colIndex);
  }
  if (rowIndex < 0) {
    *y = v.titleTop;
    *height = v.gridTop - v.titleTop;
  } else {
    *y = v.gridTop;
    for (int i = 0; i < rowIndex; ++i) *y += rowPixels(ctx, v, i);
    *height = rowPixels(ctx, v, rowIndex);
  }
}

void RgnToXY(const SSX* ctx, int region, int* x, int* width, int* y, int* height) {
  int c = 0, r = 0;
  RgnToCoord(ctx, region, &c, &r);
  CoordToXY(ctx, r, c, x, width, y, height);
}

int XYtoRgn(const SSX* ctx, int x, int y) { return pick(ctx, x, y, true); }
int XYtoRgnWithTitle(const SSX* ctx, int x, int y) { return pick(ctx, x, y, false); }

namespace {
bool findShown(const SSGridView& v, int col, int row, int* c, int* r) {
  auto ci = std::find(v.cols.begin(), v.cols.end(), col);
  auto ri = std::find(v.rows.begin(), v.rows.end(), row);
  if (ci == v.cols.end() || ri == v.rows.end()) return false;
  *c = static_cast<int>(ci - v.cols.begin());
  *r = static_cast<int>(ri - v.rows.begin());
  return true;
}
}  // namespace

int ssCoordOnScreenAndRgnId(const SSX* ctx, int col, int row, int* region) {
  int c = 0, r = 0;
  if (!findShown(ssGridView(ctx), col, row, &c, &r)) return 0;
  *region = ScreenCordToRgnId(ctx, c, r);
  return 1;
}

int ssGetXYPosForRowCol(const SSX* ctx, int col, int row, int* top, int* bottom, int* left, int* right,
                        int* colIndex, int* rowIndex) {
  int c = 0, r = 0;
  // On 0 the outputs keep whatever the caller had in them.
  if (!findShown(ssGridView(ctx), col, row, &c, &r)) return 0;
  int x = 0, w = 0, y = 0, h = 0;
  CoordToXY(ctx, r, c, &x, &w, &y, &h);
  *left = x;
  *top = y;
  *right = x + w - 2;
  *bottom = y + h - 2;
  *colIndex = c;
  *rowIndex = r;
  return 1;
}

bool isRgnInTitleArea(const SSX* ctx, int region) {
  const SSGridView& v = ssGridView(ctx);
  int c = 0, r = 0;
  RgnToCoord(ctx, region, &c, &r);
  // As unsigned, a heading's -1 becomes a huge number and fails the comparison, so it needs no
  // test of its own.
  return static_cast<unsigned>(r) < static_cast<unsigned>(v.titleRows) ||
         static_cast<unsigned>(c) < static_cast<unsigned>(v.titleCols);
}

bool ssCellOfRgn(const SSX* ctx, int region, Coord* cell) {
  const SSGridView& v = ssGridView(ctx);
  int c = 0, r = 0;
  if (region < 0) return false;
  RgnToCoord(ctx, region, &c, &r);
  // Headings have an index of -1 and name no cell, so they give false, and cell is left as it was.
  if (c < 0 || r < 0 || size_t(c) >= v.cols.size() || size_t(r) >= v.rows.size()) return false;
  cell->col = v.cols[size_t(c)];
  cell->row = v.rows[size_t(r)];
  return true;
}
