// Editing a path in reshape by its vertices, sides and control points, and dragging
// the page's guides. The press loads a working copy of the path hit; motions draw the
// changed sides in XOR (drawn twice they are gone again); the release stores the edit
// back. No undo of its own: the step made when the thing entered reshape undoes every
// edit made in it.
#include "gepathcopy.h"

#include <algorithm>

#include "gestroke.h"
#include "gedevice.h"
#include "gedoc.h"
#include "gedraw.h"
#include "geshapeedit.h"
#include "gemarks.h"
#include "geclicks.h"
#include "gesnap.h"
#include "getools.h"

namespace {

int count(const GePathCopy& p) { return int(p.pts.size()); }
// Controls, when there are any, are two a side; a path read with any other count is
// left as it is by every edit.
bool wellFormed(const GePathCopy& p) { return p.ctl.empty() || p.ctl.size() + 2 == 2 * p.pts.size(); }
bool curved(const GePathCopy& p) { return !p.ctl.empty(); }
Point shifted(Point a, int32_t dx, int32_t dy) { return {a.x + dx, a.y + dy}; }

// The working copy of a press: the thing, the path, the handle, the copy, whether a
// motion came, and the XOR figure drawn last (so that it can be drawn again to go).
struct Edit {
  GE* ge = nullptr;
  thing* t = nullptr;
  int pathIndex = 0, handle = 0;
  GePathCopy copy;
  bool moved = false;
  std::vector<Point> shown;
  int32_t guideGrab = 0;
};
Edit& edit() {
  static Edit e;
  return e;
}

void xorPolyline(GE* ge, const std::vector<Point>& pts) {
  if (!ge->shell || pts.size() < 2) return;
  std::vector<Point> device;
  for (const Point& p : pts) {
    int32_t r[4] = {p.x, p.y, p.x, p.y};
    vectToVp(ge, r);
    device.push_back({r[0], r[1]});
  }
  ppLine(ge, int(device.size()), device.data());
}

// The feedback: the previous figure drawn again (erased), the new one drawn.
void showFigure(GE* ge, std::vector<Point> figure) {
  Edit& e = edit();
  xorPolyline(ge, e.shown);
  xorPolyline(ge, figure);
  e.shown = std::move(figure);
}

void clearFigure(GE* ge) {
  Edit& e = edit();
  xorPolyline(ge, e.shown);
  e.shown.clear();
}

bool load(GE* ge) {
  Edit& e = edit();
  e = Edit{};
  e.ge = ge;
  e.t = ge->downThing;
  e.pathIndex = ge->downSubpath;
  e.handle = ge->downIndex;
  if (!e.t || !e.t->paths || e.pathIndex < 0 || e.pathIndex >= e.t->npaths) {
    e.t = nullptr;
    return false;
  }
  e.copy = gePathCopy(e.t->paths[e.pathIndex]);
  if (e.copy.pts.empty() || !wellFormed(e.copy)) {
    e.t = nullptr;
    return false;
  }
  return true;
}

Point* copyPoints(GE* ge, const std::vector<Point>& v) {
  if (v.empty()) return nullptr;
  auto* out = static_cast<Point*>(gloc(ge, sizeof(Point) * v.size()));
  if (out) std::copy(v.begin(), v.end(), out);
  return out;
}

// The working copy (and a path split off it) stored back, the extents recomputed, the
// thing redrawn with its handles.
void finish(GE* ge, const GePathCopy* tail) {
  Edit& e = edit();
  thing* t = e.t;
  if (!t) return;
  // Repainted from the document where it was and where it is now (with its handles,
  // which a motion took down and a click leaves up until now), not toggled as a
  // ghost would be.
  if (ge->shell && !e.moved) markPart(ge, t, 0, 1);
  const uint8_t ghost = t->flags[0] & kThingGhost;
  t->flags[0] &= uint8_t(~kThingGhost);
  hidePart(ge, t);
  t->flags[2] &= uint8_t(~F2_ERASED);
  path& p = t->paths[e.pathIndex];
  gfree(ge, p.pts);
  gfree(ge, p.ctl);
  p = {count(e.copy), int32_t(e.copy.ctl.size()), copyPoints(ge, e.copy.pts), copyPoints(ge, e.copy.ctl)};
  if (tail && !tail->pts.empty()) {
    auto* grown = static_cast<path*>(regloc(ge, t->paths, sizeof(path) * size_t(t->npaths + 1)));
    if (grown) {
      t->paths = grown;
      t->paths[t->npaths++] = {int32_t(tail->pts.size()), int32_t(tail->ctl.size()), copyPoints(ge, tail->pts),
                               copyPoints(ge, tail->ctl)};
    }
  }
  calcExtents(ge, t);
  hidePart(ge, t);
  t->flags[2] &= uint8_t(~F2_ERASED);
  doPicture(ge, 0);
  t->flags[0] |= ghost;
  if (isDoubleClickEvent(ge)) grAbsorbDoubleClickEvent(ge);
}

// The sides next to vertex i of the copy as a polyline through the given point.
std::vector<Point> sidesAt(const GePathCopy& p, int i, Point through) {
  const int n = count(p), last = p.closed() ? n - 2 : n - 1;
  std::vector<Point> out;
  if (i > 0)
    out.push_back(p.pts[size_t(i - 1)]);
  else if (p.closed() && n > 2)
    out.push_back(p.pts[size_t(n - 2)]);
  out.push_back(through);
  if (i < last) out.push_back(p.pts[size_t(i + 1)]);
  else if (p.closed() && n > 1) out.push_back(p.pts[1]);
  return out;
}

int vertexOf(const GePathCopy& p, int i) {
  const int limit = p.closed() ? count(p) - 1 : count(p);
  return i <= 0 || i >= limit ? 0 : i;
}

// The common mouse protocol: a press loads the copy, motions show a figure, a
// release after motion (or, for the delete and add edits, any release) applies.
template <typename Figure, typename Apply>
void protocol(GE* ge, int mode, bool needsMotion, Figure figure, Apply apply) {
  Edit& e = edit();
  if (mode == 1) {
    load(ge);
    return;
  }
  if (!e.t || e.ge != ge) return;
  if (mode == 2) {
    if (!e.moved) {
      e.moved = true;
      if (ge->shell) markPart(ge, e.t, 0, 1);  // the handles go while the figure moves
    }
    showFigure(ge, figure());
    return;
  }
  if (mode != 0) return;
  clearFigure(ge);
  GePathCopy tail;
  if ((!needsMotion || e.moved) && apply(&tail))
    finish(ge, &tail);
  else if (e.moved && ge->shell)
    markPart(ge, e.t, 0, 1);  // the handles back where they were
  e = Edit{};
}

}  // namespace

GePathCopy gePathCopy(const path& p) {
  GePathCopy c;
  if (p.pts && p.npts > 0) c.pts.assign(p.pts, p.pts + p.npts);
  if (p.ctl && p.nctl > 0) c.ctl.assign(p.ctl, p.ctl + p.nctl);
  return c;
}

void insertNode(GePathCopy& p, int index, Point at) {
  if (!wellFormed(p)) return;
  index = std::clamp(index, 0, count(p));
  p.pts.insert(p.pts.begin() + index, at);
  if (curved(p)) {
    const int c = std::clamp(2 * index - 1, 0, int(p.ctl.size()));
    p.ctl.insert(p.ctl.begin() + c, {at, at});
  }
}

bool geMoveVertex(GePathCopy& p, int vertex, Point to) {
  if (!wellFormed(p)) return false;
  if (p.pts.empty()) return false;
  const bool closed = p.closed();
  const int i = vertexOf(p, vertex), n = count(p);
  const int32_t dx = to.x - p.pts[size_t(i)].x, dy = to.y - p.pts[size_t(i)].y;
  p.pts[size_t(i)] = to;
  if (curved(p)) {
    const int last = int(p.ctl.size()) - 1;
    auto move = [&](int c) {
      if (c >= 0 && c <= last) p.ctl[size_t(c)] = shifted(p.ctl[size_t(c)], dx, dy);
    };
    if (i == 0) {
      move(0);
      if (closed) move(last);
    } else if (!closed && i == n - 1) {
      move(last);
    } else {
      move(2 * i - 1);
      move(2 * i);
    }
  }
  if (closed) p.pts.back() = p.pts.front();
  return true;
}

bool geAddVertex(GePathCopy& p, int side, Point at) {
  if (!wellFormed(p)) return false;
  if (side <= 0 || side >= count(p)) return false;
  insertNode(p, side, at);
  return true;
}

bool geDelVertex(GePathCopy& p, int vertex) {
  if (!wellFormed(p)) return false;
  const bool closed = p.closed();
  const int n = count(p);
  if ((!closed && n < 3) || (closed && n < 5)) return false;
  int i = closed ? vertexOf(p, vertex) : std::clamp(vertex, 0, n - 1);
  auto eraseCtl = [&](int from, int k) {
    if (curved(p) && from >= 0 && from + k <= int(p.ctl.size())) p.ctl.erase(p.ctl.begin() + from, p.ctl.begin() + from + k);
  };
  if (closed && i == 0) {
    const Point incoming = curved(p) ? p.ctl[1] : Point{};
    p.pts.erase(p.pts.begin());
    p.pts.back() = p.pts.front();
    eraseCtl(0, 2);
    if (curved(p)) p.ctl.back() = incoming;
    return true;
  }
  p.pts.erase(p.pts.begin() + i);
  if (!closed && i == 0)
    eraseCtl(0, 2);
  else if (!closed && i == n - 1)
    eraseCtl(2 * i - 2, 2);
  else
    eraseCtl(2 * i - 1, 2);  // the merged side keeps 2i - 2 and takes the old 2i + 1
  return true;
}

bool geMoveSeg(GePathCopy& p, int side, int32_t dx, int32_t dy) {
  if (!wellFormed(p)) return false;
  const int n = count(p);
  if (n < 2) return false;
  const bool closed = p.closed();
  const int s = side < 1 || side >= n ? 1 : side;
  p.pts[size_t(s - 1)] = shifted(p.pts[size_t(s - 1)], dx, dy);
  p.pts[size_t(s)] = shifted(p.pts[size_t(s)], dx, dy);
  if (curved(p)) {
    const int last = int(p.ctl.size()) - 1;
    auto move = [&](int c) {
      if (c >= 0 && c <= last) p.ctl[size_t(c)] = shifted(p.ctl[size_t(c)], dx, dy);
    };
    move(2 * s - 2);
    move(2 * s - 1);
    if (s > 1)
      move(2 * s - 3);
    else if (closed)
      move(last);
    if (s < n - 1)
      move(2 * s);
    else if (closed)
      move(0);
  }
  if (closed) {
    if (s == n - 1)
      p.pts.front() = p.pts.back();
    else
      p.pts.back() = p.pts.front();
  }
  return true;
}

bool geDelSeg(GePathCopy& p, int side, GePathCopy* tail) {
  if (!wellFormed(p)) return false;
  const int n = count(p), s = side;
  if (s <= 0 || s >= n || n < 3) return false;
  const bool closed = p.closed();
  auto ctlRange = [&](int from, int to) {
    std::vector<Point> v;
    for (int c = std::max(from, 0); c < to && c < int(p.ctl.size()); c++) v.push_back(p.ctl[size_t(c)]);
    return v;
  };
  if (s == 1) {
    p.pts.erase(p.pts.begin());
    if (curved(p)) p.ctl.erase(p.ctl.begin(), p.ctl.begin() + 2);
    return true;
  }
  if (s == n - 1) {
    p.pts.pop_back();
    if (curved(p)) p.ctl.resize(p.ctl.size() - 2);
    return true;
  }
  if (closed) {
    // Opened at the side: from point s round through the old start to point s - 1.
    const int m = n - 1;
    std::vector<Point> pts;
    for (int k = s; k < m; k++) pts.push_back(p.pts[size_t(k)]);
    for (int k = 0; k < s; k++) pts.push_back(p.pts[size_t(k)]);
    if (curved(p)) {
      std::vector<Point> ctl = ctlRange(2 * s, 2 * m);
      const std::vector<Point> head = ctlRange(0, 2 * s - 2);
      ctl.insert(ctl.end(), head.begin(), head.end());
      p.ctl = ctl;
    }
    p.pts = pts;
    return true;
  }
  // An open path splits: points s on with controls 2s on become a path of their own.
  if (tail) {
    tail->pts.assign(p.pts.begin() + s, p.pts.end());
    tail->ctl = curved(p) ? ctlRange(2 * s, int(p.ctl.size())) : std::vector<Point>{};
  }
  p.pts.resize(size_t(s));
  if (curved(p)) p.ctl.resize(size_t(2 * s - 2));
  return true;
}

bool geMoveCtl(GePathCopy& p, int c, Point to) {
  if (!wellFormed(p)) return false;
  if (c < 0 || c >= int(p.ctl.size())) return false;
  p.ctl[size_t(c)] = to;
  return true;
}

int geAddCtl(GePathCopy& p, int vertex) {
  if (!wellFormed(p)) return -1;
  const int n = count(p);
  if (n < 2) return -1;
  if (!curved(p)) {
    p.ctl.resize(size_t(2 * (n - 1)));
    for (int k = 0; k + 1 < n; k++) p.ctl[size_t(2 * k)] = p.pts[size_t(k)], p.ctl[size_t(2 * k + 1)] = p.pts[size_t(k + 1)];
  }
  const int last = int(p.ctl.size()) - 1;
  if (vertex <= 0 || vertex >= n) return 0;
  if (vertex == n - 1) return last;
  const Point v = p.pts[size_t(vertex)];
  auto free = [&](int c) { return p.ctl[size_t(c)].x == v.x && p.ctl[size_t(c)].y == v.y; };
  return !free(2 * vertex - 1) && free(2 * vertex) ? 2 * vertex : 2 * vertex - 1;
}

bool geDelCtl(GePathCopy& p, int c) {
  if (!wellFormed(p)) return false;
  if (c < 0 || c >= int(p.ctl.size())) return false;
  const int k = c / 2;
  p.ctl[size_t(c)] = p.pts[size_t(c % 2 ? k + 1 : k)];
  return true;
}

// ---- the mouse handlers -----------------------------------------------------------

namespace {

void moveVertex(GE* ge, int mode) {
  if (mode == 1 && ge->downThing && ge->downThing->kind != STROKE) ge->aidFlags |= 0x08;  // snapping on
  protocol(
      ge, mode, true,
      [&] { return sidesAt(edit().copy, vertexOf(edit().copy, edit().handle), ge->dragPoint); },
      [&](GePathCopy*) { return geMoveVertex(edit().copy, edit().handle, ge->dragPoint); });
}

void addVertex(GE* ge, int mode) {
  protocol(
      ge, mode, false,
      [&] {
        const GePathCopy& p = edit().copy;
        const int s = std::clamp(edit().handle, 1, std::max(1, count(p) - 1));
        return std::vector<Point>{p.pts[size_t(s - 1)], ge->dragPoint, p.pts[size_t(std::min(s, count(p) - 1))]};
      },
      [&](GePathCopy*) { return geAddVertex(edit().copy, edit().handle, ge->dragPoint); });
}

void delVertex(GE* ge, int mode) {
  protocol(
      ge, mode, false, [] { return std::vector<Point>{}; },
      [&](GePathCopy*) { return geDelVertex(edit().copy, edit().handle); });
}

void moveSeg(GE* ge, int mode) {
  protocol(
      ge, mode, true,
      [&] {
        GePathCopy p = edit().copy;
        const int s = edit().handle < 1 || edit().handle >= count(p) ? 1 : edit().handle;
        geMoveSeg(p, s, ge->dragPoint.x - ge->dragStart.x, ge->dragPoint.y - ge->dragStart.y);
        std::vector<Point> out;
        for (int k = std::max(0, s - 2); k <= std::min(count(p) - 1, s + 1); k++) out.push_back(p.pts[size_t(k)]);
        return out;
      },
      [&](GePathCopy*) {
        return geMoveSeg(edit().copy, edit().handle, ge->dragPoint.x - ge->dragStart.x,
                         ge->dragPoint.y - ge->dragStart.y);
      });
}

void delSeg(GE* ge, int mode) {
  protocol(
      ge, mode, false, [] { return std::vector<Point>{}; },
      [&](GePathCopy* tail) { return geDelSeg(edit().copy, edit().handle, tail); });
}

// The line from a control's point to the control.
std::vector<Point> controlFigure(const GePathCopy& p, int c, Point at) {
  const int k = c / 2;
  const int point = c % 2 ? k + 1 : k;
  if (point >= count(p)) return {};
  return {p.pts[size_t(point)], at};
}

void moveCtl(GE* ge, int mode) {
  protocol(
      ge, mode, true, [&] { return controlFigure(edit().copy, edit().handle, ge->dragPoint); },
      [&](GePathCopy*) { return geMoveCtl(edit().copy, edit().handle, ge->dragPoint); });
}

void addCtl(GE* ge, int mode) {
  if (mode == 1) {
    protocol(ge, 1, true, [] { return std::vector<Point>{}; }, [](GePathCopy*) { return false; });
    if (edit().t) edit().handle = geAddCtl(edit().copy, edit().handle);
    return;
  }
  moveCtl(ge, mode);
}

void delCtl(GE* ge, int mode) {
  protocol(
      ge, mode, false, [] { return std::vector<Point>{}; },
      [&](GePathCopy*) { return geDelCtl(edit().copy, edit().handle); });
}

// A guide dragged: its grab offset at the press, the XOR guide at each motion and its
// move by the drag's distance at the release.
void shapeGuide(GE* ge, int mode, bool vertical) {
  Edit& e = edit();
  const int32_t down = vertical ? ge->dragStart.x : ge->dragStart.y;
  const int32_t now = vertical ? ge->dragPoint.x : ge->dragPoint.y;
  const int32_t before = vertical ? ge->prevPoint.x : ge->prevPoint.y;
  int32_t area[4] = {ge->workRect[0], ge->workRect[1], ge->workRect[2], ge->workRect[3]};
  auto draw = [&](int32_t offset) {
    if (ge->shell) drawGuides(ge, area, vertical ? 1 : 0, vertical ? 0 : 1, vertical ? offset : 0, vertical ? 0 : offset);
  };
  if (mode == 1) {
    e = Edit{};
    e.ge = ge;
    e.guideGrab = down - (vertical ? gr_get_x_guide(ge) : gr_get_y_guide(ge));
    return;
  }
  if (e.ge != ge) return;
  if (mode == 2) {
    if (e.moved) draw(before - down);
    e.moved = true;
    draw(now - down);
    return;
  }
  if (mode != 0) return;
  if (e.moved || before != down) {
    if (e.moved) draw(before - down);
    if (vertical)
      gr_set_guides(ge, now - down, 0);
    else
      gr_set_guides(ge, 0, now - down);
    draw(0);
  }
  e = Edit{};
}

}  // namespace

void shapeVertex(GE* ge, int mode) {
  switch (ge->editMode) {
    case 1: addCtl(ge, mode); break;
    case 2: delVertex(ge, mode); break;
    default: moveVertex(ge, mode); break;
  }
}

void shapeSeg(GE* ge, int mode) {
  switch (ge->editMode) {
    case 1: addVertex(ge, mode); break;
    case 2: delSeg(ge, mode); break;
    default: moveSeg(ge, mode); break;
  }
}

void shapeCtl(GE* ge, int mode) {
  switch (ge->editMode) {
    case 1: break;
    case 2: delCtl(ge, mode); break;
    default: moveCtl(ge, mode); break;
  }
}

void shapeHGuide(GE* ge, int mode) { shapeGuide(ge, mode, false); }
void shapeVGuide(GE* ge, int mode) { shapeGuide(ge, mode, true); }
