// What-if evaluation by substituting values into the input cells' records, marking
// their dependents obsolete and computing the formula. The inputs and every cell that
// depends on them are saved at the evaluation's what-if level first and put back
// after, so every cell is as it was, the formula whose value was sought included.
#include "whatif.h"

#include <csetjmp>
#include <cmath>

#include "calcvalue.h"
#include "cellput.h"
#include "entrysvc.h"
#include "goalstep.h"
#include "objtable.h"
#include "rangegrid.h"
#include "recalc.h"
#include "shared.h"
#include "sheetstore.h"
#include "undo.h"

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
                int interactive, int* status) {
  auto refuse = [&](int st, int message) {
    *status = st;
    if (interactive && message) SSBellMsg(ctx, message, nullptr, nullptr);
    return sSPLFLAG;
  };
  if (ctx->eval.whatIfDepth > WHATIF_MAX_DEPTH) return refuse(GOAL_REFUSED, 0);
  *status = 0;
  // The formula is looked at before a missing changing cell is made, so that a
  // refusal leaves the sheet as it was.
  const uint32_t targetId = GetCell(ctx, target->col, target->row, target->sheet);
  const CellObj* t = CellPtr(ctx, targetId);
  if (!t || t->kind == SS_KIND_BLANK || t->kind == SS_KIND_NUMBER || t->kind == SS_KIND_TEXT ||
      t->kind == SS_KIND_FORM_TEXT)
    return refuse(GOAL_BAD_CELL, GOAL_MSG_BAD_CELL);
  WhatIfEntry in{input->col, int16_t(input->row), input->sheet, 0, {}, 0};
  in.cell = GetCell(ctx, in.col, input->row, in.sheet);
  if (!in.cell) {
    in.cell = PutCell(ctx, 0, input, SS_KIND_NUMBER, 0, 0, 0, 0);
    if (!in.cell) return refuse(GOAL_BAD_CELL, 0);
    add_bkptr(ctx, in.cell, targetId);
  }
  if (interactive) {
    NoteCell(ctx, input, CellPtr(ctx, in.cell));
    NoteCell(ctx, target, CellPtr(ctx, targetId));
  }
  if (CellPtr(ctx, in.cell)->hasFlag(CELL_F_OBS)) CalcCell(ctx, in.cell, in.col, in.row, in.sheet);
  CellObj* c = CellPtr(ctx, in.cell);
  if (c->kind == SS_KIND_BLANK) {
    c->value = 0;
    SetType(ctx, in.cell, SS_KIND_NUMBER, 1);
  } else if (c->kind != SS_KIND_NUMBER && c->kind != SS_KIND_FORM_NUM) {
    return refuse(GOAL_BAD_CELL, GOAL_MSG_BAD_CELL);
  }
  const double startInput = CellPtr(ctx, in.cell)->value;
  double startValue = 0;
  if (compute(ctx, targetId, target, &startValue) != SS_KIND_FORM_NUM)
    return refuse(GOAL_BAD_CELL, GOAL_MSG_NOT_NUMERIC);

  Level l;
  jmp_buf jb;
  if (!enter(ctx, &l, &jb)) return refuse(GOAL_REFUSED, 0);
  if (setjmp(jb)) {
    leave(ctx, l);
    return refuse(GOAL_REFUSED, 0);
  }
  in.saved = *CellPtr(ctx, in.cell);
  saveAround(ctx, in);

  GoalRecord g{};
  g.target = goal;
  g.tolerance = precision;
  g.stepFactor = 1.001;
  int message = 0;
  for (;;) {
    g.stepCount = -1;
    g.prevValue = startValue;
    g.trialInput = startInput;
    DoGoal(ctx, &g);
    bool lostNumber = false;
    while (g.status == 1) {
      in.value = g.trialInput;
      setValue(ctx, in);
      double f = 0;
      if (compute(ctx, targetId, target, &f) != SS_KIND_FORM_NUM && g.phase == 0) {
        lostNumber = true;
        break;
      }
      g.curValue = f;
      DoGoal(ctx, &g);
    }
    if (!lostNumber) {
      message = g.status;
      break;
    }
    // The formula stopped giving a number: once more, stepping the other way first.
    if (g.stepFactor != 1.001) {
      message = GOAL_MSG_LOST_NUMBER;
      break;
    }
    g.stepFactor = 0.999;
  }
  leave(ctx, l);
  if (message != 0) return refuse(GOAL_REFUSED, message);
  return g.trialInput;
}
