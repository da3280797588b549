// The autonumber streams the kit's writers keep: names and their short output
// forms, definitions and numbers in the list, the characters a number takes and
// the levels that start again.
#include <cstring>

#include <gtest/gtest.h>

#include "ilautonum.h"

namespace {

TEST(IlAutoStreams, NamesAndShortOutputNames) {
  IlAutoStreams a;
  a.Preset("Figure");
  EXPECT_STREQ(a.curr.outName, "Figure");
  EXPECT_STREQ(a.curr.level[0].suffix, ".");
  EXPECT_EQ(a.curr.level[7].symbol, 1);  // the eighth level is upper Roman
  // Names of ten characters or more: seven of them and a two-digit counter.
  a.Preset("ChapterNumbers");
  EXPECT_STREQ(a.curr.outName, "Chapter01");
  a.Preset("Chapter Headings");
  EXPECT_STREQ(a.curr.outName, "Chapter02");
  a.Preset("Numbered9");
  EXPECT_STREQ(a.curr.outName, "Numbered9");
  // Names are cut to the field; a listed stream comes back as it stands.
  a.Preset("AStreamNameOfTwentyFiveCh");
  EXPECT_EQ(strlen(a.curr.name), sizeof a.curr.name - 1);
  strcpy(a.curr.level[0].prefix, "Step ");
  a.EndDefinition();
  a.Preset("AStreamNameOfTwentyFiveCh");
  EXPECT_STREQ(a.curr.level[0].prefix, "Step ");
  EXPECT_STREQ(a.curr.outName, "AStream03");
  EXPECT_EQ(a.list.size(), 1u);
}

TEST(IlAutoStreams, DefinitionsAndNumbersFillTheListToItsLimit) {
  IlAutoStreams a;
  a.Preset("list");
  a.curr.levels = 2;
  strcpy(a.curr.level[1].prefix, "(");
  a.EndDefinition();
  a.Preset("list");
  EXPECT_STREQ(a.curr.level[1].prefix, "(");
  strcpy(a.curr.level[1].suffix, ")");
  a.EndDefinition();  // the listed stream, changed, in its place
  ASSERT_EQ(a.list.size(), 1u);
  EXPECT_STREQ(a.list[0].level[1].prefix, "(");
  EXPECT_STREQ(a.list[0].level[1].suffix, ")");
  // A number shows its level: a listed stream takes the number's level record
  // the first time that level is shown, and keeps it after.
  a.Preset("list");
  a.curr.levels = 2;
  strcpy(a.curr.level[1].prefix, "<");
  EXPECT_EQ(a.Number(), 0);
  EXPECT_STREQ(a.list[0].level[1].prefix, "<");
  a.Preset("list");
  a.curr.levels = 2;
  strcpy(a.curr.level[1].prefix, "[");
  EXPECT_EQ(a.Number(), 0);
  EXPECT_STREQ(a.curr.level[1].prefix, "<");
  // Forty streams at most: a new one after that is neither listed nor numbered.
  for (int i = 1; i < kIlAutoStreamsMax; ++i) {
    a.Preset(std::string(1, 's').append(std::to_string(i)).c_str());
    EXPECT_EQ(a.Number(), i);
  }
  a.Preset("one more");
  EXPECT_EQ(a.Number(), -1);
  a.EndDefinition();
  EXPECT_EQ(a.list.size(), size_t(kIlAutoStreamsMax));
  EXPECT_EQ(a.Find("one more"), -1);
}

TEST(IlAutoStreams, CharactersOfANumberAndLevelsThatStartAgain) {
  IlAutoStreams a;
  a.Preset("outline");
  a.curr.levels = 3;
  strcpy(a.curr.level[0].prefix, "Part ");
  a.curr.level[1].symbol = 1;  // upper Roman
  a.curr.level[1].current = 8;
  // Level 3 with levels 1 and 2 shown: "Part 1." "VIII." "1." is 7 + 5 + 2.
  EXPECT_EQ(a.CountChars(3), 14);
  a.curr.level[1].display = 0;  // not shown
  EXPECT_EQ(a.CountChars(3), 9);
  a.curr.level[2].display = 2;  // the last level only
  EXPECT_EQ(a.CountChars(3), 2);
  EXPECT_EQ(a.CountChars(1), 7);
  // A number at level 2 after one at level 3 sets levels 3 to 8 back to their
  // starting values.
  a.curr.level[2].start = 4;
  a.Advance(3);
  a.Advance(3);
  EXPECT_EQ(a.curr.level[2].current, 3);
  a.Advance(2);
  EXPECT_EQ(a.curr.level[1].current, 9);
  EXPECT_EQ(a.curr.level[2].current, 4);
  EXPECT_EQ(a.curr.level[7].current, 1);
  EXPECT_EQ(a.curr.used, 1);
}

TEST(IlAutoStreams, SymbolSizes) {
  struct {
    int symbol, value, size;
  } cases[] = {{0, 9, 1},  {0, 10, 2}, {0, 999, 3}, {0, 1000, 4}, {1, 8, 4},
               {2, 1994, 7}, {3, 26, 1}, {4, 27, 2}, {5, 300, 1}, {9, 300, 1}};
  for (const auto& c : cases) EXPECT_EQ(IlAutoSymSize(c.symbol, c.value), c.size) << c.symbol << " " << c.value;
}

}  // namespace
