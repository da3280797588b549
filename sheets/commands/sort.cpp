/*
 * Sorts a block of cells by computing each line's key values once, ordering a table of line
 * numbers with qsort, and then moving the cells to match. SortRange drives it: it fills the
 * file-wide settings, journals the block, reads the keys through ssGetValue and hands the sorted
 * table to moveSorted. The settings are shared state, because qsort gives its comparisons no
 * context, so one sort must end before another starts. Names over the range are handled in two
 * halves, one before the cells move and one after.
 */
#include "sort.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "cellput.h"
#include "copypaste.h"
#include "movefix.h"
#include "objtable.h"
#include "ofruntime.h"
#include "recalc.h"
#include "rowcol.h"
#include "shared.h"
#include "sheetstore.h"
#include "uisvc.h"
#include "undo.h"

namespace {

// qsort moves these entries as raw bytes, so the members must stay trivially copyable. Slots of
// keys beyond the number in use are never compared.
struct SortEntry {
  int32_t number;   // row (by rows) or column before the sort
  int16_t sheet;
  double keys[3];
};

// The running sort's settings; the comparisons of qsort reach them here.
struct SortSettings {
  SSX* ctx = nullptr;
  int byRows = 1;
  int keys[3] = {-1, -1, -1};
  int orders[3] = {1, 1, 1};
  int nKeys = 1;
  int textOption = 0;
} gSort;

// The text a cell sorts by: a text cell's string or a text formula's result.
const char* sortText(SSX* ctx, const SortEntry* e, int key) {
  const SortSettings& s = gSort;
  // A key is a column when rows are sorted and a row when columns are sorted; the entry's own
  // number supplies the other coordinate.
  const int col = s.byRows ? s.keys[key] : e->number;
  const int row = s.byRows ? e->number : s.keys[key];
  const CellObj* c = CellPtr(ctx, GetCell(ctx, col, row, e->sheet));
  if (!c) return "";
  // A text formula keeps the id of its result string in value, while a text cell keeps its string
  // id in content.
  const uint32_t id = c->kind == SS_KIND_FORM_TEXT ? uint32_t(c->value) : c->content;
  const char* t = StrText(ctx, id);
  return t ? t : "";
}

int LongCompareStrings(SSX* ctx, const SortEntry* a, const SortEntry* b, int key) {
  return Istrcmp(sortText(ctx, a, key), sortText(ctx, b, key), 0, gSort.textOption);
}

int compareKey(const SortEntry* a, const SortEntry* b, int key) {
  int r = 0;
  // Texts all share one sort value, so only two texts reach the string comparison. Ascending,
  // empty cells come first, then numbers, then texts.
  if (a->keys[key] < b->keys[key]) r = -1;
  else if (a->keys[key] > b->keys[key]) r = 1;
  else if (a->keys[key] == SORT_TEXT_VALUE) r = LongCompareStrings(gSort.ctx, a, b, key);
  // Reduced to -1, 0 or 1 before the sign is turned, so that negating a very large negative result
  // cannot overflow.
  if (r < 0) r = -1;
  else if (r > 0) r = 1;
  return gSort.orders[key] ? r : -r;
}

int compareKeys(const void* pa, const void* pb, int n) {
  const auto* a = static_cast<const SortEntry*>(pa);
  const auto* b = static_cast<const SortEntry*>(pb);
  for (int k = 0; k < n; ++k)
    if (int r = compareKey(a, b, k)) return r;
  // qsort is not stable by itself. Comparing the old line numbers last keeps ties in their former
  // order, also when the keys are descending.
  return a->number < b->number ? -1 : a->number > b->number ? 1 : 0;
}

int Do1Compare(const void* a, const void* b) { return compareKeys(a, b, 1); }
int Do2Compare(const void* a, const void* b) { return compareKeys(a, b, 2); }
int Do3Compare(const void* a, const void* b) { return compareKeys(a, b, 3); }

// Rows (columns) of the range in sorted order through the scratch sheet: copied there
// unjournalled, then back journalled, so that no cell is overwritten before it is read.
void moveSorted(SSX* ctx, const Rng* r, const std::vector<SortEntry>& entries, bool byRows) {
  MoveState& m = ssMoveState(ctx);
  MvBegin(ctx, MV_MOVE, MV_ROWS);
  // First lies above last on each axis, so this range holds no place while the formulas are being
  // fixed.
  m.F = Rng{1, 0, 1, 1, 0, 0};
  m.T = m.F;
  m.moving = 1;
  const int sheet = r->sheet1;
  const int lines = int(entries.size());
  const int from = byRows ? r->col1 : r->row1, to = byRows ? r->col2 : r->row2;
  auto place = [&](int line, int across, int s) {
    return byRows ? Coord{line, int16_t(across), int16_t(s)} : Coord{across, int16_t(line), int16_t(s)};
  };
  const int first = byRows ? r->row1 : r->col1;
  // A counter, not a flag: each increment needs its decrement, and suppression may already be on
  // when this runs.
  ++ctx->undoSuppressed;
  for (int i = 0; i < lines; ++i)
    for (int a = from; a <= to; ++a) {
      // The entry's index gives the new place and its number the old one. With first 5 and
      // entries[0].number 9, row 9 goes to scratch row 5 and from there to row 5 of the sheet.
      const Coord src = place(entries[size_t(i)].number, a, sheet);
      const Coord scratch = place(first + i, a, SS_SORT_SHEET);
      const uint32_t id = GetCell(ctx, src.col, src.row, src.sheet);
      if (id) {
        PutInfo info;
        GetPutInfo(ctx, id, PASTE_ALL, &info);
        const uint32_t put = PutCell(ctx, 2, &scratch, info.kind, info.value, info.data, 0, 0);
        if (CellObj* c = CellPtr(ctx, put)) c->attr = info.attr;
        continue;
      }
      // A place without a cell can still have a format. It travels as a blank on the scratch sheet
      // with the entry in attr.
      const int entry = getEmptyCellListItem(ctx, &src);
      if (entry) {
        const uint32_t put = PutCell(ctx, 2, &scratch, SS_KIND_BLANK, 0, 0, 0, 0);
        if (CellObj* c = CellPtr(ctx, put)) c->attr = uint16_t(entry);
      } else if (GetCell(ctx, scratch.col, scratch.row, scratch.sheet)) {
        // A cell left at this scratch place would be taken for sorted data in the second pass.
        PutCell(ctx, 2, &scratch, SS_KIND_REMOVE, 0, 0, 0, 0);
      }
    }
  --ctx->undoSuppressed;
  for (int i = 0; i < lines; ++i)
    for (int a = from; a <= to; ++a) {
      const Coord tgt = place(first + i, a, sheet);
      const Coord scratch = place(first + i, a, SS_SORT_SHEET);
      const CellObj* s = CellPtr(ctx, GetCell(ctx, scratch.col, scratch.row, scratch.sheet));
      // Asked before the target is written, so that a removal is issued only where a cell exists.
      const bool had = GetCell(ctx, tgt.col, tgt.row, tgt.sheet) != 0;
      if (!s || s->kind == SS_KIND_BLANK) {
        const int attr = s ? s->attr : 0;
        // A column sort leaves a blank with its format where its data was empty.
        if (had) PutCell(ctx, 2, &tgt, !byRows && !s ? SS_KIND_DELETE : SS_KIND_REMOVE, 0, 0, 0, 0);
        // The arriving format is noted for the empty target. When rows are sorted and none
        // arrives, a format still listed there is set to 0, or the old line's format would stay
        // behind.
        if (attr) addNoteCellToRowList(ctx, nullptr, tgt.sheet, tgt.row, tgt.col, attr);
        else if (byRows && getEmptyCellListItem(ctx, &tgt)) addNoteCellToRowList(ctx, nullptr, tgt.sheet, tgt.row, tgt.col, 0);
        continue;
      }
      // Read out before PutCell, so that nothing below relies on the scratch cell's pointer after
      // a write.
      const int kind = s->kind, attr = s->attr;
      const double value = s->value;
      const uint32_t data = s->content;
      const bool formula = kind >= SS_KIND_FORM_NUM && kind <= SS_KIND_FORM_LAST;
      const uint32_t put = PutCell(ctx, 2, &tgt, kind, value, data, 0, formula ? 1 : 0);
      if (CellObj* c = CellPtr(ctx, put)) c->attr = uint16_t(attr);
      if (put && formula) {
        // checkOnly holds for this one call and is cleared at once, as the move state is shared
        // with the rest of the move.
        m.checkOnly = 1;
        ++ctx->undoSuppressed;
        MvFixForm(ctx, put, &tgt);
        --ctx->undoSuppressed;
        m.checkOnly = 0;
      }
    }
  ++ctx->undoSuppressed;
  // Covers exactly the lines and the cross extent that the first pass wrote on the scratch sheet.
  const Rng area = byRows ? Rng{r->row1, r->row1 + lines - 1, r->col1, SS_SORT_SHEET, r->col2, SS_SORT_SHEET}
                          : Rng{r->row1, r->row2, r->col1, SS_SORT_SHEET, int16_t(r->col1 + lines - 1), SS_SORT_SHEET};
  RangeDelete(ctx, &area, SS_KIND_REMOVE, 0);
  --ctx->undoSuppressed;
  m.moving = 0;
  MvFinish(ctx);
}

}  // namespace

// Keys 3, 3, 5 with equal orders become 3, 5, -1 and give 2. A repeated key with another order
// value is kept. key1 is never dropped, and key2 is cleared before key3 is compared, hence the
// test that key2 is still in use.
int setNumKeysSort(SSX*, int* key1, int* key2, int* key3, int order1, int* order2, int* order3) {
  if (*key2 == *key1 && *order2 == order1) *key2 = -1;
  if (*key3 >= 0 && ((*key3 == *key1 && *order3 == order1) || (*key2 >= 0 && *key3 == *key2 && *order3 == *order2)))
    *key3 = -1;
  if (*key3 >= 0 && *key2 < 0) {
    *key2 = *key3;
    *order2 = *order3;
    *key3 = -1;
  }
  return 1 + (*key2 >= 0 ? 1 : 0) + (*key3 >= 0 ? 1 : 0);
}

// A missing cell or a blank gives SORT_EMPTY_VALUE, not 0, so it sorts apart from a real zero.
double ssGetValue(SSX* ctx, uint32_t cellId, int sheet, int row, int col) {
  CellObj* c = CellPtr(ctx, cellId);
  if (!c || c->kind == SS_KIND_BLANK) return SORT_EMPTY_VALUE;
  // An out-of-date formula is calculated first when calcMode is 1, and the cell is fetched again
  // because its kind and value may have changed.
  if (c->kind >= SS_KIND_FORM_NUM && c->kind <= SS_KIND_FORM_LAST && c->hasFlag(CELL_F_OBS) &&
      ctx->doc->calcMode == 1) {
    CalcCell(ctx, cellId, col, row, sheet);
    c = CellPtr(ctx, cellId);
  }
  if (c->kind == SS_KIND_FORM_TEXT || (c->kind >= SS_KIND_TEXT && c->kind <= SS_KIND_FILE_TEXT2))
    return SORT_TEXT_VALUE;
  // This kind counts as 0 or 1, whatever non-zero value is stored. The later formula kinds tested
  // below sort with the empty cells.
  if (c->kind == SS_KIND_FORM_NUM + 2) return c->value == 0 ? 0 : 1;
  if (c->kind >= SS_KIND_FORM_NUM + 4 && c->kind <= SS_KIND_FORM_LAST) return SORT_EMPTY_VALUE;
  return c->value;
}

void NoteSort(SSX* ctx, const Rng* r) {
  for (int row = r->row1; row <= r->row2; ++row)
    for (int col = r->col1; col <= r->col2; ++col) {
      // Places without a cell are noted as well, since the sort may fill them.
      const Coord c{row, int16_t(col), r->sheet1};
      NoteCell(ctx, &c, CellPtr(ctx, GetCell(ctx, col, row, r->sheet1)));
    }
}

void SortRange(SSX* ctx, const Rng* range, int byRows, int key1, int key2, int key3, int order1, int order2,
               int order3, int textOption) {
  SortSettings& s = gSort;
  // Starts from the defaults, so nothing of an earlier sort remains in the shared settings.
  s = SortSettings{};
  s.ctx = ctx;
  s.byRows = byRows;
  s.textOption = textOption;
  s.nKeys = setNumKeysSort(ctx, &key1, &key2, &key3, order1, &order2, &order3);
  s.keys[0] = key1, s.keys[1] = key2, s.keys[2] = key3;
  s.orders[0] = order1, s.orders[1] = order2, s.orders[2] = order3;
  const int first = byRows ? range->row1 : range->col1;
  const int count = (byRows ? range->row2 : range->col2) - first + 1;
  if (count <= 0) return;
  std::vector<SortEntry> entries;
  try {
    // Allocated before anything is journalled or moved, so a failure here leaves the sheet as it
    // was.
    entries.resize(size_t(count));
  } catch (const std::bad_alloc&) {
    bellmsg(ctx, 20727);
    return;
  }
  NoteSort(ctx, range);
  const int sheet = range->sheet1;
  for (int i = 0; i < count; ++i) {
    SortEntry& e = entries[size_t(i)];
    e.number = first + i;
    e.sheet = int16_t(sheet);
    if (byRows && !ssGetRowP(ctx, sheet, e.number)) mkrow(ctx, sheet, e.number);
    for (int k = 0; k < s.nKeys; ++k) {
      const int col = byRows ? s.keys[k] : e.number, row = byRows ? e.number : s.keys[k];
      // Values are taken once per line and key; the comparisons then need the cells again only for
      // texts.
      e.keys[k] = ssGetValue(ctx, GetCell(ctx, col, row, sheet), sheet, row, col);
    }
  }
  // The users of every name over the range are calculated again: the cells under the
  // name change though the name does not.
  MoveState& m = ssMoveState(ctx);
  MvBegin(ctx, MV_MOVE, MV_ROWS);
  // Source and target are the same range with zero offsets: for the names this is a move onto
  // itself.
  m.F = m.T = *range;
  m.dc = m.dr = m.ds = 0;
  Mv1Names(ctx, range, range, nullptr);
  std::qsort(entries.data(), entries.size(), sizeof(SortEntry),
             s.nKeys == 1 ? Do1Compare : s.nKeys == 2 ? Do2Compare : Do3Compare);
  moveSorted(ctx, range, entries, byRows != 0);
  Mv2Names(ctx, range, range);
}
