/*
 * Works out how long a task's event loop may sleep. Each context has a state entry, created on
 * first access, whose due times are compared in seconds; the earliest becomes a wait in
 * milliseconds.
 */
#include "ssloop.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "celltimers.h"
#include "recalc.h"

namespace {
std::map<const SSX*, SSLoopState>& states() {
  static std::map<const SSX*, SSLoopState> m;
  // The static's initialiser registers the erase once, on the first call.
  [[maybe_unused]] static const bool forgets = (SSOnContextFree([](const SSX* c) { m.erase(c); }), true);
  return m;
}
constexpr int16_t CALC_MODE_INTERVAL = 2;
}  // namespace

SSLoopState& ssLoopState(const SSX* ctx) { return states()[ctx]; }

int (*SSRemoteFlushHook)(SSX* ctx) = nullptr;
void ssForgetLoopState(const SSX* ctx) { states().erase(ctx); }

int32_t ssNextTimeout(SSX* ctx, double now) {
  SSLoopState& s = ssLoopState(ctx);
  // With nothing due the loop still wakes after 100000 seconds, which as milliseconds fits an
  // int32.
  double next = now + 100000;
  if (!s.cellEdit) {
    if (ctx->autoSaveOn && !ctx->readOnly) next = std::min(next, ctx->autoSaveDue);
    if (ctx->linkPollOn) next = std::min(next, ctx->linkPollDue);
  }
  if (s.hintDue != -1) next = std::min(next, s.hintDue);
  if (s.strokeDue != -1) next = std::min(next, s.strokeDue);
  if (ctx->doc && ctx->doc->calcMode == CALC_MODE_INTERVAL) next = std::min(next, ctx->intervalDue);
  if (s.backgroundOn) next = std::min(next, s.backgroundDue);
  next = ssTodoNextDue(ctx, next);
  const double ms = (next - now) * 1000;
  return ms < 0 ? 0 : static_cast<int32_t>(ms);
}

int ssSetTimers(SSX* ctx) {
  SSLoopState& s = ssLoopState(ctx);
  if (ctx->doc && ssBackCalcEnabled(ctx)) s.backgroundOn = true;
  // Uninterrupted background work makes the loop poll without waiting.
  if (s.backgroundOn && !s.backgroundInterrupted) {
    s.timeout = 0;
    return 0;
  }
  s.timeout = ssNextTimeout(ctx, ssGetCurrentTime());
  return 0;
}

int array_qualified(int32_t count, int32_t* deleted) {
  // 20 deleted of 50 (0.4) or 40 of 200 (0.2) just qualify; then the count keeps its sign.
  if (count > 12) {
    const double share = std::abs(static_cast<double>(*deleted)) / count;
    if (share >= (count > 100 ? 0.2 : 0.4)) return 1;
  }
  *deleted = std::abs(*deleted);
  return 0;
}
