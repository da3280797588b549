// The real-time built-ins against the value sheet: request rows shared by equal
// requests, the pending list handed to the engine's macro package, values written
// by the update entry read back as numbers, texts and arrays, one-shot requests,
// the automatic-start options, contributions and malformed arguments.
#include <gtest/gtest.h>

#include <string>

#include "birealtime.h"
#include "celltimers.h"
#include "formtable.h"
#include "keltext.h"
#include "kvdump.h"
#include "rangegrid.h"
#include "sshost.h"

namespace {

const std::string RS(1, RT_HASH_SEPARATOR);

std::string gCalls;   // every macro call as name(arguments)

int engine(const char* name, uintptr_t* result, uintptr_t args) {
  const std::string n = name;
  if (n != "ss_rt_register_all$" && n != "ss_rt_contrib$" && n != "ss_mv_contrib$") return KEL_NO_SUCH_FUNCTION;
  std::string seen;
  describe(args, seen);
  for (char& c : seen)
    if (c == RT_HASH_SEPARATOR) c = '|';
  gCalls += n + "(" + seen + ")";
  if (result) *result = 0;
  return 0;
}

struct RtSheet : EvalSheet {
  KelInterpreter before = KelSetInterpreter(engine);
  RtSheet() { gCalls.clear(); }
  ~RtSheet() { KelSetInterpreter(before); }
  int row(const char* a1) { return cell(a1)->rtWord; }
  const CellObj* rt(int row, int col) { return CellPtr(ctx, GetCell(ctx, col, row, SS_RT_SHEET)); }
  std::string rtText(int row) {
    const CellObj* c = rt(row, 1);
    std::string t = c ? StrText(ctx, c->content) : "";
    for (char& ch : t)
      if (ch == RT_HASH_SEPARATOR) ch = '|';
    return t;
  }
  // What the update entry does when values arrive: the status, the values, and the
  // row's formulas marked for recalculation.
  void arrive(int row, double status, const std::vector<std::string>& values) {
    const Coord s{row, 0, int16_t(SS_RT_SHEET)};
    PutCell(ctx, 2, &s, SS_KIND_NUMBER, status, 0, 0, 0);
    for (size_t i = 0; i < values.size(); ++i) {
      const Coord at{row, int16_t(2 + i), int16_t(SS_RT_SHEET)};
      char* end = nullptr;
      const double v = std::strtod(values[i].c_str(), &end);
      if (values[i] == "NA") PutCell(ctx, 2, &at, SS_KIND_NA, 0, 0, 0, 0);
      else if (!values[i].empty() && !*end) PutCell(ctx, 2, &at, SS_KIND_NUMBER, v, 0, 0, 0);
      else PutCell(ctx, 2, &at, SS_KIND_TEXT, 0, mkshared(ctx, values[i].c_str()), 0, 0);
    }
    ssSenseScan(ctx, GetCell(ctx, 0, row, SS_RT_SHEET));
    recalc();
  }
};

TEST(RealTime, EqualRequestsShareARowAndWaitForTheTimer) {
  RtSheet s;
  s.put("A1", "=RTS(\"rt\",\"gw\",\"svc\",\"rec\",\"bid\",\"ask\")");
  s.put("A2", "=RTS(\"rt\",\"gw\",\"svc\",\"rec\",\"bid\",\"ask\")");
  s.put("A3", "=RTS(\"rt\",\"gw\",\"svc\",\"rec\",\"ask\",\"bid\")");
  s.recalc();
  EXPECT_EQ(s.kind("A1"), SS_STATE_NA);
  EXPECT_EQ(s.row("A1"), s.row("A2"));
  EXPECT_NE(s.row("A1"), s.row("A3"));
  const int row = s.row("A1");
  EXPECT_EQ(s.rt(row, 0)->value, 2);
  EXPECT_EQ(s.rtText(row), "rt*|gw|svc|rec|bid|ask");
  EXPECT_EQ(s.rt(row, 2)->kind, SS_KIND_NA);
  EXPECT_EQ(s.rt(row, 3)->kind, SS_KIND_NA);
  EXPECT_EQ(s.rt(row, 4), nullptr);
  // One request per row waits, and a timer of the real-time kind hands them over.
  ASSERT_NE(s.ctx->rtPending, 0u);
  EXPECT_EQ(KvArraySize(s.ctx->rtPending), 2);
  // The list of timed work starts with its newest entry.
  ASSERT_NE(s.ctx->cellTimers, nullptr);
  const SSTimer* timer = *static_cast<SSTimer* const*>(s.ctx->cellTimers);
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->kind, SS_TIMER_RT);
  // The timed work hands the requests over once the entry is overdue, then drops it.
  const_cast<SSTimer*>(timer)->due -= 1;
  EXPECT_EQ(SSCheckTodoList(s.ctx), 1);
  EXPECT_EQ(*static_cast<SSTimer* const*>(s.ctx->cellTimers), nullptr);
  // The list is the call's one argument.
  EXPECT_EQ(gCalls, "ss_rt_register_all$([[['gw','svc|rec|bid|ask'," + std::to_string(row) + "],['gw','svc|rec|ask|bid'," +
                        std::to_string(s.row("A3")) + "]]])");
  EXPECT_EQ(s.ctx->rtPending, 0u);
}

TEST(RealTime, ArrivedValuesBecomeTheResult) {
  RtSheet s;
  s.put("A1", "=RTS(\"rt\",\"gw\",\"svc\",\"rec\",\"a\",\"b\",\"c\")");
  s.put("B1", "=SUM(RTS(\"rt\",\"gw\",\"svc\",\"rec\",\"a\",\"b\",\"c\"))");
  s.put("A2", "=MVGET(\"X1\")");
  s.put("A3", "=MVGET(\"NAME\",\"X2:7\")");
  s.recalc();
  s.arrive(s.row("A1"), 0, {"1.5", "2", "4"});
  EXPECT_EQ(s.kind("B1"), 100);
  EXPECT_EQ(s.num("B1"), 7.5);   // three values: an array
  EXPECT_EQ(s.num("A1"), 1.5);
  EXPECT_EQ(s.rtText(s.row("A2")), "rt*|kvmv|1|X1|LAST");
  EXPECT_EQ(s.rtText(s.row("A3")), "rt*|kvmv|7|X2|NAME");
  s.arrive(s.row("A2"), -2, {"12.25"});
  EXPECT_EQ(s.num("A2"), 12.25);
  s.arrive(s.row("A3"), 0, {"ACME"});
  EXPECT_EQ(s.text("A3"), "ACME");
  s.arrive(s.row("A3"), 0, {"NA"});
  EXPECT_EQ(s.kind("A3"), SS_STATE_NA);
  // A status the built-ins do not know is an error.
  s.arrive(s.row("A2"), 5, {"1"});
  EXPECT_EQ(s.kind("A2"), SS_STATE_ERROR);
}

TEST(RealTime, OneShotRequestsAreDroppedOnceRead) {
  RtSheet s;
  s.put("A1", "=MVGETONCE(\"X1\")");
  s.recalc();
  const int row = s.row("A1");
  EXPECT_EQ(s.rtText(row), "od*|kvmv|1|X1|LAST");
  EXPECT_TRUE(s.rt(row, 0)->changed & (1 << 4));
  s.ctx->eval.rtActive = 1;
  s.arrive(row, 0, {"3"});
  EXPECT_EQ(s.num("A1"), 3);
  EXPECT_EQ(s.rt(row, 0)->value, -1);   // unregistered after the read
}

TEST(RealTime, WithoutAutomaticStartNothingIsQueued) {
  RtSheet s;
  s.ctx->doc->calcFlags[1] |= CALC2_RT_NO_AUTO;
  s.put("A1", "=RTS(\"rt\",\"gw\",\"svc\",\"rec\",\"f\")");
  s.recalc();
  EXPECT_EQ(s.kind("A1"), SS_STATE_NA);
  EXPECT_EQ(s.rt(s.row("A1"), 0)->value, 2);
  EXPECT_EQ(s.ctx->rtPending, 0u);
}

// A statement taken from the document's cells is not sent until real time is started.
TEST(RealTime, SqlRequestsWaitForRealTimeToStart) {
  RtSheet s;
  s.put("A1", "select price");
  s.put("A2", "from quotes");
  s.put("B1", "=RTS(\"rt\",\"feedsql\",A1..A2,\"rec\",\"f\")");
  s.recalc();
  EXPECT_EQ(s.kind("B1"), SS_STATE_NA);
  EXPECT_EQ(s.rtText(s.row("B1")), "rt*|feedsql|select pricefrom quotes|rec|f");
  EXPECT_EQ(s.ctx->rtPending, 0u);
  ResetRtStatus(s.ctx);
  ASSERT_NE(s.ctx->rtPending, 0u);
  SSRtRegisterList(s.ctx);
  EXPECT_EQ(gCalls, "ss_rt_register_all$([[['feedsql','select pricefrom quotes|rec|f'," + std::to_string(s.row("B1")) +
                        ",[['select price'],['from quotes']]]]])");
}

TEST(RealTime, MalformedRequestsAreErrors) {
  const std::string longText(800, 'x');
  checkFormulas({{"A1", longText.c_str()}, {"B1", longText.c_str()}, {"C1", longText.c_str()}},
                {
                    {"=RTS(\"r\",\"gw\",\"svc\",\"rec\",\"f\")", 0, SS_STATE_ERROR},
                    {"=RTS(\"rt\",\"gw\",\"svc\",\"rec\",A1,B1,C1)", 0, SS_STATE_ERROR},
                    {"=RTS(\"rt\",\"gw\",\"svc\",\"rec\",A1,B1)", 0, SS_STATE_NA},
                    {"=MVGET(\"X1:x\")", 0, SS_STATE_ERROR},
                    {"=MVGET(1)", 0, SS_STATE_ERROR},
                });
  EvalSheet s;
  s.put("A1", "=MVGET(\"LAST\",5)");
  s.recalc();
  EXPECT_NE(s.kind("A1"), SS_STATE_NA);
  EXPECT_NE(s.kind("A1"), 100);
}

TEST(RealTime, ContributionsGoOutAtOnceFromEachCell) {
  RtSheet s;
  s.put("D1", "9");
  s.put("A1", "=RTINSERT(\"ins\",\"gw\",\"svc\",\"rec\",D1)");
  s.put("A2", "=RTINSERT(\"ins\",\"gw\",\"svc\",\"rec\",D1)");
  s.put("A3", "=MVPUT(\"TRADE\",\"X1\",1,2)");
  s.recalc();
  EXPECT_NE(s.row("A1"), s.row("A2"));   // the calling cell is part of the request
  EXPECT_EQ(s.rtText(s.row("A1")), "rti*|gw|svc|rec|9|A1");
  EXPECT_EQ(s.rt(s.row("A1"), 0)->value, 1);
  EXPECT_TRUE(s.rt(s.row("A1"), 0)->changed & (1 << 5));
  EXPECT_EQ(s.rtText(s.row("A3")), "rti*|kvmv|X1|A3");
  EXPECT_NE(gCalls.find("ss_rt_contrib$([" + std::to_string(s.row("A1")) + ",'ins','gw','svc','rec',9])"),
            std::string::npos)
      << gCalls;
  EXPECT_NE(gCalls.find("ss_mv_contrib$([" + std::to_string(s.row("A3")) + ",'TRADE','X1',1,2])"), std::string::npos)
      << gCalls;
  EXPECT_EQ(s.kind("A1"), SS_STATE_NA);
  // Without the macro package the call fails as an unknown name.
  KelSetInterpreter(s.before);
  s.put("A4", "=RTINSERT(\"other\",\"gw\",\"svc\",\"rec\")");
  s.recalc();
  EXPECT_EQ(s.kind("A4"), SS_STATE_NAME);
  // A background task contributes nothing.
  KelSetInterpreter(engine);
  gCalls.clear();
  s.ctx->backgroundTask = 1;
  s.put("A5", "=RTINSERT(\"more\",\"gw\",\"svc\",\"rec\")");
  s.recalc();
  EXPECT_EQ(gCalls, "");
  EXPECT_EQ(s.kind("A5"), SS_STATE_NA);
}

}  // namespace
