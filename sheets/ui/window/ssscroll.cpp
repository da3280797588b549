#include "ssscroll.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "docpos.h"
#include "entrysvc.h"
#include "attrpool.h"
#include "pokemarks.h"
#include "recalc.h"
#include "ssfind.h"
#include "ssutil.h"
#include "uisvc.h"
#include "zarray.h"
#include "kvwindow.h"
#include "marks.h"
#include "objtable.h"
#include "rowcol.h"
#include "sheetstore.h"
#include "ssframe.h"
#include "ssgc.h"
#include "ssgrid.h"
#include "ssloop.h"
#include "ssregions.h"
#include "ssunits.h"
#include "uisvc.h"
#include "views.h"
#include "viewspans.h"
#include "winlayout.h"

namespace {

struct ScrollState {
  std::string gotoText;
  bool keyDriven = false;
  bool thumbsStale = true;
  Coord thumbsFor{-1, -1, -1};
  int lastH = -1, lastV = -1;   // the slider positions of the last inquiry, mils
  int sliderH = 0, sliderV = 0; // the positions the scroll events stored
  SSScrollStats stats;
};

std::map<const SSX*, ScrollState>& states() {
  static std::map<const SSX*, ScrollState> m;
  [[maybe_unused]] static const bool forgets = (SSOnContextFree([](const SSX* c) { m.erase(c); }), true);
  return m;
}
ScrollState& st(const SSX* ctx) { return states()[ctx]; }

const ViewObj* viewOf(SSX* ctx) {
  if (!ctx->curWin || ObjType(ctx, ctx->curWin->view) != SS_TYPE_VIEW) return nullptr;
  return static_cast<const ViewObj*>(ObjPtr(ctx, ctx->curWin->view));
}

int sheetOf(SSX* ctx) {
  const ViewObj* v = viewOf(ctx);
  return v ? v->sheet : 0;
}

bool editing(const SSX* ctx) { return ssLoopState(ctx).cellEdit; }

// The pixel height of the frozen title rows (width of the title columns) shown.
int titleRowsHeight(SSX* ctx) {
  const SSGridView& g = ssGridView(ctx);
  const SSScreenScale& s = ssScreenScale(ctx);
  int h = 0;
  for (int i = 0; i < g.titleRows && size_t(i) < g.rowHeights.size(); ++i)
    h += SSypointtopix(ctx, g.rowHeights[size_t(i)]) + s.rowGap;
  return h;
}
int titleColsWidth(SSX* ctx) {
  const SSGridView& g = ssGridView(ctx);
  const SSScreenScale& s = ssScreenScale(ctx);
  int w = 0;
  for (int i = 0; i < g.titleCols && size_t(i) < g.colWidths.size(); ++i) w += g.colWidths[size_t(i)] * s.charWidth + s.colGap;
  return w;
}

// The rows with changes still to paint before a scroll: the layout marks every row it
// shows for painting, but the rows whose picture the copy kept need it only when
// they had changes before.
std::vector<int32_t> pendingRows(SSX* ctx, const std::vector<int32_t>& rows) {
  std::vector<int32_t> out;
  const int sheet = sheetOf(ctx);
  for (int32_t r : rows)
    if (GetRowChanged(ctx, sheet, r, 0)) out.push_back(r);
  return out;
}
void keptRowsPainted(SSX* ctx, const std::vector<int32_t>& pending) {
  const int sheet = sheetOf(ctx);
  for (int32_t r : ssGridView(ctx).rows)
    if (std::find(pending.begin(), pending.end(), r) == pending.end()) SetRowChanged(ctx, sheet, r, 0, 0);
}

// The double lines after frozen titles: the copy moved their dashes along them, so
// their pixels are cleared and drawn again.
void separators(SSX* ctx) {
  const SSGridView& g = ssGridView(ctx);
  // The two lines are the last two pixels of the titles' band.
  if (g.titleRows) ssClearGridLine(ctx, g.gridLeft, g.gridTop + titleRowsHeight(ctx) - 2, g.workWidth - g.gridLeft, 2);
  if (g.titleCols) ssClearGridLine(ctx, g.gridLeft + titleColsWidth(ctx) - 2, g.gridTop, 2, g.workHeight - g.gridTop);
}

// The whole grid again at the next update pass, or now when the window is shown.
void clearGridAndDraw(SSX* ctx) {
  SSInvalidateLayout(ctx);
  PaintAll(ctx);
  st(ctx).stats.whole = true;
}

}  // namespace

SSScrollStats& ssScrollStats(const SSX* ctx) { return st(ctx).stats; }
void ssForgetScroll(const SSX* ctx) { states().erase(ctx); }
bool ssKeyDriven(const SSX* ctx) { return st(ctx).keyDriven; }
void ssSetKeyDriven(SSX* ctx, bool on) { st(ctx).keyDriven = on; }
void ssThumbsOutOfDate(SSX* ctx) { st(ctx).thumbsStale = true; }

int ScrollGen(SSX* ctx, Coord* at, int axis, int count, int follow) {
  SSWin* w = ctx->curWin;
  if (!w || !at) return 0;
  const SpanList spans = ssViewSpans(ctx, w->view, axis == 0);
  if (spans.empty()) return 0;
  int v = axis == 0 ? at->row : at->col;
  int i = -1;
  for (size_t k = 0; k < spans.size(); ++k)
    if (v >= spans[k].first && v <= spans[k].second) i = int(k);
  int made = 0;
  if (i < 0) {
    if (count == 0) return 0;
    // Off the shown positions: onto the next shown one, which counts as a step.
    for (size_t k = 0; k < spans.size() && i < 0; ++k)
      if (spans[k].first > v) i = int(k);
    if (i >= 0) {
      v = spans[size_t(i)].first;
      if (count > 0) --count, ++made;
    } else {
      i = int(spans.size()) - 1;
      v = spans.back().second;
      if (count < 0) ++count, --made;
    }
  }
  int result = 1;
  for (int n = 0; n < std::abs(count); ++n) {
    if (count > 0) {
      if (v < spans[size_t(i)].second) {
        ++v;
      } else if (size_t(i + 1) < spans.size()) {
        v = spans[size_t(++i)].first;
      } else {
        result = 0;
        break;
      }
      ++made;
    } else {
      if (v > spans[size_t(i)].first) {
        --v;
      } else if (i > 0) {
        v = spans[size_t(--i)].second;
      } else {
        result = 0;
        break;
      }
      --made;
    }
  }
  if (axis == 0)
    at->row = v;
  else
    at->col = int16_t(v);
  if (follow && made != 0) ScrollGen(ctx, &w->openCell, axis, made, 0);
  return result;
}

int ScrollRows(SSX* ctx, int count) {
  SSWin* w = ctx->curWin;
  if (!w) return 0;
  ScrollGen(ctx, &w->topLeft, 0, count, 0);
  // The sliders are set once, by the scroll's own finish.
  ssThumbsOutOfDate(ctx);
  FixUpDownScroll(ctx, count <= 0 ? -1 : 1);
  return 0;
}

int ScrollColumns(SSX* ctx, int count) {
  SSWin* w = ctx->curWin;
  if (!w) return 0;
  ScrollGen(ctx, &w->topLeft, 1, count, 0);
  ssThumbsOutOfDate(ctx);
  FixLeftRightScroll(ctx, count <= 0 ? -1 : 1);
  return 0;
}

namespace {
int page(SSX* ctx, int pages, int axis) {
  SSWin* w = ctx->curWin;
  if (!w) return 0;
  const SSGridView& g = ssGridView(ctx);
  const int screen = axis == 0 ? int(g.rows.size()) : int(g.cols.size());
  const int titles = axis == 0 ? g.titleRows : g.titleCols;
  int amount = (screen - titles) * pages;
  if (amount != -1 && amount != 0 && amount != 1) amount -= pages;
  const Coord before = w->topLeft;
  ScrollGen(ctx, &w->topLeft, axis, amount, 0);
  if (before.row == w->topLeft.row && before.col == w->topLeft.col) return 0;
  if (st(ctx).keyDriven && !editing(ctx)) {
    w->openCell.row = w->topLeft.row;
    w->openCell.col = w->topLeft.col;
  }
  SSInvalidateLayout(ctx);
  ssThumbsOutOfDate(ctx);
  ssLoopState(ctx).displayDirty = true;
  return 0;
}
}  // namespace

int PageRows(SSX* ctx, int pages) { return page(ctx, pages, 0); }
int PageColumns(SSX* ctx, int pages) { return page(ctx, pages, 1); }

int CellOnScreen(SSX* ctx, const Coord* cell) {
  SSWin* w = ctx->curWin;
  if (!w || !cell || cell->sheet != sheetOf(ctx)) return 0;
  const SSGridView& g = ssGridView(ctx);
  auto onList = [&](const auto& list, int first, int value, bool shortList, int lastShown) {
    for (size_t i = size_t(first); i < list.size(); ++i) {
      if (list[i] != value) continue;
      // The last screen line is cut unless it ends the view or the grid ends there.
      if (i + 1 == list.size() && !shortList && value != lastShown && i > size_t(first)) return false;
      return true;
    }
    return false;
  };
  const SpanList rows = ssViewSpans(ctx, w->view, true), cols = ssViewSpans(ctx, w->view, false);
  const int lastRow = rows.empty() ? 0 : rows.back().second, lastCol = cols.empty() ? 0 : cols.back().second;
  return onList(g.rows, g.titleRows, cell->row, g.rowsShort, lastRow) &&
         onList(g.cols, g.titleCols, cell->col, g.colsShort, lastCol);
}

void SetTopLeft(SSX* ctx) {
  SSWin* w = ctx->curWin;
  if (!w) return;
  const uint32_t view = w->view;
  const SSGridView& g = ssGridView(ctx);
  auto onScreen = [&](const auto& list, int first, int value) {
    return std::find(list.begin() + std::min<long>(first, long(list.size())), list.end(), value) != list.end();
  };
  if (!RowVisible(ctx, w->openCell.row, view) || !onScreen(g.rows, g.titleRows, w->openCell.row)) {
    int r = std::max(0, w->openCell.row - 1);
    while (r < SS_LAST_ROW + 1 && !RowVisible(ctx, r, view)) ++r;
    if (r > SS_LAST_ROW)
      for (r = SS_LAST_ROW; r > 0 && !RowVisible(ctx, r, view);) --r;
    w->topLeft.row = r;
  }
  if (!ColVisible(ctx, w->openCell.col, view) || !onScreen(g.cols, g.titleCols, w->openCell.col)) {
    int c = std::max(0, w->openCell.col - 1);
    while (c < SS_LAST_COL + 1 && !ColVisible(ctx, c, view)) ++c;
    if (c > SS_LAST_COL)
      for (c = SS_LAST_COL; c > 0 && !ColVisible(ctx, c, view);) --c;
    w->topLeft.col = int16_t(c);
  }
}

void CheckGoto(SSX* ctx, int) {
  SSWin* w = ctx->curWin;
  if (!w) return;
  if (w->openCell.sheet == sheetOf(ctx) && CellOnScreen(ctx, &w->openCell)) return;
  if (w->openCell.sheet != sheetOf(ctx)) {
    const Coord cursor = w->openCell;
    w->curSheet = cursor.sheet;
    LoadView(ctx, "", cursor.sheet);
    SSPlatesDisplayIsOutOfDate(ctx, 1);
    w->openCell = cursor;
  }
  SSInvalidateLayout(ctx);
  ssLoopState(ctx).displayDirty = true;
  ssThumbsOutOfDate(ctx);
  ssVfyWindow(ctx, 0);
  if (!CellOnScreen(ctx, &w->openCell)) SetTopLeft(ctx);
}

int GotoPlace(SSX* ctx, int col, int row, int sheet, int force) {
  SSWin* w = ctx->curWin;
  if (!w || !ctx->doc) return 1;
  if (col < 0) col = ctx->doc->maxCol;
  if (row < 0) row = ctx->doc->maxRow;
  if (sheet < 0) sheet = ctx->doc->maxSheet;
  const uint32_t view = w->view;
  if (!force && ((!RowVisible(ctx, row, view) && !IsTitleRow(ctx, row, view)) ||
                 (!ColVisible(ctx, col, view) && !IsTitleCol(ctx, col, view))))
    return 1;
  NoteGoto(ctx, 0, 52, col, row, sheet);
  UnDrawOpen(ctx, 1);
  w->openCell = Coord{row, int16_t(col), int16_t(sheet)};
  if (!CellOnScreen(ctx, &w->openCell)) CheckGoto(ctx, 0);
  if (!editing(ctx)) {
    char name[64];
    const Rng one{row, row, int16_t(col), int16_t(sheet), int16_t(col), int16_t(sheet)};
    DspOneRange(ctx, &one, name, sizeof name);
    ssPokeDialogs(ctx, 10301, name);
  }
  ssLoopState(ctx).displayDirty = true;
  return 0;
}

int CoordState(SSX* ctx, const Coord* cell) {
  const uint32_t id = GetCell(ctx, cell->col, cell->row, cell->sheet);
  const CellObj* c = id ? CellPtr(ctx, id) : nullptr;
  return c ? int(c->kind) : int(SS_KIND_BLANK);
}

int CoordNull(SSX* ctx, const Coord* cell) {
  const uint32_t id = GetCell(ctx, cell->col, cell->row, cell->sheet);
  const CellObj* c = id ? CellPtr(ctx, id) : nullptr;
  if (!c) return 1;
  return c->kind == SS_KIND_BLANK && SS_GET_CELL_STYLE_CP(ctx, c) == 2 && SS_GET_CELL_HALIGN_CP(ctx, c) == 0 &&
         SS_GET_CELL_VISIB_CP(ctx, c) == 0;
}

void ssSetGotoText(SSX* ctx, const char* text) { st(ctx).gotoText = text ? text : ""; }

namespace {

// The history's entries as the document keeps them: 52 bytes each.
constexpr int kGotoEntry = 52, kGotoMax = 20, kPlaceGoto = 52;
struct GotoEntry {
  int32_t row;
  int16_t col, sheet;
  int32_t toRow;
  int16_t toCol, toSheet;
  uint8_t direction, mode;
  char text[34];
};
static_assert(sizeof(GotoEntry) == kGotoEntry);

uint32_t gotoList(SSX* ctx) {
  if (!ArrayHdr(ctx, ctx->doc->gotoList)) {
    ctx->doc->gotoList = xMakeArray(ctx, kGotoEntry, 0, 0, 0, 0, 0);
    ctx->doc->gotoPos = -1;
  }
  return ctx->doc->gotoList;
}

bool shownCell(SSX* ctx, const Coord& at) { return isCellReallyVisible(ctx, &at, 0); }

// Whether a cell meets a scan's mode (the modes that test one cell at a time).
bool meets(SSX* ctx, const Coord& at, int mode) {
  const uint32_t id = GetCell(ctx, at.col, at.row, at.sheet);
  CellObj* c = id ? CellPtr(ctx, id) : nullptr;
  if (!c || !shownCell(ctx, at)) return false;
  const bool obsolete = c->hasFlag(CELL_F_OBS);
  if (mode != 103 && obsolete && ctx->doc->calcMode == 1) {
    CalcCell(ctx, id, at.col, at.row, at.sheet);
    c = CellPtr(ctx, id);
  }
  const int k = c->kind;
  switch (mode) {
    case 50: return (k >= 104 && k <= 113) || (k >= 115 && k <= 117) || k == 205 || ((k == 100 || k == 101) && c->hasFlag(CELL_F_OBS));
    case 103: return obsolete;
    case 104: return k == 104 || (k >= 108 && k <= 113) || (k >= 115 && k <= 117);
    case 105: return k == 105 || k == 205;
    case 106:
    case 107: return k == mode;
    case 201: {
      const std::string& want = st(ctx).gotoText;
      if (want.empty()) return false;
      char text[SS_FIND_TEXT + 1] = "";
      if (k == SS_KIND_NUMBER || k == SS_KIND_FORM_NUM) {
        char* end = nullptr;
        std::strtod(want.c_str(), &end);
        if (!end || *end) return false;  // only a text that reads in full as a number
        getCellStr(ctx, text, id, k, 0);
      } else if (k == SS_KIND_FORM_TEXT || (k >= SS_KIND_TEXT && k <= SS_KIND_FILE_TEXT2)) {
        ssNewDspStr(ctx, id, text, sizeof text, 0);
      } else {
        return false;
      }
      return strdexNC(text, want.c_str()) >= 0;
    }
    default: return false;
  }
}

// The next mark in reading order from the start (direction 0: the previous one).
bool nextMark(SSX* ctx, const Coord& start, int direction, Coord* out) {
  const int n = InfoMarks(ctx, 0);
  bool found = false;
  Rng best{};
  for (int i = 0; i < n; ++i) {
    Rng m{};
    if (GetMark(ctx, 0, i, &m) != 0) continue;
    const int r = std::max(m.row1, 0), c = std::max<int>(m.col1, 0);
    const bool after = r > start.row || (r == start.row && c > start.col);
    const bool before = r < start.row || (r == start.row && c < start.col);
    if (direction ? !after : !before) continue;
    const int br = std::max(best.row1, 0), bc = std::max<int>(best.col1, 0);
    const bool nearer = !found || (direction ? (r < br || (r == br && c < bc)) : (r > br || (r == br && c > bc)));
    if (nearer) best = m, found = true;
  }
  if (found) *out = Coord{std::max(best.row1, 0), int16_t(std::max<int>(best.col1, 0)), best.sheet1};
  return found;
}

}  // namespace

void NoteGoto(SSX* ctx, int direction, int mode, int col, int row, int sheet) {
  SSWin* w = ctx->curWin;
  if (!w) return;
  const uint32_t list = gotoList(ctx);
  if (ctx->doc->gotoPos >= kGotoMax - 1) {
    RmvElement(ctx, list, 0);
    ctx->doc->gotoPos = kGotoMax - 1;
  } else {
    ++ctx->doc->gotoPos;
  }
  GotoEntry e{};
  e.row = w->openCell.row;
  e.col = w->openCell.col;
  e.sheet = w->openCell.sheet;
  if (mode == kPlaceGoto) {
    e.toRow = row;
    e.toCol = int16_t(col);
    e.toSheet = int16_t(sheet);
  }
  e.direction = uint8_t(direction);
  e.mode = uint8_t(mode);
  std::snprintf(e.text, sizeof e.text, "%s", st(ctx).gotoText.c_str());
  // The entries after the index are the ones stepped back over: a new goto replaces them.
  while (zSizeArray(ctx, list) > ctx->doc->gotoPos) RmvElement(ctx, list, zSizeArray(ctx, list) - 1);
  zWriteArray(ctx, list, -1, &e);
}

int GotoScan(SSX* ctx, int direction, int mode) {
  SSWin* w = ctx->curWin;
  if (!w) return 0;
  const Coord cursor = w->openCell;
  if (cursor.sheet < 0 || cursor.sheet >= ctx->doc->nPlates) return 0;
  NoteGoto(ctx, direction, mode, 0, 0, 0);
  const PlateInfo& p = ctx->doc->plates[cursor.sheet];
  const bool sheetOnly = mode == 0 || mode == 1;
  const int lastRow = sheetOnly ? std::max(p.maxRow, p.maxRow2) : ctx->doc->maxRow;
  const int lastCol = sheetOnly ? std::max(p.maxCol, p.maxCol2) : ctx->doc->maxCol;
  int result = 0;
  auto finish = [&](int r) {
    ssPokeMarks(ctx);
    return r;
  };
  if (mode == 1) {
    // The far end: the first cell from the sheet's edge back towards the cursor that
    // holds something and is shown, else the edge itself.
    Coord at = cursor;
    const bool horizontal = direction < 2;
    const int from = direction == 0 ? 0 : direction == 1 ? lastCol : direction == 2 ? 0 : lastRow;
    const int edge = direction == 0 ? 0 : direction == 1 ? SS_LAST_COL : direction == 2 ? 0 : SS_LAST_ROW;
    const int here = horizontal ? cursor.col : cursor.row;
    const int step = direction == 0 || direction == 2 ? 1 : -1;
    // Already at or past where the scan begins: nothing moves.
    if (step < 0 && here >= from) return finish(0);
    int target = edge;
    for (int v = from; step > 0 ? v < here : v > here; v += step) {
      if (horizontal)
        at.col = int16_t(v);
      else
        at.row = v;
      if (!CoordNull(ctx, &at) && shownCell(ctx, at)) {
        target = v;
        break;
      }
    }
    if (horizontal)
      w->openCell.col = int16_t(target);
    else
      w->openCell.row = target;
    return finish(0);
  }
  if (mode == 51) {
    Coord to{};
    if (!nextMark(ctx, cursor, direction, &to)) return finish(0);
    w->openCell = to;
    return finish(1);
  }
  // Steps one cell along the scan; false past its end.
  Coord at = cursor;
  auto step = [&]() {
    switch (direction) {
      case 0:
        if (at.col > 0) {
          --at.col;
          return true;
        }
        if (sheetOnly || at.row == 0) return false;
        --at.row;
        at.col = int16_t(lastCol);
        return true;
      case 1:
        if (at.col < lastCol) {
          ++at.col;
          return true;
        }
        if (sheetOnly || at.row >= lastRow) return false;
        ++at.row;
        at.col = 0;
        return true;
      case 2:
        if (at.row == 0) return false;
        --at.row;
        return true;
      default:
        if (at.row >= lastRow) return false;
        ++at.row;
        return true;
    }
  };
  if (mode == 0) {
    // The edge of a block: from an empty cell (or before one) the first filled shown
    // cell, else the last filled one before the first empty shown cell.
    if (!step()) {
      return finish(0);
    }
    const bool fromEmpty = CoordState(ctx, &cursor) == SS_KIND_BLANK || CoordState(ctx, &at) == SS_KIND_BLANK;
    Coord last = at;
    for (;;) {
      if (!shownCell(ctx, at)) {
        if (!step()) break;
        continue;
      }
      const bool empty = CoordState(ctx, &at) == SS_KIND_BLANK;
      if (fromEmpty && !empty) {
        w->openCell = at;
        return finish(1);
      }
      if (!fromEmpty && empty) {
        w->openCell = last;
        return finish(1);
      }
      last = at;
      if (!step()) break;
    }
    // Not found: the last cell of the scan.
    if (direction == 0) w->openCell.col = 0;
    if (direction == 1) w->openCell.col = int16_t(lastCol);
    if (direction == 2) w->openCell.row = 0;
    if (direction == 3) w->openCell.row = lastRow;
    return finish(0);
  }
  while (step()) {
    if (meets(ctx, at, mode)) {
      w->openCell = at;
      result = 1;
      break;
    }
  }
  return finish(result);
}

void GotoUndo(SSX* ctx) {
  SSWin* w = ctx->curWin;
  if (!w) return;
  const uint32_t list = gotoList(ctx);
  if (ctx->doc->gotoPos < 0 || zSizeArray(ctx, list) == 0) {
    if (KvDisplayIsOpen()) gdk_beep();
    return;
  }
  GotoEntry e{};
  std::memcpy(&e, ReadArrayP(ctx, list, ctx->doc->gotoPos), sizeof e);
  w->openCell = Coord{e.row, e.col, e.sheet};
  --ctx->doc->gotoPos;
  if (!CellOnScreen(ctx, &w->openCell)) CheckGoto(ctx, 0);
}

int GotoRedo(SSX* ctx) {
  SSWin* w = ctx->curWin;
  if (!w) return 0;
  const uint32_t list = gotoList(ctx);
  const int n = zSizeArray(ctx, list);
  if (n == 0) {
    bellmsg(ctx, 20502);
    return 0;
  }
  const int index = std::clamp(ctx->doc->gotoPos < 0 ? 0 : ctx->doc->gotoPos, 0, n - 1);
  GotoEntry e{};
  std::memcpy(&e, ReadArrayP(ctx, list, index), sizeof e);
  st(ctx).gotoText = std::string(e.text, strnlen(e.text, sizeof e.text));
  if (e.mode == kPlaceGoto) {
    w->openCell = Coord{e.toRow < 0 ? ctx->doc->maxRow : e.toRow, e.toCol < 0 ? ctx->doc->maxCol : e.toCol,
                        e.toSheet < 0 ? ctx->doc->maxSheet : e.toSheet};
  } else if (!GotoScan(ctx, e.direction, e.mode)) {
    infomsg(ctx, 20500, "");
  }
  if (!CellOnScreen(ctx, &w->openCell)) CheckGoto(ctx, 0);
  return 0;
}

int VtOpen(SSX* ctx, Coord* cursor, Coord* topLeft, int count, int* onScreen) {
  const int result = ScrollGen(ctx, cursor, 0, count, 0);
  if (CellOnScreen(ctx, cursor)) {
    *onScreen = 1;
    return result;
  }
  *onScreen = 0;
  return ScrollGen(ctx, topLeft, 0, count, 0);
}

int HsOpen(SSX* ctx, Coord* at, int count) { return ScrollGen(ctx, at, 1, count, 0); }

// ---- the fast repaint ----------------------------------------------------------

void ShiftScreenRows(SSX* ctx, int n) {
  SSGridView& g = ssGridView(ctx);
  const int R = int(g.rows.size()), C = int(g.cols.size()), first = g.titleRows;
  if (n == 0 || R <= first) return;
  auto shift = [&](auto& v, int stride, int offset) {
    // Rows of the scrolling part only: index first .. R-1 (offset rows before the map).
    using T = typename std::decay_t<decltype(v)>::value_type;
    const int rows = R - first;
    std::vector<T> old(v.begin() + long((first + offset) * stride), v.begin() + long((R + offset) * stride));
    for (int r = 0; r < rows; ++r) {
      const int from = r + n;
      for (int c = 0; c < stride; ++c)
        v[size_t((first + offset + r) * stride + c)] = from >= 0 && from < rows ? old[size_t(from * stride + c)] : T{};
    }
  };
  if (g.cellMap.size() >= size_t(R * C)) shift(g.cellMap, C, 0);
  if (g.attrMap.size() >= size_t(R * C)) shift(g.attrMap, C, 0);
  // The region states have the title row and column: rows are index + 1.
  if (g.regionState.size() >= size_t((R + 1) * (C + 1))) {
    shift(g.regionState, C + 1, 1);
    // The gap above the new first scrolling row stayed behind with the titles but for
    // its last pixel row, which came along: that row is put back, and the gap counts
    // as not inverted.
    if (n > 0)
      for (int c = 0; c <= C; ++c) {
        uint8_t& b = g.regionState[size_t((first + 1) * (C + 1) + c)];
        if (c > 0 && (b & (RS_TOP | RS_CORNER))) {
          const SSScreenScale& s = ssScreenScale(ctx);
          int x = 0, w = 0, y = 0, h = 0;
          CoordToXY(ctx, first, c - 1, &x, &w, &y, &h);
          if (b & RS_TOP) ssInvertRect(ctx, x + 1, y, w - s.colGap, 1);
          if (b & RS_CORNER) ssInvertRect(ctx, x + 1 - s.colGap, y, s.colGap, 1);
        }
        b &= uint8_t(~(RS_TOP | RS_CORNER));
      }
  }
}

void ShiftScreenCols(SSX* ctx, int n) {
  SSGridView& g = ssGridView(ctx);
  const int R = int(g.rows.size()), C = int(g.cols.size()), first = g.titleCols;
  if (n == 0 || C <= first) return;
  auto shift = [&](auto& v, int stride, int rows, int offset) {
    using T = typename std::decay_t<decltype(v)>::value_type;
    const int cols = C - first;
    for (int r = 0; r < rows; ++r) {
      const size_t base = size_t(r * stride + first + offset);
      std::vector<T> old(v.begin() + long(base), v.begin() + long(base) + cols);
      for (int c = 0; c < cols; ++c) {
        const int from = c + n;
        v[base + size_t(c)] = from >= 0 && from < cols ? old[size_t(from)] : T{};
      }
    }
  };
  if (g.cellMap.size() >= size_t(R * C)) shift(g.cellMap, C, R, 0);
  if (g.attrMap.size() >= size_t(R * C)) shift(g.attrMap, C, R, 0);
  if (g.regionState.size() >= size_t((R + 1) * (C + 1))) {
    shift(g.regionState, C + 1, R + 1, 1);
    if (n > 0)
      for (int r = 0; r <= R; ++r) {
        uint8_t& b = g.regionState[size_t(r * (C + 1) + first + 1)];
        if (r > 0 && (b & (RS_LEFT | RS_CORNER))) {
          const SSScreenScale& s = ssScreenScale(ctx);
          int x = 0, w = 0, y = 0, h = 0;
          CoordToXY(ctx, r - 1, first, &x, &w, &y, &h);
          if (b & RS_LEFT) ssInvertRect(ctx, x, y + 1, 1, h - s.rowGap);
          if (b & RS_CORNER) ssInvertRect(ctx, x, y + 1 - s.rowGap, 1, s.rowGap);
        }
        b &= uint8_t(~(RS_LEFT | RS_CORNER));
      }
  }
}

namespace {

// The copy, the most work of a scroll for the server, is sent at once: the server
// moves the picture while the band that came into view is worked out here.
void startCopy(GdkDrawable* d) { gdk_display_flush(gdk_drawable_get_display(d)); }

}  // namespace

void SSUpDownScroll(SSX* ctx, int pixels, int dir) {
  GdkDrawable* d = ssGridDrawable(ctx);
  const SSGridView& g = ssGridView(ctx);
  if (!d || pixels <= 0) return;
  const int top = g.gridTop + titleRowsHeight(ctx), height = g.workHeight - top - pixels;
  if (height <= 0) return;
  GdkGC* gc = SSCopyingGC(ctx, d);
  // The row titles move with their rows: the copy spans the whole width.
  if (dir == 1)
    gdk_draw_drawable(d, gc, d, 0, top + pixels, 0, top, g.workWidth, height);
  else
    gdk_draw_drawable(d, gc, d, 0, top, 0, top + pixels, g.workWidth, height);
  startCopy(d);
}

void SSLeftRightScroll(SSX* ctx, int pixels, int dir) {
  GdkDrawable* d = ssGridDrawable(ctx);
  const SSGridView& g = ssGridView(ctx);
  if (!d || pixels <= 0) return;
  const int left = g.gridLeft + titleColsWidth(ctx), width = g.workWidth - left - pixels;
  if (width <= 0) return;
  GdkGC* gc = SSCopyingGC(ctx, d);
  // The column titles move with their columns: the copy spans the whole height.
  if (dir == 1)
    gdk_draw_drawable(d, gc, d, left + pixels, 0, left, 0, width, g.workHeight);
  else
    gdk_draw_drawable(d, gc, d, left, 0, left + pixels, 0, width, g.workHeight);
  startCopy(d);
}

namespace {

// The shared steps of both directions: the old lines, the new layout, and how many
// lines left (n) with their pixels (D), or -1 when the grid must be drawn whole.
template <typename Lines, typename Size>
int linesLeft(const Lines& before, int firstOld, const Lines& after, int firstNew, int dir, Size size, int* pixels) {
  *pixels = 0;
  if (int(before.size()) <= firstOld || int(after.size()) <= firstNew) return -1;
  const auto newFirst = after[size_t(firstNew)], oldFirst = before[size_t(firstOld)];
  if (newFirst == oldFirst) return 0;
  int n = 0;
  if (dir >= 1) {
    // Forward: the old lines before the new first scrolling line left at the top.
    const int scrolling = int(before.size()) - firstOld;
    for (size_t i = size_t(firstOld); i < before.size() && before[i] != newFirst && n < scrolling; ++i) {
      *pixels += size(before[i]);
      ++n;
    }
    if (n >= scrolling) return -1;
  } else {
    // Back: the new lines before the old first scrolling line came in at the top.
    const int scrolling = int(after.size()) - firstNew;
    for (size_t i = size_t(firstNew); i < after.size() && after[i] != oldFirst && n < scrolling; ++i) {
      *pixels += size(after[i]);
      ++n;
    }
    if (n >= scrolling) return -1;
  }
  return n;
}

}  // namespace

namespace {

// A window on the display scrolls by copying; one that is not is laid out anew at the
// next update pass.
bool canCopy(SSX* ctx) {
  st(ctx).stats = {};
  if (ctx->curWin && ssGridDrawable(ctx)) return true;
  SSInvalidateLayout(ctx);
  return false;
}

// After the band: the lines after frozen titles, the rows kept, the selection, the
// cursor and the sliders.
void finishScroll(SSX* ctx, const std::vector<int32_t>& pending, bool copied) {
  if (copied) {
    separators(ctx);
    keptRowsPainted(ctx, pending);
  }
  DspMarked(ctx);
  DrawOpen(ctx, 0);
  NewThumbs(ctx);
}

}  // namespace

int FixUpDownScroll(SSX* ctx, int dir) {
  if (!canCopy(ctx)) return 0;
  SSWin* w = ctx->curWin;
  SSScrollStats& stats = st(ctx).stats;
  SSGridView& g = ssGridView(ctx);
  const std::vector<int32_t> oldRows = g.rows;
  const int oldTitles = g.titleRows;
  UnDrawOpen(ctx, 1);
  const std::vector<int32_t> pending = pendingRows(ctx, oldRows);
  ssVfyWindow(ctx, 1);
  if (g.titleRows != oldTitles || g.cols.empty()) {
    clearGridAndDraw(ctx);
    return 0;
  }
  const uint32_t view = w->view;
  int D = 0;
  const int n = linesLeft(oldRows, oldTitles, g.rows, g.titleRows, dir,
                          [&](int32_t r) { return getRowPixelHeight(ctx, view, r); }, &D);
  if (n < 0) {
    clearGridAndDraw(ctx);
    return 0;
  }
  if (n > 0) {
    SSUpDownScroll(ctx, D, dir >= 1 ? 1 : -1);
    ShiftScreenRows(ctx, dir >= 1 ? n : -n);
    const int top = g.gridTop + titleRowsHeight(ctx);
    // The band: the D pixels that came free above, or below the picture that moved
    // (with the rest of a last row that was cut).
    const int y0 = dir >= 1 ? g.workHeight - D : top, y1 = dir >= 1 ? g.workHeight : top + D;
    SSRepairExpose(ctx, 0, y0, g.workWidth, y1 - y0);
    stats.bandRows = ssGridLastRepairRows(ctx);
  }
  finishScroll(ctx, pending, n > 0);
  return 0;
}

int FixLeftRightScroll(SSX* ctx, int dir) {
  if (!canCopy(ctx)) return 0;
  SSWin* w = ctx->curWin;
  SSScrollStats& stats = st(ctx).stats;
  SSGridView& g = ssGridView(ctx);
  const std::vector<int16_t> oldCols = g.cols;
  const int32_t oldFirstRow = g.rows.size() > size_t(g.titleRows) ? g.rows[size_t(g.titleRows)] : -1;
  const int oldTitles = g.titleCols;
  UnDrawOpen(ctx, 1);
  const std::vector<int32_t> pending = pendingRows(ctx, g.rows);
  ssVfyWindow(ctx, 1);
  const int32_t newFirstRow = g.rows.size() > size_t(g.titleRows) ? g.rows[size_t(g.titleRows)] : -1;
  if (g.titleCols != oldTitles || newFirstRow != oldFirstRow || g.rows.empty()) {
    clearGridAndDraw(ctx);
    return 0;
  }
  const uint32_t view = w->view;
  int D = 0;
  const int n = linesLeft(oldCols, oldTitles, g.cols, g.titleCols, dir,
                          [&](int16_t c) { return getColPixelWidth(ctx, view, c); }, &D);
  if (n < 0) {
    clearGridAndDraw(ctx);
    return 0;
  }
  if (n > 0) {
    SSLeftRightScroll(ctx, D, dir >= 1 ? 1 : -1);
    ShiftScreenCols(ctx, dir >= 1 ? n : -n);
    const int left = g.gridLeft + titleColsWidth(ctx);
    const int x0 = dir >= 1 ? g.workWidth - D : left, x1 = dir >= 1 ? g.workWidth : left + D;
    SSRepairExpose(ctx, x0, 0, x1 - x0, g.workHeight);
    stats.bandCols = n;
  }
  finishScroll(ctx, pending, n > 0);
  return 0;
}

// ---- the scroll bars ---------------------------------------------------------

namespace {

// The pixel location of a row (column) in the sheet: the sizes of the shown ones
// before it.
// A view without frozen titles answers from its document positions, which sum the
// same sizes (the columns' only at 100 %, where the sheet's widths are not zoomed).
bool placesAnswer(SSX* ctx, bool rows) {
  const ViewObj* v = viewOf(ctx);
  if (!v || !v->docPosTable || (rows ? v->nTitleRows : v->nTitleCols)) return false;
  if (!rows && ctx->doc && ctx->doc->zoom > 0 && ctx->doc->zoom != 100) return false;
  ssUpdateRowColDocPosition(ctx, ctx->curWin->view);
  return true;
}

int rowLoc(SSX* ctx, int row) {
  const uint32_t view = ctx->curWin->view;
  if (row >= 0 && row <= SS_LAST_ROW && placesAnswer(ctx, true)) return ssConvertRowToLoc(ctx, view, row);
  int y = 0;
  for (const auto& [a, b] : ssViewSpans(ctx, view, true))
    for (int r = a; r <= b && r < row; ++r) y += getRowPixelHeight(ctx, view, r);
  return y;
}
int colLoc(SSX* ctx, int col) {
  const uint32_t view = ctx->curWin->view;
  if (col >= 0 && col <= SS_LAST_COL && placesAnswer(ctx, false)) return ssConvertColToLoc(ctx, view, col);
  int x = 0;
  for (const auto& [a, b] : ssViewSpans(ctx, view, false))
    for (int c = a; c <= b && c < col; ++c) x += getColPixelWidth(ctx, view, c);
  return x;
}

}  // namespace

void Dimensions(SSX* ctx, int* width, int* height, int* left, int* top) {
  *width = *height = *left = *top = 0;
  SSWin* w = ctx->curWin;
  const ViewObj* v = viewOf(ctx);
  if (!w || !v) return;
  const SSGridView& g = ssGridView(ctx);
  const int tw = titleColsWidth(ctx), th = titleRowsHeight(ctx);
  *left = SSxpixtomil(ctx, std::max(0, colLoc(ctx, w->topLeft.col) - tw));
  *top = SSypixtomil(ctx, std::max(0, rowLoc(ctx, w->topLeft.row) - th));
  const PlateInfo* p = v->sheet >= 0 && v->sheet < ctx->doc->nPlates ? &ctx->doc->plates[v->sheet] : nullptr;
  int lastCol = p ? std::max(p->maxCol, p->maxCol2) : 0, lastRow = p ? std::max(p->maxRow, p->maxRow2) : 0;
  if (g.cols.size() >= 2) lastCol = std::max<int>(lastCol, g.cols[g.cols.size() - 2]);
  if (g.rows.size() >= 2) lastRow = std::max<int>(lastRow, g.rows[g.rows.size() - 2]);
  const SSScreenScale& s = ssScreenScale(ctx);
  // One default column (row) beyond the used area is always reachable.
  *width = SSxpixtomil(ctx, colLoc(ctx, lastCol) + getColPixelWidth(ctx, w->view, lastCol) - tw) +
           SSxpixtomil(ctx, s.charWidth * v->defColWidth);
  *height = SSypixtomil(ctx, rowLoc(ctx, lastRow) + getRowPixelHeight(ctx, w->view, lastRow) - th) +
            SSypixtomil(ctx, SSypointtopix(ctx, v->defRowHeight));
}

void ss_modify_scrollbar(GtkWidget* bar, double lower, double upper, double value, double pageSize, double step,
                         double pageIncrement) {
  if (!bar || !GTK_IS_RANGE(bar)) return;
  GtkAdjustment* a = gtk_range_get_adjustment(GTK_RANGE(bar));
  // A bar that already shows these values is not drawn again.
  if (a->lower == lower && a->upper == upper && a->value == value && a->page_size == pageSize &&
      a->step_increment == step && a->page_increment == pageIncrement)
    return;
  const bool onlyValue = a->lower == lower && a->upper == upper && a->page_size == pageSize &&
                         a->step_increment == step && a->page_increment == pageIncrement;
  // Away from both ends, where the arrows keep their look, only the slider moves.
  const double last = upper - pageSize;
  const bool inside = onlyValue && a->value > lower && a->value < last && value > lower && value < last;
  GtkRange* range = GTK_RANGE(bar);
  gint oldStart = 0, oldEnd = 0;
  if (inside) gtk_range_get_slider_range(range, &oldStart, &oldEnd);
  a->lower = lower;
  a->upper = upper;
  a->value = value;
  a->page_size = pageSize;
  a->step_increment = step;
  a->page_increment = pageIncrement;
  // A new value alone: the bar lays its slider out again and draws it only when it
  // moved by a pixel (a one-row scroll of a long sheet mostly does not). Other
  // changes redraw the bar. The task hears neither: it listens to the user's moves
  // ("change-value"), not to the adjustment.
  if (inside && bar->window) {
    // The bar would draw itself whole once the slider moved by a pixel: trough,
    // arrows and slider. Only the strip the slider left and the one it took change,
    // so the bar hears the new value without its own handler and that strip alone is
    // drawn again, to the same pixels.
    g_signal_handlers_block_matched(a, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, range);
    gtk_adjustment_value_changed(a);
    g_signal_handlers_unblock_matched(a, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, range);
    range->need_recalc = TRUE;
    gint start = 0, end = 0;
    gtk_range_get_slider_range(range, &start, &end);
    // A bar not on the screen is drawn whole when it is shown again.
    if ((start == oldStart && end == oldEnd) || !gtk_widget_is_drawable(bar)) return;
    const int from = std::min(start, oldStart), to = std::max(end, oldEnd);
    const GtkAllocation& at = bar->allocation;
    const bool vertical = gtk_orientable_get_orientation(GTK_ORIENTABLE(bar)) == GTK_ORIENTATION_VERTICAL;
    // The slider's ends are counted from the bar's own corner.
    const GdkRectangle strip = vertical ? GdkRectangle{at.x, at.y + from, at.width, to - from}
                                        : GdkRectangle{at.x + from, at.y, to - from, at.height};
    // Drawn now, straight to the bar: an invalidated strip would be exposed through
    // the whole frame, each of its widgets asked whether the strip meets it.
    GdkEventExpose e{};
    e.type = GDK_EXPOSE;
    e.window = bar->window;
    e.send_event = TRUE;
    e.area = strip;
    e.region = gdk_region_rectangle(&strip);
    gtk_widget_send_expose(bar, reinterpret_cast<GdkEvent*>(&e));
    gdk_region_destroy(e.region);
    return;
  }
  if (onlyValue) gtk_adjustment_value_changed(a);
  else gtk_adjustment_changed(a);
}

void NewThumbs(SSX* ctx) {
  SSWin* w = ctx->curWin;
  SSFrame* f = ssFrame(ctx);
  if (!w || !f || !f->window) return;
  ScrollState& s = st(ctx);
  const Coord tl = w->topLeft;
  if (!s.thumbsStale && tl.row == s.thumbsFor.row && tl.col == s.thumbsFor.col && tl.sheet == s.thumbsFor.sheet) return;
  s.thumbsFor = tl;
  int W = 0, H = 0, L = 0, T = 0;
  Dimensions(ctx, &W, &H, &L, &T);
  const SSGridView& g = ssGridView(ctx);
  const int vpage = std::max(1, SSypixtomil(ctx, g.workHeight) - SSypixtomil(ctx, g.gridTop + titleRowsHeight(ctx)));
  const int hpage = std::max(1, SSxpixtomil(ctx, g.workWidth) - SSxpixtomil(ctx, g.gridLeft + titleColsWidth(ctx)));
  ss_modify_scrollbar(f->vscroll, 0, std::max(H, T + vpage), T, vpage, -1, vpage);
  ss_modify_scrollbar(f->hscroll, 0, std::max(W, L + hpage), L, hpage, -1, hpage);
  s.lastH = s.sliderH = L;
  s.lastV = s.sliderV = T;
  s.thumbsStale = false;
}

int ScrollCount(SSX* ctx, int to, int from, int columns) {
  SSWin* w = ctx->curWin;
  if (!w) return 0;
  const SpanList spans = ssViewSpans(ctx, w->view, columns == 0);
  std::vector<int32_t> runs;
  for (const auto& [a, b] : spans) runs.push_back(a), runs.push_back(b);
  const int n = int(spans.size());
  return GetIndxFromStart(ctx, to, runs.data(), n) - GetIndxFromStart(ctx, from, runs.data(), n);
}

int GetIndxFromStart(SSX*, int number, const int32_t* runs, int count) {
  int before = 0;
  for (int i = 0; i < count; ++i) {
    const int a = runs[2 * i], b = runs[2 * i + 1];
    if (number >= a && number <= b) return before + number - a + 1;
    before += b - a + 1;
  }
  return before;
}

int SSReadThumbs(SSX* ctx) {
  SSWin* w = ctx->curWin;
  if (!w) return 0;
  ScrollState& s = st(ctx);
  const bool movedH = s.sliderH != s.lastH, movedV = s.sliderV != s.lastV;
  s.lastH = s.sliderH;
  s.lastV = s.sliderV;
  const uint32_t view = w->view;
  // The cell at the sliders' document position.
  const int px = SSxmiltopix(ctx, s.sliderH) + titleColsWidth(ctx);
  const int py = SSymiltopix(ctx, s.sliderV) + titleRowsHeight(ctx);
  int col = 0, row = 0;
  {
    int x = 0;
    bool found = false;
    for (const auto& [a, b] : ssViewSpans(ctx, view, false)) {
      for (int c = a; c <= b && !found; ++c) {
        col = c;
        x += getColPixelWidth(ctx, view, c);
        found = x > px;
      }
      if (found) break;
    }
  }
  {
    int y = 0;
    bool found = false;
    for (const auto& [a, b] : ssViewSpans(ctx, view, true)) {
      for (int r = a; r <= b && !found; ++r) {
        row = r;
        y += getRowPixelHeight(ctx, view, r);
        found = y > py;
      }
      if (found) break;
    }
  }
  int result = 0;
  if (movedH && col != w->topLeft.col) {
    result = ScrollColumns(ctx, ScrollCount(ctx, col, w->topLeft.col, 1));
    s.thumbsStale = true;
  }
  if (movedV && row != w->topLeft.row) {
    result = ScrollRows(ctx, ScrollCount(ctx, row, w->topLeft.row, 0));
    s.thumbsStale = true;
  }
  return result;
}

namespace {

// GTK's scroll types as the scrolling types of the scroll-bar record.
int scrollingType(int gtkType) {
  switch (gtkType) {
    case GTK_SCROLL_STEP_BACKWARD:
    case GTK_SCROLL_STEP_UP:
    case GTK_SCROLL_STEP_LEFT: return 4;
    case GTK_SCROLL_STEP_FORWARD:
    case GTK_SCROLL_STEP_DOWN:
    case GTK_SCROLL_STEP_RIGHT: return 3;
    case GTK_SCROLL_PAGE_BACKWARD:
    case GTK_SCROLL_PAGE_UP:
    case GTK_SCROLL_PAGE_LEFT: return 6;
    case GTK_SCROLL_PAGE_FORWARD:
    case GTK_SCROLL_PAGE_DOWN:
    case GTK_SCROLL_PAGE_RIGHT: return 5;
    default: return 2;
  }
}

int moved(GtkRange* range, int type, double value, SSX* ctx, bool vertical) {
  if (!range) return 0;
  GtkAdjustment* a = gtk_range_get_adjustment(range);
  // A drag past the end stops at the last page.
  value = std::clamp(value, a->lower, std::max(a->lower, a->upper - a->page_size));
  const int32_t record[3] = {scrollingType(type), 0, int32_t(value)};
  if (vertical)
    VScrollBarHasBeenMoved(ctx->task, record);
  else
    HScrollBarHasBeenMoved(ctx->task, record);
  // The adjustment is moved by the task once it has scrolled.
  return 1;
}

gboolean onChangeValue(GtkRange* range, GtkScrollType type, gdouble value, gpointer data) {
  auto* ctx = static_cast<SSX*>(data);
  SSFrame* f = ssFrame(ctx);
  return f && GTK_WIDGET(range) == f->vscroll ? ss_vscroll_event(range, type, value, ctx)
                                              : ss_hscroll_event(range, type, value, ctx);
}

}  // namespace

int ss_vscroll_event(GtkRange* range, int type, double value, SSX* ctx) { return moved(range, type, value, ctx, true); }
int ss_hscroll_event(GtkRange* range, int type, double value, SSX* ctx) { return moved(range, type, value, ctx, false); }

void ssConnectScrollBars(SSX* ctx) {
  SSFrame* f = ssFrame(ctx);
  if (!f) return;
  for (GtkWidget* bar : {f->vscroll, f->hscroll})
    if (bar) g_signal_connect(bar, "change-value", G_CALLBACK(onChangeValue), ctx);
}

void SSScrollEvent(SSX* ctx, const int32_t* e) {
  ScrollState& s = st(ctx);
  switch (e[1]) {
    case 0: break;
    case 1: DspFkey(ctx, 51); break;
    case 2: DspFkey(ctx, 50); break;
    case 3: DspFkey(ctx, 37); break;
    case 4: DspFkey(ctx, 36); break;
    case 5:
      s.sliderV = e[3];
      DspFkey(ctx, 54);
      break;
    default: SSBellMsg(ctx, 4135, "SSVScrollValueChanged: Unknown callback reason", nullptr); return;
  }
  switch (e[0]) {
    case 0: break;
    case 1: DspFkey(ctx, 53); break;
    case 2: DspFkey(ctx, 52); break;
    case 3: DspFkey(ctx, 38); break;
    case 4: DspFkey(ctx, 39); break;
    case 5:
      s.sliderH = e[2];
      DspFkey(ctx, 54);
      break;
    default: SSBellMsg(ctx, 4135, "SSHScrollValueChanged: Unknown callback reason", nullptr); return;
  }
  ssLoopState(ctx).displayDirty = true;
}

