// The page list: the emptiness rules, going forward and back through pages, deleting,
// and the slide sorter's grid and its reordering of dragged slides.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "geedit.h"
#include "gelayers.h"
#include "gepage.h"
#include "kvmsgcat.h"
#include "toolsfixture.h"

namespace {

// The tests tag pages, change the list through the page functions, then read the tags back in list
// order, so a moved or deleted page is recognised by its tag whatever its index. The sorter helper
// needs the pages to exist first, and miniatures can be fetched only once it has built the view
// list.
class PageList : public ToolsTest {
 protected:
  // Pages tagged by their delay word, so that their order can be read back.
  void pages(int n) {
    while (ge->pageCount < n) ASSERT_GE(gAppendPage(ge), 0);
    // Every page is tagged again from 1, not only the new ones, so a second call after a
    // reordering starts from 1, 2, 3 again. Surplus pages are not removed.
    for (int i = 0; i < n; i++) ge->pages[i].slideStyle[1] = i + 1;
  }
  std::vector<int> order() const {
    std::vector<int> v;
    for (int i = 0; i < ge->pageCount; i++) v.push_back(ge->pages[i].slideStyle[1]);
    return v;
  }
  void sorter() {
    ge->docKind = 2;
    // With margins of 500 on each side the printable area is 10000 by 7500, the figures the grid
    // test divides by three.
    ge->presView = 3;
    ge->printInfo.pageWidth = 11000;
    ge->printInfo.pageHeight = 8500;
    std::fill(std::begin(ge->printInfo.margins), std::end(ge->printInfo.margins), 500);
    grUpdatePagelist(ge);
    ASSERT_NE(ge->viewList, nullptr);
  }
  thing* miniature(int i) { return geMembers(&ge->viewList->group)->members[i]; }
};

TEST_F(PageList, EmptinessRules) {
  struct Case {
    const char* what;
    std::function<void(GE*, Page&)> change;
    int empty;
  };
  const Case cases[] = {
      {"a new page", [](GE*, Page&) {}, 1},
      {"layer 0 renamed", [](GE*, Page& p) { p.layers[0].name[0] = 'X'; }, 0},
      {"layer 0 hidden", [](GE*, Page& p) { p.layers[0].flags |= kLayerHidden; }, 0},
      {"a second layer not named TEMPLATE",
       [](GE* ge, Page& p) {
         int i = 0;
         setLayerName(ge, &p, &i, "Other", 0);
       },
       0},
      {"an extra block", [](GE* ge, Page& p) { p.extraData = static_cast<uint8_t*>(gloc(ge, 4)); }, 0},
      {"a thing on the page",
       [](GE* ge, Page& p) { tAddToPaintList(ge, makeThing(ge, RECTANGLE, &ge->defAttr), -1, 0), (void)p; }, 0},
      {"a presentation's basic layout",
       [](GE* ge, Page& p) { ge->docKind = 2, p.layoutId[0] = 1, p.layoutId[1] = 2; }, 1},
      {"a presentation's blank layout", [](GE* ge, Page& p) { ge->docKind = 2, p.layoutId[0] = 9; }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The presentation cases leave kind 2 behind, which would change the rules for the case after
    // them.
    ge->docKind = 0;
    ASSERT_EQ(ge->pageCount, 1);
    Page& p = ge->pages[0];
    // The renaming and hiding cases write to layer 0 directly, so it has to exist before the
    // change runs.
    if (p.layerCount == 0) {
      int index = 0;
      setLayerName(ge, &p, &index, KvGetStr(23614), 0);  // the default layer, named
    }
    c.change(ge, p);
    EXPECT_EQ(is_empty_page(ge, &p), c.empty);
    // A fresh page for the next case.
    gClearPage(ge, &p, 1);
    gInitPage(ge, &p, 0);
    grLoadThinglist(ge);
  }
}

TEST_F(PageList, NextAppendsAndPreviousDropsTheEmptyLastPage) {
  tAddToPaintList(ge, makeThing(ge, RECTANGLE, &ge->defAttr), -1, 0);
  gNextPage(ge);
  EXPECT_EQ(ge->pageCount, 2);
  EXPECT_EQ(ge->curPage, 1);
  EXPECT_EQ(ge->paintList, &ge->pages[1].group);
  // Page 1 was left without things, so going back removes it as well as moving to page 0.
  gPrevPage(ge);
  EXPECT_EQ(ge->pageCount, 1);
  EXPECT_EQ(ge->curPage, 0);
  gPrevPage(ge);  // nothing before the first page
  EXPECT_EQ(ge->curPage, 0);
}

TEST_F(PageList, DeletionKeepsTheLastPageAndRefusesFullPagesWithoutForce) {
  // Even a forced deletion leaves the only page. The result is 0 here as it is for a deletion that
  // was done, so only the page count tells the two apart; 1 is the refusal of a full page.
  EXPECT_EQ(gDeletePage(ge, 0, 1, 0, 1), 0);
  EXPECT_EQ(ge->pageCount, 1);
  pages(3);
  gSetPage(ge, 1);
  tAddToPaintList(ge, makeThing(ge, RECTANGLE, &ge->defAttr), -1, 0);
  EXPECT_EQ(ge->pageCount, 2) << "leaving for a page drops the empty pages after it";
  ASSERT_GE(gAppendPage(ge), 0);
  ge->pages[2].slideStyle[1] = 3;
  gSetPage(ge, 1);
  EXPECT_EQ(gDeletePage(ge, 2, 0, 0, 1), 0) << "an empty page goes without force";
  ASSERT_GE(gAppendPage(ge), 0);
  ge->pages[2].slideStyle[1] = 3;
  gSetPage(ge, 2);
  tAddToPaintList(ge, makeThing(ge, RECTANGLE, &ge->defAttr), -1, 0);
  EXPECT_EQ(gDeletePage(ge, 1, 0, 0, 1), 1);
  EXPECT_EQ(ge->pageCount, 3);
  EXPECT_EQ(gDeletePage(ge, 1, 1, 0, 1), 0);
  EXPECT_EQ(order(), (std::vector<int>{1, 3}));
  // The current page was index 2; with page 1 gone it has moved down to index 1 and is still the
  // page tagged 3.
  EXPECT_EQ(ge->curPage, 1);
  EXPECT_EQ(ge->undoKind, 33);
}

TEST_F(PageList, SorterGridHasThreeMiniaturesAPageWideAndAtLeastOneColumn) {
  pages(4);
  sorter();
  const Pagelist& l = *ge->viewList;
  EXPECT_EQ(l.cellWidth, 10000 / 3);
  EXPECT_EQ(l.cellHeight, 7500 / 3);
  // In numbers, 9749 / 3833 gives 2 columns, so miniature 3 stands in column 1, its left edge 4333
  // from the page origin.
  EXPECT_EQ(l.columns, (9999 - 250) / (10000 / 3 + 500));
  const auto* d = static_cast<const InsetData*>(miniature(3)->data);
  EXPECT_EQ(d->index, 3);
  EXPECT_EQ(d->flags, 3 << 6);
  EXPECT_EQ(d->area.left, ge->pageOriginX + 500 + (3 % l.columns) * (l.cellWidth + 500));
  // Both edges belong to the area, hence the 1: a height of 2500 ends 2499 below the top.
  EXPECT_EQ(d->area.bottom - d->area.top + 1, l.cellHeight);
  ge->winRect[2] = 1000;  // narrower than a miniature and its gaps
  grUpdatePagelist(ge);
  EXPECT_EQ(ge->viewList->columns, 1);
  // Four slides in a single column give a row count of 5, not 4.
  EXPECT_EQ(ge->viewList->rows, 5);
}

TEST_F(PageList, SorterDragsReorderTheSlides) {
  struct Case {
    const char* what;
    std::vector<int> marked;  // empty: the pressed miniature alone moves
    // The drop is a gap counted in the order before the move, from 0 to the page count. For marks
    // {0, 4} and drop 2, slides 1 and 5 are lifted out and put in before slide 3, keeping their
    // own order: 2, 1, 5, 3, 4.
    int pressed, drop;
    std::vector<int> want;
  };
  const Case cases[] = {
      {"the third slide to the front", {}, 2, 0, {3, 1, 2, 4, 5}},
      {"the first slide past the last", {}, 0, 5, {2, 3, 4, 5, 1}},
      {"three marked slides to the front", {2, 3, 4}, 3, 0, {3, 4, 5, 1, 2}},
      {"marked slides around the drop", {0, 4}, 0, 2, {2, 1, 5, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pages(5);
    sorter();
    for (int i : c.marked) miniature(i)->flags[0] |= F0_SELECTED;
    ge->downThing = miniature(c.pressed);
    // This flag makes the whole marked set move; without it only the pressed miniature does.
    ge->downFlags = c.marked.empty() ? 0 : kDownMarkedSet;
    ge->viewList->dropIndex = c.drop;
    grPageSort(ge);
    EXPECT_EQ(order(), c.want);
    // Each miniature names its new slot and stands in it.
    for (int i = 0; i < 5; i++) {
      const auto* d = static_cast<const InsetData*>(miniature(i)->data);
      EXPECT_EQ(d->index, i);
      EXPECT_EQ(d->area.left, ge->pageOriginX + 500 + (i % ge->viewList->columns) * (ge->viewList->cellWidth + 500));
    }
    for (int i = 0; i < 5; i++) miniature(i)->flags[0] &= uint8_t(~F0_SELECTED);
    // Leaving the presentation view lets the next case enter the sorter afresh.
    ge->docKind = 0;
    ge->presView = 1;
    grUpdatePagelist(ge);
  }
}

TEST_F(PageList, MultiPageViews) {
  struct Case {
    int kind, view;
    int multi;
  } const cases[] = {{0, 0, 1}, {1, 0, 0}, {2, 1, 1}, {2, 7, 1}, {2, 3, 0}, {2, 5, 0}, {2, 8, 0}};
  for (const Case& c : cases) {
    ge->docKind = c.kind;
    ge->presView = c.view;
    EXPECT_EQ(grIsMultiPage(ge), c.multi) << c.kind << " " << c.view;
  }
  ge->docKind = 0;
  // Kind 0 answers 1 in the first row of the table, but this bit overrides it.
  ge->modeFlags |= 0x40;
  EXPECT_EQ(grIsMultiPage(ge), 0);
  ge->modeFlags &= uint8_t(~0x40);
}

}  // namespace
