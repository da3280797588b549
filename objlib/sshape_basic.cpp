// Rows of the auto-shape table: the basic, rounded and curved shapes, line
// callouts, block arrows and arrow callouts, stars, seals and explosions,
// ribbons and waves.
//
// Every row works in the upright frame with 32-bit integer arithmetic: integer
// sums and products are formed in 64 bits and wrapped to 32, "/" between integers
// truncates toward zero, and a length times an adjust value is an integer product
// divided by 21600 in extended precision and truncated where the row stores it.
#include "sshape.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "gedoc.h"

namespace {

using real = long double;
using I = int64_t;

int32_t wrap(I v) { return int32_t(v); }
Point pt(I x, I y) { return {wrap(x), wrap(y)}; }
int32_t tr(real v) { return toCoord(v); }
// len * a / 21600: the product in 32 bits, the division real.
real scaled(int32_t len, int32_t a) { return real(wrap(I(len) * a)) / 21600; }
// trunc(base + sign * scaled(len, a)) as the extended reals give it, in integers:
// the exact value is a multiple of 1/21600, so unless it is an integer (when every
// step is exact) it lies at least 1/21600 from one, while the two roundings of the
// reals stray by less than 2^-31 for a base and length of 32 bits.
int32_t shifted(I base, int32_t len, int32_t a, int sign) {
  const I v = (base * 21600 + sign * I(wrap(I(len) * a))) / 21600;
  return v >= INT32_MIN && v <= INT32_MAX ? int32_t(v) : INT32_MIN;
}
// k * len / d, all in 32-bit integers.
// The shapes' denominators are small (below 2^15): a 32-bit quotient in doubles is
// then within 2^-22 of the true one, which lies at least 1/d from any integer it
// is not, so it truncates to the integer quotient, at less cost than dividing
// integers.
int32_t mulDiv(int k, int32_t len, int d) {
  const int32_t n = wrap(I(k) * len);
  return d > 0 && d < 32768 ? int32_t(double(n) / d) : n / d;
}
int32_t shorter(const ShapeFrame& f) { return f.W < f.H ? f.W : f.H; }

// A sub-path built point by point. Every segment records its two control points
// (a straight one its own ends) and they are kept when any segment is curved.
struct Figure {
  Point pts[66];
  Point ctl[130];
  int np = 0, nc = 0;
  bool curved = false;
  explicit Figure(Point first) { pts[np++] = first; }
  Figure& to(Point p) {
    ctl[nc++] = pts[np - 1];
    ctl[nc++] = p;
    pts[np++] = p;
    return *this;
  }
  Figure& curve(Point c1, Point c2, Point p) {
    ctl[nc++] = c1;
    ctl[nc++] = c2;
    pts[np++] = p;
    curved = true;
    return *this;
  }
  Figure& close() { return to(pts[0]); }
};

void store(GE* ge, path* p, const Figure& fig) {
  sshapePoly(ge, p, fig.pts, fig.np);
  if (!fig.curved || !p->pts) return;
  p->ctl = static_cast<Point*>(gloc(ge, sizeof(Point) * size_t(fig.nc)));
  if (!p->ctl) return;
  for (int i = 0; i < fig.nc; i++) p->ctl[i] = fig.ctl[i];
  p->nctl = fig.nc;
}

void line(GE* ge, path* p, Point a, Point b) {
  const Point pts[2] = {a, b};
  sshapePoly(ge, p, pts, 2);
}

void single(ShapeFrame& f, ShapePath* out, const Figure& fig) {
  if (path* p = sshapePaths(f.ge, out, &out->paths, 1)) store(f.ge, p, fig);
}

void text(ShapePath* out, I l, I t, I r, I b) { out->text = {wrap(l), wrap(t), wrap(r), wrap(b)}; }

void box(ShapeFrame& f, path* p) {
  store(f.ge, p, Figure({f.L, f.T}).to({f.R, f.T}).to({f.R, f.B}).to({f.L, f.B}).close());
}

// The point at which an arc starts and the one at which it ends; a sub-path
// without points stands for the centre of its box.
Point firstOf(const path& p, Point c) { return p.npts ? p.pts[0] : c; }
Point lastOf(const path& p, Point c) { return p.npts ? p.pts[p.npts - 1] : c; }

// --- Basic polygons ------------------------------------------------------------------

void diamondRow(ShapeFrame& f, ShapePath* out) {
  const int32_t mx = wrap(I(f.L) + f.R) / 2, my = wrap(I(f.T) + f.B) / 2;
  single(f, out, Figure(pt(mx, f.T)).to(pt(f.R, my)).to(pt(mx, f.B)).to(pt(f.L, my)).close());
  text(out, I(f.L) + f.W / 4, I(f.T) + f.H / 4, I(f.R) - f.W / 4, I(f.B) - f.H / 4);
}

void triangleRow(ShapeFrame& f, ShapePath* out) {
  const int32_t ax = shifted(f.L, f.W, f.a[1], 1);
  single(f, out, Figure(pt(ax, f.T)).to(pt(f.R, f.B)).to(pt(f.L, f.B)).close());
  text(out, tr(scaled(wrap(I(ax) - f.L), f.a[1]) + f.L), I(f.T) + f.H / 4, tr(f.R - scaled(wrap(I(f.R) - ax), f.a[1])),
       f.B);
}

void rightTriangleRow(ShapeFrame& f, ShapePath* out) {
  single(f, out, Figure(pt(f.L, f.T)).to(pt(f.R, f.B)).to(pt(f.L, f.B)).close());
  text(out, f.L, I(f.T) + f.H / 2, I(f.R) - f.W / 4, f.B);
}

// The insets of the slanted shapes: a1 of the width from the left and the right.
struct Insets {
  int32_t xa, xb;
};
Insets insets(const ShapeFrame& f) { return {shifted(f.L, f.W, f.a[1], 1), shifted(f.R, f.W, f.a[1], -1)}; }

void parallelogramRow(ShapeFrame& f, ShapePath* out) {
  const Insets s = insets(f);
  single(f, out, Figure(pt(s.xa, f.T)).to(pt(f.R, f.T)).to(pt(s.xb, f.B)).to(pt(f.L, f.B)).close());
  text(out, s.xa, f.T, s.xb, f.B);
}

void trapezoidRow(ShapeFrame& f, ShapePath* out) {
  const Insets s = insets(f);
  single(f, out, Figure(pt(f.L, f.T)).to(pt(f.R, f.T)).to(pt(s.xb, f.B)).to(pt(s.xa, f.B)).close());
  text(out, s.xa, f.T, s.xb, f.B);
}

void hexagonRow(ShapeFrame& f, ShapePath* out) {
  const Insets s = insets(f);
  const I my = I(f.T) + f.H / 2;
  single(f, out,
         Figure(pt(s.xa, f.T)).to(pt(s.xb, f.T)).to(pt(f.R, my)).to(pt(s.xb, f.B)).to(pt(s.xa, f.B)).to(pt(f.L, my)).close());
  text(out, s.xa, f.T, s.xb, f.B);
}

void octagonRow(ShapeFrame& f, ShapePath* out) {
  const I r = shifted(0, shorter(f), f.a[1], 1);
  const I L = f.L, T = f.T, R = f.R, B = f.B;
  single(f, out,
         Figure(pt(L + r, T))
             .to(pt(R - r, T))
             .to(pt(R, T + r))
             .to(pt(R, B - r))
             .to(pt(R - r, B))
             .to(pt(L + r, B))
             .to(pt(L, B - r))
             .to(pt(L, T + r))
             .close());
  text(out, L + r, T, R - r, B);
}

void plusRow(ShapeFrame& f, ShapePath* out) {
  const I r = shifted(0, shorter(f), f.a[1], 1);
  const I L = f.L, T = f.T, R = f.R, B = f.B;
  single(f, out,
         Figure(pt(L + r, T))
             .to(pt(R - r, T))
             .to(pt(R - r, T + r))
             .to(pt(R, T + r))
             .to(pt(R, B - r))
             .to(pt(R - r, B - r))
             .to(pt(R - r, B))
             .to(pt(L + r, B))
             .to(pt(L + r, B - r))
             .to(pt(L, B - r))
             .to(pt(L, T + r))
             .to(pt(L + r, T + r))
             .close());
  text(out, L + r, T, R - r, B);
}

void pentagonRow(ShapeFrame& f, ShapePath* out) {
  const I mx = wrap(I(f.L) + f.R) / 2, my = wrap(I(f.T) + f.B) / 2;
  const I x1 = I(f.L) + f.W / 5, x4 = I(f.L) + mulDiv(4, f.W, 5);
  single(f, out, Figure(pt(mx, f.T)).to(pt(f.R, my)).to(pt(x4, f.B)).to(pt(x1, f.B)).to(pt(f.L, my)).close());
  text(out, x1, I(f.T) + f.H / 4, x4, f.B);
}

// --- Rounded, solid and curved shapes --------------------------------------------------

void roundRectRow(ShapeFrame& f, ShapePath* out) {
  const I r = shifted(0, shorter(f), f.a[1], 1);
  const I L = f.L, T = f.T, R = f.R, B = f.B;
  single(f, out,
         Figure(pt(L + r, T))
             .to(pt(R - r, T))
             .curve(pt(R, T), pt(R, T + r), pt(R, T + r))
             .to(pt(R, B - r))
             .curve(pt(R, B), pt(R - r, B), pt(R - r, B))
             .to(pt(L + r, B))
             .curve(pt(L, B), pt(L, B - r), pt(L, B - r))
             .to(pt(L, T + r))
             .curve(pt(L, T), pt(L + r, T), pt(L + r, T)));
  text(out, L + r, T, R - r, B);
}

void cubeRow(ShapeFrame& f, ShapePath* out) {
  const int32_t xa = shifted(f.L, f.W, f.a[1], 1), xb = shifted(f.R, f.W, f.a[1], -1);
  const int32_t ya = shifted(f.T, f.H, f.a[1], 1), yb = shifted(f.B, f.H, f.a[1], -1);
  path* p = sshapePaths(f.ge, out, &out->paths, 3);
  if (!p) return;
  store(f.ge, &p[0], Figure(pt(xa, f.T)).to(pt(f.R, f.T)).to(pt(xb, ya)).to(pt(f.L, ya)).close());
  store(f.ge, &p[1], Figure(pt(f.L, ya)).to(pt(xb, ya)).to(pt(xb, f.B)).to(pt(f.L, f.B)).close());
  store(f.ge, &p[2], Figure(pt(xb, ya)).to(pt(f.R, f.T)).to(pt(f.R, yb)).to(pt(xb, f.B)).close());
  text(out, f.L, ya, xb, f.B);
}

void plaqueRow(ShapeFrame& f, ShapePath* out) {
  const I r = shifted(0, shorter(f), f.a[1], 1);
  const I L = f.L, T = f.T, R = f.R, B = f.B;
  single(f, out,
         Figure(pt(L + r, T))
             .to(pt(R - r, T))
             .curve(pt(R - r, T + r), pt(R, T + r), pt(R, T + r))
             .to(pt(R, B - r))
             .curve(pt(R - r, B - r), pt(R - r, B), pt(R - r, B))
             .to(pt(L + r, B))
             .curve(pt(L + r, B - r), pt(L, B - r), pt(L, B - r))
             .to(pt(L, T + r))
             .curve(pt(L + r, T + r), pt(L + r, T), pt(L + r, T)));
  text(out, L + r, T + r, R, B - r);
}

void canRow(ShapeFrame& f, ShapePath* out) {
  const bool can = f.type == 23;
  const int32_t h = can ? tr(scaled(f.H, f.a[1])) : sshapeOffset(0, f.H, 0.3125, 1);
  if (can && h == 0) {
    // A can without ellipses is drawn as its box.
    if (path* p = sshapePaths(f.ge, out, &out->paths, 1)) box(f, p);
    return;
  }
  path* p = sshapePaths(f.ge, out, &out->paths, 4);
  if (!p) return;
  sshapeArc(f.ge, f.L, f.T, f.R, wrap(I(f.T) + h), 0, 3600, &p[0]);
  sshapeArc(f.ge, f.L, wrap(I(f.B) - h), f.R, f.B, 900, 2700, &p[1]);
  const int32_t top = tr(f.T + h * real(0.5)), bottom = tr(f.B - h * real(0.5));
  line(f.ge, &p[2], pt(f.L, top), pt(f.L, bottom));
  line(f.ge, &p[3], pt(f.R, top), pt(f.R, bottom));
  text(out, f.L, I(f.T) + h, f.R, can ? I(f.B) - h : sshapeOffset(f.B, f.H, 0.16, -1));
}

// The text of the rings: measured from the inner box's corner with the outer
// box's size.
void ringText(const ShapeFrame& f, int32_t d, ShapePath* out) {
  const int32_t x = wrap(I(f.L) + d), y = wrap(I(f.T) + d);
  text(out, tr(f.W * real(0.165) + x), tr(f.H * real(0.165) + y), tr(f.W * real(0.835) + x), tr(f.H * real(0.835) + y));
}

void donutRow(ShapeFrame& f, ShapePath* out) {
  const I d = shifted(0, shorter(f), f.a[1], 1);
  path* p = sshapePaths(f.ge, out, &out->paths, 2);
  if (!p) return;
  sshapeArc(f.ge, f.L, f.T, f.R, f.B, 0, 3600, &p[0]);
  sshapeArc(f.ge, wrap(f.L + d), wrap(f.T + d), wrap(f.R - d), wrap(f.B - d), 0, 3600, &p[1]);
  ringText(f, int32_t(d), out);
}

void prohibitionRow(ShapeFrame& f, ShapePath* out) {
  const I d = shifted(0, shorter(f), f.a[1], 1);
  const int32_t aa = f.a[1] == 7200 ? 0 : f.a[1];
  const real s = real(wrap(I(aa) * 450)) / 7200;
  path* p = sshapePaths(f.ge, out, &out->paths, 5);
  if (!p) return;
  const int32_t x0 = wrap(f.L + d), y0 = wrap(f.T + d), x1 = wrap(f.R - d), y1 = wrap(f.B - d);
  sshapeArc(f.ge, f.L, f.T, f.R, f.B, 0, 3600, &p[0]);
  sshapeArc(f.ge, x0, y0, x1, y1, tr(s + 1350), tr(3150 - s), &p[1]);
  sshapeArc(f.ge, x0, y0, x1, y1, tr(s + 3150), tr(1350 - s), &p[2]);
  const Point c = pt(x0 + (I(x1) - x0) / 2, y0 + (I(y1) - y0) / 2);
  line(f.ge, &p[3], firstOf(p[2], c), lastOf(p[2], c));
  line(f.ge, &p[4], firstOf(p[1], c), lastOf(p[1], c));
  ringText(f, int32_t(d), out);
}

void foldedCornerRow(ShapeFrame& f, ShapePath* out) {
  const real s = scaled(f.W, f.a[1]);
  const int32_t yf = shifted(f.T, f.H, f.a[1], 1), xf = tr(s + f.L), fx = tr(f.W / 12 + (s + f.L));
  path* p = sshapePaths(f.ge, out, &out->paths, 2);
  if (!p) return;
  store(f.ge, &p[0], Figure(pt(f.L, f.T)).to(pt(f.R, f.T)).to(pt(f.R, yf)).to(pt(xf, f.B)).to(pt(f.L, f.B)).close());
  const Point c1 = pt(tr((I(f.R) - fx) * real(0.25) + fx), wrap(I(f.B) - yf) / 3 + I(yf));
  store(f.ge, &p[1], Figure(pt(fx, yf)).curve(c1, pt(f.R, yf), pt(f.R, yf)).to(pt(xf, f.B)).to(pt(fx, yf)));
  text(out, f.L, f.T, f.R, yf);
}

void heartRow(ShapeFrame& f, ShapePath* out) {
  const I cx = I(f.L) + f.W / 2, y1 = I(f.T) + f.H / 10, y2 = I(f.T) + f.H / 5;
  const I third = wrap(I(f.R) - cx) / 3, top = 2 * I(f.T) - y2;
  const int32_t mid = sshapeOffset(f.B, f.H, 0.5, -1);
  single(f, out,
         Figure(pt(cx, y1))
             .curve(pt(third + cx, top), pt(f.R, f.T), pt(f.R, y2))
             .curve(pt(f.R, mid), pt(cx, f.B), pt(cx, f.B))
             .curve(pt(cx, f.B), pt(f.L, mid), pt(f.L, y2))
             .curve(pt(f.L, f.T), pt(cx - third, top), pt(cx, y1)));
  text(out, sshapeOffset(f.L, f.W, 0.235, 1), sshapeOffset(f.T, f.H, 0.11, 1), sshapeOffset(f.R, f.W, 0.235, -1),
       sshapeOffset(f.B, f.H, 0.37, -1));
}

// --- Line callouts -------------------------------------------------------------------

// Draws the box, the leader through `points` points given by a1.. (out and back
// when it has more than one segment), and, when asked, the accent line at the x of
// the last point.
void lineCallout(ShapeFrame& f, ShapePath* out, int points, bool accent) {
  path* p = sshapePaths(f.ge, out, &out->paths, accent ? 3 : 2);
  if (!p) return;
  box(f, &p[0]);
  Point lead[4];
  for (int i = 0; i < points; i++)
    lead[i] = {shifted(f.L, f.W, f.a[2 * i + 1], 1), shifted(f.T, f.H, f.a[2 * i + 2], 1)};
  Figure leader(lead[0]);
  for (int i = 1; i < points; i++) leader.to(lead[i]);
  if (points > 2)
    for (int i = points - 1; i >= 0; i--) leader.to(lead[i]);
  store(f.ge, &p[1], leader);
  if (accent) line(f.ge, &p[2], pt(lead[points - 1].x, f.T), pt(lead[points - 1].x, f.B));
}

void callout1Row(ShapeFrame& f, ShapePath* out) { lineCallout(f, out, 2, f.type == 45 || f.type == 51); }
void callout2Row(ShapeFrame& f, ShapePath* out) { lineCallout(f, out, 3, f.type == 46 || f.type == 52); }
void callout3Row(ShapeFrame& f, ShapePath* out) { lineCallout(f, out, 4, f.type == 47 || f.type == 53); }

// --- Block arrows and arrow callouts -------------------------------------------------------

// The positions a value k gives along each axis: from the left (x) or right (xr),
// from the top (y) or bottom (yb).
struct Along {
  int32_t x, xr, y, yb;
};
Along along(const ShapeFrame& f, int32_t a) {
  return {shifted(f.L, f.W, a, 1), shifted(f.R, f.W, a, -1), shifted(f.T, f.H, a, 1), shifted(f.B, f.H, a, -1)};
}

void rightArrowRow(ShapeFrame& f, ShapePath* out) {
  const I hx = along(f, f.a[1]).x;
  const Along s = along(f, f.a[2]);
  single(f, out,
         Figure(pt(f.L, s.y))
             .to(pt(hx, s.y))
             .to(pt(hx, f.T))
             .to(pt(f.R, I(f.T) + f.H / 2))
             .to(pt(hx, f.B))
             .to(pt(hx, s.yb))
             .to(pt(f.L, s.yb))
             .close());
  text(out, f.L, s.y, I(f.R) - wrap(I(f.R) - hx) / 2, s.yb);
}

void leftArrowRow(ShapeFrame& f, ShapePath* out) {
  const I hx = along(f, f.a[1]).x;
  const Along s = along(f, f.a[2]);
  single(f, out,
         Figure(pt(f.L, I(f.T) + f.H / 2))
             .to(pt(hx, f.T))
             .to(pt(hx, s.y))
             .to(pt(f.R, s.y))
             .to(pt(f.R, s.yb))
             .to(pt(hx, s.yb))
             .to(pt(hx, f.B))
             .close());
  text(out, I(f.L) + wrap(hx - f.L) / 2, s.y, f.R, s.yb);
}

void downArrowRow(ShapeFrame& f, ShapePath* out) {
  const I hy = along(f, f.a[1]).y;
  const Along s = along(f, f.a[2]);
  single(f, out,
         Figure(pt(s.x, f.T))
             .to(pt(s.xr, f.T))
             .to(pt(s.xr, hy))
             .to(pt(f.R, hy))
             .to(pt(I(f.L) + f.W / 2, f.B))
             .to(pt(f.L, hy))
             .to(pt(s.x, hy))
             .close());
  text(out, s.x, f.T, s.xr, I(f.B) - wrap(I(f.B) - hy) / 2);
}

void upArrowRow(ShapeFrame& f, ShapePath* out) {
  const I hy = along(f, f.a[1]).y;
  const Along s = along(f, f.a[2]);
  single(f, out,
         Figure(pt(I(f.L) + f.W / 2, f.T))
             .to(pt(f.R, hy))
             .to(pt(s.xr, hy))
             .to(pt(s.xr, f.B))
             .to(pt(s.x, f.B))
             .to(pt(s.x, hy))
             .to(pt(f.L, hy))
             .close());
  text(out, s.x, I(f.T) + wrap(hy - f.T) / 2, s.xr, f.B);
}

void leftRightArrowRow(ShapeFrame& f, ShapePath* out) {
  const Along h = along(f, f.a[1]), s = along(f, f.a[2]);
  const I my = I(f.T) + f.H / 2;
  single(f, out,
         Figure(pt(f.L, my))
             .to(pt(h.x, f.T))
             .to(pt(h.x, s.y))
             .to(pt(h.xr, s.y))
             .to(pt(h.xr, f.T))
             .to(pt(f.R, my))
             .to(pt(h.xr, f.B))
             .to(pt(h.xr, s.yb))
             .to(pt(h.x, s.yb))
             .to(pt(h.x, f.B))
             .close());
  text(out, I(f.L) + wrap(I(h.x) - f.L) / 2, s.y, I(f.R) - wrap(I(f.R) - h.xr) / 2, s.yb);
}

void upDownArrowRow(ShapeFrame& f, ShapePath* out) {
  const Along h = along(f, f.a[1]), s = along(f, f.a[2]);
  const I mx = I(f.L) + f.W / 2;
  single(f, out,
         Figure(pt(mx, f.T))
             .to(pt(f.R, h.y))
             .to(pt(s.xr, h.y))
             .to(pt(s.xr, h.yb))
             .to(pt(f.R, h.yb))
             .to(pt(mx, f.B))
             .to(pt(f.L, h.yb))
             .to(pt(s.x, h.yb))
             .to(pt(s.x, h.y))
             .to(pt(f.L, h.y))
             .close());
  text(out, s.x, I(f.T) + wrap(I(h.y) - f.T) / 2, s.xr, I(f.B) - wrap(I(f.B) - h.yb) / 2);
}

void quadArrowRow(ShapeFrame& f, ShapePath* out) {
  const Along p1 = along(f, f.a[1]), p2 = along(f, f.a[2]), p3 = along(f, f.a[3]);
  const I mx = I(f.L) + f.W / 2, my = I(f.T) + f.H / 2;
  single(f, out,
         Figure(pt(p1.x, p3.y))
             .to(pt(mx, f.T))
             .to(pt(p1.xr, p3.y))
             .to(pt(p2.xr, p3.y))
             .to(pt(p2.xr, p2.y))
             .to(pt(p3.xr, p2.y))
             .to(pt(p3.xr, p1.y))
             .to(pt(f.R, my))
             .to(pt(p3.xr, p1.yb))
             .to(pt(p3.xr, p2.yb))
             .to(pt(p2.xr, p2.yb))
             .to(pt(p2.xr, p3.yb))
             .to(pt(p1.xr, p3.yb))
             .to(pt(mx, f.B))
             .to(pt(p1.x, p3.yb))
             .to(pt(p2.x, p3.yb))
             .to(pt(p2.x, p2.yb))
             .to(pt(p3.x, p2.yb))
             .to(pt(p3.x, p1.yb))
             .to(pt(f.L, my))
             .to(pt(p3.x, p1.y))
             .to(pt(p3.x, p2.y))
             .to(pt(p2.x, p2.y))
             .to(pt(p2.x, p3.y))
             .close());
  text(out, I(f.L) + wrap(I(p3.x) - f.L) / 2, p2.y, I(f.R) - wrap(I(f.R) - p3.xr) / 2, p2.yb);
}

void homePlateRow(ShapeFrame& f, ShapePath* out) {
  const I hx = along(f, f.a[1]).x;
  single(f, out,
         Figure(pt(f.L, f.T)).to(pt(hx, f.T)).to(pt(f.R, I(f.T) + f.H / 2)).to(pt(hx, f.B)).to(pt(f.L, f.B)).close());
  text(out, f.L, f.T, I(f.R) - wrap(I(f.R) - hx) / 2, f.B);
}

void chevronRow(ShapeFrame& f, ShapePath* out) {
  const Along h = along(f, f.a[1]);
  const I my = I(f.T) + f.H / 2;
  single(f, out,
         Figure(pt(f.L, f.T))
             .to(pt(h.x, f.T))
             .to(pt(f.R, my))
             .to(pt(h.x, f.B))
             .to(pt(f.L, f.B))
             .to(pt(h.xr, my))
             .close());
  text(out, f.L, f.T, I(f.R) - wrap(I(f.R) - h.x) / 2, f.B);
}

void leftArrowCalloutRow(ShapeFrame& f, ShapePath* out) {
  const I x1 = along(f, f.a[1]).x, x3 = along(f, f.a[3]).x;
  const Along p2 = along(f, f.a[2]), p4 = along(f, f.a[4]);
  const I my = I(f.T) + f.H / 2;
  single(f, out,
         Figure(pt(f.L, my))
             .to(pt(x3, p2.y))
             .to(pt(x3, p4.y))
             .to(pt(x1, p4.y))
             .to(pt(x1, f.T))
             .to(pt(f.R, f.T))
             .to(pt(f.R, f.B))
             .to(pt(x1, f.B))
             .to(pt(x1, p4.yb))
             .to(pt(x3, p4.yb))
             .to(pt(x3, p2.yb))
             .close());
  text(out, x1, f.T, f.R, f.B);
}

void rightArrowCalloutRow(ShapeFrame& f, ShapePath* out) {
  const I x1 = along(f, f.a[1]).x, x3 = along(f, f.a[3]).x;
  const Along p2 = along(f, f.a[2]), p4 = along(f, f.a[4]);
  single(f, out,
         Figure(pt(f.L, f.T))
             .to(pt(x1, f.T))
             .to(pt(x1, p4.y))
             .to(pt(x3, p4.y))
             .to(pt(x3, p2.y))
             .to(pt(f.R, I(f.T) + f.H / 2))
             .to(pt(x3, p2.yb))
             .to(pt(x3, p4.yb))
             .to(pt(x1, p4.yb))
             .to(pt(x1, f.B))
             .to(pt(f.L, f.B))
             .close());
  text(out, f.L, f.T, x1, f.B);
}

void upArrowCalloutRow(ShapeFrame& f, ShapePath* out) {
  const I y1 = along(f, f.a[1]).y, y3 = along(f, f.a[3]).y;
  const Along p2 = along(f, f.a[2]), p4 = along(f, f.a[4]);
  single(f, out,
         Figure(pt(I(f.L) + f.W / 2, f.T))
             .to(pt(p2.xr, y3))
             .to(pt(p4.xr, y3))
             .to(pt(p4.xr, y1))
             .to(pt(f.R, y1))
             .to(pt(f.R, f.B))
             .to(pt(f.L, f.B))
             .to(pt(f.L, y1))
             .to(pt(p4.x, y1))
             .to(pt(p4.x, y3))
             .to(pt(p2.x, y3))
             .close());
  text(out, f.L, y1, f.R, f.B);
}

void downArrowCalloutRow(ShapeFrame& f, ShapePath* out) {
  const I y1 = along(f, f.a[1]).y, y3 = along(f, f.a[3]).y;
  const Along p2 = along(f, f.a[2]), p4 = along(f, f.a[4]);
  single(f, out,
         Figure(pt(f.L, f.T))
             .to(pt(f.R, f.T))
             .to(pt(f.R, y1))
             .to(pt(p4.xr, y1))
             .to(pt(p4.xr, y3))
             .to(pt(p2.xr, y3))
             .to(pt(I(f.L) + f.W / 2, f.B))
             .to(pt(p2.x, y3))
             .to(pt(p4.x, y3))
             .to(pt(p4.x, y1))
             .to(pt(f.L, y1))
             .close());
  text(out, f.L, f.T, f.R, y1);
}

void leftRightArrowCalloutRow(ShapeFrame& f, ShapePath* out) {
  const Along p1 = along(f, f.a[1]), p2 = along(f, f.a[2]), p3 = along(f, f.a[3]), p4 = along(f, f.a[4]);
  const I my = I(f.T) + f.H / 2;
  single(f, out,
         Figure(pt(f.L, my))
             .to(pt(p3.x, p2.y))
             .to(pt(p3.x, p4.y))
             .to(pt(p1.x, p4.y))
             .to(pt(p1.x, f.T))
             .to(pt(p1.xr, f.T))
             .to(pt(p1.xr, p4.y))
             .to(pt(p3.xr, p4.y))
             .to(pt(p3.xr, p2.y))
             .to(pt(f.R, my))
             .to(pt(p3.xr, p2.yb))
             .to(pt(p3.xr, p4.yb))
             .to(pt(p1.xr, p4.yb))
             .to(pt(p1.xr, f.B))
             .to(pt(p1.x, f.B))
             .to(pt(p1.x, p4.yb))
             .to(pt(p3.x, p4.yb))
             .to(pt(p3.x, p2.yb))
             .close());
  text(out, p1.x, f.T, p1.xr, f.B);
}

void upDownArrowCalloutRow(ShapeFrame& f, ShapePath* out) {
  const Along p1 = along(f, f.a[1]), p2 = along(f, f.a[2]), p3 = along(f, f.a[3]), p4 = along(f, f.a[4]);
  const I mx = I(f.L) + f.W / 2;
  single(f, out,
         Figure(pt(mx, f.T))
             .to(pt(p2.xr, p3.y))
             .to(pt(p4.xr, p3.y))
             .to(pt(p4.xr, p1.y))
             .to(pt(f.R, p1.y))
             .to(pt(f.R, p1.yb))
             .to(pt(p4.xr, p1.yb))
             .to(pt(p4.xr, p3.yb))
             .to(pt(p2.xr, p3.yb))
             .to(pt(mx, f.B))
             .to(pt(p2.x, p3.yb))
             .to(pt(p4.x, p3.yb))
             .to(pt(p4.x, p1.yb))
             .to(pt(f.L, p1.yb))
             .to(pt(f.L, p1.y))
             .to(pt(p4.x, p1.y))
             .to(pt(p4.x, p3.y))
             .to(pt(p2.x, p3.y))
             .close());
  text(out, f.L, p1.y, f.R, p1.yb);
}

void quadArrowCalloutRow(ShapeFrame& f, ShapePath* out) {
  const Along p1 = along(f, f.a[1]), p2 = along(f, f.a[2]), p3 = along(f, f.a[3]), p4 = along(f, f.a[4]);
  const I mx = I(f.L) + f.W / 2, my = I(f.T) + f.H / 2;
  single(f, out,
         Figure(pt(mx, f.T))
             .to(pt(p2.xr, p3.y))
             .to(pt(p4.xr, p3.y))
             .to(pt(p4.xr, p1.y))
             .to(pt(p1.xr, p1.y))
             .to(pt(p1.xr, p4.y))
             .to(pt(p3.xr, p4.y))
             .to(pt(p3.xr, p2.y))
             .to(pt(f.R, my))
             .to(pt(p3.xr, p2.yb))
             .to(pt(p3.xr, p4.yb))
             .to(pt(p1.xr, p4.yb))
             .to(pt(p1.xr, p1.yb))
             .to(pt(p4.xr, p1.yb))
             .to(pt(p4.xr, p3.yb))
             .to(pt(p2.xr, p3.yb))
             .to(pt(mx, f.B))
             .to(pt(p2.x, p3.yb))
             .to(pt(p4.x, p3.yb))
             .to(pt(p4.x, p1.yb))
             .to(pt(p1.x, p1.yb))
             .to(pt(p1.x, p4.yb))
             .to(pt(p3.x, p4.yb))
             .to(pt(p3.x, p2.yb))
             .to(pt(f.L, my))
             .to(pt(p3.x, p2.y))
             .to(pt(p3.x, p4.y))
             .to(pt(p1.x, p4.y))
             .to(pt(p1.x, p1.y))
             .to(pt(p4.x, p1.y))
             .to(pt(p4.x, p3.y))
             .to(pt(p2.x, p3.y))
             .close());
  text(out, p1.x, p1.y, p1.xr, p1.yb);
}

// --- Stars, explosions and the lightning bolt ----------------------------------------------

// A fixed figure whose vertices are (L + kx * W / dx, T + ky * H / dy); a
// numerator equal to its denominator stands for the far side.
struct Vertex {
  short kx, dx, ky, dy;
};

template <size_t N>
void fixedFigure(ShapeFrame& f, ShapePath* out, const Vertex (&v)[N]) {
  const auto at = [&f](const Vertex& p) {
    const I x = p.kx == p.dx ? I(f.R) : I(f.L) + mulDiv(p.kx, f.W, p.dx);
    const I y = p.ky == p.dy ? I(f.B) : I(f.T) + mulDiv(p.ky, f.H, p.dy);
    return pt(x, y);
  };
  // A straight outline keeps no control points: its points are all it stores.
  Point pts[N + 1];
  for (size_t i = 0; i < N; i++) pts[i] = at(v[i]);
  pts[N] = pts[0];
  if (path* p = sshapePaths(f.ge, out, &out->paths, 1)) sshapePoly(f.ge, p, pts, int(N + 1));
}

void starRow(ShapeFrame& f, ShapePath* out) {
  static constexpr Vertex v[] = {{1, 2, 0, 1},   {5, 8, 3, 8},  {1, 1, 3, 8}, {11, 16, 5, 8}, {4, 5, 1, 1},
                                 {1, 2, 7, 9},   {1, 5, 1, 1},  {5, 16, 5, 8}, {0, 1, 3, 8},  {3, 8, 3, 8}};
  fixedFigure(f, out, v);
  text(out, I(f.L) + mulDiv(5, f.W, 16), I(f.T) + mulDiv(3, f.H, 8), I(f.L) + mulDiv(11, f.W, 16),
       I(f.T) + mulDiv(7, f.H, 9));
}

void explosion1Row(ShapeFrame& f, ShapePath* out) {
  static constexpr Vertex v[] = {
      {0, 1, 1, 10},    {1, 3, 2, 7},     {3, 8, 1, 10},   {1, 2, 1, 4},    {2, 3, 0, 1},    {13, 20, 1, 4},
      {17, 20, 1, 5},   {7, 9, 1, 3},     {19, 20, 1, 3},  {13, 16, 1, 2},  {1, 1, 5, 8},    {7, 9, 3, 5},
      {17, 21, 17, 21}, {9, 14, 2, 3},    {13, 21, 9, 10}, {10, 21, 7, 10}, {2, 5, 1, 1},    {7, 20, 18, 25},
      {2, 9, 13, 16},   {1, 4, 9, 14},    {0, 1, 17, 25},  {1, 6, 6, 11},   {0, 1, 3, 8},    {2, 9, 7, 20}};
  fixedFigure(f, out, v);
  text(out, sshapeOffset(f.L, f.W, 0.2125, 1), sshapeOffset(f.T, f.H, 0.3, 1), sshapeOffset(f.R, f.W, 0.2325, -1),
       sshapeOffset(f.B, f.H, 0.355, -1));
}

void explosion2Row(ShapeFrame& f, ShapePath* out) {
  static constexpr Vertex v[] = {
      {0, 1, 3, 5},     {1, 6, 8, 15},   {1, 20, 3, 8},   {1, 4, 9, 25},   {3, 14, 1, 6},   {9, 23, 2, 7},
      {9, 20, 1, 12},   {8, 15, 1, 5},   {11, 16, 0, 1},  {15, 22, 1, 4},  {5, 6, 2, 13},   {3, 4, 2, 7},
      {1, 1, 5, 16},    {11, 14, 3, 7},  {5, 6, 13, 25},  {3, 4, 9, 16},   {7, 8, 8, 11},   {2, 3, 2, 3},
      {7, 10, 4, 5},    {9, 16, 11, 15}, {9, 17, 7, 8},   {7, 15, 4, 5},   {2, 5, 9, 10},   {7, 20, 5, 6},
      {3, 13, 1, 1},    {2, 9, 5, 6},    {1, 20, 5, 6},   {3, 20, 7, 10}};
  fixedFigure(f, out, v);
  text(out, sshapeOffset(f.L, f.W, 0.25, 1), sshapeOffset(f.T, f.H, 0.3, 1), sshapeOffset(f.R, f.W, 0.32, -1),
       sshapeOffset(f.B, f.H, 0.2625, -1));
}

void lightningRow(ShapeFrame& f, ShapePath* out) {
  static constexpr Vertex v[] = {{3, 8, 0, 1},   {4, 7, 2, 7},   {1, 2, 5, 16},  {7, 9, 9, 17},
                                 {2, 3, 3, 5},   {1, 1, 1, 1},   {8, 17, 11, 16}, {9, 16, 9, 14},
                                 {3, 13, 9, 20}, {7, 20, 9, 23}, {0, 1, 7, 40}};
  fixedFigure(f, out, v);
  text(out, sshapeOffset(f.L, f.W, 0.41, 1), sshapeOffset(f.T, f.H, 0.34, 1), sshapeOffset(f.R, f.W, 0.36, -1),
       sshapeOffset(f.B, f.H, 0.34, -1));
}

// --- Seals -------------------------------------------------------------------------

// One coordinate of a seal's first quarter. Inner points scale with a1: the
// factor is a1 * c1 / 10800 + c0, and the point lies trunc(len * factor) in from
// the far edge. Fixed outer points are trunc(edge - len * c0) or
// trunc(centre + len * c0). Mirroring swaps the edge and the sense.
enum SealForm : unsigned char { kCentre, kEdge, kInner, kOuterFromEdge, kOuterFromCentre };
struct SealCoord {
  SealForm form;
  double c1, c0;
};
struct SealPoint {
  SealCoord x, y;
};

// The coordinates of the quarter's points along one axis as they stand (out[i][0])
// and mirrored (out[i][1]). x measures inward from R (mirrored: from L), y downward
// from T (mirrored: upward from B). The reals are taken in doubles where that
// truncates as the extended reals do.
// Both are inlined into each seal's row with the loop unrolled, so that the forms
// and fractions of its constant table become part of the code.
template <bool isX>
[[gnu::always_inline]] inline void sealAxis(const ShapeFrame& f, const SealPoint* q, int count, int32_t (*out)[2]) {
  const int32_t len = isX ? f.W : f.H;
  const I near = isX ? f.R : f.T, far = isX ? f.L : f.B, centre = isX ? f.CX : f.CY;
  const int sign = isX ? -1 : 1;  // into the box from the near edge
  // An inner point's factor a1 c1 / 10800 + c0, approximated with the quotient as a
  // product; its bound allows for that.
  const double a = f.a[1] * (1.0 / 10800), lenMagnitude = std::fabs(double(len));
  // With the side and the edges below 2^30 every outer coordinate fits in 32 bits,
  // and the bound of its sums can use the largest edge for all of them.
  constexpr I kSmall = I(1) << 30;
  const bool small = len < kSmall && std::llabs(near) < kSmall && std::llabs(far) < kSmall && std::llabs(centre) < kSmall;
  const double edgeBound = sshapeBound(double(std::max({std::llabs(near), std::llabs(far), std::llabs(centre)})));
#pragma GCC unroll 17
  for (int i = 0; i < count; i++) {
    const SealCoord& c = isX ? q[i].x : q[i].y;
    switch (c.form) {
      case kCentre: out[i][0] = out[i][1] = wrap(centre); break;
      case kEdge: out[i][0] = wrap(near), out[i][1] = wrap(far); break;
      case kInner: {
        // The same distance in from either edge.
        const double d = a * c.c1;
        int32_t in;
        if (!sshapeTrunc(len * (d + c.c0), sshapeBound(lenMagnitude * (std::fabs(d) + std::fabs(c.c0))), &in))
          in = tr(len * (f.a[1] * real(c.c1) / 10800 + real(c.c0)));
        out[i][0] = wrap(near + sign * I(in)), out[i][1] = wrap(far - sign * I(in));
        break;
      }
      default: {
        // y is always measured from the edge.
        const bool fromCentre = c.form == kOuterFromCentre && isX;
        const I e0 = fromCentre ? centre : near, e1 = fromCentre ? centre : far;
        const int s = fromCentre ? 1 : sign;
        if (!small || !sshapeOuterPair(e0, e1, len * c.c0, edgeBound, s, out[i])) sshapeOffsetPair(e0, e1, len, c.c0, s, out[i]);
      }
    }
  }
}

// A seal of N points from its first quarter q[0..N/2]: the quarter down to the
// bottom centre mirrors it in y, the left half mirrors the right in x.
[[gnu::always_inline]] inline void seal(ShapeFrame& f, ShapePath* out, const SealPoint* q, int n) {
  // Each quarter coordinate as it stands and mirrored, worked out once.
  int32_t xs[17][2], ys[17][2];
  sealAxis<true>(f, q, n / 2 + 1, xs);
  sealAxis<false>(f, q, n / 2 + 1, ys);
  // The quarters clockwise from the top centre: as they stand, mirrored in y,
  // mirrored in both, mirrored in x; written straight into the result.
  const int h = n / 2;
  path* p = sshapePaths(f.ge, out, &out->paths, 1);
  if (Point* pts = p ? sshapePolyStorage(f.ge, p, 2 * n + 1) : nullptr) {
    // Unrolled, as the count is the row's own constant.
#pragma GCC unroll 17
    for (int i = 0; i <= h; i++) pts[i] = {xs[i][0], ys[i][0]};
#pragma GCC unroll 16
    for (int i = 0; i < h; i++) pts[n - i] = {xs[i][0], ys[i][1]};
#pragma GCC unroll 16
    for (int k = 0; k < h; k++) pts[n + k] = {xs[k][1], ys[k][1]};
#pragma GCC unroll 16
    for (int i = 1; i <= h; i++) pts[2 * n - i] = {xs[i][1], ys[i][0]};
    pts[2 * n] = pts[0];
  }
  // The text rectangle is inset by the fraction ft of the box; a double of it, with
  // the quotient as a product, serves wherever that truncates as the real does.
  const double d = f.a[1] * 0.3325 * (1.0 / 10800), fd = d + 0.1675;
  const auto inset = [&](I base, int32_t len, int sign) {
    const double p = len * fd;
    int32_t v;
    if (sshapeTrunc(double(base) + sign * p, sshapeBound(std::fabs(double(base)) + std::fabs(double(len)) * (std::fabs(d) + 0.1675)), &v))
      return v;
    const real ft = f.a[1] * real(0.3325) / 10800 + real(0.1675);
    return tr(base + sign * (len * ft));
  };
  text(out, inset(f.L, f.W, 1), inset(f.T, f.H, 1), inset(f.R, f.W, -1), inset(f.B, f.H, -1));
}

constexpr SealCoord kTop{kEdge, 0, 0}, kMid{kCentre, 0, 0};
constexpr SealCoord in(double c1, double c0) { return {kInner, c1, c0}; }
constexpr SealCoord edge(double c) { return {kOuterFromEdge, 0, c}; }
constexpr SealCoord centre(double c) { return {kOuterFromCentre, 0, c}; }

void seal8Row(ShapeFrame& f, ShapePath* out) {
  static constexpr SealPoint q[] = {{kMid, kTop},
                                    {in(0.1875, 0.3125), in(0.4575, 0.0425)},
                                    {edge(0.145), edge(0.145)},
                                    {in(0.4575, 0.0425), in(0.1875, 0.3125)},
                                    {kTop, kMid}};
  seal(f, out, q, 8);
}

void seal16Row(ShapeFrame& f, ShapePath* out) {
  static constexpr SealPoint q[] = {{kMid, kTop},
                                    {in(0.105, 0.395), in(0.49, 0.01)},
                                    {centre(0.1908), edge(0.0358)},
                                    {in(0.275, 0.225), in(0.4175, 0.0825)},
                                    {centre(0.355), edge(0.145)},
                                    {in(0.4175, 0.0825), in(0.275, 0.225)},
                                    {centre(0.4608), edge(0.3092)},
                                    {in(0.49, 0.01), in(0.105, 0.395)},
                                    {kTop, kMid}};
  seal(f, out, q, 16);
}

void seal32Row(ShapeFrame& f, ShapePath* out) {
  static constexpr SealPoint q[] = {{kMid, kTop},
                                    {in(0.0575, 0.4425), in(0.49667, 0.00333)},
                                    {edge(0.4), edge(0.01)},
                                    {in(0.145, 0.355), in(0.475, 0.025)},
                                    {edge(0.31), edge(0.04)},
                                    {in(0.235, 0.265), in(0.44, 0.06)},
                                    {edge(0.225), edge(0.0825)},
                                    {in(0.3125, 0.1875), in(0.39, 0.11)},
                                    {edge(0.145), edge(0.145)},
                                    {in(0.39, 0.11), in(0.3125, 0.1875)},
                                    {edge(0.0825), edge(0.225)},
                                    {in(0.44, 0.06), in(0.235, 0.265)},
                                    {edge(0.04), edge(0.31)},
                                    {in(0.475, 0.025), in(0.145, 0.355)},
                                    {edge(0.01), edge(0.4)},
                                    {in(0.49667, 0.00333), in(0.0575, 0.4425)},
                                    {kTop, kMid}};
  seal(f, out, q, 32);
}

// --- Ribbons and waves -----------------------------------------------------------------

// What both ribbons share: the panel's insets from a1, the fold sizes from the
// depth value k (a2 for the ribbon whose ends hang down, 21600 - a2 for the other)
// and the panel's edge yt from a2.
struct Ribbon {
  int32_t v, u, w2, xa, xar, xb, xbr, xc, xcr, yt, endL, endR;
  real q, qs;
};
Ribbon ribbon(const ShapeFrame& f, int32_t k) {
  Ribbon r;
  r.v = tr(k * real(0.3325) / 7200 * f.H);
  r.u = tr(f.H * (k * real(0.0625) / 7200));
  r.w2 = tr(f.H * (1 - k * real(0.1675) / 7200));
  const real e = scaled(f.W, f.a[1]), g = scaled(f.W, wrap(I(f.a[1]) + 576)), z = scaled(f.W, wrap(I(f.a[1]) + 2160));
  r.xa = tr(e + f.L), r.xar = tr(f.R - e);
  r.xb = tr(g + f.L), r.xbr = tr(f.R - g);
  r.xc = tr(z + f.L), r.xcr = tr(f.R - z);
  r.yt = shifted(f.T, f.H, f.a[2], 1);
  r.q = scaled(f.W, 1152), r.qs = scaled(f.W, 576);
  r.endL = sshapeOffset(f.L, f.W, 0.125, 1), r.endR = sshapeOffset(f.R, f.W, 0.125, -1);
  return r;
}

void ribbonDownRow(ShapeFrame& f, ShapePath* out) {
  const Ribbon r = ribbon(f, f.a[2]);
  const I T = f.T, B = f.B, L = f.L, R = f.R, bw = B - r.w2;
  const I ym = T + wrap(B - r.v - T) / 2, c24y = T + wrap(bw - T) / 2, c28y = bw + wrap(r.yt - bw) / 2;
  const I c32y = r.yt - wrap(r.yt - bw) / 2, c36y = bw - wrap(bw - T) / 2;
  path* p = sshapePaths(f.ge, out, &out->paths, 5);
  if (!p) return;
  store(f.ge, &p[0],
        Figure(pt(L, T))
            .to(pt(r.endL, ym))
            .to(pt(L, B - r.v))
            .to(pt(r.xa, B - r.v))
            .to(pt(r.xa, B - r.u))
            .curve(pt(r.xa, B), pt(r.xb, B), pt(r.xb, B))
            .to(pt(r.xbr, B))
            .curve(pt(r.xar, B), pt(r.xar, B - r.u), pt(r.xar, B - r.u))
            .to(pt(r.xar, B - r.v))
            .to(pt(R, B - r.v))
            .to(pt(r.endR, ym))
            .to(pt(R, T))
            .to(pt(r.xcr, T))
            .curve(pt(tr(r.xcr - r.q), c24y), pt(r.xcr, bw), pt(r.xcr, bw))
            .to(pt(r.xbr, bw))
            .curve(pt(tr(r.q + r.xbr), c28y), pt(r.xbr, r.yt), pt(r.xbr, r.yt))
            .curve(pt(r.xbr, r.yt), pt(r.xb, r.yt), pt(r.xb, r.yt))
            .curve(pt(tr(r.xb - r.q), c32y), pt(r.xb, bw), pt(r.xb, bw))
            .to(pt(r.xc, bw))
            .curve(pt(tr(r.q + r.xc), c36y), pt(r.xc, T), pt(r.xc, T))
            .to(pt(L, T)));
  line(f.ge, &p[1], pt(r.xa, c32y), pt(r.xa, B - r.v));
  line(f.ge, &p[2], pt(r.xar, c28y), pt(r.xar, B - r.v));
  const int32_t fl = tr(r.qs + r.xc), fr = tr(r.xcr - r.qs);
  line(f.ge, &p[3], pt(fl, c36y), pt(fl, r.yt));
  line(f.ge, &p[4], pt(fr, c24y), pt(fr, r.yt));
  text(out, r.xa, r.yt, r.xar, B - r.u);
}

void ribbonUpRow(ShapeFrame& f, ShapePath* out) {
  const Ribbon r = ribbon(f, wrap(21600 - I(f.a[2])));
  const I T = f.T, B = f.B, L = f.L, R = f.R, tv = T + r.v, tw = T + r.w2;
  const I ym = tv + wrap(B - tv) / 2, c6y = B - wrap(B - tw) / 2, c10y = tw - wrap(tw - r.yt) / 2;
  const I c14y = r.yt + wrap(tw - r.yt) / 2, c18y = tw + wrap(B - tw) / 2;
  path* p = sshapePaths(f.ge, out, &out->paths, 5);
  if (!p) return;
  store(f.ge, &p[0],
        Figure(pt(L, tv))
            .to(pt(r.endL, ym))
            .to(pt(L, B))
            .to(pt(r.xc, B))
            .curve(pt(tr(r.xc + r.q), c6y), pt(r.xc, tw), pt(r.xc, tw))
            .to(pt(r.xb, tw))
            .curve(pt(tr(r.xb - r.q), c10y), pt(r.xb, r.yt), pt(r.xb, r.yt))
            .to(pt(r.xbr, r.yt))
            .curve(pt(tr(r.xbr + r.q), c14y), pt(r.xbr, tw), pt(r.xbr, tw))
            .to(pt(r.xcr, tw))
            .curve(pt(tr(r.xcr - r.q), c18y), pt(r.xcr, B), pt(r.xcr, B))
            .to(pt(R, B))
            .to(pt(r.endR, ym))
            .to(pt(R, tv))
            .to(pt(r.xar, tv))
            .to(pt(r.xar, T + r.u))
            .curve(pt(r.xar, T), pt(r.xbr, T), pt(r.xbr, T))
            .to(pt(r.xb, T))
            .curve(pt(r.xa, T), pt(r.xa, T + r.u), pt(r.xa, T + r.u))
            .to(pt(r.xa, tv))
            .to(pt(L, tv)));
  line(f.ge, &p[1], pt(r.xa, tv), pt(r.xa, c14y));
  line(f.ge, &p[2], pt(r.xar, tv), pt(r.xar, c14y));
  const int32_t fl = tr(r.qs + r.xc), fr = tr(r.xcr - r.qs);
  line(f.ge, &p[3], pt(fl, r.yt), pt(fl, c6y));
  line(f.ge, &p[4], pt(fr, r.yt), pt(fr, c18y));
  text(out, r.xa, T + r.u, r.xar, r.yt);
}

void waveRow(ShapeFrame& f, ShapePath* out) {
  const real s = scaled(f.H, f.a[1]);
  const I yt = tr(f.T + s), yb = tr(f.B - s), dd = tr(s + s);
  const I a2 = f.a[2];
  const I sl = a2 < 10800 ? tr(wrap(10800 - a2) * real(0.2) / 2160 * f.W) : 0;
  const I sr = a2 > 10800 ? tr(wrap(a2 - 10800) * real(0.2) / 2160 * f.W) : 0;
  const I k = tr(f.W * (wrap(12960 - a2) * real(0.1875) / 4320 + real(0.1875)));
  const I L = f.L, T = f.T, R = f.R, B = f.B, CX = f.CX;
  single(f, out,
         Figure(pt(L + sl, yt))
             .curve(pt(L + k, T - dd), pt(CX + k, yt + dd), pt(R - sr, yt))
             .to(pt(R - sl, yb))
             .curve(pt(R - k, B + dd), pt(CX - k, yb - dd), pt(L + sr, yb))
             .to(pt(L + sl, yt)));
}

constexpr ShapeRowEntry kRows[] = {
    // Basic polygons.
    {5, diamondRow},
    {111, diamondRow},
    {6, triangleRow},
    {128, triangleRow},
    {7, rightTriangleRow},
    {8, parallelogramRow},
    {112, parallelogramRow},
    {9, trapezoidRow},
    {120, trapezoidRow},
    {10, hexagonRow},
    {118, hexagonRow},
    {11, octagonRow},
    {12, plusRow},
    {57, pentagonRow},
    // Rounded, solid and curved shapes.
    {3, roundRectRow},
    {177, roundRectRow},
    {17, cubeRow},
    {22, plaqueRow},
    {23, canRow},
    {133, canRow},
    {24, donutRow},
    {58, prohibitionRow},
    {66, foldedCornerRow},
    {75, heartRow},
    // Line callouts.
    {42, callout1Row},
    {45, callout1Row},
    {48, callout1Row},
    {51, callout1Row},
    {179, callout1Row},
    {180, callout1Row},
    {181, callout1Row},
    {182, callout1Row},
    {43, callout2Row},
    {46, callout2Row},
    {49, callout2Row},
    {52, callout2Row},
    {44, callout3Row},
    {47, callout3Row},
    {50, callout3Row},
    {53, callout3Row},
    // Block arrows and arrow callouts.
    {14, rightArrowRow},
    {67, leftArrowRow},
    {68, downArrowRow},
    {69, upArrowRow},
    {70, leftRightArrowRow},
    {71, upDownArrowRow},
    {77, quadArrowRow},
    {16, homePlateRow},
    {56, chevronRow},
    {78, leftArrowCalloutRow},
    {79, rightArrowCalloutRow},
    {80, upArrowCalloutRow},
    {81, downArrowCalloutRow},
    {82, leftRightArrowCalloutRow},
    {83, upDownArrowCalloutRow},
    {84, quadArrowCalloutRow},
    // Stars, seals, explosions.
    {13, starRow},
    {59, seal8Row},
    {60, seal16Row},
    {61, seal32Row},
    {72, explosion1Row},
    {73, explosion2Row},
    {74, lightningRow},
    // Ribbons and waves.
    {54, ribbonDownRow},
    {55, ribbonUpRow},
    {65, waveRow},
};

}  // namespace

ShapeRowList sshapeBasicRows() { return {kRows, int(std::size(kRows))}; }
