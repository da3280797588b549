// toww6 run as a program: streams built record by record become Word 6
// documents whose structures are checked byte by byte where the format fixes
// them; the suite's own Word reader, LibreOffice, antiword, catdoc, wvText and
// AbiWord read the documents back; bad streams give the kit's codes.
#include <cstring>
#include <filesystem>
#include <iostream>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "kit_test_util.h"
#include "prog_util.h"
#include "ww6w.h"
#include "wwdoc_util.h"

namespace {

using namespace wwtest;

const std::vector<std::string> kLines = {
    "The first paragraph tells of a quiet town beside a slow river.",
    "Its people rise early, work the fields and meet at the market square.",
    "In the evening the bells ring and the lamps are lit one by one.",
    "Travellers who pass through remember the bread and the songs.",
    "The second part of the story begins with a letter from the north.",
    "Nobody knew who had written it, and nobody dared to open it at first.",
    "When at last the mayor broke the seal, the square fell silent.",
    "What the letter said is told in the chapters that follow this one.",
};

// Paragraphs with attribute and font changes (no fields or named characters,
// so that every reader shows exactly these lines), the lines given times over.
std::vector<std::string> linesTimes(int times) {
  std::vector<std::string> all;
  for (int t = 0; t < times; t++) all.insert(all.end(), kLines.begin(), kLines.end());
  return all;
}

std::string plainDoc(int times = 1) {
  std::string s = head();
  std::vector<std::string> lines = linesTimes(times);
  for (size_t i = 0; i < lines.size(); i++) {
    s += vifByte(0xD6, 0);
    if (i % 3 == 1) s += vifByte(0x10, 2);
    if (i % 3 == 2) s += vifString(0x11, "Arial") + rec16(0x12, 1400);
    s += lines[i];
    if (i % 3 == 1) s += vifByte(0x10, 0);
    if (i % 3 == 2) s += vifString(0x11, "Times New Roman") + rec16(0x12, 1200);
    s += "\r";
  }
  return s;
}

Doc toww6(const std::string& stream, ScratchDir& d, const std::string& name = "out.doc") {
  return runWriter("toww6", stream, d, name);
}

Doc toww6(const std::string& stream) {
  ScratchDir d;
  return toww6(stream, d);
}

struct Range {
  uint32_t fc, lcb;
};
Range range(const std::string& b, size_t at) { return {u32(b, at), u32(b, at + 4)}; }

std::string mainText(const std::string& b) { return b.substr(768, u32(b, 0x34)); }

// The CHPX or PAPX grpprls of the runs of every FKP page of a bin table.
std::vector<std::string> runProps(const std::string& b, bool chp) {
  std::vector<std::string> out;
  Range bte = range(b, chp ? 0xB8 : 0xC0);
  size_t n = (bte.lcb - 4) / 6;
  for (size_t i = 0; i < n; i++) {
    size_t page = u16(b, bte.fc + 4 * (n + 1) + 2 * i) * 512;
    int crun = int(u8(b, page + 511));
    for (int k = 0; k < crun; k++) {
      size_t off = chp ? u8(b, page + 4 * (crun + 1) + k) : u8(b, page + 4 * (crun + 1) + 7 * k);
      if (!off) {
        out.emplace_back();
        continue;
      }
      size_t at = page + 2 * off;
      size_t len = chp ? u8(b, at) : 2 * u8(b, at);
      out.push_back(b.substr(at + 1, len));
    }
  }
  return out;
}

// The text of a reader that writes to standard output.
std::string readerText(const std::string& prog, const std::vector<std::string>& args, const std::string& dir) {
  return runProgram("/usr/bin/" + prog, args, dir).out;
}

// The document as the stream "WordDocument" of a compound file.
std::string compound(ScratchDir& d, const std::string& bytes) {
  std::filesystem::create_directory(d.file("ole"));
  std::string stream = d.file("ole/WordDocument");
  writeFile(stream, bytes);
  runProgram("/usr/bin/gsf", {"createole", d.file("ole.doc"), stream}, d.path);
  return d.file("ole.doc");
}

std::string sofficeConvert(ScratchDir& d, const std::string& doc, const std::string& to, const std::string& ext) {
  runProgram("/usr/bin/soffice",
             {"-env:UserInstallation=file://" + d.file("profile"), "--headless", "--convert-to", to, "--outdir",
              d.file("lo"), doc},
             d.path);
  std::string base = std::filesystem::path(doc).stem();
  std::string out = d.file("lo/" + base + "." + ext);
  std::string text = std::filesystem::exists(out) ? readFile(out) : "";
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);  // the text export's byte-order mark
  return text;
}

TEST(Toww6, HeadOnlyStreamIsOneParagraphMarkWithOneRunOfEach) {
  Doc d = toww6(vifHead(5));
  ASSERT_EQ(d.status, 0) << d.log;
  const std::string& b = d.bytes;
  EXPECT_EQ(u16(b, 0x00), 0xA5DCu);
  EXPECT_EQ(u16(b, 0x02), 101u);
  EXPECT_EQ(u16(b, 0x04), 0xC02Du);
  EXPECT_EQ(u16(b, 0x06), 0x0409u);
  EXPECT_EQ(u16(b, 0x0A), 0u);
  EXPECT_EQ(u16(b, 0x0C), 101u);
  EXPECT_EQ(u32(b, 0x18), 768u);
  EXPECT_EQ(u32(b, 0x1C), 769u);
  EXPECT_EQ(u32(b, 0x20), b.size());
  EXPECT_EQ(u32(b, 0x34), 1u);
  EXPECT_EQ(u32(b, 0x38), 0u);
  EXPECT_EQ(u32(b, 0x3C), 0u);
  EXPECT_EQ(b[768], '\r');
  EXPECT_EQ(u16(b, 0x18E), 1u);
  EXPECT_EQ(u16(b, 0x190), 1u);
  size_t chp = u16(b, 0x18A) * 512, pap = u16(b, 0x18C) * 512;
  EXPECT_EQ(u8(b, chp + 511), 1u);
  EXPECT_EQ(u32(b, chp), 768u);
  EXPECT_EQ(u32(b, chp + 4), 769u);
  EXPECT_EQ(u8(b, pap + 511), 1u);
  EXPECT_EQ(u32(b, pap), 768u);
  EXPECT_EQ(u32(b, pap + 4), 769u);
  // A paragraph that equals its style: cw 1 and the style index 0.
  size_t papx = pap + 2 * u8(b, pap + 8);
  EXPECT_EQ(b.substr(papx, 3), std::string("\x01\x00\x00", 3));
  // The bin tables: the FCs 768 and 769, then the absolute page number.
  EXPECT_EQ(range(b, 0xB8).lcb, 10u);
  EXPECT_EQ(u32(b, range(b, 0xB8).fc + 4), 769u);
  EXPECT_EQ(u16(b, range(b, 0xB8).fc + 8), u16(b, 0x18A));
  // Document properties.
  Range dop = range(b, 0x150);
  EXPECT_EQ(dop.lcb, 12u);
  EXPECT_EQ(b.substr(dop.fc, 12), std::string("\x22\x00\x04\x00\x01\x00\x00\x00\x00\x00\xD0\x02", 12));
  // One section: CPs 0 and 1.
  Range sed = range(b, 0x88);
  EXPECT_EQ(sed.lcb, 20u);
  EXPECT_EQ(u32(b, sed.fc), 0u);
  EXPECT_EQ(u32(b, sed.fc + 4), 1u);
}

TEST(Toww6, TablesOfAbsentStoriesSitAtTheNextTable) {
  Doc d = toww6(plainDoc());
  ASSERT_EQ(d.status, 0) << d.log;
  const std::string& b = d.bytes;
  Range sed = range(b, 0x88), bte = range(b, 0xB8), dop = range(b, 0x150);
  for (int at : {0x68, 0x70, 0x78, 0x80}) {
    EXPECT_EQ(range(b, at).fc, sed.fc) << std::hex << at;
    EXPECT_EQ(range(b, at).lcb, 0u) << std::hex << at;
  }
  for (int at : {0x90, 0x98, 0xA0, 0xA8, 0xB0}) {
    EXPECT_EQ(range(b, at).fc, bte.fc) << std::hex << at;
    EXPECT_EQ(range(b, at).lcb, 0u) << std::hex << at;
  }
  for (int at = 0xD8; at <= 0x148; at += 8) {
    EXPECT_EQ(range(b, at).fc, dop.fc) << std::hex << at;
    EXPECT_EQ(range(b, at).lcb, 0u) << std::hex << at;
  }
  // Fonts: the three seeded ones; the one the text names was among them.
  Range ffn = range(b, 0xD0);
  EXPECT_EQ(u16(b, ffn.fc), ffn.lcb);
  EXPECT_EQ(b.substr(ffn.fc + 2, 22), std::string("\x15\x16\x90\x01\x00\x00Times New Roman\0", 22));
}

TEST(Toww6, BareStyleSheetHasNormalHeadingsAndDefaultParagraphFont) {
  Doc d = toww6(head() + para("Text."));
  ASSERT_EQ(d.status, 0) << d.log;
  const std::string& b = d.bytes;
  Range sty = range(b, 0x60);
  EXPECT_EQ(range(b, 0x58).fc, sty.fc);
  std::string s = b.substr(sty.fc, sty.lcb);
  EXPECT_EQ(u16(s, 0), 14u);
  EXPECT_EQ(u16(s, 2), 16u);  // cstd
  EXPECT_EQ(s.substr(16, 28), std::string("\x1A\x00\x00\x40\xF1\xFF\x02\x00\x1A\x00\x06Normal\0\x02\x00\x00\x00\x03\x00\x61\x09\x04\x00", 28));
  size_t at = 44;
  for (int i = 1; i <= 9; i++) {
    size_t cb = u16(s, at);
    EXPECT_EQ(u16(s, at + 2), 0x6FFEu);
    EXPECT_EQ(s.substr(at + 11, 9), "Heading " + std::to_string(i)) << i;
    at += cb + 2;
  }
  EXPECT_EQ(u16(s, at), 34u);
  EXPECT_EQ(s.substr(at + 11, 22), "Default Paragraph Font");
  at += 36;
  for (int i = 0; i < 5; i++) EXPECT_EQ(u16(s, at + 2 * size_t(i)), 0u);
  EXPECT_EQ(at + 10, s.size());
}

TEST(Toww6, StyleNamesOfWordsOwnStylesAreRenamed) {
  std::string s = head() + rec16(0xE0, 1).substr(0, 0);
  s += vifString(0xE0, "Heading 1") + vifByte(0x10, 2) + vifByte(0xE0, 0);
  s += vifString(0xE0, "Normal Indent") + vifByte(0x10, 1) + vifByte(0xE0, 0);
  s += vifString(0xE0, "Heading 1") + vifByte(0x10, 1) + vifByte(0xE0, 0);  // a second definition: dropped
  s += vifString(0xE1, "Heading 1") + para("Under the renamed heading.");
  s += vifString(0xE1, "Normal Indent") + para("Under the indent style.");
  s += vifString(0xE1, "Nowhere") + para("Under Normal.");
  Doc d = toww6(s);
  ASSERT_EQ(d.status, 0) << d.log;
  EXPECT_EQ(ww6::RewriteStyleName("List Number 3"), "List Number_3");
  EXPECT_EQ(ww6::RewriteStyleName("Header "), "Header_");
  EXPECT_EQ(ww6::RewriteStyleName("Header"), "Header");
  Range sty = range(d.bytes, 0x60);
  std::string sheet = d.bytes.substr(sty.fc, sty.lcb);
  EXPECT_EQ(u16(sheet, 2), 18u);
  EXPECT_NE(sheet.find(std::string("\x09Heading_1\0", 11)), std::string::npos);
  EXPECT_NE(sheet.find(std::string("\x07Normal_\0", 9)), std::string::npos);
  // The paragraphs name styles 16, 17 and 0.
  std::vector<std::string> paps = runProps(d.bytes, false);
  ASSERT_GE(paps.size(), 3u);
  EXPECT_EQ(u16(paps[0], 0), 16u);
  EXPECT_EQ(u16(paps[1], 0), 17u);
  EXPECT_EQ(u16(paps[2], 0), 0u);
  // The first definition holds: bold, against Normal.
  size_t std16 = sheet.find(std::string("\x09Heading_1\0", 11));
  EXPECT_NE(sheet.find(std::string("\x55\x01", 2), std16), std::string::npos);
}

TEST(Toww6, RomanNumeralsAndColours) {
  struct {
    int n;
    const char* roman;
  } romans[] = {{23, "XXIII"}, {240, "CCXL"}, {99, "XCIX"}, {0, ""}, {4, "IV"}};
  for (const auto& r : romans) {
    char out[32];
    ww6::PutRoman(r.n, out);
    EXPECT_STREQ(out, r.roman) << r.n;
  }
  char a[4];
  ww6::PutAlpha(28, a);
  EXPECT_STREQ(a, "AB");
  ww6::PutAlpha(52, a);
  EXPECT_STREQ(a, "AZ");
  EXPECT_EQ(ww6::rgb_to_14(1.0, 0.0, 0.0), 4);
  EXPECT_EQ(ww6::rgb_to_14(0.5, 0.5, 0.52), 7);
  EXPECT_EQ(ww6::rgb_to_14(0.0, 0.0, 0.0), 0);
  EXPECT_EQ(ww6::rgb_to_14(1.0, 1.0, 1.0), 15);
  int want[32] = {1, 9, 11, 10, 13, 12, 14, 16, 15, 2, 4, 3, 6, 5, 7, 8, 15, 16};
  for (int i = 18; i < 32; i++) want[i] = 16;
  for (int i = 0; i < 32; i++) EXPECT_EQ(ww6::TextColor(i), want[i]) << i;
}

TEST(Toww6, TextColourRecordBecomesTheRunsColourIndex) {
  // Palette index 4 of the text colour: Word colour 13.
  std::string s = head() + vifByte(0xD6, 0) + "Plain " + rec32(0x19, 0x44000004) + "coloured" +
                  rec32(0x19, 0x44000000) + " plain.\r";
  Doc d = toww6(s);
  ASSERT_EQ(d.status, 0) << d.log;
  bool found = false;
  for (const std::string& r : runProps(d.bytes, true))
    if (r.find(std::string("\x62\x0D", 2)) != std::string::npos) found = true;
  EXPECT_TRUE(found);
}

TEST(Toww6, MergedCellsGiveMergeFlagsOneTwoZero) {
  std::string s = head() + para("Before the table.");
  s += rec16(0x89, 1) + rec16(0x8B, 3) + rec16(0x86, 1000) + rec16(0x86, 1500) + rec16(0x86, 2000) + rec16(0x8B, 0);
  s += rec16(0x8A, 1);
  s += rec16(0x8C, 1) + rec16(0x6D, 2) + "Wide cell" + rec16(0x8C, 0);
  s += rec16(0x8C, 1) + rec16(0x8C, 0);
  s += rec16(0x8C, 1) + "Last" + rec16(0x8C, 0);
  s += rec16(0x8A, 0) + rec16(0x89, 0) + para("After the table.");
  Doc d = toww6(s);
  ASSERT_EQ(d.status, 0) << d.log;
  EXPECT_EQ(mainText(d.bytes), std::string("Before the table.\rWide cell\a\aLast\a\aAfter the table.\r"));
  std::string def;
  for (const std::string& r : runProps(d.bytes, false)) {
    size_t at = r.find('\xBE');
    if (at != std::string::npos && r.find(std::string("\x19\x01", 2)) != std::string::npos) def = r.substr(at);
  }
  ASSERT_FALSE(def.empty());
  EXPECT_EQ(u16(def, 1), 12u * 3 + 4);
  EXPECT_EQ(u8(def, 3), 3u);
  EXPECT_EQ(u16(def, 4), 0u);
  EXPECT_EQ(u16(def, 6), 1440u);
  EXPECT_EQ(u16(def, 8), 1440u + 2160);
  EXPECT_EQ(u16(def, 10), 1440u + 2160 + 2880);
  size_t tc = 12;
  EXPECT_EQ(u16(def, tc), 1u);
  EXPECT_EQ(u16(def, tc + 10), 2u);
  EXPECT_EQ(u16(def, tc + 20), 0u);
}

TEST(Toww6, FieldsOfMergeRecordsAndExtendedCharacters) {
  std::string s = head() + vifByte(0xD6, 0) + "Date and time: " + rec16(0xC0, 3) + ", page " + rec16(0xC0, 0) +
                  ", box \xB3 end.\r" + rec16(0xC1, 2) + rec16(0xC1, 5) + para("Again: " + rec16(0xC0, 1).substr(0));
  Doc d = toww6(s);
  ASSERT_EQ(d.status, 0) << d.log;
  std::string text = mainText(d.bytes);
  EXPECT_NE(text.find("\x13TIME \\@ \"MMMM d, yyyy\"\x15\x13TIME \\* MERGEFORMAT\x15"), std::string::npos) << text;
  EXPECT_NE(text.find("\x13page\x15"), std::string::npos);
  EXPECT_NE(text.find("\x13SYMBOL 179 \\f \"MS LineDraw\"\x14\xB3\x15"), std::string::npos);
  // DATEFORM 2 is not listed; 5 sets its picture.
  EXPECT_NE(text.find("\x13TIME \\@ \"MM/dd/yyyy\"\x15"), std::string::npos);
  Range fld = range(d.bytes, 0xD8);
  // CPs of 19, 21, 19, 21, 19, 21, 19, 20, 21, 19, 21 and the final CP, then the FLDs.
  ASSERT_EQ(fld.lcb, 12u * 4 + 11 * 2);
  std::string flds = d.bytes.substr(fld.fc + 48, 22);
  EXPECT_EQ(flds.substr(0, 8), std::string("\x13\x20\x15\x00\x13\x20\x15\x00", 8));
  EXPECT_EQ(flds.substr(8, 4), std::string("\x13\x21\x15\x00", 4));
  EXPECT_EQ(flds.substr(12, 6), std::string("\x13\x39\x14\x00\x15\x00", 6));
  EXPECT_EQ(u32(d.bytes, fld.fc), text.find("\x13TIME"));
}

TEST(Toww6, NamedCharactersBecomeSymbolFieldsOrAQuestionMark) {
  std::string s = head() + vifByte(0xD6, 0) + "A " + vifString(0xD1, "alpha") + " b " +
                  vifString(0xD1, "nosuchglyph") + " c " + vifString(0xD1, "quotesingle") + " d " +
                  vifString(0xD1, "emdash") + " e.\r";
  Doc d = toww6(s);
  ASSERT_EQ(d.status, 0) << d.log;
  std::string text = mainText(d.bytes);
  EXPECT_NE(text.find("\x13SYMBOL 97 \\f \"Symbol\"\x14" "a\x15"), std::string::npos) << text;
  EXPECT_NE(text.find(" b ? c ' d "), std::string::npos) << text;
  EXPECT_NE(text.find("\x13SYMBOL 196 \\f \"MS LineDraw\""), std::string::npos) << text;
}

// The euro sign (toww6-euro.vif) is the Windows character set's 128, which
// LibreOffice and fromww6 read back as the euro.
TEST(Toww6, EuroSignIsItsWindowsCharacter) {
  ScratchDir d;
  Doc doc = toww6(head() + vifByte(0xD6, 0) + "Price 20 " + vifString(0xD1, "eurocurrency") + " net\r", d);
  ASSERT_EQ(doc.status, 0) << doc.log;
  EXPECT_NE(mainText(doc.bytes).find("Price 20 \x80 net"), std::string::npos) << mainText(doc.bytes);
  ASSERT_EQ(runKit("fromww6", {"out.doc", "back.vif"}, d.path).status, 0);
  ASSERT_EQ(runKit("tocode", {"back.vif", "back.txt"}, d.path).status, 0);
  EXPECT_NE(readFile(d.file("back.txt")).find("Price 20 \n{SPECIALC = \"eurocurrency\"}\n net"), std::string::npos)
      << readFile(d.file("back.txt"));
}

TEST(Toww6, IndexEntriesJoinTextsOfOpenEntries) {
  std::string s = head() + vifByte(0xD6, 0) + "Word" + vifString(0xDA, "\x01main") + vifString(0xDA, "\x01sub") +
                  vifByte(0xDA, 0) + " follows.\r";
  Doc d = toww6(s);
  ASSERT_EQ(d.status, 0) << d.log;
  EXPECT_NE(mainText(d.bytes).find("Word\x13xe main:sub\x15 follows."), std::string::npos) << mainText(d.bytes);
  // The story has an index entry: its field table holds only the final CP.
  EXPECT_EQ(range(d.bytes, 0xD8).lcb, 4u);
}

TEST(Toww6, SectionsAndTheirExceptions) {
  // Thirty page breaks: the exceptions fill more than one 512-byte page.
  std::string s = head() + rec16(0x61, 11000) + rec16(0x60, 8500) + vifByte(0x4F, 13);
  for (int i = 0; i < 30; i++) s += para("Section " + std::to_string(i) + " text.") + rec16(0xD5, 0);
  s += para("Last.");
  Doc d = toww6(s);
  ASSERT_EQ(d.status, 0) << d.log;
  const std::string& b = d.bytes;
  std::string text = mainText(b);
  EXPECT_EQ(text.substr(0, 16), "Section 0 text.\r");
  EXPECT_EQ(text[16], '\f');
  Range sed = range(b, 0x88);
  size_t n = (sed.lcb - 4) / 16;
  ASSERT_EQ(n, 31u);
  bool crossed = false;
  for (size_t i = 0; i < n; i++) {
    uint32_t fc = u32(b, sed.fc + 4 * (n + 1) + 12 * i + 2);
    uint32_t cb = u16(b, fc);
    EXPECT_EQ(fc / 512, (fc + cb + 1) / 512) << "section " << i << " crosses a page";
    if (i && fc / 512 != u32(b, sed.fc + 4 * (n + 1) + 12 * (i - 1) + 2) / 512) crossed = true;
    std::string sepx = b.substr(fc + 2, cb);
    if (i == 0) {
      EXPECT_EQ(sepx.substr(0, 2), std::string("\xA2\x02", 2));  // landscape
      EXPECT_NE(sepx.find(std::string("\xA4\xE0\x3D", 3)), std::string::npos);  // xaPage 11 inches
    }
    EXPECT_NE(sepx.find(i == 0 ? std::string("\x8E\x00", 2) : std::string("\x8E\x02", 2)), std::string::npos) << i;
  }
  EXPECT_TRUE(crossed);
}

size_t count(const std::string& text, const std::string& what);

// A section break stands right after a paragraph mark; read back, it adds no
// empty paragraph between the paragraphs around it.
TEST(Toww6, SectionBreakReadsBackWithoutAnEmptyParagraph) {
  ScratchDir d;
  Doc doc = toww6(head() + para("One") + vifByte(0xD5, 0) + para("Two"), d);
  ASSERT_EQ(doc.status, 0) << doc.log;
  EXPECT_NE(mainText(doc.bytes).find("One\r\x0cTwo"), std::string::npos) << mainText(doc.bytes);
  ASSERT_EQ(runKit("fromww6", {"out.doc", "back.vif"}, d.path).status, 0);
  ASSERT_EQ(runKit("tocode", {"back.vif", "back.txt"}, d.path).status, 0);
  const std::string text = readFile(d.file("back.txt"));
  const size_t one = text.find("\nOne\n"), two = text.find("\nTwo\n");
  ASSERT_LT(one, two) << text;
  const std::string between = text.substr(one, two - one);
  EXPECT_EQ(count(between, "{CR$$$$$$}"), 1u) << between;
  EXPECT_NE(between.find("{PAGBREAK"), std::string::npos) << between;
}

// Word's main text ends with its last paragraph's mark: a document of two
// paragraphs reads back as two, and a mark of its own ends the text only where
// no paragraph does (a table row, nothing at all).
TEST(Toww6, TheTextEndsWithTheLastParagraphsMark) {
  const std::string row = rec16(0x89, 1) + rec16(0x8B, 1) + rec16(0x86, 1000) + rec16(0x8B, 0) + rec16(0x8A, 1) +
                          rec16(0x8C, 1) + "Cell" + rec16(0x8C, 0) + rec16(0x8A, 0) + rec16(0x89, 0);
  const struct {
    std::string body, text;
    size_t paragraphs;
  } cases[] = {
      {para("One") + para("Two"), "One\rTwo\r", 2},
      {vifByte(0xD6, 0) + "Unended", "Unended\r", 1},
      {para("One") + row, "One\rCell\a\a\r", 3},
      {"", "\r", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ScratchDir d;
    Doc doc = toww6(head() + c.body, d);
    ASSERT_EQ(doc.status, 0) << doc.log;
    EXPECT_EQ(mainText(doc.bytes), c.text);
    ASSERT_EQ(runKit("fromww6", {"out.doc", "back.vif"}, d.path).status, 0);
    ASSERT_EQ(runKit("tocode", {"back.vif", "back.txt"}, d.path).status, 0);
    const std::string text = readFile(d.file("back.txt"));
    EXPECT_EQ(count(text, "{CR$$$$$$}"), c.paragraphs) << text;
  }
}

TEST(Toww6, ZeroPageBeforeTheCharacterPagesAtABoundary) {
  // First measure where the exceptions end, then fill the text so that they
  // end on a 512-byte boundary.
  ScratchDir d;
  Doc first = toww6(head() + para("x"), d);
  ASSERT_EQ(first.status, 0);
  Range sed = range(first.bytes, 0x88);
  uint32_t sepxAt = u32(first.bytes, sed.fc + 8 + 2);
  uint32_t end = sepxAt + 2 + u16(first.bytes, sepxAt);
  size_t fill = 1024 - end;
  Doc second = toww6(head() + para(std::string(1 + fill, 'x')), d, "b.doc");
  ASSERT_EQ(second.status, 0);
  EXPECT_EQ(u16(second.bytes, 0x18A), 3u);
  EXPECT_EQ(second.bytes.substr(1024, 512), std::string(512, '\0'));
}

TEST(Toww6, FootnotesAndHeadersBecomeTheirStories) {
  std::string s = head();
  s += rec16(0xA1, 2) + para("Footer line.") + rec16(0xA1, 0);
  s += rec16(0xA1, 1) + para("Header line.") + rec16(0xA1, 0);
  s += vifByte(0xD6, 0) + "Main text with a note" + rec16(0x91, 1) + para("The note's text.") + rec16(0x91, 0) +
       " and more.\r";
  s += para("Second paragraph.");
  Doc d = toww6(s);
  ASSERT_EQ(d.status, 0) << d.log;
  const std::string& b = d.bytes;
  std::string all = b.substr(768, u32(b, 0x1C) - 768);
  uint32_t ccpText = u32(b, 0x34), ccpFtn = u32(b, 0x38);
  EXPECT_EQ(all.substr(0, ccpText), "Main text with a note\x02 and more.\rSecond paragraph.\r");
  EXPECT_EQ(all.substr(ccpText, 18), "\x02The note's text.\r");
  // The header comes before the footer (sorted by type).
  std::string hdd = all.substr(ccpText + ccpFtn);
  EXPECT_LT(hdd.find("Header line."), hdd.find("Footer line.")) << hdd;
  Range ref = range(b, 0x68), txt = range(b, 0x70), plc = range(b, 0xB0);
  EXPECT_EQ(ref.lcb, 10u);
  EXPECT_EQ(u32(b, ref.fc), 21u);
  EXPECT_EQ(u16(b, ref.fc + 8), 1u);
  EXPECT_EQ(txt.lcb, 12u);
  EXPECT_EQ(u32(b, txt.fc), 0u);
  EXPECT_EQ(plc.lcb, 16u);
  // The section names an odd header and an odd footer.
  Range sed = range(b, 0x88);
  uint32_t sepx = u32(b, sed.fc + 8 + 2);
  std::string sprms = b.substr(sepx + 2, u16(b, sepx));
  EXPECT_NE(sprms.find(std::string("\x99\x0A", 2)), std::string::npos);
}

TEST(Toww6, BadStreamsGiveTheKitsCodes) {
  Doc notVif = toww6("plain text, no stream head");
  EXPECT_EQ(notVif.status, 8);
  EXPECT_FALSE(notVif.exists && !notVif.bytes.empty());
  // Groups nested deeper than any stack: skipped, not recursed into.
  std::string deep = vifHead(5);
  for (int i = 0; i < 200000; i++) deep += vifByte(0x88, 1);
  Doc nested = toww6(deep + para("After."));
  EXPECT_EQ(nested.status, 0) << nested.log;
  // Every cut of a rich stream: the kit's code or a document, never a crash.
  std::string rich = plainDoc() + rec16(0x91, 1) + para("note") + rec16(0x91, 0) + rec16(0xA1, 1) + para("hdr") +
                     rec16(0xA1, 0) + rec16(0xC0, 3) + vifString(0xDA, "\x01x") + para("end");
  ScratchDir dir;
  for (size_t cut = 4; cut < rich.size(); cut += 7) {
    Doc d = toww6(rich.substr(0, cut), dir);
    EXPECT_TRUE(d.status == 0 || d.status == 4) << cut << ": " << d.status << d.log;
    if (d.status == 0) {
      EXPECT_EQ(u16(d.bytes, 0), 0xA5DCu) << cut;
    }
  }
}

// A named character without its name (the record the WordPerfect 4.2 reader
// writes for extended character 0) writes nothing, and the text around it stays.
TEST(Toww6, NamedCharacterWithoutANameIsLeftOut) {
  std::string s = head() + vifByte(0xD6, 0) + "Before" + vifRecord(0xD1, "") + "after\r";
  for (const char* prog : {"toww6", "toww2"}) {
    SCOPED_TRACE(prog);
    ScratchDir d;
    std::filesystem::create_directory(d.file("tmp"));
    writeFile(d.file("in.vif"), s);
    KitRun r = runKit(prog, {"in.vif", "out.doc"}, d.path, {"TMPDIR=" + d.file("tmp")});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(readFile(d.file("out.doc")).find("Beforeafter\r"), std::string::npos);
    EXPECT_EQ(dirNames(d.path), (std::vector<std::string>{"in.vif", "out.doc", "tmp"}));
    EXPECT_EQ(dirNames(d.file("tmp")), std::vector<std::string>{});
  }
}

// The Word writers fill their header in last: a FIFO target gets the same
// document as a file does, header and all.
TEST(Toww6, FifoTargetGetsTheWholeDocument) {
  for (const char* prog : {"toww6", "toww2", "tomsw"}) {
    SCOPED_TRACE(prog);
    ScratchDir d;
    std::filesystem::create_directory(d.file("tmp"));
    writeFile(d.file("in.vif"), plainDoc());
    const std::vector<std::string> env = {"TMPDIR=" + d.file("tmp")};
    ASSERT_EQ(runKit(prog, {"in.vif", "file.doc"}, d.path, env).status, 0);
    std::string fifo = d.file("fifo"), got = d.file("got");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    pid_t reader = readFifoInto(fifo, got);
    KitRun r = runKit(prog, {"in.vif", "fifo"}, d.path, env);
    waitpid(reader, nullptr, 0);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    std::string doc = readFile(d.file("file.doc"));
    ASSERT_GT(doc.size(), 256u);
    EXPECT_TRUE(readFile(got) == doc) << "the FIFO's copy differs";
    EXPECT_EQ(dirNames(d.file("tmp")), std::vector<std::string>{});
  }
}

// A writer ended by a signal in the middle of its run (its source a FIFO that
// stops giving bytes, which it reads whole with its target's new file open)
// leaves nothing behind.
TEST(Toww6, RunEndedByASignalLeavesNoFiles) {
  for (int sig : {SIGTERM, SIGSEGV}) {
    SCOPED_TRACE(sig);
    ScratchDir d;
    std::string tmp = d.file("tmp"), fifo = d.file("in.vif");
    std::filesystem::create_directory(tmp);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string bin = binDir() + "/toww6";
    pid_t pid = fork();
    if (pid == 0) {
      if (chdir(d.path.c_str()) != 0) _exit(127);
      setenv("TMPDIR", tmp.c_str(), 1);
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      execl(bin.c_str(), bin.c_str(), "in.vif", "out.doc", static_cast<char*>(nullptr));
      _exit(127);
    }
    int feed = open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(feed, 0);
    std::string text = head() + para(std::string(200, 'w'));
    ASSERT_EQ(write(feed, text.data(), text.size()), ssize_t(text.size()));
    // A loaded machine (or the sanitizer build) can take seconds to start the writer.
    for (int wait = 0; wait < 60000 && dirNames(d.path).size() < 3; wait++) usleep(1000);
    ASSERT_EQ(dirNames(d.path).size(), 3u) << "the run opened no new file for its target";
    kill(pid, sig);
    int st = 0;
    waitpid(pid, &st, 0);
    close(feed);
    EXPECT_TRUE(WIFEXITED(st));
    EXPECT_EQ(dirNames(d.path), (std::vector<std::string>{"in.vif", "tmp"}));
    EXPECT_EQ(dirNames(tmp), std::vector<std::string>{});
  }
}

// A metafile side file as the metafile writer leaves it: a 58-byte picture
// descriptor and a small metafile.
std::string pictureFile() {
  std::string wmf = std::string("\x01\x00\x09\x00\x00\x03", 6) + le32(12) + le16(0) + le32(3) + le16(0) +
                    std::string("\x03\x00\x00\x00\x00\x00", 6);
  std::string pic = le32(58 + long(wmf.size())) + le16(58) + std::string(52, '\0');
  return pic + wmf;
}

// Run alone, with no metafile step before it to write the picture's file, the
// writer says which file is missing and that the driver's towmf step writes it
// (it ended with error 2, "source file could not be opened to read").
TEST(Toww6, MissingPictureFileIsNamed) {
  ScratchDir d;
  Doc doc = toww6(head() + vifByte(0xD6, 0) + "Picture: " + rec16(0x50, 1) + rec16(0x50, 0) + " done.\r", d);
  EXPECT_EQ(doc.status, 24) << doc.log;
  EXPECT_NE(doc.log.find("The picture file out001.wmf is missing"), std::string::npos) << doc.log;
  EXPECT_NE(doc.log.find("(towmf)"), std::string::npos) << doc.log;
}

TEST(Toww6, PicturesAreAppendedAndTheirFilesDeleted) {
  ScratchDir d;
  writeFile(d.file("out001.wmf"), pictureFile());
  std::string s = head() + vifByte(0xD6, 0) + "Picture: " + rec16(0x50, 1) + rec16(0x50, 0) + " done.\r" +
                  para("More text.");
  Doc doc = toww6(s, d);
  ASSERT_EQ(doc.status, 0) << doc.log;
  EXPECT_FALSE(std::filesystem::exists(d.file("out001.wmf")));
  EXPECT_EQ(u16(doc.bytes, 0x0A) & 0x08, 0x08u);
  EXPECT_NE(mainText(doc.bytes).find("Picture: \x01 done."), std::string::npos);
  bool located = false;
  for (const std::string& r : runProps(doc.bytes, true)) {
    size_t at = r.find(std::string("\x44\x04", 2));
    if (at == std::string::npos) continue;
    uint32_t fc = u32(r, at + 2);
    EXPECT_EQ(doc.bytes.substr(fc, pictureFile().size()), pictureFile());
    located = true;
  }
  EXPECT_TRUE(located);

  // A dotted directory does not change the names looked for; a missing file
  // is named.
  std::filesystem::create_directory(d.file("a.b"));
  writeFile(d.file("a.b/in.vif"), s);
  KitRun r = runKit("toww6", {"a.b/in.vif", "a.b/doc.doc"}, d.path);
  EXPECT_EQ(r.status, 24) << r.out;
  EXPECT_NE((r.out + r.err).find("The picture file a.b/doc001.wmf is missing"), std::string::npos) << r.out << r.err;
  writeFile(d.file("a.b/doc001.wmf"), pictureFile());
  r = runKit("toww6", {"a.b/in.vif", "a.b/doc.doc"}, d.path);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_FALSE(std::filesystem::exists(d.file("a.b/doc001.wmf")));
}

TEST(Toww6, ReadersShowTheSourceLines) {
  // antiword takes documents of more than a few kilobytes only.
  const std::vector<std::string> want = linesTimes(8);
  ScratchDir d;
  Doc doc = toww6(plainDoc(8), d);
  ASSERT_EQ(doc.status, 0) << doc.log;
  std::string ole = compound(d, doc.bytes);
  struct Reader {
    const char* prog;
    std::vector<std::string> args;
  };
  std::vector<Reader> readers = {{"catdoc", {"-w", ole}}, {"antiword", {"-w", "0", ole}}, {"wvText", {ole, "/dev/stdout"}}};
  for (const Reader& r : readers) {
    if (!onSystemPath(r.prog)) {
      std::cerr << r.prog << " is not installed (scripts/install-deps installs it): not compared\n";
      continue;
    }
    EXPECT_EQ(textLines(readerText(r.prog, r.args, d.path)), want) << r.prog;
  }
  if (onSystemPath("abiword")) {
    runProgram("/usr/bin/abiword", {"--to=txt", "-o", d.file("ab.txt"), ole}, d.path);
    EXPECT_EQ(textLines(readFile(d.file("ab.txt"))), want) << "abiword";
  }
  std::string lo = sofficeConvert(d, d.file("out.doc"), "txt:Text", "txt");
  EXPECT_EQ(textLines(lo), want) << "soffice";
  // The kit's own reader reads the same text back.
  KitRun back = runKit("fromww6", {"out.doc", "back.vif"}, d.path);
  ASSERT_EQ(back.status, 0) << back.out;
  std::string vif = readFile(d.file("back.vif"));
  for (const std::string& line : kLines) EXPECT_NE(vif.find(line), std::string::npos) << line;
}

// A document with most of what the writer turns into Word structures.
std::string richDoc() {
  std::string s = head() + rec16(0x61, 11000) + rec16(0x60, 8500) + vifByte(0x4F, 13);
  s += rec16(0xA1, 1) + para("Running header text.") + rec16(0xA1, 0);
  s += rec16(0xA1, 2) + vifByte(0xD6, 0) + "Page " + rec16(0xC0, 0) + "\r" + rec16(0xA1, 0);
  s += vifString(0xE0, "Body Style") + vifByte(0x10, 1) + rec16(0x40, 500) + vifByte(0xE0, 0);
  s += vifString(0xE1, "Body Style") + para("A paragraph in the body style, set in italics and indented.");
  s += vifString(0xE1, "Nothing") + vifByte(0xD6, 0) + "A note follows here" + rec16(0x91, 1) +
       para("The text of the note.") + rec16(0x91, 0) + " and the paragraph ends.\r";
  s += vifString(0x39, "num") + rec16(0x3A, 1) + rec16(0x3B, 0) + vifString(0x3E, ".") + rec16(0x3F, 2) +
       vifByte(0x39, 0);
  for (const char* t : {"First numbered item.", "Second numbered item."})
    s += vifByte(0xD6, 0) + vifString(0x38, "num") + rec16(0x3A, 1) + "1." + vifByte(0x38, 0) + t + "\r";
  s += para("Before the table.");
  s += rec16(0x89, 1) + rec16(0x8B, 3) + rec16(0x86, 1000) + rec16(0x86, 1500) + rec16(0x86, 2000) + rec16(0x8B, 0);
  s += rec16(0x8A, 1) + rec16(0x8C, 1) + rec16(0x6D, 2) + "Wide cell" + rec16(0x8C, 0) + rec16(0x8C, 1) +
       rec16(0x8C, 0) + rec16(0x8C, 1) + "Last" + rec16(0x8C, 0) + rec16(0x8A, 0);
  s += rec16(0x8A, 1);
  for (const char* c : {"A", "B", "C"}) s += rec16(0x8C, 1) + c + rec16(0x8C, 0);
  s += rec16(0x8A, 0) + rec16(0x89, 0) + para("After the table.");
  s += rec16(0x80, 2) + rec16(0x81, 1) + para("Text set in two columns, long enough to flow.") + rec16(0x81, 0);
  s += para("Back to one column.");
  s += vifByte(0xD6, 0) + "Picture: " + rec16(0x50, 1) + rec16(0x50, 0) + " end.\r";
  return s;
}

// xmllint's value of an XPath expression over a part of an ODT package.
std::string xpath(ScratchDir& d, const std::string& odt, const std::string& part, const std::string& expr) {
  std::string file = d.file(part);
  writeFile(file, runProgram("/usr/bin/unzip", {"-p", odt, part}, d.path).out);
  std::string out = runProgram("/usr/bin/xmllint", {"--xpath", expr, file}, d.path).out;
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

std::string el(const std::string& name) { return "//*[local-name()='" + name + "']"; }
std::string at(const std::string& name) { return "@*[local-name()='" + name + "']"; }

TEST(Toww6, LibreOfficeSeesTheDocumentsStructure) {
  ScratchDir d;
  writeFile(d.file("out001.wmf"), pictureFile());
  Doc doc = toww6(richDoc(), d);
  ASSERT_EQ(doc.status, 0) << doc.log;
  sofficeConvert(d, d.file("out.doc"), "odt", "odt");
  std::string odt = d.file("lo/out.odt");
  ASSERT_TRUE(std::filesystem::exists(odt));
  struct Check {
    const char* part;
    std::string expr, want;
  } checks[] = {
      {"styles.xml", "string(" + el("page-layout-properties") + "/" + at("print-orientation") + ")", "landscape"},
      {"styles.xml", "string(" + el("page-layout-properties") + "/" + at("page-width") + ")", "11in"},
      {"styles.xml", "string(" + el("page-layout-properties") + "/" + at("page-height") + ")", "8.5in"},
      {"styles.xml", "count(" + el("style") + "[" + at("display-name") + "='Body Style'])", "1"},
      {"styles.xml", "normalize-space(" + el("master-page") + "/*[local-name()='header'])", "Running header text."},
      {"styles.xml", "count(" + el("master-page") + "/*[local-name()='footer']" + el("page-number") + ")", "1"},
      {"content.xml", "count(" + el("table") + "/*[local-name()='table-column'])", "3"},
      {"content.xml", "string(" + el("table-cell") + "[" + at("number-columns-spanned") + "='2'])", "Wide cell"},
      {"content.xml", "count(" + el("table-row") + ")", "2"},
      {"content.xml", "normalize-space(" + el("note") + "[" + at("note-class") + "='footnote']/*[local-name()='note-body'])",
       "The text of the note."},
      {"content.xml", "count(" + el("list-item") + ")", "2"},
      {"content.xml", "normalize-space(" + el("list-item") + "[1])", "First numbered item."},
      {"content.xml", "string(" + el("list-level-style-number") + "[" + at("level") + "='1']/" + at("num-format") + ")", "1"},
      {"content.xml", "string(" + el("columns") + "/" + at("column-count") + ")", "2"},
      {"content.xml", "count(" + el("frame") + "/*[local-name()='image'])>0", "true"},
  };
  for (const Check& c : checks) {
    EXPECT_EQ(xpath(d, odt, c.part, c.expr), c.want) << c.expr;
  }
  // The styled paragraph stands in the style (or an automatic style based on it).
  std::string name = xpath(d, odt, "content.xml",
                           "string(" + el("p") + "[starts-with(.,'A paragraph in the body')]/" + at("style-name") + ")");
  std::string parent = xpath(d, odt, "content.xml",
                             "string(" + el("style") + "[" + at("name") + "='" + name + "']/" + at("parent-style-name") + ")");
  EXPECT_TRUE(name == "Body_20_Style" || parent == "Body_20_Style") << name << " " << parent;
}

// The kit's fixtures through the chain: the Word document that toww6 writes
// reads back, through fromww6 and through LibreOffice, to the source's lines.
TEST(Toww6, FixtureStreamsRoundTrip) {
  ScratchDir d;
  std::string letter = readFile(std::string(KV_WP_DATA) + "/letter.vif");
  Doc doc = toww6(letter, d);
  ASSERT_EQ(doc.status, 0) << doc.log;
  std::vector<std::string> body = {"A letter", "Some bold, some italic and some underlined words.",
                                   "A typewriter word and red text.", "Caf\xC3\xA9 and na\xC3\xAFve, 1\xE2\x80\x93" "2.",
                                   "Noted1 here.", "Name\tValue\tRight", "Yours."};
  std::string lo = sofficeConvert(d, d.file("out.doc"), "txt:Text", "txt");
  EXPECT_TRUE(holdsInOrder(lo, body));
  KitRun back = runKit("fromww6", {"out.doc", "back.vif"}, d.path);
  ASSERT_EQ(back.status, 0) << back.out;
  ASSERT_EQ(runKit("tocode", {"back.vif", "back.txt"}, d.path).status, 0);
  std::string text = readFile(d.file("back.txt"));
  for (const char* want : {"Letter header", "Page footer", "The footnote text.", "Yours.", "FTNCONT", "HOFCONT"})
    EXPECT_NE(text.find(want), std::string::npos) << want;
}

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Streams of the kit's readers through toww6 and back through fromww6: the
// same text, and the structures the source has.
struct ChainCase {
  const char* reader;
  const char* file;
};

class Chains : public ::testing::TestWithParam<ChainCase> {};

TEST_P(Chains, TextAndStructureComeBack) {
  ScratchDir d;
  const ChainCase& c = GetParam();
  std::string src = std::string(c.reader) == "fromwp6" ? std::string(KV_CORPUS) + "/wp6/" + c.file
                                                        : std::string(KV_DEDIR_DATA) + "/" + c.file;
  ASSERT_EQ(runKit(c.reader, {src, "src.vif"}, d.path).status, 0);
  ASSERT_EQ(runKit("toww6", {"src.vif", "out.doc"}, d.path).status, 0);
  ASSERT_EQ(runKit("fromww6", {"out.doc", "back.vif"}, d.path).status, 0);
  ASSERT_EQ(runKit("tocode", {"src.vif", "src.txt"}, d.path).status, 0);
  ASSERT_EQ(runKit("tocode", {"back.vif", "back.txt"}, d.path).status, 0);
  std::string source = readFile(d.file("src.txt")), back = readFile(d.file("back.txt"));
  ASSERT_FALSE(listedText(source).empty());
  EXPECT_EQ(listedText(back), listedText(source));
  for (const char* r : {"{FONTNAME", "{TABLEFT", "{TBLCELL", "{FTNCONT", "{HOFCONT", "{FONTATTR"})
    if (count(source, r)) {
      EXPECT_GT(count(back, r), 0u) << r;
    }
}

INSTANTIATE_TEST_SUITE_P(Kit, Chains,
                         ::testing::Values(ChainCase{"fromwp6", "text.wpd"}, ChainCase{"fromwp6", "fonts.wpd"},
                                           ChainCase{"fromwp6", "tabs.wpd"}, ChainCase{"fromwp6", "tables.wpd"},
                                           ChainCase{"fromwp6", "notes.wpd"}, ChainCase{"fromkv4", "rich.kw"},
                                           ChainCase{"fromkv4", "bodies-in.kw"}, ChainCase{"fromkv4", "resaved.kw"},
                                           ChainCase{"fromkv4", "layout-mix.kw"}),
                         [](const auto& info) {
                           std::string n = info.param.file;
                           n = n.substr(0, n.find('.'));
                           for (char& ch : n)
                             if (!isalnum(uint8_t(ch))) ch = '_';
                           return n;
                         });

// The driver's chain: the metafile writer runs first, then toww6.
TEST(Toww6, DriverChainFromWordPerfect) {
#ifndef KV_HAVE_TOWWMF
  GTEST_SKIP() << "the metafile writer of the chain (towwmf) is not built";
#else
  KitChain c({"fromwp6", "towwmf", "toww6"});
  std::string wpd = std::string(KV_CORPUS) + "/wp6/notes.wpd";
  KitRun r = runKit("convdriver", {"-p", c.mods, "-im", "fromwp6", "-om", "toww6", "-o", "letter.doc", wpd}, c.d.path);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  std::string doc = readFile(c.d.file("letter.doc"));
  EXPECT_EQ(u16(doc, 0), 0xA5DCu);
  std::string lo = sofficeConvert(c.d, c.d.file("letter.doc"), "txt:Text", "txt");
  EXPECT_NE(lo.find("Body"), std::string::npos) << lo;
#endif
}

// The chain's metafiles are the chain's own: a user's file of the name its first
// picture would take beside the target stays as it was, and the document holds
// the picture the chain drew.
TEST(Toww6, DriverChainLeavesTheFilesBesideTheTarget) {
#ifndef KV_HAVE_TOWWMF
  GTEST_SKIP() << "the metafile writer of the chain (towwmf) is not built";
#else
  // The Word 2 writer takes its pictures from the same step, and its reader
  // reads them back as the Word 6 reader does.
  for (auto [writer, reader] : {std::pair{"toww6", "fromww6"}, std::pair{"toww2", "fromww"}}) {
    SCOPED_TRACE(writer);
    KitChain c({"fromvif", "towwmf", writer});
    std::string frame = rec16(0x50, 1) + vifByte(0x5E, 1) + rec32(0x57, 1000) + vifByte(0x51, 1) + vifByte(0x51, 0) +
                        rec16(0x50, 0);
    writeFile(c.d.file("in.vif"), head() + vifByte(0xD6, 0) + "Picture: " + frame + " done.\r");
    writeFile(c.d.file("letter001.wmf"), "the user's");
    KitRun r = runKit("convdriver", {"-p", c.mods, "-im", "fromvif", "-om", writer, "-o", "letter.doc", "in.vif"},
                      c.d.path);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(readFile(c.d.file("letter001.wmf")), "the user's");
    ASSERT_EQ(runKit(reader, {"letter.doc", "back.vif"}, c.d.path).status, 0);
    ASSERT_EQ(runKit("tocode", {"back.vif", "back.txt"}, c.d.path).status, 0);
    EXPECT_TRUE(holdsInOrder(readFile(c.d.file("back.txt")), {"Picture:", "{FRAMETYP = \"W Metafile\"}", " done."}));
  }
#endif
}

// A text box that holds a table: the metafile writer draws the box's text
// around the table and toww6 writes the table after the picture, up to the
// table's end record and no further, so that the named character after the
// table is the picture's and does not come twice.
TEST(Toww6, ATableInATextBoxFollowsThePictureAlone) {
#ifndef KV_HAVE_TOWWMF
  GTEST_SKIP() << "the metafile writer of the chain (towwmf) is not built";
#else
  KitChain c({"fromvif", "towwmf", "toww6"});
  const std::string table = vifByte(0x89, 1) + vifByte(0x8A, 1) + vifByte(0x8C, 1) + "cell" + vifByte(0x8C, 0) +
                            vifByte(0x8A, 0) + vifByte(0x89, 0);
  const std::string box = rec16(0x50, 1) + vifByte(0x5E, 1) + rec32(0x57, 1000) + vifByte(0x51, 1) +
                          vifByte(0x53, 3) + vifByte(0x53, 2) + "Above\r" + table + vifString(0xD1, "aacute") +
                          "Below\r" + vifByte(0x53, 0) + vifByte(0x51, 0) + rec16(0x50, 0);
  writeFile(c.d.file("in.vif"), head() + vifByte(0xD6, 0) + "Before\r" + box + vifByte(0xD6, 0) + "After\r");
  KitRun r = runKit("convdriver", {"-p", c.mods, "-im", "fromvif", "-om", "toww6", "-o", "box.doc", "in.vif"},
                    c.d.path);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  ASSERT_EQ(runKit("fromww6", {"box.doc", "back.vif"}, c.d.path).status, 0);
  ASSERT_EQ(runKit("tocode", {"back.vif", "back.txt"}, c.d.path).status, 0);
  const std::string back = readFile(c.d.file("back.txt"));
  EXPECT_TRUE(holdsInOrder(back, {"Before", "{FRAMETYP = \"W Metafile\"}", "{TBLOBJ   = #1}", "cell",
                                  "{TBLOBJ   = #0}", "After"}))
      << back;
  const std::string afterTable = back.substr(back.rfind("{TBLOBJ   = #0}"));
  EXPECT_EQ(afterTable.find("{SPECIALC"), std::string::npos) << afterTable;
  EXPECT_EQ(afterTable.find("\xE1"), std::string::npos) << afterTable;
#endif
}

TEST(Toww6, FontsSizesAndNumberingEdges) {
  // Thirty-one fonts: the three seeded ones and 27 new names fill the list;
  // the next name takes font 0. A name of 40 characters counts by its first 32.
  std::string s = head();
  for (int i = 0; i < 28; i++) s += vifString(0x11, "Face " + std::to_string(i)) + para("x");
  s += vifString(0x11, std::string(32, 'L') + "12345678") + para("long one");
  s += vifString(0x11, std::string(32, 'L') + "abcdefgh") + para("same font");
  s += rec16(0x12, 150) + para("small") + rec16(0x12, 13000) + para("large");
  Doc d = toww6(s);
  ASSERT_EQ(d.status, 0) << d.log;
  Range ffn = range(d.bytes, 0xD0);
  std::string fonts = d.bytes.substr(ffn.fc, ffn.lcb);
  EXPECT_NE(fonts.find("Face 26"), std::string::npos);
  EXPECT_EQ(fonts.find("Face 27"), std::string::npos);
  EXPECT_EQ(fonts.find(std::string(32, 'L') + std::string(1, '\0')), std::string::npos) << "the list is full";
  // Sizes outside 2 to 120 points are 12 points: no size sprm beyond 24 half points.
  for (const std::string& r : runProps(d.bytes, true)) {
    size_t at = r.find('\x63');
    if (at != std::string::npos) {
      EXPECT_EQ(u16(r, at + 1), 24u);
    }
  }

  // A stream used by a number becomes the outline numbering of the first
  // section; one never used gives none.
  std::string def = vifString(0x39, "num") + rec16(0x3A, 1) + rec16(0x3B, 1) + vifString(0x3D, "(") +
                    vifString(0x3E, ")") + rec16(0x3F, 2) + vifByte(0x39, 0);
  std::string use = vifByte(0xD6, 0) + vifString(0x38, "num") + rec16(0x3A, 1) + "I" + vifByte(0x38, 0) + "Item.\r";
  for (bool used : {false, true}) {
    Doc n = toww6(head() + def + (used ? use : para("No number.")) + para("Plain."));
    ASSERT_EQ(n.status, 0) << n.log;
    Range sed = range(n.bytes, 0x88);
    uint32_t sepx = u32(n.bytes, sed.fc + 8 + 2);
    std::string sprms = n.bytes.substr(sepx + 2, u16(n.bytes, sepx));
    size_t olst = sprms.find(std::string("\x85\xD4", 2));
    EXPECT_EQ(olst != std::string::npos, used);
    if (olst == std::string::npos) continue;
    EXPECT_EQ(sprms.substr(olst + 2, 3), std::string("\x01\x01\x01", 3));  // upper Roman, "(" and ")"
    EXPECT_EQ(sprms.substr(olst + 2 + 148, 2), "()");
    // The numbered paragraph carries its level and descriptor; its number
    // text is left to Word.
    EXPECT_EQ(mainText(n.bytes).substr(0, 6), "Item.\r");
    bool numbered = false;
    for (const std::string& r : runProps(n.bytes, false))
      if (r.find(std::string("\x0D\x01", 2)) != std::string::npos && r.find(std::string("\x0C\x34", 2)) != std::string::npos)
        numbered = true;
    EXPECT_TRUE(numbered);
  }
}

// A stream through each Word writer and back through its reader: the listings
// of the streams read back, by writer. `picture` names the side file the frame
// of the stream takes, when it has one.
std::vector<std::pair<std::string, std::string>> throughWordWriters(const std::string& stream,
                                                                   const std::string& picture = "") {
  std::vector<std::pair<std::string, std::string>> out;
  for (auto [writer, reader] : {std::pair{"toww6", "fromww6"}, std::pair{"toww2", "fromww"}}) {
    ScratchDir d;
    if (!picture.empty()) writeFile(d.file("out001.wmf"), picture);
    writeFile(d.file("in.vif"), stream);
    bool ok = runKit(writer, {"in.vif", "out.doc"}, d.path).status == 0 &&
              runKit(reader, {"out.doc", "back.vif"}, d.path).status == 0 &&
              runKit("tocode", {"back.vif", "back.txt"}, d.path).status == 0;
    out.emplace_back(writer, ok ? readFile(d.file("back.txt")) : "");
  }
  return out;
}

// Numbered items whose stream uses are never closed (after an empty stream
// definition): no number text to skip, the items' text stays, as the reader of
// each writer shows.
TEST(Toww6, OpenNumberUsesKeepTheirParagraphs) {
  std::string use = vifByte(0xD6, 0) + vifByte(0x38, 1);
  std::string s = head() + vifByte(0x39, 1) + vifByte(0x39, 0) + use + "First item\r" + use + "Second item\r";
  for (const auto& [writer, back] : throughWordWriters(s)) EXPECT_EQ(listedText(back), "FirstitemSeconditem") << writer;
}

// A one-row table of two cells, their texts the name and 1 or 2.
std::string twoCells(const std::string& name) {
  std::string t = vifByte(0x89, 1) + vifByte(0x8B, 2) + rec16(0x86, 1500) + rec16(0x86, 1500) + vifByte(0x8B, 0);
  t += vifByte(0x8A, 1);
  for (const char* c : {"1", "2"}) t += vifByte(0x8C, 1) + para(name + c) + vifByte(0x8C, 0);
  return t + vifByte(0x8A, 0) + vifByte(0x89, 0);
}

// Two tables with no paragraph between them (a line-spacing record only): Word
// would read them as one, so each writer puts an empty paragraph between, and
// its reader finds both tables with all their cells.
TEST(Toww6, AdjacentTablesStayApart) {
  std::string s = head() + para("Before") + twoCells("A") + rec16(0x21, 200) + twoCells("B") + para("After");
  for (const auto& [writer, back] : throughWordWriters(s)) {
    SCOPED_TRACE(writer);
    EXPECT_EQ(count(back, "{TBLOBJ   = #1}"), 2u) << back;
    EXPECT_EQ(count(back, "{TBLCELL  = #1}"), 4u);
    EXPECT_TRUE(holdsInOrder(back, {"Before", "A1", "A2", "{TBLOBJ   = #0}", "{TBLOBJ   = #1}", "B1", "B2", "After"}));
  }
}

// A text box holding a table becomes a picture, which cannot hold the table:
// the table follows the picture, with all its cells.
TEST(Toww6, TableOfATextBoxFollowsItsPicture) {
  std::string box = vifString(0x50, "TextBox") + vifByte(0x51, 1) + vifByte(0x53, 3) + vifByte(0x53, 2) +
                    para("In the box") + twoCells("T") + vifByte(0x53, 0) + vifByte(0x51, 0) + rec16(0x50, 0);
  std::string s = head() + vifByte(0xD6, 0) + "Before" + box + " after.\r" + para("Last");
  for (const auto& [writer, back] : throughWordWriters(s, pictureFile())) {
    SCOPED_TRACE(writer);
    EXPECT_EQ(count(back, "{TBLCELL  = #1}"), 2u) << back;
    EXPECT_TRUE(holdsInOrder(back, {"Before", "{TBLOBJ   = #1}", "T1", "T2", "{TBLOBJ   = #0}", " after.", "Last"}));
  }
}

TEST(Toww6, DocumentTooLongForWordSixIsRefused) {
  // More than 32 MB of text: the property pages could not be numbered.
  std::string s = head();
  std::string line = vifByte(0xD6, 0) + std::string(1000, 'w') + "\r";
  while (s.size() < (33u << 20)) s += line;
  Doc d = toww6(s);
  EXPECT_EQ(d.status, 24);
  EXPECT_FALSE(d.exists);
}

// A picture frame whose drawing group is never closed (as readers of other
// programs leave it): the frame's end closes the group, the text after the
// frame stays, in both Word writers.
TEST(Toww6, FrameEndClosesItsOpenGroup) {
  std::string s = head() + para("Before.") + vifString(0x50, "g") + vifByte(0x51, 1) + rec16(0x50, 0);
  for (int i = 0; i < 3; i++) s += para("After " + std::to_string(i) + ".");
  for (const auto& [writer, back] : throughWordWriters(s, pictureFile()))
    EXPECT_EQ(listedText(back), "Before.After0.After1.After2.") << writer;
}

// A footnote's picture is numbered between the main text's pictures met
// before and after it, and its file is appended after theirs: each picture
// character still finds its own file's bytes.
TEST(Toww6, PicturesOfNotesKeepTheirOwnFiles) {
  ScratchDir d;
  std::string files[3];
  for (int i = 0; i < 3; i++) {
    files[i] = pictureFile() + std::string(size_t(10 + i), char('a' + i));
    writeFile(d.file("out00" + std::to_string(i + 1) + ".wmf"), files[i]);
  }
  std::string pic = rec16(0x50, 1) + rec16(0x50, 0);
  std::string s = head() + vifByte(0xD6, 0) + "One " + pic + " note" + rec16(0x91, 1) + vifByte(0xD6, 0) + "In the note " +
                  pic + ".\r" + rec16(0x91, 0) + " two " + pic + " end.\r";
  Doc doc = toww6(s, d);
  ASSERT_EQ(doc.status, 0) << doc.log;
  std::vector<uint32_t> at;
  for (const std::string& r : runProps(doc.bytes, true)) {
    size_t k = r.find(std::string("\x44\x04", 2));
    if (k != std::string::npos) at.push_back(u32(r, k + 2));
  }
  ASSERT_EQ(at.size(), 3u);
  // In text order: the main text's first and second pictures (files 1 and 3), then the note's (file 2).
  EXPECT_EQ(doc.bytes.substr(at[0], files[0].size()), files[0]);
  EXPECT_EQ(doc.bytes.substr(at[1], files[2].size()), files[2]);
  EXPECT_EQ(doc.bytes.substr(at[2], files[1].size()), files[1]);
  EXPECT_LT(at[1], at[2]);
}

TEST(Toww6, ContentsEntriesAndFacingPages) {
  std::string s = head() + rec16(0xA1, 3) + para("Even header.") + rec16(0xA1, 0) + rec16(0xA1, 1) +
                  para("Odd header.") + rec16(0xA1, 0);
  s += vifByte(0xD6, 0) + "Chapter" + rec16(0xCD, 1) + "Entry text" + rec16(0xCD, 0x8002) + rec16(0xCD, 0) + " one.\r";
  Doc d = toww6(s);
  ASSERT_EQ(d.status, 0) << d.log;
  EXPECT_NE(mainText(d.bytes).find("Chapter\x13 TC\x94" "Entry text\x94 \\n \\l 2 \x15 one."), std::string::npos)
      << mainText(d.bytes);
  Range dop = range(d.bytes, 0x150);
  EXPECT_EQ(u8(d.bytes, dop.fc), 0x23u);
}

// A header for even or odd pages alone turns facing pages on, the other slot
// left empty (toww6-even-header.vif, toww6-odd-header.vif); a header for every
// page then fills both slots, and one without facing pages stays the odd slot
// alone. fromww6 reads the stories back, each for its own pages when facing.
// The document properties stand after the field tables, which go straight
// to the target: they were named at the tables' start, so every document with
// a field gave the field positions as its properties, and a long one turned
// facing pages on and lost its footer of every page, in fromww6 and in
// LibreOffice alike (prn_test5.wp of the wp2latex examples).
TEST(Toww6, DocumentPropertiesFollowTheFieldTables) {
  std::string body;
  for (int i = 0; i < 200; i++)
    body += para("Line " + std::to_string(i) + " " + vifByte(0x10, 1) + "bold" + vifByte(0x10, 0) + " text");
  ScratchDir d;
  Doc doc = toww6(head() + rec16(0xA1, 2) + para("Foot text") + rec16(0xA1, 0) + body +
                      para("Body " + vifString(0xD1, "copyrightsans") + " more"),
                  d);
  ASSERT_EQ(doc.status, 0) << doc.log;
  const std::string& b = doc.bytes;
  const Range fields = range(b, 0xD8), dop = range(b, 0x150);
  EXPECT_GT(fields.lcb, 0u);
  EXPECT_GE(dop.fc, fields.fc + fields.lcb);
  EXPECT_EQ(dop.fc + dop.lcb, b.size());
  EXPECT_EQ(u32(b, 0x20), b.size());
  EXPECT_EQ(u8(b, dop.fc) & 1u, 0u);  // no facing pages
  ASSERT_EQ(runKit("fromww6", {"out.doc", "back.vif"}, d.path).status, 0);
  ASSERT_EQ(runKit("tocode", {"back.vif", "back.txt"}, d.path).status, 0);
  EXPECT_TRUE(holdsInOrder(readFile(d.file("back.txt")), {"{HOFCONT  = #2}", "Foot text", "{HOFCONT  = #0}"}));
}

// A folder as the source is a source that cannot be read: both Word writers say
// so (error 4) and write nothing.
TEST(Toww6, AFolderAsTheSourceIsAReadError) {
  for (const char* writer : {"toww6", "toww2"}) {
    SCOPED_TRACE(writer);
    ScratchDir d;
    std::filesystem::create_directory(d.file("folder"));
    KitRun r = runKit(writer, {"folder", "out.doc"}, d.path);
    EXPECT_EQ(r.status, VD_ERR_READ) << r.err;
    EXPECT_FALSE(std::filesystem::exists(d.file("out.doc")));
  }
}

TEST(Toww6, PageKindsOfHeadersAndFooters) {
  auto story = [](int kind, const std::string& text) { return rec16(0xA1, kind) + para(text) + rec16(0xA1, 0); };
  using Stories = std::vector<std::pair<int, std::string>>;  // kind and text, blanks left out
  struct Case {
    const char* what;
    std::string stories;
    int facing;
    Stories back;
  } cases[] = {
      {"even header alone", story(3, "Even only."), 1, {{3, "Evenonly."}, {5, ""}}},
      {"odd header alone", story(5, "Odd only."), 1, {{3, ""}, {5, "Oddonly."}}},
      {"odd footer alone", story(6, "Odd foot."), 1, {{4, ""}, {6, "Oddfoot."}}},
      {"even footer and a header for every page", story(4, "Even foot.") + story(1, "Every page."), 1,
       {{3, "Everypage."}, {5, "Everypage."}, {4, "Evenfoot."}, {6, ""}}},
      {"header for every page", story(1, "Every page."), 0, {{1, "Everypage."}}},
      // WordPerfect's headers A and B on the same pages: one story of the kind,
      // the second's text after the first's (test5.wp of the wp2latex examples).
      {"two headers for even pages", story(3, "Header A.") + story(3, "Header B."), 1,
       {{3, "HeaderA.HeaderB."}, {5, ""}}},
      {"two headers for every page", story(1, "Header A.") + story(1, "Header B."), 0, {{1, "HeaderA.HeaderB."}}},
      // A header for every page, then one for odd pages (every-then-odd-header.vif):
      // the first stays on the even pages.
      {"header for every page, then for odd pages", story(1, "Every page.") + story(5, "Odd page."), 1,
       {{3, "Everypage."}, {5, "Oddpage."}}},
      {"footer for every page, then for odd pages", story(2, "Every foot.") + story(6, "Odd foot."), 1,
       {{4, "Everyfoot."}, {6, "Oddfoot."}}},
      // One for every page stands on the pages of each side, before or after
      // that side's own.
      {"header for every page, then for even pages", story(1, "Every page.") + story(3, "Even page."), 1,
       {{3, "Everypage.Evenpage."}, {5, "Everypage."}}},
      {"header for even pages, then for every page", story(3, "Even page.") + story(1, "Every page."), 1,
       {{3, "Evenpage.Everypage."}, {5, "Everypage."}}},
      {"footer for odd pages, then for every page", story(6, "Odd foot.") + story(2, "Every foot."), 1,
       {{4, "Everyfoot."}, {6, "Oddfoot.Everyfoot."}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir d;
    Doc doc = toww6(head() + c.stories + para("Body text."), d);
    ASSERT_EQ(doc.status, 0) << doc.log;
    EXPECT_EQ(u8(doc.bytes, range(doc.bytes, 0x150).fc) & 1u, unsigned(c.facing));
    ASSERT_EQ(runKit("fromww6", {"out.doc", "back.vif"}, d.path).status, 0);
    ASSERT_EQ(runKit("tocode", {"back.vif", "back.txt"}, d.path).status, 0);
    const std::string text = readFile(d.file("back.txt"));
    Stories got;
    const std::string start = "{HOFDEF   = #";
    for (size_t at = text.find(start); at != std::string::npos; at = text.find(start, at + 1)) {
      const size_t end = text.find("{HOFCONT  = #0}", at);
      const std::string group = text.substr(at, end - at);
      EXPECT_NE(group.find(c.facing ? "{HOFUSAGE = #1}" : "{HOFUSAGE = #0}"), std::string::npos) << group;
      got.push_back({text[at + start.size()] - '0', listedText(group)});
    }
    EXPECT_EQ(got, c.back) << text;
  }
}

}  // namespace

namespace {

// LibreOffice, reading the documents of both Word writers, shows a header and
// footer of every page as its page style's one header and footer (no left
// pages of their own), one of odd pages alone on the right pages only, and one
// of every page given beside those of even and odd pages on both sides' pages.
TEST(Toww6, LibreOfficeShowsEachPagesHeaders) {
  auto story = [](int kind, const std::string& text) { return rec16(0xA1, kind) + para(text) + rec16(0xA1, 0); };
  struct Case {
    const char* what;
    std::string stories;
    // The page style's elements and their text, blanks left out; null: no such element.
    std::vector<std::pair<const char*, const char*>> slots;
  } cases[] = {
      {"every page alone", story(1, "Every head.") + story(2, "Every foot."),
       {{"header", "Everyhead."}, {"header-left", nullptr}, {"footer", "Everyfoot."}, {"footer-left", nullptr}}},
      {"odd pages alone", story(5, "Odd head."), {{"header", "Oddhead."}, {"header-left", ""}}},
      {"every page beside even and odd pages",
       story(1, "Every head.") + story(3, "Even head.") + story(5, "Odd head.") + story(2, "Every foot.") +
           story(4, "Even foot.") + story(6, "Odd foot."),
       {{"header", "Everyhead.Oddhead."},
        {"header-left", "Everyhead.Evenhead."},
        {"footer", "Everyfoot.Oddfoot."},
        {"footer-left", "Everyfoot.Evenfoot."}}},
  };
  for (const char* writer : {"toww6", "toww2"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(writer) + ": " + c.what);
      ScratchDir d;
      writeFile(d.file("in.vif"), head() + c.stories + para("Body text."));
      KitRun r = runKit(writer, {"in.vif", "out.doc"}, d.path);
      ASSERT_EQ(r.status, 0) << r.err;
      sofficeConvert(d, d.file("out.doc"), "odt", "odt");
      const std::string odt = d.file("lo/out.odt");
      ASSERT_TRUE(std::filesystem::exists(odt));
      for (const auto& [slot, text] : c.slots) {
        const std::string element = el("master-page") + "[1]/*[local-name()='" + std::string(slot) + "']";
        EXPECT_EQ(xpath(d, odt, "styles.xml", "count(" + element + ")"), text ? "1" : "0") << slot;
        if (!text) continue;
        std::string got = xpath(d, odt, "styles.xml", "string(" + element + ")");
        got.erase(std::remove_if(got.begin(), got.end(), [](unsigned char ch) { return std::isspace(ch); }), got.end());
        EXPECT_EQ(got, text) << slot;
      }
    }
  }
}

}  // namespace
