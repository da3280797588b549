// The WordPerfect 5 writer's drawing objects: the stream's objects inside a frame
// become WPG 1 records of the open image (lines, polylines, polygons, rectangles
// with round corners, ellipses and their arcs, pies and chords), each preceded by
// fill and line attribute records that are written only when they change.
// WPG 1 measures y upwards, so every y written is the box height less the
// stream's y.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "vdio.h"
#include "vdkit.h"
#include "vif.h"
#include "vifrec.h"
#include "wp5.h"
#include "wp5gr.h"
#include "wprgbmap.h"

namespace {

// One entry for each PATTERN value from 0 to 20; the test in GrAttribute must match this length,
// as must those for the two tables below.
constexpr uint8_t kFillPatternMap[21] = {0, 24, 2, 25, 3, 9, 19, 40, 47, 28, 27, 49, 43, 1, 11, 12, 13, 1, 14, 16, 17};
constexpr uint8_t kXPatternMap[54] = {1,  17, 17, 16, 16, 14, 14, 30, 30, 13, 13, 13, 13, 0,  23, 24, 7,  8,
                                      20, 21, 10, 11, 4,  5,  26, 27, 33, 55, 40, 34, 40, 41, 60, 61, 54, 62,
                                      29, 58, 55, 57, 51, 63, 62, 44, 56, 59, 46, 49, 14, 14, 14, 14, 14, 14};
constexpr uint8_t kLineStyleMap[16] = {1, 7, 5, 0, 0, 0, 0, 0, 0, 0, 5, 5, 15, 8, 6, 10};

int32_t conv(int64_t v) { return GrCoord(v); }
int32_t wpgY(int32_t y) { return int32_t(gr5.BoxCurr.height) - y; }

// ImageSizeCurr grows by the head and the announced body at once, so the caller must then write
// exactly length bytes. PutOutObject also relies on this count to see whether a shape wrote
// anything.
void putRecordHead(int type, int length) { gr5.ImageSizeCurr += PutWpgHead(type, length) + length; }

void putPoints(int n, const int32_t* xs, const int32_t* ys) {
  for (int i = 0; i < n; i++) {
    PutWpgShort(xs[i]);
    PutWpgShort(wpgY(ys[i]));
  }
}

void clearLists() { gr5.PointCount = gr5.SizeCount = 0; }

// Doesn't test for room: the caller keeps the count below the size of the arrays, as GrPoint does
// with kWp5MaxPoints.
void addPoint(int32_t x, int32_t y) {
  gr5.PointX[gr5.PointCount] = x;
  gr5.PointY[gr5.PointCount] = y;
  gr5.PointCount++;
}

// The held points as a polyline.
void endGroupPoints() {
  // A single held point writes nothing in PutOutPoly, which also leaves the count as it was, so
  // the count is cleared here in every case.
  if (gr5.PointCount) PutOutPoly(6, 0);
  gr5.PointCount = 0;
}

// Halves the difference rather than the sum, so two large values of the same sign don't overflow.
// An odd distance rounds towards the smaller value in either order: 3 and 6 give 4, and so do 6
// and 3.
int32_t midPoint(int32_t a, int32_t b) { return a < b ? a + (b - a) / 2 : b + (a - b) / 2; }

int32_t roundHalfUp(double v) { return int32_t(std::floor(v + 0.5)); }

// The body is eight shorts, hence length 16. The centre's y must already be turned upwards by the
// caller.
void putEllipseRecord(int32_t cx, int32_t cy, int32_t rx, int32_t ry, int32_t rot, int32_t start, int32_t end,
                      int flags) {
  putRecordHead(0x09, 16);
  PutWpgShort(cx);
  PutWpgShort(cy);
  PutWpgShort(rx);
  PutWpgShort(ry);
  PutWpgShort(rot);
  PutWpgShort(start);
  PutWpgShort(end);
  PutWpgShort(flags);
}

// Pie (flags 1), chord (16) and elliptical arc (0): centre the first point,
// radii the first size.
void putPartialEllipse(int flags, bool filled) {
  if (gr5.PointCount < 1 || gr5.SizeCount < 1) {
    clearLists();
    return;
  }
  int32_t start = gr5.StartAngle, end = gr5.EndAngle;
  // An end of 0 means the full turn, so 90 to 0 becomes 90 to 360.
  if (end == 0) end = 360;
  // An arc whose angles are equal, such as 45 to 45, is drawn as the whole ellipse.
  if (!filled && start == end) {
    start = 0;
    end = 360;
  }
  // NoFill rests at 1 between shapes and is lowered just while a filled one is written; left at 0,
  // it would let a later call of PutFillAttributes write the fill.
  gr5.NoFill = filled ? 0 : 1;
  if (filled) PutFillAttributes();
  PutLineAttributes();
  putEllipseRecord(gr5.PointX[0], wpgY(gr5.PointY[0]), gr5.SizeX[0], gr5.SizeY[0], gr5.Rotation, start, end, flags);
  gr5.NoFill = 1;
  clearLists();
}

// Writes the first two held points, so the caller must have that many; the body is four shorts.
// The count is cleared but the arrays are left intact, which PutOutPoly relies on when it keeps
// the points.
void putOutLine() {
  PutLineAttributes();
  putRecordHead(0x05, 8);
  putPoints(2, gr5.PointX, gr5.PointY);
  gr5.PointCount = 0;
}

// The first size is the whole rectangle and the second, if present, the radii of its corners.
// Without radii the outline is five points, the last repeating the first.
void putOutRoundRect() {
  if (gr5.PointCount < 1 || gr5.SizeCount < 1) {
    clearLists();
    return;
  }
  int32_t x0 = gr5.PointX[0], y0 = gr5.PointY[0];
  int32_t x1 = x0 + gr5.SizeX[0], y1 = y0 + gr5.SizeY[0];
  gr5.PointCount = 0;
  if (gr5.SizeCount < 2 || gr5.SizeX[1] == 0 || gr5.SizeY[1] == 0) {
    addPoint(x0, y0);
    addPoint(x1, y0);
    addPoint(x1, y1);
    addPoint(x0, y1);
    addPoint(x0, y0);
  } else {
    int32_t rx = gr5.SizeX[1], ry = gr5.SizeY[1];
    int32_t ax[29], ay[29];
    // Quarter-ellipse offsets at 3, 6, up to 87 degrees. The 0 and 90 degree ends are left out
    // because they are the ends of the straight sides, set separately.
    for (int i = 0; i < 29; i++) {
      double a = 3.0 * (i + 1) * 3.14159265358979 / 180.0;
      ax[i] = int32_t(rx * std::sin(a));
      ay[i] = int32_t(ry * std::cos(a));
    }
    int32_t* px = gr5.PointX;
    int32_t* py = gr5.PointY;
    auto set = [&](int k, int32_t x, int32_t y) {
      px[k] = x;
      py[k] = y;
    };
    set(0, x0 + rx, y0);
    set(1, x1 - rx, y0);
    for (int i = 0; i < 29; i++) set(2 + i, x1 - rx + ax[i], y0 + ry - ay[i]);
    set(31, x1, y0 + ry);
    set(32, x1, y1 - ry);
    // The offsets run from the vertical direction to the horizontal, so this corner and the fourth
    // are filled from the back to keep the outline going round one way: point 33 takes offset 28
    // and lies next to point 32.
    for (int i = 0; i < 29; i++) set(61 - i, x1 - rx + ax[i], y1 - ry + ay[i]);
    set(62, x1 - rx, y1);
    set(63, x0 + rx, y1);
    for (int i = 0; i < 29; i++) set(64 + i, x0 + rx - ax[i], y1 - ry + ay[i]);
    set(93, x0, y1 - ry);
    set(94, x0, y0 + ry);
    for (int i = 0; i < 29; i++) set(123 - i, x0 + rx - ax[i], y0 + ry - ay[i]);
    set(124, x0 + rx, y0);
    // Four corners of 2 + 29 points, and the first point again to close: 4 * 31 + 1 = 125.
    gr5.PointCount = 125;
  }
  PutOutPoly(8, 0);
  clearLists();
}

int32_t deg(double p, double q) { return roundHalfUp(std::atan2(p, q) * 180 / 3.14159265); }

// Takes a corner and its two neighbours from the first three points. For (0,0), (100,0), (0,60)
// the first branch gives radii 50 and 30 and centre (50,30). The second branch serves a first side
// that is vertical, and the last one sides at a slant.
void putOutEllipse() {
  if (gr5.PointCount < 3) {
    clearLists();
    return;
  }
  const int32_t *X = gr5.PointX, *Y = gr5.PointY;
  int32_t r1, r2, cx, cy, rot;
  if (X[0] == X[2] && Y[0] == Y[1]) {
    r1 = std::abs(X[1] - X[0]) / 2;
    r2 = std::abs(Y[0] - Y[2]) / 2;
    cx = midPoint(X[0], X[1]);
    cy = midPoint(Y[0], Y[2]);
    rot = Y[1] > Y[2] ? 0 : 180;
  } else if (Y[0] == Y[2] && X[0] == X[1]) {
    r1 = std::abs(Y[1] - Y[0]) / 2;
    r2 = std::abs(X[2] - X[0]) / 2;
    cx = midPoint(X[0], X[2]);
    cy = midPoint(Y[0], Y[1]);
    rot = Y[1] > Y[0] ? 90 : 270;
  } else {
    double ux = X[1] - X[0], uy = Y[1] - Y[0], vx = X[2] - X[0], vy = Y[2] - Y[0];
    double c = vy * ux - vx * uy;
    // Half a length, held to what a coordinate can hold: points far apart give a
    // radius past 32 bits.
    auto half = [](double length) { return int32_t(std::min(std::fabs(length) / 2, 1073741823.0)); };
    // A side with no x extent would divide by zero, so its y extent is used alone.
    r2 = half(ux == 0 ? uy : std::sqrt(c * c / (ux * ux) + uy * uy));
    r1 = half(vx == 0 ? vy : std::sqrt(c * c / (vx * vx) + vy * vy));
    int32_t mx = midPoint(X[0], X[2]), my = midPoint(Y[0], Y[2]);
    if (Y[1] > Y[0] && X[1] > X[0]) {
      // The centre's x lies halfway between the middle of the side from point 0 to point 2 and the
      // middle of the opposite side: x values 0, 100 and 20 give 10 and 110, hence 60.
      cx = midPoint(mx, mx - X[0] + X[1]);
      cy = midPoint(my, Y[1] - (my - Y[2]));
      rot = deg(Y[1] - Y[0], X[1] - X[0]);
    } else if (Y[1] > Y[0] && X[1] < X[0]) {
      cx = midPoint(mx, mx - X[0] + X[1]);
      cy = midPoint(my, my - Y[2] + Y[1]);
      rot = deg(Y[1] - Y[0], X[0] - X[1]) - 180;
    } else if (Y[0] > Y[1] && X[0] > X[1]) {
      cx = midPoint(mx, X[1] - (mx - X[2]));
      cy = midPoint(my, Y[1] - (my - Y[0]));
      rot = deg(Y[0] - Y[1], X[0] - X[1]) + 180;
    } else {
      cx = midPoint(mx, X[1] - (mx - X[2]));
      cy = midPoint(my, Y[1] - (my - Y[2]));
      rot = 360 - deg(my - cy, cx - mx);
    }
  }
  if (rot > 359) rot -= 360;
  int32_t h = int32_t(gr5.BoxCurr.height);
  gr5.NoFill = 0;
  PutFillAttributes();
  PutLineAttributes();
  // Written as a distance from the box height, unlike wpgY: with height 1000, a centre at 1200
  // gives 200 and not -200.
  putEllipseRecord(cx, h > cy ? h - cy : cy - h, r1, r2, rot, 0, 360, 0);
  gr5.NoFill = 1;
  gr5.PointCount = 0;
}


// 64-bit members let sums and differences of 32-bit coordinates be formed without overflow.
struct Pt {
  int64_t x, y;
};
Pt operator+(Pt a, Pt b) { return {a.x + b.x, a.y + b.y}; }
Pt operator-(Pt a, Pt b) { return {a.x - b.x, a.y - b.y}; }
Pt half(Pt a) { return {a.x / 2, a.y / 2}; }

// Weights for the pairs of neighbours at distance 1 to 6 from a point; putOutArc limits its loop
// to six pairs to match.
constexpr double kSplineK[6] = {0.2679, -0.0718, 0.0192, -0.0052, 0.0014, -0.004};

// One polyline record of the flattened points; returns its size.
int32_t putPolylineRecord(const std::vector<Pt>& pts) {
  int n = int(pts.size());
  int length = 2 + 4 * n;
  int32_t size = PutWpgHead(0x06, length) + length;
  PutWpgShort(n);
  for (const Pt& p : pts) {
    PutWpgShort(int32_t(p.x));
    PutWpgShort(wpgY(int32_t(p.y)));
  }
  return size;
}

// The segment from p to q with handles dp and dq, flattened into short lines.
int32_t flattenSegment(Pt p, Pt q, Pt dp, Pt dq) {
  struct Piece {
    Pt s, e, hs, he;
  };
  std::vector<Pt> out{p};
  std::vector<Piece> waiting;
  // The handles go in halved, so that the start plus hs is the middle between the start and its
  // control point.
  Piece cur{p, q, half(dp), half(dq)};
  for (;;) {
    Pt a = cur.s - cur.e;
    int64_t lim = std::llabs(a.x) + std::llabs(a.y);
    // A piece counts as flat when each handle strays from the chord by little more than one unit.
    // For a chord of (-100,0) the limit is 100: a handle of (20,1) gives 100 and passes, (20,2)
    // gives 200 and is split. The cap on waiting pieces stops the splitting from going on without
    // end.
    bool flat = (std::llabs(a.y * cur.hs.x - a.x * cur.hs.y) <= lim && std::llabs(cur.he.x * a.y - a.x * cur.he.y) <= lim) ||
                waiting.size() >= 100;
    if (!flat) {
      Pt m12 = half(cur.s + cur.e) + cur.hs - cur.he;
      Pt m012 = half(cur.s + cur.hs + m12);
      Pt m123 = half(m12 + cur.e - cur.he);
      Pt m = half(m012 + m123);
      // The far half waits on the stack while the near half is worked on, so the points come out
      // in order from p to q.
      waiting.push_back({m, cur.e, m123 - m, half(cur.he)});
      cur = {cur.s, m, half(cur.hs), m123 - m};
      continue;
    }
    out.push_back(cur.e);
    // Ends a long segment with a straight line to q, which holds the record to 100 points.
    if (out.size() >= 99) {
      out.push_back(q);
      break;
    }
    if (waiting.empty()) break;
    cur = waiting.back();
    waiting.pop_back();
  }
  return putPolylineRecord(out);
}

// A spline through the points: handles from the neighbouring points, the
// curve as a curved polyline record (5.1) and, for every reader, polylines.
void putOutArc() {
  int count = gr5.PointCount;
  if (count < 2) return;
  if (count == 2) {
    putOutLine();
    return;
  }
  bool closed = gr5.Closed == 1;
  std::vector<Pt> P;
  for (int i = 0; i < count; i++) P.push_back({gr5.PointX[i], gr5.PointY[i]});
  // The first point is repeated at the end unless the object did so itself. The code below relies
  // on P[0] and P[n] being the same point of a closed curve, with n the number of segments.
  if (closed && (P.back().x != P[0].x || P.back().y != P[0].y)) P.push_back(P[0]);
  int n = int(P.size()) - 1;
  std::vector<Pt> d(size_t(n + 1), Pt{0, 0});
  // A closed curve takes the same handle at both ends, a quarter of the way from the point before
  // the join to the one after it, so the join is smooth. An open one uses a quarter of its first
  // and last segments.
  if (closed) d[0] = d[size_t(n)] = Pt{(P[1].x - P[size_t(n - 1)].x) / 4, (P[1].y - P[size_t(n - 1)].y) / 4};
  else {
    d[0] = {(P[1].x - P[0].x) / 4, (P[1].y - P[0].y) / 4};
    d[size_t(n)] = {(P[size_t(n)].x - P[size_t(n - 1)].x) / 4, (P[size_t(n)].y - P[size_t(n - 1)].y) / 4};
  }
  // The number of neighbour pairs is n - 2 held to 1 to 6, so five segments use three pairs.
  int m = n - 2 < 1 ? 1 : n - 2 > 6 ? 6 : n - 2;
  for (int i = 1; i < n; i++) {
    Pt sum{0, 0};
    for (int k = 0; k < m; k++) {
      int hi = i + 1 + k, lo = i - 1 - k;
      if (closed) {
        // Wraps round the closed curve: with n = 5, i = 1 and k = 1, lo is -1 and becomes 4, the
        // point before the join.
        if (lo < 0) lo += n;
        if (hi > n) hi -= n;
      }
      // On an open curve the pairs stop as soon as one side runs past an end.
      if (lo < 0 || hi > n || hi < 0 || lo > n) break;
      // Short curves use one fixed weight in place of the table. In a closed curve of four
      // segments the second pair is the same point twice, so it adds nothing.
      double w = closed && n == 3 ? 0.3333 : (closed && n == 4) || (!closed && n == 2) ? 0.25 : kSplineK[k];
      sum.x += int64_t(w * double(P[size_t(hi)].x - P[size_t(lo)].x));
      sum.y += int64_t(w * double(P[size_t(hi)].y - P[size_t(lo)].y));
    }
    d[size_t(i)] = sum;
  }
  gr5.NoFill = 1;
  PutLineAttributes();
  long placeholder = -1;
  if (g5.ProgVer == 51) {
    // The body is a long, a count and 3n + 1 points of four bytes: 4 + 2 + 12n + 4. Three segments
    // give 46 bytes and ten points.
    int length = 12 * n + 10;
    gr5.ImageSizeCurr += PutWpgHead(0x13, length) + length;
    // The position is taken between the head and the long, so that the size of the polylines can
    // be patched in once they are written.
    placeholder = WpgTell();
    PutWpgLong(0);
    PutWpgShort(3 * n + 1);
    auto put = [](Pt p) {
      PutWpgShort(int32_t(p.x));
      PutWpgShort(wpgY(int32_t(p.y)));
    };
    // Each segment gives its start and two control points; its end is the start of the next, so
    // just the last point is added after the loop.
    for (int i = 0; i < n; i++) {
      put(P[size_t(i)]);
      put(P[size_t(i)] + d[size_t(i)]);
      put(P[size_t(i + 1)] - d[size_t(i + 1)]);
    }
    put(P[size_t(n)]);
  }
  int32_t total = 0;
  for (int i = 0; i < n && ErrType == 0; i++)
    total += flattenSegment(P[size_t(i)], P[size_t(i + 1)], d[size_t(i)], d[size_t(i + 1)]);
  if (g5.ProgVer == 51) WpgPatchLong(placeholder, total);
  gr5.ImageSizeCurr += total;
}

// A chain of cubic Bezier segments (the first point of the object excluded),
// each split twice at its middle; written as a polyline, or closed as a polygon.
void writeBezier(int closedCode) {
  std::vector<Pt> B;
  for (int i = 1; i < gr5.PointCount && B.size() < 249; i++) B.push_back({gr5.PointX[i], gr5.PointY[i]});
  std::vector<Pt> out;
  bool flushed = false;
  auto mid = [](Pt a, Pt b) { return Pt{midPoint(int32_t(a.x), int32_t(b.x)), midPoint(int32_t(a.y), int32_t(b.y))}; };
  // The seven-point control polygon of a cubic split at its middle.
  auto split = [&mid](const Pt* c, Pt* seven) {
    Pt a = mid(c[0], c[1]), b = mid(c[1], c[2]), e = mid(c[2], c[3]);
    Pt f = mid(a, b), g = mid(b, e), h = mid(f, g);
    const Pt r[7] = {c[0], a, f, h, g, e, c[3]};
    for (int i = 0; i < 7; i++) seven[i] = r[i];
  };
  auto flush = [&] {
    gr5.PointCount = 0;
    for (const Pt& p : out) addPoint(int32_t(p.x), int32_t(p.y));
    PutOutPoly(6, 0);
    Pt last = out.back();
    out.assign(1, last);
    flushed = true;
  };
  size_t k = 0;
  for (; k + 3 < B.size(); k += 3) {
    Pt seven[7];
    split(&B[k], seven);
    for (int half = 0; half < 2; half++) {
      Pt quarter[7];
      split(seven + 3 * half, quarter);
      // Each seven-point run begins where the previous one ended, so its first point is skipped.
      // The first segment adds 13 points and each later one 12.
      int from = out.empty() ? 0 : 1;
      for (int i = from; i < 7; i++) out.push_back(quarter[i]);
    }
    if (out.size() > 986) flush();
  }
  // Points left over after the last full segment are not curved; a straight line goes to the last
  // of them.
  if (!B.empty()) out.push_back(B.back());
  if (out.empty()) return;
  bool polygon = closedCode == 8 && !flushed;
  if (closedCode == 8 && (out.back().x != B.front().x || out.back().y != B.front().y)) out.push_back(B.front());
  gr5.PointCount = 0;
  for (const Pt& p : out)
    if (gr5.PointCount < kWp5MaxPoints) addPoint(int32_t(p.x), int32_t(p.y));
  PutOutPoly(polygon ? 8 : 6, 0);
}

}  // namespace

// Bit 2 of wp5Support selects the extended pattern and bit 1 the palette colour. Each choice has
// its own last-written field, and the references make the test and the update below use the same
// one. No fill is itself an attribute, pattern 0 with colour 15, and is remembered like the
// others.
void PutFillAttributes() {
  bool ext = g5.wp5Support & 2, pal = g5.wp5Support & 1;
  int pattern = ext ? gr5.xFillPattern : gr5.FillPattern;
  int colour = pal ? gr5.fillRGB : gr5.FillColor;
  if (gr5.Transparent || gr5.NoFill) {
    pattern = 0;
    colour = 15;
  }
  int& lastPattern = ext ? gr5.xLastFillPattern : gr5.LastFillPattern;
  int& lastColour = pal ? gr5.lastFillRGB : gr5.LastFillColor;
  if (pattern == lastPattern && colour == lastColour) return;
  putRecordHead(0x01, 2);
  PutWpgCh(pattern);
  PutWpgCh(colour);
  lastPattern = pattern;
  lastColour = colour;
}

void PutLineAttributes() {
  bool pal = g5.wp5Support & 1;
  int colour = pal ? gr5.lineRGB : gr5.LineColor;
  int& lastColour = pal ? gr5.lastLineRGB : gr5.LastLineColor;
  if (gr5.LineStyle == gr5.LastLineStyle && colour == lastColour && gr5.LineWidth == gr5.LastLineWidth) return;
  putRecordHead(0x02, 4);
  PutWpgCh(gr5.LineStyle);
  PutWpgCh(colour);
  PutWpgShort(gr5.LineWidth);
  gr5.LastLineStyle = gr5.LineStyle;
  lastColour = colour;
  gr5.LastLineWidth = gr5.LineWidth;
}

void GrAttribute() {
  int b = BControl;
  int32_t l = LControl;
  switch (CCode1) {
    case BORDER:
      gr5.LineColor = uint8_t(b == 13 ? 15 : 0);
      if (b == 0) {
        gr5.LineStyle = 0;
        gr5.LineColor = 15;
      } else if (gr5.LineStyle == 0) {
        // A border value other than 0 brings back a line that an earlier 0 had switched off, but
        // leaves another line style as it is.
        gr5.LineStyle = 1;
      }
      break;
    case COLOR: {
      // Bits 26 and 25 mean the line, bit 24 the fill if neither is set; a value with none of them
      // is ignored.
      bool line = (l & 0x4000000) || (l & 0x2000000);
      bool fill = !line && (l & 0x1000000);
      if (!line && !fill) break;
      if (l & 0x40000000) {
        (line ? gr5.lineRGB : gr5.fillRGB) = uint8_t(l & 0xFF);
      } else if (l < 0) {
        // The low 24 bits are looked up as an RGB colour. A failed lookup falls back to 0 for a
        // line and 15 for a fill, while the bit 30 form above takes its low byte as the index
        // directly.
        int32_t i = RgbGetVGAIndex(uint32_t(l) & 0xFFFFFF, &gr5.paletteCount, 2);
        if (i < 0) i = line ? 0 : 15;
        (line ? gr5.lineRGB : gr5.fillRGB) = uint8_t(i);
      }
      break;
    }
    case PATTERN:
      if (b <= 20) {
        gr5.FillPattern = kFillPatternMap[b];
        gr5.FillColor = uint8_t(b == 0 || b == 13 ? 15 : 0);
      }
      break;
    case GRTHICK:
      gr5.LineWidth = int32_t(2 * int64_t(l));
      // Thin lines are raised to a minimum: 3 doubles to 6 and becomes 12, while 0 stays 0.
      if (gr5.LineWidth >= 1 && gr5.LineWidth <= 11) gr5.LineWidth = 12;
      break;
    case TINTVAL: gr5.Transparent = b == 0; break;
    case LINEPROP:
      if (b == 2) {
        // A curve needs the point list for itself, so the group's held line goes out first.
        if (gr5.GroupLevel) endGroupPoints();
        gr5.Curved = 1;
      } else if (b >= 8 && b <= 23) {
        gr5.LineStyle = kLineStyleMap[b - 8];
      }
      break;
    case GRCLOSED:
      gr5.Closed = b;
      // The order of the stream decides here. If points have already been read when this arrives,
      // the curve is a spline; if it arrives before them, Closed selects the shape in putOutShape.
      if (gr5.Curved && gr5.PointCount > 0) gr5.Spline = 1;
      break;
    case GRSCALE:
      gr5.StartAngle = l;
      gr5.EndAngle = YControl;
      break;
    case GRROTATE:
      gr5.Rotation = int16_t(IControl);
      if (gr5.Rotation == 360) gr5.Rotation = 0;
      break;
    case VIF_EXTENDED:
      if (CCode2 == XFPATTRN && Control[3] <= 53) gr5.xFillPattern = kXPatternMap[Control[3]];
      break;
    default: break;
  }
}

void StartObject() {
  if (!gr5.WpgStarted) StartWpg();
  gr5.Spline = gr5.Curved = gr5.Closed = 0;
  gr5.StartingObject = 1;
  // Inside a polygroup the points of successive objects build up into one polygon, so the lists
  // are kept from object to object.
  if (!gr5.Polygroup) {
    clearLists();
    gr5.Transparent = 0;
  }
}

void GrSize() {
  if (gr5.SizeCount >= kWp5MaxSizes) return;
  gr5.SizeX[gr5.SizeCount] = conv(LControl);
  gr5.SizeY[gr5.SizeCount] = conv(YControl);
  gr5.SizeCount++;
}

void GrPoint() {
  if (gr5.PointCount >= kWp5MaxPoints) return;
  int32_t x, y;
  if (CalloutCorrection()) {
    x = conv(LControl);
    y = conv(YControl) + gr5.YOff;
    if (gr5.InCallout) {
      // The first case shifts x by the text width less 28800 and the second by half of that: a
      // width of 40000 gives 11200 or 5600.
      if (gr5.CallLeft < -14400) x -= gr5.TextWide - 28800;
      else if (gr5.CallLeft < -1200) x -= gr5.TextWide / 2 - 14400;
    }
    x += gr5.XOff;
  } else {
    x = conv(LControl) + gr5.XOff;
    y = conv(YControl) + gr5.YOff;
  }
  int n = gr5.PointCount;
  bool sameAsLast = n > 0 && gr5.PointX[n - 1] == x && gr5.PointY[n - 1] == y;
  if (gr5.StartingObject) {
    gr5.StartingObject = 0;
    // In a group, an object that begins where the last one ended carries on the same line and its
    // first point is dropped. Otherwise the held points are written and a new line begins.
    if (gr5.GroupLevel && n > 1) {
      if (sameAsLast) return;
      endGroupPoints();
    }
    addPoint(x, y);
    return;
  }
  // Repeated points are dropped except where the position in the list matters: the closed curves
  // read their points by index, so a missing one would shift the rest.
  if ((gr5.Curved && gr5.Closed) || gr5.EpsiObject || !sameAsLast) addPoint(x, y);
}

void GrGroup(int b) {
  if (b) {
    int level = gr5.GroupLevel;
    if (gr5.GroupLevel < 255) gr5.GroupLevel++;
    // Levels are counted up to 255, but the type and the outer polygroup state are kept for the
    // first 32.
    if (level < 32) {
      gr5.GroupType[level] = uint8_t(b);
      if (b == 2) {
        gr5.savedPolygroup[level] = gr5.Polygroup;
        gr5.Polygroup = 1;
      }
    }
    return;
  }
  if (!gr5.GroupLevel) return;
  // Decrementing first gives back the index under which the group was opened.
  int level = --gr5.GroupLevel;
  if (level < 32 && gr5.GroupType[level] == 2) {
    if (gr5.PointCount) {
      gr5.NoFill = 0;
      // Must be cleared before the call, or PutOutPoly would turn the polygon into a polyline.
      gr5.Transparent = 0;
      PutOutPoly(8, 0);
      gr5.NoFill = 1;
    }
    gr5.Polygroup = gr5.savedPolygroup[level];
    gr5.xFillPattern = gr5.FillPattern = 0;
    gr5.fillRGB = gr5.FillColor = 15;
    gr5.PointCount = 0;
  } else if (!gr5.Polygroup) {
    endGroupPoints();
  }
}

// Kind 8 is a polygon and 6 a polyline; a transparent polygon becomes a polyline. Two points
// become a line record and fewer write nothing. After a polygon the points stay held whatever keep
// says, so its callers clear them.
void PutOutPoly(int kind, int keep) {
  if (kind == 8 && gr5.Transparent) kind = 6;
  int n = gr5.PointCount;
  if (n == 2) {
    putOutLine();
    // putOutLine has cleared the count but not the arrays, so restoring the count brings both
    // points back.
    if (keep) gr5.PointCount = 2;
    return;
  }
  if (n < 2) return;
  if (kind == 8) {
    gr5.NoFill = 0;
    PutFillAttributes();
  }
  PutLineAttributes();
  putRecordHead(kind, 2 + 4 * n);
  PutWpgShort(n);
  putPoints(n, gr5.PointX, gr5.PointY);
  if (kind == 8) {
    gr5.NoFill = 1;
  } else if (!keep) {
    gr5.PointCount = 0;
  }
}

namespace {
void putOutShape();
}

void PutOutObject() {
  if (gr5.EpsiObject) return;
  if (gr5.RasterObject) {
    if (Owp5RfRasterIsDuplicate()) {
      if (!gr5.WpgStarted) StartWpg();
      RepeatRasterObject();
    }
    return;
  }
  if (gr5.PointCount > 1) gr5.grContents = 1;
  // A shape given by one point and its sizes (arcs, pies, chords, rectangles)
  // shows as much as one given by its points.
  int32_t before = gr5.ImageSizeCurr;
  putOutShape();
  if (gr5.ImageSizeCurr > before) gr5.grContents = 1;
}

namespace {
void putOutShape() {
  // Tested before Curved, because a spline has that flag set too and its Closed value would
  // otherwise pick another shape.
  if (gr5.Spline) {
    putOutArc();
    clearLists();
    return;
  }
  if (gr5.Curved) {
    switch (gr5.Closed) {
      case 1: putOutEllipse(); break;
      case 3: putPartialEllipse(0, false); break;
      case 4: putOutRoundRect(); break;
      case 5: putPartialEllipse(1, true); break;
      case 6: putPartialEllipse(16, true); break;
      case 7:
      case 8: writeBezier(gr5.Closed); break;
      default: break;
    }
    clearLists();
    return;
  }
  int closed = gr5.Closed;
  if (gr5.GroupLevel) {
    int n = gr5.PointCount;
    // In a group Closed is ignored, and an outline counts as closed when its last point equals its
    // first. The points are kept so that GrPoint can see whether the next object continues from
    // them.
    closed = n > 0 && gr5.PointX[0] == gr5.PointX[n - 1] && gr5.PointY[0] == gr5.PointY[n - 1];
    if (closed == 0) PutOutPoly(6, 1);
    else PutOutPoly(8, 1);
    return;
  }
  if (closed == 0) PutOutPoly(6, 0);
  else if (closed == 1) PutOutPoly(8, 0);
  clearLists();
}
}  // namespace
