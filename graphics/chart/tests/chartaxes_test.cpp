// Axis assembly and the frame: axis lines of several axes of a side, secondary and
// floating axes, a logarithmic axis without a positive range, the message of illegal
// data; backgrounds, 3-D walls and edges by view, 2-D edges, and grid lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "chartfixture.h"

namespace {

// Element codes that slot() turns, with an axis index, into a member of the chart's group. The
// minor y grid has no name of its own and is reached as kYMajorGrid - 1.
constexpr int kBackground = 0, kXMajorGrid = 2, kYMajorGrid = 4, kBackEdges = 7, kFrontEdges = 14, kFgX = 15,
              kFgY = 16, kError = 22;

class ChartAxisParts : public ChartDoc {
 protected:
  // The backbone of an axis group: member 0 of its inner group.
  static const path* line(const thing* axis) {
    // A backbone without paths gives null, so a missing line shows up as a null result instead of
    // a read from an empty path array.
    const thing* b = member(member(axis, 0), 0);
    return b && b->npaths ? &b->paths[0] : nullptr;
  }
  // Clears both automatic flags so that the range pass keeps the given bounds. It also sets the
  // scale to 1, so a test that wants another scale has to set it after this call.
  static void fixRange(ChartAxis& a, double min, double max) {
    a.scale = 1;
    a.autoMin = a.autoMax = 0;
    a.min = min, a.max = max;
  }
};

TEST_F(ChartAxisParts, LaterAxesOfASideLieNearerTheBody) {
  Chart& c = addChart(4000, 3000);
  c.kind = 2;
  ch_create_axis(ge, &c, 0);
  c.xAxes[1].position = 0;  // two primary x axes
  ch_create_axis(ge, &c, 1);  // a secondary y axis
  for (int i = 0; i < 2; i++) fixRange(c.xAxes[i], 0, 10), fixRange(c.yAxes[i], 0, 10);
  // Both x axes now have position 0 and share a side, which is what makes them stack outwards from
  // the body.
  c.xAxes[0].position = 0;
  thing* g = build(c);
  ASSERT_NE(g, nullptr);
  const path* x0 = line(slot(c, g, kFgX, 0));
  const path* x1 = line(slot(c, g, kFgX, 1));
  const path* y1 = line(slot(c, g, kFgY, 1));
  ASSERT_TRUE(x0 && x1 && y1);
  // The outer axis is pushed away by the label height of the inner one, unless the inner axis is
  // flagged as having no room for labels, when the two lines coincide.
  const int32_t room = c.xAxes[1].noRoom ? 0 : c.xAxes[1].labelHeight;
  // Axis 1, made later, lies on the body's bottom edge, and axis 0 lies below it by the room
  // worked out above. The body array runs left, top, right, bottom.
  EXPECT_EQ(x1->pts[0].y, c.body[3]);
  EXPECT_EQ(x0->pts[0].y, c.body[3] + room);
  EXPECT_EQ(x0->pts[0].x, c.body[0]);
  EXPECT_EQ(x0->pts[1].x, c.body[2]);
  EXPECT_EQ(y1->pts[0].x, c.body[2]) << "the secondary y axis on the body's right edge";
  EXPECT_EQ(y1->pts[0].y, c.body[1]);
  EXPECT_EQ(y1->pts[1].y, c.body[3]);
  EXPECT_TRUE(slot(c, g, kFgX, 0)->flags[2] & F2_ISA_AXIS);
}

TEST_F(ChartAxisParts, AFloatingAxisMovesToItsCrossingValue) {
  for (bool labelsMove : {true, false}) {
    Chart& c = addChart(4000, 3000);
    c.kind = 2;
    fixRange(c.xAxes[0], 0, 100);
    fixRange(c.yAxes[0], -10, 10);
    // The crossing value of an x axis is a value on the y axis. Zero is halfway through -10 to 10,
    // so the line should leave the body's edge for the middle of its height.
    c.xAxes[0].crossValue = 0;
    c.xAxes[0].labelsMoveWithAxis = labelsMove;
    thing* g = build(c);
    ASSERT_NE(g, nullptr);
    thing* axis = slot(c, g, kFgX, 0);
    const int32_t middle = ch_get_coord(ge, &c, 1, 0, 1, 0.0);
    // One unit of tolerance covers integer rounding, both in the coordinate and in halving the sum
    // of the body's edges.
    EXPECT_NEAR(middle, (c.body[1] + c.body[3]) / 2, 1);
    EXPECT_EQ(line(axis)->pts[0].y, middle) << labelsMove;
    const thing* labels = member(axis, 1);
    ASSERT_NE(labels, nullptr);
    const int32_t top = member(labels, 0)->extent.top;
    // The gap of 100 is the same in both rounds, and the flag changes just the line it is measured
    // from.
    EXPECT_EQ(top, (labelsMove ? middle : c.body[3]) + 100) << "labels under the ticks, moved or at the body edge";
  }
}

TEST_F(ChartAxisParts, ALogarithmicAxisFromZeroHasOnlyItsLineAndTitle) {
  Chart& c = addChart(4000, 3000);
  c.kind = 2;
  c.xAxes[0].scale = 2;
  fixRange(c.xAxes[0], 0, 1000);
  // fixRange has just set the scale to 1, so the logarithmic scale is put back. With it, the
  // minimum of 0 has no logarithm.
  c.xAxes[0].scale = 2;
  c.xAxes[0].title = text("Dose");
  thing* g = build(c);
  ASSERT_NE(g, nullptr);
  // The range pass ranges it as a value axis and says why.
  EXPECT_EQ(int(c.xAxes[0].scale), 5);
  ASSERT_NE(slot(c, g, kError), nullptr);
  EXPECT_NE(boxText(slot(c, g, kError)).find("LOGARITHMIC"), std::string::npos);
  // Built as a logarithmic axis over that range it has no ticks or labels.
  c.xAxes[0].scale = 2;
  // create_x_axis stores its result in the group the chart record points to, so the finished group
  // is lent to the record for this call and detached again afterwards.
  c.groupThing = g;
  create_x_axis(ge, &c, 0);
  c.groupThing = nullptr;
  thing* axis = slot(c, g, kFgX, 0);
  ASSERT_NE(axis, nullptr);
  EXPECT_NE(line(axis), nullptr);
  // In an axis group, member 0 holds the backbone and the ticks, member 1 the labels and member 2
  // the title. A part that is not made leaves a null in its place, so the title is still found at
  // 2.
  EXPECT_EQ(member(member(axis, 0), 1), nullptr) << "no ticks";
  EXPECT_EQ(member(axis, 1), nullptr) << "no labels";
  ASSERT_NE(member(axis, 2), nullptr);
  EXPECT_EQ(boxText(member(axis, 2)), "Dose");
  EXPECT_TRUE(member(axis, 2)->flags[3] & F3_ISA_AXLAB);
}

TEST_F(ChartAxisParts, AMessageIsCentredOnTheFrame) {
  Chart& c = addChart(4001, 3001);
  const int32_t frame[4] = {0, 0, 4000, 3000};
  // The frame is moved to the origin so that its centre is plainly 2000, 1500.
  std::memcpy(c.frame, frame, sizeof frame);
  c.groupThing = makeThing(ge, GROUP, nullptr);
  GroupData* g = geMembers(c.groupThing);
  // No chart is built here, so the test makes the slot table itself. Its size comes from
  // ch_new_size because the slot positions depend on the chart's axes.
  g->count = ch_new_size(ge, &c);
  g->members = static_cast<thing**>(gloc(ge, sizeof(thing*) * size_t(g->count)));
  // A null slot means an absent part, so the fresh memory has to be zeroed before anything looks
  // at it.
  std::memset(g->members, 0, sizeof(thing*) * size_t(g->count));
  addErrStringToChart(ge, &c, "Illegal range");
  const thing* t = slot(c, c.groupThing, kError);
  ASSERT_NE(t, nullptr);
  EXPECT_NEAR((t->extent.left + t->extent.right) / 2, 2000, 1);
  EXPECT_NEAR((t->extent.top + t->extent.bottom) / 2, 1500, 1);
  EXPECT_TRUE(t->flags[2] & F2_CHART_PART);
  // The group was made by hand and is not on the page, so the test disposes of it and then clears
  // the record's pointer to it.
  disposeThing(ge, c.groupThing, 1);
  c.groupThing = nullptr;
}

TEST_F(ChartAxisParts, PercentChartsHaveAnUnfilledBackgroundAlone) {
  for (int threeD : {0, 1}) {
    Chart& c = addChart(4000, 3000);
    c.kind = 0, c.threeD = threeD;
    // Frame edges and a grid are asked for on purpose: their absence below shows that this kind
    // ignores the settings, not that they were off.
    c.frameLeft = c.frameTop = 1;
    c.majorVertGridShown = 1;
    thing* g = build(c);
    ASSERT_NE(g, nullptr);
    const thing* bg = slot(c, g, kBackground);
    ASSERT_NE(bg, nullptr);
    // A plain rectangle is expected even in 3-D, where the box views tested below have a group of
    // three walls in this slot.
    EXPECT_EQ(bg->kind, RECTANGLE) << threeD;
    EXPECT_EQ(bg->attr.w[TA_FILL_TYPE], 0);
    EXPECT_EQ(bg->attr.w[TA_FILL_PAT], 0);
    EXPECT_EQ(bg->attr.w[TA_THICKNESS], 0);
    EXPECT_TRUE(bg->flags[3] & F3_ISA_GRID);
    for (int code : {kBackEdges, kFrontEdges, kFgX, kFgY, kYMajorGrid}) EXPECT_EQ(slot(c, g, code), nullptr) << code;
  }
}

TEST_F(ChartAxisParts, FlatFrameEdgesKeepTheirSlots) {
  Chart& c = addChart(4000, 3000);
  // With the back off and the left on, a single edge remains. It stays at index 2 of four and the
  // others are null, so an edge is known by its index.
  c.frameBack = 0, c.frameLeft = 1;
  thing* g = build(c);
  const thing* edges = slot(c, g, kBackEdges);
  ASSERT_EQ(memberCount(edges), 4);
  EXPECT_EQ(member(edges, 0), nullptr);
  EXPECT_EQ(member(edges, 1), nullptr);
  EXPECT_EQ(member(edges, 3), nullptr);
  const thing* left = member(edges, 2);
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(left->paths[0].pts[0].x, c.body[0]);
  EXPECT_EQ(left->paths[0].pts[1].x, c.body[0]);
  EXPECT_EQ(left->paths[0].pts[1].y, c.body[3]);
}

TEST_F(ChartAxisParts, BoxEdgesGoFrontOrBackByTheView) {
  struct Case {
    // The lists hold the indices of the edges present, out of twelve. With all faces on, back and
    // front split the twelve without overlap: 9 and 3 in both such cases.
    int rotation, elevation;
    bool all;
    std::vector<int> back, front;
  } cases[] = {
      // only the back face: its four edges behind the data
      {-45, 10, false, {0, 4, 8, 11}, {}},
      // seen from above and from the left: edges 1, 2 and 9 in front
      {30, -10, true, {0, 3, 4, 5, 6, 7, 8, 10, 11}, {1, 2, 9}},
      // seen from above and the right
      {-30, -10, true, {0, 1, 4, 5, 6, 7, 8, 9, 11}, {2, 3, 10}},
  };
  for (const Case& k : cases) {
    Chart& c = addChart(4000, 3000);
    c.threeD = 1, c.rightAngle = 0, c.rotation = k.rotation, c.elevation = k.elevation;
    if (k.all) c.frameTop = c.frameBottom = c.frameLeft = c.frameRight = c.frameFront = 1;
    thing* g = build(c);
    // Collects the indices of the filled members, so the comparison checks which edges are there
    // and not just how many.
    auto present = [&](int code) {
      std::vector<int> out;
      const thing* e = slot(c, g, code);
      for (int i = 0; i < memberCount(e); i++)
        if (member(e, i)) out.push_back(i);
      return out;
    };
    EXPECT_EQ(present(kBackEdges), k.back) << k.rotation << "/" << k.elevation;
    EXPECT_EQ(present(kFrontEdges), k.front) << k.rotation << "/" << k.elevation;
    const thing* walls = slot(c, g, kBackground);
    ASSERT_EQ(memberCount(walls), 3);
    // A negative elevation looks from above: -10 needs walls 1 and 2 both present, while 10 needs
    // at least one of them missing.
    const bool top = k.elevation <= 0;
    EXPECT_EQ(member(walls, 1) && member(walls, 2), top) << "the floor only seen from above";
  }
}

TEST_F(ChartAxisParts, GridLinesFollowTheTicks) {
  Chart& c = addChart(4000, 3000);
  c.kind = 2;
  fixRange(c.xAxes[0], 0, 100);
  fixRange(c.yAxes[0], 0, 100);
  // The flags go by the axis, not by the direction of the lines: majorHorzGridShown draws the x
  // axis's lines, which stand upright, and majorVertGridShown those of the y axis.
  c.majorHorzGridShown = c.majorVertGridShown = 1;
  thing* g = build(c);
  const thing* xs = slot(c, g, kXMajorGrid);
  const thing* ys = slot(c, g, kYMajorGrid);
  const ChartAxis& x = c.xAxes[0];
  // majorCount counts intervals, so ten of them need eleven lines.
  ASSERT_EQ(memberCount(xs), x.majorCount + 1);
  for (int i = 0; i <= x.majorCount; i++) {
    const path& p = member(xs, i)->paths[0];
    // The last tick falls a mil past the body and is drawn on its edge.
    EXPECT_EQ(p.pts[0].x, std::min(int32_t(c.body[0] + x.majorSpacing * i), c.body[2])) << i;
    EXPECT_EQ(p.pts[0].y, c.body[1]);
    EXPECT_EQ(p.pts[1].y, c.body[3]);
  }
  EXPECT_EQ(memberCount(ys), c.yAxes[0].majorCount + 1);
  // The y lines are numbered upwards: index 0 is at the bottom of the body and the last at the
  // top.
  EXPECT_EQ(member(ys, 0)->paths[0].pts[0].y, c.body[3]);
  EXPECT_EQ(member(ys, c.yAxes[0].majorCount)->paths[0].pts[0].y, c.body[1]);
  EXPECT_TRUE(member(ys, 0)->flags[3] & F3_ISA_GRID);
}

TEST_F(ChartAxisParts, AStrataAxisHasOneGridIntervalFewer) {
  struct Case {
    // count is the axis's majorCount. Four leaves three intervals and so 4 lines; one would leave
    // none, but is held at one interval and gives 2 lines.
    int count, lines;
  } cases[] = {{4, 4}, {1, 2}};  // never fewer than one interval
  for (const Case& k : cases) {
    Chart& c = addChart(4000, 3000);
    c.kind = 5;
    c.xAxes[0].scale = 4;
    c.majorHorzGridShown = 1;
    thing* g = build(c);
    ChartAxis& x = c.xAxes[0];
    ASSERT_EQ(int(x.scale), 4);
    // Set after the build, since building works out counts of its own.
    x.majorCount = k.count, x.majorSpacing = 500, x.minorCount = 0;
    c.groupThing = g;  // the grids again, over the counts set here
    createFrameGrids(ge, &c);
    c.groupThing = nullptr;
    EXPECT_EQ(memberCount(slot(c, g, kXMajorGrid)), k.lines) << k.count;
  }
}

TEST_F(ChartAxisParts, LogarithmicGridsStartAtTheMinimumsDigit) {
  struct Case {
    // The axis ends at 1000, so major lines fall at 10, 100 and 1000, and also at 1 when that is
    // the minimum: 3 or 4. Without them the minor grid draws the decade starts as well and adds a
    // closing line, so a minimum of 1 gives 9 + 9 + 9 + 1 = 28 lines instead of 24.
    double min;
    bool major;
    int minors, majors;
    int32_t firstMinorDigit;
  } cases[] = {
      {3, true, 7 + 8 + 8, 3, 3},  // both on: digits 3..9, then 2..9; the decade start 1 lies outside
      {3, false, 7 + 9 + 9 + 1, 0, 3},  // minor only: 3..9, then 1..9, and the closing line
      {1, true, 8 + 8 + 8, 4, 2},
      {1, false, 9 + 9 + 9 + 1, 0, 1},
  };
  for (const Case& k : cases) {
    Chart& c = addChart(4000, 3000);
    c.kind = 2;
    fixRange(c.xAxes[0], 0, 10);
    c.yAxes[0].scale = 2;
    fixRange(c.yAxes[0], 1, 1000);
    // Restores the logarithmic scale that fixRange replaced.
    c.yAxes[0].scale = 2;
    thing* g = build(c);
    ChartAxis& y = c.yAxes[0];
    y.min = k.min;  // as the grids see a minimum inside its decade
    c.majorVertGridShown = k.major, c.minorVertGridShown = 1;
    c.groupThing = g;
    createFrameGrids(ge, &c);
    c.groupThing = nullptr;
    const thing* minors = slot(c, g, kYMajorGrid - 1);
    EXPECT_EQ(memberCount(minors), k.minors) << k.min << "/" << k.major;
    EXPECT_EQ(memberCount(slot(c, g, kYMajorGrid)), k.majors) << k.min << "/" << k.major;
    // The first minor line is the minimum's digit: on the body's bottom when it is the minimum.
    int n;
    double D;
    extractLogAxisTikInfo(ge, &c, &y, c.body[3] - c.body[1] + 1, &n, &D);
    const double fmin = k.min == 1 ? 0 : std::log10(k.min);
    // D is the length of a decade. For a minimum of 3 the two logarithms cancel and leave about
    // body[3] + 1, which std::min below holds to the body's edge. For a minimum of 1 with major
    // lines, digit 2 lies about 0.301 of D above the bottom.
    const int32_t expect = int32_t(c.body[3] + fmin * D - std::log10(double(k.firstMinorDigit)) * D + 1);
    EXPECT_EQ(member(minors, 0)->paths[0].pts[0].y, std::min(expect, c.body[3])) << k.min << "/" << k.major;
  }
}

}  // namespace
