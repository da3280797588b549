// Trend fits: the worked values of each kind as one table, the sorts with their
// companions, moving averages, refused data and singular systems; and the
// coefficients and r squared of random data sets against numpy's least squares.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "chartfixture.h"
#include "commandoutput.h"

namespace {

// Fixture for fits that work in place: bg_compute_trendvals writes the fitted values over the
// series' own y, stores coefficients and r squared in the group, and hands the original y back
// through the observed array. A test that needs the input again has to keep its own copy.
class Trend : public ChartDoc {
 protected:
  // In these tests kind 1 goes with a category argument of 1, where a point's x is its position 1,
  // 2, 3, ..., and kind 2 with 0, where x is read from the data.
  Chart& chart(int kind) {
    Chart& c = addChart(4000, 3000);
    c.kind = unsigned(kind);
    return c;
  }
  // The order doubles as the period when the kind is 5, the moving average. The xs may be left out
  // for category charts, whose fits do not read them.
  ChartGroup& trend(Chart& c, int kind, int order, std::initializer_list<double> ys,
                    std::initializer_list<double> xs = {}) {
    ChartGroup& g = addSeries(c, 15, ys, xs);
    g.trendKind = kind, g.trendOrder = order;
    return g;
  }
  // Called after a fit this gives the fitted curve, after a refused one the untouched input. Gaps
  // are included with whatever y they hold.
  static std::vector<double> ys(const ChartGroup& g) {
    std::vector<double> v;
    for (int i = 0; i < g.dataCount; i++) v.push_back(g.data[i].y[0]);
    return v;
  }
};

// Equal to 1e-9 relative (absolute below 1).
testing::AssertionResult near(const std::vector<double>& got, const std::vector<double>& want) {
  // Differing sizes fail before anything is indexed. A NaN in got fails too, since its comparison
  // is false. For a wanted 1000 the tolerance is 1e-6, for 0.05 it stays 1e-9.
  bool same = got.size() == want.size();
  for (size_t i = 0; same && i < want.size(); i++)
    same = std::fabs(got[i] - want[i]) <= 1e-9 * std::fmax(1, std::fabs(want[i]));
  if (same) return testing::AssertionSuccess();
  std::ostringstream s;
  // Seventeen digits tell any two doubles apart; the default six would print equal numbers for
  // many of the differences that fail here.
  s.precision(17);
  for (double v : got) s << v << " ";
  s << "against";
  for (double v : want) s << " " << v;
  return testing::AssertionFailure() << s.str();
}

TEST_F(Trend, WorkedValues) {
  const double ln2 = std::log(2.0);
  struct Case {
    const char* what;
    int chartKind, kind, order, category;
    std::vector<double> y, x;
    std::vector<double> coefs, fitted, observed, xAfter;
    double r2;
  } cases[] = {
      {"linear", 1, 0, 0, 1, {2.0, 4.1, 5.9, 8.2}, {}, {-0.05, 2.04}, {1.99, 4.03, 6.07, 8.11}, {2.0, 4.1, 5.9, 8.2},
       {}, 0.99799},
      {"exponential", 1, 3, 0, 1, {2, 4, 8, 16}, {}, {1, ln2}, {2, 4, 8, 16}, {2, 4, 8, 16}, {}, 1},
      {"power", 2, 2, 0, 0, {1, 4, 9}, {1, 2, 3}, {1, 2}, {1, 4, 9}, {1, 4, 9}, {1, 2, 3}, 1},
      {"polynomial", 1, 4, 2, 1, {1, 4, 9, 16}, {}, {0, 1, 0}, {1, 4, 9, 16}, {1, 4, 9, 16}, {}, 1},
      {"polynomial out of order", 2, 4, 2, 0, {9, 1, 16, 4}, {3, 1, 4, 2}, {0, 1, 0}, {1, 4, 9, 16}, {1, 4, 9, 16},
       {1, 2, 3, 4}, 1},
      {"order 1 is linear", 1, 4, 1, 1, {2.0, 4.1, 5.9, 8.2}, {}, {-0.05, 2.04}, {1.99, 4.03, 6.07, 8.11},
       {2.0, 4.1, 5.9, 8.2}, {}, 0.99799},
      {"log", 2, 1, 0, 0, {0, 1, 2}, {1, std::exp(1.0), std::exp(2.0)}, {0, 1}, {0, 1, 2}, {0, 1, 2},
       {1, std::exp(1.0), std::exp(2.0)}, 1},
  };
  for (const Case& k : cases) {
    Chart& c = chart(k.chartKind);
    // The series starts empty and gets its points below, because the table holds vectors and the
    // helper takes initializer lists.
    ChartGroup& g = addSeries(c, 15, {});
    g.trendKind = k.kind, g.trendOrder = k.order;
    g.dataCount = int32_t(k.y.size());
    // The old array is released and the new one taken from the same ge allocator, as the group
    // owns its data.
    gfree(ge, g.data);
    g.data = static_cast<ChartDatum*>(gloc(ge, sizeof(ChartDatum) * k.y.size()));
    // Zeroing makes every pointType 0, an ordinary point, and clears the fields that the loop
    // below does not set.
    std::memset(static_cast<void*>(g.data), 0, sizeof(ChartDatum) * k.y.size());
    for (size_t i = 0; i < k.y.size(); i++) g.data[i].y[0] = k.y[i], g.data[i].x[0] = k.x.empty() ? 0 : k.x[i];
    // -99 occurs in no case, so a slot the fit fails to write shows up in the comparison.
    std::vector<double> observed(k.y.size(), -99);
    ASSERT_EQ(bg_compute_trendvals(ge, &c, &g, k.category, observed.data()), 0) << k.what;
    EXPECT_EQ(g.trendCoefCount, int(k.coefs.size())) << k.what;
    EXPECT_TRUE(near(std::vector<double>(g.trendCoefs, g.trendCoefs + k.coefs.size()), k.coefs)) << k.what;
    EXPECT_TRUE(near(ys(g), k.fitted)) << k.what;
    // The observed values follow the sorted points: 9, 1, 16, 4 at x 3, 1, 4, 2 come back as 1, 4,
    // 9, 16.
    EXPECT_TRUE(near(observed, k.observed)) << k.what;
    if (!k.xAfter.empty()) {
      std::vector<double> xs;
      for (int i = 0; i < g.dataCount; i++) xs.push_back(g.data[i].x[0]);
      EXPECT_TRUE(near(xs, k.xAfter)) << k.what << ": the points come back sorted by x";
    }
    // The table gives r squared to five decimals, so the tolerance is half a unit of the last one.
    EXPECT_NEAR(g.trendParam, k.r2, 5e-6) << k.what;
  }
}

// The line through (1, 1) and (3, 3) has intercept 0 and slope 1. Had the gap been closed up, the
// 3 would sit at category 2 and the fit would give -1 and 2.
TEST_F(Trend, GapsKeepTheirCategory) {
  // The gap is skipped, the points around it stay at categories 1 and 3.
  Chart& c = chart(1);
  ChartGroup& g = trend(c, 0, 0, {1, 100, 3});
  g.data[1].pointType = 3;
  std::vector<double> observed(3, -99);
  ASSERT_EQ(bg_compute_trendvals(ge, &c, &g, 1, observed.data()), 0);
  EXPECT_TRUE(near(std::vector<double>(g.trendCoefs, g.trendCoefs + 2), std::vector<double>{0, 1}));
  EXPECT_TRUE(near(ys(g), std::vector<double>{1, 100, 3}));
  EXPECT_EQ(observed[1], -99) << "no observed value for a gap";
  // A null point takes part only while nulls plot.
  g.data[1].pointType = 4, g.data[1].y[0] = 2;
  // The first fit has already replaced y, but with the same 1 and 3, so the second one sees the
  // points 1, 2, 3.
  c.nullFormat = 0;
  ASSERT_EQ(bg_compute_trendvals(ge, &c, &g, 1, observed.data()), 0);
  EXPECT_TRUE(near(ys(g), std::vector<double>{1, 2, 3}));
}

// With a period of 2 each point becomes the mean of itself and the one before: 2, 4 and 6. The
// first has no full window, so it keeps its y but turns into a gap, and r squared is simply set to
// 1.
TEST_F(Trend, MovingAverage) {
  Chart& c = chart(1);
  ChartGroup& g = trend(c, 5, 2, {1, 3, 5, 7});
  std::vector<double> observed(4, -99);
  ASSERT_EQ(bg_compute_trendvals(ge, &c, &g, 1, observed.data()), 0);
  EXPECT_TRUE(near(ys(g), std::vector<double>{1, 2, 4, 6}));
  EXPECT_EQ(g.data[0].pointType, 3u) << "too short a window";
  EXPECT_EQ(g.data[1].pointType, 0u);
  EXPECT_EQ(g.trendParam, 1);
  // A window without points that take part makes its last point a span.
  ChartGroup& s = trend(c, 5, 2, {1, 3, 5, 7});
  // Neither a span (2) nor a gap (3) takes part. The window ending at index 2 holds just these
  // two; the one ending at index 3 still has the 7, and the mean divides by one point, not by the
  // period.
  s.data[1].pointType = 2, s.data[2].pointType = 3;
  ASSERT_EQ(bg_compute_trendvals(ge, &c, &s, 1, observed.data()), 0);
  EXPECT_EQ(s.data[2].pointType, 2u);
  EXPECT_EQ(s.data[3].y[0], 7) << "its only partaker";
  // A period of 1 changes nothing; more than the points only marks gaps.
  ChartGroup& one = trend(c, 5, 1, {1, 3});
  ASSERT_EQ(bg_compute_trendvals(ge, &c, &one, 1, observed.data()), 0);
  EXPECT_TRUE(near(ys(one), std::vector<double>{1, 3}));
  ChartGroup& longer = trend(c, 5, 4, {1, 3});
  ASSERT_EQ(bg_compute_trendvals(ge, &c, &longer, 1, observed.data()), 0);
  EXPECT_EQ(longer.data[0].pointType, 3u);
  EXPECT_EQ(longer.data[1].pointType, 3u);
}

// A refusal must be all or nothing: the error code comes back while y, the coefficient count and r
// squared keep their earlier values.
TEST_F(Trend, RefusedDataLeaveTheSeries) {
  struct Case {
    int chartKind, kind, order;
    std::vector<double> y, x;
  } cases[] = {
      {2, 2, 0, {1, 4, 9}, {0, 2, 3}},    // power over an x of 0
      {2, 1, 0, {1, 4, 9}, {-1, 2, 3}},   // a logarithm of a negative x
      {2, 3, 0, {1, 0, 9}, {1, 2, 3}},    // exponential over a y of 0
      {1, 2, 0, {1, -4, 9}, {}},          // power of a category chart over a negative y
      {1, 4, 13, {1, 2, 3}, {}},          // 14 coefficients where the series holds 13
  };
  for (const Case& k : cases) {
    Chart& c = chart(k.chartKind);
    ChartGroup& g = trend(c, k.kind, k.order, {0, 0, 0});
    for (int i = 0; i < 3; i++) g.data[i].y[0] = k.y[size_t(i)], g.data[i].x[0] = k.x.empty() ? 0 : k.x[size_t(i)];
    // Known values set beforehand, so that a write before the refusal would be noticed.
    g.trendParam = 0.5, g.trendCoefCount = 0;
    std::vector<double> observed(3, -99);
    EXPECT_EQ(bg_compute_trendvals(ge, &c, &g, k.chartKind != 2, observed.data()), 23596) << k.kind;
    // Compared exactly rather than with near: a round trip through a logarithm could already
    // change the last digits.
    EXPECT_EQ(ys(g), k.y) << k.kind;
    EXPECT_EQ(g.trendParam, 0.5);
    EXPECT_EQ(g.trendCoefCount, 0);
  }
  // A log fit over an x of 0 is fine on a category chart: categories start at 1.
  Chart& c = chart(1);
  ChartGroup& g = trend(c, 1, 0, {1, 2});
  std::vector<double> observed(2);
  EXPECT_EQ(bg_compute_trendvals(ge, &c, &g, 1, observed.data()), 0);
  // An order 12 polynomial fills the series' 13 coefficients.
  ChartGroup& p = trend(c, 4, 12, {1, 2, 3});
  std::vector<double> o3(3);
  // Three points cannot determine 13 coefficients, so just the result code and the count are
  // checked, not the values.
  EXPECT_EQ(bg_compute_trendvals(ge, &c, &p, 1, o3.data()), 0);
  EXPECT_EQ(p.trendCoefCount, 13);
}

// With every x at 0 the columns for x and x squared vanish and the normal equations have no unique
// solution. The call still returns 0; the trouble shows in the message and the zero coefficients.
TEST_F(Trend, SingularSystemGivesZeros) {
  Chart& c = chart(2);
  ChartGroup& g = trend(c, 4, 2, {1, 2, 3}, {0, 0, 0});
  std::vector<double> observed(3);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  ASSERT_EQ(bg_compute_trendvals(ge, &c, &g, 0, observed.data()), 0);
  // Fetching the text also ends each capture, so both are fetched before any check.
  const std::string out = testing::internal::GetCapturedStdout(), err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(out, "") << "standard output stays the converters'";
  EXPECT_EQ(err, "Error, in BG_LUDCMP, singular - matrix\n");
  EXPECT_TRUE(near(std::vector<double>(g.trendCoefs, g.trendCoefs + 3), std::vector<double>{0, 0, 0}));
  EXPECT_TRUE(near(ys(g), std::vector<double>{0, 0, 0}));
  // SSE is 1 + 4 + 9 = 14 and SST is 14 - 36 / 3 = 2, so r squared becomes -6; it is not clamped
  // to 0.
  EXPECT_NEAR(g.trendParam, 1 - 14.0 / 2, 1e-12) << "from the zero fit: SSE 14, SST 2";
  // A bad parameter list is told the same way.
  double** rows = matrix_alloc(ge, 1, 2);
  double** normal = matrix_alloc(ge, 2, 2);
  double y = 1, sigma = 1, coefs[2] = {};
  // The list names coefficient 1 twice and 2 not at all, so it is no permutation of the two.
  int list[2] = {1, 1};
  testing::internal::CaptureStderr();
  EXPECT_EQ(bg_lfit(ge, rows, &y, &sigma, 1, coefs, 2, list, 2, normal, get_row_from_array), 333);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error Occured\n");
  matrix_free(ge, rows, 1, 2);
  matrix_free(ge, normal, 2, 2);
}

TEST_F(Trend, SortsKeepCompanions) {
  double keys[] = {2, 1, 2, 1, 0}, companions[] = {10, 11, 12, 13, 14};
  bgBubbleSort(keys, companions, 5);
  EXPECT_EQ(std::vector<double>(keys, keys + 5), (std::vector<double>{0, 1, 1, 2, 2}));
  // The sort is not stable: the 2s come back as 12, 10 although 10 stood first, while the 1s keep
  // 11 before 13. This pins the exact order of ties.
  EXPECT_EQ(std::vector<double>(companions, companions + 5), (std::vector<double>{14, 11, 13, 12, 10}));
  double** rows = matrix_alloc(ge, 3, 2);
  const double first[3] = {3, 1, 2};
  // The second column and y are ten times the key, so a row that moved without its companions is
  // caught.
  for (int i = 0; i < 3; i++) rows[i][0] = first[i], rows[i][1] = 10 * first[i];
  double y[3] = {30, 10, 20};
  bgBubbleSortPoly(rows, y, 3, 2);
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(rows[i][0], i + 1);
    EXPECT_EQ(rows[i][1], 10 * (i + 1));
    EXPECT_EQ(y[i], 10 * (i + 1));
  }
  matrix_free(ge, rows, 3, 2);
}

// Random data sets and numpy's fits of them: the points, then the coefficients in
// this system's order and r squared as the fits define it.
constexpr char kNumpy[] = R"PY(
import numpy as np
rng = np.random.default_rng(108)
def r2(o, f):
    sse = ((o - f) ** 2).sum(); sst = (o ** 2).sum() - o.sum() ** 2 / len(o)
    return 0.0 if sst == 0 else 1 - sse / sst
def emit(kind, order, category, x, y, coefs, r):
    print(kind, order, category, len(x), *map(repr, x), *map(repr, y), len(coefs), *map(repr, coefs), repr(r))
for kind in range(5):
    for order in ([2, 3, 4, 5, 6] if kind == 4 else [0]):
        for rep in range(3):
            # The normal equations of a polynomial lose digits as its powers grow apart:
            # its points lie about 0, off the categories' 1, 2, 3, ...
            category = int(rep == 2 and kind != 4)
            n = int(rng.integers(order + 4, 16))
            x = np.arange(1.0, n + 1) if category else rng.uniform(-1.3, 1.3, n) if kind == 4 else rng.uniform(0.3, 2.5, n)
            if kind == 4:
                y = np.polyval(rng.uniform(-2, 2, order + 1), x) + rng.normal(0, 0.3, n)
            elif kind in (2, 3):
                y = np.exp(rng.uniform(-1, 2, n))
            else:
                y = rng.uniform(-5, 5, n) + 2 * x
            if kind == 0:
                b, a = np.polyfit(x, y, 1); f = a + b * x; emit(kind, order, category, x, y, [a, b], r2(y, f))
            elif kind == 1:
                b, a = np.polyfit(np.log(x), y, 1); f = a + b * np.log(x); emit(kind, order, category, x, y, [a, b], r2(y, f))
            elif kind == 2:
                b, a = np.polyfit(np.log(x), np.log(y), 1); f = a + b * np.log(x)
                emit(kind, order, category, x, y, [np.exp(a), b], r2(np.log(y), f))
            elif kind == 3:
                b, a = np.polyfit(x, np.log(y), 1); f = a + b * x
                emit(kind, order, category, x, y, [np.exp(a), b], r2(np.log(y), f))
            else:
                p = np.polyfit(x, y, order); f = np.polyval(p, x)
                emit(kind, order, category, x, y, list(p[::-1][1:]) + [p[-1]], r2(y, f))
)PY";

TEST_F(Trend, AgainstNumpy) {
  // The probe must print exactly 1; a missing interpreter or module gives other output and skips
  // the test.
  if (CommandOutput("/usr/bin/python3 -c 'import numpy; print(1)' 2>/dev/null") != "1\n")
    GTEST_SKIP() << "no python3-numpy";
  // mkdtemp fills in the X's in place, so this has to be a writable array.
  char dir[] = "/tmp/charttrendXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string script = std::string(dir) + "/fits.py";
  // The temporary stream closes at the end of this statement, so the script is complete on disk
  // before python reads it.
  std::ofstream(script) << kNumpy;
  // Error output joins the lines, so a traceback fails the parse below and is shown in the
  // message.
  std::istringstream lines(CommandOutput("/usr/bin/python3 " + script + " 2>&1"));
  std::remove(script.c_str());
  // rmdir removes only an empty directory, hence the script goes first.
  rmdir(dir);
  int sets = 0;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream in(line);
    int kind, order, category, n, m;
    ASSERT_TRUE(in >> kind >> order >> category >> n) << line;
    std::vector<double> x(static_cast<size_t>(n)), y(static_cast<size_t>(n));
    for (double& v : x) in >> v;
    for (double& v : y) in >> v;
    in >> m;
    std::vector<double> want(static_cast<size_t>(m));
    for (double& v : want) in >> v;
    double r2;
    ASSERT_TRUE(in >> r2) << line;
    // For category sets the script uses x = 1 to n, the same positions a category chart takes by
    // itself.
    Chart& c = chart(category ? 1 : 2);
    ChartGroup& g = trend(c, kind, order, {});
    gfree(ge, g.data);
    g.data = static_cast<ChartDatum*>(gloc(ge, sizeof(ChartDatum) * size_t(n)));
    std::memset(static_cast<void*>(g.data), 0, sizeof(ChartDatum) * size_t(n));
    g.dataCount = n;
    for (int i = 0; i < n; i++) g.data[i].x[0] = x[size_t(i)], g.data[i].y[0] = y[size_t(i)];
    std::vector<double> observed(static_cast<size_t>(n));
    ASSERT_EQ(bg_compute_trendvals(ge, &c, &g, category, observed.data()), 0) << line;
    EXPECT_EQ(g.trendCoefCount, m);
    EXPECT_TRUE(near(std::vector<double>(g.trendCoefs, g.trendCoefs + m), want)) << "kind " << kind << " order " << order;
    // For power and exponential fits r squared is measured on the logarithms of y, in the script
    // as in the fit.
    EXPECT_NEAR(g.trendParam, r2, 1e-9) << "kind " << kind << " order " << order;
    sets++;
    while (ge->chartCount > 0) grDeleteChartFromList(ge, ge->chartCount - 1);
  }
  // Kinds 0 to 3 give 4 * 3 sets and the five polynomial orders 5 * 3, together 27. Without this
  // count, empty output would pass.
  EXPECT_EQ(sets, 27);
}

}  // namespace
