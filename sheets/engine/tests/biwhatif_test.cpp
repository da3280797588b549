// GOAL and PREDICT over real formulas, and the sum of the selection.
#include <gtest/gtest.h>

#include "biwhatif.h"
#include "formtable.h"
#include "whatif.h"
#include "zarray.h"

namespace {

const std::vector<std::pair<const char*, const char*>> kModel = {
    {"A1", "=B1*B1+C1"}, {"B1", "1"}, {"C1", "0"}, {"D1", "5"}, {"E1", "=A1+1"},
};

TEST(WhatIf, GoalSeeks) {
  checkFormulas(kModel, {
      {"=GOAL(A1,10,B1,\"x\")", 0, SS_STATE_TYPE},
      {"=GOAL(D1,10,B1)", 0, SS_STATE_REF},    // a plain number is no target
      {"=GOAL(A1,\"x\",B1)", 0, SS_STATE_ERROR},
      {"=GOAL(A1,-4,B1)", 0, SS_STATE_ERROR},  // B1*B1 never reaches -4: not found
      {"=GOAL(Z1,1,B1)", 0, SS_STATE_CIRCULAR},
  });
  EvalSheet s;
  for (const auto& [at, e] : kModel) s.put(at, e);
  s.put("Z1", "=GOAL(E1,50,B1,0.0001)");
  s.put("Z2", "=GOAL(A1,9,B1)");   // within the default precision 0.01 of 9
  s.recalc();
  EXPECT_NEAR(s.num("Z1"), 7, 1e-4);
  EXPECT_NEAR(s.num("Z2") * s.num("Z2"), 9, 0.01);
  // What the search changed is put back.
  EXPECT_EQ(s.num("B1"), 1);
  EXPECT_EQ(s.num("A1"), 1);
  EXPECT_EQ(s.num("E1"), 2);
  EXPECT_EQ(s.kind("B1"), SS_KIND_NUMBER);
}

TEST(WhatIf, Predicts) {
  checkFormulas(kModel, {
      {"=PREDICT(A1,B1,3,C1,2)", 11, 100},
      {"=PREDICT(E1,B1,2)", 5, 100},
      {"=PREDICT(D1,B1,1)", 0, SS_STATE_REF},
  });
  EvalSheet s;
  for (const auto& [at, e] : kModel) s.put(at, e);
  std::string many = "=PREDICT(A1";
  for (int i = 0; i < 21; ++i) many += ",B1,1";
  s.put("Z1", (many + ")").c_str());
  s.put("Z2", "=PREDICT(A1,B1,4)");
  s.recalc();
  EXPECT_EQ(s.kind("Z1"), SS_STATE_TYPE);   // a 21st pair
  EXPECT_EQ(s.num("Z2"), 16);
  EXPECT_EQ(s.num("A1"), 1);
  EXPECT_EQ(s.num("B1"), 1);
}

TEST(WhatIf, SumOfTheSelection) {
  EvalSheet s;
  s.put("A1", "1");
  s.put("A2", "x");
  s.put("A3", "=1+1");
  s.recalc();
  s.ctx->curWin->markList = xMakeArray(s.ctx, 16, 0, 0, 0, 0, 0);
  auto mark = [&](Rng r) { zWriteArray(s.ctx, s.ctx->curWin->markList, -1, &r); };
  int32_t found = 9;
  EXPECT_EQ(ssDoSumForSelection(s.ctx, &found), 0);
  EXPECT_EQ(found, 0);
  mark(Rng{0, 2, 0, 0, 0, 0});
  EXPECT_EQ(ssDoSumForSelection(s.ctx, &found), 3);
  EXPECT_EQ(found, 1);
  mark(Rng{0, 0, 0, 0, 0, 0});   // overlapping marks add their common cells twice
  mark(Rng{-1, -1, 0, 0, 0, 0});
  EXPECT_EQ(ssDoSumForSelection(s.ctx, &found), 4);
  Rng texts{1, 1, 0, 0, 0, 0};
  KillArray(s.ctx, s.ctx->curWin->markList);
  s.ctx->curWin->markList = xMakeArray(s.ctx, 16, 0, 0, 0, 0, 0);
  mark(texts);
  ssDoSumForSelection(s.ctx, &found);
  EXPECT_EQ(found, 0);
}

// The model with formulas of other result kinds: F1 divides by C1, F2 gives a text,
// F3 is N/A, F4 copies B1.
std::vector<std::pair<const char*, const char*>> withResultKinds() {
  auto m = kModel;
  m.insert(m.end(), {{"F1", "=1/C1"}, {"F2", "=\"t\" & B1"}, {"F3", "=NA()"}, {"F4", "=B1"}});
  return m;
}

TEST(WhatIf, ArgumentAndResultStatuses) {
  checkFormulas(withResultKinds(), {
      {"=GOAL(F4,3,B1)", 3, 100},
      {"=GOAL(Q1,1,B1)", 0, SS_STATE_REF},       // a blank target
      {"=GOAL(F2,10,B1)", 0, SS_STATE_ERROR},    // a target that gives no number
      {"=GOAL(F3,10,B1)", 0, SS_STATE_ERROR},
      {"=GOAL(A1,NA(),B1)", 0, SS_STATE_NA},     // the value's own status
      {"=GOAL(A1,10,B1,1,2)", 0, SS_STATE_ARGS},
      {"=PREDICT(F1,C1,2)", 0.5, 100},
      {"=PREDICT(F1,C1,0)", 0, SS_STATE_NUM},    // the prediction ends in ERR#DIV/0
      {"=PREDICT(F2,B1,3)", 0, SS_STATE_NUM},    // ... in a text
      {"=PREDICT(F3,B1,1)", 0, SS_STATE_NUM},
      {"=PREDICT(A1,B1,\"x\")", 0, SS_STATE_ERROR},
      {"=PREDICT(A1,B1,NA())", 0, SS_STATE_NA},
      {"=PREDICT(A1,B1,2,B1,3)", 9, 100},        // the later pair for the same cell wins
      {"=PREDICT(E1,A1,3)", 4, 100},             // a formula cell as input
      {"=PREDICT(Z1,B1,1)", 0, SS_STATE_CIRCULAR},
  });
}

TEST(WhatIf, NestingDeeperThanEightLevelsIsRefused) {
  EvalSheet s;
  for (const auto& [at, e] : kModel) s.put(at, e);
  s.recalc();
  for (int depth : {9, 8}) {
    s.ctx->eval.whatIfDepth = depth;
    s.put("Y1", "=GOAL(A1,4,B1)");
    s.put("Y2", "=PREDICT(A1,B1,4)");
    s.recalc();
    if (depth == 9) {
      EXPECT_EQ(s.kind("Y1"), SS_STATE_ERROR);
      EXPECT_EQ(s.kind("Y2"), SS_STATE_ERROR);
      double v = 0;
      Coord a1{0, 0, 0};
      WhatIfEntry in{1, 0, 0, 0, {}, 4};
      EXPECT_EQ(WhatIf(s.ctx, &v, s.id("A1"), &a1, 1, &in), SS_STATE_ERROR);
      EXPECT_EQ(v, sSPLERROR);
    } else {
      EXPECT_NEAR(s.num("Y1"), 2, 0.01);
      EXPECT_EQ(s.num("Y2"), 16);
    }
    EXPECT_EQ(s.ctx->eval.whatIfDepth, depth);
  }
  s.ctx->eval.whatIfDepth = 0;
  // An input without a cell is refused too, the value left as it was.
  double v = 7;
  Coord a1{0, 0, 0};
  WhatIfEntry nowhere{20, 40, 0, 0, {}, 4};
  EXPECT_EQ(WhatIf(s.ctx, &v, s.id("A1"), &a1, 1, &nowhere), SS_STATE_ERROR);
  EXPECT_EQ(v, 7);
  EXPECT_EQ(s.num("A1"), 1);
}

}  // namespace

namespace {

TEST(WhatIf, AFormulaInputWithATextResultKeepsItsText) {
  EvalSheet s;
  s.put("A1", "=\"abc\"&\"d\"");
  s.put("B1", "=IF(ISNUMBER(A1),A1+1,0)");
  s.recalc();
  const uint32_t text = uint32_t(s.cell("A1")->value);
  const int refs = static_cast<const StrObj*>(ObjPtr(s.ctx, text))->refs;
  s.put("Z1", "=PREDICT(B1,A1,5)");
  s.recalc();
  EXPECT_EQ(s.num("Z1"), 6);
  EXPECT_EQ(s.text("A1"), "abcd");
  EXPECT_EQ(uint32_t(s.cell("A1")->value), text);
  EXPECT_EQ(static_cast<const StrObj*>(ObjPtr(s.ctx, text))->refs, refs);
}

}  // namespace
