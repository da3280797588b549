// Speed of the Excel filter on two 100,000-cell BIFF8 workbooks made by ssconvert:
// one of numbers, strings and a formula in every tenth cell, and one in which every
// cell is a formula with a function, a reference to another sheet and a name. Each
// is run as the host runs it (kvhost filter) beside ssconvert reading the same
// workbook into its own format in the same run. Prints the best of three wall times
// of each and their ratio; the filter is to be at least 3 times as fast on both.
//
//   xlsfilter_bench [rows] [work directory]
// (default 10,000 rows of 10 cells; a work directory named here is kept.)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "benchargs.h"
#include "benchcsv.h"
#include "processtime.h"

namespace fs = std::filesystem;

const char kUsage[] =
    "usage: xlsfilter_bench [rows] [work directory]\n"
    "  Speed of the Excel filter on two 100,000-cell BIFF8 workbooks made by ssconvert:\n"
    "  one of numbers, strings and a formula in every tenth cell, and one in which\n"
    "  every cell is a formula with a function, a reference to another sheet and a\n"
    "  name.\n";

int main(int argc, char** argv) {
  BenchArguments(argc, argv, kUsage, 2);
  const int rows = argc > 1 ? std::atoi(argv[1]) : 10000;
  const bool keep = argc > 2;
  const fs::path dir = keep ? fs::path(argv[2]) : fs::temp_directory_path() / ("xlsbench" + std::to_string(getpid()));
  fs::create_directories(dir);
  WriteBenchCsv((dir / "big.csv").string(), rows);
  {
    // Every cell of the first sheet a formula over the second sheet and the name.
    std::ofstream xml(dir / "formulas.gnumeric");
    xml << "<?xml version=\"1.0\"?>\n<gnm:Workbook xmlns:gnm=\"http://www.gnumeric.org/v10.dtd\">"
           "<gnm:SheetNameIndex><gnm:SheetName>One</gnm:SheetName><gnm:SheetName>Two</gnm:SheetName>"
           "</gnm:SheetNameIndex><gnm:Names><gnm:Name><name>rate</name><value>Two!$B$1</value>"
           "<position>A1</position></gnm:Name></gnm:Names><gnm:Sheets><gnm:Sheet><gnm:Name>One</gnm:Name>"
           "<gnm:Cells>";
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < 10; ++c)
        xml << "<gnm:Cell Row=\"" << r << "\" Col=\"" << c << "\">=ROUND(Two!A" << r + 1 << "*rate+" << c
            << ",2)</gnm:Cell>";
    xml << "</gnm:Cells></gnm:Sheet><gnm:Sheet><gnm:Name>Two</gnm:Name><gnm:Cells>"
           "<gnm:Cell Row=\"0\" Col=\"1\" ValueType=\"40\">1.05</gnm:Cell>";
    for (int r = 0; r < rows; ++r)
      xml << "<gnm:Cell Row=\"" << r << "\" Col=\"0\" ValueType=\"40\">" << r * 3 + 1 << "</gnm:Cell>";
    xml << "</gnm:Cells></gnm:Sheet></gnm:Sheets></gnm:Workbook>\n";
  }
  const std::string bin = KV_BIN_DIR, lib = KVXLS_LIBRARY;
  bool fast = true;
  for (const char* name : {"big", "formulas"}) {
    const std::string xls = (dir / (std::string(name) + ".xls")).string();
    const std::string source = (dir / (std::string(name) + (name[0] == 'b' ? ".csv" : ".gnumeric"))).string();
    RunSeconds({"ssconvert", "-T", "Gnumeric_Excel:excel_biff8", source, xls}, true);
    const fs::path dump = dir / (std::string(name) + ".ks");
    const double filter = Best({bin + "/kvhost", "filter", "-nostatus", lib, xls, dump.string()}, true);
    const double peer = Best({"ssconvert", xls, (dir / (std::string(name) + "-back.gnumeric")).string()}, true);
    std::printf("%s: cells %d  workbook %ju bytes  dump %ju bytes\n", name, rows * 10, uintmax_t(fs::file_size(xls)),
                uintmax_t(fs::file_size(dump)));
    std::printf("  kvhost filter libkvxls  %.3f s\n  ssconvert to gnumeric   %.3f s\n  ratio (ssconvert / filter) %.1f\n",
                filter, peer, peer / filter);
    fast = fast && peer / filter >= 3;
  }
  if (!keep) fs::remove_all(dir);
  return fast ? 0 : 1;
}
