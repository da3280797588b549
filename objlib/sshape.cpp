// Auto-shape outlines: the box of a RECTANGLE is mapped into the frame in which it
// is an upright rectangle, the row of its shape type builds the sub-paths and the
// text rectangle there, and everything is mapped back. Reals become coordinates by
// truncation toward zero, in extended precision where the rows say trunc(...).
// Then the text rectangles of ellipses and the placing of a shape's text box in its
// rectangle, and the wedge and cloud callouts, whose outlines depend on the tip.
#include "sshape.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "cvt_text.h"
#include "gedoc.h"
#include "cvtview.h"
#include "kvfont.h"

namespace {

using real = long double;

constexpr real kPi = 3.14159265358979323846264338327950288L;

const RectData* rectData(const thing* t) {
  return t && t->kind == RECTANGLE ? static_cast<const RectData*>(t->data) : nullptr;
}

int32_t adjust(const thing* t, int k) {
  const RectData* r = rectData(t);
  return r ? r->shape[k] : 0;
}

bool hasBox(const thing* t) { return t->paths && t->npaths > 0 && t->paths[0].npts >= 4 && t->paths[0].pts; }

TextboxData* textBoxData(thing* box) { return box ? static_cast<TextboxData*>(box->data) : nullptr; }

int32_t absDiff(int32_t a, int32_t b) { return int32_t(std::llabs(int64_t(a) - b)); }

// A transform made ready for mapping many points. When both coefficients of a
// coordinate are multiples of 2^-22 below 2^8 in magnitude (upright, mirrored and
// right-angle boxes, the unsheared side of sheared ones), each extended-precision
// product and sum of that coordinate is an integer of fewer than 64 bits times
// 2^-22, so it is exact, and integer arithmetic on those integers gives the same
// truncated coordinate. Other coordinates are summed in doubles, and in extended
// precision only where the two could truncate differently.
class PointMap {
 public:
  // The identity.
  PointMap() : x_(kX), y_(kY), kind_(kSame) {}
  // How a coordinate is made: from x or y, perhaps negated, or mixed from both.
  enum Unit : unsigned char { kMixed, kX, kY, kMinusX, kMinusY };
  // Each coordinate taken from x or y, perhaps negated.
  PointMap(Unit x, Unit y) : x_(x), y_(y) { choose(); }
  // (x + y shear, y), or (x + y shear, -y) when mirrored.
  static PointMap sheared(double shear, bool mirrored = false) {
    return PointMap(Row(1, shear, 0), Row(mirrored ? kMinusY : kY));
  }
  explicit PointMap(const ShapeTransform& t) : x_(t.xx, t.xy, t.xOffset), y_(t.yx, t.yy, t.yOffset) { choose(); }
  void apply(int32_t* x, int32_t* y) const {
    const int32_t ix = *x, iy = *y;
    *x = x_.at(ix, iy);
    *y = y_.at(ix, iy);
  }
  // The loop chosen for the map; tested in turn rather than called through a
  // pointer, as boxes of every kind come mixed.
  void apply(Point* p, int n) const {
    if (kind_ == kSame) return;  // an upright box's frame is the box itself
    if (kind_ == kTurned) {
      // A right-angle map takes each coordinate from the other or itself, perhaps
      // negated (in unsigned arithmetic, so that the most negative value stays
      // itself, as toCoord gives it).
      for (int k = 0; k < n; k++) {
        const uint32_t x = uint32_t(swap_ ? p[k].y : p[k].x), y = uint32_t(swap_ ? p[k].x : p[k].y);
        p[k] = {int32_t((x ^ minusX_) - minusX_), int32_t((y ^ minusY_) - minusY_)};
      }
      return;
    }
    // A box sheared along its top edge keeps one coordinate and sums the other.
    if (kind_ == kMovedX) return each<&Row::moved, &Point::x>(x_, p, n);
    if (kind_ == kSummedX) return each<&Row::summed, &Point::x>(x_, p, n);
    if (kind_ == kExactX) return each<&Row::exactSum, &Point::x>(x_, p, n);
    if (kind_ == kSummedY) return each<&Row::summed, &Point::y>(y_, p, n);
    if (kind_ == kExactY) return each<&Row::exactSum, &Point::y>(y_, p, n);
    for (int k = 0; k < n; k++) apply(&p[k].x, &p[k].y);
  }
  // The two corners (left, top) and (right, bottom), each as one point.
  void apply(Extent* e) const {
    if (kind_ == kSame) return;
    Point c[2] = {{e->left, e->top}, {e->right, e->bottom}};
    apply(c, 2);
    *e = {c[0].x, c[0].y, c[1].x, c[1].y};
  }

 private:
  struct Row;
  // One coordinate of every point summed by the row.
  template <int32_t (Row::*sum)(int32_t, int32_t) const, int32_t Point::*to>
  static void each(const Row& row, Point* p, int n) {
    for (int k = 0; k < n; k++) p[k].*to = (row.*sum)(p[k].x, p[k].y);
  }
  PointMap(const Row& x, const Row& y) : x_(x), y_(y) { choose(); }
  // How a list of points is mapped, chosen once for the map.
  void choose() {
    const auto from = [](Unit u, bool* fromY, bool* minus) {
      *fromY = u == kY || u == kMinusY, *minus = u == kMinusX || u == kMinusY;
      return u != kMixed;
    };
    bool xFromY, xMinus, yFromY, yMinus;
    if (x_.unit == kX && y_.unit == kY)
      kind_ = kSame;
    else if (from(x_.unit, &xFromY, &xMinus) && from(y_.unit, &yFromY, &yMinus) && xFromY != yFromY) {
      kind_ = kTurned;
      swap_ = xFromY;
      minusX_ = xMinus ? ~0u : 0u, minusY_ = yMinus ? ~0u : 0u;
    } else if (y_.unit == kY)
      kind_ = x_.exact ? kExactX : x_.a == 1 && x_.offset == 0 ? kMovedX : kSummedX;
    else if (x_.unit == kX)
      kind_ = y_.exact ? kExactY : kSummedY;
    else
      kind_ = kEach;
  }
  // -v, the most negative value staying itself (as toCoord gives it).
  static int32_t negated(int32_t v) { return int32_t(0u - uint32_t(v)); }
  static constexpr int64_t kUnit = int64_t(1) << 22;
  static constexpr double kLimit = double(int64_t(1) << 30);
  // One coordinate of the map: x a + y b + offset, truncated.
  struct Row {
    double a, b;
    int32_t offset;
    bool exact;
    int64_t n[2];  // a and b times 2^22, when exact
    Unit unit;
    // The coordinate x or y, perhaps negated.
    explicit Row(Unit u)
        : a(u == kX ? 1 : u == kMinusX ? -1 : 0),
          b(u == kY ? 1 : u == kMinusY ? -1 : 0),
          offset(0),
          exact(true),
          n{int64_t(a) * kUnit, int64_t(b) * kUnit},
          unit(u) {}
    Row(double ca, double cb, int32_t off) : a(ca), b(cb), offset(off) {
      // A coefficient is tested as a multiple of 2^-22; 0 and ±1 are such multiples.
      const auto fits = [](double c, int64_t* m) {
        const double v = c * kUnit;
        const bool inRange = std::fabs(v) < kLimit;  // not for a NaN
        *m = int64_t(inRange ? v : 0.0);
        return inRange & (double(*m) == v);
      };
      int64_t m0, m1;
      exact = fits(a, &m0) & fits(b, &m1);
      n[0] = exact ? m0 : 0, n[1] = exact ? m1 : 0;
      // One coefficient ±1 and the other 0: the coordinate is the other or itself,
      // perhaps negated. Worked out without branches, as boxes of every kind come
      // mixed.
      const bool fromY = n[0] == 0, one = (n[0] == 0) != (n[1] == 0);
      const int64_t k = n[0] + n[1];
      const bool unitRow = exact & (offset == 0) & one & ((k == kUnit) | (k == -kUnit));
      unit = unitRow ? Unit(1 + int(fromY) + 2 * int(k < 0)) : kMixed;
    }
    int32_t at(int32_t x, int32_t y) const {
      // A coordinate that is the other or its negative, as turned boxes have.
      switch (unit) {
        case kX: return x;
        case kY: return y;
        case kMinusX: return negated(x);
        case kMinusY: return negated(y);
        default: break;
      }
      return exact ? exactSum(x, y) : summed(x, y);
    }
    // The sum in integers of 2^-22.
    int32_t exactSum(int32_t x, int32_t y) const {
      const int64_t v = (n[0] * x + n[1] * y + int64_t(offset) * kUnit) / kUnit;
      // A truncated coordinate outside the 32-bit range is what toCoord gives there.
      return v >= INT32_MIN && v <= INT32_MAX ? int32_t(v) : INT32_MIN;
    }
    // summed for a row x + y b: the same doubles, without the product by 1 and the
    // offset of 0.
    int32_t moved(int32_t x, int32_t y) const {
      const double p = x, q = y * b;
      int32_t v;
      if (sshapeTrunc(p + q, sshapeBound(std::fabs(p) + std::fabs(q)), &v)) return v;
      return toCoord(real(x) + real(y) * b);
    }
    // The sum in doubles: three roundings there, and in extended reals.
    int32_t summed(int32_t x, int32_t y) const {
      const double p = x * a, q = y * b;
      int32_t v;
      if (sshapeTrunc(p + q + offset, sshapeBound(std::fabs(p) + std::fabs(q) + std::fabs(double(offset))), &v)) return v;
      return toCoord(real(x) * a + real(y) * b + offset);
    }
  };
  Row x_, y_;
  enum Kind : unsigned char { kSame, kTurned, kMovedX, kSummedX, kExactX, kSummedY, kExactY, kEach } kind_;
  bool swap_ = false;
  uint32_t minusX_ = 0, minusY_ = 0;
};

// An edge's difference at scale 1, as toCoord gives it.
int32_t unitEdge(int64_t d) { return d >= INT32_MIN && d <= INT32_MAX ? int32_t(d) : INT32_MIN; }

// The five corners of a box at scale 1 (the first again at the end) mapped into its
// frame, and the map back.
PointMap frameOf(const path* box, Point* P) {
  for (int i = 0; i < 4; i++) P[i] = box->pts[i];
  P[4] = P[0];
  const int32_t e1x = unitEdge(int64_t(P[1].x) - P[0].x), e1y = unitEdge(int64_t(P[1].y) - P[0].y);
  // A box whose edges run along the axes has the terms sine 0 and cosine ±1, or
  // sine ±1 and cosine 0, and a shear of 0 or -0: every coefficient of both maps is
  // 0 or ±1, and each coordinate is the other or itself, perhaps negated, with
  // nothing to work out. A box with a top edge rightward along the x axis, or of
  // length 0, is its own frame.
  // A mirrored box (its left edge on the other side of its top edge) has a mirrored
  // frame: y is negated after the turn, and before it on the way back.
  if (e1y == 0 && (e1x == 0 || P[3].x == P[0].x)) {
    const int64_t e3y = int64_t(P[3].y) - P[0].y;
    if (e1x == 0 || (e1x > 0 && e3y >= 0)) return PointMap();
    // The top edge leftward: a half turn both ways; mirrored, x negated both ways.
    // The top edge rightward and mirrored: y negated both ways.
    const PointMap map = e1x > 0 ? PointMap(PointMap::kX, PointMap::kMinusY)
                         : e3y > 0 ? PointMap(PointMap::kMinusX, PointMap::kY)
                                   : PointMap(PointMap::kMinusX, PointMap::kMinusY);
    map.apply(P, 5);
    return map;
  }
  if (e1x == 0 && P[3].y == P[0].y) {
    // A quarter turn: (x, y) to (y, -x) and back to (-y, x) for a top edge
    // downward, the other way for one upward. Mirrored, x and y change places
    // both ways, negated for a top edge upward.
    const bool down = e1y > 0;
    const int64_t e3x = int64_t(P[3].x) - P[0].x;
    if (down ? e3x > 0 : e3x < 0) {
      const PointMap swap(down ? PointMap::kY : PointMap::kMinusY, down ? PointMap::kX : PointMap::kMinusX);
      swap.apply(P, 5);
      return swap;
    }
    PointMap(down ? PointMap::kY : PointMap::kMinusY, down ? PointMap::kMinusX : PointMap::kX).apply(P, 5);
    return PointMap(down ? PointMap::kMinusY : PointMap::kY, down ? PointMap::kX : PointMap::kMinusX);
  }
  if (e1y == 0 && e1x > 0) {
    // The top edge rightward along the x axis and the left edge leaning: sine 0,
    // cosine 1 and the shear e3.x / e3.y (0 for a box of no height), by which x
    // moves with y both ways while y stays. Mirrored (the left edge upward), y is
    // negated too, and the map is its own inverse.
    const int32_t e3x = unitEdge(int64_t(P[3].x) - P[0].x), e3y = unitEdge(int64_t(P[3].y) - P[0].y);
    const double shear = e3y == 0 ? 0.0 : double(real(e3x) / e3y);
    if (e3y < 0) {
      const PointMap map = PointMap::sheared(0.0 - shear, true);
      map.apply(P, 5);
      return map;
    }
    PointMap::sheared(0.0 - shear).apply(P, 5);
    return PointMap::sheared(shear);
  }
  ShapeTransform inverse{}, forward{};
  inverse.xScale = inverse.yScale = forward.xScale = forward.yScale = 1.0;
  sshape_extract_trans(box, 0, 0, &inverse, &forward);
  PointMap(inverse).apply(P, 5);
  return PointMap(forward);
}

// --- Rows defined with the framework and the callouts ----------------------------

void boxRow(ShapeFrame& f, ShapePath* out) {
  path* p = sshapePaths(f.ge, out, &out->paths, 1);
  if (!p) return;
  const Point pts[5] = {{f.L, f.T}, {f.R, f.T}, {f.R, f.B}, {f.L, f.B}, {f.L, f.T}};
  sshapePoly(f.ge, p, pts, 5);
}

// The text rectangle inset by a fraction of the box on every side; the bottom is
// that of the (possibly shortened) body.
Extent insetText(const ShapeFrame& f, double k) {
  return {sshapeOffset(f.L, f.W, k, 1), sshapeOffset(f.T, f.H, k, 1), sshapeOffset(f.R, f.W, k, -1),
          sshapeOffset(f.P[2].y, f.H, k, -1)};
}

void rectCalloutRow(ShapeFrame& f, ShapePath* out) { getRectCalloutPath(f.ge, f.t, f.P, out, &out->paths); }

void roundCalloutRow(ShapeFrame& f, ShapePath* out) {
  getRRectCalloutPath(f.ge, f.t, f.P, out, &out->paths);
  out->text = insetText(f, 0.0625);
}

void ovalCalloutRow(ShapeFrame& f, ShapePath* out) {
  getOvalCalloutPath(f.ge, f.t, f.P, out, &out->paths);
  out->text = insetText(f, 0.125);
}

// The shape table. Types 1 to 203 are the drawing format's shape types plus one;
// a type listed nowhere here draws nothing and keeps the default text rectangle.
constexpr ShapeRowEntry kRows[] = {
    {0, boxRow},
    {110, boxRow},
    {203, boxRow},
    {18, roundCalloutRow},
    {62, rectCalloutRow},
    {63, roundCalloutRow},
    {64, ovalCalloutRow},
};

// --- Callout helpers ----------------------------------------------------------------

// The tip from the adjust values, in 1/21600 of the box from its top-left corner.
// trunc(n / 21600 + base) as the extended reals give it. Below 2^50 the quotient
// is at least 1/21600 from any integer it is not, and the reals stray by less than
// 2^-27, so integer division truncates alike.
int32_t fractionFrom(int64_t n, int32_t base) {
  if (n <= -(int64_t(1) << 50) || n >= int64_t(1) << 50) return toCoord(real(n) / 21600 + base);
  const int64_t v = (int64_t(base) * 21600 + n) / 21600;
  return v >= INT32_MIN && v <= INT32_MAX ? int32_t(v) : INT32_MIN;
}

Point calloutTip(const Point* P, int32_t ax, int32_t ay, int64_t H) {
  const int64_t W = int64_t(P[1].x) - P[0].x;
  return {fractionFrom(W * ax, P[0].x), fractionFrom(H * ay, P[0].y)};
}

// The three points of the wedge of a region: its two base points on the side the
// region belongs to, with the tip between them, in outline order. n and f are the
// near and far base offsets on the top and bottom sides, sn and sf on the others.
void wedgePoints(const Point* P, int region, Point tip, int32_t n, int32_t f, int32_t sn, int32_t sf, Point* w) {
  const int32_t L = P[0].x, R = P[1].x, T = P[0].y, B = P[3].y, top = P[1].y, bottom = P[3].y;
  const auto at = [](int64_t x, int64_t y) { return Point{int32_t(x), int32_t(y)}; };
  switch (region) {
    case 0: w[0] = at(int64_t(L) + n, top), w[2] = at(int64_t(L) + f, top); break;
    case 1: w[0] = at(int64_t(R) - f, top), w[2] = at(int64_t(R) - n, top); break;
    case 2: w[0] = at(R, int64_t(T) + sn), w[2] = at(R, int64_t(T) + sf); break;
    case 3: w[0] = at(R, int64_t(B) - sf), w[2] = at(R, int64_t(B) - sn); break;
    case 4: w[0] = at(int64_t(R) - n, bottom), w[2] = at(int64_t(R) - f, bottom); break;
    case 5: w[0] = at(int64_t(L) + f, bottom), w[2] = at(int64_t(L) + n, bottom); break;
    case 6: w[0] = at(L, int64_t(B) - sn), w[2] = at(L, int64_t(B) - sf); break;
    default: w[0] = at(L, int64_t(T) + sf), w[2] = at(L, int64_t(T) + sn); break;
  }
  w[1] = tip;
}

// An outline built point by point; a straight segment's control points are its own
// ends, a corner curve's the corner it rounds and its end.
struct Outline {
  Point pts[12];
  Point ctl[22];
  int np = 0, nc = 0;
  void start(Point p) { pts[np++] = p; }
  void line(Point p) {
    ctl[nc++] = pts[np - 1];
    ctl[nc++] = p;
    pts[np++] = p;
  }
  void curve(Point corner, Point p) {
    ctl[nc++] = corner;
    ctl[nc++] = p;
    pts[np++] = p;
  }
  void wedge(const Point* w) {
    for (int i = 0; i < 3; i++) line(w[i]);
  }
};

void storeOutline(GE* ge, const Outline& o, bool curved, ShapePath* sp, path** paths) {
  path* p = sshapePaths(ge, sp, paths, 1);
  if (!p) return;
  sshapePoly(ge, p, o.pts, o.np);
  if (!curved || !p->pts) return;
  p->ctl = static_cast<Point*>(gloc(ge, sizeof(Point) * size_t(o.nc)));
  if (!p->ctl) return;
  std::memcpy(p->ctl, o.ctl, sizeof(Point) * size_t(o.nc));
  p->nctl = o.nc;
}

// The slope of the line from the centre to the tip, negative when the tip is up and
// right of the centre or down and left of it (y grows downwards).
real tipSlope(Point tip, int32_t mx, int32_t my) {
  const real q = real(std::llabs(int64_t(tip.y) - my)) / real(std::llabs(int64_t(tip.x) - mx));
  const bool upRight = mx < tip.x && tip.y < my, downLeft = tip.x < mx && my < tip.y;
  return upRight || downLeft ? -q : q;
}

// The oval callout's gap, from + fromTurn and beta + toTurn truncated, beta being
// the tip's direction in tenths of a degree, taken in doubles: the slope, arc
// tangent and scaling stray from the true angle by some 2^-38 of a tenth of a
// degree even if the library's arc tangent is off by hundreds of units in the last
// place, and the extended reals by less; false when an integer lies within 2^-30
// of either sum, or for a tip on the vertical through the centre.
bool ovalGapInDoubles(Point tip, int32_t mx, int32_t my, int fromTurn, int toTurn, int32_t* from, int32_t* to) {
  if (tip.x == mx) return false;
  const double q = double(std::llabs(int64_t(tip.y) - my)) / double(std::llabs(int64_t(tip.x) - mx));
  const bool upRight = mx < tip.x && tip.y < my, downLeft = tip.x < mx && my < tip.y;
  const double beta = std::atan2(upRight || downLeft ? -q : q, 1.0) * 1800 / 3.14159265358979323846;
  return sshapeTrunc(beta + fromTurn, 0x1p-30, from) && sshapeTrunc(beta + toTurn, 0x1p-30, to);
}

// Whether a tip on the vertical through the centre lies on the side of the top
// edge (P0 to P1) rather than the bottom one; a box may be turned over in its frame.
bool onTopSide(Point tip, int32_t my, int64_t H) { return (int64_t(tip.y) - my) * H <= 0; }

void bubble(GE* ge, int32_t x0, int32_t y0, int32_t x1, int32_t y1, path* p) { sshapeArc(ge, x0, y0, x1, y1, 0, 3600, p); }

// A bubble of the given size centred on c: its box, as the cloud computes it.
Extent bubbleBox(Point c, int32_t w, int32_t h) {
  const int64_t x0 = int64_t(c.x) - w / 2, y0 = int64_t(c.y) - h / 2;
  return {int32_t(x0), int32_t(y0), int32_t(x0 + w), int32_t(y0 + h)};
}

}  // namespace

// --- The frame ------------------------------------------------------------------------

namespace {

// The y scale of a box without a reference height: -1 for a mirrored box (its left
// edge runs up from its top edge), whose frame then is mirrored too, so that the
// box stands upright in it with its top above its bottom and the shape comes out
// mirrored in the box rather than turned outside it; 1 otherwise. A box of no height
// across its top edge counts as unmirrored, as it counts as unsheared.
double mirrorScale(double S) { return S <= -0.01 ? -1.0 : 1.0; }

// The terms of a box at scale 1 whose top edge e1 runs along an axis, from its
// edges as toCoord gives them. The length is the edge's own, the sine and cosine
// are 0 and ±1, and so every sum and product below is exact in doubles as in
// extended reals; only the quotients are worked out in extended precision.
void axisTerms(double e1x, double e1y, double e3x, double e3y, int refWidth, int refHeight, ShapeTerms* o) {
  const double len = std::fabs(e1x) + std::fabs(e1y);
  if (len == 0) {
    *o = {0.0, 1.0, 0.0, 1.0, 1.0};
    return;
  }
  const double s = e1y / len, c = e1x / len;
  const double S = e3y * c - e3x * s, along = e3x * c + e3y * s;
  o->sine = s;
  o->cosine = c;
  o->shear = S > -0.01 && S < 0.01 ? 0.0 : along == 0 ? along / S : double(real(along) / S);
  o->xScale = refWidth ? double(real(len) / refWidth) : 1.0;
  o->yScale = refHeight ? double(real(S) / refHeight) : mirrorScale(S);
}

}  // namespace

void sshape_extract_terms(const path* box, double xScale, double yScale, int refWidth, int refHeight, ShapeTerms* o) {
  const Point P0 = box->pts[0], P1 = box->pts[1], P3 = box->pts[3];
  if (xScale == 1 && yScale == 1) {
    const int32_t e1x = unitEdge(int64_t(P1.x) - P0.x), e1y = unitEdge(int64_t(P1.y) - P0.y);
    if (e1x == 0 || e1y == 0) {
      axisTerms(e1x, e1y, unitEdge(int64_t(P3.x) - P0.x), unitEdge(int64_t(P3.y) - P0.y), refWidth, refHeight, o);
      return;
    }
  }
  const real e1x = toCoord(real(xScale) * (int64_t(P1.x) - P0.x)), e1y = toCoord(real(yScale) * (int64_t(P1.y) - P0.y));
  const real e3x = toCoord(real(xScale) * (int64_t(P3.x) - P0.x)), e3y = toCoord(real(yScale) * (int64_t(P3.y) - P0.y));
  const real len = std::sqrt(e1x * e1x + e1y * e1y);
  if (len == 0) {
    *o = {0.0, 1.0, 0.0, 1.0, 1.0};
    return;
  }
  const real s = e1y / len, c = e1x / len;
  const real S = e3y * c - e3x * s;
  o->sine = double(s);
  o->cosine = double(c);
  o->shear = S > -0.01L && S < 0.01L ? 0.0 : double((e3x * c + e3y * s) / S);
  o->xScale = refWidth ? double(len / refWidth) : 1.0;
  o->yScale = refHeight ? double(S / refHeight) : mirrorScale(double(S));
}

void sshape_extract_trans(const path* box, int refWidth, int refHeight, ShapeTransform* inv, ShapeTransform* fwd) {
  ShapeTerms k;
  sshape_extract_terms(box, inv->xScale, inv->yScale, refWidth, refHeight, &k);
  const double c = k.cosine, s = k.sine, h = k.shear, sx = k.xScale, sy = k.yScale;
  inv->xScale = sx;
  inv->yScale = sy;
  inv->xOffset = inv->yOffset = fwd->xOffset = fwd->yOffset = 0;
  // Dividing by a scale of 1 leaves the value as it is.
  const auto over = [](double v, double d) { return d == 1 ? v : d != 0 ? v / d : 0; };
  inv->xx = over(c + h * s, sx);
  inv->xy = over(s - h * c, sx);
  inv->yx = over(-s, sy);
  inv->yy = over(c, sy);
  fwd->xx = c * sx;
  fwd->xy = sy * (h * c - s);
  fwd->yx = s * sx;
  fwd->yy = sy * (h * s + c);
}

void do_sshape_transform(GE*, int32_t* x, int32_t* y, const ShapeTransform* t) { PointMap(*t).apply(x, y); }

// --- The shape table's building blocks ------------------------------------------------

ShapeRow sshapeRow(int type) {
  static const auto table = [] {
    std::array<ShapeRow, kLastShapeType + 1> rows{};
    auto take = [&rows](const ShapeRowEntry* list, int count) {
      for (int i = 0; i < count; ++i)
        if (list[i].type >= 0 && list[i].type <= kLastShapeType && !rows[size_t(list[i].type)])
          rows[size_t(list[i].type)] = list[i].row;
    };
    take(kRows, int(std::size(kRows)));
    const ShapeRowList basic = sshapeBasicRows(), symbols = sshapeSymbolRows();
    take(basic.rows, basic.count);
    take(symbols.rows, symbols.count);
    return rows;
  }();
  return type >= 0 && type <= kLastShapeType ? table[size_t(type)] : nullptr;
}

path* sshapePaths(GE* ge, ShapePath* out, path** where, int count) {
  auto* paths = static_cast<path*>(gloc(ge, sizeof(path) * size_t(count)));
  out->npaths = paths ? count : 0;
  *where = paths;
  if (paths)
    for (int i = 0; i < count; i++) paths[i] = {0, 0, nullptr, nullptr};
  return paths;
}

Point* sshapePolyStorage(GE* ge, path* p, int n) {
  *p = {0, 0, nullptr, nullptr};
  p->pts = static_cast<Point*>(gloc(ge, sizeof(Point) * size_t(n)));
  if (p->pts) p->npts = n;
  return p->pts;
}

void sshapePoly(GE* ge, path* p, const Point* pts, int n) {
  if (Point* to = sshapePolyStorage(ge, p, n)) std::memcpy(to, pts, sizeof(Point) * size_t(n));
}

void sshapeArc(GE* ge, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int s, int e, path* p) {
  const Point corners[5] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
  Point pts[14], ctl[14];
  path pairs{0, 0, pts, ctl};
  ellToPath(ge, corners, s, e, 0, &pairs);
  if (pairs.npts >= 2) {
    pairsToChain(ge, &pairs, p);
    return;
  }
  // The ellipse of a box with a side of length 0 has no segment: its arc is the
  // one point at the box's centre.
  const Point centre{int32_t((int64_t(x0) + x1) / 2), int32_t((int64_t(y0) + y1) / 2)};
  sshapePoly(ge, p, &centre, 1);
}

// --- The entry ----------------------------------------------------------------------

ShapePath* getAutoShapePath(GE* ge, thing* t, const uint8_t* flags, int mode) {
  auto* sp = static_cast<ShapePath*>(gloc(ge, sizeof(ShapePath)));
  if (!sp) return nullptr;
  *sp = {0, nullptr, {0, 0, 0, 0}};
  const RectData* rd = rectData(t);
  if (!rd || !hasBox(t)) return sp;
  const int32_t type = rd->shape[kShapeType];
  thing* textBox = rd->textBox;
  if (type == 0 && !textBox) return sp;

  if (mode != 0) {
    // A shape that fits its text keeps the height its text gave it: scale in x only.
    const int32_t savedHeight = ge->scaleToHeight;
    if (textBox && rd->shape[kShapeFitText]) ge->scaleToHeight = ge->scaleFromHeight;
    subScalePoly(ge, 1, &t->paths[0], mode, ge->scaleOffset);
    if (t->clip) subScaleClipMask(ge, t->clip, mode, ge->scaleOffset);
    ge->scaleToHeight = savedHeight;
    gResetCounter(ge);
    calcExtents(ge, t);
    if (TextboxData* tb = textBoxData(textBox)) tb->fieldWidth = int32_t(int64_t(t->extent.right) - t->extent.left);
    return sp;
  }

  if (flags && (*flags & F0_OUTLINE)) {
    gsetSysAttrs(ge);
    sp->paths = copyPaths(ge, 1, &t->paths[0]);
    sp->npaths = sp->paths ? 1 : 0;
    return sp;
  }

  // Every field is set below: clearing the record first would cost more than the
  // frame of a small shape.
  ShapeFrame f;
  f.ge = ge;
  f.t = t;
  f.type = type;
  const PointMap back = frameOf(&t->paths[0], f.P);
  f.L = f.P[0].x;
  f.T = f.P[0].y;
  f.R = f.P[2].x;
  f.B = f.P[2].y;
  f.W = absDiff(f.P[0].x, f.P[1].x);
  f.H = absDiff(f.P[1].y, f.P[2].y);
  f.CX = int32_t(f.L + int64_t(f.W / 2));
  f.CY = int32_t(f.T + int64_t(f.H / 2));
  f.a[0] = 0;
  std::memcpy(&f.a[1], &rd->shape[1], sizeof(int32_t) * 10);

  sp->text = {int32_t(int64_t(f.L) + 100), int32_t(int64_t(f.T) + 50), int32_t(int64_t(f.R) - 100),
              int32_t(int64_t(f.B) - 50)};
  if (ShapeRow row = sshapeRow(type)) row(f, sp);

  for (int i = 0; i < sp->npaths; i++) {
    path& p = sp->paths[i];
    back.apply(p.pts, p.npts);
    back.apply(p.ctl, p.nctl);
  }
  TextboxData* tb = textBoxData(textBox);
  if (tb && tb->fieldWidth != 0) tb->fieldWidth = absDiff(sp->text.left, sp->text.right);
  back.apply(&sp->text);
  return sp;
}

ShapePath* getShapeOutline(GE* ge, thing* t) {
  const bool framed = t && hasBox(t) && t->paths[0].npts >= 5;
  if (t && t->kind == RECTANGLE) {
    ShapePath* sp = getAutoShapePath(ge, t, t->flags, 0);
    if (!sp || sp->npaths > 0 || !framed) return sp;
    if (path* p = sshapePaths(ge, sp, &sp->paths, 1)) extractPath(ge, t, p);
    return sp;
  }
  auto* sp = static_cast<ShapePath*>(gloc(ge, sizeof(ShapePath)));
  if (!sp) return nullptr;
  *sp = {0, nullptr, {0, 0, 0, 0}};
  if (!framed || !t->data || (t->kind != ELLIPSE && t->kind != REGULAR_POLY)) return sp;
  if (path* p = sshapePaths(ge, sp, &sp->paths, 1)) ellChain(ge, t, p);
  getTextPosForEllipse(ge, t, &sp->text);
  return sp;
}

void freeShapePath(GE* ge, ShapePath* sp) {
  if (!sp) return;
  if (sp->npaths > 0) disposePaths(ge, sp->npaths, sp->paths);
  gfree(ge, sp);
}

void drawAsPolygon(GE* ge, const thing* t, const std::function<void(const thing*)>& draw) {
  if (!t) return;
  if (t->kind == RECTANGLE || t->kind == ELLIPSE || t->kind == REGULAR_POLY) {
    ShapePath* sp = getShapeOutline(ge, const_cast<thing*>(t));
    if (sp && sp->npaths > 0) {
      thing view = *t;
      view.kind = POLYLINE;
      view.data = nullptr;
      view.paths = sp->paths;
      view.npaths = sp->npaths;
      draw(&view);
    }
    freeShapePath(ge, sp);
    return;
  }
  thing* copy = tCopy(ge, t, 1, 0, 1, 0);
  if (!copy) return;
  if (thingToPoly(ge, copy)) draw(copy);
  disposeThing(ge, copy, 1);
}

// --- Text of shapes -------------------------------------------------------------------

void getTextPosForEllipse(GE*, thing* t, Extent* out) {
  *out = {0, 0, 0, 0};
  if (!t || (t->kind != ELLIPSE && t->kind != REGULAR_POLY) || !hasBox(t)) return;
  Point P[5];
  const PointMap back = frameOf(&t->paths[0], P);
  Extent r{P[0].x, P[0].y, P[2].x, P[2].y};
  const auto* e = static_cast<const EllData*>(t->data);
  if (TextboxData* tb = textBoxData(e ? e->textBox : nullptr)) tb->fieldWidth = absDiff(P[0].x, P[2].x);
  back.apply(&r);
  *out = r;
}

void set_sshape_text_extent(GE* ge, thing* box, const Extent* r) {
  TextboxData* d = textBoxData(box);
  if (!d || !r) return;
  box->extent = box->bounds = *r;
  Kvtext text;
  tInitTextEdit(ge, box, &text, 1, 0);
  int32_t b[4] = {0, 0, 0, 0};  // x, y, width, height of all the text
  if (char* err = getOverallBounder(&text, 0, -1, b)) freeErrString(err);
  // A box not laid out yet gets its frame now; that may move its extent.
  if (d->bounder.npts <= 6) snapshotTextBounder(ge, &text, box);
  kvtZoomBounder(&text, b);
  const int64_t w = absDiff(r->left, r->right), h = absDiff(r->top, r->bottom);
  const int64_t top = r->top, bottom = r->bottom, textW = b[2], textH = b[3];
  switch (d->vertPlacement) {
    case 1: box->extent.top = int32_t(top + h / 2 - textH / 2); break;
    case 2: box->extent.top = int32_t(bottom - textH); break;
    default:
      // At the top when the text fits with a tenth of the height to spare; a taller
      // text keeps the top its layout gave it.
      if (top + h / 10 + textH < bottom) box->extent.top = r->top;
      break;
  }
  switch (box->attr.w[TA_HOR_JUST]) {
    case 0: box->extent.left = r->left; break;
    case 1: box->extent.left = int32_t(r->left + w / 2 - textW / 2); break;
    case 2: box->extent.left = int32_t(int64_t(r->right) - textW); break;
    default: break;  // justified text keeps the left of its layout
  }
  dkvtext(&text);
}

thing* shapeTextBox(const thing* t) {
  if (!t || !t->data) return nullptr;
  if (t->kind == RECTANGLE) return static_cast<const RectData*>(t->data)->textBox;
  if (t->kind == ELLIPSE || t->kind == REGULAR_POLY) return static_cast<const EllData*>(t->data)->textBox;
  return nullptr;
}

bool drawnByShapeOutline(const thing* t) {
  const auto* d = t && t->kind == RECTANGLE ? static_cast<const RectData*>(t->data) : nullptr;
  return d && (d->shape[kShapeType] != 0 || d->textBox);
}

thing* placeShapeText(GE* ge, thing* t) {
  thing* box = shapeTextBox(t);
  if (!box) return nullptr;
  Extent r{0, 0, 0, 0};
  if (t->kind == RECTANGLE) {
    ShapePath* sp = getAutoShapePath(ge, t, t->flags, 0);
    if (!sp) return nullptr;
    r = sp->text;
    if (sp->npaths > 0) disposePaths(ge, sp->npaths, sp->paths);
    gfree(ge, sp);
  } else {
    getTextPosForEllipse(ge, t, &r);
  }
  const Extent ordered{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                       std::max(r.top, r.bottom)};
  set_sshape_text_extent(ge, box, &ordered);
  return box;
}

// --- Callouts ----------------------------------------------------------------------

int get_callout_extent(const Point* P, Point tip) {
  const int64_t dx = int64_t(P[1].x) - P[0].x, dy = int64_t(P[3].y) - P[0].y;
  const int64_t mx = P[0].x + dx / 2, my = P[0].y + dy / 2;
  const int64_t tx = tip.x, ty = tip.y;
  // g: the diagonal through P0 at the tip's x; h: the one through P3.
  int64_t g, h;
  if (dx == 0 && dy != 0) {
    // A box of no width has vertical diagonals: a tip beside it is above one of
    // them and below the other, as the slope's limit says.
    const int64_t sign = dy > 0 ? 1 : -1;
    g = sign * (tx - P[0].x) < 0 ? INT32_MIN : INT32_MAX;
    h = sign * (int64_t(P[3].x) - tx) < 0 ? INT32_MIN : INT32_MAX;
  } else {
    // In doubles where each truncation is sure to come out as in extended reals.
    const double kd = dx == 0 ? 0 : double(dy) / double(dx);
    const auto line = [&](double sign, int32_t x0, int32_t y0, int64_t* out) {
      const double p = kd * x0;
      int32_t base, v;
      if (!sshapeTrunc(y0 + sign * p, sshapeBound(std::fabs(double(y0)) + std::fabs(p)), &base)) return false;
      const double q = kd * double(tx);
      if (!sshapeTrunc(base - sign * q, sshapeBound(std::fabs(q) + std::fabs(double(base))), &v)) return false;
      *out = v;
      return true;
    };
    if (!line(-1, P[0].x, P[0].y, &g) || !line(1, P[3].x, P[3].y, &h)) {
      const real k = dx == 0 ? 0 : real(dy) / real(dx);
      g = toCoord(k * tx + toCoord(P[0].y - k * P[0].x));
      h = toCoord(-k * tx + toCoord(k * P[3].x + P[3].y));
    }
  }
  if (ty < my && tx < mx) return g <= ty ? 7 : 0;
  if (ty < my && tx > mx) return h <= ty ? 2 : 1;
  if (ty <= my) return 0;
  if (tx > mx) return g >= ty ? 3 : 4;
  if (tx < mx) return h >= ty ? 6 : 5;
  return 0;
}

void get_quad_roots(double a, double b, double c, double* r1, double* r2, int* kind) {
  *r1 = *r2 = 0;
  if (std::fabs(a) < 0.0001) {
    // With b 0 as well (a body of no size) there is no line to solve.
    if (b == 0) {
      *kind = 3;
      return;
    }
    *r1 = -c / b;
    *kind = 2;
    return;
  }
  const real d = real(b) * b - 4 * real(a) * c;
  if (d < 0) {
    *kind = 3;
    return;
  }
  const real root = std::sqrt(d);
  *r1 = double((root - b) / (2 * real(a)));
  if (d > 0) {
    *r2 = double((-b - root) / (2 * real(a)));
    *kind = 0;
  } else {
    *kind = 1;
  }
}

void getRectCalloutPath(GE* ge, const thing* t, Point* P, ShapePath* sp, path** paths) {
  const int64_t W = int64_t(P[1].x) - P[0].x, H = int64_t(P[3].y) - P[0].y;
  const Point tip = calloutTip(P, adjust(t, 1), adjust(t, 2), H);
  const int region = get_callout_extent(P, tip);
  Point w[3];
  wedgePoints(P, region, tip, sshapeOffset(0, W, 0.1675, 1), sshapeOffset(0, W, 0.4175, 1), sshapeOffset(0, H, 0.1675, 1),
              sshapeOffset(0, H, 0.4175, 1), w);
  Outline o;
  o.start(P[0]);
  for (int side = 0; side < 4; side++) {
    if (region / 2 == side) o.wedge(w);
    o.line(P[side + 1]);
  }
  storeOutline(ge, o, false, sp, paths);
}

void getRRectCalloutPath(GE* ge, const thing* t, Point* P, ShapePath* sp, path** paths) {
  const int64_t W = int64_t(P[1].x) - P[0].x, H = int64_t(P[3].y) - P[0].y;
  const int32_t rx = sshapeOffset(0, W, 0.15, 1), ry = sshapeOffset(0, H, 0.15, 1);
  const bool balloon = adjust(t, kShapeType) == 18;
  int32_t ax = adjust(t, 1);
  const int32_t ay = adjust(t, 2);
  int64_t bodyH = H;
  int32_t far = sshapeOffset(0, W, 0.4175, 1);
  if (balloon) {
    // The balloon measures its tip from the right and its body stops at 85 percent
    // of the box, leaving the rest for the tail.
    ax = 21600 - ax;
    bodyH = sshapeOffset(0, H, 0.85, 1);
    P[2].y = P[3].y = toCoord(real(H) * 0.85 + P[0].y);
    far = sshapeOffset(0, W, 0.25, 1);
  }
  Point tip = calloutTip(P, ax, ay, bodyH);
  const int region = get_callout_extent(P, tip);
  if (balloon && region == 4) tip.y = toCoord(real(bodyH * ay) * 0.95 / 21600 + P[0].y);
  Point w[3];
  wedgePoints(P, region, tip, sshapeOffset(0, W, 0.1675, 1), far, sshapeOffset(0, bodyH, 0.1675, 1),
              sshapeOffset(0, bodyH, 0.4175, 1), w);
  const int64_t L = P[0].x, R = P[1].x, T = P[0].y, B = P[3].y;
  const auto at = [](int64_t x, int64_t y) { return Point{int32_t(x), int32_t(y)}; };
  Outline o;
  o.start(at(L + rx, T));
  if (region / 2 == 0) o.wedge(w);
  o.line(at(R - rx, T));
  o.curve(at(R, T), at(R, T + ry));
  if (region / 2 == 1) o.wedge(w);
  o.line(at(R, B - ry));
  o.curve(at(R, B), at(R - rx, B));
  if (region / 2 == 2) o.wedge(w);
  o.line(at(L + rx, B));
  o.curve(at(L, B), at(L, B - ry));
  if (region / 2 == 3) o.wedge(w);
  o.line(at(L, T + ry));
  o.curve(at(L, T), at(L + rx, T));
  storeOutline(ge, o, true, sp, paths);
}

void getOvalCalloutPath(GE* ge, const thing* t, Point* P, ShapePath* sp, path** paths) {
  const int64_t W = int64_t(P[1].x) - P[0].x, H = int64_t(P[3].y) - P[0].y;
  const Point tip = calloutTip(P, adjust(t, 1), adjust(t, 2), H);
  const int region = get_callout_extent(P, tip);
  const int32_t mx = int32_t(P[0].x + W / 2), my = int32_t(P[0].y + H / 2);
  // The direction of the tip, in tenths of a degree from the horizontal. A tip on
  // the vertical through the centre (region 0) is given the direction that puts
  // the gap at the top or at the bottom of the body.
  const bool right = region >= 1 && region <= 4;
  const int fromTurn = (right ? 900 : 2700) + 150, toTurn = (right ? 4500 : 6300) - 150;
  int32_t from, to;
  if (!ovalGapInDoubles(tip, mx, my, fromTurn, toTurn, &from, &to)) {
    real beta;
    if (tip.x == mx)
      beta = onTopSide(tip, my, H) ? 900 : -900;
    else
      beta = std::atan2(tipSlope(tip, mx, my), real(1)) * 1800 / kPi;
    from = toCoord(beta + (right ? 900 : 2700) + 150), to = toCoord(beta + (right ? 4500 : 6300) - 150);
  }
  path* p = sshapePaths(ge, sp, paths, 2);
  if (!p) return;
  sshapeArc(ge, P[0].x, P[0].y, P[2].x, P[2].y, from, to, &p[0]);
  // The wedge runs from the arc's end back to its start through the tip; a body of
  // no size has no arc and the wedge starts at its centre.
  const Point centre{mx, my};
  const Point first = p[0].npts ? p[0].pts[0] : centre, last = p[0].npts ? p[0].pts[p[0].npts - 1] : centre;
  const Point wedge[3] = {first, tip, last};
  sshapePoly(ge, &p[1], wedge, 3);
}

void getCloudCalloutPath(GE* ge, const thing* t, Point* P, ShapePath* sp, path** paths) {
  const int64_t W = int64_t(P[1].x) - P[0].x, H = int64_t(P[3].y) - P[0].y;
  const Point tip = calloutTip(P, adjust(t, 1), adjust(t, 2), H);
  const int region = get_callout_extent(P, tip);
  const int32_t mx = int32_t(P[0].x + W / 2), my = int32_t(P[0].y + H / 2);
  const int64_t ry = H / 2, rx = int64_t(P[1].x) - mx;

  // Where the line from the centre through the tip leaves the body (xI, yI), and how
  // the bubbles step along that line: in x or in y, toward the body (+1 or -1).
  // A tip on the vertical or the horizontal through the centre steps along that
  // axis; the slope's line would divide by zero there.
  const bool vertical = tip.x == mx;
  const real q = vertical ? 0 : tipSlope(tip, mx, my);
  const int32_t c = vertical ? 0 : toCoord(tip.y - q * tip.x);
  int64_t xI = mx, yI;
  bool stepInX;
  int dir;
  if (vertical) {
    const int64_t up = my - std::llabs(ry), down = my + std::llabs(ry);
    yI = std::llabs(tip.y - up) <= std::llabs(tip.y - down) ? up : down;
    stepInX = false;
    dir = tip.y <= my ? 1 : -1;
  } else {
    const real e = real(c) - my;
    const real a = real(ry) * ry + q * q * rx * rx, b = 2 * q * rx * rx * e - 2 * real(ry) * ry * mx;
    const real cc = real(ry) * ry * mx * mx + real(rx) * rx * e * e - real(ry) * ry * rx * rx;
    double r1, r2;
    int kind;
    get_quad_roots(double(a), double(b), double(cc), &r1, &r2, &kind);
    if (kind != 3) {
      const int64_t d1 = std::llabs(toCoord(tip.x - real(r1))), d2 = std::llabs(toCoord(tip.x - real(r2)));
      xI = toCoord(d1 < d2 ? r1 : r2);
    }
    yI = toCoord(q * xI + c);
    // Regions 2, 3, 6 and 7 step in x, the others in y; from the tip toward the body
    // is -1 for regions 2 to 5. On the horizontal the step is in x, by the tip's side.
    stepInX = q == 0 || region == 2 || region == 3 || region == 6 || region == 7;
    dir = q == 0 ? (tip.x < mx ? 1 : -1) : (region >= 2 && region <= 5 ? -1 : 1);
  }
  // The squares in extended precision: exact for any coordinates, where 32-bit
  // products overflow for boxes over about 46 inches.
  const int64_t gx = xI - tip.x, gy = yI - tip.y;
  const int32_t gap = toCoord(std::sqrt(real(gx) * gx + real(gy) * gy));
  const int32_t s = toCoord(real(gap) * 0.315);

  // The centre of a bubble s along the line from `from`, in the stepping direction.
  const auto along = [&](int64_t fromX, int64_t fromY, int sign) {
    if (vertical) return Point{tip.x, int32_t(fromY + sign * int64_t(s))};
    if (stepInX) {
      const int64_t x = fromX + sign * int64_t(s);
      return Point{int32_t(x), toCoord(q * x + c)};
    }
    const int64_t y = fromY + sign * int64_t(s);
    return Point{toCoord((y - c) / q), int32_t(y)};
  };
  path* p = sshapePaths(ge, sp, paths, 4);
  if (!p) return;
  bubble(ge, P[0].x, P[0].y, P[2].x, P[2].y, &p[0]);
  const int32_t sw = sshapeOffset(0, W, 0.0558, 1) / 2, sh = sshapeOffset(0, H, 0.0558, 1) / 2;
  bubble(ge, int32_t(int64_t(tip.x) - sw), int32_t(int64_t(tip.y) - sh), int32_t(int64_t(tip.x) + sw),
         int32_t(int64_t(tip.y) + sh), &p[1]);
  const Extent mid = bubbleBox(along(tip.x, tip.y, dir), sshapeOffset(0, W, 0.1125, 1), sshapeOffset(0, H, 0.1125, 1));
  bubble(ge, mid.left, mid.top, mid.right, mid.bottom, &p[2]);
  const Extent big = bubbleBox(along(xI, yI, -dir), sshapeOffset(0, W, 0.1675, 1), sshapeOffset(0, H, 0.1675, 1));
  bubble(ge, big.left, big.top, big.right, big.bottom, &p[3]);
  P[0] = P[4] = {big.left, big.top};
  P[1] = {big.right, big.top};
  P[2] = {big.right, big.bottom};
  P[3] = {big.left, big.bottom};
}
