// Polygon scan fill (even-odd, half-open in y) and Bresenham line stepping.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "imgscan.h"

namespace {

struct Spans {
  std::vector<std::vector<int>> rows;  // x_left, x_right, y per span
};

void collectSpan(GE*, CvtState*, void* context, int xl, int y, int xr, int y2) {
  EXPECT_EQ(y, y2);
  static_cast<Spans*>(context)->rows.push_back({xl, xr, y});
}

std::vector<std::pair<int, int>> plotted;
void collectPoint(GE*, CvtState*, int x, int y, int, int, void*, uint32_t, uint32_t) { plotted.push_back({x, y}); }

Spans fill(std::vector<std::vector<Point>> polys, int maxRows = -1) {
  Spans s;
  std::vector<int> counts;
  std::vector<Point*> lists;
  for (auto& p : polys) {
    counts.push_back(int(p.size()));
    lists.push_back(p.data());
  }
  EXPECT_EQ(pgon_fill(nullptr, nullptr, &s, int(polys.size()), counts.data(), lists.data(), collectSpan, maxRows), 0);
  return s;
}

std::vector<Point> rect(int x0, int y0, int x1, int y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}; }

}  // namespace

TEST(ImgScan, RectangleCoversTopToBottomExclusive) {
  Spans s = fill({rect(2, 3, 10, 7)});
  ASSERT_EQ(s.rows.size(), 4u);  // lines 3..6; the bottom line is not filled
  for (int i = 0; i < 4; i++) EXPECT_EQ(s.rows[size_t(i)], (std::vector<int>{2, 10, 3 + i}));
  EXPECT_EQ(fill({rect(0, 5, 4, 6)}).rows.size(), 1u);  // one line high: one line
  EXPECT_TRUE(fill({{{0, 4}, {9, 4}, {3, 4}, {0, 4}}}).rows.empty());  // all on one line
}

TEST(ImgScan, HoleStaysEmptyByEvenOdd) {
  Spans s = fill({rect(0, 0, 20, 20), rect(5, 5, 15, 15)});
  std::set<int> line10;
  for (auto& r : s.rows)
    if (r[2] == 10) line10.insert(r[0] * 100 + r[1]);
  EXPECT_EQ(line10, (std::set<int>{0 * 100 + 5, 15 * 100 + 20}));
}

TEST(ImgScan, SlopedEdgesTruncateAndRasterHeightClamps) {
  // A triangle whose left edge advances half a pixel a line.
  Spans s = fill({{{0, 0}, {10, 20}, {0, 20}, {0, 0}}});
  ASSERT_EQ(s.rows.size(), 20u);
  EXPECT_EQ(s.rows[3], (std::vector<int>{0, 1, 3}));  // 0.5 x 3 = 1.5 truncated
  Spans clamped = fill({rect(0, -5, 4, 50)}, 8);
  ASSERT_EQ(clamped.rows.size(), 8u);  // with a raster, no row above 0 and none at 8 or below
  EXPECT_EQ(clamped.rows.front()[2], 0);
  EXPECT_EQ(clamped.rows.back()[2], 7);
}

// Edges that start above the raster reach its first row where the walk down to it
// would have brought them, however far above they start.
TEST(ImgScan, RowsAboveTheRasterAreSkippedAsIfWalked) {
  const std::vector<std::vector<Point>> shapes[] = {
      {{{3, -100000}, {90, 40}, {-7, 60}, {3, -100000}}},
      {{{0, -7}, {33, 12}, {5, 30}, {0, -7}}, rect(-20, -90000, 10, 25)},
      {{{50, -3}, {60, 0}, {40, 5}, {50, -3}}},
  };
  for (const auto& shape : shapes) {
    Spans all = fill(shape), limited = fill(shape, 50);
    std::vector<std::vector<int>> want;
    for (auto& r : all.rows)
      if (r[2] >= 0 && r[2] < 50) want.push_back(r);
    EXPECT_EQ(limited.rows, want);
  }
  // Two billion rows above: the right edge is just short of x 100 on every row.
  Spans far = fill({{{0, -2000000000}, {100, 100}, {0, 100}, {0, -2000000000}}}, 50);
  ASSERT_EQ(far.rows.size(), 50u);
  for (int y = 0; y < 50; y++) EXPECT_EQ(far.rows[size_t(y)], (std::vector<int>{0, 99, y}));
}

TEST(ImgScan, DlineCases) {
  struct Case {
    int x1, y1, x2, y2;
    std::vector<std::pair<int, int>> points;
  } cases[] = {
      {3, 3, 3, 3, {{3, 3}}},
      {0, 0, 4, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}},
      {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
      {2, 4, 1, 0, {{2, 4}, {2, 3}, {1, 2}, {1, 1}, {1, 0}}},
  };
  for (const Case& c : cases) {
    plotted.clear();
    dline(nullptr, nullptr, c.x1, c.y1, c.x2, c.y2, 1, 0, nullptr, 0, kImgTransparent, collectPoint);
    EXPECT_EQ(plotted, c.points) << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
  }
  plotted.clear();
  dline(nullptr, nullptr, 0, 0, 5, 5, 1, 0, nullptr, kImgTransparent, kImgTransparent, collectPoint);
  EXPECT_TRUE(plotted.empty());
}

// Within a reach a line plots the points its whole walk plots there, and only
// those, whichever way it runs; a line far outside plots nothing.
TEST(ImgScan, DlineWithinAReach) {
  const ImgReach reach{0, 0, 99, 49};
  const int lines[][4] = {
      {-3000000, 10, 80, 30},  {80, 30, -3000000, 10}, {-50, -20, 150, 70},  {150, 70, -50, -20},
      {10, -3000000, 40, 30},  {40, 30, 10, -3000000}, {-5, 60, 120, -40},    {0, 0, 99, 49},
      {20, 10, 20, 10},        {-10, 25, 200, 25},     {30, -10, 30, 2000000}, {-100, -100, -1, 2000},
      {200, 60, 300, 2000000}, {5, 49, 3000000, 50},
  };
  for (const auto& l : lines) {
    plotted.clear();
    dline(nullptr, nullptr, l[0], l[1], l[2], l[3], 1, 0, nullptr, 0, kImgTransparent, collectPoint);
    std::vector<std::pair<int, int>> want;
    for (auto [x, y] : plotted)
      if (x >= reach.x0 && x <= reach.x1 && y >= reach.y0 && y <= reach.y1) want.push_back({x, y});
    plotted.clear();
    dline(nullptr, nullptr, l[0], l[1], l[2], l[3], 1, 0, nullptr, 0, kImgTransparent, collectPoint, &reach);
    EXPECT_EQ(plotted, want) << l[0] << "," << l[1] << " to " << l[2] << "," << l[3];
  }
  // From two billion pixels left of the reach: one point a column across it.
  plotted.clear();
  dline(nullptr, nullptr, -2000000000, 0, 99, 40, 1, 0, nullptr, 0, kImgTransparent, collectPoint, &reach);
  ASSERT_EQ(plotted.size(), 100u);
  for (int x = 0; x < 100; x++) {
    EXPECT_EQ(plotted[size_t(x)].first, x);
    EXPECT_GE(plotted[size_t(x)].second, 39);
  }
}
