// Drawing objects of an embedded graphics document: polylines and polygons,
// curves, rectangles, regular polygons, ellipses and arcs become VIF graphic
// objects; images hand their data to the raster decoder or the EPSI copier.
#include <cmath>
#include <cstdlib>

#include "ikw4.h"
#include "ikw4gr.h"
#include "vif.h"
#include "vifrec.h"

namespace {

// Turns an object's points and attributes into VIF records between GROBJECT 1 and GROBJECT 0. A
// shape handler has the attribute lines read first, then takes the points, and returns before
// writing when there are none. It picks the figure from the point list or from shared kwGr values
// such as radii, side count and angles. Image data takes another path: its handler passes the
// input on and puts the reader's state back afterwards.
Kw4Point mid(Kw4Point a, Kw4Point b) { return {a.x + (b.x - a.x) / 2, a.y + (b.y - a.y) / 2}; }
// Truncates the sum, so the order of the points does not matter; mid rounds toward its first
// point. For 5 and 2 this gives 7 / 2 = 3, while mid gives 5 + (-3) / 2 = 4.
Kw4Point sumMid(Kw4Point a, Kw4Point b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }
Kw4Point third(Kw4Point a, Kw4Point b) { return {a.x + (b.x - a.x) / 3, a.y + (b.y - a.y) / 3}; }

void point(Kw4Point p) { PutXYControl(GRPOINT, p.x, p.y); }

// Puts each point between its incoming and outgoing control points. The first point has no
// incoming one, so ctls[0] is written on both sides of it: 3 points and 4 controls give C0 P0 C0
// C1 P1 C2 C3 P2. Controls past the end of the list are left out.
void writeBezier(const Kw4Points& pts, const Kw4Points& ctls, int topology) {
  PutBControl(GRCLOSED, topology);
  PutBControl(LINEPROP, 2);
  Ikw4grWriteLineProps();
  if (topology == 8) Ikw4grWriteFillProps();
  size_t c = 0;
  auto control = [&]() {
    if (c < ctls.size()) point(ctls[c]);
    ++c;
  };
  for (size_t i = 0; i < pts.size(); ++i) {
    control();
    point(pts[i]);
    if (i == 0) {
      if (!ctls.empty()) point(ctls[0]);
    } else {
      control();
    }
  }
}

// A vertex of the eight-point figure: where two segments meet; the segment's
// start when they do not.
Kw4Point meet(Kw4Point a0, Kw4Point a1, Kw4Point b0, Kw4Point b1) {
  Kw4Point r = a0;
  if (Ikw4grFindIntersectPt(a0, a1, b0, b1, &r) != 1) r = a0;
  return r;
}

// Reads the object's attribute lines and its first n points; false without points.
bool objectPoints(Kw4Point* p, int n) {
  Ikw4grReadObjSpecs(0);
  const Kw4Points* pts = Ikw4grObjPoints(1, nullptr);
  if (!pts) return false;
  Ikw4grPoints(pts, p, n);
  return true;
}

// A closed oval over the box of p0, p1 and p3, as one whole object.
void writeOval(const Kw4Point* p) {
  PutBControl(GROBJECT, 1);
  PutBControl(GRCLOSED, 1);
  PutBControl(LINEPROP, 2);
  Ikw4grWriteFillProps();
  Ikw4grWriteLineProps();
  point(p[0]);
  point(p[1]);
  point(p[3]);
  PutBControl(GROBJECT, 0);
}

}  // namespace

// Returns 1 and sets *result when the segments cross or touch, 0 when they do not, and 2 when they
// lie on one line, overlapping or not. *result is written only with 1.
int Ikw4grFindIntersectPt(Kw4Point p0, Kw4Point p1, Kw4Point p2, Kw4Point p3, Kw4Point* result) {
  int64_t ax = p1.x - p0.x, ay = p1.y - p0.y;
  int64_t bx = p2.x - p3.x, by = p2.y - p3.y;
  int64_t cx = p0.x - p2.x, cy = p0.y - p2.y;
  int64_t d = ay * bx - ax * by;
  int64_t s = by * cx - bx * cy;
  int64_t t = ax * cy - ay * cx;
  // s / d and t / d are the fractions along the two segments, tested undivided, so the sign of d
  // turns the comparisons round. For (0,0)-(10,10) and (0,10)-(10,0), d is -200 and s and t are
  // -100: halfway along both, at (5,5).
  if (d > 0) {
    if (s < 0 || s > d || t < 0 || t > d) return 0;
  } else {
    if (s > 0 || s < d || t > 0 || t < d) return 0;
  }
  // A zero d gets here only with s and t both zero; it must leave before the division.
  if (d == 0) return 2;
  double fx = double(s) * double(ax) / double(d), fy = double(s) * double(ay) / double(d);
  result->x = p0.x + int32_t(std::round(fx));
  result->y = p0.y + int32_t(std::round(fy));
  return 1;
}

void Ikw4grProcPoly() {
  Ikw4grReadObjSpecs(0);
  const Kw4Points* ctls = nullptr;
  const Kw4Points* pts = Ikw4grObjPoints(2, &ctls);
  if (!pts) return;
  const Kw4Point& a = pts->front();
  const Kw4Point& b = pts->back();
  // An outline without fill counts as open even when its ends meet; its repeated last point still
  // closes the drawn line.
  bool open = Ikw4grEmptyFill() || a.x != b.x || a.y != b.y;
  PutBControl(GROBJECT, 1);
  if (ctls && !ctls->empty()) {
    writeBezier(*pts, *ctls, open ? 7 : 8);
  } else {
    if (open) {
      PutBControl(GRCLOSED, 0);
      PutBControl(LINEPROP, 1);
    } else {
      PutBControl(LINEPROP, 1);
      PutBControl(GRCLOSED, 1);
      Ikw4grWriteFillProps();
    }
    Ikw4grWriteLineProps();
    for (const Kw4Point& p : *pts) point(p);
  }
  PutBControl(GROBJECT, 0);
}

void Ikw4grProcRect() {
  // kwGr outlives the object, so radii left from an earlier rectangle would round this one if its
  // attributes name none.
  kwGr.xRad = kwGr.yRad = 0;
  Kw4Point p[4];
  if (!objectPoints(p, 4)) return;
  PutBControl(GROBJECT, 1);
  if (kwGr.xRad && kwGr.yRad) {
    PutBControl(GRCLOSED, 4);
    PutBControl(LINEPROP, 2);
    Ikw4grWriteFillProps();
    Ikw4grWriteLineProps();
    point(p[0]);
    PutXYControl(GRSIZE, std::abs(p[2].x - p[0].x), std::abs(p[2].y - p[0].y));
    PutXYControl(GRSIZE, kwGr.xRad, kwGr.yRad);
    PutIControl(GRROTATE, 0);
  } else {
    PutBControl(LINEPROP, 1);
    PutBControl(GRCLOSED, 1);
    Ikw4grWriteFillProps();
    Ikw4grWriteLineProps();
    for (const Kw4Point& q : {p[0], p[1], p[2], p[3], p[0]}) point(q);
  }
  PutBControl(GROBJECT, 0);
}

void Ikw4grProcRegPoly() {
  Kw4Point p[5];
  if (!objectPoints(p, 5)) return;
  int n = kwGr.nSides;
  if (n <= 0 || n > 10) {
    writeOval(p);
    return;
  }
  PutBControl(GROBJECT, 1);
  PutBControl(LINEPROP, 1);
  PutBControl(GRCLOSED, 1);
  Ikw4grWriteFillProps();
  Ikw4grWriteLineProps();
  Kw4Points v;
  if (n <= 3) {
    v = {p[0], p[1], mid(p[2], p[3])};
  } else if (n == 4) {
    // The midpoints of the box's sides, with p[4] ending the fourth: a box of side 12 from (0,0)
    // gives (6,0), (12,6), (6,12) and (0,6).
    v = {mid(p[0], p[1]), mid(p[1], p[2]), mid(p[2], p[3]), mid(p[3], p[4])};
  } else if (n == 5) {
    Kw4Point t = third(p[3], p[4]);
    v = {mid(p[0], p[1]), mid(p[1], p[2]), mid(p[2], p[3]), mid(t, p[4])};
  } else if (n == 6) {
    Kw4Point t0 = third(p[0], p[1]), t2 = third(p[2], p[3]);
    v = {mid(t0, p[1]), mid(p[1], p[2]), mid(t2, p[3]), mid(p[3], p[4])};
  } else {
    // Seven to ten sides share one figure of eight vertices, side midpoints alternating with
    // crossings near the corners. In a box of side 12 from (0,0), the lines (6,0)-(12,3) and
    // (12,6)-(9,0) cross at x1 = (10,2).
    Kw4Point m01 = sumMid(p[0], p[1]), m12 = sumMid(p[1], p[2]), m23 = sumMid(p[2], p[3]), m34 = sumMid(p[3], p[4]);
    Kw4Point x1 = meet(m01, sumMid(m12, p[1]), m12, sumMid(m01, p[1]));
    Kw4Point x2 = meet(m23, sumMid(p[2], m12), m12, sumMid(p[2], m23));
    Kw4Point x3 = meet(m34, sumMid(p[3], m23), m23, sumMid(p[3], m34));
    Kw4Point x4 = meet(m01, sumMid(p[4], m34), m34, sumMid(p[4], m01));
    v = {m01, x1, m12, x2, m23, x3, m34, x4};
  }
  for (const Kw4Point& q : v) point(q);
  point(v.front());
  PutBControl(GROBJECT, 0);
}

void Ikw4grProcEllipse() {
  Kw4Point p[4];
  if (!objectPoints(p, 4)) return;
  int32_t S = kwGr.startAngle, E = kwGr.endAngle;
  // A full turn must be caught before the angles are converted: 0 and 360 would both become 90 and
  // leave no sweep.
  if (E - S == 360 || S - E == 360) {
    writeOval(p);
    return;
  }
  // The size below is measured along the axes, so the rotation is taken out of the corners and
  // written separately as GRROTATE.
  if (kwGr.angle) Ikw4grUnRotate(kwGr.angle, &p[0], &p[2]);
  auto range = [](int32_t a) { return a > 360 ? a - 360 : a < 0 ? a + 360 : a; };
  S = range(S);
  E = range(E);
  // Subtracting from 90 reverses the direction of turning, which is why the end angle is written
  // first: 30 to 120 becomes 330 to 60, still a sweep of 90.
  int32_t a1 = 90 - S, a2 = 90 - E;
  if (a1 < 0) a1 += 360;
  if (a2 < 0) a2 += 360;
  PutBControl(GROBJECT, 1);
  PutBControl(GRCLOSED, Ikw4grEmptyFill() ? 3 : 5);
  PutBControl(LINEPROP, 2);
  point(sumMid(p[0], p[2]));
  PutXYControl(GRSIZE, std::abs(p[0].x - p[2].x) / 2, std::abs(p[0].y - p[2].y) / 2);
  PutXYControl(GRSCALE, a2, a1);
  PutIControl(GRROTATE, kwGr.angle);
  Ikw4grWriteFillProps();
  Ikw4grWriteLineProps();
  PutBControl(GROBJECT, 0);
}

void Ikw4grProcImage() {
  uint32_t state = kw4State;
  int32_t map = kwGr.colorMap;
  kwClear(KWS_IN_LINK);
  Ikw4grReadObjSpecs(0);
  Ikw4SkipWhite();
  if (Ikw4At("EPS")) {
    for (int i = 0; i < 3; ++i) Ikw4Get();
    Ikw4extProcEPSI("");
    // The lines indented at least as deep as the one where the copy stopped.
    long at = Itell();
    int depth = 0;
    while (Ikw4Peek() == ' ' || Ikw4Peek() == '\t') {
      Ikw4Get();
      ++depth;
    }
    // Counting the indent may have run into the end of the input; the first line is then measured
    // again like the others.
    Done = 0;
    Ikw4Seek(at);
    while (!Ikw4AtEnd()) {
      int d = 0;
      long line = Itell();
      while (Ikw4Peek() == ' ' || Ikw4Peek() == '\t') {
        Ikw4Get();
        ++d;
      }
      int c = Ikw4Peek();
      Ikw4Seek(line);
      // The position is already back at the line's start, so the line that ends the skipping stays
      // unread. With depth 3, lines indented by 3 or 5 are skipped and one indented by 2 stops the
      // loop.
      if (d < depth || depth == 0 || c == '\n' || c == '\r' || (c == 26 && IRead > ILast)) break;
      Ikw4SkipLine();
    }
  } else {
    Ikw4extProcKvBmp("");
  }
  kw4State = state;
  kwGr.colorMap = map;
}
