/*
 * Inserts and deletes whole rows, columns and sheets, and keeps everything that refers to them in
 * step. Each command checks whether it may run, prepares the move, shifts the cells, adjusts
 * clipboard range, views, array formulas and charts, finishes the move and then updates names and
 * bounds. F is the block of lines that moves and T the place it moves to. A sheet is an array of
 * row ids and a row an array of cell ids, and each cell also stores its own position, so shifting
 * an array must be followed by renumbering. NoteStructure journals the change, and ReplayStructure
 * undoes it by running the opposite command.
 */
#include "structure.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "arrayform.h"
#include "cellput.h"
#include "chartfix.h"
#include "copypaste.h"
#include "dbcmds.h"
#include "movefix.h"
#include "objgeom.h"
#include "objtable.h"
#include "ofruntime.h"
#include "rangegrid.h"
#include "recalc.h"
#include "rngtest.h"
#include "rowcol.h"
#include "docpos.h"
#include "startup.h"
#include "sheetstore.h"
#include "uisvc.h"
#include "undo.h"
#include "views.h"
#include "viewspans.h"
#include "zarray.h"

namespace {

// The elements of an id array, read out.
std::vector<uint32_t> idsOf(SSX* ctx, uint32_t array) {
  // A copy, so callers can go on walking it while they change the array itself. An id without an
  // array gives an empty list.
  std::vector<uint32_t> out;
  zArrayHdr* h = ArrayHdr(ctx, array);
  if (h) out.assign(ArrayIds(h), ArrayIds(h) + h->count);
  return out;
}

// Writes the elements back; elements beyond the new ones become 0. False when no
// element differs.
bool writeIds(SSX* ctx, uint32_t array, const std::vector<uint32_t>& ids) {
  zArrayHdr* h = ArrayHdr(ctx, array);
  if (!h) return false;
  bool changed = false;
  const int old = h->count;
  // The array is never shortened: writing one id over an array of three leaves that id and two
  // zeros, and the count stays 3.
  for (int i = 0; i < std::max<int>(old, int(ids.size())); ++i) {
    const uint32_t v = i < int(ids.size()) ? ids[size_t(i)] : 0;
    // The header is fetched again in each round, because a write can grow the array and move it.
    h = ArrayHdr(ctx, array);
    if (i < h->count && ArrayIds(h)[i] == v) continue;
    // Zeros past the end are not written, so an array does not grow just to hold empty places.
    if (i >= h->count && v == 0) continue;
    zWriteArray(ctx, array, i, &v);
    changed = true;
  }
  return changed;
}

// The array with n zero elements inserted at index (insert) or the n elements from
// index removed; elements pushed past limit fall off.
std::vector<uint32_t> shifted(std::vector<uint32_t> ids, int index, int n, bool insert, int limit) {
  // From {7, 8, 9} an insert of 2 at index 1 gives {7, 0, 0, 8, 9}, and with limit 4 the 9 falls
  // off. Removing 1 at index 1 gives {7, 9}. An index past the end changes nothing, as only empty
  // places would move.
  if (index >= int(ids.size())) return ids;
  if (insert) {
    ids.insert(ids.begin() + index, size_t(n), 0u);
    if (int(ids.size()) > limit) ids.resize(size_t(limit));
  } else {
    // A removal that reaches past the stored elements ends at the last one.
    const int end = std::min<int>(index + n, int(ids.size()));
    ids.erase(ids.begin() + index, ids.begin() + end);
  }
  while (!ids.empty() && ids.back() == 0) ids.pop_back();
  return ids;
}

// Cells store their row, which is wrong once the row ids have shifted. Rows before from did not
// move and keep theirs.
void fixRowsOfSheet(SSX* ctx, uint32_t sheet, int from) {
  const int rows = zSizeArray(ctx, sheet);
  for (int row = std::max(from, 0); row < rows; ++row) {
    const uint32_t rowId = zReadArray(ctx, sheet, nullptr, row, nullptr);
    zArrayHdr* h = ArrayHdr(ctx, rowId);
    for (int col = 0; h && col < h->count; ++col)
      if (CellObj* c = CellPtr(ctx, ArrayIds(h)[col])) c->row = uint16_t(row);
  }
}

// The same renumbering within one row, for cells whose place in the row array has changed.
void fixColsOfRow(SSX* ctx, uint32_t rowId, int from) {
  zArrayHdr* h = ArrayHdr(ctx, rowId);
  for (int col = std::max(from, 0); h && col < h->count; ++col)
    if (CellObj* c = CellPtr(ctx, ArrayIds(h)[col])) c->setCol(col);
}

// Only the sheets of block are used; the line comes from first. Whole row ids move, so the cost
// depends on the rows and not on their cells, apart from the renumbering.
void shiftRows(SSX* ctx, const Rng* block, int first, int n, bool insert) {
  for (int s = block->sheet1; s <= block->sheet2 && s <= SS_LAST_SHEET; ++s) {
    const uint32_t sheet = ctx->doc->sheets[s];
    if (!ArrayHdr(ctx, sheet)) continue;
    if (writeIds(ctx, sheet, shifted(idsOf(ctx, sheet), first, n, insert, SS_LAST_ROW + 1)))
      fixRowsOfSheet(ctx, sheet, first);
  }
}

// Columns have no array of their own, so each row's cell ids are shifted separately.
void shiftCols(SSX* ctx, const Rng* block, int first, int n, bool insert) {
  for (int s = block->sheet1; s <= block->sheet2 && s <= SS_LAST_SHEET; ++s) {
    const uint32_t sheet = ctx->doc->sheets[s];
    if (!ArrayHdr(ctx, sheet)) continue;
    const int rows = zSizeArray(ctx, sheet);
    for (int row = 0; row < rows; ++row) {
      const uint32_t rowId = zReadArray(ctx, sheet, nullptr, row, nullptr);
      if (!ArrayHdr(ctx, rowId)) continue;
      if (writeIds(ctx, rowId, shifted(idsOf(ctx, rowId), first, n, insert, SS_NUM_COLS)))
        fixColsOfRow(ctx, rowId, first);
    }
  }
}

// The sheets' last row (column) holding a cell other than a blank (a blank only
// holds the back pointers of the formulas that read an empty place).
int lastDataLine(SSX* ctx, const Rng* r, bool rows) {
  int last = -1;
  for (int s = r->sheet1; s <= r->sheet2 && s <= SS_LAST_SHEET; ++s) {
    const uint32_t sheet = ctx->doc->sheets[s];
    if (!ArrayHdr(ctx, sheet)) continue;
    const int n = zSizeArray(ctx, sheet);
    for (int row = 0; row < n; ++row) {
      const uint32_t rowId = zReadArray(ctx, sheet, nullptr, row, nullptr);
      zArrayHdr* h = ArrayHdr(ctx, rowId);
      // Each row is scanned from its right end and left at the first cell that counts: that cell
      // is the rightmost, and it also proves that the row is in use. The result is -1 when no
      // sheet has data.
      for (int col = h ? h->count - 1 : -1; col >= 0; --col) {
        const CellObj* c = CellPtr(ctx, ArrayIds(h)[col]);
        if (!c || c->kind == SS_KIND_BLANK) continue;
        last = std::max(last, rows ? row : col);
        break;
      }
    }
  }
  return last;
}

// Every cell of the range is redrawn; only the cells that exist are visited.
void markChanged(SSX* ctx, const Rng* r) {
  RngAction(
      ctx, r,
      [](SSX* x, uint32_t id, const Coord*, void*) {
        // Blanks are passed over, as they have nothing to show.
        if (CellPtr(x, id)->kind != SS_KIND_BLANK) SetChanged(x, id, x->changedKind);
        return 1;
      },
      nullptr);
}

// The cells that call a built-in giving their own place (ROW, COLUMN, SHEET, or
// REFERENCE) are calculated again: a formula that moved without any reference
// changing keeps its text but not its result.
void markPlaceCallers(SSX* ctx, int registry) {
  for (int reg : {registry, int(REG_REFERENCE)}) {
    const uint32_t list = ctx->doc->registries[reg];
    for (int i = 0, n = ArrayHdr(ctx, list) ? zSizeArray(ctx, list) : 0; i < n; ++i) {
      const uint32_t id = zReadArray(ctx, list, nullptr, i, nullptr);
      // Entries of the registry that are not cells are skipped.
      if ((ctx->om.types[id] & SS_TYPE_MASK) == SS_TYPE_CELL && CellPtr(ctx, id)) ssObsTagCid(ctx, id, 0);
    }
  }
}

// Insert of n rows (isRow) or columns before the range's first.
int insertLines(SSX* ctx, const Rng* R, int n, bool isRow) {
  n = std::abs(n);
  const int limit = isRow ? SS_LAST_ROW + 1 : SS_NUM_COLS;
  const int first = isRow ? R->row1 : R->col1;
  // No more lines are opened than lie between the insertion point and the end of the sheet. For a
  // limit of 256, first 250 and n 10 this leaves 6.
  n = std::min(n, limit - first);
  if (n <= 0) return 0;
  const int lastData = lastDataLine(ctx, R, isRow);
  const int L = std::max(limit - 1 - n, lastData);
  Rng F{0, SS_LAST_ROW, 0, R->sheet1, SS_LAST_COL, R->sheet2};
  Rng T = F;
  if (isRow) {
    F.row1 = first, F.row2 = L;
    T.row1 = first + n;
  } else {
    F.col1 = int16_t(first), F.col2 = int16_t(L);
    T.col1 = int16_t(first + n);
  }
  char corner[64] = {};
  // Checked before MvBegin, so a refusal changes nothing. The name of the cell in the way comes
  // back in corner.
  if (!ssCheckArrayFormulas(ctx, &F, nullptr, corner)) {
    const char* text = isRow ? "rows above insertion point contain output from formula in cell"
                             : "cols to the left of insertion point contain output from formula in cell";
    bellmsg(ctx, 27700, (std::string(text) + " " + corner).c_str());
    return 0;
  }
  MvBegin(ctx, MV_INSERT, isRow ? MV_ROWS : MV_COLS);
  // References are prepared while the cells still have their old places, so this must come before
  // any shift. On failure nothing has been shifted yet.
  if (!MvPrep(ctx, &F, &T, nullptr)) return 0;
  MoveState& m = ssMoveState(ctx);
  // Kept from the preparation and looked at again together with the final state, so that lost
  // references from either stage give the message.
  const int lost = m.refsLost;
  // What the insert pushes off the sheet is cleared first.
  if (L + 1 < limit) {
    Rng off = F;
    if (isRow) off.row1 = L + 1, off.row2 = SS_LAST_ROW;
    else off.col1 = int16_t(L + 1), off.col2 = SS_LAST_COL;
    RangeDelete(ctx, &off, SS_KIND_REMOVE, 0);
  }
  // The last argument is the dimension: 0 for rows, 1 for columns, 2 for sheets.
  FixClip(ctx, first, n, isRow ? 0 : 1);
  if (isRow) shiftRows(ctx, &F, first, n, true);
  else shiftCols(ctx, &F, first, n, true);
  MvFixViews(ctx, &F, n, isRow);
  FixArrayFormulaRanges(ctx, &F, &T);
  MvDbRanges(ctx, &F, &T, nullptr);
  MvFixChartRanges(ctx, &F, &T, nullptr);
  // Objects follow their cells; while an undo replays the journal puts them back.
  if (!ctx->undoReplay) {
    FixInsertGraphicObjects(ctx, &F, isRow ? 0 : 1, n, nullptr, 0);
    ssFixAllObjects(ctx);
  }
  fixRowColFormatsForInsert(ctx, &F, n, isRow ? 1 : 0);
  // The used bounds are measured within each sheet's last row, which moved on.
  for (int s = F.sheet1; isRow && s <= F.sheet2 && s < ctx->doc->nPlates; ++s) {
    PlateInfo& p = ctx->doc->plates[s];
    // A maxRow of 40 becomes 43 when 3 rows are inserted at row 10. The result stops at the
    // sheet's last row.
    if (p.maxRow >= first) p.maxRow = int16_t(std::min(p.maxRow + n, SS_LAST_ROW));
  }
  MvFinish(ctx);
  Mv2Names(ctx, &F, &T);
  ComputeBounds(ctx);
  // The journal gets the new empty lines and not the moved block, because undo deletes exactly
  // this range. Inserting 3 rows at row 5 notes rows 5 to 7.
  Rng done = F;
  if (isRow) done.row2 = first + n - 1;
  else done.col2 = int16_t(first + n - 1);
  NoteStructure(ctx, 1, isRow ? MV_ROWS : MV_COLS, &done, n);
  Mv2RNames(ctx, &F, &T, ctx->undoReplay);
  markChanged(ctx, &F);
  if (lost || m.refsLost) bellmsg(ctx, 20689);
  markPlaceCallers(ctx, isRow ? REG_ROW : REG_COLUMN);
  return 1;
}

// Returns 0 when the deletion is refused. R is widened to whole rows or columns, and the caller
// sees that change.
int deleteLines(SSX* ctx, Rng* R, bool isRow) {
  const int first = isRow ? R->row1 : R->col1;
  const int last = isRow ? R->row2 : R->col2;
  const int n = last - first + 1;
  const int limit = isRow ? SS_LAST_ROW + 1 : SS_NUM_COLS;
  if (n <= 0) return 0;
  // At least one line must remain.
  if (n >= limit) {
    bellmsg(ctx, 27700, isRow ? "Cannot delete all rows" : "Cannot delete all cols");
    return 0;
  }
  if (ctx->curWin) {
    if (const auto* v = static_cast<const ViewObj*>(ObjPtr(ctx, ctx->curWin->view))) {
      // Only one of the two loops runs, depending on the direction. A title row or column of the
      // current window's view cannot be deleted.
      for (int i = 0; isRow && i < v->nTitleRows; ++i)
        if (v->titleRows[i] >= first && v->titleRows[i] <= last) {
          bellmsg(ctx, 27712);
          return 0;
        }
      for (int i = 0; !isRow && i < v->nTitleCols; ++i)
        if (v->titleCols[i] >= first && v->titleCols[i] <= last) {
          bellmsg(ctx, 27713);
          return 0;
        }
    }
  }
  if (isRow) R->col1 = 0, R->col2 = SS_LAST_COL;
  else R->row1 = 0, R->row2 = SS_LAST_ROW;
  Rng F = *R, T = *R;
  if (isRow) {
    // F is the lines after the deleted ones. It is empty, with its first above its last, when the
    // deletion reaches the end of the sheet.
    F.row1 = last + 1, F.row2 = SS_LAST_ROW;
    T.row1 = first;
  } else {
    F.col1 = int16_t(last + 1), F.col2 = SS_LAST_COL;
    T.col1 = int16_t(first);
  }
  char corner[64] = {};
  // Array formula output is looked for both in the lines that move and in those that go, before
  // anything is changed.
  if (!ssCheckArrayFormulas(ctx, &F, nullptr, corner) || !ssCheckArrayFormulas(ctx, R, nullptr, corner)) {
    const char* text = isRow ? "rows to delete contain output from formula in cell"
                             : "columns to delete contain output from formula in cell";
    bellmsg(ctx, 27700, (std::string(text) + " " + corner).c_str());
    return 0;
  }
  MvBegin(ctx, MV_DELETE, isRow ? MV_ROWS : MV_COLS);
  if (!MvPrep(ctx, &F, &T, R)) return 0;
  FixClip(ctx, first, -n, isRow ? 0 : 1);
  // The formats of the deleted rows (columns) go with their row and column formats.
  RangeDelete(ctx, R, SS_KIND_REMOVE, 0);
  // The cells must be removed before this step: the shift only drops ids from the arrays, and a
  // cell still listed there would no longer be reachable through its sheet.
  if (isRow) shiftRows(ctx, R, first, n, false);
  else shiftCols(ctx, R, first, n, false);
  MvFixViews(ctx, R, -n, isRow);
  FixArrayFormulaRanges(ctx, &F, &T);
  MvDbRanges(ctx, &F, &T, R);
  MvFixChartRanges(ctx, &F, &T, R);
  if (!ctx->undoReplay) {
    FixDeleteGraphicObjects(ctx, R, isRow ? 0 : 1);
    ssFixAllObjects(ctx);
  }
  fixRowColFormatsForDelete(ctx, R, isRow ? 1 : 0);
  MvFinish(ctx);
  Mv2Names(ctx, &F, &T);
  ComputeBounds(ctx);
  // The count is journalled along with the range, since undo inserts n lines at the range's start.
  NoteStructure(ctx, 0, isRow ? MV_ROWS : MV_COLS, R, n);
  Mv2RNames(ctx, &F, &T, ctx->undoReplay);
  markChanged(ctx, &T);
  markPlaceCallers(ctx, isRow ? REG_ROW : REG_COLUMN);
  return 1;
}

}  // namespace

// These four only shift the id arrays and renumber the cells. Views, names, references and the
// journal are left alone, and closing lines does not remove the cells in them.
void OpenRows(SSX* ctx, const Rng* block, int n) { shiftRows(ctx, block, block->row1, n, true); }
void ClosRows(SSX* ctx, const Rng* block, int n) { shiftRows(ctx, block, block->row1, n, false); }
void OpenCols(SSX* ctx, const Rng* block, int n) { shiftCols(ctx, block, block->col1, n, true); }
void ClosCols(SSX* ctx, const Rng* block, int n) { shiftCols(ctx, block, block->col1, n, false); }

// The range's first line is the insertion point, and the sign of n is ignored. The result is 0 if
// nothing was inserted.
int InsertRows(SSX* ctx, const Rng* range, int n) { return insertLines(ctx, range, n, true); }
int InsertCols(SSX* ctx, const Rng* range, int n) { return insertLines(ctx, range, n, false); }
int DeleteRows(SSX* ctx, Rng* range) { return deleteLines(ctx, range, true); }
int DeleteCols(SSX* ctx, Rng* range) { return deleteLines(ctx, range, false); }

// A positive n inserts at first, a negative one deletes -n lines from first. Inserting 2 at row 7
// turns a clip range of rows 5 to 9 into 5 to 11.
void FixClip(SSX* ctx, int first, int n, int dimension) {
  SSDoc* d = ctx->doc;
  if (d->clipState != 1 && d->clipState != 2) return;
  Rng& c = d->clipRange;
  int lo = dimension == 0 ? c.row1 : dimension == 1 ? c.col1 : c.sheet1;
  int hi = dimension == 0 ? c.row2 : dimension == 1 ? c.col2 : c.sheet2;
  if (n > 0) {
    if (lo >= first) lo += n;
    if (hi >= first) hi += n;
  } else {
    const int count = -n, last = first + count - 1;
    const bool loIn = lo >= first && lo <= last, hiIn = hi >= first && hi <= last;
    // With both ends among the deleted lines nothing of the range remains, so the clip state is
    // cleared.
    if (loIn && hiIn) {
      d->clipState = 0;
      return;
    }
    // A start inside the deleted lines moves to the first line after them and then closes up.
    // Deleting rows 4 to 6 from a range of 5 to 9 gives 4 to 6, which are the former rows 7 to 9.
    if (loIn) lo = first + count;
    if (lo >= first) lo -= count;
    // An end inside the deleted lines falls back to the line before them: for 5 to 9 with rows 8
    // to 10 deleted, 9 becomes 7. An end beyond them moves by the full count.
    if (hi >= first) hi -= std::min(count, hi - first + 1);
  }
  if (dimension == 0) c.row1 = lo, c.row2 = hi;
  else if (dimension == 1) c.col1 = int16_t(lo), c.col2 = int16_t(hi);
  else c.sheet1 = int16_t(lo), c.sheet2 = int16_t(hi);
}

namespace {

// The view's page breaks of one kind follow an insert (n > 0) or delete (n < 0) at
// first: a row break is kept as its row, a column break as the 16-bit complement of
// its column. Breaks in deleted lines go, and so do those pushed off the sheet.
void shiftBreaks(SSX* ctx, uint32_t breaks, int first, int n, bool isRow) {
  const int bound = isRow ? SS_LAST_ROW : SS_LAST_COL;
  // Runs from the end, so that removing an element does not disturb the indexes still to come.
  for (int i = ArrayHdr(ctx, breaks) ? zSizeArray(ctx, breaks) - 1 : -1; i >= 0; --i) {
    const uint32_t value = zReadArray(ctx, breaks, nullptr, i, nullptr) & 0xFFFF;
    // The high bit tells the two kinds apart. Column 3 is stored as 0xFFFC, and moved to column 5
    // it becomes 0xFFFA.
    const bool colBreak = value > 0x7FFF;
    if (colBreak == isRow) continue;
    const int line = colBreak ? int(0xFFFF ^ value) : int(value);
    if (line < first) continue;
    const int moved = line + n;
    // As n is negative for a delete, first - n is the first line that survives.
    if ((n < 0 && line < first - n) || moved > bound) {
      RmvElement(ctx, breaks, i);
      continue;
    }
    const uint32_t stored = colBreak ? (0xFFFFu ^ uint32_t(moved)) : uint32_t(moved);
    zWriteArray(ctx, breaks, i, &stored);
  }
}

void fixView(SSX* ctx, uint32_t id, int first, int n, bool isRow) {
  if (n > 0) MvvInsGen(ctx, id, first, n, isRow ? 0 : 1);
  else MvvDelGen(ctx, id, first, -n, isRow ? 0 : 1);
  // Fetched only after the calls above, which work on the same view by its id.
  auto* v = static_cast<ViewObj*>(ObjPtr(ctx, id));
  shiftBreaks(ctx, v->pageBreaks, first, n, isRow);
  if (isRow) {
    // Row heights keyed by row: those of deleted rows go, later ones follow.
    const uint32_t list = v->rowHeights;
    zArrayHdr* h = ArrayHdr(ctx, list);
    // Backwards again because entries are removed on the way. Deleting 2 rows at row 5 drops the
    // entries of rows 5 and 6, and that of row 7 becomes row 5.
    for (int i = h ? h->count - 1 : -1; i >= 0; --i) {
      auto* e = static_cast<RowHeightEntry*>(ReadArrayP(ctx, list, i));
      if (!e) continue;
      int row = e->row;
      if (n > 0 && row >= first) {
        row += n;
      } else if (n < 0 && row >= first) {
        if (row < first - n) {
          RmvElement(ctx, list, i);
          continue;
        }
        row += n;
      }
      // An insert can push a height past the last row, and its entry then goes.
      if (row > SS_LAST_ROW) {
        RmvElement(ctx, list, i);
        continue;
      }
      e->row = int16_t(row);
    }
  } else {
    uint8_t* w = v->colWidths;
    if (n > 0) {
      // Source and target overlap, hence memmove. The max guards the case where no width is left
      // to move, and the opened columns are set to 255.
      std::memmove(w + first + n, w + first, size_t(std::max(0, SS_NUM_COLS - first - n)));
      std::memset(w + first, 255, size_t(std::min(n, SS_NUM_COLS - first)));
    } else {
      const int count = -n;
      // The widths after the deleted columns close up, and as many places at the right end are set
      // to 255.
      std::memmove(w + first, w + first + count, size_t(SS_NUM_COLS - first - count));
      std::memset(w + SS_NUM_COLS - count, 255, size_t(count));
    }
  }
  v->dispChanged = 1;
  // Every place from the first moved line on is measured again.
  const Rng moved = isRow ? Rng{first, SS_LAST_ROW, 0, v->sheet, 0, v->sheet}
                          : Rng{0, 0, int16_t(first), v->sheet, SS_LAST_COL, v->sheet};
  ssTouchDocPositionFlags(ctx, id, &moved);
  static_cast<ViewObj*>(ObjPtr(ctx, id))->viewFlags |= VIEW_LAYOUT_CHANGED;
}

}  // namespace

void MvFixViews(SSX* ctx, const Rng* block, int n, bool isRow) {
  const int first = isRow ? block->row1 : block->col1;
  std::vector<uint32_t> views = idsOf(ctx, ctx->doc->views);
  // Windows can show views that the document's list does not hold. A view is added only if it is
  // not there yet, since fixing one twice would shift it twice.
  for (int w = 0; w < ctx->nWins; ++w)
    if (std::find(views.begin(), views.end(), ctx->wins[w].view) == views.end()) views.push_back(ctx->wins[w].view);
  for (auto it = views.rbegin(); it != views.rend(); ++it) {
    auto* v = static_cast<ViewObj*>(ObjPtr(ctx, *it));
    // Views of sheets outside the block keep their layout, as no line moved there.
    if (!v || ObjType(ctx, *it) != SS_TYPE_VIEW || v->sheet < block->sheet1 || v->sheet > block->sheet2) continue;
    fixView(ctx, *it, first, n, isRow);
  }
}

namespace {

// Each cell stores its sheet number, so the cells of all sheets from the given one on are
// renumbered after the sheet table has shifted.
void fixCellSheets(SSX* ctx, int from) {
  SSDoc* d = ctx->doc;
  for (int s = std::max(from, 0); s < d->nPlates && s <= SS_LAST_SHEET; ++s) {
    for (uint32_t rowId : idsOf(ctx, d->sheets[s])) {
      zArrayHdr* h = ArrayHdr(ctx, rowId);
      for (int col = 0; h && col < h->count; ++col)
        if (CellObj* c = CellPtr(ctx, ArrayIds(h)[col])) c->setSheet(s);
    }
  }
}

void freeGridMap(SSX* ctx, PlateInfo& p) {
  if (!p.gridMap) return;
  // The lists go first, because their pointer is stored in the map. Clearing the plate's pointer
  // makes a second call harmless.
  TaskFree(ctx->om.heap, p.gridMap->lists);
  TaskFree(ctx->om.heap, p.gridMap);
  p.gridMap = nullptr;
}

}  // namespace

// Kills the row arrays and then the sheet's array, but not the cells. DeleteSheets therefore
// empties the sheets before this is reached.
void ssKillPlateArray(SSX* ctx, uint32_t sheet) {
  for (uint32_t rowId : idsOf(ctx, sheet))
    if (ArrayHdr(ctx, rowId)) KillArray(ctx, rowId);
  if (ArrayHdr(ctx, sheet)) KillArray(ctx, sheet);
}

// Opens or closes n places in the plate table and the sheet table together, moves the views with
// them and renumbers the cells. Cells are renumbered last, when the sheet table has its final
// order.
void FixPlates(SSX* ctx, int first, int n, int insert) {
  SSDoc* d = ctx->doc;
  const int heap = ctx->om.heap;
  if (insert) {
    n = std::min(n, SS_LAST_SHEET + 1 - d->nPlates);
    if (n <= 0 || first > d->nPlates) return;
    auto* plates = static_cast<PlateInfo*>(TaskRealloc(heap, d->plates, size_t(d->nPlates + n) * sizeof(PlateInfo)));
    if (!plates) return;
    // Stored at once, as the old block is no longer valid after a successful reallocation.
    d->plates = plates;
    std::memmove(plates + first + n, plates + first, size_t(d->nPlates - first) * sizeof(PlateInfo));
    // The move leaves copies of old entries in the gap. Zeroing them keeps the new plates from
    // sharing names or grid maps with the plates that moved up.
    std::memset(plates + first, 0, size_t(n) * sizeof(PlateInfo));
    // The sheet table has a fixed size, unlike the plate table, so the shift runs to its end.
    std::memmove(d->sheets + first + n, d->sheets + first, size_t(SS_LAST_SHEET + 1 - first - n) * sizeof(uint32_t));
    // Existing views move before the new ones are made, or the new views would be shifted as well.
    for (uint32_t id : idsOf(ctx, d->views))
      if (auto* v = static_cast<ViewObj*>(ObjPtr(ctx, id)); v && v->sheet >= first) {
        v->sheet = int16_t(v->sheet + n);
        v->topLeft.sheet = int16_t(v->topLeft.sheet + n);
        v->current.sheet = int16_t(v->current.sheet + n);
      }
    d->nPlates += n;
    const uint32_t zero = 0;
    for (int s = first; s < first + n; ++s) {
      // A new sheet starts as an array with a single zero element, that is, without a row yet.
      d->sheets[s] = xMakeArray(ctx, 4, 0, 0, 0, 1, 0);
      zWriteArray(ctx, d->sheets[s], 0, &zero);
      // The new view's document positions are filled at their first use.
      if (const uint32_t view = ssfmkview(ctx, "", s)) {
        const Rng whole{0, SS_LAST_ROW, 0, int16_t(s), SS_LAST_COL, int16_t(s)};
        ssTouchDocPositionFlags(ctx, view, &whole);
      }
    }
    fixCellSheets(ctx, first + n);
  } else {
    n = std::min(n, d->nPlates - first);
    if (n <= 0) return;
    // What the plates own is freed while their entries are still in place; the moves below
    // overwrite them.
    for (int s = first; s < first + n; ++s) {
      ssKillPlateArray(ctx, d->sheets[s]);
      SSFreePlateRowColFormat(ctx, s);
      freeGridMap(ctx, d->plates[s]);
      TaskFree(heap, d->plates[s].name);
      TaskFree(heap, d->plates[s].password);
    }
    std::vector<uint32_t> views = idsOf(ctx, d->views);
    // Backwards, so that i in the copied list still matches the document's list after a removal.
    for (int i = int(views.size()) - 1; i >= 0; --i) {
      auto* v = static_cast<ViewObj*>(ObjPtr(ctx, views[size_t(i)]));
      if (!v) continue;
      if (v->sheet >= first && v->sheet < first + n) {
        RmvElement(ctx, d->views, i);
        ssDelViewFromVID(ctx, views[size_t(i)]);
      } else if (v->sheet >= first + n) {
        v->sheet = int16_t(v->sheet - n);
        v->topLeft.sheet = int16_t(v->topLeft.sheet - n);
        v->current.sheet = int16_t(v->current.sheet - n);
      }
    }
    std::memmove(d->sheets + first, d->sheets + first + n, size_t(SS_LAST_SHEET + 1 - first - n) * sizeof(uint32_t));
    // The places left free at the end are zeroed, or the last sheets would be listed twice.
    std::fill(d->sheets + SS_LAST_SHEET + 1 - n, d->sheets + SS_LAST_SHEET + 1, 0u);
    std::memmove(d->plates + first, d->plates + first + n, size_t(d->nPlates - first - n) * sizeof(PlateInfo));
    d->nPlates -= n;
    fixCellSheets(ctx, first);
  }
  ctx->platesStale = 1;
}

// Runs after nPlates has its new value. A window on a deleted sheet, or on a number past the last
// one, goes to sheet 0 together with its view. After an insert only the second case counts.
void FixWinViews(SSX* ctx, const Rng* sheets, int insert) {
  SSDoc* d = ctx->doc;
  for (int w = 0; w < ctx->nWins; ++w) {
    SSWin& win = ctx->wins[w];
    const int s = win.openCell.sheet;
    const bool inside = s >= sheets->sheet1 && s <= sheets->sheet2;
    if ((inside && !insert) || s >= d->nPlates) {
      win.openCell.sheet = 0;
      win.topLeft.sheet = 0;
      win.curSheet = 0;
      if (auto* v = static_cast<ViewObj*>(ObjPtr(ctx, win.view))) v->sheet = 0;
    }
  }
  SSPlatesDisplayIsOutOfDate(ctx, -1);
}

int InsertSheets(SSX* ctx, const Rng* R, int n) {
  SSDoc* d = ctx->doc;
  n = std::abs(n);
  if (n <= 0) return 0;
  // Too many sheets are refused with a message, whereas rows and columns are cut to what fits.
  if (SS_LAST_SHEET + 1 - d->nPlates < n) {
    bellmsg(ctx, 20485);
    return 0;
  }
  const int first = R->sheet1;
  // The highest sheet that still fits after moving up by n. The check above makes sure that it is
  // not below the last plate in use.
  const int L = std::max(SS_LAST_SHEET - n, d->nPlates - 1);
  Rng F{0, SS_LAST_ROW, 0, int16_t(first), SS_LAST_COL, int16_t(L)};
  Rng T = F;
  T.sheet1 = int16_t(first + n);
  char corner[64] = {};
  if (!ssCheckArrayFormulas(ctx, &F, nullptr, corner)) {
    bellmsg(ctx, 27700, (std::string("sheets at the insertion point contain output from formula in cell ") + corner).c_str());
    return 0;
  }
  MvBegin(ctx, MV_INSERT, MV_SHEETS);
  if (!MvPrep(ctx, &F, &T, nullptr)) return 0;
  const int lost = ssMoveState(ctx).refsLost;
  // Here the cells move: this shifts both tables and gives the new sheets their arrays and views.
  FixPlates(ctx, first, n, 1);
  FixClip(ctx, first, n, 2);
  FixArrayFormulaRanges(ctx, &F, &T);
  MvDbRanges(ctx, &F, &T, nullptr);
  MvFixChartRanges(ctx, &F, &T, nullptr);
  MvFinish(ctx);
  Mv2Names(ctx, &F, &T);
  ComputeBounds(ctx);
  // The new sheets only, which is the range undo deletes. Inserting 2 at sheet 3 notes sheets 3
  // and 4.
  const Rng made{0, SS_LAST_ROW, 0, int16_t(first), SS_LAST_COL, int16_t(first + n - 1)};
  FixWinViews(ctx, &made, 1);
  NoteStructure(ctx, 1, MV_SHEETS, &made, n);
  Mv2RNames(ctx, &F, &T, ctx->undoReplay);
  SSReBuildRngBlocks(ctx);
  if (lost || ssMoveState(ctx).refsLost) bellmsg(ctx, 20689);
  markPlaceCallers(ctx, REG_SHEET);
  return 1;
}

// Refuses a range that reaches past the last sheet or covers all sheets in use. R is widened to
// the full sheets for the steps below and for the caller.
int DeleteSheets(SSX* ctx, Rng* R) {
  SSDoc* d = ctx->doc;
  const int n = R->sheet2 - R->sheet1 + 1;
  if (n <= 0) return 0;
  if (n > SS_LAST_SHEET) {
    bellmsg(ctx, 27700, "Cannot delete all sheets");
    return 0;
  }
  R->row1 = 0, R->row2 = SS_LAST_ROW, R->col1 = 0, R->col2 = SS_LAST_COL;
  if (R->sheet1 >= d->nPlates || R->sheet2 >= d->nPlates) {
    bellmsg(ctx, 1, "Delete range extends beyond last sheet");
    return 0;
  }
  if (R->sheet1 == 0 && R->sheet2 == d->nPlates - 1) {
    bellmsg(ctx, 1, "Cannot delete all sheets");
    return 0;
  }
  Rng F = *R, T = *R;
  // The sheets after the deleted ones move down to where the deletion starts.
  F.sheet1 = int16_t(R->sheet2 + 1), F.sheet2 = SS_LAST_SHEET;
  T.sheet1 = R->sheet1;
  char corner[64] = {};
  if (!ssCheckArrayFormulas(ctx, &F, nullptr, corner) || !ssCheckArrayFormulas(ctx, R, nullptr, corner)) {
    bellmsg(ctx, 27700, (std::string("sheets to delete contain output from formula in cell ") + corner).c_str());
    return 0;
  }
  MvBegin(ctx, MV_DELETE, MV_SHEETS);
  if (!MvPrep(ctx, &F, &T, R)) return 0;
  RangeDelete(ctx, R, SS_KIND_REMOVE, 0);
  // What the grid maps of the deleted sheets held is unused by now.
  SSReBuildRngBlocks(ctx);
  // Comes after the cells are removed and the range blocks rebuilt, because it frees the deleted
  // sheets' arrays and grid maps.
  FixPlates(ctx, R->sheet1, n, 0);
  FixClip(ctx, R->sheet1, -n, 2);
  FixArrayFormulaRanges(ctx, &F, &T);
  MvFixChartRanges(ctx, &F, &T, R);
  MvFinish(ctx);
  Mv2Names(ctx, &F, &T);
  ComputeBounds(ctx);
  FixWinViews(ctx, R, 0);
  NoteStructure(ctx, 0, MV_SHEETS, R, n);
  Mv2RNames(ctx, &F, &T, ctx->undoReplay);
  SSReBuildRngBlocks(ctx);
  markPlaceCallers(ctx, REG_SHEET);
  return 1;
}

void ReplayStructure(SSX* ctx, int insert, int dim, const Rng* range, int n) {
  // Works on a copy, as the delete commands widen the range they are given.
  Rng r = *range;
  if (insert) {
    // Undoing an insert deletes what it made.
    if (dim == MV_ROWS) DeleteRows(ctx, &r);
    else if (dim == MV_COLS) DeleteCols(ctx, &r);
    else DeleteSheets(ctx, &r);
  } else {
    // Undoing a deletion opens n empty lines at the old place; this call does not bring contents
    // back.
    if (dim == MV_ROWS) InsertRows(ctx, &r, n);
    else if (dim == MV_COLS) InsertCols(ctx, &r, n);
    else InsertSheets(ctx, &r, n);
  }
}

// The journal takes an insertion or deletion back through this call.
[[maybe_unused]] const bool kStructureReplayInstalled = (SSUndoReplay.structure = ReplayStructure, true);
