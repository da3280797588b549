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

int32_t outward(const ChartAxis* a) {
  int32_t o = a->majorTickStyle >= 2 ? a->majorTickLength : 0;
  if (a->minorTickStyle >= 2 && a->minorTickLength > o) o = a->minorTickLength;
  return o;
}

const ThingAttr& tickAttrOf(const ChartAxis* a) { return a->tickUsesTickAttr ? a->tickAttr : a->lineAttr; }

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

double extractAxisTikInfo(GE*, Chart*, ChartAxis* a, double length) {
  const double oldBase = a->base;
  const bool moved = a->max < a->base || a->min > a->base;
  if (moved) a->base = a->min;
  const double range = a->max - a->min, above = a->max - a->base, below = a->base - a->min;
  double fraction = 1.0, first = a->min, step = 0;
  const int wished = int(std::trunc(length / kMajorMils));
  bool counted = false;  // ticks counted from the base
  double nb = 0, na = 0;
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
      nb = std::ceil(n * below / range), na = std::ceil(n * above / range);
      step = rawStep();
      counted = true;
    }
  } else if (!(range > 0) || wished == 0) {
    degenerate();
  } else if (length / range >= kMajorMils && range > 1) {
    a->majorCount = int32_t(std::trunc(range));
    step = range / a->majorCount;
    first = a->min;
  } else {
    nb = std::ceil(wished * below / range), na = std::ceil(wished * above / range);
    const double raw = rawStep();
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
    first = a->base - nb * step;
    while (first < a->min && nb > 0) first = a->base - --nb * step;
    if (first > a->min) first = a->base - ++nb * step;
    if (a->autoMin) a->min = first;
    double last = a->base + na * step;
    while (last > a->max && na > 0) last = a->base + --na * step;
    if (last < a->max) last = a->base + ++na * step;
    if (a->autoMax) a->max = last;
    a->majorCount = int32_t(nb + na);
    if (a->max != a->min) fraction = (last - first) / (a->max - a->min);
  } else if (counted) {
    degenerate();
  }
  a->majorStep = step;
  a->majorSpacing = a->majorCount ? length * fraction / a->majorCount : 0;
  a->firstTickOffset = step != 0 ? a->majorSpacing * (first - a->min) / step : 0;
  a->minorStep = 0;
  if (a->autoMinor) a->minorCount = int32_t(std::trunc(a->majorSpacing / kMinorMils));
  a->minorSpacing = a->minorCount ? a->majorSpacing / a->minorCount : 0;
  if (!a->autoBase && moved) a->base = oldBase;
  return first;
}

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
  if (x0 == x1 && y0 == y1) return;
  const Point pts[2] = {{x0, y0}, {x1, y1}};
  if (thing* t = pathThing(ge, LINE, tickAttrOf(a), pts, 2)) appendMember(ge, group, t);
}

void createMajVertTikLabel(GE* ge, Chart* c, ChartAxis* a, thing* group, int32_t x, int32_t y, double value) {
  if (a->majorTickStyle == 0) return;
  char text[1025];
  formatValue(ge, a, value, text, sizeof text);
  thing* t = textBox(ge, text, a->tickLabelAttr, a->labelWidth);
  if (t) {
    const Extent& e = t->extent;
    const int32_t gap = outward(a) + a->labelGap;
    const int32_t dx = normalSide(ge, c, a) ? x - gap - e.right : x + gap - e.left;
    const int32_t dy = a->labelAlign == 2 ? y - e.top : a->labelAlign == 1 ? y - (e.top + e.bottom) / 2 : y - e.bottom;
    shiftThing(ge, t, dx, dy);
  }
  appendMember(ge, group, t);
}

void createMajHorzTikLabel(GE* ge, Chart*, ChartAxis* a, thing* group, int32_t y, int32_t x, double value) {
  if (a->majorTickStyle == 0) return;
  char text[1025];
  formatValue(ge, a, value, text, sizeof text);
  thing* t = textBox(ge, text, a->tickLabelAttr, kUnwrapped);
  if (t) {
    const Extent& e = t->extent;
    const int32_t gap = outward(a) + a->labelGap;
    const int32_t dy = a->position == 0 || a->position == 2 ? y + gap - e.top : y - gap - e.bottom;
    const int32_t dx = a->labelAlign == 2 ? x - e.right : a->labelAlign == 1 ? x - (e.left + e.right) / 2 : x - e.left;
    shiftThing(ge, t, dx, dy);
  }
  appendMember(ge, group, t);
}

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

// The ticks and value labels along a backbone running vertically (values growing
// upwards from the bottom end, ticks after the first tick's offset) or horizontally
// (growing rightwards from the left end, the first tick at that end).
void valueTicks(GE* ge, Chart* c, ChartAxis* a, thing* backbone, bool vertical, thing** tickOut, thing** labelOut) {
  Point p, q;
  if (!backboneEnds(backbone, &p, &q)) return;
  auto run = [vertical](Point pt) { return vertical ? pt.y : pt.x; };
  const double first = extractAxisTikInfo(ge, c, a, std::abs(run(q) - run(p)) + 1.0);
  const bool pStarts = vertical ? p.y >= q.y : p.x <= q.x;
  const Point start = pStarts ? p : q, end = pStarts ? q : p;
  const int32_t lo = std::min(run(start), run(end)), hi = std::max(run(start), run(end));
  TickOffsets mj, mn;
  if (vertical) get_v_tik_size(ge, c, a, 0, 0, &mj, &mn);
  else get_h_tik_size(ge, c, a, std::abs(q.y - p.y) + 1, std::abs(q.x - p.x) + 1, &mj, &mn);
  thing* ticks = newGroup(ge, tickAttrOf(a), a->minorCount + a->majorCount * (a->minorCount + 2) + 3);
  thing* labels = newGroup(ge, a->tickLabelAttr, a->majorCount + 2);
  auto at = [&](int32_t r) {
    return vertical ? Point{along(r, start.y, end.y, start.x, end.x), r}
                    : Point{r, along(r, start.x, end.x, start.y, end.y)};
  };
  auto tick = [&](const TickOffsets& o, int32_t r) {
    const Point pt = at(r);
    createTik(ge, a, ticks, pt.x + o.dx0, pt.y + o.dy0, pt.x + o.dx1, pt.y + o.dy1);
  };
  auto label = [&](int32_t r, double value) {
    const Point pt = at(r);
    if (vertical) createMajVertTikLabel(ge, c, a, labels, pt.x, pt.y, value);
    else createMajHorzTikLabel(ge, c, a, labels, pt.y, pt.x, value);
  };
  const int32_t minorShift = vertical ? mn.dy0 : mn.dx1, majorShift = vertical ? mj.dy0 : mj.dx1;
  if (!vertical || lo != hi) {
    for (int i = 0; i < a->majorCount; i++) {
      const int32_t ri = vertical ? int32_t(start.y - a->firstTickOffset - i * a->majorSpacing)
                                  : int32_t(i * a->majorSpacing + start.x);
      if (a->minorTickStyle)
        for (int j = 0; j < a->minorCount; j++) {
          const int32_t step = int32_t(j * a->minorSpacing);
          const int32_t rm = vertical ? ri - step : ri + step;
          if (vertical ? rm < lo : rm > hi) break;
          const int32_t m = rm + minorShift;
          if (vertical ? lo < m && m < hi : m <= hi && ri + minorShift >= lo) tick(mn, rm);
        }
      const double value = first + (a->reversed ? a->majorCount - i : i) * a->majorStep;
      const int32_t r = ri + majorShift;
      if (a->majorTickStyle && notAbove(value, a->max, a->majorStep) && lo <= r && r <= hi) {
        tick(mj, ri);
        label(ri, value);
      }
    }
    const double closing = a->reversed ? first : first + a->majorCount * a->majorStep;
    if (a->majorTickStyle && notAbove(closing, a->max, a->majorStep)) {
      tick(mn, run(end));
      tick(mj, run(end));
      label(run(end), closing);
    }
  }
  finish(ge, ticks, labels, tickOut, labelOut);
}

}  // namespace

void v_val_tiks(GE* ge, Chart* c, ChartAxis* a, int, thing* backbone, thing** tickOut, thing** labelOut) {
  valueTicks(ge, c, a, backbone, true, tickOut, labelOut);
}

void h_val_tiks(GE* ge, Chart* c, ChartAxis* a, int, thing* backbone, thing** tickOut, thing** labelOut) {
  valueTicks(ge, c, a, backbone, false, tickOut, labelOut);
}
