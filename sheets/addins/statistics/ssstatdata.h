// What the statistics add-in's handlers share: the walks that turn an argument list
// into numbers, and the means, variances, regression sums, factorial logarithms,
// gamma-function logarithm and summary statistics that several handlers compute.
#pragma once

#include "kvvalue.h"

// Two vectors with one position per leaf of a walked value: flag 1.0 and the value
// for a number, flag 0.0 and value 0.0 for any other leaf.
struct SSFlaggedPair {
  double* flags;
  double* values;
};

// The count plus the number of leaves of the value (a non-array counts 1).
int ssfGetNumElements(KelData value, int count);
// Appends a null leaf as 0 and a number leaf as its value; skips texts, N/A and
// ERROR values. `position` is the next free slot.
void ssfGetNumDataFromKelData(KelData value, double* vector, int* position);
// Appends the number leaves only.
void ssfGetOnlyNumDataFromKelData(KelData value, double* vector, int* position);
// A vector from the task heap (released with TaskFree) with room for every leaf of
// the value, filled by the walks above; *last is the index of the last value (-1
// for none) and *leaves the number of leaves.
double* getSSNumData(KelData value, int* last, int* leaves);
double* getSSOnlyNumData(KelData value, int* last, int* leaves);
// Writes one position of the pair for each leaf, from *position on.
void getSSNumArr(KelData value, SSFlaggedPair* pair, int* position);
// A pair sized for every leaf of the value (zeroed), and its release.
SSFlaggedPair* newFlaggedPair(KelData value);
void Free2DAloc(SSFlaggedPair* pair);

double getAverage(const double* x, int n);
double getVariance(const double* x, int n);
// The sample deviation (divisor n - 1), whatever the name says.
double getStdevp(const double* x, int n);
double getCovar(const double* x, const double* y, int n);
double addNum(const double* x, int n);
// Least squares of y on x; a zero denominator sets *n to 0 and gives 0.
double getSlope(const double* x, const double* y, int* n);
double getIntercept(const double* x, const double* y, int* n);
double nFactorial(int k);
double logNfactorial(int k);
// ln Gamma(x) by Lanczos' series of six terms.
double logGamma(double x);

extern "C" {
// The numbers of the argument list and their count: null for none, the number alone
// for one, else the summary statistics (task heap, released with TaskFree).
double* V_STAT(KelData args, int* n);
}
