// Times revfilter (installed as ss400311 and called as the KEL service it is)
// rewriting a generated 50 MB spreadsheet dump beside cat reading the same file,
// in the same run (best of three each), output to /dev/null, and prints the ratio.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "benchargs.h"
#include "kvdump.h"
#include "kvprocrun.h"
#include "processtime.h"

namespace {

// Row formats and placed objects first, then cell lines with a folded long line
// now and then, as the dump writer lays a sheet out.
void WriteDump(const std::string& path, size_t bytes) {
  FILE* f = std::fopen(path.c_str(), "w");
  std::fputs("*BEGIN SPREADSHEETS VERSION=400/320 ENCODING=7BIT\nAttr Table Start\n<(F0)>\nAttr Table End\n", f);
  for (int row = 1; row <= 1000; ++row) std::fprintf(f, "Row List A !%d: 0-3:1 9-12:1 \n", row);
  for (int i = 0; i < 100; ++i)
    std::fprintf(f, "Graphic Obj Start: ~Btn%d~\nObject Type: Button\nObject X Loc: %d\nGraphic Obj End: ~Btn%d~\n", i,
                 i, i);
  size_t written = 0;
  for (int row = 1; written < bytes; ++row) {
    for (int col = 0; col < 8; ++col)
      written += size_t(std::fprintf(f, "(DN||) A!%c%d: %d.%d\n", 'A' + col, row % 32767 + 1, row, col));
    if (row % 4 == 0)
      written += size_t(std::fprintf(f, "(DN||) A!J%d: \"%072d\n more text of the folded line ^f^k\"\n", row % 32767 + 1, row));
  }
  std::fputs("*END SPREADSHEETS\n", f);
  std::fclose(f);
}

double TimeFilter(const std::string& filter, const std::string& input) {
  double best = 1e30;
  for (int i = 0; i < 3; ++i) {
    KelData data = KvBuildArray("ssssss", input.c_str(), "/dev/null", "/tmp", "/tmp", "/", "");
    int code = 0;
    const char* text = nullptr;
    const char* source = nullptr;
    auto start = std::chrono::steady_clock::now();
    KvFreeData(KvKelCallProgram(filter.c_str(), data, &code, &text, &source));
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (code) std::fprintf(stderr, "revfilter: %d %s\n", code, text ? text : "");
  }
  return best;
}

}  // namespace

const char kUsage[] =
    "usage: revfilter_bench\n"
    "  Times revfilter (installed as ss400311 and called as the KEL service it is)\n"
    "  rewriting a generated 50 MB spreadsheet dump beside cat reading the same file,\n"
    "  in the same run (best of three each), output to /dev/null, and prints the ratio.\n";

int main(int argc, char** argv) {
  BenchArguments(argc, argv, kUsage, 0);
  char dir[] = "/tmp/revfilterbenchXXXXXX";
  if (!mkdtemp(dir)) return 1;
  const std::string input = std::string(dir) + "/in.ks";
  const std::string filter = std::string(dir) + "/ss400311";
  WriteDump(input, 50u << 20);
  std::filesystem::copy_file(std::string(KV_BIN_DIR) + "/revfilter", filter);
  const double mine = TimeFilter(filter, input);
  const double theirs = Best({"/bin/cat", input});
  std::printf("50 MB dump: revfilter %.3f s, cat %.3f s, ratio %.2f\n", mine, theirs, mine / theirs);
  if (!std::getenv("KEEP")) std::filesystem::remove_all(dir); else std::printf("%s\n", dir);
  return 0;
}
