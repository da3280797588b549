// Speed and memory of the sheet store: 1,000,000 number cells and 100,000 text cells
// (every text distinct, the costly case for the shared-text hash) over 10 sheets, put
// and read back. Reports the time per cell and the heap bytes per number cell
// (record, object-table entry and row slot together). Also the compilation of a
// generated sheet of 200,000 formulas, in formulas per second of parse.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cellput.h"
#include "formula.h"
#include "funcs.h"
#include "objtable.h"
#include "shared.h"
#include "sheetstore.h"
#include "ssxinit.h"

namespace {

constexpr int kSheets = 10, kRows = 1000, kNumCols = 100, kTextCols = 10;

size_t heapInUse() { return mallinfo2().uordblks; }

void fillNumbers(SSX* ctx) {
  for (int s = 0; s < kSheets; ++s)
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kNumCols; ++c) {
        Coord at{r, int16_t(c), int16_t(s)};
        PutCell(ctx, 2, &at, SS_KIND_NUMBER, r * 1000.0 + c, 0, 0, 0);
      }
}

void fillTexts(SSX* ctx) {
  char text[32];
  for (int s = 0; s < kSheets; ++s)
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kTextCols; ++c) {
        Coord at{r, int16_t(kNumCols + c), int16_t(s)};
        std::snprintf(text, sizeof text, "t%d.%d", s, r * kTextCols + c);
        PutCell(ctx, 2, &at, SS_KIND_TEXT, 0, mkshared(ctx, text), 0, 0);
      }
}

double readAll(SSX* ctx) {
  double sum = 0;
  for (int s = 0; s < kSheets; ++s)
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kNumCols + kTextCols; ++c)
        if (uint32_t id = GetCell(ctx, c, r, s)) sum += CellPtr(ctx, id)->value + CellPtr(ctx, id)->content;
  return sum;
}

// Formulas of a filled-down sheet: references relative to their row, so many share a
// stream, with constants that vary so that many do not.
constexpr int kFormulas = 200000;
std::vector<std::string> formulaTexts() {
  std::vector<std::string> texts;
  texts.reserve(kFormulas);
  char t[128];
  for (int i = 0; i < kFormulas; ++i) {
    int r = i % 30000 + 1, k = i % 97;
    switch (i % 4) {
      case 0: std::snprintf(t, sizeof t, "+A%d*B%d+SUM(C%d..E%d)/%d", r, r, r, r, k + 2); break;
      case 1: std::snprintf(t, sizeof t, "+IF(A%d>%d,B%d-C%d,\"none\")", r, k, r, r); break;
      case 2: std::snprintf(t, sizeof t, "+ROUND($F$1*A%d*1.%02d,2) ;rate", r, k); break;
      default: std::snprintf(t, sizeof t, "+AVG(A%d..D%d)-MAX(B%d,%d.5)", r, r + 5, r, k); break;
    }
    texts.emplace_back(t);
  }
  return texts;
}

void BM_CompileFormulas(benchmark::State& state) {
  const std::vector<std::string> texts = formulaTexts();
  std::vector<std::vector<char>> work(texts.size());
  for (auto _ : state) {
    state.PauseTiming();
    SSX* ctx = initSS(0);
    ssLoadVocabulary(ctx);
    for (size_t i = 0; i < texts.size(); ++i)
      work[i].assign(texts[i].c_str(), texts[i].c_str() + texts[i].size() + 1);
    state.ResumeTiming();
    int msg = 0, pos = 0, failed = 0;
    for (size_t i = 0; i < work.size(); ++i) {
      uint32_t id = GetExp(ctx, work[i].data(), 6, int(i % 30000), 0, &msg, &pos);
      failed += id == 0;
    }
    state.counters["failed"] = failed;
    state.PauseTiming();
    ssFreeSSXObj(ctx);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kFormulas);
}
BENCHMARK(BM_CompileFormulas)->Unit(benchmark::kMillisecond);

void BM_PutNumbers(benchmark::State& state) {
  for (auto _ : state) {
    SSX* ctx = initSS(0);
    size_t before = heapInUse();
    fillNumbers(ctx);
    state.counters["bytes_per_number_cell"] = double(heapInUse() - before) / (kSheets * kRows * kNumCols);
    state.PauseTiming();
    ssFreeSSXObj(ctx);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kSheets * kRows * kNumCols);
}
BENCHMARK(BM_PutNumbers)->Unit(benchmark::kMillisecond);

void BM_PutTexts(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    SSX* ctx = initSS(0);
    state.ResumeTiming();
    fillTexts(ctx);
    state.PauseTiming();
    ssFreeSSXObj(ctx);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kSheets * kRows * kTextCols);
}
BENCHMARK(BM_PutTexts)->Unit(benchmark::kMillisecond);

void BM_ReadAll(benchmark::State& state) {
  SSX* ctx = initSS(0);
  fillNumbers(ctx);
  fillTexts(ctx);
  for (auto _ : state) benchmark::DoNotOptimize(readAll(ctx));
  state.SetItemsProcessed(state.iterations() * kSheets * kRows * (kNumCols + kTextCols));
  ssFreeSSXObj(ctx);
}
BENCHMARK(BM_ReadAll)->Unit(benchmark::kMillisecond);

}  // namespace


