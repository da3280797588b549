// Scrolling: what stays visible is copied, the uncovered band drawn, and the
// window always shows what a full redraw at the new origin shows.
#include "dscoords.h"
#include "dshit.h"
#include "dsscroll.h"
#include "dsupdate.h"
#include "dswindow.h"
#include "fmlookup.h"
#include "screenfixture.h"
#include "wpbead.h"

namespace {

// Builds one text bead and one paragraph mark per paragraph. The paragraph number goes into each
// word ("Paragraph 7 w7a w7b" up to "w7t"), so no two paragraphs read alike and rows copied to the
// wrong place show up as differing pixels.
std::string text(int paragraphs) {
  std::string flow;
  for (int i = 0; i < paragraphs; ++i) {
    std::string t = "Paragraph " + std::to_string(i);
    for (int w = 0; w < 20; ++w) t += " w" + std::to_string(i) + char('a' + w);
    flow += "<text \"" + t + ".\">\n<para \"Normal\" lineSpacingMode2:5 lineSpacingCountHeight:240>\n";
  }
  return flow;
}

class ScrollTest : public ScreenTest {
 protected:
  // Runs even when a failed assertion ends a test early, so a watch left on does not carry over
  // into the next test.
  void TearDown() override {
    DsWatchAreas(false);
    ScreenTest::TearDown();
  }
  // The grab has to come before the redraw, which paints over what the scroll left in the window.
  // Colour bytes are counted, not pixels, so one wrong pixel can add up to three. The window is
  // left fully redrawn, a fresh start for the next scroll.
  void expectLikeARedraw(const std::string& what) {
    const Picture now = grab();
    const Picture full = redraw();
    int differ = 0;
    for (size_t i = 0; i < now.rgb.size() && i < full.rgb.size(); ++i) differ += now.rgb[i] != full.rgb[i];
    EXPECT_EQ(differ, 0) << what;
  }
};

TEST_F(ScrollTest, AShortScrollCopiesTheRestAndDrawsOnlyTheBand) {
  readFlow(text(120), "", kLetter);
  show();
  redraw();
  const int top = ds().viewTop;
  DsWatchAreas(true);
  DsScrollVertical(wp, top + 100, 1);
  EXPECT_EQ(ds().viewTop, top + 100);
  EXPECT_EQ(wp->stickyX, -1);
  DsWatchAreas(false);
  expectLikeARedraw("down by 100");
  DsScrollVertical(wp, ds().viewTop - 37, 1);
  expectLikeARedraw("up by 37");
  DsScrollHorizontal(wp, ds().viewLeft + 30, 1);
  expectLikeARedraw("right by 30");
  // A whole window or more draws it all again; the range holds the origin.
  DsScrollVertical(wp, ds().viewTop + 5000, 1);
  expectLikeARedraw("down by more than a window");
  // Far above the document, so the origin stops at the low end of the range: -12, the strip of
  // desk above page 1.
  DsScrollVertical(wp, -100000, 1);
  int lo, hi;
  DsVerticalRange(wp, &lo, &hi);
  EXPECT_EQ(ds().viewTop, lo);
  EXPECT_EQ(lo, -12);
}

TEST_F(ScrollTest, ScrollRequestsAndTheirSteps) {
  readFlow(text(120), "", kLetter);
  show();
  redraw();
  // The expected steps are in pixels: 15 and 25 for the small ones, and 900, the window's height,
  // for a screenful.
  struct Case {
    WpScrollRequest r;
    int dy, dx;
  } cases[] = {{{0, 1, 0, 0}, 15, 0}, {{0, 2, 0, 0}, -15, 0}, {{0, 3, 0, 0}, 900, 0}, {{0, 4, 0, 0}, -900, 0},
               {{1, 0, 0, 0}, 0, 25}, {{2, 0, 0, 0}, 0, -25}};
  for (const Case& c : cases) {
    const int y0 = ds().viewTop, x0 = ds().viewLeft;
    ASSERT_TRUE(WpScrollEvent(wp, &c.r));
    int lo, hi;
    DsVerticalRange(wp, &lo, &hi);
    // The step is clamped to the range, so a case still holds where the document's edge cuts it
    // short.
    EXPECT_EQ(ds().viewTop, std::max(lo, std::min(hi, y0 + c.dy))) << c.r.vAction;
    DsHorizontalRange(wp, &lo, &hi);
    EXPECT_EQ(ds().viewLeft, std::max(lo, std::min(hi, x0 + c.dx))) << c.r.hAction;
  }
  // The position counts from the page's corner, and the desk margin is taken off: 300 gives a top
  // of 288, and 0 gives a left of -20.
  const WpScrollRequest to{5, 5, 0, 300};
  ASSERT_TRUE(WpScrollEvent(wp, &to));
  EXPECT_EQ(ds().viewTop, 300 - 12);
  EXPECT_EQ(ds().viewLeft, -20);
  // An action nobody knows moves nothing.
  const WpScrollRequest bad{0, 9, 0, 0};
  EXPECT_FALSE(WpScrollEvent(wp, &bad));
  EXPECT_EQ(ds().viewTop, 300 - 12);
  expectLikeARedraw("after the requests");
}

TEST_F(ScrollTest, PageDownKeepsACutLineWholeAndGoingToAPageHasLimits) {
  readFlow(text(120), "", kLetter);
  show();
  redraw();
  // The first document row below the window: -12 + 900 = 888. Page 2 starts at 825 + 12 = 837, so
  // its lines are the ones searched below.
  const int bottom = ds().viewTop + ds().winHeight;
  DsNextScreen(wp);
  // The first row of the new screen is the top of a line that the old bottom cut,
  // or the old bottom itself.
  EXPECT_LE(ds().viewTop, bottom);
  EXPECT_GT(ds().viewTop, bottom - 40);
  bool cut = false;
  FmPage* page = DsPageFromFmPage(wp, &wp->pages[1]);
  // Without a cached page the loop is skipped, and only a top equal to the old bottom passes.
  for (int r = 0; page && r < page->numRects; ++r)
    for (int u = 0; u < page->rects[r].numURects; ++u)
      for (int l = 0; l < page->rects[r].urects[u].numLines; ++l) {
        const FmLine& line = page->rects[r].urects[u].lines[l];
        for (int g = 0; g < line.numGobs; ++g) cut |= line.gobs[g].y == ds().viewTop;
      }
  EXPECT_TRUE(cut || ds().viewTop == bottom);
  expectLikeARedraw("page down");
  DsPrevScreen(wp);
  EXPECT_LT(ds().viewTop, bottom);
  expectLikeARedraw("page up");
  DsGotoPage(wp, 1000);
  int lo, hi;
  DsVerticalRange(wp, &lo, &hi);
  // The last page's top with 12 pixels of desk above it, unless the range ends sooner.
  EXPECT_EQ(ds().viewTop, std::min(hi, DsMilsToPixY(wp, wp->pages[wp->numPages - 1].y) - 12));
  EXPECT_GT(ds().viewTop, DsMilsToPixY(wp, wp->pages[wp->numPages - 2].y));
  DsGotoPage(wp, -3);
  EXPECT_EQ(ds().viewTop, -12);
  expectLikeARedraw("back on the first page");
}

TEST_F(ScrollTest, ALocationBelowTheWindowIsCentredAndOneFarRightIsBroughtAnInchIn) {
  readFlow(text(120), "", kLetter);
  show();
  redraw();
  const int b = textBead("Paragraph 60 ");
  ASSERT_TRUE(b);
  DsScrollToLocation(wp, {b, 0});
  FmLine* line = FmQuickLineFromLocation(wp, {b, 0});
  ASSERT_TRUE(line);
  // The height is the difference of the two converted edges, so it agrees with the rounding of
  // each.
  const int top = DsMilsToPixY(wp, line->y), h = DsMilsToPixY(wp, line->y + line->height) - top;
  EXPECT_NEAR(ds().viewTop, top + h / 2 - ds().winHeight / 2, 1);
  expectLikeARedraw("centred");
  // Already visible: nothing moves.
  const int y = ds().viewTop;
  DsScrollToLocation(wp, {b, 3});
  EXPECT_EQ(ds().viewTop, y);
  // A narrow window: a place right of it comes in by one inch.
  ds().winWidth = 200;
  DsScrollToLocation(wp, {b, 60});
  const WpLoc far{b, 60};
  // An inch is 75 pixels at this zoom, so the place lands at 200 - 75 = 125. Character 60 has to
  // lie on the paragraph's first line, because x is measured in that line.
  EXPECT_EQ(DsScreenXInFmLineFromLocation(wp, line, &far), ds().winWidth - DsMilsToPixX(wp, 1000));
}

}  // namespace
