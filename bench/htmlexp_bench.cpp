// Speed of the HTML export: 100,000 cells (1,000 rows of 100 columns, numbers with a
// text in every tenth column) written as one HTML table, beside Gnumeric's ssconvert
// exporting the same data (read from a CSV file) as HTML 4. Our time is the export
// alone, in process; ssconvert's is its whole run. Best of three each; the ratio is
// ours over ssconvert's.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include <unistd.h>

#include "benchargs.h"
#include "cellput.h"
#include "htmlexp.h"
#include "kvvalue.h"
#include "processtime.h"
#include "shared.h"
#include "ssxinit.h"
#include "typeface.h"

namespace {

constexpr int kRows = 1000, kCols = 100;

std::string cellText(int r, int c) {
  char text[32];
  if (c % 10 == 9) std::snprintf(text, sizeof text, "item <%d> & %d", r, c);
  else std::snprintf(text, sizeof text, "%d", r * 1000 + c);
  return text;
}

}  // namespace

const char kUsage[] =
    "usage: htmlexp_bench\n"
    "  Speed of the HTML export: 100,000 cells (1,000 rows of 100 columns, numbers with\n"
    "  a text in every tenth column) written as one HTML table, beside Gnumeric's\n"
    "  ssconvert exporting the same data (read from a CSV file) as HTML 4.\n";

int main(int argc, char** argv) {
  BenchArguments(argc, argv, kUsage, 0);
  char dirName[] = "/tmp/htmlbenchXXXXXX";
  if (!mkdtemp(dirName)) return 1;
  const std::string dir = dirName;
  SSX* ctx = initSS(0);
  SSAddDefaultFontFace(ctx, &ctx->doc->faceTable, "Helvetica");
  std::ofstream csv(dir + "/in.csv");
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      const std::string t = cellText(r, c);
      Coord at{r, int16_t(c), 0};
      if (c % 10 == 9) PutCell(ctx, 2, &at, SS_KIND_TEXT, 0, mkshared(ctx, t.c_str()), 0, 0);
      else PutCell(ctx, 2, &at, SS_KIND_NUMBER, r * 1000.0 + c, 0, 0, 0);
      csv << (c ? "," : "") << (c % 10 == 9 ? "\"" + t + "\"" : t);
    }
    csv << "\n";
  }
  csv.close();

  const std::string target = dir + "/ours.html";
  double ours = 1e9;
  for (int run = 0; run < 3; ++run) {
    KelData args = KvMakeArray(0);
    args = KvAddIntToArray(args, 0, 1);
    KelData items = KvAddStrToArray(KvMakeArray(0), 0, "Range:A1..CV1000");
    args = KvAddArrayToArray(args, 1, items);
    args = KvAddStrToArray(args, 2, target.c_str());
    const auto start = std::chrono::steady_clock::now();
    KelData result = sheetExpToHTML(ctx, args);
    ours = std::min(ours, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (!result) {
      std::fprintf(stderr, "export failed\n");
      return 1;
    }
    KvFreeData(result);
    KvFreeData(args);
  }
  const double theirs =
      Best({"/usr/bin/ssconvert", "-T", "Gnumeric_html:html40", dir + "/in.csv", dir + "/theirs.html"}, true);
  std::printf("HTML export, %d cells: ours %.3f s, ssconvert %.3f s, ratio %.3f\n", kRows * kCols, ours, theirs,
              ours / theirs);
  ssFreeSSXObj(ctx);
  std::string rm = "rm -rf '" + dir + "'";
  return std::system(rm.c_str()) == 0 ? 0 : 1;
}
