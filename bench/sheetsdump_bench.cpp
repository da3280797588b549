// Speed of the spreadsheet dump: a document of 1,000,000 cells (numbers, texts and
// one shared formula down a column, over 10 sheets) written to the kept write
// buffer and read back from memory. Reports bytes per second of dump text each way
// and the heap the loaded document holds per cell.
#include <benchmark/benchmark.h>
#include <malloc.h>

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

}  // namespace
