// The range grid and dependents marking: how a range folds onto a sheet's grid map,
// the size a grid takes, one block per range shared by its readers, the unused marks
// and the clean-up, and the marking that follows a changed cell through formulas.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "cellput.h"
#include "formula.h"
#include "funcs.h"
#include "objtable.h"
#include "rangegrid.h"
#include "recalc.h"
#include "refparse.h"
#include "sheetdoc.h"
#include "sheetstore.h"
#include "verify.h"

namespace {

class Grid : public ::testing::Test {
 protected:
  SheetDoc doc;
  SSX* ctx = doc.ctx;
  void SetUp() override { ssLoadVocabulary(ctx); }

  uint32_t formula(int col, int row, const char* text) {
    ctx->curWin->openCell = Coord{row, int16_t(col), 0};
    uint32_t id = PutForm(ctx, text, 0);
    EXPECT_NE(id, 0u) << text;
    return id;
  }
  uint32_t number(int col, int row, double v) {
    Coord c{row, int16_t(col), 0};
    return PutCell(ctx, 0, &c, SS_KIND_NUMBER, v, 0, 0, 0);
  }
  uint32_t cell(int col, int row) { return GetCell(ctx, col, row, 0); }
  bool obsolete(int col, int row) {
    const CellObj* c = CellPtr(ctx, cell(col, row));
    return c && c->hasFlag(CELL_F_OBS);
  }
  void clearObsolete() {
    for (int row = 0; row <= ctx->doc->maxRow; ++row)
      for (int col = 0; col <= ctx->doc->maxCol; ++col)
        if (CellObj* c = CellPtr(ctx, cell(col, row))) c->clearFlag(CELL_F_OBS);
  }
  bool listHolds(int row, int col, const RngBlock* b) {
    const GridList* l = ssGetGridCellList(ctx, 0, row, col);
    for (uint32_t i = 0; l && i < l->count; ++i)
      if (l->blocks[i] == b) return true;
    return false;
  }
  int faults() {
    FILE* f = std::tmpfile();
    int n = VerifySS(ctx, f);
    std::fclose(f);
    return n;
  }
};

TEST_F(Grid, ARangeFoldsOntoTheGridRowsItTouches) {
  number(0, 0, 1);   // a sheet record: the grid is 100 x 16
  struct Case {
    int first, last;
    std::vector<std::pair<int, int>> filled;   // grid row spans
  } cases[] = {
      {95, 104, {{95, 99}, {0, 4}}},
      {1, 150, {{0, 99}}},
      {40, 60, {{40, 60}}},
      {230, 250, {{30, 50}}},
      {-5, 3, {}},   // reaches before the first row: no place in the grid
  };
  for (const Case& c : cases) {
    Rng r{c.first, c.last, 3, 0, 3, 0};
    RngBlock* b = ssAddRngToGrid(ctx, &r);
    ASSERT_NE(b, nullptr);
    for (int row = 0; row < 100; ++row) {
      bool want = false;
      for (auto [lo, hi] : c.filled) want = want || (row >= lo && row <= hi);
      EXPECT_EQ(listHolds(row, 3, b), want) << c.first << ".." << c.last << " grid row " << row;
    }
    EXPECT_FALSE(listHolds(c.first, 4, b));   // the next column is not filled
  }
  EXPECT_EQ(ctx->doc->plates[0].gridMap->rows, 100);
  EXPECT_EQ(ctx->doc->plates[0].gridMap->cols, 16);
}

TEST_F(Grid, TheGridSizeFollowsTheCellCountWhenMadeAndThenStays) {
  struct {
    int cells, rows, cols;
  } cases[] = {{999, 100, 16}, {1000, 200, 32}, {9999, 200, 32}, {10000, 400, 40}, {5000000, 400, 40}};
  for (auto c : cases) {
    PlateInfo p{};
    p.nCells = c.cells;
    EXPECT_EQ(ssGetNumGridMapRows(ctx, &p), c.rows) << c.cells;
    EXPECT_EQ(ssGetNumGridMapCols(ctx, &p), c.cols) << c.cells;
  }
  number(0, 0, 1);
  formula(1, 0, "+SUM(A1..A5)");
  ASSERT_NE(ctx->doc->plates[0].gridMap, nullptr);
  ctx->doc->plates[0].nCells = 20000;
  formula(1, 1, "+SUM(A1..A6)");
  EXPECT_EQ(ctx->doc->plates[0].gridMap->rows, 100);
  EXPECT_EQ(ctx->doc->plates[0].gridMap->cols, 16);
}

TEST_F(Grid, ReadersOfOneRangeShareOneBlockAndItsUnusedMarkFollowsThem) {
  uint32_t b1 = formula(1, 0, "+SUM(A1..A1000)");
  uint32_t b2 = formula(1, 1, "+SUM(A1..A1000)+AVG(A1..A1000)");
  Rng r{0, 999, 0, 0, 0, 0};
  int made;
  const RngBlock* blk = ssGetAddRngToRngBlocks(ctx, &r, 0, &made);
  ASSERT_NE(blk, nullptr);
  EXPECT_EQ(ctx->rngBlocks, 1);
  ASSERT_EQ(blk->count, 2u);   // the second reader is registered once
  EXPECT_EQ(blk->deps[0], b1 < b2 ? b1 : b2);
  EXPECT_EQ(faults(), 0);

  Coord at{0, 1, 0};
  ClearCell(ctx, &at);
  at.row = 1;
  ClearCell(ctx, &at);
  EXPECT_EQ(blk->count, 0u);
  EXPECT_EQ(ctx->unusedRngs, 1);
  formula(1, 5, "+SUM(A1..A1000)");
  EXPECT_EQ(ctx->unusedRngs, 0);
  EXPECT_EQ(ctx->rngBlocks, 1);
  EXPECT_EQ(faults(), 0);
}

TEST_F(Grid, SortedDependentsInsertAndRemoveInOrder) {
  Rng r{0, 3, 0, 0, 0, 0};
  RngBlock* b = ssAddRngToGrid(ctx, &r);
  ASSERT_NE(b, nullptr);
  for (uint32_t id : {50u, 10u, 30u, 70u, 10u, 20u, 80u}) ssAddRngBlockBackPtr(ctx, b, id);
  EXPECT_EQ(std::vector<uint32_t>(b->deps, b->deps + b->count), (std::vector<uint32_t>{10, 20, 30, 50, 70, 80}));
  EXPECT_EQ(ssAddRngBlockBackPtr(ctx, b, 30), 0);
  struct {
    uint32_t id;
    int removed;
  } steps[] = {{40, 0}, {80, 1}, {10, 1}, {10, 0}, {50, 1}, {20, 1}, {70, 1}, {30, 1}, {30, 0}};
  for (auto s : steps) EXPECT_EQ(ssRmvRngBlockBackPtr(ctx, b, s.id), s.removed) << s.id;
  EXPECT_EQ(b->count, 0u);
  EXPECT_EQ(b->deps, nullptr);
  const uint32_t a[] = {10, 20, 30};
  EXPECT_EQ(findKeyID(ctx, 20, a, 3), 1);
  EXPECT_EQ(findKeyID(ctx, 15, a, 3), 1);
  EXPECT_EQ(findKeyID(ctx, 5, a, 3), 0);
  EXPECT_EQ(findKeyID(ctx, 99, a, 3), 2);
}

TEST_F(Grid, AChangeMarksEveryFormulaThatReadsItAndNothingElse) {
  number(0, 0, 1);                      // A1
  formula(1, 0, "+A1+1");               // B1 reads A1
  formula(2, 0, "+SUM(B1..B5)");        // C1 reads B1 through a range
  formula(3, 0, "+C1*2");               // D1
  formula(4, 0, "+SUM(B101..B105)");    // E1: a range folding onto the same grid cells
  formula(5, 0, "+A2");                 // F1 reads an unrelated cell
  clearObsolete();
  number(0, 0, 2);
  EXPECT_TRUE(obsolete(1, 0));
  EXPECT_TRUE(obsolete(2, 0));
  EXPECT_TRUE(obsolete(3, 0));
  EXPECT_FALSE(obsolete(4, 0));
  EXPECT_FALSE(obsolete(5, 0));

  // A cell created inside the range after the formula read it still leads to it.
  clearObsolete();
  ASSERT_EQ(cell(1, 3), 0u);
  number(1, 3, 7);   // B4
  EXPECT_TRUE(obsolete(2, 0));
  EXPECT_TRUE(obsolete(3, 0));
  EXPECT_FALSE(obsolete(4, 0));
  // Outside the range, on a folded position: nothing.
  clearObsolete();
  number(1, 200, 7);   // B201 folds onto B1's grid row
  EXPECT_FALSE(obsolete(2, 0));
  EXPECT_FALSE(obsolete(4, 0));
  EXPECT_EQ(faults(), 0);
}

TEST_F(Grid, MarkingEndsOnACircleAndFollowsALongChain) {
  uint32_t a1 = formula(0, 0, "+B1+1");
  uint32_t b1 = formula(1, 0, "+SUM(A1..A2)");
  ssRebuildScreenCalcList(ctx, &ctx->calcQueue);
  for (uint32_t id : {a1, b1}) ssMakeCellObs(ctx, id, 0);
  number(0, 1, 3);   // A2 starts the circle's marking: each cell of it is queued once
  std::vector<uint32_t> queued;
  for (CalcNode* n = ctx->calcQueue.head; n; n = n->next) queued.push_back(n->cell);
  EXPECT_EQ(queued, (std::vector<uint32_t>{b1, a1}));
  EXPECT_EQ(ctx->obsCount, 2);

  // Depth first over a chain far longer than recursion would allow.
  constexpr int kChain = 20000;
  number(5, 0, 1);
  for (int row = 1; row < kChain; ++row) {
    std::string t = "+F" + std::to_string(row);
    formula(5, row, t.c_str());
  }
  clearObsolete();
  number(5, 0, 2);
  EXPECT_TRUE(obsolete(5, 1));
  EXPECT_TRUE(obsolete(5, kChain / 2));
  EXPECT_TRUE(obsolete(5, kChain - 1));
}

// A range reached from many changed cells gives its readers once per marking, and
// again in the next marking after they were computed.
TEST_F(Grid, ARangeReachedAgainGivesItsReadersOncePerMarking) {
  number(0, 0, 1);   // A1
  std::vector<uint32_t> reads;
  for (int row = 0; row < 3; ++row) reads.push_back(formula(1, row, "+A1"));   // B1..B3
  uint32_t sum = formula(2, 0, "+SUM(B1..B3)");
  uint32_t twice = formula(3, 0, "+C1*2");
  uint32_t later = formula(4, 0, "+SUM(B2..B3)");   // in the same grid cells, not over B1
  const std::vector<uint32_t> expected{reads[0], sum, twice, reads[1], later, reads[2]};
  for (int value : {2, 3}) {
    ReCalc(ctx, 0);
    number(0, 0, value);
    std::vector<uint32_t> queued;
    for (CalcNode* n = ctx->calcQueue.head; n; n = n->next) queued.push_back(n->cell);
    EXPECT_EQ(queued, expected) << value;
    ReCalc(ctx, 0);
    EXPECT_EQ(CellPtr(ctx, twice)->value, 6.0 * value) << value;
  }
}

// Rows 1 and 101 fold onto one grid row: a grid list that gives nothing more for one
// row still gives the readers of a range over the other, in marking order.
TEST_F(Grid, AFoldedListWithNothingForOneRowStillGivesForAnother) {
  number(0, 0, 1);                                   // A1
  const uint32_t b1 = formula(1, 0, "+A1");          // B1: its list has no block over row 1
  const uint32_t b101 = formula(1, 100, "+A1");      // B101, in the same list
  const uint32_t c1 = formula(2, 0, "+A1");          // C1
  const uint32_t b2 = formula(1, 1, "+A1");          // B2, back on the list of B1's column
  const uint32_t below = formula(5, 0, "+SUM(B101..B102)");
  const uint32_t row1 = formula(6, 0, "+SUM(C1..D1)");
  const uint32_t rows2 = formula(7, 0, "+SUM(B2..B3)");
  ASSERT_EQ(ssGetGridCellList(ctx, 0, 100, 1), ssGetGridCellList(ctx, 0, 0, 1));
  for (int value : {2, 3}) {
    ReCalc(ctx, 0);
    number(0, 0, value);
    std::vector<uint32_t> queued;
    for (CalcNode* n = ctx->calcQueue.head; n; n = n->next) queued.push_back(n->cell);
    EXPECT_EQ(queued, (std::vector<uint32_t>{b1, b101, below, c1, row1, b2, rows2})) << value;
  }
  ReCalc(ctx, 0);
  EXPECT_EQ(CellPtr(ctx, below)->value, 3);
  EXPECT_EQ(CellPtr(ctx, rows2)->value, 3);
}

// Rows 1 and 101 fold onto one grid row. A range over rows 101..102 waits in B1's list
// while row 1 is marked; at B101 it gives its reader, unless the reader was marked
// meanwhile by another way, and then it gives nothing.
TEST_F(Grid, ARangeWaitingInAFoldedListGivesItsReaderOnlyWhenNotMarkedMeanwhile) {
  struct Case {
    const char* reader;   // in F1
    bool throughC1;       // the reader is marked from C1 before B101 is
  };
  for (const Case& k : {Case{"+SUM(B101..B102)", false}, Case{"+SUM(B101..B102)+C1", true}}) {
    SheetDoc fresh;
    ctx = fresh.ctx;
    ssLoadVocabulary(ctx);
    number(0, 0, 1);                                // A1
    const uint32_t b1 = formula(1, 0, "+A1");       // B1
    const uint32_t c1 = formula(2, 0, "+A1");       // C1
    const uint32_t b101 = formula(1, 100, "+A1");   // B101, in B1's list
    const uint32_t reader = formula(5, 0, k.reader);
    ASSERT_EQ(ssGetGridCellList(ctx, 0, 100, 1), ssGetGridCellList(ctx, 0, 0, 1));
    const std::vector<uint32_t> expected =
        k.throughC1 ? std::vector<uint32_t>{b1, c1, reader, b101} : std::vector<uint32_t>{b1, c1, b101, reader};
    for (int value : {2, 3}) {
      ReCalc(ctx, 0);
      number(0, 0, value);
      std::vector<uint32_t> queued;
      for (CalcNode* n = ctx->calcQueue.head; n; n = n->next) queued.push_back(n->cell);
      EXPECT_EQ(queued, expected) << k.reader << " " << value;
    }
    ReCalc(ctx, 0);
    EXPECT_EQ(CellPtr(ctx, reader)->value, k.throughC1 ? 6 : 3) << k.reader;
  }
  ctx = doc.ctx;
}

// A what-if saves the readers of its inputs but not those of its result cell (the cell
// whose formula runs it), so while it runs a change of that cell must lead nowhere.
TEST_F(Grid, WhileAWhatIfRunsItsResultCellMarksNothing) {
  number(0, 0, 1);
  uint32_t b1 = formula(1, 0, "+A1+1");
  formula(2, 0, "+B1*2");          // C1 reads B1 itself
  formula(3, 0, "+SUM(B1..B2)");   // D1 through a range
  ctx->curWin->openCell = Coord{0, 1, SS_CHART_SHEET};
  uint32_t chart = PutForm(ctx, "+A:B1", 0);   // chart data reading B1
  ASSERT_NE(chart, 0u);
  struct {
    int depth;
    bool marked;
  } cases[] = {{1, false}, {0, true}};
  for (auto c : cases) {
    ctx->eval.whatIfDepth = c.depth;
    ctx->evalCell = b1;
    clearObsolete();
    ssMakeCellObs(ctx, chart, 0);
    ssSenseScan(ctx, b1);
    EXPECT_EQ(obsolete(2, 0), c.marked) << c.depth;
    EXPECT_EQ(obsolete(3, 0), c.marked) << c.depth;
    ssScanGraphFormulas(ctx, b1);
    EXPECT_EQ(CellPtr(ctx, chart)->hasFlag(CELL_F_OBS), c.marked) << c.depth;
    // An input's readers are marked all the same; the walk stops at the result cell.
    clearObsolete();
    number(0, 0, 5);
    EXPECT_TRUE(obsolete(1, 0)) << c.depth;
    EXPECT_EQ(obsolete(2, 0), c.marked) << c.depth;
  }
  ctx->evalCell = 0;
}

TEST_F(Grid, ARealTimeStatusChangeIsNewContentOnlyDuringAReset) {
  Coord status{0, 0, SS_RT_SHEET};
  uint32_t src = PutCell(ctx, 0, &status, SS_KIND_NUMBER, 1, 0, 0, 0);
  uint32_t f = formula(1, 0, "+B2");
  for (int reset : {0, 1}) {
    ctx->rtReset = reset;
    for (int obsoleteBefore : {0, 1}) {
      CellObj* c = CellPtr(ctx, f);
      c->clearFlag(CELL_F_NEW);
      ssMakeCellObs(ctx, f, obsoleteBefore);
      ssObsTagCid(ctx, f, src);
      EXPECT_EQ(CellPtr(ctx, f)->hasFlag(CELL_F_NEW), reset == 1) << reset << obsoleteBefore;
      EXPECT_TRUE(CellPtr(ctx, f)->hasFlag(CELL_F_OBS));
    }
  }
  CellPtr(ctx, f)->clearFlag(CELL_F_NEW);
  ctx->rtReset = 0;
  ssObsTagCid(ctx, f, 0);   // any other change is new content
  EXPECT_TRUE(CellPtr(ctx, f)->hasFlag(CELL_F_NEW));
}

TEST_F(Grid, AttributeChangesMarkOnlyChartDataFormulas) {
  number(0, 0, 1);
  uint32_t onSheet = formula(1, 0, "+A1");
  uint32_t viaRange = formula(2, 0, "+SUM(A1..A3)");
  // Chart-data formulas live on their own sheet and read the user's cells.
  uint32_t chartDirect = 0, chartRange = 0;
  for (auto [row, text, out] : {std::tuple{0, "+A:A1", &chartDirect}, std::tuple{1, "+SUM(A:A1..A:A3)", &chartRange}}) {
    ctx->curWin->openCell = Coord{row, 0, SS_CHART_SHEET};
    *out = PutForm(ctx, text, 0);
    ASSERT_NE(*out, 0u) << text;
  }
  for (uint32_t id : {onSheet, viaRange, chartDirect, chartRange}) ssMakeCellObs(ctx, id, 0);
  ssScanGraphFormulas(ctx, cell(0, 0));
  EXPECT_FALSE(CellPtr(ctx, onSheet)->hasFlag(CELL_F_OBS));
  EXPECT_FALSE(CellPtr(ctx, viaRange)->hasFlag(CELL_F_OBS));
  EXPECT_TRUE(CellPtr(ctx, chartDirect)->hasFlag(CELL_F_OBS));
  EXPECT_TRUE(CellPtr(ctx, chartRange)->hasFlag(CELL_F_OBS));
}

TEST_F(Grid, AStaleBackPointerToANumberIsDroppedWhenMet) {
  uint32_t a1 = number(0, 0, 1);
  uint32_t b1 = number(1, 0, 5);
  add_bkptr(ctx, a1, b1);
  number(0, 0, 2);
  EXPECT_FALSE(check_for_bkptr(ctx, a1, b1));
  EXPECT_FALSE(CellPtr(ctx, b1)->hasFlag(CELL_F_OBS));
}

TEST_F(Grid, TheCleanUpRebuildsOnlyWhenHalfOfAtLeast250BlocksAreWaste) {
  number(0, 0, 1);
  auto makeBlocks = [&](int n, int unused) {
    for (int i = 0; i < n; ++i) {
      Rng r{i, i + 1, 2, 0, 2, 0};
      ssAddRngToGrid(ctx, &r);
      ssAddRngBackPtr(ctx, &r, 1000u + uint32_t(i));
      if (i < unused) ssRmvRngBackPtr(ctx, &r, 1000u + uint32_t(i));
    }
  };
  makeBlocks(249, 249);
  ssCleanUpRngHash(ctx);
  EXPECT_EQ(ctx->rngBlocks, 249);   // never rebuilt below 250 blocks
  SSReBuildRngBlocks(ctx);
  EXPECT_EQ(ctx->rngBlocks, 0);
  EXPECT_EQ(ctx->unusedRngs, 0);

  makeBlocks(250, 124);
  ssCleanUpRngHash(ctx);
  EXPECT_EQ(ctx->rngBlocks, 250);   // 124 of 250 is below half
  Rng last{124, 125, 2, 0, 2, 0};
  ssRmvRngBackPtr(ctx, &last, 1124);
  ssCleanUpRngHash(ctx);
  EXPECT_EQ(ctx->rngBlocks, 125);
  EXPECT_EQ(ctx->unusedRngs, 0);
  EXPECT_EQ(ctx->redefCount, 0);
  // The blocks kept are back in the grid: a change in one still finds it.
  Rng kept{200, 201, 2, 0, 2, 0};
  int made;
  const RngBlock* b = ssGetAddRngToRngBlocks(ctx, &kept, 0, &made);
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(listHolds(200, 2, b));
  EXPECT_EQ(ssVfyGridCellPtrs(ctx, &kept, b), 1);
}

TEST_F(Grid, ListingReadersFollowsPathsAndStopsOnlyOnTheCurrentOne) {
  formula(0, 0, "+B1");   // A1 and B1 read each other
  formula(1, 0, "+A1");
  formula(2, 0, "+SUM(A1..A3)");
  auto list = [&](int col, int row, int recursive) {
    Coord at{row, int16_t(col), 0};
    KelData a = ssGetCellBackPtrs(ctx, KvMakeArray(0), cell(col, row), &at, recursive);
    std::vector<std::string> out;
    for (int i = 0; i < KvArraySize(a); ++i) out.push_back(KvStrPtrFromArray(a, i));
    KvFreeData(a);
    return out;
  };
  EXPECT_EQ(list(1, 0, 1), (std::vector<std::string>{"A:A1", "A:B1", "A:C1"}));
  EXPECT_EQ(list(0, 0, 0), (std::vector<std::string>{"A:B1", "A:C1"}));
  EXPECT_EQ(list(0, 2, 1), (std::vector<std::string>{"A:C1"}));   // an empty place in the range
  EXPECT_FALSE(CellPtr(ctx, cell(0, 0))->flags2 & CELL_F2_WHATIF);   // the path marks are gone

  Coord a2{1, 0, 0};
  ssMvScanCell(ctx, &a2);
  EXPECT_EQ(CellPtr(ctx, cell(2, 0))->kind, SS_KIND_MOVE_MARK);
  EXPECT_EQ(CellPtr(ctx, cell(1, 0))->kind, SS_KIND_FORM_NUM);   // reads A1 directly, not a range
}

// The calculation list receives cells in the order the marking makes them obsolete.
TEST_F(Grid, ObsoleteCellsQueueOnceInMarkingOrderAndLeaveWhenRemoved) {
  number(0, 0, 1);
  uint32_t b1 = formula(1, 0, "+A1");
  uint32_t c1 = formula(2, 0, "+B1+B1");
  uint32_t d1 = formula(3, 0, "+SUM(A1..A2)+C1");
  auto queued = [&] {
    std::vector<uint32_t> ids;
    for (CalcNode* n = ctx->calcQueue.head; n; n = n->next) ids.push_back(n->cell);
    return ids;
  };
  EXPECT_EQ(queued(), (std::vector<uint32_t>{b1, c1, d1}));   // put to be computed
  EXPECT_EQ(ctx->obsCount, 3);
  ssRebuildScreenCalcList(ctx, &ctx->calcQueue);
  for (uint32_t id : {b1, c1, d1}) ssMakeCellObs(ctx, id, 0);
  EXPECT_EQ(ctx->obsCount, 0);

  number(0, 0, 2);
  EXPECT_EQ(queued(), (std::vector<uint32_t>{b1, c1, d1}));   // depth first, each once
  EXPECT_EQ(ctx->obsCount, 3);
  EXPECT_EQ(ssBackCalcEnabled(ctx), 1);
  number(0, 1, 5);   // D1 is obsolete already: nothing more
  EXPECT_EQ(queued().size(), 3u);

  Coord at{0, 2, 0};
  RemoveCell(ctx, &at);   // C1 is read by D1, so it stays a blank: off the list all the same
  at.col = 3;
  RemoveCell(ctx, &at);
  EXPECT_EQ(queued(), (std::vector<uint32_t>{b1}));
  EXPECT_EQ(ctx->obsCount, 1);

  // Only the natural style keeps the list.
  ssRebuildScreenCalcList(ctx, &ctx->calcQueue);
  ssMakeCellObs(ctx, b1, 0);
  ctx->doc->calcStyle = 1;
  number(0, 0, 3);
  EXPECT_TRUE(CellPtr(ctx, b1)->hasFlag(CELL_F_OBS));
  EXPECT_TRUE(queued().empty());
  EXPECT_EQ(ssBackCalcEnabled(ctx), 0);
}

}  // namespace
