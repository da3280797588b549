// The statistics library's argument walks and shared routines on argument lists as
// the host hands them over.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "addintest.h"
#include "kvhostsvc.h"
#include "ssstatdata.h"

namespace {

// The argument list (1, "a", null, (2, 3)).
KelData MixedList() {
  KelData a = Args({"1", "'a", ""});
  return KvAddDataToArray(a, 3, Args({"2", "3"}));
}

// V_STAT of the argument list, which is released after.
double* Stat(KelData args, int* n) {
  double* s = V_STAT(args, n);
  KvFreeData(args);
  return s;
}

std::vector<double> Vec(const double* v, int n) { return std::vector<double>(v, v + n); }

TEST(StatData, WalksGatherNumbersEmptiesAndFlags) {
  KelData list = MixedList();
  int last, leaves;
  double* v = getSSNumData(list, &last, &leaves);
  EXPECT_EQ(last + 1, 4);
  EXPECT_EQ(leaves, 5);
  EXPECT_EQ(Vec(v, last + 1), (std::vector<double>{1, 0, 2, 3}));   // the empty cell as 0
  TaskFree(v);
  v = getSSOnlyNumData(list, &last, &leaves);
  EXPECT_EQ(Vec(v, last + 1), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(leaves, 5);
  TaskFree(v);
  SSFlaggedPair* pair = newFlaggedPair(list);
  int position = 0;
  getSSNumArr(list, pair, &position);
  EXPECT_EQ(position, 5);
  EXPECT_EQ(Vec(pair->flags, 5), (std::vector<double>{1, 0, 0, 1, 1}));
  EXPECT_EQ(Vec(pair->values, 5), (std::vector<double>{1, 0, 0, 2, 3}));
  Free2DAloc(pair);
  KelData text = Args({"'x"});
  v = getSSOnlyNumData(text, &last, &leaves);
  EXPECT_EQ(last, -1);
  TaskFree(v);
  KvFreeData(text);
  KvFreeData(list);
}

TEST(StatData, NumericRoutines) {
  EXPECT_NEAR(logGamma(1), 0, 1e-10);
  EXPECT_NEAR(logGamma(2), 0, 1e-10);
  EXPECT_NEAR(logGamma(0.5), std::log(std::sqrt(M_PI)), 1e-9);
  EXPECT_NEAR(logGamma(10), std::lgamma(10.0), 1e-9);
  EXPECT_NEAR(logGamma(0.25), std::lgamma(0.25), 1e-9);
  EXPECT_EQ(logNfactorial(0), 0);
  EXPECT_EQ(nFactorial(0), 1);
  EXPECT_EQ(nFactorial(5), 120);
  EXPECT_NEAR(logNfactorial(5), std::log(120.0), 1e-14);
  const double x[] = {1, 2, 3, 4}, y[] = {3, 5, 7, 9}, same[] = {2, 2, 2, 2};
  int n = 4;
  EXPECT_DOUBLE_EQ(getSlope(x, y, &n), 2);
  EXPECT_DOUBLE_EQ(getIntercept(x, y, &n), 1);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(getSlope(same, y, &n), 0);   // x all equal
  EXPECT_EQ(n, 0);
  EXPECT_DOUBLE_EQ(getAverage(x, 4), 2.5);
  EXPECT_DOUBLE_EQ(getVariance(x, 4), 5.0 / 3);
  EXPECT_EQ(getVariance(x, 1), 0);
  EXPECT_DOUBLE_EQ(getStdevp(x, 4), std::sqrt(5.0 / 3));
  EXPECT_DOUBLE_EQ(getCovar(x, y, 4), 2.5);
  EXPECT_EQ(addNum(y, 4), 24);
}

TEST(StatData, SummaryStatistics) {
  int n;
  EXPECT_EQ(Stat(Args({"'a"}), &n), nullptr);
  EXPECT_EQ(n, 0);
  double* one = Stat(Args({"7"}), &n);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(one[0], 7);
  TaskFree(one);
  testing::internal::CaptureStderr();
  double* equal = Stat(Args({"2", "2"}), &n);
  EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());   // the warning
  ASSERT_EQ(n, 2);
  EXPECT_EQ(equal[0], 2);
  EXPECT_EQ(equal[1], 0);
  EXPECT_EQ(equal[2], 0);
  TaskFree(equal);
  double* s = Stat(Args({"2", "4", "4", "4", "5", "5", "7", "9"}), &n);
  ASSERT_EQ(n, 8);
  EXPECT_DOUBLE_EQ(s[0], 5);
  EXPECT_DOUBLE_EQ(s[1], 32.0 / 7);
  EXPECT_DOUBLE_EQ(s[2], std::sqrt(32.0 / 7));
  // Central moments of divisor n: m2 4, m3 5.25, m4 44.5.
  EXPECT_NEAR(s[3], 5.25 / 8, 1e-15);
  EXPECT_NEAR(s[4], 44.5 / 16 - 3, 1e-15);
  EXPECT_EQ(s[5], 2);
  EXPECT_EQ(s[6], 9);
  EXPECT_EQ(s[14], 4.5);   // the median of an even count
  TaskFree(s);
}

}  // namespace
