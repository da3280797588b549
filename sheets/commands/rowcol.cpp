// Row and column format entries in their per-sheet hash, and the formats of empty
// cells that the cell store, the attribute setters and the file writer ask for.
#include "rowcol.h"

#include <algorithm>
#include <cstring>

#include "ofruntime.h"
#include "sheetstore.h"
#include "undo.h"

namespace {

// countSorted packs two things: the top bit says that the entries are in key order, the low 15
// bits count them.
constexpr uint16_t kSorted = 0x8000;
constexpr uint16_t kCountMask = 0x7FFF;

// Returns null for a sheet that has no plate yet, even with make set, so callers that add formats
// call mkplate first. With make, a zeroed table is created on first use, and null also means that
// the allocation failed.
PlateFormats* formatsOf(SSX* ctx, int sheet, bool make) {
  SSDoc* d = ctx->doc;
  if (sheet < 0 || sheet > SS_LAST_SHEET || sheet >= d->nPlates) return nullptr;
  PlateInfo& p = d->plates[sheet];
  if (!p.formats && make)
    p.formats = static_cast<PlateFormats*>(TaskCalloc(ctx->om.heap, 1, sizeof(PlateFormats)));
  return p.formats;
}

// Gives the slot itself, so callers can install a new bucket or clear it. The key must not be
// negative.
RowColBucket*& bucketOf(PlateFormats* f, int key, int isRow) {
  return isRow ? f->rows[key % ROWCOL_BUCKETS] : f->cols[key % ROWCOL_BUCKETS];
}

}  // namespace

// Sorts the bucket on the first lookup after an append, then searches it by halves. The pointer
// points into the bucket's array, so a later add, delete or sort in the same bucket can make it
// stale.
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
  return at != first + n && at->key == key ? at : nullptr;
}

// Appends without looking for the key, so callers check with ssGetRowColFormat first; otherwise
// the bucket would hold the key twice.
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
  if (n == kCountMask) return nullptr;
  auto* entries = static_cast<RowColFormat*>(TaskRealloc(heap, b->entries, size_t(n + 1) * sizeof(RowColFormat)));
  if (!entries) return nullptr;
  // Stored only after the reallocation succeeded, so a failure leaves the bucket as it was.
  b->entries = entries;
  entries[n] = RowColFormat{uint16_t(key), uint16_t(attr), 0, nullptr};
  // A bucket of one entry is sorted; an append to a longer one may not be.
  b->countSorted = uint16_t((n + 1) | (n == 0 ? kSorted : 0));
  if (isRow) {
    ++f->nRows;
    f->maxRowKey = std::max<uint16_t>(f->maxRowKey, uint16_t(key));
  } else {
    ++f->nCols;
    f->maxColKey = std::max<uint16_t>(f->maxColKey, uint16_t(key));
  }
  return &entries[n];
}

// Reads the row's list of formats for empty cells: 0 means none, 1 stands for the default
// attribute, and other values are attribute numbers.
int getEmptyCellListItem(SSX* ctx, const Coord* c) {
  RowColFormat* row = ssGetRowColFormat(ctx, c->sheet, c->row, 1);
  return row && c->col >= 0 && c->col < row->listCount ? row->list[c->col] : 0;
}

// With take equal to 1, a format of the cell's own is handed over and cleared from the list. Row
// and column formats are reported but stay. No format at all gives 0 here, not -1.
int getAttrDexForEmptyCell(SSX* ctx, const Coord* c, int take) {
  if (take == 1) {
    RowColFormat* row = ssGetRowColFormat(ctx, c->sheet, c->row, 1);
    if (int item = getEmptyCellListItem(ctx, c)) {
      row->list[c->col] = 0;
      return item == 1 ? ctx->defaultAttr : item;
    }
  }
  int dex = getEmptyCellDex(ctx, c);
  return dex < 0 ? 0 : dex;
}

// The cell's own item wins over the row and the row over the column: with row 7 and column 9 the
// result is 7. An item of 1 gives the default attribute even where the row or column has a format.
int getEmptyCellDex(SSX* ctx, const Coord* c) {
  if (int item = getEmptyCellListItem(ctx, c)) return item == 1 ? ctx->defaultAttr : item;
  RowColFormat* row = ssGetRowColFormat(ctx, c->sheet, c->row, 1);
  if (row && row->attr) return row->attr;
  RowColFormat* col = ssGetRowColFormat(ctx, c->sheet, c->col, 0);
  return col && col->attr ? col->attr : -1;
}

RowColFormat* addCellToRowList(SSX* ctx, RowColFormat* entry, int sheet, int row, int col, int attr) {
  if (col < 0 || col > SS_LAST_COL || !mkplate(ctx, sheet)) return nullptr;
  if (!entry) entry = ssGetRowColFormat(ctx, sheet, row, 1);
  // The row gets an entry with attribute 0, which carries the list without giving the row a
  // format.
  if (!entry) entry = AddFormatToRowCol(ctx, sheet, 1, row, 0);
  if (!entry) return nullptr;
  if (col >= entry->listCount) {
    auto* list = static_cast<uint16_t*>(TaskRealloc(ctx->om.heap, entry->list, size_t(col + 1) * sizeof(uint16_t)));
    if (!list) return nullptr;
    // The new slots must read as "no format": growing from 3 items to reach column 5 makes 6, and
    // slots 3..5 are cleared.
    std::memset(list + entry->listCount, 0, size_t(col + 1 - entry->listCount) * sizeof(uint16_t));
    entry->list = list;
    entry->listCount = int16_t(col + 1);
  }
  entry->list[col] = uint16_t(attr);
  SSDoc* d = ctx->doc;
  // The document's and the sheet's extents grow to take in the formatted cell, though it is empty.
  d->maxSheet = std::max<int16_t>(d->maxSheet, int16_t(sheet));
  d->maxRow = std::max<int32_t>(d->maxRow, row);
  d->maxCol = std::max<int16_t>(d->maxCol, int16_t(col));
  PlateInfo& p = d->plates[sheet];
  p.maxRow = std::max<int16_t>(p.maxRow, int16_t(row));
  p.maxCol = std::max<int16_t>(p.maxCol, int16_t(col));
  return entry;
}

RowColFormat* addNoteCellToRowList(SSX* ctx, RowColFormat* entry, int sheet, int row, int col, int attr) {
  Coord at{row, int16_t(col), int16_t(sheet)};
  // The undo note is taken before the list changes.
  NoteCell(ctx, &at, nullptr);
  return addCellToRowList(ctx, entry, sheet, row, col, attr);
}

void SSFreePlateRowColFormat(SSX* ctx, int sheet) {
  PlateFormats* f = formatsOf(ctx, sheet, false);
  if (!f) return;
  const int heap = ctx->om.heap;
  for (RowColBucket** half : {f->rows, f->cols})
    for (int i = 0; i < ROWCOL_BUCKETS; ++i) {
      RowColBucket* b = half[i];
      if (!b) continue;
      // Each entry owns its list, so the lists go before the array that points to them.
      for (int k = 0; k < (b->countSorted & kCountMask); ++k) TaskFree(heap, b->entries[k].list);
      TaskFree(heap, b->entries);
      TaskFree(heap, b);
    }
  TaskFree(heap, f);
  // Cleared so that the next format added to the sheet starts a new table.
  ctx->doc->plates[sheet].formats = nullptr;
}

// The entry must point into the bucket of this key; a pointer outside its array is ignored. The
// pointer is stale afterwards.
void ssDelRowColFormat(SSX* ctx, int sheet, int key, int isRow, RowColFormat* entry) {
  PlateFormats* f = formatsOf(ctx, sheet, false);
  if (!f || !entry) return;
  RowColBucket*& b = bucketOf(f, key, isRow);
  if (!b) return;
  const int n = b->countSorted & kCountMask;
  const long at = entry - b->entries;
  if (at < 0 || at >= n) return;
  TaskFree(ctx->om.heap, entry->list);
  std::memmove(b->entries + at, b->entries + at + 1, size_t(n - at - 1) * sizeof(RowColFormat));
  // Closing the gap keeps the order, so the sorted bit stays as it was.
  b->countSorted = uint16_t((n - 1) | (b->countSorted & kSorted));
  if (isRow) --f->nRows;
  else --f->nCols;
  // An empty bucket is freed and its slot set to null, which lookups take as "no entries".
  if (n == 1) {
    TaskFree(ctx->om.heap, b->entries);
    TaskFree(ctx->om.heap, b);
    b = nullptr;
  }
}

void SetFormatForRowCol(SSX* ctx, int sheet, int isRow, int key, const CellObj* cell) {
  RowColFormat* entry = ssGetRowColFormat(ctx, sheet, key, isRow);
  if (!entry) {
    // A row or column without an entry is noted with attribute 0, so that undo has a state to
    // return to.
    const RowColFormat none{uint16_t(key), 0, 0, nullptr};
    NoteRowColFormat(ctx, sheet, &none, 1, isRow);
    if (!mkplate(ctx, sheet)) return;
    AddFormatToRowCol(ctx, sheet, isRow, key, cell->attr);
    return;
  }
  NoteRowColFormat(ctx, sheet, entry, 0, isRow);
  // Just the attribute is replaced; a row's list of cell formats stays.
  entry->attr = cell->attr;
}

void DelFormatFromRowCol(SSX* ctx, int sheet, int isRow, int key) {
  RowColFormat* entry = ssGetRowColFormat(ctx, sheet, key, isRow);
  if (!entry) return;
  // Noted before the deletion, which frees the entry's list.
  NoteRowColFormat(ctx, sheet, entry, 0, isRow);
  ssDelRowColFormat(ctx, sheet, key, isRow, entry);
}

// Clears the cell's own item; the row's format and the list's length stay.
void ssResetRowFormatEntry(SSX* ctx, const Coord* c) {
  RowColFormat* row = ssGetRowColFormat(ctx, c->sheet, c->row, 1);
  if (row && c->col >= 0 && c->col < row->listCount) row->list[c->col] = 0;
}
