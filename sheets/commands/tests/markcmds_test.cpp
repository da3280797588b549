// The copy, paste and clear commands on the window's selection: a copy tiled over
// every marked range and a cut moved to one, each undone to the same dump; clears
// that stop at protected cells; whole rows bringing their formats; rows that follow
// the height of what a cut brings them.
#include <gtest/gtest.h>

#include <string>

#include "attrpool.h"
#include "copypaste.h"
#include "dumpbody.h"
#include "formatrange.h"
#include "marks.h"
#include "rowcol.h"
#include "rowheight.h"
#include "objtable.h"
#include "undo.h"
#include "zarray.h"

namespace {

// Arguments run column, row, column, row, both from 0, and the sheet is the first one: at(3, 0, 4,
// 3) is D1..E4.
Rng at(int col1, int row1, int col2, int row2) { return Rng{row1, row2, int16_t(col1), 0, int16_t(col2), 0}; }

// given names the font group alone, so the other groups of the set count as not supplied.
AttrSet fontSet(FontRecord font) {
  AttrSet set{};
  set.font = font;
  set.given = ASET_FONT;
  return set;
}

// A 2 by 2 block with A1 = 1, B1 = 2, A2 = A1*10 and B2 = B1+A2. The formulas refer inside the
// block, so a copy or move has references to carry along.
struct MarkDoc : DumpDoc {
  MarkDoc() {
    typed(0, 0, 0, "1");
    typed(1, 0, 0, "2");
    typed(0, 1, 0, "=A1*10");
    typed(1, 1, 0, "=B1+A2");
  }
  // Marks add up: each call adds a range to the selection, until MarksKill or a successful command
  // empties it.
  void mark(Rng r) { PutMark(ctx, &r); }
  std::string status() { return ctx->structStrs[SSSTR_MESSAGE]; }
};

TEST(MarkCommands, ACopyPastedAtEveryMarkIsUndoneToTheSameDump) {
  MarkDoc d;
  SSX* ctx = d.ctx;
  ctx->macroError = 0;
  // Three refusals, each with its own message: a copy with nothing marked, a paste with nothing
  // marked, and a paste with a mark but nothing copied.
  EXPECT_EQ(CopyMarked(ctx, 0), 0);
  EXPECT_EQ(ctx->macroError, 20483);
  EXPECT_EQ(PasteAtMark(ctx, PASTE_ALL, TRANSPOSE_NONE), 0);
  EXPECT_EQ(ctx->macroError, 20486);
  d.mark(at(3, 0, 3, 0));
  EXPECT_EQ(PasteAtMark(ctx, PASTE_ALL, TRANSPOSE_NONE), 0);
  EXPECT_EQ(ctx->macroError, 20625);
  // The refused paste leaves its mark on D1, which must go before the copy below marks its single
  // range.
  MarksKill(ctx);

  d.mark(at(0, 0, 1, 1));
  ASSERT_EQ(CopyMarked(ctx, 0), 1);
  EXPECT_EQ(ctx->doc->clipState, 1);
  EXPECT_EQ(ctx->doc->clipRange.col2, 1);
  EXPECT_EQ(InfoMarks(ctx, 1), 0);
  EXPECT_EQ(d.status(), "20624 A1..B2");
  const std::string before = dumpBody(ctx);
  // D1..E4 is as wide as the source and twice as high, so copies start at D1 and D3. H6 is a
  // single cell and grows to the size of the source, H6..I7.
  d.mark(at(3, 0, 4, 3));   // two copies
  d.mark(at(7, 5, 7, 5));   // one
  ASSERT_EQ(PasteAtMark(ctx, PASTE_ALL, TRANSPOSE_NONE), 1);
  EXPECT_EQ(InfoMarks(ctx, 1), 0);
  for (auto [col, row] : {std::pair{3, 0}, {3, 2}, {7, 5}}) EXPECT_EQ(d.cell(col, row)->value, 1) << col << row;
  // E4 and I7 are the bottom right corners of the second and third copies; I7 lies outside the
  // marked cell.
  EXPECT_EQ(d.cell(4, 3)->kind, SS_KIND_FORM_NUM);
  EXPECT_EQ(d.cell(8, 6)->kind, SS_KIND_FORM_NUM);
  EXPECT_EQ(ctx->doc->clipState, 1);   // a copy can be pasted again
  // A single undo takes back all three copies.
  ASSERT_EQ(Undo(ctx), 0);
  EXPECT_EQ(dumpBody(ctx), before);
}

TEST(MarkCommands, ACutGoesToOneMarkAndIsUndoneToTheSameDump) {
  MarkDoc d;
  SSX* ctx = d.ctx;
  // A formula outside the block that reads it: the move may rewrite it, so the undo has to restore
  // it as well.
  d.typed(5, 0, 0, "=SUM(A1..B2)");
  // Renumbered, because formulas rewritten by the move and its undo are new objects whose numbers
  // would differ though their text agrees.
  const std::string before = dumpBody(ctx, true);
  d.mark(at(0, 0, 1, 1));
  ASSERT_EQ(CopyMarked(ctx, 1), 1);
  EXPECT_EQ(d.status(), "20511 A1..B2");
  d.mark(at(3, 3, 3, 3));
  d.mark(at(4, 6, 4, 6));
  ctx->macroError = 0;
  // A cut has one destination, so two marks are refused. The cut stays pending and the paste after
  // MarksKill succeeds.
  EXPECT_EQ(PasteAtMark(ctx, PASTE_ALL, TRANSPOSE_NONE), 0);
  EXPECT_EQ(ctx->macroError, 20487);
  MarksKill(ctx);
  d.mark(at(3, 3, 3, 3));
  ASSERT_EQ(PasteAtMark(ctx, PASTE_ALL, TRANSPOSE_NONE), 1);
  // The paste uses the cut up, whereas a copy keeps its clipState of 1.
  EXPECT_EQ(ctx->doc->clipState, 0);
  EXPECT_EQ(d.cell(0, 0), nullptr);
  EXPECT_EQ(d.cell(3, 3)->value, 1);
  ASSERT_EQ(Undo(ctx), 0);
  EXPECT_EQ(dumpBody(ctx, true), before);
}

TEST(MarkCommands, ClearingStopsAtProtectedCells) {
  MarkDoc d;
  SSX* ctx = d.ctx;
  EXPECT_EQ(ClearOrDelete(ctx, SS_KIND_REMOVE), 0);   // nothing marked
  const Rng b2 = at(1, 1, 1, 1);
  ASSERT_EQ(Protect(ctx, &b2, 1), 1);
  d.mark(at(0, 0, 0, 1));
  // The ranges are cleared in the order they were marked: A1..A2 holds no protected cell, but
  // B1..B2 includes the protected B2. B1 therefore keeps its number although it is not protected
  // itself.
  d.mark(at(1, 0, 1, 1));
  ctx->macroError = 0;
  EXPECT_EQ(ClearOrDelete(ctx, SS_KIND_REMOVE), 0);
  EXPECT_EQ(ctx->macroError, 27680);
  EXPECT_NE(d.kind(0, 0), SS_KIND_NUMBER);   // the first range was cleared (A1 stays
                                             // as the empty cell A2 reads)
  EXPECT_EQ(d.kind(1, 0), SS_KIND_NUMBER);
  // The failed clear keeps its marks, and B2 among them would stop the next one too.
  MarksKill(ctx);
  // Blanking keeps the cells and their formats.
  const int attr = d.cell(1, 1)->attr;
  d.mark(at(1, 0, 1, 0));
  EXPECT_EQ(ClearOrDelete(ctx, SS_KIND_CLEAR), 1);
  EXPECT_EQ(d.cell(1, 0)->kind, SS_KIND_BLANK);
  EXPECT_EQ(d.cell(1, 1)->attr, attr);
}

TEST(MarkCommands, WholeRowsBringTheirRowFormats) {
  MarkDoc d;
  SSX* ctx = d.ctx;
  const AttrSet bold = fontSet(FontRecord{255, 255, 0x7D, 0});   // bold, nothing else
  const Rng row1{0, 0, 0, 0, SS_LAST_COL, 0};
  ssSetRowColAttr(ctx, &row1, &bold);
  ASSERT_NE(ssGetRowColFormat(ctx, 0, 0, 1), nullptr);
  d.mark(row1);
  ASSERT_EQ(CopyMarked(ctx, 0), 1);
  // Row 5 as a whole. A row format is carried over when entire rows are copied to entire rows, so
  // the mark spans all columns.
  d.mark(Rng{4, 4, 0, 0, SS_LAST_COL, 0});
  ASSERT_EQ(PasteAtMark(ctx, PASTE_ALL, TRANSPOSE_NONE), 1);
  const RowColFormat* copied = ssGetRowColFormat(ctx, 0, 4, 1);
  ASSERT_NE(copied, nullptr);
  // Equal attr numbers mean that both rows use the same record of the attribute pool.
  EXPECT_EQ(copied->attr, ssGetRowColFormat(ctx, 0, 0, 1)->attr);
  EXPECT_EQ(d.cell(1, 4)->value, 2);
  // Values only leave the row formats alone.
  d.mark(Rng{7, 7, 0, 0, SS_LAST_COL, 0});
  // The copy from row 1 is still pending after the first paste, so it can be pasted again without
  // another CopyMarked.
  ASSERT_EQ(PasteAtMark(ctx, PASTE_VALUES, TRANSPOSE_NONE), 1);
  EXPECT_EQ(ssGetRowColFormat(ctx, 0, 7, 1), nullptr);
}

TEST(MarkCommands, RowsFollowTheHeightOfWhatACutBringsThem) {
  MarkDoc d;
  SSX* ctx = d.ctx;
  const AttrSet big = fontSet(FontRecord{255, 24, 0xFF, 0});   // 24 points
  const Rng a1 = at(0, 0, 0, 0);
  // Setting the font is followed by an explicit AutoResizeRows; row 1 then measures 24, the point
  // size just set.
  ssSetRangeAllAttrs(ctx, &a1, &big, 0);
  AutoResizeRows(ctx, &a1);
  const ViewObj* v = static_cast<const ViewObj*>(ObjPtr(ctx, ctx->curWin->view));
  // rowHeights lists rows with a height of their own; a row not found there has the view's
  // default.
  auto height = [&](int row) {
    // The view is looked up afresh on each call, so that the result does not rest on a pointer
    // taken before the paste changed the document.
    v = static_cast<const ViewObj*>(ObjPtr(ctx, ctx->curWin->view));
    for (int i = 0, n = zSizeArray(ctx, v->rowHeights); i < n; ++i)
      if (const auto* e = static_cast<const RowHeightEntry*>(ReadArrayP(ctx, v->rowHeights, i)); e->row == row)
        return int(e->height);
    return int(v->defRowHeight);
  };
  EXPECT_EQ(height(0), 24);
  d.mark(a1);
  ASSERT_EQ(CopyMarked(ctx, 1), 1);
  d.mark(at(0, 9, 0, 9));
  ASSERT_EQ(PasteAtMark(ctx, PASTE_ALL, TRANSPOSE_NONE), 1);
  EXPECT_EQ(height(9), 24);
  // With the large text gone, row 1 falls back to the default height.
  EXPECT_EQ(height(0), v->defRowHeight);
}

TEST(MarkCommands, TheSelectionOfAWindowAndAPasteBeyondTheLastSheet) {
  MarkDoc d;
  SSX* ctx = d.ctx;
  Rng got{};
  // Row 4, column 2 is C5. With nothing marked, the cursor cell stands in for the selection.
  ctx->curWin->openCell = Coord{4, 2, 0};
  ASSERT_EQ(ssGetSelectionFromWinDex(ctx, 0, &got), 1);   // the cursor cell
  EXPECT_EQ(got.row1, 4);
  EXPECT_EQ(got.col2, 2);
  d.mark(at(1, 1, 3, 3));
  ASSERT_EQ(ssGetSelectionFromWinDex(ctx, 0, &got), 1);
  EXPECT_EQ(got.col2, 3);
  d.mark(at(5, 5, 5, 5));
  // B2..D4 and F6 are both marked now, and two ranges do not fit the single Rng handed back.
  // Window 3 is refused as well.
  EXPECT_EQ(ssGetSelectionFromWinDex(ctx, 0, &got), 0);
  EXPECT_EQ(ssGetSelectionFromWinDex(ctx, 3, &got), 0);
  // Two sheets of copy pasted on the last sheet: the macro gets the reason, the
  // document is left alone.
  ctx->doc->clipRange = Rng{0, 0, 0, 0, 0, 1};
  ctx->doc->clipState = 1;
  // F1 on the last sheet. The copied range spans sheets 0 and 1, so its second sheet would land at
  // nPlates, one past the end.
  const Coord last{0, 5, int16_t(ctx->doc->nPlates - 1)};
  const std::string before = dumpBody(ctx);
  EXPECT_EQ(PasteCopy(ctx, &ctx->doc->clipRange, &last, PASTE_ALL, TRANSPOSE_NONE, PASTE_MATH_NONE, 0), 0);
  // PasteCopy reports through errPending and errText, whereas PasteCut below puts its reason in
  // the status line.
  EXPECT_EQ(ctx->errPending, 1);
  EXPECT_STREQ(ctx->errText, "Size of pasted range does not match size of copied range for some ranges.");
  EXPECT_EQ(dumpBody(ctx), before);
  // A cut as well: the status line says why.
  ctx->doc->clipState = 2;
  const Rng onLast{0, 0, 5, last.sheet, 5, last.sheet};
  EXPECT_EQ(PasteCut(ctx, &onLast, PASTE_ALL, TRANSPOSE_NONE, PASTE_MATH_NONE, 0), 0);
  EXPECT_EQ(d.status(), "Size of pasted range does not match size of cut range");
  EXPECT_EQ(dumpBody(ctx), before);
}

}  // namespace
