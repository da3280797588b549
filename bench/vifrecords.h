// The kit's stream records as the writer benches generate them, and the words of
// a generated paragraph with their attribute, size and tab changes.
#pragma once

#include <cstdint>
#include <string>

inline std::string rec(int code, const std::string& arg) {
  return std::string(1, '\0') + char(code) + char(arg.size()) + arg;
}
inline std::string rec8(int code, int v) { return rec(code, std::string(1, char(v))); }
inline std::string rec16(int code, int v) { return rec(code, {char(v & 0xFF), char((v >> 8) & 0xFF)}); }
inline std::string rec32x2(int code, uint32_t x, uint32_t y) {
  std::string a;
  for (uint32_t v : {x, y})
    for (int i = 0; i < 4; i++) a += char((v >> (8 * i)) & 0xFF);
  return rec(code, a);
}

// words words of text[0..count) picked by rnd(n) (a number below n): now and
// then bold, italic or underlined, or after a size change.
template <class Rnd>
void AppendWords(std::string& p, unsigned words, const char* const* text, unsigned count, Rnd& rnd) {
  for (unsigned w = 0; w < words; w++) {
    unsigned r = rnd(100);
    if (r < 5) p += rec8(0x10, 2);
    else if (r < 8) p += rec8(0x10, 1);
    else if (r < 10) p += rec8(0xB0, 1);
    else if (r < 11) p += rec16(0x70, 4000);
    p += text[rnd(count)];
    if (r < 8) p += rec8(0x10, 0);
    else if (r < 10) p += rec8(0xB0, 0);
    p += ' ';
  }
}
