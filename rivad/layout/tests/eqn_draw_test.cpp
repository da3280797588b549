// Equation drawing, read back from the display's recorded calls: empty boxes and
// markers, fence glyphs and pieces, fraction lines, arrows, guides, and the text
// space of the screen against the printer's.
#include <gtest/gtest.h>

#include <cstring>

#include "dsdraw.h"
#include "dsfonts.h"
#include "eqnfixture.h"
#include "wpnames.h"

namespace {

// Most tests here build a gob by hand, pass it to EqnDrawGob with a position, and check the calls
// the display recorded, so a drawing rule can be tested without laying out an equation. Expected
// sizes come from the font metrics of the same attribute index the gob carries, not from fixed
// numbers. The record keeps growing until it is cleared, so a test that draws twice clears it in
// between or counts on the first draw leaving nothing.
class EqnDraw : public EqnTest {
protected:
  void SetUp() override {
    EqnTest::SetUp();
    // One device unit a mil, so that geometry reads in mils.
    wp->dsXNum = wp->dsXDen = wp->dsYNum = wp->dsYDen = 1;
    DsClearRecordedCalls();
  }
  int dexOf(const char* face, int size) {
    WpTextAttrs a{};
    a.face = WpFontName(wp, face);
    a.size = int16_t(size);
    return WpFindAttsInTable(wp, &a);
  }
  // Fields not passed stay zero, the gob's own x and y among them, so the position given to
  // EqnDrawGob is where the gob lands. The text is borrowed, not copied, and must outlive the gob.
  FmGob gob(int code, int w, int h, int ascent, int dex, const char* text = nullptr) {
    FmGob g{};
    g.kind = FM_EQN;
    g.eqnCode = code;
    g.width = w;
    g.height = h;
    g.ascent = ascent;
    g.attrDex = dex;
    g.text = const_cast<char*>(text);
    return g;
  }
  // Returns copies, so a result stays usable after the record is cleared for the next draw.
  static std::vector<DsDrawCall> calls(DsCallKind kind) {
    std::vector<DsDrawCall> out;
    for (const DsDrawCall& c : DsRecordedCalls())
      if (c.kind == kind) out.push_back(c);
    return out;
  }
  static std::vector<DsDrawCall> texts(const char* s) {
    std::vector<DsDrawCall> out;
    for (const DsDrawCall& c : DsRecordedCalls())
      if ((c.kind == DS_IMG_TEXT || c.kind == DS_IMG_SCALED_TEXT) && c.text == s) out.push_back(c);
    return out;
  }
};

}  // namespace

TEST_F(EqnDraw, AnEmptySlotIsABoxAndAnAlignmentMarkerAHairlineOnScreenOnly) {
  emptyEquation();
  EqnFormatBead(wp, eb);
  FmGob whole{};
  whole.eqnCode = EQN_CODE_WHOLE;
  whole.start = {eb, 0};
  EqnDrawGob(wp, 1000, 2000, &whole);
  // Gob 0 is the equation's opening marker, with no width; the empty box is gob 1. EqnFormatBead
  // has to run first, as it builds the tree read here.
  const FmGob& box = eq()->tree->gobs[1];
  const auto lines = calls(DS_FINE_LINE);
  ASSERT_EQ(lines.size(), 4u);
  int minX = 1 << 30, maxX = 0, minY = 1 << 30, maxY = 0;
  for (const DsDrawCall& c : lines) {
    minX = std::min({minX, c.x1, c.x2});
    maxX = std::max({maxX, c.x1, c.x2});
    minY = std::min({minY, c.y1, c.y2});
    maxY = std::max({maxY, c.y1, c.y2});
  }
  EXPECT_EQ(minX, 1000 + box.x);
  // The box's edges lie inside it: a width of w starting at x has its right edge at x + w - 1, and
  // likewise for the height.
  EXPECT_EQ(maxX, 1000 + box.x + box.width - 1);
  EXPECT_EQ(minY, 2000 + box.y);
  EXPECT_EQ(maxY, 2000 + box.y + box.height - 1);

  FmGob marker = gob(256 + EQN_SYM_SPACE, 0, 200, 150, dexOf("Times", 12));
  DsClearRecordedCalls();
  EqnDrawGob(wp, 10, 20, &marker);
  ASSERT_EQ(calls(DS_FINE_LINE).size(), 4u);
  // The marker is 0 wide, so x + width - 1 would put its right edge at 9; both ends of all four
  // lines are wanted at 10, which makes a single hairline.
  for (const DsDrawCall& c : calls(DS_FINE_LINE)) EXPECT_TRUE(c.x1 == 10 && c.x2 == 10);
  DsClearRecordedCalls();
  wp->printing = true;
  EqnDrawGob(wp, 10, 20, &marker);
  EXPECT_TRUE(DsRecordedCalls().empty());
}

TEST_F(EqnDraw, FenceGlyphsAboveEighteenPointsAreCondensed) {
  for (int size : {12, 18, 36}) {
    int ascent = 0;
    const int dex = dexOf("Symbol", size);
    const int f = FmFontHeight(wp, nullptr, dex, &ascent);
    FmGob g = gob(512 + 1, 100, f, ascent, dex, "(");
    DsClearRecordedCalls();
    EqnDrawGob(wp, 0, 0, &g);
    ASSERT_EQ(DsRecordedCalls().size(), 1u);
    const DsDrawCall& c = DsRecordedCalls()[0];
    if (size > 18) {
      EXPECT_EQ(c.kind, DS_IMG_SCALED_TEXT);
      // The scale counts 10000 as full width. At 36 points it is 180000 / 36 = 5000, half width,
      // so the glyph is as wide as one of 18 points; 18 itself is still drawn unscaled.
      EXPECT_EQ(c.hscale, 180000 / size);
    } else {
      EXPECT_EQ(c.kind, DS_IMG_TEXT) << size;
    }
    EXPECT_EQ(c.y1, ascent);
  }
}

TEST_F(EqnDraw, TallFencesAreBuiltFromOverlappingPieces) {
  int a = 0;
  const int dex = dexOf("Symbol", 12);
  const int f = FmFontHeight(wp, nullptr, dex, &a), q = f / 4;
  // A left brace over a tall pile: top, middle, bottom and extensions.
  const int H = 9 * f;
  // Ascent equal to height is how the layout marks a fence made of pieces; the single glyphs of
  // the test above carry the font's own ascent instead.
  FmGob brace = gob(512 + 4, 100, H, H, dex, "\xEC");
  EqnDrawGob(wp, 0, 0, &brace);
  ASSERT_EQ(texts("\xEC").size(), 1u);
  ASSERT_EQ(texts("\xED").size(), 1u);
  ASSERT_EQ(texts("\xEE").size(), 1u);
  const auto ext = texts("\xEF");
  ASSERT_GE(ext.size(), 4u);
  std::vector<int> tops;
  // A text call's y is its baseline, so the ascent is taken off to get the top of the piece.
  for (const DsDrawCall& c : DsRecordedCalls()) tops.push_back(c.y1 - a);  // each piece's top
  for (int top : tops) {
    EXPECT_GE(top, 0);
    EXPECT_LE(top + f, H);
  }
  EXPECT_EQ(ext[0].y1 - a, f - q);                   // overlaps the top piece by a quarter
  // With f = 200, q is 50: the top piece covers 0 to 200, the extensions start at 150 and 300, and
  // the bottom piece of the 1800 high brace starts at 1600.
  EXPECT_EQ(ext[1].y1 - ext[0].y1, f - q);
  EXPECT_EQ(texts("\xEE")[0].y1 - a, H - f);
  // Just tall enough for pieces, below 3f - q: no extension pieces.
  DsClearRecordedCalls();
  FmGob shortBrace = gob(512 + 4, 100, 2 * f + 1, 2 * f + 1, dex, "\xEC");
  EqnDrawGob(wp, 0, 0, &shortBrace);
  EXPECT_TRUE(texts("\xEF").empty());
  EXPECT_EQ(texts("\xED").size(), 1u);
  // "dblvert" draws every piece twice, a third of its width apart.
  DsClearRecordedCalls();
  FmGob dbl = gob(512 + 13, 90, 5 * f, 5 * f, dex, "\xF7");
  EqnDrawGob(wp, 0, 0, &dbl);
  const auto pieces = texts("\xE7");
  ASSERT_FALSE(pieces.empty());
  int at0 = 0, at30 = 0;
  for (const DsDrawCall& c : pieces) {
    at0 += c.x1 == 0;
    // A third of the width 90 is 30. Equal counts at 0 and 30 that add up to the total show that
    // no piece lies anywhere else.
    at30 += c.x1 == 30;
  }
  EXPECT_EQ(at0, at30);
  EXPECT_EQ(at0 + at30, int(pieces.size()));
}

TEST_F(EqnDraw, ASlashFractionIsOneLineThroughItsCrossing) {
  const int dex = dexOf("Symbol", 12);
  FmGob slash = gob(1024 + 2, 40, 400, 250, dex), lead = gob(1024 + 2, 40, 400, 0, dex);
  EqnDrawGob(wp, 100, 0, &lead);
  EXPECT_TRUE(DsRecordedCalls().empty());
  EqnDrawGob(wp, 100, 0, &slash);
  const auto lines = calls(DS_LINE);
  ASSERT_EQ(lines.size(), 1u);
  // The line crosses the given x at the gob's ascent: 250 of its height lie above the crossing and
  // lean right, the other 400 - 250 = 150 lie below and lean left. The gob with ascent 0 draws
  // nothing.
  EXPECT_EQ(lines[0].x1, 100 + eqnSlashWidth(250));
  EXPECT_EQ(lines[0].x2, 100 - eqnSlashWidth(150));
  EXPECT_EQ(lines[0].y2, 400);
  EXPECT_EQ(lines[0].width, 1);
  EXPECT_STREQ(lines[0].color, "Black");
}

TEST_F(EqnDraw, AnArrowOfTwoExtendersHasOneExtensionEndingInsideTheHead) {
  const int dex = dexOf("Symbol", 12);
  const char ext[2] = {char(0xBE), 0};
  const int e = FmWidthOfString(wp, ext, 1, dex), q = e / 4;
  int a = 0;
  const int f = FmFontHeight(wp, nullptr, dex, &a);
  FmGob arrow = gob(2048 + 3, 2 * e, f, a, dex);
  EqnDrawGob(wp, 0, 0, &arrow);
  const auto heads = texts("\xAE");
  const auto exts = texts("\xBE");
  ASSERT_EQ(heads.size(), 1u);
  EXPECT_EQ(heads[0].x1, e);
  ASSERT_EQ(exts.size(), 2u);  // the left end, and one extension
  EXPECT_EQ(exts[0].x1, 0);
  // With e = 160, q is 40: the extension starts at 40 and ends at 200, a quarter of an extender
  // past the head's start at 160, so no gap shows at the joint.
  EXPECT_EQ(exts[1].x1 + e, e + q);
}

TEST_F(EqnDraw, GuidesOnlyInEquationMode) {
  int a = 0;
  const int dex = dexOf("Times", 12);
  const int f = FmFontHeight(wp, nullptr, dex, &a);
  FmGob x = gob(256, 80, f, a, dex, "x");
  wp->showBoundaries = true;
  wp->eqnMode = false;
  EqnDrawGob(wp, 0, 0, &x);
  EXPECT_TRUE(calls(DS_FINE_LINE).empty());
  wp->eqnMode = true;
  EqnDrawGob(wp, 0, 0, &x);
  // The record was not cleared after the first draw, which added no fine lines, so all six belong
  // to the second: four for the box and one each for the middle and the baseline.
  EXPECT_EQ(calls(DS_FINE_LINE).size(), 6u);  // the middle, the box, the baseline
}

TEST_F(EqnDraw, TextPositionsOnScreenAndOnPaper) {
  // 96 pixels for 1000 mils, image text at 150% on screen.
  wp->dsXNum = wp->dsYNum = 96;
  wp->dsXDen = wp->dsYDen = 1000;
  wp->imgTextXScale = wp->imgTextYScale = 150;
  FmGob x = gob(256, 8, 20, 15, dexOf("Times", 12), "x");
  EqnDrawGob(wp, 48, 96, &x);
  ASSERT_EQ(DsRecordedCalls().size(), 1u);
  // ceil(48 * 1000 / 96) = 500, then 150%.
  EXPECT_EQ(DsRecordedCalls()[0].x1, 750);
  // The baseline is 96 + 15 = 111 pixels; adding 95 before dividing by 96 rounds 1156.25 mils up
  // to 1157, and 150% of that, cut to a whole number, is 1735. On paper the 1157 stands unscaled.
  EXPECT_EQ(DsRecordedCalls()[0].y1, (111 * 1000 + 95) / 96 * 150 / 100);
  DsClearRecordedCalls();
  wp->printing = true;
  EqnDrawGob(wp, 48, 96, &x);
  EXPECT_EQ(DsRecordedCalls()[0].x1, 500);
  EXPECT_EQ(DsRecordedCalls()[0].y1, (111 * 1000 + 95) / 96);
}
