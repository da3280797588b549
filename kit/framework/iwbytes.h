// The byte order of the pictures the PageScript programs read (TIFF, Sun raster):
// each value is read through the bounded reader, high or low byte first.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kvbytes.h"

namespace iw {

struct ByteOrder {
  bool big = true;

  uint16_t u16(KvByteReader& r) const { return big ? r.be16() : r.le16(); }
  uint32_t u32(KvByteReader& r) const { return big ? r.be32() : r.le32(); }
  uint16_t u16At(const KvByteReader& r, size_t pos) const { return big ? r.be16At(pos) : r.le16At(pos); }
  uint32_t u32At(const KvByteReader& r, size_t pos) const { return big ? r.be32At(pos) : r.le32At(pos); }
};

}  // namespace iw
