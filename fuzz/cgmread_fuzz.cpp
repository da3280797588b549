// Fuzz target of the converter's CGM reader: any file gives a status, every value
// read stays within its element, and the document it leaves is released whole.
#include "cgm.h"
#include "gfxfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return gfxFuzzRead([](GE* ge, GfxState* in) { return cgmRead(ge, &in->cvt); }, data, size);
}
