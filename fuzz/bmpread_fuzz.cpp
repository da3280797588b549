// Fuzz target of the BMP file reader as gfxconv runs it: the file header, then the
// bitmap (the bitmap alone is imgdib_fuzz's). Any file gives a result code.
#include "gfxfuzz.h"
#include "imgbmp.h"

namespace {

int readBmp(GE* ge, GfxState* in) {
  int rows = -1;
  return bmpRead(ge, &in->cvt, nullptr, &rows);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return gfxFuzzRead(readBmp, data, size); }
