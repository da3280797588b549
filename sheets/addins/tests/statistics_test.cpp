// The statistics add-in through real sheets, beside Gnumeric's values of the same
// formulas.
#include "addintest.h"
#include "sidebyside.h"

namespace {

class StatAddin : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(InstallAddins()); }
};

// Every function Gnumeric also has, over small data ranges and a grid of arguments.
// Left out: POISSON below x = 1 (refused here), CRITBINOM (whose search never
// answers 0), FINV and TINV at probability 0 (fixed values here), PROB with
// probabilities that do not add up to 1 (Gnumeric refuses them), BIVARNORMDIST
// (which Gnumeric lacks) and FREQUENCY (an array). Results through the gamma-function logarithm's series agree to
// 1e-7, the others to 1e-9.
TEST_F(StatAddin, AgreeWithGnumeric) {
  if (!GnumericAvailable()) GTEST_SKIP() << "ssconvert is not installed";
  struct Both {
    std::string ours, theirs;
    double tolerance;
  };
  std::vector<Both> cases;
  auto add = [&](const std::string& f, double tolerance = 1e-9) {
    std::string theirs = f;
    for (size_t at; (at = theirs.find("..")) != std::string::npos;) theirs.replace(at, 2, 1, ':');
    cases.push_back({"=" + f, "=" + theirs, tolerance});
  };
  for (const char* x : {"-1.5", "0", "0.3", "2.2"}) {
    std::string v = x;
    add("NORMDIST(" + v + ",0.5,1.3,1)");
    add("NORMDIST(" + v + ",0.5,1.3,0)");
    add("NORMSDIST(" + v + ")");
  }
  for (const char* p : {"0.01", "0.3", "0.5", "0.975"}) {
    std::string v = p;
    add("NORMINV(" + v + ",3,2)");
    add("NORMSINV(" + v + ")");
    add("LOGINV(" + v + ",1,0.5)");
    add("BETAINV(" + v + ",2,3)");
    add("BETAINV(" + v + ",2,3,1,4)");
    add("CHIINV(" + v + ",4)");
    add("FINV(" + v + ",3,7)");
    add("TINV(" + v + ",6)");
    add("GAMMAINV(" + v + ",2.5,1.5)", 1e-6);
    add("CONFIDENCE(" + v + ",2.5,50)");
  }
  for (const char* x : {"0.2", "1", "3.5"}) {
    std::string v = x;
    add("LOGNORMDIST(" + v + ",0.3,0.8)");
    add("BETADIST(" + std::string(std::atof(x) < 1 ? x : "0.9") + ",2,3)");
    add("CHIDIST(" + v + ",3)");
    add("EXPONDIST(" + v + ",1.5,1)");
    add("EXPONDIST(" + v + ",1.5,0)");
    add("FDIST(" + v + ",3,7)");
    add("GAMMADIST(" + v + ",2.5,1.5,1)");
    add("GAMMADIST(" + v + ",2.5,1.5,0)", 1e-7);
    add("TDIST(" + v + ",6,1)");
    add("TDIST(" + v + ",6,2)");
    add("WEIBULL(" + v + ",2,1.5,1)");
    add("WEIBULL(" + v + ",2,1.5,0)");
  }
  for (const char* k : {"0", "3", "7"}) {
    std::string v = k;
    add("BINOMDIST(" + v + ",10,0.35,1)");
    add("BINOMDIST(" + v + ",10,0.35,0)");
    add("NEGBINOMDIST(" + v + ",4,0.35)", 1e-7);
    add("PERMUT(10," + v + ")");
  }
  for (const char* k : {"1", "3", "7"}) {
    add("POISSON(" + std::string(k) + ",2.5,1)");
    add("POISSON(" + std::string(k) + ",2.5,0)");
    add("HYPGEOMDIST(" + std::string(k) + ",8,10,30)", 1e-7);
  }
  for (const char* x : {"0.2", "3.5", "7"}) add("GAMMALN(" + std::string(x) + ")", 1e-7);
  for (const char* x : {"-0.6", "0", "0.75"}) {
    add("FISHER(" + std::string(x) + ")");
    add("FISHERINV(" + std::string(x) + ")");
  }
  add("AVEDEV(A1..A8)");
  add("DEVSQ(A1..A8)");
  add("GEOMEAN(A1..A8)");
  add("HARMEAN(A1..A8)");
  add("KURT(A1..A8)");
  add("SKEW(A1..A8)");
  add("MODE(A1..A8)");
  add("LARGE(A1..A8,3)");
  add("SMALL(A1..A8,3)");
  add("PERCENTILE(A1..A8,0.3)");
  add("QUARTILE(A1..A8,3)");
  add("PERCENTRANK(A1..A8,4.5)");
  add("RANK(5,A1..A8)");
  add("RANK(5,A1..A8,1)");
  add("STANDARDIZE(4,3,1.5)");
  add("TRIMMEAN(A1..A8,0.25)");
  add("CORREL(A1..A8,B1..B8)");
  add("COVAR(A1..A8,B1..B8)");
  add("PEARSON(A1..A8,B1..B8)");
  add("RSQ(A1..A8,B1..B8)");
  add("SLOPE(A1..A8,B1..B8)");
  add("INTERCEPT(A1..A8,B1..B8)");
  add("STEYX(A1..A8,B1..B8)");
  add("FORECAST(6,A1..A8,B1..B8)");
  add("FTEST(A1..A8,B1..B8)");
  for (const char* type : {"1", "2", "3"})
    for (const char* tails : {"1", "2"}) add("TTEST(A1..A8,B1..B8," + std::string(tails) + "," + type + ")");
  add("CHITEST(C1..D3,E1..F3)");
  add("PROB(A1..A4,G1..G4,2,5)");
  add("ZTEST(A1..A8,4)");
  add("ZTEST(A1..A8,6,1.5)");
  SideBySide sb;
  const char* a[] = {"2", "4", "4", "5", "7", "9", "3", "6"};
  const char* b[] = {"1.5", "3.1", "3.9", "5.2", "6.8", "8.7", "2.2", "6.1"};
  const char* c[][4] = {{"10", "20", "11", "19"}, {"30", "40", "28", "43"}, {"15", "5", "16", "4"}};
  const char* g[] = {"0.1", "0.2", "0.3", "0.4"};
  for (int r = 0; r < 8; ++r) {
    sb.input(r, 0, a[r]);
    sb.input(r, 1, b[r]);
    if (r < 3)
      for (int k = 0; k < 4; ++k) sb.input(r, 2 + k, c[r][k]);
    if (r < 4) sb.input(r, 6, g[r]);
  }
  for (size_t r = 0; r < cases.size(); ++r)
    ASSERT_NE(sb.formula(int(r), 8, cases[r].ours.c_str(), cases[r].theirs.c_str()), 0u) << cases[r].ours;
  GnumericResult result = sb.run();
  ASSERT_TRUE(result.ok) << result.error;
  for (size_t r = 0; r < cases.size(); ++r)
    ExpectSameValue(sb.s, result, int(r), 8, cases[r].ours.c_str(), cases[r].tolerance);
}

}  // namespace
