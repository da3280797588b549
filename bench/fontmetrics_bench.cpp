// The font layer's speed: reading the 35 URW AFM files of the base font set, against
// python3-fonttools' afmLib reading the same files in the same run (ratio = peer
// time / ours); and a cached character look-up at a size beside a plain array read
// of the same boxes (ratio = look-up time / array time), over the printable ASCII
// characters, which all have ink (a box that scales to width 0 is scaled on every use).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fontlayer.h"
#include "suitedirs.h"

namespace {

using Clock = std::chrono::steady_clock;

void useSuite() {
  static bool done = false;
  if (done) return;
  RuveCorvexDir = const_cast<char*>(KV_TEXTFONTS_SUITE);
  setenv("HOME", "/nonexistent-home", 1);
  int flag = 0;
  kvtInitFonts(&flag);
  done = true;
}

// Seconds per pass of afmLib over the 35 files: the best of five passes, timed
// inside the interpreter so that its start-up is not counted.
double peerSecondsPerPass() {
  std::string files;
  for (const char* n : kvBaseFontSet) {
    char* p = kvFontmetricsPathname(n);
    files += std::string("'") + p + "',";
    std::free(p);
  }
  std::string cmd = "/usr/bin/python3 -c \"import time; from fontTools import afmLib; fs=[" + files +
                    "]; best=min((lambda t: [afmLib.AFM(f) for f in fs] and time.perf_counter()-t)(time.perf_counter())"
                    " for _ in range(5)); print(best)\"";
  FILE* p = popen(cmd.c_str(), "r");
  double s = 0;
  if (!p || std::fscanf(p, "%lf", &s) != 1) s = 0;
  if (p) pclose(p);
  return s;
}

void ReadBaseSetAfm(benchmark::State& state) {
  useSuite();
  const double peer = peerSecondsPerPass();
  double ours = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    for (const char* n : kvBaseFontSet) {
      TargetMetrics* tm = nullptr;
      int size = 0;
      if (!getAfmMetrics(n, &tm, &size, "latin1.enc")) state.SkipWithError(n);
      benchmark::DoNotOptimize(tm);
      void* d = tm;
      freeTargetMetrics(&d);
    }
    ours += std::chrono::duration<double>(Clock::now() - t0).count();
  }
  ours /= double(state.iterations());
  state.counters["peer_ms"] = peer * 1e3;
  state.counters["ours_ms"] = ours * 1e3;
  state.counters["peer_over_ours"] = ours > 0 ? peer / ours : 0;
}
BENCHMARK(ReadBaseSetAfm)->Unit(benchmark::kMillisecond);

void CachedCharStructBesideArray(benchmark::State& state) {
  useSuite();
  TargetFontMetrics* t = nullptr;
  if (!kvGetTargetFontMetrics300("Times", 0, 0, 120000, &t)) {
    state.SkipWithError("no Times metrics");
    return;
  }
  std::vector<XCharStruct> plain(256);
  for (int c = 0; c < 256; c++) plain[c] = *targetCharStruct(static_cast<unsigned short>(c), t);  // fills the cache
  constexpr int kRounds = 2000;
  double cached = 0, array = 0;
  for (auto _ : state) {
    long sum = 0;
    auto t0 = Clock::now();
    for (int r = 0; r < kRounds; r++)
      for (int c = 32; c < 127; c++) sum += targetCharStruct(static_cast<unsigned short>(c), t)->width;
    auto t1 = Clock::now();
    for (int r = 0; r < kRounds; r++)
      for (int c = 32; c < 127; c++) {
        benchmark::DoNotOptimize(plain.data());
        sum += plain[c].width;
      }
    auto t2 = Clock::now();
    benchmark::DoNotOptimize(sum);
    cached += std::chrono::duration<double>(t1 - t0).count();
    array += std::chrono::duration<double>(t2 - t1).count();
  }
  const double lookups = double(state.iterations()) * kRounds * 95;
  state.counters["cached_ns"] = cached / lookups * 1e9;
  state.counters["array_ns"] = array / lookups * 1e9;
  state.counters["cached_over_array"] = array > 0 ? cached / array : 0;
}
BENCHMARK(CachedCharStructBesideArray);

}  // namespace
