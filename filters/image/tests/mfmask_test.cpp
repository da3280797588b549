// The region common to two sets of outlines, as the metafile readers clip the
// pictures of the XOR idiom: areas of known cases, and outlines that keep the
// corners of the edges they follow.
#include "mfmask.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

namespace {

MfOutline box(int l, int t, int r, int b) { return {{l, t}, {r, t}, {r, b}, {l, b}}; }

// The even-odd area of outlines, counted at the centres of a grid of the step.
double area(const std::vector<MfOutline>& outlines, double step = 1) {
  double l = 1e9, t = 1e9, r = -1e9, b = -1e9;
  for (const MfOutline& o : outlines)
    for (const Point& p : o) l = std::min<double>(l, p.x), t = std::min<double>(t, p.y), r = std::max<double>(r, p.x),
                             b = std::max<double>(b, p.y);
  double sum = 0;
  for (double y = t + step / 2; y < b; y += step)
    for (double x = l + step / 2; x < r; x += step) {
      bool in = false;
      for (const MfOutline& o : outlines)
        for (size_t i = 0; i < o.size(); i++) {
          const Point p = o[i], q = o[(i + 1) % o.size()];
          if ((p.y > y) != (q.y > y) && x < p.x + (y - p.y) * (q.x - p.x) / double(q.y - p.y)) in = !in;
        }
      if (in) sum += step * step;
    }
  return sum;
}

TEST(MfIntersectRegions, AreasOfKnownCases) {
  const MfOutline notch{{0, 0}, {300, 0}, {300, 250}, {150, 120}, {0, 250}};
  const MfOutline diamond{{50, 0}, {100, 50}, {50, 100}, {0, 50}};
  struct Case {
    const char* what;
    std::vector<MfOutline> a, b;
    double area;
  };
  const Case cases[] = {
      {"overlapping squares", {box(0, 0, 10, 10)}, {box(5, 5, 15, 15)}, 25},
      {"apart", {box(0, 0, 10, 10)}, {box(20, 0, 30, 10)}, 0},
      {"touching along an edge", {box(0, 0, 10, 10)}, {box(10, 0, 20, 10)}, 0},
      {"a ring (even-odd) and a band across it", {box(0, 0, 100, 100), box(25, 25, 75, 75)}, {box(0, 40, 100, 60)},
       1000},
      // The band below the notch's point keeps its two feet.
      {"a notched shape and a band", {box(0, 200, 300, 250)}, {notch}, 15000 - 300.0 / 130 * (130 * 130 - 80 * 80) / 2},
      // Edges that cross: the square's corners stick out of the diamond.
      {"a diamond and a square", {diamond}, {box(20, 20, 80, 80)}, 3600 - 4 * 50},
      {"the same shape", {notch}, {notch}, 300 * 250 - 300 * 130 / 2},
  };
  // Crossings are rounded to whole units, which moves the band's feet a little.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<MfOutline> both, swapped;
    ASSERT_TRUE(MfIntersectRegions(c.a, c.b, &both));
    ASSERT_TRUE(MfIntersectRegions(c.b, c.a, &swapped));
    EXPECT_NEAR(area(both), c.area, 1 + c.area * 0.01);
    EXPECT_NEAR(area(swapped), c.area, 1 + c.area * 0.01);
    if (c.area == 0) {
      EXPECT_TRUE(both.empty());
    }
  }
}

// Outlines of thousands of edges that all cross each other are given up.
TEST(MfIntersectRegions, BoundsItsWork) {
  MfOutline star, other;
  for (int i = 0; i < 3000; i++) {
    star.push_back({i * 10, i % 2 ? 100000 : 0});
    other.push_back({i * 10 + 5, i % 2 ? 0 : 100000});
  }
  std::vector<MfOutline> out;
  EXPECT_FALSE(MfIntersectRegions({star}, {other}, &out));
  EXPECT_TRUE(out.empty());
}

// Inside a larger region a ring comes back with its own corners and no others: an
// outline drawn beside it on the same edges meets it pixel for pixel.
TEST(MfIntersectRegions, KeepsTheCornersOfTheEdgesItFollows) {
  MfOutline outer, inner;
  for (int i = 0; i < 64; i++) {
    const double a = 2 * M_PI * i / 64;
    outer.push_back({int(std::lround(1000 * std::cos(a))), int(std::lround(1000 * std::sin(a)))});
    inner.push_back({int(std::lround(600 * std::cos(a))), int(std::lround(600 * std::sin(a)))});
  }
  std::vector<MfOutline> both;
  ASSERT_TRUE(MfIntersectRegions({outer, inner}, {box(-5000, -5000, 5000, 5000)}, &both));
  std::set<std::pair<int, int>> corners, found;
  for (const MfOutline* o : {&outer, &inner})
    for (const Point& p : *o) corners.insert({p.x, p.y});
  for (const MfOutline& o : both)
    for (const Point& p : o) found.insert({p.x, p.y});
  EXPECT_EQ(found, corners);
  EXPECT_NEAR(area(both, 10), area({outer, inner}, 10), 1);
}

}  // namespace
