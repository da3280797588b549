// Urect formatting, table-row urects, borders and change bars.
#include <gtest/gtest.h>

#include <string>

#include "fmline.h"
#include "fmrow.h"
#include "fmurect.h"
#include "fmutils.h"
#include "layoutfixture.h"
#include "wpassert.h"
#include "wpbead.h"

namespace {

// Checks the urect formatter by laying out small flows written as markup and comparing line
// counts, end statuses, positions and gob kinds. Some tests take the urect that a whole layout
// produced, others build a page, rect and urects by hand and call the formatter on them directly.
// Pages built by hand are given back with FmCleanPage, and a test that reads several flows in a
// loop clears the document between them. Expected heights are multiples of a line height measured
// from a first layout, so they do not depend on the font's exact metrics.
const char* kCourier = "face:\"Courier\" size:12";

// Scans the line's gobs in order and stops at the first match; a line without gobs answers false.
bool hasKind(const FmLine& l, int kind) {
  for (int g = 0; g < l.numGobs; ++g)
    if (l.gobs[g].kind == kind) return true;
  return false;
}

}  // namespace

TEST_F(LayoutTest, AUrectKeepsTheLinesItsHeightHolds) {
  readFlow(para("one", kCourier) + para("two", kCourier) + para("three", kCourier));
  // The first layout is roomy enough for the three lines; it supplies the height of one Courier
  // line, from which the cases are computed.
  const int h = layOut(6500)->lines[0].height;
  struct Case {
    int height, spaceBelow, lines, status, spaceLeft;
  } cases[] = {
      {3 * h, 0, 3, FM_DOC_END, 0},      // exactly as high as its lines
      {3 * h - 1, 1, 3, FM_DOC_END, 0},  // one mil short: the allowance is used up
      {3 * h - 1, 0, 2, FM_MORE, 0},     // no allowance: the last line goes on
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.height);
    FmRect* r = FmFirstFlowRect(wp, &wp->pages[0]);
    FmURect* u = &r->urects[0];
    // The same urect serves each case, so its old lines go before the new height and allowance are
    // set.
    FmCleanURect(wp, u);
    u->height = k.height;
    u->spaceBelow = k.spaceBelow;
    // Without this flag the formatter may take the urect as already done, which is what the end of
    // this test relies on.
    u->flags |= FM_URECT_DIRTY;
    EXPECT_EQ(FmFormatURect(wp, u), k.status);
    EXPECT_EQ(u->numLines, k.lines);
    EXPECT_EQ(u->spaceBelow, k.spaceLeft);
  }
  // A clean urect that ends at the flow's end is not formatted again.
  FmURect* u = &FmFirstFlowRect(wp, &wp->pages[0])->urects[0];
  u->height = 3 * h;
  u->flags |= FM_URECT_DIRTY;
  FmFormatURect(wp, u);
  // An impossible height serves as a marker: formatting the line again would overwrite it, so its
  // survival shows the second call left the lines alone.
  u->lines[0].height = 12345;
  EXPECT_EQ(FmFormatURect(wp, u), FM_DOC_END);
  EXPECT_EQ(u->lines[0].height, 12345);
}

TEST_F(LayoutTest, ASingleLineThatDoesNotFitStaysWhenNothingIsTaller) {
  readFlow(para("one", kCourier));
  int st = 0;
  // A height of 50 mils is less than a 12 point line, which needs about 167. The line is kept all
  // the same and the flow ends here, where moving it on would gain no room.
  FmURect* u = layOut(6500, 50, &st);
  EXPECT_EQ(u->numLines, 1);
  EXPECT_EQ(st, FM_DOC_END);
}

TEST_F(LayoutTest, CellUrectsOfARow) {
  readFlow("<row_start>\n" + para("a1") + "<cell_end >\n" + para("b1") + "<cell_end >\n" + para("c1") +
           "<cell_end lastCellInRow >\n" + para("after"));
  int row = 0, ends[3], n = 0;
  // Records the bead of the row start and those of the three cell ends, against which the urects'
  // starts and ends are compared below.
  for (int i = wp->flowStart; i < wp->flowEnd; ++i) {
    if (WpClassOf(wp, i) == ED_ROW_START) row = i;
    if (WpClassOf(wp, i) == ED_CELL_END && n < 3) ends[n++] = i;
  }
  ASSERT_EQ(n, 3);
  FmPage page{};
  FmRect* r = FmAddFlowRects(wp, &page, 1);
  r->width = 6000;
  r->height = 9000;
  // The rect's start is the one position given by hand. The cells are formatted from left to
  // right, and the second is expected to start just after the first cell's end bead.
  r->start = {row, 0};
  FmInsertURects(wp, r, 0, 3);
  int statuses[3];
  for (int i = 0; i < 3; ++i) {
    FmURect& u = r->urects[i];
    u.flags = FM_CELL_URECT | FM_URECT_DIRTY;
    u.x = 2000 * i;
    u.width = 2000;
    u.height = 3000;
    statuses[i] = FmFormatURect(wp, &u);
  }
  EXPECT_EQ(statuses[0], FM_CELL_END);
  EXPECT_EQ(statuses[2], FM_ROW_END);
  EXPECT_EQ(r->urects[1].start.bead, ends[0] + 1);
  EXPECT_EQ(r->urects[2].end.bead, ends[2] + 1);
  FmURect *first = nullptr, *last = nullptr;
  // Asked from the middle cell, the search must reach both ways and still report the whole row.
  EXPECT_EQ(FmFindTableRowEndUrects(wp, &r->urects[1], &first, &last), 3);
  EXPECT_EQ(first, &r->urects[0]);
  EXPECT_EQ(last, &r->urects[2]);
  EXPECT_EQ(FmNextCellURect(wp, &r->urects[0]), &r->urects[1]);
  EXPECT_EQ(FmPreviousCellURect(wp, &r->urects[0]), nullptr);
  // Height rules: a fixed row never grows; a maximum grows up to it.
  auto* rs = WpBead<EdRowStartBead>(wp, row);
  rs->heightMode = 1;
  EXPECT_EQ(FmUrectHeightExpandable(wp, &r->urects[1], 100), 0);
  rs->heightMode = 3;
  // With a height of 500 in this mode, 400 is still accepted and 500 is refused, so the limit
  // itself counts as full.
  rs->height = 500;
  EXPECT_EQ(FmUrectHeightExpandable(wp, &r->urects[1], 400), 1);
  EXPECT_EQ(FmUrectHeightExpandable(wp, &r->urects[1], 500), 0);
  // Copies of the row after its last urect: exactly three, the originals untouched.
  FmURect* copies = FmReplicateUrects(wp, &r->urects[2], &r->urects[0], 4000, 3);
  ASSERT_NE(copies, nullptr);
  EXPECT_EQ(r->numURects, 6);
  // The copies follow the originals, so the first copy is at index 3 and carries the requested y
  // of 4000. Entries are indexed through the rect again, which holds even if the insertion moved
  // the array.
  EXPECT_EQ(r->urects[3].y, 4000);
  EXPECT_EQ(r->urects[0].y, 0);
  // The copy has a line array of its own, so cleaning one urect does not take the lines of the
  // other.
  EXPECT_NE(r->urects[3].lines, r->urects[0].lines);
  FmCleanPage(wp, &page);
}

TEST_F(LayoutTest, NeighbouringParagraphsShareOneBorderBox) {
  const std::string boxed =
      "<style \"Boxed\" parent \"Normal\" leftBorder:20:0:\"Black\" rightBorder:20:0:\"Black\" "
      "topBorder:20:0:\"Black\" bottomBorder:20:0:\"Black\" horizontalMargin:40 verticalMargin:40 >\n"
      "<style \"Ruled\" parent \"Boxed\" horizontalBorder:10:0:\"Black\" >\n";
  struct Case {
    const char* style;
    const char* between;
    bool merged, horizontal;
  } cases[] = {
      {"Boxed", "", true, false},
      {"Ruled", "", true, true},
      {"Boxed", "<page_break >\n", false, false},
  };
  // A merged pair shares one box: the first line has the top border and the second the bottom one.
  // With a break between them the first paragraph must close its own box.
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.style) + (k.between[0] ? " with a break" : ""));
    readFlow(std::string("<text \"first\">\n<para \"") + k.style + "\">\n" + k.between + "<text \"second\">\n<para \"" +
                 k.style + "\">\n",
             boxed);
    FmURect* u = layOut(6500);
    const FmLine* a = &u->lines[0];
    EXPECT_TRUE(hasKind(*a, FM_TOP_BRDR));
    EXPECT_TRUE(hasKind(*a, FM_LEFT_BRDR));
    EXPECT_EQ(hasKind(*a, FM_BOTTOM_BRDR), !k.merged);
    EXPECT_EQ(hasKind(*a, FM_HORIZ_BRDR), k.horizontal);
    // The pilcrow stays after the border gob that closes its line.
    EXPECT_EQ(a->gobs[a->numGobs - 1].kind, k.between[0] ? FM_PAGE_BRK : FM_PILCRO);
    if (k.merged) {
      ASSERT_EQ(u->numLines, 2);
      const FmLine* b = &u->lines[1];
      EXPECT_FALSE(hasKind(*b, FM_TOP_BRDR));
      EXPECT_TRUE(hasKind(*b, FM_BOTTOM_BRDR));
    } else {
      EXPECT_EQ(u->endStatus, FM_PG_BRK);  // the second box starts on the next page
    }
    // The next case reads another flow into the same wp, so this one's document has to go first.
    WpCleanDocStruct(wp);
  }
}

TEST_F(LayoutTest, ChangeBarsByTheChangeStateOfTheLinesBeads) {
  struct Case {
    // The states go to the two text beads in order. State 1 alone gives the add bar, 2 alone the
    // delete bar, both on one line the general bar, and a kind of -1 stands for no bar.
    int states[2];
    int kind;
  } cases[] = {{{1, 0}, FM_CHNG_ADD}, {{0, 2}, FM_CHNG_DEL}, {{1, 2}, FM_CHNG_BAR}, {{0, 0}, -1}};
  for (const Case& k : cases) {
    readFlow("<text \"inserted \">\n<text \"deleted\" bold>\n<para \"Normal\">\n");
    int t = 0;
    for (int i = wp->flowStart; i < wp->flowEnd; ++i)
      if (WpClassOf(wp, i) == ED_TEXT) wp->beads[i]->flags |= uint16_t(k.states[t++] << ED_CHANGE_SHIFT);
    FmURect* u = layOut(6500);
    const FmLine& l = u->lines[0];
    // The bar is expected as the last gob although it stands left of the text, so gob order here
    // is not order by x.
    const FmGob& last = l.gobs[l.numGobs - 1];
    if (k.kind < 0) {
      EXPECT_FALSE(hasKind(l, FM_CHNG_BAR) || hasKind(l, FM_CHNG_ADD) || hasKind(l, FM_CHNG_DEL));
    } else {
      EXPECT_EQ(last.kind, k.kind);
      EXPECT_GT(last.width, 0);
      EXPECT_LT(last.x, 1440);  // in the left margin
    }
    WpCleanDocStruct(wp);
  }
}

TEST_F(LayoutTest, FormatterAbortsEndTheOperationWithTheirMessage) {
  readFlow(para("one"));
  FmPage page{};
  FmRect* r = FmAddFlowRects(wp, &page, 1);
  FmURect* u = FmInsertURects(wp, r, 0, 1);  // the rect has no start: nothing to verify
  u->flags |= FM_URECT_DIRTY;
  // A plain try block is used because the message is checked too; the failure added after the call
  // catches a formatter that returns normally.
  try {
    FmFormatURect(wp, u);
    ADD_FAILURE() << "no abort";
  } catch (const WpAssertion& e) {
    EXPECT_STREQ(e.what(), "FmFormatURect: could not verify urect start");
  }
  // A zeroed line belongs to no urect, and formatting it must abort as well.
  FmLine lonely{};
  EXPECT_THROW(FmFormatLine(wp, &lonely), WpAssertion);
  FmCleanPage(wp, &page);
}
