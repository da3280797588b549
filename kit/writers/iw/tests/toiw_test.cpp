// toiw run as a program: streams built record by record become PageScript
// documents in both dialects; the statements, the text stream and the TIFF
// files of the rasters are checked.
#include <filesystem>

#include <gtest/gtest.h>

#include "iwtestutil.h"

using namespace iwtest;

namespace {

// Fonts in hundredths of a point, everything else in twips.
std::string head() { return vifHead(5) + vifByte(0x00, 7) + vifByte(0x01, 4); }

KitRun toiw(const ScratchDir& d, const std::string& stream, const std::string& version = "",
            const std::string& out = "memo.iw") {
  writeFile(d.file("in.vif"), stream);
  std::vector<std::string> args{"in.vif", out};
  if (!version.empty()) args.insert(args.end(), {"1", version});
  return runKit("toiw", args, d.path);
}

std::string body(const std::string& doc) {
  size_t at = doc.find("asciitextstream");
  return at == std::string::npos ? "" : doc.substr(at);
}

TEST(Toiw, DialectsWriteTheirVersionAndVocabulary) {
  struct Case {
    const char* arg;
    const char* first;
    const char* face;
    const char* stream;
    const char* profile;
  } cases[] = {{"", "14 pgscriptver", "(timesroman) DefTypeFace", "2 asciitextstream", "MASTER_PAGE 0 3 TextPolygon"},
               {"14", "14 pgscriptver", "DefHyphenationOn", "2 asciitextstream", "LOCKED_OBJECT"},
               {"101", "103 pgscriptver", "(Times-Roman) DefTypeFace", "3 asciitextstream", "(IslandWrite 2.x)"},
               {"108", "104 pgscriptver", "DefNormalHyphenationOn", "3 asciitextstream", "EndProfile"},
               {"120", "104 pgscriptver", "100 DefTypeColor", "3 asciitextstream", "BeginProfile"}};
  for (const Case& c : cases) {
    ScratchDir d;
    KitRun r = toiw(d, head() + para("Hello <world>.") + para("Second"), c.arg);
    ASSERT_EQ(r.status, 0) << c.arg << r.err;
    std::string doc = readFile(d.file("memo.iw"));
    EXPECT_EQ(doc.substr(0, strlen(c.first)), c.first) << c.arg;
    EXPECT_TRUE(piecesInOrder(doc, {"(*default) DefParaResource", c.face, "(@default) DefTypeResource", c.stream,
                                   "<*default><@default>Hello <la>world<ra>.", "Second", "<textstream_end>",
                                   c.profile, "pgscriptdone"}))
        << c.arg << "\n"
        << doc;
    if (std::string(c.arg) >= "1" && strlen(c.arg) == 3)
      EXPECT_NE(doc.find("Hello <la>world<ra>.<eop>"), std::string::npos) << doc;
    else
      EXPECT_NE(doc.find("Hello <la>world<ra>.\n\nSecond"), std::string::npos) << doc;
  }
}

TEST(Toiw, DefaultTypeResourceTakesThreeLines) {
  ScratchDir d;
  ASSERT_EQ(toiw(d, head() + para("x")).status, 0);
  EXPECT_NE(readFile(d.file("memo.iw"))
                .find("100 DefSpaceEx 100 DefCharEx 1 DefHyphenationOn 0 DefTypeColor \n"
                      "(timesroman) DefTypeFace MEDIUM DefTypeAttr 10 DefPointSize \n"
                      "USE_POINTSIZE DefSetSize (@default) DefTypeResource \n"),
            std::string::npos);
}

TEST(Toiw, SizesFacesAndAttributes) {
  struct Case {
    std::string records, version, want;
  } cases[] = {
      {rec16(0x12, 1200), "", "<12 cs>"},
      {rec16(0x12, 80), "", "<4 cs>"},
      {rec16(0x12, 9000), "", "<72 cs>"},
      {vifByte(0x01, 1) + rec16(0x12, 1400), "", "<@default>x"},  // font unit 1: no change
      // In sizes of 1200 / n: a size of one byte, its text right behind it, and
      // one of four bytes, whose first two are the size.
      {vifByte(0x01, 6) + vifRecord(0x12, "\x64"), "", "<12 cs>"},
      {vifByte(0x01, 6) + vifRecord(0x12, std::string("\x64\x00\x01\x00", 4)), "", "<12 cs>"},
      {vifString(0x11, "ITC Bookman"), "", "<(souvenir) cf>"},
      {vifString(0x11, "Arial"), "", "<(palatino) cf>"},
      {vifString(0x11, "Arial"), "108", "<(Palatino) cf>"},
      {vifString(0x11, "symbol"), "", "<(palatino) cf>"},
      {vifString(0x11, "\x09"), "", "<(souvenir) cf>"},
      {vifString(0x11, "\x09"), "108", "<(Helvetica) cf>"},
      {vifByte(0x10, 3), "", "<bolditalic cfa>"},
      {vifByte(0x10, 2), "108", "<1 bo><0 it>"},
      {vifByte(0x30, 3), "", "<SUB script>"},
      // A size with another change, either before the other.
      {vifByte(0x30, 3) + rec16(0x12, 1400), "", "<14 cs><SUB script>"},
      {rec16(0x12, 1400) + vifByte(0x30, 3), "", "<14 cs><SUB script>"},
      {vifByte(0xB0, 2), "", "<DOUBLE underline>"},
      {vifByte(0xB1, 1), "", "<ON st>"},
  };
  for (const Case& c : cases) {
    ScratchDir d;
    ASSERT_EQ(toiw(d, head() + vifByte(0xD6, 0) + c.records + "x\r", c.version).status, 0);
    std::string b = body(readFile(d.file("memo.iw")));
    EXPECT_NE(b.find(c.want + (c.want.back() == 'x' ? "" : "x")), std::string::npos) << c.want << "\n" << b;
  }
}

// A text run writes every type change since the run before: one set back to
// the value written, one that a frame's end restores (a face among them, behind
// a change of another field), and faces that a named or numbered character
// changes for its own sake.
TEST(Toiw, TextRunsWriteEveryTypeChange) {
  struct Case {
    std::string records, want;
  } cases[] = {
      {rec16(0x12, 1400) + "a" + rec16(0x12, 1000) + "b", "<14 cs>a<SIZE type_rev>b"},
      // Between words of a longer run, as most type changes come.
      {"some words " + vifByte(0x10, 2) + "bold" + vifByte(0x10, 0) + " and more words",
       "some words <bold cfa>bold<FAMATTR type_rev> and \nmore words"},
      // Behind the change, what ends a run: a character written as a name, a
      // stop written as itself, a character of its own, another record, the
      // paragraph's end.
      {"one " + vifByte(0x10, 2) + "<two>" + vifByte(0x10, 0) + ". three",
       "one <bold cfa><la>two<ra><FAMATTR type_rev>. three"},
      {"one " + vifByte(0x10, 2) + ".two" + vifByte(0x10, 0) + " three", "one <bold cfa>.two<FAMATTR type_rev> three"},
      {"one " + vifByte(0x10, 2) + "\x0Btwo" + vifByte(0x10, 0) + " three",
       "one <bold cfa><endash>two<FAMATTR type_rev> three"},
      {"one " + vifByte(0x10, 2) + rec16(0x12, 1400) + "two" + vifByte(0x10, 0) + " three",
       "one <14 cs><bold cfa>two<FAMATTR type_rev> three"},
      {"one two " + vifByte(0x10, 2), "one two <bold cfa>\n"},
      {rec16(0x12, 1400) + "a" + vifByte(0x50, 1) + rec16(0x12, 1800) + "b" + vifByte(0x50, 0) + "c",
       "<14 cs>a<18 cs>b<14 cs>c"},
      {vifString(0x11, "Symbol") + "a" + vifByte(0x50, 1) + vifString(0x11, "Courier") + "b" + vifByte(0x10, 2) +
           "c" + vifByte(0x50, 0) + "d",
       "<(symbol) cf>a<(courier) cf>b<bold cfa>c<(symbol) cf>\n<FAMATTR type_rev>d"},
      {vifString(0x11, "Symbol") + "a" + vifString(0xD1, "alpha") + "b",
       "<(symbol) cf>a<(palatino) cf><alpha><(symbol) cf>\nb"},
      {vifString(0x11, "Zapf Dingbats") + "a" + vifByte(0xD1, 65) + "b",
       "<(zapfdingbats) cf>a<(zapfdingbats) 65 specialsymbol>\nb\n"},
  };
  for (const Case& c : cases) {
    ScratchDir d;
    ASSERT_EQ(toiw(d, head() + para(c.records)).status, 0);
    std::string b = body(readFile(d.file("memo.iw")));
    EXPECT_NE(b.find("<@default>" + c.want), std::string::npos) << c.want << "\n" << b;
  }
}

TEST(Toiw, NamedAndNumberedCharacters) {
  struct Case {
    std::string records, version, want;
  } cases[] = {
      {vifString(0xD1, "bulletsmall"), "", "<bullet>"},
      {vifString(0xD1, "scissor"), "", "<(zapfdingbats) 34 specialsymbol>"},
      {vifString(0xD1, "scissor"), "108", "<(ZapfDingbats) 34 specialsymbol>"},
      {vifString(0xD1, "linehor"), "", "<endash>"},
      {vifString(0xD1, "alpha"), "", "<alpha>"},
      {vifString(0xD1, "qqq"), "", "{{qqq}}"},
      {vifByte(0xD1, 65), "", "<65 sym>"},
      {std::string("a\xE9") + "b", "", "ab"},
      {std::string("\x03"), "", "<em>"},
      {vifByte(0xC0, 0), "", "<page_num n.>"},
      {vifByte(0xC0, 3), "108", "<(/) 6 (/) 6 1 1 1 1 TRUE printdatetime>, <(:) 6 0 FALSE printdatetime>"},
      {vifByte(0xC0, 1), "18", "<AMERICAN 1 printdatetime>"},
  };
  for (const Case& c : cases) {
    ScratchDir d;
    ASSERT_EQ(toiw(d, head() + para(c.records), c.version).status, 0);
    std::string b = body(readFile(d.file("memo.iw")));
    EXPECT_NE(b.find(c.want), std::string::npos) << c.want << "\n" << b;
  }
}

TEST(Toiw, SpacingRulersAndTabs) {
  ScratchDir d;
  // 100 points of space before with 12-point lines: three blank lines, then 64.
  std::string s = head() + rec16(0x24, 2000) + vifByte(0xD6, 0) + "a\r";
  // A paragraph whose tab stops equal the resource's: the ruler reverts.
  s += vifByte(0x78, 1) + rec16(0x70, 0) + rec16(0x70, 720) + rec16(0x70, 2160) + rec16(0x70, 3600) +
       rec16(0x70, 5040) + rec16(0x70, 6480) + rec16(0x70, 7920) + rec16(0x70, 9360) + rec16(0x70, 10800) +
       vifByte(0x78, 0);
  s += vifByte(0xD6, 0) + "b\r";
  // A new ruler, and a tab with no stop beyond the position.
  s += vifByte(0x78, 1) + rec16(0x71, 3000) + vifByte(0x78, 0) + vifByte(0xD6, 0) + "c" + rec16(0x70, 3000) +
       "d" + rec16(0x70, 100) + "e\r";
  ASSERT_EQ(toiw(d, s).status, 0);
  std::string b = body(readFile(d.file("memo.iw")));
  EXPECT_NE(b.find("\n\n\n\n\n\n<64 ABSLEAD bpl>a"), std::string::npos) << b;
  EXPECT_NE(b.find("<0 0 0 0 TAB_LEFT 100 1 0 TAB_RIGHT 3000 1 "), std::string::npos) << b;
  EXPECT_NE(b.find("ruler>"), std::string::npos) << b;
  EXPECT_NE(b.find("c<tab>d e"), std::string::npos) << b;
}

TEST(Toiw, EachParagraphLooksAheadForItsOwnTabs) {
  // One after another: no tab records; a stop after text; a fill and a stop
  // before any text; a stop inside a hanging indent after text, then before
  // it (only that one moves the first line); two stops with text and a fill
  // between them.
  ScratchDir d;
  const std::string start = vifByte(0xD6, 0);
  std::string s = head() + para("a") + start + "b " + rec16(0x70, 3000) + "c\r" + start + vifByte(0x77, '.') +
                  rec16(0x70, 4000) + "d\r" + rec16(0x43, 1440) + start + "e" + rec16(0x70, 720) + "f\r" + start +
                  rec16(0x70, 720) + "g\r" + start + "h" + rec16(0x70, 5000) + "i" + vifByte(0x77, '-') +
                  rec16(0x71, 6000) + "j\r";
  ASSERT_EQ(toiw(d, s).status, 0);
  std::string b = body(readFile(d.file("memo.iw")));
  EXPECT_TRUE(piecesInOrder(b, {"<*default><@default>a\n", " 0 TAB_LEFT 3000 1 ", "ruler>\nb ", " 46 TAB_LEFT 4000 1 ",
                                "ruler>\n<tab>", "<0 1440 0 0 TAB_LEFT", "ruler>\ne<tab>f", "<0 1440 720 0 TAB_LEFT",
                                "ruler>\ng", " TAB_LEFT 3560 1 ", " 45 TAB_RIGHT 4560 1 ", "ruler>\nh"}))
      << b;
}

// A stop past the nine of the defaults, in two paragraphs: the ruler is
// written once, and each tab to it steps over every stop on the way.
TEST(Toiw, AStopPastTheDefaultsIsKeptFromParagraphToParagraph) {
  ScratchDir d;
  const std::string start = vifByte(0xD6, 0);
  ASSERT_EQ(toiw(d, head() + start + "a" + rec16(0x70, 12000) + "b\r" + start + "c" + rec16(0x70, 12000) + "d\r").status,
            0);
  std::string b = body(readFile(d.file("memo.iw")));
  std::string tabs;
  for (int i = 0; i < 9; ++i) tabs += "<tab>";
  EXPECT_TRUE(piecesInOrder(b, {" 10800 1 0 TAB_LEFT 12000 1 ", "ruler>\na" + tabs + "b\n\nc" + tabs + "d"})) << b;
}

TEST(Toiw, RevertedRulerWritesOnlyTheRevertCommand) {
  ScratchDir d;
  std::string s = head() + vifByte(0x78, 1) + rec16(0x71, 3000) + vifByte(0x78, 0) + para("a") + vifByte(0x78, 1);
  for (int p : {0, 720, 2160, 3600, 5040, 6480, 7920, 9360, 10800}) s += rec16(0x70, p);
  s += vifByte(0x78, 0) + para("b");
  ASSERT_EQ(toiw(d, s).status, 0);
  std::string b = body(readFile(d.file("memo.iw")));
  EXPECT_TRUE(piecesInOrder(b, {"ruler>", "a", "<RULER para_rev>", "b"})) << b;
}

TEST(Toiw, FormatsBecomeResources) {
  ScratchDir d;
  std::string s = head() + vifString(0xE0, "\x01 (Head 1)") + vifByte(0x4F, 2) + rec16(0x12, 1800) +
                  vifByte(0xE0, 0) + vifString(0xE1, " (Head 1)") + para("Title");
  ASSERT_EQ(toiw(d, s).status, 0);
  std::string doc = readFile(d.file("memo.iw"));
  EXPECT_NE(doc.find("CENTER DefJustifyFlags"), std::string::npos) << doc;
  EXPECT_NE(doc.find("(*Head_1_) DefParaResource"), std::string::npos) << doc;
  EXPECT_NE(doc.find("18 DefPointSize"), std::string::npos) << doc;
  EXPECT_NE(doc.find("(@Head_1_) DefTypeResource"), std::string::npos) << doc;
  EXPECT_NE(body(doc).find("<*Head_1_><@Head_1_>"), std::string::npos) << doc;
}

// A call of a format not yet defined finds nothing; the same call right after
// the definition finds it, and so does one after a call of another name.
TEST(Toiw, AFormatCalledAgainAfterItsDefinitionIsFound) {
  ScratchDir d;
  auto call = [](const char* name) { return vifString(0xE1, name); };
  std::string s = head() + call("*late") + para("before") + vifString(0xE0, "\x01*late") + rec16(0x12, 1800) +
                  vifByte(0xE0, 0) + call("*late") + para("after") + call("*other") + para("between") +
                  call("*late") + para("again");
  ASSERT_EQ(toiw(d, s).status, 0);
  std::string b = body(readFile(d.file("memo.iw")));
  EXPECT_GT(b.find("<*late>"), b.find("before")) << b;
  EXPECT_TRUE(piecesInOrder(b, {"before", "<*late>", "after", "between", "<*late>again"})) << b;
}

// A format's name is written as it stands, a line end in it too: the text
// behind it breaks its line at the first blank from column 65 on, counted from
// the name's last line end, in a short name and in one past 32 bytes. Names
// alike in their first 32 bytes are still told apart.
TEST(Toiw, FormatNamesWithLineEndsAndLongNames) {
  const std::string alike(33, 'L');
  struct Case {
    std::string name;
    size_t column;  // behind the type resource's name
  } cases[] = {{"Head\nTwo", 4}, {alike + "\nAB", 3}, {"N", 8}};
  std::string odd, even;  // blanks at the odd bytes, at the even ones
  for (int i = 0; i < 50; ++i) odd += "a ", even += " a";
  for (const Case& c : cases)
    for (const std::string& text : {odd, even}) {
      ScratchDir d;
      const std::string s = head() + vifString(0xE0, "\x01" + c.name) + vifByte(0xE0, 0) + vifString(0xE1, c.name) +
                            para(text) + vifString(0xE0, "\x01" + alike + "x") + rec16(0x12, 1800) + vifByte(0xE0, 0) +
                            vifString(0xE1, alike + "x") + para("x") + vifString(0xE1, alike + "y") + para("y") +
                            vifString(0xE1, alike + "x") + para("z");
      ASSERT_EQ(toiw(d, s).status, 0);
      std::string b = body(readFile(d.file("memo.iw")));
      const std::string called = "<*" + c.name + "><@" + c.name + ">";
      // The first blank at column 65 or later.
      size_t blank = 65 - c.column;
      if (text[blank] != ' ') ++blank;
      EXPECT_NE(b.find(called + text.substr(0, blank + 1) + "\n" + text.substr(blank + 1, 4)), std::string::npos)
          << c.name << "\n" << b;
      EXPECT_TRUE(piecesInOrder(b, {"<*" + alike + "x>", "x", "y", "<*" + alike + "x>", "z"})) << b;
      EXPECT_EQ(b.find("<*" + alike + "y>"), std::string::npos) << b;  // never defined
    }
}

TEST(Toiw, TheTwentyFifthResourceFallsBackToCodes) {
  ScratchDir d;
  std::string s = head();
  for (int i = 0; i < 26; ++i) {
    std::string name = "*p" + std::to_string(i);
    s += vifString(0xE0, "\x01" + name) + rec16(0x12, 1000 + 100 * i) + vifByte(0xE0, 0);
  }
  for (int i = 0; i < 26; ++i) s += vifString(0xE1, "*p" + std::to_string(i)) + para("t");
  KitRun r = toiw(d, s);
  ASSERT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("SunWrite para resource limit exceeded by *p23, not saved."), std::string::npos) << r.out;
  std::string doc = readFile(d.file("memo.iw")), b = body(doc);
  EXPECT_NE(b.find("<*p22>"), std::string::npos);
  EXPECT_EQ(b.find("<*p23>"), std::string::npos) << b;
  // Stored but never used, with the count reached: not written; called the
  // other way round, the last ones stored are those written.
  EXPECT_NE(doc.find("(*p22) DefParaResource"), std::string::npos);
  EXPECT_EQ(doc.find("(*p25) DefParaResource"), std::string::npos);
  std::string reversed = s.substr(0, s.find(vifString(0xE1, "*p0")));
  for (int i = 25; i >= 0; --i) reversed += vifString(0xE1, "*p" + std::to_string(i)) + para("t");
  ASSERT_EQ(toiw(d, reversed).status, 0);
  doc = readFile(d.file("memo.iw"));
  EXPECT_NE(doc.find("(*p25) DefParaResource"), std::string::npos);
  EXPECT_EQ(doc.find("(*p0) DefParaResource"), std::string::npos);
}

// The resources come before the body but are written as the whole body leaves
// them: a margin, a frame's, a callout's or a note's end that restores one, or
// a definition that comes behind a long body (past the first megabyte) shows in
// them.
TEST(Toiw, ResourcesAreWrittenAsTheWholeBodyLeavesThem) {
  std::string text;
  for (int i = 0; i < 15000; ++i) text += vifString(0xE1, "*body") + para("words of a long body, paragraph after paragraph");
  const std::string defined = vifString(0xE0, "\x01*body") + vifByte(0xE0, 0) + text;
  const std::string margin = rec16(0x64, 2880);  // 1440 past the default
  struct Case {
    const char* what;
    std::string stream;
    std::vector<std::string> resources;
  } cases[] = {
      {"a margin behind the body", defined + margin + para("end"),
       {"1440 DefLeftIndent 0 DefRightIndent 1440 DefFirstIndent", "(*body) DefParaResource"}},
      {"a frame's end restoring the margin", margin + defined + vifByte(0x50, 1) + rec16(0x64, 1440) + para("in") +
           vifByte(0x50, 0) + para("end"),
       {"1440 DefLeftIndent 0 DefRightIndent 1440 DefFirstIndent", "(*body) DefParaResource"}},
      {"a callout's end restoring the margin", margin + defined + vifByte(0x53, 1) + rec16(0x64, 1440) + para("in") +
           vifByte(0x53, 0) + para("end"),
       {"1440 DefLeftIndent 0 DefRightIndent 1440 DefFirstIndent", "(*body) DefParaResource"}},
      {"a note's end restoring the margin", margin + defined + vifByte(0x91, 1) + rec16(0x64, 1440) + para("in") +
           vifByte(0x91, 0) + para("end"),
       {"1440 DefLeftIndent 0 DefRightIndent 1440 DefFirstIndent", "(*body) DefParaResource"}},
      {"a definition behind the body", defined + vifString(0xE0, "\x01*late") + vifByte(0xE0, 0) + para("end"),
       {"(*body) DefParaResource", "(*late) DefParaResource"}},
  };
  for (const Case& c : cases) {
    ScratchDir d;
    ASSERT_EQ(toiw(d, head() + c.stream).status, 0) << c.what;
    std::string doc = readFile(d.file("memo.iw"));
    std::string resources = doc.substr(0, doc.find("asciitextstream"));
    std::vector<std::string> want{"(*default) DefParaResource"};
    want.insert(want.end(), c.resources.begin(), c.resources.end());
    EXPECT_TRUE(piecesInOrder(resources, want)) << c.what;
    EXPECT_TRUE(piecesInOrder(body(doc), {"<*body>words", "end"})) << c.what;
  }
}

TEST(Toiw, RastersBecomeTiffObjects) {
  if (!haveTools()) GTEST_SKIP() << "netpbm missing";
  ScratchDir d;
  makeFile(d.path, "a.ras", "pbmmake -g 40 20 | pnmtorast -standard");
  makeFile(d.path, "b.ras", "pgmramp -lr 30 10 | pgmtoppm red-blue | pnmtorast -standard");
  std::string s = head() + para("before") + rasterFrame("a.ras") + para("between") + rasterFrame("b.ras") +
                  rasterFrame("missing.ras");
  KitRun r = toiw(d, s, "108", "abc.iw");
  EXPECT_EQ(r.status, 24);  // the document lands, the raster it could not convert is named
  EXPECT_NE(r.err.find("missing.ras (12)"), std::string::npos) << r.err;
  EXPECT_TRUE(tiffShowsRaster(d.path, "abc___01.tif", "a.ras"));
  EXPECT_TRUE(tiffShowsRaster(d.path, "abc___02.tif", "b.ras"));
  std::string doc = readFile(d.file("abc.iw"));
  EXPECT_TRUE(piecesInOrder(doc, {"0 (%default) 2 DefPage", "0 (%default) 3 DefPage", "<textstream_end>",
                                 "POLY_OBJECT POLY_TIFF | DefPolyType", "(abc___01.tif) GraphicFile",
                                 "5 DefGraphHandle", "(2) 0 4 GraphicPolygon", "1 DefGraphDepth 5 DefGraphTIFF",
                                 "(abc___02.tif) GraphicFile", "7 DefGraphHandle", "(3) 0 6 GraphicPolygon",
                                 "8 DefGraphDepth 7 DefGraphTIFF", "pgscriptdone"}))
      << doc;
}

// The rasters are converted after the text where the count found them: a
// stream without a frame ends at once with no graphics, and one whose only
// frame comes last still has it converted.
TEST(Toiw, RastersWhereTheCountFoundThem) {
  if (!haveTools()) GTEST_SKIP() << "netpbm missing";
  ScratchDir d;
  makeFile(d.path, "a.ras", "pbmmake -g 40 20 | pnmtorast -standard");
  KitRun r = toiw(d, head() + para("only text") + para("more text"), "108", "none.iw");
  EXPECT_EQ(r.status, 0) << r.err;
  std::string doc = readFile(d.file("none.iw"));
  EXPECT_TRUE(piecesInOrder(doc, {"only text", "<textstream_end>", "pgscriptdone"})) << doc;
  EXPECT_EQ(doc.find("GraphicFile"), std::string::npos);
  r = toiw(d, head() + para("text first") + para("and more") + rasterFrame("a.ras"), "108", "last.iw");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(tiffShowsRaster(d.path, "last__01.tif", "a.ras"));
  EXPECT_NE(readFile(d.file("last.iw")).find("(last__01.tif) GraphicFile"), std::string::npos);
}

// A Unicode run ("A", then U+2014, whose bytes hold no 00, then U+0100) before,
// between and inside the text around the frames: its 00 bytes start no record, and
// the rasters after it are converted as the ones before.
TEST(Toiw, RastersAfterAUnicodeRun) {
  if (!haveTools()) GTEST_SKIP() << "netpbm missing";
  ScratchDir d;
  makeFile(d.path, "a.ras", "pbmmake -g 40 20 | pnmtorast -standard");
  makeFile(d.path, "b.ras", "pgmramp -lr 30 10 | pgmtoppm red-blue | pnmtorast -standard");
  const std::string run = vifByte(0x16, 1) + le16('A') + le16(0x2014) + le16(0x0100) + le16(0);
  const std::vector<std::pair<std::string, std::string>> cases{
      {"first", head() + para("x") + run + para("y") + rasterFrame("a.ras") + rasterFrame("b.ras")},
      {"second", head() + para("x") + rasterFrame("a.ras") + run + para("y") + rasterFrame("b.ras")},
  };
  for (const auto& [name, stream] : cases) {
    KitRun r = toiw(d, stream, "108", name + ".iw");
    EXPECT_EQ(r.status, 0) << name << r.err;
    std::string stem = name + std::string(6 - name.size(), '_');
    EXPECT_TRUE(tiffShowsRaster(d.path, stem + "01.tif", "a.ras")) << name;
    EXPECT_TRUE(tiffShowsRaster(d.path, stem + "02.tif", "b.ras")) << name;
    std::string doc = readFile(d.file(name + ".iw"));
    EXPECT_TRUE(piecesInOrder(doc, {"<textstream_end>", "(" + stem + "01.tif) GraphicFile",
                                    "(" + stem + "02.tif) GraphicFile", "pgscriptdone"}))
        << name << doc;
  }
  // A run whose end is missing takes the frames behind it for characters: error 4
  // and no document from either program, never a document without its rasters.
  // A run ended by the stream's last two bytes is whole.
  // The frame up to its raster's name, behind an odd byte where it would end the
  // run with a 00 00 unit.
  std::string tail = vifByte(0x50, 1) + vifByte(0x5E, 2) + rec16(0x52, 1) + vifString(0x5F, "a.ras");
  for (size_t i = 0; i + 1 < tail.size(); i += 2)
    if (tail[i] == 0 && tail[i + 1] == 0) {
      tail = "B" + tail;
      break;
    }
  for (size_t i = 0; i + 1 < tail.size(); i += 2) ASSERT_FALSE(tail[i] == 0 && tail[i + 1] == 0);
  const std::string open = head() + para("x") + vifByte(0x16, 1) + le16('A') + tail;
  for (const char* prog : {"toiw", "toiff"}) {
    std::filesystem::remove(d.file("cut.x"));
    writeFile(d.file("cut.vif"), open);
    KitRun r = runKit(prog, {"cut.vif", "cut.x"}, d.path);
    EXPECT_EQ(r.status, 4) << prog;
    EXPECT_NE(r.err.find("error 4: problem while reading source file"), std::string::npos) << prog << r.err;
    EXPECT_FALSE(std::filesystem::exists(d.file("cut.x"))) << prog;
    EXPECT_FALSE(std::filesystem::exists(d.file("cut___01.tif"))) << prog;
  }
  KitRun r = toiw(d, head() + rasterFrame("a.ras") + para("x") + run, "108", "whole.iw");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(tiffShowsRaster(d.path, "whole_01.tif", "a.ras"));
}

TEST(Toiw, SideFilesOfTheChainMoveOthersAreCopied) {
  ScratchDir d;
  writeFile(d.file("vdimage.1"), "chain");
  writeFile(d.file("keep.pic"), "mine");
  writeFile(d.file("document.001.rf"), "taken");
  std::string s = head() + para("x") + vifByte(0x5E, 9) + vifString(0x5F, "vdimage.1") + vifByte(0x5E, 1) +
                  vifString(0x5F, "keep.pic");
  ASSERT_EQ(toiw(d, s, "", "documents.iw").status, 0);
  EXPECT_EQ(readFile(d.file("documen.001.ps")), "chain");
  EXPECT_FALSE(std::filesystem::exists(d.file("vdimage.1")));
  EXPECT_EQ(readFile(d.file("keep.pic")), "mine");
  EXPECT_EQ(readFile(d.file("documen.001.rf")), "mine");
  EXPECT_EQ(readFile(d.file("document.001.rf")), "taken");
}

TEST(Toiw, BadStreamsGiveTheirCodes) {
  ScratchDir d;
  EXPECT_EQ(toiw(d, "not a stream").status, 8);
  EXPECT_FALSE(std::filesystem::exists(d.file("memo.iw")));
  writeFile(d.file("in.vif"), "\x01\x02\x03");
  EXPECT_EQ(runKit("toiff", {"in.vif", "p.x"}, d.path).status, 8);
  // Streams cut anywhere end with a code or a document, never a crash.
  std::string full = head() + vifString(0xE0, "\x01*a") + vifByte(0xE0, 0) + para("text") +
                     vifString(0xD1, "bullet") + rasterFrame("none.ras") + para("end");
  for (size_t cut = 4; cut < full.size(); cut += 3) {
    KitRun r = toiw(d, full.substr(0, cut));
    EXPECT_LT(r.status, 128) << cut;
  }
}

}  // namespace
