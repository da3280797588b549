// Fuzz target of the WMF reader: the input is a metafile held in memory, read
// uncompressed into a fresh document. Any input gives a result code.
#include "imgfuzz.h"
#include "mfwmf.h"

namespace {

int readWmf(GE* ge, CvtState* st, const uint8_t* data, int size, int placed) {
  return wmfReadForEscher(ge, st, data, size, 0, 0, placed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return imgFuzzRead(readWmf, data, size); }
