// The statistics add-in's handlers that relate two sets of numbers or test a
// hypothesis.
#include <cmath>

#include "kvdump.h"

#include "ssdescribe.h"
#include "ssdistrib.h"
#include "sshandler.h"
#include "ssrelate.h"

using namespace ssstat;

namespace {

// A value that is freed however the handler leaves.
struct Owned {
  KelData d;
  explicit Owned(KelData value) : d(value) {}
  ~Owned() { KvFreeData(d); }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  double number() const { return KvFloatFromDataPtr(d); }
};

// A flagged pair that releases itself.
struct Pair {
  SSFlaggedPair* p;
  int leaves;
  // The leaf count is taken over every leaf, so it equals the number of positions that getSSNumArr
  // writes below and bounds any index into the two vectors.
  explicit Pair(KelData value) : p(newFlaggedPair(value)), leaves(ssfGetNumElements(value, 0)) {
    int position = 0;
    getSSNumArr(value, p, &position);
  }
  ~Pair() { Free2DAloc(p); }
  Pair(const Pair&) = delete;
  Pair& operator=(const Pair&) = delete;
};

// Two ranges paired by position: only the positions holding two numbers.
struct ByPosition {
  std::vector<double> x, y;
};
ByPosition byPosition(KelData xs, KelData ys) {
  Pair a(xs), b(ys);
  // Comparing leaf counts rather than number counts keeps position i meaning the same place in
  // both ranges, whatever texts or nulls lie in between.
  if (a.leaves < 1 || a.leaves != b.leaves) raise(SSAOutNA);
  ByPosition out;
  // A position is dropped from both sides at once, so the pairs stay aligned: {1, "a", 3} against
  // {4, 5, 6} leaves x = {1, 3} and y = {4, 6}.
  for (int i = 0; i < a.leaves; ++i)
    if (a.p->flags[i] == 1.0 && b.p->flags[i] == 1.0) out.x.push_back(a.p->values[i]), out.y.push_back(b.p->values[i]);
  if (out.x.empty()) raise(SSAOutNA);
  return out;
}

// The first value of an argument gathered with empties; `missing` when there is none.
double firstValue(KelData value, const char* missing) {
  // Texts are skipped and a null leaf reads as 0, so {"a", 7} gives 7 while a leading null gives
  // 0.
  Gathered g(value, true);
  if (g.n == 0) raise(missing);
  return g.v[0];
}

// Least-squares sums of y on x.
struct Fit {
  double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0, d = 0;
  int n = 0;
  Fit(const double* x, const double* y, int count) : n(count) {
    for (int i = 0; i < n; ++i)
      sx += x[i], sy += y[i], sxx += x[i] * x[i], syy += y[i] * y[i], sxy += x[i] * y[i];
    // The common denominator is zero when x has no spread, which includes a single pair, so
    // callers test d before asking for the slope or intercept. For x = {1, 2, 3} and y = {2, 4, 6}
    // it is 3 * 14 - 6 * 6 = 6, the slope is (3 * 28 - 6 * 12) / 6 = 2 and the intercept 0.
    d = n * sxx - sx * sx;
  }
  double slope() const { return (n * sxy - sx * sy) / d; }
  double intercept() const { return (sy * sxx - sx * sxy) / d; }
};

// CORREL, COVAR, SLOPE, INTERCEPT and STEYX: the two ranges gathered separately,
// numbers only; the first argument's numbers are y for the regression members.
struct Separate {
  // Each side drops its own non-numbers, so index i counts numbers and not cells. Code that pairs
  // a with b must first check that the two counts agree.
  Gathered a, b;
  Separate(KelData args) : a(KvArrayElement(args, 0), false), b(KvArrayElement(args, 1), false) {}
};

// y from the first argument and x from the second, gathered separately: at least
// `least` pairs of equal counts (else "#N/A"), and a spread of x (else the text).
Fit separateFit(KelData args, int least, const char* flatX) {
  Separate s(args);
  if (s.a.n < least || s.a.n != s.b.n) raise(SSAOutNA);
  // The arguments come as y then x, while Fit takes x first, hence the swap.
  Fit f(s.b.v, s.a.v, s.a.n);
  if (f.d == 0) raise(flatX);
  return f;
}

// The slope of y on x times the slope of x on y is r squared. The root loses the sign, so it is
// taken back from the first slope: x = {1, 2, 3} with y = {3, 2, 1} has both slopes -1, product 1
// and result -1.
double pearson(KelData args) {
  exactly(args, 2);
  ByPosition p = byPosition(KvArrayElement(args, 0), KvArrayElement(args, 1));
  int n = int(p.x.size());
  double b1 = getSlope(p.x.data(), p.y.data(), &n);
  // getSlope signals an x without spread by zeroing n, so n has to be set again before the second
  // call.
  if (n == 0) raise(SSAOutNA);
  n = int(p.x.size());
  double b2 = getSlope(p.y.data(), p.x.data(), &n);
  double r = std::sqrt(b1 * b2);
  return b1 < 0 ? -r : r;
}

// Every cell of a range, row by row (the planes of a row one after the other); false
// at the first cell that is not a number.
bool xyTable(KelData value, int* rows, int* width, std::vector<double>* cells) {
  int planes = 0, cols = 0;
  KvCube* cube = KvInitCube(value, &planes, rows, &cols);
  if (!cube) return false;
  *width = planes * cols;
  // The loops stop through this flag instead of returning, so that the cube is freed on the one
  // way out.
  bool ok = true;
  for (int r = 0; r < *rows && ok; ++r)
    for (int p = 0; p < planes && ok; ++p)
      for (int c = 0; c < cols && ok; ++c) {
        // With the row outermost, a cell lands at r * width + p * cols + c, the layout V_LINEST
        // relies on when it picks out y.
        KelData cell = KvCubeElement(cube, p, r, c);
        ok = KvIsNumber(cell);
        if (ok) cells->push_back(KvFloatFromDataPtr(cell));
      }
  KvFreeCube(cube);
  return ok;
}

}  // namespace

extern "C" {

KelData V_CORREL(KelData args) {
  exactly(args, 2);
  Separate s(args);
  // Two numbers are the least that meanAndDeviation accepts.
  if (s.a.n < 2 || s.a.n != s.b.n) raise(SSAOutNA);
  double mx, sx, my, sy;
  meanAndDeviation(s.a.v, s.a.n, &mx, &sx);
  meanAndDeviation(s.b.v, s.b.n, &my, &sy);
  if (sx == 0 || sy == 0) raise(SSADivZeroError);
  double sum = 0;
  for (int i = 0; i < s.a.n; ++i) sum += (s.a.v[i] - mx) * (s.b.v[i] - my);
  // The divisor n - 1 matches the one inside both deviations. {1, 2, 3} and {2, 4, 6} give a sum
  // of 4 and deviations 1 and 2, so 4 / (2 * 1 * 2) = 1.
  return number(sum / ((s.a.n - 1) * sx * sy));
}

KelData V_COVAR(KelData args) {
  exactly(args, 2);
  Separate s(args);
  if (s.a.n < 2 || s.a.n != s.b.n) raise(SSAOutNA);
  return number(getCovar(s.a.v, s.b.v, s.a.n));
}

KelData V_PEARSON(KelData args) { return number(pearson(args)); }

KelData V_RSQ(KelData args) {
  double r = pearson(args);
  return number(r * r);
}

KelData V_SLOPE(KelData args) {
  exactly(args, 2);
  // A single pair passes the count check but has no spread of x, so it ends in the division text
  // and not in "#N/A".
  return number(separateFit(args, 1, SSADivZeroError).slope());
}

KelData V_INTERCEPT(KelData args) {
  atMost(args, 2);
  // A missing argument raises "#N/A" here, which is why exactly() with its own text does not
  // serve.
  if (KvArraySize(args) != 2) raise(SSAOutNA);
  return number(separateFit(args, 1, SSAOutNA).intercept());
}

KelData V_STEYX(KelData args) {
  exactly(args, 2);
  // Three pairs are needed because the divisor below holds n - 2.
  Fit f = separateFit(args, 3, SSADivZeroError);
  double b = f.slope(), n = f.n;
  // Under the root, the spread of y less the part the slope explains. For x = {1, 2, 3} and y =
  // {1, 2, 4} the slope is 1.5, and (14 - 6 * 2.25) / 3 gives about 0.167, whose root is 0.408.
  return number(std::sqrt((n * f.syy - f.sy * f.sy - (n * f.sxx - f.sx * f.sx) * b * b) / ((n - 2) * n)));
}

KelData V_FORCAST(KelData args) {
  exactly(args, 3);
  double point = firstValue(KvArrayElement(args, 0), SSAOutNA);
  // Known y is the second argument and known x the third. Pairing is by position, unlike in
  // V_SLOPE, so a text drops only its own pair.
  ByPosition p = byPosition(KvArrayElement(args, 2), KvArrayElement(args, 1));
  Fit f(p.x.data(), p.y.data(), int(p.x.size()));
  if (f.d == 0) raise(SSADivZeroError);
  return number(f.intercept() + f.slope() * point);
}

KelData V_FTEST(KelData args) {
  exactly(args, 2);
  Separate s(args);
  if (s.a.n < 2 || s.b.n < 2) raise(SSADivZeroError);
  double m, sd1, sd2;
  meanAndDeviation(s.a.v, s.a.n, &m, &sd1);
  meanAndDeviation(s.b.v, s.b.n, &m, &sd2);
  double v1 = sd1 * sd1, v2 = sd2 * sd2;
  if (v1 == 0 || v2 == 0) raise(SSADivZeroError);
  double f = v1 / v2, nu1 = s.a.n - 1, nu2 = s.b.n - 1;
  // The larger variance goes on top and the degrees of freedom move with it: variances 1 and 4
  // from 3 and 5 numbers give f = 4 with 4 and 2 degrees.
  if (f < 1) f = v2 / v1, std::swap(nu1, nu2);
  double p = 2 * (1 - ssFDistribution(f, nu1, nu2));
  // With unequal degrees the upper tail can exceed one half even for f above 1. The doubled value
  // is then folded back, 1.1 becoming 0.9.
  return number(p > 1 ? 2 - p : p);
}

KelData V_TTEST(KelData args) {
  exactly(args, 4);
  // Fractions are cut off before the check, so 2.9 counts as 2 tails; the type is read the same
  // way.
  double tails = std::trunc(firstValue(KvArrayElement(args, 2), SSANotEnoughArgs));
  if (tails != 1 && tails != 2) raise(SSAOutOfRangeArgs);
  double type = std::trunc(firstValue(KvArrayElement(args, 3), SSANotEnoughArgs));
  if (type != 1 && type != 2 && type != 3) raise(SSAOutOfRangeArgs);
  Gathered a(KvArrayElement(args, 0), true), b(KvArrayElement(args, 1), true);
  if (a.n < 1 || b.n < 1 || (type == 1 && a.n != b.n)) raise(SSAOutOfRangeArgs);
  double n1 = a.n, n2 = b.n;
  double m1 = getAverage(a.v, a.n), m2 = getAverage(b.v, b.n), v1 = getVariance(a.v, a.n), v2 = getVariance(b.v, b.n);
  double t, nu;
  if (type == 1) {
    // getCovar divides by n but getVariance by n - 1, so the covariance is rescaled before the two
    // are combined. {1, 2, 3} and {2, 4, 6} give c = 2, variances 1 and 4, and t = 2 / sqrt(1 /
    // 3), about 3.46.
    double c = getCovar(a.v, b.v, a.n) * n1 / (n1 - 1);
    t = std::fabs(m1 - m2) / std::sqrt((v1 + v2 - 2 * c) / n1);
    nu = n1 - 1;
  } else if (type == 2) {
    nu = n1 + n2 - 2;
    // The two variances are pooled, each weighted by its degrees of freedom.
    t = std::fabs(m1 - m2) / std::sqrt((1 / n1 + 1 / n2) * ((n1 - 1) * v1 + (n2 - 1) * v2) / nu);
  } else {
    double s = std::sqrt(v1 / n1 + v2 / n2);
    t = std::fabs(m1 - m2) / s;
    // Unequal variances give a degree count that is usually fractional, so nu is a double.
    nu = s == 0 ? 0 : std::pow(s, 4) / ((v2 / n2) * (v2 / n2) / (n2 - 1) + (v1 / n1) * (v1 / n1) / (n1 - 1));
  }
  // t is not negative, so -t asks for the lower tail, which by symmetry equals the upper one.
  double q = ssStudentT(-t, nu);
  return number(tails == 1 ? q : 2 * q);
}

KelData V_ZTEST(KelData args) {
  atMost(args, 3);
  int count = KvArraySize(args);
  if (count < 2) raise(SSANotEnoughArgs);
  KelData data = KvArrayElement(args, 0);
  // The data as the one argument of AVERAGE and STDDEV.
  Owned one(KvAddDataToArray(KvMakeArray(0), 0, KvCopyData(data)));
  // The handlers return values that must be freed; the temporary Owned does so once the number is
  // read.
  double mean = Owned(V_AVERAGE(one.d)).number();
  double point = firstValue(KvArrayElement(args, 1), SSANotEnoughArgs);
  double sigma = count == 2 ? Owned(V_STDDEV(one.d)).number() : firstValue(KvArrayElement(args, 2), SSANotEnoughArgs);
  if (sigma <= 0) raise(SSADivZeroError);
  Gathered g(data, true);
  // A mean of 5 against a point of 4, with sigma 2 and 16 numbers, gives z = 1 * 4 / 2 = 2.
  double z = (mean - point) * std::sqrt(double(g.n)) / sigma;
  Owned zs(KvAddFloatToArray(KvMakeArray(0), 0, z));
  return number(1 - Owned(V_NORMSDIST(zs.d)).number());
}

KelData V_LINEST(KelData args) {
  atMost(args, 4);
  int ry = 0, wy = 0, rx = 0, k = 0;
  std::vector<double> ycells, x;
  bool ok = xyTable(KvArrayElement(args, 0), &ry, &wy, &ycells);
  ok = xyTable(KvArrayElement(args, 1), &rx, &k, &x) && ok;
  if (!ok || ry != rx || ry < 1) raise(SSAOutOfRangeArgs);
  std::vector<double> y;
  // Only the first column of the y range is used: with a width of 2, rows 0, 1 and 2 read cells 0,
  // 2 and 4.
  for (int r = 0; r < ry; ++r) y.push_back(ycells[size_t(r) * size_t(wy)]);
  std::vector<double> b(size_t(k) + 1, 0);
  if (!ssLeastSquares(x.data(), y.data(), ry, k, b.data()))
    KvError(1, "Error in statistical function, memory leak possible.", "Calculation Error");
  KelData result = KvMakeArray(0);
  for (int j = 0; j <= k; ++j) result = KvAddFloatToArray(result, j, b[size_t(j)]);
  return result;
}

}  // extern "C"
