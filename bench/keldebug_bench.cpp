// Speed of the debugger's display lines: the lines of a 100,000-element nested array
// (1,000 rows of 100 numbers, texts and small arrays) beside the SDK's writer writing
// the same value as a KEL data file, in one run. The lines may take at most 3 times
// the writer's time. Prints both times and the ratio; best of five runs each.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

#include "benchargs.h"
#include "kvdatafile.h"
#include "kvdump.h"
#include "keldebug.h"

namespace {

KelData Sample() {
  KelData rows = KvMakeArray(1000);
  for (int r = 0; r < 1000; ++r) {
    KelData row = KvMakeArray(100);
    for (int c = 0; c < 100; ++c) {
      KelData cell;
      switch (c % 4) {
        case 0: cell = KvMakeIntData(r * 100 + c); break;
        case 1: cell = KvMakeFloatData(r + c / 7.0); break;
        case 2: cell = KvMakeStrData(-1, "cell \"text\"\n"); break;
        default: cell = KvBuildArray("ii", r, c); break;
      }
      KvArrayDataAddr(row)[c] = cell;
    }
    KvArrayDataAddr(rows)[r] = row;
  }
  return rows;
}

double Best(const std::function<void()>& work) {
  double best = 1e30;
  for (int i = 0; i < 5; ++i) {
    auto start = std::chrono::steady_clock::now();
    work();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

}  // namespace

const char kUsage[] =
    "usage: keldebug_bench\n"
    "  Speed of the debugger's display lines: the lines of a 100,000-element nested\n"
    "  array (1,000 rows of 100 numbers, texts and small arrays) beside the SDK's\n"
    "  writer writing the same value as a KEL data file, in one run.\n";

int main(int argc, char** argv) {
  BenchArguments(argc, argv, kUsage, 0);
  KelData value = Sample();
  size_t lines = 0;
  double describe = Best([&] {
    KelData out = KelArrayThatDescribesDatum("TABLE", value, "", 0, KV_NULL);
    lines = size_t(KvArraySize(out));
    KvFreeData(out);
  });
  int bytes = 0;
  double write = Best([&] {
    char* text;
    KelWriteDataToBuf(value, &text, &bytes);
  });
  KelDestroyDataBuf();
  KvFreeData(value);
  const double ratio = describe / write;
  std::printf("display lines: %zu lines in %.3f ms\n", lines, describe * 1e3);
  std::printf("data-file writer: %d bytes in %.3f ms\n", bytes, write * 1e3);
  std::printf("ratio %.2f (target at most 3)\n", ratio);
  return ratio <= 3.0 ? 0 : 1;
}
