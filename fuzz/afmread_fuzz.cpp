// The AFM reader over arbitrary text, with codes from the file and from the suite's
// Latin-1 encoding: a failed read or metrics whose look-ups stay inside the table.
#include "fontfile_fuzz.h"

#include "kvtfm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  freshFontCache();
  for (const char* encoding : {static_cast<const char*>(nullptr), "latin1.enc"}) {
    FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!f) break;
    TargetMetrics* tm = nullptr;
    int bytes = 0;
    if (readAfmMetrics(f, &tm, &bytes, encoding)) {
      int sum = 0;
      for (int code = 0; code < 65536; code += 5) sum += getCharStruct(static_cast<unsigned short>(code), tm->font->xfont)->width;
    volatile int sink = sum;
    (void)sink;
      void* p = tm;
      freeTargetMetrics(&p);
    }
    std::fclose(f);
  }
  FreeFontCache();
  return 0;
}
