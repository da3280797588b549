// Fuzz target of the bitmap font name reader: any bytes give the FONT property's
// text (perhaps empty, as for a damaged font) read inside the data.
#include <cstddef>
#include <cstdint>

#include "fontfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pcf_font_name(data, size);
  return 0;
}
