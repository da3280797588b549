// The geometry and drawing boxes of things: line widths, markers, arrowheads, shadows,
// clips and groups, against closed-form values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "cvtutl2.h"
#include "gedoc.h"

namespace {

thing* withPath(GE* ge, int kind, const std::vector<Point>& pts) {
  thing* t = makeThing(ge, kind, nullptr);
  t->paths = static_cast<path*>(gloc(ge, sizeof(path)));
  t->npaths = 1;
  t->paths[0] = {int32_t(pts.size()), 0, static_cast<Point*>(gloc(ge, sizeof(Point) * pts.size())), nullptr};
  if (!pts.empty()) std::memcpy(t->paths[0].pts, pts.data(), sizeof(Point) * pts.size());
  return t;
}

void expectBox(const Extent& got, const Extent& want) {
  EXPECT_EQ(got.left, want.left);
  EXPECT_EQ(got.top, want.top);
  EXPECT_EQ(got.right, want.right);
  EXPECT_EQ(got.bottom, want.bottom);
}

const std::vector<Point> kSquare = {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}};

}  // namespace

TEST(Extents, LineWidthsAndMarkers) {
  const struct {
    // dx and dy are how far the bounds grow on each side. A plain line adds half its width rounded
    // up, so 3 gives 2 and 1 gives 1; with a marker, the two directions grow by different amounts.
    int width, marker, dx, dy;
  } cases[] = {{0, 0, 0, 0}, {3, 0, 2, 2}, {4, 0, 2, 2}, {10, 1, 30, 36}, {1, 0, 1, 1}};
  for (const auto& c : cases) {
    GE ge{};
    thing* t = withPath(&ge, RECTANGLE, kSquare);
    taSet(t->attr, TA_THICKNESS, c.width);
    taSet(t->attr, TA_MARKER, c.marker);
    calcExtents(&ge, t);
    expectBox(t->extent, {0, 0, 1000, 1000});
    expectBox(t->bounds, {-c.dx, -c.dy, 1000 + c.dx, 1000 + c.dy});
    disposeThing(&ge, t, 1);
  }
}

TEST(Extents, RotatedRectangleAndArcControls) {
  GE ge{};
  // A 1000 x 500 rectangle turned by 30 degrees about the origin.
  const double a = M_PI / 6, c = std::cos(a), s = std::sin(a);
  std::vector<Point> pts;
  for (Point p : {Point{0, 0}, Point{1000, 0}, Point{1000, 500}, Point{0, 500}, Point{0, 0}})
    pts.push_back({int32_t(p.x * c - p.y * s), int32_t(p.x * s + p.y * c)});
  thing* r = withPath(&ge, RECTANGLE, pts);
  calcExtents(&ge, r);
  // The corner (0, 500) turns to the left edge, about -250, (1000, 0) to the right edge, about
  // 866, and (1000, 500) to the bottom, about 933. The same expressions are cast on both sides, so
  // truncation cannot make them differ.
  expectBox(r->extent, {int32_t(-500 * s), 0, int32_t(1000 * c), int32_t(1000 * s + 500 * c)});

  // A curve's control points widen the drawing box but not the geometry box.
  thing* arc = withPath(&ge, POLYLINE, {{0, 0}, {1000, 0}});
  arc->paths[0].nctl = 2;
  arc->paths[0].ctl = static_cast<Point*>(gloc(&ge, 2 * sizeof(Point)));
  arc->paths[0].ctl[0] = {0, -550};
  arc->paths[0].ctl[1] = {1000, -550};
  calcExtents(&ge, arc);
  expectBox(arc->extent, {0, 0, 1000, 0});
  expectBox(arc->bounds, {0, -550, 1000, 0});
  disposeThing(&ge, r, 1);
  disposeThing(&ge, arc, 1);
}

TEST(Extents, ArrowheadsWidenTheBounds) {
  GE ge{};
  thing* t = withPath(&ge, LINE, {{0, 0}, {1000, 0}});
  taSet(t->attr, TA_THICKNESS, 1);
  taSet(t->attr, TA_R_ARROW, 1);
  calcExtents(&ge, t);
  // Half width 1; the head spans 820..1000 and -45..45, grown by the half width.
  expectBox(t->bounds, {-1, -46, 1001, 46});
  disposeThing(&ge, t, 1);
}

TEST(Extents, ShadowsAndEmboss) {
  const struct {
    // The offset is -50, 80. Types 1 and 2 join the box with its shifted copy: -50..950 by
    // 80..1080 added to 0..1000 gives -50..1000 by 0..1080. Types 3 and 4 grow every side by the
    // offset's size, 50 across and 80 down. Type 0 ignores the offset.
    int type;
    Extent want;
  } cases[] = {{0, {0, 0, 1000, 1000}}, {1, {-50, 0, 1000, 1080}}, {2, {-50, 0, 1000, 1080}},
               {3, {-50, -80, 1050, 1080}}, {4, {-50, -80, 1050, 1080}}};
  for (const auto& c : cases) {
    GE ge{};
    thing* t = withPath(&ge, RECTANGLE, kSquare);
    taSet(t->attr, TA_SHADOW_TYPE, c.type);
    taSet(t->attr, TA_SHADOW_X, -50);
    taSet(t->attr, TA_SHADOW_Y, 80);
    calcExtents(&ge, t);
    expectBox(t->bounds, c.want);
    disposeThing(&ge, t, 1);
  }
}

TEST(Extents, GroupsAndClips) {
  GE ge{};
  thing* g = makeThing(&ge, GROUP, nullptr);
  thing* a = withPath(&ge, POLYLINE, {{0, 0}, {100, 100}});
  thing* b = withPath(&ge, POLYLINE, {{500, 200}, {600, 300}});
  tAddToGroup(&ge, g, a, 0);
  tAddToGroup(&ge, g, b, 1);
  calcExtents(&ge, g);
  expectBox(g->extent, {0, 0, 600, 300});
  // Only the second member meets the clip; both boxes are cut to it.
  const Extent clip{550, 0, 2000, 2000};
  // The first member ends at 100, short of the clip's left edge 550, so it drops out. The second,
  // 500..600 by 200..300, is cut to 550..600 and alone makes up the group's box.
  EXPECT_EQ(clippedExtents(&ge, g, &clip), 1);
  expectBox(g->extent, {550, 200, 600, 300});
  // All members outside: 0, and the group keeps its boxes.
  const Extent far{5000, 5000, 6000, 6000};
  EXPECT_EQ(clippedExtents(&ge, g, &far), 0);
  expectBox(g->extent, {550, 200, 600, 300});
  disposeThing(&ge, g, 1);
}

TEST(Extents, OwnClipAndEmptyPaths) {
  GE ge{};
  thing* t = withPath(&ge, POLYLINE, {{-500, -500}, {500, 500}});
  t->clip = static_cast<ClipPath*>(gloc(&ge, sizeof(ClipPath)));
  t->clip->npaths = 1;
  t->clip->paths = static_cast<path*>(gloc(&ge, sizeof(path)));
  t->clip->paths[0] = {5, 0, static_cast<Point*>(gloc(&ge, 5 * sizeof(Point))), nullptr};
  const Point rect[5] = {{0, 0}, {200, 0}, {200, 200}, {0, 200}, {0, 0}};
  std::memcpy(t->clip->paths[0].pts, rect, sizeof rect);
  calcExtents(&ge, t);
  expectBox(t->extent, {0, 0, 200, 200});

  thing* empty = withPath(&ge, POLYLINE, {});
  empty->extent = {10, 10, 20, 20};
  taSet(empty->attr, TA_THICKNESS, 4);
  // With no points to measure, the extent set beforehand stays, and the bounds still grow from it
  // by half of 4: 10 - 2 = 8 and 20 + 2 = 22.
  calcExtents(&ge, empty);
  expectBox(empty->extent, {10, 10, 20, 20});
  expectBox(empty->bounds, {8, 8, 22, 22});

  thing* text = makeThing(&ge, TEXT, nullptr);
  // Four different values, so that a write to the box by tExtent or expand_t would show; a text
  // thing without a path leaves it untouched.
  Extent out{1, 2, 3, 4};
  tExtent(&ge, text, &out);
  expand_t(&ge, text, &out, &out);
  expectBox(out, {1, 2, 3, 4});
  for (thing* x : {t, empty, text}) disposeThing(&ge, x, 1);
}

TEST(Extents, ClipTests) {
  const Extent clip{0, 0, 100, 100};
  const struct {
    Extent box;
    // Edges count on one side only: a box starting at the right edge 100 is outside, while one
    // ending at the left and top edges 0 is inside. Swapped corners, as in the fourth case, are
    // accepted.
    int want;
  } cases[] = {{{10, 10, 20, 20}, 1}, {{100, 10, 120, 20}, 0}, {{-20, -20, 0, 0}, 1}, {{20, 20, -20, -20}, 1},
               {{10, 101, 20, 120}, 0}};
  for (const auto& c : cases) EXPECT_EQ(inside_clip(&clip, &c.box), c.want);
  // Without a clip everything is inside, even the box that the loop above found outside.
  EXPECT_EQ(inside_clip(nullptr, &cases[1].box), 1);

  Point pts[5] = {{0, 0}, {200, 0}, {200, 200}, {0, 200}, {0, 0}};
  path p{5, 0, pts, nullptr};
  ClipPath cp{&p, 1};
  // The outline spans 0..200. In the last case the line climbs 1 for every 2 across, so cutting x
  // from 300 to 200 brings y from 200 to 150.
  const struct {
    int x1, y1, x2, y2, wx1, wy1, wx2, wy2;
  } segs[] = {{-100, 50, 100, 50, 0, 50, 100, 50},
              {-100, -100, 100, 100, 0, 0, 100, 100},
              {50, -100, 50, 300, 50, 0, 50, 200},
              {100, 100, 300, 200, 100, 100, 200, 150}};
  for (const auto& s : segs) {
    int x1 = s.x1, y1 = s.y1, x2 = s.x2, y2 = s.y2;
    intersect_edge_to_clip(nullptr, &cp, &x1, &y1, &x2, &y2);
    EXPECT_EQ(x1, s.wx1);
    EXPECT_EQ(y1, s.wy1);
    EXPECT_EQ(x2, s.wx2);
    EXPECT_EQ(y2, s.wy2);
  }
}
