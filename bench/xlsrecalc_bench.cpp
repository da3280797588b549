// A full recalculation of an Excel workbook of 10,000 rows (90,005 formulas: nine
// filled down each row, a product, a half added, IF, ROUND, a row SUM, a running
// total, a MOD, a VLOOKUP into a table of 97 rows and a text result, and five
// aggregates over the columns) beside Gnumeric's ssconvert of the same file in the
// same run. ssconvert writes the workbook (BIFF8) from its own XML; the Excel filter
// (kvhost filter) makes the spreadsheet's dump of it, which is loaded here and
// recalculated: every formula marked and computed, the best of several passes.
// Gnumeric's recalculation alone is its time for the workbook with --recalc less its
// time without (exporting the values the file caches), the middle of 25 such
// differences of runs made in turn; its time less that for the same cells holding
// numbers (reading and linking the formulas as well as computing them), taken the
// same way, is printed beside it. All times are processor
// times. The last line is the ratio of the recalculations, ours over Gnumeric's (the
// target: below 1). Both give the same grand totals, which are checked.
//
//   xlsrecalc_bench [work directory]   (a directory named here is kept)
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dumpread.h"
#include "evalsheet.h"
#include "gnumeric.h"
#include "objtable.h"
#include "recalc.h"
#include "benchargs.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRows = 10000, kPasses = 20, kTable = 97, kPerRow = 9, kPairs = 25;

std::string at(char column, int row) {
  std::string a1(1, column);
  a1 += std::to_string(row);
  return a1;
}

// The workbook's cells: A the row number, B a value from 0 to 100, C..H and K..M the
// nine formulas of the row; J1..J5 the aggregates over the columns, J6 the sum of the
// looked-up column; O1..P97 the lookup table. With values, every formula cell holds
// a number in its place.
std::vector<GnumericCell> bookCells(bool values) {
  std::vector<GnumericCell> cells;
  for (int r = 1; r <= kRows; ++r) {
    const std::string a = at('A', r), b = at('B', r), c = at('C', r), d = at('D', r), e = at('E', r),
                      f = at('F', r), g = at('G', r), k = at('K', r);
    cells.push_back({r - 1, 0, std::to_string(r)});
    cells.push_back({r - 1, 1, std::to_string(r * 37 % 101)});
    const std::string formulas[kPerRow] = {"=" + a + "*" + b,
                                           "=" + c + "+" + b + "/2",
                                           "=IF(" + b + ">50," + c + "," + d + ")",
                                           "=ROUND(" + e + "/7,2)",
                                           "=SUM(" + a + ":" + f + ")",
                                           r == 1 ? "=" + g : "=" + at('H', r - 1) + "+" + g,
                                           "=MOD(" + a + "*" + b + "," + std::to_string(kTable) + ")",
                                           "=VLOOKUP(" + k + ",$O$1:$P$" + std::to_string(kTable) + ",2)",
                                           "=IF(" + b + ">50,\"high\",\"low\")&\"-\"&" + a};
    const int columns[kPerRow] = {2, 3, 4, 5, 6, 7, 10, 11, 12};
    for (int n = 0; n < kPerRow; ++n) cells.push_back({r - 1, columns[n], values ? std::to_string(r) : formulas[n]});
  }
  const std::string last = std::to_string(kRows);
  const std::string sums[6] = {"=SUM(H1:H" + last + ")", "=AVERAGE(G1:G" + last + ")", "=MAX(F1:F" + last + ")",
                               "=MIN(E1:E" + last + ")", "=COUNT(C1:C" + last + ")", "=SUM(L1:L" + last + ")"};
  for (int n = 0; n < 6; ++n) cells.push_back({n, 9, values ? "1" : sums[n]});
  for (int t = 0; t < kTable; ++t) {
    cells.push_back({t, 14, std::to_string(t)});
    cells.push_back({t, 15, std::to_string(t * 3 + 1)});
  }
  return cells;
}

bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

// An Excel workbook of the cells, as ssconvert writes it.
bool writeBook(const fs::path& xls, const std::vector<GnumericCell>& cells) {
  const fs::path xml = xls.string() + ".gnumeric.xml";
  return GnumericWriteWorkbook(xml.string(), cells) &&
         run("ssconvert -T Gnumeric_Excel:excel_biff8 '" + xml.string() + "' '" + xls.string() + "' 2>/dev/null");
}

// Processor seconds (user and system) of this process, or of its children that have
// ended: both sides are timed by the processor, which other work on the machine
// disturbs far less than the clock.
double cpuSeconds(int who) {
  rusage u{};
  getrusage(who, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// ssconvert's time for one run exporting the workbook's values, with --recalc or
// without (then it takes the values the file caches); -1 when it failed.
double gnumericOnce(const fs::path& xls, const fs::path& out, bool recalc) {
  const std::string command = std::string("ssconvert") + (recalc ? " --recalc" : "") +
                              " -T Gnumeric_stf:stf_assistant -O 'format=raw separator=\"\t\" quoting-mode=never "
                              "eol=unix' '" +
                              xls.string() + "' '" + out.string() + "' 2>/dev/null";
  const double start = cpuSeconds(RUSAGE_CHILDREN);
  if (!run(command)) return -1;
  return cpuSeconds(RUSAGE_CHILDREN) - start;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Gnumeric's share of a run beyond another: ssconvert runs the two in turn, kPairs
// times, and the middle of the pairs' differences is taken. A run of ssconvert
// varies by more than the recalculation takes (its start-up and loading), and runs
// side by side share the machine's state, so a pair's difference varies far less
// than the difference of two separate bests.
struct Timed {
  double first, difference;
};
Timed gnumericBeyond(const fs::path& a, bool recalcA, const fs::path& b, bool recalcB, const fs::path& out) {
  std::vector<double> firsts, differences;
  for (int i = 0; i < kPairs; ++i) {
    const double x = gnumericOnce(a, out, recalcA), y = gnumericOnce(b, out, recalcB);
    if (x < 0 || y < 0) return {-1, 0};
    firsts.push_back(x);
    differences.push_back(x - y);
  }
  return {*std::min_element(firsts.begin(), firsts.end()), median(differences)};
}

// The number of the tenth field (column J) of line n of ssconvert's export.
double fieldJ(const fs::path& out, int n) {
  std::ifstream in(out);
  std::string line;
  for (int k = 0; k < n; ++k) std::getline(in, line);
  size_t p = 0;
  for (int k = 0; k < 9 && p != std::string::npos; ++k) p = line.find('\t', p) + 1;
  return std::strtod(line.c_str() + std::min(p, line.size()), nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args =
      BenchArguments(argc, argv,
                     "usage: xlsrecalc_bench [work directory]\n"
                     "Recalculates a 10,000-row Excel workbook in the spreadsheet and in Gnumeric's ssconvert and\n"
                     "prints the ratio of the two recalculation times. A work directory named here is kept.\n",
                     1);
  if (!GnumericAvailable()) {
    std::fprintf(stderr, "xlsrecalc_bench: ssconvert is not installed\n");
    return 1;
  }
  const bool keep = !args.empty();
  const fs::path dir = keep ? fs::path(args[0]) : fs::temp_directory_path() / ("xlsrecalc" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path book = dir / "rows10000.xls", values = dir / "values10000.xls", dump = dir / "rows10000.ks";
  if (!writeBook(book, bookCells(false)) || !writeBook(values, bookCells(true))) {
    std::fprintf(stderr, "xlsrecalc_bench: ssconvert could not write the workbooks in %s\n", dir.c_str());
    return 1;
  }
  if (!run(std::string(KV_BIN_DIR) + "/kvhost filter -nostatus " KVXLS_LIBRARY " '" + book.string() + "' '" +
           dump.string() + "' >/dev/null")) {
    std::fprintf(stderr, "xlsrecalc_bench: the Excel filter failed on %s\n", book.c_str());
    return 1;
  }

  EvalSheet sheet;
  if (LoadPellum(sheet.ctx, dump.c_str(), 0, 0, 0) != 0) {
    std::fprintf(stderr, "xlsrecalc_bench: %s does not load\n", dump.c_str());
    return 1;
  }
  double ours = -1;
  for (int pass = 0; pass < kPasses; ++pass) {
    const double start = cpuSeconds(RUSAGE_SELF);
    ObsTagAll(sheet.ctx);
    ReCalc(sheet.ctx, 0);
    const double t = cpuSeconds(RUSAGE_SELF) - start;
    if (ours < 0 || t < ours) ours = t;
  }
  const double total = sheet.num("J1"), looked = sheet.num("J6");

  const fs::path out = dir / "values.txt";
  const Timed alone = gnumericBeyond(book, true, book, false, out);
  const double theirsBook = alone.first;
  if (theirsBook >= 0) {
    const double theirs[2] = {fieldJ(out, 1), fieldJ(out, 6)}, mine[2] = {total, looked};
    for (int n = 0; n < 2; ++n)
      if (std::fabs(theirs[n] - mine[n]) > 1e-9 * std::max(1.0, std::fabs(mine[n]))) {
        std::fprintf(stderr, "xlsrecalc_bench: the totals of J%d differ: ours %.17g, Gnumeric's %.17g\n",
                     n ? 6 : 1, mine[n], theirs[n]);
        return 1;
      }
    // The text results are the workbook's.
    if (sheet.text("M7") != "low-7" && sheet.text("M7") != "high-7") {
      std::fprintf(stderr, "xlsrecalc_bench: M7 gives \"%s\"\n", sheet.text("M7").c_str());
      return 1;
    }
  }
  const double formulas = theirsBook < 0 ? -1 : gnumericBeyond(book, true, values, true, out).difference;
  if (theirsBook < 0 || formulas < 0) {
    std::fprintf(stderr, "xlsrecalc_bench: ssconvert failed\n");
    return 1;
  }
  std::printf("formulas                                %d\n", kRows * kPerRow + 6);
  std::printf("ours: full recalculation                %.4f s (best of %d)\n", ours, kPasses);
  std::printf("ssconvert --recalc, the book            %.4f s (best of %d)\n", theirsBook, kPairs);
  std::printf("ssconvert's formulas read and computed  %.4f s (ours over it %.2f)\n", formulas,
              formulas > 0 ? ours / formulas : 0.0);
  std::printf("ssconvert's recalculation alone         %.4f s\n", alone.difference);
  std::printf("ratio of the recalculations (ours / Gnumeric's)  %.2f\n",
              alone.difference > 0 ? ours / alone.difference : 0.0);
  if (!keep) fs::remove_all(dir);
  return 0;
}
