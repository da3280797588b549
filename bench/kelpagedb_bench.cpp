// The print and database built-ins beside their peers, in one run: PRINT_SS@ of a
// sheet of 10,000 rows through "kvhost call -m libsheet" (process start and load
// included) beside ssconvert turning the same sheet (as CSV) into PDF; and an
// extract of 32,000 records through the SS_DB_EXTRACT@ code of the macro entry
// beside DbExtract called directly on the same ranges. Prints the times and the
// ratios (targets: printing at least 3 times faster than ssconvert; the built-in's
// extract at most 1.2 times the command's).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "benchargs.h"
#include "besttime.h"
#include "calltasks.h"
#include "cellput.h"
#include "dbcmds.h"
#include "kvdatafile.h"
#include "processtime.h"
#include "shared.h"
#include "sheetstore.h"

namespace {

constexpr int kRows = 10000, kCols = 10, kRecords = 32000;

void writeData(const std::string& path, KelData value) {
  char* text;
  int length;
  KelWriteDataToBuf(value, &text, &length);
  std::ofstream(path) << std::string(text, size_t(length));
  KelDestroyDataBuf();
  KvFreeData(value);
}

// The 10,000-row sheet printed by the program, beside ssconvert.
bool printBeside(const std::string& dir, double* ours, double* theirs) {
  const std::string csv = dir + "/sheet.csv", slk = dir + "/sheet.slk", book = dir + "/sheet.ks",
                    job = dir + "/print.kd", ps = dir + "/sheet.ps", pdf = dir + "/sheet.pdf";
  {
    std::ofstream out(csv);
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kCols; ++c)
        out << (r * 7 + c * 13) % 100000 << "." << c << (c + 1 < kCols ? "," : "\n");
  }
  const std::string bin = KV_BIN_DIR;
  if (std::system(("ssconvert -T Gnumeric_sylk:sylk '" + csv + "' '" + slk + "' >/dev/null 2>&1").c_str()) != 0 ||
      std::system((bin + "/sheetimp -z -X" + bin + "/sheets.strfl -a'" + book + "' -s'" + slk + "'").c_str()) != 0)
    return false;
  KelData a = KvMakeArray(15);
  a = KvAddStrToArray(a, 0, ps.c_str());
  a = KvAddIntToArray(a, 1, 1);
  a = KvAddIntToArray(a, 4, 1);
  a = KvAddStrToArray(a, 14, "PS");
  writeData(job, a);
  setenv("KVHOME", KV_TEXTFONTS_SUITE, 1);
  *ours = Best({bin + "/kvhost", "call", "-m", "libsheet", "-v", book, "PRINT_SS@", job});
  *theirs = Best({"ssconvert", csv, pdf}, true);
  return true;
}

// Id, amount, city in A1:C32001; criteria city = Oslo and amount >= 500 in E1:F2;
// output headings in H1:I1.
void records(SSX* ctx) {
  const char* cities[] = {"Oslo", "Rome", "Bonn", "Riga", "Lima"};
  auto text = [&](int c, int r, const char* t) {
    const Coord at{r, int16_t(c), 0};
    PutCell(ctx, 2, &at, SS_KIND_TEXT, 0, mkshared(ctx, t), 0, 0);
  };
  auto number = [&](int c, int r, double v) {
    const Coord at{r, int16_t(c), 0};
    PutCell(ctx, 2, &at, SS_KIND_NUMBER, v, 0, 0, 0);
  };
  text(0, 0, "id");
  text(1, 0, "amount");
  text(2, 0, "city");
  for (int r = 1; r <= kRecords; ++r) {
    number(0, r, r);
    number(1, r, (r * 37) % 1000);
    text(2, r, cities[r % 5]);
  }
  text(4, 0, "city");
  text(5, 0, "amount");
  text(4, 1, "Oslo");
  text(5, 1, ">=500");
  text(7, 0, "id");
  text(8, 0, "amount");
}

KelData texts(std::initializer_list<const char*> items) {
  KelData a = KvMakeArray(0);
  int i = 0;
  for (const char* t : items) a = KvAddStrToArray(a, i++, t);
  return a;
}

}  // namespace

const char kUsage[] =
    "usage: kelpagedb_bench\n"
    "  The print and database built-ins beside their peers, in one run: PRINT_SS@ of a\n"
    "  sheet of 10,000 rows through \"kvhost call -m libsheet\" (process start and load\n"
    "  included) beside ssconvert turning the same sheet (as CSV) into PDF; and an\n"
    "  extract of 32,000 records through the SS_DB_EXTRACT@ code of the macro entry\n"
    "  beside DbExtract called directly on the same ranges.\n";

int main(int argc, char** argv) {
  BenchArguments(argc, argv, kUsage, 0);
  char dir[] = "/tmp/kelpagedb_benchXXXXXX";
  if (!mkdtemp(dir)) return 1;
  double print = 0, ssconvert = 0;
  const bool printed = printBeside(dir, &print, &ssconvert);
  std::system(("rm -rf '" + std::string(dir) + "'").c_str());
  if (!printed) return 1;
  std::printf("PRINT_SS@ of %d rows through kvhost: %.1f ms, ssconvert to PDF: %.1f ms, ssconvert / ours: %.2f\n",
              kRows, print * 1000, ssconvert * 1000, ssconvert / print);

  SSCallTasks tasks;
  records(tasks.ctx);
  KelData result = KV_NULL;
  KelCallError error;
  if (!tasks.call(1069, {texts({"", "stock", "A1..C32001", "E1..F2", "H1..I1"})}, &result, &error)) return 1;
  const Rng input{0, kRecords, 0, 0, 2, 0}, criteria{0, 1, 4, 0, 5, 0}, output{0, 0, 7, 0, 8, 0};
  bool ok = true;
  const double builtin = bestOf(5, [&] {
    KelData args = KvMakeArray(4);
    args = KvAddStrToArray(args, 0, "stock");
    ok = ok && tasks.call(1070, {args}, &result, &error);
    KvFreeData(result);
  });
  const double direct = bestOf(5, [&] {
    VfyContext(tasks.sheet);
    DbExtract(tasks.ctx, &input, &criteria, &output, nullptr, 0, 0, nullptr);
    VfyContext(0);
  });
  tasks.end();
  if (!ok) return 1;
  std::printf("SS_DB_EXTRACT@ of %d records: %.2f ms, DbExtract: %.2f ms, ratio %.3f\n", kRecords, builtin * 1000,
              direct * 1000, builtin / direct);
  return 0;
}
