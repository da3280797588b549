// The statistics add-in's descriptive handlers called as the host calls them: one
// argument array in (ranges as nested arrays), one value or a raised text out.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "addintest.h"
#include "kvdump.h"
#include "ssaddin.h"
#include "ssdescribe.h"
#include "ssdistrib.h"
#include "ssrelate.h"

namespace {

// An argument: a range of numbers and texts (items as Args reads them), or a single
// item when the range has one element and `single` is set.
struct Arg {
  // Always filled, even for a lone value, because Args takes a list; List reads it together with
  // `single`.
  std::vector<std::string> items;
  // Tells a scalar argument from a one-cell range: V("3") reaches the handler as the value itself,
  // R({"3"}) as an array holding it.
  bool single = false;
};
Arg R(std::vector<std::string> items) { return {std::move(items), false}; }
Arg V(std::string item) { return {{std::move(item)}, true}; }

// Builds the single array a handler receives, with argument i at index i. The caller owns the
// result and frees it once, which also releases the ranges nested in it. An empty list gives an
// empty array, as for a call with no arguments.
KelData List(const std::vector<Arg>& args) {
  KelData a = KvMakeArray(0);
  for (size_t i = 0; i < args.size(); ++i) {
    KelData one = Args(args[i].items);
    if (args[i].single) {
      // The element still belongs to `one`, so it is copied before `one` is freed; adding it
      // directly would leave the argument array pointing at released data.
      a = KvAddDataToArray(a, int(i), KvCopyData(KvArrayElement(one, 0)));
      KvFreeData(one);
    } else {
      // A range is handed over whole and now belongs to `a`, so it must not be freed here.
      a = KvAddDataToArray(a, int(i), one);
    }
  }
  return a;
}

// One row of a table run by Check. Rows that expect a raised text put 0 in `value`, which is then
// not compared.
struct Case {
  const char* name;
  SSAddinHandler handler;
  std::vector<Arg> args;
  double value;       // when text is null
  const char* text;   // the raised text
};

// Each value to the relative tolerance (1e-7 for results through the gamma-function
// logarithm's series).
void Check(const std::vector<Case>& cases, double tolerance = 1e-12) {
  for (const Case& c : cases) {
    // Built afresh for each case, so nothing a handler does to its arguments can reach the next
    // row.
    KelData args = List(c.args);
    KvErrorCatcher catcher;
    try {
      KelData r = c.handler(args);
      // EXPECT rather than ASSERT, so a handler that returns where a text was expected is reported
      // with its value, and the loop still frees the data and goes on.
      EXPECT_EQ(c.text, nullptr) << c.name << " gave " << KvFloatFromDataPtr(r);
      if (!c.text) {
        // The tolerance scales with the expected value only above 1 and is absolute below that, so
        // an expected 0 still has some room. At 1e-12 the FINV row's 500000000 may be off by 5e-4,
        // while 0.5 may be off by 1e-12.
        EXPECT_NEAR(KvFloatFromDataPtr(r), c.value, tolerance * std::max(1.0, std::fabs(c.value))) << c.name;
      }
      KvFreeData(r);
    } catch (const KvException& e) {
      EXPECT_EQ(e.code, 1) << c.name;
      EXPECT_EQ(e.message, c.text ? c.text : "(a value)") << c.name;
    }
    // Reached after a return and after a raise alike: the handler leaves its arguments to the
    // caller in both cases.
    KvFreeData(args);
  }
}

// Mean 2.5 with deviations 1.5, 0.5, 0.5 and 1.5. That gives a mean absolute deviation of 4 / 4 =
// 1 and a sum of squares of 5, from which the DEVSQ, STDDEV and STDDEVP rows follow.
const std::vector<std::string> k1to4 = {"1", "2", "3", "4"};

// Pins which text each function raises when it has too little to work on, since they differ: KURT
// of three numbers divides by zero, SKEWNESS of two has not enough arguments, MODE without a
// repeat is #N/A, and VARIANCE of one number is simply 0. Items with a leading apostrophe are
// texts and do not count as numbers, whereas an empty item counts as 0.
TEST(Describe, CentreSpreadAndShape) {
  // Worked by hand: GEOMEAN is the square root of 2 * 8 = 16; HARMEAN is 3 / (1 + 1/4 + 1/4) = 2;
  // STANDARDIZE is (42 - 40) / 1.5, and with an empty mean (42 - 0) / 2 = 21.
  Check({
      {"AVEDEV equal", V_AVEDEV, {R({"4", "4", "4"})}, 0, nullptr},
      {"AVEDEV", V_AVEDEV, {R(k1to4)}, 1, nullptr},
      {"AVEDEV none", V_AVEDEV, {R({"'a"})}, 0, "Not enough arguments"},
      {"DEVSQ equal", V_DEVSQ, {V("2"), V("2")}, 0, nullptr},
      {"DEVSQ", V_DEVSQ, {R(k1to4)}, 5, nullptr},
      {"DEVSQ one", V_DEVSQ, {V("3")}, 0, nullptr},
      {"GEOMEAN", V_GEOMEAN, {R({"2", "8"})}, 4, nullptr},
      {"GEOMEAN zero", V_GEOMEAN, {R({"2", "0"})}, 0, "Arguments out of range"},
      {"HARMEAN", V_HARMEAN, {R({"1", "4", "4"})}, 2, nullptr},
      {"HARMEAN none", V_HARMEAN, {}, 0, "Not enough arguments"},
      {"KURT three", V_KURT, {R({"1", "2", "4"})}, 0, "Division by zero"},
      {"KURT", V_KURT, {R({"3", "4", "5", "2", "3", "4", "5", "6", "4", "7"})}, -0.151799637208419, nullptr},
      {"SKEW two", V_SKEWNESS, {R({"1", "2"})}, 0, "Not enough arguments"},
      {"SKEW", V_SKEWNESS, {R({"3", "4", "5", "2", "3", "4", "5", "6", "4", "7"})}, 0.359543071407216, nullptr},
      {"MODE distinct", V_MODE, {R({"1", "2", "3"})}, 0, "#N/A"},
      {"MODE", V_MODE, {R({"1", "2", "2", "3"})}, 2, nullptr},
      {"MODE tie", V_MODE, {R({"1", "1", "3", "3"})}, 3, nullptr},   // the largest of the tied
      {"STANDARDIZE", V_STANDARDIZE, {V("42"), V("40"), V("1.5")}, 4.0 / 3, nullptr},
      {"STANDARDIZE empty mean", V_STANDARDIZE, {V("42"), V(""), V("2")}, 21, nullptr},
      {"STANDARDIZE text mean", V_STANDARDIZE, {V("42"), V("'x"), V("2")}, 0, "Not enough arguments"},
      {"STANDARDIZE sd 0", V_STANDARDIZE, {V("42"), V("40"), V("0")}, 0, "Arguments out of range"},
      {"AVERAGE", V_AVERAGE, {V("5"), V("5")}, 5, nullptr},
      {"AVERAGE empty", V_AVERAGE, {R({"4", ""})}, 2, nullptr},   // an empty cell counts 0
      {"MEDIAN", V_MEDIAN, {R({"3", "1", "4", "2"})}, 2.5, nullptr},
      {"STDDEV", V_STDDEV, {R(k1to4)}, std::sqrt(5.0 / 3), nullptr},
      {"STDDEVP", V_STDDEVP, {R(k1to4)}, std::sqrt(1.25), nullptr},
      {"VARIANCE one", V_VARIANCE, {V("7")}, 0, nullptr},
  });
}

// LARGE and SMALL answer a text k with different texts, so the two must not be merged without
// keeping that difference. A range with no numbers is "Empty range", which is distinct from a
// missing argument.
TEST(Describe, OrderStatistics) {
  // PERCENTILE and QUARTILE interpolate over positions 0 to n - 1: quartile 1 of four values is at
  // 0.25 * 3 = 0.75, giving 1.75. PERCENTRANK is the inverse, so 2 is at 1/3 and 2.5 halfway
  // between 1/3 and 2/3. RANK gives tied values the same place: one value lies above the 3s and
  // one below, hence 2 in both directions. TRIMMEAN with 0.2 of ten values drops one at each end,
  // and 2 to 9 average 5.5.
  Check({
      {"LARGE", V_LARGE, {R({"3", "1", "2"}), V("1")}, 3, nullptr},
      {"SMALL", V_SMALL, {R({"3", "1", "2"}), V("1")}, 1, nullptr},
      {"LARGE text k", V_LARGE, {R({"3", "1", "2"}), V("'x")}, 0, "Arguments out of range"},
      {"SMALL text k", V_SMALL, {R({"3", "1", "2"}), V("'x")}, 0, "Not enough arguments"},
      {"LARGE k 4", V_LARGE, {R({"3", "1", "2"}), V("4")}, 0, "Arguments out of range"},
      {"LARGE empty", V_LARGE, {R({"'a"}), V("1")}, 0, "Empty range"},
      {"LARGE one arg", V_LARGE, {R({"3"})}, 0, "Not enough arguments"},
      {"PERCENTILE", V_PERCENTILE, {R(k1to4), V("0.5")}, 2.5, nullptr},
      {"PERCENTILE 1", V_PERCENTILE, {R(k1to4), V("1")}, 4, nullptr},
      {"PERCENTILE 1.5", V_PERCENTILE, {R(k1to4), V("1.5")}, 0, "Arguments out of range"},
      {"QUARTILE", V_QUARTILE, {R(k1to4), V("1")}, 1.75, nullptr},
      {"QUARTILE 4", V_QUARTILE, {R(k1to4), V("4")}, 4, nullptr},
      {"QUARTILE -1", V_QUARTILE, {R(k1to4), V("-1")}, 0, "Arguments out of range"},
      {"QUARTILE 5", V_QUARTILE, {R(k1to4), V("5")}, 0, "Arguments out of range"},
      {"PERCENTRANK 2", V_PERCENTRANK, {R(k1to4), V("2")}, 1.0 / 3, nullptr},
      {"PERCENTRANK 2.5", V_PERCENTRANK, {R(k1to4), V("2.5")}, 0.5, nullptr},
      {"PERCENTRANK 5", V_PERCENTRANK, {R(k1to4), V("5")}, 0, "Arguments out of range"},
      {"RANK", V_RANK, {V("3"), R({"1", "3", "3", "5"})}, 2, nullptr},
      {"RANK ascending", V_RANK, {V("3"), R({"1", "3", "3", "5"}), V("1")}, 2, nullptr},
      {"RANK missing", V_RANK, {V("4"), R({"1", "3", "3", "5"})}, 0, "Arguments out of range"},
      {"RANK text", V_RANK, {V("'x"), R({"1", "3"})}, 0, "#N/A"},
      {"TRIMMEAN", V_TRIMMEAN, {R({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}), V("0.2")}, 5.5, nullptr},
      {"TRIMMEAN 2", V_TRIMMEAN, {R(k1to4), V("2")}, 0, "Arguments out of range"},
      {"TRIMMEAN empty", V_TRIMMEAN, {R({"'a"}), V("0.2")}, 0, "Empty range"},
  });
}

TEST(Describe, TooManyArguments) {
  // Thirty-one is past what AVEDEV accepts as a list. LARGE and RANK have short fixed lists, so
  // their rows go just one argument over, to three and four.
  std::vector<Arg> many(31, V("1"));
  Check({
      {"AVEDEV 31", V_AVEDEV, many, 0, "Too many arguments"},
      {"LARGE 3", V_LARGE, {R({"1"}), V("1"), V("1")}, 0, "Too many arguments"},
      {"RANK 4", V_RANK, {V("1"), R({"1"}), V("1"), V("1")}, 0, "Too many arguments"},
  });
}

}  // namespace

namespace {

// FREQUENCY's counts, or "NA" for an N/A element.
std::vector<std::string> Frequency(const std::vector<std::string>& data, const std::vector<std::string>& bounds,
                                   KelData extra = KV_NULL) {
  KelData d = Args(data);
  // Appended after the listed items, for a value that is passed in ready made, such as N/A. It
  // becomes part of `d` and is freed with `args`.
  if (extra) d = KvAddDataToArray(d, int(data.size()), extra);
  KelData args = KvMakeArray(0);
  args = KvAddDataToArray(args, 0, d);
  args = KvAddDataToArray(args, 1, Args(bounds));
  // Called without a catcher: the cases below expect N/A to come back as a value or as elements,
  // not as a raise.
  KelData r = FREQUENCY(args);
  std::vector<std::string> out;
  // An N/A for the whole result gets its own mark, so it cannot be confused with an array whose
  // elements are N/A. The array test in the loop below then keeps a non-array result from being
  // indexed.
  if (KvSSIsNa(r)) out.push_back("value NA");
  for (int i = 0; KvIsArray(r) && i < KvArraySize(r); ++i) {
    KelData e = KvArrayElement(r, i);
    out.push_back(KvSSIsNa(e) ? "NA" : std::to_string(KvIntFromDataPtr(e)));
  }
  KvFreeData(r);
  KvFreeData(args);
  return out;
}

using Counts = std::vector<std::string>;

// The result has one count more than there are bounds. An interval includes its upper bound: with
// bounds 2 and 4, the values 1, 2, 2 fall in the first, 3 in the second, and 5 is left for the
// last.
TEST(Describe, FrequencyCountsPerInterval) {
  EXPECT_EQ(Frequency({"1", "2", "2", "3", "5"}, {"2", "4"}), (Counts{"3", "1", "1"}));
  EXPECT_EQ(Frequency({"-1", "1"}, {"2"}), (Counts{"1", "1"}));   // the negative value is left over
  // Descending bounds make every element N/A, but the array keeps its length of bounds plus one.
  EXPECT_EQ(Frequency({"1", "2"}, {"4", "2"}), (Counts{"NA", "NA", "NA"}));
  // Equal bounds are accepted; the first takes the values and the repeat gets 0.
  EXPECT_EQ(Frequency({"1", "2", "3"}, {"2", "2"}), (Counts{"2", "0", "1"}));
  // A text bound takes no values but still holds its place, so all three numbers end in the last
  // count.
  EXPECT_EQ(Frequency({"1", "2", "3"}, {"'x"}), (Counts{"0", "3"}));
  EXPECT_EQ(Frequency({"'a"}, {"1", "2"}), (Counts{"0", "0", "0"}));
  // A text among the data is passed over, as in the row before, but one N/A there turns the whole
  // result into N/A.
  EXPECT_EQ(Frequency({"1", "'t", "2"}, {"1"}, KvSSMakeNaData()), (Counts{"value NA"}));
}

}  // namespace

namespace {

TEST(Distributions, EdgeCasesAndKnownValues) {
  // phi1 is the standard normal distribution at 1. root2pi is the square root of 2 pi rounded to
  // twelve digits, and the rounding matters: 1 / root2pi differs from the exact density by about
  // 3e-12, more than the 1e-12 allowed, so the density rows hold only for a handler whose constant
  // is rounded alike.
  const double phi1 = 0.8413447460685429, root2pi = 2.50662827465;
  // BINOMDIST is C(10,2) / 2^10 = 45 / 1024, cumulatively (1 + 10 + 45) / 1024; 10.9 trials count
  // as 10, and one range may supply all four arguments. BETADIST at 0.5 is 6/4 - 8/8 + 3/16 =
  // 0.6875, which BETAINV turns back. With correlation 0 the bivariate value is the product of two
  // single ones. FINV and TINV of probability 0 return large finite numbers instead of raising.
  Check({
      {"BINOMDIST 10.9 trials", V_BINOMDIST, {V("2"), V("10.9"), V("0.5"), V("0")}, 45.0 / 1024, nullptr},
      {"BINOMDIST", V_BINOMDIST, {V("2"), V("10"), V("0.5"), V("0")}, 45.0 / 1024, nullptr},
      {"BINOMDIST cumulative", V_BINOMDIST, {V("2"), V("10"), V("0.5"), V("1")}, 56.0 / 1024, nullptr},
      {"BINOMDIST one range", V_BINOMDIST, {R({"2", "10", "0.5", "0"})}, 45.0 / 1024, nullptr},
      {"BETADIST 0", V_BETADIST, {V("0"), V("2"), V("3")}, 0, "Arguments out of range"},
      {"BETADIST A -1", V_BETADIST, {V("0.5"), V("2"), V("3"), V("-1"), V("1")}, 0, "Arguments out of range"},
      {"BETADIST", V_BETADIST, {V("0.5"), V("2"), V("3")}, 0.6875, nullptr},
      {"BETAINV", V_BETAINV, {V("0.6875"), V("2"), V("3")}, 0.5, nullptr},
      {"BIVARNORMDIST -0.5", V_BIVARNORMDIST,
       {V("1"), V("0"), V("1"), V("1"), V("0"), V("1"), V("-0.5"), V("1")}, 0, "Arguments out of range"},
      {"BIVARNORMDIST 1", V_BIVARNORMDIST,
       {V("1"), V("0"), V("1"), V("1"), V("0"), V("1"), V("1"), V("1")}, 0, "Arguments out of range"},
      {"BIVARNORMDIST independent", V_BIVARNORMDIST,
       {V("1"), V("0"), V("1"), V("1"), V("0"), V("1"), V("0"), V("1")}, phi1 * phi1, nullptr},
      {"BIVARNORMDIST 7", V_BIVARNORMDIST,
       {V("1"), V("0"), V("1"), V("1"), V("0"), V("1"), V("0")}, 0, "Not enough arguments"},
      {"BIVARNORMDIST density", V_BIVARNORMDIST,
       {V("0"), V("0"), V("1"), V("0"), V("0"), V("1"), V("0"), V("0")}, 1 / (root2pi * root2pi), nullptr},
      {"CHIDIST 0.5", V_CHIDIST, {V("3.84"), V("0.5")}, 0, "Arguments out of range"},
      {"FINV 0", V_FINV, {V("0"), V("2"), V("3")}, 500000000, nullptr},
      {"TINV 0", V_TINV, {V("0"), V("5")}, 5000000, nullptr},
      {"FISHER 1", V_FISHER, {V("1")}, 0, "Arguments out of range"},
      {"FISHERINV 1000", V_FISHERINV, {V("1000")}, SS_ERROR_NUMBER, nullptr},
      {"POISSON 0", V_POISSON, {V("0"), V("1"), V("1")}, 0, "Arguments out of range"},
      {"POISSON", V_POISSON, {V("2"), V("1.5"), V("0")}, std::exp(-1.5) * 1.125, nullptr},
      {"TDIST tails 3", V_TDIST, {V("1"), V("5"), V("3")}, 0, "Arguments out of range"},
      {"TDIST -1", V_TDIST, {V("-1"), V("5"), V("1")}, 0, "Arguments out of range"},
      {"TDIST", V_TDIST, {V("0"), V("5"), V("2")}, 1, nullptr},
      {"NORMDIST density", V_NORMDIST, {V("0"), V("0"), V("1"), V("0")}, 1 / root2pi, nullptr},
      {"NORMDIST empty", V_NORMDIST, {V("0"), V("0"), V("1"), V("")}, 1 / root2pi, nullptr},
      {"NORMDIST text", V_NORMDIST, {V("0"), V("0"), V("1"), V("'x")}, 0, "Not enough arguments"},
      {"NORMDIST", V_NORMDIST, {V("1"), V("0"), V("1"), V("1")}, phi1, nullptr},
      {"NORMDIST 5", V_NORMDIST, {V("1"), V("0"), V("1"), V("1"), V("1")}, 0, "Too many arguments"},
      {"NORMINV", V_NORMINV, {V("0.8413447460685429"), V("3"), V("2")}, 5, nullptr},
      {"NORMSINV", V_NORMSINV, {V("0.5")}, 0, nullptr},
      {"LOGNORMDIST", V_LOGNORMDIST, {V("1"), V("0"), V("1")}, 0.5, nullptr},
      {"GAMMADIST exponential", V_GAMMADIST, {V("2"), V("1"), V("1"), V("1")}, 1 - std::exp(-2), nullptr},
      {"EXPONDIST", V_EXPONDIST, {V("2"), V("1"), V("0")}, std::exp(-2), nullptr},
      {"PERMUT", V_PERMUT, {V("5"), V("2")}, 20, nullptr},
      {"WEIBULL", V_WEIBULL, {V("1"), V("1"), V("1"), V("1")}, 1 - std::exp(-1), nullptr},
      {"CONFIDENCE", V_CONFIDENCE, {V("0.05"), V("2.5"), V("50")}, 0.6929519121748389, nullptr},
  });
  // The hypergeometric row is 8 * 220 / 4845. These results need the wider tolerance passed at the
  // end of the table.
  Check({
      // C(8,1) C(12,3) / C(20,4) and C(14,10) 0.25^5 0.75^10.
      {"HYPGEOMDIST", V_HYPGEOMDIST, {V("1"), V("4"), V("8"), V("20")}, 0.3632610939112487, nullptr},
      {"NEGBINOMDIST", V_NEGBINOMDIST, {V("10"), V("5"), V("0.25")}, 0.05504866037517786, nullptr},
      {"GAMMALN", V_GAMMALN, {V("4.5")}, std::lgamma(4.5), nullptr},
      {"GAMMALN 0", V_GAMMALN, {V("0")}, 0, "Arguments out of range"},
  }, 1e-7);
  // CRITBINOM returns the first count whose cumulative probability reaches the target: for six
  // trials, 42/64 at 3 is below 0.75 and 57/64 at 4 is above it. PROB adds the probabilities
  // between its limits, 0.3 + 0.5 = 0.8, or takes the one value when there is a single limit;
  // probabilities adding to 1.1 are refused.
  Check({
      {"CRITBINOM", V_CRITBINOM, {V("10"), V("0.5"), V("0.001")}, 1, nullptr},   // never 0
      {"CRITBINOM 6", V_CRITBINOM, {V("6"), V("0.5"), V("0.75")}, 4, nullptr},
      {"CRITBINOM p", V_CRITBINOM, {V("6"), V("1.5"), V("0.75")}, 0, "Arguments out of range"},
      {"GAMMAINV", V_GAMMAINV, {V("0.068094"), V("9"), V("2")}, 10.0000112, nullptr},
      // Newton's first step from the start overshoots below zero.
      {"GAMMAINV 0.975", V_GAMMAINV, {V("0.975"), V("2.5"), V("1.5")}, 1.5 * 6.4162509970150134, nullptr},
      {"GAMMAINV p 1.5", V_GAMMAINV, {V("1.5"), V("9"), V("2")}, 0, "Arguments out of range"},
      {"PROB", V_PROB, {R({"1", "2", "3"}), R({"0.2", "0.3", "0.5"}), V("2"), V("3")}, 0.8, nullptr},
      {"PROB one limit", V_PROB, {R({"1", "2", "3"}), R({"0.2", "0.3", "0.5"}), V("2")}, 0.3, nullptr},
      {"PROB sum", V_PROB, {R({"1", "2"}), R({"0.5", "0.6"}), V("2")}, 0, "Arguments out of range"},
      {"PROB pairs", V_PROB, {R({"1", "2"}), R({"0.5"}), V("2")}, 0, "#N/A"},
  }, 1e-6);
  // GAMMAINV of a probability at or below 1e-6 takes 1e-6.
  KelData low = List({V("-0.5"), V("2"), V("1")}), floor = List({V("0.000001"), V("2"), V("1")});
  // Compared for exact equality, since both calls should run the same computation once the low
  // probability is replaced. A negative probability is therefore accepted, unlike the 1.5 refused
  // above.
  KelData a = V_GAMMAINV(low), b = V_GAMMAINV(floor);
  EXPECT_EQ(KvFloatFromDataPtr(a), KvFloatFromDataPtr(b));
  for (KelData d : {low, floor, a, b}) KvFreeData(d);
  // CHIDIST(3.84, 1) is about 0.05.
  KelData args = List({V("3.84"), V("1")});
  KelData chi = V_CHIDIST(args);
  // The tolerance is loose because 3.84 is itself a rounded critical value.
  EXPECT_NEAR(KvFloatFromDataPtr(chi), 0.05, 1e-3);
  KvFreeData(chi);
  KvFreeData(args);
}

}  // namespace

namespace {

// LINEST of y (1, 2, 3) and x (1, 2, 3) as columns is (0, 1); of y = 1 + 2 x1 + 3 x2
// over two columns of x it is (1, 2, 3); a text cell is out of range.
TEST(Relate, LinestFitsByLeastSquares) {
  // Makes each item its own one-element row, because a column is an array of rows; a flat list
  // would be a single row.
  auto column = [](std::vector<std::string> items) {
    KelData c = KvMakeArray(0);
    for (size_t i = 0; i < items.size(); ++i) c = KvAddDataToArray(c, int(i), Args({items[i]}));
    return c;
  };
  auto rows = [](std::vector<std::vector<std::string>> table) {
    KelData t = KvMakeArray(0);
    for (size_t i = 0; i < table.size(); ++i) t = KvAddDataToArray(t, int(i), Args(table[i]));
    return t;
  };
  // An empty `want` marks a case that must raise. In the two-column case the rows of y come out as
  // 1 + 2 + 3 = 6, 0 + 1 + 5 = 6, 1 + 4 + 6 = 11 and 1 + 2 + 11 = 14.
  struct {
    KelData y, x;
    std::vector<double> want;
  } cases[] = {
      {column({"1", "2", "3"}), column({"1", "2", "3"}), {0, 1}},
      {column({"6", "6", "11", "14"}), rows({{"1", "1"}, {"0", "1.666666666666667"}, {"2", "2"}, {"1", "3.666666666666667"}}),
       {1, 2, 3}},
      {column({"1", "'a", "3"}), column({"1", "2", "3"}), {}},
  };
  for (auto& c : cases) {
    // y goes first and x second. Both arrays pass into `args`, so the one free at the end of the
    // loop releases them.
    KelData args = KvAddDataToArray(KvAddDataToArray(KvMakeArray(0), 0, c.y), 1, c.x);
    KvErrorCatcher catcher;
    try {
      KelData r = V_LINEST(args);
      // Must stop here on a mismatch, as the next loop indexes the result by the expected size. It
      // also fails a case that returns coefficients where a raise was due.
      ASSERT_EQ(KvArraySize(r), int(c.want.size()));
      // The constant comes first, then one coefficient per column of x in column order.
      for (size_t j = 0; j < c.want.size(); ++j) EXPECT_NEAR(KvFloatFromArray(r, int(j)), c.want[j], 1e-9) << j;
      KvFreeData(r);
    } catch (const KvException& e) {
      // Fails when a case with expected coefficients raises instead.
      EXPECT_TRUE(c.want.empty());
      EXPECT_EQ(e.message, "Arguments out of range");
    }
    KvFreeData(args);
  }
}

// The functions treat texts in two ways. CORREL drops them from each list separately, so 1, 'a, 3
// matches the two numbers 2, 4; PEARSON and RSQ drop the whole pair, leaving (1, 2) and (3, 6).
// Flat x also differs: SLOPE divides by zero, INTERCEPT gives #N/A.
TEST(Relate, PairsRegressionsAndTests) {
  // The regression functions take y before x: 3, 5, 7 over 1, 2, 3 has slope 2 and intercept 1.
  // COVAR divides by the number of pairs, (4/3 + 0 + 5/3) / 3 = 1. FTEST compares variances 1 and
  // 4 with two degrees of freedom each; the tail beyond 4 is 1 / (1 + 4) = 0.2, doubled to 0.4.
  Check({
      {"CORREL", V_CORREL, {R({"1", "2", "3"}), R({"2", "4", "7"})}, 0.9933992677987828, nullptr},
      {"CORREL counts", V_CORREL, {R({"1", "2"}), R({"1", "2", "3"})}, 0, "#N/A"},
      {"CORREL separate", V_CORREL, {R({"1", "'a", "3"}), R({"2", "4"})}, 1, nullptr},
      {"CORREL equal", V_CORREL, {R({"2", "2", "2"}), R({"2", "4", "7"})}, 0, "Division by zero"},
      {"PEARSON", V_PEARSON, {R({"1", "'a", "3"}), R({"2", "4", "6"})}, 1, nullptr},
      {"RSQ", V_RSQ, {R({"1", "'a", "3"}), R({"2", "4", "6"})}, 1, nullptr},
      {"COVAR", V_COVAR, {R({"1", "2", "3"}), R({"1", "2", "4"})}, 1, nullptr},
      {"SLOPE flat x", V_SLOPE, {R({"1", "2", "3"}), R({"2", "2", "2"})}, 0, "Division by zero"},
      {"INTERCEPT flat x", V_INTERCEPT, {R({"1", "2", "3"}), R({"2", "2", "2"})}, 0, "#N/A"},
      {"INTERCEPT 3", V_INTERCEPT, {R({"1"}), R({"2"}), R({"3"})}, 0, "Too many arguments"},
      {"INTERCEPT 1", V_INTERCEPT, {R({"1"})}, 0, "#N/A"},
      {"SLOPE", V_SLOPE, {R({"3", "5", "7"}), R({"1", "2", "3"})}, 2, nullptr},
      {"INTERCEPT", V_INTERCEPT, {R({"3", "5", "7"}), R({"1", "2", "3"})}, 1, nullptr},
      {"STEYX two", V_STEYX, {R({"1", "2"}), R({"1", "2"})}, 0, "#N/A"},
      {"STEYX", V_STEYX, {R({"2", "3", "9", "1", "8", "7", "5"}), R({"6", "5", "11", "7", "5", "4", "4"})},
       3.305718950210041, nullptr},
      {"FORECAST", V_FORCAST, {V("4"), R({"2", "4", "6"}), R({"1", "2", "3"})}, 8, nullptr},
      {"FORECAST shapes", V_FORCAST, {V("4"), R({"2", "4", "6"}), R({"1", "2"})}, 0, "#N/A"},
      {"FTEST", V_FTEST, {R({"1", "2", "3"}), R({"2", "4", "6"})}, 0.4, nullptr},
      {"TTEST paired counts", V_TTEST, {R({"1", "2", "3"}), R({"1", "2", "3", "4"}), V("2"), V("1")}, 0,
       "Arguments out of range"},
      {"TTEST tails 3", V_TTEST, {R({"1", "2", "3"}), R({"1", "2", "4"}), V("3"), V("1")}, 0,
       "Arguments out of range"},
      {"ZTEST sigma 0", V_ZTEST, {R({"1", "2", "3"}), V("2"), V("0")}, 0, "Division by zero"},
      {"ZTEST", V_ZTEST, {R({"1", "2", "3"}), V("2"), V("1")}, 0.5, nullptr},
  }, 1e-12);
}

}  // namespace
