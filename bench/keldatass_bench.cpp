// Macro data written as a spreadsheet document against the SDK's data-file writer on
// the same value (100,000 numbers and texts in 1,000 rows), each to a file, in one run.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "benchargs.h"
#include "besttime.h"
#include "keldatass.h"
#include "kvdatafile.h"
#include "sheetdoc.h"

// Builds one nested array and times two ways of writing it to a file, KelDataToSSFile and the
// data-file writer. Both only read the array, so it is built once outside the timing and freed
// after the last run. Failures in either are gathered in one status, which alone decides the exit
// code; the ratio is only printed.
const char kUsage[] =
    "usage: keldatass_bench\n"
    "  Macro data written as a spreadsheet document against the SDK's data-file writer\n"
    "  on the same value (100,000 numbers and texts in 1,000 rows), each to a file, in\n"
    "  one run.\n";

int main(int argc, char** argv) {
  BenchArguments(argc, argv, kUsage, 0);
  KelData rows = KvMakeArray(1000);
  for (int r = 0; r < 1000; ++r) {
    KelData row = KvMakeArray(100);
    for (int c = 0; c < 100; ++c)
      row = KvWriteArray(row, c,
                         c % 4 == 3 ? KvMakeStrData(-1, ("item " + std::to_string(r * 100 + c)).c_str())
                                    : KvMakeFloatData(r * 100.25 + c / 8.0));
    rows = KvWriteArray(rows, r, row);
  }
  SheetDoc d;
  // The process number in the names keeps two benchmarks running at once from writing the same
  // files.
  const std::string sheet = "/tmp/keldatass_bench_" + std::to_string(getpid()) + ".ks";
  const std::string data = "/tmp/keldatass_bench_" + std::to_string(getpid()) + ".kd";
  int status = 0;
  const double ours = bestOf(5, [&] { status |= KelDataToSSFile(d.ctx, rows, sheet.c_str()); });
  const double sdk = bestOf(5, [&] {
    char* text = nullptr;
    int length = 0;
    KelWriteDataToBuf(rows, &text, &length);
    FILE* f = std::fopen(data.c_str(), "w");
    // A failed open skips the write, and a short write counts as a failure too.
    if (!f || std::fwrite(text, 1, size_t(length), f) != size_t(length)) status |= 1;
    if (f) std::fclose(f);
    // The buffer is released only after fwrite has read the text from it, and inside the timing.
    KelDestroyDataBuf();
  });
  unlink(sheet.c_str());
  unlink(data.c_str());
  KvFreeData(rows);
  std::printf("KelDataToSSFile %.4f s, data-file writer %.4f s, ratio %.2f (target <= 2)\n", ours, sdk, ours / sdk);
  return status ? 1 : 0;
}
