// Path flattening: straight pieces keep their two end points, curved pieces become
// 26 points of their cubic; and the small conversions of the raster view.
#include "imgpath.h"

#include <cmath>
#include <cstdlib>

#include "ofruntime.h"

double zyt_blend_func(int i, int n, double t) {
  // The binomial as n (n-1) ... (i+1) / (n-i)!, in 32-bit products: n is small.
  uint32_t num = 1, den = 1;
  for (int k = n; k > i; k--) num *= uint32_t(k);
  for (int k = 2; k <= n - i; k++) den *= uint32_t(k);
  return double(num / den) * std::pow(t, i) * std::pow(1.0 - t, n - i);
}

namespace {

// Every flattened cubic takes 25 steps: their weights are worked out once, by the
// same blend function, so they are the same values.
constexpr int kCubicSteps = 25;
struct CubicWeights {
  double w[kCubicSteps + 1][4];
  CubicWeights() {
    for (int k = 0; k <= kCubicSteps; k++)
      for (int i = 0; i < 4; i++) w[k][i] = zyt_blend_func(i, 3, double(k) / kCubicSteps);
  }
};

}  // namespace

void KvBezierCurve(int steps, int n, const Point* ctrl, Point* out) {
  static const CubicWeights cubic;
  const bool cached = steps == kCubicSteps && n == 4;
  for (int k = 0; k <= steps; k++) {
    const double t = double(k) / steps;
    double x = 0, y = 0;
    for (int i = 0; i < n; i++) {
      const double b = cached ? cubic.w[k][i] : zyt_blend_func(i, n - 1, t);
      x += b * ctrl[i].x;
      y += b * ctrl[i].y;
    }
    out[k] = {int32_t(x), int32_t(y)};
  }
}

void convertPols(int n, const path* paths, int* counts, Point** lists) {
  for (int i = 0; i < n; i++) {
    const path& p = paths[i];
    counts[i] = 0;
    lists[i] = nullptr;
    if (p.npts < 1) continue;
    if (p.nctl == 0 || !p.ctl) {
      auto* l = static_cast<Point*>(std::malloc(sizeof(Point) * size_t(p.npts + 1)));
      if (!l) continue;
      for (int k = 0; k < p.npts; k++) l[k] = p.pts[k];
      lists[i] = l;
      counts[i] = p.npts;
      continue;
    }
    // A curve's segments take two points and two control points each: a curve
    // holding fewer control points than points has only the segments both hold.
    const int segments = (p.npts < p.nctl ? p.npts : p.nctl) / 2;
    auto* l = static_cast<Point*>(std::malloc(sizeof(Point) * size_t(26 * segments + 1)));
    if (!l) continue;
    int used = 0;
    for (int s = 0; s < segments; s++) {
      const Point q0 = p.pts[2 * s], q1 = p.pts[2 * s + 1], c0 = p.ctl[2 * s], c1 = p.ctl[2 * s + 1];
      if (q0.x == c0.x && q0.y == c0.y && q1.y == c1.y) {
        l[used++] = q0;
        l[used++] = q1;
      } else {
        const Point ctrl[4] = {q0, c0, c1, q1};
        KvBezierCurve(25, 4, ctrl, l + used);
        used += 26;
      }
    }
    lists[i] = l;
    counts[i] = used;
  }
}

namespace {

// The parameter of step a of b on a curve, and the two parameters its tangent is
// taken between: the step itself and one hundred-millionth of a step before it.
void stepParameters(int a, int b, double* t, double* t1, double* t0) {
  *t = double(a) / b;
  if (*t < 0) *t = 0;
  const double s = 100000000.0 * b;
  *t1 = a * 100000000.0 / s;
  if (*t1 < 0) *t1 = 0;
  *t0 = *t1 - 1 / s;
  if (*t0 < 0) *t0 = 0;
}

// The shapes' ellipses ask for cubics at steps of 900 (tenths of a degree in a
// quarter turn), several times for every ellipse: the weights of every such step
// are worked out once, by the same blend function, so they are the same values.
constexpr int kQuarterSteps = 900;

struct QuarterWeights {
  double point[kQuarterSteps + 1][4];
  double end[kQuarterSteps + 1][4];
  double start[kQuarterSteps + 1][4];
  QuarterWeights() {
    for (int a = 0; a <= kQuarterSteps; a++) {
      double t, t1, t0;
      stepParameters(a, kQuarterSteps, &t, &t1, &t0);
      for (int i = 0; i < 4; i++) {
        point[a][i] = zyt_blend_func(i, 3, t);
        end[a][i] = zyt_blend_func(i, 3, t1);
        start[a][i] = zyt_blend_func(i, 3, t0);
      }
    }
  }
};

const QuarterWeights* quarterWeights(int a, int b, int n) {
  static const QuarterWeights weights;
  return n == 4 && b == kQuarterSteps && a >= 0 ? &weights : nullptr;
}

void weightedSum(int n, const double* w, const double* xs, const double* ys, double* x, double* y) {
  double sx = 0, sy = 0;
  for (int i = 0; i < n; i++) {
    sx += w[i] * xs[i];
    sy += w[i] * ys[i];
  }
  *x = sx;
  *y = sy;
}

}  // namespace

void KvFindPointOnCurve(int task, int a, int b, int n, const Point* ctrl, Point* point, double* dirX,
                        double* dirY) {
  if (a > b) a = b;
  double t, t1, t0;
  stepParameters(a, b, &t, &t1, &t0);
  const QuarterWeights* q = quarterWeights(a, b, n);
  double x = 0, y = 0;
  for (int i = 0; i < n; i++) {
    const double w = q ? q->point[a][i] : zyt_blend_func(i, n - 1, t);
    x += w * ctrl[i].x;
    y += w * ctrl[i].y;
  }
  *point = {int32_t(x), int32_t(y)};
  *dirX = *dirY = 0;
  // Curves of a few points keep their scaled coordinates and weights on the stack.
  constexpr int kLocal = 8;
  double local[3 * kLocal];
  double* xs = n <= kLocal ? local : static_cast<double*>(TaskAlloc(task, sizeof(double) * 3 * size_t(n)));
  if (!xs) return;
  double *ys = xs + n, *w = ys + n;
  for (int i = 0; i < n; i++) {
    xs[i] = ctrl[i].x * 1000000.0;
    ys[i] = ctrl[i].y * 1000000.0;
  }
  double x1, y1, x0, y0;
  if (!q)
    for (int i = 0; i < n; i++) w[i] = zyt_blend_func(i, n - 1, t1);
  weightedSum(n, q ? q->end[a] : w, xs, ys, &x1, &y1);
  if (!q)
    for (int i = 0; i < n; i++) w[i] = zyt_blend_func(i, n - 1, t0);
  weightedSum(n, q ? q->start[a] : w, xs, ys, &x0, &y0);
  double dx = x1 - x0, dy = y1 - y0;
  if (dx == 0 && dy == 0 && n >= 2) {
    dx = xs[1] - xs[0];
    dy = ys[1] - ys[0];
  }
  if (dx != 0 || dy != 0) {
    const double len = std::sqrt(dx * dx + dy * dy);
    *dirX = dx / len;
    *dirY = dy / len;
  }
  if (xs != local) TaskFree(task, xs);
}

void kvFreePolylinePoints(Point** lists, int n) {
  for (int i = 0; i < n; i++) std::free(lists[i]);
}

void cvtConvMilsToPix(const void* view, int x, int y, int* px, int* py) {
  const auto* v = static_cast<const ImgView*>(view);
  if (px) *px = int(0.5 + double(x) * v->xResolution / 1000.0);
  if (py) *py = int(0.5 + double(y) * v->yResolution / 1000.0);
}

void cvtConvPixToMils(const void* view, int px, int py, int* x, int* y) {
  const auto* v = static_cast<const ImgView*>(view);
  if (x) *x = int(0.5 + 1000.0 * px / v->xResolution);
  if (y) *y = int(0.5 + 1000.0 * py / v->yResolution);
}

void unionRectangle(const int32_t a[4], const int32_t b[4], int32_t out[4]) {
  const int32_t x = a[0] < b[0] ? a[0] : b[0];
  const int32_t y = a[1] < b[1] ? a[1] : b[1];
  const int32_t r = a[0] + a[2] > b[0] + b[2] ? a[0] + a[2] : b[0] + b[2];
  const int32_t bt = a[1] + a[3] > b[1] + b[3] ? a[1] + a[3] : b[1] + b[3];
  out[0] = x;
  out[1] = y;
  out[2] = r - x;
  out[3] = bt - y;
}

uint32_t KvColors[256];

uint32_t cmyk_to_rgb(int c, int m, int y, int k) {
  auto part = [k](int v) { return uint32_t(v + k > 255 ? 0 : 255 - (v + k)); };
  const uint32_t r = part(c), g = part(m), b = part(y);
  // White is kept apart from the colour table's exact white entry.
  if (r == 255 && g == 255 && b == 255) return 0xFEFEFEu;
  return b << 16 | g << 8 | r;
}

void KvGetRealPixel(int model, int c0, int c1, int c2, int c3, int highest, uint32_t* pixel) {
  const uint32_t value =
      model == 2 ? cmyk_to_rgb(c0, c1, c2, c3) : uint32_t(c2) << 16 | uint32_t(c1) << 8 | uint32_t(c0);
  *pixel = 0;
  for (int i = 0; i <= highest && i < 256; i++)
    if (KvColors[i] == value) {
      *pixel = uint32_t(i);
      return;
    }
}
