// Scaling converted things into boxes and rotating presentation shapes.
#include "cvtxform.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "cvtprim.h"
#include "docfixture.h"

namespace {

using TransformTest = DocTest;

TEST_F(TransformTest, DeviceUnits) {
  EXPECT_EQ(cvtDevX(&ge, 60250), 0);
  EXPECT_EQ(cvtDevX(&ge, 61250), 1000);
  EXPECT_EQ(cvtDocX(&ge, 1000), 61250);
  // At a rezX of 2000 each document unit makes two device units, and the offset is added last:
  // 1000 * 2 + 5 = 2005. The way back takes the offset off first.
  ge.cvt.rezX = 2000;
  ge.cvt.devOffX = 5;
  EXPECT_EQ(cvtDevX(&ge, 61250), 2005);
  EXPECT_EQ(cvtDocX(&ge, 2005), 61250);
}

TEST_F(TransformTest, QuarterTurnRoundsTowardZero) {
  GeTransform& x = ge.cvt.xform;
  x = GeTransform{};
  x.rotA = 0;
  x.rotB = 1;
  x.rotD = 1;
  int px = 100, py = 0;
  cvt_shearer(&ge, &px, &py);
  EXPECT_EQ(px, 100) << "off: left alone";
  x.flags = 0x02;
  cvt_shearer(&ge, &px, &py);
  EXPECT_EQ(px, 0);
  // The exact result is -100. Adding a half gives -99.5, and cutting that toward zero gives -99,
  // so negative results can end up one unit short.
  EXPECT_EQ(py, -99);
  // Shearing instead of turning.
  ge.cvt.shearMode = 1;
  // The shear moves x by the factor times the distance of y from the reference: 10 + 0.5 * (40 -
  // 0) = 30. The y value isn't touched.
  x.shearX = 0.5f;
  x.shearRefY = 0;
  px = 10;
  py = 40;
  ppt_shearer(&ge, &px, &py);
  EXPECT_EQ(px, 30);
  EXPECT_EQ(py, 40);
}

TEST_F(TransformTest, EqualRatiosOnlyMove) {
  GeTransform& x = ge.cvt.xform;
  x.flags = 0x08 | 0x10;
  x.fromX = 100;
  x.toX = 300;
  // With equal ratios the value just moves: 300 + (150 - 100) = 350. With 3 over 2 the distance
  // from fromX is scaled before toX is added: 300 + 50 * 3 / 2 = 375.
  x.scaleNumX = x.scaleDenX = 7;
  int v = 150;
  cvtSkaleX(&ge, nullptr, &v);
  EXPECT_EQ(v, 350);
  x.scaleNumX = 3;
  x.scaleDenX = 2;
  v = 150;
  cvtSkaleX(&ge, nullptr, &v);
  EXPECT_EQ(v, 375);
  x.scaleNumY = 1;
  x.scaleDenY = 0;
  v = 9;
  cvtSkaleY(&ge, nullptr, &v);
  EXPECT_EQ(v, 9) << "a zero denominator leaves the size";
}

TEST_F(TransformTest, RectangleIntoABox) {
  ASSERT_EQ(CvtRect(&ge, st, 0, 0, 1000, 500), 0);
  thing* r = member(0);
  const Extent box{0, 0, 2000, 1000};
  cvtScaleObject(&ge, st, r, &box, 0);
  EXPECT_EQ(r->extent.left, o().x);
  EXPECT_EQ(r->extent.top, o().y);
  // The old size counts one more than the difference of the corners, so the ratio is 2000 / 1001
  // and the right edge lands at 1998, not 2000. The bottom likewise becomes 998.
  EXPECT_EQ(r->extent.right, o().x + 1000 * 2000 / 1001);
  EXPECT_EQ(r->extent.bottom, o().y + 500 * 1000 / 501);
  // The transform lives in the shared engine state, so scaling left on would also affect the
  // objects converted next.
  EXPECT_EQ(ge.cvt.xform.flags & 0x18, 0u) << "scaling is switched off again";
}

TEST_F(TransformTest, GroupsScaleEveryMember) {
  thing* group = makePrim(&ge, GROUP);
  cvtAddToPaintList(&ge, group, -1);
  const Point line[2] = {{100, 100}, {200, 300}};
  tAddToGroup(&ge, group, CvtRectOrg(&ge, st, 0, 0, 100, 100), -1);
  tAddToGroup(&ge, group, CvtCreatePoly(&ge, st, line, 2), -1);
  calcExtents(&ge, group);
  // The transform is filled in by hand here because cvtUpdatePart applies whatever is set.
  // Doubling about 0 takes the line from (100,100)-(200,300) to (200,200)-(400,600), measured from
  // the page origin.
  GeTransform& x = ge.cvt.xform;
  x.flags = 0x08 | 0x10;
  x.fromX = x.toX = x.fromY = x.toY = 0;
  x.scaleNumX = x.scaleNumY = 2;
  x.scaleDenX = x.scaleDenY = 1;
  cvtUpdatePart(&ge, st, group, 0);
  const auto* g = static_cast<GroupData*>(group->data);
  EXPECT_EQ(g->members[0]->extent.right, o().x + 200);
  EXPECT_EQ(g->members[1]->extent.left, o().x + 200);
  EXPECT_EQ(g->members[1]->extent.bottom, o().y + 600);
  // The group's own extent has to follow its members: the rectangle gives the left edge, the line
  // the bottom.
  EXPECT_EQ(group->extent.left, o().x);
  EXPECT_EQ(group->extent.bottom, o().y + 600);
}

// A group turns as a whole: two squares side by side, turned a quarter about the
// group's centre, stand one above the other; each keeps its size.
TEST_F(TransformTest, GroupsTurnAboutTheirCentre) {
  thing* group = makePrim(&ge, GROUP);
  cvtAddToPaintList(&ge, group, -1);
  tAddToGroup(&ge, group, CvtRectOrg(&ge, st, 0, 0, 100, 100), -1);
  tAddToGroup(&ge, group, CvtRectOrg(&ge, st, 300, 0, 400, 100), -1);
  calcExtents(&ge, group);
  const Point centre{o().x + 200, o().y + 50};
  escher_rotate_about(&ge, group, 90, centre);
  const auto* g = static_cast<GroupData*>(group->data);
  for (int i = 0; i < 2; i++) {
    const Extent& e = g->members[i]->extent;
    EXPECT_NEAR(e.right - e.left, 100, 1) << i;
    EXPECT_NEAR(e.bottom - e.top, 100, 1) << i;
    EXPECT_NEAR((e.left + e.right) / 2, centre.x, 1) << i;
  }
  const int firstY = (g->members[0]->extent.top + g->members[0]->extent.bottom) / 2;
  const int secondY = (g->members[1]->extent.top + g->members[1]->extent.bottom) / 2;
  // The squares' centres start 150 to the left and right of the group's centre, so they end up 300
  // apart vertically. The absolute value leaves open which one is on top.
  EXPECT_NEAR(std::abs(firstY - secondY), 300, 2);
  EXPECT_NEAR(group->extent.bottom - group->extent.top, 400, 2);
  EXPECT_EQ(ge.cvt.xform.flags & 0x02, 0u);
  // A whole turn changes nothing.
  const Extent before = group->extent;
  escher_rotate_about(&ge, group, 360, centre);
  EXPECT_EQ(group->extent.left, before.left);
  EXPECT_EQ(group->extent.top, before.top);
}

TEST_F(TransformTest, ShapeRotations) {
  ShapeRotation shape{kRotationPending, 90};
  const Extent box{o().x, o().y, o().x + 400, o().y + 100};
  Extent out;
  escher_rotate_extent(&ge, &shape, &box, &out);
  // A quarter turn swaps the sides about the unchanged centre: 400 by 100 becomes 100 by 400.
  EXPECT_EQ(out.right - out.left, 100);
  EXPECT_NEAR(out.bottom - out.top, 400, 1) << "halves rounded toward zero";
  EXPECT_NEAR((out.left + out.right) / 2, (box.left + box.right) / 2, 1);
  // At these angles the box keeps its width of 400, so an angle that isn't a quarter turn doesn't
  // enlarge it to hold the turned shape.
  for (int angle : {30, 180, 0, 315}) {
    shape.angle = angle;
    escher_rotate_extent(&ge, &shape, &box, &out);
    EXPECT_EQ(out.right - out.left, 400) << angle;
  }
  shape.angle = 270;
  // The path is closed, with the first corner repeated as the fifth point, and pts[2] lies
  // opposite pts[0]. At 270 degrees the sides are already swapped, hence the width of 100.
  path* p = ppt_path_from_extents(&ge, &shape, &box);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->npts, 5);
  EXPECT_EQ(p->pts[2].x - p->pts[0].x, 100);
  EXPECT_EQ(p->pts[4].x, p->pts[0].x);
  // A pending rotation turns a path once and is cleared.
  shape.angle = 90;
  pptAngleToPath(&ge, &shape, p);
  // The flag and the angle are cleared together, so a second call with the same shape has no turn
  // left to apply.
  EXPECT_EQ(shape.flags & kRotationPending, 0u);
  EXPECT_EQ(shape.angle, 0);
  EXPECT_EQ(std::abs(p->pts[2].y - p->pts[0].y), 100) << "turned on its side";
  EXPECT_NEAR(std::abs(p->pts[2].x - p->pts[0].x), 400, 1);
  EXPECT_EQ(ge.cvt.xform.flags & 0x02, 0u);
  // The path and its points are separate blocks that the caller frees. The points go first because
  // they are reached through the path.
  gfree(&ge, p->pts);
  gfree(&ge, p);
}

}  // namespace
