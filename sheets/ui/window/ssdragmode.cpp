// The drag modes of the work area's strokes.
#include "ssdragmode.h"

#include <gdk/gdk.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "autofill.h"
#include "docpos.h"
#include "objlist.h"
#include "ssobj.h"
#include "entrysvc.h"
#include "kvgc.h"
#include "kvtaskmem.h"
#include "kvregistry.h"
#include "kvtasks.h"
#include "ssmacro.h"
#include "kvwindow.h"
#include "marks.h"
#include "objdrag.h"
#include "objgeom.h"
#include "rowheight.h"
#include "ssedline.h"
#include "ssgc.h"
#include "ssgrid.h"
#include "sshint.h"
#include "ssloop.h"
#include "ssprofile.h"
#include "ssregions.h"
#include "ssobjwin.h"
#include "ssrngdrag.h"
#include "ssstroke.h"
#include "ssunits.h"
#include "startup.h"
#include "undo.h"
#include "uisvc.h"
#include "winlayout.h"
#include "xlt.h"

// The work area's edge tests (sswork.h, whose hot-spot record differs from the
// objects' of the same name).
int ssGetEditCol(SSX* ctx, int x, int y);
int ssGetEditRow(SSX* ctx, int x, int y);

namespace {

// One state for each context, erased when the context is freed so that a later context at the same
// address starts afresh. The static flag registers the callback once, on first use.
std::map<const SSX*, SSDragState>& states() {
  static std::map<const SSX*, SSDragState> m;
  [[maybe_unused]] static const bool forgets = (SSOnContextFree([](const SSX* c) { m.erase(c); }), true);
  return m;
}

// A missing document or a zoom of 0 counts as 100, since callers divide by the result.
int zoomOf(const SSX* ctx) { return ctx->doc && ctx->doc->zoom > 0 ? ctx->doc->zoom : 100; }

// The rubber line or frame, drawn by inversion so that drawing it again removes it.
void xorLine(SSX* ctx, int x0, int y0, int x1, int y1) {
  GdkDrawable* d = ssGridDrawable(ctx);
  if (!d) return;
  GdkGC* gc = SSDrawingGC(ctx, d);
  // The clip is lifted so that the whole line is inverted; a line drawn under one clip and removed
  // under another would leave pieces behind.
  gdk_gc_set_clip_rectangle(gc, nullptr);
  gdk_gc_set_function(gc, GDK_INVERT);
  gdk_draw_line(d, gc, x0, y0, x1, y1);
  gdk_gc_set_function(gc, GDK_COPY);
}

void xorRect(SSX* ctx, int x, int y, int w, int h, int lineWidth) {
  GdkDrawable* d = ssGridDrawable(ctx);
  if (!d || w <= 0 || h <= 0) return;
  GdkGC* gc = SSDrawingGC(ctx, d);
  gdk_gc_set_clip_rectangle(gc, nullptr);
  gdk_gc_set_function(gc, GDK_INVERT);
  gdk_gc_set_line_attributes(gc, lineWidth, GDK_LINE_SOLID, GDK_CAP_BUTT, GDK_JOIN_MITER);
  gdk_draw_rectangle(d, gc, FALSE, x, y, w, h);
  // Width and function go back to their plain values, or later drawing through this GC would be
  // thick and inverted.
  gdk_gc_set_line_attributes(gc, 0, GDK_LINE_SOLID, GDK_CAP_BUTT, GDK_JOIN_MITER);
  gdk_gc_set_function(gc, GDK_COPY);
}

// Toggles the line at d.line, so d.line may change only while lineDrawn is false; otherwise the
// old line stays on the screen.
void drawSizingLine(SSX* ctx, SSDragState& d, bool rows) {
  const SSGridView& g = ssGridView(ctx);
  if (rows) xorLine(ctx, 0, d.line, g.workWidth - 1, d.line);
  else xorLine(ctx, d.line, g.titleTop, d.line, g.workHeight - 1);
  d.lineDrawn = !d.lineDrawn;
}

int sheetOf(SSX* ctx) { return ctx->curWin ? ctx->curWin->openCell.sheet : 0; }

// Common end of the strokes. The object, the frame and the sizes stay in the state, so callers may
// still read them afterwards.
void endMode(SSX* ctx, SSDragState& d, SSStroke* stroke) {
  d.mode = 0;
  d.direction = 0;
  if (stroke) stroke->pickKind = 0;
  SSResetPointer(ctx, nullptr);
}

void afterSizing(SSX* ctx) {
  UndoStart(ctx, 0);
  UndoEnd(ctx);
  SSInvalidateLayout(ctx);
  ssLoopState(ctx).displayDirty = true;
}

}  // namespace

// The first call for a context creates its state. References stay valid while other contexts come
// and go, because map entries do not move.
SSDragState& ssDragState(const SSX* ctx) { return states()[ctx]; }
void ssForgetDragState(const SSX* ctx) { states().erase(ctx); }

// Turns zoomed pixels into the stored height: at zoom 200 a distance of 80 is 40 unzoomed pixels,
// then points, held between 6 and 200.
int ssDragRowHeight(SSX* ctx, int distance) {
  const int unzoomed = distance * 100 / zoomOf(ctx);
  const int points = SSypixtopoints(ctx, unzoomed);
  return points <= 0 ? 6 : std::clamp(points, 6, 200);
}

// Whole characters only: at 7 pixels each, 75 pixels give 10. Less than one character gives 1, and
// 254 is the most.
int ssDragColWidth(SSX* ctx, int distance) {
  const int w = ssScreenScale(ctx).charWidth;
  return std::clamp(w > 0 ? distance / w : 1, 1, 254);
}

// When the dragged column is part of the selection, the columns of all column marks (type 2) take
// the width, on the sheets those marks span. Returns how many widths changed.
int ssChangeColWidth(SSX* ctx, int col, int sheet, int width) {
  int changes = 0, first = col;
  const Rng column{-1, SS_LAST_ROW, int16_t(col), int16_t(sheet), int16_t(col), int16_t(sheet)};
  if (IsSelected(ctx, &column))
    for (int i = 0, n = InfoMarks(ctx, 0); i < n; ++i) {
      Rng m{};
      if (GetMark(ctx, 0, i, &m) != 0 || MarkType(ctx, i) != 2) continue;
      for (int sh = std::max<int>(0, m.sheet1); sh <= std::min<int>(SS_LAST_SHEET, m.sheet2); ++sh)
        for (int c = std::max<int>(0, m.col1); c <= std::min<int>(SS_LAST_COL, m.col2); ++c)
          if ((c != col || sh != sheet) && SetColWidth(ctx, c, width, sh) > 0) {
            ++changes;
            first = std::min(first, c);
          }
    }
  changes += SetColWidth(ctx, col, width, sheet) > 0;
  // The display is renewed from the leftmost changed column, as the ones to its right move with
  // it.
  if (changes) cleanColDisplay(ctx, std::min(first, col));
  return changes;
}

// The row counterpart of ssChangeColWidth, working on row marks (type 3), with a short way for a
// mark that covers the whole sheet.
int ssChangeRowHeight(SSX* ctx, int row, int sheet, int height) {
  int changes = 0, first = row;
  const Rng whole{row, row, -1, int16_t(sheet), int16_t(SS_LAST_COL), int16_t(sheet)};
  if (IsSelected(ctx, &whole))
    for (int i = 0, n = InfoMarks(ctx, 0); i < n; ++i) {
      Rng m{};
      if (GetMark(ctx, 0, i, &m) != 0 || MarkType(ctx, i) != 3) continue;
      if (m.row1 <= 0 && m.row2 >= SS_LAST_ROW) {
        // Every row of the sheet: the sheet's heights start again from the new one.
        if (ssChangeAllRowHeights(ctx, sheet, ctx->curWin->view, height) > 0) {
          // One call replaces a pass over all the rows and counts as a single change; the display
          // is then renewed from row 0.
          ++changes;
          first = 0;
        }
        continue;
      }
      for (int sh = std::max<int>(0, m.sheet1); sh <= std::min<int>(SS_LAST_SHEET, m.sheet2); ++sh)
        for (int r = std::max(0, m.row1); r <= std::min(SS_LAST_ROW, m.row2); ++r)
          if ((r != row || sh != sheet) && SetRowHeight(ctx, r, height, sh, 1) > 0) {
            ++changes;
            first = std::min(first, r);
          }
    }
  changes += SetRowHeight(ctx, row, height, sheet, 1) > 0;
  if (changes) cleanRowDisplay(ctx, std::min(first, row));
  return changes;
}

// The start of a size drag: refused on a locked sheet (1), nothing while an edit
// cannot be closed (0); else the open cell's box comes down and the drag goes on (-1).
static int startSizing(SSX* ctx, SSDragState& d, int* refused) {
  // Only the lock sets refused; an edit that stays open returns 0 and leaves it untouched.
  if (isSheetLocked(ctx, sheetOf(ctx))) {
    *refused = 1;
    return 1;
  }
  if (EditCheck(ctx)) return 0;
  d.direction = 1;
  UnDrawOpen(ctx, 1);
  return -1;
}

// A stroke comes in three parts: the press stores the row, its top edge and the line's limits in
// the drag state, motions move the line, and the release turns the line's place into a height. The
// sheet is not changed before the release.
int SSHandleRowHeightMode(SSX* ctx, int x, int y, int press, int release, SSStroke* stroke, int* refused) {
  SSDragState& d = ssDragState(ctx);
  (void)x;
  if (press) {
    if (const int r = startSizing(ctx, d, refused); r >= 0) return r;
    const int row = ssGetEditRow(ctx, x, y);
    if (row < 0) return 0;
    const int index = GetScnRowFromGridRow(ctx, row);
    int rx = 0, rw = 0, ry = 0, rh = 0;
    CoordToXY(ctx, index, -1, &rx, &rw, &ry, &rh);
    d.sizing = Rng{row, row, 0, int16_t(sheetOf(ctx)), 0, int16_t(sheetOf(ctx))};
    d.edge = ry;
    const int grid = ssScreenScale(ctx).rowGap;
    // The line is the row's last pixel: a row of H points ends at its top + H in
    // pixels + the grid line - 1.
    d.lineMin = ry + SSypointtopix(ctx, 6 * zoomOf(ctx) / 100) + grid - 1;
    // The limits are the zoomed forms of 6 and 200 points, at zoom 150 those of 9 and 300,
    // matching the unzooming in ssDragRowHeight.
    d.lineMax = ry + SSypointtopix(ctx, 200 * zoomOf(ctx) / 100) + grid - 1;
    d.line = ry + rh - 1;
    d.mode = 1;
    // The pointer's shape depends on which side of the line the press fell.
    SSChangePointer(ctx, y < d.line ? 1 : 2, nullptr);
    drawSizingLine(ctx, d, true);
    char text[64];
    std::snprintf(text, sizeof text, "%s: %3d", XLT("Height"), GetRowHeight(ctx, row));
    display_rowcol_str(ctx, text);
    return 1;
  }
  const int grid = ssScreenScale(ctx).rowGap;
  const int next = std::clamp(y, d.lineMin, d.lineMax);
  if (!release) {
    // A motion that leaves the line where it is, as when the pointer is beyond a limit, draws
    // nothing.
    if (next == d.line) return 1;
    // The old line is inverted away before d.line takes the new place.
    if (d.lineDrawn) drawSizingLine(ctx, d, true);
    d.line = next;
    drawSizingLine(ctx, d, true);
    char text[64];
    // For a row whose top is at 100, with a grid line of 1 and the line at 119, the distance is
    // 119 - 100 - 1 + 1 = 19 pixels, the row without its grid line.
    std::snprintf(text, sizeof text, "%s: %3d", XLT("Height"), ssDragRowHeight(ctx, d.line - d.edge - grid + 1));
    display_rowcol_str(ctx, text);
    return 1;
  }
  // The size is the line's, where the last motion left it.
  if (d.lineDrawn) drawSizingLine(ctx, d, true);
  const int height = ssDragRowHeight(ctx, d.line - d.edge - grid + 1);
  endMode(ctx, d, stroke);
  // With no height changed there is no relayout, so the open cell's box that startSizing took down
  // is drawn again here.
  if (ssChangeRowHeight(ctx, d.sizing.row1, d.sizing.sheet1, height) > 0) afterSizing(ctx);
  else DrawOpen(ctx, 0);
  PostFrd(ctx, 1);
  return 1;
}

// The same three-part stroke as for rows, along x. Widths count in characters, so no zoom is taken
// out here.
int SSHandleColWidthMode(SSX* ctx, int x, int y, int press, int release, SSStroke* stroke, int* refused) {
  SSDragState& d = ssDragState(ctx);
  (void)y;
  // At least 1, so that the limits below keep their order even without a character width.
  const int cw = std::max<int>(1, ssScreenScale(ctx).charWidth);
  if (press) {
    if (const int r = startSizing(ctx, d, refused); r >= 0) return r;
    const int col = ssGetEditCol(ctx, x, y);
    if (col < 0) return 0;
    const int index = GetScnColFromGridCol(ctx, col);
    int cx = 0, cwid = 0, cy = 0, ch = 0;
    CoordToXY(ctx, -1, index, &cx, &cwid, &cy, &ch);
    d.sizing = Rng{0, 0, int16_t(col), int16_t(sheetOf(ctx)), int16_t(col), int16_t(sheetOf(ctx))};
    d.edge = cx;
    // The limits are those of ssDragColWidth: with 7 pixel characters the line runs from 7 to 1778
    // pixels right of the edge, which are widths 1 and 254.
    d.lineMin = cx + cw;
    d.lineMax = cx + 254 * cw;
    d.line = cx + cwid - 1;
    d.mode = 2;
    SSChangePointer(ctx, x < d.line ? 4 : 3, nullptr);
    drawSizingLine(ctx, d, false);
    char text[64];
    std::snprintf(text, sizeof text, "%s: %2d", XLT("Width"), GetColWidth(ctx, col));
    display_rowcol_str(ctx, text);
    return 1;
  }
  const int next = std::clamp(x, d.lineMin, d.lineMax);
  if (!release) {
    if (next == d.line) return 1;
    if (d.lineDrawn) drawSizingLine(ctx, d, false);
    d.line = next;
    drawSizingLine(ctx, d, false);
    char text[64];
    std::snprintf(text, sizeof text, "%s: %2d", XLT("Width"), ssDragColWidth(ctx, d.line - d.edge));
    display_rowcol_str(ctx, text);
    return 1;
  }
  if (d.lineDrawn) drawSizingLine(ctx, d, false);
  // The line's last drawn place counts, not the release point. With the edge at 50 and the line at
  // 120, 70 pixels of 7 pixel characters give 10.
  const int width = ssDragColWidth(ctx, d.line - d.edge);
  endMode(ctx, d, stroke);
  if (ssChangeColWidth(ctx, d.sizing.col1, d.sizing.sheet1, width) > 0) {
    afterSizing(ctx);
    if (SSAutoResizeRows) {
      // All rows of the dragged column's sheet are offered for resizing, since the new width can
      // change how tall their text is.
      const Rng rows{0, SS_LAST_ROW, 0, d.sizing.sheet1, int16_t(SS_LAST_COL), d.sizing.sheet1};
      AutoResizeRows(ctx, &rows);
      ctx->autoResize = 1;
    }
  } else {
    DrawOpen(ctx, 0);
  }
  PostFrd(ctx, 1);
  return 1;
}

int ssObjectAt(SSX* ctx, int x, int y) {
  ::SSHotSpot spot{};
  // The hit test alone is not enough: it must also have left an object in hotObj.
  return IsGraphicObjHotSpot(ctx, &spot, x, y) && ctx->hotObj ? 1 : 0;
}

namespace {

// The range outline, drawn by inversion: drawing it again removes it.
void rangeOutline(SSX* ctx, const SSObj* o) {
  // Without a painter nothing is drawn, and as this holds for the removing call too, no outline is
  // left over.
  if (ssOutlinePainterHook)
    ssOutlinePainterHook(ctx, SSRect{o->dragRect[0], o->dragRect[1], o->dragRect[2], o->dragRect[3]}, false);
}

// The range drag's start: the outline of the selection at its window place, the
// grab edge under the press; false when the press is not on an edge.
bool startRangeDrag(SSX* ctx, SSObj* range, int x, int y) {
  if (!SSStartDragMoveRngObj(ctx, range)) {
    const Rng& r = range->rng;
    bool locked = false;
    // The sheets are looked through only to choose the message; the refusal itself has already
    // been made.
    for (int s = r.sheet1; s <= r.sheet2; ++s) locked = locked || isSheetLocked(ctx, s);
    SSStatusMessage(ctx, locked ? XLT("Cannot drag & drop, sheet is locked!")
                                : XLT("Cannot drag & drop, range contains protected cells!"));
    return false;
  }
  SSLoadRangeObj(ctx, range);
  const SSRect r = SSCvtObjToScreenPos(ctx, range);
  // dragRect follows the pointer during the stroke, while dragOrigin keeps the place where it
  // began.
  range->dragRect[0] = r.x, range->dragRect[1] = r.y, range->dragRect[2] = r.width, range->dragRect[3] = r.height;
  range->dragOrigin[0] = r.x, range->dragOrigin[1] = r.y;
  ssCellRangeInitializeStruct(ctx, range, r, x, y);
  if (!ssRangeGrabEdge(ctx)) return false;
  // The copy is allocated once from the context's heap and used again by later drags. It freezes
  // the range as it was at the press, which the drop needs as its source.
  if (!ctx->dragCopy) ctx->dragCopy = static_cast<SSObj*>(TaskAlloc(ctx->om.heap, sizeof(SSObj)));
  if (!ctx->dragCopy) return false;
  std::memcpy(ctx->dragCopy, range, sizeof(SSObj));
  ObjDrag& od = ssObjDrag();
  od.pressX = x, od.pressY = y;
  rangeOutline(ctx, range);
  return true;
}

}  // namespace

// One mode for three strokes: pushing a button, dragging the selected range and dragging an
// object. The press chooses, and d.obj with the pushing and noDrag flags carries the choice to the
// motions and the release.
int SSHandleGraphicObjMode(SSX* ctx, int x, int y, int press, int release, SSStroke* stroke) {
  SSDragState& d = ssDragState(ctx);
  // State 4 is Control alone; with a further modifier held the stroke counts as a plain one.
  const bool add = stroke && stroke->state == 4;
  if (press) {
    ::SSHotSpot spot{};
    if (!IsGraphicObjHotSpot(ctx, &spot, x, y) || !ctx->hotObj) return 0;
    SSObj* obj = ctx->hotObj;
    // A button that is not selected, pressed without Control, is pushed.
    if (obj->type == SSOBJ_BUTTON && !(obj->flags[3] & OBJ_F4_SELECTED) && !add) {
      d.obj = obj;
      d.mode = 3;
      // A pushed button leaves the selection and any open edit alone; motions are ignored until
      // the release.
      d.pushing = true;
      ssPushButton(ctx, obj);
      return 1;
    }
    if (EditCheck(ctx)) return 0;
    d.obj = obj;
    d.direction = 1;
    const bool range = obj == ctx->rangeObj;
    // The selection goes; the dragged selection's picture stays until the drop.
    MarksKill(ctx);
    if (!range) DspMarked(ctx);
    UnDrawOpen(ctx, 1);
    if (!add) SSUnSelectAllObjs(ctx);
    d.mode = 3;
    if (range) {
      // The state must stand before the drag starts, as the release reads it to tell a move from a
      // copy.
      ssObjDrag().state = add ? DRAG_COPY : DRAG_MOVE;
      // A refused range swallows the rest of the stroke.
      d.noDrag = !startRangeDrag(ctx, obj, x, y);
      if (d.noDrag) ssObjDrag().state = DRAG_IDLE;
      return 1;
    }
    SSStartDragging(ctx, d.obj, x, y);
    return 1;
  }
  // No press took hold of an object, so the motion or release is not for this mode.
  if (!d.obj) return 0;
  SSObj* obj = d.obj;
  const bool range = obj == ctx->rangeObj;
  if (!release) {
    // Both strokes claim the motion without acting on it, so that it is not handled as something
    // else.
    if (d.pushing || d.noDrag) return 1;
    if (range) {
      SSRect next;
      if (getNewCellObjCoord(ctx, obj, &next, x, y) &&
          (next.x != obj->dragRect[0] || next.y != obj->dragRect[1] || next.width != obj->dragRect[2] ||
           next.height != obj->dragRect[3])) {
        // The outline is removed at the old rectangle before dragRect is overwritten, then drawn
        // at the new one; an unchanged rectangle is not redrawn.
        rangeOutline(ctx, obj);
        obj->dragRect[0] = next.x, obj->dragRect[1] = next.y, obj->dragRect[2] = next.width, obj->dragRect[3] = next.height;
        rangeOutline(ctx, obj);
      }
      return 1;
    }
    SSMoveDragging(ctx, obj, x, y);
    return 1;
  }
  // Cleared ahead of the branches, so that no way out leaves the object behind for the next
  // stroke.
  d.obj = nullptr;
  if (d.pushing) {
    d.pushing = false;
    endMode(ctx, d, stroke);
    ssReleaseButton(ctx, obj, x, y);
    return 1;
  }
  if (d.noDrag) {
    d.noDrag = false;
    endMode(ctx, d, stroke);
    DrawOpen(ctx, 0);
    return 1;
  }
  if (range) {
    // Takes away the outline that the press or the last motion drew.
    rangeOutline(ctx, obj);
    // Read before it is set to idle, because the drop still has to know whether to move or copy.
    const int16_t state = ssObjDrag().state;
    ssObjDrag().state = DRAG_IDLE;
    // The source is the copy made at the press; the range object itself carries the rectangle
    // where it was dropped.
    if (ctx->dragCopy) ssHandleDragDrop(ctx, ctx->dragCopy, obj, state);
    endMode(ctx, d, stroke);
    ssLoopState(ctx).displayDirty = true;
    SSInvalidateLayout(ctx);
    DrawOpen(ctx, 0);
    return 1;
  }
  const int16_t state = ssObjDrag().state;
  if (NumOfSelectedObjs(ctx) > 1 && (state == DRAG_MOVE || state == DRAG_COPY)) {
    // Several selected objects are not moved: the pressed one joins them.
    ssObjDrag().state = DRAG_IDLE;
    SSSelectObj(ctx, obj);
    endMode(ctx, d, stroke);
    ssLoopState(ctx).displayDirty = true;
    SSInvalidateLayout(ctx);
    return 0;
  }
  SSEndDragging(ctx, obj, x, y);
  SSSelectObj(ctx, obj);
  endMode(ctx, d, stroke);
  ssLoopState(ctx).displayDirty = true;
  SSInvalidateLayout(ctx);
  DrawOpen(ctx, 0);
  return 1;
}

// Both sides must reach 20 pixels: 20 by 20 passes, 300 by 19 does not.
bool ssFrameBigEnough(int width, int height) { return width >= 20 && height >= 20; }

// Draws a frame from the press point and, at the release, gives it to an object. That is either
// one named by ssStartObjectFrame or one described in the context's placing record; with neither,
// the stroke only draws.
int SSHandleStrokeSelectMode(SSX* ctx, int x, int y, int press, int release, SSStroke* stroke) {
  SSDragState& d = ssDragState(ctx);
  auto drawFrame = [&] {
    // Width and height keep their sign while dragging. A press at 200 with the pointer at 150
    // gives width -50, drawn from 150 with width 50.
    const int fx = std::min(d.frameX, d.frameX + d.frameW), fy = std::min(d.frameY, d.frameY + d.frameH);
    xorRect(ctx, fx, fy, std::abs(d.frameW), std::abs(d.frameH), 0);
    d.frameDrawn = !d.frameDrawn;
  };
  if (press) {
    if (EditCheck(ctx)) return 0;
    d.direction = 1;
    UnDrawOpen(ctx, 1);
    MarksKill(ctx);
    DspMarked(ctx);
    // The corner is the point where the button went down, which may differ from x and y, so a
    // press needs a stroke.
    d.frameX = stroke->pressX;
    d.frameY = stroke->pressY;
    d.frameW = x - d.frameX;
    d.frameH = y - d.frameY;
    d.mode = 4;
    drawFrame();
    return 1;
  }
  if (!release) {
    // The old frame goes before its size changes, or its lines would remain.
    if (d.frameDrawn) drawFrame();
    d.frameW = x - d.frameX;
    d.frameH = y - d.frameY;
    drawFrame();
    return 1;
  }
  if (d.frameDrawn) drawFrame();
  d.frameW = x - d.frameX;
  d.frameH = y - d.frameY;
  endMode(ctx, d, stroke);
  SSObj* pending = d.frameName[0] ? GetNamedObj(ctx, d.frameName) : nullptr;
  // The name serves one frame only; the next one must be given its own.
  d.frameName[0] = '\0';
  // A placement a macro started waits in the context's placing record.
  SSObj* placing = !pending && ctx->placing && ctx->placing->name[0] ? ctx->placing : nullptr;
  // The placing record's object may exist already; then it is only put in place below and not
  // created.
  if (!pending && placing) pending = GetNamedObj(ctx, placing->name);
  if (!ssFrameBigEnough(std::abs(d.frameW), std::abs(d.frameH))) {
    SSStatusMessage(ctx, d.frameKind == 2 ? XLT("Insufficient area to create a chart, chart not created")
                                          : XLT("Insufficient area to create a object, object not created"));
    // An object waiting for its place is deleted, since without a frame it has none.
    if (pending) ssHandleHideDeleteObj(ctx, pending, 1);
    DrawOpen(ctx, 0);
    return 0;
  }
  SSStatusMessage(ctx, "");
  if (placing && !pending && ctx->curWin) {
    const SSRect screen{std::min(d.frameX, d.frameX + d.frameW), std::min(d.frameY, d.frameY + d.frameH),
                        std::abs(d.frameW), std::abs(d.frameH)};
    const uint32_t view = ssCurView(ctx);
    ssUpdateRowColDocPosition(ctx, view);
    const SSRect doc = ssObjScreenToDocPos(ctx->curWin, screen);
    placing->x = doc.x, placing->y = doc.y, placing->width = doc.width, placing->height = doc.height;
    if (placing->type == SSOBJ_CHART) {
      // The chart is built by the macro that asked for it, told its name, its data and
      // this task.
      const std::string argument = std::string(placing->name) + " " + (placing->path ? placing->path : "") + " " +
                                   std::to_string(THIMpid());
      // The chart's macro starts as a task of its own. Nothing is pending afterwards, so the
      // placing block further down is passed over for it.
      if (placing->macro && *placing->macro) {
        SetCurSSTask(ctx->task);
        KelData args = KvAddStrToArray(KvMakeArray(1), 0, argument.c_str());
        char error[256] = "";
        const int rc = KelbNewTask(placing->macro, args, error, sizeof error);
        // The array is freed here whether or not the task could be started.
        KvFreeData(args);
        if (rc != 0) SSBellMsg(ctx, rc, placing->macro, error[0] ? error : nullptr);
      }
    } else {
      Coord cell{};
      const Rng at = SSCvtScreenRectToRng(ctx, screen);
      // The new object is tied to the cell at the frame's top left.
      cell = Coord{at.row1, at.col1, at.sheet1};
      pending = SSCreateObjFull(ctx, placing->name, placing->type, placing->path, ssObjLinked(placing) ? 1 : 0,
                                placing->macro, placing->filterMacro, doc.x, doc.y, doc.width, doc.height,
                                placing->title, ssObjButtonKind(placing), placing->instanceId, cell, KV_NULL,
                                placing->docType, 0);
      // A property of 0 in the record becomes 1.
      if (pending) ssObjSetProperty(pending, ssObjProperty(placing) ? ssObjProperty(placing) : 1);
    }
    // An empty name marks the record as used, which is what the test above looks for.
    placing->name[0] = '\0';
  }
  if (pending && ctx->curWin) {
    const SSRect screen{std::min(d.frameX, d.frameX + d.frameW), std::min(d.frameY, d.frameY + d.frameH),
                        std::abs(d.frameW), std::abs(d.frameH)};
    const uint32_t view = ssCurView(ctx);
    ssUpdateRowColDocPosition(ctx, view);
    // From here an object that was waiting and one just created go the same way: the frame becomes
    // a document position, and from it come the covered cells and the places in the views.
    const SSRect doc = ssObjScreenToDocPos(ctx->curWin, screen);
    pending->x = doc.x;
    pending->y = doc.y;
    pending->width = doc.width;
    pending->height = doc.height;
    ssSetObjRngFromPos(ctx, view, pending, doc);
    ssObjAddDocPosToAllViews(ctx, pending, view, doc.x, doc.y, doc.width, doc.height);
    SSFormatGrObjs(ctx);
    SSUpdateObjBounds(ctx);
    SSSelectObj(ctx, pending);
    ctx->doc->modified = 1;
    ssLoopState(ctx).displayDirty = true;
    SSInvalidateLayout(ctx);
  }
  DrawOpen(ctx, 0);
  return 1;
}

// Prepares the frame before any button is down. A null name means no object is waiting, and an
// overlong one is cut to the buffer.
void ssStartObjectFrame(SSX* ctx, int kind, const char* name) {
  SSDragState& d = ssDragState(ctx);
  d.mode = 4;
  d.frameKind = kind;
  std::snprintf(d.frameName, sizeof d.frameName, "%s", name ? name : "");
  SSStatusMessage(ctx, kind == 2 ? XLT("Click and drag to create chart") : XLT("Click and drag to create object"));
  SSChangePointer(ctx, kind == 2 ? 14 : 7, nullptr);
  // GDK buffers its requests; the flush makes the pointer change show at once.
  if (KvDisplayIsOpen()) gdk_flush();
}

void ssCancelObjectFrame(SSX* ctx) {
  SSDragState& d = ssDragState(ctx);
  // Outside the frame mode there is nothing to cancel, and another drag's state must not be reset.
  if (d.mode != 4) return;
  if (SSObj* pending = d.frameName[0] ? GetNamedObj(ctx, d.frameName) : nullptr) ssHandleHideDeleteObj(ctx, pending, 1);
  d.frameName[0] = '\0';
  d.mode = 0;
  d.frameKind = 0;
  SSStatusMessage(ctx, "");
  SSResetPointer(ctx, nullptr);
  if (KvDisplayIsOpen()) gdk_flush();
}

// ---- the fill box ---------------------------------------------------------------------

int ssFillDirection(int dir, int rowDist, int colDist) {
  // 0 is undecided, 1 down and 2 right. A direction once taken holds while the pointer is still
  // past the source that way: from 1, distances of 3 rows and 5 columns stay 1, but 0 rows and 5
  // columns turn to 2. Undecided, columns win over rows.
  switch (dir) {
    case 0:
      if (colDist > 0) return 2;
      if (rowDist > 0) return 1;
      return 0;
    case 1:
      if (rowDist >= 1) return 1;
      if (colDist >= 1) return 2;
      return 1;
    case 2:
      if (colDist > 0) return 2;
      if (rowDist > 0) return 1;
      return 2;
    default: return -1;
  }
}

namespace {

void drawFillBox(SSX* ctx) {
  SSDragState& d = ssDragState(ctx);
  const SSGridView& g = ssGridView(ctx);
  if (g.rows.empty() || g.cols.empty() || !ctx->curWin) return;
  Rng b = d.fillBox;
  // Only the part inside the window is framed; a box running past the last visible row ends there.
  b.row1 = std::max(b.row1, ctx->curWin->topLeft.row);
  b.col1 = int16_t(std::max(b.col1, ctx->curWin->topLeft.col));
  b.row2 = std::min<int>(b.row2, g.rows.back());
  b.col2 = int16_t(std::min<int>(b.col2, g.cols.back()));
  int t1 = 0, b1 = 0, l1 = 0, r1 = 0, ci = 0, ri = 0, t2 = 0, b2 = 0, l2 = 0, r2 = 0;
  // Leaving early does not toggle fillDrawn, so the flag still tells what is on the screen. The
  // corners are worked out anew on each call, so a drawn box must come down before the window
  // scrolls.
  if (!ssGetXYPosForRowCol(ctx, b.col1, b.row1, &t1, &b1, &l1, &r1, &ci, &ri)) return;
  if (!ssGetXYPosForRowCol(ctx, b.col2, b.row2, &t2, &b2, &l2, &r2, &ci, &ri)) return;
  xorRect(ctx, l1, t1, r2 - l1, b2 - t1, 2);
  d.fillDrawn = !d.fillDrawn;
}

}  // namespace

void ssRaiseBoxForAutoFill(SSX* ctx) {
  // The flag makes raising twice harmless; a second inversion would wipe the box out.
  if (!ssDragState(ctx).fillDrawn) drawFillBox(ctx);
}
void ssUnRaiseBoxForAutoFill(SSX* ctx) {
  if (ssDragState(ctx).fillDrawn) drawFillBox(ctx);
}

void ssDrawBoxForAutoFill(SSX* ctx, const Rng* point, SSStroke* stroke, int release) {
  SSDragState& d = ssDragState(ctx);
  Rng p = *point;
  // A pointer above or left of the source counts as being on its first row or column.
  p.row2 = std::max(p.row2, d.fillSource.row1);
  p.col2 = int16_t(std::max(p.col2, d.fillSource.col1));
  const int rowDist = p.row2 - stroke->rubber.row2, colDist = p.col2 - stroke->rubber.col2;
  const int dir = ssFillDirection(d.fillDir, rowDist, colDist);
  if (dir < 0) {
    d.fillDir = 0;
    return;
  }
  d.fillDir = dir;
  Rng box = d.fillSource;
  // The box grows in one direction and never shrinks below the source: for source rows 2 to 4, a
  // pointer on row 9 gives 2 to 9, and one on row 3 leaves 2 to 4.
  if (dir == 1) box.row2 = std::max(p.row2, d.fillSource.row2);
  else if (dir == 2) box.col2 = int16_t(std::max(p.col2, d.fillSource.col2));
  // The box must come down while fillBox still holds the place where it was drawn.
  ssUnRaiseBoxForAutoFill(ctx);
  d.fillBox = box;
  // At the release it stays down, ready for ssFinishAutoFill.
  if (!release) ssRaiseBoxForAutoFill(ctx);
}

void ssFinishAutoFill(SSX* ctx) {
  SSDragState& d = ssDragState(ctx);
  ssUnRaiseBoxForAutoFill(ctx);
  // The direction can stay set after the pointer has gone back into the source, so the box itself
  // is compared; without growth nothing is filled.
  const bool grown = d.fillBox.row2 != d.fillSource.row2 || d.fillBox.col2 != d.fillSource.col2;
  if (d.fillDir != 0 && grown) {
    SSDoRangeAutoFill(ctx, &d.fillSource, &d.fillBox);
    // The filled box, source included, becomes the mark.
    PutMark(ctx, &d.fillBox);
    ssLoopState(ctx).displayDirty = true;
  }
  d.fillDir = 0;
}
