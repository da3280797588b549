// Fuzz target of the converter's DXF reader: any file gives a status, inserts end,
// and the document it leaves is released whole.
#include "dxf.h"
#include "gfxfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return gfxFuzzRead([](GE* ge, GfxState* in) { return dxfRead(ge, &in->cvt); }, data, size);
}
