// Printing a sheet of 10,000 rows and 10 columns to PostScript, beside Gnumeric's
// ssconvert turning the same sheet (as CSV) into PDF in the same run; and the page
// cutting alone beside a loop that sums the same row heights and column widths.
// Prints the times and the ratios (targets: printing at least 3 times faster than
// ssconvert; cutting at most 2 times the summing loop).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "benchargs.h"
#include "attrpool.h"
#include "besttime.h"
#include "cellput.h"
#include "funcs.h"
#include "kvfontsetup.h"
#include "prtjob.h"
#include "sheetdoc.h"
#include "suitedirs.h"

namespace {

constexpr int kRows = 10000, kCols = 10;

}  // namespace

const char kUsage[] =
    "usage: ssprint_bench\n"
    "  Printing a sheet of 10,000 rows and 10 columns to PostScript, beside Gnumeric's\n"
    "  ssconvert turning the same sheet (as CSV) into PDF in the same run; and the page\n"
    "  cutting alone beside a loop that sums the same row heights and column widths.\n";

int main(int argc, char** argv) {
  BenchArguments(argc, argv, kUsage, 0);
  RuveCorvexDir = const_cast<char*>(KV_TEXTFONTS_SUITE);
  setenv("HOME", "/nonexistent-home", 1);
  if (KvHostFontSetup() != 1) return 1;
  SheetDoc d;
  SSX* ctx = d.ctx;
  ssLoadVocabulary(ctx);
  char dir[] = "/tmp/ssprint_benchXXXXXX";
  if (!mkdtemp(dir)) return 1;
  const std::string csv = std::string(dir) + "/sheet.csv", ps = std::string(dir) + "/sheet.ps",
                    pdf = std::string(dir) + "/sheet.pdf";
  std::ofstream out(csv);
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) {
      const std::string v = std::to_string((r * 7 + c * 13) % 100000) + "." + std::to_string(c);
      ctx->curWin->openCell = Coord{r, int16_t(c), 0};
      LoadCell(ctx, v.c_str());
      out << v << (c + 1 < kCols ? "," : "\n");
    }
  out.close();
  int status = 0;
  const double tPrint = bestOf(3, [&] {
    PrintRequest r = ssPrintRequestFromSetup(ctx, ps.c_str());
    status |= PrintSS(ctx, &r);
  });
  if (status != 0) return 1;
  const std::string command = "ssconvert '" + csv + "' '" + pdf + "' > /dev/null 2>&1";
  const double tPeer = bestOf(3, [&] {
    if (std::system(command.c_str()) != 0) std::exit(1);
  });
  // Page cutting of the prepared view against summing the same sizes.
  PrintState& p = AllocMemForPrintStruct(ctx);
  ssSetViewForPrint(ctx, "", 0);
  InsInitialize(ctx, p.prtView, 0, 1, *SS_GET_DEF_FONT_INFO(ctx), "");
  PrintPageList list;
  const double tCut = bestOf(51, [&] { FormatSS(ctx, &list, 7500, 10000); });
  long sum = 0;
  const double tSum = bestOf(51, [&] {
    for (int r = 0; r < kRows; ++r) sum += SSGetPrtRowPixelHeight(ctx, p.prtView, r);
    for (int c = 0; c < kCols; ++c) sum += SSGetPrtColPixelWidth(ctx, p.prtView, c);
  });
  ssDelPrintView(ctx, p.prtViewId);
  FreeAndNullPrintVariables(ctx);
  std::printf("print %d x %d to PostScript: %.1f ms; ssconvert CSV to PDF: %.1f ms; ssconvert / print %.2f (target >= 3)\n",
              kRows, kCols, tPrint * 1e3, tPeer * 1e3, tPeer / tPrint);
  std::printf("page cutting (%d pages): %.3f ms; summing the sizes: %.3f ms; cutting / summing %.2f (target <= 2) [%ld]\n",
              list.count, tCut * 1e3, tSum * 1e3, tCut / tSum, sum % 7);
  std::system(("rm -rf '" + std::string(dir) + "'").c_str());
  return 0;
}
