// The clock built-ins and the cells' timers: NOW inside a background pass, ONTIME's
// schedules and the timer handler's fired recalculation, all through formulas.
#include <gtest/gtest.h>

#include <sys/time.h>

#include <cmath>

#include "calcvalue.h"
#include "celltimers.h"
#include "evalsheet.h"
#include "recalc.h"
#include "sscalendar.h"

namespace {

constexpr int N = 100;              // a number result
constexpr int ERR = SS_STATE_ERROR;

double secondsNow() {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  return double(tv.tv_sec) + double(tv.tv_usec) / 1e6;
}

double todayNow() {
  int failure = 0;
  return ssNow(&failure);
}

TEST(ClockBuiltins, NowYieldsThePassInstant) {
  EvalSheet s;
  s.put("A1", "1");
  s.put("B1", "=NOW()+A1*0");
  s.put("B2", "=NOW()");
  s.ctx->recalcTime = 40000.25;
  s.recalc();
  EXPECT_EQ(s.num("B1"), 40000.25);
  EXPECT_EQ(s.num("B2"), 40000.25);
  // Without a pass running NOW reads the clock again.
  s.ctx->recalcTime = -1;
  s.recalc();
  EXPECT_NEAR(s.num("B2"), todayNow(), 2.0 / 86400);

  // A background pass stamps its instant before it computes and clears it after.
  s.ctx->recalcTime = 0;
  s.put("A1", "2");
  ASSERT_EQ(ssBackCalcEnabled(s.ctx), 1);
  while (ssBackCalcStep(s.ctx, 100) > 0) {
  }
  EXPECT_EQ(s.ctx->recalcTime, -1);
  EXPECT_NEAR(s.num("B1"), todayNow(), 2.0 / 86400);
}

struct TimerSheet : EvalSheet {
  const SSTimer* timer(const char* a1) { return ssGetTodoTimerItemP(ctx, id(a1)); }
  // Seconds until the cell's timer falls due.
  double dueIn(const char* a1) { return timer(a1)->due - secondsNow(); }
  // The timer handler's run of the cell's entry; the keep flag.
  int fire(const char* a1) {
    int keep = -1;
    EXPECT_EQ(SSUpdateNowFunc(ctx, ssGetTodoTimerItemP(ctx, id(a1)), &keep), 1);
    return keep;
  }
};

TEST(ClockBuiltins, OnTimeArgumentsAndRepeatingTimer) {
  TimerSheet s;
  // No start and no interval, a fractional interval, a text that is no date or time.
  for (const char* f : {"=ONTIME()", "=ONTIME(\"\",0.5)", "=ONTIME(\"soon\",60)",
                        "=ONTIME(-1)", "=ONTIME(\"\",\"x\")"}) {
    s.put("A1", f);
    s.recalc();
    EXPECT_EQ(s.kind("A1"), ERR) << f;
    EXPECT_EQ(s.timer("A1"), nullptr) << f;
  }

  // Every 60 seconds from now: 1 at once, then 0 while the same timer stays.
  s.put("A2", "=ONTIME(\"\",60)");
  s.recalc();
  EXPECT_EQ(s.kind("A2"), N);
  EXPECT_EQ(s.num("A2"), 1);
  const SSTimer* t = s.timer("A2");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->start, -1);
  EXPECT_EQ(t->interval, 60);
  EXPECT_NEAR(s.dueIn("A2"), 60, 2);
  s.put("B2", "=A2+1");
  ssMakeCellObs(s.ctx, s.id("A2"), 1);
  s.recalc();
  EXPECT_EQ(s.timer("A2"), t);
  EXPECT_EQ(s.num("A2"), 0);

  // The timer falls due: the cell yields 1 once, its dependents follow, and the entry
  // is re-armed for another interval.
  EXPECT_EQ(s.fire("A2"), 1);
  EXPECT_EQ(s.num("A2"), 1);
  EXPECT_EQ(s.cell("A2")->changed & (CELL_CH_TIMER_FIRED | CELL_CH_TIMER_SECOND), 0);
  s.recalc();
  EXPECT_EQ(s.num("B2"), 2);
  EXPECT_EQ(s.timer("A2"), t);
  EXPECT_NEAR(s.dueIn("A2"), 60, 2);

  // The to-do list runs an entry only once it is overdue, and runs it once.
  const double due = t->due;
  EXPECT_EQ(SSCheckTodoList(s.ctx), 0);
  EXPECT_EQ(s.timer("A2")->due, due);
  ssMakeCellObs(s.ctx, s.id("A2"), 1);
  s.recalc();
  ASSERT_EQ(s.num("A2"), 0);
  const_cast<SSTimer*>(t)->due = secondsNow() - 1;
  EXPECT_EQ(SSCheckTodoList(s.ctx), 1);
  EXPECT_EQ(s.num("A2"), 1);
  EXPECT_EQ(s.timer("A2"), t);
  EXPECT_NEAR(s.dueIn("A2"), 60, 2);
  EXPECT_EQ(SSCheckTodoList(s.ctx), 0);

  // A formula that turns invalid removes the cell's timer.
  const uint32_t a2 = s.id("A2");
  s.put("A2", "=ONTIME(\"\",0.5)");
  s.recalc();
  EXPECT_EQ(s.kind("A2"), ERR);
  EXPECT_EQ(ssGetTodoTimerItemP(s.ctx, a2), nullptr);
  EXPECT_EQ(s.timer("A2"), nullptr);

  // A cell that is cleared, given another content or removed takes its timer with it.
  const Coord at{2, 0, 0};
  for (int way = 0; way < 3; ++way) {
    s.put("A3", "=ONTIME(\"\",60)");
    s.recalc();
    const uint32_t a3 = s.id("A3");
    ASSERT_NE(ssGetTodoTimerItemP(s.ctx, a3), nullptr) << way;
    if (way == 0) ClearCell(s.ctx, &at);
    if (way == 1) s.put("A3", "=1+1");
    if (way == 2) RemoveCell(s.ctx, &at);
    s.recalc();
    EXPECT_EQ(ssGetTodoTimerItemP(s.ctx, a3), nullptr) << way;
  }
}

TEST(ClockBuiltins, OnTimeWithAStart) {
  TimerSheet s;
  // A start tomorrow without interval: 0 now, due then; when it fires the cell gives
  // 1 and the spent entry is removed.
  s.put("A1", "=ONTIME(NOW()+1)");
  s.recalc();
  EXPECT_EQ(s.num("A1"), 0);
  ASSERT_NE(s.timer("A1"), nullptr);
  EXPECT_NEAR(s.dueIn("A1"), 86400, 3);
  EXPECT_EQ(s.fire("A1"), 0);
  EXPECT_EQ(s.num("A1"), 1);
  EXPECT_EQ(s.timer("A1"), nullptr);

  // A start in the past without interval: never again, and a timer the cell had from
  // its former formula is removed.
  s.put("A2", "=ONTIME(NOW()+1)");
  s.recalc();
  ASSERT_NE(s.timer("A2"), nullptr);
  s.put("A2", "=ONTIME(NOW()-1)");
  s.recalc();
  EXPECT_EQ(s.num("A2"), 0);
  EXPECT_EQ(s.timer("A2"), nullptr);

  // A date text takes the current time of day, so a whole number of days has passed:
  // now is one of the daily moments and the next is a day away.
  s.put("A3", "=ONTIME(\"1/1/2000\",86400)");
  s.recalc();
  EXPECT_EQ(s.num("A3"), 1);
  ASSERT_NE(s.timer("A3"), nullptr);
  EXPECT_NEAR(s.dueIn("A3"), 86400, 3);

  // Every hour from midnight three days ago: the next moment is the next full hour.
  s.put("A4", "=ONTIME(INT(NOW())-3,3600)");
  s.recalc();
  const double now = todayNow();
  const double w = std::fmod((now - std::floor(now)) * 86400, 3600);
  ASSERT_NE(s.timer("A4"), nullptr);
  if (w > 0.1) {
    EXPECT_EQ(s.num("A4"), 0);
    EXPECT_NEAR(s.dueIn("A4"), 3600 - w, 3);
  }
  EXPECT_EQ(s.timer("A4")->interval, 3600);
}

TEST(ClockBuiltins, TimersGoWithTheirDocument) {
  TimerSheet s;
  for (const char* a1 : {"A1", "A2", "A3"}) s.put(a1, "=ONTIME(\"\",5)");
  s.recalc();
  EXPECT_NE(s.ctx->cellTimers, nullptr);
  SSClearCellTimer(s.ctx, s.id("A2"));
  EXPECT_EQ(s.timer("A2"), nullptr);
  EXPECT_NE(s.timer("A3"), nullptr);
  SSTossTodoList(s.ctx);
  EXPECT_EQ(s.ctx->cellTimers, nullptr);
  EXPECT_EQ(s.timer("A1"), nullptr);
}

}  // namespace
