// The HEX document: the 40-byte example both ways, refusals of suite documents,
// and data lines that break the layout.
#include <gtest/gtest.h>

#include <string>

#include "hexdoc.h"
#include "ofruntime.h"

namespace {

// Turns bytes into a HEX document and back, checking the line layout and the status returned for
// bad input. The two helpers copy each result into a string and free the converter's buffer, so
// the tests handle only strings and status codes.
std::string wrap(const std::string& data, int* status) {
  char* text = nullptr;
  int length = 0;
  *status = HEXBinToHexBuffer(0, data.data(), int(data.size()), &text, &length);
  if (*status) return "";
  std::string out(text, size_t(length));
  TaskFree(0, text);
  return out;
}

int unwrap(const std::string& text, std::string* data) {
  char* out = nullptr;
  int length = 0;
  const int status = HEXHexToBinBuffer(0, text.data(), int(text.size()), &out, &length);
  // On a nonzero status the caller's string keeps its earlier contents.
  if (status == 0) {
    data->assign(out, size_t(length));
    TaskFree(0, out);
  }
  return status;
}

TEST(HexDocument, FortyBytesBothWays) {
  std::string data;
  // Byte 0 is 200, or C8; byte 8 is 256, which wraps to 00, so the data holds a zero byte and only
  // explicit lengths carry it whole.
  for (int i = 0; i < 40; i++) data += char(i * 7 + 200);
  int status;
  const std::string text = wrap(data, &status);
  ASSERT_EQ(status, 0);
  const size_t l1 = text.find('\n'), l2 = text.find('\n', l1 + 1), l3 = text.find('\n', l2 + 1);
  EXPECT_EQ(text.substr(0, l1).rfind("*BEGIN HEX VERSION=", 0), 0u) << text;
  // 39 bytes fill the 78 digits, leaving the 40th for the next line.
  EXPECT_EQ(l2 - l1 - 1, 79u);  // a blank and 78 digits
  EXPECT_EQ(text.substr(l1 + 1, 3), " C8");
  EXPECT_EQ(l3 - l2 - 1, 3u);  // a blank and 2 digits
  EXPECT_EQ(text.substr(l3 + 1, 8), "*END HEX");
  std::string back;
  ASSERT_EQ(unwrap(text, &back), 0);
  EXPECT_EQ(back, data);
}

TEST(HexDocument, Refusals) {
  int status;
  wrap("*BEGIN GRAPHICS VERSION=500/300/500 ENCODING=7BIT\nrest", &status);
  EXPECT_EQ(status, kHexRefused);
  std::string data;
  EXPECT_EQ(unwrap("*BEGIN GRAPHICS VERSION=500/300/500 ENCODING=7BIT\n 00\n*END GRAPHICS\n", &data), kHexRefused);
  const std::string good = wrap(std::string(50, 'x'), &status);
  // Reusing a valid first line means each case below can fail only for what follows it.
  const size_t body = good.find('\n') + 1;
  const std::string head = good.substr(0, body);
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"a line without its blank", head + "7878\n*END HEX\n"},
      {"a digit that is not upper case", head + " 7a\n*END HEX\n"},
      {"an odd digit count", head + " 787\n*END HEX\n"},
      {"a short line before a full one", head + " 78\n " + std::string(78, '7') + "\n*END HEX\n"},
      {"a line longer than 78 digits", head + " " + std::string(80, '7') + "\n*END HEX\n"},
      {"no trailer", head + " 7878\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(unwrap(c.text, &data), kHexBadData);
  }
  // The unaltered document still converts, its 50 bytes spanning lines of 78 and 22 digits.
  EXPECT_EQ(unwrap(good, &data), 0);
  EXPECT_EQ(data, std::string(50, 'x'));
}

}  // namespace
