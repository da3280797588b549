// Speed of the delimited text import: a generated 20 MB CSV (numbers, texts,
// quoted texts with commas) imported into a sheet, beside ssconvert converting the
// same CSV to a Gnumeric workbook in the same run. Reports both times and the ratio.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "funcs.h"
#include "processtime.h"
#include "ssxinit.h"
#include "textimport.h"

namespace {

std::string Csv() {
  static const std::string path = [] {
    const std::string p = "/tmp/kvtextimport-bench-" + std::to_string(getpid()) + ".csv";
    std::ofstream out(p, std::ios::binary);
    size_t bytes = 0;
    char line[256];
    for (int row = 0; bytes < 20'000'000 && row < 32000; ++row) {
      for (int col = 0; col < 78; col += 6) {
        const int n = std::snprintf(line, sizeof line, "%d,%.3f,item %d,\"Smith, %d\",%d,text%s", row * 78 + col,
                                    row * 0.25 + col, col, row, -row, col + 6 < 78 ? "," : "\n");
        out.write(line, n);
        bytes += size_t(n);
      }
    }
    return p;
  }();
  return path;
}

void BM_DelimitedImportBesideSsconvert(benchmark::State& state) {
  const std::string csv = Csv();
  const std::string target = csv + ".gnumeric";
  double ours = 0;
  for (auto _ : state) {
    SSX* ctx = initSS(0);
    ssLoadVocabulary(ctx);
    const auto start = std::chrono::steady_clock::now();
    ImportDelimited(ctx, csv.c_str(), 1, 0, ",", "\"", SS_RUN_EACH);
    ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ssFreeSSXObj(ctx);
  }
  const double peer = Best({"ssconvert", csv, target}, true);
  std::remove(target.c_str());
  std::ifstream in(csv, std::ios::binary | std::ios::ate);
  state.counters["MB"] = double(in.tellg()) / 1e6;
  state.counters["ours_s"] = ours;
  state.counters["ssconvert_s"] = peer;
  state.counters["ours_over_ssconvert"] = ours / peer;
}
BENCHMARK(BM_DelimitedImportBesideSsconvert)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
