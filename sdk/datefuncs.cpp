// Date, time and trimming routines shared by the spreadsheet's date functions and
// the date add-in library. Serial 60 is the 29 February 1900 that never was; every
// serial from 61 on agrees with the calendar.
#include "datefuncs.h"

#include <cfloat>
#include <cmath>
#include <cstring>

const int16_t ZDays[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

namespace {

// The day as a fraction: TimeBuild multiplies by it, TimeExtract divides by it.
constexpr double kMillisecond = 1.0 / 86400000.0;

// Packed date-time units (4 seconds each).
constexpr long kPackedYear = 8985600;
constexpr long kPackedMonth = 691200;
constexpr long kPackedDay = 21600;
constexpr long kPackedHour = 900;
constexpr long kPackedMinute = 15;

constexpr int kDaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// y counts from 1900, which is a leap year here as in every spreadsheet.
bool IsLeap(long y) {
  const long full = y + 1900;
  return (full % 4 == 0 && (full % 100 != 0 || full % 400 == 0)) || full == 1900;
}

long DaysBeforeYear(long y) {
  if (y == 0) return 0;
  return 365 * y + (y - 1) / 4 + (y + 1899) / 400 - (y + 1899) / 100 + 16;
}

// Days before the month (0..11) in year y.
long MonthStart(long y, int month) { return ZDays[month] + (month >= 2 && IsLeap(y) ? 1 : 0); }

bool IsBlank(char c) { return c == ' '; }

}  // namespace

long DateBuild(int year, int month, int day) {
  if (month < 0 || month > 11) return -1;
  const int length = kDaysInMonth[month] + (month == 1 && IsLeap(year) ? 1 : 0);
  if (day > length) day = length;
  return DaysBeforeYear(year) + MonthStart(year, month) + day;
}

int DateExtract(long serial, int* year, int* month, int* day) {
  if (serial < 1 || serial > KV_LAST_SERIAL_DATE) return -1;
  long y = 0;
  long rest = serial - 1;  // days into the year, from 0
  for (long length; rest >= (length = IsLeap(y) ? 366 : 365); ++y) rest -= length;
  int m = 11;
  while (MonthStart(y, m) > rest) --m;
  *year = int(y);
  *month = m;
  *day = int(rest - MonthStart(y, m));
  return 0;
}

double TimeBuild(const KvTimeRec* t) {
  const long ms = t->hours * 3600000L + t->minutes * 60000L + t->seconds * 1000L + t->milliseconds;
  return double(ms) * kMillisecond;
}

int TimeExtract(double number, KvTimeRec* t) {
  const double fraction = number - std::floor(number);
  if (!(fraction >= 0 && fraction <= 1)) return -1;
  const double exact = fraction / kMillisecond;
  // Rounding up must not turn the floating error of a whole millisecond into the
  // next one (0.5 is 12:00:00.000, not .001). The error grows with the number's
  // integer part, since a date takes bits from its time; allow a few of its units.
  const double slack = 1e-6 + std::fabs(number) / kMillisecond * 4 * DBL_EPSILON;
  const double nearest = std::nearbyint(exact);
  long ms = long(std::fabs(exact - nearest) <= slack ? nearest : std::ceil(exact));
  t->milliseconds = int16_t(ms % 1000);
  ms /= 1000;
  t->seconds = int16_t(ms % 60);
  ms /= 60;
  t->minutes = int16_t(ms % 60);
  ms /= 60;
  t->hours = int16_t(ms > 23 ? 0 : ms);
  return 0;
}

long Builddt(const KvDateTimeRec* dt) {
  return dt->year * kPackedYear + dt->month * kPackedMonth + dt->day * kPackedDay + dt->hour * kPackedHour +
         dt->minute * kPackedMinute + dt->second / 4;
}

void Explodedt(long packed, KvDateTimeRec* dt) {
  dt->year = int16_t(packed / kPackedYear);
  packed %= kPackedYear;
  dt->month = int16_t(packed / kPackedMonth);
  packed %= kPackedMonth;
  dt->day = int16_t(packed / kPackedDay);
  packed %= kPackedDay;
  dt->hour = int16_t(packed / kPackedHour);
  packed %= kPackedHour;
  dt->minute = int16_t(packed / kPackedMinute);
  dt->second = int16_t(packed % kPackedMinute * 4);
}

void ConvertTmToLocalStruct(void*, const struct tm* tm, KvDateTimeRec* dt) {
  dt->year = int16_t(tm->tm_year);
  dt->month = int16_t(tm->tm_mon);
  dt->day = int16_t(tm->tm_mday);
  dt->hour = int16_t(tm->tm_hour);
  dt->minute = int16_t(tm->tm_min);
  dt->second = int16_t(tm->tm_sec);
}

void GetBldDate() {}

void trim(void*, char* text, int mode) {
  if (!text || mode < 0 || mode > 2) return;
  if (mode == 1 || mode == 2) {
    size_t n = std::strlen(text);
    while (n > 0 && IsBlank(text[n - 1])) --n;
    text[n] = '\0';
  }
  if (mode == 0 || mode == 2) {
    size_t lead = 0;
    while (IsBlank(text[lead])) ++lead;
    if (lead) std::memmove(text, text + lead, std::strlen(text + lead) + 1);
  }
}

void wtrim(void* unused, char* text, int mode) { trim(unused, text, mode); }
