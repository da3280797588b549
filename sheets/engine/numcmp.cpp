// Tolerant number comparison and case-blind prefix comparison.
#include "numcmp.h"

#include <cmath>

#include "ofruntime.h"

int dbl_equal(double a, double b) {
  if (a == b) return 1;
  double d = std::fabs(a - b);
  // Far apart for their size (by ten times the margin the ratios below allow, so
  // rounding cannot matter): not equal, without the divisions.
  if (d > (std::fabs(a) + std::fabs(b)) * 1e-14) return 0;
  return std::fabs(a) / d >= 1e15 && std::fabs(b) / d >= 1e15 ? 1 : 0;
}

int dbl_grtr(double a, double b) { return !dbl_equal(a, b) && a > b ? 1 : 0; }

int dbl_less(double a, double b) { return !dbl_equal(a, b) && a < b ? 1 : 0; }

int Astrncmp(const char* a, const char* b, int n) {
  for (int i = 0; i < n; ++i) {
    int ca = Atoupper((unsigned char)a[i]), cb = Atoupper((unsigned char)b[i]);
    if (ca != cb) return ca - cb;
    if (!ca) return 0;
  }
  return 0;
}
