// Serial dates (day 1 = 1 January 1900, 1900 counted as a leap year as spreadsheets
// do), times of day as fractions of a day, a packed date-time in 4-second units,
// and blank trimming of texts.
#pragma once

#include <cstdint>
#include <ctime>

// The last valid serial: 31 December 2200.
constexpr long KV_LAST_SERIAL_DATE = 109939;

// Days before each month in a common year.
extern const int16_t ZDays[12];

// A date and time of day; year counts from 1900.
struct KvDateTimeRec {
  int16_t year;
  int16_t month;
  int16_t day;
  int16_t hour;
  int16_t minute;
  int16_t second;
};

struct KvTimeRec {
  int16_t hours;
  int16_t minutes;
  int16_t seconds;
  int16_t milliseconds;
};

// Serial of (year since 1900, month 0..11, day from 1); a day beyond the month's end
// gives its last day. A month outside 0..11 gives -1.
long DateBuild(int year, int month, int day);

// Splits a serial into year since 1900, month 0..11 and day index from 0; -1 for a
// serial outside 1..KV_LAST_SERIAL_DATE, else 0.
int DateExtract(long serial, int* year, int* month, int* day);

// The fraction of a day for a time of day.
double TimeBuild(const KvTimeRec* time);

// The time of day of a number's fraction part (negative fractions count back from
// the day's end), rounded up to whole milliseconds; -1 when there is none (NaN,
// infinity), else 0.
int TimeExtract(double number, KvTimeRec* time);

// Packed date-time: 12 months of 32 days of 24 hours, in 4-second units.
long Builddt(const KvDateTimeRec* dt);
void Explodedt(long packed, KvDateTimeRec* dt);

// Copies a C library broken-down time (tm_year counts from 1900) into the record.
void ConvertTmToLocalStruct(void* unused, const struct tm* tm, KvDateTimeRec* dt);

// Kept for the modules that bind it; there is no build date to fetch.
void GetBldDate();

// Trims spaces in place. Mode 0: leading; 1: trailing; 2: trailing, then leading;
// other modes leave the text as it is.
void trim(void* unused, char* text, int mode);
// The same for texts in the suite's string form (8-bit text in this build).
void wtrim(void* unused, char* text, int mode);
