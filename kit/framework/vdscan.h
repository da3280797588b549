// Runs of text bytes found sixteen at a time: the readers and writers of the kit
// take most text as runs of printable characters, and a byte-by-byte table look-up
// costs them more than the copy.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// True for a byte in [Lo, Hi] that is none of Except.
template <uint8_t Lo, uint8_t Hi, uint8_t... Except>
constexpr bool VdInRun(uint8_t b) {
  return b >= Lo && b <= Hi && ((b != Except) && ...);
}

// The length of the leading run of the n bytes at p that VdInRun takes, sixteen
// bytes at a time: every byte of a block is tested at once and the lowest that
// fails ends the run.
template <uint8_t Lo, uint8_t Hi, uint8_t... Except>
inline size_t VdRunLength(const uint8_t* p, size_t n) {
  static_assert(Lo >= 1 && Lo <= Hi && Hi <= 127, "7-bit bounds");
  using Bytes = uint8_t __attribute__((vector_size(16)));
  size_t at = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; at + 16 <= n; at += 16) {
      Bytes x;
      memcpy(&x, p + at, 16);
      // Below Lo or above Hi (8-bit bytes included), or an exception.
      auto stop = (x < Lo) | (x > Hi);
      ((stop |= (x == Except)), ...);
      uint64_t half[2];
      memcpy(half, &stop, 16);
      if (half[0]) return at + size_t(std::countr_zero(half[0])) / 8;
      if (half[1]) return at + 8 + size_t(std::countr_zero(half[1])) / 8;
    }
  }
  while (at < n && VdInRun<Lo, Hi, Except...>(p[at])) ++at;
  return at;
}

// The length of the leading run of the n bytes at p that are none of Stops,
// sixteen bytes at a time: the readers skip statements, lines and quoted strings
// up to a few stop bytes.
template <uint8_t... Stops>
inline size_t VdStopLength(const uint8_t* p, size_t n) {
  static_assert(sizeof...(Stops) >= 1, "at least one stop byte");
  using Bytes = uint8_t __attribute__((vector_size(16)));
  size_t at = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; at + 16 <= n; at += 16) {
      Bytes x;
      memcpy(&x, p + at, 16);
      auto hit = ((x == Stops) | ...);  // every byte of a lane that matches is set
      uint64_t half[2];
      memcpy(half, &hit, 16);
      if (half[0]) return at + size_t(std::countr_zero(half[0])) / 8;
      if (half[1]) return at + 8 + size_t(std::countr_zero(half[1])) / 8;
    }
  }
  while (at < n && ((p[at] != Stops) && ...)) ++at;
  return at;
}
