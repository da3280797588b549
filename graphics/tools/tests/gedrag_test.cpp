// The drag transform worked out from the handle and the motion, applied to things
// with undo, and the boxes of the outline and the scroll area.
#include <gtest/gtest.h>

#include <climits>

#include "gecmds.h"
#include "gedrag.h"
#include "gemarks.h"
#include "getools.h"
#include "toolsfixture.h"

namespace {

class Drag : public ToolsTest {
 protected:
  // A drag of a handle from the press point by (dx, dy) document units over a box.
  void drag(int handle, const int32_t* box, int dx, int dy) {
    ge->downHandle = handle;
    int32_t dev[4] = {box[0], box[1], box[2], box[3]};
    vectToVp(ge, dev);
    ge->downBoxSize[0] = dev[2] - dev[0], ge->downBoxSize[1] = dev[3] - dev[1];
    ge->dragStart = {box[2], box[3]};
    ge->dragPoint = {box[2] + dx, box[3] + dy};
    calcScale(ge, box);
  }
  const GeTransform& x() { return ge->cvt.xform; }
};

TEST_F(Drag, TheTransformOfAHandle) {
  const int32_t box[4] = {0, 0, 100, 100};
  const struct {
    const char* what;
    int handle, dx, dy;
    uint8_t aids;
    int32_t numX, denX, fromX, toX;
  } rows[] = {
      {"larger x edge", kHandleRight, 50, 0, 0, 150, 100, 0, 0},
      {"smaller x edge", kHandleLeft, 50, 0, 0, 50, 100, 100, 100},
      {"slow drag", kHandleRight, 60, 0, 0x20, 110, 100, 0, 0},
      {"move", 15, 70, 20, 0, 1, 1, 0, 70},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    ge->aidFlags = r.aids;
    drag(r.handle, box, r.dx, r.dy);
    EXPECT_EQ(x().scaleNumX, r.numX);
    EXPECT_EQ(x().scaleDenX, r.denX);
    EXPECT_EQ(x().fromX, r.fromX);
    EXPECT_EQ(x().toX, r.toX);
    EXPECT_TRUE(x().flags & kXformX);
  }
  // A side handle leaves the other axis alone.
  drag(kHandleRight, box, 50, 40);
  EXPECT_FALSE(x().flags & kXformY);
  // Constrained, the larger change leads: 200 x 100 dragged to 300 x 110.
  const int32_t wide[4] = {0, 0, 200, 100};
  ge->aidFlags = 0x10;
  drag(kHandleRight | kHandleBottom, wide, 100, 10);
  EXPECT_EQ(x().scaleNumX, 300);
  EXPECT_EQ(x().scaleNumY, 150);
}

TEST_F(Drag, ACornerMovesTheSameAtEveryZoom) {
  for (int zoom : {1000, 2000}) {
    SCOPED_TRACE(zoom);
    ge->zoomX = ge->zoomY = zoom;
    thing* r = onPage(box(RECTANGLE, 1000, 1000, 3000, 2000));
    const int32_t b[4] = {1000, 1000, 3000, 2000};
    drag(kHandleRight | kHandleBottom, b, 1000, 500);
    updateAll(ge, r, 0);
    EXPECT_EQ(r->extent.left, 1000);
    EXPECT_EQ(r->extent.top, 1000);
    EXPECT_EQ(r->extent.right, 4000);
    EXPECT_EQ(r->extent.bottom, 2500);
    // A move shifts every point by the motion.
    drag(15, b, -300, 200);
    updateAll(ge, r, 0);
    EXPECT_EQ(r->extent.left, 700);
    EXPECT_EQ(r->extent.bottom, 2700);
  }
}

TEST_F(Drag, RefusalsAndTheDragSet) {
  thing* chart = onPage(box(RECTANGLE, 0, 0, 100, 100));
  thing* plain = onPage(box(RECTANGLE, 200, 0, 300, 100));
  thing* left = onPage(box(RECTANGLE, 400, 0, 500, 100));
  chart->flags[0] |= 0x01;
  const int32_t b[4] = {0, 0, 500, 100};
  drag(15, b, 50, 0);
  ge->cvt.xform.flags |= kXformRotate;
  ge->cvt.xform.rotA = 1, ge->cvt.xform.rotB = 0, ge->cvt.xform.rotD = 1;
  updateAll(ge, chart, 0);
  EXPECT_EQ(chart->extent.left, 0);  // a chart is not rotated
  EXPECT_EQ(chart->extent.right, 100);
  ge->cvt.xform.flags &= ~kXformRotate;
  // The drag set: things with the drag-set flag that may move, in paint-list order.
  ge->downFlags = 0x08;
  chart->flags[0] |= F0_SAVED_MARK;
  plain->flags[0] |= F0_SAVED_MARK;
  updateAll(ge, nullptr, 1);
  EXPECT_EQ(chart->extent.left, 50);
  EXPECT_EQ(plain->extent.left, 250);
  EXPECT_EQ(left->extent.left, 400);
  // Without the drag set nothing moves.
  ge->downFlags = 0;
  updateAll(ge, nullptr, 1);
  EXPECT_EQ(plain->extent.left, 250);
}

TEST_F(Drag, OutlineAndScrollBoxes) {
  ge->pageOriginX = 11, ge->pageOriginY = 22;
  thing* empty = getOutlineBox(ge, ge->paintList, 0);
  made.push_back(empty);
  EXPECT_EQ(empty->extent.left, 11);
  EXPECT_EQ(empty->extent.bottom, 22);
  EXPECT_TRUE(empty->flags[0] & F0_OUTLINE);
  ge->pixelSizeX = ge->pixelSizeY = 10;
  setBbox(ge);
  EXPECT_EQ(ge->contentBox[0], 0x7FFF - 10);
  EXPECT_EQ(ge->contentBox[3], 0x7FFF + 10);
  thing* a = onPage(box(RECTANGLE, 100, 100, 200, 200));
  onPage(box(RECTANGLE, 1000, 500, 1500, 900));
  onPage(box(RECTANGLE, -900, -900, -500, -500));  // outside the positive plane: not counted
  EXPECT_EQ(setBbox(ge), 1);
  EXPECT_EQ(ge->contentBox[0], 90);
  EXPECT_EQ(ge->contentBox[2], 1510);
  EXPECT_EQ(ge->contentBox[3], 910);
  markPart(ge, a, 1, 0);
  thing* outline = getOutlineBox(ge, ge->paintList, 1);
  made.push_back(outline);
  EXPECT_EQ(outline->extent.right, 200);
  ASSERT_EQ(outline->npaths, 1);
  EXPECT_EQ(outline->paths[0].npts, 5);
  EXPECT_EQ(outline->paths[0].pts[2].x, 200);
}

}  // namespace
