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
#include "verify.h"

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

// The kinds an input may have: numbers, blanks, formulas (a text result reads as
// the trial number while its string is kept for the restore) and the error states
// but the one of a formula being computed (103).
bool usableInput(int kind) {
  return kind == SS_KIND_FORM_NUM || kind == SS_KIND_FORM_TEXT || (kind >= SS_STATE_ERROR && kind <= 106) ||
         (kind >= 108 && kind <= SS_KIND_FORM_LAST) || kind == SS_KIND_NUMBER || kind == SS_KIND_BLANK;
}

// A result that is no number is handed on as the fixed negative number of its
// error state; a kind without one becomes the ERROR state.
int errorMarker(int kind, double* value) {
  static constexpr double kMarkers[] = {-9.000000001e306,  -1.1000000001e307, -1.0000000001e307,
                                        -2.1000000001e307, -2.4000000001e307, -1.8000000001e307,
                                        -2.2000000001e307, -2.3000000001e307, -2.5000000001e307,
                                        -2.6000000001e307, -2.7000000001e307, -2.8000000001e307,
                                        -2.9000000001e307};   // kinds 105 to 117
  if (kind == SS_KIND_FORM_NUM || kind == SS_KIND_NUMBER || kind == SS_KIND_BLANK) return kind;
  if (kind >= 105 && kind <= SS_KIND_FORM_LAST) {
    *value = kMarkers[kind - 105];
    return kind;
  }
  *value = sSPLERROR;
  return SS_STATE_ERROR;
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
    WhatIfEntry& e = entries[i];
    e.cell = GetCell(ctx, e.col, e.row, e.sheet);
    if (!e.cell) return SS_STATE_ERROR;
    if (CellPtr(ctx, e.cell)->hasFlag(CELL_F_OBS)) CalcCell(ctx, e.cell, e.col, e.row, e.sheet);
    const int kind = CellPtr(ctx, e.cell)->kind;
    // A formula still marked as being computed cannot stand for a trial value.
    if (kind == SS_KIND_FORM_OBS) SSFault(ctx, __FILE__, __LINE__);
    if (!usableInput(kind)) return SS_STATE_ERROR;
    e.saved = *CellPtr(ctx, e.cell);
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
  const int kind = compute(ctx, cellId, at, value);
  leave(ctx, l);
  return errorMarker(kind, value);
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
