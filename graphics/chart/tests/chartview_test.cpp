// The 3-D view: the view volume of the right-angle view, rotations about the box's
// centre, and the perspective of the rotated view.
#include <gtest/gtest.h>

#include <cstring>

#include "chart.h"

namespace {

// A 3-D chart over a 1000 x 1000 body at the page origin; the first x axis has no
// label height so the volume starts as the body.
struct ViewChart {
  ViewChart(int rotation, int elevation, int depthPercent) {
    std::memset(static_cast<void*>(&chart), 0, sizeof chart);
    std::memset(static_cast<void*>(&x), 0, sizeof x);
    chart.threeD = 1, chart.rightAngle = 1;
    chart.rotation = rotation, chart.elevation = elevation, chart.depthPercent = depthPercent;
    const int32_t body[4] = {0, 0, 999, 999};
    std::memcpy(chart.body, body, sizeof body);
    chart.xAxes = &x, chart.xAxisCount = 1;
  }
  Chart chart;
  ChartAxis x;
};

TEST(ChartView, RightAngleViewVolume) {
  struct Case {
    int rotation, elevation, depth;
    int32_t left, right, top, bottom, bodyDepth;
    double scale;
  } cases[] = {
      {0, 0, 50, 0, 999, 0, 999, 500, 1.0},            // no shear: the front rectangle
      {45, 120, 50, -500, 999, 0, 999, 333, 2.0 / 3},  // x moves back by the depth; y stays
      {-45, -10, 0, 0, 999, 0, 999, 0, 1.0},           // a flat box has nothing to shear
      {-45, 120, 150, 0, 1999, 0, 999, 500, 0.5},      // depth clamped to the full side
  };
  for (const Case& k : cases) {
    ViewChart v(k.rotation, k.elevation, k.depth);
    adjustViewVolume(nullptr, &v.chart);
    const Chart& c = v.chart;
    SCOPED_TRACE(testing::Message() << "rotation " << k.rotation << " elevation " << k.elevation);
    EXPECT_NEAR(c.volumeLeft, k.left, 1);
    EXPECT_NEAR(c.volumeRight, k.right, 1);
    EXPECT_EQ(c.volumeTop, k.top);
    EXPECT_EQ(c.volumeBottom, k.bottom);
    EXPECT_NEAR(c.projScaleX, k.scale, 1e-3);
    EXPECT_EQ(c.projScaleY, c.projScaleX);
    EXPECT_NEAR(c.bodyDepth, k.bodyDepth, 1);
    EXPECT_EQ(c.volumeNear, 0);
    // The projected box is centred on the body.
    EXPECT_NEAR(c.projOffsetX, 499.5 - (k.left + k.right) / 2.0, 1);
  }
}

TEST(ChartView, RightAngleProjectionFitsTheBoxIntoTheBody) {
  ViewChart v(45, 120, 50);
  adjustViewVolume(nullptr, &v.chart);
  ChartPoint3 corners[8];
  const int32_t depth = 500;  // the depth the box was measured with
  for (int i = 0; i < 8; i++) corners[i] = {i & 1 ? 999 : 0, i & 2 ? 999 : 0, i & 4 ? depth : 0, 7};
  Point out[8];
  ChartPointSet set{{8, 0}, {corners, nullptr}};
  ChartPath2 path{{0, 0}, {out, nullptr}};
  bg_project_points(nullptr, &v.chart, &set, &path);
  EXPECT_EQ(path.count[0], 8);
  for (const Point& p : out) {
    EXPECT_GE(p.x, -1);
    EXPECT_LE(p.x, 1000);
  }
  // Scaled by 2/3 about the volume's centre 249 and moved by 250: the front face
  // spans 333..999, the back face, 500 further left, 0..665.
  EXPECT_NEAR(out[0].x, 333, 1);
  EXPECT_NEAR(out[1].x, 999, 1);
  EXPECT_NEAR(out[4].x, 0, 1);
  EXPECT_NEAR(out[5].x, 665, 1);
  EXPECT_EQ(out[0].y, 166);  // 0 scaled about 499
  EXPECT_EQ(corners[0].w, 7);
}

TEST(ChartView, RotatedViewTurnsAboutTheBodyCentre) {
  ViewChart v(0, -10, 50);
  v.chart.rightAngle = 0;
  const int32_t body[4] = {0, 0, 1000, 1000};
  std::memcpy(v.chart.body, body, sizeof body);
  v.chart.bodyDepth = 400;
  ChartPoint3 pts[2] = {{500, 500, 200, 0}, {1000, 500, 200, 0}};
  ChartPointSet set{{1, 1}, {&pts[0], &pts[1]}};
  bg_rotate_points(nullptr, &v.chart, &set);
  EXPECT_EQ(pts[0].x, 500);  // the centre stays
  EXPECT_EQ(pts[0].y, 500);
  EXPECT_EQ(pts[0].z, 200);
  v.chart.elevation = 0, v.chart.rotation = 200;  // clamped to a quarter turn
  bg_rotate_points(nullptr, &v.chart, &set);
  EXPECT_NEAR(pts[1].x, 500, 1);
  EXPECT_NEAR(pts[1].z, 700, 1);
}

TEST(ChartView, PerspectiveStrength) {
  struct Case {
    int perspective;
    int32_t x, y;
  } cases[] = {
      {0, 1000, 500},   // a stored 0 copies the points
      {200, 833, 416},  // as 95: d = 2500
      {30, 947, 473},   // d = 9000
      {-10, 960, 480},  // as 0 in the formula: d = 12000
  };
  for (const Case& k : cases) {
    ViewChart v(-45, -10, 50);
    v.chart.rightAngle = 0, v.chart.perspective = k.perspective, v.chart.bodyDepth = 500;
    ChartPoint3 p{1000, 500, 0, 0};
    Point out{};
    ChartPointSet set{{1, 0}, {&p, nullptr}};
    ChartPath2 path{{0, 0}, {&out, nullptr}};
    bg_project_points(nullptr, &v.chart, &set, &path);
    EXPECT_EQ(out.x, k.x) << k.perspective;
    EXPECT_EQ(out.y, k.y) << k.perspective;
    EXPECT_EQ(p.x, 1000);  // the points stay
  }
}

TEST(ChartView, SidesInView) {
  ViewChart v(30, -10, 50);
  EXPECT_TRUE(ch_top_view(nullptr, &v.chart));
  EXPECT_TRUE(ch_left_view(nullptr, &v.chart));
  v.chart.elevation = 10, v.chart.rotation = 0;
  EXPECT_FALSE(ch_top_view(nullptr, &v.chart));
  EXPECT_FALSE(ch_left_view(nullptr, &v.chart));
  v.chart.threeD = 0, v.chart.elevation = -10;
  EXPECT_FALSE(ch_top_view(nullptr, &v.chart));
}

}  // namespace
