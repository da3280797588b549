// Fuzz target of the formula token walker: the bytes as the tokens of a BIFF8, a
// BIFF5 and a BIFF2-4 formula, of a cell and of a name definition. The workbook has
// sheets in its EXTERNSHEET and SUPBOOK tables and names, one of them defined by
// itself, so that function, name and 3-D tokens reach their handlers.
#include <cstddef>
#include <cstdint>

#include "lotstack.h"
#include "xlsfuzzstate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static XlsFilterState* st = [] {
    XlsFilterState* s = XlsFuzzState();
    s->supBooks = {XlsSupBook{}, XlsSupBook{"other.xls", {"Data"}, false}};
    s->externSheets8 = {{0, 0, 1}, {1, 0, 0}, {7, 0, 0}};
    s->externNames8 = {{}, {"Rate", "PRICE"}};
    s->externSheets = {{"book.xls", "Rate", ""}};
    s->definedNames = {XlsDefinedName{"rates", {0x25, 0, 0, 2, 0, 0, 0, 0, 0}, 0, "", false, false},
                       XlsDefinedName{"self", {0x23, 2, 0, 0, 0}, 0, "", false, false}, XlsDefinedName{"empty", {}, 0, "", false, false}};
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
