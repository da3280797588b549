// Strata charts: areas over the categories. A series alone is the area between its
// line and the zero line (a ribbon in 3-D); a stack's members are bands between
// cumulative lines, summed by the chart kind: absolute values, positive values with
// the last series signed, or the signed values on two sums. Bars and lines are drawn
// as on a category chart.
#include <algorithm>
#include <cmath>
#include <vector>

#include "chartthings.h"
#include "gedoc.h"
#include "series.h"

using namespace chartthings;

namespace {

// Slot numbers given to putInSlot and slotThing together with a series index: the lids and end
// faces of a 3-D stack, the areas themselves, and their labels.
constexpr int k3DData = 11, kSeriesData = 12, kSeriesLabels = 13;

// The members of a series' stack from the highest index down; the first is the leader.
std::vector<int> stackOf(GE* ge, Chart* c, int series) {
  // Any member's index gives the same list when str_is_stacked matches on axis and key, so callers
  // can test the built flag of the first entry to learn whether the whole stack is done.
  const ChartGroup& me = c->groups[series];
  std::vector<int> members;
  for (int i = c->groupCount - 1; i >= 0; i--)
    if (str_is_stacked(ge, c, &c->groups[i], me.xAxisIndex, me.stackKey)) members.push_back(i);
  return members;
}

// The value at which the category axis meets the value axis: the minimum for position 0, the
// maximum for position 1, the crossing value otherwise. If either axis is missing or its index is
// out of range the result is 0.
double baselineValue(const Chart* c, const ChartGroup& lead) {
  const ChartAxis* x = c->xAxes && lead.xAxisIndex < c->xAxisCount ? &c->xAxes[lead.xAxisIndex] : nullptr;
  const ChartAxis* y = c->yAxes && lead.yAxisIndex < c->yAxisCount ? &c->yAxes[lead.yAxisIndex] : nullptr;
  if (!x || !y) return 0;
  return x->position == 0 ? y->min : x->position == 1 ? y->max : x->crossValue;
}

// Every point of a stack goes through its leader's axes, so the lines share one scale. The
// category coordinate is computed first and becomes y when the category axis is vertical.
Point categoryPoint(GE* ge, Chart* c, const ChartGroup& lead, int category, double v) {
  const int32_t a = ch_get_coord(ge, c, 0, lead.xAxisIndex, 0, category);
  const int32_t b = ch_get_coord(ge, c, 1, lead.yAxisIndex, 0, v);
  return is_vert_axis(ge, c, 0) ? Point{b, a} : Point{a, b};
}

// Type 19 gives a percentage of the point's own stackTotal and keeps its sign, so 1 of 4 is 25; a
// total of 0 gives 0 instead of a division by zero. Other types give the absolute value.
double plainValue(const ChartGroup& g, const ChartDatum& d) {
  return g.seriesType == 19 ? (d.stackTotal != 0 ? 100 * d.y[0] / d.stackTotal : 0) : std::fabs(d.y[0]);
}

// A member's value at a category, as its stack sums it.
double stackValue(GE* ge, Chart* c, int s, int category, bool absolute) {
  const ChartGroup& g = c->groups[s];
  // A series shorter than the longest in its stack adds nothing past its end, so its band has no
  // thickness there.
  if (!g.data || category >= g.dataCount) return 0;
  const ChartDatum& d = g.data[category];
  switch (ch_point_type(c, d)) {
    case 0:
      if (g.seriesType == 19) return plainValue(g, d);
      return absolute ? std::fabs(d.y[0]) : get_new_strata_val(ge, c, d.y[0], s);
    // A spanned point takes the mean of its two neighbours, whatever their point types: between 10
    // and 30 it counts as 20. A neighbour beyond either end counts as 0, so a spanned last point
    // after 30 counts as 15.
    case 2: {
      const double before = category > 0 ? plainValue(g, g.data[category - 1]) : 0;
      const double after = category + 1 < g.dataCount ? plainValue(g, g.data[category + 1]) : 0;
      return (before + after) / 2;
    }
    default: return 0;
  }
}

// The percent base of a stack's labels: the greatest sum over a category.
double stackTotal(GE* ge, Chart* c, const std::vector<int>& members, int n) {
  // The sums are only needed when some member has dataLabelKind 2; otherwise 0 is returned without
  // a pass over the data.
  bool wanted = false;
  for (int i : members) wanted = wanted || c->groups[i].dataLabelKind == 2;
  if (!wanted) return 0;
  // Starting from 0 keeps the result from going negative. Category sums of 30 and 50 give 50, and
  // that one base serves the labels of all categories.
  double best = 0;
  for (int j = 0; j < n; j++) {
    double sum = 0;
    for (int i : members) {
      const ChartGroup& g = c->groups[i];
      if (g.data && j < g.dataCount && ch_point_type(c, g.data[j]) == 0) sum += ch_y_val(ge, c, &g, &g.data[j], 0);
    }
    best = std::max(best, sum);
  }
  return best;
}

// How bandLines turns member values into line heights: one running sum, a sum that only positive
// values move, separate sums by sign, or one running sum of absolute values.
enum class Summing { Strata, Neg, Val, ThreeD };

// The band lines of a stack (line 0 the baseline, line b the b-th member's from the
// highest index down) and each point's label.
std::vector<std::vector<Point>> bandLines(GE* ge, Chart* c, const std::vector<int>& members, int n, Summing sum,
                                          std::vector<thing*>& labels, int32_t depth) {
  const ChartGroup& lead = c->groups[members[0]];
  const double base = baselineValue(c, lead);
  const size_t m = members.size();
  std::vector<std::vector<Point>> lines(m + 1, std::vector<Point>(static_cast<size_t>(n)));
  for (int j = 0; j < n; j++) lines[0][size_t(j)] = categoryPoint(ge, c, lead, j, base);
  double total = stackTotal(ge, c, members, n);
  for (int j = 0; j < n; j++) {
    double s = 0, positive = 0, negative = 0;
    for (size_t b = 1; b <= m; b++) {
      const int i = members[b - 1];
      ChartGroup& g = c->groups[i];
      const double v = stackValue(ge, c, i, j, sum == Summing::ThreeD);
      double w;
      switch (sum) {
        // The line is placed at the sum plus this value, but only a positive value moves the sum
        // on. Values 40, -10 and 20 give lines at 40, 30 and 60.
        case Summing::Neg:
          w = s + v;
          if (v > 0) s += v;
          break;
        case Summing::Val:
          // The sign of the raw datum picks the sum, and a category without data goes to the
          // positive one. Values 40, -30 and 20 give lines at 40, -30 and 60.
          w = g.data && j < g.dataCount && g.data[j].y[0] < 0 ? (negative += v) : (positive += v);
          break;
        default:
          s += v;
          // A sum below the baseline is drawn at value 0, but s keeps the real sum for the members
          // after it. With a baseline of 0, values -5 and 8 give lines at 0 and 3.
          w = s < base && (g.seriesType == 12 || sum == Summing::ThreeD) ? 0 : s;
      }
      const Point p = categoryPoint(ge, c, lead, j, w);
      lines[b][size_t(j)] = p;
      if (g.data && j < g.dataCount) {
        // A percentage series measures its labels against the total of this category, not against
        // the greatest sum over the stack.
        if (g.seriesType == 19) total = g.data[j].stackTotal;
        const int32_t shift = sum == Summing::ThreeD ? 0 : 100;
        create_line_dlabel(ge, c, &g, &g.data[j], p.x + shift, p.y + shift, depth, total, labels[size_t(i)]);
      }
    }
  }
  return lines;
}

// A band's outline: its own line forward, the one before it back, closed.
std::vector<Point> bandOutline(const std::vector<Point>& own, const std::vector<Point>& before,
                               const std::vector<Point>* baseline) {
  // The way back runs in reverse so that the outline does not cross itself; three categories give
  // 3 + 3 + 1 = 7 points. Given a baseline, the way back takes its y from there and only its x
  // from the line before. The line must not be empty, since its first point closes the outline.
  std::vector<Point> p(own);
  for (size_t k = before.size(); k-- > 0;)
    p.push_back(baseline ? Point{before[k].x, (*baseline)[k].y} : before[k]);
  p.push_back(own.front());
  return p;
}

// Replaces all paths of a thing by one. The points are copied into memory from gloc, which the
// thing then holds, and the extents are recomputed because the new outline may reach further than
// the old.
void setPath(GE* ge, thing* t, const std::vector<Point>& pts) {
  auto* p = static_cast<path*>(gloc(ge, sizeof(path)));
  auto* q = static_cast<Point*>(gloc(ge, sizeof(Point) * pts.size()));
  std::copy(pts.begin(), pts.end(), q);
  *p = {int32_t(pts.size()), 0, q, nullptr};
  disposePaths(ge, t->npaths, t->paths);
  t->paths = p;
  t->npaths = 1;
  calcExtents(ge, t);
}

int stack2D(GE* ge, Chart* c, int series, Summing sum) {
  const std::vector<int> members = stackOf(ge, c, series);
  // The first call for any member builds the whole stack and marks all its members, so the calls
  // for the others end here.
  if (members.empty() || c->groups[members[0]].built) return 0;
  int n = 0;
  for (int i : members) n = std::max(n, int(c->groups[i].dataCount));
  if (n < 1) {  // no category: no band
    for (int i : members) c->groups[i].built = 1;
    return 0;
  }
  // Indexed by series, not by place in the stack, hence the size of groupCount; entries of series
  // outside the stack stay null.
  std::vector<thing*> labels(static_cast<size_t>(c->groupCount), nullptr);
  for (int i : members) {
    ChartGroup& g = c->groups[i];
    labels[size_t(i)] = newGroup(ge, g.dataLabelAttr, n);
    if (labels[size_t(i)]) labels[size_t(i)]->flags[3] |= F3_ISA_DATLAB;
  }
  // The label groups must exist before this call, which fills them, and are cleaned up and stored
  // only after it.
  const auto lines = bandLines(ge, c, members, n, sum, labels, 0);
  for (size_t b = 1; b <= members.size(); b++) {
    const int i = members[b - 1];
    putInSlot(ge, c, kSeriesLabels, i, tCleanupGroup(ge, labels[size_t(i)]));
    // In the two signed modes a band closes along the baseline instead of the line before it,
    // except for the chart's highest series and series 0. Of series 0 to 2 in one stack, only
    // series 1 does so; series 2 comes first and has the baseline as its line before anyway.
    const bool toBaseline = sum != Summing::Strata && i != c->groupCount - 1 && i != 0;
    const std::vector<Point> outline = bandOutline(lines[b], lines[b - 1], toBaseline ? &lines[0] : nullptr);
    thing* band = pathThing(ge, POLYLINE, c->groups[i].dataAttr, outline.data(), int(outline.size()));
    if (band) band->flags[3] |= F3_ISA_DATGRP;
    putInSlot(ge, c, kSeriesData, i, band);
    c->groups[i].built = 1;
  }
  return 0;
}

}  // namespace

int createDataStrata_2DStrVal(GE* ge, Chart* c, int series) {
  // The category line builder draws the series first, one polyline for each unbroken run; each run
  // is then closed down to the zero line in place.
  createDataLine_CatVal(ge, c, series);
  thing* marks = slotThing(ge, c, kSeriesData, series);
  GroupData* m = geMembers(marks);
  if (!m) return 0;
  marks->flags[3] |= F3_ISA_DATGRP;
  const ChartGroup& g = c->groups[series];
  // The area reaches to value 0, not to the place where the category axis crosses.
  const int32_t zero = ch_get_coord(ge, c, 1, g.yAxisIndex, 0, 0.0);
  const bool across = is_vert_axis(ge, c, 0);
  for (int k = 0; k < m->count; k++) {
    thing* t = m->members[k];
    // A run of a single point encloses no area and is left as it was drawn.
    if (!t || t->kind != POLYLINE || t->npaths < 1 || t->paths[0].npts < 2) continue;
    // A copy is needed because setPath disposes of the path these points come from.
    std::vector<Point> p(t->paths[0].pts, t->paths[0].pts + t->paths[0].npts);
    const Point last = p.back(), first = p.front();
    // Two corners on the zero line and the first point again close the area. With zero at y = 90,
    // the run (10,50), (20,40) gains (20,90), (10,90) and (10,50).
    p.push_back(across ? Point{zero, last.y} : Point{last.x, zero});
    p.push_back(across ? Point{zero, first.y} : Point{first.x, zero});
    p.push_back(first);
    setPath(ge, t, p);
  }
  calcExtents(ge, marks);
  return 0;
}

int createDataSStrata_2DStrVal(GE* ge, Chart* c, int s) { return stack2D(ge, c, s, Summing::Strata); }
int createDataSStrata_2DNegStrVal(GE* ge, Chart* c, int s) { return stack2D(ge, c, s, Summing::Neg); }
int createDataSStrata_2DValStrVal(GE* ge, Chart* c, int s) { return stack2D(ge, c, s, Summing::Val); }

int createDataBar_StrVal(GE* ge, Chart* c, int series) {
  int32_t* counters = create_x_list(ge, c);
  if (!counters) return 0;
  int32_t place = 0;  // every bar series at the same place in its category
  createDataBar_CatVal(ge, c, series, &place);
  gfree(ge, counters);
  return 0;
}

int createDataLine_StrVal(GE* ge, Chart* c, int series) { return createDataLine_CatVal(ge, c, series); }

// The caller releases the array with gfree, as createStrValData does. Passing str_is_stacked makes
// the rows follow this chart type's own test for a common stack.
int32_t* create_str_z_list(GE* ge, Chart* c) { return ch_depth_rows(ge, c, str_is_stacked); }

namespace {

std::vector<ChartPoint3> at(const std::vector<Point>& pts, int32_t z) {
  std::vector<ChartPoint3> out;
  for (const Point& p : pts) out.push_back({p.x, p.y, z, 0});
  return out;
}
// A face across the depth between two page points, closed.
std::vector<ChartPoint3> across(Point a, Point b, int32_t f, int32_t k) {
  // f is the front depth and k the back: a and b in front, b and a behind, then the start again,
  // five points in all.
  return {{a.x, a.y, f, 0}, {b.x, b.y, f, 0}, {b.x, b.y, k, 0}, {a.x, a.y, k, 0}, {a.x, a.y, f, 0}};
}
void edge(GE* ge, Chart* c, thing* parent, const std::vector<ChartPoint3>& pts, const ThingAttr& attr, int series) {
  ch_create_3D_edge(ge, c, parent, pts.data(), int(pts.size()), attr, series);
}

}  // namespace

int createDataStrata_3DStrVal(GE* ge, Chart* c, int series, int row) {
  ChartGroup& g = c->groups[series];
  int32_t f, k;
  get_z_info(ge, c, row, &f, &k);
  const int32_t b0c = ch_get_coord(ge, c, 1, g.yAxisIndex, 0, baselineValue(c, g));
  const bool vert = is_vert_axis(ge, c, 0);
  // Drops a point to the baseline along the value axis, which runs in x when the category axis is
  // vertical.
  auto base = [&](Point p) { return vert ? Point{b0c, p.y} : Point{p.x, b0c}; };
  const int n = g.data ? g.dataCount : 0;
  thing* faces = newGroup(ge, g.dataAttr, n);
  thing* labels = newGroup(ge, g.dataLabelAttr, n);
  if (labels) labels->flags[3] |= F3_ISA_DATLAB;
  const double total = g.dataLabelKind == 2 ? ch_get_grp_max(ge, c, &g) : 0;
  std::vector<Point> front;
  bool started = false, havePrev = false;
  Point prev{0, 0}, last{0, 0};
  for (int i = 0; i < n; i++) {
    ChartDatum& d = g.data[i];
    const unsigned type = ch_point_type(c, d);
    // Spanned points are skipped, so their neighbours are joined directly, and nothing starts
    // before the first plain point. After that any other type stands at value 0: with types 3, 0,
    // 2, 1 the ribbon starts at category 1, passes over 2 and drops to 0 at 3.
    if (type == 2 || (!started && type != 0)) continue;
    const Point p = categoryPoint(ge, c, g, i, type == 0 ? d.y[0] : 0);
    if (!started) {
      // The wall at the starting end, from the baseline up to the first point; the front outline
      // starts at the same foot.
      edge(ge, c, faces, across(base(p), p, f, k), g.dataAttr, series);
      front = {base(p)};
      started = true;
    }
    create_line_dlabel(ge, c, &g, &d, p.x, p.y, f, total, labels);
    if (havePrev) edge(ge, c, faces, across(prev, p, f, k), g.dataAttr, series);
    front.push_back(p);
    last = p;
    havePrev = i != n - 1;
    prev = p;
  }
  // After a single point there is only the starting wall, so neither the closing wall nor the
  // front face is made. Otherwise the outline goes down to the baseline and back to its first
  // foot; three points give a front face of six.
  if (membersOf(faces) > 1) {
    edge(ge, c, faces, across(base(last), last, f, k), g.dataAttr, series);
    front.push_back(base(last));
    front.push_back(front.front());
    edge(ge, c, faces, at(front, f), g.dataAttr, series);
  }
  store_3d_series(ge, c, series, faces, labels);
  return 0;
}

int createDataSStrata_3DStrVal(GE* ge, Chart* c, int series, int row) {
  const std::vector<int> members = stackOf(ge, c, series);
  if (members.empty() || c->groups[members[0]].built) return 0;
  int n = 0;
  for (int i : members) n = std::max(n, int(c->groups[i].dataCount));
  // An area in depth needs at least two categories. The built flags stay unset here, so the call
  // for each member comes back to this test.
  if (n < 2) return 0;
  const size_t m = members.size();
  std::vector<thing*> faces(static_cast<size_t>(c->groupCount), nullptr), labels(faces);
  for (int i : members) {
    ChartGroup& g = c->groups[i];
    faces[size_t(i)] = newGroup(ge, g.dataAttr, n);
    if (faces[size_t(i)]) faces[size_t(i)]->flags[3] |= F3_ISA_DATGRP;
    labels[size_t(i)] = newGroup(ge, g.dataLabelAttr, n);
    if (labels[size_t(i)]) labels[size_t(i)]->flags[3] |= F3_ISA_DATLAB;
  }
  thing* sides = newGroup(ge, c->defaultAttr, c->groupCount + 2);
  // Members 0 and 1 are held open for the two lids, which are written in by index below; the end
  // faces are appended after them. Without these places the lids would overwrite end faces.
  appendMember(ge, sides, nullptr);
  appendMember(ge, sides, nullptr);
  putInSlot(ge, c, k3DData, c->groupCount - 1, sides);
  int32_t f, k;
  get_z_info(ge, c, row, &f, &k);
  const auto lines = bandLines(ge, c, members, n, Summing::ThreeD, labels, f);
  const bool left = ch_left_view(ge, c) != 0, top = ch_top_view(ge, c) != 0;
  for (size_t b = 1; b <= m; b++) {
    const int i = members[b - 1];
    ChartGroup& g = c->groups[i];
    putInSlot(ge, c, kSeriesLabels, i, tCleanupGroup(ge, labels[size_t(i)]));
    const ChartAxis* x = c->xAxes && g.xAxisIndex < c->xAxisCount ? &c->xAxes[g.xAxisIndex] : nullptr;
    const bool reversed = x && x->reversed;
    // The last member carries the roof along the top line, the leader the floor along the
    // baseline. A stack of one member gets a roof only.
    const bool roof = b == m, floor = !roof && b == 1;
    if (roof || floor) {
      const std::vector<Point>& P = roof ? lines[m] : lines[0];
      thing* lid = newGroup(ge, g.dataAttr, n);
      // One face for each pair of neighbouring categories, so n categories give n - 1. The corners
      // are turned into page points here because the face is built directly rather than through
      // edge.
      for (int j = 1; j < n; j++) {
        std::vector<ChartPoint3> pts = across(P[size_t(j - 1)], P[size_t(j)], f, k);
        std::vector<Point> page(pts.size());
        toPage(ge, c, pts.data(), int(pts.size()), page.data());
        thing* face = pathThing(ge, POLYLINE, g.dataAttr, page.data(), int(page.size()));
        if (face) ch_set_3d_shades(ge, face, 250, face->attr.w[TA_FILL_FG], 0);
        appendMember(ge, lid, face);
      }
      // The series index is kept on the lid, as it is on the end faces, since both are stored
      // together in one group for the whole stack.
      if (lid) lid->thingClass = i;
      // The faces were made in category order, which has to be turned round when the stack is seen
      // from the left or the axis is reversed.
      if (left || reversed) reorder_for_3D(ge, c, lid, 1);
      lid = tCleanupGroup(ge, lid);
      GroupData* sg = geMembers(sides);
      // The lid facing away goes to place 0 and the one in view to place 1: from above, the floor
      // comes first and the roof second.
      if (sg) sg->members[(top ? floor : roof) ? 0 : 1] = lid;
    }
    // The end face at the end in view.
    const size_t end = !left && !reversed ? size_t(n - 1) : 0;
    // The count is taken first because the new face is only reached through the group; if edge
    // added nothing, there is no member at this index to shade.
    const int before = membersOf(sides);
    edge(ge, c, sides, across(lines[b][end], lines[b - 1][end], f, k), g.dataAttr, i);
    if (membersOf(sides) > before) {
      thing* face = geMembers(sides)->members[before];
      ch_set_3d_shades(ge, face, 625, face->attr.w[TA_FILL_FG], 0);
      face->thingClass = i;
    }
    edge(ge, c, faces[size_t(i)], at(bandOutline(lines[b], lines[b - 1], nullptr), f), g.dataAttr, i);
    putInSlot(ge, c, kSeriesData, i, tCleanupGroup(ge, faces[size_t(i)]));
    g.built = 1;
  }
  if (sides) calcExtents(ge, sides);
  return 0;
}

int createStrValData(GE* ge, Chart* c) {
  if (!c->groups || c->groupCount <= 0) return 0;
  if (!c->threeD) {
    // Going from the highest index down reaches each stack at its leader first. Kinds 8 and 9 draw
    // only series of type 12; other kinds choose by series type, and types not named here draw
    // nothing.
    for (int i = c->groupCount - 1; i >= 0; i--) {
      const unsigned t = c->groups[i].seriesType;
      if (c->kind == 8) {
        if (t == 12) createDataSStrata_2DNegStrVal(ge, c, i);
      } else if (c->kind == 9) {
        if (t == 12) createDataSStrata_2DValStrVal(ge, c, i);
      } else if (t == 12 || t == 19) {
        createDataSStrata_2DStrVal(ge, c, i);
      } else if (t == 7) {
        createDataStrata_2DStrVal(ge, c, i);
      } else if (t == 2) {
        createDataBar_StrVal(ge, c, i);
      } else if (t == 0) {
        createDataLine_StrVal(ge, c, i);
      }
    }
    return 0;
  }
  const unsigned kind = c->kind;
  c->kind = 5;  // read as a plain strata chart while it builds
  int32_t* rows = create_str_z_list(ge, c);
  // Without rows nothing is built, but the chart kind is still put back below. Type 8 counts as a
  // stack here, while bars and lines have no branch in 3-D.
  for (int i = c->groupCount - 1; rows && i >= 0; i--) {
    const unsigned t = c->groups[i].seriesType;
    if (t == 8 || t == 12 || t == 19) createDataSStrata_3DStrVal(ge, c, i, rows[i]);
    else if (t == 7) createDataStrata_3DStrVal(ge, c, i, rows[i]);
  }
  c->kind = kind & 15;
  gfree(ge, rows);
  return 0;
}

int createSpiderData(GE*, Chart*) { return 0; }
int createSurfaceData(GE*, Chart*) { return 0; }
