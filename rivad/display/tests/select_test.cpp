// Growing and shrinking the selection by keys.
#include "dsselect.h"
#include "screenfixture.h"
#include "wpnav.h"
#include "wpnotice.h"
#include "wptable.h"

namespace {

class SelectTest : public ScreenTest {
 protected:
  void at(int bead, int offset) {
    wp->selStart = wp->selEnd = {bead, offset};
    wp->selColumns = 0;
    wp->selAnchor = {};
  }
  static std::string row(int n) {
    return "<row_start>\n" + para(std::string(1, 'a').append(std::to_string(n))) + "<cell_end width:2000>\n" + para(std::string(1, 'b').append(std::to_string(n))) +
           "<cell_end width:2000>\n" + para(std::string(1, 'c').append(std::to_string(n))) + "<cell_end width:2000 lastCellInRow>\n";
  }
};

TEST_F(SelectTest, TheAnchorStaysWhileTheOtherEndMoves) {
  readFlow(para("abcdef") + para("second line") + para("third"), "", kLetter);
  show();
  const int b = textBead("abcdef");
  at(b, 2);
  DsSelectRight(wp, false);
  EXPECT_EQ(wp->selAnchor.start.offset, 2);
  EXPECT_EQ(wp->selStart.offset, 2);
  EXPECT_EQ(wp->selEnd.offset, 3);
  DsSelectRight(wp, false);
  EXPECT_EQ(wp->selEnd.offset, 4);
  // Back: the start is the anchor, so the end moves back.
  DsSelectLeft(wp, false);
  EXPECT_EQ(wp->selStart.offset, 2);
  EXPECT_EQ(wp->selEnd.offset, 3);
  // Up to the text's end: the end is kept as the end of the bead, not offset 0 of
  // the next.
  at(b, 5);
  DsSelectRight(wp, false);
  EXPECT_EQ(wp->selEnd.bead, b);
  EXPECT_EQ(wp->selEnd.offset, 6);
  // A line down from the start of the text: into the second paragraph.
  at(b, 0);
  DsSelectDown(wp, false);
  EXPECT_EQ(wp->selStart.bead, b);
  EXPECT_GT(wp->selEnd.bead, b);
  DsSelectUp(wp, false);
  EXPECT_EQ(wp->selEnd.bead, b);
  EXPECT_EQ(wp->selStart.offset, 0);
}

TEST_F(SelectTest, CrossingACellEdgeSelectsABlockThatGrowsAndShrinksByColumns) {
  readFlow(para("Before.") + row(1) + row(2) + para("After."), "", kLetter);
  show();
  const int a1 = textBead("a1"), b1 = textBead("b1");
  at(a1, 1);
  DsSelectRight(wp, false);  // a1 whole, within the cell
  EXPECT_EQ(wp->selColumns, 0);
  DsSelectRight(wp, false);  // onto the cell's end
  for (int i = 0; i < 4 && wp->selColumns == 0; ++i) DsSelectRight(wp, false);
  EXPECT_EQ(wp->selColumns, 2);
  EXPECT_EQ(WpCellOfBead(wp, wp->selEnd.bead), WpCellOfBead(wp, b1));
  int first = 0, last = 0;
  WpFindBeadsOfCell(wp, a1, &first, &last);
  EXPECT_EQ(wp->selStart.bead, first);
  EXPECT_EQ(wp->selStart.offset, 0);
  DsSelectLeft(wp, false);
  EXPECT_EQ(wp->selColumns, 1);
  // A one-column block in column 0 grows no further left.
  const int bells = WpUiNotesOf(wp).bells;
  const WpRange before{wp->selStart, wp->selEnd};
  DsSelectLeft(wp, false);
  EXPECT_EQ(WpUiNotesOf(wp).bells, bells + 1);
  EXPECT_EQ(wp->selStart.bead, before.start.bead);
  EXPECT_EQ(wp->selEnd.bead, before.end.bead);
  EXPECT_EQ(wp->selColumns, 1);
}

}  // namespace
