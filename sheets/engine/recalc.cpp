// The obsolete bit and the calculation lists: singly linked nodes from the document's
// list pool, each counted in its cell's list count so that a cell is never queued
// twice on the calculation list and leaves every list when it is removed.
#include "recalc.h"

#include <sys/time.h>

#include <algorithm>
#include <cstdint>
#include <csetjmp>
#include <cstring>
#include <utility>
#include <vector>

#include "calcarray.h"
#include "calcorder.h"
#include "cellput.h"
#include "rngtest.h"
#include "shared.h"
#include "cellhelp.h"
#include "evaluate.h"
#include "objtable.h"
#include "rangegrid.h"
#include "sheetstore.h"
#include "sscalendar.h"
#include "sshost.h"
#include "xlt.h"
#include "zarray.h"
#include "verify.h"

static_assert(sizeof(CalcNode) <= LIST_NODE_SIZE, "a node must fit the list pool's records");

namespace {

int listCount(const CellObj* c) { return c->flags2 & CELL_F2_LISTS; }
void setListCount(CellObj* c, int n) { c->flags2 = uint8_t((c->flags2 & ~CELL_F2_LISTS) | (n & CELL_F2_LISTS)); }

bool append(SSX* ctx, SSX::CalcQueue* q, uint32_t cellId) {
  auto* n = static_cast<CalcNode*>(KvPoolAllocate(ctx->listPool));
  if (!n) return false;
  n->next = nullptr;
  n->cell = cellId;
  if (q->tail) q->tail->next = n;
  else q->head = n;
  q->tail = n;
  return true;
}

// Appends the cell (c its object) to the calculation list: natural style and user
// sheets only.
bool queue(SSX* ctx, const CellObj* c, uint32_t cellId) {
  return ctx->doc->calcStyle == 0 && c->sheet() <= SS_LAST_SHEET && append(ctx, &ctx->calcQueue, cellId);
}

}  // namespace

void ssMakeCellObs(SSX* ctx, uint32_t cellId, int obsolete) {
  CellObj* c = CellPtr(ctx, cellId);
  if (!c) return;
  if (obsolete) {
    ssMakeCellObsAt(ctx, cellId, c);
    return;
  }
  if (c->hasFlag(CELL_F_OBS)) {
    c->clearFlag(CELL_F_OBS);
    --ctx->obsCount;
  }
  if (c->kind < SS_KIND_NUMBER && c->arrayNum) ssSetArrayFormulaCellsObs(ctx, c->arrayNum, 0);
}

void ssMakeCellObsAt(SSX* ctx, uint32_t cellId, CellObj* c) {
  ++ctx->cellEpoch;
  // Only a marking walk knows that what it makes obsolete closes no circle.
  if (!ctx->obsWalk) ctx->obsAcyclic = 0;
  if (!c->hasFlag(CELL_F_OBS)) {
    c->setFlag(CELL_F_OBS);
    ++ctx->obsCount;
  }
  ctx->obsExist = 1;
  // The output cells of an array formula are due exactly when its formula is.
  if (c->kind < SS_KIND_NUMBER && c->arrayNum) {
    ssSetArrayFormulaCellsObs(ctx, c->arrayNum, 1);
    c = CellPtr(ctx, cellId);
  }
  // Queuing takes a node from the list pool: the cell stays where it is. An obsolete
  // cell of a user sheet that no list holds is computed only when something reads it,
  // which a pass by rows would not wait for.
  if (listCount(c) == 0) {
    if (queue(ctx, c, cellId)) setListCount(c, 1);
    else if (c->sheet() <= SS_LAST_SHEET) ctx->obsAcyclic = 0;
  }
}

int ssAddCellToList(SSX* ctx, uint32_t cellId) {
  const CellObj* c = CellPtr(ctx, cellId);
  return c && queue(ctx, c, cellId) ? 1 : 0;
}

void ssQuickAddCellToObsList(SSX* ctx, uint32_t cellId) {
  CellObj* c = CellPtr(ctx, cellId);
  if (!c) return;
  if (listCount(c) != 1) {
    if (listCount(c) != 2) SSFault(ctx, __FILE__, __LINE__);
    return;
  }
  if (append(ctx, &ctx->screenQueue, cellId)) setListCount(c, 2);
}

void ssUnlinkCellFromObsList(SSX* ctx, void* pool, CalcNode* node) {
  if (CellObj* c = CellPtr(ctx, node->cell)) {
    if (listCount(c) == 0) SSFault(ctx, __FILE__, __LINE__);
    else setListCount(c, listCount(c) - 1);
  }
  KvPoolFree(pool, node);
}

void ssRemoveCellFromObsList(SSX* ctx, SSX::CalcQueue* q, uint32_t cellId) {
  const CellObj* c = CellPtr(ctx, cellId);
  const int count = c ? listCount(c) : 0;
  if (count == 0) return;
  CalcNode* prev = nullptr;
  for (CalcNode* n = q->head; n; prev = n, n = n->next) {
    if (n->cell != cellId) continue;
    (prev ? prev->next : q->head) = n->next;
    if (q->tail == n) q->tail = prev;
    ssUnlinkCellFromObsList(ctx, ctx->listPool, n);
    break;
  }
  // A cell on two lists stands on the screen list too.
  if (count == 2 && q != &ctx->screenQueue) ssRemoveCellFromObsList(ctx, &ctx->screenQueue, cellId);
}

int ssRebuildScreenCalcList(SSX* ctx, SSX::CalcQueue* q) {
  if (q == &ctx->calcQueue) ctx->obsAcyclic = 0;   // its obsolete cells leave every list
  while (CalcNode* n = q->head) {
    q->head = n->next;
    ssUnlinkCellFromObsList(ctx, ctx->listPool, n);
  }
  q->tail = nullptr;
  return 1;
}

int ssBackCalcEnabled(SSX* ctx) {
  const SSDoc* d = ctx->doc;
  if (d->calcMode != 1 || d->calcStyle != 0) return 0;
  if (ctx->screenQueue.head) return 1;
  return !(d->calcFlags[2] & CALC3_VISIBLE_ONLY) && ctx->calcQueue.head ? 1 : 0;
}

// ---- computing -------------------------------------------------------------------------

int CalcCell(SSX* ctx, uint32_t cellId, int col, int row, int sheet) {
  SSDoc* d = ctx->doc;
  // The cells at which stages of a deep chain start, nearest first. When the far end
  // is computed the stages are finished in reverse, each now within the limit, so a
  // chain costs one walk however deep it is.
  std::vector<std::pair<uint32_t, Coord>> stages;
  for (;;) {
    d->calcDepth = 0;
    ctx->eval.depthHit = 0;
    int r = ComputeCell(ctx, cellId, col, row, sheet);
    if (r != 2) {
      if (r == 3) d->calcDepth = 0;
      return r;
    }
    // The recursion limit was reached below: compute the chain from its far end.
    stages.emplace_back(ctx->eval.calcCellId, ctx->eval.calcCoord);
    while (!stages.empty()) {
      d->calcDepth = 0;
      ctx->eval.depthHit = 0;
      const auto [id, at] = stages.back();
      r = ComputeCell(ctx, id, at.col, at.row, at.sheet);
      if (r == 3) {
        d->calcDepth = 0;
        return 3;
      }
      if (r == 2) {
        if (ctx->eval.calcCellId == id) return 1;   // no progress: a limit below 2
        stages.emplace_back(ctx->eval.calcCellId, ctx->eval.calcCoord);
        continue;
      }
      stages.pop_back();
    }
  }
}

int32_t ssGetCurTimeOfDay() {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  return int32_t(tv.tv_sec);
}

namespace {

// The status line's text: the context's message buffer, which the display shows.
void statusMessage(SSX* ctx, const char* text) {
  if (char* buf = ctx->structStrs[SSSTR_MESSAGE]) {
    std::strncpy(buf, text, SS_STRUCT_STR_SIZE - 1);
    buf[SS_STRUCT_STR_SIZE - 1] = 0;
  }
}

const CellObj* cellAt(SSX* ctx, const zArrayHdr* row, int col) {
  return col < row->count ? CellPtr(ctx, ArrayIds(const_cast<zArrayHdr*>(row))[col]) : nullptr;
}

// Visits the rows of a sheet in order; the row array is looked up again for every row
// because computations may grow the sheet.
template <typename Fn>
void forEachRow(SSX* ctx, int sheet, Fn fn) {
  for (int row = 0;; ++row) {
    const uint32_t plate = ctx->doc->sheets[sheet];
    if (!plate || row >= zSizeArray(ctx, plate)) return;
    if (!fn(row)) return;
  }
}

struct Extent {
  int row = 0, col = 0, sheet = 0;
  void note(int r, int c, int s) {
    row = std::max(row, r);
    col = std::max(col, c);
    sheet = std::max(sheet, s);
  }
  void store(SSDoc* d) const {
    d->maxRow = row;
    d->maxCol = int16_t(col);
    if (sheet) d->maxSheet = int16_t(sheet);
  }
};

// Which formulas a pass by rows computes: every one, those the natural style computes
// (obsolete, or selected by forceCalc), or only the obsolete ones, for as long as none
// of them leads to a chain of obsolete cells as deep as the recursion limit.
enum class Pick { ALL, NATURAL, OBSOLETE };

// Computes one obsolete cell for a pass by rows; 2 leaves it obsolete, as it was: it
// reads a chain of obsolete cells deeper than a pass by rows goes. The calculation
// list reaches such a chain from its start, without pulling it from its far end in
// stages, so the pass leaves the rest to the list. Being found out costs the pass
// the few levels it allows.
int computeShallow(SSX* ctx, uint32_t cellId, int col, int row, int sheet) {
  constexpr int32_t kLevels = 32;
  ctx->doc->calcDepth = int16_t(std::max<int32_t>(0, SSCalcDepth - kLevels));
  ctx->eval.depthHit = 0;
  const int r = ComputeCell(ctx, cellId, col, row, sheet);
  if (r != 1) ctx->doc->calcDepth = 0;
  return r;
}

// One pass by rows over a sheet: 1 done, 3 interrupted, 2 (computing only the obsolete
// cells) stopped at a deep chain.
int passRows(SSX* ctx, int sheet, Pick pick, Extent& ext) {
  int result = 1;
  forEachRow(ctx, sheet, [&](int row) {
    for (int col = 0;; ++col) {
      const zArrayHdr* r = ssGetRowP(ctx, sheet, row);
      if (!r || col >= r->count) break;
      const uint32_t id = ArrayIds(const_cast<zArrayHdr*>(r))[col];
      const CellObj* c = CellPtr(ctx, id);
      if (!c || c->kind == SS_KIND_BLANK) continue;
      ext.note(row, col, sheet);
      if (c->kind >= SS_KIND_NUMBER) continue;
      if (pick == Pick::OBSOLETE) {
        if (c->hasFlag(CELL_F_OBS) && (result = computeShallow(ctx, id, col, row, sheet)) != 1) return false;
        continue;
      }
      if (pick == Pick::ALL || c->hasFlag(CELL_F_OBS) || (pick == Pick::NATURAL && forceCalc(ctx, id)))
        if (CalcCell(ctx, id, col, row, sheet) == 3) {
          result = 3;
          return false;
        }
    }
    return true;
  });
  return result;
}

}  // namespace

// A pass that never ran met no cell: the used extent it would store is not the
// document's, so it is kept (other readers clip to it).
void RowCalc(SSX* ctx) {
  Extent ext;
  for (int s = 0; s <= SS_LAST_SHEET; ++s)
    for (int i = 0; i < ctx->doc->iterations; ++i)
      if (passRows(ctx, s, Pick::ALL, ext) == 3) return;
  if (ctx->doc->iterations > 0) ext.store(ctx->doc);
}

void ColCalc(SSX* ctx) {
  Extent ext;
  SSDoc* d = ctx->doc;
  for (int s = 0; s <= SS_LAST_SHEET; ++s) {
    if (!d->sheets[s]) continue;
    for (int i = 0; i < d->iterations; ++i)
      for (int col = 0; col <= d->maxCol; ++col)
        for (int row = 0;; ++row) {
          const uint32_t plate = d->sheets[s];
          if (!plate || row >= zSizeArray(ctx, plate)) break;
          const zArrayHdr* r = ssGetRowP(ctx, s, row);
          if (!r) continue;
          const CellObj* c = cellAt(ctx, r, col);
          if (!c || c->kind == SS_KIND_BLANK) continue;
          ext.note(row, col, s);
          if (c->kind < SS_KIND_NUMBER &&
              CalcCell(ctx, ArrayIds(const_cast<zArrayHdr*>(r))[col], col, row, s) == 3)
            return;
        }
  }
  if (d->iterations > 0) ext.store(d);
}

void ss_norm_calc(SSX* ctx) {
  Extent ext;
  for (int s = 0; s <= SS_LAST_SHEET; ++s)
    if (passRows(ctx, s, Pick::NATURAL, ext) == 3) return;
  ext.store(ctx->doc);
}

void ssComputeCalcList(SSX* ctx, SSX::CalcQueue* list) {
  while (CalcNode* n = list->head) {
    const uint32_t id = n->cell;
    if (const CellObj* c = CellPtr(ctx, id); c && c->hasFlag(CELL_F_OBS))
      CalcCell(ctx, id, c->col(), c->row, c->sheet());
    // The list may have grown meanwhile: take the successor only now.
    list->head = n->next;
    if (!list->head) list->tail = nullptr;
    ssUnlinkCellFromObsList(ctx, ctx->listPool, n);
  }
  list->head = list->tail = nullptr;
}

int ssBackCalcStep(SSX* ctx, int maxCells) {
  // Every NOW of one pass yields this instant (0 when the clock fails: NOW reads it).
  int failure = 0;
  ctx->recalcTime = ssNow(&failure);
  int done = 0;
  for (SSX::CalcQueue* list : {&ctx->screenQueue, &ctx->calcQueue})
    while (done < maxCells && list->head) {
      CalcNode* n = list->head;
      const uint32_t id = n->cell;
      if (const CellObj* c = CellPtr(ctx, id); c && c->hasFlag(CELL_F_OBS)) {
        CalcCell(ctx, id, c->col(), c->row, c->sheet());
        ++done;
      }
      list->head = n->next;
      if (!list->head) list->tail = nullptr;
      ssUnlinkCellFromObsList(ctx, ctx->listPool, n);
    }
  ctx->recalcTime = -1;
  return done;
}

void NormCalc(SSX* ctx) {
  if (ctx->doc->calcStyle != 0) {
    ss_norm_calc(ctx);
    return;
  }
  ssComputeCalcList(ctx, &ctx->screenQueue);
  // Where no computation can tell, the calculation list's cells are computed by rows,
  // which keeps to the cells' order in memory; the list then computes what the pass
  // left (nothing, unless it stopped at a deep chain) and is emptied. The pass keeps
  // the used extent as the list would.
  if (ssRowOrderAllowed(ctx)) {
    Extent ext;
    for (int s = 0; s <= SS_LAST_SHEET; ++s)
      if (passRows(ctx, s, Pick::OBSOLETE, ext) != 1) break;
  }
  ssComputeCalcList(ctx, &ctx->calcQueue);
  // Nothing is obsolete: no obsolete cell holds a circle.
  if (ctx->obsCount == 0 && !ctx->screenQueue.head && !ctx->calcQueue.head) ctx->obsAcyclic = 1;
}

SSDoc* ReCalc(SSX* ctx, int showStatus) {
  SSDoc* d = ctx->doc;
  for (int reg : {REG_TODAY, REG_NOW, REG_RAND, REG_INDIRECT, REG_OFFSET, REG_ALWAYS, REG_ON_DEMAND})
    TagArrayObs(ctx, d->registries[reg]);
  if (!(d->calcFlags[0] & CALC1_MINIMAL)) TagArrayObs(ctx, d->registries[REG_MACRO]);
  ctx->calcPos = ssGetCurTimeOfDay();
  if (showStatus) statusMessage(ctx, XLT("Calculating..."));
  // The records of ranges found up to date hold for this recalculation alone.
  const int32_t memoWas = ctx->rangeMemoOn;
  ctx->rangeMemoOn = 1;
  ++ctx->cellEpoch;
  switch (d->calcStyle) {
    case 0: NormCalc(ctx); break;
    case 1: RowCalc(ctx); break;
    case 2: ColCalc(ctx); break;
    default: break;
  }
  ctx->rangeMemoOn = memoWas;
  ++ctx->cellEpoch;
  if (showStatus) statusMessage(ctx, "");
  if (d->calcMode != 1) d->calcFlags[0] |= CALC1_CHARTS_STALE;
  ctx->eval.repaint = 1;
  return d;
}

namespace {

// CalcOne for a cell already looked up (c its object): a range reaches each of its
// cells so.
int calcOneCell(SSX* ctx, uint32_t cellId, const CellObj* c, const Coord* at, uint32_t* formCell) {
  if (ctx->doc->calcStyle != 0) return 1;
  auto circle = [&](const CellObj* cell, const Coord& where) {
    if (!ctx->eval.circFound || !cell || cell->kind != SS_STATE_CIRCULAR) return false;
    if (formCell && ctx->eval.circCell == *formCell) ctx->eval.circFound = 0;
    HelpInfo(ctx, ctx->eval.circCell, 2, where.col, where.row, where.sheet);
    return true;
  };
  if (c->kind < SS_KIND_NUMBER) {
    // Inside a computation the depth keeps counting: a restart here would let chains
    // of ranges nest without bound. The limit is handed up to the outermost CalcCell.
    int r = ctx->doc->calcDepth > 0 ? ComputeCell(ctx, cellId, at->col, at->row, at->sheet)
                                    : CalcCell(ctx, cellId, at->col, at->row, at->sheet);
    if (r == 3) return 3;
    if (r == 2) {
      ctx->eval.depthHit = 1;
      return CALC_DEPTH_LIMIT;
    }
    return ctx->eval.circFound && circle(CellPtr(ctx, cellId), *at) ? 2 : r;
  }
  if (c->arrayNum && c->hasFlag(CELL_F_ARRAY_OUT)) {
    const int res = ReCalcArrayFormula(ctx, c->arrayNum);
    if (res == 3) return 3;
    if (res == 2) {
      ctx->eval.depthHit = 1;
      return CALC_DEPTH_LIMIT;
    }
    Rng r;
    if (!ssArrayFormulaRange(ctx, c->arrayNum, &r)) return 1;
    return circle(CellPtr(ctx, GetCell(ctx, r.col1, r.row1, r.sheet1)), Coord{r.row1, r.col1, r.sheet1}) ? 2 : 1;
  }
  return 1;
}

}  // namespace

int CalcOne(SSX* ctx, uint32_t cellId, const Coord* at, uint32_t* formCell) {
  const CellObj* c = CellPtr(ctx, cellId);
  return c ? calcOneCell(ctx, cellId, c, at, formCell) : 1;
}

namespace {

// Visits the positions of a range: sheets, rows, then columns, each increasing.
template <typename Fn>
void forEachPosition(const Rng& r, Fn fn) {
  for (int s = r.sheet1; s <= r.sheet2; ++s)
    for (int row = r.row1; row <= r.row2; ++row)
      for (int col = r.col1; col <= r.col2; ++col) fn(col, row, s);
}

}  // namespace

void TagOutputCells(SSX* ctx, int arrayNum) {
  Rng r;
  if (!ssArrayFormulaRange(ctx, arrayNum, &r)) {
    SSFault(ctx, __FILE__, __LINE__);
    return;
  }
  forEachPosition(r, [&](int col, int row, int s) {
    const uint32_t id = GetCell(ctx, col, row, s);
    CellObj* c = CellPtr(ctx, id);
    if (!c) return;
    c->setFlag(CELL_F_ARRAY_OUT);
    if (ctx->doc->calcMode != 1) SetChanged(ctx, id, -1);
    if (s != r.sheet1 || row != r.row1 || col != r.col1) ssSenseScan(ctx, id);
  });
}

void ssSetArrayFormulaCellsObs(SSX* ctx, int arrayNum, int obsolete) {
  Rng r;
  if (!ssArrayFormulaRange(ctx, arrayNum, &r)) return;
  forEachPosition(r, [&](int col, int row, int s) {
    CellObj* c = CellPtr(ctx, GetCell(ctx, col, row, s));
    if (!c || (s == r.sheet1 && row == r.row1 && col == r.col1)) return;
    if (obsolete) c->setFlag(CELL_F_ARRAY_OUT);
    else c->clearFlag(CELL_F_ARRAY_OUT);
  });
}

int ReCalcArrayFormula(SSX* ctx, int arrayNum) {
  Rng r;
  if (!ssArrayFormulaRange(ctx, arrayNum, &r)) {
    SSFault(ctx, __FILE__, __LINE__);
    return 1;
  }
  const uint32_t first = GetCell(ctx, r.col1, r.row1, r.sheet1);
  // Inside a computation the depth keeps counting, as for any operand: the limit is
  // handed up (result 2) to the outermost CalcCell.
  return ctx->doc->calcDepth > 0 ? ComputeCell(ctx, first, r.col1, r.row1, r.sheet1)
                                 : CalcCell(ctx, first, r.col1, r.row1, r.sheet1);
}

namespace {

bool sameRng(const Rng& a, const Rng& b) {
  return a.row1 == b.row1 && a.row2 == b.row2 && a.col1 == b.col1 && a.col2 == b.col2 && a.sheet1 == b.sheet1 &&
         a.sheet2 == b.sheet2;
}

// The recalculation's record for a range of many cells (a table that every row's
// formula reads), or null: walking a few cells costs less than the look-up.
SSX::RangeMemo* rangeMemo(SSX* ctx, const Rng& r) {
  constexpr int64_t kFewCells = 32;
  if (!ctx->rangeMemoOn ||
      int64_t(r.row2 - r.row1 + 1) * (r.col2 - r.col1 + 1) * (r.sheet2 - r.sheet1 + 1) < kFewCells)
    return nullptr;
  const uint32_t h = uint32_t(r.row1) * 31u + uint32_t(r.row2) * 7u + uint32_t(r.col1) * 131u +
                     uint32_t(r.col2) * 17u + uint32_t(r.sheet1) * 5u;
  constexpr size_t kSlots = sizeof ctx->rangeMemo / sizeof ctx->rangeMemo[0];
  return &ctx->rangeMemo[h % kSlots];
}

}  // namespace

int RngCalc(SSX* ctx, const Rng* range, uint32_t* formCell) {
  const SSDoc* d = ctx->doc;
  // A range found with no obsolete cell has none still, unless a cell was made
  // obsolete or changed since.
  SSX::RangeMemo* memo = rangeMemo(ctx, *range);
  if (memo && memo->epoch == ctx->cellEpoch && sameRng(memo->rng, *range)) return 1;
  const uint32_t epoch = ctx->cellEpoch;
  bool metObsolete = false;
  const int lastSheet = std::min<int>(range->sheet2, std::max<int>(d->maxSheet, 0));
  const int lastRow = std::min<int>(range->row2, d->maxRow);
  const int lastCol = std::min<int>(range->col2, d->maxCol);
  for (int s = std::max<int>(range->sheet1, 0); s <= lastSheet && s < SS_SHEET_TABLE; ++s) {
    const uint32_t plate = d->sheets[s];
    if (!plate) continue;
    for (int row = std::max(range->row1, 0); row <= lastRow && row < zSizeArray(ctx, plate); ++row) {
      const zArrayHdr* r = ssGetRowP(ctx, s, row);
      for (int col = std::max<int>(range->col1, 0); col <= lastCol; ++col) {
        if (!r || col >= r->count) break;
        const uint32_t id = ArrayIds(const_cast<zArrayHdr*>(r))[col];
        const CellObj* c = CellPtr(ctx, id);
        if (!c || !c->hasFlag(CELL_F_OBS)) continue;
        metObsolete = true;
        const Coord at{row, int16_t(col), int16_t(s)};
        const int res = calcOneCell(ctx, id, c, &at, formCell);
        if (res != 1) return res;
        // A computation may have grown or moved the row.
        r = ssGetRowP(ctx, s, row);
      }
    }
  }
  if (memo && !metObsolete && epoch == ctx->cellEpoch) *memo = SSX::RangeMemo{*range, epoch};
  return 1;
}

// ---- marking -------------------------------------------------------------------------

void TagArrayObs(SSX* ctx, uint32_t list) {
  for (int i = zSizeArray(ctx, list) - 1; i >= 0; --i) {
    const uint32_t id = zReadArray(ctx, list, nullptr, i, nullptr);
    const CellObj* c = CellPtr(ctx, id);
    if (!c) continue;
    // A constant in a registry is a fault; its readers are still marked, but it gets
    // no obsolete bit, which nothing would ever clear.
    if (c->kind >= SS_KIND_NUMBER) SSFault(ctx, __FILE__, __LINE__);
    else ssMakeCellObs(ctx, id, 1);
    ssSenseScan(ctx, id);
  }
}

int ObsTag(SSX* ctx, uint32_t cellId, const Coord* at) {
  const CellObj* c = CellPtr(ctx, cellId);
  if (!c || c->kind >= SS_KIND_NUMBER) return 1;
  if (at->sheet == SS_CHART_SHEET) ssSenseScan(ctx, cellId);
  ssMakeCellObs(ctx, cellId, 1);
  return 1;
}

void ObsTagAll(SSX* ctx) {
  for (int s = 0; s < SS_SHEET_TABLE; ++s)
    forEachRow(ctx, s, [&](int row) {
      const zArrayHdr* r = ssGetRowP(ctx, s, row);
      for (int col = 0; r && col < r->count; ++col) {
        const uint32_t id = ArrayIds(const_cast<zArrayHdr*>(r))[col];
        const Coord at{row, int16_t(col), int16_t(s)};
        ObsTag(ctx, id, &at);
        r = ssGetRowP(ctx, s, row);
      }
      return true;
    });
}

namespace {

// The first position from `from` on that one of the view's spans shows (a span of -1
// shows nothing); INT32_MAX when none does.
int nextShown(const int32_t* spans, int count, int from) {
  int best = INT32_MAX;
  for (int i = 0; i < count; ++i) {
    const int first = spans[2 * i], last = spans[2 * i + 1];
    if (first < 0 || last < from) continue;
    best = std::min(best, std::max(first, from));
  }
  return best;
}

}  // namespace

int ssHasObsoleteCellsOnScreen(SSX* ctx, SSWin* win, int firstRow, int lastRow) {
  const ViewObj* v = static_cast<const ViewObj*>(ObjPtr(ctx, win->view));
  const int sheet = win->curSheet;
  const uint32_t plate = sheet >= 0 && sheet < SS_SHEET_TABLE ? ctx->doc->sheets[sheet] : 0;
  if (!plate || zSizeArray(ctx, plate) == 0) return 0;
  lastRow = std::min(lastRow, zSizeArray(ctx, plate) - 1);
  // Without a view every row and column shows.
  const int32_t all[2] = {0, INT32_MAX - 1};
  const int32_t* rows = v ? v->spans : all;
  const int32_t* cols = v ? v->spans + 2 * v->nRowSpans : all;
  const int nRows = v ? v->nRowSpans : 1, nCols = v ? v->nColSpans : 1;
  for (int row = std::max(firstRow, 0); row <= lastRow; row = nextShown(rows, nRows, row + 1)) {
    const zArrayHdr* r = ssGetRowP(ctx, sheet, row);
    if (!r) continue;
    for (int col = nextShown(cols, nCols, std::max<int>(win->topLeft.col, 0)); col < r->count;
         col = nextShown(cols, nCols, col + 1))
      if (const CellObj* c = cellAt(ctx, r, col); c && c->hasFlag(CELL_F_OBS)) return 1;
  }
  return 0;
}

int HelpOnStatus(SSX* ctx, const Coord* at) {
  const uint32_t id = GetCell(ctx, at->col, at->row, at->sheet);
  CellObj* c = CellPtr(ctx, id);
  if (!c) return 0;   // nothing to explain
  int kind = 18;
  if (!c->hasFlag(CELL_F_OBS)) {
    const int oldKind = c->kind;
    // Only formulas carry the obsolete bit: a constant left with it would stay
    // obsolete for good.
    if (oldKind < SS_KIND_NUMBER) ssMakeCellObs(ctx, id, 1);
    ctx->calcErr = {};
    ctx->calcErr.helpCell = id;
    CalcCell(ctx, id, at->col, at->row, at->sheet);
    // The noted kind comes back unless the computation turned a text result into a
    // number or back: the value would then be read as the wrong one of the two.
    c = CellPtr(ctx, id);
    if (c && (c->kind == SS_KIND_FORM_TEXT) == (oldKind == SS_KIND_FORM_TEXT)) SetType(ctx, id, oldKind, 1);
    kind = ctx->calcErr.kind;
    if (kind == 7 && ctx->calcErr.row == at->row && ctx->calcErr.col == at->col && ctx->calcErr.sheet == at->sheet)
      kind = 2;
    ctx->calcErr.kind = kind;
  }
  return HelpCellInfo(ctx, kind);
}

// ---- what-if save levels ---------------------------------------------------------

namespace {

// One saved cell of a level.
struct BksRecord {
  double value;     // for kinds 101 and 201 the string id, holding one reference
  uint32_t cell;
  uint16_t kind;
  uint16_t attr;
  uint8_t obsolete;
};

bool levelOk(SSX* ctx, int level) {
  if (level >= 0 && level < WHATIF_LEVELS) return true;
  SSFault(ctx, __FILE__, __LINE__);
  return false;
}

// The save walk, depth first with an explicit stack so that a long chain of dependents
// cannot exhaust the stack. A frame holds what one walked cell leads to, in order: its
// back-pointer dependents, then the dependents of the range blocks over its position.
// A dependent that is an array formula is followed, once walked, by its output cells,
// whichever way it was reached: they change with it, and their readers with them.
struct SaveItem {
  uint32_t cell;
  enum : uint8_t { BACK_POINTER, GRID, ARRAY_OUTPUT } via;
};
struct SaveFrame {
  std::vector<SaveItem> items;
  size_t next = 0;
};

class SaveWalk {
 public:
  SaveWalk(SSX* ctx, uint32_t result) : ctx_(ctx), result_(result) {}

  void run(uint32_t cellId, const Coord& at) {
    enter(cellId, at);
    while (!stack_.empty()) {
      SaveFrame& top = stack_.back();
      if (top.next == top.items.size()) {
        stack_.pop_back();
        continue;
      }
      const SaveItem item = top.items[top.next++];
      if (item.via != SaveItem::ARRAY_OUTPUT) queueArrayOutputs(item.cell);
      save(item);   // may push a frame: top is not used after this
    }
  }
  const std::vector<uint32_t>& marked() const { return marked_; }

 private:
  // Marks the cell and pushes its frame; nothing for the result cell, a cell already
  // obsolete or marked, or a cell on an internal sheet.
  void enter(uint32_t cellId, const Coord& at) {
    if (cellId == result_) return;
    CellObj* c = CellPtr(ctx_, cellId);
    if (!c) {
      SSFault(ctx_, __FILE__, __LINE__);
      return;
    }
    if (c->hasFlag(CELL_F_OBS) || (c->flags2 & CELL_F2_WHATIF) || at.sheet > SS_LAST_SHEET) return;
    c->flags2 = uint8_t(c->flags2 | CELL_F2_WHATIF);
    marked_.push_back(cellId);
    SaveFrame f;
    for (int n = 0;; ++n) {
      const int64_t dep = GetBkptr(ctx_, cellId, n);
      if (dep == 0) break;
      if (dep > 0) f.items.push_back({uint32_t(dep), SaveItem::BACK_POINTER});
    }
    if (const GridList* list = ssGetGridCellList(ctx_, at.sheet, at.row, at.col))
      for (uint32_t i = 0; i < list->count; ++i) {
        const RngBlock* b = list->blocks[i];
        if (!CoordInRng(ctx_, &at, &b->rng)) continue;
        for (uint32_t k = 0; k < b->count; ++k) f.items.push_back({b->deps[k], SaveItem::GRID});
      }
    stack_.push_back(std::move(f));
  }

  // A dependent is saved and walked unless it is obsolete or marked; an output cell of
  // an array formula unless it is marked.
  void save(const SaveItem& item) {
    const CellObj* d = CellPtr(ctx_, item.cell);
    if (!d || (d->flags2 & CELL_F2_WHATIF)) return;
    if (item.via != SaveItem::ARRAY_OUTPUT && d->hasFlag(CELL_F_OBS)) return;
    const Coord at{d->row, int16_t(d->col()), int16_t(d->sheet())};
    AddBksRecord(ctx_, item.cell, ctx_->eval.whatIfLevel);
    enter(item.cell, at);
  }

  // The output cells of the dependent's array formula come right after it (after its
  // own walk, which the frame pushed for it runs first).
  void queueArrayOutputs(uint32_t dep) {
    const CellObj* d = CellPtr(ctx_, dep);
    if (!d || !d->arrayNum || d->kind >= SS_KIND_NUMBER) return;
    Rng out;
    if (!ssArrayFormulaRange(ctx_, d->arrayNum, &out)) {
      SSFault(ctx_, __FILE__, __LINE__);   // an unused table entry
      return;
    }
    std::vector<SaveItem> outputs;
    forEachPosition(out, [&](int col, int row, int s) {
      if (uint32_t o = GetCell(ctx_, col, row, s)) outputs.push_back({o, SaveItem::ARRAY_OUTPUT});
    });
    SaveFrame& top = stack_.back();
    top.items.insert(top.items.begin() + std::ptrdiff_t(top.next), outputs.begin(), outputs.end());
  }

  SSX* ctx_;
  uint32_t result_;
  std::vector<SaveFrame> stack_;
  std::vector<uint32_t> marked_;
};

}  // namespace

uint32_t AddBksRecord(SSX* ctx, uint32_t cellId, int level) {
  if (!levelOk(ctx, level)) return 0;
  const CellObj* c = CellPtr(ctx, cellId);
  if (!c) return 0;
  uint32_t& list = ctx->whatIf[level];
  if (!list) list = xMakeArray(ctx, sizeof(BksRecord), 0, 512, 512, 0, 0);
  if (!list) return 0;
  BksRecord rec{};
  rec.cell = cellId;
  rec.obsolete = c->hasFlag(CELL_F_OBS) ? 1 : 0;
  rec.kind = c->kind;
  rec.attr = c->attr;
  if (c->kind == SS_KIND_FORM_TEXT) rec.value = double(strcopy(ctx, uint32_t(c->value)));
  else if (c->kind == SS_KIND_TEXT) rec.value = double(strcopy(ctx, c->content));
  else rec.value = c->value;
  zWriteArray(ctx, list, -1, &rec);
  return list;
}

void ClearBksRecord(SSX* ctx, int level) {
  if (!levelOk(ctx, level)) return;
  const uint32_t list = ctx->whatIf[level];
  if (!list) return;
  for (int i = zSizeArray(ctx, list) - 1; i >= 0; --i) {
    BksRecord rec;
    std::memcpy(&rec, ReadArrayP(ctx, list, i), sizeof rec);
    CellObj* c = CellPtr(ctx, rec.cell);
    if (!c) {
      if (rec.kind == SS_KIND_FORM_TEXT || rec.kind == SS_KIND_TEXT) strfree(ctx, uint32_t(rec.value));
      continue;
    }
    if (rec.obsolete != (c->hasFlag(CELL_F_OBS) ? 1 : 0)) ssMakeCellObs(ctx, rec.cell, rec.obsolete);
    c = CellPtr(ctx, rec.cell);
    const int current = c->kind;
    if (rec.kind == SS_KIND_TEXT) {
      strfree(ctx, c->content);
      c->content = uint32_t(rec.value);
    } else {
      if (current == SS_KIND_FORM_TEXT) strfree(ctx, uint32_t(c->value));
      if (current == SS_KIND_TEXT) {
        // A text put in place of a saved number: its string goes with it.
        strfree(ctx, c->content);
        c->content = 0;
      }
      c->value = rec.value;
    }
    c->kind = rec.kind;
    c->attr = rec.attr;
  }
  // The level stays, empty.
  while (zSizeArray(ctx, list) > 0) RmvElement(ctx, list, zSizeArray(ctx, list) - 1);
}

void ssStoreBksVals(SSX* ctx, uint32_t resultCell, uint32_t changedCell, const Coord* at) {
  // Every cell saved at the level was walked, so the walk's list holds every mark.
  SaveWalk walk(ctx, resultCell);
  walk.run(changedCell, *at);
  for (uint32_t id : walk.marked())
    if (CellObj* c = CellPtr(ctx, id)) c->flags2 = uint8_t(c->flags2 & ~CELL_F2_WHATIF);
}

void whatif_abort(SSX* ctx) {
  if (ctx->eval.whatIfJmp) std::longjmp(*ctx->eval.whatIfJmp, 1);
}

// ---- real time -------------------------------------------------------------------------

namespace {

// Every status cell of the real-time sheet (column 0 of its rows) that the test picks
// has its dependents marked obsolete and its value set.
template <typename Pick>
void markRtItems(SSX* ctx, Pick pick, double value) {
  forEachRow(ctx, SS_RT_SHEET, [&](int row) {
    const uint32_t id = GetCell(ctx, 0, row, SS_RT_SHEET);
    CellObj* c = CellPtr(ctx, id);
    if (c && pick(c)) {
      ssSenseScan(ctx, id);
      if ((c = CellPtr(ctx, id))) c->value = value;
    }
    return true;
  });
}

}  // namespace

void ResetRtStatus(SSX* ctx) {
  ctx->rtReset = 1;
  const bool option14 = ctx->doc->calcFlags[2] & CALC3_OPTION14;
  // A one-shot request (bit 4 of the changed byte) keeps its state under option 14.
  markRtItems(ctx, [&](const CellObj* c) { return !(option14 && (c->changed & (1 << 4))); }, -1);
  ctx->rtReset = 0;
  ctx->eval.rtActive = 1;
  ReCalc(ctx, 1);
}

void UpdateRtOnDemandFunctions(SSX* ctx) {
  ctx->rtReset = 1;
  markRtItems(ctx, [](const CellObj* c) { return c->value == -2; }, -1);
  ctx->rtReset = 0;
  ReCalc(ctx, 1);
}

int RealTimeContribCalc(SSX* ctx) {
  const uint32_t list = ctx->doc->rtContribRegistry;
  int result = 1;
  for (int i = 0, n = zSizeArray(ctx, list); i < n; ++i) {
    const uint32_t id = zReadArray(ctx, list, nullptr, i, nullptr);
    if (const CellObj* c = CellPtr(ctx, id)) result = CalcCell(ctx, id, c->col(), c->row, c->sheet());
  }
  return result;
}
