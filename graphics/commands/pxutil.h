// Small helpers of the pixel editor: zeroed blocks from the document, copies, and
// the bits of rows whose leftmost pixel is the most significant bit of a byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "gedoc.h"

inline void* pxZalloc(GE* ge, size_t n) {
  void* p = gloc(ge, n ? n : 1);
  if (p) std::memset(p, 0, n ? n : 1);
  return p;
}
// A block of n bytes in place of the old one, zeroed.
inline uint8_t* pxRealloc(GE* ge, uint8_t* old, size_t n) {
  gfree(ge, old);
  return static_cast<uint8_t*>(pxZalloc(ge, n));
}
inline uint8_t* pxDup(GE* ge, const uint8_t* src, size_t n) {
  if (!src || !n) return nullptr;
  auto* p = static_cast<uint8_t*>(gloc(ge, n));
  if (p) std::memcpy(p, src, n);
  return p;
}
inline bool pxBit(const uint8_t* row, int x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; }
inline void pxSetBit(uint8_t* row, int x, bool on) {
  const uint8_t bit = uint8_t(0x80 >> (x & 7));
  row[x >> 3] = on ? uint8_t(row[x >> 3] | bit) : uint8_t(row[x >> 3] & ~bit);
}
