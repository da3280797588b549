// Row heights: a row is as high as its largest font and its tallest wrapped text;
// wrapped texts break at blanks into lines that fit their column.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "attrpool.h"
#include "cellput.h"
#include "objtable.h"
#include "rowcol.h"
#include "rowheight.h"
#include "shared.h"
#include "sheetdoc.h"
#include "suitefonts.h"
#include "views.h"

namespace {

struct Measured : MeasuredDoc {
  Measured() { ctx->stdRowHeight = 14; }
  CellObj* text(int col, int row, const char* t, int size, bool wrap) {
    const Coord at{row, int16_t(col), 0};
    CellObj* c = CellPtr(ctx, PutCell(ctx, 2, &at, SS_KIND_TEXT, 0, mkshared(ctx, t), 0, 0));
    const FontRecord font{255, uint8_t(size), 0x7F, 0};
    ssSetCellFont(ctx, c, &font);
    if (wrap) ssSetCellAlign(ctx, c, 7, 7, 1);
    return c;
  }
};

TEST(RowHeights, TheLargestFontAndFormatsGiveTheHeight) {
  Measured m;
  m.text(0, 0, "big", 24, false);
  EXPECT_EQ(GetMaxFontSize(m.ctx, 0, 0), 24);
  m.text(0, 1, "small", 8, false);
  EXPECT_EQ(GetMaxFontSize(m.ctx, 0, 1), 14);   // never below the standard height
  // An empty row takes the sizes of its formats.
  AttrSet big{};
  big.font = FontRecord{255, 18, 0x7F, 0};
  big.given = ASET_FONT;
  const Rng row4{3, 3, 0, 0, SS_LAST_COL, 0};
  ssSetRowColAttr(m.ctx, &row4, &big);
  EXPECT_EQ(GetMaxFontSize(m.ctx, 0, 3), 18);
  EXPECT_EQ(GetMaxFontSize(m.ctx, 0, 6), 14);
}

TEST(RowHeights, WrappedTextGrowsByLines) {
  Measured m;
  const FontRecord font{255, 12, 0x7F, 0};
  std::string lines;
  EXPECT_EQ(getWrapTextHeight(m.ctx, "word", &font, 0, 0, &lines), 12);   // one line: the font size
  EXPECT_EQ(lines, "word");
  const int line = (SSNonZoomImgTextHeight(m.ctx, &font) * 72 + 999) / 1000;
  ASSERT_GT(line, 0);
  lines.clear();
  const int three = getWrapTextHeight(m.ctx, "alpha beta gamma delta epsilon zeta eta theta", &font, 0, 0, &lines);
  int count = 1;
  for (char c : lines) count += c == '\n';
  EXPECT_GE(count, 3) << lines;
  EXPECT_EQ(three, (count * SSNonZoomImgTextHeight(m.ctx, &font) * 72 + 999) / 1000) << lines;
  // Without an output the lines stop at 200 points; with one every line comes.
  std::string longText;
  for (int i = 0; i < 200; ++i) longText += "word ";
  const int capped = getWrapTextHeight(m.ctx, longText.c_str(), &font, 0, 0, nullptr);
  EXPECT_LE(capped, 200 + line);
  lines.clear();
  EXPECT_GT(getWrapTextHeight(m.ctx, longText.c_str(), &font, 0, 0, &lines), capped);
  // A column narrower than a character: one line, all of the text.
  auto* view = static_cast<ViewObj*>(ObjPtr(m.ctx, m.ctx->curWin->view));
  ASSERT_NE(view, nullptr);
  view->colWidths[1] = 0;
  lines.clear();
  EXPECT_EQ(getWrapTextHeight(m.ctx, "abc def", &font, 0, 1, &lines), line);
  EXPECT_EQ(lines, "abc def");
  // A wrapping cell makes its row as high as its lines.
  m.text(0, 5, "alpha beta gamma delta epsilon zeta eta theta", 12, true);
  EXPECT_EQ(GetMaxFontSize(m.ctx, 0, 5), three);
}

}  // namespace

namespace {

ViewObj* windowView(SSX* ctx) { return static_cast<ViewObj*>(ObjPtr(ctx, ctx->curWin->view)); }

TEST(ColumnWidths, SetIncreaseAndTheirLimits) {
  Measured m;
  SSX* ctx = m.ctx;
  windowView(ctx)->dispFlags |= VIEW_F_WIDTHS;
  EXPECT_EQ(SetColWidth(ctx, 2, 20, 0), 1);
  EXPECT_EQ(GetColWidth(ctx, 2), 20);
  EXPECT_EQ(SetColWidth(ctx, 2, 20, 0), 0);   // the width it has
  EXPECT_EQ(SetColWidth(ctx, 2, 30, 1), 0);   // another sheet's views
  struct { int width, change, result, after; } cases[] = {
      {254, 1, 0, 254}, {1, -1, 0, 1}, {253, 1, 1, 254}, {2, -1, 1, 1}, {10, 5, 1, 15},
  };
  for (const auto& c : cases) {
    SetColWidth(ctx, 2, c.width, 0);
    ctx->curWin->openCell = Coord{0, 2, 0};
    ctx->macroError = 0;
    EXPECT_EQ(IncColWidth(ctx, c.change), c.result) << c.width << " by " << c.change;
    EXPECT_EQ(GetColWidth(ctx, 2), c.after) << c.width << " by " << c.change;
    EXPECT_EQ(ctx->macroError, c.result ? 0 : 20498);
  }
  GlblColWidth(ctx, 12);
  EXPECT_EQ(GetColWidth(ctx, 5), 12);
  // A view whose widths do not apply keeps them.
  windowView(ctx)->dispFlags &= ~VIEW_F_WIDTHS;
  EXPECT_EQ(SetColWidth(ctx, 5, 3, 0), 0);
  EXPECT_EQ(GetColWidth(ctx, 5), 12);
}

TEST(ColumnWidths, BestWidthFollowsTheTexts) {
  Measured m;
  SSX* ctx = m.ctx;
  windowView(ctx)->dispFlags |= VIEW_F_WIDTHS;
  SetColWidth(ctx, 0, 9, 0);
  EXPECT_EQ(GetBestColWidth(ctx, 0, 0), 9);   // empty: the current width
  m.text(0, 0, "ab", 10, false);
  const int shortWidth = GetBestColWidth(ctx, 0, 0);
  EXPECT_GE(shortWidth, 2);
  EXPECT_LT(shortWidth, 9);
  m.text(0, 1, "a rather longer text than the column", 10, false);
  const int longWidth = GetBestColWidth(ctx, 0, 0);
  EXPECT_GT(longWidth, 20);
  EXPECT_EQ(GetBestColWidth(ctx, 0, 0), longWidth);
  m.text(0, 2, std::string(300, 'W').c_str(), 10, false);
  EXPECT_EQ(GetBestColWidth(ctx, 0, 0), 254);
  // Wrapped text never widens the column.
  m.text(1, 0, std::string(80, 'W').c_str(), 10, true);
  SetColWidth(ctx, 1, 7, 0);
  EXPECT_EQ(GetBestColWidth(ctx, 1, 0), 7);
}

TEST(RowHeights, SetResetAndStandard) {
  Measured m;
  SSX* ctx = m.ctx;
  const uint32_t view = ctx->curWin->view;
  EXPECT_EQ(SetRowHeight(ctx, 4, 30, 0, 1), 1);
  EXPECT_EQ(GetRowHeight(ctx, 4), 30);
  EXPECT_EQ(SetRowHeight(ctx, 4, 30, 0, 1), 0);
  EXPECT_EQ(ssChangeAllRowHeights(ctx, 0, view, 16), 1);
  EXPECT_EQ(GetRowHeight(ctx, 4), 16);
  m.text(0, 6, "big", 24, false);
  EXPECT_EQ(GetStandardHeight(ctx, 6, 0), 24);
  EXPECT_EQ(GetStandardHeight(ctx, 7, 0), std::max<int>(14, SS_GET_DEF_FSIZE(ctx)));
}

TEST(RowHeights, AutomaticHeightsCanBeTurnedOff) {
  Measured m;
  m.text(0, 0, "big", 24, false);
  const Rng first{0, 0, 0, 0, 0, 0};
  SSAutoResizeRows = 0;
  AutoResizeRows(m.ctx, &first);
  SSAutoResizeRows = 1;
  EXPECT_NE(GetRowHeight(m.ctx, 0), 24);
  AutoResizeRows(m.ctx, &first);
  EXPECT_EQ(GetRowHeight(m.ctx, 0), 24);
}

}  // namespace
