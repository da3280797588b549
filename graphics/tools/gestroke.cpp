// Rubber bands and read-outs. Bands are drawn in device units; the host's
// exclusive-or line call takes them to screen pixels, so drawing a band twice at the
// same pointer leaves the screen as it was.
#include "gestroke.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cvtprim.h"
#include "gedevice.h"
#include "gedoc.h"
#include "gemarks.h"
#include "gesnap.h"

namespace {

constexpr uint8_t kReadOutShown = 0x04;  // textBoxPrefs: read-outs while dragging
// Four neighbouring bits, 13 to 16; setStroke redraws its band at once when at least one of them
// is set.
constexpr uint32_t kAutoScrollBits = 0xFu << 13;  // eventWord: pending auto-scroll directions

// The conversion works on boxes, so the point goes in as a box without size and its first corner
// is read back.
Point device(GE* ge, Point doc) {
  int32_t r[4] = {doc.x, doc.y, doc.x, doc.y};
  vectToVp(ge, r);
  return {r[0], r[1]};
}

// The sum is made in 64 bits, so it can't overflow on the way; the cast then cuts it to 32 bits
// without clamping.
Point plus(Point a, Point b) { return {int32_t(int64_t(a.x) + b.x), int32_t(int64_t(a.y) + b.y)}; }
Point minus(Point a, Point b) { return {int32_t(int64_t(a.x) - b.x), int32_t(int64_t(a.y) - b.y)}; }

void polyline(GE* ge, const std::vector<Point>& pts) {
  if (!pts.empty()) ppLine(ge, int(pts.size()), pts.data());
}

// Five points, the first repeated to close the outline. The round rectangle and polygon jobs also
// pass this list on as their frame, so the corner order matters beyond drawing.
std::vector<Point> rectBand(Point a, Point b) { return {a, {b.x, a.y}, b, {a.x, b.y}, a}; }

// Only b moves; the anchor a stays where the press put it.
void squareUp(GE* ge, Point a, Point& b) {
  int32_t r[4] = {a.x, a.y, b.x, b.y};
  gesquarify(ge, r);
  b = {r[2], r[3]};
}

void curve(GE* ge, const Point* c) {
  Point out[26];
  bezierToCurve(ge, c, out);
  ppLine(ge, 26, out);
}

// The band of a job with the pointer at p (device units).
void band(GE* ge, int job, Point p) {
  // The stored points are device units, like p. p is a copy, so the cases may bend it without
  // touching the pointer.
  Point* s = ge->strokePoints;
  const Point a = s[0];
  switch (job) {
    case kStkOneLine: case kStkHVLine: polyline(ge, {a, p}); break;
    // The pointer is the middle point between two fixed ends.
    case kStkTwoLine: polyline(ge, {a, p, s[1]}); break;
    case kStkSquare: squareUp(ge, a, p); [[fallthrough]];
    case kStkRect:
      // A box without width or height is skipped: its sides would lie on each other. The test uses
      // only the anchor and the pointer, so drawing and taking off skip alike.
      if (a.x != p.x && a.y != p.y) polyline(ge, rectBand(a, p));
      break;
    // Here s[0] and s[1] are offsets from the pointer, not places: with the pointer at (100, 50),
    // offsets (-10, -5) and (10, 5) give the line (90, 45) to (110, 55).
    case kStkMLine: polyline(ge, {plus(p, s[0]), plus(p, s[1])}); break;
    case kStkMRect: polyline(ge, rectBand(plus(p, s[0]), plus(p, s[1]))); break;
    case kStkCircle: squareUp(ge, a, p); [[fallthrough]];
    case kStkEllipse: {
      // The box is x, y, width and height, made from the smaller coordinates so that a drag up or
      // left works too.
      const int box[4] = {std::min(a.x, p.x), std::min(a.y, p.y), std::abs(p.x - a.x), std::abs(p.y - a.y)};
      Point pts[kEllipseMaxPoints];
      const int n = ellipse(box, 0, 3600, pts);
      if (n > 0) ppLine(ge, n, pts);
      break;
    }
    case kStkWindowRect: {
      // The band takes the window's proportions and grows until it holds the pointer. In an 800 by
      // 400 window k is 2: a drag of (100, 30) becomes (100, 50), and one of (100, 80) becomes
      // (160, 80).
      const double k = std::abs(double(ge->winRect[2]) - ge->winRect[0]) /
                       std::max(1.0, std::abs(double(ge->winRect[3]) - ge->winRect[1]));
      const double dx = double(p.x) - a.x, dy = double(p.y) - a.y;
      if (std::abs(dy) * k <= std::abs(dx))
        p.y = toCoord(a.y + std::copysign(std::abs(dx) / k, dy));
      else
        p.x = toCoord(a.x + std::copysign(std::abs(dy) * k, dx));
      polyline(ge, rectBand(a, p));
      break;
    }
    case kStkRoundedSquare: case kStkRoundedRect: {
      if (job == kStkRoundedSquare) squareUp(ge, a, p);
      const int64_t w = std::llabs(int64_t(p.x) - a.x), h = std::llabs(int64_t(p.y) - a.y);
      const int rx = job == kStkRoundedSquare ? int(w / 4) : int(0.25 * double(w));
      const int ry = job == kStkRoundedSquare ? int(h / 4) : int(0.25 * double(h));
      const std::vector<Point> frame = rectBand(a, p);
      // The radii are a quarter of each side, cut to whole units, so a side under 4 gives 0 and
      // the plain frame is drawn instead.
      if (rx == 0 || ry == 0) {
        polyline(ge, frame);
        break;
      }
      Point pts[16], ctl[16];
      path pairs{0, 0, pts, ctl};
      rectToPath(ge, frame.data(), rx, ry, &pairs);
      std::vector<Point> out;
      // Points come in pairs, one pair to a segment, and only the odd segments are flattened. The
      // straight stretches between them appear because the flattened runs are joined into one
      // line.
      for (int seg = 1; seg < pairs.npts / 2; seg += 2) {
        const Point c[4] = {pts[2 * seg], ctl[2 * seg], ctl[2 * seg + 1], pts[2 * seg + 1]};
        Point flat[26];
        bezierToCurve(ge, c, flat);
        out.insert(out.end(), flat, flat + 26);
      }
      if (!out.empty()) out.push_back(out.front());
      polyline(ge, out);
      break;
    }
    case kStkRegularSquarePoly: squareUp(ge, a, p); [[fallthrough]];
    case kStkRegularPoly: {
      const std::vector<Point> frame = rectBand(a, p);
      Point pts[9];
      path poly{0, 0, pts, nullptr};
      rpolyToPath(ge, frame.data(), 0, 8, &poly);
      if (poly.npts > 0) ppLine(ge, poly.npts, pts);
      break;
    }
    case kStkOneCurve: {
      // Four equal points mean that there is no earlier segment to link to, as after a press that
      // set all the anchors, so the band is a straight line.
      if (!stkIsCurved(ge, s)) {
        polyline(ge, {a, p});
        break;
      }
      Point A[4], B[4];
      // A is the previous segment with its end control turned, B the new one. doCurve takes the
      // old drawing of the previous segment off at the press, which is why both are drawn here.
      createLinkedBeziers(ge, p, s, A, B);
      curve(ge, A);
      curve(ge, B);
      break;
    }
    case kStkTwoCurve: {
      Point A[4] = {s[0], s[1], s[2], s[3]}, B[4] = {s[4], s[5], s[6], s[7]};
      // The controls on both sides of the moved point shift by the same amount as the point, so
      // the tangent there keeps its direction. The outer ends and their controls stay.
      const Point d = minus(p, s[3]);
      A[2] = plus(A[2], d), B[1] = plus(B[1], d);
      A[3] = B[0] = p;
      curve(ge, A);
      curve(ge, B);
      break;
    }
    case kStkCurveEnd: {
      Point A[4] = {s[0], s[1], s[2], s[3]};
      A[2] = plus(A[2], minus(p, s[3]));
      A[3] = p;
      curve(ge, A);
      break;
    }
    default: break;
  }
}

// A job that takes its band off at the previous pointer and draws it at the new one.
template <int Job>
void shapeJob(GE* ge, int mode) {
  // Taking off works by drawing the same band again, so prevPoint must be the point of the last
  // draw and strokePoints must not have changed since.
  if (mode == 0 || mode == 2) band(ge, Job, device(ge, ge->prevPoint));
  if (mode == 1 || mode == 2) band(ge, Job, device(ge, ge->dragPoint));
}

void GrStkNone(GE*, int) {}

// The freehand trail stays on the screen: each motion adds a segment to it.
void GrStkPen(GE* ge, int mode) {
  if (mode != 2 || grSamePoint(ge->dragPoint, ge->prevPoint)) return;
  const Point p = device(ge, ge->dragPoint);
  // strokePoints[0] is the end of the trail so far and moves along with each segment; a motion
  // that stays on the same point adds nothing.
  const Point seg[2] = {ge->strokePoints[0], p};
  ppLine(ge, 2, seg);
  ge->strokePoints[0] = p;
}

bool presentationListView(const GE* ge) { return ge->docKind == 2 && (ge->presView == 4 || ge->presView == 5); }

bool readOutOff(const GE* ge) {
  return presentationListView(ge) || ((ge->modeFlags & 0x08) && !(ge->modeFlags & 0x10));
}

// The read-outs are taken off by calling this again with the saved text and place. An empty text
// draws nothing.
void textAt(GE* ge, Point at, const char* text) {
  if (!ge->shell || !geDevice().ppText || !*text) return;
  geDevice().ppText(ge, getDrawableFromGEWorkWindow(ge), at.x, at.y, text, int(std::strlen(text)));
}

// Document units of a device point, against the page's printable corner.
void pagePoint(const GE* ge, int32_t dx, int32_t dy, int64_t* x, int64_t* y) {
  *x = int64_t(1000.0 / (ge->zoomX ? ge->zoomX : 1000) * (int64_t(dx) - ge->winRect[0])) + ge->viewX - ge->pageOriginX;
  *y = int64_t(1000.0 / (ge->zoomY ? ge->zoomY : 1000) * (int64_t(dy) - ge->winRect[1])) + ge->viewY - ge->pageOriginY;
}

int32_t clamp32(int64_t v) { return int32_t(std::min<int64_t>(INT32_MAX, std::max<int64_t>(INT32_MIN, v))); }

}  // namespace

// Indexed by strokeJob, so the order is fixed: shapeJob<n> must stand at index n. Entry 11 draws
// nothing.
const StrokeJobFn stkJobs[kStrokeJobs] = {
    GrStkNone,           GrStkPen,           shapeJob<2>,  shapeJob<3>,  shapeJob<4>,  shapeJob<5>,  shapeJob<6>,
    shapeJob<7>,         shapeJob<8>,        shapeJob<9>,  shapeJob<10>, GrStkNone,    shapeJob<12>, shapeJob<13>,
    shapeJob<14>,        shapeJob<15>,       shapeJob<16>, shapeJob<17>, shapeJob<18>, shapeJob<19>,
};

int std_stroke_action(GE* ge, int tool) {
  static const int jobs[14] = {-1, 0, 6, 2, 4, 5, 1, 4, 15, 17, 12, 4, 14, -1};
  // Negative tools have no band and tools from 14 up drag out a rectangle. An entry of -1 stands
  // for the job kept in pointStrokeJob.
  if (tool < 0) return kStkNone;
  if (tool >= 14) return kStkRect;
  return jobs[tool] < 0 ? ge->pointStrokeJob : jobs[tool];
}

int ctl_stroke_action(GE* ge, int tool) {
  // Differs from the table of std_stroke_action only where jobs 4, 5, 15 and 17 give way to 9, 10,
  // 16 and 18.
  static const int jobs[14] = {-1, 0, 6, 2, 9, 10, 1, 9, 16, 18, 12, 9, 14, -1};
  if (tool < 0) return kStkNone;
  if (tool >= 14) return kStkSquare;
  return jobs[tool] < 0 ? ge->pointStrokeJob : jobs[tool];
}

void setStroke(GE* ge, int job, int follows, const Point* points) {
  // A job out of range becomes kStkNone, since echoStroke uses the field as an index into stkJobs
  // without a check.
  ge->strokeJob = job >= 0 && job < kStrokeJobs ? job : kStkNone;
  ge->strokeFollows = follows;
  // Without points the anchors are taken from the pointer at the next echoStroke in mode 1.
  ge->strokeAnchorAtPress = points == nullptr;
  if (points) {
    // The first point fills all the slots before the others are copied, so points must not be
    // ge->strokePoints itself. The caller must supply last + 1 points: two, four or eight for the
    // jobs named below, else one.
    for (Point& p : ge->strokePoints) p = points[0];
    int last = 0;
    if (job == kStkTwoLine || job == kStkMLine || job == kStkMRect) last = 1;
    if (job == kStkOneCurve || job == kStkCurveEnd) last = 3;
    if (job == kStkTwoCurve) last = 7;
    for (int k = 1; k <= last; k++) ge->strokePoints[k] = points[k];
    // With an auto-scroll pending the band is drawn right away; strokeAnchorAtPress is already
    // false, so this call keeps the anchors just stored.
    if (uint32_t(ge->eventWord) & kAutoScrollBits) echoStroke(ge, 1);
  }
  gsetClip(ge, ge->winRect);
  gsetWin(ge);
}

void setPrimStroke(GE* ge, const Point* points) {
  // setPoint shifts its grid by placeOffset, so clearing it puts the snapping back on the plain
  // grid.
  ge->placeOffset = {0, 0};
  int job, follows;
  if (ge->tool == 0 || ge->tool == 13) {
    job = ge->pointStrokeJob, follows = ge->pointStrokeFollows;
  } else {
    job = (ge->aidFlags & kAidConstrain) ? ctl_stroke_action(ge, ge->tool) : std_stroke_action(ge, ge->tool);
    // With no band or the freehand trail, echoStroke returns 1 for motions as well.
    follows = job == kStkNone || job == kStkPen;
  }
  setStroke(ge, job, follows, points);
}

void resetStrokeHandler(GE* ge) { setPrimStroke(ge, nullptr); }

int echoStroke(GE* ge, int mode) {
  const bool readOut = (ge->textBoxPrefs & kReadOutShown) && ge->strokeJob != kStkNone;
  if (mode == 1) {
    // Snapping comes first, so that the anchors and the first band both start from the snapped
    // point.
    if ((ge->aidFlags & kAidSnap) && ge->tool != 0) setPoint(ge);
    if (ge->strokeAnchorAtPress)
      for (Point& p : ge->strokePoints) p = device(ge, ge->dragPoint);
  } else if (mode == 2) {
    if (readOut) {
      const Point p = device(ge, ge->dragPoint);
      int32_t r[4] = {ge->strokePoints[0].x, ge->strokePoints[0].y, p.x, p.y};
      // The box is squared as the band is, so the numbers match what is drawn.
      if (ge->strokeJob == kStkSquare || ge->strokeJob == kStkCircle) gesquarify(ge, r);
      doReadOut(ge, 2, two_point_read_out(ge), r);
    }
  } else if (readOut) {
    doReadOut(ge, mode, two_point_read_out(ge), nullptr);
  }
  stkJobs[ge->strokeJob](ge, mode);
  return ge->strokeFollows || mode != 2;
}

void eraseStrokeEcho(GE* ge) {
  if (ge->strokeJob == kStkNone) return;
  if (ge->textBoxPrefs & kReadOutShown) doReadOut(ge, 0, two_point_read_out(ge), nullptr);
  // Mode 1 of the job draws once more at dragPoint, which removes a band last drawn there. Going
  // through echoStroke instead could snap the pointer and reset the anchors.
  stkJobs[ge->strokeJob](ge, 1);
}

void scrollStroke(GE* ge, int job, int dx, int dy) {
  const Point d{dx, dy};
  // These two jobs store offsets from the pointer, which a scroll doesn't change.
  if (job != kStkMLine && job != kStkMRect) {
    ge->strokePoints[0] = plus(ge->strokePoints[0], d);
    if (job == kStkTwoLine) ge->strokePoints[1] = plus(ge->strokePoints[1], d);
  }
  // The saved places move with the picture, so the next redraw of the old texts falls on them and
  // takes them off.
  if (ge->readOutShown) {
    ge->readOutPosAt = plus(ge->readOutPosAt, d);
    ge->readOutSizeAt = plus(ge->readOutSizeAt, d);
  }
  Point points[8];
  // A copy is needed because setStroke overwrites strokePoints while it reads its argument.
  std::memcpy(points, ge->strokePoints, sizeof points);
  // The job is chosen again from the current tool; the job argument only decides which anchors
  // shift.
  setPrimStroke(ge, points);
}

void ppLine(GE* ge, int count, const Point* points) {
  if (count < 1 || !ge->shell || !geDevice().ppLine) return;
  geDevice().ppLine(ge, getDrawableFromGEWorkWindow(ge), count, points);
}

int two_point_read_out(GE* ge) {
  const int j = ge->strokeJob;
  return !(ge->modeFlags & 0x80) && j != kStkPen && j != kStkTwoLine && j != kStkTwoCurve;
}

void readOutNum(GE* ge, int withSigns, char* buffer, int32_t x, int32_t y) {
  const int64_t unit = ge->cvt.gridSpacing == 394 ? 394 : 1000;
  int64_t whole[2], part[2];
  bool negative[2];
  // Widened to 64 bits so that the magnitude of the lowest 32-bit value still fits.
  const int64_t v[2] = {x, y};
  for (int i = 0; i < 2; i++) {
    // The sign is kept apart from the whole part, which would lose it at 0: -500 with a unit of
    // 1000 prints as -0.500.
    negative[i] = v[i] < 0;
    const int64_t a = std::llabs(v[i]);
    whole[i] = a / unit;
    // The rest is scaled to thousandths and cut: with a unit of 394, 500 gives 1 and 106 * 1000 /
    // 394 = 269, so 1.269.
    part[i] = unit == 1000 ? a % 1000 : (a - whole[i] * unit) * 1000 / unit;
  }
  // A 32-bit value has at most ten digits before the point: the text fits 32 bytes.
  const unsigned w0 = unsigned(whole[0]), w1 = unsigned(whole[1]);
  const int f0 = int(part[0] % 1000), f1 = int(part[1] % 1000);
  if (withSigns)
    std::snprintf(buffer, 32, "%c%u.%03d,%c%u.%03d", negative[0] ? '-' : '+', w0, f0, negative[1] ? '-' : '+', w1, f1);
  else
    std::snprintf(buffer, 32, "%s%u.%03d,%s%u.%03d", negative[0] ? "-" : "", w0, f0, negative[1] ? "-" : "", w1, f1);
}

void doReadOut(GE* ge, int mode, int twoPoint, const int32_t* r) {
  if (readOutOff(ge)) return;
  if (mode == 2 && r) {
    if (!ge->readOutShown) {
      ge->readOutPosText[0] = ge->readOutSizeText[0] = 0;
      ge->readOutShown = 1;
    } else {
      // The old texts must be drawn again at their old places before the buffers and positions are
      // overwritten; otherwise they would stay on the screen.
      textAt(ge, ge->readOutPosAt, ge->readOutPosText);
      if (twoPoint) textAt(ge, ge->readOutSizeAt, ge->readOutSizeText);
    }
    int64_t x, y;
    pagePoint(ge, r[2], r[3], &x, &y);
    readOutNum(ge, 0, ge->readOutPosText, clamp32(x), clamp32(y));
    ge->readOutPosAt = {clamp32(int64_t(r[2]) + 3 * int64_t(ge->pixelSizeX)), r[3]};
    textAt(ge, ge->readOutPosAt, ge->readOutPosText);
    char status[80];
    if (!twoPoint) {
      // An empty size text makes the later removal in mode 0 skip it.
      ge->readOutSizeText[0] = 0;
      std::snprintf(status, sizeof status, "?t@(%s)", ge->readOutPosText);
    } else {
      int64_t x0, y0;
      pagePoint(ge, r[0], r[1], &x0, &y0);
      readOutNum(ge, 1, ge->readOutSizeText, clamp32(x - x0), clamp32(y - y0));
      ge->readOutSizeAt = {r[0], clamp32(int64_t(r[1]) - 2 * int64_t(ge->pixelSizeY))};
      textAt(ge, ge->readOutSizeAt, ge->readOutSizeText);
      std::snprintf(status, sizeof status, "?t(%s)@(%s)", ge->readOutSizeText, ge->readOutPosText);
    }
    textMsg(ge, status);
  } else if (mode == 0 && ge->readOutShown) {
    textAt(ge, ge->readOutSizeAt, ge->readOutSizeText);
    textAt(ge, ge->readOutPosAt, ge->readOutPosText);
    ge->readOutShown = 0;
    textMsg(ge, nullptr);
  }
}

void doRotOut(GE* ge, int mode, int angle) {
  if (presentationListView(ge)) return;
  if (mode == 2) {
    if (ge->readOutShown) textAt(ge, ge->readOutPosAt, ge->readOutPosText);
    // Under a degree the whole part is 0, which carries no sign of its own.
    std::snprintf(ge->readOutPosText, sizeof ge->readOutPosText, "%s%d.%1d", angle < 0 && angle > -10 ? "-" : "",
                  angle / 10, std::abs(angle % 10));
    const Point p = device(ge, ge->dragPoint);
    ge->readOutPosAt = {clamp32(int64_t(p.x) + 10 * int64_t(ge->pixelSizeX)),
                        clamp32(int64_t(p.y) + 10 * int64_t(ge->pixelSizeY))};
    textAt(ge, ge->readOutPosAt, ge->readOutPosText);
    ge->readOutShown = 1;
    char status[48];
    std::snprintf(status, sizeof status, "?t%s", ge->readOutPosText);
    textMsg(ge, status);
  } else if (mode == 0 && ge->readOutShown) {
    textAt(ge, ge->readOutPosAt, ge->readOutPosText);
    ge->readOutShown = 0;
    textMsg(ge, nullptr);
  }
}

void gesquarify(GE*, int32_t* r) {
  const int64_t dx = int64_t(r[2]) - r[0], dy = int64_t(r[3]) - r[1];
  // The longer side sets the size and the shorter keeps its direction, 0 counting as positive:
  // from (10, 10) to (40, -10) the end becomes (40, -20).
  if (std::llabs(dx) < std::llabs(dy))
    r[2] = clamp32(dx < 0 ? r[0] - std::llabs(dy) : r[0] + std::llabs(dy));
  else
    r[3] = clamp32(dy < 0 ? r[1] - std::llabs(dx) : r[1] + std::llabs(dx));
}

void echoBezier(GE* ge, const Point* c) { curve(ge, c); }

void createLinkedBeziers(GE*, Point p, const Point* s, Point* a, Point* b) {
  // A fifth of the way from the point before the joint to p, laid off on both sides of the joint
  // s[3], puts the two controls in one line with it, so the curve has no corner. With s[0] (0, 0),
  // s[3] (50, 0) and p (100, 50), d is (20, 10) and the controls are (30, -10) and (70, 10).
  const Point d{int32_t((int64_t(p.x) - s[0].x) / 5), int32_t((int64_t(p.y) - s[0].y) / 5)};
  a[0] = s[0], a[1] = s[1], a[2] = minus(s[3], d), a[3] = s[3];
  const Point first = plus(s[3], d);
  b[0] = s[3], b[1] = first;
  // Three fifths of the way from p back to the first control; in the same example, (82, 26).
  b[2] = {int32_t(p.x + (int64_t(first.x) - p.x) * 3 / 5), int32_t(p.y + (int64_t(first.y) - p.y) * 3 / 5)};
  b[3] = p;
}

int stkIsCurved(GE*, const Point* s) {
  return !(grSamePoint(s[0], s[1]) && grSamePoint(s[1], s[2]) && grSamePoint(s[2], s[3]));
}
