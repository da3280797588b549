// Recalculation after one change at the root, beside Gnumeric's ssconvert --recalc of
// the same sheet in the same run:
// - a chain of 100,000 cells, each the previous one plus 1 (25,000 rows of 4 columns,
//   the first cell of each column reading the last of the one before);
// - a grid of 1,000 x 1,000 formula cells reading one root cell, summed by row and by
//   column. A sheet has 702 columns here, so the grid's columns 500..999 stand on a
//   second sheet at the same rows; each row sum adds the two halves. Gnumeric gets the
//   grid on one sheet of 1,000 columns.
// The "full" cases recalculate every formula (what --recalc does); the "change" cases
// change the root and recalculate its dependents.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "cellput.h"
#include "gnumeric.h"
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

void put(SSX* ctx, int col, int row, int sheet, const std::string& text) {
  ctx->curWin->openCell = Coord{row, int16_t(col), int16_t(sheet)};
  LoadCell(ctx, text.c_str());
}

// Puts the value into the root and recalculates; the seconds the change itself took
// (marking the root's dependents obsolete).
double changeRoot(SSX* ctx, int col, int row, int value) {
  auto start = std::chrono::steady_clock::now();
  put(ctx, col, row, 0, std::to_string(value));
  const double marking = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ReCalc(ctx, 0);
  return marking;
}

// Recalculates every formula, each iteration.
void recalcAll(benchmark::State& state, SSX* ctx) {
  for (auto _ : state) {
    ObsTagAll(ctx);
    ReCalc(ctx, 0);
  }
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
      else if (row == 0) put(ctx, col, 0, 0, "=" + cellName(col - 1, kChainRows - 1) + "+1");
      else put(ctx, col, row, 0, "=" + cellName(col, row - 1) + "+1");
    }
    ReCalc(ctx, 0);
  }
  double last() const {
    return CellPtr(ctx, GetCell(ctx, (kChain - 1) / kChainRows, (kChain - 1) % kChainRows, 0))->value;
  }
};

std::vector<GnumericCell> chainCells() {
  std::vector<GnumericCell> cells;
  for (int i = 0; i < kChain; ++i) {
    const int col = i / kChainRows, row = i % kChainRows;
    if (i == 0) cells.push_back({0, 0, "1"});
    else if (row == 0) cells.push_back({0, col, "=" + cellName(col - 1, kChainRows - 1) + "+1"});
    else cells.push_back({row, col, "=" + cellName(col, row - 1) + "+1"});
  }
  return cells;
}

void BM_ChainChange(benchmark::State& state) {
  ChainDoc d;
  int v = 1;
  double marking = 0;
  for (auto _ : state) marking += changeRoot(d.ctx, 0, 0, ++v);
  if (d.last() != v + kChain - 1) state.SkipWithError("wrong chain value");
  state.counters["cells/s"] = benchmark::Counter(double(kChain) * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["marking_s"] = marking / double(state.iterations());
}
BENCHMARK(BM_ChainChange)->Unit(benchmark::kMillisecond);

void BM_ChainFull(benchmark::State& state) {
  ChainDoc d;
  recalcAll(state, d.ctx);
  if (d.last() != kChain) state.SkipWithError("wrong chain value");
}
BENCHMARK(BM_ChainFull)->Unit(benchmark::kMillisecond);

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

std::vector<GnumericCell> gridCells() {
  std::vector<GnumericCell> cells;
  cells.push_back({0, kGrid + 1, "1"});
  const std::string root = "$" + colName(kGrid + 1) + "$1";
  for (int r = 0; r < kGrid; ++r)
    for (int c = 0; c < kGrid; ++c) cells.push_back({r + 1, c, "=" + root + "+" + std::to_string(c)});
  for (int r = 0; r < kGrid; ++r)
    cells.push_back({r + 1, kGrid, "=SUM(" + cellName(0, r + 1) + ":" + cellName(kGrid - 1, r + 1) + ")"});
  for (int c = 0; c < kGrid; ++c)
    cells.push_back({kGrid + 1, c, "=SUM(" + cellName(c, 1) + ":" + cellName(c, kGrid) + ")"});
  return cells;
}

void BM_GridChange(benchmark::State& state) {
  GridDoc d;
  int v = 1;
  double marking = 0;
  for (auto _ : state) marking += changeRoot(d.ctx, SS_LAST_COL, 0, ++v);
  state.counters["marking_s"] = marking / double(state.iterations());
  const double expect = double(kGrid) * v + double(kGrid) * (kGrid - 1) / 2;
  if (d.rowSum(kGrid - 1) != expect) state.SkipWithError("wrong row sum");
}
BENCHMARK(BM_GridChange)->Unit(benchmark::kMillisecond);

void BM_GridFull(benchmark::State& state) {
  GridDoc d;
  recalcAll(state, d.ctx);
}
BENCHMARK(BM_GridFull)->Unit(benchmark::kMillisecond);

// ---- Gnumeric on the same sheets -----------------------------------------------------

void runGnumeric(benchmark::State& state, const std::vector<GnumericCell>& cells) {
  if (!GnumericAvailable()) {
    state.SkipWithError("ssconvert is not installed");
    return;
  }
  double seconds = 0;
  for (auto _ : state) {
    GnumericResult g = GnumericRecalc(cells);
    if (!g.ok) state.SkipWithError(g.error.c_str());
    seconds = g.seconds;
  }
  state.counters["ssconvert_s"] = seconds;
}

void BM_GnumericChain(benchmark::State& state) { runGnumeric(state, chainCells()); }
BENCHMARK(BM_GnumericChain)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_GnumericGrid(benchmark::State& state) { runGnumeric(state, gridCells()); }
BENCHMARK(BM_GnumericGrid)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
