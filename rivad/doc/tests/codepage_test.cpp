// Code-page files fill the table line by line from entry 0; the default table maps
// the printable ASCII and Latin-1 characters to themselves.
#include <gtest/gtest.h>

#include <iconv.h>

#include <cstdio>
#include <string>

#include "wpcodepage.h"

namespace {

void loadText(const std::string& text) {
  char path[] = "/tmp/codepageXXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  FILE* f = fdopen(fd, "w");
  std::fwrite(text.data(), 1, text.size(), f);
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

// The byte-to-character map of a code-page file written from the C library's own
// CP850 table matches that table byte for byte.
TEST(CodePage, AFileWrittenFromTheLibraryCp850TableGivesTheSameMap) {
  iconv_t cd = iconv_open("ISO-8859-1", "CP850");
  ASSERT_NE(cd, (iconv_t)-1);
  int expected[WP_CODE_PAGE_SIZE];
  std::string file = "# CP850 to Latin-1\n";
  for (int b = 0; b < WP_CODE_PAGE_SIZE; ++b) {
    char in = char(b), out = 0;
    char* ip = &in;
    char* op = &out;
    size_t il = 1, ol = 1;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    const bool ok = iconv(cd, &ip, &il, &op, &ol) != size_t(-1) && ol == 0;
    const int latin = ok ? static_cast<unsigned char>(out) : 0;
    expected[b] = latin == 0 ? WP_CODE_NONE : latin;
    file += std::to_string(b) + ":" + std::to_string(latin) + ":cp" + std::to_string(b) + "\n";
  }
  iconv_close(cd);
  ASSERT_EQ(expected[0x82], 0xe9);  // e acute, as a check on the table itself
  loadText(file);
  for (int b = 0; b < WP_CODE_PAGE_SIZE; ++b) {
    EXPECT_EQ(WpCharMapper[b].code, b);
    EXPECT_EQ(WpCharMapper[b].mapped, expected[b]) << b;
  }
  EXPECT_STREQ(WpCharMapper[255].name, "cp255");
}

TEST(CodePage, LongLinesOneCharacterLastLinesAndFieldsWithoutColonsAreBounded) {
  struct Case {
    const char* what;
    std::string text;
    int entry, code, mapped;
  } cases[] = {
      // The tail of a long line is not taken for the next line.
      {"long line", "9:70:" + std::string(600, 'n') + "\n8:71\n", 1, 8, 71},
      {"last line without a newline", "65:66\nx7", 1, 1, 7},
      // A first field that no ":" closes sets no byte.
      {"no colon", "123\n", 0, 0, 63},
      {"NUL bytes", std::string("\0\0\0\n66:67\n", 10), 1, 66, 67},
  };
  for (const Case& c : cases) {
    WpReadCodePageFile(nullptr);
    loadText(c.text);
    EXPECT_EQ(WpCharMapper[c.entry].code, c.code) << c.what;
    EXPECT_EQ(WpCharMapper[c.entry].mapped, c.mapped) << c.what;
  }
}

TEST(CodePage, ALastLineOfOneCharacterIsALine) {
  char text[] = "ab\n7";
  CodeFP = fmemopen(text, sizeof text - 1, "r");
  ASSERT_TRUE(CodeFP);
  char line[8];
  EXPECT_EQ(ReadLine(line, sizeof line), 2);
  EXPECT_STREQ(line, "ab");
  EXPECT_EQ(ReadLine(line, sizeof line), 1);
  EXPECT_STREQ(line, "7");
  EXPECT_EQ(ReadLine(line, sizeof line), 0);
  std::fclose(CodeFP);
  CodeFP = nullptr;
}

TEST(CodePage, AMissingFileSaysSoAndLoadsTheDefault) {
  loadText("5:70\n");
  testing::internal::CaptureStderr();
  WpCharMapEntry* t = WpReadCodePageFile("/nonexistent/codepage.txt");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "Specified CodePage Not in /corvexdir/kvlocal, Used Default\n");
  EXPECT_EQ(t[0].code, 0);
  EXPECT_EQ(t[200].mapped, 200);
  EXPECT_EQ(t[130].mapped, 63);
}

}  // namespace
