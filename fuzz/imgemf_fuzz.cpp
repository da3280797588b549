// Fuzz target of the EMF reader on the conversion's memory byte source: the input
// is an enhanced metafile, read onto the first page of a fresh document. Any input
// gives a result code or the end of input.
#include "cvtstream.h"
#include "imgfuzz.h"
#include "mfemf.h"
#include "mlread.h"

namespace {

int readEmf(GE* ge, CvtState* st, const uint8_t* data, int size, int) {
  st->fileName = nullptr;
  if (size == 0) return 1;  // as the filters' callers refuse a picture of no bytes
  cvtInitInputStream(ge, st, reinterpret_cast<const char*>(data));
  st->inSize = size;
  try {
    return emfRead(ge, st, MfCvtByte, nullptr);
  } catch (const CvtEndOfInput&) {
    return 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return imgFuzzRead(readEmf, data, size); }
