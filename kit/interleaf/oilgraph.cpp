// Diagrams of the Interleaf writers: the graphic records of a frame become the
// objects of the diagram text (groups, polygon groups, vectors, arcs, ellipses,
// splines); shapes the diagram text has no object for (rounded rectangles,
// pies, chords, elliptical arcs, Bezier curves) are drawn with vectors and arcs.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "oil.h"
#include "vdio.h"
#include "vifrec.h"

namespace oilw {

namespace {

// Turns the graphic records of a frame into the parenthesised objects of the diagram text.
// ProcessGraphics reads the records one at a time; attribute and point records fill the shared
// state in oil, and the record that ends an object has EndObject choose a writer from the flags
// gathered so far. Group heads are written in two steps: BeginGroup or BeginPoly opens the
// parenthesis, and CheckGroup adds the flag, plus the fill of a polygon group, when the next item
// begins. So CheckGroup has to run before anything is written inside a group. Shapes with no
// object of their own are reduced to points in oil.Points and go out as vectors and arcs.
const int kPatMap[21] = {19, 6, 7, 10, 11, 9, 8, 0, 0, 1, 2, 3, 4, 19, 17, 16, 15, 5, 14, 13, 12};
// Indexed by xFillPattern, 0 to 53, when bit 2 of ilSupport is set. Slot 13 holds 8, but that
// pattern counts as no fill, so fillTransparency gives 127 beside it.
const int kXPatMap[54] = {5,  12, 13, 14, 15, 16, 17, 18, 19, 3, 3, 11, 11, 8, 8, 9, 9, 11,
                          7,  10, 6,  3,  3,  0,  0,  0,  0,  4, 2, 2,  1,  2, 3, 4, 2, 3,
                          1,  4,  4,  1,  2,  3,  4,  0,  0,  0, 0, 0,  0,  0, 0, 0, 0, 0};
// Justifications 0, 1 and 2 become callout alignments 0, 2 and 1. The reader tests that the
// record's value is below 3 before it indexes this.
const int kCallAlign[3] = {0, 2, 1};

bool early() { return oil.Early; }
// Implies early(), so the writers know three levels of the format: old, early and later. Where a
// head differs on all three, early() is tested first and old() inside it.
bool old() { return oil.Early && oil.GraphVersion < 40; }

// The extended pattern wins when ilSupport has bit 2; otherwise FillPattern goes through kPatMap.
// An index outside its table gives 0. The early writer replaces two values before the table is
// reached: pattern 0 gives 5 instead of 19, and pattern 13 gives 18 instead of 19.
int fillPattern() {
  if (oil.ilSupport & 2) return oil.xFillPattern >= 0 && oil.xFillPattern < 54 ? kXPatMap[oil.xFillPattern] : 0;
  int p = oil.FillPattern;
  if (early() && p == 0) return 5;
  if (early() && p == 13) return 18;
  return p >= 0 && p < 21 ? kPatMap[p] : 0;
}

// No fill is spelled differently in the two pattern sets: 13 in the extended one, 0 in the plain
// one.
bool noFill() { return (oil.ilSupport & 2) ? oil.xFillPattern == 13 : oil.FillPattern == 0; }
// Without the colour bit of ilSupport there is no fill colour to use, so the pattern decides: 7
// where something is filled, 0 for patterns 0 and 13.
int fillColour() {
  if (oil.ilSupport & 1) return oil.fillColor;
  return (oil.FillPattern != 0 && oil.FillPattern != 13) ? 7 : 0;
}
int fillTransparency() { return (oil.Transparent || noFill()) ? 127 : 0; }
int lineColour() { return (oil.ilSupport & 1) ? oil.lineColor : oil.Border; }
// The same scale as the fill's transparency: 127 leaves the line out, 0 draws it. No line is
// pattern 13 in the extended set and border 0 in the plain one.
int lineVisibility() { return ((oil.ilSupport & 2) ? oil.xLinePattern == 13 : oil.Border == 0) ? 127 : 0; }

void putPoint(int32_t x, int32_t y) {
  PutThous(x, 2);
  PutThous(y, 2);
}

// Writes the part every drawn object shares: head, stacking number, flag. The head brings the
// opening parenthesis with it, and the caller writes the closing one after its own fields. Zvalue
// moves on with each object, so the order of calls is the order of the numbers.
void BeginObject(const char* head) {
  PutIndent();
  PutOutString(head);
  PutNumVal(oil.Zvalue++);
  PutNumVal(oil.ObjectFlag);
  if (!early()) PutOutCh(',');
}

// Second half of a group's head. It waits because the group's flag (record 0xF1) arrives after the
// record that opens the group; clearing GroupStarting keeps the flag from being written twice.
void StartGroup() {
  PutNumOut(oil.GroupFlag);
  oil.GroupStarting = 0;
}

// Second half of a polygon group's head, with the fill as it stands at this moment. Pattern,
// colour and transparency therefore have to be final before the call; a later change does not
// reach this group.
void StartPolyGroup() {
  PutNumVal(oil.PolyFlag);
  PutOutCh(',');
  PutNumVal(fillPattern());
  PutNumVal(fillColour());
  PutNumOut(fillTransparency());
  if ((oil.ilSupport & 2) || early()) PutOutCh(',');
  oil.PolyStarting = 0;
}

// Completes a head that is still open, if there is one. Both flags are not pending together as
// long as each group begins after a call to this, which is what the record reader does.
void CheckGroup() {
  if (oil.PolyStarting)
    StartPolyGroup();
  else if (oil.GroupStarting)
    StartGroup();
}

// Opens a polygon group and leaves its head unfinished until StartPolyGroup. Glevel goes up after
// the indent, so the head itself is indented at the level of its parent.
void BeginPoly() {
  PutIndent();
  oil.Glevel++;
  PutOutString(old() ? "(p7," : "(p8,");
  PutNumVal(++oil.Zvalue);
  oil.PolyStarting = 1;
}

// An empty group reaches this with its head still open, so the head is completed before the
// parenthesis closes it. Glevel stops at 1, which keeps surplus group ends from driving the level
// to zero or below.
void EndGroup() {
  CheckGroup();
  PutOutCh(')');
  if (oil.Glevel > 1) oil.Glevel--;
}

// Writes the vector from point i to point i + 1, so both must be filled in. The old level has one
// border field where the others take a colour and a visibility.
void DescribeLine(int i) {
  if (old()) {
    BeginObject("(v4,");
  } else {
    BeginObject(early() ? "(v6," : "(v7,");
  }
  putPoint(oil.Points[i][0], oil.Points[i][1]);
  putPoint(oil.Points[i + 1][0], oil.Points[i + 1][1]);
  if (!old()) {
    PutNumVal(lineColour());
    PutNumVal(lineVisibility());
  } else {
    PutNumVal(oil.Border);
  }
  PutNumVal(oil.Thickness);
  PutNumOut(oil.LineStyle);
  PutOutCh(')');
}

// A polygon group with two nested groups holding one vector per pair of points.
void openPolyFrame() {
  // The inner groups are made here and not by records, so the flags left over from the input are
  // cleared: GroupFlag before the heads are written, ObjectFlag before the vectors that follow.
  oil.GroupFlag = 0;
  BeginPoly();
  // Each head is completed at once, since no records will come for these groups. This also means
  // that the fill of the shape must be settled before openPolyFrame is called.
  StartPolyGroup();
  BeginGroup();
  StartGroup();
  BeginGroup();
  StartGroup();
  oil.ObjectFlag = 0;
}

// Closes the three groups of openPolyFrame. Every call of one needs a call of the other, or the
// parentheses and Glevel no longer match.
void closePolyFrame() {
  for (int i = 0; i < 3; ++i) {
    PutOutCh(')');
    if (oil.Glevel > 1) oil.Glevel--;
  }
}

// Two points make a plain vector without a group, fewer make nothing. A longer run is written as
// it stands and is not closed here: a rectangle needs its first corner again as a fifth point to
// get four vectors.
void DescribePoly() {
  if (oil.PointCount < 2) return;
  if (oil.PointCount == 2) {
    DescribeLine(0);
    return;
  }
  openPolyFrame();
  for (int i = 0; i + 1 < oil.PointCount; ++i) DescribeLine(i);
  closePolyFrame();
}

// Drops the point without a word when the table is full. A caller that has to know compares
// PointCount before and after, as the point record does.
void addPoint(int32_t x, int32_t y) {
  int limit = early() ? 499 : 599;
  if (oil.PointCount >= limit) return;
  oil.Points[oil.PointCount][0] = x;
  oil.Points[oil.PointCount][1] = y;
  oil.PointCount++;
}

// Writes however many points there are, with a line break after the third. The corner arcs of
// DescribeRoundRect pass six.
void DescribeArc() {
  BeginObject(early() ? (old() ? "(a5," : "(a8,") : "(a9,");
  PutOutString("1,");
  for (int i = 0; i < oil.PointCount; ++i) {
    putPoint(oil.Points[i][0], oil.Points[i][1]);
    if (i == 2) {
      PutIndent();
      PutOutCh(' ');
    }
  }
  PutNumVal(fillPattern());
  PutNumVal(fillColour());
  PutNumVal(fillTransparency());
  PutNumVal(lineColour());
  PutNumVal(lineVisibility());
  PutNumVal(oil.Thickness);
  PutNumOut(oil.LineStyle);
  PutOutCh(')');
}

// Reads exactly three points, which EndObject checks before the call. The fill colour falls back
// to the border colour when the input carries no colours.
void DescribeEllipse() {
  BeginObject(old() ? "(e5," : "(e8,");
  for (int i = 0; i < 3; ++i) putPoint(oil.Points[i][0], oil.Points[i][1]);
  PutNumVal((oil.ilSupport & 1) ? oil.fillColor : oil.Border);
  PutNumVal(fillTransparency());
  PutNumVal(fillPattern());
  PutNumVal(lineColour());
  PutNumVal(lineVisibility());
  PutNumVal(oil.Thickness);
  PutNumOut(oil.LineStyle);
  PutOutCh(')');
}

// The slots of a segment are filled by different records: 0 the border (0x54), 1 the thickness
// (0x5A), 2 the line style (0x5C), 3 the colour (PutOutGrColor), 4 the extended line pattern (0xFF
// with 0x50). Pattern 13, or border 0 in the plain set, means that the line is not drawn. With
// patterns but no colours, the colour is 7 for a drawn line and 0 for none.
void segFields(const int32_t* seg) {
  int colour;
  if (oil.ilSupport & 1) colour = seg[3];
  else if (!(oil.ilSupport & 2)) colour = seg[0];
  else colour = seg[4] == 13 ? 0 : 7;
  int vis = ((oil.ilSupport & 2) ? seg[4] == 13 : seg[0] == 0) ? 127 : 0;
  if (!old()) {
    PutNumVal(colour);
    PutNumVal(vis);
  } else {
    PutNumVal((oil.ilSupport & 2) ? (seg[4] == 13 ? 0 : 17) : seg[0]);
  }
  PutNumVal(seg[1]);
  PutNumVal(seg[2]);
}

void DescribeSpline() {
  int n = oil.PointCount;
  if (n < 1) {
    // InSpline has to fall on this way out too, or the attributes of the next object would still
    // be stored in the spline's segments.
    oil.InSpline = 0;
    return;
  }
  bool closed = oil.Closed != 0;
  BeginObject(early() ? (old() ? "(S10," : "(S13,") : "(S14,");
  putPoint(oil.Points[0][0], oil.Points[0][1]);
  PutNumVal(fillPattern());
  PutNumVal(fillColour());
  PutNumVal(fillTransparency());
  bool lead = false;
  if (!closed && n >= 2) {
    // An open spline has no segment after its last point, so that point takes the attributes of
    // the one before it.
    memcpy(oil.SplineSeg[n - 1], oil.SplineSeg[n - 2], sizeof oil.SplineSeg[0]);
    // The ends of an open spline are doubled unless the input has already done so: lead repeats
    // the first point, the block below the last. Four distinct points become five with the doubled
    // end, and the count written is six with the lead.
    lead = oil.Points[1][0] != oil.Points[0][0] || oil.Points[1][1] != oil.Points[0][1];
    if ((oil.Points[n - 1][0] != oil.Points[n - 2][0] || oil.Points[n - 1][1] != oil.Points[n - 2][1]) &&
        n < kOilMaxPoints) {
      oil.Points[n][0] = oil.Points[n - 1][0];
      oil.Points[n][1] = oil.Points[n - 1][1];
      memcpy(oil.SplineSeg[n], oil.SplineSeg[n - 1], sizeof oil.SplineSeg[0]);
      n++;
    }
  }
  // The count precedes the points, so it must already include the lead point that is written
  // separately below.
  PutNumVal(lead ? n + 1 : n);
  oil.Glevel++;
  int idx = 0;
  // Points after the first field are offsets from point 0, which is why the lead point is passed
  // as 0, 0. The line breaks after the first point and then after every fourth.
  auto point = [&](int32_t x, int32_t y, const int32_t* seg) {
    putPoint(x, y);
    segFields(seg);
    if (idx % 4 == 0) {
      PutIndent();
      PutOutCh(' ');
    }
    idx++;
  };
  if (lead) point(0, 0, oil.SplineSeg[0]);
  for (int i = 0; i < n; ++i) point(oil.Points[i][0] - oil.Points[0][0], oil.Points[i][1] - oil.Points[0][1], oil.SplineSeg[i]);
  oil.Glevel--;
  PutOutString(closed ? "C" : "O");
  PutOutCh(')');
  oil.InSpline = 0;
}

// The origin is copied first because the lambdas below reuse oil.Points for every edge and corner.
void DescribeRoundRect() {
  int32_t x0 = oil.Points[0][0], y0 = oil.Points[0][1], W = oil.RectWide, H = oil.RectHigh;
  // Corners without a width or height leave a plain rectangle, drawn as a closed run of five
  // points.
  if (oil.ArcWide == 0 || oil.ArcHigh == 0) {
    oil.PointCount = 0;
    addPoint(x0, y0);
    addPoint(x0 + W, y0);
    addPoint(x0 + W, y0 + H);
    addPoint(x0, y0 + H);
    addPoint(x0, y0);
    DescribePoly();
  } else {
    // A corner may take at most half of each side, so opposite corners can meet but not overlap.
    int32_t aw = oil.ArcWide > W / 2 ? W / 2 : oil.ArcWide, ah = oil.ArcHigh > H / 2 ? H / 2 : oil.ArcHigh;
    // How far the middle of a corner arc lies inside the rectangle's sides: the radius less the
    // radius divided by the square root of two. For aw = 100 this is 100 - 70 = 30.
    int32_t m = aw - aw * 1000 / 1414, o = ah - ah * 1000 / 1414;
    openPolyFrame();
    // Each edge is written as a vector of its own, since arcs have to come between them. The
    // outline runs in one direction, every piece starting where the last one ended.
    auto edge = [&](int32_t ax, int32_t ay, int32_t bx, int32_t by) {
      oil.Points[0][0] = ax; oil.Points[0][1] = ay; oil.Points[1][0] = bx; oil.Points[1][1] = by;
      DescribeLine(0);
    };
    auto arc = [&](std::initializer_list<int32_t> v) {
      oil.PointCount = 0;
      auto it = v.begin();
      while (it != v.end()) {
        int32_t x = *it++;
        int32_t y = *it++;
        addPoint(x, y);
      }
      DescribeArc();
    };
    edge(x0 + aw, y0, x0 + W - aw, y0);
    // The second, third and fourth points are the start, middle and end of the corner's arc. The
    // first and fifth are the rectangle corners next to it, and the sixth repeats the arc's end.
    arc({x0, y0, x0 + W - aw, y0, x0 + W - m, y0 + o, x0 + W, y0 + ah, x0 + W, y0 + H, x0 + W, y0 + ah});
    edge(x0 + W, y0 + ah, x0 + W, y0 + H - ah);
    arc({x0 + W, y0, x0 + W, y0 + H - ah, x0 + W - m, y0 + H - o, x0 + W - aw, y0 + H, x0, y0 + H, x0 + W - aw, y0 + H});
    edge(x0 + W - aw, y0 + H, x0 + aw, y0 + H);
    arc({x0 + W, y0 + H, x0 + aw, y0 + H, x0 + m, y0 + H - o, x0, y0 + H - ah, x0, y0, x0, y0 + H - ah});
    edge(x0, y0 + H - ah, x0, y0 + ah);
    arc({x0, y0 + H, x0, y0 + ah, x0 + m, y0 + o, x0 + aw, y0, x0 + W, y0, x0 + aw, y0});
    closePolyFrame();
  }
  // Both flags fall together, so that a later size record is not taken for the size of this
  // rectangle or of its corners.
  oil.InRoundRect = oil.StartingRoundRect = 0;
}

// The points of the ellipse arc from scale1 to scale2, one per whole degree,
// counter-clockwise on the page. Points that would pass the table are not made.
void ellipsePoints(int reserve) {
  int32_t cx = oil.Points[0][0], cy = oil.Points[0][1];
  int a = oil.scale1, b = oil.scale2;
  // The angles may come in either order; the points are made from the smaller to the larger.
  if (a > b) std::swap(a, b);
  int limit = (early() ? 499 : 599) - reserve;
  // The arc is cut short rather than passing the table. With 599 places and 2 reserved, 597
  // degrees fit, so a full turn of 361 points is kept whole.
  if (b - a + 1 > limit) b = a + limit - 1;
  oil.PointCount = 0;
  const double pi = 3.14159265;
  for (int d = a; d <= b; ++d) {
    double r = d * pi / 180.0;
    int32_t x = cx + int32_t(std::cos(r) * oil.DefWidth);
    int32_t y = cy + int32_t(std::sin(r) * oil.DefHeight);
    // Mirrors y about the centre because y grows down the page. With cy = 500 and a height of 100,
    // 90 degrees gives y = 600, stored as 400, above the centre.
    addPoint(x, 2 * cy - y);
  }
}

// Centre and first arc point are saved because ellipsePoints writes over the first and
// DescribePoly does not close a run. A chord returns straight to its start, a pie by way of the
// centre: 0 to 90 degrees gives 91 points, then two more.
void writePie(bool chord) {
  int32_t cx = oil.Points[0][0], cy = oil.Points[0][1];
  ellipsePoints(chord ? 1 : 2);
  int32_t fx = oil.Points[0][0], fy = oil.Points[0][1];
  if (!chord) addPoint(cx, cy);
  addPoint(fx, fy);
  DescribePoly();
}

void writeEllArc() {
  int32_t cx = oil.Points[0][0], cy = oil.Points[0][1];
  ellipsePoints(0);
  // Turns the finished points about the centre; the early writer leaves them unturned. A rotation
  // of 90 takes a point 100 to the right of the centre to 100 below it.
  if (oil.Rotation && !early()) {
    double r = oil.Rotation * 3.14159265 / 180.0, c = std::cos(r), s = std::sin(r);
    for (int i = 0; i < oil.PointCount; ++i) {
      double dx = oil.Points[i][0] - cx, dy = oil.Points[i][1] - cy;
      oil.Points[i][0] = cx + int32_t(c * dx - s * dy);
      oil.Points[i][1] = cy + int32_t(s * dx + c * dy);
    }
  }
  // The run is open, so its fill is switched off before DescribePoly writes the polygon head.
  oil.Transparent = 1;
  DescribePoly();
}

// Halves downwards for either sign, so a curve rounds the same way on both sides of zero: 0 and 3
// give 1, 0 and -3 give -2. The 64-bit sum cannot overflow.
int32_t mid(int32_t a, int32_t b) {
  int64_t s = int64_t(a) + b;
  return int32_t(s >= 0 ? s / 2 : (s - 1) / 2);
}

void writeBezier() {
  int n = oil.PointCount;
  if (n < 3) return;
  bool closed = oil.Closed == 8;
  // Set before openPolyFrame, which writes the transparency into the polygon head.
  if (!closed) oil.Transparent = 1;
  if (n - 1 > 248) OilReportLoss(kLossPoints);
  // The control points begin at the second entry of oil.Points. They are copied out because the
  // same table receives the points of the drawn curve.
  int qn = n - 1 > 248 ? 248 : n - 1;
  int32_t Q[248][2];
  for (int i = 0; i < qn; ++i) {
    Q[i][0] = oil.Points[i + 1][0];
    Q[i][1] = oil.Points[i + 1][1];
  }
  int32_t first[2] = {Q[0][0], Q[0][1]};
  if (!early()) openPolyFrame();
  oil.PointCount = 0;
  bool split = false;
  // Writes the points gathered so far. The early writer makes a polygon of each batch; the later
  // one adds vectors to the frame opened above. Unless it is the last batch, its final point stays
  // as the first of the next, so no gap appears between them.
  auto flush = [&](bool final) {
    if (early()) {
      DescribePoly();
    } else {
      for (int i = 0; i + 1 < oil.PointCount; ++i) DescribeLine(i);
    }
    if (!final && oil.PointCount) {
      oil.Points[0][0] = oil.Points[oil.PointCount - 1][0];
      oil.Points[0][1] = oil.Points[oil.PointCount - 1][1];
      oil.PointCount = 1;
    }
  };
  // Consecutive curves share an end point, hence the step of 3 for curves of 4 control points.
  // Fewer than four left make no curve, and the run ends on the last control point.
  for (int k = 0; k < qn; k += 3) {
    if (qn - k < 4) {
      addPoint(Q[qn - 1][0], Q[qn - 1][1]);
      break;
    }
    // Two halvings by de Casteljau's construction: four quarter curves.
    int32_t P[13][2];
    auto half = [&](const int32_t (*c)[2], int32_t (*out)[2]) {
      int32_t ab[2], bc[2], cd[2], abc[2], bcd[2], m[2];
      for (int j = 0; j < 2; ++j) {
        ab[j] = mid(c[0][j], c[1][j]);
        bc[j] = mid(c[1][j], c[2][j]);
        cd[j] = mid(c[2][j], c[3][j]);
        abc[j] = mid(ab[j], bc[j]);
        bcd[j] = mid(bc[j], cd[j]);
        m[j] = mid(abc[j], bcd[j]);
        out[0][j] = c[0][j]; out[1][j] = ab[j]; out[2][j] = abc[j]; out[3][j] = m[j];
        out[4][j] = bcd[j]; out[5][j] = cd[j]; out[6][j] = c[3][j];
      }
    };
    int32_t seg[4][2] = {{Q[k][0], Q[k][1]}, {Q[k + 1][0], Q[k + 1][1]}, {Q[k + 2][0], Q[k + 2][1]}, {Q[k + 3][0], Q[k + 3][1]}};
    int32_t h[7][2], l[7][2], r[7][2];
    half(seg, h);
    half(h, l);
    // Index 3 of h is the middle of the curve, the end of its first half and the start of its
    // second.
    half(h + 3, r);
    for (int j = 0; j < 7; ++j) { P[j][0] = l[j][0]; P[j][1] = l[j][1]; }
    for (int j = 1; j < 7; ++j) { P[6 + j][0] = r[j][0]; P[6 + j][1] = r[j][1]; }
    // The 13 control points of the four quarters are themselves taken as the points of the drawn
    // line. A curve after the first leaves out its point 0, which is the end of the curve before,
    // and adds 12.
    for (int j = k == 0 ? 0 : 1; j < 13; ++j) addPoint(P[j][0], P[j][1]);
    // Leaves room for one more curve: 486 + 12 = 498 is still within the early limit of 499, and
    // 586 + 12 within 599. In the early writer 13 + 40 * 12 = 493 points trigger it after the 41st
    // curve.
    if (oil.PointCount > (early() ? 486 : 586)) {
      flush(false);
      split = true;
    }
  }
  // After a split the table holds just the tail of the outline, so the closing point is added only
  // to a curve still in one piece.
  if (closed && !split && oil.PointCount &&
      (oil.Points[oil.PointCount - 1][0] != first[0] || oil.Points[oil.PointCount - 1][1] != first[1]))
    addPoint(first[0], first[1]);
  // Must precede the last flush, in which DescribePoly writes the polygon head. In the early
  // writer a split curve is several polygons, so its last piece gets no fill.
  if (early()) oil.Transparent = (closed && !split) ? 0 : 1;
  flush(true);
  if (!early()) closePolyFrame();
  oil.PointCount = 0;
}

// The order of the tests matters, since several flags can stand at once: a rounded rectangle or a
// spline is also marked Curved. An object with a link file and a link format writes nothing. A
// single point falls through to DescribePoly, which ignores it.
void EndObject() {
  if (!oil.InObject) return;
  if (oil.InRoundRect) {
    DescribeRoundRect();
  } else if (!early() && !oil.linkFile.empty() && oil.linkFmt) {
  } else if (oil.InSpline) {
    DescribeSpline();
  } else if (oil.InImage) {
    DescribeImage();
  } else if (oil.InEpsi) {
    DescribeEpsi();
  } else if (oil.Curved) {
    switch (oil.Closed) {
      case 2: DescribeArc(); break;
      case 1: if (oil.PointCount == 3) DescribeEllipse(); break;
      case 3: writeEllArc(); break;
      case 4: DescribeRoundRect(); break;
      case 5: writePie(false); break;
      case 6: writePie(true); break;
      case 7: case 8: writeBezier(); break;
      default: break;
    }
  } else if (oil.PointCount == 2) {
    DescribeLine(0);
  } else {
    DescribePoly();
  }
  // Cleared at the end of an object and not at the start of the next, because the image and EPSI
  // flags may be set before the object's own start record.
  oil.InImage = oil.InEpsi = 0;
  oil.InObject = 0;
  oil.linkFile.clear();
}

// The later writer starts each object unfilled and waits for a pattern record to change that; the
// early one starts opaque and keeps the pattern it has.
void beginObjectRecord() {
  oil.InObject = 1;
  oil.Curved = 0;
  oil.Transparent = early() ? 0 : 1;
  oil.PointCount = 0;
  oil.Rotation = 0;
  oil.Closed = 0;
  if (!early()) {
    oil.xFillPattern = 13;
    oil.FillPattern = 0;
  }
  // An image or EPSI object is announced before the object starts.
  oil.imSizeStep = oil.imSpecStep = 0;
  oil.linkFile.clear();
  oil.ObjectFlag = 0;
}

// Adds two corners for one side of the frame. For w = 400 and h = 300, side 5 gives (400, 0) and
// (400, 300). Style 6, the value set when a side opens, adds no points, but the side is closed in
// either case.
void borderSide(int32_t w, int32_t h) {
  if (oil.bdrStyle != 6) {
    switch (oil.currObjBdr) {
      case 2: addPoint(0, 0); addPoint(w, 0); break;
      case 3: addPoint(0, h); addPoint(0, 0); break;
      case 5: addPoint(w, 0); addPoint(w, h); break;
      default: addPoint(w, h); addPoint(0, h); break;
    }
  }
  oil.currObjBdr = 0;
}

}  // namespace

// Writes the head up to the stacking number; the flag is left to StartGroup. Anything written in
// between would land inside the unfinished head.
void BeginGroup() {
  PutIndent();
  oil.Glevel++;
  PutOutString("(g9,");
  PutNumVal(oil.Zvalue++);
  oil.GroupStarting = 1;
}

void PutOutGrColor(int index, uint32_t usage) {
  switch (usage) {
    case 0x01000000u: oil.fillColor = index; break;
    case 0x02000000u:
      // Inside a spline the line colour belongs to the latest point's segment. Before its first
      // point there is no such segment, and the colour goes to the object's line instead.
      if (oil.InSpline && oil.PointCount > 0) oil.SplineSeg[oil.PointCount - 1][3] = index;
      else oil.lineColor = index;
      break;
    case 0x04000000u: oil.textColor = index; break;
    case 0x08000000u: oil.backColor = index; break;
    default: break;
  }
}

// Safe to reach twice, as InFrame guards it. Within a header or footer the closing bracket is not
// written here; when one is just closing, its parenthesis comes before the bracket.
void EndFrame() {
  if (!oil.InFrame) return;
  oil.InFrame = 0;
  if (oil.InHOF) return;
  if (oil.closingHOF) {
    PutOutCh(')');
    oil.closingHOF = 0;
  }
  PutOutCh('>');
  PutLineEnd(1);
}

// Returns the code of the last record read, or 0 if there was none. The loop ends at the frame's
// end, at the end of the outermost group inside a table, or with the input.
int ProcessGraphics() {
  // A text block whose text never came is closed before the group or the
  // frame around it.
  const int blockDepth = oil.mdocDepth;
  auto closeBlocks = [blockDepth] {
    while (oil.mdocDepth > blockDepth) EndMicrodocument();
  };
  if (!oil.InHOF) {
    oil.Glevel = oil.Zvalue = 1;
  }
  oil.LastRasterID = 0;
  // In a table the input brings the outer group itself. depth then starts at 0, goes to 1 at that
  // group's start and back to 0 at its end, which is where the call returns.
  bool top = !oil.InTbl || oil.InHOF;
  if (top) BeginGroup();
  int depth = top ? 1 : 0;
  int last = 0;
  // The segment that attribute records change: that of the latest point, or slot 0 before there is
  // one.
  auto seg = [&]() -> int32_t* { return oil.SplineSeg[oil.PointCount > 0 ? oil.PointCount - 1 : 0]; };
  while (!Done && !ErrType) {
    int c = GetIn();
    if (c != 0) {
      if (Done) break;
      if (oil.InMicrodocument && oil.mdocDepth > 0) {
        // The text reader fetches its bytes itself, so the one that revealed the text is given
        // back first. A callout takes the byte as an argument instead.
        PutBackIn();
        ProcessMicrodocumentText(0);
      } else if (oil.InCallout) {
        ProcessCalloutText(c, 0);
      }
      continue;
    }
    if (Done) break;
    GetControl();
    int code = Control[0];
    last = code;
    int b = BControl;
    if (early() && Display > 1)
      printf("Control %.2x, Len = %d, Bval = %.2x, Ival = %.4x.\n", code, Control[1], b, unsigned(IControl));
    switch (code) {
      case 0x10: oil.GraphFont.attr = b; break;
      case 0x11: snprintf(oil.CalloutFace, sizeof oil.CalloutFace, "%s", SControl); break;
      case 0x12: {
        long v = LControl / 100;
        // The record holds hundredths: 1250 gives 12. A size outside 4 to 72 becomes 10.
        oil.GraphFont.size = v >= 4 && v <= 72 ? int(v) : 10;
        break;
      }
      case 0x16: OilProcUnicode(); break;
      case 0x19: PutOutColor(uint32_t(LControl)); break;
      case 0x26: oil.MPage.stretch = int16_t(IControl); break;
      case 0x27: oil.MPage.shrink = int16_t(IControl); break;
      case 0x28: oil.MPage.frameStretch = int16_t(IControl); break;
      case 0x29: oil.MPage.lineStretch = int16_t(IControl); break;
      case 0x2A:
        if (b == 1 || b == 2) oil.MPage.vertJust = b & 1;
        else if (b == 3 || b == 4) oil.MPage.feather = b & 1;
        break;
      case 0x4F:
        if (!oil.inCaption && b < 3) oil.CalloutAlign = kCallAlign[b];
        if (!early() || !oil.microDocAlign) oil.microDocAlign = b;
        break;
      case 0x50:
        if (b == 0) {
          // Text blocks close before the frame's bracket, otherwise their text would follow it.
          closeBlocks();
          EndFrame();
          return last;
        }
        break;
      case 0x51:
        if (b == 1) {
          CheckGroup();
          BeginGroup();
          depth++;
        } else if (b == 2) {
          CheckGroup();
          BeginPoly();
          depth++;
          if (!early()) {
            oil.Transparent = 1;
            oil.xFillPattern = 13;
            oil.FillPattern = 0;
          } else {
            oil.Transparent = 0;
          }
        } else {
          closeBlocks();
          EndGroup();
          if (--depth <= 0 && oil.InTbl && !oil.InHOF) return last;
        }
        break;
      case 0x52:
        if (b) {
          CheckGroup();
          beginObjectRecord();
        } else {
          EndObject();
        }
        break;
      case 0x53:
        if (b == 1) {
          CheckGroup();
          BeginCallout();
        } else if (b == 3) {
          CheckGroup();
          BeginMicrodocument();
        } else if (b == 0) {
          if (oil.InMicrodocument && oil.mdocDepth > 0) EndMicrodocument();
          else if (oil.InCallout) EndCallout();
        }
        break;
      case 0x54:
        if (oil.InSpline) seg()[0] = b;
        else oil.Border = b;
        break;
      case 0x55:
        oil.FillPattern = b;
        if (!early()) oil.Transparent = b == 0;
        break;
      case 0x56: {
        // The sum is formed in 64 bits and passed through OilCoord again before it is stored in
        // 32.
        long long lx = OilCoord(LControl), ly = OilCoord(YControl);
        if (!early()) {
          lx += OilCoord(oil.grHorOffset);
          ly += OilCoord(oil.grVertOffset);
        }
        if (oil.InHOF) lx += OilCoord(oil.hofXoffset);
        int32_t x = OilCoord(lx), y = OilCoord(ly);
        // One record serves three purposes: it places a callout or micro-document that has just
        // begun, and otherwise adds a point to the current object.
        if (oil.StartingCallout) {
          oil.CalloutX = x;
          oil.CalloutY = y;
        } else if (oil.StartingMicrodocument) {
          oil.MicrodocX = x;
          oil.MicrodocY = y;
        } else {
          int before = oil.PointCount;
          addPoint(x, y);
          if (oil.PointCount == before) OilReportLoss(kLossPoints);
          // Prepares the next point's segment from this one's. Attributes stored before the first
          // point so reach all the segments, while a change after a point stays with that point,
          // its copy having been made already.
          if (oil.InSpline && oil.PointCount > before && oil.PointCount < kOilMaxPoints)
            memcpy(oil.SplineSeg[oil.PointCount], oil.SplineSeg[oil.PointCount - 1], sizeof oil.SplineSeg[0]);
        }
        break;
      }
      case 0x57:
        // What a size means depends on what is open. An image takes up to three in order: the
        // default size, the image size, then depth and length unscaled. A rounded rectangle takes
        // its own size first, which clears StartingRoundRect, and its corners' size second.
        if (oil.InImage) {
          if (oil.imSizeStep == 0) { oil.DefWidth = OilCoord(LControl); oil.DefHeight = OilCoord(YControl); }
          else if (oil.imSizeStep == 1) { oil.ImWidth = OilCoord(LControl); oil.ImHeight = OilCoord(YControl); }
          else if (oil.imSizeStep == 2) { oil.ImDepth = LControl; oil.ImLength = YControl; }
          oil.imSizeStep++;
        } else if (oil.StartingMicrodocument) {
          oil.MPage.width = OilCoord(LControl);
          oil.MPage.height = OilCoord(YControl);
          oil.MPage.top = oil.MPage.bottom = oil.MPage.left = oil.MPage.right = 0;
        } else if (oil.StartingRoundRect) {
          oil.RectWide = OilCoord(LControl);
          oil.RectHigh = OilCoord(YControl);
          oil.StartingRoundRect = 0;
        } else if (oil.InRoundRect) {
          oil.ArcWide = OilCoord(LControl);
          oil.ArcHigh = OilCoord(YControl);
        } else if (!early()) {
          oil.DefWidth = OilCoord(LControl);
          oil.DefHeight = OilCoord(YControl);
        }
        break;
      case 0x58: oil.scale1 = OilCoord(LControl); oil.scale2 = OilCoord(YControl); break;
      case 0x59: {
        int r = int16_t(IControl);
        if (!early()) {
          // One turn is added or taken off, so -90 becomes 270.
          if (r < 0) r += 360;
          else if (r >= 360) r -= 360;
        }
        oil.Rotation = r;
        break;
      }
      case 0x5A: {
        int t = int16_t(IControl);
        // Divides by 8 with rounding, so 20 gives 3, but a positive width does not vanish: 3 gives
        // 1. Zero and negative values pass unchanged.
        if (t > 0) {
          t = (t + 4) / 8;
          if (t == 0) t = 1;
        }
        oil.Thickness = t;
        if (oil.InSpline) seg()[1] = early() ? 2 * t : t;
        break;
      }
      case 0x5B: oil.Transparent = IControl ? 0 : 1; break;
      case 0x5C:
        if (b == 2) {
          oil.Curved = 1;
          // A curve whose kind is still 0 is a spline. The kind record 0x5D therefore has to come
          // before this one for arcs, pies and Bezier curves.
          if (oil.Closed == 0) oil.InSpline = 1;
        } else if (b >= 8) {
          if (oil.InSpline) seg()[2] = b - 8;
          else oil.LineStyle = b - 8;
        }
        break;
      case 0x5D:
        oil.Closed = b;
        if (b == 4) oil.InRoundRect = oil.StartingRoundRect = 1;
        break;
      case 0x5E:
        if (b == 2) { oil.InImage = 1; oil.imageiscopy = 1; oil.linkFmt = 0; }
        else if (b == 9) { oil.InEpsi = 1; oil.linkFmt = 0; }
        else if (b == 1) { oil.InImage = oil.InEpsi = 0; oil.linkFmt = 0; }
        else if (b >= 20 && !early()) oil.linkFmt = b;
        break;
      case 0x5F:
        oil.ImFileName = SControl;
        oil.imageiscopy = 0;
        break;
      case 0x60: oil.MPage.height = OilCoord(LControl); break;
      case 0x61: oil.MPage.width = OilCoord(LControl); break;
      case 0x62: oil.MPage.top = OilCoord(LControl); break;
      case 0x63: oil.MPage.bottom = OilCoord(LControl); break;
      case 0x64: oil.MPage.left = OilCoord(LControl); break;
      case 0x65: oil.MPage.right = OilCoord(LControl); break;
      case 0x68: oil.MPage.gutter = OilCoord(LControl); break;
      case 0x69: oil.MPage.columns = uint8_t(b); break;
      case 0x80:
        if (int16_t(IControl) > 0) oil.MPage.columns = uint8_t(IControl & 0xFF);
        break;
      case 0x89:
        if (b) SkipControl();
        break;
      case 0xF2: SkipControl(); break;
      case 0xA1:
        if (early() && b == 0) {
          // The record is given back so that the reader outside the frame meets the header's or
          // footer's end itself.
          OilUnreadRecord();
          closeBlocks();
          EndFrame();
          return last;
        }
        break;
      case 0xB0:
        if (b == 4 && !early()) { oil.grOverBar = 1; oil.grUnderscore = 0; }
        else { oil.grUnderscore = b != 0; oil.grOverBar = 0; }
        break;
      case 0xB1: oil.grStrikeout = b != 0; break;
      case 0xB7: {
        int32_t w = oil.FramePropCurr.width, h = oil.FramePropCurr.height;
        if (b == 1) {
          // Without the frame's size the sides have no end points, so the whole border is skipped.
          if (early() || !w || !h) {
            SkipControl();
            break;
          }
          oil.PointCount = 0;
          oil.fillColor = oil.lineColor = oil.textColor = oil.backColor = 0;
          oil.FillPattern = 0;
          oil.xLinePattern = oil.xFillPattern = 13;
          oil.Thickness = 6;
          oil.LineStyle = 0;
          oil.inObjBorder = 1;
        } else if (b == 0 && oil.inObjBorder) {
          CheckGroup();
          // All sides gathered since the border began go out as one run of points.
          DescribePoly();
          oil.inObjBorder = 0;
        }
        break;
      }
      case 0xB9: {
        if (early()) break;
        int32_t w = oil.FramePropCurr.width, h = oil.FramePropCurr.height;
        if (oil.inObjBorder && b) {
          // The first record opens a side and the next gives its style; a zero record then has
          // borderSide add the points. An unknown side number counts as 4, the bottom.
          if (!oil.currObjBdr) {
            int s = b & 0x1F;
            oil.currObjBdr = (s == 2 || s == 3 || s == 5) ? s : 4;
            oil.bdrStyle = 6;
          } else {
            oil.bdrStyle = b;
          }
        } else if (oil.currObjBdr) {
          borderSide(w, h);
        }
        break;
      }
      // The records that give a micro-document its contents start its text
      // as a text byte does, so that a block opening with a merge field, a
      // number or a reference keeps it.
      case 0x17: case 0x38: case 0x49: case 0x4B: case 0xC0:
        if (oil.InMicrodocument && oil.mdocDepth > 0) {
          OilUnreadRecord();
          ProcessMicrodocumentText(0);
        } else if (code == 0xC0 && b == 0 && oil.InCallout) {
          ProcessCalloutText(160, 0xC0);
        }
        break;
      case 0xD1:
        if (oil.InMicrodocument && oil.mdocDepth > 0) {
          OilUnreadRecord();
          ProcessMicrodocumentText(0);
        } else if (oil.InCallout) {
          oil.SpecialCharName = SControl;
          ProcessCalloutText(' ', 0xD1);
        }
        break;
      case 0xD2:
        if (b == 1) {
          oil.InMath = 1;
          CheckGroup();
          BeginCallout();
        } else if (b == 0) {
          if (oil.InMath) EndCallout();
          oil.InMath = 0;
        }
        break;
      case 0xD8: oil.MPage.hyphenation = b != 0; break;
      case 0xD9: oil.MPage.consecHyph = uint8_t(b); break;
      case 0xF1: {
        int v = int16_t(IControl);
        // The flag goes to the innermost thing open, so the tests run from text blocks outwards to
        // the group. A micro-document takes two, the second going to MicrodocFlag2.
        if (oil.StartingMicrodocument || (oil.InMicrodocument && oil.mdocDepth > 0)) {
          if (!oil.MicrodocFlag) oil.MicrodocFlag = v;
          else oil.MicrodocFlag2 = v;
        } else if (oil.StartingCallout || oil.InCallout) {
          oil.CalloutFlag = v;
        } else if (oil.InImage) {
          switch (oil.imSpecStep++) {
            case 0: oil.ObjectFlag = v; break;
            case 1: oil.ImBreakCount = v; break;
            case 2: oil.RasterID = v; break;
            // Values above 256 lose 256, so 257 gives 1, while a plain 1 gives 0.
            case 3: oil.RasterFormat = v > 256 ? v - 256 : v == 1 ? 0 : v; break;
            default: break;
          }
        } else if (oil.InObject) {
          oil.ObjectFlag = v;
        } else if (oil.PolyStarting) {
          oil.PolyFlag = v;
        } else {
          oil.GroupFlag = v;
        }
        break;
      }
      case 0xFF:
        switch (CCode2) {
          case 0x50:
            if (oil.InSpline) seg()[4] = Control[3];
            else oil.xLinePattern = Control[3];
            break;
          case 0x51:
            oil.xFillPattern = Control[3];
            if (!early()) oil.Transparent = Control[3] == 13;
            break;
          case 0x52:
            if (early()) {
              if (Control[3] == 1) oil.inCaption = 1;
              else if (Control[3] == 2) { oil.inCaption = 0; SkipControl(); }
              break;
            }
            if (Control[3] == 1) {
              oil.inCaption = 1;
              CheckGroup();
              BeginMicrodocument();
            } else if (Control[3] == 2) {
              oil.MicrodocX = 50;
              // Puts the caption at the bottom of the frame: its height less that of the text
              // block, or 0 when the frame's height is not known.
              oil.MicrodocY = oil.FramePropCurr.height ? oil.FramePropCurr.height - oil.MPage.height : 0;
              ProcessMicrodocumentText(0);
            } else if (Control[3] == 0) {
              if (oil.InMicrodocument && oil.mdocDepth > 0) EndMicrodocument();
              oil.inCaption = 0;
            }
            break;
          case 0x5E:
            if (!early()) oil.linkFmt = Control[3];
            break;
          case 0x5F:
            if (!early()) oil.linkFile = SControl + 1;
            break;
          default: break;
        }
        break;
      default: break;
    }
  }
  // Input that ends without a frame end still gets its text blocks closed here.
  closeBlocks();
  return last;
}

}  // namespace oilw
