// Borders and shades: the line drawn where two meet, a range's common lines and
// shade, and the pieces of a range with an outline.
#include <gtest/gtest.h>

#include "attrpool.h"
#include "borders.h"
#include "cellput.h"
#include "colortab.h"
#include "objtable.h"
#include "sheetdoc.h"
#include "sheetstore.h"

namespace {

// These tests set borders and shades on cells of a fresh sheet, then check which line wins where
// two meet, what a range reports as common, and how an outline splits a range. Two line forms are
// in play: a packed number, with the colour in the high byte and the type in the low one, and the
// BorderSide record. Each test installs the default colours first if it compares colours. The
// splitting tests write no cells and look only at the ranges and attribute sets handed back.
uint16_t line(int type, int color) { return uint16_t(color << 8 | type); }

TEST(Borders, TheLineDrawnWhereTwoMeet) {
  SheetDoc d;
  SSSetDefaultColors(d.ctx, &d.ctx->doc->colorMap);   // 0 white, 1 black
  struct Case {
    uint16_t a, b, want;
  };
  // Failures print the packed numbers: 257 is type 1 in colour 1 (1 * 256 + 1), and 1 is type 1 in
  // colour 0. The first two rows swap the arguments, so the result must not depend on their order.
  const Case cases[] = {
      {line(1, 1), line(1, 0), line(1, 0)},   // same type: the brighter colour
      {line(1, 0), line(1, 1), line(1, 0)},
      {line(1, 1), line(1, 1), line(1, 1)},
      {line(1, 1), line(4, 1), line(4, 1)},   // dashed over thin
      {line(5, 1), line(3, 1), line(5, 1)},   // double over thick
      {line(2, 1), line(1, 0), line(2, 1)},   // medium over thin
      {line(0, 0), line(1, 1), line(1, 1)},
  };
  for (const Case& c : cases) EXPECT_EQ(GetOneFromTwo(d.ctx, c.a, c.b), c.want) << c.a << " " << c.b;
  EXPECT_EQ(SSBrightnessFromColor(d.ctx, 0), 255);
  EXPECT_EQ(SSBrightnessFromColor(d.ctx, 1), 0);
  EXPECT_EQ(SSBrightnessFromColor(d.ctx, 200), 0);
  EXPECT_TRUE(IsDblBorder(d.ctx, line(5, 3)));
  EXPECT_TRUE(IsDashedBorder(d.ctx, line(4, 3)));
  const BorderSide thin{1, 1, 1, 0}, thick{3, 3, 0, 0};
  EXPECT_EQ(GetOneFromTwoBorders(d.ctx, thin, thick).type, 3);
  EXPECT_EQ(GetOneFromTwoBorders(d.ctx, thick, thin).type, 3);
}

TEST(Borders, ARangeReportsWhatItsCellsShare) {
  SheetDoc d;
  SSX* ctx = d.ctx;
  SSSetDefaultColors(ctx, &ctx->doc->colorMap);
  // The sides run top, bottom, left, right, so only the top has a line here, in colour 4.
  const BorderSide sides[4] = {{1, 1, 4, 0}, {0, 0, 253, 0}, {0, 0, 253, 0}, {0, 0, 253, 0}};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 2; ++col) {
      const Coord at{row, int16_t(col), 0};
      setBorders(ctx, PutCell(ctx, 2, &at, SS_KIND_NUMBER, 1, 0, 0, 0), sides);
    }
  const Rng used{0, 2, 0, 0, 1, 0};
  BorderSide t, b, l, r;
  ShadeRecord s;
  GetRangeBorders(ctx, &used, 1, &t, &b, &l, &r, &s);
  EXPECT_EQ(t.type, 1);
  EXPECT_EQ(t.color, 4);
  EXPECT_EQ(b.type, 0);
  // The sides were stored with colour 253, yet the report gives the number of colours in its
  // place, so compare with SSGetNumColors and not with the stored value.
  EXPECT_EQ(b.color, SSGetNumColors(ctx));   // the default colour
  // One cell with another colour mixes the colour, not the type.
  const BorderSide other[4] = {{1, 1, 5, 0}, {0, 0, 253, 0}, {0, 0, 253, 0}, {0, 0, 253, 0}};
  // GetCell takes the column before the row, while Coord holds the row first: this is B3, the last
  // cell of the range.
  setBorders(ctx, GetCell(ctx, 1, 2, 0), other);
  GetRangeBorders(ctx, &used, 1, &t, &b, &l, &r, &s);
  EXPECT_EQ(t.type, 1);
  // 255 marks a property the cells do not share. Type and colour are judged apart, so colours 4
  // and 5 mix while type 1 stands.
  EXPECT_EQ(t.color, 255);
  // Beyond the used area there are positions without lines.
  const Rng wider{0, 50, 0, 0, 1, 0};
  GetRangeBorders(ctx, &wider, 1, &t, &b, &l, &r, &s);
  EXPECT_EQ(t.type, 255);

  const ShadeRecord grey{3, 253, 254, 0};
  setShades(ctx, GetCell(ctx, 0, 0, 0), &grey);
  EXPECT_EQ(IsShaded(ctx, GetCell(ctx, 0, 0, 0)), 3);
  EXPECT_EQ(IsShaded(ctx, 0), 0);
  const Rng a1{0, 0, 0, 0, 0, 0}, a1b1{0, 0, 0, 0, 1, 0};
  GetRangeShades(ctx, &a1, 1, &s);
  EXPECT_EQ(s.pattern, 3);
  EXPECT_EQ(s.fg, SSGetNumColors(ctx));
  // A1 has pattern 3 and B1 has no shade, which makes the pattern mixed.
  GetRangeShades(ctx, &a1b1, 1, &s);
  EXPECT_EQ(s.pattern, 255);
}

TEST(Borders, AnOutlineCutsTheRangeIntoBands) {
  SheetDoc d;
  SSX* ctx = d.ctx;
  const AttrSet none{};
  const BorderSide outline{3, 3, 253, 0}, inner{1, 1, 253, 0};
  const ShadeRecord shade{0, 253, 254, 0};
  struct Case {
    Rng r;
    int pieces;
  };
  // The count is row bands times column bands. One cell is 1 * 1; two rows by five columns have no
  // middle row, so 2 * 3 = 6; ten by ten gives 3 * 3 = 9.
  const Case cases[] = {{{0, 0, 0, 0, 0, 0}, 1}, {{0, 1, 0, 0, 4, 0}, 6}, {{0, 9, 0, 0, 9, 0}, 9}};
  for (const Case& c : cases)
    EXPECT_EQ(ssKelBreakUpRangesForBorders(ctx, &c.r, &none, outline, inner, inner, inner, inner, shade).count,
              c.pieces);
  const BorderPieces one = ssKelBreakUpRangesForBorders(ctx, &cases[0].r, &none, outline, inner, inner, inner,
                                                        inner, shade);
  // A single cell lies on all four edges, so the outline replaces every inner line.
  for (const BorderSide& s : one.sets[0].border.side) EXPECT_EQ(s.type, 3);
  EXPECT_TRUE(one.sets[0].given & ASET_BORDER);
  const BorderSide unset{255, 0, 0, 0};
  // An outline of type 255 is not given, so nothing needs cutting and the 100 cells stay one
  // piece.
  EXPECT_EQ(ssKelBreakUpRangesForBorders(ctx, &cases[2].r, &none, unset, inner, inner, inner, inner, shade).count, 1);
  // A corner piece has the outline on its outer sides only.
  const BorderPieces nine = ssKelBreakUpRangesForBorders(ctx, &cases[2].r, &none, outline, inner, inner, inner,
                                                         inner, shade);
  EXPECT_EQ(nine.sets[0].border.side[0].type, 3);
  EXPECT_EQ(nine.sets[0].border.side[1].type, 1);
  // Piece 4 of the nine is the middle one and touches no edge, so even its top is an inner line.
  EXPECT_EQ(nine.sets[4].border.side[0].type, 1);
  // Whole columns C to E are cut by column only, giving three pieces instead of nine, and each
  // still reaches the last row.
  const Rng threeCols{0, SS_LAST_ROW, 2, 0, 4, 0};
  const BorderPieces cols = ssRangesForRowColBorders(ctx, &threeCols, &none, outline, inner, inner, inner, inner, shade);
  ASSERT_EQ(cols.count, 3);
  EXPECT_EQ(cols.sets[0].border.side[2].type, 3);
  EXPECT_EQ(cols.sets[0].border.side[3].type, 1);
  EXPECT_EQ(cols.sets[2].border.side[3].type, 3);
  EXPECT_EQ(cols.ranges[1].row2, SS_LAST_ROW);
}

}  // namespace
