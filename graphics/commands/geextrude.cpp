// Extrusion of the selection by a vector. Each edge of an outline becomes a side face
// from the edge to the edge moved by the vector; a curved edge is first cut where its
// direction turns past the vector's, so that no face folds over itself. Faces are
// ordered back to front along the vector and drawn with the current attributes.
#include "geextrude.h"

#include <cmath>

#include "gecmds.h"
#include "gecreate.h"
#include "gedevice.h"
#include "gedoc.h"
#include "gedraw.h"
#include "gemarks.h"
#include "gesel.h"
#include "gestroke.h"

namespace {

constexpr int kSamples = 26;

int32_t trunc32(long double v) { return int32_t(v); }

// The point at `fraction` along the handle from an end point p towards its control a:
// the vertical share first, the horizontal one in proportion unless the handle is flat.
Point alongHandle(Point p, Point a, int num, int den) {
  const long double v = std::floor((long double)(a.y - p.y) * num / den);
  long double h;
  if (std::fabs((long double)(a.y - p.y)) < 1)
    h = std::floor((long double)(a.x - p.x) * num / den);
  else
    h = v * (a.x - p.x) / (a.y - p.y);
  return {trunc32(p.x + h), trunc32(p.y + v)};
}

bool opposite(double a, double b) { return (a < 0 && b > 0) || (a > 0 && b < 0); }

void curvedSegment(GE* ge, std::vector<GeSegment>& out, Point p, Point a, Point b, Point q, int32_t dx,
                   int32_t dy) {
  const Point bez[4] = {p, a, b, q};
  Point s[kSamples];
  bezierToCurve(ge, bez, s);
  s[kSamples - 1] = q;
  double previous = 0;
  int last = 0;  // the sample index of the last split
  Point from = p, d1 = a, d2 = b;
  for (int i = 1; i < kSamples; i++) {
    const double turn = getInflectionVal(ge, s[i].x, s[i].y, s[i - 1].x, s[i - 1].y, dx, dy);
    if (i >= 2 && opposite(previous, turn)) {
      // The piece up to the split: from the start's handle at the first split, from
      // the remainder's fitted first control at a later one.
      Point cubic[4] = {from, last == 0 ? alongHandle(p, a, i, kSamples) : d1, {0, 0}, s[i - 1]};
      getNewControlPoint(ge, cubic, &s[last == 0 ? 0 : last - 1], last == 0 ? i - last : i - last + 1, 2);
      out.push_back({1, cubic[0], cubic[1], cubic[2], cubic[3]});
      // The remainder from the split sample to the end.
      d2 = alongHandle(q, b, kSamples - i, kSamples);
      Point rest[4] = {s[i - 1], {0, 0}, d2, q};
      getNewControlPoint(ge, rest, &s[i - 1], kSamples + 1 - i, 1);
      d1 = rest[1];
      from = s[i - 1];
      last = i;
    }
    if (turn != 0) previous = turn;
  }
  if (last)
    out.push_back({1, from, d1, d2, q});
  else
    out.push_back({1, p, a, b, q});
}

// The faces of a thing's segments with their keys, back to front along d.
struct Face {
  int32_t key;
  Point pts[5];
  Point ctl[8];
  bool curved;
};

Point plus(Point a, int32_t dx, int32_t dy) { return {a.x + dx, a.y + dy}; }

thing* faceThing(GE* ge, const Face& f) {
  thing* t = makeThing(ge, POLYLINE, &ge->curAttr);
  if (!t) return nullptr;
  auto* p = static_cast<path*>(gloc(ge, sizeof(path)));
  auto* pts = static_cast<Point*>(gloc(ge, sizeof(Point) * 5));
  Point* ctl = f.curved ? static_cast<Point*>(gloc(ge, sizeof(Point) * 8)) : nullptr;
  if (!p || !pts || (f.curved && !ctl)) {
    gfree(ge, p), gfree(ge, pts), gfree(ge, ctl);
    disposeThing(ge, t, 1);
    return nullptr;
  }
  for (int k = 0; k < 5; k++) pts[k] = f.pts[k];
  for (int k = 0; f.curved && k < 8; k++) ctl[k] = f.ctl[k];
  *p = {5, f.curved ? 8 : 0, pts, ctl};
  t->paths = p;
  t->npaths = 1;
  calcExtents(ge, t);
  t->id = ge->nextThingId++;
  return t;
}

}  // namespace

void getNewControlPoint(GE* ge, Point* c, const Point* samples, int n, int which) {
  if (which != 1 && which != 2) return;
  Point& fitted = c[which];
  const Point other = c[which == 1 ? 2 : 1];
  fitted = which == 1 ? c[0] : c[3];
  if (n < 2) return;
  int64_t ax = samples[0].x, ay = samples[0].y;
  for (int m = 1; m <= n - 2; m++) {
    const long double t = (long double)m / (n - 1);
    const long double b0 = blendingFunc(ge, 0, 3, t), b3 = blendingFunc(ge, 3, 3, t);
    const long double w = blendingFunc(ge, which, 3, t), bo = blendingFunc(ge, which == 1 ? 2 : 1, 3, t);
    if (w == 0) {
      ax += samples[m].x, ay += samples[m].y;
      continue;
    }
    ax = int64_t(ax + (samples[m].x - b0 * c[0].x - bo * other.x - b3 * c[3].x) / w);
    ay = int64_t(ay + (samples[m].y - b0 * c[0].y - bo * other.y - b3 * c[3].y) / w);
  }
  ax += samples[n - 1].x, ay += samples[n - 1].y;
  fitted = {int32_t(ax / n), int32_t(ay / n)};
}

std::vector<GeSegment> segmentPath(GE* ge, const path* paths, int count, int32_t dx, int32_t dy) {
  std::vector<GeSegment> out;
  for (int i = 0; paths && i < count; i++) {
    const path& p = paths[i];
    if (p.npts < 2 || !p.pts) continue;
    const bool curved = p.nctl >= 2 * (p.npts - 1) && p.ctl;
    for (int k = 1; k < p.npts; k++) {
      const Point a = p.pts[k - 1], b = p.pts[k];
      if (!curved)
        out.push_back({0, a, {0, 0}, {0, 0}, b});
      else
        curvedSegment(ge, out, a, p.ctl[2 * k - 2], p.ctl[2 * k - 1], b, dx, dy);
    }
  }
  return out;
}

thing* extrudeThing(GE* ge, thing* t, int32_t dx, int32_t dy) {
  if (!t) return nullptr;
  if (t->kind == STROKE || t->kind == LINE || t->kind == RECTANGLE || t->kind == ELLIPSE) {
    if (!thingToPoly(ge, t) && t->kind != POLYLINE) return nullptr;
  } else if (t->kind != POLYLINE) {
    return nullptr;
  }
  const std::vector<GeSegment> segs = segmentPath(ge, t->paths, t->npaths, dx, dy);
  const long double length = std::sqrt((long double)dx * dx + (long double)dy * dy);
  std::vector<Face> faces;
  for (const GeSegment& s : segs) {
    Face f{};
    f.curved = s.curved != 0;
    const Point pts[5] = {s.start, s.end, plus(s.end, dx, dy), plus(s.start, dx, dy), s.start};
    int32_t xmin = pts[0].x, ymin = pts[0].y;
    for (int k = 0; k < 5; k++) {
      f.pts[k] = pts[k];
      xmin = std::min(xmin, pts[k].x), ymin = std::min(ymin, pts[k].y);
    }
    if (f.curved) {
      const Point ctl[8] = {s.c1, s.c2, s.end, plus(s.end, dx, dy), plus(s.c2, dx, dy), plus(s.c1, dx, dy),
                            plus(s.start, dx, dy), s.start};
      for (int k = 0; k < 8; k++) f.ctl[k] = ctl[k];
    }
    // A vector of no length orders nothing: the faces keep their segments' order.
    f.key = length > 0 ? int32_t(((long double)dx * xmin + (long double)dy * ymin) / length) : 0;
    auto at = faces.begin();
    while (at != faces.end() && at->key >= f.key) ++at;
    faces.insert(at, f);
  }
  thing* group = makeThing(ge, GROUP, &ge->curAttr);
  if (!group) return nullptr;
  for (const Face& f : faces)
    if (thing* ft = faceThing(ge, f)) tAddToGroup(ge, group, ft, -1);
  shiftThing(ge, t, dx, dy);
  tAddToGroup(ge, group, t, -1);
  group->id = ge->nextThingId++;
  resizeGroup(ge, group);
  calcExtents(ge, group);
  return group;
}

void extrudeSelected(GE* ge, int32_t dx, int32_t dy, int, int) {
  GroupData* g = geMembers(ge->paintList);
  if (!g) return;
  ge->stateFlags |= kStateDeferred;
  bool any = false;
  for (int i = 0; i < g->count; i++) {
    thing* t = g->members[i];
    if (!t || !(t->flags[0] & F0_SELECTED)) continue;
    markPart(ge, t, 1, 1);
    thing* group = extrudeThing(ge, t, dx, dy);
    if (!group) continue;
    g->members[i] = group;
    markPart(ge, group, 1, 0);
    drawPart(ge, group, 0);
    any = true;
  }
  if (any) {
    calcExtents(ge, ge->paintList);
    doPicture(ge, 0);
  } else {
    ge->stateFlags &= uint8_t(~kStateDeferred);
  }
}
