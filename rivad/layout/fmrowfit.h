// Table rows placed in a rect: a row is measured, the urect it meets is cut so that
// the row's cells stand side by side below what the urect holds, the cells take the
// row's common height by its height rule, and the heading rows of a table are
// measured once and repeated at the top of every later rect the table reaches.
#pragma once

#include <vector>

#include "fmtypes.h"

struct FmCellInfo {
  int32_t bead;  // the cell's CELL_END
  int32_t flag;  // bit 1 of the cell bead's flags
  int32_t width, leftInset, rightInset, topInset, bottomInset;
};

struct FmRowInfo {
  int32_t rowBead = 0;
  std::vector<FmCellInfo> cells;
  int32_t totalWidth = 0;
  int32_t tallest = 0;  // content height by the height rule
  // The least height of a part of the row cut at a rect's foot: its cells' first
  // lines with their insets.
  int32_t leastPart = 0;
  int32_t spaceAbove = 0, spaceBelow = 0;
  int32_t firstHeadingRow = 0, headingCount = 0, headingExtent = 0, headingHeight = 0;
  int32_t repeated = 0;
};

int FmGetRowInfo(WPX* wp, int row, FmRect* rect, FmRowInfo* out);
int FmDoGetRowInfo(WPX* wp, int row, int prevRow, int repeated, FmRect* rect, FmRowInfo* out);
int FmGetHeadingRowInfo(WPX* wp, int row, int firstHeading, FmRect* rect, FmRowInfo* out);
int FmHeadingRowInfoFromCache(WPX* wp, int row, int repeated, FmRowInfo* out);
void FmAddHeadingRowInfoToCache(WPX* wp, const FmRowInfo* info);
// 1 when an entry of the row was deleted.
int FmDeleteHeadingRowInfoByBead(WPX* wp, int row);

int FmEffectiveTopBorderHeight(WPX* wp, int row, int prevRow);
int FmEffectiveLeftBorderWidth(WPX* wp, int cellBead);
int FmEffectiveRightBorderWidth(WPX* wp, int cellBead);
int FmPrevRowBeadFromRect(WPX* wp, FmRect* rect);

// 1 when the row starting at the bead was placed after the urect.
int FmFitRowInURect(WPX* wp, FmURect* urect, int row);
int FmURectBestForRow(WPX* wp, FmURect* urect, const FmRowInfo* info);
void FmSplitURectForRow(WPX* wp, FmURect* urect, const FmRowInfo* info);

// A row cut at the foot of a flow rect goes on at the top of the next: its cells,
// side by side again, each take what was left of the cell, and the cells of the
// part that stays and of the part that goes on each draw their rules.
// 1 when the row the rect goes on with was placed in the urect, its cells marked
// FM_URECT_RESUMED.
int FmFitRowPartInURect(WPX* wp, FmURect* urect);
// 1 when the urect is a cell of the row the rect goes on with, its start set to
// where the cell was cut.
int FmResumedCellStart(WPX* wp, const FmURect* urect, WpLoc* start);
// Records the row cut at the rect's foot (rowCut) and ends the rect where the
// first of its cut cells goes on; a rect that ends with no cut row records none.
void FmSetRowCut(WPX* wp, FmRect* rect);
// 1 when the location lies in the part of the row cut at the rect's foot that
// stays in the rect: before where its cell goes on.
int FmRowCutHolds(WPX* wp, const FmRect* rect, WpLoc loc);
// Takes the cut of the rect before as the row the rect goes on with (rowResumed):
// 1 when it changed.
int FmResumeRowCut(WPX* wp, FmRect* rect, const FmRect* before);

// 2 when done (or nothing to do yet), 0 when an exact-height row overflows.
int FmSetRowHeight(WPX* wp, FmURect* cell);
int FmRectSetRowCellHeights(WPX* wp, FmURect* first, int count);
void FmAdjustCellHeight(WPX* wp, FmURect* cell, int row);

// 0, 1 (the rect holds only repeated heading rows) or 2 (heading rows left alone at
// its foot were taken out).
int FmDeleteOrphanedHeadingRows(WPX* wp, FmRect* rect);

// Cell borders where cells of a row meet: the weaker of two borders is dropped.
void FmResolveCellBorderGobs(WPX* wp, FmRect* rect);
int FmRectHasCellBorders(WPX* wp, FmRect* rect);
FmGob* FmLeftCellBorderGob(WPX* wp, FmURect* cell);
FmGob* FmRightCellBorderGob(WPX* wp, FmURect* cell);
