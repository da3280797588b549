// fromfr5 run as a program: hand-written MIF documents through the driver into
// the stream that tocode lists, the edge cases of the lexer, the catalogs, the
// objects and the pages as tables, the refusals of other files, bad input, and
// chains into documents that libwpd and the suite's own reader read back.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit_test_util.h"
#include "mif_test_util.h"
#include "mifr.h"
#include "prog_util.h"

namespace {

struct Listing {
  int status;
  std::string text, err;
};

// The document through the driver into tocode's listing; option "2" appends the
// master pages.
Listing listDoc(const std::string& doc, const std::string& option = "") {
  KitChain c({"fromfr5", "tocode"});
  writeFile(c.d.file("in.mif"), doc);
  std::vector<std::string> args = {"-p", c.mods, "-im", "fromfr5", "-om", "tocode", "-o", "out.txt"};
  if (!option.empty()) args.insert(args.end(), {"-io", option});
  args.push_back("in.mif");
  KitRun r = runKit("convdriver", args, c.d.path);
  return {r.status, readFile(c.d.file("out.txt")), r.out + r.err};
}

Listing listFixture(const std::string& name) { return listDoc(readFile(std::string(KV_TEST_DATA) + "/" + name)); }

const std::string kHead = "<MIFFile 5.00>\n";

const std::vector<std::string> kReadArgs = {"in.mif", "out.vif", "0"};

// A reader's run's status, then the stream it left in its directory.
std::string statusAndStream(const KitRun& r, const std::string& dir) {
  return std::to_string(r.status) + "\n" + readFile(dir + "/out.vif");
}

// The document through a reader: its status, then its stream.
std::string streamThrough(const char* prog, const std::string& doc) {
  ScratchDir d;
  writeFile(d.file("in.mif"), doc);
  return statusAndStream(runKit(prog, kReadArgs, d.path), d.path);
}

// The document through fromfr5 alone.
std::string streamOf(const std::string& doc) { return streamThrough("fromfr5", doc); }

// The document of head, a comment of pad bytes and then body.
std::string paddedDoc(const std::string& head, const std::string& body, size_t pad) {
  return head + "#" + std::string(pad, 'x') + "\n" + body;
}

// The document of head, a comment of pad bytes and then body, through prog.
std::string paddedStream(const char* prog, const std::string& head, const std::string& body, size_t pad) {
  return streamThrough(prog, paddedDoc(head, body, pad));
}

// The first input buffer's limit lies some 15 KB in: the start of body, whose
// first `span` bytes are the part looked at, moved from before that limit to
// past it a byte at a time, gives the stream want. The runs of a batch of
// paddings go a few at a time, each in a folder of its own in one scratch
// directory (a folder made and removed in a small directory costs far less
// than one in a crowded /tmp).
void expectAlikeAcrossFirstLimit(const char* prog, const std::string& head, const std::string& body, size_t span,
                                 const std::string& want) {
  const size_t limitAt = 15359 - head.size() - 2, batch = 256;
  for (size_t first = limitAt - span - 8; first < limitAt + 8; first += batch) {
    const size_t end = std::min(first + batch, limitAt + 8);
    ScratchDir d;
    std::vector<std::string> cwds;
    for (size_t pad = first; pad < end; ++pad) {
      cwds.push_back(d.file(std::to_string(pad)));
      std::filesystem::create_directory(cwds.back());
      writeFile(cwds.back() + "/in.mif", paddedDoc(head, body, pad));
    }
    const std::vector<KitRun> runs = runKitIn(prog, kReadArgs, cwds);
    for (size_t pad = first; pad < end; ++pad)
      EXPECT_EQ(statusAndStream(runs[pad - first], cwds[pad - first]), want) << prog << " " << pad;
  }
}

// The stream of a flow read the fast way (loop) equals that of the same flow
// left to the statements' walk (walked), holds each of the texts, and stays so
// wherever the first buffer's end falls in the flow.
void expectLoopAsWalked(const char* prog, const std::string& head, const std::string& loop, const std::string& walked,
                        std::initializer_list<const char*> texts) {
  const std::string want = paddedStream(prog, head, walked, 0);
  for (const char* text : texts) EXPECT_NE(want.find(text), std::string::npos) << prog << " " << text;
  EXPECT_EQ(paddedStream(prog, head, loop, 0), want) << prog;
  expectAlikeAcrossFirstLimit(prog, head, loop, loop.size(), want);
}

// A body page with one text rectangle (ID 1, 6.5 by 9 inches) and a flow that
// fills it with the given paragraphs.
std::string onePage(const std::string& paras, const std::string& before = "") {
  return kHead + before +
         "<Page <PageType BodyPage> <PageSize 8.5\" 11.0\">\n"
         " <TextRect <ID 1> <ShapeRect 1.0\" 1.0\" 6.5\" 9.0\">>>\n"
         "<TextFlow <Para <ParaLine <TextRectID 1>>>\n" +
         paras + ">\n";
}

// A paragraph of one string; inline statements may come before it in its line.
std::string para(const std::string& text, const std::string& before = "") {
  return "<Para <ParaLine " + before + "<String `" + text + "'>>>\n";
}

// A catalog format whose right indent, block size and font size the records show.
std::string catalogFormat(const std::string& tag, const std::string& props) {
  return "<PgfCatalog <Pgf <PgfTag `" + tag + "'> " + props + ">>\n";
}

TEST(Fromfr5, StreamHeadAndStartFormats) {
  Listing l = listDoc(onePage(para("x")));
  ASSERT_EQ(l.status, 0) << l.err;
  std::vector<std::string> got = textLines(l.text);
  const std::vector<std::string> head = {
      "{IPROGNUM = #43}", "{SUPPORT  = #2}",  "{SUPPORT  = #6}",  "{SUPPORT  = #0}",
      "{DEFUNITS = #2}",  "{FONTUNIT = #4}",  "{LINEUNIT = #7}",  "{PAGEUNIT = #2}",
      "{TABSUNIT = #2}",  "{INDTUNIT = #2}",  "{MVERSION = \"3.5.09.01.99\"}", "{PAGEPROP = #27}"};
  ASSERT_GE(got.size(), head.size() + 1);
  EXPECT_EQ(std::vector<std::string>(got.begin() + 1, got.begin() + 1 + long(head.size())), head);
  // Without a catalog the three start formats are defined all the same.
  EXPECT_TRUE(holdsInOrder(l.text, {"{FORMDEF  = \"Vd_Body\"}", "{ALIGNTYP = #3}", "{FORMDEF  = \"Header\"}",
                                    "{TABCENTR = 3250}", "{TABRIGHT = 6500}", "{FORMDEF  = \"Footer\"}",
                                    "{FORMCALL = \"Vd_Body\"}", "{PARSTART = #0}", "x", "{CR$$$$$$}"}));
}

// The text fixture: catalogs, document, variables, a master page and two body
// pages, footnotes, references, markers.
TEST(Fromfr5, TextFixtureRecords) {
  Listing l = listFixture("text.mif");
  ASSERT_EQ(l.status, 0) << l.err;
  const std::vector<std::vector<std::string>> runs = {
      // The autonumber series ahead of every format and text of the body.
      {"{PAGEPROP = #27}", "{ANUMDEF  = \"AN_H\"}", "{ANUMLEV  = #1}", "{ANUMSYM  = #0}", "{ANUMDEF  = #0}",
       "{FORMDEF  = \"Vd_Body\"}"},
      // Tab stops: a left stop with a blank leader, a decimal stop on a comma.
      {"{FORMDEF  = \"Body\"}", "{TABDEF   = #1}", "{TABFILL  = #32}", "{TABLEFT  = 1500}", "{TABFILL  = #46}",
       "{TABCOMMA = 4000}", "{TABDEF   = #0}", "{FONTNAME = \"Times\"}", "{NORMLSPC = 280}",
       "{ENDBLSPC = 120}", "{FORMDEF  = #0}"},
      // The catalog's own colour, bold Helvetica 14.
      {"{FORMDEF  = \"Heading\"}", "{FONTNAME = \"Helvetica\"}", "{FONTSIZE = 1400}", "{FONTATTR = #2}",
       "{COLOR    = TEXT_ R00, Gff, B7f}", "{FORMDEF  = #0}"},
      {"{FORMDEF  = \"Bullet\"}", "{LBLKIND  = 0}", "{HANGIND  = 250}", "{FORMDEF  = #0}"},
      {"{CFMTDEF  = \"Emphasis\"}", "{FONTATTR = #1}", "{UNDERSCR = #1}", "{CFMTDEF  = #0}"},
      // Document: two-sided, first page left, change bar left of the column.
      {"{PAGEHIGH = 11000}", "{PAGEWIDE = 8500}", "{TMARGIN  = 1000}", "{BMARGIN  = 10000}", "{LMARGIN  = 1000}",
       "{RMARGIN  = 7500}", "{PNUMFORM = #0}", "{FIRSTPG  = 1}", "{FIRSTPG  = #2}", "{PAGEPROP = #17}"},
      // First body page; the heading writes its number from the series.
      {"{SECTION  = #1}", "{TMARGIN  = 900}", "{SECTION  = #0}", "{FORMCALL = \"Heading\"}", "{PARSTART = #0}",
       "{ANUMBER  = \"AN_H\"}", "{ANUMLEV  = #1}", "{ANUMVAL  = #1}", "1.", "{ANUMVAL  = #0}",
       "{ANUMBER  = #0}", " Introduction", "{CR$$$$$$}"},
      // A character format and back; the footnote's own paragraph in place.
      {"Plain text with", "{CFMTCALL = \"Emphasis\"}", "emphasis", "{CFMTCALL = #0}", " and a note",
       "{FTNREFER = 1}", "{FTNCONT  = 1}", "{FORMCALL = \"Body\"}", "A footnote.", "{CR$$$$$$}",
       "{FTNCONT  = 0}", ".", "{CR$$$$$$}"},
      // A hex escape, a tab, a hard return, a user variable and a short date.
      {"Caf", "{SPECIALC = \"eacute\"}", " au lait", "{TABFILL  = #32}", "{TABLEFT  = 1500}", "1,5",
       "{LF$$$$$$}Made by Dedir on", "{DATESEP  = #47}", "{DATEFORM = #6}", "{MERGTYPE = #1}"},
      // The bullet as text in its character format, then an index entry.
      {"{FORMCALL = \"Bullet\"}", "{FONTNAME = \"Courier\"}", "{SPECIALC = \"bullet\"}", "{FONTNAME = \"Helvetica\"}",
       "{INDEXTOK = #1: \"Coffee\"}", "{INDEXTOK = #1: \"milk\"}", "{INDEXTOK = #4: \"c\"}", "{INDEXTOK = #0}",
       "Indexed entry"},
      // A reference target, a reference and a link to another document.
      {"{X_REF    = \"target1\"}", "{X_REF    = #1}", "{X_REF    = #0}", "See", "{X_REF    = \"target1\"}",
       "{X_REF    = #2}", "{X_REF    = #13}", "{X_REF    = #29}", "{X_REF    = #30}", "{XREFCONT = #1}", "page 1",
       "{XREFCONT = #0}", "{X_REF    = #0}", "{HYPERTXT = \"other.fm\"}", "{HYPERTXT = #3}", "{HYPERTXT = #12}",
       "{HYPTCONT = #1}", " elsewhere", "{HYPTCONT = #0}", "{HYPERTXT = #0}"},
      // Second body page: three columns at 0, 2166 and 4332 inside 6.5 inches.
      {"{SECTION  = #1}", "{COLCLR   = #0}", "{COLDEF   = #1}", "{COLPOSIT = 0}", "{COLWIDTH = 1916}",
       "{COLDEF   = #2}", "{COLPOSIT = 2166}", "{COLDEF   = #3}", "{COLPOSIT = 4332}", "{COLDEF   = #0}",
       "{FORMCALL = \"Heading\"}", "{COLCONT  = #1}", "{PCOLUMN  = #3}", "{PGUTTER  = 250}", "2.", " Columns",
       "Text in three columns.", "{COLCONT  = #0}"},
  };
  for (const auto& run : runs) EXPECT_TRUE(holdsInOrder(l.text, run));
  // Master pages stay out without option 2.
  EXPECT_EQ(l.text.find("Master text"), std::string::npos);
  EXPECT_LT(l.text.find("{ANUMDEF  = #0}"), l.text.find("{PARSTART = #0}"));
}

// A frame anchored in the text of a frame's text rectangle is not converted: a
// note says so, the run ends with 24, and the rest of the text is written.
TEST(Fromfr5, FrameAnchoredInAFramesTextIsNoted) {
  std::string frames;
  for (int k = 1; k <= 2; k++)
    frames += " <Frame\n  <ID " + std::to_string(k) + ">\n  <ShapeRect 0.0\" 0.0\" 4.0\" 1.0\">\n"
              "  <FrameType Below>\n  <TextRect\n   <ID " + std::to_string(100 + k) +
              ">\n   <ShapeRect 0.1\" 0.1\" 3.8\" 0.8\">\n  >\n >\n";
  auto flow = [](const std::string& rect, const std::string& text, const std::string& frame) {
    return "<TextFlow\n <Para\n  <ParaLine\n   <TextRectID " + rect + ">\n   <String `" + text + "'>\n" +
           (frame.empty() ? "" : "   <AFrame " + frame + ">\n") + "  >\n >\n>\n";
  };
  std::string doc = "<MIFFile 7.00>\n<AFrames\n" + frames + ">\n<Page\n <PageType BodyPage>\n <PageSize 8.5\" 11.0\">\n"
                    " <TextRect\n  <ID 7>\n  <ShapeRect 1.0\" 1.0\" 6.5\" 9.0\">\n >\n>\n" +
                    flow("7", "Body text.", "1") + flow("101", "Level 1.", "2") + flow("102", "Level 2.", "");
  EXPECT_EQ(streamThrough("fromfr5", doc).substr(0, 3), "24\n");
  // The driver passes the note on as its report and goes on with the chain.
  Listing l = listDoc(doc);
  EXPECT_NE(l.err.find("REPORT from program \"fromfr5\":\n\nA frame anchored in the text of a frame is left out."),
            std::string::npos)
      << l.err;
  EXPECT_TRUE(holdsInOrder(l.text, {"Body text.", "{FRAMETYP = #1}", "Level 1.", "{FRAMETYP = #0}"})) << l.text;
  // The frame referred to from the body alone loses nothing.
  std::string one = doc.substr(0, doc.find("<TextFlow")) + flow("7", "Body text.", "1") + flow("101", "Level 1.", "");
  EXPECT_EQ(streamThrough("fromfr5", one).substr(0, 2), "0\n");
}

// The graphics fixture: one frame with an object of each kind, an inline frame,
// and the first frame referred to twice.
TEST(Fromfr5, GraphicsFixtureRecords) {
  Listing l = listFixture("graphics.mif");
  ASSERT_EQ(l.status, 0) << l.err;
  const std::vector<std::vector<std::string>> runs = {
      // The frame below the line, centred, cropped.
      {"Before the figure.", "{FRAMETYP = #1}", "{ALIGNTYP = #10}", "{ALIGNTYP = #2}", "{ANCHTYPE = #2}",
       "{VERTREF  = #2}", "{HORIZREF = #2}", "{PAGEPROP = #5}", "{GRPOINT  = X:0, Y:0}",
       "{GRSIZE   = X:4000, Y:2000}", "{CLIPPING = #1}", "{WRAP     = #3}", "{GROUPTYP = #1}"},
      // A quarter arc from 12 o'clock clockwise.
      {"{GRCLOSED = #3}", "{LINEPROP = #2}", "{GRPOINT  = X:1000, Y:1000}", "{GRSIZE   = X:500, Y:500}",
       "{GRSCALE  = X:0, Y:90}", "{GRROTATE = 0}", "{GRTHICK  = 8L}", "{EOLSTYLE = X:0, Y:0}"},
      // The arc of 360 degrees as an ellipse of three points.
      {"{GROBJECT = #1}", "{GRCLOSED = #1}", "{LINEPROP = #2}", "{GRPOINT  = X:2000, Y:1000}",
       "{GRPOINT  = X:2500, Y:1000}", "{GRPOINT  = X:2000, Y:500}"},
      // The triangle: its last point equals its first, no further closing point.
      {"{GRPOINT  = X:100, Y:1900}", "{GRPOINT  = X:600, Y:1200}", "{GRPOINT  = X:1100, Y:1900}",
       "{GRPOINT  = X:100, Y:1900}", "{GROBJECT = #0}"},
      // The smoothed polyline: an open spline with filled heads at both ends.
      {"{LINEPROP = #2}", "{EOLSTYLE = X:5, Y:5}", "{GRPOINT  = X:1500, Y:1500}", "{GRPOINT  = X:1500, Y:1500}",
       "{GRPOINT  = X:2000, Y:1000}", "{GRPOINT  = X:2500, Y:1500}", "{GRPOINT  = X:2500, Y:1500}",
       "{GRCLOSED = #0}", "{GROBJECT = #0}", "{LCAP_VAL = #1}", "{PATTERN  = #17}", "{GRPOINT  = X:1500, Y:1500}",
       "{LCAP_VAL = #0}", "{LCAP_VAL = #1}", "{GRPOINT  = X:2500, Y:1500}", "{LCAP_VAL = #0}"},
      // The red rectangle, then the rounded one with its radius cut to 200.
      {"{COLOR    = FILL_ Raa, G00, B00}", "{GRPOINT  = X:3000, Y:1000}", "{GRPOINT  = X:3500, Y:1500}",
       "{GRCLOSED = #4}", "{GRPOINT  = X:100, Y:100}", "{GRSIZE   = X:1000, Y:400}", "{GRSIZE   = X:200, Y:200}"},
      // The centred text line and the equation's placeholder.
      {"{CALLOUT  = #1}", "{GRPOINT  = X:2000, Y:1800}", "{ALIGNTYP = #2}", "{FONTNAME = \"Helvetica\"}",
       "{FONTSIZE = 1000}", "{CALLOUT  = #2}", "Figure 1", "{CALLOUT  = #0}", "{CALLOUT  = #1}",
       "{GRPOINT  = X:3000, Y:1700}", "{CALLOUT  = #2}", "<Math?>", "{CALLOUT  = #0}", "{GROUPTYP = #0}",
       "{FRAMETYP = #0}"},
      // The inline frame keeps its baseline offset; a pen draws its border.
      {"An inline", "{FRAMETYP = #1}", "{ALIGNTYP = #8}", "{ANCHTYPE = #1}", "{HORIZREF = #0}",
       "{GRPOINT  = X:0, Y:50}", "{WRAP     = #4}", "{GRPOINT  = X:25, Y:25}", "{GRPOINT  = X:475, Y:225}",
       "{FRAMETYP = #0}", " box, and frame 1 again:"},
  };
  for (const auto& run : runs) EXPECT_TRUE(holdsInOrder(l.text, run));
  // Frame 1 once although referred to twice; the rectangle across the crop box
  // left out (the red one and the inline frame's two are the only rectangles).
  EXPECT_EQ(countOf(l.text, "{FRAMETYP = #1}"), 2u);
  EXPECT_EQ(l.text.find("{GRPOINT  = X:3900, Y:1900}"), std::string::npos);
  // The equation's placeholder is noted as content left out: the reader's run
  // fails with 24, and the driver reports the note.
  EXPECT_NE(l.err.find("An equation is left out: a placeholder stands in its place."), std::string::npos) << l.err;
  EXPECT_EQ(streamThrough("fromfr5", readFile(std::string(KV_TEST_DATA) + "/graphics.mif")).substr(0, 3), "24\n");
}

// One case of the syntax: a document and the lines its listing must hold in
// order (or must not hold).
struct Case {
  const char* name;
  std::string doc;
  std::vector<std::string> want;
  std::string absent = "";
};

class Syntax : public ::testing::TestWithParam<Case> {};

TEST_P(Syntax, ListingHoldsTheRecords) {
  const Case& c = GetParam();
  Listing l = listDoc(c.doc);
  ASSERT_EQ(l.status, 0) << l.err;
  EXPECT_TRUE(holdsInOrder(l.text, c.want));
  if (!c.absent.empty()) {
    EXPECT_EQ(l.text.find(c.absent), std::string::npos) << l.text;
  }
}

std::string rindents(std::initializer_list<const char*> values) {
  std::string doc = kHead + "<PgfCatalog\n";
  int i = 0;
  for (const char* v : values) doc += "<Pgf <PgfTag `r" + std::to_string(i++) + "'> <PgfRIndent " + v + ">>\n";
  return doc + ">\n";
}

// A frame in the AFrames section, referred to from the page's text.
std::string framed(const std::string& objects, const std::string& frame = "<ShapeRect 0\" 0\" 3\" 2\">") {
  return onePage("<Para <ParaLine <String `x'> <AFrame 1>>>\n",
                 "<AFrames <Frame <ID 1> <Pen 15> <FrameType Below> " + frame + "\n" + objects + ">>\n");
}

// Two body pages (rectangles 1 and 2, in that order of Page statements, their
// numbers the other way round) and a flow for them.
std::string twoPages(const std::string& flow) {
  return kHead +
         "<Page <PageType BodyPage> <PageNum `2'> <PageSize 8.5\" 11\">\n"
         " <TextRect <ID 1> <ShapeRect 1\" 1\" 6.5\" 9\">>>\n"
         "<Page <PageType BodyPage> <PageNum `1'> <PageSize 8.5\" 11\">\n"
         " <TextRect <ID 2> <ShapeRect 1\" 1\" 6.5\" 9\">>>\n"
         "<TextFlow\n" + flow + ">\n";
}

// A page with two plain text rectangles of the given heights (measures within
// two thousandths of an eighth of an inch snap to it, so two rectangles make
// any sum) and a rectangle beside them.
std::string textAndGraphic(const std::string& first, const std::string& second) {
  return kHead + "<Page <PageType BodyPage> <PageSize 8.5\" 11\">\n <TextRect <ID 1> <ShapeRect 1\" 1\" 6.5\" " +
         first + ">>\n <TextRect <ID 2> <ShapeRect 1\" 5\" 6.5\" " + second +
         ">>\n <Rectangle <ShapeRect 1\" 8\" 2\" 1\">>>\n"
         "<TextFlow <Para <ParaLine <TextRectID 1> <String `words'>>>\n"
         " <Para <ParaLine <TextRectID 2> <String `more'>>>>\n";
}

// Side heads 1.5 inches wide with a gap of 0.25: a side head of text and one
// of a frame become frames beside the text; the body moves over by 1750 and
// loses the tab stop left of its indents (the one at 1000).
const char* const kSideHeads =
    "<MIFFile 5.00>\n"
    "<PgfCatalog\n"
    " <Pgf <PgfTag `Side'> <PgfPlacementStyle SideheadTop> <PgfFont <FTag `'> <FSize 12 pt>> <PgfLeading 2 pt>>\n"
    " <Pgf <PgfTag `Body'> <PgfPlacementStyle Normal> <PgfLIndent 0.25\"> <PgfFIndent 0.5\"> <PgfNumTabs 2>\n"
    "  <TabStop <TSX 1.0\"> <TSType Left>> <TabStop <TSX 3.0\"> <TSType Left>>>>\n"
    "<AFrames <Frame <ID 4> <Pen 15> <ShapeRect 0\" 0\" 1\" 0.5\"> <FrameType Inline>"
    " <Rectangle <ShapeRect 0.1\" 0.1\" 0.5\" 0.2\">>>>\n"
    "<Page <PageType BodyPage> <PageSize 8.5\" 11\"> <TextRect <ID 1> <ShapeRect 1\" 1\" 6.5\" 9\">>>\n"
    "<TextFlow <TFSideheads Yes> <TFSideheadPlacement Left> <TFSideheadWidth 1.5\"> <TFSideheadGap 0.25\">\n"
    " <Para <PgfTag `Side'> <ParaLine <TextRectID 1> <String `Aside'>>>\n"
    " <Para <PgfTag `Body'> <ParaLine <String `Body text'>>>\n"
    " <Para <PgfTag `Side'> <ParaLine <AFrame 4>>>\n"
    " <Para <PgfTag `Body'> <ParaLine <String `After'>>>>\n";

const Case kCases[] = {
    // Within 2 thousandths of an eighth of an inch a measure snaps to it.
    {"EighthOfAnInchSnap", rindents({"0.878\"", "0.876\"", "0.877\"", "0.999\"", "1.002 in", "11.97 pt"}),
     {"{RBLKIND  = 878}", "{RBLKIND  = 875}", "{RBLKIND  = 875}", "{RBLKIND  = 1000}", "{RBLKIND  = 1000}",
      "{RBLKIND  = 166}"}},
    {"HalfPointSnap",
     kHead + catalogFormat("a", "<PgfFont <FTag `'> <FSize 11.97 pt>>") +
         catalogFormat("b", "<PgfFont <FTag `'> <FSize 11.98 pt>>"),
     {"{FORMDEF  = \"a\"}", "{FONTSIZE = 1197}", "{FORMDEF  = \"b\"}", "{FONTSIZE = 1200}"}},
    // Each unit, with and without a blank before it, a quoted measure, none, and
    // blanks and line ends between a number and its inch mark.
    {"UnitsAfterNumbers",
     rindents({"2.54 cm", "25.4mm", "6 pc", "72 pt", "`2\"'", "3", "-1.5\"", "10 dd", "1 cc", "1\t\"", "2 \n \""}),
     {"{RBLKIND  = 1000}", "{RBLKIND  = 1000}", "{RBLKIND  = 1000}", "{RBLKIND  = 1000}", "{RBLKIND  = 2000}",
      "{RBLKIND  = 3000}", "{RBLKIND  = -1500}", "{RBLKIND  = 148}", "{RBLKIND  = 178}", "{RBLKIND  = 1000}",
      "{RBLKIND  = 2000}"}},
    // A word after a number that is no unit goes with the number (the measure in
    // the document's units), and the statements after it keep their levels.
    {"AWordThatIsNoUnitGoesWithItsNumber", rindents({"1 zz", "2ZZ", "3 point", "4"}),
     {"{RBLKIND  = 1000}", "{RBLKIND  = 2000}", "{RBLKIND  = 3000}", "{RBLKIND  = 4000}"}},
    // The first and last letters of either case, with and without a blank.
    {"AWordOfAnyLetterGoesWithItsNumber", rindents({"1a", "2 A", "3z", "4 Z", "5"}),
     {"{RBLKIND  = 1000}", "{RBLKIND  = 2000}", "{RBLKIND  = 3000}", "{RBLKIND  = 4000}", "{RBLKIND  = 5000}"}},
    // Ucm: a bare 2.54 is one inch; an explicit unit wins.
    {"UnitsStatement", kHead + "<Units Ucm>\n" + rindents({"2.54", "0.5\""}).substr(kHead.size()),
     {"{RBLKIND  = 1000}", "{RBLKIND  = 500}"}},
    {"IntegersRoundOnTheFirstFraction",
     kHead + catalogFormat("a", "<PgfBlockSize 2.5>") + catalogFormat("b", "<PgfBlockSize 2.4>"),
     {"{FORMDEF  = \"a\"}", "{WIDOWLIM = #3}", "{FORMDEF  = \"b\"}", "{WIDOWLIM = #2}"}},
    // 8a and its blank are the letter a; 01 has no entry and stays as written.
    {"HexEscapesInTags", kHead + catalogFormat("Caf\\x8a ", "") + catalogFormat("A\\x01 B", ""),
     {"{FORMDEF  = \"Cafa\"}", "{FORMDEF  = \"Ax01B\"}"}},
    // Without a colour catalog Red is the predefined 800000AA.
    {"PredefinedRed", onePage(para("red", "<Font <FTag `'> <FColor `Red'>> ")),
     {"{COLOR    = TEXT_ Raa, G00, B00}"}},
    {"UnknownFontTagReturnsToParagraphFont",
     onePage("<Para <ParaLine <String `a'> <Font <FTag `'> <FSize 0 pt>> <String `hidden'> <Font <FTag `'>>"
             " <String `b'>>>\n"),
     {"a", "{FONTSIZE = 1000}", "b"}, "hidden"},
    {"CentSignInSymbol", onePage("<Para <ParaLine <Font <FTag `'> <FFamily `Symbol'>> <Char Cent>>>\n"),
     {"{SPECIALC = \"minute\"}"}},
    // Two empty lines and no string: the start with one line break.
    {"EmptyLinesBecomeBreaks",
     onePage("<Para <ParaLine > <ParaLine >>\n" + para("after")),
     {"{LF$$$$$$}", "{PARSTART = #0}", "after"}},
    {"UndefinedVariable", onePage("<Para <ParaLine <Variable <VariableName `Nothing'>>>>\n"), {"{{Nothing}}"}},
    // A date of year, month and day; a short date without a definition text.
    {"DateFormats",
     onePage("<Para <ParaLine <Variable <VariableName `Creation Date (Long)'>> <Variable <VariableName `Creation "
             "Date (Short)'>> <Variable <VariableName `Mine'>>>>\n",
             "<VariableFormats <VariableFormat <VariableName `Creation Date (Long)'>"
             " <VariableDef `<$year\\>-<$monthnum\\>-<$daynum\\>'>> <VariableFormat <VariableName `Creation Date "
             "(Short)'>> <VariableFormat <VariableName `Mine'> <VariableDef `v<$shortyear\\>w'>>>\n"),
     {"{DATESEP  = #45}", "{DATEFORM = #9}", "{MERGTYPE = #1}", "{DATESEP  = #47}", "{DATEFORM = #6}",
      "{MERGTYPE = #1}", "vw"}},
    {"FootnoteNotListed", onePage("<Para <ParaLine <String `a'> <FNote 9> <String `b'>>>\n"), {"ab"},
     "FTNREFER"},
    // Arrowhead of 12 pt, tip angle 30, base angle 90: tip (0, 0), shaft from (-100, 0).
    {"ArrowheadBarbs",
     framed("<PolyLine <Pen 0> <ArrowStyle <TipAngle 30> <BaseAngle 90> <Length 12 pt> <HeadType Filled>>"
            " <HeadCap ArrowHead> <NumPoints 2> <Point -0.1\" 0\"> <Point 0\" 0\">>"),
     {"{EOLSTYLE = X:0, Y:5}", "{LCAP_VAL = #1}", "{GRPOINT  = X:0, Y:0}", "{GRPOINT  = X:-144, Y:-84}",
      "{GRPOINT  = X:-144, Y:-84}", "{GRPOINT  = X:-144, Y:0}", "{GRPOINT  = X:-144, Y:0}",
      "{GRPOINT  = X:-145, Y:84}", "{GRPOINT  = X:-145, Y:84}", "{GRPOINT  = X:0, Y:0}", "{LCAP_VAL = #0}"}},
    {"StickAndHollowHeads",
     framed("<PolyLine <ArrowStyle <HeadType Stick> <Length 12 pt>> <HeadCap ArrowHead> <NumPoints 2>"
            " <Point 0\" 0\"> <Point 1\" 0\">>\n<PolyLine <ArrowStyle <HeadType Hollow>> <TailCap ArrowHead>"
            " <HeadCap Butt> <NumPoints 2> <Point 0\" 0\"> <Point 1\" 0\">>"),
     {"{EOLSTYLE = X:0, Y:7}", "{GRCLOSED = #0}", "{EOLSTYLE = X:1, Y:0}", "{PATTERN  = #13}"}},
    // An arc from 90 degrees round 360 stays an arc; a rotated one is a polyline.
    {"ArcAngles",
     framed("<Arc <ArcRect 0\" 0\" 1\" 1\"> <ArcTheta 90> <ArcDTheta 360>>\n"
            "<Arc <Angle 45> <ArcRect 0\" 0\" 1\" 1\"> <ArcTheta 0> <ArcDTheta 2>>"),
     {"{GRCLOSED = #3}", "{GRSCALE  = X:-360, Y:0}", "{GRCLOSED = #0}", "{LINEPROP = #1}"}},
    // In a cropped frame a run of points outside the box collapses onto its edge.
    {"CroppedPolygon",
     framed("<Polygon <NumPoints 3> <Point 0.5\" 0.5\"> <Point 5\" 0.5\"> <Point 6\" 0.5\">>",
            "<ShapeRect 0\" 0\" 1\" 1\"> <Cropped Yes>"),
     {"{GRPOINT  = X:500, Y:500}", "{GRPOINT  = X:1150, Y:500}", "{GRPOINT  = X:1150, Y:500}"}},
    {"NoPenNoColour", framed("<Rectangle <Pen 15> <ShapeRect 0\" 0\" 1\" 1\">>"),
     {"{COLOR    = LINE_ Rff, Gff, Bff}", "{BORDER   = #13}"}},
    {"MathPlaceholderNarrow", framed("<Math <ShapeRect 0\" 0\" 0.5\" 0.5\"> <MathOrigin 0\" 0\">>"),
     {"{CALLOUT  = #2}", "?", "{CALLOUT  = #0}"}, "<Math?>"},
    // A frame nested 13 deep: the thirteenth is read over.
    {"FramesNestTwelveDeep",
     framed([] {
       std::string s;
       for (int i = 0; i < 13; ++i) s += "<Frame <ShapeRect 0\" 0\" 1\" 1\"> ";
       s += "<Rectangle <ShapeRect 0\" 0\" 0.5\" 0.5\">>";
       for (int i = 0; i < 13; ++i) s += ">";
       return s;
     }()),
     {"{FRAMETYP = #1}", "{FRAMETYP = #0}"}, "{GRPOINT  = X:500, Y:500}"},
    // Pages in the order of their Page statements, not by number or by flow.
    {"PageOrder", twoPages(para("second", "<TextRectID 2> ") + para("first", "<TextRectID 1> ")),
     {"{SECTION  = #1}", "first", "{SECTION  = #1}", "second"}},
    // A paragraph that goes on in rectangle 2 is written whole with it.
    {"FlowCrossesTwoRectangles",
     twoPages("<Para <ParaLine <TextRectID 1> <String `alpha'>>>\n"
              "<Para <ParaLine <String `beta'>> <ParaLine <TextRectID 2> <String `gamma'>>>\n" + para("delta")),
     {"{SECTION  = #1}", "alpha", "{SECTION  = #1}", "betagamma", "delta"}},
    // A segment without text is dropped: its rectangle stays empty.
    {"EmptySegmentDropped",
     twoPages("<Para <ParaLine <TextRectID 1>>>\n<Para <ParaLine <TextRectID 2> <String `kept'>>>\n"),
     {"{SECTION  = #1}", "{SECTION  = #0}", "{SECTION  = #1}", "{PARSTART = #0}", "kept"}},
    // Text of at most 1000 thousandths beside graphics: the page is one frame.
    {"GraphicsPageAsFrame", textAndGraphic("0.496\"", "0.504\""),
     {"{FRAMETYP = \"B_Page_Frame\"}", "{FRAMPROP = #7}", "{GRPOINT  = X:-500, Y:0}", "{GRSIZE   = X:7500, Y:9600}",
      "{CLIPPING = #0}", "{CALLOUT  = #3}", "words", "{CALLOUT  = #0}", "{FRAMETYP = #0}"}},
    {"TextPageAboveLimit", textAndGraphic("0.497\"", "0.504\""), {"{PARSTART = #0}", "words", "more"},
     "B_Page_Frame"},
    // Two formats of series H make one series of two levels; a list whose first
    // number is 3 starts there; a paragraph without its number writes none.
    {"AutonumberSeries",
     onePage("<Para <PgfTag `H1'> <PgfNumString `1'> <ParaLine <String `One'>>>\n"
             "<Para <PgfTag `H2'> <PgfNumString `1.1 '> <ParaLine <String `One one'>>>\n"
             "<Para <PgfTag `L'> <PgfNumString `3.'> <ParaLine <String `Third'>>>\n"
             "<Para <PgfTag `L'> <ParaLine <String `Unnumbered'>>>\n",
             "<PgfCatalog <Pgf <PgfTag `H1'> <PgfAutoNum Yes> <PgfNumFormat `H:<n+\\>< =0\\>'>>\n"
             " <Pgf <PgfTag `H2'> <PgfAutoNum Yes> <PgfNumFormat `H:<n\\>.<n+\\> '>>\n"
             " <Pgf <PgfTag `L'> <PgfAutoNum Yes> <PgfNumFormat `<n+\\>.'>>>\n"),
     {"{ANUMDEF  = \"AN_H\"}", "{ANUMLEV  = #1}", "{ANUMSYM  = #0}", "{ANUMSUF  = \".\"}", "{ANUMLEV  = #2}",
      "{ANUMSYM  = #0}", "{ANUMDEF  = #0}", "{ANUMDEF  = \"AN_L\"}", "{ANUMBER  = \"AN_H\"}", "{ANUMLEV  = #1}",
      "1", "One", "{ANUMBER  = \"AN_H\"}", "{ANUMLEV  = #2}", "1.1", " One one", "{ANUMBER  = \"AN_L\"}",
      "{ANUMSET  = #3}", "3.", "Third", "{PARSTART = #0}", "Unnumbered"}},
    {"SideHeads", kSideHeads,
     {"{FORMCALL = \"Side\"}", "{LBLKIND  = 1750}", "{HANGIND  = 3500}", "{FRAMETYP = \"sidehead\"}",
      "{GRPOINT  = X:694, Y:0}", "{GRSIZE   = X:1500, Y:427}", "{CALLOUT  = #3}", "{PAGEHIGH = 560}",
      "{CALLOUT  = #2}", "Aside", "{CR$$$$$$}", "{CALLOUT  = #0}", "{GROUPTYP = #0}", "{FRAMETYP = #0}",
      "{FORMCALL = \"Body\"}", "{LBLKIND  = 2000}", "{PARAIND  = 2250}", "{TABDEF   = #1}", "{TABLEFT  = 3000}",
      "{TABDEF   = #0}", "Body text",
      // The frame's side head: 1000 higher, its rectangle in the side head's own frame.
      "{FRAMETYP = \"sidehead\"}", "{GRSIZE   = X:1500, Y:1427}", "{GRPOINT  = X:100, Y:100}",
      "{GRPOINT  = X:600, Y:300}", "{GROUPTYP = #0}", "{FRAMETYP = #0}", "After"}},
    // The same font and format written again after what they are written with
    // changed: a colour the map gains between two formats of one font, and one
    // format in a rectangle of one column, again, then in one of three.
    {"SameFormatsInChangedSettings",
     kHead + "<ColorCatalog <Color <ColorTag `Black'> <ColorBlack 100>>>\n" +
         catalogFormat("a", "<PgfFont <FTag `'> <FColor `Teal'>>") +
         "<ColorCatalog <Color <ColorTag `Teal'> <ColorCyan 100> <ColorYellow 40>>>\n" +
         catalogFormat("b", "<PgfFont <FTag `'> <FColor `Teal'>>") +
         "<Page <PageType BodyPage> <PageSize 8.5\" 11\">\n"
         " <TextRect <ID 1> <ShapeRect 1\" 1\" 6.5\" 4\">>\n"
         " <TextRect <ID 2> <ShapeRect 1\" 5\" 6.5\" 4\"> <TRNumColumns 3> <TRColumnGap 0.25\">>>\n"
         "<TextFlow <Para <PgfTag `b'> <ParaLine <TextRectID 1> <String `one'>>>\n"
         " <Para <PgfTag `b'> <ParaLine <String `two'>>>\n"
         " <Para <PgfTag `b'> <ParaLine <TextRectID 2> <String `three'>>>>\n",
     {"{FORMDEF  = \"a\"}", "{COLOR    = TEXT_ R00, G00, B00}", "{FORMDEF  = #0}", "{FORMDEF  = \"b\"}",
      "{COLOR    = TEXT_ R00, Gff, B99}", "{FORMDEF  = #0}", "{FORMCALL = \"b\"}", "one", "{FORMCALL = \"b\"}",
      "two", "{FORMCALL = \"b\"}", "{COLCONT  = #1}", "{PCOLUMN  = #3}", "{PGUTTER  = 250}", "three"}},
    // Two formats alike but for the end of their tags, and one of them changed
    // by a paragraph's own Pgf: each paragraph calls its own format, the changed
    // one with its change, the one after it as before.
    {"FormatCallsOfLikeFormats",
     onePage("<Para <PgfTag `Sections1'> <ParaLine <String `a'>>>\n<Para <PgfTag `Sections2'> <ParaLine <String `b'>>>\n"
             "<Para <PgfTag `Sections1'> <Pgf <PgfAlignment Center>> <ParaLine <String `c'>>>\n"
             "<Para <PgfTag `Sections1'> <ParaLine <String `d'>>>\n<Para <PgfTag `Sections2'> <ParaLine <String `e'>>>\n",
             "<PgfCatalog <Pgf <PgfTag `Sections1'> <PgfAlignment Right>>\n"
             " <Pgf <PgfTag `Sections2'> <PgfAlignment Right>>>\n"),
     {"{FORMCALL = \"Sections1\"}", "{ALIGNTYP = #1}", "a", "{FORMCALL = \"Sections2\"}", "{ALIGNTYP = #1}", "b",
      "{FORMCALL = \"Sections1\"}", "{ALIGNTYP = #2}", "c", "{FORMCALL = \"Sections1\"}", "{ALIGNTYP = #1}", "d",
      "{FORMCALL = \"Sections2\"}", "{ALIGNTYP = #1}", "e"}},
    // Tags that begin one another, shorter and longer than eight bytes, taken in
    // turn, and one not in the catalog that begins them all: each paragraph
    // calls its own format, the unknown one by its name alone.
    {"FormatCallsOfTagsBeginningOneAnother",
     onePage("<Para <PgfTag `Heading'> <ParaLine <String `a'>>>\n<Para <PgfTag `Heading1'> <ParaLine <String `b'>>>\n"
             "<Para <PgfTag `Heading'> <ParaLine <String `c'>>>\n<Para <PgfTag `Heading12'> <ParaLine <String `d'>>>\n"
             "<Para <PgfTag `Heading1'> <ParaLine <String `e'>>>\n<Para <PgfTag `Head'> <ParaLine <String `f'>>>\n"
             "<Para <PgfTag `Heading'> <ParaLine <String `g'>>>\n<Para <PgfTag `Headin'> <ParaLine <String `h'>>>\n",
             "<PgfCatalog <Pgf <PgfTag `Head'> <PgfAlignment Center>>\n"
             " <Pgf <PgfTag `Heading'> <PgfAlignment Right>>\n <Pgf <PgfTag `Heading1'> <PgfAlignment Center>>\n"
             " <Pgf <PgfTag `Heading12'> <PgfAlignment Right>>>\n"),
     {"{FORMCALL = \"Heading\"}", "{ALIGNTYP = #1}", "a", "{FORMCALL = \"Heading1\"}", "{ALIGNTYP = #2}", "b",
      "{FORMCALL = \"Heading\"}", "{ALIGNTYP = #1}", "c", "{FORMCALL = \"Heading12\"}", "{ALIGNTYP = #1}", "d",
      "{FORMCALL = \"Heading1\"}", "{ALIGNTYP = #2}", "e", "{FORMCALL = \"Head\"}", "{ALIGNTYP = #2}", "f",
      "{FORMCALL = \"Heading\"}", "{ALIGNTYP = #1}", "g", "{FORMCALL = \"Headin\"}", "h"}},
};
INSTANTIATE_TEST_SUITE_P(Cases, Syntax, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A byte just outside the letters, or above 127, after a bare number is no
// word of the number's: it is stray text, read over up to the format's closing
// brackets, so both formats reach the listing, the number's as a whole number.
// A letter there (the case above) is taken with the number.
TEST(Fromfr5, NoLetterAfterABareNumberIsTakenWithIt) {
  for (const char* after : {" @", " [", " `", " {", " \xe9", "@", "["}) {
    const std::string value = std::string("1") + after;
    Listing l = listDoc(rindents({value.c_str(), "9"}));
    ASSERT_EQ(l.status, 0) << after << l.err;
    EXPECT_TRUE(holdsInOrder(l.text, {"{FORMDEF  = \"Footer\"}", "{FORMDEF  = \"r0\"}", "{RBLKIND  = 1000}",
                                      "{FORMDEF  = \"r1\"}", "{RBLKIND  = 9000}"}))
        << after << l.text;
  }
}

// A left tab stop at x inches, and a catalog of the formats Three (stops at
// 1, 2 and 3 inches) and One (a stop at 4).
std::string leftStopAt(const char* x) { return std::string("<TabStop <TSX ") + x + "\"> <TSType Left>>"; }
const std::string kThreeAndOneStops = "<PgfCatalog <Pgf <PgfTag `Three'> <PgfNumTabs 3> " + leftStopAt("1") +
                                      leftStopAt("2") + leftStopAt("3") + ">\n <Pgf <PgfTag `One'> <PgfNumTabs 1> " +
                                      leftStopAt("4") + ">>\n";

// The places of a listing's left stops from `from` up to `to`, each followed
// by a blank.
std::string leftStopsIn(const std::string& text, size_t from, size_t to) {
  std::string found;
  for (size_t s = text.find("{TABLEFT", from); s < to; s = text.find("{TABLEFT", s + 1))
    found += text.substr(s + 12, text.find('}', s) - s - 12) + " ";
  return found;
}

// Formats of three stops and of one, taken in turn, and one stop moved by a
// paragraph's own Pgf: each format call lists its own stops and no other, a
// moved stop is written where it moved, the format after it as before.
TEST(Fromfr5, TabStopsOfEachFormatOnly) {
  auto tagged = [](const char* tag, const std::string& inner = "") {
    return std::string("<Para <PgfTag `") + tag + "'> " + inner + "<ParaLine <String `" + tag + "'>>>\n";
  };
  Listing l = listDoc(onePage(tagged("Three") + tagged("One") + tagged("Three") +
                                  tagged("One", "<Pgf " + leftStopAt("5") + "> ") + tagged("One"),
                              kThreeAndOneStops));
  ASSERT_EQ(l.status, 0) << l.err;
  // Each format's and paragraph's stops after the header's and footer's: the
  // records from TABDEF #1 to TABDEF #0.
  std::vector<std::string> stops;
  for (size_t at = l.text.find("{FORMDEF  = \"Three\"}"); (at = l.text.find("{TABDEF   = #1}", at)) != std::string::npos; ++at) {
    stops.push_back(leftStopsIn(l.text, at, l.text.find("{TABDEF   = #0}", at)));
  }
  const std::vector<std::string> formats = {"1000 2000 3000 ", "4000 "};
  const std::vector<std::string> paras = {"1000 2000 3000 ", "4000 ", "1000 2000 3000 ", "5000 ", "4000 "};
  std::vector<std::string> want = formats;
  want.insert(want.end(), paras.begin(), paras.end());
  EXPECT_EQ(stops, want) << l.text;
}

// The paragraph format kept while an anchored frame is converted comes back
// with all its stops: the tabs after the frame, in the paragraph that holds it
// and in a paragraph of its own stops, use them as before it, and a format of
// fewer stops after it only its own.
TEST(Fromfr5, TabStopsOfTheTextAroundAFrameKept) {
  const std::string before = kThreeAndOneStops +
                             "<AFrames <Frame <ID 1> <Pen 15> <ShapeRect 0\" 0\" 1\" 1\"> <FrameType Below>"
                             " <Rectangle <ShapeRect 0\" 0\" 0.5\" 0.5\">>>\n"
                             " <Frame <ID 2> <ShapeRect 0\" 0\" 1\" 1\"> <FrameType Inline>"
                             " <Ellipse <ShapeRect 0\" 0\" 0.5\" 0.5\">>>>\n";
  const std::string tabs = "<Char Tab> <Char Tab> <Char Tab>";
  Listing l = listDoc(onePage("<Para <PgfTag `Three'> <ParaLine <String `a'> <AFrame 1> " + tabs + ">>\n"
                                  "<Para <PgfTag `Three'> <Pgf " + leftStopAt("5") + leftStopAt("6") + "> "
                                  "<ParaLine <AFrame 2> <Char Tab> <Char Tab> <String `b'>>>\n"
                                  "<Para <PgfTag `One'> <ParaLine <String `c'> " + tabs + ">>\n",
                              before));
  ASSERT_EQ(l.status, 0) << l.err;
  // The stops the text's tabs use, by the TABLEFT records after each string.
  auto usedAfter = [&](const char* text, size_t start = 0) {
    const size_t from = l.text.find(text, start);
    return leftStopsIn(l.text, from, l.text.find("{CR", from));
  };
  EXPECT_EQ(usedAfter("\na"), "1000 2000 3000 ") << l.text;
  const size_t firstEnd = l.text.find("{FRAMETYP = #0}");
  EXPECT_EQ(usedAfter("{FRAMETYP = #0}"), "1000 2000 3000 ") << l.text;
  EXPECT_EQ(usedAfter("{FRAMETYP = #0}", firstEnd + 1), "5000 6000 ") << l.text;
  EXPECT_EQ(usedAfter("\nc"), "4000 ") << l.text;
}

// A name is cut at 118 characters and its rest read over (the listing wraps
// long strings: the stream itself is looked at).
TEST(Fromfr5, LongNameCut) {
  ScratchDir d;
  writeFile(d.file("in.mif"), kHead + catalogFormat(std::string(118, 'n') + "TAIL", "<PgfBlockSize 4>") +
                                  "<TextFlow <Para <ParaLine <TextRectID 1>>>>\n");
  ASSERT_EQ(runKit("fromfr5", {"in.mif", "out.vif", "0"}, d.path).status, 0);
  std::string vif = readFile(d.file("out.vif"));
  EXPECT_NE(vif.find("\xE0\x76" + std::string(118, 'n') + std::string(1, '\0')), std::string::npos);
  EXPECT_EQ(vif.find("TAIL"), std::string::npos);
  EXPECT_NE(vif.find(std::string("\0\x6b\x01\x04", 4)), std::string::npos);  // WIDOWLIM 4
}

// Paragraphs are read over in the input buffer where they lie whole in it, else
// statement by statement: the stream is the same wherever the buffer's ends
// fall. A comment line of growing length moves each paragraph shape (tags the
// catalog has and lacks, a format of its own, rectangle IDs at both levels,
// frames, tables, strings with brackets and escapes, odd names, a comment and an
// inset line inside, a stray word, an open string, a tag of the longest kept,
// lines without strings, tabs and line ends as blanks, unknown groups nested)
// across a buffer's end, in the scan and in the body pass.
TEST(Fromfr5, ParagraphsReadAlikeWhereverTheBufferEnds) {
  // The first flow: a segment per text rectangle of the first page (7 with a
  // frame anchored, 8 of one paragraph of text alone) and one on the second (9).
  const std::string flow =
      "<TextFlow\n"
      " <Notes <FNote <ID 3> <Para <PgfTag `Note'> <ParaLine <String `A note.'>>>>>\n"
      " <Para <PgfTag `Heading'> <ParaLine <TextRectID 7> <String `Title'>>>\n"
      " <Para <PgfTag `Missing'> <ParaLine <String `unknown tag'>>>\n"
      " <Para <PgfTag `Body'> <Pgf <PgfLIndent 1.0\"> <PgfTag `Missing'>> <ParaLine <String `own format'>>>\n"
      " <Para <PgfTag Body> <ParaLine <String `unquoted tag'>>>\n"
      " <Para <PgfTag `Bo\\xd5 dy'> <ParaLine <String `escaped tag'>>>\n"
      " <Para <PgfTag `Body'> <ParaLine <String `frame '> <AFrame 1> <String `after'>> <ParaLine <FNote 3>"
      " <Char Tab>>>\n"
      " <Para <PgfTag `Body'> # comment\n  <ParaLine <String `comment before'>>>\n"
      " <Para <PgfTag `Body'>\n=Inset line\n  <ParaLine <String `inset'>>>\n"
      " <Para <PgfTag `Note'> <ParaLine <String `two '> <Font <FTag `Emphasis'>> <String `tags'>>"
      " <PgfTag `Body'> <ParaLine <Font <FTag `'>> <String `tab\tinside'>>>\n"
      " <Para <PgfTag `Body'> <ParaLine <String `esc \\' quote'> <ATbl 4>>>\n"
      " <Para <PgfTag `Body'> <TextRectID 8> <ParaLine <String `para level rect'>>>\n"
      " <Para <ParaLine <TextRectID   9  > <String `page two'>>>\n"
      " <Para <PgfTag `" + std::string(117, 'T') + "'> <ParaLine>\n\t<ParaLine\r\n<String `# no comment'>\t<Char Tab>"
      " <Variable <VariableName `v'>>>>\n"
      " <Para <Foo <Bar <Baz `x'>> 1> <ParaLine <Conditional <InCondition `c'>> <String `nested unknown'>>>\n"
      " <Para <PgfTag `Heading'> <ParaLine <String `last of the first'>>>\n"
      ">\n"
      // The second flow: paragraphs that break the nesting.
      "<TextFlow\n"
      " <Para <ParaLine <TextRectID 10> <String `flow two'>>>\n"
      " <Para <PgfTag `Body'> <ParaLine <String `stray'> x>>\n"
      " <Para <PgfTag `Body'> <ParaLine <Foo<Bar 1>> <String `odd name'>>\n"
      " <Para <PgfTag `Body'> <ParaLine <AFrame 1 junk> <String `odd frame'>>>\n"
      " <Para <PgfTag `Body'> <ParaLine <String `a > inside'>>>\n"
      " <Para <PgfTag `Body'> <ParaLine <String `open>\n>\n";
  // The first page has an object of its own and short rectangles: it is a page
  // of text only for the frame anchored in rectangle 7.
  const std::string before =
      kHead +
      "<PgfCatalog <Pgf <PgfTag `Body'> <PgfNumTabs 1> <TabStop <TSX 1.0\"> <TSType Left>>>\n"
      " <Pgf <PgfTag `Heading'> <PgfAutoNum Yes> <PgfNumFormat `H:<n+\\>. '>> <Pgf <PgfTag `Note'>>>\n"
      "<FontCatalog <Font <FTag `Emphasis'> <FAngle `Italic'>>>\n"
      "<AFrames <Frame <ID 1> <ShapeRect 0\" 0\" 3\" 1\"> <FrameType Below>"
      " <Rectangle <ShapeRect 0.1\" 0.1\" 1\" 0.5\">>>>\n"
      "<Page <PageType BodyPage> <PageSize 8.5\" 11\"> <TextRect <ID 7> <ShapeRect 1\" 1\" 6.5\" 0.5\">>"
      " <TextRect <ID 8> <ShapeRect 1\" 2\" 6.5\" 0.4\">> <Rectangle <ShapeRect 1\" 8\" 1\" 1\">>>\n"
      "<Page <PageType BodyPage> <PageSize 8.5\" 11\"> <TextRect <ID 9> <ShapeRect 1\" 1\" 6.5\" 9\">>>\n"
      "<Page <PageType BodyPage> <PageSize 8.5\" 11\"> <TextRect <ID 10> <ShapeRect 1\" 1\" 6.5\" 9\">>>\n";
  auto stream = [&](size_t pad) { return streamOf(before + "#" + std::string(pad, 'x') + "\n" + flow); };
  const std::string plain = stream(0);
  for (const char* text : {"Title", "after", "tags", "para level rect", "page two", "no comment", "nested unknown"})
    ASSERT_NE(plain.find(text), std::string::npos) << text;
  // The first buffer's limit lies some 15 KB in: the flow crosses it step by step.
  const size_t first = 15360 - 1024 - before.size();
  for (size_t pad = first; pad < first + flow.size() + 1024; pad += 23) EXPECT_EQ(stream(pad), plain) << pad;
}

// A string's text read from the buffer runs to its first byte that is no plain
// text, at any length: a string of every byte value (escaped where it must be)
// after runs of 0 to 140 plain bytes, with text after it, reads as the same
// bytes given one to a string, whose runs are a byte long. Each paragraph then
// names its page's text rectangle: a string's end missed or found early would
// move a paragraph to another page, or drop a page's text.
TEST(Fromfr5, StringsOfEveryByteReadAsTheirBytesOneByOne) {
  auto escaped = [](int c) -> std::string {
    if (c == '\\') return "\\\\";
    if (c == '\'') return "\\q";
    if (c == '>') return "\\>";
    return std::string(1, char(c));
  };
  for (int c = 0; c < 256; ++c) {
    std::string got[2];
    for (bool oneByOne : {false, true}) {
      std::string pages, flow = "<TextFlow\n";
      for (int length = 0, id = 1; length <= 140; ++length, ++id) {
        std::vector<std::string> chars(size_t(length), "a");
        chars.push_back(escaped(c));
        chars.insert(chars.end(), size_t(length % 5), "b");
        std::string strings;
        if (oneByOne) {
          for (const std::string& one : chars) strings += "<String `" + one + "'> ";
        } else {
          strings = "<String `";
          for (const std::string& one : chars) strings += one;
          strings += "'> ";
        }
        const std::string n = std::to_string(id);
        pages += "<Page <PageType BodyPage> <PageSize 8.5\" 11\"> <TextRect <ID " + n +
                 "> <ShapeRect 1\" 1\" 6.5\" 9\">>>\n";
        flow += " <Para <PgfTag `Body'> <ParaLine " + strings + "<TextRectID " + n + "> <String `page " + n +
                ".'>>>\n";
      }
      ScratchDir d;
      const HereRun r = ConvertHere(d, kHead + "<PgfCatalog <Pgf <PgfTag `Body'>>>\n" + pages + flow + ">\n",
                                    [] { return mifr::ReadInput(false); });
      ASSERT_EQ(r.status, 0) << c;
      got[oneByOne] = r.stream;
    }
    for (int page = 1; page <= 141; ++page)
      ASSERT_NE(got[0].find("page " + std::to_string(page) + "."), std::string::npos) << c << ", page " << page;
    ASSERT_TRUE(got[0] == got[1]) << "byte " << c;
  }
}

// A statement the reader does not know is read over to the '>' that closes it:
// brackets and quotes inside its strings open nothing, an escaped quote or
// backslash ends no string, a '>' ends a string and the statement with it, and
// what follows is read, in a paragraph and in its lines, in the scan and in the
// body pass, wherever the buffer's end falls (every byte of them at its end in
// turn: an escape and its byte, a string and the blocks of a long one).
TEST(Fromfr5, UnknownStatementsReadOverToTheirEnd) {
  const std::string flow =
      "<TextFlow\n"
      " <Para <ParaLine <TextRectID 7> <String `first'>>>\n"
      " <Para <PgfTag `Body'> <Unknown <X `a<b'> `c'> <ParaLine <String `kept zero'>>\n"
      "  <ParaLine <Unknown `a < b ` c'> <String `kept one'>>\n"
      "  <ParaLine <Unknown <Inner `esc \\' quote < and \\\\'> <String `hidden'>> <String `kept two'>>\n"
      "  <ParaLine <LongerUnknownStatementName `" + std::string(40, 'w') + "<" + std::string(30, 'v') +
      "'\t`caf\xe9'> <String `kept three'>>\n"
      "  <ParaLine <Unknown `open > <String `kept four'>>>\n"
      ">\n";
  const std::string head = kHead + "<PgfCatalog <Pgf <PgfTag `Body'>>>\n" +
                           "<Page <PageType BodyPage> <PageSize 8.5\" 11\"> <TextRect <ID 7> <ShapeRect 1\" 1\" 6.5\" 9\">>>\n";
  auto stream = [&](size_t pad) { return streamOf(head + "#" + std::string(pad, 'x') + "\n" + flow); };
  const std::string plain = stream(0);
  for (const char* text : {"kept zero", "kept one", "kept two", "kept three", "kept four"})
    EXPECT_NE(plain.find(text), std::string::npos) << text;
  EXPECT_EQ(plain.find("hidden"), std::string::npos);
  // The first buffer's limit lies some 15 KB in: the flow's start is moved from
  // before it to past it a byte at a time.
  const size_t limitAt = 15359 - head.size() - 2;
  for (size_t pad = limitAt - flow.size() - 8; pad < limitAt + 8; ++pad) EXPECT_EQ(stream(pad), plain) << pad;
}

// A paragraph's lines give the same stream whether their statements follow
// one another or a comment ends each one (which leaves every statement after it
// to the top loop): strings plain, escaped, spaced oddly, ended by a tab or a
// line end, holding a bracket or left open, font changes by tag and by
// properties, characters, rectangle IDs, variables, notes, markers, unknown
// statements, empty lines and a paragraph of lines without text, hex escapes
// ended by a quote or by no digit, raw bytes, a font change whose family has
// glyphs of its own, in both generations, wherever the buffer's end falls
// among them (every byte of the flow in turn).
TEST(Fromfr5, LinesReadAlikeAsTheWalkReadsThem) {
  const std::vector<std::vector<std::string>> paras = {
      {"<TextRectID 1>", "<String `plain'>", "<String `esc \\' \\Q \\\\ \\t tab \\x8e  hex'>",
       "<Font <FTag `Emphasis'>>", "<String  `two blanks'>", "<Char Tab>", "|", "<String\n`line end'>", "<Char Tab>",
       "<Font <FWeight `Bold'> <FSize 12 pt>>", "<String\t`tab ended'>", "<Char HardSpace >",
       "<Font <FTag `'>>", "<String `a<b'>"},
      {"<String `before the note '>", "<FNote 3>", "<Unknown `x'> <Char  EmDash>", "|", "|",
       "<Variable <VariableName `Product'>>", "<String `open>", "<Marker <MType 2> <MText `idx'>>",
       "<Font <FTag `Emphasis'> # inside\n>", "<String `last'>"},
      {"<Char Tab>", "<Font <FTag `Code'>>", "<String `" + std::string(60, 'w') + "'>", "|",
       "<String `'>", "<Font <FTag `'>>"},
      {"|", "<Font <FTag `Code'>>", "|", "|"},
      {"<String `after lines without text'>"},
      {"<String `hex \\x8e\'>", "<String `bare \\x'>", "<String `digits \\x41424344 z'>", "<String `\\xe9\t\\>\\'>",
       "<String `raw \xe9\x7f\x01 bytes'>", "<Char Bullet>", "<Char `EnDash'>", "|",
       "<Font <FFamily `Symbol'>>", "<String `abc \\xb7  def'>", "<Char Bullet>", "<Font <FTag `'>>",
       "<String `plain again \\xb7 '>"},
  };
  // Each paragraph's statements in lines ("|" starts a new one), joined by sep.
  auto flowOf = [&](const std::string& sep) {
    std::string flow = "<TextFlow\n <Notes <FNote <ID 3> <Para <ParaLine <String `A note.'>>>>>\n";
    for (const auto& p : paras) {
      flow += " <Para <PgfTag `Body'> <ParaLine ";
      for (const std::string& st : p) flow += st == "|" ? ">" + sep + "<ParaLine " : st + sep;
      flow += ">>\n";
    }
    return flow + ">\n";
  };
  const std::string catalogs =
      "<PgfCatalog <Pgf <PgfTag `Body'> <PgfFont <FTag `'> <FFamily `Times'> <FSize 11 pt>>>>\n"
      "<FontCatalog <Font <FTag `Emphasis'> <FAngle `Italic'>> <Font <FTag `Code'> <FFamily `Courier'>>>\n"
      "<VariableFormats <VariableFormat <VariableName `Product'> <VariableDef `Dedir'>>>\n";
  const std::string loop = flowOf(" "), walked = flowOf(" # walk\n  ");
  for (const char* prog : {"fromfr5", "fromfr"}) {
    const bool earlier = std::string(prog) == "fromfr";
    const std::string head = std::string(earlier ? "<MIFFile 4.00>\n" : kHead) + catalogs +
                             "<Page <PageType BodyPage> <PageSize 8.5\" 11\"> <TextRect <ID 1> " +
                             (earlier ? "<BRect" : "<ShapeRect") + " 1\" 1\" 6.5\" 9\">>>\n";
    expectLoopAsWalked(prog, head, loop, walked,
                       {"plain", "two blanks", "line end", "tab ended", "a<b", "last", "open", "A note."});
  }
}

// A flow's paragraphs read in the buffer one after another, their lines a few
// at a time, give the stream the statements' walk gives (a comment between any
// two statements leaves them to it): segments started in a paragraph's second
// line and at its level, one without text, frames and tables counted where they
// are anchored, strings with escapes, tabs, 8-bit bytes, brackets and line ends
// in them, font changes and characters read over or left to the walk,
// paragraphs parted by blanks of every kind, by notes and by font changes, in
// both generations, wherever the buffer's end falls (every byte of the flow in
// turn).
TEST(Fromfr5, FlowsScannedAlikeAsTheWalkScansThem) {
  // Each paragraph's statements ("|" starts a new line), then what parts it
  // from the next one.
  struct Para {
    std::vector<std::string> statements;
    std::string after;
  };
  const std::vector<Para> paras = {
      {{"<PgfTag `Body'>", "|", "<TextRectID 1>", "<String `first'>"}, "\n "},
      {{"<PgfTag `Body'>", "|", "<String `esc \\> \\\\ \\' \\x8e  " + std::string(90, 'w') + "'>",
        "<Font <FTag `Emphasis'>>", "<String `tab\tand \xe9 raw'>", "<Font <FTag `'>>", "|", "<Char Tab>",
        "<String `'>"},
       " "},
      {{"<PgfTag `Body'>", "|", "<String `before the move'>", "|", "<TextRectID 2>", "<String `moved'>", "|",
        "<String `a<b'>", "<String `line\nend'>", "<AFrame 1>"},
       "\r\n\t"},
      {{"<PgfTag `Body'>", "<PgfNumString `1. '>", "|", "<ATbl 4>", "|", "<String `after table'>"}, "\n"},
      {{"|", "<TextRectID 3>"}, "\n <Font <FTag `Emphasis'>>\n "},
      {{"<TextRectID 4>", "|", "<String `after the empty one'>", "<Char HardSpace >", "<Font <FTag `Em ph'>>",
        "<Char `EnDash'>", "<Variable <VariableName `Product'>>", "|", "<String `open>"},
       "\n <Notes <FNote <ID 3> <Para <ParaLine <String `A note.'>>>>>\n "},
      {{"<PgfTag `Body'>", "|", "<String `two '>", "<FNote 3>", "<AFrame 1>", "|", "<String `frames'>",
        "<AFrame 1>"},
       "\n "},
      {{"|", "<TextRectID 6>", "<Char Tab>"}, "\n"},
      {{"|", "<TextRectID 7>", "<String `open, an escaped end \\>>", "<String `ahead'>"}, "\n"},
      {{"|", "<String `last'>"}, "\n"},
  };
  auto flowOf = [&](const std::string& sep, const std::string& between) {
    std::string flow = "<TextFlow\n <Para <ParaLine <TextRectID 5>>>\n ";
    for (const Para& p : paras) {
      flow += "<Para";
      bool inLine = false;
      for (const std::string& st : p.statements) {
        if (st == "|") {
          flow += std::string(inLine ? ">" : "") + sep + "<ParaLine";
          inLine = true;
        } else {
          flow += sep + st;
        }
      }
      flow += std::string(inLine ? ">" : "") + sep + ">" + between + p.after;
    }
    return flow + ">\n";
  };
  const std::string loop = flowOf(" ", ""), walked = flowOf(" # walk\n  ", "# walk\n");
  for (const char* prog : {"fromfr5", "fromfr"}) {
    const bool earlier = std::string(prog) == "fromfr";
    const std::string rect = earlier ? "<BRect" : "<ShapeRect";
    std::string head = std::string(earlier ? "<MIFFile 4.00>\n" : kHead) +
                       "<PgfCatalog <Pgf <PgfTag `Body'>>>\n"
                       "<FontCatalog <Font <FTag `Emphasis'> <FAngle `Italic'>>>\n"
                       "<VariableFormats <VariableFormat <VariableName `Product'> <VariableDef `Dedir'>>>\n"
                       "<AFrames <Frame <ID 1> " + rect + " 0\" 0\" 1\" 1\"> <FrameType Below>"
                       " <Ellipse " + rect + " 0\" 0\" 1\" 1\">>>>\n";
    // Short rectangles: whether a page is one of text only hangs on the
    // frames and tables counted in its segment.
    for (int id = 1; id <= 7; ++id)
      head += "<Page <PageType BodyPage> <PageSize 8.5\" 11\"> <TextRect <ID " + std::to_string(id) + "> " + rect +
              " 1\" 1\" 6.5\" 0.6\">>>\n";
    expectLoopAsWalked(prog, head, loop, walked,
                       {"first", "esc", "moved", "after table", "after the empty one", "open", "frames", "last"});
  }
}

// The stop bytes of a paragraph's lines are found 64 at a time and kept for the
// statements after: a string's end, an escape, a tab, a bracket or a line end
// in it, and a font change's name, each at every place of a block and across
// the next, end where the statements' walk ends them. A rectangle's ID after
// them names each page: an end missed or found early moves a paragraph to
// another page, or drops a page's text.
TEST(Fromfr5, LineStopsFoundAtEveryPlaceOfABlock) {
  const char* const kLasts[] = {"", "\\>", "\\\\", "\t", "<", "\n"};
  std::string pages, loop = "<TextFlow\n", walked = "<TextFlow\n";
  int id = 0;
  for (size_t length = 0; length <= 140; ++length) {
    ++id;
    pages += "<Page <PageType BodyPage> <PageSize 8.5\" 11\"> <TextRect <ID " + std::to_string(id) +
             "> <ShapeRect 1\" 1\" 6.5\" 9\">>>\n";
    const std::string last = kLasts[length % 6];
    const std::string run(length, char('a' + id % 26));
    const std::vector<std::string> st = {
        "<String `" + run + last + "'>",   "<Font <FTag `" + run.substr(0, length % 70) + "'>>",
        "<String `x" + last + "y\\>>",  "<Char Tab>",
        "<TextRectID " + std::to_string(id) + ">", "<String `page " + std::to_string(id) + ".'>"};
    loop += " <Para <PgfTag `Body'> <ParaLine";
    walked += " <Para <PgfTag `Body'> <ParaLine";
    for (const std::string& s : st) loop += " " + s, walked += " # walk\n  " + s;
    loop += ">>\n", walked += ">>\n";
  }
  const std::string head = kHead + "<PgfCatalog <Pgf <PgfTag `Body'>>>\n" + pages;
  AtEachBlockWidth([&](bool wide) {
    std::string got[2];
    for (int walk = 0; walk < 2; ++walk) {
      ScratchDir d;
      const HereRun r = ConvertHere(d, head + (walk ? walked : loop) + ">\n", [] { return mifr::ReadInput(false); });
      EXPECT_EQ(r.status, 0);
      got[walk] = r.stream;
    }
    for (int page = 1; page <= id; ++page)
      ASSERT_NE(got[1].find("page " + std::to_string(page) + "."), std::string::npos) << page;
    EXPECT_TRUE(got[0] == got[1]) << wide;
  });
}

// A line's strings give the stream the statements' walk gives them (a comment
// after each statement leaves it to the walk), in blocks of sixty-four bytes
// and of sixteen, and wherever the input buffer's end falls: texts of every
// length up to past two wide steps, each closed plainly or ended by an
// escape, an 8-bit or a control byte, an escaped quote or bracket, and each
// followed by another string, by the line's end and a next line, by a font
// change, a line of only a font change, a character of each kind of name, or
// the paragraph's end and another paragraph (of lines without text, or whose
// first lines hold none).
TEST(Fromfr5, LineStringsReadAlikeAtEitherBlockWidthAndAsWalked) {
  const std::vector<std::string> lasts = {"", "\\x8e ", "\xe9", "\x01", "\\t", "\\>", "\\'", "\\\\", "\\Q"};
  const std::vector<std::string> chars = {"Tab", "HardSpace", "EnDash", "Cent", "Bullet", "EndOfPara", "ThinSpace",
                                          "`EmDash'", "NoSuchChar"};
  // Each string and what follows it; sep stands between statements.
  auto flowOf = [&](const std::string& sep) {
    std::string flow = " <Para <PgfTag `Body'> <ParaLine ";
    size_t n = 0;
    for (size_t length = 0; length <= 140; ++length)
      for (const std::string& last : lasts) {
        ++n;
        flow += "<String `" + std::string(length, char('a' + n % 26)) + last + "'>";
        switch (n % 6) {
          case 0: flow += sep + "<String `next'>" + sep; break;
          case 1: flow += ">" + sep + "<ParaLine "; break;
          case 2: flow += sep + "<Font <FTag `Emphasis'>>" + sep + "<String `em'>" + sep + "<Font <FTag `'>>" + sep; break;
          case 3: flow += ">" + sep + "<ParaLine <Font <FTag `Emphasis'>>>" + sep + "<ParaLine "; break;
          case 4: flow += sep + "<Char " + chars[n % chars.size()] + ">" + sep; break;
          default:
            // A paragraph of two lines without text, or one whose first two lines hold none.
            flow += ">>\n <Para <PgfTag `Body'> <ParaLine >" + sep + "<ParaLine >" +
                    (n % 4 ? ">\n <Para <PgfTag `Body'> <ParaLine " : sep + "<ParaLine ");
            break;
        }
      }
    return flow + ">>\n";
  };
  const std::string catalogs =
      "<PgfCatalog <Pgf <PgfTag `Body'> <PgfFont <FTag `'> <FFamily `Times'> <FSize 11 pt>>>>\n"
      "<FontCatalog <Font <FTag `Emphasis'> <FAngle `Italic'>>>\n";
  const std::string loop = flowOf(" "), walked = flowOf(" # walk\n  ");
  auto stream = [&](const std::string& flow, size_t pad) {
    ScratchDir d;
    const HereRun r =
        ConvertHere(d, onePage("#" + std::string(pad, 'x') + "\n" + flow, catalogs), [] { return mifr::ReadInput(false); });
    return std::to_string(r.status) + "\n" + r.stream;
  };
  std::string want;
  AtEachBlockWidth([&](bool wide) {
    if (!wide) {
      want = stream(walked, 0);
      for (const char* text : {"next", "em", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"})
        EXPECT_NE(want.find(text), std::string::npos) << text;
    }
    // The buffer's ends move across the flow a byte at a time.
    for (size_t pad = 0; pad < 80; ++pad) EXPECT_EQ(stream(loop, pad), want) << pad << " " << wide;
  });
}

// Strings parted by the font put back to the paragraph's read as the walk
// reads them where the bytes between are that change and a blank exactly and
// where they differ from it in a byte (two blanks or none, a name or a
// blank that is not the string's, a tag, a character between, the change's
// end parted or on the next line); a rectangle's ID after each names a page
// (a part misread moves a paragraph or ends the flow); wherever the buffer's
// end falls.
TEST(Fromfr5, FontPutBackBetweenStringsReadAsWalked) {
  const std::vector<std::string> parts = {
      " <Font <FTag `'>> <String `",  " <Font <FTag `'>>  <String `", " <Font <FTag `'>><String `",
      " <Font <FTag `'>> <String  `", " <Font <FTag `'>> <Strinx `",  " <Font <FTag `'>> <String\t`",
      " <Font <FTag `x'>> <String `", " <Font <FTag `'>> <Char Tab> <String `", " <Font <FTag `'> > <String `",
      " <Font <FTag `'>>\n<String `",
      " <Font <FTag `'>> <String `>'<String `"};
  std::string loop, walked, pages;
  int id = 0;
  for (const std::string& part : parts) {
    ++id;
    pages += "<Page <PageType BodyPage> <PageSize 8.5\" 11\"> <TextRect <ID " + std::to_string(id) +
             "> <ShapeRect 1\" 1\" 6.5\" 0.6\">>>\n";
    std::string para = " <Para <PgfTag `Body'> <ParaLine <String `first " + std::to_string(id) + "'>";
    std::string walk = para;
    for (int k = 0; k < 3; ++k) {
      para += part + "part " + std::to_string(k) + "'>";
      walk += " # walk\n" + part + "part " + std::to_string(k) + "'>";
    }
    const std::string tail = "> <ParaLine <TextRectID " + std::to_string(id + 1) + "> <String `page " +
                             std::to_string(id + 1) + "'>>>\n";
    loop += para + tail;
    walked += walk + tail;
  }
  pages += "<Page <PageType BodyPage> <PageSize 8.5\" 11\"> <TextRect <ID " + std::to_string(id + 1) +
           "> <ShapeRect 1\" 1\" 6.5\" 0.6\">>>\n";
  const std::string head = kHead + "<PgfCatalog <Pgf <PgfTag `Body'>>>\n" + pages;
  const std::string flow = "<TextFlow\n <Para <ParaLine <TextRectID 1>>>\n";
  const std::string want = paddedStream("fromfr5", head, flow + walked + ">\n", 0);
  EXPECT_NE(want.find("page 2"), std::string::npos);
  EXPECT_EQ(paddedStream("fromfr5", head, flow + loop + ">\n", 0), want);
  expectAlikeAcrossFirstLimit("fromfr5", head, flow + loop + ">\n", 300, want);
}

// A paragraph's tag told in one compare where it is the kept one, quoted and
// closed at once, reads as the walk reads it: tags that the kept one begins or
// that begin it, one closed after a blank or on the next line, the longest
// tag told so and one a byte longer, each after the same tag and before it
// again; wherever the buffer's end falls.
TEST(Fromfr5, KeptTagToldAsWalked) {
  const std::vector<std::string> tags = {"`Body'",        "`Body'",        "`Body2'",        "`Body'",
                                         "`Bod'",         "`Body'",        "`Body' ",        "`Body'",
                                         "`Body'\n",      "`TwelveBytes1'", "`TwelveBytes1'", "`Body'",
                                         "`ThirteenBytes'", "`ThirteenBytes'", "`Body'"};
  std::string catalogs = "<PgfCatalog";
  int size = 9;
  for (const char* tag : {"Body", "Body2", "Bod", "TwelveBytes1", "ThirteenBytes"})
    catalogs += std::string(" <Pgf <PgfTag `") + tag + "'> <PgfFont <FSize " + std::to_string(size++) + " pt>>>";
  catalogs += ">\n";
  const std::string head = kHead + catalogs +
                           "<Page <PageType BodyPage> <PageSize 8.5\" 11.0\">\n"
                           " <TextRect <ID 1> <ShapeRect 1.0\" 1.0\" 6.5\" 9.0\">>>\n";
  auto flowOf = [&](const std::string& start) {
    std::string flow = "<TextFlow <Para <ParaLine <TextRectID 1>>>\n";
    int n = 0;
    for (const std::string& tag : tags)
      flow += " " + start + "<PgfTag " + tag + "> <ParaLine <String `para " + std::to_string(++n) + "'>>>\n";
    return flow + ">\n";
  };
  const std::string want = paddedStream("fromfr5", head, flowOf("<Para # walk\n "), 0);
  EXPECT_NE(want.find("para 15"), std::string::npos);
  const std::string loop = flowOf("<Para ");
  EXPECT_EQ(paddedStream("fromfr5", head, loop, 0), want);
  expectAlikeAcrossFirstLimit("fromfr5", head, loop, loop.size(), want);
}

// A line that ends after a string and turns to the next line's string is
// read as the walk reads it whether its bytes are the turn read last or not:
// each turn again and again, in a paragraph and the one after (the same bytes
// as the time before), then one differing from it in a byte (indent, a tab or
// a line end for a blank, an empty line between, a name that is not the
// line's or the string's, a font change past the first sixteen bytes), turns
// of two blocks of sixteen and longer, and after them a line that the walk
// reads from its start (its rectangle's ID names the next page); in both
// generations, wherever the buffer's end falls.
TEST(Fromfr5, LineTurnsReadAlikeAsWalked) {
  std::vector<std::string> turns;
  for (int indent : {2, 0, 1, 5, 11, 12, 22}) turns.push_back(">\n" + std::string(size_t(indent), ' ') + "<ParaLine ");
  for (const char* t : {">\t<ParaLine ", ">\r\n  <ParaLine\n", "> <ParaLine > <ParaLine ", ">\n  <ParaLine  ",
                        ">\n  <ParaLinf ", ">\n  <ParaLine\t", "><ParaLine "})
    turns.push_back(t);
  const std::vector<std::string> nexts = {"<String `", "<String `", "<Font <FTag `Emphasis'>> <String `",
                                          "<String `", "<Strinh `", "<String  `"};
  std::string loop, walked, pages;
  std::vector<int> named;  // the pages a line of the flow names (not the one after a broken line's name)
  int id = 0;
  for (size_t t = 0; t < turns.size(); ++t) {
    ++id;
    if (turns[t].find("ParaLinf") == std::string::npos) named.push_back(id + 1);
    pages += "<Page <PageType BodyPage> <PageSize 8.5\" 11\"> <TextRect <ID " + std::to_string(id) +
             "> <ShapeRect 1\" 1\" 6.5\" 0.6\">>>\n";
    std::string para = " <Para <PgfTag `Body'> <ParaLine <String `first " + std::to_string(id) + "'";
    std::string walk = para;
    for (int k = 0; k < 5; ++k) {
      const std::string& next = nexts[(t + size_t(k)) % nexts.size()];
      para += ">" + turns[t] + next + "line " + std::to_string(k) + "'";
      walk += ">" + turns[t] + " # walk\n " + next + "line " + std::to_string(k) + "'";
    }
    // The last line, whose comment leaves it to the walk from its start on,
    // moves the flow to the next page.
    const std::string tail = ">" + turns[t] + "<String `moved'> # to the walk\n <TextRectID " + std::to_string(id + 1) +
                             "> <String `page " + std::to_string(id + 1) + "'>>>\n";
    // Twice: a turn kept in one paragraph is looked for in those after it.
    loop += para + ">>>\n" + para + tail;
    walked += walk + ">>>\n" + walk + tail;
  }
  pages += "<Page <PageType BodyPage> <PageSize 8.5\" 11\"> <TextRect <ID " + std::to_string(id + 1) +
           "> <ShapeRect 1\" 1\" 6.5\" 0.6\">>>\n";
  for (const char* prog : {"fromfr5", "fromfr"}) {
    const bool earlier = std::string(prog) == "fromfr";
    std::string head = std::string(earlier ? "<MIFFile 4.00>\n" : kHead) + "<PgfCatalog <Pgf <PgfTag `Body'>>>\n" + pages;
    if (earlier)
      for (size_t at; (at = head.find("<ShapeRect")) != std::string::npos;) head.replace(at, 10, "<BRect");
    const std::string flow = "<TextFlow\n <Para <ParaLine <TextRectID 1>>>\n";
    const std::string want = paddedStream(prog, head, flow + walked + ">\n", 0);
    for (int page : named)
      EXPECT_NE(want.find("page " + std::to_string(page)), std::string::npos) << prog << " " << page;
    EXPECT_EQ(paddedStream(prog, head, flow + loop + ">\n", 0), want) << prog;
    expectAlikeAcrossFirstLimit(prog, head, flow + loop + ">\n", 400, want);
  }
}

// Paragraphs that take the tag the one before took give the stream they give
// read one by one by the statements' walk, whatever ran between them: a font
// change, notes with formats of their own, a paragraph of its own settings;
// the notes after each take the format and font left then.
TEST(Fromfr5, TagTakenAgainFollowsWhatRanBetween) {
  const std::vector<std::string> flow = {
      "<PgfTag `Body'> <ParaLine <String `one'>>",
      "<Font <FTag `Emphasis'>>",
      "<PgfTag `Body'> <ParaLine <String `two'> <FNote 1> <FNote 2> <FNote 3>>",
      "<Notes <FNote <ID 1> <Para <ParaLine <String `first note'>>>>>",
      "<Notes <FNote <ID 2> <Para <PgfTag `Note'> <ParaLine <String `second note'>>>>>",
      "<PgfTag `Body'> <ParaLine <String `three'>>",
      "<Notes <FNote <ID 3> <Para <ParaLine <String `third note'>>>>>",
      "<PgfTag `Body'> <Pgf <PgfFont <FSize 20 pt>>> <ParaLine <String `four'>>",
      "<PgfTag `Body'> <ParaLine <String `five'> <FNote 4>>",
      "<Notes <FNote <ID 4> <Para <ParaLine <String `fourth note'>>>>>",
  };
  const std::string catalogs =
      "<PgfCatalog <Pgf <PgfTag `Body'> <PgfFont <FTag `'> <FFamily `Times'> <FSize 11 pt>>>"
      " <Pgf <PgfTag `Note'> <PgfFont <FTag `'> <FFamily `Courier'> <FSize 8 pt>>>>\n"
      "<FontCatalog <Font <FTag `Emphasis'> <FAngle `Italic'> <FSize 9 pt>>>\n";
  // Each paragraph read in one step, or (a comment after its start) by the walk.
  auto stream = [&](const std::string& start) {
    std::string paras;
    for (const std::string& st : flow) paras += (st[0] == '<' && st[1] != 'P' ? st : start + st + ">") + "\n";
    return streamOf(onePage(paras, catalogs));
  };
  const std::string walked = stream("<Para # walk\n ");
  for (const char* text : {"five", "first note", "second note", "third note", "fourth note"})
    EXPECT_NE(walked.find(text), std::string::npos) << text;
  EXPECT_EQ(stream("<Para "), walked);
}

// A paragraph whose later statements the general way must read (a comment
// among them leaves them to it) gives the stream it gives read whole in one
// step: what its earlier statements hold still counts, a text rectangle's
// change, a frame anchored, its text.
TEST(Fromfr5, ParagraphReadPartlyInOneStepAsWhole) {
  auto stream = [](const std::string& cut) {
    return streamOf(kHead + "<PgfCatalog <Pgf <PgfTag `Body'>>>\n"
                    "<AFrames <Frame <ID 1> <ShapeRect 0\" 0\" 1\" 1\"> <Ellipse <ShapeRect 0\" 0\" 1\" 1\">>>>\n"
                    "<Page <PageType BodyPage> <PageSize 8.5\" 11\"> <TextRect <ID 7> <ShapeRect 1\" 1\" 6.5\" 4\">>>\n"
                    "<Page <PageType BodyPage> <PageSize 8.5\" 11\"> <TextRect <ID 8> <ShapeRect 1\" 1\" 6.5\" 4\">>>\n"
                    "<TextFlow\n"
                    " <Para <ParaLine <TextRectID 7> <String `first'>>>\n"
                    " <Para <PgfTag `Body'> <ParaLine <String `before'>> <ParaLine <TextRectID 8> <String `moved'>>" +
                    cut + " <ParaLine <String `after'>>>\n"
                    " <Para <ParaLine <AFrame 1>>" + cut + " <ParaLine <String `'>>>\n"
                    ">\n");
  };
  const std::string whole = stream("");
  for (const char* text : {"first", "moved", "after"}) EXPECT_NE(whole.find(text), std::string::npos) << text;
  EXPECT_EQ(stream(" # the general way from here\n"), whole);
}

// An anchored frame walked where the text refers to it reads as the top loop
// reads it statement by statement (a comment after the frame's name leaves it
// there): its objects and a nested frame, then the text after the reference on
// the same line and in the paragraphs that follow.
TEST(Fromfr5, AnchoredFrameWalkedAsReadStatementByStatement) {
  auto stream = [](const std::string& cut) {
    return streamOf(kHead + "<PgfCatalog <Pgf <PgfTag `Body'>>>\n"
                    "<AFrames <Frame" + cut + " <ID 1> <Pen 15> <Fill 15> <ShapeRect 0\" 0\" 3\" 1\"> <FrameType Below>\n"
                    "  <Rectangle <Pen 0> <Fill 15> <ShapeRect 0.1\" 0.1\" 1\" 0.5\">>\n"
                    "  <PolyLine <Pen 0> <NumPoints 2> <Point 0.1\" 0.9\"> <Point 1.5\" 0.7\">>\n"
                    "  <Frame <ShapeRect 1\" 0\" 1\" 1\"> <Ellipse <ShapeRect 0\" 0\" 0.5\" 0.5\">>>\n"
                    "  <TextLine <TLOrigin 0.2\" 0.8\"> <String `label'>>\n >\n>\n"
                    "<Page <PageType BodyPage> <PageSize 8.5\" 11\"> <TextRect <ID 7> <ShapeRect 1\" 1\" 6.5\" 9\">>>\n"
                    "<TextFlow\n"
                    " <Para <ParaLine <TextRectID 7> <String `before '> <AFrame 1> <String `after'>>"
                    " <ParaLine <String `next line'>>>\n"
                    " <Para <ParaLine <String `next paragraph'> <AFrame 1>>>\n"
                    ">\n");
  };
  const std::string walked = stream("");
  for (const char* text : {"label", "after", "next line", "next paragraph"})
    EXPECT_NE(walked.find(text), std::string::npos) << text;
  EXPECT_EQ(stream(" # the general way from here\n"), walked);
}

// Listed frames whose own statements are read over in the first scan (their
// tag, anchoring, crop, runaround, rectangles, a group) in one order and
// another, a change of units among them, read as the general way reads them
// (a comment after each frame's name leaves the frame to it).
TEST(Fromfr5, ListedFramePropertiesReadOverAsReadStatementByStatement) {
  const std::string props[] = {
      "<ID #> <Tag `T'> <Pen 15> <ShapeRect 0\" 0\" 3\" 1\"> <FrameType Below> <AnchorAlign Center> <Cropped Yes>",
      "<ID #> <GroupID 2> <BRect 0\" 0\" 2\" 1\"> <Angle 0> <FrameType Inline> <BLOffset 0.1\"> <NSOffset 0.2\">",
      "<ID #> <Float Yes> <RunaroundType Box> <RunaroundGap 6.0 pt> <Units Ucm> <ShapeRect 0 0 5 2> <HeadCap Butt>",
      "<ID #> <TailCap Butt> <Group <ID 3>> <FrameType Top> <ShapeRect 0\" 0\" 1\" 1\"> <Tag `U'>"};
  auto stream = [&](const std::string& cut) {
    std::string frames = "<AFrames\n", text;
    for (int k = 0; k < 8; ++k) {
      std::string p = props[k % 4];
      p.replace(p.find('#'), 1, std::to_string(k + 1));
      frames += " <Frame" + cut + " " + p + "\n  <Rectangle <Pen 0> <ShapeRect 0.1\" 0.1\" 0.5\" 0.5\">>>\n";
      text += " <Para <ParaLine <TextRectID 7> <String `at " + std::to_string(k) + "'> <AFrame " +
              std::to_string(k + 1) + ">>>\n";
    }
    return streamOf(kHead + "<PgfCatalog <Pgf <PgfTag `Body'>>>\n" + frames + ">\n"
                    "<Page <PageType BodyPage> <PageSize 8.5\" 11\"> <TextRect <ID 7> <ShapeRect 1\" 1\" 6.5\" 9\">>>\n"
                    "<TextFlow\n" + text + ">\n");
  };
  const std::string listed = stream("");
  EXPECT_NE(listed.find("at 7"), std::string::npos);
  EXPECT_EQ(stream(" # the general way from here\n"), listed);
}

// Frames with nested frames, groups and objects, a page's rectangles and
// objects, and notes read alike wherever the buffer's end falls among them.
TEST(Fromfr5, FramesAndPagesReadAlikeWhereverTheBufferEnds) {
  const std::string frames =
      "<AFrames\n"
      " <Frame <ID 1> <Pen 15> <Fill 15> <ShapeRect 0\" 0\" 3\" 2\"> <FrameType Below>\n"
      "  <Rectangle <GroupID 5> <Pen 0> <Fill 7> <ShapeRect 0.1\" 0.1\" 1\" 0.5\">>\n"
      "  <Ellipse <GroupID 5> <Pen 0> <ShapeRect 1.2\" 0.1\" 0.5\" 0.5\">> <Group <ID 5>>\n"
      "  <Frame <ID 2> <ShapeRect 0.5\" 0.5\" 2\" 1\"> # comment\n"
      "   <PolyLine <Pen 0> <HeadCap ArrowHead> <NumPoints 3> <Point 0.1\" 0.9\"> <Point 1.5\" 0.7\">"
      " <Point 1.9\" 0.9\">>\n"
      "   <Arc <ArcRect 0.1\" 0.1\" 1\" 1\"> <ArcTheta 0> <ArcDTheta 90>>\n"
      "   <Frame <ID 3> <ShapeRect 0\" 0\" 1\" 0.5\"> <Polygon <NumPoints 3> <Point 0\" 0\"> <Point 1\" 0\">"
      " <Point 0.5\" 0.5\">> <LongUnknownStatementName `x'>>>\n"
      "  <TextLine <TLOrigin 0.2\" 1.8\"> <Font <FTag `'> <FSize 9 pt>> <String `label'>>\n"
      " >\n"
      ">\n";
  const std::string pages =
      "<Page <PageType BodyPage> <PageNum `1'> <PageSize 8.5\" 11\">\n"
      " <TextRect <ID 7> <ShapeRect 1\" 1\" 6.5\" 4\">> <TextRect <ID 8> <ShapeRect 1\" 5.5\" 6.5\" 4\">>\n"
      " <Rectangle <Pen 0> <ShapeRect 1\" 10\" 6.5\" 0.2\">> <Frame <ID 9> <ShapeRect 7\" 1\" 1\" 1\">"
      " <Ellipse <ShapeRect 0\" 0\" 1\" 1\">>>>\n"
      "<TextFlow\n"
      " <Notes <FNote <ID 3> <Para <PgfTag `Body'> <ParaLine <String `A note.'>>>>>\n"
      " <Para <ParaLine <TextRectID 7> <String `before '> <AFrame 1> <String `after'> <FNote 3>>>\n"
      " <Para <ParaLine <TextRectID 8> <String `second rectangle'>>>\n"
      ">\n";
  const std::string head = kHead + "<PgfCatalog <Pgf <PgfTag `Body'>>>\n";
  auto stream = [&](size_t pad) { return streamOf(head + "#" + std::string(pad, 'x') + "\n" + frames + pages); };
  const std::string plain = stream(0);
  for (const char* text : {"label", "after", "second rectangle", "A note."})
    ASSERT_NE(plain.find(text), std::string::npos) << text;
  const std::string body = frames + pages;
  const size_t first = 15360 - 1024 - head.size();
  for (size_t pad = first; pad < first + body.size() + 1024; pad += 19) EXPECT_EQ(stream(pad), plain) << pad;
}

// The objects of listed frames read over as the walk reads them over (a
// comment after each object's name leaves it to the walk), wherever the
// buffer's end falls among them: plain statements, a string, line ends of
// each kind between statements and inside one, a name ended by a tab or an
// apostrophe, nested statements, a long name, a line that may be an inset's,
// an empty object and a stray end.
TEST(Fromfr5, ListedObjectsReadOverAlikeAsWalked) {
  const std::vector<std::string> objects = {
      "<Rectangle <Pen 0> <Fill 7> <ShapeRect 0.1\" 0.1\" 1\" 0.5\">>",
      "<Ellipse <ObColor `Bl<ue'> <ShapeRect 1.2\" 0.1\" 0.5\" 0.5\">>",
      "<PolyLine <Pen 0>\r\n   <NumPoints 2> <Point 0.1\" 0.9\">\r\n <Point 1.5\"\r\n 0.7\">>",
      "<Rectangle <Pen\t0> <Fill' 3> <ShapeRect 0\" 0\" 1\" 1\">>",
      "<Polygon <DashedPattern <DashedStyle Dashed> <NumSegments 2> <DashSegment 2pt>> <NumPoints 3>"
      " <Point 0\" 0\"> <Point 1\" 0\"> <Point 0.5\" 0.5\">>",
      "<Rectangle <AVeryLongStatementName 1> <ShapeRect 0\" 0\" 1\" 1\">>",
      "<Arc <ArcRect 0.1\" 0.1\" 1\" 1\">\n <ArcTheta 0>\n<ArcDTheta 90\n>>",
      "<Rectangle <Pen 0> <ShapeRect 0\" 0\"\n&x>>\n 1\" 1\">\n>",
      "<Rectangle>",
      "<Ellipse <Pen 0> > <Fill 3>",
  };
  std::string plain = "<AFrames\n", walked = plain;
  for (size_t k = 0; k < objects.size(); ++k) {
    const std::string frame = " <Frame <ID " + std::to_string(k + 1) + "> <ShapeRect 0\" 0\" 3\" 2\"> <FrameType Below>\n  ";
    const size_t name = objects[k].find_first_of(" >");
    const std::string after = " <Rectangle <Pen 2> <ShapeRect 0\" 0\" 2\" 2\">>\n >\n";
    plain += frame + objects[k] + after;
    // (A comment in the frame of a line that may be an inset's changes how the
    // main pass reads that line: that frame is compared across the limit only.)
    if (objects[k].find("\n&") != std::string::npos)
      walked += frame + objects[k] + after;
    else
      walked += frame + objects[k].substr(0, name) + " # walk\n" + objects[k].substr(name) +
                " <Rectangle # walk\n <Pen 2> <ShapeRect 0\" 0\" 2\" 2\">>\n >\n";
  }
  plain += ">\n", walked += ">\n";
  std::string rest = "<Page <PageType BodyPage> <PageSize 8.5\" 11\"> <TextRect <ID 1> <ShapeRect 1\" 1\" 6.5\" 9\">>>\n"
                     "<TextFlow <Para <ParaLine <TextRectID 1> <String `x'>";
  for (size_t k = 0; k < objects.size(); ++k) rest += " <AFrame " + std::to_string(k + 1) + ">";
  rest += ">>>\n";
  const std::string head = kHead + "<PgfCatalog <Pgf <PgfTag `Body'>>>\n";
  const std::string want = paddedStream("fromfr5", head, walked + rest, 0);
  ASSERT_EQ(want, paddedStream("fromfr5", head, plain + rest, 0));
  expectAlikeAcrossFirstLimit("fromfr5", head, plain + rest, plain.size(), want);
}

// Measures and integers of every form read alike lying whole in the buffer or
// across its end, in both generations; the first rectangle's values as given.
TEST(Fromfr5, NumbersReadAlikeWhereverTheBufferEnds) {
  const std::string objects =
      "  <Rectangle <Pen 2.5> <Fill -3> <ShapeRect 0.1\" 0.25\" 1.2345\" 4194.305\">>\n"
      "  <Rectangle <Pen 123456789> <Fill 7,6> <ShapeRect `1.5\"' .5 in 12 mm 2.5cm>>\n"
      "  <Ellipse <Pen 1234567890123> <ShapeRect 7. 3 pt 4194.304\" -0.0005\">>\n"
      "  <Units Ucm> <Rectangle <ShapeRect 1 2.5 0.001 12345678\">> <Units Uin>\n"
      "  <PolyLine <Point 1 2> <Point 0.0015\" -7\"> <Point - 1.2.3> <Point 1e1\" 2 zz>>\n";
  for (const char* prog : {"fromfr5", "fromfr"}) {
    const bool earlier = std::string(prog) == "fromfr";
    const std::string rect = earlier ? "<BRect" : "<ShapeRect";
    std::string frames = "<AFrames <Frame <ID 1> <Pen 15> " + rect + " 0\" 0\" 3\" 2\"> <FrameType Below>\n" +
                         objects + " >\n>\n";
    for (size_t at = 0; earlier && (at = frames.find("<ShapeRect", at)) != std::string::npos;)
      frames.replace(at, 10, rect);
    const std::string head = std::string(earlier ? "<MIFFile 4.00>\n" : kHead) +
                             "<PgfCatalog <Pgf <PgfTag `Body'>>>\n";
    const std::string rest = "<Page <PageType BodyPage> <PageSize 8.5\" 11\"> <TextRect <ID 1> " + rect +
                             " 1\" 1\" 6.5\" 9\">>>\n<TextFlow <Para <ParaLine <TextRectID 1> <String `x'>"
                             " <AFrame 1>>>>\n";
    expectAlikeAcrossFirstLimit(prog, head, frames + rest, frames.size(), paddedStream(prog, head, frames + rest, 0));
  }
  Listing l = listDoc(kHead + "<PgfCatalog <Pgf <PgfTag `Body'>>>\n<AFrames <Frame <ID 1> <Pen 15> <ShapeRect 0\" 0\" 3\" 2\">"
                      " <FrameType Below>\n" + objects.substr(0, objects.find('\n')) + ">>\n"
                      "<Page <PageType BodyPage> <PageSize 8.5\" 11\"> <TextRect <ID 1> <ShapeRect 1\" 1\" 6.5\" 9\">>>\n"
                      "<TextFlow <Para <ParaLine <TextRectID 1> <String `x'> <AFrame 1>>>>\n");
  ASSERT_EQ(l.status, 0) << l.err;
  // 1.2345 inches is 1234 thousandths; 4194.305 inches keeps its 4194305.
  EXPECT_TRUE(holdsInOrder(l.text, {"{GRPOINT  = X:100, Y:250}", "{GRPOINT  = X:1334, Y:250}",
                                    "{GRPOINT  = X:1334, Y:4194555}"}))
      << l.text;
}

// Groups whose statements come in another order than the group before held
// them (names that begin with another's among them, one the table lacks) read
// as the same statements in one order do, in both generations: frames, then
// pages.
TEST(Fromfr5, StatementsReadAlikeInAnyOrder) {
  const std::vector<std::string> kFrameOrders[] = {
      {"<ID #>", "<Pen 3>", "<PenWidth 2.0 pt>", "<Fill 5>", "<FrameType Below>", "<PenWidthX 9>"},
      {"<ID #>", "<PenWidth 2.0 pt>", "<Pen 3>", "<Fill 5>", "<PenWidthX 9>", "<FrameType Below>"},
      {"<ID #>", "<PenWidthX 9>", "<Fill 5>", "<Pen 3>", "<FrameType Below>", "<PenWidth 2.0 pt>"}};
  const std::vector<std::string> kPageOrders[] = {
      {"<PageType BodyPage>", "<PageNum `1'>", "<PageSize 8.5\" 11\">", "<TextRect <ID 7> @1\" 1\" 6.5\" 9\">>"},
      {"<PageSize 8.5\" 11\">", "<TextRect <ID 7> @1\" 1\" 6.5\" 9\">>", "<PageNum `1'>", "<PageType BodyPage>"}};
  for (const char* prog : {"fromfr5", "fromfr"}) {
    const bool earlier = std::string(prog) == "fromfr";
    const std::string rect = earlier ? "<BRect " : "<ShapeRect ";
    auto fill = [&](const std::string& text, int id) {
      const std::string number = std::to_string(id);
      std::string filled;
      for (const char c : text) {
        if (c == '@') filled += rect;
        else if (c == '#') filled += number;
        else filled += c;
      }
      return filled;
    };
    // The frames and the pages in the orders given by number.
    auto stream = [&](std::vector<int> frames, std::vector<int> pages) {
      std::string doc = std::string(earlier ? "<MIFFile 4.00>\n" : kHead) + "<PgfCatalog <Pgf <PgfTag `Body'>>>\n<AFrames\n";
      for (size_t i = 0; i < frames.size(); ++i) {
        doc += " <Frame";
        for (const std::string& st : kFrameOrders[frames[i]]) doc.append(1, ' ').append(fill(st, int(i) + 1));
        doc += fill(" @0\" 0\" 3\" 2\">\n  <Rectangle <Pen 0> <Fill 7> @0\" 0\" 1\" 2\">>>\n", 0);
      }
      doc += ">\n";
      for (int p : pages) {
        doc += "<Page";
        for (const std::string& st : kPageOrders[p]) doc.append(1, ' ').append(fill(st, 0));
        doc += ">\n";
      }
      doc += "<TextFlow <Para <ParaLine <TextRectID 7> <String `a'> <AFrame 1> <AFrame 2> <AFrame 3> <AFrame 4>>>>\n";
      ScratchDir d;
      writeFile(d.file("in.mif"), doc);
      KitRun r = runKit(prog, {"in.mif", "out.vif", "0"}, d.path);
      return std::to_string(r.status) + "\n" + readFile(d.file("out.vif"));
    };
    const std::string same = stream({0, 0, 0, 0}, {0, 0, 0});
    ASSERT_EQ(same.substr(0, 2), "0\n") << prog;
    EXPECT_TRUE(stream({0, 1, 0, 2}, {0, 1, 0}) == same) << prog;
    EXPECT_TRUE(stream({1, 2, 1, 0}, {1, 0, 1}) == same) << prog;
  }
}

// A font change naming its format alone is read in one step: it gives the
// stream that the same change written otherwise gives, at a paragraph's start
// and inside it, to a format and back to the paragraph's font.
TEST(Fromfr5, FontChangeReadInOneStepAsWrittenOtherwise) {
  auto stream = [](const std::string& emphasis, const std::string& back) {
    const std::string catalogs =
        "<PgfCatalog <Pgf <PgfTag `Body'> <PgfFont <FTag `'> <FFamily `Times'> <FSize 11 pt>>>>\n"
        "<FontCatalog <Font <FTag `Emphasis'> <FAngle `Italic'> <FSize 9 pt>> <Font <FTag `Code'>"
        " <FFamily `Courier'>>>\n";
    return streamOf(onePage("<Para <PgfTag `Body'> <ParaLine " + emphasis + " <String `start'> " + back +
                                " <String `plain'> " + emphasis + " <String `inside'>>>\n"
                                "<Para <PgfTag `Body'> <ParaLine <String `next'> " + back + emphasis +
                                " <String `twice'> " + back + ">>\n",
                            catalogs));
  };
  const std::string oneStep = stream("<Font <FTag `Emphasis'>>", "<Font <FTag `'>>");
  ASSERT_NE(oneStep.find("twice"), std::string::npos);
  // Each: the change to the format, then the change back.
  const std::pair<const char*, const char*> kOtherwise[] = {
      {"<Font <FTag `Emphasis'> >", "<Font <FTag `'> >"},
      {"<Font\n <FTag Emphasis>>", "<Font <FTag `'>\n>"},
      {"<Font <FTag `Emphasis'>\t>", "<Font\t<FTag `'>>"},
  };
  for (const auto& [emphasis, back] : kOtherwise) EXPECT_EQ(stream(emphasis, back), oneStep) << emphasis;
  // A change to another format reads differently: the test tells them apart.
  EXPECT_NE(stream("<Font <FTag `Code'>>", "<Font <FTag `'>>"), oneStep);
}

// A character format's call is written again for each change that names it:
// formats taking turns, one named twice in the catalog, names of one and of more
// than sixteen characters, each call naming its own format.
TEST(Fromfr5, FormatCallsNameTheirOwnFormatEachTime) {
  const std::string catalog =
      "<FontCatalog <Font <FTag `Emphasis'> <FAngle `Italic'>> <Font <FTag `Code'> <FFamily `Courier'>>"
      " <Font <FTag `Emphasis'> <FWeight `Bold'>> <Font <FTag `E'> <FStrike Yes>>"
      " <Font <FTag `A_character_format_of_a_long_name'> <FSize 9 pt>>>\n";
  const char* const kOrder[] = {"Emphasis", "Code", "Emphasis", "", "E", "A_character_format_of_a_long_name",
                                "Code", "E", "Emphasis"};
  std::string line;
  for (int i = 0; const char* tag : kOrder)
    line += "<Font <FTag `" + std::string(tag) + "'>> <String `w" + std::to_string(i++) + "'> ";
  Listing l = listDoc(onePage("<Para <ParaLine " + line + ">>\n", catalog));
  ASSERT_EQ(l.status, 0) << l.err;
  std::vector<std::string> expected;
  for (int i = 0; const char* tag : kOrder) {
    if (*tag) expected.push_back("{CFMTCALL = \"" + std::string(tag) + "\"}");
    expected.push_back("w" + std::to_string(i++));
  }
  EXPECT_TRUE(holdsInOrder(l.text, expected)) << l.text;
  EXPECT_EQ(countOf(l.text, "{CFMTCALL = \"Emphasis\"}"), 3u);
  EXPECT_EQ(countOf(l.text, "{CFMTCALL = \"E\"}"), 2u);
}

// Paragraphs taking turns among more formats than the reader keeps at hand
// (and tags alike in their first bytes) each call their own format and take
// its font.
TEST(Fromfr5, ParagraphFormatsTakenInTurnEachTheirOwn) {
  const char* const kFormats[][2] = {{"Body", "11"}, {"Bo", "12"}, {"Note", "8"}, {"Heading", "20"},
                                     {"A_paragraph_format_of_a_long_name", "9"}};
  std::string catalog = "<PgfCatalog";
  for (const auto& [tag, size] : kFormats)
    catalog += std::string(" <Pgf <PgfTag `") + tag + "'> <PgfFont <FTag `'> <FSize " + size + " pt>>>";
  catalog += ">\n";
  const int kOrder[] = {0, 1, 2, 0, 2, 3, 1, 0, 4, 2, 4, 3, 3, 0, 1};
  std::string paras;
  for (int i = 0; int f : kOrder)
    paras += "<Para <PgfTag `" + std::string(kFormats[f][0]) + "'> <ParaLine <String `p" + std::to_string(i++) +
             "'>>>\n";
  Listing l = listDoc(onePage(paras, catalog));
  ASSERT_EQ(l.status, 0) << l.err;
  std::vector<std::string> expected;
  for (int i = 0; int f : kOrder) {
    expected.push_back(std::string("{FORMCALL = \"") + kFormats[f][0] + "\"}");
    expected.push_back("p" + std::to_string(i++));
  }
  EXPECT_TRUE(holdsInOrder(l.text, expected)) << l.text;
}

// Formats alike but for their tags write the same font records, and a format
// leaving the angle out keeps the one before: each change's records follow from
// the font it makes, whichever change wrote them first.
TEST(Fromfr5, FontRecordsFollowTheFontEachChangeMakes) {
  const std::string catalog =
      "<FontCatalog <Font <FTag `Code'> <FFamily `Courier'>> <Font <FTag `Code2'> <FFamily `Courier'>>"
      " <Font <FTag `Emphasis'> <FAngle `Italic'>>>\n";
  Listing l = listDoc(onePage("<Para <ParaLine <Font <FTag `Code'>> <String `a'> <Font <FTag `Code2'>> <String `b'>"
                              " <Font <FTag `Emphasis'>> <String `c'> <Font <FTag `Code2'>> <String `d'>"
                              " <Font <FTag `'>> <String `e'>>>\n",
                              catalog));
  ASSERT_EQ(l.status, 0) << l.err;
  EXPECT_TRUE(holdsInOrder(
      l.text, {"{CFMTCALL = \"Code\"}", "{FONTNAME = \"Courier\"}", "{FONTATTR = #0}", "a",
               "{CFMTCALL = \"Code2\"}", "{FONTNAME = \"Courier\"}", "{FONTATTR = #0}", "b",
               "{CFMTCALL = \"Emphasis\"}", "{FONTATTR = #1}", "c", "{CFMTCALL = \"Code2\"}",
               "{FONTNAME = \"Courier\"}", "{FONTATTR = #1}", "d", "{CFMTCALL = #0}", "{FONTNAME = \"Times\"}",
               "{FONTATTR = #0}", "e"}))
      << l.text;
}

// Font changes wherever the buffer's end falls, every byte of them at its end in
// turn: a change read whole in the buffer and one read on after a refill give the
// same stream.
TEST(Fromfr5, FontChangesCutAtTheBufferEndReadAsWhole) {
  const std::string changes =
      " <Font <FTag `Emphasis'>> <String `b'>"
      " <Font <FTag `'>  > <String `c'> <Font <FTag `A_format_name_of_twenty'>\n> <String `d'>"
      " <Font <FTag `Emphasis'> <FWeight `Bold'>> <String `e'>>>\n";
  const PaddedStreams s = paddedStreams(kHead, "<ShapeRect 1\" 1\" 6.5\" 9\">", changes, streamOf);
  for (const char* text : {"Emphasis", "A_format_name_of_twenty", "e"}) EXPECT_NE(s.plain.find(text), std::string::npos);
  EXPECT_EQ(s.differ, std::vector<size_t>{});
}

// Paragraph tags wherever the buffer's end falls, every byte of them at its end
// in turn: tags of fifteen and sixteen bytes, one with a blank, one with an
// escaped quote, an empty one and one after a line end are each read as a tag
// read on after a refill is, and the paragraphs take their formats.
TEST(Fromfr5, ParagraphTagsCutAtTheBufferEndReadAsWhole) {
  const std::string head = kHead +
                           "<Catalog <Pgf <PgfTag `Fifteen_bytes_x'> <Font <FFamily `Courier'>>>\n"
                           " <Pgf <PgfTag `Sixteen_bytes_ab'> <Font <FFamily `Helvetica'>>>\n"
                           " <Pgf <PgfTag `Body Text'> <Font <FSize 9>>>>\n";
  const std::string paras =
      ">>\n<Para <PgfTag `Fifteen_bytes_x'> <ParaLine <String `b'>>>\n"
      "<Para <PgfTag `Sixteen_bytes_ab'> <ParaLine <String `c'>>>\n"
      "<Para <PgfTag `Fifteen_bytes_x'> <ParaLine <String `d'>>>\n"
      "<Para <PgfTag `Body Text'> <ParaLine <String `e'>>>\n"
      "<Para <PgfTag `Bo\\'dy'> <ParaLine <String `f'>>>\n"
      "<Para <PgfTag `'> <ParaLine <String `g'>>>\n"
      "<Para <PgfTag\n`Sixteen_bytes_ab'> <ParaLine <String `h'>>>\n";
  const PaddedStreams s = paddedStreams(head, "<ShapeRect 1\" 1\" 6.5\" 9\">", paras, streamOf);
  for (const char* text : {"Fifteen_bytes_x", "Sixteen_bytes_ab", "Body Text", "Bo'dy", "h"})
    EXPECT_NE(s.plain.find(text), std::string::npos) << text;
  EXPECT_EQ(s.differ, std::vector<size_t>{});
}

// A font change met again with other states writes what those states give: the
// same change from another paragraph font, after the same format's call (none
// again) and after that call was closed, to a symbol font and back, to a format
// the catalog lacks; each as the changes written in a form read otherwise (a
// comment before their end) write it. The format the catalog lacks goes back to
// the paragraph's font, whatever font it comes from.
TEST(Fromfr5, FontChangesMetAgainFollowTheirStates) {
  auto stream = [](bool otherwise) {
    auto f = [&](const std::string& tag) { return fontChange(tag, otherwise); };
    auto p = [&](const std::string& tag, const std::vector<std::string>& items) {
      std::string line;
      for (const std::string& s : items) line += (s.size() > 1 ? s : "<String `" + s + "'>") + " ";
      return "<Para <PgfTag `" + tag + "'> <ParaLine " + line + ">>\n";
    };
    const std::string catalogs =
        "<PgfCatalog <Pgf <PgfTag `A'> <PgfFont <FTag `'> <FFamily `Times'> <FSize 11 pt>>>\n"
        " <Pgf <PgfTag `B'> <PgfFont <FTag `'> <FFamily `Helvetica'> <FSize 14 pt>>>\n"
        " <Pgf <PgfTag `P'> <PgfFont <FTag `E'> <FFamily `Times'> <FAngle `Italic'>>>>\n"
        "<FontCatalog <Font <FTag `E'> <FAngle `Italic'>> <Font <FTag `S'> <FFamily `Symbol'>>"
        " <Font <FTag `C'> <FFamily `Courier'> <FColor `Red'>> <Font <FTag `K'> <FFamily `Courier'> <FSize 10 pt>>>\n";
    return streamOf(onePage(p("A", {"a", f("E"), "b", f(""), "c", f("E"), "d", f(""), "e"}) +
                                p("B", {"a", f("E"), "b", f(""), "c"}) +
                                p("P", {"a", f("E"), "b", f("E"), "c", f("E"), "d"}) +
                                p("A", {"a", f("E"), f("E"), "b", f("C"), "c", f(""), "d"}) +
                                p("A", {f("S"), "a", f(""), "b", f("S"), "c", f(""), "d"}) +
                                p("B", {"x", f("C"), "y", f("U"), "u", f(""), "v", f("U"), "w"}) +
                                p("A", {"a", f("K"), "b", f("U"), "c"}) + p("B", {"a", f("K"), "b", f("U"), "c"}),
                            catalogs));
  };
  const std::string once = stream(false);
  ASSERT_NE(once.find("Courier"), std::string::npos);
  EXPECT_EQ(stream(true), once);
}

// Changes met again in other bytes (more blanks, a line end, a name of sixteen
// bytes, a rest longer than the block it is compared in), paragraph after
// paragraph, the last one a few bytes before the document's end: each as the
// changes written in a form read otherwise write it.
TEST(Fromfr5, FontChangesMetAgainInOtherBytes) {
  auto stream = [](bool otherwise) {
    const std::string catalogs =
        "<PgfCatalog <Pgf <PgfTag `A'> <PgfFont <FTag `'> <FFamily `Times'> <FSize 11 pt>>>>\n"
        "<FontCatalog <Font <FTag `E'> <FAngle `Italic'>> <Font <FTag `Sixteen_bytes_ab'> <FFamily `Courier'>>>\n";
    return streamOf(onePage(changesInOtherBytes(otherwise), catalogs));
  };
  const std::string once = stream(false);
  ASSERT_NE(once.find("Courier"), std::string::npos);
  EXPECT_EQ(stream(true), once);
}

// A change met again from a paragraph font that differs in one field, or in its
// tag alone, writes what that font gives: each field of the fonts in turn, the
// changes read at once and in a form read otherwise giving the same stream.
TEST(Fromfr5, FontChangesMetAgainFollowEachFieldOfTheirFont) {
  // The tag alone first: the stream the others differ from.
  const std::vector<std::string> fields = {"",                    "<FSize 14 pt>",     "<FUnderlining FSingle>",
                                           "<FOverline Yes>",     "<FStrike Yes>",     "<FChangeBar Yes>",
                                           "<FPosition FSuperscript>", "<FFamily `Courier'>", "<FWeight `Bold'>",
                                           "<FAngle `Oblique'>",  "<FColor `Red'>",    "<FCase FUpperCase>"};
  auto stream = [](const std::string& field, bool otherwise) {
    auto f = [&](const std::string& tag) { return fontChange(tag, otherwise); };
    auto p = [&](const std::string& tag) {
      return "<Para <PgfTag `" + tag + "'> <ParaLine <String `a'> " + f("E") + " <String `b'> " + f("") +
             " <String `c'> " + f("K") + " <String `d'>>>\n";
    };
    const std::string font = "<FTag `'> <FFamily `Times'> <FSize 11 pt>";
    const std::string catalogs = "<PgfCatalog <Pgf <PgfTag `A'> <PgfFont " + font + ">>\n" +
                                 " <Pgf <PgfTag `B'> <PgfFont " + font + " " + field + ">>>\n" +
                                 "<FontCatalog <Font <FTag `E'> <FAngle `Italic'>> <Font <FTag `K'> <FSize 9 pt>>>\n";
    return streamOf(onePage(p("A") + p("B") + p("A") + p("B"), catalogs));
  };
  EXPECT_EQ(fieldsNotFollowed(fields, stream), std::vector<std::string>{});
}

// A font change met again after something else wrote the font between (a
// paragraph of another format, a paragraph's own font, a change of more fields,
// a footnote's or a table cell's paragraphs, a header's text read while the
// paragraph goes on) writes what the font then gives: the same stream as those
// changes in a form read otherwise.
TEST(Fromfr5, FontChangesMetAgainAfterOtherWritersOfTheFont) {
  struct Case {
    const char* name;
    std::string before, notes, between;
    bool header = false;
  };
  // Where @E stands, the change to E: the footnote's, cell's and header's text
  // change to it from another font.
  const std::string note = "<Para <PgfTag `B'> <ParaLine <String `note'> @E <String `n'>>>";
  const std::string cell = "<Cell <CellContent <Para <PgfTag `B'> <ParaLine <String `cell'> @E <String `k'>>>>>";
  const Case kCases[] = {
      {"ParagraphOfAnotherFormat", "", "", ">>\n<Para <PgfTag `B'> <ParaLine"},
      {"ParagraphsOwnFont", "", "", ">>\n<Para <PgfTag `A'> <Pgf <PgfFont <FTag `'> <FSize 14 pt>>> <ParaLine"},
      {"ChangeOfMoreFields", "", "", "<Font <FTag `'> <FSize 14 pt>> <String `x'>"},
      {"Footnote", "", "<Notes <FNote <ID 3> " + note + ">>\n", "<FNote 3> <String `x'>"},
      {"TableCell", "<Tbls <Tbl <TblID 4> <TblNumColumns 1> <TblBody <Row " + cell + ">>>>\n", "",
       "<ATbl 4>>>\n<Para <PgfTag `A'> <ParaLine <String `x'>"},
      // The paragraph goes on on the next page, after the header's text.
      {"HeaderText", "", "", "> <ParaLine <TextRectID 2>", true},
  };
  const std::string catalogs =
      "<PgfCatalog <Pgf <PgfTag `A'> <PgfFont <FTag `'> <FFamily `Times'> <FSize 11 pt>>>\n"
      " <Pgf <PgfTag `B'> <PgfFont <FTag `'> <FFamily `Helvetica'> <FSize 14 pt>>>>\n"
      "<FontCatalog <Font <FTag `E'> <FAngle `Italic'>> <Font <FTag `K'> <FSize 9 pt>>>\n";
  auto stream = [&](const Case& c, bool otherwise) {
    auto f = [&](const std::string& tag) { return fontChange(tag, otherwise); };
    auto changes = [&](std::string s) {
      for (size_t at = s.find("@E"); at != std::string::npos; at = s.find("@E", at)) s.replace(at, 2, f("E"));
      return s;
    };
    const std::string text = "<Para <PgfTag `A'> <ParaLine <String `a'> " + f("E") + " <String `b'> " + f("") +
                             " <String `c'> " + changes(c.between) + " " + f("E") + " <String `d'> " + f("") +
                             " <String `e'>>>\n";
    if (!c.header) return streamOf(onePage(changes(c.notes) + text, changes(c.before) + catalogs));
    // The header's text, read between the pages, and the same changes on both.
    const std::string hdr = "<TextFlow <Para <PgfTag `B'> <ParaLine <TextRectID 20> <String `h'> " + f("E") +
                            " <String `i'>>>>\n";
    return unnamed(streamOf(kHead + catalogs +
                    "<Document <DPageSize 8.5\" 11.0\"> <DTwoSides No>>\n"
                    "<Page <PageType RightMasterPage> <PageTag `Right'> <PageSize 8.5\" 11.0\">\n"
                    " <TextRect <ID 20> <ShapeRect 1.0\" 0.4\" 6.5\" 0.3\">>>\n"
                    "<Page <PageType BodyPage> <PageSize 8.5\" 11.0\"> <PageBackground `Default'>\n"
                    " <TextRect <ID 1> <ShapeRect 1.0\" 1.0\" 6.5\" 9.0\">>>\n"
                    "<Page <PageType BodyPage> <PageSize 8.5\" 11.0\"> <PageBackground `Default'>\n"
                    " <TextRect <ID 2> <ShapeRect 1.0\" 1.0\" 6.5\" 9.0\">>>\n" +
                    hdr + "<TextFlow <Para <ParaLine <TextRectID 1>>>\n" + text + ">\n"));
  };
  for (const Case& c : kCases) {
    const std::string once = stream(c, false);
    ASSERT_EQ(once.substr(0, 2), "0\n") << c.name;
    EXPECT_TRUE(stream(c, true) == once) << c.name;
  }
}

TEST(Fromfr5, EmptySegmentWritesNoParagraph) {
  Listing l = listDoc(twoPages("<Para <ParaLine <TextRectID 1>>>\n<Para <ParaLine <TextRectID 2> <String `kept'>>>\n"));
  ASSERT_EQ(l.status, 0) << l.err;
  EXPECT_EQ(countOf(l.text, "{PARSTART = #0}"), 1u) << l.text;
}

// Option 2 appends the master pages after a notice; without master pages, or
// without the option, nothing is appended.
TEST(Fromfr5, MasterPagesOnRequest) {
  std::string fixture = readFile(std::string(KV_TEST_DATA) + "/text.mif");
  const char* kNotice = "THE FOLLOWING PAGES CONTAIN MASTERPAGE DATA";
  Listing with = listDoc(fixture, "2");
  ASSERT_EQ(with.status, 0) << with.err;
  EXPECT_TRUE(holdsInOrder(with.text, {"Text in three columns.", "{SECTION  = #1}", "{PAGBREAK = #0}", kNotice,
                                       "{PAGEWIDE = 8500}", "{TMARGIN  = 500}", "Master text"}));
  Listing without = listDoc(onePage(para("only")), "2");
  ASSERT_EQ(without.status, 0) << without.err;
  EXPECT_EQ(without.text.find(kNotice), std::string::npos);
  EXPECT_EQ(listDoc(fixture).text.find(kNotice), std::string::npos);
}

// The autonumber definitions go ahead of the body whichever way it reaches the
// target: those of the series the body numbers, as its paragraphs leave them.
// A target file gets the stream that standard output (a file or a pipe) and a
// target on another file system get, for documents whose body does not leave
// the definitions as the catalogs gave them: a paragraph's own format adding a
// level, a series met only in text (after a body of some megabytes), the
// catalog's series first met out of their order, series the body never numbers
// (in both generations: the earlier one defines what its text used); and for
// those whose body numbers the catalog's series as given.
TEST(Fromfr5, DefinitionsAheadOfTheBodyWhereverItGoes) {
  auto catalog = [](const std::string& tags) {
    std::string cat = "<PgfCatalog\n";
    for (char t : tags) {
      // H is a series by its name; A and B are their formats' own; N numbers nothing.
      const std::string format = t == 'H' ? "H:<n+\\>." : t == 'A' ? "<n+\\>." : "<a+\\>)";
      cat += std::string(" <Pgf <PgfTag `") + t + "'>" +
             (t == 'N' ? "" : " <PgfAutoNum Yes> <PgfNumFormat `" + format + "'>") + ">\n";
    }
    return cat + ">\n";
  };
  auto numbered = [](const std::string& tag, const std::string& number, const std::string& own = "") {
    return "<Para <PgfTag `" + tag + "'> " + own + "<PgfNumString `" + number + "'> <ParaLine <String `t'>>>\n";
  };
  std::string many;
  for (int i = 0; i < 40000; ++i) many += para("paragraph " + std::to_string(i));
  // The earlier generation's page: text rectangle 1 by its BRect.
  auto earlier = [&](const std::string& tags, const std::string& paras) {
    return "<MIFFile 4.00>\n" + catalog(tags) +
           "<Page <PageType BodyPage> <PageSize 8.5\" 11.0\">\n <TextRect <ID 1> <BRect 1\" 1\" 6.5\" 9\">>>\n"
           "<TextFlow <Para <ParaLine <TextRectID 1>>>\n" + para("opening") + paras + ">\n";
  };
  auto later = [&](const std::string& tags, const std::string& paras) {
    return onePage(para("opening") + paras, catalog(tags));
  };
  struct Case {
    const char* name;
    const char* prog;
    std::string doc;
    std::vector<std::string> defined;  // the series defined, in their order
  } cases[] = {
      {"OwnFormatAddsALevel", "fromfr5",
       later("H", numbered("H", "1.") + numbered("H", "1.1", "<Pgf <PgfNumFormat `H:<n\\>.<n+\\>'>> ")), {"AN_H"}},
      {"SeriesOnlyInText", "fromfr5",
       later("NH", numbered("N", "1", "<Pgf <PgfAutoNum Yes> <PgfNumFormat `Q:<n+\\>'>> ") + many + numbered("H", "1.")),
       {"AN_H", "AN_Q"}},
      {"OutOfCatalogOrder", "fromfr5", later("AB", numbered("B", "a)") + numbered("A", "1.")), {"AN_B", "AN_A"}},
      {"SomeNeverNumbered", "fromfr5", later("HAB", numbered("A", "1.")), {"AN_A"}},
      {"AsTheCatalogGives", "fromfr5", later("HA", numbered("H", "1.") + numbered("A", "1.")), {"AN_H", "AN_A"}},
      {"EarlierNoneUsed", "fromfr", earlier("H", para("plain")), {}},
      {"EarlierSomeUsed", "fromfr", earlier("HAB", numbered("A", "1.") + numbered("H", "1.")), {"AN_H", "AN_A"}},
      {"EarlierAllUsed", "fromfr", earlier("H", numbered("H", "1.")), {"AN_H"}},
  };
  char shm[] = "/dev/shm/mifoutXXXXXX";
  const bool haveShm = mkdtemp(shm) != nullptr;
  for (const Case& c : cases) {
    ScratchDir d;
    writeFile(d.file("in.mif"), c.doc);
    const std::string bin = binDir() + "/" + c.prog;
    ASSERT_EQ(runKit(c.prog, {"in.mif", "out.vif", "0"}, d.path).status, 0) << c.name;
    const std::string file = readFile(d.file("out.vif"));
    const std::string head = file.substr(0, file.find("opening"));
    EXPECT_EQ(countOf(head, "AN_"), c.defined.size()) << c.name;
    size_t at = 0;
    for (const std::string& series : c.defined) EXPECT_NE(at = head.find(series, at), std::string::npos) << series;
    KitRun toStdout = runKit(c.prog, {"in.mif", "/dev/stdout", "0"}, d.path);
    EXPECT_EQ(toStdout.status, 0) << c.name;
    EXPECT_TRUE(toStdout.out == file) << c.name;
    KitRun piped = runProgram("/bin/sh", {"-c", "'" + bin + "' in.mif /dev/stdout 0 | cat > piped.vif"}, d.path);
    EXPECT_EQ(piped.status, 0) << c.name;
    EXPECT_TRUE(readFile(d.file("piped.vif")) == file) << c.name;
    if (haveShm) {
      const std::string there = std::string(shm) + "/out.vif";
      EXPECT_EQ(runKit(c.prog, {"in.mif", there, "0"}, d.path).status, 0) << c.name;
      EXPECT_TRUE(readFile(there) == file) << c.name;
    }
  }
  if (haveShm) std::filesystem::remove_all(shm);
}

// Refusals: other versions and kinds of file give their message in the report
// file beside the source (code 8, status 24); plain text is a type error.
TEST(Fromfr5, RefusesOtherFiles) {
  struct Refusal {
    std::string bytes;
    int status;
    std::string message;
  };
  const Refusal refusals[] = {
      {"<MIFFile 4.00>\n", 24, "Use a lower MIF filter.\n\tThis is a MIF 4 document.\n"},
      {"<MIFFile -3000000000000000000>\n", 24, "Use a lower MIF filter.\n\tThis is a MIF -21474836 document.\n"},
      {"<Book 5.0>\n", 24, "This is a Book file.\n\tIt must be a MIF document.\n"},
      {"<MakerFile 5.5>\n", 24, "This is a FrameMaker binary\n\tfile. It must be saved as MIF.\n"},
      {"plain text\n", 8, ""},
      {"", 8, ""},
  };
  for (const Refusal& r : refusals) {
    ScratchDir d;
    writeFile(d.file("in.mif"), r.bytes);
    KitRun run = runKit("fromfr5", {"in.mif", "out.vif", "0"}, d.path);
    EXPECT_EQ(run.status, r.status) << r.bytes;
    std::string report = readFile(d.file("vdErrMsg.333"));
    if (r.message.empty())
      EXPECT_FALSE(std::filesystem::exists(d.file("vdErrMsg.333"))) << r.bytes;
    else
      EXPECT_EQ(report, "8\n" + r.message) << r.bytes;
    EXPECT_FALSE(std::filesystem::exists(d.file("out.vif"))) << r.bytes;
    KitChain c({"fromfr5", "tocode"});
    writeFile(c.d.file("in.mif"), r.bytes);
    KitRun drv = runKit("convdriver", {"-p", c.mods, "-im", "fromfr5", "-om", "tocode", "-o", "out.txt", "in.mif"},
                        c.d.path);
    EXPECT_EQ(drv.status, 8) << r.bytes << drv.out << drv.err;
    EXPECT_FALSE(std::filesystem::exists(c.d.file("out.txt"))) << r.bytes;
  }
  EXPECT_EQ(listDoc("<MIFFile 2015>\n" + onePage(para("new")).substr(kHead.size())).status, 0);
}

// Statements nested past 30 levels and a stray '>' are the corrupted-reference
// error (code 9 in the report); absurd numbers are read without harm.
TEST(Fromfr5, CorruptStructureAndAbsurdNumbers) {
  struct Bad {
    std::string doc;
    std::string message;
  };
  const Bad bad[] = {
      {kHead + "<AFrames " + [] {
         std::string s;
         for (int i = 0; i < 30; ++i) s += "<Frame ";
         return s + std::string(31, '>');
       }(), "Corrupted MIF StartCommand Reference!\n"},
      {kHead + ">\n<Units Uin>\n", "Corrupted MIF StartCommand Reference!\n"},
      {kHead + ">\n>\n", "Corrupted MIF EndCommand Reference!\n"},
  };
  for (const Bad& b : bad) {
    ScratchDir d;
    writeFile(d.file("in.mif"), b.doc);
    KitRun run = runKit("fromfr5", {"in.mif", "out.vif", "0"}, d.path);
    EXPECT_EQ(run.status, 24) << b.doc;
    EXPECT_EQ(readFile(d.file("vdErrMsg.333")), "9\n" + b.message) << b.doc;
    EXPECT_FALSE(std::filesystem::exists(d.file("out.vif")));
  }
  // The longest numbers the getters take: 19 characters of a measure, 80 of an
  // integer (which reads as 0).
  Listing l = listDoc(onePage(para("survives"),
                              catalogFormat("huge", "<PgfLIndent 9999999999999999999\"> <PgfNumTabs 99999999>"
                                                    " <PgfBlockSize " + std::string(80, '9') + ">") +
                                  "<Document <DPageSize -5\" 9999999999999999999\"> <DColumns 2147483648>>\n"));
  ASSERT_EQ(l.status, 0) << l.err;
  EXPECT_TRUE(holdsInOrder(l.text, {"{FORMDEF  = \"huge\"}", "{WIDOWLIM = #0}", "survives"}));
}

// Cut and scrambled documents end with a stream or an error code, never a fault.
TEST(Fromfr5, BadInputNeverFaults) {
  for (const char* name : {"text.mif", "graphics.mif", "tables.mif", "hof-frame.mif", "hof-margins.mif"}) {
    std::string doc = readFile(std::string(KV_TEST_DATA) + "/" + name);
    ASSERT_FALSE(doc.empty());
    for (const auto& [cut, bytes] : damagedCopies(doc, 20, 61, 20, 13, 84)) {
      ScratchDir d, tmp;
      writeFile(d.file("in.mif"), bytes);
      KitRun run = runKit("fromfr5", {"in.mif", "out.vif", "0"}, d.path, {"TMPDIR=" + tmp.path});
      EXPECT_LT(run.status, 128) << name << " cut at " << cut;
      // The work, graphics, page and notes files are gone whatever the end.
      EXPECT_TRUE(dirNames(tmp.path).empty()) << name << " cut at " << cut;
      EXPECT_TRUE(run.status == 0 || run.status == 24 || (run.status >= 2 && run.status <= 9))
          << name << " cut at " << cut << ": " << run.status;
      EXPECT_TRUE(dirNames(d.path) == std::vector<std::string>({"in.mif", "out.vif"}) ||
                  dirNames(d.path) == std::vector<std::string>({"in.mif"}) ||
                  dirNames(d.path) == std::vector<std::string>({"in.mif", "vdErrMsg.333"}) ||
                  (run.status == 24 &&
                   dirNames(d.path) == std::vector<std::string>({"in.mif", "out.vif", "vdErrMsg.333"})))
          << name << " cut at " << cut;
    }
  }
}

// A document cut inside a statement or a string is reported, and the run fails;
// the part before the cut is still written: the paragraphs of a text flow that
// closed before the cut, as in a whole file, where a flow the cut leaves open
// kept none. Both generations of the reader, cut in the middle of their text
// flows; a flow cut before any paragraph closed says that none could be kept. A
// cut after the body pages before the flows that fill their frames is a cut too.
// A cut between statements elsewhere (among the catalogs, before any statement,
// after the flows) gives no sign of a cut, as a drawing or a catalog without a
// text flow is a whole file (read as whole).
TEST(Fromfr5, CutDocumentsAreReported) {
  const char* const inside = "inside an open statement";
  const char* const written = "The part before the cut was written.";
  const char* const none = "No text before the cut could be kept.";
  struct Cut {
    const char* program;
    const char* fixture;
    const char* endsWith;  // the cut is made after the first of these bytes
    const char* where;     // as the report names it; null: read as whole
    const char* said;      // the report's second line
    std::vector<const char*> kept;  // text of the paragraphs before the cut
  } cuts[] = {
      {"fromfr5", "text.mif", "<String `Text in three", inside, written, {"Introduction", "Plain text with", "elsewhere"}},
      // mif-cut-last-para.mif: inside the last paragraph.
      {"fromfr5", "text.mif", "<PgfNumString `2. '>\n  <ParaLine\n   <Te", inside, written,
       {"Introduction", "Indexed entry", "elsewhere"}},
      {"fromfr5", "text.mif", "<PgfTag `Heading'>\n  <PgfNum", inside, none, {}},
      {"fromfr5", "graphics.mif", "<Pen ", inside, none, {}},  // in the first frame: nothing drawn
      {"fromfr", "old4.mif", "<String `", inside, none, {}},
      {"fromfr", "old4.mif", "<String `Plain, '>", inside, written, {"Earlier files"}},
      {"fromfr5", "tables.mif", "# The catalog's Thin", nullptr, nullptr, {}},
      {"fromfr5", "text.mif", "# Document: a letter", nullptr, nullptr, {}},
      {"fromfr", "old4.mif", "# The flow: a heading", "before its text flows", none, {}},
      {"fromfr5", "text.mif", "# hand-written", nullptr, nullptr, {}},
      {"fromfr5", "text.mif", "# End of", nullptr, nullptr, {}},
  };
  for (const Cut& c : cuts) {
    const std::string doc = readFile(std::string(KV_TEST_DATA) + "/" + c.fixture);
    const size_t at = doc.find(c.endsWith);
    ASSERT_NE(at, std::string::npos) << c.endsWith;
    SCOPED_TRACE(std::string(c.program) + " " + c.fixture + " cut after " + c.endsWith);
    ScratchDir d;
    writeFile(d.file("in.mif"), doc.substr(0, at + strlen(c.endsWith)));
    KitRun run = runKit(c.program, {"in.mif", "out.vif"}, d.path);
    const std::string said = run.out + run.err;
    EXPECT_EQ(run.status, c.where ? 24 : 0) << said;
    EXPECT_EQ(said.find("The document is cut short") != std::string::npos, c.where != nullptr) << said;
    if (c.where) {
      EXPECT_NE(said.find(std::string("The document is cut short: it ends ") + c.where + ".\n" + c.said),
                std::string::npos)
          << said;
    }
    const std::string stream = readFile(d.file("out.vif"));
    EXPECT_FALSE(stream.empty());
    for (const char* text : c.kept) EXPECT_NE(stream.find(text), std::string::npos) << text;
  }
  ScratchDir d;
  std::filesystem::copy_file(std::string(KV_TEST_DATA) + "/text.mif", d.file("in.mif"));
  EXPECT_EQ(runKit("fromfr5", {"in.mif", "out.vif"}, d.path).status, 0);
}

// Stray text where a statement should come is read over to the next bracket or
// its line's end, never past them: the statements after it on its line and
// the '>' that closes the statement it stands in are read, and the document
// gives the stream it gives without the text (a whole line skipped lost the
// frame's end and every page and flow after it, status 0). In a frame's object,
// among a master page's objects, in a paragraph's line, a string with a bracket
// and an escaped '>', both generations; a macro line still goes whole.
TEST(Fromfr5, StrayTextReadOverToTheNextBracket) {
  struct Stray {
    const char* program;
    const char* fixture;
    const char* find;
    const char* put;  // in place of find
  } strays[] = {
      {"fromfr5", "graphics.mif", "<ShapeRect 3.0\" 1.0\" 0.5\" 0.5\">\n  >",
       "<ShapeRect 3.0\" 1.0\" 0.5\" 0.5\"> `s' >"},
      {"fromfr5", "hof-frame.mif", "<ID 30> <Pen 0>", "<ID 30> stray words <Pen 0> `a < b' <Fill 15> `c'"},
      {"fromfr5", "text.mif", "<String `Introduction'>", "<String `Introduction'> `x \\> y' 3"},
      {"fromfr5", "text.mif", "<MIFFile 5.00>", "<MIFFile 5.00>\ndefine(Big, <PgfCatalog <Pgf <PgfTag `Big'>>>)"},
      {"fromfr", "old4.mif", "<Rectangle <Angle 90>", "<Rectangle `s' <Angle 90>"},
  };
  for (const Stray& c : strays) {
    const std::string doc = readFile(std::string(KV_TEST_DATA) + "/" + c.fixture);
    const size_t at = doc.find(c.find);
    ASSERT_NE(at, std::string::npos) << c.find;
    const std::string want = unnamed(streamThrough(c.program, doc));
    // Converted (24: with a note of what was left out, graphics.mif's equation).
    ASSERT_TRUE(want.rfind("0\n", 0) == 0 || want.rfind("24\n", 0) == 0) << c.fixture;
    EXPECT_EQ(unnamed(streamThrough(c.program, std::string(doc).replace(at, strlen(c.find), c.put))), want)
        << c.fixture << " " << c.put;
  }
  // Alike wherever the first buffer's end falls in a frame that holds some.
  auto body = [](const std::string& stray) {
    return framed("<Rectangle <Pen 0> " + stray + "<Fill 15> <ShapeRect 0\" 0\" 1\" 1\">>").substr(kHead.size());
  };
  const std::string want = paddedStream("fromfr5", kHead, body(""), 0);
  expectAlikeAcrossFirstLimit("fromfr5", kHead, body("`s' t "), body("`s' t ").size(), want);
}

// The fill pattern of every cell, in the order of the cells.
std::vector<std::string> cellFills(const std::string& text) {
  std::vector<std::string> lines = textLines(text), fills;
  for (size_t i = 0; i + 1 < lines.size(); ++i)
    if (lines[i] == "{TBLFILL  = #1}") fills.push_back(lines[i + 1].substr(12, lines[i + 1].size() - 13));
  return fills;
}

// The tables fixture: the catalogs' rulings and formats, a heading, a straddle,
// shading periods, a column's own body format and titles before and after rows.
TEST(Fromfr5, TablesFixtureRecords) {
  Listing l = listFixture("tables.mif");
  ASSERT_EQ(l.status, 0) << l.err;
  const std::vector<std::vector<std::string>> runs = {
      // Grid's start: centred, its spaces, the catalog's Thin (0.01 inch drawn
      // as 12) on the left, Medium on top, then the table's own widths.
      {"Before.", "{TBLOBJ   = \"Grid\"}", "{ALIGNTYP = #2}", "{BEGBLSPC = 100}", "{ENDBLSPC = 200}",
       "{TBLRULE  = \"Thin\"}", "{RULETYPE = 3}", "{RULEDRAW = 12}", "{TBLRULE  = \"Transparent\"}",
       "{RULETYPE = 4}", "{TBLRULE  = \"Medium\"}", "{RULETYPE = 2}", "{RULEDRAW = 12}", "{TBLCOL   = 1}",
       "{TBLWIDE  = 1000}", "{TBLCOL   = 3}", "{TBLWIDE  = 3000}", "{TBLCOL   = 0}", "{TBLPROP  = #5}"},
      // A heading cell: Medium above, the Double separator below.
      {"{TBLROW   = #1}", "{TBLCELL  = #1}", "{TBLRULE  = \"Thin\"}", "{TBLRULE  = \"Medium\"}", "{RULETYPE = 2}",
       "{TBLRULE  = \"Thin\"}", "{RULETYPE = 5}", "{TBLRULE  = \"Double\"}", "{RULETYPE = 4}", "{RULEDRAW = 4}",
       "{RULETYPE = 8}", "h1"},
      // The body's first row straddles three columns; its top is the separator,
      // its bottom the case-different `thin' (double, 0.02 inch).
      {"{TBLPROP  = #7}", "{TBLROW   = #1}", "{TBLCELL  = #1}", "{STRADCOL = 3}", "{HORSTRAD = 3}",
       "{TBLRULE  = \"Double\"}", "{RULETYPE = 2}", "{TBLRULE  = \"thin\"}", "{RULETYPE = 4}", "{RULEDRAW = 24}",
       "{RULETYPE = 8}", "{VERSTRAD = 0}", "wide"},
      // The second column's body cells start with its format, the others with the text's.
      {"{FORMCALL = \"Vd_Body\"}", "a1", "{FORMCALL = \"CellBody\"}", "{RBLKIND  = 500}", "a2",
       "{FORMCALL = \"Vd_Body\"}", "a3"},
      // The cell's own colour in the body.
      {"{TBLFILL  = #1}", "{PATTERN  = 17}", "{COLOR    = FILL_ Raa, G00, B00}", "{TBLFILL  = #0}", "b1"},
      // The title after the rows comes after the table.
      {"c3", "{TBLPROP  = #0}", "{TBLOBJ   = #0}", "Table after its rows", "Between.", "{CR$$$$$$}"},
      // Table 8: no format, so transparent sides; its title opens it; a fixed row.
      {"{TBLOBJ   = \"Fr5Tbl\"}", "{TBLRULE  = \"Transparent\"}", "{TBLRULE  = \"Transparent\"}",
       "{TBLRULE  = \"Transparent\"}", "{TBLRULE  = \"Transparent\"}", "{TBLPROP  = #16}", "Title first",
       "{TBLPROP  = #0}", "{TBLPROP  = #7}", "{TBLROW   = #1}", "{TBLPROP  = #4}", "{TBLHIGH  = 250}", "only",
       "{TBLOBJ   = #0}", "After."},
  };
  for (const auto& run : runs) EXPECT_TRUE(holdsInOrder(l.text, run));
  // The reference to table 99 writes nothing between its paragraph's text and end.
  EXPECT_TRUE(holdsInOrder(l.text, {"Between.", "{CR$$$$$$}", "{PARSTART = #0}", "{TBLOBJ   = \"Fr5Tbl\"}"}));
  // Shading: the heading's fill (pen 7 is pattern 13), then by body rows with
  // periods 2 and 2: rows 0, 1 and 2 the body fill, row 3 the extra fill (pen 3).
  const std::vector<std::string> h(3, "13"), body(3, "17"), extra(3, "18");
  std::vector<std::string> want;
  for (const auto* part : {&h, &body, &body, &body, &extra}) want.insert(want.end(), part->begin(), part->end());
  want.push_back("0");
  EXPECT_EQ(cellFills(l.text), want);
}

// A fixture through WordPerfect 5.1 into libwpd's text reader: whether both
// ran, the WordPerfect file, what wpd2text printed, and the messages.
struct Wp5Read {
  bool ok;
  std::string wp, text, why;
};
Wp5Read throughWp5(const char* fixture) {
  KitChain c({"fromfr5", "towp5"});
  std::filesystem::copy_file(std::string(KV_TEST_DATA) + "/" + fixture, c.d.file("in.mif"));
  KitRun r = runKit("convdriver",
                    {"-p", c.mods, "-im", "fromfr5", "-om", "towp5", "-ov", "51", "-o", "out.wp", "in.mif"}, c.d.path);
  if (r.status != 0) return {false, "", "", r.out + r.err};
  KitRun text = runProgram("/usr/bin/wpd2text", {"out.wp"}, c.d.path);
  return {text.status == 0, readFile(c.d.file("out.wp")), text.out, text.err};
}

// The cell texts in row order through WordPerfect 5.1, as libwpd reads them.
TEST(Fromfr5, TableCellsReadBackWithLibwpd) {
  if (!onSystemPath("wpd2text")) GTEST_SKIP() << "readers missing: scripts/install-deps";
  Wp5Read text = throughWp5("tables.mif");
  ASSERT_TRUE(text.ok) << text.why;
  std::vector<std::string> got;
  for (const std::string& line : textLines(text.text))
    if (!line.empty()) got.push_back(line);
  const std::vector<std::string> want = {"Before.", "h1", "h2", "h3", "wide", "a1", "a2", "a3", "b1",
                                         "b2", "b3", "c1", "c2", "c3", "Table after its rows", "Between.",
                                         "Title first", "only", "After."};
  EXPECT_EQ(got, want) << text.text;
}

// The tables through the suite's own document format: each row a line of cells.
TEST(Fromfr5, TablesReadBackInDedir) {
  KitChain c({"fromfr5", "tokv4"});
  std::filesystem::copy_file(std::string(KV_TEST_DATA) + "/tables.mif", c.d.file("t.mif"));
  KitRun r = runKit("convdriver", {"-p", c.mods, "-im", "fromfr5", "-om", "tokv4", "-o", "t.kw", "t.mif"}, c.d.path);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  KitRun text = runProgram(binDir() + "/plaindoc", {"-o", "-p", "t.kw", "out.txt"}, c.d.path);
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_TRUE(holdsInOrder(readFile(c.d.file("out.txt")),
                           {"Before.", "h1\t\th2\t\th3\t\t", "wide\t\t", "a1\t\ta2\t\ta3\t\t",
                            "b1\t\tb2\t\tb3\t\t", "c1\t\tc2\t\tc3\t\t", "Table after its rows", "Between.",
                            "only\t\t", "After."}));
}

// A body page whose flow holds one table of the given statements.
std::string oneTable(const std::string& tbl, const std::string& before = "") {
  return onePage(para("x", "<ATbl 1>"), before + "<Tbls <Tbl <TblID 1> <TblNumColumns 2> " + tbl + ">>\n");
}
std::string cellText(const std::string& inner, const std::string& text) {
  return "<Cell " + inner + " <CellContent <Para <ParaLine <String `" + text + "'>>>>>";
}
std::string cell(const std::string& inner) { return cellText(inner, "t"); }
std::string cellText(const std::string& text) { return cellText("", text); }

// A table's rows and cells are noted by the scan in the input buffer where a
// part lies whole in it and its straddle counts are plain numbers, else
// statement by statement: the straddles come out the same for counts written
// either way and wherever the buffer's ends fall.
TEST(Fromfr5, StraddlesReadAlikeWhereverTheBufferEnds) {
  // Three columns with CellRows 3, 2 and none, the count spelled as given.
  auto tables = [](const std::string& three, const std::string& two) {
    std::string tbls = "<Tbls\n";
    for (int id = 1; id <= 3; ++id)
      tbls += " <Tbl <TblID " + std::to_string(id) + "> <TblNumColumns 3> <TblBody\n  <Row <Cell <CellRows " + three +
              "> <CellContent>> <Cell <CellRows " + two + "> <CellContent <Para <ParaLine <String `B1'>>>>> " +
              cellText("C1") + ">\n  <Row <Cell> <Cell>" + cellText("C2") + ">\n  <Row <Cell> " + cellText("B3") +
              cellText("C3") + ">>>\n";
    return tbls + ">\n";
  };
  auto stream = [](const std::string& tbls, size_t pad) {
    ScratchDir d;
    writeFile(d.file("in.mif"), kHead + "#" + std::string(pad, 'x') + "\n" + tbls +
                                    onePage(para("x", "<ATbl 1> <ATbl 2> <ATbl 3>")).substr(kHead.size()));
    KitRun r = runKit("fromfr5", {"in.mif", "out.vif", "0"}, d.path);
    return std::to_string(r.status) + "\n" + readFile(d.file("out.vif"));
  };
  const std::string plain = stream(tables("3", "2"), 0);
  ASSERT_NE(plain.find("B3"), std::string::npos);
  for (const auto& [three, two] : {std::pair{"3.0", "2"}, {" 3 ", "\n2"}, {"3", "2 <X 1>"}, {"0003", "2"}})
    EXPECT_EQ(stream(tables(three, two), 0), plain) << three << "/" << two;
  const std::string tbls = tables("3", "2");
  const size_t first = 15360 - 1024 - kHead.size();
  for (size_t pad = first; pad < first + tbls.size() + 1024; pad += 29) EXPECT_EQ(stream(tbls, pad), plain) << pad;
  // Counts spelled with a sign, a fraction, more digits or an exponent read the
  // same with the part whole in the buffer as across its end.
  for (const char* odd : {"+3", "-3", "2.5", "0000003", "99999999999", "1e2"}) {
    const std::string t = tables(odd, "2"), whole = stream(t, 0);
    for (size_t pad = first; pad < first + t.size() + 1024; pad += 97)
      EXPECT_EQ(stream(t, pad), whole) << odd << " " << pad;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Tables, Syntax,
    ::testing::Values(
        // RulingLines 3 passes unchanged; the ruling's other fields keep the previous ruling's.
        Case{"LineCountPassesOtherValues",
             oneTable("<TblBody <Row " + cell("<CellLRuling `Odd'>") + ">>",
                      "<RulingCatalog <Ruling <RulingTag `Odd'> <RulingPen 0> <RulingLines 3>>>\n"),
             {"{TBLRULE  = \"Odd\"}", "{RULETYPE = 3}", "{RULEDRAW = 0}", "{PATTERN  = 17}", "{RULETYPE = 3}"}},
        // A double right rule the left neighbour gave meets a single column
        // ruling: the second cell's left rule is double.
        Case{"NeighbourDoubleWins",
             oneTable("<TblFormat <TblColumnRuling `Thin'>> <TblBody <Row " + cell("<CellRRuling `Double'>") +
                      cell("") + ">>"),
             {"{TBLRULE  = \"Double\"}", "{RULETYPE = 5}", "{TBLCELL  = #0}", "{TBLCELL  = #1}",
              "{TBLRULE  = \"Double\"}", "{RULETYPE = 3}", "{RULEDRAW = 4}", "{RULETYPE = 8}"}},
        // A wider single right rule widens the neighbour's left rule, which keeps
        // the column ruling's name; the cell after takes the ruling's own width.
        Case{"NeighbourWidensRuleOfSameName",
             oneTable("<TblNumColumns 3> <TblFormat <TblColumnRuling `Narrow'>> <TblBody <Row " +
                          cell("<CellRRuling `Wide'>") + cell("") + cell("") + ">>",
                      "<RulingCatalog <Ruling <RulingTag `Narrow'> <RulingPenWidth 0.01\"> <RulingPen 0>"
                      " <RulingLines 1>>\n <Ruling <RulingTag `Wide'> <RulingPenWidth 0.03\"> <RulingPen 0>"
                      " <RulingLines 1>>>\n"),
             {"{TBLCELL  = #1}", "{TBLRULE  = \"Narrow\"}", "{RULETYPE = 3}", "{RULEDRAW = 12}", "{TBLCELL  = #0}",
              "{TBLCELL  = #1}", "{TBLRULE  = \"Narrow\"}", "{RULETYPE = 3}", "{RULEDRAW = 36}", "{TBLCELL  = #0}",
              "{TBLCELL  = #1}", "{TBLRULE  = \"Narrow\"}", "{RULETYPE = 3}", "{RULEDRAW = 12}"}},
        // A heading cell keeps its own fill but not its own colour.
        Case{"HeadingCellKeepsFillNotColour",
             oneTable("<TblH <Row " + cell("<CellFill 0> <CellColor `Red'>") + ">>"),
             {"{TBLFILL  = #1}", "{PATTERN  = 17}", "{XFPATTRN = #5}", "{COLOR    = FILL_ Rff, Gff, Bff}"},
             "Raa, G00"},
        // Both heights start at 0 in a row: a minimum of 0 is a fixed height of 0.
        Case{"MinimumZeroFixesTheRow", oneTable("<TblBody <Row <RowMinHeight 0> <RowMaxHeight 0.5\"> " + cell("") + ">>"),
             {"{TBLROW   = #1}", "{TBLPROP  = #4}", "{TBLHIGH  = 0}", "{TBLCELL  = #1}"}, "{TBLHIGH  = 500}"},
        // A table in a cell is named, not converted.
        Case{"NestedTableNamed",
             oneTable("<TblBody <Row <Cell <CellContent <Para <ParaLine <ATbl 2>>>>>>>"),
             {"{TBLCELL  = #1}", "{PARSTART = #0}", "[Err:Nested Table2]", "{CR$$$$$$}", "{TBLCELL  = #0}"}},
        // Vertical straddles: a two-column table whose first cell spans two
        // rows; the second cell takes the second row's second cell as a segment,
        // and the second row is not written again.
        Case{"TwoRowStraddle",
             oneTable("<TblBody <Row <Cell <CellRows 2> <CellContent <Para <ParaLine <String `A1'>>>>> " +
                      cellText("B1") + ">\n <Row " + cellText("A2x") + cellText("B2") + ">\n <Row " +
                      cellText("A3") + cellText("B3") + ">>"),
             {"{TBLROW   = #1}", "{VERSTRAD = 2}", "A1", "{TBLCELL  = #0}", "{TBLCELL  = #1}", "B1",
              "{CELBREAK = #1}", "{VERSTRAD = 0}", "{CELBREAK = #0}", "B2", "{TBLCELL  = #0}", "{TBLROW   = #0}",
              "{TBLROW   = #1}", "A3", "B3", "{TBLROW   = #0}", "{TBLOBJ   = #0}"},
             "A2x"},
        // Three columns with CellRows 3, 2 and none: the second cell skips the
        // second row and takes the third's; the third takes both.
        Case{"ThreeRowStraddle",
             "<MIFFile 5.00>\n<Tbls <Tbl <TblID 1> <TblNumColumns 3> <TblBody\n"
             " <Row <Cell <CellRows 3> <CellContent>> <Cell <CellRows 2> <CellContent <Para <ParaLine <String `B1'>>>>> " +
                 cellText("C1") + ">\n <Row <Cell> <Cell>" + cellText("C2") + ">\n <Row <Cell> " + cellText("B3") +
                 cellText("C3") + ">>>>\n" + onePage(para("x", "<ATbl 1>")).substr(kHead.size()),
             {"{VERSTRAD = 3}", "{TBLCELL  = #0}", "{VERSTRAD = 2}", "B1", "{CELBREAK = #1}", "{CELBREAK = #0}", "B3",
              "{TBLCELL  = #0}", "{TBLCELL  = #1}", "C1", "{CELBREAK = #1}", "C2", "{CELBREAK = #1}", "C3",
              "{TBLCELL  = #0}", "{TBLROW   = #0}", "{TBLOBJ   = #0}"},
             "{TBLROW   = #0}\n{TBLROW   = #1}"},
        // A table placed on a body page itself is read where the page holds it.
        Case{"TableOnPage",
             kHead + "<Page <PageType BodyPage> <PageSize 8.5\" 11.0\">\n"
                     " <TextRect <ID 1> <ShapeRect 1.0\" 1.0\" 6.5\" 9.0\">>\n"
                     " <Tbl <TblID 4> <TblNumColumns 1> <TblBody <Row " + cellText("on page") + ">>>>\n"
                     "<TextFlow <Para <ParaLine <TextRectID 1> <String `text'>>>>\n",
             {"text", "{TBLOBJ   = \"Fr5Tbl\"}", "{TBLCELL  = #1}", "on page", "{TBLCELL  = #0}", "{TBLOBJ   = #0}"}},
        // A ruling name not in the list leaves the cell's side to the format.
        Case{"UnknownRulingIgnored", oneTable("<TblBody <Row " + cell("<CellTRuling `Nope'>") + ">>"),
             {"{TBLCELL  = #1}", "{TBLRULE  = \"Transparent\"}", "{RULETYPE = 3}", "{TBLRULE  = \"Transparent\"}",
              "{RULETYPE = 2}"},
             "Nope"}),
    [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

// Statement names looked up in a table, read plain, quoted and after blanks:
// the first entry of the name, whatever its length (names of
// up to eight bytes, of up to sixteen, and longer ones that differ only in
// their middle), -1 for a name the table lacks.
// A cell's start records are kept and copied when the same start comes back:
// each table reads the same after tables whose cells began otherwise (another
// format's rulings for the same cells, a cell's own rule or fill, straddles, a
// heading row, shading periods) as it does alone.
TEST(Fromfr5, CellStartsReadAloneAsAfterOthers) {
  auto rows = [](const std::string& first, const std::string& second) {
    return "<Row " + first + cell("") + "> <Row " + second + cell("") + ">";
  };
  const std::string body = "<TblBody " + rows(cell(""), cell("")) + ">";
  const std::vector<std::string> tables = {
      "<TblFormat <TblColumnRuling `Thin'> <TblBodyRowRuling `Thin'>> " + body,
      // The same cells under another format's rulings.
      "<TblFormat <TblColumnRuling `Thick'> <TblBodyRowRuling `Double'> <TblLRuling `Medium'>> " + body,
      // A row's first left rule is the table's double one, the next the column's.
      "<TblFormat <TblColumnRuling `Thin'> <TblLRuling `Double'>> " + body,
      "<TblFormat <TblColumnRuling `Thin'> <TblBodyRowRuling `Thin'>> <TblBody " +
          rows(cell("<CellLRuling `Thick'> <CellBRuling `Double'>"), cell("<CellFill 3> <CellColor `Red'>")) + ">",
      "<TblFormat <TblColumnRuling `Thin'>> <TblBody <Row " + cell("<CellColumns 2>") + "<Cell>> <Row " +
          cell("<CellRows 2>") + cell("") + "> <Row <Cell> " + cell("") + ">>",
      "<TblFormat <TblHFFill 4> <TblSeparatorRuling `Double'>> <TblH " + rows(cell(""), cell("")) + "> " + body,
      "<TblFormat <TblShadePeriod 1> <TblBodyFill 7> <TblAltShadePeriod 2> <TblXFill 4>> <TblBody " +
          rows(cell(""), cell("")) + rows(cell(""), cell("")) + rows(cell(""), cell("")) + ">",
      "<TblFormat <TblShadeByColumn Yes> <TblShadePeriod 1> <TblBodyFill 2>> " + body,
      // A catalog format changed for one table only, then as the catalog has it.
      "<TblTag `Cat'> <TblFormat <TblColumnRuling `Thick'> <TblBodyRowRuling `Double'>> " + body,
      "<TblTag `Cat'> " + body,
  };
  const std::string catalog =
      "<TblCatalog <TblFormat <TblTag `Cat'> <TblColumnRuling `Thin'> <TblBodyRowRuling `Medium'>>>\n";
  // The records of the first table a listing holds, from its start to its end.
  auto firstTable = [](const std::string& text, size_t from) {
    size_t start = text.find("{TBLOBJ", from), end = text.find("{TBLOBJ   = #0}", start);
    return start == std::string::npos || end == std::string::npos ? std::string() : text.substr(start, end - start);
  };
  std::string tbls, refs;
  for (size_t i = 0; i < tables.size(); ++i) {
    const std::string id = std::to_string(i + 1);
    tbls += " <Tbl <TblID " + id + "> <TblNumColumns 2> " + tables[i] + ">\n";
    refs += "<ATbl " + id + "> ";
  }
  const Listing all = listDoc(onePage(para("x", refs), catalog + "<Tbls\n" + tbls + ">\n"));
  ASSERT_EQ(all.status, 0) << all.err;
  size_t at = 0;
  for (size_t i = 0; i < tables.size(); ++i) {
    const Listing alone = listDoc(oneTable(tables[i], catalog));
    ASSERT_EQ(alone.status, 0) << alone.err;
    const std::string want = firstTable(alone.text, 0), got = firstTable(all.text, at);
    ASSERT_FALSE(want.empty()) << i;
    EXPECT_EQ(got, want) << "table " << i + 1;
    at = all.text.find("{TBLOBJ   = #0}", all.text.find("{TBLOBJ", at)) + 1;
  }
}

TEST(Fromfr5, NamesFoundInTheirTable) {
  static const char* const kTable[] = {"",         "Pgf",       "PgfTag",   "Pgf",
                                       "ABCDEFGH", "ABCDEFGHI", "TblColumnRuling",
                                       "AAAAAAAAxAAAAAAAAA",    "AAAAAAAAyAAAAAAAAA", "Two words", nullptr};
  const struct {
    const char* input;
    int index;
  } rows[] = {
      {"Pgf>", 1}, {"PgfTag 2>", 2}, {"ABCDEFGH>", 4}, {"ABCDEFGHI>", 5}, {"ABCDEFG>", -1},
      {"TblColumnRuling>", 6}, {"AAAAAAAAyAAAAAAAAA>", 8}, {"AAAAAAAAzAAAAAAAAA>", -1}, {"`PgfTag'>", 2},
      {"`'>", 0}, {"`Two words'>", 9}, {"  Pgf\n", 1}, {"PgfTa>", -1},
  };
  ScratchDir d;
  for (const auto& r : rows) {
    std::string name = d.file("in");
    writeFile(name, r.input);
    InFile = fopen(name.c_str(), "rb");
    ASSERT_TRUE(InFile);
    InitInBuf(256);
    mifr::GetName();
    EXPECT_EQ(mifr::CheckName(kTable), r.index) << r.input;
    fclose(InFile);
    InFile = nullptr;
  }
}

// Rules meeting on one edge: the rule being written against its neighbour's.
TEST(Fromfr5, CombineRules) {
  auto rule = [](const char* tag, int32_t width, int32_t lines, int32_t pattern = 17, uint32_t color = 0x42000000u) {
    mifr::RuleRec r{};
    snprintf(r.tag, sizeof r.tag, "%s", tag);
    r.width = width;
    r.lines = lines;
    r.pattern = pattern;
    r.color = color;
    return r;
  };
  struct Row {
    const char* name;
    mifr::RuleRec a, b;
    const char* tag;
    int32_t width, lines, pattern;
    uint32_t color;
  };
  const Row rows[] = {
      {"wider single wins", rule("Thin", 4, 7), rule("Medium", 12, 7), "Thin", 12, 7, 17, 0x42000000u},
      {"double neighbour", rule("Thin", 4, 7), rule("Double", 6, 8), "Double", 6, 8, 17, 0x42000000u},
      {"no neighbour pattern", rule("Thin", 4, 7), rule("Double", 6, 8, 0), "Thin", 4, 7, 17, 0x42000000u},
      {"none takes the neighbour", rule("None", 0, 6, 0), rule("Thick", 24, 7, 16, 0x42000005u), "Thick", 24, 7,
       16, 0x42000005u},
      {"double stays", rule("Double", 4, 8), rule("Thick", 24, 7), "Double", 4, 8, 17, 0x42000000u},
      {"other code takes a single", rule("X", 3, 3, 4), rule("Thin", 4, 7), "Thin", 4, 7, 17, 0x42000000u},
      {"other code and other neighbour", rule("X", 3, 3, 4), rule("Y", 9, 4), "X", 3, 3, 4, 0x42000000u},
      {"smaller colour taken", rule("Thin", 4, 7, 4, 0x42000009u), rule("Thin", 4, 7, 2, 0x42000001u), "Thin", 4,
       7, 4, 0x42000001u},
  };
  for (const Row& r : rows) {
    mifr::RuleRec a = r.a;
    mifr::CombineRules(a, r.b);
    EXPECT_STREQ(a.tag, r.tag) << r.name;
    EXPECT_EQ(a.width, r.width) << r.name;
    EXPECT_EQ(a.lines, r.lines) << r.name;
    EXPECT_EQ(a.pattern, r.pattern) << r.name;
    EXPECT_EQ(a.color, r.color) << r.name;
  }
}

// Elements found by number as a hash map of them finds them (the first of a
// number wins, a number never given finds none): while the numbers rise, once
// one falls or comes again, looked up in order, backwards and twice, and after
// a clear that leaves fewer.
TEST(Fromfr5, ElementsFoundByNumber) {
  int el[9] = {};
  // 'a' adds element `want` by the number, 'f' finds the number (`want` -1:
  // none), 'c' clears.
  const struct Step {
    char op;
    long id;
    int want;
  } steps[] = {
      {'f', 1, -1}, {'a', 1, 0},  {'a', 3, 1},  {'a', 7, 2},  {'f', 1, 0},  {'f', 3, 1},  {'f', 7, 2},
      {'f', 7, 2},  {'f', 3, 1},  {'f', 1, 0},  {'f', 2, -1}, {'f', 0, -1}, {'f', 8, -1}, {'f', 3, 1},
      // A number below the last.
      {'a', 5, 3},  {'f', 5, 3},  {'f', 1, 0},  {'f', 7, 2},  {'f', 6, -1}, {'a', 9, 4},  {'f', 9, 4},
      {'a', 3, 5},  {'f', 3, 1},
      // A number again while they rise; then fewer after a clear.
      {'c', 0, 0},  {'f', 9, -1}, {'a', 2, 6},  {'a', 4, 7},  {'f', 4, 7},  {'a', 4, 8},  {'f', 4, 7},
      {'f', 2, 6},  {'c', 0, 0},  {'a', 1, 8},  {'f', 4, -1}, {'f', 1, 8},
  };
  mifr::IdIndex<int> index;
  for (size_t k = 0; k < std::size(steps); ++k) {
    const Step& s = steps[k];
    if (s.op == 'a')
      index.add(s.id, &el[s.want]);
    else if (s.op == 'c')
      index.clear();
    else
      EXPECT_EQ(index.find(s.id), s.want < 0 ? nullptr : &el[s.want]) << "step " << k;
  }
}

// Broken tables end with a stream or an error code, never a fault.
TEST(Fromfr5, BrokenTablesNeverFault) {
  const std::string many = [] {
    std::string s = "<TblBody <Row ";
    for (int i = 0; i < 60; ++i) s += cell(i == 50 ? "<CellColumns 2147483647> <CellRows -3>" : "<CellTRuling `Thin'>");
    return s + ">>";
  }();
  const std::string docs[] = {
      oneTable(many),  // beyond the 40 columns of the rule memory
      oneTable("<TblFormat <TblShadePeriod 2147483647> <TblAltShadePeriod 2147483647>"
               " <TblColumn <TblColumnNum 99999999> <TblColumnWidth 1\"> <TblColumnBody <PgfTag `x'>>>>"
               " <TblBody <Row " + cell("<CellColumns -7>") + ">>"),
      kHead + "<Tbls <Tbl <TblID 1> <TblBody <Row <Cell <CellContent <Para <ParaLine <String `cut",
      onePage(para("x", "<ATbl 1>"), "<Tbls <Tbl <TblID 1> <TblBody <Row <Cell <CellContent\n"),
      onePage(para("x", "<ATbl 1> <ATbl 1>"), "<Tbls <Tbl <TblID 1> <TblTitle <TblTitleContent>>>>\n"),
      // Straddle counts that run past the table, its part and the row's cells.
      oneTable("<TblH <Row <Cell <CellRows 1000>> <Cell>>> <TblBody <Row <Cell>> <Row " + cell("<CellRows 99>") +
               cell("") + cell("") + ">>"),
  };
  for (const std::string& doc : docs) {
    ScratchDir d, tmp;
    writeFile(d.file("in.mif"), doc);
    KitRun run = runKit("fromfr5", {"in.mif", "out.vif", "0"}, d.path, {"TMPDIR=" + tmp.path});
    EXPECT_TRUE(run.status == 0 || run.status == 24 || (run.status >= 2 && run.status <= 9)) << doc << run.status;
    EXPECT_TRUE(dirNames(tmp.path).empty()) << doc;
  }
}

TEST(Fromfr5, ChainToWordPerfect5ReadsBackWithLibwpd) {
  if (!onSystemPath("wpd2text")) GTEST_SKIP() << "readers missing: scripts/install-deps";
  KitChain c({"fromfr5", "towp5"});
  std::filesystem::copy_file(std::string(KV_TEST_DATA) + "/text.mif", c.d.file("text.mif"));
  KitRun r = runKit("convdriver",
                    {"-p", c.mods, "-im", "fromfr5", "-om", "towp5", "-ov", "51", "-o", "text.wp", "text.mif"},
                    c.d.path);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  KitRun text = runProgram("/usr/bin/wpd2text", {"text.wp"}, c.d.path);
  ASSERT_EQ(text.status, 0) << text.err;
  std::vector<std::string> got = textLines(text.out);
  std::vector<std::string> want = {"1. Introduction", "Plain text with emphasis and a note[1].", "[1]  A footnote.",
                                   "Caf\xc3\xa9 au lait\t1,5", "Made by Dedir on {{date}}", "\xe2\x97\x8fIndexed entry",
                                   "See page 1 elsewhere", "2. Columns", "Text in three columns."};
  EXPECT_EQ(got, want) << text.out;
}

TEST(Fromfr5, ChainToDedirReadsBack) {
  KitChain c({"fromfr5", "tokv4"});
  std::filesystem::copy_file(std::string(KV_TEST_DATA) + "/text.mif", c.d.file("text.mif"));
  KitRun r = runKit("convdriver", {"-p", c.mods, "-im", "fromfr5", "-om", "tokv4", "-o", "text.kw", "text.mif"},
                    c.d.path);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  KitRun text = runProgram(binDir() + "/plaindoc", {"-o", "-p", "text.kw", "out.txt"}, c.d.path);
  ASSERT_EQ(text.status, 0) << text.err;
  std::string got = readFile(c.d.file("out.txt"));
  // The suite's plain text is Latin-1.
  EXPECT_TRUE(holdsInOrder(got, {"1 Introduction", "Plain text with emphasis and a note.", "Caf\xe9 au lait\t1,5",
                                 "See page 1 elsewhere", "2 Columns", "Text in three columns."}));
}

// The headers and footers of the master pages: the text of the left and right
// master pages' top and bottom rectangles in the listing, each definition in
// its HOFCONT group, and in the Dedir document as the right (odd) and left
// (even) pages' headers and footers, the footers with the page-number field;
// the body text holds none of it.
TEST(Fromfr5, HeadersAndFootersFromMasterPages) {
  Listing l = listFixture("headers.mif");
  ASSERT_EQ(l.status, 0) << l.err;
  EXPECT_TRUE(holdsInOrder(l.text, {"{HOFCONT  = #5}", "Right header", "{HOFCONT  = #0}", "{HOFCONT  = #6}",
                                    "Right footer page", "{MERGTYPE = #0}", "{HOFCONT  = #0}", "{HOFCONT  = #3}",
                                    "Left header", "{HOFCONT  = #0}", "{HOFCONT  = #4}", "Left footer page",
                                    "{MERGTYPE = #0}", "{HOFCONT  = #0}", "Body text."}));
  EXPECT_EQ(countOf(l.text, "{HOF_ID"), 4u);

  KitChain c({"fromfr5", "tokv4"});
  std::filesystem::copy_file(std::string(KV_TEST_DATA) + "/headers.mif", c.d.file("h.mif"));
  KitRun r = runKit("convdriver", {"-p", c.mods, "-im", "fromfr5", "-om", "tokv4", "-o", "h.kw", "h.mif"}, c.d.path);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  std::string kw = readFile(c.d.file("h.kw"));
  // The section statement is cut into lines that end in "\\" and go on after a blank.
  std::string joined;
  for (size_t i = 0; i < kw.size(); ++i)
    if (kw.compare(i, 3, "\\\n ") == 0) i += 2;
    else joined += kw[i];
  for (const char* slot : {"oddHeader:Normal \"_KV_HF_1_\"", "evenHeader:Normal \"_KV_HF_3_\"",
                           "oddFooter:Normal \"_KV_HF_2_\"", "evenFooter:Normal \"_KV_HF_4_\""})
    EXPECT_NE(joined.find(slot), std::string::npos) << slot;
  EXPECT_TRUE(holdsInOrder(kw, {"<start_hdrftr \"_KV_HF_1_\" >", "<T \"Right header\" >", "<end_hdrftr >",
                                "<start_hdrftr \"_KV_HF_2_\" >", "<T \"Right footer page \" >",
                                "<T \"page_number\" >", "<end_hdrftr >", "<start_hdrftr \"_KV_HF_3_\" >",
                                "<T \"Left header\" >", "<end_hdrftr >", "<start_hdrftr \"_KV_HF_4_\" >",
                                "<T \"Left footer page \" >", "<T \"page_number\" >", "<end_hdrftr >"}));
  KitRun text = runProgram(binDir() + "/plaindoc", {"-o", "-p", "h.kw", "out.txt"}, c.d.path);
  ASSERT_EQ(text.status, 0) << text.err;
  std::string body = readFile(c.d.file("out.txt"));
  EXPECT_NE(body.find("Body text."), std::string::npos);
  EXPECT_EQ(body.find("header"), std::string::npos);
  EXPECT_EQ(body.find("footer"), std::string::npos);

  // A master page whose text lies in its text area only: its header and footer
  // are each one blank paragraph, and the master page's text stays out of them.
  Listing empty = listFixture("text.mif");
  ASSERT_EQ(empty.status, 0) << empty.err;
  EXPECT_TRUE(holdsInOrder(empty.text, {"{HOFCONT  = #5}", "{PARSTART = #0}", "{CR$$$$$$}", "{HOFCONT  = #0}",
                                        "{HOFCONT  = #6}", "{PARSTART = #0}", "{CR$$$$$$}", "{HOFCONT  = #0}",
                                        "emphasis"}));
  EXPECT_EQ(countOf(empty.text, "{HOF_ID"), 2u);
  EXPECT_EQ(countOf(empty.text, "Master text"), 0u);

  // Without master pages there is nothing to take headers from.
  Listing none = listDoc(onePage(para("only")));
  ASSERT_EQ(none.status, 0) << none.err;
  EXPECT_EQ(countOf(none.text, "HOFCONT"), 0u);
  EXPECT_EQ(countOf(none.text, "HOF_ID"), 0u);
}

// The part of a listing from the first occurrence of `from` to the next `to`.
std::string between(const std::string& text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  if (at == std::string::npos) return {};
  size_t end = text.find(to, at + from.size());
  return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// A header whose zone holds graphics is one "HOF_Frame" frame: the page-wide
// frame 500 left of the margin, the text rectangle a text object, the box and
// the text line kept, the rectangle above the page edge, the one reaching
// below 3000 and the text area left out; the text-only footer stays text.
TEST(Fromfr5, HeaderWithAGraphicIsAFrame) {
  Listing l = listFixture("hof-frame.mif");
  ASSERT_EQ(l.status, 0) << l.err;
  std::string hdr = between(l.text, "{HOFCONT  = #1}", "{HOFCONT  = #0}");
  EXPECT_TRUE(holdsInOrder(hdr, {"{PARSTART = #0}", "{FRAMETYP = \"HOF_Frame\"}", "{GRPOINT  = X:-500, Y:0}",
                                 "{GRSIZE   = X:8400, Y:1000}", "{GROUPTYP = #1}", "{CALLOUT  = #3}",
                                 "{GRPOINT  = X:500, Y:400}", "{PAGEWIDE = 6500}", "Header in a frame",
                                 "{CALLOUT  = #0}", "{GROBJECT = #1}", "{GRPOINT  = X:0, Y:200}",
                                 "{GRPOINT  = X:7500, Y:800}", "{GROBJECT = #0}", "{CALLOUT  = #1}",
                                 "{GRPOINT  = X:5500, Y:600}", "Draft", "{GROUPTYP = #0}", "{FRAMETYP = #0}"}))
      << hdr;
  EXPECT_EQ(countOf(hdr, "{GROBJECT = #1}"), 1u) << hdr;
  EXPECT_EQ(countOf(hdr, "{CALLOUT  = #3}"), 1u) << hdr;
  EXPECT_EQ(countOf(hdr, "{FRAMPROP"), 0u) << hdr;
  std::string ftr = between(l.text, "{HOFCONT  = #2}", "{HOFCONT  = #0}");
  EXPECT_TRUE(holdsInOrder(ftr, {"{LMARGIN  = 1000}", "{RMARGIN  = 7500}", "{PARSTART = #0}", "Plain footer",
                                 "{CR$$$$$$}"}))
      << ftr;
  EXPECT_EQ(ftr.find("FRAMETYP"), std::string::npos) << ftr;
  EXPECT_TRUE(holdsInOrder(l.text, {"{HOFCONT  = #2}", "{HOFCONT  = #0}", "Body text."}));
}

// A single-sided document whose right master page holds the given objects and
// flows, and a body page on "Default".
std::string masterDoc(const std::string& objects, const std::string& flows) {
  return kHead +
         "<Document <DPageSize 8.5\" 11.0\"> <DTwoSides No>>\n"
         "<Page <PageType RightMasterPage> <PageTag `Right'> <PageSize 8.5\" 11.0\">\n" +
         objects +
         ">\n<Page <PageType BodyPage> <PageSize 8.5\" 11.0\"> <PageBackground `Default'>\n"
         " <TextRect <ID 1> <ShapeRect 1.0\" 1.0\" 6.5\" 9.0\">>>\n" +
         flows + "<TextFlow <Para <ParaLine <TextRectID 1> <String `Body'>>>>\n";
}

// The forms and geometry of header and footer frames: a footer frame at least
// 1000 and at most 3000 high, its origin moved so that the bottom zone lands in
// it; points and text lines past the band dropped alone, a nested frame outside
// it dropped with its contents, one inside it placed in the header frame; a zone whose text rectangle's flow holds an
// anchored frame stays text.
TEST(Fromfr5, HeaderAndFooterFrameForms) {
  const std::string box = "<Rectangle <ShapeRect 0.5\" 0.2\" 7.5\" 0.6\">>\n";
  const std::string hdrRect = "<TextRect <ID 20> <ShapeRect 1.0\" 0.4\" 6.5\" 0.3\">>\n";
  const std::string hdrFlow = "<TextFlow <Para <ParaLine <TextRectID 20> <String `Top'>>>>\n";
  const std::string ftrFlow = "<TextFlow <Para <ParaLine <TextRectID 22> <String `Foot'>>>>\n";
  struct Case {
    const char* name;
    std::string objects, flows;
    const char* group;  // the HOFCONT type whose group is checked
    std::vector<std::string> want, absent;
  } cases[] = {
      {"footer of a small margin: 1000 high, text at 10.3 inch lands at 375",
       "<TextRect <ID 22> <ShapeRect 1.0\" 10.3\" 6.5\" 0.3\">>\n"
       "<PolyLine <Point 1.0\" 10.5\"> <Point 7.5\" 10.5\">>\n",
       ftrFlow, "{HOFCONT  = #2}",
       {"{FRAMETYP = \"HOF_Frame\"}", "{GRSIZE   = X:8400, Y:1000}", "{GRPOINT  = X:500, Y:375}", "Foot",
        "{GRPOINT  = X:500, Y:575}", "{GRPOINT  = X:7000, Y:575}", "{FRAMETYP = #0}"},
       {}},
      {"footer of a deep margin: at most 3000 high",
       "<TextRect <ID 22> <ShapeRect 1.0\" 8.05\" 6.5\" 0.3\">>\n<Ellipse <ShapeRect 1.0\" 10.0\" 0.5\" 0.5\">>\n",
       ftrFlow, "{HOFCONT  = #2}", {"{FRAMETYP = \"HOF_Frame\"}", "{GRSIZE   = X:8400, Y:3000}", "Foot",
                                    "{GROBJECT = #1}"},
       {}},
      {"points and a text line past the band",
       hdrRect + box +
           "<Polygon <Point 1.0\" 0.1\"> <Point 2.0\" 4.0\"> <Point 3.0\" 0.5\">>\n"
           "<TextLine <TLOrigin 6.0\" 0.6\"> <String `kept'>>\n"
           "<TextLine <TLOrigin 6.0\" 3.5\"> <String `dropped'>>\n",
       hdrFlow, "{HOFCONT  = #1}",
       {"{FRAMETYP = \"HOF_Frame\"}", "Top", "{GRPOINT  = X:500, Y:100}", "{GRPOINT  = X:2500, Y:500}",
        "{GRPOINT  = X:500, Y:100}", "kept", "{FRAMETYP = #0}"},
       {"dropped", "Y:4000"}},
      {"a nested frame above the page edge, one inside the band",
       hdrRect +
           "<Frame <ShapeRect 0.2\" -0.2\" 1.0\" 0.5\"> <Rectangle <ShapeRect 0.1\" 0.1\" 0.2\" 0.2\">>>\n"
           "<Frame <ShapeRect 7.0\" 0.2\" 1.0\" 0.5\"> <Ellipse <ShapeRect 0.1\" 0.1\" 0.2\" 0.2\">>>\n",
       hdrFlow, "{HOFCONT  = #1}",
       {"{FRAMETYP = \"HOF_Frame\"}", "Top", "{GROUPTYP = #1}", "{GROBJECT = #1}", "{GRPOINT  = X:6600, Y:500}",
        "{GROBJECT = #0}", "{GROUPTYP = #0}", "{FRAMETYP = #0}"},
       {"{LINEPROP = #1}"}},
      {"a text rectangle whose flow holds an anchored frame", hdrRect + box,
       "<TextFlow <Para <ParaLine <TextRectID 20> <String `Top'> <AFrame 9>>>>\n", "{HOFCONT  = #1}",
       {"{PARSTART = #0}", "Top"},
       {"HOF_Frame"}},
      {"a text header's flow with an anchored frame: a frame of the zone comes in, one mid-page stays out",
       hdrRect + "<Frame <ShapeRect 7.0\" 0.2\" 1.0\" 0.5\"> <Ellipse <ShapeRect 0.1\" 0.1\" 0.2\" 0.2\">>>\n"
                 "<Frame <ShapeRect 2.0\" 5.0\" 1.0\" 1.0\"> <Rectangle <ShapeRect 0.1\" 0.1\" 0.2\" 0.2\">>>\n",
       "<TextFlow <Para <ParaLine <TextRectID 20> <String `Top'> <AFrame 9>>>>\n", "{HOFCONT  = #1}",
       {"Top", "{FRAMETYP = #1}", "{GRSIZE   = X:1000, Y:500}", "{GROBJECT = #1}", "{FRAMETYP = #0}"},
       {"HOF_Frame", "{GRSIZE   = X:1000, Y:1000}"}},
      {"a text header and a frame mid-page: the frame stays out of it",
       hdrRect + "<Frame <ShapeRect 2.0\" 5.0\" 1.0\" 1.0\"> <Rectangle <ShapeRect 0.1\" 0.1\" 0.2\" 0.2\">>>\n",
       hdrFlow, "{HOFCONT  = #1}", {"Top"}, {"HOF_Frame", "FRAMETYP", "GROBJECT"}},
      {"a text footer: the header's frame stays out of it",
       "<TextRect <ID 22> <ShapeRect 1.0\" 10.3\" 6.5\" 0.3\">>\n"
       "<Frame <ShapeRect 7.0\" 0.2\" 1.0\" 0.5\"> <Ellipse <ShapeRect 0.1\" 0.1\" 0.2\" 0.2\">>>\n",
       "<TextFlow <Para <ParaLine <TextRectID 22> <String `Foot'> <AFrame 9>>>>\n", "{HOFCONT  = #2}", {"Foot"},
       {"HOF_Frame", "FRAMETYP", "GROBJECT"}},
      {"a text-only header: its text rectangle's margins before its first text", hdrRect, hdrFlow,
       "{HOFCONT  = #1}", {"{LMARGIN  = 1000}", "{RMARGIN  = 7500}", "{PARSTART = #0}", "Top"}, {"HOF_Frame"}},
      {"a text rectangle far right: its margins, once", "<TextRect <ID 20> <ShapeRect 5.0\" 0.4\" 3.0\" 0.3\">>\n",
       "<TextFlow <Para <ParaLine <TextRectID 20> <String `One'>>> <Para <ParaLine <TextRectID 20> "
       "<String `Two'>>>>\n",
       "{HOFCONT  = #1}", {"{LMARGIN  = 5000}", "{RMARGIN  = 8000}", "One", "Two"}, {"{LMARGIN  = 1000}"}},
      {"a header frame: the page's margins, then one frame anchored below, centred", hdrRect + box, hdrFlow,
       "{HOFCONT  = #1}",
       {"{LMARGIN  = 1000}", "{RMARGIN  = 7500}", "{PARSTART = #0}", "{FRAMETYP = \"HOF_Frame\"}",
        "{ALIGNTYP = #8}", "{ALIGNTYP = #2}", "{ALIGNTYP = #4}", "Top"},
       {"{ALIGNTYP = #10}", "{ALIGNTYP = #5}"}},
      {"a text header's frame anchored at the page top: below its paragraph", hdrRect,
       "<AFrames <Frame <ID 9> <FrameType Top> <AnchorAlign Left> <ShapeRect 0\" 0\" 1.0\" 0.3\">\n"
       " <Rectangle <ShapeRect 0.1\" 0.1\" 0.5\" 0.1\">>>>\n"
       "<TextFlow <Para <ParaLine <TextRectID 20> <String `Top'> <AFrame 9>>>>\n",
       "{HOFCONT  = #1}",
       {"Top", "{FRAMETYP = #1}", "{ALIGNTYP = #8}", "{ALIGNTYP = #0}", "{ANCHTYPE = #2}", "{VERTREF  = #2}",
        "{ALIGNTYP = #0}", "{ALIGNTYP = #4}", "{GROBJECT = #1}", "{FRAMETYP = #0}"},
       {"HOF_Frame", "{ANCHTYPE = #3}", "{ALIGNTYP = #5}"}},
  };
  for (const Case& c : cases) {
    Listing l = listDoc(masterDoc(c.objects, c.flows));
    ASSERT_EQ(l.status, 0) << c.name << ": " << l.err;
    std::string group = between(l.text, c.group, "{HOFCONT  = #0}");
    EXPECT_TRUE(holdsInOrder(group, c.want)) << c.name << "\n" << group;
    for (const std::string& s : c.absent) EXPECT_EQ(group.find(s), std::string::npos) << c.name << ": " << s;
    EXPECT_NE(l.text.find("Body"), std::string::npos) << c.name;
  }
}

// Two master pages used by pages 1 and 3 and by page 2. With files for their
// definitions, page 3 gets the first master page's again from its files; when
// no file can be made (no descriptor left), each definition goes straight into
// the stream under a number, once, and page 3 gets nothing.
TEST(Fromfr5, HeaderDefinitionsWithoutFiles) {
  std::string doc = kHead + "<Document <DPageSize 8.5\" 11.0\"> <DTwoSides No>>\n";
  for (const char* tag : {"First", "Second"})
    doc += std::string("<Page <PageType OtherMasterPage> <PageTag `") + tag + "'> <PageSize 8.5\" 11.0\">\n"
           " <TextRect <ID " + (tag[0] == 'F' ? "20" : "30") + "> <ShapeRect 1.0\" 0.4\" 6.5\" 0.3\">>\n"
           " <TextRect <ID " + (tag[0] == 'F' ? "22" : "32") + "> <ShapeRect 1.0\" 10.3\" 6.5\" 0.3\">>>\n";
  const char* const bodies[] = {"First", "Second", "First"};
  for (int i = 0; i < 3; ++i)
    doc += std::string("<Page <PageType BodyPage> <PageSize 8.5\" 11.0\"> <PageBackground `") + bodies[i] +
           "'>\n <TextRect <ID " + std::to_string(i + 1) + "> <ShapeRect 1.0\" 1.0\" 6.5\" 9.0\">>>\n";
  doc += "<TextFlow <Para <ParaLine <TextRectID 20> <String `Head one'>>>>\n"
         "<TextFlow <Para <ParaLine <TextRectID 22> <String `Foot one'>>>>\n"
         "<TextFlow <Para <ParaLine <TextRectID 30> <String `Head two'>>>>\n"
         "<TextFlow <Para <ParaLine <TextRectID 32> <String `Foot two'>>>>\n"
         "<TextFlow <Para <ParaLine <TextRectID 1> <String `Page one'>>> <Para <ParaLine <TextRectID 2> "
         "<String `Page two'>>> <Para <ParaLine <TextRectID 3> <String `Page three'>>>>\n";
  ScratchDir d;
  writeFile(d.file("in.mif"), doc);
  auto list = [&](int fds) {
    std::string limit = fds ? "ulimit -n " + std::to_string(fds) + "; " : "";
    KitRun r = runProgram("/bin/sh", {"-c", limit + "exec '" + binDir() + "/fromfr5' in.mif out.vif 0 0"}, d.path);
    if (r.status != 0) return Listing{r.status, "", r.out + r.err};
    KitRun t = runKit("tocode", {"out.vif", "out.txt", "0"}, d.path);
    return Listing{t.status, readFile(d.file("out.txt")), t.out + t.err};
  };
  Listing kept = list(0);
  ASSERT_EQ(kept.status, 0) << kept.err;
  EXPECT_TRUE(holdsInOrder(kept.text, {"Head one", "Foot one", "Page one", "Head two",
                                       "Foot two", "Page two", "Head one", "Foot one", "Page three"}));
  EXPECT_EQ(countOf(kept.text, "{HOF_ID   = \"vdtmp"), 6u);
  EXPECT_EQ(countOf(kept.text, "{HOF_ID   = #"), 0u);
  // The fewest descriptors a run needs: its definitions find none left.
  Listing numbered{1, "", ""};
  for (int fds = 4; fds < 64 && numbered.status != 0; ++fds) numbered = list(fds);
  ASSERT_EQ(numbered.status, 0) << numbered.err;
  EXPECT_TRUE(holdsInOrder(numbered.text, {"{HOF_ID   = #1}", "{HOFCONT  = #1}", "Head one", "{HOFCONT  = #0}",
                                           "{HOF_ID   = #2}", "{HOFCONT  = #2}", "Foot one", "Page one",
                                           "{HOF_ID   = #3}", "Head two", "{HOF_ID   = #4}", "Foot two", "Page two",
                                           "Page three"}));
  EXPECT_EQ(countOf(numbered.text, "Head one"), 1u);
  EXPECT_EQ(countOf(numbered.text, "{HOF_ID   = \""), 0u);
}

// A body page without a text rectangle wide enough to give its side margins
// takes them from what lies nearest its sides (a text line or point leaves
// the page right of it): points, text lines and the
// rectangles of objects and frames (a frame by its rectangle only: what it
// holds is not measured). A wide text rectangle still sets them.
TEST(Fromfr5, BodyPageSideMarginsFromItsObjects) {
  const std::string narrow = " <TextRect <ID 1> <ShapeRect 2.0\" 1.0\" 2.0\" 9.0\">>\n";
  struct Case {
    const char* what;
    std::string objects;
    const char* left;
    const char* right;
  } cases[] = {
      {"a text line left of the text", " <TextLine <TLOrigin 1.25\" 0.5\"> <String `n'>>\n" + narrow,
       "{LMARGIN  = 1250}", "{RMARGIN  = 1250}"},
      {"polyline points on both sides",
       " <PolyLine <Point 0.75\" 0.4\"> <Point 7.5\" 0.4\">>\n" + narrow, "{LMARGIN  = 750}",
       "{RMARGIN  = 7500}"},
      {"a frame, and a rectangle inside it further left",
       " <Frame <ShapeRect 1.5\" 0.2\" 6.0\" 0.6\"> <Rectangle <ShapeRect -1.0\" 0.1\" 0.2\" 0.2\">>>\n" +
           narrow,
       "{LMARGIN  = 1500}", "{RMARGIN  = 7500}"},
      {"a wide text rectangle over a text line", " <TextLine <TLOrigin 0.5\" 0.5\"> <String `n'>>\n"
                                                 " <TextRect <ID 1> <ShapeRect 1.0\" 1.0\" 6.5\" 9.0\">>\n",
       "{LMARGIN  = 1000}", "{RMARGIN  = 7500}"},
  };
  for (const Case& c : cases) {
    Listing l = listDoc(kHead + "<Document <DPageSize 8.5\" 11.0\">>\n<Page <PageType BodyPage> <PageSize 8.5\" 11.0\">\n" +
                        c.objects + ">\n<TextFlow <Para <ParaLine <TextRectID 1> <String `Body'>>>>\n");
    ASSERT_EQ(l.status, 0) << c.what << ": " << l.err;
    EXPECT_TRUE(holdsInOrder(l.text, {c.left, c.right, "Body"})) << c.what << "\n" << l.text;
  }
}

// The fixture of both: a text header opening with its own margins and
// holding a frame anchored below its paragraph, and a body page whose side
// margins come from a polyline and a frame.
TEST(Fromfr5, HeaderMarginsAndBodySidesFixture) {
  Listing l = listFixture("hof-margins.mif");
  ASSERT_EQ(l.status, 0) << l.err;
  std::string hdr = between(l.text, "{HOFCONT  = #1}", "{HOFCONT  = #0}");
  EXPECT_TRUE(holdsInOrder(hdr, {"{LMARGIN  = 5000}", "{RMARGIN  = 8000}", "Running head", "{FRAMETYP = #1}",
                                 "{ALIGNTYP = #8}", "{ALIGNTYP = #0}", "{ANCHTYPE = #2}", "{ALIGNTYP = #4}",
                                 "{GROBJECT = #1}", "{FRAMETYP = #0}"}))
      << hdr;
  EXPECT_EQ(countOf(hdr, "{LMARGIN"), 1u) << hdr;
  EXPECT_TRUE(holdsInOrder(l.text, {"{HOFCONT  = #0}", "{LMARGIN  = 750}", "{RMARGIN  = 7500}", "Body text."}))
      << l.text;
}

// The header frame and the text footer through WordPerfect 5.1: libwpd reads
// the document, the footer's text and the body; the frame's text is in the file.
TEST(Fromfr5, HeaderFrameReadsBackWithLibwpd) {
  if (!onSystemPath("wpd2text")) GTEST_SKIP() << "readers missing: scripts/install-deps";
  Wp5Read text = throughWp5("hof-frame.mif");
  ASSERT_TRUE(text.ok) << text.why;
  EXPECT_TRUE(holdsInOrder(text.text, {"Plain footer", "Body text."})) << text.text;
  size_t at = 0;
  for (const char* s : {"Header in a frame", "Draft", "Plain footer", "Body text."}) {
    at = text.wp.find(s, at);
    ASSERT_NE(at, std::string::npos) << s;
  }
}

// A document of master pages (type and tag each), each with a header
// rectangle, a text area and a footer rectangle whose flows say "H<tag>",
// "Area<tag>" and "F<tag>", and body pages on the given backgrounds whose text
// is "body<n>".
std::string masterDoc(bool twoSided, const std::vector<std::pair<std::string, std::string>>& masters,
                      const std::vector<std::string>& backgrounds) {
  std::string doc = kHead + "<Document <DPageSize 8.5\" 11.0\"> <DTwoSides " + (twoSided ? "Yes" : "No") + ">>\n";
  std::string flows;
  int id = 10;
  for (const auto& [type, tag] : masters) {
    doc += "<Page <PageType " + type + "> <PageTag `" + tag + "'> <PageSize 8.5\" 11.0\">\n";
    const char* shapes[] = {"1.0\" 0.4\" 6.5\" 0.3\"", "1.0\" 1.0\" 6.5\" 9.0\"", "1.0\" 10.3\" 6.5\" 0.3\""};
    const char* texts[] = {"H", "Area", "F"};
    for (int i = 0; i < 3; ++i) {
      doc += " <TextRect <ID " + std::to_string(id + i) + "> <ShapeRect " + shapes[i] + ">>\n";
      flows += "<TextFlow <Para <ParaLine <TextRectID " + std::to_string(id + i) + "> <String `" + texts[i] + tag +
               "'>>>>\n";
    }
    doc += ">\n";
    id += 10;
  }
  std::string body = "<TextFlow\n";
  for (size_t n = 1; n <= backgrounds.size(); ++n) {
    std::string rect = std::to_string(100 + n);
    doc += "<Page <PageType BodyPage> <PageSize 8.5\" 11.0\"> <PageBackground `" + backgrounds[n - 1] +
           "'>\n <TextRect <ID " + rect + "> <ShapeRect 1.0\" 1.0\" 6.5\" 9.0\">>>\n";
    body += " <Para <ParaLine <TextRectID " + rect + "> <String `body" + std::to_string(n) + "'>>>\n";
  }
  return doc + flows + body + ">\n";
}

// Which master page a body page takes its header and footer from, and when the
// definitions go out: the HOFCONT types and texts in order, and how many
// definitions there are. A master page's text area never reaches them.
TEST(Fromfr5, HeaderFooterChoiceOfMasterPage) {
  const std::pair<std::string, std::string> left{"LeftMasterPage", "Left"}, right{"RightMasterPage", "Right"},
      title{"OtherMasterPage", "Title"};
  struct Case {
    const char* what;
    bool twoSided;
    std::vector<std::pair<std::string, std::string>> masters;
    std::vector<std::string> backgrounds;
    std::vector<std::string> order;
    size_t definitions;
  } cases[] = {
      {"two-sided default: right, then left, all with the first page", true, {left, right}, {"Default", "Default"},
       {"{HOFCONT  = #5}", "HRight", "{HOFCONT  = #6}", "FRight", "{HOFCONT  = #3}", "HLeft", "{HOFCONT  = #4}", "FLeft", "body1", "body2"}, 4},
      {"single-sided default: the right master page for every page", false, {left, right}, {"Default"},
       {"{HOFCONT  = #1}", "HRight", "{HOFCONT  = #2}", "FRight", "body1"}, 2},
      {"a named master page, then the default", false, {right, title}, {"Title", "Default"},
       {"{HOFCONT  = #1}", "HTitle", "{HOFCONT  = #2}", "FTitle", "body1", "{HOFCONT  = #1}", "HRight", "{HOFCONT  = #2}", "FRight", "body2"}, 4},
      {"pages 1, 2 and 4 on one master page, 3 on another: made with 1 and 3, written again with 4", false,
       {right, title}, {"Title", "Title", "Default", "Title"},
       {"HTitle", "FTitle", "body1", "body2", "HRight", "FRight", "body3", "HTitle", "FTitle", "body4"}, 6},
      {"a page on the default after pages on another master page writes nothing more", false, {right, title},
       {"Default", "Title", "Default"},
       {"HRight", "FRight", "body1", "HTitle", "FTitle", "body2", "body3"}, 4},
      {"default without a right master page", false, {left, title}, {"Default"}, {"body1"}, 0},
      {"a background that names no master page", false, {right}, {"Nowhere"}, {"body1"}, 0},
  };
  for (const Case& c : cases) {
    Listing l = listDoc(masterDoc(c.twoSided, c.masters, c.backgrounds));
    ASSERT_EQ(l.status, 0) << c.what << "\n" << l.err;
    EXPECT_TRUE(holdsInOrder(l.text, c.order)) << c.what << "\n" << l.text;
    EXPECT_EQ(countOf(l.text, "{HOF_ID"), c.definitions) << c.what;
    EXPECT_EQ(countOf(l.text, "{HOFCONT  = #0}"), c.definitions) << c.what;
    EXPECT_EQ(countOf(l.text, "Area"), 0u) << c.what;
  }
}

}  // namespace
