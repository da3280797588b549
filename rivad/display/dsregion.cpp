// The region grid of a page in pixels and its boundary lines.
#include "dsregion.h"

#include <algorithm>

#include "dsgob.h"
#include "dsmain.h"
#include "fmutils.h"

namespace {

// Rounds up, so a partial strip at the page's edge still gets its cell: 101 pixels over 50 give
// (101 + 49) / 50 = 3. A size of zero or less gives 0, which DsCreateRegions takes as a page
// without a grid.
int ceilDiv(int a, int b) { return a <= 0 ? 0 : (a + b - 1) / b; }

// Both corners are inclusive, so callers loop with <=. The last covered pixel is x + width - 1: a
// rectangle from 0 with width 50 ends at pixel 49 and stays in column 0.
void blockOf(WPX* wp, const FmRectangle& r, int* r0, int* c0, int* r1, int* c1) {
  DsRegionRowColFromPos(wp, r.x, r.y, r0, c0);
  DsRegionRowColFromPos(wp, r.x + r.width - 1, r.y + r.height - 1, r1, c1);
}

}  // namespace

void DsGetDefaultRegionRowCols(WPX*, const FmPage* page, int* rows, int* columns) {
  *rows = ceilDiv(page->pageHeight, DS_REGION_HEIGHT);
  *columns = ceilDiv(page->pageWidth, DS_REGION_WIDTH);
}

// Positions above or left of the page fall into row or column 0. There is no upper limit, so a
// caller must grow the grid first or stop at its rows and columns.
void DsRegionRowColFromPos(WPX*, int x, int y, int* row, int* column) {
  *row = y < 0 ? 0 : y / DS_REGION_HEIGHT;
  *column = x < 0 ? 0 : x / DS_REGION_WIDTH;
}

void DsCheckRegionListSize(WPX*, DsPageRegions* g, int row, int column) {
  if (row < g->rows && column < g->columns) return;
  const int rows = std::max(g->rows, row + 1), columns = std::max(g->columns, column + 1);
  // The present rows are widened before new ones are added at the full width, which keeps the grid
  // rectangular. A grid of 3 rows by 4 columns asked for cell (5, 2) becomes 6 by 4.
  if (columns > g->columns)
    for (auto& r : g->cells) r.resize(size_t(columns));
  g->cells.resize(size_t(rows), std::vector<DsRegionCell>(size_t(columns)));
  g->rows = rows, g->columns = columns;
}

// The clear area comes in window pixels. Adding the view's origin gives document pixels, and
// taking off the page's top gives page pixels: y 20 with viewTop 1100 on a page at 1000 becomes
// 120.
FmRectangle DsGobPageArea(WPX* wp, const FmPage* page, FmGob* gob) {
  int x, y, w, h;
  DsGetGobClearArea(wp, gob, &x, &y, &w, &h);
  const DsDisplay* d = DsStateOf(wp);
  return {x + d->viewLeft, y + d->viewTop - page->y, w, h};
}

// The cells keep plain pointers to the gobs, so the grid must be built again once the page's lines
// are replaced. A gob that reaches past the page's edge makes the grid grow.
void DsAddGobToRegions(WPX* wp, DsPageRegions* g, FmGob* gob) {
  if (wp->printing) return;
  const FmRectangle a = DsGobPageArea(wp, g->page, gob);
  if (a.width < 1 || a.height < 1) return;
  int r0, c0, r1, c1;
  blockOf(wp, a, &r0, &c0, &r1, &c1);
  DsCheckRegionListSize(wp, g, r0, c0);
  DsCheckRegionListSize(wp, g, r1, c1);
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) g->cells[size_t(r)][size_t(c)].gobs.push_back(gob);
}

void DsCreateRegions(WPX* wp, const FmPage* page, DsPageRegions* g) {
  DsCleanRegionsAndBorders(wp, g);
  // The page is recorded even when no grid follows, because DsCreateBorders and DsAddGobToRegions
  // read it from here.
  g->page = page;
  if (!page || wp->printing) return;
  int rows, columns;
  DsGetDefaultRegionRowCols(wp, page, &rows, &columns);
  if (rows * columns < 1) return;
  g->rows = rows, g->columns = columns;
  g->cells.assign(size_t(rows), std::vector<DsRegionCell>(size_t(columns)));
  for (int r = 0; r < page->numRects; ++r)
    for (int u = 0; u < page->rects[r].numURects; ++u)
      for (int l = 0; l < page->rects[r].urects[u].numLines; ++l) {
        FmLine& line = page->rects[r].urects[u].lines[l];
        for (int i = 0; i < line.numGobs; ++i) DsAddGobToRegions(wp, g, &line.gobs[i]);
      }
}

void DsCleanRegionsAndBorders(WPX*, DsPageRegions* g) {
  g->borders.clear();
  g->cells.clear();
  g->rows = g->columns = 0;
}

// The cells point into the owning list, so both are emptied together. The gobs stay entered.
void DsCleanBorders(WPX*, DsPageRegions* g) {
  g->borders.clear();
  for (auto& row : g->cells)
    for (auto& cell : row) cell.borders.clear();
}

// The list owns the line through its own allocation, so the returned pointer stays good while the
// list grows. The cells store that pointer.
DsBoundary* DsAddBorderToBorderList(WPX*, DsPageRegions* g, std::unique_ptr<DsBoundary> b) {
  g->borders.push_back(std::move(b));
  return g->borders.back().get();
}

void DsAddBorderToRegions(WPX* wp, DsPageRegions* g, DsBoundary* b) {
  if (wp->printing) return;
  int r0, c0, r1, c1;
  blockOf(wp, {b->x, b->y, b->width, b->height}, &r0, &c0, &r1, &c1);
  DsCheckRegionListSize(wp, g, r0, c0);
  DsCheckRegionListSize(wp, g, r1, c1);
  // A line is one pixel thick: its block is one row or one column, all ring.
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c)
      if (r == r0 || r == r1 || c == c0 || c == c1) g->cells[size_t(r)][size_t(c)].borders.push_back(b);
}

void DsChangeBorder(WPX* wp, DsPageRegions* g, DsBoundary* b, const FmRectangle* n) {
  if (wp->printing) return;
  if (b->x == n->x && b->y == n->y && b->width == n->width && b->height == n->height) return;
  int r0, c0, r1, c1;
  // The old block has to be worked out before the new place is written below, or the line would
  // stay listed in cells it has left.
  blockOf(wp, {b->x, b->y, b->width, b->height}, &r0, &c0, &r1, &c1);
  for (int r = r0; r <= r1 && r < g->rows; ++r)
    for (int c = c0; c <= c1 && c < g->columns; ++c) {
      auto& list = g->cells[size_t(r)][size_t(c)].borders;
      list.erase(std::remove(list.begin(), list.end(), b), list.end());
    }
  b->x = n->x, b->y = n->y, b->width = n->width, b->height = n->height;
  DsAddBorderToRegions(wp, g, b);
}

void DsBorderToRectangle(WPX*, const DsBoundary* b, FmRectangle* out) { *out = {b->x, b->y, b->width, b->height}; }

void DsBorderToRectangleShifted(WPX*, const DsBoundary* b, FmRectangle* out) {
  *out = {b->x + b->xShift, b->y + b->yShift, b->width, b->height};
}

void DsAddRectBordersToPage(WPX* wp, DsPageRegions* g, int x, int y, int w, int h, int kind) {
  if (wp->printing) return;
  const bool text = kind == DS_BOUNDARY_TEXT;
  struct Side {
    int x, y, w, h;
    int16_t dx, dy;
  };
  // Neighbouring sides share their corner pixel. A text rectangle at y 10 with height 20 has its
  // top line at 10, shifted to 9, and its bottom line at 29, shifted to 30.
  const Side sides[4] = {{x, y, w, 1, 0, int16_t(text ? -1 : 0)},
                         {x, y + h - 1, w, 1, 0, int16_t(text ? 1 : 0)},
                         {x, y, 1, h, int16_t(text ? -1 : 0), 0},
                         {x + w - 1, y, 1, h, int16_t(text ? 1 : 0), 0}};
  for (const Side& s : sides) {
    auto b = std::make_unique<DsBoundary>();
    b->x = s.x, b->y = s.y, b->width = s.w, b->height = s.h;
    b->kind = int16_t(kind);
    b->xShift = s.dx, b->yShift = s.dy;
    DsAddBorderToRegions(wp, g, DsAddBorderToBorderList(wp, g, std::move(b)));
  }
}

bool DsBoundaryKindShown(WPX* wp, int kind, int rectKind) {
  const DsDisplay* d = DsStateOf(wp);
  if (!d) return false;
  if (d->showAllBoundaries) return true;
  switch (kind) {
    case DS_BOUNDARY_PAGE: return d->pageBoundaries;
    case DS_BOUNDARY_CELL: return d->cellBoundaries;
    default:
      // Text outlines depend on the rectangle's kind: frames have one option, headers and footers
      // another. Other rectangles show theirs only with showAllBoundaries.
      return (d->frameBoundaries && rectKind == FM_FRAME_RECT) ||
             (d->hdrFtrBoundaries && (rectKind == FM_HEADER_RECT || rectKind == FM_FOOTER_RECT));
  }
}

bool DsAnyBoundaryShown(WPX* wp) {
  const DsDisplay* d = DsStateOf(wp);
  return d && (d->showAllBoundaries || d->pageBoundaries || d->frameBoundaries || d->hdrFtrBoundaries ||
               d->cellBoundaries);
}

void DsCreateBorders(WPX* wp, DsPageRegions* g) {
  // The old lines go first, so that switching the last option off leaves none behind.
  DsCleanBorders(wp, g);
  const FmPage* page = g->page;
  if (!page || wp->printing || !DsAnyBoundaryShown(wp)) return;
  if (DsBoundaryKindShown(wp, DS_BOUNDARY_PAGE, 0))
    DsAddRectBordersToPage(wp, g, 0, 0, page->pageWidth, page->pageHeight, DS_BOUNDARY_PAGE);
  for (int r = 0; r < page->numRects; ++r) {
    const FmRect& rect = page->rects[r];
    if (DsBoundaryKindShown(wp, DS_BOUNDARY_TEXT, FmRectKindOf(&rect)))
      DsAddRectBordersToPage(wp, g, rect.x, rect.y - page->y, rect.width, rect.height, DS_BOUNDARY_TEXT);
    if (!DsBoundaryKindShown(wp, DS_BOUNDARY_CELL, FmRectKindOf(&rect))) continue;
    for (int u = 0; u < rect.numURects; ++u) {
      const FmURect& ur = rect.urects[u];
      if (FmURectIsCell(&ur)) DsAddRectBordersToPage(wp, g, ur.x, ur.y - page->y, ur.width, ur.height, DS_BOUNDARY_CELL);
    }
  }
}
