// The page cache: its limit, what it keeps, and exposes between pages.
#include <set>

#include "dscoords.h"
#include "dsdraw.h"
#include "ofruntime.h"
#include "screenfixture.h"

namespace {


std::string pages(int n) {
  std::string flow;
  for (int i = 0; i < n; ++i) flow += para("Page " + std::to_string(i)) + (i + 1 < n ? "<page_break>\n" : "");
  return flow;
}

}  // namespace

TEST(DisplayCacheLimit, FromTheProfileKey) {
  const struct {
    const char* value;
    int limit;
  } cases[] = {{nullptr, 4}, {"0", 4}, {"3", 4}, {"4", 4}, {"17", 17}, {"1000", 1000}, {"5000", 1000}, {"-2", -1}};
  for (const auto& c : cases) {
    UPSetByName("wpDsCacheSize", c.value);
    DsReadCacheLimit();
    EXPECT_EQ(DsCacheLimit(), c.limit) << (c.value ? c.value : "absent");
  }
  UPSetByName("wpDsCacheSize", nullptr);
  DsReadCacheLimit();
}

class CacheTest : public ScreenTest {
 protected:
  void TearDown() override {
    UPSetByName("wpDsCacheSize", nullptr);
    DsReadCacheLimit();
    ScreenTest::TearDown();
  }
  std::set<int> cached() {
    std::set<int> out;
    for (int i = 0; i < ds().dispPageCount; ++i) out.insert(ds().dispPages[i].pageNum);
    return out;
  }
  // Every page through the cache, from the first.
  void visitAll() {
    for (int i = 0; i < wp->numPages; ++i) ASSERT_NE(DsPageFromFmPage(wp, &wp->pages[i]), nullptr) << i;
  }
};

TEST_F(CacheTest, FourPagesBesidesThoseThatMustStay) {
  readFlow(pages(12), "", kLetter);
  show();
  ASSERT_EQ(wp->numPages, 12);
  // The window over page 5.
  DsScrollVertical(wp, DsMilsToPixY(wp, wp->pages[5].y) + 100, 0);
  visitAll();
  // Kept: the pages on the screen, their neighbours, the first and the last; the
  // newest page went in after the trimming.
  std::set<int> must{0, 11};
  for (int i = 0; i < wp->numPages; ++i)
    if (FmPageOnScreen(wp, &wp->pages[i])) must.insert({i - 1, i, i + 1});
  const std::set<int> have = cached();
  for (int n : must) EXPECT_TRUE(have.count(n)) << n;
  EXPECT_LE(have.size(), std::max<size_t>(4, must.size()) + 1);
  EXPECT_GT(have.size(), 3u);
  // Every cached copy is in pixels and points back at itself.
  for (int i = 0; i < ds().dispPageCount; ++i) {
    const FmPage& p = ds().dispPages[i];
    EXPECT_EQ(p.pageWidth, 637);
    for (int r = 0; r < p.numRects; ++r) EXPECT_EQ(p.rects[r].page, &p);
  }
}

TEST_F(CacheTest, NoLimitAndNoEvictionWhileTheButtonIsDown) {
  readFlow(pages(10), "", kLetter);
  show();
  DsScrollVertical(wp, DsMilsToPixY(wp, wp->pages[4].y), 0);
  ds().buttonDown = true;
  visitAll();
  EXPECT_EQ(ds().dispPageCount, 10);
  // Released, the next page added trims the cache again.
  ds().buttonDown = false;
  DsTossCache(wp);
  visitAll();
  EXPECT_LT(ds().dispPageCount, 10);
  // A negative limit keeps everything, and every page may enter.
  UPSetByName("wpDsCacheSize", "-1");
  DsReadCacheLimit();
  DsTossCache(wp);
  visitAll();
  EXPECT_EQ(ds().dispPageCount, 10);
  EXPECT_TRUE(FmPageCanBeCached(wp, &wp->pages[8]));
}

TEST_F(CacheTest, AnExposeInTheGapBetweenPagesDrawsOnlyDesk) {
  readFlow(pages(3), "", kLetter);
  show();
  DsRedrawScreen(wp);
  // Ink over the gap first: the expose erases it and draws the desk alone.
  const int bottom = wp->display->dispPages[0].pageHeight - ds().viewTop;
  const int gap = DsMilsToPixY(wp, wp->pageGap);
  DsDrawLinePixelScreen(wp, 0, bottom, kWidth - 1, bottom, gap, WpPixelFromCMYK(wp, 0, 0, 0, 255));
  DsExpose(wp, 0, bottom + 3, kWidth, gap - 3, nullptr);
  const Picture p = grab();
  for (int y = bottom + 3; y < bottom + gap; ++y)
    for (int x = 0; x < kWidth; x += 7) ASSERT_EQ(p.at(x, y), kDesk) << x << "," << y;
  // The shadow rows above it were not part of the expose.
  EXPECT_EQ(p.at(300, bottom), kBlack);
}

TEST_F(CacheTest, PagesFreedFromTheEndAreErasedAndTheDeskRepaintedBelow) {
  readFlow(pages(2), "", kLetter);
  show();
  DsScrollVertical(wp, 500, 0);
  const int secondTop = DsMilsToPixY(wp, wp->pages[1].y) - ds().viewTop;
  ASSERT_LT(secondTop, kHeight - 100);
  EXPECT_EQ(grab().at(300, secondTop + 50), kWhite);
  // The formatter drops the page, then tells the display.
  wp->numPages = 1;
  DsFreePages(wp, 1);
  const Picture p = grab();
  wp->numPages = 2;
  EXPECT_EQ(cached(), std::set<int>{0});
  // Below the first page's shadow the desk goes on down where page 2 was.
  EXPECT_EQ(p.at(300, secondTop + 50), kDesk);
}
