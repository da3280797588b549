// Hit tests: tolerances fixed on the screen at every zoom, the outline and inside
// tests of each kind, the clip test of a thing and its shadow, and the direction
// of a path along its length.
#include <gtest/gtest.h>

#include <climits>

#include "gehit.h"
#include "toolsfixture.h"

namespace {

using HitTest = ToolsTest;

}  // namespace

TEST_F(HitTest, TolerancesAreScreenUnitsAtEveryZoom) {
  // A handle point: aperture 90 and handle 70 device units, 160 document units at zoom 1000.
  Point got{};
  EXPECT_EQ(nearPoint(ge, 1160, 500, 1000, 500, &got), 1);
  EXPECT_EQ(got.x, 1000);
  EXPECT_EQ(nearPoint(ge, 1161, 500, 1000, 500, nullptr), 0);
  EXPECT_EQ(nearPoint(ge, 1000, 339, 1000, 500, nullptr), 0);
  // At zoom 2000 the aperture covers 45 units on a line of no width; the comparison is strict.
  ge->zoomX = ge->zoomY = 2000;
  EXPECT_EQ(nearSeg(ge, 500, 44, 0, 0, 1000, 0, 0, nullptr), 1);
  EXPECT_EQ(nearSeg(ge, 500, 45, 0, 0, 1000, 0, 0, nullptr), 0);
  // Two pixels off a slanted line hit at every zoom; one device unit past the aperture misses.
  struct Case {
    int zoom;
  } zooms[] = {{500}, {1000}, {2000}};
  for (const Case& c : zooms) {
    ge->zoomX = ge->zoomY = c.zoom;
    const int32_t twoPixels = 2 * ge->pixelSizeY * 1000 / c.zoom, past = (ge->pickAperture + 1) * 1000 / c.zoom;
    EXPECT_EQ(nearSeg(ge, 1000, 500 + twoPixels, 0, 0, 2000, 1000, 0, &got), 1) << c.zoom;
    EXPECT_EQ(got.x, 1000);
    EXPECT_EQ(got.y, 500);
    EXPECT_EQ(nearSeg(ge, 1000, 500 - past, 0, 0, 2000, 1000, 0, nullptr), 0) << c.zoom;
  }
}

TEST_F(HitTest, SegmentEndsAndLimits) {
  // Beyond the end by less than the aperture: near, the nearest point held at the end.
  Point got{};
  EXPECT_EQ(nearSeg(ge, 1080, 10, 0, 0, 1000, 0, 0, &got), 1);
  EXPECT_EQ(got.x, 1000);
  EXPECT_EQ(got.y, 0);
  EXPECT_EQ(nearSeg(ge, 1090, 0, 0, 0, 1000, 0, 0, nullptr), 0);
  // A steep segment measures across in x; a point past its low end takes that end's y.
  EXPECT_EQ(nearSeg(ge, 150, 1060, 100, 0, 200, 1000, 0, &got), 1);
  EXPECT_EQ(got.x, 200);
  EXPECT_EQ(got.y, 1000);
  // Near the coordinate limits nothing wraps round.
  EXPECT_EQ(nearSeg(ge, INT32_MIN, 0, INT32_MAX - 10, 0, INT32_MAX, 0, 0, nullptr), 0);
  EXPECT_EQ(nearSeg(ge, INT32_MAX, 50, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 0, nullptr), 0);
  EXPECT_EQ(nearSeg(ge, 10, 0, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 0, nullptr), 1);
  EXPECT_EQ(nearPoint(ge, INT32_MAX, 0, INT32_MIN, 0, nullptr), 0);
}

TEST_F(HitTest, NearAndInsideByKind) {
  thing* hollow = box(RECTANGLE, 0, 0, 1000, 1000);
  thing* filled = box(RECTANGLE, 0, 0, 1000, 1000, 5);
  thing* rounded = box(RECTANGLE, 0, 0, 1000, 1000, 5);
  static_cast<RectData*>(rounded->data)->radiusX = static_cast<RectData*>(rounded->data)->radiusY = 300;
  thing* open = make(POLYLINE, {{0, 0}, {1000, 0}, {0, 1000}}, 5);
  thing* curve = make(POLYLINE, {{0, 0}, {1000, 0}}, 0, {{0, 1000}, {1000, 1000}});
  thing* ell = box(ELLIPSE, 0, 0, 1000, 1000, 5);
  auto* e = static_cast<EllData*>(ell->data);
  e->sides = 0, e->startAngle = 0, e->endAngle = 3600;
  thing* line = make(LINE, {{0, 0}, {1000, 0}});
  thing* thick = make(LINE, {{0, 0}, {1000, 0}});
  taSet(thick->attr, TA_THICKNESS, 200);
  thing* region = box(REGION, 0, 0, 1000, 1000, 5);
  struct Case {
    const char* what;
    thing* t;
    Point p;
    int near, inside;
  } cases[] = {
      {"unfilled square, centre", hollow, {500, 500}, 0, 0},
      {"unfilled square, edge", hollow, {500, 40}, 1, 0},
      {"filled square, centre", filled, {500, 500}, 0, 1},
      {"filled square, on its left edge", filled, {0, 500}, 1, 0},
      {"rounded corner: the box corner is off the outline", rounded, {0, 0}, 0, 0},
      {"rounded corner: on the straight edge", rounded, {500, 0}, 1, 0},
      {"open polygon closed for the inside test", open, {200, 200}, 0, 1},
      {"open polygon: its closing edge is no outline", open, {0, 500}, 0, 0},
      {"curve: near its bulge", curve, {500, 750}, 1, 0},
      {"curve: not its chord", curve, {500, 0}, 0, 0},
      {"ellipse: centre", ell, {500, 500}, 0, 1},
      {"ellipse: its box corner", ell, {60, 60}, 0, 0},
      {"ellipse: its side", ell, {1000, 500}, 1, 0},
      {"line of no width", line, {500, 150}, 0, 0},
      {"line of width 200 widens by half", thick, {500, 150}, 1, 0},
      {"region: never hit", region, {500, 0}, 0, 0},
      {"region: never inside", region, {500, 500}, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(nearThing(ge, c.p.x, c.p.y, c.t, nullptr), c.near) << c.what;
    EXPECT_EQ(insideThing(ge, c.p.x, c.p.y, c.t), c.inside) << c.what;
  }
  // With inside hits switched off a filled shape is hit only near its outline.
  ge->prefFlags |= 0x08;
  EXPECT_EQ(insideThing(ge, 500, 500, filled), 0);
  EXPECT_EQ(nearThing(ge, 500, 40, filled, nullptr), 1);
}

TEST_F(HitTest, GroupHitsItsVisibleMembers) {
  thing* group = makeThing(ge, GROUP, &ge->defAttr);
  made.push_back(group);
  thing* member = box(RECTANGLE, 0, 0, 1000, 1000, 5);
  made.pop_back();
  tAddToGroup(ge, group, member, -1);
  calcExtents(ge, group);
  EXPECT_EQ(insideThing(ge, 500, 500, group), 1);
  EXPECT_EQ(nearThing(ge, 500, 30, group, nullptr), 1);
  member->flags[0] |= F0_HIDDEN;
  EXPECT_EQ(insideThing(ge, 500, 500, group), 0);
}

TEST_F(HitTest, ClippedAgainstARectangleWithShadows) {
  thing* t = box(RECTANGLE, 0, 0, 100, 100);
  t->bounds = {100, 100, 0, 0};  // corners need not be ordered
  const int32_t far[4] = {200, 200, 300, 300};
  const int32_t touching[4] = {100, 100, 300, 300};
  const int32_t after[4] = {-100, -100, 0, 0};
  struct Case {
    const char* what;
    const int32_t* rect;
    int shadowKind, dx, dy, withShadow, clipped;
  } cases[] = {
      {"far away", far, 0, 0, 0, 0, 1},
      {"shadow not asked for", far, 1, 150, 150, 0, 1},
      {"drop shadow moved into it", far, 1, 150, 150, 1, 0},
      {"local emboss widened into it", far, 4, -150, 150, 1, 0},
      {"local emboss too small", far, 4, 50, 50, 1, 1},
      {"its far edge on the rectangle's near edge", touching, 0, 0, 0, 0, 0},
      {"its near edge on the rectangle's far edge", after, 0, 0, 0, 0, 1},
  };
  for (const Case& c : cases) {
    t->attr.w[TA_SHADOW_TYPE] = c.shadowKind;
    t->attr.w[TA_SHADOW_X] = c.dx;
    t->attr.w[TA_SHADOW_Y] = c.dy;
    EXPECT_EQ(tClipped(ge, c.rect, t, c.withShadow), c.clipped) << c.what;
  }
  // A placeholder with content is never clipped.
  thing* holder = box(TEMPLATE, 0, 0, 100, 100);
  thing* content = box(RECTANGLE, 0, 0, 100, 100);
  made.pop_back();
  gePlaceholder(holder)->part = content;
  EXPECT_EQ(tClipped(ge, far, holder, 0), 0);
}

TEST_F(HitTest, AngleAlongAPath) {
  const Point pts[3] = {{0, 0}, {100, 0}, {100, 100}};
  Point stored[3] = {pts[0], pts[1], pts[2]};
  const path p{3, 0, stored, nullptr};
  struct Case {
    int32_t offset;
    double cosine, sine;
  } cases[] = {{50, 1, 0}, {150, 0, 1}, {500, 1, 0}};
  for (const Case& c : cases) {
    double cs = 0, sn = 0;
    findAngleAtOffset(ge, c.offset, &p, &cs, &sn);
    EXPECT_DOUBLE_EQ(cs, c.cosine) << c.offset;
    EXPECT_DOUBLE_EQ(sn, c.sine) << c.offset;
  }
}
