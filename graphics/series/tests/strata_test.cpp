// Strata charts: stacks summed by the chart kind, spans, percentage stacks, the area
// of a series alone, bars and lines among the bands, and the 3-D ribbons and stacks
// with their roof, floor and end faces in their depth rows.
#include <gtest/gtest.h>

#include <vector>

#include "chartfixture.h"
#include "chartthings.h"
#include "series.h"

namespace {

constexpr int k3DData = 11, kSeriesData = 12;

class Strata : public ChartDoc {
 protected:
  Chart& chart(int kind, double min = -10, double max = 10) {
    Chart& c = fixedCatVal(addChart(4000, 3000), min, max);
    c.kind = unsigned(kind);
    c.xAxes[0].position = 2, c.xAxes[0].crossValue = 0;  // the baseline at 0
    return c;
  }
  static std::vector<Point> points(const thing* t) {
    return t && t->npaths ? std::vector<Point>(t->paths[0].pts, t->paths[0].pts + t->paths[0].npts)
                          : std::vector<Point>{};
  }
  // The value coordinates of a band's own line, category by category.
  std::vector<int32_t> line(Chart& c, thing* g, int series, int n) {
    std::vector<Point> p = points(slot(c, g, kSeriesData, series));
    std::vector<int32_t> out;
    for (int i = 0; i < n && i < int(p.size()); i++) out.push_back(p[size_t(i)].y);
    return out;
  }
  std::vector<int32_t> at(Chart& c, std::initializer_list<double> values) {
    std::vector<int32_t> out;
    for (double v : values) out.push_back(ch_get_coord(ge, &c, 1, 0, 0, v));
    return out;
  }
};

TEST_F(Strata, StacksByKind) {
  struct Case {
    int kind;
    std::vector<double> values;  // series 0, 1, 2 at the one category
    std::vector<double> lines;   // their lines
  } cases[] = {
      {5, {1, 2, 3}, {6, 5, 3}},
      {5, {1, -2, 3}, {6, 5, 3}},     // by absolute value
      {9, {1, -2, 3}, {4, -2, 3}},    // negative values down from 0 on their own sum
      {8, {1, 2, -3}, {3, 2, -3}},    // the last series keeps its sign; the sum skips it
      {8, {-1, 2, 3}, {6, 5, 3}},
  };
  for (const Case& k : cases) {
    Chart& c = chart(k.kind);
    for (double v : k.values) addSeries(c, 12, {v, v});
    thing* g = build(c);
    for (int s = 0; s < 3; s++) {
      const std::vector<Point> p = points(slot(c, g, kSeriesData, s));
      ASSERT_EQ(p.size(), 5u) << k.kind << " band " << s;
      EXPECT_EQ(p[0].y, ch_get_coord(ge, &c, 1, 0, 0, k.lines[size_t(s)])) << k.kind << " band " << s;
      EXPECT_EQ(p[4], p[0]) << "closed";
    }
    // A plain strata band lies on the line before it: series 2 on the baseline.
    if (k.kind == 5) {
      EXPECT_EQ(points(slot(c, g, kSeriesData, 2))[2].y, ch_get_coord(ge, &c, 1, 0, 0, 0));
      EXPECT_EQ(points(slot(c, g, kSeriesData, 0))[2].y, ch_get_coord(ge, &c, 1, 0, 0, 5));
    }
  }
  // A middle band of a neg-strata chart reaches down to the baseline.
  Chart& n = chart(8);
  for (double v : {1, 2, 3}) addSeries(n, 12, {v, v});
  thing* ng = build(n);
  EXPECT_EQ(points(slot(n, ng, kSeriesData, 1))[2].y, ch_get_coord(ge, &n, 1, 0, 0, 0));
}

TEST_F(Strata, SpansPercentagesAndGaps) {
  Chart& c = chart(5);
  ChartGroup& s = addSeries(c, 12, {2, 7, -4});
  s.data[1].pointType = 2;  // span: half of 2 and 4
  ChartGroup& t = addSeries(c, 12, {1, 1, 1, 1});
  t.data[3].pointType = 3;  // a gap adds nothing
  thing* g = build(c);
  EXPECT_EQ(line(c, g, 0, 4), at(c, {3, 4, 5, 0})) << "beyond its points a series adds 0";
  EXPECT_EQ(line(c, g, 1, 4), at(c, {1, 1, 1, 0}));

  Chart& p = chart(7, 0, 100);
  addSeries(p, 19, {1, 3});
  addSeries(p, 19, {3, 1});
  for (int s2 = 0; s2 < 2; s2++)
    for (int i = 0; i < 2; i++) p.groups[s2].data[i].stackTotal = 4;
  thing* pg = build(p);
  EXPECT_EQ(line(p, pg, 0, 2), at(p, {100, 100})) << "a percentage stack reaches 100";
  EXPECT_EQ(line(p, pg, 1, 2), at(p, {75, 25}));
}

TEST_F(Strata, AreasBarsAndLines) {
  Chart& c = chart(5);
  addSeries(c, 7, {2, 4, 3});
  addSeries(c, 2, {1, 1, 1});
  addSeries(c, 2, {2, 2, 2});
  thing* g = build(c);
  const std::vector<Point> area = points(member(slot(c, g, kSeriesData, 0), 0));
  ASSERT_EQ(area.size(), 6u) << "the line closed down to the zero line";
  const int32_t zero = ch_get_coord(ge, &c, 1, 0, 0, 0);
  EXPECT_EQ(area[3], (Point{area[2].x, zero}));
  EXPECT_EQ(area[4], (Point{area[0].x, zero}));
  EXPECT_EQ(area[5], area[0]);
  EXPECT_EQ(points(member(slot(c, g, kSeriesData, 1), 0))[0].x, points(member(slot(c, g, kSeriesData, 2), 0))[0].x)
      << "every bar at the same place in its category";
  Chart& n = chart(8);
  addSeries(n, 2, {1, 1});
  addSeries(n, 12, {1, 1});
  EXPECT_EQ(slot(n, build(n), kSeriesData, 0), nullptr) << "a neg-strata chart draws stacked strata only";
}

TEST_F(Strata, ThreeD) {
  for (int rotation : {-20, 20}) {
    Chart& c = chart(5, 0, 10);
    c.threeD = 1, c.rightAngle = 1, c.rotation = rotation, c.elevation = 15, c.depthPercent = 60;
    addSeries(c, 12, {1, 2, 3});
    addSeries(c, 12, {2, 2, 2});
    addSeries(c, 7, {3, 1, 2});
    int32_t* rows = create_str_z_list(ge, &c);
    EXPECT_EQ(std::vector<int32_t>(rows, rows + 3), (std::vector<int32_t>{0, 0, 1}));
    gfree(ge, rows);
    thing* g = build(c);
    const thing* sides = slot(c, g, k3DData, c.groupCount - 1);
    ASSERT_EQ(memberCount(sides), 4) << "roof, floor and an end face per band";
    EXPECT_EQ(memberCount(member(sides, 0)), 2) << "two faces along three categories";
    EXPECT_EQ(memberCount(member(sides, 1)), 2);
    EXPECT_EQ(member(sides, 2)->attr.w[TA_FILL_PAT], 625);
    EXPECT_EQ(member(member(sides, 0), 0)->attr.w[TA_FILL_PAT], 250);
    // The roof (the top band's) is member 0 seen from below the top, the floor member 1.
    EXPECT_EQ(member(sides, 0)->thingClass, 0);
    EXPECT_EQ(member(sides, 1)->thingClass, 1);
    // The end faces at the right end, the left one seen from the left.
    const std::vector<Point> end = points(member(sides, 2));
    // The first band (series 1, the highest) ends between its line and the baseline.
    ChartPoint3 corner{ch_get_coord(ge, &c, 0, 0, 0, rotation > 0 ? 0 : 2), ch_get_coord(ge, &c, 1, 0, 0, 0), 0, 0};
    int32_t f, k;
    get_z_info(ge, &c, 0, &f, &k);
    corner.z = f;
    Point expect;
    chartthings::toPage(ge, &c, &corner, 1, &expect);
    EXPECT_EQ(end[1], expect) << rotation;
    EXPECT_EQ(memberCount(slot(c, g, kSeriesData, 0)), 1) << "the front face";
    // The ribbon alone: two ends, two tops and the front.
    EXPECT_EQ(memberCount(slot(c, g, kSeriesData, 2)), 5);
    EXPECT_EQ(c.kind, 5u);
  }
  Chart& rows = chart(5);
  rows.threeD = 1;
  addSeries(rows, 12, {1});
  addSeries(rows, 12, {1});
  addSeries(rows, 19, {1}).stackKey = 1;
  addSeries(rows, 19, {1}).stackKey = 1;
  addSeries(rows, 7, {1});
  EXPECT_EQ(z_cat_group_count(ge, &rows), 3) << "two stacks and a series: three rows";
}

}  // namespace
