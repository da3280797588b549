// GOAL and PREDICT bring goal seeking and what-if evaluation into formulas; the
// evaluations themselves are the commands' (whatif.h) and put back what they change.
#include "biwhatif.h"

#include <cstdio>
#include <cstring>

#include "biref.h"
#include "builtins.h"
#include "calcvalue.h"
#include "callframe.h"
#include "chartrec.h"
#include "objtable.h"
#include "sheetstore.h"
#include "verify.h"
#include "whatif.h"
#include "zarray.h"

namespace {

double fail(int16_t* status, int st) {
  *status = int16_t(st);
  return 0;
}

Coord argCoord(SSX* ctx) { return Coord{ctx->arg.rngRow, ctx->arg.rngCol, ctx->arg.rngSheet}; }

// The target of GOAL or the predicted cell of PREDICT: a formula cell (or an N/A or
// error value) that is not being computed. 0 or the status.
int formulaTarget(SSX* ctx, Coord* at, uint32_t* id) {
  double v;
  int st = getArg(ctx, &v);
  // A reference to the calling cell itself arrives as a circular operand.
  if (st == ARG_CIRCULAR) return st;
  if (st != ARG_ADDRESS) return ARG_WRONGKIND;
  *at = argCoord(ctx);
  *id = GetCell(ctx, at->col, at->row, at->sheet);
  const CellObj* c = CellPtr(ctx, *id);
  if (!c) return ARG_REF;
  if (c->hasFlag(CELL_F_IN_PROGRESS)) return ARG_CIRCULAR;
  if (c->kind == SS_KIND_NUMBER || c->kind == SS_KIND_TEXT || c->kind == SS_KIND_BLANK) return ARG_REF;
  return 0;
}

#define WHATIF_ARGS SSX *ctx, int16_t *status, int32_t *, uintptr_t *, uintptr_t *, Rng **, int32_t *

double bltGoal(WHATIF_ARGS) {
  if (ctx->eval.whatIfDepth > WHATIF_MAX_DEPTH) return fail(status, ARG_ERROR);
  Coord target{}, input{};
  uint32_t targetId = 0;
  if (int st = formulaTarget(ctx, &target, &targetId)) return fail(status, st);
  double goal, v, precision = 0.01;
  int st = getArg(ctx, &goal);
  if (st != ARG_NUMBER) return fail(status, st);
  st = getArg(ctx, &v);
  if (st != ARG_ADDRESS) return fail(status, st == ARG_END || IsSplError(ctx, st) ? st : ARG_WRONGKIND);
  input = argCoord(ctx);
  st = getArg(ctx, &v);
  if (st == ARG_NUMBER) precision = v;
  else if (st != ARG_END) return fail(status, ARG_WRONGKIND);
  if (!GetCell(ctx, input.col, input.row, input.sheet)) return fail(status, ARG_REF);
  int seek = 0;
  double r = GoalSeek(ctx, &target, goal, &input, precision, 0, &seek);
  if (r == sSPLFLAG) return fail(status, seek ? seek : ARG_NUMERR);
  return r;
}

double bltPredict(WHATIF_ARGS) {
  if (ctx->eval.whatIfDepth > WHATIF_MAX_DEPTH) return fail(status, ARG_ERROR);
  Coord at{};
  uint32_t id = 0;
  if (int st = formulaTarget(ctx, &at, &id)) return fail(status, st);
  const int64_t computed = ctx->eval.computed;
  WhatIfEntry entries[PREDICT_MAX_INPUTS];
  int count = 0;
  double v;
  for (;;) {
    int st = getArg(ctx, &v);
    if (st == ARG_END) {
      if (count == 0) return fail(status, ARG_END);
      break;
    }
    if (st != ARG_ADDRESS) return fail(status, ARG_WRONGKIND);
    // One pair more than the entries hold is answered as a reference argument.
    if (count == PREDICT_MAX_INPUTS) return fail(status, ARG_ADDRESS);
    WhatIfEntry& e = entries[count];
    e = WhatIfEntry{ctx->arg.rngCol, int16_t(ctx->arg.rngRow), ctx->arg.rngSheet, 0, {}, 0};
    if (!GetCell(ctx, e.col, ctx->arg.rngRow, e.sheet)) {
      std::fputs("bltPredict - detected a null input cell\n", stderr);
      return fail(status, ARG_REF);
    }
    st = getArg(ctx, &e.value);
    if (st != ARG_NUMBER) return fail(status, st);
    ++count;
  }
  double value = 0;
  int kind = WhatIf(ctx, &value, id, &at, count, entries);
  ctx->eval.computed = computed;
  if (kind != SS_KIND_FORM_NUM && kind != SS_KIND_NUMBER && kind != SS_KIND_BLANK)
    return fail(status, ARG_NUMERR);
  return value;
}

// The chart-data formula of one chart group: CVX_GRAPH(chart id, column, ranges...).
// The ranges are there only so that a change in them recalculates the formula; the
// group's own record says what to send.
double bltGraph(WHATIF_ARGS) {
  ctx->arg.flatten = 1;
  ctx->arg.blankMode = 2;
  double id, column;
  int st = getArg(ctx, &id);
  if (st != ARG_NUMBER) {
    SSFault(ctx, __FILE__, __LINE__);
    ssFastForward(ctx);
    return fail(status, st);
  }
  const SSChart* chart = id >= 1 && id < 4294967296.0 ? ChartPtr(ctx, uint32_t(id)) : nullptr;
  if (!chart || chart->taskId == 0) {
    ssFastForward(ctx);
    return fail(status, st);
  }
  if (getArg(ctx, &column) != ARG_NUMBER) SSFault(ctx, __FILE__, __LINE__);
  // The ranges are not read: the refresh succeeds with them left behind.
  ssFastForward(ctx);
  // A group number beyond any column names no group.
  if (column > -2147483649.0 && column < 2147483648.0 && SSChartGroupRefresh)
    SSChartGroupRefresh(ctx, uint32_t(id), int(column));
  ctx->chartUpdated = 1;
  return 0;
}

}  // namespace

double ssDoSumForSelection(SSX* ctx, int32_t* found) {
  *found = 0;
  double total = 0;
  uint32_t marks = ctx->curWin ? ctx->curWin->markList : 0;
  for (int i = marks ? zSizeArray(ctx, marks) - 1 : -1; i >= 0; --i) {
    Rng m;
    std::memcpy(&m, ReadArrayP(ctx, marks, i), sizeof m);
    if (m.col1 == -1 || m.row1 == -1) continue;
    for (int s = m.sheet1; s <= m.sheet2; ++s)
      for (int r = m.row1; r <= m.row2; ++r)
        for (int c = m.col1; c <= m.col2; ++c) {
          const CellObj* cell = CellPtr(ctx, GetCell(ctx, c, r, s));
          if (cell && (cell->kind == SS_KIND_FORM_NUM || cell->kind == SS_KIND_NUMBER)) {
            total += cell->value;
            *found = 1;
          }
        }
  }
  return total;
}

const BltBinding kWhatIfBindings[] = {
    {BLT_PREDICT, bltPredict},
    {BLT_GOAL, bltGoal},
    {BLT_CVX_GRAPH, bltGraph},
};
const size_t kWhatIfBindingsCount = sizeof kWhatIfBindings / sizeof kWhatIfBindings[0];
