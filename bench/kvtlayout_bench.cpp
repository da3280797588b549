// The rich-text layout's speed: a 100,000-character text laid out afresh in a
// rectangle (ns a character), and in the same run laid out again after one
// insertion in its last paragraph, restarting from the line before the edit
// (ratio = incremental time / full time, to stay under 0.1).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fontlayer.h"
#include "kvtext.h"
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

std::vector<uint16_t> bigText(size_t n) {
  const std::string para =
      "The quick brown fox jumps over the lazy dog, and well-behaved words break between "
      "one another when a line runs out of room; paragraphs end with a newline.\n";
  std::vector<uint16_t> w;
  while (w.size() < n) w.insert(w.end(), para.begin(), para.end());
  w.resize(n);
  return w;
}

void makeText(Kvtext* t, const std::vector<uint16_t>& chars) {
  std::memset(t, 0, sizeof *t);
  insChars(t, chars.data(), 0, int(chars.size()));
  Point pts[5] = {{0, 0}, {6500, 0}, {6500, 2000000}, {0, 2000000}, {0, 0}};
  path p{5, 0, pts, nullptr};
  TxOutline o{1, &p};
  kvtSetBounder(t, &o, 0, 0, 0, 0, nullptr, nullptr);
}

void LayoutAndRelayoutAfterOneInsertion(benchmark::State& state) {
  useSuite();
  const auto chars = bigText(100000);
  double full = 0, again = 0;
  for (auto _ : state) {
    Kvtext t;
    makeText(&t, chars);
    auto t0 = Clock::now();
    char* err = kvtMeasuredText(&t);
    auto t1 = Clock::now();
    if (err) {
      state.SkipWithError(err);
      freeErrString(err);
      dkvtext(&t);
      return;
    }
    t.edit.trackEdits = 1;
    const uint16_t word[] = {'n', 'e', 'w', ' '};
    insChars(&t, word, t.length - 40, 4);
    auto t2 = Clock::now();
    err = kvtMeasuredText(&t);
    auto t3 = Clock::now();
    freeErrString(err);
    full += std::chrono::duration<double>(t1 - t0).count();
    again += std::chrono::duration<double>(t3 - t2).count();
    dkvtext(&t);
  }
  const double n = double(state.iterations());
  state.counters["full_ns_per_char"] = full / n / 100000 * 1e9;
  state.counters["incremental_us"] = again / n * 1e6;
  state.counters["incremental_over_full"] = full > 0 ? again / full : 0;
}
BENCHMARK(LayoutAndRelayoutAfterOneInsertion)->Unit(benchmark::kMillisecond);

}  // namespace
