// The 8-byte header of an Office-drawing record, decoded from bytes so that every
// filter walking drawing records checks it against what holds it the same way.
#pragma once

#include <cstddef>
#include <cstdint>

struct EscherRecordHeader {
  uint32_t type = 0;      // the upper 16 bits of the first word
  uint32_t instance = 0;  // its bits 4 to 15
  uint32_t length = 0;    // the bytes that follow the header
};

constexpr size_t kEscherHeaderSize = 8;

inline uint32_t EscherLE32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The header at pos of size bytes; false when the header or the record it states
// does not fit in them.
inline bool EscherReadHeader(const uint8_t* data, size_t size, size_t pos, EscherRecordHeader* h) {
  if (!data || pos > size || size - pos < kEscherHeaderSize) return false;
  const uint32_t word = EscherLE32(data + pos);
  h->type = word >> 16;
  h->instance = (word >> 4) & 0xFFFu;
  h->length = EscherLE32(data + pos + 4);
  return h->length <= size - pos - kEscherHeaderSize;
}
