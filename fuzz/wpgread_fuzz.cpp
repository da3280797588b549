// Fuzz target of the converter's WordPerfect graphics reader: any file gives a
// status and the document it leaves is released whole.
#include "gfxfuzz.h"
#include "wpg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return gfxFuzzRead([](GE* ge, GfxState* in) { return wpgRead(ge, &in->cvt, nullptr); }, data, size);
}
