// Times mimecode encoding 100 MB as base64 beside the system's base64 -w 72 on the
// same file in the same run (best of three each), output to /dev/null, and prints
// the ratio.
#include <cstdio>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "benchargs.h"
#include "processtime.h"

const char kUsage[] =
    "usage: mimecode_bench\n"
    "  Times mimecode encoding 100 MB as base64 beside the system's base64 -w 72 on the\n"
    "  same file in the same run (best of three each), output to /dev/null, and prints\n"
    "  the ratio.\n";

int main(int argc, char** argv) {
  BenchArguments(argc, argv, kUsage, 0);
  char dir[] = "/tmp/mimebenchXXXXXX";
  if (!mkdtemp(dir)) return 1;
  std::string input = std::string(dir) + "/in";
  {
    std::mt19937_64 gen(42);
    std::vector<unsigned long long> block(1 << 17);
    FILE* f = std::fopen(input.c_str(), "wb");
    for (int i = 0; i < 100; ++i) {
      for (auto& v : block) v = gen();
      std::fwrite(block.data(), 8, block.size(), f);
    }
    std::fclose(f);
  }
  double mine = Best({std::string(KV_BIN_DIR) + "/mimecode", input});
  double theirs = Best({"/usr/bin/base64", "-w", "72", input});
  std::printf("100 MB base64: mimecode %.3f s, base64 -w 72 %.3f s, ratio %.2f\n", mine, theirs,
              mine / theirs);
  unlink(input.c_str());
  rmdir(dir);
  return 0;
}
