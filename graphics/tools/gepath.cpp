// The path tools. A polyline or a curve grows click by click and stays under way
// across presses until it closes on its first point, ends on a double click or is
// finished from outside (mode 4); a freehand stroke is made in one drag. The curve
// tool works out the control points of each new segment from its neighbours, so
// that the curve runs smoothly through the clicked points.
#include <cstdint>

#include "cvtutl2.h"
#include "gedocflags.h"
#include "gecreate.h"
#include "gedevice.h"
#include "gedoc.h"
#include "gehit.h"
#include "gehooks.h"
#include "geclicks.h"
#include "gestroke.h"
#include "getextedit.h"

namespace {

constexpr uint8_t kDownNewPath = 0x01;  // downFlags: the next press starts a new path

path* subPath(thing* t) { return t && t->paths && t->npaths > 0 ? &t->paths[0] : nullptr; }

// Grows an array of points by one.
bool append(GE* ge, Point*& list, int32_t& count, Point p) {
  auto* grown = static_cast<Point*>(regloc(ge, list, sizeof(Point) * size_t(count + 1)));
  if (!grown) return false;
  grown[count++] = p;
  list = grown;
  return true;
}

Point toDevice(GE* ge, Point p) {
  int32_t r[4] = {p.x, p.y, p.x, p.y};
  vectToVp(ge, r);
  return {r[0], r[1]};
}

// A new path of a kind holding the press point; it grows as downThing.
thing* startPath(GE* ge, int kind) {
  thing* t = geMakePrim(ge, kind);
  if (!t) return nullptr;
  auto* p = static_cast<path*>(gloc(ge, sizeof(path)));
  if (!p) {
    disposeThing(ge, t, 1);
    ge->newThing = ge->lastMade = nullptr;
    return nullptr;
  }
  *p = {0, 0, nullptr, nullptr};
  t->paths = p;
  t->npaths = 1;
  append(ge, p->pts, p->npts, ge->dragPoint);
  ge->downThing = t;
  ge->textCursor[0] = ge->dragPoint.x, ge->textCursor[1] = ge->dragPoint.y;
  geHooks().gr_set_doc_modify_flag(ge);
  return t;
}

bool startsPath(GE* ge) { return (ge->downFlags & kDownNewPath) || !ge->downThing; }

// Where a release puts the next point: on the first point when near it (the path
// closes), nowhere on the second release of a double click (the path ends).
struct Release {
  Point q;
  bool closes, ends;
};
Release release(GE* ge, const path& p) {
  Release r{ge->dragPoint, false, false};
  Point out;
  if (p.npts > 1 && nearPoint(ge, r.q.x, r.q.y, p.pts[0].x, p.pts[0].y, &out)) {
    r.q = p.pts[0];
    r.closes = true;
  } else {
    r.ends = isDoubleClickEvent(ge) != 0;
  }
  return r;
}

// The device points of a curve's segment ending at point k (controls 2k - 2, 2k - 1).
void segment(GE* ge, const path& p, int k, Point* out) {
  out[0] = toDevice(ge, p.pts[k - 1]);
  out[1] = toDevice(ge, p.ctl[2 * k - 2]);
  out[2] = toDevice(ge, p.ctl[2 * k - 1]);
  out[3] = toDevice(ge, p.pts[k]);
}

// The finish of a polyline or a curve.
void finish(GE* ge) {
  thing* t = ge->downThing;
  if (path* p = subPath(t); p && p->npts != 0) {
    endPath(ge, p->npts, t);
    resetStrokeHandler(ge);
  }
  ge->downThing = nullptr;
  ge->downFlags |= kDownNewPath;
}

// The release of a polyline or a curve: add places the point (false when it could
// not), then the path is finished when it closed or ended.
template <typename Add>
void pathRelease(GE* ge, Add add) {
  path* p = subPath(ge->downThing);
  if (!p || p->npts < 1) return;
  const Release r = release(ge, *p);
  const Point last = p->pts[p->npts - 1];
  // A click on the last point (the press that started the path) adds nothing.
  const bool repeat = r.q.x == last.x && r.q.y == last.y;
  if (!r.ends && !repeat && !add(*p, last, r)) return;
  if (r.closes || r.ends) finish(ge);
  grAbsorbDoubleClickEvent(ge);
}

}  // namespace

void endPath(GE* ge, int n, thing* t) {
  if (!t) return;
  if (n > 1) {
    calcExtents(ge, t);
    textLoc(ge, t);
    if (t == ge->newThing) showPrim(ge, 1);
    return;
  }
  if (ge->newThing == t) ge->newThing = nullptr;
  if (ge->lastMade == t) ge->lastMade = nullptr;
  disposeThing(ge, t, 1);
}

void doPoly(GE* ge, int mode) {
  if (mode == 4) return finish(ge);
  if (mode == 1) {
    if (startsPath(ge)) startPath(ge, POLYLINE);
    return;
  }
  if (mode != 0) return;
  pathRelease(ge, [ge](path& p, Point last, const Release& r) {
    if (!append(ge, p.pts, p.npts, r.q)) return false;
    // The segment stays drawn as feedback until the path is shown.
    const Point a = toDevice(ge, last), b = toDevice(ge, r.q);
    gsetSysAttrs(ge);
    gLine(ge, 0, a.x, a.y, 0);
    gLine(ge, 0, b.x, b.y, 1);
    if (!r.closes) setPrimStroke(ge, &b);
    return true;
  });
}

void doCurve(GE* ge, int mode) {
  if (mode == 4) return finish(ge);
  if (mode == 1) {
    if (startsPath(ge)) {
      startPath(ge, POLYLINE);
    } else if (path* p = subPath(ge->downThing); p && p->npts >= 2 && p->nctl >= 2) {
      // The last segment is taken off: its end control changes with the next point.
      Point s[4];
      segment(ge, *p, p->npts - 1, s);
      echoBezier(ge, s);
    }
    return;
  }
  if (mode != 0) return;
  pathRelease(ge, [ge](path& p, Point last, const Release& r) {
    const Point q = r.q;
    Point c1, c2;
    const bool later = p.npts >= 2 && p.nctl >= 2;
    if (!later) {
      const Point d{int32_t((int64_t(last.x) - q.x) * 3 / 5), int32_t((int64_t(last.y) - q.y) * 3 / 5)};
      c1 = {last.x - d.x, last.y - d.y};
      c2 = {q.x + d.x, q.y + d.y};
    } else {
      // The tangent at the last point turns parallel to the line from the point before it to q.
      const Point s[4] = {p.pts[p.npts - 2], p.ctl[p.nctl - 2], p.ctl[p.nctl - 1], last};
      Point a[4], b[4];
      createLinkedBeziers(ge, q, s, a, b);
      p.ctl[p.nctl - 1] = a[2];
      c1 = b[1], c2 = b[2];
    }
    if (!append(ge, p.pts, p.npts, q)) return false;
    int32_t controls = p.nctl;
    if (!append(ge, p.ctl, controls, c1) || !append(ge, p.ctl, controls, c2)) {
      p.npts--;
      return false;
    }
    p.nctl = controls;
    Point seg[4];
    if (later) {
      segment(ge, p, p.npts - 2, seg);
      echoBezier(ge, seg);
    }
    segment(ge, p, p.npts - 1, seg);
    echoBezier(ge, seg);
    if (!r.closes) setPrimStroke(ge, seg);
    return true;
  });
}

void doStrok(GE* ge, int mode) {
  if (mode == 1) {
    startPath(ge, STROKE);
    return;
  }
  path* p = subPath(ge->downThing);
  if (!p) return;
  if (mode == 2) {
    if (ge->dragPoint.x != ge->prevPoint.x || ge->dragPoint.y != ge->prevPoint.y)
      append(ge, p->pts, p->npts, ge->dragPoint);
  } else if (mode == 0) {
    if (p->npts > 0) endPath(ge, p->npts, ge->downThing);
    ge->downThing = nullptr;
  }
}
