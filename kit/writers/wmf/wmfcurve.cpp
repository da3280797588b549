// Smooth shapes: interpolating splines by adaptive subdivision, uniform cubic
// B-splines and Bezier curves as polylines, ellipses and arcs as the metafile's
// own records where their axes follow the page and as polygons otherwise; and the
// rotation of points about the metafile origin.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "wmf.h"

namespace {
constexpr double kPi = 3.14159265;

// 64-bit coordinates, so that differences and sums of 32-bit points cannot overflow.
struct Pt64 {
  int64_t x, y;
};

void writePen() {
  OmfImage& g = *currentImage;
  Omf2WriteLineAttributes(g.lineStyle, g.borderColorCode, g.lineThick, g.lineColor);
}

// A polyline or polygon of these points, written as they are (no rotation).
void writeRawPoly(uint16_t function, const std::vector<OmfPoint>& pts) {
  // Two words of size, one of function and one of count make the 4; five points give 14 words.
  // Coordinates are cut to their low 16 bits.
  Omf1Record(uint32_t(2 * pts.size() + 4), function);
  Omf1WriteUShort(uint32_t(pts.size()));
  for (const OmfPoint& p : pts) {
    Omf1WriteUShort(uint32_t(p.x));
    Omf1WriteUShort(uint32_t(p.y));
  }
}

// Puts a computed point list into the graphic's points (at most the table's size).
void setPoints(const std::vector<OmfPoint>& pts) {
  OmfImage& g = *currentImage;
  int n = int(std::min(pts.size(), size_t(kOmfMaxPoints)));
  std::copy(pts.begin(), pts.begin() + n, g.points);
  g.pointCount = n;
}
}  // namespace

int32_t Omf3Trunc(double v) {
  // NaN has to be caught first, since it fails both comparisons below, and converting NaN or an
  // out-of-range double to an integer is undefined.
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return int32_t(v);
}

void Omf3RotatePoint(int32_t* x, int32_t* y) {
  // The angle is in degrees. Both inputs are copied before either is overwritten; at 90 degrees
  // (100, 0) becomes (0, 100).
  double r = currentImage->rotation * kPi / 180;
  double c = cos(r), s = sin(r);
  double ox = *x, oy = *y;
  *x = Omf3Trunc(c * ox - s * oy);
  *y = Omf3Trunc(s * ox + c * oy);
}

// Draws a curve through all the points. It works in two passes: a tangent for each point first,
// then each span between neighbours is subdivided and written as a polyline of its own. Two points
// become a plain line, fewer are dropped.
void Omf3WriteSpline() {
  OmfImage& g = *currentImage;
  if (g.pointCount == 2) {
    Omf6WriteLine();
    return;
  }
  if (g.pointCount < 2) {
    g.pointCount = 0;
    return;
  }
  OmfPoint* p = g.points;
  // A closed curve needs its first point repeated at the end, because the tangent code below
  // treats p[N] and p[0] as the same point.
  if (g.topology == 1 && (p[g.pointCount - 1].x != p[0].x || p[g.pointCount - 1].y != p[0].y) &&
      g.pointCount < kOmfMaxPoints)
    p[g.pointCount++] = p[0];
  const int N = g.pointCount - 1;
  const bool closed = g.topology == 1;
  std::vector<Pt64> t(size_t(N) + 1);
  if (closed) {
    t[0] = t[N] = {(int64_t(p[1].x) - p[N - 1].x) / 4, (int64_t(p[1].y) - p[N - 1].y) / 4};
  } else {
    t[0] = {(int64_t(p[1].x) - p[0].x) / 4, (int64_t(p[1].y) - p[0].y) / 4};
    t[N] = {(int64_t(p[N].x) - p[N - 1].x) / 4, (int64_t(p[N].y) - p[N - 1].y) / 4};
  }
  // Weights for the differences between neighbours at growing distance from point i. With open
  // points at x = 0, 100, 200, 300, 400 the middle one gets 0.2679 * 200 = 53 and -0.0718 * 400 =
  // -28, a tangent of 25, equal to the quarter spacing used at the ends.
  static constexpr double kCoef[6] = {0.2679, -0.0718, 0.0192, -0.0052, 0.0014, -0.004};
  const int K = std::min(6, N - 2);
  for (int i = 1; i <= N - 1; ++i) {
    Pt64 sum = {0, 0};
    for (int j = 0; j < K; ++j) {
      int a = i + 1 + j, b = i - 1 - j;
      if (closed) {
        // Indexes wrap by N and not N + 1, since the last point duplicates the first.
        if (a > N) a -= N;
        if (b < 0) b += N;
      } else if (a > N || b < 0) {
        break;
      }
      double c = closed && N == 3 ? 0.3333 : closed && N == 4 ? 0.25 : kCoef[j];
      sum.x += Omf3Trunc(c * (double(p[a].x) - p[b].x));
      sum.y += Omf3Trunc(c * (double(p[a].y) - p[b].y));
    }
    t[i] = sum;
  }
  writePen();
  struct Frame {
    Pt64 p3, a, b;
  };
  // Holds the second halves still to be drawn. Its size matches the depth limit of 100 in the
  // flatness test, which stops splitting before an index could pass the end.
  std::vector<Frame> stack(100);
  std::vector<OmfPoint> out;
  auto pt = [](const Pt64& q) { return OmfPoint{int32_t(q.x), int32_t(q.y)}; };
  for (int i = 0; i < N; ++i) {
    Pt64 P0 = {p[i].x, p[i].y}, P3 = {p[i + 1].x, p[i + 1].y};
    Pt64 A = {t[i].x / 2, t[i].y / 2}, B = {t[i + 1].x / 2, t[i + 1].y / 2};
    out.assign(1, pt(P0));
    int depth = 0;
    for (;;) {
      // The cross products compare the end tangents A and B with the chord. Staying within |dx| +
      // |dy| means they stray from it by little more than one unit. A chord of zero length passes
      // as flat, so coinciding points end the recursion.
      int64_t dx = P0.x - P3.x, dy = P0.y - P3.y;
      int64_t lim = std::llabs(dx) + std::llabs(dy);
      bool flat = depth == 100 ||
                  (std::llabs(dy * A.x - dx * A.y) <= lim && std::llabs(B.x * dy - dx * B.y) <= lim);
      if (flat) {
        out.push_back(pt(P3));
        // A span is cut off at 100 points, ending on its true end point so that the next span
        // still joins it.
        if (out.size() == 99) {
          out.push_back(p[i + 1]);
          break;
        }
        if (depth == 0) break;
        P0 = P3;
        --depth;
        P3 = stack[depth].p3;
        A = stack[depth].a;
        B = stack[depth].b;
      } else {
        // Splits at S, pushes the half from S to P3 and goes on with the half from P0 to S, so
        // points come out in curve order. For P0 = (0,0), P3 = (100,0), A = (0,20), B = (0,-20): M
        // = (50,40), Q = (25,30), R = (75,30), S = (50,30).
        Pt64 M = {(P0.x + P3.x) / 2 + A.x - B.x, (P0.y + P3.y) / 2 + A.y - B.y};
        Pt64 Q = {(P0.x + A.x + M.x) / 2, (P0.y + A.y + M.y) / 2};
        Pt64 R = {(M.x + (P3.x - B.x)) / 2, (M.y + (P3.y - B.y)) / 2};
        Pt64 S = {(Q.x + R.x) / 2, (Q.y + R.y) / 2};
        stack[depth] = {P3, {R.x - S.x, R.y - S.y}, {B.x / 2, B.y / 2}};
        ++depth;
        P3 = S;
        A = {A.x / 2, A.y / 2};
        B = {R.x - S.x, R.y - S.y};
      }
    }
    writeRawPoly(0x0325, out);
  }
  g.pointCount = 0;
}

void Omf3WriteBSpline(int) {
  OmfImage& g = *currentImage;
  const int n = g.pointCount;
  // Point counts outside 1 to 77 draw nothing, but the points are still cleared.
  if (n >= 78 || n < 1) {
    g.pointCount = 0;
    return;
  }
  // The last point is repeated twice more, because the final span reads up to index n + 1 and the
  // curve should run towards that point.
  std::vector<OmfPoint> X(g.points, g.points + n);
  X.push_back(X[n - 1]);
  X.push_back(X[n - 1]);
  std::vector<OmfPoint> out(1, X[0]);
  for (int i = 1; i <= n - 1; ++i) {
    float t = 0;
    for (int step = 0; step < 20; ++step, t += 0.05f) {
      float t2 = t * t, t3 = t2 * t, u = 1 - t;
      // Weights of four neighbouring control points. At t = 0 they are 1/6, 4/6, 1/6 and 0, so x
      // values 0, 60, 180, 240 give about 70: the curve passes near its control points, not
      // through them.
      float b[4] = {u * u * u / 6, (3 * t3 - 6 * t2 + 4) / 6, (-3 * t3 + 3 * t2 + 3 * t + 1) / 6, t3 / 6};
      float x = 0, y = 0;
      for (int k = 0; k < 4; ++k) {
        x += b[k] * float(X[i - 1 + k].x);
        y += b[k] * float(X[i - 1 + k].y);
      }
      out.push_back({Omf3Trunc(x), Omf3Trunc(y)});
      // The list is handed over before it outgrows the graphic's point table; its last point opens
      // the next polyline so that the two meet.
      if (out.size() >= 999) {
        setPoints(out);
        Omf6WritePoly(false, false);
        out.assign(1, out.back());
        break;
      }
    }
  }
  setPoints(out);
  Omf6WritePoly(false, false);
}

namespace {
// Bernstein weight: num is n!/i! and den is (n-i)!. For i = 1, n = 3, t = 0.5 that is 6 / 2 = 3,
// times 0.5 and 0.25, or 0.375.
float Omf3Blend(int i, int n, float t) {
  double num = 1;
  for (int k = i + 1; k <= n; ++k) num *= k;
  float c = float(num);
  double den = 1;
  for (int k = 2; k <= n - i; ++k) den *= k;
  c /= float(den);
  return c * std::pow(t, float(i)) * std::pow(1 - t, float(n - i));
}
}  // namespace

void Omf3WriteBezier(int topology) {
  OmfImage& g = *currentImage;
  const int n = g.pointCount;
  if (n >= 154 || n < 3) {
    g.pointCount = 0;
    return;
  }
  // The first and last points are not control points, which is why at least three are needed. Six
  // points leave four controls, degree d = 3 and K = 15 steps.
  std::vector<OmfPoint> control(g.points + 1, g.points + n - 1);
  const int d = n - 3;
  const int K = 3 * (n - 1);
  // This first slot is only a placeholder, replaced by control[0] before the list is written.
  std::vector<OmfPoint> out(1, g.points[0]);
  bool split = false;
  for (int k = 0; k <= K; ++k) {
    float t = float(k) / float(K);
    float x = 0, y = 0;
    for (int i = 0; i <= d; ++i) {
      float w = Omf3Blend(i, d, t);
      x += w * float(control[i].x);
      y += w * float(control[i].y);
    }
    out.push_back({Omf3Trunc(x), Omf3Trunc(y)});
    if (out.size() >= 999) {
      if (!split) out[0] = control[0];
      split = true;
      setPoints(out);
      Omf6WritePoly(false, false);
      out.assign(1, out.back());
    }
  }
  if (!split) out[0] = control[0];
  // Topology 8 closes the curve, repeating the first point only when the end does not already meet
  // it, and writes it as a polygon.
  if (topology == 8 && !split) {
    if (out.back().x != out[0].x || out.back().y != out[0].y) out.push_back(out[0]);
    setPoints(out);
    Omf6WritePoly(true, false);
  } else {
    setPoints(out);
    Omf6WritePoly(false, false);
  }
}

namespace {
int32_t Omf3GetMidPoint(int32_t a, int32_t b) {
  // Ordering the two values makes the result round down whichever comes first, -3 and 0 giving -2,
  // and 64 bits keep the difference from overflowing.
  int64_t lo = std::min(a, b), hi = std::max(a, b);
  return int32_t(lo + (hi - lo) / 2);
}

void Omf3QuarterEllipseToPolyline(std::vector<OmfPoint>& out, OmfPoint S, OmfPoint E, OmfPoint C, OmfPoint c) {
  // About 3 degrees in radians, so the 30 steps between 31 points make up a quarter turn.
  const double e = 0.052359;
  double dx = double(C.x) - E.x, dy = double(C.y) - E.y;
  double u = (double(C.x) - S.x) * 0.99966 - dx * 0.5 * e;
  double v = (double(C.y) - S.y) * 0.99966 - dy * 0.5 * e;
  for (int i = 0; i < 31; ++i) {
    out.push_back({Omf3Trunc(dx + c.x + 0.5), Omf3Trunc(dy + c.y + 0.5)});
    // dx, dy is the offset from the centre c, starting at S, and u, v its rate of change, so no
    // sine is needed per point. Each offset must use the rate just updated; with the old one the
    // radius would grow at every step.
    u = u - dx * e;
    dx = dx + u * e;
    v = v - dy * e;
    dy = dy + v * e;
  }
}
}  // namespace

void Omf3WriteEllipse() {
  OmfImage& g = *currentImage;
  // Fill and pen are written before the shape, because a metafile draws with the objects selected
  // at that moment.
  g.fillFlags &= ~1u;
  Omf2WriteFillAttributes(g.fillFlags);
  writePen();
  const OmfPoint p0 = g.points[0], p1 = g.points[1], p2 = g.points[2];
  // Only an unrotated box whose sides follow the page can use the ellipse record, which stores
  // nothing but a rectangle.
  if (g.rotation == 0 && ((p0.x == p2.x && p0.y == p1.y) || (p0.y == p2.y && p0.x == p1.x))) {
    // the box of the two opposite corners, bottom right first: readers that do
    // not order a rectangle themselves draw it the right way round too
    OmfPoint a = p0.x != p2.x ? p2 : p0, b = p0.x != p2.x ? p1 : OmfPoint{p1.x, p2.y};
    Omf1Record(7, 0x0418);
    for (int32_t v : {std::max(a.y, b.y), std::max(a.x, b.x), std::min(a.y, b.y), std::min(a.x, b.x)})
      Omf1WriteUShort(uint32_t(v));
  } else {
    // The fourth corner completes the parallelogram: (0,0), (100,0), (0,50) give (100,50).
    OmfPoint p3 = {p1.x - p0.x + p2.x, p1.y - p0.y + p2.y};
    auto mid = [](OmfPoint a, OmfPoint b) { return OmfPoint{Omf3GetMidPoint(a.x, b.x), Omf3GetMidPoint(a.y, b.y)}; };
    OmfPoint m01 = mid(p0, p1), m02 = mid(p0, p2), m23 = mid(p2, p3), m13 = mid(p1, p3), c = mid(p1, p2);
    std::vector<OmfPoint> out;
    // The quarters must follow one another round the box, each starting at the edge midpoint where
    // the one before ends. Four times 31 points and the closing one make 125, a record of 254
    // words.
    Omf3QuarterEllipseToPolyline(out, m01, m13, p1, c);
    Omf3QuarterEllipseToPolyline(out, m13, m23, p3, c);
    Omf3QuarterEllipseToPolyline(out, m23, m02, p2, c);
    Omf3QuarterEllipseToPolyline(out, m02, m01, p0, c);
    out.push_back(out[0]);
    Omf1Record(uint32_t(out.size() * 2 + 4), 0x0324);
    Omf1WriteUShort(uint32_t(out.size()));
    for (const OmfPoint& q : out) Omf1WriteXYPoint(q.x, q.y);
  }
  g.pointCount = 0;
}

namespace {
// Radii are 64-bit so that taking their absolute value or adding them to the centre cannot
// overflow.
struct ArcGeom {
  int64_t rx, ry;
  int32_t cx, cy;
};

OmfPoint Omf3GetEllArcPoint(const ArcGeom& a, double g) {
  double r = kPi * g / 180;
  // Signs come from the angle and not from the radii or the cosine. The page's y grows downwards,
  // so angles up to 180 get a negative y: 90 degrees at radius 100 round (500,500) is (500,400).
  int32_t x = Omf3Trunc(cos(r) * double(a.rx));
  x = (g < 91 || g > 269) ? std::abs(x) : -std::abs(x);
  int32_t y = Omf3Trunc(sin(r) * double(a.ry));
  y = (g < 181 || g > 359) ? -std::abs(y) : std::abs(y);
  return {x + a.cx, y + a.cy};
}

int quadrantOf(int g) {
  // 360 falls through to quadrant 4, so an arc ending there stops at the end of the turn instead
  // of counting as quadrant 1.
  if ((g >= 0 && g <= 89) || (g >= -360 && g <= -271)) return 1;
  if ((g >= 90 && g <= 179) || (g >= -270 && g <= -181)) return 2;
  if ((g >= 180 && g <= 269) || (g >= -180 && g <= -91)) return 3;
  return 4;
}

// The point of the ellipse at angle g, relative to the centre.
OmfPoint anglePoint(int g, double rx, double ry) {
  double y;
  // Axis angles are set directly, since the tangent is useless at 90 and 270 degrees.
  if (g == 0 || g == 180 || g == 360 || g == -180 || g == -360) {
    y = 0;
  } else if (g == 90 || g == -270) {
    y = ry;
  } else if (g == 270 || g == -90) {
    y = -ry;
  } else {
    double r = kPi * g / 180, tn = tan(r);
    double q = Omf3Trunc(rx * rx * ry * ry / (tn * tn * rx * rx + ry * ry));
    y = Omf3Trunc(sqrt(std::fabs(q)));
    if ((g >= 181 && g <= 359) || (g >= -179 && g <= -1)) y = -y;
  }
  double x;
  if (g == 90 || g == -90 || g == 270 || g == -270) {
    x = 0;
  } else if (g == 180 || g == -180) {
    x = -rx;
  } else if (g == 0 || g == 360 || y == 0) {
    x = rx;
  } else {
    x = Omf3Trunc(sqrt(std::fabs(rx * rx - rx * rx * y * y / (ry * ry))));
    if ((g >= 91 && g <= 269) || (g >= -269 && g <= -91)) x = -x;
  }
  return {Omf3Trunc(x), Omf3Trunc(y)};
}

// Walks quadrant q (1..8) from the last point; 1 when E was reached, else 2.
int Omf3CalcArcQuadLineSegments(std::vector<OmfPoint>& pts, OmfPoint E, int q, bool stepX, int s, double rx,
                                double ry) {
  // Quadrants 5 to 8 are 1 to 4 on the next turn, for arcs that run past angle 0.
  const int qq = (q - 1) % 4 + 1;
  OmfPoint cur = pts.back();
  if (cur.x == E.x || cur.y == E.y) return 2;
  // direction of the stepping coordinate and sign of the computed one
  int dir, sign;
  if (stepX) {
    dir = (qq == 1 || qq == 2) ? -1 : 1;
    sign = (qq == 1 || qq == 2) ? 1 : -1;
  } else {
    dir = (qq == 1 || qq == 4) ? 1 : -1;
    sign = (qq == 1 || qq == 4) ? 1 : -1;
  }
  // The axis point where this quadrant ends; the walk lands on it exactly, so the next quadrant
  // starts from there.
  OmfPoint axisEnd = qq == 1 ? OmfPoint{0, int32_t(ry)} : qq == 2 ? OmfPoint{-int32_t(rx), 0}
                     : qq == 3 ? OmfPoint{0, -int32_t(ry)} : OmfPoint{int32_t(rx), 0};
  int32_t endStep = stepX ? axisEnd.x : axisEnd.y;
  int32_t eStep = stepX ? E.x : E.y, eOther = stepX ? E.y : E.x;
  // In 64 bits: a step from a point at the edge of the range passes it before
  // the axis end, which is in range, stops the walk.
  int64_t curStep = stepX ? cur.x : cur.y;
  // E counts only if it lies on this quadrant's side and has not been passed. Quadrants 1 and 4
  // share the same x range, so the stepping coordinate alone could not tell them apart.
  bool eAhead = (sign > 0 ? eOther >= 0 : eOther <= 0) && (dir > 0 ? curStep <= eStep : curStep >= eStep);
  while (pts.size() < size_t(kOmfMaxPoints - 1)) {
    curStep += dir * s;
    if (eAhead && (dir > 0 ? curStep >= eStep : curStep <= eStep) && (dir > 0 ? eStep <= endStep : eStep >= endStep)) {
      pts.push_back(E);
      return 1;
    }
    if (dir > 0 ? curStep >= endStep : curStep <= endStep) {
      pts.push_back(axisEnd);
      return 2;
    }
    // The other coordinate follows from the ellipse equation; fabs keeps a slightly negative
    // difference from turning the root into NaN.
    double other;
    if (stepX)
      other = sign * double(Omf3Trunc(sqrt(std::fabs(ry * ry - ry * ry * double(curStep) * curStep / (rx * rx)))));
    else
      other = sign * double(Omf3Trunc(sqrt(std::fabs(rx * rx - rx * rx * double(curStep) * curStep / (ry * ry)))));
    OmfPoint np = stepX ? OmfPoint{int32_t(curStep), Omf3Trunc(other)} : OmfPoint{Omf3Trunc(other), int32_t(curStep)};
    pts.push_back(np);
    if (np.x == E.x || np.y == E.y) return 2;
  }
  return 1;
}

std::vector<OmfPoint> Omf3CalcArcLineSegments(double rx, double ry, int A, int B) {
  // Steps run along the longer radius, and the step widens from 10 to 14 to 18 as that radius
  // grows.
  bool stepX = rx >= ry;
  double big = std::max(rx, ry);
  int s = big <= 499 ? 10 : big <= 799 ? 14 : 18;
  int qs = quadrantOf(A), qe = quadrantOf(B);
  // An arc from quadrant 4 to quadrant 1 walks 4 and then 5.
  if (qe < qs) qe += 4;
  std::vector<OmfPoint> pts(1, anglePoint(A, rx, ry));
  OmfPoint E = anglePoint(B, rx, ry);
  for (int q = qs; q <= qe; ++q)
    if (Omf3CalcArcQuadLineSegments(pts, E, q, stepX, s, rx, ry) == 1) break;
  return pts;
}

OmfPoint transform(OmfPoint p, double w) {
  // Turns p about (0, 0) by w radians through its polar form, with the radius cut to a whole
  // number.
  double radius = Omf3Trunc(sqrt(double(p.x) * p.x + double(p.y) * p.y));
  double phase = (p.x == 0 && p.y == 0) ? w : w + atan2(double(p.y), double(p.x));
  return {Omf3Trunc(std::lround(cos(phase) * radius)), Omf3Trunc(std::lround(sin(phase) * radius))};
}
}  // namespace

void Omf3WriteArcObject(int topology) {
  OmfImage& g = *currentImage;
  // Centre, radii and the two angles must already be in points[0], sizes[0], scaleX and scaleY.
  ArcGeom a{g.sizes[0].x, g.sizes[0].y, g.points[0].x, g.points[0].y};
  int32_t sa = g.scaleX, sb = g.scaleY;
  // An open arc encloses nothing, so no fill is written for it.
  if (topology == 3) {
    g.fillFlags |= 1;
  } else {
    g.fillFlags &= ~1u;
    Omf2WriteFillAttributes(g.fillFlags);
  }
  writePen();
  int32_t rot = g.rotation;
  if (rot >= 360 || rot < 0) rot -= 360;
  // After a quarter turn the axes still follow the page, so the metafile's own arc records serve.
  if (rot == 0 || rot == 90 || rot == 180 || rot == 270) {
    // The shifted angles and swapped radii turn the ellipse: its points are not
    // rotated again.
    if (rot == 90 || rot == 270) std::swap(a.rx, a.ry);
    int64_t aa = int64_t(sa) - rot, bb = int64_t(sb) - rot;
    if (rot) {
      for (int64_t* v : {&aa, &bb}) {
        if (*v > 360) *v -= 360;
        if (*v < 0) *v += 360;
      }
    }
    OmfPoint st = Omf3GetEllArcPoint(a, double(aa)), en = Omf3GetEllArcPoint(a, 360.0 - double(bb));
    uint16_t fn = topology == 3 ? 0x0817 : topology == 5 ? 0x081A : 0x0830;
    // Three header words and eight parameters, in the order end, start, bottom, right, top, left,
    // with y before x. Centre (500,400) and radii 100 and 50 give 450, 600, 350, 400 for the box.
    Omf1Record(11, fn);
    int64_t ry = std::abs(a.ry), rx = std::abs(a.rx);
    for (int64_t v : {int64_t(en.y), int64_t(en.x), int64_t(st.y), int64_t(st.x), a.cy + ry, a.cx + rx,
                      a.cy - ry, a.cx - rx})
      Omf1WriteUShort(uint32_t(v));
  } else {
    if ((sa < 0) != (sb < 0)) sb = sa < 0 ? -std::abs(sb) : std::abs(sb);
    std::vector<OmfPoint> pts =
        Omf3CalcArcLineSegments(double(a.rx), double(a.ry), std::clamp(sa, -100000, 100000), std::clamp(sb, -100000, 100000));
    // The segment points are relative to the centre, so they are turned on their own and then
    // moved by the centre, which is itself turned about the metafile origin.
    double w = rot * kPi / 180;
    OmfPoint c = transform({a.cx, a.cy}, w);
    for (OmfPoint& p : pts) {
      OmfPoint q = transform(p, w);
      p = {q.x + c.x, q.y + c.y};
    }
    if (topology == 3) {
      writeRawPoly(0x0325, pts);
    } else {
      // Topology 5 runs back through the centre and makes a wedge; other closed arcs join their
      // ends directly.
      if (topology == 5) pts.push_back(c);
      pts.push_back(pts[0]);
      writeRawPoly(0x0324, pts);
    }
  }
  g.pointCount = 0;
}
