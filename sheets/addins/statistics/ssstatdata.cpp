// The statistics add-in's argument walks and shared numeric routines.
#include "ssstatdata.h"

#include <cmath>
#include <cstring>

#include "kvdump.h"
#include "kvhostsvc.h"
#include "ssstats.h"

namespace {

// Visits every leaf of the value, depth first, elements in array order.
template <typename Visit>
void eachLeaf(KelData value, Visit&& visit) {
  // Nulls are handed to the visitor like other leaves, so each visitor decides about them. An
  // empty array yields no visit, and {1, {2, 3}} visits 1, 2, 3.
  if (!KvIsArray(value)) {
    visit(value);
    return;
  }
  int n = KvArraySize(value);
  for (int i = 0; i < n; ++i) eachLeaf(KvArrayElement(value, i), visit);
}

// Texts, N/A and ERROR values (binary) and nulls are no numbers.
bool isNumber(KelData leaf) { return KvIsNumber(leaf); }

double* gather(KelData value, int* last, int* leaves, void (*walk)(KelData, double*, int*)) {
  *leaves = ssfGetNumElements(value, 0);
  // A walk writes at most one number per leaf, so the leaf count is always room enough. At least
  // one slot is requested even for a value without leaves.
  auto* v = static_cast<double*>(TaskAlloc(sizeof(double) * size_t(*leaves > 0 ? *leaves : 1)));
  int position = 0;
  // The walk leaves position at the count of numbers written: {1, "a", 3} has 3 leaves, position
  // ends at 2 and *last becomes 1.
  walk(value, v, &position);
  *last = position - 1;
  return v;
}

// Sums of x, y, x^2 and xy.
struct Sums {
  double x = 0, y = 0, xx = 0, xy = 0;
};
Sums sums(const double* x, const double* y, int n) {
  Sums s;
  for (int i = 0; i < n; ++i) s.x += x[i], s.y += y[i], s.xx += x[i] * x[i], s.xy += x[i] * y[i];
  return s;
}

}  // namespace

int ssfGetNumElements(KelData value, int count) {
  eachLeaf(value, [&](KelData) { ++count; });
  return count;
}

void ssfGetNumDataFromKelData(KelData value, double* vector, int* position) {
  eachLeaf(value, [&](KelData leaf) {
    // The null test comes first because isNumber would reject a null and drop it. {null, "a", 5}
    // yields 0, 5 here and just 5 from the numbers-only walk.
    if (!leaf) vector[(*position)++] = 0;
    else if (isNumber(leaf)) vector[(*position)++] = KvFloatFromDataPtr(leaf);
  });
}

void ssfGetOnlyNumDataFromKelData(KelData value, double* vector, int* position) {
  eachLeaf(value, [&](KelData leaf) {
    if (leaf && isNumber(leaf)) vector[(*position)++] = KvFloatFromDataPtr(leaf);
  });
}

double* getSSNumData(KelData value, int* last, int* leaves) {
  return gather(value, last, leaves, ssfGetNumDataFromKelData);
}

double* getSSOnlyNumData(KelData value, int* last, int* leaves) {
  return gather(value, last, leaves, ssfGetOnlyNumDataFromKelData);
}

void getSSNumArr(KelData value, SSFlaggedPair* pair, int* position) {
  eachLeaf(value, [&](KelData leaf) {
    // The flag tells a real 0 from a leaf that is no number, since both store the value 0.0.
    bool number = leaf && isNumber(leaf);
    pair->flags[*position] = number ? 1.0 : 0.0;
    pair->values[*position] = number ? KvFloatFromDataPtr(leaf) : 0.0;
    // The position moves on for non-numbers too, which keeps two pairs comparable index by index.
    ++*position;
  });
}

SSFlaggedPair* newFlaggedPair(KelData value) {
  size_t n = size_t(ssfGetNumElements(value, 0));
  auto* pair = static_cast<SSFlaggedPair*>(TaskCalloc(1, sizeof(SSFlaggedPair)));
  pair->flags = static_cast<double*>(TaskCalloc(n ? n : 1, sizeof(double)));
  pair->values = static_cast<double*>(TaskCalloc(n ? n : 1, sizeof(double)));
  return pair;
}

void Free2DAloc(SSFlaggedPair* pair) {
  if (!pair) return;
  // The vectors go first, as their addresses are read from the pair itself.
  TaskFree(pair->flags);
  TaskFree(pair->values);
  TaskFree(pair);
}

double addNum(const double* x, int n) {
  double s = 0;
  for (int i = 0; i < n; ++i) s += x[i];
  return s;
}

// n must be at least 1, since an empty vector would divide zero by zero.
double getAverage(const double* x, int n) { return n == 1 ? x[0] : addNum(x, n) / n; }

double getVariance(const double* x, int n) {
  // A single number has no spread, and the divisor n - 1 would be zero.
  if (n == 1) return 0;
  double mean = getAverage(x, n), s = 0;
  for (int i = 0; i < n; ++i) s += (x[i] - mean) * (x[i] - mean);
  return s / (n - 1);
}

double getStdevp(const double* x, int n) { return n == 1 ? 0 : std::sqrt(getVariance(x, n)); }

double getCovar(const double* x, const double* y, int n) {
  double mx = getAverage(x, n), my = getAverage(y, n), s = 0;
  for (int i = 0; i < n; ++i) s += (x[i] - mx) * (y[i] - my);
  // The divisor is n, not the n - 1 of getVariance; V_TTEST rescales for that reason.
  return s / n;
}

double getSlope(const double* x, const double* y, int* n) {
  Sums s = sums(x, y, *n);
  double d = *n * s.xx - s.x * s.x;
  // The comma expression clears the caller's count and returns 0. A zeroed *n is what tells this
  // case from a true slope of 0, so a caller that reuses its count must restore it.
  if (d == 0) return *n = 0, 0;
  return (*n * s.xy - s.x * s.y) / d;
}

double getIntercept(const double* x, const double* y, int* n) {
  Sums s = sums(x, y, *n);
  double d = *n * s.xx - s.x * s.x;
  if (d == 0) return *n = 0, 0;
  return (s.y * s.xx - s.x * s.xy) / d;
}

// 0 and 1 give 1. Beyond 170 the product overflows a double to infinity, where logNfactorial still
// gives a finite result.
double nFactorial(int k) {
  double f = 1;
  for (int i = 2; i <= k; ++i) f *= i;
  return f;
}

double logNfactorial(int k) {
  double s = 0;
  for (int i = 2; i <= k; ++i) s += std::log(double(i));
  return s;
}

double logGamma(double x) {
  static const double coefficients[6] = {76.18009173, -86.50532033, 24.01409822,
                                         -1.231739516, 0.00120858003, -0.00000536382};
  // The series' own value of pi, kept for the reflection below 1.
  const double pi = 3.141592653637418;
  // Below 1 the series is evaluated at 2 - x, keeping its argument above 1, and the reflection at
  // the end converts the result. For x = 0.5 it computes ln Gamma(1.5), about -0.121, and returns
  // 0.452 + 0.121 - 0 = 0.572, the logarithm of the root of pi.
  double z = x < 1 ? 2 - x : x;
  double y = z - 1, t = y + 5.5;
  t -= (y + 0.5) * std::log(t);
  double s = 1.0;
  for (double c : coefficients) {
    y += 1;
    s += c / y;
  }
  double r = -t + std::log(2.50662827465 * s);
  if (x < 1) return std::log(pi * (1 - x)) - r - std::log(std::sin(pi * (1 - x)));
  return r;
}

double* V_STAT(KelData args, int* n) {
  int last, leaves;
  double* x = getSSOnlyNumData(args, &last, &leaves);
  *n = last + 1;
  if (*n == 0) {
    TaskFree(x);
    return nullptr;
  }
  // For one number the gathered vector itself is handed over and only its first slot is filled, so
  // callers must check *n before reading any further statistic.
  if (*n == 1) return x;
  auto* out = static_cast<double*>(TaskAlloc(sizeof(double) * SS_SUMMARY_SIZE));
  ssSummaryStatistics(x, *n, out);
  TaskFree(x);
  return out;
}
