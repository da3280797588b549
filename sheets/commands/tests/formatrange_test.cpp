// Formats set on ranges: empty places take items of their own unless their row or
// column format carries the change, a set that changes nothing journals nothing, and
// protection of whole columns lands in the column formats.
#include <gtest/gtest.h>

#include "attrpool.h"
#include "dumptext.h"
#include "formatrange.h"
#include "rowcol.h"
#include "undo.h"

namespace {

AttrSet boldSet() {
  AttrSet set{};
  set.font = FontRecord{255, 255, 0x7D, 0};   // bold on, the other parts not given
  set.given = ASET_FONT;
  return set;
}

TEST(RangeFormats, EmptyPlacesTakeTheFormatUnlessWholeRowsCarryIt) {
  DumpDoc d;
  SSX* ctx = d.ctx;
  d.typed(0, 0, 0, "1");
  d.typed(2, 2, 0, "2");
  const AttrSet bold = boldSet();
  const Rng block{0, 2, 0, 0, 2, 0};
  ASSERT_EQ(ssSetRangeAllAttrs(ctx, &block, &bold, 0), 1);
  const Coord b2{1, 1, 0};
  const int item = getEmptyCellListItem(ctx, &b2);
  EXPECT_GT(item, 1);
  EXPECT_EQ(SS_GET_BOLD_DEX(ctx, item), SS_GET_CELL_BOLD_CP(ctx, d.cell(0, 0)));
  EXPECT_NE(d.cell(0, 0)->attr, ctx->defaultAttr);

  DumpDoc e;
  e.typed(0, 0, 0, "1");
  const Rng rows{0, 2, 0, 0, SS_LAST_COL, 0};
  ASSERT_EQ(ssSetRangeAllAttrs(e.ctx, &rows, &bold, 1), 1);
  EXPECT_EQ(getEmptyCellListItem(e.ctx, &b2), 0);
  EXPECT_NE(e.cell(0, 0)->attr, e.ctx->defaultAttr);
}

TEST(RangeFormats, ASetThatChangesNothingJournalsNothing) {
  DumpDoc d;
  SSX* ctx = d.ctx;
  d.typed(0, 0, 0, "1");
  const AttrSet bold = boldSet();
  const Rng a1{0, 0, 0, 0, 0, 0};
  ssSetRangeAllAttrs(ctx, &a1, &bold, 0);
  const int dex = d.cell(0, 0)->attr;
  UndoStart(ctx, 1);
  ssSetRangeAllAttrs(ctx, &a1, &bold, 0);
  UndoEnd(ctx);
  EXPECT_EQ(ctx->undoLength, 0);
  EXPECT_EQ(d.cell(0, 0)->attr, dex);
}

TEST(RangeFormats, ProtectingColumnsOfAnEmptySheetSetsTheirFormats) {
  DumpDoc d;
  SSX* ctx = d.ctx;
  const Rng cols{0, SS_LAST_ROW, 1, 0, 2, 0};
  EXPECT_EQ(ProtectRange(ctx, &cols, 1), 0);
  const RowColFormat* b = ssGetRowColFormat(ctx, 0, 1, 0);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(SS_GET_PROT_DEX(ctx, b->attr), 1);
  d.typed(0, 0, 0, "5");
  const Rng one{0, 0, 0, 0, 0, 0};
  EXPECT_EQ(Protect(ctx, &one, 1), 1);
  EXPECT_EQ(SS_GET_CELL_PROT_CP(ctx, d.cell(0, 0)), 1);
  const Coord a1{0, 0, 0};
  EXPECT_EQ(ssCellHasLocalStyle(ctx, &a1), 0);
  EXPECT_EQ(HasWrapText(ctx, 0), 0);
}

}  // namespace
