// Times sheetimp importing a generated SYLK file of 100,000 cells (numbers, labels,
// formulas) and a DIF file of the same cells, beside cat of the same file and
// Gnumeric's ssconvert reading each into CSV, in the same run (whole processes,
// best of three each; fifteen for the SYLK import and its cat, whose runs last a
// few milliseconds), and prints the ratios and the cell cache's bytes written and
// read for the SYLK import. The same cells as a BIFF8 workbook (made by ssconvert)
// and as a WK1 file (made by sheetexp) are imported beside ssconvert reading each
// into its own format.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "benchargs.h"
#include "imputil.h"
#include "processtime.h"
#include "sheetimp.h"

namespace {

constexpr int kRows = 1000, kCols = 100;

// Cell (r, c) from 1: every tenth column a label, every tenth but one a formula.
void Write(const std::string& slk, const std::string& dif) {
  FILE* s = std::fopen(slk.c_str(), "w");
  FILE* d = std::fopen(dif.c_str(), "w");
  std::fprintf(s, "ID;PBENCH\nB;Y%d;X%d\n", kRows, kCols);
  std::fprintf(d, "TABLE\n0,1\n\"\"\nVECTORS\n0,%d\n\"\"\nTUPLES\n0,%d\n\"\"\nDATA\n0,0\n\"\"\n", kCols, kRows);
  for (int r = 1; r <= kRows; ++r) {
    std::fprintf(d, "-1,0\nBOT\n");
    for (int c = 1; c <= kCols; ++c) {
      const double v = r * 1.5 + c;
      if (c % 10 == 0) {
        std::fprintf(s, "C;Y%d;X%d;K\"row %d col %d\"\n", r, c, r, c);
        std::fprintf(d, "1,0\n\"row %d col %d\"\n", r, c);
      } else if (c % 10 == 9) {
        std::fprintf(s, "C;Y%d;X%d;K%.15g;ERC[-1]*2+R1C1\n", r, c, (v - 1) * 2 + 2.5);
        std::fprintf(d, "0,%.15g\nV\n", (v - 1) * 2 + 2.5);
      } else {
        std::fprintf(s, "C;Y%d;X%d;K%.15g\n", r, c, v);
        std::fprintf(d, "0,%.15g\nV\n", v);
      }
    }
  }
  std::fprintf(s, "E\n");
  std::fprintf(d, "-1,0\nEOD\n");
  std::fclose(s);
  std::fclose(d);
}

}  // namespace

const char kUsage[] =
    "usage: sheetimp_bench\n"
    "  Times sheetimp importing a generated SYLK file of 100,000 cells (numbers,\n"
    "  labels, formulas) and a DIF file of the same cells, beside cat of the same file\n"
    "  and Gnumeric's ssconvert reading each into CSV, in the same run (whole\n"
    "  processes, best of three each; fifteen for the SYLK import and its cat, whose\n"
    "  runs last a few milliseconds), and prints the ratios and the cell cache's bytes\n"
    "  written and read for the SYLK import.\n";

int main(int argc, char** commandLine) {
  BenchArguments(argc, commandLine, kUsage, 0);
  char dir[] = "/tmp/sheetimpbenchXXXXXX";
  if (!mkdtemp(dir)) return 1;
  const std::string base = dir, slk = base + "/cells.slk", dif = base + "/cells.dif";
  Write(slk, dif);
  const std::string bin = std::string(KV_BIN_DIR) + "/sheetimp", strfl = "-X" + std::string(KV_BIN_DIR) + "/sheets.strfl";
  // The SYLK import and cat take a few milliseconds each: they get more runs.
  const double mineSlk = Best({bin, "-z", strfl, "-q", "-a", base + "/slk.ks", "-s", slk}, true, 15);
  const double catSlk = Best({"cat", slk}, false, 15);
  const double theirsSlk = Best({"/usr/bin/ssconvert", slk, base + "/slk.csv"}, true);
  const double mineDif = Best({bin, "-z", strfl, "-q", "-a", base + "/dif.ks", "-d", dif}, true);
  const double catDif = Best({"cat", dif});
  const double theirsDif = Best({"/usr/bin/ssconvert", dif, base + "/dif.csv"}, true);
  // The same cells as an Excel workbook and a Lotus worksheet.
  const std::string xls = base + "/big.xls", wk1 = base + "/big.wk1";
  const std::string exporter = std::string(KV_BIN_DIR) + "/sheetexp";
  std::system(("/usr/bin/ssconvert -T Gnumeric_Excel:excel_biff8 " + slk + " " + xls + " 2>/dev/null").c_str());
  std::system((exporter + " " + strfl + " -a " + base + "/slk.ks -l " + wk1).c_str());
  const double mineXls = Best({bin, "-z", strfl, "-q", "-a", base + "/xls.ks", "-x", xls}, true);
  const double theirsXls = Best({"/usr/bin/ssconvert", xls, base + "/xls.gnumeric"}, true);
  const double mineWk1 = Best({bin, "-z", strfl, "-q", "-a", base + "/wk1.ks", "-l", wk1}, true);
  const double theirsWk1 = Best({"/usr/bin/ssconvert", "-I", "Gnumeric_lotus:lotus", wk1, base + "/wk1.gnumeric"}, true);
  // The SYLK import once more in this process, for the cell cache's counters.
  std::string program = "sheetimp", out = "-a" + base + "/again.ks", quiet = "-q", option = "-s", input = slk,
              strflArg = strfl;
  std::vector<char*> argv{program.data(), strflArg.data(), quiet.data(), out.data(), option.data(), input.data(),
                          nullptr};
  imp::RunStandAlone(int(argv.size()) - 1, argv.data());
  std::printf("SYLK, %d cells: sheetimp %.4f s, cat %.4f s, ratio %.1f; ssconvert %.3f s, ratio %.3f\n",
              kRows * kCols, mineSlk, catSlk, mineSlk / catSlk, theirsSlk, mineSlk / theirsSlk);
  std::printf("DIF,  %d cells: sheetimp %.4f s, cat %.4f s, ratio %.1f; ssconvert %.3f s, ratio %.3f\n",
              kRows * kCols, mineDif, catDif, mineDif / catDif, theirsDif, mineDif / theirsDif);
  std::printf("BIFF8, %d cells: sheetimp %.4f s; ssconvert %.3f s, %.1fx faster\n", kRows * kCols, mineXls, theirsXls,
              theirsXls / mineXls);
  std::printf("WK1,   %d cells: sheetimp %.4f s; ssconvert %.3f s, %.1fx faster\n", kRows * kCols, mineWk1, theirsWk1,
              theirsWk1 / mineWk1);
  std::printf("cell cache (SYLK): %lld bytes written, %lld bytes read\n", cellCacheBytesWritten(),
              cellCacheBytesRead());
  std::system(("rm -rf " + base).c_str());
  return 0;
}
