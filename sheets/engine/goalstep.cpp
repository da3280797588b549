// Goal seeking by secant steps from a first step off the start input. A secant step
// that lands farther from the target than the input before it (early in the search)
// is taken back: the inputs at a third and two thirds of that step are tried, in up to
// five rounds of ever smaller steps, and the better of them is where the secant steps
// go on.
#include "goalstep.h"

#include <cmath>

namespace {

void searchRound(GoalRecord* g) {
  g->searchCount = 0;
  g->searchInputs[0] = g->searchBase + g->searchStep;
  g->searchInputs[1] = g->searchBase + 2 * g->searchStep;
  g->trialInput = g->searchInputs[0];
  g->status = 1;
}

void startSearch(GoalRecord* g) {
  g->phase = 1;
  g->searchRefValue = g->prevValue;
  g->searchBase = g->trialInput - g->goalStep;   // the input before the bad step
  g->searchStep = g->goalStep / 3;
  searchRound(g);
}

void searchStep(GoalRecord* g) {
  g->searchValues[g->searchCount++] = g->curValue;
  if (g->searchCount == 1) {
    g->trialInput = g->searchInputs[1];
    g->status = 1;
    return;
  }
  const double d0 = std::fabs(g->searchValues[0] - g->target), d1 = std::fabs(g->searchValues[1] - g->target);
  g->bestIndex = d1 < d0 ? 1 : 0;
  g->bestDistance = g->bestIndex ? d1 : d0;
  if (std::fabs(g->searchRefValue - g->target) < g->bestDistance) {
    if (++g->phase <= 5) {
      g->searchStep /= 3;
      searchRound(g);
      return;
    }
    g->bestIndex = std::fabs(g->searchInputs[1]) > std::fabs(g->searchInputs[0]) ? 1 : 0;
    g->phase = -1;
  }
  if (g->phase > 0) g->phase = 0;
  const double chosen = g->searchInputs[g->bestIndex];
  g->trialInput = chosen * g->stepFactor;
  g->goalStep = g->trialInput - chosen;
  g->prevValue = g->searchValues[g->bestIndex];
  g->lastSearchStep = int16_t(g->stepCount + 1);
  ++g->stepCount;
  g->status = 1;
}

}  // namespace

void DoGoal(SSX*, GoalRecord* g) {
  if (g->stepCount == -1) {
    g->phase = 0;
    g->lastSearchStep = 0;
    const double x = g->trialInput;
    // A start at (or near) 0 has no scale to multiply: step off it by a small amount.
    double next = std::fabs(x) > 0.0001 ? x * g->stepFactor : 0.01 * g->stepFactor;
    if (std::fabs(x) <= 0.0001 && x < 0) next = -next;
    g->trialInput = next;
    g->goalStep = g->firstStep = next - x;
    g->absTolerance = g->target == 0 ? g->tolerance : std::fabs(g->target * g->tolerance / 100);
    g->lowBound = g->target - g->absTolerance;
    g->highBound = g->target + g->absTolerance;
    g->stepCount = 0;
    g->status = 1;
    return;
  }
  if (g->phase >= 1) {
    searchStep(g);
    return;
  }
  if (g->phase == 0 && g->stepCount != g->lastSearchStep && g->stepCount <= 7 &&
      std::fabs(g->prevValue - g->target) < std::fabs(g->curValue - g->target)) {
    startSearch(g);
    return;
  }
  g->valueChange = g->curValue - g->prevValue;
  g->prevValue = g->curValue;
  if (g->lowBound <= g->curValue && g->curValue <= g->highBound) {
    g->status = 0;
    return;
  }
  if (g->valueChange >= -1e-15 && g->valueChange <= 1e-15) {
    g->status = int16_t(g->stepCount == 0 ? GOAL_MSG_NO_CHANGE : GOAL_MSG_NO_CONVERGENCE);
    return;
  }
  g->goalStep = (g->target - g->curValue) * g->goalStep / g->valueChange;
  if (g->stepCount <= GOAL_MAX_STEPS && std::fabs(g->goalStep / g->firstStep) <= 1e15) {
    ++g->stepCount;
    g->trialInput += g->goalStep;
    g->status = 1;
  } else {
    g->status = int16_t(GOAL_MSG_NO_CONVERGENCE);
  }
}
