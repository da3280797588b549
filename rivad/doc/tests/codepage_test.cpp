// Code-page files fill the table line by line from entry 0; the default table maps
// the printable ASCII and Latin-1 characters to themselves.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "wpcodepage.h"

namespace {

void loadText(const std::string& text) {
  char path[] = "/tmp/codepageXXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  FILE* f = fdopen(fd, "w");
  std::fputs(text.c_str(), f);
  std::fclose(f);
  WpReadCodePageFile(path);
  std::remove(path);
}

TEST(CodePage, TheDefaultTableMapsPrintableAndLatinCharactersToThemselves) {
  WpCharMapEntry* t = WpReadCodePageFile(nullptr);
  const int cases[][2] = {{10, 10}, {9, 9}, {13, 13}, {32, 32}, {200, 200}, {160, 160}, {255, 255},
                          {130, 63}, {0, 63}, {12, 63}, {127, 63}, {159, 63}};
  for (const auto& c : cases) {
    EXPECT_EQ(t[c[0]].code, c[0]);
    EXPECT_EQ(t[c[0]].mapped, c[1]) << c[0];
  }
}

TEST(CodePage, LinesFillEntriesInOrderAndLeaveTheRest) {
  WpReadCodePageFile(nullptr);
  loadText("# a comment\n65:65:A\n233:130:eacute  # with a comment\n0:0\n7:66\n");
  EXPECT_EQ(WpCharMapper[0].code, 65);
  EXPECT_EQ(WpCharMapper[0].mapped, 65);
  ASSERT_TRUE(WpCharMapper[0].name);
  EXPECT_STREQ(WpCharMapper[0].name, "A");
  EXPECT_EQ(WpCharMapper[1].code, 233);
  EXPECT_EQ(WpCharMapper[1].mapped, 130);
  EXPECT_STREQ(WpCharMapper[1].name, "eacute");
  EXPECT_EQ(WpCharMapper[2].mapped, 63);  // 0 stands for no character
  EXPECT_EQ(WpCharMapper[3].code, 7);
  EXPECT_EQ(WpCharMapper[3].mapped, 66);
  EXPECT_EQ(WpCharMapper[4].code, 4);  // untouched
  EXPECT_EQ(WpCharMapper[200].mapped, 200);
}

TEST(CodePage, AnEmptyLineEndsTheFileAndOverlongInputStaysInBounds) {
  WpReadCodePageFile(nullptr);
  loadText("66:66\n\n67:67\n");
  EXPECT_EQ(WpCharMapper[0].code, 66);
  EXPECT_EQ(WpCharMapper[1].code, 1);
  // More lines than entries, and fields longer than their buffers.
  std::string many;
  for (int i = 0; i < 300; ++i) many += "5:70:" + std::string(150, 'n') + "\n";
  many += std::string(400, '9') + ":" + std::string(400, '8') + "\n";
  loadText(many);
  EXPECT_EQ(WpCharMapper[255].code, 5);
  EXPECT_EQ(std::string(WpCharMapper[255].name).size(), 19u);
  // A line without a byte takes its character from the second character on.
  loadText("x66\n");
  EXPECT_EQ(WpCharMapper[0].code, 5);
  EXPECT_EQ(WpCharMapper[0].mapped, 66);
}

}  // namespace
