// The regression built-ins over the most observations a fit takes (32,000), each with
// three x variables: 128,000 cells read per fit, 96,000 of them x values, beside
// Gnumeric's ssconvert --recalc of the same sheet (LINEST and LOGEST) in the same run.
// The half-size sheet (16,000 observations) shows the time is linear in the
// observations. Gnumeric's figure is its time for the workbook with the formula less
// its time for the same workbook without it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bifit.h"
#include "builtins.h"
#include "cellput.h"
#include "funcs.h"
#include "gnumeric.h"
#include "gnumericbench.h"
#include "objtable.h"
#include "recalc.h"
#include "sheetdoc.h"
#include "sheetstore.h"

namespace {

constexpr int kObs = FIT_MAX_OBS, kVars = 3;
constexpr int kFitCol = 6;   // the result block starts in G1

// y = 50 + 2 x1 + 3 x2 - x3 plus a small deterministic disturbance; always positive.
double xValue(int row, int var) { return std::fmod(row * (var + 1) * 0.618033988749 + var, 10.0); }
double yValue(int row) {
  return 50 + 2 * xValue(row, 0) + 3 * xValue(row, 1) - xValue(row, 2) + std::sin(row * 0.7) * 0.1;
}

enum Case { LINEAR, LOG };

std::string formula(Case c, int rows, bool gnumeric) {
  const std::string last = std::to_string(rows), sep = gnumeric ? ":" : "..";
  const std::string y = "A1" + sep + "A" + last, x = "B1" + sep + "D" + last;
  if (gnumeric)
    return std::string(c == LINEAR ? "=INDEX(LINEST(" : "=INDEX(LOGEST(") + y + "," + x + ",TRUE,TRUE),1,3)";
  return std::string(c == LINEAR ? "=LINEARFIT(" : "=LOGFIT(") + y + "," + x + ",1,1)";
}

struct DataDoc {
  SheetDoc doc;
  SSX* ctx = doc.ctx;
  uint32_t fitCell = 0;
  DataDoc(Case c, int rows) {
    ssLoadVocabulary(ctx);
    InstallBuiltins();
    char buf[40];
    for (int row = 0; row < rows; ++row) {
      ctx->curWin->openCell = Coord{row, 0, 0};
      std::snprintf(buf, sizeof buf, "%.17g", yValue(row));
      LoadCell(ctx, buf);
      for (int v = 0; v < kVars; ++v) {
        ctx->curWin->openCell = Coord{row, int16_t(1 + v), 0};
        std::snprintf(buf, sizeof buf, "%.17g", xValue(row, v));
        LoadCell(ctx, buf);
      }
    }
    ctx->arrayEntry = 1;
    ctx->arraySel = Rng{0, 4, kFitCol, 0, kFitCol + kVars + 1, 0};
    ctx->curWin->openCell = Coord{0, kFitCol, 0};
    fitCell = LoadCell(ctx, formula(c, rows, false).c_str());
    ctx->arrayEntry = 0;
    ReCalc(ctx, 0);
  }
  // Row 0 holds the coefficients from the last variable to the first: x1's is third.
  double x1Coefficient() const { return CellPtr(ctx, GetCell(ctx, kFitCol + 2, 0, 0))->value; }
};

void runOurs(benchmark::State& state, Case c) {
  const int rows = int(state.range(0));
  DataDoc d(c, rows);
  for (auto _ : state) {
    ssMakeCellObs(d.ctx, d.fitCell, 1);
    ReCalc(d.ctx, 0);
  }
  // A fast wrong fit must not pass: x1's coefficient is 2 (LOGFIT: e to a small one).
  double a1 = d.x1Coefficient();
  if (c == LINEAR ? std::fabs(a1 - 2) > 0.01 : !(a1 > 1 && a1 < 1.1)) state.SkipWithError("wrong fit");
  state.counters["points/s"] =
      benchmark::Counter(double(rows) * kVars * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Linearfit(benchmark::State& s) { runOurs(s, LINEAR); }
void BM_Logfit(benchmark::State& s) { runOurs(s, LOG); }
BENCHMARK(BM_Linearfit)->Arg(kObs / 2)->Arg(kObs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Logfit)->Arg(kObs / 2)->Arg(kObs)->Unit(benchmark::kMillisecond);

// ---- Gnumeric on the same sheet -------------------------------------------------------

double gnumericSeconds(int caseNumber) {
  std::vector<GnumericCell> cells;
  char buf[40];
  for (int row = 0; row < kObs; ++row) {
    std::snprintf(buf, sizeof buf, "%.17g", yValue(row));
    cells.push_back({row, 0, buf});
    for (int v = 0; v < kVars; ++v) {
      std::snprintf(buf, sizeof buf, "%.17g", xValue(row, v));
      cells.push_back({row, 1 + v, buf});
    }
  }
  if (caseNumber >= 0) cells.push_back({0, kFitCol, formula(Case(caseNumber), kObs, true)});
  return GnumericRecalcSeconds("/tmp/kv_regression_bench", cells);
}

void BM_Gnumeric(benchmark::State& state) { RunGnumericCase(state, gnumericSeconds); }
BENCHMARK(BM_Gnumeric)->DenseRange(-1, 1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
