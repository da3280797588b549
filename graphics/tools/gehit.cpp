// Hit tests of things. Sums and products of coordinates are taken in 64 bits, so
// points near the coordinate limits neither wrap nor hit by accident.
#include "gehit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "gedevice.h"
#include "gedoc.h"
#include "imgpath.h"

namespace {

constexpr uint8_t kNoInsideHits = 0x08;  // prefFlags: closed shapes are hit near their outline only
// Steps per curve segment. The flattening in convertPathToPoly reserves 26 points a segment, one
// more than this, so the two must change together.
constexpr int kCurveSteps = 25;

// Document units per device unit: zoom 2000 gives 0.5, and a zoom of 0 is taken as 1000.
double perZoom(int32_t zoom) { return 1000.0 / (zoom ? zoom : 1000); }

int64_t lmin(int64_t a, int64_t b) { return a < b ? a : b; }
int64_t lmax(int64_t a, int64_t b) { return a > b ? a : b; }

// The four points of segment j of a curved sub-path; missing controls are its ends.
void curveSegment(const path& p, int j, Point* c) {
  // Controls come in pairs, 2j and 2j + 1 for segment j, so j + 1 must be a valid point. With a
  // control missing, the curve leaves or arrives along the chord.
  c[0] = p.pts[j];
  c[3] = p.pts[j + 1];
  c[1] = 2 * j < p.nctl ? p.ctl[2 * j] : p.pts[j];
  c[2] = 2 * j + 1 < p.nctl ? p.ctl[2 * j + 1] : p.pts[j + 1];
}

bool curved(const path& p) { return p.nctl > 0 && p.ctl; }

// A box with ordered corners.
Extent ordered(const Extent& e) {
  return {std::min(e.left, e.right), std::min(e.top, e.bottom), std::max(e.left, e.right), std::max(e.top, e.bottom)};
}

// The closed outline of a rectangle, ellipse or regular polygon as a chain path.
// Rounded corners and ellipses are built in local buffers and made chains in
// document memory, which release() gives back.
struct Outline {
  GE* ge;
  // Stays empty when the thing has no usable frame or memory runs out; the path tests then find no
  // hit.
  path p{};
  // True when the arrays of p were allocated here; false when p borrows the thing's own frame,
  // which must not be freed.
  bool owned = false;
  explicit Outline(GE* g, thing* t) : ge(g) {
    if (!t->paths || t->npaths < 1 || !t->paths[0].pts) return;
    const path& frame = t->paths[0];
    if (t->kind == RECTANGLE) {
      const auto* r = static_cast<const RectData*>(t->data);
      // Square corners need no copy: the frame is used in place, and so must outlive this object.
      if (!r || (r->radiusX == 0 && r->radiusY == 0) || frame.npts < 4) {
        p = frame;
        return;
      }
      Point pts[16], ctl[16];
      // Points into the arrays on the stack, so own() has to turn it into allocated chains before
      // they go out of scope.
      path pairs{0, 0, pts, ctl};
      rectToPath(ge, frame.pts, r->radiusX, r->radiusY, &pairs);
      own(pairs);
      return;
    }
    // Whatever is not a rectangle is read as EllData, so only ellipses and regular polygons may
    // reach this line.
    const auto* e = static_cast<const EllData*>(t->data);
    if (!e || frame.npts < 5) return;
    if (e->sides > 0) {
      // One point more than there are sides, for the closing point: 8 sides take 9 points.
      p.pts = static_cast<Point*>(gloc(ge, sizeof(Point) * size_t(e->sides + 1)));
      owned = p.pts != nullptr;
      if (owned) rpolyToPath(ge, frame.pts, e->startAngle, e->sides, &p);
      return;
    }
    Point pts[16], ctl[16];
    path pairs{0, 0, pts, ctl};
    ellToPath(ge, frame.pts, e->startAngle, e->endAngle, close_ell(ge, t), &pairs);
    own(pairs);
  }
  void own(const path& pairs) {
    pairsToChain(ge, &pairs, &p);
    owned = true;
  }
  ~Outline() {
    if (owned) {
      gfree(ge, p.pts);
      gfree(ge, p.ctl);
    }
  }
  // Not copyable, since two owners would free the same arrays twice.
  Outline(const Outline&) = delete;
  Outline& operator=(const Outline&) = delete;
};

bool unfilled(const thing* t) { return t->attr.w[TA_FILL_TYPE] == 0 && t->attr.w[TA_FILL_PAT] == 0; }

// A box with either order of corners widened by tx and ty holds the point (inclusive).
bool inBox(const Extent& e, int32_t x, int32_t y, int64_t tx, int64_t ty) {
  const Extent b = ordered(e);
  return int64_t(b.left) - tx <= x && x <= int64_t(b.right) + tx && int64_t(b.top) - ty <= y &&
         y <= int64_t(b.bottom) + ty;
}

double geApertureOf(int32_t zoom, int32_t aperture) { return perZoom(zoom) * aperture; }

// The member of a group a point hits, searched from the top (the last member) down.
// Hidden members are not selectable.
thing* memberHit(GE* ge, int32_t x, int32_t y, thing* group, Point* out) {
  GroupData* g = geMembers(group);
  // The box test first, its tolerance worked out once: most members fail it.
  const int64_t tx = int64_t(geApertureOf(ge->zoomX, ge->pickAperture));
  const int64_t ty = int64_t(geApertureOf(ge->zoomY, ge->pickAperture));
  // A member counts by outline or by inside, and nested groups come back here through nearThing
  // and insideThing. Only an outline hit fills out; an inside hit leaves it unchanged.
  for (int i = g ? g->count - 1 : -1; i >= 0; i--) {
    thing* m = g->members[i];
    if (!m || !inBox(m->bounds, x, y, tx, ty) || tHidden(ge, m)) continue;
    if (nearThing(ge, x, y, m, out) || insideThing(ge, x, y, m)) return m;
  }
  return nullptr;
}

// The thing a test stands for: a placeholder's content, a rectangle's attached text box.
thing* standIn(thing* t) {
  // Goes one step only: content that is itself a placeholder or a rectangle with a text box is
  // tested as it stands.
  if (t->kind == TEMPLATE)
    if (TemplateData* td = gePlaceholder(t); td && td->part) return td->part;
  if (t->kind == RECTANGLE)
    if (auto* r = static_cast<RectData*>(t->data); r && r->textBox) return r->textBox;
  return t;
}

}  // namespace

int geInBox(const Extent& box, int32_t x, int32_t y, int64_t tx, int64_t ty) { return inBox(box, x, y, tx, ty); }

double geApertureX(const GE* ge) { return geApertureOf(ge->zoomX, ge->pickAperture); }
double geApertureY(const GE* ge) { return geApertureOf(ge->zoomY, ge->pickAperture); }

int32_t geHalfLineWidth(const GE* ge, const thing* t) {
  // The thing's own thickness wins, then that of its style if the index is in range, else 0. The
  // half is rounded down, so a thickness of 5 gives 2.
  if (taIsSet(t->attr, TA_THICKNESS)) return t->attr.w[TA_THICKNESS] / 2;
  const int32_t s = t->attr.w[TA_STYS];
  if (taIsSet(t->attr, TA_STYS) && ge->styles && s >= 0 && s < ge->styleCount)
    return ge->styles[s].w[TA_THICKNESS] / 2;
  return 0;
}

int nearPoint(GE* ge, int32_t x, int32_t y, int32_t tx, int32_t ty, Point* out) {
  // The tolerance is the pick aperture plus the handle size: 3 + 5 at zoom 2000 gives 4 document
  // units, limit included. out receives the target point, not the pointer.
  const int64_t px = int64_t(perZoom(ge->zoomX) * (int64_t(ge->pickAperture) + ge->handleSizeX));
  const int64_t py = int64_t(perZoom(ge->zoomY) * (int64_t(ge->pickAperture) + ge->handleSizeY));
  if (std::llabs(int64_t(x) - tx) > px || std::llabs(int64_t(y) - ty) > py) return 0;
  if (out) *out = {tx, ty};
  return 1;
}

int nearSeg(GE* ge, int32_t x, int32_t y, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t halfWidth,
            Point* out) {
  const int64_t tx = int64_t(halfWidth + geApertureX(ge)), ty = int64_t(halfWidth + geApertureY(ge));
  const int64_t lx = lmin(x0, x1), hx = lmax(x0, x1), ly = lmin(y0, y1), hy = lmax(y0, y1);
  // A cheap rejection by the widened box. It is strict, so a distance equal to the tolerance is a
  // miss, as it is in the slanted cases below.
  if (!(lx - tx < x && x < hx + tx && ly - ty < y && y < hy + ty)) return 0;
  int64_t nx = x, ny = y;
  if (y0 == y1) {
    ny = y0;
  } else if (x0 == x1) {
    nx = x0;
  } else {
    const int64_t dx = int64_t(x1) - x0, dy = int64_t(y1) - y0;
    // The distance is measured along the axis on which the segment runs less, so the divisor is
    // never 0. For (0,0) to (10,100) and the point (8,50), e = 8 - 5 = 3: a hit if tx is above 3,
    // with (5,50) as the nearest point.
    if (std::llabs(dx) < std::llabs(dy)) {
      // The product of two coordinate differences can pass 64 bits.
      const int64_t e = int64_t((int64_t(x) - x0) - (__int128(int64_t(y) - y0) * dx / dy));
      if (std::llabs(e) >= tx) return 0;
      nx = x - e;
    } else {
      const int64_t e = int64_t((int64_t(y) - y0) - (__int128(int64_t(x) - x0) * dy / dx));
      if (std::llabs(e) >= ty) return 0;
      ny = y - e;
    }
  }
  // The tolerance reaches beyond the ends, so the point reported is pulled back to the range of
  // the segment.
  nx = std::clamp(nx, lx, hx);
  if (y < ly || y > hy) ny = std::llabs(int64_t(y) - ly) < std::llabs(int64_t(y) - hy) ? ly : hy;
  if (out) *out = {int32_t(nx), int32_t(ny)};
  return 1;
}

int nearPath(GE* ge, int32_t x, int32_t y, int count, const path* paths, int* segment, int* subPath, Point* out,
             int32_t halfWidth) {
  // The first hit wins, in path order. The segment reported is the index of its end point, so it
  // starts at 1; segment, subPath and out may each be null.
  for (int i = 0; paths && i < count; i++) {
    const path& p = paths[i];
    if (!p.pts) continue;
    for (int j = 1; j < p.npts; j++) {
      bool hit = false;
      if (!curved(p)) {
        hit = nearSeg(ge, x, y, p.pts[j - 1].x, p.pts[j - 1].y, p.pts[j].x, p.pts[j].y, halfWidth, out);
      } else {
        Point c[4];
        curveSegment(p, j - 1, c);
        int32_t box[4] = {c[0].x, c[0].y, c[0].x, c[0].y};
        for (int k = 1; k < 4; k++) {
          box[0] = std::min(box[0], c[k].x), box[1] = std::min(box[1], c[k].y);
          box[2] = std::max(box[2], c[k].x), box[3] = std::max(box[3], c[k].y);
        }
        // A curve stays inside the hull of its four points, so a point outside their box can skip
        // the 26 evaluations.
        if (!insideHull(ge, x, y, halfWidth, box)) continue;
        Point prev = c[0];
        // Step 0 tests the start against itself, a segment of no length; steps 1 to 25 test the
        // chords between successive samples.
        for (int k = 0; k <= kCurveSteps && !hit; k++) {
          const long double t = (long double)k / kCurveSteps;
          long double sx = 0, sy = 0;
          for (int b = 0; b < 4; b++) {
            const long double w = blendingFunc(ge, b, 3, t);
            sx += w * c[b].x, sy += w * c[b].y;
          }
          const Point s{toCoord(sx), toCoord(sy)};
          hit = nearSeg(ge, x, y, prev.x, prev.y, s.x, s.y, halfWidth, out);
          prev = s;
        }
      }
      if (hit) {
        if (segment) *segment = j;
        if (subPath) *subPath = i;
        return 1;
      }
    }
  }
  return 0;
}

int insideHull(GE* ge, int32_t x, int32_t y, int32_t halfWidth, const int32_t* box) {
  // The box must have ordered corners, as nearPath builds it. Its limits are inclusive and take in
  // half the line width as well as the aperture.
  const int64_t tx = int64_t(geApertureX(ge) + halfWidth), ty = int64_t(halfWidth + geApertureY(ge));
  return int64_t(box[0]) - tx <= x && x <= int64_t(box[2]) + tx && int64_t(box[1]) - ty <= y &&
         y <= int64_t(box[3]) + ty;
}

int insideInk(GE* ge, int32_t x, int32_t y, const thing* t, int32_t extraX, int32_t extraY) {
  return inBox(t->bounds, x, y, int64_t(geApertureX(ge)) + extraX, int64_t(geApertureY(ge)) + extraY);
}

void convertPathToPoly(GE* ge, int count, const path* paths, int* counts, Point** lists) {
  // The lists belong to the caller, who frees each with gfree. An empty sub-path or a failed
  // allocation leaves a count of 0 and a null list, so the two can be used without a further
  // check.
  for (int i = 0; i < count; i++) {
    const path& p = paths[i];
    counts[i] = 0;
    lists[i] = nullptr;
    if (!p.pts || p.npts < 1) continue;
    // Each segment gets a block of 26 points of its own: three points make two segments and 52
    // points. A curved sub-path with a single point has no segment and is skipped.
    const int n = curved(p) ? 26 * (p.npts - 1) : p.npts;
    if (n < 1) continue;
    lists[i] = static_cast<Point*>(gloc(ge, sizeof(Point) * size_t(n)));
    if (!lists[i]) continue;
    if (!curved(p)) {
      std::copy(p.pts, p.pts + n, lists[i]);
    } else {
      for (int j = 0; j + 1 < p.npts; j++) {
        Point c[4];
        curveSegment(p, j, c);
        KvBezierCurve(kCurveSteps, 4, c, lists[i] + 26 * j);
      }
    }
    counts[i] = n;
  }
}

int insidePath(GE* ge, int32_t x, int32_t y, int count, const path* paths) {
  if (!paths || count < 1) return 0;
  // Straight sub-paths are read in place and only curves flattened; the crossings'
  // room is kept from call to call: a test of a plain outline allocates nothing.
  thread_local std::vector<int64_t> crossings;
  // The vector keeps its contents between calls, so the crossings of the last test must go first.
  crossings.clear();
  for (int i = 0; i < count; i++) {
    int n = paths[i].npts;
    const Point* l = paths[i].pts;
    Point* flat = nullptr;
    if (curved(paths[i])) {
      convertPathToPoly(ge, 1, &paths[i], &n, &flat);
      l = flat;
    }
    for (int k = 0; l && k < n; k++) {
      // The edge into point k; the edge into the first point closes the polygon.
      const Point a = l[k], b = k > 0 ? l[k - 1] : l[n - 1];
      // A sub-path whose last point repeats the first is already closed; an open one gets its
      // closing edge here.
      if (k == 0 && a.x == b.x && a.y == b.y) continue;
      // A point level with y counts as up, so a vertex on the scan line is not counted twice. For
      // (0,0), (5,10), (0,20) and y = 10 only the first edge crosses. Horizontal edges never do.
      const bool aUp = a.y >= y, bUp = b.y >= y;
      if (aUp == bUp) continue;
      const Point u = aUp ? a : b, v = aUp ? b : a;
      int64_t cx = u.x;
      if (u.x != v.x) {
        // The slope cannot be 0, as the two ends lie on different sides of y. For u = (10,10), v =
        // (0,0) and y = 5 the crossing is at -5 / 1 + 10 = 5.
        const long double slope = ((long double)u.y - v.y) / ((long double)u.x - v.x);
        cx = int64_t(((long double)y - u.y) / slope + u.x);
      }
      crossings.push_back(cx);
    }
    gfree(ge, flat);
  }
  // The crossings of all sub-paths are sorted together, so an inner sub-path cuts a hole. With 0,
  // 10, 20 and 30, x = 5 and x = 25 are inside and x = 15 is not; a point exactly on a crossing is
  // outside.
  std::sort(crossings.begin(), crossings.end());
  for (size_t i = 0; i + 1 < crossings.size(); i += 2)
    if (crossings[i] < x && x < crossings[i + 1]) return 1;
  return 0;
}

int nearInk(GE* ge, int32_t x, int32_t y, thing* t, Point* out) {
  const Extent& b = t->bounds;
  // Tests the four sides of the bounds with no line width added; near a corner, out comes from the
  // first side that matches in this order.
  return nearSeg(ge, x, y, b.left, b.top, b.right, b.top, 0, out) ||
         nearSeg(ge, x, y, b.left, b.bottom, b.right, b.bottom, 0, out) ||
         nearSeg(ge, x, y, b.left, b.top, b.left, b.bottom, 0, out) ||
         nearSeg(ge, x, y, b.right, b.top, b.right, b.bottom, 0, out);
}

int nearPoly(GE* ge, int32_t x, int32_t y, thing* t, int* segment, int* subPath, Point* out) {
  return nearPath(ge, x, y, t->npaths, t->paths, segment, subPath, out, geHalfLineWidth(ge, t));
}

int nearTextbox(GE* ge, int32_t x, int32_t y, thing* t, Point* out) {
  // A text box without a frame path has only its bounds to be hit by.
  return t->npaths > 0 ? nearPoly(ge, x, y, t, nullptr, nullptr, out) : nearInk(ge, x, y, t, out);
}
int nearImage(GE* ge, int32_t x, int32_t y, thing* t, Point* out) { return nearInk(ge, x, y, t, out); }
int nearInset(GE* ge, int32_t x, int32_t y, thing* t, Point* out) { return nearInk(ge, x, y, t, out); }
int nearTemplate(GE* ge, int32_t x, int32_t y, thing* t, Point* out) { return nearInk(ge, x, y, t, out); }
int nearRegion(GE*, int32_t, int32_t, thing*, Point*) { return 0; }

int nearLine(GE* ge, int32_t x, int32_t y, thing* t, Point* out) {
  // Only the first two points count, whatever else the path holds.
  if (!t->paths || t->npaths < 1 || !t->paths[0].pts || t->paths[0].npts < 2) return 0;
  const Point* p = t->paths[0].pts;
  return nearSeg(ge, x, y, p[0].x, p[0].y, p[1].x, p[1].y, geHalfLineWidth(ge, t), out);
}

int nearRect(GE* ge, int32_t x, int32_t y, thing* t, Point* out) {
  // Serves ellipses and regular polygons too, since Outline chooses the shape by the thing's kind.
  // The outline is freed when the function returns.
  Outline o(ge, t);
  return nearPath(ge, x, y, 1, &o.p, nullptr, nullptr, out, geHalfLineWidth(ge, t));
}
int nearEll(GE* ge, int32_t x, int32_t y, thing* t, Point* out) { return nearRect(ge, x, y, t, out); }

int nearThing(GE* ge, int32_t x, int32_t y, thing* t, Point* out) {
  if (!t) return 0;
  // Must come before the switch, so that the kind tested is that of the content. A template still
  // seen below is therefore usually an empty placeholder.
  t = standIn(t);
  switch (t->kind) {
    case TEXTBOX: return nearTextbox(ge, x, y, t, out);
    case IMAGE: return nearImage(ge, x, y, t, out);
    case INSET: return nearInset(ge, x, y, t, out);
    case TEMPLATE: return nearTemplate(ge, x, y, t, out);
    case POLYLINE: case STROKE: return nearPoly(ge, x, y, t, nullptr, nullptr, out);
    case GROUP: return memberHit(ge, x, y, t, out) != nullptr;
    case LINE: return nearLine(ge, x, y, t, out);
    case RECTANGLE: return nearRect(ge, x, y, t, out);
    case ELLIPSE: case REGULAR_POLY: return nearEll(ge, x, y, t, out);
    case REGION: return nearRegion(ge, x, y, t, out);
    // Kinds without a test of their own are hit along the edges of their bounds.
    default: return nearInk(ge, x, y, t, out);
  }
}

int insidePoly(GE* ge, int32_t x, int32_t y, thing* t) {
  // Without a fill there is nothing to hit between the lines, so such a thing is picked by its
  // outline alone.
  if ((ge->prefFlags & kNoInsideHits) || unfilled(t)) return 0;
  return insidePath(ge, x, y, t->npaths, t->paths);
}

int insideRect(GE* ge, int32_t x, int32_t y, thing* t) {
  if ((ge->prefFlags & kNoInsideHits) || unfilled(t)) return 0;
  Outline o(ge, t);
  return insidePath(ge, x, y, 1, &o.p);
}

int insideEll(GE* ge, int32_t x, int32_t y, thing* t) {
  if ((ge->prefFlags & kNoInsideHits) || unfilled(t)) return 0;
  Outline o(ge, t);
  // An ellipse whose outline could not be built falls back to its bounds, where a rectangle would
  // simply miss.
  if (!o.p.pts || o.p.npts < 1) return insideInk(ge, x, y, t, 0, 0);
  return insidePath(ge, x, y, 1, &o.p);
}

int insideTextbox(GE* ge, int32_t x, int32_t y, thing* t) {
  if (t->npaths < 1) return insideInk(ge, x, y, t, 0, 0);
  // A text box is hit inside its frame whatever its fill and the inside switch.
  const uint8_t prefs = ge->prefFlags;
  const int32_t type = t->attr.w[TA_FILL_TYPE];
  // insidePoly reads the switch and the fill from ge and t, so both are altered for the one call.
  // They must be put back before returning, on a miss as on a hit.
  ge->prefFlags &= uint8_t(~kNoInsideHits);
  if (unfilled(t)) t->attr.w[TA_FILL_TYPE] = 1;
  const int hit = insidePoly(ge, x, y, t);
  ge->prefFlags = prefs;
  t->attr.w[TA_FILL_TYPE] = type;
  return hit;
}

int insideImage(GE* ge, int32_t x, int32_t y, thing* t) {
  // Images obey the switch that turns inside hits off; insets and templates do not.
  return !(ge->prefFlags & kNoInsideHits) && insideInk(ge, x, y, t, 0, 0);
}
int insideInset(GE* ge, int32_t x, int32_t y, thing* t) { return insideInk(ge, x, y, t, 0, 0); }
int insideTemplate(GE* ge, int32_t x, int32_t y, thing* t) { return insideInk(ge, x, y, t, 0, 0); }
int insideRegion(GE*, int32_t, int32_t, thing*) { return 0; }

int insideThing(GE* ge, int32_t x, int32_t y, thing* t) {
  if (!t) return 0;
  t = standIn(t);
  switch (t->kind) {
    case TEXTBOX: return insideTextbox(ge, x, y, t);
    case IMAGE: return insideImage(ge, x, y, t);
    case POLYLINE: case STROKE: return insidePoly(ge, x, y, t);
    case GROUP: return memberHit(ge, x, y, t, nullptr) != nullptr;
    case RECTANGLE: return insideRect(ge, x, y, t);
    case ELLIPSE: case REGULAR_POLY: return insideEll(ge, x, y, t);
    case INSET: return insideInset(ge, x, y, t);
    case TEMPLATE: return insideTemplate(ge, x, y, t);
    // Lines, regions and kinds not listed have no inside.
    default: return 0;
  }
}

int tClipped(GE* ge, const int32_t* r, const thing* t, int withShadow) {
  if (t->kind == TEMPLATE)
    if (TemplateData* td = gePlaceholder(t); td && td->part) return 0;
  // The corners may come in either order, and the comparison at the end needs them sorted.
  Extent b = ordered(t->bounds);
  const int kind = t->attr.w[TA_SHADOW_TYPE];
  if (withShadow && kind >= 1 && kind <= 4) {
    const int64_t dx = t->attr.w[TA_SHADOW_X], dy = t->attr.w[TA_SHADOW_Y];
    // The sums are made in 64 bits and clamped, so a shadow near the coordinate limits cannot wrap
    // to the other side.
    auto at = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    if (kind == 4)
      b = {at(b.left - std::llabs(dx)), at(b.top - std::llabs(dy)), at(b.right + std::llabs(dx)),
           at(b.bottom + std::llabs(dy))};
    else
      b = {at(b.left + dx), at(b.top + dy), at(b.right + dx), at(b.bottom + dy)};
  }
  (void)ge;
  // The far edges of r are exclusive and the near ones inclusive: for r from 0 to 100, a thing
  // starting at 100 is clipped and one ending at 0 is not. A thing of no width can still be
  // visible.
  return !(b.top < r[3] && r[1] <= b.bottom && b.left < r[2] && r[0] <= b.right);
}

void findAngleAtOffset(GE* ge, int32_t offset, const path* p, double* cosine, double* sine) {
  *cosine = 1.0, *sine = 0.0;
  int n = 0;
  Point* l = nullptr;
  convertPathToPoly(ge, 1, p, &n, &l);
  // Starting at 1 lets offset 0 fall in the first segment. With segments of 100 and 50 and offset
  // 120, run goes 101, then 151, so the second segment gives the angle. Each length is cut to a
  // whole number.
  int64_t run = 1;
  for (int k = 1; k < n; k++) {
    const double dx = double(l[k].x) - l[k - 1].x, dy = double(l[k].y) - l[k - 1].y;
    const double len = std::hypot(dx, dy);
    run += int64_t(len);
    if (run > offset) {
      // A segment of no length has no direction, so the horizontal default stays. It also stays
      // when the offset lies past the end of the path or the path is empty.
      if (len > 0) *cosine = dx / len, *sine = dy / len;
      break;
    }
  }
  gfree(ge, l);
}
