/*
 * Keeps the marked ranges of the current window in an array object that the window refers to,
 * along with a saved copy that can bring them back. Functions that add marks create the list when
 * needed, while queries treat a missing list as empty. Marks are stored as raw Rng records in the
 * order they were added, and the last one is the one that MarkMgr stretches. After a change the
 * view is flagged for repainting, but with a display hook installed the caller has to call
 * DspMarked to show it.
 */
#include "marks.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "objtable.h"
#include "refstr.h"
#include "startup.h"
#include "zarray.h"

SSPokeDialogsFn SSPokeDialogsHook = nullptr;
SSRegisterSelectionFn SSRegisterSelectionHook = nullptr;
const SSMarksDisplay* SSMarksDisplayHook = nullptr;

namespace {

// The current window's mark list, made on first use.
uint32_t markList(SSX* ctx, bool make) {
  SSWin* w = ctx->curWin;
  if (!w) return 0;
  // An id that no longer names an array is replaced even when make is false: it is reset to 0, so
  // a mere query can also change the window.
  if (!ArrayHdr(ctx, w->markList)) w->markList = make ? xMakeArray(ctx, WIN_MARK_SIZE, 0, 0, 0, 0, 0) : 0;
  return w->markList;
}

// Returns a copy, which stays valid when the list is changed afterwards. The caller makes sure
// that i is inside the list.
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
  // The type is checked before the write, since the window's id might name an object that is not a
  // view.
  if (auto* v = static_cast<ViewObj*>(ObjPtr(ctx, ctx->curWin->view)); v && ObjType(ctx, ctx->curWin->view) == SS_TYPE_VIEW)
    v->dispChanged = 1;
}

}  // namespace

// Adds a mark unless it brings nothing new. With A1:C3 marked, B2 is skipped, but B2:C2 is added
// although it lies inside, as only single cells are tested for containment. The selection is
// registered and the repaint asked for in either case.
void PutMark(SSX* ctx, const Rng* range) {
  static_assert(sizeof(Rng) == WIN_MARK_SIZE);
  const uint32_t list = markList(ctx, true);
  if (!list) return;
  // An equal mark, or one cell inside a mark of its first sheet, adds nothing.
  const bool oneCell = range->row1 == range->row2 && range->col1 == range->col2 && range->sheet1 == range->sheet2;
  bool present = false;
  for (int i = 0, n = zSizeArray(ctx, list); i < n && !present; ++i) {
    const Rng m = markAt(ctx, list, i);
    present = std::memcmp(&m, range, sizeof m) == 0 ||
              (oneCell && m.sheet1 == range->sheet1 && range->row1 >= m.row1 && range->row1 <= m.row2 &&
               range->col1 >= m.col1 && range->col1 <= m.col2);
  }
  if (!present) zWriteArray(ctx, list, -1, range);
  ssRegisterSelection(ctx, 0);
  repaint(ctx);
}

// Tells the shape of a mark from its -1 starts: 3 for whole rows, 2 for whole columns, 1 for a
// plain range, 0 when the position holds none. Columns are tested first, so a mark with both
// starts at -1 gives 3.
int MarkType(SSX* ctx, int position) {
  const uint32_t list = markList(ctx, false);
  if (!list || position < 0 || position >= zSizeArray(ctx, list)) return 0;
  const Rng m = markAt(ctx, list, position);
  return m.col1 == -1 ? 3 : m.row1 == -1 ? 2 : 1;
}

// The range must lie wholly inside a single mark; one that is covered only by two marks together
// gives 0.
int IsMarked(SSX* ctx, const Rng* r) {
  const uint32_t list = markList(ctx, false);
  for (int i = 0, n = list ? zSizeArray(ctx, list) : 0; i < n; ++i) {
    const Rng m = markAt(ctx, list, i);
    if (r->sheet1 >= m.sheet1 && r->sheet2 <= m.sheet2 && r->row1 >= m.row1 && r->row2 <= m.row2 &&
        r->col1 >= m.col1 && r->col2 <= m.col2)
      return 1;
  }
  return 0;
}

// With which at 1 or less all marks are counted, not just plain ranges; 2 and 3 count that
// MarkType, and 4 counts both. For one cell, one whole column and one whole row, 1 gives 3, 2
// gives 1 and 4 gives 2.
int InfoMarks(SSX* ctx, int which) {
  const uint32_t list = markList(ctx, false);
  const int n = list ? zSizeArray(ctx, list) : 0;
  if (which <= 1) return n & 0xFFFF;
  int count = 0;
  for (int i = 0; i < n; ++i) {
    const int t = MarkType(ctx, i);
    count += which == 4 ? t >= 2 : t == which;
  }
  return count;
}

// Gives the first mark and returns 0; returns 1 with out untouched when there is none.
int GetMark(SSX* ctx, int, int, Rng* out) {
  const uint32_t list = markList(ctx, false);
  if (!list || zSizeArray(ctx, list) == 0) return 1;
  *out = markAt(ctx, list, 0);
  return 0;
}

// Removes the first mark with exactly these bounds; a larger mark that contains the range stays.
// The loop ends at once because the removal shifts the later positions.
void KillMark(SSX* ctx, const Rng* range) {
  const uint32_t list = markList(ctx, false);
  for (int i = 0, n = list ? zSizeArray(ctx, list) : 0; i < n; ++i)
    if (same(markAt(ctx, list, i), *range)) {
      RmvElement(ctx, list, i);
      repaint(ctx);
      return;
    }
}

void NoteMarks(SSX* ctx) {
  SSWin* w = ctx->curWin;
  if (!w) return;
  // The earlier copy is freed first, as the window holds the only reference used here. An existing
  // but empty list is copied too, so RestMarks can also restore "nothing marked".
  if (ArrayHdr(ctx, w->savedMarks)) KillArray(ctx, w->savedMarks);
  const uint32_t list = markList(ctx, false);
  w->savedMarks = list ? CopyArray(ctx, list) : 0;
}

// Puts the marks back through PutMark in their saved order. The saved copy is kept and can be
// restored again.
void RestMarks(SSX* ctx) {
  SSWin* w = ctx->curWin;
  if (!w || !ArrayHdr(ctx, w->savedMarks)) return;
  MarksKill(ctx);
  for (int i = 0, n = zSizeArray(ctx, w->savedMarks); i < n; ++i) {
    const Rng r = markAt(ctx, w->savedMarks, i);
    PutMark(ctx, &r);
  }
}

void MarksKill(SSX* ctx) {
  const uint32_t list = markList(ctx, false);
  while (list && zSizeArray(ctx, list) > 0) RmvElement(ctx, list, zSizeArray(ctx, list) - 1);
  repaint(ctx);
}

void DspMarked(SSX* ctx) {
  if (SSMarksDisplayHook) SSMarksDisplayHook->dspMarked(ctx);
  else repaint(ctx);
}
// With a display hook the repaint inside MarksKill does nothing, so DspMarked is needed to show
// that the marks are gone.
void RmvLiftMarks(SSX* ctx) {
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
  return sheet >= m.sheet1 && sheet <= m.sheet2 && row >= m.row1 && row <= m.row2 && col >= m.col1 && col <= m.col2;
}
}  // namespace

// Searches from the last mark back, so where marks overlap the latest one is reported. A null cell
// means the window's open cell; out may be null and is untouched when 0 is returned.
int isOpenCellPartOfAnyRange(SSX* ctx, Rng* out, const Coord* cell) {
  if (!ctx->curWin) return 0;
  const Coord at = cell ? *cell : ctx->curWin->openCell;
  const uint32_t list = markList(ctx, false);
  for (int i = (list ? zSizeArray(ctx, list) : 0) - 1; i >= 0; --i) {
    const Rng m = markAt(ctx, list, i);
    if (holds(m, at.col, at.row, at.sheet)) {
      if (out) *out = m;
      return 1;
    }
  }
  return 0;
}

// Toggles a pick: if a mark holds the place, the latest such mark is removed whole, so picking B2
// inside A1:C3 drops all of A1:C3. Otherwise a new mark is added. NoteMarks runs before either
// change, so RestMarks can undo the pick.
void PickCell(SSX* ctx, int col, int row, int sheet) {
  const uint32_t list = markList(ctx, false);
  for (int i = (list ? zSizeArray(ctx, list) : 0) - 1; i >= 0; --i) {
    const Rng m = markAt(ctx, list, i);
    // A title pick (-1) lies only in the whole-row or whole-column marks of its line.
    const bool match = holds(m, col, row, sheet);
    if (match) {
      NoteMarks(ctx);
      RmvElement(ctx, list, i);
      repaint(ctx);
      return;
    }
  }
  NoteMarks(ctx);
  // A pick of row 4 by its title, with col -1, becomes row 4 to 4 and columns -1 to SS_LAST_COL.
  const Rng r{row < 0 ? -1 : row, row < 0 ? SS_LAST_ROW : row, int16_t(col < 0 ? -1 : col), int16_t(sheet),
              int16_t(col < 0 ? SS_LAST_COL : col), int16_t(sheet)};
  PutMark(ctx, &r);
}

// Without extend, or with no mark yet, the open cell becomes the anchor and is marked. With extend
// the last mark is replaced by the rectangle from the anchor to the open cell, so the caller must
// keep the anchor between calls.
void MarkMgr(SSX* ctx, int extend, Coord* anchor) {
  if (!ctx->curWin) return;
  const Coord cur = ctx->curWin->openCell;
  const uint32_t list = markList(ctx, true);
  if (!extend || !list || zSizeArray(ctx, list) == 0) {
    *anchor = cur;
    const Rng r{cur.row, cur.row, cur.col, cur.sheet, cur.col, cur.sheet};
    PutMark(ctx, &r);
    return;
  }
  // The smaller value goes first whichever way the cursor moved: anchor row 5, column 2 and cursor
  // row 3, column 4 give rows 3 to 5 and columns 2 to 4.
  const Rng r{std::min(anchor->row, cur.row), std::max(anchor->row, cur.row), std::min(anchor->col, cur.col),
              cur.sheet, std::max(anchor->col, cur.col), cur.sheet};
  zWriteArray(ctx, list, zSizeArray(ctx, list) - 1, &r);
  repaint(ctx);
}

// Text longer than the caller's buffer is cut to fit; size 0 writes nothing.
void DspOneRange(SSX* ctx, const Rng* range, char* out, size_t size) {
  char text[96] = {};
  getrngstr(ctx, text, range);
  if (size) std::snprintf(out, size, "%s", text);
}

void ssPokeDialogs(SSX* ctx, int event, const char* text) {
  if (SSPokeDialogsHook) SSPokeDialogsHook(ctx, event, text);
}

void ssRegisterSelection(SSX* ctx, int which) {
  if (SSRegisterSelectionHook) SSRegisterSelectionHook(ctx, which);
}
