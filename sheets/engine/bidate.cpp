// Serial dates: the exported date routines that the date and financial add-ins bind
// by name, and the date and time built-ins TIME .. ADDSECONDS. The exported routines
// know nothing of cells; the built-ins read their arguments through the call frame
// and leave the calendar arithmetic to the host's routines.
#include "bidate.h"

#include <cmath>
#include <cstring>
#include <ctime>
#include <utility>

#include "bimath.h"
#include "biref.h"
#include "builtins.h"
#include "callframe.h"
#include "calcvalue.h"
#include "celltimers.h"
#include "datefuncs.h"
#include "evaluate.h"
#include "objtable.h"
#include "shared.h"
#include "sscalendar.h"
#include "ssutil.h"
#include "timetext.h"

namespace {

constexpr int kFlat[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr int kLeap[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr double kDaysPerYear[5] = {360, 365, 360, 365, 360};

// Leap years as the serials count them: 1900 (day 60) is one, 2100 and 2200 are not.
bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0 || year == 1900; }

// The split's leap field counts 2100 as leap, whose February has 28 days all the same.
bool lastFebruary(const SplitDate& d) { return d.month == 2 && d.day == (isLeapYear(d.year) ? 29 : 28); }

bool isHoliday(double day, const double* holidays) {
  if (!holidays) return false;
  long n = long(holidays[0]);
  for (long i = 1; i <= n; ++i)
    if (std::trunc(holidays[i]) == day) return true;
  return false;
}

bool isWeekend(double day) {
  double r = std::fmod(day, 7.0);
  return r == 0 || r == 1;
}

// The month arithmetic of EDATE and EOMONTH: the start's year and month moved by the
// truncated sum of its month and the months given.
bool shiftMonths(double start, double months, SplitDate* d) {
  if (!undate(start, d) || !std::isfinite(months) || std::fabs(months) > 1e6) return false;
  long m = long(std::trunc(d->month + months));
  if (m > 12) {
    d->year += int((m - 1) / 12);
    d->month = int((m - 1) % 12 + 1);
  } else if (m <= 0) {
    d->year += int(m / 12 - 1);
    d->month = int(12 - ((-m) % 12));
  } else {
    d->month = int(m);
  }
  return true;
}

}  // namespace

// ---- exported date routines ---------------------------------------------------------

extern "C" {

double DAY(double date) {
  int y, m, d;
  if (!(date >= 1 && date < 109940) || DateExtract(long(date), &y, &m, &d) != 0) return 0;
  return d + 1;
}

double MONTH(double date) {
  int y, m, d;
  if (!(date >= 1 && date < 109940) || DateExtract(long(date), &y, &m, &d) != 0) return 0;
  return m + 1;
}

double YEAR(double date) {
  int y, m, d;
  if (!(date >= 1 && date < 109940) || DateExtract(long(date), &y, &m, &d) != 0) return 0;
  return y + 1900;
}

int undate(double date, SplitDate* out) {
  *out = SplitDate{};
  int y, m, d;
  if (!(date >= 1 && date < 109940) || DateExtract(long(date), &y, &m, &d) != 0) return 0;
  out->year = y + 1900;
  out->month = m + 1;
  out->day = d + 1;
  out->leap = out->year % 4 == 0;
  out->mlen = out->leap ? kLeap[m] : kFlat[m];
  return kFlat[m];
}

double idate(int year, int month, int day, int last) {
  if (year < 1900 || month < 1 || month > 12) return 0;
  // Counted as the serials are, 2100 and 2200 being common years: a four-year cycle
  // would put every day from March 2100 on one serial late, so that the split of
  // EOMONTH(February 2100) would be 1 March.
  return double(DateBuild(year - 1900, month - 1, last == 1 ? 31 : day));
}

double days_between(double start, double end, int basis) {
  if (basis >= 1 && basis <= 3) return end - start;
  if (basis != 0 && basis != 4) return 0;
  double sign = 1;
  if (basis == 0 && end < start) {
    std::swap(start, end);
    sign = -1;
  }
  SplitDate s, e;
  undate(start, &s);
  undate(end, &e);
  if (basis == 0) {
    bool sFeb = lastFebruary(s), eFeb = lastFebruary(e);
    if (sFeb && eFeb) e.day = 30;
    if (sFeb) s.day = 30;
    if (e.day == 31 && s.day >= 30) e.day = 30;
    if (s.day == 31) s.day = 30;
  } else {
    if (s.day == 31) s.day = 30;
    if (e.day == 31) e.day = 30;
  }
  return sign * ((e.year - s.year) * 360.0 + (e.month - s.month) * 30.0 + (e.day - s.day));
}

double ssDATEVALUE(const char* text) {
  double serial;
  int style;
  return GetValidDate(nullptr, text, &serial, &style) ? serial : sSPLERROR;
}

double ssTIMEVALUE(const char* text) {
  double fraction;
  int style;
  if (GetValidTime(nullptr, text, &fraction, &style)) return fraction;
  // A time after a leading word ("at 9:30") is tried from its first blank.
  const char* blank = text ? std::strchr(text, ' ') : nullptr;
  if (blank && GetValidTime(nullptr, blank, &fraction, &style)) return fraction;
  return sSPLERROR;
}

double ssDAYS360(double start, double end, int method) {
  return days_between(start, end, method == 0 ? 0 : 4);
}

double ssEDATE(double start, double months) {
  SplitDate d;
  if (!shiftMonths(start, months, &d)) return sSPLERROR;
  return idate(d.year, d.month, d.day, 0);
}

double ssEOMONTH(double start, double months) {
  SplitDate d;
  if (!shiftMonths(start, months, &d)) return sSPLERROR;
  return idate(d.year, d.month, 1, 1);
}

double ssNETWORKDAYS(double start, double end, const double* holidays) {
  if (x_date(&start) || x_date(&end)) return sSPLERROR;
  if (start > 3 * 109939.0 || end > 3 * 109939.0) return sSPLERROR;
  double step = 1, from = start, to = end;
  if (end < start) {
    step = -1;
    from = end;
    to = start;
  }
  double count = 0;
  for (double d = from; d <= to; ++d)
    if (!isWeekend(d) && !isHoliday(d, holidays)) count += step;
  return count;
}

double ssWORKDAY(double start, double days, const double* holidays) {
  if (x_date(&start) || !std::isfinite(days)) return sSPLERROR;
  double n = std::trunc(days);
  double step = n > 0 ? 1 : -1;
  double date = start;
  while (n != 0) {
    date += step;
    // The walk would never end for an amount beyond the calendar: no valid day lies there.
    if (date < 0 || date > 109939) return sSPLERROR;
    if (isWeekend(date) || isHoliday(date, holidays)) continue;
    n -= step;
  }
  return date;
}

double ssWEEKDAY(double date, double type) {
  if (!std::isfinite(date)) return sSPLERROR;
  double d = std::trunc(date);
  if (d == 60) return sSPLERROR;
  if (d < 60) d += 1;
  if (type == 1) return std::fmod(d + 6, 7) + 1;
  if (type == 2) return std::fmod(d + 5, 7) + 1;
  if (type == 3) return std::fmod(d + 5, 7);
  return sSPLERROR;
}

double ssYEARFRAC(double start, double end, double basis) {
  int b = x_basis(basis);
  if (x_date(&start) || x_date(&end) || b == -1) return sSPLERROR;
  if (end < start) std::swap(start, end);
  SplitDate s, e;
  if (!undate(start, &s) || !undate(end, &e)) return sSPLERROR;
  if (b != 1) return days_between(start, end, b) / kDaysPerYear[b];
  // Actual days: over a year at most, by 366 within a leap year or where a 29
  // February lies in the period, else 365; over longer, by the average length of
  // the calendar years the period touches. These are a workbook's values; counting
  // the years' parts apart gives 24.1612 for 24.1595 over 24 years.
  const double days = days_between(start, end, 1);
  const bool withinYear = s.year == e.year || (s.year + 1 == e.year && (s.month > e.month ||
                                                                        (s.month == e.month && s.day >= e.day)));
  if (withinYear) {
    // The calendar's leap years: the worksheet's 29 February 1900 makes no year long.
    auto leap = [](int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; };
    bool leapDay = s.year == e.year && leap(s.year);
    for (int y = s.year; y <= e.year && !leapDay; ++y)
      if (leap(y)) leapDay = start <= idate(y, 2, 29, 0) && idate(y, 2, 29, 0) <= end;
    return days / (leapDay ? 366 : 365);
  }
  const double years = e.year - s.year + 1;
  return days / ((idate(e.year + 1, 1, 1, 0) - idate(s.year, 1, 1, 0)) / years);
}

int x_basis(double value) {
  for (int b = 0; b <= 4; ++b)
    if (value == b) return b;
  return -1;
}

int x_pint(double value) {
  // An integral value beyond an int has no answer either.
  if (!std::isfinite(value) || std::floor(value) != value || std::fabs(value) > 2147483647.0) return -1;
  return int(value);
}

int x_date(double* date) {
  if (!(*date >= 0)) return 1;
  *date = std::floor(*date);
  return 0;
}

}  // extern "C"

double ssNOW() {
  std::time_t now = std::time(nullptr);
  struct tm tm {};
  gmtime_r(&now, &tm);
  return idate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, 0) +
         ((tm.tm_hour * 60.0 + tm.tm_min) * 60.0 + tm.tm_sec) / 86400.0;
}

void ssRaiseImpliedStyle(int32_t* implied, int style) {
  if (!implied) return;
  int cur = *implied;
  if (cur < 0 || cur >= 17 || SSCalcStylePrecs[cur] < SSCalcStylePrecs[style]) *implied = style;
}

// ---- built-ins ---------------------------------------------------------------------

namespace {

using HostOne = double (*)(double, int*);
using HostTwo = double (*)(double, double, int*);

double bltTIME(SSX* ctx, int16_t* status, int32_t*, uintptr_t*, uintptr_t*, Rng**,
               int32_t* implied) {
  double v[3];
  for (double& x : v) {
    int st = getArg(ctx, &x);
    if (st != ARG_NUMBER) {
      *status = int16_t(st == ARG_END ? ARG_END : ARG_WRONGKIND);
      return 0;
    }
  }
  int failure = 0;
  double r = ssTime(v[0], v[1], v[2], &failure);
  *status = failure ? ARG_ERROR : ARG_OK;
  ssRaiseImpliedStyle(implied, SS_TIME_STYLE);
  return r;
}

// TIME as a workbook gives it: the hours, minutes and seconds (each cut to a whole
// number) as a fraction of a day, whole days dropped; a time before 0 is an error.
double bltXLTIME(SSX* ctx, int16_t* status, int32_t*, uintptr_t*, uintptr_t*, Rng**, int32_t* implied) {
  double v[3];
  for (double& x : v) {
    int st = getArg(ctx, &x);
    if (st != ARG_NUMBER) {
      *status = int16_t(st == ARG_END ? ARG_END : ARG_WRONGKIND);
      return 0;
    }
  }
  const double seconds = std::trunc(v[0]) * 3600 + std::trunc(v[1]) * 60 + std::trunc(v[2]);
  if (!std::isfinite(seconds) || seconds < 0 || seconds >= 32768.0 * 86400) {
    *status = ARG_NUMERR;
    return 0;
  }
  ssRaiseImpliedStyle(implied, SS_TIME_STYLE);
  return std::fmod(seconds, 86400) / 86400;
}

double timePart(SSX* ctx, int16_t* status, HostOne part) {
  double x;
  int st = getArg(ctx, &x);
  if (st != ARG_NUMBER) {
    *status = int16_t(st);
    return 0;
  }
  int failure = 0;
  double r = part(x, &failure);
  *status = failure ? ARG_ERROR : ARG_OK;
  return r;
}

double bltHOUR(SSX* ctx, int16_t* status, int32_t*, uintptr_t*, uintptr_t*, Rng**, int32_t*) {
  return timePart(ctx, status, ssHour);
}
double bltMINUTE(SSX* ctx, int16_t* status, int32_t*, uintptr_t*, uintptr_t*, Rng**, int32_t*) {
  return timePart(ctx, status, ssMinute);
}
double bltSECOND(SSX* ctx, int16_t* status, int32_t*, uintptr_t*, uintptr_t*, Rng**, int32_t*) {
  return timePart(ctx, status, ssSecond);
}

double bltNOW(SSX* ctx, int16_t* status, int32_t*, uintptr_t*, uintptr_t*, Rng**,
              int32_t* implied) {
  // Inside a background pass every NOW yields the pass's one instant.
  if (ctx->recalcTime > 0) {
    *status = ARG_OK;
    ssRaiseImpliedStyle(implied, SS_TIME_STYLE);
    return ctx->recalcTime;
  }
  double x;
  if (getArg(ctx, &x) != ARG_END) {
    *status = ARG_ERROR;
    return 0;
  }
  int failure = 0;
  double r = ssNow(&failure);
  *status = failure ? ARG_ERROR : ARG_OK;
  ssRaiseImpliedStyle(implied, SS_TIME_STYLE);
  return r;
}

// The two numbers of the ADD functions and nothing after them.
int getDateTimeArgs(SSX* ctx, double* date, double* amount) {
  for (double* x : {date, amount}) {
    int st = getArg(ctx, x);
    if (st == ARG_NUMBER) continue;
    if (st == ARG_END || IsSplError(ctx, st)) return st;
    return ARG_WRONGKIND;
  }
  double extra;
  return getArg(ctx, &extra) == ARG_END ? ARG_OK : ARG_TOOMANY;
}

// ADDDAYS .. ADDSECONDS: the host's addition, the result in the date or time style.
template <HostTwo add, int style>
double bltAdd(SSX* ctx, int16_t* status, int32_t*, uintptr_t*, uintptr_t*, Rng**, int32_t* implied) {
  double date = 0, amount = 0;
  int st = getDateTimeArgs(ctx, &date, &amount);
  if (st != ARG_OK) {
    *status = int16_t(st);
    return 0;
  }
  ssRaiseImpliedStyle(implied, style);
  int failure = 0;
  double r = add(date, amount, &failure);
  *status = failure ? ARG_ERROR : ARG_OK;
  return r;
}

// ONTIME(start, interval): 1 while the cell's timer has just fired, else whether now
// is one of the moments start + k * interval; schedules the cell's next moment.
double bltOnTime(SSX* ctx, int16_t* status, int32_t*, uintptr_t*, uintptr_t*, Rng**,
                 int32_t* implied) {
  const uint32_t cell = ctx->evalCell;
  const CellObj* self = CellPtr(ctx, cell);
  if (self && (self->changed & CELL_CH_TIMER_FIRED)) {
    ssFastForward(ctx);
    *status = ARG_OK;
    return 1;
  }
  const SSTimer* old = ssGetTodoTimerItemP(ctx, cell);
  const double oldStart = old ? old->start : 0;
  const int32_t oldInterval = old ? old->interval : 0;
  auto fail = [&] {
    SSClearCellTimer(ctx, cell);
    *status = ARG_ERROR;
    return 0.0;
  };
  // An omitted value (an IF without the branch taken) comes as a special the frame
  // cannot use; here it stands for no start or no interval.
  auto omitted = [](int st, double v) { return st == ARG_END || (st == ARG_TYPE && v == sSPLNOTHING); };
  // The start: none (-1), a number, or a date or time text completed by today.
  enum { NO_START, NUMBER_START, DATE_START, TIME_START } kind = NO_START;
  double start = -1, v = 0;
  int st = getArg(ctx, &v);
  const bool ended = st == ARG_END;
  if (st == ARG_TEXT) {
    const char* text = StrText(ctx, uint32_t(v));
    int style = 0;
    if (!text || !*text) kind = NO_START;
    else if (GetValidDate(ctx, text, &start, &style)) kind = DATE_START;
    else if (GetValidTime(ctx, text, &start, &style)) kind = TIME_START;
    else return fail();
  } else if (st == ARG_NUMBER) {
    if (v != -1) {
      start = v;
      kind = NUMBER_START;
    }
  } else if (!omitted(st, v)) {
    return fail();
  }
  double interval = 0;
  if (!ended) {
    st = getArg(ctx, &v);
    if (st == ARG_NUMBER) {
      if (!(v >= 1) || v > INT32_MAX) return fail();
      interval = v;
    } else if (!omitted(st, v)) {
      return fail();
    }
  }
  if (kind == NO_START && interval == 0) return fail();
  *status = ARG_OK;
  const auto n = int32_t(interval);
  if (kind == NO_START) {
    if (old && oldStart == -1 && oldInterval == n)
      return self && (self->changed & CELL_CH_TIMER_SECOND) ? 1 : 0;
    SSClearCellTimer(ctx, cell);
    SSCreateNowFuncTimer(ctx, cell, -1, interval, n, SS_TIMER_NOW);
    return 1;
  }
  int failure = 0;
  const double now = ssNow(&failure);
  if (failure) return fail();
  ssRaiseImpliedStyle(implied, SS_TIME_STYLE);
  if (kind == DATE_START) start += now - std::floor(now);
  else if (kind == TIME_START) start += std::floor(now);
  // Moments within a tenth of a second count as reached.
  constexpr double eps = 1.0 / 864000;
  const double step = interval / 86400;
  double result = 0, next = 0;
  // A moment that never comes again leaves the cell no timer: an older one would
  // otherwise fire later and make the cell yield 1.
  auto noNext = [&](double r) {
    SSClearCellTimer(ctx, cell);
    return r;
  };
  if (now >= start - eps && now <= start + eps) {
    result = 1;
    if (step <= 0) return noNext(1);
    next = start + step;
  } else if (now < start - eps) {
    next = start;
  } else {
    if (step <= 0) return noNext(0);
    const double w = ssfmod(now - start, step);
    if (w <= eps) {
      result = 1;
      next = now + step;
    } else {
      next = now - w + step;
    }
  }
  SSClearCellTimer(ctx, cell);
  SSCreateNowFuncTimer(ctx, cell, start, (next - now) * 86400, n, SS_TIMER_NOW);
  return result;
}

}  // namespace

const BltBinding kDateBindings[] = {
    {66, bltTIME},  {BLT_XLTIME, bltXLTIME},
    {67, bltHOUR},
    {68, bltMINUTE},
    {69, bltSECOND},
    {BLT_NOW, bltNOW},
    {71, bltAdd<ssAddDays, SS_DATE_STYLE>},
    {72, bltAdd<ssAddHours, SS_TIME_STYLE>},
    {73, bltAdd<ssAddMinutes, SS_TIME_STYLE>},
    {74, bltAdd<ssAddMonths, SS_DATE_STYLE>},
    {75, bltAdd<ssAddSeconds, SS_TIME_STYLE>},
    {76, bltAdd<ssAddYears, SS_DATE_STYLE>},
    {161, bltOnTime},
};
const size_t kDateBindingsCount = sizeof kDateBindings / sizeof kDateBindings[0];
