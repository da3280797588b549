// The aggregate and mathematical built-ins: SUM and the other list aggregates,
// SUMPRODUCT, FACT, the one-argument library functions, EXP, INT, ATAN2, MOD, ROUND,
// POWER, PI, RAND and the date basics. The numeric rules that do not depend on the
// call frame are here as plain routines; each returning an int gives the argument
// status (39 success).
#pragma once

#include <cstdint>
#include <vector>

// MEDIAN keeps at most this many numbers; one more gives ERR#NUM.
constexpr int SS_MEDIAN_LIMIT = 5000;
// MIN starts from the largest single-precision value and MAX from its negative.
constexpr double SS_MIN_START = 3.4028234663852886e38;

// Sorts the numbers and gives their median; there must be at least one.
double ssMedianOf(std::vector<double>& numbers);
// FACT: status 4 for a negative n, 40 from 170 on.
int ssFact(double n, double* out);
// INT: floor(x + 3e-8) above 0, ceiling(x - 3e-8) otherwise, so a value within 3e-8
// below a whole number counts as that number.
double ssInt(double x);
// ATAN2(x, y): status 9 for (0, 0); the angle of the point (x, y).
int ssAtan2(double x, double y, double* out);
// MOD's remainder a - b x int_part(a / b). A zero divisor gives NaN: callers refuse
// it before (MOD reports ERROR).
double ssfmod(double a, double b);
// The arc cosine and arc sine through atan2; |x| > 1 sets the library's domain-error
// indication and gives 0.
double ssACOS(double x);
double ssASIN(double x);
// Applies a library function to one number: status 9 when the library signalled a
// domain or range error, 9 with value 0 when the result is not a number, else 39.
int ssApplyLibFunc(double (*fn)(double), double x, double* out);

struct SSX;
struct Rng;
// Exported aliases of SUM, COUNT, AVG, MIN, MAX, VAR and STD for callers outside the
// function table; each only calls the built-in.
#define SS_LIST_ALIAS(name)                                                              \
  double name(SSX* ctx, int16_t* status, int32_t* strResult, uintptr_t* resultStyle,     \
              uintptr_t* arrayResult, Rng** refResult, int32_t* impliedStyle);
SS_LIST_ALIAS(bltSumX)
SS_LIST_ALIAS(bltCountX)
SS_LIST_ALIAS(bltAvgX)
SS_LIST_ALIAS(bltMinX)
SS_LIST_ALIAS(bltMaxX)
SS_LIST_ALIAS(bltVarX)
SS_LIST_ALIAS(bltStdX)
#undef SS_LIST_ALIAS
// POWER's core, also the evaluator's "^": the host's power with the floating-point
// trap status armed; 1 (failure) when the host cannot form a result or a
// floating-point exception was flagged during the call.
int do_ss_pow(SSX* ctx, double a, double b, double* out);
