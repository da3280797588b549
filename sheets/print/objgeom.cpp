/*
 * Converts an object's anchor, a cell range with fractions into its first and last cell, to a
 * pixel rectangle in a view and back again. Changes to rows and columns shift anchors where needed
 * and set OBJ_F1_RELAYOUT; ssReFormatGrObjs later acts on that mark, refreshes the positions
 * stored per view and rebuilds the current window's list of shown objects. The hit test reads that
 * list, so it answers for the last layout and not for later changes. Anchors are turned into
 * pixels from the row and column positions, which is why ssUpdateRowColDocPosition runs before the
 * layout loops.
 */
#include "objgeom.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ssxinit.h"
#include "kvtaskmem.h"
#include "objlist.h"
#include "objtable.h"
#include "ssobj.h"
#include "ssunits.h"
#include "undo.h"
#include "verify.h"
#include "winlayout.h"

namespace {

// Gives null for id 0 and for an id of another type, so callers test the result before using it.
const ViewObj* viewOf(SSX* ctx, uint32_t id) {
  return id && ObjType(ctx, id) == SS_TYPE_VIEW ? static_cast<const ViewObj*>(ObjPtr(ctx, id)) : nullptr;
}

// The search stops at VIEW_TITLES even when the stored count is larger.
bool isTitle(const ViewObj* v, int index, bool rows) {
  const int n = rows ? v->nTitleRows : v->nTitleCols;
  for (int i = 0; i < n && i < VIEW_TITLES; ++i)
    if ((rows ? v->titleRows[i] : v->titleCols[i]) == index) return true;
  return false;
}

// One array holds the pairs of both axes, rows first. With 3 row spans the column pairs start at
// element 6. The count is in pairs, not in elements.
const int32_t* pairsOf(const ViewObj* v, bool rows, int* count) {
  *count = rows ? v->nRowSpans : v->nColSpans;
  return rows ? v->spans : v->spans + 2 * v->nRowSpans;
}

// The zoomed size of a row (column) as an anchor reads it: a title its title size, a
// hidden one 0.
int anchorSize(SSX* ctx, uint32_t view, int index, bool rows) {
  const ViewObj* v = viewOf(ctx, view);
  if (!v) return 0;
  if (isTitle(v, index, rows)) return rows ? ssTitleRowSize(ctx, view, index) : ssTitleColSize(ctx, view, index);
  return rows ? ssGetSplRowHeight(ctx, view, index) : ssGetSplColWidth(ctx, view, index);
}

int locOf(SSX* ctx, uint32_t view, int index, bool rows) {
  return rows ? ssConvertRowToLoc(ctx, view, index) : ssConvertColToLoc(ctx, view, index);
}

// The last row (column) and fraction of a corner a size away from the first.
void brCorner(SSX* ctx, uint32_t view, int first, double topOff, int32_t size, bool rows, bool nonZoom, int* last,
              double* botOff) {
  auto sizeOf = [&](int i) {
    if (nonZoom) return rows ? ssGetSplNonZoomRowHeight(ctx, view, i) : ssGetSplNonZoomColWidth(ctx, view, i);
    return anchorSize(ctx, view, i, rows);
  };
  const int g = sizeOf(first);
  // What remains of the size once the part of the first cell behind the anchor is used up. With
  // topOff 0.25, a first cell of 40 and size 100 it is 100 - 30 = 70.
  const double rest = size - (1 - topOff) * g;
  *last = first;
  // The object ends inside its first cell: size 20 from offset 0.25 in a cell of 40 gives (20 +
  // 10) / 40 = 0.75. A first cell of size 0 also ends the search here, with fraction 0, which
  // avoids a division by zero.
  if (rest <= 0 || g <= 0) {
    *botOff = g > 0 ? (size + topOff * g) / g : 0;
    return;
  }
  const ViewObj* v = viewOf(ctx, view);
  int count = 0;
  const int32_t* pairs = v ? pairsOf(v, rows, &count) : nullptr;
  // The end of the last visible span bounds the walk. Without spans the loop does not run and the
  // corner stays in the first cell.
  const int lastShown = count ? pairs[2 * count - 1] : first;
  const int want = int(std::trunc(rest));
  int64_t sum = 0;
  // Remember the last visible cell for a size that runs past lastShown. The fraction then exceeds
  // 1: with 70 wanted and one further cell of 50, it is (70 + 50 - 50) / 50 = 1.4.
  int at = first, atSize = g;
  for (int i = first + 1; i <= lastShown; ++i) {
    if (!quickVisible(pairs, count, i)) continue;
    const int s = sizeOf(i);
    at = i;
    atSize = s;
    // The remaining size runs out in this cell. With 70 wanted and cells of 50 and 40, the second
    // is reached with sum 50, giving (70 - 50) / 40 = 0.5.
    if (sum + s >= want) {
      *last = i;
      *botOff = s > 0 ? double(want - sum) / s : 0;
      return;
    }
    sum += s;
  }
  *last = at;
  *botOff = atSize > 0 ? double(want + atSize - sum) / atSize : 0;
}

int nonZoomSize(SSX* ctx, uint32_t view, int i, bool rows) {
  return rows ? ssGetSplNonZoomRowHeight(ctx, view, i) : ssGetSplNonZoomColWidth(ctx, view, i);
}

// The size along one axis at 100 % zoom of an anchored object.
int32_t trueExtent(SSX* ctx, uint32_t view, int first, int last, double topOff, double botOff, bool rows) {
  const ViewObj* v = viewOf(ctx, view);
  if (!v) return 0;
  const bool firstTitle = isTitle(v, first, rows), lastTitle = isTitle(v, last, rows);
  int count = 0;
  const int32_t* pairs = pairsOf(v, rows, &count);
  int64_t sum = 0;
  // Size of the cell summed last, kept so that the total can swap the whole last cell for the
  // covered part of it.
  int lastAdded = 0;
  auto addTitle = [&](int from, int to) {
    for (int i = from; i <= to; ++i)
      if (isTitle(viewOf(ctx, view), i, rows)) lastAdded = nonZoomSize(ctx, view, i, rows), sum += lastAdded;
  };
  auto addScrolled = [&](int from, int to) {
    for (int i = from; i <= to; ++i)
      if (quickVisible(pairs, count, i)) lastAdded = nonZoomSize(ctx, view, i, rows), sum += lastAdded;
  };
  if (firstTitle && lastTitle) {
    addTitle(first, last);
  } else if (firstTitle) {
    // The object starts in the titles and ends in the scrolled cells. The titles from first up to
    // the highest title index are summed, then the scrolled cells from 0 to last, where
    // quickVisible drops those outside the spans.
    int lastTitleIndex = first;
    const int n = rows ? v->nTitleRows : v->nTitleCols;
    for (int i = 0; i < n; ++i) lastTitleIndex = std::max<int>(lastTitleIndex, rows ? v->titleRows[i] : v->titleCols[i]);
    addTitle(first, lastTitleIndex);
    addScrolled(0, last);
  } else {
    addScrolled(first, last);
  }
  int64_t total = sum;
  // Replaces the full last cell by its covered part. Cells of 40, 50 and 60 with offsets 0.25 and
  // 0.5 give 150 - 60 + 30 = 120, then 120 - 10 + 1 = 111 below. The 1 counts both end pixels, as
  // in ssGetObjDocPos.
  if (quickVisible(pairs, count, last)) total = sum - lastAdded + int64_t(std::trunc(botOff * lastAdded));
  return int32_t(total - int64_t(std::trunc(topOff * nonZoomSize(ctx, view, first, rows))) + 1);
}

bool walkable(const SSObj* o) { return !ssObjIncomplete(o); }

// Calls fn for the sheet's complete objects in list order, skipping empty slots. List and count
// are read once before the loop, so fn must not add objects to the sheet or remove them.
template <class Fn>
void forObjsOfSheet(SSX* ctx, int sheet, Fn fn) {
  SSObj** list = ssGetObjList(ctx, sheet);
  for (int i = 0, n = ssGetNumObjs(ctx, sheet); i < n; ++i)
    if (list[i] && walkable(list[i])) fn(list[i]);
}

int numSheets(SSX* ctx) { return ctx->doc ? ctx->doc->nPlates : 0; }

int curSheet(SSX* ctx) { return ctx->curWin ? ctx->curWin->curSheet : 0; }

bool curIsMainView(SSX* ctx) {
  const uint32_t view = ssCurView(ctx);
  return view && view == ssMainViewOfSheet(ctx, curSheet(ctx));
}

void noteForUndo(SSX* ctx, SSObj* obj) { NoteGrObject(ctx, obj); }

}  // namespace

// The corner is the cell's position plus the given fraction of its size, cut to whole pixels after
// the sum. A column at 200 that is 80 wide with offset 0.25 gives x = 220.
void ssGetObjXY(SSX* ctx, uint32_t view, const Rng* r, double topXOff, double topYOff, int32_t* x, int32_t* y) {
  *x = int32_t(std::trunc(topXOff * anchorSize(ctx, view, r->col1, false) + locOf(ctx, view, r->col1, false)));
  *y = int32_t(std::trunc(topYOff * anchorSize(ctx, view, r->row1, true) + locOf(ctx, view, r->row1, true)));
}

SSRect ssGetObjDocPos(SSX* ctx, uint32_t view, const Rng* r, double tx, double ty, double bx, double by) {
  SSRect out{};
  ssGetObjXY(ctx, view, r, tx, ty, &out.x, &out.y);
  // The second corner names the last pixel inside the object, hence the + 1 in the sizes below:
  // left 220 and right 299 make a width of 80.
  const int32_t right = int32_t(std::trunc(bx * anchorSize(ctx, view, r->col2, false) + locOf(ctx, view, r->col2, false)));
  const int32_t bottom = int32_t(std::trunc(by * anchorSize(ctx, view, r->row2, true) + locOf(ctx, view, r->row2, true)));
  out.width = right - out.x + 1;
  out.height = bottom - out.y + 1;
  return out;
}

// Mixes two scales on purpose of its callers' choice of view: the corner is taken at the view's
// zoom, while width and height are summed from cell sizes at 100 %.
SSRect ssGetTrueObjPos(SSX* ctx, uint32_t view, const Rng* r, double tx, double ty, double bx, double by) {
  SSRect out{};
  ssGetObjXY(ctx, view, r, tx, ty, &out.x, &out.y);
  out.width = trueExtent(ctx, view, r->col1, r->col2, tx, bx, false);
  out.height = trueExtent(ctx, view, r->row1, r->row2, ty, by, true);
  return out;
}

void ssObjGetXYIn(SSX* ctx, uint32_t view, const SSObj* obj, int32_t* x, int32_t* y) {
  ssGetObjXY(ctx, view, &obj->rng, obj->topXOff, obj->topYOff, x, y);
}

void ssObjPosToRng(SSX* ctx, uint32_t view, SSRect r, Rng* rng, double* tx, double* ty, double* bx, double* by) {
  const ViewObj* v = viewOf(ctx, view);
  const int16_t sheet = v ? v->sheet : 0;
  int row, col;
  ssDocPosToRowCol(ctx, view, r.x, r.y, &row, &col, tx, ty);
  rng->row1 = row;
  rng->col1 = int16_t(col);
  // Looks up the last pixel inside the rectangle, the inverse of the + 1 in ssGetObjDocPos.
  // Without the - 1 an object that ends on a cell border would be anchored in the following cell.
  ssDocPosToRowCol(ctx, view, r.x + r.width - 1, r.y + r.height - 1, &row, &col, bx, by);
  rng->row2 = row;
  rng->col2 = int16_t(col);
  rng->sheet1 = rng->sheet2 = sheet;
}

void ssSetObjRngFromPos(SSX* ctx, uint32_t view, SSObj* obj, SSRect r) {
  ssObjPosToRng(ctx, view, r, &obj->rng, &obj->topXOff, &obj->topYOff, &obj->botXOff, &obj->botYOff);
}

// Takes the rectangle stored for this view as the truth and rewrites the anchor from it. An object
// with no stored position there raises a fault and keeps its anchor.
void SSVCvtObjPosToRng(SSX* ctx, uint32_t view, SSObj* obj) {
  const ObjPosEntry* e = ssObjGetViewDocPosEntry(ctx, view, obj, 0);
  if (!e) {
    SSFault(ctx, __FILE__, __LINE__);
    return;
  }
  ssSetObjRngFromPos(ctx, view, obj, SSRect{e->x, e->y, e->width, e->height});
}

void ssObjDocPosToRng(SSX* ctx, SSObj* obj) { SSVCvtObjPosToRng(ctx, ssMainViewOfSheet(ctx, ssObjSheet(obj)), obj); }

void ssGetObjBRCorner(SSX* ctx, uint32_t view, int firstRow, int firstCol, double tx, double ty, int32_t width,
                      int32_t height, int* lastRow, int* lastCol, double* bx, double* by) {
  brCorner(ctx, view, firstRow, ty, height, true, false, lastRow, by);
  brCorner(ctx, view, firstCol, tx, width, false, false, lastCol, bx);
}

// The same walk as ssGetObjBRCorner over cell sizes at 100 %, so width and height have to be
// unzoomed pixels too.
void ssGetObjNonZoomBRCorner(SSX* ctx, uint32_t view, int firstRow, int firstCol, double tx, double ty,
                             int32_t width, int32_t height, int* lastRow, int* lastCol, double* bx, double* by) {
  brCorner(ctx, view, firstRow, ty, height, true, true, lastRow, by);
  brCorner(ctx, view, firstCol, tx, width, false, true, lastCol, bx);
}

// The top-left anchor stays as it is and the last cell with its fractions is rewritten, so the
// object grows or shrinks from its top-left corner.
void SSCvtNonZoomObjPosToRng(SSX* ctx, SSObj* obj, uint32_t view, int32_t width, int32_t height) {
  int row, col;
  ssGetObjNonZoomBRCorner(ctx, view, obj->rng.row1, obj->rng.col1, obj->topXOff, obj->topYOff, width, height, &row,
                          &col, &obj->botXOff, &obj->botYOff);
  obj->rng.row2 = row;
  obj->rng.col2 = int16_t(col);
}

void ssGetObjRightOffsetPos(SSX* ctx, uint32_t view, SSObj* obj, int32_t wMils, int32_t hMils) {
  // Offsets that are already set win: the fractions are worked out just when both are 0.
  if (obj->botXOff != 0 || obj->botYOff != 0) return;
  const int w = SSxmiltopix(ctx, wMils), h = SSymiltopix(ctx, hMils);
  // The cell found goes into these locals and is not stored; the object receives the two fractions
  // alone.
  int row, col;
  const int zoom = ctx->doc && ctx->doc->zoom > 0 ? ctx->doc->zoom : 100;
  if (zoom == 100)
    ssGetObjNonZoomBRCorner(ctx, view, obj->rng.row1, obj->rng.col1, obj->topXOff, obj->topYOff, w, h, &row, &col,
                            &obj->botXOff, &obj->botYOff);
  else
    ssGetObjBRCorner(ctx, view, obj->rng.row1, obj->rng.col1, obj->topXOff, obj->topYOff, w, h, &row, &col,
                     &obj->botXOff, &obj->botYOff);
}

SSRect SSCvtObjToScreenPos(SSX* ctx, SSObj* obj) {
  const uint32_t view = ssCurView(ctx);
  const ObjPosEntry* e = ssObjGetViewDocPosEntry(ctx, view, obj, 0);
  SSRect d;
  if (e) {
    d = SSRect{e->x, e->y, e->width, e->height};
  } else {
    d = SSCvtRngToDocLoc(ctx, &obj->rng);
    // Stores the computed rectangle so that the next call finds an entry. A range object is left
    // out and is computed from its cells again when it has no entry.
    if (obj->type != SSOBJ_RANGE) ssObjDoAddDocPosToView(ctx, obj, view, nullptr, d.x, d.y, d.width, d.height);
  }
  // Without a current window the result stays in document coordinates.
  SSRect s = ctx->curWin ? ssObjDocToScreenPos(ctx->curWin, d) : d;
  if (obj->type == SSOBJ_RANGE) {
    s.width = std::min(s.width, RANGE_DRAG_MAX);
    s.height = std::min(s.height, RANGE_DRAG_MAX);
  }
  return s;
}

// Answers 0 and leaves out untouched when the object has no stored position in the window's view.
int ssGetScreenRectFromObj(SSX* ctx, const SSWin* win, const SSObj* obj, SSRect* out) {
  const ObjPosEntry* e = ssObjGetViewDocPosEntry(ctx, win->view, obj, 0);
  if (!e) return 0;
  *out = ssObjDocToScreenPos(win, SSRect{e->x, e->y, e->width, e->height});
  return 1;
}

// Tests columns, then rows: the object is off screen when its last cell comes before the window's
// top-left cell or its first cell starts beyond the far edge. An axis on which it starts in a
// title is not tested. Cell borders are compared without the anchor offsets, so the answer can be
// 1 for an object just outside the window.
int ssObjIsOnScreen(SSX* ctx, const SSObj* obj) {
  const SSWin* w = ctx->curWin;
  const ViewObj* v = w ? viewOf(ctx, w->view) : nullptr;
  if (!v) return 0;
  // The window shows from its top-left cell as far as its cell area reaches.
  if (!isTitle(v, obj->rng.col1, false)) {
    if (obj->rng.col2 < w->topLeft.col) return 0;
    const int32_t right = w->docLocX + std::max(0, w->workRect[2]);
    if (ssConvertColToLoc(ctx, w->view, obj->rng.col1) > right) return 0;
  }
  if (isTitle(v, obj->rng.row1, true)) return 1;
  if (obj->rng.row2 < w->topLeft.row) return 0;
  const int32_t bottom = w->docLocY + std::max(0, w->workRect[3]);
  return ssConvertRowToLoc(ctx, w->view, obj->rng.row1) > bottom ? 0 : 1;
}

void ssReFormatGrObjs(SSX* ctx, uint32_t view) {
  const ViewObj* v = viewOf(ctx, view);
  if (!v) return;
  const int sheet = v->sheet;
  const uint32_t main = ssMainViewOfSheet(ctx, sheet);
  // The main view comes first even when another view is laid out, since the anchors below are
  // worked out against its row and column positions.
  ssUpdateRowColDocPosition(ctx, main);
  if (view != main) ssUpdateRowColDocPosition(ctx, view);
  SSWin* win = ctx->curWin;
  int added = 0;
  forObjsOfSheet(ctx, sheet, [&](SSObj* o) {
    if (o->flags[0] & OBJ_F1_RELAYOUT) {
      // Property 2 keeps the rectangle and gets a new anchor from it. Other objects keep their
      // first cell and their size: the corner follows the cell, and the last cell is looked up
      // again from corner plus size.
      if (ssObjProperty(o) == 2) {
        SSVCvtObjPosToRng(ctx, main, o);
      } else {
        ssObjGetXYIn(ctx, main, o, &o->x, &o->y);
        // Passed in holding the old last cell and overwritten with the new one.
        int row = o->rng.row2, col = o->rng.col2;
        ssDocPosToRowColNear(ctx, main, o->x + o->width - 1, o->y + o->height - 1, &row, &col, &o->botXOff,
                             &o->botYOff);
        o->rng.row2 = row;
        o->rng.col2 = int16_t(col);
      }
      ssForEachViewOfSheet(ctx, sheet, [&](uint32_t id) {
        // A view without the changed flag keeps its stored rectangle; the main view is refreshed
        // for each marked object.
        if (viewOf(ctx, id)->viewFlags & VIEW_LAYOUT_CHANGED || id == main) {
          if (ObjPosEntry* e = ssObjGetViewDocPosEntry(ctx, id, o, 0)) {
            // The main view's corner was placed just above.
            int32_t x = o->x, y = o->y;
            // Another view can have its own row and column positions, so the corner is worked out
            // there from the anchor, while the size is shared. A property 2 object has the same
            // corner in every view.
            if (id != main && ssObjProperty(o) != 2) ssObjGetXYIn(ctx, id, o, &x, &y);
            e->x = x, e->y = y, e->width = o->width, e->height = o->height;
          }
        }
      });
      o->flags[0] &= uint8_t(~OBJ_F1_RELAYOUT);
      ssSetBuilderContainerContext(ctx, o);
    }
    // Runs for unmarked objects as well, because the window list is refilled from index 0 on each
    // call. List order is kept, which gives the hit test its stacking order.
    if (!ssObjHidden(o) && win && win->view == view && ssObjIsOnScreen(ctx, o)) {
      SSRect r;
      if (!ssGetScreenRectFromObj(ctx, win, o, &r)) r = SSCvtObjToScreenPos(ctx, o);
      ssAddObjToWin(ctx, win, o->name, r, added++);
    }
  });
  // Clears the flag of the view laid out here; other views keep theirs until their own layout.
  if (auto* vw = static_cast<ViewObj*>(ObjPtr(ctx, view))) vw->viewFlags &= uint8_t(~VIEW_LAYOUT_CHANGED);
  // Drops entries left over from a longer list. With nothing shown, added is 0 and the whole list
  // is freed.
  if (win && win->view == view) ssTrimWinObjs(ctx, win, added);
}

void SSFormatGrObjs(SSX* ctx) {
  if (ctx->curWin) ssReFormatGrObjs(ctx, ctx->curWin->view);
}

// Works the opposite way from ssReFormatGrObjs: anchors stay and the rectangles are derived from
// them, so objects scale with their cells. Sheets without objects or without a main view are
// passed over.
void ssReComputeObjectSizes(SSX* ctx) {
  for (int s = 0; s < numSheets(ctx); ++s) {
    if (ssGetNumObjs(ctx, s) <= 0) continue;
    const uint32_t main = ssMainViewOfSheet(ctx, s);
    if (!main) continue;
    ssUpdateRowColDocPosition(ctx, main);
    forObjsOfSheet(ctx, s, [&](SSObj* o) {
      const SSRect r = ssGetObjDocPos(ctx, main, &o->rng, o->topXOff, o->topYOff, o->botXOff, o->botYOff);
      o->x = r.x;
      o->y = r.y;
      o->width = r.width;
      o->height = r.height;
      ssObjAddDocPosToAllViews(ctx, o, main, r.x, r.y, r.width, r.height);
    });
  }
}

// Marks objects whose last row (column) is at or after position. One that ends before it cannot be
// affected and keeps its layout.
void ssSetObjReFormat(SSX* ctx, int sheet, int position, int columns) {
  forObjsOfSheet(ctx, sheet, [&](SSObj* o) {
    if ((columns ? o->rng.col2 : o->rng.row2) >= position) o->flags[0] |= OBJ_F1_RELAYOUT;
  });
}

void ssSetObjRngReFormat(SSX* ctx, const Rng* r, int columns) {
  // Marks nothing unless the current view is its sheet's main view. The current sheet is used; the
  // sheet fields of r are not read.
  if (!curIsMainView(ctx)) return;
  forObjsOfSheet(ctx, curSheet(ctx), [&](SSObj* o) {
    if (columns ? o->rng.col2 >= r->col1 : o->rng.row2 >= r->row1) o->flags[0] |= OBJ_F1_RELAYOUT;
  });
}

void ssSetAllObjsReFormat(SSX* ctx) {
  if (curIsMainView(ctx)) ssSetObjsReFormatOnSheet(ctx, curSheet(ctx));
}

void ssSetObjsReFormatOnSheet(SSX* ctx, int sheet) {
  forObjsOfSheet(ctx, sheet, [](SSObj* o) { o->flags[0] |= OBJ_F1_RELAYOUT; });
}

void ssSetDocObjsReFormat(SSX* ctx) {
  for (int s = 0; s < numSheets(ctx); ++s) ssSetObjsReFormatOnSheet(ctx, s);
}

// Goes through the sheets of r and shifts, stretches or just marks each object, depending on its
// property and on where it lies. With checkOnly nothing is changed. A changing call stops at the
// first object that does not fit, with earlier ones already moved, so a checkOnly call beforehand
// tells whether the insert goes through.
int FixInsertGraphicObjects(SSX* ctx, const Rng* r, int columns, int count, char* nameOut, int checkOnly) {
  const int p = columns ? r->col1 : r->row1;
  const int limit = columns ? SS_LAST_COL : SS_LAST_ROW;
  for (int s = std::max<int>(0, r->sheet1); s <= r->sheet2 && s < numSheets(ctx); ++s) {
    SSObj** list = ssGetObjList(ctx, s);
    for (int i = 0, n = ssGetNumObjs(ctx, s); i < n; ++i) {
      SSObj* o = list[i];
      if (!o || ssObjIncomplete(o)) continue;
      const int first = columns ? o->rng.col1 : o->rng.row1;
      const int last = columns ? o->rng.col2 : o->rng.row2;
      const int prop = ssObjProperty(o);
      auto fail = [&] {
        // A nameOut that is not null must have room for SSOBJ_NAME_MAX bytes.
        if (nameOut) std::snprintf(nameOut, SSOBJ_NAME_MAX, "%.1024s", o->name);
        return 0;
      };
      if (prop == 2) {
        if (!checkOnly && last >= p) o->flags[0] |= OBJ_F1_RELAYOUT;
        continue;
      }
      if (last < p) continue;
      // With 2 columns inserted at 3, an object on 4..6 moves to 6..8. One on 2..6 straddles the
      // position: its range becomes 2..8, or stays when its property is 1.
      if (first >= p) {
        if (last + count > limit) return fail();
        if (checkOnly) continue;
        // Noted for undo while the object still holds its old range; the change has to come after.
        noteForUndo(ctx, o);
        if (columns) o->rng.col1 = int16_t(o->rng.col1 + count), o->rng.col2 = int16_t(o->rng.col2 + count);
        else o->rng.row1 += count, o->rng.row2 += count;
        o->flags[0] |= OBJ_F1_RELAYOUT;
      } else if (prop == 1) {
        if (!checkOnly) o->flags[0] |= OBJ_F1_RELAYOUT;
      } else {
        if (last + count > limit - 1) return fail();
        if (checkOnly) continue;
        noteForUndo(ctx, o);
        if (columns) o->rng.col2 = int16_t(o->rng.col2 + count);
        else o->rng.row2 += count;
        o->flags[0] |= OBJ_F1_RELAYOUT;
      }
    }
  }
  return 1;
}

void FixDeleteGraphicObjects(SSX* ctx, const Rng* r, int columns) {
  const int lo = columns ? r->col1 : r->row1, hi = columns ? r->col2 : r->row2;
  const int d = hi - lo + 1;
  for (int s = std::max<int>(0, r->sheet1); s <= r->sheet2 && s < numSheets(ctx); ++s) {
    forObjsOfSheet(ctx, s, [&](SSObj* o) {
      int32_t first = columns ? o->rng.col1 : o->rng.row1, last = columns ? o->rng.col2 : o->rng.row2;
      if (ssObjProperty(o) == 2) {
        if (last >= lo) o->flags[0] |= OBJ_F1_RELAYOUT;
        return;
      }
      if (last < lo) return;
      // Wholly behind the deleted part: deleting 3..5 (d = 3) moves an object on 7..9 to 4..6.
      if (first > hi) {
        noteForUndo(ctx, o);
        first -= d;
        last -= d;
      } else if (first >= lo) {
        // The first cell is deleted, so the anchor goes to the start of the cell that takes its
        // place. Deleting 3..5 under an object on 4..8 gives first 3 and offset 0. The last cell
        // is left for ssReFormatGrObjs to find again from the size.
        noteForUndo(ctx, o);
        first = lo;
        (columns ? o->topXOff : o->topYOff) = 0;
      }
      if (columns) o->rng.col1 = int16_t(first), o->rng.col2 = int16_t(last);
      else o->rng.row1 = first, o->rng.row2 = last;
      o->flags[0] |= OBJ_F1_RELAYOUT;
    });
  }
}

void ssFixAllObjects(SSX* ctx) {
  for (int s = 0; s < numSheets(ctx); ++s) {
    if (ssGetNumObjs(ctx, s) <= 0) continue;
    if (const uint32_t main = ssMainViewOfSheet(ctx, s)) ssReFormatGrObjs(ctx, main);
  }
}

void ssAddObjToWin(SSX* ctx, SSWin* win, const char* name, SSRect r, int index) {
  if (index >= win->nObjList) {
    auto* grown = static_cast<WinObjEntry*>(
        TaskRealloc(ctx->om.heap, win->objList, size_t(index + 1) * sizeof(WinObjEntry)));
    // A failed allocation leaves the old list whole and the object out of it.
    if (!grown) return;
    // New slots must be cleared, because the name in a slot is freed before it is replaced. After
    // ssTrimWinObjs the memory behind the count can still hold names that were already freed.
    for (int i = win->nObjList; i <= index; ++i) grown[i] = WinObjEntry{};
    win->objList = grown;
    win->nObjList = index + 1;
  }
  WinObjEntry& e = win->objList[index];
  TaskFree(ctx->om.heap, e.name);
  // The entry owns its name; it is freed when the slot is reused or trimmed.
  e.name = ssObjStrCopy(ctx, name);
  e.x = r.x;
  e.y = r.y;
  e.width = r.width;
  e.height = r.height;
}

void ssTrimWinObjs(SSX* ctx, SSWin* win, int count) {
  for (int i = count; i < win->nObjList; ++i) TaskFree(ctx->om.heap, win->objList[i].name);
  if (count <= 0) {
    TaskFree(ctx->om.heap, win->objList);
    win->objList = nullptr;
    win->nObjList = 0;
    return;
  }
  // Lowers the count and leaves the array's memory as it is; the next growth reallocates it.
  win->nObjList = std::min(win->nObjList, count);
}

// Matches by name, not by pointer. The result points into the window's list and goes stale once
// that list is grown or freed.
WinObjEntry* ssGetObjFromWinList(SSX* ctx, const SSObj* obj) {
  SSWin* w = ctx->curWin;
  if (!w) return nullptr;
  for (int i = 0; i < w->nObjList; ++i)
    if (w->objList[i].name && std::strcmp(w->objList[i].name, obj->name) == 0) return &w->objList[i];
  return nullptr;
}

const SSRect* ssGetObjRectFromWinList(SSX* ctx, const SSObj* obj) {
  const WinObjEntry* e = ssGetObjFromWinList(ctx, obj);
  // The cast below reads x, y, width and height as one SSRect, so the four fields have to stay
  // adjacent and in that order.
  static_assert(offsetof(WinObjEntry, height) - offsetof(WinObjEntry, x) == 3 * sizeof(int32_t));
  return e ? reinterpret_cast<const SSRect*>(&e->x) : nullptr;
}

int IsPtInCurWin(SSX* ctx, int x, int y) {
  const SSWin* w = ctx->curWin;
  if (!w) return 0;
  const int32_t* a = w->workRect;
  // workRect holds x, y, width and height. The far edges are outside: x 10 and width 100 cover
  // 10..109.
  return x >= a[0] && x < a[0] + a[2] && y >= a[1] && y < a[1] + a[3];
}

int CheckThisObjHotSpot(SSX* ctx, SSRect r, int x, int y) {
  return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height && IsPtInCurWin(ctx, x, y);
}

// Tests a band along each side. For y 10 and height 50 the top band is 10..13 and the bottom band
// 57..59.
int IsPointOnRectEdge(int x, int y, SSRect r) {
  const bool topBand = y >= r.y && y <= r.y + 3;
  const bool bottomBand = y >= r.y + r.height - 3 && y <= r.y + r.height - 1;
  if (topBand || bottomBand) return x >= r.x && x <= r.x + r.width;
  const bool leftBand = x >= r.x && x <= r.x + 3;
  const bool rightBand = x >= r.x + r.width - 3 && x <= r.x + r.width - 1;
  return (leftBand || rightBand) && y >= r.y && y <= r.y + r.height;
}

int IsGraphicObjHotSpot(SSX* ctx, SSHotSpot* result, int x, int y) {
  SSWin* w = ctx->curWin;
  if (!w) return 0;
  // Goes from the end because later entries lie above earlier ones. An entry whose object is gone
  // or incomplete is passed over and the one beneath gets its chance.
  for (int i = w->nObjList - 1; i >= 0; --i) {
    const WinObjEntry& e = w->objList[i];
    if (!CheckThisObjHotSpot(ctx, SSRect{e.x, e.y, e.width, e.height}, x, y)) continue;
    SSObj* o = e.name ? GetNamedObj(ctx, e.name) : nullptr;
    if (!o || ssObjIncomplete(o)) continue;
    result->kind = o->hyperlink ? 5 : 3;
    result->x = x;
    result->y = y;
    ctx->hotObj = o;
    return 1;
  }
  // A selected range is asked after the listed objects and answers on its edge alone, so a point
  // in its interior is no hit.
  SSObj* range = ctx->rangeObj;
  if (!range || !(range->flags[3] & OBJ_F4_SELECTED)) return 0;
  const SSRect r = SSCvtObjToScreenPos(ctx, range);
  if (!IsPointOnRectEdge(x, y, r)) return 0;
  result->kind = 3;
  result->x = x;
  result->y = y;
  ctx->hotObj = range;
  return 1;
}

// Objects later in the sheet's list count as lying above. A range object covers this one wherever
// it stands in the list.
int IsGraphicObjOnTop(SSX* ctx, const SSObj* obj) {
  const int sheet = ssObjSheet(obj);
  SSObj** list = ssGetObjList(ctx, sheet);
  const int n = ssGetNumObjs(ctx, sheet);
  bool after = false;
  for (int i = 0; i < n; ++i) {
    const SSObj* o = list[i];
    if (o == obj) {
      after = true;
      continue;
    }
    if (!o || ssObjIncomplete(o)) continue;
    if ((after || o->type == SSOBJ_RANGE) && ObjectsIntersect(obj, o, nullptr)) return 0;
  }
  return 1;
}

// Strict comparisons, so rectangles that merely touch do not intersect: x 0 with width 10 and x 10
// fail at 10 < 10.
int SSCoordsIntersect(int x1, int y1, int w1, int h1, int x2, int y2, int w2, int h2) {
  return y2 < y1 + h1 && x2 < x1 + w1 && y1 < y2 + h2 && x1 < x2 + w2;
}

int RectsIntersect(SSRect a, SSRect b, SSRect* out) {
  if (!SSCoordsIntersect(a.x, a.y, a.width, a.height, b.x, b.y, b.width, b.height)) return 0;
  if (out) {
    out->x = std::max(a.x, b.x);
    out->y = std::max(a.y, b.y);
    out->width = std::min(a.x + a.width, b.x + b.width) - out->x + 1;
    out->height = std::min(a.y + a.height, b.y + b.height) - out->y + 1;
  }
  return 1;
}

int ObjectsIntersect(const SSObj* a, const SSObj* b, SSRect* out) {
  if (!SSCoordsIntersect(a->x, a->y, a->width, a->height, b->x, b->y, b->width, b->height)) return 0;
  if (out) {
    out->x = std::max(a->x, b->x);
    out->y = std::max(a->y, b->y);
    out->width = std::min(a->x + a->width, b->x + b->width) - out->x;
    out->height = std::min(a->y + a->height, b->y + b->height) - out->y;
  }
  return 1;
}

SSRect UnionOfRects(SSRect a, SSRect b) {
  SSRect u;
  u.x = std::min(a.x, b.x);
  u.y = std::min(a.y, b.y);
  u.width = std::max(a.x + a.width - 1, b.x + b.width - 1) - u.x + 1;
  u.height = std::max(a.y + a.height - 1, b.y + b.height - 1) - u.y + 1;
  return u;
}

// Whether a lies within b. The left and top borders may coincide, but a must end short of b's
// right and bottom ones, so a rectangle is not under itself.
int RectUnderRect(SSRect a, SSRect b) {
  return a.x >= b.x && a.y >= b.y && a.x + a.width < b.x + b.width && a.y + a.height < b.y + b.height;
}

// Measures the vertical span alone, from the first pixel row to the last. Objects at y 10 with
// height 20 and y 40 with height 10 give 49 - 10 = 39.
int SSUnionOfObjects(const SSObj* a, const SSObj* b) {
  return std::max(a->y + a->height - 1, b->y + b->height - 1) - std::min(a->y, b->y);
}

// Trims the left and top sides and leaves the right and bottom ones. With the window at x 30, a
// rectangle at 10 with width 50 becomes 30 with width 30; one wholly to the left ends with a width
// of 0 or less.
SSRect SSClipRectToWin(SSX* ctx, SSRect r) {
  if (!ctx->curWin) return r;
  const int32_t* a = ctx->curWin->workRect;
  if (r.x < a[0]) r.width -= a[0] - r.x, r.x = a[0];
  if (r.y < a[1]) r.height -= a[1] - r.y, r.y = a[1];
  return r;
}

void CompGrObjBounds(SSX* ctx, int* maxRow, int* maxCol, int sheet, int printableOnly) {
  *maxRow = *maxCol = -1;
  for (int s = 0; s < numSheets(ctx); ++s) {
    // The sheet argument counts just for the printable extent; otherwise the whole document is
    // measured. Both results stay -1 when no object qualifies.
    if (printableOnly && s != sheet) continue;
    forObjsOfSheet(ctx, s, [&](SSObj* o) {
      if (ssObjHidden(o)) return;
      if (printableOnly && (!(o->flags[1] & OBJ_F2_PRINT) || o->type == SSOBJ_BUTTON || o->type == SSOBJ_AUDIO))
        return;
      *maxRow = std::max<int>(*maxRow, o->rng.row2);
      *maxCol = std::max<int>(*maxCol, o->rng.col2);
    });
  }
}

// Needs an open document. Objects that reach past maxRow or maxCol set bit 2 of objDisplayUpdate.
void SSUpdateObjBounds(SSX* ctx) {
  int row, col;
  CompGrObjBounds(ctx, &row, &col, 0, 0);
  ctx->doc->objExtent[0] = row;
  ctx->doc->objExtent[1] = col;
  if (row > ctx->doc->maxRow || col > ctx->doc->maxCol) ctx->objDisplayUpdate |= 2;
}

int NumOfSelectedObjs(SSX* ctx) {
  int n = 0;
  forObjsOfSheet(ctx, curSheet(ctx), [&](SSObj* o) { n += (o->flags[3] & OBJ_F4_SELECTED) ? 1 : 0; });
  return n;
}

int SSNumChartsSelected(SSX* ctx, int skipLocked) {
  int n = 0;
  forObjsOfSheet(ctx, curSheet(ctx), [&](SSObj* o) {
    if (!(o->flags[3] & OBJ_F4_SELECTED) || o->type != SSOBJ_CHART) return;
    if (skipLocked && (o->flags[0] & OBJ_F1_LOCKED)) return;
    ++n;
  });
  return n;
}

SSObj* GetCurSelectedObj(SSX* ctx, int* index) {
  const int sheet = curSheet(ctx);
  SSObj** list = ssGetObjList(ctx, sheet);
  const int n = ssGetNumObjs(ctx, sheet);
  for (int i = 0; i < n; ++i) {
    if (list[i] && !ssObjIncomplete(list[i]) && (list[i]->flags[3] & OBJ_F4_SELECTED)) {
      if (index) *index = i;
      return list[i];
    }
  }
  // With nothing selected the index is the object count, one past the last valid slot, and not -1.
  if (index) *index = n;
  return nullptr;
}

int WasGraphicObjMoved(const SSObj* a, const SSObj* b) {
  return a->x != b->x || a->y != b->y || a->width != b->width || a->height != b->height;
}
int WasGraphicObjScaled(const SSObj* a, const SSObj* b) { return a->width != b->width || a->height != b->height; }
// Columns are compared after narrowing to int16_t, the width in which a range stores them.
int IsRngACell(int row1, int row2, int col1, int col2) { return row1 == row2 && int16_t(col1) == int16_t(col2); }

void ssModifyDisplayForZoom(SSX* ctx, int redraw) {
  // The stored positions are made stale first, so that the sizes below are computed from the new
  // zoom.
  ssTouchDocPosForAllViews(ctx);
  ssReComputeObjectSizes(ctx);
  if (!redraw) return;
  ctx->redrawAllObjs = 1;
  ctx->objDisplayUpdate |= 1;
  SSWin* current = ctx->curWin;
  for (int i = 0; i < ctx->nWins; ++i) {
    // VfyWindow receives just the context, so each window is made current in turn. The original
    // one must be put back after the loop.
    ctx->curWin = &ctx->wins[i];
    VfyWindow(ctx);
    if (auto* v = static_cast<ViewObj*>(ObjPtr(ctx, ctx->curWin->view))) v->dispChanged = 1;
  }
  ctx->curWin = current;
}

int SSZoomCornerButton(SSX* ctx) {
  // The toggle flips even when the zoom then stays the same and the answer is 0. From 90 the first
  // press keeps 90 and goes to 120, the second returns to 90.
  ctx->zoomToggle = !ctx->zoomToggle;
  const int current = ctx->doc->zoom > 0 ? ctx->doc->zoom : 100;
  int target;
  if (ctx->zoomToggle) {
    ctx->savedZoom = current;
    target = ZOOM_CORNER;
  } else {
    target = ctx->savedZoom;
  }
  if (target == current || target < 10 || target > 500) return 0;
  ctx->doc->zoom = target;
  ssModifyDisplayForZoom(ctx, 1);
  return 1;
}

int SSInsertObjectAtCell(SSX* ctx, const char* name, const Rng* range, int32_t widthMils, int32_t heightMils,
                         double topXOff, double topYOff, double botXOff, double botYOff) {
  SSObj* obj = GetNamedObj(ctx, name);
  if (!obj || !range) return 0;
  const int sheet = std::clamp<int>(range->sheet1 < 0 ? 0 : range->sheet1, 0, 255);
  if (sheet != ssObjSheet(obj)) {
    if (sheet >= ctx->doc->nPlates) return 0;
    // The object leaves the old sheet's views and list before it joins the new list, while
    // ssObjSheet still names the old sheet.
    ssObjRemoveObjFromAllViews(ctx, obj);
    ssRemoveObjFromList(ctx, obj, ssObjSheet(obj));
    ssDoAddObjToList(ctx, obj, sheet);
  }
  const uint32_t view = ssMainViewOfSheet(ctx, sheet);
  // Both corners start on the range's first cell, with negative indexes raised to 0. The last cell
  // of the passed range is not used; the size decides it below.
  Rng at{std::max(0, range->row1), std::max(0, range->row1), int16_t(std::max(0, int(range->col1))), int16_t(sheet),
         int16_t(std::max(0, int(range->col1))), int16_t(sheet)};
  obj->topXOff = std::clamp(topXOff, 0.0, 1.0);
  obj->topYOff = std::clamp(topYOff, 0.0, 1.0);
  obj->botXOff = botXOff;
  obj->botYOff = botYOff;
  if (view) ssUpdateRowColDocPosition(ctx, view);
  int32_t x = 0, y = 0;
  if (view) ssGetObjXY(ctx, view, &at, obj->topXOff, obj->topYOff, &x, &y);
  // At least 1 pixel each way, so that a tiny size still leaves a rectangle with a last pixel to
  // anchor.
  const SSRect r{x, y, std::max(1, SSxmiltopix(ctx, widthMils)), std::max(1, SSymiltopix(ctx, heightMils))};
  obj->x = r.x;
  obj->y = r.y;
  obj->width = r.width;
  obj->height = r.height;
  obj->rng = at;
  if (view) {
    // Replaces the whole anchor, including the bottom offsets stored above; those passed in
    // survive just when the sheet has no main view.
    ssSetObjRngFromPos(ctx, view, obj, r);
    ssObjAddDocPosToAllViews(ctx, obj, view, r.x, r.y, r.width, r.height);
  }
  obj->rng.sheet1 = obj->rng.sheet2 = int16_t(sheet);
  obj->placed = 1;
  obj->flags[3] |= OBJ_F4_REDRAW;
  ctx->redrawAllObjs = 1;
  ctx->doc->modified = 1;
  return 1;
}

// A freed document frees its windows' lists of shown objects through this call.
[[maybe_unused]] const bool kWinObjsReleaseInstalled = (SSReleaseParts.winObjs = ssTrimWinObjs, true);
