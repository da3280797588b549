// Rotation along a baseline and shear by a side handle, dragged with the mouse in
// rotate mode, and the blend of two outlines. A rotation within about 2.5 degrees of
// an axis snaps onto it; the selection is changed as one undo step at the release.
#include <cmath>
#include <cstdlib>

#include "geedit.h"
#include "geextrude.h"
#include "gecmds.h"
#include "gecreate.h"
#include "gedoc.h"
#include "gedraw.h"
#include "gedrag.h"
#include "gelayers.h"
#include "gemarks.h"
#include "gepoint.h"
#include "gesel.h"
#include "gestroke.h"
#include "getextedit.h"
#include "getools.h"
#include "xlt.h"

namespace {

constexpr uint32_t kXformSnapped = 0x20;  // cvt.xform.flags: the rotation lies on an axis
constexpr uint8_t kModeShearOn = 0x10;
// In window units: a rotation drag must go farther than this from the press before its baseline is
// fixed.
constexpr int32_t kBaselineRadius = 700;

// Converts a point by passing it to vectToVp as a rectangle with equal corners.
Point window(GE* ge, Point doc) {
  int32_t r[4] = {doc.x, doc.y, doc.x, doc.y};
  vectToVp(ge, r);
  return {r[0], r[1]};
}

// The drag of one rotate or shear gesture.
struct ShearDrag {
  // Bits 1 and 4 shear along x, 2 and 8 along y. Zero in shear mode means the press took no usable
  // handle.
  int handles = 0;
  // The target's frame in window units, measured at the press.
  int32_t top = 0, left = 0, height = 0, width = 0;
  Point baselineEnd{};
  int baseline = 0;  // window units; 0 while no baseline is fixed
  // Stands in for the marked things when there are many; owned by the drag and disposed in
  // endModes.
  thing* outline = nullptr;
  bool started = false, drawn = false;
};
ShearDrag& drag() {
  static ShearDrag d;
  return d;
}

bool shearing(const GE* ge) { return ge->modeFlags & kModeShearOn; }

// Goes by the saved marks, because the marks themselves come off once the baseline is fixed.
template <typename Visit>
void previousSelection(GE* ge, Visit visit) {
  if (GroupData* g = geMembers(ge->paintList))
    for (int i = 0; i < g->count; i++) {
      thing* m = g->members[i];
      if (m && (m->flags[0] & F0_SAVED_MARK) && !tNotMovable(ge, m)) visit(m);
    }
}

void ghosts(GE* ge) {
  ShearDrag& d = drag();
  if (d.outline) {
    drawPart(ge, d.outline, 0);
    return;
  }
  previousSelection(ge, [&](thing* m) { drawPart(ge, m, 0); });
}

void transformNow(GE* ge) {
  ShearDrag& d = drag();
  calcTransform(ge, d.baselineEnd, getStrokeDistance(ge), d.baseline, d.top, d.left, d.height, d.width, d.handles);
}

// The outline must be disposed before the state is reset, which would lose the pointer to it.
void endModes(GE* ge) {
  ShearDrag& d = drag();
  if (d.outline) disposeThing(ge, d.outline, 1);
  d = ShearDrag{};
  ge->cvt.xform.flags &= ~(kXformAny | kXformSnapped);
  ge->modeFlags &= uint8_t(~(kModeRotate | kModeShearOn));
  ge->editFunc = nullptr;
  resetStrokeHandler(ge);
}

}  // namespace

// Measured in window units and truncated: offsets of 300 and 400 give 500.
int getStrokeDistance(GE* ge) {
  const Point a = window(ge, ge->dragStart), b = window(ge, ge->dragPoint);
  return int(std::hypot(double(b.x) - a.x, double(b.y) - a.y));
}

// Compares cosine and sine with 1. With tolerance 0.001, rotA 9995 over rotD 10000 is 0.9995 and
// snaps to exactly 1, 0, 1. The flag is cleared first, so a rotation that moves off the axis stops
// counting as snapped.
void checkRot(GE* ge, double tolerance) {
  GeTransform& x = ge->cvt.xform;
  x.flags &= ~kXformSnapped;
  if (x.rotD == 0) return;
  const double c = x.rotA / x.rotD, s = x.rotB / x.rotD;
  // Values above 1 count as near: rotD comes from truncated lengths, so a quotient can slightly
  // exceed 1.
  auto near1 = [&](double v) { return std::fabs(v) > 1 || (1 - tolerance < std::fabs(v) && std::fabs(v) < 1 + tolerance); };
  if (near1(c)) {
    x.rotA = c < 0 ? -1.0f : 1.0f, x.rotB = 0, x.rotD = 1;
  } else if (near1(s)) {
    x.rotA = 0, x.rotB = s < 0 ? -1.0f : 1.0f, x.rotD = 1;
  } else {
    return;
  }
  x.flags |= kXformSnapped;
}

// Takes a as the present distance from the press and b as the baseline's length. A zero distance
// gives no direction, so the transform is switched off for rotation and shear alike.
void calcTransform(GE* ge, Point point, int a, int b, int32_t top, int32_t left, int32_t height, int32_t width,
                   int handles) {
  GeTransform& x = ge->cvt.xform;
  const int16_t a16 = int16_t(a), b16 = int16_t(b);
  if (a16 == 0) {
    x.flags &= ~kXformRotate;
    return;
  }
  if (!shearing(ge)) {
    const Point p = window(ge, point), m = window(ge, ge->dragPoint);
    const int16_t rx = int16_t(p.x - x.fromX), ry = int16_t(p.y - x.fromY);
    const int16_t mx = int16_t(m.x - x.fromX), my = int16_t(m.y - x.fromY);
    // Dot and cross product of baseline and mouse vectors, over the product of their lengths, give
    // cosine and sine without trigonometry. Baseline (1000, 0) and mouse (0, 1000) yield rotA 0,
    // rotB -1000000 and rotD 1000000, a quarter turn.
    x.rotA = float(int32_t(rx) * mx + int32_t(ry) * my);
    x.rotB = float(int32_t(ry) * mx - int32_t(rx) * my);
    x.rotD = float(uint32_t(uint16_t(a16)) * uint16_t(b16));
    x.flags |= kXformRotate;
    checkRot(ge, 0.001);
    return;
  }
  x.shearRefY = top, x.shearRefX = left;
  const Point down = window(ge, ge->dragStart), now = window(ge, ge->dragPoint);
  // The factor is the mouse's travel over the frame's other dimension: 50 units across a height of
  // 200 give 0.25. Handle 4 gives -0.25 and also shifts the origin by the travel, from fromX to
  // toX.
  if (handles & (1 | 4)) {
    x.shearY = 0;
    float f = float(now.x - down.x);
    if (handles & 4) {
      x.fromX = down.x, x.fromY = down.y;
      x.toX = int32_t(x.fromX + f), x.toY = down.y;
      f = -f;
    }
    // A flat frame has no height to divide by, so the travel itself is used.
    x.shearX = height ? f / float(height) : f;
  } else if (handles & (2 | 8)) {
    x.shearX = 0;
    float f = float(now.y - down.y);
    if (handles & 8) {
      x.fromX = down.x, x.fromY = down.y;
      x.toX = down.x, x.toY = int32_t(x.fromY + f);
      f = -f;
    }
    x.shearY = width ? f / float(width) : f;
  }
  x.flags |= kXformRotate;
}

// Mode 1 is the press, 2 a move, 0 the release. The moves first fix the baseline, then draw
// ghosts; the things themselves change at the release.
void shearMarked(GE* ge, int mode) {
  ShearDrag& d = drag();
  GeTransform& x = ge->cvt.xform;
  if (mode == 1) {
    if (thing* edited = terminateTextEdit(ge)) markPart(ge, edited, 1, 1);
    d = ShearDrag{};
    const Point w = window(ge, ge->dragStart);
    x.fromX = x.toX = w.x, x.fromY = x.toY = w.y;
    if (shearing(ge)) {
      int h = 0, index = 0, sub = 0;
      // A copy, since pointSub may move the point it is given.
      Point at = ge->dragStart;
      thing* hit = pointSub(ge, ge->paintList, &h, &index, &sub, &at, 1);
      thing* target = hit;
      if (TemplateData* td = gePlaceholder(hit); td && td->part) target = td->part;
      // Larger handle values, such as guides and segments, are refused, as is an unselected thing;
      // handles then stays 0 and later moves do nothing.
      if (hit && (hit->flags[0] & F0_SELECTED) && (h & 15) && h <= 15) {
        d.handles = h & 15;
        int32_t r[4] = {target->extent.left, target->extent.top, target->extent.right, target->extent.bottom};
        vectToVp(ge, r);
        d.top = r[1], d.left = r[0], d.height = r[3] - r[1], d.width = r[2] - r[0];
      }
    } else {
      textMsg(ge, XLT2("When rotating objects", "?tDrag to create baseline."));
    }
    if ((!shearing(ge) || d.handles) && ge->markCount > ge->dragDetailLimit)
      d.outline = getOutlineBox(ge, ge->paintList, 1);
    ge->textCursor[0] = ge->dragStart.x, ge->textCursor[1] = ge->dragStart.y;
    return;
  }
  if (mode == 2) {
    if (shearing(ge) && !d.handles) return;
    d.started = true;
    if (d.baseline == 0) {
      const int distance = getStrokeDistance(ge);
      if (!shearing(ge) && distance <= kBaselineRadius) return;
      d.baselineEnd = ge->dragPoint;
      // Zero would mean that no baseline is fixed yet, so a shear that has not moved counts as 1.
      d.baseline = distance ? distance : 1;
      markPart(ge, nullptr, 1, 0);
      noMarks(ge, 1, 0);
      if (!shearing(ge)) textMsg(ge, XLT2("When rotating objects", "?tRotate to new angle."));
      return;
    }
    if (!d.drawn) {
      eraseStrokeEcho(ge);
      previousSelection(ge, [&](thing* m) { m->flags[0] |= kThingGhost; });
      if (d.outline) d.outline->flags[0] |= kThingGhost;
      gsetSysAttrs(ge);
      // The first ghost has no predecessor to take off, so the transform is computed before
      // anything is drawn.
      transformNow(ge);
      ghosts(ge);
      d.drawn = true;
      return;
    }
    // The first call redraws the ghosts under the old transform to take them off, the second shows
    // them under the new one; transformNow has to stay between them.
    ghosts(ge);
    transformNow(ge);
    ghosts(ge);
    return;
  }
  if (mode != 0) return;
  textMsg(ge, nullptr);
  if (shearing(ge) && !d.handles) {
    endModes(ge);
    return;
  }
  // A release before the first ghost leaves the things and the undo list untouched.
  if (d.drawn) {
    ghosts(ge);
    previousSelection(ge, [&](thing* m) {
      m->flags[0] &= uint8_t(~kThingGhost);
      hidePart(ge, m);
      m->flags[2] &= uint8_t(~F2_ERASED);
    });
    setUndo(ge, 4, 1);
    ge->downFlags |= kDownMarkedSet;
    updateAll(ge, nullptr, 1);
    // hidePart runs before and after updateAll, covering the old place and the new one.
    previousSelection(ge, [&](thing* m) {
      hidePart(ge, m);
      m->flags[2] &= uint8_t(~F2_ERASED);
    });
    doPicture(ge, 1);
    markLast(ge);
  }
  // Clears the transform flags, so it has to follow updateAll.
  endModes(ge);
}

// ---- blend ---------------------------------------------------------------------------

std::vector<Point> geSpreadPoints(const std::vector<Point>& b, int slots) {
  std::vector<Point> out;
  if (b.empty() || slots <= 0) return out;
  if (int(b.size()) == slots) return b;
  // Each point is repeated r times on average, with the fraction carried on: four points A to D
  // over six slots have r 1.5 and give A, B, B, C, D, D. Slots lost to rounding are filled with
  // the last point.
  const double r = double(slots) / double(b.size());
  double carry = 0;
  for (const Point& p : b) {
    const int k = int(carry + r);
    carry = carry + r - k;
    for (int j = 0; j < k && int(out.size()) < slots; j++) out.push_back(p);
  }
  while (int(out.size()) < slots) out.push_back(b.back());
  return out;
}

thing* lerp(GE* ge, int n, thing* first, thing* second) {
  if (!first || !second || first == second) return nullptr;
  terminateTextEdit(ge);
  for (thing* t : {first, second})
    if (t->kind == TEXTBOX || t->kind == IMAGE || t->kind == GROUP) return nullptr;
  for (thing* t : {first, second}) {
    if (t->flags[0] & F0_SELECTED) markPart(ge, t, 1, 1);
    hidePart(ge, t);
    const int at = objIndex(ge, t);
    // Taken off the page, not disposed: the blend's group holds it.
    if (at >= 0) {
      geMembers(ge->paintList)->members[at] = nullptr;
      removeFromPaintList(ge, at);
    }
    thingToPoly(ge, t);
  }
  auto pointsOf = [](thing* t) {
    std::vector<Point> v;
    // Takes the first sub-path alone; a thing without one gives no points, and the group then gets
    // no steps in between.
    if (t->npaths > 0 && t->paths && t->paths[0].pts) v.assign(t->paths[0].pts, t->paths[0].pts + t->paths[0].npts);
    return v;
  };
  const std::vector<Point> pf = pointsOf(first), ps = pointsOf(second);
  // The outline with more points leads, the first on a tie, so the other's points are repeated and
  // none is dropped. The steps take their attributes from the leader.
  thing* a = ps.size() > pf.size() ? second : first;
  thing* b = a == first ? second : first;
  const std::vector<Point> pa = pointsOf(a), pb = geSpreadPoints(pointsOf(b), int(pa.size()));
  thing* group = makeThing(ge, GROUP, &ge->curAttr);
  if (!group) return nullptr;
  tAddToGroup(ge, group, a, -1);
  for (int j = 1; j <= n && !pa.empty() && pb.size() == pa.size(); j++) {
    // The ends are the outlines themselves, so n = 3 gives 0.25, 0.5 and 0.75; an x going from 0
    // to 100 is 25 in the first step.
    const double t = double(j) / (n + 1);
    thing* step = makeThing(ge, POLYLINE, &a->attr);
    if (!step) break;
    auto* p = static_cast<path*>(gloc(ge, sizeof(path)));
    auto* pts = static_cast<Point*>(gloc(ge, sizeof(Point) * pa.size()));
    if (!p || !pts) {
      gfree(ge, p), gfree(ge, pts);
      disposeThing(ge, step, 1);
      break;
    }
    for (size_t m = 0; m < pa.size(); m++)
      pts[m] = {int32_t((1 - t) * pa[m].x + t * pb[m].x), int32_t((1 - t) * pa[m].y + t * pb[m].y)};
    *p = {int32_t(pa.size()), 0, pts, nullptr};
    step->paths = p;
    step->npaths = 1;
    calcExtents(ge, step);
    // A fresh number for each step keeps the steps from being associated with one another.
    geAssociation(step) = ++ge->groupSerial;
    tAddToGroup(ge, group, step, -1);
  }
  tAddToGroup(ge, group, b, -1);
  calcExtents(ge, group);
  group->id = ge->nextThingId++;
  tAddToPaintList(ge, group, -1, 0);
  drawPart(ge, group, 0);
  doPicture(ge, 0);
  markPart(ge, group, 1, 1);
  return group;
}
