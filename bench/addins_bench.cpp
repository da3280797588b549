// The financial add-in's functions recalculated through the add-in libraries, beside
// Gnumeric's ssconvert --recalc of the same formulas in the same run: 100,000
// formulas in four columns of 25,000 rows, in turn PRICE of a bond settled on a
// different day in each row, XIRR of five dated cash flows from a different guess,
// NORMDIST, BETAINV and TTEST of the same two ranges. Gnumeric's figure is its time for the workbook less its time for the data
// alone; the ratio to ours is printed as "ratio".
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cellput.h"
#include "funcs.h"
#include "gnumeric.h"
#include "gnumericbench.h"
#include "objtable.h"
#include "recalc.h"
#include "sheetdoc.h"

namespace {

constexpr int kRows = 25000, kCols = 4;

// In place before the program's first spreadsheet context, which installs the add-ins.
const bool kAddins = setenv("KV_SS_ADDINS", KV_ADDIN_PATHS, 1) == 0;

const char* kFlows[][2] = {{"-10000", "39448"}, {"2750", "39508"}, {"4250", "39751"},
                           {"3250", "39859"},   {"2750", "39904"}};

std::string formula(int row, int col, bool gnumeric) {
  int i = row * kCols + col;
  std::string to = gnumeric ? ":" : "..";
  switch (i % 5) {
    case 0: return "=PRICE(" + std::to_string(39493 + i % 997) + ",43054,0.0575,0.065,100,2,0)";
    case 1: return "=XIRR(A1" + to + "A5,B1" + to + "B5," + std::to_string(0.05 + 0.01 * (i % 30)) + ")";
    case 2: return "=NORMDIST(" + std::to_string(0.001 * (i % 3000)) + ",1,1.5,1)";
    case 3: return "=BETAINV(" + std::to_string(0.01 + 0.0001 * (i % 9000)) + ",2,3)";
    default: return "=TTEST(A1" + to + "A5,B1" + to + "B5," + std::to_string(1 + i % 2) + ",2)";
  }
}

// The formula cells stand from column D on.
constexpr int kFirstCol = 3;

// Our best recalculation of the sheet, for the ratio.
double oursSeconds = -1;

void BM_Addins(benchmark::State& state) {
  if (!kAddins) state.SkipWithError("no add-in setting");
  SheetDoc doc;
  SSX* ctx = doc.ctx;
  ssLoadVocabulary(ctx);
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 2; ++c) {
      ctx->curWin->openCell = Coord{r, int16_t(c), 0};
      LoadCell(ctx, kFlows[r][c]);
    }
  std::vector<uint32_t> cells;
  for (int col = 0; col < kCols; ++col)
    for (int row = 0; row < kRows; ++row) {
      ctx->curWin->openCell = Coord{row, int16_t(kFirstCol + col), 0};
      cells.push_back(LoadCell(ctx, formula(row, col, false).c_str()));
    }
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    for (uint32_t id : cells) ssMakeCellObs(ctx, id, 1);
    ReCalc(ctx, 0);
    double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (oursSeconds < 0 || t < oursSeconds) oursSeconds = t;
  }
  // Known answers: a wrong or failed result cannot pass as fast.
  const CellObj* price = CellPtr(ctx, cells[0]);
  const CellObj* irr = CellPtr(ctx, cells[size_t(kRows)]);   // column E, row 1: XIRR (i = 1)
  if (!price || price->kind != 100 || !irr || irr->kind != 100 || std::fabs(irr->value - 0.3733625) > 1e-6)
    state.SkipWithError("wrong result");
  state.counters["formulas/s"] =
      benchmark::Counter(double(kRows) * kCols * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Addins)->Unit(benchmark::kMillisecond)->Iterations(3);

std::vector<GnumericCell> gnumericCells(int caseNumber) {
  std::vector<GnumericCell> cells;
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 2; ++c) cells.push_back({r, c, kFlows[r][c]});
  if (caseNumber >= 0)
    for (int col = 0; col < kCols; ++col)
      for (int row = 0; row < kRows; ++row) cells.push_back({row, kFirstCol + col, formula(row, col, true)});
  return cells;
}

// state.range(0): -1 the data alone, 0 with the formulas.
void BM_Gnumeric(benchmark::State& state) {
  RunGnumericCase(state, [](int c) { return GnumericRecalcSeconds("/tmp/kv_addins_bench", gnumericCells(c)); });
  auto theirs = state.counters.find("formulas_s");
  if (theirs != state.counters.end() && oursSeconds > 0 && theirs->second.value > 0) {
    state.counters["ours_s"] = oursSeconds;
    state.counters["ratio"] = oursSeconds / theirs->second.value;   // ours over Gnumeric's
  }
}
BENCHMARK(BM_Gnumeric)->Arg(-1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
