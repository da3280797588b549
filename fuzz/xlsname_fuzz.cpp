// Fuzz target of the NAME records of BIFF8 and BIFF5 workbooks: the bytes as a NAME
// body, whose definition is then used by a name token of a formula.
#include <cstddef>
#include <cstdint>

#include "lotstack.h"
#include "xlsfuzzstate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static XlsFilterState* st = XlsFuzzState();
  const unsigned char use[] = {0x23, 1, 0, 0, 0, 0x03};
  for (int version : {8, 5}) {
    st->biff8 = version == 8;
    st->biff5 = 1;
    st->definedNames.clear();
    if (version == 8) xls_8_NAME(data, int(size), st);
    else xls_5_NAME(data, int(size), st);
    XlsParseExpression(use, int(sizeof use), 3, 2, 1, 0, nullptr, nullptr, st);
  }
  LotResetstk();
  return 0;
}
