// The financial add-in's mathematics over the spreadsheet's day counts and date
// splitting, which the library binds when it is loaded.
#include "ssfinmath.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "bidate.h"
#include "ssaddin.h"

namespace {

// Values bonds, Treasury bills, discounted securities, dated cash flows and loans, and rounds
// numbers to digits or multiples, through plain functions with C linkage. A coupon routine passes
// its inputs through validBond, which fills a Bond; sncd, spcd and num then walk the coupon
// schedule from the maturity's month, and days measures the gaps in the chosen basis. Prices are
// closed formulas or sums of discounted flows, and yields either invert them algebraically or
// search over a price function. The code keeps no state between calls, but the cash flow routines
// hand the caller's date array to x_date element by element.
constexpr double ERR = SS_ERROR_NUMBER;
// The year length of each day-count basis.
constexpr double DaysPerYear[5] = {360, 365, 360, 365, 360};

// Coupons per year: 1, 2 or 4, else -1.
int x_freq(double f) { return f == 1 || f == 2 || f == 4 ? int(f) : -1; }

// The validation every coupon routine starts with: both dates, the frequency and
// the basis, and a maturity after the settlement.
struct Bond {
  // Both dates as x_date left them; the maturity is the later one once validBond has returned
  // true.
  double settlement, maturity;
  // After a true result freq is 1, 2 or 4 and basis is not negative. After a false one freq can
  // hold -1, or the fields may not have been set at all, so none may be read.
  int freq, basis;
};

// The dates come in by reference so that whatever x_date writes through its pointer reaches the
// caller, whose later calls then use the same values as the Bond. A nonzero x_date result means a
// refused date. A maturity equal to the settlement is refused too, which leaves at least one
// schedule date, the maturity itself, after the settlement.
bool validBond(double& settlement, double& maturity, double frequency, double basis, Bond* b) {
  if (x_date(&settlement) || x_date(&maturity)) return false;
  b->settlement = settlement;
  b->maturity = maturity;
  b->freq = x_freq(frequency);
  b->basis = x_basis(basis);
  return b->freq > 0 && b->basis >= 0 && maturity > settlement;
}

SplitDate split(double date) {
  SplitDate d{};
  undate(date, &d);
  return d;
}

bool lastOfMonth(const SplitDate& d) { return d.day == d.mlen; }

// The date one coupon period later (step 1) or earlier (step -1); the last day of
// its month stays the last day of the target month.
double shift(double date, int freq, int step) {
  // An unsupported frequency gives the date back unchanged, so a loop that steps until it passes
  // some date needs a checked frequency or it would never end. The test also keeps a zero freq
  // away from the division below.
  if (x_freq(freq) < 0) return date;
  SplitDate d = split(date);
  // A step is at most 12 months, so one carry over the year boundary is enough. With freq 2,
  // August stepped forward gives 8 + 6 = 14, hence February of the next year; March stepped back
  // gives 3 - 6 = -3, hence September of the year before.
  int y = d.year, m = d.month + step * 12 / freq;
  if (m > 12) m -= 12, ++y;
  if (m < 1) m += 12, --y;
  return idate(y, m, d.day, lastOfMonth(d));
}
double ncd(double date, int freq) { return shift(date, freq, 1); }
double pcd(double date, int freq) { return shift(date, freq, -1); }

// The first schedule date after the settlement (sncd) or the last on or before it
// (spcd): dates of the maturity's day (or month end), a whole number of periods from
// the maturity.
double sncd(double settlement, double maturity, int freq) {
  SplitDate s = split(settlement), mat = split(maturity);
  int y = s.year, m = mat.month, e = lastOfMonth(mat);
  // With one coupon a year the settlement's own year holds a single candidate, the maturity's
  // month and day; if that is not later than the settlement, the following year's is.
  if (freq == 1) {
    double c = idate(y, m, mat.day, e);
    return c > settlement ? c : idate(y + 1, m, mat.day, e);
  }
  if (freq != 2 && freq != 4) return 0;
  // The loop below takes m back to the year's first schedule month: a November maturity with freq
  // 4 goes 11, 8, 5, 2. The search then moves forward from there, so it cannot skip a date.
  int months = 12 / freq;
  while (m > months) m -= months;
  double c = idate(y, m, mat.day, e);
  // A date equal to the settlement is passed over, while spcd returns that same date, so the two
  // together give previous <= settlement < next. Every step rebuilds the date from the maturity's
  // day and month-end flag, so a short month on the way does not carry over into later dates.
  while (c <= settlement) {
    m += months;
    if (m > 12) m -= 12, ++y;
    c = idate(y, m, mat.day, e);
  }
  return c;
}

double spcd(double settlement, double maturity, int freq) {
  SplitDate s = split(settlement), mat = split(maturity);
  int y = s.year, m = mat.month, e = lastOfMonth(mat);
  if (freq == 1) {
    double c = idate(y, m, mat.day, e);
    return c <= settlement ? c : idate(y - 1, m, mat.day, e);
  }
  if (freq != 2 && freq != 4) return 0;
  // Works from the other end of the year than sncd: a February maturity with freq 4 climbs 2, 5,
  // 8, 11, and the search then moves back, into the previous year if need be.
  int months = 12 / freq;
  while (m <= 12 - months) m += months;
  double c = idate(y, m, mat.day, e);
  while (c > settlement) {
    m -= months;
    if (m < 1) m += 12, --y;
    c = idate(y, m, mat.day, e);
  }
  return c;
}

// The schedule dates from sncd up to and including the maturity.
int num(double settlement, double maturity, int freq) {
  // With a settlement on 15 January and a quarterly maturity on 15 November of the same year, sncd
  // gives 15 February and the loop counts February, May, August and November, so 4.
  double c = sncd(settlement, maturity, freq);
  SplitDate d = split(c);
  int e = lastOfMonth(split(maturity));
  int y = d.year, m = d.month, count = 0;
  // The test c > 0 ends the count at once when sncd has returned 0 for a frequency it does not
  // handle.
  while (c <= maturity && c > 0) {
    ++count;
    m += 12 / freq;
    if (m > 12) m -= 12, ++y;
    c = idate(y, m, d.day, e);
  }
  return count;
}

double days(double from, double to, int basis) { return days_between(from, to, basis); }

// The secant search for a yield at which price(y) = pr, from the yield y and the
// difference d = price(y) - pr that the bracketing left.
double secant(const std::function<double(double)>& price, double pr, double y, double d) {
  // Lifting y leaves d belonging to the older y. That does no harm because prev starts 1% away:
  // the first pass cannot meet the closeness test, and d is computed afresh before it counts.
  if (y < 0.1) y = 0.1;
  double prev = 1.01 * y;
  for (int k = 1;;) {
    double scale = y == 0 ? std::fabs(prev) : std::fabs(y);
    // From the second pass on, d is the price gap at prev, where the last step began, so a result
    // needs both a tiny step and a tiny gap. The step is measured against y and the gap against
    // pr.
    if (std::fabs(prev - y) <= 1e-8 * scale && std::fabs(d) <= 1e-8 * pr) return y;
    // The second point of the chord lies 1% away, or a fixed 1e-6 away when y is so near 0 that 1%
    // of it would all but merge the two points.
    double x = std::fabs(y) < 0.0001 ? y + 1e-6 : 1.01 * y;
    d = price(y) - pr;
    double dx = price(x) - pr;
    // Where the chord through (y, d) and (x, dx) crosses zero: y = 0.1, d = 2, x = 0.101 and dx =
    // 1.98 give (0.198 - 0.202) / -0.02 = 0.2.
    double next = (y * dx - x * d) / (dx - d);
    // The hundredth pass returns its estimate without a closeness test, so callers get a number
    // here and not ERR.
    if (++k > 100) return next;
    prev = y;
    y = next;
  }
}

// A yield for a price falling with the yield: from y, halved until the price
// reaches pr (at most 100 times), then raised by 0.01 until it falls to pr (at most
// 1000 times), then the secant search; the error number when a bracketing fails.
double bracketAndSearch(const std::function<double(double)>& price, double pr, double y) {
  double p = 0;
  int i = 0;
  // The halving comes before the evaluation, so the first trial is half of the y passed in;
  // ssODDFYIELD passes 2 * rate and thereby begins at the coupon rate.
  do p = price(y /= 2); while (p < pr && ++i < 100);
  if (p < pr) return ERR;
  i = 0;
  // When this loop succeeds the price has just crossed pr, so the yield sought lies within the
  // last step of 0.01.
  do p = price(y += 0.01); while (p > pr && ++i < 1000);
  if (p > pr) return ERR;
  return secant(price, pr, y, p - pr);
}

// The regular-bond price for a trial yield with N > 1 coupons left.
double pyield(double yld, int freq, double redemption, double c, double t0, int n, double a, double e) {
  // t0 is the time to the next coupon in periods, less 1, so that coupon i falls at t0 + i.
  // Halfway through a period t0 is -0.5, and with n = 4 the coupons are discounted over 0.5, 1.5,
  // 2.5 and 3.5 periods and the redemption over 3.5.
  double r = 1 + yld / freq, price = redemption / std::pow(r, t0 + n);
  for (int i = 1; i <= n; ++i) price += c / std::pow(r, t0 + i);
  // The part of the running coupon earned before the settlement, a days out of e, is taken off, so
  // the result excludes accrued interest.
  return price - a / e * c;
}

// A bond's regular-period quantities under its basis.
struct Period {
  // Days from the previous coupon date to the settlement, days in the whole coupon period around
  // it, and days from the settlement to the next coupon date. Each is counted separately, so
  // nothing here forces a + dsc to equal e.
  double a, e, dsc;
  // Coupon dates after the settlement, the maturity included; a value of 1 sends ssPRICE and
  // ssYIELD down their single-coupon path.
  int n;
};
Period period(const Bond& b) {
  double s = b.settlement, m = b.maturity;
  double prev = spcd(s, m, b.freq), next = sncd(s, m, b.freq);
  return {days(prev, s, b.basis), days(prev, next, b.basis), days(s, next, b.basis), num(s, m, b.freq)};
}

// Whole numbers, checked: -1 for a fractional value.
bool whole(double v, int* out) { return (*out = x_pint(v)) >= 0; }

}  // namespace

extern "C" {

// ---- coupons and accrued interest ------------------------------------------------

double ssCOUPDAYBS(double settlement, double maturity, double frequency, double basis) {
  Bond b;
  if (!validBond(settlement, maturity, frequency, basis, &b)) return ERR;
  // On a coupon date spcd returns the settlement itself, so the span is empty.
  return days(spcd(settlement, maturity, b.freq), settlement, b.basis);
}

double ssCOUPDAYS(double settlement, double maturity, double frequency, double basis) {
  Bond b;
  if (!validBond(settlement, maturity, frequency, basis, &b)) return ERR;
  // The period's length is counted between its two actual schedule dates, where ssACCRINT uses a
  // nominal 360 / f for some bases.
  return days(spcd(settlement, maturity, b.freq), sncd(settlement, maturity, b.freq), b.basis);
}

double ssCOUPDAYSNC(double settlement, double maturity, double frequency, double basis) {
  Bond b;
  if (!validBond(settlement, maturity, frequency, basis, &b)) return ERR;
  return days(settlement, sncd(settlement, maturity, b.freq), b.basis);
}

double ssCOUPNCD(double settlement, double maturity, double frequency, double basis) {
  Bond b;
  if (!validBond(settlement, maturity, frequency, basis, &b)) return ERR;
  return sncd(settlement, maturity, b.freq);
}

double ssCOUPNUM(double settlement, double maturity, double frequency, double basis) {
  Bond b;
  if (!validBond(settlement, maturity, frequency, basis, &b)) return ERR;
  return num(settlement, maturity, b.freq);
}

double ssCOUPPCD(double settlement, double maturity, double frequency, double basis) {
  Bond b;
  if (!validBond(settlement, maturity, frequency, basis, &b)) return ERR;
  return spcd(settlement, maturity, b.freq);
}

double ssACCRINT(double issue, double firstInterest, double settlement, double rate, double par,
                 double frequency, double basis) {
  if (x_date(&issue) || x_date(&firstInterest) || x_date(&settlement)) return ERR;
  int f = x_freq(frequency), bs = x_basis(basis);
  // The accepted order is issue < settlement <= firstInterest. Equality passes this check and is
  // answered with 0 on the next line.
  if (f < 0 || bs < 0 || settlement <= issue || firstInterest < settlement || par <= 0) return ERR;
  if (firstInterest == settlement) return 0;
  double c = par * rate / f;
  // Bases 2 and 3 need no schedule, only the difference of the serial days over a fixed year: par
  // 1000, rate 0.1 and 90 days in basis 2 give 25.
  if (bs == 2) return par * rate * (settlement - issue) / 360;
  if (bs == 3) return par * rate * (settlement - issue) / 365;
  if ((bs == 0 || bs == 4) && ncd(issue, f) >= firstInterest)
    return par * rate * days(issue, settlement, bs) / 360;
  // Basis 1 takes a share of one coupon: the days since the issue over the length of the full
  // period that ends on the first interest date.
  if (bs == 1 && firstInterest <= ncd(issue, f))
    return c * (settlement - issue) / (firstInterest - pcd(firstInterest, f));
  // A first period longer than one coupon: quasi-coupon periods back from the first
  // interest date.
  auto length = [&](double from, double to) { return bs == 1 ? days(from, to, bs) : double(360 / f); };
  // end and periodEnd differ only at the start: end is where the accrual stops, periodEnd is where
  // the quasi-coupon period closes. After the first pass both are the period's closing date.
  double p = pcd(firstInterest, f), end = settlement, periodEnd = firstInterest, sum = 0;
  while (issue < p) {
    sum += days(p, end, bs) / length(p, periodEnd);
    end = p;
    periodEnd = p;
    p = pcd(p, f);
  }
  // The issue now lies between p and periodEnd, so its stretch up to end is a fraction of that
  // period. The sum is a number of periods, and c turns it into money.
  return c * (days(issue, end, bs) / length(p, periodEnd) + sum);
}

double ssACCRINTM(double issue, double maturity, double rate, double par, double basis) {
  if (x_date(&issue) || x_date(&maturity)) return ERR;
  int bs = x_basis(basis);
  if (bs < 0 || maturity <= issue || rate <= 0 || par <= 0) return ERR;
  // The check on bs has to come before this lookup, since a negative index would read outside the
  // table. In basis 0, 180 days on par 1000 at 0.1 give 180 * 1000 * 0.1 / 360 = 50.
  return days(issue, maturity, bs) * par * rate / DaysPerYear[bs];
}

// ---- bond prices, yields and durations --------------------------------------------

double ssPRICE(double settlement, double maturity, double rate, double yld, double redemption,
               double frequency, double basis) {
  Bond b;
  if (!validBond(settlement, maturity, frequency, basis, &b) || rate < 0 || yld < 0 || redemption <= 0)
    return ERR;
  Period p = period(b);
  double f = b.freq, c = 100 * rate / f;
  // With one coupon left the discounting is simple interest over dsc / e of a period, not a power.
  if (p.n <= 1) return (redemption + c) / (p.dsc / p.e * (yld / f) + 1) - p.a / p.e * c;
  return pyield(yld, b.freq, redemption, c, p.dsc / p.e - 1, p.n, p.a, p.e);
}

double ssYIELD(double settlement, double maturity, double rate, double pr, double redemption,
               double frequency, double basis) {
  Bond b;
  if (!validBond(settlement, maturity, frequency, basis, &b) || rate < 0 || pr <= 0 || redemption <= 0)
    return ERR;
  Period p = period(b);
  double f = b.freq, c = 100 * rate / f;
  if (p.n <= 1) {
    // The single-coupon formula of ssPRICE turned round. q is the price plus accrued interest per
    // 1 of face value, and e * f / dsc scales the gain over q from the remaining days to a year.
    double q = pr / 100 + rate / f * (p.a / p.e);
    return ((rate / f + redemption / 100) - q) / q * (p.e * f) / p.dsc;
  }
  auto price = [&](double y) { return pyield(y, b.freq, redemption, c, p.dsc / p.e - 1, p.n, p.a, p.e); };
  // The price falls as the yield rises, so the trial starts at 100% and steps down until the price
  // is no longer below pr. For a bond yielding 6%, 0.1 still prices too low and the next trial,
  // about 0, ends the loop; secant then starts from 0.1.
  double y = 1.0;
  while (price(y) < pr) y -= 0.1;
  return secant(price, pr, y, price(y) - pr);
}

double ssDURATION(double settlement, double maturity, double coupon, double yld, double frequency,
                  double basis) {
  Bond b;
  if (!validBond(settlement, maturity, frequency, basis, &b) || coupon < 0 || yld < 0) return ERR;
  double f = b.freq;
  int n = num(settlement, maturity, b.freq);
  double e = ssCOUPDAYS(settlement, maturity, frequency, basis);
  double t = days(settlement, sncd(settlement, maturity, b.freq), b.basis) / e;
  double c = coupon / f, y = yld / f, weighted = 0, total = 0;
  for (int k = 1; k <= n; ++k) {
    // Flows are per 1 of face value, with the redemption added to the last coupon. With one coupon
    // left and t = 0.5, weighted / total is 0.5 periods, and dividing by f = 2 gives a duration of
    // 0.25 years.
    double tk = t + k - 1, flow = k < n ? c : c + 1, factor = std::pow(1 + y, tk);
    weighted += tk * flow / factor;
    total += flow / factor;
  }
  return weighted / total / f;
}

double ssMDURATION(double settlement, double maturity, double coupon, double yld, double frequency,
                   double basis) {
  double d = ssDURATION(settlement, maturity, coupon, yld, frequency, basis);
  // ERR is passed on before the division; a frequency that x_freq refuses has already made
  // ssDURATION return it.
  return d == ERR ? ERR : d / (1 + yld / x_freq(frequency));
}

double ssODDFPRICE(double settlement, double maturity, double issue, double firstCoupon, double rate,
                   double yld, double redemption, double frequency, double basis) {
  Bond b;
  if (x_date(&issue) || x_date(&firstCoupon)) return ERR;
  if (!validBond(settlement, maturity, frequency, basis, &b)) return ERR;
  // The order issue < settlement < firstCoupon < maturity is strict, so two equal neighbours are
  // refused.
  if (!(issue < settlement && settlement < firstCoupon && firstCoupon < maturity) || rate < 0 || yld < 0 ||
      redemption <= 0)
    return ERR;
  int f = b.freq, bs = b.basis;
  double c = 100 * rate / f, r = 1 + yld / f;
  double e = ssCOUPDAYS(settlement, maturity, frequency, basis);
  double p = pcd(firstCoupon, f);
  // A first period no longer than a regular one: the first coupon is dfc / e of a full one. n
  // counts that coupon as well, which is why the loop over full coupons begins at 2.
  if (p <= issue) {
    double dsc = days(settlement, firstCoupon, bs) / e, a = days(issue, settlement, bs);
    int n = num(settlement, maturity, f);
    double dfc = days(issue, firstCoupon, bs);
    double price = redemption / std::pow(r, dsc + n - 1) + c * dfc / e / std::pow(r, dsc);
    for (int k = 2; k <= n; ++k) price += c / std::pow(r, dsc + k - 1);
    return price - c * a / e;
  }
  // A longer first period: dsc runs to the next quasi-coupon date, which need not be a payment
  // date.
  double dsc = days(settlement, sncd(settlement, maturity, f), bs) / e;
  // Counts only the coupons after the first one, because sncd passes over a date equal to its
  // settlement.
  int n = num(firstCoupon, maturity, f);
  // q steps back until it is on or before the issue; nc is then the number of quasi-coupon periods
  // from there to the first coupon.
  double q = p;
  int nc = 1;
  while (issue < q) q = pcd(q, f), ++nc;
  double q0 = q;
  int nq = 0;
  // Whole periods between the quasi-coupon date after the settlement and the first coupon. With
  // freq 2, a settlement on 10 January and a first coupon on 15 November, 10 July is counted and
  // the next 10 January is not, so nq = 1.
  for (double x = ncd(settlement, f); x < firstCoupon; x = ncd(x, f)) ++nq;
  // The odd period's quasi-coupon periods from q0, each starting where the last ended.
  double dcSum = 0, aSum = 0, d = q0;
  for (int i = 0; i < nc; ++i) {
    // Only the period holding the issue date can start late. With nc = 3 and the issue three
    // quarters into the first period, dcSum is 0.25 + 1 + 1 = 2.25 coupons.
    double end = ncd(d, f), start = d <= issue && issue < end ? issue : d;
    dcSum += days(start, end, bs) / days(d, end, bs);
    d = end;
  }
  // While the settlement is still in the first quasi-coupon period the accrual is a single
  // fraction, counted from the issue and not from q0.
  if (ncd(q0, f) > settlement) {
    aSum = days(issue, settlement, bs) / days(q0, ncd(q0, f), bs);
  } else {
    d = q0;
    for (int i = 0; i < nc; ++i) {
      double end = ncd(d, f), a;
      if (d <= issue && issue <= end) a = days(issue, end, bs);
      else if (d <= settlement && settlement <= end) a = days(d, settlement, bs);
      else a = days(d, end, bs);
      aSum += a / days(d, end, bs);
      d = end;
    }
  }
  // The first payment falls dsc + nq periods after the settlement and the redemption n periods
  // later: dsc = 0.5, nq = 1 and n = 4 discount them over 1.5 and 5.5 periods.
  double price = redemption / std::pow(r, dsc + n + nq) + c * dcSum / std::pow(r, dsc + nq);
  for (int k = 1; k <= n; ++k) price += c / std::pow(r, dsc + nq + k);
  return price - c * aSum;
}

double ssODDFYIELD(double settlement, double maturity, double issue, double firstCoupon, double rate,
                   double pr, double redemption, double frequency, double basis) {
  Bond b;
  if (x_date(&issue) || x_date(&firstCoupon)) return ERR;
  if (!validBond(settlement, maturity, frequency, basis, &b)) return ERR;
  if (!(firstCoupon < maturity && settlement < firstCoupon && settlement > issue) || rate < 0 || pr <= 0 ||
      redemption <= 0)
    return ERR;
  // Only the trial yield varies; ssODDFPRICE repeats its checks on the captured terms at every
  // evaluation.
  auto price = [&](double y) {
    return ssODDFPRICE(settlement, maturity, issue, firstCoupon, rate, y, redemption, frequency, basis);
  };
  return bracketAndSearch(price, pr, 2 * rate);
}

namespace {

// The sums over the quasi-coupon periods of an odd last period.
struct OddLastSums {
  // Lengths in quasi-coupon periods: dc from the last coupon to the maturity, a from the last
  // coupon to the settlement, dsc from the settlement to the maturity.
  double dc = 0, a = 0, dsc = 0;
};
OddLastSums oddLastSums(double settlement, double maturity, double lastCoupon, int f, int bs) {
  // Counts steps until a quasi-coupon date is past the maturity. When one falls exactly on the
  // maturity there is an extra round, which starts at the maturity and adds nothing.
  int nc = 0;
  double x = lastCoupon;
  do x = ncd(x, f), ++nc; while (x <= maturity);
  OddLastSums s;
  double o = lastCoupon;
  for (int i = 0; i < nc; ++i) {
    // te cuts the final period at the maturity while nl keeps its full length. With 180-day
    // periods, a settlement 90 days and a maturity 270 days after the last coupon, dc is 1 + 0.5,
    // a is 0.5 and dsc is 0.5 + 0.5.
    double t = ncd(o, f), nl = days(o, t, bs), te = std::min(t, maturity);
    double dc = days(o, te, bs);
    // A period after the settlement accrues nothing, the one holding it accrues up to it, and an
    // earlier one accrues in full.
    double a = o > settlement ? 0 : settlement <= te ? days(o, settlement, bs) : days(o, te, bs);
    double dsc = settlement > te ? 0 : days(std::max(o, settlement), te, bs);
    s.dc += dc / nl;
    s.a += a / nl;
    s.dsc += dsc / nl;
    o = te;
  }
  return s;
}

}  // namespace

double ssODDLPRICE(double settlement, double maturity, double lastCoupon, double rate, double yld,
                   double redemption, double frequency, double basis) {
  Bond b;
  if (x_date(&lastCoupon) || !validBond(settlement, maturity, frequency, basis, &b)) return ERR;
  if (!(settlement > lastCoupon) || rate < 0 || yld < 0 || redemption <= 0) return ERR;
  int f = b.freq, bs = b.basis;
  double c = 100 * rate / f;
  // The odd period fits into one regular period, so each sum would be a single fraction and the
  // formula is written out directly.
  if (ncd(lastCoupon, f) >= maturity) {
    double nl = days(lastCoupon, ncd(lastCoupon, f), bs), dc = days(lastCoupon, maturity, bs);
    double a = days(lastCoupon, settlement, bs), dsm = days(settlement, maturity, bs);
    return (c * dc / nl + redemption) / (dsm / nl * (yld / f) + 1) - c * a / nl;
  }
  OddLastSums s = oddLastSums(settlement, maturity, lastCoupon, f, bs);
  return (redemption + c * s.dc) / (1 + s.dsc * yld / f) - c * s.a;
}

double ssODDLYIELD(double settlement, double maturity, double lastCoupon, double rate, double pr,
                   double redemption, double frequency, double basis) {
  Bond b;
  if (x_date(&lastCoupon) || !validBond(settlement, maturity, frequency, basis, &b)) return ERR;
  if (!(settlement > lastCoupon) || rate < 0 || pr <= 0 || redemption <= 0) return ERR;
  int f = b.freq;
  double c = 100 * rate / f;
  OddLastSums s = oddLastSums(settlement, maturity, lastCoupon, f, b.basis);
  // The price formula of ssODDLPRICE solved for yld. Its interest is simple over s.dsc periods, so
  // no search is needed, and a short last period needs no branch because its sums come down to one
  // term.
  return ((redemption + c * s.dc) - (pr + c * s.a)) / (pr + c * s.a) * f / s.dsc;
}

double ssPRICEMAT(double settlement, double maturity, double issue, double rate, double yld, double basis) {
  int bs = x_basis(basis);
  if (x_date(&settlement) || x_date(&maturity) || x_date(&issue) || bs < 0) return ERR;
  if (!(settlement > issue && maturity > settlement) || rate < 0 || yld < 0) return ERR;
  double y = DaysPerYear[bs], dim = days(issue, maturity, bs), dsm = days(settlement, maturity, bs),
         a = days(issue, settlement, bs);
  // Interest for all dim days is paid together with the face value at maturity and discounted as
  // simple interest over dsm days; the share earned before the settlement is then taken off.
  return (100 + dim / y * rate * 100) / (1 + dsm / y * yld) - a / y * rate * 100;
}

double ssYIELDMAT(double settlement, double maturity, double issue, double rate, double pr, double basis) {
  int bs = x_basis(basis);
  if (x_date(&settlement) || x_date(&maturity) || bs < 0) return ERR;
  if (!(settlement > issue && maturity > settlement) || rate < 0 || pr <= 0) return ERR;
  double y = DaysPerYear[bs], dim = days(issue, maturity, bs), dsm = days(settlement, maturity, bs),
         a = days(issue, settlement, bs);
  // ssPRICEMAT solved for yld. With rate 0, pr 98 and dsm / y = 0.5 it gives (100 / 98 - 1) / 0.5,
  // about 0.0408.
  return ((100 + dim / y * rate * 100) / (pr + a / y * rate * 100) - 1) / (dsm / y);
}

// ---- discounted securities, Treasury bills, dated cash flows -------------------------

namespace {

// The validation of a discounted security: dates, basis, maturity after settlement
// and both amounts above 0. Gives the year length and the days to maturity.
bool discounted(double& settlement, double& maturity, double first, double second, double basis, double* b,
                double* dsm) {
  // The outputs are written only on success and the callers leave them uninitialised, so a false
  // result has to end the caller.
  int bs = x_basis(basis);
  if (x_date(&settlement) || x_date(&maturity) || bs < 0 || maturity <= settlement || first <= 0 ||
      second <= 0)
    return false;
  *b = DaysPerYear[bs];
  *dsm = days(settlement, maturity, bs);
  return true;
}

// Whether the maturity lies from the settlement up to one year after it.
int one_year(double settlement, double maturity) {
  // The result is 0 for yes and 1 for no, the reverse of a bool, which is why treasuryBill
  // compares it with 0. Calendar parts are compared, not day counts, so leap years do not matter:
  // from 1 March the limit is 1 March of the next year, included.
  int sy = int(YEAR(settlement)), sm = int(MONTH(settlement)), sd = int(DAY(settlement));
  int my = int(YEAR(maturity)), mm = int(MONTH(maturity)), md = int(DAY(maturity));
  if (my < sy) return 1;
  if (my == sy) return mm > sm || (mm == sm && md >= sd) ? 0 : 1;
  return my == sy + 1 && (mm < sm || (mm == sm && md <= sd)) ? 0 : 1;
}

bool treasuryBill(double& settlement, double& maturity, double third) {
  // The x_date calls have to come first, since one_year splits the dates they leave behind.
  return !x_date(&settlement) && !x_date(&maturity) && one_year(settlement, maturity) == 0 && third > 0;
}

// The values and dates lists of a cash flow: the same count, every date valid and
// none before the first. The count, or -1.
int cashFlows(const double* values, double* dates) {
  int n = int(values[0]);
  if (int(dates[0]) != n) return -1;
  // Element 1 is checked first, so the comparisons rest on an accepted start date. The later dates
  // need no order among themselves.
  for (int i = 1; i <= n; ++i)
    if (x_date(&dates[i]) || dates[i] < dates[1]) return -1;
  return n;
}

}  // namespace

double ssDISC(double settlement, double maturity, double pr, double redemption, double basis) {
  double b, dsm;
  if (!discounted(settlement, maturity, pr, redemption, basis, &b, &dsm)) return ERR;
  // The gain is measured against the redemption, where ssINTRATE measures it against the
  // investment: 98 growing to 100 over half a year gives 0.04 here and about 0.0408 there.
  return b / dsm * (redemption - pr) / redemption;
}

double ssINTRATE(double settlement, double maturity, double investment, double redemption, double basis) {
  double b, dsm;
  if (!discounted(settlement, maturity, investment, redemption, basis, &b, &dsm)) return ERR;
  return b / dsm * (redemption - investment) / investment;
}

double ssPRICEDISC(double settlement, double maturity, double discount, double redemption, double basis) {
  double b, dsm;
  if (!discounted(settlement, maturity, discount, redemption, basis, &b, &dsm)) return ERR;
  // Undoes ssDISC: a discount of 0.04 over half a year takes 2 off 100 and gives 98.
  return redemption - dsm / b * redemption * discount;
}

double ssRECEIVED(double settlement, double maturity, double investment, double discount, double basis) {
  double b, dsm;
  if (!discounted(settlement, maturity, investment, discount, basis, &b, &dsm)) return ERR;
  // The formula of ssPRICEDISC solved for the redemption: 98 / (1 - 0.5 * 0.04) = 100.
  return investment / (1 - dsm * discount / b);
}

double ssYIELDDISC(double settlement, double maturity, double pr, double redemption, double basis) {
  double b, dsm;
  if (!discounted(settlement, maturity, pr, redemption, basis, &b, &dsm)) return ERR;
  auto price = [&](double d) { return ssPRICEDISC(settlement, maturity, d, redemption, basis); };
  return bracketAndSearch(price, pr, 1);
}

double ssTBILLPRICE(double settlement, double maturity, double discount) {
  if (!treasuryBill(settlement, maturity, discount)) return ERR;
  // The days are the plain difference of the serials over a fixed 360-day year, so 90 days at 0.04
  // give 99.
  return 100 * (1 - discount * (maturity - settlement) / 360);
}

double ssTBILLYIELD(double settlement, double maturity, double pr) {
  // A bill maturing on its settlement day has no yield.
  if (!treasuryBill(settlement, maturity, pr) || maturity == settlement) return ERR;
  return (100 - pr) / pr * 360 / (maturity - settlement);
}

double ssTBILLEQ(double settlement, double maturity, double discount) {
  if (!treasuryBill(settlement, maturity, discount)) return ERR;
  double dsm = maturity - settlement;
  // Up to half a year the yield is simple interest on a 365-day year: 90 days at 0.04 give 14.6 /
  // 356.4, about 0.041.
  if (dsm <= 182) return 365 * discount / (360 - discount * dsm);
  double q = dsm / 365;
  // Beyond that, interest is taken to compound once after half a year, which makes the yield the
  // positive root of a quadratic. At 183 days 2 * q - 1 is about 0.0027, so the divisor is small
  // but not 0.
  return (-2 * q + 2 * std::sqrt(q * q - (2 * q - 1) * (1 - 1 / (1 - dsm * discount / 360)))) / (2 * q - 1);
}

double ssXNPV(double rate, double* values, double* dates) {
  int n = cashFlows(values, dates);
  if (n < 0) return ERR;
  double sum = 0;
  // The first flow has exponent 0 and enters undiscounted at whatever rate, -1 included.
  for (int i = 1; i <= n; ++i)
    sum += 1 + rate == 0 && i == 1 ? values[1] : values[i] / std::pow(1 + rate, (dates[i] - dates[1]) / 365);
  return sum;
}

double ssXIRR(double* values, double* dates, double guess) {
  if (values[0] < 2 || cashFlows(values, dates) < 0) return ERR;
  auto npv = [&](double rate) { return ssXNPV(rate, values, dates); };
  // A guess below -1 is raised to -1. A guess of 0.1 gives b = 0.1 and c = -0.45 as the first
  // window.
  double a = guess < -1 ? -1 : guess, b = a < 0.1 ? 0.1 : a, c = (a - 1) / 2;
  double nc = npv(c), nb = npv(b);
  for (int moves = 0; nc * nb > 0; ++moves) {
    if (moves == 99) return ERR;
    // The window moves past the end whose value is nearer 0. Downwards c goes halfway to -1, from
    // -0.45 to -0.725, so it closes in on -1 without passing it; upwards b doubles.
    if (std::fabs(nb) > std::fabs(nc)) b = c, c = (c - 1) / 2;
    else c = b, b = 2 * b;
    nc = npv(c);
    nb = npv(b);
  }
  // e starts as the window's end whose value is not positive and afterwards holds the previous x.
  // It serves only to measure the last step, and the steps below are not kept inside the window.
  double e = nc > 0 ? b : c, x = (b + c) / 2, y = npv(x);
  for (int step = 0; step < 100; ++step) {
    double scale = x == 0 ? std::fabs(e) : std::fabs(x);
    if (std::fabs(x - e) <= 1e-7 * scale && std::fabs(y) <= 1e-7) return x;
    double y1 = npv(x), y2 = npv(1.01 * x);
    e = x;
    // A secant step whose second point is 1% away from x. y keeps the value at the old x, so the
    // test above wants a small step and a small value where it began; if that is not met within
    // 100 steps the result is ERR.
    x = x * (1 - 0.01 * y1 / (y2 - y1));
    y = y1;
  }
  return ERR;
}

// ---- loans, depreciation, rates and rounding ----------------------------------------

namespace {

double cumulative(double rate, double nper, double pv, double startPeriod, double endPeriod, double type,
                  bool interestPart) {
  int n, start, end, t;
  if (!whole(nper, &n) || !whole(startPeriod, &start) || !whole(endPeriod, &end) || !whole(type, &t)) return ERR;
  if (!(rate > 0 && n > 0 && pv > 0 && start > 0 && end > 0 && start <= end && end <= n && t <= 1)) return ERR;
  double u = std::pow(1 + rate, n);
  // The payment has the opposite sign to pv, so it is negative. The factor rate * t + 1 makes it
  // smaller when payments fall at the start of a period.
  double payment = -(u * rate * pv) / ((u - 1) * (rate * t + 1)), balance = pv, sum = 0;
  // The balance has to be run from period 1 even when start is later. With rate 0.1, nper 2, pv
  // 100 and type 0 the payment is -57.62, the interest -10 and then -5.24, and the balance 52.38
  // and then 0.
  for (int i = 1; i <= end; ++i) {
    // A payment made at the very start finds no interest yet, so all of it is principal.
    double interest = t == 1 && i == 1 ? 0 : -rate * balance;
    double principal = payment - interest;
    balance += principal;
    if (i >= start) sum += interestPart ? interest : principal;
  }
  return sum;
}

// 10 to the power of the digit count of the whole part of the fraction.
double tenAbove(double g) { return std::pow(10, std::floor(std::log10(g)) + 1); }

// 10^-n by n divisions (or -n multiplications), as the rounding of the sheet does it.
double unit(double digits) {
  // The cast cuts toward zero, so 2.9 counts as 2. At most one of the loops runs: 2 gives 0.01, -2
  // gives 100 and 0 leaves 1.
  int n = int(digits);
  double c = 1;
  for (int i = 0; i < n; ++i) c /= 10;
  for (int i = 0; i < -n; ++i) c *= 10;
  return c;
}

}  // namespace

double ssCUMIPMT(double rate, double nper, double pv, double startPeriod, double endPeriod, double type) {
  return cumulative(rate, nper, pv, startPeriod, endPeriod, type, true);
}

double ssCUMPRINC(double rate, double nper, double pv, double startPeriod, double endPeriod, double type) {
  return cumulative(rate, nper, pv, startPeriod, endPeriod, type, false);
}

double ssDB(double cost, double salvage, double life, double period, double month) {
  int l, p, m;
  if (!whole(life, &l) || !whole(period, &p) || !whole(month, &m)) return ERR;
  // A first year of fewer than 12 months leaves a remainder for year l + 1, so only then may the
  // period go one past the life.
  if (m <= 0 || m > 12 || l <= 0 || p <= 0 || (m == 12 && l < p) || (m < 12 && l + 1 < p)) return ERR;
  // The rate is rounded to three decimals before use. Cost 1000000, salvage 100000 and life 6 give
  // 0.3187, hence 0.319, and with month 7 the first charge is 1000000 * 0.319 * 7 / 12 =
  // 186083.33.
  double rate = std::floor((1 - std::pow(salvage / cost, 1.0 / l)) * 1000 + 0.5) / 1000;
  double amount = cost * rate * m / 12, total = amount;
  for (int i = 2; i <= p; ++i) {
    // Each charge is taken on what the earlier ones have left, so the years have to be run in
    // order up to the period asked for.
    amount = rate * (cost - total);
    if (i == l + 1) amount = amount * (12 - m) / 12;
    total += amount;
  }
  return amount;
}

double ssEFFECT(double nominalRate, double npery) {
  // A fractional npery is cut, not refused as whole would do: 4.7 counts as 4.
  int n = int(npery);
  if (nominalRate <= 0 || n <= 0) return ERR;
  return std::pow(1 + nominalRate / n, n) - 1;
}

double ssNOMINAL(double effectRate, double npery) {
  int n = int(npery);
  if (effectRate <= 0 || n <= 0) return ERR;
  // Undoes ssEFFECT: 0.1025 with npery 2 gives 2 * (1.05 - 1) = 0.1.
  return n * (std::pow(1 + effectRate, 1.0 / n) - 1);
}

double ssFVSCHEDULE(double principal, const double* rates) {
  int n = int(rates[0]);
  // An empty list leaves the principal as it came.
  for (int i = 1; i <= n; ++i) principal *= 1 + rates[i];
  return principal;
}

double ssDOLLARDE(double dollar, double fraction) {
  // A fraction below 1 has no whole denominator (as DOLLARFR refuses it), and a
  // negative price converts as the mirror image of the positive one.
  double g = std::floor(fraction);
  if (fraction <= 0 || g < 1) return ERR;
  double i = std::floor(dollar), m = tenAbove(g);
  // The digits after the point are a numerator, which m scales up and g divides: 1.02 in
  // sixteenths is 1 + 0.02 * 100 / 16 = 1.125.
  if (dollar >= 0) return i + (dollar - i) * m / g;
  return i + 1 - (1 - (dollar - i)) * m / g;
}

double ssDOLLARFR(double dollar, double fraction) {
  double g = std::floor(fraction);
  if (g <= 0) return ERR;
  double i = std::floor(dollar);
  // A whole number has to leave here, because the negative branch below counts back from i + 1 and
  // would read -2 as -1 less a full fraction.
  if (dollar == i) return dollar;
  double m = tenAbove(g);
  if (dollar >= 0) return i + (dollar - i) * g / m;
  return i + 1 - g * (1 - (dollar - i)) / m;
}

double ssROUNDDOWN(double number, double digits) {
  double c = unit(digits);
  // trunc cuts toward zero for both signs: -2.57 to one digit is -25 units of 0.1, so -2.5.
  return c * std::trunc(number / c);
}

double ssROUNDUP(double number, double digits) {
  double c = unit(digits), q = number / c;
  // Rounds away from zero for both signs: 2.51 to one digit is 25.1 units, raised to 26, so 2.6.
  double r = c * (q < 0 ? std::floor(q) : std::ceil(q));
  // The division and the multiplication both round, so r can land just short of number; one more
  // unit keeps the result from lying nearer to zero than number.
  if (r > 0 && r < number) return r + c;
  if (r <= 0 && r > number) return r - c;
  return r;
}

double getIntPrt(double x) {
  double w = std::trunc(x), fraction = x - w;
  // Takes a positive value a hair below a whole number as that number. 0.3 / 0.1 comes out as
  // 2.9999999999999996, where plain truncation would give 2; the gap over w is about 2e-16, so the
  // result is 3.
  return (1 - fraction) / w < 1e-15 ? w + 1 : w;
}

double ssFLOOR(double number, double significance) {
  // The signs have to agree and the significance cannot be 0, so the quotient passed to getIntPrt
  // is never negative.
  if ((number < 0 && significance >= 0) || (number >= 0 && significance <= 0)) return ERR;
  return significance * getIntPrt(number / significance);
}

double ssCEILING(double number, double significance) {
  if ((number < 0 && significance >= 0) || (number >= 0 && significance < 0)) return ERR;
  // A significance of 0 has no multiples to round to.
  if (significance == 0) return ERR;
  // With two negative arguments the quotient is positive, so the result moves away from zero: -2.5
  // by -2 gives 1.25, then 2, then -4.
  return significance * std::ceil(number / significance);
}

double ssAMORDEGRC(double, double, double, double, double, double, double) { return 0; }
double ssAMORLINC(double, double, double, double, double, double, double) { return 0; }

}  // extern "C"
