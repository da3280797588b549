// The plot area's background (the walls of the box in 3-D), the frame edges in front
// of and behind the data, and the grid lines that follow the first axis of each
// direction.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "chart.h"
#include "chartthings.h"
#include "gedoc.h"

using namespace chartthings;

namespace {

// Builds the backdrop of a chart as things and puts each into the slot of its code.
// createChartFrame runs the steps in order: background and frame edges, then the axes, then the
// grids, stopping at the first nonzero result. The grid code picks a logarithmic or a linear
// routine from the scale of the first axis in each direction; both compute page positions and hand
// them to create_grid or create_z_grid, which drop what lies outside the body and draw the rest.
// In 3-D, points are given as x, y and depth and are projected by toPage, and the view from left
// or top decides which walls are used.
constexpr int kBackground = 0, kBackEdges = 7, kFrontEdges = 14;
constexpr int kXMinor = 1, kXMajor = 2, kYMinor = 3, kYMajor = 4, kZMinor = 5, kZMajor = 6;

// Keeps the line attributes of the base but removes its fill, for edges and outlines that must not
// cover what lies behind them.
ThingAttr unfilled(const ThingAttr& base) {
  ThingAttr a = base;
  taSet(a, TA_FILL_TYPE, 0);
  taSet(a, TA_FILL_PAT, 0);
  return a;
}

// Null passes through, so a constructor's result can be wrapped without a check.
thing* framePart(thing* t) {
  if (t) t->flags[2] |= F2_CHART_PART, t->flags[3] |= F3_ISA_GRID;
  return t;
}

// The fifth point repeats the first to close the outline.
thing* wall(GE* ge, Chart* c, const ThingAttr& attr, ChartPoint3 (&p)[5]) {
  Point q[5];
  toPage(ge, c, p, 5, q);
  return framePart(pathThing(ge, POLYLINE, attr, q, 5));
}

thing* edge(GE* ge, const ThingAttr& attr, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  const Point p[2] = {{x0, y0}, {x1, y1}};
  return framePart(pathThing(ge, LINE, attr, p, 2));
}

// The tick lengths count the end mil in, so a line at the last tick (or, on a
// logarithmic axis, at the minimum's digit) can fall one mil past the body; it is
// drawn on the body's edge.
int32_t snapToBody(int32_t p, int32_t lo, int32_t hi) { return p == lo - 1 ? lo : p == hi + 1 ? hi : p; }

// The two groups of one direction, filled together and then handed to store.
struct Grid {
  thing* major;
  thing* minor;
};

// At most three points fit: a 3-D line bends once, where two walls meet.
void appendLine(GE* ge, Chart* c, thing* group, const ThingAttr& attr, ChartPoint3* p, int n) {
  Point q[3];
  if (c->threeD) {
    toPage(ge, c, p, n, q);
  } else {
    for (int i = 0; i < n; i++) q[i] = {p[i].x, p[i].y};
  }
  if (thing* t = framePart(pathThing(ge, POLYLINE, attr, q, n))) appendMember(ge, group, t);
}

void store(GE* ge, Chart* c, Grid g, int minorCode, int majorCode) {
  putInSlot(ge, c, minorCode, 0, framePart(tCleanupGroup(ge, g.minor)));
  putInSlot(ge, c, majorCode, 0, framePart(tCleanupGroup(ge, g.major)));
}

// The attributes, flags and slots of a direction's grids.
struct Family {
  // These refer to the chart's own attributes, so a Family must not outlive its chart.
  const ThingAttr& majorAttr;
  const ThingAttr& minorAttr;
  bool majorShown, minorShown;
  int minorCode, majorCode;
};
Family family(Chart* c, int dimension) {
  // The settings go by the axis, not by how the lines run: the x family uses the Horz settings
  // even where its lines stand upright.
  if (dimension == 0)
    return {c->majorHorzGridAttr, c->minorHorzGridAttr, c->majorHorzGridShown != 0, c->minorHorzGridShown != 0,
            kXMinor, kXMajor};
  if (dimension == 1)
    return {c->majorVertGridAttr, c->minorVertGridAttr, c->majorVertGridShown != 0, c->minorVertGridShown != 0,
            kYMinor, kYMajor};
  return {c->majorDepthGridAttr, c->minorDepthGridAttr, c->majorDepthGridShown != 0, c->minorDepthGridShown != 0,
          kZMinor, kZMajor};
}

ChartAxis* firstAxis(Chart* c, int dimension) {
  ChartAxis* axes = dimension == 0 ? c->xAxes : dimension == 1 ? c->yAxes : c->zAxes;
  const int n = dimension == 0 ? c->xAxisCount : dimension == 1 ? c->yAxisCount : c->zAxisCount;
  return axes && n > 0 ? axes : nullptr;
}

// One line of an x or y family at a page position: a horizontal line of constant y
// when `horizontal`, else a vertical one; in 3-D along the back wall and the visible
// side wall or floor.
void create_grid(GE* ge, Chart* c, thing* group, int horizontal, int32_t p, const ThingAttr& attr) {
  const int32_t L = c->body[0], T = c->body[1], R = c->body[2], B = c->body[3], Z = c->bodyDepth;
  // Positions outside the body are dropped, not clamped. The logarithmic grids depend on this for
  // digits beyond either end.
  if (horizontal ? (p > B || p < T) : (p > R || p < L)) return;
  ChartPoint3 pts[3];
  int n = 2;
  if (!c->threeD) {
    pts[0] = horizontal ? ChartPoint3{L, p, 0, 0} : ChartPoint3{p, T, 0, 0};
    pts[1] = horizontal ? ChartPoint3{R, p, 0, 0} : ChartPoint3{p, B, 0, 0};
  } else if (horizontal) {
    n = 3;
    // The line crosses the back wall and then comes forward along the side wall in view, which is
    // at R when seen from the left and at L otherwise.
    if (ch_left_view(ge, c)) pts[0] = {L, p, Z, 0}, pts[1] = {R, p, Z, 0}, pts[2] = {R, p, 0, 0};
    else pts[0] = {R, p, Z, 0}, pts[1] = {L, p, Z, 0}, pts[2] = {L, p, 0, 0};
  } else if (ch_top_view(ge, c)) {
    n = 3;
    pts[0] = {p, T, Z, 0}, pts[1] = {p, B, Z, 0}, pts[2] = {p, B, 0, 0};
  } else {
    // Without a view from the top there is no floor to follow, so the line stays on the back wall.
    pts[0] = {p, B, Z, 0}, pts[1] = {p, T, Z, 0};
  }
  appendLine(ge, c, group, attr, pts, n);
}

void create_z_grid(GE* ge, Chart* c, thing* group, int32_t d, const ThingAttr& attr) {
  if (!c->threeD || d > c->bodyDepth || d < 0) return;
  const bool left = ch_left_view(ge, c);
  // S is the side whose wall is in view and S2 the opposite one; seen from the top, the line runs
  // over the floor from S2 to S and then up that wall.
  const int32_t S = left ? c->body[2] : c->body[0], S2 = left ? c->body[0] : c->body[2];
  const int32_t T = c->body[1], B = c->body[3];
  ChartPoint3 pts[3];
  int n = 2;
  if (ch_top_view(ge, c)) {
    n = 3;
    pts[0] = {S2, B, d, 0}, pts[1] = {S, B, d, 0}, pts[2] = {S, T, d, 0};
  } else {
    pts[0] = {S, B, d, 0}, pts[1] = {S, T, d, 0};
  }
  appendLine(ge, c, group, attr, pts, n);
}

// The linear grids of a direction (0 x, 1 y, 2 z); `code` the scale the x routines
// are called with (4 strata: one interval fewer).
void catGrids(GE* ge, Chart* c, int dimension, int code) {
  ChartAxis* a = firstAxis(c, dimension);
  if (!a) return;
  const Family f = family(c, dimension);
  int n = a->majorCount;
  // Here the ticks stand at both ends of the range, so 5 ticks bound 4 intervals.
  if (dimension == 0 && code == 4) n--;
  if (dimension == 0) n = std::max(n, 1);
  const int k = a->minorCount;
  const bool z = dimension == 2;
  const bool vert = !z && is_vert_axis(ge, c, dimension);
  const int32_t L = c->body[0], T = c->body[1], R = c->body[2], B = c->body[3], Z = c->bodyDepth;
  // Room for every line the loops below can add: n + 1 major ones, and k per interval plus a
  // closing one for the minor group.
  Grid g{newGroup(ge, f.majorAttr, std::max(n + 1, 1)), newGroup(ge, f.minorAttr, std::max(n * k + 2, 1))};
  const bool majorOn = f.majorShown && a->majorCount != 0, minorOn = f.minorShown && k != 0;
  double s;
  // Both body ends belong to the plot, hence the added 1: a body from 100 to 499 with 4 intervals
  // gives steps of 100. In 2-D the spacing stored in the axis is used instead.
  if (z) s = n ? double(Z) / n : 0;
  else if (c->threeD) s = n ? (vert ? std::abs(B - T) + 1.0 : std::abs(R - L) + 1.0) / n : 0;
  else s = a->majorSpacing;
  // With s = 100 and k = 5 the minor step is 20, and j from 1 to 4 gives the lines between two
  // ticks.
  const double m = k ? s / k : 0;
  const double shift = dimension == 1 && vert && majorOn && minorOn ? 2 : 0;
  auto position = [&](int i) {
    // Tick 0 lies at the back, at depth Z, and later ticks come forward.
    if (z) return Z - s * i;
    // Page y grows downwards, so a vertical axis counts up from the bottom by subtracting.
    return vert ? B - a->firstTickOffset - s * i + shift : L + s * i;
  };
  const bool down = vert || z;  // positions fall as ticks go on
  const int32_t lo = z ? 0 : vert ? T : L, hi = z ? Z : vert ? B : R;
  auto line = [&](thing* group, const ThingAttr& attr, double at) {
    const int32_t p = snapToBody(int32_t(at), lo, hi);
    if (z) create_z_grid(ge, c, group, p, attr);
    else create_grid(ge, c, group, vert, p, attr);
  };
  if (majorOn && minorOn) {
    for (int i = 0; i < n; i++) {
      const bool skipped = ch_skip_tik(ge, a, i) != 0;
      // A skipped x or y tick loses its major line and the minor lines after it; a skipped depth
      // tick loses only the minor lines.
      if (skipped && !z) continue;
      // Truncated before the minor lines are measured from it, so that they keep their distance
      // from the major line as drawn.
      const double P = int32_t(position(i));
      line(g.major, f.majorAttr, P);
      if (skipped) continue;
      for (int j = 1; j < k; j++) line(g.minor, f.minorAttr, down ? P - m * j : P + m * j);
    }
    // The closing line is set on the body's edge itself instead of being computed, so rounding
    // cannot shift it.
    if (z) line(g.major, f.majorAttr, 0);
    else if (!ch_skip_tik(ge, a, n)) line(g.major, f.majorAttr, vert ? T : R);
  } else if (minorOn) {
    // With no major lines, a value axis gets a minor line at the ticks too, starting at j = 0 and
    // closed at the far end; other scales leave the ticks empty.
    const bool value = a->scale == 1 || a->scale == 2;
    for (int i = 0; i < n; i++) {
      if (ch_skip_tik(ge, a, i)) continue;
      for (int j = value ? 0 : 1; j < k; j++)
        line(g.minor, f.minorAttr, down ? position(i) - m * j : position(i) + m * j);
    }
    if (value) line(g.minor, f.minorAttr, z ? 0 : vert ? T : R);
  } else if (majorOn) {
    for (int i = 0; i <= n; i++)
      if (z || !ch_skip_tik(ge, a, i)) line(g.major, f.majorAttr, position(i));
  }
  store(ge, c, g, f.minorCode, f.majorCode);
}

// The grids of a logarithmic axis: a major line a decade, minor lines at the digits
// 2 to 9 (from the minimum's digit in the first decade).
void logGrids(GE* ge, Chart* c, int dimension) {
  ChartAxis* a = firstAxis(c, dimension);
  // Logarithms need positive ends; written this way the test also turns away values that are not
  // numbers.
  if (!a || !(a->min > 0) || !(a->max > 0)) return;
  const Family f = family(c, dimension);
  const bool z = dimension == 2;
  const bool vert = !z && is_vert_axis(ge, c, dimension);
  const int32_t L = c->body[0], T = c->body[1], R = c->body[2], B = c->body[3], Z = c->bodyDepth;
  Grid g{newGroup(ge, f.majorAttr, a->majorCount + 1), newGroup(ge, f.minorAttr, 10 * a->majorCount + 2)};
  const double length = z ? Z : (vert ? std::abs(B - T) : std::abs(R - L)) + 1;
  int n;
  double D;
  // As used below, n is the number of decades to draw and D the page length of one decade.
  extractLogAxisTikInfo(ge, c, a, length, &n, &D);
  const double decade = std::pow(10.0, std::floor(std::log10(a->min)));
  // A minimum of 30 has decade 10 and digit 3. The clamp keeps a quotient that rounding pushed
  // just out of range usable.
  const int digit = int(std::clamp(std::floor(a->min / decade), 1.0, 10.0));
  const double fmin = digit == 1 ? 0 : std::log10(double(digit));
  const bool across = !vert && !z;  // positions grow rightwards
  // The origin is where the first decade's power of ten would lie, before the low end unless the
  // digit is 1. With L = 100, D = 200 and digit 3 it is about 4.6.
  const double o = across ? L - fmin * D : (z ? Z : B) + fmin * D;
  const int32_t lo = z ? 0 : vert ? T : L, hi = z ? Z : vert ? B : R;
  auto line = [&](thing* group, const ThingAttr& attr, int32_t p) {
    p = snapToBody(p, lo, hi);
    if (z) create_z_grid(ge, c, group, p, attr);
    else create_grid(ge, c, group, vert, p, attr);
  };
  // One mil is taken off because the end mil is counted: from 100, two decades of 200 end at 499,
  // not 500.
  auto at = [&](double u) { return int32_t(across ? o + u - 1 : o - u + 1); };
  const bool minorOn = f.minorShown && a->minorCount != 0, majorOn = f.majorShown;
  if (n > 0) {
    // When the minimum lies well inside a decade, this falls outside the body and create_grid
    // drops it.
    if (majorOn) line(g.major, f.majorAttr, int32_t(o));
    if (majorOn && !minorOn) {
      for (int i = 1; i <= n; i++) line(g.major, f.majorAttr, at(D * i));
    } else if (minorOn) {
      for (int i = 0; i < n; i++) {
        // Digit 1 is left to the major line when there is one. For digit 3 with major lines, the
        // first decade draws 3 to 9 and later ones 2 to 9; without them, later decades start at 1.
        const int first = i == 0 ? (majorOn ? std::max(digit, 2) : digit) : (majorOn ? 2 : 1);
        for (int d = first; d <= 9; d++) line(g.minor, f.minorAttr, at((std::log10(double(d)) + i) * D));
        if (majorOn) line(g.major, f.majorAttr, at((i + 1) * D));
      }
      // Closes the last decade, which otherwise ends with a major line.
      if (!majorOn) line(g.minor, f.minorAttr, at(n * D));
    }
  }
  store(ge, c, g, f.minorCode, f.majorCode);
}

bool anyFlag(const Chart* c) {
  return c->frameTop || c->frameBottom || c->frameLeft || c->frameRight || c->frameBack || c->frameFront;
}

}  // namespace

// Draws either the back or the front edges of the box, as lines without fill. An edge is a
// candidate when the flag of either face meeting there is set, and the view decides which set it
// belongs to. Members keep the edge's index, with null for those not drawn. The result is null
// when no edge was made, and the group is then disposed of.
thing* createFrameEdges(GE* ge, Chart* c, int backSet) {
  const int32_t L = c->body[0], T = c->body[1], R = c->body[2], B = c->body[3], Z = c->bodyDepth;
  const bool top = ch_top_view(ge, c), left = ch_left_view(ge, c);
  const bool fTop = c->frameTop, fBottom = c->frameBottom, fBack = c->frameBack, fFront = c->frameFront;
  const bool fL = left ? c->frameRight : c->frameLeft, fR = left ? c->frameLeft : c->frameRight;
  struct Edge {
    ChartPoint3 a, b;
    bool candidate, front;
  } edges[12] = {
      {{L, T, Z, 0}, {R, T, Z, 0}, fTop || fBack, false},
      {{R, T, Z, 0}, {R, T, 0, 0}, fTop || fR, top && left},
      {{L, T, 0, 0}, {R, T, 0, 0}, fTop || fFront, top},
      {{L, T, Z, 0}, {L, T, 0, 0}, fTop || fL, top && !left},
      {{L, B, Z, 0}, {R, B, Z, 0}, fBottom || fBack, false},
      {{R, B, Z, 0}, {R, B, 0, 0}, fBottom || fR, !top && left},
      {{L, B, 0, 0}, {R, B, 0, 0}, fBottom || fFront, !top},
      {{L, B, Z, 0}, {L, B, 0, 0}, fBottom || fL, !top && !left},
      {{R, B, Z, 0}, {R, T, Z, 0}, fBack || fR, false},
      {{R, B, 0, 0}, {R, T, 0, 0}, fFront || fR, left},
      {{L, B, 0, 0}, {L, T, 0, 0}, fFront || fL, !left},
      {{L, B, Z, 0}, {L, T, Z, 0}, fBack || fL, false},
  };
  thing* group = framePart(newGroup(ge, unfilled(c->defaultAttr), 12));
  GroupData* g = geMembers(group);
  if (!g) return nullptr;
  // Cleared before the count is set, so that disposal and the extents never meet an uninitialised
  // pointer.
  std::memset(g->members, 0, sizeof(thing*) * 12);
  g->count = 12;
  bool any = false;
  for (int i = 0; i < 12; i++) {
    const Edge& e = edges[i];
    // Skips edges of the other set: a nonzero backSet keeps those whose front is false.
    if (!e.candidate || e.front == (backSet != 0)) continue;
    ChartPoint3 p[2] = {e.a, e.b};
    Point q[2];
    toPage(ge, c, p, 2, q);
    g->members[i] = edge(ge, unfilled(c->defaultAttr), q[0].x, q[0].y, q[1].x, q[1].y);
    any = any || g->members[i];
  }
  if (!any) {
    disposeThing(ge, group, 1);
    return nullptr;
  }
  calcExtents(ge, group);
  return group;
}

int createFrameBackground(GE* ge, Chart* c) {
  if (!chart_has_room_for_body(ge, c)) return 2;
  const int32_t L = c->body[0], T = c->body[1], R = c->body[2], B = c->body[3], Z = c->bodyDepth;
  const bool axes = c->kind != 0;
  ThingAttr attr = c->defaultAttr;
  // The walls carry no line thickness of their own; the frame edges are separate things.
  taSet(attr, TA_THICKNESS, 0);
  if (c->threeD && axes) {
    thing* walls = framePart(newGroup(ge, attr, 3));
    if (GroupData* g = geMembers(walls)) {
      std::memset(g->members, 0, sizeof(thing*) * 3);
      g->count = 3;
      const bool left = ch_left_view(ge, c), top = ch_top_view(ge, c);
      const int32_t S = left ? R : L;
      ChartPoint3 back[5] = {{L, T, Z, 0}, {R, T, Z, 0}, {R, B, Z, 0}, {L, B, Z, 0}, {L, T, Z, 0}};
      ChartPoint3 side[5] = {{S, T, 0, 0}, {S, T, Z, 0}, {S, B, Z, 0}, {S, B, 0, 0}, {S, T, 0, 0}};
      ChartPoint3 floor[5] = {{L, B, 0, 0}, {L, B, Z, 0}, {R, B, Z, 0}, {R, B, 0, 0}, {L, B, 0, 0}};
      // The back wall comes first; the order of side wall and floor depends on the view. From the
      // left and top the floor takes index 1 and the side wall 2, while from the top alone the
      // side wall comes first. Without a floor its index stays null.
      const bool one = left != top;
      g->members[0] = wall(ge, c, attr, back);
      g->members[one ? 1 : 2] = wall(ge, c, attr, side);
      if (top) g->members[one ? 2 : 1] = wall(ge, c, attr, floor);
      calcExtents(ge, walls);
    }
    putInSlot(ge, c, kBackground, 0, walls);
  } else {
    // Kind 0 has no axes, so its area is only an unfilled rectangle, and the frame edges are left
    // out too.
    if (!axes) attr = unfilled(attr);
    const Point p[5] = {{L, T}, {R, T}, {R, B}, {L, B}, {L, T}};
    putInSlot(ge, c, kBackground, 0, framePart(pathThing(ge, RECTANGLE, attr, p, 5)));
  }
  if (!axes) return 0;
  if (c->threeD && anyFlag(c)) {
    putInSlot(ge, c, kBackEdges, 0, createFrameEdges(ge, c, 1));
  } else if (c->frameTop || c->frameBottom || c->frameLeft || c->frameRight) {
    const ThingAttr ea = unfilled(c->defaultAttr);
    thing* group = framePart(newGroup(ge, ea, 4));
    if (GroupData* g = geMembers(group)) {
      std::memset(g->members, 0, sizeof(thing*) * 4);
      g->count = 4;
      if (c->frameTop) g->members[0] = edge(ge, ea, L, T, R, T);
      if (c->frameBottom) g->members[1] = edge(ge, ea, L, B, R, B);
      if (c->frameLeft) g->members[2] = edge(ge, ea, L, T, L, B);
      if (c->frameRight) g->members[3] = edge(ge, ea, R, T, R, B);
      calcExtents(ge, group);
    }
    putInSlot(ge, c, kBackEdges, 0, group);
  }
  // frameBack is not tested because it selects only edges at full depth, and those belong to the
  // back set.
  if (c->threeD && (c->frameTop || c->frameBottom || c->frameLeft || c->frameRight || c->frameFront))
    putInSlot(ge, c, kFrontEdges, 0, createFrameEdges(ge, c, 0));
  return 0;
}

void createFrameGrids(GE* ge, Chart* c) {
  // Both x and y axes must exist before either direction gets a grid.
  if (c->xAxisCount > 0 && c->yAxisCount > 0 && c->xAxes && c->yAxes) {
    const int xs = int(c->xAxes[0].scale), ys = int(c->yAxes[0].scale);
    // Scale 2 takes the logarithmic routine and 7 gets no grid. Of the codes passed on, catGrids
    // treats only 4 specially, and only for x.
    if (xs == 2) logGrids(ge, c, 0);
    else if (xs != 7) catGrids(ge, c, 0, xs == 6 || xs == 5 ? 1 : xs);
    if (ys == 2) logGrids(ge, c, 1);
    else if (ys != 7) catGrids(ge, c, 1, ys);
  }
  if (c->threeD && c->zAxisCount > 0 && c->zAxes) {
    const int zs = int(c->zAxes[0].scale);
    // Depth also leaves out scale 3, which x and y do not.
    if (zs == 2) logGrids(ge, c, 2);
    else if (zs != 7 && zs != 3) catGrids(ge, c, 2, zs);
  }
}

int createChartFrame(GE* ge, Chart* c) {
  // A body without room returns 2 here, before any axis or grid is made.
  if (int r = createFrameBackground(ge, c)) return r;
  if (c->kind != 0)
    if (int r = createChartAxes(ge, c)) return r;
  createFrameGrids(ge, c);
  return 0;
}
