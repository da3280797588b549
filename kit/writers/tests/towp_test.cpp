// towp run as a program: WordPerfect 4.2 documents from streams built record
// by record, their codes checked byte by byte where the format fixes them,
// read back by libwpd's tools, wp2latex and the kit's own WordPerfect reader.
#include <gtest/gtest.h>

#include "kit_test_util.h"
#include "prog_util.h"
#include "wwdoc_util.h"

namespace {

using namespace wwtest;

std::string towp(const std::string& stream) {
  Doc d = runWriter("towp", stream);
  EXPECT_EQ(d.status, 0) << d.log;
  return d.bytes;
}

bool has(const std::string& hay, const std::string& needle) { return hay.find(needle) != std::string::npos; }

TEST(Towp, CodesAsTheFormatWritesThem) {
  EXPECT_EQ(towp(head() + para("abc")).substr(0, 4), bytes({0x61, 0x62, 0x63, 0x0A}));
  std::string u = towp(head() + para("a" + rec16(0xB0, 1) + "under" + rec16(0xB0, 0) + "b"));
  EXPECT_TRUE(has(u, "a\x94under\x95" "b"));
  // Italic is written as underline; bold on and off.
  std::string a = towp(head() + para(vifByte(0x10, 1) + "it" + vifByte(0x10, 2) + "bold" + vifByte(0x10, 0)));
  EXPECT_TRUE(has(a, "\x94it\x95\x9D" "bold\x9C"));
  // Double spacing at six lines per inch; 270 twips switch to eight.
  EXPECT_TRUE(has(towp(head() + rec16(0x21, 480) + para("x")), bytes({0xC1, 2, 4, 0xC1})));
  EXPECT_TRUE(has(towp(head() + rec16(0x21, 270) + para("x")), bytes({0xD5, 6, 8, 0xD5, 0xC1, 2, 3, 0xC1})));
  EXPECT_TRUE(has(towp(head() + para(vifString(0xD1, "bullet"))), "{{bullet}}"));
  EXPECT_TRUE(has(towp(head() + para(vifByte(0xC0, 1))), "\xEB" "3 1, 4" + std::string(24, '\0') + "\xEB"));
  EXPECT_TRUE(has(towp(head() + para(vifString(0xC4, "name"))), "\x06name\x5E"));
  // A right tab at column 40 before a five-character field, closed when the field ends.
  std::string r = towp(head() + para(rec16(0x71, 2500) + "abcde" + rec16(0x71, 0) + " x"));
  EXPECT_TRUE(has(r, bytes({0xC4, 0x00, 0x28, 0x23, 0xC4}) + "abcde\x84")) << r;
}

TEST(Towp, AlignedParagraphsOpenAndCloseTheirCodes) {
  std::string b = towp(head() + vifByte(0x4F, 1) + para("right") + vifByte(0x4F, 2) + para("mid") + vifByte(0x4F, 0) +
                       para("left"));
  EXPECT_TRUE(has(b, bytes({0xC4, 0x0A, 74, 69, 0xC4}) + "right\x84\x0A")) << b;
  EXPECT_TRUE(has(b, bytes({0xC3, 0x00, 42, 41, 0xC3}) + "mid\x83\x0A")) << b;
  EXPECT_TRUE(has(b, "\x0Aleft\x0A"));
}

TEST(Towp, HeadersCarryTheirDefinitionAndLineCount) {
  std::string b = towp(head() + rec16(0xA1, 1) + para("Head") + rec16(0xA1, 0) + para("body"));
  size_t at = b.find('\xD1');
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(b.substr(at, 7), bytes({0xD1, 0, 0, 0xFF, 0xFF, 10, 74}));
  size_t end = b.find('\xD1', at + 1);
  ASSERT_NE(end, std::string::npos);
  EXPECT_EQ(b.substr(end - 3, 4), bytes({0xFF, 2, 4, 0xD1}));
  EXPECT_TRUE(has(b.substr(end), "body"));
}

TEST(Towp, TabSetCarriesTheOldAndTheNewStops) {
  std::string s = head() + vifByte(0x78, 1) + rec16(0x70, 1000) + rec16(0x71, 3000) + vifByte(0x78, 0) +
                  para("a" + rec16(0x70, 1000) + "b");
  std::string b = towp(s);
  size_t at = b.find('\xF1');
  ASSERT_NE(at, std::string::npos);
  ASSERT_EQ(u8(b, at + 105), 0xF1u);
  std::string now = b.substr(at + 53, 52);
  // Stops at 0, the left margin 10, column 22, column 46 and the right margin 74.
  for (int c : {0, 10, 22, 46, 74}) EXPECT_TRUE(u8(now, c / 8) & (0x80 >> (c % 8))) << c;
  EXPECT_EQ(u8(now, 32) >> 4, 0u);    // the first stop: left
  EXPECT_EQ(u8(now, 33) & 0x0F, 2u);  // the fourth: right
  // The stops of the old set: every fifth column.
  EXPECT_TRUE(u8(b, at + 1) & 0x80);
  EXPECT_TRUE(u8(b, at + 1 + 5 / 8) & (0x80 >> 5));
  EXPECT_TRUE(has(b.substr(at + 106), "a\x09"));
}

TEST(Towp, LongLinesEndWithSoftReturns) {
  std::string words;
  for (int i = 0; i < 40; i++) words += "word ";
  std::string b = towp(head() + para(words));
  EXPECT_TRUE(has(b, "word\x0Dword"));
  EXPECT_FALSE(has(b, " \x0D"));
}

TEST(Towp, FootnoteLineCountReachesItsPlaceholders) {
  // A note long enough that its opening codes have left the output buffer.
  std::string note;
  for (int i = 0; i < 2000; i++) note += para("A line of the note that fills the buffer " + std::to_string(i));
  std::string b = towp(head() + vifByte(0xD6, 0) + "Text" + rec16(0x91, 1) + note + rec16(0x91, 0) + " after.\r");
  size_t at = b.find('\xE2');
  ASSERT_NE(at, std::string::npos);
  int count = int(u8(b, at + 4)) * 127 + int(u8(b, at + 5));
  EXPECT_GE(count, 2000);
  EXPECT_TRUE(has(b, "\xE2 after."));
}

TEST(Towp, OtherReadersShowTextAndAttributes) {
  ScratchDir d;
  std::string s = head() + para("The first line of the letter.") + vifByte(0xD6, 0) + vifByte(0x10, 2) + "bold part" +
                  vifByte(0x10, 0) + " and " + rec16(0xB0, 1) + "underlined part" + rec16(0xB0, 0) + "\r" +
                  vifByte(0xD6, 0) + "Text with a note" + rec16(0x91, 1) + para("The note.") + rec16(0x91, 0) + ".\r";
  Doc doc = runWriter("towp", s, d, "out.wp");
  ASSERT_EQ(doc.status, 0) << doc.log;
  std::string text = runProgram("/usr/bin/wpd2text", {d.file("out.wp")}, d.path).out;
  EXPECT_TRUE(has(text, "The first line of the letter.")) << text;
  EXPECT_TRUE(has(text, "bold part and underlined part")) << text;
  std::string html = runProgram("/usr/bin/wpd2html", {d.file("out.wp")}, d.path).out;
  EXPECT_TRUE(has(html, "font-weight: bold")) << html;
  EXPECT_TRUE(has(html, "underline")) << html;
  runProgram("/usr/bin/wp2latex", {"-force-WP4.x", d.file("out.wp"), "-o", d.file("out.tex")}, d.path);
  std::string tex = readFile(d.file("out.tex"));
  EXPECT_TRUE(has(tex, "{\\bfseries bold part}")) << tex;
  EXPECT_TRUE(has(tex, "\\footnote{The note.")) << tex;
  // The kit's own reader takes it back with its attributes.
  KitRun back = runKit("fromwp", {"out.wp", "back.vif"}, d.path);
  ASSERT_EQ(back.status, 0) << back.out << back.err;
  std::string vif = readFile(d.file("back.vif"));
  EXPECT_TRUE(has(vif, "The first line of the letter."));
  size_t bold = vif.find(vifByte(0x10, 2)), part = vif.find("bold part");
  EXPECT_TRUE(bold != std::string::npos && part != std::string::npos && bold < part);
  EXPECT_TRUE(has(vif, vifRecord(0xB0, std::string("\x01\x00", 2))) || has(vif, vifByte(0xB0, 1)));
}

TEST(Towp, BadStreamsGiveTheKitsCodes) {
  ScratchDir d;
  EXPECT_EQ(runWriter("towp", "not a stream", d, "x.wp").status, 8);
  std::string full = head() + vifByte(0x78, 1) + rec16(0x70, 1000) + vifByte(0x78, 0) + para("a" + rec16(0x70, 1000)) +
                     rec16(0x91, 1) + para("note") + rec16(0x91, 0);
  for (size_t cut = 4; cut < full.size(); cut += 5) {
    Doc r = runWriter("towp", full.substr(0, cut));
    EXPECT_TRUE(r.status == 0 || r.status == 4) << cut << r.log;
  }
}

}  // namespace
