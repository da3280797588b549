// The task main's conversion against Gnumeric's, and the cell display text against
// the C library's, each on the same input in the same run.
//
// TaskConversion: a 100,000-cell workbook (numbers in several styles, texts, formulas)
// is written as Gnumeric XML and, through ssconvert's SYLK and sheetimp, as a dump;
// then "kvhost run libsheet.so -w" of the dump and "ssconvert" of the workbook to
// text are timed (best of five each, run in turn). ratio = ssconvert / kvhost (target >= 3).
// DisplayText: ssNewDspStr over 1,000,000 numbers against snprintf("%.15g") of the
// same numbers (on the screen, in a field of 12). ratio = ssNewDspStr / snprintf
// (target <= 3).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "cellput.h"
#include "entrysvc.h"
#include "gnumeric.h"
#include "sheetstore.h"
#include "ssxinit.h"

namespace {

double seconds(const std::string& command) {
  const auto start = std::chrono::steady_clock::now();
  if (std::system(command.c_str()) != 0) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The best of five runs of each command, the two run in turn so that both meet the
// same load of the machine; -1 when a run failed.
std::pair<double, double> bestOfBoth(const std::string& first, const std::string& second) {
  double a = -1, b = -1;
  for (int i = 0; i < 5; ++i) {
    const double ta = seconds(first), tb = seconds(second);
    if (ta < 0 || tb < 0) return {-1, -1};
    if (a < 0 || ta < a) a = ta;
    if (b < 0 || tb < b) b = tb;
  }
  return {a, b};
}

void TaskConversion(benchmark::State& state) {
  if (!GnumericAvailable()) {
    state.SkipWithError("ssconvert is not installed");
    return;
  }
  // A folder of this run's own: other runs of the bench may be under way beside it.
  std::string dir = "/tmp/sstask_benchXXXXXX";
  if (!mkdtemp(dir.data())) {
    state.SkipWithError("no scratch folder");
    return;
  }
  std::vector<GnumericCell> cells;
  constexpr int kRows = 10000, kCols = 10;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) {
      std::string entry;
      switch (c % 5) {
        case 0: entry = std::to_string(r * 7 + c); break;
        case 1: entry = std::to_string(r) + "." + std::to_string(c * 13 % 100); break;
        case 2: entry = "item " + std::to_string(r); break;
        case 3: entry = "=A" + std::to_string(r + 1) + "*2"; break;
        default: entry = "=B" + std::to_string(r + 1) + "+A" + std::to_string(r + 1); break;
      }
      cells.push_back({r, c, entry});
    }
  const std::string xml = dir + "/book.xml", slk = dir + "/book.slk", ks = dir + "/book.ks";
  const std::string bin = KV_BIN_DIR, lib = KV_LIB_DIR;
  if (!GnumericWriteWorkbook(xml, cells) ||
      seconds("ssconvert -T Gnumeric_sylk:sylk " + xml + " " + slk + " >/dev/null 2>&1") < 0 ||
      seconds(bin + "/sheetimp -z -X" + bin + "/sheets.strfl -a" + ks + " -s" + slk) < 0) {
    state.SkipWithError("the fixture could not be made");
    return;
  }
  double ours = 0, peer = 0;
  for (auto _ : state) {
    std::tie(ours, peer) = bestOfBoth(bin + "/kvhost run " + lib + "/libsheet.so -w " + dir + "/out.kw -f " + ks,
                                      "ssconvert -T Gnumeric_stf:stf_csv " + xml + " " + dir + "/out.txt >/dev/null 2>&1");
    if (ours < 0 || peer < 0) state.SkipWithError("a run failed");
  }
  state.counters["kvhost_s"] = ours;
  state.counters["ssconvert_s"] = peer;
  state.counters["ratio"] = ours > 0 ? peer / ours : 0;
  std::printf("TaskConversion: kvhost %.3f s, ssconvert %.3f s, ssconvert/kvhost %.2f (target >= 3)\n", ours, peer,
              ours > 0 ? peer / ours : 0);
  if (!std::getenv("KV_KEEP_TEMP")) std::system(("rm -rf " + dir).c_str());
}
BENCHMARK(TaskConversion)->Iterations(1)->Unit(benchmark::kSecond);

void DisplayText(benchmark::State& state) {
  SSX* ctx = initSS(0);
  const Coord at{0, 0, 0};
  const uint32_t id = PutCell(ctx, 2, &at, SS_KIND_NUMBER, 1.0, 0, 0, 0);
  constexpr int kNumbers = 1000000;
  std::vector<double> values(kNumbers);
  for (int i = 0; i < kNumbers; ++i) values[size_t(i)] = (i % 2 ? -1.0 : 1.0) * (i * 1.37 + i % 97) / (1 + i % 13);
  char out[1097];
  double ours = 0, peer = 0;
  size_t sink = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    for (double v : values) {
      CellPtr(ctx, id)->value = v;
      ssNewDspStr(ctx, id, nullptr, 12, out, 1, 0);
      sink += size_t(out[0]);
    }
    ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    start = std::chrono::steady_clock::now();
    for (double v : values) {
      std::snprintf(out, sizeof out, "%.15g", v);
      sink += size_t(out[0]);
    }
    peer = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  benchmark::DoNotOptimize(sink);
  state.counters["ssNewDspStr_s"] = ours;
  state.counters["snprintf_s"] = peer;
  state.counters["ratio"] = peer > 0 ? ours / peer : 0;
  std::printf("DisplayText: ssNewDspStr %.3f s, snprintf %.3f s, ratio %.2f (target <= 3)\n", ours, peer,
              peer > 0 ? ours / peer : 0);
  ssFreeSSXObj(ctx);
}
BENCHMARK(DisplayText)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
