// The statistics add-in's handlers that evaluate a probability distribution, its
// inverse or a related transform for scalar arguments.
#include <cmath>

#include "ssdistrib.h"
#include "sshandler.h"
#include "ssmath.h"

using namespace ssstat;

namespace {

// The whole argument list gathered with empties as 0, taken by position.
struct Values : Gathered {
  // The comma expression runs atMost before the base class gathers anything, so too many arguments
  // are raised first. The maximum applies to arguments, while n counts gathered numbers, so
  // handlers still check n themselves.
  explicit Values(KelData args, int max) : Gathered((atMost(args, max), args), true) {}
  // Positions count from 1, as in the function templates; check n before asking for one.
  double d(int i) const { return v[i - 1]; }
};

void outOfRange(bool bad) {
  if (bad) raise(SSAOutOfRangeArgs);
}

void needValues(bool enough) {
  if (!enough) raise(SSANotEnoughArgs);
}

constexpr int kNoMax = 1 << 30;
constexpr double kRootTwoPi = 2.50662827465;

// ssExp's value, or the error number when it overflows.
bool exponential(double x, double* out) {
  // Callers may go on computing with *out after a failure, because numberOrError then drops that
  // value and passes on the error number.
  int failure = 0;
  *out = ssExp(x, &failure);
  return failure == 0;
}

KelData numberOrError(bool ok, double v) { return number(ok ? v : SS_ERROR_NUMBER); }

// Any flag other than 0 selects the distribution function; 0 selects the density or single
// probability.
bool cumulative(double flag) { return !(flag == 0); }

// BETADIST's and BETAINV's bounds A and B from the values after the first three.
void betaBounds(const Values& g, double* a, double* b) {
  *a = g.n == 4 || g.n == 5 ? g.d(4) : 0;
  *b = g.n == 5 ? g.d(5) : 1;
  // A defaults to 0 and B to 1 when they are not given, so four values set A alone.
  outOfRange(*a < 0);
  outOfRange(g.n == 5 && *b < 0);
  // A must be strictly below B, since V_BETADIST divides by b - a.
  outOfRange(*a >= *b);
}

// GAMMADIST's and WEIBULL's four values: x of at least 0, alpha and beta above 0,
// and the cumulative flag.
struct Shape {
  // V_GAMMADIST and V_WEIBULL unpack this struct by position, so the order of the fields matters.
  double x, alpha, beta;
  bool cumulative;
};
Shape shapeArgs(KelData args) {
  Values g(args, 4);
  needValues(g.n == 4);
  Shape s{g.d(1), g.d(2), g.d(3), cumulative(g.d(4))};
  outOfRange(s.x < 0);
  outOfRange(s.alpha <= 0);
  outOfRange(s.beta <= 0);
  return s;
}

}  // namespace

extern "C" {

KelData V_NORMDIST(KelData args) {
  Values g(args, 4);
  needValues(g.n == 4);
  double sd = g.d(3);
  outOfRange(sd <= 0);
  double z = (g.d(1) - g.d(2)) / sd, e;
  if (cumulative(g.d(4))) return number(ssNormal(z));
  // The density's exponential is taken first, then divided by the deviation times the root of two
  // pi.
  bool ok = exponential(-0.5 * z * z, &e);
  return numberOrError(ok, e / (kRootTwoPi * sd));
}

KelData V_NORMSDIST(KelData args) {
  Values g(args, 1);
  needValues(g.n == 1);
  return number(ssNormal(g.d(1)));
}

KelData V_NORMINV(KelData args) {
  Values g(args, 3);
  needValues(g.n == 3);
  outOfRange(g.d(3) <= 0);
  outOfRange(g.d(1) < 0 || g.d(1) > 1);
  // The standard normal quantile is stretched by the deviation and shifted by the mean.
  // Probabilities 0 and 1 are admitted and passed on to ssNormalInverse.
  return number(g.d(2) + ssNormalInverse(g.d(1)) * g.d(3));
}

KelData V_NORMSINV(KelData args) {
  Values g(args, 1);
  needValues(g.n == 1);
  outOfRange(g.d(1) < 0 || g.d(1) > 1);
  return number(ssNormalInverse(g.d(1)));
}

KelData V_LOGNORMDIST(KelData args) {
  Values g(args, 3);
  needValues(g.n == 3);
  // x must be above 0 because its logarithm is taken below.
  outOfRange(g.d(1) <= 0);
  outOfRange(g.d(3) <= 0);
  return number(ssNormal((std::log(g.d(1)) - g.d(2)) / g.d(3)));
}

KelData V_LOGINV(KelData args) {
  Values g(args, 3);
  needValues(g.n == 3);
  outOfRange(g.d(3) <= 0);
  outOfRange(g.d(1) < 0 || g.d(1) > 1);
  double e;
  // Reverses V_LOGNORMDIST: the quantile is found on the logarithmic scale and then exponentiated,
  // a step that can overflow into the error number.
  bool ok = exponential(g.d(2) + ssNormalInverse(g.d(1)) * g.d(3), &e);
  return numberOrError(ok, e);
}

KelData V_BETADIST(KelData args) {
  Values g(args, 5);
  needValues(g.n >= 3);
  double x = g.d(1), alpha = g.d(2), beta = g.d(3), a, b;
  outOfRange(x <= 0);
  outOfRange(alpha <= 0);
  outOfRange(beta <= 0);
  betaBounds(g, &a, &b);
  outOfRange(x < a || x > b);
  // Moves x from the interval A to B onto 0 to 1: x = 3 between 1 and 5 becomes 0.5. V_BETAINV
  // makes the opposite move.
  return number(ssIncompleteBeta((x - a) / (b - a), alpha, beta));
}

KelData V_BETAINV(KelData args) {
  Values g(args, 5);
  needValues(g.n >= 3);
  double p = g.d(1), alpha = g.d(2), beta = g.d(3), a, b;
  outOfRange(p <= 0);
  outOfRange(p > 1);
  outOfRange(alpha <= 0);
  outOfRange(beta <= 0);
  betaBounds(g, &a, &b);
  return number(a + (b - a) * ssIncompleteBetaInverse(p, alpha, beta));
}

KelData V_BINOMDIST(KelData args) {
  Values g(args, 4);
  needValues(g.n >= 4);
  double k = std::trunc(g.d(1)), n = std::trunc(g.d(2)), p = g.d(3);
  outOfRange(k < 0);
  outOfRange(k > n);
  outOfRange(p < 0 || p > 1);
  if (cumulative(g.d(4))) return number(ssBinomial(k, n, p));
  double c;
  // The binomial coefficient is formed from logarithms, so large factorials never appear
  // themselves. For n = 4 and k = 2 it is 24 / (2 * 2) = 6, and with p = 0.5 the result is 6 / 16
  // = 0.375.
  bool ok = exponential(logNfactorial(int(n)) - logNfactorial(int(k)) - logNfactorial(int(n - k)), &c);
  return numberOrError(ok, c * std::pow(p, k) * std::pow(1 - p, n - k));
}

KelData V_BIVARNORMDIST(KelData args) {
  Values g(args, kNoMax);
  // The argument limit is left practically open, so this test decides alone: nine numbers raise
  // the same text as seven.
  needValues(g.n == 8);
  double xs = g.d(3), ys = g.d(6), rho = g.d(7);
  outOfRange(xs <= 0);
  outOfRange(ys <= 0);
  // A correlation of 1 is excluded because the density divides by 1 - rho * rho.
  outOfRange(rho < 0 || rho >= 1);
  double h = (g.d(1) - g.d(2)) / xs, k = (g.d(4) - g.d(5)) / ys;
  if (cumulative(g.d(8))) return number(ssBivariateNormal(h, k, rho));
  double e;
  bool ok = exponential(-0.5 * (h * h + k * k - 2 * rho * h * k) / (1 - rho * rho), &e);
  return numberOrError(ok, e / (xs * kRootTwoPi * kRootTwoPi * ys) / std::sqrt(1 - rho * rho));
}

KelData V_CHIDIST(KelData args) {
  Values g(args, 2);
  needValues(g.n == 2);
  outOfRange(g.d(1) < 0);
  outOfRange(g.d(2) < 1);
  // ssChiSquared gives the lower tail, and the function answers with the upper one.
  return number(1 - ssChiSquared(g.d(1), g.d(2)));
}

KelData V_CHIINV(KelData args) {
  Values g(args, 2);
  needValues(g.n == 2);
  outOfRange(g.d(1) < 0 || g.d(1) > 1);
  outOfRange(g.d(2) < 1);
  // The probability given is an upper tail, so it is turned into a lower one before the inversion,
  // mirroring V_CHIDIST.
  return number(ssChiSquaredInverse(1 - g.d(1), g.d(2)));
}

KelData V_CONFIDENCE(KelData args) {
  Values g(args, 3);
  needValues(g.n >= 3);
  double alpha = g.d(1), sd = g.d(2), size = std::trunc(g.d(3));
  outOfRange(alpha <= 0 || alpha >= 1);
  outOfRange(sd <= 0);
  outOfRange(size < 1);
  // Half of alpha goes to each tail: alpha 0.05 uses the quantile at 0.975. The size is already
  // truncated, so 0.9 was refused as 0.
  return number(ssNormalInverse(1 - alpha * 0.5) * sd / std::sqrt(size));
}

KelData V_EXPONDIST(KelData args) {
  Values g(args, 3);
  needValues(g.n == 3);
  double x = g.d(1), lambda = g.d(2), e;
  outOfRange(x < 0);
  outOfRange(lambda <= 0);
  bool ok = exponential(-x * lambda, &e);
  // The one exponential serves both answers: its complement is the distribution function, and
  // lambda times it is the density.
  return numberOrError(ok, cumulative(g.d(3)) ? 1 - e : lambda * e);
}

KelData V_FDIST(KelData args) {
  Values g(args, 3);
  needValues(g.n == 3);
  double n1 = std::trunc(g.d(2)), n2 = std::trunc(g.d(3));
  outOfRange(g.d(1) < 0);
  outOfRange(n1 < 1);
  outOfRange(n2 < 1);
  return number(1 - ssFDistribution(g.d(1), n1, n2));
}

KelData V_FINV(KelData args) {
  Values g(args, 3);
  needValues(g.n == 3);
  double p = g.d(1), n1 = std::trunc(g.d(2)), n2 = std::trunc(g.d(3));
  outOfRange(p < 0 || p > 1);
  outOfRange(n1 < 1);
  outOfRange(n2 < 1);
  // An upper tail of 0 would ask for the inverse at 1, so a fixed large number is returned
  // instead. V_TINV treats a probability of 0 in the same way.
  return number(p == 0 ? 500000000.0 : ssFDistributionInverse(1 - p, n1, n2));
}

KelData V_FISHER(KelData args) {
  Values g(args, 1);
  needValues(g.n == 1);
  double x = g.d(1);
  // Both ends are excluded, since the quotient below would be 0 or divide by 0.
  outOfRange(x <= -1 || x >= 1);
  return number(0.5 * std::log((1 + x) / (1 - x)));
}

KelData V_FISHERINV(KelData args) {
  Values g(args, 1);
  needValues(g.n == 1);
  double e;
  bool ok = exponential(2 * g.d(1), &e);
  // With e = exp(2y) this is the hyperbolic tangent of y, the inverse of V_FISHER.
  return numberOrError(ok, (e - 1) / (e + 1));
}

KelData V_GAMMADIST(KelData args) {
  auto [x, alpha, beta, isCumulative] = shapeArgs(args);
  double e;
  // ssGammaP works for beta 1, so x is scaled by beta first; the density below carries beta in its
  // exponent instead.
  if (isCumulative) return number(ssGammaP(x / beta, alpha));
  bool ok = exponential((alpha - 1) * std::log(x) - x / beta - alpha * std::log(beta) - logGamma(alpha), &e);
  return numberOrError(ok, e);
}

KelData V_GAMMALN(KelData args) {
  Values g(args, 1);
  needValues(g.n == 1);
  outOfRange(g.d(1) <= 0);
  return number(logGamma(g.d(1)));
}

KelData V_HYPGEOMDIST(KelData args) {
  Values g(args, 4);
  needValues(g.n == 4);
  double s = std::trunc(g.d(1)), m = std::trunc(g.d(2)), k = std::trunc(g.d(3)), n = std::trunc(g.d(4));
  outOfRange(s < 0 || m < 0 || k < 0 || n < 0);
  // The sample must contain at least the successes that the failures cannot displace: with n = 10,
  // m = 7 and k = 6 there are only 4 failures, so s is at least 3. Together with the upper limit
  // this keeps every logGamma argument below at 1 or more.
  outOfRange(s < std::max(0.0, m - n + k));
  outOfRange(s > std::min(m, k));
  outOfRange(m > n);
  outOfRange(k > n);
  auto lg = [](double x) { return logGamma(x); };
  double e;
  // The logarithm of C(k, s) * C(n - k, m - s) / C(n, m), summed before the single exponential so
  // that large factorials cancel instead of overflowing.
  bool ok = exponential(lg(k + 1) - lg(s + 1) - lg(k - s + 1) + lg(n - k + 1) - lg(m - s + 1) - lg(n - k - m + s + 1) +
                            lg(m + 1) + lg(n - m + 1) - lg(n + 1),
                        &e);
  return numberOrError(ok, e);
}

KelData V_NEGBINOMDIST(KelData args) {
  Values g(args, 3);
  needValues(g.n == 3);
  double f = std::trunc(g.d(1)), s = std::trunc(g.d(2)), p = g.d(3), e;
  outOfRange(p < 0 || p > 1);
  outOfRange(f + s <= 1);
  // The number of ways to place f failures before the last success: for f = 2 and s = 3 it is 4! /
  // (2! * 2!) = 6.
  bool ok = exponential(logGamma(f + s) - logGamma(s) - logGamma(f + 1), &e);
  return numberOrError(ok, e * std::pow(p, s) * std::pow(1 - p, f));
}

KelData V_PERMUT(KelData args) {
  Values g(args, 2);
  needValues(g.n == 2);
  double n = std::trunc(g.d(1)), k = std::trunc(g.d(2)), e;
  outOfRange(n < 0 || k < 0 || k > n);
  // n! / (n - k)! by logarithms: 5 and 2 give 120 / 6 = 20, up to rounding.
  bool ok = exponential(logNfactorial(int(n)) - logNfactorial(int(n - k)), &e);
  return numberOrError(ok, e);
}

KelData V_POISSON(KelData args) {
  Values g(args, 3);
  needValues(g.n == 3);
  double k = std::trunc(g.d(1)), mean = g.d(2), e;
  outOfRange(k <= 0);
  outOfRange(mean <= 0);
  if (cumulative(g.d(3))) return number(ssPoisson(k, mean));
  bool ok = exponential(-mean, &e);
  return numberOrError(ok, e * std::pow(mean, k) / nFactorial(int(k)));
}

KelData V_TDIST(KelData args) {
  Values g(args, 3);
  needValues(g.n == 3);
  double x = g.d(1), nu = std::trunc(g.d(2)), tails = std::trunc(g.d(3));
  outOfRange(nu < 1);
  outOfRange(x < 0);
  // The distribution is symmetric, so the lower tail at -x equals the upper tail at x; two tails
  // double it.
  double q = ssStudentT(-x, nu);
  outOfRange(tails != 1 && tails != 2);
  return number(tails == 1 ? q : 2 * q);
}

KelData V_TINV(KelData args) {
  Values g(args, 2);
  needValues(g.n == 2);
  double p = g.d(1), nu = std::trunc(g.d(2));
  outOfRange(nu < 1);
  outOfRange(p < 0 || p > 1);
  // p covers both tails, so half of it is inverted. That quantile lies at or below 0, and the sign
  // change makes the answer the positive limit.
  return number(p == 0 ? 5000000.0 : -ssStudentTInverse(0.5 * p, nu));
}

KelData V_WEIBULL(KelData args) {
  atMost(args, 4);
  // Counts the arguments themselves, so one array holding four numbers is refused here although
  // shapeArgs would accept it.
  needValues(KvArraySize(args) == 4);
  auto [x, alpha, beta, isCumulative] = shapeArgs(args);
  double e;
  bool ok = exponential(-std::pow(x / beta, alpha), &e);
  // Leaves before the powers below are worked out, since they have no use for a failed
  // exponential.
  if (!ok) return number(SS_ERROR_NUMBER);
  if (isCumulative) return number(1 - e);
  return number(alpha * std::pow(x, alpha - 1) * std::pow(beta, -alpha) * e);
}

// The smallest k from 1 upward whose binomial distribution function reaches alpha.
KelData V_CRITBINOM(KelData args) {
  Values g(args, 3);
  needValues(g.n == 3);
  double n = std::trunc(g.d(1)), p = g.d(2), alpha = g.d(3);
  outOfRange(n < 1);
  outOfRange(p > 1 || p < 0);
  outOfRange(alpha > 1 || alpha < 0);
  // Settling k = 1 first means that the distribution function at lo is below alpha when the
  // halving starts, and each later move of lo keeps it so.
  if (ssBinomial(1, n, p) >= alpha) return number(1);
  int lo = 1, hi = int(n);
  for (int round = 1; round <= 100; ++round) {
    int mid = (lo + hi) / 2;
    double c = ssBinomial(mid, n, p);
    // mid is the answer when it hits alpha exactly or lies above it right next to lo; hi is the
    // answer when mid lies below alpha right next to hi. For n = 10, p = 0.5 and alpha = 0.5, mid
    // runs through 5, 3 and 4, and the last one yields hi = 5.
    int found = c == alpha || (c > alpha && mid - lo == 1) ? mid : c < alpha && hi - mid == 1 ? hi : 0;
    // The search counts its hundredth round as not settled, an answer or not.
    if (round == 100) break;
    if (found) return number(found);
    if (c > alpha) hi = mid;
    else lo = mid;
  }
  return KvMakeStrData(7, "#DIV/0!");
}

// The x at which the gamma distribution function reaches the probability:
// bracketing, halving toward zero, then Newton's steps, for beta 1, then scaled.
KelData V_GAMMAINV(KelData args) {
  Values g(args, 3);
  needValues(g.n == 3);
  double p = g.d(1), alpha = g.d(2), beta = g.d(3);
  // Zero, negative and very small probabilities are lifted to this floor, not refused; only values
  // above 1 raise an error.
  if (p <= 0.000001) p = 0.000001;
  outOfRange(p > 1);
  outOfRange(alpha <= 0);
  outOfRange(beta <= 0);
  auto notSettled = [] { return KvMakeStrData(17, "Did not converge!"); };
  double x = 10 * alpha;
  int round = 0;
  // Doubles x until the distribution function there reaches p, which gives the upper end of the
  // bracket.
  for (; round < 100; ++round) {
    if (p - ssGammaP(x, alpha) <= 0) break;
    x *= 2;
  }
  // An end found in the hundredth round is also reported as not settled.
  if (round >= 99) return notSettled();
  double hi = x, mid = hi / 2, x0 = 0;
  for (round = 0; round < 100; ++round) {
    if (ssGammaP(mid, alpha) < p) {
      // At this point p lies above the function at mid and not above it at hi, so Newton's steps
      // start from the middle of that bracket.
      x0 = (mid + hi) / 2;
      break;
    }
    hi = mid;
    mid = hi / 2;
  }
  if (round >= 99) return notSettled();
  for (round = 0; round < 100; ++round) {
    double c = ssGammaP(x0, alpha), f;
    // f is the density at x0, the slope for the step below. For alpha 1 it reduces to exp(-x0),
    // without logarithms.
    bool ok = exponential(alpha == 1 ? -x0 : (alpha - 1) * std::log(x0) - x0 - logGamma(alpha), &f);
    if (!ok) return number(SS_ERROR_NUMBER);
    double x1 = x0 + (p - c) / f;
    // A step from a start far out on the flat tail can overshoot below zero, where
    // the distribution has no density: step halfway toward zero instead.
    if (x1 <= 0) x1 = x0 / 2;
    // The tolerance is relative to x0, so small and large answers are settled to the same number
    // of digits.
    if (std::fabs((x1 - x0) / x0) < 0.0000001) {
      if (round == 99) break;
      // The whole search ran for beta 1, so the scale is applied only here.
      return number(x1 * beta);
    }
    x0 = x1;
  }
  return notSettled();
}

KelData V_PROB(KelData args) {
  atMost(args, 4);
  int count = KvArraySize(args);
  if (count < 3) raise(SSANotEnoughArgs);
  Gathered x(KvArrayElement(args, 0), true);
  if (x.n == 0) raise(SSANotEnoughArgs);
  Gathered prob(KvArrayElement(args, 1), true);
  // Values and probabilities are paired by position, so the two ranges must yield equally many
  // numbers.
  if (prob.n != x.n) raise(SSAOutNA);
  double sum = 0;
  for (int i = 0; i < prob.n; ++i) {
    // Written as a negation so that a NaN probability is refused too.
    outOfRange(!(prob.v[i] > 0 && prob.v[i] <= 1));
    sum += prob.v[i];
  }
  // A total below 1 is accepted; only one above it is refused.
  outOfRange(sum > 1);
  Gathered lower(KvArrayElement(args, 2), true);
  if (lower.n == 0) raise(SSANotEnoughArgs);
  // Without a fourth argument both limits are equal, and the result is the probability of that one
  // value.
  double lo = lower.v[0], up = lo;
  if (count == 4) {
    Gathered upper(KvArrayElement(args, 3), true);
    if (upper.n == 0) raise(SSANotEnoughArgs);
    up = upper.v[0];
  }
  double result = 0;
  // Both limits are included: values 1, 2, 3 with probabilities 0.2, 0.3, 0.5 and limits 2 and 3
  // give 0.8. Limits in reverse order match nothing and give 0.
  for (int i = 0; i < x.n; ++i)
    if (lo <= x.v[i] && x.v[i] <= up) result += prob.v[i];
  return number(result);
}

}  // extern "C"
