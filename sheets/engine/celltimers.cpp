// The to-do list of time-function cells, kept on the task heap behind SSX::cellTimers.
#include "celltimers.h"

#include "birealtime.h"

#include <sys/time.h>

#include <algorithm>

#include "ofruntime.h"
#include "objtable.h"
#include "rangegrid.h"
#include "recalc.h"
#include "sheetstore.h"
#include "uifiles.h"

namespace {

struct TimerList {
  SSTimer* head;
  int32_t changed;   // the list changed since the timers were last computed
};

TimerList* timerList(SSX* ctx, bool make) {
  if (!ctx->cellTimers && make)
    ctx->cellTimers = TaskCalloc(ctx->task, 1, sizeof(TimerList));
  return static_cast<TimerList*>(ctx->cellTimers);
}

double fixedNow = -1;

double currentTime() { return ssGetCurrentTime(); }

}  // namespace

double ssGetCurrentTime() {
  if (fixedNow >= 0) return fixedNow;
  timeval tv{};
  gettimeofday(&tv, nullptr);
  return double(tv.tv_sec) + double(tv.tv_usec / 1000) / 1e3;
}

void ssSetCurrentTime(double seconds) { fixedNow = seconds; }

double ssTodoNextDue(SSX* ctx, double next) {
  const TimerList* list = timerList(ctx, false);
  for (const SSTimer* t = list ? list->head : nullptr; t; t = t->next) next = std::min(next, t->due);
  return next;
}

SSTimer* SSCreateNowFuncTimer(SSX* ctx, uint32_t cell, double start, double delay,
                              int32_t interval, int kind) {
  TimerList* list = timerList(ctx, true);
  if (!list) return nullptr;
  auto* t = static_cast<SSTimer*>(TaskCalloc(ctx->task, 1, sizeof(SSTimer)));
  if (!t) return nullptr;
  *t = SSTimer{list->head, currentTime() + delay, kind, cell, start, interval > 0 ? interval : 0, 0};
  list->head = t;
  list->changed = 1;
  return t;
}

SSTimer* SSCreateAttrTimer(SSX* ctx, uint32_t cell, double seconds, int oldAttr) {
  SSTimer* t = SSCreateNowFuncTimer(ctx, cell, -1, seconds, 0, SS_TIMER_ATTR);
  if (t) t->oldAttr = oldAttr;
  SSRequestDisplayUpdate(ctx);
  return t;
}

void SSClearTimedAttr(SSX* ctx, const SSTimer* entry) {
  if (CellObj* c = CellPtr(ctx, entry->cell)) {
    c->attr = uint16_t(entry->oldAttr);
    SetChanged(ctx, entry->cell, -1);
  }
  SSRequestDisplayUpdate(ctx);
}

namespace {
// Removes the entries the test picks; timed attributes are given back first.
template <class Pick>
void removeTimers(SSX* ctx, Pick pick) {
  TimerList* list = timerList(ctx, false);
  if (!list) return;
  for (SSTimer** p = &list->head; *p;) {
    SSTimer* t = *p;
    if (pick(t)) {
      if (t->kind == SS_TIMER_ATTR) SSClearTimedAttr(ctx, t);
      *p = t->next;
      TaskFree(ctx->task, t);
      list->changed = 1;
    } else {
      p = &t->next;
    }
  }
}
}  // namespace

void SSClearCellTimer(SSX* ctx, uint32_t cell) {
  removeTimers(ctx, [&](const SSTimer* t) {
    return t->cell == cell && (t->kind == SS_TIMER_ATTR || t->kind == SS_TIMER_NOW);
  });
}

void SSClearTimedAttrs(SSX* ctx) {
  removeTimers(ctx, [](const SSTimer* t) { return t->kind == SS_TIMER_ATTR; });
}

int ssCountCellTimers(SSX* ctx, uint32_t cell, int kind) {
  TimerList* list = timerList(ctx, false);
  int n = 0;
  for (SSTimer* t = list ? list->head : nullptr; t; t = t->next) n += t->kind == kind && t->cell == cell;
  return n;
}

SSTimer* ssGetTodoTimerItemP(SSX* ctx, uint32_t cell) {
  TimerList* list = timerList(ctx, false);
  for (SSTimer* t = list ? list->head : nullptr; t; t = t->next)
    if (t->kind == SS_TIMER_NOW && t->cell == cell) return t;
  return nullptr;
}

int SSUpdateNowFunc(SSX* ctx, SSTimer* entry, int* keep) {
  *keep = 0;
  const uint32_t id = entry->cell;
  const int32_t interval = entry->interval;
  CellObj* c = CellPtr(ctx, id);
  if (!c) {
    SSClearCellTimer(ctx, id);
    return 0;
  }
  ssSenseScan(ctx, id);
  const bool wasObsolete = c->hasFlag(CELL_F_OBS);
  if (!wasObsolete) {
    ssMakeCellObs(ctx, id, 1);
    c->changed |= CELL_CH_TIMER_FIRED;
  }
  CalcCell(ctx, id, c->col(), c->row, c->sheet());
  // The computation may have moved the record: fetch it again.
  if ((c = CellPtr(ctx, id))) c->changed &= uint8_t(~(CELL_CH_TIMER_FIRED | CELL_CH_TIMER_SECOND));
  // The entry is touched only while it is still the cell's: the computation may have
  // replaced or removed it.
  if (ssGetTodoTimerItemP(ctx, id) != entry) return 1;
  if (wasObsolete || interval <= 0) {
    SSClearCellTimer(ctx, id);
    return 1;
  }
  entry->due = currentTime() + interval;
  timerList(ctx, false)->changed = 1;
  *keep = 1;
  return 1;
}

namespace {

// Unlinks the entry when it is still on the list; false when it is not.
bool unlinkTimer(TimerList* list, const SSTimer* entry) {
  for (SSTimer** p = &list->head; *p; p = &(*p)->next)
    if (*p == entry) {
      *p = entry->next;
      list->changed = 1;
      return true;
    }
  return false;
}

// The entry to run next: among those more than 0.3 s overdue, the earliest.
SSTimer* pickDueTimer(TimerList* list) {
  double r = currentTime();
  SSTimer* picked = nullptr;
  for (SSTimer* t = list->head; t; t = t->next)
    if (r > t->due + 0.3) {
      picked = t;
      r = t->due;
    }
  return picked;
}

}  // namespace

int SSCheckTodoList(SSX* ctx) {
  int ran = 0;
  while (TimerList* list = timerList(ctx, false)) {
    SSTimer* entry = pickDueTimer(list);
    if (!entry) break;
    ran = 1;
    if (entry->kind == SS_TIMER_NOW) {
      // The handler re-arms a repeating entry in place and removes a finished one.
      int keep = 0;
      SSUpdateNowFunc(ctx, entry, &keep);
      if (!keep && (list = timerList(ctx, false)) && unlinkTimer(list, entry)) TaskFree(ctx->task, entry);
      continue;
    }
    const int kind = entry->kind;
    unlinkTimer(list, entry);
    if (kind == SS_TIMER_ATTR) SSClearTimedAttr(ctx, entry);
    TaskFree(ctx->task, entry);
    if (kind == SS_TIMER_RT) SSRtRegisterList(ctx);
  }
  return ran;
}

void SSTossTodoList(SSX* ctx) {
  TimerList* list = timerList(ctx, false);
  if (!list) return;
  while (SSTimer* t = list->head) {
    list->head = t->next;
    TaskFree(ctx->task, t);
  }
  TaskFree(ctx->task, list);
  ctx->cellTimers = nullptr;
}
