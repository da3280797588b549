// Row and column formats of a sheet, and the formats of empty cells: a per-sheet
// hash of row and column entries, each with the attribute index of the whole row or
// column; a row entry also lists, by column, the attribute indexes of its formatted
// empty cells.
#pragma once

#include <cstdint>

#include "ssx.h"

constexpr int ROWCOL_BUCKETS = 253;

struct RowColFormat {
  uint16_t key;        // row 0..32766 or column 0..701
  uint16_t attr;       // format of the whole row or column; 0 = none
  int16_t listCount;   // items of the list
  uint16_t* list;      // row entries: per column 0 = no own format, 1 = the document's
                       // default index, other = that index
};
// A bucket's entries are sorted by key when a lookup needs it; appends unsort it.
struct RowColBucket {
  RowColFormat* entries;
  uint16_t countSorted;   // count in bits 0..14, sorted flag in bit 15
};
struct PlateFormats {
  RowColBucket* rows[ROWCOL_BUCKETS];   // bucket = row mod 253
  RowColBucket* cols[ROWCOL_BUCKETS];   // bucket = column mod 253
  uint16_t maxRowKey, maxColKey;
  int32_t nRows, nCols;
};

// The entry of a row (isRow 1) or column of a sheet, or null. Entry addresses stay
// valid until the next entry is added to or removed from the same bucket.
RowColFormat* ssGetRowColFormat(SSX* ctx, int sheet, int key, int isRow);
// Appends a new entry (callers look up first); null on failure.
RowColFormat* AddFormatToRowCol(SSX* ctx, int sheet, int isRow, int key, int attr);
// The index an empty cell at the coordinate has: its row-list item (taken out when
// take is 1; an item 1 stands for the document's default index), else the row
// format's, else the column format's, else 0.
int getAttrDexForEmptyCell(SSX* ctx, const Coord* coord, int take);
// The same without taking, -1 when nothing applies.
int getEmptyCellDex(SSX* ctx, const Coord* coord);
// The row-list item as it is stored, 0 when there is none.
int getEmptyCellListItem(SSX* ctx, const Coord* coord);
// Sets the row-list item of a position, creating the sheet and the row entry when
// needed, and raises the used extents. Returns the row entry.
RowColFormat* addCellToRowList(SSX* ctx, RowColFormat* entry, int sheet, int row, int col, int attr);
// The same after an undo note of the empty place.
RowColFormat* addNoteCellToRowList(SSX* ctx, RowColFormat* entry, int sheet, int row, int col, int attr);
// Frees every row and column entry of a sheet.
void SSFreePlateRowColFormat(SSX* ctx, int sheet);
// Removes an entry from its bucket (later entries move down; a bucket left empty
// is released).
void ssDelRowColFormat(SSX* ctx, int sheet, int key, int isRow, RowColFormat* entry);
// Sets the attribute index of a row or column format from the cell record, making
// the entry when there is none; journalled first.
void SetFormatForRowCol(SSX* ctx, int sheet, int isRow, int key, const CellObj* cell);
// Removes a row or column format, journalled first; nothing when there is none.
void DelFormatFromRowCol(SSX* ctx, int sheet, int isRow, int key);
// Zeroes the position's item in its row's list of formatted empty cells.
void ssResetRowFormatEntry(SSX* ctx, const Coord* coord);

// Range kinds: 0 whole columns (rows 0 or -1 to 32766 or 9998), 1 whole rows
// (columns 0 or -1 to 701), -1 neither. rowColType knows only 32766 as the last row.
int RngRowColType(SSX* ctx, const Rng* range);
int RngIsRowCol(SSX* ctx, const Rng* range);
int rowColType(SSX* ctx, const Rng* range);
// Whether the current sheet has a format for the row (column) key.
int RowIsFormatted(SSX* ctx, int key, RowColFormat** entry);
int ColIsFormatted(SSX* ctx, int key, RowColFormat** entry);
// The column format of the coordinate's column, else the row format of its row, into
// the cell's attribute index; 0 when neither exists.
int GetFormatFromRowCol(SSX* ctx, const Coord* coord, CellObj* cell);
// A cleared cell record with the document's default attribute index.
void InitCellDefaults(SSX* ctx, CellObj* cell);
// getEmptyCellDex, also telling whether the row has an entry and which entry gave it.
int getEmptyCellDexForRangeDump(SSX* ctx, const Coord* coord, int* rowEntry, RowColFormat** entry);
// The row-list item alone (1 read as the default index), -1 when none.
int getEmptyCellDexInRow(SSX* ctx, const Coord* coord);
int getEmptyCellDexFromFrmtP(SSX* ctx, const Coord* coord, RowColFormat* rowEntry);
// Merges the format into every row (column) entry of a whole-row (whole-column)
// range, sheet by sheet.
void ssSetRowColAttr(SSX* ctx, const Rng* range, const AttrSet* set);
// Gives a row or column the attribute index, journalled, and gives every empty cell
// where it crosses a formatted column (row) its own item: the new format laid over
// the item, so the later format wins where both give a part.
void ssDoSetRowColAttr(SSX* ctx, RowColFormat* entry, int sheet, int key, int isRow, int attr);
// Copies the row (column) formats of a whole-row (whole-column) source onto the
// destination's sheets and keys at the same offsets.
void ssCopyRowColAttrs(SSX* ctx, const Rng* source, const Rng* destination);
RowColFormat* ssCopyFormat(SSX* ctx, int isRow, int sheet, int key, const RowColFormat* source);
// Removes the formats of the keys of keyRange, of the kind typeRange gives: row
// entries go when all is set or they have no list (else only their index goes),
// column entries always. ssDoDelRowColAttr removes them whatever their lists.
void ssDelRowColAttr(SSX* ctx, const Rng* typeRange, const Rng* keyRange, int all);
void ssDoDelRowColAttr(SSX* ctx, const Rng* typeRange, const Rng* keyRange);
// Removes the row (column) formats of a whole-row (whole-column) range's keys on its
// first sheet; 0 for other ranges.
int clearRowColFormats(SSX* ctx, const Rng* range);
void SSFreePlateRowFormat(SSX* ctx, int sheet);
void SSFreePlateColFormat(SSX* ctx, int sheet);
// Renumbers the formats after count rows (columns) were inserted at the range's
// first row (column) or the range's rows (columns) were deleted; formats pushed past
// the sheet's end or deleted are dropped, journalled.
void fixRowColFormatsForInsert(SSX* ctx, const Rng* range, int count, int isRow);
void fixRowColFormatsForDelete(SSX* ctx, const Rng* range, int isRow);
// Recomputes the used extents of the document and its sheets from their cells and
// formatted empty cells.
void ComputeBounds(SSX* ctx);
// The last row and column of the sheet's row formats that give an empty cell a
// format; -1 for both when there is none.
void ssComputeBoundsFromRowFormats(SSX* ctx, const PlateInfo* sheet, int* lastRow, int* lastCol);
// The used area of sheets first..last: all counts formatted empty cells, data only
// cells that hold something; each corner's sheet is the highest that holds such a
// cell. Each sheet's record gets its own last used and last data row and column.
void ssComputeBounds(SSX* ctx, int firstSheet, int lastSheet, Coord* all, Coord* data);
// The largest last data row and column the records of sheets first..last hold; the
// sheet is the larger of the two numbers.
void ssGetDataPlateBounds(SSX* ctx, int firstSheet, int lastSheet, Coord* out);
// Selects the used area of the sheet (of every sheet for -1) from A1, after emptying
// the selection; a lone A1 that does not exist selects nothing.
void MarkAll(SSX* ctx, int sheet);

// What the whole rows or columns of a range share, for the macro commands that read
// formats: each part holds the common value, or its "various" value (number style
// 0, precision 0, alignment 0, wrap 2, colour -1, font parts 255) where the rows or
// columns differ; a part nothing was read for keeps what the caller put there.
struct RowColSummary {
  int numStyle, precision, hAlign, wrap, hidden;
  FontRecord font;
  int color;
  int protect;
};
// kind -1 resets the module's comparison state; 1 reads the number style, precision,
// alignment, wrap, visibility, font and colour; 0 the font and colour; 3 and 4 the
// protection and visibility, reported as 0.
void InitRowColFormatState(SSX* ctx);
void GetRngRowColFormat(SSX* ctx, const Rng* range, int kind, RowColSummary* out);
