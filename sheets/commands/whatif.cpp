// What-if evaluation by substituting values into the input cells' records, marking
// their dependents obsolete and computing the formula. The inputs and every cell that
// depends on them are saved at the evaluation's what-if level first and put back
// after, so every cell is as it was, the formula whose value was sought included.
#include "whatif.h"

#include <csetjmp>
#include <cmath>

#include "calcvalue.h"
#include "goalstep.h"
#include "objtable.h"
#include "rangegrid.h"
#include "recalc.h"
#include "shared.h"
#include "sheetstore.h"

namespace {

// Gives an input cell the value to try and marks its dependents obsolete.
void setValue(SSX* ctx, WhatIfEntry& e) {
  CellObj* c = CellPtr(ctx, e.cell);
  // A text result holds a reference on its string; the saved record keeps its own.
  if (c->kind == SS_KIND_FORM_TEXT && c->value != 0) {
    strfree(ctx, uint32_t(c->value));
    c = CellPtr(ctx, e.cell);
  }
  c->value = e.value;
  // A formula keeps its content and reads as a number result; any other cell reads
  // as a number.
  c->kind = c->kind >= SS_KIND_FORM_NUM && c->kind <= SS_KIND_FORM_LAST ? SS_KIND_FORM_NUM : SS_KIND_NUMBER;
  ssSenseScan(ctx, e.cell);
}

// Saves the input and every cell that depends on it at the level in use, before the
// input changes.
void saveAround(SSX* ctx, const WhatIfEntry& e) {
  AddBksRecord(ctx, e.cell, ctx->eval.whatIfLevel);
  Coord at{e.row, e.col, e.sheet};
  ssStoreBksVals(ctx, ctx->evalCell, e.cell, &at);
}

int compute(SSX* ctx, uint32_t cellId, const Coord* at, double* value) {
  CalcCell(ctx, cellId, at->col, at->row, at->sheet);
  const CellObj* c = CellPtr(ctx, cellId);
  *value = c ? c->value : 0;
  return c ? c->kind : 0;
}

// One nesting level of what-if evaluation: its save level and jump buffer.
struct Level {
  int level, prevLevel;
  jmp_buf* prevJmp;
};

bool enter(SSX* ctx, Level* l, jmp_buf* jb) {
  if (ctx->eval.whatIfDepth > WHATIF_MAX_DEPTH) return false;
  l->level = ctx->eval.whatIfDepth++;
  l->prevLevel = ctx->eval.whatIfLevel;
  l->prevJmp = ctx->eval.whatIfJmp;
  ctx->eval.whatIfLevel = l->level;
  ctx->eval.whatIfJmp = jb;
  return true;
}

// Puts every saved cell back and leaves the level.
void leave(SSX* ctx, const Level& l) {
  ClearBksRecord(ctx, l.level);
  // The cell whose formula called the evaluation read the inputs too; its own
  // computation is still under way.
  const CellObj* caller = CellPtr(ctx, ctx->evalCell);
  if (caller && caller->hasFlag(CELL_F_OBS) && caller->hasFlag(CELL_F_IN_PROGRESS))
    ssMakeCellObs(ctx, ctx->evalCell, 0);
  ctx->eval.whatIfLevel = l.prevLevel;
  ctx->eval.whatIfJmp = l.prevJmp;
  --ctx->eval.whatIfDepth;
}

}  // namespace

int WhatIf(SSX* ctx, double* value, uint32_t cellId, const Coord* at, int count, WhatIfEntry* entries) {
  for (int i = 0; i < count; ++i) {
    entries[i].cell = GetCell(ctx, entries[i].col, entries[i].row, entries[i].sheet);
    if (!entries[i].cell) return SS_STATE_ERROR;
    entries[i].saved = *CellPtr(ctx, entries[i].cell);
  }
  Level l;
  jmp_buf jb;
  if (!enter(ctx, &l, &jb)) {
    *value = sSPLERROR;
    return SS_STATE_ERROR;
  }
  // An abandoned evaluation (whatif_abort) still puts everything back.
  if (setjmp(jb)) {
    leave(ctx, l);
    *value = sSPLERROR;
    return SS_STATE_ERROR;
  }
  for (int i = 0; i < count; ++i) saveAround(ctx, entries[i]);
  for (int i = 0; i < count; ++i) setValue(ctx, entries[i]);
  int kind = compute(ctx, cellId, at, value);
  leave(ctx, l);
  return kind;
}

double GoalSeek(SSX* ctx, const Coord* target, double goal, const Coord* input, double precision,
                int, int* status) {
  uint32_t targetId = GetCell(ctx, target->col, target->row, target->sheet);
  WhatIfEntry in{input->col, int16_t(input->row), input->sheet, 0, {}, 0};
  in.cell = GetCell(ctx, in.col, input->row, in.sheet);
  Level l;
  jmp_buf jb;
  if (!targetId || !in.cell || !enter(ctx, &l, &jb)) {
    *status = 4;
    return sSPLFLAG;
  }
  if (setjmp(jb)) {
    leave(ctx, l);
    *status = 4;
    return sSPLFLAG;
  }
  *status = 0;
  in.saved = *CellPtr(ctx, in.cell);
  bool isNumber = in.saved.kind == SS_KIND_NUMBER || in.saved.kind == SS_KIND_FORM_NUM;
  double start = isNumber ? in.saved.value : 0;
  saveAround(ctx, in);

  auto trial = [&](double x, double* f) {
    in.value = x;
    setValue(ctx, in);
    int kind = compute(ctx, targetId, target, f);
    return kind == SS_KIND_FORM_NUM || kind == SS_KIND_NUMBER;
  };
  GoalRec g{};
  g.variable = start;
  g.target = goal;
  g.step = -1;
  g.factor = 1.001;
  g.tolerance = goal == 0 ? std::fabs(precision) : std::fabs(precision / goal) * 100;
  bool numeric = trial(start, &g.startValue);
  g.curValue = g.startValue;
  if (numeric && std::fabs(g.startValue - goal) <= std::fabs(precision)) g.state = 0;
  else DoGoal(ctx, &g);
  for (int n = 0; numeric && g.state == 1 && n < GOAL_MAX_STEPS; ++n) {
    numeric = trial(g.variable, &g.curValue);
    if (numeric) DoGoal(ctx, &g);
  }
  leave(ctx, l);
  if (!numeric) {
    *status = 4;
    return sSPLFLAG;
  }
  return g.state == 0 ? g.variable : sSPLFLAG;
}
