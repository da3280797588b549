// Runs of text bytes found eight at a time: the readers and writers of the kit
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

// The length of the leading run of the n bytes at p that VdInRun takes. In a word
// of eight bytes each test below flags every byte that fails it, and can flag a
// byte above one it flags (a borrow or carry), never one below: the lowest flag is
// the run's end.
template <uint8_t Lo, uint8_t Hi, uint8_t... Except>
inline size_t VdRunLength(const uint8_t* p, size_t n) {
  static_assert(Lo >= 1 && Lo <= Hi && Hi <= 127, "the tests hold for 7-bit bounds");
  size_t at = 0;
  if constexpr (std::endian::native == std::endian::little) {
    constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = kOnes * 0x80;
    for (; at + 8 <= n; at += 8) {
      uint64_t x;
      memcpy(&x, p + at, 8);
      // Below Lo; above Hi or 8-bit; equal to an exception.
      uint64_t stop = ((x - kOnes * Lo) & ~x) | (x + kOnes * (127 - Hi)) | x;
      ((stop |= ((x ^ (kOnes * Except)) - kOnes) & ~(x ^ (kOnes * Except))), ...);
      stop &= kHigh;
      if (stop) return at + size_t(std::countr_zero(stop)) / 8;
    }
  }
  while (at < n && VdInRun<Lo, Hi, Except...>(p[at])) ++at;
  return at;
}
