// Rows of the auto-shape table: bevels, brackets and braces, bent, notched,
// striped and curved arrows, seals, double waves, sun, moon, smiley face,
// scrolls, the cloud callout, flowchart shapes, text-effect boxes and action
// buttons.
//
// Every row computes in the frame's integer units. Sums and differences are
// carried in 64 bits and products of a length and an adjust value are wrapped to
// 32 bits, so that a large or degenerate box never overflows; a point is wrapped
// to 32 bits when it is stored. Reals are long doubles, truncated where a row
// takes a coordinate from them (toCoord: out of range or not a number gives the
// most negative coordinate).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>

#include "gedoc.h"
#include "sshape.h"

namespace {

using i64 = int64_t;
using real = long double;

// A decimal constant of a row: the double the constant is, carried in extended
// precision.
constexpr real operator""_r(long double v) { return real(double(v)); }

int32_t w32(i64 v) { return int32_t(uint32_t(uint64_t(v))); }
// A 32-bit product.
i64 mul(i64 a, i64 b) { return w32(i64(w32(a)) * w32(b)); }
int32_t tr(real v) { return toCoord(v); }
// len * a / 21600 with the product in 32 bits and the division in reals.
real part(i64 len, i64 a) { return real(mul(len, a)) / 21600; }
Point pt(i64 x, i64 y) { return {w32(x), w32(y)}; }

// The frame in 64-bit terms.
struct Box {
  i64 L, T, R, B, W, H, CX, CY;
  i64 a1, a2, a3;
  explicit Box(const ShapeFrame& f)
      : L(f.L), T(f.T), R(f.R), B(f.B), W(f.W), H(f.H), CX(f.CX), CY(f.CY), a1(f.a[1]), a2(f.a[2]), a3(f.a[3]) {}
};

// A sub-path built segment by segment: a straight segment's control points are
// its own ends, so that a sub-path with any curve has two per segment.
struct Pen {
  Point pts[49];
  Point ctl[96];
  int np = 0, nc = 0;
  bool curved = false;
  explicit Pen(Point p) { pts[np++] = p; }
  Pen& to(Point p) {
    ctl[nc++] = pts[np - 1];
    ctl[nc++] = p;
    pts[np++] = p;
    return *this;
  }
  Pen& curve(Point c1, Point c2, Point p) {
    curved = true;
    ctl[nc++] = c1;
    ctl[nc++] = c2;
    pts[np++] = p;
    return *this;
  }
};

void put(GE* ge, path* p, const Pen& pen) {
  sshapePoly(ge, p, pen.pts, pen.np);
  if (!pen.curved || !p->pts) return;
  p->ctl = static_cast<Point*>(gloc(ge, sizeof(Point) * size_t(pen.nc)));
  if (!p->ctl) return;
  std::memcpy(p->ctl, pen.ctl, sizeof(Point) * size_t(pen.nc));
  p->nctl = pen.nc;
}

void line(GE* ge, path* p, std::initializer_list<Point> pts) { sshapePoly(ge, p, pts.begin(), int(pts.size())); }

void ellipse(GE* ge, path* p, i64 x0, i64 y0, i64 x1, i64 y1, int s = 0, int e = 3600) {
  sshapeArc(ge, w32(x0), w32(y0), w32(x1), w32(y1), s, e, p);
}

void boxLine(GE* ge, path* p, const Box& b) {
  line(ge, p, {pt(b.L, b.T), pt(b.R, b.T), pt(b.R, b.B), pt(b.L, b.B), pt(b.L, b.T)});
}

void text(ShapePath* out, i64 l, i64 t, i64 r, i64 b) { out->text = {w32(l), w32(t), w32(r), w32(b)}; }

// The text rectangle inset by a fraction of the box on every side.
void insetText(ShapePath* out, const Box& b, real k) {
  text(out, tr(b.L + k * b.W), tr(b.T + k * b.H), tr(b.R - k * b.W), tr(b.B - k * b.H));
}

// The shorter side: of the box's own edges, or of its sizes.
i64 shorterEdge(const Box& b) { return b.B - b.T <= b.R - b.L ? b.B - b.T : b.R - b.L; }
i64 shorterSize(const Box& b) { return b.H <= b.W ? b.H : b.W; }

// --- Bevel, brackets and braces -------------------------------------------------

// The bevel's face and its four sides as sub-paths 0 to 4 of count; the face is
// the text rectangle.
path* bevel(ShapeFrame& f, ShapePath* out, i64 r, int count) {
  const Box b(f);
  path* p = sshapePaths(f.ge, out, &out->paths, count);
  if (!p) return nullptr;
  const Point o0 = pt(b.L, b.T), o1 = pt(b.R, b.T), o2 = pt(b.R, b.B), o3 = pt(b.L, b.B);
  const Point i0 = pt(b.L + r, b.T + r), i1 = pt(b.R - r, b.T + r), i2 = pt(b.R - r, b.B - r), i3 = pt(b.L + r, b.B - r);
  line(f.ge, &p[0], {i0, i1, i2, i3, i0});
  line(f.ge, &p[1], {o0, o1, i1, i0, o0});
  line(f.ge, &p[2], {i1, o1, o2, i2, i1});
  line(f.ge, &p[3], {i3, i2, o2, o3, i3});
  line(f.ge, &p[4], {o0, i0, i3, o3, o0});
  text(out, b.L + r, b.T + r, b.R - r, b.B - r);
  return p;
}

void bevelRow(ShapeFrame& f, ShapePath* out) {
  const Box b(f);
  bevel(f, out, tr(real(mul(shorterEdge(b), b.a1)) / 21600), 5);
}

// A bracket from (far, top) round to the spine x = near and back to (far, bottom),
// its ends curved over e.
Pen bracket(i64 near, i64 far, i64 top, i64 bottom, i64 e) {
  Pen pen(pt(far, top));
  pen.curve(pt(near, top), pt(near, top + e), pt(near, top + e)).to(pt(near, bottom - e));
  pen.curve(pt(near, bottom), pt(far, bottom), pt(far, bottom));
  return pen;
}

// A brace from (end, top) down its spine to the tip at (tip, mid) and on to (end,
// bottom), its curls e high.
Pen brace(i64 end, i64 spine, i64 tip, i64 top, i64 mid, i64 bottom, i64 e) {
  Pen pen(pt(end, top));
  pen.curve(pt(spine, top), pt(spine, top + e), pt(spine, top + e)).to(pt(spine, mid - e));
  pen.curve(pt(spine, mid), pt(tip, mid), pt(tip, mid));
  pen.curve(pt(spine, mid), pt(spine, mid + e), pt(spine, mid + e)).to(pt(spine, bottom - e));
  pen.curve(pt(spine, bottom), pt(end, bottom), pt(end, bottom));
  return pen;
}

void bracketRow(ShapeFrame& f, ShapePath* out) {
  const Box b(f);
  path* p = sshapePaths(f.ge, out, &out->paths, 1);
  if (!p) return;
  const i64 e = tr(part(b.H, b.a1));
  put(f.ge, p, f.type == 86 ? bracket(b.L, b.R, b.T, b.B, e) : bracket(b.R, b.L, b.T, b.B, e));
}

void braceRow(ShapeFrame& f, ShapePath* out) {
  const Box b(f);
  path* p = sshapePaths(f.ge, out, &out->paths, 1);
  if (!p) return;
  const i64 e = tr(part(b.H, b.a1)), m = b.T + tr(part(b.H, b.a2));
  put(f.ge, p, f.type == 88 ? brace(b.R, b.CX, b.L, b.T, m, b.B, e) : brace(b.L, b.CX, b.R, b.T, m, b.B, e));
}

void bracketPairRow(ShapeFrame& f, ShapePath* out) {
  const Box b(f);
  path* p = sshapePaths(f.ge, out, &out->paths, 2);
  if (!p) return;
  const i64 r = tr(real(mul(shorterSize(b), b.a1)) / 21600);
  put(f.ge, &p[0], bracket(b.L, b.L + r, b.T, b.B, r));
  put(f.ge, &p[1], bracket(b.R, b.R - r, b.T, b.B, r));
}

void bracePairRow(ShapeFrame& f, ShapePath* out) {
  const Box b(f);
  path* p = sshapePaths(f.ge, out, &out->paths, 2);
  if (!p) return;
  const i64 r = tr(real(mul(shorterSize(b), b.a1)) / 21600);
  put(f.ge, &p[0], brace(b.L + 2 * r, b.L + r, b.L, b.T, b.CY, b.B, r));
  put(f.ge, &p[1], brace(b.R - 2 * r, b.R - r, b.R, b.T, b.CY, b.B, r));
}

// --- Bent, notched and striped arrows ---------------------------------------------

void leftUpArrowRow(ShapeFrame& f, ShapePath* out) {
  const Box b(f);
  const i64 x1 = tr(b.L + part(b.W, b.a1)), y3 = tr(b.T + part(b.H, b.a3)), p = tr(b.R - (part(b.W, b.a1) + b.L));
  const i64 x2 = tr(b.L + part(b.W, b.a2)), q = tr(b.R - (b.L + part(b.W, b.a2))), x3 = tr(b.L + part(b.W, b.a3));
  // A shaft as wide as the box divides by an infinite ratio and is 0 thick.
  const i64 t = tr(b.H / (real(b.W) / q)), s = tr(b.H / (real(b.W) / p));
  path* sub = sshapePaths(f.ge, out, &out->paths, 1);
  if (!sub) return;
  line(f.ge, sub,
       {pt(x1, y3), pt(tr(x1 + 0.5_r * p), b.T), pt(b.R, y3), pt(x2, y3), pt(x2, b.B - t), pt(x3, b.B - t), pt(x3, b.B),
        pt(b.L, tr(b.B - 0.5_r * s)), pt(x3, b.B - s), pt(x3, b.B + t - s), pt(x1 + q, b.B + t - s), pt(x1 + q, y3),
        pt(x1, y3)});
  text(out, b.L + (x3 - b.L) / 2, b.B + t - s, x2, b.B - t);
}

void bentUpArrowRow(ShapeFrame& f, ShapePath* out) {
  const Box b(f);
  const i64 x1 = tr(b.L + part(b.W, b.a1)), y3 = tr(b.T + part(b.H, b.a3)), p = tr(b.R - (part(b.W, b.a1) + b.L));
  const i64 x2 = tr(b.L + part(b.W, b.a2)), q = tr(b.R - (b.L + part(b.W, b.a2)));
  const i64 s = tr(b.H / (real(b.W) / real(p - 2 * q)));
  path* sub = sshapePaths(f.ge, out, &out->paths, 1);
  if (!sub) return;
  line(f.ge, sub,
       {pt(x1, y3), pt(tr(x1 + 0.5_r * p), b.T), pt(b.R, y3), pt(x2, y3), pt(x2, b.B), pt(b.L, b.B), pt(b.L, b.B - s),
        pt(x1 + q, b.B - s), pt(x1 + q, y3), pt(x1, y3)});
  text(out, b.L, b.B - s, x2, b.B);
}

void bentArrowRow(ShapeFrame& f, ShapePath* out) {
  const Box b(f);
  const i64 w = tr(part(b.W, b.a1)), v = tr(part(b.H, b.a2));
  const i64 e = tr((6079 - b.a2) * 0.575_r / 6079 * b.W);
  const i64 y1 = tr(real(mul(b.H, 6079)) / 21600 + b.T), y2 = sshapeOffset(b.T, b.H, 0.5625, 1), y3 = sshapeOffset(b.T, b.H, 0.55, 1);
  path* p = sshapePaths(f.ge, out, &out->paths, 1);
  if (!p) return;
  Pen pen(pt(b.L + w, b.T));
  pen.to(pt(b.R, y1)).to(pt(b.L + w, y2)).to(pt(b.L + w, y2 - v));
  pen.curve(pt(b.L + e, y2 - v), pt(b.L + e, y3), pt(b.L + e, y3)).to(pt(b.L + e, b.B)).to(pt(b.L, b.B)).to(pt(b.L, y3));
  pen.curve(pt(b.L, b.T + v), pt(b.L + w, b.T + v), pt(b.L + w, b.T + v)).to(pt(b.L + w, b.T));
  put(f.ge, p, pen);
}

void stripedRightArrowRow(ShapeFrame& f, ShapePath* out) {
  const Box b(f);
  const i64 y1 = tr(part(b.a2, b.H) + b.T), x1 = tr(part(b.W, b.a1) + b.L), y2 = tr(b.B - part(b.H, b.a2));
  const i64 s = b.W / 6, s1 = b.L + b.W / 40, s2 = b.L + b.W / 16, s3 = b.L + b.W / 8;
  path* p = sshapePaths(f.ge, out, &out->paths, 3);
  if (!p) return;
  line(f.ge, &p[0],
       {pt(b.L + s, y1), pt(x1, y1), pt(x1, b.T), pt(b.R, b.CY), pt(x1, b.B), pt(x1, y2), pt(b.L + s, y2),
        pt(b.L + s, y1)});
  line(f.ge, &p[1], {pt(b.L, y1), pt(s1, y1), pt(s1, y2), pt(b.L, y2), pt(b.L, y1)});
  line(f.ge, &p[2], {pt(s2, y1), pt(s3, y1), pt(s3, y2), pt(s2, y2), pt(s2, y1)});
  text(out, b.L + s, y1, b.R - (b.R - x1) / 2, y2);
}

void notchedRightArrowRow(ShapeFrame& f, ShapePath* out) {
  const Box b(f);
  const i64 y1 = tr(part(b.a2, b.H) + b.T), x1 = tr(part(b.W, b.a1) + b.L), y2 = tr(b.B - part(b.H, b.a2));
  const i64 n = tr(b.R - part(b.R - b.L, b.a1));
  path* p = sshapePaths(f.ge, out, &out->paths, 1);
  if (!p) return;
  line(f.ge, p,
       {pt(b.L, y1), pt(x1, y1), pt(x1, b.T), pt(b.R, b.CY), pt(x1, b.B), pt(x1, y2), pt(b.L, y2), pt(n, b.CY),
        pt(b.L, y1)});
  text(out, n, y1, b.R - (b.R - x1) / 2, y2);
}

void uTurnArrowRow(ShapeFrame& f, ShapePath* out) {
  const Box b(f);
  const auto X = [&](real k) { return i64(tr(b.L + k * b.W)); };
  const auto Y = [&](real k) { return i64(tr(b.T + k * b.H)); };
  const i64 y1 = Y(0.365_r), x1 = X(0.425_r), x2 = X(0.86_r), y2 = Y(0.385_r), x3 = X(0.725_r), y3 = Y(0.6625_r);
  const i64 x4 = X(0.4525_r), x5 = X(0.58_r), y4 = Y(0.27_r), x6 = X(0.28_r);
  path* p = sshapePaths(f.ge, out, &out->paths, 1);
  if (!p) return;
  Pen pen(pt(b.L, b.B));
  pen.to(pt(b.L, y1)).curve(pt(b.L, b.T), pt(x1, b.T), pt(x1, b.T)).curve(pt(x2, b.T), pt(x2, y2), pt(x2, y2));
  pen.to(pt(b.R, y2)).to(pt(x3, y3)).to(pt(x4, y2)).to(pt(x5, y2));
  pen.curve(pt(x5, y4), pt(x1, y4), pt(x1, y4)).curve(pt(x6, y4), pt(x6, y1), pt(x6, y1));
  pen.to(pt(x6, b.B)).to(pt(b.L, b.B));
  put(f.ge, p, pen);
  text(out, b.L, Y(0.375_r), x6, b.B);
}

void leftRightUpArrowRow(ShapeFrame& f, ShapePath* out) {
  const Box b(f);
  const i64 x1 = tr(b.L + part(b.W, b.a1)), y3 = tr(b.T + part(b.H, b.a3)), x1r = tr(b.R - part(b.W, b.a1));
  const i64 x2r = tr(b.R - part(b.W, b.a2)), y2 = tr(b.T + 1.5_r * b.H * b.a2 / 21600);
  const i64 xh = tr(b.R - 0.5_r * b.W * b.a3 / 21600), y1 = tr(b.T + 1.5_r * b.H * b.a1 / 21600);
  const i64 d = tr((part(b.W, b.a2) + b.L) - (part(b.W, b.a1) + b.L)), xl = tr(b.L + 0.5_r * b.W * b.a3 / 21600);
  const i64 x2 = tr(b.L + part(b.W, b.a2)), s = tr(b.H / (real(b.W) / d));
  const i64 tipY = y1 + (b.B - y1) / 2;
  path* p = sshapePaths(f.ge, out, &out->paths, 1);
  if (!p) return;
  line(f.ge, p,
       {pt(x1, y3), pt(b.CX, b.T), pt(x1r, y3), pt(x2r, y3), pt(x2r, y2), pt(xh, y2), pt(xh, y1), pt(b.R, tipY),
        pt(xh, b.B), pt(xh, b.B - s), pt(xl, b.B - s), pt(xl, b.B), pt(b.L, tipY), pt(xl, y1), pt(xl, y2),
        pt(x2, y2), pt(x2, y3), pt(x1, y3)});
  text(out, b.L + (xl - b.L) / 2, y2, b.R - (b.R - xh) / 2, b.B - s);
}

// --- Curved arrows -------------------------------------------------------------------

// Right (103) and left (104): the shaft turns from the top edge down to the head
// at the side `head`; the lengths come from the height.
void curvedSideArrowRow(ShapeFrame& f, ShapePath* out) {
  const Box b(f);
  const i64 y2 = tr(b.T + part(b.H, b.a2)), x3 = tr(b.L + part(b.W, b.a3)), d1 = tr(b.B - (part(b.H, b.a1) + b.T));
  const i64 y1 = tr(b.T + part(b.H, b.a1)), d2 = tr(b.B - (b.T + part(b.H, b.a2))), k = d1 - 2 * d2;
  const bool right = f.type == 103;
  const i64 head = right ? b.R : b.L, back = right ? b.L : b.R, inner = right ? b.L + k : b.R - k;
  path* p = sshapePaths(f.ge, out, &out->paths, 1);
  if (!p) return;
  line(f.ge, p,
       {pt(head, b.T), pt(back, b.T), pt(back, y2), pt(x3, y2), pt(x3, b.B), pt(head, b.B - d1 / 2), pt(x3, y1),
        pt(x3, y1 + d2), pt(inner, y1 + d2), pt(inner, b.T + k), pt(head, b.T + k), pt(head, b.T)});
}

// Up (105) and down (106): the shaft turns from the left edge to the head at the
// edge `head`; the lengths come from the width.
void curvedUpDownArrowRow(ShapeFrame& f, ShapePath* out) {
  const Box b(f);
  const i64 x2 = tr(b.L + part(b.W, b.a2)), y3 = tr(b.T + part(b.H, b.a3)), d1 = tr(b.R - (part(b.W, b.a1) + b.L));
  const i64 x1 = tr(b.L + part(b.W, b.a1)), d2 = tr(b.R - (b.L + part(b.W, b.a2))), k = d1 - 2 * d2;
  const bool up = f.type == 105;
  const i64 head = up ? b.T : b.B, back = up ? b.B : b.T, inner = up ? b.B - k : b.T + k;
  path* p = sshapePaths(f.ge, out, &out->paths, 1);
  if (!p) return;
  line(f.ge, p,
       {pt(b.L, head), pt(b.L, back), pt(x2, back), pt(x2, y3), pt(b.R, y3), pt(b.R - d1 / 2, head), pt(x1, y3),
        pt(x1 + d2, y3), pt(x1 + d2, inner), pt(b.L + k, inner), pt(b.L + k, head), pt(b.L, head)});
}

// --- Seals, double wave, sun and moon ---------------------------------------------

// The text rectangle of the seals: inset by t + 0.1675_r of the box.
// t is the double of a1 * 0.3325 / 10800; a double of it with the quotient as a
// product serves wherever that truncates as the reals do.
void sealText(ShapePath* out, const Box& b) {
  const double ta = b.a1 * 0.3325 * (1.0 / 10800);
  const auto at = [&](i64 base, i64 len, bool near) {
    const double k = near ? ta + 0.1675 : 0.8325 - ta;
    int32_t v;
    if (sshapeTrunc(double(base) + k * double(len),
                    sshapeBound(std::fabs(double(base)) + std::fabs(double(len)) * (std::fabs(ta) + 0.8325)), &v))
      return v;
    const real t = double(b.a1 * 0.3325_r / 10800);
    return tr((near ? t + 0.1675_r : 0.8325_r - t) * len + base);
  };
  text(out, at(b.L, b.W, true), at(b.T, b.H, true), at(b.L, b.W, false), at(b.T, b.H, false));
}

// A coordinate of a seal's quadrant from the edge e0 inward (sign s0) and from the
// opposite edge e1 (sign -s0), k * len from it: an inner point truncates its
// distance, k being the double of a1 * c1 / 10800 + c0; a fixed outer point
// truncates the whole coordinate, k being c0. The reals are taken in doubles where
// that truncates as the extended reals do.
// a is a1 / 10800 as a product, the same for every coordinate; edgeBound is the
// bound of the larger edge when the side and the edges are below 2^30, else
// negative.
[[gnu::always_inline]] inline void sealOffsets(bool inner, double c1, double c0, i64 a1, double a, i64 len, i64 e0, int s0, i64 e1,
                        double edgeBound, int32_t* out) {
  if (!inner) {
    if (edgeBound < 0 || !sshapeOuterPair(e0, e1, double(len) * c0, edgeBound, s0, out))
      sshapeOffsetPair(e0, e1, len, c0, s0, out);
    return;
  }
  const double d = a * c1, p = (d + c0) * double(len);
  int32_t v;
  if (!sshapeTrunc(p, sshapeBound(std::fabs(double(len)) * (std::fabs(d) + std::fabs(c0))), &v)) {
    const double k = double(a1) * real(c1) / 10800 + real(c0);
    v = tr(real(k) * len);
  }
  out[0] = w32(e0 + s0 * i64(v)), out[1] = w32(e1 - s0 * i64(v));
}

void seal24Row(ShapeFrame& f, ShapePath* out) {
  const Box b(f);
  // The inner points' fractions a * c1 / 10800 + c0, each a double as stored; the
  // top-right quadrant from the top toward the right. Inner points truncate their
  // offset from the corner, the fixed outer points the whole coordinate.
  struct Fraction {
    double c1, c0;
  };
  constexpr Fraction f1{0.075, 0.425}, g1{0.496, 0.004}, f2{0.194, 0.306}, g2{0.46, 0.04}, f3{0.32, 0.18},
      g3{0.4, 0.1};
  static constexpr struct {
    bool inner;
    Fraction x, y;  // a fixed point's fraction is its c0
  } q[11] = {{true, f1, g1},         {false, {0, 0.37}, {0, 0.0175}}, {true, f2, g2},
             {false, {0, 0.25}, {0, 0.0675}}, {true, f3, g3},         {false, {0, 0.145}, {0, 0.145}},
             {true, g3, f3},         {false, {0, 0.0675}, {0, 0.25}}, {true, g2, f2},
             {false, {0, 0.0175}, {0, 0.37}}, {true, g1, f1}};
  // Each coordinate of the quadrant from either edge ([0] from R or T, [1] from L
  // or B), worked out once.
  int32_t xs[11][2], ys[11][2];
  const double a = b.a1 * (1.0 / 10800);
  const auto edgeBound = [](i64 len, i64 e0, i64 e1) {
    constexpr i64 kSmall = i64(1) << 30;
    const i64 m0 = std::llabs(e0), m1 = std::llabs(e1);
    return len < kSmall && m0 < kSmall && m1 < kSmall ? sshapeBound(double(std::max(m0, m1))) : -1.0;
  };
  const double xBound = edgeBound(b.W, b.R, b.L), yBound = edgeBound(b.H, b.T, b.B);
  // Unrolled, the table's forms and fractions become part of the code.
#pragma GCC unroll 11
  for (int i = 0; i < 11; i++) {
    sealOffsets(q[i].inner, q[i].x.c1, q[i].x.c0, b.a1, a, b.W, b.R, -1, b.L, xBound, xs[i]);
    sealOffsets(q[i].inner, q[i].y.c1, q[i].y.c0, b.a1, a, b.H, b.T, 1, b.B, yBound, ys[i]);
  }
  // The quadrants clockwise from the top centre: top right, bottom right (reversed),
  // bottom left, top left (reversed); written straight into the result.
  path* p = sshapePaths(f.ge, out, &out->paths, 1);
  if (!p) return;
  Point* pts = sshapePolyStorage(f.ge, p, 49);
  if (!pts) return;
  int n = 0;
  pts[n++] = pt(b.CX, b.T);
  for (int i = 0; i < 11; i++) pts[n++] = {xs[i][0], ys[i][0]};
  pts[n++] = pt(b.R, b.CY);
  for (int i = 10; i >= 0; i--) pts[n++] = {xs[i][0], ys[i][1]};
  pts[n++] = pt(b.CX, b.B);
  for (int i = 0; i < 11; i++) pts[n++] = {xs[i][1], ys[i][1]};
  pts[n++] = pt(b.L, b.CY);
  for (int i = 10; i >= 0; i--) pts[n++] = {xs[i][1], ys[i][0]};
  pts[n++] = pt(b.CX, b.T);
  sealText(out, b);
}

void seal4Row(ShapeFrame& f, ShapePath* out) {
  const Box b(f);
  const real k = double(b.a1 * 0.355_r / 10800 + 0.145_r);
  const i64 w = tr(k * b.W), v = tr(k * b.H);
  path* p = sshapePaths(f.ge, out, &out->paths, 1);
  if (!p) return;
  line(f.ge, p,
       {pt(b.CX, b.T), pt(b.R - w, b.T + v), pt(b.R, b.CY), pt(b.R - w, b.B - v), pt(b.CX, b.B), pt(b.L + w, b.B - v),
        pt(b.L, b.CY), pt(b.L + w, b.T + v), pt(b.CX, b.T)});
  sealText(out, b);
}

void doubleWaveRow(ShapeFrame& f, ShapePath* out) {
  const Box b(f);
  const i64 e = b.a2 < 10800 ? tr((10800 - b.a2) * 0.2_r / 2160 * b.W) : 0;
  const i64 q = b.a2 > 10800 ? tr((b.a2 - 10800) * 0.2_r / 2160 * b.W) : 0;
  const double c = double(12960 - b.a2), u = c * 0.2_r / 4320, z = c * 0.1_r / 4320;
  const i64 y1 = tr(part(b.H, b.a1) + b.T), y2 = tr(b.B - part(b.H, b.a1)), h = tr(2.5_r * part(b.H, b.a1));
  const i64 f1 = tr(b.W * (z + 0.1875_r)), f2 = tr((u + 0.3125_r) * b.W), f3 = tr(b.W * (0.5125_r - u));
  const i64 f4 = tr(b.W * (0.2875_r - z));
  path* p = sshapePaths(f.ge, out, &out->paths, 1);
  if (!p) return;
  Pen pen(pt(b.L + e, y1));
  pen.curve(pt(b.L + f1, b.T - h), pt(b.L + f2, y1 + h), pt(b.CX, b.T));
  pen.curve(pt(b.R - f3, b.T - h), pt(b.R - f4, y1 + h), pt(b.R - q, y1)).to(pt(b.R - e, y2));
  pen.curve(pt(b.R - f1, b.B + h), pt(b.R - f2, y2 - h), pt(b.CX, b.B));
  pen.curve(pt(b.L + f3, b.B + h), pt(b.L + f4, y2 - h), pt(b.L + q, y2)).to(pt(b.L + e, y1));
  put(f.ge, p, pen);
}

void sunRow(ShapeFrame& f, ShapePath* out) {
  const Box b(f);
  const i64 k1 = tr(part(b.W, b.a1)), k2 = tr(part(b.H, b.a1));
  // The named reals are doubles, as stored.
  const real u = double((b.a1 - 2700) * 0.096_r / 7425), s = double((b.a1 - 2700) * 0.237_r / 7425);
  const real pk = double(0.108_r - u), qk = double(s + 0.115_r);
  const i64 w = tr((u + 0.17_r) * b.W), v = tr((s + 0.00666_r) * b.H), wx = tr((s + 0.00333_r) * b.W);
  const i64 vy = tr(b.H * (u + 0.16_r));
  const i64 xa = tr(b.CX + pk * b.W), xb = tr(b.CX - pk * b.W), ya = tr(b.T + qk * b.H), yb = tr(b.B - qk * b.H);
  const i64 xc = tr(b.L + qk * b.W), xd = tr(b.R - qk * b.W), yc = tr(b.CY + pk * b.H), yd = tr(b.CY - pk * b.H);
  const i64 x1 = sshapeOffset(b.L, b.W, 0.851, 1), x2 = sshapeOffset(b.R, b.W, 0.851, -1), y1 = sshapeOffset(b.T, b.H, 0.145, 1);
  const i64 y2 = sshapeOffset(b.B, b.H, 0.145, -1);
  path* p = sshapePaths(f.ge, out, &out->paths, 9);
  if (!p) return;
  const i64 L1 = b.L + k1, T1 = b.T + k2, R1 = b.R - k1, B1 = b.B - k2;
  ellipse(f.ge, &p[0], L1, T1, R1, B1);
  line(f.ge, &p[1], {pt(b.CX, b.T), pt(xa, ya), pt(xb, ya), pt(b.CX, b.T)});
  line(f.ge, &p[2], {pt(x1, y1), pt(x1 - wx, y1 + vy), pt(x1 - w, y1 + v), pt(x1, y1)});
  line(f.ge, &p[3], {pt(b.R, b.CY), pt(xd, yc), pt(xd, yd), pt(b.R, b.CY)});
  line(f.ge, &p[4], {pt(x1, y2), pt(x1 - w, y2 - v), pt(x1 - wx, y2 - vy), pt(x1, y2)});
  line(f.ge, &p[5], {pt(b.CX, b.B), pt(xb, yb), pt(xa, yb), pt(b.CX, b.B)});
  line(f.ge, &p[6], {pt(x2, y2), pt(x2 + wx, y2 - vy), pt(x2 + w, y2 - v), pt(x2, y2)});
  line(f.ge, &p[7], {pt(b.L, b.CY), pt(xc, yd), pt(xc, yc), pt(b.L, b.CY)});
  line(f.ge, &p[8], {pt(x2, y1), pt(x2 + w, y1 + v), pt(x2 + wx, y1 + vy), pt(x2, y1)});
  const i64 dw = w32(R1 - L1), dh = w32(B1 - T1);
  text(out, tr(dw * 0.15_r + L1), tr(dh * 0.15_r + T1), tr(R1 - dw * 0.15_r), tr(B1 - dh * 0.15_r));
}

void moonRow(ShapeFrame& f, ShapePath* out) {
  const Box b(f);
  const i64 k = tr(part(b.W, b.a1));
  path* p = sshapePaths(f.ge, out, &out->paths, 2);
  if (!p) return;
  ellipse(f.ge, &p[0], b.L, b.T, b.R + b.W, b.B, 1800, 3600);
  ellipse(f.ge, &p[1], b.L + k, b.T, b.R + b.W - k, b.B, 1800, 3600);
}

// --- Smiley face, scrolls and the cloud callout -----------------------------------

void smileyRow(ShapeFrame& f, ShapePath* out) {
  const Box b(f);
  constexpr double kLevel = 0.7648611111111111_r;  // where the mouth is straight
  const i64 y1 = tr(part(b.H, b.a1) + b.T), xl = sshapeOffset(b.L, b.W, 0.23, 1), xr = sshapeOffset(b.R, b.W, 0.23, -1);
  const real d = double(real(b.a1) / 21600 - kLevel);
  const i64 m = d < 0 ? tr(-d * b.H) : tr(d * b.H);
  path* p = sshapePaths(f.ge, out, &out->paths, 4);
  if (!p) return;
  ellipse(f.ge, &p[0], b.L, b.T, b.R, b.B);
  const auto X = [&](i64 x0, real k) { return i64(tr(x0 + k * b.W)); };
  const auto Y = [&](real k) { return i64(tr(b.T + k * b.H)); };
  ellipse(f.ge, &p[1], X(b.L, 0.3_r), Y(0.3_r), X(b.L, 0.4_r), Y(0.4_r));
  ellipse(f.ge, &p[2], X(b.R, -0.4_r), Y(0.3_r), X(b.R, -0.3_r), Y(0.4_r));
  if (real(b.a1) / 21600 < kLevel)
    ellipse(f.ge, &p[3], xl, y1, xr, y1 + 2 * m, 2700, 900);
  else
    ellipse(f.ge, &p[3], xl, y1 - 2 * m, xr, y1, 900, 2700);
  insetText(out, b, 0.145_r);
}

// The vertical scroll (98) rolls over its top and bottom, the horizontal one (99)
// over its right and left.
void verticalScrollRow(ShapeFrame& f, ShapePath* out) {
  const Box b(f);
  const i64 w = tr(real(b.a1) / 5400 * 0.25_r * b.W), v = tr(part(b.H, b.a1));
  const i64 hx = ((b.L + w) - b.L) / 2 + b.L;  // L + w/2
  path* p = sshapePaths(f.ge, out, &out->paths, 3);
  if (!p) return;
  line(f.ge, &p[0],
       {pt(hx, b.B - v / 2), pt(hx, b.B - v), pt(b.L, b.B - v), pt(b.L, b.B), pt(b.R - w, b.B), pt(b.R - w, b.T + v),
        pt(b.R, b.T + v), pt(b.R, b.T), pt(b.L + w, b.T), pt(b.L + w, b.B - v / 2), pt(hx, b.B - v / 2)});
  line(f.ge, &p[1],
       {pt(b.R - w, b.T + v), pt(b.L + w + w / 2, b.T + v), pt(b.L + w + w / 2, b.T + v / 2),
        pt(b.L + 2 * w, b.T + v / 2), pt(b.L + 2 * w, b.T + v), pt(b.R - w, b.T + v)});
  line(f.ge, &p[2], {pt(b.L + 2 * w, b.T), pt(b.L + 2 * w, b.T + v / 2)});
  text(out, b.L + w, b.T + v, b.R - w, b.B - v / 2);
}

void horizontalScrollRow(ShapeFrame& f, ShapePath* out) {
  const Box b(f);
  const i64 v = tr(real(b.a1) / 5400 * 0.25_r * b.H), w = tr(part(b.W, b.a1));
  path* p = sshapePaths(f.ge, out, &out->paths, 3);
  if (!p) return;
  line(f.ge, &p[0],
       {pt(b.R - w / 2, b.T + v / 2), pt(b.R - w, b.T + v / 2), pt(b.R - w, b.T), pt(b.R, b.T), pt(b.R, b.B - v),
        pt(b.L + w, b.B - v), pt(b.L + w, b.B), pt(b.L, b.B), pt(b.L, b.T + v), pt(b.R - w / 2, b.T + v),
        pt(b.R - w / 2, b.T + v / 2)});
  line(f.ge, &p[1],
       {pt(b.L + w, b.B - v), pt(b.L + w, b.T + v + v / 2), pt(b.L + w / 2, b.T + v + v / 2),
        pt(b.L + w / 2, b.T + 2 * v), pt(b.L + w, b.T + 2 * v), pt(b.L + w, b.B - v)});
  line(f.ge, &p[2], {pt(b.L, b.T + 2 * v), pt(b.L + w / 2, b.T + 2 * v)});
  text(out, b.L + w, b.T + v, b.R - w / 2, b.B - v);
}

void cloudCalloutRow(ShapeFrame& f, ShapePath* out) {
  const Box b(f);
  // The text rectangle follows the box alone, whatever the callout does to the
  // corners.
  text(out, sshapeOffset(b.L, b.W, 0.135, 1), sshapeOffset(b.T, b.H, 0.145, 1), sshapeOffset(b.R, b.W, 0.2, -1), sshapeOffset(b.B, b.H, 0.2, -1));
  getCloudCalloutPath(f.ge, f.t, f.P, out, &out->paths);
}

// --- Flowchart shapes ----------------------------------------------------------------

// The box with a vertical line at L + W/5 and, for the predefined process (113), one
// at R - W/5 or, for the internal storage (114), a horizontal one at T + H/5.
void processBoxRow(ShapeFrame& f, ShapePath* out) {
  const Box b(f);
  path* p = sshapePaths(f.ge, out, &out->paths, 3);
  if (!p) return;
  boxLine(f.ge, &p[0], b);
  line(f.ge, &p[1], {pt(b.L + b.W / 5, b.T), pt(b.L + b.W / 5, b.B)});
  if (f.type == 113) {
    line(f.ge, &p[2], {pt(b.R - b.W / 5, b.T), pt(b.R - b.W / 5, b.B)});
    text(out, b.L + b.W / 5, b.T, b.R - b.W / 5, b.B);
  } else {
    line(f.ge, &p[2], {pt(b.L, b.T + b.H / 5), pt(b.R, b.T + b.H / 5)});
    text(out, b.L + b.W / 5, b.T + b.H / 5, b.R, b.B);
  }
}

void documentRow(ShapeFrame& f, ShapePath* out) {
  const Box b(f);
  const i64 yw = tr(mul(b.H, 31) / 33.0_r + b.T);
  path* p = sshapePaths(f.ge, out, &out->paths, 1);
  if (!p) return;
  Pen pen(pt(b.L, b.T));
  pen.to(pt(b.R, b.T)).to(pt(b.R, b.B - b.H / 5));
  pen.curve(pt(tr(b.R - b.W / 3.0_r), b.B - b.H / 5), pt(sshapeOffset(b.L, b.W, 0.25, 1), tr(b.H / 5.0_r + b.B)), pt(b.L, yw));
  pen.to(pt(b.L, b.T));
  put(f.ge, p, pen);
  text(out, b.L, b.T, b.R, b.B - b.H / 5);
}

void multidocumentRow(ShapeFrame& f, ShapePath* out) {
  const Box b(f);
  const auto X = [&](i64 x0, real k) { return i64(tr(x0 + k * b.W)); };
  const auto Y = [&](i64 y0, real k) { return i64(tr(y0 + k * b.H)); };
  const i64 y1 = Y(b.T, 0.17_r), x2 = X(b.R, -0.125_r), y3 = Y(b.B, -0.17_r), y4 = Y(b.T, 0.94_r), x5 = X(b.L, 0.06_r);
  const i64 y6 = Y(b.T, 0.08_r), x7 = X(b.R, -0.06_r), y8 = Y(b.B, -0.25_r), x9 = X(b.L, 0.15_r), y10 = Y(b.T, 0.67_r);
  path* p = sshapePaths(f.ge, out, &out->paths, 3);
  if (!p) return;
  Pen pen(pt(b.L, y1));
  pen.to(pt(x2, y1)).to(pt(x2, y3));
  pen.curve(pt(tr(x2 - b.W / 3.0_r), y3), pt(X(b.L, 0.25_r), Y(b.B, 0.2_r)), pt(b.L, y4)).to(pt(b.L, y1));
  put(f.ge, &p[0], pen);
  line(f.ge, &p[1], {pt(x5, y6), pt(x7, y6), pt(x7, y8), pt(x2, y8), pt(x2, y1), pt(x5, y1), pt(x5, y6)});
  line(f.ge, &p[2], {pt(x9, b.T), pt(b.R, b.T), pt(b.R, y10), pt(x7, y10), pt(x7, y6), pt(x9, y6), pt(x9, b.T)});
  text(out, b.L, y1, x2, y3);
}

// The top from x1 = L + k W to x2 = R - k W and the rounded right end, one curve
// through (R + bulge W, middle), back along the bottom to x1: the terminator's and
// the display's common part.
Pen roundedRightEnd(const Box& b, real k, real bulge, i64* x1) {
  *x1 = tr(b.L + k * b.W);
  const i64 x2 = tr(b.R - k * b.W), ym = sshapeOffset(b.T, b.H, 0.5, 1);
  Pen pen(pt(*x1, b.T));
  pen.to(pt(x2, b.T)).curve(pt(tr(b.R + bulge * b.W), ym), pt(x2, b.B), pt(x2, b.B)).to(pt(*x1, b.B));
  return pen;
}

void terminatorRow(ShapeFrame& f, ShapePath* out) {
  const Box b(f);
  path* p = sshapePaths(f.ge, out, &out->paths, 1);
  if (!p) return;
  i64 x1;
  Pen pen = roundedRightEnd(b, 0.1_r, 0.1_r, &x1);
  pen.curve(pt(sshapeOffset(b.L, b.W, 0.1, -1), sshapeOffset(b.T, b.H, 0.5, 1)), pt(x1, b.T), pt(x1, b.T));
  put(f.ge, p, pen);
  text(out, sshapeOffset(b.L, b.W, 0.05, 1), sshapeOffset(b.T, b.H, 0.145, 1), sshapeOffset(b.R, b.W, 0.05, -1), sshapeOffset(b.B, b.H, 0.145, -1));
}

// Manual input (119) slopes its top from L, T + H/5 to R, T; the punched card (122)
// cuts its top-left corner from L + W/5, T to L, T + H/5.
void cutBoxRow(ShapeFrame& f, ShapePath* out) {
  const Box b(f);
  path* p = sshapePaths(f.ge, out, &out->paths, 1);
  if (!p) return;
  const Point top = pt(b.L, b.T + b.H / 5);
  if (f.type == 119)
    line(f.ge, p, {top, pt(b.R, b.T), pt(b.R, b.B), pt(b.L, b.B), top});
  else
    line(f.ge, p, {pt(b.L + b.W / 5, b.T), pt(b.R, b.T), pt(b.R, b.B), pt(b.L, b.B), top, pt(b.L + b.W / 5, b.T)});
  text(out, b.L, b.T + b.H / 5, b.R, b.B);
}

// The connector (121), summing junction (124) and or (125): the ellipse of the box,
// crossed diagonally or straight.
void circleRow(ShapeFrame& f, ShapePath* out) {
  const Box b(f);
  path* p = sshapePaths(f.ge, out, &out->paths, f.type == 121 ? 1 : 3);
  if (!p) return;
  ellipse(f.ge, &p[0], b.L, b.T, b.R, b.B);
  if (f.type == 124) {
    const i64 x1 = sshapeOffset(b.L, b.W, 0.15, 1), y1 = sshapeOffset(b.T, b.H, 0.15, 1), x2 = sshapeOffset(b.R, b.W, 0.15, -1);
    const i64 y2 = sshapeOffset(b.B, b.H, 0.15, -1);
    line(f.ge, &p[1], {pt(x1, y1), pt(x2, y2)});
    line(f.ge, &p[2], {pt(x1, y2), pt(x2, y1)});
  } else if (f.type == 125) {
    const i64 xm = sshapeOffset(b.L, b.W, 0.5, 1), ym = sshapeOffset(b.T, b.H, 0.5, 1);
    line(f.ge, &p[1], {pt(xm, b.T), pt(xm, b.B)});
    line(f.ge, &p[2], {pt(b.L, ym), pt(b.R, ym)});
  }
  insetText(out, b, 0.145_r);
}

void punchedTapeRow(ShapeFrame& f, ShapePath* out) {
  const Box b(f);
  const i64 y1 = tr(b.T + b.H / 10.0_r), y2 = sshapeOffset(b.T, b.H, 0.08, 1), y3 = tr(b.B - b.H / 10.0_r);
  const i64 y4 = sshapeOffset(b.B, b.H, 0.08, -1), x5 = tr(mul(b.W, 9) / 20.0_r + b.L), x6 = tr(b.R - mul(b.W, 9) / 20.0_r);
  const real t = double(b.H / 3.0_r);
  path* p = sshapePaths(f.ge, out, &out->paths, 1);
  if (!p) return;
  Pen pen(pt(b.L, y1));
  pen.curve(pt(x5, tr(t + y1)), pt(x6, tr(y2 - t)), pt(b.R, y2)).to(pt(b.R, y3));
  pen.curve(pt(x6, tr(y3 - t)), pt(x5, tr(t + b.B)), pt(b.L, y4)).to(pt(b.L, y1));
  put(f.ge, p, pen);
  text(out, b.L, sshapeOffset(b.T, b.H, 0.195, 1), b.R, sshapeOffset(b.B, b.H, 0.195, -1));
}

// Collate (126) and sort (127): two triangles meeting at the middle of the box,
// taken as (L + R)/2 and (T + B)/2.
void hourglassRow(ShapeFrame& f, ShapePath* out) {
  const Box b(f);
  const i64 xc = w32(b.L + b.R) / 2, yc = w32(b.T + b.B) / 2;
  path* p = sshapePaths(f.ge, out, &out->paths, 2);
  if (!p) return;
  if (f.type == 126) {
    line(f.ge, &p[0], {pt(b.L, b.T), pt(b.R, b.T), pt(xc, yc), pt(b.L, b.T)});
    line(f.ge, &p[1], {pt(xc, yc), pt(b.R, b.B), pt(b.L, b.B), pt(xc, yc)});
  } else {
    line(f.ge, &p[0], {pt(xc, b.T), pt(b.R, yc), pt(b.L, yc), pt(xc, b.T)});
    line(f.ge, &p[1], {pt(b.L, yc), pt(b.R, yc), pt(xc, b.B), pt(b.L, yc)});
  }
  insetText(out, b, 0.25_r);
}

void mergeRow(ShapeFrame& f, ShapePath* out) {
  const Box b(f);
  path* p = sshapePaths(f.ge, out, &out->paths, 1);
  if (!p) return;
  line(f.ge, p, {pt(b.L, b.T), pt(b.R, b.T), pt(w32(b.L + b.R) / 2, b.B), pt(b.L, b.T)});
  text(out, sshapeOffset(b.L, b.W, 0.25, 1), b.T, sshapeOffset(b.R, b.W, 0.25, -1), sshapeOffset(b.B, b.H, 0.5, -1));
}

void onlineStorageRow(ShapeFrame& f, ShapePath* out) {
  const Box b(f);
  const i64 x = b.L + b.W / 6;
  path* p = sshapePaths(f.ge, out, &out->paths, 1);
  if (!p) return;
  Pen pen(pt(x, b.T));
  pen.to(pt(b.R, b.T)).curve(pt(b.R - b.W / 3, b.CY), pt(b.R, b.B), pt(b.R, b.B));
  pen.to(pt(x, b.B)).curve(pt(b.L - b.W / 6, b.CY), pt(x, b.T), pt(x, b.T));
  put(f.ge, p, pen);
  text(out, x, b.T, b.R - b.W / 3, b.B);
}

void magneticTapeRow(ShapeFrame& f, ShapePath* out) {
  const Box b(f);
  const i64 yt = sshapeOffset(b.B, b.H, 0.15, -1);
  path* p = sshapePaths(f.ge, out, &out->paths, 2);
  if (!p) return;
  ellipse(f.ge, &p[0], b.L, b.T, b.R, b.B, 1800, 1350);
  line(f.ge, &p[1], {pt(sshapeOffset(b.L, b.W, 0.5, 1), b.B), pt(b.R, b.B), pt(b.R, yt), pt(sshapeOffset(b.R, b.W, 0.15, -1), yt)});
  insetText(out, b, 0.145_r);
}

void magneticDrumRow(ShapeFrame& f, ShapePath* out) {
  const Box b(f);
  const i64 x1 = sshapeOffset(b.R, b.W, 0.15, -1), x2 = sshapeOffset(b.L, b.W, 0.15, 1);
  path* p = sshapePaths(f.ge, out, &out->paths, 2);
  if (!p) return;
  ellipse(f.ge, &p[0], b.R - b.W / 3, b.T, b.R, b.B);
  Pen pen(pt(x1, b.T));
  pen.to(pt(x2, b.T)).curve(pt(sshapeOffset(b.L, b.W, 0.15, -1), b.CY), pt(x2, b.B), pt(x2, b.B)).to(pt(x1, b.B));
  put(f.ge, &p[1], pen);
  text(out, x2, b.T, b.R - b.W / 3, b.B);
}

void displayRow(ShapeFrame& f, ShapePath* out) {
  const Box b(f);
  path* p = sshapePaths(f.ge, out, &out->paths, 1);
  if (!p) return;
  i64 x1;
  Pen pen = roundedRightEnd(b, 0.17_r, 0.125_r, &x1);
  pen.to(pt(b.L, sshapeOffset(b.T, b.H, 0.5, 1))).to(pt(x1, b.T));
  put(f.ge, p, pen);
  text(out, x1, b.T, sshapeOffset(b.R, b.W, 0.17, -1), b.B);
}

void delayRow(ShapeFrame& f, ShapePath* out) {
  const Box b(f);
  const i64 x1 = sshapeOffset(b.L, b.W, 0.58, 1), ym = sshapeOffset(b.T, b.H, 0.5, 1);
  path* p = sshapePaths(f.ge, out, &out->paths, 1);
  if (!p) return;
  Pen pen(pt(b.L, b.T));
  pen.to(pt(x1, b.T)).curve(pt(b.R, b.T), pt(b.R, ym), pt(b.R, ym)).curve(pt(b.R, b.B), pt(x1, b.B), pt(x1, b.B));
  pen.to(pt(b.L, b.B)).to(pt(b.L, b.T));
  put(f.ge, p, pen);
  text(out, b.L, b.T, sshapeOffset(b.R, b.W, 0.145, -1), sshapeOffset(b.B, b.H, 0.145, -1));
}

void offPageConnectorRow(ShapeFrame& f, ShapePath* out) {
  const Box b(f);
  path* p = sshapePaths(f.ge, out, &out->paths, 1);
  if (!p) return;
  const i64 y = b.B - b.H / 5;
  line(f.ge, p, {pt(b.L, b.T), pt(b.R, b.T), pt(b.R, y), pt(b.CX, b.B), pt(b.L, y), pt(b.L, b.T)});
  text(out, b.L, b.T, b.R, y);
}

// The text-effect shapes (137 to 176) draw as their box.
void textEffectRow(ShapeFrame& f, ShapePath* out) {
  path* p = sshapePaths(f.ge, out, &out->paths, 1);
  if (p) boxLine(f.ge, p, Box(f));
}

// --- Action buttons ---------------------------------------------------------------

// The frame every button shares: the bevel of the border r and the icon's size d,
// from the shorter side (of the edges or of the sizes).
struct Button {
  Box b;
  i64 r, d;
  Button(const ShapeFrame& f, bool sizeForm) : b(f) {
    const i64 s = sizeForm ? shorterSize(b) : shorterEdge(b);
    r = tr(real(mul(s, b.a1)) / 21600);
    const i64 p = tr(75 - real(b.a1) / 21600 * 200);
    d = mul(s, p) / 100;
  }
  Point at(i64 dx, i64 dy) const { return pt(b.CX + dx, b.CY + dy); }
  // CX + k, CY + k with k a real offset.
  i64 x(real k) const { return tr(b.CX + k); }
  i64 y(real k) const { return tr(b.CY + k); }
};

void homeButtonRow(ShapeFrame& f, ShapePath* out) {
  const Button k(f, false);
  const i64 d = k.d, CY = k.b.CY;
  const i64 xa = k.x(-d / 2.64_r), xb = k.x(d / 2.64_r), x1 = k.x(d / 5.45_r), y1 = k.y(-d / 2.27_r);
  const i64 x2 = k.x(d / 3.13_r), y2 = k.y(-d / 5.3_r), y3 = k.y(-d / 3.2_r);
  path* p = bevel(f, out, k.r, 9);
  if (!p) return;
  line(f.ge, &p[5], {pt(xa, CY), pt(xb, CY), pt(xb, CY + d / 2), pt(xa, CY + d / 2), pt(xa, CY)});
  line(f.ge, &p[6], {k.at(-d / 2, 0), k.at(0, -d / 2), k.at(d / 2, 0), k.at(-d / 2, 0)});
  line(f.ge, &p[7], {k.at(-d / 15, d / 4), k.at(d / 15, d / 4), k.at(d / 15, d / 2), k.at(-d / 15, d / 2),
                     k.at(-d / 15, d / 4)});
  line(f.ge, &p[8], {pt(x1, y1), pt(x2, y1), pt(x2, y2), pt(x1, y3), pt(x1, y1)});
}

void helpButtonRow(ShapeFrame& f, ShapePath* out) {
  const Button k(f, true);
  const i64 d = k.d, CX = k.b.CX, CY = k.b.CY, e = (4 * d) / 7, g = (4 * d) / 14;
  const i64 y3 = k.y(-0.22_r * d), x4 = k.x(0.128_r * e), y5 = k.y(0.096_r * d), y6 = k.y(0.244_r * d);
  const i64 x7 = k.x(-0.128_r * e), y8 = k.y(0.074_r * d), y9 = k.y(-0.106_r * d), x10 = k.x(0.244_r * e);
  const i64 y11 = k.y(-0.364_r * d), x12 = k.x(-0.244_r * e);
  path* p = bevel(f, out, k.r, 7);
  if (!p) return;
  ellipse(f.ge, &p[5], k.x(-0.182_r * e), k.y(0.284_r * d), k.x(0.182_r * e), CY + d / 2);
  const i64 top = CY - d / 2;
  Pen pen(pt(CX - g, y3));
  pen.curve(pt(CX - g, top), pt(CX, top), pt(CX, top)).curve(pt(CX + g, top), pt(CX + g, y3), pt(CX + g, y3));
  pen.curve(pt(CX + g, CY), pt(CX + e / 5, CY), pt(CX + e / 5, CY)).curve(pt(x4, CY), pt(x4, y5), pt(x4, y5));
  pen.to(pt(x4, y6)).to(pt(x7, y6)).to(pt(x7, y8)).curve(pt(x7, y9), pt(x4, y9), pt(x4, y9));
  pen.curve(pt(x10, y9), pt(x10, y3), pt(x10, y3)).curve(pt(x10, y11), pt(CX, y11), pt(CX, y11));
  pen.curve(pt(x12, y11), pt(x12, y3), pt(x12, y3)).to(pt(CX - g, y3));
  put(f.ge, &p[6], pen);
}

void infoButtonRow(ShapeFrame& f, ShapePath* out) {
  const Button k(f, true);
  const i64 d = k.d, CX = k.b.CX, CY = k.b.CY;
  const i64 x3 = k.x(-0.188_r * d), y4 = k.y(-0.192_r * d), x5 = k.x(0.096_r * d), y6 = k.y(0.308_r * d);
  const i64 x7 = k.x(0.188_r * d), y8 = k.y(0.376_r * d), x9 = k.x(-0.096_r * d), y10 = k.y(-0.128_r * d);
  path* p = bevel(f, out, k.r, 8);
  if (!p) return;
  ellipse(f.ge, &p[5], CX - d / 2, CY - d / 2, CX + d / 2, CY + d / 2);
  ellipse(f.ge, &p[6], k.x(-0.124_r * d), k.y(-0.468_r * d), k.x(0.124_r * d), k.y(-0.22_r * d));
  line(f.ge, &p[7],
       {pt(x3, y4), pt(x5, y4), pt(x5, y6), pt(x7, y6), pt(x7, y8), pt(x3, y8), pt(x3, y6), pt(x9, y6), pt(x9, y10),
        pt(x3, y10), pt(x3, y4)});
}

// Forward (194) points right, back (195) left.
void nextButtonRow(ShapeFrame& f, ShapePath* out) {
  const Button k(f, false);
  const i64 h = k.d / 2;
  path* p = bevel(f, out, k.r, 6);
  if (!p) return;
  if (f.type == 194)
    line(f.ge, &p[5], {k.at(-h, -h), k.at(h, 0), k.at(-h, h), k.at(-h, -h)});
  else
    line(f.ge, &p[5], {k.at(-h, 0), k.at(h, -h), k.at(h, h), k.at(-h, 0)});
}

// End (196) has its bar on the right, beginning (197) on the left.
void endButtonRow(ShapeFrame& f, ShapePath* out) {
  const Button k(f, false);
  const i64 h = k.d / 2, q = k.d / 4, t = k.d / 3;
  path* p = bevel(f, out, k.r, 7);
  if (!p) return;
  if (f.type == 196) {
    line(f.ge, &p[5], {k.at(-h, -h), k.at(q, 0), k.at(-h, h), k.at(-h, -h)});
    line(f.ge, &p[6], {k.at(t, -h), k.at(h, -h), k.at(h, h), k.at(t, h), k.at(t, -h)});
  } else {
    line(f.ge, &p[5], {k.at(-q, 0), k.at(h, -h), k.at(h, h), k.at(-q, 0)});
    line(f.ge, &p[6], {k.at(-h, -h), k.at(-t, -h), k.at(-t, h), k.at(-h, h), k.at(-h, -h)});
  }
}

void returnButtonRow(ShapeFrame& f, ShapePath* out) {
  const Button k(f, true);
  const i64 d = k.d, h = d / 2, q = d / 4, CX = k.b.CX, CY = k.b.CY;
  const i64 x3 = k.x(0.376_r * d), y4 = k.y(0.14_r * d), x5 = k.x(0.02_r * d), x6 = k.x(-0.14_r * d);
  const i64 y7 = k.y(0.144_r * d), x8 = k.x(-0.156_r * d), y9 = k.y(0.244_r * d), x10 = k.x(0.124_r * d);
  path* p = bevel(f, out, k.r, 6);
  if (!p) return;
  Pen pen(k.at(q, -h));
  pen.to(k.at(h, -q)).to(pt(x3, CY - q)).to(pt(x3, y4));
  pen.curve(pt(x3, CY + h), pt(x5, CY + h), pt(x5, CY + h)).to(pt(x6, CY + h));
  pen.curve(pt(CX - h, CY + h), pt(CX - h, y7), pt(CX - h, y7)).to(k.at(-h, -q)).to(k.at(-q, -q)).to(pt(CX - q, y4));
  pen.curve(pt(CX - q, y9), pt(x8, y9), pt(x8, y9)).to(pt(x5, y9)).curve(pt(x10, y9), pt(x10, y4), pt(x10, y4));
  pen.to(pt(x10, CY - q)).to(k.at(0, -q)).to(k.at(q, -h));
  put(f.ge, &p[5], pen);
}

void documentButtonRow(ShapeFrame& f, ShapePath* out) {
  const Button k(f, true);
  const i64 d = k.d, h = d / 2, q = d / 4, e = (3 * d) / 4, CX = k.b.CX, CY = k.b.CY;
  const i64 x3 = tr(e / 6.5_r + CX);
  path* p = bevel(f, out, k.r, 7);
  if (!p) return;
  line(f.ge, &p[5],
       {k.at(-e / 2, -h), pt(x3, CY - h), pt(x3, CY - q), k.at(e / 2, -q), k.at(e / 2, h), k.at(-e / 2, h),
        k.at(-e / 2, -h)});
  line(f.ge, &p[6], {pt(x3, CY - h), pt(x3, CY - q), k.at(e / 2, -q), pt(x3, CY - h)});
}

void soundButtonRow(ShapeFrame& f, ShapePath* out) {
  const Button k(f, false);
  const i64 d = k.d, h = d / 2, q = d / 4, CX = k.b.CX, CY = k.b.CY;
  const i64 x4 = k.x(-d / 5.45_r), y3 = k.y(-d / 5.45_r), y6 = k.y(d / 5.45_r), x5 = k.x(d / 7.5_r);
  const i64 y7 = k.y(-d / 2.66_r), y8 = k.y(d / 2.66_r);
  path* p = bevel(f, out, k.r, 9);
  if (!p) return;
  line(f.ge, &p[5],
       {pt(CX - h, y3), pt(x4, y3), pt(x5, CY - h), pt(x5, CY + h), pt(x4, y6), pt(CX - h, y6), pt(CX - h, y3)});
  line(f.ge, &p[6], {pt(CX + q, y3), pt(CX + h, y7)});
  line(f.ge, &p[7], {k.at(q, 0), k.at(h, 0)});
  line(f.ge, &p[8], {pt(CX + q, y6), pt(CX + h, y8)});
}

void movieButtonRow(ShapeFrame& f, ShapePath* out) {
  const Button k(f, false);
  const i64 d = k.d, h = d / 2, q = d / 4, CX = k.b.CX, CY = k.b.CY;
  const i64 xa = k.x(-d / 2.3_r), xb = k.x(-d / 2.45_r), ya = k.y(-h / 2.15_r), xc = k.x(d / 3.45_r);
  const i64 yb = k.y(-h / 2.5_r), yc = k.y(-h / 3.33_r), xd = k.x(d / 2.45_r), xe = k.x(d / 2.17_r);
  const i64 yd = k.y(h / 2.77_r), xf = k.x(d / 2.5_r), ye = k.y(h / 4.25_r), xg = k.x(-d / 2.55_r);
  const i64 yf = k.y(-h / 6.25_r), yg = k.y(-h / 8.33_r);
  path* p = bevel(f, out, k.r, 6);
  if (!p) return;
  line(f.ge, &p[5],
       {pt(CX - h, CY - q), pt(xa, CY - q), pt(xb, ya), pt(CX + q, ya), pt(xc, yb), pt(xc, yc), pt(xd, yc),
        pt(xe, yb), pt(CX + h, yb), pt(CX + h, yd), pt(xe, yd), pt(xf, ye), pt(xc, ye), pt(xc, CY + q),
        pt(xg, CY + q), pt(xg, yf), pt(xb, yf), pt(xa, yg), pt(CX - h, yg), pt(CX - h, CY - q)});
}

// Types 137 to 176 share one row and are listed after the others.
constexpr ShapeRowEntry kRows[] = {
    {85, bevelRow},
    {86, bracketRow},
    {87, bracketRow},
    {88, braceRow},
    {89, braceRow},
    {90, leftUpArrowRow},
    {91, bentUpArrowRow},
    {92, bentArrowRow},
    {93, seal24Row},
    {94, stripedRightArrowRow},
    {95, notchedRightArrowRow},
    {97, smileyRow},
    {98, verticalScrollRow},
    {99, horizontalScrollRow},
    {102, uTurnArrowRow},
    {103, curvedSideArrowRow},
    {104, curvedSideArrowRow},
    {105, curvedUpDownArrowRow},
    {106, curvedUpDownArrowRow},
    {107, cloudCalloutRow},
    {113, processBoxRow},
    {114, processBoxRow},
    {115, documentRow},
    {116, multidocumentRow},
    {117, terminatorRow},
    {119, cutBoxRow},
    {121, circleRow},
    {122, cutBoxRow},
    {123, punchedTapeRow},
    {124, circleRow},
    {125, circleRow},
    {126, hourglassRow},
    {127, hourglassRow},
    {129, mergeRow},
    {131, onlineStorageRow},
    {132, magneticTapeRow},
    {134, magneticDrumRow},
    {135, displayRow},
    {136, delayRow},
    {178, offPageConnectorRow},
    {183, leftRightUpArrowRow},
    {184, sunRow},
    {185, moonRow},
    {186, bracketPairRow},
    {187, bracePairRow},
    {188, seal4Row},
    {189, doubleWaveRow},
    {190, bevelRow},
    {191, homeButtonRow},
    {192, helpButtonRow},
    {193, infoButtonRow},
    {194, nextButtonRow},
    {195, nextButtonRow},
    {196, endButtonRow},
    {197, endButtonRow},
    {198, returnButtonRow},
    {199, documentButtonRow},
    {200, soundButtonRow},
    {201, movieButtonRow},
    {137, textEffectRow}, {138, textEffectRow}, {139, textEffectRow}, {140, textEffectRow}, {141, textEffectRow},
    {142, textEffectRow}, {143, textEffectRow}, {144, textEffectRow}, {145, textEffectRow}, {146, textEffectRow},
    {147, textEffectRow}, {148, textEffectRow}, {149, textEffectRow}, {150, textEffectRow}, {151, textEffectRow},
    {152, textEffectRow}, {153, textEffectRow}, {154, textEffectRow}, {155, textEffectRow}, {156, textEffectRow},
    {157, textEffectRow}, {158, textEffectRow}, {159, textEffectRow}, {160, textEffectRow}, {161, textEffectRow},
    {162, textEffectRow}, {163, textEffectRow}, {164, textEffectRow}, {165, textEffectRow}, {166, textEffectRow},
    {167, textEffectRow}, {168, textEffectRow}, {169, textEffectRow}, {170, textEffectRow}, {171, textEffectRow},
    {172, textEffectRow}, {173, textEffectRow}, {174, textEffectRow}, {175, textEffectRow}, {176, textEffectRow},
};

}  // namespace

ShapeRowList sshapeSymbolRows() { return {kRows, int(std::size(kRows))}; }
