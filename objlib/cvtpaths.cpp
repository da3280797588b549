// Outlines of rectangles, ellipses and regular polygons as Bezier paths (quarter arcs
// with arms of 0.55 of the half-axes), shapes turned into polylines, smooth curves
// through polylines, and the geometry of arrowheads and vertex markers.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "cvtutl2.h"
#include "gedoc.h"
#include "imgpath.h"

namespace {

// Computed in 64 bits, then narrowed, because the sum or difference of two coordinates can exceed
// 32 bits.
Point add(Point a, Point b) { return {int32_t(int64_t(a.x) + b.x), int32_t(int64_t(a.y) + b.y)}; }
Point sub(Point a, Point b) { return {int32_t(int64_t(a.x) - b.x), int32_t(int64_t(a.y) - b.y)}; }
bool same(Point a, Point b) { return a.x == b.x && a.y == b.y; }

// from + f (to - from), per coordinate, truncated.
Point toward(Point from, Point to, double f) {
  return {toCoord(from.x + f * (double(to.x) - from.x)), toCoord(from.y + f * (double(to.y) - from.y))};
}

// The four quarter curves of the ellipse inscribed in the corner points P0..P3.
struct Quarters {
  // Curve q starts at the edge midpoint M[q], bends round corner P[q + 1] and ends at M[q + 1];
  // C[q] and C2[q] are its two control points. P and M repeat their first entry at the end, so q +
  // 1 needs no wrapping.
  Point P[5];
  Point M[5];
  Point C[4];
  Point C2[4];
  explicit Quarters(const Point* corners) {
    for (int i = 0; i < 4; i++) P[i] = corners[i];
    P[4] = P[0];
    for (int q = 0; q < 4; q++)
      M[q] = {int32_t(P[q].x + (int64_t(P[q + 1].x) - P[q].x) / 2), int32_t(P[q].y + (int64_t(P[q + 1].y) - P[q].y) / 2)};
    M[4] = M[0];
    for (int q = 0; q < 4; q++) {
      // For corners (0,0), (100,0), (100,100), (0,100), curve 0 runs from (50,0) to (100,50) with
      // control points (77,0) and (100,22).
      C[q] = toward(M[q], P[q + 1], 0.55);
      C2[q] = toward(M[q + 1], P[q + 1], 0.55);
    }
  }
  // The point at (angle mod 900) / 900 on the curve of the angle's quadrant and the
  // unit tangent there.
  void at(unsigned angle, Point* pt, double* tx, double* ty) const {
    // Angles are tenths of a degree, 900 to a quadrant, and angle 0 is the midpoint of the edge
    // from P0 to P1.
    const int q = get_quad(nullptr, int(angle));
    const Point ctrl[4] = {M[q], C[q], C2[q], M[q + 1]};
    KvFindPointOnCurve(0, int(angle % 900), 900, 4, ctrl, pt, tx, ty);
  }
  // The mean of the midpoints of two opposite edges, so it also holds for a rotated box.
  Point centre() const {
    const int64_t x = ((int64_t(P[0].x) + P[1].x) / 2 + (int64_t(P[3].x) + P[2].x) / 2) / 2;
    const int64_t y = ((int64_t(P[2].y) + P[1].y) / 2 + (int64_t(P[0].y) + P[3].y) / 2) / 2;
    return {int32_t(x), int32_t(y)};
  }
};

// With one of the first two edges of no length there is no ellipse, and the path builders return
// an empty path.
bool degenerate(const Point* c) { return same(c[0], c[1]) || same(c[1], c[2]); }

// Adds one curve as two points and two control points, so inner points appear twice until
// pairsToChain joins them. The caller's arrays must have the room; nothing is checked here.
void segment(path* out, Point a, Point ca, Point cb, Point b) {
  out->pts[out->npts++] = a;
  out->pts[out->npts++] = b;
  out->ctl[out->nctl++] = ca;
  out->ctl[out->nctl++] = cb;
}

// Moves p along the unit tangent by len * s. A negative length gives the control point on the
// arriving side of a curve's end.
Point arm(Point p, double len, double s, double tx, double ty) {
  return {toCoord(p.x + len * s * tx), toCoord(p.y + len * s * ty)};
}

double armLength(Point corner, Point mid) {
  return std::hypot(0.55 * (double(corner.x) - mid.x), 0.55 * (double(corner.y) - mid.y));
}

// A count of 0 gives a null array. Whatever `out` pointed to before is overwritten, not freed.
path* newPath(GE* ge, int npts, int nctl, path* out) {
  out->npts = npts;
  out->nctl = nctl;
  out->pts = npts ? static_cast<Point*>(gloc(ge, sizeof(Point) * size_t(npts))) : nullptr;
  out->ctl = nctl ? static_cast<Point*>(gloc(ge, sizeof(Point) * size_t(nctl))) : nullptr;
  return out;
}

void copyPath(GE* ge, const path* src, path* out) {
  newPath(ge, src->npts, src->nctl, out);
  if (src->npts) std::memcpy(out->pts, src->pts, sizeof(Point) * size_t(src->npts));
  if (src->nctl) std::memcpy(out->ctl, src->ctl, sizeof(Point) * size_t(src->nctl));
}

void rectChain(GE* ge, const Point* corners, const RectData* r, path* out) {
  // Four edges and four corners make eight segments, which fill these 16 places exactly. At least
  // one radius must be nonzero: the sharp form of rectToPath is not made of pairs and pairsToChain
  // would misread it.
  Point pts[16], ctl[16];
  path pairs{0, 0, pts, ctl};
  rectToPath(ge, corners, r->radiusX, r->radiusY, &pairs);
  pairsToChain(ge, &pairs, out);
}

}  // namespace

// Reads the corners of the first path, so callers check hasCorners first. An ellipse with a side
// count becomes a regular polygon, without control points.
void ellChain(GE* ge, const thing* t, path* out) {
  const auto* e = static_cast<const EllData*>(t->data);
  const Point* corners = t->paths[0].pts;
  if (e->sides > 0) {
    newPath(ge, e->sides + 1, 0, out);
    rpolyToPath(ge, corners, e->startAngle, e->sides, out);
    return;
  }
  // Room for seven segments: at most five quarter pieces and the two lines to the centre that
  // close a filled arc.
  Point pts[14], ctl[14];
  path pairs{0, 0, pts, ctl};
  ellToPath(ge, corners, e->startAngle, e->endAngle, close_ell(ge, t), &pairs);
  pairsToChain(ge, &pairs, out);
}

namespace {

bool hasCorners(const thing* t) { return t->paths && t->npaths > 0 && t->paths[0].npts >= 5; }

// The thing takes over the arrays of `p`. As the old corners are freed here, the new path must be
// finished before the call.
void replaceFirstPath(GE* ge, thing* t, const path* p) {
  gfree(ge, t->paths[0].pts);
  gfree(ge, t->paths[0].ctl);
  t->paths[0] = *p;
}

// Squares in floating point: a difference of two coordinates may be near 2^32.
double sq(double v) { return v * v; }

// More than about 70 units: a distance of 70 gives 4900 and fails, 71 gives 5041 and passes. A
// nearer point would give an unreliable direction.
bool farEnough(Point tip, Point c) { return sq(double(tip.x) - c.x) + sq(double(tip.y) - c.y) > 5000; }

// The direction runs from c towards the tip. The arrow word is passed back so that the callers can
// return it as their nonzero result.
int setRef(GE* ge, Point tip, Point c, int word, ArrowRef* ref) {
  ref->x = tip.x;
  ref->y = tip.y;
  ref->dx = int32_t(int64_t(tip.x) - c.x);
  ref->dy = int32_t(int64_t(tip.y) - c.y);
  ref->len = pythag(ge, ref->dx, ref->dy);
  return word;
}

void growBy(Extent* box, Point p) {
  box->left = std::min(box->left, p.x);
  box->top = std::min(box->top, p.y);
  box->right = std::max(box->right, p.x);
  box->bottom = std::max(box->bottom, p.y);
}

void arrowBox(GE* ge, const ArrowRef* ref, int size, int style, Extent* box) {
  // Eight places suit the largest head, a full circle of four quarters with two points each; the
  // bar needs two.
  Point p0[8], c0[8], p1[2];
  path outline[2] = {{0, 0, p0, c0}, {0, 0, p1, nullptr}};
  gCreateArrowPath(ge, ref, size, size, style, outline);
  for (const path& p : outline)
    for (int i = 0; i < p.npts; i++) growBy(box, p.pts[i]);
}

}  // namespace

// Keeps the start of each pair and the end of the last, so each segment must begin where the one
// before ended. Four segments with 8 points and 8 control points become 5 points and 8 control
// points.
void pairsToChain(GE* ge, const path* pairs, path* out) {
  const int n = pairs->npts / 2;
  if (n == 0) {
    *out = {0, 0, nullptr, nullptr};
    return;
  }
  newPath(ge, n + 1, pairs->nctl, out);
  for (int k = 0; k < n; k++) out->pts[k] = pairs->pts[2 * k];
  out->pts[n] = pairs->pts[2 * n - 1];
  std::memcpy(out->ctl, pairs->ctl, sizeof(Point) * size_t(pairs->nctl));
}

// Covers two full turns, so 4700 gives quadrant 1 like 1100. Anything else, including negative
// angles seen as large unsigned values, gives 0.
int get_quad(GE*, int angle) {
  const unsigned a = unsigned(angle);
  if ((a >= 2700 && a < 3600) || (a >= 6300 && a < 7200)) return 3;
  if ((a >= 1800 && a < 2700) || (a >= 5400 && a < 6300)) return 2;
  if ((a >= 900 && a < 1800) || (a >= 4500 && a < 5400)) return 1;
  return 0;
}

// A full ellipse from 0 to 3600 needs no closing lines, and an open arc gets them just when it has
// a fill type or pattern.
int close_ell(GE*, const thing* t) {
  if (!t || !t->data) return 0;
  const auto* e = static_cast<const EllData*>(t->data);
  const bool arc = e->startAngle != 0 || e->endAngle != 3600;
  return arc && (t->attr.w[TA_FILL_TYPE] != 0 || t->attr.w[TA_FILL_PAT] != 0);
}

void ellToPath(GE* ge, const Point* corners, int a, int b, int close, path* out) {
  out->npts = out->nctl = 0;
  if (degenerate(corners)) return;
  const Quarters k(corners);
  const int qa = get_quad(ge, a), qb = get_quad(ge, b);
  const unsigned ua = unsigned(a), ub = unsigned(b);
  Point pa, pb;
  double tax, tay, tbx, tby;
  k.at(ua, &pa, &tax, &tay);
  k.at(ub, &pb, &tbx, &tby);
  int n;
  // Counts the quadrants the arc enters, going round past 3600 if need be: 3000 to 1200 runs
  // through quadrants 3, 0 and 1, so n is 3. Within one quadrant it is either a single piece or,
  // for a span above 900, a whole turn of five.
  if (qa < qb)
    n = qb - qa + 1;
  else if (qb < qa)
    n = 5 - (qa - qb);
  else
    n = std::llabs(int64_t(b) - a) > 900 ? 5 : 1;
  // Full arm lengths of the first and last quadrants; each is scaled below by the part of the
  // quadrant that is drawn.
  const double d1 = armLength(k.P[qa + 1], k.M[qa]);
  const double d2 = armLength(k.P[qb + 1], k.M[qb + 1]);
  for (int i = 0; i < n; i++) {
    const int q = (qa + i) % 4;
    if (i == 0 && n == 1) {
      // An arc from 300 to 600 covers a third of its quadrant, so both arms are a third of their
      // full length.
      const double s = (double(b) - a) / 900.0;
      segment(out, pa, arm(pa, d1, s, tax, tay), arm(pb, -d2, s, tbx, tby), pb);
    } else if (i == 0) {
      // The rest of the first quadrant: a start of 225 leaves 675 / 900 = 0.75 of it.
      const double s = (900 - ua % 900) / 900.0;
      segment(out, pa, arm(pa, d1, s, tax, tay), toward(k.M[q + 1], k.C2[q], s), k.M[q + 1]);
    } else if (i < n - 1) {
      segment(out, k.M[q], k.C[q], k.C2[q], k.M[q + 1]);
    } else if (ub % 900 != 0) {
      // The part of the last quadrant up to the end angle. An end on a quadrant boundary adds no
      // piece, so 0 to 3600 yields four segments although n is 5.
      const double s = (ub % 900) / 900.0;
      segment(out, k.M[q], toward(k.M[q], k.C[q], s), arm(pb, -d2, s, tbx, tby), pb);
    }
  }
  // Straight lines from the arc's end to the centre and back to its start make a pie slice. An arc
  // without segments has no last point to start from.
  if (close && out->npts) {
    const Point end = out->pts[out->npts - 1], c = k.centre();
    segment(out, end, end, c, c);
    segment(out, c, c, pa, pa);
  }
}

// `out` needs room for sides + 1 points. Degenerate corners or no sides leave it with no points,
// whatever was allocated.
void rpolyToPath(GE* ge, const Point* corners, int startAngle, int sides, path* out) {
  out->npts = out->nctl = 0;
  if (sides < 1 || degenerate(corners)) return;
  const Quarters k(corners);
  for (int i = 0; i < sides; i++) {
    // Vertices are spread evenly by angle: four sides from angle 0 give 0, 900, 1800 and 2700, the
    // midpoints of the four edges.
    const int32_t v = toCoord(3600.0 / sides * i + startAngle);
    double tx, ty;
    k.at(unsigned(v), &out->pts[i], &tx, &ty);
  }
  // The first vertex is repeated to close the outline.
  out->pts[sides] = out->pts[0];
  out->npts = sides + 1;
  (void)ge;
}

void rectToPath(GE*, const Point* P, int radiusX, int radiusY, path* out) {
  out->npts = out->nctl = 0;
  // Sharp corners give the plain five points without control points, not pairs of segments as
  // below.
  if (radiusX == 0 && radiusY == 0) {
    for (int i = 0; i < 5; i++) out->pts[i] = P[i];
    out->npts = 5;
    return;
  }
  const double ux0 = double(P[1].x) - P[0].x, uy0 = double(P[1].y) - P[0].y;
  const double vx0 = double(P[2].x) - P[1].x, vy0 = double(P[2].y) - P[1].y;
  const double t = std::hypot(ux0, uy0), w = std::hypot(vx0, vy0);
  if (t == 0 || w == 0) return;
  // A radius is limited to half its side, so neighbouring corners cannot overlap: on a side of
  // 100, a radius of 80 becomes 50.
  const int rx = std::min(radiusX, int(toCoord(t / 2))), ry = std::min(radiusY, int(toCoord(w / 2)));
  // Unit vectors along the first two edges; building on them keeps a rotated rectangle's corners
  // in line with its edges.
  const double ux = ux0 / t, uy = uy0 / t, vx = vx0 / w, vy = vy0 / w;
  const double hx = toCoord(0.55 * rx), hy = toCoord(0.55 * ry);
  // D and L reach from a corner to where its arc begins, along the first and second edge. H and N
  // are the control arms, 0.55 of those lengths.
  const Point D{toCoord(ux * rx), toCoord(uy * rx)}, H{toCoord(ux * hx), toCoord(uy * hx)};
  const Point L{toCoord(vx * ry), toCoord(vy * ry)}, N{toCoord(vx * hy), toCoord(vy * hy)};
  const auto line = [&](Point a, Point b) { segment(out, a, a, b, b); };
  // Edges and corner arcs alternate from P0 round to P0, each starting where the last one ended,
  // which pairsToChain relies on.
  line(add(P[0], D), sub(P[1], D));
  segment(out, sub(P[1], D), add(sub(P[1], D), H), sub(add(P[1], L), N), add(P[1], L));
  line(add(P[1], L), sub(P[2], L));
  segment(out, sub(P[2], L), add(sub(P[2], L), N), add(sub(P[2], D), H), sub(P[2], D));
  line(sub(P[2], D), add(P[3], D));
  segment(out, add(P[3], D), sub(add(P[3], D), H), add(sub(P[3], L), N), sub(P[3], L));
  line(sub(P[3], L), add(P[0], L));
  segment(out, add(P[0], L), sub(add(P[0], L), N), sub(add(P[0], D), H), add(P[0], D));
}

// The reverse of pairsToChain: 5 points with 8 control points become p0 p1 p1 p2 p2 p3 p3 p4.
// Places left over are filled with the last point, so points and control points match in number.
void convertPath(GE* ge, const path* src, path* out) {
  if (src->nctl == 0) {
    copyPath(ge, src, out);
    return;
  }
  newPath(ge, src->nctl, src->nctl, out);
  int k = 0;
  out->pts[k++] = src->pts[0];
  for (int i = 1; i < src->npts - 1 && k < src->nctl - 1; i++) {
    out->pts[k++] = src->pts[i];
    out->pts[k++] = src->pts[i];
  }
  while (k < src->nctl) out->pts[k++] = src->pts[src->npts - 1];
  std::memcpy(out->ctl, src->ctl, sizeof(Point) * size_t(src->nctl));
}

// Resizes the path's own point array. If that fails the path is left as it was; otherwise its
// control points are dropped, since the box has straight sides.
void bounderToPath(GE* ge, const thing* t, path* p) {
  auto* pts = static_cast<Point*>(regloc(ge, p->pts, sizeof(Point) * 5));
  if (!pts) return;
  const Extent& e = t->extent;
  pts[0] = {e.left, e.top};
  pts[1] = {e.right, e.top};
  pts[2] = {e.right, e.bottom};
  pts[3] = {e.left, e.bottom};
  pts[4] = pts[0];
  p->pts = pts;
  p->npts = 5;
  gfree(ge, p->ctl);
  p->ctl = nullptr;
  p->nctl = 0;
}

// Needs five points, the last equal to the first. Accepts both directions, with the first edge
// horizontal or vertical; a rectangle turned by another angle gives 0.
int isRectForm(GE*, const Point* P) {
  if (!same(P[4], P[0])) return 0;
  const bool a = P[0].x == P[3].x && P[1].x == P[2].x && P[0].y == P[1].y && P[3].y == P[2].y;
  const bool b = P[0].x == P[1].x && P[3].x == P[2].x && P[0].y == P[3].y && P[1].y == P[2].y;
  return a || b;
}

// Returns 1 if the thing is a polyline afterwards. A fixed thing is refused, though one that
// already is a polyline is accepted before that test.
int thingToPoly(GE* ge, thing* t) {
  if (!t) return 0;
  if (t->kind == POLYLINE) return 1;
  if (t->flags[0] & F0_FIXED) return 0;
  switch (t->kind) {
    case STROKE:
    case LINE: break;
    case RECTANGLE: {
      const auto* r = static_cast<const RectData*>(t->data);
      // A polyline has no attached text: a shape carrying one stays a shape, so that
      // its text is neither lost nor left owned by nothing.
      if (!hasCorners(t) || !r || r->textBox) return 0;
      // With sharp corners the stored path is already the outline and can stay.
      if (r->radiusX || r->radiusY) {
        path chain;
        rectChain(ge, t->paths[0].pts, r, &chain);
        replaceFirstPath(ge, t, &chain);
      }
      break;
    }
    case ELLIPSE: {
      if (!hasCorners(t) || !t->data || static_cast<const EllData*>(t->data)->textBox) return 0;
      path chain;
      // Built from the corners still held in the first path, which the next line frees.
      ellChain(ge, t, &chain);
      replaceFirstPath(ge, t, &chain);
      break;
    }
    default: return 0;
  }
  t->kind = POLYLINE;
  return 1;
}

// The arrays in `out` are new and belong to the caller. A result of 1 can still come with an empty
// path, when the thing has none.
int extractPath(GE* ge, const thing* t, path* out) {
  *out = {0, 0, nullptr, nullptr};
  if (!t) return 0;
  const bool hasPath = t->paths && t->npaths > 0;
  switch (t->kind) {
    case POLYLINE:
    case STROKE:
    case LINE:
      if (hasPath) copyPath(ge, &t->paths[0], out);
      return 1;
    case RECTANGLE: {
      const auto* r = static_cast<const RectData*>(t->data);
      if (!hasCorners(t)) return 0;
      if (r && (r->radiusX || r->radiusY))
        rectChain(ge, t->paths[0].pts, r, out);
      else
        copyPath(ge, &t->paths[0], out);
      return 1;
    }
    case ELLIPSE:
      if (!hasCorners(t) || !t->data) return 0;
      ellChain(ge, t, out);
      return 1;
    case IMAGE:
      if (hasPath)
        copyPath(ge, &t->paths[0], out);
      else if (t->data)
        copyPath(ge, &static_cast<const ImageData*>(t->data)->corners, out);
      return 1;
    case TEXTBOX:
    case STXTBOX:
      if (hasPath) {
        copyPath(ge, &t->paths[0], out);
      } else {
        // Without a path of its own a text box is given by two opposite corners, not a closed
        // outline.
        newPath(ge, 2, 0, out);
        out->pts[0] = {t->extent.left, t->extent.top};
        out->pts[1] = {t->extent.right, t->extent.bottom};
      }
      return 1;
    default: return 0;
  }
}

void addCurveToThing(GE* ge, thing* t) {
  if (!t || !t->paths) return;
  for (int k = 0; k < t->npaths; k++) {
    path& p = t->paths[k];
    gfree(ge, p.ctl);
    p.ctl = nullptr;
    p.nctl = 0;
    // Two control points per segment. A path of two points or fewer is skipped and stays straight,
    // having no inner point to bend round.
    const int nctl = 2 * p.npts - 2;
    if (nctl <= 2) continue;
    p.ctl = static_cast<Point*>(gloc(ge, sizeof(Point) * size_t(nctl)));
    if (!p.ctl) continue;
    p.nctl = nctl;
    const Point* P = p.pts;
    for (int j = 1; j < p.npts - 1; j++) {
      // The arms lie parallel to the line between the two neighbours, a fifth of its length each
      // way. For (0,0), (100,50), (200,0), the middle point gets (60,50) before it and (140,50)
      // after it.
      const Point c{int32_t((int64_t(P[j - 1].x) - P[j + 1].x) / 5), int32_t((int64_t(P[j - 1].y) - P[j + 1].y) / 5)};
      p.ctl[2 * j - 1] = add(P[j], c);
      p.ctl[2 * j] = sub(P[j], c);
    }
    const Point last = P[p.npts - 1];
    // In a closed path the shared end is treated as an inner point, with the second and the last
    // but one as neighbours, so the join is smooth.
    if (same(last, P[0])) {
      const Point e{int32_t((int64_t(P[1].x) - P[p.npts - 2].x) / 5), int32_t((int64_t(P[1].y) - P[p.npts - 2].y) / 5)};
      p.ctl[0] = add(P[0], e);
      p.ctl[nctl - 1] = sub(P[0], e);
    } else {
      // An open end has one neighbour, so its arm goes three fifths of the way to the nearest
      // inner control point. In the example above, the first arm ends at (36,30) and the last at
      // (164,30). The loop must have set the inner ones already.
      const Point d0 = sub(P[0], p.ctl[1]), d1 = sub(p.ctl[nctl - 2], last);
      p.ctl[0] = sub(P[0], {int32_t(int64_t(d0.x) * 3 / 5), int32_t(int64_t(d0.y) * 3 / 5)});
      p.ctl[nctl - 1] = add(last, {int32_t(int64_t(d1.x) * 3 / 5), int32_t(int64_t(d1.y) * 3 / 5)});
    }
  }
}

void removeCurveFromThing(GE* ge, thing* t) {
  if (!t || !t->paths) return;
  for (int k = 0; k < t->npaths; k++) {
    path& p = t->paths[k];
    if (!p.nctl && !p.ctl) continue;
    gfree(ge, p.ctl);
    p.ctl = nullptr;
    p.nctl = 0;
  }
}

// --- Arrowheads and markers ---------------------------------------------------------

int gsetArrowSize(GE*, int w) {
  const int64_t t = w > 1 ? int64_t(w) - 1 : w;
  const int64_t n = int64_t(double(t) * 75 / 1000);
  return n > 0 ? int(28 * n + 180) : 180;
}

void mrkrSize(GE*, int m, int* width, int* height) {
  if (m < 0) m = 0;
  *width = 6 * m + 12;
  *height = 7 * m + 14;
}

// Length of (a, b) as a whole number, from an integer square root with three Newton steps.
int pythag(GE*, int a, int b) {
  if (a == 0 && b == 0) return 0;
  const uint64_t wide = uint64_t(int64_t(a) * a) + uint64_t(int64_t(b) * b);
  // Beyond 32 bits the Newton steps below would start from a wrapped square (and
  // never leave the loop for one that wraps to 0).
  if (wide > UINT32_MAX) return int(std::min(std::sqrt(double(wide)), double(INT32_MAX)));
  const uint32_t v = uint32_t(wide);
  int k = 0;
  // Counts the empty bit pairs at the top of v to get a first guess. For 3 and 4, v is 25, k is 13
  // and the guess is 8, which the steps below bring to 5. The loop ends because v is not 0 here.
  for (uint32_t mask = 0xC0000000u; mask && !(v & mask); mask |= mask >> 2) k++;
  uint32_t g = 65536u >> k;
  for (int i = 0; i < 3 && g; i++) g = (g + v / g) >> 1;
  return int(g);
}

// Returns the arrow word, or 0 with `ref` untouched if there is no arrow or no point lies far
// enough from the tip.
int gCalcArrow1(GE* ge, const path* p, const thing* t, ArrowRef* ref) {
  const int word = t->attr.w[TA_L_ARROW];
  if (!word || !p || p->npts < 2) return 0;
  const Point tip = p->pts[0];
  // On a curve the nearest control point gives the direction in which the line leaves the tip, so
  // it is tried before the points.
  if (p->nctl > 0 && farEnough(tip, p->ctl[0])) return setRef(ge, tip, p->ctl[0], word, ref);
  for (int i = 1; i < p->npts; i++)
    if (farEnough(tip, p->pts[i])) return setRef(ge, tip, p->pts[i], word, ref);
  return 0;
}

// The same search from the other end: last control point first, then the points backwards.
int gCalcArrow2(GE* ge, const path* p, const thing* t, ArrowRef* ref) {
  const int word = t->attr.w[TA_R_ARROW];
  if (!word || !p || p->npts < 2) return 0;
  const Point tip = p->pts[p->npts - 1];
  if (p->nctl > 0 && farEnough(tip, p->ctl[p->nctl - 1])) return setRef(ge, tip, p->ctl[p->nctl - 1], word, ref);
  for (int i = p->npts - 2; i >= 0; i--)
    if (farEnough(tip, p->pts[i])) return setRef(ge, tip, p->pts[i], word, ref);
  return 0;
}

// The arrays of outline[0] must hold 8 points and 8 control points, and those of outline[1] 2
// points. An unknown style or a length below 1, by which the code divides, gives empty outlines.
void gCreateArrowPath(GE* ge, const ArrowRef* r, int sizeX, int sizeY, int style, path* outline) {
  outline[0].npts = outline[0].nctl = outline[1].npts = outline[1].nctl = 0;
  if (r->len < 1 || style < 0 || style > 11) return;
  // (A, B) is the arrow from base to tip, scaled to its size; (bx, by) below is the middle of the
  // base.
  const int64_t A = int64_t(sizeX) * r->dx / r->len, B = int64_t(sizeY) * r->dy / r->len;
  const int32_t x = r->x, y = r->y;
  const int32_t bx = int32_t(x - A), by = int32_t(y - B);
  const double K = (style == 1 || style == 3 || style == 6 || style == 7) ? 0.3125 : 0.25;
  // (-m, o) is (A, B) turned by a right angle and shortened, giving the half width of the head.
  // For size 180 pointing along x, style 0 has o = 45 and m = 0, so the base corners lie 45 above
  // and below.
  const int32_t o = toCoord(K * double(A)), m = toCoord(K * double(B));
  path& h = outline[0];
  const auto put = [&](path& p, int64_t px, int64_t py) { p.pts[p.npts++] = {int32_t(px), int32_t(py)}; };
  switch (style) {
    case 0: case 2: case 4: case 5:
      put(h, int64_t(bx) - m, int64_t(by) + o);
      put(h, x, y);
      put(h, int64_t(bx) + m, int64_t(by) - o);
      put(h, int64_t(bx) - m, int64_t(by) + o);
      break;
    case 1: case 3: case 6: case 7:
      put(h, int64_t(bx) - m, int64_t(by) + o);
      put(h, x, y);
      put(h, int64_t(bx) + m, int64_t(by) - o);
      // The notch: the base's middle is moved towards the tip by three quarters of the half width.
      // With o = 56 that is 42.
      put(h, int64_t(bx) + ((3 * int64_t(o)) >> 2), int64_t(by) + ((3 * int64_t(m)) >> 2));
      put(h, int64_t(bx) - m, int64_t(by) + o);
      break;
    case 8: case 9: {
      const Point q1{int32_t(int64_t(bx) - m + ((3 * int64_t(o)) >> 2)), int32_t(int64_t(by) + o + ((3 * int64_t(m)) >> 2))};
      const Point q5{int32_t(int64_t(bx) + m + ((3 * int64_t(o)) >> 2)), int32_t(int64_t(by) - o + ((3 * int64_t(m)) >> 2))};
      // Shifting the two swept-back base corners by D, the whole arrow length, gives the matching
      // corners beside the tip.
      const Point D{int32_t(int64_t(x) - bx), int32_t(int64_t(y) - by)};
      const Point seq[7] = {{bx, by}, q1, add(q1, D), {x, y}, add(q5, D), q5, {bx, by}};
      for (const Point& p : seq) h.pts[h.npts++] = p;
      break;
    }
    default: {
      const int64_t ha = A / 2, hb = B / 2;
      const double cx = double(bx + ha), cy = double(by + hb);
      // The corners lie 1.4 half-lengths from the centre, so the square's half side is 1.4 /
      // 1.414, about 0.99 of a half-length. The circle in it thus nearly fills the space from base
      // to tip.
      const Point c[5] = {{toCoord(cx - 1.4 * ha), toCoord(cy - 1.4 * hb)},
                          {toCoord(cx + 1.4 * hb), toCoord(cy - 1.4 * ha)},
                          {toCoord(cx + 1.4 * ha), toCoord(cy + 1.4 * hb)},
                          {toCoord(cx - 1.4 * hb), toCoord(cy + 1.4 * ha)},
                          {toCoord(cx - 1.4 * ha), toCoord(cy - 1.4 * hb)}};
      ellToPath(ge, c, 0, 3600, 0, &h);
      break;
    }
  }
  // These styles also get a bar across the tip, as wide as the head, kept in the second outline.
  if (style >= 4 && style <= 7) {
    put(outline[1], int64_t(x) - m, int64_t(y) + o);
    put(outline[1], int64_t(x) + m, int64_t(y) - o);
  }
}

void gGetArrowSize(GE* ge, const thing* t, Extent* startBox, Extent* endBox) {
  if (!t->paths || t->npaths < 1 || t->paths[0].npts < 1) return;
  const path* p = &t->paths[0];
  const int size = gsetArrowSize(ge, std::max(t->attr.w[TA_THICKNESS], 1));
  // With a clip outline, the boxes start at that outline's first and last points; the arrows
  // themselves are still placed by the path.
  const path* seed = (t->clip && t->clip->paths && t->clip->npaths > 0 && t->clip->paths[0].npts > 0) ? &t->clip->paths[0] : p;
  const Point first = seed->pts[0], last = seed->pts[seed->npts - 1];
  *startBox = {first.x, first.y, first.x, first.y};
  *endBox = {last.x, last.y, last.x, last.y};
  ArrowRef ref;
  // The word is one more than the style, leaving 0 free to mean no arrow.
  if (int s = gCalcArrow1(ge, p, t, &ref)) arrowBox(ge, &ref, size, s - 1, startBox);
  if (int s = gCalcArrow2(ge, p, t, &ref)) arrowBox(ge, &ref, size, s - 1, endBox);
}

// Unlike ellChain, this leaves a filled arc open, passing 0 for `close`. The arrays in `out` are
// newly allocated; missing data or corners give an empty path.
void getEllPath(GE* ge, const thing* t, path* out) {
  *out = path{};
  const auto* e = static_cast<const EllData*>(t->data);
  if (!e || t->npaths < 1 || !t->paths || t->paths[0].npts < 5) return;
  if (e->sides >= 1) {
    out->pts = static_cast<Point*>(gloc(ge, sizeof(Point) * size_t(e->sides + 1)));
    if (out->pts) rpolyToPath(ge, t->paths[0].pts, e->startAngle, e->sides, out);
    return;
  }
  Point pts[16], ctl[16];
  path pairs{0, 0, pts, ctl};
  ellToPath(ge, t->paths[0].pts, e->startAngle, e->endAngle, 0, &pairs);
  pairsToChain(ge, &pairs, out);
}

// The Bernstein weight: n over i, times t to the i, times (1 - t) to the n - i. The first two
// loops form n over i: for i = 1 and n = 3, 2 * 3 / 2 = 3, so t = 0.5 gives 0.375.
long double blendingFunc(GE*, int i, int n, long double t) {
  if (i < 0 || i > n) return 0;
  long double weight = 1;
  for (int k = i + 1; k <= n; k++) weight *= k;
  for (int k = 2; k <= n - i; k++) weight /= k;
  for (int k = 0; k < i; k++) weight *= t;
  for (int k = 0; k < n - i; k++) weight *= 1 - t;
  return weight;
}

// Writes 26 points, so `out` must have that many places. The last is copied from the end point, so
// it is exact and free of rounding.
void bezierToCurve(GE* ge, const Point* c, Point* out) {
  for (int i = 0; i < 25; i++) {
    const long double t = (long double)i / 25;
    long double x = 0, y = 0;
    for (int j = 0; j < 4; j++) {
      const long double w = blendingFunc(ge, j, 3, t);
      x += w * c[j].x, y += w * c[j].y;
    }
    out[i] = {toCoord(x), toCoord(y)};
  }
  out[25] = c[3];
}

// The cross product of the vector from (xp, yp) to (x, y) with (dx, dy), divided by the vector's
// length; its sign tells the side. (3, 4) from the origin with (10, 0) gives -40 / 5 = -8. Equal
// points give 0 and not a division by zero.
double getInflectionVal(GE*, int32_t x, int32_t y, int32_t xp, int32_t yp, int32_t dx, int32_t dy) {
  const double ux = double(x) - xp, uy = double(y) - yp;
  const double length = std::sqrt(ux * ux + uy * uy);
  return length == 0 ? 0 : (ux * dy - uy * dx) / length;
}
