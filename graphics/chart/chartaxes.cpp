// The axes of a built chart: each x and y axis's line along the body (outermost for
// the first axis of a side, later axes nearer the body), in 3-D its front and rear
// lines through the view, its ticks and labels from the builder of its scale, its
// title, and the floating axes moved to where they cross the other direction.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>

#include "chart.h"
#include "chartdims.h"
#include "chartthings.h"
#include "gedoc.h"

using namespace chartdims;
using namespace chartthings;

namespace {

// Builds each axis from the chart's body rectangle, stores it in a numbered slot of the drawing,
// and later fetches it back to move it. createChartAxes drives the steps, which hand their results
// on through the slots: createAxis fills them, adjustAxis shifts what they hold, and create_z_axis
// reads its end points from an axis already in place. The codes must agree with axisCode, which
// gives 8 or 15 plus the dimension. An axis is a group of line with ticks, labels and title, in
// that order, and readers find these parts by position.
constexpr int kFgX = 15, kFgY = 16, kFgZ = 17, kBgX = 8, kBgY = 9, kError = 22;

// The room the later axes of a dimension take on this axis's side.
int32_t laterRoom(GE* ge, Chart* c, int dimension, int index, bool checkRoom) {
  const ChartAxis* axes = axesOf(c, dimension);
  const bool vertical = is_vert_axis(ge, c, dimension);
  const bool secondary = axes[index].position == 1;
  int32_t sum = 0;
  for (int k = index + 1; k < countOf(c, dimension); k++) {
    const ChartAxis& b = axes[k];
    if (checkRoom && b.noRoom) continue;
    // Position 2, the floating axis, counts here with the primary side, as anything but 1 does.
    if ((b.position == 1) != secondary) continue;
    sum += vertical ? b.labelWidth : b.labelHeight;
  }
  return sum;
}

void flatLine(GE* ge, Chart* c, int dimension, int index, Point out[2]) {
  const ChartAxis& a = axesOf(c, dimension)[index];
  const int32_t sum = laterRoom(ge, c, dimension, index, true);
  const int32_t* b = c->body;
  if (is_vert_axis(ge, c, dimension)) {
    const int32_t x = a.position == 1 ? b[2] + sum : b[0] - sum;
    out[0] = {x, b[1]}, out[1] = {x, b[3]};
  } else {
    const int32_t y = a.position == 1 ? b[1] - sum : b[3] + sum;
    out[0] = {b[0], y}, out[1] = {b[2], y};
  }
}

// Gives three points running from one body corner to the opposite one at full depth. The front
// line runs along the axis first and then back into the depth; the rear line goes back first and
// then along. Both share their first and last points, so together they close a face. create_z_axis
// relies on the front order, taking points 1 and 2 as the edge that recedes.
void deepLine(GE* ge, Chart* c, int dimension, int index, bool front, Point out[3]) {
  const ChartAxis& a = axesOf(c, dimension)[index];
  const int32_t L = c->body[0], T = c->body[1], R = c->body[2], B = c->body[3], D = c->bodyDepth;
  const bool left = ch_left_view(ge, c), secondary = a.position == 1;
  ChartPoint3 p[3];
  if (is_vert_axis(ge, c, dimension)) {
    const int32_t sum = laterRoom(ge, c, dimension, index, true);
    int32_t x;
    if (left) x = secondary ? L + sum : R - sum;
    else x = secondary ? R - sum : L + sum;
    p[0] = {x, B, 0, 0}, p[1] = front ? ChartPoint3{x, T, 0, 0} : ChartPoint3{x, B, D, 0}, p[2] = {x, T, D, 0};
  } else {
    const int32_t sum = laterRoom(ge, c, dimension, index, false);
    const int32_t y = secondary ? T - sum : B + sum;
    const int32_t x0 = left ? R : L, x1 = left ? L : R;
    p[0] = {x0, y, 0, 0}, p[1] = front ? ChartPoint3{x1, y, 0, 0} : ChartPoint3{x0, y, D, 0}, p[2] = {x1, y, D, 0};
  }
  toPage(ge, c, p, 3, out);
}

// Points 0 and 1 are the run of the axis in both forms, which is what createAxis measures; the
// third point exists only in 3-D.
thing* backbone(GE* ge, Chart* c, int dimension, int index) {
  const ChartAxis& a = axesOf(c, dimension)[index];
  Point pts[3];
  if (!c->threeD) {
    flatLine(ge, c, dimension, index, pts);
    return pathThing(ge, LINE, a.lineAttr, pts, 2);
  }
  deepLine(ge, c, dimension, index, true, pts);
  return pathThing(ge, POLYLINE, a.lineAttr, pts, 3);
}

thing* rearLine(GE* ge, Chart* c, int dimension, int index) {
  if (!c->threeD) return nullptr;
  Point pts[3];
  deepLine(ge, c, dimension, index, false, pts);
  return pathThing(ge, POLYLINE, axesOf(c, dimension)[index].lineAttr, pts, 3);
}

// The builder of an axis's scale for its direction on the page; null for none (a
// logarithmic axis without a positive range).
TickBuilder builderFor(GE* ge, Chart* c, int dimension, const ChartAxis& a, bool vertical) {
  auto pick = [vertical](TickBuilder v, TickBuilder h) { return vertical ? v : h; };
  // Only the first series is asked, so its type decides for the whole chart.
  const bool percentBars = c->groupCount > 0 && c->groups && c->groups[0].seriesType == 18;
  switch (a.scale) {
    case 1: case 5: return pick(v_val_tiks, h_val_tiks);
    case 2: return a.min > 0 && a.max > 0 ? pick(v_log_tiks, h_log_tiks) : nullptr;
    case 3: return pick(v_hst_tiks, h_hst_tiks);
    case 4: return pick(v_str_tiks, h_str_tiks);
    case 6:
      // A y axis of this scale, and the x axis of percentage bars, mark categories.
      if (dimension == 0 && !percentBars) return pick(v_str_tiks, h_str_tiks);
      // An x axis of percentage bars still goes through the pure category test below, while a y
      // axis goes straight to the plain category builder.
      [[fallthrough]];
    default:
      if (dimension == 0 && is_pure_cat_axis(ge, c)) return pick(v_pure_cat_tiks, h_pure_cat_tiks);
      return pick(v_cat_tiks, h_cat_tiks);
  }
}

// Returns 0 on every path, also when the line cannot be made or the axis is hidden, so one absent
// axis does not stop createChartAxes from building the others.
int createAxis(GE* ge, Chart* c, int dimension, int index) {
  ChartAxis& a = axesOf(c, dimension)[index];
  thing* line = backbone(ge, c, dimension, index);
  if (!line) return 0;
  const bool vertical = is_vert_axis(ge, c, dimension);
  // Copied by value, because the line is handed to a group or disposed of before the title is
  // placed from these points.
  Point p0 = line->paths[0].pts[0], p1 = line->paths[0].pts[1];
  const int32_t boxW = vertical ? a.labelWidth : std::abs(p1.x - p0.x) + 1;
  // The 1 counts both end points: a vertical line from y 100 to y 400 gives a box 301 high.
  const int32_t boxH = vertical ? std::abs(p1.y - p0.y) + 1 : a.labelHeight;
  thing *ticks = nullptr, *labels = nullptr;
  if (TickBuilder build = builderFor(ge, c, dimension, a, vertical)) build(ge, c, &a, 0, line, &ticks, &labels);
  // The builder has already run by now, so a hidden axis has to give back its ticks and labels as
  // well as its line. Its slot is left unfilled.
  if (ch_axis_is_hidden(ge, c, &a, dimension)) {
    disposeThing(ge, line, 1);
    disposeThing(ge, ticks, 1);
    disposeThing(ge, labels, 1);
    return 0;
  }
  thing* inner = newGroup(ge, a.lineAttr, 2);
  // The line must go in before the ticks: adjustAxis and create_z_axis take member 0 as the line,
  // and refreshPart takes member 1 as the ticks.
  appendMember(ge, inner, line);
  appendMember(ge, inner, ticks);
  if (dimension == 0) inner = tCleanupGroup(ge, inner);
  else if (inner) calcExtents(ge, inner);
  const Point lo{std::min(p0.x, p1.x), std::min(p0.y, p1.y)}, hi{std::max(p0.x, p1.x), std::max(p0.y, p1.y)};
  thing* title = createAxisLabel(ge, lo.x, lo.y, hi.x, hi.y, boxW, boxH, &a, vertical ? 1 : 0);
  if (title) title->flags[3] |= F3_ISA_AXLAB;
  thing* outer = newGroup(ge, a.lineAttr, 3);
  if (!outer) {
    disposeThing(ge, inner, 1);
    disposeThing(ge, labels, 1);
    disposeThing(ge, title, 1);
    return 0;
  }
  appendMember(ge, outer, inner);
  appendMember(ge, outer, labels);
  appendMember(ge, outer, title);
  calcExtents(ge, outer);
  outer->flags[2] |= F2_ISA_AXIS;
  const int fg = dimension == 0 ? kFgX : kFgY, bg = dimension == 0 ? kBgX : kBgY;
  // In 3-D an axis fills both slots, its body in front and its rear line behind, and behindData
  // plays no part. A flat axis fills just one.
  if (c->threeD) {
    putInSlot(ge, c, fg, index, outer);
    putInSlot(ge, c, bg, index, rearLine(ge, c, dimension, index));
  } else {
    putInSlot(ge, c, a.behindData ? bg : fg, index, outer);
  }
  return 0;
}

// Moves a floating axis (position 2) to where its crossValue lies on the first axis of the other
// direction. It works on the finished group in the slot, so createAxis must have run for this
// axis; without a stored line it does nothing.
void adjustAxis(GE* ge, Chart* c, int dimension, int index) {
  ChartAxis& a = axesOf(c, dimension)[index];
  const int other = dimension == 0 ? 1 : 0;
  if (a.position != 2 || countOf(c, other) <= 0 || !axesOf(c, other)) return;
  if (ch_axis_is_hidden(ge, c, &axesOf(c, dimension)[0], dimension)) return;
  const int fg = dimension == 0 ? kFgX : kFgY, bg = dimension == 0 ? kBgX : kBgY;
  // The same choice of slot as in createAxis; if the two differed, the axis would not be found.
  thing* outer = slotThing(ge, c, !c->threeD && a.behindData ? bg : fg, index);
  GroupData* og = geMembers(outer);
  if (!og || og->count < 1) return;
  thing* inner = og->members[0];
  GroupData* ig = geMembers(inner);
  if (!ig || ig->count < 1 || !ig->members[0] || ig->members[0]->npaths < 1) return;
  const thing* line = ig->members[0];
  const int32_t at = ch_get_coord(ge, c, other, 0, 1, a.crossValue);
  const bool vertical = is_vert_axis(ge, c, dimension);
  int32_t dx = 0, dy = 0;
  // In a flat chart the shift is a plain difference on the page: a horizontal line with its top at
  // 400 that must cross at 250 gets dy = -150.
  if (!c->threeD) {
    if (vertical) dx = at - line->extent.left;
    else dy = at - line->extent.top;
  } else {
    // This is the last point of the front line from deepLine with just the crossing coordinate
    // replaced. Projecting it and subtracting the line's present last point turns the move into a
    // page offset.
    ChartPoint3 p = vertical ? ChartPoint3{at, c->body[1], c->bodyDepth, 0}
                             : ChartPoint3{ch_left_view(ge, c) ? c->body[0] : c->body[2], at, c->bodyDepth, 0};
    Point q;
    toPage(ge, c, &p, 1, &q);
    const Point end = line->paths[0].npts > 2 ? line->paths[0].pts[2] : line->paths[0].pts[1];
    dx = q.x - end.x, dy = q.y - end.y;
  }
  if (a.titleMovesWithAxis && a.labelsMoveWithAxis) {
    shiftThing(ge, outer, dx, dy);
  } else {
    // Parts that stay behind make the group's old extent wrong, so it is computed anew after the
    // separate shifts.
    shiftThing(ge, inner, dx, dy);
    if (a.labelsMoveWithAxis && og->count > 1) shiftThing(ge, og->members[1], dx, dy);
    if (a.titleMovesWithAxis && og->count > 2) shiftThing(ge, og->members[2], dx, dy);
    calcExtents(ge, outer);
  }
  // The rear line lives in its own slot and needs the same offset, or it would part from the front
  // line at their shared ends.
  if (c->threeD) shiftThing(ge, slotThing(ge, c, bg, index), dx, dy);
}

}  // namespace

// Runs along the receding edge of the front line of the first x axis, or of the first y axis in a
// horizontal chart. If that axis was hidden there is no edge to follow, and no z axis is made.
int create_z_axis(GE* ge, Chart* c, int index) {
  if (!c->threeD || !c->zAxes || index < 0 || index >= c->zAxisCount) return 0;
  // Along the back of the first horizontally running axis, which the other one tests.
  const int along = c->horizontal ? 1 : 0, test = c->horizontal ? 0 : 1;
  if (!axesOf(c, test) || countOf(c, test) < 1 || !axesOf(c, along) || countOf(c, along) < 1) return 0;
  if (ch_axis_is_hidden(ge, c, &axesOf(c, test)[0], test)) return 0;
  const GroupData* outerOf = geMembers(slotThing(ge, c, along == 0 ? kFgX : kFgY, 0));
  const GroupData* innerOf = outerOf && outerOf->count > 0 ? geMembers(outerOf->members[0]) : nullptr;
  const thing* spine = innerOf && innerOf->count > 0 ? innerOf->members[0] : nullptr;
  if (!spine || spine->npaths < 1 || spine->paths[0].npts < 3) return 0;
  ChartAxis& a = c->zAxes[index];
  const Point ends[2] = {spine->paths[0].pts[1], spine->paths[0].pts[2]};
  // Serves the tick builder alone and is disposed of afterwards: the edge is already drawn as part
  // of the other axis's polyline.
  thing* line = pathThing(ge, LINE, a.lineAttr, ends, 2);
  if (!line) return 0;
  thing *ticks = nullptr, *labels = nullptr;
  switch (a.scale) {
    case 1: case 5: z_val_tiks(ge, c, &a, line, &ticks, &labels); break;
    case 2: if (a.min > 0 && a.max > 0) z_log_tiks(ge, c, &a, line, &ticks, &labels); break;
    case 3: z_hst_tiks(ge, c, &a, line, &ticks, &labels); break;
    case 4: z_str_tiks(ge, c, &a, line, &ticks, &labels); break;
    default: z_cat_tiks(ge, c, &a, line, &ticks, &labels);
  }
  disposeThing(ge, line, 1);
  if (ch_axis_is_hidden(ge, c, &c->zAxes[0], 2)) {
    disposeThing(ge, ticks, 1);
    disposeThing(ge, labels, 1);
    return 0;
  }
  thing* inner = nullptr;
  if (ticks) {
    inner = newGroup(ge, a.lineAttr, 2);
    // Null stands where x and y axes have their line, since refreshPart looks for ticks at member
    // 1.
    appendMember(ge, inner, nullptr);
    appendMember(ge, inner, ticks);
    if (inner) calcExtents(ge, inner);
  }
  const Point lo{std::min(ends[0].x, ends[1].x), std::min(ends[0].y, ends[1].y)};
  const Point hi{std::max(ends[0].x, ends[1].x), std::max(ends[0].y, ends[1].y)};
  thing* title = createAxisLabel(ge, lo.x, lo.y, hi.x, hi.y, a.labelWidth, std::abs(ends[1].y - ends[0].y) + 1, &a, 0);
  if (title) title->flags[3] |= F3_ISA_AXLAB;
  if (!inner && !labels && !title) return 0;
  thing* outer = newGroup(ge, a.lineAttr, 3);
  appendMember(ge, outer, inner);
  appendMember(ge, outer, labels);
  appendMember(ge, outer, title);
  if (outer) {
    calcExtents(ge, outer);
    outer->flags[2] |= F2_ISA_AXIS;
  }
  putInSlot(ge, c, kFgZ, index, outer);
  return 0;
}

int create_x_axis(GE* ge, Chart* c, int axis) { return createAxis(ge, c, 0, axis); }
int create_y_axis(GE* ge, Chart* c, int axis) { return createAxis(ge, c, 1, axis); }
void adjust_x_axis_pos(GE* ge, Chart* c, int axis) { adjustAxis(ge, c, 0, axis); }
void adjust_y_axis_pos(GE* ge, Chart* c, int axis) { adjustAxis(ge, c, 1, axis); }

int createChartAxes(GE* ge, Chart* c) {
  for (int i = 0; c->xAxes && i < c->xAxisCount; i++)
    if (int r = create_x_axis(ge, c, i)) return r;
  for (int i = 0; c->yAxes && i < c->yAxisCount; i++)
    if (int r = create_y_axis(ge, c, i)) return r;
  // Moving comes before the z axis, which copies its end points from the x or y axis as it then
  // stands; built earlier, it would stay at the old place.
  for (int i = 0; c->xAxes && i < c->xAxisCount; i++) adjust_x_axis_pos(ge, c, i);
  for (int i = 0; c->yAxes && i < c->yAxisCount; i++) adjust_y_axis_pos(ge, c, i);
  if (c->threeD && c->zAxisCount > 0) create_z_axis(ge, c, 0);
  return 0;
}

// Centres the message in the chart's frame and puts it in the error slot; without a message or a
// chart group nothing happens.
void addErrStringToChart(GE* ge, Chart* c, const char* message) {
  if (!message || !c->groupThing) return;
  // A copy, so centring the text leaves the editor's current attributes unchanged.
  ThingAttr attr = ge->curAttr;
  taSet(attr, TA_HOR_JUST, 1);
  thing* t = textBox(ge, message, attr, kUnwrapped);
  if (!t) return;
  const int32_t cx = (c->frame[0] + c->frame[2]) / 2, cy = (c->frame[1] + c->frame[3]) / 2;
  // Shifts by the distance between the two centres: for a frame from 0 to 400 and a text from 10
  // to 110, that is 200 - 60 = 140 to the right.
  shiftThing(ge, t, cx - (t->extent.left + t->extent.right) / 2, cy - (t->extent.top + t->extent.bottom) / 2);
  putInSlot(ge, c, kError, 0, t);
}
