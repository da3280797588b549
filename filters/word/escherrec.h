// The 8-byte header of an Office-drawing record, decoded from bytes so that every
// filter walking drawing records checks it against what holds it the same way.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kvbytes.h"

struct EscherRecordHeader {
  uint32_t type = 0;      // the upper 16 bits of the first word
  uint32_t instance = 0;  // its bits 4 to 15
  uint32_t length = 0;    // the bytes that follow the header
};

constexpr size_t kEscherHeaderSize = 8;

// The header at pos of size bytes; false when the header or the record it states
// does not fit in them.
inline bool EscherReadHeader(const uint8_t* data, size_t size, size_t pos, EscherRecordHeader* h) {
  if (!data || pos > size || size - pos < kEscherHeaderSize) return false;
  const KvByteReader r(data, size);
  const uint32_t word = r.le32At(pos);
  h->type = word >> 16;
  h->instance = (word >> 4) & 0xFFFu;
  h->length = r.le32At(pos + 4);
  return h->length <= size - pos - kEscherHeaderSize;
}
