// The other category series: high-low marks at their categories with the line
// through the points, trend lines through the fitted values, the z rows of stacks,
// and 3-D ribbons, boxes and stacks.
#include <gtest/gtest.h>

#include <vector>

#include "chartfixture.h"
#include "series.h"

namespace {

constexpr int k3DData = 11, kSeriesData = 12, kSeriesLabels = 13;

class CatVal3D : public ChartDoc {
 protected:
  Chart& chart(double min = -20, double max = 20) {
    return fixedCatVal(addChart(4000, 3000), min, max);
  }
  Chart& chart3D(int rotation = -20, int elevation = 15) {
    Chart& c = chart(0, 100);
    c.threeD = 1, c.rightAngle = 1, c.rotation = rotation, c.elevation = elevation, c.depthPercent = 50;
    return c;
  }
  static std::vector<Point> points(const thing* t) {
    return t && t->npaths ? std::vector<Point>(t->paths[0].pts, t->paths[0].pts + t->paths[0].npts)
                          : std::vector<Point>{};
  }
};

TEST_F(CatVal3D, HighLowMarks) {
  Chart& c = chart();
  ChartGroup& g = addSeries(c, 9, {10, 10, 4});
  setHighLow(g.data[0], {10, 3, -2, 1, -1});
  setHighLow(g.data[1], {10, 3, -2, 1});
  setHighLow(g.data[2], {4, 1, -1});
  taSet(g.dataAttr, TA_FILL_FG, 3);
  taSet(g.dataAttr, TA_FILL_BG, 4);
  thing* t = build(c);
  const thing* pair = slot(c, t, kSeriesData, 0);
  ASSERT_EQ(memberCount(pair), 2);
  const std::vector<Point> line = points(member(member(pair, 0), 0));
  EXPECT_EQ(line.size(), 3u) << "a point of four values still takes part in the line";
  const thing* marks = member(pair, 1);
  ASSERT_EQ(memberCount(marks), 2) << "but gets no mark";
  const thing* fig = member(marks, 0);
  ASSERT_EQ(memberCount(fig), 4);
  const int32_t x = ch_get_coord(ge, &c, 0, 0, 0, 0);
  // A level: the point's value moved by an offset's length along the value axis.
  auto level = [&](Chart& in, double offset) {
    int32_t size = 0;
    getSizeFromAxisVal(ge, &in, 1, 0, offset, &size, 0);
    EXPECT_NEAR(ch_get_coord(ge, &in, 1, 0, 0, 10 + offset), ch_get_coord(ge, &in, 1, 0, 0, 10) - size, 1);
    return ch_get_coord(ge, &in, 1, 0, 0, 10) - size;
  };
  EXPECT_EQ(points(member(fig, 0)), (std::vector<Point>{{x, level(c, 3)}, {x, level(c, -2)}}));
  EXPECT_EQ(points(member(fig, 1)), (std::vector<Point>{{x - 50, level(c, 3)}, {x + 50, level(c, 3)}}));
  EXPECT_EQ(points(member(fig, 2)), (std::vector<Point>{{x - 50, level(c, -2)}, {x + 50, level(c, -2)}}));
  const thing* box = member(fig, 3);
  EXPECT_EQ(points(box)[0], (Point{x - 50, level(c, -1)}));
  EXPECT_EQ(points(box)[2], (Point{x + 50, level(c, 1)}));
  EXPECT_EQ(box->attr.w[TA_FILL_FG], 4) << "the fill background";
  EXPECT_EQ(box->attr.w[TA_FILL_BG], 3);
  EXPECT_EQ(box->attr.w[TA_FILL_TYPE], 5);
  EXPECT_EQ(g.dataAttr.w[TA_FILL_PAT], ge->curAttr.w[TA_FILL_PAT]) << "the series' pattern put back";

  // hlco1: the line after the marks, ticks right at y + y1 and left at y + y2.
  Chart& one = chart();
  ChartGroup& h = addSeries(one, 6, {10});
  setHighLow(h.data[0], {10, 3, -2});
  thing* ht = build(one);
  const thing* f1 = member(member(slot(one, ht, kSeriesData, 0), 0), 0);
  ASSERT_EQ(memberCount(f1), 3);
  const int32_t x1 = ch_get_coord(ge, &one, 0, 0, 0, 0);
  EXPECT_EQ(points(member(f1, 1)), (std::vector<Point>{{x1 + 50, level(one, 3)}, {x1, level(one, 3)}}));
  EXPECT_EQ(points(member(f1, 2)), (std::vector<Point>{{x1, level(one, -2)}, {x1 - 50, level(one, -2)}}));
  // hlco3: the bare range.
  Chart& three = chart();
  ChartGroup& b = addSeries(three, 16, {10});
  setHighLow(b.data[0], {10, 3, -2});
  EXPECT_EQ(memberCount(member(member(slot(three, build(three), kSeriesData, 0), 1), 0)), 1);
  // Nothing at all without a point of three or five values.
  Chart& none = chart();
  addSeries(none, 9, {10, 10});
  EXPECT_EQ(slot(none, build(none), kSeriesData, 0), nullptr);

  // Horizontal and reversed: still toward larger values.
  for (int k = 0; k < 2; k++) {
    Chart& o = chart();
    o.horizontal = k == 0;
    o.yAxes[0].reversed = k == 1;
    ChartGroup& s = addSeries(o, 14, {10});
    setHighLow(s.data[0], {10, 3, -2});
    const std::vector<Point> r = points(member(member(member(slot(o, build(o), kSeriesData, 0), 1), 0), 0));
    const int32_t hi = ch_get_coord(ge, &o, 1, 0, 0, 13), lo = ch_get_coord(ge, &o, 1, 0, 0, 8);
    EXPECT_NEAR(o.horizontal ? r[0].x : r[0].y, hi, 1) << k;
    EXPECT_NEAR(o.horizontal ? r[1].x : r[1].y, lo, 1) << k;
  }
}

TEST_F(CatVal3D, TrendLines) {
  Chart& c = chart(0, 10);
  ChartGroup& g = addSeries(c, 15, {2.0, 4.1, 5.9, 8.2, 30});
  g.trendKind = 0;
  thing* t = build(c);
  const thing* marks = slot(c, t, kSeriesData, 0);
  ASSERT_GE(memberCount(marks), 1);
  EXPECT_EQ(member(marks, 0)->clip, nullptr);
  EXPECT_EQ(g.data[4].y[0], 30) << "the points are given back";
  // A moving average leaves the data exactly as they were.
  Chart& avg = chart(0, 10);
  ChartGroup& a = addSeries(avg, 15, {1, 3, 5, 7});
  a.trendKind = 5, a.trendOrder = 2;
  a.data[2].pointType = 4;
  build(avg);
  const unsigned types[4] = {0, 0, 4, 0};
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(a.data[i].y[0], 1 + 2 * i);
    EXPECT_EQ(a.data[i].pointType, types[i]);
  }
  // A fit the data do not allow fails the build with its code, the series untouched.
  Chart& bad = chart(0, 10);
  ChartGroup& e = addSeries(bad, 15, {1, -1, 3});
  e.trendKind = 3;
  bad.sheet = nullptr;
  EXPECT_EQ(createChart(ge, &bad, ge->chartCount - 1, nullptr, nullptr), 23596);
  EXPECT_EQ(e.data[1].y[0], -1);
  // No point inside the range: nothing drawn, and the curve fails with 4.
  Chart& out = chart(100, 200);
  addSeries(out, 15, {1, 2, 3}).trendKind = 0;
  out.sheet = nullptr;
  EXPECT_EQ(createChart(ge, &out, ge->chartCount - 1, nullptr, nullptr), 4);
}

TEST_F(CatVal3D, ZRowsAndRibbons) {
  Chart& c = chart3D();
  addSeries(c, 2, {1});
  addSeries(c, 10, {1});
  addSeries(c, 10, {1});
  addSeries(c, 2, {1});
  int32_t* rows = create_z_list(ge, &c);
  EXPECT_EQ(std::vector<int32_t>(rows, rows + 4), (std::vector<int32_t>{0, 0, 1, 2}));
  gfree(ge, rows);
  EXPECT_EQ(z_cat_group_count(ge, &c), 3);

  // A ribbon of n points has n - 1 faces; a last gap adds a closing face.
  for (bool lastGap : {false, true}) {
    Chart& r = chart3D();
    ChartGroup& s = addSeries(r, 0, {10, 20, 30, 40});
    if (lastGap) s.data[3].pointType = 3;
    thing* t = build(r);
    const thing* faces = slot(r, t, kSeriesData, 0);
    ASSERT_NE(faces, nullptr);
    EXPECT_EQ(memberCount(faces), 3) << "three faces between four points, or two and the closing one";
    if (lastGap) {
      // The closing face stands at the last drawn point: its two front points coincide.
      const std::vector<Point> p = points(member(faces, 2));
      ASSERT_EQ(p.size(), 5u);
      EXPECT_EQ(p[0], p[1]);
    } else {
      const std::vector<Point> p = points(member(faces, 2));
      EXPECT_NE(p[0], p[1]) << "no closing face after a normal end";
    }
  }
}

TEST_F(CatVal3D, BoxesAndStacks) {
  Chart& c = chart3D();
  addSeries(c, 2, {40, 60});
  thing* t = build(c);
  EXPECT_EQ(memberCount(slot(c, t, kSeriesData, 0)), 2) << "one front face a bar";
  const thing* sides = slot(c, t, k3DData, 0);
  ASSERT_EQ(memberCount(sides), 2);
  EXPECT_EQ(memberCount(member(sides, 0)), 2) << "side and cap";

  // Two positive values seen from above: only the upper segment keeps its cap.
  Chart& s = chart3D(-20, -15);
  ASSERT_TRUE(ch_top_view(ge, &s));
  addSeries(s, 10, {20});
  addSeries(s, 10, {30});
  thing* st = build(s);
  const thing* block = slot(s, st, k3DData, 1);
  ASSERT_EQ(memberCount(block), 2);
  // The members run from the highest series down: series 1 first, at the bottom.
  EXPECT_EQ(member(block, 0)->kind, POLYLINE) << "the lower segment shows its side alone";
  EXPECT_EQ(memberCount(member(block, 1)), 2) << "the upper one its side and cap";
  EXPECT_EQ(memberCount(slot(s, st, kSeriesData, 0)), 1);
  EXPECT_EQ(memberCount(slot(s, st, kSeriesData, 1)), 1);
}

}  // namespace
