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
