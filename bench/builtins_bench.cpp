// The list and lookup built-ins over 1,000,000 cells, beside Gnumeric's ssconvert
// --recalc of the same sheet in the same run. The data are 32 columns of 31,250 rows
// (a sheet here has 32,767 rows), each cell a distinct number ascending down every
// column. SUM and AVG read the whole block in one formula; VLOOKUP and MATCH run one
// formula per column, each an exact search for the column's last value, so together
// they examine every cell. The half-size block (15,625 rows) shows the time is linear
// in the cells read. Gnumeric's figure is its time for the workbook with 20 copies of
// the formulas, less its time for the same workbook without them, divided by 20 (one
// copy is lost in the noise of loading the million cells).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "builtins.h"
#include "cellput.h"
#include "funcs.h"
#include "gnumeric.h"
#include "gnumericbench.h"
#include "objtable.h"
#include "recalc.h"
#include "refstr.h"
#include "sheetdoc.h"
#include "sheetstore.h"

namespace {

constexpr int kRows = 31250, kCols = 32;

// Column letters as the spreadsheet writes them (A..ZZ); Gnumeric reads the same.
std::string cellName(int col, int row) {
  char letters[40];
  getcolstr(nullptr, letters, col);
  return letters + std::to_string(row + 1);
}
double datum(int row, int col) { return double(row) * kCols + col + 1; }

enum Case { SUM, AVG, VLOOKUP, MATCH };

// The formulas of a case over the first rows rows, in this engine's syntax (sep "..")
// or Gnumeric's (sep ":").
std::vector<std::string> formulas(Case c, int rows, const char* sep, bool gnumeric) {
  const std::string block = "A1" + std::string(sep) + cellName(kCols - 1, rows - 1);
  switch (c) {
    case SUM: return {"=SUM(" + block + ")"};
    case AVG: return {std::string(gnumeric ? "=AVERAGE(" : "=AVG(") + block + ")"};
    default: break;
  }
  std::vector<std::string> out;
  for (int k = 0; k < kCols; ++k) {
    const std::string key = std::to_string(int(datum(rows - 1, k)));
    const std::string first = cellName(k, 0);
    if (c == VLOOKUP)
      out.push_back("=VLOOKUP(" + key + ", " + first + sep + cellName(k + 1, rows - 1) +
                    (gnumeric ? ", 2, FALSE)" : ", 1, 0)"));
    else
      out.push_back("=MATCH(" + key + ", " + first + sep + cellName(k, rows - 1) + ", 0)");
  }
  return out;
}

// The formula cells stand in column AK (36) from row 1 down.
constexpr int kFormulaCol = 36;

struct DataDoc {
  SheetDoc doc;
  SSX* ctx = doc.ctx;
  std::vector<uint32_t> formulaCells;
  DataDoc(Case c, int rows) {
    ssLoadVocabulary(ctx);
    InstallBuiltins();
    char buf[32];
    for (int col = 0; col < kCols; ++col)
      for (int row = 0; row < rows; ++row) {
        ctx->curWin->openCell = Coord{row, int16_t(col), 0};
        std::snprintf(buf, sizeof buf, "%.0f", datum(row, col));
        LoadCell(ctx, buf);
      }
    int row = 0;
    for (const std::string& f : formulas(c, rows, "..", false)) {
      ctx->curWin->openCell = Coord{row++, int16_t(kFormulaCol), 0};
      formulaCells.push_back(LoadCell(ctx, f.c_str()));
    }
    ReCalc(ctx, 0);
  }
  double value(int i) const { return CellPtr(ctx, formulaCells[size_t(i)])->value; }
};

void runOurs(benchmark::State& state, Case c) {
  const int rows = int(state.range(0));
  DataDoc d(c, rows);
  for (auto _ : state) {
    for (uint32_t id : d.formulaCells) ssMakeCellObs(d.ctx, id, 1);
    ReCalc(d.ctx, 0);
  }
  // Every case has a known answer: check it so a fast wrong result cannot pass.
  const double n = double(kCols) * rows;   // the block holds 1..n
  double want = c == SUM ? n * (n + 1) / 2 : c == AVG ? (n + 1) / 2 : c == MATCH ? rows : datum(rows - 1, 1);
  if (want >= 0 && d.value(0) != want) state.SkipWithError("wrong result");
  state.counters["cells/s"] = benchmark::Counter(n * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Sum(benchmark::State& s) { runOurs(s, SUM); }
void BM_Avg(benchmark::State& s) { runOurs(s, AVG); }
void BM_Vlookup(benchmark::State& s) { runOurs(s, VLOOKUP); }
void BM_Match(benchmark::State& s) { runOurs(s, MATCH); }
BENCHMARK(BM_Sum)->Arg(kRows / 2)->Arg(kRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Avg)->Arg(kRows / 2)->Arg(kRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Vlookup)->Arg(kRows / 2)->Arg(kRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Match)->Arg(kRows / 2)->Arg(kRows)->Unit(benchmark::kMillisecond);

// ---- Gnumeric on the same sheet -------------------------------------------------------

constexpr int kGnumericCopies = 20;

std::vector<GnumericCell> gnumericCells(int caseNumber) {
  std::vector<GnumericCell> cells;
  cells.reserve(size_t(kRows) * kCols + kCols);
  char buf[32];
  for (int col = 0; col < kCols; ++col)
    for (int row = 0; row < kRows; ++row) {
      std::snprintf(buf, sizeof buf, "%.0f", datum(row, col));
      cells.push_back({row, col, buf});
    }
  if (caseNumber >= 0)
    for (int copy = 0; copy < kGnumericCopies; ++copy) {
      int row = 0;
      for (const std::string& f : formulas(Case(caseNumber), kRows, ":", true))
        cells.push_back({row++, kFormulaCol + copy, f});
    }
  return cells;
}

double gnumericSeconds(int caseNumber) {
  return GnumericRecalcSeconds("/tmp/kv_builtins_bench", gnumericCells(caseNumber));
}

// state.range(0): -1 the data alone, else the case; per copy, the formulas' share.
void BM_Gnumeric(benchmark::State& state) {
  RunGnumericCase(state, gnumericSeconds);
  auto found = state.counters.find("formulas_s");
  if (found != state.counters.end())
    state.counters["per_copy_ms"] = double(found->second) / kGnumericCopies * 1000;
}
BENCHMARK(BM_Gnumeric)->DenseRange(-1, 3)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
