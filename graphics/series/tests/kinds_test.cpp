// The series of the other chart kinds built whole: pies (angles, start angles,
// negative and null slices, explosion), histograms (classes from the left, negative
// bars, zero-width classes, depth bands, left views) and value-value charts (lines
// back and forth, gaps, substitutes, clipping and clamping, trends that fail, high-low
// figures, series that draw nothing).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chartfixture.h"
#include "series.h"

namespace {

// Slot numbers handed to slot(), with a series index beside them. The series and label slots are
// read at the series' own index. The 3-D slot is read at the index of the last series, groupCount
// - 1, where one group holds the sides or walls of the whole chart.
constexpr int k3DData = 11, kSeriesData = 12, kSeriesLabels = 13;

// Each helper sets up one thing the build reads (kind, fixed scale, series) or reads back geometry
// from a built thing. The drawing itself comes from build(), or from createChart where a test
// wants the error code.
class Kinds : public ChartDoc {
 protected:
  // The chart is added at the end of the list. Tests that call createChart themselves pass
  // ge->chartCount - 1, so they must do so before asking for another chart.
  Chart& chart(int kind) {
    Chart& c = addChart(4000, 3000);
    c.kind = unsigned(kind);
    c.legend.hidden = 1;
    // The x axis's scale as a new axis of the kind takes it: values, histogram classes.
    if (kind == 2 || kind == 3) {
      // The axis already holds data from its first defaults, so that is released before the
      // defaults of the new scale are written over it.
      ch_free_axis_data(ge, &c.xAxes[0]);
      setAxisDefaults(ge, &c, 0, 0, kind == 2 ? 1 : 3);
    }
    return c;
  }
  // Both automatic flags must be cleared for the given ends to hold. With the scale fixed, a test
  // can put a value outside it on purpose, such as 20 on an axis of 0 to 10.
  void fixY(Chart& c, double min, double max) {
    ChartAxis& y = c.yAxes[0];
    y.autoMin = y.autoMax = 0, y.min = min, y.max = max;
  }
  void fixX(Chart& c, double min, double max) {
    ChartAxis& x = c.xAxes[0];
    x.autoMin = x.autoMax = 0, x.min = min, x.max = max;
  }
  // Reads the first path only. A null thing or one without paths gives an empty vector, so missing
  // members can be compared like any other outline.
  static std::vector<Point> points(const thing* t) {
    return t && t->npaths ? std::vector<Point>(t->paths[0].pts, t->paths[0].pts + t->paths[0].npts)
                          : std::vector<Point>{};
  }
  // Angles are in tenths of a degree, 3600 to the full circle. Anything that is not an ellipse
  // gives -1, -1, a pair none of the expected slices uses.
  static std::pair<int, int> angles(const thing* t) {
    const auto* e = t && t->kind == ELLIPSE ? static_cast<const EllData*>(t->data) : nullptr;
    return e ? std::pair{int(e->startAngle), int(e->endAngle)} : std::pair{-1, -1};
  }
  // Each slice is a series of its own with one value. The explosion in percent travels as a second
  // value of the same point, so yCount has to be raised to 2 with it; a negative argument leaves
  // the point with its single value.
  ChartGroup& slice(Chart& c, double v, double explode = -1) {
    ChartGroup& g = addSeries(c, 8, {v});
    if (explode >= 0) g.data[0].yCount = 2, g.data[0].y[1] = explode;
    return g;
  }
  // The y values come first and the x values second, the reverse of how a point is usually
  // written.
  ChartGroup& xy(Chart& c, int type, std::initializer_list<double> ys, std::initializer_list<double> xs) {
    ChartGroup& g = addSeries(c, type, ys, xs);
    return g;
  }
};

TEST_F(Kinds, PieAngles) {
  // Start angles beyond a full turn are reduced, 4500 to 900, while -900 stays negative. For 1, 2,
  // 4 the shares of 3600 are 514.3, 1028.6 and 2057.1; cut to whole numbers they would end at
  // 3599, so the last slice has to be closed at 3600 to leave no gap.
  struct Case {
    int start;
    std::vector<double> values;
    std::vector<std::pair<int, int>> slices;
  } cases[] = {
      {0, {1, 1, 2}, {{0, 900}, {900, 1800}, {1800, 3600}}},
      {4500, {1, 1, 2}, {{900, 1800}, {1800, 2700}, {2700, 4500}}},
      {-900, {1, 1, 2}, {{-900, 0}, {0, 900}, {900, 2700}}},
      {0, {-1, 1, -2}, {{0, 900}, {900, 1800}, {1800, 3600}}},  // by absolute value
      {0, {1, 1, 1}, {{0, 1200}, {1200, 2400}, {2400, 3600}}},
      {0, {1, 2, 4}, {{0, 514}, {514, 1542}, {1542, 3600}}},  // truncated; the last one closes the pie
  };
  for (const Case& k : cases) {
    Chart& c = chart(0);
    c.pieStartAngle = k.start;
    for (double v : k.values) slice(c, v);
    thing* g = build(c);
    ASSERT_NE(g, nullptr);
    for (size_t i = 0; i < k.slices.size(); i++) {
      const thing* s = slot(c, g, kSeriesData, int(i));
      EXPECT_EQ(angles(s), k.slices[i]) << k.start << " slice " << i;
      EXPECT_TRUE(s->flags[3] & F3_ISA_DATGRP);
    }
  }
}

TEST_F(Kinds, PieNullsAndExplosion) {
  Chart& c = chart(0);
  // Point type 4 marks the null. With nullFormat 3 it drops out of the total, so the two others
  // get 1800 each; with nullFormat 0 below, the null's stored value 1 counts and takes half the
  // pie itself.
  slice(c, 1).data[0].pointType = 4;
  slice(c, 1);
  slice(c, 1);
  c.nullFormat = 3;
  thing* g = build(c);
  EXPECT_EQ(slot(c, g, kSeriesData, 0), nullptr) << "a null slice takes no angle while nulls are gaps";
  EXPECT_EQ(angles(slot(c, g, kSeriesData, 1)), (std::pair{0, 1800}));
  Chart& plot = chart(0);
  slice(plot, 1).data[0].pointType = 4;
  slice(plot, 1);
  plot.nullFormat = 0;
  thing* pg = build(plot);
  EXPECT_EQ(angles(slot(plot, pg, kSeriesData, 0)), (std::pair{0, 1800})) << "nulls plot";

  // The whole pie, then the same with one slice exploded by 50: half the diameter.
  Chart& whole = chart(0);
  slice(whole, 1);
  slice(whole, 3);
  const thing* background = slot(whole, build(whole), 0);
  ASSERT_NE(background, nullptr);
  const Extent e = background->extent;
  // The pie is fitted to the shorter side of its background. With m = 2000 the exploded pie has a
  // diameter of 1000, a radius of 500, and a shift of 500 (half the full radius of 1000), so the
  // moved slice still ends within the 2000 square.
  const int32_t m = std::min(e.right - e.left, e.bottom - e.top);
  Chart& ex = chart(0);
  slice(ex, 1, 50);  // 0..900, its middle at 450 (up and to the right)
  slice(ex, 3);
  thing* eg = build(ex);
  // Every slice carries the five-point closed box of the whole ellipse, not of its own sector.
  // That is why the difference of the first two x values is the diameter, and why comparing the
  // first points of two slices gives the shift directly.
  const std::vector<Point> moved = points(slot(ex, eg, kSeriesData, 0));
  const std::vector<Point> still = points(slot(ex, eg, kSeriesData, 1));
  ASSERT_EQ(moved.size(), 5u);
  EXPECT_EQ(still[1].x - still[0].x, m / 2) << "diameter of the pie";
  const int32_t shift = m / 2 / 2;
  EXPECT_EQ(moved[0].x - still[0].x, int32_t(shift * std::cos(M_PI / 4)));
  // The y coordinate grows downward, so moving up is negative. The cast cuts toward zero, and the
  // expected value has to be cut the same way.
  EXPECT_EQ(moved[0].y - still[0].y, int32_t(-shift * std::sin(M_PI / 4)));
  // No value, no pie.
  Chart& none = chart(0);
  // The total is 0, so there is nothing to take a share of.
  slice(none, 0);
  EXPECT_EQ(slot(none, build(none), kSeriesData, 0), nullptr);
}

TEST_F(Kinds, PieLabelsAtTheRim) {
  Chart& c = chart(0);
  slice(c, 1).dataLabelKind = 2;
  slice(c, 3).dataLabelKind = 1;
  c.groups[0].numberFormat.formatKind = 6, c.groups[0].numberFormat.decimals = 0;
  // The second label is placed on the rim by this position; the first keeps its default position
  // and lands outside. The values 1 and 3 give shares of 25% and 75%, so the slices run 0 to 900
  // and 900 to 3600.
  c.groups[1].dataLabelPos = 1;
  thing* g = build(c);
  const thing* first = slot(c, g, kSeriesLabels, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(boxText(first), "25%");
  EXPECT_TRUE(first->flags[3] & F3_ISA_DATLAB);
  const thing* second = slot(c, g, kSeriesLabels, 1);
  const std::vector<Point> p = points(slot(c, g, kSeriesData, 1));
  // Centred on the rim at its middle, 2250: down and to the left.
  const int32_t cx = (p[0].x + p[1].x) / 2, r = (p[1].x - p[0].x) / 2;
  const double mx = (second->extent.left + second->extent.right) / 2.0;
  EXPECT_NEAR(mx, cx - r * std::cos(M_PI / 4), 2);
  // Outside the slice: the first label's box lies beyond the rim at its middle, 450.
  const double fx = (first->extent.left + first->extent.right) / 2.0;
  EXPECT_GT(fx, cx + r * std::cos(M_PI / 4));
}

TEST_F(Kinds, HistogramClasses) {
  for (unsigned horizontal : {0u, 1u}) {
    Chart& c = chart(3);
    c.horizontal = horizontal;
    fixY(c, -10, 10);
    // In a histogram the y value is the bar's height and the x value the width of its class. Each
    // series is one class, here of widths 1, 2 and 1.
    addSeries(c, 2, {5}, {1});
    addSeries(c, 2, {-4}, {2});
    addSeries(c, 2, {7}, {1});
    c.groups[1].dataLabelKind = 1;
    c.groups[1].dataLabelOffsetY = 40;
    thing* g = build(c);
    ASSERT_NE(g, nullptr);
    const int32_t base = ch_get_coord(ge, &c, 1, 0, 0, 0.0);
    // Starts one unit outside the body, so the first class passes the order check even when it
    // begins exactly on the edge.
    int32_t last = horizontal ? c.body[3] + 1 : c.body[0] - 1;
    for (int i = 0; i < 3; i++) {
      const thing* bar = slot(c, g, kSeriesData, i);
      ASSERT_NE(bar, nullptr) << i;
      EXPECT_EQ(bar->kind, RECTANGLE);
      int32_t pos, width;
      ch_get_histo_info(ge, &c, i, &pos, &width);
      // Corners 0 and 2 are opposite: the first lies on the base where the class starts, the other
      // at the value where the class ends. In a horizontal chart the class runs upward, hence pos
      // - width.
      const std::vector<Point> p = points(bar);
      const int32_t v = ch_get_coord(ge, &c, 1, 0, 0, c.groups[i].data[0].y[0]);
      if (horizontal) {
        EXPECT_EQ(p[0], (Point{base, pos}));
        EXPECT_EQ(p[2], (Point{v, pos - width}));
        EXPECT_LT(pos, last) << "classes from the bottom up";
      } else {
        EXPECT_EQ(p[0], (Point{pos, base}));
        EXPECT_EQ(p[2], (Point{pos + width, v}));
        EXPECT_GT(pos, last) << "classes from the left";
      }
      last = pos;
    }
    // The negative bar's label: at its value end, moved toward the base.
    const thing* label = slot(c, g, kSeriesLabels, 1);
    ASSERT_NE(label, nullptr);
    // The bar of -4 lies on the far side of the base, so the positive offset of 40 works the other
    // way than it would for a positive bar: up in a vertical chart, to the right in a horizontal
    // one.
    const int32_t v = ch_get_coord(ge, &c, 1, 0, 0, -4.0);
    if (horizontal) EXPECT_EQ(label->extent.left, v + 40);
    else EXPECT_EQ(label->extent.bottom, v - 40);
  }
}

TEST_F(Kinds, HistogramZeroWidthAndDepth) {
  Chart& c = chart(3);
  fixY(c, 0, 10);
  addSeries(c, 2, {5}, {1});
  addSeries(c, 2, {5}, {0});
  addSeries(c, 0, {5}, {1});  // not a class
  thing* g = build(c);
  EXPECT_NE(slot(c, g, kSeriesData, 0), nullptr);
  EXPECT_EQ(slot(c, g, kSeriesData, 1), nullptr) << "a class of no width draws nothing flat";
  EXPECT_EQ(slot(c, g, kSeriesData, 2), nullptr);

  for (int rotation : {-20, 20}) {
    Chart& d = chart(3);
    d.threeD = 1, d.rightAngle = 1, d.rotation = rotation, d.elevation = 15;
    fixY(d, 0, 10);
    addSeries(d, 2, {5}, {1});
    addSeries(d, 2, {5}, {0});
    // The gap is counted in percent of the block's depth and stands before and behind it, so the
    // depth divides into 25 + 100 + 25 = 150 parts.
    d.zAxes[0].barGap = 25;
    thing* dg = build(d);
    ASSERT_NE(dg, nullptr);
    EXPECT_NE(slot(d, dg, kSeriesData, 1), nullptr) << "in 3-D a class of no width is still a block";
    // Both classes have their sides here, the one of no width included. The thingClass of the
    // first member tells which class is drawn first, and it changes with the sign of the rotation.
    const thing* sides = slot(d, dg, k3DData, d.groupCount - 1);
    ASSERT_EQ(memberCount(sides), 2);
    EXPECT_EQ(member(sides, 0)->thingClass, rotation > 0 ? 1 : 0) << "seen from the left in reverse";
    int32_t front, back;
    get_z_hst_info(ge, &d, &front, &back);
    const double gap = d.bodyDepth * 25.0 / 150;
    EXPECT_EQ(front, int32_t(gap));
    EXPECT_EQ(back, int32_t(d.bodyDepth - gap));
  }
  Chart& band = chart(3);
  // The depth is set by hand without a build to check the rounding: 1000 * 25 / 150 = 166.67 gives
  // 166, and 1000 - 166.67 = 833.33 gives 833.
  band.bodyDepth = 1000;
  band.zAxes[0].barGap = 25;
  int32_t front, back;
  get_z_hst_info(ge, &band, &front, &back);
  EXPECT_EQ(front, 166);
  EXPECT_EQ(back, 833);
}

TEST_F(Kinds, ValValLines) {
  Chart& c = chart(2);
  fixX(c, 0, 10);
  fixY(c, 0, 10);
  // The x values fall from 9 to 1, so a build that sorted its points would be noticed. Points 2
  // and 3 become gaps, which leaves a line of two points and one of three.
  ChartGroup& g = xy(c, 0, {1, 2, 3, 4, 5, 6, 20}, {9, 7, 5, 4, 3, 2, 1});
  g.data[2].pointType = 3;
  g.data[3].pointType = 3;
  g.data[4].pointType = 1;  // substitute
  g.data[4].y[0] = 5;
  g.dataLabelKind = 1;
  g.numberFormat.formatKind = 3;
  thing* t = build(c);
  const thing* lines = slot(c, t, kSeriesData, 0);
  ASSERT_EQ(memberCount(lines), 2) << "two gaps in a row, one break";
  const std::vector<Point> first = points(member(lines, 0)), second = points(member(lines, 1));
  ASSERT_EQ(first.size(), 2u);
  EXPECT_GT(first[0].x, first[1].x) << "drawn backwards along x";
  ASSERT_EQ(second.size(), 3u);
  EXPECT_EQ(second[0].y, ch_get_coord(ge, &c, 1, 0, 0, 0.0)) << "a substitute at 0";
  // The value 20 lies above the scale's end at 10. Its coordinate stays above the body's top,
  // which keeps the slope of the last segment true; the clip does the cutting.
  EXPECT_LT(second[2].y, c.body[1]) << "a point beyond the range is not pulled in";
  EXPECT_NE(member(lines, 1)->clip, nullptr) << "but cut at the body";
  EXPECT_TRUE(lines->flags[3] & F3_ISA_DATGRP);
  const thing* labels = slot(c, t, kSeriesLabels, 0);
  // Seven points less two gaps. The substitute is the third label, drawn at 0 on the line but
  // labelled with its stored 5.
  ASSERT_EQ(memberCount(labels), 5);
  EXPECT_EQ(boxText(member(labels, 2)), "5") << "the substitute shows its own value";

  Chart& tail = chart(2);
  ChartGroup& s = xy(tail, 0, {1, 2, 3}, {1, 2, 3});
  s.data[2].pointType = 3;
  EXPECT_EQ(memberCount(slot(tail, build(tail), kSeriesData, 0)), 1) << "no empty line after a trailing gap";

  // Bars and strata draw nothing in a value-value chart.
  Chart& other = chart(2);
  xy(other, 2, {1, 2}, {1, 2});
  xy(other, 7, {1, 2}, {1, 2});
  thing* og = build(other);
  EXPECT_EQ(slot(other, og, kSeriesData, 0), nullptr);
  EXPECT_EQ(slot(other, og, kSeriesData, 1), nullptr);
  EXPECT_EQ(slot(other, og, kSeriesLabels, 0), nullptr);
}

TEST_F(Kinds, ValValBubblesAndTrends) {
  Chart& c = chart(2);
  fixX(c, 0, 10);
  fixY(c, 0, 10);
  ChartGroup& b = xy(c, 5, {5, 20, 5}, {5, 5, 5});
  // The third point keeps a single value and so gets no bubble. The second, at 20, is moved to the
  // top edge, unlike a line's point, which keeps its true place.
  for (int i = 0; i < 2; i++) b.data[i].yCount = 2, b.data[i].y[1] = 1;
  ChartGroup& t = xy(c, 15, {1, 2, 3, 50}, {1, 2, 3, 4});
  t.trendKind = 0;
  thing* g = build(c);
  const thing* bubbles = slot(c, g, kSeriesData, 0);
  ASSERT_EQ(memberCount(bubbles), 2) << "a bubble needs two values";
  const thing* pulled = member(bubbles, 1);
  EXPECT_EQ((pulled->extent.top + pulled->extent.bottom) / 2, c.body[1]) << "pulled onto the body's edge";
  const thing* trend = slot(c, g, kSeriesData, 1);
  ASSERT_EQ(memberCount(trend), 1);
  EXPECT_EQ(member(trend, 0)->clip, nullptr);
  EXPECT_GT(member(trend, 0)->paths[0].nctl, 0) << "a smooth curve";
  for (const Point& p : points(member(trend, 0))) EXPECT_GE(p.y, c.body[1]) << "clamped into the body";
  // The fit must leave the chart's own data alone, even for the point at 50 that lies outside the
  // body.
  EXPECT_EQ(t.data[3].y[0], 50) << "the points are given back";
  EXPECT_EQ(t.data[0].x[0], 1);

  // An exponential trend over a 0 fails the build with the fit's code; a moving
  // average over the same data draws and leaves the data as they were.
  Chart& bad = chart(2);
  xy(bad, 15, {1, 0, 3}, {1, 2, 3}).trendKind = 3;
  bad.sheet = nullptr;
  // createChart is called directly because its return code is what is tested. After the failure
  // the chart must hold no group.
  EXPECT_EQ(createChart(ge, &bad, ge->chartCount - 1, nullptr, nullptr), 23596);
  EXPECT_EQ(bad.groupThing, nullptr);
  Chart& avg = chart(2);
  ChartGroup& a = xy(avg, 15, {1, 0, 3}, {1, 2, 3});
  a.trendKind = 5, a.trendOrder = 2;
  thing* ag = build(avg);
  EXPECT_NE(slot(avg, ag, kSeriesData, 0), nullptr);
  EXPECT_EQ(a.data[0].pointType, 0u);
  EXPECT_EQ(a.data[1].y[0], 0);
  // A trend without a drawable point fails with 4.
  Chart& empty = chart(2);
  ChartGroup& e = xy(empty, 15, {1, 2}, {1, 2});
  // Both points are gaps, so there is nothing to fit. The code differs from the one a failed fit
  // gives.
  e.data[0].pointType = e.data[1].pointType = 3;
  EXPECT_EQ(createChart(ge, &empty, ge->chartCount - 1, nullptr, nullptr), 4);
}

TEST_F(Kinds, HighLowFigures) {
  struct Case {
    unsigned horizontal, reversed;
  } cases[] = {{0, 0}, {0, 1}, {1, 0}};
  for (const Case& k : cases) {
    Chart& c = chart(2);
    c.horizontal = k.horizontal;
    fixX(c, 0, 10);
    fixY(c, -20, 20);
    c.yAxes[0].reversed = k.reversed;
    ChartGroup& g = xy(c, 9, {10, 10, 5}, {5, 6, 7});
    // The first value is the point's place; the others are offsets from it. 10 with 3 and -2 gives
    // the range 13 to 8, and 1 and -1 give the box's ends 11 and 9.
    setHighLow(g.data[0], {10, 3, -2, 1, -1});
    setHighLow(g.data[1], {10, 3, -2, 1});  // no figure
    setHighLow(g.data[2], {5, 2, -2});
    // Two different colours, so that the box shows which of them it took.
    taSet(g.dataAttr, TA_FILL_FG, 3);
    taSet(g.dataAttr, TA_FILL_BG, 4);
    thing* t = build(c);
    const thing* pair = slot(c, t, kSeriesData, 0);
    // For this series type the line comes first and the figures after it; the tick form at the end
    // of the test has them the other way round.
    ASSERT_EQ(memberCount(pair), 2);
    const thing* line = member(pair, 0);
    const thing* figures = member(pair, 1);
    EXPECT_EQ(memberCount(member(line, 0) ? line : nullptr), 1) << "the line through the points";
    ASSERT_EQ(memberCount(figures), 2) << "four values give no figure";
    const thing* fig = member(figures, 0);
    ASSERT_EQ(memberCount(fig), 4);
    // Along the value axis: the range 13 to 8, the box 9 to 11, whatever the orientation.
    auto along = [&](double v) { return ch_get_coord(ge, &c, 1, 0, 0, v); };
    // The value axis runs along x when the chart is horizontal, so one set of checks serves all
    // three cases. along() already takes the reversed scale into account.
    auto valueOf = [&](const Point& p) { return k.horizontal ? p.x : p.y; };
    const std::vector<Point> range = points(member(fig, 0));
    EXPECT_NEAR(valueOf(range[0]), along(13), 1) << k.horizontal << k.reversed;
    EXPECT_NEAR(valueOf(range[1]), along(8), 1);
    const thing* box = member(fig, 3);
    EXPECT_EQ(box->kind, RECTANGLE);
    const std::vector<Point> bp = points(box);
    EXPECT_NEAR(valueOf(bp[0]), along(9), 1);
    EXPECT_NEAR(valueOf(bp[2]), along(11), 1);
    EXPECT_EQ(box->attr.w[TA_FILL_FG], 4) << "the open below the close: the fill background";
    EXPECT_EQ(box->attr.w[TA_FILL_PAT], 1000);
    EXPECT_EQ(member(figures, 1) ? memberCount(member(figures, 1)) : 0, 3) << "three values: no box";
  }
  // The tick form: the line after the figures, ticks at the two ends with three values.
  Chart& c = chart(2);
  fixX(c, 0, 10);
  fixY(c, -20, 20);
  ChartGroup& g = xy(c, 6, {10}, {5});
  // Offsets 2 and -2 from 10 put the ends at 12 and 8; the right tick is checked at 12 and the
  // left one at 8, each 50 units from the point's x.
  setHighLow(g.data[0], {10, 2, -2});
  thing* t = build(c);
  const thing* pair = slot(c, t, kSeriesData, 0);
  ASSERT_EQ(memberCount(pair), 2);
  const thing* fig = member(member(pair, 0), 0);
  ASSERT_EQ(memberCount(fig), 3);
  const std::vector<Point> right = points(member(fig, 1)), left = points(member(fig, 2));
  const int32_t x = ch_get_coord(ge, &c, 0, 0, 0, 5);
  EXPECT_EQ(right[0], (Point{x + 50, ch_get_coord(ge, &c, 1, 0, 0, 12)}));
  EXPECT_EQ(left[1], (Point{x - 50, ch_get_coord(ge, &c, 1, 0, 0, 8)}));
}

}  // namespace

namespace {

// Pies with depth: slices become polylines here, so angles() does not apply and the tests look at
// the walls.
class Pie3D : public Kinds {
 protected:
  // The walls of a 3-D pie of those values and depth.
  thing* walls(std::initializer_list<double> values, int depthPercent) {
    Chart& c = chart(0);
    c.threeD = 1, c.rotation = 20, c.elevation = 30, c.depthPercent = depthPercent;
    for (double v : values) slice(c, v);
    thing* g = build(c);
    EXPECT_EQ(slot(c, g, kSeriesData, 0)->kind, POLYLINE) << "a slice is its tilted outline";
    return slot(c, g, k3DData, c.groupCount - 1);
  }
  // A null member becomes an empty outline, so comparing two results also compares which walls are
  // absent.
  static std::vector<std::vector<Point>> outlines(const thing* w) {
    std::vector<std::vector<Point>> all;
    for (int i = 0; i < memberCount(w); i++) all.push_back(points(member(w, i)));
    return all;
  }
};

TEST_F(Pie3D, ThicknessAndWalls) {
  const thing* full = walls({1, 1, 2}, 100);
  ASSERT_GT(memberCount(full), 0);
  int visible = 0;
  for (int i = 0; i < memberCount(full); i++) {
    const thing* w = member(full, i);
    // Members may be null, so the count alone says nothing about how many walls are drawn.
    if (!w) continue;
    visible++;
    EXPECT_EQ(w->attr.w[TA_FILL_PAT], 500) << "walls are darkened";
    EXPECT_GE(w->thingClass, 1);
    const std::vector<Point> p = points(w);
    // An outline is n points along the edge, the same n moved by the depth in reverse order, and
    // the first again to close it. With 9 points n is 4: point 4 is point 3 moved, point 7 is
    // point 0 moved, and point 8 equals point 0.
    ASSERT_EQ(p.size() % 2, 1u);
    const size_t n = p.size() / 2;
    EXPECT_EQ(p[n].x - p[n - 1].x, p[2 * n - 1].x - p[0].x) << "the outline moved by the depth";
    EXPECT_EQ(p.back(), p.front());
  }
  EXPECT_GT(visible, 0);
  EXPECT_EQ(outlines(walls({1, 1, 2}, 150)), outlines(full)) << "as thick as at 100";
  const thing* flat = walls({1, 1, 2}, -5);
  for (int i = 0; i < memberCount(flat); i++) EXPECT_EQ(member(flat, i), nullptr) << "no thickness, no wall";
}

TEST_F(Pie3D, HalfASliceDrawnLast) {
  // A slice of half the pie gives up its first and last pieces to a slot of their own,
  // drawn after every other wall.
  const thing* w = walls({1, 1, 2}, 100);
  // Members are drawn in list order, so the last one that is not null is the wall on top. Of 1, 1
  // and 2 the third slice is half of the total 4, and its pieces must end up there.
  int last = -1;
  for (int i = 0; i < memberCount(w); i++)
    if (member(w, i)) last = member(w, i)->thingClass;
  EXPECT_EQ(last, 3);
}

}  // namespace
