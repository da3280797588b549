// The host's calendar routines for the spreadsheet's date and time built-ins: dates
// from year, month and day, their parts, times of day, the current date and time, and
// additions of days, months, years, hours, minutes and seconds. They work on serial
// numbers (day 1 = 1 January 1900, 1900 counted as a leap year, fraction = time of
// day, days 1..109939) and set the failure flag (non-zero) when no serial results.
#pragma once

// DATE: a year from 1900 to 2200 (0..300 count from 1900), a month 1..12 and a day
// of that month, each truncated.
double ssDate(double year, double month, double day, int* failure);
// The day of the month, the month, the year counted from 1900, and the full year.
double ssDay(double serial, int* failure);
double ssMonth(double serial, int* failure);
double ssYear(double serial, int* failure);
double ssYearAbs(double serial, int* failure);
// Today's local date; the current local date and time.
double ssToday(int* failure);
double ssNow(int* failure);

// TIME: hours, minutes and seconds (each at least 0) that make less than one day.
double ssTime(double hour, double minute, double second, int* failure);
// The hour 0..23, minute and second of a serial's time of day rounded to the nearest
// second; a negative serial fails.
double ssHour(double serial, int* failure);
double ssMinute(double serial, int* failure);
double ssSecond(double serial, int* failure);

// Additions keep the time of day. Months and years truncate the amount; a day beyond
// the new month's end becomes its last day. The result must stay a valid serial.
double ssAddDays(double serial, double days, int* failure);
double ssAddMonths(double serial, double months, int* failure);
double ssAddYears(double serial, double years, int* failure);
double ssAddHours(double serial, double hours, int* failure);
double ssAddMinutes(double serial, double minutes, int* failure);
double ssAddSeconds(double serial, double seconds, int* failure);
