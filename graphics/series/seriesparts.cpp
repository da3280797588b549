// The pieces the series builders share: a series' attributes, the stacking test,
// a series' largest value, data labels and their placement beside line points and
// bars, bars and bubbles, face shading and the drawing order seen from the left.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "chartthings.h"
#include "cmaps.h"
#include "gedoc.h"
#include "kvcolorstate.h"
#include "kvnumformat.h"
#include "series.h"
#include "xlt.h"

using namespace chartthings;

namespace {

// Includes the terminating zero, so a label holds at most 1024 bytes.
constexpr size_t kLabelText = 1025;

// Fills the formatter's style from the series' number format and prints into a buffer of fixed
// size.
std::string formatted(const NumberFormat& f, double v) {
  const KvNumberStyle s{f.formatKind, f.decimals, f.thousandsSeparator, f.decimalPoint, f.beforeNoonText,
                        f.afterNoonText, f.trueText, f.falseText};
  char out[kLabelText];
  FormatNumber(v, s, out, sizeof out);
  return out;
}

// A share in the percentage form: two decimals, whatever the series' own kind.
std::string percentage(NumberFormat f, double p) {
  // Works on a copy, so the series' own format is unchanged. A format already of kind 6 keeps its
  // own decimals.
  if (f.formatKind != 6) f.formatKind = 6, f.valueA = 1, f.decimals = 2;
  return formatted(f, p);
}

// A flat chart uses x and y as they are and ignores the depth.
Point onPage(GE* ge, Chart* c, int32_t x, int32_t y, int32_t z) {
  if (!c->threeD) return {x, y};
  ChartPoint3 p{x, y, z, 0};
  Point q;
  toPage(ge, c, &p, 1, &q);
  return q;
}

}  // namespace

// Gives a distance to move, not a position, for use with shiftThing. For an extent from 100 to 300
// and x = 500, position 0 gives 400, position 2 gives 200 and any other 300.
int32_t justify(const thing* t, unsigned pos, int32_t x) {
  if (pos == 0) return x - t->extent.left;
  if (pos == 2) return x - t->extent.right;
  return int32_t(x - (t->extent.left + t->extent.right) / 2.0);
}

void set_data_attr(GE*, ThingAttr* target, const ThingAttr* source) {
  *target = *source;
  // A thickness of 0 or less becomes 1; it is read from the target, which already holds the copy.
  taSet(*target, TA_THICKNESS, target->w[TA_THICKNESS] <= 0 ? 1 : target->w[TA_THICKNESS]);
  taSet(*target, TA_L_ARROW, 0);
  taSet(*target, TA_R_ARROW, 0);
  taSet(*target, TA_MARKER, 0);
}

int ch_is_stacked(GE*, int t) { return t == 8 || t == 10 || t == 12 || t == 18 || t == 19; }

// Starting from 0, a series with no data or only negative values gives 0.
double ch_get_grp_max(GE*, Chart* c, ChartGroup* g) {
  double best = 0.0;
  for (int i = 0; g->data && i < g->dataCount; i++) {
    const ChartDatum& p = g->data[i];
    // A point of type 4 is judged by the chart's nullFormat instead, so it takes part only when
    // that is 0.
    const unsigned type = p.pointType == 4 ? c->nullFormat : p.pointType;
    if (type == 0 && p.y[0] > best) best = p.y[0];
  }
  return best;
}

// Composes the text by the series' label kind and boxes it at (x, y) without wrapping. Callers
// then read the box's extent to shift it into place, so they must check for null first.
thing* create_bg_lab(GE* ge, int32_t x, int32_t y, double total, ChartDatum* d, ChartGroup* g, Chart* c) {
  if (g->dataLabelKind == 0) return nullptr;
  const double v = d->y[0];
  // For kind 0 the share is of absolute values, to match the total from pie_layout: -30 of 120
  // gives 0.25. A total of 0 gives a share of 0 rather than a division.
  const double p = total == 0 ? 0 : (c->kind == 0 ? std::fabs(v) : v) / total;
  const std::string label = d->label ? d->label : "";
  std::string text;
  switch (g->dataLabelKind) {
    case 1: text = formatted(g->numberFormat, v); break;
    case 2:
      // Writes into the series itself, so the percentage form stays with it after this label, for
      // the points that follow too.
      if (c->kind == 0 && c->needsRebuild) g->numberFormat.formatKind = 6, g->numberFormat.decimals = 2;
      text = formatted(g->numberFormat, p);
      break;
    case 3: text = label; break;
    case 4: text = formatted(g->numberFormat, v) + "\n" + percentage(g->numberFormat, p); break;
    // The line break is added only with a label, so a point without one gets no blank second line.
    case 5: text = formatted(g->numberFormat, v) + (d->label ? "\n" + label : ""); break;
    case 6: text = percentage(g->numberFormat, p) + (d->label ? "\n" + label : ""); break;
    default: break;
  }
  // Cuts by bytes to 1024, as kinds 3 to 6 may join a label of any length.
  if (text.size() >= kLabelText) text.resize(kLabelText - 1);  // the composing buffer's bound
  ThingAttr attr;
  set_data_attr(ge, &attr, &g->dataLabelAttr);
  return textBoxAt(ge, text.c_str(), attr, kUnwrapped, x, y);
}

void create_line_dlabel(GE* ge, Chart* c, ChartGroup* g, ChartDatum* d, int32_t x, int32_t y, int32_t z,
                        double total, thing* parent) {
  if (g->dataLabelKind == 0) return;
  Point p = onPage(ge, c, x, y, z);
  const int32_t lx = get_x_dat_lab_offset(ge, g, d), ly = get_y_dat_lab_offset(ge, g, d);
  // On a horizontal chart the axes change places, so the offsets do as well, and both are
  // subtracted.
  if (c->horizontal) p.x -= ly, p.y -= lx;
  else p.x += lx, p.y += ly;
  thing* t = create_bg_lab(ge, p.x, p.y, total, d, g, c);
  if (!t) return;
  // The bottom edge ends 100 above the point: with p.y and the bottom both at 250 the vertical
  // move is -100.
  shiftThing(ge, t, justify(t, g->dataLabelPos, p.x), p.y - 100 - t->extent.bottom);
  appendMember(ge, parent, t);
}

void create_bar_dlabel(GE* ge, Chart* c, ChartGroup* g, ChartDatum* d, const BarBox& b, double total,
                       thing* parent) {
  if (g->dataLabelKind == 0) return;
  // The offsets are applied after the projection, so they are distances on the page even in 3-D.
  const int32_t lx = get_x_dat_lab_offset(ge, g, d), ly = get_y_dat_lab_offset(ge, g, d);
  int32_t ax, ay, az, dx, dy;
  if (c->horizontal) {
    // The anchor is the middle of the bar's value end.
    ax = b.x1, ay = (b.y0 + b.y1) / 2;
    az = ch_left_view(ge, c) ? b.z0 : b.z1;
    // The sign follows the way the bar grows, so a positive ly moves the label back toward the
    // base for bars to the right and to the left.
    dx = b.x1 < b.x0 ? ly : -ly, dy = -lx;
  } else {
    ax = (b.x0 + b.x1) / 2, ay = b.y1;
    // The depth edge depends on whether the bar grows up or down the page; the choice flips when
    // the chart is seen from the top.
    if (ch_top_view(ge, c)) az = b.y1 > b.y0 ? b.z0 : b.z1;
    else az = b.y1 <= b.y0 ? b.z0 : b.z1;
    // The same rule as for horizontal bars: a positive ly points to the base whether the bar rises
    // or falls.
    dx = lx, dy = b.y1 <= b.y0 ? ly : -ly;
  }
  Point p = onPage(ge, c, ax, ay, az);
  p.x += dx, p.y += dy;
  thing* t = create_bg_lab(ge, p.x, p.y, total, d, g, c);
  if (!t) return;
  // Beside a horizontal bar the label is centred on the anchor's height; at a vertical one its
  // bottom edge rests there.
  const int32_t vy = c->horizontal ? int32_t(p.y - (t->extent.top + t->extent.bottom) / 2.0) : p.y - t->extent.bottom;
  shiftThing(ge, t, justify(t, g->dataLabelPos, p.x), vy);
  appendMember(ge, parent, t);
}

void addChartBodyClip(GE* ge, Chart* c, thing* t) {
  auto* clip = static_cast<ClipPath*>(gloc(ge, sizeof(ClipPath)));
  auto* p = static_cast<path*>(gloc(ge, sizeof(path)));
  auto* pts = static_cast<Point*>(gloc(ge, sizeof(Point) * 5));
  if (!clip || !p || !pts) {
    // When one of the three blocks cannot be had, all are given back and the thing stays without a
    // clip.
    gfree(ge, clip), gfree(ge, p), gfree(ge, pts);
    return;
  }
  const int32_t* b = c->body;
  // The body's left, top, right and bottom, closed by repeating the first corner.
  const Point corners[5] = {{b[0], b[1]}, {b[2], b[1]}, {b[2], b[3]}, {b[0], b[3]}, {b[0], b[1]}};
  std::memcpy(pts, corners, sizeof corners);
  *p = {5, 0, pts, nullptr};
  *clip = {p, 1};
  // From here the thing holds the clip, which in turn holds the path and its points.
  t->clip = clip;
}

void create_bubble_dlabel(GE* ge, Chart* c, ChartGroup* g, ChartDatum* d, int32_t x, int32_t y, int32_t size,
                          double total, thing* parent) {
  const int32_t ax = x + get_x_dat_lab_offset(ge, g, d), ay = y + get_y_dat_lab_offset(ge, g, d);
  thing* t = create_bg_lab(ge, ax, ay, total, d, g, c);
  if (!t) return;
  // With ax = 1000 and size = 200, position 0 puts the label's left edge at 1200 and position 2
  // its right edge at 800.
  const int32_t dx = g->dataLabelPos == 0 ? ax + size - t->extent.left
                   : g->dataLabelPos == 2 ? ax - size - t->extent.right
                                          : justify(t, 1, ax);
  shiftThing(ge, t, dx, int32_t(ay - (t->extent.top + t->extent.bottom) / 2.0));
  appendMember(ge, parent, t);
}

// The corners may come in either order, as the outline is closed both ways.
thing* create_bg_bar(GE* ge, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const ThingAttr& attr) {
  const Point p[5] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}};
  return pathThing(ge, RECTANGLE, attr, p, 5);
}

thing* create_bg_bubble(GE* ge, int32_t cx, int32_t cy, int32_t diameter, const ThingAttr& attr) {
  // The halving drops a remainder: a diameter of 101 gives a radius of 50 and a bubble 100 wide.
  const int32_t r = diameter / 2;
  const Point p[5] = {{cx - r, cy - r}, {cx + r, cy - r}, {cx + r, cy + r}, {cx - r, cy + r}, {cx - r, cy - r}};
  thing* t = pathThing(ge, ELLIPSE, attr, p, 5);
  if (!t) return nullptr;
  // The full sweep of 3600 tenths makes a whole ellipse, where the pie slices set a part.
  if (auto* e = static_cast<EllData*>(t->data)) e->sides = 0, e->startAngle = 0, e->endAngle = 3600;
  t->extent = {cx - r, cy - r, cx + r, cy + r};
  return t;
}

void ch_set_3d_shades(GE* ge, thing* t, int shade, int32_t fore, int) {
  // The darkening is a fill pattern between the face's colour in front and black behind, so the
  // pattern number sets how dark it looks.
  taSet(t->attr, TA_FILL_PAT, KelbColorState() == 1 ? 375 : shade);
  taSet(t->attr, TA_FILL_FG, fore);
  taSet(t->attr, TA_FILL_BG, getColormapEntry(ge, ge, 0, XLT("Black"), 0, 0, 0, 0, 0, 255));
}

// Reverses the blocks but keeps the order inside each: a b c d e f in blocks of 2 becomes e f c d
// a b. Pairs such as a front with its side thus stay together.
void ch_reverse_blocks(GE* ge, thing* parent, int blocks, int size) {
  GroupData* g = geMembers(parent);
  // A count that does not match the blocks would leave places of the new array unfilled or run
  // past its end.
  if (!g || g->count < 1 || blocks * size != g->count) return;
  // Without memory the old order simply stays.
  auto* out = static_cast<thing**>(gloc(ge, sizeof(thing*) * size_t(g->count)));
  if (!out) return;
  for (int b = 0; b < blocks; b++)
    for (int k = 0; k < size; k++) out[(blocks - 1 - b) * size + k] = g->members[b * size + k];
  gfree(ge, g->members);
  g->members = out;
  // The new array is exactly as long as the count, so no room for more members may be claimed.
  g->spare = 0;
}

// Each member is a block of its own; force reverses a 3-D chart whatever the view, but a flat one
// never.
void reorder_for_3D(GE* ge, Chart* c, thing* parent, int force) {
  const GroupData* g = geMembers(parent);
  if (c->threeD && g && (ch_left_view(ge, c) || force)) ch_reverse_blocks(ge, parent, g->count, 1);
}

void reorder_stack_for_3D(GE* ge, Chart* c, thing* parent, int blocks, int size) {
  if (c->threeD && ch_left_view(ge, c)) ch_reverse_blocks(ge, parent, blocks, size);
}

// Fits the StackTest signature, as does str_is_stacked, so either can be handed to ch_depth_rows.
int grp_is_stacked(GE*, const Chart*, const ChartGroup* g, int xAxis, int key) {
  return (g->seriesType == 10 || g->seriesType == 18) && g->xAxisIndex == xAxis && g->stackKey == key;
}

int str_is_stacked(GE*, const Chart*, const ChartGroup* g, int xAxis, int key) {
  return (g->seriesType == 8 || g->seriesType == 12 || g->seriesType == 19) && g->xAxisIndex == xAxis &&
         g->stackKey == key;
}

int32_t get_z_info(GE* ge, Chart* c, int row, int32_t* front, int32_t* back) {
  // At least one row, so the division below has a divisor.
  const int n = std::max(1, z_cat_group_count(ge, c));
  const double w = double(c->bodyDepth) / n;
  const double g = c->zAxes && c->zAxisCount > 0 ? c->zAxes[0].barGap : 0;
  // The bar and its two gaps fill the row. For a row of 300 and a barGap of 50 the gap is 300 * 50
  // / 200 = 75, leaving a bar of 150; row 1 then runs from 375 to 525. A barGap of -50 would make
  // the divisor 0 and counts as no gap.
  const double gap = 2 * g + 100 == 0 ? 0 : w * g / (2 * g + 100);
  *front = int32_t(w * row + gap);
  *back = int32_t(w * row + w - gap);
  return *back;
}

namespace {

// The member at a face index of the old drawing's part, or null.
thing* oldFace(GE* ge, Chart* c, int code, int index, int face) {
  // There is an old drawing to search only while oldGroupThing is set. Each missing step on the
  // way (group, part, face) ends in null, so callers test just the result.
  if (!c->oldGroupThing) return nullptr;
  const GroupData* all = geMembers(c->oldGroupThing);
  const int at = ch_old_pos(ge, c, code, index);
  if (!all || at < 0 || at >= all->count || !all->members[at]) return nullptr;
  const GroupData* part = geMembers(all->members[at]);
  return part && face >= 0 && face < part->count ? part->members[face] : nullptr;
}

constexpr int kShade = 500;

// Darkens with the thing's own foreground, which keeps its hue.
void shade(GE* ge, thing* t) { ch_set_3d_shades(ge, t, kShade, t->attr.w[TA_FILL_FG], 0); }

}  // namespace

// For kind 1 the slopes from the first corner to the second and third decide between lit and
// shaded; for kind 0 the face is shaded without a test. Other kinds are left as they are. The
// face's index must match its place in the old group.
void ch_create_3d_shades(GE* ge, Chart* c, int series, int face, thing* t) {
  if (c->kind == 1 && t->npaths > 0 && t->paths[0].npts > 4) {
    const Point* p = t->paths[0].pts;
    // Taken as doubles, so a vertical edge gives an infinite slope instead of an integer division
    // by zero. If the difference is not a number, the test below fails and the face is shaded.
    const double s1 = double(p[1].y - p[0].y) / double(p[1].x - p[0].x);
    const double s2 = double(p[2].y - p[0].y) / double(p[2].x - p[0].x);
    thing* old = oldFace(ge, c, 12, series, face);
    if (s1 - s2 > 0) {  // lit: the face keeps its colour, and so does the old one
      if (old) {
        taSet(old->attr, TA_FILL_PAT, t->attr.w[TA_FILL_PAT]);
        taSet(old->attr, TA_FILL_FG, t->attr.w[TA_FILL_FG]);
        taSet(old->attr, TA_FILL_BG, t->attr.w[TA_FILL_BG]);
      }
    } else {
      shade(ge, t);
      if (old) shade(ge, old);
    }
  } else if (c->kind == 0) {
    shade(ge, t);
    // The same code and index under which create3DPercentData stores its walls.
    if (thing* old = oldFace(ge, c, 11, c->groupCount - 1, face))
      ch_set_3d_shades(ge, old, kShade, t->attr.w[TA_FILL_FG], 0);
  }
}

namespace {

// A closed outline of 3-D points taken onto the page as a polyline.
thing* face3D(GE* ge, Chart* c, const ChartPoint3* pts, int count, const ThingAttr& attr) {
  // Projects a copy, so the caller's points stay as they were.
  std::vector<ChartPoint3> in(pts, pts + count);
  std::vector<Point> out(static_cast<size_t>(count));
  toPage(ge, c, in.data(), count, out.data());
  return pathThing(ge, POLYLINE, attr, out.data(), count);
}

}  // namespace

void ch_create_3D_edge(GE* ge, Chart* c, thing* parent, const ChartPoint3* pts, int count, const ThingAttr& attr,
                       int series) {
  thing* t = face3D(ge, c, pts, count, attr);
  if (!t) return;
  const GroupData* g = geMembers(parent);
  // Before the append the member count is the index this face is about to get; appending first
  // would match it with the wrong old face.
  ch_create_3d_shades(ge, c, series, g ? g->count : 0, t);
  appendMember(ge, parent, t);
}

void ch_create_3D_bar2(GE* ge, Chart* c, ChartGroup*, thing* frontParent, thing* sideParent, const BarBox& b,
                       const ThingAttr& attr, int32_t association) {
  // The corners are sorted so that x0, y0 and z0 are the lower ones, whichever way the bar grows;
  // the choice of faces below depends on it.
  const int32_t x0 = std::min(b.x0, b.x1), x1 = std::max(b.x0, b.x1);
  const int32_t y0 = std::min(b.y0, b.y1), y1 = std::max(b.y0, b.y1);
  const int32_t z0 = std::min(b.z0, b.z1), z1 = std::max(b.z0, b.z1);
  const bool left = ch_left_view(ge, c), top = ch_top_view(ge, c);
  // The planes across x and across y, closed outlines.
  auto xPlane = [&](int32_t x) {
    return std::vector<ChartPoint3>{{x, y0, z0, 0}, {x, y1, z0, 0}, {x, y1, z1, 0}, {x, y0, z1, 0}, {x, y0, z0, 0}};
  };
  auto yPlane = [&](int32_t y) {
    return std::vector<ChartPoint3>{{x0, y, z0, 0}, {x1, y, z0, 0}, {x1, y, z1, 0}, {x0, y, z1, 0}, {x0, y, z0, 0}};
  };
  // Of each pair of opposite planes just the one turned to the viewer is built: the lower x from
  // the left, the lower y (higher on the page) from the top.
  const std::vector<ChartPoint3> xs = xPlane(left ? x0 : x1), ys = yPlane(top ? y0 : y1);
  // The cap closes the bar's length, so it lies across x for horizontal bars and across y for
  // upright ones.
  const std::vector<ChartPoint3>& capPts = c->horizontal ? xs : ys;
  const std::vector<ChartPoint3>& sidePts = c->horizontal ? ys : xs;
  const ChartPoint3 frontPts[5] = {{x0, y0, z0, 0}, {x1, y0, z0, 0}, {x1, y1, z0, 0}, {x0, y1, z0, 0}, {x0, y0, z0, 0}};
  thing* cap = face3D(ge, c, capPts.data(), 5, attr);
  thing* side = face3D(ge, c, sidePts.data(), 5, attr);
  // Side and cap are darkened and given the association number; the front face below keeps its
  // plain attributes.
  for (thing* t : {side, cap})
    if (t) shade(ge, t), t->thingClass = association;
  // The side goes in before the cap, and the pair counts as one member of the side parent.
  thing* pair = newGroup(ge, attr, 2);
  appendMember(ge, pair, side);
  appendMember(ge, pair, cap);
  if (pair) {
    pair->thingClass = association;
    calcExtents(ge, pair);
  }
  appendMember(ge, sideParent, pair);
  appendMember(ge, frontParent, face3D(ge, c, frontPts, 5, attr));
}

// Takes over both groups: they end either in the slots or disposed, so the caller must not use
// them afterwards.
void store_line_groups(GE* ge, Chart* c, int series, thing* marks, thing* labels, bool keep, bool dataFlag) {
  if (!keep) {
    disposeThing(ge, marks, 1);
    disposeThing(ge, labels, 1);
    return;
  }
  marks = tCleanupGroup(ge, marks);
  if (!marks) marks = newGroup(ge, c->groups[series].dataAttr, 0);  // a series keeps an empty line group
  if (dataFlag && marks) marks->flags[3] |= F3_ISA_DATGRP;
  labels = tCleanupGroup(ge, labels);
  if (labels) labels->flags[3] |= F3_ISA_DATLAB;
  putInSlot(ge, c, 12, series, marks);
  putInSlot(ge, c, 13, series, labels);
}

// Works on the marks already stored in the data slot, so store_line_groups has to run first.
int smooth_series(GE* ge, Chart* c, int series) {
  thing* marks = slotThing(ge, c, 12, series);
  GroupData* m = geMembers(marks);
  if (!m) return 4;
  for (int i = 0; i < m->count; i++)
    if (m->members[i] && m->members[i]->npaths > 0 && m->members[i]->paths[0].npts > 2)
      addCurveToThing(ge, m->members[i]);
  // A smoothed line can reach beyond its points, so the group's extents are taken anew.
  calcExtents(ge, marks);
  return 0;
}

// Does nothing on an empty run, so two breaks in a row are harmless. The points are cleared even
// when no thing could be made, so the next run starts fresh.
void LineRun::close() {
  if (points.empty()) return;
  if (thing* t = pathThing(ge, POLYLINE, *attr, points.data(), int(points.size()))) {
    if (clip) addChartBodyClip(ge, chart, t);
    appendMember(ge, marks, t);
  }
  points.clear();
}

int32_t* ch_depth_rows(GE* ge, Chart* c, StackTest together) {
  const int n = c->groups ? c->groupCount : 0;
  // Room for at least one entry, so a chart without series still gets a list; null means that
  // memory ran out.
  auto* rows = static_cast<int32_t*>(gloc(ge, sizeof(int32_t) * size_t(n > 0 ? n : 1)));
  if (!rows) return nullptr;
  // During the search built marks the series already counted in a stack, so a stack is counted
  // once, at its first member.
  for (int i = 0; i < n; i++) c->groups[i].built = 0;
  int extra = 0;
  for (int j = 0; j < n; j++) {
    ChartGroup& g = c->groups[j];
    // A series of a stacking type starts its stack; the stack's others share its row.
    if (!g.built && together(ge, c, &g, g.xAxisIndex, g.stackKey)) {
      int count = 0;
      for (int k = 0; k < n; k++)
        if (together(ge, c, &c->groups[k], g.xAxisIndex, g.stackKey)) c->groups[k].built = 1, count++;
      // A stack of count members needs one row in place of count.
      extra += count - 1;
    }
    // Three stacked series followed by a line: extra becomes 2 at once, so the rows are -2, -1, 0
    // and 1, held to 0, 0, 0 and 1.
    rows[j] = std::max(0, j - extra);
  }
  // The marks are wiped again, as the builders use built to tell that a series is done.
  for (int i = 0; i < n; i++) c->groups[i].built = 0;
  return rows;
}

void store_3d_series(GE* ge, Chart* c, int series, thing* faces, thing* labels) {
  // With force 0 the faces are reversed only when seen from the left; this happens before the
  // cleanup and storing.
  reorder_for_3D(ge, c, faces, 0);
  if (faces) faces->flags[3] |= F3_ISA_DATGRP;
  putInSlot(ge, c, 12, series, tCleanupGroup(ge, faces));
  putInSlot(ge, c, 13, series, tCleanupGroup(ge, labels));
  c->groups[series].built = 1;
}
