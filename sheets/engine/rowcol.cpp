// Row and column format entries in their per-sheet hash, and the formats of empty
// cells that the cell store, the attribute setters and the file writer ask for.
#include "rowcol.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "attrpool.h"
#include "ofruntime.h"
#include "sheetstore.h"
#include "zarray.h"
#include "undo.h"
#include "marks.h"

namespace {

// The top bit of countSorted says that the bucket's entries are in key order; the low 15 bits hold
// their count.
constexpr uint16_t kSorted = 0x8000;
constexpr uint16_t kCountMask = 0x7FFF;

// Null for a sheet outside the document, and without make also for one that holds no formats yet.
// With make a zeroed block is allocated, so its buckets start out empty.
PlateFormats* formatsOf(SSX* ctx, int sheet, bool make) {
  SSDoc* d = ctx->doc;
  if (sheet < 0 || sheet > SS_LAST_SHEET || sheet >= d->nPlates) return nullptr;
  PlateInfo& p = d->plates[sheet];
  if (!p.formats && make)
    p.formats = static_cast<PlateFormats*>(TaskCalloc(ctx->om.heap, 1, sizeof(PlateFormats)));
  return p.formats;
}

// Gives the slot itself, not a copy, so that callers can hang a new bucket in it or set it to
// null. The key must not be negative, as its remainder could index before the array.
RowColBucket*& bucketOf(PlateFormats* f, int key, int isRow) {
  return isRow ? f->rows[key % ROWCOL_BUCKETS] : f->cols[key % ROWCOL_BUCKETS];
}

}  // namespace

// Sorts the bucket on the first lookup after an append, then searches it by halves. The result
// points into the bucket's array and holds only until the next add, delete or sort there, which
// can move the entries.
RowColFormat* ssGetRowColFormat(SSX* ctx, int sheet, int key, int isRow) {
  PlateFormats* f = formatsOf(ctx, sheet, false);
  if (!f || key < 0) return nullptr;
  RowColBucket* b = bucketOf(f, key, isRow);
  if (!b) return nullptr;
  const int n = b->countSorted & kCountMask;
  RowColFormat* first = b->entries;
  if (!(b->countSorted & kSorted)) {
    std::sort(first, first + n, [](const RowColFormat& x, const RowColFormat& y) { return x.key < y.key; });
    b->countSorted |= kSorted;
  }
  RowColFormat* at = std::lower_bound(first, first + n, uint16_t(key),
                                      [](const RowColFormat& e, uint16_t k) { return e.key < k; });
  // The search narrows the key to 16 bits but this test compares it whole, so key 65541 does not
  // pass for entry 5.
  return at != first + n && at->key == key ? at : nullptr;
}

// Appends without looking for an entry of the same key, so callers search first. The array is
// reallocated for each new entry, which can leave older pointers into this bucket stale. Gives
// null for a key off the sheet, a sheet outside the document, a full bucket or no memory.
RowColFormat* AddFormatToRowCol(SSX* ctx, int sheet, int isRow, int key, int attr) {
  if (key < 0 || key > (isRow ? SS_LAST_ROW : SS_LAST_COL)) return nullptr;
  PlateFormats* f = formatsOf(ctx, sheet, true);
  if (!f) return nullptr;
  RowColBucket*& b = bucketOf(f, key, isRow);
  const int heap = ctx->om.heap;
  if (!b) {
    b = static_cast<RowColBucket*>(TaskCalloc(heap, 1, sizeof(RowColBucket)));
    if (!b) return nullptr;
  }
  const int n = b->countSorted & kCountMask;
  // One more entry would carry the count into the sorted flag.
  if (n == kCountMask) return nullptr;
  auto* entries = static_cast<RowColFormat*>(TaskRealloc(heap, b->entries, size_t(n + 1) * sizeof(RowColFormat)));
  if (!entries) return nullptr;
  b->entries = entries;
  entries[n] = RowColFormat{uint16_t(key), uint16_t(attr), 0, nullptr};
  ssNoteRowColFormat(ctx, sheet, isRow, key, attr);
  // A bucket of one entry is sorted; an append to a longer one may not be.
  b->countSorted = uint16_t((n + 1) | (n == 0 ? kSorted : 0));
  if (isRow) {
    ++f->nRows;
    // The highest key only rises here; ssDelRowColFormat lowers the count but leaves this mark
    // where it was.
    f->maxRowKey = std::max<uint16_t>(f->maxRowKey, uint16_t(key));
  } else {
    ++f->nCols;
    f->maxColKey = std::max<uint16_t>(f->maxColKey, uint16_t(key));
  }
  return &entries[n];
}

// The stored item as it stands: 0 for none, 1 for the default attribute, else an attribute index.
// A column past the list's end reads as 0.
int getEmptyCellListItem(SSX* ctx, const Coord* c) {
  RowColFormat* row = ssGetRowColFormat(ctx, c->sheet, c->row, 1);
  return row && c->col >= 0 && c->col < row->listCount ? row->list[c->col] : 0;
}

// Asks the place's own item first, then the row's format, then the column's; 0 when none of them
// has one. With take equal to 1 the item is cleared as it is handed over, so a second call falls
// through to the row or column.
int getAttrDexForEmptyCell(SSX* ctx, const Coord* c, int take) {
  // The row's format is looked up once: every cell a file puts asks it.
  RowColFormat* row = ssGetRowColFormat(ctx, c->sheet, c->row, 1);
  if (const int item = row && c->col >= 0 && c->col < row->listCount ? row->list[c->col] : 0) {
    if (take == 1) row->list[c->col] = 0;
    return item == 1 ? ctx->defaultAttr : item;
  }
  if (row && row->attr) return row->attr;
  RowColFormat* col = ssGetRowColFormat(ctx, c->sheet, c->col, 0);
  return col && col->attr ? col->attr : 0;
}

// Searches in the same order as getAttrDexForEmptyCell, but clears nothing and gives -1 instead of
// 0 for a place without a format.
int getEmptyCellDex(SSX* ctx, const Coord* c) {
  if (int item = getEmptyCellListItem(ctx, c)) return item == 1 ? ctx->defaultAttr : item;
  RowColFormat* row = ssGetRowColFormat(ctx, c->sheet, c->row, 1);
  if (row && row->attr) return row->attr;
  RowColFormat* col = ssGetRowColFormat(ctx, c->sheet, c->col, 0);
  return col && col->attr ? col->attr : -1;
}

// A missing row entry is looked up and, failing that, made with attribute 0, so that it exists
// just to carry the list. mkplate comes first because formatsOf refuses a sheet at or past
// nPlates.
RowColFormat* addCellToRowList(SSX* ctx, RowColFormat* entry, int sheet, int row, int col, int attr) {
  if (col < 0 || col > SS_LAST_COL || !mkplate(ctx, sheet)) return nullptr;
  if (!entry) entry = ssGetRowColFormat(ctx, sheet, row, 1);
  if (!entry) entry = AddFormatToRowCol(ctx, sheet, 1, row, 0);
  if (!entry) return nullptr;
  if (col >= entry->listCount) {
    auto* list = static_cast<uint16_t*>(TaskRealloc(ctx->om.heap, entry->list, size_t(col + 1) * sizeof(uint16_t)));
    if (!list) return nullptr;
    // The grown part is cleared because any nonzero value there would read as a format: a list of
    // 3 that gets column 6 grows to 7, with items 3 to 5 left at 0.
    std::memset(list + entry->listCount, 0, size_t(col + 1 - entry->listCount) * sizeof(uint16_t));
    entry->list = list;
    // The count changes only once the new block is in place, so a failed allocation above leaves
    // the old list and its count matching.
    entry->listCount = int16_t(col + 1);
  }
  entry->list[col] = uint16_t(attr);
  SSDoc* d = ctx->doc;
  // A formatted empty place counts as used, so it raises the bounds of the document and of the
  // sheet. They are only raised here; ComputeBounds works them out anew.
  d->maxSheet = std::max<int16_t>(d->maxSheet, int16_t(sheet));
  d->maxRow = std::max<int32_t>(d->maxRow, row);
  d->maxCol = std::max<int16_t>(d->maxCol, int16_t(col));
  PlateInfo& p = d->plates[sheet];
  p.maxRow = std::max<int16_t>(p.maxRow, int16_t(row));
  p.maxCol = std::max<int16_t>(p.maxCol, int16_t(col));
  return entry;
}

// NoteCell runs before the item is written, while the place still holds its earlier format.
RowColFormat* addNoteCellToRowList(SSX* ctx, RowColFormat* entry, int sheet, int row, int col, int attr) {
  Coord at{row, int16_t(col), int16_t(sheet)};
  NoteCell(ctx, &at, nullptr);
  return addCellToRowList(ctx, entry, sheet, row, col, attr);
}

// Frees from the inside out: the entries' lists, the entries, the bucket and at last the block
// that holds the slots. Nothing is journalled.
void SSFreePlateRowColFormat(SSX* ctx, int sheet) {
  PlateFormats* f = formatsOf(ctx, sheet, false);
  if (!f) return;
  const int heap = ctx->om.heap;
  for (RowColBucket** half : {f->rows, f->cols})
    for (int i = 0; i < ROWCOL_BUCKETS; ++i) {
      RowColBucket* b = half[i];
      if (!b) continue;
      for (int k = 0; k < (b->countSorted & kCountMask); ++k) TaskFree(heap, b->entries[k].list);
      TaskFree(heap, b->entries);
      TaskFree(heap, b);
    }
  TaskFree(heap, f);
  // Without this the next lookup would walk freed memory; null makes it find nothing and lets a
  // later add start afresh.
  ctx->doc->plates[sheet].formats = nullptr;
}

// entry must point into the sheet's own bucket, since its index comes from its distance to the
// start of the array; a copy of an entry will not do. Pointers to later entries of the bucket name
// their neighbour afterwards.
void ssDelRowColFormat(SSX* ctx, int sheet, int key, int isRow, RowColFormat* entry) {
  PlateFormats* f = formatsOf(ctx, sheet, false);
  if (!f || !entry) return;
  RowColBucket*& b = bucketOf(f, key, isRow);
  if (!b) return;
  const int n = b->countSorted & kCountMask;
  const long at = entry - b->entries;
  if (at < 0 || at >= n) return;
  if (entry->attr) ssNoteRowColFormat(ctx, sheet, isRow, key, -1);
  TaskFree(ctx->om.heap, entry->list);
  // Closing the gap keeps the order, so the sorted flag can stay as it was: with 4 entries and
  // index 1, the last 2 move down by one.
  std::memmove(b->entries + at, b->entries + at + 1, size_t(n - at - 1) * sizeof(RowColFormat));
  b->countSorted = uint16_t((n - 1) | (b->countSorted & kSorted));
  if (isRow) --f->nRows;
  else --f->nCols;
  // An empty bucket is not kept: its slot goes back to null, which lookups take as no entry.
  if (n == 1) {
    TaskFree(ctx->om.heap, b->entries);
    TaskFree(ctx->om.heap, b);
    b = nullptr;
  }
}

// Replaces the whole attribute without merging and leaves a row's list of items alone. The old
// state is journalled before the change; for a key without an entry that is a blank entry, passed
// with the flag 1.
void SetFormatForRowCol(SSX* ctx, int sheet, int isRow, int key, const CellObj* cell) {
  RowColFormat* entry = ssGetRowColFormat(ctx, sheet, key, isRow);
  if (!entry) {
    const RowColFormat none{uint16_t(key), 0, 0, nullptr};
    NoteRowColFormat(ctx, sheet, &none, 1, isRow);
    if (!mkplate(ctx, sheet)) return;
    AddFormatToRowCol(ctx, sheet, isRow, key, cell->attr);
    return;
  }
  NoteRowColFormat(ctx, sheet, entry, 0, isRow);
  entry->attr = cell->attr;
  ssNoteRowColFormat(ctx, sheet, isRow, key, entry->attr);
}

// The entry is journalled before ssDelRowColFormat frees its list.
void DelFormatFromRowCol(SSX* ctx, int sheet, int isRow, int key) {
  RowColFormat* entry = ssGetRowColFormat(ctx, sheet, key, isRow);
  if (!entry) return;
  NoteRowColFormat(ctx, sheet, entry, 0, isRow);
  ssDelRowColFormat(ctx, sheet, key, isRow, entry);
}

// Clears the item but keeps the list's length, so the place falls back to the row's or column's
// format.
void ssResetRowFormatEntry(SSX* ctx, const Coord* c) {
  RowColFormat* row = ssGetRowColFormat(ctx, c->sheet, c->row, 1);
  if (row && c->col >= 0 && c->col < row->listCount) row->list[c->col] = 0;
}

// ---- whole rows and columns ------------------------------------------------------------

namespace {

// Calls fn(entry) for every entry of one kind of a sheet.
template <class Fn>
void eachEntry(PlateFormats* f, int isRow, Fn fn) {
  // fn may change an entry in place but must not add or remove entries of this kind, since that
  // can move or free the array being walked.
  if (!f) return;
  RowColBucket** half = isRow ? f->rows : f->cols;
  for (int i = 0; i < ROWCOL_BUCKETS; ++i)
    if (RowColBucket* b = half[i])
      for (int k = 0; k < (b->countSorted & kCountMask); ++k) fn(b->entries[k]);
}

// Takes every entry of one kind out of a sheet, lists and all.
std::vector<RowColFormat> takeEntries(SSX* ctx, int sheet, int isRow) {
  // The lists are not copied: the returned entries own them from here on, so a caller must put
  // each entry back with putEntry or free its list. Only the arrays and buckets are freed here.
  std::vector<RowColFormat> out;
  PlateFormats* f = formatsOf(ctx, sheet, false);
  if (!f) return out;
  eachEntry(f, isRow, [&](RowColFormat& e) { out.push_back(e); });
  RowColBucket** half = isRow ? f->rows : f->cols;
  for (int i = 0; i < ROWCOL_BUCKETS; ++i)
    if (RowColBucket* b = half[i]) {
      TaskFree(ctx->om.heap, b->entries);
      TaskFree(ctx->om.heap, b);
      half[i] = nullptr;
    }
  (isRow ? f->nRows : f->nCols) = 0;
  return out;
}

// Puts an entry taken out back under its (new) key.
void putEntry(SSX* ctx, int sheet, int isRow, const RowColFormat& e) {
  // The list changes hands only when the add succeeds; otherwise it is freed, because the entry
  // taken out was its owner.
  if (RowColFormat* added = AddFormatToRowCol(ctx, sheet, isRow, e.key, e.attr)) {
    added->list = e.list;
    added->listCount = e.listCount;
  } else {
    TaskFree(ctx->om.heap, e.list);
  }
}

// Drops the entries of one kind without journalling them and keeps the sheet's PlateFormats block,
// which also serves the other kind.
void freePlateHalf(SSX* ctx, int sheet, int isRow) {
  for (RowColFormat& e : takeEntries(ctx, sheet, isRow)) TaskFree(ctx->om.heap, e.list);
}

int firstKey(const Rng* r, int isRow) { return isRow ? r->row1 : r->col1; }
int lastKey(const Rng* r, int isRow) { return isRow ? r->row2 : r->col2; }

// The keys of a range of the given kind, clamped to the sheet.
void keyBounds(const Rng* r, int isRow, int* first, int* last) {
  *first = std::max(0, firstKey(r, isRow));
  *last = std::min(lastKey(r, isRow), isRow ? SS_LAST_ROW : SS_LAST_COL);
}

// The journal must get the entry before the delete, which frees its list and can shift a neighbour
// into its place.
void removeEntry(SSX* ctx, int sheet, int key, int isRow) {
  if (RowColFormat* e = ssGetRowColFormat(ctx, sheet, key, isRow)) {
    NoteRowColFormat(ctx, sheet, e, 0, isRow);
    ssDelRowColFormat(ctx, sheet, key, isRow, e);
  }
}

}  // namespace

// Returns 0 for whole columns, 1 for whole rows and -1 for neither, so a result of 0 or more
// serves directly as isRow. Columns C to D over rows 0 to SS_LAST_ROW give 0. A range over the
// entire sheet fits both tests and counts as columns.
int RngRowColType(SSX*, const Rng* r) {
  if ((r->row2 == SS_LAST_ROW || r->row2 == 9998) && (r->row1 == 0 || r->row1 == -1)) return 0;
  if (r->col2 == SS_LAST_COL && (r->col1 == 0 || r->col1 == -1)) return 1;
  return -1;
}

int RngIsRowCol(SSX* ctx, const Rng* r) { return RngRowColType(ctx, r) >= 0 ? 1 : 0; }

// Differs from RngRowColType in one point: a last row of 9998 does not count as the end of the
// sheet.
int rowColType(SSX*, const Rng* r) {
  if (r->row2 == SS_LAST_ROW && (r->row1 == 0 || r->row1 == -1)) return 0;
  if (r->col2 == SS_LAST_COL && (r->col1 == 0 || r->col1 == -1)) return 1;
  return -1;
}

// Looks on the current window's sheet, or on sheet 0 without a window. An entry with attribute 0
// counts as well, such as a row that exists for its list; *entry becomes null when there is none.
int RowIsFormatted(SSX* ctx, int key, RowColFormat** entry) {
  RowColFormat* e = ssGetRowColFormat(ctx, ctx->curWin ? ctx->curWin->curSheet : 0, key, 1);
  if (entry) *entry = e;
  return e ? 1 : 0;
}

int ColIsFormatted(SSX* ctx, int key, RowColFormat** entry) {
  RowColFormat* e = ssGetRowColFormat(ctx, ctx->curWin ? ctx->curWin->curSheet : 0, key, 0);
  if (entry) *entry = e;
  return e ? 1 : 0;
}

// The column's entry is asked before the row's, the reverse of getEmptyCellDex. Being there is
// enough: an entry with attribute 0 still returns 1 and sets 0.
int GetFormatFromRowCol(SSX* ctx, const Coord* c, CellObj* cell) {
  RowColFormat* e = ssGetRowColFormat(ctx, c->sheet, c->col, 0);
  if (!e) e = ssGetRowColFormat(ctx, c->sheet, c->row, 1);
  if (!e) return 0;
  cell->attr = e->attr;
  return 1;
}

void InitCellDefaults(SSX* ctx, CellObj* cell) {
  *cell = CellObj{};
  cell->attr = uint16_t(ctx->defaultAttr);
}

// *rowEntry says whether the row has an entry. *entry starts as that entry and is replaced by the
// column's when neither the item nor the row gives a format, so it can be a column's entry while
// *rowEntry is 1.
int getEmptyCellDexForRangeDump(SSX* ctx, const Coord* c, int* rowEntry, RowColFormat** entry) {
  RowColFormat* row = ssGetRowColFormat(ctx, c->sheet, c->row, 1);
  *rowEntry = row ? 1 : 0;
  *entry = row;
  if (row && c->col >= 0 && c->col < row->listCount && row->list[c->col])
    return row->list[c->col] == 1 ? ctx->defaultAttr : row->list[c->col];
  if (row && row->attr) return row->attr;
  RowColFormat* col = ssGetRowColFormat(ctx, c->sheet, c->col, 0);
  if (col) *entry = col;
  return col && col->attr ? col->attr : -1;
}

// Reads just the place's own item and gives -1 without one; row and column formats are left out. A
// given row entry saves the lookup and must belong to c's row, which is not checked.
int getEmptyCellDexFromFrmtP(SSX* ctx, const Coord* c, RowColFormat* row) {
  if (!row) row = ssGetRowColFormat(ctx, c->sheet, c->row, 1);
  if (!row || c->col < 0 || c->col >= row->listCount || !row->list[c->col]) return -1;
  return row->list[c->col] == 1 ? ctx->defaultAttr : row->list[c->col];
}

int getEmptyCellDexInRow(SSX* ctx, const Coord* c) { return getEmptyCellDexFromFrmtP(ctx, c, nullptr); }

// entry is the existing entry of this key, or null to have one made. The old state is journalled
// before it changes; an equal attribute skips that step but still goes on to the crossings.
void ssDoSetRowColAttr(SSX* ctx, RowColFormat* entry, int sheet, int key, int isRow, int attr) {
  if (!entry) {
    const RowColFormat none{uint16_t(key), 0, 0, nullptr};
    NoteRowColFormat(ctx, sheet, &none, 1, isRow);
    if (!mkplate(ctx, sheet) || !AddFormatToRowCol(ctx, sheet, isRow, key, attr)) return;
  } else if (entry->attr != attr) {
    NoteRowColFormat(ctx, sheet, entry, 0, isRow);
    entry->attr = uint16_t(attr);
    ssNoteRowColFormat(ctx, sheet, isRow, key, attr);
  }
  // Where the row meets a formatted column (or the column a formatted row), an empty
  // cell gets an item of its own: the new format laid over what the cell showed
  // before, its own item or else the crossing format, so neither format's parts are
  // lost there.
  std::vector<std::pair<int, int>> crossing;
  // Copied out first, so that no pointer into the buckets is held while the loop below journals
  // and grows lists.
  eachEntry(formatsOf(ctx, sheet, false), !isRow, [&](RowColFormat& e) { crossing.emplace_back(e.key, e.attr); });
  for (const auto& [other, otherAttr] : crossing) {
    const int row = isRow ? key : other, col = isRow ? other : key;
    // A stored cell has an attribute of its own, so only empty places get an item.
    if (GetCell(ctx, col, row, sheet)) continue;
    const Coord at{row, int16_t(col), int16_t(sheet)};
    const int item = getEmptyCellListItem(ctx, &at);
    // Item 0 means that the place showed the crossing format: with otherAttr 12 the base is 12,
    // while an item of 7 gives 7. A base of 0 leaves nothing to merge with, and the new attribute
    // is used as it is.
    const int base = item == 1 ? ctx->defaultAttr : item ? item : otherAttr;
    // The null entry makes addCellToRowList find the row by itself, since the row is either the
    // key just set or one of those crossed.
    addNoteCellToRowList(ctx, nullptr, sheet, row, col, base ? ssMergedDex(ctx, attr, base) : attr);
  }
}

// The set is merged key by key with what the row or column already has, 0 standing for no entry,
// so columns that differed before can still differ afterwards.
void ssSetRowColAttr(SSX* ctx, const Rng* r, const AttrSet* set) {
  const int type = RngRowColType(ctx, r);
  if (type < 0) return;
  const int isRow = type;
  int first, last;
  keyBounds(r, isRow, &first, &last);
  for (int sheet = std::max<int>(0, r->sheet1); sheet <= std::min<int>(r->sheet2, SS_LAST_SHEET); ++sheet) {
    if (!mkplate(ctx, sheet)) continue;
    for (int key = first; key <= last; ++key) {
      RowColFormat* e = ssGetRowColFormat(ctx, sheet, key, isRow);
      ssDoSetRowColAttr(ctx, e, sheet, key, isRow, ssMergedAttrDex(ctx, set, e ? e->attr : 0));
    }
  }
}

// Copies the attribute alone: the source's list is not taken over and the target's own list stays.
// Gives the target's entry, or null when it could not be made.
RowColFormat* ssCopyFormat(SSX* ctx, int isRow, int sheet, int key, const RowColFormat* source) {
  const uint16_t attr = source->attr;
  RowColFormat* e = ssGetRowColFormat(ctx, sheet, key, isRow);
  if (e) {
    NoteRowColFormat(ctx, sheet, e, 0, isRow);
    e->attr = attr;
    ssNoteRowColFormat(ctx, sheet, isRow, key, attr);
    return e;
  }
  const RowColFormat none{uint16_t(key), 0, 0, nullptr};
  NoteRowColFormat(ctx, sheet, &none, 1, isRow);
  return mkplate(ctx, sheet) ? AddFormatToRowCol(ctx, sheet, isRow, key, attr) : nullptr;
}

// A source key without an entry leaves its target unchanged instead of clearing it.
void ssCopyRowColAttrs(SSX* ctx, const Rng* src, const Rng* dst) {
  const int type = RngRowColType(ctx, src);
  if (type < 0) return;
  const int isRow = type;
  int first, last;
  keyBounds(src, isRow, &first, &last);
  // One shift serves all keys: source columns 2 to 4 with a target that starts at 5 give 3, so
  // column 4 lands on 7.
  const int offset = std::max(0, firstKey(dst, isRow)) - first;
  for (int s = src->sheet1; s <= src->sheet2 && s <= SS_LAST_SHEET; ++s) {
    // Sheets are paired by their distance from the first one: source sheets 1 and 2 copied to 4
    // land on 4 and 5.
    const int target = dst->sheet1 + (s - src->sheet1);
    if (target < 0 || target > SS_LAST_SHEET) continue;
    for (int key = first; key <= last; ++key) {
      const RowColFormat* e = ssGetRowColFormat(ctx, s, key, isRow);
      const int to = key + offset;
      if (!e || to < 0 || to > (isRow ? SS_LAST_ROW : SS_LAST_COL)) continue;
      const RowColFormat copy = *e;   // the entry may move when the target is added
      ssCopyFormat(ctx, isRow, target, to, &copy);
    }
  }
}

// typeRange only decides between rows and columns; keys gives the entries and the sheets to work
// on.
void ssDelRowColAttr(SSX* ctx, const Rng* typeRange, const Rng* keys, int all) {
  const int type = RngRowColType(ctx, typeRange);
  if (type < 0) return;
  int first, last;
  keyBounds(keys, type, &first, &last);
  for (int sheet = std::max<int>(0, keys->sheet1); sheet <= std::min<int>(keys->sheet2, SS_LAST_SHEET); ++sheet)
    for (int key = first; key <= last; ++key) {
      RowColFormat* e = ssGetRowColFormat(ctx, sheet, key, type);
      if (!e) continue;
      // A row that has a list stays when all is not set, because removing it would take the
      // formats of its empty places along. Only its attribute is cleared.
      if (type == 0 || all || e->listCount == 0) {
        removeEntry(ctx, sheet, key, type);
      } else if (e->attr) {
        // Columns have taken the branch above, so the entry is a row's and the literal 1 fits.
        NoteRowColFormat(ctx, sheet, e, 0, 1);
        e->attr = 0;
        ssNoteRowColFormat(ctx, sheet, 1, key, -1);
      }
    }
}

// Removes entries with their lists, as ssDelRowColAttr does when all is set.
void ssDoDelRowColAttr(SSX* ctx, const Rng* typeRange, const Rng* keys) {
  const int type = RngRowColType(ctx, typeRange);
  if (type < 0) return;
  int first, last;
  keyBounds(keys, type, &first, &last);
  for (int sheet = std::max<int>(0, keys->sheet1); sheet <= std::min<int>(keys->sheet2, SS_LAST_SHEET); ++sheet)
    for (int key = first; key <= last; ++key) removeEntry(ctx, sheet, key, type);
}

// Works on the range's first sheet alone. The result tells whether the range was one of whole rows
// or columns, not whether an entry was found.
int clearRowColFormats(SSX* ctx, const Rng* r) {
  const int type = RngRowColType(ctx, r);
  if (type < 0) return 0;
  int first, last;
  keyBounds(r, type, &first, &last);
  for (int key = first; key <= last; ++key) removeEntry(ctx, r->sheet1, key, type);
  return 1;
}

void SSFreePlateRowFormat(SSX* ctx, int sheet) { freePlateHalf(ctx, sheet, 1); }
void SSFreePlateColFormat(SSX* ctx, int sheet) { freePlateHalf(ctx, sheet, 0); }

// Journals the items of a row's list of formatted empty places in columns from..to.
static void noteListItems(SSX* ctx, int sheet, const RowColFormat& row, int from, int to) {
  // Both bounds are held to the list, so callers may pass columns beyond it: a list of 5 with 3 to
  // 9 journals items 4 and 3, in that order.
  for (int col = std::min<int>(to, row.listCount - 1); col >= std::max(from, 0); --col)
    if (row.list[col]) {
      const Coord at{row.key, int16_t(col), int16_t(sheet)};
      DoNoteCell(ctx, &at, nullptr, row.list[col]);
    }
}

// Takes the entries out and files them again, because the bucket follows from the key and a
// shifted key can belong in another one. Inserting 2 at 5 turns key 7 into 9 and leaves key 4
// alone.
void fixRowColFormatsForInsert(SSX* ctx, const Rng* r, int count, int isRow) {
  const int first = std::max(0, firstKey(r, isRow));
  const int limit = isRow ? SS_LAST_ROW + 1 : SS_LAST_COL + 1;
  for (int sheet = std::max<int>(0, r->sheet1); sheet <= std::min<int>(r->sheet2, SS_LAST_SHEET); ++sheet) {
    if (!formatsOf(ctx, sheet, false)) continue;
    for (RowColFormat e : takeEntries(ctx, sheet, isRow)) {
      if (e.key >= first) {
        // limit is one past the last valid key. An entry pushed that far is journalled before its
        // list is freed, which falls to this loop since takeEntries handed the list over.
        if (e.key + count >= limit) {
          NoteRowColFormat(ctx, sheet, &e, 0, isRow);
          TaskFree(ctx->om.heap, e.list);
          continue;
        }
        e.key = uint16_t(e.key + count);
      }
      putEntry(ctx, sheet, isRow, e);
    }
    if (isRow) continue;
    // The empty cells of the rows move right with their columns.
    eachEntry(formatsOf(ctx, sheet, false), 1, [&](RowColFormat& row) {
      if (row.listCount <= first) return;
      // What the insert pushes off the sheet is journalled: undo closes the columns
      // again and puts it back.
      noteListItems(ctx, sheet, row, limit - count, row.listCount - 1);
      const int grown = std::min(int(row.listCount) + count, limit);
      auto* list = static_cast<uint16_t*>(TaskCalloc(ctx->om.heap, size_t(grown), sizeof(uint16_t)));
      if (!list) return;
      std::memcpy(list, row.list, size_t(first) * sizeof(uint16_t));
      // The gap keeps the zeros of the new block, so inserted columns start without items: in a
      // list of 5 with 2 columns inserted at 2, items 2 to 4 move to 4 to 6 and the list becomes 7
      // long.
      for (int c = first; c < row.listCount && c + count < grown; ++c) list[c + count] = row.list[c];
      TaskFree(ctx->om.heap, row.list);
      row.list = list;
      row.listCount = int16_t(grown);
    });
  }
}

// Later keys move down by the number deleted and the deleted ones are journalled and freed:
// deleting 3 to 5 turns key 8 into 5 and drops key 4.
void fixRowColFormatsForDelete(SSX* ctx, const Rng* r, int isRow) {
  const int first = std::max(0, firstKey(r, isRow));
  const int last = lastKey(r, isRow);
  const int n = last - first + 1;
  if (n <= 0) return;
  for (int sheet = std::max<int>(0, r->sheet1); sheet <= std::min<int>(r->sheet2, SS_LAST_SHEET); ++sheet) {
    if (!formatsOf(ctx, sheet, false)) continue;
    for (RowColFormat e : takeEntries(ctx, sheet, isRow)) {
      if (e.key > last) {
        e.key = uint16_t(e.key - n);
      } else if (e.key >= first) {
        NoteRowColFormat(ctx, sheet, &e, 0, isRow);
        TaskFree(ctx->om.heap, e.list);
        continue;
      }
      putEntry(ctx, sheet, isRow, e);
    }
    if (isRow) continue;
    eachEntry(formatsOf(ctx, sheet, false), 1, [&](RowColFormat& row) {
      if (row.listCount <= first) return;
      // The formats of the deleted columns' empty places are journalled: undo opens
      // the columns again and puts them back.
      noteListItems(ctx, sheet, row, first, last);
      // A list that ends within the deleted columns is just cut at first. A longer one closes up:
      // with 10 items and columns 3 to 5 deleted, items 6 to 9 move to 3 to 6 and the count
      // becomes 7.
      if (row.listCount <= last + 1) {
        row.listCount = int16_t(first);
      } else {
        std::memmove(row.list + first, row.list + last + 1, size_t(row.listCount - last - 1) * sizeof(uint16_t));
        row.listCount = int16_t(row.listCount - n);
      }
      // An emptied list is freed and set to null, but the row's entry stays, as it may still hold
      // a format for the whole row.
      if (row.listCount == 0) {
        TaskFree(ctx->om.heap, row.list);
        row.list = nullptr;
      }
    });
  }
}

// Works the bounds out again from cells and row lists, so they can shrink. maxRow and maxCol cover
// both kinds; maxRow2 and maxCol2 cover the stored cells alone.
void ComputeBounds(SSX* ctx) {
  SSDoc* d = ctx->doc;
  d->maxSheet = 0;
  d->maxRow = 0;
  d->maxCol = 0;
  for (int s = 0; s < d->nPlates && s <= SS_LAST_SHEET; ++s) {
    PlateInfo& p = d->plates[s];
    int maxRow = 0, maxCol = 0, dataRow = 0, dataCol = 0;
    bool used = false;
    // The old bound limits the search, so it must not lie below the last stored row on entry.
    for (int row = 0; row <= p.maxRow; ++row) {
      const zArrayHdr* h = ssGetRowP(ctx, s, row);
      if (!h) continue;
      const uint32_t* cells = ArrayIds(const_cast<zArrayHdr*>(h));
      // Scanning from the right, the first id found is the row's last used column and ends the
      // scan.
      for (int col = std::min<int>(h->count, SS_LAST_COL + 1) - 1; col >= 0; --col)
        if (cells[col]) {
          dataRow = std::max(dataRow, row);
          dataCol = std::max(dataCol, col);
          used = true;
          break;
        }
    }
    maxRow = dataRow, maxCol = dataCol;
    // Only items in a list count as use; a row format without items does not raise the bounds.
    eachEntry(formatsOf(ctx, s, false), 1, [&](RowColFormat& e) {
      for (int col = e.listCount - 1; col >= 0; --col)
        if (e.list[col]) {
          maxRow = std::max<int>(maxRow, e.key);
          maxCol = std::max(maxCol, col);
          used = true;
          break;
        }
    });
    p.maxRow = int16_t(maxRow);
    p.maxCol = int16_t(maxCol);
    p.maxRow2 = int16_t(dataRow);
    p.maxCol2 = int16_t(dataCol);
    // A sheet without cells or items leaves the document's bounds alone. As sheets are visited in
    // rising order, the last one to get past here sets maxSheet.
    if (!used) continue;
    d->maxSheet = int16_t(s);
    d->maxRow = std::max(d->maxRow, maxRow);
    d->maxCol = std::max<int16_t>(d->maxCol, int16_t(maxCol));
  }
}

// Both results stay -1 when no row list holds an item, which keeps an empty sheet apart from one
// whose only item is in row 0, column 0.
void ssComputeBoundsFromRowFormats(SSX*, const PlateInfo* sheet, int* lastRow, int* lastCol) {
  *lastRow = *lastCol = -1;
  const PlateFormats* f = sheet ? sheet->formats : nullptr;
  if (!f) return;
  for (const RowColBucket* bucket : f->rows) {
    if (!bucket) continue;
    for (int e = 0, n = bucket->countSorted & 0x7FFF; e < n; ++e) {
      const RowColFormat& row = bucket->entries[e];
      for (int col = row.listCount - 1; col >= 0; --col)
        if (row.list[col]) {
          *lastRow = std::max<int>(*lastRow, row.key);
          *lastCol = std::max(*lastCol, col);
          break;
        }
    }
  }
}

// all takes in formatted empty places and blank cells with an attribute other than the default;
// data takes in only cells that are not blank. The bounds of the visited sheets are rewritten on
// the way.
void ssComputeBounds(SSX* ctx, int firstSheet, int lastSheet, Coord* all, Coord* data) {
  *all = Coord{0, 0, 0};
  *data = Coord{0, 0, 0};
  SSDoc* d = ctx->doc;
  lastSheet = std::min(lastSheet, int(d->nPlates) - 1);
  for (int s = lastSheet; s >= std::max(firstSheet, 0); --s) {
    PlateInfo& p = d->plates[s];
    int fmtRow, fmtCol;
    ssComputeBoundsFromRowFormats(ctx, &p, &fmtRow, &fmtCol);
    all->row = std::max(all->row, fmtRow);
    all->col = int16_t(std::max<int>(all->col, fmtCol));
    // The highest sheet that holds anything: sheets are visited from the last, so a
    // lower one never takes its place.
    if (fmtRow >= 0) all->sheet = int16_t(std::max<int>(all->sheet, s));
    // The sheet's bounds start again from its row lists, so this call can lower them; the cells
    // raise them below.
    p.maxRow = int16_t(std::max(fmtRow, 0));
    p.maxCol = int16_t(std::max(fmtCol, 0));
    p.maxRow2 = p.maxCol2 = 0;
    const uint32_t plate = d->sheets[s];
    if (!plate) continue;
    for (int r = zSizeArray(ctx, plate) - 1; r >= 0; --r) {
      zArrayHdr* row = ssGetRowP(ctx, s, r);
      if (!row) continue;
      int used = -1, dataCol = -1;
      // The scan ends at the first cell that is not blank, since nothing left of it can raise
      // either column. A formatted blank in column 5 and data in column 3 give used 5 and dataCol
      // 3.
      for (int c = std::min<int>(row->count, SS_LAST_COL + 1) - 1; c >= 0; --c) {
        const uint32_t id = ArrayIds(row)[c];
        const CellObj* cell = id ? CellPtr(ctx, id) : nullptr;
        if (!cell) continue;
        if (cell->kind != SS_KIND_BLANK) {
          dataCol = c;
          break;
        }
        if (cell->attr != ctx->defaultAttr) used = std::max(used, c);
      }
      // A column of -1 means that the row has nothing of that kind, and it must not raise the row
      // or sheet either.
      auto raise = [&](Coord* corner, int16_t& lastRow, int16_t& lastCol, int col) {
        if (col < 0) return;
        *corner = Coord{std::max(corner->row, r), int16_t(std::max<int>(corner->col, col)),
                        int16_t(std::max<int>(corner->sheet, s))};
        lastRow = int16_t(std::max<int>(lastRow, r));
        lastCol = int16_t(std::max<int>(lastCol, col));
      };
      raise(all, p.maxRow, p.maxCol, std::max(used, dataCol));
      raise(data, p.maxRow2, p.maxCol2, dataCol);
    }
  }
}

// Reads the stored maxRow2 and maxCol2 without a new scan, so they are only as fresh as the last
// ComputeBounds or ssComputeBounds. Without data the corner is row 0, column 0.
void ssGetDataPlateBounds(SSX* ctx, int firstSheet, int lastSheet, Coord* out) {
  *out = Coord{0, 0, int16_t(std::max(firstSheet, lastSheet))};
  const SSDoc* d = ctx->doc;
  for (int s = std::max(firstSheet, 0); s <= lastSheet && s < d->nPlates; ++s) {
    out->row = std::max<int>(out->row, d->plates[s].maxRow2);
    out->col = std::max(out->col, d->plates[s].maxCol2);
  }
}

// A negative sheet marks all sheets up to the last one in use; otherwise only the given sheet is
// marked, from its first cell to its bounds.
void MarkAll(SSX* ctx, int sheet) {
  MarksKill(ctx);
  Coord all, data;
  const bool every = sheet < 0;
  ssComputeBounds(ctx, every ? 0 : sheet, every ? SS_LAST_SHEET : sheet, &all, &data);
  const Rng mark{0, all.row, 0, every ? int16_t(0) : int16_t(sheet), all.col, every ? all.sheet : int16_t(sheet)};
  // Emptying the list has already marked the view for its redraw.
  const bool oneCell = mark.row2 == 0 && mark.col2 == 0 && mark.sheet1 == mark.sheet2;
  // Bounds of row 0 and column 0 fit an empty sheet as well as one with only its first cell, so
  // that cell is looked up before a single-cell mark is set.
  if (!oneCell || GetCell(ctx, 0, 0, mark.sheet1)) PutMark(ctx, &mark);
}

// ---- summaries of whole rows and columns --------------------------------------------

namespace {

// Per part: whether a value was seen and whether a later one differed.
struct SummaryState {
  // The slots are indexed by the part numbers of the enum in GetRngRowColFormat.
  bool seen[7] = {};
  bool mixed[7] = {};
  int first[7] = {};
};
SummaryState& summaryState() {
  // One state serves all callers, so a summary must be finished before another is begun, even for
  // another ctx.
  static SummaryState s;
  return s;
}

// Later values are compared with the first one only, and a part once mixed stays so until the
// reset.
void seeValue(int part, int value) {
  SummaryState& s = summaryState();
  if (!s.seen[part]) {
    s.seen[part] = true;
    s.first[part] = value;
  } else if (s.first[part] != value) {
    s.mixed[part] = true;
  }
}

}  // namespace

void InitRowColFormatState(SSX*) { summaryState() = SummaryState{}; }

// Values add up over calls: a negative kind resets the state, then each call takes in a range and
// reports on everything seen since. Kind 1 reports all the parts gathered here, while other kinds
// that reach the loop report only font and colour.
void GetRngRowColFormat(SSX* ctx, const Rng* r, int kind, RowColSummary* out) {
  if (kind < 0) {
    InitRowColFormatState(ctx);
    return;
  }
  // These two kinds report 0 without looking at the range.
  if (kind == 3 || kind == 4) {
    (kind == 3 ? out->protect : out->hidden) = 0;
    return;
  }
  const int type = RngRowColType(ctx, r);
  if (type < 0) return;
  int first, last;
  keyBounds(r, type, &first, &last);
  enum { STYLE, PREC, HALIGN, WRAP, FONT, COLOR, HIDDEN };
  for (int s = std::max<int>(0, r->sheet1); s <= std::min<int>(r->sheet2, SS_LAST_SHEET); ++s)
    for (int key = first; key <= last; ++key) {
      const RowColFormat* e = ssGetRowColFormat(ctx, s, key, type);
      // A key without a format counts as the default, so one formatted column beside a plain one
      // can read as mixed.
      const int dex = e && e->attr ? e->attr : ctx->defaultAttr;
      if (kind == 1) {
        seeValue(STYLE, SS_GET_STYLE_DEX(ctx, dex));
        seeValue(PREC, SS_GET_PREC_DEX(ctx, dex));
        seeValue(HALIGN, SS_GET_HALIGN_DEX(ctx, dex));
        seeValue(WRAP, SS_GET_WRAP_TEXT_DEX(ctx, dex));
      }
      const FontRecord* f = SS_GET_FONT_INFO_DEX(ctx, dex);
      // Face, size and style are packed into one number, a byte each, so a difference in one of
      // them makes the whole font mixed. Face 2, size 12 and style 1 give 2 + 3072 + 65536 =
      // 68610.
      seeValue(FONT, f ? int(uint32_t(f->face) | uint32_t(f->size) << 8 | uint32_t(f->style) << 16) : 0);
      seeValue(COLOR, SS_GET_COLOR_DEX(ctx, dex));
    }
  const SummaryState& st = summaryState();
  auto report = [&](int part, int* field, int various) {
    // A part not seen since the reset leaves its field as the caller set it.
    if (st.seen[part]) *field = st.mixed[part] ? various : st.first[part];
  };
  if (kind == 1) {
    report(STYLE, &out->numStyle, 0);
    report(PREC, &out->precision, 0);
    report(HALIGN, &out->hAlign, 0);
    report(WRAP, &out->wrap, 2);
  }
  report(COLOR, &out->color, -1);
  if (st.seen[FONT]) {
    // Bold, italic, underline, face and size of a mixed font read as the defaults.
    const uint32_t v = uint32_t(st.first[FONT]);
    // The style byte holds bold from bit 0, italic from bit 2 and underline from bit 4: bold 1,
    // italic 1 and underline 0 make 5. An unmixed font is unpacked by cutting the number back into
    // its bytes.
    out->font = st.mixed[FONT] ? FontRecord{uint8_t(SS_GET_DEF_FACE(ctx)), uint8_t(SS_GET_DEF_FSIZE(ctx)),
                                            uint8_t(SS_GET_DEF_BOLD(ctx) | SS_GET_DEF_ITALIC(ctx) << 2 |
                                                    SS_GET_DEF_ULINE(ctx) << 4),
                                            0}
                               : FontRecord{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), 0};
  }
}
