// The basic rows of the auto-shape table: polygons, rounded and curved shapes,
// line callouts, block arrows, stars and seals, ribbons and the wave. Expected
// values are worked out here from each shape's formulas, with the same integer
// and extended-precision steps.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "cvtutl2.h"
#include "gedoc.h"
#include "shapes.h"
#include "sshape.h"
#include "textboxes.h"

namespace {

using real = long double;
// Runs rectangle things through getAutoShapePath and checks the sub-paths and text extents that
// come back. Some tests sweep basicTypes() for properties such as closure, symmetry and mapping
// under a turn; others compare single points and text edges through expectLandmarks and
// expectTexts. Shapes keeps the things and results until the test ends, so outlines from several
// runs can be compared. Expected values go through tr, which cuts toward zero, and the place of
// that cut in a formula matters, since moving it can change a value by one.
int32_t tr(real v) { return int32_t(v); }

struct Box {
  int32_t x0, y0, x1, y1;
};
// The box used unless a case names another: W = 4000, H = 6000.
constexpr int L = 1000, T = 2000, R = 5000, B = 8000, W = 4000, H = 6000, CX = 3000, CY = 5000;
constexpr Box kBox{L, T, R, B};

// Lists the corners from the top left round to the bottom left and repeats the first. This order
// is how a box tells its orientation: the turned and mirrored cases pass the same list started
// elsewhere or run the other way.
std::vector<Point> corners(Box b) { return {{b.x0, b.y0}, {b.x1, b.y0}, {b.x1, b.y1}, {b.x0, b.y1}, {b.x0, b.y0}}; }

// Hands the thing's flag byte to getAutoShapePath in every run and accepts either a plain box or
// an explicit list of corners.
struct Shapes : ShapeRuns {
  ShapePath* run(int type, const std::vector<Point>& box, const std::vector<int>& adjust) {
    return outline(type, box, adjust, true);
  }
  ShapePath* run(int type, Box b, const std::vector<int>& adjust) { return run(type, corners(b), adjust); }
};

// The types these rows draw.
std::vector<int> basicTypes() {
  std::vector<int> types;
  // Reads the types from the table itself, so a new row is swept by the general tests without
  // being listed here.
  const ShapeRowList rows = sshapeBasicRows();
  for (int i = 0; i < rows.count; i++) types.push_back(rows.rows[i].type);
  return types;
}

// A sub-path of a single point is not closed, and the count is tested first so that an empty one
// is never indexed.
bool closed(const path& p) { return p.npts > 1 && p.pts[0].x == p.pts[p.npts - 1].x && p.pts[0].y == p.pts[p.npts - 1].y; }

std::string show(Point p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

// --- Every type ------------------------------------------------------------------------

TEST(BasicShapes, EveryTypeIsWellFormedAndStaysInItsBox) {
  Shapes s;
  for (int type : basicTypes()) {
    // Nothing, half and the whole of the 21600 scale. The box is 21600 wide and high too, so an
    // adjust value equals its offset in the box.
    for (int a : {0, 10800, 21600}) {
      ShapePath* sp = s.run(type, Box{0, 0, 21600, 21600}, std::vector<int>(10, a));
      ASSERT_GE(sp->npaths, 1) << type;
      // The ribbons' curls reach past the panel when a1 is large: a1 + 2160 of the
      // width from each side.
      // So does the folded corner's fold, W / 12 beyond its foot, when a1 puts the
      // foot on the corner.
      const bool ribbonLeaves = (type == 54 || type == 55) && a == 21600;
      for (int i = 0; i < sp->npaths; i++) {
        const path& p = sp->paths[i];
        ASSERT_GE(p.npts, 1) << type;
        // A sub-path is either all straight, with no control points, or all cubic, with two for
        // each segment: nine points make eight segments and sixteen control points.
        EXPECT_TRUE(p.nctl == 0 || p.nctl == 2 * (p.npts - 1)) << type << " sub-path " << i << " " << p.nctl;
        // The fold is sub-path 1 of type 66. At 21600 its start lies at 21600 + 21600 / 12 =
        // 23400, past the right side.
        if (ribbonLeaves || (type == 66 && a == 21600 && i == 1)) continue;
        for (int k = 0; k < p.npts; k++) {
          EXPECT_TRUE(p.pts[k].x >= 0 && p.pts[k].x <= 21600 && p.pts[k].y >= 0 && p.pts[k].y <= 21600)
              << type << " a=" << a << " sub-path " << i << " point " << k << " " << show(p.pts[k]);
        }
      }
      // The first sub-path of every one of these shapes is a closed outline.
      EXPECT_TRUE(closed(sp->paths[0])) << type << " a=" << a;
    }
  }
}

TEST(BasicShapes, TypesWithoutOutlineDrawNothing) {
  std::vector<int> none = {1, 2, 4, 15, 19, 20, 21, 76, 96, 100, 101, 108, 109, 130, 202};
  for (int type = 25; type <= 41; type++) none.push_back(type);
  Shapes s;
  for (int type : none) {
    EXPECT_EQ(sshapeRow(type), nullptr) << type;
    ShapePath* sp = s.run(type, kBox, {5400, 5400});
    EXPECT_EQ(sp->npaths, 0) << type;
    // The text extent is set even without an outline: the box drawn in by 100 at the sides and 50
    // at top and bottom.
    EXPECT_EQ(sp->text.left, L + 100);
    EXPECT_EQ(sp->text.bottom, B - 50);
  }
}

TEST(BasicShapes, SealsAreSymmetricAboutBothCentreLines) {
  Shapes s;
  for (auto [type, n] : {std::pair{59, 8}, {60, 16}, {61, 32}}) {
    for (int a : {0, 2500, 10800, 21600}) {
      ShapePath* sp = s.run(type, Box{0, 0, 21600, 21600}, {a});
      ASSERT_EQ(sp->npaths, 1);
      const path& p = sp->paths[0];
      // One tip and one inner point for each of the n rays, plus the first point again at the end.
      ASSERT_EQ(p.npts, 2 * n + 1) << type;
      EXPECT_TRUE(closed(p));
      for (int i = 0; i <= n; i++) {
        // Mirrored in x: P(2N - i); mirrored in y: P(N - i) for the right half.
        const Point q = p.pts[i], mx = p.pts[2 * n - i];
        // Left and right are cut to integers separately, so their sum may miss the width by one.
        // The y values come from the same side of the box and have to agree exactly.
        EXPECT_LE(std::abs(q.x + mx.x - 21600), 1) << type << " " << i;
        EXPECT_EQ(q.y, mx.y) << type << " " << i;
        if (i <= n / 2) {
          const Point my = p.pts[n - i];
          EXPECT_EQ(q.x, my.x) << type << " " << i;
          EXPECT_LE(std::abs(q.y + my.y - 21600), 1) << type << " " << i;
        }
      }
      // The quarter points are tips and do not move with the adjust value: for n = 8, point 4 is
      // at the right, 8 at the bottom and 12 at the left.
      EXPECT_EQ(p.pts[n / 2].x, 21600);
      EXPECT_EQ(p.pts[n / 2].y, 10800);
      EXPECT_EQ(p.pts[n].y, 21600);
      EXPECT_EQ(p.pts[3 * n / 2].x, 0);
    }
  }
}

TEST(BasicShapes, DegenerateBoxesComplete) {
  Shapes s;
  // A single point, a box without width and one without height: any division by a side meets zero
  // here.
  for (Box b : {Box{100, 100, 100, 100}, Box{100, 100, 100, 3000}, Box{100, 100, 3000, 100}}) {
    for (int type : basicTypes()) {
      // With the extreme values a side times the adjust value no longer fits 32 bits: 2900 times
      // INT32_MAX is about 6.2e12. Only completion and at least one sub-path are required, not
      // coordinates.
      for (int a : {0, 10800, 21600, INT32_MAX, INT32_MIN}) {
        ShapePath* sp = s.run(type, b, std::vector<int>(10, a));
        EXPECT_GE(sp->npaths, 1) << type;
      }
    }
  }
}

// A box turned or sheared gives the outline of its frame's box mapped forward, to a
// unit; a mirrored box gives the outline of the unmirrored box mirrored point by point.
TEST(BasicShapes, TurnedFlippedAndShearedBoxesMapTheFrameOutline) {
  struct Case {
    const char* what;
    std::vector<Point> box;  // P0 P1 P2 P3 P0 on the page
    std::vector<Point> frame;  // the same corners in the shape's frame
    std::function<Point(Point)> forward;
  };
  // Each frame is the page box taken back through the inverse of forward. In the turned case the
  // frame corner (1000, -5000) maps to (5000, 1000), which is P0 of the page box, and a frame 6000
  // wide and 4000 high stands upright on the page.
  const std::vector<Case> cases = {
      {"turned", {{5000, 1000}, {5000, 7000}, {1000, 7000}, {1000, 1000}, {5000, 1000}},
       {{1000, -5000}, {7000, -5000}, {7000, -1000}, {1000, -1000}, {1000, -5000}},
       [](Point p) { return Point{-p.y, p.x}; }},
      {"mirrored in x", {{5000, 1000}, {1000, 1000}, {1000, 7000}, {5000, 7000}, {5000, 1000}},
       {{1000, 1000}, {5000, 1000}, {5000, 7000}, {1000, 7000}, {1000, 1000}},
       [](Point p) { return Point{6000 - p.x, p.y}; }},
      {"mirrored in y", {{1000, 7000}, {5000, 7000}, {5000, 1000}, {1000, 1000}, {1000, 7000}},
       {{1000, 1000}, {5000, 1000}, {5000, 7000}, {1000, 7000}, {1000, 1000}},
       [](Point p) { return Point{p.x, 8000 - p.y}; }},
      {"sheared", {{1000, 2000}, {5000, 2000}, {6500, 8000}, {2500, 8000}, {1000, 2000}},
       {{500, 2000}, {4500, 2000}, {4500, 8000}, {500, 8000}, {500, 2000}},
       [](Point p) { return Point{tr(p.x + real(0.25) * p.y), p.y}; }},
  };
  Shapes s;
  for (const Case& c : cases) {
    for (int type : basicTypes()) {
      // The values all differ, so an outline that mixed up two of them under a turn would miss its
      // points.
      const std::vector<int> adjust = {5400, 3000, 8000, 2000, 16000, 12000, 9000, 18000};
      ShapePath* got = s.run(type, c.box, adjust);
      ShapePath* want = s.run(type, c.frame, adjust);
      ASSERT_EQ(got->npaths, want->npaths) << c.what << " " << type;
      for (int i = 0; i < got->npaths; i++) {
        const path &g = got->paths[i], &w = want->paths[i];
        ASSERT_EQ(g.npts, w.npts) << c.what << " " << type;
        ASSERT_EQ(g.nctl, w.nctl) << c.what << " " << type;
        for (int k = 0; k < g.npts; k++) {
          const Point e = c.forward(w.pts[k]);
          // Both outlines are already cut to integers before they are compared, hence the
          // tolerance of one unit.
          EXPECT_TRUE(std::abs(g.pts[k].x - e.x) <= 1 && std::abs(g.pts[k].y - e.y) <= 1)
              << c.what << " " << type << " sub-path " << i << " point " << k << " " << show(g.pts[k]) << " vs " << show(e);
        }
      }
      // The text extent follows the shape's own corner, not the page's: mirrored in x, a frame
      // left of 1100 is expected at 4900, on the right side of the page.
      const Point tl = c.forward({want->text.left, want->text.top});
      EXPECT_LE(std::abs(got->text.left - tl.x), 1) << c.what << " " << type;
      EXPECT_LE(std::abs(got->text.top - tl.y), 1) << c.what << " " << type;
    }
  }
}

// --- Landmarks, one table per family ------------------------------------------------------

struct Landmark {
  int type;
  std::vector<int> adjust;
  int sub, index;  // the sub-path and the point in it
  Point want;
  // Last with a default, so that a case names a box only when it differs from kBox.
  Box box = kBox;
};

// A missing sub-path or point ends the whole table, because ASSERT returns from this function, and
// guards the indexing after it. A wrong coordinate only fails its own case, and comparing as text
// prints both points.
void expectLandmarks(const std::vector<Landmark>& cases) {
  Shapes s;
  for (const Landmark& c : cases) {
    ShapePath* sp = s.run(c.type, c.box, c.adjust);
    ASSERT_GT(sp->npaths, c.sub) << c.type;
    const path& p = sp->paths[c.sub];
    ASSERT_GT(p.npts, c.index) << c.type;
    EXPECT_EQ(show(p.pts[c.index]), show(c.want)) << "type " << c.type << " sub-path " << c.sub << " point " << c.index;
  }
}

struct TextCase {
  int type;
  std::vector<int> adjust;
  Extent want;
  Box box = kBox;
};

void expectTexts(const std::vector<TextCase>& cases) {
  Shapes s;
  for (const TextCase& c : cases) {
    ShapePath* sp = s.run(c.type, c.box, c.adjust);
    EXPECT_EQ(sp->text.left, c.want.left) << c.type;
    EXPECT_EQ(sp->text.top, c.want.top) << c.type;
    EXPECT_EQ(sp->text.right, c.want.right) << c.type;
    EXPECT_EQ(sp->text.bottom, c.want.bottom) << c.type;
  }
}

// x and y at a1/21600 of the box from its left or top, and from its right or bottom.
int32_t xl(int a) { return tr(L + real(W * a) / 21600); }
// Cuts after the subtraction, which is not the same as subtracting a cut offset: for a = 3600 the
// offset is 666.67, so this gives 4333, while R - 666 is 4334. The tables use whichever form the
// shape has.
int32_t xr(int a) { return tr(R - real(W * a) / 21600); }
// The product is still an int when it is formed; 6000 times 21600 is 129.6 million, so larger box
// constants need a look at its range.
int32_t yt(int a) { return tr(T + real(H * a) / 21600); }
int32_t yb(int a) { return tr(B - real(H * a) / 21600); }

TEST(BasicShapes, Polygons) {
  const Box tiny{-3, 0, 0, 4};
  // Types 11 and 12 take their cut from the shorter side for both directions: 4000 * 5400 / 21600
  // is 1000, where the height would give 1500. Type 57 gives fixed fifths of the width, with or
  // without an adjust value.
  expectLandmarks({
      // The diamond's middles are (L + R)/2 and (T + B)/2: -1 where L + W/2 is -2.
      {5, {}, 0, 0, {-1, 0}, tiny},
      {5, {}, 0, 1, {0, 2}, tiny},
      {111, {}, 0, 3, {L, CY}},
      {6, {5400}, 0, 0, {2000, T}},
      {6, {0}, 0, 0, {L, T}},
      {128, {21600}, 0, 0, {R, T}},
      {7, {}, 0, 1, {R, B}},
      {8, {5400}, 0, 0, {xl(5400), T}},
      {112, {5400}, 0, 2, {xr(5400), B}},
      {9, {5400}, 0, 2, {xr(5400), B}},
      {120, {5400}, 0, 3, {xl(5400), B}},
      {10, {5400}, 0, 2, {R, T + H / 2}},
      {118, {0}, 0, 0, {L, T}},
      {118, {0}, 0, 5, {L, CY}},
      // The octagon and the plus cut 1000 from a 4000 by 6000 box at 5400.
      {11, {5400}, 0, 0, {L + 1000, T}},
      {11, {5400}, 0, 2, {R, T + 1000}},
      {11, {5400}, 0, 6, {L, B - 1000}},
      {12, {5400}, 0, 2, {R - 1000, T + 1000}},
      {12, {5400}, 0, 11, {L + 1000, T + 1000}},
      {57, {9999}, 0, 2, {L + 4 * W / 5, B}},
      {57, {}, 0, 3, {L + W / 5, B}},
  });
  // For type 6 at 5400 the apex is at x = 2000, and each text side lies a quarter of the way from
  // its corner to the apex: 1250 on the left and 4250 on the right.
  expectTexts({
      {5, {}, {-3, 1, 0, 3}, tiny},
      {6, {5400}, {tr((2000 - L) * real(5400) / 21600 + L), T + H / 4, tr(R - (R - 2000) * real(5400) / 21600), B}},
      {7, {}, {L, T + H / 2, R - W / 4, B}},
      {8, {5400}, {xl(5400), T, xr(5400), B}},
      {9, {2000}, {xl(2000), T, xr(2000), B}},
      {10, {3000}, {xl(3000), T, xr(3000), B}},
      {11, {5400}, {L + 1000, T, R - 1000, B}},
      {12, {5400}, {L + 1000, T, R - 1000, B}},
      {57, {}, {L + W / 5, T + H / 4, L + 4 * W / 5, B}},
      {110, {}, {L + 100, T + 50, R - 100, B - 50}},
  });
  Shapes s;
  for (int type : {110, 203}) {
    ShapePath* sp = s.run(type, kBox, {});
    ASSERT_EQ(sp->npaths, 1);
    EXPECT_EQ(sp->paths[0].npts, 5);
  }
  // Adjust values are used as they are: a parallelogram at -5400 leans the other way.
  ShapePath* sp = s.run(8, kBox, {-5400});
  EXPECT_EQ(sp->paths[0].pts[0].x, L - 1000);
  EXPECT_EQ(sp->paths[0].pts[2].x, R + 1000);
}

TEST(BasicShapes, RoundedSolidAndCurved) {
  // Type 133 has a fixed depth of 1875, which is 6000 * 0.3125. The landmark passes adjust 0 and
  // the text case 5400, and both use this same figure.
  const int32_t h133 = tr(H * real(0.3125));
  // Type 23 at 5400 has a depth of 1500, a quarter of the height, and its side lines start and end
  // half of that, 750, from the top and bottom.
  expectLandmarks({
      // The rounded corner of a 4000 by 6000 box at 3600 is 666.
      {3, {3600}, 0, 0, {L + 666, T}},
      {177, {3600}, 0, 2, {R, T + 666}},
      {17, {5400}, 0, 2, {xr(5400), yt(5400)}},
      {17, {5400}, 2, 2, {R, yb(5400)}},
      {17, {5400}, 1, 3, {L, B}},
      {22, {5400}, 0, 3, {R, B - 1000}},
      {23, {5400}, 2, 0, {L, tr(T + 1500 * real(0.5))}},
      {23, {5400}, 3, 1, {R, tr(B - 1500 * real(0.5))}},
      {133, {0}, 2, 0, {L, tr(T + h133 * real(0.5))}},
      {66, {5400}, 0, 2, {R, yt(5400)}},
      {66, {5400}, 0, 3, {xl(5400), B}},
      {66, {5400}, 1, 0, {tr(W / 12 + (real(W * 5400) / 21600 + L)), yt(5400)}},
      // Folded at 21600 the cut vanishes: the corner is there twice.
      {66, {21600}, 0, 2, {R, B}},
      {66, {21600}, 0, 3, {R, B}},
      {75, {}, 0, 0, {L + W / 2, T + H / 10}},
      {75, {}, 0, 1, {R, T + H / 5}},
      {75, {}, 0, 2, {L + W / 2, B}},
  });
  const int32_t d = 1000;
  const Extent ring{tr(W * real(0.165) + (L + d)), tr(H * real(0.165) + (T + d)), tr(W * real(0.835) + (L + d)),
                    tr(H * real(0.835) + (T + d))};
  expectTexts({
      {3, {3600}, {L + 666, T, R - 666, B}},
      {17, {5400}, {L, yt(5400), xr(5400), B}},
      {22, {5400}, {L + 1000, T + 1000, R, B - 1000}},
      {23, {5400}, {L, T + 1500, R, B - 1500}},
      {133, {5400}, {L, T + h133, R, tr(B - H * real(0.16))}},
      {24, {5400}, ring},
      {58, {5400}, ring},
      {66, {5400}, {L, T, R, yt(5400)}},
      {75, {}, {tr(W * real(0.235) + L), tr(H * real(0.11) + T), tr(R - W * real(0.235)), tr(B - H * real(0.37))}},
      // A can whose ellipses truncate to nothing is the box, with the default text.
      {23, {1}, {L + 100, T + 50, R - 100, T + 1000 - 50}, Box{L, T, R, T + 1000}},
  });

  Shapes s;
  ShapePath* rr = s.run(3, kBox, {3600});
  ASSERT_EQ(rr->npaths, 1);
  const path& p = rr->paths[0];
  ASSERT_EQ(p.npts, 9);
  // Eight segments, edges and corners in turn, with the straight edges stored as cubics too.
  ASSERT_EQ(p.nctl, 16);
  EXPECT_EQ(show(p.ctl[0]), show(p.pts[0]));  // the straight top edge
  // A corner segment has its first control point on the corner of the box and its second on its
  // own end point, and that bends the curve outward.
  EXPECT_EQ(show(p.ctl[2]), show(Point{R, T}));
  EXPECT_EQ(show(p.ctl[3]), show(Point{R, T + 666}));
  EXPECT_EQ(show(p.ctl[14]), show(Point{L, T}));

  ShapePath* plaque = s.run(22, kBox, {5400});
  // Type 22 puts the control point at the inner corner (4000, 3000) instead, so its corners curve
  // inward.
  EXPECT_EQ(show(plaque->paths[0].ctl[2]), show(Point{R - 1000, T + 1000}));

  ShapePath* heart = s.run(75, kBox, {});
  ASSERT_EQ(heart->paths[0].nctl, 8);
  // The control points mirror the shoulder height about the top edge: 2 * 2000 - 3200 = 800, above
  // the box, with x at 3666 here and 2334 for the last one. Control points may leave the box
  // although the outline's points do not.
  EXPECT_EQ(show(heart->paths[0].ctl[0]), show(Point{(R - CX) / 3 + CX, 2 * T - (T + H / 5)}));
  EXPECT_EQ(show(heart->paths[0].ctl[7]), show(Point{CX - (R - CX) / 3, 2 * T - (T + H / 5)}));

  ShapePath* fold = s.run(66, kBox, {5400});
  // W / 12 is an integer division, 333, so fx is 2333 and not 2333.33 before the cut; yf is 3500.
  // The control point below then comes to (2999, 5000).
  const int32_t fx = tr(W / 12 + (real(W * 5400) / 21600 + L)), yf = yt(5400);
  EXPECT_EQ(show(fold->paths[1].ctl[0]), show(Point{tr((R - fx) * real(0.25) + fx), (B - yf) / 3 + yf}));

  EXPECT_EQ(s.run(23, kBox, {5400})->npaths, 4);
  EXPECT_EQ(s.run(23, Box{L, T, R, T + 1000}, {1})->npaths, 1);
  EXPECT_EQ(s.run(24, kBox, {5400})->npaths, 2);

  // The prohibition sign: its chords join the ends of the inner half-rings; at 7200
  // the bar has no angle and both chords are the same diameter.
  for (int a : {2700, 7200}) {
    ShapePath* ps = s.run(58, kBox, {a});
    // Sub-path 0 is the outer ring, 1 and 2 are the inner half-rings, and 3 and 4 the chords; each
    // chord closes the half-ring of the other number, 3 with 2 and 4 with 1.
    ASSERT_EQ(ps->npaths, 5);
    const path &h1 = ps->paths[1], &h2 = ps->paths[2], &c1 = ps->paths[3], &c2 = ps->paths[4];
    ASSERT_EQ(c1.npts, 2);
    EXPECT_EQ(show(c1.pts[0]), show(h2.pts[0]));
    EXPECT_EQ(show(c1.pts[1]), show(h2.pts[h2.npts - 1]));
    EXPECT_EQ(show(c2.pts[0]), show(h1.pts[0]));
    EXPECT_EQ(show(c2.pts[1]), show(h1.pts[h1.npts - 1]));
    if (a == 7200) {
      // The chords run in opposite directions, so the start of one is compared with the end of the
      // other.
      EXPECT_LE(std::abs(c1.pts[0].x - c2.pts[1].x), 1);
      EXPECT_LE(std::abs(c1.pts[0].y - c2.pts[1].y), 1);
    }
  }
}

TEST(BasicShapes, LineCallouts) {
  // The values are read in pairs, x then y, one pair for each leader point. The pair -10800, 32400
  // lies at (-1000, 11000), left of and below the box.
  const std::vector<int> adjust = {5400, 5400, -10800, 32400, 16200, 2000, 21600, 10800};
  const auto at = [](int ax, int ay) { return Point{xl(ax), yt(ay)}; };
  struct Case {
    int type, paths, leader;
  };
  Shapes s;
  // The third number counts the leader's points: 2 is a single segment, while 6 and 8 are leaders
  // of three and four points drawn out and back.
  for (Case c : std::vector<Case>{{42, 2, 2},  {45, 3, 2},  {48, 2, 2},  {51, 3, 2},  {179, 2, 2}, {180, 2, 2},
                                  {181, 2, 2}, {182, 2, 2}, {43, 2, 6},  {46, 3, 6},  {49, 2, 6},  {52, 3, 6},
                                  {44, 2, 8},  {47, 3, 8},  {50, 2, 8},  {53, 3, 8}}) {
    ShapePath* sp = s.run(c.type, kBox, adjust);
    ASSERT_EQ(sp->npaths, c.paths) << c.type;
    EXPECT_EQ(sp->paths[0].npts, 5);
    EXPECT_EQ(show(sp->paths[0].pts[2]), show(Point{R, B}));
    const path& lead = sp->paths[1];
    ASSERT_EQ(lead.npts, c.leader) << c.type;
    const int n = c.leader == 2 ? 2 : c.leader / 2;
    for (int i = 0; i < n; i++) {
      EXPECT_EQ(show(lead.pts[i]), show(at(adjust[size_t(2 * i)], adjust[size_t(2 * i + 1)]))) << c.type;
      if (c.leader > 2) {
        // The second half retraces the first, so point i from the end equals point i from the
        // start.
        EXPECT_EQ(show(lead.pts[c.leader - 1 - i]), show(lead.pts[i])) << c.type;
      }
    }
    EXPECT_EQ(show(lead.pts[1]), show(Point{L - 2000, T + 9000}));  // outside the box, drawn all the same
    if (c.paths == 3) {
      // The bar stands at the x of the leader's last point, so the index depends on the leader's
      // length: the third value for two points (x = -1000), the fifth for three (4000) and the
      // seventh for four (5000).
      const int32_t x = xl(adjust[size_t(2 * n - 2)]);
      EXPECT_EQ(show(sp->paths[2].pts[0]), show(Point{x, T})) << c.type;
      EXPECT_EQ(show(sp->paths[2].pts[1]), show(Point{x, B})) << c.type;
    }
    EXPECT_EQ(sp->text.left, L + 100);
    EXPECT_EQ(sp->text.bottom, B - 50);
  }
}

TEST(BasicShapes, BlockArrowsAndArrowCallouts) {
  // The values are shares of the axis they act on. For type 14, 16200 of the width puts the base
  // of the head at x = 4000, and 5400 of the height puts the top of the shaft at y = 3500.
  expectLandmarks({
      {14, {16200, 5400}, 0, 1, {xl(16200), yt(5400)}},
      {14, {16200, 5400}, 0, 3, {R, T + H / 2}},
      {14, {16200, 5400}, 0, 6, {L, yb(5400)}},
      // A head of no length and a shaft of no width.
      {14, {21600, 10800}, 0, 1, {R, CY}},
      {14, {21600, 10800}, 0, 5, {R, CY}},
      {67, {5400, 5400}, 0, 1, {xl(5400), T}},
      {68, {16200, 5400}, 0, 3, {R, yt(16200)}},
      {68, {16200, 5400}, 0, 4, {L + W / 2, B}},
      {69, {5400, 5400}, 0, 2, {xr(5400), yt(5400)}},
      {70, {5400, 5400}, 0, 4, {xr(5400), T}},
      {71, {5400, 5400}, 0, 3, {xr(5400), yb(5400)}},
      {77, {5400, 8100, 4320}, 0, 0, {xl(5400), yt(4320)}},
      {77, {5400, 8100, 4320}, 0, 6, {xr(4320), yt(5400)}},
      {77, {5400, 8100, 4320}, 0, 19, {L, T + H / 2}},
      {16, {16200}, 0, 1, {xl(16200), T}},
      {16, {16200}, 0, 2, {R, CY}},
      {56, {16200}, 0, 5, {xr(16200), CY}},
      {78, {5400, 2160, 3240, 6480}, 0, 1, {xl(3240), yt(2160)}},
      {78, {5400, 2160, 3240, 6480}, 0, 4, {xl(5400), T}},
      {79, {16200, 2160, 18360, 6480}, 0, 4, {xl(18360), yt(2160)}},
      {80, {5400, 2160, 3240, 6480}, 0, 1, {xr(2160), yt(3240)}},
      {81, {16200, 2160, 18360, 6480}, 0, 6, {L + W / 2, B}},
      {81, {16200, 2160, 18360, 6480}, 0, 3, {xr(6480), yt(16200)}},
      {82, {4320, 2160, 2160, 6480}, 0, 4, {xl(4320), T}},
      {82, {4320, 2160, 2160, 6480}, 0, 7, {xr(2160), yt(6480)}},
      {83, {4320, 2160, 2160, 6480}, 0, 5, {R, yb(4320)}},
      {84, {4320, 2160, 2160, 6480}, 0, 4, {xr(4320), yt(4320)}},
      {84, {4320, 2160, 2160, 6480}, 0, 24, {L, T + H / 2}},
  });
  // The text of an arrow runs halfway into its head: with the base of type 14 at 4000 and the tip
  // at 5000, the right edge is 4500. The double-headed arrows do this at both ends, whereas the
  // arrow callouts (78 to 84) keep the text to the body.
  expectTexts({
      {14, {16200, 5400}, {L, yt(5400), R - (R - xl(16200)) / 2, yb(5400)}},
      {67, {5400, 5400}, {L + (xl(5400) - L) / 2, yt(5400), R, yb(5400)}},
      {68, {16200, 5400}, {xl(5400), T, xr(5400), B - (B - yt(16200)) / 2}},
      {69, {5400, 5400}, {xl(5400), T + (yt(5400) - T) / 2, xr(5400), B}},
      {70, {5400, 5400}, {L + (xl(5400) - L) / 2, yt(5400), R - (R - xr(5400)) / 2, yb(5400)}},
      {71, {5400, 5400}, {xl(5400), T + (yt(5400) - T) / 2, xr(5400), B - (B - yb(5400)) / 2}},
      // The four-way arrow's text runs halfway between each side and its head's base.
      {77, {5400, 8100, 4320}, {L + (xl(4320) - L) / 2, yt(8100), R - (R - xr(4320)) / 2, yb(8100)}},
      {16, {16200}, {L, T, R - (R - xl(16200)) / 2, B}},
      {56, {16200}, {L, T, R - (R - xl(16200)) / 2, B}},
      {78, {5400, 2160, 3240, 6480}, {xl(5400), T, R, B}},
      {79, {16200, 2160, 18360, 6480}, {L, T, xl(16200), B}},
      {80, {5400, 2160, 3240, 6480}, {L, yt(5400), R, B}},
      {81, {16200, 2160, 18360, 6480}, {L, T, R, yt(16200)}},
      {82, {4320, 2160, 2160, 6480}, {xl(4320), T, xr(4320), B}},
      {83, {4320, 2160, 2160, 6480}, {L, yt(4320), R, yb(4320)}},
      // The quad arrow callout's body is inset by a1 of W across and of H down.
      {84, {4320, 2160, 2160, 6480}, {xl(4320), yt(4320), xr(4320), yb(4320)}},
  });
  Shapes s;
  // The counts include the closing point: the seven corners of a plain arrow give 8, and the ten
  // of a double one give 11.
  for (auto [type, n] : {std::pair{14, 8}, {67, 8}, {68, 8}, {69, 8}, {70, 11}, {71, 11}, {77, 25}, {16, 6}, {56, 7},
                         {78, 12}, {79, 12}, {80, 12}, {81, 12}, {82, 19}, {83, 19}, {84, 33}}) {
    ShapePath* sp = s.run(type, kBox, {5400, 2160, 3240, 6480});
    ASSERT_EQ(sp->npaths, 1);
    EXPECT_EQ(sp->paths[0].npts, n) << type;
    EXPECT_EQ(sp->paths[0].nctl, 0) << type;
  }
}

TEST(BasicShapes, StarsSealsAndExplosions) {
  // Each pair of constants adds up to 0.5, so inner points sit c0 of a side away from the edge at
  // 0 and reach the centre at 10800.
  const auto inner = [](real c1, real c0, int a) { return a * c1 / 10800 + c0; };
  // The seals cut in two ways: an inner point cuts the offset and then adds or subtracts it, while
  // a tip cuts the whole coordinate. The two can differ by one on the right and bottom sides, so
  // keep each form as it is.
  expectLandmarks({
      {13, {}, 0, 0, {L + W / 2, T}},
      {13, {}, 0, 3, {L + 11 * W / 16, T + 5 * H / 8}},
      {13, {}, 0, 5, {L + W / 2, T + 7 * H / 9}},
      // The eight-pointed seal's first inner point lands on the centre at 10800.
      {59, {10800}, 0, 1, {3000, 5000}},
      {59, {0}, 0, 1, {R - tr(W * inner(0.1875, 0.3125, 0)), T + tr(H * inner(0.4575, 0.0425, 0))}},
      {59, {0}, 0, 2, {tr(R - W * real(0.145)), tr(T + H * real(0.145))}},
      {59, {5000}, 0, 15, {L + tr(W * inner(0.1875, 0.3125, 5000)), T + tr(H * inner(0.4575, 0.0425, 5000))}},
      {59, {5000}, 0, 7, {R - tr(W * inner(0.1875, 0.3125, 5000)), B - tr(H * inner(0.4575, 0.0425, 5000))}},
      {60, {3000}, 0, 2, {tr(CX + W * real(0.1908)), tr(T + H * real(0.0358))}},
      {60, {3000}, 0, 30, {tr(CX - W * real(0.1908)), tr(T + H * real(0.0358))}},
      {60, {3000}, 0, 14, {tr(CX + W * real(0.1908)), tr(B - H * real(0.0358))}},
      {60, {3000}, 0, 3, {R - tr(W * inner(0.275, 0.225, 3000)), T + tr(H * inner(0.4175, 0.0825, 3000))}},
      {61, {8000}, 0, 15, {R - tr(W * inner(0.49667, 0.00333, 8000)), T + tr(H * inner(0.0575, 0.4425, 8000))}},
      {61, {8000}, 0, 16, {R, CY}},
      {61, {8000}, 0, 40, {tr(L + W * real(0.145)), tr(B - H * real(0.145))}},
      {72, {}, 0, 10, {R, T + 5 * H / 8}},
      {72, {}, 0, 12, {L + 17 * W / 21, T + 17 * H / 21}},
      {73, {}, 0, 8, {L + 11 * W / 16, T}},
      {73, {}, 0, 24, {L + 3 * W / 13, B}},
      {74, {}, 0, 5, {R, B}},
      {74, {}, 0, 10, {L, T + 7 * H / 40}},
  });
  // The text inset grows from 0.1675 of a side at 0 to 0.5 at 10800, where the extent closes on
  // the centre.
  const auto seal = [](int a) {
    const real ft = a * real(0.3325) / 10800 + real(0.1675);
    return Extent{tr(W * ft + L), tr(H * ft + T), tr(R - W * ft), tr(B - H * ft)};
  };
  // The box is 6 wide, so a quarter is 1.5: -1001 + 1.5 is -999.5, which is cut toward zero to
  // -999.
  const Box negative{-1001, -1001, -995, -995};
  expectTexts({
      {13, {}, {L + 5 * W / 16, T + 3 * H / 8, L + 11 * W / 16, T + 7 * H / 9}},
      {59, {0}, seal(0)},
      {60, {10800}, seal(10800)},
      {61, {4000}, seal(4000)},
      {72, {}, {tr(L + W * real(0.2125)), tr(T + H * real(0.3)), tr(R - W * real(0.2325)), tr(B - H * real(0.355))}},
      {73, {}, {tr(L + W * real(0.25)), tr(T + H * real(0.3)), tr(R - W * real(0.32)), tr(B - H * real(0.2625))}},
      // trunc(L + W * 0.25) is one more than L + W / 4 on negative coordinates.
      {73, {}, {-999, tr(-1001 + 6 * real(0.3)), tr(-995 - 6 * real(0.32)), tr(-995 - 6 * real(0.2625))}, negative},
      {74, {}, {tr(L + W * real(0.41)), tr(T + H * real(0.34)), tr(R - W * real(0.36)), tr(B - H * real(0.34))}},
  });
  Shapes s;
  for (auto [type, n] : {std::pair{13, 11}, {72, 25}, {73, 29}, {74, 12}, {59, 17}, {60, 33}, {61, 65}}) {
    ShapePath* sp = s.run(type, kBox, {3000});
    ASSERT_EQ(sp->npaths, 1);
    EXPECT_EQ(sp->paths[0].npts, n) << type;
  }
  // The fixed figures ignore their adjust values.
  for (int type : {13, 72, 73, 74}) {
    // Compares two runs with each other, point by point, so the test needs no expected
    // coordinates.
    ShapePath *a = s.run(type, kBox, {0}), *b = s.run(type, kBox, {15000, 7000});
    for (int k = 0; k < a->paths[0].npts; k++) EXPECT_EQ(show(a->paths[0].pts[k]), show(b->paths[0].pts[k])) << type;
  }
}

TEST(BasicShapes, RibbonsAndWave) {
  const Box box{0, 0, 21600, 10800};
  const int32_t w = 21600, h = 10800;
  // The depths v, u and w2 are measured from the top, as type 55 uses them; type 54 is the same
  // ribbon upside down and takes h - v and h - u. The x values serve both types.
  struct Ribbon {
    int32_t v, u, w2, xa, xar, xb, yt;
  };
  // Here k is the distance of the panel's edge from its side of the box: a2 itself for type 54 and
  // 21600 - a2 for type 55. With 2700 and 18900 both get k = 2700, hence v = 1346 and u = 253, and
  // only yt differs, 1350 against 9450.
  const auto ribbon = [&](int a1, int a2, int k) {
    return Ribbon{tr(k * real(0.3325) / 7200 * h),       tr(h * (k * real(0.0625) / 7200)),
                  tr(h * (1 - k * real(0.1675) / 7200)), tr(real(w * a1) / 21600),
                  tr(w - real(w * a1) / 21600),          tr(real((a1 + 576) * w) / 21600),
                  tr(real(h * a2) / 21600)};
  };
  const Ribbon d = ribbon(5400, 2700, 2700), u = ribbon(5400, 18900, 21600 - 18900);
  // Type 65 shifts by 0.2 / 2160 of the width for each unit that a2 is away from 10800, so 5400
  // units make half the width. Above 10800 point 1 moves in from the right and point 3 from the
  // left; below it point 0 moves in.
  expectLandmarks({
      {54, {5400, 2700}, 0, 1, {tr(w * real(0.125)), (h - d.v) / 2}, box},
      {54, {5400, 2700}, 0, 2, {0, h - d.v}, box},
      {54, {5400, 2700}, 0, 4, {d.xa, h - d.u}, box},
      {54, {5400, 2700}, 0, 5, {d.xb, h}, box},
      {54, {5400, 2700}, 0, 15, {w - d.xb, d.yt}, box},
      {54, {5400, 2700}, 0, 20, {0, 0}, box},
      {54, {5400, 2700}, 1, 1, {d.xa, h - d.v}, box},
      {55, {5400, 18900}, 0, 0, {0, u.v}, box},
      {55, {5400, 18900}, 0, 6, {u.xb, u.yt}, box},
      {55, {5400, 18900}, 0, 5, {u.xb, u.w2}, box},
      {55, {5400, 18900}, 0, 15, {u.xar, u.u}, box},
      {55, {5400, 18900}, 2, 0, {u.xar, u.v}, box},
      // The wave: unshifted at 10800; above it the right ends move in.
      {65, {2700, 10800}, 0, 0, {0, tr(real(h * 2700) / 21600)}, box},
      {65, {2700, 10800}, 0, 1, {w, tr(real(h * 2700) / 21600)}, box},
      {65, {2700, 16200}, 0, 1, {w - tr(5400 * real(0.2) / 2160 * w), tr(real(h * 2700) / 21600)}, box},
      {65, {2700, 16200}, 0, 3, {0 + tr(5400 * real(0.2) / 2160 * w), h - tr(real(h * 2700) / 21600)}, box},
      {65, {2700, 5400}, 0, 0, {tr(5400 * real(0.2) / 2160 * w), tr(real(h * 2700) / 21600)}, box},
  });
  expectTexts({
      {54, {5400, 2700}, {d.xa, d.yt, d.xar, h - d.u}, box},
      {55, {5400, 18900}, {u.xa, u.u, u.xar, u.yt}, box},
      {65, {2700, 10800}, {100, 50, w - 100, h - 50}, box},
  });
  Shapes s;
  for (int type : {54, 55}) {
    ShapePath* sp = s.run(type, box, {5400, 2700});
    // The closed outline and four separate fold lines of two points each.
    ASSERT_EQ(sp->npaths, 5);
    EXPECT_EQ(sp->paths[0].npts, 21);
    EXPECT_EQ(sp->paths[0].nctl, 40);
    for (int i = 1; i < 5; i++) EXPECT_EQ(sp->paths[i].npts, 2);
  }
  // A flat wave is the box, its edges still cubic.
  ShapePath* flat = s.run(65, box, {0, 10800});
  ASSERT_EQ(flat->paths[0].npts, 5);
  ASSERT_EQ(flat->paths[0].nctl, 8);
  EXPECT_EQ(show(flat->paths[0].pts[2]), show(Point{w, h}));
  // The share is 2160 * 0.1875 / 4320 + 0.1875 = 0.28125, so k is 6075 and the first edge's
  // control points are at 6075 and 16875, both on y = 0.
  const int32_t k = tr(w * ((12960 - 10800) * real(0.1875) / 4320 + real(0.1875)));
  EXPECT_EQ(show(flat->paths[0].ctl[0]), show(Point{k, 0}));
  EXPECT_EQ(show(flat->paths[0].ctl[1]), show(Point{w / 2 + k, 0}));
}

// --- The picture sheet ----------------------------------------------------------------------

// Every outline of these rows on one SVG sheet, rendered when the renderer is
// there.
TEST(BasicShapes, SheetOfOutlinesRenders) {
  Shapes s;
  const std::vector<int> types = basicTypes();
  // Each cell holds a 2000 unit box with 300 free on every side; the label uses the strip above
  // it.
  const int cell = 2600, cols = 10;
  // Adding cols - 1 before the division rounds the number of rows up, so a last row that is only
  // partly filled still gets its height.
  std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='1000' height='" +
                    std::to_string(100 * ((int(types.size()) + cols - 1) / cols)) + "' viewBox='0 0 " +
                    std::to_string(cell * cols) + " " + std::to_string(cell * ((int(types.size()) + cols - 1) / cols)) +
                    "'>\n<rect width='100%' height='100%' fill='white'/>\n";
  for (size_t i = 0; i < types.size(); i++) {
    const int x0 = int(i % cols) * cell + 300, y0 = int(i / cols) * cell + 300;
    // The line callouts' leaders reach out of the box; the rest keep inside it.
    const int32_t type = types[i];
    // On a 2000 unit box the callouts' first pair, -5400 and 27000, lies 500 left of the box and
    // 500 below its bottom, which reaches 200 into the neighbouring cells.
    ShapePath* sp = s.run(type, Box{x0, y0, x0 + 2000, y0 + 2000},
               {type >= 42 && type <= 53 ? -5400 : 5400, type >= 42 && type <= 53 ? 27000 : 5400, 2160, 6480, 16200,
                21600, 21600, 16200});
    std::string d;
    for (int k = 0; k < sp->npaths; k++) {
      const path& p = sp->paths[k];
      // An empty sub-path has no first point to move to.
      if (!p.npts) continue;
      d.append(1, 'M').append(std::to_string(p.pts[0].x) + " " + std::to_string(p.pts[0].y));
      for (int j = 1; j < p.npts; j++) {
        // Segment j ends at point j and owns control points 2j - 2 and 2j - 1, so j starts at 1.
        if (p.nctl)
          d += " C" + std::to_string(p.ctl[2 * j - 2].x) + " " + std::to_string(p.ctl[2 * j - 2].y) + " " +
               std::to_string(p.ctl[2 * j - 1].x) + " " + std::to_string(p.ctl[2 * j - 1].y) + " ";
        else
          d += " L";
        d += std::to_string(p.pts[j].x) + " " + std::to_string(p.pts[j].y);
      }
    }
    svg += "<path d='" + d + "' fill='#cde' fill-opacity='0.5' stroke='black' stroke-width='20'/>\n";
    svg += "<text x='" + std::to_string(x0) + "' y='" + std::to_string(y0 - 60) + "' font-size='220'>" +
           std::to_string(type) + "</text>\n";
  }
  svg += "</svg>\n";
  const std::string dir = ::testing::TempDir(), file = dir + "basic_shapes.svg", png = dir + "basic_shapes.png";
  // The temporary stream is flushed and closed at the end of this statement, before the converter
  // opens the file.
  std::ofstream(file) << svg;
  // The skip comes after the sheet is written, so the SVG exists even where it cannot be rendered.
  if (std::system("command -v rsvg-convert >/dev/null 2>&1") != 0) GTEST_SKIP() << "rsvg-convert is not installed";
  EXPECT_EQ(std::system(("rsvg-convert -o '" + png + "' '" + file + "'").c_str()), 0);
  // The variable holds the path to which the rendered sheet is copied; without it the picture
  // stays in the temporary directory.
  if (const char* keep = std::getenv("KV_SHAPE_SHEET")) {
    EXPECT_EQ(std::system(("cp '" + png + "' '" + keep + "'").c_str()), 0);
  }
}

}  // namespace
