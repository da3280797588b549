// The key table and the key handlers of a spreadsheet window.
#include "sskeybind.h"

#include <gdk/gdk.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "cellput.h"
#include "charts.h"
#include "copypaste.h"
#include "entrysvc.h"
#include "kelkeys.h"
#include "kvwindow.h"
#include "marks.h"
#include "pokemarks.h"
#include "recalc.h"
#include "refstr.h"
#include "sheetstore.h"
#include "rowheight.h"
#include "ssedline.h"
#include "ssframe.h"
#include "ssgrid.h"
#include "ssloop.h"
#include "ssprofile.h"
#include "sspoint.h"
#include "ssregions.h"
#include "ssscroll.h"
#include "structure.h"
#include "uisvc.h"
#include "undo.h"
#include "widefuncs.h"
#include "winlayout.h"
#include "zarray.h"

namespace {

constexpr uint16_t KEY_IN_EDIT = 1, KEY_NO_CHANGE = 8;

SSEditState& es(SSX* ctx) { return ssEditState(ctx); }

void refreshBit(SSX* ctx, bool on) { es(ctx).refresh = on; }

void bell() {
  if (KvDisplayIsOpen()) gdk_beep();
}

Rng cellRange(const Coord& c) { return Rng{c.row, c.row, c.col, c.sheet, c.col, c.sheet}; }

void setMarkAt(SSX* ctx, int index, const Rng& r) {
  if (index < 0 || !ctx->curWin || !ctx->curWin->markList) {
    PutMark(ctx, &r);
    return;
  }
  zWriteArray(ctx, ctx->curWin->markList, index, &r);
}

// The open cell is brought back onto the screen after a scroll: the first scrollable
// screen row (column) when moving up (left), else the last.
void backOnScreen(SSX* ctx, Coord* cell, int axis, int dir) {
  const SSGridView& g = ssGridView(ctx);
  if (CellOnScreen(ctx, cell)) return;
  if (axis == 0 && !g.rows.empty())
    cell->row = dir < 0 ? g.rows[size_t(std::min<int>(g.titleRows, int(g.rows.size()) - 1))] : g.rows.back();
  if (axis == 1 && !g.cols.empty())
    cell->col = dir < 0 ? g.cols[size_t(std::min<int>(g.titleCols, int(g.cols.size()) - 1))] : g.cols.back();
}

// Moves a cell n shown rows (axis 0) or columns, scrolling the window when it leaves
// the screen; 1 when the window scrolled.
bool moveCell(SSX* ctx, Coord* cell, int axis, int n) {
  SSWin* w = ctx->curWin;
  if (axis == 0) {
    int on = 1;
    VtOpen(ctx, cell, &w->topLeft, n, &on);
    if (on) return false;
    FixUpDownScroll(ctx, n < 0 ? -1 : 1);
    ssThumbsOutOfDate(ctx);
    return true;
  }
  HsOpen(ctx, cell, n);
  if (cellOnScreenForScroll(ctx, cell)) return false;
  if (n < 0) {
    if (cell->col < w->topLeft.col) w->topLeft.col = cell->col;
    else if (w->topLeft.col > 0) --w->topLeft.col;
  } else if (w->topLeft.col <= SS_LAST_COL - 1) {
    ++w->topLeft.col;
  }
  FixLeftRightScroll(ctx, n < 0 ? -1 : 1);
  ssThumbsOutOfDate(ctx);
  return true;
}

int arrowKeys(SSX* ctx, int axis, int useGiven, int n, int commit, Coord* given) {
  SSWin* w = ctx->curWin;
  SSEditState& s = es(ctx);
  if (!w) return 0;
  int result = 0;
  if (useGiven && given) {
    moveCell(ctx, given, axis, n);
    if (!s.pointing || !ssEditing(ctx)) return 0;
  } else if (!ssEditing(ctx)) {
    if (moveCell(ctx, &w->openCell, axis, n)) {
      SSInvalidateLayout(ctx);
      backOnScreen(ctx, &w->openCell, axis, n);
    }
    return 0;
  } else if (!s.pointing || commit) {
    const int r = AutoClose(ctx, ssActiveEditor(ctx));
    if (r == 0) return 0;
    if (r == 1) result = 1;
  }
  if (!s.pointing || !ssEditing(ctx)) {
    if (moveCell(ctx, &w->openCell, axis, n)) {
      SSInvalidateLayout(ctx);
      backOnScreen(ctx, &w->openCell, axis, n);
    }
    return result;
  }
  if (useGiven && given) return 0;
  if (s.markMode) ctx->errPending = 0;
  moveCell(ctx, &s.pointCursor, axis, n);
  const Rng r = cellRange(s.pointCursor);
  PastePointModeInfo(ctx, &r, 0);
  s.pointCursor = Coord{r.row1, r.col1, r.sheet1};
  s.pointShown = true;
  if (CellOnScreen(ctx, &s.pointCursor)) {
    DspMarked(ctx);
  } else {
    w->topLeft = s.savedTopLeft;
    SSInvalidateLayout(ctx);
  }
  return result;
}

int pageRows(SSX* c, int a) { return PageRows(c, a); }
int pageCols(SSX* c, int a) { return PageColumns(c, a); }
int scrollRows(SSX* c, int a) { return ScrollRows(c, a); }
int scrollCols(SSX* c, int a) { return ScrollColumns(c, a); }
int readThumbs(SSX* c, int) { return SSReadThumbs(c); }
int regenKey(SSX* c, int) {
  SSInvalidateLayout(c);
  return 1;
}
int postMenu(SSX*, int) { return 0; }
int gotoMark(SSX* c, int d) {
  if (!GotoScan(c, d, 51)) infomsg(c, 20590, "");
  CheckGoto(c, -9999);
  refreshBit(c, true);
  return 0;
}
int gotoGoto(SSX* c, int d) {
  GotoScan(c, d, 1);
  CheckGoto(c, d);
  refreshBit(c, true);
  return 0;
}
int gotoHelp(SSX*, int) { return 0; }
// The version dialog belongs to the host's help; the key itself does nothing here.
int dispVersion(SSX*, int) { return 0; }
int gotoRedo(SSX* c, int) { return GotoRedo(c); }
int redefWindow(SSX* c, int) { return SSRedefWindow(c, nullptr); }
// The attribute toggle keys are bound and change nothing.
int toggleAttrs(SSX*, int) { return 0; }
int drawGraphs(SSX* c, int) {
  if (c->doc) DrawGraphs(c);
  return 0;
}
int gotoUndo(SSX* c, int) {
  GotoUndo(c);
  return 0;
}
// With nothing marked, the keys that clear, cut, copy and paste act on the cell
// under the cursor, as the menu's commands do.
void markOpenCellIfNone(SSX* ctx) {
  if (InfoMarks(ctx, 1) || !ctx->curWin) return;
  const Rng r = cellRange(ctx->curWin->openCell);
  PutMark(ctx, &r);
}
int movKey(SSX* c, int) {
  markOpenCellIfNone(c);
  return InfoMarks(c, 0) ? CopyMarked(c, 1) : 0;
}
int copyKey(SSX* c, int) {
  markOpenCellIfNone(c);
  return InfoMarks(c, 0) ? CopyMarked(c, 0) : 0;
}
int pasteKey(SSX* c, int) {
  markOpenCellIfNone(c);
  return PasteAtMark(c, PASTE_ALL, TRANSPOSE_NONE);
}
int incColWidth(SSX* c, int d) {
  const int r = IncColWidth(c, d);
  if (r && c->curWin) cleanColDisplay(c, c->curWin->openCell.col);
  return r ? 1 : 0;
}
// Inserts a row (1) or a column (0) at the cursor.
int insertOne(SSX* c, int rows) {
  if (!c->curWin) return 0;
  const Coord& o = c->curWin->openCell;
  const Rng r{o.row, o.row, o.col, o.sheet, o.col, o.sheet};
  UndoStart(c, 5);
  const int done = rows ? InsertRows(c, &r, 1) : InsertCols(c, &r, 1);
  UndoEnd(c);
  SSInvalidateLayout(c);
  return done;
}
int closKey(SSX* c, int) {
  EditOff(c);
  ssLoopState(c).stop = true;
  return 1;
}
int helpKey(SSX* c, int) {
  if (ssEditing(c)) {
    refreshBit(c, false);
    return 0;
  }
  // Only a cell whose state needs explaining: a formula kind 104 to 117, or one
  // waiting for its calculation.
  if (!c->curWin) return 0;
  const Coord& o = c->curWin->openCell;
  const uint32_t id = GetCell(c, o.col, o.row, o.sheet);
  const CellObj* cell = id ? CellPtr(c, id) : nullptr;
  if (cell && ((cell->kind >= 104 && cell->kind <= SS_KIND_FORM_LAST) || cell->hasFlag(CELL_F_OBS)))
    HelpOnStatus(c, &o);
  return 0;
}

constexpr std::array<SSKeyEntry, SS_KEY_COUNT> makeKeys() {
  std::array<SSKeyEntry, SS_KEY_COUNT> k{};
  auto set = [&](int code, int (*fn)(SSX*, int), const char* name, int arg, int flags) {
    k[size_t(code)] = SSKeyEntry{fn, name, uint16_t(flags), int16_t(arg)};
  };
  for (int c : {4, 58, 84}) set(c, OpClKey, "OpClKey", 0, 11);
  for (int c : {8, 111}) set(c, ClrKey, "ClrKey", 0, 0);
  for (int c : {9, 45}) set(c, LeftRightKeys, "LeftRightKeys", 1, 11);
  for (int c : {10, 46}) set(c, LeftRightKeys, "LeftRightKeys", -1, 11);
  for (int c : {13, 65}) set(c, GotoSection, "GotoSection", 1, 10);
  for (int c : {14, 60}) set(c, GotoSection, "GotoSection", 0, 10);
  set(62, GotoSection, "GotoSection", 2, 10);
  set(63, GotoSection, "GotoSection", 3, 10);
  set(17, GotoSection, "GotoSection", 5, 10);
  set(18, GotoSection, "GotoSection", 4, 10);
  set(19, GotoSection, "GotoSection", 6, 10);
  set(20, GotoSection, "GotoSection", 7, 10);
  set(32, regenKey, "RegenKey", 1, 11);
  set(33, helpKey, "HelpKey", 0, 11);
  set(34, PickKey, "PickKey", 0, 26);
  set(35, closKey, "ClosKey", 0, 11);
  set(36, pageRows, "PageRows", -1, 11);
  set(37, pageRows, "PageRows", 1, 11);
  set(38, pageCols, "PageColumns", 1, 11);
  set(39, pageCols, "PageColumns", -1, 11);
  for (int c : {40, 41, 42}) set(c, redefWindow, "SSRedefWindow", 0, 11);
  set(43, EscKey, "EscKey", 0, 11);
  set(44, CalcKey, "CalcKey", 0, 11);
  set(83, CalcKey, "CalcKey", 0, 9);
  set(113, CalcKey, "CalcKey", 0, 0);
  set(47, RetKey, "RetKey", 1, 11);
  set(59, RetKey, "RetKey", -1, 11);
  set(48, UpDownKeys, "UpDownKeys", -1, 11);
  set(49, UpDownKeys, "UpDownKeys", 1, 11);
  set(50, scrollRows, "ScrollRows", -1, 10);
  set(51, scrollRows, "ScrollRows", 1, 10);
  set(52, scrollCols, "ScrollColumns", -1, 10);
  set(53, scrollCols, "ScrollColumns", 1, 10);
  set(54, readThumbs, "SSReadThumbs", 0, 15);
  set(55, MarkKey, "MarkKey", 0, 26);
  set(56, postMenu, "PostMenu", 17, 11);
  for (int c : {64, 67, 107}) set(c, postMenu, "PostMenu", 8, 10);
  const int menus8[][2] = {{97, 0}, {98, 1}, {99, 2}, {101, 4}, {105, 13}, {106, 40}};
  for (const auto& m : menus8) set(m[0], postMenu, "PostMenu", m[1], 8);
  const int menus0[][2] = {{100, 3}, {102, 5}, {103, 6}, {104, 7}};
  for (const auto& m : menus0) set(m[0], postMenu, "PostMenu", m[1], 0);
  set(61, gotoMark, "GotoMark", 0, 10);
  set(66, gotoMark, "GotoMark", 1, 10);
  for (int c : {68, 112}) set(c, DelKey, "DelKey", 0, 0);
  for (int c : {69, 108}) set(c, movKey, "MovKey", 0, 0);
  for (int c : {70, 109}) set(c, copyKey, "CopyKey", 0, 0);
  for (int c : {71, 110}) set(c, pasteKey, "PasteMgr", 0, 0);
  set(72, incColWidth, "IncColWidth", -1, 0);
  set(73, incColWidth, "IncColWidth", 1, 0);
  set(74, dispVersion, "DispVersion", 0, 3);
  set(75, insertOne, "Insert_One_RowCol", 1, 8);
  set(93, insertOne, "Insert_One_RowCol", 0, 8);
  set(82, UndoKey, "UndoKey", 0, 11);
  set(114, UndoKey, "UndoKey", 0, 0);
  set(85, gotoRedo, "GotoRedo", 0, 10);
  set(94, gotoRedo, "GotoRedo", 0, 8);
  set(95, gotoUndo, "GotoUndo", 0, 8);
  set(96, gotoUndo, "GotoUndo", 0, 8);
  set(86, toggleAttrs, "ToggleAttrs", 1, 0);
  set(87, toggleAttrs, "ToggleAttrs", 2, 0);
  set(92, drawGraphs, "DrawGraphs", 0, 8);
  set(115, gotoGoto, "GotoGoto", 2, 10);
  set(116, gotoGoto, "GotoGoto", 3, 10);
  set(117, gotoGoto, "GotoGoto", 0, 10);
  set(118, gotoGoto, "GotoGoto", 1, 10);
  set(119, gotoHelp, "GotoHelp", 0, 10);
  return k;
}
constexpr std::array<SSKeyEntry, SS_KEY_COUNT> bindings = makeKeys();

}  // namespace

const SSKeyEntry& ssKeyEntry(int index) { return bindings[size_t(std::clamp(index, 0, SS_KEY_COUNT - 1))]; }

int DspFkey(SSX* ctx, int code) {
  const bool edit = ssEditing(ctx);
  const bool scrollKey = code >= 50 && code <= 53;
  if (edit && scrollKey) refreshBit(ctx, false);
  int index = code;
  if (code >= 3300) {
    index = SS_KEY_FIRST_GOTO + (code - 3300);
  } else if (code > SS_KEY_LAST_DIRECT) {
    if (code == 117) {
      MarksKill(ctx);
      return 1;
    }
    if (code == 118) {
      if (ctx->doc) ctx->doc->clipState = 0;
      return 1;
    }
    refreshBit(ctx, false);
    return 0;
  }
  if (index < 0 || index >= SS_KEY_COUNT || !bindings[size_t(index)].handler) {
    refreshBit(ctx, false);
    bell();
    return 0;
  }
  const SSKeyEntry& k = bindings[size_t(index)];
  // Tab commits and moves even while pointing.
  if (edit && (code == 45 || code == 46)) return SSLeftRightKeys(ctx, 0, k.argument, 1, nullptr);
  if (edit && !(k.flags & KEY_IN_EDIT) && !scrollKey) {
    SSBellMsg(ctx, 20538, nullptr, nullptr);
    refreshBit(ctx, false);
    return 0;
  }
  if (!(k.flags & KEY_NO_CHANGE) && ctx->doc) ctx->doc->modified = 1;
  const int result = k.handler(ctx, k.argument);
  if (ssEditing(ctx)) refreshBit(ctx, false);
  if (ctx->curWin && ((code >= 36 && code <= 39) || (code >= 45 && code <= 49) || code == 9 || code == 10 || code == 59)) {
    char full[64];
    getfullstrcord(ctx, full, &ctx->curWin->openCell);
    ssPokeDialogs(ctx, 10301, full);
  }
  return result;
}

int SSHandleLogicalKeyEvent(SSX* ctx, int code) {
  if (code > SS_KEY_LAST_DIRECT) {
    switch (code) {
      case 3400: ssHandleShiftArrowKeys(ctx, 0, -1); return 0;
      case 3401: ssHandleShiftArrowKeys(ctx, 0, 1); return 0;
      case 3402: ssHandleShiftArrowKeys(ctx, 1, -1); return 0;
      case 3403: ssHandleShiftArrowKeys(ctx, 1, 1); return 0;
      default: return 0;
    }
  }
  ssSetKeyDriven(ctx, true);
  const int r = DspFkey(ctx, code);
  ssSetKeyDriven(ctx, false);
  return r;
}

int HandleEditKeys(SSX* ctx, SSEditLine* e, int code) {
  if (!ssEditing(ctx) || !e) return 0;
  const bool editorKey = (code >= 3 && code <= 8) || code == 13 || code == 14 || code == 43 ||
                         ((code == 9 || code == 10) && es(ctx).textCursorMode);
  if (!editorKey) return 0;
  return HandleEditLineKeyEvent(ctx, e, code);
}

void SSRepost(SSX* ctx, int refresh) {
  if (refresh) refreshBit(ctx, true);
  PostFrd(ctx, 0);
  DrawOpen(ctx, 0);
}

int ssDeliverLogicalKey(SSX* ctx, int code, int macroKey) {
  SSEditState& s = es(ctx);
  const bool keep = s.macroKey;
  s.macroKey = macroKey != 0;
  if (macroKey && !ssEditing(ctx) && ssEditLine(ctx) && ssEditLine(ctx)->text[0]) {
    // A macro's key enters what the macro put into the edit line first.
    char text[SS_EDIT_TEXT * 2];
    WToMbStr(ssEditLine(ctx)->text, text);
    ctx->macroPut = 1;
    ssLoadCellWithCallback(ctx, text, 5);
    ctx->macroPut = 0;
  }
  int handled = 0;
  if (ssEditing(ctx) && HandleEditKeys(ctx, ssActiveEditor(ctx), code)) {
    s.markMode = false;
    handled = 1;
    ssLoopState(ctx).displayDirty = true;
  } else {
    const int r = SSHandleLogicalKeyEvent(ctx, code);
    if (r == 1) {
      SSInvalidateLayout(ctx);
    } else {
      SSRepost(ctx, 1);
      if (KvDisplayIsOpen()) gdk_flush();
    }
    ssLoopState(ctx).displayDirty = true;
    handled = r;
  }
  s.macroKey = keep;
  return handled;
}

void ssInstallKeyDelivery() { SSLogicalKeyHook = ssDeliverLogicalKey; }

// ---- cursor keys --------------------------------------------------------------------

int SSUpDownKeys(SSX* ctx, int useGiven, int count, int commit, Coord* cell) {
  return arrowKeys(ctx, 0, useGiven, count, commit, cell);
}
int SSLeftRightKeys(SSX* ctx, int useGiven, int count, int commit, Coord* cell) {
  return arrowKeys(ctx, 1, useGiven, count, commit, cell);
}
int UpDownKeys(SSX* ctx, int count) { return SSUpDownKeys(ctx, 0, count, 0, nullptr); }
int LeftRightKeys(SSX* ctx, int count) { return SSLeftRightKeys(ctx, 0, count, 0, nullptr); }

int cellOnScreenForScroll(SSX* ctx, const Coord* cell) { return CellOnScreen(ctx, cell); }

int RetKey(SSX* ctx, int d) {
  int r = 0;
  switch (SSCursorMovement) {
    case 0: r = SSUpDownKeys(ctx, 0, d, 1, nullptr); break;
    case 1: r = SSLeftRightKeys(ctx, 0, d, 1, nullptr); break;
    default:
      if (ssEditing(ctx)) r = AutoClose(ctx, ssActiveEditor(ctx)) == 1 ? 1 : 0;
      break;
  }
  SSCallBack(ctx, SSCB_AFTER_CHANGE, nullptr, nullptr, nullptr, nullptr, nullptr);
  // The macro recorder takes the entry and the movement as macro calls.
  if (ctx->recording && SSRecorder && SSRecorder->record && SSRecorder->symbolName && ctx->curWin) {
    char entry[SS_EDIT_TEXT] = "";
    const Coord& o = ctx->curWin->openCell;
    ssGetCellEntryStr(ctx, o.col, o.row, o.sheet, entry);
    if (entry[0]) {
      std::vector<char> fixed(2 * std::strlen(entry) + 1);
      ssFixString(ctx, entry, fixed.data());
      SSRecorder->record(5, (std::string("type@(\"") + fixed.data() + "\")").c_str());
    }
    const int local = SSCursorMovement == 1 ? 220 : SSCursorMovement == 2 ? 219 : 221;
    const char* name = SSRecorder->symbolName(SSKelMacroId(local));
    SSRecorder->record(5, (std::string(name ? name : "") + "()").c_str());
  }
  return r;
}

int EscKey(SSX* ctx, int) {
  if (!ssEditing(ctx)) {
    MarksKill(ctx);
    return 1;
  }
  if (es(ctx).pointing) PointOff(ctx);
  else EditOff(ctx);
  return 0;
}

int UndoKey(SSX* ctx, int) {
  if (es(ctx).pointing) {
    PointOff(ctx);
    return 0;
  }
  if (ssEditing(ctx)) {
    EditOff(ctx);
    return 0;
  }
  if (Undo(ctx) == 0) {
    MarksKill(ctx);
    SSInvalidateLayout(ctx);
    ssLoopState(ctx).displayDirty = true;
  }
  return 1;
}

int CalcKey(SSX* ctx, int) {
  if (es(ctx).pointing) {
    PointOff(ctx);
    return 0;
  }
  if (ssEditing(ctx)) {
    AutoClose(ctx, ssActiveEditor(ctx));
    return 1;
  }
  if (ctx->doc) TagArrayObs(ctx, ctx->doc->arrayRanges);
  ReCalc(ctx, 1);
  ssLoopState(ctx).displayDirty = true;
  return 1;
}

int ClrKey(SSX* ctx, int) {
  markOpenCellIfNone(ctx);
  if (!InfoMarks(ctx, 1)) return 0;
  UndoStart(ctx, 15);
  ClearOrDelete(ctx, 997);
  UndoEnd(ctx);
  return 1;
}

int DelKey(SSX* ctx, int) {
  UndoStart(ctx, 4);
  ClearOrDelete(ctx, 999);
  UndoEnd(ctx);
  return 1;
}

int MarkKey(SSX* ctx, int) {
  SSEditState& s = es(ctx);
  s.markMode = !s.markMode;
  if (!ssEditing(ctx)) {
    MarkMgr(ctx, s.markMode ? 0 : 1, &s.markAnchor);
    if (!s.markMode) DrawOpen(ctx, 0);
    return 1;
  }
  if (!s.markMode && ctx->curWin) {
    Rng last{};
    const int n = InfoMarks(ctx, 0);
    if (n > 0 && GetMark(ctx, 0, n - 1, &last) == 0) {
      char ref[1100];
      getrngstr(ctx, ref, &last);
      LoadEditLine(ctx, ssActiveEditor(ctx), ref);
      KillNthMark(ctx, n - 1);
    }
  }
  return 0;
}

int PickKey(SSX* ctx, int) {
  SSWin* w = ctx->curWin;
  if (!w) return 0;
  if (ssEditing(ctx)) {
    char ref[64];
    getstrcord(ctx, ref, &w->openCell);
    LoadEditLine(ctx, ssActiveEditor(ctx), ref);
    return 0;
  }
  PickCell(ctx, w->openCell.col, w->openCell.row, w->openCell.sheet);
  return 1;
}

int GotoSection(SSX* ctx, int t) {
  SSWin* w = ctx->curWin;
  if (!w) return 0;
  if (t <= 3) {
    GotoScan(ctx, t, 0);
  } else {
    const int position = CoordInMark(ctx, &w->openCell);
    const Coord from = w->openCell;
    GotoScan(ctx, t - 4, 0);
    ssExtendSelection(ctx, position, &from, &w->openCell);
    DspMarked(ctx);
  }
  CheckGoto(ctx, 0);
  refreshBit(ctx, true);
  return 0;
}

// ---- selections --------------------------------------------------------------------

Coord getRngCorner(const Rng* r, int kind) {
  const int row1 = std::max(0, r->row1), row2 = std::max(0, r->row2);
  const int col1 = std::max(0, int(r->col1)), col2 = std::max(0, int(r->col2));
  const int16_t sheet = int16_t(std::max(0, int(r->sheet1)));
  switch (kind) {
    case 1: return Coord{row1, int16_t(col1), sheet};
    case 2: return Coord{row2, int16_t(col1), sheet};
    case 3: return Coord{row1, int16_t(col2), sheet};
    default: return Coord{row2, int16_t(col2), sheet};
  }
}

int getRngCornerType(const Rng* r, const Coord* c) {
  for (int k = 1; k <= 4; ++k) {
    const Coord at = getRngCorner(r, k);
    if (at.row == c->row && at.col == c->col) return k;
  }
  return -1;
}

int getMarkWithOpenCell(SSX* ctx, const Coord* cell, SSMarkCorner* out) {
  out->index = -1;
  for (int i = 0, n = InfoMarks(ctx, 0); i < n; ++i) {
    Rng m{};
    if (GetMark(ctx, 0, i, &m) != 0 || cell->sheet < m.sheet1 || cell->sheet > m.sheet2) continue;
    const int k = getRngCornerType(&m, cell);
    if (k < 0) continue;
    out->index = i;
    out->corner = k;
    out->cell = getRngCorner(&m, 5 - k);  // the corner diagonally opposite
    return i;
  }
  return -1;
}

void ssExtendSelection(SSX* ctx, int position, const Coord* from, const Coord* to) {
  if (position == 0) {
    const Rng r{std::min(from->row, to->row), std::max(from->row, to->row), int16_t(std::min(from->col, to->col)),
                int16_t(std::min(from->sheet, to->sheet)), int16_t(std::max(from->col, to->col)),
                int16_t(std::max(from->sheet, to->sheet))};
    PutMark(ctx, &r);
  } else {
    Rng m{};
    if (GetMark(ctx, 0, position - 1, &m) == 0) {
      m.row1 = std::min(m.row1, to->row);
      m.row2 = std::max(m.row2, to->row);
      m.col1 = int16_t(std::min(m.col1, to->col));
      m.col2 = int16_t(std::max(m.col2, to->col));
      setMarkAt(ctx, position - 1, m);
    }
  }
  ssPokeMarks(ctx);
}

void ssHandleShiftArrowKeys(SSX* ctx, int vertical, int d) {
  SSWin* w = ctx->curWin;
  SSEditState& s = es(ctx);
  if (!w) return;
  const bool pointing = s.pointing && ssEditing(ctx);
  const Coord anchor = pointing ? s.pointCursor : w->openCell;
  SSMarkCorner mc;
  getMarkWithOpenCell(ctx, &anchor, &mc);
  Coord far = anchor;
  if (mc.index >= 0) {
    far = mc.cell;
  } else if (pointing && !(s.pointRange.row1 == s.pointRange.row2 && s.pointRange.col1 == s.pointRange.col2)) {
    far = getRngCorner(&s.pointRange, 5 - std::max(1, getRngCornerType(&s.pointRange, &anchor)));
  }
  if (vertical) SSUpDownKeys(ctx, 1, d, 0, &far);
  else SSLeftRightKeys(ctx, 1, d, 0, &far);
  if (pointing) {
    const Rng r{std::min(anchor.row, far.row), std::max(anchor.row, far.row), int16_t(std::min(anchor.col, far.col)),
                anchor.sheet, int16_t(std::max(anchor.col, far.col)), anchor.sheet};
    PastePointModeInfo(ctx, &r, 1);
    s.pointRange = r;
    s.pointShown = true;
  } else {
    const Rng r{std::min(anchor.row, far.row), std::max(anchor.row, far.row), int16_t(std::min(anchor.col, far.col)),
                anchor.sheet, int16_t(std::max(anchor.col, far.col)), anchor.sheet};
    setMarkAt(ctx, mc.index, r);
    w->openCell = anchor;
    ssPokeMarks(ctx);
  }
  DspMarked(ctx);
  SSRepost(ctx, 1);
}
