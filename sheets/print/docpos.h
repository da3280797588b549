// Document positions of a view: a pixel plane at the document's zoom in which the
// view's title columns (rows) come first, then every shown column (row) from A (1)
// on. A table of running totals per group of 72 rows and 20 columns, each with a
// stale bit, answers the x of any column or y of any row with one word and a short
// walk; stale groups are repaired lazily, the groups after them shifted by one
// addition each. Each view also keeps the rectangles of its sheet's objects.
#pragma once

#include <cstdint>

#include "objtable.h"
#include "ssx.h"
#include "views.h"

struct SSObj;


// A rectangle {x, y, width, height}: pixels x .. x + width - 1.
struct SSRect {
  int32_t x, y, width, height;
};


// Sizes of one row and column in pixels: zoomed (0 when the view hides it), at 100 %,
// and as a title (zoomed, no visibility test).
int ssGetSplRowHeight(SSX* ctx, uint32_t view, int row);
int ssGetSplColWidth(SSX* ctx, uint32_t view, int col);
int ssGetSplNonZoomRowHeight(SSX* ctx, uint32_t view, int row);
int ssGetSplNonZoomColWidth(SSX* ctx, uint32_t view, int col);
int ssTitleRowSize(SSX* ctx, uint32_t view, int row);
int ssTitleColSize(SSX* ctx, uint32_t view, int col);

void ssSetDocRowDamaged(SSX* ctx, uint32_t viewId, int group);
void ssSetDocColDamaged(SSX* ctx, uint32_t viewId, int group);
void ssClearDocRowDamaged(SSX* ctx, uint32_t viewId, int group);
void ssClearDocColDamaged(SSX* ctx, uint32_t viewId, int group);
int ssDocRowDamaged(SSX* ctx, uint32_t viewId, int group);
int ssDocColDamaged(SSX* ctx, uint32_t viewId, int group);
// A row's height (a column's width) changed in the view: its group is stale, the
// view's layout changed and the sheet's objects that reach it are laid out again.
void ssSizesChanged(SSX* ctx, uint32_t viewId, int index, bool row);
// Every group of every view stale (after a zoom change).
void ssTouchDocPosForAllViews(SSX* ctx);
// Fills every group from scratch.
void ssInitDocRowHeight(SSX* ctx, uint32_t viewId);
void ssInitDocColWidth(SSX* ctx, uint32_t viewId);
// Repairs the stale groups.
void ssRecalcDocRowHeight(SSX* ctx, uint32_t viewId);
void ssRecalcDocColWidth(SSX* ctx, uint32_t viewId);
void ssUpdateRowColDocPosition(SSX* ctx, uint32_t viewId);

// Title bands.
int ssGetTitleRowHeight(SSX* ctx, uint32_t viewId);
int ssGetTitleColWidth(SSX* ctx, uint32_t viewId);
int ssGetTitleRowPos(SSX* ctx, uint32_t viewId, int row);
int ssGetTitleColPos(SSX* ctx, uint32_t viewId, int col);
void ssTitlePosToRow(SSX* ctx, uint32_t viewId, int y, int* row, double* fraction);
void ssTitlePosToCol(SSX* ctx, uint32_t viewId, int x, int* col, double* fraction);
int quickVisible(const int32_t* pairs, int count, int index);
int ssGetNumOfRows(SSX* ctx, uint32_t viewId, int a, int b);
int ssGetNumOfCols(SSX* ctx, uint32_t viewId, int a, int b);

// Conversions; the table must be up to date (ssUpdateRowColDocPosition).
int32_t ssConvertColToLoc(SSX* ctx, uint32_t viewId, int col);
int32_t ssConvertRowToLoc(SSX* ctx, uint32_t viewId, int row);
void ssDocPosToRowCol(SSX* ctx, uint32_t viewId, int32_t x, int32_t y, int* row, int* col, double* colFrac,
                      double* rowFrac);
// The same answer, trying first the lines *row and *col hold (an object's last
// anchor cell, which a re-layout mostly finds again): each line found from its two
// places when the view's whole-plane places are up to date, else as above.
void ssDocPosToRowColNear(SSX* ctx, uint32_t viewId, int32_t x, int32_t y, int* row, int* col, double* colFrac,
                          double* rowFrac);
SSRect SSCvtVpCellToDocLoc(SSX* ctx, uint32_t viewId, Coord cell);
inline SSRect SSCvtCellToDocLoc(SSX* ctx, Coord cell);
SSRect SSCvtRngToDocLoc(SSX* ctx, const Rng* range);
SSRect SSCvtCellToScreenPos(SSX* ctx, Coord cell);
SSRect ssObjDocToScreenPos(const SSWin* win, SSRect doc);
SSRect ssObjScreenToDocPos(const SSWin* win, SSRect screen);
Rng SSCvtScreenRectToRng(SSX* ctx, SSRect screen);
// The view of the current window; 0 without one.
uint32_t ssCurView(SSX* ctx);
// The main (unnamed) view of a sheet; 0 when it has none.
uint32_t ssMainViewOfSheet(SSX* ctx, int sheet);

// The current window's scrolling area in document space and in the window.
void SSUpdateViewWinDocLoc(SSX* ctx, uint32_t viewId);
void SSResetViewWinDocLoc(SSX* ctx);

// Object rectangles of a view.
ObjPosEntry* ssObjGetViewDocPosEntry(SSX* ctx, uint32_t viewId, const SSObj* obj, int create);
void ssObjDoAddDocPosToView(SSX* ctx, const SSObj* obj, uint32_t viewId, ObjPosEntry* entry, int32_t x, int32_t y,
                            int32_t width, int32_t height);
ObjPosEntry* ssObjAddDocPosToView(SSX* ctx, const SSObj* obj, uint32_t viewId, int create);
void ssObjAddDocPosToAllViews(SSX* ctx, const SSObj* obj, uint32_t viewId, int32_t x, int32_t y, int32_t width,
                              int32_t height);
void ssObjRemoveObjFromAllViews(SSX* ctx, const SSObj* obj);
void ssObjChangeNameInAllViews(SSX* ctx, const SSObj* obj, const char* newName);
// Frees a view's object rectangles (with the view).
void ssFreeViewObjPos(SSX* ctx, ViewObj* view);
// Calls fn for every view object of the document that shows the sheet.
template <class Fn>
void ssForEachViewOfSheet(SSX* ctx, int sheet, Fn fn);
uint32_t ssViewAtIndex(SSX* ctx, int index);
int ssNumViews(SSX* ctx);


inline SSRect SSCvtCellToDocLoc(SSX* ctx, Coord cell) {
  const uint32_t id = ctx->curWin ? ctx->curWin->view : 0;
  const OMTable& t = ctx->om;
  const uint32_t row = uint32_t(cell.row), col = uint32_t(cell.col);
  if (id && int64_t(id) < t.nextId && (t.types[id] & SS_TYPE_MASK) == SS_TYPE_VIEW) {
    const ViewObj* v = static_cast<const ViewObj*>(t.items[id]);
    const int32_t* p = v->docPosOffsets;
    if (p && p[DOC_PLACES_STATE] == DOC_PLACES_CLEAN && !(v->nTitleRows | v->nTitleCols) &&
        row <= uint32_t(SS_LAST_ROW) && col <= uint32_t(SS_LAST_COL)) {
      const int32_t y = p[DOC_PLACES_ROWS + row], h = p[DOC_PLACES_ROWS + row + 1] - y;
      const int32_t x = p[DOC_PLACES_COLS + col], w = p[DOC_PLACES_COLS + col + 1] - x;
      if (w > 0 && h > 0) return SSRect{x, y, w, h};
    }
  }
  return SSCvtVpCellToDocLoc(ctx, id, cell);
}

template <class Fn>
void ssForEachViewOfSheet(SSX* ctx, int sheet, Fn fn) {
  for (int i = 0, n = ssNumViews(ctx); i < n; ++i) {
    const uint32_t id = ssViewAtIndex(ctx, i);
    if (id && static_cast<const ViewObj*>(ObjPtr(ctx, id))->sheet == sheet) fn(id);
  }
}
