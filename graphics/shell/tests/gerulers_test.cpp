// Margins dragged on the rulers, snapped to the grid and undone in one step, and the
// commands of the page bar and the view buttons.
#include <gtest/gtest.h>

#include "cvtutl2.h"
#include "gedoc.h"
#include "gepage.h"
#include "gerulers.h"
#include "toolsfixture.h"

namespace {

class Rulers : public ToolsTest {
 protected:
  void SetUp() override {
    ToolsTest::SetUp();
    ge->cvt.gridSpacing = 250;
    GePrintInfo* p = grGetPrint(ge);
    p->pageX = 1000, p->pageY = 2000, p->pageWidth = 8500, p->pageHeight = 11000;
    for (int32_t& m : p->margins) m = 500;
  }
};

TEST_F(Rulers, PositionsSnapToTheNearestGridTick) {
  const struct {
    int value, tick;
  } cases[] = {{124, 0}, {125, 250}, {374, 250}, {375, 500}, {0, 0}, {-40, 0}};
  for (const auto& c : cases) EXPECT_EQ(geFindMilPosTick(ge, c.value), c.tick) << c.value;
  int ticks[10];
  geRulerTicks(ge, ticks);
  EXPECT_EQ(ticks[0], 0);
  EXPECT_EQ(ticks[2], 6) << "four grid steps an inch: the major tick at two";
  EXPECT_EQ(ticks[1], 2);
}

// A pixel is 40/3 units at zoom 1000: 30 pixels are 400 units.
TEST_F(Rulers, MarginDragsChangeThePrintSetUpInOneUndoStep) {
  GePrintInfo* p = grGetPrint(ge);
  geRulerSectionMarginsCB(nullptr, 0, 120, ge);  // 1600: 600 from the edge
  EXPECT_EQ(p->margins[0], 500) << "snapped";
  geRulerSectionMarginsCB(nullptr, 0, 30, ge);  // left of the page's edge
  EXPECT_EQ(p->margins[0], 0);
  geRulerSectionMarginsCB(nullptr, 1, 690, ge);  // 9200: 300 inside the right edge
  EXPECT_EQ(p->margins[2], 250);
  geRulerSectionMarginsCB(nullptr, 7, 690, ge);
  EXPECT_EQ(p->margins[2], 250) << "another code changes nothing";
  geVRulerMarginsCB(nullptr, 0, 30, ge);  // 400 down: the top margin grows by 500
  EXPECT_EQ(p->margins[1], 1000);
  geVRulerMarginsCB(nullptr, 1, 75, ge);  // 1000 down: the bottom margin shrinks below 1
  EXPECT_EQ(p->margins[3], 0);
  undoLast(ge);
  EXPECT_EQ(grGetPrint(ge)->margins[3], 500) << "the last drag undone";
}

TEST_F(Rulers, ThePageBarAndTheViewButtonsSendTheirCommands) {
  EXPECT_EQ(gePageInfoText(ge), "1 of 1");
  ASSERT_GE(gAppendPage(ge), 0);
  ASSERT_GE(gAppendPage(ge), 0);
  ge->curPage = 1;
  EXPECT_EQ(gePageInfoText(ge), "2 of 3");
  ge->curPage = 0;
  EXPECT_EQ(gePageBarCommand(ge, 4, 0, false), "4 GR_FIRST_PAGE@");
  EXPECT_EQ(gePageBarCommand(ge, 4, 5, false), "4 GR_INSERT_PAGE_DLG@");
  EXPECT_EQ(gePageBarCommand(ge, 4, 5, true), "4 GR_DUPLICATE_PAGE_DLG@");
  EXPECT_EQ(gePageBarCommand(ge, 4, 7, false), "");
  EXPECT_EQ(grPresButtonCommand(4, 1, false), "4 gr_sort_slides@");
  EXPECT_EQ(grPresButtonCommand(4, 1, true), "4 gr_edit_handout_master@");
  EXPECT_EQ(grPresButtonCommand(4, 4, true), "4 gr_slideshow_main@");
}

}  // namespace
