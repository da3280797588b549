// Goal seek through the command's entry: convergence, a loan's rate beside Gnumeric's
// RATE, and refusals that leave the sheet as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "dumptext.h"
#include "evalsheet.h"
#include "calcvalue.h"
#include "gnumeric.h"
#include "goalstep.h"
#include "undo.h"
#include "whatif.h"

namespace {

TEST(GoalSeek, SquareRootOfTwo) {
  EvalSheet s;
  s.put("A1", "1");
  s.put("B1", "=A1*A1");
  s.recalc();
  int status = -1;
  const Coord target = EvalSheet::at("B1"), input = EvalSheet::at("A1");
  const double tolerance = 0.0001;   // percent of the target
  double x = GoalSeek(s.ctx, &target, 2, &input, tolerance, 0, &status);
  EXPECT_EQ(status, 0);
  EXPECT_NEAR(x * x, 2, 2 * tolerance / 100);
  EXPECT_NEAR(x, 1.41421356, 1e-5);
  // The search puts its trials back.
  EXPECT_EQ(s.num("A1"), 1);
  EXPECT_EQ(s.num("B1"), 1);
}

TEST(GoalSeek, LoanRateAgreesWithGnumeric) {
  if (!GnumericAvailable()) GTEST_SKIP() << "ssconvert is not installed";
  EvalSheet s;
  s.put("A1", "0.01");
  s.put("B1", "=PAYMT(A1,360,150000)");
  s.recalc();
  int status = -1;
  const Coord target = EvalSheet::at("B1"), input = EvalSheet::at("A1");
  double rate = GoalSeek(s.ctx, &target, -1100, &input, 1e-9, 0, &status);   // the payment goes out
  ASSERT_EQ(status, 0) << s.num("B1");
  GnumericResult g = GnumericRecalc({{0, 0, "=RATE(360,-1100,150000)"}});
  ASSERT_TRUE(g.ok) << g.error;
  double want = 0;
  ASSERT_TRUE(g.number(0, 0, &want));
  EXPECT_NEAR(rate, want, 1e-9);
}

// A refused or failed search gives its status and, from the command, its message;
// the dump afterwards is the dump before.
TEST(GoalSeek, RefusalsLeaveTheSheetAsItWas) {
  const struct {
    const char* formula;   // in B1
    const char* input;     // in A1
    double goal;
    int status, message;
  } kCases[] = {
      {"=A1*2", "'text", 10, GOAL_BAD_CELL, GOAL_MSG_BAD_CELL},
      {"'label", "1", 10, GOAL_BAD_CELL, GOAL_MSG_BAD_CELL},
      {"5", "1", 10, GOAL_BAD_CELL, GOAL_MSG_BAD_CELL},
      {"=1/(A1-1)", "1", 10, GOAL_BAD_CELL, GOAL_MSG_NOT_NUMERIC},
      {"=SQRT(A1)", "0", -1, GOAL_REFUSED, GOAL_MSG_LOST_NUMBER},
      {"=5+0*A1", "1", 10, GOAL_REFUSED, GOAL_MSG_NO_CHANGE},
      {"=A1*A1", "1", -4, GOAL_REFUSED, GOAL_MSG_NO_CONVERGENCE},
  };
  for (const auto& c : kCases) {
    EvalSheet s;
    s.put("A1", c.input);
    s.put("B1", c.formula);
    s.recalc();
    const std::string before = keptDump(s.ctx);
    int status = -1;
    s.ctx->macroError = 0;
    const Coord target = EvalSheet::at("B1"), input = EvalSheet::at("A1");
    EXPECT_EQ(GoalSeek(s.ctx, &target, c.goal, &input, 0.01, 1, &status), sSPLFLAG) << c.formula;
    EXPECT_EQ(status, c.status) << c.formula;
    EXPECT_EQ(s.ctx->macroError, c.message) << c.formula;
    EXPECT_EQ(keptDump(s.ctx), before) << c.formula;
  }
}

TEST(GoalSeek, NestingTooDeepIsRefusedQuietly) {
  EvalSheet s;
  s.put("A1", "1");
  s.put("B1", "=A1*2");
  s.recalc();
  s.ctx->eval.whatIfDepth = WHATIF_MAX_DEPTH + 1;
  s.ctx->macroError = 0;
  int status = -1;
  const Coord target = EvalSheet::at("B1"), input = EvalSheet::at("A1");
  EXPECT_EQ(GoalSeek(s.ctx, &target, 4, &input, 0.01, 1, &status), sSPLFLAG);
  EXPECT_EQ(status, GOAL_REFUSED);
  EXPECT_EQ(s.ctx->macroError, 0);
  s.ctx->eval.whatIfDepth = 0;
}

TEST(GoalSeek, TheCommandIsOneUndoStep) {
  EvalSheet s;
  s.put("A1", "1");
  s.put("B1", "=A1*A1");
  s.recalc();
  const std::string before = keptDump(s.ctx);
  // As the macro command does it: the seek, then the answer stored in the changing cell.
  UndoStart(s.ctx, 7);
  int status = -1;
  const Coord target = EvalSheet::at("B1"), input = EvalSheet::at("A1");
  const double x = GoalSeek(s.ctx, &target, 9, &input, 0.0001, 1, &status);
  ASSERT_EQ(status, 0);
  PutCell(s.ctx, 0, &input, SS_KIND_NUMBER, x, 0, 0, 1);
  UndoEnd(s.ctx);
  s.recalc();
  EXPECT_NEAR(s.num("B1"), 9, 9e-4);
  EXPECT_EQ(s.ctx->doc->undoState, 7);
  EXPECT_EQ(Undo(s.ctx), 0);
  s.recalc();
  EXPECT_EQ(keptDump(s.ctx), before);
}

// B2 = PREDICT(B1, A1, 5), B3 = PREDICT(B2, A1, 6), ...: computing B(n+1) nests n
// evaluations. Nine nest; the tenth is refused and its formula gives an error, and
// every level is closed again.
TEST(WhatIf, NestingStopsAtTheDepthLimit) {
  EvalSheet s;
  s.put("A1", "1");
  s.put("B1", "=A1*2");
  for (int n = 2; n <= 11; ++n)
    s.put(std::string(1, 'B').append(std::to_string(n)).c_str(),
          ("=PREDICT(B" + std::to_string(n - 1) + ",A1," + std::to_string(n + 3) + ")").c_str());
  s.recalc();
  for (int n = 2; n <= 10; ++n) {
    EXPECT_EQ(s.kind(std::string(1, 'B').append(std::to_string(n)).c_str()), SS_KIND_FORM_NUM) << n;
    EXPECT_EQ(s.num(std::string(1, 'B').append(std::to_string(n)).c_str()), 10) << n;
  }
  EXPECT_NE(s.kind("B11"), SS_KIND_FORM_NUM);
  EXPECT_EQ(s.num("A1"), 1);
  EXPECT_EQ(s.num("B1"), 2);
  EXPECT_EQ(s.ctx->eval.whatIfDepth, 0);
}

TEST(WhatIf, ErrorResultsAreHandedOnAsTheirMarkers) {
  const struct {
    const char* formula;   // in B1, with A1 tried at 1
    int kind;
    double value;
  } kCases[] = {
      {"=A1*5", SS_KIND_FORM_NUM, 5},
      {"=1/(A1-1)", 108, -2.1000000001e307},   // division by zero: its own marker
      {"=MID(\"abc\",A1,1)", SS_STATE_ERROR, sSPLERROR},   // a text result
  };
  for (const auto& c : kCases) {
    EvalSheet s;
    s.put("A1", "7");
    s.put("B1", c.formula);
    s.recalc();
    const uint32_t a1Kind = s.kind("A1");
    WhatIfEntry in{0, 0, 0, 0, {}, 1};
    const Coord at = EvalSheet::at("B1");
    double value = 123;
    const int kind = WhatIf(s.ctx, &value, s.id("B1"), &at, 1, &in);
    EXPECT_EQ(kind, c.kind) << c.formula;
    EXPECT_EQ(value, c.value) << c.formula;
    EXPECT_EQ(s.num("A1"), 7);
    EXPECT_EQ(s.kind("A1"), int(a1Kind));
  }
  // An input holding a text is refused and the out-value is left alone.
  EvalSheet s;
  s.put("A1", "'seven");
  s.put("B1", "=A1");
  s.recalc();
  WhatIfEntry in{0, 0, 0, 0, {}, 1};
  const Coord at = EvalSheet::at("B1");
  double value = 123;
  EXPECT_EQ(WhatIf(s.ctx, &value, s.id("B1"), &at, 1, &in), SS_STATE_ERROR);
  EXPECT_EQ(value, 123);
  EXPECT_EQ(s.text("A1"), "seven");
}

}  // namespace
