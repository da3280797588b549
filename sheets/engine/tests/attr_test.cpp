// The attribute pool: shared entries, inheritance from the default record, merges.
#include <gtest/gtest.h>

#include "attrpool.h"
#include "cellattrs.h"
#include "cellput.h"
#include "objtable.h"
#include "sheetdoc.h"
#include "rowcol.h"
#include "sheetstore.h"
#include "typeface.h"

namespace {

// Checks how cell formats are held as indexes into a pool of attribute records, through setters on
// cells, merges of an AttrSet into an index, range formats and the tables prepared for a dump.
// Index 0 is the plain record a new number cell starts with, and index 1 is the default record
// that supplies what a format doesn't set itself. Tests change a cell or index, then read it back
// through the SS_GET accessors or compare indexes, since equal formats must share one. GoogleTest
// builds a new fixture for every test, so each starts with its own document.
class AttrPoolTest : public ::testing::Test {
protected:
  SheetDoc doc;
  // Must stay declared after doc: members are initialised in declaration order, and this one reads
  // doc.
  SSX* ctx = doc.ctx;
};

// Takes the column first, while Coord is filled row first. PutCell's result goes through CellPtr
// to give the pointer.
CellObj* numberCell(SSX* ctx, int col, int row) {
  Coord at{row, int16_t(col), 0};
  return CellPtr(ctx, PutCell(ctx, 2, &at, SS_KIND_NUMBER, 1, 0, 0, 0));
}

TEST_F(AttrPoolTest, EqualFormatsShareOneEntryWhateverTheRoute) {
  CellObj* a = numberCell(ctx, 0, 0);
  ssSetCellColor(ctx, a, 5);
  // 255 as face or size, and all ones in a style field, keep the current value. The low two bits
  // are bold, so 0x01 turns it on while 0x0C and 0x70 leave the other two fields alone.
  FontRecord bold{255, 255, 0x01 | 0x0C | 0x70, 0};
  ssSetCellFont(ctx, a, &bold);
  CellObj* b = numberCell(ctx, 1, 0);
  // Looked up again because another cell has been put since the pointer was taken.
  a = CellPtr(ctx, GetCell(ctx, 0, 0, 0));
  ssSetCellFont(ctx, b, &bold);
  ssSetCellColor(ctx, b, 5);
  EXPECT_EQ(a->attr, b->attr);
  // Above 1 means an entry of its own, neither the plain nor the default record.
  EXPECT_GT(a->attr, 1);
  EXPECT_EQ(SS_GET_CELL_BOLD_CP(ctx, a), 1);
  EXPECT_EQ(SS_GET_CELL_FSIZE_CP(ctx, a), 12);
}

// Routes that end on the plain record must find index 0, not intern an equal copy.
TEST_F(AttrPoolTest, MergingNothingIntoThePlainRecordKeepsItsIndex) {
  const int count = ctx->attrPool.attrs.count;
  AttrSet none{};
  EXPECT_EQ(ssMergedAttrDex(ctx, &none, 0), 0);
  EXPECT_EQ(ssMergedDex(ctx, 0, 0), 0);
  AttrRecord plain = *AttrAt(ctx, 0);
  EXPECT_EQ(SSAttrDex(ctx, &plain), 0);
  EXPECT_EQ(ctx->attrPool.attrs.count, count);
  EXPECT_EQ(ssShrinkAttrTableForDump(ctx), count);
}

TEST_F(AttrPoolTest, ChangingASharedFormatLeavesTheOtherCellAlone) {
  CellObj* a = numberCell(ctx, 0, 0);
  CellObj* b = numberCell(ctx, 1, 0);
  a = CellPtr(ctx, GetCell(ctx, 0, 0, 0));
  ssSetCellAlign(ctx, a, 3, 0, 0);
  ssSetCellAlign(ctx, b, 3, 0, 0);
  ASSERT_EQ(a->attr, b->attr);
  const int shared = a->attr;
  // Style 3 with precision 2. Cell b must go on reading the inherited style 16.
  StyleRecord fixed2{3, 2, 0, 0};
  ssSetCellStyle(ctx, a, &fixed2);
  EXPECT_NE(a->attr, shared);
  EXPECT_EQ(b->attr, shared);
  EXPECT_EQ(SS_GET_CELL_STYLE_CP(ctx, a), 3);
  EXPECT_EQ(SS_GET_CELL_PREC_CP(ctx, a), 2);
  EXPECT_EQ(SS_GET_CELL_STYLE_CP(ctx, b), 16);
  EXPECT_EQ(SS_GET_CELL_HALIGN_CP(ctx, a), 3);
}

TEST_F(AttrPoolTest, PlainCellsReadTheDefaultRecordAndFollowItsChanges) {
  CellObj* a = numberCell(ctx, 0, 0);
  EXPECT_EQ(a->attr, 0);
  EXPECT_EQ(SS_GET_CELL_STYLE_CP(ctx, a), 16);
  EXPECT_EQ(SS_GET_CELL_PREC_CP(ctx, a), 15);
  EXPECT_EQ(SS_GET_CELL_COLOR_CP(ctx, a), 253);
  EXPECT_EQ(SS_GET_CELL_DISP_HALIGN_CP(ctx, a), 2);
  CellObj deflt{};
  // A cell outside the sheet carrying index 1 is the handle for editing the default record. The
  // edit happens in place: the index stays 1, and cell a, still at index 0, reads colour 9.
  deflt.attr = 1;
  AttrSet s{};
  s.color = 9;
  s.given = ASET_COLOR;
  EXPECT_EQ(ssSetCellAllAttrs(ctx, &deflt, &s), 1);
  EXPECT_EQ(SS_GET_CELL_COLOR_CP(ctx, a), 9);
  EXPECT_EQ(SS_GET_DEF_COLOR(ctx), 9);
}

TEST_F(AttrPoolTest, SettingAnInheritedValueStillMakesItOwn) {
  CellObj* a = numberCell(ctx, 0, 0);
  // 253 is the colour the cell already inherits, so only the index and the local flag can show
  // that it was set.
  ssSetCellColor(ctx, a, 253);
  EXPECT_NE(a->attr, 0);
  EXPECT_EQ(SS_CELL_HAS_LOCAL_COLOR(ctx, a), 1);
  // The first font request gives the record its own font; a second one that asks
  // for that very font leaves the index as it is.
  FontRecord keepAll{255, 255, 0x7F, 0};
  const int withFont = ssSetCellFont(ctx, a, &keepAll);
  EXPECT_EQ(SS_CELL_HAS_LOCAL_FONT(ctx, a), 1);
  EXPECT_EQ(ssSetCellFont(ctx, a, &keepAll), withFont);
}

TEST_F(AttrPoolTest, MergeChangesOnlyTheGivenParts) {
  CellObj* a = numberCell(ctx, 0, 0);
  FontRecord big{255, 20, 0x01 | 0x0C | 0x70, 0};
  ssSetCellFont(ctx, a, &big);
  AttrSet colour{};
  colour.color = 7;
  colour.given = ASET_COLOR;
  int m = ssMergedAttrDex(ctx, &colour, a->attr);
  EXPECT_EQ(SS_GET_COLOR_DEX(ctx, m), 7);
  EXPECT_EQ(SS_GET_FSIZE_DEX(ctx, m), 20);
  EXPECT_EQ(SS_GET_BOLD_DEX(ctx, m), 1);
  AttrSet keepSize{};
  keepSize.font = FontRecord{255, 255, 0x02 | 0x0C | 0x70, 0};
  keepSize.given = ASET_FONT;
  // Merges into the cell's index, not into m, so size 20 has to come from the cell's own font
  // while bold becomes 2.
  int k = ssMergedAttrDex(ctx, &keepSize, a->attr);
  EXPECT_EQ(SS_GET_FSIZE_DEX(ctx, k), 20);
  EXPECT_EQ(SS_GET_BOLD_DEX(ctx, k), 2);
}

TEST_F(AttrPoolTest, TextAndNumberCellsAlignByTheDocumentDefaults) {
  CellObj text{};
  text.kind = SS_KIND_TEXT;
  CellObj num{};
  num.kind = SS_KIND_NUMBER;
  EXPECT_EQ(SS_GET_CELL_DISP_HALIGN_CP(ctx, &text), 1);
  EXPECT_EQ(SS_GET_CELL_DISP_HALIGN_CP(ctx, &num), 2);
}

TEST_F(AttrPoolTest, ARangeFormatReachesCellsAndEmptyPlacesAlike) {
  numberCell(ctx, 1, 1);
  // Row 2, column 1, which is B3: inside the range below but without a cell.
  Coord empty{2, 1, 0};
  AddFormatToRowCol(ctx, 0, 1, 2, 0);
  AttrSet red{};
  red.color = 9;
  red.given = ASET_COLOR;
  Rng r{1, 2, 1, 0, 1, 0};   // B2..B3
  ssSetRngAllAttrs(ctx, &r, &red);
  EXPECT_EQ(SS_GET_CELL_COLOR(ctx, GetCell(ctx, 1, 1, 0)), 9);
  EXPECT_EQ(GetChanged(ctx, GetCell(ctx, 1, 1, 0), 2), 1);
  // Formatting must not create a cell at B3; its colour is found through getEmptyCellDex instead.
  EXPECT_EQ(GetCell(ctx, 1, 2, 0), 0u);
  EXPECT_EQ(SS_GET_COLOR_DEX(ctx, getEmptyCellDex(ctx, &empty)), 9);
  // The same format laid over an unformatted place and an unformatted cell is one entry.
  EXPECT_EQ(getEmptyCellDex(ctx, &empty), CellPtr(ctx, GetCell(ctx, 1, 1, 0))->attr);
}

TEST_F(AttrPoolTest, DumpFormsGiveOnlyTheOwnParts) {
  CellObj* plain = numberCell(ctx, 0, 0);
  CellObj* own = numberCell(ctx, 1, 0);
  FontRecord docSize{255, 12, 0x01 | 0x0C | 0x70, 0};
  ssSetCellFont(ctx, own, &docSize);
  ssSetCellAlign(ctx, own, 3, 1, 1);
  ssSetCellProt(ctx, own, 1);
  struct Case {
    // For a part the record doesn't own, the dump gives a filler: style 11, size 255, bold 3,
    // alignment 7, wrap and protect 3, colour 255.
    int index, style, prec, size, bold, hAlign, wrap, protect, color;
  } cases[] = {
      {plain->attr, 11, 15, 255, 3, 7, 3, 3, 255},
      {own->attr, 11, 15, 255, 1, 3, 1, 1, 255},   // the document's size is left out
      {1, 16, 15, 12, 0, 7, 3, 3, 253},           // the default record keeps its size
  };
  for (const Case& c : cases) {
    CellAttrs a;
    ssGetCellAttrsForDump(ctx, &a, c.index);
    EXPECT_EQ(a.numStyle, c.style) << c.index;
    EXPECT_EQ(a.precision, c.prec) << c.index;
    EXPECT_EQ(a.font.size, c.size) << c.index;
    EXPECT_EQ(a.font.style & 3, c.bold) << c.index;
    EXPECT_EQ(a.hAlign, c.hAlign) << c.index;
    EXPECT_EQ(a.wrap, c.wrap) << c.index;
    EXPECT_EQ(a.protect, c.protect) << c.index;
    EXPECT_EQ(a.hidden, 3) << c.index;
    EXPECT_EQ(a.color, c.color) << c.index;
  }
}

TEST_F(AttrPoolTest, TheDumpNumbersOnlyTheIndexesInUse) {
  // The odd slots of shrinkTable hold 0 for an unused index, otherwise the new number shifted left
  // by one with bit 0 set. New number 2 is thus stored as 1 | 2 << 1 = 5.
  auto numberOf = [&](int index) { return int(ctx->shrinkTable[2 * index + 1]); };
  int count = ssShrinkAttrTableForDump(ctx);
  // Indexes 0 and 1 are numbered even when no cell uses them, giving 1 and 3.
  for (int i = 0; i < count; ++i) EXPECT_EQ(numberOf(i), i < 2 ? (1 | i << 1) : 0) << i;

  CellObj* a = numberCell(ctx, 0, 0);
  ssSetCellColor(ctx, a, 5);
  const int cellDex = a->attr;
  ssSetCellColor(ctx, a, 6);   // index cellDex is left unused
  const int usedDex = a->attr;
  AddFormatToRowCol(ctx, 0, 0, 3, cellDex + 20);   // a column format beyond the pool
  AttrSet s{};
  s.color = 7;
  s.given = ASET_COLOR;
  const int rowDex = ssMergedAttrDex(ctx, &s, 0);
  // No cell has rowDex; this row entry alone must keep it in the dump.
  addCellToRowList(ctx, nullptr, 0, 4, 4, rowDex);
  count = ssShrinkAttrTableForDump(ctx);
  // The returned count covers the whole pool, unused entries included, and the out-of-range column
  // index must not raise it.
  EXPECT_EQ(count, ctx->attrPool.attrs.count);
  EXPECT_EQ(numberOf(cellDex), 0);
  EXPECT_EQ(numberOf(usedDex), 1 | 2 << 1);
  EXPECT_EQ(numberOf(rowDex), 1 | 3 << 1);
}

TEST_F(AttrPoolTest, FaceZeroInAMergeNamesTheDefaultFace) {
  AttrSet s{};
  // Only the face is requested: size 255 and style 0x7F keep the rest.
  s.font = FontRecord{0, 255, 0x7F, 0};
  s.given = ASET_FONT;
  // Without a typeface table face 0 stays.
  EXPECT_EQ(SS_GET_FACE_DEX(ctx, ssMergedAttrDex(ctx, &s, 0)), 0);
  // With one, face 0 is its first entry, found there and not added a second time.
  SSAddFontFace(ctx, &ctx->doc->faceTable, "Helvetica");
  const int dex = ssMergedAttrDex(ctx, &s, 0);
  EXPECT_EQ(SS_GET_FACE_DEX(ctx, dex), 0);
  EXPECT_EQ(SSGetNumFaces(ctx, &ctx->doc->faceTable), 1);
}

}  // namespace
