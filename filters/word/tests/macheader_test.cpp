// The Macintosh header check stands the stream on the data fork, or rewinds it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "macheader.h"

namespace {

// The most significant byte goes first, so be32(300) is 00 00 01 2C on a machine of either byte
// order.
std::string be32(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

// The entries start at byte 26, after 4 + 4 + 16 + 2 bytes. The count is written as given, so a
// case can claim fewer entries than follow.
std::string header(uint32_t magic, uint16_t count, const std::string& entries) {
  return be32(magic) + be32(0x00020000) + std::string(16, ' ') + std::string{char(count >> 8), char(count)} +
         entries;
}

TEST(MacHeader, FindsTheDataForkOrReadsFromTheStart) {
  // An entry is identifier, offset, length. The one looked for has identifier 1 and offset 300.
  const std::string twoEntries = be32(9) + be32(100) + be32(4) + be32(1) + be32(300) + be32(20);
  struct Case {
    const char* what;
    std::string bytes;
    int found;
    long position;
  } cases[] = {
      {"AppleSingle, fork second", header(0x00051600, 2, twoEntries), 1, 300},
      {"AppleDouble", header(0x00051607, 2, twoEntries), 1, 300},
      {"fork beyond the count", header(0x00051600, 1, twoEntries), 0, 0},
      {"negative count", header(0x00051600, 0x8000, twoEntries), 0, 0},
      {"count 0", header(0x00051600, 0, twoEntries), 0, 0},
      {"entries cut short", header(0x00051600, 2, twoEntries.substr(0, 18)), 0, 0},
      {"other magic", header(0x00051601, 2, twoEntries), 0, 0},
      {"shorter than a magic", std::string("\x00\x05", 2), 0, 0},
      {"empty", "", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The padding puts offset 300 inside the stream. In the cut case it also completes the second
    // entry, whose offset then reads 0x00006464, far past the 444 bytes.
    std::string bytes = c.bytes + std::string(400, 'd');
    FILE* f = fmemopen(bytes.data(), bytes.size(), "rb");
    EXPECT_EQ(SkipMacHeader(f), c.found);
    EXPECT_EQ(std::ftell(f), c.position);
    std::fclose(f);
  }
}

TEST(MacHeader, ByteReadersAreBigEndianOnTheCheckedStream) {
  // The byte readers take no stream argument: they follow the one last given to SkipMacHeader, so
  // that call comes first.
  std::string bytes("\x12\x34\x56\x78\x9a\xbc\xde", 7);
  FILE* f = fmemopen(bytes.data(), bytes.size(), "rb");
  EXPECT_EQ(SkipMacHeader(f), 0);
  EXPECT_EQ(read_1_byte(), 0x12);
  EXPECT_EQ(read_2_uword(), 0x3456u);
  EXPECT_EQ(read_4_long(), 0x789abcdeul);
  EXPECT_EQ(GetC(), EOF);
  std::fclose(f);
}

}  // namespace
