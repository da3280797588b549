// Value-value series: lines and curves through the points at their own x values,
// trend lines through the fitted values, bubbles, and the high-low figures that the
// category charts draw as well.
#include <algorithm>
#include <cmath>
#include <vector>

#include "chartthings.h"
#include "gedoc.h"
#include "series.h"

using namespace chartthings;

namespace {

// Draws the series of a chart whose points carry their own x values. createValValData goes through
// the visible series and picks a builder by series type; a builder gathers its shapes in a group,
// puts that into the series' data slot and marks the series as built. Curves are lines smoothed
// afterwards, and trend lines are drawn while the fitted values stand in for the points, which are
// then restored. The high-low builder takes its line drawing as a callback, so that category
// charts can share it; it lifts the drawn line out of the slot and pairs it with the figures.
constexpr int kSeriesData = 12, kSeriesLabels = 13;

// The percent base of the labels: the greatest plotted first value, at least 0.
double labelTotal(GE* ge, Chart* c, ChartGroup& g) {
  const unsigned k = g.dataLabelKind;
  return k == 2 || k == 4 || k == 6 ? ch_get_grp_max(ge, c, &g) : 0;
}

// The page point of a value pair, by the line rule (not clamped) or clamped.
Point pagePoint(GE* ge, Chart* c, const ChartGroup& g, double x, double y, bool clamped) {
  const int32_t px = clamped ? ch_get_coord(ge, c, 0, g.xAxisIndex, 0, x) : ch_get_coord_for_line(ge, c, 0, g.xAxisIndex, x, 0);
  const int32_t py = clamped ? ch_get_coord(ge, c, 1, g.yAxisIndex, 0, y) : ch_get_coord_for_line(ge, c, 1, g.yAxisIndex, y, 0);
  // On a horizontal chart the values run along the page's x, so the two coordinates change places.
  return c->horizontal ? Point{py, px} : Point{px, py};
}

// The polylines of a series through its points, broken at gaps. The trend form
// clamps, draws every point at its value and clips nothing; a moving average reads
// the types as stored after its first point.
int lineOrTrend(GE* ge, Chart* c, int series, bool trend) {
  ChartGroup& g = c->groups[series];
  const int n = g.dataCount;
  thing* marks = newGroup(ge, g.dataAttr, n);
  thing* labels = newGroup(ge, g.dataLabelAttr, n);
  const double total = labelTotal(ge, c, g);
  LineRun run{ge, c, &g.dataAttr, marks, !trend, {}};
  bool drawn = false;
  for (int i = 0; g.data && i < n; i++) {
    ChartDatum& d = g.data[i];
    // `drawn` turns true at the first point kept, so a moving average asks ch_point_type until
    // then and reads the stored type from there on.
    const unsigned type = trend && drawn && g.trendKind == 5 ? d.pointType : ch_point_type(c, d);
    // A skipped point does not close the run, so the line goes straight from its neighbour before
    // to the one after. Types 0, 2, 0 give one line of two points, while 0, 3, 0 break into two
    // runs.
    if (type == 2) continue;
    if (type == 3) {
      run.close();
      continue;
    }
    // Type 1 is plotted at zero, except in the trend form, where y[0] holds the fitted value.
    const double v = type == 1 && !trend ? 0 : d.y[0];
    const Point p = pagePoint(ge, c, g, d.x[0], v, trend);
    run.points.push_back(p);
    drawn = true;
    create_line_dlabel(ge, c, &g, &d, p.x, p.y, 0, total, labels);
  }
  // The last run has no gap after it to end it, so it is closed here.
  if (drawn) run.close();
  store_line_groups(ge, c, series, marks, labels, drawn, true);
  g.built = 1;
  return 0;
}

}  // namespace

int createDataLine_ValVal(GE* ge, Chart* c, ChartAxis*, int series) { return lineOrTrend(ge, c, series, false); }

int createDataCurve_ValVal(GE* ge, Chart* c, ChartAxis* x, int series) {
  createDataLine_ValVal(ge, c, x, series);
  // Smoothing is given only the series, so the line has to be stored before it.
  smooth_series(ge, c, series);
  return 0;
}

int createDataTrendLine_ValVal(GE* ge, Chart* c, ChartAxis*, int series) {
  ChartGroup& g = c->groups[series];
  // A negative count would turn into a huge size_t, hence the floor of 0.
  const size_t n = size_t(std::max(0, int(g.dataCount)));
  // The points are the series' again once the fitted values are drawn.
  std::vector<double> xs(n), ys(n), observed(n);
  std::vector<unsigned> types(n);
  // Saves what the fit may overwrite. Every point must hold at least one x and one y value.
  for (size_t i = 0; g.data && i < n; i++) xs[i] = g.data[i].x[0], ys[i] = g.data[i].y[0], types[i] = g.data[i].pointType;
  const int r = g.data ? bg_compute_trendvals(ge, c, &g, 0, observed.data()) : 0;
  // Without data r is 0 and the drawing runs over no points; after a failed fit nothing is drawn.
  if (r == 0) lineOrTrend(ge, c, series, true);
  // Runs after a failed fit too, since the points may already have been changed. The mask keeps
  // the low three bits of the type, which is room enough for the types 0 to 3 told apart here.
  for (size_t i = 0; g.data && i < n; i++) g.data[i].x[0] = xs[i], g.data[i].y[0] = ys[i], g.data[i].pointType = types[i] & 7;
  if (r == 0) g.built = 1;
  return r;
}

int createDataTrendCurve_ValVal(GE* ge, Chart* c, ChartAxis* x, int series) {
  const int r = createDataTrendLine_ValVal(ge, c, x, series);
  // A moving average keeps its straight segments; only the other kinds of trend are smoothed, and
  // only if the trend line succeeded.
  if (c->groups[series].trendKind == 5) return 0;
  return r ? r : smooth_series(ge, c, series);
}

// y[0] places a bubble and y[1] gives its size, so points with fewer than two y values are passed
// over, as are those without an x or of a type other than 0.
int createDataBubble_ValVal(GE* ge, Chart* c, ChartAxis*, int series) {
  ChartGroup& g = c->groups[series];
  thing* marks = newGroup(ge, g.dataAttr, g.dataCount);
  thing* labels = newGroup(ge, g.dataLabelAttr, g.dataCount);
  double total = 0;
  for (int i = 0; g.data && i < g.dataCount; i++)
    if (ch_point_type(c, g.data[i]) == 0 && g.data[i].yCount > 1) total = std::max(total, g.data[i].y[0]);
  // Only these label kinds use a percent base, as in labelTotal. With values 3, 8 and -2 it is 8;
  // with negative values alone it stays 0.
  if (g.dataLabelKind != 2 && g.dataLabelKind != 4 && g.dataLabelKind != 6) total = 0;
  for (int i = 0; g.data && i < g.dataCount; i++) {
    ChartDatum& d = g.data[i];
    if (ch_point_type(c, d) != 0 || d.yCount <= 1 || d.xCount <= 0) continue;
    const Point p = pagePoint(ge, c, g, d.x[0], d.y[0], true);
    int32_t size = 0;
    getSizeFromAxisVal(ge, c, 1, g.yAxisIndex, d.y[1], &size, series);
    appendMember(ge, marks, create_bg_bubble(ge, p.x, p.y, size, g.dataAttr));
    create_bubble_dlabel(ge, c, &g, &d, p.x, p.y, size, total, labels);
  }
  // Without a bubble the labels have nothing to name, so both groups go and the slots are left
  // alone. The series still counts as built.
  if (membersOf(marks) == 0) {
    disposeThing(ge, marks, 1);
    disposeThing(ge, labels, 1);
  } else {
    // The cleanup returns the group to go on with, so the flags are set on its result. The label
    // group may come back null, which is checked before its flag is set.
    marks = tCleanupGroup(ge, marks);
    marks->flags[3] |= F3_ISA_DATGRP;
    labels = tCleanupGroup(ge, labels);
    if (labels) labels->flags[3] |= F3_ISA_DATLAB;
    putInSlot(ge, c, kSeriesData, series, marks);
    putInSlot(ge, c, kSeriesLabels, series, labels);
  }
  g.built = 1;
  return 0;
}

namespace {

// A point of the figure: `along` mils toward larger values from the anchor, `across`
// mils across (to the right of a vertical chart, down a horizontal one).
Point figurePoint(const Chart* c, bool reversed, Point anchor, int32_t along, int32_t across) {
  const int32_t a = reversed ? -along : along;
  return c->horizontal ? Point{anchor.x + a, anchor.y + across} : Point{anchor.x + across, anchor.y - a};
}

thing* figureLine(GE* ge, const ChartGroup& g, Point a, Point b) {
  ThingAttr attr;
  // Works on a local copy, so the thickness of 1 does not reach the series' own attributes.
  set_data_attr(ge, &attr, &g.dataAttr);
  taSet(attr, TA_THICKNESS, 1);
  const Point p[2] = {a, b};
  return pathThing(ge, LINE, attr, p, 2);
}

}  // namespace

// Builds one figure around the anchor, which stands for y[0]; y[1] to y[4] are turned into
// distances from it. The point must have 3 or 5 y values, which create_hilo_series checks before
// calling.
thing* create_hilo_figure(GE* ge, Chart* c, ChartGroup* g, const ChartDatum* d, Point anchor, int series,
                          HiloForm form) {
  // An axis index out of range counts as an axis that is not reversed.
  const ChartAxis* y = c->yAxes && g->yAxisIndex >= 0 && g->yAxisIndex < c->yAxisCount ? &c->yAxes[g->yAxisIndex] : nullptr;
  const bool rev = y && y->reversed;
  int32_t s[5] = {};
  for (int k = 1; k <= 4; k++) {
    // With three values the second pair repeats the first: k = 3 reads y[1] and k = 4 reads y[2],
    // so the ticks sit at the ends of the stem.
    const int from = d->yCount == 5 ? k : k > 2 ? k - 2 : k;
    getSizeFromAxisVal(ge, c, 1, g->yAxisIndex, d->y[from], &s[k], series);
  }
  auto at = [&](int k, int32_t across) { return figurePoint(c, rev, anchor, s[k], across); };
  thing* fig = newGroup(ge, c->defaultAttr, 4);
  appendMember(ge, fig, figureLine(ge, *g, at(1, 0), at(2, 0)));
  if (form == HiloForm::Ticks) {
    // On a vertical chart the tick for distance 3 points right and the one for distance 4 points
    // left.
    appendMember(ge, fig, figureLine(ge, *g, at(3, 50), at(3, 0)));
    appendMember(ge, fig, figureLine(ge, *g, at(4, 0), at(4, -50)));
  } else {
    if (form == HiloForm::Caps) {
      appendMember(ge, fig, figureLine(ge, *g, at(1, -50), at(1, 50)));
      appendMember(ge, fig, figureLine(ge, *g, at(2, -50), at(2, 50)));
    }
    // Only five values give a box, spanning distances 3 and 4. A form that is neither Ticks nor
    // Caps has just the stem and this box.
    if (d->yCount == 5) {
      ThingAttr attr;
      set_data_attr(ge, &attr, &g->dataAttr);
      taSet(attr, TA_THICKNESS, 1);
      taSet(attr, TA_FILL_TYPE, 5);
      taSet(attr, TA_FILL_PAT, 1000);
      // The swapped colours tell the direction: distances s[3] = 200 and s[4] = -100 swap them,
      // the reverse does not, and neither do equal ones.
      if (s[4] < s[3]) {
        const int32_t fg = attr.w[TA_FILL_FG];
        taSet(attr, TA_FILL_FG, attr.w[TA_FILL_BG]);
        taSet(attr, TA_FILL_BG, fg);
      }
      const Point box[5] = {at(4, -50), at(4, 50), at(3, 50), at(3, -50), at(4, -50)};
      appendMember(ge, fig, pathThing(ge, RECTANGLE, attr, box, 5));
    }
  }
  fig->attr = g->dataAttr;
  calcExtents(ge, fig);
  return fig;
}

// Draws the figures first, then the series' line through `line`, and stores both as one pair. With
// `categories` a point's place is its index, so it needs no x value of its own.
int create_hilo_series(GE* ge, Chart* c, int series, HiloForm form, bool categories, int (*line)(GE*, Chart*, int)) {
  ChartGroup& g = c->groups[series];
  thing* marks = newGroup(ge, g.dataAttr, g.dataCount);
  for (int i = 0; g.data && i < g.dataCount; i++) {
    const ChartDatum& d = g.data[i];
    if (ch_point_type(c, d) != 0 || (d.yCount != 3 && d.yCount != 5) || (!categories && d.xCount <= 0)) continue;
    const Point p = categories ? (c->horizontal ? Point{ch_get_coord(ge, c, 1, g.yAxisIndex, 0, d.y[0]),
                                                        ch_get_coord(ge, c, 0, g.xAxisIndex, 0, i)}
                                                : Point{ch_get_coord(ge, c, 0, g.xAxisIndex, 0, i),
                                                        ch_get_coord(ge, c, 1, g.yAxisIndex, 0, d.y[0])})
                               : pagePoint(ge, c, g, d.x[0], d.y[0], true);
    appendMember(ge, marks, create_hilo_figure(ge, c, &g, &d, p, series, form));
  }
  // Without a figure the line is not drawn either, and the slot stays as it was.
  if (membersOf(marks) == 0) {
    disposeThing(ge, marks, 1);
    g.built = 1;
    return 0;
  }
  const int32_t pattern = g.dataAttr.w[TA_FILL_PAT];
  // The line callback reads the series' own attributes, so the fill pattern is cleared just for
  // that call and put back afterwards.
  g.dataAttr.w[TA_FILL_PAT] = 0;
  line(ge, c, series);
  g.dataAttr.w[TA_FILL_PAT] = pattern;
  thing* lineGroup = slotThing(ge, c, kSeriesData, series);
  if (lineGroup) {
    // The line group moves into the pair: taken out of its slot without disposal.
    GroupData* all = geMembers(c->groupThing);
    const int at = ch_new_pos(ge, c, kSeriesData, series);
    // If the group stayed here as well, it would sit in both the slot and the pair when putInSlot
    // replaces the slot's content.
    if (all && at >= 0 && at < all->count) all->members[at] = nullptr;
  }
  calcExtents(ge, marks);
  thing* pair = newGroup(ge, g.dataAttr, 2);
  // Ticks puts the figures before the line, the other forms after it. The line group may be null
  // if the callback stored nothing.
  if (form == HiloForm::Ticks) {
    if (lineGroup) lineGroup->attr.w[TA_FILL_PAT] = 0;
    appendMember(ge, pair, marks);
    appendMember(ge, pair, lineGroup);
  } else {
    appendMember(ge, pair, lineGroup);
    appendMember(ge, pair, marks);
  }
  pair = tCleanupGroup(ge, pair);
  pair->flags[3] |= F3_ISA_DATGRP;
  putInSlot(ge, c, kSeriesData, series, pair);
  g.built = 1;
  return 0;
}

namespace {

// Fits the line builder to the callback's signature. It ignores its axis, so null will do.
int valValLine(GE* ge, Chart* c, int series) { return createDataLine_ValVal(ge, c, nullptr, series); }

}  // namespace

// All six high-low types come down to two figures: HLco1 and HiLo1 use Ticks, the rest Caps.
int createDataHLco1_ValVal(GE* ge, Chart* c, ChartAxis*, int s) { return create_hilo_series(ge, c, s, HiloForm::Ticks, false, valValLine); }
int createDataHLco2_ValVal(GE* ge, Chart* c, ChartAxis*, int s) { return create_hilo_series(ge, c, s, HiloForm::Caps, false, valValLine); }
int createDataHLco3_ValVal(GE* ge, Chart* c, ChartAxis* x, int s) { return createDataHLco2_ValVal(ge, c, x, s); }
int createDataHiLo1_ValVal(GE* ge, Chart* c, ChartAxis* x, int s) { return createDataHLco1_ValVal(ge, c, x, s); }
int createDataHiLo2_ValVal(GE* ge, Chart* c, ChartAxis* x, int s) { return createDataHLco2_ValVal(ge, c, x, s); }
int createDataHiLo3_ValVal(GE* ge, Chart* c, ChartAxis* x, int s) { return createDataHLco2_ValVal(ge, c, x, s); }

int createValValData(GE* ge, Chart* c) {
  // Goes from the last series to the first. Hidden ones are passed over without being marked as
  // built.
  for (int i = c->groupCount - 1; c->groups && i >= 0; i--) {
    ChartGroup& g = c->groups[i];
    if (g.hidden) continue;
    // Stays null when the index names no axis; the builders here either ignore the axis or just
    // pass it on.
    ChartAxis* x = c->xAxes && g.xAxisIndex >= 0 && g.xAxisIndex < c->xAxisCount ? &c->xAxes[g.xAxisIndex] : nullptr;
    int r = 0;
    switch (g.seriesType) {
      case 0: r = createDataLine_ValVal(ge, c, x, i); break;
      case 1: r = createDataCurve_ValVal(ge, c, x, i); break;
      case 5: r = createDataBubble_ValVal(ge, c, x, i); break;
      case 6: r = createDataHLco1_ValVal(ge, c, x, i); break;
      case 9: r = createDataHLco2_ValVal(ge, c, x, i); break;
      case 16: r = createDataHLco3_ValVal(ge, c, x, i); break;
      case 13: r = createDataHiLo1_ValVal(ge, c, x, i); break;
      case 14: r = createDataHiLo2_ValVal(ge, c, x, i); break;
      case 17: r = createDataHiLo3_ValVal(ge, c, x, i); break;
      case 15: r = createDataTrendCurve_ValVal(ge, c, x, i); break;
      default: break;  // bars, strata and pies draw nothing here
    }
    // The first failure ends the walk, so the series with lower indexes are not drawn.
    if (r) return r;
  }
  return 0;
}
