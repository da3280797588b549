// Row and column formats, the formats of empty cells and the typeface table.
#include <gtest/gtest.h>

#include <string>

#include "cellput.h"
#include "objtable.h"
#include "rowcol.h"
#include "sheetdoc.h"
#include "sheetstore.h"
#include "typeface.h"

namespace {

TEST(RowColFormats, KeysSharingABucketAreFoundInEitherOrder) {
  for (bool fiveFirst : {true, false}) {
    SheetDoc d;
    const int keys[2] = {fiveFirst ? 5 : 258, fiveFirst ? 258 : 5};
    for (int k : keys) ASSERT_NE(AddFormatToRowCol(d.ctx, 0, 1, k, 100 + k), nullptr);
    for (int k : {5, 258}) {
      RowColFormat* e = ssGetRowColFormat(d.ctx, 0, k, 1);
      ASSERT_NE(e, nullptr) << k;
      EXPECT_EQ(e->attr, 100 + k);
    }
    EXPECT_EQ(ssGetRowColFormat(d.ctx, 0, 511, 1), nullptr);   // same bucket, no entry
    EXPECT_EQ(ssGetRowColFormat(d.ctx, 0, 5, 0), nullptr);     // rows are not columns
    EXPECT_EQ(ssGetRowColFormat(d.ctx, 7, 5, 1), nullptr);     // no such sheet
  }
}

TEST(RowColFormats, AnEmptyCellTakesItsListItemThenItsRowThenItsColumn) {
  SheetDoc d;
  SSX* ctx = d.ctx;
  AddFormatToRowCol(ctx, 0, 1, 2, 20);    // row 3
  AddFormatToRowCol(ctx, 0, 0, 4, 40);    // column E
  addCellToRowList(ctx, nullptr, 0, 2, 4, 24);   // E3 has its own
  addCellToRowList(ctx, nullptr, 0, 9, 1, 1);    // B10: the default index
  struct Case {
    int row, col, dex;
  } cases[] = {
      {2, 4, 24},              // list item
      {2, 0, 20},              // row format
      {7, 4, 40},              // column format
      {9, 1, ctx->defaultAttr},
      {8, 8, -1},              // nothing applies
  };
  for (const Case& c : cases) {
    Coord at{c.row, int16_t(c.col), 0};
    EXPECT_EQ(getEmptyCellDex(ctx, &at), c.dex) << c.row << "," << c.col;
    EXPECT_EQ(getAttrDexForEmptyCell(ctx, &at, 0), c.dex < 0 ? 0 : c.dex);
  }
  // The used extent grows with formatted empty cells.
  EXPECT_EQ(ctx->doc->maxRow, 9);
  EXPECT_EQ(ctx->doc->maxCol, 4);
}

TEST(RowColFormats, APutIntoAFormattedPlaceTakesTheFormatOut) {
  SheetDoc d;
  SSX* ctx = d.ctx;
  AddFormatToRowCol(ctx, 0, 1, 2, 20);
  addCellToRowList(ctx, nullptr, 0, 2, 4, 24);
  Coord e3{2, 4, 0}, a3{2, 0, 0}, a1{0, 0, 0};
  EXPECT_EQ(CellPtr(ctx, PutCell(ctx, 2, &e3, SS_KIND_NUMBER, 1, 0, 0, 0))->attr, 24);
  EXPECT_EQ(getEmptyCellListItem(ctx, &e3), 0);
  EXPECT_EQ(CellPtr(ctx, PutCell(ctx, 2, &a3, SS_KIND_NUMBER, 1, 0, 0, 0))->attr, 20);
  EXPECT_EQ(CellPtr(ctx, PutCell(ctx, 2, &a1, SS_KIND_NUMBER, 1, 0, 0, 0))->attr, ctx->defaultAttr);
}

TEST(Typefaces, LookupsAppendsAndTheLimit) {
  SheetDoc d;
  SSX* ctx = d.ctx;
  TypefaceTable t{};
  EXPECT_EQ(SSGetFontNameFromIndex(ctx, &t, 0), nullptr);
  ASSERT_EQ(SSAddFontFace(ctx, &t, "Helvetica"), 0);
  // The name lookup starts at entry 1; a face the table holds, entry 0 included, is
  // reused rather than appended again.
  EXPECT_EQ(SSGetFaceIndexFromName(ctx, &t, "Helvetica"), -1);
  EXPECT_EQ(SSGetAddFontFace(ctx, &t, "Helvetica"), 0);
  EXPECT_EQ(SSGetAddFontFace(ctx, &t, "Times"), 1);
  EXPECT_EQ(SSGetAddFontFace(ctx, &t, "Times"), 1);
  // A family the host knows is stored in its own spelling; the unmapped name is not
  // found again.
  EXPECT_EQ(SSAddFontFace(ctx, &t, "courier"), 2);
  EXPECT_STREQ(SSGetFontNameFromIndex(ctx, &t, 2), "Courier");
  EXPECT_EQ(SSGetFaceIndexFromName(ctx, &t, "courier"), -1);
  for (int index : {300, -1}) EXPECT_STREQ(SSGetFontNameFromIndex(ctx, &t, index), "Helvetica");
  SSAddDefaultFontFace(ctx, &t, "Courier");
  EXPECT_STREQ(SSGetFontNameFromIndex(ctx, &t, 0), "Courier");
  EXPECT_EQ(SSGetNumFaces(ctx, &t), 3);
  while (SSGetNumFaces(ctx, &t) < SS_MAX_FACES)
    ASSERT_GE(SSAddFontFace(ctx, &t, ("f" + std::to_string(SSGetNumFaces(ctx, &t))).c_str()), 0);
  EXPECT_EQ(SSAddFontFace(ctx, &t, "one too many"), -1);
  EXPECT_EQ(SSGetNumFaces(ctx, &t), SS_MAX_FACES);
  freeFontFaceTable(ctx, &t);
}

}  // namespace
