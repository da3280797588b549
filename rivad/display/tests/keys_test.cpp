// Moving the cursor by keys over the pages in pixels.
#include "dscache.h"
#include "dscoords.h"
#include "dsfit.h"
#include "dshit.h"
#include "dskeys.h"
#include "dsscroll.h"
#include "fmutils.h"
#include "screenfixture.h"
#include "wpnotice.h"

namespace {

class KeysTest : public ScreenTest {
 protected:
  void at(int bead, int offset) {
    wp->selStart = wp->selEnd = {bead, offset};
    wp->stickyX = -1;
  }
  // The cursor's window x, from the gob that shows it.
  int cursorX() {
    FmGob* g = DsFindGobOfCursor(wp);
    if (!g) return -1;
    int x, y;
    DsScreenPosOfGob(wp, g, &x, &y);
    return x + (g->text ? DsGobCharsWidth(wp, g, 0, wp->selStart.offset - g->start.offset) : 0);
  }
  // The text of the cursor's line.
  std::string lineText() {
    FmGob* g = DsFindGobOfCursor(wp);
    std::string out;
    for (int i = 0; g && i < g->line->numGobs; ++i)
      if (g->line->gobs[i].kind == FM_TEXT && g->line->gobs[i].text) out += g->line->gobs[i].text;
    return out;
  }
};

const std::string kLong =
    "A long paragraph that wraps over several lines of the page, so that moving down from its first line lands in "
    "its second line at the same column and so on.";

TEST_F(KeysTest, DownKeepsTheColumnPastAShortLineAndSidewaysForgetsIt) {
  readFlow(para(kLong) + para("Hi.") + para(kLong), "", kLetter);
  show();
  redraw();
  const int first = textBead("A long"), shortBead = textBead("Hi.");
  at(first, 40);
  const int x0 = cursorX();
  DsMoveCursorDown1(wp);
  EXPECT_EQ(wp->selStart.bead, first);
  EXPECT_NEAR(cursorX(), x0, 8);
  // Down to the short line (the cursor at its end stands on its paragraph mark)
  // and on: back at the column it started from.
  for (int i = 0; i < 8 && wp->selStart.bead < shortBead; ++i) DsMoveCursorDown1(wp);
  ASSERT_EQ(lineText(), "Hi.");
  EXPECT_LT(cursorX(), x0 - 50);
  DsMoveCursorDown1(wp);
  EXPECT_GT(wp->selStart.bead, shortBead + 1);
  EXPECT_NEAR(cursorX(), x0, 8);
  const int kept = wp->stickyX;
  EXPECT_GE(kept, 0);
  DsMoveCursorRight1(wp);
  EXPECT_EQ(wp->stickyX, -1);
  // Up again from the first line of the document: no line, a bell, no move.
  at(first, 3);
  const int bells = WpUiNotesOf(wp).bells;
  DsMoveCursorUp1(wp);
  EXPECT_EQ(WpUiNotesOf(wp).bells, bells + 1);
  EXPECT_EQ(wp->selStart.bead, first);
  EXPECT_EQ(wp->selStart.offset, 3);
}

TEST_F(KeysTest, RightAndLeftStepOverBeadEnds) {
  readFlow(para("ab") + para("cd"), "", kLetter);
  show();
  redraw();
  const int ab = textBead("ab"), cd = textBead("cd");
  // After the last character is the paragraph mark: the next bead at offset 0.
  struct Step {
    bool right;
    int bead, offset;
  } steps[] = {{true, ab + 1, 0}, {true, cd, 0}, {true, cd, 1}, {false, cd, 0}, {false, ab + 1, 0}, {false, ab, 1}};
  at(ab, 1);
  for (const Step& s : steps) {
    if (s.right) DsMoveCursorRight1(wp);
    else DsMoveCursorLeft1(wp);
    EXPECT_EQ(wp->selStart.bead, s.bead) << s.right << " to " << s.bead << "," << s.offset;
    EXPECT_EQ(wp->selStart.offset, s.offset) << s.right << " to " << s.bead << "," << s.offset;
    EXPECT_TRUE(DsLocEqual(wp->selStart, wp->selEnd));
  }
}

TEST_F(KeysTest, UpFromAPagesFirstLineReachesThePreviousPageEvenWhenNotCached) {
  std::string flow;
  for (int i = 0; i < 60; ++i) flow += para("Line " + std::to_string(i) + " of the pages.");
  readFlow(flow, "", kLetter);
  show();
  ASSERT_GE(wp->numPages, 2);
  FmRect* second = FmFirstFlowRect(wp, &wp->pages[1]);
  ASSERT_TRUE(second);
  const WpLoc top = second->start;
  DsGotoPage(wp, 1);
  DsTossCache(wp);
  redraw();
  at(top.bead, 0);
  DsMoveCursorUp1(wp);
  FmRect* first = FmLastFlowRect(wp, &wp->pages[0]);
  ASSERT_TRUE(first);
  EXPECT_LT(wp->selStart.bead, top.bead);
  EXPECT_GE(wp->selStart.bead, first->end.bead - 2) << "the last line of page 1";
  DsMoveCursorDown1(wp);
  EXPECT_EQ(wp->selStart.bead, top.bead);
}

TEST_F(KeysTest, DownIntoATableLandsInTheCellUnderTheColumnAndOutOfItAfterIt) {
  auto row = [](int n) {
    return "<row_start>\n" + para(std::string(1, 'a').append(std::to_string(n))) + "<cell_end width:2000>\n" + para(std::string(1, 'b').append(std::to_string(n))) +
           "<cell_end width:2000>\n" + para(std::string(1, 'c').append(std::to_string(n))) + "<cell_end width:2000 lastCellInRow>\n";
  };
  readFlow(para("Before the table, a line long enough to reach the second column.") + row(1) + row(2) +
               para("After the table."),
           "", kLetter);
  show();
  redraw();
  const int before = textBead("Before"), b1 = textBead("b1");
  // Into the second column's cell: its left edge is 2000 mils from the table's.
  at(before, 0);
  const WpLoc b1Start{b1, 0};
  FmGob* b1Gob = DsFindGobOfLocation(wp, &b1Start);
  ASSERT_TRUE(b1Gob);
  int bx, by;
  DsScreenPosOfGob(wp, b1Gob, &bx, &by);
  // A place of the line above that lies over the second column.
  for (int o = 0; o < 60; ++o) {
    at(before, o);
    if (cursorX() >= bx + 2) break;
  }
  DsMoveCursorDown1(wp);
  EXPECT_EQ(wp->selStart.bead, b1);
  DsMoveCursorDown1(wp);
  EXPECT_EQ(wp->selStart.bead, textBead("b2"));
  DsMoveCursorDown1(wp);
  EXPECT_EQ(lineText(), "After the table.");
}

}  // namespace
