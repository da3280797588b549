// towp run as a program: WordPerfect 4.2 documents from streams built record
// by record, their codes checked byte by byte where the format fixes them,
// read back by libwpd's tools, wp2latex and the kit's own WordPerfect reader.
#include <algorithm>
#include <filesystem>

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
  int count = int(u8(b, at + 4)) * 128 + int(u8(b, at + 5));
  EXPECT_GE(count, 2000);
  EXPECT_TRUE(has(b, "\xE2 after."));
}

// A note's code as WordPerfect 4.2 writes it: the kind in the flag byte after
// E2 (2 for an endnote), then the number and the note's line count, each 14
// bits in two bytes of 7. wp2latex, told the file is WordPerfect 4.2, and the
// kit's reader take each note for what it is. (Left to guess, wp2latex takes
// a file with a date code for an older format whose notes carry their kind
// where these carry the line count.)
TEST(Towp, NoteCodesCarryTheirKindAndLineCount) {
  ScratchDir d;
  auto note = [](int kind, int lines, const std::string& text) {
    std::string s = vifByte(0x92, kind) + rec16(0x91, 1);
    for (int i = 0; i < lines; i++) s += para(text + " " + std::to_string(i));
    return s + rec16(0x91, 0);
  };
  std::string s = head() + vifByte(0xD6, 0) + "One" + note(0, 2, "Foot text") + " two" +
                  note(2, 1, "End text") + " three" + note(0, 130, "Long text") + ".\r";
  Doc doc = runWriter("towp", s, d, "out.wp");
  ASSERT_EQ(doc.status, 0) << doc.log;
  std::vector<size_t> opens;
  for (size_t at = doc.bytes.find('\xE2'); at != std::string::npos; at = doc.bytes.find('\xE2', at + 1)) {
    opens.push_back(at);
    at = doc.bytes.find('\xE2', at + 1);  // the note's closing code
    if (at == std::string::npos) break;
  }
  ASSERT_EQ(opens.size(), 3u);
  auto lines = [&](size_t at) { return int(u8(doc.bytes, at + 4)) * 128 + int(u8(doc.bytes, at + 5)); };
  EXPECT_EQ(u8(doc.bytes, opens[0] + 1), 0u);
  EXPECT_EQ(u8(doc.bytes, opens[1] + 1), 2u);
  EXPECT_EQ(u8(doc.bytes, opens[2] + 1), 0u);
  EXPECT_EQ(u8(doc.bytes, opens[1] + 7), 0xFFu);  // an endnote has a zero before FF
  EXPECT_EQ(lines(opens[2]) - lines(opens[0]), 128);
  for (size_t at : opens) EXPECT_LT(u8(doc.bytes, at + 5), 128u);
  runProgram("/usr/bin/wp2latex", {"-FORCEWP4.x", d.file("out.wp"), "-o", d.file("out.tex")}, d.path);
  std::string tex = readFile(d.file("out.tex"));
  EXPECT_TRUE(has(tex, "\\footnote{Foot text 0")) << tex;
  EXPECT_TRUE(has(tex, "\\endnote{End text 0")) << tex;
  EXPECT_TRUE(has(tex, "\\footnote{Long text 0")) << tex;
  ASSERT_EQ(runKit("fromwp", {"out.wp", "back.vif"}, d.path).status, 0);
  ASSERT_EQ(runKit("tocode", {"back.vif", "back.txt"}, d.path).status, 0);
  EXPECT_TRUE(holdsInOrder(readFile(d.file("back.txt")),
                           {"{FTNPOSIT = #0}", "Foot text 0", "{FTNPOSIT = #2}", "End text 0", "{FTNPOSIT = #0}",
                            "Long text 0"}));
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

// How many lines of a stream's listing are the given record.
size_t records(const std::string& listing, const std::string& code) {
  size_t n = 0;
  for (const std::string& l : textLines(listing)) n += l.rfind("{" + code, 0) == 0;
  return n;
}

// A real WordPerfect 4.2 document (wp2latex's torture test, with extended
// characters 0 to 31, headers, notes and every kind of tab) read by fromwp,
// written by towp and read again: the same text and the same characters.
TEST(Towp, RealDocumentComesBackThroughTheKitsReader) {
  const std::string doc = "/usr/share/doc/wp2latex/examples/torture4.wp";
  if (!std::filesystem::exists(doc)) GTEST_SKIP() << "wp2latex's examples are not installed";
  ScratchDir d;
  ASSERT_EQ(runKit("fromwp", {doc, "a.vif"}, d.path).status, 0);
  ASSERT_EQ(runKit("towp", {"a.vif", "b.wp"}, d.path).status, 0);
  ASSERT_EQ(runKit("fromwp", {"b.wp", "c.vif"}, d.path).status, 0);
  ASSERT_EQ(runKit("tocode", {"a.vif", "a.txt"}, d.path).status, 0);
  ASSERT_EQ(runKit("tocode", {"c.vif", "c.txt"}, d.path).status, 0);
  std::string first = readFile(d.file("a.txt")), back = readFile(d.file("c.txt"));
  EXPECT_GT(listedText(first).size(), 900u);
  EXPECT_EQ(listedText(back), listedText(first));
  EXPECT_EQ(records(first, "SPECIALC = #"), 32u);
  for (const char* r : {"SPECIALC = #", "FTNCONT", "HOFCONT", "TABCENTR"})
    EXPECT_EQ(records(back, r), records(first, r)) << r;
  // A header's margins are columns of the line, never past its end.
  for (const std::string& l : textLines(first)) EXPECT_EQ(l.find("MARGIN  = -"), std::string::npos) << l;
}

// A WordPerfect 5 document of the readers' fixtures through fromwp5 and towp,
// read again by fromwp: towp's run and the listing of what came back.
struct Trip {
  KitRun towp;
  std::string back;
};
Trip throughTowp(const std::string& wp5) {
  ScratchDir d;
  EXPECT_EQ(runKit("fromwp5", {std::string(KV_READERS_DATA) + "/" + wp5, "a.vif"}, d.path).status, 0);
  Trip t{runKit("towp", {"a.vif", "b.wp"}, d.path), ""};
  EXPECT_EQ(runKit("fromwp", {"b.wp", "c.vif"}, d.path).status, 0);
  EXPECT_EQ(runKit("tocode", {"c.vif", "c.txt"}, d.path).status, 0);
  t.back = readFile(d.file("c.txt"));
  return t;
}

// The WordPerfect 5 reader writes a note's text without a paragraph start:
// the note still opens at its text, and comes back as a note, not as text of
// the line it stands in.
TEST(Towp, NotesWithoutAParagraphStartStayNotes) {
  Trip t = throughTowp("notes.wp5");
  EXPECT_EQ(t.towp.status, 0) << t.towp.out << t.towp.err;
  EXPECT_EQ(records(t.back, "FTNCONT  = 1"), 1u) << t.back;
  EXPECT_EQ(records(t.back, "FTNCONT  = 2"), 1u) << t.back;
  // The endnote stays an endnote.
  EXPECT_TRUE(holdsInOrder(t.back, {"{FTNPOSIT = #2}", "End text.", "{FTNPOSIT = #0}", "Foot text."})) << t.back;
  std::vector<std::string> lines = textLines(t.back);
  auto line = [&](const std::string& text) { return std::find(lines.begin(), lines.end(), text) - lines.begin(); };
  // Each note's text stands between its opening and its end.
  for (const char* text : {"End text.", "Foot text."}) {
    ptrdiff_t at = line(text);
    ASSERT_LT(size_t(at), lines.size()) << text << t.back;
    ptrdiff_t open = at, close = at;
    while (open > 0 && lines[size_t(open)].rfind("{FTNCONT  = ", 0) != 0) open--;
    while (size_t(close) + 1 < lines.size() && lines[size_t(close)].rfind("{FTNCONT  = ", 0) != 0) close++;
    EXPECT_NE(lines[size_t(open)], "{FTNCONT  = #0}") << text;
    EXPECT_EQ(lines[size_t(close)], "{FTNCONT  = #0}") << text;
  }
}

// WordPerfect 4.2 has no tables: each cell's text is a line of its own, and
// the run says what was lost (24).
TEST(Towp, TablesAreWrittenAsTheirCellsLinesWithANote) {
  Trip t = throughTowp("tables.wp5");
  EXPECT_EQ(t.towp.status, 24);
  EXPECT_NE((t.towp.out + t.towp.err).find("A table was written as its cells' text, a line a cell"),
            std::string::npos)
      << t.towp.out << t.towp.err;
  std::vector<std::string> lines;
  for (const std::string& l : textLines(t.back))
    if (l[0] != '{') lines.push_back(l);
  EXPECT_EQ(lines, (std::vector<std::string>{"Before", "Wide", "Tall", "B2", "B3", "C2", "C3", "After"})) << t.back;
}

TEST(Towp, ANamedCharacterWithoutACodeIsWrittenByItsNameWithANote) {
  ScratchDir d;
  static const char stream[] = "\x00\xf0\x01\x16Price 20 \x00\xd1\x0c" "eurocurrency net\r";
  Doc doc = runWriter("towp", std::string(stream, sizeof stream - 1), d, "out.wp");
  EXPECT_EQ(doc.status, 24) << doc.log;
  EXPECT_TRUE(has(doc.bytes, "Price 20 {{eurocurrency}} net"));
  EXPECT_TRUE(has(doc.log, "The character \"eurocurrency\" has no code in this format: it was written as "
                           "\"{{eurocurrency}}\"."))
      << doc.log;
}

std::string words(int n) {
  std::string w;
  for (int i = 0; i < n; i++) w += " word" + std::to_string(i);
  return w;
}

std::string wp2latex(const std::string& stream) {
  ScratchDir d;
  Doc doc = runWriter("towp", stream, d, "out.wp");
  EXPECT_EQ(doc.status, 0) << doc.log;
  runProgram("/usr/bin/wp2latex", {"-force-WP4.x", d.file("out.wp"), "-o", d.file("out.tex")}, d.path);
  return readFile(d.file("out.tex"));
}

TEST(Towp, IndentsMoveFromStopToStopAndEndWithTheLine) {
  // A left indent of 12 columns past the margin: indent codes over the stops of
  // every fifth column, the end of the indent before the hard return.
  std::string s = head() + rec16(0x40, 1000) + para("Indented" + words(30)) + rec16(0x40, 0) + rec16(0x43, 1000) +
                  para("Hanging" + words(30)) + rec16(0x43, 0) + para("Plain");
  std::string b = towp(s);
  const std::string moves = bytes({0xCC, 10, 15, 0xCC, 0xCC, 15, 20, 0xCC, 0xCC, 20, 22, 0xCC});
  EXPECT_TRUE(has(b, moves + "Indented")) << b;
  EXPECT_TRUE(has(b, "word29" + bytes({0xDE, 22, 74, 0xDE, 0x0A})));
  // A hanging indent indents the rest and moves the first line back to the margin.
  EXPECT_TRUE(has(b, moves + bytes({0xC2, 2, 0xC2, 0xC2, 5, 0xC2, 0xC2, 5, 0xC2}) + "Hanging")) << b;
  EXPECT_TRUE(has(b, "\x0APlain\x0A"));
  std::string tex = wp2latex(s);
  EXPECT_TRUE(has(tex, "\\begin{indenting}")) << tex;
  EXPECT_TRUE(has(tex, "word29\n\\end{indenting}")) << tex;
}

TEST(Towp, ParagraphNumbersAndNamedStreams) {
  std::string s = head() + vifString(0x38, "ParaNum") + para(vifByte(0x38, 0) + " first") + vifByte(0x3A, 2) +
                  para(vifByte(0x38, 0) + " second") + vifByte(0x3A, 1) + para(vifByte(0x38, 0) + " third");
  std::string b = towp(s);
  // The level with 80 hex, the level's style (upper roman with ".": 16), then
  // each level's value less one.
  std::string first = bytes({0xEF, 0x80, 0x10}) + std::string(14, '\0') + "\xEF first";
  EXPECT_TRUE(has(b, first)) << b;
  EXPECT_TRUE(has(b, bytes({0xEF, 0x81, 0x12, 1, 0}) + std::string(12, '\0') + "\xEF second"));
  EXPECT_TRUE(has(b, bytes({0xEF, 0x80, 0x10, 1, 0, 1, 0}) + std::string(10, '\0') + "\xEF third"));
  EXPECT_TRUE(has(wp2latex(s), "\\thesection  first"));
  // Another stream's numbers are text: its first shown level, then the next.
  std::string t = towp(head() + vifString(0x38, "Steps") + para(vifByte(0x38, 0) + " one") +
                       para(vifByte(0x38, 0) + " two"));
  EXPECT_TRUE(has(t, "I. one\x0AII. two")) << t;
  // A definition of "ParaNum" is written with its start values.
  std::string d = towp(head() + vifString(0x39, "ParaNum") + vifByte(0x3A, 1) + vifByte(0x3B, 0) + rec16(0x3C, 3) +
                       vifByte(0x39, 0) + vifString(0x38, "ParaNum") + para(vifByte(0x38, 0) + " x"));
  size_t at = d.find('\xEE');
  ASSERT_NE(at, std::string::npos) << d;
  EXPECT_EQ(u8(d, at + 22), 5u);     // arabic with "." fits a plain outline
  EXPECT_EQ(u8(d, at + 23), 0x12u);  // the next level does not: upper letters with "."
  EXPECT_EQ(u8(d, at + 29), 2u);     // level 1 starts at 3
  EXPECT_EQ(u8(d, at + 43), 0xEEu);
  EXPECT_TRUE(has(d, bytes({0xEF, 0x80, 0x05, 2, 0})));
}

TEST(Towp, ColumnsProtectAndHyphenation) {
  std::string s = head() + para(vifByte(0x10, 2) + "Title" + vifByte(0x10, 0)) + para("Before") + vifByte(0x80, 1) +
                  rec16(0x82, 0) + rec16(0x83, 2500) + vifByte(0x80, 2) +
                  rec16(0x82, 3000) + rec16(0x83, 2500) + vifByte(0x80, 0) + rec16(0x81, 1) + "Left column.\r" +
                  rec16(0x81, 2) + "Right column.\r" + rec16(0x81, 0) + para("After.") + rec16(0x20, 720) +
                  para("Kept") + rec16(0x20, 0) + vifByte(0xD8, 0) + para("nohyph");
  std::string b = towp(s);
  size_t at = b.find('\xF3');
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(b.substr(at, 2), bytes({0xF3, 0}));
  EXPECT_EQ(b.substr(at + 50, 5), bytes({2, 10, 40, 46, 76}));
  EXPECT_EQ(b.substr(at + 99, 2), bytes({0xF3, 0x87}));
  EXPECT_TRUE(has(b, "Left column.\x0A\x0CRight column.\x0A\xAF" "After."));
  EXPECT_TRUE(has(b, bytes({0xEC, 0, 6, 0xEC}) + "Kept\x0A" + bytes({0xEC, 1, 6, 0xEC, 0x9E}) + "nohyph"));
  std::string tex = wp2latex(s);
  EXPECT_TRUE(has(tex, "\\begin{multicols}{2}")) << tex;
  EXPECT_TRUE(has(tex, "\\columnbreak")) << tex;
}

// The WordPerfect 5 reader starts a document's first paragraph only and ends
// each line with a return: a flush-right or centred part of such a line keeps
// its code, a frame's text stands on lines of its own with no empty line
// after it, and the text ends with its own last return.
TEST(Towp, LinesAfterAReturnKeepTheirAlignmentAndFramesTheirLines) {
  auto frame = [](const std::string& text) {
    return vifByte(0x50, 1) + vifByte(0x53, 3) + vifByte(0x53, 2) + text + vifByte(0x53, 0) + vifByte(0x50, 0);
  };
  const std::string s = head() + vifByte(0xD6, 0) + "First\r" + "Flush" + vifByte(0x4E, ' ') + vifByte(0x4F, 7) +
                        "right" + vifByte(0x4F, 3) + "\r" + vifByte(0x4F, 2) + "Centred" + vifByte(0x4F, 3) + "\r" +
                        "Before box" + frame("In the box") + "After box\r" + "X" + frame("Y") + "\rZ\r";
  ScratchDir d;
  ASSERT_EQ(runWriter("towp", s, d, "out.wp").status, 0);
  const std::string b = readFile(d.file("out.wp"));
  EXPECT_TRUE(has(b, "Flush\xC4\x0A")) << b;
  EXPECT_TRUE(has(b, "\xC3\x00")) << b;
  EXPECT_EQ(b.substr(b.size() - 3), "\nZ\n");
  EXPECT_EQ(runProgram("/usr/bin/wpd2text", {d.file("out.wp")}, d.path).out,
            "First\nFlushright\nCentred\nBefore box\nIn the box\nAfter box\nX\nY\nZ\n");
  ASSERT_EQ(runKit("fromwp", {"out.wp", "back.vif"}, d.path).status, 0);
  ASSERT_EQ(runKit("tocode", {"back.vif", "back.txt"}, d.path).status, 0);
  EXPECT_TRUE(holdsInOrder(readFile(d.file("back.txt")),
                           {"Flush", "{ALIGNTYP = #7}", "right", "{ALIGNTYP = #2}", "Centred", "Before box"}));
  // A stream with no text is still a document: one return.
  EXPECT_EQ(towp(head()), "\n");
}

TEST(Towp, NotesAndCallOutsKeepTheTextAroundThem) {
  // A bold note inside plain text: its bold comes after the note's opening
  // codes, and the text after the note is plain again.
  std::string b = towp(head() + vifByte(0xD6, 0) + "Text" + rec16(0x91, 1) + vifByte(0x10, 2) + para("bold note") +
                       rec16(0x91, 0) + vifByte(0x10, 0) + " after.\r");
  EXPECT_TRUE(has(b, "\x8D\x9D" "bold note")) << b;
  EXPECT_TRUE(has(b, "\xE2 after.\x0A")) << b;
  // The text of a box in a frame is kept; a frame of kind 5 is left out whole.
  std::string s = head() + para(vifByte(0x10, 2) + "Before" + vifByte(0x10, 0)) + vifByte(0x50, 1) + vifByte(0x4F, 2) + vifByte(0x53, 1) +
                  para("In the box") + vifByte(0x53, 0) + vifByte(0x50, 0) + vifByte(0x50, 1) + vifByte(0x5E, 5) +
                  para("Dropped") + vifByte(0x50, 0) + para("After");
  std::string f = towp(s);
  EXPECT_TRUE(has(f, "In the box")) << f;
  EXPECT_FALSE(has(f, "Dropped"));
  EXPECT_FALSE(has(f, "\xC3")) << "an alignment inside the frame is not the text's";
  ScratchDir d;
  ASSERT_EQ(runWriter("towp", s, d, "out.wp").status, 0);
  std::string text = runProgram("/usr/bin/wpd2text", {d.file("out.wp")}, d.path).out;
  EXPECT_TRUE(has(text, "Before\nIn the box\n")) << text;
}

// Margins past the column grid (a damaged stream's negative or huge values,
// as towp-tab-index-neg.vif has one) are held on it: at its start or its end,
// a right margin not past the left one the default; a tab after them finds its
// stops inside the tab set, where a column left of the grid indexed it at -127.
TEST(Towp, MarginsOffTheGridAreHeldOnIt) {
  for (int v : {-30000, 30000}) {
    SCOPED_TRACE(v);
    std::string b = towp(head() + rec16(0x64, v) + rec16(0x65, -v) + para(rec16(0x70, 1000) + "abc"));
    const int left = v < 0 ? 0 : 250, right = v < 0 ? 250 : 74;
    EXPECT_TRUE(has(b, bytes({0xC0, 10, 74, left, right, 0xC0}))) << b;
    EXPECT_TRUE(has(b, "abc"));
  }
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
