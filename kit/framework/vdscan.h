// Runs of text bytes found sixteen at a time: the readers and writers of the kit
// take most text as runs of printable characters, and a byte-by-byte table look-up
// costs them more than the copy.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "vdruns.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VD_SCAN_WIDE 1
#endif

namespace vd_scan {
using Bytes = uint8_t __attribute__((vector_size(16)));
// The signed lanes of a block of N bytes.
template <size_t N>
struct SignedLanes;
template <>
struct SignedLanes<16> {
  using type = int8_t __attribute__((vector_size(16)));
};
template <>
struct SignedLanes<32> {
  using type = int8_t __attribute__((vector_size(32)));
};

#if VD_SCAN_WIDE
// Whether the scans that are built for blocks of thirty-two bytes as well as of
// sixteen take the wider ones: where the processor has them (AVX2). Tests set it
// to compare the two.
inline bool wideBlocks = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
// A block of thirty-two bytes, and its mask's lanes one bit each, lane 0 the
// lowest (as laneBits for sixteen), for the scans built for the wide blocks.
using WideBytes = uint8_t __attribute__((vector_size(32)));
[[gnu::target("avx2")]] inline uint32_t wideLaneBits(WideBytes mask) {
  return uint32_t(_mm256_movemask_epi8(__m256i(mask)));
}
#endif

// The lanes of a block's mask that are set (every bit of a lane the same), one
// bit each, lane 0 the lowest: a scan that acts on several bytes of a block
// takes them from it in turn.
inline unsigned laneBits(Bytes mask) {
#if defined(__SSE2__)
  // The top bit of each lane, in one instruction.
  return unsigned(_mm_movemask_epi8(__m128i(mask)));
#else
  unsigned bits = 0;
  for (unsigned lane = 0; lane < 16; ++lane) bits |= unsigned(mask[lane] >> 7) << lane;
  return bits;
#endif
}

// The places where the sixteen bytes at a and at b differ, one bit each, the
// first the lowest: a compare of kept bytes with the input's masks the bits of
// the bytes it holds.
inline unsigned differingLanes(const void* a, const void* b) {
  Bytes x, y;
  memcpy(&x, a, sizeof x);
  memcpy(&y, b, sizeof y);
  return laneBits(Bytes(x != y));
}
// The same for the thirty-two bytes at a and at b, in two blocks of sixteen.
inline uint32_t differingLanes32(const void* a, const void* b) {
  const auto* x = static_cast<const uint8_t*>(a);
  const auto* y = static_cast<const uint8_t*>(b);
  return differingLanes(x, y) | uint32_t(differingLanes(x + 16, y + 16)) << 16;
}
// The bits of the first n places of thirty-two (n at most 32).
constexpr uint32_t firstLanes(int n) { return n >= 32 ? ~0u : (1u << n) - 1; }

// A block of W bytes: sixteen, or thirty-two where the wide blocks are built.
#if VD_SCAN_WIDE
template <size_t W>
using BlockOf = std::conditional_t<W == 32, WideBytes, Bytes>;
#else
template <size_t W>
using BlockOf = Bytes;
#endif

// The places of the 64 bytes at p where hit(block, stop) sets a lane of stop,
// one bit each, the first the lowest, taken W bytes a block (W 32 for a caller
// built for the wide blocks): a scan serves the stops of several statements
// from one step. (The blocks go by reference: a wide block by value would be
// passed otherwise by code built without the wide instructions.)
template <size_t W, class Hit>
[[gnu::always_inline]] inline uint64_t stopBits64(const uint8_t* p, Hit hit) {
  static_assert(W == 16 || W == 32);
  uint64_t bits = 0;
  for (size_t at = 0; at < 64; at += W) {
    BlockOf<W> x, stop;
    memcpy(&x, p + at, W);
    hit(x, stop);
#if VD_SCAN_WIDE
    if constexpr (W == 32)
      bits |= uint64_t(wideLaneBits(stop)) << at;
    else
#endif
      bits |= uint64_t(laneBits(stop)) << at;
  }
  return bits;
}

// The first lane of the first `lanes` of a block's mask that is set; `lanes` when none.
inline size_t firstSet(Bytes mask, size_t lanes) {
#if defined(__SSE2__)
  const unsigned bits = laneBits(mask) & ((1u << lanes) - 1);
  return bits ? size_t(std::countr_zero(bits)) : lanes;
#else
  uint64_t half[2];
  memcpy(half, &mask, 16);
  if (half[0]) return size_t(std::countr_zero(half[0])) / 8;
  if (lanes > 8 && half[1]) return 8 + size_t(std::countr_zero(half[1])) / 8;
  return lanes;
#endif
}

// The lanes of a block that stop, one bit each: from stops.bits(block) where the
// stops give their bits at once, else from the lanes of their mask.
template <class Stops>
inline unsigned stopBits(const Stops& stops, Bytes x) {
  if constexpr (requires { stops.bits(x); }) {
    return stops.bits(x);
  } else {
    return laneBits(stops(x));
  }
}

// The first of the lanes that are set in bits, of the first `lanes`; `lanes` when none.
inline size_t firstBit(unsigned bits, size_t lanes) {
  bits &= (1u << lanes) - 1;
  return bits ? size_t(std::countr_zero(bits)) : lanes;
}

// The first of the n bytes at p that stops, for Half <= n < 2 * Half: the first
// Half bytes, then the last Half as a block that overlaps them.
template <size_t Half, class Stops>
inline size_t firstStopInHalves(const uint8_t* p, size_t n, Stops stops) {
  Bytes x{};
  memcpy(&x, p, Half);
  if (size_t k = firstBit(stopBits(stops, x), Half); k < Half) return k;
  memcpy(&x, p + n - Half, Half);
  return n - Half + firstBit(stopBits(stops, x), Half);
}

// The first of the n bytes at p that stops: stops(block) sets the lanes of a block
// that stop (or stops.bits(block) gives them as bits), stopsByte(byte) tests one.
// Whole blocks first; the bytes after them, when there are at least eight, as one
// more block that ends at the last byte and overlaps bytes already passed (none of
// which stops), so that no byte past p + n is read and few are tested one by one.
// Fewer than sixteen bytes are taken as two overlapping halves of eight or of four,
// and only the last three one by one. Each block of sixteen is handed to
// seen(offset, block) before its stops are looked for.
struct NotSeen {
  void operator()(size_t, Bytes) const {}
};
template <class Stops, class StopsByte, class Seen = NotSeen>
inline size_t firstStop(const uint8_t* p, size_t n, Stops stops, StopsByte stopsByte, Seen seen = {}) {
  if constexpr (std::endian::native == std::endian::little) {
    Bytes x;
    if (n >= 16) {
      const size_t last = n - 16;  // the offset of the last whole block
      size_t at = 0;
      do {
        memcpy(&x, p + at, 16);
        seen(at, x);
        if (const unsigned bits = stopBits(stops, x)) return at + size_t(std::countr_zero(bits));
        at += 16;
      } while (at <= last);
      if (at == n) return n;
      memcpy(&x, p + n - 16, 16);
      seen(n - 16, x);
      return n - 16 + firstBit(stopBits(stops, x), 16);
    }
    if (n >= 8) return firstStopInHalves<8>(p, n, stops);
    if (n >= 4) return firstStopInHalves<4>(p, n, stops);
  }
  size_t at = 0;
  while (at < n && !stopsByte(p[at])) ++at;
  return at;
}

// The bytes that end a run of VdInRun<Lo, Hi, Except...>, a block's lanes or one
// byte: below Lo or above Hi (8-bit bytes included), or an exception.
template <uint8_t Lo, uint8_t Hi, uint8_t... Except>
struct RunStops {
  static_assert(Lo >= 1 && Lo <= Hi && Hi <= 127, "7-bit bounds");
  // The lanes in the run: moved up by 7F - Hi, the bytes of the run are the top
  // ones of the signed bytes, and all others (8-bit ones and those that wrap
  // included) are below them, so one add and one compare tell them.
  // For a block of any width (taken and given by reference, so that a wide
  // block never passes as an argument where the processor's wide registers are
  // not in use).
  template <class Block>
  static void markRun(const Block& x, Block& in) {
    using Signed = typename SignedLanes<sizeof(Block)>::type;
    constexpr uint8_t shift = 0x7F - Hi;
    in = Block(Signed(x + shift) > int8_t(Lo + shift - 1));
    if constexpr (sizeof...(Except) > 0) {
      Block except{};
      ((except |= Block(x == Except)), ...);
      in &= ~except;
    }
  }
  Bytes inRun(Bytes x) const {
    Bytes in;
    markRun(x, in);
    return in;
  }
  Bytes operator()(Bytes x) const { return ~inRun(x); }
  // The lanes that stop as bits: the run's lanes' bits turned over, with no mask
  // of the stops made first.
  unsigned bits(Bytes x) const { return laneBits(inRun(x)) ^ 0xFFFFu; }
  bool operator()(uint8_t b) const { return !VdInRun<Lo, Hi, Except...>(b); }
#if VD_SCAN_WIDE
  // The thirty-two bytes at p copied to `to`, and their lanes that stop as bits;
  // for the scans built for the wide blocks (see wideBlocks).
  [[gnu::target("avx2")]] static unsigned copyWideBits(const uint8_t* p, uint8_t* to) {
    using Wide = uint8_t __attribute__((vector_size(32)));
    Wide x, in;
    memcpy(&x, p, 32);
    memcpy(to, &x, 32);
    markRun(x, in);
    return ~unsigned(_mm256_movemask_epi8(__m256i(in)));
  }
  // As copyWideBits for the sixty-four bytes at p, two wide blocks whose stops
  // are told as one word: a run's step takes one branch for both.
  [[gnu::target("avx2")]] static uint64_t copyWidePairBits(const uint8_t* p, uint8_t* to) {
    using Wide = uint8_t __attribute__((vector_size(32)));
    Wide x, y, inX, inY;
    memcpy(&x, p, 32);
    memcpy(&y, p + 32, 32);
    memcpy(to, &x, 32);
    memcpy(to + 32, &y, 32);
    markRun(x, inX);
    markRun(y, inY);
    const uint64_t low = unsigned(_mm256_movemask_epi8(__m256i(inX)));
    const uint64_t high = unsigned(_mm256_movemask_epi8(__m256i(inY)));
    return ~(low | high << 32);
  }
#endif
};
// A record of a fixed size copied in unrolled blocks of sixteen bytes, the last
// block reaching back over the one before when the size is no multiple of
// sixteen: the compiler's own copy of such a size is a string move, whose start
// costs more than the whole copy.
template <class T>
[[gnu::always_inline]] inline void copyRecord(T& to, const T& from) {
  static_assert(std::is_trivially_copyable_v<T> && sizeof(T) >= 16 && sizeof(T) <= 1024);
  auto* t = reinterpret_cast<uint8_t*>(&to);
  const auto* f = reinterpret_cast<const uint8_t*>(&from);
#pragma GCC unroll 64
  for (size_t i = 0; i + 16 <= sizeof(T); i += 16) {
    Bytes b;
    memcpy(&b, f + i, 16);
    memcpy(t + i, &b, 16);
  }
  if constexpr (sizeof(T) % 16 != 0) {
    Bytes last;
    memcpy(&last, f + sizeof(T) - 16, 16);
    memcpy(t + sizeof(T) - 16, &last, 16);
  }
}

}  // namespace vd_scan

// The three scans below keep their blocks of sixteen: with byte-by-byte loops
// fromkv4 falls behind docresave on the table document of fromkv4_bench (0.75
// of its time with the blocks, 1.2 without), and fromil5 passes its aim of 20
// times cat in fromil5_bench (12 with the blocks, 18 to 30 without).
// The length of the leading run of the n bytes at p that VdInRun takes, sixteen
// bytes at a time: every byte of a block is tested at once and the lowest that
// fails ends the run.
template <uint8_t Lo, uint8_t Hi, uint8_t... Except>
inline size_t VdRunLength(const uint8_t* p, size_t n) {
  constexpr vd_scan::RunStops<Lo, Hi, Except...> stops;
  return vd_scan::firstStop(p, n, stops, stops);
}

// As VdRunLength, the run copied to `to` on the way: each block of sixteen is
// stored whole before its stops are looked for, so bytes of `to` past the run's
// end (never past n) are written too. Most runs are a few blocks long, and one
// pass over them costs less than a scan and a copy.
template <uint8_t Lo, uint8_t Hi, uint8_t... Except>
[[gnu::always_inline]] inline size_t VdCopyRun(const uint8_t* p, size_t n, uint8_t* to) {
  constexpr vd_scan::RunStops<Lo, Hi, Except...> stops;
  if (std::endian::native == std::endian::little && n >= 16)
    return vd_scan::firstStop(p, n, stops, stops, [to](size_t at, vd_scan::Bytes x) { memcpy(to + at, &x, 16); });
  const size_t length = VdRunLength<Lo, Hi, Except...>(p, n);
  memcpy(to, p, length);
  return length;
}

// The length of the leading run of the n bytes at p that are none of Stops,
// sixteen bytes at a time: the readers skip statements, lines and quoted strings
// up to a few stop bytes.
template <uint8_t... Stops>
inline size_t VdStopLength(const uint8_t* p, size_t n) {
  static_assert(sizeof...(Stops) >= 1, "at least one stop byte");
  return vd_scan::firstStop(
      p, n,
      [](vd_scan::Bytes x) {
        return vd_scan::Bytes(((x == Stops) | ...));  // every byte of a lane that matches is set
      },
      [](uint8_t b) { return ((b == Stops) || ...); });
}
