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

#if VD_SCAN_WIDE
// Whether the scans that are built for blocks of thirty-two bytes as well as of
// sixteen take the wider ones: where the processor has them (AVX2). Tests set it
// to compare the two.
inline bool wideBlocks = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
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
};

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
