// Speed of the Excel filter on a 100,000-cell BIFF8 workbook made by ssconvert
// (numbers, strings and a formula in every tenth cell), run as the host runs it
// (kvhost filter) beside ssconvert reading the same workbook into its own format in
// the same run. Prints the best of three wall times of each and their ratio; the
// filter is to be at least 3 times as fast.
//
//   xlsfilter_bench [rows] [work directory]
// (default 10,000 rows of 10 cells; a work directory named here is kept.)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "processtime.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  const int rows = argc > 1 ? std::atoi(argv[1]) : 10000;
  const bool keep = argc > 2;
  const fs::path dir = keep ? fs::path(argv[2]) : fs::temp_directory_path() / ("xlsbench" + std::to_string(getpid()));
  fs::create_directories(dir);
  {
    std::ofstream csv(dir / "big.csv");
    for (int r = 1; r <= rows; ++r) {
      for (int c = 0; c < 10; ++c) {
        if (c) csv << ',';
        if (c == 9) csv << "=A" << r << "*2+C" << r;
        else if (c % 3 == 1) csv << "text " << r << '-' << c;
        else csv << r * 10 + c << '.' << (r % 7);
      }
      csv << '\n';
    }
  }
  const std::string xls = (dir / "big.xls").string();
  RunSeconds({"ssconvert", "-T", "Gnumeric_Excel:excel_biff8", (dir / "big.csv").string(), xls}, true);
  const std::string bin = KV_BIN_DIR, lib = KVXLS_LIBRARY;
  const double filter = Best({bin + "/kvhost", "filter", "-nostatus", lib, xls, (dir / "big.ks").string()}, true);
  const double peer = Best({"ssconvert", xls, (dir / "big.gnumeric").string()}, true);
  std::printf("cells %d  workbook %ju bytes  dump %ju bytes\n", rows * 10, uintmax_t(fs::file_size(xls)),
              uintmax_t(fs::file_size(dir / "big.ks")));
  std::printf("kvhost filter libkvxls  %.3f s\nssconvert to gnumeric   %.3f s\nratio (ssconvert / filter) %.1f\n",
              filter, peer, peer / filter);
  if (!keep) fs::remove_all(dir);
  return peer / filter >= 3 ? 0 : 1;
}
