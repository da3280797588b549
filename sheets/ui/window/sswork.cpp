/*
 * Turns the X events of a spreadsheet window into cursor moves, selections, fitted columns and
 * rows, cell macros, scrolling and repairs. SSHandleWorkWindowEvent is the way in, and a WorkState
 * kept for each context ties the events of a click together. A press records its time, its target
 * and the cursor's old cell, a second press is checked against that record, and the release makes
 * the selection through SSPickEvent. The stroke code may claim a press first, and then its release
 * goes there as well. is_hotspot serves the pointer shape, the presses and the double clicks
 * alike, so they agree on where an edge lies.
 */
#include "sswork.h"

#include <gdk/gdk.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "entrysvc.h"
#include "hyperlink.h"
#include "isrlinks.h"
#include "names.h"
#include "shared.h"
#include "sheetstore.h"
#include "sshost.h"
#include "kvtasks.h"
#include "kvvalue.h"
#include "kvwindow.h"
#include "marks.h"
#include "objtable.h"
#include "ofruntime.h"
#include "rowheight.h"
#include "ssframe.h"
#include "ssgrid.h"
#include "sshint.h"
#include "sskeybind.h"
#include "sskeys.h"
#include "ssdragmode.h"
#include "ssedline.h"
#include "ssloop.h"
#include "ssmacro.h"
#include "ssobj.h"
#include "ssprofile.h"
#include "ssregions.h"
#include "ssscroll.h"
#include "ssstroke.h"
#include "ssunits.h"
#include "sswindows.h"
#include "uisvc.h"
#include "undo.h"
#include "xlt.h"

namespace {

// The first press of a possible double click: what it was on.
enum : int { TARGET_NONE, TARGET_OBJECT, TARGET_ROW_EDGE, TARGET_COL_EDGE, TARGET_CELL };

// Lives from one event to the next. pressed and stroked are never both true: a press sets one and
// clears the other, and the release clears whichever was set.
struct WorkState {
  bool doubleClick = false;
  // Server time of the last press, with 0 for no press yet.
  uint32_t lastPress = 0;
  bool pressed = false;
  bool stroked = false;  // the press went to the stroke (an editor, pointing, a drag)
  bool onEdge = false;  // the press was on a column or row edge of the headings
  // targetNumber holds a column or row for the two edge targets; targetCell counts only for
  // TARGET_CELL.
  int target = TARGET_NONE, targetNumber = 0;
  Coord targetCell{-1, -1, -1};
  // The cursor's cell before the press moved it: the fixed end of a Shift extension and the cell a
  // Control click keeps marked.
  Coord anchor{0, 0, 0};
  int strokeKind = 0;
  // The smallest rectangle around the exposures gathered so far; with pendingCount at 0 the other
  // four are stale.
  int pendingX = 0, pendingY = 0, pendingW = 0, pendingH = 0, pendingCount = 0;
};

// The static flag registers the clean-up once, on the first call, so a context's entry goes when
// the context is freed and a later context at the same address starts fresh.
std::map<const SSX*, WorkState>& states() {
  static std::map<const SSX*, WorkState> m;
  [[maybe_unused]] static const bool forgets = (SSOnContextFree([](const SSX* c) { m.erase(c); }), true);
  return m;
}
// Makes a default entry on first use. A std::map keeps its references valid while other entries
// come and go, so a handler may hold the result across calls, as long as its own context is not
// freed or forgotten.
WorkState& st(const SSX* ctx) { return states()[ctx]; }

// The Shift and Control bits of an X event's state.
constexpr int kShift = 1, kControl = 4;

// Answers sheet 0 when there is no current window or when its view is not a view object.
int sheetOf(SSX* ctx) {
  if (!ctx->curWin || ObjType(ctx, ctx->curWin->view) != SS_TYPE_VIEW) return 0;
  return static_cast<const ViewObj*>(ObjPtr(ctx, ctx->curWin->view))->sheet;
}

// gdk_beep needs an open display, which a batch task may lack.
void bell() {
  if (KvDisplayIsOpen()) gdk_beep();
}

// The mouse-wheel setting: the wheel scrolls only while it is a non-zero number.
bool wheelOn() {
  // The standalone profile is asked only when the first lookup finds nothing. A value that is not
  // a number reads as 0 through atoi and switches the wheel off.
  const char* v = UPbyName("kvMouseWheelScroll");
  if (!v) v = standaloneUPbyName("kvMouseWheelScroll");
  return v && std::atoi(v) != 0;
}

// The region under the point, the titles included, with its visible indexes.
int regionAt(SSX* ctx, int x, int y, int* c, int* r) {
  const int region = XYtoRgnWithTitle(ctx, x, y);
  if (region < 0) return region;
  RgnToCoord(ctx, region, c, r);
  return region;
}

}  // namespace

// Button 1 gives 3 with Shift alone, 4 with Control alone and 2 with neither or both; button 2
// gives 5, anything else 1. SSPickEvent takes these numbers as its kind.
int ss_stroke_state(int state, int button) {
  if (button == 1) {
    const bool shift = state & kShift, control = state & kControl;
    if (shift && !control) return 3;
    if (control && !shift) return 4;
    return 2;
  }
  return button == 2 ? 5 : 1;
}

int ss_button_state(SSX*, int state, int button) { return ss_stroke_state(state, button); }

int ss_motion_state(SSX*, int state) {
  // A motion event names no button, so the button is read from the held-button bits, the lowest
  // first. State 0x101 is button 1 with Shift and gives 3; with no button held the answer is 1.
  const int button = state & 0x100 ? 1 : state & 0x200 ? 2 : state & 0x400 ? 3 : 0;
  return ss_stroke_state(state, button);
}

// Ends the life of any WorkState reference held for ctx, so it must not be called from inside an
// event that still uses one. The next event starts with a default state.
void ssForgetWorkEvents(const SSX* ctx) { states().erase(ctx); }

// ---- hot spots ---------------------------------------------------------------

int isAutoFillHotSpot(SSX* ctx, SSHotSpot* out, int x, int y, int noStore) {
  SSWin* w = ctx->curWin;
  if (!w) return 0;
  int region = 0;
  if (!ssCoordOnScreenAndRgnId(ctx, w->openCell.col, w->openCell.row, &region)) return 0;
  // The point must lie in the cursor cell's own region, so the 6-pixel reach below does not extend
  // into the neighbouring cells.
  if (XYtoRgn(ctx, x, y) != region) return 0;
  int rx = 0, rw = 0, ry = 0, rh = 0;
  RgnToXY(ctx, region, &rx, &rw, &ry, &rh);
  // The corner is the region's last pixel. With rx 100 and rw 80 it is at 179, and x counts from
  // 173 on.
  const int right = rx + rw - 1, bottom = ry + rh - 1;
  if (std::abs(x - right) > 6 || std::abs(y - bottom) > 6) return 0;
  // With noStore set, out is not touched, so a caller that only wants the answer needs no record.
  if (!noStore) out->kind = 6;
  return 1;
}

int isCellHotSpot(SSX* ctx, SSHotSpot* out, int x, int y, int noStore) {
  Coord cell{0, 0, int16_t(sheetOf(ctx))};
  if (!ssCellOfRgn(ctx, XYtoRgnWithTitle(ctx, x, y), &cell)) return 0;
  const char* address = nullptr;
  if (!checkCellForWebLinkAddr(ctx, cell.col, cell.row, cell.sheet, &address) || !address) return 0;
  if (!noStore) out->kind = 4;
  return 1;
}

// Sets kind to 1 on a column edge, 2 on a row edge, 4 on a cell with a web link, 6 on the fill
// corner and 0 elsewhere; pos is set for the edges only. A miss also resets the pointer shape, so
// even a caller that only asks about a point can change it.
int is_hotspot(SSX* ctx, int x, int y, SSHotSpot* out) {
  const SSGridView& g = ssGridView(ctx);
  const SSScreenScale& s = ssScreenScale(ctx);
  out->kind = 0;
  if (y >= g.titleTop && y < g.gridTop && x >= g.gridLeft) {
    // Column edges: the last pixel of each visible column, 3 pixels either side.
    int edge = g.gridLeft - 1;
    for (size_t i = 0; i < g.cols.size(); ++i) {
      // Edges are summed from the left. With gridLeft 40, a width of 9, charWidth 8 and colGap 1,
      // the first edge is 39 + 73 = 112, and x from 109 to 115 hits it.
      edge += g.colWidths[i] * s.charWidth + s.colGap;
      if (std::abs(x - edge) <= 3) {
        out->kind = 1;
        out->pos = x;
        return 1;
      }
      // Edges only move right, so once one is past the point's reach no later one can match.
      if (edge - 3 > x) break;
    }
  } else if (x >= 0 && x < g.gridLeft && y >= g.gridTop) {
    int edge = g.gridTop - 1;
    for (size_t i = 0; i < g.rows.size(); ++i) {
      // Same sum downwards, with a reach of one pixel instead of three: an edge at 76 takes y from
      // 75 to 77.
      edge += SSypointtopix(ctx, g.rowHeights[i]) + s.rowGap;
      if (std::abs(y - edge) <= 1) {
        out->kind = 2;
        out->pos = y;
        return 1;
      }
      if (edge - 1 > y) break;
    }
  } else if (isAutoFillHotSpot(ctx, out, x, y, 0) || isCellHotSpot(ctx, out, x, y, 0)) {
    // The fill corner is tested before the link, so near the corner of a linked cursor cell the
    // kind is 6, not 4.
    return 1;
  }
  // While an object waits for its frame the pointer keeps the placing shape.
  if (ssDragState(ctx).mode != 4) SSResetPointer(ctx, nullptr);
  return 0;
}

// A point without a hot spot needs no work here unless an object is being placed, because
// is_hotspot has already reset the pointer.
int SSPointerMotion(SSX* ctx, int x, int y, SSHotSpot* spot) {
  if (is_hotspot(ctx, x, y, spot)) {
    switch (spot->kind) {
      case 4:
      case 5: SSChangePointer(ctx, 16, nullptr); break;
      case 6: SSChangePointer(ctx, 5, nullptr); break;
      case 1:
      case 2: SSChangePointer(ctx, 7, nullptr); break;
      default: break;
    }
  } else if (const SSDragState& d = ssDragState(ctx); d.mode == 4) {
    SSChangePointer(ctx, d.frameKind == 2 ? 14 : 7, nullptr);
  }
  return 1;
}

// Only the first four windows are searched, and an unknown host window changes nothing.
void SetNewSSXWin(SSX* ctx, int hostWindow, int redraw) {
  int found = -1;
  for (int w = 0; w < std::min<int>(ctx->nWins, 4) && found < 0; ++w)
    if (ctx->hostWindows[w] == hostWindow) found = w;
  if (found < 0) return;
  // Each window keeps its own selection, so the old one stays as it was while the
  // window is not current; only the cursor box moves to the new window.
  if (redraw && ctx->curWin) UnDrawOpen(ctx, 1);
  SSSetCurWin(ctx, found);
  ssSetActiveWin(ctx, found);
  if (redraw) {
    DspMarked(ctx);
    DrawOpen(ctx, 0);
  }
}

void SSSetCurWinFromWp(const SSWpRequest* request) {
  if (!request) return;
  if (SSX* ctx = KvGetSSTaskInfo(request->task)) SetNewSSXWin(ctx, request->window, 1);
}

// ---- the cursor and clicks -----------------------------------------------------

void DrawGridCursor(SSX* ctx, int x, int y) {
  SSWin* w = ctx->curWin;
  if (!w || ssLoopState(ctx).cellEdit) return;
  Coord cell{0, 0, int16_t(sheetOf(ctx))};
  if (!ssCellOfRgn(ctx, XYtoRgnWithTitle(ctx, x, y), &cell)) return;
  // Stops a press inside the cursor's own cell from redrawing the box.
  if (cell.row == w->openCell.row && cell.col == w->openCell.col && cell.sheet == w->openCell.sheet) return;
  // The box is taken off before openCell changes and drawn again after; SSPickEvent keeps the same
  // order.
  UnDrawOpen(ctx, 1);
  w->openCell = cell;
  DrawOpen(ctx, 0);
}

int getFullGridRngStr(SSX* ctx, char* out, int sheet) {
  const Rng all{0, SS_LAST_ROW, 0, int16_t(sheet), int16_t(SS_LAST_COL), int16_t(sheet)};
  // The limit is fixed here, so out must have room for 512 characters whatever the caller passes.
  DspOneRange(ctx, &all, out, 512);
  return int(std::strlen(out));
}

void ssHandlePickPokes(SSX* ctx, const Rng* r) {
  char text[512];
  DspOneRange(ctx, r, text, sizeof text);
  // A -1 start marks a whole line: row1 below 0 means whole columns, col1 below 0 whole rows. row1
  // is tested first, so a range with both at -1 goes out as 10303.
  if (r->row1 >= 0 && r->col1 >= 0)
    ssPokeDialogs(ctx, 10301, text);
  else if (r->row1 < 0)
    ssPokeDialogs(ctx, 10303, text);
  else
    ssPokeDialogs(ctx, 10305, text);
}

// Gives 1 when the point was handled as a pick, the negative region number when it lies outside
// the grid and its headings, and 0 when nothing was picked. The kind is one of ss_stroke_state;
// kinds other than 2, 3 and 4 leave the marks and the cursor's cell alone but still report the
// range.
int SSPickEvent(SSX* ctx, int x, int y, int kind) {
  SSWin* w = ctx->curWin;
  if (!w) return 0;
  int c = 0, r = 0;
  const int region = regionAt(ctx, x, y, &c, &r);
  if (region < 0 || (region == 0 && SSSelectCornerButtonOff)) return region < 0 ? region : 0;
  const SSGridView& g = ssGridView(ctx);
  // The casts to int matter: a heading has index -1, which would turn into a huge number in an
  // unsigned comparison and be thrown out.
  if (c >= int(g.cols.size()) || r >= int(g.rows.size())) return 0;
  const int16_t sheet = int16_t(sheetOf(ctx));
  if (ssLoopState(ctx).cellEdit) {
    // Pointing into an open edit belongs to the edit line; a heading is refused.
    if (c < 0 || r < 0) {
      SSBellMsg(ctx, 20538, nullptr, nullptr);
      SSInvalidateLayout(ctx);
    }
    return 0;
  }
  // The range the point names: a cell, a whole column, a whole row or the sheet.
  Rng pick{};
  pick.sheet1 = pick.sheet2 = sheet;
  if (r < 0) {
    // The headings' -1 start is what tells a whole column from one marked cell by cell from row 0.
    pick.row1 = -1, pick.row2 = SS_LAST_ROW;
  } else {
    pick.row1 = pick.row2 = g.rows[size_t(r)];
  }
  if (c < 0) {
    pick.col1 = -1, pick.col2 = int16_t(SS_LAST_COL);
  } else {
    pick.col1 = pick.col2 = g.cols[size_t(c)];
  }
  if (c < 0 && r < 0) pick.row1 = 0;  // the whole sheet
  const bool whole = c < 0 || r < 0;
  // The cursor cannot sit at -1, so a click on the heading of column 3 puts it on row 0 of that
  // column.
  const Coord target{std::max(pick.row1, 0), int16_t(std::max<int>(pick.col1, 0)), sheet};
  WorkState& s = st(ctx);
  UnDrawOpen(ctx, 1);
  switch (kind) {
    case 3: {
      // Extends the mark holding the cursor from the stroke's anchor to the point.
      const Coord a = s.anchor;
      // Takes the outer bounds of anchor and point: an anchor at row 4, column 2 and a point at
      // row 9, column 1 give rows 4 to 9, columns 1 to 2. The row test puts back the -1 that the
      // corner pick replaced with 0. openCell stays where it is, so further Shift clicks start
      // from the same cell.
      Rng ext{std::min(a.row, whole && r < 0 ? -1 : pick.row1), std::max(a.row, pick.row2),
              int16_t(std::min<int>(a.col, whole && c < 0 ? -1 : pick.col1)), sheet,
              int16_t(std::max<int>(a.col, pick.col2)), sheet};
      Rng held{};
      // The mark around the cursor goes first, so the extension replaces it instead of lying on
      // top of it, and a smaller extension can shrink the selection.
      if (isOpenCellPartOfAnyRange(ctx, &held, nullptr)) KillMark(ctx, &held);
      PutMark(ctx, &ext);
      pick = ext;
      break;
    }
    case 2:
      MarksKill(ctx);
      // A plain click on one cell leaves no mark at all; the cursor alone is the selection.
      if (whole) PutMark(ctx, &pick);
      w->openCell = target;
      break;
    case 4: {
      const Rng anchor{s.anchor.row, s.anchor.row, s.anchor.col, s.anchor.sheet, s.anchor.col, s.anchor.sheet};
      // The old cursor cell may have had no mark of its own, so it gets one before the cursor
      // leaves it; otherwise a Control click would drop it from the selection.
      PutMark(ctx, &anchor);
      PutMark(ctx, &pick);
      w->openCell = target;
      break;
    }
    default:
      break;
  }
  ssHandlePickPokes(ctx, &pick);
  DspMarked(ctx);
  DrawOpen(ctx, 0);
  ssRegisterSelection(ctx, 0);
  ssLoopState(ctx).displayDirty = true;
  return 1;
}

// ---- double clicks -------------------------------------------------------------

int ssGetEditCol(SSX* ctx, int x, int y) {
  // The column whose right edge is meant, or -1 when the point is off the grid or left of the
  // first visible column.
  int c = 0, r = 0;
  int region = regionAt(ctx, x, y, &c, &r);
  if (region < 0) return -1;
  int rx = 0, rw = 0, ry = 0, rh = 0;
  RgnToXY(ctx, region, &rx, &rw, &ry, &rh);
  // Just right of an edge the point is already in the next column's region, so it counts for the
  // column before. For a region starting at x 113 that holds from 112 to 115.
  if (x >= rx - 1 && x <= rx + 2) --c;
  const SSGridView& g = ssGridView(ctx);
  return c >= 0 && size_t(c) < g.cols.size() ? g.cols[size_t(c)] : -1;
}

int ssGetEditRow(SSX* ctx, int x, int y) {
  int c = 0, r = 0;
  int region = regionAt(ctx, x, y, &c, &r);
  if (region < 0) return -1;
  int rx = 0, rw = 0, ry = 0, rh = 0;
  RgnToXY(ctx, region, &rx, &rw, &ry, &rh);
  // The band is narrower than for columns, in step with the one-pixel reach of row edges in
  // is_hotspot.
  if (y >= ry - 1 && y <= ry) --r;
  const SSGridView& g = ssGridView(ctx);
  return r >= 0 && size_t(r) < g.rows.size() ? g.rows[size_t(r)] : -1;
}

namespace {

// The sizes of every row (column) of whole-row (whole-column) marks holding the
// double-clicked line, then the line itself, fitted; the sheets touched.
struct FitResult {
  int changes = 0, lowSheet = 255, highSheet = 0;
};

void afterFit(SSX* ctx) {
  ssLoopState(ctx).displayDirty = true;
  SSInvalidateLayout(ctx);
  UndoStart(ctx, 0);
  UndoEnd(ctx);
}

}  // namespace

// Returns 0 after a change, and also without a window or with col -1, which ssGetEditCol gives for
// a point without a column. If the width already fitted, the current width comes back.
int ssSetBestColWidth(SSX* ctx, int col) {
  SSWin* w = ctx->curWin;
  if (!w || col < 0) return 0;
  const int16_t sheet = w->openCell.sheet;
  FitResult f;
  auto fit = [&](int c, int sh) {
    const int best = GetBestColWidth(ctx, c, sh);
    if (SetColWidth(ctx, c, best, sh) > 0) {
      ++f.changes;
      f.lowSheet = std::min(f.lowSheet, sh);
      f.highSheet = std::max(f.highSheet, sh);
    }
  };
  const Rng column{-1, SS_LAST_ROW, int16_t(col), sheet, int16_t(col), sheet};
  // When the column is part of the selection, each mark of type 2 is fitted on all its sheets,
  // including marks that do not hold this column.
  if (IsSelected(ctx, &column))
    for (int i = 0, n = InfoMarks(ctx, 0); i < n; ++i) {
      Rng m{};
      if (GetMark(ctx, 0, i, &m) != 0 || MarkType(ctx, i) != 2) continue;
      for (int sh = m.sheet1; sh <= m.sheet2; ++sh)
        for (int c = m.col1; c <= m.col2; ++c) fit(c, sh);
    }
  // Covers a column outside the selection; for one already fitted above it is a repeat.
  fit(col, sheet);
  if (f.changes == 0) return GetColWidth(ctx, col);
  if (SSAutoResizeRows) {
    // Spans the lowest to the highest sheet on which a width changed. The starting values 255 and
    // 0 are safe here because at least one change has narrowed them.
    const Rng rows{0, SS_LAST_ROW, 0, int16_t(f.lowSheet), int16_t(SS_LAST_COL), int16_t(f.highSheet)};
    AutoResizeRows(ctx, &rows);
  }
  afterFit(ctx);
  return 0;
}

// Works as ssSetBestColWidth does, with marks of type 3 and the same return values, but has no
// second pass over the other dimension.
int ssSetBestRowHeight(SSX* ctx, int row) {
  SSWin* w = ctx->curWin;
  if (!w || row < 0) return 0;
  const int16_t sheet = w->openCell.sheet;
  FitResult f;
  auto fit = [&](int r, int sh) {
    const int best = GetStandardHeight(ctx, r, sh);
    if (SetRowHeight(ctx, r, best, sh, 0) > 0) ++f.changes;
  };
  const Rng whole{row, row, -1, sheet, int16_t(SS_LAST_COL), sheet};
  if (IsSelected(ctx, &whole))
    for (int i = 0, n = InfoMarks(ctx, 0); i < n; ++i) {
      Rng m{};
      if (GetMark(ctx, 0, i, &m) != 0 || MarkType(ctx, i) != 3) continue;
      for (int sh = m.sheet1; sh <= m.sheet2; ++sh)
        for (int r = m.row1; r <= m.row2; ++r) fit(r, sh);
    }
  fit(row, sheet);
  if (f.changes == 0) return GetRowHeight(ctx, row);
  afterFit(ctx);
  return 0;
}

// Checks the second press against the target of the first, so two quick presses on different
// columns, rows or plain cells do not make a double click.
int isEventValidForDoubleClick(SSX* ctx, int x, int y) {
  const WorkState& s = st(ctx);
  if (s.target == TARGET_NONE) return 0;
  SSHotSpot spot;
  if (is_hotspot(ctx, x, y, &spot)) {
    if (spot.kind == 1) return s.target == TARGET_COL_EDGE && s.targetNumber == ssGetEditCol(ctx, x, y);
    if (spot.kind == 2) return s.target == TARGET_ROW_EDGE && s.targetNumber == ssGetEditRow(ctx, x, y);
    return spot.kind;
  }
  Coord cell{0, 0, ctx->curWin ? ctx->curWin->openCell.sheet : int16_t(0)};
  if (s.target != TARGET_CELL || !ssCellOfRgn(ctx, XYtoRgnWithTitle(ctx, x, y), &cell)) return 0;
  return cell.row == s.targetCell.row && cell.col == s.targetCell.col && cell.sheet == s.targetCell.sheet;
}

// Tries the heading edges first, then an object, then the cell. The return value asks for a
// redraw, while handled says the click was used up; a protected chart sets handled yet returns 0.
int SSHandleDoubleClickEvent(SSX* ctx, int x, int y, int* handled, SSHotSpot* spot) {
  *handled = 0;
  SSWin* w = ctx->curWin;
  if (!w) return 0;
  const bool locked = isSheetLocked(ctx, w->openCell.sheet);
  SSResetPointer(ctx, nullptr);
  if (is_hotspot(ctx, x, y, spot) && (spot->kind == 1 || spot->kind == 2)) {
    if (locked) {
      SSBellMsg(ctx, 0, XLT("Sheet is locked."), nullptr);
      return 0;
    }
    if (spot->kind == 1)
      ssSetBestColWidth(ctx, ssGetEditCol(ctx, x, y));
    else
      ssSetBestRowHeight(ctx, ssGetEditRow(ctx, x, y));
    *handled = 1;
    return 1;
  }
  // An object opens its document in its application's window, or follows its link.
  if (!ssEditing(ctx) && ssObjectAt(ctx, x, y) && ctx->hotObj && ctx->hotObj != ctx->rangeObj &&
      ctx->hotObj->type != SSOBJ_BUTTON) {
    SSObj* o = ctx->hotObj;
    *handled = 1;
    if (o->flags[0] & OBJ_F1_LOCKED) {
      SSBellMsg(ctx, 0, XLT("Chart is protected"), nullptr);
      return 0;
    }
    if (locked) {
      SSBellMsg(ctx, 0, XLT("Sheet is locked."), nullptr);
      return 0;
    }
    if (o->hyperlink) {
      // Going through uint16_t stops a negative 16-bit value from being sign-extended: -25536
      // becomes text id 40000.
      if (const char* link = StrText(ctx, uint32_t(uint16_t(o->hyperlink)))) ssOpenWebLinkAddress(ctx, link);
      return 1;
    }
    ssDoOpenInsetObject(ctx, o, 0);
    return 1;
  }
  Coord cell{0, 0, w->openCell.sheet};
  if (!ssCellOfRgn(ctx, XYtoRgnWithTitle(ctx, x, y), &cell)) return 0;
  const char* address = nullptr;
  if (checkCellForWebLinkAddr(ctx, cell.col, cell.row, cell.sheet, &address) && address)
    ssOpenWebLinkAddress(ctx, address);
  // Opening a link does not end the double click; the cell's macro is still looked for.
  SSCellMacro(ctx, cell.col, cell.row, cell.sheet);
  *handled = 1;
  return 1;
}

// ---- cell macros ------------------------------------------------------------------

namespace {

// A macro name: a letter or "_" first, then letters, digits and "_", with one "$"
// or "@" at the end at most.
bool IsIdentifier(const char* p) {
  if (!std::isalpha(static_cast<unsigned char>(*p)) && *p != '_') return false;
  for (++p; *p; ++p) {
    if (std::isalnum(static_cast<unsigned char>(*p)) || *p == '_') continue;
    return (*p == '$' || *p == '@') && p[1] == 0;
  }
  return true;
}

}  // namespace

// Finds the first name with a link path whose range holds the cell. With cellCoordinates set, the
// sheet is not compared. name is written only when the answer is 1.
int CellInExtRange(SSX* ctx, int sheet, int row, int col, uint32_t* name, int cellCoordinates) {
  if (!ctx->doc || !ctx->doc->names) return 0;
  const Coord base = ctx->curWin ? ctx->curWin->openCell : Coord{0, 0, 0};
  const int n = zSizeArray(ctx, ctx->doc->names);
  for (int i = 0; i < n; ++i) {
    const uint32_t id = zReadArray(ctx, ctx->doc->names, nullptr, i, nullptr);
    const NameObj* nm = NamePtr(ctx, id);
    const char* path = nm && nm->linkDoc ? StrText(ctx, nm->linkPath) : nullptr;
    if (!path || !*path) continue;
    Rng r{};
    // Relative names are resolved against the cursor's cell, so the same name can cover another
    // range once the cursor moves.
    if (!getRngFromNameId(ctx, id, &r, &base)) continue;
    const bool sheetIn = cellCoordinates || (sheet >= r.sheet1 && sheet <= r.sheet2);
    if (sheetIn && row >= r.row1 && row <= r.row2 && col >= r.col1 && col <= r.col2) {
      *name = id;
      return 1;
    }
  }
  return 0;
}

void SSCellMacro(SSX* ctx, int col, int row, int sheet) {
  const Coord cell{row, int16_t(col), int16_t(sheet)};
  // A callback that answers non-zero has dealt with the double click, and neither links nor the
  // cell's text are looked at.
  if (SSCallBack(ctx, SSCB_DOUBLE_CLICK, &cell, nullptr, nullptr, nullptr, nullptr)) return;
  uint32_t name = 0;
  // An external range wins over the cell's own text: whether or not the document opens, the
  // function ends in this branch.
  if (CellInExtRange(ctx, sheet, row, col, &name, 0)) {
    const std::string path = ssMergedLinkPath(ctx, StrText(ctx, NamePtr(ctx, name)->linkPath));
    int type = 0;
    if (const int status = docIsValid(ctx, path.c_str(), &type); status != 0) {
      SSBellMsg(ctx, status == 20561 ? 27716 : status, path.c_str(), nullptr);
      return;
    }
    if (docTypeIsValidKv(ctx, type))
      ssRunCellMacro(ctx, "ss_open_doc_array$", path.c_str());
    else
      KvErrorMessage(ctx->hostWindows[0], 10242, path.c_str(), nullptr);
    return;
  }
  const uint32_t id = GetCell(ctx, col, row, sheet);
  const CellObj* c = id ? CellPtr(ctx, id) : nullptr;
  if (!c || c->kind == SS_KIND_BLANK) return;
  if (c->kind == SS_KIND_TEXT || c->kind == SS_KIND_FILE_TEXT) {
    char text[SS_DSP_BUFFER];
    NewDspStr(ctx, id, c, -1, text, 0);
    const char* blank = std::strchr(text, ' ');
    const std::string head = blank ? std::string(text, size_t(blank - text)) : std::string(text);
    const std::string rest = blank ? std::string(blank + 1) : std::string();
    // "@show a b" runs the macro show with "a b". The size test keeps a lone "@" from passing as a
    // macro with an empty name.
    if (c->kind == SS_KIND_TEXT && head.size() > 1 && head[0] == '@' && IsIdentifier(head.c_str() + 1)) {
      // "@name words": the macro name with the words after the blank.
      ssRunCellMacro(ctx, head.c_str() + 1, rest.c_str());
      return;
    }
    if (c->kind == SS_KIND_FILE_TEXT) {
      ssRunCellMacro(ctx, "ss_launch", head.c_str());
      return;
    }
  }
}

// ---- the event -------------------------------------------------------------------

namespace {

void recordTarget(SSX* ctx, WorkState& s, int x, int y) {
  SSHotSpot spot;
  s.target = TARGET_NONE;
  if (is_hotspot(ctx, x, y, &spot) && spot.kind == 1) {
    s.target = TARGET_COL_EDGE;
    s.targetNumber = ssGetEditCol(ctx, x, y);
  } else if (spot.kind == 2) {
    // kind can be read here even after a miss, because is_hotspot clears it before testing
    // anything.
    s.target = TARGET_ROW_EDGE;
    s.targetNumber = ssGetEditRow(ctx, x, y);
  } else {
    Coord cell{0, 0, ctx->curWin->openCell.sheet};
    if (ssCellOfRgn(ctx, XYtoRgnWithTitle(ctx, x, y), &cell)) {
      s.target = TARGET_CELL;
      s.targetCell = cell;
    }
  }
}

void keyPress(SSX* ctx, const KvXEvent& e) {
  // Puts background calculation off until half a second from now, so it does not compete with the
  // typing.
  ssIntBackCalc(ctx);
  const SSFrame* f = ssFrame(ctx);
  const SSKeyAnswer a = ProcessKeyEvent(KelFindMenuBar(f ? f->window : 0), uint32_t(e.keyval), uint32_t(e.state));
  if (!a.bound) {
    if (a.bell) bell();
    return;
  }
  if (a.editKey) {
    // Typed text goes to the in-cell editor while in-cell editing is on, else to the
    // edit line; the text-editing keys act while a cell is edited.
    if (a.text[0]) {
      SSEditLine* e = ctx->curWin && ctx->curWin->showInCellEditLine && !ssEditing(ctx) ? ssInCellEditor(ctx)
                                                                                      : ssActiveEditor(ctx);
      int refused = 0;
      if (e) HandleTyping(ctx, e, a.text, &refused);
    } else if (ssEditing(ctx)) {
      HandleEditKeys(ctx, ssActiveEditor(ctx), a.binding->code);
    }
    ssLoopState(ctx).displayDirty = true;
    return;
  }
  const SSKeyBinding& b = *a.binding;
  // A binding with an editCode has two meanings: it edits while an edit is open and runs its
  // action otherwise.
  if (b.editCode >= 0 && ssEditing(ctx)) {
    HandleEditKeys(ctx, ssActiveEditor(ctx), b.editCode);
    ssLoopState(ctx).displayDirty = true;
    return;
  }
  ctx->kelMacroWin = f ? f->window : 0;
  if (b.action == SS_KEY_TALK) {
    KvSendKelTalk(ctx->task, b.code);
    return;
  }
  // A bound macro runs as a new macro task that addresses this spreadsheet task.
  SetCurSSTask(ctx->task);
  const KvTask* t = TaskInfo(ctx->task);
  // Index 0 is left as KvMakeArray made it; the values start at 1. A binding without a key passes
  // only the uid and the code, hence the shorter array.
  KelData args = KvMakeArray(b.key >= 0 ? 5 : 3);
  args = KvAddIntToArray(args, 1, t ? t->uid : 0);
  args = KvAddIntToArray(args, 2, b.code);
  if (b.key >= 0) {
    args = KvAddIntToArray(args, 3, b.key);
    args = KvAddIntToArray(args, 4, 0);
  }
  char error[256];
  if (const int rc = KelbNewTask(b.macro, args, error, sizeof error); rc != 0)
    SSBellMsg(ctx, rc, error[0] ? error : nullptr, nullptr);
  // The array still belongs to this function after KelbNewTask, and is freed whether or not the
  // task started.
  KvFreeData(args);
}

}  // namespace

// A non-zero return makes the event loop mark the display dirty and redraw, so events that change
// only the pointer or the timers return 0.
int SSHandleWorkWindowEvent(SSX* ctx, const KvXEvent* ev) {
  const KvXEvent& e = *ev;
  WorkState& s = st(ctx);
  SSLoopState& loop = ssLoopState(ctx);
  switch (e.type) {
    case KV_EV_EXPOSE: {
      // Exposures are gathered until the last of a series.
      if (s.pendingCount == 0) {
        s.pendingX = e.x, s.pendingY = e.y, s.pendingW = e.width, s.pendingH = e.height;
      } else {
        // The far corner must be worked out before pendingX and pendingY move. Joining 10,10 size
        // 20x20 with 25,5 size 10x10 gives x1 35 and y1 30, so 10,5 size 25x25.
        const int x1 = std::max(s.pendingX + s.pendingW, e.x + e.width), y1 = std::max(s.pendingY + s.pendingH, e.y + e.height);
        s.pendingX = std::min(s.pendingX, e.x), s.pendingY = std::min(s.pendingY, e.y);
        s.pendingW = x1 - s.pendingX, s.pendingH = y1 - s.pendingY;
      }
      ++s.pendingCount;
      if (e.button > 0) return 0;  // more follow: the event's count
      SSRepairExpose(ctx, s.pendingX, s.pendingY, s.pendingW, s.pendingH);
      s.pendingCount = 0;
      return 1;
    }
    case KV_EV_GRAPHICS_EXPOSE:
      SSUnMapHintWindow(ctx);
      SSRepairExpose(ctx, e.x, e.y, e.width, e.height);
      return 1;
    case KV_EV_MOTION: {
      ssIntBackCalc(ctx);
      SSUnMapHintWindow(ctx);
      // The hint timer is not restarted by motion while a plain press is held.
      if (!s.pressed) ssSetMouseUpdateTimer(ctx, e.x, e.y);
      if ((s.pressed || s.stroked) && ssStrokeMotion(ctx, e.x, e.y, e.state)) return 1;
      SSHotSpot spot;
      return SSPointerMotion(ctx, e.x, e.y, &spot) ? 0 : 0;
    }
    case KV_EV_BUTTON_PRESS: {
      ssIntBackCalc(ctx);
      SSUnMapHintWindow(ctx);
      ssSetMouseUpdateTimer(ctx, e.x, e.y);
      // Buttons 4 and 5 are the wheel. They return before lastPress is set, so turning the wheel
      // never counts as half of a double click.
      if (e.button == 4 || e.button == 5) {
        if (!wheelOn()) return 0;
        const int dir = e.button == 4 ? -1 : 1;
        if (e.state & kShift)
          PageRows(ctx, dir);
        else
          ScrollRows(ctx, 3 * dir);
        return 1;
      }
      // Must run before recordTarget, which overwrites the first press's target. The unsigned
      // difference survives the wrap of the server's clock: from 0xFFFFFFF0 to 0x10 is 32 ms.
      s.doubleClick = s.lastPress && e.time - s.lastPress < uint32_t(DoubleMillisec()) &&
                      isEventValidForDoubleClick(ctx, e.x, e.y);
      // The stroke takes presses on the editors, pointing presses and the drags.
      if (!s.doubleClick && ssStrokePress(ctx, e.x, e.y, e.state, e.button)) {
        s.pressed = false;
        s.stroked = true;
        // A time of 0 is stored as 1, since 0 stands for no press yet.
        s.lastPress = e.time ? e.time : 1;
        // Recorded for a claimed press too, so it can still be the first half of a double click.
        recordTarget(ctx, s, e.x, e.y);
        return 1;
      }
      s.stroked = false;
      {
        SSHotSpot spot;
        // A press on an edge of the headings is the sizing drag's, not a selection.
        s.onEdge = is_hotspot(ctx, e.x, e.y, &spot) && (spot.kind == 1 || spot.kind == 2);
      }
      s.lastPress = e.time ? e.time : 1;
      if (!s.doubleClick) recordTarget(ctx, s, e.x, e.y);
      s.pressed = true;
      loop.stroke = false;  // no drag is held: the loop keeps serving its timers
      // Has to come before DrawGridCursor moves openCell, or the anchor would be the pressed cell
      // itself.
      if (ctx->curWin) s.anchor = ctx->curWin->openCell;
      s.strokeKind = ss_stroke_state(e.state, e.button);
      // With Shift the cursor stays, as it is the fixed end of the extension; on an edge the press
      // is about size, not position.
      if (s.strokeKind != 3 && !s.onEdge) DrawGridCursor(ctx, e.x, e.y);
      return 1;
    }
    case KV_EV_DOUBLE_PRESS: {
      // Relies on the button press before it having set doubleClick, so the program's own time and
      // target test decides, not the toolkit's.
      if (!s.doubleClick) return 0;
      int handled = 0;
      SSHotSpot spot;
      return SSHandleDoubleClickEvent(ctx, e.x, e.y, &handled, &spot);
    }
    case KV_EV_BUTTON_RELEASE: {
      if (e.button == 4 || e.button == 5) return 0;
      ssIntBackCalc(ctx);
      SSUnMapHintWindow(ctx);
      ssSetMouseUpdateTimer(ctx, e.x, e.y);
      if (s.stroked) {
        s.stroked = false;
        ssStrokeRelease(ctx, e.x, e.y, e.state, e.button);
        return 1;
      }
      if (!s.pressed) return 0;
      s.pressed = false;
      // The stroke code can still claim the release of a press it did not take; then no selection
      // is made.
      if (ssStrokeRelease(ctx, e.x, e.y, e.state, e.button)) {
        s.doubleClick = false;
        return 1;
      }
      // After a double click or a press on an edge the selection stays as it was. The kind comes
      // from the keys held at release, so letting go of Shift early turns an extension into a
      // plain click.
      if (!s.doubleClick && !s.onEdge) {
        SSPickEvent(ctx, e.x, e.y, ss_stroke_state(e.state, e.button));
        SSCallBack(ctx, SSCB_USER, nullptr, nullptr, nullptr, nullptr, nullptr);
      }
      s.doubleClick = false;
      return 1;
    }
    case KV_EV_KEY_PRESS:
      keyPress(ctx, e);
      return 0;
    case KV_EV_ENTER:
      SSUnMapHintWindow(ctx);
      SSSetPointer(ctx);
      return 0;
    case KV_EV_LEAVE:
      SSUnMapHintWindow(ctx);
      SSResetPointer(ctx, nullptr);
      return 0;
    default:
      return 0;
  }
}
