// Auto-shapes: the box mapped into its upright frame and back, the outline and
// scaling modes, the rows the framework holds, and the wedge and cloud callouts,
// checked against values worked out by hand from the geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "cvtutl2.h"
#include "gedoc.h"
#include "shapes.h"
#include "sshape.h"
#include "textboxes.h"

namespace {

void expectNear(Point got, Point want, int slack, const char* what = "") {
  EXPECT_LE(std::abs(got.x - want.x), slack) << what << " " << got.x << "," << got.y << " vs " << want.x << "," << want.y;
  EXPECT_LE(std::abs(got.y - want.y), slack) << what << " " << got.x << "," << got.y << " vs " << want.x << "," << want.y;
}

bool eq(Point a, Point b) { return a.x == b.x && a.y == b.y; }

std::vector<Point> points(const path& p) { return {p.pts, p.pts + p.npts}; }

// The corners of a box whose top edge runs from p0 along e1 and whose left edge runs
// along e3, closed.
std::vector<Point> boxOf(Point p0, Point e1, Point e3) {
  const Point p1{p0.x + e1.x, p0.y + e1.y}, p3{p0.x + e3.x, p0.y + e3.y};
  return {p0, p1, {p1.x + e3.x, p1.y + e3.y}, p3, p0};
}

struct Doc {
  GE ge{};
  std::vector<thing*> things;
  ~Doc() {
    for (thing* t : things) disposeThing(&ge, t, 1);
  }
  // An auto-shape of a type over the box, with a1.. as given, and optionally a child
  // text box of the given field width.
  thing* shape(int type, const std::vector<Point>& box, std::vector<int> adjust = {}, bool withText = false,
               int fieldWidth = 0) {
    thing* t = makeShapeThing(&ge, type, box, adjust);
    auto* r = static_cast<RectData*>(t->data);
    if (withText) {
      r->textBox = makeThing(&ge, STXTBOX, nullptr);
      static_cast<TextboxData*>(r->textBox->data)->fieldWidth = fieldWidth;
    }
    things.push_back(t);
    return t;
  }
  int fieldWidth(thing* t) { return static_cast<TextboxData*>(static_cast<RectData*>(t->data)->textBox->data)->fieldWidth; }
  void release(ShapePath* sp) {
    if (sp->npaths > 0) disposePaths(&ge, sp->npaths, sp->paths);
    gfree(&ge, sp);
  }
};

// A callout's outline built directly in the frame the box already is.
struct Callout {
  Doc& d;
  Point P[5];
  ShapePath sp{0, nullptr, {0, 0, 0, 0}};
  const thing* t;
  Callout(Doc& doc, int type, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int a1, int a2) : d(doc) {
    const Point c[5] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
    std::memcpy(P, c, sizeof P);
    t = d.shape(type, boxOf(c[0], {x1 - x0, 0}, {0, y1 - y0}), {a1, a2});
  }
  ~Callout() {
    if (sp.npaths > 0) disposePaths(&d.ge, sp.npaths, sp.paths);
  }
};

const std::vector<Point> kUpright = boxOf({1000, 2000}, {4000, 0}, {0, 2000});

}  // namespace

TEST(AutoShapeFrame, BoxesTurnedFlippedAndShearedMapUprightAndBack) {
  // Top edges of length 5000 and left edges of height 4000, turned by the 3-4-5
  // angles, by a right angle and by half a turn, mirrored and sheared by 1/4.
  const struct {
    const char* name;
    Point e1, e3;
    double shear;
  } cases[] = {
      {"upright", {5000, 0}, {0, 4000}, 0},
      {"turned 53 degrees", {3000, 4000}, {-3200, 2400}, 0},
      {"turned 90 degrees", {0, 5000}, {-4000, 0}, 0},
      {"turned 180 degrees", {-5000, 0}, {0, -4000}, 0},
      {"mirrored", {-5000, 0}, {0, 4000}, 0},
      {"sheared", {5000, 0}, {1000, 4000}, 0.25},
      {"turned, mirrored and sheared", {-3000, 4000}, {2600, 3200}, 0.25},
  };
  for (const auto& c : cases) {
    const std::vector<Point> box = boxOf({7000, 3000}, c.e1, c.e3);
    const path p{5, 0, const_cast<Point*>(box.data()), nullptr};
    ShapeTerms k;
    sshape_extract_terms(&p, 1.0, 1.0, 0, 0, &k);
    EXPECT_NEAR(std::fabs(k.shear), c.shear, 1e-9) << c.name;
    ShapeTransform inv{}, fwd{};
    inv.xScale = inv.yScale = fwd.xScale = fwd.yScale = 1.0;
    sshape_extract_trans(&p, 0, 0, &inv, &fwd);
    EXPECT_EQ(inv.xScale, 1.0);
    Point f[5];
    for (int i = 0; i < 5; i++) {
      f[i] = box[size_t(i)];
      do_sshape_transform(nullptr, &f[i].x, &f[i].y, &inv);
    }
    // Upright in the frame: the top edge horizontal, 5000 long; the left edge
    // vertical, the box's height across its top edge long (negative when mirrored).
    expectNear(f[1], {f[0].x + 5000, f[0].y}, 1, c.name);
    EXPECT_EQ(std::abs(std::abs(f[3].y - f[0].y) - 4000) <= 1, true) << c.name;
    expectNear(f[3], {f[0].x, f[3].y}, 1, c.name);
    expectNear(f[2], {f[1].x, f[3].y}, 1, c.name);
    for (int i = 0; i < 5; i++) {
      Point back = f[i];
      do_sshape_transform(nullptr, &back.x, &back.y, &fwd);
      expectNear(back, box[size_t(i)], 1, c.name);
    }
  }
}

TEST(AutoShapeFrame, TermsOfDegenerateBoxesAndReferenceSizes) {
  ShapeTerms k;
  // A top edge of length 0: the identity, whatever the left edge.
  const std::vector<Point> point = boxOf({500, 500}, {0, 0}, {300, 700});
  const path p0{5, 0, const_cast<Point*>(point.data()), nullptr};
  sshape_extract_terms(&p0, 1.0, 1.0, 100, 100, &k);
  EXPECT_EQ(k.sine, 0);
  EXPECT_EQ(k.cosine, 1);
  EXPECT_EQ(k.shear, 0);
  EXPECT_EQ(k.xScale, 1);
  EXPECT_EQ(k.yScale, 1);
  // No height across the top edge: no shear (and no division by 0).
  const std::vector<Point> flat = boxOf({0, 0}, {4000, 0}, {1000, 0});
  const path p1{5, 0, const_cast<Point*>(flat.data()), nullptr};
  sshape_extract_terms(&p1, 1.0, 1.0, 0, 0, &k);
  EXPECT_EQ(k.shear, 0);
  // Against reference sizes the scales are the box's over them; the current scales
  // apply to the edges first.
  const path p2{5, 0, const_cast<Point*>(kUpright.data()), nullptr};
  sshape_extract_terms(&p2, 2.0, 0.5, 2000, 500, &k);
  EXPECT_DOUBLE_EQ(k.xScale, 4.0);
  EXPECT_DOUBLE_EQ(k.yScale, 2.0);
  ShapeTransform inv{}, fwd{};
  inv.xScale = inv.yScale = 1.0;
  sshape_extract_trans(&p2, 2000, 1000, &inv, &fwd);
  EXPECT_DOUBLE_EQ(inv.xScale, 2.0);
  EXPECT_DOUBLE_EQ(inv.yScale, 2.0);
  int32_t x = 4000, y = 2000;
  do_sshape_transform(nullptr, &x, &y, &inv);
  EXPECT_EQ(x, 2000);
  EXPECT_EQ(y, 1000);
}

TEST(AutoShape, TypeZeroDrawsOnlyWithATextBox) {
  Doc d;
  ShapePath* bare = getAutoShapePath(&d.ge, d.shape(0, kUpright), nullptr, 0);
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->npaths, 0);
  EXPECT_EQ(bare->text.left | bare->text.top | bare->text.right | bare->text.bottom, 0);
  d.release(bare);

  thing* t = d.shape(0, kUpright, {}, true, 999);
  ShapePath* sp = getAutoShapePath(&d.ge, t, &t->flags[0], 0);
  ASSERT_EQ(sp->npaths, 1);
  EXPECT_EQ(sp->paths[0].nctl, 0);
  EXPECT_EQ(points(sp->paths[0]).size(), 5u);
  for (int i = 0; i < 5; i++) EXPECT_TRUE(eq(sp->paths[0].pts[i], kUpright[size_t(i)])) << i;
  EXPECT_EQ(sp->text.left, 1100);
  EXPECT_EQ(sp->text.top, 2050);
  EXPECT_EQ(sp->text.right, 4900);
  EXPECT_EQ(sp->text.bottom, 3950);
  // A non-zero field width becomes the text rectangle's width.
  EXPECT_EQ(d.fieldWidth(t), 3800);
  d.release(sp);
}

TEST(AutoShape, TurnedBoxTurnsItsOutlineAndTextRectangle) {
  Doc d;
  // Turned a right angle: the top edge runs down from (5000, 1000).
  const std::vector<Point> box = boxOf({5000, 1000}, {0, 6000}, {-4000, 0});
  thing* t = d.shape(0, box, {}, true, 0);
  ShapePath* sp = getAutoShapePath(&d.ge, t, &t->flags[0], 0);
  ASSERT_EQ(sp->npaths, 1);
  for (int i = 0; i < 5; i++) expectNear(sp->paths[0].pts[i], box[size_t(i)], 1);
  // In the frame the text rectangle is (1100, -4950, 6900, -1050); turned back its
  // corners come out in swapped order.
  EXPECT_EQ(sp->text.left, 4950);
  EXPECT_EQ(sp->text.top, 1100);
  EXPECT_EQ(sp->text.right, 1050);
  EXPECT_EQ(sp->text.bottom, 6900);
  EXPECT_EQ(d.fieldWidth(t), 0);  // a field width of 0 stays 0
  d.release(sp);
}

TEST(AutoShape, TypesWithoutARowKeepTheDefaultTextRectangle) {
  Doc d;
  // Types outside the table, types without outline, and types whose row is not here.
  for (int type : {-1, 204, 1000, INT32_MIN, 1, 2, 4, 202, 100}) {
    thing* t = d.shape(type, kUpright, {}, true, 10);
    ShapePath* sp = getAutoShapePath(&d.ge, t, &t->flags[0], 0);
    EXPECT_EQ(sp->npaths, 0) << type;
    EXPECT_EQ(sp->text.left, 1100) << type;
    EXPECT_EQ(sp->text.top, 2050) << type;
    EXPECT_EQ(sp->text.right, 4900) << type;
    EXPECT_EQ(sp->text.bottom, 3950) << type;
    d.release(sp);
  }
  EXPECT_EQ(sshapeRow(-1), nullptr);
  EXPECT_EQ(sshapeRow(204), nullptr);
  EXPECT_NE(sshapeRow(0), nullptr);
}

TEST(AutoShape, BoxesOfNoWidthOrHeightComplete) {
  Doc d;
  for (const auto& box : {boxOf({100, 100}, {0, 0}, {0, 0}), boxOf({100, 100}, {0, 0}, {0, 3000}),
                          boxOf({100, 100}, {3000, 0}, {0, 0})}) {
    for (int type : {0, 18, 62, 63, 64}) {
      thing* t = d.shape(type, box, {30000, -5000}, true, 1);
      ShapePath* sp = getAutoShapePath(&d.ge, t, &t->flags[0], 0);
      EXPECT_GE(sp->npaths, 1) << type;
      d.release(sp);
    }
  }
}

TEST(AutoShape, OutlineModeGivesACopyOfTheBox) {
  Doc d;
  taSet(d.ge.sysAttr, TA_LINE_FG, 7);
  thing* t = d.shape(62, boxOf({0, 0}, {3000, 1000}, {-1000, 3000}), {2700, -10800});
  t->flags[0] |= F0_OUTLINE;
  ShapePath* sp = getAutoShapePath(&d.ge, t, &t->flags[0], 0);
  ASSERT_EQ(sp->npaths, 1);
  EXPECT_NE(sp->paths[0].pts, t->paths[0].pts);
  ASSERT_EQ(sp->paths[0].npts, 5);
  for (int i = 0; i < 5; i++) EXPECT_TRUE(eq(sp->paths[0].pts[i], t->paths[0].pts[i]));
  EXPECT_EQ(sp->text.left | sp->text.top | sp->text.right | sp->text.bottom, 0);
  // The outline is drawn with the system attributes: the device takes them.
  EXPECT_EQ(d.ge.devAttr.w[TA_LINE_FG], 7);
  d.release(sp);
  // Type 0 without text still draws nothing.
  thing* plain = d.shape(0, kUpright);
  plain->flags[0] |= F0_OUTLINE;
  sp = getAutoShapePath(&d.ge, plain, &plain->flags[0], 0);
  EXPECT_EQ(sp->npaths, 0);
  d.release(sp);
}

TEST(AutoShape, ScalingModeScalesTheBoxAndReturnsNothing) {
  const struct {
    bool text;
    int fit;
    int wantTop, wantBottom;
  } cases[] = {{false, 0, 4000, 8000}, {false, 1, 4000, 8000}, {true, 0, 4000, 8000}, {true, 1, 2000, 4000}};
  for (const auto& c : cases) {
    Doc d;
    d.ge.scaleFromWidth = d.ge.scaleFromHeight = 1000;
    d.ge.scaleToWidth = d.ge.scaleToHeight = 2000;
    thing* t = d.shape(5, boxOf({1000, 2000}, {3000, 0}, {0, 2000}), {}, c.text, 5);
    static_cast<RectData*>(t->data)->shape[kShapeFitText] = c.fit;
    // A clip mask over the same box goes with it.
    t->clip = static_cast<ClipPath*>(gloc(&d.ge, sizeof(ClipPath)));
    t->clip->paths = copyPaths(&d.ge, 1, t->paths);
    t->clip->npaths = 1;
    ShapePath* sp = getAutoShapePath(&d.ge, t, &t->flags[0], 1);
    EXPECT_EQ(sp->npaths, 0);
    EXPECT_TRUE(eq(t->paths[0].pts[0], {2000, c.wantTop}));
    EXPECT_TRUE(eq(t->paths[0].pts[2], {8000, c.wantBottom}));
    EXPECT_TRUE(eq(t->clip->paths[0].pts[2], {8000, c.wantBottom}));
    EXPECT_EQ(t->extent.right, 8000);
    EXPECT_EQ(t->extent.bottom, c.wantBottom);
    EXPECT_EQ(d.ge.scaleToHeight, 2000);
    if (c.text) {
      EXPECT_EQ(d.fieldWidth(t), 6000);
    }
    d.release(sp);
  }
}

TEST(Callouts, RegionsOfTheTip) {
  // Box 4000 x 2000: centre (2000, 1000), diagonals y = x/2 and y = 2000 - x/2.
  const Point box[5] = {{0, 0}, {4000, 0}, {4000, 2000}, {0, 2000}, {0, 0}};
  // No width: the diagonals are vertical.
  const Point thin[5] = {{1000, 0}, {1000, 0}, {1000, 2000}, {1000, 2000}, {1000, 0}};
  const struct {
    const Point* box;
    Point tip;
    int region;
  } cases[] = {
      {box, {500, 100}, 0},   {box, {100, 500}, 7},   {box, {3500, 100}, 1},  {box, {3900, 500}, 2},
      {box, {3900, 1500}, 3}, {box, {3000, 1900}, 4}, {box, {1000, 1900}, 5}, {box, {100, 1500}, 6},
      {box, {-3000, 500}, 7}, {box, {-1000, -1000}, 0},
      // On the centre lines, near or far: region 0.
      {box, {2000, 3000}, 0}, {box, {2000, -500}, 0}, {box, {5000, 1000}, 0}, {box, {-5000, 1000}, 0},
      {thin, {0, 500}, 7},    {thin, {2000, 500}, 2}, {thin, {2000, 1500}, 3}, {thin, {0, 1500}, 6},
      {thin, {1000, 1500}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(get_callout_extent(c.box, c.tip), c.region) << c.tip.x << "," << c.tip.y;
}

TEST(Callouts, QuadraticRoots) {
  const struct {
    double a, b, c;
    int kind;
    double r1, r2;
  } cases[] = {
      {1, -3, 2, 0, 2, 1}, {1, 2, 1, 1, -1, 0}, {0.00001, 2, -4, 2, 2, 0}, {1, 0, 1, 3, 0, 0},
      {0, 0, 5, 3, 0, 0},  // a body of no size: nothing to solve, and no division by 0
  };
  for (const auto& c : cases) {
    double r1 = 9, r2 = 9;
    int kind = -1;
    get_quad_roots(c.a, c.b, c.c, &r1, &r2, &kind);
    EXPECT_EQ(kind, c.kind) << c.a << " " << c.b << " " << c.c;
    EXPECT_DOUBLE_EQ(r1, c.r1);
    EXPECT_DOUBLE_EQ(r2, c.r2);
  }
}

TEST(Callouts, RectangleWedges) {
  // Base points at 0.1675 and 0.4175 of a side: 670 and 1669 of 4000 (0.4175 lies
  // just below its decimal value), 335 and 834 of 2000.
  const struct {
    int a1, a2;
    std::vector<Point> outline;
  } cases[] = {
      {2700, -10800, {{0, 0}, {670, 0}, {500, -1000}, {1669, 0}, {4000, 0}, {4000, 2000}, {0, 2000}, {0, 0}}},
      {27000, 5400, {{0, 0}, {4000, 0}, {4000, 335}, {5000, 500}, {4000, 834}, {4000, 2000}, {0, 2000}, {0, 0}}},
      {5400, 32400, {{0, 0}, {4000, 0}, {4000, 2000}, {1669, 2000}, {1000, 3000}, {670, 2000}, {0, 2000}, {0, 0}}},
      // A tip inside the body still gets its wedge, folded back into the body.
      {16200, 2700, {{0, 0}, {2331, 0}, {3000, 250}, {3330, 0}, {4000, 0}, {4000, 2000}, {0, 2000}, {0, 0}}},
  };
  Doc d;
  for (const auto& c : cases) {
    Callout co(d, 62, 0, 0, 4000, 2000, c.a1, c.a2);
    getRectCalloutPath(&d.ge, co.t, co.P, &co.sp, &co.sp.paths);
    ASSERT_EQ(co.sp.npaths, 1);
    EXPECT_EQ(co.sp.paths[0].nctl, 0);
    const std::vector<Point> got = points(co.sp.paths[0]);
    ASSERT_EQ(got.size(), c.outline.size());
    for (size_t i = 0; i < got.size(); i++) EXPECT_TRUE(eq(got[i], c.outline[i])) << c.a1 << " point " << i;
  }
}

TEST(Callouts, RoundedRectangleAndBalloon) {
  Doc d;
  {  // Corners of 0.15: 599 of 4000 and 299 of 2000.
    Callout co(d, 63, 0, 0, 4000, 2000, 2700, -10800);
    getRRectCalloutPath(&d.ge, co.t, co.P, &co.sp, &co.sp.paths);
    ASSERT_EQ(co.sp.npaths, 1);
    const path& p = co.sp.paths[0];
    const std::vector<Point> want = {{599, 0},     {670, 0},     {500, -1000}, {1669, 0},   {3401, 0},  {4000, 299},
                                     {4000, 1701}, {3401, 2000}, {599, 2000},  {0, 1701},   {0, 299},   {599, 0}};
    ASSERT_EQ(p.npts, 12);
    ASSERT_EQ(p.nctl, 22);
    for (int i = 0; i < 12; i++) EXPECT_TRUE(eq(p.pts[i], want[size_t(i)])) << i;
    // A straight segment's controls are its ends; a corner's the corner and its end.
    EXPECT_TRUE(eq(p.ctl[0], {599, 0}) && eq(p.ctl[1], {670, 0}));
    EXPECT_TRUE(eq(p.ctl[8], {4000, 0}) && eq(p.ctl[9], {4000, 299}));
    EXPECT_TRUE(eq(p.ctl[20], {0, 0}) && eq(p.ctl[21], {599, 0}));
    EXPECT_EQ(co.P[2].y, 2000);
  }
  // The balloon: its body ends at 85 percent (1699 of 2000), its tip is measured
  // from the right; in region 4 the tip is drawn at 95 percent of its offset.
  const struct {
    int a1, a2;
    Point w0, tip, w2;
  } balloons[] = {
      {0, 16200, {4000, 990}, {4000, 1274}, {4000, 1415}},  // region 3 at the right edge
      {5400, 30000, {3330, 1699}, {3000, 2241}, {3000, 1699}},            // region 4
      {16200, 30000, {1000, 1699}, {1000, 2359}, {670, 1699}},            // region 5
      {21600, -10800, {670, 0}, {0, -849}, {1000, 0}},                    // region 0 at the left edge
  };
  for (const auto& b : balloons) {
    Callout co(d, 18, 0, 0, 4000, 2000, b.a1, b.a2);
    getRRectCalloutPath(&d.ge, co.t, co.P, &co.sp, &co.sp.paths);
    ASSERT_EQ(co.sp.npaths, 1);
    EXPECT_EQ(co.P[2].y, 1699);
    EXPECT_EQ(co.P[3].y, 1699);
    const path& p = co.sp.paths[0];
    ASSERT_EQ(p.npts, 12);
    int at = -1;
    for (int i = 0; i < 12; i++)
      if (eq(p.pts[i], b.tip)) at = i;
    ASSERT_GT(at, 0) << b.a1 << " tip not found";
    EXPECT_TRUE(eq(p.pts[at - 1], b.w0)) << b.a1 << ": " << p.pts[at - 1].x << "," << p.pts[at - 1].y;
    EXPECT_TRUE(eq(p.pts[at + 1], b.w2)) << b.a1 << ": " << p.pts[at + 1].x << "," << p.pts[at + 1].y;
  }
}

TEST(Callouts, TextRectanglesOfTheWedgeRows) {
  Doc d;
  const struct {
    int type;
    Extent text;
  } cases[] = {
      {62, {100, 50, 3900, 1950}},
      {63, {250, 125, 3750, 1875}},
      {18, {250, 125, 3750, 1574}},  // follows the shortened body
      {64, {500, 250, 3500, 1750}},
  };
  for (const auto& c : cases) {
    thing* t = d.shape(c.type, boxOf({0, 0}, {4000, 0}, {0, 2000}), {2700, -10800});
    ShapePath* sp = getAutoShapePath(&d.ge, t, &t->flags[0], 0);
    EXPECT_GE(sp->npaths, 1) << c.type;
    EXPECT_EQ(sp->text.left, c.text.left) << c.type;
    EXPECT_EQ(sp->text.top, c.text.top) << c.type;
    EXPECT_EQ(sp->text.right, c.text.right) << c.type;
    EXPECT_EQ(sp->text.bottom, c.text.bottom) << c.type;
    d.release(sp);
  }
}

TEST(Callouts, EllipseWedgeLeavesAGapTowardTheTip) {
  // Box 4000 x 2000, centre (2000, 1000). beta = atan(-500/3000) = -94.6 tenths.
  const struct {
    int a1, a2;
    int from, to;
  } cases[] = {
      {27000, 5400, 955, 4255},     // up and right, region 2
      {27000, 16200, 1144, 4444},   // down and right, region 3
      {-5400, 5400, 2944, 6244},    // up and left, region 7
      {10800, 43200, 1950, 5250},   // straight below: the gap at the bottom
      {10800, -21600, 3750, 7050},  // straight above: the gap at the top
  };
  Doc d;
  for (const auto& c : cases) {
    Callout co(d, 64, 0, 0, 4000, 2000, c.a1, c.a2);
    getOvalCalloutPath(&d.ge, co.t, co.P, &co.sp, &co.sp.paths);
    ASSERT_EQ(co.sp.npaths, 2);
    path want;
    sshapeArc(&d.ge, 0, 0, 4000, 2000, c.from, c.to, &want);
    const path& arc = co.sp.paths[0];
    ASSERT_EQ(arc.npts, want.npts) << c.a1 << "," << c.a2;
    for (int i = 0; i < arc.npts; i++) EXPECT_TRUE(eq(arc.pts[i], want.pts[i])) << c.a1 << "," << c.a2 << " point " << i;
    gfree(&d.ge, want.pts);
    gfree(&d.ge, want.ctl);
    const path& wedge = co.sp.paths[1];
    ASSERT_EQ(wedge.npts, 3);
    EXPECT_EQ(wedge.nctl, 0);
    EXPECT_TRUE(eq(wedge.pts[0], arc.pts[0]));
    EXPECT_TRUE(eq(wedge.pts[1], {int32_t(4000LL * c.a1 / 21600), int32_t(2000LL * c.a2 / 21600)}));
    EXPECT_TRUE(eq(wedge.pts[2], arc.pts[arc.npts - 1]));
  }
  // The gap's middle points at the tip below: the arc's ends lie either side of the
  // bottom of the body, level with each other.
  Callout below(d, 64, 0, 0, 4000, 2000, 10800, 43200);
  getOvalCalloutPath(&d.ge, below.t, below.P, &below.sp, &below.sp.paths);
  const path& arc = below.sp.paths[0];
  const Point a = arc.pts[0], b = arc.pts[arc.npts - 1];
  EXPECT_GT(a.y, 1900);
  EXPECT_LE(std::abs(a.y - b.y), 1);
  EXPECT_LE(std::abs((a.x - 2000) + (b.x - 2000)), 1);
}

namespace {

// The centre of a whole-ellipse sub-path: its points start at the middles of the
// top, right, bottom and left sides of its box.
Point bubbleCentre(const path& p) { return {(p.pts[3].x + p.pts[1].x) / 2, (p.pts[0].y + p.pts[2].y) / 2}; }

}  // namespace

TEST(Callouts, CloudBubblesStepFromTipToBody) {
  const struct {
    const char* name;
    int a1, a2;
    Point middle, large;
  } cases[] = {
      // Straight below and above the centre: the body is 2000 from the tip at
      // (2000, 4000) and (2000, -2000); the bubbles step 630 along the vertical.
      {"below", 10800, 43200, {2000, 3370}, {2000, 2630}},
      {"above", 10800, -21600, {2000, -1370}, {2000, -630}},
      // On the horizontal: the body's edge at (4000, 1000), 2000 from the tip.
      {"level", 32400, 10800, {5370, 1000}, {4630, 1000}},
  };
  Doc d;
  for (const auto& c : cases) {
    Callout co(d, 107, 0, 0, 4000, 2000, c.a1, c.a2);
    getCloudCalloutPath(&d.ge, co.t, co.P, &co.sp, &co.sp.paths);
    ASSERT_EQ(co.sp.npaths, 4) << c.name;
    for (int i = 0; i < 4; i++) ASSERT_EQ(co.sp.paths[i].npts, 5) << c.name << " " << i;
    // Centres from the boxes' sides, to within their halving.
    expectNear(bubbleCentre(co.sp.paths[0]), {2000, 1000}, 1, c.name);
    expectNear(bubbleCentre(co.sp.paths[1]), {int32_t(4000LL * c.a1 / 21600), int32_t(2000LL * c.a2 / 21600)}, 1, c.name);
    expectNear(bubbleCentre(co.sp.paths[2]), c.middle, 1, c.name);
    expectNear(bubbleCentre(co.sp.paths[3]), c.large, 1, c.name);
    // The large bubble's box, 670 x 335, is left in the corners.
    EXPECT_EQ(co.P[1].x - co.P[0].x, 670) << c.name;
    EXPECT_EQ(co.P[3].y - co.P[0].y, 335) << c.name;
    EXPECT_TRUE(eq(co.P[4], co.P[0]));
  }
}

TEST(Callouts, CloudOnASlantAndOverALargeBox) {
  // Boxes of 4 and of 100 inches, a tip beside the body (region 2, stepping in x)
  // and one below it (region 4, stepping in y), in the large box farther from the
  // body than a 32-bit square can hold. The line from the centre meets the body
  // where (x - mx, y - my) = t (dx, dy) with (t dx / rx)^2 + (t dy / ry)^2 = 1; the
  // bubbles step 0.315 of the gap along their axis, the middle one from the tip,
  // the large one from the body.
  const struct {
    int a1, a2;
    double fx, fy;  // the tip in boxes
    bool inX;
  } tips[] = {{54000, 5400, 2.5, 0.25, true}, {16200, 64800, 0.75, 3.0, false}};
  for (int32_t size : {4000, 100000}) {
    for (const auto& c : tips) {
      SCOPED_TRACE(std::to_string(size) + (c.inX ? " beside" : " below"));
      Doc d;
      const int32_t w = size, h = size / 2;
      Callout co(d, 107, 0, 0, w, h, c.a1, c.a2);
      getCloudCalloutPath(&d.ge, co.t, co.P, &co.sp, &co.sp.paths);
      ASSERT_EQ(co.sp.npaths, 4);
      const double tx = w * c.fx, ty = h * c.fy, mx = w / 2.0, my = h / 2.0;
      const double dx = tx - mx, dy = ty - my;
      const double t = 1 / std::sqrt(std::pow(dx / (w / 2.0), 2) + std::pow(dy / (h / 2.0), 2));
      const double gap = (1 - t) * std::hypot(dx, dy), step = 0.315 * gap;
      const Point middle = bubbleCentre(co.sp.paths[2]), large = bubbleCentre(co.sp.paths[3]);
      // Both lie on the line through the centre and the tip, measured across the
      // axis they step along.
      if (c.inX) {
        EXPECT_NEAR(middle.x, tx - step, 3);
        EXPECT_NEAR(large.x, mx + t * dx + step, 3);
        EXPECT_NEAR(middle.y, my + (middle.x - mx) * dy / dx, 3);
        EXPECT_NEAR(large.y, my + (large.x - mx) * dy / dx, 3);
      } else {
        EXPECT_NEAR(middle.y, ty - step, 3);
        EXPECT_NEAR(large.y, my + t * dy + step, 3);
        EXPECT_NEAR(middle.x, mx + (middle.y - my) * dx / dy, 3);
        EXPECT_NEAR(large.x, mx + (large.y - my) * dx / dy, 3);
      }
    }
  }
}

TEST(Callouts, CloudOverBoxesOfNoSize) {
  Doc d;
  {  // No height: the body and the bubbles are flat, but the steps still run in x
     // from the centre, the only point of the body.
    Callout co(d, 107, 0, 1000, 4000, 1000, 27000, 5400);
    getCloudCalloutPath(&d.ge, co.t, co.P, &co.sp, &co.sp.paths);
    EXPECT_EQ(co.sp.npaths, 4);
    // Gap 3000, step 945: the large bubble centred at 2945, 670 wide and flat.
    EXPECT_TRUE(eq(co.P[0], {2610, 1000}));
    EXPECT_TRUE(eq(co.P[2], {3280, 1000}));
  }
  for (int type : {64, 107}) {  // no size at all, and no width
    Callout none(d, type, 500, 500, 500, 500, 30000, -4000);
    Callout thin(d, type, 500, 0, 500, 2000, 30000, -4000);
    for (Callout* co : {&none, &thin}) {
      if (type == 64)
        getOvalCalloutPath(&d.ge, co->t, co->P, &co->sp, &co->sp.paths);
      else
        getCloudCalloutPath(&d.ge, co->t, co->P, &co->sp, &co->sp.paths);
      EXPECT_EQ(co->sp.npaths, type == 64 ? 2 : 4);
    }
  }
}

TEST(ShapeText, EllipseTextRectangleIsItsBox) {
  Doc d;
  const struct {
    const char* name;
    std::vector<Point> box;
    Extent want;
    int width;
  } cases[] = {
      {"upright", boxOf({1000, 2000}, {4000, 0}, {0, 3000}), {1000, 2000, 5000, 5000}, 4000},
      // Turned a right angle the corners come back in swapped order.
      {"turned", boxOf({5000, 1000}, {0, 6000}, {-4000, 0}), {5000, 1000, 1000, 7000}, 6000},
  };
  for (const auto& c : cases) {
    thing* e = makeThing(&d.ge, ELLIPSE, nullptr);
    d.things.push_back(e);
    e->paths = copyPaths(&d.ge, 1, std::vector<path>{{5, 0, const_cast<Point*>(c.box.data()), nullptr}}.data());
    e->npaths = 1;
    auto* ed = static_cast<EllData*>(e->data);
    ed->endAngle = 3600;
    ed->textBox = makeThing(&d.ge, STXTBOX, nullptr);  // field width 0: set all the same
    Extent r{1, 1, 1, 1};
    getTextPosForEllipse(&d.ge, e, &r);
    EXPECT_EQ(r.left, c.want.left) << c.name;
    EXPECT_EQ(r.top, c.want.top) << c.name;
    EXPECT_EQ(r.right, c.want.right) << c.name;
    EXPECT_EQ(r.bottom, c.want.bottom) << c.name;
    EXPECT_EQ(static_cast<TextboxData*>(ed->textBox->data)->fieldWidth, c.width) << c.name;
  }
  // A thing that is not an ellipse has no text rectangle.
  Extent r{1, 1, 1, 1};
  getTextPosForEllipse(&d.ge, d.shape(0, kUpright), &r);
  EXPECT_EQ(r.left | r.top | r.right | r.bottom, 0);
}

namespace {

// Child text boxes laid out by the real engine with the font map's Times.
class ShapeTextPlacement : public TextBoxes {
 protected:
  void TearDown() override {
    for (thing* t : things_) disposeThing(&ge_, t, 1);
    TextBoxes::TearDown();
  }
  // A laid-out box of the text in 12-point Times, turned into a shape's child.
  thing* child(const std::string& s, int vert, int hor) {
    ThingAttr a = timesAt(120000);
    a.w[TA_HOR_JUST] = hor;
    thing* t = fromString(s, a);
    EXPECT_NE(t, nullptr);
    t->kind = STXTBOX;
    static_cast<TextboxData*>(t->data)->vertPlacement = vert;
    things_.push_back(t);
    return t;
  }
  std::vector<thing*> things_;
};

}  // namespace

TEST_F(ShapeTextPlacement, BoxFollowsItsAlignmentAndPlacement) {
  // The text's measures as its own layout gave them.
  thing* probe = child("Shape text", 0, 0);
  const int tw = probe->extent.right - probe->extent.left, th = probe->extent.bottom - probe->extent.top;
  ASSERT_GT(tw, 500);
  ASSERT_GT(th, 100);
  const Extent r{0, 0, 3000, 5000};
  const struct {
    const char* name;
    int vert, hor;
    int left, top;
  } cases[] = {
      {"top left", 0, 0, 0, 0},
      {"top centre", 0, 1, 1500 - tw / 2, 0},
      {"top right", 0, 2, 3000 - tw, 0},
      {"top justified keeps its left", 0, 3, 0, 0},
      {"middle", 1, 0, 0, 2500 - th / 2},
      {"bottom", 2, 1, 1500 - tw / 2, 5000 - th},
      {"placement 7 is the top", 7, 2, 3000 - tw, 0},
  };
  for (const auto& c : cases) {
    thing* t = child("Shape text", c.vert, c.hor);
    set_sshape_text_extent(&ge_, t, &r);
    EXPECT_EQ(t->extent.left, c.left) << c.name;
    EXPECT_EQ(t->extent.top, c.top) << c.name;
    // Laid out already: the rest of the extent and the bounds are the rectangle.
    EXPECT_EQ(t->extent.right, 3000) << c.name;
    EXPECT_EQ(t->extent.bottom, 5000) << c.name;
    EXPECT_EQ(t->bounds.left | t->bounds.top, 0) << c.name;
    EXPECT_EQ(t->bounds.right, 3000) << c.name;
    EXPECT_EQ(t->bounds.bottom, 5000) << c.name;
  }
}

TEST_F(ShapeTextPlacement, BoxNotLaidOutGetsItsFrameAndATallTextKeepsItsTop) {
  thing* probe = child("Shape text", 0, 0);
  const int th = probe->extent.bottom - probe->extent.top;
  const int ascent = static_cast<TextboxData*>(probe->data)->textOffsetY;  // the text's top above its origin
  ASSERT_GT(ascent, 0);
  const struct {
    const char* name;
    Extent r;
    int top;
  } cases[] = {
      // A text that fits is put at the top, whatever the rectangle's signs.
      {"fits", {0, 1000, 3000, 5000}, 1000},
      {"fits above the origin", {-3000, -4000, 0, 1000}, -4000},
      // Taller than nine tenths of the rectangle: where its layout put it, its top
      // above the rectangle's by the text's ascent.
      {"too tall", {0, 1000, 3000, 1000 + th}, 1000 - ascent},
  };
  for (const auto& c : cases) {
    thing* t = child("Shape text", 0, 0);
    auto* d = static_cast<TextboxData*>(t->data);
    // A box as attached before any layout: no frame and no text offsets.
    d->bounder.npts = 0;
    d->textOffsetX = d->textOffsetY = 0;
    set_sshape_text_extent(&ge_, t, &c.r);
    EXPECT_EQ(d->bounder.npts, 7) << c.name;
    EXPECT_EQ(t->extent.top, c.top) << c.name;
    EXPECT_EQ(t->extent.left, c.r.left) << c.name;
  }
}

TEST(Callouts, TurnedCalloutsTurnTheirOutline) {
  // The same callouts over an upright box and over that box turned a right angle
  // about (10000, 0): every point (u, v) of the upright outline is (10000 - v, u),
  // to within the truncations toward zero of values that change sign in the frame
  // (an arm of an ellipse arc goes through two of them).
  Doc d;
  for (int type : {18, 62, 63, 64}) {
    const std::vector<int> tip = {27000, 5400};
    ShapePath* up = getAutoShapePath(&d.ge, d.shape(type, boxOf({0, 0}, {4000, 0}, {0, 2000}), tip), nullptr, 0);
    ShapePath* turned = getAutoShapePath(&d.ge, d.shape(type, boxOf({10000, 0}, {0, 4000}, {-2000, 0}), tip), nullptr, 0);
    ASSERT_EQ(turned->npaths, up->npaths) << type;
    ASSERT_GE(up->npaths, 1) << type;
    for (int i = 0; i < up->npaths; i++) {
      const path &a = up->paths[i], &b = turned->paths[i];
      ASSERT_EQ(b.npts, a.npts) << type;
      ASSERT_EQ(b.nctl, a.nctl) << type;
      for (int k = 0; k < a.npts; k++) expectNear(b.pts[k], {10000 - a.pts[k].y, a.pts[k].x}, 1, "point");
      for (int k = 0; k < a.nctl; k++) expectNear(b.ctl[k], {10000 - a.ctl[k].y, a.ctl[k].x}, 2, "control");
    }
    expectNear({turned->text.left, turned->text.top}, {10000 - up->text.top, up->text.left}, 1, "text");
    expectNear({turned->text.right, turned->text.bottom}, {10000 - up->text.bottom, up->text.right}, 1, "text");
    d.release(up);
    d.release(turned);
  }
}
