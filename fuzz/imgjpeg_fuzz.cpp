// Fuzz target of the JPEG reader: the input is a JPEG picture held in memory,
// read into a fresh document. Any input gives a result code.
#include "imgfuzz.h"
#include "imgjpeg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return imgFuzzRead(jpegReadForEscher, data, size); }
