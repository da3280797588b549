// Writing a graphics text document of 100,000 objects with changing attributes and
// a 4 MB 8-bit image to memory with grWrite, beside formatting the same integers
// (every point, every changed attribute value and every image byte) with snprintf
// into one buffer, the limit of the formatting, in the same run. Prints both times
// and the ratio; the target is at most 3.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "benchargs.h"
#include "kgbenchdoc.h"
#include "grwritetime.h"

namespace {

double seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

const char kUsage[] =
    "usage: kgwrite_bench\n"
    "  Writing a graphics text document of 100,000 objects with changing attributes and\n"
    "  a 4 MB 8-bit image to memory with grWrite, beside formatting the same integers\n"
    "  (every point, every changed attribute value and every image byte) with snprintf\n"
    "  into one buffer, the limit of the formatting, in the same run.\n";

int main(int argc, char** argv) {
  BenchArguments(argc, argv, kUsage, 0);
  GE ge{};
  CvtState st;
  std::vector<int> numbers;  // what the document carries as numbers
  buildBenchDocument(&ge, &st, &numbers);

  size_t written = 0, formatted = 0;
  const double writer = timeGrWrite(&ge, &st, &written);
  if (writer < 0) return 1;
  double limit = 1e9;
  std::vector<char> buffer(numbers.size() * 12 + 1);
  for (int round = 0; round < 3; round++) {
    const auto t0 = std::chrono::steady_clock::now();
    char* p = buffer.data();
    for (int v : numbers) p += std::snprintf(p, 13, "%d ", v);
    limit = std::min(limit, seconds(t0));
    formatted = size_t(p - buffer.data());
  }
  std::printf("grWrite: %zu bytes in %.3f s; snprintf of the same %zu integers: %zu bytes in %.3f s; ratio %.2f "
              "(target at most 3)\n",
              written, writer, numbers.size(), formatted, limit, writer / limit);
  return 0;
}
