// The statistics routines behind the spreadsheet's statistics add-in, over GSL.
#pragma once

// The bivariate standard normal distribution function: the probability that X < h
// and Y < k for standard normal X and Y of correlation rho (-1 to 1), to double
// precision.
double ssBivariateNormal(double h, double k, double rho);

// The summary statistics of n >= 2 numbers, in this order: mean; variance (divisor
// n - 1); standard deviation; skewness m3 / m2^1.5 and excess kurtosis m4 / m2^2 - 3
// (central moments of divisor n); minimum; maximum; range; coefficient of variation
// (per cent of the mean); n; the 95% confidence limits of the mean and of the
// variance; the median. Numbers that are all equal give their value as the mean and
// a variance of 0, with a warning on the standard error stream.
constexpr int SS_SUMMARY_SIZE = 15;
void ssSummaryStatistics(const double* x, int n, double out[SS_SUMMARY_SIZE]);

// Distribution functions and inverses. A routine given an argument outside its
// domain returns the value GSL defines for it; GSL's error handler is off.
double ssIncompleteBeta(double t, double a, double b);          // I(t; a, b)
double ssIncompleteBetaInverse(double p, double a, double b);   // its inverse in t
double ssBinomial(double k, double n, double p);                // P(X <= k)
double ssChiSquared(double x, double nu);
double ssChiSquaredInverse(double p, double nu);
double ssFDistribution(double x, double nu1, double nu2);
double ssFDistributionInverse(double p, double nu1, double nu2);
double ssGammaP(double x, double a);                            // P(a, x)
double ssNormal(double z);
double ssNormalInverse(double p);
double ssPoisson(double k, double mean);                        // P(X <= k)
double ssStudentT(double t, double nu);
double ssStudentTInverse(double p, double nu);

// The least-squares fit y = b0 + b1 x1 + ... + bk xk of r observations (x row by row,
// k values a row) into coefficients[0..k]; false when it cannot be fitted.
bool ssLeastSquares(const double* x, const double* y, int r, int k, double* coefficients);
