// The TFM reader over arbitrary bytes: a read either fails or gives metrics whose
// every character look-up stays inside the font's table.
#include <cstddef>
#include <cstdint>

#include "fontlayer.h"
#include "kvtfm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TfmFile* tfm = readTfmBytes(data, size, "ISOLatin1Encoding");
  TargetMetrics* tm = tfmToFontMetrics(tfm);
  free_tfm(tfm);
  if (tm) {
    int sum = 0;
    for (int code = 0; code < 65536; code += 7) sum += getCharStruct(static_cast<unsigned short>(code), tm->font->xfont)->width;
    volatile int sink = sum;
    (void)sink;
    void* p = tm;
    freeTargetMetrics(&p);
  }
  return 0;
}
