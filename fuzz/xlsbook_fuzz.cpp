// Fuzz target of the Excel filter's record loop: the bytes as the workbook stream
// of a compound file held in memory, converted through the filter's entry. Every
// input is converted or refused with a report; nothing else ends it.
#include <cstddef>
#include <cstdint>

#include "xlsdraw.h"
#include "xlsfuzzbook.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // As the filter library converts: sheet drawings drawn, charts read.
  XlsEnableDrawings();
  XlsFuzzConvert(data, size, size % 2 ? u"Book" : u"Workbook");
  return 0;
}
