// The bivariate normal distribution, which GSL lacks: Gauss-Legendre quadrature of
// Plackett's integral over the correlation for moderate correlations, and of the
// series remainder in the transformed variable near |rho| = 1 (Drezner and
// Wesolowsky's method as refined by Genz), with GSL's normal distribution function.
#include "ssstats.h"

#include <gsl/gsl_cdf.h>
#include <gsl/gsl_errno.h>
#include <gsl/gsl_sf_gamma.h>
#include <gsl/gsl_math.h>
#include <gsl/gsl_multifit.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Half the nodes (the negative ones) and their weights of the 6-, 12- and 20-point
// Gauss-Legendre rules on (-1, 1).
constexpr double kNodes6[] = {-0.9324695142031521, -0.6612093864662645, -0.2386191860831969};
constexpr double kWeights6[] = {0.1713244923791697, 0.3607615730481389, 0.4679139345726914};
constexpr double kNodes12[] = {-0.9815606342467192, -0.9041172563704748, -0.7699026741943047,
                               -0.5873179542866175, -0.3678314989981802, -0.1252334085114689};
constexpr double kWeights12[] = {0.04717533638651202, 0.1069393259953189, 0.1600783285433461,
                                 0.2031674267230656,  0.2334925365383546, 0.2491470458134027};
constexpr double kNodes20[] = {-0.9931285991850949, -0.9639719272779138, -0.9122344282513258,
                               -0.8391169718222188, -0.7463319064601508, -0.636053680726515,
                               -0.5108670019508271, -0.3737060887154195, -0.2277858511416451,
                               -0.07652652113349734};
constexpr double kWeights20[] = {0.01761400713915327, 0.04060142980038622, 0.06267204833410944,
                                 0.08327674157670467, 0.1019301198172403,  0.1181945319615182,
                                 0.1316886384491765,  0.1420961093183819,  0.1491729864726037,
                                 0.1527533871307258};

double phi(double x) { return gsl_cdf_ugaussian_P(x); }

// The probability that X > h and Y > k.
double upperBivariate(double h, double k, double r) {
  const double* x;
  const double* w;
  int n;
  // Stronger correlation bends the integrand more and gets more points. Only half the nodes are
  // stored, so n = 6 means 12 evaluations, one on each side of the centre.
  if (std::fabs(r) < 0.3) x = kNodes6, w = kWeights6, n = 3;
  else if (std::fabs(r) < 0.75) x = kNodes12, w = kWeights12, n = 6;
  else x = kNodes20, w = kWeights20, n = 10;
  double hk = h * k, sum = 0;
  if (std::fabs(r) < 0.925) {
    // The integral runs over the angle from 0 to asin(r) and is added to the product for
    // independent variables. With h = k = 0 and r = 0.5 each exponential is 1 and the weights sum
    // to 2, so the result is 2 * (pi / 6) / (4 * pi) + 1 / 4 = 1 / 3.
    double hs = (h * h + k * k) / 2, asr = std::asin(r);
    for (int i = 0; i < n; ++i)
      for (double side : {-1.0, 1.0}) {
        // Maps a node from (-1, 1) to an angle between 0 and asr.
        double sn = std::sin(asr * (1 + side * x[i]) / 2);
        sum += w[i] * std::exp((sn * hk - hs) / (1 - sn * sn));
      }
    return sum * asr / (4 * M_PI) + phi(-h) * phi(-k);
  }
  // A negative correlation is handled by mirroring Y; the last lines of the function turn the
  // result back, and k stays negated there.
  if (r < 0) k = -k, hk = -hk;
  // At |r| = 1 the variables determine each other: sum stays 0, and the divisions by as, which
  // would be 0, are skipped.
  if (std::fabs(r) < 1) {
    // The product form of 1 - r * r loses fewer digits when r is close to 1.
    double as = (1 - r) * (1 + r), a = std::sqrt(as), bs = (h - k) * (h - k);
    double c = (4 - hk) / 8, d = (12 - hk) / 16;
    // The leading terms of the series are integrated in closed form here, so the quadrature below
    // has only the smooth remainder to add.
    sum = a * std::exp(-(bs / as + hk) / 2) * (1 - c * (bs - as) * (1 - d * bs / 5) / 3 + c * d * as * as / 5);
    // With hk at -160 or less, h and k are over 25 apart and phi(-b / a) underflows to 0, while
    // exp(-hk / 2) could overflow; their product would then be NaN.
    if (hk > -160) {
      double b = std::sqrt(bs);
      sum -= std::exp(-hk / 2) * std::sqrt(2 * M_PI) * phi(-b / a) * b * (1 - c * bs * (1 - d * bs / 5) / 3);
    }
    a /= 2;
    for (int i = 0; i < n; ++i)
      for (double side : {-1.0, 1.0}) {
        // Maps the node to between 0 and the full a, which was halved above; the square then
        // stands for 1 - r * r along the path.
        double xs = a * (side * x[i] + 1);
        xs *= xs;
        double rs = std::sqrt(1 - xs), e = -(bs / xs + hk) / 2;
        // Skips nodes whose factor exp(e) is below about 4e-44.
        if (e > -100)
          sum += a * w[i] * std::exp(e) * (std::exp(-hk * (1 - rs) / (2 * (1 + rs))) / rs - (1 + c * xs * (1 + d * xs)));
      }
    sum = -sum / (2 * M_PI);
  }
  if (r > 0) return sum + phi(-std::max(h, k));
  sum = -sum;
  // k is the mirrored value here. For r = -1 this leaves the chance that X lies between h and k,
  // or 0 when that range is empty.
  if (k > h) sum += phi(k) - phi(h);
  return sum;
}

}  // namespace

// Negating both variables keeps their correlation, so the lower probability at (h, k) is the upper
// one at (-h, -k).
double ssBivariateNormal(double h, double k, double rho) { return upperBivariate(-h, -k, rho); }

void ssSummaryStatistics(const double* x, int n, double out[SS_SUMMARY_SIZE]) {
  // Works on a sorted copy: the caller's array keeps its order, and the extremes and the median
  // can be read by position.
  std::vector<double> s(x, x + n);
  std::sort(s.begin(), s.end());
  double mean = 0;
  for (double v : s) mean += v;
  mean /= n;
  double m2 = 0, m3 = 0, m4 = 0;
  for (double v : s) {
    double d = v - mean;
    m2 += d * d;
    m3 += d * d * d;
    m4 += d * d * d * d;
  }
  m2 /= n, m3 /= n, m4 /= n;
  // Rescales the mean square to the sample variance. For 1, 2, 3, 4 the squared deviations sum to
  // 5, m2 is 1.25 and the variance 1.25 * 4 / 3 = 1.667.
  double variance = m2 * n / (n - 1);
  if (s.front() == s.back()) {
    std::fprintf(stderr, "summary statistics: all %d numbers are equal\n", n);
    // Summing equal numbers can round the mean slightly off and leave a tiny false variance, so
    // the exact values are put in.
    mean = s.front();
    variance = m2 = 0;
  }
  double sd = std::sqrt(variance);
  // 0.975 leaves 2.5 percent in each tail, which makes mean - half to mean + half a 95 percent
  // interval.
  double t = gsl_cdf_tdist_Pinv(0.975, n - 1), half = t * sd / std::sqrt(double(n));
  out[0] = mean;
  out[1] = variance;
  out[2] = sd;
  out[3] = m3 / std::pow(m2, 1.5);
  // Subtracting 3 makes a normal distribution score 0. For 1, 2, 3, 4 this is 2.5625 / 1.5625 - 3
  // = -1.36.
  out[4] = m4 / (m2 * m2) - 3;
  out[5] = s.front();
  out[6] = s.back();
  out[7] = s.back() - s.front();
  out[8] = 100 * sd / mean;
  out[9] = n;
  out[10] = mean - half;
  out[11] = mean + half;
  // The larger quantile divides first, so out[12] is the lower bound of the variance and out[13]
  // the upper.
  out[12] = (n - 1) * variance / gsl_cdf_chisq_Pinv(0.975, n - 1);
  out[13] = (n - 1) * variance / gsl_cdf_chisq_Pinv(0.025, n - 1);
  // Five numbers give s[2]; four give the mean of s[1] and s[2].
  out[14] = n % 2 ? s[size_t(n / 2)] : (s[size_t(n / 2 - 1)] + s[size_t(n / 2)]) / 2;
}

namespace {

// GSL reports domain errors through its handler, which would abort: it is turned
// off before the first call, so a routine gives its defined value instead.
bool quiet() {
  // The static's initializer runs once, however often the wrappers call this.
  static const bool off = (gsl_set_error_handler_off(), true);
  return off;
}

}  // namespace

double ssIncompleteBeta(double t, double a, double b) { return quiet(), gsl_cdf_beta_P(t, a, b); }
double ssIncompleteBetaInverse(double p, double a, double b) { return quiet(), gsl_cdf_beta_Pinv(p, a, b); }
double ssBinomial(double k, double n, double p) {
  // The casts drop fractions, so a k of 3.7 counts as 3; GSL takes the probability before the
  // number of trials.
  return quiet(), gsl_cdf_binomial_P(unsigned(k), p, unsigned(n));
}
double ssChiSquared(double x, double nu) { return quiet(), gsl_cdf_chisq_P(x, nu); }
double ssChiSquaredInverse(double p, double nu) { return quiet(), gsl_cdf_chisq_Pinv(p, nu); }
double ssFDistribution(double x, double nu1, double nu2) { return quiet(), gsl_cdf_fdist_P(x, nu1, nu2); }
double ssFDistributionInverse(double p, double nu1, double nu2) { return quiet(), gsl_cdf_fdist_Pinv(p, nu1, nu2); }
double ssGammaP(double x, double a) {
  quiet();
  gsl_sf_result r;
  // GSL takes a before x, the reverse of this function. A failed evaluation becomes NaN.
  return gsl_sf_gamma_inc_P_e(a, x, &r) == GSL_SUCCESS ? r.val : std::nan("");
}
double ssNormal(double z) { return quiet(), gsl_cdf_ugaussian_P(z); }
double ssNormalInverse(double p) { return quiet(), gsl_cdf_ugaussian_Pinv(p); }
double ssPoisson(double k, double mean) { return quiet(), gsl_cdf_poisson_P(unsigned(k), mean); }
double ssStudentT(double t, double nu) { return quiet(), gsl_cdf_tdist_P(t, nu); }
double ssStudentTInverse(double p, double nu) { return quiet(), gsl_cdf_tdist_Pinv(p, nu); }

// Fits y to a constant and k predictors over r observations. coefficients needs room for k + 1
// values, the constant first, and is left untouched on failure.
bool ssLeastSquares(const double* x, const double* y, int r, int k, double* coefficients) {
  quiet();
  if (r < 1 || k < 0) return false;
  gsl_matrix* a = gsl_matrix_alloc(size_t(r), size_t(k) + 1);
  gsl_vector* b = gsl_vector_alloc(size_t(r));
  gsl_vector* c = gsl_vector_alloc(size_t(k) + 1);
  gsl_matrix* cov = gsl_matrix_alloc(size_t(k) + 1, size_t(k) + 1);
  gsl_multifit_linear_workspace* work = gsl_multifit_linear_alloc(size_t(r), size_t(k) + 1);
  for (int i = 0; i < r; ++i) {
    // The column of ones yields the constant term.
    gsl_matrix_set(a, size_t(i), 0, 1.0);
    // x is stored row by row: with k = 2, predictor 1 of observation 3 is x[7].
    for (int j = 0; j < k; ++j) gsl_matrix_set(a, size_t(i), size_t(j) + 1, x[size_t(i) * size_t(k) + size_t(j)]);
    gsl_vector_set(b, size_t(i), y[i]);
  }
  double chisq;
  bool ok = gsl_multifit_linear(a, b, c, cov, &chisq, work) == GSL_SUCCESS;
  for (int j = 0; ok && j <= k; ++j) coefficients[j] = gsl_vector_get(c, size_t(j));
  gsl_multifit_linear_free(work);
  gsl_matrix_free(cov);
  gsl_vector_free(c);
  gsl_vector_free(b);
  gsl_matrix_free(a);
  return ok;
}
