// The host's calendar routines over serial dates, built on the SDK's day numbers.
#include "sscalendar.h"

#include <cmath>
#include <ctime>

#include "datefuncs.h"

namespace {

// The upper bound takes in the whole last day with its time fraction. NaN fails both comparisons
// and so is no valid day.
bool validDay(double serial) { return serial >= 1 && serial < KV_LAST_SERIAL_DATE + 1.0; }

// Callers must look at the flag, not the value: 0 is also a proper result, such as the hour at
// midnight or ssYear for 1900.
double fail(int* failure) {
  *failure = 1;
  return 0.0;
}

// The parts of a serial's day; false outside the valid days.
bool split(double serial, int* year, int* month, int* day) {
  // The range is tested before the conversion to long, and the negated form turns NaN away too.
  if (!(serial >= 1 && serial < KV_LAST_SERIAL_DATE + 1.0)) return false;
  return DateExtract(long(serial), year, month, day) == 0;
}

// The time of day to the nearest second.
bool timeOf(double serial, KvTimeRec* t) {
  // Half a second is added first, so 11:59:59.6 is read from a point just past 12:00:00.
  return std::isfinite(serial) && serial >= 0 && TimeExtract(serial + 0.5 / 86400, t) == 0;
}

double localNow(bool withTime, int* failure) {
  std::time_t now = std::time(nullptr);
  struct tm tm {};
  if (now == std::time_t(-1) || !localtime_r(&now, &tm)) return fail(failure);
  // DateBuild counts years from 1900, months from 0 and days from 1, just as struct tm does.
  // DateExtract differs in giving days from 0, hence the d + 1 elsewhere.
  double v = double(DateBuild(tm.tm_year, tm.tm_mon, tm.tm_mday));
  if (withTime) {
    KvTimeRec t{int16_t(tm.tm_hour), int16_t(tm.tm_min), int16_t(tm.tm_sec), 0};
    v += TimeBuild(&t);
  }
  *failure = !validDay(v);
  return *failure ? 0.0 : v;
}

// Computed serials pass through here, so a sum that leaves the valid days sets the flag instead of
// being returned.
double checked(double v, int* failure) {
  if (!std::isfinite(v) || !validDay(v)) return fail(failure);
  *failure = 0;
  return v;
}

}  // namespace

double ssDate(double year, double month, double day, int* failure) {
  if (!std::isfinite(year) || !std::isfinite(month) || !std::isfinite(day)) return fail(failure);
  long y = long(std::trunc(year)), m = long(std::trunc(month)), d = long(std::trunc(day));
  // Years 0 to 300 count from 1900: 99 means 1999 and 124 means 2024.
  if (y >= 0 && y <= 300) y += 1900;
  if (y < 1900 || y > 2200 || m < 1 || m > 12 || d < 1) return fail(failure);
  double v = double(DateBuild(int(y - 1900), int(m - 1), int(d)));
  int ey, em, ed;
  // DateBuild gives the month's last day for a day beyond it: DATE refuses that.
  if (DateExtract(long(v), &ey, &em, &ed) != 0 || ed + 1 != d) return fail(failure);
  return checked(v, failure);
}

double ssDay(double serial, int* failure) {
  int y, m, d;
  if (!split(serial, &y, &m, &d)) return fail(failure);
  *failure = 0;
  return d + 1;
}

double ssMonth(double serial, int* failure) {
  int y, m, d;
  if (!split(serial, &y, &m, &d)) return fail(failure);
  *failure = 0;
  return m + 1;
}

double ssYear(double serial, int* failure) {
  int y, m, d;
  if (!split(serial, &y, &m, &d)) return fail(failure);
  *failure = 0;
  return y;
}

double ssYearAbs(double serial, int* failure) {
  int y, m, d;
  if (!split(serial, &y, &m, &d)) return fail(failure);
  *failure = 0;
  return y + 1900;
}

double ssToday(int* failure) { return localNow(false, failure); }
double ssNow(int* failure) { return localNow(true, failure); }

double ssTime(double hour, double minute, double second, int* failure) {
  // Written as a negation so that NaN is refused along with negative parts.
  if (!(hour >= 0 && minute >= 0 && second >= 0)) return fail(failure);
  // Single parts may exceed their usual range as long as the total stays under a day: 1 hour 90
  // minutes is 9000 seconds, or 2:30.
  double seconds = hour * 3600.0 + minute * 60.0 + second;
  if (!(seconds < 86400.0)) return fail(failure);
  *failure = 0;
  return seconds / 86400.0;
}

// Unlike the date parts, times are accepted from serial 0, so a bare fraction from ssTime works
// here.
double ssHour(double serial, int* failure) {
  KvTimeRec t;
  if (!timeOf(serial, &t)) return fail(failure);
  *failure = 0;
  return t.hours;
}

double ssMinute(double serial, int* failure) {
  KvTimeRec t;
  if (!timeOf(serial, &t)) return fail(failure);
  *failure = 0;
  return t.minutes;
}

double ssSecond(double serial, int* failure) {
  KvTimeRec t;
  if (!timeOf(serial, &t)) return fail(failure);
  *failure = 0;
  return t.seconds;
}

double ssAddDays(double serial, double days, int* failure) { return checked(serial + days, failure); }

double ssAddMonths(double serial, double months, int* failure) {
  int y, m, d;
  if (!split(serial, &y, &m, &d) || !std::isfinite(months) || std::fabs(months) > 4000)
    return fail(failure);
  // Months are counted from January 1900. For 31 January 2024 plus 1, the total is 124 * 12 + 0 +
  // 1 = 1489, which splits into year 124 and month 1; DateBuild then settles on 29 February.
  long total = long(y) * 12 + m + long(std::trunc(months));
  // A negative total would give a negative year or month below.
  if (total < 0) return fail(failure);
  double day = double(DateBuild(int(total / 12), int(total % 12), d + 1));
  // The time of day is put back, since DateBuild was given only the date.
  return checked(day + (serial - std::floor(serial)), failure);
}

double ssAddYears(double serial, double years, int* failure) {
  if (!std::isfinite(years) || std::fabs(years) > 400) return fail(failure);
  // Part years are dropped before multiplying, so 1.5 years adds 12 months, not 18.
  return ssAddMonths(serial, std::trunc(years) * 12, failure);
}

// Only the sum is checked, and it must reach serial 1: a bare time such as 0.5 plus 2 hours fails.
double ssAddHours(double serial, double hours, int* failure) {
  return checked(serial + hours / 24.0, failure);
}
double ssAddMinutes(double serial, double minutes, int* failure) {
  return checked(serial + minutes / 1440.0, failure);
}
double ssAddSeconds(double serial, double seconds, int* failure) {
  return checked(serial + seconds / 86400.0, failure);
}
