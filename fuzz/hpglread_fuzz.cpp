// Fuzz target of the converter's HPGL reader: any bytes give one of its codes, and
// what it drew is placed and released without touching memory it does not own.
#include "gfxfuzz.h"
#include "hpgl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return gfxFuzzRead([](GE* ge, GfxState* in) { return hpRead(ge, &in->cvt); }, data, size);
}
