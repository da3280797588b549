// Fuzz target of the DIB reader: the input is a device-independent bitmap held in memory,
// read into a fresh document. Any input gives a result code.
#include "imgbmp.h"
#include "imgfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return imgFuzzRead(bmpReadForEscher, data, size); }
