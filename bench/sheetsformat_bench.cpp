// Speed of number formatting and of the undo journal, each beside its peer in the
// same run: FmtNumber at two decimals over 1,000,000 values against snprintf
// ("%.2f") on the same values; journalling a step of 200,000 cells against write()
// of the same bytes; and the replay of that step against the puts that made it.
// Each benchmark reports its own time and the peer's as the counter "ratio".
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "cellput.h"
#include "funcs.h"
#include "numfmt.h"
#include "objtable.h"
#include "sheetstore.h"
#include "ssxinit.h"
#include "undo.h"

namespace {

using Clock = std::chrono::steady_clock;
double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

constexpr int kValues = 1000000, kCells = 200000, kCols = 100;

const std::vector<double>& values() {
  static const std::vector<double> v = [] {
    std::mt19937_64 rng(7);
    std::vector<double> out(kValues);
    for (double& x : out) x = double(int64_t(rng() % 2000000000) - 1000000000) / 997.0;
    return out;
  }();
  return v;
}

void BM_FmtNumberFixed2(benchmark::State& state) {
  const NumFmtSymbols sym;
  char out[64];
  size_t sink = 0;
  double ours = 0, peer = 0;
  for (auto _ : state) {
    auto a = Clock::now();
    for (double x : values()) {
      FmtNumber(sym, x, 3, 2, out, sizeof out, 0);
      sink += size_t(out[0]);
    }
    auto b = Clock::now();
    for (double x : values()) {
      std::snprintf(out, sizeof out, "%.2f", x);
      sink += size_t(out[0]);
    }
    auto c = Clock::now();
    ours += seconds(a, b);
    peer += seconds(b, c);
  }
  benchmark::DoNotOptimize(sink);
  state.counters["ratio"] = ours / peer;
  state.counters["ours_ns_per_value"] = ours * 1e9 / double(state.iterations()) / kValues;
}
BENCHMARK(BM_FmtNumberFixed2)->Unit(benchmark::kMillisecond);

SSX* filled() {
  SSX* ctx = initSS(0);
  ssLoadVocabulary(ctx);
  for (int i = 0; i < kCells; ++i) {
    const Coord at{i / kCols, int16_t(i % kCols), 0};
    PutCell(ctx, 2, &at, SS_KIND_NUMBER, i + 0.5, 0, 0, 0);
  }
  return ctx;
}

void BM_JournalStep(benchmark::State& state) {
  SSX* ctx = filled();
  double ours = 0, peer = 0;
  std::string bytes;
  for (auto _ : state) {
    auto a = Clock::now();
    UndoStart(ctx, 1);
    for (int i = 0; i < kCells; ++i) {
      const Coord at{i / kCols, int16_t(i % kCols), 0};
      NoteCell(ctx, &at, CellPtr(ctx, GetCell(ctx, at.col, at.row, 0)));
    }
    UndoEnd(ctx);
    auto b = Clock::now();
    // The same bytes written by the same number of buffer-sized writes.
    state.PauseTiming();
    bytes.assign(size_t(ctx->undoLength), 'j');
    char path[] = "/tmp/journalpeerXXXXXX";
    const int fd = mkstemp(path);
    state.ResumeTiming();
    auto c = Clock::now();
    for (size_t at = 0; at < bytes.size(); at += UNDO_BUF_BYTES)
      if (write(fd, bytes.data() + at, std::min<size_t>(UNDO_BUF_BYTES, bytes.size() - at)) < 0) break;
    auto e = Clock::now();
    state.PauseTiming();
    close(fd);
    unlink(path);
    state.ResumeTiming();
    ours += seconds(a, b);
    peer += seconds(c, e);
  }
  state.counters["ratio"] = ours / peer;
  state.counters["journal_bytes"] = double(ctx->undoLength);
  ssFreeSSXObj(ctx);
}
BENCHMARK(BM_JournalStep)->Unit(benchmark::kMillisecond);

void BM_ReplayStep(benchmark::State& state) {
  SSX* ctx = filled();
  double ours = 0, peer = 0;
  for (auto _ : state) {
    auto a = Clock::now();
    UndoStart(ctx, 1);
    for (int i = 0; i < kCells; ++i) {
      const Coord at{i / kCols, int16_t(i % kCols), 0};
      PutCell(ctx, 2, &at, SS_KIND_NUMBER, -i, 0, 0, 0);
    }
    UndoEnd(ctx);
    auto b = Clock::now();
    Undo(ctx);
    auto c = Clock::now();
    peer += seconds(a, b);
    ours += seconds(b, c);
  }
  state.counters["ratio"] = ours / peer;
  ssFreeSSXObj(ctx);
}
BENCHMARK(BM_ReplayStep)->Unit(benchmark::kMillisecond);

}  // namespace
