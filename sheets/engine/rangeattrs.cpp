/*
 * Merges a set of given attributes into the cells of a range, where a cell holds an index to its
 * attributes. Existing cells get the new index in their record, empty ones through an entry in the
 * row list. Protection builds such a set and, for whole rows or columns, sets it on those first
 * and then on the cells within bounds.
 */
#include "rangeattrs.h"

#include "attrpool.h"
#include "objtable.h"
#include "rangegrid.h"
#include "rowcol.h"
#include "sheetstore.h"
#include "ssutil.h"
#include "undo.h"

int ssSetRangeAllAttrs(SSX* ctx, const Rng* r, const AttrSet* set, int wholeRowsCols) {
  for (int s = r->sheet2; s >= r->sheet1; --s)
    for (int row = r->row2; row >= r->row1; --row)
      for (int col = r->col2; col >= r->col1; --col) {
        const Coord at{row, int16_t(col), int16_t(s)};
        const uint32_t id = GetCell(ctx, col, row, s);
        if (!id) {
          const int item = getEmptyCellListItem(ctx, &at);
          // Whole rows and columns carry the attributes themselves, so only empty cells with an
          // entry above 1 need their own update.
          if (wholeRowsCols && item <= 1) continue;
          const int from = getAttrDexForEmptyCell(ctx, &at, 0);
          const int dex = ssMergedAttrDex(ctx, set, from);
          if (dex == item || (item == 0 && dex == from && from <= 1)) continue;
          // Noted before the entry changes, so that the note shows the old state.
          NoteCell(ctx, &at, nullptr);
          addCellToRowList(ctx, nullptr, s, row, col, dex);
          continue;
        }
        CellObj* c = CellPtr(ctx, id);
        const int dex = ssMergedAttrDex(ctx, set, c->attr);
        // The merge may allocate and move the cell, so its address is taken again.
        c = CellPtr(ctx, id);
        if (dex == c->attr) continue;
        NoteCell(ctx, &at, c);
        // Compared while the cell still has its old index.
        const bool wrapChanged = (set->given & ASET_ALIGN) && SS_GET_WRAP_TEXT_DEX(ctx, dex) != SS_GET_CELL_WRAP_TEXT_CP(ctx, c);
        if (wrapChanged) ssScanGraphFormulas(ctx, id);
        CellPtr(ctx, id)->attr = uint16_t(dex);
        SetChanged(ctx, id, -1);
      }
  return 1;
}

int ProtectRange(SSX* ctx, const Rng* range, int protection) {
  AttrSet set{};
  set.font = FontRecord{255, 255, 255, 255};
  set.style = StyleRecord{255, 255, 255, 255};
  set.color = 255;
  set.align = 255;
  // Protection takes the top two bits, the rest stay set: 1 gives 0x7F, 2 gives 0xBF.
  set.settings = uint8_t(0x3F | (protection & 3) << 6);
  set.given = ASET_PROT;
  Rng r = *range;
  const bool whole = (r.row1 == 0 && r.row2 == SS_LAST_ROW) || (r.col1 == 0 && r.col2 == SS_LAST_COL);
  if (whole) {
    // Needs the full range, so it comes before the truncation narrows r.
    ssSetRowColAttr(ctx, &r, &set);
    if (!ssTruncRangeToBounds(ctx, &r)) return 0;
  }
  return ssSetRangeAllAttrs(ctx, &r, &set, whole ? 1 : 0);
}

int Protect(SSX* ctx, const Rng* range, int protection) { return ProtectRange(ctx, range, protection); }

// Sets the index alone, without the note and change mark of ssSetRangeAllAttrs. Returns the new
// index, or 0 for an invalid id.
int setCellStyle(SSX* ctx, uint32_t cellId, const AttrSet* set) {
  CellObj* c = CellPtr(ctx, cellId);
  if (!c) return 0;
  const int dex = ssMergedAttrDex(ctx, set, c->attr);
  CellPtr(ctx, cellId)->attr = uint16_t(dex);
  return dex;
}

int ssCellHasLocalStyle(SSX* ctx, const Coord* coord) {
  if (const uint32_t id = GetCell(ctx, coord->col, coord->row, coord->sheet))
    return SS_CELL_HAS_LOCAL_STYLE(ctx, CellPtr(ctx, id));
  const int dex = getEmptyCellDex(ctx, coord);
  if (dex < 2) return 0;
  // An empty cell has no record, so a temporary one carries its index into the same test.
  CellObj probe{};
  probe.attr = uint16_t(dex);
  return SS_CELL_HAS_LOCAL_STYLE(ctx, &probe);
}

int HasWrapText(SSX* ctx, uint32_t cellId) { return cellId ? SS_GET_CELL_WRAP_TEXT(ctx, cellId) : 0; }
