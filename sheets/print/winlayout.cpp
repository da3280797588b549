/*
 * Fits the current window over its view: which rows and columns it shows, how tall and wide they
 * are, and where paper pages end. ssVfyWindow is the centre. It takes titles first, then shown
 * lines until the area is full, compares the result with the grid's former lists to flag what
 * changed, and only then stores it. The on-screen queries read that stored grid, so they answer
 * for the last layout and not for later changes to the view. Automatic page ends are kept per
 * view, index 0 for rows and 1 for columns, and come from the printing code through a hook.
 */
#include "winlayout.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "attrpool.h"
#include "docpos.h"
#include "objgeom.h"
#include "objlist.h"
#include "objtable.h"
#include "prtlayout.h"
#include "recalc.h"
#include "refstr.h"
#include "sheetstore.h"
#include "shared.h"
#include "ssregions.h"
#include "sstextmetrics.h"
#include "ssunits.h"
#include "sstraces.h"
#include "sswindows.h"
#include "uisvc.h"
#include "views.h"
#include "viewspans.h"
#include "kvtaskmem.h"
#include "xlt.h"
#include "zarray.h"

namespace {

// Answers null for id 0 and for an object of another type, so callers need one test. The pointer
// goes stale when the view's record is resized, which is why callers fetch it again after changing
// titles or shown lines.
ViewObj* viewAt(SSX* ctx, uint32_t id) {
  return id && ObjType(ctx, id) == SS_TYPE_VIEW ? static_cast<ViewObj*>(ObjPtr(ctx, id)) : nullptr;
}

// A percentage; no document or a zoom of 0 or less counts as 100.
int zoomOf(SSX* ctx) { return ctx->doc && ctx->doc->zoom > 0 ? ctx->doc->zoom : 100; }

// The title band above the columns and the row titles' width, none without headings.
void placeTitles(SSX* ctx, SSGridView& g, const ViewObj* v) {
  const SSScreenScale& s = ssScreenScale(ctx);
  const bool none = ctx->curWin && ctx->curWin->noHeadings;
  g.titleTop = g.editTop;
  // Heights fall back from the view's default to the context's standard and then to 12.
  const int height = v && v->defRowHeight > 0 ? v->defRowHeight : (ctx->stdRowHeight > 0 ? ctx->stdRowHeight : 12);
  g.gridTop = int16_t(g.titleTop + (none ? 0 : SSypointtopix(ctx, height * zoomOf(ctx) / 100) + s.rowGap));
  // The row titles take their character count times the character width, plus the gap: 5
  // characters of 8 pixels and a gap of 1 start the grid at 41.
  g.gridLeft = int16_t(none ? 0 : ssRowHeaderChars(s.charWidth) * s.charWidth + s.colGap);
}

void setBit(std::vector<uint8_t>& bits, int n) {
  if (n >= 0 && size_t(n / 8) < bits.size()) bits[size_t(n / 8)] |= uint8_t(1u << (n % 8));
}
bool bitOf(const std::vector<uint8_t>& bits, int n) {
  return n >= 0 && size_t(n / 8) < bits.size() && (bits[size_t(n / 8)] >> (n % 8) & 1);
}

// The shown lines of the view from first on, in order, at most limit of them.
template <typename Fn>
void walkShown(const SpanList& spans, int first, Fn&& take) {
  // A span that ends before first yields nothing, and one that straddles it starts at first: (0,3)
  // and (6,9) from 2 give 2, 3, 6 and so on. When take answers false the whole walk ends, not just
  // the current span.
  for (const auto& [a, b] : spans)
    for (int n = std::max(a, first); n <= b; ++n)
      if (!take(n)) return;
}

}  // namespace

// The height in points of the document's default font, taken from attribute record 1 and the first
// typeface name; 0 when either is missing.
int ssDefaultTextHeight(SSX* ctx) {
  const AttrRecord* def = AttrAt(ctx, 1);
  const FontRecord* f = def ? FontAt(ctx, def->font) : nullptr;
  const TypefaceTable& faces = ctx->doc->faceTable;
  const char* face = faces.names && faces.names[0] ? faces.names[0] : nullptr;
  if (!f || !face) return 0;
  // A font size of 0 stands for the document's own point size.
  const int size = f->size ? f->size : ctx->doc->pointSize;
  const int mils = SSImgTextHeight(face, size, (f->style & 3) == 1, ((f->style >> 2) & 3) == 1, nullptr);
  // Thousandths of an inch become points, rounded up so the text is not cut: 167 gives 12024, plus
  // 999 and divided by 1000 makes 13.
  return (mils * 72 + 999) / 1000;
}

// Answers 1 when the default text is taller than the standard row. An unknown text height or
// standard height answers 0.
int GorchWindow(SSX* ctx) {
  if (!ctx->curWin) return 0;
  const int need = ssDefaultTextHeight(ctx);
  return need > 0 && ctx->stdRowHeight > 0 && need > ctx->stdRowHeight ? 1 : 0;
}

// Lays the window out afresh, but only once its cursor, its top-left cell and its view are found
// valid. The 1 means the layout was run; ssVfyWindow's own result is dropped.
int VfyWindow(SSX* ctx) {
  const SSWin* w = ctx->curWin;
  if (!w) return 0;
  auto inSheet = [](const Coord& c) {
    return c.row >= 0 && c.row <= SS_LAST_ROW && c.col >= 0 && c.col <= SS_LAST_COL && c.sheet >= 0 &&
           c.sheet <= SS_LAST_SHEET;
  };
  if (!inSheet(w->openCell) || !inSheet(w->topLeft) || ObjType(ctx, w->view) != SS_TYPE_VIEW) return 0;
  ssVfyWindow(ctx, 0);
  return 1;
}

// In points and before zoom. The row's own entry wins, then the view's default, the standard
// height and last 12.
int getRowHeight(SSX* ctx, uint32_t viewId, int row) {
  if (const RowHeightEntry* e = getHeightPairFromRowNum(ctx, viewId, row)) return e->height;
  const ViewObj* v = viewAt(ctx, viewId);
  if (v && v->defRowHeight > 0) return v->defRowHeight;
  return ctx->stdRowHeight > 0 ? ctx->stdRowHeight : 12;
}

int row_touched(SSX* ctx, int row, uint32_t viewId) {
  const RowHeightEntry* e = getHeightPairFromRowNum(ctx, viewId, row);
  return e ? e->flag : 0;
}

// A binary search, so the entries must stay sorted by row, ascending as unsigned 16-bit numbers.
// With rows 2, 5 and 9, a search for 9 looks at 5, then at 9. Null means the row has no height of
// its own.
const RowHeightEntry* getHeightPairFromRowNum(SSX* ctx, uint32_t viewId, int row) {
  const ViewObj* v = viewAt(ctx, viewId);
  if (!v || !v->rowHeights || !ArrayHdr(ctx, v->rowHeights)) return nullptr;
  int lo = 0, hi = zSizeArray(ctx, v->rowHeights) - 1;
  const uint16_t want = uint16_t(row);
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const auto* e = static_cast<const RowHeightEntry*>(ReadArrayP(ctx, v->rowHeights, mid));
    if (!e) return nullptr;
    const uint16_t at = uint16_t(e->row);
    if (at == want) return e;
    if (at < want) lo = mid + 1;
    else hi = mid - 1;
  }
  return nullptr;
}

// Zoom is applied to the points, dropping fractions, before the change to pixels: 12 points at 90
// percent count as 10. ssVfyWindow adds up rows in the same order, so both agree on where a row
// lies.
int getRowPixelHeight(SSX* ctx, uint32_t viewId, int row) {
  return SSypointtopix(ctx, getRowHeight(ctx, viewId, row) * zoomOf(ctx) / 100) + ssScreenScale(ctx).rowGap;
}

// In characters, not pixels. A stored 255 means the column follows the view's default width; a
// missing view or a column off the sheet answers 10.
int getColWidth(SSX* ctx, uint32_t viewId, int col) {
  const ViewObj* v = viewAt(ctx, viewId);
  if (!v || col < 0 || col > SS_LAST_COL) return 10;
  return v->colWidths[col] == 255 ? v->defColWidth : v->colWidths[col];
}

int getColPixelWidth(SSX* ctx, uint32_t viewId, int col) {
  const SSScreenScale& s = ssScreenScale(ctx);
  return getColWidth(ctx, viewId, col) * s.charWidth + s.colGap;
}

// Rows and columns share one list without clashing: column 3 is stored as 65532, and columns up to
// 701 stay at 64834 or above, past the last row. The scan is linear, so the list need not be
// sorted.
int IsPageBrk(SSX* ctx, uint32_t viewId, int number, int columns) {
  const ViewObj* v = viewAt(ctx, viewId);
  if (!v || !v->pageBreaks || !ArrayHdr(ctx, v->pageBreaks)) return 0;
  // Row breaks are stored as their rows, column breaks as 0xFFFF ^ column.
  const uint32_t want = columns ? (0xFFFFu ^ uint32_t(number)) & 0xFFFF : uint32_t(number) & 0xFFFF;
  for (int i = 0, n = zSizeArray(ctx, v->pageBreaks); i < n; ++i)
    if ((zReadArray(ctx, v->pageBreaks, nullptr, i, nullptr) & 0xFFFF) == want) return 1;
  return 0;
}

int DescVisible(SSX*, int number, const int32_t* intervals, int count) {
  for (int i = 0; i < count; ++i)
    if (number >= intervals[2 * i] && number <= intervals[2 * i + 1]) return 1;
  return 0;
}

// Searches from the end, so a row that stands both among the titles and in the scrolled part is
// found at its scrolled place.
int GetScnRowFromGridRow(SSX* ctx, int row) {
  const SSGridView& g = ssGridView(ctx);
  for (int i = int(g.rows.size()) - 1; i >= 0; --i)
    if (g.rows[size_t(i)] == row) return i;
  return -1;
}
int GetScnColFromGridCol(SSX* ctx, int col) {
  const SSGridView& g = ssGridView(ctx);
  for (int i = int(g.cols.size()) - 1; i >= 0; --i)
    if (g.cols[size_t(i)] == col) return i;
  return -1;
}
int RowOnScreen(SSX* ctx, int row) { return GetScnRowFromGridRow(ctx, row) >= 0 ? 1 : 0; }
int ColOnScreen(SSX* ctx, int col) { return GetScnColFromGridCol(ctx, col) >= 0 ? 1 : 0; }

// Reads the bits ssVfyWindow set, which saves a search through the grid's rows.
int ssRowIsOnScreen(SSX* ctx, int row) { return bitOf(ssGridView(ctx).rowsOnScreen, row) ? 1 : 0; }
int ssColIsOnScreen(SSX* ctx, int col) { return bitOf(ssGridView(ctx).colsOnScreen, col) ? 1 : 0; }

// There is one grid layout, that of the current window, so another window answers 0 even if it
// shows the cell.
int ssCellVisibleInWindow(SSX* ctx, const SSWin* win, const Coord* cell) {
  if (!win || win != ctx->curWin || win->topLeft.sheet != cell->sheet) return 0;
  return ssRowIsOnScreen(ctx, cell->row) && ssColIsOnScreen(ctx, cell->col) ? 1 : 0;
}

int cellOnScreen(SSX* ctx, int sheet, int row, int col) {
  const Coord c{row, int16_t(col), int16_t(sheet)};
  return ssCellVisibleInWindow(ctx, ctx->curWin, &c);
}

// Drops the titles from index keep on and shows their lines again in the scrolled part. Having
// been hidden there as titles, they would otherwise vanish from the window.
void ssRemoveRevealTitles(SSX* ctx, uint32_t viewId, int keep, int columns) {
  const ViewObj* v = viewAt(ctx, viewId);
  // RstATitle and the reveal calls work on the current view, so a view other than the current
  // window's is left alone.
  if (!v || !ctx->curWin || ctx->curWin->view != viewId) return;
  const int n = columns ? v->nTitleCols : v->nTitleRows;
  // Going backwards keeps the lower indexes valid while entries are removed: with five titles and
  // keep 2, entries 4, 3 and 2 go.
  for (int i = n - 1; i >= std::max(keep, 0); --i) {
    v = viewAt(ctx, viewId);
    const int line = columns ? v->titleCols[i] : v->titleRows[i];
    // A column of -1 marks the coordinate as a title row; any other column makes it a title
    // column.
    const Coord at = columns ? Coord{0, int16_t(line), v->sheet} : Coord{line, -1, v->sheet};
    RstATitle(ctx, &at);
    if (columns) RvlCols(ctx, line, line);
    else RvlRows(ctx, line, line);
  }
}

// Resizes the per-cell arrays to the new grid. With keep the overlapping part is carried over;
// without it everything starts at zero, even when the size is the same.
void ssReallocWinArrays(SSX* ctx, int oldRows, int oldCols, int newRows, int newCols, int keep) {
  SSGridView& g = ssGridView(ctx);
  // Region state has one row and one column more than the cells, so its row stride is newCols + 1.
  const size_t cells = size_t(newRows) * size_t(newCols), regions = size_t(newRows + 1) * size_t(newCols + 1);
  if (!keep || oldRows != newRows || oldCols != newCols) {
    std::vector<uint32_t> map(cells);
    std::vector<uint16_t> attrs(cells);
    std::vector<uint8_t> state(regions);
    // The old contents are read with the old stride, so they are used only if their size matches
    // the old counts.
    if (keep && g.cellMap.size() == size_t(oldRows) * size_t(oldCols)) {
      for (int r = 0; r < std::min(oldRows, newRows); ++r)
        for (int c = 0; c < std::min(oldCols, newCols); ++c) {
          // Each cell moves to the new stride: going from 4 to 6 columns, row 2 column 1 moves
          // from index 9 to 13.
          map[size_t(r * newCols + c)] = g.cellMap[size_t(r * oldCols + c)];
          attrs[size_t(r * newCols + c)] = g.attrMap[size_t(r * oldCols + c)];
        }
      if (g.regionState.size() == size_t(oldRows + 1) * size_t(oldCols + 1))
        for (int r = 0; r <= std::min(oldRows, newRows); ++r)
          for (int c = 0; c <= std::min(oldCols, newCols); ++c)
            state[size_t(r * (newCols + 1) + c)] = g.regionState[size_t(r * (oldCols + 1) + c)];
    }
    g.cellMap.swap(map);
    g.attrMap.swap(attrs);
    g.regionState.swap(state);
  }
}

// Lays out the current window and answers the screen index of the first row whose height changed,
// or -1 when none did or there is no view. Along the way it may move the cursor and the top-left
// cell and drop titles that do not fit. With keep the cell arrays retain what still overlaps.
int ssVfyWindow(SSX* ctx, int keep) {
  SSWin* w = ctx->curWin;
  const ViewObj* v = w ? viewAt(ctx, w->view) : nullptr;
  if (!v) return -1;
  // Shown page breaks need the automatic page ends; a view gets them once, and
  // changes of sizes or breaks compute them again.
  const bool showBreaks = ctx->doc && (ctx->doc->calcFlags[0] & CALC1_PAGE_BREAKS);
  if (showBreaks && !v->autoEnds[0] && !v->autoEnds[1] && !(ctx->doc->page.flags & PAGE_NO_AUTO_BREAKS)) {
    SSGetPageBreaks(ctx, 1, 1, 0, 0);
    v = viewAt(ctx, w->view);
  }
  // Manual breaks depend on the view's flag, automatic ones on the document's setting. The view
  // pointer is captured by reference, so later fetches of it are seen here.
  auto pageBreakAt = [&](int number, int columns) {
    return uint8_t(((v->dispFlags & VIEW_F_BREAKS) && IsPageBrk(ctx, w->view, number, columns)) ||
                   (showBreaks && IsAutoPageEnd(ctx, w->view, number, columns)));
  };
  SSGridView& g = ssGridView(ctx);
  const SSScreenScale& s = ssScreenScale(ctx);
  const uint32_t viewId = w->view;
  const int zoom = zoomOf(ctx);
  std::fill(g.rowsOnScreen.begin(), g.rowsOnScreen.end(), 0);
  std::fill(g.colsOnScreen.begin(), g.colsOnScreen.end(), 0);
  // The cursor moves onto a shown or title line: down first, then up.
  Coord& cur = w->openCell;
  // Titles are hidden from the shown lines, so they must be accepted separately or the cursor
  // could not rest on one. With every row from 5 down hidden, a cursor on row 7 runs down to the
  // last row and then back up to 4.
  auto rowOk = [&](int r) { return RowVisible(ctx, r, viewId) || IsTitleRow(ctx, r, viewId); };
  auto colOk = [&](int c) { return ColVisible(ctx, c, viewId) || IsTitleCol(ctx, c, viewId); };
  while (cur.row < SS_LAST_ROW && !rowOk(cur.row)) ++cur.row;
  while (cur.row > 0 && (cur.row > SS_LAST_ROW || !rowOk(cur.row))) --cur.row;
  while (cur.col < SS_LAST_COL && !colOk(cur.col)) ++cur.col;
  while (cur.col > 0 && (cur.col > SS_LAST_COL || !colOk(cur.col))) --cur.col;
  // This sets the grid's origin, which the available height and width below are computed from.
  placeTitles(ctx, g, v);
  const int gridHeight = g.workHeight - g.gridTop, gridWidth = g.workWidth - g.gridLeft;
  const int oldRows = int(g.rows.size()), oldCols = int(g.cols.size());
  g.rowsShort = true;
  g.colsShort = false;
  int result = -1;

  // Rows: the titles, then the shown rows from the first scrolling one.
  std::vector<int32_t> rows;
  std::vector<uint16_t> heights;
  std::vector<uint8_t> breaks, drawn;
  int titleRows = 0;
  // Repeats until the title rows fit. Each retry drops the titles from the first misfit on, so the
  // list gets shorter every time.
  for (;;) {
    v = viewAt(ctx, viewId);
    rows.clear();
    heights.clear();
    int total = 0, misfit = -1;
    for (int i = 0; i < v->nTitleRows; ++i) {
      const int r = v->titleRows[i];
      const int h = getRowHeight(ctx, viewId, r) * zoom / 100;
      total += SSypointtopix(ctx, h) + s.rowGap;
      // Titles must leave at least 2 pixels: in a grid 200 high a total of 198 fits and 199 does
      // not.
      if (total > gridHeight - 2) {
        misfit = i;
        break;
      }
      rows.push_back(r);
      heights.push_back(uint16_t(h));
    }
    if (misfit < 0) {
      titleRows = int(rows.size());
      walkShown(ssViewSpans(ctx, viewId, true), w->topLeft.row, [&](int r) {
        // The test comes before the row is added, so the last row may be cut off at the bottom: a
        // height of 100 with rows of 30 takes four.
        if (total >= gridHeight) return false;
        const int h = getRowHeight(ctx, viewId, r) * zoom / 100;
        rows.push_back(r);
        heights.push_back(uint16_t(h));
        total += SSypointtopix(ctx, h) + s.rowGap;
        return true;
      });
      if (total >= gridHeight) g.rowsShort = false;
      break;
    }
    bellmsg(ctx, 20582);
    ssRemoveRevealTitles(ctx, viewId, misfit, 0);
  }
  // The grid still holds the former rows here, which makes the comparison possible; the new lists
  // must not be stored before it.
  for (size_t i = 0; i < rows.size(); ++i) {
    const bool same = i < g.rows.size() && g.rows[i] == rows[i];
    if (!same) g.layoutChanged |= SS_LAYOUT_ROWS;
    if (i >= g.rowHeights.size() || g.rowHeights[i] != heights[i]) {
      g.layoutChanged |= SS_LAYOUT_ROWS | SS_LAYOUT_HEIGHTS;
      if (result < 0) result = int(i);
    }
    // A row title counts as still drawn only if the same row stays at the same screen place.
    drawn.push_back(same && i < g.rowTitleDrawn.size() ? g.rowTitleDrawn[i] : 0);
    // Title rows carry no break marks.
    breaks.push_back(int(i) >= titleRows ? pageBreakAt(rows[i], 0) : 0);
  }
  if (rows.size() != g.rows.size()) g.layoutChanged |= SS_LAYOUT_ROWS;
  // The wanted top row may be hidden, so the window takes the first row really placed after the
  // titles. If there is none, the old value stays.
  if (size_t(titleRows) < rows.size()) w->topLeft.row = rows[size_t(titleRows)];

  // Columns: the same, with up to eleven tries when titles leave no room.
  std::vector<int16_t> cols;
  std::vector<uint8_t> widths, colBreaks;
  int titleCols = 0;
  for (int attempt = 0;; ++attempt) {
    v = viewAt(ctx, viewId);
    cols.clear();
    widths.clear();
    int total = 0, misfit = -1;
    for (int i = 0; i < v->nTitleCols; ++i) {
      const int c = v->titleCols[i];
      const int wd = getColWidth(ctx, viewId, c);
      total += wd * s.charWidth + s.colGap;
      if (total >= gridWidth - 2) {
        misfit = i;
        break;
      }
      cols.push_back(int16_t(c));
      widths.push_back(uint8_t(wd));
    }
    if (misfit >= 0 && attempt < 11) {
      bellmsg(ctx, 20583);
      ssRemoveRevealTitles(ctx, viewId, misfit, 1);
      continue;
    }
    titleCols = int(cols.size());
    const int from = attempt == 10 ? cur.col : w->topLeft.col;
    int limit = misfit >= 0 ? titleCols + 1 : SS_NUM_COLS;
    walkShown(ssViewSpans(ctx, viewId, false), from, [&](int c) {
      if (total >= gridWidth || int(cols.size()) >= limit) return false;
      const int wd = getColWidth(ctx, viewId, c);
      cols.push_back(int16_t(c));
      widths.push_back(uint8_t(wd));
      total += wd * s.charWidth + s.colGap;
      return true;
    });
    if (total < gridWidth) g.colsShort = true;
    break;
  }
  for (size_t i = 0; i < cols.size(); ++i) {
    if (i >= g.cols.size() || g.cols[i] != cols[i] || (int(i) >= titleCols && g.colWidths[i] != widths[i]))
      g.layoutChanged |= SS_LAYOUT_COLS;
    colBreaks.push_back(int(i) >= titleCols ? pageBreakAt(cols[i], 1) : 0);
  }
  if (cols.size() != g.cols.size()) g.layoutChanged |= SS_LAYOUT_COLS;
  if (size_t(titleCols) < cols.size()) w->topLeft.col = cols[size_t(titleCols)];

  // Stored only after both axes have been compared with the former layout.
  g.rows = rows;
  g.rowHeights = heights;
  g.rowBreaks = breaks;
  g.rowTitleDrawn = drawn;
  g.titleRows = titleRows;
  g.cols = cols;
  g.colWidths = widths;
  g.colBreaks = colBreaks;
  g.titleCols = titleCols;
  // The old counts were taken before the lists were replaced; they give the stride of the old
  // arrays.
  ssReallocWinArrays(ctx, oldRows, oldCols, int(rows.size()), int(cols.size()), keep);
  // Titles are marked too, so a title row counts as on screen wherever the window is scrolled.
  for (int r : rows) setBit(g.rowsOnScreen, r);
  for (int c : cols) setBit(g.colsOnScreen, c);
  ssRebuildScreenCalcList(ctx, &ctx->screenQueue);
  for (int r : rows) SetRowChanged(ctx, v->sheet, r, 0, 1);
  // The trace lists' on-screen marks follow the new picture.
  for (int deps : {0, 1}) {
    SSTraceLists& t = ssTraceLists(ctx);
    if ((deps ? t.deps : t.refs).empty()) continue;
    ssResetOnScreenRefDepCellList(ctx, deps);
    ssUpdtOnScreenRefDepCellList(ctx, deps);
  }
  // Objects are placed in window pixels from the grid's origin and the document
  // place of its first scrolled row and column.
  w->areaX = g.gridLeft;
  w->areaY = g.gridTop;
  w->workRect[0] = g.gridLeft;
  w->workRect[1] = g.gridTop;
  // The last two numbers are width and height, held at 0 when the window is smaller than its
  // headings.
  w->workRect[2] = std::max(0, g.workWidth - g.gridLeft);
  w->workRect[3] = std::max(0, g.workHeight - g.gridTop);
  SSUpdateViewWinDocLoc(ctx, viewId);
  // Objects are formatted only if the sheet or the window's own list has some.
  if (const ViewObj* shown = viewAt(ctx, viewId); shown && (ssGetNumObjs(ctx, shown->sheet) > 0 || w->nObjList > 0))
    SSFormatGrObjs(ctx);
  return result;
}

void SSSetColFont(SSX*) {}

void* ssLoadFontPtr(SSX*, const FontRecord*, int) { return nullptr; }

// While this is null no page ends can be computed: getPageBrks answers 0 and SSGetPageBreaks drops
// the ends it had.
SSPrintPageBreaksFn ssPrintPageBreaksHook = nullptr;

// A null list means that axis is not asked for.
int getPageBrks(SSX* ctx, uint32_t viewId, std::vector<int16_t>* rowEnds, std::vector<int16_t>* colEnds,
                int startCol, int startRow) {
  // The marks are the pages printing would cut, so the window shows where paper ends.
  const ViewObj* v = viewAt(ctx, viewId);
  if (!v || !ctx->doc || !ssPrintPageBreaksHook) return 0;
  const char* name = StrText(ctx, v->name);
  const bool headers = (ctx->doc->page.flags & PAGE_HEADERS) != 0;
  // The hook takes columns before rows, in the lists and in the flags, the reverse of this
  // function's own lists.
  return ssPrintPageBreaksHook(ctx, name ? name : "", v->sheet, *SS_GET_DEF_FONT_INFO(ctx), colEnds, rowEnds, startCol,
                         startRow, colEnds != nullptr, rowEnds != nullptr, headers);
}

namespace {

// Frees the ends of both axes and leaves null pointers with zero counts, the state in which
// ssVfyWindow computes them again.
void dropAutoEnds(SSX* ctx, ViewObj* v) {
  for (int a = 0; a < 2; ++a) {
    TaskFree(ctx->om.heap, v->autoEnds[a]);
    v->autoEnds[a] = nullptr;
    v->nAutoEnds[a] = 0;
  }
}

}  // namespace

// Computes the automatic page ends of the current view for the asked axes and answers 1. On
// failure it drops the ends of both axes, so no half-updated set remains. A from line of 0
// computes the axis from its start.
int SSGetPageBreaks(SSX* ctx, int columns, int rows, int fromCol, int fromRow) {
  const uint32_t viewId = ctx->curWin ? ctx->curWin->view : 0;
  ViewObj* v = viewAt(ctx, viewId);
  if (!v) return 0;
  if (!ctx->doc || (ctx->doc->page.flags & PAGE_NO_AUTO_BREAKS)) {
    dropAutoEnds(ctx, v);
    return 0;
  }
  // Each axis restarts at the page that holds the from line; the pages before stay.
  int keep[2] = {0, 0}, start[2] = {0, 0};
  // Index 0 is rows and 1 is columns here, though the parameters come columns first.
  const int from[2] = {fromRow, fromCol};
  const int asked[2] = {rows, columns};
  for (int a = 0; a < 2; ++a) {
    if (!asked[a] || from[a] <= 0 || !v->autoEnds[a] || v->nAutoEnds[a] <= 0) continue;
    // With ends 49, 99 and 149 and a change at row 120, page 2 holds the row: two ends are kept
    // and the count restarts at row 100.
    keep[a] = findKeyShort(ctx, from[a], v->autoEnds[a], v->nAutoEnds[a]);
    if (keep[a] > 0) start[a] = v->autoEnds[a][keep[a] - 1] + 1;
  }
  std::vector<int16_t> fresh[2];
  if (!getPageBrks(ctx, viewId, rows ? &fresh[0] : nullptr, columns ? &fresh[1] : nullptr, start[1], start[0])) {
    dropAutoEnds(ctx, viewAt(ctx, viewId));
    return 0;
  }
  // Fetched again because the hook has run printing code since the pointer was taken.
  v = viewAt(ctx, viewId);
  for (int a = 0; a < 2; ++a) {
    if (!asked[a]) continue;
    const size_t total = size_t(keep[a]) + fresh[a].size();
    // The reallocation preserves the kept ends at the front, and the fresh ones follow them, so
    // the list stays in ascending order.
    auto* list = static_cast<int16_t*>(TaskRealloc(ctx->om.heap, v->autoEnds[a], total * sizeof(int16_t)));
    if (!list) {
      dropAutoEnds(ctx, v);
      return 0;
    }
    std::copy(fresh[a].begin(), fresh[a].end(), list + keep[a]);
    v->autoEnds[a] = list;
    v->nAutoEnds[a] = int16_t(total);
  }
  return 1;
}

// Page indexes count from 0, and 0 is also the answer when no ends have been computed.
void getPageNum(SSX* ctx, int row, int col, int* rowPage, int* colPage) {
  const ViewObj* v = viewAt(ctx, ctx->curWin ? ctx->curWin->view : 0);
  auto page = [&](int a, int number) {
    return v && v->autoEnds[a] && v->nAutoEnds[a] > 0 ? findKeyShort(ctx, number, v->autoEnds[a], v->nAutoEnds[a])
                                                       : 0;
  };
  *rowPage = page(0, row);
  *colPage = page(1, col);
}

int IsAutoPageEnd(SSX* ctx, uint32_t viewId, int number, int columns) {
  const ViewObj* v = viewAt(ctx, viewId);
  if (!v || !v->autoEnds[columns ? 1 : 0]) return 0;
  const int16_t* ends = v->autoEnds[columns ? 1 : 0];
  const int n = v->nAutoEnds[columns ? 1 : 0];
  // The sheet's own last line ends no page the user sees end.
  if (number >= (columns ? SS_LAST_COL : SS_LAST_ROW)) return 0;
  // The binary search relies on ascending ends. With ends 49 and 99, row 49 answers 1 and row 50
  // answers 0.
  return std::binary_search(ends, ends + n, int16_t(number)) ? 1 : 0;
}

// A negative row page writes nothing. The column part appears only from the second page across:
// column page 1 is written as column 0, and page 0 adds nothing.
void getPageStr(SSX* ctx, int rowPage, int colPage, char* out) {
  out[0] = 0;
  if (rowPage >= 0) getrowstr(ctx, out, rowPage, 2);
  if (colPage > 0) getcolstr(ctx, out + std::strlen(out), colPage - 1);
}

// The caller's buffer must hold the translated prefix, the label and two blanks, as no size is
// passed.
void getDspPageNum(SSX* ctx, int rowPage, int colPage, char* out) {
  char label[48];
  getPageStr(ctx, rowPage, colPage, label);
  std::strcpy(out, XLT("Page "));
  std::strcat(out, label);
  std::strcat(out, "  ");
}
