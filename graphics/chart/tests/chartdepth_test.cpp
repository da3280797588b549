// The depth axis of 3-D charts: a row per series (a stack one row) marked along the
// projected back edge, labels on the row middles, the ticks drawn back from their
// anchor, reversed axes laid out as they are, strata rows on the ticks and values
// from the bottom end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chartfixture.h"

namespace {

constexpr int kFgZ = 17;

class Depth : public ChartDoc {
 protected:
  Chart& chart3D(int rows) {
    Chart& c = fixedCatVal(addChart(4000, 3000), 0, 100);
    c.threeD = 1, c.rightAngle = 1, c.rotation = -20, c.elevation = 15, c.depthPercent = 80;
    for (int i = 0; i < rows; i++) addSeries(c, 2, {10, 20});
    setLabels(c.zAxes[0], {"north", "south", "east"});
    c.zAxes[0].majorTickStyle = 1, c.zAxes[0].minorTickStyle = 1;
    return c;
  }
  // The depth axis's tick and label groups in the built chart.
  static const thing* ticksOf(const thing* axis) { return member(member(axis, 0), 1); }
  static const thing* labelsOf(const thing* axis) { return member(axis, 1); }
  static std::vector<std::string> texts(const thing* labels) {
    std::vector<std::string> out;
    for (int i = 0; i < memberCount(labels); i++) out.push_back(boxText(member(labels, i)));
    return out;
  }
};

TEST_F(Depth, RowsOfTheSeries) {
  Chart& c = chart3D(3);
  thing* g = build(c);
  const thing* axis = slot(c, g, kFgZ);
  ASSERT_NE(axis, nullptr);
  EXPECT_TRUE(axis->flags[2] & F2_ISA_AXIS);
  // Four boundaries of three rows and a minor tick in each row.
  EXPECT_EQ(memberCount(ticksOf(axis)), 4 + 3);
  EXPECT_EQ(texts(labelsOf(axis)), (std::vector<std::string>{"north", "south", "east"}));
  EXPECT_EQ(c.zAxes[0].majorCount, 3);
  // Reversed, the rows keep their labels in order.
  Chart& r = chart3D(3);
  r.zAxes[0].reversed = 1;
  EXPECT_EQ(texts(labelsOf(slot(r, build(r), kFgZ))), (std::vector<std::string>{"north", "south", "east"}));
  // Without minor ticks the boundaries stay and the labels go.
  Chart& m = chart3D(3);
  m.zAxes[0].minorTickStyle = 0;
  const thing* bare = slot(m, build(m), kFgZ);
  EXPECT_EQ(memberCount(ticksOf(bare)), 4);
  EXPECT_EQ(memberCount(labelsOf(bare)), 0);
  // A stack of two is one row.
  Chart& s = chart3D(0);
  addSeries(s, 10, {10});
  addSeries(s, 10, {10});
  addSeries(s, 2, {10});
  build(s);
  EXPECT_EQ(s.zAxes[0].majorCount, 2);
}

TEST_F(Depth, TicksRunBackFromTheirAnchor) {
  Chart& c = chart3D(2);
  c.zAxes[0].minorTickStyle = 0;
  thing* g = build(c);
  const thing* ticks = ticksOf(slot(c, g, kFgZ));
  ASSERT_EQ(memberCount(ticks), 3);
  TickOffsets major{}, minor{};
  get_v_tik_size(ge, &c, &c.zAxes[0], 0, 0, &major, &minor);
  const thing* first = member(ticks, 0);
  const Point a = first->paths[0].pts[0], b = first->paths[0].pts[1];
  EXPECT_EQ(b.x - a.x, -(major.dx1 - major.dx0));
  EXPECT_EQ(b.y - a.y, -(major.dy1 - major.dy0));
}

TEST_F(Depth, StrataRowsAndValues) {
  Chart& c = chart3D(0);
  c.kind = 5;
  addSeries(c, 7, {1, 2});
  addSeries(c, 7, {1, 2});
  addSeries(c, 7, {1, 2});
  c.zAxes[0].scale = 4;
  const thing* axis = slot(c, build(c), kFgZ);
  // Rows on the ticks: three ticks, labels between them.
  EXPECT_EQ(c.zAxes[0].majorCount, 3);
  EXPECT_EQ(texts(labelsOf(axis)), (std::vector<std::string>{"north", "south"}));
  EXPECT_EQ(memberCount(ticksOf(axis)), 3 + 2);

  Chart& v = chart3D(2);
  ChartAxis& z = v.zAxes[0];
  z.scale = 1, z.autoMin = z.autoMax = z.autoMajor = z.autoMinor = 0;
  z.min = 0, z.max = 10, z.majorStep = 5, z.minorTickStyle = 0;
  z.reversed = 1;
  const thing* values = labelsOf(slot(v, build(v), kFgZ));
  EXPECT_EQ(texts(values).front(), "0") << "values from the bottom end even when reversed";
}

}  // namespace
