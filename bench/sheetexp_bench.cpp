// Times sheetexp exporting a dump of 100,000 cells (numbers in several styles,
// labels, formulas), written by the spreadsheet's own dump writer, to delimited text
// and to DIF, beside cat of the same dump and Gnumeric's ssconvert converting a
// workbook of the same cells to CSV and to DIF, and to SYLK, Lotus WK1 and WK3
// beside ssconvert writing SYLK, and to an Excel 5 workbook and a BIFF4 worksheet
// beside ssconvert writing an Excel 5/95 workbook, in the same run (best of three
// each, whole processes); prints the ratios and the DIF cell grid's bytes written
// and read.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "benchargs.h"
#include "attrpool.h"
#include "dumpwrite.h"
#include "evalsheet.h"
#include "gnumeric.h"
#include "processtime.h"
#include "sheetexp.h"

namespace {

constexpr int kRows = 1000, kCols = 100;

std::string a1(int row, int col) { return std::string(1, char('A' + col / 26 - 1)).substr(col < 26 ? 1 : 0) +
                                           std::string(1, char('A' + col % 26)) + std::to_string(row + 1); }

// Cell (row, col) from 0: every tenth column a label, every tenth but one a formula
// on its left neighbour, the rest numbers; every third column with two decimals.
bool Write(const std::string& dump, const std::string& workbook) {
  EvalSheet s;
  std::vector<GnumericCell> cells;
  const StyleRecord fixed2{3, 2, 0, 0};
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) {
      std::string mine, theirs;
      if (c % 10 == 9) {
        mine = "row " + std::to_string(r) + " col " + std::to_string(c);
        theirs = mine;
      } else if (c % 10 == 8) {
        const std::string left = a1(r, c - 1);
        mine.assign(1, '+');
        mine += left;
        mine += "*2";
        theirs.assign(1, '=');
        theirs += left;
        theirs += "*2";
      } else {
        char number[32];
        std::snprintf(number, sizeof number, "%.15g", r * 1.5 + c + 0.125);
        mine = theirs = number;
      }
      s.put(a1(r, c).c_str(), mine.c_str());
      if (c % 3 == 0 && c % 10 < 8) ssSetCellStyle(s.ctx, const_cast<CellObj*>(s.cell(a1(r, c).c_str())), &fixed2);
      cells.push_back(GnumericCell{r, c, theirs});
    }
  s.recalc();
  return DumpPellum(s.ctx, 5.0, dump.c_str(), SS_DUMP_NORMAL, SS_DUMP_LINE_LENGTH, 0) == 0 &&
         GnumericWriteWorkbook(workbook, cells);
}

}  // namespace

const char kUsage[] =
    "usage: sheetexp_bench\n"
    "  Times sheetexp exporting a dump of 100,000 cells (numbers in several styles,\n"
    "  labels, formulas), written by the spreadsheet's own dump writer, to delimited\n"
    "  text and to DIF, beside cat of the same dump and Gnumeric's ssconvert converting\n"
    "  a workbook of the same cells to CSV and to DIF, and to SYLK, Lotus WK1 and WK3\n"
    "  beside ssconvert writing SYLK, and to an Excel 5 workbook and a BIFF4 worksheet\n"
    "  beside ssconvert writing an Excel 5/95 workbook, in the same run (best of three\n"
    "  each, whole processes); prints the ratios and the DIF cell grid's bytes written\n"
    "  and read.\n";

int main(int argc, char** commandLine) {
  BenchArguments(argc, commandLine, kUsage, 0);
  char dir[] = "/tmp/sheetexpbenchXXXXXX";
  if (!mkdtemp(dir)) return 1;
  const std::string base = dir, dump = base + "/cells.ks", book = base + "/cells.gnumeric";
  if (!Write(dump, book)) {
    std::fprintf(stderr, "cannot write the inputs\n");
    return 1;
  }
  const std::string bin = std::string(KV_BIN_DIR) + "/sheetexp", strfl = "-X" + std::string(KV_BIN_DIR) + "/sheets.strfl";
  const double catDump = Best({"cat", dump});
  const double mineCsv = Best({bin, strfl, "-E", base + "/err", "-a", dump, "-V", base + "/mine.csv"}, true);
  const double theirsCsv = Best({"/usr/bin/ssconvert", book, base + "/theirs.csv"}, true);
  const double mineDif = Best({bin, strfl, "-E", base + "/err", "-a", dump, "-d", base + "/mine.dif"}, true);
  const double theirsDif = Best({"/usr/bin/ssconvert", book, base + "/theirs.dif"}, true);
  const double theirsSylk = Best({"/usr/bin/ssconvert", book, base + "/theirs.slk"}, true);
  const struct { const char* name; const char* option; const char* file; } formulas[] = {
      {"SYLK", "-s", "/mine.slk"}, {"WK1", "-l", "/mine.wk1"}, {"WK3", "-3", "/mine.wk3"}};
  double mineFormulas[3];
  for (int i = 0; i < 3; ++i)
    mineFormulas[i] = Best({bin, strfl, "-E", base + "/err", "-a", dump, formulas[i].option, base + formulas[i].file}, true);
  const double theirsXls = Best({"/usr/bin/ssconvert", "-T", "Gnumeric_Excel:excel_biff7", book, base + "/theirs.xls"}, true);
  const struct { const char* name; const char* option; } excel[] = {{"Excel 5", "-x5"}, {"BIFF4", "-x4"}};
  double mineExcel[2];
  for (int i = 0; i < 2; ++i)
    mineExcel[i] = Best({bin, strfl, "-E", base + "/err", "-a", dump, excel[i].option + base + "/mine.xls"}, true);
  // The DIF export once more in this process, for the cell grid's counters.
  std::string program = "sheetexp", strflArg = strfl, err = "-E" + base + "/err", in = "-a" + dump,
              out = "-d" + base + "/again.dif";
  std::vector<char*> argv{program.data(), strflArg.data(), err.data(), in.data(), out.data(), nullptr};
  expo::SheetExpMain(int(argv.size()) - 1, argv.data());
  std::printf("delimited, %d cells: sheetexp %.4f s, cat %.4f s, ratio %.1f; ssconvert %.3f s, ratio %.3f\n",
              kRows * kCols, mineCsv, catDump, mineCsv / catDump, theirsCsv, mineCsv / theirsCsv);
  std::printf("DIF,       %d cells: sheetexp %.4f s, cat %.4f s, ratio %.1f; ssconvert %.3f s, ratio %.3f\n",
              kRows * kCols, mineDif, catDump, mineDif / catDump, theirsDif, mineDif / theirsDif);
  for (int i = 0; i < 3; ++i)
    std::printf("%-4s with formulas, %d cells: sheetexp %.3f s, ssconvert SYLK %.3f s, ratio %.3f\n",
                formulas[i].name, kRows * kCols, mineFormulas[i], theirsSylk, mineFormulas[i] / theirsSylk);
  for (int i = 0; i < 2; ++i)
    std::printf("%-7s with formulas, %d cells: sheetexp %.3f s, ssconvert Excel 5 %.3f s, ratio %.3f (%.1fx faster)\n",
                excel[i].name, kRows * kCols, mineExcel[i], theirsXls, mineExcel[i] / theirsXls, theirsXls / mineExcel[i]);
  std::printf("DIF cell grid: %lld bytes written, %lld bytes read\n", expo::DIFGridBytesWritten(),
              expo::DIFGridBytesRead());
  std::system(("rm -rf " + base).c_str());
  return 0;
}
