// The host's arithmetic routines for the spreadsheet's built-ins.
#include "ssmath.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

const double KvSSPi = 3.14159265358979323846;

double ssPi() { return KvSSPi; }

double ssExp(double x, int* failure) {
  double r = std::exp(x);
  *failure = !std::isfinite(r);   // an underflow to 0 is a result
  return *failure ? 0.0 : r;
}

namespace {

// The value cut to 15 significant digits: what the user typed or was shown.
double to15Digits(double x) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.15g", x);
  return std::strtod(buf, nullptr);
}

}  // namespace

double ssRound(double x, double places, int* failure) {
  *failure = !std::isfinite(x) || !std::isfinite(places);
  if (*failure) return 0.0;
  double p = std::trunc(places);
  // Beyond 15 decimals a double has nothing left to round; beyond 308 places to the
  // left every value rounds to 0.
  if (p > 15) return x;
  if (p < -308) return 0.0;
  double scale = std::pow(10.0, std::fabs(p));
  double y = p >= 0 ? x * scale : x / scale;
  if (!std::isfinite(y)) return x;
  // Cutting to 15 digits moves y by less than |y| x 1e-14, which changes its rounding
  // only next to a half: elsewhere the cut (a costly print and read) is left out.
  const double half = std::fabs(y - std::floor(y) - 0.5);
  double r = std::round(half > std::fabs(y) * 1e-14 ? y : to15Digits(y));
  return p >= 0 ? r / scale : r * scale;
}

double ssPower(double base, double exponent, int* failure) {
  errno = 0;
  double r = std::pow(base, exponent);
  *failure = !std::isfinite(r) || errno == EDOM;
  return *failure ? 0.0 : r;
}

double int_part(double x) { return std::trunc(x); }
