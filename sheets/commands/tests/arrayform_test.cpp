// The array-formula table: partial and whole overlaps, compaction renumbering the
// cells of later entries, and entries that follow inserts and cut pastes.
#include <gtest/gtest.h>

#include "arrayform.h"
#include "cellput.h"
#include "copypaste.h"
#include "dumptext.h"
#include "structure.h"
#include "zarray.h"

namespace {

Rng rng(int col1, int row1, int col2, int row2) { return Rng{row1, row2, int16_t(col1), 0, int16_t(col2), 0}; }

// Output cells of an entry, each carrying its index.
int array(DumpDoc& d, Rng r) {
  const int n = addArrayFormulaRange(d.ctx, &r);
  ssCreateArrayRangeCells(d.ctx, &r, n, 0);
  const Coord corner{r.row1, r.col1, 0};
  PutCell(d.ctx, 2, &corner, SS_KIND_NUMBER, 1, 0, 0, 0);
  d.cell(r.col1, r.row1)->arrayNum = uint16_t(n);
  return n;
}

TEST(ArrayFormulas, OnlyACutThroughAnOutputCounts) {
  DumpDoc d;
  const int n = array(d, rng(1, 1, 2, 2));
  char text[64] = {};
  const Rng whole = rng(1, 1, 3, 3), part = rng(1, 1, 1, 3), apart = rng(5, 5, 6, 6);
  EXPECT_EQ(RangeContainsArrayOutput(d.ctx, &whole, nullptr), 0);
  EXPECT_EQ(RangeContainsArrayOutput(d.ctx, &part, text), n);
  EXPECT_STREQ(text, "B2..C3");
  EXPECT_EQ(ssCheckArrayFormulas(d.ctx, &whole, nullptr, text), 1);
  EXPECT_EQ(ssCheckArrayFormulas(d.ctx, &whole, &part, text), 0);
  EXPECT_STREQ(text, "B2");
  EXPECT_EQ(rangeIsArrayFormula(d.ctx, &whole), n);
  EXPECT_EQ(rangeIsArrayFormula(d.ctx, &part), -1);
  EXPECT_EQ(RngXArrayFormulaRngs(d.ctx, &whole), 1);
  EXPECT_EQ(RngXArrayFormulaRngs(d.ctx, &apart), 0);
}

TEST(ArrayFormulas, CompactionRenumbersTheCellsOfLaterEntries) {
  DumpDoc d;
  array(d, rng(0, 0, 0, 1));
  const int second = array(d, rng(2, 0, 2, 1));
  array(d, rng(4, 0, 5, 1));
  ASSERT_EQ(deleteArrayFormula(d.ctx, GetCell(d.ctx, 2, 0, 0)), 1);
  EXPECT_EQ(d.cell(2, 1)->arrayNum, 0);
  shrinkArrayFormulaTable(d.ctx);
  EXPECT_EQ(zSizeArray(d.ctx, d.ctx->doc->arrayRanges), 3);
  EXPECT_EQ(d.cell(5, 1)->arrayNum, second);
  EXPECT_EQ(d.cell(4, 0)->arrayNum, second);
}

TEST(ArrayFormulas, EntriesFollowInsertsAndCutPastes) {
  DumpDoc d;
  const int n = array(d, rng(0, 4, 1, 5));   // A5..B6
  Rng r{2, 2, 0, 0, SS_LAST_COL, 0};
  ASSERT_EQ(InsertRows(d.ctx, &r, 1), 1);
  const auto* slot = static_cast<const Rng*>(ReadArrayP(d.ctx, d.ctx->doc->arrayRanges, n));
  EXPECT_EQ(slot->row1, 5);
  EXPECT_EQ(slot->row2, 6);
  EXPECT_EQ(d.cell(1, 6)->arrayNum, n);
  d.ctx->doc->clipRange = rng(0, 5, 1, 6);
  d.ctx->doc->clipState = 2;
  const Rng target = rng(3, 0, 3, 0);
  ASSERT_EQ(PasteCut(d.ctx, &target, 0, 0, 0, 0), 1);
  slot = static_cast<const Rng*>(ReadArrayP(d.ctx, d.ctx->doc->arrayRanges, n));
  EXPECT_EQ(slot->col1, 3);
  EXPECT_EQ(slot->row1, 0);
  EXPECT_EQ(d.cell(4, 1)->arrayNum, n);
}

}  // namespace
