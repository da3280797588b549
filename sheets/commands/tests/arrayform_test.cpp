// The array-formula table: partial and whole overlaps, compaction renumbering the
// cells of later entries, and entries that follow inserts and cut pastes.
#include <gtest/gtest.h>

#include "arrayform.h"
#include "calcarray.h"
#include "cellput.h"
#include "copypaste.h"
#include "dumpbody.h"
#include "dumptext.h"
#include "marks.h"
#include "recalc.h"
#include "structure.h"
#include "undo.h"
#include "zarray.h"

namespace {

// The arguments come column first, while Rng itself is filled as row1, row2, col1, sheet1, col2,
// sheet2. So rng(1, 1, 2, 2) is B2..C3, always on sheet 0.
Rng rng(int col1, int row1, int col2, int row2) { return Rng{row1, row2, int16_t(col1), 0, int16_t(col2), 0}; }

// Output cells of an entry, each carrying its index.
int array(DumpDoc& d, Rng r) {
  // The table gives out the index before the cells exist, and the cells are then created with it.
  // The number put in the corner stands in for the formula cell, and the index is set on it by
  // hand afterwards, so that the corner belongs to the entry too.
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
  // The entry is B2..C3. B2..D4 holds all of it, B2..B4 cuts it down the middle, and F6..G7 does
  // not touch it.
  const Rng whole = rng(1, 1, 3, 3), part = rng(1, 1, 1, 3), apart = rng(5, 5, 6, 6);
  EXPECT_EQ(RangeContainsArrayOutput(d.ctx, &whole, nullptr), 0);
  // A cut gives the entry's index and the text of the entry's full range, not of the part that was
  // asked about. A range that takes in the whole entry counts as no cut and gives 0.
  EXPECT_EQ(RangeContainsArrayOutput(d.ctx, &part, text), n);
  EXPECT_STREQ(text, "B2..C3");
  EXPECT_EQ(ssCheckArrayFormulas(d.ctx, &whole, nullptr, text), 1);
  // The first range is fine by itself, so the refusal comes from the second one, which cuts the
  // entry. The text here is a single cell, the entry's corner.
  EXPECT_EQ(ssCheckArrayFormulas(d.ctx, &whole, &part, text), 0);
  EXPECT_STREQ(text, "B2");
  // The range may be larger than the entry: B2..D4 still answers with the index of B2..C3. A
  // partial overlap gives -1 instead.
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
  // Deleting through the formula cell C1 also takes the index off the output cell C2. The slot in
  // the table stays until the shrink below.
  ASSERT_EQ(deleteArrayFormula(d.ctx, GetCell(d.ctx, 2, 0, 0)), 1);
  EXPECT_EQ(d.cell(2, 1)->arrayNum, 0);
  shrinkArrayFormulaTable(d.ctx);
  // Two entries are left, and the size of 3 counts slot 0 as well, since entries are numbered from
  // 1. E1..F2 moves down into the freed slot, so its cells must change from index 3 to index 2, or
  // they would point past the table.
  EXPECT_EQ(zSizeArray(d.ctx, d.ctx->doc->arrayRanges), 3);
  EXPECT_EQ(d.cell(5, 1)->arrayNum, second);
  EXPECT_EQ(d.cell(4, 0)->arrayNum, second);
}

TEST(ArrayFormulas, EntriesFollowInsertsAndCutPastes) {
  DumpDoc d;
  const int n = array(d, rng(0, 4, 1, 5));   // A5..B6
  // One row goes in before row 3, above the array, so A5..B6 becomes A6..B7. The index is
  // unchanged, and only the range in its slot moves.
  Rng r{2, 2, 0, 0, SS_LAST_COL, 0};
  ASSERT_EQ(InsertRows(d.ctx, &r, 1), 1);
  const auto* slot = static_cast<const Rng*>(ReadArrayP(d.ctx, d.ctx->doc->arrayRanges, n));
  EXPECT_EQ(slot->row1, 5);
  EXPECT_EQ(slot->row2, 6);
  EXPECT_EQ(d.cell(1, 6)->arrayNum, n);
  // The clip range is the array's place after the insert, A6..B7, and state 2 marks it as cut.
  // Pasted at D1, the same entry must then describe D1..E2, with E2 as its last output cell.
  d.ctx->doc->clipRange = rng(0, 5, 1, 6);
  d.ctx->doc->clipState = 2;
  const Rng target = rng(3, 0, 3, 0);
  ASSERT_EQ(PasteCut(d.ctx, &target, 0, 0, 0, 0), 1);
  slot = static_cast<const Rng*>(ReadArrayP(d.ctx, d.ctx->doc->arrayRanges, n));
  EXPECT_EQ(slot->col1, 3);
  EXPECT_EQ(slot->row1, 0);
  EXPECT_EQ(d.cell(4, 1)->arrayNum, n);
}

// A typed array formula over the range (first cell given first), then calculated.
int typedArray(DumpDoc& d, Rng r, const char* text) {
  // The entry mode and the selected range have to be set before the text is typed, because the
  // cell's own position says nothing about the size of the output. The mode is switched off again
  // so that later typed cells are ordinary ones.
  d.ctx->arrayEntry = 1;
  d.ctx->arraySel = r;
  d.typed(r.col1, r.row1, r.sheet1, text);
  d.ctx->arrayEntry = 0;
  ReCalc(d.ctx, 0);
  return d.cell(r.col1, r.row1)->arrayNum;
}

// C1..D2 adds A1..B2 and 100 element by element.
void twoByTwo(DumpDoc& d) {
  // The results are C1 = 101, D1 = 110, C2 = 102 and D2 = 120.
  d.typed(0, 0, 0, "1");
  d.typed(0, 1, 0, "2");
  d.typed(1, 0, 0, "10");
  d.typed(1, 1, 0, "20");
  typedArray(d, rng(2, 0, 3, 1), "=A1..B2+100");
}

TEST(ArrayFormulas, ALoadTagsTheOutputCellsAndTheTableChecksOut) {
  DumpDoc a;
  twoByTwo(a);
  char text[256] = {};
  EXPECT_EQ(VfyArrayFormulas(a.ctx, text, sizeof text), 1) << text;
  DumpDoc d;
  // The index is read from the loaded formula cell and not taken from the first document, so the
  // test holds whatever number the load gives the entry.
  ASSERT_EQ(d.load(keptDump(a.ctx)), 0);
  const int n = d.cell(2, 0)->arrayNum;
  ASSERT_GT(n, 0);
  for (auto [col, row] : {std::pair{3, 0}, {2, 1}, {3, 1}}) {
    ASSERT_NE(d.cell(col, row), nullptr);
    EXPECT_EQ(d.cell(col, row)->arrayNum, n);
    EXPECT_TRUE(d.cell(col, row)->hasFlag(CELL_F_ARRAY_OUT));
  }
  EXPECT_FALSE(d.cell(2, 0)->hasFlag(CELL_F_ARRAY_OUT));
  // Output cells carry the tag after a load, the formula cell does not. Removing the tags must
  // leave a table that still checks out and a dump equal to the one that was loaded.
  ClearTaggedArrayCells(d.ctx, n);
  EXPECT_FALSE(d.cell(3, 1)->hasFlag(CELL_F_ARRAY_OUT));
  EXPECT_EQ(VfyArrayFormulas(d.ctx, text, sizeof text), 1) << text;
  EXPECT_EQ(dumpBody(d.ctx, true), dumpBody(a.ctx, true));
}

// A number at F6 that claims the index.
void stray(DumpDoc& d, int index) {
  const Coord at{5, 5, 0};
  PutCell(d.ctx, 2, &at, SS_KIND_NUMBER, 1, 0, 0, 0);
  d.cell(5, 5)->arrayNum = uint16_t(index);
}

// Each fault of the table is found, with its message number and the cell it is at.
TEST(ArrayFormulas, TheCheckNamesTheFirstFault) {
  struct Case {
    const char* what;
    void (*spoil)(DumpDoc&);
    const char* text;
  };
  const Case cases[] = {
      {"index beyond the table", [](DumpDoc& d) { stray(d, 40); }, "20551 F6"},
      {"a stray cell with the index", [](DumpDoc& d) { stray(d, 1); }, "20555: F6 C1..D2"},
      {"output cell of another entry", [](DumpDoc& d) { d.cell(3, 1)->arrayNum = 2; }, "20554 D2"},
      {"formula cell overwritten", [](DumpDoc& d) {
         // The plain number replaces the formula in C1. Setting index 1 again keeps the cell
         // claiming its entry, so the fault found is the lost formula.
         const Coord at{0, 2, 0};
         PutCell(d.ctx, 2, &at, SS_KIND_NUMBER, 1, 0, 0, 0);
         d.cell(2, 0)->arrayNum = 1;
       }, "20552 C1"},
      {"obsolete formula with an untagged output cell",
       [](DumpDoc& d) {
         // An obsolete formula cell goes with tagged output cells. D1 loses its tag after the
         // marking, which makes it the cell that is reported.
         ssMakeCellObs(d.ctx, GetCell(d.ctx, 2, 0, 0), 1);
         d.cell(3, 0)->clearFlag(CELL_F_ARRAY_OUT);
       }, "20589 D1"},
      {"tagged output of a formula cell not obsolete",
       [](DumpDoc& d) { d.cell(3, 0)->setFlag(CELL_F_ARRAY_OUT); }, "20598 C1"},
  };
  for (const Case& c : cases) {
    DumpDoc d;
    twoByTwo(d);
    // The second entry makes index 2 valid. Without it, the D2 case would be an index beyond the
    // table and not a cell claimed by the wrong entry.
    typedArray(d, rng(5, 0, 5, 0), "=A1");   // entry 2 at F1
    c.spoil(d);
    char text[256] = {};
    EXPECT_EQ(VfyArrayFormulas(d.ctx, text, sizeof text), 0) << c.what;
    EXPECT_STREQ(text, c.text) << c.what;
  }
}

TEST(ArrayFormulas, SelectingTheOutputMakesTheFormulaCellEditable) {
  DumpDoc d;
  twoByTwo(d);
  char text[40] = {};
  EXPECT_EQ(CellNotOutputCell(d.ctx, GetCell(d.ctx, 2, 0, 0), 0, text), 1);
  EXPECT_EQ(CellNotOutputCell(d.ctx, GetCell(d.ctx, 0, 0, 0), 0, text), 1);
  // Only an output cell is turned down, and the text then names the formula cell to go to. The
  // formula cell C1 and the plain cell A1 both give 1.
  EXPECT_EQ(CellNotOutputCell(d.ctx, GetCell(d.ctx, 3, 1, 0), 0, text), 0);
  EXPECT_STREQ(text, "C1");

  // The string is static so that the hook, a lambda without captures, can write to it.
  static std::string poked;
  SSPokeDialogsHook = [](SSX*, int event, const char* t) { poked = std::to_string(event) + " " + t; };
  const Coord corner{0, 2, 0}, output{1, 3, 0}, elsewhere{5, 5, 0};
  // The formula cell cannot be edited until the whole output range is marked. Selecting from D2
  // moves the open cell to C1 and leaves one mark, after which C1 is editable, while D2 still is
  // not.
  EXPECT_EQ(loadCellIsEditable(d.ctx, &corner), 0);
  EXPECT_EQ(SelectArrayOutPutRange(d.ctx, &elsewhere), 0);
  d.ctx->curWin->openCell = output;
  ASSERT_EQ(SelectArrayOutPutRange(d.ctx, &output), 1);
  SSPokeDialogsHook = nullptr;
  EXPECT_EQ(poked, "10301 A:C1..A:D2");
  EXPECT_EQ(d.ctx->curWin->openCell.row, 0);
  EXPECT_EQ(d.ctx->curWin->openCell.col, 2);
  EXPECT_EQ(InfoMarks(d.ctx, 1), 1);
  EXPECT_EQ(loadCellIsEditable(d.ctx, &corner), 1);
  d.ctx->curWin->openCell = output;
  EXPECT_EQ(loadCellIsEditable(d.ctx, &output), 0);
}

TEST(ArrayFormulas, ACopiedArrayFormulaGetsAnEntryOfItsOwn) {
  DumpDoc d;
  twoByTwo(d);
  const int n = d.cell(2, 0)->arrayNum;
  // The copied block takes in the source numbers too. At A5 the formula lands in C5 and refers to
  // A5..B6, so D6 is 20 + 100 = 120, as D2 is.
  d.ctx->doc->clipRange = rng(0, 0, 3, 1);   // A1..D2
  d.ctx->doc->clipState = 1;
  const Rng target = rng(0, 4, 0, 4);         // A5
  ASSERT_EQ(MultiPaste(d.ctx, &target, 0, 0, 0, 0), 1);
  const int m = d.cell(2, 4)->arrayNum;
  ASSERT_GT(m, 0);
  EXPECT_NE(m, n);
  Rng out;
  ASSERT_TRUE(ssArrayFormulaRange(d.ctx, m, &out));
  EXPECT_EQ(out.row1, 4);
  EXPECT_EQ(out.row2, 5);
  EXPECT_EQ(out.col2, 3);
  EXPECT_EQ(d.cell(3, 5)->arrayNum, m);
  ReCalc(d.ctx, 0);
  EXPECT_EQ(d.cell(3, 5)->value, 120);
  char text[256] = {};
  EXPECT_EQ(VfyArrayFormulas(d.ctx, text, sizeof text), 1) << text;
  // Transposed, the output range turns with its formula.
  const Rng across = rng(6, 0, 6, 0);          // G1
  // C1 lies two columns right of the block's corner, so turned it lies two rows below G1, in G3.
  // The output is then G3..H4.
  ASSERT_EQ(MultiPaste(d.ctx, &across, 0, 1, 0, 0), 1);
  const int t = d.cell(6, 2)->arrayNum;
  ASSERT_TRUE(ssArrayFormulaRange(d.ctx, t, &out));
  EXPECT_EQ(out.col1, 6);
  EXPECT_EQ(out.col2, 7);
  EXPECT_EQ(out.row1, 2);
  EXPECT_EQ(out.row2, 3);
}

// A paste or a cut of an array formula undone: the dump is as before and the table
// has the entry where its formula stands again, and none where it was pasted.
TEST(ArrayFormulas, UndoneCopiesAndCutsLeaveTheTableAsItWas) {
  for (const int state : {1, 2}) {
    DumpDoc d;
    SSX* ctx = d.ctx;
    twoByTwo(d);
    const std::string before = dumpBody(ctx, true);
    d.ctx->doc->clipRange = rng(2, 0, 3, 1);   // C1..D2, the array
    d.ctx->doc->clipState = state;
    const Rng target = rng(5, 5, 5, 5);        // F6
    UndoStart(ctx, state == 1 ? 2 : 3);
    ASSERT_EQ(state == 1 ? MultiPaste(ctx, &target, 0, 0, 0, 0) : PasteCut(ctx, &target, 0, 0, 0, 0), 1);
    UndoEnd(ctx);
    ASSERT_GT(d.cell(5, 5)->arrayNum, 0);
    ASSERT_EQ(Undo(ctx), 0) << state;
    ReCalc(ctx, 0);
    // F6..F7 is the left column of the pasted array F6..G7. An entry left behind there would be
    // cut by this range and reported by its index, so 0 shows that it is gone.
    const Rng part = rng(5, 5, 5, 6);
    EXPECT_EQ(RangeContainsArrayOutput(ctx, &part, nullptr), 0) << state;
    // The index is read again from C1, as the undo need not give the entry its earlier number.
    const int n = d.cell(2, 0)->arrayNum;
    Rng out;
    ASSERT_TRUE(ssArrayFormulaRange(ctx, n, &out)) << state;
    EXPECT_EQ(out.col1, 2);
    EXPECT_EQ(out.row2, 1);
    EXPECT_EQ(d.cell(3, 1)->arrayNum, n);
    char text[256] = {};
    EXPECT_EQ(VfyArrayFormulas(ctx, text, sizeof text), 1) << text;
    EXPECT_EQ(dumpBody(ctx, true), before) << state;
  }
}

}  // namespace
