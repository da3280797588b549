// One step of goal seeking: the caller evaluates its function wherever the record
// asks and calls DoGoal again until the record reports success or failure. Secant
// steps, with a bounded search around the last good input whenever a step made the
// distance to the target larger. Used by the goal-seek command and by IRATE.
#pragma once

#include <cstdint>

#include "ssx.h"

// Messages of a failed search: a function that does not change at the first step, and
// no convergence (the value stopped changing, too many steps, or a runaway step).
constexpr int GOAL_MSG_NO_CHANGE = 20636;
constexpr int GOAL_MSG_NO_CONVERGENCE = 20638;
constexpr int GOAL_MAX_STEPS = 100;

struct GoalRecord {
  // set and read by the caller
  double prevValue;    // the function before the latest step (the start value at first)
  double curValue;     // the function at the latest trial input
  double target;       // the value the function must reach
  double trialInput;   // where the caller evaluates next; the answer on success
  int16_t stepCount;   // -1 before the first step
  double tolerance;    // percent of the target; absolute when the target is 0
  double stepFactor;   // the first step multiplies the start input by it
  int16_t status;      // 1 evaluate and call again, 0 found, else a message number
  int32_t phase;       // 0 secant steps, 1..6 search rounds, -1 secant steps after a vain search
  // the step's own
  double goalStep, firstStep, valueChange, absTolerance, lowBound, highBound;
  double searchBase, searchRefValue, searchStep;
  double searchInputs[2], searchValues[2];
  int32_t searchCount, bestIndex;
  double bestDistance;
  int16_t lastSearchStep;
};

void DoGoal(SSX* ctx, GoalRecord* goal);
