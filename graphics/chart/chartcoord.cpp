// Axis values to page positions inside the plot body, value-sized extents to page
// lengths, the bars of a histogram, and the body shrunk for axis labels.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "chart.h"
#include "chartdims.h"
#include "gedoc.h"

using namespace chartdims;

namespace {

constexpr unsigned kCategory = 0, kValue = 1, kLog = 2, kHistogram = 3, kStrataTicks = 4, kIllegalLog = 5,
                   kCentCategory = 6, kNoScale = 7;
constexpr int kBarSeries = 2, kBubbleSeries = 5;

// The page span of an axis: its ends and whether values grow towards the high end.
struct Span {
  double lo, hi;
  bool forward;
};

Span spanOf(const Chart* c, int dimension) {
  const int32_t* b = c->body;
  if (dimension == 2) return {0, double(c->bodyDepth), false};
  const bool across = (dimension == 1) == bool(c->horizontal);  // runs left to right
  return across ? Span{double(b[0]), double(b[2]), true} : Span{double(b[1]), double(b[3]), false};
}

// Truncated towards zero; a position beyond the 32-bit range saturates at the end it
// lies towards, so that a far-out value still clamps to the nearer body edge.
int32_t truncated(double v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (!(v >= INT32_MIN)) return INT32_MIN;
  return int32_t(v);
}

int32_t clampTo(const Span& s, int32_t p) {
  if (p < s.lo) return int32_t(s.lo);
  if (p > s.hi) return int32_t(s.hi);
  return p;
}

// The same as clampTo(truncated(v)) with whole ends, clamped before it is truncated:
// a value not reaching the low end (or no number) gives the low end.
int32_t placed(const Span& s, double v) {
  if (!(v >= s.lo)) return int32_t(s.lo);
  return int32_t(v > s.hi ? s.hi : v);
}

// Clamped into the body, or (for lines, which their clip cuts) as far out as the
// value lies, saturated at the 32-bit range, with 0 for an empty linear range.
int32_t coord(const Chart* c, int dimension, const ChartAxis& a, int flag, double v, bool reversed,
              bool clamp = true) {
  Span s = spanOf(c, dimension);
  if (reversed) s.forward = !s.forward;
  const double n = s.hi - s.lo + 1;
  auto place = [&](double d) {
    const double p = s.forward ? s.lo + d : s.hi - d;
    return clamp ? placed(s, p) : toCoord(p);
  };
  unsigned scale = a.scale;
  if (reversed && scale == kCentCategory) scale = kStrataTicks;
  switch (scale) {
    case kValue:
    case kIllegalLog:
      if (a.max == a.min) return clamp ? clampTo(s, 0) : 0;
      return place(n * (v - a.min) / (a.max - a.min));
    case kLog: {
      const double divisor = std::log(a.max) - std::log(a.min);
      if (a.min == 0 || a.max == 0 || divisor == 0 || v <= 0) return clampTo(s, truncated(s.forward ? s.lo : s.hi));
      return place(n * (std::log(v) - std::log(a.min)) / divisor);
    }
    case kStrataTicks: {
      const double w = c->threeD ? (a.majorCount < 2 ? 0 : n / (a.majorCount - 1)) : a.majorSpacing;
      return place(v * w);
    }
    default: {
      const double w = c->threeD ? (a.majorCount < 1 ? 0 : n / a.majorCount) : a.majorSpacing;
      return place((flag ? v : v + 0.5) * w);
    }
  }
}

[[gnu::always_inline]] inline const ChartAxis* axisAt(Chart* c, int dimension, int index) {
  if (index < 0 || index >= countOf(c, dimension) || !axesOf(c, dimension)) return nullptr;
  return &axesOf(c, dimension)[index];
}

// A histogram bar's weight: the first x value of its first point, when plotted.
double barWeight(const Chart* c, const ChartGroup& g) {
  if (g.seriesType != kBarSeries || g.dataCount < 1 || g.data[0].xCount < 1) return 0;
  const ChartDatum& p = g.data[0];
  const unsigned type = p.pointType == 4 ? c->nullFormat : p.pointType;
  return type == 0 ? p.x[0] : 0;
}

}  // namespace

int32_t ch_get_coord_for_line(GE*, Chart* chart, int dimension, int axis, double value, int onBoundary) {
  const ChartAxis* a = axisAt(chart, dimension, axis);
  return a ? coord(chart, dimension, *a, onBoundary, value, a->reversed, false) : 0;
}

int32_t ch_get_coord_reg(GE*, Chart* chart, int dimension, int axis, int flag, double value) {
  const ChartAxis* a = axisAt(chart, dimension, axis);
  return a ? coord(chart, dimension, *a, flag, value, false) : 0;
}

int32_t ch_get_coord_inv(GE*, Chart* chart, int dimension, int axis, int flag, double value) {
  const ChartAxis* a = axisAt(chart, dimension, axis);
  return a ? coord(chart, dimension, *a, flag, value, true) : 0;
}

int32_t ch_get_coord_other(GE*, Chart* chart, int dimension, int axis, int flag, double value) {
  const ChartAxis* a = axisAt(chart, dimension, axis);
  return a ? coord(chart, dimension, *a, flag, value, a->reversed) : 0;
}

int32_t getSizeFromAxisVal(GE*, Chart* chart, int dimension, int axis, double value, int32_t* size, int series) {
  const ChartAxis* a = axisAt(chart, dimension, axis);
  if (!a) return 0;
  const int32_t* b = chart->body;
  const double width = b[2] - b[0] + 1, height = b[3] - b[1] + 1;
  double reference;
  if (series >= 0 && series < chart->groupCount && chart->groups[series].seriesType == kBubbleSeries)
    reference = a->majorSpacing;
  else if (dimension == 2)
    reference = chart->bodyDepth + 1;
  else
    reference = (dimension == 1) == bool(chart->horizontal) ? width : height;
  double d;
  switch (a->scale) {
    case kCategory: d = (value + 0.5) * a->majorSpacing; break;
    case kStrataTicks: d = value * a->majorSpacing; break;
    case kHistogram:
    case kNoScale: return int32_t(a->scale);
    case kLog: {
      // A range without a positive extent has no length to share out.
      const double divisor = a->min > 0 && a->max > 0 ? std::log(a->max) - std::log(a->min) : 0;
      d = divisor != 0 && value > 0 ? std::log(value) * reference / divisor : 0;
      break;
    }
    default: d = a->max != a->min ? value * reference / (a->max - a->min) : 0;
  }
  *size = truncated(d);
  return *size;
}

void ch_get_histo_info(GE*, Chart* chart, int bar, int32_t* position, int32_t* width) {
  const int32_t* b = chart->body;
  const bool horizontal = chart->horizontal;
  const double n = horizontal ? b[3] - b[1] + 1 : b[2] - b[0] + 1;
  if (!chart->xAxes || chart->xAxisCount < 1 || chart->xAxes[0].scale != kHistogram) {
    *position = horizontal ? b[1] : b[0];
    *width = int32_t(n);
    return;
  }
  int count = 0;
  double sum = 0;
  for (int i = 0; i < chart->groupCount; i++) {
    const double w = barWeight(chart, chart->groups[i]);
    if (w != 0) count++, sum += std::fabs(w);
  }
  const double gap = chart->barGap, o = 100.0 * count, t = o + 2 * gap;
  const double share = t != 0 ? o * n / t : 0;
  auto widthOf = [&](double w) { return sum != 0 ? int32_t(share * std::fabs(w) / sum) : 0; };
  double at = horizontal ? std::trunc(b[3] - gap * n / t) : std::trunc(b[0] + gap * n / t);
  *width = 0;
  // Vertical bars give every bar series an index; horizontal ones only the counted bars.
  int index = 0;
  bool found = false;
  for (int i = 0; i < chart->groupCount && !found; i++) {
    const ChartGroup& g = chart->groups[i];
    if (g.seriesType != kBarSeries) continue;
    const double w = barWeight(chart, g);
    if (horizontal && w == 0) continue;
    if (index++ == bar) {
      *width = w != 0 ? widthOf(w) : 0;
      found = true;
    } else if (w != 0) {
      at = std::trunc(horizontal ? at - widthOf(w) : at + widthOf(w));
    }
  }
  const double lo = horizontal ? b[1] : b[0], hi = horizontal ? b[3] : b[2];
  if (at < lo || at > hi) {
    at = at < lo ? lo : hi;
    *width = 0;
  }
  *position = int32_t(at);
}

int ch_left_view(GE*, const Chart* chart) { return chart->threeD && chart->rotation > 0; }

void adjustBodyWidth(GE* ge, Chart* chart) {
  if (chart->kind == 0) return;
  const int vertical = chart->horizontal ? 0 : 1;
  const bool left = chart->threeD && ch_left_view(ge, chart);
  for (int i = 0; i < countOf(chart, vertical); i++) {
    const ChartAxis& a = axesOf(chart, vertical)[i];
    if (a.noRoom) continue;
    if ((a.position == 1) != left) chart->body[2] -= a.labelWidth;
    else chart->body[0] += a.labelWidth;
  }
  if (!chart->threeD) return;
  for (int i = 0; i < chart->zAxisCount && chart->zAxes; i++) {
    const ChartAxis& a = chart->zAxes[i];
    if (a.noRoom) continue;
    if (left) chart->body[0] += a.labelWidth;
    else chart->body[2] -= a.labelWidth;
  }
}

void adjustBodyHeight(GE* ge, Chart* chart) {
  if (chart->kind != 0) {
    const int across = chart->horizontal ? 1 : 0;
    for (int i = 0; i < countOf(chart, across); i++) {
      const ChartAxis& a = axesOf(chart, across)[i];
      if (a.noRoom) continue;
      if (a.position == 1) chart->body[1] += a.labelHeight;
      else chart->body[3] -= a.labelHeight;
    }
  }
  adjustHeightForTitles(ge, chart);
}

namespace {

bool present(const char* s) { return s && s[0]; }
int32_t unitOf(const ThingAttr& a) { return a.w[TA_SIZE] / 1440; }

// A title, subtitle or footer thing already made into the group thing being built;
// without one a text takes the room its size asks for.
const thing* titlePart(GE* ge, Chart* c, int code) {
  const GroupData* g = geMembers(c->groupThing);
  const int at = ch_new_pos(ge, c, code, 0);
  return g && at >= 0 && at < g->count ? g->members[at] : nullptr;
}
int32_t heightOf(const thing* t) { return t->extent.bottom - t->extent.top; }

// Moves inner top down by a step, or leaves it where it was when it would meet the
// bottom.
void lowerTop(Chart* c, int32_t step) {
  const int32_t kept = c->inner[1];
  c->inner[1] += step;
  if (c->inner[1] >= c->inner[3]) c->inner[1] = kept;
}

}  // namespace

void adjustHeightForTitles(GE* ge, Chart* chart) {
  constexpr int kTitlePart = 18, kSubtitlePart = 19, kFooterPart = 20;
  int32_t lastUnit = 0;
  bool reserved = false;
  const thing* last = nullptr;
  if (present(chart->title)) {
    const int32_t u = unitOf(chart->titleAttr);
    if (chart->titleRoom) {
      last = titlePart(ge, chart, kTitlePart);
      lowerTop(chart, last ? heightOf(last) - 2 * u : 3 * u);
      if (last) chart->body[1] = chart->inner[1];
      reserved = true, lastUnit = u;
    }
  }
  if (present(chart->subtitle)) {
    const int32_t size = chart->subtitleAttr.w[TA_SIZE];
    const int32_t v = unitOf(chart->subtitleAttr);
    if (chart->titleRoom && chart->subtitleRoom) {
      last = titlePart(ge, chart, kSubtitlePart);
      lowerTop(chart, last ? heightOf(last) - 2 * size / 1440 : int32_t(2.0 * size / 1440 + v));
      if (last) chart->body[1] = chart->inner[1];
      reserved = true, lastUnit = v;
    }
  }
  if (reserved && !last) lowerTop(chart, lastUnit);
  if (present(chart->footer) && chart->footerRoom) {
    const int32_t w = unitOf(chart->footerAttr);
    const int32_t kept = chart->inner[3];
    const thing* footer = titlePart(ge, chart, kFooterPart);
    chart->inner[3] = footer ? int32_t(chart->inner[3] - (2 * w + heightOf(footer))) : chart->inner[3] - 4 * w;
    if (!(chart->inner[1] < chart->inner[3])) chart->inner[3] = kept;
    if (footer) chart->body[3] = chart->inner[3];
  }
}
