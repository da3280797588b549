// Fuzz target of the BIFF8 string decoders: the bytes as one string, then as a
// shared-string table whose CONTINUE boundaries the first bytes place.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "xlsstate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static XlsFilterState* st = [] {
    auto* s = new XlsFilterState;
    s->out = std::fopen("/dev/null", "w");
    return s;
  }();
  size_t used = 0;
  xls_8_decode_unicode(data, size, &used, st);
  st->pieceEnds.clear();
  for (size_t i = 0; i < size && i < 4; ++i) st->pieceEnds.push_back(uint32_t(data[i]) * 4);
  st->pieceEnds.push_back(uint32_t(size));
  XlsRunHandler(xls_8_SST, data, int(size), st);
  return 0;
}
