// The statistics add-in's handlers that describe one set of numbers: centre,
// spread and shape, order statistics and STANDARDIZE, with the unregistered
// AVERAGE, MEDIAN, STDDEV, STDDEVP and VARIANCE.
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "kvdump.h"
#include "kvhostsvc.h"
#include "ssaddin.h"
#include "ssdescribe.h"
#include "sshandler.h"
#include "ssstatdata.h"
#include "ssstats.h"

namespace {

using namespace ssstat;

// The values of LARGE and SMALL: the data's numbers and k from the second argument.
KelData orderStatistic(KelData args, bool descending, const char* fewerValues) {
  // Shared by LARGE and SMALL, which differ in sort direction and in the text raised when the
  // second argument is unusable.
  exactly(args, 2);
  Gathered data(KvArrayElement(args, 0), false);
  if (data.n == 0) raise(SSAEmptyRange);
  Gathered k(KvArrayElement(args, 1), true);
  // Having fewer numbers than leaves means that something in the second argument was not a number,
  // and one such leaf is enough to refuse it.
  if (k.n < k.leaves || k.n == 0) raise(fewerValues);
  double kk = std::trunc(k.v[0]);
  // The fraction is dropped before the range check, so 2.9 selects the second value and 0.9 is
  // refused.
  if (kk < 1 || kk > data.n) raise(SSAOutOfRangeArgs);
  // k counts from 1 and the vector from 0: for 5, 1, 9 and k = 2 the descending order 9, 5, 1
  // gives 5.
  return number(data.sorted(descending)[size_t(kk) - 1]);
}

// The interpolated percentile of sorted numbers.
double percentile(const std::vector<double>& s, double k) {
  // Places k on the scale of indexes 0 to size - 1. For 10, 20, 30, 40 and k = 0.25, p is 0.75, so
  // the result lies three quarters of the way from 10 to 20, at 17.5.
  double p = k * double(s.size() - 1);
  size_t i = size_t(p);
  // k = 1, or a single number, leaves no upper neighbour to interpolate with.
  if (i + 1 >= s.size()) return s.back();
  return s[i] + (s[i + 1] - s[i]) * (p - double(i));
}

// The data of PERCENTILE and QUARTILE after their checks of the second argument.
KelData percentileOf(KelData args, const std::function<double(double)>& fraction) {
  exactly(args, 2);
  // The second argument is gathered and checked first, so a bad fraction is the error reported
  // even when the data range is empty as well.
  Gathered k(KvArrayElement(args, 1), true);
  if (k.n != 1) raise(SSANotEnoughArgs);
  // The callback both checks the value and converts it to a fraction from 0 to 1; it raises by
  // itself when the value is out of range.
  double f = fraction(k.v[0]);
  Gathered data(KvArrayElement(args, 0), false);
  if (data.n == 0) raise(SSAEmptyRange);
  return number(percentile(data.sorted(false), f));
}

// Deviation-based results of the whole list with empties: average, deviation,
// population deviation and variance.
KelData spread(KelData args, int which) {
  Gathered g(args, true);
  if (g.n < 1) raise(SSANotEnoughArgs);
  // One number is its own average and has no spread, so the other three results are 0 without
  // calling meanAndDeviation.
  if (g.n == 1) return number(which == 0 ? g.v[0] : 0);
  double mean, sd;
  meanAndDeviation(g.v, g.n, &mean, &sd);
  switch (which) {
    case 0: return number(mean);
    case 1: return number(sd);
    // Turns the sample deviation, which divides by n - 1, into the population one: for n = 4 the
    // factor is the square root of 0.75.
    case 2: return number(std::sqrt(double(g.n - 1) / g.n) * sd);
    default: return number(sd * sd);
  }
}

}  // namespace

extern "C" {

KelData V_AVEDEV(KelData args) {
  atMost(args, 30);
  Gathered g(args, false);
  if (g.n < 1) raise(SSANotEnoughArgs);
  // When all numbers are equal, the first one serves as the exact mean, so the deviations are
  // exactly 0 and not rounding residue.
  bool equal = std::all_of(g.v, g.v + g.n, [&](double x) { return x == g.v[0]; });
  double m = g.v[0], sd;
  if (!equal) meanAndDeviation(g.v, g.n, &m, &sd);
  double sum = 0;
  for (int i = 0; i < g.n; ++i) sum += std::fabs(g.v[i] - m);
  return number(sum / g.n);
}

KelData V_DEVSQ(KelData args) {
  atMost(args, 30);
  Stat s(args);
  if (s.n == 0) raise(SSANotEnoughArgs);
  // s.s[1] is the variance over n - 1, so multiplying by n - 1 gives back the sum of squared
  // deviations.
  return number(s.n == 1 ? 0 : s.s[1] * (s.n - 1));
}

KelData V_GEOMEAN(KelData args) {
  atMost(args, 30);
  Gathered g(args, false);
  if (g.n == 0) raise(SSANotEnoughArgs);
  double product = 1;
  for (int i = 0; i < g.n; ++i) {
    // Zero and negative numbers are refused before they enter the product, which keeps the root
    // below defined. For 2 and 8 the product 16 gives 4.
    if (g.v[i] <= 0) raise(SSAOutOfRangeArgs);
    product *= g.v[i];
  }
  return number(std::pow(product, 1.0 / g.n));
}

KelData V_HARMEAN(KelData args) {
  atMost(args, 30);
  Gathered g(args, false);
  if (g.n == 0) raise(SSANotEnoughArgs);
  double sum = 0;
  for (int i = 0; i < g.n; ++i) {
    // Refusing zero here also protects the reciprocal below. For 2 and 6 the sum is 2/3, and 2
    // divided by it gives 3.
    if (g.v[i] <= 0) raise(SSAOutOfRangeArgs);
    sum += 1 / g.v[i];
  }
  return number(g.n / sum);
}

KelData V_KURT(KelData args) {
  atMost(args, 30);
  Stat s(args);
  // The formula divides by n - 3, so it needs at least four numbers. With five numbers it comes to
  // 4 * (s.s[4] + 1).
  if (s.n <= 3) raise(SSADivZeroError);
  double n = s.n;
  return number((s.s[4] + 6 / (n + 1)) * (n - 1) * (n + 1) / ((n - 2) * (n - 3)));
}

KelData V_SKEWNESS(KelData args) {
  atMost(args, 30);
  Stat s(args);
  // The divisor n - 2 makes three the smallest usable count.
  if (s.n < 3) raise(SSANotEnoughArgs);
  double n = s.n;
  return number(s.s[3] * std::sqrt(n * (n - 1)) / (n - 2));
}

KelData V_MODE(KelData args) {
  atMost(args, 30);
  Gathered g(args, false);
  if (g.n < 1) raise(SSANotEnoughArgs);
  std::vector<double> s = g.sorted(true);
  // Distinct values in descending order with their counts; of equal counts the
  // first (the largest value) wins.
  double best = s[0];
  int bestCount = 0, distinct = 0;
  for (size_t i = 0; i < s.size();) {
    size_t j = i;
    while (j < s.size() && s[j] == s[i]) ++j;
    ++distinct;
    if (int(j - i) > bestCount) bestCount = int(j - i), best = s[i];
    i = j;
  }
  // If nothing repeats there is no mode, and that includes a single number. For 3, 1, 3, 2 there
  // are three distinct values among four numbers, so 3 is returned.
  if (distinct == g.n) raise(SSAOutNA);
  return number(best);
}

KelData V_LARGE(KelData args) { return orderStatistic(args, true, SSAOutOfRangeArgs); }
KelData V_SMALL(KelData args) { return orderStatistic(args, false, SSANotEnoughArgs); }

KelData V_PERCENTILE(KelData args) {
  return percentileOf(args, [](double k) {
    if (k < 0 || k > 1) raise(SSAOutOfRangeArgs);
    return k;
  });
}

KelData V_QUARTILE(KelData args) {
  return percentileOf(args, [](double q) {
    // Truncation comes before the range check: 1.9 becomes quartile 1, or the fraction 0.25, and
    // -0.5 becomes 0 and is accepted.
    q = std::trunc(q);
    if (q < 0 || q > 4) raise(SSAOutOfRangeArgs);
    return q / 4;
  });
}

KelData V_PERCENTRANK(KelData args) {
  atMost(args, 3);
  if (KvArraySize(args) < 2) raise(SSANotEnoughArgs);
  Gathered x(KvArrayElement(args, 1), true);
  if (x.n != 1) raise(SSANotEnoughArgs);
  Gathered data(KvArrayElement(args, 0), true);
  if (data.n < 2) raise(SSANotEnoughArgs);
  std::vector<double> s = data.sorted(false);
  double v = x.v[0];
  // This check also bounds the search below: v is at most the last element, so the loop stops
  // inside s, and v is at least the first, so i - 1 is used only when i is above 0.
  if (v < s.front() || v > s.back()) raise(SSAOutOfRangeArgs);
  size_t i = 0;
  while (v > s[i]) ++i;
  size_t j = s[i] == v ? i : i - 1;
  // An exact match takes its first index, and a value between two elements is interpolated. For 1,
  // 3, 5 and v = 4, j is 1, r is 1.5 and the rank is 1.5 / 2 = 0.75.
  double r = s[j] == v ? double(j) : double(j) + (v - s[j]) / (s[j + 1] - s[j]);
  return number(r / double(s.size() - 1));
}

KelData V_RANK(KelData args) {
  atMost(args, 3);
  int count = KvArraySize(args);
  if (count < 2) raise(SSANotEnoughArgs);
  Gathered x(KvArrayElement(args, 0), false);
  if (x.n != 1) raise(SSAOutNA);
  Gathered ref(KvArrayElement(args, 1), false);
  if (ref.n == 0) raise(SSANotEnoughArgs);
  double order = 0;
  if (count >= 3) {
    Gathered o(KvArrayElement(args, 2), true);
    if (o.n > 0) order = o.v[0];
  }
  // Order 0, which is also the default when the argument is absent or holds no number, ranks the
  // largest first; any other order ranks the smallest first.
  std::vector<double> s = ref.sorted(order == 0);
  // The match is by exact equality, and ties share the first position: in 9, 7, 7, 3 both sevens
  // rank 2.
  auto at = std::find(s.begin(), s.end(), x.v[0]);
  if (at == s.end()) raise(SSAOutOfRangeArgs);
  return number(double(at - s.begin()) + 1);
}

KelData V_STANDARDIZE(KelData args) {
  exactly(args, 3);
  Gathered g(args, true);
  if (g.n != 3) raise(SSANotEnoughArgs);
  if (g.v[2] <= 0) raise(SSAOutOfRangeArgs);
  return number((g.v[0] - g.v[1]) / g.v[2]);
}

KelData V_TRIMMEAN(KelData args) {
  exactly(args, 2);
  Gathered p(KvArrayElement(args, 1), true);
  if (p.n == 0) raise(SSANotEnoughArgs);
  double percent = p.v[0];
  if (percent < 0 || percent > 1) raise(SSAOutOfRangeArgs);
  Gathered data(KvArrayElement(args, 0), false);
  if (data.n == 0) raise(SSAEmptyRange);
  std::vector<double> s = data.sorted(true);
  // The share to drop is cut to a whole number and then halved with integer division, so both ends
  // lose equally many: 0.35 of ten values is 3.5, then 3, then 1 from each end.
  int t = int(percent * data.n) / 2;
  double sum = 0;
  int kept = 0;
  for (int i = t; i <= data.n - t - 1; ++i) sum += s[size_t(i)], ++kept;
  return number(sum / kept);
}

KelData V_AVERAGE(KelData args) { return spread(args, 0); }
KelData V_STDDEV(KelData args) { return spread(args, 1); }
KelData V_STDDEVP(KelData args) { return spread(args, 2); }
KelData V_VARIANCE(KelData args) {
  atMost(args, 30);
  return spread(args, 3);
}

KelData V_MEDIAN(KelData args) {
  Stat s(args);
  if (s.n == 0) raise(SSANotEnoughArgs);
  // s.s[14] holds the median and is read only for two or more numbers; a single number is taken
  // from s.s[0].
  return number(s.n == 1 ? s.s[0] : s.s[14]);
}

}  // extern "C"

namespace {

// The numbers of a range opened as a cube, plane by plane, row by row, column by
// column; an N/A or ERROR cell stops the walk and is handed back in *stop.
std::vector<double> cubeNumbers(KelData value, KelData* stop) {
  std::vector<double> out;
  int planes = 0, rows = 0, cols = 0;
  KvCube* cube = KvInitCube(value, &planes, &rows, &cols);
  if (!cube) return out;
  out.reserve(size_t(planes) * size_t(rows) * size_t(cols));
  // The caller must pass *stop as KV_NULL, or nothing is read. The break leaves only the column
  // loop; the conditions on *stop end the other two, so the cube is still freed at the one exit.
  for (int p = 0; p < planes && !*stop; ++p)
    for (int r = 0; r < rows && !*stop; ++r)
      for (int c = 0; c < cols; ++c) {
        KelData cell = KvCubeElement(cube, p, r, c);
        if (KvSSIsNa(cell) || KvSSIsError(cell)) {
          *stop = cell;
          break;
        }
        if (KvIsNumber(cell)) out.push_back(KvFloatFromDataPtr(cell));
      }
  KvFreeCube(cube);
  return out;
}

KelData intArray(const int32_t* counts, int n) {
  KelData a = KvMakeArray(0);
  // The array returned by each call replaces the previous pointer.
  for (int i = 0; i < n; ++i) a = KvAddIntToArray(a, i, counts[i]);
  return a;
}

}  // namespace

void Error_Freq(int32_t* counts, int nb) {
  for (int i = 0; i <= nb; ++i) counts[i] = -1;
}

// Counts each value in the interval that ends at a bound, with both ends of the first interval and
// only the upper end of later ones included. Data 1, 5, 12, -2 with bounds 3, 10 gives 1, 1, 2.
int32_t* ssFREQUENCY(const double* data, const double* bounds, int nd, int nb) {
  if (nd == 0) return nullptr;
  auto* counts = static_cast<int32_t*>(TaskCalloc(size_t(nb) + 1, sizeof(int32_t)));
  if (nb == 0) {
    counts[0] = -1;
    return counts;
  }
  // Equal neighbouring bounds are allowed; the second one simply gets an empty interval and a
  // count of 0.
  for (int j = 1; j < nb; ++j)
    if (bounds[j] < bounds[j - 1]) {
      Error_Freq(counts, nb);
      return counts;
    }
  int sum = 0;
  for (int i = 0; i < nd; ++i) {
    double x = data[i];
    if (x >= 0 && x <= bounds[0]) ++counts[0], ++sum;
    for (int j = 1; j < nb; ++j)
      if (bounds[j - 1] < x && x <= bounds[j]) ++counts[j], ++sum;
  }
  // The values above the last bound, and the negative ones, which no interval takes.
  if (sum < nd) counts[nb] = nd - sum;
  return counts;
}

KelData FREQUENCY(KelData args) {
  atMost(args, 2);
  if (KvArraySize(args) < 2) raise(SSANotEnoughArgs);
  KelData stop = KV_NULL;
  std::vector<double> data = cubeNumbers(KvArrayElement(args, 0), &stop);
  // An N/A or error cell becomes the function's result instead of a raised error, and one in the
  // data takes precedence over one in the bounds.
  if (stop) return KvCopyData(stop);
  std::vector<double> bounds = cubeNumbers(KvArrayElement(args, 1), &stop);
  if (stop) return KvCopyData(stop);
  int nd = int(data.size()), nb = int(bounds.size());
  // No bounds is answered here, because ssFREQUENCY would report it as -1: the result is 0
  // followed by the count of all data.
  if (nb == 0) {
    const int32_t counts[2] = {0, nd};
    return intArray(counts, 2);
  }
  // ssFREQUENCY returns null without data, so the zeros are made here and counts below can be read
  // without a null test.
  if (nd == 0) {
    std::vector<int32_t> zeros(size_t(nb) + 1, 0);
    return intArray(zeros.data(), nb + 1);
  }
  int32_t* counts = ssFREQUENCY(data.data(), bounds.data(), nd, nb);
  KelData result;
  // Real counts are never negative, so -1 in the first slot marks bounds out of order, and all nb
  // + 1 results become N/A.
  if (counts[0] == -1) {
    result = KvMakeArray(0);
    for (int i = 0; i <= nb; ++i) result = KvAddDataToArray(result, i, KvSSMakeNaData());
  } else {
    result = intArray(counts, nb + 1);
  }
  TaskFree(counts);
  return result;
}
