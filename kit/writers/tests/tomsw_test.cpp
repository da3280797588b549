// tomsw run as a program: Word for DOS documents and style sheets from
// streams built record by record, their structures checked byte by byte where
// the format fixes them and read back by libwps's tools; bad streams give the
// kit's codes.
#include <filesystem>
#include <set>

#include <gtest/gtest.h>

#include "kit_test_util.h"
#include "prog_util.h"
#include "wwdoc_util.h"

namespace {

using namespace wwtest;

Doc tomsw(const std::string& stream) { return runWriter("tomsw", stream); }

struct Dos {
  const std::string& b;
  uint32_t fcMac() const { return u32(b, 0x0E); }
  size_t page(int field) const { return size_t(u16(b, field)) * 128; }
  // The properties of the runs of the pages from `first` up to `end`.
  std::vector<std::string> runs(size_t first, size_t end) const {
    std::vector<std::string> out;
    for (size_t pg = first; pg + 128 <= end; pg += 128) {
      int n = int(u8(b, pg + 127));
      for (int k = 0; k < n; k++) {
        uint32_t off = u16(b, pg + 4 + 6 * k + 4);
        out.push_back(off == 0xFFFF ? std::string("default") : b.substr(pg + 4 + off, u8(b, pg + 4 + off) + 1));
      }
    }
    return out;
  }
  std::vector<std::string> paps() const { return runs(page(0x12), page(0x14)); }
  std::vector<std::string> chps() const { return runs((fcMac() + 127) / 128 * 128, page(0x12)); }
};

TEST(Tomsw, EmptyStreamHasOneDefaultParagraphAndTheDefaultStyleSheet) {
  ScratchDir d;
  Doc doc = runWriter("tomsw", vifHead(5), d, "out.doc");
  ASSERT_EQ(doc.status, 0) << doc.log;
  const std::string& b = doc.bytes;
  Dos w{b};
  EXPECT_EQ(u16(b, 0), 0xBE31u);
  EXPECT_EQ(u16(b, 4), 0xAB00u);
  EXPECT_EQ(w.fcMac(), 128u);
  EXPECT_EQ(b.substr(0x1E, 11), std::string("NORMAL.STY\0", 11));
  EXPECT_EQ(w.paps(), std::vector<std::string>{"default"});
  // No footnotes: the footnote table's page is the section properties' page.
  EXPECT_EQ(u16(b, 0x14), u16(b, 0x16));
  size_t setb = w.page(0x18);
  EXPECT_EQ(u16(b, setb), 1u);
  EXPECT_EQ(u32(b, setb + 4 + 6), 0xFFFFFFFFu);
  EXPECT_EQ(u16(b, 0x6A) * 128u, b.size());
  EXPECT_FALSE(std::filesystem::exists(d.file("out.sty")));
}

TEST(Tomsw, StyleSheetIsNamedAfterTheTarget) {
  ScratchDir d;
  std::filesystem::create_directory(d.file("dir"));
  std::string s = head() + vifString(0xE0, "Body") + vifByte(0x10, 2) + vifByte(0xE0, 0) + vifString(0xE1, "Body") +
                  para("styled text");
  Doc doc = runWriter("tomsw", s, d, "dir/Report.Doc1");
  ASSERT_EQ(doc.status, 0) << doc.log;
  EXPECT_EQ(doc.bytes.substr(0x1E, 11), std::string("REPORT.STY\0", 11));
  ASSERT_TRUE(std::filesystem::exists(d.file("dir/report.sty")));
  std::string sty = readFile(d.file("dir/report.sty"));
  EXPECT_EQ(u16(sty, 0), 0xBE31u);
  EXPECT_EQ(u16(sty, 2), 2u);
  // The entry's text: the character 31, the number 01 and the name.
  EXPECT_EQ(sty.substr(128, 8), "\x1F" "01Body\n");
  // The document's paragraph carries style 1.
  Dos w{doc.bytes};
  ASSERT_FALSE(w.paps().empty());
  EXPECT_EQ(u8(w.paps()[0], 1), (1u + 30) * 2 + 1);
  // A long base name is cut to 8 characters.
  ScratchDir e;
  runWriter("tomsw", s, e, "LongerName.doc");
  EXPECT_TRUE(std::filesystem::exists(e.file("longerna.sty")));
  // A style sheet of that name that is there already (the user's) stays: the
  // next free name is taken, and the document names it.
  writeFile(e.file("memo.sty"), "the user's");
  Doc memo = runWriter("tomsw", s, e, "memo.doc");
  ASSERT_EQ(memo.status, 0) << memo.log;
  EXPECT_EQ(readFile(e.file("memo.sty")), "the user's");
  EXPECT_EQ(u16(readFile(e.file("memo1.sty")), 0), 0xBE31u);
  EXPECT_EQ(memo.bytes.substr(0x1E, 10), std::string("MEMO1.STY\0", 10));
  EXPECT_NE(memo.log.find("Style sheet memo1.sty written."), std::string::npos) << memo.log;
  // A target named as its own style sheet is no style sheet's name: the target
  // would take its place as the run ends.
  ScratchDir f;
  Doc same = runWriter("tomsw", s, f, "page.sty");
  ASSERT_EQ(same.status, 0) << same.log;
  EXPECT_EQ(same.bytes.substr(0x1E, 10), std::string("PAGE1.STY\0", 10));
  EXPECT_EQ(u16(readFile(f.file("page1.sty")), 0), 0xBE31u);
}

TEST(Tomsw, ParagraphPropertiesHoldTheirTabStops) {
  std::string tabs = vifByte(0x78, 1);
  for (int i = 1; i <= 20; i++) tabs += rec16(0x70, 300 * i);
  tabs += vifByte(0x78, 0);
  // Without tabs: the working stops cleared.
  Doc doc = tomsw(head() + vifByte(0x79, 0) + para("plain") + tabs + para("tabbed"));
  ASSERT_EQ(doc.status, 0) << doc.log;
  std::vector<std::string> paps = Dos{doc.bytes}.paps();
  ASSERT_GE(paps.size(), 2u);
  EXPECT_EQ(u8(paps[0], 0), 22u);
  EXPECT_EQ(u8(paps[1], 0), 102u);
  EXPECT_EQ(u8(paps[0], 1), 0x3Cu);
  EXPECT_EQ(u16(paps[0], 11), 240u);  // line spacing
}

TEST(Tomsw, IdenticalParagraphsShareOneStoredProperty) {
  std::string s = head();
  for (int i = 0; i < 10; i++) s += para("same");
  Doc doc = tomsw(s);
  ASSERT_EQ(doc.status, 0) << doc.log;
  Dos w{doc.bytes};
  size_t pg = w.page(0x12);
  std::set<uint32_t> offsets;
  for (int k = 0; k + 1 < int(u8(doc.bytes, pg + 127)); k++) offsets.insert(u16(doc.bytes, pg + 4 + 6 * k + 4));
  EXPECT_EQ(offsets.size(), 1u);
}

TEST(Tomsw, FontsGetWordForDosNumbers) {
  std::string s = head() + vifByte(0xD6, 0);
  for (const char* f : {"Times New Roman", "Courier New", "Wingdings", "MS Sans Serif", "Times Roman"})
    s += vifString(0x11, f) + "x ";
  Doc doc = tomsw(s + "\r");
  ASSERT_EQ(doc.status, 0) << doc.log;
  const std::string& b = doc.bytes;
  size_t ffn = (u16(b, 0x6A) - 1) * 128;  // the last page: the font table
  ffn = u16(b, 0x1A) * 128 + 128;
  ASSERT_EQ(u16(b, ffn + 2), 5u);
  std::string listed;
  for (size_t at = ffn + 6, k = 0; k < 5; k++) {
    std::string name = b.substr(at + 2, b.find('\0', at + 2) - at - 2);
    listed += std::to_string(u8(b, at)) + " " + name + "|";
    at += 3 + name.size();
  }
  EXPECT_EQ(listed, "0 Courier New|13 Sans Serif|14 Times Roman|24 Times New Roman|63 Wingdings|");
}

TEST(Tomsw, SectionBlocksNeverCrossAPage) {
  std::string s = head();
  for (int i = 0; i < 12; i++) s += rec16(0x64, 1000 + 100 * i) + para("section " + std::to_string(i));
  Doc doc = tomsw(s);
  ASSERT_EQ(doc.status, 0) << doc.log;
  const std::string& b = doc.bytes;
  size_t setb = size_t(u16(b, 0x18)) * 128;
  uint32_t n = u16(b, setb);
  ASSERT_GE(n, 12u);
  for (uint32_t i = 0; i + 1 < n; i++) {
    uint32_t at = u32(b, setb + 4 + 10 * i + 6);
    EXPECT_EQ(u8(b, at), 24u) << i;
    EXPECT_LE(at % 128 + 25, 128u) << i;
  }
}

TEST(Tomsw, LibwpsReadsTextAndAttributes) {
  ScratchDir d;
  std::string s = head() + para("The first line of a plain paragraph.") + vifByte(0xD6, 0) + vifByte(0x10, 2) +
                  "bold words" + vifByte(0x10, 0) + " " + vifByte(0x10, 1) + "italic words" + vifByte(0x10, 0) +
                  " " + rec16(0xB0, 1) + "underlined" + rec16(0xB0, 0) + " " + vifString(0x11, "Helvetica") +
                  "in another face\r";
  Doc doc = runWriter("tomsw", s, d, "out.doc");
  ASSERT_EQ(doc.status, 0) << doc.log;
  std::string text = runProgram("/usr/bin/wps2text", {d.file("out.doc")}, d.path).out;
  EXPECT_NE(text.find("The first line of a plain paragraph."), std::string::npos) << text;
  EXPECT_NE(text.find("bold words italic words underlined in another face"), std::string::npos) << text;
  std::string html = runProgram("/usr/bin/wps2html", {d.file("out.doc")}, d.path).out;
  EXPECT_NE(html.find("font-weight: bold"), std::string::npos) << html;
  EXPECT_NE(html.find("font-style: italic"), std::string::npos) << html;
  EXPECT_NE(html.find("underline"), std::string::npos) << html;
  // libwps names the faces by their Word for DOS numbers: the other face shows
  // as a second family.
  std::set<std::string> families;
  for (size_t at = html.find("font-family:"); at != std::string::npos; at = html.find("font-family:", at + 1))
    families.insert(html.substr(at, html.find(';', at) - at));
  EXPECT_GE(families.size(), 2u) << html;
}

TEST(Tomsw, FootnotesFollowTheTextAndTheTableCountsThemPlusOne) {
  // The closing records carry two-byte zeros, as the kit's readers write them.
  std::string s = head() + vifByte(0xD6, 0) + "Main text with a note" + rec16(0x91, 1) + para("The note itself.") +
                  rec16(0x91, 0) + " and more.\r" + para("Second paragraph.");
  ScratchDir d;
  Doc doc = runWriter("tomsw", s, d, "out.doc");
  ASSERT_EQ(doc.status, 0) << doc.log;
  const std::string& b = doc.bytes;
  std::string text = b.substr(128, u32(b, 0x0E) - 128);
  size_t note = text.find("The note itself."), second = text.find("Second paragraph.");
  ASSERT_NE(note, std::string::npos);
  ASSERT_NE(second, std::string::npos);
  EXPECT_LT(second, note);
  size_t ftn = size_t(u16(b, 0x14)) * 128;
  EXPECT_EQ(u16(b, ftn), 2u);
  EXPECT_EQ(u32(b, ftn + 4), uint32_t(text.find('\x05')));
  std::string shown = runProgram("/usr/bin/wps2text", {d.file("out.doc")}, d.path).out;
  EXPECT_NE(shown.find("The note itself."), std::string::npos) << shown;
}

TEST(Tomsw, NumbersAreWrittenAsText) {
  std::string s = head() + vifString(0x39, "list") + vifByte(0x3A, 1) + vifByte(0x3B, 0) + vifByte(0x3A, 2) +
                  vifByte(0x3B, 5) + vifByte(0x3F, 2) + vifByte(0x39, 0) + vifString(0x38, "list");
  for (int i = 0; i < 2; i++) s += vifByte(0xD6, 0) + vifByte(0x3A, 1) + vifByte(0x38, 0) + " item\r";
  s += vifByte(0xD6, 0) + vifByte(0x3A, 2) + vifByte(0x38, 0) + " hidden level\r";
  Doc doc = tomsw(s);
  ASSERT_EQ(doc.status, 0) << doc.log;
  // The second level shows alone and has no numbers: nothing, not even its suffix.
  std::string text = doc.bytes.substr(128, u32(doc.bytes, 0x0E) - 128);
  EXPECT_EQ(text.substr(0, 31), "1. item\r\n2. item\r\n hidden level");
}

TEST(Tomsw, TableCellsCarryTheirGeometryAndRules) {
  std::string s = head() + para("Before the table.") + vifByte(0x89, 1);
  const int widths[3] = {2000, 3000, 1500};
  for (int c = 0; c < 3; c++) s += vifByte(0x8B, c + 1) + rec16(0x86, widths[c]);
  s += vifByte(0x8B, 0);
  for (int side : {2, 4}) s += vifByte(0x8D, 1) + vifByte(0xB2, side) + vifByte(0xB2, 7) + vifByte(0xB6, 18) + vifByte(0x8D, 0);
  for (int r = 0; r < 2; r++) {
    s += vifByte(0x8A, 1);
    for (int c = 0; c < 3; c++) s += vifByte(0x8C, 1) + para(std::string("cell") + char('A' + c) + char('1' + r)) + vifByte(0x8C, 0);
    s += vifByte(0x8A, 0);
  }
  s += vifByte(0x89, 0) + para("After the table.");
  ScratchDir d;
  Doc doc = runWriter("tomsw", s, d, "out.doc");
  ASSERT_EQ(doc.status, 0) << doc.log;
  std::vector<std::string> paps = Dos{doc.bytes}.paps();
  // Properties of cell paragraphs: 102 bytes, the cell flag in byte 2; the
  // paragraph that ends a cell has the cell mark in byte 1 too.
  int cells = 0, marks = 0;
  bool middle = false;
  for (const std::string& p : paps) {
    if (p == "default" || u8(p, 0) != 102) continue;
    cells++;
    EXPECT_TRUE(u8(p, 3) & 0x80);
    if (u8(p, 2) & 0x80) marks++;
    EXPECT_EQ(u8(p, 18), 12u);   // top and bottom rules drawn
    EXPECT_EQ(u8(p, 101), 5u);   // their widths: 1 each
    EXPECT_EQ(u8(p, 99), 0x68u);
    EXPECT_EQ(u8(p, 102), u8(p, 2));
    if (u16(p, 95) == 4320 && u16(p, 97) == 2880) middle = true;  // the second cell: 3000 after 2000
  }
  EXPECT_EQ(marks, 6);
  EXPECT_GE(cells, 12);
  EXPECT_TRUE(middle);
  std::string text = runProgram("/usr/bin/wps2text", {d.file("out.doc")}, d.path).out;
  size_t at = 0;
  for (const char* t : {"Before the table.", "cellA1", "cellC1", "cellA2", "cellC2", "After the table."}) {
    at = text.find(t, at);
    EXPECT_NE(at, std::string::npos) << t << "\n" << text;
  }
}

TEST(Tomsw, BadStreamsGiveTheKitsCodes) {
  EXPECT_EQ(tomsw("no stream head here").status, 8);
  std::string full = head() + vifString(0xE0, "Body") + vifByte(0x10, 2) + vifByte(0xE0, 0) + para("text") +
                     vifByte(0x91, 1) + para("a note") + vifByte(0x91, 0) + para("more");
  for (size_t cut = 4; cut < full.size(); cut += 7) {
    Doc d = tomsw(full.substr(0, cut));
    EXPECT_TRUE(d.status == 0 || d.status == 4) << cut << d.log;
  }
}

}  // namespace
