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
    // A shorter span never looks past its end.
    for (size_t k : {size_t(0), size_t(1), size_t(15), size_t(16), size_t(17)}) {
      if (k <= n) {
        EXPECT_EQ((VdStopLength<'>'>(p, k)), std::min(k, slowStopLength(text, from, ">")));
      }
    }
  }
}

}  // namespace
