// The chart packages without their boxes: the trend-line texts, a new chart's
// sample data, the default number format, the chart checks, and the acceptance of
// the data-group, line and fill, axis and custom-tick dialogs.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "chart.h"
#include "chartkel.h"
#include "gedoc.h"
#include "grdialogs.h"
#include "grgfx.h"
#include "kvhostsvc.h"
#include "kvmsgcat.h"

using namespace grpkg;

namespace {

// A coefficient as the trend texts show it: in exponent form when tiny.
bool tiny(double v) { return std::fabs(v) < 0.00001; }

// The format text is built at run time, so it must hold exactly two conversions for doubles.
// Output longer than 255 characters is cut, never written past the buffer.
std::string format(const char* f, double a, double b) {
  char buf[256];
  std::snprintf(buf, sizeof buf, f, a, b);
  return buf;
}

// The numbers go in by two passes of snprintf. With 2.5 and 0.000001, "Y = %s * X + %s" first
// becomes "Y = %0.4f * X + %0.4e" and then "Y = 2.5000 * X + 1.0000e-06". A coefficient of exactly
// 0 also counts as tiny and shows in exponent form.
std::string twoCoefficients(const char* shape, double a, double b) {
  // shape holds two %s where the coefficients' formats go.
  char f[128];
  std::snprintf(f, sizeof f, shape, tiny(a) ? "%0.4e" : "%0.4f", tiny(b) ? "%0.4e" : "%0.4f");
  return format(f, a, b);
}

// The result points into the document's own chart array, so changes through it reach the document.
// If two charts share a name, the first one is found; null means there is no match.
Chart* chartNamed(GE* ge, const std::string& name) {
  for (int i = 0; i < ge->chartCount; i++)
    if (name == ge->charts[i].name) return &ge->charts[i];
  return nullptr;
}

// Arguments are the trend kind, the array of coefficients and the R-squared value. A second
// argument that is not an array leaves the list empty, and the missing coefficients then count as
// 0 in the two-coefficient equations.
int trendStrings(KelData args, const void*) {
  std::vector<double> coefficients;
  const KelData c = given(args, 1) ? KvArrayElement(args, 1) : KV_NULL;
  if (KvIsArray(c))
    for (int i = 0; i < KvArraySize(c) && i < 11; i++) coefficients.push_back(number(c, i, 0));
  const std::vector<std::string> lines =
      grTrendDisplayStrings(text(args, 0), coefficients, given(args, 2) ? KvArrayElement(args, 2) : KV_NULL);
  KelRetData = KvMakeArray(int(lines.size()));
  for (size_t i = 0; i < lines.size(); i++) KvAddStrToArray(KelRetData, int(i), lines[i].c_str());
  return 0;
}

// A new chart's sample: four series of crude oil output over four years.
int initChart(KelData, const void*) {
  // Each row is one series and each column one year, so output[i][j] belongs to legends[i] and to
  // the year 1996 + j. The row order must stay in step with legends.
  const double output[4][4] = {{62.3, 63.8, 66.1, 65.9}, {20.4, 21.2, 21.9, 22.5},
                               {14.1, 14.5, 14.8, 15.3}, {8.2, 8.0, 8.4, 8.9}};
  const char* legends[4] = {"Middle East", "Americas", "Europe", "Asia"};
  KelData years = KvMakeArray(4), legendArray = KvMakeArray(4), data = KvMakeArray(4);
  for (int i = 0; i < 4; i++) {
    KvAddStrToArray(years, i, std::to_string(1996 + i).c_str());
    KvAddStrToArray(legendArray, i, legends[i]);
    KelData row = KvMakeArray(4);
    for (int j = 0; j < 4; j++) KvAddFloatToArray(row, j, output[i][j]);
    KvAddDataToArray(data, i, row);
  }
  // CHART_DATA_SHEET@: NUM_ROWS, NUM_COLS, LEGENDS, CATEGORY, DATA; then the titles.
  KelData sheet = makeArray({KvMakeIntData(4), KvMakeIntData(4), legendArray, years, data});
  KelData ranges = makeArray({makeText("A1..D1"), makeText("A2..D2"), makeText("A3..D3"), makeText("A4..D4")});
  KelRetData = makeArray({makeText("Crude Oil Output"), makeText("by Year (1996-1999)"),
                          makeText("Millions of Barrels"), sheet, ranges});
  return 0;
}

// The result is a fixed list read by position. No argument or setting is looked at, so the order
// of the seven texts is the contract.
int defaultNumberFormat(KelData, const void*) {
  KelRetData = makeArray({makeText("$"), makeText("AM"), makeText("PM"), makeText("TRUE"), makeText("FALSE"),
                          makeText(","), makeText(".")});
  return 0;
}

// CH_TEST_CHART_INFO$(graphic, chart name): the chart dialogs' check of what they
// work on.
int testChartInfo(KelData args, const void*) {
  // The lines after each check use ge without testing it again, so they count on KelStrAbort not
  // returning. The chart name is optional: without it, a graphic with at least one chart is
  // enough.
  GE* ge = nullptr;
  if (!given(args, 0) || extractGraphicFromDataPtr(KvArrayElement(args, 0), &ge) || !ge)
    KelStrAbort(4135, "Not a valid graphic.", nullptr);
  if (ge->chartCount <= 0) KelStrAbort(4135, "No active chart.", nullptr);
  if (given(args, 1) && !chartNamed(ge, text(args, 1))) KelStrAbort(4135, "Not a valid chart.", nullptr);
  KelRetData = KvMakeIntData(-1);
  return 0;
}

// A refusal hands back a copy of the values as they came, together with the message to show. The
// acceptance functions call it before they change anything.
GrAcceptance refuse(const std::string& message, KelData values) {
  GrAcceptance a;
  a.accepted = false;
  a.message = message;
  a.values = KvCopyData(values);
  return a;
}

}  // namespace

// The result is always two strings, the equation and then the R-squared text, which trendStrings
// turns into array elements 0 and 1. An unknown kind leaves the equation empty but still gives the
// second string.
std::vector<std::string> grTrendDisplayStrings(const std::string& kind, const std::vector<double>& c, KelData rSquared) {
  const double a = c.size() > 0 ? c[0] : 0, b = c.size() > 1 ? c[1] : 0;
  std::string equation;
  if (kind == "linear") {
    equation = twoCoefficients("Y = %s * X + %s", a, b);
  } else if (kind == "log10") {
    equation = twoCoefficients("Y = %s * ln(X) + %s", a, b);
  } else if (kind == "power") {
    equation = twoCoefficients("Y = %s * X ^ %s", a, b);
  } else if (kind == "exponential") {
    equation = twoCoefficients("Y = %s * e ^ (%s * X)", a, b);
  } else if (kind == "polynomial") {
    equation = "Y = ";
    char term[96];
    // Coefficient c[p - 1] belongs to power p, and powers past 10 are not shown. Each term is also
    // made in two passes: for p = 3 the shape becomes " %.4f * X ^ 3", and the coefficient is
    // filled in afterwards.
    for (size_t p = 1; p <= c.size() && p <= 10; p++) {
      const char* f = tiny(c[p - 1]) ? "%.4e" : "%.4f";
      char shape[32];
      if (p == 1)
        std::snprintf(shape, sizeof shape, " %s * X ", f);
      else
        std::snprintf(shape, sizeof shape, " %s * X ^ %d", f, int(p));
      std::snprintf(term, sizeof term, shape, c[p - 1]);
      equation += term;
    }
  }
  std::string r2 = "R-Squared Value: N/A";
  // Both integer and floating values are accepted; anything else keeps the N/A text. NaN is tested
  // separately because printing it with %.4f would give text that depends on the C library.
  if (KvIsNumber(rSquared)) {
    const double v = KvIsInt(rSquared) ? KvIntFromDataPtr(rSquared) : KvFloatFromDataPtr(rSquared);
    char buf[64];
    std::snprintf(buf, sizeof buf, "R-Squared Value: %.4f", v);
    r2 = std::isnan(v) ? "R-Squared Value: Not A Number" : buf;
  }
  return {equation, r2};
}

// [chart, group, trend kind, order, period, group type].
GrAcceptance grAcceptChartGroups(GE* ge, KelData values) {
  // All the refusals come before the first write to the chart, so a refused dialog leaves the
  // group untouched.
  const std::string chartName = text(values, 0), group = text(values, 1), kind = text(values, 2);
  if (chartName.empty()) return refuse("Chart: Entry not optional", values);
  if (group.empty()) return refuse("Group: Entry not optional", values);
  if (!kind.empty() && text(values, 5) == "trendline") return refuse("Cannot add a trendline to another trendline.", values);
  Chart* chart = ge ? chartNamed(ge, chartName) : nullptr;
  if (!chart) return refuse("Chart: Not a valid range", values);
  int series = -1;
  // The index is tested against groupCount even after a successful lookup, because it is used
  // directly as a subscript of chart->groups below.
  if (getGroupIndex(ge, chart, group.c_str(), &series) != 0 || series < 0 || series >= chart->groupCount)
    return refuse("Group: Not a valid range", values);
  GrAcceptance a;
  a.values = KvCopyData(values);
  // A missing order counts as 2 and a fraction is cut off. For a polynomial, 12 becomes 8 with a
  // message, while 1 becomes 2 silently; either way the corrected order is written back into the
  // returned values.
  int order = int(number(values, 3, 2));
  if (kind == "polynomial") {
    if (order > 8) {
      order = 8;
      a.message = "Valid values for Order are between 2 and 8";
    } else if (order < 2) {
      order = 2;
    }
    KvOverwriteArray(a.values, 3, KvMakeIntData(order));
  }
  ChartGroup& g = chart->groups[series];
  // A kind that matches no table name, such as an empty one, leaves trend at -1. The group's trend
  // fields then stay as they are, and the values are still returned without a refusal.
  int trend = -1;
  for (int i = 0; i < kTrendKindCount; i++)
    if (kind == bg_trend_types[i].name) trend = bg_trend_types[i].code;
  if (trend >= 0) {
    g.trendKind = trend;
    g.trendOrder = order;
    // Only code 5 takes the fifth value, with 2 as its fallback; for other codes trendParam keeps
    // what it had.
    if (trend == 5) g.trendParam = number(values, 4, 2);
  }
  return a;
}

// [line thickness in points, pie explosion].
GrAcceptance grAcceptChartLines(GE*, KelData values) {
  // The comparisons are written negated so that a NaN is refused too: NaN <= 72 is false. Exactly
  // 72 points and an explosion of exactly 0 pass, and a value that is not given is not checked.
  if (given(values, 0) && !(number(values, 0, 0) <= 72)) return refuse("Line Thickness must be 72 points or less.", values);
  if (given(values, 1) && !(number(values, 1, 0) >= 0)) return refuse("Cannot have negative explosion.", values);
  GrAcceptance a;
  a.values = KvCopyData(values);
  return a;
}

// [low, high, low before, high before]: a high below the low goes back to before.
GrAcceptance grAcceptChartAxis(GE*, KelData values) {
  GrAcceptance a;
  a.values = KvCopyData(values);
  // This is a correction, not a refusal. With low 10, high 4 and earlier values 0 and 8, the
  // returned array starts with 0 and 8, and the message tells the user. Equal limits pass, and an
  // earlier value that was not given is put back as null.
  if (given(values, 0) && given(values, 1) && number(values, 1, 0) < number(values, 0, 0)) {
    a.message = "High Value is smaller than Low value, reverting back.";
    KvOverwriteArray(a.values, 0, given(values, 2) ? KvCopyData(KvArrayElement(values, 2)) : KV_NULL);
    KvOverwriteArray(a.values, 1, given(values, 3) ? KvCopyData(KvArrayElement(values, 3)) : KV_NULL);
  }
  return a;
}

// A missing number counts as 0, so a first number of 3 without a second is refused. Equal numbers
// pass.
GrAcceptance grAcceptCustomTicks(GE*, KelData values) {
  if (number(values, 0, 0) > number(values, 1, 0))
    return refuse("Invalid first number : Cannot be greater than second number.", values);
  GrAcceptance a;
  a.values = KvCopyData(values);
  return a;
}

// The chart dialogs' title: one chart is named, several or none say so.
std::string grChartDialogTitle(const std::string& title, int selected, const std::string& chart) {
  if (selected > 1) return title + " < multiple charts selected >";
  if (selected < 1) return title + " < no chart selected >";
  return title + " of " + chart;
}

std::vector<NativeRow> grChartNatives() {
  // The table is built on the first call and kept until the process ends; later calls reuse it.
  // Both GR_INIT_CHART names run the same function.
  static NativeRows* built = [] {
    auto* r = new NativeRows;
    r->add("CH_TRENDS_DISPLAY_STRINGS$", trendStrings, nullptr);
    r->add("GR_INIT_CHART@", initChart, nullptr);
    r->add("GR_INIT_CHART$", initChart, nullptr);
    r->add("PR_GET_DEFAULT_NUMBER_FORMAT$", defaultNumberFormat, nullptr);
    r->add("CH_TEST_CHART_INFO$", testChartInfo, nullptr);
    return r;
  }();
  return built->rows();
}
