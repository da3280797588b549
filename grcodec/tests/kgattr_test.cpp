// Attribute statements: each word of the block, set alone, is written as its
// statement, the group tests and AttrCmp agree, and the remembered attributes follow
// what was written.
#include <gtest/gtest.h>

#include <string>

#include "cvtfixture.h"
#include "kgwrite.h"

namespace {

// Drives the attribute writer one block at a time and compares the text it produces with literal
// statements. Blocks start as copies of the defaults with chosen words changed, go through
// mlOutAttrs or mlOutCAttrs into memory, and come back as a string. The state's curAttrs ties the
// calls together: a statement is written only where the block differs from it, and writing updates
// it. A test that writes unrelated blocks must therefore put curAttrs back to the defaults between
// them.
class KgAttr : public CvtTest {
 protected:
  void SetUp() override {
    CvtTest::SetUp();
    cvtInitAttrs(&ge, &defaults);
    writeToMemory();
  }
  std::string attrs(const ThingAttr& a, int cmap = 0) {
    // Output is restarted on each call, so the returned string holds this block's statements
    // alone; curAttrs is left as it was, which lets a test write the same block twice and see the
    // second come out empty.
    writeToMemory();
    mlOutAttrs(&ge, st, &a, cmap);
    return written();
  }
  std::string childAttrs(const ThingAttr& a, int textAttrs) {
    writeToMemory();
    mlOutCAttrs(&ge, st, &a, textAttrs);
    return written();
  }
  // The word is used as an index without a check, so it must lie below TA_WORD_COUNT.
  ThingAttr with(int word, int32_t value) const {
    ThingAttr a = defaults;
    a.w[word] = value;
    return a;
  }
  ThingAttr defaults;
};

// Names the group test that must answer true for a word; for Plain all five must answer false,
// even where a statement carries several words, as MARGINS does.
enum class Group { Plain, Fill, Line, Shadow, Para, Spacing };

struct WordCase {
  int word;
  int32_t value;
  const char* statement;
  Group group;
};

// One changed word brings out its whole statement, with defaults in the other places. Word order
// is not field order: word 0 set to 1000 lands in the fourth place of BACKFILL, while word 2 set
// to 3 lands in the first. An empty statement means the change writes nothing.
const WordCase kWordCases[] = {
    {0, 1000, "BACKFILL <1 0 0 1000 0 0 0>\n", Group::Fill},
    {1, 5, "BACKFILL <1 0 5 0 0 0 0>\n", Group::Fill},
    {2, 3, "BACKFILL <3 0 0 0 0 0 0>\n", Group::Fill},
    {3, 4, "BACKFILL <1 4 0 0 0 0 0>\n", Group::Fill},
    {4, 500, "LINEFILL <1 2 5 500 0 0 0>\n", Group::Line},
    {5, 7, "LINEFILL <1 2 7 1000 0 0 0>\n", Group::Line},
    {6, 3, "LINEFILL <3 2 5 1000 0 0 0>\n", Group::Line},
    {7, 9, "LINEFILL <1 9 5 1000 0 0 0>\n", Group::Line},
    {8, 3, "", Group::Plain},
    {9, 2, "STYLE 2\n", Group::Plain},
    {10, 40, "THICKNESS 40\n", Group::Plain},
    {11, 1, "L_ARROW 1\n", Group::Plain},
    {12, 2, "R_ARROW 2\n", Group::Plain},
    {13, 3, "MARKER 3\n", Group::Plain},
    {14, 1, "SHADOW <6 1 15 15>\n", Group::Shadow},
    {15, 4, "SHADOW <4 0 15 15>\n", Group::Shadow},
    {16, 30, "SHADOW <6 0 30 15>\n", Group::Shadow},
    {17, 20, "SHADOW <6 0 15 20>\n", Group::Shadow},
    {18, 2, "FONT 2\n", Group::Plain},
    {19, 240000, "SIZE 240000\n", Group::Plain},
    {20, 2, "UNDERLINE DOUBLE\n", Group::Plain},
    {21, 1, "THRU ON\n", Group::Plain},
    {22, 1, "BOLD ON\n", Group::Plain},
    {23, 1, "ITALICS ON\n", Group::Plain},
    {24, 5000, "SCALE 5000\n", Group::Plain},
    {25, 100, "SHEAR 100\n", Group::Plain},
    {26, 900, "ANGLE 900\n", Group::Plain},
    {27, 50, "XYOFFS <50 0>\n", Group::Plain},
    {28, -30, "SUBSUP <0 -30>\n", Group::Plain},
    {29, 7, "PARA <7 0 0 0 1000 1 0 111>\n", Group::Para},
    {30, 7, "PARA <0 7 0 0 1000 1 0 111>\n", Group::Para},
    {31, 7, "PARA <0 0 7 0 1000 1 0 111>\n", Group::Para},
    {32, 7, "PARA <0 0 0 7 1000 1 0 111>\n", Group::Para},
    {33, 7, "PARA <0 0 0 0 7 1 0 111>\n", Group::Para},
    {34, 7, "PARA <0 0 0 0 1000 7 0 111>\n", Group::Para},
    {35, 7, "PARA <0 0 0 0 1000 1 7 111>\n", Group::Para},
    {36, 7, "PARA <0 0 0 0 1000 1 0 7>\n", Group::Para},
    {37, 10, "V_SPACE <10 250 0>\n", Group::Spacing},
    {38, 20, "V_SPACE <0 250 20>\n", Group::Spacing},
    {39, 300, "V_SPACE <0 300 0>\n", Group::Spacing},
    {40, 3, "HOR_JUST JUSTIFIED\n", Group::Plain},
    {41, 2, "VER_JUST BOTTOM\n", Group::Plain},
    {42, 300, "L_SPACE 300\n", Group::Plain},
    {43, 5000, "FLD_XYSCALE <5000 10000>\n", Group::Plain},
    {44, 5000, "FLD_XYSCALE <10000 5000>\n", Group::Plain},
    {45, 10, "SHR_ANG <10 0>\n", Group::Plain},
    {46, 20, "SHR_ANG <0 20>\n", Group::Plain},
    {47, 1, "MARGINS <1 125 250 62>\n", Group::Plain},
    {48, 1, "MARGINS <125 1 250 62>\n", Group::Plain},
    {49, 1, "MARGINS <125 125 1 62>\n", Group::Plain},
    {50, 1, "MARGINS <125 125 250 1>\n", Group::Plain},
    {51, 2, "STYS 2\n", Group::Plain},
    {52, 3, "", Group::Plain},
    {53, 1, "", Group::Plain},
};
// A word added to ThingAttr breaks the build here until it gets a row.
static_assert(sizeof kWordCases / sizeof *kWordCases == TA_WORD_COUNT);

TEST_F(KgAttr, EachWordAloneIsWrittenAsItsStatement) {
  for (const WordCase& c : kWordCases) {
    // A row holding the default value would change nothing and so prove nothing.
    ASSERT_NE(defaults.w[c.word], c.value) << c.word;
    // Without this reset the previous row's word would still be remembered, and going back to its
    // default would add a second statement.
    st->curAttrs = defaults;
    const ThingAttr a = with(c.word, c.value);
    EXPECT_EQ(attrs(a), c.statement) << "word " << c.word;
    EXPECT_EQ(cvt_need_fill_attrs(&a, &defaults), c.group == Group::Fill) << c.word;
    EXPECT_EQ(cvt_need_line_attrs(&a, &defaults), c.group == Group::Line) << c.word;
    EXPECT_EQ(cvt_need_shad_attrs(&a, &defaults), c.group == Group::Shadow) << c.word;
    EXPECT_EQ(cvt_need_para_attrs(&a, &defaults), c.group == Group::Para) << c.word;
    EXPECT_EQ(cvt_need_spacing_attrs(&a, &defaults), c.group == Group::Spacing) << c.word;
    // AttrCmp reports a difference even for words 52 and 53, which write no statement; the line
    // join is the one word it ignores.
    EXPECT_EQ(AttrCmp(&ge, &a, &defaults), c.word != TA_LINE_JOIN) << c.word;
    // What was written is remembered: the same block again writes nothing.
    if (*c.statement) {
      EXPECT_EQ(st->curAttrs.w[c.word], c.value) << c.word;
      EXPECT_EQ(attrs(a), "") << c.word;
    }
  }
}

// A colour map of 0 writes nothing; another number is not remembered, so it is written on every
// call.
TEST_F(KgAttr, DefaultsWriteNothingAndAColourMapAlwaysWrites) {
  EXPECT_EQ(attrs(defaults), "");
  EXPECT_EQ(attrs(defaults, 3), "COLORMAP 3\n");
  EXPECT_EQ(attrs(defaults, 3), "COLORMAP 3\n");
}

// The remembered value is the written 0, not the block's -4, so the two still differ on the next
// call and the statement repeats.
TEST_F(KgAttr, NegativeThicknessIsWrittenAsZeroEachTime) {
  const ThingAttr a = with(TA_THICKNESS, -4);
  EXPECT_EQ(attrs(a), "THICKNESS 0\n");
  EXPECT_EQ(st->curAttrs.w[TA_THICKNESS], 0);
  EXPECT_EQ(attrs(a), "THICKNESS 0\n");
}

// BACKFILL and V_SPACE take lines of their own, while SHR_ANG joins the shared ones. The FONT line
// stands at 52 columns, indent included, when HOR_JUST still joins and brings it to 68; VER_JUST
// then opens a new line.
TEST_F(KgAttr, SingleStatementsShareIndentedLinesUpTo64Columns) {
  ThingAttr a = defaults;
  a.w[TA_STYS] = 1;
  a.w[TA_FILL_PAT] = 500;
  a.w[TA_THICKNESS] = 20;
  a.w[TA_STYLE] = 1;
  a.w[TA_L_ARROW] = 1;
  a.w[TA_R_ARROW] = 1;
  a.w[TA_MARKER] = 2;
  a.w[TA_VSPACE0] = 5;
  a.w[TA_FONT] = 1;
  a.w[TA_SIZE] = 100000;
  a.w[TA_UNDERLINE] = 1;
  a.w[TA_BOLD] = 1;
  a.w[TA_ITALICS] = 1;
  a.w[TA_HOR_JUST] = 1;
  a.w[TA_VER_JUST] = 1;
  a.w[TA_ANGLE] = 450;
  a.w[TA_SHR_ANG0] = 15;
  st->indentLevel = 2;
  EXPECT_EQ(attrs(a),
            "  STYS 1\n"
            "  BACKFILL <1 0 0 500 0 0 0>\n"
            "  THICKNESS 20 STYLE 1 L_ARROW 1 R_ARROW 1 MARKER 2\n"
            "  V_SPACE <5 250 0>\n"
            "  FONT 1 SIZE 100000 UNDERLINE ON BOLD ON ITALICS ON HOR_JUST CENTER\n"
            "  VER_JUST BASELINE ANGLE 450 SHR_ANG <15 0>\n");
}

TEST_F(KgAttr, ChildStatementsAndTextAttributesOnlyWhenAsked) {
  ThingAttr a = defaults;
  a.w[TA_FILL_FG] = 4;
  a.w[TA_THICKNESS] = 3;
  a.w[TA_FONT] = 2;
  a.w[TA_L_ARROW] = 1;
  a.w[TA_STYS] = 1;
  a.w[TA_SUBSUP] = 40;
  // A rectangle child: no text, arrow or style index statements.
  EXPECT_EQ(childAttrs(a, 0), "CBACKFILL <4 0 0 0 0 0 0>\nCTHICKNESS 3\n");
  // The first call has remembered the fill and thickness, which would otherwise be missing from
  // the second result.
  st->curAttrs = defaults;
  EXPECT_EQ(childAttrs(a, 1), "CBACKFILL <4 0 0 0 0 0 0>\nCTHICKNESS 3 CFONT 2 CSUBSUP <0 40>\n");
}

// Underline 1 and 2 have the words ON and DOUBLE; 9 has none, so the number itself is written, and
// likewise for a negative value.
TEST_F(KgAttr, OutOfRangeValueWordsAreWrittenAsNumbers) {
  EXPECT_EQ(attrs(with(TA_UNDERLINE, 9)), "UNDERLINE 9\n");
  st->curAttrs = defaults;
  EXPECT_EQ(attrs(with(TA_HOR_JUST, -1)), "HOR_JUST -1\n");
}

}  // namespace
