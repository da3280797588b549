// The plain run scans of the readers and writers against a byte-at-a-time model:
// every byte value ends a run at every place of the steps the scan takes its
// bytes in, and no scan looks past the length it is given.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "vdruns.h"

namespace {

template <class In>
size_t modelRun(const std::vector<uint8_t>& b, size_t n, In in) {
  size_t i = 0;
  while (i < n && in(b[i])) ++i;
  return i;
}

TEST(VdRuns, EveryByteEndsARunOrNotAtEveryLength) {
  auto text = [](uint8_t b) { return b >= ' ' && b <= 0x7E && b != '"' && b != '-'; };
  auto printable = [](uint8_t b) { return b >= 32 && b <= 127; };
  auto noneOf = [](uint8_t b) { return b != 0 && b != 0x0D && b != '<'; };
  for (size_t length : {0, 1, 2, 7, 8, 15, 16, 17, 31, 32, 33, 47, 63, 64, 65, 95, 96, 97, 130}) {
    for (int v = 0; v < 256; ++v) {
      // A run of the length, the byte, then more of the run: the byte's place
      // meets each place of a step as the lengths go.
      std::vector<uint8_t> b(length, 'a');
      for (size_t i = 0; i < length; ++i) b[i] = uint8_t('a' + i % 26);
      b.push_back(uint8_t(v));
      b.insert(b.end(), 40, 'z');
      SCOPED_TRACE("length " + std::to_string(length) + ", byte " + std::to_string(v));
      // Given lengths short of the byte, at it and past it: the end given is a stop.
      for (size_t n : {length, length + 1, b.size()}) {
        // A copy of exactly n bytes, so that a read past them is the sanitizer's.
        const std::vector<uint8_t> cut(b.begin(), b.begin() + long(n));
        ASSERT_EQ((VdTextRun<' ', 0x7E, '"', '-'>(cut.data(), n)), modelRun(b, n, text));
        ASSERT_EQ((VdTextRun<32, 127>(cut.data(), n)), modelRun(b, n, printable));
        ASSERT_EQ((VdBytesBefore<0, 0x0D, '<'>(cut.data(), n)), modelRun(b, n, noneOf));
      }
    }
  }
}

TEST(VdRuns, RecordsAndFixedSizesCopyWhole) {
  struct Odd {
    char bytes[45];
  } from, to;
  for (size_t i = 0; i < sizeof from.bytes; ++i) from.bytes[i] = char(i * 7 + 1);
  memset(&to, 0, sizeof to);
  VdCopyRecord(to, from);
  EXPECT_EQ(memcmp(&to, &from, sizeof to), 0);
  uint8_t a[200], c[200];
  for (size_t i = 0; i < sizeof a; ++i) a[i] = uint8_t(i), c[i] = 0xEE;
  VdCopyBytes<128>(c, a);
  EXPECT_EQ(memcmp(c, a, 128), 0);
  EXPECT_EQ(c[128], 0xEE);  // nothing past the size
}

}  // namespace
