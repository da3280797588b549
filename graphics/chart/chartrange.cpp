// Axis ranges: value axes take their range from the series drawn against them and
// round it to readable numbers, logarithmic axes refuse zero and negative data,
// category-like axes run over their labels; and whether an axis needs room outside
// the plot body.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "chart.h"
#include "chartdims.h"
#include "gedoc.h"
#include "xlt.h"

using namespace chartdims;

namespace {

constexpr double kScanStart = 2139095039.0;
constexpr double kPadding = 0.01;
constexpr int kAhead = 32;  // points fetched ahead by the scans
constexpr unsigned kValueScale = 1, kLogScale = 2, kIllegalLogScale = 5;
constexpr unsigned kStrata = 5, kCentVal = 7, kNegStrata = 8, kValStrata = 9;
enum PointType { kPlot = 0, kSubstitute = 1 };

bool isStacking(const ChartGroup& g) {
  const unsigned t = g.seriesType;
  return t == 8 || t == 10 || t == 12 || t == 18 || t == 19;
}
bool sameStack(const ChartGroup& a, const ChartGroup& b) { return isStacking(b) && a.stackKey == b.stackKey; }
bool isStrataKind(const Chart* c) { return c->kind == kStrata || c->kind == kNegStrata || c->kind == kValStrata; }
bool counts(unsigned type) { return type == kPlot || type == kSubstitute; }

// A point's type, the chart's null format standing for the null type.
unsigned effectiveType(const Chart* c, const ChartDatum& p) { return p.pointType == 4 ? c->nullFormat : p.pointType; }

void clearMarks(Chart* c) {
  for (int i = 0; i < c->groupCount; i++) c->groups[i].built = 0;
}

// How many points a scan of a series visits: a stack's longest member.
int scanLength(const Chart* c, const ChartGroup& s) {
  int n = s.dataCount;
  if (isStacking(s))
    for (int m = 0; m < c->groupCount; m++)
      if (sameStack(s, c->groups[m])) n = std::max(n, int(c->groups[m].dataCount));
  return n;
}

void markStack(Chart* c, const ChartGroup& s) {
  if (!isStacking(s)) return;
  for (int m = 0; m < c->groupCount; m++)
    if (sameStack(s, c->groups[m])) c->groups[m].built = 1;
}

struct Range {
  bool found = false;
  double min = 0, max = 0;
  void seed(double lo, double hi) {
    if (!found) min = lo, max = hi, found = true;
  }
  void merge(double lo, double hi) { min = std::min(min, lo), max = std::max(max, hi); }
};

// Along x and z the further values of a point are spreads around its first. Along z
// only plot points count and every point's spread merges once there is a result.
int extractSpread(Chart* c, int index, double* outMin, double* outMax, bool depth) {
  *outMin = *outMax = 0;
  ChartGroup& s = c->groups[index];
  if (s.built) return 0;
  const int n = scanLength(c, s);
  s.built = 1;
  const bool positive = depth ? c->kind == kStrata : isStrataKind(c);
  auto valuesOf = [&](const ChartDatum& p) -> const double* { return depth ? p.z : p.x; };
  auto countIn = [&](const ChartDatum& p) { return depth ? p.zCount : p.xCount; };
  Range r;
  for (int i = 0; i < n && i < s.dataCount; i++) {
    const ChartDatum& p = s.data[i];
    unsigned t = effectiveType(c, p);
    double lo = 0, hi = 0;
    if (countIn(p) > 0 && (!depth || t == kPlot)) {
      double g = valuesOf(p)[0];
      if (positive && g < 0) g = -g;
      lo = hi = g;
      for (int j = 1; j < countIn(p) && j < kChartValueSlots; j++) {
        lo = std::min(lo, g - valuesOf(p)[j]);
        hi = std::max(hi, g + valuesOf(p)[j]);
      }
      if (!depth || t == kPlot) r.seed(lo, hi);
    }
    if (isStacking(s)) {
      double run = hi;
      for (int m = 0; m < c->groupCount; m++) {
        ChartGroup& member = c->groups[m];
        if (member.built || !sameStack(s, member) || i >= member.dataCount) continue;
        const ChartDatum& q = member.data[i];
        t = effectiveType(c, q);
        if (t != kPlot || countIn(q) < 1) continue;
        double v = valuesOf(q)[0];
        if (positive && v < 0) v = -v;
        lo = std::min(lo, v);
        run += v;
        hi = std::max(hi, run);
        r.seed(lo, hi);
      }
    }
    if (r.found && (depth || counts(t))) r.merge(lo, hi);
  }
  markStack(c, s);
  if (r.found) *outMin = r.min, *outMax = r.max;
  return r.found;
}

// Along y the further values of a point are offsets from its first; members of a
// stack pile up, their negative parts on their own pile.
int extractPlainY(Chart* c, int index, double* outMin, double* outMax) {
  ChartGroup& s = c->groups[index];
  const int n = scanLength(c, s);
  s.built = 1;
  const bool strata = isStrataKind(c);
  Range r;
  r.min = kScanStart;
  const int count = std::min(n, int(s.dataCount));
  if (!isStacking(s)) {
    // A series on its own: what the loop below asks of every point is the same for
    // the whole series, so it is asked once here.
    const bool absolute = c->kind == 7 && s.seriesType == 19;
    const unsigned nullType = c->nullFormat;
    int i = 0;
    // The common series, plotted points of one value each on a plain value axis:
    // until one point is not of that form the range is no more than the values'
    // minimum and maximum, the same as the full loop below gives them.
    // The points follow each other at a fixed stride, which the processor's own
    // prefetching follows.
    auto single = [&](const ChartDatum& p) { return p.pointType == kPlot && p.yCount == 1; };
    if (!absolute && !strata && count > 0 && single(s.data[0])) {
      double lo = s.data[0].y[0], hi = lo;
      for (i = 0; i < count && single(s.data[i]); i++) {
        const double v = s.data[i].y[0];
        lo = std::min(lo, v), hi = std::max(hi, v);
      }
      r.found = true, r.min = lo, r.max = hi;
    }
    for (; i < count; i++) {
      const ChartDatum& p = s.data[i];
      if (i + kAhead < count) __builtin_prefetch(&s.data[i + kAhead]);
      const unsigned t = p.pointType == 4 ? nullType : p.pointType;
      double hi = 0, lo = 0;
      if (t == kPlot && p.yCount > 0) {
        double v = absolute ? std::fabs(p.y[0]) : p.y[0];
        if (strata) v = get_new_strata_val(nullptr, c, v, index);
        hi = lo = v;
        for (int j = 1; j < p.yCount && j < kChartValueSlots; j++) {
          const double w = v + (absolute ? std::fabs(p.y[j]) : p.y[j]);
          hi = std::max(hi, w), lo = std::min(lo, w);
        }
        r.seed(lo, hi);
      }
      if (r.found && counts(t)) r.merge(lo, hi);
    }
    *outMin = r.found ? r.min : kScanStart;
    *outMax = r.found ? r.max : 0;
    return r.found;
  }
  for (int i = 0; i < count; i++) {
    const ChartDatum& p = s.data[i];
    if (i + kAhead < count) __builtin_prefetch(&s.data[i + kAhead]);
    unsigned t = effectiveType(c, p);
    double hi = 0, lo = 0, run = 0, neg = 0;
    if (t == kPlot && p.yCount > 0) {
      double v = ch_y_val(nullptr, c, &s, &p, 0);
      if (strata) v = get_new_strata_val(nullptr, c, v, index);
      neg = v < 0 ? v : 0;
      hi = lo = v;
      for (int j = 1; j < p.yCount && j < kChartValueSlots; j++) {
        const double w = v + ch_y_val(nullptr, c, &s, &p, j);
        hi = std::max(hi, w), lo = std::min(lo, w);
      }
      run = hi;
      r.seed(lo, hi);
    }
    if (isStacking(s)) {
      for (int m = 0; m < c->groupCount; m++) {
        ChartGroup& member = c->groups[m];
        if (member.built || !sameStack(s, member) || i >= member.dataCount) continue;
        const ChartDatum& q = member.data[i];
        t = effectiveType(c, q);
        if (t != kPlot || q.yCount < 1) continue;
        double v = ch_y_val(nullptr, c, &s, &q, 0);
        if (strata) v = get_new_strata_val(nullptr, c, v, m);
        if (v < 0) neg += v;
        lo = std::min(lo, v);
        v += run;
        hi = std::max(hi, v);
        if (neg < 0 && neg < lo) lo = neg;
        hi = std::max(hi, neg);
        run = v;
        r.seed(lo, hi);
      }
    }
    if (r.found && counts(t)) r.merge(lo, hi);
  }
  markStack(c, s);
  *outMin = r.found ? r.min : kScanStart;
  *outMax = r.found ? r.max : 0;
  return r.found;
}

// On a percentage axis a stack runs over the shares of its members, written into
// each point's stackTotal; a series that does not stack spans 0 to 0.
int extractPercentY(Chart* c, int index, double* outMin, double* outMax) {
  *outMin = *outMax = 0;
  ChartGroup& s = c->groups[index];
  if (s.built) return 0;
  const int n = scanLength(c, s);
  Range r;
  for (int i = 0; i < n && i < s.dataCount; i++) {
    const ChartDatum& p = s.data[i];
    unsigned t = effectiveType(c, p);
    double neg = 0, pos = 0;
    if (t == kPlot && p.yCount > 0) r.seed(0, 0);
    if (isStacking(s)) {
      double total = 0;
      for (int m = 0; m < c->groupCount; m++) {
        const ChartGroup& member = c->groups[m];
        if (!sameStack(s, member) || i >= member.dataCount) continue;
        const ChartDatum& q = member.data[i];
        if (effectiveType(c, q) == kPlot && q.yCount > 0) total += std::fabs(ch_y_val(nullptr, c, &s, &q, 0));
      }
      for (int m = 0; m < c->groupCount; m++) {
        ChartGroup& member = c->groups[m];
        if (!sameStack(s, member) || i >= member.dataCount) continue;
        ChartDatum& q = member.data[i];
        q.stackTotal = total;
        t = effectiveType(c, q);
        if (t != kPlot || q.yCount < 1) continue;
        const double share = total != 0 ? q.y[0] / total * 100 : 0;
        (q.y[0] < 0 ? neg : pos) += share;
      }
    }
    if (!(neg < 0)) neg = 0;
    if (!(pos > 0)) pos = 0;
    if (i == 0) r.found = true, r.min = neg, r.max = pos;
    if (counts(t)) {
      r.min = std::min(r.min, neg);
      if (pos > r.max) r.max = std::floor(pos);
    }
  }
  if (!isStacking(s)) return r.found;
  if (r.found) *outMin = r.min, *outMax = r.max;
  return r.found;
}

// The start shared by the value-like ranges: the series' ranges merged, or the
// fallback for the automatic bounds.
void commonStart(GE* ge, Chart* c, int dimension, int index, ChartAxis* axis, double fallbackMin, double fallbackMax) {
  if (axis->autoMin) axis->min = kScanStart;
  if (axis->autoMax) axis->max = -kScanStart;
  clearMarks(c);
  bool found = false;
  if (c->groupCount > 0) {
    found = setAxisMinMax(ge, c, axis, dimension, index);
    if (!found) found = setAxisMinMax(ge, c, axis, dimension, axisIndexOf(c->groups[0], dimension));
  }
  if (!found) {
    if (axis->autoMin) axis->min = fallbackMin;
    if (axis->autoMax) axis->max = fallbackMax;
  }
}

void autoBase(ChartAxis* axis) {
  if (axis->autoBase) axis->base = axis->max < 0 ? axis->max : axis->min >= 0 ? axis->min : 0;
}

bool hasText(const char* s) { return s && s[0]; }

// A copy (gloc, at least `least` bytes) of a text in the user's language.
char* translatedCopy(GE* ge, const char* shown, size_t least = 0) {
  const size_t length = std::strlen(shown) + 1;
  auto* copy = static_cast<char*>(gloc(ge, std::max(least, length)));
  if (copy) std::memcpy(copy, shown, length);
  return copy;
}

}  // namespace

int extractMinMaxFromGroup(GE*, Chart* chart, int dimension, int series, double* min, double* max) {
  if (dimension == 2) return extractSpread(chart, series, min, max, true);
  if (dimension != 1) return extractSpread(chart, series, min, max, false);
  if (is_cent_axis(nullptr, chart, 1, chart->groups[series].yAxisIndex))
    return extractPercentY(chart, series, min, max);
  return extractPlainY(chart, series, min, max);
}

int setAxisMinMax(GE* ge, Chart* chart, ChartAxis* axis, int dimension, int index) {
  bool found = false;
  for (int i = 0; i < chart->groupCount; i++) {
    if (axisIndexOf(chart->groups[i], dimension) != index) continue;
    double lo, hi;
    if (!extractMinMaxFromGroup(ge, chart, dimension, i, &lo, &hi)) continue;
    if (axis->autoMax && hi > axis->max) axis->max = hi;
    if (axis->autoMin && lo < axis->min) axis->min = lo;
    found = true;
  }
  if (!found) return 0;
  if (axis->scale == kLogScale) {
    if (axis->autoMin && axis->min > 0) axis->min = std::pow(10.0, std::floor(std::log10(axis->min)));
    return 1;
  }
  // Only the bound away from zero is padded, and never across it.
  const bool illegalLog = axis->scale == kIllegalLogScale;
  const double u = kPadding * std::fabs(axis->max - axis->min);
  if (axis->autoMax && axis->max < 0) {
    axis->max += illegalLog ? kPadding * axis->max : u;
    if (axis->max > 0) axis->max = 0;
  } else if (axis->autoMin && axis->min > 0) {
    axis->min -= illegalLog ? kPadding * axis->min : u;
    if (axis->min < 0) axis->min = 0;
  }
  return 1;
}

char* valAxisMinMax(GE* ge, Chart* chart, int dimension, int index, ChartAxis* axis) {
  commonStart(ge, chart, dimension, index, axis, 0, 1);
  const double d = std::fabs(axis->max - axis->min);
  if (d == 0 && axis->min == 0) {
    axis->min = 0, axis->max = 10;
  } else if (d == 0) {
    const double v = axis->min;
    const double p = std::pow(10.0, std::floor(std::log10(std::fabs(v))));
    if (v < 0) {
      const double k = p == 0 ? 1 : std::ceil(std::fabs(v) / p);
      if (axis->autoMax) axis->max = 0;
      if (axis->autoMin) axis->min = -p * k;
    } else {
      if (axis->autoMax) axis->max = p * std::ceil(v / p);
      if (axis->autoMin) axis->min = axis->max == axis->min ? 0 : p * std::floor(v / p);
    }
  } else if (d < 1) {
    if (axis->autoMax && axis->max < 0) {
      const double c = std::ceil(axis->max);
      if (std::fabs(c - axis->max) < d) axis->max = c;
    }
    if (axis->autoMin && axis->min > 0) {
      const double f = std::floor(axis->min);
      if (std::fabs(axis->min - f) < d) axis->min = f;
    }
  } else {
    if (axis->autoMax) axis->max = std::ceil(axis->max);
    if (axis->autoMin) axis->min = std::floor(axis->min);
    const double s = d > 1000 ? std::trunc(std::pow(10.0, std::floor(std::log10(d))) / 100) : d > 100 ? 10 : d > 10 ? 5 : 2;
    if (axis->max < 0) {
      if (axis->autoMax) axis->max = s * std::trunc(axis->max / s);
    } else if (axis->min < 0) {
      if (axis->autoMin && s * std::trunc(axis->min / s) != axis->min) axis->min = s * (std::trunc(axis->min / s) - 1);
    } else if (axis->autoMin) {
      axis->min = s * std::trunc(axis->min / s);
    }
  }
  clearMarks(chart);
  autoBase(axis);
  return nullptr;
}

char* logAxisMinMax(GE* ge, Chart* chart, int dimension, int index, ChartAxis* axis) {
  commonStart(ge, chart, dimension, index, axis, 1, 10);
  clearMarks(chart);
  const char* message = nullptr;
  if (axis->min == 0 || axis->max == 0)
    message = "Illegal\n Zero\n in\n LOGARITHMIC\n Chart\n";
  else if (axis->min < 0 || axis->max < 0)
    message = "Illegal\n Negative\n in\n LOGARITHMIC\n Chart\n";
  if (!message) {
    if (axis->scale == kIllegalLogScale) axis->scale = kLogScale;
    return nullptr;
  }
  // Ranged as a value axis until its data are all positive again.
  axis->scale = kIllegalLogScale;
  valAxisMinMax(ge, chart, dimension, index, axis);
  return translatedCopy(ge, XLT(message), 100);
}

int cntAxisMinMax(GE* ge, Chart* chart, int dimension, int index, ChartAxis* axis) {
  commonStart(ge, chart, dimension, index, axis, 0, 100);
  clearMarks(chart);
  autoBase(axis);
  return 0;
}

char* adjustAxesMinMax(GE* ge, Chart* chart) {
  char* message = nullptr;
  for (int dimension = 0; dimension < 3; dimension++) {
    for (int i = 0; i < countOf(chart, dimension); i++) {
      ChartAxis* axis = &axesOf(chart, dimension)[i];
      char* found = nullptr;
      if (axis->scale == kValueScale) found = valAxisMinMax(ge, chart, dimension, i, axis);
      else if (axis->scale == kLogScale || axis->scale == kIllegalLogScale) found = logAxisMinMax(ge, chart, dimension, i, axis);
      else catAxisMinMax(ge, chart, dimension, i, axis);
      if (found) {
        gfree(ge, message);
        message = found;
      }
    }
  }
  for (int dimension = 0; dimension < 3; dimension++) {
    const ChartAxis* across = dimension == 1 ? chart->xAxes : chart->yAxes;
    for (int i = 0; i < countOf(chart, dimension); i++) {
      ChartAxis* axis = &axesOf(chart, dimension)[i];
      unsigned noRoom = 1;
      if (ch_axis_is_hidden(ge, chart, axis, dimension)) noRoom = 1;
      else if (axis->position != 2) noRoom = 0;
      else if (!axis->titleMovesWithAxis && axis->title) noRoom = axis->title[0] ? 0 : 1;
      else if (!axis->labelsMoveWithAxis && has_tik_labels(ge, chart, axis)) noRoom = 0;
      // A floating axis that crosses inside the body takes no room.
      else if (!across || !(across[0].min >= axis->crossValue)) noRoom = 1;
      else noRoom = hasText(axis->title) || has_tik_labels(ge, chart, axis) ? 0 : 1;
      axis->noRoom = noRoom;
    }
  }
  return message;
}

void setNumberFormatDefaults(GE* ge, NumberFormat* f) {
  f->flagA = 1, f->flagB = 0;
  f->formatKind = 0;
  f->valueA = 1;
  f->decimals = 2;
  f->textA = f->textB = nullptr;
  f->beforeNoonText = translatedCopy(ge, XLT2("2-ltr time abbrev.", "AM"));
  f->afterNoonText = translatedCopy(ge, XLT2("2-ltr time abbrev.", "PM"));
  f->trueText = translatedCopy(ge, XLT2("Logical value", "True"));
  f->falseText = translatedCopy(ge, XLT2("Logical value", "False"));
  f->thousandsSeparator = ',';
  f->decimalPoint = '.';
}
