// Fuzz target of the PNG reader: the input is a PNG picture held in memory,
// read into a fresh document. Any input gives a result code.
#include "imgpng.h"
#include "imgfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return imgFuzzRead(pngReadForEscher, data, size); }
