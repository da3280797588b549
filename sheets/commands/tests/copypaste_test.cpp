// Copy and paste of ranges: tiling, overlapping pastes, paste types, arithmetic,
// transposition, clearing and blanking, the move of a cut range and the refusals
// around array formulas.
#include <gtest/gtest.h>

#include <string>

#include "attrpool.h"
#include "copypaste.h"
#include "dumptext.h"
#include "entrysvc.h"
#include "formula.h"
#include "recalc.h"
#include "rowcol.h"
#include "shared.h"

namespace {

// The fixture stands in for the copy and cut commands by writing the clipboard range and state
// straight into the document, and it reads results back as recalculated numbers or formula text. A
// test types its cells, sets the clipboard, calls a paste or delete function and then inspects
// kinds, values and formulas. Success is a return of 1; a refusal returns 0 and leaves its code in
// macroError. Cell positions count from zero, column first, except in Coord and Rng, which hold
// rows first.
struct PasteDoc : DumpDoc {
  // State 1 is used for copies and 2 for cuts. PasteCut takes its source from here, so the range
  // must be set before the call.
  void clip(Rng r, int state = 1) {
    ctx->doc->clipRange = r;
    ctx->doc->clipState = state;
  }
  // Recalculates before reading, so formulas that a paste has just written show current results. A
  // missing cell gives -1, which a test should therefore not use as an expected value.
  double value(int col, int row) {
    ReCalc(ctx, 0);
    const CellObj* c = cell(col, row);
    return c ? c->value : -1;
  }
  std::string form(int col, int row) {
    const CellObj* c = cell(col, row);
    // Content is passed on as a formula only for kinds in the formula span; a number, text or
    // missing cell gets the fixed answer instead.
    if (!c || c->kind < SS_KIND_FORM_NUM || c->kind > SS_KIND_FORM_LAST) return "(not a formula)";
    char text[FORM_TEXT_MAX + 1];
    GetDspForm(ctx, c->content, text, col, row, 0);
    return text;
  }
};

// Takes columns first, like cell(), and swaps them into the row-first order of Rng: at(3, 0, 4, 5)
// is D1:E6.
Rng at(int col1, int row1, int col2, int row2) { return Rng{row1, row2, int16_t(col1), 0, int16_t(col2), 0}; }

TEST(CopyPaste, TilesFillTheTargetAndASmallTargetTakesOneCopy) {
  PasteDoc d;
  d.typed(0, 0, 0, "1");
  d.typed(1, 0, 0, "2");
  d.typed(0, 1, 0, "3");
  d.typed(1, 1, 0, "4");
  d.clip(at(0, 0, 1, 1));
  // Six rows by two columns hold three copies of the 2 by 2 source, so even rows repeat its first
  // row and odd rows its second.
  const Rng six = at(3, 0, 4, 5);
  ASSERT_EQ(MultiPaste(d.ctx, &six, PASTE_ALL, TRANSPOSE_NONE, PASTE_MATH_NONE, 0), 1);
  for (int row = 0; row < 6; ++row) {
    EXPECT_EQ(d.cell(3, row)->value, row % 2 ? 3 : 1) << row;
    EXPECT_EQ(d.cell(4, row)->value, row % 2 ? 4 : 2) << row;
  }
  EXPECT_EQ(d.cell(3, 6), nullptr);
  // A one-cell target, H1, still receives the whole block, so the source's last cell lands in I2.
  const Rng one = at(7, 0, 7, 0);
  ASSERT_EQ(MultiPaste(d.ctx, &one, PASTE_ALL, TRANSPOSE_NONE, PASTE_MATH_NONE, 0), 1);
  EXPECT_EQ(d.cell(8, 1)->value, 4);
}

TEST(CopyPaste, AnOverlappingPasteBelowCopiesEveryCell) {
  PasteDoc d;
  for (int row = 0; row < 5; ++row) d.typed(0, row, 0, std::to_string(row + 1).c_str());
  d.typed(1, 0, 0, "=A1*10");
  d.clip(at(0, 0, 1, 4));
  // The target B3:C7 shares B3:B5 with the source A1:B5. The formula moves from B1 to C3, so its
  // A1 becomes B3, which now holds 1, and the result is 10.
  const Coord below{2, 1, 0};   // two rows down, one column right
  ASSERT_EQ(PasteCopy(d.ctx, &d.ctx->doc->clipRange, &below, PASTE_ALL, TRANSPOSE_NONE, PASTE_MATH_NONE, 0), 1);
  for (int row = 0; row < 5; ++row) EXPECT_EQ(d.cell(1, row + 2)->value, row + 1) << row;
  EXPECT_EQ(d.form(2, 2), "=B3*10");
  EXPECT_EQ(d.value(2, 2), 10);
}

TEST(CopyPaste, ValuesOnlyTurnsFormulasIntoTheirResults) {
  PasteDoc d;
  d.typed(0, 0, 0, "=\"ab\"&\"cd\"");
  d.typed(0, 1, 0, "=1/0");
  d.typed(0, 2, 0, "=2+3");
  // PASTE_VALUES writes results, so they are brought up to date before the copy.
  ReCalc(d.ctx, 0);
  d.clip(at(0, 0, 0, 2));
  const Rng target = at(2, 0, 2, 0);
  ASSERT_EQ(MultiPaste(d.ctx, &target, PASTE_VALUES, TRANSPOSE_NONE, PASTE_MATH_NONE, 0), 1);
  ASSERT_EQ(d.cell(2, 0)->kind, SS_KIND_TEXT);
  EXPECT_STREQ(StrText(d.ctx, d.cell(2, 0)->content), "abcd");
  EXPECT_EQ(d.cell(2, 1)->kind, SS_KIND_ERROR);
  EXPECT_EQ(d.cell(2, 2)->kind, SS_KIND_NUMBER);
  EXPECT_EQ(d.cell(2, 2)->value, 5);
}

TEST(CopyPaste, ArithmeticCombinesWithTheTarget) {
  PasteDoc d;
  d.typed(0, 0, 0, "3");
  d.typed(0, 1, 0, "=A1*2");
  d.typed(2, 0, 0, "10");
  d.typed(2, 1, 0, "10");
  d.typed(2, 2, 0, "'text");
  d.clip(at(0, 0, 0, 0));
  Rng target = at(2, 0, 2, 0);
  ASSERT_EQ(MultiPaste(d.ctx, &target, PASTE_ALL, TRANSPOSE_NONE, PASTE_SUBTRACT, 0), 1);
  EXPECT_EQ(d.cell(2, 0)->kind, SS_KIND_NUMBER);
  // The target is the left operand: 10 - 3 = 7. With two plain numbers the result is stored as a
  // number, not a formula.
  EXPECT_EQ(d.cell(2, 0)->value, 7);
  d.clip(at(0, 1, 0, 1));
  target = at(2, 1, 2, 1);
  ASSERT_EQ(MultiPaste(d.ctx, &target, PASTE_ALL, TRANSPOSE_NONE, PASTE_SUBTRACT, 0), 1);
  // A formula source makes the target a formula. Its reference stays A1 although the paste goes
  // two columns right, so the value is 10 - 3 * 2 = 4; C1 holds 7 by now and would give -4.
  EXPECT_EQ(d.form(2, 1), "+(10)-(A1*2)");
  EXPECT_EQ(d.value(2, 1), 4);
  target = at(2, 2, 2, 2);   // a text target takes no arithmetic
  ASSERT_EQ(MultiPaste(d.ctx, &target, PASTE_ALL, TRANSPOSE_NONE, PASTE_ADD, 0), 1);
  EXPECT_EQ(d.cell(2, 2)->kind, SS_KIND_TEXT);
}

TEST(CopyPaste, TransposingTurnsTheLeftNeighbourIntoTheOneAbove) {
  PasteDoc d;
  d.typed(0, 0, 0, "5");
  d.typed(1, 0, 0, "=A1+1");
  d.typed(2, 0, 0, "=$A$1");
  d.clip(at(1, 0, 2, 0));
  const Coord target{4, 3, 0};   // D5
  ASSERT_EQ(PasteCopy(d.ctx, &d.ctx->doc->clipRange, &target, PASTE_ALL, TRANSPOSE_ROWS_COLS, PASTE_MATH_NONE, 0), 1);
  // B1 refers one column to the left; transposed, that becomes one row up, from D5 to D4. The
  // absolute reference in the next check does not move.
  EXPECT_EQ(d.form(3, 4), "=D4+1");
  EXPECT_EQ(d.form(3, 5), "=$A$1");
  d.ctx->macroError = 0;
  // Transposed, B1:C1 would fill B1:B2 and so overlap its own source at B1, which is refused.
  const Coord over{0, 1, 0};
  EXPECT_EQ(PasteCopy(d.ctx, &d.ctx->doc->clipRange, &over, PASTE_ALL, TRANSPOSE_ROWS_COLS, PASTE_MATH_NONE, 0), 0);
  EXPECT_EQ(d.ctx->macroError, 20484);
}

TEST(CopyPaste, ReferencesPastedOffTheSheetBecomeInvalid) {
  PasteDoc d;
  d.typed(1, 3, 0, "=A1+B3");
  d.clip(at(1, 3, 1, 3));
  // B4 goes to B1, three rows up. A1 and B3 would land on rows -3 and -1 counted from zero, so
  // both turn into ERR.
  const Coord top{0, 1, 0};
  ASSERT_EQ(PasteCopy(d.ctx, &d.ctx->doc->clipRange, &top, PASTE_ALL, TRANSPOSE_NONE, PASTE_MATH_NONE, 0), 1);
  EXPECT_EQ(d.form(1, 0), "=ERR+ERR");
}

TEST(CopyPaste, BlankingKeepsTheFormatAndClearingRemovesTheCell) {
  PasteDoc d;
  d.typed(0, 0, 0, "1");
  d.typed(0, 1, 0, "2");
  AttrSet red{};
  red.color = 6;
  red.given = ASET_COLOR;
  const Rng both = at(0, 0, 0, 1);
  ssSetRngAllAttrs(d.ctx, &both, &red);
  const int dex = d.cell(0, 0)->attr;
  const Rng a1 = at(0, 0, 0, 0), a2 = at(0, 1, 0, 1);
  // SS_KIND_CLEAR leaves a blank cell with its attribute index unchanged, whereas SS_KIND_REMOVE
  // below takes the cell away.
  ASSERT_EQ(RangeDelete(d.ctx, &a1, SS_KIND_CLEAR, 0), 1);
  ASSERT_NE(d.cell(0, 0), nullptr);
  EXPECT_EQ(d.cell(0, 0)->kind, SS_KIND_BLANK);
  EXPECT_EQ(d.cell(0, 0)->attr, dex);
  ASSERT_EQ(RangeDelete(d.ctx, &a2, SS_KIND_REMOVE, 1), 1);
  EXPECT_EQ(d.cell(0, 1), nullptr);
  // The row comes first in Coord, so this is A2, the cell just removed, and not B1.
  const Coord c{1, 0, 0};
  EXPECT_LE(getEmptyCellDex(d.ctx, &c), 1);
}

TEST(CopyPaste, PartOfAnArrayFormulaIsNeitherClearedNorPastedOver) {
  PasteDoc d;
  const Rng array = at(0, 0, 1, 1);
  ASSERT_GT(addArrayFormulaRange(d.ctx, &array), 0);
  // A1:A2 cuts through the array A1:B2 and is refused; A1:D4 further down contains all of it and
  // is accepted.
  const Rng half = at(0, 0, 0, 1);
  d.ctx->macroError = 0;
  EXPECT_EQ(RangeDelete(d.ctx, &half, SS_KIND_REMOVE, 1), 0);
  EXPECT_EQ(d.ctx->macroError, 27721);
  const Rng whole = at(0, 0, 3, 3);
  EXPECT_EQ(RangeDelete(d.ctx, &whole, SS_KIND_REMOVE, 1), 1);
  d.typed(5, 0, 0, "1");
  d.clip(at(5, 0, 5, 0));
  // B2 is one cell of the array, so this paste would overwrite only a part of it. The code differs
  // from the one for deleting.
  const Coord onto{1, 1, 0};
  EXPECT_EQ(PasteCopy(d.ctx, &d.ctx->doc->clipRange, &onto, PASTE_ALL, TRANSPOSE_NONE, PASTE_MATH_NONE, 0), 0);
  EXPECT_EQ(d.ctx->macroError, 27714);
}

TEST(CopyPaste, ACutRangeMovesWithTheReferencesToIt) {
  PasteDoc d;
  d.typed(0, 0, 0, "4");
  d.typed(0, 1, 0, "=A1*2");
  d.typed(3, 0, 0, "=A1+A2");
  d.typed(3, 1, 0, "=SUM(A1..A2)");
  d.clip(at(0, 0, 0, 1), 2);
  const Rng target = at(2, 4, 2, 4);   // C5
  ASSERT_EQ(PasteCut(d.ctx, &target, PASTE_ALL, TRANSPOSE_NONE, PASTE_MATH_NONE, 0), 1);
  EXPECT_EQ(d.cell(0, 0), nullptr);
  EXPECT_EQ(d.cell(2, 4)->value, 4);
  EXPECT_EQ(d.form(2, 5), "=C5*2");
  // D1 was not cut, but its references follow the moved cells, A1 to C5 and A2 to C6. The value
  // stays 4 + 8 = 12.
  EXPECT_EQ(d.form(3, 0), "=C5+C6");
  EXPECT_EQ(d.form(3, 1), "=SUM(C5..C6)");
  EXPECT_EQ(d.value(3, 0), 12);
  // A finished cut empties the clipboard state, so the next cut has to set it again.
  EXPECT_EQ(d.ctx->doc->clipState, 0);
  // A cut pasted one row down over itself moves every cell once.
  d.clip(at(2, 4, 2, 5), 2);
  // C5:C6 moves to C6:C7, so C6 is both source and target. The old C6 must be taken before the 4
  // is written there, or its formula would be lost.
  const Rng down = at(2, 5, 2, 5);
  ASSERT_EQ(PasteCut(d.ctx, &down, PASTE_ALL, TRANSPOSE_NONE, PASTE_MATH_NONE, 0), 1);
  EXPECT_EQ(d.cell(2, 4), nullptr);
  EXPECT_EQ(d.cell(2, 5)->value, 4);
  EXPECT_EQ(d.form(2, 6), "=C6*2");
  EXPECT_EQ(d.value(3, 0), 12);
}

}  // namespace
