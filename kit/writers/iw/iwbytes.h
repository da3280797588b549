// Byte readers over a file held in memory, in either byte order; reading past
// the end gives 0 and sets the overrun flag.
#pragma once

#include <cstddef>
#include <cstdint>

namespace iw {

struct ByteReader {
  const uint8_t* p;
  size_t n, at;
  bool big;
  bool overrun = false;

  int GetByte() {
    if (at >= n) return overrun = true, 0;
    return p[at++];
  }
  uint16_t GetMotoShort() { return uint16_t((GetByte() << 8) | GetByte()); }
  uint16_t GetIntelShort() { int lo = GetByte(); return uint16_t(lo | (GetByte() << 8)); }
  uint32_t GetMotoLong() { uint32_t hi = GetMotoShort(); return (hi << 16) | GetMotoShort(); }
  uint32_t GetIntelLong() { uint32_t lo = GetIntelShort(); return lo | (uint32_t(GetIntelShort()) << 16); }
  uint16_t GetShort() { return big ? GetMotoShort() : GetIntelShort(); }
  uint32_t GetLong() { return big ? GetMotoLong() : GetIntelLong(); }
};

}  // namespace iw
