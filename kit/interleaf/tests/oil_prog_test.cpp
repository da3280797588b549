// The Interleaf writers toil5 and toil run as programs: streams built record by
// record give the documents the format asks for, byte for byte where it
// matters; the kit's fixtures go through the writers into the readers and back;
// bad streams give the kit's codes and no document.
#include <filesystem>
#include <map>

#include <gtest/gtest.h>

#include "kit_test_util.h"
#include "prog_util.h"
#include "rasterpixels.h"

namespace {

struct Doc {
  int status;
  std::string text, out;
  bool exists;
  std::string messages = "";  // the message file the program left
};

Doc runWriter(const std::string& prog, const std::string& stream, const std::vector<std::string>& extra = {}) {
  ScratchDir d;
  writeFile(d.file("in.vif"), stream);
  std::vector<std::string> args = {"in.vif", "out.doc"};
  args.insert(args.end(), extra.begin(), extra.end());
  KitRun r = runKit(prog, args, d.path);
  bool exists = std::filesystem::exists(d.file("out.doc"));
  std::string messages = std::filesystem::exists(d.file("vdErrMsg.333")) ? readFile(d.file("vdErrMsg.333")) : "";
  return {r.status, exists ? readFile(d.file("out.doc")) : "", r.out + r.err, exists, messages};
}

std::string le32(long v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s += char((v >> (8 * i)) & 0xFF);
  return s;
}
std::string le16(int v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; }
std::string rec16(int code, int v) { return vifRecord(code, le16(v)); }
std::string point(int code, long x, long y) { return vifRecord(code, le32(x) + le32(y)); }

// The stream head the kit's readers write: thousandths of an inch for pages,
// tabs and indents, hundredths of a point for fonts, twips for lines.
std::string head() {
  return vifHead(5) + vifByte(0x00, 2) + vifByte(0x01, 4) + vifByte(0x02, 7) + vifByte(0x03, 2) +
         vifByte(0x04, 2) + vifByte(0x06, 2);
}
std::string para(const std::string& text) { return vifByte(0xD6, 0) + text + "\r"; }

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

std::string body(const std::string& doc) {
  size_t at = doc.find("<!End Declarations>");
  return at == std::string::npos ? "" : doc.substr(at);
}

TEST(Toil5, HeadOnlyStreamHasDeclarationsAndNoBody) {
  Doc d = runWriter("toil5", vifHead(5));
  ASSERT_EQ(d.status, 0) << d.out;
  EXPECT_EQ(d.text.rfind("<!OPS, Version = 8.0>\n\n<!Document,\n", 0), 0u) << d.text;
  EXPECT_NE(d.text.find("<!Class, \"para\",\n"), std::string::npos);
  EXPECT_NE(d.text.find("<!Class, \"_vd_Cell_\">"), std::string::npos);
  EXPECT_EQ(d.text.find("<!End Declarations>"), std::string::npos);
  // No margin records before the text: top and bottom margins are the header
  // and footer heights, left and right one inch.
  EXPECT_NE(d.text.find("\tTop Margin =\t\t0.750 inches,\n\tBottom Margin =\t\t0.750 inches,\n"
                        "\tLeft Margin =\t\t1 inches,\n\tRight Margin =\t\t1 inches,\n"),
            std::string::npos)
      << d.text;
}

TEST(Toil5, VersionArgumentChoosesTheOpsLine) {
  struct {
    std::vector<std::string> args;
    const char* line;
  } cases[] = {{{}, "<!OPS, Version = 8.0>"}, {{"59"}, "<!OPS, Version = 8.0>"}, {{"60"}, "<!OPS, Version = 8.3>"}};
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    if (!args.empty()) args.insert(args.begin(), "1");
    Doc d = runWriter("toil5", vifHead(5), args);
    ASSERT_EQ(d.status, 0) << d.out;
    EXPECT_EQ(d.text.substr(0, strlen(c.line)), c.line);
  }
}

TEST(Toil5, TextBytesQuotesAndBrackets) {
  // "<" doubled; bytes 5-7, 9, 14-28 and 127-255 dropped; a quote after a digit
  // is an inch mark, a first quote elsewhere the open-quote command, the next
  // one a plain quote.
  Doc d = runWriter("toil5", head() + para("a<b\x05\x1a\x7f\xe9" "c 3\" \"q\""));
  ASSERT_EQ(d.status, 0) << d.out;
  EXPECT_NE(d.text.find("a<<bc 3\" <#7f>q\""), std::string::npos) << body(d.text);
}

// A document that begins inside a Unicode run, with a tab and a later run in
// its paragraph: the look-ahead for the paragraph's tabs takes the rest of the
// first run as text, and its character reaches the document (the later run's
// euro sign is written as its letters, with the note: 24).
TEST(Toil5, AParagraphThatBeginsInsideAUnicodeRunKeepsItsCharacters) {
  const std::string run = vifByte(0x16, 1);
  const std::string stream = head() + run + std::string("\xE9\0\0\0", 4) + "\tabcdefghij klm" + run +
                             std::string("\xAC\x20\0\0", 4) + " end\r";
  for (const char* prog : {"toil5", "toil"}) {
    Doc d = runWriter(prog, stream);
    ASSERT_EQ(d.status, 24) << prog << d.out;
    EXPECT_NE(d.text.find("<#e9>abcdefghij"), std::string::npos) << prog << body(d.text);
    EXPECT_NE(d.text.find("EUR end"), std::string::npos) << prog << body(d.text);
  }
}

TEST(Toil5, PropertyLinesPadByNameLength) {
  Doc d = runWriter("toil5", head() + point(0x57, 0, 0));
  ASSERT_EQ(d.status, 0);
  for (const char* line : {"\tHeight =\t\t11 inches,", "\tWidth =\t\t\t8.500 inches,",
                           "\tPrint Rev Bars =\tYes,", "\tAllow Page Break After = Yes,",
                           "\tLine Spacing =\t\t1 lines,", "\tMargin Stretch =\t200,", "\tMax. Feathering =\t8,"})
    EXPECT_NE(d.text.find(line), std::string::npos) << line;
}

TEST(Toil5, ColourTableOfAnUntouchedDocument) {
  Doc d = runWriter("toil5", vifHead(5));
  EXPECT_NE(d.text.find("<!Colors,\n\tC0 = 0, 0, 0, 0,\n\tC1 = 0, 0, 0, 3,\n\tC2 = 0, 0, 0, 6,\n"
                        "\tC3 = 0, 0, 0, 12,\n\tC4 = 0, 0, 0, 25,\n\tC5 = 0, 0, 0, 50,\n"
                        "\tC6 = 0, 0, 0, 74,\n\tC7 = 0, 0, 0, 100>\n\n<!Pattern Definitions,\n\tP0 = fdfd"),
            std::string::npos)
      << d.text;
  EXPECT_NE(d.text.find("\tP19 = 0000000000000000000000000000000000000000000000000000000000000000>\n"),
            std::string::npos);
  // A colour already in the table keeps its index; a new one is appended.
  Doc c = runWriter("toil5", head() + vifRecord(0x19, le32(0x04000000 | 0x0000FF)) + para("r") +
                                 vifRecord(0x19, le32(0x04000000)) + para("k"));
  EXPECT_NE(c.text.find("\tC8 = 0, 100, 100, 0>"), std::string::npos) << c.text;
  EXPECT_NE(c.text.find("<F1@Z8>r"), std::string::npos) << body(c.text);
}

TEST(Toil5, ClassNamesOfNineteenAndTwentyCharacters) {
  std::string n19(19, 'a'), n20 = std::string(17, 'b') + "xyz";
  Doc d = runWriter("toil5", head() + vifString(0xE0, n19) + vifByte(0xE0, 0) + vifString(0xE0, n20) +
                                 vifByte(0xE0, 0) + vifString(0xE1, n19) + para("one") + vifString(0xE1, n20) +
                                 para("two"));
  ASSERT_EQ(d.status, 0) << d.out;
  EXPECT_NE(d.text.find("<!Class, \"" + n19 + "\","), std::string::npos);
  EXPECT_NE(d.text.find("<!Class, \"" + std::string(17, 'b') + "1\","), std::string::npos);
  EXPECT_TRUE(holdsInOrder(body(d.text), {"<\"" + n19 + "\",", "one", "<\"" + std::string(17, 'b') + "1\",", "two"}));
  // A paragraph like its class: only the Font and Straddle lines.
  EXPECT_NE(d.text.find("<\"" + n19 + "\",\n\tFont =\t\t\tF1@Z7,\n\tStraddle =\t\tYes>\n\none"), std::string::npos)
      << body(d.text);
}

TEST(Toil5, LongTagsGetNumberedShortNames) {
  std::string a = "ChapterOneSectionA", b = "ChapterOneSectionB";
  auto number = [](const std::string& tag) {
    return vifString(0x38, "list") + vifString(0x37, tag) + vifByte(0x38, 0);
  };
  Doc d = runWriter("toil5", head() + vifByte(0xD6, 0) + number(a) + number(b) + number(a) + "x\r");
  ASSERT_EQ(d.status, 0) << d.out;
  EXPECT_TRUE(holdsInOrder(d.text, {}));
  EXPECT_EQ(count(d.text, "Tagname = \"ChapterOneSe001\""), 2u) << body(d.text);
  EXPECT_EQ(count(d.text, "Tagname = \"ChapterOneSe002\""), 1u);
}

TEST(Toil5, TabStopListsAreCompressed) {
  auto tabs = [](std::initializer_list<int> at) {
    std::string s = vifByte(0x79, 0) + vifByte(0x78, 1);
    for (int p : at) s += rec16(0x70, p);
    return s + vifByte(0x78, 0);
  };
  struct {
    std::initializer_list<int> at;
    const char* list;
  } cases[] = {{{1000, 3000}, "Left Tab =\t\t1/3 inches"},
               {{1000, 2000, 4000}, "Left Tab =\t\t1/2/4 inches"},
               {{1000, 2000, 3000, 4000}, "Left Tab =\t\t1/1*3 inches"},
               {{1000, 2000, 3000, 5000}, "Left Tab =\t\t1/1*2/5 inches"},
               {{1500}, "Left Tab =\t\t1.5 inches"}};
  for (const auto& c : cases) {
    Doc d = runWriter("toil5", head() + vifString(0xE0, "t") + tabs(c.at) + vifByte(0xE0, 0) + vifString(0xE1, "t") +
                                   para("x"));
    ASSERT_EQ(d.status, 0) << d.out;
    EXPECT_NE(d.text.find(c.list), std::string::npos) << c.list << "\n" << d.text;
  }
}

TEST(Toil5, TabsBecomeTabCommandsSpacesOrHardReturns) {
  std::string stops = vifByte(0x79, 0) + vifByte(0x78, 1) + rec16(0x70, 1000) + rec16(0x70, 2000) +
                      vifByte(0x78, 0);
  Doc d = runWriter("toil5", head() + vifString(0xE0, "t") + stops + vifByte(0xE0, 0) + vifString(0xE1, "t") +
                                 vifByte(0xD6, 0) + "a" + vifByte(0x77, 0) + rec16(0x70, 1000) + "b" +
                                 vifByte(0x77, '.') + rec16(0x70, 2000) + "c" + rec16(0x70, 9000) + "d\r");
  ASSERT_EQ(d.status, 0) << d.out;
  // A stop with a leader writes it in the command; a tab past the right limit
  // is a hard return.
  EXPECT_NE(d.text.find("a<Tab>b<Tab.>c<HR>\nd"), std::string::npos) << body(d.text);
  // A tab with no stop between the position and it is a space.
  Doc s = runWriter("toil5", head() + vifByte(0xD6, 0) + "wide text here" + vifByte(0x77, 0) + rec16(0x70, 400) +
                                 "e\r");
  EXPECT_NE(s.text.find("wide text here e"), std::string::npos) << body(s.text);
}

TEST(Toil5, EmptyMicrodocumentAndGroupsOfAFrame) {
  // A frame whose inner group gets its identifier after the group record.
  std::string frame = vifString(0x50, "f") + point(0x57, 2000, 1000) + vifByte(0x51, 1) + vifByte(0x51, 1) +
                      rec16(0xF1, 5) + vifByte(0x51, 0) + vifByte(0x51, 0) + vifByte(0x50, 0);
  Doc d = runWriter("toil5", head() + para("t") + frame + para("u"));
  ASSERT_EQ(d.status, 0) << d.out;
  EXPECT_NE(d.text.find("V11,\n (g9,1,0\n  (g9,2,5))>"), std::string::npos) << body(d.text);
  EXPECT_NE(d.text.find("\tName =\t\t\t\"f\",\n\tPlacement =\t\tAt Anchor,"), std::string::npos);
}

// A shape inside a frame: object start, its records, object end.
std::string shape(const std::string& records) {
  return vifString(0x50, "s") + point(0x57, 4000, 4000) + vifByte(0x51, 1) + vifByte(0x52, 1) + records +
         vifByte(0x52, 0) + vifByte(0x51, 0) + vifByte(0x50, 0);
}

TEST(Toil5, ShapesWithoutDiagramObjectsAreDrawnWithVectors) {
  std::string pie = vifByte(0x5D, 5) + vifByte(0x5C, 2) + point(0x56, 2000, 2000) + point(0x57, 1000, 1000) +
                    point(0x58, 0, 90);
  Doc p = runWriter("toil5", head() + para("t") + shape(pie));
  ASSERT_EQ(p.status, 0) << p.out;
  EXPECT_EQ(count(p.text, "(v7,"), 92u);
  EXPECT_EQ(count(p.text, "(p8,"), 1u);
  auto bezier = [](int closed, int n) {
    std::string s = vifByte(0x5D, closed) + vifByte(0x5C, 2);
    for (int i = 0; i < n; ++i) s += point(0x56, 1000 + 300 * i, 1000 + (i % 2) * 500);
    return s;
  };
  struct {
    int closed, points;
    size_t vectors;
  } cases[] = {{7, 5, 13}, {7, 6, 13}, {8, 5, 14}, {7, 2, 0}};
  for (const auto& c : cases) {
    Doc d = runWriter("toil5", head() + para("t") + shape(bezier(c.closed, c.points)));
    ASSERT_EQ(d.status, 0) << d.out;
    EXPECT_EQ(count(d.text, "(v7,"), c.vectors) << c.closed << " " << c.points;
  }
  // A polyline of one point writes nothing; of two points one vector.
  Doc one = runWriter("toil5", head() + para("t") + shape(point(0x56, 10, 10)));
  EXPECT_EQ(count(one.text, "(v7,"), 0u);
  Doc two = runWriter("toil5", head() + para("t") + shape(point(0x56, 10, 10) + point(0x56, 1000, 10)));
  EXPECT_EQ(count(two.text, "(v7,"), 1u);
  EXPECT_EQ(count(two.text, "(p8,"), 0u);
}

TEST(Toil5, UnnamedTableIsCalledByItsNumber) {
  std::string cell = vifByte(0x8C, 1) + para("c") + vifByte(0x8C, 0);
  std::string table = vifByte(0x89, 1) + rec16(0x8B, 1) + rec16(0x86, 2000) + rec16(0x8B, 0) + vifByte(0x8F, 7) +
                      vifByte(0x8F, 0) + vifByte(0x8A, 1) + cell + vifByte(0x8A, 0) + vifByte(0x89, 0);
  Doc d = runWriter("toil5", head() + para("before") + table + para("after"));
  ASSERT_EQ(d.status, 0) << d.out;
  EXPECT_TRUE(holdsInOrder(d.text, {"<!Master Table, \"table.1\",", "<Table, \"table.1\",", "c", "<End Table>",
                                    "after"}));
  EXPECT_NE(d.text.find("\tColumn 1 Width =\t2 inches>"), std::string::npos) << body(d.text);
}

// A table of one body group: columns of the widths given, the rows as they come.
std::string bodyTable(const std::vector<int>& widths, const std::string& rows) {
  std::string t = vifByte(0x89, 1);
  for (size_t c = 0; c < widths.size(); ++c) t += rec16(0x8B, int(c + 1)) + rec16(0x86, widths[c]) + rec16(0x8B, 0);
  return t + vifByte(0x8F, 7) + rows + vifByte(0x8F, 0) + vifByte(0x89, 0);
}
std::string tableRow(const std::string& cells) { return vifByte(0x8A, 1) + cells + vifByte(0x8A, 0); }
std::string tableCell(const std::string& body) { return vifByte(0x8C, 1) + body + vifByte(0x8C, 0); }
// A rule of a side (2 top, 3 left, 4 bottom) drawn with a width in rule units.
std::string tableRule(int side, int width) {
  return vifByte(0x8D, 1) + rec16(0xB2, side) + rec16(0xB6, width) + vifByte(0x55, 1) + vifByte(0x8D, 0);
}

TEST(Toil5, TableCellsStraddleRulesAndContents) {
  // A straddle of 3 covers the row's next two cells; rule widths give weights.
  Doc s = runWriter("toil5", head() + para("a") +
                                 bodyTable({1000, 1000, 1000},
                                           tableRow(tableCell(rec16(0x6D, 3) + tableRule(2, 20) + para("wide")) +
                                                    tableCell(para("gone1")) + tableCell(para("gone2"))) +
                                               tableRow(tableCell(tableRule(3, 100) + para("x")) +
                                                        tableCell(tableRule(2, 5) + para("y")) +
                                                        tableCell(para("z")))) +
                                 para("b"));
  ASSERT_EQ(s.status, 0) << s.out;
  EXPECT_EQ(s.text.find("gone"), std::string::npos);
  EXPECT_TRUE(holdsInOrder(s.text, {"\tTop Ruling Weight =\t3,", "\tStraddle =\t\t3,", "wide",
                                    "\tLeft Ruling Weight =\t4,", "x", "\tTop Ruling Weight =\t1,", "y", "z"}))
      << body(s.text);

  // A cell holds text or a frame: 70 bytes before the frame make a text cell
  // in silence; 10 before and 100 after, a text cell that says its graphics
  // are lost; 10 before alone, a frame cell. The first loss is reported once.
  std::string frame = vifString(0x50, "f") + point(0x57, 500, 500) + vifByte(0x51, 1) + vifByte(0x52, 1) +
                      point(0x56, 0, 0) + point(0x56, 100, 100) + vifByte(0x52, 0) + vifByte(0x51, 0) +
                      vifByte(0x50, 0);
  auto mixed = [&](int before, int after) {
    return tableCell(vifByte(0xD6, 0) + std::string(size_t(before), 'p') + frame + std::string(size_t(after), 'q') +
                     "\r");
  };
  Doc m = runWriter("toil5", head() + para("a") +
                                 bodyTable({2000, 2000, 2000}, tableRow(mixed(70, 0) + mixed(10, 100) + mixed(10, 0))) +
                                 para("b"),
                     {"0"});
  EXPECT_EQ(m.status, 24) << m.out;
  EXPECT_EQ(m.messages,
            "0\nSome table graphics are lost because of text.\nInterleaf table cells cannot contain both.\n");
  EXPECT_TRUE(holdsInOrder(m.text, {"<Cell,", std::string(70, 'p'), "<Cell,", std::string(10, 'p') +
                                    std::string(100, 'q'), "<Frame,", "\tAuto Edit =\t\tNo,", "<End Table>"}))
      << body(m.text);
  EXPECT_EQ(count(m.text, "<Frame,"), 1u);

  // Header rows that end without a visible bottom rule take their border from
  // the first body row's rules, read up to its first cell end.
  std::string headed = vifByte(0x89, 1) + rec16(0x8B, 1) + rec16(0x86, 2000) + rec16(0x8B, 0) + vifByte(0x8F, 5) +
                       tableRow(tableCell(para("h"))) + vifByte(0x8F, 0) + vifByte(0x8F, 7) +
                       tableRow(tableCell(tableRule(3, 20) + para("b"))) + vifByte(0x8F, 0) + vifByte(0x89, 0);
  Doc h = runWriter("toil5", head() + para("a") + headed + para("c"));
  ASSERT_EQ(h.status, 0) << h.out;
  EXPECT_TRUE(holdsInOrder(h.text, {"\tHeader Border Visible = Yes,", "\tHeader Border Weight =\t3,",
                                    "\tHeader Border Color =\t1,", "<Master Row, \"head\",", "<Master Row, \"body\","}))
      << body(h.text);
  EXPECT_EQ(s.text.find("Header Border"), std::string::npos);

  // A table wider than the page right of its indent moves left: 9 inches of
  // columns on an 8.5 inch page with 1 inch margins end 0.25 inch before the
  // right edge of the paper.
  std::string margins = rec16(0x64, 1000) + rec16(0x65, 1000);
  std::string three = tableRow(tableCell(para("1")) + tableCell(para("2")) + tableCell(para("3")));
  Doc w = runWriter("toil5", head() + margins + para("a") + bodyTable({3000, 3000, 3000}, three) + para("b"));
  ASSERT_EQ(w.status, 0) << w.out;
  EXPECT_NE(w.text.find("<Table, \"table.1\",\n\tStraddle =\t\tYes,\n\tLeft Margin =\t\t-1.750 inches,"),
            std::string::npos)
      << body(w.text);
  Doc n = runWriter("toil5", head() + margins + para("a") + bodyTable({1000, 1000, 1000}, three) + para("b"));
  EXPECT_NE(n.text.find("<Table, \"table.1\",\n\tStraddle =\t\tYes,\n\tLeft Margin =\t\t0 inches,"),
            std::string::npos);
}

TEST(Toil, VersionTextChoosesReleaseAndFaces) {
  struct {
    std::vector<std::string> args;
    const char *ops, *first, *device;
  } cases[] = {{{}, "<!OPS, Version = 6.4>", "\tF1 =\tClassic 10", "\"cx\""},
               {{"1", "50"}, "<!OPS, Version = 6.4>", "\tF1 =\tClassic 10", "\"cx\""},
               {{"1", "4.0ps"}, "<!OPS, Version = 6.4>", "\tF1 =\tTimes 10", "\"ps\""},
               {{"1", "3.6ps"}, "<!OPS, Version = 5.2>", "\tF1 =\tTimes 10", "\"ps\""}};
  for (const auto& c : cases) {
    Doc d = runWriter("toil", head() + para("x"), c.args);
    ASSERT_EQ(d.status, 0) << d.out;
    EXPECT_EQ(d.text.substr(0, strlen(c.ops)), c.ops);
    EXPECT_NE(d.text.find(c.first), std::string::npos) << d.text;
    EXPECT_NE(d.text.find(std::string("Final Output Device =\t") + c.device), std::string::npos);
    EXPECT_NE(d.text.find("Manual Sheet Feed"), std::string::npos);
    EXPECT_EQ(d.text.find("Default Printer"), std::string::npos);
    EXPECT_EQ(d.text.find("<!End Declarations>"), std::string::npos);
  }
  // Version 3.6 limits class names to nine characters and skips tables.
  Doc old = runWriter("toil", head() + vifString(0xE1, "LongClassName") + para("x") + vifByte(0x89, 1) +
                                  para("in table") + vifByte(0x89, 0),
                      {"1", "3.6ps"});
  EXPECT_NE(old.text.find("<!Class, LongClass,"), std::string::npos) << old.text;
  EXPECT_EQ(old.text.find("in table"), std::string::npos);
}

TEST(Toil, OlderTextBytesAndMerges) {
  Doc d = runWriter("toil", head() + para(std::string("a\x01" "b\x1f" "c", 5) + vifByte(0xC0, 0) + vifByte(0xC0, 1)));
  ASSERT_EQ(d.status, 0) << d.out;
  EXPECT_NE(d.text.find("a<#1>b<SP>c{{page}}{{date}}"), std::string::npos) << d.text;
  // The 3.1 to 3.6 colours have three parts.
  EXPECT_NE(d.text.find("\tC7 = 100, 100, 100>"), std::string::npos);
  // A cross-reference leaves its text as it stands.
  Doc x = runWriter("toil", head() + vifByte(0xD6, 0) + "see " + vifString(0x49, "Target") + vifByte(0x49, 2) +
                                vifByte(0x4A, 1) + "4.2" + vifByte(0x4A, 0) + vifByte(0x49, 0) + " here\r",
                    {"0", "4.0ps"});
  ASSERT_EQ(x.status, 0) << x.out;
  EXPECT_NE(x.text.find("see 4.2 here"), std::string::npos) << x.text;
  EXPECT_EQ(x.text.find("<Ref"), std::string::npos);
}

TEST(Toil5, NamedCharactersSwitchToTheFontThatHoldsThem) {
  // e-acute in a Helvetica paragraph: Times, its code, and back; a name no table
  // knows is a question mark in Times; a Symbol character through its glyph list.
  Doc d = runWriter("toil5", head() + vifString(0x11, "Helvetica") + vifByte(0xD6, 0) + "a" +
                                 vifString(0xD1, "eacute") + "b" + vifString(0xD1, "nosuchglyph") + "c" +
                                 rec16(0x17, 0x0261) + "d\r");
  ASSERT_EQ(d.status, 0) << d.out;
  // F0 returns to the component's font.
  EXPECT_NE(d.text.find("a<F1@Z7><#e9><F0@Z7>b<F1@Z7>?<F0@Z7>c<F3@Z7>a<F0@Z7>d"), std::string::npos)
      << body(d.text);
  EXPECT_NE(d.text.find("\tF1 =\tTimes 10,\n\tF2 =\tHelvetica 10,\n\tF3 =\tSymbol_A 10>"), std::string::npos)
      << d.text;
  // A font name of one character selects Times; Arial is Helvetica's face.
  Doc f = runWriter("toil5", head() + vifString(0x11, "x") + para("p") + vifString(0x11, "Arial") + para("q"));
  EXPECT_NE(f.text.find("\tF2 =\tHelvetica 10"), std::string::npos) << f.text;
  EXPECT_EQ(f.text.find("x 10"), std::string::npos);
}

// A named character right after a tab (toil5-named-after-tab.vif) is the
// character, as in running text, in the paragraph of the text before the tab,
// whose stops its paragraph declares: the paragraph after a paragraph's end
// looks at its own tab stops.
TEST(Toil5, NamedCharacterAfterATabIsTheCharacter) {
  const std::string stream = std::string("\0\xF0\x01\x16", 4) + "Start\r1,26" + vifByte(0x77, ' ') +
                             rec16(0x70, 2546) + vifString(0xD1, "Aacute") + vifByte(0x77, ' ') + rec16(0x70, 2956) +
                             "A Acute\rPlain " + vifString(0xD1, "Aacute") + " here\r";
  // The earlier writer's paragraphs keep the component's stops.
  struct Case {
    const char *writer, *line, *stops;
  } cases[] = {{"toil5", "1,26<Tab><#c1><Tab>A Acute", "Left Tab =\t\t2.546/2.956 inches"},
               {"toil", "1,26<Tab><Tab><Tab><#c1> A Acute", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.writer);
    Doc d = runWriter(c.writer, stream);
    ASSERT_EQ(d.status, 0) << d.out;
    EXPECT_NE(d.text.find(c.line), std::string::npos) << body(d.text);
    EXPECT_NE(d.text.find("Plain <#c1> here"), std::string::npos) << body(d.text);
    EXPECT_EQ(d.text.find('?', d.text.find("Start")), std::string::npos) << body(d.text);
    EXPECT_NE(d.text.find(c.stops), std::string::npos) << body(d.text);
  }
}

// The character sets have no euro sign (toww6-euro.vif): its letters stand in,
// and the run says so.
TEST(Toil5, EuroSignIsWrittenAsItsLettersWithANote) {
  Doc d = runWriter("toil5", head() + vifByte(0xD6, 0) + "Price 20 " + vifString(0xD1, "eurocurrency") + " net\r");
  EXPECT_EQ(d.status, 24) << d.out;
  EXPECT_NE(d.out.find("The euro sign has no character in this format: it was written as \"EUR\"."),
            std::string::npos) << d.out;
  EXPECT_NE(d.text.find("Price 20 EUR net"), std::string::npos) << body(d.text);
}

TEST(Toil, FootnoteInATableCellFollowsTheTable) {
  std::string cell = vifByte(0x8C, 1) + vifByte(0xD6, 0) + "cell" + rec16(0x90, 1) + rec16(0x91, 1) +
                     vifByte(0xD6, 0) + "the note\r" + rec16(0x91, 0) + " more\r" + vifByte(0x8C, 0);
  std::string table = vifByte(0x89, 1) + rec16(0x8B, 1) + rec16(0x86, 2000) + rec16(0x8B, 0) + vifByte(0x8F, 7) +
                      vifByte(0x8F, 0) + vifByte(0x8A, 1) + cell + vifByte(0x8A, 0) + vifByte(0x89, 0);
  Doc d = runWriter("toil", head() + para("before") + table + para("after"), {"1", "4.0ps"});
  ASSERT_EQ(d.status, 0) << d.out;
  EXPECT_TRUE(holdsInOrder(d.text, {"cell", "<End Table>", "<\"para\",", "<Frame,", "\tName =\t\t\t\"Footnote\","}));
  EXPECT_GT(d.text.find("the note"), d.text.find("<End Table>"));
  EXPECT_GT(d.text.find("after"), d.text.find("the note"));
}

// A frame of a name, its own records before its group and its size, holding
// one line.
std::string namedFrame(const std::string& name, const std::string& records, long w = 2000, long h = 1000) {
  return vifString(0x50, name) + point(0x57, w, h) + records + vifByte(0x51, 1) + vifByte(0x52, 1) +
         point(0x56, 0, 0) + point(0x56, 100, 100) + vifByte(0x52, 0) + vifByte(0x51, 0) + vifByte(0x50, 0);
}

// One stream and what its document must hold (or must not).
struct Holds {
  const char* name;
  std::string stream;
  std::vector<std::string> want;
  std::string absent = "";
};

class Constructs : public ::testing::TestWithParam<Holds> {};

TEST_P(Constructs, DocumentHoldsThem) {
  const Holds& c = GetParam();
  Doc d = runWriter("toil5", c.stream);
  ASSERT_EQ(d.status, 0) << d.out;
  for (const std::string& w : c.want) EXPECT_NE(d.text.find(w), std::string::npos) << w << "\n" << d.text;
  if (!c.absent.empty()) {
    EXPECT_EQ(d.text.find(c.absent), std::string::npos) << d.text;
  }
}

const Holds kConstructs[] = {
    // The margin pre-scan: the top margin that covers more of the stream before
    // the first paragraph wins; a BMARGIN is a position from the top edge.
    {"MarginsFromThePreScan",
     head() + rec16(0x62, 1200) + "x" + rec16(0x62, 1500) + std::string(400, 'y') + rec16(0x63, 10000) + para("p"),
     {"\tTop Margin =\t\t1.500 inches,\n\tBottom Margin =\t\t1 inches,"}},
    {"WidePageIsLandscape", head() + rec16(0x61, 11000) + rec16(0x60, 8500) + para("p"),
     {"<!Page,\n\tOrientation =\t\tLandscape,"}},
    // ALIGNTYP 5 changes nothing, 9 is left alignment.
    {"Alignments", head() + vifByte(0x4F, 2) + para("c") + vifByte(0x4F, 5) + para("d") + vifByte(0x4F, 9) + para("l"),
     {"\tAlignment =\t\tCenter,\n\tFont =\t\t\tF1@Z7,\n\tStraddle =\t\tYes>\n\nc",
      "\tAlignment =\t\tCenter,\n\tFont =\t\t\tF1@Z7,\n\tStraddle =\t\tYes>\n\nd",
      "\tAlignment =\t\tLeft,\n\tFont =\t\t\tF1@Z7,\n\tStraddle =\t\tYes>\n\nl"}},
    {"PageBreakCarriesNewPage", head() + para("a") + vifByte(0xD5, 0) + para("b"),
     {"\tNew Page =\t\tYes>\n\nb"}},
    {"MergeFields", head() + vifByte(0xD6, 0) + "a" + vifByte(0xC0, 0) + "b" + vifByte(0xC0, 4) + "c" +
                        vifByte(0xC0, 5) + "d\r",
     {"a<Ref, Current Page, Page Value = \"1\">b{#}cd"}},
    // An index entry between paragraphs is written after the next call.
    {"IndexEntryWaitsForTheParagraph",
     head() + para("one") + vifRecord(0xDA, std::string("\x01term\x01x", 7)) + vifByte(0xDA, 0) + para("two"),
     {"Straddle =\t\tYes>\n\n<Index, \"term\">\ntwo"}},
    // A cross-reference of type 2 and kind 8 is an Auto # reference; its text
    // is taken into the command.
    {"CrossReference",
     head() + vifByte(0xD6, 0) + "see " + vifString(0x49, "Target") + vifByte(0x49, 2) + vifByte(0x4A, 1) + "4.2" +
         vifByte(0x4A, 0) + vifByte(0x49, 0) + " here\r",
     {"see <Ref, Auto #, Value = \"4.2\", Tag = \"Target\"> here"}},
    {"CrossReferenceOfTypeOneKeepsItsText",
     head() + vifByte(0xD6, 0) + "see " + vifString(0x49, "Target") + vifByte(0x4A, 1) + "4.2" + vifByte(0x4A, 0) +
         vifByte(0x49, 0) + " here\r",
     {"see 4.2 here"}, "<Ref"},
    // A footnote without its stream's definition declares "Footnotes, 1".
    {"FootnoteStreamDeclared", head() + vifByte(0xD6, 0) + "t" + rec16(0x90, 1) + rec16(0x91, 1) + para("n") +
                                   rec16(0x91, 0) + " u\r",
     {"<!Autonumber Stream, Footnotes, 1,\n\tLevel 1 Suffix =\t\"\">", "<Autonum, Footnotes, 1, Tagname = \"Foot1\">",
      "<Ref, Auto #, Tag = \"Foot1\"><F0@Z7>n"}},
    // A header of kind 1 is written for left and right pages.
    // Sizes settle on the face's list (11 points in Times is 10, 5 is 6, 80 is
    // kept at 72); bold ZapfDingbats falls back to plain; names the map does
    // not hold go by what they contain.
    {"FontSizesFacesAndAttributes",
     head() + para("a") + vifString(0x11, "Times") + rec16(0x12, 1100) + para("b") + rec16(0x12, 500) + para("c") +
         rec16(0x12, 8000) + para("d") + vifString(0x11, "ZapfDingbats") + vifByte(0x10, 2) + rec16(0x12, 1000) +
         para("e") + vifString(0x11, "NewYorkTimes") + para("f") + vifString(0x11, "Helvetica-Narrow") + para("g"),
     {"<!Font Definitions,\n\tF1 =\tTimes 10,\n\tF2 =\tTimes 6,\n\tF3 =\tTimes 72,\n\tF4 =\tZapfDingbats 10,\n"
      "\tF5 =\tHelveticaNarrow 10>",
      "\tFont =\t\t\tF1@Z7,\n\tStraddle =\t\tYes>\n\nf"}},
    // A rounded rectangle without corner radii is four vectors; radii above
    // half the sides are cut to half, so its edges between the arcs shrink to
    // points.
    {"RoundRectangleWithoutRadii",
     head() + para("t") + shape(vifByte(0x5D, 4) + vifByte(0x5C, 2) + point(0x56, 100, 100) + point(0x57, 1000, 500) +
                                point(0x57, 0, 0)),
     {"     (v7,5,0,,1.500,0,2.500,0,0,127,0,0)\n     (v7,6,0,,2.500,0,2.500,0.500,0,127,0,0)\n"
      "     (v7,7,0,,2.500,0.500,1.500,0.500,0,127,0,0)\n     (v7,8,0,,1.500,0.500,1.500,0,0,127,0,0)))))>"},
     "(a9,"},
    {"RoundRectangleRadiiCutToHalfTheSides",
     head() + para("t") + shape(vifByte(0x5D, 4) + vifByte(0x5C, 2) + point(0x56, 100, 100) + point(0x57, 1000, 500) +
                                point(0x57, 2000, 2000)),
     {"(v7,5,0,,1.500,0,1.500,0,0,127,0,0)", "(a9,6,0,,1,1,0,1.500,0,1.853,0.074,\n      2,0.250,2,0.500,2,0.250,",
      "(v7,7,0,,2,0.250,2,0.250,0,127,0,0)", "(a9,12,0,,1,"}},
    // Shared frames are declared once each; a later frame whose name begins a
    // stored one's is that one. A frame sized by its width alone is sized by
    // its contents both ways.
    {"SharedFramesAndContentsSize",
     head() + para("a") + namedFrame("Logo", vifByte(0x5E, 6)) + para("b") + namedFrame("Logo2", vifByte(0x5E, 6)) +
         para("c") + namedFrame("Log", vifByte(0x5E, 6)) + para("d") + namedFrame("Wide", vifByte(0x5E, 8)) + para("e"),
     {"<!Master Frame,\n\tName =\t\t\t\"Logo\",", "<!Master Frame,\n\tName =\t\t\t\"Logo2\",",
      "\tName =\t\t\t\"Log\",", "\tHeight =\t\tContents,\n\tWidth =\t\t\tContents,"},
     "<!Master Frame,\n\tName =\t\t\t\"Log\","},
    // With header heights left free (page property 27), a header frame 0.9
    // inch high raises the header to 1 inch; one right-aligned and 2 inches
    // wide is drawn 4.35 inches in.
    {"HeaderFrameRaisesTheHeaderAndMovesRight",
     head() + vifByte(0x6A, 27) + vifByte(0xA1, 1) + para("Head") + namedFrame("h", vifByte(0x4F, 1), 2000, 900) +
         vifByte(0xA1, 0) + para("body"),
     {"\tTop Margin =\t\t1 inches,\n\tBottom Margin =\t\t0 inches,", "(v7,5,0,,4.350,0,4.450,0.100,0,127,0,0)"}},
    // A centred paragraph with a tab is centred with a centre stop at the
    // middle of its line instead.
    {"CentredParagraphWithATab",
     head() + vifByte(0x4F, 2) + vifByte(0xD6, 0) + "a" + vifByte(0x77, 0) + rec16(0x70, 2000) + "b\r",
     {"\tAlignment =\t\tLeft,\n\tFont =\t\t\tF1@Z7,\n\tStraddle =\t\tYes,\n\tLeft Tab =\t\t2 inches,\n"
      "\tCenter Tab =\t\t3.25 inches>"}},
    // The paragraph's first decimal character holds for its decimal stops.
    {"DecimalStopsOnTheFirstDecimalCharacter",
     head() + vifByte(0xD6, 0) + vifByte(0x7A, ',') + "x" + rec16(0x7B, 3000) + "1,5" + vifByte(0x7A, ';') +
         rec16(0x7B, 5000) + "2,5\r",
     {"\tDecimal Char =\t\t\",\",\n\tDecimal Tab =\t\t3/5 inches>\n\nx<Tab>1,5<Tab>2,5"}},
    // An index term ends at a control character; a return to the paragraph's
    // font is written once; Unicode characters of selector 4 and above, or
    // codes below 32, are question marks; a straddle above 3 is "No".
    {"IndexTermsFontReturnsUnicodeAndStraddle",
     head() + vifByte(0xD6, 0) + "i" + vifRecord(0xDA, std::string("\x01te\x02rm\x01x", 8)) + vifByte(0xDA, 0) + "j" +
         vifByte(0x10, 1) + "q" + vifByte(0x10, 0) + "r" + vifByte(0x10, 0) + "s" + rec16(0x17, 0x0461) + "v" +
         rec16(0x17, 0x0010) + "w\r" + vifByte(0x6D, 4) + para("s4"),
     {"i<Index, \"te\">\nj<F2@Z7>q<F0@Z7>rs?v?w", "<\"para\",\n\tStraddle =\t\tNo,"}},
    // A header of every page is the document's page header, of both sides.
    {"HeaderOfEveryPage", head() + vifByte(0xA1, 1) + para("Head") + vifByte(0xA1, 0) + para("body"),
     {"<Page Header, Frame =\nV11,", "\tFirst Page =\t\tRight,"}, "Left Page Header"},
};

INSTANTIATE_TEST_SUITE_P(Toil5, Constructs, ::testing::ValuesIn(kConstructs),
                         [](const auto& info) { return std::string(info.param.name); });

// Two headers for the same pages share their kind's frame. The text after a
// frame drawn in it goes on in a text frame of its own below the frame, not
// over the first header's text: the positions the Dedir writer takes from the
// document read back (test5.wp of the wp2latex examples, headers A and B).
TEST(Toil5, TextAfterAHeadersFrameStandsBelowIt) {
  ScratchDir d;
  writeFile(d.file("in.vif"), head() + vifByte(0xA1, 3) + para("Head A") + namedFrame("h", "", 2000, 400) +
                                  vifByte(0xA1, 0) + vifByte(0xA1, 3) + para("Head B") + vifByte(0xA1, 0) +
                                  para("body"));
  ASSERT_EQ(runKit("toil5", {"in.vif", "out.doc"}, d.path).status, 0);
  ASSERT_EQ(runKit("fromil5", {"out.doc", "back.vif"}, d.path).status, 0);
  ASSERT_EQ(runKit("tokv4", {"back.vif", "back.kw"}, d.path).status, 0);
  // Each text object of the header's drawing: where it stands, and its text.
  std::map<std::string, std::string> at;
  std::string where;
  for (const std::string& l : textLines(readFile(d.file("back.kw")))) {
    if (l.rfind(".TXT AT ", 0) == 0) where = l.substr(8);
    else if (l.rfind(" \"Head ", 0) == 0) at[l.substr(2, 6)] = where;
  }
  EXPECT_EQ(at["Head A"], "(0,0)");
  EXPECT_EQ(at["Head B"], "(0,400)");
}

// A header's text frame is as high as the header's text: neither a frame that
// comes later in the document nor one drawn in the header sets it.
TEST(Toil5, AHeadersTextFrameIsAsHighAsItsText) {
  // The "Height" of the text page after each text object of the header.
  auto heights = [](const std::string& prog, const std::string& stream) {
    Doc d = runWriter(prog, stream);
    EXPECT_EQ(d.status, 0) << d.out;
    std::vector<std::string> got;
    bool text = false;
    for (const std::string& l : textLines(d.text.substr(0, d.text.find("<!Master Frame")))) {
      if (l.find("(T1") != std::string::npos) text = true;
      else if (text && l.rfind("\tHeight =", 0) == 0) got.push_back(l.substr(l.rfind('\t') + 1)), text = false;
    }
    return got;
  };
  const std::string bigFrame = para("body") + namedFrame("big", "", 2000, 5000);
  const std::string oneLine = head() + vifByte(0xA1, 3) + para("Head") + vifByte(0xA1, 0);
  const std::string twoLines = head() + vifByte(0xA1, 3) + para("Head") + para("Two") + vifByte(0xA1, 0);
  const std::string aroundFrame =
      head() + vifByte(0xA1, 3) + para("Head") + namedFrame("h", "", 2000, 3000) + para("After") + vifByte(0xA1, 0);
  for (const char* prog : {"toil5", "toil"}) {
    SCOPED_TRACE(prog);
    const std::vector<std::string> one = heights(prog, oneLine + para("body"));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(heights(prog, oneLine + bigFrame), one);
    EXPECT_EQ(one[0], "0.239 inches,");  // the 0.1 inch top margin and a line of 10 points
    EXPECT_EQ(heights(prog, twoLines + bigFrame), std::vector<std::string>{"0.378 inches,"});
    // The text after the header's frame has its own height too, not the frame's.
    EXPECT_EQ(heights(prog, aroundFrame + bigFrame), (std::vector<std::string>{one[0], one[0]}));
  }
}

TEST(Toil5, TablesOfTheWriterKeepTheirBounds) {
  // 256 colours at most: a further one takes the nearest entry.
  std::string colours;
  for (int i = 0; i < 260; ++i) colours += vifRecord(0x19, le32(0x04000000 | (i * 997 & 0xFFFFFF))) + "x";
  Doc c = runWriter("toil5", head() + vifByte(0xD6, 0) + colours + "\r");
  ASSERT_EQ(c.status, 0) << c.out;
  EXPECT_NE(c.text.find("\tC255 = "), std::string::npos);
  EXPECT_EQ(c.text.find("\tC256 = "), std::string::npos);
  // Format names of 258 bytes are cut to one field the same way at definition
  // and call: the call finds the class it defined.
  std::string longName(250, 'n');
  Doc f = runWriter("toil5", head() + vifString(0xE0, longName + "A") + vifByte(0x4F, 2) + vifByte(0xE0, 0) +
                                 vifString(0xE1, longName + "B") + para("t"));
  ASSERT_EQ(f.status, 0) << f.out;
  EXPECT_EQ(count(f.text, "<!Class, \"" + std::string(17, 'n') + "1\","), 1u) << f.text;
  EXPECT_NE(f.text.find("\tAlignment =\t\tCenter,\n\tWidow"), std::string::npos);
}

TEST(Toil5, FullTablesSayWhatTheyLeaveOut) {
  // toil keeps 50 footnotes of a table: the 51st is reported and the
  // conversion goes on.
  std::string rows;
  for (int r = 0; r < 51; ++r)
    rows += tableRow(tableCell(vifByte(0xD6, 0) + "c" + rec16(0x90, 1) + rec16(0x91, 1) +
                               para("note" + std::to_string(r)) + rec16(0x91, 0) + "\r"));
  Doc t = runWriter("toil", head() + para("a") + bodyTable({2000}, rows) + para("z"), {"0", "4.0ps"});
  EXPECT_EQ(t.status, 24) << t.out;
  EXPECT_EQ(t.messages, "0\nSome table footnotes are lost.\nA table can hold 50 footnotes.\n");
  EXPECT_NE(t.text.find("note49"), std::string::npos);
  EXPECT_EQ(t.text.find("note50"), std::string::npos);
  // 40 autonumber streams: a number of a 41st is reported.
  std::string numbers;
  for (int i = 0; i <= 40; ++i)
    numbers += vifByte(0xD6, 0) + vifString(0x38, std::string(1, 's').append(std::to_string(i))) + vifByte(0x38, 0) + "n\r";
  Doc n = runWriter("toil5", head() + numbers, {"0"});
  EXPECT_EQ(n.status, 24);
  EXPECT_EQ(n.messages, "0\nSome autonumbers are lost.\nA document can hold 40 autonumber streams.\n");
  EXPECT_EQ(count(n.text, "<!Autonumber Stream, "), 40u);
  // 150 master frames: a further shared frame is reported; one that is not
  // shared keeps its drawing in the text.
  std::string frames;
  for (int i = 0; i < 150; ++i) frames += namedFrame(std::string(1, 'M').append(std::to_string(i)), vifByte(0x5E, 6)) + para("m");
  Doc f = runWriter("toil5", head() + frames + namedFrame("Own", "") + para("o"), {"0"});
  EXPECT_EQ(f.status, 0) << f.messages;
  EXPECT_EQ(count(f.text, "<!Master Frame,"), 150u);
  Doc g = runWriter("toil5", head() + frames + namedFrame("Extra", vifByte(0x5E, 6)) + para("o"), {"0"});
  EXPECT_EQ(g.status, 24);
  EXPECT_EQ(g.messages, "0\nSome shared frames are lost.\nA document can hold 150 master frames.\n");
  // A shape keeps 599 points.
  auto line = [](int points) {
    std::string s;
    for (int i = 0; i < points; ++i) s += point(0x56, i * 5, (i % 3) * 100);
    return shape(s);
  };
  Doc full = runWriter("toil5", head() + para("p") + line(599), {"0"});
  EXPECT_EQ(full.status, 0) << full.messages;
  EXPECT_EQ(count(full.text, "(v7,"), 598u);
  Doc over = runWriter("toil5", head() + para("p") + line(600), {"0"});
  EXPECT_EQ(over.status, 24);
  EXPECT_EQ(over.messages, "0\nSome points of drawings are lost.\nA shape can hold 599 points.\n");
}

// Three kinds of loss in one document (autonumbers, a table cell's graphics, a
// drawing's points): the message file keeps every note, in the order met.
TEST(Toil5, EveryKindOfLossIsNoted) {
  std::string numbers, points;
  for (int i = 0; i <= 40; ++i)
    numbers += vifByte(0xD6, 0) + vifString(0x38, std::string(1, 's').append(std::to_string(i))) + vifByte(0x38, 0) + "n\r";
  for (int i = 0; i < 600; ++i) points += point(0x56, i * 5, (i % 3) * 100);
  // A cell of text with a frame amid it: the text wins and the frame is lost.
  const std::string frame = vifString(0x50, "f") + point(0x57, 500, 500) + vifByte(0x51, 1) + vifByte(0x52, 1) +
                            point(0x56, 0, 0) + vifByte(0x52, 0) + vifByte(0x51, 0) + vifByte(0x50, 0);
  const std::string table =
      bodyTable({2000}, tableRow(tableCell(vifByte(0xD6, 0) + "p" + frame + std::string(100, 'q') + "\r")));
  Doc d = runWriter("toil5", head() + numbers + table + para("p") + shape(points), {"0"});
  EXPECT_EQ(d.status, 24);
  EXPECT_EQ(d.messages,
            "0\nSome autonumbers are lost.\nA document can hold 40 autonumber streams.\n"
            "Some table graphics are lost because of text.\nInterleaf table cells cannot contain both.\n"
            "Some points of drawings are lost.\nA shape can hold 599 points.\n");
}

TEST(Toil5, BadStreams) {
  // No program-number record: error 8 and no document.
  Doc none = runWriter("toil5", std::string("plain text\r"));
  EXPECT_EQ(none.status, 8);
  EXPECT_FALSE(none.exists);
  Doc early = runWriter("toil", std::string("\0\xF1\x01", 3));
  EXPECT_EQ(early.status, 8);
  // Cut and scrambled copies of a stream with every construct: never a fault.
  std::string frame = vifString(0x50, "f") + point(0x57, 2000, 1000) + vifByte(0x51, 1) + vifByte(0x52, 1) +
                      point(0x56, 1, 1) + point(0x56, 100, 100) + vifByte(0x52, 0) + vifByte(0x53, 3) +
                      vifByte(0x53, 2) + "text" + vifByte(0x53, 0) + vifByte(0x51, 0) + vifByte(0x50, 0);
  std::string table = vifByte(0x89, 1) + vifByte(0x8F, 7) + vifByte(0x8F, 0) + vifByte(0x8A, 1) + vifByte(0x8C, 1) +
                      para("c") + vifByte(0x8C, 0) + vifByte(0x8A, 0) + vifByte(0x89, 0);
  std::string stream = head() + vifString(0xE0, "f") + vifByte(0xE0, 0) + vifString(0xE1, "f") + para("a") + frame +
                       vifByte(0x90, 1) + rec16(0x91, 1) + para("note") + rec16(0x91, 0) + table +
                       vifByte(0xA1, 1) + para("head") + vifByte(0xA1, 0) + para("z");
  // A text block whose text never comes is closed with its drawing, and a
  // block end in the body after it ends nothing.
  std::string block = vifString(0x50, "f") + point(0x57, 3000, 2000) + vifByte(0x51, 1) + vifByte(0x53, 3) +
                      point(0x56, 0, 0) + point(0x57, 1000, 500) + vifByte(0x51, 0) + vifByte(0x50, 0);
  for (const std::string& end : {vifByte(0x53, 0), vifRecord(0xFF, std::string("\x52\x00", 2))}) {
    Doc b = runWriter("toil5", head() + para("a") + block + para("b") + end + para("c"));
    EXPECT_EQ(b.status, 0) << b.out;
    EXPECT_EQ(count(b.text, "<End Text>)"), 1u) << body(b.text);
    EXPECT_TRUE(holdsInOrder(b.text, {"a", "b", "c"})) << body(b.text);
  }
  // Lengths, points and angles at the ends of 32 bits, in text, a drawing
  // and a table: within bounds, no overflow (the sanitizer build checks).
  for (int code : {0x44, 0x56, 0x57, 0x58, 0x62, 0x70, 0x86}) {
    for (const std::string& v : {le32(0x7FFFFFFF) + le32(0x7FFFFFFF), le32(-0x7FFFFFFF - 1) + le32(-0x7FFFFFFF - 1)}) {
      std::string r = vifRecord(code, v);
      std::string drawing = vifString(0x50, "f") + point(0x57, 2000, 1000) + vifByte(0x51, 1) + vifByte(0x52, 1) +
                            r + point(0x56, 0, 0) + vifByte(0x5D, 5) + vifByte(0x5C, 2) + r + vifByte(0x52, 0) +
                            vifByte(0x51, 0) + vifByte(0x50, 0);
      std::string s = head() + r + vifByte(0xD6, 0) + "a" + r + "b\r" + drawing + para("x") +
                      bodyTable({2000}, tableRow(tableCell(r + para("c")))) + para("y");
      for (const char* prog : {"toil5", "toil"}) {
        Doc d = runWriter(prog, s);
        EXPECT_EQ(d.status, 0) << prog << " " << code << d.out;
      }
    }
  }
  for (const char* prog : {"toil5", "toil"}) {
    for (const DamagedCopy& c : damagedCopies(stream, 5, 7, 4, 11, 7)) {
      Doc d = runWriter(prog, c.bytes);
      EXPECT_LT(d.status, 128) << prog << " cut at " << c.cut;
    }
  }
}

// ---- Round trips through the readers --------------------------------------

struct Trip {
  int status;
  std::string stream, doc;
};

// An Interleaf document through the reader into a stream, and that through a
// writer into a document.
Trip readAndWrite(const std::string& reader, const std::string& writer, const std::string& doc,
                  const std::vector<std::string>& extra = {}) {
  ScratchDir d;
  writeFile(d.file("in.doc"), doc);
  KitRun r = runKit(reader, {"in.doc", "mid.vif"}, d.path);
  if (r.status) return {r.status, "", ""};
  std::vector<std::string> args = {"mid.vif", "out.doc"};
  args.insert(args.end(), extra.begin(), extra.end());
  KitRun w = runKit(writer, args, d.path);
  KitRun l = runKit("tocode", {"mid.vif", "mid.txt"}, d.path);
  return {w.status, readFile(d.file("mid.txt")), readFile(d.file("out.doc"))};
}

std::vector<std::string> textOf(const std::string& listing) {
  std::vector<std::string> out;
  for (const std::string& l : textLines(listing))
    if (l[0] != '{') out.push_back(l);
  return out;
}

size_t records(const std::string& listing, const std::string& name) { return count(listing, "{" + name); }

class Fixtures : public ::testing::TestWithParam<const char*> {};

TEST_P(Fixtures, TextAndStructureComeBackThroughBothWriters) {
  std::string doc = readFile(std::string(KV_IL_DATA) + "/" + GetParam());
  Trip first = readAndWrite("fromil5", "toil5", doc);
  ASSERT_EQ(first.status, 0);
  Trip back = readAndWrite("fromil5", "toil5", first.doc);
  ASSERT_EQ(back.status, 0);
  EXPECT_EQ(textOf(back.stream), textOf(first.stream));
  for (const char* r : {"TBLOBJ", "TBLCELL", "FRAMETYP", "FTNCONT", "HOFCONT", "SPECIALC", "FONTNAME", "TABLEFT"})
    if (records(first.stream, r)) {
      EXPECT_GT(records(back.stream, r), 0u) << r;
    }
  Trip older = readAndWrite("fromil5", "toil", doc, {"1", "4.0ps"});
  ASSERT_EQ(older.status, 0);
  Trip oldBack = readAndWrite("fromil", "toil", older.doc, {"1", "4.0ps"});
  ASSERT_EQ(oldBack.status, 0);
  EXPECT_EQ(textOf(oldBack.stream), textOf(first.stream));
}

INSTANTIATE_TEST_SUITE_P(Interleaf, Fixtures, ::testing::Values("report.doc", "frames.doc", "tables.doc"),
                         [](const auto& info) {
                           std::string n = info.param;
                           return n.substr(0, n.find('.'));
                         });

// Lines of a that b does not hold in the same order, and of b that a does not
// (empty lines aside).
size_t differingLines(const std::string& a, const std::string& b) {
  std::vector<std::string> x = textLines(a), y = textLines(b);
  std::vector<size_t> prev(y.size() + 1, 0), row(y.size() + 1, 0);
  for (size_t i = 1; i <= x.size(); ++i) {
    for (size_t j = 1; j <= y.size(); ++j)
      row[j] = x[i - 1] == y[j - 1] ? prev[j - 1] + 1 : std::max(prev[j], row[j - 1]);
    std::swap(prev, row);
  }
  return x.size() + y.size() - 2 * prev[y.size()];
}

// A fixture through the reader and the writer twice: the second document is
// the first where nothing of the first is read back otherwise. What differs
// is pinned by its count of lines: a frame's size grows by the tenth of an
// inch the graphic pre-scan puts round a drawing; fill pattern 19 (none) is
// read back as the stream's pattern 10 and written as 2; the text of the
// master table declarations is read back as a paragraph end before the body,
// so the body starts with a hard return and a paragraph more; hyphenation and
// the "Last Only" of the footnote stream come back as the reader's defaults.
struct Rewrite {
  const char* fixture;
  size_t differing;
};

class Rewritten : public ::testing::TestWithParam<Rewrite> {};

TEST_P(Rewritten, SecondDocumentDiffersOnlyWherePinned) {
  std::string doc = readFile(std::string(KV_IL_DATA) + "/" + GetParam().fixture);
  Trip first = readAndWrite("fromil5", "toil5", doc);
  ASSERT_EQ(first.status, 0);
  Trip second = readAndWrite("fromil5", "toil5", first.doc);
  ASSERT_EQ(second.status, 0);
  if (GetParam().differing == 0) {
    EXPECT_EQ(second.doc, first.doc);
  } else {
    EXPECT_EQ(differingLines(first.doc, second.doc), GetParam().differing);
  }
}

INSTANTIATE_TEST_SUITE_P(Toil5, Rewritten,
                         ::testing::Values(Rewrite{"report.doc", 0}, Rewrite{"images.doc", 17},
                                           Rewrite{"straddles.doc", 39}, Rewrite{"tables.doc", 47},
                                           Rewrite{"frames.doc", 39}, Rewrite{"drawing.doc", 84}),
                         [](const auto& info) {
                           std::string n = info.param.fixture;
                           return n.substr(0, n.find('.'));
                         });

}  // namespace

// ---- Pictures ----------------------------------------------------------------

namespace {

std::string pictureFrame(const std::string& object) {
  return vifString(0x50, "p") + point(0x57, 3000, 2000) + vifByte(0x51, 1) + object + vifByte(0x51, 0) +
         vifByte(0x50, 0);
}

std::string imageObject(const std::string& file, int w, int h) {
  return vifByte(0x5E, 2) + vifByte(0x52, 1) + point(0x57, 2000, 1000) + point(0x56, 0, 0) + point(0x56, 2000, 0) +
         point(0x56, 0, 1000) + point(0x56, 0, 0) + point(0x56, w, h) + rec16(0xF1, 0) + rec16(0xF1, 0) +
         rec16(0xF1, 1) + point(0x57, w, h) + vifString(0x5F, file) + vifByte(0x52, 0) + vifByte(0x5E, 1);
}

std::string epsiObject(const std::string& file) {
  return vifByte(0x5E, 9) + vifByte(0x52, 1) + point(0x56, 0, 0) + point(0x56, 2000, 0) + point(0x56, 0, 1000) +
         vifString(0x5F, file) + vifByte(0x52, 0) + vifByte(0x5E, 1);
}

}  // namespace

TEST(Toil5Pictures, RastersComeBackWithTheirPixels) {
  if (!haveTools() || !onSystemPath("pgmramp")) GTEST_SKIP() << "netpbm missing: scripts/install-deps";
  ScratchDir d;
  struct {
    const char* make;
    int w, h;
  } pictures[] = {{"pgmramp -lr 9 4", 9, 4}, {"pbmmake -g 10 3", 10, 3}, {"pbmmake -g 16 2", 16, 2}};
  std::string frames;
  int n = 0;
  for (const auto& p : pictures) {
    std::string name = "pic" + std::to_string(++n) + ".ras";
    writeFile(d.file(name), tool(std::string(p.make) + " | pnmtorast -standard", d.path));
    frames += para("picture " + std::to_string(n)) + pictureFrame(imageObject(name, p.w, p.h));
  }
  writeFile(d.file("in.vif"), head() + frames + para("after"));
  ASSERT_EQ(runKit("toil5", {"in.vif", "out.doc"}, d.path).status, 0);
  std::string doc = readFile(d.file("out.doc"));
  EXPECT_EQ(count(doc, "(i18,"), 3u) << doc;
  std::filesystem::create_directory(d.file("back"));
  KitRun r = runKit("fromil5", {"../out.doc", "back.vif"}, d.file("back"));
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  for (int i = 1; i <= 3; ++i) {
    std::string ras = "pic" + std::to_string(i) + ".ras", back = "back/vdimage." + std::to_string(i);
    EXPECT_EQ(pnmPixels(tool("rasttopnm " + back, d.path)), pnmPixels(tool("rasttopnm " + ras, d.path))) << ras;
  }
  // The pictures stay: the writer removes only side files of the chain.
  EXPECT_TRUE(std::filesystem::exists(d.file("pic1.ras")));
}

TEST(Toil5Pictures, EpsiKeepsItsBoundingBoxAndOnlyChainFilesGo) {
  if (!onSystemPath("ps2epsi")) GTEST_SKIP() << "ghostscript missing: scripts/install-deps";
  ScratchDir d;
  writeFile(d.file("a.ps"), "%!PS\nnewpath 10 20 moveto 110 20 lineto 110 70 lineto closepath stroke\nshowpage\n");
  writeFile(d.file("b.ps"), "%!PS\nnewpath 30 40 moveto 60 90 lineto stroke\nshowpage\n");
  tool("ps2epsi a.ps vdepsi.1", d.path);
  tool("ps2epsi b.ps outside.eps", d.path);
  auto box = [&](const std::string& f) {
    std::string t = readFile(d.file(f));
    size_t at = t.find("%%BoundingBox:");
    return at == std::string::npos ? std::string() : t.substr(at + 15, t.find('\n', at) - at - 15);
  };
  std::string boxA = box("vdepsi.1"), boxB = box("outside.eps");
  ASSERT_FALSE(boxA.empty());
  ASSERT_FALSE(boxB.empty());
  std::string fileA = readFile(d.file("vdepsi.1"));
  writeFile(d.file("in.vif"), head() + para("one") + pictureFrame(epsiObject("vdepsi.1")) + para("two") +
                                  pictureFrame(epsiObject("outside.eps")) + para("three"));
  ASSERT_EQ(runKit("toil5", {"in.vif", "out.doc"}, d.path).status, 0);
  std::string doc = readFile(d.file("out.doc"));
  auto commas = [](std::string b) {
    for (char& c : b)
      if (c == ' ') c = ',';
    return b + "\n";
  };
  EXPECT_NE(doc.find(commas(boxA)), std::string::npos) << doc;
  EXPECT_NE(doc.find(commas(boxB)), std::string::npos);
  // The file is embedded unchanged, in chunks of 2048 bytes.
  EXPECT_NE(doc.find("(D0,2," + std::string(fileA.size() >= 2048 ? "2048" : "")), std::string::npos);
  EXPECT_NE(doc.find(fileA.substr(0, std::min<size_t>(fileA.size(), 2048))), std::string::npos);
  EXPECT_NE(doc.find("(D0,2,0000))"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(d.file("vdepsi.1")));
  EXPECT_TRUE(std::filesystem::exists(d.file("outside.eps")));
}

TEST(Toil5Pictures, EpsiChunksAndRasterRowsFillWords) {
  ScratchDir d;
  // An EPSI file of exactly one chunk, and 1-bit rasters 8 and 16 pixels wide
  // (rows of one byte get a filler, rows of two none).
  std::string eps = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 1 2 30 40\n";
  eps += std::string(2047 - eps.size(), '%') + "\n";
  writeFile(d.file("vdepsi.1"), eps);
  auto sunRaster = [](uint32_t width, const std::string& rows) {
    std::string s;
    for (uint32_t v : {0x59a66a95u, width, 2u, 1u, uint32_t(rows.size()), 1u, 0u, 0u})
      for (int shift = 24; shift >= 0; shift -= 8) s += char((v >> shift) & 0xFF);
    return s + rows;
  };
  writeFile(d.file("r8.ras"), sunRaster(8, std::string("\xF0\x00\x0F\x00", 4)));
  writeFile(d.file("r16.ras"), sunRaster(16, "\xF0\x0F\x0F\xF0"));
  writeFile(d.file("in.vif"), head() + para("a") + pictureFrame(epsiObject("vdepsi.1")) + para("b") +
                                  pictureFrame(imageObject("r8.ras", 8, 2)) + para("c") +
                                  pictureFrame(imageObject("r16.ras", 16, 2)) + para("d"));
  ASSERT_EQ(runKit("toil5", {"in.vif", "out.doc"}, d.path).status, 0);
  std::string doc = readFile(d.file("out.doc"));
  EXPECT_NE(doc.find("1,2,30,40\n"), std::string::npos) << doc;
  EXPECT_NE(doc.find("(D0,2,2048)\n" + eps + "\n   (D0,2,0000)))>"), std::string::npos) << doc;
  EXPECT_EQ(count(doc, "(D0,"), 2u);
  EXPECT_NE(doc.find("(X0,4,F0AA0FAA),"), std::string::npos) << doc;
  EXPECT_NE(doc.find("(X0,4,F00F0FF0),"), std::string::npos);
}

TEST(Toil5, CallOutsAndMicrodocuments) {
  auto callout = [](const std::string& before, const std::string& text) {
    return before + vifByte(0x53, 1) + point(0x56, 500, 500) + vifByte(0x53, 2) + text + vifByte(0x53, 0);
  };
  auto block = [](const std::string& text) {
    return vifByte(0x53, 3) + point(0x56, 0, 0) + point(0x57, 1000, 500) + vifByte(0x53, 2) + text +
           vifByte(0x53, 0);
  };
  Doc c = runWriter("toil5", head() + para("a") + pictureFrame(callout("", "")) + para("b") +
                                 pictureFrame(callout(rec16(0x59, -30), "Turned")) + para("c") +
                                 pictureFrame(callout(rec16(0x59, 0), "Flat")) + para("d"));
  ASSERT_EQ(c.status, 0) << c.out;
  // A call-out without text, and a rotated one, stay call-outs (-30 degrees
  // is 330, written as 30); an unrotated one with text is a text block.
  EXPECT_NE(c.text.find("(t14,2,0,,1.365,0.300,0,7,0,0,wst:timsps6,))>"), std::string::npos) << body(c.text);
  EXPECT_NE(c.text.find("(t14,2,0,,0.960,0.300,0,7,0,30,wst:timsps6,Turned))>"), std::string::npos);
  EXPECT_NE(c.text.find("(T15,2,12,,1.095,"), std::string::npos) << body(c.text);
  EXPECT_TRUE(holdsInOrder(c.text, {"Flat", "<End Text>))>"}));
  // A text block of line ends alone is left out; one that opens with a merge
  // field is written with it.
  Doc m = runWriter("toil5", head() + para("a") + pictureFrame(block("\r\n\r")) + para("b") +
                                 pictureFrame(block(vifByte(0xC0, 4) + "\r")) + para("c"));
  ASSERT_EQ(m.status, 0) << m.out;
  EXPECT_EQ(count(m.text, "(T15,"), 1u) << body(m.text);
  EXPECT_TRUE(holdsInOrder(m.text, {"b", "{#}", "<End Text>))>", "c"})) << body(m.text);
}

// ---- Documents of other formats through the driver ------------------------

namespace {

// A WordPerfect 6 document through the driver into Interleaf, read back.
struct Chain {
  int status, backStatus;
  std::string source, back, doc;
};

Chain wp6Chain(const std::string& wpd, const char* writer, const char* version, const char* reader) {
  KitChain c({"fromwp6", "toil5", "toil", "fromil5", "fromil", "tocode"});
  KitRun r = runKit("convdriver", {"-p", c.mods, "-im", "fromwp6", "-om", writer, "-ov", version, "-o", "out.doc", wpd},
                    c.d.path);
  KitRun s = runKit("fromwp6", {wpd, c.d.file("src.vif")}, c.d.path);
  KitRun b = runKit(reader, {"out.doc", "back.vif"}, c.d.path);
  runKit("tocode", {"src.vif", "src.txt"}, c.d.path);
  runKit("tocode", {"back.vif", "back.txt"}, c.d.path);
  (void)s;
  return {r.status, b.status, readFile(c.d.file("src.txt")), readFile(c.d.file("back.txt")),
          readFile(c.d.file("out.doc"))};
}

std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines)
    for (char ch : l)
      if (ch != ' ') s += ch;
  return s;
}

}  // namespace

class Wp6Documents : public ::testing::TestWithParam<const char*> {};

TEST_P(Wp6Documents, TextComesBackThroughBothWriters) {
  std::string wpd = std::string(KV_CORPUS) + "/wp6/" + GetParam();
  Chain now = wp6Chain(wpd, "toil5", "60", "fromil5");
  ASSERT_EQ(now.status, 0);
  ASSERT_EQ(now.backStatus, 0);
  EXPECT_EQ(now.doc.substr(0, 21), "<!OPS, Version = 8.3>");
  EXPECT_EQ(joined(textOf(now.back)), joined(textOf(now.source)));
  for (const char* r : {"FONTNAME", "TABLEFT", "TBLCELL", "FRAMETYP"})
    if (records(now.source, r)) {
      EXPECT_GT(records(now.back, r), 0u) << r;
    }
  Chain old = wp6Chain(wpd, "toil", "4.0ps", "fromil");
  ASSERT_EQ(old.status, 0);
  ASSERT_EQ(old.backStatus, 0);
  EXPECT_EQ(old.doc.substr(0, 21), "<!OPS, Version = 6.4>");
  EXPECT_EQ(joined(textOf(old.back)), joined(textOf(now.source)));
}

INSTANTIATE_TEST_SUITE_P(Wp6, Wp6Documents, ::testing::Values("text.wpd", "fonts.wpd", "tabs.wpd", "tables.wpd"),
                         [](const auto& info) {
                           std::string n = info.param;
                           return n.substr(0, n.find('.'));
                         });

TEST(Wp6Documents, NotesAndHeadersBecomeFootnotesAndPageHeaders) {
  Chain c = wp6Chain(std::string(KV_CORPUS) + "/wp6/notes.wpd", "toil5", "60", "fromil5");
  ASSERT_EQ(c.status, 0);
  ASSERT_GT(records(c.source, "FTNCONT"), 0u);
  EXPECT_NE(c.doc.find("<Autonum, Footnotes, 1"), std::string::npos);
  EXPECT_NE(c.doc.find("\"Footnote\""), std::string::npos);
  EXPECT_GT(records(c.back, "FTNCONT"), 0u);
  if (records(c.source, "HOFCONT")) {
    EXPECT_NE(c.doc.find("Page Header, Frame ="), std::string::npos);
    EXPECT_GT(records(c.back, "HOFCONT"), 0u);
  }
}

// A footnote through both Interleaf writers, back through their readers and on
// through the Dedir writer: the note is a note there whose text is its own
// paragraph (not a drawing of the note's frame), the Dedir reader takes the
// document, and the note's text comes back.
TEST(InterleafNotes, ReachTheDedirWriter) {
  const std::string stream = head() + vifByte(0xD6, 0) + "Text" + rec16(0x90, 1) + rec16(0x91, 1) +
                             para("The note.") + rec16(0x91, 0) + " goes on.\r";
  struct {
    const char *writer, *version, *reader;
  } chains[] = {{"toil5", "60", "fromil5"}, {"toil", "4.0ps", "fromil"}};
  for (const auto& c : chains) {
    SCOPED_TRACE(c.writer);
    ScratchDir d;
    writeFile(d.file("src.vif"), stream);
    ASSERT_EQ(runKit(c.writer, {"src.vif", "out.doc", "1", c.version}, d.path).status, 0);
    ASSERT_EQ(runKit(c.reader, {"out.doc", "back.vif"}, d.path).status, 0);
    KitRun kw = runKit("tokv4", {"back.vif", "out.kw"}, d.path);
    ASSERT_EQ(kw.status, 0) << kw.out;
    std::string dedir = readFile(d.file("out.kw"));
    size_t body = dedir.find("<start_footnote");
    ASSERT_NE(body, std::string::npos) << dedir;
    EXPECT_NE(dedir.find("<T \"The note.\"", body), std::string::npos) << dedir.substr(body);
    EXPECT_EQ(dedir.find("local_inset", body), std::string::npos) << dedir.substr(body);
    KitRun resave = runKit("docresave", {"out.kw", "resaved.kw"}, d.path);
    EXPECT_EQ(resave.status, 0) << resave.err;
    ASSERT_EQ(runKit("fromkv4", {"out.kw", "again.vif"}, d.path).status, 0);
    ASSERT_EQ(runKit("tocode", {"again.vif", "again.txt"}, d.path).status, 0);
    std::string again = readFile(d.file("again.txt"));
    size_t note = again.find("The note.");
    EXPECT_TRUE(note != std::string::npos && again.find("Text") < note && note < again.find(" goes on.")) << again;
  }
}

// Notes whose text comes without a paragraph start of its own (as the
// WordPerfect readers write them) through toil5 and back through fromil5: every
// note comes back as a note with its own tag, its text inside it, and the
// call-out is numbered once. Each note's text was written outside its frame
// with a stray "<End Text>" after it, every note was tagged "Foot1", and the
// text's autonumber and the note gave the call-out number twice ("Text11").
TEST(InterleafNotes, NotesWithoutAParagraphStartComeBack) {
  std::string stream = head() + para("Intro");
  for (int n = 1; n <= 3; ++n)
    stream += vifByte(0xD6, 0) + "Call" + std::to_string(n) + rec16(0x90, n) + rec16(0x91, n) + rec16(0x93, 2) +
              " Note " + std::to_string(n) + " text" + rec16(0x91, 0) + " after.\r";
  ScratchDir d;
  writeFile(d.file("src.vif"), stream);
  ASSERT_EQ(runKit("toil5", {"src.vif", "out.doc", "1", "60"}, d.path).status, 0);
  const std::string doc = readFile(d.file("out.doc"));
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(count(doc, "Tagname = \"Foot" + std::to_string(n) + "\""), 1u) << doc;
  ASSERT_EQ(runKit("fromil5", {"out.doc", "back.vif"}, d.path).status, 0);
  ASSERT_EQ(runKit("tocode", {"back.vif", "back.txt"}, d.path).status, 0);
  const std::string back = readFile(d.file("back.txt"));
  EXPECT_EQ(records(back, "FTNCONT  = 1}") + records(back, "FTNCONT  = 2}") + records(back, "FTNCONT  = 3}"), 3u)
      << back;
  EXPECT_EQ(back.find("End Text"), std::string::npos) << back;
  for (int n = 1; n <= 3; ++n) {
    const std::string k = std::to_string(n);
    size_t open = back.find("{FTNCONT  = " + k + "}"), text = back.find(" Note " + k + " text"),
           close = back.find("{FTNCONT  = #0}", open);
    EXPECT_TRUE(open < text && text < close) << k << "\n" << back;
  }
  KitRun kw = runKit("tokv4", {"back.vif", "out.kw"}, d.path);
  ASSERT_EQ(kw.status, 0) << kw.out;
  const std::string dedir = readFile(d.file("out.kw"));
  EXPECT_EQ(count(dedir, "<start_footnote"), 3u) << dedir;
  // The call-out's number is the note's alone: no autonumber field beside it.
  EXPECT_EQ(dedir.find("series \\\"Footnotes\\\""), std::string::npos) << dedir;
}

// A note's call-out number is superscript and its text and the text after it
// are not: through toil5 and fromil5 back into a Dedir document, only the
// number keeps a position of its own. The call-out's font change was kept in the
// paragraph's properties after the font went back to the paragraph's, so the
// text after the note (and the paragraph's statement) came back superscript,
// and the note's text, written after its number in the number's font, too.
TEST(InterleafNotes, TextAroundANoteKeepsItsPosition) {
  const std::string stream = head() + para("Intro") + vifByte(0xD6, 0) + "Text" + rec16(0x90, 1) + rec16(0x91, 1) +
                             rec16(0x93, 2) + " Note text" + rec16(0x91, 0) + " goes on." + "\r" + para("Next");
  ScratchDir d;
  writeFile(d.file("src.vif"), stream);
  ASSERT_EQ(runKit("toil5", {"src.vif", "out.doc", "1", "60"}, d.path).status, 0);
  ASSERT_EQ(runKit("fromil5", {"out.doc", "back.vif"}, d.path).status, 0);
  KitRun kw = runKit("tokv4", {"back.vif", "out.kw"}, d.path);
  ASSERT_EQ(kw.status, 0) << kw.out;
  const std::string dedir = readFile(d.file("out.kw"));
  auto statementOf = [&](const std::string& text) {
    size_t at = dedir.find("<T \"" + text);
    return at == std::string::npos ? std::string("(none)") : dedir.substr(at, dedir.find('>', at) - at);
  };
  for (const char* text : {"Text", " goes on.", " Note text", "Next"})
    EXPECT_EQ(statementOf(text).find("position"), std::string::npos) << statementOf(text) << "\n" << dedir;
  size_t ends = dedir.find("<P ", dedir.find("<T \" goes on."));
  ASSERT_NE(ends, std::string::npos) << dedir;
  EXPECT_EQ(dedir.substr(ends, dedir.find('>', ends) - ends).find("position"), std::string::npos) << dedir;
  // The number is superscript where it is called.
  EXPECT_NE(dedir.find("<T \"1\" size:6 position:3 >"), std::string::npos) << dedir;
}

// Headers and footers come back through toil5 and fromil5 with all their
// text: the text a header's contents begin with before any record (as
// fromwp5 writes them), the text after a frame in it, and a second header of
// a kind (WordPerfect's headers A and B of even pages, test5.wp), which goes
// on in the kind's frame. Contents given again (a header each section
// repeats) are written once.
TEST(InterleafHeaders, EveryHeaderTextComesBack) {
  auto hof = [](int kind, const std::string& contents) { return vifByte(0xA1, kind) + contents + vifByte(0xA1, 0); };
  const std::string equation = vifString(0x50, "At Anchor") + point(0x57, 2000, 400) + vifByte(0x51, 1) +
                               vifByte(0x53, 3) + vifByte(0x53, 2) + "c^2 = a^2 + b^2" + vifByte(0x53, 0) +
                               vifByte(0x51, 0) + vifByte(0x50, 0);
  const std::string stream = head() + hof(3, "header for even pages " + equation + " after the frame") +
                             para("Body one") + hof(3, "header b even pages") + hof(2, "Every foot") +
                             hof(2, "Every foot") + para("Body two");
  ScratchDir d;
  writeFile(d.file("src.vif"), stream);
  ASSERT_EQ(runKit("toil5", {"src.vif", "out.doc"}, d.path).status, 0);
  const std::string doc = readFile(d.file("out.doc"));
  EXPECT_EQ(count(doc, "Every foot"), 1u) << doc;  // one page footer
  ASSERT_EQ(runKit("fromil5", {"out.doc", "back.vif"}, d.path).status, 0);
  ASSERT_EQ(runKit("tocode", {"back.vif", "back.txt"}, d.path).status, 0);
  const std::string back = readFile(d.file("back.txt"));
  EXPECT_TRUE(holdsInOrder(back, {"{HOFCONT  = #2}", "Every foot", "{HOFCONT  = #0}", "{HOFCONT  = #3}",
                                  "header for even pages", "c^2 = a^2 + b^2", " after the frame",
                                  "header b even pages", "{HOFCONT  = #0}", "Body one", "Body two"}))
      << back;
  EXPECT_EQ(count(back, "Every foot"), 1u) << back;
}

// Dedir documents through fromkv4 into both writers and back through both
// readers: the text comes back (a first double quote is the open-quote
// character when read back).
class DedirDocuments : public ::testing::TestWithParam<const char*> {};

TEST_P(DedirDocuments, TextComesBack) {
  ScratchDir d;
  std::string kw = std::string(KV_DEDIR_DATA) + "/" + GetParam();
  ASSERT_EQ(runKit("fromkv4", {kw, "src.vif"}, d.path).status, 0);
  ASSERT_EQ(runKit("tocode", {"src.vif", "src.txt"}, d.path).status, 0);
  auto text = [&](const std::string& file) {
    std::string t = readFile(d.file(file));
    for (size_t at; (at = t.find("{\"$$$$$$$}")) != std::string::npos;) t.replace(at, 10, 1, '"');
    return joined(textOf(t));
  };
  std::string want = text("src.txt");
  ASSERT_FALSE(want.empty());
  struct {
    const char *writer, *version, *reader;
  } chains[] = {{"toil5", "60", "fromil5"}, {"toil", "4.0ps", "fromil"}};
  for (const auto& c : chains) {
    ASSERT_EQ(runKit(c.writer, {"src.vif", "out.doc", "1", c.version}, d.path).status, 0) << c.writer;
    ASSERT_EQ(runKit(c.reader, {"out.doc", "back.vif"}, d.path).status, 0) << c.reader;
    ASSERT_EQ(runKit("tocode", {"back.vif", "back.txt"}, d.path).status, 0);
    EXPECT_EQ(text("back.txt"), want) << c.writer;
  }
}

INSTANTIATE_TEST_SUITE_P(Dedir, DedirDocuments, ::testing::Values("rich.kw", "bodies-in.kw", "resaved.kw"),
                         [](const auto& info) {
                           std::string n = info.param;
                           n = n.substr(0, n.find('.'));
                           for (char& ch : n)
                             if (!isalnum(uint8_t(ch))) ch = '_';
                           return n;
                         });
