// The financial built-ins. Powers go through the engine's guarded power routine, so a
// power the host cannot form becomes a status instead of a trap. Each member reads
// its arguments under one of three rules (see Arg below), because stored formulas
// show the error their arguments produce.
#include "bifinance.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "bimath.h"
#include "biref.h"
#include "builtins.h"
#include "callframe.h"
#include "goalstep.h"
#include "numcmp.h"

namespace {

#define FIN_ARGS                                                                        \
  SSX *ctx, int16_t *status, int32_t *, uintptr_t *, uintptr_t *, Rng **, int32_t *

bool isZero(double x) { return dbl_equal(x, 0) != 0; }

// How a member treats an argument that is not a number.
enum class Arg {
  Keep,      // an error operand keeps its status, a missing one 0, anything else 10
  Type,      // anything else (missing and errors included) is 10
  Kind,      // the argument's own status
};

int required(SSX* ctx, double* v, Arg rule) {
  int st = getArg(ctx, v);
  if (st == ARG_NUMBER) return ARG_OK;
  switch (rule) {
    case Arg::Keep:
      return st == ARG_END || IsSplError(ctx, st) ? st : ARG_WRONGKIND;
    case Arg::Type:
      return ARG_WRONGKIND;
    case Arg::Kind:
      break;
  }
  return st;
}

// An optional number: missing or empty (kind 8) gives the default. Any other kind is
// 10 or, with keepKind, the argument's status.
int optional(SSX* ctx, double* v, double dflt, bool keepKind) {
  int st = getArg(ctx, v);
  if (st == ARG_NUMBER) return ARG_OK;
  if (st == ARG_END || st == ARG_TYPE) {
    *v = dflt;
    return ARG_OK;
  }
  return keepKind ? st : ARG_WRONGKIND;
}

int noMore(SSX* ctx) {
  double v;
  return getArg(ctx, &v) == ARG_END ? ARG_OK : ARG_TOOMANY;
}

// Reads the arguments in order; the first failing status ends the reading.
template <size_t N>
int readArgs(SSX* ctx, double (&v)[N], const Arg (&rules)[N]) {
  for (size_t i = 0; i < N; ++i) {
    int st = required(ctx, &v[i], rules[i]);
    if (st != ARG_OK) return st;
  }
  return ARG_OK;
}

// Exactly three numbers under one rule: PV, FV, PMT and PMTDUE keep an error operand's
// status (Keep); RATE, TERM, CTERM and SLN fail with any argument's own kind (Kind).
int threeNumbers(SSX* ctx, double (&v)[3], Arg rule = Arg::Kind) {
  int st = readArgs(ctx, v, {rule, rule, rule});
  return st == ARG_OK ? noMore(ctx) : st;
}

double fail(int16_t* status, int st) {
  *status = int16_t(st);
  return 0;
}

// A result the library could not form (a logarithm of a non-positive number, a zero
// divisor the member does not test) is the invalid arithmetic a trap would report.
double finite(int16_t* status, double r) { return std::isfinite(r) ? r : fail(status, ARG_ARITH); }

// ---- older annuities ------------------------------------------------------------------

double annuity(SSX* ctx, int16_t* status, bool future) {
  double v[3];
  if (int st = threeNumbers(ctx, v, Arg::Keep); st != ARG_OK) return fail(status, st);
  double pmt = v[0], r = v[1], n = v[2], w;
  if (isZero(r)) return pmt * n;
  if (do_ss_pow(ctx, 1 + r, future ? n : -n, &w)) return fail(status, ARG_NUMERR);
  return finite(status, future ? pmt * (w - 1) / r : pmt * (1 - w) / r);
}

double bltPV(FIN_ARGS) { return annuity(ctx, status, false); }
double bltFV(FIN_ARGS) { return annuity(ctx, status, true); }

double payment(SSX* ctx, int16_t* status, bool due) {
  double v[3];
  if (int st = threeNumbers(ctx, v, Arg::Keep); st != ARG_OK) return fail(status, st);
  double principal = v[0], r = v[1], n = v[2], w;
  if (isZero(n)) return principal;
  if (isZero(r)) return principal / n;
  if (do_ss_pow(ctx, 1 + r, -n, &w)) return fail(status, ARG_NUMERR);
  double p = principal * r / (1 - w);
  return finite(status, due ? p / (1 + r) : p);
}

double bltPMT(FIN_ARGS) { return payment(ctx, status, false); }
double bltPMTDUE(FIN_ARGS) { return payment(ctx, status, true); }

// ---- newer annuities ------------------------------------------------------------------

// PVAL, FVAL and PAYMT: rate, periods, a third amount, and the optional amount and
// timing (a wrong kind of either is 10). The count is checked by the caller.
int annuityArgs(SSX* ctx, double (&v)[5], Arg third) {
  double req[3];
  int st = readArgs(ctx, req, {Arg::Keep, Arg::Keep, third});
  if (st == ARG_OK) st = optional(ctx, &v[3], 0, false);
  if (st == ARG_OK) st = optional(ctx, &v[4], 0, false);
  for (int i = 0; i < 3; ++i) v[i] = req[i];
  return st;
}

// PVAL, FVAL, PAYMT and NPER refuse a zero rate; a workbook's PV, FV, PMT and NPER
// (workbook set) give the plain sums there.
double presentValue(SSX* ctx, int16_t* status, bool workbook) {
  double v[5], w;
  int st = annuityArgs(ctx, v, Arg::Keep);
  if (st == ARG_OK) st = noMore(ctx);
  if (st != ARG_OK) return fail(status, st);
  double r = v[0], n = v[1], pmt = v[2], fv = v[3], type = v[4];
  if (isZero(r)) return workbook ? finite(status, -(fv + pmt * n)) : fail(status, ARG_NUMERR);
  if (do_ss_pow(ctx, 1 + r, n, &w)) return fail(status, ARG_NUMERR);
  return finite(status, -((r * type + 1) * pmt * (w - 1) / r + fv) / w);
}

double futureValue(SSX* ctx, int16_t* status, bool workbook) {
  double v[5], w;
  int st = annuityArgs(ctx, v, Arg::Keep);
  if (st != ARG_OK) return fail(status, st);
  double r = v[0], n = v[1], pmt = v[2], pv = v[3], type = v[4];
  if (isZero(r) && !workbook) return fail(status, ARG_NUMERR);
  if ((st = noMore(ctx)) != ARG_OK) return fail(status, st);
  if (isZero(r)) return finite(status, -(pv + pmt * n));
  if (do_ss_pow(ctx, 1 + r, n, &w)) return fail(status, ARG_BADVALUE);
  return finite(status, -(pv * w + (1 + r * type) * pmt * (w - 1) / r));
}

double annuityPayment(SSX* ctx, int16_t* status, bool workbook) {
  double v[5], w;
  int st = annuityArgs(ctx, v, Arg::Type);
  if (st == ARG_OK) st = noMore(ctx);
  if (st != ARG_OK) return fail(status, st);
  double r = v[0], n = v[1], pv = v[2], fv = v[3], type = v[4];
  if (workbook && isZero(r)) return isZero(n) ? fail(status, ARG_NUMERR) : finite(status, -(pv + fv) / n);
  if (do_ss_pow(ctx, 1 + r, n, &w)) return fail(status, ARG_NUMERR);
  double g = (w - 1) * (r * type + 1);
  if (isZero(g)) return fail(status, ARG_NUMERR);
  return finite(status, -((w * pv + fv) * r) / g);
}

double bltPVAL(FIN_ARGS) { return presentValue(ctx, status, false); }
double bltFVAL(FIN_ARGS) { return futureValue(ctx, status, false); }
double bltPAYMT(FIN_ARGS) { return annuityPayment(ctx, status, false); }
double bltXLPV(FIN_ARGS) { return presentValue(ctx, status, true); }
double bltXLFV(FIN_ARGS) { return futureValue(ctx, status, true); }
double bltXLPMT(FIN_ARGS) { return annuityPayment(ctx, status, true); }

// IPAYMT and PPAYMT share their arguments: rate, period, periods, present value, and
// the optional future value and timing.
int periodArgs(SSX* ctx, double (&v)[6]) {
  double req[4];
  int st = readArgs(ctx, req, {Arg::Keep, Arg::Keep, Arg::Type, Arg::Type});
  if (st == ARG_OK) st = optional(ctx, &v[4], 0, true);
  if (st == ARG_OK) st = optional(ctx, &v[5], 0, true);
  if (st == ARG_OK) st = noMore(ctx);
  for (int i = 0; i < 4; ++i) v[i] = req[i];
  return st;
}

// The interest part of period per. With payments at the start of each period
// (type 1) nothing has accrued before the first payment, and the later periods earn
// on the balance left after each earlier payment; so interest and principal parts
// always add up to PAYMT's payment.
int interestPart(SSX* ctx, const double (&v)[6], double* interest, double* q, double* w) {
  double r = v[0], per = v[1], n = v[2], pv = v[3], fv = v[4], type = v[5], u;
  double f = r * type + 1;
  if (isZero(f)) return ARG_NUMERR;
  if (do_ss_pow(ctx, 1 + r, n, w) || do_ss_pow(ctx, 1 + r, per - 1, &u)) return ARG_NUMERR;
  double g = *w - 1;
  if (isZero(g)) return ARG_NUMERR;
  *q = f * g;
  *interest = type == 1 && per == 1 ? 0 : ((u - 1) * fv + (u - *w) * pv) * r / *q;
  return ARG_OK;
}

double bltIPAYMT(FIN_ARGS) {
  double v[6], interest, q, w;
  int st = periodArgs(ctx, v);
  if (st == ARG_OK) st = interestPart(ctx, v, &interest, &q, &w);
  return st == ARG_OK ? finite(status, interest) : fail(status, st);
}

double bltPPAYMT(FIN_ARGS) {
  double v[6], interest, q, w;
  int st = periodArgs(ctx, v);
  if (st == ARG_OK && v[5] != 0 && v[5] != 1) st = ARG_NUMERR;
  if (st == ARG_OK) st = interestPart(ctx, v, &interest, &q, &w);
  if (st != ARG_OK) return fail(status, st);
  double r = v[0], pv = v[3], fv = v[4];
  return finite(status, -(r * (fv + w * pv)) / q - interest);
}

// ---- cash flows ----------------------------------------------------------------------

// The flows after the leading arguments, ranges and arrays expanded, blanks as 0.
int readFlows(SSX* ctx, std::vector<double>& flows) {
  double v;
  ctx->arg.expandArrays = 1;
  for (;;) {
    int st = getArg(ctx, &v);
    if (st == ARG_END) return ARG_OK;
    if (st != ARG_NUMBER) return IsSplError(ctx, st) ? st : ARG_WRONGKIND;
    flows.push_back(v);
  }
}

double bltNPV(FIN_ARGS) {
  double r;
  std::vector<double> flows;
  int st = required(ctx, &r, Arg::Keep);
  if (st == ARG_OK) st = readFlows(ctx, flows);
  if (st != ARG_OK) return fail(status, st);
  double sum = 0;
  for (size_t k = 1; k <= flows.size(); ++k) {
    double w;
    if (do_ss_pow(ctx, 1 + r, double(k), &w)) return fail(status, ARG_BADVALUE);
    sum += flows[k - 1] / w;
  }
  return finite(status, sum);
}

double bltIRR(FIN_ARGS) {
  double guess, v;
  int st = required(ctx, &guess, Arg::Keep);
  if (st != ARG_OK) return fail(status, st);
  ctx->arg.flatten = 0;
  st = getArg(ctx, &v);
  if (st != ARG_RANGE_BEGIN || !ctx->arg.rngActive)
    return fail(status, st == ARG_END || IsSplError(ctx, st) ? st : ARG_WRONGKIND);
  int planes = 0, rows = 0, cols = 0;
  getArgDimensions(ctx, &planes, &rows, &cols);
  // Cash flows run down each column, column after column, sheet after sheet. Only
  // the numbers are kept: a work array of one double per cell could not be had for
  // a range over many whole sheets.
  std::vector<double> values;
  bool negative = false, positive = false;
  for (int p = 0; p < planes; ++p)
    for (int c = 0; c < cols; ++c)
      for (int r = 0; r < rows; ++r)
        if (getArgItemFromArray(ctx, p, r, c, &v) == ARG_NUMBER) {
          values.push_back(v);
          (v < 0 ? negative : positive) = true;
        }
  ctx->arg.rngActive = 0;
  if ((st = noMore(ctx)) != ARG_OK) return fail(status, st);
  if (!negative || !positive) return fail(status, ARG_NUMERR);
  if (!(guess > 0 && guess <= 1)) guess = 0.2;
  return ssCalcIRR(ctx, values.data(), int(values.size()), guess, status);
}

double bltMIRR(FIN_ARGS) {
  double rates[2];
  std::vector<double> flows;
  int st = readArgs(ctx, rates, {Arg::Keep, Arg::Keep});
  if (st == ARG_OK) st = readFlows(ctx, flows);
  if (st != ARG_OK) return fail(status, st);
  double frate = rates[0], rrate = rates[1], pos = 0, neg = 0, w;
  bool seenPos = false, seenNeg = false;
  for (size_t k = 1; k <= flows.size(); ++k) {
    double value = flows[k - 1];
    if (do_ss_pow(ctx, 1 + (value > 0 ? rrate : frate), double(k), &w)) return fail(status, ARG_NUMERR);
    if (value > 0) {
      pos += value / w;
      seenPos = true;
    } else {
      neg += value / w;
      seenNeg = true;
    }
  }
  if (!seenPos || !seenNeg) return fail(status, ARG_NUMERR);
  double n = double(flows.size()), grown, h;
  if (do_ss_pow(ctx, 1 + rrate, n, &grown)) return fail(status, ARG_NUMERR);
  double base = -(pos * grown) / ((1 + frate) * neg);
  if (do_ss_pow(ctx, base, 1 / (n - 1), &h)) return fail(status, ARG_NUMERR);
  return finite(status, h - 1);
}

// ---- rates and terms ------------------------------------------------------------------

double bltRATE(FIN_ARGS) {
  double v[3];
  if (int st = threeNumbers(ctx, v); st != ARG_OK) return fail(status, st);
  double fv = v[0], pv = v[1], n = v[2], w;
  if (isZero(pv) || isZero(n)) return fail(status, ARG_DIVZERO);
  if (do_ss_pow(ctx, fv / pv, 1 / n, &w)) return fail(status, ARG_NUMERR);
  return finite(status, w - 1);
}

double bltIRATE(FIN_ARGS) {
  double v[3], fv, type, guess;
  int st = readArgs(ctx, v, {Arg::Kind, Arg::Kind, Arg::Kind});
  if (st == ARG_OK) st = optional(ctx, &fv, 0, true);
  if (st == ARG_OK) st = optional(ctx, &type, 0, true);
  if (st == ARG_OK) st = optional(ctx, &guess, 0.1, true);
  if (st == ARG_OK) st = noMore(ctx);
  if (st != ARG_OK) return fail(status, st);
  double r;
  st = ssIRATE(ctx, v[0], v[1], v[2], fv, type, guess, &r);
  return st == ARG_OK ? r : fail(status, st);
}

double periods(SSX* ctx, int16_t* status, bool workbook) {
  double v[3], fv, type;
  int st = readArgs(ctx, v, {Arg::Kind, Arg::Kind, Arg::Kind});
  if (st == ARG_OK) st = optional(ctx, &fv, 0, true);
  if (st == ARG_OK) st = optional(ctx, &type, 0, true);
  if (st == ARG_OK) st = noMore(ctx);
  if (st != ARG_OK) return fail(status, st);
  double r = v[0], pmt = v[1], pv = v[2];
  if (workbook && isZero(r)) return isZero(pmt) ? fail(status, ARG_NUMERR) : finite(status, -(pv + fv) / pmt);
  double l = (r * type + 1) * pmt;
  return finite(status, std::log((l - r * fv) / (r * pv + l)) / std::log(1 + r));
}

double bltNPER(FIN_ARGS) { return periods(ctx, status, false); }
double bltXLNPER(FIN_ARGS) { return periods(ctx, status, true); }

double bltTERM(FIN_ARGS) {
  double v[3];
  if (int st = threeNumbers(ctx, v); st != ARG_OK) return fail(status, st);
  double pmt = v[0], r = v[1], fv = v[2];
  if (isZero(pmt)) return fail(status, ARG_DIVZERO);
  if (r <= -1) return fail(status, ARG_NUMERR);
  return finite(status, std::log(r * fv / pmt + 1) / std::log(1 + r));
}

double bltCTERM(FIN_ARGS) {
  double v[3];
  if (int st = threeNumbers(ctx, v); st != ARG_OK) return fail(status, st);
  double r = v[0], fv = v[1], pv = v[2];
  if (isZero(pv)) return fail(status, ARG_DIVZERO);
  if (isZero(r) || r <= -1 || fv / pv < 0) return fail(status, ARG_NUMERR);
  return finite(status, std::log(fv / pv) / std::log(1 + r));
}

// ---- depreciation ----------------------------------------------------------------------

double bltSLN(FIN_ARGS) {
  double v[3];
  if (int st = threeNumbers(ctx, v); st != ARG_OK) return fail(status, st);
  if (isZero(v[2])) return fail(status, ARG_DIVZERO);
  return (v[0] - v[1]) / v[2];
}

double bltSYD(FIN_ARGS) {
  double v[4];
  int st = readArgs(ctx, v, {Arg::Kind, Arg::Kind, Arg::Kind, Arg::Kind});
  if (st == ARG_OK) st = noMore(ctx);
  if (st != ARG_OK) return fail(status, st);
  double cost = v[0], salvage = v[1], life = v[2], period = v[3];
  if (life < period) return fail(status, ARG_NUMERR);
  double s = life * (life + 1) / 2;
  if (isZero(s)) return fail(status, ARG_DIVZERO);
  return (cost - salvage) / s * (life - period + 1);
}

double bltDDB(FIN_ARGS) {
  double v[4], factor;
  int st = readArgs(ctx, v, {Arg::Kind, Arg::Kind, Arg::Kind, Arg::Kind});
  if (st == ARG_OK) st = optional(ctx, &factor, 2, true);
  if (st == ARG_OK) st = noMore(ctx);
  if (st != ARG_OK) return fail(status, st);
  double cost = v[0], salvage = v[1], life = v[2], period = v[3];
  if (isZero(life)) return fail(status, ARG_DIVZERO);
  if (life < period) return fail(status, ARG_NUMERR);
  double r = FindDDB(ctx, cost, salvage, life, period, factor, status);
  return *status == ARG_OK ? finite(status, r) : 0;
}

double bltVDB(FIN_ARGS) {
  double v[5], factor = 2, noSwitch = 0, x;
  int st = readArgs(ctx, v, {Arg::Kind, Arg::Kind, Arg::Kind, Arg::Kind, Arg::Kind});
  if (st == ARG_OK) {
    // The factor may be left out but not given empty.
    int fs = getArg(ctx, &x);
    if (fs == ARG_NUMBER) factor = x;
    else if (fs != ARG_END) st = fs;
    if (st == ARG_OK && fs != ARG_END) st = optional(ctx, &noSwitch, 0, true);
  }
  if (st == ARG_OK) st = noMore(ctx);
  if (st != ARG_OK) return fail(status, st);
  double r;
  st = ssVDB(ctx, v[0], v[1], v[2], v[3], v[4], factor, noSwitch != 0, &r);
  return st == ARG_OK ? finite(status, r) : fail(status, st);
}

}  // namespace

double ssCalcIRR(SSX*, const double* values, int count, double guess, int16_t* status) {
  double v = 1 / (1 + guess);
  for (int iter = 0; iter < 100; ++iter) {
    double f = 0, d = 0, p = 1;   // p = v^i
    for (int i = 0; i < count; ++i) {
      f += values[i] * p * v;
      d += i * values[i] * p;
      p *= v;
    }
    double next = v - f / d;
    if (!std::isfinite(next)) return fail(status, ARG_NUMERR);
    bool done = std::fabs(next - v) < 1e-7;
    v = next;
    if (done) break;
  }
  return finite(status, 1 / v - 1);
}

double FindDDB(SSX* ctx, double cost, double salvage, double life, double period, double factor,
               int16_t* status) {
  double rate = factor / life;
  // A rate of 1 or more leaves 1 - rate no logarithm: invalid arithmetic, as is a
  // salvage-to-cost ratio that has none.
  double decline = std::log(1 - rate);
  double t = std::log((salvage == 0 ? 1 : salvage) / cost) / decline;
  if (!std::isfinite(decline) || !std::isfinite(t)) return fail(status, ARG_ARITH);
  double u = period < 1 ? 1 : period, w;
  if (u > t + 1) return 0;
  if (do_ss_pow(ctx, 1 - rate, u - 1, &w)) return fail(status, ARG_BADVALUE);
  return u <= t ? cost * rate * w : cost * w - salvage;
}

// VDB walks its periods one by one; ten million of them take a fraction of a second.
constexpr double kVdbMaxPeriods = 1e7;

int ssVDB(SSX*, double cost, double salvage, double life, double a, double b, double factor,
          bool noSwitch, double* out) {
  *out = 0;
  if (b - a > life || b < a) return ARG_NUMERR;
  if (b == a) return ARG_OK;
  if (b > life) b = life;
  double o = a - std::floor(a);
  bool wholeStart = false;
  if (o == 0) {
    o = b - std::floor(b);
    wholeStart = true;
  }
  double straight = (cost - salvage) / life, first = cost * factor / life;
  if (first <= straight && !noSwitch) {
    *out = (b - a) * straight;
    return ARG_OK;
  }
  double remaining = life - o, book = cost - o * first, book0 = book, span = b - a, acc = 0;
  if (a == 0) {
    span -= o;
    acc = o * first;
  }
  // The most the accumulated amount may reach. From the start of the life it holds
  // the first part period too, so it may reach cost less salvage; capped at the
  // book value after that part instead, a longer span would give less.
  const double limit = (a == 0 ? cost : book0) - salvage;
  double k = 0, firstPeriod = std::ceil(a), before = acc, s = 0;
  // Every pass depreciates one period; the span is used up within the life. A life
  // of more periods than a sheet could mean would hold the task for hours.
  while (k <= life + 1) {
    if (k >= kVdbMaxPeriods) return ARG_NUMERR;
    before = acc;
    k += 1;
    double d = book * factor / life;
    s = (book - salvage) / remaining;
    if (k == life) d = book - salvage;
    // No period takes the book value below the salvage, counted or not: from a later
    // start the book value there may already be close to it.
    d = std::min(d, std::max(book - salvage, 0.0));
    if (!noSwitch && d <= s) {
      if (firstPeriod <= k) {
        *out = std::min(span * s + before, limit);
      } else {
        double done = (firstPeriod - k) * s + (book0 - book);
        *out = done >= limit ? 0 : std::min(span * s, limit - done);
      }
      return ARG_OK;
    }
    if (span < 1 && firstPeriod <= k) {
      d = k == life ? d * span / remaining : d * span;
      before += d;
      if (before > cost - salvage) before = limit;
      *out = before;
      return ARG_OK;
    }
    remaining -= 1;
    book -= d;
    // Periods before the start lower the book value but are not accumulated.
    if (firstPeriod <= k) {
      if (k == firstPeriod && a != 0 && wholeStart) {
        d *= o;
        span -= o;
      } else {
        span -= 1;
      }
      acc = before + d;
    }
    if (acc > limit) {
      *out = limit;
      return ARG_OK;
    }
  }
  *out = limit;
  return ARG_OK;
}

int ssIRATE(SSX* ctx, double n, double pmt, double pv, double fv, double type, double guess,
            double* out) {
  *out = 0;
  // F at x, or why it cannot be had: a failing power, or invalid arithmetic (a rate
  // of 0 divides by zero).
  enum { Done, PowerFailed, Arith };
  auto value = [&](double x, double* f) {
    double w;
    if (do_ss_pow(ctx, 1 + x, n, &w)) return PowerFailed;
    *f = w * pv + (x * type + 1) * pmt * (w - 1) / x + fv;
    return std::isfinite(*f) ? Done : Arith;
  };
  GoalRecord g{};
  if (int v = value(guess, &g.prevValue); v != Done) return v == Arith ? ARG_ARITH : ARG_BADVALUE;
  g.curValue = g.prevValue;
  g.target = 0;
  g.trialInput = guess;
  g.stepCount = -1;
  g.tolerance = 1e-7;
  g.stepFactor = 1.001;
  DoGoal(ctx, &g);
  for (int evaluations = 0; g.status == 1 && evaluations < 100; ++evaluations) {
    if (int v = value(g.trialInput, &g.curValue); v != Done) return v == Arith ? ARG_ARITH : ARG_NUMERR;
    DoGoal(ctx, &g);
  }
  if (g.status != 0 || !(g.trialInput < 10)) return ARG_NUMERR;
  *out = g.trialInput;
  return ARG_OK;
}

const BltBinding kFinanceBindings[] = {
    {1, bltPV},          {2, bltFV},          {3, bltNPV},         {4, bltPMT},
    {5, bltPMTDUE},      {6, bltIRR},         {7, bltTERM},        {8, bltRATE},
    {9, bltCTERM},       {10, bltSLN},        {11, bltSYD},        {12, bltMIRR},
    {BLT_PAYMT, bltPAYMT}, {BLT_IPAYMT, bltIPAYMT}, {BLT_PPAYMT, bltPPAYMT},
    {BLT_PVAL, bltPVAL}, {BLT_FVAL, bltFVAL}, {BLT_NPER, bltNPER}, {BLT_IRATE, bltIRATE},
    {BLT_DDB, bltDDB},   {BLT_VDB, bltVDB},
    {BLT_XLPV, bltXLPV}, {BLT_XLFV, bltXLFV}, {BLT_XLPMT, bltXLPMT}, {BLT_XLNPER, bltXLNPER},
};
const size_t kFinanceBindingsCount = sizeof kFinanceBindings / sizeof kFinanceBindings[0];
