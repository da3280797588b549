// Ticks and tick labels of linear axes: the tick information worked out from the
// range and the backbone's length, the tick offsets of each style and side, tick
// marks, value labels and the axis title, and the builders of value axes running
// vertically and horizontally on the page.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "chart.h"
#include "chartthings.h"
#include "gedoc.h"
#include "kvnumformat.h"

using namespace chartthings;

namespace {

// The tick density aimed for: one major tick for 500 mils of axis, one minor for 125 mils between
// majors. An axis of 3200 mils wishes for 6 majors.
constexpr double kMajorMils = 500, kMinorMils = 125;

// The page rows of a backbone: its first two points, in page order.
struct Ends {
  Point low, high;  // the lesser and greater y (vertical) or x (horizontal)
};

bool backboneEnds(const thing* backbone, Point* a, Point* b) {
  if (!backbone || backbone->npaths < 1 || !backbone->paths || backbone->paths[0].npts < 2) return false;
  *a = backbone->paths[0].pts[0], *b = backbone->paths[0].pts[1];
  return true;
}

// Along a slanted backbone: the other coordinate at `at`, from the ends (a, b) in
// the running coordinate and (ca, cb) in the other.
int32_t along(int32_t at, int32_t a, int32_t b, int32_t ca, int32_t cb) {
  if (a == b) return ca;
  return ca + int32_t(int64_t(at - a) * (cb - ca) / (b - a));
}

// A value at or below the limit, allowing for the error the steps pile up.
bool notAbove(double value, double limit, double step) { return value <= limit + std::fabs(step) * 1e-9; }

// How far ticks reach to the label side: styles 2 and 3 have a part there, style 1 does not.
// Labels are placed beyond the longer of the two lengths.
int32_t outward(const ChartAxis* a) {
  int32_t o = a->majorTickStyle >= 2 ? a->majorTickLength : 0;
  if (a->minorTickStyle >= 2 && a->minorTickLength > o) o = a->minorTickLength;
  return o;
}

const ThingAttr& tickAttrOf(const ChartAxis* a) { return a->tickUsesTickAttr ? a->tickAttr : a->lineAttr; }

// Length 100 gives (-100, 0) for style 1, (0, 100) for style 2 and (-100, 100) for style 3. Other
// styles give (0, 0), a tick that createTik drops.
void stylePair(int style, int32_t length, int32_t* low, int32_t* high) {
  *low = style == 1 || style == 3 ? -length : 0;
  *high = style == 2 || style == 3 ? length : 0;
}

void formatValue(GE*, const ChartAxis* a, double value, char* out, size_t size) {
  const NumberFormat& f = a->numberFormat;
  const KvNumberStyle s{f.formatKind,        f.decimals,     f.thousandsSeparator, f.decimalPoint,
                        f.beforeNoonText,    f.afterNoonText, f.trueText,           f.falseText};
  FormatNumber(value, s, out, size);
}

// True when labels belong at the lesser x: positions 0 and 2 normally, the others in a left view.
// get_v_tik_size turns its sign by the same rule for positions 0 to 2.
bool normalSide(GE* ge, const Chart* c, const ChartAxis* a) {
  const bool p02 = a->position == 0 || a->position == 2;
  return ch_left_view(ge, c) ? !p02 : p02;
}

// The builder's groups handed out cleaned.
void finish(GE* ge, thing* ticks, thing* labels, thing** tickOut, thing** labelOut) {
  *tickOut = tCleanupGroup(ge, ticks);
  *labelOut = tCleanupGroup(ge, labels);
}

}  // namespace

// Chooses the major step, then derives counts, spacings in mils and the first tick's offset from
// it, and returns the first tick's value. Builders must call it before they read a count, because
// it rewrites the axis fields and, for automatic ends, `min` and `max`. An unusable range ends in
// `degenerate`.
double extractAxisTikInfo(GE*, Chart*, ChartAxis* a, double length) {
  const double oldBase = a->base;
  // A base outside the range is pulled to the minimum for the calculation; the end of the function
  // puts a fixed one back.
  const bool moved = a->max < a->base || a->min > a->base;
  if (moved) a->base = a->min;
  const double range = a->max - a->min, above = a->max - a->base, below = a->base - a->min;
  double fraction = 1.0, first = a->min, step = 0;
  const int wished = int(std::trunc(length / kMajorMils));
  bool counted = false;  // ticks counted from the base
  double nb = 0, na = 0;
  // The step must serve both sides of the base, so the larger demand wins. A side with no steps is
  // left out to avoid dividing by zero.
  auto rawStep = [&] { return nb == 0 ? above / na : na == 0 ? below / nb : std::max(below / nb, above / na); };
  auto degenerate = [&] {
    a->majorCount = 1;
    step = 0;
    first = a->min;
  };
  if (!a->autoMajor) {
    const int n = a->majorCount;
    if (!(range > 0) || n <= 0) {
      degenerate();
    } else if (a->autoBase) {
      step = range / n;
      a->base = a->min;
      first = a->min;
    } else {
      // A fixed base must carry a tick, so the n intervals are shared out to its two sides and
      // rounded up: -5 to 10 about 0 with n = 4 gives 2 below and 3 above, and a step of 10 / 3.
      nb = std::ceil(n * below / range), na = std::ceil(n * above / range);
      step = rawStep();
      counted = true;
    }
  } else if (!(range > 0) || wished == 0) {
    degenerate();
  } else if (length / range >= kMajorMils && range > 1) {
    // Here a unit of value has at least 500 mils, so the ticks go by units: length 3000 and range
    // 4 give 4 steps of 1.
    a->majorCount = int32_t(std::trunc(range));
    step = range / a->majorCount;
    first = a->min;
  } else {
    nb = std::ceil(wished * below / range), na = std::ceil(wished * above / range);
    const double raw = rawStep();
    // Splits the raw step into a decade and a mantissa, which is rounded up to the next listed
    // value, or to 10 above 7.5. A raw step of 37 is 3.7 in decade 10 and becomes 40.
    const double p = std::pow(10.0, std::floor(std::log10(raw))), m = raw / p;
    double k = 10;
    for (double x : {1.0, 2.0, 2.5, 3.0, 4.0, 5.0, 7.5})
      if (m <= x) {
        k = x;
        break;
      }
    step = p * k;
    counted = true;
  }
  if (counted && step > 0 && std::isfinite(step)) {
    // Rounding the step up can leave too many steps on a side, so each side is first cut back to
    // inside the range and then extended by one step if it falls short. With -5 to 10 about 0 and
    // step 4, `first` goes -8, -4, -8 and `last` 12, 8, 12, which makes 5 intervals.
    first = a->base - nb * step;
    while (first < a->min && nb > 0) first = a->base - --nb * step;
    if (first > a->min) first = a->base - ++nb * step;
    // Automatic ends move out to the outer ticks; fixed ends stay, and the ticks may then span
    // more than the axis.
    if (a->autoMin) a->min = first;
    double last = a->base + na * step;
    while (last > a->max && na > 0) last = a->base + --na * step;
    if (last < a->max) last = a->base + ++na * step;
    if (a->autoMax) a->max = last;
    a->majorCount = int32_t(nb + na);
    // Ratio of the tick span to the axis range, 1 when both ends are automatic. Ticks from -8 to
    // 12 on an axis fixed at -5 to 10 give 20 / 15, so a length of 1500 gets a spacing of 1500 *
    // (20 / 15) / 5 = 400.
    if (a->max != a->min) fraction = (last - first) / (a->max - a->min);
  } else if (counted) {
    degenerate();
  }
  a->majorStep = step;
  a->majorSpacing = a->majorCount ? length * fraction / a->majorCount : 0;
  // Negative when the first tick lies before the minimum: -8 against -5 with step 4 and spacing
  // 400 gives -300. On a vertical axis valueTicks leaves such a tick out.
  a->firstTickOffset = step != 0 ? a->majorSpacing * (first - a->min) / step : 0;
  a->minorStep = 0;
  // Only an automatic count follows the spacing; a fixed one is kept and merely spread over it.
  // Spacing 500 gives 4.
  if (a->autoMinor) a->minorCount = int32_t(std::trunc(a->majorSpacing / kMinorMils));
  a->minorSpacing = a->minorCount ? a->majorSpacing / a->minorCount : 0;
  if (!a->autoBase && moved) a->base = oldBase;
  return first;
}

// Ticks of a vertical axis extend along x only. For positions 0 to 2 the sign points the high part
// of the style pair to the label side: style 2 with length 100 ends at -100 where labels stand on
// the left, at 100 otherwise.
int get_v_tik_size(GE* ge, Chart* c, ChartAxis* a, int32_t, int32_t, TickOffsets* major, TickOffsets* minor) {
  const bool left = ch_left_view(ge, c);
  const int sign = (left && a->position == 1) || (!left && a->position != 1) ? -1 : 1;
  int32_t lo, hi;
  stylePair(a->majorTickStyle, a->majorTickLength, &lo, &hi);
  *major = {sign * lo, 0, sign * hi, 0};
  stylePair(a->minorTickStyle, a->minorTickLength, &lo, &hi);
  *minor = {sign * lo, 0, sign * hi, 0};
  return int(a->position);
}

int get_h_tik_size(GE*, Chart*, ChartAxis* a, int32_t ySpan, int32_t xSpan, TickOffsets* major, TickOffsets* minor) {
  const int sign = a->position == 1 ? -1 : 1;
  // A backbone more than twice as tall as it is wide gets sideways ticks, as upright ones would
  // nearly lie along it. Spans 301 and 150 are steep, 300 and 150 are not. The 64-bit doubling
  // cannot overflow.
  const bool steep = std::llabs(int64_t(ySpan)) > std::llabs(2 * int64_t(xSpan));
  auto put = [&](int style, int32_t length, TickOffsets* o) {
    int32_t lo, hi;
    stylePair(style, length, &lo, &hi);
    lo *= sign, hi *= sign;
    *o = steep ? TickOffsets{lo, 0, hi, 0} : TickOffsets{0, lo, 0, hi};
  };
  put(a->majorTickStyle, a->majorTickLength, major);
  put(a->minorTickStyle, a->minorTickLength, minor);
  return 0;
}

void createTik(GE* ge, ChartAxis* a, thing* group, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  // Lets callers pass style 0 without testing for it, since both offsets are then equal.
  if (x0 == x1 && y0 == y1) return;
  const Point pts[2] = {{x0, y0}, {x1, y1}};
  if (thing* t = pathThing(ge, LINE, tickAttrOf(a), pts, 2)) appendMember(ge, group, t);
}

namespace {

// A label box beside an axis running vertically: on the normal side (or the other
// one) clear of the outward ticks, its edge or centre at y by the label alignment.
void placeVert(GE* ge, const ChartAxis* a, thing* t, int32_t x, int32_t y, bool normal) {
  // `extent` is where the box lies now, so each shift is the wanted edge minus the present one.
  // With ticks reaching out 50 and a gap of 30, a box at x 1000 ends at 920 or begins at 1080.
  const Extent& e = t->extent;
  const int32_t gap = outward(a) + a->labelGap;
  const int32_t dx = normal ? x - gap - e.right : x + gap - e.left;
  const int32_t dy = a->labelAlign == 2 ? y - e.top : a->labelAlign == 1 ? y - (e.top + e.bottom) / 2 : y - e.bottom;
  shiftThing(ge, t, dx, dy);
}

// Beside an axis running horizontally: under it (primary and floating) or over it.
void placeHorz(GE* ge, const ChartAxis* a, thing* t, int32_t x, int32_t y) {
  const Extent& e = t->extent;
  const int32_t gap = outward(a) + a->labelGap;
  const int32_t dy = a->position == 0 || a->position == 2 ? y + gap - e.top : y - gap - e.bottom;
  const int32_t dx = a->labelAlign == 2 ? x - e.right : a->labelAlign == 1 ? x - (e.left + e.right) / 2 : x - e.left;
  shiftThing(ge, t, dx, dy);
}

}  // namespace

// Without major ticks there is no label and no member; otherwise one member is appended even when
// the box is null. The text wraps at `labelWidth`, unlike the value labels of a horizontal axis.
void createMajVertTikLabel(GE* ge, Chart* c, ChartAxis* a, thing* group, int32_t x, int32_t y, double value) {
  if (a->majorTickStyle == 0) return;
  char text[1025];
  formatValue(ge, a, value, text, sizeof text);
  thing* t = textBox(ge, text, a->tickLabelAttr, a->labelWidth);
  if (t) placeVert(ge, a, t, x, y, normalSide(ge, c, a));
  appendMember(ge, group, t);
}

void createMajHorzTikLabel(GE* ge, Chart*, ChartAxis* a, thing* group, int32_t y, int32_t x, double value) {
  if (a->majorTickStyle == 0) return;
  char text[1025];
  formatValue(ge, a, value, text, sizeof text);
  thing* t = textBox(ge, text, a->tickLabelAttr, kUnwrapped);
  if (t) placeHorz(ge, a, t, x, y);
  appendMember(ge, group, t);
}

namespace {

const char* labelAt(const ChartAxis* a, int index) {
  return a->labels && index >= 0 && index < a->labelCount ? a->labels[index] : nullptr;
}
bool filteredOut(const ChartAxis* a, int index) {
  return a->labelFilter && a->labelFlags && index >= 0 && index < a->labelCount && a->labelFlags[index] == 0;
}

// The room along the axis of a category label: its slot, and with `extend` the
// slots next to it that show no label, on the side its alignment opens to.
int32_t labelRoom(const ChartAxis* a, int index, bool extend, bool emptyIsFree) {
  const double spacing = a->majorSpacing;
  int32_t room = int32_t(spacing);
  if (!extend) return room;
  // Slots past the last label are free. Empty texts are free only for horizontal axes, which pass
  // `emptyIsFree`.
  auto isFree = [&](int k) {
    const char* s = labelAt(a, k);
    return k >= a->labelCount || !s || (emptyIsFree && !s[0]) || filteredOut(a, k);
  };
  // Alignment 2 grows towards lower indexes, alignment 0 towards higher ones, each up to the first
  // slot that shows a label.
  if (a->labelAlign == 2) {
    for (int k = index - 1; k >= 0 && isFree(k); k--) room += int32_t(spacing);
  } else if (a->labelAlign == 0) {
    for (int k = index + 1; k < a->majorCount && isFree(k); k++) room += int32_t(spacing);
  } else {
    // A centred label grows by pairs: both neighbours at a distance must be free, and a side past
    // the axis end counts as free. Spacing 400 at index 2 with only slots 1 and 3 free gives 800.
    for (int step = 1;; step++) {
      const int before = index - step, after = index + step;
      // Past both ends each further pair would count as free, so the loop needs this exit.
      if (before < 0 && after >= a->majorCount) break;
      if (!(before < 0 || isFree(before)) || !(after >= a->majorCount || isFree(after))) break;
      room += int32_t(spacing);
    }
  }
  return room;
}

// A category label's box: the wrap width and room trade places for a label turned
// past 45 degrees.
thing* categoryBox(GE* ge, const ChartAxis* a, int index, int32_t wrap, int32_t room) {
  const char* text = labelAt(a, index);
  if (!text || !text[0] || filteredOut(a, index)) return nullptr;
  const int32_t angle = a->tickLabelAttr.w[TA_ANGLE];
  // The remainder by a half turn makes 270 degrees count like 90, while 180 counts as level.
  const bool steep = angle != 0 && std::abs(angle % 1800000) > 450000;
  return textBox(ge, text, a->tickLabelAttr, steep ? room : wrap);
}

}  // namespace

void createVertTikLabel(GE* ge, Chart* c, thing* group, ChartAxis* a, int32_t x, int32_t y, int index, int extend,
                        int otherSide) {
  thing* t = categoryBox(ge, a, index, a->labelWidth, labelRoom(a, index, extend != 0, false));
  if (t) placeVert(ge, a, t, x, y, normalSide(ge, c, a) != (otherSide != 0));
  appendMember(ge, group, t);
}

void createHorzTikLabel(GE* ge, thing* group, ChartAxis* a, int32_t x, int32_t y, int index, int extend) {
  const int32_t room = labelRoom(a, index, extend != 0, true);
  thing* t = categoryBox(ge, a, index, room, a->labelHeight);
  if (t) placeHorz(ge, a, t, x, y);
  appendMember(ge, group, t);
}

// Returns a box that is in no group yet, or null without a title. It is placed at the outer edge
// of the band kept for labels, `labelHeight` or `labelWidth` away from the axis, so those must be
// set before the call.
thing* createAxisLabel(GE* ge, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t width, int32_t height,
                       ChartAxis* a, int vertical) {
  const bool turned = a->titleAttr.w[TA_ANGLE] != 0;
  thing* t = textBox(ge, a->title, a->titleAttr, turned ? height : width);
  if (!t) return nullptr;
  const Extent e = t->extent;
  const bool p02 = a->position == 0 || a->position == 2;
  int32_t dx, dy;
  if (!vertical) {
    dx = a->titleAlign == 2 ? x1 - e.right : a->titleAlign == 1 ? int32_t((x0 + x1) / 2.0 - (e.left + e.right) / 2.0) : x0;
    dy = p02 ? y0 + a->labelHeight - e.bottom : y0 - a->labelHeight - e.top;
  } else {
    const int32_t centre = int32_t((y0 + y1) / 2.0 - (e.top + e.bottom) / 2.0);
    if (p02) {
      dx = x0 - a->labelWidth - e.left;
      dy = a->titleAlign == 2 ? y0 - e.top : a->titleAlign == 1 ? centre : y1 - e.bottom;
    } else {
      dx = x0 + a->labelWidth - e.right;
      dy = a->titleAlign == 2 ? y0 + (e.bottom - e.top) : a->titleAlign == 1 ? centre : y1;
    }
  }
  shiftThing(ge, t, dx, dy);
  return t;
}

namespace {

// A backbone as the builders walk it: from its start (the bottom end of a vertically
// running axis, the left end of a horizontally running one) to its end, with the
// tick offsets of its direction and the two groups being filled.
struct Track {
  GE* ge;
  Chart* c;
  ChartAxis* a;
  bool vertical;
  Point start, end;
  int32_t lo, hi;  // the running coordinate's range
  TickOffsets mj, mn;
  thing* ticks = nullptr;
  thing* labels = nullptr;
  // The depth axis: ticks drawn back from their anchor, labels on the other side.
  bool depth = false;

  int32_t run(Point p) const { return vertical ? p.y : p.x; }
  int32_t span() const { return hi - lo; }
  // Positions along the track: a distance from the start.
  int32_t from(double distance) const { return int32_t(vertical ? start.y - distance : start.x + distance); }
  Point at(int32_t r) const {
    return vertical ? Point{along(r, start.y, end.y, start.x, end.x), r}
                    : Point{r, along(r, start.x, end.x, start.y, end.y)};
  }
  void tick(const TickOffsets& o, int32_t r) {
    const Point pt = at(r);
    const int32_t s = depth ? -1 : 1;
    createTik(ge, a, ticks, pt.x + s * o.dx0, pt.y + s * o.dy0, pt.x + s * o.dx1, pt.y + s * o.dy1);
  }
  void valueLabel(int32_t r, double value) {
    const Point pt = at(r);
    if (vertical) createMajVertTikLabel(ge, c, a, labels, pt.x, pt.y, value);
    else createMajHorzTikLabel(ge, c, a, labels, pt.y, pt.x, value);
  }
  void slotLabel(int32_t r, int index) {
    const Point pt = at(r);
    if (vertical) createVertTikLabel(ge, c, labels, a, pt.x, pt.y, index, 1, depth ? 1 : 0);
    else createHorzTikLabel(ge, labels, a, pt.x, pt.y, index, 1);
  }
  // The capacities are first sizes only, since appendMember grows a full group. Without labels the
  // group stays null, so callers test `labels` before slotLabel.
  void groups(int tickRoom, int labelRoom, bool withLabels = true) {
    ticks = newGroup(ge, tickAttrOf(a), tickRoom);
    if (withLabels) labels = newGroup(ge, a->tickLabelAttr, labelRoom);
  }
};

// Accepts the backbone's points in either order. Rows 100 and 900 on a vertical axis give start
// 900, end 100, lo 100, hi 900. It overwrites the whole track, so `depth` must be set after it. On
// false the builders return without touching their outputs, which the caller must therefore have
// initialised.
bool openTrack(GE* ge, Chart* c, ChartAxis* a, thing* backbone, bool vertical, Track* t) {
  Point p, q;
  if (!backboneEnds(backbone, &p, &q)) return false;
  const bool pStarts = vertical ? p.y >= q.y : p.x <= q.x;
  *t = Track{ge, c, a, vertical, pStarts ? p : q, pStarts ? q : p, 0, 0, {}, {}};
  t->lo = std::min(t->run(p), t->run(q)), t->hi = std::max(t->run(p), t->run(q));
  if (vertical) get_v_tik_size(ge, c, a, 0, 0, &t->mj, &t->mn);
  else get_h_tik_size(ge, c, a, std::abs(q.y - p.y) + 1, std::abs(q.x - p.x) + 1, &t->mj, &t->mn);
  return true;
}

// The ticks and value labels along a backbone running vertically (values growing
// upwards from the bottom end, ticks after the first tick's offset) or horizontally
// (growing rightwards from the left end, the first tick at that end).
void valueTicks(GE* ge, Chart* c, ChartAxis* a, thing* backbone, bool vertical, thing** tickOut, thing** labelOut) {
  Track t;
  if (!openTrack(ge, c, a, backbone, vertical, &t)) return;
  // Must come before the groups are made: it fixes the counts that size them. The + 1 counts both
  // end mils.
  const double first = extractAxisTikInfo(ge, c, a, t.span() + 1.0);
  t.groups(a->minorCount + a->majorCount * (a->minorCount + 2) + 3, a->majorCount + 2);
  const int32_t lo = t.lo, hi = t.hi;
  const int32_t minorShift = vertical ? t.mn.dy0 : t.mn.dx1, majorShift = vertical ? t.mj.dy0 : t.mj.dx1;
  if (!vertical || lo != hi) {
    for (int i = 0; i < a->majorCount; i++) {
      // Worked out from i each time, so truncation to whole mils does not add up along the axis.
      const int32_t ri = vertical ? int32_t(t.start.y - a->firstTickOffset - i * a->majorSpacing)
                                  : int32_t(i * a->majorSpacing + t.start.x);
      if (a->minorTickStyle)
        for (int j = 0; j < a->minorCount; j++) {
          const int32_t step = int32_t(j * a->minorSpacing);
          const int32_t rm = vertical ? ri - step : ri + step;
          if (vertical ? rm < lo : rm > hi) break;
          const int32_t m = rm + minorShift;
          if (vertical ? lo < m && m < hi : m <= hi && ri + minorShift >= lo) t.tick(t.mn, rm);
        }
      // Reversal changes the values, not the positions: with first -8, step 4 and 5 intervals, the
      // labels run 12, 8, 4, 0, -4 and the closing one is -8.
      const double value = first + (a->reversed ? a->majorCount - i : i) * a->majorStep;
      const int32_t r = ri + majorShift;
      if (a->majorTickStyle && notAbove(value, a->max, a->majorStep) && lo <= r && r <= hi) {
        t.tick(t.mj, ri);
        t.valueLabel(ri, value);
      }
    }
    // The loop covers the interval starts; the last tick is drawn on the backbone's very end,
    // provided its value does not exceed `max`.
    const double closing = a->reversed ? first : first + a->majorCount * a->majorStep;
    if (a->majorTickStyle && notAbove(closing, a->max, a->majorStep)) {
      t.tick(t.mn, t.run(t.end));
      t.tick(t.mj, t.run(t.end));
      t.valueLabel(t.run(t.end), closing);
    }
  }
  finish(ge, t.ticks, t.labels, tickOut, labelOut);
}

// Slot axes. Cat: ticks at slot boundaries, labels at slot middles with the minor
// ticks. Pure category and strata: ticks and labels at the data positions.
enum class Slots { Cat, Pure, Strata };

void slotTicks(GE* ge, Chart* c, ChartAxis* a, thing* backbone, bool vertical, Slots kind, thing** tickOut,
               thing** labelOut) {
  Track t;
  if (!openTrack(ge, c, a, backbone, vertical, &t)) return;
  const int n = catAxisNGroups(ge, c);
  const double span = t.span();
  // Cat has a slot for each group and whole mils: span 1000 with 3 groups gives 333, and the
  // remainder stays before the closing tick.
  if (kind == Slots::Cat) {
    a->majorCount = n;
    a->majorSpacing = std::trunc(span / std::max(n, 1));
  } else if (vertical) {
    // Positions on the ticks need one interval fewer than groups; the floor of 1 keeps a single
    // group from dividing by zero.
    a->majorCount = n >= 2 ? n - 1 : 1;
    a->majorSpacing = std::trunc(span / a->majorCount);
  } else if (kind == Slots::Pure) {
    a->majorCount = n - 1;
    a->majorSpacing = span / std::max(n - 1, 1);
  } else {
    a->majorCount = n;
    a->majorSpacing = n > 1 ? (span + 1) / (n - 1) : span + 1;
  }
  a->minorCount = a->majorSpacing != 0 ? 2 : 0;
  a->minorSpacing = a->majorSpacing != 0 ? a->majorSpacing / 2 : 0;
  a->majorStep = a->minorStep = 0;
  const bool withLabels = a->labelCount > 0 && a->labels;
  const bool hStrata = kind == Slots::Strata && !vertical;
  t.groups(kind == Slots::Cat ? 2 * (n + 1) + 1 : 2 * n + 1, hStrata ? n + 2 : n, withLabels);
  // Maps a position to its label: with 4 groups reversed, position 0 shows label 3.
  auto shown = [&](int i) { return a->reversed ? n - 1 - i : i; };
  if (!vertical || t.lo != t.hi)
    for (int i = 0; i < n; i++) {
      const int32_t r = t.from(i * a->majorSpacing);
      const bool skipped = ch_skip_tik(ge, a, i) != 0;
      if (kind != Slots::Cat && a->majorTickStyle && !skipped) {
        t.tick(t.mj, r);
        if (t.labels && shown(i) < a->labelCount) t.slotLabel(r, shown(i));
      } else if (kind == Slots::Cat && a->majorTickStyle && !skipped) {
        t.tick(t.mj, r);
      }
      // For Cat this comes before the label at the slot's middle, so without a minor tick style no
      // category label is made.
      if (skipped || !a->minorTickStyle) continue;
      const int32_t rm = vertical ? int32_t(r - a->minorSpacing) : int32_t(r + a->minorSpacing);
      const bool inside = vertical ? t.lo < rm : hStrata ? t.lo <= rm && rm <= t.hi : rm < t.hi;
      if (!inside) continue;
      t.tick(t.mn, rm);
      if (kind == Slots::Cat && t.labels && shown(i) < a->labelCount) t.slotLabel(rm, shown(i));
    }
  // Rounded spacings can stop short of the end, so the closing tick is drawn there directly.
  if (!hStrata && a->majorTickStyle) t.tick(t.mj, t.run(t.end));
  finish(ge, t.ticks, t.labels, tickOut, labelOut);
}

// A histogram's bars along the axis, each as wide as its share of the bars' values.
void histogramTicks(GE* ge, Chart* c, ChartAxis* a, thing* backbone, bool vertical, thing** tickOut,
                    thing** labelOut) {
  if (c->groupCount <= 0 || !c->groups) {
    *tickOut = *labelOut = nullptr;
    return;
  }
  // A bar is a series of type 2 whose first point, with type 4 replaced by the chart's
  // `nullFormat`, has type 0 and a value other than 0. The counting and the drawing loop must use
  // the same test, or the shares would not add up.
  auto isBar = [c](const ChartGroup& g) {
    if (g.seriesType != 2 || !g.data || g.dataCount <= 0) return false;
    const unsigned type = g.data[0].pointType == 4 ? c->nullFormat : g.data[0].pointType;
    return type == 0 && g.data[0].x[0] != 0;
  };
  int bars = 0;
  double total = 0;
  for (int i = 0; i < c->groupCount; i++)
    if (isBar(c->groups[i])) bars++, total += std::fabs(c->groups[i].data[0].x[0]);
  Track t;
  if (!openTrack(ge, c, a, backbone, vertical, &t)) return;
  t.groups(2 * bars + 1, bars);
  // Each bar weighs 100 parts and a gap of `barGap` parts stands at both ends. Four bars, gap 50
  // and length 1000 make 500 parts: 800 mils for bars and 100 at each end. A bar of value 2 in a
  // total of 8 then takes 200.
  const double length = t.span(), gap = c->barGap, parts = 100.0 * bars + 2 * gap;
  const double share = parts != 0 ? 100.0 * bars * length / parts : 0, end = parts != 0 ? gap * length / parts : 0;
  int32_t boundary = t.from(end);
  t.tick(t.mj, boundary);
  double sum = end;
  for (int i = 0; i < c->groupCount; i++) {
    const ChartGroup& g = c->groups[i];
    if (!isBar(g)) continue;
    const double w = total != 0 ? std::fabs(g.data[0].x[0]) * share / total : 0;
    const int32_t half = int32_t(std::floor(w / 2));
    const int32_t middle = vertical ? boundary - half : boundary + half;
    if (i < a->labelCount && a->labels && a->labels[i] && t.lo <= middle && middle <= t.hi) t.slotLabel(middle, i);
    sum += w;
    // Taken from the running sum, not from the last boundary, so truncation does not pile up.
    boundary = t.from(sum);
    if (t.lo <= boundary && boundary <= t.hi) t.tick(t.mj, boundary);
  }
  finish(ge, t.ticks, t.labels, tickOut, labelOut);
}

// The mantissa of a value in its decade as a whole digit 1 to 10, and the part of
// the decade below it.
int leadingDigit(double v, double decade) { return int(std::clamp(std::floor(v / decade), 1.0, 10.0)); }
double digitPart(int digit) { return digit == 1 ? 0 : std::log10(double(digit)); }
double decadeOf(double v) { return std::pow(10.0, std::floor(std::log10(v))); }

// The range taken out to whole decades; marked automatic again unless on the depth axis.
void roundToDecades(ChartAxis* a, bool mark) {
  if (!(a->min > 0) || !(a->max > 0)) return;
  // The minimum goes down to its decade and the maximum up to the next: 35 to 350 becomes 10 to
  // 1000, while an exact power of ten stays.
  const double lo = decadeOf(a->min), hi = decadeOf(a->max);
  if (a->min != lo) a->min = lo, a->autoMin = a->autoMin || mark;
  if (a->max != hi) a->max = hi * 10, a->autoMax = a->autoMax || mark;
}

void logTicks(GE* ge, Chart* c, ChartAxis* a, thing* backbone, bool vertical, thing** tickOut, thing** labelOut,
              bool depth) {
  // Comes first because the decades, the spacing and the end labels are read from the rounded
  // range.
  roundToDecades(a, !depth);
  Track t;
  if (!openTrack(ge, c, a, backbone, vertical, &t)) return;
  t.depth = depth;
  int n;
  double s;
  extractLogAxisTikInfo(ge, c, a, t.span() + 1.0, &n, &s);
  // Here `majorStep` is a factor between labels, not a difference.
  a->majorCount = n, a->majorSpacing = s, a->majorStep = 10.0, a->minorCount = 10;
  a->minorSpacing = a->minorStep = 0;
  t.groups(a->majorCount * (a->minorCount + 1) + a->minorCount + 3 + a->majorCount, a->majorCount + 2);
  const double lo = decadeOf(a->min);
  const int j = leadingDigit(a->min, lo);
  // Values grow up a vertical axis and rightwards on a horizontal one, the other way
  // when reversed; the minimum's end is the origin of the walk either way.
  const int dir = vertical != (a->reversed && !depth) ? -1 : 1;
  const int32_t origin = dir < 0 ? t.hi : t.lo, far = dir < 0 ? t.lo : t.hi;
  // Position of the minimum's decade, which lies before the origin when the leading digit is above
  // 1, so that decade d starts at d * s from here.
  const int32_t start = int32_t(origin - dir * s * digitPart(j));
  const int32_t nudge = vertical ? 1 : -1;  // the position of a tick inside a decade
  const bool walk = t.span() != 0;
  if (walk && a->minorTickStyle) {
    double upper = lo;
    for (int d = 0; d < a->majorCount; d++) {
      upper = lo * std::pow(10.0, d + 1);
      // k is the digit inside the decade: 2 lies at 0.301 of the spacing, 5 at 0.699. The first
      // decade begins at the minimum's own digit.
      for (int k = d == 0 ? j : 1; k <= 9; k++) {
        const int32_t p = int32_t(start + dir * (d + std::log10(double(k))) * s + nudge);
        if (dir < 0 ? p > t.hi : p < t.lo) continue;
        if (dir < 0 ? p < t.lo : p > t.hi) break;
        t.tick(t.mn, p);
      }
      if (!(upper < a->max)) break;
    }
    if (upper < a->max) t.tick(t.mn, far);
  }
  const bool majors = a->majorTickStyle != 0;
  if (majors) t.tick(t.mj, origin);
  // Needs no style test, since the label builders do nothing without major ticks.
  t.valueLabel(origin, a->min);
  // Only the decades between the ends: 100 to 100000 gives 3 decades, labels 1000 and 10000 here,
  // and the ends outside the loop.
  for (int i = 1; walk && i < a->majorCount; i++) {
    const int32_t p = int32_t(start + dir * i * s);
    if (majors) t.tick(t.mj, p);
    t.valueLabel(p, lo * std::pow(a->majorStep, i));
  }
  if (majors) t.tick(t.mj, far);
  t.valueLabel(far, a->max);
  finish(ge, t.ticks, t.labels, tickOut, labelOut);
}

}  // namespace

// Finds the length of one full decade when the first and last may be cut. With an automatic count,
// 20 to 3000 touches three decades; 0.301 is missing below and 0.523 above, leaving 2.176, so a
// length of 2176 gives 1000 a decade. Both ends must be above 0.
void extractLogAxisTikInfo(GE*, Chart*, ChartAxis* a, double length, int* decades, double* spacing) {
  const double lo = decadeOf(a->min), hi = decadeOf(a->max);
  const double span = std::log10(hi) - std::log10(lo);
  int n = a->autoMajor ? int(std::trunc(span + 0.5)) : a->majorCount;
  n = std::min(n, int(std::trunc(span + 0.5)));
  const int k = leadingDigit(a->max, hi);
  const double fmax = k == 1 ? 0 : 1 - std::log10(double(k));
  if (fmax != 0) n++;
  const double fmin = digitPart(leadingDigit(a->min, lo));
  if (n < 1) n = 1;
  *decades = n;
  *spacing = length * (n / (n - fmin - fmax)) / n;
}

namespace {

// Rows of the depth axis between ticks, every row boundary ticked, row i labelled i.
void depthRows(GE* ge, Chart* c, ChartAxis* a, thing* line, int n, thing** tickOut, thing** labelOut) {
  Track t;
  if (!openTrack(ge, c, a, line, true, &t)) return;
  t.depth = true;
  a->majorCount = n;
  a->majorSpacing = std::trunc(t.span() / std::max(n, 1));
  a->minorCount = a->majorSpacing != 0 ? 2 : 0;
  a->minorSpacing = a->majorSpacing != 0 ? a->majorSpacing / 2 : 0;
  a->majorStep = a->minorStep = 0;
  t.groups(2 * (n + 1) + 1, n, a->labelCount > 0 && a->labels);
  if (t.lo != t.hi)
    for (int i = 0; i < n; i++) {
      const int32_t r = t.from(i * a->majorSpacing);
      if (a->majorTickStyle) t.tick(t.mj, r);
      // Skipping a row, or having no minor tick style, also leaves out its label, as the label
      // belongs to the middle tick.
      if (ch_skip_tik(ge, a, i) || !a->minorTickStyle) continue;
      const int32_t rm = int32_t(r - a->minorSpacing);
      if (!(t.lo < rm)) continue;
      t.tick(t.mn, rm);
      if (t.labels && i < a->labelCount) t.slotLabel(rm, i);
    }
  if (a->majorTickStyle) t.tick(t.mj, t.run(t.end));
  finish(ge, t.ticks, t.labels, tickOut, labelOut);
}

void zCat(GE* ge, Chart* c, ChartAxis* a, thing* line, thing** ticks, thing** labels) {
  depthRows(ge, c, a, line, z_cat_group_count(ge, c), ticks, labels);
}
void zHisto(GE* ge, Chart* c, ChartAxis* a, thing* line, thing** ticks, thing** labels) {
  depthRows(ge, c, a, line, catAxisNGroups(ge, c), ticks, labels);
}

// Rows on the ticks, their labels between them.
void zStrata(GE* ge, Chart* c, ChartAxis* a, thing* line, thing** tickOut, thing** labelOut) {
  Track t;
  if (!openTrack(ge, c, a, line, true, &t)) return;
  t.depth = true;
  const int n = z_cat_group_count(ge, c);
  const double L = t.span() + 1.0;
  // Rows lie on the ticks, so n rows have n - 1 intervals; span 999 with 5 rows gives 250. One row
  // takes the whole length.
  a->majorSpacing = n > 1 ? L / (n - 1) : L;
  a->majorCount = n;
  a->minorCount = a->majorSpacing != 0 ? 2 : 0;
  a->minorSpacing = a->majorSpacing != 0 ? a->majorSpacing / 2 : 0;
  a->majorStep = a->minorStep = 0;
  t.groups(2 * n + 1, n + 2, a->labelCount > 0 && a->labels);
  const int32_t bottom = t.start.y, top = t.end.y;
  t.tick(t.mj, bottom);
  if (t.lo != t.hi)
    for (int i = 1; i < n; i++) {
      // The last row lies on the top end, which the spacing of a length one longer
      // than the line would put a mil beyond it.
      const int32_t y = i == n - 1 ? top : int32_t(bottom - i * a->majorSpacing);
      if (a->majorTickStyle && top <= y && y <= bottom) t.tick(t.mj, y);
      if (ch_skip_tik(ge, a, i - 1) || !a->minorTickStyle) continue;
      // Middle between rows i - 1 and i, which carries the label of the lower row: with spacing
      // 250, label 0 stands 125 above the bottom.
      const int32_t ym = int32_t(bottom - i * a->majorSpacing + a->minorSpacing);
      if (top > ym || ym > bottom) continue;
      t.tick(t.mn, ym);
      if (t.labels && i - 1 < a->labelCount) t.slotLabel(ym, i - 1);
    }
  finish(ge, t.ticks, t.labels, tickOut, labelOut);
}

// Values up the depth axis from its bottom end, never reversed.
void zValue(GE* ge, Chart* c, ChartAxis* a, thing* line, thing** tickOut, thing** labelOut) {
  Track t;
  if (!openTrack(ge, c, a, line, true, &t)) return;
  t.depth = true;
  // Same preparation as valueTicks, but `reversed` is not consulted and minor ticks are tested
  // against the top end only.
  const double first = extractAxisTikInfo(ge, c, a, t.span() + 1.0);
  t.groups(a->minorCount + a->majorCount * (a->minorCount + 2) + 3, a->majorCount + 2);
  const int32_t bottom = t.start.y, top = t.end.y;
  if (t.lo != t.hi)
    for (int i = 0; i < a->majorCount; i++) {
      const int32_t ri = int32_t(bottom - a->firstTickOffset - i * a->majorSpacing);
      if (a->minorTickStyle)
        for (int j = 0; j < a->minorCount; j++) {
          const int32_t ym = ri - int32_t(j * a->minorSpacing);
          if (ym < top) break;
          t.tick(t.mn, ym);
        }
      const double value = first + i * a->majorStep;
      if (a->majorTickStyle && notAbove(value, a->max, a->majorStep)) {
        t.tick(t.mj, ri);
        t.valueLabel(ri, value);
      }
    }
  const double closing = first + a->majorCount * a->majorStep;
  if (a->majorTickStyle && notAbove(closing, a->max, a->majorStep)) {
    t.tick(t.mn, top);
    t.tick(t.mj, top);
    t.valueLabel(top, closing);
  }
  finish(ge, t.ticks, t.labels, tickOut, labelOut);
}

// The last argument keeps the rounded ends from being marked automatic, ignores `reversed` and
// moves slot labels and ticks as on the other depth axes.
void zLog(GE* ge, Chart* c, ChartAxis* a, thing* line, thing** ticks, thing** labels) {
  logTicks(ge, c, a, line, true, ticks, labels, true);
}

void flatLog(GE* ge, Chart* c, ChartAxis* a, thing* backbone, bool vertical, thing** ticks, thing** labels) {
  logTicks(ge, c, a, backbone, vertical, ticks, labels, false);
}

template <Slots K>
void slotFamily(GE* ge, Chart* c, ChartAxis* a, thing* backbone, bool vertical, thing** ticks, thing** labels) {
  slotTicks(ge, c, a, backbone, vertical, K, ticks, labels);
}

// A builder of the contract from a family's builder and the direction it runs in.
template <void (*Family)(GE*, Chart*, ChartAxis*, thing*, bool, thing**, thing**), bool Vertical>
void entry(GE* ge, Chart* c, ChartAxis* a, int, thing* backbone, thing** ticks, thing** labels) {
  // The direction is fixed at compile time and the int parameter is ignored, so each builder below
  // is a plain function of the shared signature.
  Family(ge, c, a, backbone, Vertical, ticks, labels);
}

}  // namespace

const TickBuilder v_val_tiks = entry<valueTicks, true>, h_val_tiks = entry<valueTicks, false>;
const TickBuilder v_cat_tiks = entry<slotFamily<Slots::Cat>, true>, h_cat_tiks = entry<slotFamily<Slots::Cat>, false>;
const TickBuilder v_pure_cat_tiks = entry<slotFamily<Slots::Pure>, true>,
                  h_pure_cat_tiks = entry<slotFamily<Slots::Pure>, false>;
const TickBuilder v_str_tiks = entry<slotFamily<Slots::Strata>, true>,
                  h_str_tiks = entry<slotFamily<Slots::Strata>, false>;
const TickBuilder v_hst_tiks = entry<histogramTicks, true>, h_hst_tiks = entry<histogramTicks, false>;
const TickBuilder v_log_tiks = entry<flatLog, true>, h_log_tiks = entry<flatLog, false>;

namespace {

// A depth builder of the contract: the label group is its result too.
template <void (*Build)(GE*, Chart*, ChartAxis*, thing*, thing**, thing**)>
thing* depthEntry(GE* ge, Chart* c, ChartAxis* a, thing* line, thing** ticks, thing** labels) {
  // `Build` may return without writing when the line has fewer than two points, so `labels` must
  // point to an initialised value.
  Build(ge, c, a, line, ticks, labels);
  return *labels;
}

}  // namespace

thing* z_cat_tiks(GE* ge, Chart* c, ChartAxis* a, thing* l, thing** t, thing** s) { return depthEntry<zCat>(ge, c, a, l, t, s); }
thing* z_hst_tiks(GE* ge, Chart* c, ChartAxis* a, thing* l, thing** t, thing** s) { return depthEntry<zHisto>(ge, c, a, l, t, s); }
thing* z_str_tiks(GE* ge, Chart* c, ChartAxis* a, thing* l, thing** t, thing** s) { return depthEntry<zStrata>(ge, c, a, l, t, s); }
thing* z_val_tiks(GE* ge, Chart* c, ChartAxis* a, thing* l, thing** t, thing** s) { return depthEntry<zValue>(ge, c, a, l, t, s); }
thing* z_log_tiks(GE* ge, Chart* c, ChartAxis* a, thing* l, thing** t, thing** s) { return depthEntry<zLog>(ge, c, a, l, t, s); }
