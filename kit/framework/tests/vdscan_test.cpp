// The block scans of the readers against byte-by-byte scans of the same bytes.
#include <gtest/gtest.h>

#include <string>

#include "vdscan.h"

namespace {

size_t slowStopLength(const std::string& s, size_t from, const std::string& stops) {
  size_t at = from;
  while (at < s.size() && stops.find(s[at]) == std::string::npos) ++at;
  return at - from;
}

TEST(VdStopLength, FindsTheFirstStopAtEveryOffsetAndLength) {
  // Stops at each place of a sixteen-byte block, at the block edges, none at all,
  // and 8-bit bytes that share their low bits with a stop.
  std::string text = "<text \"a line of words\\\" and more\">\n";
  text += std::string(40, 'x') + "\xBE\x8A\xA2\xBC" + "y>z" + std::string(17, 'w') + "\r" + std::string(33, 'v');
  for (size_t from = 0; from < text.size(); ++from) {
    const auto* p = reinterpret_cast<const uint8_t*>(text.data()) + from;
    size_t n = text.size() - from;
    SCOPED_TRACE(from);
    EXPECT_EQ((VdStopLength<'>', '"', '<', '\\'>(p, n)), slowStopLength(text, from, ">\"<\\"));
    EXPECT_EQ((VdStopLength<'\n', '\r', '\\'>(p, n)), slowStopLength(text, from, "\n\r\\"));
    EXPECT_EQ((VdStopLength<'"', '\\'>(p, n)), slowStopLength(text, from, "\"\\"));
    // A shorter span never looks past its end, whatever its tail (bytewise, one
    // half block, or a block overlapping the last one).
    for (size_t k : {0, 1, 7, 8, 9, 15, 16, 17, 23, 31, 32, 33}) {
      if (k <= n) {
        EXPECT_EQ((VdStopLength<'>'>(p, k)), std::min(k, slowStopLength(text, from, ">")));
      }
    }
  }
}

TEST(VdRunLength, EndsAtTheFirstByteOutsideTheRunAtEveryOffsetAndLength) {
  // Bytes at both bounds and just outside them, the exceptions, 8-bit bytes whose
  // low bits are printable, at every place of a sixteen-byte block.
  std::string text = "The quick \"brown\" fox - a run of words " + std::string(23, 'q') + "~\x7F" +
                     std::string(16, 'r') + " \x1F!" + std::string(9, 's') + "\xA1\xE9" + std::string(31, 't') + "\x80";
  auto slow = [&](size_t from, size_t k, auto in) {
    size_t at = from;
    while (at < from + k && in(uint8_t(text[at]))) ++at;
    return at - from;
  };
  auto text7 = [](uint8_t b) { return b >= ' ' && b <= 0x7E && b != '"' && b != '-'; };
  auto plain = [](uint8_t b) { return b >= 32 && b <= 127 && b != '"' && b != '\\' && b != '^'; };
  for (size_t from = 0; from < text.size(); ++from) {
    const auto* p = reinterpret_cast<const uint8_t*>(text.data()) + from;
    SCOPED_TRACE(from);
    for (size_t k : {text.size() - from, size_t(0), size_t(1), size_t(7), size_t(8), size_t(9), size_t(15), size_t(16),
                     size_t(17), size_t(23), size_t(31), size_t(32), size_t(33)}) {
      if (k > text.size() - from) continue;
      EXPECT_EQ((VdRunLength<' ', 0x7E, '"', '-'>(p, k)), slow(from, k, text7));
      EXPECT_EQ((VdRunLength<32, 127, '"', '\\', '^'>(p, k)), slow(from, k, plain));
      EXPECT_EQ((VdRunLength<'!', '!'>(p, k)), slow(from, k, [](uint8_t b) { return b == '!'; }));
      // The copying scan finds the same run, copies it, and writes nothing past k.
      std::string to(k + 16, '#');
      const size_t run = VdCopyRun<' ', 0x7E, '"', '-'>(p, k, reinterpret_cast<uint8_t*>(to.data()));
      EXPECT_EQ(run, slow(from, k, text7));
      EXPECT_EQ(to.substr(0, run), text.substr(from, run));
      EXPECT_EQ(to.substr(k), std::string(16, '#'));
    }
  }
}

TEST(VdScanLaneBits, OneBitForEachLaneThatMatches) {
  // Matches at the first and the last lane, side by side and alone.
  const char* text = "<ab<<cdef>gh<ij<";
  vd_scan::Bytes x;
  memcpy(&x, text, 16);
  unsigned want = 0;
  for (unsigned lane = 0; lane < 16; ++lane)
    if (text[lane] == '<') want |= 1u << lane;
  EXPECT_EQ(vd_scan::laneBits(vd_scan::Bytes(x == '<')), want);
  EXPECT_EQ(vd_scan::laneBits(vd_scan::Bytes(x == '#')), 0u);
}

}  // namespace
