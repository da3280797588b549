// Fuzz target of the canned price-file reader: any bytes are taken line by line as
// header and field lines, and every field value is decoded by every dictionary type,
// dates and times also kept as text.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "rtparse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::string line;
  RtPriceRecord record;
  while (std::getline(in, line)) {
    if (RtParsePriceHeader(line, &record)) continue;
    RtParsePriceFields(line, &record);
  }
  for (const RtIdnField& f : record.fields)
    for (int type = 0; type <= 10; ++type)
      for (bool asText : {false, true}) {
        RtDatum d;
        if (RtMakeFieldValue(f.fid, type, f.value, asText, &d)) RtFreeDatumText(&d);
      }
  return 0;
}
