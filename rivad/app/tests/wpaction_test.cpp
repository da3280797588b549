// The action list's merging and its run, the selection's small operations and the
// attributes typing takes, on documents read from their text.
#include <gtest/gtest.h>

#include "layoutfixture.h"

#include "kvvalue.h"
#include "wpaction.h"
#include "wpapp.h"
#include "wpbead.h"
#include "wpmarks.h"
#include "wpnotice.h"
#include "wpresolve.h"
#include "wputils.h"

namespace {

// Each test loads a flow as text into the inherited `wp`, empties or sets the state it is about,
// then drives the action list, selection or typing calls directly. Item positions are bead numbers
// counted from `wp->flowStart`.
class ActionTest : public LayoutTest {
 protected:
  void SetUp() override {
    LayoutTest::SetUp();
    WpInstallActionList();
  }
  void TearDown() override {
    // The hook is a global, so one left by a test would still report waiting messages to the next.
    // Clearing it here also covers a test that stops at a failed ASSERT.
    WpHaveIncomingMessageHook = nullptr;
    LayoutTest::TearDown();
  }
  // A flow of n one-word paragraphs.
  void paragraphs(int n) {
    std::string flow;
    // The words are w0, w1 and so on. Each paragraph takes two beads, its text and then its
    // paragraph bead, so w0 is at `flowStart + 1` and w1 at `flowStart + 3`.
    for (int i = 0; i < n; ++i) flow += para(std::string(1, 'w').append(std::to_string(i)));
    readFlow(flow);
  }
  int count(int kind) const {
    int n = 0;
    for (const WpActionItem& i : WpPendingActionItems(wp)) n += i.kind == kind;
    return n;
  }
  // `bead` is where renumbering starts; 0 stands for the whole series.
  WpActionItem series(const char* name, int bead) {
    WpActionItem i{};
    i.kind = WP_ACT_SERIES;
    i.name = name;
    i.index = bead;
    return i;
  }
};

TEST_F(ActionTest, QueuingMergesEqualItemsAndSeriesKeepTheirEarliestPlace) {
  // 300 paragraphs give about 600 beads, which keeps offset 500 inside the flow.
  paragraphs(300);
  WpClearActionItems(wp);
  WpActionItem pages{};
  pages.kind = WP_ACT_PAGECOUNT;
  WpAddActionListItem(wp, pages);
  WpAddActionListItem(wp, pages);
  EXPECT_EQ(count(WP_ACT_PAGECOUNT), 1);

  const int late = wp->flowStart + 500, early = wp->flowStart + 200;
  WpAddActionListItem(wp, series("Figure", late));
  WpAddActionListItem(wp, series("Figure", early));
  ASSERT_EQ(count(WP_ACT_SERIES), 1);
  // Index 1, because the page count item was queued first. The reference is used only until the
  // next add; later checks fetch the item again.
  const WpActionItem& item = WpPendingActionItems(wp)[1];
  ASSERT_NE(WpGetNamedMark(wp, WpActionSeriesMark(item).c_str()), nullptr);
  // The second add moved the waiting item's mark from offset 500 back to 200 instead of queuing
  // another item.
  EXPECT_EQ(WpGetNamedMark(wp, WpActionSeriesMark(item).c_str())->loc.bead, early);
  EXPECT_EQ(item.sequence, 1);
  WpAddActionListItem(wp, series("Figure", 0));
  EXPECT_EQ(WpPendingActionItems(wp)[1].index, 0);  // the whole series now
  // A series item in front of the main flow is dropped.
  WpAddActionListItem(wp, series("Table", 1));
  EXPECT_EQ(count(WP_ACT_SERIES), 1);

  // Removing the last item starts the sequence numbers again.
  WpRmvActionListItem(wp, WpPendingActionItems(wp)[1]);
  WpRmvActionListItem(wp, pages);
  // The mark's name joins the series name and the sequence number, and it goes when its item is
  // removed.
  EXPECT_EQ(WpGetNamedMark(wp, "$$AL-Figure-1$$"), nullptr);
  EXPECT_FALSE(WpHaveActionItems(wp));
  WpAddActionListItem(wp, series("Figure", late));
  EXPECT_EQ(WpPendingActionItems(wp)[0].sequence, 1);
}

TEST_F(ActionTest, ALinkRefreshGivesWayToAWaitingMessageUnlessForced) {
  paragraphs(3);
  WpClearActionItems(wp);
  // Different mark names keep the two link items from merging.
  for (const char* mark : {"$$Poll_1$$", "$$Poll_2$$"}) {
    WpAddNamedMark(wp, mark, wp->flowStart + 1, 0);
    WpActionItem link{};
    link.kind = WP_ACT_LINK;
    link.name = mark;
    WpAddActionListItem(wp, link);
  }
  WpHaveIncomingMessageHook = [] { return 1; };
  WpRunActionList(wp, 1, 0);
  EXPECT_EQ(count(WP_ACT_LINK), 2);  // phase 1 runs no items
  // Unforced, the run refreshes the first link and then yields to the message, leaving one of two.
  WpRunActionList(wp, 2, 0);
  EXPECT_EQ(count(WP_ACT_LINK), 1);
  EXPECT_EQ(WpGetNamedMark(wp, "$$Poll_1$$"), nullptr);
  // The hook still reports a message, but the last argument forces the rest through.
  WpRunActionList(wp, 2, 1);
  EXPECT_EQ(count(WP_ACT_LINK), 0);
}

TEST_F(ActionTest, PageCountItemsSetTheVariableAndSeriesWaitWhileFieldCodesShow) {
  paragraphs(3);
  WpClearActionItems(wp);
  WpActionItem pages{};
  pages.kind = WP_ACT_PAGECOUNT;
  WpAddActionListItem(wp, pages);
  WpAddActionListItem(wp, series("Figure", wp->flowStart + 1));
  wp->showFieldMethods = true;
  // Even a forced run keeps the series item while `showFieldMethods` is set.
  WpRunActionList(wp, 2, 1);
  EXPECT_EQ(count(WP_ACT_PAGECOUNT), 0);
  EXPECT_EQ(count(WP_ACT_SERIES), 1);
  KelData n = WpGetSessionVar(wp, "PageCount$");
  EXPECT_TRUE(KvIsInt(n));
  WpFreeSessionVar(wp, n);
  wp->showFieldMethods = false;
  WpRunActionList(wp, 2, 1);
  EXPECT_EQ(count(WP_ACT_SERIES), 0);
}

TEST_F(ActionTest, ClearingASelectionKeepsTheCursorEnd) {
  paragraphs(8);
  const int b = wp->flowStart + 3;  // a text bead
  ASSERT_EQ(WpClassOf(wp, b), ED_TEXT);
  wp->selStart = {b, 1};
  // The selection runs from inside w1 to the start of w2; clearing must collapse both ends to `{b,
  // 1}`.
  wp->selEnd = {b + 2, 0};
  ASSERT_TRUE(WpHaveSelection(wp));
  WpClearSelection(wp);
  EXPECT_EQ(wp->selStart.bead, b);
  EXPECT_EQ(wp->selStart.offset, 1);
  EXPECT_EQ(wp->selEnd.bead, b);
  EXPECT_EQ(wp->selEnd.offset, 1);
}

TEST_F(ActionTest, TypingBetweenTwoTextsTakesTheWordItJoins) {
  struct Case {
    const char *before, *after;
    uint16_t want;
  };
  // The cursor is at the same place in both cases, so only the side holding the space decides:
  // after "bold " typing joins "italic", before " italic" it joins "bold".
  for (const Case& c : {Case{"bold ", "italic", WP_TF_ITALIC}, Case{"bold", " italic", WP_TF_BOLD}}) {
    readFlow(std::string("<text \"") + c.before + "\" bold>\n<text \"" + c.after + "\" italic>\n<para \"Normal\">\n");
    const int italic = wp->flowStart + 2;
    ASSERT_EQ(WpClassOf(wp, italic), ED_TEXT);
    WpSetUnaryCursor(wp, italic, 0, false);
    WpUpdateTypingAttrs(wp, 0);
    EXPECT_EQ(wp->typingAttrs.textFlags & (WP_TF_BOLD | WP_TF_ITALIC), c.want) << c.before << "|" << c.after;
    EXPECT_TRUE(WpAreTypingAttrsCurrent(wp));
    // An edit makes them stale.
    ++wp->changeCount;
    EXPECT_FALSE(WpAreTypingAttrsCurrent(wp));
    // The base class versions give the next case a fresh document without installing the action
    // list again.
    LayoutTest::TearDown();
    LayoutTest::SetUp();
  }
}

}  // namespace
