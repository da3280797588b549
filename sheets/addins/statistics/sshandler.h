// What the statistics add-in's handlers share: their texts, the gathered numbers
// and summary statistics that release themselves however a handler leaves, and the
// argument-count checks.
#pragma once

#include <algorithm>
#include <functional>
#include <vector>

#include "kvhostsvc.h"
#include "kvvalue.h"
#include "ssaddin.h"
#include "ssstatdata.h"
#include "ssstats.h"

namespace ssstat {

inline const char* SSANotEnoughArgs = "Not enough arguments";
inline const char* SSATooManyArgs = "Too many arguments";
inline const char* SSAOutOfRangeArgs = "Arguments out of range";
inline const char* SSADivZeroError = "Division by zero";
inline const char* SSAEmptyRange = "Empty range";
inline const char* SSAOutNA = "#N/A";

using ssaddin::raise;

// Numbers gathered from a value, released however the handler leaves.
struct Gathered {
  double* v = nullptr;
  int n = 0, leaves = 0;
  Gathered(KelData value, bool withEmpties) {
    int last;
    v = withEmpties ? getSSNumData(value, &last, &leaves) : getSSOnlyNumData(value, &last, &leaves);
    n = last + 1;
  }
  ~Gathered() { TaskFree(v); }
  Gathered(const Gathered&) = delete;
  Gathered& operator=(const Gathered&) = delete;
  std::vector<double> sorted(bool descending) const {
    std::vector<double> s(v, v + n);
    if (descending) std::sort(s.begin(), s.end(), std::greater<>());
    else std::sort(s.begin(), s.end());
    return s;
  }
};

// The summary statistics of the argument list, released however the handler leaves.
struct Stat {
  int n = 0;   // before s, which V_STAT fills it with
  double* s;
  explicit Stat(KelData args) : s(V_STAT(args, &n)) {}
  ~Stat() { TaskFree(s); }
  Stat(const Stat&) = delete;
  Stat& operator=(const Stat&) = delete;
};

inline void atMost(KelData args, int max) {
  if (KvArraySize(args) > max) raise(SSATooManyArgs);
}

inline void exactly(KelData args, int count) {
  atMost(args, count);
  if (KvArraySize(args) != count) raise(SSANotEnoughArgs);
}

inline KelData number(double v) { return KvMakeFloatData(v); }

// The mean and the deviation (divisor n - 1) of two or more numbers, from the
// summary statistics.
inline void meanAndDeviation(const double* x, int n, double* mean, double* sd) {
  double s[SS_SUMMARY_SIZE];
  ssSummaryStatistics(x, n, s);
  *mean = s[0];
  *sd = s[2];
}

}  // namespace ssstat
