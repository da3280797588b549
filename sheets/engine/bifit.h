// Curve fitting: LINEARFIT, LOGFIT, TREND and GROWTH fit a straight line (or, for
// LOGFIT and GROWTH, an exponential curve through ln y) to a range by least squares
// over the normal equations, solved by LU decomposition.
#pragma once

#include <cstdint>

#include "ssx.h"

// Fit kinds: the worker's type argument.
enum : int { FIT_LINEAR = 1, FIT_LOG = 2, FIT_TREND = 3, FIT_GROWTH = 4 };
// The largest problem a fit takes on.
constexpr int FIT_MAX_COEFFS = 256;
constexpr int FIT_MAX_OBS = 32000;

// The general linear least-squares fit with unit weights of y (n observations) on
// the basis values basis(i, out) of M coefficients, of which the first p listed in
// order are fitted (the rest stay 0). Returns 1 with the coefficients in a (M
// entries) and, when wanted, the variance factors (diagonal of the inverse normal
// matrix) in var; 0 with the fit error set (1 a coefficient listed twice, 11 a
// singular normal matrix).
using FitBasis = void (*)(void* data, int i, double* basis, int M);
int lfit(SSX* ctx, const double* y, int n, double* a, double* var, int M, const int* order, int p,
         FitBasis basis, void* data, int wantVar, int* fitError);

struct RegStats {
  double sey, ssresid, ssreg, r2, F;
};
// The regression statistics of a fit; r2 and F are sSPLDIVZERO where their divisor is 0.
// var (the variance factors) becomes the coefficients' standard errors.
void CalcRegStats(SSX* ctx, const double* y, const double* a, int n, int M, double* var,
                  int p, FitBasis basis, void* data, RegStats* out);
