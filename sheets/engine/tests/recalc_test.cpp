// The recalculation driver: chains and trees of dependents recalculated after a change
// in each calculation style and in background steps, iteration counts, the cells a
// change recalculates (counted), and the range grid's one block per distinct range.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "cellhelp.h"
#include "evalsheet.h"
#include "ofruntime.h"
#include "evaluate.h"
#include "objtable.h"
#include "recalc.h"
#include "shared.h"
#include "sshost.h"
#include "zarray.h"

namespace {

std::string ref(const char* col, int row) {
  std::string a1 = col;
  a1 += std::to_string(row);
  return a1;
}

// Enters an array formula over the selection, its first cell at a1.
void putArray(EvalSheet& s, const Rng& sel, const char* a1, const char* formula) {
  s.ctx->arrayEntry = 1;
  s.ctx->arraySel = sel;
  s.put(a1, formula);
  s.ctx->arrayEntry = 0;
}

// A root A1, ten cells B1..B10 reading it, their sum C1 and a chain D1..D50 from C1.
struct Tree : EvalSheet {
  Tree() {
    put("A1", "1");
    for (int i = 1; i <= 10; ++i) put(ref("B", i).c_str(), ("=A1*" + std::to_string(i)).c_str());
    put("C1", "=SUM(B1..B10)");
    put("D1", "=C1+1");
    for (int i = 2; i <= 50; ++i) put(ref("D", i).c_str(), ("=D" + std::to_string(i - 1) + "+1").c_str());
  }
  void check(double root) {
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(num(ref("B", i).c_str()), root * i) << i;
    EXPECT_EQ(num("C1"), root * 55);
    EXPECT_EQ(num("D50"), root * 55 + 50);
    EXPECT_EQ(kind("D50"), 100);
  }
};

TEST(Recalc, TreesAndChainsInEveryOrder) {
  struct Style {
    int style;
    int iterations;
  };
  // By columns one pass follows the dependents; by rows C1 reads B2..B10 before the
  // pass reaches them, so a second pass settles it.
  for (Style st : {Style{0, 1}, Style{1, 2}, Style{2, 1}}) {
    Tree t;
    t.ctx->doc->calcStyle = int16_t(st.style);
    t.ctx->doc->iterations = int16_t(st.iterations);
    t.recalc();
    t.check(1);
    t.put("A1", "3");
    t.recalc();
    t.check(3);
  }
}

TEST(Recalc, BackgroundStepsFinishTheWork) {
  Tree t;
  t.recalc();
  t.put("A1", "2");
  EXPECT_EQ(ssBackCalcEnabled(t.ctx), 1);
  int steps = 0;
  while (ssBackCalcStep(t.ctx, 7) > 0) ++steps;
  EXPECT_GE(steps, 61 / 7);
  EXPECT_EQ(ssBackCalcEnabled(t.ctx), 0);
  t.check(2);
  EXPECT_EQ(t.ctx->obsCount, 0);
}

TEST(Recalc, BackgroundCalculationOnlyInTheAutomaticNaturalStyle) {
  Tree t;
  t.put("A1", "2");
  t.ctx->doc->calcMode = 0;
  EXPECT_EQ(ssBackCalcEnabled(t.ctx), 0);
  t.ctx->doc->calcMode = 1;
  t.ctx->doc->calcStyle = 1;
  EXPECT_EQ(ssBackCalcEnabled(t.ctx), 0);
}

TEST(Recalc, RowIterations) {
  EvalSheet s;
  s.ctx->doc->calcStyle = 1;
  s.ctx->doc->iterations = 0;
  s.put("A1", "=A2+1");   // reads a cell further down
  s.put("A2", "=A3*2");
  s.put("A3", "5");
  s.recalc();
  EXPECT_NE(s.num("A1"), 11);   // no pass
  s.ctx->doc->iterations = 2;
  s.recalc();
  EXPECT_EQ(s.num("A2"), 10);
  EXPECT_EQ(s.num("A1"), 11);   // the second pass sees A2's first-pass value
  s.put("A3", "6");
  s.ctx->doc->iterations = 1;
  s.recalc();
  EXPECT_EQ(s.num("A2"), 12);
  EXPECT_EQ(s.num("A1"), 11);   // one pass: A1 still reads A2's old value
}

TEST(Recalc, ALongChainInTheNaturalOrder) {
  EvalSheet s;
  s.put("A1", "1");
  for (int r = 2; r <= 2000; ++r) s.put(ref("A", r).c_str(), ("=A" + std::to_string(r - 1) + "+1").c_str());
  s.recalc();
  EXPECT_EQ(s.num("A2000"), 2000);
  s.put("A1", "11");
  s.recalc();
  for (int r = 1; r <= 2000; ++r) ASSERT_EQ(s.kind(ref("A", r).c_str()), r == 1 ? 200 : 100) << r;
  EXPECT_EQ(s.num("A2000"), 2010);
}

// A sum down a column computes its obsolete cells row by row: rows without cells and
// rows that end before the column are passed over.
TEST(Recalc, ASumDownAColumnOverUnevenRowsComputesEveryObsoleteCell) {
  EvalSheet s;
  s.put("A1", "1");
  double expect = 0;
  for (int r = 2; r <= 80; ++r) {
    if (r % 7 == 0) continue;                                           // no cells
    if (r % 5 == 0) {
      s.put(ref("A", r).c_str(), "4");                                  // ends before C
      continue;
    }
    s.put(ref("C", r).c_str(), ("=$A$1*" + std::to_string(r)).c_str());
    expect += r;
  }
  s.put("E1", "=SUM(C2..C80)");
  s.recalc();
  EXPECT_EQ(s.num("E1"), expect);
  s.put("A1", "3");
  s.recalc();
  EXPECT_EQ(s.num("E1"), 3 * expect);
  EXPECT_EQ(s.ctx->obsCount, 0);
}

TEST(Recalc, ChangingOneCellRecalculatesOnlyItsDependents) {
  EvalSheet s;
  for (int r = 1; r <= 10; ++r) s.put(ref("A", r).c_str(), std::to_string(r).c_str());
  // A hundred formulas read one range: one range block holds them all.
  const int before = s.ctx->rngBlocks;
  for (int r = 1; r <= 100; ++r) s.put(ref("B", r).c_str(), "=SUM($A$1..$A$10)");
  EXPECT_EQ(s.ctx->rngBlocks - before, 1);
  // Unrelated formulas.
  for (int r = 1; r <= 50; ++r) s.put(ref("C", r).c_str(), "=1+2");
  s.put("D1", "=B7*2");
  s.recalc();
  EXPECT_EQ(s.num("D1"), 110);
  const int64_t computed = s.ctx->eval.computed;
  s.put("A5", "15");
  s.recalc();
  EXPECT_EQ(s.ctx->eval.computed - computed, 101);   // B1..B100 and D1
  EXPECT_EQ(s.num("B100"), 65);
  EXPECT_EQ(s.num("D1"), 130);
  // Nothing changed: nothing is computed.
  s.recalc();
  EXPECT_EQ(s.ctx->eval.computed - computed, 101);
}

TEST(Recalc, EmptyRecalculationStampsTheTimeAndAsksForARepaint) {
  EvalSheet s;
  s.ctx->calcPos = 0;
  s.ctx->eval.repaint = 0;
  const int64_t computed = s.ctx->eval.computed;
  s.recalc();
  EXPECT_NE(s.ctx->calcPos, 0);
  EXPECT_EQ(s.ctx->eval.repaint, 1);
  EXPECT_EQ(s.ctx->eval.computed, computed);
}

TEST(Recalc, VolatileFunctionsAreRecomputedEveryTime) {
  EvalSheet s;
  s.put("A1", "=RAND()");
  s.put("A2", "=A1*0+1");
  s.recalc();
  const int64_t computed = s.ctx->eval.computed;
  s.recalc();
  EXPECT_EQ(s.ctx->eval.computed - computed, 2);
}

TEST(Recalc, AConstantInARegistryGetsNoObsoleteBit) {
  EvalSheet s;
  s.put("A1", "4");
  s.put("B1", "=A1*2");
  s.recalc();
  // A stale entry: the registry holds a constant.
  zAppendId(s.ctx, s.ctx->doc->registries[REG_RAND], s.id("A1"));
  const int64_t computed = s.ctx->eval.computed;
  s.recalc();
  EXPECT_FALSE(s.cell("A1")->hasFlag(CELL_F_OBS));
  EXPECT_EQ(s.ctx->obsCount, 0);
  EXPECT_EQ(s.ctx->eval.computed - computed, 1);   // its reader
  EXPECT_EQ(s.num("B1"), 8);
}

TEST(Recalc, ObsTagAllRecomputesEveryFormula) {
  Tree t;
  t.recalc();
  const int64_t computed = t.ctx->eval.computed;
  ObsTagAll(t.ctx);
  t.recalc();
  EXPECT_EQ(t.ctx->eval.computed - computed, 61);
  t.check(1);
}

}  // namespace

namespace {

int refsOf(SSX* ctx, uint32_t strId) {
  const auto* s = static_cast<const StrObj*>(ObjPtr(ctx, strId));
  return s ? s->refs : -1;
}

TEST(Recalc, WhatIfLevelsGiveEveryDisturbedValueBack) {
  EvalSheet s;
  s.put("A1", "x");
  s.put("B1", "=A1");
  s.put("C1", "=B1&\"!\"");
  s.put("D1", "=SUM(A1..A2)");
  s.recalc();
  ASSERT_EQ(s.kind("B1"), 101);
  const uint32_t x = uint32_t(s.num("B1"));
  const int refs = refsOf(s.ctx, x);
  s.ctx->eval.whatIfLevel = 3;
  AddBksRecord(s.ctx, s.id("A1"), 3);
  Coord a1 = EvalSheet::at("A1");
  ssStoreBksVals(s.ctx, s.id("C1"), s.id("A1"), &a1);   // C1 is the result cell
  // A1, B1, D1 (through the range) and the result cell C1, which is saved but not followed.
  EXPECT_EQ(zSizeArray(s.ctx, s.ctx->whatIf[3]), 4);
  s.put("A1", "5");
  s.recalc();
  EXPECT_EQ(s.kind("B1"), 100);
  EXPECT_EQ(s.num("D1"), 5);
  ClearBksRecord(s.ctx, 3);
  EXPECT_EQ(zSizeArray(s.ctx, s.ctx->whatIf[3]), 0);
  EXPECT_EQ(s.kind("A1"), 201);
  EXPECT_EQ(s.text("A1"), "x");
  EXPECT_EQ(s.kind("B1"), 101);
  EXPECT_EQ(s.text("B1"), "x");
  EXPECT_EQ(s.num("D1"), 0);
  EXPECT_EQ(refsOf(s.ctx, x), refs);
  EXPECT_EQ(s.ctx->calcErr.recorded, 0);
}

}  // namespace

namespace {

TEST(Recalc, RealTimeResetMakesItemsStaleAndRecalculatesTheirReaders) {
  EvalSheet s;
  s.put("A1", "=1+1");
  s.recalc();
  const Coord status{0, 0, SS_RT_SHEET};
  const uint32_t item = PutCell(s.ctx, 2, &status, SS_KIND_NUMBER, 0, 0, 0, 0);
  ASSERT_NE(item, 0u);
  add_bkptr(s.ctx, item, s.id("A1"));
  const int64_t computed = s.ctx->eval.computed;
  ResetRtStatus(s.ctx);
  EXPECT_EQ(CellPtr(s.ctx, item)->value, -1);
  EXPECT_EQ(s.ctx->eval.computed - computed, 1);
  EXPECT_EQ(s.ctx->eval.rtActive, 1);
  // Only items an on-demand request marked (-2) are refreshed.
  UpdateRtOnDemandFunctions(s.ctx);
  EXPECT_EQ(s.ctx->eval.computed - computed, 1);
  CellPtr(s.ctx, item)->value = -2;
  UpdateRtOnDemandFunctions(s.ctx);
  EXPECT_EQ(CellPtr(s.ctx, item)->value, -1);
  EXPECT_EQ(s.ctx->eval.computed - computed, 2);
}

}  // namespace

namespace {

TEST(Recalc, ColumnPassesStopAtTheUsedExtent) {
  EvalSheet s;
  s.ctx->doc->calcStyle = 2;
  s.ctx->doc->iterations = 1;
  s.put("A1", "=1+1");
  s.put("C1", "=2+2");
  s.ctx->doc->maxCol = 0;   // the extent recorded before the pass
  const int64_t computed = s.ctx->eval.computed;
  ColCalc(s.ctx);
  EXPECT_EQ(s.ctx->eval.computed - computed, 1);
  EXPECT_EQ(s.ctx->doc->maxCol, 0);   // the pass records what it met
}

TEST(Recalc, TheCellHelpOfAnObsoleteCell) {
  EvalSheet s;
  s.ctx->doc->calcMode = 0;
  s.put("A1", "=1+1");
  ssMakeCellObs(s.ctx, s.id("A1"), 1);
  Coord a1 = EvalSheet::at("A1");
  s.ctx->calcErr = {};
  HelpOnStatus(s.ctx, &a1);
  char* text = ssHelpCellText(s.ctx, 18);
  EXPECT_NE(std::string(text).find("OBSOLETE status"), std::string::npos);
  TaskFree(s.ctx->om.heap, text);
  EXPECT_TRUE(s.cell("A1")->hasFlag(CELL_F_OBS));   // explaining does not compute it
}

}  // namespace

namespace {

TEST(Recalc, WhatIfRestoresANumberOverAText) {
  EvalSheet s;
  s.put("A1", "7");
  s.ctx->eval.whatIfLevel = 0;
  AddBksRecord(s.ctx, s.id("A1"), 0);
  s.put("A1", "temporary");
  const uint32_t text = s.cell("A1")->content;
  const int refs = refsOf(s.ctx, text);
  ClearBksRecord(s.ctx, 0);
  EXPECT_EQ(s.kind("A1"), 200);
  EXPECT_EQ(s.num("A1"), 7);
  EXPECT_EQ(s.cell("A1")->content, 0u);
  EXPECT_EQ(refs, 1);
  EXPECT_EQ(refsOf(s.ctx, text), -1);   // its only reference went: the string is freed
}

}  // namespace

namespace {

TEST(Recalc, ReadingAnArrayOutputCellRecomputesItsFormulaFirst) {
  EvalSheet s;
  s.put("A1", "1");
  s.put("A2", "2");
  s.put("B1", "10");
  s.put("B2", "20");
  putArray(s, Rng{0, 1, 2, 0, 3, 0}, "C1", "=A1..B2+100");   // C1:D2
  s.put("E1", "=D2*2");
  s.recalc();
  EXPECT_EQ(s.num("E1"), 240);
  const int arrayNum = s.cell("D2")->arrayNum;
  ASSERT_GT(arrayNum, 0);

  // Manual mode: the change only marks. Computing E1 first reads D2, whose formula is
  // recomputed from C1 before the value is taken.
  s.ctx->doc->calcMode = 0;
  s.put("B2", "30");
  EXPECT_TRUE(s.cell("D2")->hasFlag(CELL_F_ARRAY_OUT));
  EXPECT_TRUE(s.cell("E1")->hasFlag(CELL_F_OBS));
  Coord e1 = EvalSheet::at("E1");
  CalcCell(s.ctx, s.id("E1"), e1.col, e1.row, e1.sheet);
  EXPECT_EQ(s.num("D2"), 130);
  EXPECT_EQ(s.num("E1"), 260);

  // Directly, by the formula's number; an unknown number computes nothing.
  s.put("A2", "5");
  EXPECT_EQ(ReCalcArrayFormula(s.ctx, arrayNum), 1);
  EXPECT_EQ(s.num("C2"), 105);
  s.put("A1", "7");
  EXPECT_EQ(ReCalcArrayFormula(s.ctx, arrayNum + 50), 1);
  EXPECT_EQ(s.num("C1"), 101);
  EXPECT_TRUE(s.cell("C1")->hasFlag(CELL_F_OBS));
}

}  // namespace

namespace {

TEST(Recalc, WhatIfSaveWalkFollowsALongChain) {
  // A chain of 100,000 cells, 25,000 to a column: each reads the one before it.
  EvalSheet s;
  constexpr int kChain = 100000, kPerCol = 25000;
  auto name = [](int i) { return cellAt(char('A' + i / kPerCol), i % kPerCol + 1); };
  s.put("A1", "1");
  for (int i = 1; i < kChain; ++i) s.put(name(i).c_str(), plusOne(name(i - 1)).c_str());
  s.recalc();
  ASSERT_EQ(s.num(name(kChain - 1).c_str()), kChain);
  s.ctx->eval.whatIfLevel = 0;
  AddBksRecord(s.ctx, s.id("A1"), 0);
  Coord a1 = EvalSheet::at("A1");
  ssStoreBksVals(s.ctx, 0, s.id("A1"), &a1);
  EXPECT_EQ(zSizeArray(s.ctx, s.ctx->whatIf[0]), kChain);
  ClearBksRecord(s.ctx, 0);
}

}  // namespace

namespace {

TEST(Recalc, WhatIfSavesTheOutputCellsOfAnArrayFormula) {
  struct Case {
    const char* formula;   // over C1:C2
    const char* input;
    const char* trial;
    double c2, e1Trial;
  };
  // The array formula reads the input through a back pointer, or through the range grid.
  for (const Case& c : {Case{"=A1*B1..B2", "A1", "30", 20, 61}, Case{"=A1..A2*B1..B2", "A2", "5", 6, 11}}) {
    EvalSheet s;
    s.put("A1", "10");
    s.put("A2", "3");
    s.put("B1", "1");
    s.put("B2", "2");
    putArray(s, Rng{0, 1, 2, 0, 2, 0}, "C1", c.formula);
    s.put("E1", "=C2+1");
    s.recalc();
    ASSERT_EQ(s.num("C2"), c.c2) << c.formula;
    const double c1 = s.num("C1"), input = s.num(c.input);
    s.ctx->eval.whatIfLevel = 0;
    AddBksRecord(s.ctx, s.id(c.input), 0);
    Coord at = EvalSheet::at(c.input);
    ssStoreBksVals(s.ctx, 0, s.id(c.input), &at);
    // The input; C1; its output cell C2; E1, which reads C2.
    EXPECT_EQ(zSizeArray(s.ctx, s.ctx->whatIf[0]), 4) << c.formula;
    s.put(c.input, c.trial);
    s.recalc();
    ASSERT_EQ(s.num("E1"), c.e1Trial) << c.formula;
    ClearBksRecord(s.ctx, 0);
    EXPECT_EQ(s.num(c.input), input) << c.formula;
    EXPECT_EQ(s.num("C1"), c1) << c.formula;
    EXPECT_EQ(s.num("C2"), c.c2) << c.formula;
    EXPECT_EQ(s.num("E1"), c.c2 + 1) << c.formula;
    for (const char* a : {"A1", "A2", "C1", "C2", "E1"})
      EXPECT_FALSE(s.cell(a)->flags2 & CELL_F2_WHATIF) << c.formula << " " << a;
  }
}

TEST(Recalc, TheOutputCellsOfAnArrayFormulaFollowItsObsoleteBit) {
  EvalSheet s;
  s.ctx->doc->calcMode = 0;
  s.put("A1", "1");
  putArray(s, Rng{0, 1, 2, 0, 3, 0}, "C1", "=A1+100");   // C1:D2
  s.recalc();
  const char* outputs[] = {"C2", "D1", "D2"};
  for (const char* a : outputs) ASSERT_FALSE(s.cell(a)->hasFlag(CELL_F_ARRAY_OUT)) << a;
  for (int obsolete : {1, 0}) {
    ssMakeCellObs(s.ctx, s.id("C1"), obsolete);
    for (const char* a : outputs) EXPECT_EQ(s.cell(a)->hasFlag(CELL_F_ARRAY_OUT), obsolete == 1) << a;
    EXPECT_FALSE(s.cell("C1")->hasFlag(CELL_F_ARRAY_OUT));
  }
  // Made obsolete directly, the formula is recomputed before an output cell is read.
  s.put("E1", "=D2*2");
  s.recalc();
  CellPtr(s.ctx, s.id("A1"))->value = 5;   // changed without marking its readers
  ssMakeCellObs(s.ctx, s.id("C1"), 1);
  Coord e1 = EvalSheet::at("E1");
  ssMakeCellObs(s.ctx, s.id("E1"), 1);
  CalcCell(s.ctx, s.id("E1"), e1.col, e1.row, e1.sheet);
  EXPECT_EQ(s.num("D2"), 105);
  EXPECT_EQ(s.num("E1"), 210);
}

struct ListCase {
  const char* what;
  bool onScreen;           // the cell also stands on the screen list
  SSX::CalcQueue SSX::*removeFrom;
};

TEST(Recalc, ARemovedCellLeavesEveryList) {
  for (const ListCase& lc : {ListCase{"calculation list", false, &SSX::calcQueue},
                             ListCase{"both lists, removed through the calculation list", true, &SSX::calcQueue},
                             ListCase{"both lists, screen list first", true, &SSX::screenQueue}}) {
    EvalSheet s;
    s.ctx->doc->calcMode = 0;
    s.put("A1", "1");
    s.put("B1", "=A1+1");
    s.put("B2", "=A1+2");
    s.recalc();
    s.put("A1", "2");   // B1 and B2 join the calculation list
    const uint32_t b1 = s.id("B1");
    if (lc.onScreen) {
      ssQuickAddCellToObsList(s.ctx, b1);
      ssQuickAddCellToObsList(s.ctx, b1);   // once only
    }
    EXPECT_EQ(s.cell("B1")->flags2 & CELL_F2_LISTS, lc.onScreen ? 2 : 1) << lc.what;
    ssRemoveCellFromObsList(s.ctx, &(s.ctx->*lc.removeFrom), b1);
    if (lc.removeFrom == &SSX::screenQueue) ssRemoveCellFromObsList(s.ctx, &s.ctx->calcQueue, b1);
    EXPECT_EQ(s.cell("B1")->flags2 & CELL_F2_LISTS, 0) << lc.what;
    EXPECT_EQ(s.ctx->screenQueue.head, nullptr) << lc.what;
    EXPECT_EQ(s.ctx->screenQueue.tail, nullptr) << lc.what;
    ASSERT_NE(s.ctx->calcQueue.head, nullptr) << lc.what;
    EXPECT_EQ(s.ctx->calcQueue.head->cell, s.id("B2")) << lc.what;
    EXPECT_EQ(s.ctx->calcQueue.tail, s.ctx->calcQueue.head) << lc.what;
    // A cell on no list is not put on the screen list.
    ssQuickAddCellToObsList(s.ctx, b1);
    EXPECT_EQ(s.ctx->screenQueue.head, nullptr) << lc.what;
  }
}

TEST(Recalc, ObsoleteCellsOnScreenAreThoseTheViewShows) {
  EvalSheet s;
  s.ctx->doc->calcMode = 0;
  SSWin* w = s.ctx->curWin;
  auto* v = static_cast<ViewObj*>(ObjPtr(s.ctx, w->view));
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(v->nRowSpans, 1);
  ASSERT_EQ(v->nColSpans, 1);
  v->spans[0] = 5;   // rows 6..10 show
  v->spans[1] = 9;
  v->spans[2] = 0;   // columns A..B show
  v->spans[3] = 1;
  struct Case {
    const char* cell;   // the one obsolete cell
    int topCol;         // the window's first column
    int found;
  };
  for (const Case& c : {Case{"B7", 0, 1}, Case{"A4", 0, 0}, Case{"D7", 0, 0}, Case{"A1", 0, 1},
                        Case{"A7", 1, 0}, Case{"B12", 0, 0}}) {
    s.put(c.cell, "=1+1");
    ssMakeCellObs(s.ctx, s.id(c.cell), 1);
    w->topLeft.col = int16_t(c.topCol);
    EXPECT_EQ(ssHasObsoleteCellsOnScreen(s.ctx, w, 0, 10), c.found) << c.cell;
    ssMakeCellObs(s.ctx, s.id(c.cell), 0);
  }
}

TEST(Recalc, APassThatNeverRunsKeepsTheUsedExtent) {
  for (int style : {1, 2}) {
    EvalSheet s;
    s.ctx->doc->calcStyle = int16_t(style);
    s.put("A1", "=1+1");
    s.put("C9", "4");
    s.ctx->doc->iterations = 0;
    s.recalc();
    EXPECT_EQ(s.ctx->doc->maxRow, 8) << style;
    EXPECT_EQ(s.ctx->doc->maxCol, 2) << style;
    s.ctx->doc->iterations = 1;
    s.recalc();
    EXPECT_EQ(s.num("A1"), 2) << style;
    EXPECT_EQ(s.ctx->doc->maxRow, 8) << style;
    EXPECT_EQ(s.ctx->doc->maxCol, 2) << style;
  }
}

TEST(Recalc, BackgroundCalculationHasWorkOnlyWhereThePartsAllowIt) {
  struct Case {
    int mode, style;
    bool visibleOnly, onScreen;
    int enabled;
  };
  for (const Case& c : {Case{1, 0, false, false, 1}, Case{0, 0, false, true, 0}, Case{2, 0, false, true, 0},
                        Case{1, 1, false, true, 0}, Case{1, 2, false, true, 0}, Case{1, 0, true, false, 0},
                        Case{1, 0, true, true, 1}}) {
    Tree t;
    t.ctx->doc->calcMode = 0;
    t.put("A1", "2");   // the dependents join the calculation list
    if (c.onScreen) ssQuickAddCellToObsList(t.ctx, t.id("B1"));
    t.ctx->doc->calcMode = int16_t(c.mode);
    t.ctx->doc->calcStyle = int16_t(c.style);
    if (c.visibleOnly) t.ctx->doc->calcFlags[2] |= CALC3_VISIBLE_ONLY;
    EXPECT_EQ(ssBackCalcEnabled(t.ctx), c.enabled) << c.mode << " " << c.style << " " << c.visibleOnly;
  }
}

std::string gHelp;
int captureHelp(const char* name, uintptr_t*, uintptr_t args) {
  if (std::string(name) == "ss_post_error_help_") gHelp = KvStrPtrFromArray(args, 0);
  return 0;
}

TEST(Recalc, TheCellHelpLeavesTheCellAsItWas) {
  EvalSheet s;
  KelInterpreter before = KelSetInterpreter(captureHelp);
  s.put("A1", "5");
  s.put("B1", "x");
  s.put("C1", "=B1");
  s.recalc();
  const int32_t obsolete = s.ctx->obsCount;

  // An empty position has nothing to explain.
  gHelp.clear();
  Coord z9 = EvalSheet::at("Z9");
  HelpOnStatus(s.ctx, &z9);
  EXPECT_EQ(gHelp, "");

  // A constant is not left obsolete.
  Coord a1 = EvalSheet::at("A1");
  HelpOnStatus(s.ctx, &a1);
  EXPECT_FALSE(s.cell("A1")->hasFlag(CELL_F_OBS));
  EXPECT_EQ(s.ctx->obsCount, obsolete);
  HelpOnStatus(s.ctx, &a1);
  EXPECT_EQ(gHelp.find("OBSOLETE status"), std::string::npos) << gHelp;

  // A text result that the computation turns into a number keeps the number's kind
  // (the number is no string id).
  ASSERT_EQ(s.kind("C1"), 101);
  s.put("B1", "7");
  ssMakeCellObs(s.ctx, s.id("C1"), 0);   // as a volatile input changes unmarked
  Coord c1 = EvalSheet::at("C1");
  HelpOnStatus(s.ctx, &c1);
  EXPECT_EQ(s.kind("C1"), 100);
  EXPECT_EQ(s.num("C1"), 7);
  // A result of the same sort gets its noted kind back.
  s.put("D1", "=1/0");
  s.recalc();
  const int divKind = s.kind("D1");
  Coord d1 = EvalSheet::at("D1");
  HelpOnStatus(s.ctx, &d1);
  EXPECT_EQ(s.kind("D1"), divKind);
  EXPECT_FALSE(s.cell("D1")->hasFlag(CELL_F_OBS));
  KelSetInterpreter(before);
}

}  // namespace
