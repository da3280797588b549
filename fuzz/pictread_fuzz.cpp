// Fuzz target of the converter's PICT reader: any file gives a status, regions,
// polygons, pixel maps and packed rows stay within their data, and the document it
// leaves is released whole.
#include "gfxfuzz.h"
#include "pict.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return gfxFuzzRead([](GE* ge, GfxState* in) { return pictRead(ge, &in->cvt, nullptr, nullptr); }, data, size);
}
