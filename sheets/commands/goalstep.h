// One step of goal seeking: the caller evaluates its function wherever the record
// asks and calls DoGoal again until the record reports success or failure. Used by
// the goal-seek command and by IRATE.
#pragma once

#include "ssx.h"

// Messages of a failed search: no convergence within the steps allowed, and a
// function that does not change where the search must move.
constexpr int GOAL_MSG_NO_CONVERGENCE = 20636;
constexpr int GOAL_MSG_FLAT = 20638;
constexpr int GOAL_MAX_STEPS = 100;

struct GoalRec {
  double startValue;   // the function at the start variable
  double curValue;     // the function at the current variable (the caller stores it)
  double target;       // the value the function must reach
  double variable;     // where the caller evaluates next
  int step;            // -1 before the first step
  double tolerance;    // percent of the target; absolute when the target is 0
  double factor;       // the first step multiplies the start variable by it
  int state;           // 1 evaluate and call again, 0 reached, else a message number
  // the previous point of the secant steps
  double prevVariable, prevValue;
};

void DoGoal(SSX* ctx, GoalRec* goal);
