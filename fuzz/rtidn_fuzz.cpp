// Fuzz target of the recorded IDN data line reader and the values made of its
// fields: any bytes are a data line and a field-map text; every field is decoded
// by every map type, text fields also as partial updates of a cached text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "rtparse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  RtParseFieldMap(text);
  for (const RtIdnMessage& m : RtParseIdnLine(text)) {
    for (const RtIdnField& f : m.fields) {
      for (int type = 0; type <= 10; ++type) {
        RtDatum d;
        if (RtMakeFieldValue(f.fid, type, f.value, false, &d)) RtFreeDatumText(&d);
      }
      if (RtIsPartialUpdate(f.value) && RtApplyPartialUpdate(m.record, f.value).size() > 8192) __builtin_trap();
    }
  }
  return 0;
}
