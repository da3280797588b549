// Selection marks. Handles are drawn through the device in xor, so drawing a
// thing's marks again takes them off: marking and unmarking each draw them once.
#include "gemarks.h"

#include <algorithm>
#include <vector>

#include "cvt_text.h"
#include "gedocflags.h"
#include "gedevice.h"
#include "gedoc.h"
#include "gehit.h"
#include "imgpath.h"

namespace {

constexpr int kSideHandleLimit = 160;  // a box side longer than this gets a middle handle

// Null and things that are not groups both give null, so the recursive walks below can pass in
// whatever member they meet and simply end there.
GroupData* members(thing* t) { return t && t->kind == GROUP ? geMembers(t) : nullptr; }

// markPart turns such things away before it draws or toggles, so they never enter the counters
// through it.
bool neverMarked(const thing* t) { return (t->flags[1] & 0x80) || (t->flags[2] & 0x01); }

// A placeholder stands for its content.
thing* content(thing* t) {
  // Drawing and area tests use the content's kind and bounds, while the selected bit stays on the
  // placeholder itself. Only one level is followed.
  if (t->kind == TEMPLATE)
    if (TemplateData* td = gePlaceholder(t); td && td->part) return td->part;
  return t;
}

// Calls f on every member of the paint list.
template <typename F>
void eachOnPage(GE* ge, F f) {
  // Only direct members are visited; things nested inside groups are not passed to f.
  if (GroupData* g = members(ge->paintList))
    for (int i = 0; i < g->count; i++)
      if (g->members[i]) f(g->members[i]);
}

// vectToVp converts a rectangle of two corners in place, so the point goes in as both corners and
// the first one is read back.
Point toDevice(GE* ge, Point p) {
  int32_t r[4] = {p.x, p.y, p.x, p.y};
  vectToVp(ge, r);
  return {r[0], r[1]};
}

void dotAt(GE* ge, Point doc, int kind) {
  const Point d = toDevice(ge, doc);
  gDot(ge, d.x, d.y, kind, 0, 0);
}

int handleKind(const thing* t) { return (t->flags[0] & F0_LOCKED) ? 3 : 0; }

// A control point: the line from its vertex and a kind-2 handle, when it is off the vertex.
void controlMark(GE* ge, Point vertex, Point control) {
  if (grSamePoint(vertex, control)) return;
  const Point a = toDevice(ge, vertex), b = toDevice(ge, control);
  gsetSysAttrs(ge);
  gLine(ge, 0, a.x, a.y, 0);
  gLine(ge, 0, b.x, b.y, 1);
  gDot(ge, b.x, b.y, 2, 0, 0);
}

// The index counts from 1, and bits 6 to 8 of the flags choose the table: flags 0x40 give 1, the
// links, and 0x80 give 2, the embeds. Missing data, an index outside the table or another table
// number gives -1, which falls in none of the code ranges of bumpMarkCounts.
int linkTypeCode(GE* ge, const thing* t) {
  const auto* d = static_cast<const InsetData*>(t->data);
  if (!d || d->index < 1) return -1;
  const int table = (d->flags >> 6) & 7;
  if (table == 1 && d->index <= ge->linkCount) return ge->links[d->index - 1].word;
  if (table == 2 && d->index <= ge->embedCount) return ge->embeds[d->index - 1].link.word;
  return -1;
}

bool inAny(int v, std::initializer_list<int> set) { return std::find(set.begin(), set.end(), v) != set.end(); }

}  // namespace

int grSamePoint(Point a, Point b) { return a.x == b.x && a.y == b.y; }

int isaBoundedTextbox(GE*, const thing* t) { return t->kind == TEXTBOX && t->npaths > 0; }
// One sub-path with control points is enough to make the whole thing a curve.
int isaCurvedPoly(GE*, const thing* t) {
  if (t->kind != POLYLINE) return 0;
  for (int i = 0; t->paths && i < t->npaths; i++)
    if (t->paths[i].nctl > 0) return 1;
  return 0;
}
// The data is cast before the kind is known, but it is read only after the kind test has passed.
int isaRoundedRect(GE*, const thing* t) {
  const auto* r = static_cast<const RectData*>(t->data);
  return t->kind == RECTANGLE && r && (r->radiusX != 0 || r->radiusY != 0);
}
int isaRegularPoly(GE*, const thing* t) {
  const auto* e = static_cast<const EllData*>(t->data);
  return t->kind == ELLIPSE && e && e->sides > 0;
}

// The list has to name each counter that updateMarkCounts and bumpMarkCounts change, because
// countMarks adds on top of what is left here. A new counter missing from it would grow at every
// recount.
void clearMarkCounter(GE* ge) {
  for (int32_t* c : {&ge->markCount, &ge->markedBoundTextBoxes, &ge->markedTextBoxes, &ge->markedEllipses,
                     &ge->markedRects, &ge->markedStrokes, &ge->markedPolylines, &ge->markedColourImages,
                     &ge->markedLines, &ge->markedGroups, &ge->markedRegularPolys, &ge->markedMonoImages,
                     &ge->markedRoundRects, &ge->markedCurves, &ge->markedInsets, &ge->markedLinkInsets,
                     &ge->markedEmbedInsets, &ge->markedInsetsA, &ge->markedInsetsB, &ge->markedInsetsC,
                     &ge->markedTemplates, &ge->markedRegions, &ge->markedAxisGroups, &ge->markedLocked,
                     &ge->markedMultiPath, &ge->markedShapes, &ge->markedAssociated})
    *c = 0;
}

// The counter is chosen from the thing's present state, so a thing must look the same when it is
// unmarked as when it was marked. If a selected rectangle gains rounded corners in between, one
// counter stays too high and another drops too low until countMarks rebuilds them.
void bumpMarkCounts(GE* ge, thing* t, int by) {
  switch (t->kind) {
    case TEXTBOX: (isaBoundedTextbox(ge, t) ? ge->markedBoundTextBoxes : ge->markedTextBoxes) += by; break;
    case IMAGE: (isaColorImage(ge, t) ? ge->markedColourImages : ge->markedMonoImages) += by; break;
    case POLYLINE:
      (isaCurvedPoly(ge, t) ? ge->markedCurves : ge->markedPolylines) += by;
      if (t->npaths > 1) ge->markedMultiPath += by;
      break;
    case STROKE: ge->markedStrokes += by; break;
    case GROUP: ((t->flags[2] & F2_CHART_PART) ? ge->markedAxisGroups : ge->markedGroups) += by; break;
    case LINE: ge->markedLines += by; break;
    case RECTANGLE: (isaRoundedRect(ge, t) ? ge->markedRoundRects : ge->markedRects) += by; break;
    case ELLIPSE: (isaRegularPoly(ge, t) ? ge->markedRegularPolys : ge->markedEllipses) += by; break;
    case REGULAR_POLY: ge->markedEllipses += by; break;
    case INSET: {
      ge->markedInsets += by;
      const auto* d = static_cast<const InsetData*>(t->data);
      const int table = d ? (d->flags >> 6) & 7 : 0;
      if (table == 1) ge->markedLinkInsets += by;
      if (table == 2) ge->markedEmbedInsets += by;
      const int code = linkTypeCode(ge, t);
      // Code 204 counts in the first class, 60 in the second and 205 in the third; 150 or -1
      // counts in none.
      if ((code >= 0 && code <= 50) || inAny(code, {200, 204, 207, 208, 212}))
        ge->markedInsetsA += by;
      else if ((code >= 51 && code <= 99) || inAny(code, {201, 206, 218}))
        ge->markedInsetsB += by;
      else if ((code >= 100 && code <= 149) || inAny(code, {203, 205}))
        ge->markedInsetsC += by;
      break;
    }
    case TEMPLATE:
      ge->markedTemplates += by;
      // A placeholder counts under its own kind and again under its content's. One holding a
      // square-cornered rectangle raises markedTemplates, markedRects and markedShapes by one
      // each, while markCount, kept by the caller, rises only once.
      if (thing* c = content(t); c != t) bumpMarkCounts(ge, c, by);
      break;
    case REGION: ge->markedRegions += by; break;
    default: break;
  }
  if (inAny(t->kind, {POLYLINE, STROKE, LINE, RECTANGLE, ELLIPSE, REGULAR_POLY})) ge->markedShapes += by;
}

// The lock bit and chart reference are read from the thing itself, not from a placeholder's
// content.
void updateMarkCounts(GE* ge, thing* t, int add) {
  const int by = add ? 1 : -1;
  ge->markCount += by;
  bumpMarkCounts(ge, t, by);
  if (t->flags[0] & F0_LOCKED) ge->markedLocked += by;
  if (t->chartRef) ge->markedAssociated += by;
}

// With no width or no height, corner handles would fall on each other in pairs and cancel in xor,
// so two opposite corners are enough. A box shrunk to a point gets a single handle for the same
// reason.
void markFlat(GE* ge, thing* t, int) {
  const Extent& b = t->bounds;
  dotAt(ge, {b.left, b.top}, handleKind(t));
  if (b.left != b.right || b.top != b.bottom) dotAt(ge, {b.right, b.bottom}, handleKind(t));
}

void markLine(GE* ge, thing* t, int) {
  if (!t->paths || t->npaths < 1 || !t->paths[0].pts) return;
  const path& p = t->paths[0];
  // On a closed path the first and last points coincide, and two xor handles there would erase
  // each other, so the first is skipped. A path of one point therefore shows no handle.
  for (int k = 0; k < p.npts; k++)
    if (k > 0 || !grSamePoint(p.pts[0], p.pts[p.npts - 1])) dotAt(ge, p.pts[k], handleKind(t));
}

void markRect(GE* ge, thing* t, int alternate) {
  if (t->kind == LINE) return markLine(ge, t, alternate);
  const Extent& b = t->bounds;
  if (b.left == b.right || b.top == b.bottom) return markFlat(ge, t, alternate);
  int32_t d[4] = {b.left, b.top, b.right, b.bottom};
  vectToVp(ge, d);
  gsetSysAttrs(ge);
  const int k = handleKind(t);
  // The last two arguments name the side in x and in y: 1 for left or top, 2 for right or bottom,
  // 0 for the middle.
  gDot(ge, d[0], d[1], k, 1, 1);
  gDot(ge, d[2], d[3], k, 2, 2);
  gDot(ge, d[0], d[3], k, 1, 2);
  gDot(ge, d[2], d[1], k, 2, 1);
  if (int64_t(d[3]) - d[1] > kSideHandleLimit) {
    // The sum is taken in 64 bits, so large coordinates cannot overflow before the halving.
    const int32_t ym = int32_t((int64_t(d[1]) + d[3]) / 2);
    gDot(ge, d[0], ym, k, 1, 0);
    gDot(ge, d[2], ym, k, 2, 0);
  }
  if (int64_t(d[2]) - d[0] > kSideHandleLimit) {
    const int32_t xm = int32_t((int64_t(d[0]) + d[2]) / 2);
    gDot(ge, xm, d[1], k, 0, 1);
    gDot(ge, xm, d[3], k, 0, 2);
  }
}

void markPath(GE* ge, thing* t, int) {
  for (int i = 0; t->paths && i < t->npaths; i++) {
    const path& p = t->paths[i];
    if (!p.pts || p.npts < 1) continue;
    const bool ctl = p.nctl > 0 && p.ctl;
    const int last = p.npts - 1;
    if (ctl) controlMark(ge, p.pts[0], p.ctl[0]);
    if (!grSamePoint(p.pts[0], p.pts[last])) dotAt(ge, p.pts[0], 0);
    for (int j = 1; j < last; j++) {
      // Vertex j has its incoming control at 2j - 1 and its outgoing one at 2j. With 3 points and
      // 4 controls, vertex 0 uses control 0, vertex 1 uses 1 and 2, and vertex 2 uses 3. The bound
      // keeps a short control list from being read past its end.
      if (ctl && 2 * j < p.nctl) {
        controlMark(ge, p.pts[j], p.ctl[2 * j - 1]);
        controlMark(ge, p.pts[j], p.ctl[2 * j]);
      }
      dotAt(ge, p.pts[j], 0);
    }
    if (last > 0) {
      if (ctl) controlMark(ge, p.pts[last], p.ctl[p.nctl - 1]);
      dotAt(ge, p.pts[last], 0);
    }
  }
}

// Finds where the arc's two ends lie and writes them as start x, y and end x, y. markEll draws
// there and atEllMark tests there, so the handle seen is the one hit. The result stays all zero
// when the data is missing or the outline has fewer than five points.
void ellVect(GE* ge, thing* t, int32_t* rect) {
  rect[0] = rect[1] = rect[2] = rect[3] = 0;
  const auto* e = static_cast<const EllData*>(t->data);
  if (!e || !t->paths || t->npaths < 1 || !t->paths[0].pts || t->paths[0].npts < 5) return;
  const Point* p = t->paths[0].pts;
  Point m[5];
  for (int k = 0; k < 4; k++)
    m[k] = {int32_t(p[k].x + (int64_t(p[k + 1].x) - p[k].x) / 2), int32_t(p[k].y + (int64_t(p[k + 1].y) - p[k].y) / 2)};
  // The first midpoint is repeated so that the last quarter can read m[q + 1] without wrapping.
  m[4] = m[0];
  // Going 0.55 of the way to the corner gives the usual cubic Bezier approximation of a quarter
  // ellipse.
  auto toward = [](Point from, Point corner) {
    return Point{toCoord(from.x + 0.55 * (double(corner.x) - from.x)), toCoord(from.y + 0.55 * (double(corner.y) - from.y))};
  };
  // Each quarter runs from one side's midpoint to the next, bending round the corner between them.
  // A quarter spans 900 angle units, and the remainder is kept non-negative: -100 becomes 800. The
  // quarter from get_quad must be 0 to 3, since it indexes both arrays.
  auto at = [&](int angle, int32_t* out) {
    const int q = get_quad(ge, angle);
    const Point c[4] = {m[q], toward(m[q], p[q + 1]), toward(m[q + 1], p[q + 1]), m[q + 1]};
    Point pt{};
    double dx, dy;
    KvFindPointOnCurve(ge->pid, ((angle % 900) + 900) % 900, 900, 4, c, &pt, &dx, &dy);
    out[0] = pt.x, out[1] = pt.y;
  };
  at(e->startAngle, rect);
  at(e->endAngle, rect + 2);
  // Half a pixel size in document units, where zoom 1000 is one to one: a pixel size of 20 gives
  // 10 at zoom 1000 and 20 at zoom 500. A zoom of 0 is taken as 1000 to avoid dividing by zero.
  const int64_t d = int64_t(1000.0 / (ge->zoomX ? ge->zoomX : 1000) * ge->pixelSizeX * 0.5);
  // Ends nearly level in x are pushed apart so that their handles stay distinct, as on a full
  // ellipse where both ends meet. With d at 10, x values 100 and 103 become 90 and 113.
  if (int64_t(rect[2]) - d < rect[0] && rect[0] < int64_t(rect[2]) + d) {
    rect[0] = int32_t(rect[0] - d);
    rect[2] = int32_t(rect[2] + d);
  }
}

void markEll(GE* ge, thing* t, int) {
  int32_t r[4];
  ellVect(ge, t, r);
  dotAt(ge, {r[0], r[1]}, 0);
  if (r[0] != r[2] || r[1] != r[3]) dotAt(ge, {r[2], r[3]}, 0);
}

// Draws handles on selected members at any depth, entering only groups that are selected
// themselves. A selected subgroup gets its own box only when none of its direct members is
// selected. The result tells whether this group had a selected direct member.
int markUDOChild(GE* ge, thing* group, int alternate) {
  GroupData* g = members(group);
  int any = 0;
  for (int i = 0; g && i < g->count; i++) {
    thing* m = g->members[i];
    if (!m || !(m->flags[0] & F0_SELECTED)) continue;
    any = 1;
    if (m->kind == GROUP) {
      if (!markUDOChild(ge, m, alternate)) markRect(ge, m, alternate);
    } else {
      markRect(ge, m, alternate);
    }
  }
  return any;
}

// Toggling and drawing are independent: toggle 0 with draw 1 only flips the handles on screen, and
// toggle 1 with draw 0 changes the selection silently. A null thing changes no mark; it arms the
// snapshot when toggle is set and disarms it otherwise.
void markPart(GE* ge, thing* t, int toggle, int draw) {
  if (!t) {
    ge->viewFlags = toggle ? uint8_t(ge->viewFlags | kSnapshotPending) : uint8_t(ge->viewFlags & ~kSnapshotPending);
    return;
  }
  // The first toggle after arming stores the whole selection in the saved marks before this thing
  // changes, which is what markLast later returns to. With nothing selected the older saved marks
  // are kept, though the request is still used up.
  if ((ge->viewFlags & kSnapshotPending) && toggle) {
    ge->viewFlags &= uint8_t(~kSnapshotPending);
    if (ge->markCount > 0)
      eachOnPage(ge, [&](thing* m) {
        if (tNotSelectable(ge, m)) return;
        m->flags[0] = (m->flags[0] & F0_SELECTED) ? uint8_t(m->flags[0] | F0_SAVED_MARK)
                                                  : uint8_t(m->flags[0] & ~F0_SAVED_MARK);
      });
  }
  if (neverMarked(t) || tNotSelectable(ge, t)) return;
  // Without a window no handle reaches the screen.
  if (draw && ge->shell) {
    thing* target = content(t);
    // Handles reach beyond the box they belong to, so the work area is widened by two handle sizes
    // on each side before things are clipped against it.
    int32_t area[4] = {ge->workRect[0] - 2 * ge->handleSizeX, ge->workRect[1] - 2 * ge->handleSizeY,
                       ge->workRect[2] + 2 * ge->handleSizeX, ge->workRect[3] + 2 * ge->handleSizeY};
    vectToWin(ge, area);
    thing* active = geGetActiveText(ge);
    // The first test that holds decides. A thing outside the area draws nothing, point editing
    // shows points instead of the box, and an active text that is not a bounded textbox suppresses
    // box handles altogether.
    if (tClipped(ge, area, target, 0)) {
    } else if (target->flags[0] & kPointEdit) {
      if (inAny(target->kind, {TEXTBOX, POLYLINE, STROKE})) markPath(ge, target, 0);
      if (target->kind == ELLIPSE) markEll(ge, target, 0);
    } else if (active && !isaBoundedTextbox(ge, active)) {
    } else {
      markRect(ge, target, 0);
      markUDOChild(ge, target, 0);
    }
  }
  if (toggle) {
    if (t->flags[0] & F0_SELECTED) {
      // Point editing ends only after the drawing above, which needs this bit to draw the same
      // point handles again and so take them off.
      t->flags[0] &= uint8_t(~kPointEdit);
      updateMarkCounts(ge, t, 0);
      ge->viewFlags |= kSomethingUnmarked;
    } else {
      // This must come before the count goes up: the first thing marked in an empty selection
      // becomes the primary one.
      if (ge->markCount == 0) ge->primaryThing = t;
      updateMarkCounts(ge, t, 1);
      ge->viewFlags |= kSomethingMarked;
    }
    t->flags[0] ^= F0_SELECTED;
  }
}

// Despite the name, marks are removed only when toggle is set. With toggle 0 and draw 1 the
// handles of the selection are merely drawn once more.
void noMarks(GE* ge, int toggle, int draw) {
  eachOnPage(ge, [&](thing* m) {
    if (m->flags[0] & F0_SELECTED) markPart(ge, m, toggle, draw);
  });
}

// Rebuilds the counters from the selected bits, which puts them right after flags were changed
// directly. Selected things inside groups are not counted.
void countMarks(GE* ge) {
  clearMarkCounter(ge);
  eachOnPage(ge, [&](thing* m) {
    if (m->flags[0] & F0_SELECTED) updateMarkCounts(ge, m, 1);
  });
}

// The handles must not be on screen already, since a second xor drawing would take them off.
void countAndDisplaySelections(GE* ge) {
  countMarks(ge);
  noMarks(ge, 0, 1);
}

void grAreaSelect(GE* ge) {
  const Point a = ge->dragStart, b = ge->dragPoint;
  // A drag with no width or no height selects nothing.
  if (a.x == b.x || a.y == b.y) return;
  const int32_t x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x), y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
  std::vector<thing*> hits;
  eachOnPage(ge, [&](thing* m) {
    if (tNotSelectable(ge, m)) return;
    const Extent& e = content(m)->bounds;
    // The thing must lie wholly inside, edges included: a drag from 10 to 50 takes a thing
    // spanning 10 to 50 but not one spanning 9 to 50.
    const bool inside = std::min(e.left, e.right) >= x0 && std::max(e.left, e.right) <= x1 &&
                        std::min(e.top, e.bottom) >= y0 && std::max(e.top, e.bottom) <= y1;
    // With kPressAdds, things already selected are collected too, and the toggle in markPart then
    // unselects them. Without it they are left as they are.
    if (inside && ((ge->pressFlags & kPressAdds) || !(m->flags[0] & F0_SELECTED))) hits.push_back(m);
  });
  for (thing* m : hits) markPart(ge, m, 1, 1);
}

int atFlatMark(GE* ge, int32_t x, int32_t y, thing* t, int*, int*, Point* out) {
  const Extent& b = t->bounds;
  if (nearPoint(ge, x, y, b.left, b.top, out)) return kHandleLeft | kHandleTop;
  if (nearPoint(ge, x, y, b.right, b.bottom, out)) return kHandleRight | kHandleBottom;
  return 0;
}

int atLineMark(GE* ge, int32_t x, int32_t y, thing* t, int* index, int*, Point* out) {
  if (!t->paths || t->npaths < 1 || !t->paths[0].pts || t->paths[0].npts < 2) return 0;
  const Point* p = t->paths[0].pts;
  int end = -1;
  if (nearPoint(ge, x, y, p[0].x, p[0].y, out))
    end = 0;
  else if (nearPoint(ge, x, y, p[1].x, p[1].y, out))
    end = 1;
  if (end < 0) return 0;
  if (index) *index = end;
  const Point me = p[end], other = p[1 - end];
  // The handle tells on which side of the other end this one lies. On a horizontal line only left
  // or right is set and on a vertical one only top or bottom; if both ends coincide the result is
  // top, so a hit never returns 0.
  int h = 0;
  if (me.x != other.x) h = me.x > other.x ? kHandleRight : kHandleLeft;
  if (me.y != other.y || me.x == other.x) h |= me.y > other.y ? kHandleBottom : kHandleTop;
  return h;
}

int atRectMark(GE* ge, int32_t x, int32_t y, thing* t, int* index, int* subPath, Point* out) {
  if (t->kind == LINE) return atLineMark(ge, x, y, t, index, subPath, out);
  const Extent& b = t->bounds;
  if (b.left == b.right || b.top == b.bottom) return atFlatMark(ge, x, y, t, index, subPath, out);
  // The handle size in document units: a handle of 6 becomes 3 at zoom 2000. The targets below lie
  // that far outside the box.
  const int32_t fx = int32_t(1000.0 / (ge->zoomX ? ge->zoomX : 1000) * ge->handleSizeX);
  const int32_t fy = int32_t(1000.0 / (ge->zoomY ? ge->zoomY : 1000) * ge->handleSizeY);
  // Widening is done in 64 bits and clamped, so a box near the coordinate limits does not wrap
  // round.
  auto c = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  const int32_t lx = c(int64_t(b.left) - fx), hx = c(int64_t(b.right) + fx), ly = c(int64_t(b.top) - fy),
                hy = c(int64_t(b.bottom) + fy);
  struct Try {
    int32_t x, y;
    int h;
  };
  // Corners come before side middles, so they win where the two overlap. Read as bits, the values
  // fit left 8, top 4, right 2 and bottom 1, so 9 is left and bottom.
  for (const Try& tr : {Try{lx, ly, 12}, Try{hx, hy, 3}, Try{lx, hy, 9}, Try{hx, ly, 6}})
    if (nearPoint(ge, x, y, tr.x, tr.y, out)) return tr.h;
  if (int64_t(b.bottom) - b.top > kSideHandleLimit) {
    // Each edge is halved before adding to avoid overflow, which can put the middle one unit off.
    const int32_t ym = b.top / 2 + b.bottom / 2;
    if (nearPoint(ge, x, y, lx, ym, out)) return kHandleLeft;
    if (nearPoint(ge, x, y, hx, ym, out)) return kHandleRight;
  }
  if (int64_t(b.right) - b.left > kSideHandleLimit) {
    const int32_t xm = b.left / 2 + b.right / 2;
    if (nearPoint(ge, x, y, xm, ly, out)) return kHandleTop;
    if (nearPoint(ge, x, y, xm, hy, out)) return kHandleBottom;
  }
  return 0;
}

namespace {

// The first point of a thing's point lists (vertices, or with controls its control
// points) near the document point: the handle type with its index and sub-path.
int atListPoint(GE* ge, int32_t x, int32_t y, thing* t, bool controls, int* index, int* subPath, Point* out) {
  // The first match wins, so on a closed path a hit on the joint reports point 0 rather than the
  // last one.
  for (int i = 0; t->paths && i < t->npaths; i++) {
    const path& p = t->paths[i];
    const Point* list = controls ? p.ctl : p.pts;
    for (int k = 0; list && k < (controls ? p.nctl : p.npts); k++)
      if (nearPoint(ge, x, y, list[k].x, list[k].y, out)) {
        if (index) *index = k;
        if (subPath) *subPath = i;
        return controls ? kHandleControl : kHandleVertex;
      }
  }
  return 0;
}

}  // namespace

int atPolyMark(GE* ge, int32_t x, int32_t y, thing* t, int* index, int* subPath, Point* out) {
  return atListPoint(ge, x, y, t, false, index, subPath, out);
}

int atCtrlMark(GE* ge, int32_t x, int32_t y, thing* t, int* index, int* subPath, Point* out) {
  return atListPoint(ge, x, y, t, true, index, subPath, out);
}

int atEllMark(GE* ge, int32_t x, int32_t y, thing* t, int* index, int*, Point* out) {
  int32_t r[4];
  ellVect(ge, t, r);
  // The index reported is 1 for the start of the arc and 2 for its end, not counted from 0.
  for (int end = 1; end <= 2; end++)
    if (nearPoint(ge, x, y, r[2 * end - 2], r[2 * end - 1], out)) {
      if (index) *index = end;
      return kHandleArcEnd;
    }
  return 0;
}

int atChildMark(GE* ge, int32_t x, int32_t y, thing* t, int* index, int* subPath, Point* out) {
  GroupData* g = members(t);
  // The last member is tried first, so where handles overlap the later member gets the hit.
  // Without a group the loop starts at -1 and does not run.
  for (int i = g ? g->count - 1 : -1; i >= 0; i--) {
    thing* m = g->members[i];
    if (!m || !(m->flags[0] & F0_SELECTED) || tNotSelectable(ge, m)) continue;
    if (int h = atRectMark(ge, x, y, m, index, subPath, out)) return h;
  }
  return 0;
}

// Searches depth first for the group that directly holds t. Passing t as the starting group does
// not find it, and null means t is nowhere below.
thing* getParent(GE* ge, thing* group, const thing* t) {
  GroupData* g = members(group);
  for (int i = 0; g && i < g->count; i++) {
    if (g->members[i] == t) return group;
    if (thing* p = getParent(ge, g->members[i], t)) return p;
  }
  return nullptr;
}

// Sets the selected bit on each group from the given one down to the parent of t, but not on t, so
// that markUDOChild can descend to it. Nothing is drawn or counted. If t is not below the group,
// the walk returns before setting any bit.
void setBranchMarks(GE* ge, thing* group, const thing* t) {
  for (thing* g = group; g && g != t;) {
    thing* next = nullptr;
    GroupData* d = members(g);
    for (int i = 0; d && i < d->count && !next; i++)
      if (d->members[i] == t || getParent(ge, d->members[i], t)) next = d->members[i];
    if (!next) return;
    g->flags[0] |= F0_SELECTED;
    g = next;
  }
}

// Clears the bit on everything below the group, not on the group itself. Handles and counters are
// not touched, so handles on screen have to be taken off beforehand, while the bits still tell
// which they are, and countMarks brings the counters back in step.
void clearAllMarks(GE* ge, thing* group) {
  GroupData* g = members(group);
  for (int i = 0; g && i < g->count; i++)
    if (thing* m = g->members[i]) {
      m->flags[0] &= uint8_t(~F0_SELECTED);
      clearAllMarks(ge, m);
    }
}

int hasMarkedChildren(GE*, thing*) { return 0; }
