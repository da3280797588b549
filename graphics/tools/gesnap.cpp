// Pointer snapping. Only dragPoint changes; the tolerances are screen units taken
// through the zoom, like every hit test.
#include "gesnap.h"

#include "gedevice.h"
#include "gedoc.h"
#include "gehit.h"
#include "gemarks.h"

namespace {

constexpr uint8_t kAidGuides = 0x02, kAidSnap = 0x08;
constexpr uint8_t kClickNoSnap = 0x08;
constexpr uint8_t kStateGrid = 0x40, kStateSticky = 0x80;
constexpr uint8_t kAuxiliary = 0x40;  // thing flag: an outline box and the like
constexpr uint32_t kMainGraphic = 0x20;  // taskFlags

double perZoom(int32_t zoom) { return 1000.0 / (zoom ? zoom : 1000); }

// The guide shift of one axis: the low edge, else the high edge, else the middle onto it.
int guided(int32_t guide, int64_t tolerance, int32_t lo, int32_t hi, int32_t* shift) {
  const int64_t g = guide, m = int64_t((int64_t(lo) + hi) * 0.5);
  for (int64_t v : {int64_t(lo), int64_t(hi), m})
    if (g - tolerance < v && v < g + tolerance) {
      *shift = int32_t(g - v);
      return 1;
    }
  return 0;
}

// The point a press at the document point hits on a thing: a vertex of a path being
// edited, the nearest point of the outline, or the point itself inside it.
bool pointedAt(GE* ge, thing* t, uint8_t flags, Point* out) {
  const Point p = ge->dragPoint;
  if ((flags & kPointEdit) && atPolyMark(ge, p.x, p.y, t, nullptr, nullptr, out)) return true;
  if (nearThing(ge, p.x, p.y, t, out)) return true;
  return insideThing(ge, p.x, p.y, t);
}

}  // namespace

int getStickyPoint(GE* ge, thing* t, uint8_t flags, Point* out) {
  *out = ge->dragPoint;
  if (!pointedAt(ge, t, flags, out) && t->kind != POLYLINE && t->kind != STROKE) {
    const Extent& e = t->extent;
    const int32_t cx = int32_t((int64_t(e.left) + e.right) / 2), cy = int32_t((int64_t(e.top) + e.bottom) / 2);
    nearPoint(ge, ge->dragPoint.x, ge->dragPoint.y, cx, cy, out);
  }
  return !grSamePoint(*out, ge->dragPoint);
}

int sticksTo(GE* ge, thing* t) {
  Point p;
  if (!getStickyPoint(ge, t, (t->kind == POLYLINE || t->kind == STROKE) ? kPointEdit : 0, &p)) return 0;
  ge->dragPoint = p;
  if (ge->shell && (ge->taskFlags & kMainGraphic)) {
    int32_t r[4] = {p.x, p.y, p.x, p.y};
    vectToVp(ge, r);
    for (int i = 0; i < 4; i++) gDot(ge, r[0], r[1], 0, 0, 0);
  }
  return 1;
}

int already_stuck(GE* ge) { return ge->stuckThing && sticksTo(ge, ge->stuckThing); }

int sticky(GE* ge) {
  const int32_t aperture = ge->pickAperture;
  ge->pickAperture = ge->cvt.gridSpacing / 2;
  int stuck = already_stuck(ge);
  if (!stuck) {
    ge->stuckThing = nullptr;
    GroupData* g = ge->paintList ? geMembers(ge->paintList) : nullptr;
    for (int i = g ? g->count - 1 : -1; i >= 0 && !stuck; i--) {
      thing* t = g->members[i];
      if (!t || (t->flags[0] & kAuxiliary) || t == ge->downThing || tHidden(ge, t)) continue;
      if (sticksTo(ge, t)) ge->stuckThing = t, stuck = 1;
    }
  }
  ge->pickAperture = aperture;
  return stuck;
}

int x_guided(GE* ge, const int32_t* box, int32_t* shift) {
  const int64_t t = int64_t(perZoom(ge->zoomX) * (2 * int64_t(ge->pickAperture)));
  return guided(gr_get_x_guide(ge), t, box[0], box[2], shift);
}

int y_guided(GE* ge, const int32_t* box, int32_t* shift) {
  const int64_t t = int64_t(perZoom(ge->zoomY) * (2 * int64_t(ge->pickAperture)));
  return guided(gr_get_y_guide(ge), t, box[1], box[3], shift);
}

// Nothing is dragged before the pointer tool's drag exists.
int grGetDragExtent(GE*, int32_t*) { return 0; }

void setPoint(GE* ge) {
  if (!(ge->aidFlags & kAidSnap) || (ge->clickFlags & kClickNoSnap)) return;
  if ((ge->stateFlags & kStateSticky) && sticky(ge)) return;
  Point& p = ge->dragPoint;
  bool xg = false, yg = false;
  if (ge->aidFlags & kAidGuides) {
    int32_t box[4] = {p.x, p.y, p.x, p.y};
    grGetDragExtent(ge, box);
    int32_t shift = 0;
    if ((xg = x_guided(ge, box, &shift))) p.x = int32_t(int64_t(p.x) + shift);
    if ((yg = y_guided(ge, box, &shift))) p.y = int32_t(int64_t(p.y) + shift);
  }
  if (!(ge->stateFlags & kStateGrid) || (xg && yg)) return;
  const int64_t ox = int64_t(perZoom(ge->zoomX) * ge->placeOffset.x), oy = int64_t(perZoom(ge->zoomY) * ge->placeOffset.y);
  const int64_t cx = p.x - ox, cy = p.y - oy;
  int gx = 0, gy = 0;
  snapToRuler(ge, int(cx), int(cy), &gx, &gy);
  const int64_t spacing = ge->cvt.gridSpacing;
  // The host's grid point is the nearest one; the rule counts from the line at or below.
  auto snap = [&](int64_t c, int64_t g) {
    if (spacing > 0 && g > c) g -= spacing;
    return spacing < 2 * (c - g) ? g + spacing : g;
  };
  if (!xg) p.x = int32_t(snap(cx, gx) + ox);
  if (!yg) p.y = int32_t(snap(cy, gy) + oy);
}
