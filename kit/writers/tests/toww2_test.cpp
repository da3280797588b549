// toww2 run as a program: streams built record by record become Word for
// Windows 2 documents whose structures are checked byte by byte where the
// format fixes them; antiword, catdoc and the suite's own Word reader read the
// documents back; bad streams give the kit's codes.
#include <gtest/gtest.h>

#include "kit_test_util.h"
#include "prog_util.h"
#include "wwdoc_util.h"

namespace {

using namespace wwtest;

Doc toww2(const std::string& stream) { return runWriter("toww2", stream); }

struct Ww2 {
  const std::string& b;
  std::string text() const { return b.substr(384, u32(b, 0x34)); }
  std::string stsh() const { return b.substr(u32(b, 0x5E), u16(b, 0x62)); }
  // The run entries of the first page of a bin: each run's property bytes.
  std::vector<std::string> runs(bool chp) const {
    size_t page = u16(b, chp ? 0x13E : 0x140) * 512;
    int crun = int(u8(b, page + 511));
    std::vector<std::string> out;
    for (int k = 0; k < crun; k++) {
      size_t at = 2 * u8(b, page + 4 * (crun + 1) + k);
      out.push_back(b.substr(page + at, chp ? u8(b, page + at) + 1 : 2 * u8(b, page + at) + 1));
    }
    return out;
  }
  // The sprms of each SEPX, in the order of the section table.
  std::vector<std::string> sepx() const {
    uint32_t fc = u32(b, 0x7C), lcb = u16(b, 0x80);
    size_t n = (lcb - 4) / 10;
    std::vector<std::string> out;
    for (size_t i = 0; i < n; i++) {
      size_t at = u32(b, fc + 4 * (n + 1) + 6 * i + 2);
      out.push_back(b.substr(at + 1, u8(b, at)));
    }
    return out;
  }
};

TEST(Toww2, HeadOnlyStreamIsOneParagraphEnd) {
  Doc d = toww2(vifHead(5));
  ASSERT_EQ(d.status, 0) << d.log;
  Ww2 w{d.bytes};
  const std::string& b = d.bytes;
  EXPECT_EQ(u16(b, 0x00), 0xA5DBu);
  EXPECT_EQ(u16(b, 0x02), 45u);
  EXPECT_EQ(u16(b, 0x04), 0x4078u);
  EXPECT_EQ(u16(b, 0x0C), 45u);
  EXPECT_EQ(u32(b, 0x18), 384u);
  EXPECT_EQ(u32(b, 0x1C), 386u);
  EXPECT_EQ(u32(b, 0x20), b.size());
  EXPECT_EQ(u32(b, 0x34), 2u);
  EXPECT_EQ(w.text(), "\r\n");
  // No style definitions: the 15-byte style sheet.
  EXPECT_EQ(w.stsh(), bytes({0, 0, 3, 0, 0, 3, 0, 0, 3, 0, 0, 1, 0, 0, 0xDE}));
  // A paragraph equal to its style: cw 4, 9 bytes with its PHE.
  ASSERT_EQ(w.runs(false).size(), 1u);
  EXPECT_EQ(w.runs(false)[0], bytes({4, 0, 0, 0, 0, 0, 0, 0, 0}));
  // One 6-byte section descriptor and its exception.
  EXPECT_EQ(u16(b, 0x80), 14u);  // CPs 0 and 2, one descriptor
  ASSERT_EQ(w.sepx().size(), 1u);
  EXPECT_EQ(w.sepx()[0], bytes({137, 0, 117, 0, 119, 0, 0, 126, 0}));
  EXPECT_EQ(u16(b, 0x116), 12u);
  EXPECT_EQ(b.substr(u32(b, 0x112), 12), bytes({0x22, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0xD0, 0x02}));
  // Fonts: Times New Roman, Symbol (character set 2), Arial.
  std::string ffn = b.substr(u32(b, 0xB2), u16(b, 0xB6));
  EXPECT_EQ(ffn.substr(0, 6), bytes({int(ffn.size()), 0, 18, 0x16, 0, 'T'}));
  EXPECT_NE(ffn.find(bytes({9, 0x16, 2}) + "Symbol"), std::string::npos);
}

TEST(Toww2, TwelvePointRunHasTheColourAndSizePrefix) {
  Doc d = toww2(head() + para("abc"));
  ASSERT_EQ(d.status, 0) << d.log;
  Ww2 w{d.bytes};
  EXPECT_EQ(w.text(), "abc\r\n");
  ASSERT_FALSE(w.runs(true).empty());
  EXPECT_EQ(w.runs(true)[0], bytes({0x0A, 0, 0, 0x0D, 0, 0, 0, 0x18, 0, 0, 1}));
}

TEST(Toww2, AttributesAndFontsAreDifferencesFromTheStyle) {
  Doc d = toww2(head() + vifByte(0xD6, 0) + vifByte(0x10, 2) + "bold" + vifByte(0x10, 0) +
                vifString(0x11, "Arial") + rec16(0x12, 1400) + "arial\r");
  ASSERT_EQ(d.status, 0) << d.log;
  std::vector<std::string> runs = Ww2{d.bytes}.runs(true);
  ASSERT_GE(runs.size(), 2u);
  EXPECT_EQ(u8(runs[0], 1) & 1, 1u);  // bold
  bool arial = false;
  for (const std::string& r : runs)
    if (r.size() > 8 && u8(r, 5) == 2 && u16(r, 7) == 28 && (u8(r, 3) & 0x06) == 0x06) arial = true;
  EXPECT_TRUE(arial);
}

TEST(Toww2, StyleNamesWordKeepsForItselfAreRenamed) {
  std::string s = head();
  for (const char* n : {"heading 1", "Heading 1", "Normal", "toc 4", "footnote reference"})
    s += vifString(0xE0, n) + vifByte(0x10, 2) + vifByte(0xE0, 0);
  s += vifString(0xE1, "heading 1") + vifByte(0x10, 2) + para("styled");
  Doc d = toww2(s);
  ASSERT_EQ(d.status, 0) << d.log;
  Ww2 w{d.bytes};
  std::string stsh = w.stsh();
  std::string names;
  size_t at = 2, end = 2 + u16(stsh, 2);
  at += 3;  // the length and slot 0
  while (at < end) {
    names += stsh.substr(at + 1, u8(stsh, at)) + "|";
    at += 1 + u8(stsh, at);
  }
  EXPECT_EQ(names, "Heading1_|Heading 1|normal_|TOC4_|Footnote Ref_|");
  // The paragraph of style 1 names it; its bold, being the style's, is no difference.
  std::vector<std::string> paps = w.runs(false);
  ASSERT_FALSE(paps.empty());
  EXPECT_EQ(u8(paps[0], 1), 1u);
  EXPECT_EQ(u8(w.runs(true)[0], 1) & 1, 0u);
  // The link block: StyNext entries, 00 DE for slot 0.
  size_t links = stsh.size() - 2 - 2 * 6;
  EXPECT_EQ(u16(stsh, links), 6u);
  EXPECT_EQ(stsh.substr(links + 2, 4), bytes({0, 0xDE, 1, 0}));
}

TEST(Toww2, LandscapeAndMarginsGoToTheSectionExceptions) {
  Doc d = toww2(head() + vifByte(0x4F, 13) + rec16(0x64, 1000) + para("wide"));
  ASSERT_EQ(d.status, 0) << d.log;
  std::vector<std::string> seps = Ww2{d.bytes}.sepx();
  ASSERT_FALSE(seps.empty());
  EXPECT_EQ(seps[0].substr(0, 2), bytes({137, 1}));
  EXPECT_NE(seps[0].find(bytes({126, 0})), std::string::npos);
  EXPECT_NE(seps[0].find(bytes({141, 0xA0, 0x05})), std::string::npos);  // 1 inch
}

TEST(Toww2, APageLengthChangeStartsASection) {
  Doc d = toww2(head() + para("first") + rec16(0x60, 14000) + para("second"));
  ASSERT_EQ(d.status, 0) << d.log;
  std::vector<std::string> seps = Ww2{d.bytes}.sepx();
  ASSERT_EQ(seps.size(), 2u);
  EXPECT_EQ(seps[0].find(char(140)), std::string::npos);
  EXPECT_NE(seps[1].find(bytes({140, 0xC0, 0x4E})), std::string::npos);  // 14 inches
  EXPECT_EQ(Ww2{d.bytes}.text(), "first\r\n\x0Csecond\r\n");
}

std::string table3x3(bool cellEndsWithParagraph) {
  std::string s = head() + vifByte(0x89, 1) + vifByte(0x8B, 3);
  for (int c = 0; c < 3; c++) s += rec16(0x86, 1000);
  s += vifByte(0x8B, 0);
  for (int side : {4, 5}) s += vifByte(0x8D, 1) + vifByte(0xB2, side) + vifByte(0xB6, 12) + vifByte(0x8D, 0);
  for (int r = 0; r < 3; r++) {
    s += vifByte(0x8A, 1);
    for (int c = 0; c < 3; c++) {
      s += vifByte(0x8C, 1) + std::string(1, char('A' + c)) + char('1' + r);
      if (cellEndsWithParagraph) s += "\r";
      s += vifByte(0x8C, 0);
    }
    s += vifByte(0x8A, 0);
  }
  return s + vifByte(0x89, 0) + para("after");
}

TEST(Toww2, TableCellsEndWithThirteenSevenAndOnlyEdgeCellsCarryOuterBorders) {
  for (bool withCr : {false, true}) {
    Doc d = toww2(table3x3(withCr));
    ASSERT_EQ(d.status, 0) << d.log;
    Ww2 w{d.bytes};
    std::string row = "A1\r\x07" "B1\r\x07" "C1\r\x07" "\r\x07";
    EXPECT_EQ(w.text().substr(0, row.size()), row) << withCr;
    // The row-end paragraphs: TCs of 10 bytes after the boundaries.
    std::vector<std::string> tcs;
    for (const std::string& p : w.runs(false)) {
      size_t at = p.find(bytes({154, 39, 0, 3}));
      if (at != std::string::npos) tcs.push_back(p.substr(at + 4 + 8, 30));
    }
    ASSERT_EQ(tcs.size(), 3u);
    for (size_t r = 0; r < 3; r++)
      for (int c = 0; c < 3; c++) {
        EXPECT_EQ(u16(tcs[r], 10 * c + 6), r == 2 ? 2u : 0u) << r << c;  // bottom
        EXPECT_EQ(u16(tcs[r], 10 * c + 8), c == 2 ? 2u : 0u) << r << c;  // right
      }
  }
}

TEST(Toww2, MergeFieldsKeepTheFileNameOnly) {
  Doc d = toww2(head() + vifByte(0xD6, 0) + vifString(0xC4, "C:\\data\\mail.dat") + "x\r");
  ASSERT_EQ(d.status, 0) << d.log;
  EXPECT_NE(Ww2{d.bytes}.text().find("\x13" "data mail.dat\x15"), std::string::npos);
}

TEST(Toww2, NumbersAreSequenceOrLegalFields) {
  std::string def = vifString(0x39, "list") + vifByte(0x3A, 1) + vifByte(0x3B, 1) + vifByte(0x39, 0);
  Doc roman = toww2(head() + def + vifString(0x38, "list") + vifByte(0xD6, 0) + "x" + vifByte(0x38, 0) + "\r");
  ASSERT_EQ(roman.status, 0) << roman.log;
  EXPECT_NE(Ww2{roman.bytes}.text().find("seq lev1 \\* ROMAN \\# 1.\x14I.\x15"), std::string::npos);
  std::string arabic = vifString(0x39, "list") + vifByte(0x3A, 1) + vifByte(0x3B, 0) + vifByte(0x39, 0);
  Doc legal = toww2(head() + arabic + vifString(0x38, "list") + vifByte(0xD6, 0) + "x" + vifByte(0x38, 0) + "\r");
  ASSERT_EQ(legal.status, 0) << legal.log;
  EXPECT_NE(Ww2{legal.bytes}.text().find("autonumlgl"), std::string::npos);
}

TEST(Toww2, ANumberPlacedMarksItsStyle) {
  // A level-2 number in a paragraph of "Steps": that paragraph and every later
  // one of the style carry the mark 253 and every comparable value.
  std::string s = head() + vifString(0xE0, "Steps") + vifByte(0x10, 2) + vifByte(0xE0, 0) + vifString(0xE1, "Steps") +
                  vifByte(0xD6, 0) + vifString(0x38, "ParaNum") + vifByte(0x3A, 2) + vifByte(0x38, 0) + " first\r" +
                  vifString(0xE1, "Steps") + para("second");
  Doc d = toww2(s);
  ASSERT_EQ(d.status, 0) << d.log;
  Ww2 w{d.bytes};
  std::vector<std::string> paps = w.runs(false);
  ASSERT_GE(paps.size(), 2u);
  for (size_t k = 0; k < 2; k++) {
    EXPECT_EQ(u8(paps[k], 1), 253u) << k;
    std::string sprms = paps[k].substr(8);
    for (int sprm : {5, 6, 16, 17, 19, 20, 21, 22}) EXPECT_NE(sprms.find(char(sprm)), std::string::npos) << sprm;
  }
  // Its runs write font, size, colour and script, and bold the other way round.
  std::vector<std::string> runs = w.runs(true);
  ASSERT_FALSE(runs.empty());
  EXPECT_EQ(u8(runs[0], 3) & 0x1E, 0x1Eu);
  EXPECT_EQ(u8(runs[0], 1) & 1, 1u);
  // The style sheet counts the marked style.
  EXPECT_EQ(u16(w.stsh(), 0), 1u);
}

TEST(Toww2, TimePicturesAndColumnBreaks) {
  Doc t = toww2(head() + vifByte(0xD6, 0) + vifByte(0xC2, 4) + vifByte(0xC0, 2) + vifByte(0xC2, 1) + vifByte(0xC0, 2) +
                "\r");
  ASSERT_EQ(t.status, 0) << t.log;
  std::string text = Ww2{t.bytes}.text();
  EXPECT_NE(text.find("TIME \\@ \"hh:mm AM/PM\""), std::string::npos) << text;
  EXPECT_NE(text.find("TIME \\@ \"HH:mm\""), std::string::npos) << text;
  Doc c = toww2(head() + rec16(0x80, 2) + rec16(0x81, 1) + para("left") + rec16(0x81, 2) + "right" +
                rec16(0x81, 0) + para("after"));
  ASSERT_EQ(c.status, 0) << c.log;
  std::string ct = Ww2{c.bytes}.text();
  EXPECT_NE(ct.find("left\r\n\x0Eright\x0E\r\n"), std::string::npos) << ct;
}

const std::vector<std::string> kLines = {
    "The first paragraph tells of a quiet town beside a slow river.",
    "Its people rise early, work the fields and meet at the market square.",
    "In the evening the bells ring and the lamps are lit one by one.",
};

TEST(Toww2, OtherReadersShowTheText) {
  std::string s = head();
  for (size_t i = 0; i < kLines.size(); i++) {
    s += vifByte(0xD6, 0);
    if (i == 1) s += vifByte(0x10, 2);
    s += kLines[i];
    if (i == 1) s += vifByte(0x10, 0);
    s += "\r";
  }
  ScratchDir dir;
  Doc d = runWriter("toww2", s, dir, "out.doc");
  ASSERT_EQ(d.status, 0) << d.log;
  std::string anti = runProgram("/usr/bin/antiword", {"-w", "0", dir.file("out.doc")}, dir.path).out;
  // The file is no compound file: catdoc reads it as a plain Word file with -b.
  std::string cat = runProgram("/usr/bin/catdoc", {"-b", "-w", dir.file("out.doc")}, dir.path).out;
  KitRun back = runKit("fromww", {"out.doc", "back.vif"}, dir.path);
  ASSERT_EQ(back.status, 0) << back.out << back.err;
  std::string vif = readFile(dir.file("back.vif"));
  for (const std::string& line : kLines) {
    EXPECT_NE(anti.find(line), std::string::npos) << anti;
    EXPECT_NE(cat.find(line), std::string::npos) << cat;
    EXPECT_NE(vif.find(line), std::string::npos);
  }
  // The bold line comes back bold.
  size_t bold = vif.find(vifByte(0x10, 2)), line = vif.find(kLines[1]);
  EXPECT_TRUE(bold != std::string::npos && bold < line);
}

TEST(Toww2, BadStreamsGiveTheKitsCodes) {
  EXPECT_EQ(toww2("plain text, no stream head").status, 8);
  std::string full = table3x3(true);
  for (size_t cut : {size_t(4), size_t(20), full.size() / 2, full.size() - 3}) {
    Doc d = toww2(full.substr(0, cut));
    EXPECT_TRUE(d.status == 0 || d.status == 4) << cut << d.log;
  }
}

}  // namespace
