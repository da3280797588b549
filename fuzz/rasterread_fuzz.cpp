// Fuzz target of the converter's raster readers: the first byte picks the reader
// (its value modulo the table's size), the rest is the file. Any file gives a
// result code, and the images made stay within their rows.
#include "gfxfuzz.h"

namespace {

int (*const kReaders[])(GE*, GfxState*) = {pbmRead, pgmRead, ppmRead, tifRead, sunrastRead, xwdRead, pcxRead, irisRead, xbmRead, mptRead, tgaRead, imgRead, iffRead, xpmRead, faxRead, grp4Read, epsRead};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t n = sizeof kReaders / sizeof kReaders[0];
  return gfxFuzzRead(kReaders[data[0] % n], data + 1, size - 1);
}
