// Run text helpers: the cut at special characters and the character tables.
#include "w6text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(RunText, SpecialsAndRewrites) {
  struct {
    std::string text;
    int special;  // offset of the special character, -1 for none
    std::string rewritten;
  } cases[] = {
      {"plain", -1, "plain"},
      {"a\x0b" "b\x91q\x92", -1, "a\nb`q'"},
      {"ab\x0c" "cd", 2, "ab\x0c" "cd"},
      {"x\x92y\x13z", 3, "x'y\x13z"},
      {"\x97", 0, "\x97"},
      {"\x98\x90\x1f", 2, "\x98\x90\x1f"},
      {"\x0b\x0e\x0b", 1, "\n\x0e\x0b"},  // the scan stops at the special
  };
  for (auto c : cases) {
    std::string t = c.text;
    char* s = W6FindSpecials(t.data());
    EXPECT_EQ(c.special, s ? static_cast<int>(s - t.data()) : -1) << c.text;
    EXPECT_EQ(c.rewritten, t);
  }
}

TEST(RunText, MacintoshAndUndefined) {
  struct {
    unsigned char c;
    std::string text;
  } cases[] = {{0x80, "\xc4"}, {0x8E, "\xe9"}, {0xA0, ""}, {0xC9, "..."}, {0xD2, "``"},
               {0xDE, "fi"},   {0xE3, ",,"},   {0xFF, ""},  {0x41, ""},    {0xD8, "\xff"}};
  for (auto c : cases) EXPECT_EQ(c.text, W6MacCharText(c.c)) << int(c.c);
  char text[8];
  int flag = -1;
  undefined2kv(0x85, text, &flag);
  EXPECT_STREQ("...", text);
  EXPECT_EQ(1, flag);
  undefined2kv(0x3042, text, &flag);
  EXPECT_STREQ("?", text);
  EXPECT_EQ(0, flag);
}

}  // namespace
