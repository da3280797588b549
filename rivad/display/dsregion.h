// The region grid of a page in pixels and its boundary lines. The grid cuts the
// page into cells of 50 by 15 pixels, each listing the gobs and boundary lines
// that touch it, so that the update finds the neighbours of a rectangle without
// walking the whole page. Boundary lines are the outlines of the page, its text
// rectangles and its table cells that the view options show; they never print.
#pragma once

#include <memory>
#include <vector>

#include "fmtypes.h"

// Boundary line kinds.
enum : int16_t { DS_BOUNDARY_CELL = 1, DS_BOUNDARY_TEXT = 2, DS_BOUNDARY_PAGE = 3 };

// One line, one pixel thick, in page pixels (x from the page's left edge, y from
// its top). Outlines of text rectangles are drawn just outside them: their
// shifts move the line by one pixel outwards when it is drawn or compared.
struct DsBoundary {
  int32_t updateIndex = -1;
  int32_t x = 0, y = 0, width = 0, height = 0;
  int16_t kind = 0;
  int16_t xShift = 0, yShift = 0;
};

struct DsRegionCell {
  std::vector<FmGob*> gobs;
  std::vector<DsBoundary*> borders;
};

// A page's grid and the boundary lines it owns.
struct DsPageRegions {
  const FmPage* page = nullptr;
  int32_t rows = 0, columns = 0;
  std::vector<std::vector<DsRegionCell>> cells;
  std::vector<std::unique_ptr<DsBoundary>> borders;
};

constexpr int DS_REGION_WIDTH = 50, DS_REGION_HEIGHT = 15;

// Builds the grid afresh and enters every gob of the page.
void DsCreateRegions(WPX* wp, const FmPage* page, DsPageRegions* regions);
void DsGetDefaultRegionRowCols(WPX* wp, const FmPage* page, int* rows, int* columns);
void DsRegionRowColFromPos(WPX* wp, int x, int y, int* row, int* column);
// Grows the grid so that the cell (row, column) exists.
void DsCheckRegionListSize(WPX* wp, DsPageRegions* regions, int row, int column);
// Enters the gob into every cell its clear area covers.
void DsAddGobToRegions(WPX* wp, DsPageRegions* regions, FmGob* gob);
// Frees the grid and the boundary lines.
void DsCleanRegionsAndBorders(WPX* wp, DsPageRegions* regions);
// The page's boundary lines for the present view options.
void DsCreateBorders(WPX* wp, DsPageRegions* regions);
void DsCleanBorders(WPX* wp, DsPageRegions* regions);
void DsAddRectBordersToPage(WPX* wp, DsPageRegions* regions, int x, int y, int width, int height, int kind);
DsBoundary* DsAddBorderToBorderList(WPX* wp, DsPageRegions* regions, std::unique_ptr<DsBoundary> boundary);
void DsAddBorderToRegions(WPX* wp, DsPageRegions* regions, DsBoundary* boundary);
void DsChangeBorder(WPX* wp, DsPageRegions* regions, DsBoundary* boundary, const FmRectangle* r);
void DsBorderToRectangle(WPX* wp, const DsBoundary* boundary, FmRectangle* out);
void DsBorderToRectangleShifted(WPX* wp, const DsBoundary* boundary, FmRectangle* out);

// Which boundary lines the view shows, by kind; whether any is shown.
bool DsBoundaryKindShown(WPX* wp, int kind, int rectKind);
bool DsAnyBoundaryShown(WPX* wp);

// The gob's clear area in page pixels.
FmRectangle DsGobPageArea(WPX* wp, const FmPage* page, FmGob* gob);

// Calls fn (cell) for every existing cell of the block a page rectangle covers.
template <class Fn>
void DsEachRegionCell(WPX* wp, const DsPageRegions& regions, const FmRectangle& r, Fn fn) {
  int r0, c0, r1, c1;
  DsRegionRowColFromPos(wp, r.x, r.y, &r0, &c0);
  DsRegionRowColFromPos(wp, r.x + r.width - 1, r.y + r.height - 1, &r1, &c1);
  for (int row = r0; row <= r1 && row < regions.rows; ++row)
    for (int col = c0; col <= c1 && col < regions.columns; ++col) fn(regions.cells[size_t(row)][size_t(col)]);
}
