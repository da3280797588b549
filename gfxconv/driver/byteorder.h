// Byte reversal of the 32- and 16-bit values of files written in the other byte order.
#pragma once

#include <cstdint>

constexpr uint32_t byteOrderInt(uint32_t v) {
  return v >> 24 | (v >> 8 & 0xFF00u) | (v << 8 & 0xFF0000u) | v << 24;
}
constexpr uint16_t byteOrderShort(uint16_t v) { return uint16_t(v >> 8 | v << 8); }
