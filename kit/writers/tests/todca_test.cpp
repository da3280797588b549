// todca run as a program: revisable-form text from streams built record by
// record, its structured fields walked by their lengths and its controls
// checked byte by byte where the format fixes them.
#include <gtest/gtest.h>

#include <vector>

#include "kit_test_util.h"
#include "prog_util.h"
#include "wwdoc_util.h"

namespace {

using namespace wwtest;

std::string todca(const std::string& stream) {
  Doc d = runWriter("todca", stream);
  EXPECT_EQ(d.status, 0) << d.log;
  return d.bytes;
}

struct Field {
  size_t at = 0, len = 0;
  int cls = 0;
};

// The document's structured fields in order; the walk must end exactly at
// the end of the file.
std::vector<Field> fields(const std::string& b) {
  std::vector<Field> out;
  size_t i = 0;
  while (i + 5 <= b.size()) {
    size_t n = size_t(u8(b, i)) << 8 | u8(b, i + 1);
    if (n < 5 || i + n > b.size()) break;
    out.push_back({i, n, int(u8(b, i + 2))});
    i += n;
  }
  EXPECT_EQ(i, b.size()) << "a field's length runs off the document";
  return out;
}

// The text units (fields of class E8) but the closing one.
std::vector<std::string> units(const std::string& b) {
  std::vector<std::string> out;
  for (const Field& f : fields(b))
    if (f.cls == 0xE8) out.push_back(b.substr(f.at + 5, f.len - 5));
  if (!out.empty()) out.pop_back();
  return out;
}

TEST(Todca, PlainWordsBecomeEbcdicInTheFirstUnit) {
  std::string b = todca(vifHead(5) + "Hello world");
  std::vector<Field> f = fields(b);
  ASSERT_EQ(f.size(), 14u);
  // The prologue's field lengths, the first page's identifier, then the unit.
  std::vector<size_t> lens;
  for (const Field& x : f) lens.push_back(x.len);
  EXPECT_EQ(lens, (std::vector<size_t>{5, 32, 5, 325, 8, 8, 5, 328, 8, 8, 11, 18, 5, 6}));
  EXPECT_EQ(b.substr(f[10].at + 5, 6), bytes({0xF0, 0xF0, 0xF0, 0xF1, 0xF0, 0xF0}));
  EXPECT_EQ(units(b)[0], bytes({0xC8, 0x85, 0x93, 0x93, 0x96, 0x40, 0xA6, 0x96, 0x99, 0x93, 0x84, 0x06, 0x0C}));
  EXPECT_EQ(b.substr(b.size() - 11), bytes({0x00, 0x05, 0xE1, 0x06, 0x00, 0x00, 0x06, 0xE8, 0x07, 0x00, 0x0C}));
}

TEST(Todca, StreamWithoutHeadIsRefused) {
  Doc d = runWriter("todca", "plain text");
  EXPECT_EQ(d.status, 8);
  EXPECT_TRUE(d.bytes.empty());
}

TEST(Todca, CharacterMapping) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"|~[!", bytes({0x6A, 0xA1, 0x4A, 0x4F})},
      {"\xE9", bytes({0x40})},  // outside ASCII: a blank
      {"\x7F", bytes({0x41})},
      {vifString(0xD1, "eacute"), bytes({0x51})},
      {vifString(0xD1, "nosuchname"), bytes({0x40})},
      {vifByte(0xD1, 'A'), bytes({0xC1})},
      // A name of the symbols page switches to it, a plain letter back.
      {vifString(0xD1, "alpha") + "a",
       "\x2B\xD1\x06\x01\x01\x54\x01\x03\x81" + std::string("\x2B\xD1\x06\x01\x00\x67\x01\x00\x81", 9)},
      {"a\x08" "b\x1D\x1E\x1F", bytes({0x81, 0x16, 0x82, 0xCA, 0x60, 0x41})},
  };
  for (const Case& c : cases) {
    std::string u = units(todca(vifHead(5) + c.in))[0];
    EXPECT_EQ(u.substr(0, u.size() - 2), c.out) << c.in;
  }
}

TEST(Todca, AttributesWriteTheirSequencesOnChange) {
  std::string u = units(todca(vifHead(5) + vifByte(0x10, 3) + vifByte(0x10, 3) + vifByte(0x10, 0)))[0];
  EXPECT_EQ(u.substr(0, u.size() - 2), std::string("\x2B\xD1\x02\x8A\x2B\xD1\x07\x05\x00\x12\x00\x90\x01", 13) +
                                           "\x2B\xD1\x02\x8E" +
                                           std::string("\x2B\xD1\x07\x05\x00\x1A\x00\x90\x01", 9));
  std::string s = units(todca(vifHead(5) + rec16(0xB0, 1) + "a" + rec16(0xB0, 0) + rec16(0xB1, 1) +
                              vifByte(0x30, 1) + "b" + vifByte(0x30, 0) + vifByte(0x30, 3) + vifByte(0x30, 0)))[0];
  EXPECT_EQ(s.substr(0, s.size() - 2), std::string("\x2B\xD4\x04\x0A\x01\x00\x81\x2B\xD4\x02\x0E", 11) +
                                           std::string("\x2B\xD4\x08\x72\x00\x01\x00\x01\x60\x00", 10) +
                                           "\x09\x82\x38\x38\x09");
}

TEST(Todca, LinesBreakAtTheMarginAndPagesAfterTheirLines) {
  // Twelve words of five letters and a blank: the twelfth would end beyond
  // column 68 and starts the next line.
  std::string text;
  for (int i = 0; i < 12; i++) text += "abcde ";
  std::string u = units(todca(vifHead(5) + text))[0];
  size_t nl = u.find('\x15');
  ASSERT_NE(nl, std::string::npos);
  EXPECT_EQ(nl, 66u);
  EXPECT_EQ(u.substr(nl + 1, 6), bytes({0x81, 0x82, 0x83, 0x84, 0x85, 0x40}));
  // 55 hard returns: the 55th line opens the second unit, whose identifier is
  // the next hundred.
  std::string lines;
  for (int i = 0; i < 55; i++) lines += "x\r";
  std::string b = todca(vifHead(5) + lines);
  std::vector<Field> f = fields(b);
  std::vector<std::string> us = units(b);
  ASSERT_EQ(us.size(), 2u);
  EXPECT_EQ(us[0].size(), 54u * 2 + 1);
  EXPECT_EQ(us[0].back(), '\x0C');
  bool second = false;
  for (const Field& x : f)
    if (x.cls == 0xE1 && x.len == 11 && b.substr(x.at + 5, 6) == bytes({0xF0, 0xF0, 0xF0, 0xF2, 0xF0, 0xF0}))
      second = true;
  EXPECT_TRUE(second);
  EXPECT_EQ(us[1], bytes({0xA7, 0x06, 0x06, 0x0C}));
}

TEST(Todca, PageBreakAndParagraphLineFormat) {
  std::string b = todca(vifHead(5) + "a" + vifByte(0xD5, 0) + "b");
  std::vector<std::string> us = units(b);
  ASSERT_EQ(us.size(), 2u);
  EXPECT_EQ(us[0], bytes({0x81, 0x3A, 0x0C}));
  // A right margin closer than five columns to the left one falls back to 65:
  // the paragraph's line format carries (65 + 1) x 144 as its right edge.
  std::string p = units(todca(head() + rec16(0x65, 300) + para("x")))[0];
  std::string fmt = std::string("\x2B\xD4\x02\x02\x2B\xD4\x1B\x05\x00\x00\x00\x1A\x00\x90\x01\x00\x67\x01\x00", 19);
  ASSERT_EQ(p.substr(0, fmt.size()), fmt);
  EXPECT_EQ(p.substr(fmt.size(), 4), bytes({0x00, 0x00, 0x25, 0x20}));
}

}  // namespace

namespace {

// The text of the first unit after the paragraph's line format change.
std::string afterFormat(const std::string& stream) {
  std::string u = units(todca(stream))[0];
  size_t end = u.find("\x2B\xD4\x02\x06");
  EXPECT_NE(end, std::string::npos);
  return end == std::string::npos ? u : u.substr(end + 4);
}

TEST(Todca, TabsIndentsAndAlignment) {
  // A defined right stop 2500 thousandths in (grid column 30, the 31st from
  // the left margin): the tab moves there with a tab control, and the
  // paragraph's tab format lists it as right.
  std::string def = vifByte(0x78, 1) + rec16(0x71, 2500) + vifByte(0x78, 0);
  std::string u = units(todca(head() + def + para("a" + rec16(0x71, 2500) + "b")))[0];
  EXPECT_NE(u.find(bytes({0x2B, 0xD2, 0x06, 0x01, 0x00, 0x04, 0x00, 31})), std::string::npos);
  EXPECT_EQ(afterFormat(head() + def + para("a" + rec16(0x71, 2500) + "b")),
            bytes({0x81, 0x05, 0x82, 0x06, 0x06, 0x0C}));
  // A tab of the paragraph sets its own stop ahead of the line format.
  std::string c = units(todca(head() + para("a" + rec16(0x72, 1000) + "b")))[0];
  EXPECT_NE(c.find(bytes({0x2B, 0xD2, 0x06, 0x01, 0x00, 0x03, 0x00, 13})), std::string::npos);
  // A tab after the line's last column moves one column on with a blank.
  EXPECT_EQ(afterFormat(head() + para("a" + rec16(0x70, 9000) + "b")), bytes({0x81, 0x40, 0x82, 0x06, 0x06, 0x0C}));
  // A right-aligned paragraph of five characters: blanks to column 61, then
  // the code.
  std::string r = afterFormat(head() + vifByte(0x4F, 1) + para("right"));
  EXPECT_EQ(r, std::string(61, '\x40') + std::string("\x2B\xD4\x05\x0B\x04\x00\x00", 7) +
                   bytes({0x99, 0x89, 0x87, 0x88, 0xA3, 0x06, 0x06, 0x0C}));
  // A left indent of 10 columns: its stop is set and reached by one indent tab.
  std::string l = afterFormat(head() + rec16(0x40, 1000) + para("x"));
  EXPECT_EQ(l, bytes({0x39, 0xA7, 0x06, 0x06, 0x0C}));
}

}  // namespace

namespace {

TEST(Todca, FootnotesFollowTheLastPageAndAreReferencedFromTheText) {
  // The input is named "in.vif": six characters.
  std::string b = todca(vifHead(5) + "a" + rec16(0x91, 1) + "note\r" + rec16(0x91, 0) + "b");
  std::string id = bytes({0xF9, 0xF0, 0xF0, 0xF1, 0xF0, 0xF0});
  std::string ref = bytes({0x2B, 0xD9, 42, 0x85, 0x06, 0x01, 0x00, 0x67, 0x01, 0x00, 28, 0x08, 0x2B, 0xD9, 24, 0x81,
                           0x06, 0x01, 0x00, 0x67, 0x01, 0x00, 8, 0x03, 0x89, 0x95, 0x4B, 0xA5, 0x89, 0x86, 0x08, 0x04}) +
                    id + bytes({0x03, 0x05, 0x01, 0x03, 0x11, 0x01});
  std::vector<std::string> us = units(b);
  ASSERT_EQ(us.size(), 2u);
  EXPECT_EQ(us[0], "\x81" + ref + bytes({0x82, 0x06, 0x0C}));  // the note's text left the page
  EXPECT_EQ(us[1], bytes({0x95, 0x96, 0xA3, 0x85, 0x06, 0x06, 0x0C}));
  // The note's unit carries its identifier and comes after the page.
  size_t at = b.find(bytes({0x00, 0x0B, 0xE1, 0x04, 0x00}) + id);
  ASSERT_NE(at, std::string::npos);
  EXPECT_GT(at, b.find(ref));
}

TEST(Todca, HeadersWaitForThePageEnd) {
  std::string b = todca(vifHead(5) + rec16(0xA1, 3) + "Head\r" + rec16(0xA1, 0) + "body" + vifByte(0xD5, 0) + "x");
  std::vector<std::string> us = units(b);
  ASSERT_EQ(us.size(), 3u);
  EXPECT_EQ(us[0], bytes({0x82, 0x96, 0x84, 0xA8, 0x3A, 0x0C}));
  size_t head = b.find(bytes({0x00, 0x0A, 0xE8, 0x03, 0x00}));
  ASSERT_NE(head, std::string::npos);
  EXPECT_EQ(b.substr(head - 8, 8), bytes({0x00, 0x08, 0xE5, 0x01, 0x00, 0x00, 0x01, 0xE0}));
  EXPECT_EQ(b.substr(head + 5, 5), bytes({0xC8, 0x85, 0x81, 0x84, 0x06}));
  // Held at the document's end, a header still goes out in a last format
  // change.
  std::string e = todca(vifHead(5) + rec16(0xA1, 1) + "Head\r" + rec16(0xA1, 0) + "body");
  size_t last = e.find(bytes({0x00, 0x08, 0xE5, 0x01, 0x00, 0x00, 0x01, 0xE0, 0x00, 0x0A, 0xE8, 0x01, 0x00}));
  ASSERT_NE(last, std::string::npos);
  EXPECT_GT(last, e.find(bytes({0x82, 0x96, 0x84, 0xA8})));
  // A footer goes in after the bottom margin plus a line: 14640.
  std::string f = todca(vifHead(5) + rec16(0xA1, 2) + "Foot\r" + rec16(0xA1, 0) + "body" + vifByte(0xD5, 0));
  size_t foot = f.find(bytes({0x00, 0x0A, 0xE8, 0x04, 0x00}));
  ASSERT_NE(foot, std::string::npos);
  EXPECT_EQ(f.substr(foot - 8, 8), bytes({0x00, 0x08, 0xE5, 0x04, 0x00, 0x00, 0x39, 0x30}));
}

}  // namespace

namespace {

// Two columns at start columns 1 and 41, 35 wide, given in grid columns.
std::string twoColumns() {
  return vifByte(0x04, 0) + vifByte(0x80, 1) + vifByte(0x82, 1) + vifByte(0x83, 35) + vifByte(0x80, 2) +
         vifByte(0x82, 41) + vifByte(0x83, 35) + vifByte(0x80, 0);
}

TEST(Todca, ColumnsAreReadBackLineByLineAcross) {
  std::string u = units(todca(vifHead(5) + twoColumns() + rec16(0x81, 1) + "ab\rcd\r" + rec16(0x81, 1) + "ef\r" +
                              rec16(0x81, 0) + "g"))[0];
  std::string ctl = bytes({0x2B, 0xD8, 0x10, 0x62, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x23, 0x01, 0x00,
                           0x05, 0x00, 0x23});
  size_t at = u.find(ctl);
  ASSERT_NE(at, std::string::npos);
  // Row by row: a tab control between the columns, a new line after the
  // last; the second column's lines run out first.
  EXPECT_EQ(u.substr(at + ctl.size()), bytes({0x81, 0x82, 0x05, 0x85, 0x86, 0x15, 0x83, 0x84, 0x05, 0x15, 0x05, 0x15,
                                              0x06, 0x2B, 0xD8, 0x02, 0x66, 0x87, 0x06, 0x0C}));
  // A right-aligned line of 10 characters in a column 30 wide: blanks up to
  // column 20.
  std::string r = units(todca(vifHead(5) + vifByte(0x04, 0) + vifByte(0x80, 1) + vifByte(0x82, 1) +
                              vifByte(0x83, 30) + vifByte(0x80, 0) + rec16(0x81, 1) + rec16(0x4F, 1) +
                              "abcdefghij\r" + rec16(0x81, 0)))[0];
  std::string cols = bytes({0x2B, 0xD8, 0x0B, 0x62, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x1E});
  size_t c = r.find(cols);
  ASSERT_NE(c, std::string::npos);
  EXPECT_EQ(r.substr(c + cols.size(), 20), std::string(19, '\x40') + "\x81");
}

}  // namespace

namespace {

// Revisable-form text has no tables: a table's cells come back through
// fromdca each as a line of its own, where their words ran together, and the
// run says what it left out (24).
TEST(Todca, TablesBecomeTheirCellsTextALineACell) {
  auto cell = [](const std::string& text) { return vifByte(0x8C, 1) + text + vifByte(0x8C, 0); };
  auto row = [](const std::string& cells) { return vifByte(0x8A, 1) + cells + vifByte(0x8A, 0); };
  const std::string stream = vifHead(5) + "Before\r" + vifString(0x89, "t") + row(cell("Left") + cell("Right")) +
                             row(cell("LL") + cell(vifByte(0xD6, 0) + "RR\r")) + vifByte(0x89, 0) + "After\r";
  ScratchDir d;
  Doc doc = runWriter("todca", stream, d, "out.rft");
  EXPECT_EQ(doc.status, 24) << doc.log;
  ASSERT_TRUE(doc.exists);
  EXPECT_NE(doc.log.find("A table was written as its cells' text, a line a cell"), std::string::npos) << doc.log;
  ASSERT_EQ(runKit("fromdca", {"out.rft", "back.vif"}, d.path).status, 0);
  ASSERT_EQ(runKit("tocode", {"back.vif", "back.txt"}, d.path).status, 0);
  const std::string back = readFile(d.file("back.txt"));
  EXPECT_TRUE(holdsInOrder(back, {"Before", "Left", "Right", "LL", "RR", "After"})) << back;
}

// The WordPerfect 5 reader starts no paragraph after a return: a flush-right
// part of such a line (with a dot leader) still gets its blanks and code, where
// it ran into the words before it.
TEST(Todca, AFlushRightPartOfALineAfterAReturnKeepsItsCode) {
  const std::string stream = head() + vifByte(0xD6, 0) + "First\r" + "Flush" + vifByte(0x4E, '.') +
                             vifByte(0x4F, 7) + "right" + vifByte(0x4F, 3) + "\r";
  ScratchDir d;
  Doc doc = runWriter("todca", stream, d, "out.rft");
  ASSERT_EQ(doc.status, 0) << doc.log;
  EXPECT_NE(doc.bytes.find(std::string("\x40\x2B\xD4\x05\x0B\x04\x00\x00", 8) + bytes({0x99, 0x89, 0x87, 0x88, 0xA3})),
            std::string::npos);
  ASSERT_EQ(runKit("fromdca", {"out.rft", "back.vif"}, d.path).status, 0);
  ASSERT_EQ(runKit("tocode", {"back.vif", "back.txt"}, d.path).status, 0);
  const std::string back = readFile(d.file("back.txt"));
  EXPECT_EQ(back.find("Flushright"), std::string::npos) << back;
  EXPECT_NE(back.find("right"), std::string::npos) << back;
}

TEST(Todca, HeldFilesThatCannotBeMadeStopTheConversion) {
  ScratchDir d;
  writeFile(d.file("in.vif"), vifHead(5) + "text");
  KitRun r = runKit("todca", {"in.vif", "out.rft", "", "", "", d.file("no/such/dir")}, d.path);
  EXPECT_EQ(r.status, 3);
  EXPECT_FALSE(std::filesystem::exists(d.file("out.rft")) && std::filesystem::file_size(d.file("out.rft")) > 0);
}

TEST(Todca, MergesPitchSpacingAndFrames) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {vifByte(0xC0, 0), "\x2B\xD4\x02\x47"},
      {vifByte(0xC0, 1), ""},
      {vifRecord(0xC4, std::string("db\0", 3)), bytes({0x84, 0x82, 0x40})},  // the closing zero as a blank
      {rec16(0x23, 480), bytes({0x06, 0x06})},
      // A frame keeps its own attributes: the bold inside ends with it, and
      // the text after it is plain again.
      {rec16(0x50, 1) + vifByte(0x10, 2) + "a" + rec16(0x50, 0) + "b",
       std::string("\x2B\xD1\x02\x8A\x81\x82", 6)},
  };
  for (const Case& c : cases) {
    std::string u = units(todca(vifHead(5) + c.in))[0];
    EXPECT_EQ(u.substr(0, u.size() - 2), c.out) << c.in;
  }
  // Ten-point type: 120 characters in ten inches, in the line format and as
  // the font code after it.
  std::string p = units(todca(head() + rec16(0x12, 1000) + para("x")))[0];
  EXPECT_EQ(p.substr(12, 2), bytes({0x00, 0x78}));
  EXPECT_NE(p.find(std::string("\x2B\xD4\x02\x06\x2B\xD1\x07\x05\x00\x55\x00\x78\x01", 13)), std::string::npos);
  // Double spacing counts two lines a line: 27 lines fill the page.
  std::string lines;
  for (int i = 0; i < 28; i++) lines += "x\r";
  EXPECT_EQ(units(todca(head() + rec16(0x21, 480) + lines)).size(), 2u);
}

}  // namespace
