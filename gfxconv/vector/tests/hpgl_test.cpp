// The HPGL reader on plot snippets and on plots written by real programs
// (pstoedit, plotutils' graph), the writer's texts, hp2xx reading what we write,
// and the round trip through both.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "commandoutput.h"
#include "cmaps.h"
#include "cvt_text.h"
#include "cvtcmap.h"
#include "cvtpage.h"
#include "cvtprim.h"
#include "filecontents.h"
#include "fontsuite.h"
#include "gedoc.h"
#include "hpgl.h"
#include "hpglctx.h"
#include "suitedirs.h"

namespace {

// Used in TheProgramConvertsPlotsAndDrawings, which runs the built program as a child process; the
// other tests call the reader and the writer within the test process.
const std::string kBin = std::string(KV_BIN_DIR) + "/gfxconv";

// The temporary stream is destroyed at the end of the statement, so the data is flushed and closed
// before a reader opens the path. An existing file is replaced, which lets one test write the same
// name again for each case.
void writeFile(const std::string& path, const std::string& data) { std::ofstream(path, std::ios::binary) << data; }

// A fresh document and conversion state, in a scratch folder that is also HOME.
class Hpgl : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp puts the folder's real name over the six X's in place.
    char tmpl[] = "/tmp/hpglXXXXXX";
    dir = mkdtemp(tmpl);
    const char* home = std::getenv("HOME");
    // Copied before setenv changes the environment, as the pointer from getenv need not stay valid
    // after that.
    savedHome = home ? home : "";
    // Static, so the font layer starts once per process, in the first test that runs, while HOME
    // still has its original value.
    static const bool fonts = startTestFontLayer();
    ASSERT_TRUE(fonts);
    // From here the reader finds its .hpprefs in the scratch folder, and so do the programs the
    // tests start, which inherit the variable.
    setenv("HOME", dir.c_str(), 1);
    fresh();
  }
  void TearDown() override {
    release();
    setenv("HOME", savedHome.c_str(), 1);
    // A failed test keeps its folder, so that the plots and outputs it wrote can be looked at.
    if (!HasFailure()) std::system(("rm -rf " + dir).c_str());
  }
  void fresh() {
    // Overwrites the document without freeing anything it holds, so release() has to come first
    // whenever one exists.
    ge = GE{};
    st = new CvtState;
    mlInit(&ge, st);
    ResetGEstate(&ge);
    cvtAppendPage(&ge, st, &ge.defAttr);
    // pages[0] exists only once cvtAppendPage has run. Things made from here on go into this
    // page's group, which things() walks.
    ge.paintList = &ge.pages[0].group;
    st->homeDir = const_cast<char*>(KV_GFXCONV_SUITE);  // its colour names
  }
  void release() {
    // There is nothing to free when SetUp stopped before fresh(): TearDown still runs after a
    // fatal failure there.
    if (!st) return;
    // The conversion state is cleaned up while the document still exists, and deleted last because
    // this call still needs it. The null afterwards makes a second release() do nothing.
    mlCleanupCvt(&ge, st);
    mlFreeDocument(&ge);
    delete st;
    st = nullptr;
  }
  std::string p(const std::string& name) const { return dir + "/" + name; }
  // Reads the plot text; its status, with standard error in err.
  int read(const std::string& plot) {
    // Each read starts from an empty document, so pens, scaling and attributes of an earlier plot
    // cannot leak in. It also means that any thing pointer taken before a read is dead after it.
    release();
    fresh();
    writeFile(p("in.hgl"), plot);
    // fileName is a bare pointer into this string, so the string is a member of the fixture and
    // must not change while the state uses it.
    name = p("in.hgl");
    st->fileName = name.data();
    // hpRead sits between the capture calls so that err has the messages of this read alone.
    testing::internal::CaptureStderr();
    const int status = hpRead(&ge, st);
    err = testing::internal::GetCapturedStderr();
    return status;
  }
  // The drawn things in the order they were made, which the tests rely on when they index the
  // result. An empty drawing may have no group data, and then the list is empty. The pointers
  // still belong to the document.
  std::vector<thing*> things() const {
    std::vector<thing*> out;
    auto* g = static_cast<GroupData*>(ge.paintList->data);
    for (int i = 0; g && i < g->count; i++) out.push_back(g->members[i]);
    return out;
  }
  std::string kinds() const {
    // Indexed by the kind's number, so the order must follow the kind constants. Numbers outside 1
    // to 9 come out as a question mark.
    static const char* const names[] = {"?", "TEXTBOX", "IMAGE", "TEXT", "POLYLINE", "STROKE", "GROUP", "LINE", "RECTANGLE", "ELLIPSE"};
    std::string s;
    for (thing* t : things()) s += std::string(s.empty() ? "" : " ") + (t->kind >= 1 && t->kind <= 9 ? names[t->kind] : "?");
    return s;
  }
  // Joins the strings of a text box with nothing between them. The cast of the data is unchecked,
  // so the thing must be a TEXTBOX.
  static std::string text(const thing* t) {
    std::string s;
    const auto* box = static_cast<const TextboxData*>(t->data);
    for (int i = 0; box && i < box->childCount; i++) {
      const auto* d = static_cast<const TextData*>(box->children[i]->data);
      for (int k = 0; d && k < d->length; k++) s += char(d->chars[k]);
    }
    return s;
  }
  // The size comes from the extent, which leaves out the pen's thickness: a level line drawn with
  // the default pen has a height of 0.
  int width(const thing* t) const { return t->extent.right - t->extent.left; }
  int height(const thing* t) const { return t->extent.bottom - t->extent.top; }

  std::string dir, savedHome, name, err;
  GE ge{};
  CvtState* st = nullptr;
};

// --- Reader: instructions and plot state --------------------------------------------

struct Snippet {
  // The strings are borrowed, not copied. The expected kinds are written as kinds() joins them,
  // with one blank between names, and an empty string means nothing is drawn.
  const char* what;
  const char* plot;
  const char* kinds;
  const char* message;  // a part of standard error, or empty
};

TEST_F(Hpgl, SnippetsMakeTheirThings) {
  // Polygons of 199 points, in one PD and in one PD each, as plotting programs
  // write their ellipses and glyphs.
  std::string onePd = "SP1;PA0,0;PM0;PD", manyPd = "SP1;PA0,0;PM0;";
  // Gives 10,500 then 20,0 and so on up to 1990,500. The zigzag keeps neighbouring points
  // different, as a move to the pen's own position is refused, and the last point is not the
  // first, so the outcome is a POLYLINE and not a closed shape.
  for (int i = 1; i <= 199; i++) {
    const std::string pair = std::to_string(i * 10) + "," + std::to_string(i % 2 ? 500 : 0);
    onePd += (i > 1 ? "," : "") + pair;
    manyPd += "PD" + pair + ";";
  }
  onePd += ";PM2;FP;EP;";
  manyPd += "PM2;FP;EP;";
  // The first two entries point into onePd and manyPd, so both strings must be complete here and
  // stay unchanged until the loop ends.
  const Snippet cases[] = {
      {"a polygon of 199 points", onePd.c_str(), "POLYLINE", ""},
      {"a polygon of 199 pen-down moves", manyPd.c_str(), "POLYLINE", ""},
      {"mnemonics in either case", "sp1;pa 10,20;pd;pa 1000,20;", "LINE", ""},
      {"a blank between the letters", "SP1;P A0,0;PD;P A1000,0;", "LINE", ""},
      {"a digit drops the letter before it", "SP1;PU0,0;P1AA0,1000,90;", "ELLIPSE", ""},
      {"a missing required argument", "SP1;PM;PD;PA100,100;", "LINE", ""},
      {"a pen out of range keeps the pen", "SP1;SP9;PD;PA100,0;", "LINE", "Bad pen color \n"},
      {"one line", "SP1;PU0,0;PD100,0;PU;", "LINE", ""},
      {"a polyline from the pen-down point", "SP1;PU0,0;PD100,0,100,100;PU;", "POLYLINE", ""},
      {"a pen lifted where it is ends its path", "SP1;PU0,0;PD100,0,100,100;PU;PA100,100;PD;PA0,100;", "POLYLINE LINE",
       "Error: doPlot"},
      {"IN drops the pending path", "SP1;PD;PA100,0;IN;PA200,0;", "", ""},
      {"DF keeps the pen and its path", "SP1;PD;PA100,0;DF;PA200,0;", "POLYLINE", ""},
      {"a closed square path", "SP1;PU0,0;PD0,0,1000,0,1000,1000,0,1000,0,0;PU;", "RECTANGLE", ""},
      {"a path without a pen", "PU0,0;PD100,0;SP1;", "", "Warning: Not able to select a pen.\n"},
      {"a rectangle without a pen", "PA0,0;EA100,100;", "", "Error: No pen assigned to plot\n"},
      {"edge and filled rectangles", "SP1;PA10,10;EA100,100;RR50,50;ER-5,-5;RA0,0;", "RECTANGLE RECTANGLE RECTANGLE RECTANGLE", ""},
      {"a wedge without a pen", "WG100,0,90;", "", ""},
      {"ticks", "SP1;PA100,100;XT;YT;", "LINE LINE", ""},
      {"a label", "SP1;PA100,100;LBAB\003", "TEXTBOX", ""},
      {"a label without a pen", "PA100,100;LBAB\003", "", ""},
      {"an empty label is an error", "SP1;LB\003PD;PA10,0;", "LINE", "Error:Bad number encountered \n"},
      {"a label split by a line feed", "SP1;LBAB\nCD\003", "TEXTBOX TEXTBOX", ""},
      {"a buffered label", "SP1;BLabc\003PB;", "TEXTBOX", ""},
      {"an empty buffer", "SP1;PB;", "", ""},
      {"a symbol at each point", "SP1;SM*;PA10,10,100,100;SM;PA200,200;", "TEXTBOX TEXTBOX", ""},
      {"a polygon filled", "SP1;PA0,0;PM0;PD1000,0,1000,1000,0,1000,0,0;PM2;FP;", "RECTANGLE", ""},
      {"a polygon edged and filled", "SP1;PA0,0;PM0;PD1000,0,500,800,0,0;PM2;EP;FT;FP;", "POLYLINE", ""},
      {"a polygon of relative moves", "SP1;PA0,0;PM0;PR1000,0,0,1000,-1000,0,0,-1000;PM2;FP;", "RECTANGLE", ""},
      {"a circle in polygon mode", "SP1;PA500,500;PM0;CI200;PM2;FP;EP;", "ELLIPSE", ""},
      {"polygon mode dropped by PM1", "SP1;PA0,0;PM0;PD1000,0,1000,1000;PM1;FP;", "", ""},
  };
  for (const Snippet& c : cases) {
    SCOPED_TRACE(c.what);
    // Even the plots that print an error return 0: a single failing instruction is reported and
    // the read goes on.
    EXPECT_EQ(read(c.plot), 0);
    EXPECT_EQ(kinds(), c.kinds);
    // An empty message means standard error is not checked, not that it must be empty.
    if (*c.message) {
      EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
  }
}

TEST_F(Hpgl, NumbersCarryOnOverALineFeedAndRepeatsAreRefused) {
  // The line feed falls inside the number, so 1 and 0 join to x = 10. That is 10 / 1016 inch, or
  // 9.84 thousandths, which rounds to 10.
  ASSERT_EQ(read("SP1;PA0,0;PD;PA1\n0,5;"), 0);
  ASSERT_EQ(things().size(), 1u);
  EXPECT_EQ(width(things()[0]), 10);  // x = 10 plotter units
  EXPECT_EQ(st->lineNumber, 2);

  ASSERT_EQ(read("SP1;PA5,5;PD;PA10,10,10,10,20,10;"), 0);
  const std::string message = "Error: doPlot: Attempting to move pen to a";
  // Equal first and last positions mean the message occurs at most once. They are also equal when
  // it is absent, which the next check rules out.
  EXPECT_EQ(err.find(message), err.rfind(message));
  ASSERT_NE(err.find(message), std::string::npos);
  // The path is 5,5 to 10,10 to 20,10: the repeated 10,10 was dropped and the rest of the list
  // still drawn.
  EXPECT_EQ(things()[0]->paths[0].npts, 3);
}

TEST_F(Hpgl, ThirtyFailingInstructionsEndTheRead) {
  // Twenty-nine failures, one short of the limit. They come before and after good instructions, 58
  // in all, and the read still succeeds, because it is failures in a row that count.
  std::string bad;
  for (int i = 0; i < 29; i++) bad += "QQ;";
  EXPECT_EQ(read(bad + "SP1;PD;PA100,0;" + bad + "PU0,0;"), 0);
  EXPECT_EQ(kinds(), "LINE");
  // Here the thirtieth failure follows directly and gives 78. The PD and PA behind it are not
  // carried out, so the one line drawn before remains alone.
  EXPECT_EQ(read("SP1;PD;PA100,0;PU;PA200,0;" + bad + "QQ;PD;PA500,0;"), 78);
  // What was made stays, unplaced.
  EXPECT_EQ(kinds(), "LINE");
  // The number is 2 to the power 23. It is refused with a message, and the status stays 0, as for
  // the other malformed numbers below.
  EXPECT_EQ(read("SP1;PA8388608,0;"), 0);
  EXPECT_NE(err.find("Error:Bad number encountered"), std::string::npos);
  EXPECT_EQ(read("SP.5;"), 0);
  EXPECT_NE(err.find("Expecting an integer"), std::string::npos);
  EXPECT_EQ(read("SP1;PA0.123456789,0;"), 0);
  EXPECT_NE(err.find("Bad decimal number"), std::string::npos);
}

// Each plot draws at least one thing and the first one's attribute word is compared. Thickness is
// in thousandths of an inch: PT0.3 is 0.3 / 25.4 inch = 11.8, stored as 12. Hatch angles go to a
// direction that has a pattern, so 100 degrees gives the pattern of 90, and 170 that of 0.
TEST_F(Hpgl, AttributesFollowThePlotState) {
  struct Case {
    const char* what;
    const char* plot;
    int word;
    int value;
  } cases[] = {
      {"LT2 dashes", "SP1;LT2;PD;PA100,0;", TA_STYLE, 1},
      {"LT7 changes nothing", "SP1;LT4;LT7;PD;PA100,0;", TA_STYLE, 3},
      {"LT1 dots", "SP1;LT-1;PD;PA100,0;", TA_STYLE, 2},
      {"LT; is solid", "SP1;LT4;LT;PD;PA100,0;", TA_STYLE, 0},
      {"FT3 at 90", "SP1;FT3,10,90;RA100,100;", TA_FILL_PAT, 6},
      {"FT0 changes nothing", "SP1;FT3,10,45;FT0;RA100,100;", TA_FILL_PAT, 9},
      {"FT3 at 100 takes 90", "SP1;FT3,10,100;RA100,100;", TA_FILL_PAT, 6},
      {"FT3 at 170 takes 0", "SP1;FT3,10,170;RA100,100;", TA_FILL_PAT, 7},
      {"FT; is solid", "SP1;FT4,60;FT;RA100,100;", TA_FILL_PAT, 5},
      {"FT4 at 60", "SP1;FT4,60;RA100,100;", TA_FILL_PAT, 8},
      {"FT4 at 30", "SP1;FT4,30;RA100,100;", TA_FILL_PAT, 12},
      {"FT4 otherwise", "SP1;FT4,45;RA100,100;", TA_FILL_PAT, 21},
      {"FT5 with UF", "SP1;FT5;UF3;RA100,100;", TA_FILL_PAT, 3},
      {"FT5 with a large pattern", "SP1;FT5;UF-2;RA100,100;", TA_FILL_PAT, 11},
      {"edges are unfilled", "SP1;FT3;EA100,100;", TA_FILL_PAT, 0},
      {"PT in millimetres", "SP1;PT0.3;PD;PA100,0;", TA_THICKNESS, 12},
      {"PT negative", "SP1;PT-0.3;PD;PA100,0;", TA_THICKNESS, 11},
      {"PT; default", "SP1;PT1;PT;PD;PA100,0;", TA_THICKNESS, 12},
      {"pen 3's colour", "SP3;PD;PA100,0;", TA_LINE_FG, 12},
      {"the fill of pen 4", "SP4;RA100,100;", TA_FILL_FG, 7},
      {"a changed attribute ends the path", "SP1;PD;PA100,0;SP2;PA100,100;", TA_LINE_FG, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(read(c.plot), 0);
    ASSERT_FALSE(things().empty());
    EXPECT_EQ(things()[0]->attr.w[c.word], c.value);
  }
  // The table looks at the first thing only, so the path is read again to see that the second part
  // has the colour of pen 2 and the first part was closed off at the pen change.
  ASSERT_EQ(read("SP1;PD;PA100,0;SP2;PA100,100;"), 0);
  ASSERT_EQ(kinds(), "LINE LINE");
  EXPECT_EQ(things()[1]->attr.w[TA_LINE_FG], 17);
}

TEST_F(Hpgl, ScalingAndInputPointsConvertCoordinates) {
  // User units: 0..100 over P1-P2 of 10000 plotter units, so 100 user units are
  // 10000 plotter units.
  ASSERT_EQ(read("IP0,0,10000,10000;SC0,100,0,100;SP1;PA0,0;PD;PA100,0;"), 0);
  // 10000 plotter units at 1016 to the inch are 9.8425 inches, and the drawing counts thousandths
  // of an inch: 9842.5, rounded to 9843.
  EXPECT_EQ(width(things()[0]), 9843);
  ASSERT_EQ(read("IP0,0,10000,10000;SC0,100,0,100;SC;SP1;PA0,0;PD;PA100,0;"), 0);
  // SC without arguments turns user units off, so the same move is 100 plotter units, 98.4
  // thousandths of an inch. The refused zero span below gives the same width because scaling was
  // never turned on.
  EXPECT_EQ(width(things()[0]), 98);
  ASSERT_EQ(read("SC0,0,0,100;SP1;PA0,0;PD;PA100,0;"), 0);  // a zero span is refused
  EXPECT_EQ(width(things()[0]), 98);
}

// --- Reader: shapes and placement --------------------------------------------------

TEST_F(Hpgl, CirclesArcsAndWedges) {
  // CI takes a radius: 500 gives a width of 1000 plotter units, or 984 thousandths of an inch. The
  // angles of an ellipse are in tenths of a degree, so 3600 is the full turn.
  ASSERT_EQ(read("SP1;PA1000,1000;CI500;"), 0);
  ASSERT_EQ(kinds(), "ELLIPSE");
  EXPECT_EQ(width(things()[0]), 984);
  EXPECT_EQ(height(things()[0]), 984);
  auto* d = static_cast<EllData*>(things()[0]->data);
  EXPECT_EQ(d->startAngle, 0);
  EXPECT_EQ(d->endAngle, 3600);

  // The arc ends at (1000, 1000): the line drawn from there is 1000 long.
  ASSERT_EQ(read("SP1;PA0,0;AA0,1000,90;PD;PA2000,1000;"), 0);
  ASSERT_EQ(kinds(), "ELLIPSE LINE");
  // Fetched again because the read before freed the document that the old pointer belonged to.
  d = static_cast<EllData*>(things()[0]->data);
  EXPECT_EQ(d->startAngle, 900);
  EXPECT_EQ(d->endAngle, 1800);
  const path& arc = things()[0]->paths[0];
  ASSERT_EQ(arc.npts, 5);
  // After the flip onto the page the path starts at the box's top-left corner.
  EXPECT_EQ(arc.pts[0].x, things()[0]->extent.left);
  EXPECT_EQ(arc.pts[0].y, things()[0]->extent.top);
  EXPECT_EQ(width(things()[1]), 984);
  EXPECT_EQ(height(things()[1]), 0);

  ASSERT_EQ(read("SP1;WG100,0,90;"), 0);
  ASSERT_EQ(kinds(), "ELLIPSE");
  d = static_cast<EllData*>(things()[0]->data);
  EXPECT_EQ(d->startAngle, 0);
  EXPECT_EQ(d->endAngle, 900);
  EXPECT_EQ(things()[0]->attr.w[TA_FILL_PAT], 5);
  ASSERT_EQ(read("SP1;EW100,0,90;"), 0);
  // An edged wedge keeps a fill type and differs from the filled one in its pattern: 0 is
  // unfilled, 5 is the solid fill that WG gave.
  EXPECT_EQ(things()[0]->attr.w[TA_FILL_TYPE], 5);
  EXPECT_EQ(things()[0]->attr.w[TA_FILL_PAT], 0);
}

TEST_F(Hpgl, PagesGoFourAcrossThenDown) {
  // hpPage is called on a reader set up by hand, with no plot text. It starts on the first page,
  // at offset 0,0, so four steps go through the second, third and fourth columns and then to the
  // first column of the next row.
  HpReader r;
  r.ge = &ge;
  r.st = st;
  const GePrintInfo* pr = grGetPrint(&ge);
  ASSERT_NE(pr, nullptr);
  const int w = pr->pageWidth, h = pr->pageHeight;
  const Point expected[] = {{w, 0}, {2 * w, 0}, {3 * w, 0}, {0, h}};
  for (const Point& e : expected) {
    hpPage(&r);
    EXPECT_EQ(r.xPageOffset, e.x);
    EXPECT_EQ(r.yPageOffset, e.y);
  }
}

TEST_F(Hpgl, TheDrawingIsFlippedHalfAnInchFromThePageCorner) {
  // Plot y 203 and 5283 are drawing y 200 and 5200.
  ASSERT_EQ(read("SP1;PA2000,203;PD;PA2100,5283;"), 0);
  ASSERT_EQ(things().size(), 1u);
  const thing* t = things()[0];
  // Positions are compared relative to the page origin, because the extent includes it.
  EXPECT_EQ(t->extent.top - ge.pageOriginY, 500);
  EXPECT_EQ(t->extent.bottom - ge.pageOriginY, 5500);
  EXPECT_EQ(t->extent.left - ge.pageOriginX, 500);
  // The line's first point was the lower one on the plot: on the page it is below.
  EXPECT_EQ(t->paths[0].pts[0].y - ge.pageOriginY, 5500);
}

// --- Reader: labels ---------------------------------------------------------------

TEST_F(Hpgl, LabelsMakeCourierTextAtThePen) {
  // The \003 ends a label. An octal escape takes at most three digits, so text that follows it in
  // the literal is not swallowed.
  ASSERT_EQ(read("SP1;PA100,100;LBAB\003"), 0);
  ASSERT_EQ(things().size(), 1u);
  EXPECT_EQ(text(things()[0]), "AB");
  EXPECT_STREQ(ge.fonts[things()[0]->attr.w[TA_FONT]], "Courier");
  // Before SI or SR: 77.999844 plotter units, about a 5.6-point font.
  const int plain = things()[0]->attr.w[TA_SIZE];
  EXPECT_GT(plain, 40000);
  EXPECT_LT(plain, 80000);
  // The default pen is 12 units wide: bold.
  EXPECT_EQ(things()[0]->attr.w[TA_BOLD], 1);

  ASSERT_EQ(read("SP1;LBAB\r\nCD\003"), 0);
  ASSERT_EQ(things().size(), 1u);
  EXPECT_EQ(text(things()[0]), "AB");

  ASSERT_EQ(read("SP1;SI0.2,0.4;LBA\nB\003"), 0);
  ASSERT_EQ(things().size(), 2u);
  EXPECT_EQ(text(things()[1]), "B");
  // The second line lies 1.5 character heights (0.4 cm, 157.48 units) above the first.
  EXPECT_EQ(things()[0]->extent.bottom - things()[1]->extent.bottom, 236);
  EXPECT_GT(things()[0]->attr.w[TA_SIZE], plain);

  // A label stands on the pen point: its foot (the descent below its baseline) on
  // the line drawn through it.
  ASSERT_EQ(read("SP1;PU0,0;PD1000,0;PU;PA0,0;LBA\003"), 0);
  ASSERT_EQ(kinds(), "LINE TEXTBOX");
  EXPECT_GE(things()[1]->extent.bottom, things()[0]->extent.top);
  EXPECT_LT(things()[1]->extent.bottom, things()[0]->extent.top + 60);
  EXPECT_NEAR(things()[1]->extent.left, things()[0]->extent.left, 5);
  EXPECT_LT(things()[1]->extent.top, things()[1]->extent.bottom);

  // 0.13 mm is 5.1 thousandths of an inch and 0.1 mm is 3.9, so the two pens lie on either side of
  // the width at which labels become bold.
  ASSERT_EQ(read("SP1;PT0.13;LBA\003"), 0);
  EXPECT_EQ(things()[0]->attr.w[TA_BOLD], 1);
  ASSERT_EQ(read("SP1;PT0.1;LBA\003"), 0);
  EXPECT_EQ(things()[0]->attr.w[TA_BOLD], 0);
  ASSERT_EQ(read("SP1;SL0.3;LBA\003"), 0);
  EXPECT_EQ(things()[0]->attr.w[TA_ITALICS], 1);
  // DT makes @ the end of a label, so the text stops before it and the B is not part of it.
  ASSERT_EQ(read("SP1;DT@;LBA@B\003"), 0);
  EXPECT_EQ(text(things()[0]), "A");
}

// The two numbers are run and rise, so 0,1 points up at 90 degrees. A zero vector or a single
// number leaves the direction as it was, while DI alone sets it back to 0. Text angles are stored
// in ten-thousandths of a degree, unlike the tenths of an ellipse.
TEST_F(Hpgl, LabelDirections) {
  const struct {
    const char* di;
    int angle;
  } cases[] = {{"DI0,1;", 90}, {"DI-1,0;", 180}, {"DI0,-1;", 270}, {"DI1,1;", 45}, {"DI0,1;DI0,0;", 90},
               {"DI0,1;DI;", 0}, {"DI0,1;DI5;", 90}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.di);
    ASSERT_EQ(read(std::string("SP1;") + c.di + "LBA\003"), 0);
    ASSERT_EQ(things().size(), 1u);
    EXPECT_EQ(things()[0]->attr.w[TA_ANGLE], c.angle * 10000);
  }
}

// --- Reader: pen colours ----------------------------------------------------------

TEST_F(Hpgl, PenColoursFromThePreferencesFile) {
  // Despite its name this gives the red, green and blue of a colour map entry, 0 to 255 each,
  // joined by commas.
  auto cmykOf = [this](int index) {
    int r = 0, g = 0, b = 0;
    ExtractRGBCmapEntry(&ge, nullptr, 0, index, &r, &g, &b);
    return std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b);
  };
  // RGB values in the file run to 65535, so 255 there is less than one step of the 0 to 255 scale
  // and comes out as black, while CMYK values run to 255. The keyword is taken in either case and
  // after blanks. Pens 9 and 0 are out of range, and their lines leave the other pens alone.
  const struct {
    const char* file;
    const char* rgb;  // of pen 3
  } cases[] = {
      {"RGB\n3 65535 0 0\n", "255,0,0"},
      {"rgb\n3 255 0 0\n", "0,0,0"},
      {"  CMYK\n3 0 255 0 0 Rose ink\n", "255,0,255"},
      {"RGB\n9 65535 0 0\n0 65535 0 0\n", "0,255,0"},  // pen 3 keeps its own green
      {"names\n3 blue\n", "0,0,255"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // Written before the read, which picks the file up from HOME and sets the pen colours from it.
    writeFile(p(".hpprefs"), c.file);
    ASSERT_EQ(read("SP3;PD;PA100,0;"), 0);
    ASSERT_EQ(things().size(), 1u);
    EXPECT_EQ(cmykOf(things()[0]->attr.w[TA_LINE_FG]), c.rgb);
  }
  writeFile(p(".hpprefs"), "cmyk\n3 0 201 202 0 Red ink\n");
  ASSERT_EQ(read("SP3;PD;PA100,0;"), 0);
  const int index = things()[0]->attr.w[TA_LINE_FG];
  // What follows the four numbers becomes the name of the colour, with its blank kept.
  EXPECT_STREQ(ge.cmaps[0].entries[index].name, "Red ink");
  std::remove(p(".hpprefs").c_str());
  int remap[8] = {};
  // The status for a folder without a preferences file. It does not stop hpRead: most tests here
  // read their plots with no such file.
  EXPECT_EQ(hpGetPrefs(&ge, st, remap), 25606);
}


// --- Reader: plots written by other programs ------------------------------------

// The things a plot's instructions draw, counted from its text: a run of pen-down
// moves, a polygon (PM0 to PM2) and each rectangle or circle instruction.
int drawnByInstructions(const std::string& plot) {
  int count = 0, moves = 0;
  bool down = false, polygon = false;
  auto endRun = [&] {
    if (moves) count++;
    moves = 0;
  };
  std::istringstream in(plot);
  std::string inst;
  while (std::getline(in, inst, ';')) {
    const size_t at = inst.find_first_not_of(" \r\n");
    // Skips the blank rest after the last semicolon and anything shorter than a mnemonic.
    if (at == std::string::npos || inst.size() < at + 2) continue;
    const std::string mn = inst.substr(at, 2), args = inst.substr(at + 2);
    const bool hasArgs = args.find_first_of("0123456789") != std::string::npos;
    if (mn == "PM") {
      // PM2 counts only when a PM0 opened the polygon, so a stray one adds nothing. Whatever lies
      // between the two is one thing, however many moves it has.
      if (args == "0") polygon = true;
      else if (polygon && args == "2") polygon = false, count++;
      continue;
    }
    if (polygon) continue;
    if (mn == "EA" || mn == "RA" || mn == "ER" || mn == "RR" || mn == "CI") {
      count++;
    } else if (mn == "PU") {
      endRun();
      down = false;
    } else if (mn == "PD") {
      down = true;
      // PD without coordinates only lowers the pen. The moves then come from the PA instructions
      // that follow.
      if (hasArgs) moves++;
    } else if (mn == "PA" && down && hasArgs) {
      moves++;
    }
  }
  // Closes a run that the plot leaves open by ending without PU.
  endRun();
  return count;
}

// Width over height of the inked area of a binary PBM.
double inkedAspect(const std::string& pbm) {
  std::istringstream in(pbm);
  std::string magic;
  int w = 0, h = 0;
  in >> magic >> w >> h;
  // Exactly one white-space byte separates the height from the bits. Taking more could eat picture
  // data that happens to look like a blank.
  in.get();
  const std::string bits = pbm.substr(size_t(in.tellg()));
  // Rows are padded to whole bytes, so a width of 10 takes 2 bytes. The highest bit of a byte is
  // its leftmost pixel.
  const int row = (w + 7) / 8;
  int left = w, right = -1, top = h, bottom = -1;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      if (uint8_t(bits[size_t(y * row + x / 8)]) & (0x80 >> (x % 8))) {
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
      }
  // The first and last inked pixels both belong to the area, hence the 1 added on each side of the
  // division.
  return right < left ? 0 : double(right - left + 1) / (bottom - top + 1);
}

TEST_F(Hpgl, PlotsOfOtherProgramsAndTheirShape) {
  writeFile(p("data.txt"), "0 0\n1 2\n2 1\n3 3\n4 0.5\n");
  writeFile(p("drawing.ps"),
            "%!PS\nnewpath 100 100 moveto 300 100 lineto 300 250 lineto stroke\n"
            "newpath 350 300 moveto 450 300 lineto 450 400 lineto 350 400 lineto closepath fill\n"
            "newpath 200 500 50 0 360 arc stroke\n"
            "/Helvetica findfont 30 scalefont setfont 100 600 moveto (Plot) show\nshowpage\n");
  const struct {
    const char* what;
    std::string command;
  } plots[] = {
      {"graph", "HPGL_VERSION=1 graph -T hpgl < " + p("data.txt") + " > " + p("plot.hgl")},
      {"graph with a grid", "HPGL_VERSION=1 graph -T hpgl -g 3 -X time -Y value < " + p("data.txt") + " > " + p("plot.hgl")},
      {"pstoedit", "pstoedit -q -dt -f hpgl " + p("drawing.ps") + " " + p("plot.hgl") + " 2>/dev/null"},
  };
  for (const auto& c : plots) {
    SCOPED_TRACE(c.what);
    // Each command writes plot.hgl anew, and a failing or absent program ends the test here
    // instead of comparing the plot of the case before.
    ASSERT_EQ(std::system(c.command.c_str()), 0);
    const std::string plot = FileContents(p("plot.hgl"));
    ASSERT_EQ(read(plot), 0) << err;
    EXPECT_EQ(int(things().size()), drawnByInstructions(plot));
    // Letters must come as strokes: a text box would mean the plot holds labels, which the
    // instruction count does not know.
    for (thing* t : things()) EXPECT_TRUE(t->kind == LINE || t->kind == POLYLINE || t->kind == RECTANGLE) << t->kind;
    ASSERT_EQ(std::system(("hp2xx -q -m pbm -f " + p("plot.pbm") + " " + p("plot.hgl") + " 2>/dev/null").c_str()), 0);
    // The extent of the group itself is read next, not those of its members, so it has to be
    // computed first.
    calcExtents(&ge, ge.paintList);
    const Extent& e = ge.paintList->extent;
    const double ours = double(e.right - e.left) / (e.bottom - e.top);
    // Only the ratio is compared, as hp2xx picks its own scale in pixels. The tolerance is 3
    // percent of our value.
    EXPECT_NEAR(ours, inkedAspect(FileContents(p("plot.pbm"))), 0.03 * ours);
  }
}

TEST_F(Hpgl, BadPlotsEndWithTheirCodes) {
  // Goes around read(), which would create the file it reads. The state comes from SetUp.
  name = p("missing.hgl");
  st->fileName = name.data();
  EXPECT_EQ(hpRead(&ge, st), 6);
  // Bytes that are no plot: each letter pair fails, thirty in a row end the read.
  std::string noise;
  for (int i = 0; i < 40; i++) noise += std::string("\x01\xfe\x80") + char('Q' + i % 4) + "Z;\xff";
  EXPECT_EQ(read(noise), 78);
  // Points, sizes and pages far beyond a plotter's reach draw at the edge of the
  // drawing's range.
  std::string pages;
  // Four pages to a row, so two million PG move the drawing half a million rows down before
  // anything is drawn.
  for (int i = 0; i < 2000000; i++) pages += "PG;";
  for (const std::string& far : {std::string("SC0,1,0,1;SP1;PD8000000,8000000;SC;SI8000000,8000000;LBA\nB\nC\003"),
                                 std::string("SP1;SR8000000,8000000;LBA\nB\003PT-8000000;CI8000000;"), pages + "SP1;PD10,10;"}) {
    EXPECT_EQ(read(far), 0);
    EXPECT_FALSE(things().empty());
  }
  // Cut short inside an instruction's numbers, a label and a polygon.
  for (const char* cut : {"SP1;PD100,2", "SP1;PA10,10;LBunended", "SP1;PM0;PD10,10,20", "SP1;PD;PA1\n", "SP1;CI"}) {
    SCOPED_TRACE(cut);
    // Reaching the end of the text inside an instruction is not an error status, whatever was
    // pending.
    EXPECT_EQ(read(cut), 0);
  }
  // A polygon record holds as many moves as the plot gives: 420 pairs in 60 PD.
  std::string many = "SP1;PM0;";
  // The last pair, 70,70, differs from the first of the next PD, so no move is refused as a repeat
  // and all 420 are kept.
  for (int i = 0; i < 60; i++) many += "PD10,10,20,20,30,30,40,40,50,50,60,60,70,70;";
  EXPECT_EQ(read(many + "PM2;FP;"), 0);
  EXPECT_EQ(things().size(), 1u);
}

TEST_F(Hpgl, ACoordinateListBeyondTheCeilingRunsOutOfMemory) {
  std::string plot = "SP1;PD";
  plot.reserve(size_t(kHpMaxPoints) * 4 + 64);
  // The loop runs one pair past the limit, and neighbouring pairs differ. Each pair is four
  // characters, which is what the reserve above counts on.
  for (size_t i = 0; i <= kHpMaxPoints; i++) plot += i & 1 ? "1,1," : "0,0,";
  EXPECT_EQ(read(plot + ";"), 9);
}

TEST_F(Hpgl, TheProgramConvertsPlotsAndDrawings) {
  // A display that is already set is kept.
  if (!std::getenv("DISPLAY")) setenv("DISPLAY", ":77", 1);
  // The converter finds this file because HOME is the scratch folder. It is still there when the
  // written plot is read back further down.
  writeFile(p(".hpprefs"), "RGB\n2 65535 16384 0 Amber\n");
  writeFile(p("plot.hgl"), "IN;SP2;PU0,0;PD1000,0,1000,1000;PU;SP1;PA500,500;CI300;LBLabel\003");
  const std::string run = "cd " + dir + " && " + kBin + " -s " + KV_GFXCONV_SUITE + " ";
  EXPECT_EQ(std::system((run + "-i hpgl -o kg plot.hgl plot.kg").c_str()), 0);
  const std::string kg = FileContents(p("plot.kg"));
  EXPECT_NE(kg.find("\"Amber\""), std::string::npos);
  EXPECT_NE(kg.find("Label"), std::string::npos);
  EXPECT_EQ(std::system((run + "-o hpgl plot.kg plot2.hgl").c_str()), 0);
  const std::string again = FileContents(p("plot2.hgl"));
  EXPECT_NE(again.find("LBLabel\003"), std::string::npos) << again;
  EXPECT_NE(again.find("SP7;"), std::string::npos) << again;  // amber is nearest the orange pen
  ASSERT_EQ(read(again), 0);
  EXPECT_EQ(kinds(), "POLYLINE ELLIPSE TEXTBOX");
  // A plot that fails ends the program with the reader's code and the message.
  writeFile(p("bad.hgl"), std::string(100, 'Q'));
  // The shell prints the exit status into the captured text, as CommandOutput returns only output.
  // A hundred letters make fifty failing pairs, well past the thirty that end a read.
  const std::string status = CommandOutput(run + "-i hpgl -o kg bad.hgl bad.kg 2>&1; echo status $?");
  EXPECT_NE(status.find("status 78"), std::string::npos) << status;
  EXPECT_NE(status.find("Error reading HPGL file"), std::string::npos) << status;
}

// --- Writer ---------------------------------------------------------------------------

const std::string kHeader = "IN;\033.I81;;17:\033.N;19:;VS10;\nIP0,0,10170,7650;SP1;PU;";
// A drawing without things is the header and then this trailer, so the exact texts below are put
// together from the two.
const std::string kTrailer = "\nSP0;PG;IN;\n";

class HpglOut : public Hpgl {
 protected:
  // The document written as HPGL; its text.
  std::string write() {
    // Writing uses a conversion state of its own, so st keeps its current attributes and the test
    // can add things and write again.
    out = new CvtState;
    mlInit(&ge, out);
    outName = p("out.hgl");
    out->fileName = outName.data();
    // A non-fatal check, so the state is still cleaned up and deleted when writing fails.
    EXPECT_EQ(hpglWrite(&ge, out), 0);
    mlCleanupCvt(&ge, out);
    delete out;
    return FileContents(outName);
  }
  // hp2xx's complaints about the file (none: empty).
  std::string hp2xxComplaints(const std::string& file) {
    // The status is echoed so that it can be looked for in the log along with the two counts. If
    // hp2xx is absent all three are missing and the log says why. The counts are matched with
    // their exact spacing.
    const std::string log = CommandOutput("hp2xx -m pbm -f " + p("hp2xx.pbm") + " " + file + " 2>&1; echo status $?");
    std::string bad;
    for (const char* want : {"HPGL command(s) ignored: 0", "Unexpected event(s):  0", "status 0"})
      if (log.find(want) == std::string::npos) bad += std::string("no \"") + want + "\"; ";
    return bad.empty() ? bad : bad + log;
  }
  // Takes effect on things made afterwards; those already in the document keep theirs.
  void attr(int word, int value) { st->curAttrs.w[word] = value; }
  int rgbEntry(int r, int g, int b) { return NoDupLoadRGBCmapEntry(&ge, nullptr, 0, 0, r, g, b, 0); }
  std::string outName;
  CvtState* out = nullptr;
};

TEST_F(HpglOut, ExactTexts) {
  EXPECT_EQ(write(), kHeader + kTrailer);
  EXPECT_EQ(hp2xxComplaints(outName), "");

  attr(TA_THICKNESS, 1);
  CvtLine(&ge, st, 1000, 1000, 2000, 1000);
  // 1000 and 2000 thousandths of an inch become 1016 and 2032 plotter units. y is counted upward
  // from the lowest edge of the drawing, so a single level line lies at 0. The thickness of 1,
  // about 0.025 mm, goes out as a 0.3 mm pen.
  EXPECT_EQ(write(), kHeader + "PT0.3;PU;PA1016,0;PD;PA2032,0;PU;LT;\n" + kTrailer);
  EXPECT_EQ(hp2xxComplaints(outName), "");

  // A solid red fill with no edge: no polygon, but its fill is selected.
  release();
  fresh();
  // Loaded before rgbEntry adds the red, and needed again because fresh() made a new document.
  mlKvColormap(&ge);
  attr(TA_THICKNESS, 0);
  attr(TA_FILL_TYPE, 5);
  attr(TA_FILL_PAT, 1000);
  attr(TA_FILL_FG, rgbEntry(255, 0, 0));
  CvtRect(&ge, st, 1000, 1000, 2000, 2000);
  EXPECT_EQ(write(), kHeader + "PT0.100;FT1;SP4;FP;" + kTrailer);

  release();
  fresh();
  attr(TA_FILL_PAT, 5);
  CvtEllipse(&ge, st, {1000, 1000}, 1000, 1000, 0, 3600);
  // The given point is the centre. With a radius of 500 the lowest edge is at 1500, so the centre
  // is 500 above it, written as 508, while x stays at 1016.
  EXPECT_EQ(write(), kHeader + "PT0.3;PU;PA1016,508;PM0;CI508;PM2;FP;EP;" + kTrailer);
  EXPECT_EQ(hp2xxComplaints(outName), "");
}

TEST_F(HpglOut, ColoursGoToTheNearestPen) {
  mlKvColormap(&ge);
  // Grey is first and black last, so that SP1 has to be written again although the header already
  // selected it. The pen width appears only with the first line because it does not change.
  attr(TA_LINE_FG, rgbEntry(130, 130, 130));
  CvtLine(&ge, st, 0, 0, 1000, 0);
  attr(TA_LINE_FG, rgbEntry(255, 255, 255));
  CvtLine(&ge, st, 0, 500, 1000, 500);
  attr(TA_LINE_FG, rgbEntry(0, 0, 0));
  CvtLine(&ge, st, 0, 800, 1000, 800);
  const std::string text = write();
  const size_t six = text.find("SP6;PT0.3;PU;PA0,"), eight = text.find("SP8;LT;PU;PA0,"), one = text.find("SP1;LT;PU;PA0,");
  EXPECT_NE(six, std::string::npos) << text;
  EXPECT_NE(eight, std::string::npos) << text;
  EXPECT_NE(one, std::string::npos) << text;
  EXPECT_LT(six, eight);
  EXPECT_LT(eight, one);
  EXPECT_EQ(hp2xxComplaints(outName), "");
}

TEST_F(HpglOut, TextDirectionAndSize) {
  ThingAttr a = st->curAttrs;
  a.w[TA_FONT] = CvtGetIndexToKvFonts(&ge, st, "Courier");
  a.w[TA_SIZE] = 120000;
  // Just under 45 degrees in ten-thousandths of a degree. Both parts of the direction still round
  // to 0.707.
  a.w[TA_SHR_ANG1] = 449999;
  ASSERT_NE(CvtAttrText(&ge, st, {1000, 1000}, &a, 5, "Hello", 0, 0), nullptr);
  const std::string text = write();
  EXPECT_NE(text.find("DI0.707,0.707SI"), std::string::npos) << text;
  EXPECT_NE(text.find("LBHello\003\n"), std::string::npos) << text;
  // A 12-point Courier character: 0.4045 of the em wide, about 0.42 cm high.
  double w = 0, h = 0;
  // The search for SI starts at DI so that the size belonging to this text is taken. Both of its
  // numbers are centimetres.
  ASSERT_EQ(std::sscanf(text.c_str() + text.find("SI", text.find("DI")) + 2, "%lf,%lf;", &w, &h), 2) << text;
  EXPECT_NEAR(w, 0.4045 * 12 / 72 * 2.54, 0.01);
  EXPECT_GT(h, 0.35);
  EXPECT_LT(h, 0.5);
  EXPECT_EQ(hp2xxComplaints(outName), "");
}

TEST_F(HpglOut, TextInAShapeIsWrappedToItsWidthAndCutAtItsBottom) {
  ThingAttr a = st->curAttrs;
  a.w[TA_FONT] = CvtGetIndexToKvFonts(&ge, st, "Courier");
  a.w[TA_SIZE] = 120000;
  thing* box = CvtAttrText(&ge, st, {1000, 1000}, &a, 27, "aaaaaa bbbbbb cccccc dddddd", 0, 0);
  ASSERT_NE(box, nullptr);
  // The shape the text flows in: a frame one inch square.
  const Extent e{box->extent.left, box->extent.top, box->extent.left + 1000, box->extent.top + 1000};
  box->extent = e;
  // Path and points come from the document's own allocator, like the rest of the thing they are
  // attached to.
  box->paths = static_cast<path*>(gloc(&ge, sizeof(path)));
  auto* pts = static_cast<Point*>(gloc(&ge, sizeof(Point) * 5));
  pts[0] = {e.left, e.top}, pts[1] = {e.right, e.top}, pts[2] = {e.right, e.bottom}, pts[3] = {e.left, e.bottom};
  // The fifth point repeats the first and closes the frame.
  pts[4] = pts[0];
  *box->paths = path{5, 0, pts, nullptr};
  box->npaths = 1;
  const std::string text = write();
  // Courier's em at 12 points is 167 mils: six characters a line, the blank at a
  // cut skipped; lines go two character heights (2 x 180 mils) apart, and the
  // fourth would pass the bottom.
  std::string lines;
  // Collects each label up to its end character and marks its end with a bar. The text is lower
  // case, so LB can only be the instruction.
  for (size_t at = text.find("LB"); at != std::string::npos; at = text.find("LB", at + 2))
    lines += text.substr(at + 2, text.find('\003', at) - at - 2) + "|";
  EXPECT_EQ(lines, "aaaaaa|bbbbbb|cccccc|") << text;
  EXPECT_EQ(hp2xxComplaints(outName), "");
}

TEST_F(HpglOut, WhatIsWrittenReadsBackAsTheSameThings) {
  attr(TA_THICKNESS, 12);
  CvtLine(&ge, st, 0, 0, 3000, 0);
  const Point zigzag[4] = {{0, 500}, {1000, 1500}, {2000, 500}, {3000, 1500}};
  CvtPoly(&ge, st, zigzag, 4);
  CvtRect(&ge, st, 500, 2000, 2500, 3000);
  attr(TA_FILL_PAT, 5);
  CvtRect(&ge, st, 3000, 2000, 4000, 3000);
  CvtEllipse(&ge, st, {1500, 4000}, 800, 800, 0, 3600);
  attr(TA_FILL_PAT, 0);
  CvtEllipse(&ge, st, {3000, 4000}, 800, 800, 0, 3600);
  CvtEllipse(&ge, st, {5000, 4000}, 1600, 800, 0, 3600);
  CvtEllipse(&ge, st, {7000, 4000}, 800, 800, 0, 900);
  ThingAttr a = st->curAttrs;
  a.w[TA_FONT] = CvtGetIndexToKvFonts(&ge, st, "Courier");
  a.w[TA_SIZE] = 120000;
  CvtAttrText(&ge, st, {500, 5000}, &a, 4, "Note", 0, 0);
  // The kinds are checked before writing, so that a thing built wrongly is not taken for a loss in
  // the round trip.
  const std::string written = kinds();
  ASSERT_EQ(written, "LINE POLYLINE RECTANGLE RECTANGLE ELLIPSE ELLIPSE ELLIPSE ELLIPSE TEXTBOX");
  write();
  EXPECT_EQ(hp2xxComplaints(outName), "");
  // The text is loaded before read() frees the document it was written from. From here things()
  // shows what came back.
  ASSERT_EQ(read(FileContents(outName)), 0);
  // The wide ellipse and the arc go out as the polygons of their outlines.
  EXPECT_EQ(kinds(), "LINE POLYLINE RECTANGLE RECTANGLE ELLIPSE ELLIPSE POLYLINE POLYLINE TEXTBOX");
  // The order survives the trip, so the indexes still match: 8 is the text, 3 the filled rectangle
  // and 2 the unfilled one.
  EXPECT_EQ(text(things()[8]), "Note");
  EXPECT_EQ(things()[3]->attr.w[TA_FILL_PAT], 5);
  EXPECT_EQ(things()[2]->attr.w[TA_FILL_PAT], 0);
}
}  // namespace
