/*
 * Keeps the current window's marks, an array of Rng values in which -1 as first column means whole
 * rows and -1 as first row means whole columns. Most functions fetch the array through markList
 * and work on copies from markAt; new marks go through PutMark or addMark, which skip what is
 * already covered. After a change either the view is flagged for a repaint or the installed
 * display draws it. The rest builds on this: marks from page breaks or protected cells, marks
 * listed as text, a saved copy to return to, and bit maps of touched cells.
 */
#include "marks.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "entrysvc.h"
#include "objtable.h"
#include "sheetstore.h"
#include "refstr.h"
#include "startup.h"
#include "zarray.h"

SSPokeDialogsFn SSPokeDialogsHook = nullptr;
SSPokeDialogsFn SSRemotePokeHook = nullptr;
SSRegisterSelectionFn SSRegisterSelectionHook = nullptr;
// While this is set, repaint does nothing and the display's own functions show changes.
const SSMarksDisplay* SSMarksDisplayHook = nullptr;

namespace {

// The current window's mark list, made on first use.
uint32_t markList(SSX* ctx, bool make) {
  // An id that no longer names an array is replaced here, by a new array or by 0. With make false,
  // callers take 0 as an empty list.
  SSWin* w = ctx->curWin;
  if (!w) return 0;
  if (!ArrayHdr(ctx, w->markList)) w->markList = make ? xMakeArray(ctx, WIN_MARK_SIZE, 0, 0, 0, 0, 0) : 0;
  return w->markList;
}

// Gives a copy, so the caller's mark stays valid when the array is written or shortened
// afterwards.
Rng markAt(SSX* ctx, uint32_t list, int i) {
  Rng r;
  std::memcpy(&r, ReadArrayP(ctx, list, i), sizeof r);
  return r;
}

bool same(const Rng& a, const Rng& b) {
  return a.row1 == b.row1 && a.row2 == b.row2 && a.col1 == b.col1 && a.col2 == b.col2 && a.sheet1 == b.sheet1 &&
         a.sheet2 == b.sheet2;
}

// Without the display's drawing the view is marked for a repaint; with it the caller
// shows the change (DspMarked).
void repaint(SSX* ctx) {
  if (!ctx->curWin || SSMarksDisplayHook) return;
  if (auto* v = static_cast<ViewObj*>(ObjPtr(ctx, ctx->curWin->view)); v && ObjType(ctx, ctx->curWin->view) == SS_TYPE_VIEW)
    v->dispChanged = 1;
}

}  // namespace

void PutMark(SSX* ctx, const Rng* range) {
  // Marks are copied in and out of the array as raw Rng bytes, so the element size must agree.
  static_assert(sizeof(Rng) == WIN_MARK_SIZE);
  const uint32_t list = markList(ctx, true);
  if (!list) return;
  // An equal mark, or one cell inside a mark of its first sheet, adds nothing.
  const bool oneCell = range->row1 == range->row2 && range->col1 == range->col2 && range->sheet1 == range->sheet2;
  bool present = false;
  for (int i = 0, n = zSizeArray(ctx, list); i < n && !present; ++i) {
    const Rng m = markAt(ctx, list, i);
    // With a mark on rows 2..5 and columns 1..3, the cell at row 3, column 2 adds nothing, but a
    // two-cell range inside that mark is still added.
    present = std::memcmp(&m, range, sizeof m) == 0 ||
              (oneCell && m.sheet1 == range->sheet1 && range->row1 >= m.row1 && range->row1 <= m.row2 &&
               range->col1 >= m.col1 && range->col1 <= m.col2);
  }
  if (!present) zWriteArray(ctx, list, -1, range);
  // The selection is offered even when the mark was already there.
  ssRegisterSelection(ctx, 0);
  repaint(ctx);
}

int MarkType(SSX* ctx, int position) {
  const uint32_t list = markList(ctx, false);
  if (!list || position < 0 || position >= zSizeArray(ctx, list)) return 0;
  const Rng m = markAt(ctx, list, position);
  // The column test comes first, so a mark with -1 in both places counts as whole rows.
  return m.col1 == -1 ? 3 : m.row1 == -1 ? 2 : 1;
}

int IsMarked(SSX* ctx, const Rng* r) {
  const uint32_t list = markList(ctx, false);
  for (int i = 0, n = list ? zSizeArray(ctx, list) : 0; i < n; ++i) {
    const Rng m = markAt(ctx, list, i);
    // One mark has to cover the whole range; two marks that cover it together do not count.
    if (r->sheet1 >= m.sheet1 && r->sheet2 <= m.sheet2 && r->row1 >= m.row1 && r->row2 <= m.row2 &&
        r->col1 >= m.col1 && r->col2 <= m.col2)
      return 1;
  }
  return 0;
}

int InfoMarks(SSX* ctx, int which) {
  const uint32_t list = markList(ctx, false);
  const int n = list ? zSizeArray(ctx, list) : 0;
  // 0 and 1 both give the number of marks of every kind, cut to 16 bits.
  if (which <= 1) return n & 0xFFFF;
  int count = 0;
  for (int i = 0; i < n; ++i) {
    const int t = MarkType(ctx, i);
    // 4 counts whole rows and whole columns together; 2 and 3 count one kind as MarkType numbers
    // them.
    count += which == 4 ? t >= 2 : t == which;
  }
  return count;
}

int GetMark(SSX* ctx, int which, int from, Rng* out) {
  const uint32_t list = markList(ctx, false);
  const int n = list ? zSizeArray(ctx, list) : 0;
  // Kind 0 names a position; the other kinds' callers take the first mark.
  const int at = which == 0 ? from : 0;
  // Here 1 means failure and 0 success, the reverse of the other lookups; out is left untouched on
  // failure.
  if (at < 0 || at >= n) return 1;
  *out = markAt(ctx, list, at);
  return 0;
}

void KillMark(SSX* ctx, const Rng* range) {
  const uint32_t list = markList(ctx, false);
  for (int i = 0, n = list ? zSizeArray(ctx, list) : 0; i < n; ++i)
    if (same(markAt(ctx, list, i), *range)) {
      // The loop must end after the removal, because the count n and the later positions no longer
      // fit the array.
      RmvElement(ctx, list, i);
      repaint(ctx);
      return;
    }
}

void NoteMarks(SSX* ctx) {
  SSWin* w = ctx->curWin;
  if (!w) return;
  if (ArrayHdr(ctx, w->savedMarks)) KillArray(ctx, w->savedMarks);
  const uint32_t list = markList(ctx, false);
  // A separate copy, so later marking does not alter what RestMarks brings back. Without a live
  // list nothing is saved, and RestMarks then leaves the marks as they are.
  w->savedMarks = list ? CopyArray(ctx, list) : 0;
}

void RestMarks(SSX* ctx) {
  SSWin* w = ctx->curWin;
  if (!w || !ArrayHdr(ctx, w->savedMarks)) return;
  MarksKill(ctx);
  // The saved array is kept, so the same marks can be restored again. Going through PutMark offers
  // the selection once per mark.
  for (int i = 0, n = zSizeArray(ctx, w->savedMarks); i < n; ++i) {
    const Rng r = markAt(ctx, w->savedMarks, i);
    PutMark(ctx, &r);
  }
}

void MarksKill(SSX* ctx) {
  // Marks go from the end of the array and the array itself stays, so the window's list id remains
  // valid.
  const uint32_t list = markList(ctx, false);
  while (list && zSizeArray(ctx, list) > 0) RmvElement(ctx, list, zSizeArray(ctx, list) - 1);
  repaint(ctx);
}

void DspMarked(SSX* ctx) {
  if (SSMarksDisplayHook) SSMarksDisplayHook->dspMarked(ctx);
  else repaint(ctx);
}
void RmvLiftMarks(SSX* ctx) {
  // With a display installed MarksKill shows nothing by itself; the DspMarked call does.
  MarksKill(ctx);
  DspMarked(ctx);
}
void DrawOpen(SSX* ctx, int flag) {
  if (SSMarksDisplayHook) SSMarksDisplayHook->drawOpen(ctx, flag);
  else repaint(ctx);
}
void UnDrawOpen(SSX* ctx, int flag) {
  if (SSMarksDisplayHook) SSMarksDisplayHook->unDrawOpen(ctx, flag);
  else repaint(ctx);
}
void ssUnHighlightCursorDescs(SSX* ctx, SSWin*) {
  if (SSMarksDisplayHook) SSMarksDisplayHook->unHighlight(ctx, -1);
  else repaint(ctx);
}

namespace {
bool holds(const Rng& m, int col, int row, int sheet) {
  // A whole-row mark runs from column -1 to the last column, so it holds both the row's title
  // (column -1) and its ordinary cells.
  return sheet >= m.sheet1 && sheet <= m.sheet2 && row >= m.row1 && row <= m.row2 && col >= m.col1 && col <= m.col2;
}
}  // namespace

int isOpenCellPartOfAnyRange(SSX* ctx, Rng* out, const Coord* cell) {
  if (!ctx->curWin) return 0;
  // A null cell means the window's open cell.
  const Coord at = cell ? *cell : ctx->curWin->openCell;
  const uint32_t list = markList(ctx, false);
  // Searched from the end, so where marks overlap the latest one is given; CoordInMark searches
  // from the start.
  for (int i = (list ? zSizeArray(ctx, list) : 0) - 1; i >= 0; --i) {
    const Rng m = markAt(ctx, list, i);
    if (holds(m, at.col, at.row, at.sheet)) {
      if (out) *out = m;
      return 1;
    }
  }
  return 0;
}

void PickCell(SSX* ctx, int col, int row, int sheet) {
  const uint32_t list = markList(ctx, false);
  // Picking works as a toggle: a pick inside a mark removes that whole mark, the latest one on
  // overlap, and a pick elsewhere adds a mark.
  for (int i = (list ? zSizeArray(ctx, list) : 0) - 1; i >= 0; --i) {
    const Rng m = markAt(ctx, list, i);
    // A title pick (-1) lies only in the whole-row or whole-column marks of its line.
    const bool match = holds(m, col, row, sheet);
    if (match) {
      // The marks are saved before the change, so RestMarks can take the pick back.
      NoteMarks(ctx);
      RmvElement(ctx, list, i);
      repaint(ctx);
      return;
    }
  }
  NoteMarks(ctx);
  // A negative row marks the whole column and a negative column the whole row: column 3 with row
  // -1 gives rows -1..SS_LAST_ROW of column 3, which MarkType reports as 2.
  const Rng r{row < 0 ? -1 : row, row < 0 ? SS_LAST_ROW : row, int16_t(col < 0 ? -1 : col), int16_t(sheet),
              int16_t(col < 0 ? SS_LAST_COL : col), int16_t(sheet)};
  PutMark(ctx, &r);
}

void MarkMgr(SSX* ctx, int extend, Coord* anchor) {
  if (!ctx->curWin) return;
  const Coord cur = ctx->curWin->openCell;
  const uint32_t list = markList(ctx, true);
  // Without extend, or with nothing to extend, the open cell becomes the anchor that later
  // extending calls measure from.
  if (!extend || !list || zSizeArray(ctx, list) == 0) {
    *anchor = cur;
    const Rng r{cur.row, cur.row, cur.col, cur.sheet, cur.col, cur.sheet};
    PutMark(ctx, &r);
    return;
  }
  // The cursor may lie on either side of the anchor: anchor row 8 and cursor row 3 give rows 3..8.
  // The sheet is the cursor's.
  const Rng r{std::min(anchor->row, cur.row), std::max(anchor->row, cur.row), std::min(anchor->col, cur.col),
              cur.sheet, std::max(anchor->col, cur.col), cur.sheet};
  // The last mark in the list is replaced, so dragging reshapes one mark instead of adding more.
  zWriteArray(ctx, list, zSizeArray(ctx, list) - 1, &r);
  repaint(ctx);
}

void DspOneRange(SSX* ctx, const Rng* range, char* out, size_t size) {
  char text[96] = {};
  getrngstr(ctx, text, range);
  // The text is cut to the caller's size; a size of 0 leaves out untouched.
  if (size) std::snprintf(out, size, "%s", text);
}

void ssPokeDialogs(SSX* ctx, int event, const char* text) {
  // A remote client hears first (the hook its service installs).
  if (ctx && SSRemotePokeHook) SSRemotePokeHook(ctx, event, text);
  if (SSPokeDialogsHook) SSPokeDialogsHook(ctx, event, text);
}

void ssRegisterSelection(SSX* ctx, int which) {
  if (SSRegisterSelectionHook) SSRegisterSelectionHook(ctx, which);
}

// --- Further marking -------------------------------------------------------------

namespace {

// The rule of PutMark, without offering the selection.
bool addMark(SSX* ctx, const Rng& range) {
  const uint32_t list = markList(ctx, true);
  // False means there is no current window; a mark that is already covered still counts as
  // success.
  if (!list) return false;
  const bool oneCell = range.row1 == range.row2 && range.col1 == range.col2 && range.sheet1 == range.sheet2;
  for (int i = 0, n = zSizeArray(ctx, list); i < n; ++i) {
    const Rng m = markAt(ctx, list, i);
    if (std::memcmp(&m, &range, sizeof m) == 0 ||
        (oneCell && m.sheet1 == range.sheet1 && range.row1 >= m.row1 && range.row1 <= m.row2 &&
         range.col1 >= m.col1 && range.col1 <= m.col2))
      return true;
  }
  zWriteArray(ctx, list, -1, &range);
  return true;
}

int kindOf(const Rng& m) { return m.col1 == -1 ? 3 : m.row1 == -1 ? 2 : 1; }

// A map has 16 bytes, or 128 bits, and numbers 128 apart share one: 130 falls in byte 0, bit 2,
// just like 2. A set bit therefore means "perhaps touched", a clear one "not touched".
bool bit(const uint8_t* map, int n) { return (map[(n / 8) % 16] >> (n % 8)) & 1; }

}  // namespace

void PutArrMark(SSX* ctx, int count, const Rng* ranges) {
  if (count <= 0 || !ranges) return;
  for (int i = 0; i < count; ++i) addMark(ctx, ranges[i]);
  // The selection is offered and the view repainted once for the whole batch, not once per range.
  ssRegisterSelection(ctx, 0);
  repaint(ctx);
}

void new_range(SSX* ctx, int row, int firstCol, int lastCol, int sheet) {
  const Rng r{row, row, int16_t(firstCol), int16_t(sheet), int16_t(lastCol), int16_t(sheet)};
  PutMark(ctx, &r);
}

void extend_range(SSX* ctx, int row, int firstCol, int lastCol, int sheet) {
  const uint32_t list = markList(ctx, false);
  for (int i = 0, n = list ? zSizeArray(ctx, list) : 0; i < n; ++i) {
    Rng m = markAt(ctx, list, i);
    // The mark must end in the row just above and have exactly these columns: one on rows 2..4
    // grows to 2..5 when row 5 is given. Otherwise a new mark is started.
    if (m.row2 == row - 1 && m.col1 == firstCol && m.col2 == lastCol && m.sheet1 == sheet) {
      m.row2 = row;
      zWriteArray(ctx, list, i, &m);
      repaint(ctx);
      return;
    }
  }
  new_range(ctx, row, firstCol, lastCol, sheet);
}

int IsSelected(SSX* ctx, const Rng* r) {
  const uint32_t list = markList(ctx, false);
  for (int i = 0, n = list ? zSizeArray(ctx, list) : 0; i < n; ++i) {
    const Rng m = markAt(ctx, list, i);
    // Only the first sheets are compared, and they must be equal, whereas IsMarked accepts a span
    // of sheets.
    if (r->sheet1 == m.sheet1 && r->row1 >= m.row1 && r->col1 >= m.col1 && r->row2 <= m.row2 && r->col2 <= m.col2)
      return 1;
  }
  return 0;
}

int CoordInMark(SSX* ctx, const Coord* cell) {
  // The result is the position plus one, so that 0 can mean "in no mark"; subtract one before
  // passing it to KillNthMark.
  const uint32_t list = markList(ctx, false);
  for (int i = 0, n = list ? zSizeArray(ctx, list) : 0; i < n; ++i)
    if (holds(markAt(ctx, list, i), cell->col, cell->row, cell->sheet)) return i + 1;
  return 0;
}

int GridCursorWithinMark(SSX* ctx) { return ctx->curWin ? CoordInMark(ctx, &ctx->curWin->openCell) : 0; }

void KillNthMark(SSX* ctx, int position) {
  const uint32_t list = markList(ctx, false);
  if (!list || position < 0 || position >= zSizeArray(ctx, list)) return;
  // The mark is removed by value through KillMark, which also repaints.
  const Rng m = markAt(ctx, list, position);
  KillMark(ctx, &m);
}

int NthMark(SSX* ctx, int kind, int n) {
  const uint32_t list = markList(ctx, false);
  const int count = list ? zSizeArray(ctx, list) : 0;
  // Kind 0 asks for the number of marks, not for a position.
  if (kind == 0) return count;
  // n counts down only at marks of the wanted kind: with kinds 1, 3, 1, 3, asking for kind 3 and n
  // = 1 gives position 3.
  for (int i = 0; i < count; ++i)
    if (kindOf(markAt(ctx, list, i)) == kind && n-- == 0) return i;
  return -1;
}

void MarkPageBrk(SSX* ctx) {
  SSWin* w = ctx->curWin;
  const auto* v = w ? static_cast<ViewObj*>(ObjPtr(ctx, w->view)) : nullptr;
  // The object's type is checked before its page breaks are read, since the id could name another
  // kind of object.
  const uint32_t breaks = v && ObjType(ctx, w->view) == SS_TYPE_VIEW ? v->pageBreaks : 0;
  const int n = breaks && ArrayHdr(ctx, breaks) ? zSizeArray(ctx, breaks) : 0;
  // Without breaks the bell message comes before MarksKill, so the present marks survive.
  if (n == 0) {
    SSBellMsg(ctx, 27715, nullptr, nullptr);
    return;
  }
  MarksKill(ctx);
  const int16_t sheet = w->openCell.sheet;
  for (int i = 0; i < n; ++i) {
    // A row break holds its row; a column break the complement of its column.
    const auto value = int16_t(zReadArray(ctx, breaks, nullptr, i, nullptr) & 0xFFFF);
    // A value of 12 marks row 12, and -4 marks column 3, as ~(-4) is 3. The complement lets column
    // 0, stored as -1, differ from row 0.
    const Rng r = value >= 0 ? Rng{value, value, -1, sheet, int16_t(SS_LAST_COL), sheet}
                             : Rng{-1, SS_LAST_ROW, int16_t(~value), sheet, int16_t(~value), sheet};
    PutMark(ctx, &r);
  }
}

void MarkProtected(SSX* ctx) {
  // Protected cells of a row are split into runs of neighbouring columns. Columns 2..4 in rows 5
  // and 6 become one mark on rows 5..6, while columns 2..5 in row 7 start another.
  MarksKill(ctx);
  constexpr int kCols = SS_LAST_COL + 2;
  for (int sheet = 0; sheet <= SS_LAST_SHEET; ++sheet) {
    zArrayHdr* rowList = ctx->doc->sheets[sheet] ? ArrayHdr(ctx, ctx->doc->sheets[sheet]) : nullptr;
    if (!rowList) continue;
    // This row's flags and those of the last row scanned.
    uint8_t now[kCols], last[kCols];
    std::memset(last, 0, sizeof last);
    int lastRow = -2;
    for (int row = 0; row < rowList->count && row <= SS_LAST_ROW; ++row) {
      zArrayHdr* h = ssGetRowP(ctx, sheet, row);
      // A row without cells is skipped and leaves lastRow behind, which is how the next row
      // notices the gap.
      if (!h) continue;
      std::memset(now, 0, sizeof now);
      const uint32_t* cells = ArrayIds(h);
      // Columns past the end of the row's array keep the 0 set above and count as unprotected, as
      // do empty cells.
      for (int col = 0; col < h->count && col <= SS_LAST_COL; ++col) now[col] = cells[col] && HasProtection(ctx, cells[col]);
      // Rows that are not next to each other never continue a mark.
      if (lastRow != row - 1) std::memset(last, 0, sizeof last);
      for (int c = 0; c <= SS_LAST_COL;) {
        if (!now[c]) {
          ++c;
          continue;
        }
        int d = c;
        while (d + 1 <= SS_LAST_COL && now[d + 1]) ++d;
        int above = c;
        while (last[c] && above + 1 <= SS_LAST_COL && last[above + 1]) ++above;
        // Only the end of the run above is compared here. If that run began further left, say
        // columns 1..4 above 2..4, extend_range finds no mark with these columns and starts a new
        // one.
        if (last[c] && above == d)
          extend_range(ctx, row, c, d, sheet);
        else
          new_range(ctx, row, c, d, sheet);
        c = d + 1;
      }
      std::memcpy(last, now, sizeof last);
      lastRow = row;
    }
  }
}

int DspOneMark(SSX* ctx, int kind, int n, char* out, int size) {
  if (size <= 0) return 0;
  out[0] = 0;
  // For kind 0, n is a position in the list; for other kinds it counts within the kind, and -1
  // from NthMark fails the test below.
  const int at = kind == 0 ? n : NthMark(ctx, kind, n);
  const uint32_t list = markList(ctx, false);
  if (list && at >= 0 && at < zSizeArray(ctx, list)) {
    const Rng m = markAt(ctx, list, at);
    DspOneRange(ctx, &m, out, size_t(size));
    return 1;
  }
  // For kind 1 the open cell stands in when there is no such mark; other kinds return 0 with an
  // empty text.
  if (kind == 1 && ctx->curWin) {
    const Coord c = ctx->curWin->openCell;
    const Rng cell{c.row, c.row, c.col, c.sheet, c.col, c.sheet};
    DspOneRange(ctx, &cell, out, size_t(size));
    return 1;
  }
  return 0;
}

void DspRstMarked(SSX* ctx, int kind, int first, char* out, int size) {
  if (size <= 0) return;
  out[0] = 0;
  std::string text;
  int room = size;
  bool holdsCursor = false;
  const uint32_t list = markList(ctx, false);
  const int count = list ? zSizeArray(ctx, list) : 0;
  int fetched = 0;
  for (int i = 0, seen = 0; i < count; ++i) {
    const Rng m = markAt(ctx, list, i);
    // Kinds outside 1..3 take every mark.
    if (kind >= 1 && kind <= 3 && kindOf(m) != kind) continue;
    // first counts marks of the wanted kind, not positions in the list.
    if (seen++ < first) continue;
    char one[513];
    DspOneRange(ctx, &m, one, sizeof one);
    if (fetched++) text += ',';
    text += one;
    // From the second name on, the comma is counted too: two names of five characters use 11.
    room -= int(std::strlen(one)) + (fetched > 1 ? 1 : 0);
    // When the names outgrow the room, out stays empty as set at the start; no partial list is
    // given.
    if (room < 0) {
      SSBellMsg(ctx, 27671, nullptr, nullptr);
      return;
    }
    if (ctx->curWin) {
      const Coord c = ctx->curWin->openCell;
      holdsCursor = holdsCursor || holds(m, c.col, c.row, c.sheet);
    }
  }
  // The open cell goes in front when no listed mark holds it; marks skipped by first do not count
  // as holding it. If its name does not fit, it is left out without a message.
  if ((kind == 0 || kind == 1) && !holdsCursor && ctx->curWin) {
    const Coord c = ctx->curWin->openCell;
    const Rng cell{c.row, c.row, c.col, c.sheet, c.col, c.sheet};
    char one[96];
    DspOneRange(ctx, &cell, one, sizeof one);
    const int need = int(std::strlen(one)) + (text.empty() ? 0 : 1);
    if (need <= room) text = text.empty() ? std::string(one) : std::string(one) + "," + text;
  }
  std::snprintf(out, size_t(size), "%s", text.c_str());
}

void TellDescriptors(SSX* ctx, char* out, int size) {
  if (size <= 0) return;
  char rows[1026] = {}, cols[1026] = {};
  if (NthMark(ctx, 3, 0) >= 0) DspRstMarked(ctx, 3, 0, rows, sizeof rows);
  if (NthMark(ctx, 2, 0) >= 0) DspRstMarked(ctx, 2, 0, cols, sizeof cols);
  // Whole rows come before whole columns, whatever their order in the list.
  std::string text = rows;
  if (cols[0]) {
    if (!text.empty()) text += ',';
    text += cols;
  }
  std::snprintf(out, size_t(size), "%s", text.c_str());
}

void TellMarked(SSX* ctx, int kind, char* out, int size) {
  // Kind 4 is rows and columns together, as in InfoMarks.
  if (kind == 4)
    TellDescriptors(ctx, out, size);
  else
    DspRstMarked(ctx, kind, 0, out, size);
  repaint(ctx);
}

void SetTouched(SSX*, uint8_t* cols, uint8_t* rows, uint8_t* sheets, const Coord* cell) {
  // Bits are only added, so the maps gather cells over many calls and must be cleared by the
  // caller before the first.
  auto set = [](uint8_t* map, int n) { map[(n / 8) % 16] = uint8_t(map[(n / 8) % 16] | (1u << (n % 8))); };
  set(cols, cell->col);
  set(rows, cell->row);
  set(sheets, cell->sheet);
}

// Visits the cells where a touched row, column and sheet cross, which can be more than the cells
// recorded: touching row 1, column 1 and row 2, column 2 also visits row 1, column 2. The action
// must accept such cells.
void TouchedAction(SSX* ctx, const uint8_t* cols, const uint8_t* rows, const uint8_t* sheets, SSTouchedFn action,
                   void* data, int withInternalSheet) {
  auto walk = [&](int sheet) {
    const uint32_t plate = ctx->doc->sheets[sheet];
    zArrayHdr* list = plate ? ArrayHdr(ctx, plate) : nullptr;
    if (!list) return false;
    for (int row = 0; row < list->count; ++row) {
      if (!bit(rows, row)) continue;
      zArrayHdr* h = ssGetRowP(ctx, sheet, row);
      for (int col = 0; h && col < h->count; ++col) {
        // The action may change the row; read it again each time.
        h = ssGetRowP(ctx, sheet, row);
        if (!h || col >= h->count) break;
        const uint32_t cell = ArrayIds(h)[col];
        if (!cell || !bit(cols, col)) continue;
        const Coord at{row, int16_t(col), int16_t(sheet)};
        action(ctx, cell, &at, data);
      }
    }
    return true;
  };
  // Untouched sheets are passed over, but a touched sheet without a row list ends the walk.
  for (int sheet = 0; sheet <= SS_LAST_SHEET; ++sheet)
    if (bit(sheets, sheet) && !walk(sheet)) break;
  // The sheet after the last ordinary one is visited on request, even if the walk above ended
  // early.
  if (withInternalSheet && bit(sheets, SS_LAST_SHEET + 1)) walk(SS_LAST_SHEET + 1);
}

void ssCopyAndKillMarks(SSX* ctx, uint32_t* saved) {
  SSWin* w = ctx->curWin;
  if (!saved || !w) return;
  // Works as a pair of calls on one variable: 0 saves the marks and clears them, an id puts them
  // back. An empty array is made when there is no list, so that the second call still finds an id.
  if (!*saved) {
    const uint32_t list = markList(ctx, false);
    *saved = list ? CopyArray(ctx, list) : xMakeArray(ctx, WIN_MARK_SIZE, 0, 0, 0, 0, 0);
    MarksKill(ctx);
    return;
  }
  // The present list is freed because the saved one takes its place. The window then owns that
  // array, and the caller's id is set to 0.
  if (ArrayHdr(ctx, w->markList)) KillArray(ctx, w->markList);
  w->markList = *saved;
  *saved = 0;
  repaint(ctx);
}
