// The conditions under which the natural style computes its obsolete cells by rows.
#include "calcorder.h"

#include <algorithm>

#include "sheetstore.h"
#include "zarray.h"

namespace {

// A formula of these registries has effects, reads the clock or a random source, or
// reads cells that no dependency leads to: its computation shows the order.
constexpr int kOrderShowing[] = {REG_RAND, REG_TODAY, REG_NOW, REG_INDIRECT, REG_OFFSET,
                                 REG_ALWAYS, REG_ON_DEMAND, REG_MACRO, REG_PREDICT};

bool hasArrayFormula(SSX* ctx) {
  const uint32_t table = ctx->doc->arrayRanges;
  for (int n = 1, count = zSizeArray(ctx, table); n < count; ++n)
    if (const auto* r = static_cast<const Rng*>(ReadArrayP(ctx, table, n)); r && r->row1 >= 0) return true;
  return false;
}

// A real-time item has its status cell in column 0 of its row of the real-time sheet.
bool hasRealTimeItem(SSX* ctx) {
  const uint32_t plate = ctx->doc->sheets[SS_RT_SHEET];
  for (int row = 0, n = plate ? zSizeArray(ctx, plate) : 0; row < n; ++row)
    if (GetCell(ctx, 0, row, SS_RT_SHEET)) return true;
  return false;
}

// The cells of the user sheets: what a pass by rows looks at.
int64_t userCells(const SSDoc* d) {
  int64_t n = 0;
  for (int s = 0, last = std::min(d->nPlates, SS_LAST_SHEET + 1); s < last; ++s) n += d->plates[s].nCells;
  return n;
}

}  // namespace

bool ssRowOrderAllowed(SSX* ctx) {
  const SSDoc* d = ctx->doc;
  if (!ctx->obsAcyclic || ctx->hiddenReads || d->calcStyle != 0 || d->calcMode != 1) return false;
  // A pass over every cell is worth it only when much of the document is to compute.
  if (int64_t(ctx->obsCount) * 8 < userCells(d)) return false;
  for (int reg : kOrderShowing)
    if (zSizeArray(ctx, d->registries[reg]) > 0) return false;
  if (zSizeArray(ctx, d->goalRegistry) > 0 || zSizeArray(ctx, d->rtContribRegistry) > 0) return false;
  if (hasRealTimeItem(ctx)) return false;
  return !hasArrayFormula(ctx);
}
