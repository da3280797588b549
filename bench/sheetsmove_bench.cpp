// Speed of the spreadsheet's sort and row insert, each beside its peer in the same
// run: sorting 100,000 rows by two numeric keys against GNU sort (-s -g) of the same
// rows as CSV; inserting one row above 100,000 formula cells that read their
// neighbours against compiling those formulas again from their texts. Each benchmark
// reports its own time and the peer's as the counter "ratio".
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "cellput.h"
#include "formula.h"
#include "funcs.h"
#include "objtable.h"
#include "shared.h"
#include "sheetstore.h"
#include "sort.h"
#include "ssxinit.h"
#include "structure.h"

namespace {

using Clock = std::chrono::steady_clock;
double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

constexpr int kSortRows = 100000;
constexpr int kFormRows = 25000, kFormCols = 4;   // 100,000 formulas

// The two keys of every row: a few hundred values each, so the second key decides often.
std::vector<std::pair<double, double>> sortData() {
  std::mt19937_64 rng(11);
  std::vector<std::pair<double, double>> rows(kSortRows);
  for (auto& r : rows) r = {double(rng() % 500), double(int64_t(rng() % 100000) - 50000) / 8};
  return rows;
}

// Sheets of 32,767 rows at most: the rows go down the first sheets' columns A and B.
SSX* sortDoc(const std::vector<std::pair<double, double>>& rows) {
  SSX* ctx = initSS(0);
  ssLoadVocabulary(ctx);
  for (int i = 0; i < kSortRows; ++i) {
    const Coord a{i % 25000, 0, int16_t(i / 25000)}, b{i % 25000, 1, int16_t(i / 25000)};
    PutCell(ctx, 2, &a, SS_KIND_NUMBER, rows[size_t(i)].first, 0, 0, 0);
    PutCell(ctx, 2, &b, SS_KIND_NUMBER, rows[size_t(i)].second, 0, 0, 0);
  }
  return ctx;
}

void BM_SortTwoNumericKeys(benchmark::State& state) {
  const auto rows = sortData();
  char path[] = "/tmp/sortbenchXXXXXX";
  const int fd = mkstemp(path);
  {
    std::string csv;
    char line[64];
    for (const auto& r : rows) {
      std::snprintf(line, sizeof line, "%.17g,%.17g\n", r.first, r.second);
      csv += line;
    }
    if (write(fd, csv.data(), csv.size()) != ssize_t(csv.size())) state.SkipWithError("cannot write the CSV");
    close(fd);
  }
  const std::string command = std::string("LC_ALL=C sort -s -t, -k1,1g -k2,2g ") + path + " > /dev/null";
  double ours = 0, peer = 0;
  for (auto _ : state) {
    // Four sheets of 25,000 rows: the same 100,000 rows, sorted a sheet at a time.
    SSX* ctx = sortDoc(rows);
    auto a = Clock::now();
    for (int s = 0; s < 4; ++s) {
      const Rng r{0, 24999, 0, int16_t(s), 1, int16_t(s)};
      SortRange(ctx, &r, 1, 0, 1, -1, 1, 1, 1, 0);
    }
    auto b = Clock::now();
    if (std::system(command.c_str()) != 0) state.SkipWithError("sort failed");
    auto c = Clock::now();
    ours += seconds(a, b);
    peer += seconds(b, c);
    ssFreeSSXObj(ctx);
  }
  unlink(path);
  state.counters["ratio"] = ours / peer;
}
BENCHMARK(BM_SortTwoNumericKeys)->Unit(benchmark::kMillisecond)->Iterations(3);

// Column A numbers; columns B..E formulas adding the cell to the left and the one above.
SSX* formulaDoc(std::vector<std::string>* texts) {
  SSX* ctx = initSS(0);
  ssLoadVocabulary(ctx);
  char text[64];
  for (int row = 0; row < kFormRows; ++row) {
    const Coord a{row, 0, 0};
    PutCell(ctx, 2, &a, SS_KIND_NUMBER, row, 0, 0, 0);
    for (int col = 1; col <= kFormCols; ++col) {
      std::snprintf(text, sizeof text, "=%c%d+%c%d", 'A' + col - 1, row + 1, 'A' + col, row > 0 ? row : 1);
      if (texts) texts->push_back(text);
      int msg = 0, pos = 0;
      const uint32_t form = GetExp(ctx, text, col, row, 0, &msg, &pos);
      const Coord at{row, int16_t(col), 0};
      PutCell(ctx, 2, &at, SS_KIND_FORM_NUM, 0, form, 0, 0);
    }
  }
  return ctx;
}

void BM_InsertRowAboveFormulas(benchmark::State& state) {
  double ours = 0, peer = 0;
  for (auto _ : state) {
    std::vector<std::string> texts;
    SSX* ctx = formulaDoc(&texts);
    const Rng first{0, 0, 0, 0, 701, 0};
    auto a = Clock::now();
    InsertRows(ctx, &first, 1);
    auto b = Clock::now();
    size_t i = 0;
    for (int row = 0; row < kFormRows; ++row)
      for (int col = 1; col <= kFormCols; ++col) {
        int msg = 0, pos = 0;
        const uint32_t form = GetExp(ctx, texts[i++].data(), col, row + 1, 0, &msg, &pos);
        form_in_use(ctx, form);
        formfree(ctx, form);
      }
    auto c = Clock::now();
    ours += seconds(a, b);
    peer += seconds(b, c);
    ssFreeSSXObj(ctx);
  }
  state.counters["ratio"] = ours / peer;
}
BENCHMARK(BM_InsertRowAboveFormulas)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
