// Character tables of the Dedir-format reader's text output.
#pragma once

#include <cstdint>

struct Kw4SpecCode {
  const char* name;
  uint8_t code;
  uint8_t cls;  // 0 Latin, 1 Symbol, 2 Zapf Dingbats, 3 Wingdings
};
extern const Kw4SpecCode kw4SpecCodes[];
extern const int kKw4SpecCodeCount;
