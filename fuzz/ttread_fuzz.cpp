// Fuzz target of the TrueType table reader: any bytes give an XLFD of 14 fields
// (perhaps "unknown tt") or, for a damaged font, none, with every table and name
// read inside the data.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fmgconfig.h"
#include "fontfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size copy, so that the sanitizer sees any read past the end.
  const std::vector<unsigned char> font(data, data + size);
  std::string registry, encoding;
  tt_encoding(font.data(), font.size(), &registry, &encoding);
  for (int options = 0; options < 3; ++options) {
    option_set(1, options == 1);
    option_set(2, options == 2);
    const std::string xlfd = get_tt_xlfn(font.data(), font.size(), registry, encoding);
    size_t dashes = 0;
    for (char c : xlfd) dashes += c == '-';
    if (!xlfd.empty() && dashes < 14) __builtin_trap();
  }
  return 0;
}
