// The HPGL reader's drawing: plot points to drawing units, pen-down moves gathered
// into lines, polylines and rectangles, the shape instructions, polygon mode, the
// pages of a multi-page plot and the final placement of the drawing on the page.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "cvtprim.h"
#include "gedoc.h"
#include "hpglctx.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Null stands for an empty or absent paint list. hpNoteThing stores the result in lastObject,
// where null has a meaning of its own for hpPolyFill.
thing* lastOfPaintList(GE* ge) {
  auto* g = ge->paintList ? static_cast<GroupData*>(ge->paintList->data) : nullptr;
  return g && g->count > 0 ? g->members[g->count - 1] : nullptr;
}

// The things made after a constructor: attributes, box order, bounds.
void finishThing(HpReader* r, int kind, bool fill) {
  thing* t = r->st->curPart;
  if (!t) return;
  hpMapAttrs(r, &t->attr, fill);
  primFix(r->ge, t, kind);
  hpNoteThing(r, t);
}

// Returns 0 whether or not a line was made, so callers cannot tell the two apart. A 0 from CvtLine
// means success, and finishThing then finds the new thing in st->curPart.
int hpMakeLine(HpReader* r, Point a, Point b) {
  if (!r->plt.pen) {
    std::fprintf(stderr, "Warning: Not able to select a pen.\n");
    return 0;
  }
  if (CvtLine(r->ge, r->st, a.x, a.y, b.x, b.y) == 0) finishThing(r, LINE, false);
  return 0;
}

int hpMakeRect(HpReader* r, Point a, Point b, bool fill) {
  if (CvtRect(r->ge, r->st, a.x, a.y, b.x, b.y) == 0) finishThing(r, RECTANGLE, fill);
  return 0;
}

int hpRectCorners(HpReader* r, double x1, double y1, double x2, double y2, bool fill) {
  if (!r->plt.pen) {
    std::fprintf(stderr, "Error: No pen assigned to plot\n");
    return 0;
  }
  return hpMakeRect(r, hpToDevice(r, x1, y1, true), hpToDevice(r, x2, y2, true), fill);
}

int hpMakePoly(HpReader* r, int n, bool fill) {
  if (CvtPoly(r->ge, r->st, r->pts.data(), n) == 0) finishThing(r, RECTANGLE, fill);
  return 0;
}

int hpMakePath(HpReader* r, bool fill, int n) {
  if (!r->plt.pen) return 0;
  // Five points that pass isRectForm become a true rectangle, for which two opposite corners are
  // enough: (0,0) (10,0) (10,5) (0,5) (0,0) gives points 0 and 2, (0,0) and (10,5).
  if (n == 5 && isRectForm(r->ge, r->pts.data())) return hpMakeRect(r, r->pts[0], r->pts[2], fill);
  return hpMakePoly(r, n, fill);
}

// An ellipse whose outline path runs the other way round, as arcs of a plot whose
// y axis grows upwards need.
int CvtFlippedEllipse(GE* ge, CvtState* st, Point centre, int width, int height, int startAngle, int endAngle) {
  thing* t = CvtPartGenesis2(ge, st, ELLIPSE, &st->curAttrs);
  if (!t) return 1;
  const int ox = ge->pageOriginX, oy = ge->pageOriginY;
  const int x1 = centre.x - width / 2 + ox, x2 = centre.x + width / 2 + ox;
  const int y1 = centre.y - height / 2 + oy, y2 = centre.y + height / 2 + oy;
  auto* p = static_cast<path*>(gloc(ge, sizeof(path)));
  auto* pts = static_cast<Point*>(gloc(ge, sizeof(Point) * 5));
  // Until t->paths is set further down, the thing does not hold these two blocks, so a failure
  // here has to free them separately from the thing.
  if (!p || !pts || !t->data) {
    gfree(ge, p);
    gfree(ge, pts);
    disposeThing(ge, t, 1);
    return 1;
  }
  // The box is closed by repeating its first corner and starts at y2, not y1. Centre (100,100),
  // width 40, height 20 and origin 0 give (80,110) (120,110) (120,90) (80,90) (80,110).
  pts[0] = {x1, y2}, pts[1] = {x2, y2}, pts[2] = {x2, y1}, pts[3] = {x1, y1}, pts[4] = {x1, y2};
  *p = path{5, 0, pts, nullptr};
  t->paths = p;
  t->npaths = 1;
  t->extent = {x1, y1, x2, y2};
  auto* d = static_cast<EllData*>(t->data);
  d->sides = 0;
  d->startAngle = startAngle;
  d->endAngle = endAngle;
  // The thing enters the paint list once its path, extent and angles are complete. curPart is how
  // hpMakeEllipse gets hold of it.
  cvtAddToPaintList(ge, t, -1);
  st->curPart = t;
  return 0;
}

// Centre and radius in plot units, angles in degrees; non-zero when nothing is made.
int hpMakeEllipse(HpReader* r, double cx, double cy, double radius, double a1, double a2, bool fill) {
  if (!r->plt.pen) return 1;
  const Point c = hpToDevice(r, cx, cy, true);
  // The radius is a length, so it takes no page offset. It is converted for x and y separately:
  // under unequal axis scales a plotted circle becomes an ellipse.
  const Point rr = hpToDevice(r, radius, radius, false);
  double lo = std::fmin(a1, a2), hi = std::fmax(a1, a2);
  // An infinite angle cannot be reduced to the circle: the steps below would subtract infinity
  // from infinity.
  if (!std::isfinite(lo) || !std::isfinite(hi)) return 1;
  // Far-off angles are brought near the circle in one step, the rest as the plot wants.
  if (hi > 720) {
    // Both angles move by the same whole turns, so the sweep is kept. From 910 and 1000, one turn
    // leaves 550 and 640, and the loop below brings them to 190 and 280.
    const double turns = std::floor((hi - 360) / 360);
    lo -= turns * 360, hi -= turns * 360;
  }
  while (hi > 360) lo -= 360, hi -= 360;
  if (lo < -720) {
    // -800 gives two turns and becomes -80, which the loop lifts to 280. As lo is corrected last,
    // it ends at or above 0 while hi may pass 360: -30 to 60 becomes 330 to 420.
    const double turns = std::floor(-lo / 360);
    lo += turns * 360, hi += turns * 360;
  }
  while (lo < 0) lo += 360, hi += 360;
  // Angles are handed on in tenths of a degree, with half a tenth added for rounding.
  const int start = toCoord(lo * 10 + 0.5), end = toCoord(hi * 10 + 0.5);
  // arcCommand is raised by hpArc around its call; circles and wedges with a radius of 0 or more
  // take the ordinary constructor.
  const int status = radius < 0 || r->arcCommand
                         ? CvtFlippedEllipse(r->ge, r->st, c, 2 * rr.x, 2 * rr.y, start, end)
                         : CvtEllipse(r->ge, r->st, c, 2 * rr.x, 2 * rr.y, start, end);
  if (status) return 1;
  thing* t = r->st->curPart;
  primFix(r->ge, t, ELLIPSE);
  hpMapAttrs(r, &t->attr, fill);
  if (r->letter1 == 'E' && r->letter2 == 'W') {
    taSet(t->attr, TA_FILL_TYPE, 5);
    taSet(t->attr, TA_FILL_PAT, 0);
  }
  hpNoteThing(r, t);
  return 0;
}

// Polygon records: reals of 8 bytes, bytes for the kinds and counts.
bool pmPut(HpReader* r, const void* data, size_t n) {
  // polyLength, not the size of polyBuffer, says how much is recorded. The buffer grows but is not
  // shrunk here, so setting polyLength to 0 is enough to empty the record.
  HpPlotState& p = r->plt;
  // A pair takes 16 bytes: the record holds no more than the reader's points.
  if (size_t(p.polyLength) + n > 16 * kHpMaxPoints) return false;
  if (p.polyBuffer.size() < size_t(p.polyLength) + n) p.polyBuffer.resize(size_t(p.polyLength) + n);
  std::memcpy(p.polyBuffer.data() + p.polyLength, data, n);
  p.polyLength = p.polyLength + int32_t(n);
  return true;
}

bool pmPutNumber(HpReader* r, double v) { return pmPut(r, &v, sizeof v); }

bool pmGetNumber(const HpReader* r, int* at, double* v) {
  if (*at + int(sizeof *v) > r->plt.polyLength) return false;
  // Kind and count bytes stand between the reals, so a real may start at any offset; it is copied
  // out instead of being read through a double pointer.
  std::memcpy(v, r->plt.polyBuffer.data() + *at, sizeof *v);
  *at += int(sizeof *v);
  return true;
}

bool pmGetByte(const HpReader* r, int* at, int* v) {
  if (*at >= r->plt.polyLength) return false;
  *v = r->plt.polyBuffer[(*at)++];
  return true;
}

// A record that does not fit leaves the buffer as it was.
bool pmRecord(HpReader* r, const uint8_t* head, int headLength, const double* values, int n) {
  // A record goes in whole or not at all, so buildPolys does not meet a kind byte whose numbers
  // were refused for lack of room.
  const int32_t before = r->plt.polyLength;
  bool ok = pmPut(r, head, size_t(headLength));
  for (int i = 0; ok && i < n; i++) ok = pmPutNumber(r, values[i]);
  if (!ok) r->plt.polyLength = before;
  return ok;
}

// The recorded polygon drawn as one shape: the start point, then every record's
// moves through the ordinary handlers; the path runs to the first return to its
// start. The pen, its state and the symbol mode are as before afterwards.
void buildPolys(HpReader* r, bool fill) {
  HpPlotState& p = r->plt;
  const double penX = p.penX, penY = p.penY;
  const int16_t penState = p.penState, symbolMode = p.symbolMode, relPlot = p.relPlot;
  const char l1 = r->letter1, l2 = r->letter2;
  int at = 0, rel = 0;
  double sx, sy;
  // The 17-byte header written by hpPolyMode: start x, start y and the relative flag. Nothing has
  // been changed yet if it is incomplete.
  if (!pmGetNumber(r, &at, &sx) || !pmGetNumber(r, &at, &sy) || !pmGetByte(r, &at, &rel)) return;
  // Draws the path still pending from before the polygon. The doPlot call with 0 below discards
  // points without drawing them.
  hpFlush(r);
  // hpPlot asks doPlot for symbols; with the mode at 0 none are set at the polygon's corners.
  p.symbolMode = 0;
  doPlot(r, false, 0);
  p.penX = sx, p.penY = sy;
  p.penState = 2;
  // Pen down comes before the move, so the start point becomes pts[0] and the following pen-down
  // points join it in one path.
  doPlot(r, false, 2);
  doPlot(r, false, 3);
  p.relPlot = int16_t(rel);
  int kind;
  while (pmGetByte(r, &at, &kind)) {
    if (kind >= 1 && kind <= 4) {
      int n = 0;
      if (!pmGetByte(r, &at, &n)) break;
      r->coordsN = 0;
      if (r->coordsX.size() < size_t(n)) r->coordsX.resize(size_t(n)), r->coordsY.resize(size_t(n));
      for (int i = 0; i < n; i++) {
        double x, y;
        if (!pmGetNumber(r, &at, &x) || !pmGetNumber(r, &at, &y)) break;
        r->coordsX[size_t(i)] = x, r->coordsY[size_t(i)] = y;
        r->coordsN = i + 1;
      }
      // hpPlot chooses its action by letter2, so the record is dressed up as the instruction it
      // came from: kind 2 becomes PD, kind 4 becomes PR. The real letters are put back after the
      // loop.
      r->letter1 = 'P';
      r->letter2 = "UDAR"[kind - 1];
      r->argc = r->coordsN ? 1 : 0;
      hpPlot(r);
    } else if (kind == 5) {
      double radius;
      if (!pmGetNumber(r, &at, &radius)) break;
      hpMakeEllipse(r, p.penX, p.penY, radius, 0, 360, fill);
    } else if (kind == 6 || kind == 7) {
      double skip;
      for (int i = 0; i < 3; i++) pmGetNumber(r, &at, &skip);
    } else {
      break;
    }
  }
  r->letter1 = l1, r->letter2 = l2;
  int n = int(r->pts.size());
  // With points A B C A D the match at index 3 sets n to 4, and D is left out of the shape.
  for (int i = 1; i < n; i++)
    if (r->pts[size_t(i)].x == r->pts[0].x && r->pts[size_t(i)].y == r->pts[0].y) {
      n = i + 1;
      break;
    }
  if (n > 2) hpMakePath(r, fill, n);
  else if (n == 2) hpMakeLine(r, r->pts[0], r->pts[1]);
  // The record is used up. A following EP or FP finds lastObject set by the shape just made and
  // changes that shape's attributes instead of building it again.
  p.polyLength = 0;
  p.penX = penX, p.penY = penY;
  p.penState = penState;
  p.symbolMode = symbolMode;
  p.relPlot = relPlot;
  // Drops the polygon's points, then makes the restored pen position the first point of the next
  // path, so later lines do not start from the polygon.
  doPlot(r, false, 0);
  doPlot(r, false, 1);
  doPlot(r, false, 3);
  hpRestorePen(r);
}

}  // namespace

Point hpToDevice(HpReader* r, double x, double y, bool offsets) {
  const HpPlotState& p = r->plt;
  if (p.scaling) {
    x = x * (p.p2x - p.p1x) / double(int64_t(p.userXmax) - p.userXmin);
    y = y * (p.p2y - p.p1y) / double(int64_t(p.userYmax) - p.userYmin);
  }
  double dx = std::trunc((x + 0.5) * 0.984251968503937), dy = std::trunc((y + 0.5) * 0.984251968503937);
  if (offsets) dx += r->xPageOffset, dy += r->yPageOffset;
  // Points far beyond any plotter's reach are held at the edge of the drawing's
  // range, so that origins and placement can be added to them.
  auto held = [](double v) {
    // Written as a negated test so that NaN, for instance from a zero user range, also lands on
    // the limit: converting it to int32_t would be undefined.
    if (!(v > -kHpCoordLimit)) return -kHpCoordLimit;
    return v < kHpCoordLimit ? int32_t(v) : kHpCoordLimit;
  };
  return {held(dx), held(dy)};
}

void hpNoteThing(HpReader* r, thing* t) {
  // Extents include the page origin, while minimum and maximum are kept without it; hpSlide relies
  // on that when it places the drawing.
  const int ox = r->ge->pageOriginX, oy = r->ge->pageOriginY;
  const Extent& e = t->extent;
  for (const Point c : {Point{e.left - ox, e.top - oy}, Point{e.right - ox, e.bottom - oy}}) {
    r->minimum.x = std::min(r->minimum.x, c.x), r->minimum.y = std::min(r->minimum.y, c.y);
    r->maximum.x = std::max(r->maximum.x, c.x), r->maximum.y = std::max(r->maximum.y, c.y);
  }
  r->lastObject = lastOfPaintList(r->ge);
}

void hpMapAttrs(HpReader* r, ThingAttr* a, bool fill) {
  const HpPlotState& p = r->plt;
  // Pens 1 to 8 index remapColor from 0; other pen numbers get colour 0.
  const int color = p.pen >= 1 && p.pen <= 8 ? r->remapColor[p.pen - 1] : 0;
  if (!fill) {
    taSet(*a, TA_FILL_PAT, 0);
    int style = 0;
    // -99 stands for a solid line and leaves style 0; hpTick sets it for that purpose. Otherwise
    // the sign is ignored: types 4 and -4 both give style 3.
    if (p.lineType != -99) {
      const int m = std::abs(int(p.lineType));
      style = m == 1 ? (p.symbolMode ? 1 : 2) : m == 2 || m == 3 ? 1 : m >= 4 ? 3 : 0;
    }
    taSet(*a, TA_STYLE, style);
    taSet(*a, TA_LINE_FG, color);
  } else {
    int pattern = 5;
    switch (p.fillType) {
      case 3: {
        // The nearest of the four hatch angles.
        double angle = std::fmod(p.fillAngle, 180.0);
        if (angle < 0) angle += 180;
        // Rounds to the nearest multiple of 45 and wraps at 180: 100 degrees gives 2 and pattern
        // 6, 170 gives 4, which wraps to 0 and pattern 7, and -45 has become 135, giving 3 and
        // pattern 10.
        const int q = int(std::floor(angle / 45 + 0.5)) % 4;
        static const int kHatch[4] = {7, 9, 6, 10};
        pattern = kHatch[q];
        break;
      }
      case 4: pattern = p.fillSpacing == 60 ? 8 : p.fillSpacing == 30 ? 12 : 21; break;
      case 5:
      // The unsigned cast turns a negative parameter into a large one, so it ends at 11 too and
      // the pattern stays within 0 to 11.
      case 6: pattern = uint16_t(p.fillParam1) > 11 ? 11 : p.fillParam1; break;
      default: break;
    }
    taSet(*a, TA_FILL_PAT, pattern);
    taSet(*a, TA_STYLE, 0);
    taSet(*a, TA_LINE_FG, 0);
  }
  taSet(*a, TA_THICKNESS, p.penWidth);
  taSet(*a, TA_FILL_FG, color);
}

// Makes room but adds nothing; the caller pushes the point. At kHpMaxPoints it sets outOfMemory,
// which also ends the loop in hpPlot.
bool hpGrowPoints(HpReader* r) {
  if (r->pts.size() >= kHpMaxPoints) {
    r->outOfMemory = true;
    return false;
  }
  if (r->pts.size() == r->pts.capacity()) r->pts.reserve(r->pts.capacity() + 513);
  return true;
}

namespace {

// The pending points as a shape: two a line, more a path.
void closePending(HpReader* r) {
  // A single pending point is just a starting position: it is dropped without drawing anything.
  const int n = int(r->pts.size());
  if (n == 2) r->lastShape = hpMakeLine(r, r->pts[0], r->pts[1]);
  else if (n > 2) r->lastShape = hpMakePath(r, false, n);
  r->pts.clear();
}

}  // namespace

// The pen's state machine. Op 0 discards the pending points, 1 and 2 set pen up and down, 3 moves
// to plt.penX and penY, and 4 draws what is pending. Callers set the plot position before asking
// for op 3.
int doPlot(HpReader* r, bool symbol, int op) {
  switch (op) {
    case 0:
      r->pts.clear();
      r->penMode = 1;
      return 0;
    case 1:
    case 2:
      r->penMode = op;
      return 0;
    case 4: r->penMode = 1; break;
    default: break;
  }
  if (op == 3) {
    const Point p = hpToDevice(r, r->plt.penX, r->plt.penY, true);
    // Positions are compared after conversion, so plot points 50 and 50.1, both at device 49,
    // count as the same place. An empty list accepts any position, since a path needs its first
    // point.
    if (!r->pts.empty() && p.x == r->lastPoint.x && p.y == r->lastPoint.y) {
      std::fprintf(stderr, "Error: doPlot: Attempting to move pen to a \t\t\t\t     wrong position\n");
      // Lifted there, the pen still ends the path it drew: the next one starts anew.
      if (r->penMode == 1 && r->pts.size() > 1) {
        closePending(r);
        r->pts.push_back(p);
      }
      return 25674;
    }
    r->lastPoint = p;
    if (symbol && r->plt.symbolMode) formSymbol(r, p);
  }
  // With the pen up, a move first draws the path gathered so far, and its target then starts the
  // next one. With the pen down the point simply extends the path. For op 4, lastPoint is still
  // the old position, so drawing can go on from there.
  if (r->penMode == 1) closePending(r);
  if (hpGrowPoints(r)) r->pts.push_back(r->lastPoint);
  return r->lastShape;
}

void hpFlush(HpReader* r) { doPlot(r, false, 4); }

// Needed after hpFlush and other calls that leave penMode up: it brings penMode back in line with
// the plot's own penState.
void hpRestorePen(HpReader* r) { doPlot(r, false, r->plt.penState == 2 ? 2 : 1); }

int hpPlot(HpReader* r) {
  HpPlotState& p = r->plt;
  // PA and PR change how coordinates are read and leave the pen as it is, so their points draw or
  // not according to the last PU or PD.
  switch (r->letter2) {
    case 'A': p.relPlot = 0; break;
    case 'R': p.relPlot = 1; break;
    case 'D':
      p.penState = 2;
      doPlot(r, true, 2);
      break;
    default:
      p.penState = 1;
      doPlot(r, true, 1);
      break;
  }
  for (int i = 0; i < r->coordsN && !r->outOfMemory; i++) {
    const double x = r->coordsX[size_t(i)], y = r->coordsY[size_t(i)];
    // The pen position stays in unrounded plot units and is converted afresh for each move, so a
    // long run of relative steps does not add up rounding errors.
    if (p.relPlot) p.penX += x, p.penY += y;
    else p.penX = x, p.penY = y;
    doPlot(r, true, 3);
  }
  return 0;
}

int hpRect(HpReader* r) {
  const HpPlotState& p = r->plt;
  double x = r->args[0].d, y = r->args[1].d;
  // ER and RR give the far corner relative to the pen, the other forms as an absolute position.
  // The pen itself does not move.
  if (r->letter1 == 'E' ? r->letter2 == 'R' : r->letter1 == 'R' && r->letter2 == 'R') x += p.penX, y += p.penY;
  return hpRectCorners(r, p.penX, p.penY, x, y, r->letter1 == 'R');
}

int hpCircle(HpReader* r) {
  hpMakeEllipse(r, r->plt.penX, r->plt.penY, r->args[0].d, 0, 360, false);
  return 0;
}

int hpArc(HpReader* r) {
  HpPlotState& p = r->plt;
  double cx = r->args[0].d, cy = r->args[1].d;
  const double sweep = r->args[2].d;
  if (r->letter2 == 'R') cx += p.penX, cy += p.penY;
  const double dx = p.penX - cx, dy = p.penY - cy;
  const double radius = std::sqrt(dx * dx + dy * dy);
  // The arguments are dx, dy, so the angle is counted from the y axis towards the x axis. A pen
  // 100 to the right of the centre is at 90; a sweep of 90 gives b = 0, and the pen ends 100 above
  // the centre.
  const double a = std::atan2(dx, dy) * 180 / kPi, b = a - sweep;
  r->arcCommand = true;
  const int status = hpMakeEllipse(r, cx, cy, radius, b, a, false);
  r->arcCommand = false;
  if (status) return 0;
  p.penX = cx + radius * std::sin(b * kPi / 180);
  p.penY = cy + radius * std::cos(b * kPi / 180);
  // The pen is lifted for this move so that the path before the arc is drawn and a new one starts
  // at the arc's end. With the pen down a straight chord would join the two ends.
  doPlot(r, false, 1);
  doPlot(r, false, 3);
  hpRestorePen(r);
  return 0;
}

int hpWedge(HpReader* r) {
  const double radius = r->args[0].d, s = r->args[1].d, w = r->args[2].d;
  // Turns a start angle counted from the x axis into one counted from the y axis: 30 becomes 60
  // and 180 becomes 270. A negative radius points the wedge the opposite way, hence the extra 180.
  const double base = radius < 0 ? 180 : 0;
  double a = base;
  if (s >= 0 && s <= 90) a = base + 90 - s;
  else if (s > 90 && s < 360) a = base + 450 - s;
  hpMakeEllipse(r, r->plt.penX, r->plt.penY, radius, a - w, a, r->letter1 == 'W');
  return 0;
}

int hpTick(HpReader* r) {
  HpPlotState& p = r->plt;
  const double x = p.penX, y = p.penY;
  Point a, b;
  if (r->letter1 == 'X') {
    const double span = p.p2x - p.p1x;
    a = hpToDevice(r, x, y - p.negTick * span, true);
    b = hpToDevice(r, x, y + p.posTick * span, true);
  } else {
    const double span = p.p2y - p.p1y;
    a = hpToDevice(r, x - p.negTick * span, y, true);
    b = hpToDevice(r, x + p.posTick * span, y, true);
  }
  // Ticks are drawn solid whatever the current line type, which is put back straight afterwards.
  const int16_t type = p.lineType;
  p.lineType = -99;
  hpMakeLine(r, a, b);
  p.lineType = type;
  return 0;
}

int hpPolyFill(HpReader* r) {
  const bool fill = r->letter1 == 'F';
  // A set lastObject means the polygon already stands as a shape, as when EP follows FP; then its
  // attributes are changed in place. hpPolyMode clears lastObject to ask for a new build.
  if (r->lastObject) {
    thing* t = r->st->curPart;
    if (!t) return 0;
    // The mapping is done on a copy and two words are taken from it. Applied directly, the mapping
    // for an edge would set the fill pattern to 0 and wipe out a fill laid by FP.
    ThingAttr scratch = t->attr;
    hpMapAttrs(r, &scratch, fill);
    static const int kFillWords[2] = {TA_FILL_PAT, TA_FILL_FG}, kEdgeWords[2] = {TA_STYLE, TA_THICKNESS};
    for (int w : fill ? kFillWords : kEdgeWords) taSet(t->attr, w, scratch.w[w]);
    return 0;
  }
  if (r->plt.polyLength > 0) buildPolys(r, fill);
  return 0;
}

int hpPolyMode(HpReader* r) {
  HpPlotState& p = r->plt;
  const int mode = r->args[0].i;
  if (mode == 0) {
    p.polyLength = 0;
    p.polyMode = 1;
    // The order start x, start y, one flag byte is the header that buildPolys reads first.
    const uint8_t rel = uint8_t(p.relPlot);
    const double start[2] = {p.penX, p.penY};
    pmPutNumber(r, start[0]);
    pmPutNumber(r, start[1]);
    pmPut(r, &rel, 1);
    return 0;
  }
  if (!p.polyMode) return 0;
  p.polyMode = 0;
  // The record stays for EP and FP after a closing PM2; PM1 drops it.
  if (mode == 2 && p.polyLength > 0) r->lastObject = nullptr;
  else p.polyLength = 0;
  return 0;
}

int hpPMPlot(HpReader* r) {
  static const char kKinds[] = "UDAR";
  const char* k = std::strchr(kKinds, r->letter2);
  if (!k) return 1;
  const uint8_t kind = uint8_t(k - kKinds + 1);
  // The mode is tracked while recording as well, so it holds for instructions after the polygon.
  if (kind >= 3) r->plt.relPlot = kind == 4;
  // A record counts at most 255 pairs: longer lists are split.
  int done = 0;
  // 600 pairs become records of 255, 255 and 90. The body runs at least once, so a PU or PD
  // without coordinates is still recorded, with a count of 0.
  do {
    const int n = std::min(r->coordsN - done, 255);
    const uint8_t head[2] = {kind, uint8_t(n)};
    std::vector<double> values;
    values.reserve(size_t(n) * 2);
    for (int i = done; i < done + n; i++) values.push_back(r->coordsX[size_t(i)]), values.push_back(r->coordsY[size_t(i)]);
    if (!pmRecord(r, head, 2, values.data(), int(values.size()))) return 1;
    done += n;
  } while (done < r->coordsN);
  return 0;
}

int hpPMCircle(HpReader* r) {
  // The record holds the radius alone; the centre is wherever the pen stands when buildPolys
  // reaches it.
  const uint8_t head = 5;
  return pmRecord(r, &head, 1, &r->args[0].d, 1) ? 0 : 1;
}

int hpPMArc(HpReader* r) {
  const uint8_t head = r->letter2 == 'R' ? 7 : 6;
  const double values[3] = {r->args[0].d, r->args[1].d, r->args[2].d};
  return pmRecord(r, &head, 1, values, 3) ? 0 : 1;
}

int hpPage(HpReader* r) {
  const GePrintInfo* pr = grGetPrint(r->ge);
  const int width = pr ? pr->pageWidth : 8500, height = pr ? pr->pageHeight : 11000;
  // Four pages go side by side: at width 8500 the offsets run 0, 8500, 17000, 25500, then x
  // returns to 0 and y rises by one page height. The 64-bit product keeps a very wide page from
  // overflowing.
  if (r->xPageOffset < 3 * int64_t(width)) {
    r->xPageOffset += width;
  } else {
    r->xPageOffset = 0;
    r->yPageOffset = std::min<int64_t>(r->yPageOffset + height, kHpCoordLimit);
  }
  return 0;
}

// Moves the finished drawing so that its left edge lies 500 from the page origin, and mirrors it
// so that the highest plot point lies 500 below the top. With oy = 0 and my = 1000, y = 1000 goes
// to 500 and y = 0 to 1500.
void hpSlide(HpReader* r, thing* group) {
  GE* ge = r->ge;
  auto* g = static_cast<GroupData*>(group->data);
  if (!g) return;
  const int oy = ge->pageOriginY;
  const int mx = r->minimum.x, my = r->maximum.y;
  auto moveX = [&](int32_t x, int by) { return int32_t(int64_t(x) - mx + by); };
  auto flipY = [&](int32_t y) { return int32_t(int64_t(oy) + 500 + my - (int64_t(y) - oy)); };
  for (int i = 0; i < g->count; i++) {
    thing* t = g->members[i];
    if (!t) continue;
    Extent& e = t->extent;
    if (t->kind == TEXTBOX) {
      // Text is moved, not mirrored: it stands upright with its foot where it was.
      shiftThing(ge, t, moveX(e.left, 500) - e.left, flipY(e.bottom) - e.top);
      continue;
    }
    // Mirroring swaps the edges: the old bottom gives the new top. Both are worked out before e is
    // overwritten, since each needs an old value.
    const int32_t top = flipY(e.bottom), bottom = flipY(e.top);
    e = {moveX(e.left, 500), top, moveX(e.right, 500), bottom};
    for (int k = 0; k < t->npaths && t->paths; k++)
      for (int j = 0; j < t->paths[k].npts && t->paths[k].pts; j++) {
        Point& p = t->paths[k].pts[j];
        p = {moveX(p.x, 500), flipY(p.y)};
      }
  }
  // The members have moved, so the group's own bounds have to be worked out again.
  calcExtents(ge, group);
  GePrintInfo* pr = grGetPrint(ge);
  if (!pr) return;
  const int64_t spanX = int64_t(r->maximum.x) - r->minimum.x, spanY = int64_t(r->maximum.y) - r->minimum.y;
  // The page is enlarged, not reduced: a span of 12000 on a width of 8500 with two margins of 250
  // gives 13000.
  if (pr->pageWidth < spanX) pr->pageWidth = int32_t(spanX + pr->margins[0] + pr->margins[2] + 500);
  if (pr->pageHeight < spanY) pr->pageHeight = int32_t(spanY + pr->margins[1] + pr->margins[3] + 500);
}
