// Quick formatting of typing: the lines around the cursor re-laid on the page and
// its display copy and redrawn at once; idle-time repair then gives the layout a
// fresh one gives.
#include <cstring>
#include <string>
#include <vector>

#include "dspages.h"
#include "fmline.h"
#include "fmquick.h"
#include "pagefixture.h"
#include "wpbead.h"
#include "wpdelete.h"

namespace {

std::string lines(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += para("line " + std::to_string(i));
  return s;
}

std::string words(int n, const std::string& attrs = "") {
  std::string t;
  for (int i = 0; i < n; ++i) t += "word" + std::to_string(i) + " ";
  return para(t, attrs);
}

std::string textOf(const FmLine& l) {
  std::string s;
  for (int g = 0; g < l.numGobs; ++g)
    if (l.gobs[g].kind == FM_TEXT && l.gobs[g].text) s += l.gobs[g].text;
  return s;
}

}  // namespace

class QuickTest : public PageTest {
 protected:
  void TearDown() override {
    DsClearRecordedRedraws();
    PageTest::TearDown();
  }
  // The document laid out with its first pages on the screen.
  void show(const std::string& flow, int shown = 2, const std::string& lastSection = "",
            const std::string& afterFlow = "") {
    readFlow(flow, "", lastSection, afterFlow);
    for (int p = 0; p < shown; ++p) FmPageOnScreen(wp, p, true);
    format();
    DsClearRecordedRedraws();
  }
  // The text bead that begins with the text.
  int beadStarting(const char* text) const {
    for (int b = 1; b < wp->numBeads; ++b)
      if (WpClassOf(wp, b) == ED_TEXT && std::strncmp(EdBeadText(WpBead<EdTextBead>(wp, b)), text, std::strlen(text)) == 0)
        return b;
    return 0;
  }
  // The lines of the first display page that start in the bead, in order.
  std::vector<const FmLine*> shownLines(int bead) const {
    std::vector<const FmLine*> out;
    const FmPage* copy = DsDisplayPage(wp, 0);
    for (int r = 0; r < copy->numRects; ++r)
      for (int u = 0; u < copy->rects[r].numURects; ++u)
        for (int l = 0; l < copy->rects[r].urects[u].numLines; ++l)
          if (copy->rects[r].urects[u].lines[l].start.bead == bead) out.push_back(&copy->rects[r].urects[u].lines[l]);
    return out;
  }
  // Types the text at the location with quick formatting, as typing does.
  void typeQuick(WpLoc at, const char* text, int mode = 0) {
    wp->selStart = wp->selEnd = at;
    FmSetQuickFormatLocation(wp);
    WpInsertText(wp, text);
    wp->selStart = wp->selEnd = {at.bead, at.offset + int(std::strlen(text))};
    FmQuickFormat(wp, mode);
  }
  // Idle time until nothing is owed, then the layout compared with a fresh one.
  void repairAndCompare() {
    for (int i = 0; i < 100 && FmQuickPending(wp); ++i) FmDoQuickBackGroundWork(wp);
    EXPECT_FALSE(FmQuickPending(wp));
    for (int i = 0; i < 10000 && wp->layoutChanged; ++i) FmDoBackGroundWork(wp);
    expectFreshLayout();
  }
};

TEST_F(QuickTest, TypingShowsAtOnceAndIdleRepairGivesAFreshLayout) {
  withIncrementalSwitches([&](bool) {
    show(lines(3) + words(300) + lines(60));
    const int bead = beadStarting("word0");
    std::vector<const FmLine*> shown = shownLines(bead);
    ASSERT_GT(shown.size(), 4u);
    const WpLoc at{bead, shown[2]->start.offset + 12};
    typeQuick(at, "QQ");
    // The typed text is on the screen before any page is formatted again.
    shown = shownLines(bead);
    EXPECT_NE(textOf(*shown[2]).find("QQ"), std::string::npos) << textOf(*shown[2]);
    ASSERT_FALSE(DsRecordedRedraws().empty());
    EXPECT_LE(DsRecordedRedraws().size(), 4u);
    EXPECT_TRUE(wp->pages[0].flags & FM_PAGE_QUICKFORMATTED);
    EXPECT_TRUE(FmQuickPending(wp));
    EXPECT_TRUE(FmQuickDone(wp));
    EXPECT_TRUE(FmQuickLocations(wp).empty());
    repairAndCompare();
    EXPECT_FALSE(wp->pages[0].flags & FM_PAGE_QUICKFORMATTED);
    // A longer insertion that pushes text onto the next page.
    shown = shownLines(bead);
    typeQuick({bead, shown[1]->start.offset + 3}, "a much longer insertion that wraps onto another line and more of it");
    repairAndCompare();
  });
}

TEST_F(QuickTest, WhereReLayingStarts) {
  struct Case {
    const char* name;
    int mode;
    bool firstWord;  // typed in the first word of the cursor's line
    bool fromPrev;   // the first line redrawn is the one before the cursor's
  };
  const Case cases[] = {
      {"typing in the first word: the line before too", 0, true, true},
      {"typing later in the line: the line itself", 0, false, false},
      {"a new paragraph: the line before", 1, false, true},
      {"erase-backward: the line before", 2, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    show(lines(3) + words(300));
    const int bead = beadStarting("word0");
    std::vector<const FmLine*> shown = shownLines(bead);
    ASSERT_GT(shown.size(), 4u);
    const std::string prev = textOf(*shown[2]).substr(0, 8), own = textOf(*shown[3]).substr(0, 8);
    typeQuick({bead, shown[3]->start.offset + (c.firstWord ? 1 : 14)}, "z", c.mode);
    ASSERT_FALSE(DsRecordedRedraws().empty());
    EXPECT_EQ(DsRecordedRedraws()[0].text.substr(0, 8), c.fromPrev ? prev : own);
  }
}

TEST_F(QuickTest, AfterAPilcrowReLayingStartsAtTheCursorsLine) {
  show(lines(10));
  const int bead = beadStarting("line 5");
  typeQuick({bead, 1}, "z");
  ASSERT_FALSE(DsRecordedRedraws().empty());
  EXPECT_EQ(DsRecordedRedraws()[0].text, "lzine 5");
  repairAndCompare();
}

// The copy of a page on the screen refers to the beads the page does after an edit
// moves them, before anything is laid out again: quick formatting finds the
// cursor's line in the copy and re-lays the page's line of the same index.
TEST_F(QuickTest, ACopyOnTheScreenFollowsTheBeadsAnEditMoves) {
  show(lines(120));
  ASSERT_GT(wp->numPages, 1);
  WpLoc after{};
  EdInsertParagraph(wp, {beadStarting("line 5"), 2}, &after);
  auto ranges = [](const FmPage& page) {
    std::vector<int> out;
    for (int r = 0; r < page.numRects; ++r)
      for (int u = 0; u < page.rects[r].numURects; ++u)
        for (int l = 0; l < page.rects[r].urects[u].numLines; ++l) {
          const FmLine& line = page.rects[r].urects[u].lines[l];
          out.insert(out.end(), {line.start.bead, line.start.offset, line.end.bead, line.end.offset});
        }
    return out;
  };
  ASSERT_FALSE(ranges(wp->pages[1]).empty());
  EXPECT_EQ(ranges(*DsDisplayPage(wp, 1)), ranges(wp->pages[1]));
}

TEST_F(QuickTest, PlacesThatCannotBeReLaidAreSkipped) {
  show(lines(10));
  const int bead = beadStarting("line 5");
  // A page that is gone since the place was recorded.
  wp->selStart = wp->selEnd = {bead, 1};
  FmSetQuickFormatLocation(wp);
  ASSERT_EQ(FmQuickLocations(wp).size(), 1u);
  const FmQuickLocation q = FmQuickLocations(wp)[0];
  FmSetQuickFormatLocation(wp);
  const FmLine* line = shownLines(bead)[0];
  wp->selStart = wp->selEnd = {};
  FmSetQuickFormatLocation(wp);
  EXPECT_TRUE(FmQuickLocations(wp).empty()) << "no cursor, no place";
  FmSetQuickFormatInfo(wp, line, {bead, 1}, wp->numPages, q.rect, q.urect, q.line);
  FmQuickFormat(wp, 0);
  EXPECT_TRUE(DsRecordedRedraws().empty());
  // A page that is not on the screen.
  FmPageOnScreen(wp, 0, false);
  wp->selStart = wp->selEnd = {bead, 1};
  FmSetQuickFormatLocation(wp);
  EXPECT_TRUE(FmQuickLocations(wp).empty());
}

TEST_F(QuickTest, ACellLineThatGrowsTallerGrowsItsRow) {
  withIncrementalSwitches([&](bool) {
    const std::string row2 = "<row_start>\n" + para("c") + "<cell_end width:3000>\n" + para("d") +
                             "<cell_end width:3000 lastCellInRow>\n";
    show("<row_start>\n" + para("a") + "<cell_end width:3000>\n" + para("b") + "<cell_end width:3000 lastCellInRow>\n" +
         row2 + para("after"));
    const int a = beadStarting("a");
    const FmRect& before = DsDisplayPage(wp, 0)->rects[FmFirstFlowRectIndex(wp, DsDisplayPage(wp, 0))];
    ASSERT_GE(before.numURects, 4);
    const int cellHeight = before.urects[1].height, secondRowY = before.urects[2].y;
    // Enough text for a second line in the 3000-mil cell.
    typeQuick({a, 0}, "a good many more words that cannot fit on one line of the cell and ");
    const FmRect& after = DsDisplayPage(wp, 0)->rects[FmFirstFlowRectIndex(wp, DsDisplayPage(wp, 0))];
    ASSERT_GE(after.numURects, 4);
    const int grown = after.urects[1].height - cellHeight;
    EXPECT_GT(grown, 0) << "the row's other cell grows with it";
    EXPECT_EQ(after.urects[2].y - secondRowY, grown) << "the next row moves down as much";
    EXPECT_GE(after.urects[0].numLines, 2);
    repairAndCompare();
  });
}

TEST_F(QuickTest, AHeaderIsReLaidWhereItIsVisible) {
  show(lines(250), 5,
       "<section next_page pageWidth:8500 pageHeight:11000 leftMargin:1000 rightMargin:1000 topMargin:1000 "
       "bottomMargin:1000 oddHeader:Normal \"_KV_HF_H\">\n",
       "<start_hdrftr \"_KV_HF_H\">\n<text \"the head\">\n<para \"Normal\">\n<end_hdrftr>\n");
  ASSERT_GE(wp->numPages, 5);
  // The window shows the foot of page 1 and the head of page 2.
  DsSetWindow(wp, wp->pages[1].y + 9000, 3000);
  wp->selStart = wp->selEnd = {beadStarting("the head"), 4};
  FmSetQuickFormatLocation(wp);
  std::vector<int> pages;
  for (const FmQuickLocation& q : FmQuickLocations(wp)) pages.push_back(q.page);
  EXPECT_EQ(pages, (std::vector<int>{2}));
  // With the whole of pages 0 and 1 in the window, both of them.
  DsSetWindow(wp, 0, wp->pages[2].y);
  FmSetQuickFormatLocation(wp);
  pages.clear();
  for (const FmQuickLocation& q : FmQuickLocations(wp)) pages.push_back(q.page);
  EXPECT_EQ(pages, (std::vector<int>{0, 1}));
  WpInsertText(wp, "Q");
  FmQuickFormat(wp, 0);
  ASSERT_EQ(DsRecordedRedraws().size(), 2u);
  EXPECT_EQ(DsRecordedRedraws()[0].text, "the Qhead");
  repairAndCompare();
}

TEST_F(QuickTest, IncrementalQuickFormat) {
  struct Case {
    const char* name;
    bool twoBeads;  // the selection spans two beads
    bool owesIdle;  // the page is left for idle-time repair
  };
  const Case cases[] = {
      {"a character that leaves the lines as they were", false, false},
      {"a selection spanning two beads never stays quick", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    withIncrementalSwitches([&](bool) {
      gIncrementalQuickFormat = true;
      show(lines(40));
      // Typed into a short paragraph: its line ends where it did.
      const int bead = beadStarting("line 5");
      const WpLoc at{bead, 2};
      wp->selStart = at;
      wp->selEnd = c.twoBeads ? WpLoc{bead + 1, 0} : at;
      FmSetQuickFormatLocation(wp);
      wp->selEnd = at;
      WpInsertText(wp, "Q");
      wp->selStart = wp->selEnd = {bead, at.offset + 1};
      FmIncrementalQuickFormat(wp, 0, 1, 3);
      ASSERT_EQ(shownLines(bead).size(), 1u);
      EXPECT_EQ(textOf(*shownLines(bead)[0]), "liQne 5");
      EXPECT_EQ(bool(wp->pages[0].flags & FM_PAGE_QUICKFORMATTED), c.owesIdle);
      EXPECT_EQ(FmQuickPending(wp), c.owesIdle);
      EXPECT_TRUE(FmQuickDone(wp));
      repairAndCompare();
      gIncrementalQuickFormat = false;
    });
  }
}

TEST_F(QuickTest, WhatComesBeforeALineIsMarkedDirty) {
  show(words(2500));
  ASSERT_GE(wp->numPages, 2);
  FmRect* first = FmFirstFlowRect(wp, &wp->pages[1]);
  ASSERT_GT(first->numURects, 0);
  ASSERT_GT(first->urects[0].numLines, 1);
  // A line with a line before it: that line.
  FmLine* second = &first->urects[0].lines[1];
  EXPECT_EQ(FmDirtyPrecedingData(wp, second), 1);
  EXPECT_TRUE(FmLineIsDirty(wp, &first->urects[0].lines[0]));
  // The first line of a page: the end of the page before.
  FmRect* before = FmLastFlowRect(wp, &wp->pages[0]);
  ASSERT_FALSE(FmRectDirty(before));
  EXPECT_EQ(FmDirtyPrecedingData(wp, &first->urects[0].lines[0]), 1);
  EXPECT_TRUE(FmRectDirty(before));
  // Nothing before the document's first line.
  FmRect* top = FmFirstFlowRect(wp, &wp->pages[0]);
  EXPECT_EQ(FmDirtyPrecedingData(wp, &top->urects[0].lines[0]), 0);
}

TEST_F(QuickTest, ErasingBackwardInACellBlanksTheLinesBelowTheCellsNewLastLine) {
  withIncrementalSwitches([&](bool) {
    show("<row_start>\n" + words(30) + "<cell_end width:3000>\n" + para("b") +
         "<cell_end width:3000 lastCellInRow>\n" + para("after"));
    const int bead = beadStarting("word0");
    std::vector<const FmLine*> shown = shownLines(bead);
    ASSERT_GE(shown.size(), 4u);
    // The cursor in the second line; erasing back to the start of the first word
    // of the last line but one leaves the cell two lines.
    const int from = shown[1]->start.offset + 3, to = shown[shown.size() - 1]->start.offset;
    const int linesBefore = int(shown.size());
    wp->selStart = wp->selEnd = {bead, to};
    FmSetQuickFormatLocation(wp);
    EdDelete(wp, {{bead, from}, {bead, to}});
    wp->selStart = wp->selEnd = {bead, from};
    FmQuickFormat(wp, 2);
    int erased = 0;
    for (const DsLineRedraw& r : DsRecordedRedraws()) erased += r.text == "(erased)";
    EXPECT_GE(erased, 1);
    EXPECT_LT(int(shownLines(bead).size()), linesBefore);
    repairAndCompare();
  });
}

TEST_F(QuickTest, IdleRepairLeavesWhatTheQuickFormatSettled) {
  struct Case {
    const char* name;
    int paragraphs;  // short one-line paragraphs before the typed one
    const char* typed;
    bool settled;  // nothing on the page is left dirty, so idle time re-lays nothing
  };
  const Case cases[] = {
      {"a character in a one-line paragraph", 40, "Q", true},
      {"a word that wraps the paragraph onto a second line",
       40,
       " and enough further words to fill the whole of the line, and then a good many more of them after that, "
       "so that they wrap onto the next one",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    show(lines(c.paragraphs));
    const int bead = beadStarting("line 5");
    typeQuick({bead, 4}, c.typed);
    FmPage* page = &wp->pages[0];
    EXPECT_EQ(FmPageNeedsReformat(wp, page, 1) == 0, c.settled);
    if (c.settled) {
      for (int r = 0; r < page->numRects; ++r) {
        EXPECT_FALSE(FmRectDirty(&page->rects[r]));
        EXPECT_FALSE(FmRectDirty(&DsDisplayPage(wp, 0)->rects[r])) << "the display copy too";
      }
    }
    // A mark on a gob away from the typing, in the display's word a re-laid gob
    // never keeps.
    auto farGob = [&]() -> FmGob& {
      FmRect* flow = FmFirstFlowRect(wp, &wp->pages[0]);
      for (int u = 0; u < flow->numURects; ++u)
        for (int l = 0; l < flow->urects[u].numLines; ++l)
          if (flow->urects[u].lines[l].start.bead == beadStarting("line 30")) return flow->urects[u].lines[l].gobs[0];
      return flow->urects[0].lines[0].gobs[0];
    };
    farGob().dsWord = 77;
    FmDoQuickBackGroundWork(wp);
    EXPECT_FALSE(FmQuickPending(wp));
    EXPECT_FALSE(wp->pages[0].flags & FM_PAGE_QUICKFORMATTED);
    EXPECT_EQ(farGob().dsWord == 77, c.settled);
    farGob().dsWord = 0;
    repairAndCompare();
  }
}
