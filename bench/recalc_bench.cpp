// Recalculation after one change at the root, beside Gnumeric's ssconvert --recalc of
// the same sheet in the same run:
// - a chain of 100,000 cells, each the previous one plus 1 (25,000 rows of 4 columns,
//   the first cell of each column reading the last of the one before);
// - a grid of 1,000 x 1,000 formula cells reading one root cell, summed by row and by
//   column. A sheet has 702 columns here, so the grid's columns 500..999 stand on a
//   second sheet at the same rows; each row sum adds the two halves. Gnumeric gets the
//   grid on one sheet of 1,002 columns.
// The "full" cases recalculate every formula (what --recalc does); the "change" cases
// change the root and recalculate its dependents; the "full after change" cases give
// the root a new value without marking and recalculate every formula, so that, as
// after the change, every value changes and is marked to be redrawn.
// Gnumeric's figure is its time for the workbook less its time for the same cells
// holding their values as numbers (loading and exporting the cells), each the best of
// several runs (ten for the chain, whose runs are short and vary the most; three for
// the grid), every value it exports checked. It counts reading and linking the
// formulas as well as computing them: ssconvert computes every formula of a workbook
// it loads, --recalc or not, and a run without --recalc is no quicker beyond the
// runs' variation, so no run of it separates the computing. The ratios are Gnumeric's
// figure over ours, when our cases ran first in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "cellput.h"
#include "gnumeric.h"
#include "gnumericbench.h"
#include "objtable.h"
#include "recalc.h"
#include "sheetdoc.h"
#include "sheetstore.h"
#include "funcs.h"
#include "builtins.h"

namespace {

constexpr int kChain = 100000, kChainRows = 25000;
constexpr int kGrid = 1000, kHalf = 500;

std::string colName(int c) {
  std::string s;
  for (++c; c > 0; c = (c - 1) / 26) s.insert(s.begin(), char('A' + (c - 1) % 26));
  return s;
}
std::string cellName(int col, int row) { return colName(col) + std::to_string(row + 1); }
// The formula of a chain's cell: the cell before it plus one.
std::string plusOne(int col, int row) {
  std::string formula(1, '=');
  formula += cellName(col, row);
  formula += "+1";
  return formula;
}

void put(SSX* ctx, int col, int row, int sheet, const std::string& text) {
  ctx->curWin->openCell = Coord{row, int16_t(col), int16_t(sheet)};
  LoadCell(ctx, text.c_str());
}

double since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Our seconds per iteration of each case, for the ratios of the Gnumeric cases; 0 when
// the case did not run.
struct Ours {
  double change = 0, full = 0;
};
Ours chainOurs, gridOurs;

// Puts the value into the root and recalculates, each iteration; the seconds of the
// change itself (marking the root's dependents obsolete) are a counter.
void changeRoot(benchmark::State& state, SSX* ctx, int col, int& value, Ours& ours) {
  double marking = 0, total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    put(ctx, col, 0, 0, std::to_string(++value));
    marking += since(start);
    ReCalc(ctx, 0);
    total += since(start);
  }
  state.counters["marking_s"] = marking / double(state.iterations());
  ours.change = total / double(state.iterations());
}

// Recalculates every formula, each iteration; the seconds of marking them all are a
// counter.
void recalcAll(benchmark::State& state, SSX* ctx, Ours& ours) {
  double marking = 0, total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    ObsTagAll(ctx);
    marking += since(start);
    ReCalc(ctx, 0);
    total += since(start);
  }
  state.counters["marking_s"] = marking / double(state.iterations());
  ours.full = total / double(state.iterations());
}

// Gives the root a new value straight in its cell, marking nothing, and recalculates
// every formula, each iteration: a full recalculation after the change, in which every
// value changes and is marked to be redrawn, as in the change case. (The full case
// computes values that stay and so marks none.)
void recalcAllAfterChange(benchmark::State& state, SSX* ctx, int col, int& value) {
  double marking = 0;
  for (auto _ : state) {
    CellPtr(ctx, GetCell(ctx, col, 0, 0))->value = ++value;
    const auto start = std::chrono::steady_clock::now();
    ObsTagAll(ctx);
    marking += since(start);
    ReCalc(ctx, 0);
  }
  state.counters["marking_s"] = marking / double(state.iterations());
}

// ---- the chain ---------------------------------------------------------------------

struct ChainDoc {
  SheetDoc doc;
  SSX* ctx = doc.ctx;
  ChainDoc() {
    ssLoadVocabulary(ctx);
    InstallBuiltins();
    for (int i = 0; i < kChain; ++i) {
      const int col = i / kChainRows, row = i % kChainRows;
      if (i == 0) put(ctx, 0, 0, 0, "1");
      else if (row == 0) put(ctx, col, 0, 0, plusOne(col - 1, kChainRows - 1));
      else put(ctx, col, row, 0, plusOne(col, row - 1));
    }
    ReCalc(ctx, 0);
  }
  double last() const {
    return CellPtr(ctx, GetCell(ctx, (kChain - 1) / kChainRows, (kChain - 1) % kChainRows, 0))->value;
  }
};

// The chain's cells for Gnumeric: its formulas, or (values) the numbers they give.
std::vector<GnumericCell> chainCells(bool values) {
  std::vector<GnumericCell> cells;
  for (int i = 0; i < kChain; ++i) {
    const int col = i / kChainRows, row = i % kChainRows;
    if (i == 0 || values) cells.push_back({row, col, std::to_string(i + 1)});
    else if (row == 0) cells.push_back({0, col, plusOne(col - 1, kChainRows - 1)});
    else cells.push_back({row, col, plusOne(col, row - 1)});
  }
  return cells;
}

void BM_ChainChange(benchmark::State& state) {
  ChainDoc d;
  int v = 1;
  changeRoot(state, d.ctx, 0, v, chainOurs);
  if (d.last() != v + kChain - 1) state.SkipWithError("wrong chain value");
  state.counters["cells/s"] = benchmark::Counter(double(kChain) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ChainChange)->Unit(benchmark::kMillisecond);

void BM_ChainFull(benchmark::State& state) {
  ChainDoc d;
  recalcAll(state, d.ctx, chainOurs);
  if (d.last() != kChain) state.SkipWithError("wrong chain value");
}
BENCHMARK(BM_ChainFull)->Unit(benchmark::kMillisecond);

void BM_ChainFullAfterChange(benchmark::State& state) {
  ChainDoc d;
  int v = 1;
  recalcAllAfterChange(state, d.ctx, 0, v);
  if (d.last() != v + kChain - 1) state.SkipWithError("wrong chain value");
}
BENCHMARK(BM_ChainFullAfterChange)->Unit(benchmark::kMillisecond);

// ---- the grid ----------------------------------------------------------------------

// Root in ZZ1 of sheet A; grid cell (r, c) = root + c; row sums in ZY of sheet A, column
// sums in row 1,001 of the grid's sheet.
struct GridDoc {
  SheetDoc doc;
  SSX* ctx = doc.ctx;
  GridDoc() {
    ssLoadVocabulary(ctx);
    InstallBuiltins();
    put(ctx, SS_LAST_COL, 0, 0, "1");
    for (int r = 0; r < kGrid; ++r)
      for (int c = 0; c < kGrid; ++c) put(ctx, c % kHalf, r + 1, c / kHalf, "=A:$ZZ$1+" + std::to_string(c));
    for (int r = 0; r < kGrid; ++r)
      put(ctx, SS_LAST_COL - 1, r + 1, 0,
          "=SUM(A:A" + std::to_string(r + 2) + "..A:" + cellName(kHalf - 1, r + 1) + ")+SUM(B:A" +
              std::to_string(r + 2) + "..B:" + cellName(kHalf - 1, r + 1) + ")");
    for (int c = 0; c < kGrid; ++c)
      put(ctx, c % kHalf, kGrid + 1, c / kHalf,
          "=SUM(" + cellName(c % kHalf, 1) + ".." + cellName(c % kHalf, kGrid) + ")");
    ReCalc(ctx, 0);
  }
  double rowSum(int r) const { return CellPtr(ctx, GetCell(ctx, SS_LAST_COL - 1, r + 1, 0))->value; }
};

// The grid's values for a root value of 1, at Gnumeric's positions: the root in column
// 1,001 of row 0, the grid in rows 1..1,000, the row sums in column 1,000 and the
// column sums in row 1,001.
double gridValue(int row, int col) {
  if (row == 0) return 1;
  if (row == kGrid + 1) return double(kGrid) * (col + 1);
  if (col == kGrid) return double(kGrid) + double(kGrid) * (kGrid - 1) / 2;
  return col + 1;
}

std::vector<GnumericCell> gridCells(bool values) {
  std::vector<GnumericCell> cells;
  auto add = [&](int row, int col, std::string formula) {
    cells.push_back({row, col, values ? std::to_string(int64_t(gridValue(row, col))) : std::move(formula)});
  };
  cells.push_back({0, kGrid + 1, "1"});
  const std::string root = "$" + colName(kGrid + 1) + "$1";
  for (int r = 0; r < kGrid; ++r)
    for (int c = 0; c < kGrid; ++c) add(r + 1, c, "=" + root + "+" + std::to_string(c));
  for (int r = 0; r < kGrid; ++r)
    add(r + 1, kGrid, "=SUM(" + cellName(0, r + 1) + ":" + cellName(kGrid - 1, r + 1) + ")");
  for (int c = 0; c < kGrid; ++c) add(kGrid + 1, c, "=SUM(" + cellName(c, 1) + ":" + cellName(c, kGrid) + ")");
  return cells;
}

void BM_GridChange(benchmark::State& state) {
  GridDoc d;
  int v = 1;
  changeRoot(state, d.ctx, SS_LAST_COL, v, gridOurs);
  const double expect = double(kGrid) * v + double(kGrid) * (kGrid - 1) / 2;
  if (d.rowSum(kGrid - 1) != expect) state.SkipWithError("wrong row sum");
}
BENCHMARK(BM_GridChange)->Unit(benchmark::kMillisecond);

void BM_GridFull(benchmark::State& state) {
  GridDoc d;
  recalcAll(state, d.ctx, gridOurs);
}
BENCHMARK(BM_GridFull)->Unit(benchmark::kMillisecond);

void BM_GridFullAfterChange(benchmark::State& state) {
  GridDoc d;
  int v = 1;
  recalcAllAfterChange(state, d.ctx, SS_LAST_COL, v);
  const double expect = double(kGrid) * v + double(kGrid) * (kGrid - 1) / 2;
  if (d.rowSum(kGrid - 1) != expect) state.SkipWithError("wrong row sum");
}
BENCHMARK(BM_GridFullAfterChange)->Unit(benchmark::kMillisecond);

// ---- Gnumeric on the same sheets -----------------------------------------------------

// ssconvert's seconds for the cells' workbook when every cell exports the value that
// expected gives for it, else -1 with the reason in error.
double gnumericRun(const std::vector<GnumericCell>& cells, const std::function<double(int, int)>& expected,
                   std::string& error) {
  GnumericResult g = GnumericRecalc(cells);
  if (!g.ok) {
    error = g.error;
    return -1;
  }
  for (const GnumericCell& c : cells) {
    double got = NAN;
    if (!g.number(c.row, c.col, &got) || got != expected(c.row, c.col)) {
      error = "Gnumeric gives \"" + g.at(c.row, c.col) + "\" at " + cellName(c.col, c.row);
      return -1;
    }
  }
  return g.seconds;
}

void runGnumeric(benchmark::State& state, int runs, const std::function<std::vector<GnumericCell>(bool)>& cellsOf,
                 const std::function<double(int, int)>& expected, const Ours& ours) {
  if (!GnumericAvailable()) {
    state.SkipWithError("ssconvert is not installed");
    return;
  }
  const std::vector<GnumericCell> formulas = cellsOf(false), values = cellsOf(true);
  std::string error;
  double whole = -1, dataOnly = -1;
  auto best = [&](const std::vector<GnumericCell>& cells) {
    return GnumericBestOf(runs, [&] { return gnumericRun(cells, expected, error); });
  };
  for (auto _ : state) {
    if ((whole = best(formulas)) >= 0) dataOnly = best(values);
  }
  if (whole < 0 || dataOnly < 0) {
    state.SkipWithError(error.c_str());
    return;
  }
  const double formulasShare = whole - dataOnly;
  state.counters["ssconvert_s"] = whole;
  state.counters["data_only_s"] = dataOnly;
  state.counters["formulas_s"] = formulasShare;
  if (ours.change > 0) state.counters["vs_change_x"] = formulasShare / ours.change;
  if (ours.full > 0) state.counters["vs_full_x"] = formulasShare / ours.full;
}

double chainValue(int row, int col) { return double(col) * kChainRows + row + 1; }

void BM_GnumericChain(benchmark::State& state) { runGnumeric(state, 10, chainCells, chainValue, chainOurs); }
BENCHMARK(BM_GnumericChain)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_GnumericGrid(benchmark::State& state) { runGnumeric(state, 3, gridCells, gridValue, gridOurs); }
BENCHMARK(BM_GnumericGrid)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
