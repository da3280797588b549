// Speed of the database extract, each beside its peer in the same run: an extract
// of the records matching a two-condition criterion from a full sheet of records
// (32,766, as many as one sheet holds below its heading row) against csvsql's
// SELECT with the same WHERE clause on the same table as CSV; and the extract
// without duplicates against the plain extract of the same fields. Each benchmark
// reports its own time and the peer's as the counter "ratio".
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "cellput.h"
#include "dbcmds.h"
#include "funcs.h"
#include "objtable.h"
#include "processtime.h"
#include "shared.h"
#include "sheetstore.h"
#include "ssxinit.h"

namespace {

using Clock = std::chrono::steady_clock;
double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

constexpr int kRecords = 32766;
const char* const kCities[] = {"Paris", "Rome", "Oslo", "Lima", "Kyiv", "Bern"};
const char* const kHeadings[] = {"Id", "Name", "Age", "City", "Amount"};

struct Table {
  SSX* ctx;
  Rng db;
  std::string csv;
};

void text(SSX* ctx, int col, int row, const char* t) {
  const Coord at{row, int16_t(col), 0};
  PutCell(ctx, 2, &at, SS_KIND_TEXT, 0, mkshared(ctx, t), 0, 0);
}
void number(SSX* ctx, int col, int row, double v) {
  const Coord at{row, int16_t(col), 0};
  PutCell(ctx, 2, &at, SS_KIND_NUMBER, v, 0, 0, 0);
}

// Id, Name, Age, City, Amount in A1:E32767; the criteria City = Paris and
// Amount >= 200 in G1:H2; output headings in J1 onwards.
Table makeTable(const std::vector<const char*>& output) {
  Table t{initSS(0), Rng{0, kRecords, 0, 0, 4, 0}, ""};
  ssLoadVocabulary(t.ctx);
  std::mt19937 rng(7);
  for (int c = 0; c < 5; ++c) {
    text(t.ctx, c, 0, kHeadings[c]);
    t.csv += std::string(c ? "," : "") + kHeadings[c];
  }
  t.csv += '\n';
  char name[32];
  for (int r = 1; r <= kRecords; ++r) {
    std::snprintf(name, sizeof name, "N%u", unsigned(rng() % 5000));
    const int age = 18 + int(rng() % 60), amount = int(rng() % 1000);
    const char* city = kCities[rng() % 6];
    number(t.ctx, 0, r, r);
    text(t.ctx, 1, r, name);
    number(t.ctx, 2, r, age);
    text(t.ctx, 3, r, city);
    number(t.ctx, 4, r, amount);
    t.csv += std::to_string(r) + "," + name + "," + std::to_string(age) + "," + city + "," + std::to_string(amount) + "\n";
  }
  text(t.ctx, 6, 0, "City");
  text(t.ctx, 7, 0, "Amount");
  text(t.ctx, 6, 1, "Paris");
  text(t.ctx, 7, 1, ">=200");
  for (size_t i = 0; i < output.size(); ++i) text(t.ctx, 9 + int(i), 0, output[i]);
  return t;
}

const Rng kCriteria{0, 1, 6, 0, 7, 0};

void BM_ExtractBesideCsvsql(benchmark::State& state) {
  Table t = makeTable({"Id", "Name", "Amount"});
  char dir[] = "/tmp/dbextractXXXXXX";
  if (!mkdtemp(dir)) state.SkipWithError("no temporary folder");
  const std::string file = std::string(dir) + "/t.csv";
  if (FILE* f = std::fopen(file.c_str(), "w")) {
    std::fwrite(t.csv.data(), 1, t.csv.size(), f);
    std::fclose(f);
  }
  const Rng out{0, 0, 9, 0, 11, 0};
  const std::vector<std::string> peer = {
      "csvsql", "--query", "SELECT Id, Name, Amount FROM t WHERE City = 'Paris' AND Amount >= 200", file};
  double ours = 1e30;
  for (auto _ : state) {
    auto a = Clock::now();
    DbExtract(t.ctx, &t.db, &kCriteria, &out, nullptr, 0, 0, nullptr);
    ours = std::min(ours, seconds(a, Clock::now()));
  }
  setenv("SQLALCHEMY_SILENCE_UBER_WARNING", "1", 1);
  const double theirs = Best(peer, true);
  unlink(file.c_str());
  rmdir(dir);
  state.counters["ours_ms"] = ours * 1000;
  state.counters["csvsql_ms"] = theirs * 1000;
  state.counters["ratio"] = ours / theirs;
  ssFreeSSXObj(t.ctx);
}
BENCHMARK(BM_ExtractBesideCsvsql)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_UniqueExtractBesidePlain(benchmark::State& state) {
  Table t = makeTable({"City", "Age"});
  const Rng out{0, 0, 9, 0, 10, 0};
  double unique = 1e30, plain = 1e30;
  for (auto _ : state) {
    auto a = Clock::now();
    DbExtract(t.ctx, &t.db, &kCriteria, &out, nullptr, 0, 0, nullptr);
    auto b = Clock::now();
    DbExtract(t.ctx, &t.db, &kCriteria, &out, nullptr, 1, 0, nullptr);
    auto c = Clock::now();
    plain = std::min(plain, seconds(a, b));
    unique = std::min(unique, seconds(b, c));
  }
  state.counters["ratio"] = unique / plain;
  ssFreeSSXObj(t.ctx);
}
BENCHMARK(BM_UniqueExtractBesidePlain)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
