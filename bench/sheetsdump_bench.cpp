// Speed of the spreadsheet dump: a document of 1,000,000 cells (numbers, texts and
// one shared formula down a column, over 10 sheets) written to the kept write
// buffer and read back from memory. Reports bytes per second of dump text each way
// and the heap the loaded document holds per cell. A second pair of documents puts
// the load of 100,000 cells that share one formula beside the load of numbers only.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "cellput.h"
#include "dumpline.h"
#include "dumpread.h"
#include "dumpwrite.h"
#include "funcs.h"
#include "shared.h"
#include "sheetstore.h"
#include "ssxinit.h"

namespace {

constexpr int kSheets = 10, kRows = 1000, kCols = 100;   // 1,000,000 cells

size_t heapInUse() { return mallinfo2().uordblks; }

SSX* filledDocument() {
  SSX* ctx = initSS(0);
  ssLoadVocabulary(ctx);
  char text[32];
  for (int s = 0; s < kSheets; ++s)
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kCols; ++c) {
        Coord at{r, int16_t(c), int16_t(s)};
        if (c % 10 == 9) {
          std::snprintf(text, sizeof text, "item %d.%d", r, c);
          PutCell(ctx, 2, &at, SS_KIND_TEXT, 0, mkshared(ctx, text), 0, 0);
        } else if (c == 0 && r > 0) {
          ctx->curWin->openCell = at;
          LoadCell(ctx, "=B1+1");
        } else {
          PutCell(ctx, 2, &at, SS_KIND_NUMBER, r * 1000.0 + c + 0.25, 0, 0, 0);
        }
      }
  return ctx;
}

std::string dumpText(SSX* ctx) {
  SSDumpWriter& w = ssDumpWriter();
  w.keepBuffer = true;
  DumpPellum(ctx, 5.0, nullptr, SS_DUMP_NORMAL, SS_DUMP_LINE_LENGTH, 0);
  w.keepBuffer = false;
  std::string text(w.buffer.data, size_t(w.buffer.length));
  ssFreeWriteBuf(ctx, &w.buffer);
  return text;
}

void BM_DumpWrite(benchmark::State& state) {
  SSX* ctx = filledDocument();
  size_t bytes = 0;
  for (auto _ : state) {
    SSDumpWriter& w = ssDumpWriter();
    w.keepBuffer = true;
    DumpPellum(ctx, 5.0, nullptr, SS_DUMP_NORMAL, SS_DUMP_LINE_LENGTH, 0);
    w.keepBuffer = false;
    bytes = size_t(w.buffer.length);
    ssFreeWriteBuf(ctx, &w.buffer);
  }
  state.SetBytesProcessed(int64_t(bytes) * state.iterations());
  state.counters["MB"] = double(bytes) / 1e6;
  ssFreeSSXObj(ctx);
}
BENCHMARK(BM_DumpWrite)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DumpRead(benchmark::State& state) {
  SSX* source = filledDocument();
  const std::string text = dumpText(source);
  ssFreeSSXObj(source);
  double perCell = 0;
  for (auto _ : state) {
    state.PauseTiming();
    SSX* ctx = initSS(0);
    ssLoadVocabulary(ctx);
    const size_t before = heapInUse();
    state.ResumeTiming();
    ssSetReadText(ctx, text.data(), text.size());
    LoadPellum(ctx, nullptr, 0, 0, 0);
    state.PauseTiming();
    perCell = double(heapInUse() - before) / (kSheets * kRows * kCols);
    ssFreeSSXObj(ctx);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(int64_t(text.size()) * state.iterations());
  state.counters["heap_per_cell"] = perCell;
  state.counters["MB"] = double(text.size()) / 1e6;
}
BENCHMARK(BM_DumpRead)->Unit(benchmark::kMillisecond)->Iterations(3);

// 1,000,000 numbers over 10 sheets; with formulaEvery, every formulaEvery-th cell of
// a row holds the same relative formula instead, so that all of them share one
// compiled formula and the dump names it by number after its first line.
SSX* numbersDocument(int formulaEvery) {
  SSX* ctx = initSS(0);
  ssLoadVocabulary(ctx);
  for (int s = 0; s < kSheets; ++s)
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kCols; ++c) {
        Coord at{r, int16_t(c), int16_t(s)};
        if (formulaEvery && c % formulaEvery == 0) {
          // The cell to the right, plus one: the same formula relative to each cell.
          char formula[32];
          const int right = c + 1;
          if (right < 26) std::snprintf(formula, sizeof formula, "=%c%d+1", 'A' + right, r + 1);
          else std::snprintf(formula, sizeof formula, "=%c%c%d+1", 'A' + right / 26 - 1, 'A' + right % 26, r + 1);
          ctx->curWin->openCell = at;
          LoadCell(ctx, formula);
        } else {
          PutCell(ctx, 2, &at, SS_KIND_NUMBER, r * 1000.0 + c + 0.25, 0, 0, 0);
        }
      }
  return ctx;
}

std::string numbersDump(int formulaEvery) {
  SSX* ctx = numbersDocument(formulaEvery);
  std::string text = dumpText(ctx);
  ssFreeSSXObj(ctx);
  return text;
}

double loadSeconds(const std::string& text) {
  SSX* ctx = initSS(0);
  ssLoadVocabulary(ctx);
  const auto start = std::chrono::steady_clock::now();
  ssSetReadText(ctx, text.data(), text.size());
  LoadPellum(ctx, nullptr, 0, 0, 0);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  ssFreeSSXObj(ctx);
  return took.count();
}

// The time is the shared-formula load's; the counters give both loads of the same
// iteration and their ratio.
void BM_DumpReadSharedFormulas(benchmark::State& state) {
  const std::string numbers = numbersDump(0), shared = numbersDump(10);
  double numbersTime = 0, sharedTime = 0;
  for (auto _ : state) {
    numbersTime = loadSeconds(numbers);
    sharedTime = loadSeconds(shared);
    state.SetIterationTime(sharedTime);
  }
  state.counters["numbers_ms"] = numbersTime * 1e3;
  state.counters["shared_ms"] = sharedTime * 1e3;
  state.counters["ratio"] = sharedTime / numbersTime;
  state.counters["numbers_MB"] = double(numbers.size()) / 1e6;
  state.counters["shared_MB"] = double(shared.size()) / 1e6;
}
BENCHMARK(BM_DumpReadSharedFormulas)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
