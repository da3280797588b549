// Outlines of shapes as Bezier paths, smooth curves through polylines, and the
// geometry of arrowheads and markers, checked against closed-form values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "cvtutl2.h"
#include "gedoc.h"

namespace {

// The ellipse inscribed in 1000 x 2000 mils: side midpoints and the 0.55 arms.
const Point kBox[5] = {{0, 0}, {1000, 0}, {1000, 2000}, {0, 2000}, {0, 0}};
// Angles run in tenths of a degree from M0 at the top, through M1 at 900, M2 at 1800 and M3 at
// 2700, back to M0 at 3600.
const Point M0{500, 0}, M1{1000, 1000}, M2{500, 2000}, M3{0, 1000};

Point bezier(Point a, Point b, Point c, Point d, double t) {
  const double u = 1 - t;
  const auto f = [&](double p0, double p1, double p2, double p3) {
    return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
  };
  return {int32_t(f(a.x, b.x, c.x, d.x)), int32_t(f(a.y, b.y, c.y, d.y))};
}

void expectNear(Point got, Point want, int slack = 1) {
  EXPECT_LE(std::abs(got.x - want.x), slack) << got.x << "," << got.y << " vs " << want.x << "," << want.y;
  EXPECT_LE(std::abs(got.y - want.y), slack) << got.x << "," << got.y << " vs " << want.x << "," << want.y;
}

bool eq(Point a, Point b) { return a.x == b.x && a.y == b.y; }

// A thing of the given kind whose first path holds pts.
thing* withPath(GE* ge, int kind, const std::vector<Point>& pts) {
  thing* t = makeThing(ge, kind, nullptr);
  t->paths = static_cast<path*>(gloc(ge, sizeof(path)));
  t->npaths = 1;
  t->paths[0] = {int32_t(pts.size()), 0, static_cast<Point*>(gloc(ge, sizeof(Point) * pts.size())), nullptr};
  std::memcpy(t->paths[0].pts, pts.data(), sizeof(Point) * pts.size());
  return t;
}

// p points into the object's own arrays, where ellToPath writes. Copying an Arc would leave the
// copy's p on the first one's buffers.
struct Arc {
  Point pts[14], ctl[14];
  path p{0, 0, pts, ctl};
};

}  // namespace

// Extended values truncate toward zero, also where rounding them to double would
// reach the next integer; out of range and not a number give the most negative.
TEST(ShapePaths, ExtendedValuesTruncateTowardZero) {
  // Near 3000 doubles are 2^-41 apart, so 3000 - 2^-50 would round up before truncation and give
  // 3000, not 2999. The case needs a long double with a 64-bit mantissa, whose step there is
  // 2^-52.
  const struct {
    long double v;
    int32_t want;
  } cases[] = {
      {3000.0L - 0x1p-50L, 2999},       {-3000.0L + 0x1p-50L, -2999},     {3000.0L, 3000},
      {-3000.0L, -3000},                {0.5L, 0},                        {-0.5L, 0},
      {2147483648.0L - 0x1p-30L, INT32_MAX}, {-2147483649.0L + 0x1p-30L, INT32_MIN}, {2147483648.0L, INT32_MIN},
      {-2147483649.0L, INT32_MIN},      {NAN, INT32_MIN},                 {-1e-30L, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(toCoord(c.v), c.want) << double(c.v);
}

TEST(ShapePaths, Quadrants) {
  const struct {
    // A boundary belongs to the quadrant it opens, so 899 is 0 and 900 is 1. Whole turns are taken
    // off: 4500 counts as 900 and 3600 as 0. The negative angle gives 0, not the 3 that wrapping
    // round would give.
    int angle, quad;
  } cases[] = {{0, 0}, {899, 0}, {900, 1}, {1799, 1}, {1800, 2}, {2699, 2}, {2700, 3}, {3599, 3}, {3600, 0},
               {4500, 1}, {5400, 2}, {6300, 3}, {7199, 3}, {7200, 0}, {-1, 0}};
  for (const auto& c : cases) EXPECT_EQ(get_quad(nullptr, c.angle), c.quad) << c.angle;
}

TEST(ShapePaths, WholeEllipseIsFourQuarterArcs) {
  Arc a;
  ellToPath(nullptr, kBox, 0, 3600, 0, &a.p);
  ASSERT_EQ(a.p.npts, 8);
  ASSERT_EQ(a.p.nctl, 8);
  const Point mids[5] = {M0, M1, M2, M3, M0};
  // Quarter q bends round the corner between mids[q] and mids[q + 1]: quarter 0 goes from M0 to M1
  // round (1000, 0). Its arms then end at x = 500 + 0.55 x 500 = 775 and y = 1000 - 0.55 x 1000 =
  // 450.
  const Point corners[4] = {kBox[1], kBox[2], kBox[3], kBox[0]};
  for (int q = 0; q < 4; q++) {
    expectNear(a.pts[2 * q], mids[q]);
    EXPECT_TRUE(eq(a.pts[2 * q + 1], mids[q + 1]));
    // The arms reach 0.55 of the way from each midpoint to the corner between them.
    const Point c1{int32_t(mids[q].x + 0.55 * (corners[q].x - mids[q].x)), int32_t(mids[q].y + 0.55 * (corners[q].y - mids[q].y))};
    const Point c2{int32_t(mids[q + 1].x + 0.55 * (corners[q].x - mids[q + 1].x)),
                   int32_t(mids[q + 1].y + 0.55 * (corners[q].y - mids[q + 1].y))};
    expectNear(a.ctl[2 * q], c1);
    expectNear(a.ctl[2 * q + 1], c2);
  }
}

TEST(ShapePaths, ArcsGiveTheirSegments) {
  {  // 0 to 900: one quarter; the boundary at 900 adds nothing.
    Arc a;
    ellToPath(nullptr, kBox, 0, 900, 0, &a.p);
    ASSERT_EQ(a.p.npts, 2);
    expectNear(a.pts[0], M0);
    EXPECT_TRUE(eq(a.pts[1], M1));
    expectNear(a.ctl[0], {775, 0});
    EXPECT_TRUE(eq(a.ctl[1], {1000, 450}));
  }
  {  // 450 to 2250: half of quadrant 0, all of 1, half of 2.
    Arc a;
    ellToPath(nullptr, kBox, 450, 2250, 0, &a.p);
    ASSERT_EQ(a.p.npts, 6);
    // 450 is half of a quarter's 900, which puts the start at t = 0.5 on the first curve.
    expectNear(a.pts[0], bezier(M0, {775, 0}, {1000, 450}, M1, 0.5));
    EXPECT_TRUE(eq(a.pts[1], M1));
    EXPECT_TRUE(eq(a.pts[2], M1));
    EXPECT_TRUE(eq(a.pts[3], M2));
    EXPECT_TRUE(eq(a.ctl[2], {1000, 1550}));
    EXPECT_TRUE(eq(a.ctl[3], {775, 2000}));
    EXPECT_TRUE(eq(a.pts[4], M2));
    expectNear(a.pts[5], bezier(M2, {225, 2000}, {0, 1550}, M3, 0.5));
  }
  {  // 2700 to 900: whole quarters 3 and 0.
    Arc a;
    // A start beyond the end goes on through 3600, so quarter 3 comes first and quarter 0 after
    // it.
    ellToPath(nullptr, kBox, 2700, 900, 0, &a.p);
    ASSERT_EQ(a.p.npts, 4);
    expectNear(a.pts[0], M3);
    EXPECT_TRUE(eq(a.pts[1], M0));
    EXPECT_TRUE(eq(a.ctl[1], {225, 0}));
    EXPECT_TRUE(eq(a.pts[2], M0));
    EXPECT_TRUE(eq(a.pts[3], M1));
  }
  {  // A side of length zero gives nothing.
    Arc a;
    const Point flat[5] = {{5, 5}, {5, 5}, {9, 9}, {0, 9}, {5, 5}};
    ellToPath(nullptr, flat, 0, 3600, 0, &a.p);
    EXPECT_EQ(a.p.npts, 0);
  }
}

TEST(ShapePaths, FilledArcClosesThroughTheCentre) {
  GE ge{};
  thing* t = withPath(&ge, ELLIPSE, {kBox, kBox + 5});
  auto* e = static_cast<EllData*>(t->data);
  e->startAngle = 0;
  e->endAngle = 900;
  EXPECT_EQ(close_ell(&ge, t), 0);  // unfilled
  taSet(t->attr, TA_FILL_TYPE, 1);
  EXPECT_EQ(close_ell(&ge, t), 1);
  Arc a;
  ellToPath(&ge, kBox, 0, 900, close_ell(&ge, t), &a.p);
  // Two points for the quarter, two for the line to the centre (500, 1000) and two for the line
  // back to the start.
  ASSERT_EQ(a.p.npts, 6);
  EXPECT_TRUE(eq(a.pts[3], {500, 1000}));
  EXPECT_TRUE(eq(a.pts[4], {500, 1000}));
  EXPECT_TRUE(eq(a.pts[5], a.pts[0]));
  e->endAngle = 3600;
  EXPECT_EQ(close_ell(&ge, t), 0);  // a whole ellipse stays unclosed even when filled
  disposeThing(&ge, t, 1);
}

TEST(ShapePaths, HexagonOnTheInscribedEllipse) {
  Point pts[7];
  path p{0, 0, pts, nullptr};
  // Six corners 600 apart from angle 0, and the first repeated at the end. Corner 1 at 600 lies
  // 600/900 along quarter 0, corner 2 at 1200 lies 300/900 along quarter 1 and corner 3 at 1800 is
  // M2.
  rpolyToPath(nullptr, kBox, 0, 6, &p);
  ASSERT_EQ(p.npts, 7);
  EXPECT_EQ(p.nctl, 0);
  expectNear(pts[0], M0);
  expectNear(pts[1], bezier(M0, {775, 0}, {1000, 450}, M1, 600 / 900.0));
  expectNear(pts[2], bezier(M1, {1000, 1550}, {775, 2000}, M2, 300 / 900.0));
  expectNear(pts[3], M2);
  EXPECT_TRUE(eq(pts[6], pts[0]));
}

TEST(ShapePaths, RoundedRectangleRadiiAreCappedAtHalfASide) {
  const Point r[5] = {{0, 0}, {1000, 0}, {1000, 600}, {0, 600}, {0, 0}};
  Point pts[16], ctl[16];
  path p{0, 0, pts, ctl};
  rectToPath(nullptr, r, 800, 800, &p);  // radii become 500 and 300
  // Four sides and four corners make eight segments of two points each. With the radii at half of
  // each side the straight parts shrink to nothing, so neighbouring points coincide.
  ASSERT_EQ(p.npts, 16);
  ASSERT_EQ(p.nctl, 16);
  const Point want[16] = {{500, 0}, {500, 0}, {500, 0}, {1000, 300}, {1000, 300}, {1000, 300}, {1000, 300}, {500, 600},
                          {500, 600}, {500, 600}, {500, 600}, {0, 300}, {0, 300}, {0, 300}, {0, 300}, {500, 0}};
  for (int i = 0; i < 16; i++) EXPECT_TRUE(eq(pts[i], want[i])) << i;
  // First corner: arms of 0.55 of the radii.
  EXPECT_TRUE(eq(ctl[2], {775, 0}));
  EXPECT_TRUE(eq(ctl[3], {1000, 135}));
  // Both radii 0 give the plain five-point outline, and nctl has to return to 0 because p still
  // holds the counts of the earlier call.
  rectToPath(nullptr, r, 0, 0, &p);
  EXPECT_EQ(p.npts, 5);
  EXPECT_EQ(p.nctl, 0);
}

TEST(ShapePaths, ShapesBecomePolylines) {
  GE ge{};
  const std::vector<Point> corners(kBox, kBox + 5);
  thing* rect = withPath(&ge, RECTANGLE, corners);
  static_cast<RectData*>(rect->data)->radiusX = 100;
  static_cast<RectData*>(rect->data)->radiusY = 100;
  path out;
  ASSERT_EQ(extractPath(&ge, rect, &out), 1);
  // rectToPath gives eight segments as pairs; here neighbours share a point, so 8 + 1 = 9 remain,
  // with all 16 control points.
  EXPECT_EQ(out.npts, 9);
  EXPECT_EQ(out.nctl, 16);
  EXPECT_TRUE(eq(out.pts[8], out.pts[0]));
  gfree(&ge, out.pts);
  gfree(&ge, out.ctl);
  ASSERT_EQ(thingToPoly(&ge, rect), 1);
  EXPECT_EQ(rect->kind, POLYLINE);
  EXPECT_EQ(rect->paths[0].npts, 9);

  thing* ell = withPath(&ge, ELLIPSE, corners);
  static_cast<EllData*>(ell->data)->endAngle = 3600;
  ell->flags[0] |= F0_FIXED;
  EXPECT_EQ(thingToPoly(&ge, ell), 0);
  ell->flags[0] = 0;
  ASSERT_EQ(thingToPoly(&ge, ell), 1);
  EXPECT_EQ(ell->paths[0].npts, 5);  // four quarters as a chain
  EXPECT_EQ(ell->paths[0].nctl, 8);

  // A shape with attached text stays a shape: a polyline could not keep the text.
  thing* labelled = withPath(&ge, RECTANGLE, corners);
  static_cast<RectData*>(labelled->data)->textBox = makeThing(&ge, STXTBOX, nullptr);
  EXPECT_EQ(thingToPoly(&ge, labelled), 0);
  EXPECT_EQ(labelled->kind, RECTANGLE);

  thing* poly = withPath(&ge, REGULAR_POLY, corners);
  EXPECT_EQ(thingToPoly(&ge, poly), 0);
  EXPECT_EQ(extractPath(&ge, poly, &out), 0);

  thing* box = makeThing(&ge, TEXTBOX, nullptr);
  box->extent = {10, 20, 30, 40};
  ASSERT_EQ(extractPath(&ge, box, &out), 1);
  ASSERT_EQ(out.npts, 2);
  EXPECT_TRUE(eq(out.pts[0], {10, 20}));
  EXPECT_TRUE(eq(out.pts[1], {30, 40}));
  bounderToPath(&ge, box, &out);  // the two-point path grows into the closed box
  EXPECT_EQ(out.npts, 5);
  EXPECT_EQ(isRectForm(&ge, out.pts), 1);
  gfree(&ge, out.pts);
  for (thing* t : {rect, ell, labelled, poly, box}) disposeThing(&ge, t, 1);
}

TEST(ShapePaths, RectForm) {
  const struct {
    // Either direction round passes. The third case has a slanted top edge, and the fourth ends at
    // (1, 0) instead of its first point.
    Point p[5];
    int want;
  } cases[] = {{{{0, 0}, {9, 0}, {9, 5}, {0, 5}, {0, 0}}, 1},
               {{{0, 0}, {0, 5}, {9, 5}, {9, 0}, {0, 0}}, 1},
               {{{0, 0}, {9, 1}, {9, 5}, {0, 5}, {0, 0}}, 0},
               {{{0, 0}, {9, 0}, {9, 5}, {0, 5}, {1, 0}}, 0}};
  for (const auto& c : cases) EXPECT_EQ(isRectForm(nullptr, c.p), c.want);
}

TEST(ShapePaths, ConvertChainToPairs) {
  GE ge{};
  Point pts[3] = {{0, 0}, {10, 0}, {10, 10}}, ctl[4] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}};
  const path chain{3, 4, pts, ctl};
  path out;
  // The inner point (10, 0) ends one segment and starts the next, so 3 points become 4; the
  // control points are already in pairs and stay as they are.
  convertPath(&ge, &chain, &out);
  ASSERT_EQ(out.npts, 4);
  ASSERT_EQ(out.nctl, 4);
  const Point want[4] = {{0, 0}, {10, 0}, {10, 0}, {10, 10}};
  for (int i = 0; i < 4; i++) EXPECT_TRUE(eq(out.pts[i], want[i]));
  EXPECT_TRUE(eq(out.ctl[3], {4, 4}));
  gfree(&ge, out.pts);
  gfree(&ge, out.ctl);
}

TEST(ShapePaths, SmoothCurves) {
  GE ge{};
  thing* tri = withPath(&ge, POLYLINE, {{0, 0}, {1000, 0}, {500, 1000}, {0, 0}});
  addCurveToThing(&ge, tri);
  const path& p = tri->paths[0];
  ASSERT_EQ(p.nctl, 6);
  // At each corner c is a fifth of the previous point minus the next; the arm before it ends at P
  // + c and the arm after it at P - c. At (0, 0) the closed path wraps round: c = ((500, 1000) -
  // (1000, 0)) / 5 = (-100, 200), giving the last entry (-100, 200) and the first (100, -200).
  const Point want[6] = {{100, -200}, {900, -200}, {1100, 200}, {700, 1000}, {300, 1000}, {-100, 200}};
  for (int i = 0; i < 6; i++) EXPECT_TRUE(eq(p.ctl[i], want[i])) << i;

  thing* open = withPath(&ge, POLYLINE, {{0, 0}, {1000, 0}, {1000, 1000}});
  addCurveToThing(&ge, open);
  const path& q = open->paths[0];
  ASSERT_EQ(q.nctl, 4);
  // Inner arm c = (P0 - P2) / 5 = (-200, -200); ends reach 3/5 of the way to their neighbours.
  EXPECT_TRUE(eq(q.ctl[1], {800, -200}));
  EXPECT_TRUE(eq(q.ctl[2], {1200, 200}));
  EXPECT_TRUE(eq(q.ctl[0], {480, -120}));
  EXPECT_TRUE(eq(q.ctl[3], {1120, 520}));
  removeCurveFromThing(&ge, open);
  EXPECT_EQ(q.nctl, 0);
  EXPECT_EQ(q.ctl, nullptr);

  thing* two = withPath(&ge, POLYLINE, {{0, 0}, {5, 5}});
  addCurveToThing(&ge, two);
  EXPECT_EQ(two->paths[0].nctl, 0);
  for (thing* t : {tri, open, two}) disposeThing(&ge, t, 1);
}

TEST(Arrows, SizesAndMarkers) {
  const struct {
    int width, size;
  } sizes[] = {{0, 180}, {1, 180}, {14, 180}, {15, 208}, {101, 376}};
  for (const auto& c : sizes) EXPECT_EQ(gsetArrowSize(nullptr, c.width), c.size) << c.width;
  const struct {
    // The sizes are 12 + 6m and 14 + 7m, with a negative m taken as 0: m = 3 gives 30 and 35.
    int m, w, h;
  } marks[] = {{-2, 12, 14}, {0, 12, 14}, {1, 18, 21}, {3, 30, 35}};
  for (const auto& c : marks) {
    int w, h;
    mrkrSize(nullptr, c.m, &w, &h);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
  }
  const struct {
    // The squares of the last case add up to 2,500,000,000, more than a signed 32-bit int can
    // hold.
    int a, b, r;
  } roots[] = {{3, 4, 5}, {0, 0, 0}, {-3, 4, 5}, {300, 400, 500}, {1000, 0, 1000}, {30000, 40000, 50000}};
  for (const auto& c : roots) EXPECT_EQ(pythag(nullptr, c.a, c.b), c.r) << c.a << "," << c.b;
}

TEST(Arrows, DirectionSkipsNearPoints) {
  GE ge{};
  thing* t = withPath(&ge, POLYLINE, {{0, 0}, {50, 50}, {200, 0}});
  ArrowRef ref;
  EXPECT_EQ(gCalcArrow1(&ge, &t->paths[0], t, &ref), 0);  // no start arrow
  taSet(t->attr, TA_L_ARROW, 3);
  ASSERT_EQ(gCalcArrow1(&ge, &t->paths[0], t, &ref), 3);
  // (50, 50) is only about 71 from the start and is passed over; (200, 0) sets the direction. The
  // vector is start minus that point, 0 - 200 = -200, so it points out through the tip.
  EXPECT_EQ(ref.dx, -200);
  EXPECT_EQ(ref.dy, 0);
  EXPECT_EQ(ref.len, 200);
  thing* near = withPath(&ge, POLYLINE, {{0, 0}, {50, 50}, {10, 10}});
  taSet(near->attr, TA_L_ARROW, 1);
  taSet(near->attr, TA_R_ARROW, 1);
  EXPECT_EQ(gCalcArrow1(&ge, &near->paths[0], near, &ref), 0);
  EXPECT_EQ(gCalcArrow2(&ge, &near->paths[0], near, &ref), 0);
  disposeThing(&ge, t, 1);
  disposeThing(&ge, near, 1);
}

TEST(Arrows, Outlines) {
  const ArrowRef ref{1000, 0, 1000, 0, 1000};
  Point p0[8], c0[8], p1[2];
  path out[2] = {{0, 0, p0, c0}, {0, 0, p1, nullptr}};
  // The tip is at (1000, 0) and the line comes in along x. The base lies 180 back at 820, and a
  // quarter of 180, 45, goes to each side; the first point is repeated to close the outline.
  gCreateArrowPath(nullptr, &ref, 180, 180, 0, out);
  ASSERT_EQ(out[0].npts, 4);
  const Point tri[4] = {{820, 45}, {1000, 0}, {820, -45}, {820, 45}};
  for (int i = 0; i < 4; i++) EXPECT_TRUE(eq(p0[i], tri[i]));
  EXPECT_EQ(out[1].npts, 0);
  // Style 6 adds a second path, a bar across the tip that reaches 56 to each side. The notch sits
  // at 820 + (168 >> 2) = 820 + 42 = 862.
  gCreateArrowPath(nullptr, &ref, 180, 180, 6, out);
  ASSERT_EQ(out[0].npts, 5);
  EXPECT_TRUE(eq(p0[3], {862, 0}));  // notch: 3 x 56 >> 2 behind the base
  ASSERT_EQ(out[1].npts, 2);
  EXPECT_TRUE(eq(p1[0], {1000, 56}));
  EXPECT_TRUE(eq(p1[1], {1000, -56}));
  gCreateArrowPath(nullptr, &ref, 180, 180, 8, out);
  EXPECT_EQ(out[0].npts, 7);
  EXPECT_TRUE(eq(p0[3], {1000, 0}));
  gCreateArrowPath(nullptr, &ref, 180, 180, 10, out);
  EXPECT_EQ(out[0].npts, 8);
  EXPECT_EQ(out[0].nctl, 8);
  gCreateArrowPath(nullptr, &ref, 180, 180, 12, out);
  EXPECT_EQ(out[0].npts, 0);
  // A zero-length reference has no direction to lay a head along, so the outline stays empty.
  const ArrowRef zero{0, 0, 0, 0, 0};
  gCreateArrowPath(nullptr, &zero, 180, 180, 0, out);
  EXPECT_EQ(out[0].npts, 0);
}

TEST(Arrows, BoxesOfBothEnds) {
  GE ge{};
  thing* t = withPath(&ge, LINE, {{0, 0}, {1000, 0}});
  taSet(t->attr, TA_R_ARROW, 1);
  taSet(t->attr, TA_THICKNESS, 1);
  Extent start, end;
  gGetArrowSize(&ge, t, &start, &end);
  EXPECT_EQ(start.left, 0);
  EXPECT_EQ(start.right, 0);
  EXPECT_EQ(end.left, 820);
  EXPECT_EQ(end.top, -45);
  EXPECT_EQ(end.right, 1000);
  // The line's half width is not part of this box; calcExtents adds it and gets 46.
  EXPECT_EQ(end.bottom, 45);
  disposeThing(&ge, t, 1);
}
