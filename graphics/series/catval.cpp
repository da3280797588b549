// Category-value series: lines and curves through the points (broken at gaps,
// joined across spans), bars side by side in each category, league bars, stacks of
// segments from the zero line, and bubbles, each series with its data labels.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "chartthings.h"
#include "gedoc.h"
#include "series.h"

using namespace chartthings;

namespace {

// Slot 12 takes a series' marks and slot 13 its labels. The 3-D bar functions also put side faces
// in slot 11.
constexpr int kSeriesData = 12, kSeriesLabels = 13;

// A series that names no valid axis gives null here. The bar functions test for that and draw
// nothing, while the trend line takes a missing value axis as one without limits.
ChartAxis* xAxisOf(Chart* c, const ChartGroup& g) {
  return c->xAxes && g.xAxisIndex >= 0 && g.xAxisIndex < c->xAxisCount ? &c->xAxes[g.xAxisIndex] : nullptr;
}
ChartAxis* yAxisOf(Chart* c, const ChartGroup& g) {
  return c->yAxes && g.yAxisIndex >= 0 && g.yAxisIndex < c->yAxisCount ? &c->yAxes[g.yAxisIndex] : nullptr;
}

double labelTotal(GE* ge, Chart* c, ChartGroup& g) { return ch_get_grp_max(ge, c, &g); }

// Stores a series' groups: the marks (flagged, unless lines) and the labels, an empty
// label group as null. An empty mark group stores nothing and both go.
void storeSeries(GE* ge, Chart* c, int series, thing* marks, thing* labels, bool dataFlag) {
  // The labels are disposed of with the marks, because neither group has been put in a slot yet
  // and nothing else would free them.
  if (membersOf(marks) == 0) {
    disposeThing(ge, marks, 1);
    disposeThing(ge, labels, 1);
    return;
  }
  marks = tCleanupGroup(ge, marks);
  if (dataFlag) marks->flags[3] |= F3_ISA_DATGRP;
  labels = tCleanupGroup(ge, labels);
  if (labels) labels->flags[3] |= F3_ISA_DATLAB;
  putInSlot(ge, c, kSeriesData, series, marks);
  putInSlot(ge, c, kSeriesLabels, series, labels);
}

// The bars of a category: width and offset of the counter's place, the slot start.
struct BarPlace {
  int32_t width, offset;
};
// Works in hundredths of a bar's width: `A` places of 100 each, a gap `G` at both ends, and `O`
// taken off for each overlap between neighbours. With A = 2, G = 50, O = 20 and W = 840 the total
// is 280, so a bar is 300 wide. Place k = 0 starts at 150 + 240 = 390 and k = 1 at 150, and the
// bars end 150 short of the slot's end.
BarPlace barPlace(const ChartAxis& x, int32_t k) {
  const int A = x.barSeriesCount + x.stackCount;
  const int G = int(x.barGap), O = int(x.barOverlap);
  const double W = x.majorSpacing;
  const double total = 100.0 * A + 2 * G - (A - 1) * O;
  if (total == 0) return {0, 0};
  // The zero test above keeps this division defined. The width is cut to whole units before the
  // offset is worked out from it, so that neighbours step by the width really drawn.
  const int32_t C = int32_t(W * 100 / total);
  // The count runs backwards: k = 0 gets the last place in the slot and k = A - 1 the first. The
  // series are built from the highest index down, so they end up standing in index order.
  return {C, int32_t(G * W / total + (A - (k + 1)) * (C - O * C / 100.0))};
}
// The bar's near and far edges along the category axis in category i.
void barEdges(GE* ge, Chart* c, const ChartGroup& g, const BarPlace& bp, int i, int32_t* start, int32_t* end) {
  const ChartAxis* x = xAxisOf(c, g);
  // A category's slot reaches half a unit to either side of its number. Horizontal charts measure
  // from the i + 0.5 edge and vertical ones from i - 0.5.
  const int32_t slot = ch_get_coord(ge, c, 0, g.xAxisIndex, 0, c->horizontal ? i + 0.5 : i - 0.5);
  // On a reversed axis the bar is laid out toward smaller coordinates, so `end` is then less than
  // `start`. Code that needs the smaller edge has to sort the two itself.
  if (x && x->reversed) *start = slot - bp.offset, *end = slot - bp.offset - bp.width;
  else *start = slot + bp.offset, *end = slot + bp.offset + bp.width;
}

// Bars grow from the value where the category axis crosses, unless that axis is placed at an end
// of the value axis: position 0 takes the minimum and position 1 the maximum.
int32_t barBase(GE* ge, Chart* c, const ChartGroup& g) {
  const ChartAxis* x = xAxisOf(c, g);
  const ChartAxis* y = yAxisOf(c, g);
  double base = x ? x->crossValue : 0;
  if (x && y && x->position == 0) base = y->min;
  else if (x && y && x->position == 1) base = y->max;
  return ch_get_coord(ge, c, 1, g.yAxisIndex, 0, base);
}

// Each plotted point's bar edges in its category and its value's coordinate.
template <typename Bar>
void forEachBar(GE* ge, Chart* c, ChartGroup& g, const BarPlace& bp, Bar bar) {
  for (int i = 0; g.data && i < g.dataCount; i++) {
    ChartDatum& d = g.data[i];
    // Only points of type 0 get a bar. The others leave their category empty, and since edges come
    // from the index `i`, later bars do not move up to fill it.
    if (ch_point_type(c, d) != 0) continue;
    int32_t start, end;
    barEdges(ge, c, g, bp, i, &start, &end);
    bar(d, start, end, ch_get_coord(ge, c, 1, g.yAxisIndex, 0, d.y[0]));
  }
}

// A bar's label: at its value end moved toward the base, across at the bar's middle.
void barLabel(GE* ge, Chart* c, ChartGroup& g, ChartDatum& d, int32_t start, int32_t width, int32_t base,
              int32_t value, double total, thing* labels, int style) {
  if (g.dataLabelKind == 0) return;
  const ChartAxis* x = xAxisOf(c, g);
  const bool rev = x && x->reversed;
  const int32_t lx = get_x_dat_lab_offset(ge, &g, &d), ly = get_y_dat_lab_offset(ge, &g, &d);
  // The shift goes toward the base on the page, whichever side the bar lies on. With base 500,
  // value 300 and an offset of 20, the label is anchored at 320; with value 700 it is anchored at
  // 680.
  const int32_t toBase = base > value ? ly : base < value ? -ly : 0;
  const int32_t along = value + toBase;
  // The middle is counted from `start`, in the direction in which barEdges laid the bar out, hence
  // the minus sign on a reversed axis.
  const int32_t half = width / 2;
  int32_t across;
  if (!c->horizontal) across = rev ? start - half - lx : start + half + lx;
  else across = rev ? start - half + lx : start + half - lx;
  const int32_t ax = c->horizontal ? along : across, ay = c->horizontal ? across : along;
  thing* t = create_bg_lab(ge, ax, ay, total, &d, &g, c);
  if (!t) return;
  // create_bg_lab leaves the label roughly at its anchor. Its real extents are read here to work
  // out the final shift, since its height is not known before it is made.
  const int32_t h = t->extent.bottom - t->extent.top;
  int32_t dy;
  // Horizontal bars centre the label on the anchor. For style 0 the label's near edge stops one
  // label height beyond the anchor, above it for values from zero up and below it for negative
  // ones: with ay = 500 and a height of 20, the bottom lands at 480 or the top at 520. Other
  // styles set the bottom on the anchor itself.
  if (c->horizontal) dy = int32_t(ay - (t->extent.top + t->extent.bottom) / 2.0);
  else if (style == 0) dy = d.y[0] >= 0 ? ay - h - t->extent.bottom : ay + h - t->extent.top;
  else dy = ay - t->extent.bottom;
  shiftThing(ge, t, justify(t, g.dataLabelPos, ax), dy);
  appendMember(ge, labels, t);
}

using BarMaker = thing* (*)(GE* ge, Chart* c, ChartGroup& g, int32_t start, int32_t end, int32_t base,
                            int32_t value, int32_t width);

// The makers share one signature so that barSeries can take any of them. A horizontal chart gives
// the same four edges with the x and y pairs exchanged, because the value then runs along x.
thing* plainBar(GE* ge, Chart* c, ChartGroup& g, int32_t start, int32_t end, int32_t base, int32_t value, int32_t) {
  return c->horizontal ? create_bg_bar(ge, base, start, value, end, g.dataAttr)
                       : create_bg_bar(ge, start, base, end, value, g.dataAttr);
}
thing* customBar(GE* ge, Chart* c, ChartGroup& g, int32_t start, int32_t end, int32_t base, int32_t value, int32_t) {
  return c->horizontal ? create_bg_cbar(ge, base, start, value, end, g.pictureName, 0, 1)
                       : create_bg_cbar(ge, start, base, end, value, g.pictureName, 0, 0);
}
// Differs from customBar in the `stacked` argument alone, which makes create_bg_cbar repeat the
// picture along the bar instead of stretching one copy.
thing* stackedCustomBar(GE* ge, Chart* c, ChartGroup& g, int32_t start, int32_t end, int32_t base, int32_t value,
                        int32_t) {
  return c->horizontal ? create_bg_cbar(ge, base, start, value, end, g.pictureName, 1, 1)
                       : create_bg_cbar(ge, start, base, end, value, g.pictureName, 1, 0);
}
thing* leagueBar(GE* ge, Chart* c, ChartGroup& g, int32_t start, int32_t end, int32_t base, int32_t value,
                 int32_t width) {
  const ChartAxis* x = xAxisOf(c, g);
  const int rev = x && x->reversed ? 1 : 0;
  // create_bg_lbar lays its shape from the first edge toward larger coordinates, so the edges are
  // sorted here; on a reversed axis `start` is the larger one.
  const int32_t lo = std::min(start, end), hi = std::max(start, end);
  if (!c->horizontal) return create_bg_lbar(ge, c, lo, base, hi, value, width, g.dataAttr, rev);
  return rev ? create_bg_lbar(ge, c, value, lo, base, hi, width, g.dataAttr, rev)
             : create_bg_lbar(ge, c, base, lo, value, hi, width, g.dataAttr, rev);
}

// Shared by the side-by-side bar types, which differ in the maker and the label style. barLabel
// tells only style 0 from the rest, so styles 1 and 2 place labels alike.
int barSeries(GE* ge, Chart* c, int series, int32_t* counter, BarMaker make, int labelStyle) {
  ChartGroup& g = c->groups[series];
  const ChartAxis* x = xAxisOf(c, g);
  // A group that returns here has not advanced the counter, so it uses up no place in the
  // category.
  if (g.built || !x || !yAxisOf(c, g)) return 0;
  const BarPlace bp = barPlace(*x, *counter);
  thing* marks = newGroup(ge, g.dataAttr, g.dataCount);
  thing* labels = newGroup(ge, g.dataLabelAttr, g.dataCount);
  const int32_t base = barBase(ge, c, g);
  const double total = labelTotal(ge, c, g);
  forEachBar(ge, c, g, bp, [&](ChartDatum& d, int32_t start, int32_t end, int32_t value) {
    appendMember(ge, marks, make(ge, c, g, start, end, base, value, bp.width));
    barLabel(ge, c, g, d, start, bp.width, base, value, total, labels, labelStyle);
  });
  storeSeries(ge, c, series, marks, labels, true);
  // The place is used up even when no point was plotted and storeSeries threw the groups away. The
  // widths were shared out among all the series of the axis, so the others must keep their places.
  ++*counter;
  g.built = 1;
  return 0;
}

}  // namespace

// Clears every group's `built` mark and returns one zeroed counter for each x axis index, which
// the caller must release with gfree. `highest` starts at 0, so there is at least one counter even
// if no group names an axis. Null means the allocation failed.
int32_t* create_x_list(GE* ge, Chart* c) {
  int highest = 0;
  for (int i = 0; i < c->groupCount; i++) {
    c->groups[i].built = 0;
    highest = std::max(highest, int(c->groups[i].xAxisIndex));
  }
  auto* list = static_cast<int32_t*>(gloc(ge, sizeof(int32_t) * size_t(highest + 1)));
  if (list) std::memset(list, 0, sizeof(int32_t) * size_t(highest + 1));
  return list;
}

// Collects points into a run and lets LineRun turn each run into marks. Type 2 points are passed
// over, so the line joins their neighbours; type 3 ends the run. Points of types 0, 2, 0, 3, 0
// give a line from the first to the third and a new run at the fifth.
int createDataLine_CatVal(GE* ge, Chart* c, int series) {
  ChartGroup& g = c->groups[series];
  const int n = g.dataCount;
  thing* marks = newGroup(ge, g.dataAttr, n);
  thing* labels = newGroup(ge, g.dataLabelAttr, n);
  const int onBoundary = is_pure_cat_axis(ge, c);
  const double total = labelTotal(ge, c, g);
  LineRun run{ge, c, &g.dataAttr, marks, true, {}};
  bool drawn = false;
  for (int i = 0; g.data && i < n; i++) {
    ChartDatum& d = g.data[i];
    const unsigned type = ch_point_type(c, d);
    if (type == 2) continue;
    if (type == 3) {
      run.close();
      continue;
    }
    // A point of a type other than 0, 2 or 3 is plotted at zero, not left out.
    const double v = type == 0 ? d.y[0] : 0;
    // The category coordinate takes account of whether the points sit on the category boundaries;
    // the value coordinate has no such choice and passes 0.
    const int32_t cx = ch_get_coord_for_line(ge, c, 0, g.xAxisIndex, i, onBoundary);
    const int32_t vy = ch_get_coord_for_line(ge, c, 1, g.yAxisIndex, v, 0);
    const Point p = c->horizontal ? Point{vy, cx} : Point{cx, vy};
    run.points.push_back(p);
    drawn = true;
    create_line_dlabel(ge, c, &g, &d, p.x, p.y, 0, total, labels);
  }
  // A series without points is still closed and stored as if drawn, unlike one whose points were
  // all skipped.
  if (drawn || n == 0) run.close();
  store_line_groups(ge, c, series, marks, labels, drawn || n == 0, false);
  g.built = 1;
  return 0;
}

// The line has to be built and stored first: smooth_series is given only the series' index and so
// works from what the chart already holds.
int createDataCurve_CatVal(GE* ge, Chart* c, int series) {
  createDataLine_CatVal(ge, c, series);
  smooth_series(ge, c, series);
  return 0;
}

int createDataBar_CatVal(GE* ge, Chart* c, int series, int32_t* counter) {
  return barSeries(ge, c, series, counter, plainBar, 0);
}
int createDataCBar_CatVal(GE* ge, Chart* c, int series, int32_t* counter) {
  return barSeries(ge, c, series, counter, customBar, 1);
}
int createDataStackedCBar_CatVal(GE* ge, Chart* c, int series, int32_t* counter) {
  return barSeries(ge, c, series, counter, stackedCustomBar, 2);
}
int createDataLBar_CatVal(GE* ge, Chart* c, int series, int32_t* counter) {
  return barSeries(ge, c, series, counter, leagueBar, 2);
}

// Returns the document's own object, not a copy, so callers must not change or dispose of it. Null
// means no name or no match. If two objects share a name, the first in the list wins.
thing* extractUDOThing(GE* ge, const char* name) {
  if (!name) return nullptr;
  uint16_t wide[1025];
  int n = 0;
  // Stored names are 16-bit, so each byte is widened with its sign: 0xE9 becomes 0xFFE9, not
  // 0x00E9. Only the first 1024 bytes of a name take part, which keeps the writes inside `wide`.
  for (; name[n] && n < 1024; n++) wide[n] = uint16_t(int16_t(static_cast<signed char>(name[n])));
  for (int i = 0; ge->udos && i < ge->udoCount; i++) {
    const UserObject& u = ge->udos[i];
    if (u.nameLength == n && u.name && std::equal(wide, wide + n, u.name)) return u.obj;
  }
  return nullptr;
}

namespace {

// Every point of a thing (and its members) taken from its extents' box onto a box
// of w by h from the origin; a negative size mirrors along that axis.
void scalePoints(GE* ge, thing* t, const Extent& from, double fx, double fy) {
  if (!t) return;
  for (int k = 0; k < t->npaths; k++)
    for (int i = 0; i < t->paths[k].npts; i++) {
      Point& p = t->paths[k].pts[i];
      // Members are measured from the whole picture's box, not from their own, so they keep their
      // places relative to each other.
      p = {int32_t((p.x - from.left) * fx), int32_t((p.y - from.top) * fy)};
    }
  if (GroupData* g = geMembers(t))
    for (int i = 0; i < g->count; i++) scalePoints(ge, g->members[i], from, fx, fy);
  // The members have been scaled by now, so a group's extents are taken from their new positions.
  calcExtents(ge, t);
}

}  // namespace

// Gives a scaled copy that lies at the origin, or on the negative side of it for a negative size.
// The caller moves it into place using the copy's extents, and owns it. Null means the copy could
// not be made.
thing* ch_picture_copy(GE* ge, const thing* picture, int32_t w, int32_t h) {
  thing* t = tCopy(ge, picture, 1, 1, 0, 1);
  if (!t) return nullptr;
  t->flags[0] &= uint8_t(~F0_SELECTED);
  // Marks the copy as a unit, which answers for its attributes itself instead of through its
  // members.
  t->flags[1] |= F1_TOP_ATTR;
  const Extent e = t->extent;
  // Extents include both end coordinates, hence the + 1: a picture from 0 to 99 is 100 wide, and
  // asking for 200 scales it by exactly 2. The + 1 also keeps a picture of no width from dividing
  // by zero.
  scalePoints(ge, t, e, double(w) / (std::abs(e.right - e.left) + 1), double(h) / (std::abs(e.bottom - e.top) + 1));
  return t;
}

// (x1, y1) is the base corner and (x2, y2) the value corner, so their order carries the bar's
// direction. With no picture of that name, a plain bar in the current attributes takes its place.
thing* create_bg_cbar(GE* ge, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const char* name, int stacked,
                      int horizontal) {
  const thing* picture = extractUDOThing(ge, name);
  if (!picture) return create_bg_bar(ge, x1, y1, x2, y2, ge->curAttr);
  const int32_t w = std::abs(x2 - x1) + 1, h = std::abs(y2 - y1) + 1;
  // Worked along the bar: `across` its width, `length` from the base toward the value.
  const bool back = horizontal ? x2 < x1 : y2 >= y1;  // the bar runs left, or down
  const int32_t across = horizontal ? h : w, length = horizontal ? w : h;
  const int32_t side = horizontal ? std::min(y1, y2) : std::min(x1, x2), base = horizontal ? x1 : y1;
  // A copy of `along` mils put with its near end `from` mils from the base.
  auto place = [&](int32_t along, int32_t from) -> thing* {
    // A bar that runs left or down gets a negative length, which mirrors the picture so that its
    // foot still stands on the base.
    const int32_t signedAlong = back ? -along : along;
    thing* t = horizontal ? ch_picture_copy(ge, picture, signedAlong, across) : ch_picture_copy(ge, picture, across, signedAlong);
    if (!t) return nullptr;
    // The copy is placed by its measured extents, since scaling cuts coordinates to whole units
    // and mirroring puts it on the other side of the origin.
    const Extent& e = t->extent;
    if (horizontal) {
      const int32_t nearEnd = back ? base - from : base + from;
      shiftThing(ge, t, back ? nearEnd - e.right : nearEnd - e.left, side - e.top);
    } else {
      const int32_t nearEnd = back ? base + from : base - from;
      shiftThing(ge, t, side - e.left, back ? nearEnd - e.top : nearEnd - e.bottom);
    }
    return t;
  };
  if (!stacked) return place(length, 0);
  // Tiles of the first member's shape along the bar, the last one stretched or squeezed.
  const thing* first = picture;
  // The first member gives only the tile's proportions; `place` still copies the whole picture for
  // each tile.
  if (const GroupData* g = geMembers(picture); g && g->count > 0 && g->members[0]) first = g->members[0];
  const double tw = std::abs(horizontal ? first->extent.bottom - first->extent.top : first->extent.right - first->extent.left) + 1;
  const double th = std::abs(horizontal ? first->extent.right - first->extent.left : first->extent.bottom - first->extent.top) + 1;
  // The tile's length that keeps the proportions once its width is stretched to the bar's. A
  // member 50 across and 20 along, on a bar 100 wide, gives tiles of 40.
  const double tile = th * (across / tw);
  // One tile fewer than would fit, so that the last one absorbs the remainder. With tiles of 40, a
  // length of 190 gives trunc(3.75) = 3 full tiles and a last one of 70 starting at 120. A length
  // of 30 gives no full tile and one squeezed to 30.
  const int full = length < tile ? 0 : int(std::trunc(length / tile - 1));
  thing* group = newGroup(ge, picture->attr, full + 1);
  // Each start is worked out from `k` and the uncut tile length, so rounding does not add up along
  // the bar.
  for (int k = 0; k < full; k++) appendMember(ge, group, place(int32_t(tile), int32_t(k * tile)));
  appendMember(ge, group, place(int32_t(length - full * tile), int32_t(full * tile)));
  if (group) {
    group->flags[2] &= uint8_t(~F2_CHART_PART);
    group->flags[1] |= F1_TOP_ATTR;
    calcExtents(ge, group);
  }
  return group;
}

// The width comes from `C` alone; of the far corner only the coordinate along the bar is read, as
// the value. The edge given first must therefore be the smaller one.
thing* create_bg_lbar(GE* ge, Chart* c, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t C,
                      const ThingAttr& attr, int reversed) {
  // Worked as a vertical bar: across from a to a + C, along from the base b to the value v.
  const bool across = c->horizontal != 0;  // the bar runs along x
  (void)reversed;  // the caller's order already points the shape from base to value
  const int32_t a = across ? y1 : x1, b = across ? x1 : y1, v = across ? x2 : y2;
  const int32_t h = C / 2, xl = a, xr = a + C, xc = a + h;
  const int32_t s = v <= b ? 1 : -1;  // +1: the value end lies toward smaller coordinates
  // Never negative, because `s` has the sign of the direction. A value equal to the base gives L =
  // 0 and a triangle shrunk to a point.
  const int32_t L = (b - v) * s;
  auto P = [&](int32_t u, int32_t w) { return across ? Point{w, u} : Point{u, w}; };  // across, along
  thing* body = nullptr;
  thing* cap;
  // A bar longer than its width gets a body, notched at the value end and pointed at the base, and
  // a diamond cap that fills the notch. With a = 0, C = 20, b = 100 and v = 0, the cap has its
  // corners at (10, 0), (20, 10), (10, 20) and (0, 10), and the body's notch reaches down to (10,
  // 20).
  if (L > C) {
    const Point bp[7] = {P(xl, v + s * h), P(xc, v + s * C), P(xr, v + s * h), P(xr, b - s * h), P(xc, b),
                         P(xl, b - s * h), P(xl, v + s * h)};
    body = pathThing(ge, POLYLINE, attr, bp, 7);
    const Point cp[5] = {P(xc, v), P(xr, v + s * h), P(xc, v + s * C), P(xl, v + s * h), P(xc, v)};
    cap = pathThing(ge, POLYLINE, attr, cp, 5);
  } else if (L > h) {
    // Too short for a body: the diamond itself is cut off at the base line. With C = 20, h = 10
    // and L = 15, the cut runs from 5 to 15 across the bar.
    const Point cp[6] = {P(xc, v), P(xr, v + s * h), P(xr + h - L, b), P(xl - h + L, b), P(xl, v + s * h), P(xc, v)};
    cap = pathThing(ge, POLYLINE, attr, cp, 6);
  } else {
    // Shorter still, only the diamond's tip is left, a triangle whose base reaches L to either
    // side of the middle.
    const Point cp[4] = {P(xc, v), P(xc + L, b), P(xc - L, b), P(xc, v)};
    cap = pathThing(ge, POLYLINE, attr, cp, 4);
  }
  thing* group = newGroup(ge, attr, 2);
  appendMember(ge, group, body);
  appendMember(ge, group, cap);
  if (group) calcExtents(ge, group);
  return group;
}

// The first call for any member builds the whole stack. Later calls for the same stack find the
// leader marked as built and return without using another place.
int createDataStackedBar_CatVal(GE* ge, Chart* c, int series, int32_t* counter) {
  const ChartGroup& me = c->groups[series];
  auto member = [&](int i) {
    const ChartGroup& g = c->groups[i];
    return (g.seriesType == 10 || g.seriesType == 12 || g.seriesType == 18) && g.stackKey == me.stackKey &&
           g.xAxisIndex == me.xAxisIndex;
  };
  int leader = -1, most = 0;
  // The loop runs to the end without stopping, so the leader is the member with the highest index.
  // Its axes and place serve the whole stack.
  for (int i = 0; i < c->groupCount; i++)
    if (member(i)) leader = i, most = std::max(most, int(c->groups[i].dataCount));
  if (leader < 0 || c->groups[leader].built) return 0;
  ChartGroup& lead = c->groups[leader];
  const ChartAxis* x = xAxisOf(c, lead);
  if (!x || !yAxisOf(c, lead)) return 0;
  std::vector<thing*> marks(static_cast<size_t>(c->groupCount), nullptr), labels(marks);
  double total = 0;
  for (int i = c->groupCount - 1; i >= 0; i--) {
    if (!member(i)) continue;
    ChartGroup& g = c->groups[i];
    marks[size_t(i)] = newGroup(ge, g.dataAttr, g.dataCount);
    labels[size_t(i)] = newGroup(ge, g.dataLabelAttr, g.dataCount);
    total = std::max(total, ch_get_grp_max(ge, c, &g));
  }
  const BarPlace bp = barPlace(*x, *counter);
  const int32_t lo = c->horizontal ? c->body[0] : c->body[1], hi = c->horizontal ? c->body[2] : c->body[3];
  for (int j = 0; j < most; j++) {
    int32_t start, end;
    barEdges(ge, c, lead, bp, j, &start, &end);
    const int32_t z0 = ch_get_coord(ge, c, 1, lead.yAxisIndex, 0, 0.0);
    // Positive and negative values pile up separately, each from the zero line. With zero at 500
    // and 10 to the unit, values 3, -2 and 4 give 500 to 470, 500 to 520 and 470 to 430.
    int32_t up = z0, down = z0;
    for (int i = c->groupCount - 1; i >= 0; i--) {
      if (!member(i)) continue;
      ChartGroup& g = c->groups[i];
      if (g.built || j >= g.dataCount || !g.data || ch_point_type(c, g.data[j]) != 0) continue;
      ChartDatum& d = g.data[j];
      const bool percent = g.seriesType == 18;
      // A percent stack plots each value's share of its category's total: 3 out of 12 becomes 25.
      // A total of zero plots as 0 and avoids the division.
      double value = percent ? (d.stackTotal != 0 ? 100 * d.y[0] / d.stackTotal : 0) : d.y[0];
      if (c->horizontal && i != c->groupCount - 1 && !percent)
        if (const ChartAxis* y = yAxisOf(c, g)) value += y->min;
      const int32_t v = ch_get_coord(ge, c, 1, lead.yAxisIndex, 0, value);
      int32_t& from = value >= 0 ? up : down;
      // `v` is measured from the zero line, so it is moved by what the pile has already grown.
      // Clamping to the plot body also stops the pile there: further segments of the same sign
      // collapse onto the edge.
      const int32_t to = std::clamp(v + (from - z0), lo, hi);
      thing* bar = c->horizontal ? create_bg_bar(ge, from, start, to, end, g.dataAttr)
                                 : create_bg_bar(ge, start, from, end, to, g.dataAttr);
      appendMember(ge, marks[size_t(i)], bar);
      if (g.dataLabelKind) {
        // The label at the segment's middle, moved toward the segment's start.
        const int32_t ly = get_y_dat_lab_offset(ge, &g, &d), lx = get_x_dat_lab_offset(ge, &g, &d);
        const int32_t mid = (from + to) / 2 + (from > to ? ly : from < to ? -ly : 0);
        const bool rev = x->reversed;
        const int32_t half = bp.width / 2;
        const int32_t across = !c->horizontal ? (rev ? start - half - lx : start + half + lx)
                                              : (rev ? start - half + lx : start + half - lx);
        const int32_t ax = c->horizontal ? mid : across, ay = c->horizontal ? across : mid;
        if (thing* t = create_bg_lab(ge, ax, ay, percent ? d.stackTotal : total, &d, &g, c)) {
          shiftThing(ge, t, justify(t, g.dataLabelPos, ax), int32_t(ay - (t->extent.top + t->extent.bottom) / 2.0));
          appendMember(ge, labels[size_t(i)], t);
        }
      }
      // `from` refers to `up` or `down`, so this moves the pile's end for the next member. It has
      // to come after the label, which still needs the segment's start.
      from = to;
    }
  }
  for (int i = 0; i < c->groupCount; i++) {
    if (!member(i)) continue;
    thing* m = tCleanupGroup(ge, marks[size_t(i)]);
    // Cleaning up can leave no group at all, so the flags are set only on one that remains.
    if (m) m->flags[3] |= F3_ISA_DATGRP;
    thing* l = tCleanupGroup(ge, labels[size_t(i)]);
    if (l) l->flags[3] |= F3_ISA_DATLAB;
    putInSlot(ge, c, kSeriesData, i, m);
    putInSlot(ge, c, kSeriesLabels, i, l);
    // Every member is marked, so the calls still to come for the other series of the stack draw
    // nothing more.
    c->groups[i].built = 1;
  }
  // The stack as a whole takes one place, in keeping with barPlace, which adds one place per stack
  // to the bar series.
  ++*counter;
  return 0;
}

// Each point needs two values: the first places the bubble on the value axis and the second gives
// its size. Points with fewer are left out of both the marks and the total.
int createDataBubble_CatVal(GE* ge, Chart* c, int series) {
  ChartGroup& g = c->groups[series];
  thing* marks = newGroup(ge, g.dataAttr, g.dataCount);
  thing* labels = newGroup(ge, g.dataLabelAttr, g.dataCount);
  double total = 0;
  for (int i = 0; g.data && i < g.dataCount; i++)
    if (ch_point_type(c, g.data[i]) == 0 && g.data[i].yCount >= 2) total = std::max(total, g.data[i].y[0]);
  for (int i = 0; g.data && i < g.dataCount; i++) {
    ChartDatum& d = g.data[i];
    if (ch_point_type(c, d) != 0 || d.yCount < 2) continue;
    const int32_t cc = ch_get_coord(ge, c, 0, g.xAxisIndex, 0, i), vc = ch_get_coord(ge, c, 1, g.yAxisIndex, 0, d.y[0]);
    const int32_t x = c->horizontal ? vc : cc, y = c->horizontal ? cc : vc;
    int32_t size = 0;
    getSizeFromAxisVal(ge, c, 1, g.yAxisIndex, d.y[1], &size, series);
    appendMember(ge, marks, create_bg_bubble(ge, x, y, size, g.dataAttr));
    create_bubble_dlabel(ge, c, &g, &d, x, y, size, total, labels);
  }
  storeSeries(ge, c, series, marks, labels, true);
  g.built = 1;
  return 0;
}

int createDataHLco1_CatVal(GE* ge, Chart* c, int s) { return create_hilo_series(ge, c, s, HiloForm::Ticks, true, createDataLine_CatVal); }
int createDataHLco2_CatVal(GE* ge, Chart* c, int s) { return create_hilo_series(ge, c, s, HiloForm::Caps, true, createDataLine_CatVal); }
int createDataHLco3_CatVal(GE* ge, Chart* c, int s) { return create_hilo_series(ge, c, s, HiloForm::Bare, true, createDataLine_CatVal); }
// These three run the same code as the functions above, so series types 13, 14 and 17 are built by
// the calls that serve 6, 9 and 16.
int createDataHiLo1_CatVal(GE* ge, Chart* c, int s) { return createDataHLco1_CatVal(ge, c, s); }
int createDataHiLo2_CatVal(GE* ge, Chart* c, int s) { return createDataHLco2_CatVal(ge, c, s); }
int createDataHiLo3_CatVal(GE* ge, Chart* c, int s) { return createDataHLco3_CatVal(ge, c, s); }

// The trend values stand in the points' own y[0] while the line and its labels are made; the
// data's real values and types are kept aside and put back at the end.
int createDataTrendLine_CatVal(GE* ge, Chart* c, int series) {
  ChartGroup& g = c->groups[series];
  const ChartAxis* y = yAxisOf(c, g);
  const int n = g.data ? g.dataCount : 0;
  std::vector<double> ys(static_cast<size_t>(n)), observed(static_cast<size_t>(n));
  std::vector<unsigned> types(static_cast<size_t>(n));
  for (int i = 0; i < n; i++) ys[size_t(i)] = g.data[i].y[0], types[size_t(i)] = g.data[i].pointType;
  const int r = n ? bg_compute_trendvals(ge, c, &g, 1, observed.data()) : 0;
  if (r) return r;
  thing* marks = newGroup(ge, g.dataAttr, n);
  thing* labels = newGroup(ge, g.dataLabelAttr, n);
  const double total = labelTotal(ge, c, g);
  LineRun run{ge, c, &g.dataAttr, marks, false, {}};
  bool drawn = false;
  auto inRange = [&](double v) { return !y || (v >= y->min && v <= y->max); };
  for (int i = 0; i < n; i++) {
    ChartDatum& d = g.data[i];
    // For trend kind 5, once something is drawn, the type stored in the point is used directly
    // instead of the one ch_point_type works out.
    unsigned type = drawn && g.trendKind == 5 ? d.pointType : ch_point_type(c, d);
    // Until the first point is drawn, unusable points are passed over without closing a run, as
    // there is none yet. With an axis from 0 to 100, values -5, 20, 60, 110, 90 skip the first,
    // join 20 to 60, break at 110 and start again at 90.
    if (!drawn && (type == 2 || type == 3 || !inRange(d.y[0]))) continue;
    if (type == 2) continue;
    if (!inRange(d.y[0])) type = 3;
    if (type == 3) {
      run.close();
      continue;
    }
    const int32_t cx = ch_get_coord(ge, c, 0, g.xAxisIndex, 0, i), vy = ch_get_coord(ge, c, 1, g.yAxisIndex, 0, d.y[0]);
    const Point p = c->horizontal ? Point{vy, cx} : Point{cx, vy};
    run.points.push_back(p);
    drawn = true;
    create_line_dlabel(ge, c, &g, &d, p.x, p.y, 0, total, labels);
  }
  if (drawn) run.close();
  store_line_groups(ge, c, series, marks, labels, drawn, false);
  // This must follow the loop above, since coordinates and labels are taken from the same points.
  // The type goes back as its low three bits.
  for (int i = 0; i < n; i++) g.data[i].y[0] = ys[size_t(i)], g.data[i].pointType = types[size_t(i)] & 7;
  g.built = 1;
  return 0;
}

int createDataTrendCurve_CatVal(GE* ge, Chart* c, int series) {
  const int r = createDataTrendLine_CatVal(ge, c, series);
  // A failed trend has stored no line to smooth, and kind 5 keeps its straight pieces.
  if (r || c->groups[series].trendKind == 5) return r;
  return smooth_series(ge, c, series);
}

// The result is indexed by series and gives each its row in depth. The caller releases it with
// gfree.
int32_t* create_z_list(GE* ge, Chart* c) { return ch_depth_rows(ge, c, grp_is_stacked); }

// Draws the line as a ribbon between the row's front depth `f` and back depth `b`, one face from
// each plotted point to the next. `pending` says that `prev` is waiting for a neighbour or a
// closing edge.
int createDataLine_3DCatVal(GE* ge, Chart* c, int series, int row) {
  ChartGroup& g = c->groups[series];
  const ChartAxis* y = yAxisOf(c, g);
  int32_t f, b;
  get_z_info(ge, c, row, &f, &b);
  const int n = g.data ? g.dataCount : 0;
  thing* marks = newGroup(ge, g.dataAttr, n);
  thing* labels = newGroup(ge, g.dataLabelAttr, n);
  if (labels) labels->flags[3] |= F3_ISA_DATLAB;
  const double total = labelTotal(ge, c, g);
  const int onBoundary = is_pure_cat_axis(ge, c);
  bool pending = false;
  Point prev{0, 0};
  auto closing = [&] {
    // A face of no length at the last point: only the edge from front to back is left of it.
    const ChartPoint3 face[5] = {{prev.x, prev.y, f, 0}, {prev.x, prev.y, f, 0}, {prev.x, prev.y, b, 0},
                                 {prev.x, prev.y, b, 0}, {prev.x, prev.y, f, 0}};
    ch_create_3D_edge(ge, c, marks, face, 5, g.dataAttr, series);
    pending = false;
  };
  for (int i = 0; i < n; i++) {
    ChartDatum& d = g.data[i];
    unsigned type = ch_point_type(c, d);
    if (type == 2) continue;
    // Values outside the axis break the ribbon, just as a gap does, since 3-D faces are not cut at
    // the plot body.
    if (y && (d.y[0] > y->max || d.y[0] < y->min)) type = 3;
    if (type == 3) {
      if (pending) closing();
      continue;
    }
    const double v = type == 0 ? d.y[0] : 0;
    const int32_t cx = ch_get_coord_for_line(ge, c, 0, g.xAxisIndex, i, onBoundary);
    const int32_t vy = ch_get_coord_for_line(ge, c, 1, g.yAxisIndex, v, 0);
    const Point p = c->horizontal ? Point{vy, cx} : Point{cx, vy};
    const int before = membersOf(labels);
    create_line_dlabel(ge, c, &g, &d, p.x, p.y, f, total, labels);
    // create_line_dlabel returns no label here, so the count before and after shows whether one
    // was added; if so, it sits at the old count.
    thing* label = membersOf(labels) > before ? geMembers(labels)->members[before] : nullptr;
    if (pending) {
      const ChartPoint3 face[5] = {{prev.x, prev.y, f, 0}, {p.x, p.y, f, 0}, {p.x, p.y, b, 0}, {prev.x, prev.y, b, 0},
                                   {prev.x, prev.y, f, 0}};
      ch_create_3D_edge(ge, c, marks, face, 5, g.dataAttr, series);
      const thing* made = geMembers(marks)->members[membersOf(marks) - 1];
      // Only a label whose point ends a ribbon is moved. The first point of a run has no face yet
      // to measure the depth from.
      if (label && g.dataLabelKind && made && made->npaths) {
        // The label stands in the middle of the ribbon's depth.
        const Point* q = made->paths[0].pts;
        if (c->horizontal) shiftThing(ge, label, 0, (q[1].y - q[2].y) / 2);
        else shiftThing(ge, label, (q[2].x - q[1].x) / 2, 0);
      }
    }
    // After the last data point nothing can follow, so no closing edge is asked for. If the last
    // points are skipped ones, `pending` stays set and the edge is drawn after the loop.
    pending = i != n - 1;
    prev = p;
  }
  if (pending) closing();
  store_3d_series(ge, c, series, marks, labels);
  return 0;
}

namespace {

// The one bar of a 3-D category with the gap at both sides.
BarPlace barPlace3D(const ChartAxis& x) {
  const double g = x.barGap, W = x.majorSpacing;
  if (2 * g + 100 == 0) return {0, 0};
  // The bar and its two gaps share the slot: with a gap of 50 and a slot of 400, the bar is 200
  // wide and starts 100 in. Series stand behind one another, so no counter is needed.
  return {int32_t(W * 100 / (2 * g + 100)), int32_t(W * g / (2 * g + 100))};
}

// Gives the box as two corners in x, y, z order. The base and value go to x in a horizontal chart
// and to y in a vertical one, and their order is kept.
BarBox box3D(const Chart* c, int32_t start, int32_t end, int32_t from, int32_t to, int32_t f, int32_t b) {
  return c->horizontal ? BarBox{from, start, f, to, end, b} : BarBox{start, from, f, end, to, b};
}

}  // namespace

int createDataBar_3DCatVal(GE* ge, Chart* c, int series, int row) {
  ChartGroup& g = c->groups[series];
  const ChartAxis* x = xAxisOf(c, g);
  if (g.built || !x || !yAxisOf(c, g)) return 0;
  const BarPlace bp = barPlace3D(*x);
  int32_t f, b;
  get_z_info(ge, c, row, &f, &b);
  // Each bar's faces are split between two groups, which go to separate slots: the sides to 11 and
  // the fronts to 12.
  thing* front = newGroup(ge, g.dataAttr, g.dataCount);
  thing* sides = newGroup(ge, g.dataAttr, g.dataCount);
  thing* labels = newGroup(ge, g.dataLabelAttr, g.dataCount);
  if (labels) labels->flags[3] |= F3_ISA_DATLAB;
  const double total = labelTotal(ge, c, g);
  const int32_t base = barBase(ge, c, g);
  forEachBar(ge, c, g, bp, [&](ChartDatum& d, int32_t start, int32_t end, int32_t value) {
    const BarBox box = box3D(c, start, end, base, value, f, b);
    ch_create_3D_bar2(ge, c, &g, front, sides, box, g.dataAttr, row);
    create_bar_dlabel(ge, c, &g, &d, box, total, labels);
  });
  for (thing* t : {front, sides}) {
    reorder_for_3D(ge, c, t, 0);
    if (t) t->flags[3] |= F3_ISA_DATGRP;
  }
  putInSlot(ge, c, 11, series, tCleanupGroup(ge, sides));
  putInSlot(ge, c, kSeriesData, series, tCleanupGroup(ge, front));
  putInSlot(ge, c, kSeriesLabels, series, tCleanupGroup(ge, labels));
  g.built = 1;
  return 0;
}

// Like the flat stack, one call builds all members. The fronts and labels belong to each series,
// but the sides of all of them share one group in the leader's slot, so that they can be ordered
// together.
int createDataStackedBar_3DCatVal(GE* ge, Chart* c, int series, int row) {
  const ChartGroup& me = c->groups[series];
  std::vector<int> members;  // from the highest index down
  for (int i = c->groupCount - 1; i >= 0; i--)
    if (grp_is_stacked(ge, c, &c->groups[i], me.xAxisIndex, me.stackKey)) members.push_back(i);
  if (members.empty() || c->groups[members[0]].built) return 0;
  const int leader = members[0], m = int(members.size());
  ChartGroup& lead = c->groups[leader];
  const ChartAxis* x = xAxisOf(c, lead);
  const ChartAxis* y = yAxisOf(c, lead);
  if (!x || !y) return 0;
  int n = 0;
  for (int i : members) n = std::max(n, int(c->groups[i].dataCount));
  thing* sides = newGroup(ge, lead.dataAttr, n * m);
  // The group is stored while still empty and filled through the same pointer afterwards. It must
  // therefore stay this very thing: it is not passed to tCleanupGroup like the others.
  putInSlot(ge, c, 11, leader, sides);
  std::vector<thing*> fronts(static_cast<size_t>(c->groupCount), nullptr), labels(fronts);
  double total = 0;
  for (int i : members) {
    ChartGroup& g = c->groups[i];
    fronts[size_t(i)] = newGroup(ge, g.dataAttr, n);
    if (fronts[size_t(i)]) fronts[size_t(i)]->flags[3] |= F3_ISA_DATGRP;
    labels[size_t(i)] = newGroup(ge, g.dataLabelAttr, n);
    if (labels[size_t(i)]) labels[size_t(i)]->flags[3] |= F3_ISA_DATLAB;
    if (g.dataLabelKind == 2) total = std::max(total, ch_get_grp_max(ge, c, &g));
  }
  const BarPlace bp = barPlace3D(*x);
  int32_t f, b;
  get_z_info(ge, c, row, &f, &b);
  const int32_t base = barBase(ge, c, lead);
  const int32_t z0 = ch_get_coord(ge, c, 1, lead.yAxisIndex, 0, 0.0);
  // The cap in view: the last segment of the side the viewer looks down on.
  bool upward = c->horizontal ? !ch_left_view(ge, c) : ch_top_view(ge, c) != 0;
  if (y->reversed) upward = !upward;
  for (int j = 0; j < n; j++) {
    int32_t start, end;
    barEdges(ge, c, lead, bp, j, &start, &end);
    // Both piles start at the base rather than at zero, yet a segment's length is always v - z0
    // before clamping, since `to` is worked out from `from`.
    int32_t up = base, down = base;
    int lastUp = -1, lastDown = -1, first = -1;
    const int blockStart = membersOf(sides);
    for (int k = 0; k < m; k++) {
      const int i = members[size_t(k)];
      ChartGroup& g = c->groups[i];
      if (g.built || j >= g.dataCount || !g.data || ch_point_type(c, g.data[j]) != 0) {
        // An empty entry keeps the layout of `m` entries per category, which the cap search and
        // the reordering below count on. With three members, category 2 always fills entries 6 to
        // 8.
        appendMember(ge, sides, nullptr);
        continue;
      }
      ChartDatum& d = g.data[j];
      const bool percent = g.seriesType == 18;
      const double value = percent ? (d.stackTotal != 0 ? 100 * d.y[0] / d.stackTotal : 0) : d.y[0];
      const int32_t v = ch_get_coord(ge, c, 1, lead.yAxisIndex, 0, value);
      int32_t& from = value >= 0 ? up : down;
      int32_t to = v + (from - z0);
      if (!c->horizontal && value >= 0) to = std::clamp(to, c->body[1], c->body[3]);
      const BarBox box = box3D(c, start, end, from, to, f, b);
      // Done after the box is made, because `from` is the pile itself and the box needs its old
      // end.
      from = to;
      if (first < 0) first = k;
      (value >= 0 ? lastUp : lastDown) = k;
      ch_create_3D_bar2(ge, c, &g, fronts[size_t(i)], sides, box, g.dataAttr, i);
      create_bar_dlabel(ge, c, &g, &d, box, percent ? d.stackTotal : total, labels[size_t(i)]);
    }
    // Only the outermost segment keeps its cap; the others show their side alone.
    int kept = upward ? lastUp : lastDown;
    // If nothing lies on the side in view, the cap of the first segment, the one nearest the base,
    // shows instead. In an empty category `kept` stays -1 and every entry is null.
    if (kept < 0) kept = first;
    // Fetched anew for each category, after its entries were added, so that it is the current
    // member list.
    GroupData* all = geMembers(sides);
    for (int k = 0; all && k < m; k++) {
      thing*& entry = all->members[blockStart + k];
      if (!entry || k == kept) continue;
      GroupData* pair = geMembers(entry);
      thing* side = pair && pair->count > 0 ? pair->members[0] : nullptr;
      // The side is taken out of the pair before the pair is disposed of; otherwise it would be
      // destroyed along with the cap.
      if (pair && pair->count > 0) pair->members[0] = nullptr;
      disposeThing(ge, entry, 1);
      entry = side;
    }
  }
  if (!c->horizontal) {
    reorder_stack_for_3D(ge, c, sides, n, m);
  } else if (c->elevation > 0 && c->rotation < 0) {
    reorder_stack_for_3D(ge, c, sides, n, m);
    if (c->threeD) ch_reverse_blocks(ge, sides, n, m);
  }
  // Entries were replaced directly in the member list, so the group's extents have to be worked
  // out again.
  if (sides) calcExtents(ge, sides);
  for (int i = 0; i < c->groupCount; i++) {
    if (!fronts[size_t(i)]) continue;
    thing* front = tCleanupGroup(ge, fronts[size_t(i)]);
    if (front) reorder_for_3D(ge, c, front, 0);
    putInSlot(ge, c, kSeriesData, i, front);
    putInSlot(ge, c, kSeriesLabels, i, tCleanupGroup(ge, labels[size_t(i)]));
    c->groups[i].built = 1;
  }
  return 0;
}

// Builds all visible series from the last to the first. A failing series does not stop the rest:
// the result is that of the series built last.
int createCatValData(GE* ge, Chart* c) {
  if (c->groupCount <= 0 || !c->groups) return 0;
  int result = 0;
  if (c->threeD) {
    int32_t* rows = create_z_list(ge, c);
    if (!rows) return 0;
    for (int i = c->groupCount - 1; i >= 0; i--) {
      const ChartGroup& g = c->groups[i];
      if (g.hidden) continue;
      switch (g.seriesType) {
        // In depth all side-by-side bar types become plain boxes, and every type without a case
        // here, bubbles and high-low forms included, is drawn as a ribbon.
        case 2: case 3: case 4: case 11: result = createDataBar_3DCatVal(ge, c, i, rows[i]); break;
        case 10: case 18: result = createDataStackedBar_3DCatVal(ge, c, i, rows[i]); break;
        default: result = createDataLine_3DCatVal(ge, c, i, rows[i]);
      }
    }
    gfree(ge, rows);
    // The marks hold for one pass only. The bar functions return at once for a group still marked
    // as built.
    for (int i = 0; i < c->groupCount; i++) c->groups[i].built = 0;
    return result;
  }
  int32_t* counters = create_x_list(ge, c);
  if (!counters) return 0;
  for (int i = c->groupCount - 1; i >= 0; i--) {
    ChartGroup& g = c->groups[i];
    if (g.hidden) continue;
    // Each x axis counts its own places. A series with a negative axis index shares the first
    // counter, so the index stays inside the list.
    int32_t* k = &counters[std::max(0, int(g.xAxisIndex))];
    switch (g.seriesType) {
      case 1: result = createDataCurve_CatVal(ge, c, i); break;
      case 2: result = createDataBar_CatVal(ge, c, i, k); break;
      case 3: result = createDataLBar_CatVal(ge, c, i, k); break;
      case 4: result = createDataCBar_CatVal(ge, c, i, k); break;
      case 5: result = createDataBubble_CatVal(ge, c, i); break;
      case 6: result = createDataHLco1_CatVal(ge, c, i); break;
      case 9: result = createDataHLco2_CatVal(ge, c, i); break;
      case 16: result = createDataHLco3_CatVal(ge, c, i); break;
      case 13: result = createDataHiLo1_CatVal(ge, c, i); break;
      case 14: result = createDataHiLo2_CatVal(ge, c, i); break;
      case 17: result = createDataHiLo3_CatVal(ge, c, i); break;
      case 10: case 18: result = createDataStackedBar_CatVal(ge, c, i, k); break;
      case 11: result = createDataStackedCBar_CatVal(ge, c, i, k); break;
      case 15: result = createDataTrendCurve_CatVal(ge, c, i); break;
      // Any type not named above is drawn as a plain line.
      default: result = createDataLine_CatVal(ge, c, i);
    }
  }
  gfree(ge, counters);
  for (int i = 0; i < c->groupCount; i++) c->groups[i].built = 0;
  return result;
}
