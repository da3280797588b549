/*
 * Records traced cells per context in two lists and works out what each one is related to. Adding
 * a cell appends an entry, fills its related items from the formula's tokens or from the cell's
 * back pointers and the range grid, then marks the entry against the current window. Related items
 * stay as found until a fill runs again; the reset and update calls touch marks only, so
 * refreshing after a scroll takes a reset followed by an update.
 */
#include "sstraces.h"

#include <map>

#include "cellput.h"
#include "formtokens.h"
#include "names.h"
#include "rangegrid.h"
#include "refparse.h"
#include "sheetstore.h"
#include "winlayout.h"
#include "zarray.h"

namespace {

// The static flag hands SSOnContextFree the erasing callback once, on first use, so a later
// context at the same address does not inherit old lists.
std::map<const SSX*, SSTraceLists>& lists() {
  static std::map<const SSX*, SSTraceLists> m;
  [[maybe_unused]] static const bool forgets = (SSOnContextFree([](const SSX* c) { m.erase(c); }), true);
  return m;
}

bool sameCell(const Coord& a, const Coord& b) { return a.row == b.row && a.col == b.col && a.sheet == b.sheet; }

SSTraceItem cellItem(int row, int col, int sheet) {
  return SSTraceItem{Rng{row, row, int16_t(col), int16_t(sheet), int16_t(col), int16_t(sheet)}, TRACE_CELL, 0};
}

// Nothing looks for an existing entry, so adding a cell twice gives two. Tagging comes last
// because it walks the related items.
void add(SSX* ctx, std::vector<SSTraceEntry>& list, const Coord* cell, uint8_t kind) {
  list.push_back(SSTraceEntry{*cell, {}, kind});
  SSTraceEntry& e = list.back();
  if (kind == TRACE_REFS) ssSetCellsReferenceList(ctx, &e);
  else ssSetCellsDependentList(ctx, &e);
  ssTagCellForRefDepList(ctx, &e);
}

void remove(std::vector<SSTraceEntry>& list, const Coord* cell) {
  for (auto it = list.begin(); it != list.end(); ++it)
    if (sameCell(it->cell, *cell)) {
      list.erase(it);
      return;
    }
}

}  // namespace

SSTraceLists& ssTraceLists(const SSX* ctx) { return lists()[ctx]; }
void ssForgetTraceLists(const SSX* ctx) { lists().erase(ctx); }

void ssAddCellToRefCellList(SSX* ctx, const Coord* cell) { add(ctx, ssTraceLists(ctx).refs, cell, TRACE_REFS); }
void ssAddCellToDepCellList(SSX* ctx, const Coord* cell) { add(ctx, ssTraceLists(ctx).deps, cell, TRACE_DEPS); }
void ssDelCellFromRefCellList(SSX* ctx, const Coord* cell) { remove(ssTraceLists(ctx).refs, cell); }
void ssDelCellFromDepCellList(SSX* ctx, const Coord* cell) { remove(ssTraceLists(ctx).deps, cell); }

void ssSetCellsReferenceList(SSX* ctx, SSTraceEntry* e) {
  e->related.clear();
  const uint32_t id = GetCell(ctx, e->cell.col, e->cell.row, e->cell.sheet);
  const CellObj* c = id ? CellPtr(ctx, id) : nullptr;
  if (!c || !CellIsFormula(ctx, c->kind)) return;
  const Coord base{c->row, int16_t(c->col()), int16_t(c->sheet())};
  bool done = false;
  eachToken(ctx, c->content, [&](const unsigned char* t, int kind) {
    // The callback returns nothing that could end the walk, so done makes it ignore everything
    // from the first token of kind 1 on.
    if (done || kind == 1) {
      done = true;
      return;
    }
    if (kind == ZTK_CELL) {
      Coord at{};
      CoordFromRef(ctx, &at, t, &base);
      e->related.push_back(cellItem(at.row, at.col, at.sheet));
    } else if (kind == ZTK_RANGE) {
      Rng r{};
      RngFromRef(ctx, &r, t, &base);
      e->related.push_back(SSTraceItem{r, TRACE_RANGE, 0});
    } else if (kind == ZTK_NAME) {
      Rng r{};
      // A name is resolved from the open cell of the current window; the formula's own cell serves
      // only when there is no window.
      const Coord cursor = ctx->curWin ? ctx->curWin->openCell : base;
      if (const NameObj* n = NamePtr(ctx, TokLong(t, 8)); n && getRngFromNameP(ctx, n, &r, &cursor))
        e->related.push_back(SSTraceItem{r, TRACE_RANGE, 0});
    }
  });
}

void ssSetCellsDependentList(SSX* ctx, SSTraceEntry* e) {
  e->related.clear();
  const uint32_t id = GetCell(ctx, e->cell.col, e->cell.row, e->cell.sheet);
  const CellObj* c = id ? CellPtr(ctx, id) : nullptr;
  if (!c) return;
  auto dependent = [&](uint32_t d) {
    const CellObj* dc = d && d != 0xFFFFFFFFu ? CellPtr(ctx, d) : nullptr;
    if (dc && dc->sheet() <= SS_LAST_SHEET) e->related.push_back(cellItem(dc->row, dc->col(), dc->sheet()));
  };
  // backPtrs holds either one cell id or an array handle, and only the flag tells which.
  if (c->hasFlag(CELL_F_INLINE_BKP)) {
    dependent(c->backPtrs);
  } else if (c->backPtrs && ArrayHdr(ctx, c->backPtrs)) {
    for (int i = 0, n = zSizeArray(ctx, c->backPtrs); i < n; ++i)
      dependent(zReadArray(ctx, c->backPtrs, nullptr, i, nullptr));
  }
  // The formulas that read a range over the cell.
  if (const GridList* g = ssGetGridCellList(ctx, e->cell.sheet, e->cell.row, e->cell.col))
    for (uint32_t i = 0; i < g->count; ++i) {
      const RngBlock* b = g->blocks[i];
      const Rng& r = b->rng;
      // Both ends count: for rows 2 to 5, row 5 passes and row 6 is skipped. Duplicates stay, so a
      // formula reached directly and through a range is listed twice.
      if (e->cell.row < r.row1 || e->cell.row > r.row2 || e->cell.col < r.col1 || e->cell.col > r.col2) continue;
      for (uint32_t k = 0; k < b->count; ++k) dependent(b->deps[k]);
    }
}

// On the open cell's sheet the on-screen mark is only set, so one left from before stays until a
// reset; an entry on another sheet has it cleared. A range is judged by its first cell alone.
void ssTagCellForRefDepList(SSX* ctx, SSTraceEntry* e) {
  const SSWin* w = ctx->curWin;
  if (!w || e->cell.sheet != w->openCell.sheet) {
    e->flags &= uint8_t(~TRACE_ON_SCREEN);
    return;
  }
  if (ssCellVisibleInWindow(ctx, w, &e->cell)) e->flags |= TRACE_ON_SCREEN;
  for (SSTraceItem& item : e->related) {
    item.shown = 1;
    const Coord first{item.at.row1, item.at.col1, item.at.sheet1};
    if (ssCellVisibleInWindow(ctx, w, &first)) e->flags |= TRACE_ON_SCREEN;
  }
}

void ssResetOnScreenRefDepCellList(SSX* ctx, int dependents) {
  SSTraceLists& l = ssTraceLists(ctx);
  for (SSTraceEntry& e : dependents ? l.deps : l.refs) e.flags &= uint8_t(~TRACE_ON_SCREEN);
}

void ssUpdtOnScreenRefDepCellList(SSX* ctx, int dependents) {
  SSTraceLists& l = ssTraceLists(ctx);
  for (SSTraceEntry& e : dependents ? l.deps : l.refs) ssTagCellForRefDepList(ctx, &e);
}
