// Row and column formats, the formats of empty cells and the typeface table.
#include <gtest/gtest.h>

#include <string>

#include "attrpool.h"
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
    // The colliding keys lie 253 apart: 5, 258 and 511. Adding them in both orders has each key
    // found both as the earlier and as the later entry of the bucket.
    const int keys[2] = {fiveFirst ? 5 : 258, fiveFirst ? 258 : 5};
    // The row flag comes before the key here but after it in ssGetRowColFormat; both are plain
    // ints, so a swap would compile. The indexes 105 and 358 tell which entry a lookup returned.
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
  // A list item of 1 stands for the default index, so B10 resolves to ctx->defaultAttr and not to
  // a literal 1. An item of 0 means the cell has none of its own.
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
    // Where getEmptyCellDex says -1 for no format, this call gives 0.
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
  // The new cell takes over the index 24, and its list item is then reset to 0, so the format is
  // held in one place. A3 below has only the row format to take, and A1 nothing but the default.
  EXPECT_EQ(CellPtr(ctx, PutCell(ctx, 2, &e3, SS_KIND_NUMBER, 1, 0, 0, 0))->attr, 24);
  EXPECT_EQ(getEmptyCellListItem(ctx, &e3), 0);
  EXPECT_EQ(CellPtr(ctx, PutCell(ctx, 2, &a3, SS_KIND_NUMBER, 1, 0, 0, 0))->attr, 20);
  EXPECT_EQ(CellPtr(ctx, PutCell(ctx, 2, &a1, SS_KIND_NUMBER, 1, 0, 0, 0))->attr, ctx->defaultAttr);
}

TEST(RowColFormats, InsertMovesAndDropsEntriesPastTheEnd) {
  SheetDoc d;
  SSX* ctx = d.ctx;
  mkplate(ctx, 0);
  // The indexes carry the old row: 100 gets 1100 and 32755 gets 1755, so a moved entry can be
  // recognised under its new key.
  for (int row : {50, 100, 32755, 32760}) AddFormatToRowCol(ctx, 0, 1, row, 1000 + row % 1000);
  const Rng at{100, 109, 0, 0, SS_LAST_COL, 0};
  // Ten rows go in at row 100: 50 stays, 100 becomes 110 and 32755 becomes 32765. 32760 would
  // become 32770, past the last row, and is dropped.
  fixRowColFormatsForInsert(ctx, &at, 10, 1);
  struct Want {
    int key, attr;
  } wants[] = {{50, 1050}, {110, 1100}, {32765, 1755}};
  for (const Want& w : wants) {
    const RowColFormat* e = ssGetRowColFormat(ctx, 0, w.key, 1);
    ASSERT_NE(e, nullptr) << w.key;
    EXPECT_EQ(e->attr, w.attr);
  }
  for (int gone : {100, 32755, 32760}) EXPECT_EQ(ssGetRowColFormat(ctx, 0, gone, 1), nullptr) << gone;
}

TEST(RowColFormats, ColumnInsertAndDeleteMoveColumnsAndRowLists) {
  SheetDoc d;
  SSX* ctx = d.ctx;
  for (int col : {2, 3, 4, 5}) AddFormatToRowCol(ctx, 0, 0, col, 200 + col);
  for (int col = 0; col < 4; ++col) addCellToRowList(ctx, nullptr, 0, 1, col, 10 + col);   // length 4
  for (int col = 0; col < 8; ++col) addCellToRowList(ctx, nullptr, 0, 2, col, 20 + col);   // length 8
  // Columns 2 to 4 go. The short list 10..13 ends inside the deleted range and keeps 10, 11; the
  // long list 20..27 closes up to 20, 21, 25, 26, 27.
  const Rng cToE{0, SS_LAST_ROW, 2, 0, 4, 0};
  fixRowColFormatsForDelete(ctx, &cToE, 0);
  ASSERT_NE(ssGetRowColFormat(ctx, 0, 2, 0), nullptr);
  EXPECT_EQ(ssGetRowColFormat(ctx, 0, 2, 0)->attr, 205);   // F became C
  for (int gone : {3, 4, 5}) EXPECT_EQ(ssGetRowColFormat(ctx, 0, gone, 0), nullptr) << gone;
  const RowColFormat* short4 = ssGetRowColFormat(ctx, 0, 1, 1);
  ASSERT_EQ(short4->listCount, 2);
  const RowColFormat* long8 = ssGetRowColFormat(ctx, 0, 2, 1);
  ASSERT_EQ(long8->listCount, 5);
  EXPECT_EQ(long8->list[2], 25);
  EXPECT_EQ(long8->list[4], 27);

  // The range spans column B alone; the count of 2 passed with it sets the shift, so the format at
  // column 2 moves to 4.
  const Rng atB{0, SS_LAST_ROW, 1, 0, 1, 0};
  fixRowColFormatsForInsert(ctx, &atB, 2, 0);
  EXPECT_EQ(ssGetRowColFormat(ctx, 0, 4, 0)->attr, 205);
  long8 = ssGetRowColFormat(ctx, 0, 2, 1);
  ASSERT_EQ(long8->listCount, 7);
  // The two inserted columns get 0, no item of their own, between the 20 that stays and the 21
  // that moves from 1 to 3. The short list likewise grows from 2 items to 4.
  const int items[7] = {20, 0, 0, 21, 25, 26, 27};
  for (int c = 0; c < 7; ++c) EXPECT_EQ(long8->list[c], items[c]) << c;
  EXPECT_EQ(ssGetRowColFormat(ctx, 0, 1, 1)->listCount, 4);
}

TEST(RowColFormats, CrossingRowAndColumnGiveTheEmptyCellItsOwnItem) {
  SheetDoc d;
  SSX* ctx = d.ctx;
  AttrSet bold{};
  bold.font = FontRecord{255, 255, 0x7D, 0};
  // The given bits name the parts of the set to apply; the column thus brings only its font and
  // the row only its colour, and neither wipes out the other.
  bold.given = ASET_FONT;
  AttrSet red{};
  red.color = 6;
  red.given = ASET_COLOR;
  const Rng colC{0, SS_LAST_ROW, 2, 0, 2, 0}, row4{3, 3, 0, 0, SS_LAST_COL, 0};
  // 0 is a whole column, 1 a whole row and -1 a range that is neither.
  ASSERT_EQ(RngRowColType(ctx, &colC), 0);
  ASSERT_EQ(RngRowColType(ctx, &row4), 1);
  const Rng cell{3, 3, 2, 0, 2, 0};
  EXPECT_EQ(RngRowColType(ctx, &cell), -1);
  // The column is set first, so setting row 4 meets an existing column format at C4 and has to
  // leave a combined item in the row's list.
  ssSetRowColAttr(ctx, &colC, &bold);
  ssSetRowColAttr(ctx, &row4, &red);
  const Coord c4{3, 2, 0}, c9{8, 2, 0}, a4{3, 0, 0};
  const int both = getEmptyCellDexInRow(ctx, &c4);
  // 0 means no item and 1 the default, so a real combined format must have an index above 1.
  ASSERT_GT(both, 1);
  EXPECT_EQ(SS_GET_COLOR_DEX(ctx, both), 6);
  EXPECT_EQ(SS_GET_BOLD_DEX(ctx, both), 1);
  EXPECT_EQ(SS_GET_COLOR_DEX(ctx, getEmptyCellDex(ctx, &a4)), 6);
  EXPECT_EQ(SS_GET_BOLD_DEX(ctx, getEmptyCellDex(ctx, &c9)), 1);
  CellObj out{};
  EXPECT_EQ(GetFormatFromRowCol(ctx, &c9, &out), 1);
  EXPECT_EQ(SS_GET_BOLD_DEX(ctx, out.attr), 1);

  // A copy of row 4 onto row 9 keeps row 9's key with row 4's index.
  const Rng row9{8, 8, 0, 0, SS_LAST_COL, 0};
  ssCopyRowColAttrs(ctx, &row4, &row9);
  ASSERT_NE(ssGetRowColFormat(ctx, 0, 8, 1), nullptr);
  EXPECT_EQ(ssGetRowColFormat(ctx, 0, 8, 1)->attr, ssGetRowColFormat(ctx, 0, 3, 1)->attr);
  // The copy takes the row's index but not its list, so the bold and red item of C4 does not reach
  // C9.
  EXPECT_EQ(ssGetRowColFormat(ctx, 0, 8, 1)->listCount, 0);
  ssDelRowColAttr(ctx, &row4, &row4, 0);   // a row with a list keeps its entry
  ASSERT_NE(ssGetRowColFormat(ctx, 0, 3, 1), nullptr);
  EXPECT_EQ(ssGetRowColFormat(ctx, 0, 3, 1)->attr, 0);
  // Unlike the deletion above, which only zeroes the index because of the list, this removes the
  // entry together with its list. A single cell is neither row nor column and gives 0.
  EXPECT_EQ(clearRowColFormats(ctx, &row4), 1);
  EXPECT_EQ(ssGetRowColFormat(ctx, 0, 3, 1), nullptr);
  EXPECT_EQ(clearRowColFormats(ctx, &cell), 0);
}

TEST(RowColFormats, ARangeOfRowsReportsWhatItsFormatsShare) {
  SheetDoc d;
  SSX* ctx = d.ctx;
  AttrSet red{};
  red.color = 6;
  red.given = ASET_COLOR;
  const Rng rows{0, 2, 0, 0, SS_LAST_COL, 0};
  ssSetRowColAttr(ctx, &rows, &red);
  RowColSummary out{};
  // A value no format here has set, so the 0 expected later shows that the summary was really
  // written.
  out.protect = 9;
  // Each round opens with a -1 call before the calls that ask for a part, here 1 for the colour
  // and 3 for the protection.
  GetRngRowColFormat(ctx, &rows, -1, &out);
  GetRngRowColFormat(ctx, &rows, 1, &out);
  EXPECT_EQ(out.color, 6);
  GetRngRowColFormat(ctx, &rows, 3, &out);
  EXPECT_EQ(out.protect, 0);
  AttrSet blue{};
  blue.color = 16;
  blue.given = ASET_COLOR;
  const Rng row2{1, 1, 0, 0, SS_LAST_COL, 0};
  ssSetRowColAttr(ctx, &row2, &blue);
  GetRngRowColFormat(ctx, &rows, -1, &out);
  GetRngRowColFormat(ctx, &rows, 0, &out);
  // Rows 1 and 3 have colour 6 and row 2 now has 16; with nothing shared the result is -1.
  EXPECT_EQ(out.color, -1);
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
  // An index out of range falls back to entry 0, whereas the empty table above gave a null
  // pointer.
  for (int index : {300, -1}) EXPECT_STREQ(SSGetFontNameFromIndex(ctx, &t, index), "Helvetica");
  // The default face replaces entry 0 instead of being appended, so the count stays 3 and Courier
  // now stands at both 0 and 2.
  SSAddDefaultFontFace(ctx, &t, "Courier");
  EXPECT_STREQ(SSGetFontNameFromIndex(ctx, &t, 0), "Courier");
  EXPECT_EQ(SSGetNumFaces(ctx, &t), 3);
  // Names built from the current count, f3, f4 and so on, are all different, so each pass adds a
  // face. A failed add leaves the test, which keeps the loop from running forever.
  while (SSGetNumFaces(ctx, &t) < SS_MAX_FACES)
    ASSERT_GE(SSAddFontFace(ctx, &t, std::string(1, 'f').append(std::to_string(SSGetNumFaces(ctx, &t))).c_str()), 0);
  // A full table refuses the face with -1 and keeps its count.
  EXPECT_EQ(SSAddFontFace(ctx, &t, "one too many"), -1);
  EXPECT_EQ(SSGetNumFaces(ctx, &t), SS_MAX_FACES);
  freeFontFaceTable(ctx, &t);
}

}  // namespace
