// Fuzz target of the GIF reader: any file gives a result code, and the images it
// makes stay within their rows.
#include "gfxfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return gfxFuzzRead(gifRead, data, size); }
