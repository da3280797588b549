// Goal seeking by secant steps from a first step off the start value.
#include "goalstep.h"

#include <cmath>

void DoGoal(SSX*, GoalRec* g) {
  if (g->step < 0) {
    g->prevVariable = g->variable;
    g->prevValue = g->startValue;
    // A start at (or near) 0 has no scale to multiply: step off it by a small amount.
    g->variable = std::fabs(g->variable) < 0.0001 ? 0.01 * g->factor : g->variable * g->factor;
    g->step = 0;
    g->state = 1;
    return;
  }
  double tol = g->target == 0 ? g->tolerance : std::fabs(g->target * g->tolerance / 100.0);
  if (std::fabs(g->curValue - g->target) <= tol) {
    g->state = 0;
    return;
  }
  if (++g->step >= GOAL_MAX_STEPS || !std::isfinite(g->curValue)) {
    g->state = GOAL_MSG_NO_CONVERGENCE;
    return;
  }
  double slope = (g->curValue - g->prevValue) / (g->variable - g->prevVariable);
  if (slope == 0 || !std::isfinite(slope)) {
    g->state = GOAL_MSG_FLAT;
    return;
  }
  double next = g->variable - (g->curValue - g->target) / slope;
  g->prevVariable = g->variable;
  g->prevValue = g->curValue;
  g->variable = next;
  g->state = 1;
}
