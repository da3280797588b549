// The strokes of the work area: drags that select, point, fill and size, the editors'
// own presses, and auto-scroll while the pointer is held outside the grid.
#include "ssstroke.h"

#include <gdk/gdk.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "biwhatif.h"
#include "celltimers.h"
#include "entrysvc.h"
#include "kvwindow.h"
#include "marks.h"
#include "numfmt.h"
#include "ssdragmode.h"
#include "ssedline.h"
#include "ssgrid.h"
#include "sshint.h"
#include "ssloop.h"
#include "ssprofile.h"
#include "sspoint.h"
#include "ssregions.h"
#include "ssscroll.h"
#include "ssunits.h"
#include "sswork.h"
#include "uisvc.h"
#include "zarray.h"

namespace {

// One stroke record per context, made on first access through operator[]. The forgetting callback
// is registered once, on the first call, so a freed context's entry goes away with it. References
// handed out stay valid while other contexts are added, because std::map does not move its nodes.
std::map<const SSX*, SSStroke>& strokes() {
  static std::map<const SSX*, SSStroke> m;
  [[maybe_unused]] static const bool forgets = (SSOnContextFree([](const SSX* c) { m.erase(c); }), true);
  return m;
}

int sheetOf(SSX* ctx) { return ctx->curWin ? ctx->curWin->openCell.sheet : 0; }

// The cell (or heading: -1) under a point of the grid; false over no region.
bool cellAt(SSX* ctx, int x, int y, Coord* cell) {
  const int region = XYtoRgnWithTitle(ctx, x, y);
  if (region < 0) return false;
  int c = 0, r = 0;
  RgnToCoord(ctx, region, &c, &r);
  const SSGridView& g = ssGridView(ctx);
  // The region gives positions among the shown columns and rows, not sheet numbers. A position
  // past the shown ones is refused before it is used as an index; a negative one is a heading and
  // becomes -1.
  if (c >= int(g.cols.size()) || r >= int(g.rows.size())) return false;
  cell->col = int16_t(c < 0 ? -1 : g.cols[size_t(c)]);
  cell->row = r < 0 ? -1 : g.rows[size_t(r)];
  cell->sheet = int16_t(sheetOf(ctx));
  return true;
}

// Rewrites the mark at index, which lets a drag reshape one mark on each motion. Without a mark
// list, or with an index outside it, the range goes through PutMark as a new mark, so a drag can
// start with the index just past the list's end.
void setMark(SSX* ctx, int index, const Rng& r) {
  SSWin* w = ctx->curWin;
  if (index < 0 || !w->markList || !ArrayHdr(ctx, w->markList) || index >= zSizeArray(ctx, w->markList)) {
    PutMark(ctx, &r);
    return;
  }
  zWriteArray(ctx, w->markList, index, &r);
}

// The edit line's strip: the cancel button 1, the accept button 2, the text 3, else 0.
int stripPart(SSX* ctx, int x, int y) {
  SSEditLine* e = ssEditLine(ctx);
  if (!e || !e->lineHeight || y < 0 || y >= ssGridView(ctx).titleTop) return 0;
  if (x >= e->cancelX && x < e->acceptX) return 1;
  if (x >= e->acceptX && x < e->textXOffset) return 2;
  return x >= e->textXOffset ? 3 : 0;
}

KvXEvent editorEvent(int type, int x, int y, int state, int button) {
  KvXEvent e{};
  e.type = type;
  e.x = x;
  e.y = y;
  e.state = state;
  e.button = button;
  return e;
}

// The scroll box is the scrolled part of the grid.
void setScrollBox(SSX* ctx, SSStroke& s) {
  const SSGridView& g = ssGridView(ctx);
  int x = g.gridLeft, y = g.gridTop;
  const SSScreenScale& sc = ssScreenScale(ctx);
  for (int i = 0; i < g.titleCols && i < int(g.colWidths.size()); ++i) x += g.colWidths[size_t(i)] * sc.charWidth + sc.colGap;
  for (int i = 0; i < g.titleRows && i < int(g.rowHeights.size()); ++i)
    y += SSypointtopix(ctx, g.rowHeights[size_t(i)]) + sc.rowGap;
  s.boxLeft = x;
  s.boxTop = y;
  s.boxRight = g.workWidth - 1;
  s.boxBottom = g.workHeight - 1;
}

// One auto-scroll step for a pointer outside the box; true when the sheet scrolled.
bool autoScroll(SSX* ctx, SSStroke& s, int x, int y) {
  const SSScreenScale& sc = ssScreenScale(ctx);
  // An axis whose scrolling is off never counts as outside, which is how a drag along the headings
  // stays on one axis.
  const bool outside = (s.hScroll && (x > s.boxRight || x < s.boxLeft)) || (s.vScroll && (y > s.boxBottom || y < s.boxTop));
  if (!outside) {
    // Coming back inside cancels the pending timer step and lets the next excursion scroll at
    // once.
    s.stepAllowed = true;
    ssLoopState(ctx).strokeDue = -1;
    return false;
  }
  // While a step is pending, motions do not scroll; otherwise the speed would depend on how often
  // the pointer moves.
  if (!s.stepAllowed) return false;
  bool moved = false;
  if (s.hScroll) {
    if (x > s.boxRight) {
      ScrollColumns(ctx, ssAutoScrollLines(x - s.boxRight, sc.charWidth));
      s.scrollCode = 53;
      moved = true;
    } else if (x < s.boxLeft) {
      ScrollColumns(ctx, -ssAutoScrollLines(s.boxLeft - x, sc.charWidth));
      s.scrollCode = 52;
      moved = true;
    }
  }
  if (s.vScroll) {
    const int unit = std::max(1, SSypointtopix(ctx, ctx->stdRowHeight > 0 ? ctx->stdRowHeight : 12) + sc.rowGap);
    if (y > s.boxBottom) {
      ScrollRows(ctx, ssAutoScrollLines(y - s.boxBottom, unit));
      // When both axes scroll in one step, the vertical code replaces the horizontal one.
      s.scrollCode = 51;
      moved = true;
    } else if (y < s.boxTop) {
      ScrollRows(ctx, -ssAutoScrollLines(s.boxTop - y, unit));
      s.scrollCode = 50;
      moved = true;
    }
  }
  if (moved) {
    if (s.pickKind == 6) ssUnRaiseBoxForAutoFill(ctx);
    ssSetKeyDriven(ctx, false);
    if (KvDisplayIsOpen()) KvSyncDisplay();
    // The next step waits for the pacing timer.
    s.stepAllowed = false;
    ssLoopState(ctx).strokeDue = ssGetCurrentTime() + SS_AUTO_SCROLL_MS / 1000.0;
  }
  return moved;
}

void showSelection(SSX* ctx) {
  DspMarked(ctx);
  DrawOpen(ctx, 0);
  SSUpdateSumInfo(ctx);
  ssLoopState(ctx).displayDirty = true;
}

}  // namespace

SSStroke& ssStroke(const SSX* ctx) { return strokes()[ctx]; }
void ssForgetStroke(const SSX* ctx) { strokes().erase(ctx); }

// The count grows with the square of the distance, in steps of three units. With unit 7, up to 20
// pixels outside gives 1 line, 50 pixels gives 50 / 21 = 2 and so 5 lines, and 70 pixels gives 10.
// A unit of 0 or less gives 1.
int ssAutoScrollLines(int distance, int unit) {
  const int q = unit > 0 ? distance / (3 * unit) : 0;
  return q * q + 1;
}

// Picks one code for a pointer outside, with left before right and top before bottom. The larger
// distance starts above 100: left 100 gives 52, left 101 gives 39. 0 means not outside on that
// axis.
int ssAutoScrollKey(int left, int right, int top, int bottom, bool horizontal) {
  if (horizontal) {
    if (left > 0) return left > 100 ? 39 : 52;
    if (right > 0) return right > 100 ? 38 : 53;
    return 0;
  }
  if (top > 0) return top > 100 ? 36 : 50;
  if (bottom > 0) return bottom > 100 ? 37 : 51;
  return 0;
}

// Orders the two corners, so the stroke may run in any direction. A heading's -1 survives as the
// minimum and stretches that axis to the sheet's last row or column: column headings 2 to 4 give
// rows -1 to SS_LAST_ROW, columns 2 to 4. The initializer follows Rng's field order: both rows,
// then column and sheet of each corner.
Rng extendMarkWithStrokePoint(SSX*, const Coord* p, const Coord* a) {
  Rng r{std::min(p->row, a->row), std::max(p->row, a->row), int16_t(std::min(p->col, a->col)),
        int16_t(std::min(p->sheet, a->sheet)), int16_t(std::max(p->col, a->col)), int16_t(std::max(p->sheet, a->sheet))};
  if (r.row1 < 0) r.row2 = SS_LAST_ROW;
  if (r.col1 < 0) r.col2 = int16_t(SS_LAST_COL);
  return r;
}

// Returns 1, with the bell and a message, while a cell is being edited; 0 otherwise.
int EditCheck(SSX* ctx) {
  if (!ssEditing(ctx)) return 0;
  SSBellMsg(ctx, 20538, nullptr, nullptr);
  return 1;
}

void SSUpdateSumInfo(SSX* ctx) {
  int32_t found = 0;
  const double sum = ssDoSumForSelection(ctx, &found);
  // With nothing to sum, the status line keeps the text it had.
  if (!found) return;
  const std::string number = do_basic(ssNumFmtSymbols(ctx->symbols), sum, 15);
  if (number.empty()) return;
  char text[128];
  std::snprintf(text, sizeof text, "Sum: %s \n", number.c_str());
  SSStatusMessage(ctx, text);
}

// The right and bottom edges are outside: with rx 10 and rw 5, x 10 to 14 hit and 15 misses.
int pointInRect(SSX*, int x, int y, int rx, int ry, int rw, int rh) {
  return x >= rx && x < rx + rw && y >= ry && y < ry + rh ? 1 : 0;
}

void SSSelectEntireGrid(SSX* ctx) {
  SSWin* w = ctx->curWin;
  if (!w) return;
  UnDrawOpen(ctx, 0);
  MarksKill(ctx);
  const int16_t sh = w->openCell.sheet;
  // -1 as first row and column takes in the headings, the form whole-row and whole-column marks
  // have too. With SSSelectCornerButtonOff set, only the cursor cell is marked.
  const Rng all = SSSelectCornerButtonOff ? Rng{w->openCell.row, w->openCell.row, w->openCell.col, sh, w->openCell.col, sh}
                                          : Rng{-1, SS_LAST_ROW, -1, sh, int16_t(SS_LAST_COL), sh};
  PutMark(ctx, &all);
  showSelection(ctx);
}

// Returns 1 when the stroke took the press and 0 when the caller still has to act on it. The order
// of the tests is the priority: edit line, open editor, waiting object, heading edges, fill
// handle, objects, cells. Even a 0 leaves start, anchor and scroll box set for a press on a cell,
// so later motions can turn it into a selection.
int ssStrokePress(SSX* ctx, int x, int y, int state, int button) {
  SSStroke& s = ssStroke(ctx);
  SSDragState& d = ssDragState(ctx);
  SSWin* w = ctx->curWin;
  s = SSStroke{};
  if (!w) return 0;
  s.pressed = true;
  s.pressX = x;
  s.pressY = y;
  s.button = 0;
  s.state = ss_stroke_state(state, button);
  // The editors.
  if (const int part = stripPart(ctx, x, y)) {
    if (part == 1 || part == 2) {
      // Only noted here; the button acts on release, and only if the pointer is still over it.
      s.button = part;
      return 1;
    }
    SSEditLine* e = ssEditLine(ctx);
    const KvXEvent ev = editorEvent(KV_EV_BUTTON_PRESS, x - e->originX, y - e->originY, state, button);
    HandleEditLineEvent(ctx, e, &ev, 0, nullptr);
    // Keeping the editor sends the following motions and the release to it, wherever the pointer
    // goes.
    s.editor = e;
    return 1;
  }
  int ex = 0, ey = 0;
  if (SSEditLine* e = ssEditing(ctx) ? ssEditorAt(ctx, x, y, &ex, &ey) : nullptr) {
    const KvXEvent ev = editorEvent(KV_EV_BUTTON_PRESS, ex, ey, state, button);
    HandleEditLineEvent(ctx, e, &ev, 0, nullptr);
    s.editor = e;
    return 1;
  }
  // The editors above see every button; the grid's own strokes start with button 1 only.
  if (button != 1) return 0;
  // An object waiting for its frame takes the press wherever it lies.
  if (ssDragState(ctx).mode == 4) return SSHandleStrokeSelectMode(ctx, x, y, 1, 0, &s);
  // Heading edges size their column or row.
  SSHotSpot spot;
  if (is_hotspot(ctx, x, y, &spot) && (spot.kind == 1 || spot.kind == 2)) {
    int refused = 0;
    s.pickKind = spot.kind;
    const int taken = spot.kind == 1 ? SSHandleColWidthMode(ctx, x, y, 1, 0, &s, &refused)
                                     : SSHandleRowHeightMode(ctx, x, y, 1, 0, &s, &refused);
    if (refused) {
      SSStatusMessage(ctx, spot.kind == 1 ? "Cannot drag any column, sheet is locked"
                                          : "Cannot drag any row, sheet is locked");
      return 1;
    }
    return taken ? 0 : 1;  // the work area still notes the press for double clicks
  }
  // The fill handle is the cursor cell's own corner, which the edge of the range it
  // lies in would otherwise take as a range drag.
  const bool fillHandle = spot.kind == 6 && !ssEditing(ctx);
  if (!ssEditing(ctx) && !fillHandle) {
    if (ssObjectAt(ctx, x, y)) {
      s.pickKind = 3;
      return SSHandleGraphicObjMode(ctx, x, y, 1, 0, &s);
    }
  }
  Coord cell{};
  // Leaving before the scroll box is set makes ssStrokeMotion ignore the rest of this stroke.
  if (!cellAt(ctx, x, y, &cell)) return 0;
  setScrollBox(ctx, s);
  s.start = s.end = cell;
  // The cursor as it was before the press; strokes in state 3 extend from it, and those in state 4
  // keep it as a mark of its own.
  s.anchor = w->openCell;
  // On a row heading the stroke selects whole rows, so only vertical scrolling stays on; the next
  // test does the same for column headings.
  if (cell.col < 0) {
    s.hScroll = false;
    s.boxLeft = 0;
  }
  if (cell.row < 0) {
    s.vScroll = false;
    s.boxTop = ssGridView(ctx).gridTop;
  }
  if (fillHandle) {
    Rng source{};
    // The fill starts from the whole range the cursor lies in, or from the cursor cell alone.
    if (!isOpenCellPartOfAnyRange(ctx, &source, nullptr))
      source = Rng{w->openCell.row, w->openCell.row, w->openCell.col, w->openCell.sheet, w->openCell.col, w->openCell.sheet};
    d.fillSource = d.fillBox = source;
    d.fillDir = 0;
    s.pickKind = 6;
    s.rubber = source;
    UnDrawOpen(ctx, 1);
    ssRaiseBoxForAutoFill(ctx);
    return 1;
  }
  if (ssEditing(ctx)) {
    if (cell.row < 0 || cell.col < 0) return 0;
    Coord target = cell;
    Rng offered = Rng{cell.row, cell.row, cell.col, cell.sheet, cell.col, cell.sheet};
    SSEditState& es = ssEditState(ctx);
    // State 3 extends the reference already pointed at. If row 2, column 2 was pointed at and the
    // press is on row 5, column 4, rows 2 to 5 and columns 2 to 4 are offered, and moving start
    // keeps later motions anchored there.
    if (s.state == 3 && es.pointing && es.pointShown) {
      offered = extendMarkWithStrokePoint(ctx, &cell, &es.pointCursor);
      s.start = es.pointCursor;
    }
    if (SSHandlePointMode(ctx, offered.sheet1, offered.row1, offered.col1, offered.row2, offered.col2)) {
      es.pointShown = true;
      es.pointCursor = target;
      s.rubber = offered;
      s.markPos = -1;
      s.pointing = true;
      DspMarked(ctx);
      return 1;
    }
    // Not a formula: the edit is finished and the press places the cursor.
    if (AutoClose(ctx, ssActiveEditor(ctx)) != 1) return 1;
    es.pointShown = false;
    return 0;
  }
  return 0;
}

// Run when the pacing timer is due: it permits one step and replays the last motion, so scrolling
// goes on while the pointer is held still. Returns whether the window's top-left cell changed.
int ssStrokeAutoStep(SSX* ctx) {
  SSStroke& s = ssStroke(ctx);
  if (!s.pressed) return 0;
  s.stepAllowed = true;
  const Coord before = ctx->curWin ? ctx->curWin->topLeft : Coord{0, 0, 0};
  ssStrokeMotion(ctx, s.lastX, s.lastY, s.lastState);
  return ctx->curWin && (ctx->curWin->topLeft.row != before.row || ctx->curWin->topLeft.col != before.col);
}

int ssStrokeMotion(SSX* ctx, int x, int y, int state) {
  SSStroke& s = ssStroke(ctx);
  SSDragState& d = ssDragState(ctx);
  if (!s.pressed || !ctx->curWin) return 0;
  // Kept for ssStrokeAutoStep, which has no pointer position of its own.
  s.lastX = x;
  s.lastY = y;
  s.lastState = state;
  (void)state;
  int refused = 0;
  switch (d.mode) {
    case 1: return SSHandleRowHeightMode(ctx, x, y, 0, 0, &s, &refused);
    case 2: return SSHandleColWidthMode(ctx, x, y, 0, 0, &s, &refused);
    case 3: return SSHandleGraphicObjMode(ctx, x, y, 0, 0, &s);
    case 4: return SSHandleStrokeSelectMode(ctx, x, y, 0, 0, &s);
    default: break;
  }
  if (s.button) return 1;
  if (s.editor) {
    const KvXEvent ev = editorEvent(KV_EV_MOTION, x - s.editor->originX, y - s.editor->originY, state, 1);
    HandleEditLineEvent(ctx, s.editor, &ev, 0, nullptr);
    return 1;
  }
  if (s.state < 2 || s.state > 4) return 0;
  if (s.boxRight <= 0) return 0;  // the press was on no cell
  // Scrolls before the cell lookup, so the end cell is taken from the rows and columns shown after
  // the step.
  autoScroll(ctx, s, x, y);
  // A pointer outside is pulled to the nearest edge of the scrolled part, so each step extends the
  // stroke to the cells that came into view.
  const int cx = s.hScroll ? std::clamp(x, s.boxLeft, s.boxRight) : x;
  const int cy = s.vScroll ? std::clamp(y, s.boxTop, s.boxBottom) : y;
  Coord end{};
  if (!cellAt(ctx, cx, cy, &end)) return 1;
  const SSGridView& g = ssGridView(ctx);
  // A stroke that began on a cell does not turn into a whole-row one when it runs over the row
  // headings: it ends at the first column after the frozen ones. The next line does the same for
  // rows.
  if (end.col < 0 && s.vScroll && !g.cols.empty()) end.col = s.start.col < 0 ? -1 : g.cols[size_t(g.titleCols)];
  if (end.row < 0 && s.hScroll && !g.rows.empty()) end.row = s.start.row < 0 ? -1 : g.rows[size_t(g.titleRows)];
  // A stroke begun on a heading keeps selecting whole rows or columns, even with the pointer among
  // the cells.
  if (s.start.col < 0) end.col = -1;
  if (s.start.row < 0) end.row = -1;
  // Motion within the same cell needs no redraw, except for the first one, which has to start the
  // stroke.
  if (end.row == s.end.row && end.col == s.end.col && s.started) return 1;
  const bool first = !s.started;
  s.started = true;
  s.end = end;
  const Rng rubber = extendMarkWithStrokePoint(ctx, &end, &s.start);
  if (s.pickKind == 6) {
    const Rng point{end.row, end.row, end.col, end.sheet, end.col, end.sheet};
    ssDrawBoxForAutoFill(ctx, &point, &s, 0);
    s.rubber = point;
    return 1;
  }
  if (s.pointing) {
    SSEditState& es = ssEditState(ctx);
    es.pointShown = SSHandlePointMode(ctx, rubber.sheet1, rubber.row1, rubber.col1, rubber.row2, rubber.col2) != 0;
    s.rubber = rubber;
    DspMarked(ctx);
    return 1;
  }
  // An open edit that takes no pointing must not have the marks and the cursor changed under it.
  if (ssEditing(ctx)) return 1;
  SSWin* w = ctx->curWin;
  // Once per stroke: state 2 drops the old marks, state 4 keeps them and adds the cursor cell as
  // its own mark, and state 3 replaces the range holding the cursor with one stretched from the
  // cursor.
  if (first) {
    UnDrawOpen(ctx, 1);
    if (s.state == 2) MarksKill(ctx);
    if (s.state == 4) {
      const Rng anchor{s.anchor.row, s.anchor.row, s.anchor.col, s.anchor.sheet, s.anchor.col, s.anchor.sheet};
      PutMark(ctx, &anchor);
    }
    s.markPos = s.state == 2 ? 0 : InfoMarks(ctx, 0);
    if (s.state == 3) {
      Rng held{};
      if (isOpenCellPartOfAnyRange(ctx, &held, nullptr)) KillMark(ctx, &held);
      s.start = s.anchor;
      // Read again because KillMark may have shortened the list.
      s.markPos = InfoMarks(ctx, 0);
    }
  }
  // Computed again rather than reusing rubber, since state 3 has just moved start to the anchor.
  const Rng mark = extendMarkWithStrokePoint(ctx, &end, &s.start);
  s.rubber = mark;
  setMark(ctx, s.markPos, mark);
  ctx->highlight[0] = mark;  // the last rubber range
  // The cursor stays in the cell the stroke started on.
  w->openCell = Coord{std::max(0, s.start.row), int16_t(std::max<int>(0, s.start.col)), s.start.sheet};
  showSelection(ctx);
  return 1;
}

// Ends the stroke the press began. Returns 1 when the release is used up and 0 when it amounts to
// a click. Clearing pressed and strokeDue first stops further auto-scroll steps.
int ssStrokeRelease(SSX* ctx, int x, int y, int state, int button) {
  SSStroke& s = ssStroke(ctx);
  SSDragState& d = ssDragState(ctx);
  if (!s.pressed) return 0;
  s.pressed = false;
  ssLoopState(ctx).strokeDue = -1;
  SSResetPointer(ctx, nullptr);
  int refused = 0;
  int taken = 0;
  switch (d.mode) {
    case 1: taken = SSHandleRowHeightMode(ctx, x, y, 0, 1, &s, &refused); break;
    case 2: taken = SSHandleColWidthMode(ctx, x, y, 0, 1, &s, &refused); break;
    case 3: taken = SSHandleGraphicObjMode(ctx, x, y, 0, 1, &s); break;
    case 4: taken = SSHandleStrokeSelectMode(ctx, x, y, 0, 1, &s); break;
    default: break;
  }
  // Tested after the handlers above, so a sizing or object drag that has just returned the mode to
  // 0 ends here and is not taken for a cell selection.
  if (d.mode == 0 && (s.pickKind == 1 || s.pickKind == 2 || s.pickKind == 3)) {
    ssLoopState(ctx).displayDirty = true;
    return 1;
  }
  (void)taken;
  if (s.button) {
    const int part = stripPart(ctx, x, y);
    // Releasing elsewhere than on the pressed button leaves the edit open. Accept closes it
    // through AutoClose, cancel through EditOff.
    if (part == s.button && ssEditing(ctx)) {
      SSEditLine* e = ssActiveEditor(ctx);
      ClearEditLineMarks(ctx, e, 0);
      if (part == 2) AutoClose(ctx, e);
      else EditOff(ctx);
    }
    s.button = 0;
    ssLoopState(ctx).displayDirty = true;
    return 1;
  }
  if (s.editor) {
    const KvXEvent ev = editorEvent(KV_EV_BUTTON_RELEASE, x - s.editor->originX, y - s.editor->originY, state, button);
    HandleEditLineEvent(ctx, s.editor, &ev, 0, nullptr);
    s.editor = nullptr;
    ssLoopState(ctx).displayDirty = true;
    return 1;
  }
  ssSetTimers(ctx);
  if (s.pickKind == 6) {
    // Without any motion there is no end cell to draw the box to, but the fill is still finished
    // below.
    if (s.started) {
      const Rng point{s.end.row, s.end.row, s.end.col, s.end.sheet, s.end.col, s.end.sheet};
      ssDrawBoxForAutoFill(ctx, &point, &s, 1);
    }
    ssFinishAutoFill(ctx);
    DrawOpen(ctx, 0);
    ssLoopState(ctx).displayDirty = true;
    return 1;
  }
  // The motions have already offered the range to the formula, so nothing is registered as a
  // selection.
  if (s.pointing) return 1;
  if (!s.started) return 0;
  Coord end{};
  // Coming back to the starting cell counts as a click, even if the pointer wandered in between;
  // only a release on another cell registers the selection.
  if (cellAt(ctx, x, y, &end) && end.row == s.start.row && end.col == s.start.col) return 0;  // a click
  ssRegisterSelection(ctx, 0);
  showSelection(ctx);
  return 1;
}
