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

namespace {

// Each marked thing of the page replaced by the group the maker gives (a thing it
// cannot extrude stays, unmarked); the page is repainted when anything was made.
template <typename Make>
void replaceSelected(GE* ge, Make make) {
  GroupData* g = geMembers(ge->paintList);
  if (!g) return;
  ge->stateFlags |= kStateDeferred;
  bool any = false;
  for (int i = 0; i < g->count; i++) {
    thing* t = g->members[i];
    if (!t || !(t->flags[0] & F0_SELECTED)) continue;
    markPart(ge, t, 1, 1);
    thing* group = make(t);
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

}  // namespace

void extrudeSelected(GE* ge, int32_t dx, int32_t dy, int, int) {
  replaceSelected(ge, [&](thing* t) { return extrudeThing(ge, t, dx, dy); });
}

// ---- the perspective variant ----------------------------------------------------------

namespace {

struct Point3 {
  int64_t x, y, z;
};

Point3 rotated(Point3 p, double a, double b) {
  const double t = b * 2 * M_PI / 3600, f = a * 2 * M_PI / 3600;
  const int64_t y = int64_t(std::cos(t) * p.y + std::sin(t) * p.z), z1 = int64_t(-std::sin(t) * p.y + std::cos(t) * p.z);
  const int64_t x = int64_t(std::cos(f) * p.x - std::sin(f) * z1), z = int64_t(std::sin(f) * p.x + std::cos(f) * z1);
  return {x, y, z};
}

// A point with z = 0 has no projection and keeps its place.
Point projected(Point3 p, int64_t m, int c) {
  if (p.z == 0) return {int32_t(p.x), int32_t(p.y)};
  return {int32_t((c * ((p.x * m) / p.z) + (100 - c) * p.x) / 100), int32_t((c * ((p.y * m) / p.z) + (100 - c) * p.y) / 100)};
}

// One curved segment of both copies cut at the same samples, the direction at a sample
// running from the far copy's sample to the near one's.
void curvedPair(GE* ge, std::vector<GeSegment>& nearOut, std::vector<GeSegment>& farOut, const Point* n,
                const Point* f) {
  Point sn[kSamples], sf[kSamples];
  bezierToCurve(ge, n, sn);
  bezierToCurve(ge, f, sf);
  sn[kSamples - 1] = n[3], sf[kSamples - 1] = f[3];
  double previous = 0;
  int last = 0;
  Point fromN = n[0], fromF = f[0], d1n = n[1], d2n = n[2], d1f = f[1], d2f = f[2];
  for (int i = 1; i < kSamples; i++) {
    const int32_t dx = sn[i - 1].x - sf[i - 1].x, dy = sn[i - 1].y - sf[i - 1].y;
    const double turn = getInflectionVal(ge, sn[i].x, sn[i].y, sn[i - 1].x, sn[i - 1].y, dx, dy);
    if (i >= 2 && opposite(previous, turn)) {
      Point cn[4] = {fromN, last == 0 ? alongHandle(n[0], n[1], i, kSamples) : d1n, {0, 0}, sn[i - 1]};
      getNewControlPoint(ge, cn, &sn[last == 0 ? 0 : last - 1], last == 0 ? i - last : i - last + 1, 2);
      nearOut.push_back({1, cn[0], cn[1], cn[2], cn[3]});
      const Point cf1 = last == 0 ? alongHandle(f[0], f[1], i, kSamples) : d1f;
      farOut.push_back({1, fromF, cf1, sf[i - 1], sf[i - 1]});
      d2n = alongHandle(n[3], n[2], kSamples - i, kSamples);
      d2f = alongHandle(f[3], f[2], kSamples - i, kSamples);
      Point rn[4] = {sn[i - 1], {0, 0}, d2n, n[3]}, rf[4] = {sf[i - 1], {0, 0}, d2f, f[3]};
      getNewControlPoint(ge, rn, &sn[i - 1], kSamples + 1 - i, 1);
      getNewControlPoint(ge, rf, &sf[i - 1], kSamples + 1 - i, 1);
      d1n = rn[1], d1f = rf[1];
      fromN = sn[i - 1], fromF = sf[i - 1];
      last = i;
    }
    if (turn != 0) previous = turn;
  }
  if (last) {
    nearOut.push_back({1, fromN, d1n, d2n, n[3]});
    farOut.push_back({1, fromF, d1f, d2f, f[3]});
  } else {
    nearOut.push_back({1, n[0], n[1], n[2], n[3]});
    farOut.push_back({1, f[0], f[1], f[2], f[3]});
  }
}

}  // namespace

int segmentPath2(GE* ge, const std::vector<path>& nearPaths, const std::vector<path>& farPaths,
                 std::vector<GeSegment>* nearOut, std::vector<GeSegment>* farOut) {
  for (size_t i = 0; i < nearPaths.size() && i < farPaths.size(); i++) {
    const path &pn = nearPaths[i], &pf = farPaths[i];
    if (pn.npts < 2 || pn.npts != pf.npts) continue;
    const bool curved = pn.nctl >= 2 * (pn.npts - 1) && pn.ctl && pf.ctl;
    for (int k = 1; k < pn.npts; k++) {
      if (!curved) {
        nearOut->push_back({0, pn.pts[k - 1], {0, 0}, {0, 0}, pn.pts[k]});
        farOut->push_back({0, pf.pts[k - 1], {0, 0}, {0, 0}, pf.pts[k]});
        continue;
      }
      const Point n[4] = {pn.pts[k - 1], pn.ctl[2 * k - 2], pn.ctl[2 * k - 1], pn.pts[k]};
      const Point f[4] = {pf.pts[k - 1], pf.ctl[2 * k - 2], pf.ctl[2 * k - 1], pf.pts[k]};
      curvedPair(ge, *nearOut, *farOut, n, f);
    }
  }
  return int(nearOut->size());
}

thing* add_3D_to_thing(GE* ge, thing* t, int a, int b, int c, int) {
  if (!t || !t->paths || t->npaths < 1) return nullptr;
  // Both copies in space, rotated, then projected towards the nearest depth.
  std::vector<std::vector<Point3>> copies[2];
  int64_t m = 0;
  for (int side = 0; side < 2; side++)
    for (int k = 0; k < t->npaths; k++) {
      const path& p = t->paths[k];
      std::vector<Point3> v;
      for (int i = 0; p.pts && i < p.npts; i++) v.push_back(rotated({p.pts[i].x, p.pts[i].y, side ? 250 : -250}, a, b));
      for (int i = 0; p.ctl && i < p.nctl; i++) v.push_back(rotated({p.ctl[i].x, p.ctl[i].y, side ? 250 : -250}, a, b));
      for (const Point3& q : v) m = std::min(m, q.z);
      copies[side].push_back(v);
    }
  std::vector<std::vector<Point>> flat[2];
  std::vector<path> paths[2];
  for (int side = 0; side < 2; side++) {
    for (int k = 0; k < t->npaths; k++) {
      std::vector<Point> v;
      for (const Point3& q : copies[side][size_t(k)]) v.push_back(projected(q, m, c));
      flat[side].push_back(v);
    }
    for (int k = 0; k < t->npaths; k++) {
      Point* base = flat[side][size_t(k)].data();
      const int n = t->paths[k].npts;
      paths[side].push_back({n, t->paths[k].nctl, base, t->paths[k].nctl ? base + n : nullptr});
    }
  }
  std::vector<GeSegment> nearSegs, farSegs;
  segmentPath2(ge, paths[0], paths[1], &nearSegs, &farSegs);
  thing* group = makeThing(ge, GROUP, &ge->curAttr);
  if (!group) return nullptr;
  for (size_t i = 0; i < nearSegs.size() && i < farSegs.size(); i++) {
    const GeSegment &n = nearSegs[i], &f = farSegs[i];
    Face face{};
    face.curved = n.curved != 0;
    const Point pts[5] = {n.start, n.end, f.end, f.start, n.start};
    std::copy(pts, pts + 5, face.pts);
    if (face.curved) {
      const Point ctl[8] = {n.c1, n.c2, n.end, f.end, f.c2, f.c1, f.start, n.start};
      std::copy(ctl, ctl + 8, face.ctl);
    }
    if (thing* ft = faceThing(ge, face)) tAddToGroup(ge, group, ft, -1);
  }
  tAddToGroup(ge, group, t, -1);
  group->id = ge->nextThingId++;
  resizeGroup(ge, group);
  calcExtents(ge, group);
  return group;
}

void add_3d_to_selected(GE* ge, int a, int b, int c, int) {
  replaceSelected(ge, [&](thing* t) { return add_3D_to_thing(ge, t, a, b, c, 0); });
}
