// The host's arithmetic for the spreadsheet's built-ins: exponential, rounding to a
// number of places, power, pi and the integer part of a quotient. Each routine that
// can fail reports it through its failure flag (non-zero when no result can be
// formed) instead of returning an infinity or a NaN.
#pragma once

// pi to double precision.
extern const double KvSSPi;

double ssPi();
double ssExp(double x, int* failure);
// Rounds half away from zero at the given number of decimal places (negative places
// round to tens, hundreds, ...). Ties are judged on the value's 15 significant digits,
// so 2.675 rounds to 2.68 although its binary value lies just below.
double ssRound(double x, double places, int* failure);
double ssPower(double base, double exponent, int* failure);
// The integer part, toward zero.
double int_part(double x);
