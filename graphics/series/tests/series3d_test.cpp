// The 3-D pieces of the series: depth bands of the rows, the rows a stack takes,
// bar faces by the side in view, edge faces shaded by their slope and the old
// drawing's faces given the same look.
#include <gtest/gtest.h>

#include <vector>

#include "chartfixture.h"
#include "chartthings.h"
#include "series.h"

namespace {

// These tests draw single pieces of a 3-D chart into loose groups and compare outlines and fill
// patterns with worked values. A test makes a chart with chart3D, sets its angles and then calls
// view, because the projection that onPage uses depends on them. Expected corners go through the
// same toPage as the drawn ones, so the comparisons check which corners are picked and in what
// order, not the projection itself. The groups hang on no chart slot, so each test disposes of its
// own.
class Series3D : public ChartDoc {
 protected:
  Chart& chart3D(int kind = 1) {
    Chart& c = addChart(4000, 3000);
    c.kind = unsigned(kind);
    c.threeD = 1, c.rightAngle = 1;
    c.bodyDepth = 1000;
    return c;
  }
  // The plot area and view volume of the chart's angles.
  void view(Chart& c) {
    // Call this only after rotation and elevation are set. A failed ASSERT returns from this
    // helper alone, so the calling test carries on.
    adjustChartExtent(ge, &c);
    ASSERT_NE(c.projScaleX, 0);
  }
  std::vector<Point> onPage(Chart& c, std::vector<ChartPoint3> p) {
    std::vector<Point> out(p.size());
    chartthings::toPage(ge, &c, p.data(), int(p.size()), out.data());
    return out;
  }
  // Copies the first path only. A null thing or one without paths gives an empty list, so a
  // missing face shows up as a failed comparison.
  static std::vector<Point> points(const thing* t) {
    return t && t->npaths ? std::vector<Point>(t->paths[0].pts, t->paths[0].pts + t->paths[0].npts)
                          : std::vector<Point>{};
  }
  thing* group() { return chartthings::newGroup(ge, ge->curAttr, 4); }
};

TEST_F(Series3D, DepthBandsAndRows) {
  Chart& c = chart3D();
  // Series 0 to 2 have type 10 and share a row, while the two of type 2 take one each: 1 + 1 + 1 =
  // 3.
  for (int i = 0; i < 5; i++) addSeries(c, i < 3 ? 10 : 2, {1});
  // A mark set beforehand on one series and left clear on another shows that counting changes
  // neither.
  c.groups[4].built = 1;
  EXPECT_EQ(z_cat_group_count(ge, &c), 3) << "three stacked bars are one row";
  EXPECT_EQ(c.groups[4].built, 1u) << "the builders' marks stay";
  EXPECT_EQ(c.groups[0].built, 0u);
  c.groups[2].stackKey = 1;
  EXPECT_EQ(z_cat_group_count(ge, &c), 4) << "another key, another stack";
  // Series 1 leaves the stack by its axis as series 2 did by its key, so all five now stand in
  // rows of their own.
  c.groups[1].xAxisIndex = 1;
  EXPECT_EQ(z_cat_group_count(ge, &c), 5);

  Chart& s = chart3D();
  addSeries(s, 12, {1});
  addSeries(s, 12, {2});
  addSeries(s, 2, {3});
  EXPECT_EQ(z_cat_group_count(ge, &s), 2) << "two stacked strata and a bar";

  Chart& one = chart3D();
  addSeries(one, 2, {1});
  one.zAxes[0].barGap = 25;
  // A row gets an equal share of the depth 1000 and, at a gap of 25, loses a sixth of it at each
  // side. One row runs from 1000/6 = 166 to 5000/6 = 833. With two rows the share is 500, so row 0
  // runs from 83 to 416 and row 1 lies 500 deeper.
  struct Case {
    int rows, row;
    int32_t front, back;
  } cases[] = {{1, 0, 166, 833}, {2, 0, 83, 416}, {2, 1, 583, 916}};
  for (const Case& k : cases) {
    while (one.groupCount < k.rows) addSeries(one, 2, {1});
    int32_t front = 0, back = 0;
    // The back edge comes out twice, as the result and through the pointer, and both must agree.
    EXPECT_EQ(get_z_info(ge, &one, k.row, &front, &back), k.back);
    EXPECT_EQ(front, k.front) << k.rows << "/" << k.row;
    EXPECT_EQ(back, k.back) << k.rows << "/" << k.row;
  }
  one.zAxes[0].barGap = 0;
  int32_t front = 0, back = 0;
  get_z_info(ge, &one, 1, &front, &back);
  EXPECT_EQ(front, 500);
  EXPECT_EQ(back, 1000) << "no gap: the rows touch";
}

TEST_F(Series3D, BarFacesByTheSidesInView) {
  const BarBox box{1800, 2500, 300, 1500, 2000, 700};  // base corner first
  // The sign of the rotation picks the x side in view (-20 gives 1800, 20 gives 1500) and that of
  // the elevation the y side (15 gives 2500, -15 gives 2000). On a vertical chart the cap is the y
  // face and the side the x face; on a horizontal one they change places, as the bar then runs
  // along x.
  struct Case {
    unsigned horizontal;
    int rotation, elevation;
    std::vector<ChartPoint3> cap, side;
  } cases[] = {
      {0, -20, 15, {{1500, 2500, 300, 0}, {1800, 2500, 300, 0}, {1800, 2500, 700, 0}, {1500, 2500, 700, 0}, {1500, 2500, 300, 0}},
       {{1800, 2000, 300, 0}, {1800, 2500, 300, 0}, {1800, 2500, 700, 0}, {1800, 2000, 700, 0}, {1800, 2000, 300, 0}}},
      {0, 20, -15, {{1500, 2000, 300, 0}, {1800, 2000, 300, 0}, {1800, 2000, 700, 0}, {1500, 2000, 700, 0}, {1500, 2000, 300, 0}},
       {{1500, 2000, 300, 0}, {1500, 2500, 300, 0}, {1500, 2500, 700, 0}, {1500, 2000, 700, 0}, {1500, 2000, 300, 0}}},
      {1, 20, 15, {{1500, 2000, 300, 0}, {1500, 2500, 300, 0}, {1500, 2500, 700, 0}, {1500, 2000, 700, 0}, {1500, 2000, 300, 0}},
       {{1500, 2500, 300, 0}, {1800, 2500, 300, 0}, {1800, 2500, 700, 0}, {1500, 2500, 700, 0}, {1500, 2500, 300, 0}}},
  };
  for (const Case& k : cases) {
    Chart& c = chart3D();
    c.horizontal = k.horizontal, c.rotation = k.rotation, c.elevation = k.elevation;
    view(c);
    thing* front = group();
    thing* sides = group();
    ThingAttr attr = ge->curAttr;
    taSet(attr, TA_FILL_FG, 5);
    taSet(attr, TA_FILL_PAT, 1000);
    ch_create_3D_bar2(ge, &c, nullptr, front, sides, box, attr, 42);
    ASSERT_EQ(memberCount(front), 1);
    ASSERT_EQ(memberCount(sides), 1);
    const thing* face = member(front, 0);
    // Two distinct corners prove that the projection did not collapse, since otherwise the
    // comparison below could hold for equal points.
    EXPECT_NE(points(face)[0].x, points(face)[1].x);
    EXPECT_EQ(points(face), onPage(c, {{1500, 2000, 300, 0}, {1800, 2000, 300, 0}, {1800, 2500, 300, 0}, {1500, 2500, 300, 0},
                                       {1500, 2000, 300, 0}}));
    EXPECT_EQ(face->thingClass, 0);
    EXPECT_EQ(face->attr.w[TA_FILL_PAT], 1000) << "the front keeps its colour";
    const thing* pair = member(sides, 0);
    // The class passed in goes on the pair and both its faces, while the front face keeps class 0.
    EXPECT_EQ(pair->thingClass, 42);
    ASSERT_EQ(memberCount(pair), 2);
    EXPECT_EQ(points(member(pair, 0)), onPage(c, k.side)) << k.horizontal << k.rotation;
    EXPECT_EQ(points(member(pair, 1)), onPage(c, k.cap)) << k.horizontal << k.rotation;
    for (int i = 0; i < 2; i++) {
      EXPECT_EQ(member(pair, i)->thingClass, 42);
      EXPECT_EQ(member(pair, i)->attr.w[TA_FILL_PAT], 500) << "side and cap darkened";
      EXPECT_EQ(member(pair, i)->attr.w[TA_FILL_FG], 5);
    }
    disposeThing(ge, front, 1);
    disposeThing(ge, sides, 1);
  }
}

TEST_F(Series3D, EdgeFacesShadedBySlope) {
  Chart& c = chart3D();
  c.rotation = -20, c.elevation = 15;
  view(c);
  addSeries(c, 0, {1});
  ThingAttr attr = ge->curAttr;
  taSet(attr, TA_FILL_FG, 5);
  taSet(attr, TA_FILL_PAT, 1000);
  // The old drawing: the series' data slot holding one face to be matched.
  thing* old = chartthings::newGroup(ge, ge->curAttr, 32);
  const int at = ch_old_pos(ge, &c, 12, 0);
  // Fills up to and including the wanted position, so that index `at` exists and can be
  // overwritten below.
  for (int i = 0; i <= at; i++) chartthings::appendMember(ge, old, nullptr);
  thing* oldFaces = group();
  thing* oldFace = makeThing(ge, POLYLINE, nullptr);
  // A colour other than the new face's 5 makes it visible when the old face is repainted.
  taSet(oldFace->attr, TA_FILL_FG, 9);
  chartthings::appendMember(ge, oldFaces, oldFace);
  geMembers(old)->members[at] = oldFaces;
  c.oldGroupThing = old;

  // The face's first three page points decide: a first edge steeper than the second
  // (in page y, growing downward) is lit.
  thing* parent = group();
  const std::vector<ChartPoint3> lit = {{1000, 2000, 0, 0}, {1500, 2500, 0, 0}, {1500, 1500, 500, 0}, {1000, 1500, 500, 0},
                                        {1000, 2000, 0, 0}};
  ch_create_3D_edge(ge, &c, parent, lit.data(), int(lit.size()), attr, 0);
  ASSERT_EQ(memberCount(parent), 1);
  EXPECT_EQ(points(member(parent, 0)), onPage(c, lit));
  const std::vector<Point> p = points(member(parent, 0));
  // Both slopes start at point 0. Before the depth shift they are 500/500 = 1 and -500/500 = -1,
  // so the difference is positive and the face keeps its full pattern.
  const double s1 = double(p[1].y - p[0].y) / (p[1].x - p[0].x), s2 = double(p[2].y - p[0].y) / (p[2].x - p[0].x);
  ASSERT_GT(s1 - s2, 0);
  EXPECT_EQ(member(parent, 0)->attr.w[TA_FILL_PAT], 1000);
  EXPECT_EQ(oldFace->attr.w[TA_FILL_PAT], 1000) << "the old face takes the lit look";
  EXPECT_EQ(oldFace->attr.w[TA_FILL_FG], 5);

  // The next face has index 1: the old slot has no such face and stays as it is.
  const std::vector<ChartPoint3> dark = {{1000, 2000, 0, 0}, {1500, 2000, 0, 0}, {1500, 2600, 500, 0}, {1000, 2100, 500, 0},
                                         {1000, 2000, 0, 0}};
  ch_create_3D_edge(ge, &c, parent, dark.data(), int(dark.size()), attr, 0);
  EXPECT_EQ(member(parent, 1)->attr.w[TA_FILL_PAT], 500);
  EXPECT_EQ(oldFace->attr.w[TA_FILL_PAT], 1000);
  // As face 0, the dark face shades the old one in its own colour.
  thing* second = group();
  ch_create_3D_edge(ge, &c, second, dark.data(), int(dark.size()), attr, 0);
  EXPECT_EQ(oldFace->attr.w[TA_FILL_PAT], 500);
  EXPECT_EQ(oldFace->attr.w[TA_FILL_FG], 5) << "its own colour, which the lit face had given it";
  // A short outline is never shaded on a category chart.
  thing* flat = group();
  // Passing 4 leaves out the closing point. The corners are those of the dark face, so only the
  // count keeps the pattern at 1000.
  ch_create_3D_edge(ge, &c, flat, dark.data(), 4, attr, 0);
  EXPECT_EQ(member(flat, 0)->attr.w[TA_FILL_PAT], 1000);

  // A pie's faces are always shaded, the old 3-D slot in the new face's colour.
  c.kind = 0;
  // The position is asked for again because a pie's old faces are sought under slot kind 11 of the
  // last series, not under 12.
  const int at3 = ch_old_pos(ge, &c, 11, c.groupCount - 1);
  thing* pieOld = chartthings::newGroup(ge, ge->curAttr, 32);
  for (int i = 0; i <= at3; i++) chartthings::appendMember(ge, pieOld, nullptr);
  thing* pieFaces = group();
  thing* pieFace = makeThing(ge, POLYLINE, nullptr);
  chartthings::appendMember(ge, pieFaces, pieFace);
  geMembers(pieOld)->members[at3] = pieFaces;
  c.oldGroupThing = pieOld;
  thing* pie = group();
  // This is the outline that stayed lit above, so the halved pattern comes from the chart kind and
  // not from the slope.
  ch_create_3D_edge(ge, &c, pie, lit.data(), int(lit.size()), attr, 0);
  EXPECT_EQ(member(pie, 0)->attr.w[TA_FILL_PAT], 500);
  EXPECT_EQ(pieFace->attr.w[TA_FILL_PAT], 500);
  EXPECT_EQ(pieFace->attr.w[TA_FILL_FG], 5);
  // The chart must not keep pointing at a group that the next line disposes of.
  c.oldGroupThing = nullptr;
  for (thing* t : {old, pieOld, parent, second, flat, pie}) disposeThing(ge, t, 1);
}

}  // namespace
