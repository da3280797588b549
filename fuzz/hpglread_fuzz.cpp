// Fuzz target of the converter's HPGL reader: any bytes give one of its codes, and
// what it drew is placed, written back as HPGL and released without touching
// memory it does not own.
#include "gfxfuzz.h"
#include "hpgl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return gfxFuzzRead(
      [](GE* ge, GfxState* in) {
        const int status = hpRead(ge, &in->cvt);
        if (status == 0) {
          CvtState out{};
          mlInit(ge, &out);
          char name[] = "/dev/null";
          out.fileName = name;
          hpglWrite(ge, &out);
          mlCleanupCvt(ge, &out);
        }
        return status;
      },
      data, size);
}
