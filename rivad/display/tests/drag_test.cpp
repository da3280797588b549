// Dragging table edges and frame handles with the pointer.
#include "dscoords.h"
#include "dsdrag.h"
#include "dshit.h"
#include "dspointer.h"
#include "screenfixture.h"
#include "kvtaskmem.h"
#include "wpundo.h"
#include "wpwrite.h"

namespace {

class DragTest : public ScreenTest {
 protected:
  std::string saved() {
    WpDocFile file;
    std::string text;
    EXPECT_EQ(WpWriteDocToBuffer(wp, &file, &text, false), 0);
    return text;
  }
};

const std::string kTable = para("Before.") + "<row_start>\n" + para("a1") + "<cell_end width:2000>\n" + para("b1") +
                           "<cell_end width:2000 lastCellInRow>\n" + para("After.");

TEST_F(DragTest, DraggingACellEdgeChangesTheColumnWidthInOneUndoableStep) {
  readFlow(kTable, "", kLetter);
  show();
  redraw();
  WpUndoActivate(wp, true);
  const std::string before = saved();
  const FmRectangle a1 = cellRect("a1");
  const int edgeX = a1.x + a1.width - 1, midY = a1.y + a1.height / 2;
  DsSetPointerShapeFromXY(wp, edgeX, midY);
  ASSERT_EQ(ds().dragStatus, DS_DRAG_COLUMN_EDGE);
  // A release without motion changes nothing.
  WpStartCellDragging(wp);
  WpEndCellDragging(wp, edgeX, midY);
  EXPECT_EQ(saved(), before);
  EXPECT_EQ(ds().dragStatus, DS_DRAG_NONE);
  // Thirty pixels to the right: 400 mils wider at 100 %.
  const Picture plain = grab();
  DsSetPointerShapeFromXY(wp, edgeX, midY);
  WpStartCellDragging(wp);
  WpMoveCellDragging(wp, edgeX + 30, midY);
  const Picture dragging = grab();
  int inverted = 0;
  for (int y = a1.y; y < a1.y + a1.height; ++y) inverted += !(dragging.at(edgeX + 30, y) == plain.at(edgeX + 30, y));
  EXPECT_EQ(inverted, a1.height) << "the feedback line";
  WpEndCellDragging(wp, edgeX + 30, midY);
  const std::string after = saved();
  EXPECT_NE(after.find("width:2400"), std::string::npos) << after;
  int undoCount = 0, redoCount = 0, depth = 0;
  char *undoLabel = nullptr, *redoLabel = nullptr;
  WpUndoStatus(wp, &undoCount, &undoLabel, &redoCount, &redoLabel, &depth);
  EXPECT_STREQ(undoLabel, "Cell Width");
  TaskFree(0, undoLabel);
  TaskFree(0, redoLabel);
  WpUndo(wp);
  EXPECT_EQ(saved(), before);
}

TEST(DragRectangle, HandlesFlipWhenThePointerCrossesAndSizesStayPositive) {
  struct Case {
    int status;
    int px, py;
    int wantStatus;
    FmRectangle want;
  } cases[] = {
      // A box at (100, 100), 50 by 40: right 149, bottom 139.
      {DS_DRAG_BOTTOM_RIGHT, 170, 150, DS_DRAG_BOTTOM_RIGHT, {100, 100, 71, 51}},
      {DS_DRAG_BOTTOM_RIGHT, 80, 150, DS_DRAG_BOTTOM_LEFT, {80, 100, 70, 51}},
      {DS_DRAG_BOTTOM_RIGHT, 80, 90, DS_DRAG_TOP_LEFT, {80, 90, 70, 50}},
      {DS_DRAG_TOP_LEFT, 120, 110, DS_DRAG_TOP_LEFT, {120, 110, 30, 30}},
      {DS_DRAG_TOP_LEFT, 160, 110, DS_DRAG_TOP_RIGHT, {100, 110, 61, 30}},
      {DS_DRAG_TOP, 125, 160, DS_DRAG_BOTTOM, {100, 139, 50, 22}},
      {DS_DRAG_RIGHT, 90, 120, DS_DRAG_LEFT, {90, 100, 11, 40}},
      {DS_DRAG_LEFT, 149, 120, DS_DRAG_LEFT, {149, 100, 0, 40}},
  };
  for (const Case& c : cases) {
    FmRectangle r{100, 100, 50, 40};
    int status = c.status;
    DsResizeDragRect(&status, &r, c.px, c.py);
    EXPECT_EQ(status, c.wantStatus) << c.status << " to " << c.px << "," << c.py;
    EXPECT_EQ((std::vector<int>{r.x, r.y, r.width, r.height}),
              (std::vector<int>{c.want.x, c.want.y, c.want.width, c.want.height}))
        << c.status << " to " << c.px << "," << c.py;
  }
}

TEST_F(DragTest, ANewFrameDraggedUpAndLeftHasAPositiveSize) {
  readFlow(para("Text."), "", kLetter);
  show();
  redraw();
  const Picture plain = grab();
  WpStartNewFrame(wp);
  ASSERT_TRUE(WpStartDragging(wp, nullptr, 300, 300));
  WpMoveDragging(wp, 250, 260);
  WpMoveDragging(wp, 200, 250);
  const FmRectangle r = DsDragRectangle();
  EXPECT_EQ((std::vector<int>{r.x, r.y, r.width, r.height}), (std::vector<int>{200, 250, 101, 51}));
  EXPECT_EQ(ds().dragStatus, DS_DRAG_TOP_LEFT);
  // One outline on the screen, and none after the release.
  const Picture outlined = grab();
  EXPECT_FALSE(outlined.at(200, 270) == plain.at(200, 270));
  EXPECT_TRUE(outlined.at(250, 251) == plain.at(250, 251)) << "the first outline was erased";
  WpEndDragging(wp, 200, 250);
  ds().newFrameMode = false;
  const Picture done = grab();
  for (int y = 250; y < 301; ++y) ASSERT_EQ(done.at(200, y), plain.at(200, y)) << y;
}

}  // namespace
