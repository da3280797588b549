// Fuzz target of the formula token walker: the bytes as the tokens of a BIFF8, a
// BIFF5 and a BIFF2-4 formula, of a cell and of a name definition.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "lotstack.h"
#include "xlsstate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static XlsFilterState* st = [] {
    auto* s = new XlsFilterState;
    s->out = std::fopen("/dev/null", "w");
    Init_PTG_LEN(s);
    Init_FNDEFXLS(s);
    s->sheet = 0;
    return s;
  }();
  const int length = int(size);
  for (int version : {8, 5, 3}) {
    st->biff8 = version == 8;
    st->biff5 = version >= 5;
    XlsParseExpression(data, length, 3, 2, 1, 0, nullptr, nullptr, st);
    XlsParseExpression(data, length, 3, 2, 1, 1, nullptr, nullptr, st);
    XlsParseExpression(data, length, -1, -1, 1, 1, nullptr, nullptr, st);
  }
  LotResetstk();
  return 0;
}
