// Percent charts: each pie series one slice of a single pie, its angle its share of
// the absolute values, exploded slices moved out along their middle and the pie made
// small enough for the most exploded one; each slice with its label at the rim.
#include <algorithm>
#include <cmath>
#include <vector>

#include "chartthings.h"
#include "gedoc.h"
#include "series.h"

using namespace chartthings;

namespace {

// The codes under which things are looked up and stored with slotThing and putInSlot; the walls of
// a 3-D pie go under code 11.
constexpr int kBackground = 0, kSeriesData = 12, kSeriesLabels = 13;

// Only a series' first point counts. The yCount test is what lets the code after it read y[0]
// unchecked, so a change here must keep that promise.
bool isSlice(const Chart* c, const ChartGroup& g) {
  if (g.seriesType != 8 || !g.data || g.dataCount < 1) return false;
  return ch_point_type(c, g.data[0]) == 0 && g.data[0].yCount > 0;
}

// The pie's box moved by the slice's explosion, as a closed outline.
void sliceBox(const PieBox& b, const PieSlice& s, Point* out) {
  // The fifth point repeats the first to close the outline.
  const Point p[5] = {{b.L + s.dx, b.T + s.dy}, {b.R + s.dx, b.T + s.dy}, {b.R + s.dx, b.B + s.dy},
                      {b.L + s.dx, b.B + s.dy}, {b.L + s.dx, b.T + s.dy}};
  std::copy(p, p + 5, out);
}

}  // namespace

// An angle clockwise from the top becomes one counterclockwise from the right, for cos and sin.
// Angle 0 gives j = 2700 and a quarter turn (cos 0, sin 1); 900 gives j = 0 and a full turn (cos
// 1, sin 0). Callers subtract the sine, since y grows down the page.
double pie_direction(int angle) {
  int j = angle % 3600 - 900;
  if (j < 0) j += 3600;
  return 2 * M_PI * (3600 - j) / 3600;
}

// Works in two passes: the total, the largest value and the strongest explosion must be known over
// all slices before any angle or offset can be worked out. On a 0 return the slices are left
// unwritten.
int pie_layout(GE* ge, Chart* c, PieSlice* slices, PieBox* box) {
  double total = 0, largest = 0;
  int explode = 0;
  for (int i = 0; i < c->groupCount; i++) {
    const ChartGroup& g = c->groups[i];
    if (!isSlice(c, g)) continue;
    const double v = std::fabs(g.data[0].y[0]);
    total += v;
    // The strict test keeps the first of equal values; the index is 0-based.
    if (v > largest) largest = v, box->largest = i;
    // The optional second value is the explosion in percent of the diameter, cut to a whole
    // number. Starting from 0, negative explosions never enlarge the pie.
    if (g.data[0].yCount >= 2 && int(g.data[0].y[1]) > explode) explode = int(g.data[0].y[1]);
  }
  box->total = total;
  box->largestValue = largest;
  // Leaves before the shares are divided by a total of 0.
  if (!(largest > 0)) return 0;
  const thing* bg = slotThing(ge, c, kBackground, 0);
  // Without a drawn background the pie is fitted to the plot body instead.
  const Extent e = bg ? bg->extent : Extent{c->body[0], c->body[1], c->body[2], c->body[3]};
  const int32_t w = e.right - e.left, h = e.bottom - e.top;
  box->cx = int32_t(e.left + 0.5 * w), box->cy = int32_t(e.top + 0.5 * h);
  const int32_t m = w <= h ? w : h;
  // Room is left for the strongest explosion on both sides: with m = 1000 and 25 percent, D is
  // 100000 / 150 = 666, the offset 166, and 666 + 2 * 166 = 998 still fits.
  box->D = int32_t(100.0 * m / (2.0 * explode + 100));
  // The far edges are taken from the near ones plus D, so rounding cannot make the box wider or
  // higher than D.
  box->L = int32_t(box->cx - 0.5 * box->D), box->R = box->L + box->D;
  box->T = int32_t(box->cy - 0.5 * box->D), box->B = box->T + box->D;
  box->r = 0.5 * box->D;
  int start = c->pieStartAngle % 3600;
  for (int i = 0; i < c->groupCount; i++) {
    PieSlice& s = slices[i];
    s.drawn = isSlice(c, c->groups[i]);
    if (!s.drawn) continue;
    const ChartDatum& p = c->groups[i].data[0];
    s.start = start;
    // Ends are cut to whole tenths of a degree, and a slice in the last group takes up what was
    // lost: seven equal values give six slices of 514 and a last one from 3084 to 3600. Ends may
    // pass 3600 when the pie starts elsewhere than at 0.
    s.end = i == c->groupCount - 1 ? c->pieStartAngle % 3600 + 3600
                                   : int(start + std::fabs(p.y[0]) * 3600 / total);
    start = s.end;
    s.mid = int(s.start + 0.5 * (s.end - s.start));
    s.theta = pie_direction(s.mid);
    const int x = p.yCount >= 2 ? int(p.y[1]) : 0;
    // The product is taken in 64 bits, as percent times diameter may not fit in 32.
    const int32_t lx = int32_t(int64_t(x) * box->D / 100);
    s.dx = int32_t(lx * std::cos(s.theta)), s.dy = int32_t(-lx * std::sin(s.theta));
  }
  return 1;
}

// The label is first centred on (X, Y), then pushed by half its size plus 50 along the direction.
// With a width of 300 and a cosine of 1, the outside position moves the centre by 200, so the near
// edge lies 50 beyond X.
void pie_label(GE* ge, Chart* c, int i, const PieBox& b, double cosA, double sinA, int32_t X, int32_t Y) {
  ChartGroup& g = c->groups[i];
  ChartDatum& d = g.data[0];
  thing* t = create_bg_lab(ge, X, Y, b.total, &d, &g, c);
  if (t) {
    t->flags[3] |= F3_ISA_DATLAB;
    const Extent& e = t->extent;
    const int32_t cx = int32_t(X - 0.5 * (e.left + e.right)), cy = int32_t(Y - 0.5 * (e.top + e.bottom));
    const int32_t wl = std::abs(e.right - e.left) + 100, hl = std::abs(e.bottom - e.top) + 100;
    int32_t mx = cx, my = cy;
    if (g.dataLabelPos == 0) mx = int32_t(cx + 0.5 * cosA * wl), my = int32_t(cy - 0.5 * sinA * hl);
    else if (g.dataLabelPos == 2) mx = int32_t(cx - 0.5 * cosA * wl), my = int32_t(cy + 0.5 * sinA * hl);
    shiftThing(ge, t, mx, my);
  }
  // The slot is written even when there is no label, with null.
  putInSlot(ge, c, kSeriesLabels, i, t);
  g.built = 1;
}

// When pie_layout finds nothing to draw, no slot is touched.
void create2DPercentData(GE* ge, Chart* c) {
  std::vector<PieSlice> slices(static_cast<size_t>(c->groupCount));
  PieBox b{};
  if (!pie_layout(ge, c, slices.data(), &b)) return;
  for (int i = 0; i < c->groupCount; i++) {
    const PieSlice& s = slices[size_t(i)];
    if (!s.drawn) continue;
    ChartGroup& g = c->groups[i];
    Point p[5];
    sliceBox(b, s, p);
    thing* t = pathThing(ge, ELLIPSE, g.dataAttr, p, 5);
    if (t) {
      // The outline is that of the whole pie's box; the two angles cut the slice out of it.
      if (auto* e = static_cast<EllData*>(t->data)) e->sides = 0, e->startAngle = s.start, e->endAngle = s.end;
      t->flags[3] |= F3_ISA_DATGRP;
    }
    putInSlot(ge, c, kSeriesData, i, t);
    ChartDatum& d = g.data[0];
    const double ct = std::cos(s.theta), st = std::sin(s.theta);
    // From the centre, along the explosion, then out along the slice's middle by the radius and
    // the label's own offset.
    const int32_t X = int32_t(b.cx + s.dx + ct * int32_t(b.r + get_x_dat_lab_offset(ge, &g, &d)));
    const int32_t Y = int32_t(b.cy + s.dy - st * int32_t(b.r + get_y_dat_lab_offset(ge, &g, &d)));
    pie_label(ge, c, i, b, ct, st, X, Y);
  }
}

int createPercentData(GE* ge, Chart* c) {
  if (!c->groups || c->groupCount <= 0) return 0;
  if (c->threeD) create3DPercentData(ge, c);
  else create2DPercentData(ge, c);
  return 0;
}

namespace {

// Degrees to radians, held to a quarter turn either way.
double viewAngle(int degrees) {
  if (degrees < -90) return -M_PI / 2;
  if (degrees > 90) return M_PI / 2;
  return degrees * 2 * M_PI / 360;
}

// A run of the slice's outline on one side of the depth vector.
struct Piece {
  // Counted from 1, so subtract 1 before indexing the groups; the same number becomes the wall's
  // thingClass.
  int slice;  // the group index + 1
  bool visible, straight;
  // The extremes of the side values over the piece's segments; lo decides the drawing order of the
  // slots.
  double lo, hi;
  std::vector<Point> points;
};

// The outline cut where it turns to the other side of the depth vector, and at each
// straight edge, so that every piece's wall faces one way.
void cutPieces(GE* ge, const std::vector<Point>& P, const std::vector<bool>& straight, int slice, int32_t Dx,
               int32_t Dy, std::vector<Piece>* out) {
  const int n = int(P.size());
  // Two points are needed for a first segment, and straight[1] is read below.
  if (n < 2) return;
  bool seen = false;
  int last = 0;  // the sign of the latest value that was not 0
  // Segment k runs from point k - 1 to point k, and straight[k] describes that segment;
  // straight[0] is a filler. The sign of the value tells the side.
  auto value = [&](int k) { return getInflectionVal(ge, P[size_t(k)].x, P[size_t(k)].y, P[size_t(k - 1)].x, P[size_t(k - 1)].y, Dx, Dy); };
  int start = 1;
  double lo = value(1), hi = lo;
  bool flat = straight[1];
  // Copies from one point before the first segment, so neighbouring pieces share the point of the
  // cut and their walls meet without a gap.
  auto finish = [&](int endIndex) {
    out->push_back({slice, seen && last < 0, flat, lo, hi,
                    std::vector<Point>(P.begin() + (start - 1), P.begin() + endIndex + 1)});
  };
  for (int k = 1; k < n; k++) {
    const double v = value(k);
    if (k >= 2 && (straight[size_t(k)] || (seen && ((v > 0 && last < 0) || (v < 0 && last > 0))))) {
      finish(k - 1);
      start = k, lo = hi = v, flat = straight[size_t(k)];
    }
    lo = std::min(lo, v), hi = std::max(hi, v);
    // A value of 0 leaves the sign alone, so a segment along the depth vector does not cut the
    // outline by itself.
    if (v != 0) seen = true, last = v > 0 ? 1 : -1;
  }
  if (start < n) finish(n - 1);
}

}  // namespace

void create3DPercentData(GE* ge, Chart* c) {
  std::vector<PieSlice> slices(static_cast<size_t>(c->groupCount));
  PieBox b{};
  if (!pie_layout(ge, c, slices.data(), &b)) return;
  const double e = viewAngle(c->elevation), rho = viewAngle(c->rotation);
  // Full depth is half the diameter: D = 1000 at 50 percent gives 250.
  const int32_t t = int32_t(int64_t(b.D) * std::clamp(c->depthPercent, 0, 100) / 200);
  // The depth as a move on the page; with both view angles 0 it vanishes.
  const int32_t Dx = int32_t(-std::sin(rho) * int32_t(std::cos(e) * t)), Dy = int32_t(std::sin(e) * t);
  const int32_t xc = (b.L + b.R) / 2, yc = (b.T + b.B) / 2;
  // Turns a point of the flat pie about the horizontal axis through the centre, then about the
  // vertical one. z1 is needed only to feed the second turn.
  auto tilt = [&](Point p) {
    const double x = p.x - xc, y = p.y - yc, z = 0;
    const int32_t y1 = int32_t(std::sin(e) * z + std::cos(e) * y);
    const int32_t z1 = int32_t(std::cos(e) * z - std::sin(e) * y);
    const int32_t x1 = int32_t(std::cos(rho) * x - std::sin(rho) * z1);
    return Point{x1 + xc, y1 + yc};
  };
  // One slot for each group and a spare at the end for pieces of a dominant slice.
  std::vector<std::vector<Piece>> slots(static_cast<size_t>(c->groupCount) + 1);
  for (int i = 0; i < c->groupCount; i++) {
    const PieSlice& s = slices[size_t(i)];
    if (!s.drawn) continue;
    ChartGroup& g = c->groups[i];
    Point box[5];
    sliceBox(b, s, box);
    // The path borrows these arrays, so the wedge has to fit in 14 points.
    Point pts[14], ctl[14];
    path wedge{0, 0, pts, ctl};
    ellToPath(ge, box, s.start, s.end, 1, &wedge);
    // The outline flattened: straight segments by their end, curves by 25 points.
    std::vector<Point> P;
    std::vector<bool> straight;
    for (int k = 0; k + 1 < wedge.npts; k += 2) {
      // Every push to P has its push to straight; cutPieces indexes both alike.
      if (P.empty()) P.push_back(pts[k]), straight.push_back(false);
      // A segment whose control points lie on its own ends is a line.
      const bool line = ctl[k].x == pts[k].x && ctl[k].y == pts[k].y && ctl[k + 1].x == pts[k + 1].x &&
                        ctl[k + 1].y == pts[k + 1].y;
      if (line) {
        P.push_back(pts[k + 1]), straight.push_back(true);
        continue;
      }
      const Point controls[4] = {pts[k], ctl[k], ctl[k + 1], pts[k + 1]};
      Point curve[26];
      bezierToCurve(ge, controls, curve);
      for (int j = 1; j < 26; j++) P.push_back(curve[j]), straight.push_back(false);
    }
    // Tilted before the cut, because Dx and Dy are measured on the page.
    for (Point& p : P) p = tilt(p);
    cutPieces(ge, P, straight, i + 1, Dx, Dy, &slots[size_t(i)]);
    putInSlot(ge, c, kSeriesData, i, P.empty() ? nullptr : pathThing(ge, POLYLINE, g.dataAttr, P.data(), int(P.size())));
    ChartDatum& d = g.data[0];
    const double ct = std::cos(s.theta), st = std::sin(s.theta);
    // The label's anchor relative to the centre of the flat pie, then put through the same two
    // turns as in tilt.
    const int32_t U = int32_t(s.dx + ct * int32_t(b.r + get_x_dat_lab_offset(ge, &g, &d)));
    const int32_t V = int32_t(s.dy - st * int32_t(b.r + get_y_dat_lab_offset(ge, &g, &d)));
    const int32_t X = b.cx + int32_t(std::cos(rho) * U - std::sin(rho) * int32_t(-std::sin(e) * V));
    const int32_t Y = b.cy + int32_t(std::cos(e) * V);
    pie_label(ge, c, i, b, std::cos(rho), std::sin(rho), X, Y);
  }
  // The largest slice's first and last pieces are drawn after all the others'.
  if (2 * b.largestValue >= b.total) {
    // Slots still stand in group order here; the search must come before the sort.
    for (size_t k = 0; k + 1 < slots.size(); k++) {
      std::vector<Piece>& slot = slots[k];
      if (slot.empty() || slot.front().slice != b.largest + 1) continue;
      std::vector<Piece>& extra = slots.back();
      extra.push_back(slot.front());
      // The last piece goes before the first is erased; a slot of one piece gives just that one
      // and ends empty.
      if (slot.size() > 1) extra.push_back(slot.back()), slot.pop_back();
      slot.erase(slot.begin());
      break;
    }
  } else {
    // Without a dominant slice the spare slot is dropped.
    slots.pop_back();
  }
  // The slots ordered by the lowest value of their curved pieces, highest first.
  std::vector<double> lo(slots.size(), 0);
  // Starts from 0, so a slot without a negative curved value counts as 0.
  for (size_t k = 0; k < slots.size(); k++)
    for (const Piece& p : slots[k])
      if (!p.straight) lo[k] = std::min(lo[k], p.lo);
  // Swaps a higher later slot forward and looks again before moving on: -3, -5, 0 becomes 0, -5,
  // -3, then 0, -3, -5. Slots of equal value may change places.
  for (size_t s = 0; s < slots.size();) {
    size_t later = s + 1;
    while (later < slots.size() && !(lo[later] > lo[s])) later++;
    if (later < slots.size()) {
      std::swap(slots[s], slots[later]);
      std::swap(lo[s], lo[later]);
    } else {
      s++;
    }
  }
  size_t pieces = 0;
  for (const auto& slot : slots) pieces += slot.size();
  thing* walls = newGroup(ge, c->defaultAttr, int(pieces));
  if (walls) walls->flags[3] |= F3_ISA_DATGRP;
  for (const auto& slot : slots)
    for (const Piece& p : slot) {
      if (!p.visible) {
        // A hidden piece keeps an empty place, so that the index of a wall counts all pieces; the
        // shading finds the old drawing's wall by that index.
        appendMember(ge, walls, nullptr);
        continue;
      }
      // Along the piece, back along its copy moved by the depth, and home to the first point: a
      // piece of two points makes a wall of five.
      std::vector<Point> outline(p.points);
      for (size_t k = p.points.size(); k-- > 0;) outline.push_back({p.points[k].x + Dx, p.points[k].y + Dy});
      outline.push_back(p.points.front());
      thing* wall = pathThing(ge, POLYLINE, c->groups[p.slice - 1].dataAttr, outline.data(), int(outline.size()));
      if (wall) {
        wall->flags[3] |= F3_ISA_DATGRP;
        // The member count before the append is this wall's own index.
        ch_create_3d_shades(ge, c, p.slice - 1, membersOf(walls), wall);
        wall->thingClass = p.slice;
      }
      appendMember(ge, walls, wall);
    }
  if (walls) calcExtents(ge, walls);
  // All walls share one group under the last series' index, where ch_create_3d_shades looks for
  // them on a rebuild.
  putInSlot(ge, c, 11, c->groupCount - 1, walls);
}
