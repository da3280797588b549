// The ends of an ellipse's arc dragged round its centre. Angles are tenths of a
// degree, 0 straight up and growing clockwise; the sweep may wind past a full turn
// while dragging, and a handle dragged over the other one takes its place so that the
// arc stays continuous. Released within a degree of a full turn the ellipse closes.
#include <cmath>

#include "gedevice.h"
#include "gedoc.h"
#include "gedraw.h"
#include "geshapeedit.h"
#include "gemarks.h"
#include "geclicks.h"
#include "gestroke.h"

namespace {

// The state of one drag, filled at the press, used by the motions and cleared at the release. The
// sweep is signed and kept apart from the stored angles, which ellFix normalises and which so
// cannot show winding.
struct ArcDrag {
  GE* ge = nullptr;
  thing* t = nullptr;
  int handle = 0;  // 1 start, 2 end
  int32_t rotation = 0, lastAngle = 0, sweep = 0, halfW = 0, halfH = 0;
  Point centre{};
  // clockwise tells whether clockwise motion enlarges the sweep; swapped tells whether the two
  // stored angles have changed places since the press.
  bool clockwise = false, swapped = false, moved = false;
};
ArcDrag& arc() {
  static ArcDrag a;
  return a;
}

EllData* ellOf(thing* t) { return t && t->kind == ELLIPSE ? static_cast<EllData*>(t->data) : nullptr; }

int32_t checkForRotation(const thing* t) {
  // Takes the slope of the frame edge from point 0 to point 3 in tenths of a degree: dx = dy = 100
  // gives about 450. An edge within 9 units of vertical counts as unrotated, which also keeps dx =
  // 0 out of the division.
  if (!t->paths || t->npaths < 1 || t->paths[0].npts < 4) return 0;
  const Point a = t->paths[0].pts[0], b = t->paths[0].pts[3];
  const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
  if (std::fabs(dx) <= 9) return 0;
  return int32_t(std::atan(dy / dx) * 1800 / M_PI);
}

Point window(GE* ge, Point p) {
  int32_t r[4] = {p.x, p.y, p.x, p.y};
  vectToVp(ge, r);
  return {r[0], r[1]};
}

void redraw(GE* ge, thing* t) {
  hidePart(ge, t);
  drawPart(ge, t, 0);
}

}  // namespace

void ellFix(GE*, thing* t) {
  EllData* e = ellOf(t);
  if (!e) return;
  // Leaves the end at or after the start and at most a turn beyond it, given angles within about a
  // turn of that. Start 3700 and end 4000 become 100 and 4000, then 100 and 400; start 3000 and
  // end 600 become 3000 and 4200.
  if (e->startAngle > 3600) e->startAngle -= 3600;
  if (e->endAngle < e->startAngle) e->endAngle += 3600;
  if (e->endAngle - e->startAngle > 3600) e->endAngle -= 3600;
}

int32_t geArcAngle(GE*, int32_t dx, int32_t dy, int32_t halfW, int32_t halfH) {
  // Each offset is multiplied by the other half-axis, which turns the ellipse into a circle first.
  // With halves 200 and 100, the offset (100, -50) gives about 450. Points left of the centre come
  // out negative.
  return int32_t(std::atan2(double(dx) * halfH, -double(dy) * halfW) * 1800 / M_PI);
}

void shapeEll(GE* ge, int mode) {
  ArcDrag& a = arc();
  if (mode == 1) {
    a = ArcDrag{};
    a.ge = ge;
    a.t = ellOf(ge->downThing) ? ge->downThing : nullptr;
    a.handle = ge->downIndex == 2 ? 2 : 1;
    a.clockwise = a.handle == 2;
    if (a.t) a.rotation = checkForRotation(a.t);
    return;
  }
  // A press on something other than an ellipse leaves t null, so its motions and release end here,
  // as do those of another editor.
  if (!a.t || a.ge != ge) return;
  EllData* e = ellOf(a.t);
  if (mode == 2) {
    // The set-up waits for the first motion, so a plain click leaves the arc untouched.
    if (!a.moved) {
      a.moved = true;
      if (ge->shell) markPart(ge, a.t, 0, 1);
      hidePart(ge, a.t);
      a.t->flags[0] |= kThingGhost;
      drawPart(ge, a.t, 0);
      const Extent& x = a.t->extent;
      a.halfW = int32_t((int64_t(x.right) - x.left) / 2), a.halfH = int32_t((int64_t(x.bottom) - x.top) / 2);
      a.centre = window(ge, {x.left + a.halfW, x.top + a.halfH});
      a.sweep = e->endAngle - e->startAngle;
      const int dragged = a.swapped ? 3 - a.handle : a.handle;
      a.lastAngle = dragged == 1 ? e->startAngle : e->endAngle;
    }
    const Point m = window(ge, ge->dragPoint);
    int32_t angle = geArcAngle(ge, m.x - a.centre.x, m.y - a.centre.y, a.halfW, a.halfH) + a.rotation;
    if (angle < 0) angle += 3600;
    if (angle == a.lastAngle) return;
    hidePart(ge, a.t);
    int32_t change = angle - a.lastAngle;
    // Takes the short way round across 0: from 3550 to 50 the difference of -3500 becomes +100.
    if (change > 1800) change -= 3600;
    if (change < -1800) change += 3600;
    const int32_t before = a.sweep;
    a.sweep += a.clockwise ? change : -change;
    // The handle has passed the other one, either at zero sweep or at a full turn. Landing exactly
    // on zero does not count as a crossing.
    const bool signChange = (before < 0) != (a.sweep < 0) && before != 0 && a.sweep != 0;
    const bool over = before <= 3600 && a.sweep > 3600, under = before >= -3600 && a.sweep < -3600;
    if (signChange || over || under) {
      a.handle = 3 - a.handle;
      a.clockwise = !a.clockwise, a.swapped = !a.swapped;
      std::swap(e->startAngle, e->endAngle);
      ellFix(ge, a.t);
      // Past a full turn the sweep folds back: 3550 plus 100 gives 3650, stored as 3550, and
      // further motion the same way now shrinks it. At a crossing of zero the sweep keeps its new
      // sign, so clockwise is flipped back.
      if (over)
        a.sweep = 7200 - a.sweep;
      else if (under)
        a.sweep = -7200 - a.sweep;
      else
        a.clockwise = !a.clockwise;
    }
    (a.handle == 1 ? e->startAngle : e->endAngle) = angle;
    ellFix(ge, a.t);
    drawPart(ge, a.t, 0);
    a.lastAngle = angle;
    return;
  }
  if (mode != 0) return;
  if (a.moved) {
    hidePart(ge, a.t);
    a.t->flags[0] &= uint8_t(~kThingGhost);
    if (std::abs(a.sweep) > 3590) e->startAngle = 0, e->endAngle = 3600;
    // The extents depend on the final angles, so they are worked out after the closing step and
    // before the redraw.
    calcExtents(ge, a.t);
    redraw(ge, a.t);
    doPicture(ge, 0);
    if (ge->shell) markPart(ge, a.t, 0, 1);
  } else if (ge->shell) {
    markPart(ge, a.t, 0, 1);
    markPart(ge, a.t, 0, 1);
  }
  if (!a.moved && !isDoubleClickEvent(ge)) a.t->flags[0] &= uint8_t(~kPointEdit);
  grAbsorbDoubleClickEvent(ge);
  // Forgets the thing, so a motion without a new press does nothing.
  a = ArcDrag{};
}
