// Serial dates and times: the date routines the module exports to its add-in
// libraries (day, month and year of a serial, day counts under the five day-count
// bases, month arithmetic, working days, weekdays, year fractions and the argument
// checks), and the date and time built-ins of the formula language.
#pragma once

#include <cstdint>


// A date split into its parts; every field a signed 32-bit integer, in this order.
struct SplitDate {
  int32_t year;     // the full year
  int32_t month;    // 1..12
  int32_t day;      // 1..31
  int32_t leap;     // 1 when the year is divisible by 4 (1900 and 2100 included)
  int32_t mlen;     // the month's length, 29 for a leap February
};

// The implied display styles the date and time built-ins raise a formula's result to.
constexpr int SS_DATE_STYLE = 8;
constexpr int SS_TIME_STYLE = 10;

// Raises a formula's implied style to the given one when the style it holds ranks
// below it in SSCalcStylePrecs.
void ssRaiseImpliedStyle(int32_t* implied, int style);

extern "C" {
// The day of the month, month and full year of a serial; 0 outside 1..109939.
double DAY(double date);
double MONTH(double date);
double YEAR(double date);
// Fills the parts of a valid date and gives the common-year length of its month; an
// invalid date gives zeroed parts and 0.
int undate(double date, SplitDate* out);
// The serial of a day (limited to the month's length; the last day when last is 1),
// the inverse of the split over the whole calendar. Years before 1900 and months
// outside 1..12 give 0.
double idate(int year, int month, int day, int last);
// Days from start to end under basis 0 (US 30/360), 1..3 (actual), 4 (European
// 30/360); 0 for any other basis.
double days_between(double start, double end, int basis);
double ssDATEVALUE(const char* text);
double ssTIMEVALUE(const char* text);
double ssDAYS360(double start, double end, int method);
double ssEDATE(double start, double months);
double ssEOMONTH(double start, double months);
// The holiday list holds its count n in element 0 and n serials after it.
double ssNETWORKDAYS(double start, double end, const double* holidays);
double ssWORKDAY(double start, double days, const double* holidays);
double ssWEEKDAY(double date, double type);
double ssYEARFRAC(double start, double end, double basis);
int x_basis(double value);
int x_pint(double value);
int x_date(double* date);
}
double ssNOW();
