// Trend lines fitted to a series: straight lines through the points or through their
// logarithms, polynomials by linear least squares over the normal equations solved
// by LU decomposition, and moving averages; the fitted values replace the points'
// and the coefficient of determination is kept with the series.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "chart.h"
#include "gedoc.h"

namespace {

// Returned by bg_compute_trend_poly and bg_compute_trendvals when the data or the order rules the
// fit out; both return it before any point, coefficient or trendParam has been changed.
constexpr int kNoFit = 23596;
// Stands in for a zero pivot in bg_ludcmp, so that the divisions by the diagonal there and in
// bg_lubksb stay defined.
constexpr double kTiny = 1.0e-20;

// Points of type 2 and 3 are left out of the fits and of R squared. The moving average itself
// assigns these two types to points it has no value for.
bool takesPart(const Chart* c, const ChartDatum& p) {
  const unsigned type = ch_point_type(c, p);
  return type != 2 && type != 3;
}

// On a category axis x is the point's 1-based place in the whole series, skipped points included:
// if index 1 is left out, indices 0 and 2 still lie at x 1 and 3. So x is positive there and a
// logarithm of it is defined.
double xOf(const ChartGroup* g, int i, int category) { return category ? i + 1 : g->data[i].x[0]; }

// The indices of the points that take part, in their order.
std::vector<int> partakers(const Chart* c, const ChartGroup* g) {
  std::vector<int> at;
  for (int i = 0; g->data && i < g->dataCount; i++)
    if (takesPart(c, g->data[i])) at.push_back(i);
  return at;
}

// With a and b from the straight line, Linear is y = a + b*x, Log is y = a + b*ln x, Exp is y =
// e^a * e^(b*x) and Power is y = e^a * x^b.
enum class Form { Linear, Log, Exp, Power };

}  // namespace

// Rows are separate zeroed blocks, so a matrix must go back through matrix_free with the same row
// count. Counts of zero or less are rounded up to one element in the request.
double** matrix_alloc(GE* ge, int rows, int columns) {
  auto** m = static_cast<double**>(gloc(ge, sizeof(double*) * size_t(rows > 0 ? rows : 1)));
  if (!m) return nullptr;
  for (int i = 0; i < rows; i++) {
    m[i] = static_cast<double*>(gloc(ge, sizeof(double) * size_t(columns > 0 ? columns : 1)));
    if (m[i]) std::memset(m[i], 0, sizeof(double) * size_t(columns > 0 ? columns : 1));
  }
  return m;
}

void matrix_free(GE* ge, double** m, int rows, int) {
  if (!m) return;
  for (int i = 0; i < rows; i++) gfree(ge, m[i]);
  gfree(ge, m);
}

// Sorts ascending, moving companions along with the keys; companions may be null. Each exchange
// puts a larger key in slot last and restarts the scan, and last steps down once nothing before it
// is larger: 3,1,2 becomes 2,1,3 and then 1,2,3. The strict comparison keeps equal keys from being
// exchanged forever.
void bgBubbleSort(double* keys, double* companions, int n) {
  for (int last = n - 1; last >= 1;) {
    int i = 0;
    while (i < last && !(keys[i] > keys[last])) i++;
    if (i == last) {
      last--;
      continue;
    }
    std::swap(keys[i], keys[last]);
    if (companions) std::swap(companions[i], companions[last]);
  }
}

// Orders whole rows by their first column, which holds x to the first power. Comparisons and
// exchanges follow the same sequence as in bgBubbleSort, so both leave equal x values in the same
// order; bg_compute_trend_poly relies on that to keep ys in step with rows.
void bgBubbleSortPoly(double** rows, double* y, int n, int width) {
  for (int last = n - 1; last >= 1;) {
    int i = 0;
    while (i < last && !(rows[i][0] > rows[last][0])) i++;
    if (i == last) {
      last--;
      continue;
    }
    for (int k = 0; k < width; k++) std::swap(rows[i][k], rows[last][k]);
    std::swap(y[i], y[last]);
  }
}

// The slope comes from x values centred on their mean, which avoids subtracting large sums. For
// (1,2), (2,4), (3,6) with sigma 1, t is -1, 0, 1, st2 is 2 and the slope is (-2 + 6) / 2 = 2; the
// intercept is then (12 - 6 * 2) / 3 = 0.
void bg_linear_fit(const double* x, const double* y, int n, const double* sigma, double* intercept, double* slope) {
  double s = 0, sx = 0, sy = 0;
  for (int i = 0; i < n; i++) {
    const double w = 1 / std::sqrt(sigma[i]);
    s += w, sx += w * x[i], sy += w * y[i];
  }
  double st2 = 0, b = 0;
  for (int i = 0; i < n; i++) {
    const double t = (x[i] - sx / s) / sigma[i];
    st2 += t * t;
    b += t * y[i] / sigma[i];
  }
  b /= st2;
  *slope = b;
  *intercept = (sy - sx * b) / s;
}

// Factors a in place into a unit lower and an upper triangle, exchanging rows as it goes. index[j]
// records the row exchanged with row j, which bg_lubksb needs to reorder the right side; parity
// flips with each exchange. A row of zeros gives 222, before a has been altered.
int bg_ludcmp(GE* ge, double** a, int n, int* index, double* parity) {
  std::vector<double> scale(static_cast<size_t>(n));
  *parity = 1;
  for (int i = 0; i < n; i++) {
    double big = 0;
    for (int j = 0; j < n; j++) big = std::fmax(big, std::fabs(a[i][j]));
    if (big == 0) {
      // Standard error: programs linking the charts may write their result on standard output.
      std::fputs("Error, in BG_LUDCMP, singular - matrix\n", stderr);
      return 222;
    }
    // Pivots are compared relative to the largest element of their row, so a row does not win
    // merely because its numbers are big. This matters with powers of x, whose columns differ
    // widely in size.
    scale[size_t(i)] = 1 / big;
  }
  (void)ge;
  for (int j = 0; j < n; j++) {
    for (int i = 0; i < j; i++) {
      double sum = a[i][j];
      for (int k = 0; k < i; k++) sum -= a[i][k] * a[k][j];
      a[i][j] = sum;
    }
    double big = 0;
    int imax = j;
    for (int i = j; i < n; i++) {
      double sum = a[i][j];
      for (int k = 0; k < j; k++) sum -= a[i][k] * a[k][j];
      a[i][j] = sum;
      const double merit = scale[size_t(i)] * std::fabs(sum);
      if (merit > big) big = merit, imax = i;
    }
    if (j != imax) {
      for (int k = 0; k < n; k++) std::swap(a[imax][k], a[j][k]);
      *parity = -*parity;
      // The row moved down keeps its own scale. Slot j needs no update, since later columns look
      // only at rows below j.
      scale[size_t(imax)] = scale[size_t(j)];
    }
    index[j] = imax;
    if (a[j][j] == 0) a[j][j] = kTiny;
    if (j != n - 1) {
      const double pivot = a[j][j];
      for (int i = j + 1; i < n; i++) a[i][j] /= pivot;
    }
  }
  if (n > 0 && a[n - 1][n - 1] == 0) a[n - 1][n - 1] = kTiny;
  return 0;
}

// Solves in place using the factors and index from bg_ludcmp, with b as an n by 1 matrix. The
// forward pass applies the row exchanges as it goes and needs no division because the lower
// diagonal is 1; the backward pass divides by the upper diagonal.
void bg_lubksb(double** a, int n, const int* index, double** b) {
  int first = -1;
  for (int i = 0; i < n; i++) {
    const int ip = index[i];
    double sum = b[ip][0];
    b[ip][0] = b[i][0];
    // first is the earliest row with a nonzero sum; the entries before it are zero and add
    // nothing, so the inner loop starts there.
    if (first >= 0)
      for (int j = first; j < i; j++) sum -= a[i][j] * b[j][0];
    else if (sum != 0)
      first = i;
    b[i][0] = sum;
  }
  for (int i = n - 1; i >= 0; i--) {
    double sum = b[i][0];
    for (int j = i + 1; j < n; j++) sum -= a[i][j] * b[j][0];
    b[i][0] = sum / a[i][i];
  }
}

void get_row_from_array(double** rows, double* out, int row, int ma) {
  for (int k = 0; k < ma; k++) out[k] = rows[row][k];
  // The last basis function is the constant 1, replacing the 0 stored in that column. For order 2
  // and x = 3 the basis is 3, 9, 1, so the constant term is the last coefficient, not the first.
  if (ma > 0) out[ma - 1] = 1;
}

void bg_fill_x_vals(const ChartGroup* g, double** rows, int row, int category) {
  const double x = xOf(g, row, category);
  double p = 1;
  for (int k = 0; k < g->trendOrder; k++) rows[row][k] = p *= x;
}

// Fits the parameters named in the first mfit entries of list and holds the others at the values
// already in coefs. list needs room for ma entries, as the held ones are appended to it. normal is
// overwritten by its LU factors, and coefs changes only on success. An index out of range or
// repeated gives 333.
int bg_lfit(GE* ge, double** rows, const double* y, const double* sigma, int n, double* coefs, int ma, int* list,
            int mfit, double** normal, BasisFunction basis) {
  // Each parameter once among the fitted ones, the others listed after them.
  std::vector<int> seen(static_cast<size_t>(ma), 0);
  bool bad = mfit > ma || mfit < 0;
  for (int j = 0; !bad && j < mfit; j++) {
    if (list[j] < 0 || list[j] >= ma || seen[size_t(list[j])]) bad = true;
    else seen[size_t(list[j])] = 1;
  }
  int listed = mfit;
  for (int k = 0; !bad && k < ma; k++)
    if (!seen[size_t(k)]) list[listed++] = k;
  if (bad || listed != ma) {
    std::fputs("Error Occured\n", stderr);
    return 333;
  }
  double** rhs = matrix_alloc(ge, mfit, 1);
  std::vector<double> f(static_cast<size_t>(ma));
  for (int j = 0; j < mfit; j++)
    for (int k = 0; k < mfit; k++) normal[j][k] = 0;
  for (int i = 0; i < n; i++) {
    basis(rows, f.data(), i, ma);
    double v = y[i];
    // The share of the held parameters is taken off y first, leaving only what the fitted ones
    // must explain. bg_compute_trend_poly fits all of them, so there this loop does nothing.
    for (int j = mfit; j < ma; j++) v -= coefs[list[j]] * f[size_t(list[j])];
    const double s = 1 / (sigma[i] * sigma[i]);
    for (int j = 0; j < mfit; j++) {
      const double wt = f[size_t(list[j])] * s;
      // The normal matrix is symmetric, so only its lower half is summed here and mirrored once
      // all points are in.
      for (int k = 0; k <= j; k++) normal[j][k] += wt * f[size_t(list[k])];
      rhs[j][0] += v * wt;
    }
  }
  for (int j = 1; j < mfit; j++)
    for (int k = 0; k < j; k++) normal[k][j] = normal[j][k];
  std::vector<int> index(static_cast<size_t>(mfit > 0 ? mfit : 1));
  double parity;
  int r = bg_ludcmp(ge, normal, mfit, index.data(), &parity);
  if (r == 0) {
    bg_lubksb(normal, mfit, index.data(), rhs);
    for (int j = 0; j < mfit; j++) coefs[list[j]] = rhs[j][0];
  }
  matrix_free(ge, rhs, mfit, 1);
  return r;
}

// Returns 0 if a point that takes part has a value whose logarithm the fit needs but which is not
// positive. x is tested only for value-value charts; y is tested for kinds 2 and 3 in either case.
int check_vals(GE*, Chart* c, ChartGroup* g, int valueValue) {
  const int kind = g->trendKind;
  for (int i : partakers(c, g)) {
    const double x = g->data[i].x[0], y = g->data[i].y[0];
    if (valueValue) {
      if ((kind == 3 || kind == 2) && y <= 0) return 0;
      if ((kind == 1 || kind == 2) && x <= 0) return 0;
    } else if ((kind == 2 || kind == 3) && y <= 0) {
      return 0;
    }
  }
  return 1;
}

namespace {

// The two-coefficient fits: a line through (u, v) in the form's space.
int fitLine(Chart* c, ChartGroup* g, int category, double* out, Form form) {
  const std::vector<int> at = partakers(c, g);
  const int n = int(at.size());
  std::vector<double> u(at.size()), v(at.size()), sigma(at.size(), 1.0);
  double lastU = 0;  // a first point without a positive x for a logarithm lies at x 1
  for (int k = 0; k < n; k++) {
    const double x = xOf(g, at[size_t(k)], category), y = g->data[at[size_t(k)]].y[0];
    const bool logX = form == Form::Log || form == Form::Power, logY = form == Form::Exp || form == Form::Power;
    double uk = x;
    if (logX) uk = x > 0 ? std::log(x) : (form == Form::Log ? lastU : 0);
    u[size_t(k)] = lastU = uk;
    v[size_t(k)] = logY ? (y > 0 ? std::log(y) : 0) : y;
  }
  // Category positions already ascend. Otherwise the pairs are sorted, so below the k-th smallest
  // x goes into the k-th slot that takes part, and a slot may end up with another point's pair.
  if (!category) bgBubbleSort(u.data(), v.data(), n);
  double a = 0, b = 0;
  if (n > 0) bg_linear_fit(u.data(), v.data(), n, sigma.data(), &a, &b);
  const bool exponentiated = form == Form::Exp || form == Form::Power;
  g->trendCoefCount = 2;
  // The line was fitted to ln y, so its intercept is turned back into a factor: the stored pair
  // then gives y = c0 * e^(c1 * x) or y = c0 * x^c1.
  g->trendCoefs[0] = exponentiated ? std::exp(a) : a;
  g->trendCoefs[1] = b;
  for (int k = 0; k < n; k++) {
    ChartDatum& d = g->data[at[size_t(k)]];
    const double fit = a + b * u[size_t(k)];
    d.y[0] = exponentiated ? std::exp(fit) : fit;
    if (!category) d.x[0] = form == Form::Log || form == Form::Power ? std::exp(u[size_t(k)]) : u[size_t(k)];
    // out receives the observed y in the same slot as its fitted value, after any sorting, so that
    // rSquared compares matching pairs. It is indexed like g->data, and entries of skipped points
    // are left alone.
    out[at[size_t(k)]] = exponentiated ? std::exp(v[size_t(k)]) : v[size_t(k)];
  }
  return 0;
}

// Must run after the fit, when y holds fitted values and observed the originals. Observed 1, 2, 3
// give so = 6 and so2 = 14, hence sst = 14 - 36 / 3 = 2. Equal observations or no points make sst
// 0, and the result is then 0 instead of a division by zero.
double rSquared(Chart* c, ChartGroup* g, const double* observed, double (*space)(double)) {
  double sse = 0, so = 0, so2 = 0;
  const std::vector<int> at = partakers(c, g);
  for (int i : at) {
    const double f = space(g->data[i].y[0]), o = space(observed[i]);
    sse += (o - f) * (o - f);
    so += o, so2 += o * o;
  }
  const double sst = at.empty() ? 0 : so2 - so * so / double(at.size());
  return sst == 0 ? 0 : 1 - sse / sst;
}

double same(double v) { return v; }
double natural(double v) { return std::log(v); }
double decimal(double v) { return std::log10(v); }

}  // namespace

int bg_compute_trend_linear(GE*, Chart* c, ChartGroup* g, int k, double* o) { return fitLine(c, g, k, o, Form::Linear); }
int bg_compute_trend_log(GE*, Chart* c, ChartGroup* g, int k, double* o) { return fitLine(c, g, k, o, Form::Log); }
int bg_compute_trend_exp(GE*, Chart* c, ChartGroup* g, int k, double* o) { return fitLine(c, g, k, o, Form::Exp); }
int bg_compute_trend_power(GE*, Chart* c, ChartGroup* g, int k, double* o) { return fitLine(c, g, k, o, Form::Power); }

int bg_compute_trend_poly(GE* ge, Chart* c, ChartGroup* g, int category, double* out) {
  const int m = g->trendOrder;
  if (m <= 0) return 0;
  if (m == 1) return bg_compute_trend_linear(ge, c, g, category, out);
  if (m + 1 > kChartTrendCoefs) return kNoFit;  // more coefficients than the series holds
  const int width = m + 1;
  const std::vector<int> at = partakers(c, g);
  const int n = int(at.size());
  double** rows = matrix_alloc(ge, n, width);
  double** normal = matrix_alloc(ge, width, width);
  std::vector<double> y(at.size()), sigma(at.size(), 1.0), xs(at.size()), ys(at.size());
  for (int k = 0; k < n; k++) {
    const double x = xOf(g, at[size_t(k)], category);
    double p = 1;
    // Column e holds x to the power e + 1, which is why coefs[e] multiplies rows[k][e] when the
    // fitted value is built.
    for (int e = 0; e < m; e++) rows[k][e] = p *= x;
    rows[k][m] = 0;
    y[size_t(k)] = ys[size_t(k)] = g->data[at[size_t(k)]].y[0];
    xs[size_t(k)] = x;
  }
  if (!category) {
    bgBubbleSortPoly(rows, y.data(), n, width);
    bgBubbleSort(xs.data(), ys.data(), n);
  }
  double coefs[kChartTrendCoefs] = {};
  std::vector<int> list(static_cast<size_t>(width));
  for (int k = 0; k < width; k++) list[size_t(k)] = k;
  // With no points to fit, the normal matrix is all zeros, bg_ludcmp returns 222 and the stored
  // coefficients are all 0.
  if (bg_lfit(ge, rows, y.data(), sigma.data(), n, coefs, width, list.data(), width, normal, get_row_from_array))
    for (double& v : coefs) v = 0;
  g->trendCoefCount = width;
  for (int k = 0; k < width; k++) g->trendCoefs[k] = coefs[k];
  for (int k = 0; k < n; k++) {
    ChartDatum& d = g->data[at[size_t(k)]];
    double fit = coefs[m];
    for (int e = 0; e < m; e++) fit += coefs[e] * rows[k][e];
    d.y[0] = fit;
    if (!category) d.x[0] = rows[k][0];
    out[at[size_t(k)]] = ys[size_t(k)];
  }
  matrix_free(ge, rows, n, width);
  matrix_free(ge, normal, width, width);
  return 0;
}

void bg_compute_trend_movavg(GE*, Chart* c, ChartGroup* g, int) {
  const int m = g->trendOrder, n = g->data ? g->dataCount : 0;
  if (m <= 1) return;
  std::vector<double> observed(static_cast<size_t>(n));
  // Averages overwrite y while later windows still need the original values, hence the copy.
  for (int i = 0; i < n; i++) observed[size_t(i)] = g->data[i].y[0];
  for (int i = 0; i + m <= n; i++) {
    double sum = 0;
    int count = 0;
    for (int k = i; k < i + m; k++)
      if (takesPart(c, g->data[k])) sum += observed[size_t(k)], count++;
    // The average goes to the last point of its window. With order 3 and y 2, 4, 9, 5, the third
    // point becomes 15 / 3 = 5 and the fourth 18 / 3 = 6. Skipped points count neither in the sum
    // nor in the divisor.
    ChartDatum& last = g->data[i + m - 1];
    if (count) last.y[0] = sum / count;
    else last.pointType = 2;
  }
  // The first m - 1 points have no full window. They are marked only after the averaging, because
  // their values still enter the windows that follow. If the order exceeds the number of points,
  // the whole series is marked.
  for (int i = 0; i < m - 1 && i < n; i++) g->data[i].pointType = 3;
}

double bg_compute_r_squared(GE*, Chart* c, ChartGroup* g, const double* observed) {
  return rSquared(c, g, observed, same);
}
double bg_compute_r_squared_poly(GE* ge, Chart* c, ChartGroup* g, const double* observed) {
  return bg_compute_r_squared(ge, c, g, observed);
}
double bg_compute_r_squared_exp(GE*, Chart* c, ChartGroup* g, const double* observed) {
  return rSquared(c, g, observed, natural);
}
double bg_compute_r_squared_power(GE*, Chart* c, ChartGroup* g, const double* observed) {
  return rSquared(c, g, observed, decimal);
}

// Fits the trend chosen by trendKind, overwriting the points, and stores R squared in trendParam.
// In each case the fit comes first, since it fills out and the fitted y that R squared reads.
int bg_compute_trendvals(GE* ge, Chart* c, ChartGroup* g, int category, double* out) {
  const int valueValue = c->kind == 2;
  const int kind = g->trendKind;
  if ((kind == 1 || kind == 2 || kind == 3) && !check_vals(ge, c, g, valueValue)) return kNoFit;
  if (kind == 4 && g->trendOrder + 1 > kChartTrendCoefs) return kNoFit;
  double r = 0;
  switch (kind) {
    case 0: bg_compute_trend_linear(ge, c, g, category, out), r = bg_compute_r_squared(ge, c, g, out); break;
    case 1: bg_compute_trend_log(ge, c, g, category, out), r = bg_compute_r_squared(ge, c, g, out); break;
    // The power fit is judged by natural logarithms, as the exponential one is. The base does not
    // matter: changing it scales sse and sst by the same factor, and their ratio stays put.
    case 2: bg_compute_trend_power(ge, c, g, category, out), r = bg_compute_r_squared_exp(ge, c, g, out); break;
    case 3: bg_compute_trend_exp(ge, c, g, category, out), r = bg_compute_r_squared_exp(ge, c, g, out); break;
    case 4: bg_compute_trend_poly(ge, c, g, category, out), r = bg_compute_r_squared_poly(ge, c, g, out); break;
    // A moving average has no coefficients and fills no out, so 1 is stored instead of a computed
    // R squared.
    case 5: bg_compute_trend_movavg(ge, c, g, category), r = 1; break;
    default: break;
  }
  g->trendParam = r;
  return 0;
}
