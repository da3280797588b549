// Presses, drags and releases in the window make legal selections: the drag
// threshold, the margin's lines, paragraphs and rows, words on a double click, a
// form's double-click macro, a strictly locked form, and the primary selection
// offered while a selection is shown.
#include "screenfixture.h"

#include <cstring>

#include "dscoords.h"
#include "dscursor.h"
#include "kvselection.h"
#include "wpapp.h"
#include "wpclip.h"
#include "wpcopy.h"
#include "wppara.h"
#include "wpcursor.h"
#include "wpevent.h"
#include "wpidle.h"
#include "wpmain.h"
#include "wpnotice.h"
#include "wptable.h"

namespace {

std::vector<std::string> gMacroCalls;

class PressTest : public ScreenTest {
 protected:
  void TearDown() override {
    WpMacroSecurityForbiddenHook = nullptr;
    WpFormMacroCallHook = nullptr;
    ScreenTest::TearDown();
  }
  // Window point of a place in a text bead: its gob's left edge, a few pixels down.
  void pointOf(WpLoc at, int* x, int* y) {
    FmLine* line = DsLineInDocFromLocation(wp, at, false, nullptr);
    ASSERT_TRUE(line && line->numGobs);
    const FmGob* g = nullptr;
    for (int i = 0; i < line->numGobs && !g; ++i)
      if (line->gobs[i].kind == FM_TEXT && line->gobs[i].start.bead == at.bead) g = &line->gobs[i];
    ASSERT_TRUE(g);
    DsScreenPosOfGob(wp, const_cast<FmGob*>(g), x, y);
    *y += g->height / 2;
  }
  void press(int x, int y, bool dbl = false) {
    WpAppOf(wp).loop.lastPressDouble = dbl;
    WpButtonDown(wp, x, y, 0);
  }
  void click(int x, int y, bool dbl = false) {
    press(x, y, dbl);
    WpButtonUp(wp, x, y, 0);
  }
  std::string selected() const {
    return std::to_string(wp->selStart.bead) + ":" + std::to_string(wp->selStart.offset) + "-" +
           std::to_string(wp->selEnd.bead) + ":" + std::to_string(wp->selEnd.offset);
  }
  static std::string range(WpLoc a, WpLoc b) {
    return std::to_string(a.bead) + ":" + std::to_string(a.offset) + "-" + std::to_string(b.bead) + ":" +
           std::to_string(b.offset);
  }
};

TEST_F(PressTest, APlainPressBecomesADragOnlyPastTheThreshold) {
  readFlow(para("alpha beta gamma delta"), "", kLetter);
  show();
  redraw();
  const int b = textBead("alpha");
  int x = 0, y = 0;
  pointOf({b, 0}, &x, &y);
  struct Case {
    int dx, dy;
    bool selects;
  } cases[] = {{2, 2, false}, {2, -2, false}, {40, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
    press(x + 1, y);
    const WpLoc pressed = wp->selStart;
    WpMouseDrag(wp, x + 1 + c.dx, y + c.dy, 0, 0);
    WpButtonUp(wp, x + 1 + c.dx, y + c.dy, 0);
    EXPECT_EQ(WpHaveSelection(wp) != 0, c.selects) << selected();
    EXPECT_EQ(wp->selStart.bead, pressed.bead);
    // The release leaves the anchor where the selection now is.
    EXPECT_EQ(range(wp->selAnchor.start, wp->selAnchor.end), selected());
  }
}

TEST_F(PressTest, TheMarginSelectsTheLineAndADoubleClickTheParagraphOrTheWord) {
  readFlow(para("first paragraph here") + para("second one"), "", kLetter);
  show();
  redraw();
  const int b = textBead("first");
  int x = 0, y = 0;
  pointOf({b, 0}, &x, &y);
  WpRange para{};
  ASSERT_TRUE(WpFindRangeOfPara(wp, b, &para));
  FmLine* line = DsLineInDocFromLocation(wp, {b, 0}, false, nullptr);
  ASSERT_TRUE(line);
  const int margin = DsLeftScreenExtentOfLine(wp, line) - 10;
  click(margin, y);
  EXPECT_EQ(wp->selStart.bead, line->start.bead);
  EXPECT_TRUE(WpHaveSelection(wp)) << "the line";
  click(margin, y, true);
  EXPECT_EQ(wp->selStart.bead, para.start.bead);
  EXPECT_GE(wp->selEnd.bead, b) << "the paragraph";
  // A double click in the text: the word.
  int wx = 0, wy = 0;
  pointOf({b, 0}, &wx, &wy);
  click(wx + 3, wy, true);
  EXPECT_EQ(selected(), range({b, 0}, {b, 5}));
}

// A table with cells a, b (unlocked) and c; cell a runs a macro on a double click.
class FormPressTest : public PressTest {
 protected:
  int ceA = 0, ceB = 0;
  void SetUp() override {
    PressTest::SetUp();
    const std::string cell = "<cell_end width:2000>\n";
    readFlow(para("Before.") + "<row_start>\n" + para("a1") + "<cell_end width:2000 locked>\n" + para("b1") + cell +
                 para("c1") + "<cell_end width:2000 locked lastCellInRow>\n" + para("After."),
             "", kLetter);
    show();
    redraw();
    ceA = WpCellOfBead(wp, textBead("a1"));
    ceB = WpCellOfBead(wp, textBead("b1"));
  }
};

TEST_F(FormPressTest, ADoubleClickRunsTheCellsMacroWhenSecurityAllowsIt) {
  wp->selStart = wp->selEnd = {textBead("a1"), 0};
  WpSetCellDblClickMacro(wp, "OnDouble");
  wp->formMode = true;
  gMacroCalls.clear();
  WpFormMacroCallHook = [](const char* m, int bead, const char*, KelData*) {
    gMacroCalls.push_back(std::string(m) + " " + std::to_string(bead));
    return 0;
  };
  int x = 0, y = 0;
  pointOf({textBead("a1"), 0}, &x, &y);
  // No security answer from the host: nothing runs, and nothing else happens.
  const std::string before = selected();
  click(x + 2, y, true);
  EXPECT_TRUE(gMacroCalls.empty());
  EXPECT_EQ(selected(), before);
  WpMacroSecurityForbiddenHook = [](const char*) { return 0; };
  click(x + 2, y, true);
  EXPECT_EQ(gMacroCalls, std::vector<std::string>{"OnDouble " + std::to_string(ceA)});
  // A single click in the locked cell: the cursor goes to the unlocked one.
  click(x + 2, y);
  EXPECT_EQ(WpCellOfBead(wp, wp->selStart.bead), ceB) << selected() << " a1 " << textBead("a1") << " ceA " << ceA
                                                      << " locked " << int(WpBead<EdCellEndBead>(wp, ceA)->cellFlags);
  wp->formMode = false;
}

TEST_F(FormPressTest, AStrictlyLockedFormTakesAClickOutsideIntoTheNextEntryArea) {
  wp->formMode = wp->strictFormLocking = true;
  int x = 0, y = 0;
  pointOf({textBead("Before."), 0}, &x, &y);
  click(x + 2, y);
  EXPECT_EQ(WpCellOfBead(wp, wp->selStart.bead), ceB);
  EXPECT_FALSE(WpHaveSelection(wp));
  // After the form: none follows, so the one before.
  pointOf({textBead("After."), 0}, &x, &y);
  click(x + 2, y);
  EXPECT_EQ(WpCellOfBead(wp, wp->selStart.bead), ceB);
  wp->formMode = wp->strictFormLocking = false;
}

// Other programs can ask for what is selected while it is shown.
TEST_F(PressTest, ASelectionIsOfferedAsThePrimarySelection) {
  readFlow(para("offered words"), "", kLetter);
  show();
  redraw();
  const int b = textBead("offered");
  WpSendNecessaryPokes(wp);
  EXPECT_FALSE(KvIAmSelectionOwner(0, WpSelectionWindow(wp))) << "a plain cursor offers nothing";
  wp->selStart = {b, 0};
  wp->selEnd = {b, 7};
  WpSendNecessaryPokes(wp);
  EXPECT_TRUE(KvIAmSelectionOwner(0, WpSelectionWindow(wp)));
  KvClearSelection(WpSelectionWindow(wp), 0);
  WpClearCopyBuffer(wp, WP_COPY_PRIMARY);
}

}  // namespace
