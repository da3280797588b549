// Rotation snapping, shear factors, the blend of two outlines and the extrusion of
// the selection.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "geedit.h"
#include "geextrude.h"
#include "gemarks.h"
#include "toolsfixture.h"

namespace {

class Transforms : public ToolsTest {};

TEST_F(Transforms, ARotationNearAnAxisSnapsOntoIt) {
  const struct {
    double degrees;
    float cosine, sine;
    bool snapped;
  } cases[] = {{2, 1, 0, true}, {89, 0, 1, true}, {-89, 0, -1, true}, {178, -1, 0, true}, {3, 0, 0, false}};
  for (const auto& c : cases) {
    const double r = c.degrees * M_PI / 180;
    GeTransform& x = ge->cvt.xform;
    x.rotA = float(std::cos(r) * 500), x.rotB = float(std::sin(r) * 500), x.rotD = 500;
    checkRot(ge, 0.001);
    if (c.snapped) {
      EXPECT_EQ(x.rotA, c.cosine) << c.degrees;
      EXPECT_EQ(x.rotB, c.sine) << c.degrees;
      EXPECT_EQ(x.rotD, 1) << c.degrees;
      EXPECT_TRUE(x.flags & 0x20);
    } else {
      EXPECT_NEAR(std::atan2(x.rotB, x.rotA) * 180 / M_PI, 3, 1e-4);
      EXPECT_FALSE(x.flags & 0x20);
    }
  }
}

TEST_F(Transforms, ShearFactorsFromASideHandle) {
  ge->modeFlags |= 0x10;  // shear
  ge->dragStart = {1000, 1000};
  ge->dragPoint = {1050, 1000};
  const struct {
    int handles;
    float x, y;
  } cases[] = {{1, 0.5f, 0}, {4, -0.5f, 0}};
  for (const auto& c : cases) {
    calcTransform(ge, ge->dragPoint, 1, 1, 900, 900, 100, 200, c.handles);
    EXPECT_FLOAT_EQ(ge->cvt.xform.shearX, c.x) << c.handles;
    EXPECT_FLOAT_EQ(ge->cvt.xform.shearY, c.y) << c.handles;
  }
  ge->dragPoint = {1000, 1100};
  calcTransform(ge, ge->dragPoint, 1, 1, 900, 900, 100, 200, 8);
  EXPECT_FLOAT_EQ(ge->cvt.xform.shearY, -0.5f);
  // Without a baseline nothing is pending.
  calcTransform(ge, ge->dragPoint, 0, 1, 0, 0, 0, 0, 1);
  EXPECT_FALSE(ge->cvt.xform.flags & 0x02);
}

TEST_F(Transforms, TheBlendSpreadsTheShorterOutlineAndStepsBetween) {
  const std::vector<Point> four = {{0, 0}, {1, 0}, {2, 0}, {3, 0}};
  std::vector<int> taken;
  for (const Point& p : geSpreadPoints(four, 6)) taken.push_back(p.x);
  EXPECT_EQ(taken, (std::vector<int>{0, 1, 1, 2, 3, 3}));

  thing* a = onPage(make(POLYLINE, {{0, 0}, {400, 0}, {400, 400}, {0, 400}, {0, 0}}));
  thing* b = onPage(make(POLYLINE, {{1000, 0}, {1400, 0}, {1400, 400}, {1000, 400}, {1000, 0}}));
  thing* g = lerp(ge, 3, a, b);
  ASSERT_NE(g, nullptr);
  GroupData* m = geMembers(g);
  ASSERT_EQ(m->count, 5);
  EXPECT_EQ(m->members[0], a);
  EXPECT_EQ(m->members[4], b);
  for (int j = 1; j <= 3; j++) EXPECT_EQ(m->members[j]->paths[0].pts[0].x, 250 * j) << j;
  EXPECT_EQ(geMembers(ge->paintList)->count, 1);
  EXPECT_TRUE(g->flags[0] & F0_SELECTED);
  // A text box takes no part.
  thing* text = onPage(make(TEXTBOX, {{0, 0}, {10, 0}}));
  EXPECT_EQ(lerp(ge, 2, text, g), nullptr);
}

TEST_F(Transforms, ARectangleExtrudesIntoFourFacesAndItselfMoved) {
  thing* keep = onPage(box(RECTANGLE, 5000, 0, 6000, 1000));
  thing* r = onPage(box(RECTANGLE, 0, 0, 1000, 1000));
  thing* text = onPage(make(TEXTBOX, {{0, 0}, {10, 0}}));
  markPart(ge, r, 1, 0);
  markPart(ge, text, 1, 0);
  extrudeSelected(ge, 100, 100, 0, 0);
  GroupData* page = geMembers(ge->paintList);
  EXPECT_EQ(page->members[0], keep);
  thing* g = page->members[1];
  ASSERT_EQ(g->kind, GROUP);
  EXPECT_TRUE(g->flags[0] & F0_SELECTED);
  GroupData* m = geMembers(g);
  ASSERT_EQ(m->count, 5);
  for (int k = 0; k < 4; k++) {
    EXPECT_EQ(m->members[k]->kind, POLYLINE);
    EXPECT_EQ(m->members[k]->paths[0].npts, 5);
    EXPECT_EQ(m->members[k]->paths[0].nctl, 0);
  }
  EXPECT_EQ(m->members[4], r);
  EXPECT_EQ(r->kind, POLYLINE);
  EXPECT_EQ(r->extent.left, 100);
  EXPECT_EQ(r->extent.top, 100);
  // In descending order of the key along (1, 1): the bottom and right faces first.
  EXPECT_GE(m->members[0]->extent.left + m->members[0]->extent.top, m->members[3]->extent.left + m->members[3]->extent.top);
  // The text box stays, unmarked.
  EXPECT_EQ(page->members[2], text);
  EXPECT_FALSE(text->flags[0] & F0_SELECTED);
}

TEST_F(Transforms, ACurveIsCutWhereItTurnsPastTheDirection) {
  // An arch that rises and falls: against a horizontal direction it turns once.
  const path arch = {2, 2, new Point[2]{{0, 0}, {300, 0}}, new Point[2]{{0, 300}, {300, 300}}};
  const std::vector<GeSegment> two = segmentPath(ge, &arch, 1, 100, 0);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0].start.x, 0);
  EXPECT_EQ(two[0].end.x, two[1].start.x);
  EXPECT_EQ(two[0].end.y, two[1].start.y);
  EXPECT_EQ(two[1].end.x, 300);
  EXPECT_GT(two[0].end.y, 200);  // the split lies at the top
  // Along the rise the direction never turns past it: one piece with its controls.
  const std::vector<GeSegment> one = segmentPath(ge, &arch, 1, 0, 100);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].c1.y, 300);
  EXPECT_EQ(one[0].c2.x, 300);
  // No vector: no splits.
  EXPECT_EQ(segmentPath(ge, &arch, 1, 0, 0).size(), 1u);
  delete[] arch.pts;
  delete[] arch.ctl;
}

TEST_F(Transforms, ThePerspectiveVariantJoinsTwoTurnedCopies) {
  thing* r = onPage(box(RECTANGLE, 0, 0, 1000, 1000));
  markPart(ge, r, 1, 0);
  // Turned a quarter about the y axis: the points at x = 0 come to depth 0, where
  // nothing can be projected, and keep their places.
  add_3d_to_selected(ge, 900, 0, 50, 0);
  thing* g = geMembers(ge->paintList)->members[0];
  ASSERT_EQ(g->kind, GROUP);
  GroupData* m = geMembers(g);
  ASSERT_EQ(m->count, 5);
  EXPECT_EQ(m->members[4], r);
  EXPECT_EQ(r->kind, RECTANGLE);  // the thing itself stays as it was
  EXPECT_EQ(r->extent.right, 1000);
  const path& first = m->members[0]->paths[0];
  ASSERT_EQ(first.npts, 5);
  // The near copy's first point (0, 0, -250) turns to (250, 0, 0): unprojected.
  EXPECT_EQ(first.pts[0].x, 250);
  EXPECT_EQ(first.pts[0].y, 0);
  // Its far twin (0, 0, 250) turns to (-250, 0, 0).
  EXPECT_EQ(first.pts[3].x, -250);
}

}  // namespace
