// The character tables of the Dedir-format writer: named characters with their
// code and symbol font, the PC code page 437 bytes, and the stream's extended
// character bytes.
#pragma once

#include <cstdint>

struct Kw4SpecChar {
  const char* name;
  uint8_t code;
  uint8_t font;  // 0 the current font, 1 Symbol, 2 Zapf Dingbats, 3 Morewingbats
};
extern const Kw4SpecChar kwSpecChars[];
extern const int kKw4SpecCharCount;

// The row of a name (at most 32 characters compared), or null.
const Kw4SpecChar* Okw4txtSpecCharSearch(const char* name);
