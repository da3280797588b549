// Auto-shape rows for bevels, brackets, bent and curved arrows, seals, sun, moon,
// faces, scrolls, flowchart shapes, text-effect boxes and action buttons: landmark
// points worked out from each shape's geometry, the form of every outline over the
// range of adjust values, turned and degenerate boxes, and a rendered sheet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "cvtutl2.h"
#include "gedoc.h"
#include "shapes.h"
#include "sshape.h"

namespace {

using real = long double;

// The rows' decimal constants: doubles carried in extended precision.
constexpr real operator""_r(long double v) { return real(double(v)); }

int32_t tr(real v) { return int32_t(v); }

bool eq(Point a, Point b) { return a.x == b.x && a.y == b.y; }

std::string str(Point p) { return std::string(1, '(').append(std::to_string(p.x) + "," + std::to_string(p.y) + ")"); }

std::vector<Point> corners(int32_t L, int32_t T, int32_t W, int32_t H) {
  return {{L, T}, {L + W, T}, {L + W, T + H}, {L, T + H}, {L, T}};
}

// Makes auto-shapes and runs them, releasing everything at the end.
struct Shapes : ShapeRuns {
  const ShapePath& run(int type, const std::vector<Point>& box, std::vector<int> adjust = {}) {
    return *outline(type, box, adjust, false);
  }
  const ShapePath& upright(int type, int32_t L, int32_t T, int32_t W, int32_t H, std::vector<int> adjust = {}) {
    return run(type, corners(L, T, W, H), adjust);
  }
};

// A sub-path's points, and its control points when expected ones are given.
void expectPath(const ShapePath& sp, int index, const std::vector<Point>& pts, const std::vector<Point>& ctl = {},
                const std::string& what = "") {
  ASSERT_LT(index, sp.npaths) << what;
  const path& p = sp.paths[index];
  ASSERT_EQ(p.npts, int(pts.size())) << what << " sub-path " << index;
  for (size_t i = 0; i < pts.size(); i++)
    EXPECT_TRUE(eq(p.pts[i], pts[i])) << what << " sub-path " << index << " point " << i << ": " << str(p.pts[i])
                                      << " vs " << str(pts[i]);
  if (ctl.empty()) return;
  ASSERT_EQ(p.nctl, int(ctl.size())) << what << " sub-path " << index;
  for (size_t i = 0; i < ctl.size(); i++)
    EXPECT_TRUE(eq(p.ctl[i], ctl[i])) << what << " sub-path " << index << " control " << i << ": " << str(p.ctl[i])
                                      << " vs " << str(ctl[i]);
}

void expectText(const ShapePath& sp, int32_t l, int32_t t, int32_t r, int32_t b, const std::string& what = "") {
  EXPECT_EQ(sp.text.left, l) << what;
  EXPECT_EQ(sp.text.top, t) << what;
  EXPECT_EQ(sp.text.right, r) << what;
  EXPECT_EQ(sp.text.bottom, b) << what;
}

// The families of this file, with the point count of each sub-path; a negative
// count marks an ellipse arc (which shrinks to one point when its box is flat) and
// an entry in `open` a sub-path that is not closed.
struct Form {
  std::vector<int> counts;
  std::set<int> open;
};

std::map<int, Form> symbolForms() {
  const std::vector<int> bevel{5, 5, 5, 5, 5};
  const auto button = [&](std::vector<int> icon) {
    std::vector<int> c = bevel;
    c.insert(c.end(), icon.begin(), icon.end());
    return c;
  };
  std::map<int, Form> m = {
      {85, {bevel, {}}},
      {190, {bevel, {}}},
      {86, {{4}, {0}}},
      {87, {{4}, {0}}},
      {88, {{7}, {0}}},
      {89, {{7}, {0}}},
      {186, {{4, 4}, {0, 1}}},
      {187, {{7, 7}, {0, 1}}},
      {90, {{13}, {}}},
      {91, {{10}, {}}},
      {92, {{10}, {}}},
      {94, {{8, 5, 5}, {}}},
      {95, {{9}, {}}},
      {102, {{12}, {}}},
      {183, {{18}, {}}},
      {103, {{12}, {}}},
      {104, {{12}, {}}},
      {105, {{12}, {}}},
      {106, {{12}, {}}},
      {93, {{49}, {}}},
      {188, {{9}, {}}},
      {189, {{7}, {}}},
      {184, {{-5, 4, 4, 4, 4, 4, 4, 4, 4}, {}}},
      {185, {{-3, -3}, {0, 1}}},
      {97, {{-5, -5, -5, -3}, {3}}},
      {98, {{11, 6, 2}, {2}}},
      {99, {{11, 6, 2}, {2}}},
      {107, {{-5, -5, -5, -5}, {}}},
      {113, {{5, 2, 2}, {1, 2}}},
      {114, {{5, 2, 2}, {1, 2}}},
      {115, {{5}, {}}},
      {116, {{5, 7, 7}, {}}},
      {117, {{5}, {}}},
      {119, {{5}, {}}},
      {121, {{-5}, {}}},
      {122, {{6}, {}}},
      {123, {{5}, {}}},
      {124, {{-5, 2, 2}, {1, 2}}},
      {125, {{-5, 2, 2}, {1, 2}}},
      {126, {{4, 4}, {}}},
      {127, {{4, 4}, {}}},
      {129, {{4}, {}}},
      {131, {{5}, {}}},
      {132, {{-5, 4}, {0, 1}}},
      {134, {{-5, 4}, {1}}},
      {135, {{6}, {}}},
      {136, {{6}, {}}},
      {178, {{6}, {}}},
      {191, {button({5, 4, 5, 5}), {}}},
      {192, {button({-5, 13}), {}}},
      {193, {button({-5, -5, 11}), {}}},
      {194, {button({4}), {}}},
      {195, {button({4}), {}}},
      {196, {button({4, 5}), {}}},
      {197, {button({4, 5}), {}}},
      {198, {button({16}), {}}},
      {199, {button({7, 4}), {}}},
      {200, {button({7, 2, 2, 2}), {6, 7, 8}}},
      {201, {button({20}), {}}},
  };
  for (int t = 137; t <= 176; t++) m[t] = {{5}, {}};
  return m;
}

// Whether an outline is well formed: control points absent or two a segment.
void expectWellFormed(const ShapePath& sp, const std::string& what) {
  ASSERT_GE(sp.npaths, 0) << what;
  for (int i = 0; i < sp.npaths; i++) {
    const path& p = sp.paths[i];
    EXPECT_GE(p.npts, 1) << what << " sub-path " << i;
    EXPECT_TRUE(p.nctl == 0 || p.nctl == 2 * (p.npts - 1)) << what << " sub-path " << i << ": " << p.npts << " points, "
                                                           << p.nctl << " control points";
  }
}

}  // namespace

TEST(SymbolShapes, BevelBracketsAndBraces) {
  Shapes s;
  {  // A wide box takes the border from its height: r = 1000.
    const ShapePath& sp = s.upright(85, 1000, 2000, 6000, 4000, {5400});
    ASSERT_EQ(sp.npaths, 5);
    expectPath(sp, 0, {{2000, 3000}, {6000, 3000}, {6000, 5000}, {2000, 5000}, {2000, 3000}});
    expectPath(sp, 1, {{1000, 2000}, {7000, 2000}, {6000, 3000}, {2000, 3000}, {1000, 2000}});
    expectPath(sp, 2, {{6000, 3000}, {7000, 2000}, {7000, 6000}, {6000, 5000}, {6000, 3000}});
    expectPath(sp, 3, {{2000, 5000}, {6000, 5000}, {7000, 6000}, {1000, 6000}, {2000, 5000}});
    expectPath(sp, 4, {{1000, 2000}, {2000, 3000}, {2000, 5000}, {1000, 6000}, {1000, 2000}});
    expectText(sp, 2000, 3000, 6000, 5000, "the face");
  }
  {  // No border: the face is the box and the sides are flat, all still drawn.
    const ShapePath& sp = s.upright(190, 0, 0, 3000, 3000, {0});
    ASSERT_EQ(sp.npaths, 5);
    expectPath(sp, 1, {{0, 0}, {3000, 0}, {3000, 0}, {0, 0}, {0, 0}});
  }
  {  // Left bracket, a1 = 10800 over an odd height: the straight part is 1 long.
    const ShapePath& sp = s.upright(86, 100, 200, 3000, 4001, {10800});
    expectPath(sp, 0, {{3100, 200}, {100, 2200}, {100, 2201}, {3100, 4201}},
               {{100, 200}, {100, 2200}, {100, 2200}, {100, 2201}, {100, 4201}, {3100, 4201}});
    expectText(sp, 200, 250, 3000, 4151, "default");
  }
  {  // Right bracket above 10800: the straight part runs upwards, unclamped.
    const int e = tr(4000 * 16200 / 21600.0_r);
    const ShapePath& sp = s.upright(87, 0, 0, 3000, 4000, {16200});
    expectPath(sp, 0, {{0, 0}, {3000, e}, {3000, 4000 - e}, {0, 4000}});
  }
  {  // Left and right braces: curls of e = H/8, the tip at m = H/4.
    const int L = 0, T = 0, W = 2001, H = 8000, CX = W / 2, e = 1000, m = 2000;
    const ShapePath& l = s.upright(88, L, T, W, H, {2700, 5400});
    expectPath(l, 0,
               {{W, T}, {CX, e}, {CX, m - e}, {L, m}, {CX, e + m}, {CX, H - e}, {W, H}},
               {{CX, T}, {CX, e}, {CX, e}, {CX, m - e}, {CX, m}, {L, m}, {CX, m}, {CX, e + m}, {CX, e + m},
                {CX, H - e}, {CX, H}, {W, H}});
    const ShapePath& r = s.upright(89, L, T, W, H, {2700, 5400});
    expectPath(r, 0, {{L, T}, {CX, e}, {CX, m - e}, {W, m}, {CX, e + m}, {CX, H - e}, {L, H}});
  }
  {  // Bracket pair on a square box takes s = H; brace pair with 4r > W crosses.
    const ShapePath& sp = s.upright(186, 0, 0, 4000, 4000, {5400});
    expectPath(sp, 0, {{1000, 0}, {0, 1000}, {0, 3000}, {1000, 4000}});
    expectPath(sp, 1, {{3000, 0}, {4000, 1000}, {4000, 3000}, {3000, 4000}});
    const ShapePath& b = s.upright(187, 0, 0, 3000, 6000, {10800});  // r = 1500
    expectPath(b, 0, {{3000, 0}, {1500, 1500}, {1500, 1500}, {0, 3000}, {1500, 4500}, {1500, 4500}, {3000, 6000}});
    expectPath(b, 1, {{0, 0}, {1500, 1500}, {1500, 1500}, {3000, 3000}, {1500, 4500}, {1500, 4500}, {0, 6000}});
  }
}

TEST(SymbolShapes, BentNotchedAndStripedArrows) {
  Shapes s;
  {  // Striped arrow 4000 wide: stripes L..L+100 and L+250..L+500, body from L+666.
    const ShapePath& sp = s.upright(94, 1000, 0, 4000, 2000, {16200, 5400});
    ASSERT_EQ(sp.npaths, 3);
    expectPath(sp, 0,
               {{1666, 500}, {4000, 500}, {4000, 0}, {5000, 1000}, {4000, 2000}, {4000, 1500}, {1666, 1500},
                {1666, 500}});
    expectPath(sp, 1, {{1000, 500}, {1100, 500}, {1100, 1500}, {1000, 1500}, {1000, 500}});
    expectPath(sp, 2, {{1250, 500}, {1500, 500}, {1500, 1500}, {1250, 1500}, {1250, 500}});
    expectText(sp, 1666, 500, 4500, 1500);
  }
  {  // Notched arrow: the notch sits the head's fraction in from the right.
    const int a1 = 15000, x1 = tr(4000.0_r * a1 / 21600), n = tr(4000 - 4000.0_r * a1 / 21600);
    const ShapePath& sp = s.upright(95, 0, 0, 4000, 2000, {a1, 5400});
    expectPath(sp, 0,
               {{0, 500}, {x1, 500}, {x1, 0}, {4000, 1000}, {x1, 2000}, {x1, 1500}, {0, 1500}, {n, 1000}, {0, 500}});
    expectText(sp, n, 500, 4000 - (4000 - x1) / 2, 1500);
  }
  {  // Left-up arrow with a1 = 21600: p = 0, W / p is infinite, so s = 0.
    const ShapePath& sp = s.upright(90, 0, 0, 21600, 21600, {21600, 18000, 6000});
    ASSERT_EQ(sp.npaths, 1);
    const int q = 21600 - 18000, t = tr(21600.0_r / (21600.0_r / q));
    EXPECT_TRUE(eq(sp.paths[0].pts[7], {0, 21600})) << str(sp.paths[0].pts[7]);
    EXPECT_TRUE(eq(sp.paths[0].pts[8], {6000, 21600}));
    EXPECT_TRUE(eq(sp.paths[0].pts[4], {18000, 21600 - t}));
  }
  {  // Left-up arrow in general position, every point from its definitions.
    const int W = 8000, H = 6000, a1 = 14000, a2 = 17000, a3 = 5000;
    const int x1 = tr(W * a1 / 21600.0_r), y3 = tr(H * a3 / 21600.0_r), p = tr(W - W * a1 / 21600.0_r);
    const int x2 = tr(W * a2 / 21600.0_r), q = tr(W - W * a2 / 21600.0_r), x3 = tr(W * a3 / 21600.0_r);
    const int t = tr(H / (real(W) / q)), sv = tr(H / (real(W) / p));
    const ShapePath& sp = s.upright(90, 0, 0, W, H, {a1, a2, a3});
    expectPath(sp, 0,
               {{x1, y3}, {tr(x1 + 0.5_r * p), 0}, {W, y3}, {x2, y3}, {x2, H - t}, {x3, H - t}, {x3, H},
                {0, tr(H - 0.5_r * sv)}, {x3, H - sv}, {x3, H + t - sv}, {x1 + q, H + t - sv}, {x1 + q, y3}, {x1, y3}});
    expectText(sp, x3 / 2, H + t - sv, x2, H - t);
  }
  {  // Bent-up arrow.
    const int W = 8000, H = 6000, a1 = 14000, a2 = 17000, a3 = 5000;
    const int x1 = tr(W * a1 / 21600.0_r), y3 = tr(H * a3 / 21600.0_r), p = tr(W - W * a1 / 21600.0_r);
    const int x2 = tr(W * a2 / 21600.0_r), q = tr(W - W * a2 / 21600.0_r), sv = tr(H / (real(W) / (p - 2 * q)));
    const ShapePath& sp = s.upright(91, 0, 0, W, H, {a1, a2, a3});
    expectPath(sp, 0,
               {{x1, y3}, {tr(x1 + 0.5_r * p), 0}, {W, y3}, {x2, y3}, {x2, H}, {0, H}, {0, H - sv}, {x1 + q, H - sv},
                {x1 + q, y3}, {x1, y3}});
    expectText(sp, 0, H - sv, x2, H);
  }
  {  // Bent arrow: the inner curve narrows with a2.
    const int W = 8000, H = 6000, a1 = 15000, a2 = 3000, L = 500, T = 300;
    const int w = tr(W * a1 / 21600.0_r), v = tr(H * a2 / 21600.0_r), e = tr((6079 - a2) * 0.575_r / 6079 * W);
    const int y1 = tr(H * 6079 / 21600.0_r + T), y2 = tr(0.5625_r * H + T), y3 = tr(0.55_r * H + T);
    const ShapePath& sp = s.upright(92, L, T, W, H, {a1, a2});
    expectPath(sp, 0,
               {{L + w, T}, {L + W, y1}, {L + w, y2}, {L + w, y2 - v}, {L + e, y3}, {L + e, T + H}, {L, T + H},
                {L, y3}, {L + w, T + v}, {L + w, T}});
    EXPECT_EQ(sp.paths[0].nctl, 18);
    EXPECT_TRUE(eq(sp.paths[0].ctl[6], {L + e, y2 - v}));
    EXPECT_TRUE(eq(sp.paths[0].ctl[14], {L, T + v}));
  }
  {  // U-turn arrow: fixed in the box, whatever the adjust values.
    const ShapePath& a = s.upright(102, 0, 0, 10000, 8000, {0});
    const ShapePath& b = s.upright(102, 0, 0, 10000, 8000, {21600, 5000, 7000});
    ASSERT_EQ(a.npaths, 1);
    std::vector<Point> pts(a.paths[0].pts, a.paths[0].pts + a.paths[0].npts);
    expectPath(b, 0, pts);
    EXPECT_TRUE(eq(pts[4], {10000, tr(0.385_r * 8000)}));                  // (R, y2)
    EXPECT_TRUE(eq(pts[5], {tr(0.725_r * 10000), tr(0.6625_r * 8000)}));  // the head's tip
    expectText(a, 0, 3000, 2800, 8000);
  }
  {  // Left-right-up arrow: the side tips lie halfway between y1 and B.
    const int W = 21600, H = 21600, a1 = 6000, a2 = 8000, a3 = 5400;
    const int y1 = tr(1.5_r * H * a1 / 21600), tip = y1 + (H - y1) / 2;
    const ShapePath& sp = s.upright(183, 0, 0, W, H, {a1, a2, a3});
    ASSERT_EQ(sp.paths[0].npts, 18);
    EXPECT_TRUE(eq(sp.paths[0].pts[7], {W, tip}));
    EXPECT_TRUE(eq(sp.paths[0].pts[12], {0, tip}));
    const int d = 2000, sv = tr(real(H) / (real(W) / d)), xl = tr(0.5_r * W * a3 / 21600);
    EXPECT_TRUE(eq(sp.paths[0].pts[10], {xl, H - sv}));
    expectText(sp, xl / 2, tr(1.5_r * H * a2 / 21600), W - (W - tr(W - 0.5_r * W * a3 / 21600)) / 2, H - sv);
  }
}

TEST(SymbolShapes, CurvedArrows) {
  Shapes s;
  // d1 = 4501 puts the right arrow's tip at B - 2250; k = d1 - 2 d2 from the heights.
  const int W = 30000, H = 21600, a1 = 17099, a2 = 19000, a3 = 15000;
  const int y2 = a2, x3 = tr(W * a3 / 21600.0_r), d1 = 4501, y1 = a1, d2 = H - a2, k = d1 - 2 * d2;
  const ShapePath& r = s.upright(103, 0, 0, W, H, {a1, a2, a3});
  expectPath(r, 0,
             {{W, 0}, {0, 0}, {0, y2}, {x3, y2}, {x3, H}, {W, H - 2250}, {x3, y1}, {x3, y1 + d2}, {k, y1 + d2},
              {k, k}, {W, k}, {W, 0}});
  const ShapePath& l = s.upright(104, 0, 0, W, H, {a1, a2, a3});
  expectPath(l, 0,
             {{0, 0}, {W, 0}, {W, y2}, {x3, y2}, {x3, H}, {0, H - 2250}, {x3, y1}, {x3, y1 + d2}, {W - k, y1 + d2},
              {W - k, k}, {0, k}, {0, 0}});
  // Up and down take their lengths from the width.
  const int Wu = 21600, Hu = 16000, b1 = 12000, b2 = 16000, b3 = 9000;
  const int ux2 = b2, uy3 = tr(Hu * b3 / 21600.0_r), ud1 = Wu - b1, ux1 = b1, ud2 = Wu - b2, uk = ud1 - 2 * ud2;
  const ShapePath& u = s.upright(105, 0, 0, Wu, Hu, {b1, b2, b3});
  expectPath(u, 0,
             {{0, 0}, {0, Hu}, {ux2, Hu}, {ux2, uy3}, {Wu, uy3}, {Wu - ud1 / 2, 0}, {ux1, uy3}, {ux1 + ud2, uy3},
              {ux1 + ud2, Hu - uk}, {uk, Hu - uk}, {uk, 0}, {0, 0}});
  const ShapePath& dn = s.upright(106, 0, 0, Wu, Hu, {b1, b2, b3});
  expectPath(dn, 0,
             {{0, Hu}, {0, 0}, {ux2, 0}, {ux2, uy3}, {Wu, uy3}, {Wu - ud1 / 2, Hu}, {ux1, uy3}, {ux1 + ud2, uy3},
              {ux1 + ud2, uk}, {uk, uk}, {uk, Hu}, {0, Hu}});
  // a1 = a2: k = -d1, the inner corner left of the box.
  const ShapePath& out = s.upright(103, 0, 0, 21600, 21600, {10800, 10800, 15000});
  EXPECT_TRUE(eq(out.paths[0].pts[9], {-10800, -10800}));
}

TEST(SymbolShapes, SealsDoubleWaveSunAndMoon) {
  Shapes s;
  {  // 24-point seal: the listed points in general position.
    const int L = 100, T = 200, W = 7001, H = 5003, R = L + W, B = T + H, a1 = 2500;
    const double f1 = a1 * 0.075_r / 10800 + 0.425_r, g1 = a1 * 0.496_r / 10800 + 0.004_r;
    const ShapePath& sp = s.upright(93, L, T, W, H, {a1});
    ASSERT_EQ(sp.paths[0].npts, 49);
    const Point* p = sp.paths[0].pts;
    EXPECT_TRUE(eq(p[0], {L + W / 2, T}));
    EXPECT_TRUE(eq(p[1], {R - tr(f1 * W), T + tr(g1 * H)}));
    EXPECT_TRUE(eq(p[2], {tr(R - 0.37_r * W), tr(T + 0.0175_r * H)}));
    EXPECT_TRUE(eq(p[12], {R, T + H / 2}));
    EXPECT_TRUE(eq(p[13], {R - tr(g1 * W), B - tr(f1 * H)}));
    EXPECT_TRUE(eq(p[14], {tr(R - 0.0175_r * W), tr(B - 0.37_r * H)}));
    EXPECT_TRUE(eq(p[25], {L + tr(f1 * W), B - tr(g1 * H)}));
    EXPECT_TRUE(eq(p[26], {tr(L + 0.37_r * W), tr(B - 0.0175_r * H)}));
    EXPECT_TRUE(eq(p[37], {L + tr(g1 * W), T + tr(f1 * H)}));
    EXPECT_TRUE(eq(p[48], p[0]));
    const double t = a1 * 0.3325_r / 10800;
    expectText(sp, tr((t + 0.1675_r) * W + L), tr((t + 0.1675_r) * H + T), tr((0.8325_r - t) * W + L),
               tr((0.8325_r - t) * H + T));
  }
  {  // a1 = 10800 pulls every inner point to the centre.
    const ShapePath& sp = s.upright(93, 0, 0, 21600, 21600, {10800});
    for (int i = 1; i < 48; i += 2) {
      if (i != 12 && i != 24 && i != 36) {
        EXPECT_TRUE(eq(sp.paths[0].pts[i], {10800, 10800})) << i;
      }
    }
  }
  {  // 4-point seal: w = trunc(0.145_r W) at 0, the centre at 10800.
    const ShapePath& a = s.upright(188, 0, 0, 10001, 7001, {0});
    const int w = tr(0.145_r * 10001), v = tr(0.145_r * 7001);
    expectPath(a, 0,
               {{5000, 0}, {10001 - w, v}, {10001, 3500}, {10001 - w, 7001 - v}, {5000, 7001}, {w, 7001 - v},
                {0, 3500}, {w, v}, {5000, 0}});
    expectText(a, tr(0.1675_r * 10001), tr(0.1675_r * 7001), tr(0.8325_r * 10001), tr(0.8325_r * 7001));
    const ShapePath& b = s.upright(188, 0, 0, 10000, 8000, {10800});
    EXPECT_TRUE(eq(b.paths[0].pts[1], {5000, 4000}));
  }
  {  // Double wave at 16200: q = W/2 moves the top's right end and the bottom's left.
    const int W = 8000, H = 6000, a1 = 2000;
    const ShapePath& sp = s.upright(189, 0, 0, W, H, {a1, 16200});
    const int y1 = tr(H * a1 / 21600.0_r), y2 = tr(H - H * a1 / 21600.0_r), h = tr(2.5_r * (H * a1 / 21600.0_r));
    const double c = 12960 - 16200, u = c * 0.2_r / 4320, z = c * 0.1_r / 4320;
    const int f1 = tr(W * (z + 0.1875_r)), f2 = tr((u + 0.3125_r) * W), f3 = tr(W * (0.5125_r - u));
    const int f4 = tr(W * (0.2875_r - z));
    expectPath(sp, 0, {{0, y1}, {W / 2, 0}, {W - 4000, y1}, {W, y2}, {W / 2, H}, {4000, y2}, {0, y1}},
               {{f1, -h}, {f2, y1 + h}, {W - f3, -h}, {W - f4, y1 + h}, {W - 4000, y1}, {W, y2}, {W - f1, H + h},
                {W - f2, y2 - h}, {f3, H + h}, {f4, y2 - h}, {4000, y2}, {0, y1}});
    const ShapePath& low = s.upright(189, 0, 0, W, H, {a1, 5400});  // e = W/2 at the ends
    expectPath(low, 0, {{4000, y1}, {W / 2, 0}, {W, y1}, {W - 4000, y2}, {W / 2, H}, {0, y2}, {4000, y1}});
  }
  {  // Sun at 2700: u = s = 0.
    const int L = 0, T = 0, W = 10000, H = 8000, CX = 5000, CY = 4000;
    const ShapePath& sp = s.upright(184, L, T, W, H, {2700});
    ASSERT_EQ(sp.npaths, 9);
    EXPECT_EQ(sp.paths[0].npts, 5);
    EXPECT_TRUE(eq(sp.paths[0].pts[0], {CX, 1000}));  // the disc's top, inset by H/8
    const int w = tr(0.17_r * W), v = tr(0.00666_r * H), wx = tr(0.00333_r * W), vy = tr(H * 0.16_r);
    const int xa = tr(CX + 0.108_r * W), xb = tr(CX - 0.108_r * W), ya = tr(T + 0.115_r * H);
    expectPath(sp, 1, {{CX, 0}, {xa, ya}, {xb, ya}, {CX, 0}});
    const int x1 = tr(0.851_r * W), y1 = tr(0.145_r * H);
    expectPath(sp, 2, {{x1, y1}, {x1 - wx, y1 + vy}, {x1 - w, y1 + v}, {x1, y1}});
    expectPath(sp, 3, {{W, CY}, {tr(W - 0.115_r * W), tr(CY + 0.108_r * H)}, {tr(W - 0.115_r * W), tr(CY - 0.108_r * H)},
                       {W, CY}});
    expectText(sp, tr(7500 * 0.15_r + 1250), tr(6000 * 0.15_r + 1000), tr(8750 - 7500 * 0.15_r),
               tr(7000 - 6000 * 0.15_r));
  }
  {  // Moon: both open arcs meet at (R, T) and (R, B).
    const ShapePath& sp = s.upright(185, 0, 0, 4000, 6000, {5400});
    ASSERT_EQ(sp.npaths, 2);
    for (int i = 0; i < 2; i++) {
      const path& p = sp.paths[i];
      ASSERT_EQ(p.npts, 3);
      EXPECT_EQ(p.nctl, 4);
      EXPECT_TRUE(eq(p.pts[0], {4000, 6000}));
      EXPECT_TRUE(eq(p.pts[2], {4000, 0}));
    }
    EXPECT_TRUE(eq(sp.paths[0].pts[1], {0, 3000}));
    EXPECT_TRUE(eq(sp.paths[1].pts[1], {1000, 3000}));
  }
}

TEST(SymbolShapes, SmileyScrollsAndCloud) {
  Shapes s;
  const int W = 5000, H = 6000, xl = tr(W * 0.23_r), xr = tr(W - W * 0.23_r);
  {  // a1 = 17520: m = 277, the lower half of the box y1 - 554 .. y1 = 4866, right to left.
    const ShapePath& sp = s.upright(97, 0, 0, W, H, {17520});
    ASSERT_EQ(sp.npaths, 4);
    ASSERT_EQ(sp.paths[3].npts, 3);
    EXPECT_TRUE(eq(sp.paths[3].pts[0], {xr, 4866 - 277}));
    EXPECT_EQ(sp.paths[3].pts[1].y, 4866);  // through the bottom of its box
    EXPECT_TRUE(eq(sp.paths[3].pts[2], {xl, 4866 - 277}));
    expectText(sp, tr(0.145_r * W), tr(0.145_r * H), tr(W - 0.145_r * W), tr(H - 0.145_r * H));
    EXPECT_EQ(sp.paths[1].pts[0].y, tr(0.3_r * H));  // the left eye's top
  }
  {  // a1 = 15510: the upper half of the box y1 = 4308 .. y1 + 2m, left to right.
    const int m = tr((0.7648611111111111_r - 15510.0_r / 21600) * H);
    const ShapePath& sp = s.upright(97, 0, 0, W, H, {15510});
    ASSERT_EQ(sp.paths[3].npts, 3);
    EXPECT_TRUE(eq(sp.paths[3].pts[0], {xl, 4308 + m}));
    EXPECT_EQ(sp.paths[3].pts[1].y, 4308);
    EXPECT_TRUE(eq(sp.paths[3].pts[2], {xr, 4308 + m}));
  }
  {  // The straight mouth (m = 0) is a flat arc: one point.
    const ShapePath& sp = s.upright(97, 0, 0, W, 21600, {16521});
    EXPECT_EQ(sp.paths[3].npts, 1);
  }
  {  // Vertical scroll at 2700 on 4000 by 6000: w = 500, v = 750.
    const ShapePath& sp = s.upright(98, 0, 0, 4000, 6000, {2700});
    expectPath(sp, 0,
               {{250, 5625}, {250, 5250}, {0, 5250}, {0, 6000}, {3500, 6000}, {3500, 750}, {4000, 750}, {4000, 0},
                {500, 0}, {500, 5625}, {250, 5625}});
    expectPath(sp, 1, {{3500, 750}, {750, 750}, {750, 375}, {1000, 375}, {1000, 750}, {3500, 750}});
    expectPath(sp, 2, {{1000, 0}, {1000, 375}});
    expectText(sp, 500, 750, 3500, 5625);
  }
  {  // Horizontal scroll at 2700 on 6000 by 4000: v = 500, w = 750.
    const ShapePath& sp = s.upright(99, 0, 0, 6000, 4000, {2700});
    expectPath(sp, 0,
               {{5625, 250}, {5250, 250}, {5250, 0}, {6000, 0}, {6000, 3500}, {750, 3500}, {750, 4000}, {0, 4000},
                {0, 500}, {5625, 500}, {5625, 250}});
    expectPath(sp, 1, {{750, 3500}, {750, 750}, {375, 750}, {375, 1000}, {750, 1000}, {750, 3500}});
    expectPath(sp, 2, {{0, 1000}, {375, 1000}});
    expectText(sp, 750, 500, 5625, 3500);
  }
  {  // Cloud callout: four bubbles, and a text rectangle that ignores the tip.
    const ShapePath& a = s.upright(107, 1000, 1000, 8000, 6000, {-5000, 30000});
    const ShapePath& b = s.upright(107, 1000, 1000, 8000, 6000, {27000, -4000});
    EXPECT_EQ(a.npaths, 4);
    EXPECT_EQ(b.npaths, 4);
    expectText(a, tr(8000 * 0.135_r + 1000), tr(6000 * 0.145_r + 1000), tr(9000 - 8000 * 0.2_r), tr(7000 - 6000 * 0.2_r));
    expectText(b, a.text.left, a.text.top, a.text.right, a.text.bottom);
  }
}

TEST(SymbolShapes, FlowchartFirstGroup) {
  Shapes s;
  const int L = 1000, T = 2000, W = 6000, H = 3000, R = L + W, B = T + H;
  {
    const ShapePath& sp = s.upright(113, L, T, W, H);
    expectPath(sp, 1, {{L + 1200, T}, {L + 1200, B}});
    expectPath(sp, 2, {{R - 1200, T}, {R - 1200, B}});
    expectText(sp, L + 1200, T, R - 1200, B);
    const ShapePath& is = s.upright(114, L, T, W, H);
    expectPath(is, 2, {{L, T + 600}, {R, T + 600}});
    expectText(is, L + 1200, T + 600, R, B);
  }
  {  // Document 3000 high: the side ends at B - 600, the wave at T + 2818.
    const ShapePath& sp = s.upright(115, L, T, W, H, {5000, 7000});
    expectPath(sp, 0, {{L, T}, {R, T}, {R, B - 600}, {L, T + 2818}, {L, T}},
               {{L, T}, {R, T}, {R, T}, {R, B - 600}, {R - 2000, B - 600}, {L + 1500, B + 600}, {L, T + 2818},
                {L, T}});
    expectText(sp, L, T, R, B - 600);
  }
  {  // Multidocument.
    const int y1 = tr(T + 0.17_r * H), x2 = tr(R - 0.125_r * W), y3 = tr(B - 0.17_r * H), y4 = tr(T + 0.94_r * H);
    const int x7 = tr(R - 0.06_r * W), y6 = tr(T + 0.08_r * H), x9 = tr(L + 0.15_r * W), y10 = tr(T + 0.67_r * H);
    const ShapePath& sp = s.upright(116, L, T, W, H);
    expectPath(sp, 0, {{L, y1}, {x2, y1}, {x2, y3}, {L, y4}, {L, y1}});
    EXPECT_TRUE(eq(sp.paths[0].ctl[4], {tr(x2 - W / 3.0_r), y3}));
    EXPECT_TRUE(eq(sp.paths[0].ctl[5], {tr(L + 0.25_r * W), tr(B + 0.2_r * H)}));
    expectPath(sp, 2, {{x9, T}, {R, T}, {R, y10}, {x7, y10}, {x7, y6}, {x9, y6}, {x9, T}});
    expectText(sp, L, y1, x2, y3);
  }
  {  // Terminator on a square box: single curves through points 0.1_r W outside.
    const ShapePath& sp = s.upright(117, 0, 0, 4000, 4000);
    const int x1 = tr(0.1_r * 4000), x2 = tr(4000 - 0.1_r * 4000);
    expectPath(sp, 0, {{x1, 0}, {x2, 0}, {x2, 4000}, {x1, 4000}, {x1, 0}},
               {{x1, 0}, {x2, 0}, {tr(4000 + 0.1_r * 4000), 2000}, {x2, 4000}, {x2, 4000}, {x1, 4000},
                {tr(-0.1_r * 4000), 2000}, {x1, 0}});
    expectText(sp, tr(0.05_r * 4000), tr(0.145_r * 4000), tr(4000 - 0.05_r * 4000), tr(4000 - 0.145_r * 4000));
  }
  {
    const ShapePath& mi = s.upright(119, L, T, W, H);
    expectPath(mi, 0, {{L, T + 600}, {R, T}, {R, B}, {L, B}, {L, T + 600}});
    const ShapePath& pc = s.upright(122, L, T, W, H);
    expectPath(pc, 0, {{L + 1200, T}, {R, T}, {R, B}, {L, B}, {L, T + 600}, {L + 1200, T}});
    expectText(pc, L, T + 600, R, B);
  }
  {  // Connector: the ellipse of the box; flat, one point.
    const ShapePath& sp = s.upright(121, L, T, W, H);
    EXPECT_EQ(sp.paths[0].npts, 5);
    EXPECT_TRUE(eq(sp.paths[0].pts[0], {L + W / 2, T}));
    expectText(sp, tr(L + 0.145_r * W), tr(T + 0.145_r * H), tr(R - 0.145_r * W), tr(B - 0.145_r * H));
    const ShapePath& flat = s.upright(121, L, T, W, 0);
    EXPECT_EQ(flat.paths[0].npts, 1);
  }
  {  // Punched tape: the lower wave's last control point is measured from B.
    const real t = H / 3.0_r;
    const int y1 = tr(T + H / 10.0_r), y2 = tr(T + 0.08_r * H), y3 = tr(B - H / 10.0_r), y4 = tr(B - 0.08_r * H);
    const int x5 = tr(W * 9 / 20.0_r + L), x6 = tr(R - W * 9 / 20.0_r);
    const ShapePath& sp = s.upright(123, L, T, W, H);
    expectPath(sp, 0, {{L, y1}, {R, y2}, {R, y3}, {L, y4}, {L, y1}},
               {{x5, tr(t + y1)}, {x6, tr(y2 - t)}, {R, y2}, {R, y3}, {x6, tr(y3 - t)}, {x5, tr(t + B)}, {L, y4},
                {L, y1}});
    expectText(sp, L, tr(0.195_r * H + T), R, tr(B - 0.195_r * H));
  }
}

TEST(SymbolShapes, FlowchartSecondGroupAndTextEffects) {
  Shapes s;
  const int L = 1000, T = 2000, W = 6000, H = 3000, R = L + W, B = T + H, CY = T + H / 2;
  const auto X = [&](int x0, real k) { return tr(x0 + k * W); };
  const auto Y = [&](int y0, real k) { return tr(y0 + k * H); };
  {
    const ShapePath& sj = s.upright(124, L, T, W, H);
    expectPath(sj, 1, {{X(L, 0.15_r), Y(T, 0.15_r)}, {X(R, -0.15_r), Y(B, -0.15_r)}});
    expectPath(sj, 2, {{X(L, 0.15_r), Y(B, -0.15_r)}, {X(R, -0.15_r), Y(T, 0.15_r)}});
    const ShapePath& o = s.upright(125, L, T, W, H);
    expectPath(o, 1, {{L + 3000, T}, {L + 3000, B}});
    expectPath(o, 2, {{L, T + 1500}, {R, T + 1500}});
  }
  {  // Collate and sort meet at (L + R)/2: -1 for L = -3, R = 0, where CX is -2.
    const ShapePath& c = s.upright(126, -3, -3, 3, 3);
    expectPath(c, 0, {{-3, -3}, {0, -3}, {-1, -1}, {-3, -3}});
    expectPath(c, 1, {{-1, -1}, {0, 0}, {-3, 0}, {-1, -1}});
    const ShapePath& so = s.upright(127, -3, -3, 3, 3);
    expectPath(so, 0, {{-1, -3}, {0, -1}, {-3, -1}, {-1, -3}});
    expectPath(so, 1, {{-3, -1}, {0, -1}, {-1, 0}, {-3, -1}});
    const ShapePath& big = s.upright(126, L, T, W, H);
    expectText(big, X(L, 0.25_r), Y(T, 0.25_r), X(R, -0.25_r), Y(B, -0.25_r));
  }
  {  // Merge: its text is the upper half, inset by a quarter of the width.
    const ShapePath& sp = s.upright(129, L, T, W, H);
    expectPath(sp, 0, {{L, T}, {R, T}, {(L + R) / 2, B}, {L, T}});
    expectText(sp, X(L, 0.25_r), T, X(R, -0.25_r), Y(B, -0.5_r));
  }
  {  // Online storage: the left end bulges out (L - W/6), the right one in (R - W/3).
    const ShapePath& sp = s.upright(131, L, T, W, H);
    expectPath(sp, 0, {{L + 1000, T}, {R, T}, {R, B}, {L + 1000, B}, {L + 1000, T}},
               {{L + 1000, T}, {R, T}, {R - 2000, CY}, {R, B}, {R, B}, {L + 1000, B}, {L - 1000, CY}, {L + 1000, T}});
    expectText(sp, L + 1000, T, R - 2000, B);
  }
  {  // Magnetic tape: the open arc starts at the bottom middle, the tail runs right and up.
    const ShapePath& sp = s.upright(132, L, T, W, H);
    ASSERT_EQ(sp.paths[0].npts, 5);
    EXPECT_TRUE(eq(sp.paths[0].pts[0], {L + W / 2, B}));
    EXPECT_EQ(sp.paths[0].nctl, 8);
    expectPath(sp, 1, {{X(L, 0.5_r), B}, {R, B}, {R, Y(B, -0.15_r)}, {X(R, -0.15_r), Y(B, -0.15_r)}});
  }
  {  // Magnetic drum: its end is the ellipse of the right third.
    const ShapePath& sp = s.upright(134, L, T, W, H);
    EXPECT_TRUE(eq(sp.paths[0].pts[0], {R - 1000, T}));
    const int x1 = X(R, -0.15_r), x2 = X(L, 0.15_r);
    expectPath(sp, 1, {{x1, T}, {x2, T}, {x2, B}, {x1, B}},
               {{x1, T}, {x2, T}, {X(L, -0.15_r), CY}, {x2, B}, {x2, B}, {x1, B}});
    expectText(sp, x2, T, R - 2000, B);
  }
  {
    const ShapePath& d = s.upright(135, L, T, W, H);
    const int x1 = X(L, 0.17_r), x2 = X(R, -0.17_r), x3 = X(L, 0.58_r);
    expectPath(d, 0, {{x1, T}, {x2, T}, {x2, B}, {x1, B}, {L, CY}, {x1, T}});
    EXPECT_TRUE(eq(d.paths[0].ctl[2], {R + 750, CY}));
    expectText(d, x1, T, x2, B);
    const ShapePath& dl = s.upright(136, L, T, W, H);
    expectPath(dl, 0, {{L, T}, {x3, T}, {R, CY}, {x3, B}, {L, B}, {L, T}},
               {{L, T}, {x3, T}, {R, T}, {R, CY}, {R, B}, {x3, B}, {x3, B}, {L, B}, {L, B}, {L, T}});
    expectText(dl, L, T, X(R, -0.145_r), Y(B, -0.145_r));
    const ShapePath& op = s.upright(178, L, T, W, H);
    expectPath(op, 0, {{L, T}, {R, T}, {R, B - 600}, {L + 3000, B}, {L, B - 600}, {L, T}});
    expectText(op, L, T, R, B - 600);
  }
  for (int type = 137; type <= 176; type++) {  // text effects: the box, default text
    const ShapePath& sp = s.upright(type, L, T, W, H, {type * 50, 21600});
    expectPath(sp, 0, {{L, T}, {R, T}, {R, B}, {L, B}, {L, T}}, {}, std::to_string(type));
    expectText(sp, L + 100, T + 50, R - 100, B - 50, std::to_string(type));
  }
}

TEST(SymbolShapes, ActionButtons) {
  Shapes s;
  const int L = 0, T = 0, W = 4000, H = 6000, CX = 2000, CY = 3000;
  {  // Home at 1350: s = 4000, r = 250, p = 62, d = 2480; the roof's apex at CY - 1240.
    const ShapePath& sp = s.upright(191, L, T, W, H, {1350});
    ASSERT_EQ(sp.npaths, 9);
    expectPath(sp, 0, {{250, 250}, {3750, 250}, {3750, 5750}, {250, 5750}, {250, 250}});
    expectText(sp, 250, 250, 3750, 5750);
    const int d = 2480, xa = tr(CX - d / 2.64_r), xb = tr(CX + d / 2.64_r);
    expectPath(sp, 5, {{xa, CY}, {xb, CY}, {xb, CY + 1240}, {xa, CY + 1240}, {xa, CY}});
    expectPath(sp, 6, {{CX - 1240, CY}, {CX, CY - 1240}, {CX + 1240, CY}, {CX - 1240, CY}});
    expectPath(sp, 7, {{CX - 165, CY + 620}, {CX + 165, CY + 620}, {CX + 165, CY + 1240}, {CX - 165, CY + 1240},
                       {CX - 165, CY + 620}});
    const int x1 = tr(CX + d / 5.45_r), y1 = tr(CY - d / 2.27_r), x2 = tr(CX + d / 3.13_r);
    expectPath(sp, 8, {{x1, y1}, {x2, y1}, {x2, tr(CY - d / 5.3_r)}, {x1, tr(CY - d / 3.2_r)}, {x1, y1}});
  }
  {  // 8100: d = 0, the icon collapses on the centre while the bevel stays.
    const ShapePath& sp = s.upright(191, L, T, W, H, {8100});
    for (int i = 5; i < 9; i++)
      for (int k = 0; k < sp.paths[i].npts; k++) EXPECT_TRUE(eq(sp.paths[i].pts[k], {CX, CY}));
    EXPECT_TRUE(eq(sp.paths[0].pts[0], {1500, 1500}));
    const ShapePath& mv = s.upright(201, L, T, W, H, {8100});
    ASSERT_EQ(mv.paths[5].npts, 20);
    for (int k = 0; k < 20; k++) EXPECT_TRUE(eq(mv.paths[5].pts[k], {CX, CY}));
  }
  {  // 10800: p = -25, d = -1000, the icon turned by half a turn.
    const ShapePath& sp = s.upright(191, L, T, W, H, {10800});
    expectPath(sp, 6, {{CX + 500, CY}, {CX, CY + 500}, {CX - 500, CY}, {CX + 500, CY}});
    const ShapePath& fw = s.upright(194, L, T, W, H, {10800});
    expectPath(fw, 5, {{CX + 500, CY + 500}, {CX - 500, CY}, {CX + 500, CY - 500}, {CX + 500, CY + 500}});
  }
  {  // Forward, back, end and beginning at 1350.
    const int h = 1240, q = 620, t = 826;
    expectPath(s.upright(194, L, T, W, H, {1350}), 5, {{CX - h, CY - h}, {CX + h, CY}, {CX - h, CY + h}, {CX - h, CY - h}});
    expectPath(s.upright(195, L, T, W, H, {1350}), 5, {{CX - h, CY}, {CX + h, CY - h}, {CX + h, CY + h}, {CX - h, CY}});
    const ShapePath& e = s.upright(196, L, T, W, H, {1350});
    expectPath(e, 5, {{CX - h, CY - h}, {CX + q, CY}, {CX - h, CY + h}, {CX - h, CY - h}});
    expectPath(e, 6, {{CX + t, CY - h}, {CX + h, CY - h}, {CX + h, CY + h}, {CX + t, CY + h}, {CX + t, CY - h}});
    const ShapePath& b = s.upright(197, L, T, W, H, {1350});
    expectPath(b, 5, {{CX - q, CY}, {CX + h, CY - h}, {CX + h, CY + h}, {CX - q, CY}});
    expectPath(b, 6, {{CX - h, CY - h}, {CX - t, CY - h}, {CX - t, CY + h}, {CX - h, CY + h}, {CX - h, CY - h}});
  }
  {  // Help: the hook's first curves, and the dot.
    const int d = 2480, e = 4 * d / 7, g = 4 * d / 14, y3 = tr(CY - 0.22_r * d);
    const ShapePath& sp = s.upright(192, L, T, W, H, {1350});
    ASSERT_EQ(sp.npaths, 7);
    EXPECT_EQ(sp.paths[6].npts, 13);
    EXPECT_EQ(sp.paths[6].nctl, 24);
    EXPECT_TRUE(eq(sp.paths[6].pts[0], {CX - g, y3}));
    EXPECT_TRUE(eq(sp.paths[6].pts[1], {CX, CY - 1240}));
    EXPECT_TRUE(eq(sp.paths[6].ctl[0], {CX - g, CY - 1240}));
    EXPECT_TRUE(eq(sp.paths[6].pts[3], {CX + e / 5, CY}));
    EXPECT_TRUE(eq(sp.paths[6].pts[12], sp.paths[6].pts[0]));
    EXPECT_TRUE(eq(sp.paths[5].pts[2], {CX, CY + 1240}));  // the dot's bottom at CY + d/2
  }
  {  // Information: the circle of the icon and the stem.
    const int d = 2480;
    const ShapePath& sp = s.upright(193, L, T, W, H, {1350});
    EXPECT_TRUE(eq(sp.paths[5].pts[0], {CX, CY - 1240}));
    expectPath(sp, 7,
               {{tr(CX - 0.188_r * d), tr(CY - 0.192_r * d)}, {tr(CX + 0.096_r * d), tr(CY - 0.192_r * d)},
                {tr(CX + 0.096_r * d), tr(CY + 0.308_r * d)}, {tr(CX + 0.188_r * d), tr(CY + 0.308_r * d)},
                {tr(CX + 0.188_r * d), tr(CY + 0.376_r * d)}, {tr(CX - 0.188_r * d), tr(CY + 0.376_r * d)},
                {tr(CX - 0.188_r * d), tr(CY + 0.308_r * d)}, {tr(CX - 0.096_r * d), tr(CY + 0.308_r * d)},
                {tr(CX - 0.096_r * d), tr(CY - 0.128_r * d)}, {tr(CX - 0.188_r * d), tr(CY - 0.128_r * d)},
                {tr(CX - 0.188_r * d), tr(CY - 0.192_r * d)}});
  }
  {  // Return: only its four shaft corners curve.
    const int d = 2480;
    const ShapePath& sp = s.upright(198, L, T, W, H, {1350});
    const path& p = sp.paths[5];
    ASSERT_EQ(p.npts, 16);
    ASSERT_EQ(p.nctl, 30);
    int curves = 0;
    for (int i = 0; i < 15; i++)
      if (!eq(p.ctl[2 * i], p.pts[i]) || !eq(p.ctl[2 * i + 1], p.pts[i + 1])) curves++;
    EXPECT_EQ(curves, 4);
    EXPECT_TRUE(eq(p.pts[0], {CX + 620, CY - 1240}));
    EXPECT_TRUE(eq(p.pts[3], {tr(CX + 0.376_r * d), tr(CY + 0.14_r * d)}));
  }
  {  // Document at d = 2480: e = 1860, x3 = CX + 286.
    const ShapePath& sp = s.upright(199, L, T, W, H, {1350});
    expectPath(sp, 5,
               {{CX - 930, CY - 1240}, {CX + 286, CY - 1240}, {CX + 286, CY - 620}, {CX + 930, CY - 620},
                {CX + 930, CY + 1240}, {CX - 930, CY + 1240}, {CX - 930, CY - 1240}});
    expectPath(sp, 6, {{CX + 286, CY - 1240}, {CX + 286, CY - 620}, {CX + 930, CY - 620}, {CX + 286, CY - 1240}});
  }
  {  // Sound: the three lines start at CX + d/4 and end at CX + d/2.
    const int d = 2480, y3 = tr(CY - d / 5.45_r), y6 = tr(CY + d / 5.45_r);
    const ShapePath& sp = s.upright(200, L, T, W, H, {1350});
    expectPath(sp, 6, {{CX + 620, y3}, {CX + 1240, tr(CY - d / 2.66_r)}});
    expectPath(sp, 7, {{CX + 620, CY}, {CX + 1240, CY}});
    expectPath(sp, 8, {{CX + 620, y6}, {CX + 1240, tr(CY + d / 2.66_r)}});
  }
  {  // Movie: horizontal offsets of d, vertical ones of h = d/2.
    const int d = 2480, h = 1240;
    const ShapePath& sp = s.upright(201, L, T, W, H, {1350});
    const path& p = sp.paths[5];
    EXPECT_TRUE(eq(p.pts[2], {tr(CX - d / 2.45_r), tr(CY - h / 2.15_r)}));
    EXPECT_TRUE(eq(p.pts[9], {CX + h, tr(CY + h / 2.77_r)}));
    EXPECT_TRUE(eq(p.pts[19], p.pts[0]));
  }
  {  // A square box: both forms of the shorter side agree.
    const ShapePath& a = s.upright(194, 0, 0, 5000, 5000, {1350});
    const ShapePath& b = s.upright(198, 0, 0, 5000, 5000, {1350});
    expectText(a, b.text.left, b.text.top, b.text.right, b.text.bottom);
  }
}

// Every row of these families over a 21600 box with every adjust value 0, 10800
// and 21600: the counts of the rows, closed where closed, inside the box except
// where the geometry itself leaves it.
TEST(SymbolShapes, EveryRowIsWellFormedOverTheAdjustRange) {
  // (type, adjust) whose points leave the box by their own definition, nothing
  // being clamped: braces whose tip and curl pass B (a2 + a1 > 21600) or whose curls
  // are wider than half the box; the bent-up arrow's shaft below B when p < 2q; the
  // bent arrow's curve left of L for a2 above 6079; rolls as wide as the box; curved
  // arrows with a1 = a2 (k = -d1); cloud bubbles round a tip on the box's corner or
  // centre; side heads below B (1.5 a1 > 21600); and button icons larger than the
  // face (p < 0).
  const std::map<int, std::set<int>> outside = {
      {88, {21600}},       {89, {21600}},         {91, {0, 10800}},  {92, {10800, 21600}}, {98, {21600}},
      {99, {21600}},       {103, {0, 10800}},     {104, {0, 10800}}, {105, {0, 10800}},    {106, {0, 10800}},
      {107, {0, 10800, 21600}}, {183, {21600}},   {187, {21600}},    {191, {21600}},       {192, {21600}},
      {193, {21600}},      {194, {21600}},        {195, {21600}},    {196, {21600}},       {197, {21600}},
      {198, {21600}},      {199, {21600}},        {200, {21600}},    {201, {21600}},
  };
  Shapes s;
  for (const auto& [type, form] : symbolForms()) {
    for (int a : {0, 10800, 21600}) {
      const std::string what = "type " + std::to_string(type) + " at " + std::to_string(a);
      const ShapePath& sp = s.upright(type, 0, 0, 21600, 21600, std::vector<int>(10, a));
      expectWellFormed(sp, what);
      ASSERT_EQ(sp.npaths, int(form.counts.size())) << what;
      for (int i = 0; i < sp.npaths; i++) {
        const path& p = sp.paths[i];
        const int want = form.counts[size_t(i)];
        if (want < 0)
          EXPECT_TRUE(p.npts == -want || p.npts == 1) << what << " arc " << i << ": " << p.npts;
        else
          EXPECT_EQ(p.npts, want) << what << " sub-path " << i;
        if (!form.open.count(i) && p.npts > 1) {
          EXPECT_TRUE(eq(p.pts[0], p.pts[p.npts - 1])) << what << " sub-path " << i << " is not closed";
        }
        const auto it = outside.find(type);
        if (it != outside.end() && it->second.count(a)) continue;
        for (int k = 0; k < p.npts; k++)
          EXPECT_TRUE(p.pts[k].x >= 0 && p.pts[k].x <= 21600 && p.pts[k].y >= 0 && p.pts[k].y <= 21600)
              << what << " sub-path " << i << " point " << k << " " << str(p.pts[k]);
      }
    }
  }
}

// A turned, mirrored and sheared box gives the upright outline mapped through its
// frame, to one unit.
TEST(SymbolShapes, TurnedAndShearedBoxesMapTheUprightOutline) {
  const std::vector<int> types = {85, 88, 187, 90, 92, 102, 103, 106, 93, 184, 189, 97, 98, 107,
                                  115, 117, 123, 131, 134, 136, 150, 191, 192, 198, 201};
  const struct {
    Point e1, e3;
  } boxes[] = {{{3000, 4000}, {-3200, 2400}}, {{-6000, 0}, {0, 4000}}, {{5000, 0}, {1000, 4000}}};
  Shapes s;
  for (const auto& bx : boxes) {
    const Point p0{20000, 15000};
    const Point p1{p0.x + bx.e1.x, p0.y + bx.e1.y}, p3{p0.x + bx.e3.x, p0.y + bx.e3.y};
    const std::vector<Point> box = {p0, p1, {p1.x + bx.e3.x, p1.y + bx.e3.y}, p3, p0};
    const path bp{5, 0, const_cast<Point*>(box.data()), nullptr};
    ShapeTransform inv{}, fwd{};
    inv.xScale = inv.yScale = fwd.xScale = fwd.yScale = 1.0_r;
    sshape_extract_trans(&bp, 0, 0, &inv, &fwd);
    Point f0 = p0, f2 = box[2];
    do_sshape_transform(nullptr, &f0.x, &f0.y, &inv);
    do_sshape_transform(nullptr, &f2.x, &f2.y, &inv);
    for (int type : types) {
      const std::string what = "type " + std::to_string(type) + " box " + str(bx.e1);
      const std::vector<int> adj = {5400, 8000, 6000};
      const ShapePath& turned = s.run(type, box, adj);
      const ShapePath& up = s.run(type, {f0, {f2.x, f0.y}, f2, {f0.x, f2.y}, f0}, adj);
      ASSERT_EQ(turned.npaths, up.npaths) << what;
      for (int i = 0; i < up.npaths; i++) {
        ASSERT_EQ(turned.paths[i].npts, up.paths[i].npts) << what;
        ASSERT_EQ(turned.paths[i].nctl, up.paths[i].nctl) << what;
        const auto near = [&](Point got, Point frame) {
          do_sshape_transform(nullptr, &frame.x, &frame.y, &fwd);
          EXPECT_LE(std::abs(got.x - frame.x), 1) << what << " " << str(got) << " vs " << str(frame);
          EXPECT_LE(std::abs(got.y - frame.y), 1) << what << " " << str(got) << " vs " << str(frame);
        };
        for (int k = 0; k < up.paths[i].npts; k++) near(turned.paths[i].pts[k], up.paths[i].pts[k]);
        for (int k = 0; k < up.paths[i].nctl; k++) near(turned.paths[i].ctl[k], up.paths[i].ctl[k]);
      }
    }
  }
}

// A box given with its corners mirrored (right to left, or bottom to top) holds the
// outline of the unmirrored box mirrored point by point, for every type: inside the
// box, not turned outside it.
TEST(AutoShapeTable, MirroredBoxesHoldTheMirroredOutline) {
  Shapes s;
  const std::vector<int> adjust = {16200, 5400, 8000, 3000, 12000, 9000, 18000, 6000, 2000, 10800};
  // The right arrow of a box mirrored in x is the left arrow in the same box.
  const std::vector<Point> box = {{5000, 1000}, {1000, 1000}, {1000, 7000}, {5000, 7000}, {5000, 1000}};
  const ShapePath& arrow = s.run(14, box, {16200, 5400});
  ASSERT_EQ(arrow.npaths, 1);
  int32_t top = INT32_MAX, bottom = INT32_MIN, left = INT32_MAX;
  for (int k = 0; k < arrow.paths[0].npts; k++) {
    const Point p = arrow.paths[0].pts[k];
    top = std::min(top, p.y), bottom = std::max(bottom, p.y), left = std::min(left, p.x);
  }
  EXPECT_EQ(top, 1000);
  EXPECT_EQ(bottom, 7000);
  EXPECT_EQ(left, 1000);
  EXPECT_TRUE(eq(arrow.paths[0].pts[0], {5000, 2500})) << str(arrow.paths[0].pts[0]);

  // Each upright, turned or sheared box against its mirror image in x or in y,
  // corner by corner. Mirrored about an axis, a box has the same frame as the box
  // it mirrors, so the outlines agree to the unit.
  const std::vector<std::vector<Point>> boxes = {
      corners(1000, 1000, 4000, 6000),
      {{1000, 1000}, {1000, 7000}, {-3000, 7000}, {-3000, 1000}, {1000, 1000}},  // a quarter turn
      {{1000, 1000}, {5000, 1000}, {6500, 7000}, {2500, 7000}, {1000, 1000}},    // sheared by 1/4
  };
  const auto inX = [](Point p) { return Point{-p.x, p.y}; };
  const auto inY = [](Point p) { return Point{p.x, -p.y}; };
  for (const auto& upright : boxes) {
    for (const auto& mirror : {std::function<Point(Point)>(inX), std::function<Point(Point)>(inY)}) {
      std::vector<Point> mirrored;
      for (Point p : upright) mirrored.push_back(mirror(p));
      for (int type = 0; type <= kLastShapeType; type++) {
        const std::string what = "type " + std::to_string(type) + " box " + str(upright[1]) + " mirrored " +
                                 str(mirror({1, 1}));
        const ShapePath& want = s.run(type, upright, adjust);
        const ShapePath& got = s.run(type, mirrored, adjust);
        ASSERT_EQ(got.npaths, want.npaths) << what;
        const auto near = [&](Point g, Point w) {
          const Point e = mirror(w);
          EXPECT_TRUE(eq(g, e)) << what << " " << str(g) << " vs " << str(e);
        };
        for (int i = 0; i < want.npaths; i++) {
          ASSERT_EQ(got.paths[i].npts, want.paths[i].npts) << what;
          ASSERT_EQ(got.paths[i].nctl, want.paths[i].nctl) << what;
          for (int k = 0; k < want.paths[i].npts; k++) near(got.paths[i].pts[k], want.paths[i].pts[k]);
          for (int k = 0; k < want.paths[i].nctl; k++) near(got.paths[i].ctl[k], want.paths[i].ctl[k]);
        }
        if (want.npaths == 0 && want.text.left == 0 && want.text.right == 0) continue;  // no text rectangle
        near({got.text.left, got.text.top}, {want.text.left, want.text.top});
        near({got.text.right, got.text.bottom}, {want.text.right, want.text.bottom});
      }
    }
  }
}

// Boxes of width 0, height 0 or both, and adjust values across and beyond the
// range, for every type of the table: the operation completes and every outline is
// well formed (clean under the sanitizer build).
TEST(AutoShapeTable, DegenerateBoxesForEveryType) {
  const struct {
    int W, H;
  } sizes[] = {{0, 5000}, {5000, 0}, {0, 0}, {1, 1}};
  Shapes s;
  for (int type = 0; type <= kLastShapeType; type++)
    for (const auto& sz : sizes)
      for (int a : {0, 10800, 21600, -30000, 1 << 30}) {
        const ShapePath& sp = s.upright(type, 300, 400, sz.W, sz.H, std::vector<int>(10, a));
        expectWellFormed(sp, "type " + std::to_string(type) + " " + std::to_string(sz.W) + "x" +
                                 std::to_string(sz.H) + " at " + std::to_string(a));
      }
}

// Every outline of the table drawn on one sheet, rendered by an SVG renderer.
TEST(AutoShapeTable, OutlinesRenderAsSvg) {
  const int cell = 240, cols = 17, scale = 21600 / 200;
  // Adjust values that show each shape as it is usually drawn.
  const std::map<int, std::vector<int>> looks = {
      {85, {2700}},  {190, {2700}}, {86, {1800}}, {87, {1800}}, {88, {1800, 10800}}, {89, {1800, 10800}},
      {186, {3700}}, {187, {3700}}, {90, {9257, 18514, 6171}}, {91, {9257, 18514, 7200}}, {92, {15000, 2000}},
      {94, {16200, 5400}}, {95, {16200, 5400}}, {103, {12960, 19440, 14400}}, {104, {12960, 19440, 14400}},
      {105, {12960, 19440, 14400}}, {106, {12960, 19440, 14400}}, {183, {6480, 8640, 6171}}, {93, {2500}},
      {188, {8100}}, {189, {1400, 10800}}, {184, {5400}}, {185, {10800}}, {97, {17520}}, {98, {2700}},
      {99, {2700}}, {107, {1350, 25920}}, {191, {1350}}, {192, {1350}}, {193, {1350}}, {194, {1350}},
      {195, {1350}}, {196, {1350}}, {197, {1350}}, {198, {1350}}, {199, {1350}}, {200, {1350}}, {201, {1350}},
  };
  Shapes s;
  std::string svg;
  const int rows = (kLastShapeType + 1 + cols - 1) / cols;
  svg += "<svg xmlns='http://www.w3.org/2000/svg' width='" + std::to_string(cols * cell) + "' height='" +
         std::to_string(rows * cell) + "'><rect width='100%' height='100%' fill='white'/>\n";
  for (int type = 0; type <= kLastShapeType; type++) {
    const int ox = (type % cols) * cell + 20, oy = (type / cols) * cell + 30;
    const auto pick = looks.find(type);
    const std::vector<int> adjust = pick == looks.end() ? std::vector<int>{5400, 10800, 5400} : pick->second;
    const ShapePath& sp = s.upright(type, 0, 0, 21600, 21600, adjust);
    svg += "<text x='" + std::to_string(ox) + "' y='" + std::to_string(oy - 8) + "' font-size='12'>" +
           std::to_string(type) + "</text>\n";
    const auto X = [&](Point p) { return std::to_string(ox + double(p.x) / scale); };
    const auto Y = [&](Point p) { return std::to_string(oy + double(p.y) / scale); };
    for (int i = 0; i < sp.npaths; i++) {
      const path& p = sp.paths[i];
      std::string d = std::string(1, 'M').append(X(p.pts[0]) + "," + Y(p.pts[0]));
      for (int k = 1; k < p.npts; k++) {
        if (p.nctl)
          d += " C" + X(p.ctl[2 * k - 2]) + "," + Y(p.ctl[2 * k - 2]) + " " + X(p.ctl[2 * k - 1]) + "," +
               Y(p.ctl[2 * k - 1]) + " ";
        else
          d += " L";
        d += X(p.pts[k]) + "," + Y(p.pts[k]);
      }
      svg += "<path d='" + d + "' fill='none' stroke='black'/>\n";
    }
  }
  svg += "</svg>\n";
  const auto dir = std::filesystem::temp_directory_path() / "sshape_sheet";
  std::filesystem::create_directories(dir);
  const auto in = dir / "shapes.svg", out = dir / "shapes.png";
  std::ofstream(in) << svg;
  const std::string cmd = "rsvg-convert -o '" + out.string() + "' '" + in.string() + "' 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  EXPECT_GT(std::filesystem::file_size(out), 1000u);
}

// The rows' truncation of extended reals: toward zero however close the value lies
// to an integer, and the most negative coordinate outside the range.
TEST(AutoShapeTable, ExtendedRealsTruncateTowardZero) {
  const struct {
    long double v;
    int32_t want;
  } cases[] = {
      {std::nextafter(3.0L, 0.0L), 2},          {3.0L, 3},
      {std::nextafter(-3.0L, 0.0L), -2},        {-3.0L, -3},
      {std::nextafter(3132.0L, 0.0L), 3131},    {std::nextafter(1.0e9L, 2.0e9L), 1000000000},
      {-0.75L, 0},                              {2147483647.9L, 2147483647},
      {-2147483648.9L, INT32_MIN},              {2147483648.0L, INT32_MIN},
      {std::numeric_limits<long double>::quiet_NaN(), INT32_MIN}, {-1.0e30L, INT32_MIN},
  };
  for (const auto& c : cases) EXPECT_EQ(toCoord(c.v), c.want) << double(c.v);
}
