// The statistics add-in: 58 functions of the category "Statistical", and CHITEST,
// whose row tables only it uses.
#include <cmath>

#include "kvdump.h"
#include "ssdescribe.h"
#include "ssdistrib.h"
#include "sshandler.h"
#include "ssrelate.h"

using namespace ssstat;

namespace {

// Points at the table KvGetCallInfo built last; each call of that function replaces it.
SSAddinFuncEntry* ssStatFuncTable = nullptr;

// A range's first plane as rows of its numbers packed at the front, the count in
// the last of cols + 1 slots; released however the handler leaves.
struct RowTable {
  // Each row has cols + 1 slots, so the count is at back() however few numbers the row held.
  std::vector<std::vector<double>> rows;
  int cols = 0;
  // Copies the cells into vectors and frees the cube before the constructor ends, so a later raise
  // in the handler has no open cube to release. If no cube can be opened, the table stays without
  // rows.
  explicit RowTable(KelData value) {
    int planes = 0, r = 0;
    KvCube* cube = KvInitCube(value, &planes, &r, &cols);
    if (!cube) return;
    for (int i = 0; i < r; ++i) {
      std::vector<double> row(size_t(cols) + 1, 0);
      int k = 0;
      for (int j = 0; j < cols; ++j) {
        KelData cell = KvCubeElement(cube, 0, i, j);
        // Only numbers advance k, which closes the gaps left by other cells: a row of 4, a text
        // and 6 becomes 4, 6, 0 and the count 2.
        if (KvIsNumber(cell)) row[size_t(k++)] = KvFloatFromDataPtr(cell);
      }
      row[size_t(cols)] = k;
      rows.push_back(row);
    }
    KvFreeCube(cube);
  }
  // True when each cell of the plane was a number. A packed row has lost its original columns, so
  // V_CHITEST may pair cells by position only after this check has passed for both tables.
  bool full() const {
    for (const auto& row : rows)
      if (row.back() < cols) return false;
    return true;
  }
};

}  // namespace

extern "C" {

// Sums the squared differences between actual and expected cells, each divided by the expected
// value, and returns the upper tail of the chi-squared distribution at that sum.
KelData V_CHITEST(KelData args) {
  exactly(args, 2);
  RowTable actual(KvArrayElement(args, 0));
  // A gap in the actual range is raised as an error before the second range is opened, whereas a
  // gap in the expected range, or a different shape, comes back as the text "#N/A". Keep the two
  // outcomes apart when changing either check.
  if (!actual.full()) raise(SSAOutNA);
  RowTable expected(KvArrayElement(args, 1));
  if (expected.rows.size() != actual.rows.size() || expected.cols != actual.cols || !expected.full())
    return KvMakeStrData(4, "#N/A");
  double chi = 0;
  for (size_t i = 0; i < actual.rows.size(); ++i)
    for (int j = 0; j < actual.cols; ++j) {
      double a = actual.rows[i][size_t(j)], e = expected.rows[i][size_t(j)];
      // The tiny addend keeps the division finite for an expected value of 0: actual 0 then adds 0
      // instead of NaN, and actual 2 adds about 4e10, which pushes the result towards 0.
      chi += (a - e) * (a - e) / (e + 0.0000000001);
    }
  double r = double(actual.rows.size()), c = actual.cols;
  // A single column counts its rows less one, because the product form would give 0 for it. A 3 by
  // 1 range has 2 degrees of freedom and a 3 by 2 range also has 2, while a single row of several
  // columns gives 0 and is raised below.
  double nu = c == 1 ? r - 1 : (r - 1) * (c - 1);
  // The chi-squared distribution takes no degrees of freedom below a half.
  if (nu < 0.5) KvError(1, "Error in statistical function, memory leak possible.", "Calculation Error");
  return number(1 - ssChiSquared(chi, nu));
}

// Hands the function table to its caller, building a new one on each call from the static list of
// names, templates and handlers.
SSAddinFuncEntry* KvGetCallInfo() {
  // The position in this list becomes the index of the table entry. The first text is used both as
  // the plain name and as the key for its translation, so changing it affects both.
  static const SSAddinFunc funcs[] = {
      {"FREQUENCY", "FREQUENCY(data_range, interval_range)", FREQUENCY},
      {"AVEDEV", "AVEDEV(number1,number2,..)", V_AVEDEV},
      {"BETADIST", "BETADIST(x,alpha,beta,A,B)", V_BETADIST},
      {"BETAINV", "BETAINV(probability,alpha,beta,A,B)", V_BETAINV},
      {"BINOMDIST", "BINOMDIST(number_s,trials,probability_s,cumulative)", V_BINOMDIST},
      {"BIVARNORMDIST", "BIVARNORMDIST(x,x_mean,x_sdev,y,y_mean,y_sdev,corr_coef,cumulative)", V_BIVARNORMDIST},
      {"CHIDIST", "CHIDIST(x,degrees_freedom)", V_CHIDIST},
      {"CHIINV", "CHIINV(probability,degrees_freedom)", V_CHIINV},
      {"CHITEST", "CHITEST(actual_range,expected_range)", V_CHITEST},
      {"CONFIDENCE", "CONFIDENCE(alpha,standard_dev,size)", V_CONFIDENCE},
      {"CORREL", "CORREL(array1,array2)", V_CORREL},
      {"COVAR", "COVAR(array1,array2)", V_COVAR},
      {"CRITBINOM", "CRITBINOM(trials,probability_s,alpha)", V_CRITBINOM},
      {"DEVSQ", "DEVSQ(number1,number2,..)", V_DEVSQ},
      {"EXPONDIST", "EXPONDIST(x,lambda,cumulative)", V_EXPONDIST},
      {"FDIST", "FDIST(x,degrees_freedom1,degrees_freedom2)", V_FDIST},
      {"FINV", "FINV(probability,degrees_freedom1,degrees_freedom2)", V_FINV},
      {"FISHER", "FISHER(x)", V_FISHER},
      {"FISHERINV", "FISHERINV(y)", V_FISHERINV},
      {"FORECAST", "FORECAST(x,known_y's,known_x's)", V_FORCAST},
      {"FTEST", "FTEST(array1,array2)", V_FTEST},
      {"GAMMADIST", "GAMMADIST(x,alpha,beta,cumulative)", V_GAMMADIST},
      {"GAMMAINV", "GAMMAINV(probability,alpha,beta)", V_GAMMAINV},
      {"GAMMALN", "GAMMALN(x)", V_GAMMALN},
      {"GEOMEAN", "GEOMEAN(number1,number2,...)", V_GEOMEAN},
      {"HARMEAN", "HARMEAN(number1,number2,...)", V_HARMEAN},
      {"HYPGEOMDIST", "HYPGEOMDIST(sample_s,number_sample,population_s,...)", V_HYPGEOMDIST},
      {"INTERCEPT", "INTERCEPT(known_y's,known_x's)", V_INTERCEPT},
      {"KURT", "KURT(number1,number2,...)", V_KURT},
      {"LARGE", "LARGE(array,k)", V_LARGE},
      {"LOGINV", "LOGINV(probability,mean,standard_dev)", V_LOGINV},
      {"LOGNORMDIST", "LOGNORMDIST(x,mean,standard_dev)", V_LOGNORMDIST},
      {"MODE", "MODE(number1,number2,...)", V_MODE},
      {"NEGBINOMDIST", "NEGBINOMDIST(number_f,number_s,probability_s)", V_NEGBINOMDIST},
      {"NORMDIST", "NORMDIST(x,mean,standard_dev,cumulative)", V_NORMDIST},
      {"NORMINV", "NORMINV(probability,mean,standard_dev)", V_NORMINV},
      {"NORMSDIST", "NORMSDIST(z)", V_NORMSDIST},
      {"NORMSINV", "NORMSINV(probability)", V_NORMSINV},
      {"PEARSON", "PEARSON(array1,array2)", V_PEARSON},
      {"PERCENTILE", "PERCENTILE(array,k)", V_PERCENTILE},
      {"PERCENTRANK", "PERCENTRANK(array,x,significance)", V_PERCENTRANK},
      {"PERMUT", "PERMUT(number,number_chosen)", V_PERMUT},
      {"POISSON", "POISSON(x,mean,cumulative)", V_POISSON},
      {"PROB", "PROB(x_range,prob_range,lower_limit,upper_limit)", V_PROB},
      {"QUARTILE", "QUARTILE(array,quart)", V_QUARTILE},
      {"RANK", "RANK(number,ref,order)", V_RANK},
      {"RSQ", "RSQ(known_y's,known_x's)", V_RSQ},
      {"SKEW", "SKEW(number1,number2,...)", V_SKEWNESS},
      {"SLOPE", "SLOPE(known_y's,known_x's)", V_SLOPE},
      {"SMALL", "SMALL(array,k)", V_SMALL},
      {"STANDARDIZE", "STANDARDIZE(x,mean,standard_dev)", V_STANDARDIZE},
      {"STEYX", "STEYX(known_y's,known_x's)", V_STEYX},
      {"TDIST", "TDIST(x,degrees_freedom,tails)", V_TDIST},
      {"TINV", "TINV(probability,degrees_freedom)", V_TINV},
      {"TRIMMEAN", "TRIMMEAN(array,percent)", V_TRIMMEAN},
      {"TTEST", "TTEST(array1,array2,tails,type)", V_TTEST},
      {"WEIBULL", "WEIBULL(x,alpha,beta,cumulative)", V_WEIBULL},
      {"ZTEST", "ZTEST(array,x,sigma)", V_ZTEST},
  };
  // buildTable takes two categories, so the same one is given twice.
  static const char* const categories[2] = {"Statistical", "Statistical"};
  // The first 58 is the length of the list above and has to change with it; the closing entry then
  // goes to index 58. The second 58 is the split, which puts every function in the first category.
  ssStatFuncTable = ssaddin::buildTable(funcs, 58, categories, 58, 17);
  return ssStatFuncTable;
}

}  // extern "C"
