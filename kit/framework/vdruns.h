// The leading runs of text that the kit's readers and writers take whole, found
// byte by byte, and records of a fixed size copied a word at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

// True for a byte in [Lo, Hi] that is none of Except.
template <uint8_t Lo, uint8_t Hi, uint8_t... Except>
constexpr bool VdInRun(uint8_t b) {
  return (b >= Lo) & (b <= Hi) & (true & ... & (b != Except));
}

// The length of the leading run of the n bytes at p that in(byte) takes. The
// bytes go thirty-two to a step whose tests are joined, so that one branch
// serves the step (the compiler makes it a few instructions when in(byte) is
// compares alone); the bytes of the step that ends the run go one by one.
template <class In>
inline size_t VdRunWhile(const uint8_t* p, size_t n, In in) {
  constexpr size_t kStep = 32;
  size_t i = 0;
  for (; i + kStep <= n; i += kStep) {
    unsigned char out = 0;
    for (size_t k = 0; k < kStep; ++k) out |= static_cast<unsigned char>(!in(p[i + k]));
    if (out) break;
  }
  while (i < n && in(p[i])) ++i;
  return i;
}

// The length of the leading run of the n bytes at p that VdInRun takes.
template <uint8_t Lo, uint8_t Hi, uint8_t... Except>
inline size_t VdTextRun(const uint8_t* p, size_t n) {
  return VdRunWhile(p, n, [](uint8_t b) { return VdInRun<Lo, Hi, Except...>(b); });
}

// The length of the leading run of the n bytes at p that are none of Stops.
template <uint8_t... Stops>
inline size_t VdBytesBefore(const uint8_t* p, size_t n) {
  static_assert(sizeof...(Stops) >= 1, "at least one stop byte");
  return VdRunWhile(p, n, [](uint8_t b) { return ((b != Stops) & ...); });
}

// N bytes copied eight a step, the last step reaching back over the one before
// when N is no multiple of eight: the compiler's own copy of a fixed size of a
// few hundred bytes is a string move, whose start costs more than the copy.
template <size_t N>
inline void VdCopyBytes(void* to, const void* from) {
  static_assert(N >= 8);
  auto* t = static_cast<unsigned char*>(to);
  const auto* f = static_cast<const unsigned char*>(from);
  for (size_t i = 0; i + 8 <= N; i += 8) {
    uint64_t word;
    memcpy(&word, f + i, 8);
    memcpy(t + i, &word, 8);
  }
  if constexpr (N % 8 != 0) {
    uint64_t word;
    memcpy(&word, f + N - 8, 8);
    memcpy(t + N - 8, &word, 8);
  }
}

// A record of a fixed size copied as VdCopyBytes copies its bytes.
template <class T>
inline void VdCopyRecord(T& to, const T& from) {
  static_assert(std::is_trivially_copyable_v<T>);
  VdCopyBytes<sizeof(T)>(&to, &from);
}
