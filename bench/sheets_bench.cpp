// Speed and memory of the sheet store: 1,000,000 number cells and 100,000 text cells
// (every text distinct, the costly case for the shared-text hash) over 10 sheets, put
// and read back. Reports the time per cell and the heap bytes per number cell
// (record, object-table entry and row slot together).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>

#include "cellput.h"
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


