// The document's default format: a colour or style alone changes the default record
// without laying the windows out again; a new face or size does, and a size whose text
// the rows cannot hold grows the standard row height in steps of 2 points.
#include <gtest/gtest.h>

#include <cstdlib>

#include "attrpool.h"
#include "colortab.h"
#include "formatrange.h"
#include "objtable.h"
#include "sheetdoc.h"
#include "suitefonts.h"
#include "typeface.h"
#include "winlayout.h"

namespace {

struct Measured : MeasuredDoc {
  const FontRecord& font() { return *FontAt(ctx, AttrAt(ctx, 1)->font); }
};

TEST(DocAttrs, AColourOrStyleAloneLeavesTheLayout) {
  Measured m;
  SSX* ctx = m.ctx;
  const int height = ctx->rowHeightUnit, size = ctx->doc->pointSize;
  SSSetDocAttrs(ctx, -1, -1, -1, "", "no such colour", 0);
  EXPECT_EQ(ctx->doc->fgColor, 253);
  EXPECT_EQ(AttrAt(ctx, 1)->color, 253);
  SSSetDocAttrs(ctx, 1, -1, 2, "", "", size);
  EXPECT_EQ(m.font().style & 3, 1);
  EXPECT_EQ((m.font().style >> 4) & 7, 2);
  SSSetDocAttrs(ctx, 0, 1, -1, "", "", -5);
  EXPECT_EQ(m.font().style & 3, 0);
  EXPECT_EQ((m.font().style >> 2) & 3, 1);
  EXPECT_EQ(ctx->doc->pointSize, size);
  EXPECT_EQ(ctx->rowHeightUnit, height);
}

TEST(DocAttrs, ALargeSizeGrowsTheRowsUntilTheyHoldItsText) {
  Measured m;
  SSX* ctx = m.ctx;
  SSSetDocAttrs(ctx, -1, -1, -1, "Times", "", 0);
  EXPECT_STREQ(SSGetFontNameFromIndex(ctx, &ctx->doc->faceTable, 0), "Times");
  ctx->macroError = 0;
  SSSetDocAttrs(ctx, -1, -1, -1, "", "", 40);
  EXPECT_EQ(ctx->doc->pointSize, 40);
  EXPECT_EQ(m.font().size, 40);
  const int text = ssDefaultTextHeight(ctx);
  ASSERT_GT(text, 40);   // the face's text is taller than its point size
  EXPECT_EQ(ctx->macroError, 27699);
  EXPECT_GE(ctx->stdRowHeight, text);
  EXPECT_LT(ctx->stdRowHeight, text + 2);
  EXPECT_EQ((ctx->stdRowHeight - 40) % 2, 0);
  EXPECT_EQ(GorchWindow(ctx), 0);
  EXPECT_EQ(VfyWindow(ctx), 1);
  EXPECT_EQ(ctx->rowHeightUnit, ctx->stdRowHeight + 4);
}

}  // namespace
