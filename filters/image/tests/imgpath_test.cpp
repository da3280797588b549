// Flattening of paths, the curve point finder and the raster view's conversions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "imgpath.h"

TEST(ImgPath, ConvertPolsFlattensStraightAndCurvedPieces) {
  Point line[1] = {{5, 7}};
  Point pairPts[4] = {{0, 0}, {100, 0}, {100, 0}, {100, 100}};
  // First segment straight (controls on its ends), second curved.
  Point pairCtl[4] = {{0, 0}, {77, 0}, {150, 30}, {150, 70}};
  const path paths[3] = {{1, 0, line, nullptr}, {4, 4, pairPts, pairCtl}, {0, 0, nullptr, nullptr}};
  int counts[3];
  Point* lists[3];
  convertPols(3, paths, counts, lists);
  EXPECT_EQ(counts[0], 1);
  EXPECT_EQ(lists[0][0].x, 5);
  EXPECT_EQ(counts[1], 2 + 26);
  EXPECT_EQ(lists[1][0].x, 0);
  EXPECT_EQ(lists[1][1].x, 100);
  EXPECT_EQ(lists[1][2].x, 100);  // the curve repeats the shared point
  EXPECT_EQ(lists[1][2].y, 0);
  EXPECT_EQ(lists[1][27].x, 100);
  EXPECT_EQ(lists[1][27].y, 100);
  EXPECT_EQ(counts[2], 0);
  EXPECT_EQ(lists[2], nullptr);
  kvFreePolylinePoints(lists, 3);
}

TEST(ImgPath, BezierEndsOnItsControlPoints) {
  const Point ctrl[4] = {{0, 0}, {0, 552}, {448, 1000}, {1000, 1000}};
  Point out[26];
  KvBezierCurve(25, 4, ctrl, out);
  EXPECT_EQ(out[0].x, 0);
  EXPECT_EQ(out[0].y, 0);
  EXPECT_NEAR(out[25].x, 1000, 1);
  EXPECT_NEAR(out[25].y, 1000, 1);
  EXPECT_DOUBLE_EQ(zyt_blend_func(1, 3, 0.5), 0.375);
}

TEST(ImgPath, PointOnCurveAndItsTangent) {
  const Point ctrl[4] = {{1000, 0}, {1000, 552}, {552, 1000}, {0, 1000}};
  Point p;
  double dx, dy;
  KvFindPointOnCurve(0, 1200, 900, 4, ctrl, &p, &dx, &dy);  // a > b: the end point
  EXPECT_NEAR(p.x, 0, 1);
  EXPECT_NEAR(p.y, 1000, 1);
  KvFindPointOnCurve(0, 0, 900, 4, ctrl, &p, &dx, &dy);  // at 0 the tangent is the first control leg
  EXPECT_EQ(p.x, 1000);
  EXPECT_EQ(p.y, 0);
  EXPECT_DOUBLE_EQ(dx, 0.0);
  EXPECT_DOUBLE_EQ(dy, 1.0);
  KvFindPointOnCurve(0, 450, 900, 4, ctrl, &p, &dx, &dy);
  EXPECT_NEAR(p.x, 707, 2);
  EXPECT_NEAR(p.y, 707, 2);
  EXPECT_NEAR(dx, -std::sqrt(0.5), 1e-3);
  EXPECT_NEAR(dy, std::sqrt(0.5), 1e-3);
  EXPECT_NEAR(dx * dx + dy * dy, 1.0, 1e-9);
}

namespace {

// The point of step a of b and its tangent taken straight from the blend function:
// the weighted control points, and the normalised difference of the curve scaled
// by a million at the step and one hundred-millionth of a step before it.
void pointByBlend(int a, int b, int n, const Point* ctrl, Point* p, double* dx, double* dy) {
  if (a > b) a = b;
  const double t = std::max(double(a) / b, 0.0), s = 100000000.0 * b;
  const double t1 = std::max(a * 100000000.0 / s, 0.0), t0 = std::max(t1 - 1 / s, 0.0);
  double x = 0, y = 0, x1 = 0, y1 = 0, x0 = 0, y0 = 0;
  for (int i = 0; i < n; i++) {
    x += zyt_blend_func(i, n - 1, t) * ctrl[i].x;
    y += zyt_blend_func(i, n - 1, t) * ctrl[i].y;
    x1 += zyt_blend_func(i, n - 1, t1) * (ctrl[i].x * 1000000.0);
    y1 += zyt_blend_func(i, n - 1, t1) * (ctrl[i].y * 1000000.0);
    x0 += zyt_blend_func(i, n - 1, t0) * (ctrl[i].x * 1000000.0);
    y0 += zyt_blend_func(i, n - 1, t0) * (ctrl[i].y * 1000000.0);
  }
  *p = {int32_t(x), int32_t(y)};
  double ex = x1 - x0, ey = y1 - y0;
  if (ex == 0 && ey == 0 && n >= 2)
    ex = ctrl[1].x * 1000000.0 - ctrl[0].x * 1000000.0, ey = ctrl[1].y * 1000000.0 - ctrl[0].y * 1000000.0;
  const double len = std::sqrt(ex * ex + ey * ey);
  *dx = len != 0 ? ex / len : 0;
  *dy = len != 0 ? ey / len : 0;
}

}  // namespace

// Quarter curves are found at every step of 900 (the ellipses' steps, taken from
// weights worked out once) and at other step counts and curve sizes, always with
// the very values of the blend function.
TEST(ImgPath, PointOnCurveIsTheBlendFunctionsAtEveryStep) {
  const Point ctrl[12] = {{1000, 0},     {1000, 552},  {552, 1000}, {0, 1000},  {-7, -3},   {123456, -98765},
                          {-2000000, 5}, {31, 1700000}, {0, 0},     {19, -19},  {-5, 404},  {77777, 1}};
  const struct {
    int b, n, offset;
  } cases[] = {{900, 4, 0}, {900, 4, 4}, {900, 4, 8}, {1000, 4, 0}, {900, 3, 2}, {900, 12, 0}, {450, 2, 5}};
  for (const auto& c : cases)
    for (int a = 0; a <= c.b + 1; a++) {
      Point got, want;
      double gx, gy, wx, wy;
      KvFindPointOnCurve(0, a, c.b, c.n, ctrl + c.offset, &got, &gx, &gy);
      pointByBlend(a, c.b, c.n, ctrl + c.offset, &want, &wx, &wy);
      ASSERT_TRUE(got.x == want.x && got.y == want.y && gx == wx && gy == wy)
          << "step " << a << " of " << c.b << ", " << c.n << " points from " << c.offset;
    }
}

TEST(ImgPath, ViewConversionsAndUnion) {
  const ImgView v{300, 75};
  int x = 0, y = 0;
  cvtConvMilsToPix(&v, 1000, 1000, &x, &y);
  EXPECT_EQ(x, 300);
  EXPECT_EQ(y, 75);
  cvtConvPixToMils(&v, 1, 1, &x, nullptr);
  EXPECT_EQ(x, 3);
  cvtConvPixToMils(&v, 0, 1, nullptr, &y);
  EXPECT_EQ(y, 13);
  const int32_t a[4] = {0, 0, 10, 10}, b[4] = {5, -5, 20, 5};
  int32_t u[4];
  unionRectangle(a, b, u);
  EXPECT_EQ(u[0], 0);
  EXPECT_EQ(u[1], -5);
  EXPECT_EQ(u[2], 25);
  EXPECT_EQ(u[3], 15);
}
