// Run text helpers (the cut at special characters and the character tables) and
// the version lines.
#include "w6text.h"
#include "w6version.h"
#include "xlt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
    // W6FindSpecials rewrites its buffer in place, so each case runs on a copy that is then
    // compared whole.
    std::string t = c.text;
    char* s = W6FindSpecials(t.data());
    // A null result counts as -1, otherwise the distance from the start is the offset:
    // "x\x92y\x13z" gives 3, with the 0x92 before it already an apostrophe.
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
  // Starts at a value neither call is expected to leave, so the 1 and the 0 below both show a
  // write.
  int flag = -1;
  undefined2kv(0x85, text, &flag);
  EXPECT_STREQ("...", text);
  EXPECT_EQ(1, flag);
  undefined2kv(0x3042, text, &flag);
  EXPECT_STREQ("?", text);
  EXPECT_EQ(0, flag);
}

}  // namespace


namespace {

// At namespace scope because the callback is a plain function pointer and can capture nothing. It
// is not cleared between calls, so the counts add up.
std::vector<std::string> lines;
void onLine(const char* l) { lines.push_back(l); }

TEST(VersionLines, TwoStampsUnderTheTitle) {
  ofShlibFuncInfo table[OF_HOST_CALLBACK_COUNT] = {};
  // Slot 2 is the log callback; the other slots stay null from the empty initializer.
  table[2].func = reinterpret_cast<OleGenericFunc>(&onLine);
  LoadOleExportFuncsC(table);
  log_version_info();
  log_version_info();  // each call logs them again
  // Two calls of two lines each.
  ASSERT_EQ(4u, lines.size());
  EXPECT_EQ(std::string("MS Word filter ") + kvmsw_program_version, lines[0]);
  EXPECT_EQ(0u, lines[0].find("MS Word filter @(#)Version: "));
  EXPECT_EQ(0u, lines[1].find("MS Word filter @(#)Machine: Linux"));
  EXPECT_EQ(lines[0], lines[2]);
  ofShlibFuncInfo none[OF_HOST_CALLBACK_COUNT] = {};
  LoadOleExportFuncsC(none);
  log_version_info();  // no log callback: nothing
  EXPECT_EQ(4u, lines.size());
}

}  // namespace
