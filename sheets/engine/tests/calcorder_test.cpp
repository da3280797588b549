// Computing the obsolete cells by rows: when a change may use it, and that it leaves
// every cell as the calculation list's order does (the same document recalculated
// with the order of the list forced is the measure).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "calcorder.h"
#include "evalsheet.h"
#include "recalc.h"
#include "zarray.h"

namespace {

std::string cellName(int col, int row) { return std::string(1, char('A' + col)) + std::to_string(row + 1); }

// A grid read down its columns and along its rows: root A1, cells B2..K21 reading it,
// a sum of each row in L and of each column in row 22. Its natural list computes the
// grid column by column, through the column sums.
void grid(EvalSheet& s) {
  s.put("A1", "1");
  for (int r = 1; r <= 20; ++r)
    for (int c = 1; c <= 10; ++c) s.put(cellName(c, r).c_str(), ("=$A$1*" + std::to_string(c + r)).c_str());
  for (int r = 1; r <= 20; ++r)
    s.put(cellName(11, r).c_str(), ("=SUM(" + cellName(1, r) + ".." + cellName(10, r) + ")").c_str());
  for (int c = 1; c <= 10; ++c)
    s.put(cellName(c, 21).c_str(), ("=SUM(" + cellName(c, 1) + ".." + cellName(c, 20) + ")").c_str());
}

// Every cell as a recalculation leaves it: kind, value or text, flags and redraw bits.
std::vector<std::string> cells(EvalSheet& s) {
  std::vector<std::string> out;
  for (int r = 0; r < 24; ++r)
    for (int c = 0; c < 14; ++c) {
      const std::string at = cellName(c, r);
      const CellObj* o = s.cell(at.c_str());
      if (!o) continue;
      out.push_back(at + " " + std::to_string(o->kind) + " " +
                    (o->kind == 101 ? s.text(at.c_str()) : std::to_string(o->value)) + " " +
                    std::to_string(o->flags()) + " " + std::to_string(o->flags2) + " " + std::to_string(o->changed));
    }
  return out;
}

struct OrderCase {
  const char* name;
  std::function<void(EvalSheet&)> build;    // after the grid, before the first recalculation
  std::function<void(EvalSheet&)> change;   // the change whose recalculation is looked at
  bool byRows;                              // the change may be computed by rows
  bool acyclic;                             // the obsolete cells are known to hold no circle
};

void rootTo(EvalSheet& s, const char* value) { s.put("A1", value); }

const OrderCase kCases[] = {
    {"a change at the root", [](EvalSheet&) {}, [](EvalSheet& s) { rootTo(s, "3"); }, true, true},
    // N1 reads the far end of a chain deeper than the recursion limit: the pass by rows
    // stops there and the list, which reaches the chain from its start, goes on.
    {"a deep chain read from above", [](EvalSheet& s) {
       s.put("M1", "=$A$1+1");
       for (int r = 2; r <= 1200; ++r) s.put(cellAt('M', r).c_str(), plusOne(cellAt('M', r - 1)).c_str());
       s.put("N1", "=M1200*2");
     }, [](EvalSheet& s) { rootTo(s, "3"); }, true, true},
    {"a change of one cell", [](EvalSheet&) {}, [](EvalSheet& s) { s.put("B2", "7"); }, false, true},
    {"a formula entered", [](EvalSheet&) {}, [](EvalSheet& s) { s.put("B2", "=$A$1*5"); }, false, false},
    // Outside the cells compared: each sheet's random source is seeded from the clock,
    // and the two sheets may be seeded in different seconds.
    {"RAND somewhere", [](EvalSheet& s) { s.put("P1", "=RAND()"); }, [](EvalSheet& s) { rootTo(s, "3"); },
     false, true},
    // The list enters the circle at M2, a pass by rows at M1.
    {"a circle of cells", [](EvalSheet& s) {
       s.put("M1", "=M2+1");
       s.put("M2", "=$A$1+M1");
     }, [](EvalSheet& s) { rootTo(s, "3"); }, false, false},
    {"a circle through a sum", [](EvalSheet& s) { s.put("C5", "=SUM(B4..K5)+$A$1"); },
     [](EvalSheet& s) { rootTo(s, "3"); }, false, false},
    {"a formula reading itself", [](EvalSheet& s) { s.put("M1", "=$A$1+M1"); },
     [](EvalSheet& s) { rootTo(s, "3"); }, false, true},
    {"every formula marked", [](EvalSheet&) {}, [](EvalSheet& s) { ObsTagAll(s.ctx); }, false, false},
    {"an array formula", [](EvalSheet& s) {
       s.ctx->arrayEntry = 1;
       s.ctx->arraySel = Rng{0, 1, 12, 0, 12, 0};   // M1:M2
       s.put("M1", "=B2..B3+1");
       s.ctx->arrayEntry = 0;
     }, [](EvalSheet& s) { rootTo(s, "3"); }, false, true},
    {"the mode on command", [](EvalSheet& s) { s.ctx->doc->calcMode = 0; },
     [](EvalSheet& s) { rootTo(s, "3"); }, false, true},
};

// The change's recalculation gives every cell what the calculation list's order gives.
TEST(CalcOrder, ComputingByRowsOnlyWhereNoComputationTellsAndThenAsTheListDoes) {
  for (const OrderCase& k : kCases) {
    SCOPED_TRACE(k.name);
    EvalSheet byRows, listed;
    for (EvalSheet* s : {&byRows, &listed}) {
      grid(*s);
      k.build(*s);
      s->recalc();
      k.change(*s);
    }
    EXPECT_EQ(bool(byRows.ctx->obsAcyclic), k.acyclic);
    EXPECT_EQ(ssRowOrderAllowed(byRows.ctx), k.byRows);
    listed.ctx->obsAcyclic = 0;   // the list's own order
    byRows.recalc();
    listed.recalc();
    EXPECT_EQ(cells(byRows), cells(listed));
    EXPECT_EQ(byRows.ctx->obsCount, listed.ctx->obsCount);
    EXPECT_EQ(byRows.ctx->calcQueue.head, nullptr);
  }
}

TEST(CalcOrder, TheGridComputedByRowsHasItsValues) {
  EvalSheet s;
  grid(s);
  s.recalc();
  EXPECT_TRUE(s.ctx->obsAcyclic);
  rootTo(s, "2");
  ASSERT_TRUE(ssRowOrderAllowed(s.ctx));
  s.recalc();
  EXPECT_EQ(s.num("K21"), 2 * (10 + 20));
  EXPECT_EQ(s.num("L21"), 2 * (21 + 30) * 10 / 2);           // row 21: B..K read 21..30
  EXPECT_EQ(s.num("K22"), 2 * (11 + 30) * 20 / 2);           // column K: rows 2..21 read 11..30
  EXPECT_EQ(s.ctx->obsCount, 0);
  EXPECT_TRUE(s.ctx->obsAcyclic);
}

// A circle entered is found again by the marking of every later change: its cells
// keep the states the list's order gives them.
TEST(CalcOrder, ACircleStaysFoundChangeAfterChange) {
  EvalSheet s;
  grid(s);
  s.put("C5", "=SUM(B4..K5)+$A$1");
  s.recalc();
  EXPECT_TRUE(s.ctx->obsAcyclic);   // nothing is obsolete after the recalculation
  for (const char* v : {"2", "3", "4"}) {
    rootTo(s, v);
    EXPECT_FALSE(s.ctx->obsAcyclic) << v;
    s.recalc();
  }
  EXPECT_EQ(s.kind("C5"), 107);
}

// Background steps keep to the list: each step computes the next listed cell.
TEST(CalcOrder, BackgroundStepsComputeTheListInItsOrder) {
  EvalSheet s;
  grid(s);
  s.recalc();
  rootTo(s, "5");
  ASSERT_TRUE(ssRowOrderAllowed(s.ctx));
  std::vector<uint32_t> listed;
  for (const CalcNode* n = s.ctx->calcQueue.head; n; n = n->next) listed.push_back(n->cell);
  ASSERT_GT(listed.size(), 3u);
  EXPECT_EQ(ssBackCalcStep(s.ctx, 1), 1);
  EXPECT_FALSE(CellPtr(s.ctx, listed[0])->hasFlag(CELL_F_OBS));
  ASSERT_NE(s.ctx->calcQueue.head, nullptr);
  EXPECT_EQ(s.ctx->calcQueue.head->cell, listed[1]);
  EXPECT_TRUE(CellPtr(s.ctx, listed.back())->hasFlag(CELL_F_OBS));
}

}  // namespace
