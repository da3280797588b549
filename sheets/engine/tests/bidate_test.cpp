// The serial-date routines exported to the add-ins and the host calendar behind the
// date and time built-ins.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <vector>

#include "attrpool.h"
#include "bidate.h"
#include "calcvalue.h"
#include "celltimers.h"
#include "formtable.h"
#include "gnumeric.h"
#include "sscalendar.h"

namespace {

// Checks dates held as serial day numbers, where 1 is 1 January 1900, 60 is 29 February 1900 and
// 109939 is 31 December 2200. The add-in routines are called directly and many answer bad input
// with sSPLERROR, while the host calendar reports it through a fail flag. The built-ins are then
// run as formulas in a sheet, where a result's kind and style count as well. Expected dates are
// often built with idate, so the test of undate and idate against each other supports the others.
constexpr double kJan2000 = 36526;   // a Saturday

TEST(DateSerials, SplitsKeepThe1900LeapDay) {
  struct Case {
    double date, day, month, year;
  } cases[] = {
      {1, 1, 1, 1900},     {59, 28, 2, 1900},  {60, 29, 2, 1900},    {60.9, 29, 2, 1900},
      {61, 1, 3, 1900},    {kJan2000, 1, 1, 2000}, {109939, 31, 12, 2200},
      {109940, 0, 0, 0},   {0, 0, 0, 0},       {-3, 0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DAY(c.date), c.day) << c.date;
    EXPECT_EQ(MONTH(c.date), c.month) << c.date;
    EXPECT_EQ(YEAR(c.date), c.year) << c.date;
  }
  // NaN is neither below 1 nor above the last day, so a range check made of those two comparisons
  // would let it through.
  EXPECT_EQ(DAY(NAN), 0);
}

TEST(DateSerials, UndateAndIdateAgreeOverTheCalendar) {
  // idate is the split's inverse over the whole calendar, 29 February 1900 included
  // and 2100 and 2200 being common years.
  for (double d = 1; d <= 109939; ++d) {
    SplitDate s;
    ASSERT_NE(undate(d, &s), 0) << d;
    // ASSERT ends the test at the first mismatch; otherwise one fault could print a message for
    // thousands of days.
    ASSERT_EQ(idate(s.year, s.month, s.day, 0), d) << d;
  }
  SplitDate s;
  undate(60, &s);
  EXPECT_EQ(s.leap, 1);
  EXPECT_EQ(s.mlen, 29);
  // The return value and mlen differ in a leap February: 28 against 29. Callers can use the return
  // as a validity test, since it is 0 for a bad serial.
  EXPECT_EQ(undate(60, &s), 28);   // the common-year table's length
  EXPECT_EQ(undate(0, &s), 0);
  EXPECT_EQ(s.year, 0);
  // A day beyond the month's end is drawn back to it. A last argument of 1 asks for the month's
  // end whatever the day, while a bad year or month gives 0.
  EXPECT_EQ(idate(2000, 4, 31, 0), idate(2000, 4, 30, 0));
  EXPECT_EQ(idate(2000, 2, 1, 1), idate(2000, 2, 29, 0));
  EXPECT_EQ(idate(1899, 1, 1, 0), 0);
  EXPECT_EQ(idate(2000, 13, 1, 0), 0);
}

TEST(DateSerials, DayCountBases) {
  double feb28 = idate(1999, 2, 28, 0), mar31 = idate(1999, 3, 31, 0);
  // Basis 0 moves the last of February to day 30, and the 31st then becomes 30 too: 30 + 0 = 30.
  // Basis 4 leaves the 28th alone: 30 + (30 - 28) = 32. Basis 1 counts real days.
  EXPECT_EQ(days_between(feb28, mar31, 0), 30);
  EXPECT_EQ(days_between(feb28, mar31, 4), 32);
  EXPECT_EQ(days_between(feb28, mar31, 1), 31);
  EXPECT_EQ(days_between(feb28, mar31, 7), 0);
  // The last of February is the calendar's: 28 February 2100 (a common year) is one,
  // 28 February 1900 (before the leap day 60) is not.
  double feb28_2100 = idate(2100, 2, 28, 0);
  EXPECT_EQ(days_between(feb28_2100, idate(2100, 3, 31, 0), 0), 30);
  EXPECT_EQ(days_between(feb28_2100, idate(2101, 2, 28, 0), 0), 360);
  // The start stays at 28, so the end keeps its 31: 30 + (31 - 28) = 33. Starting from serial 60
  // both become 30, which gives 30.
  EXPECT_EQ(days_between(59, idate(1900, 3, 31, 0), 0), 33);
  EXPECT_EQ(days_between(60, idate(1900, 3, 31, 0), 0), 30);
  EXPECT_EQ(days_between(10.5, 12.25, 2), 1.75);
  // End before start: US basis negates the swapped count, European takes the formula.
  double jan31 = idate(2001, 1, 31, 0), mar1 = idate(2001, 3, 1, 0);
  // From 31 January to 1 March the US count is 60 + (1 - 30) = 31, negated when the dates are
  // swapped. The European formula gets there directly: -60 + (30 - 1) = -31.
  EXPECT_EQ(ssDAYS360(mar1, jan31, 0), -days_between(jan31, mar1, 0));
  EXPECT_EQ(ssDAYS360(mar1, jan31, 1), days_between(mar1, jan31, 4));
  EXPECT_EQ(ssDAYS360(mar1, jan31, 1), -31);
  EXPECT_EQ(ssDAYS360(jan31, mar1, 0), 31);
}

TEST(DateSerials, MonthArithmeticTruncatesTheMonthSum) {
  double jan31 = idate(2000, 1, 31, 0), jan15 = idate(2000, 1, 15, 0);
  EXPECT_EQ(ssEDATE(jan31, 1), idate(2000, 2, 29, 0));
  EXPECT_EQ(ssEDATE(jan15, -13), idate(1998, 12, 15, 0));
  EXPECT_EQ(ssEDATE(jan15, 12), idate(2001, 1, 15, 0));
  EXPECT_EQ(ssEDATE(jan15, 1.9), idate(2000, 2, 15, 0));
  // The fraction is cut after adding: 3 - 1.5 = 1.5 gives month 1, January. Cutting -1.5 to -1
  // first would give February.
  EXPECT_EQ(ssEDATE(idate(2000, 3, 10, 0), -1.5), idate(2000, 1, 10, 0));
  EXPECT_EQ(ssEOMONTH(jan15, 0), jan31);
  EXPECT_EQ(ssEOMONTH(jan15, -1), idate(1999, 12, 31, 0));
  EXPECT_EQ(ssEDATE(0, 1), sSPLERROR);
  // Beyond February 2100 the results stay on the days the serials name.
  const double feb15_2100 = idate(2100, 2, 15, 0);
  // 2100 is divisible by 4 but is a common year, so a rule that looks at 4 alone would give 29.
  EXPECT_EQ(DAY(ssEOMONTH(feb15_2100, 0)), 28);
  EXPECT_EQ(DAY(ssEDATE(idate(2101, 1, 1, 0), 1)), 1);
  EXPECT_EQ(MONTH(ssEDATE(idate(2101, 1, 1, 0), 1)), 2);
  EXPECT_EQ(ssEOMONTH(idate(2200, 12, 1, 0), 0), 109939);
}

TEST(DateSerials, AfterFebruary2100AgreeWithGnumeric) {
  if (!GnumericAvailable()) GTEST_SKIP() << "ssconvert is not installed";
  struct Case {
    double ours;
    const char* theirs;
  } cases[] = {
      {ssEOMONTH(idate(2100, 2, 15, 0), 0), "=EOMONTH(DATE(2100,2,15),0)"},
      {ssEDATE(idate(2101, 1, 31, 0), 1), "=EDATE(DATE(2101,1,31),1)"},
      {ssEDATE(idate(2099, 12, 31, 0), 3), "=EDATE(DATE(2099,12,31),3)"},
      {ssEOMONTH(idate(2199, 11, 5, 0), 13), "=EOMONTH(DATE(2199,11,5),13)"},
      {ssYEARFRAC(idate(2100, 1, 1, 0), idate(2100, 12, 31, 0), 1), "=YEARFRAC(DATE(2100,1,1),DATE(2100,12,31),1)"},
      {ssDAYS360(idate(2100, 2, 28, 0), idate(2100, 3, 31, 0), 1), "=DAYS360(DATE(2100,2,28),DATE(2100,3,31),TRUE)"},
  };
  std::vector<GnumericCell> cells;
  // The row number is the index into cases, which is how the results are matched up again below.
  for (int r = 0; r < int(std::size(cases)); ++r) cells.push_back({r, 0, cases[r].theirs});
  GnumericResult g = GnumericRecalc(cells);
  ASSERT_TRUE(g.ok) << g.error;
  for (int r = 0; r < int(std::size(cases)); ++r) {
    double v;
    ASSERT_TRUE(g.number(r, 0, &v)) << cases[r].theirs << " gave " << g.at(r, 0);
    // Compared without a tolerance, so both sides must number the days alike and also divide alike
    // for the year fraction.
    EXPECT_EQ(cases[r].ours, v) << cases[r].theirs;
  }
}

TEST(DateSerials, WeekdaysAndWorkingDays) {
  // Type 1 counts from Sunday as 1, type 2 from Monday as 1 and type 3 from Monday as 0, so a
  // Saturday is 7, 6 or 5. Serial 60 has no weekday because 29 February 1900 is not a real day.
  EXPECT_EQ(ssWEEKDAY(61, 1), 5);
  EXPECT_EQ(ssWEEKDAY(1, 1), 2);
  EXPECT_EQ(ssWEEKDAY(60, 1), sSPLERROR);
  EXPECT_EQ(ssWEEKDAY(kJan2000, 3), 5);
  EXPECT_EQ(ssWEEKDAY(kJan2000, 1), 7);
  EXPECT_EQ(ssWEEKDAY(kJan2000, 2), 6);
  EXPECT_EQ(ssWEEKDAY(kJan2000, 1.5), sSPLERROR);

  double mon = kJan2000 + 2, fri = kJan2000 + 6, sat = kJan2000 + 7;
  EXPECT_EQ(ssNETWORKDAYS(mon, fri, nullptr), 5);
  EXPECT_EQ(ssNETWORKDAYS(fri, mon, nullptr), -5);
  // A holiday list starts with its length. The fraction in mon + 2.7 must be dropped for it to hit
  // the Wednesday, and a holiday on a Saturday takes nothing off the count.
  double onSaturday[] = {1, sat}, onWednesday[] = {2, mon + 2.7, sat};
  EXPECT_EQ(ssNETWORKDAYS(mon, sat, onSaturday), 5);
  EXPECT_EQ(ssNETWORKDAYS(mon, fri, onWednesday), 4);
  EXPECT_EQ(ssNETWORKDAYS(-1, fri, nullptr), sSPLERROR);

  EXPECT_EQ(ssWORKDAY(fri, 1, nullptr), fri + 3);
  EXPECT_EQ(ssWORKDAY(fri, 0, nullptr), fri);
  EXPECT_EQ(ssWORKDAY(mon, -1, nullptr), mon - 3);
  // Tuesday is the first working day, Wednesday is a holiday, so Thursday, mon + 3, is the second.
  EXPECT_EQ(ssWORKDAY(mon, 2, onWednesday), mon + 3);
  EXPECT_EQ(ssWORKDAY(mon, 1e12, nullptr), sSPLERROR);
}

TEST(DateSerials, YearFractions) {
  double jan1 = kJan2000, mar1 = idate(2000, 3, 1, 0), feb28 = idate(2000, 2, 28, 0);
  EXPECT_DOUBLE_EQ(ssYEARFRAC(jan1, mar1, 1), 60.0 / 366);
  EXPECT_DOUBLE_EQ(ssYEARFRAC(jan1, feb28, 1), 58.0 / 366);  // within a leap year
  // The dates are given in reverse, yet the fraction is positive.
  EXPECT_DOUBLE_EQ(ssYEARFRAC(mar1, jan1, 0), days_between(jan1, mar1, 0) / 360);
  EXPECT_DOUBLE_EQ(ssYEARFRAC(jan1, mar1, 3), 60.0 / 365);
  // Over several years: the days by the average length of the years touched, as
  // Gnumeric and the workbooks give them.
  const struct {
    int from[3], to[3];
    double fraction;
  } actual[] = {
      {{1999, 7, 1}, {2002, 7, 1}, 3.0006844626967832},  {{2000, 1, 1}, {2024, 3, 1}, 24.1622864651774},
      {{2000, 2, 29}, {2024, 4, 30}, 24.165024091108194}, {{2023, 3, 1}, {2024, 2, 29}, 0.9972677595628415},
      {{2023, 1, 1}, {2023, 12, 31}, 0.9972602739726028}, {{2023, 3, 1}, {2024, 3, 1}, 1.0},
      {{2024, 1, 1}, {2024, 1, 31}, 0.08196721311475409},
  };
  // From July 1999 to July 2002 there are 1096 days, and the four years touched average 1461 / 4 =
  // 365.25, which gives 3.00068. A span within one year is not averaged: 1 March 2023 to 29
  // February 2024 is 365 / 366.
  for (const auto& a : actual)
    EXPECT_NEAR(ssYEARFRAC(idate(a.from[0], a.from[1], a.from[2], 0), idate(a.to[0], a.to[1], a.to[2], 0), 1),
                a.fraction, 1e-14)
        << a.from[0] << "-" << a.to[0];
  EXPECT_EQ(ssYEARFRAC(jan1, mar1, 5), sSPLERROR);
  EXPECT_EQ(ssYEARFRAC(-1, mar1, 0), sSPLERROR);
}

TEST(DateSerials, ArgumentChecksAndTexts) {
  EXPECT_EQ(x_basis(4), 4);
  EXPECT_EQ(x_basis(1.5), -1);
  EXPECT_EQ(x_pint(7), 7);
  EXPECT_EQ(x_pint(7.2), -1);
  double d = 3.7;
  // Returns 0 for a usable date and cuts the fraction off in the caller's variable.
  EXPECT_EQ(x_date(&d), 0);
  EXPECT_EQ(d, 3);
  d = -0.5;
  EXPECT_EQ(x_date(&d), 1);

  EXPECT_EQ(ssDATEVALUE("1/1/2000"), kJan2000);
  EXPECT_DOUBLE_EQ(ssDATEVALUE("1/1/2000 12:00"), kJan2000 + 0.5);
  EXPECT_EQ(ssDATEVALUE("not a date"), sSPLERROR);
  EXPECT_DOUBLE_EQ(ssTIMEVALUE("6:00"), 0.25);
  EXPECT_DOUBLE_EQ(ssTIMEVALUE("6:30:00 PM"), 18.5 / 24);
  EXPECT_DOUBLE_EQ(ssTIMEVALUE("at 6:00"), 0.25);
  EXPECT_EQ(ssTIMEVALUE("25:00"), sSPLERROR);
  EXPECT_EQ(ssTIMEVALUE(""), sSPLERROR);
  double now = ssNOW();
  EXPECT_GT(now, idate(2020, 1, 1, 0));
  EXPECT_LT(now, 109940);
}

TEST(HostCalendar, PartsTimesAndAdditions) {
  int f = 0;
  EXPECT_EQ(ssDate(2000, 1, 1, &f), kJan2000);
  EXPECT_EQ(f, 0);
  // Years can be given as an offset from 1900, so 100 means 2000; ssYear answers in the same form
  // and ssYearAbs with the full year.
  EXPECT_EQ(ssDate(100, 1, 1, &f), kJan2000);
  EXPECT_EQ(ssDate(1900, 2, 29, &f), 60);
  // Unlike idate, ssDate refuses a day the month does not have instead of drawing it back.
  ssDate(2001, 2, 29, &f);
  EXPECT_NE(f, 0);
  ssDate(2000, 13, 1, &f);
  EXPECT_NE(f, 0);
  EXPECT_EQ(ssYear(kJan2000, &f), 100);
  EXPECT_EQ(ssYearAbs(kJan2000, &f), 2000);
  ssDay(0, &f);
  EXPECT_NE(f, 0);

  EXPECT_DOUBLE_EQ(ssTime(12, 30, 0, &f), 0.5 + 30.0 / 1440);
  ssTime(24, 0, 0, &f);
  EXPECT_NE(f, 0);
  ssTime(-1, 0, 0, &f);
  EXPECT_NE(f, 0);
  // A time added to a serial is not exact and may fall just short of the second, so plain cutting
  // could read 29 instead of 30.
  double t = kJan2000 + ssTime(13, 45, 30, &f);
  EXPECT_EQ(ssHour(t, &f), 13);
  EXPECT_EQ(ssMinute(t, &f), 45);
  EXPECT_EQ(ssSecond(t, &f), 30);

  // The added 0.25 is six o'clock, which the month additions have to carry over while the day is
  // drawn back to the month's end.
  double jan31 = idate(2000, 1, 31, 0) + 0.25;
  EXPECT_DOUBLE_EQ(ssAddMonths(jan31, 1, &f), idate(2000, 2, 29, 0) + 0.25);
  EXPECT_DOUBLE_EQ(ssAddMonths(jan31, -2, &f), idate(1999, 11, 30, 0) + 0.25);
  EXPECT_DOUBLE_EQ(ssAddYears(idate(2000, 2, 29, 0), 1, &f), idate(2001, 2, 28, 0));
  EXPECT_DOUBLE_EQ(ssAddDays(kJan2000, -1, &f), kJan2000 - 1);
  EXPECT_DOUBLE_EQ(ssAddHours(kJan2000, 36, &f), kJan2000 + 1.5);
  EXPECT_DOUBLE_EQ(ssAddSeconds(kJan2000, 43200, &f), kJan2000 + 0.5);
  ssAddDays(109939, 1, &f);
  EXPECT_NE(f, 0);
  ssAddMonths(1, -1, &f);
  EXPECT_NE(f, 0);
}

TEST(DateBuiltins, TimesAndAdditions) {
  const int N = 100;
  // The first list fills the cells and the second gives formula, value and kind. A3 is left out on
  // purpose to be the empty cell. In 0.5104 there are 44098.56 seconds, which is why MINUTE gives
  // 14 and SECOND rounds up to 59.
  checkFormulas({{"A1", "abc"}, {"A2", "=NA()"}}, {
      {"=TIME(12,30,15)", (12 * 3600 + 30 * 60 + 15) / 86400.0, N},
      {"=TIME(24,0,0)", 0, SS_STATE_ERROR},
      {"=TIME(1,A1,0)", 0, SS_STATE_TYPE},
      {"=TIME(1,A2,0)", 0, SS_STATE_TYPE},    // an error argument is the wrong kind here
      {"=TIME(1,2)", 0, SS_STATE_ARGS},
      {"=TIME(1,2,3,4)", 0, SS_STATE_ARGS},
      {"=TIME(A3,0,0)", 0, N},                // an empty cell reads as 0
      {"=NOW(1)", 0, SS_STATE_ERROR},
      {"=HOUR(A1)", 0, SS_STATE_ERROR},        // other kinds keep their status: text
      {"=HOUR(A2)", 0, SS_STATE_NA},
      {"=HOUR(36526.75)", 18, N},
      {"=MINUTE(0.5104)", 14, N},
      {"=SECOND(0.5104)", 59, N},              // 12:14:58.56 to the nearest second
      {"=HOUR(-1)", 0, SS_STATE_ERROR},
      {"=ADDDAYS(36526,31)", 36557, N},
      {"=ADDMONTHS(36556,1)", 36585, N},       // 31 January 2000 + 1 month: 29 February
      {"=ADDYEARS(36585,1)", 36950, N},        // 29 February 2000 + 1 year: 28 February 2001
      {"=ADDHOURS(36526,36)", 36527.5, N},
      {"=ADDMINUTES(36526,90)", 36526 + 90 / 1440.0, N},
      {"=ADDSECONDS(36526,-43200)", 36525.5, N},
      {"=ADDDAYS(109939,1)", 0, SS_STATE_ERROR},
      {"=ADDDAYS(36526,1,2)", 0, SS_STATE_ARGS},
      {"=ADDDAYS(A1,1)", 0, SS_STATE_TYPE},
      {"=ADDDAYS(A2,1)", 0, SS_STATE_NA},      // an error operand keeps its kind
  });
  EvalSheet s;
  s.put("A1", "=NOW()");
  s.recalc();
  EXPECT_GT(s.num("A1"), idate(2020, 1, 1, 0));
  EXPECT_LT(s.num("A1"), 109940);
}

TEST(DateBuiltins, ResultsTakeTheDateOrTimeStyle) {
  // The clock built-ins give their result the time style, the day, month and year
  // additions the date style; the parts of a time leave the style alone.
  EvalSheet s;
  s.put("A1", "=1+1");
  s.recalc();
  // The default style is read from an ordinary formula. It must differ from the date and time
  // styles, or the HOUR and SECOND rows would prove nothing.
  const int plain = SS_GET_CELL_STYLE(s.ctx, s.id("A1"));
  ASSERT_NE(plain, SS_DATE_STYLE);
  ASSERT_NE(plain, SS_TIME_STYLE);
  struct Case {
    const char* formula;
    int style;
  } cases[] = {
      {"=TIME(1,2,3)", SS_TIME_STYLE},       {"=NOW()", SS_TIME_STYLE},
      {"=ADDDAYS(36526,1)", SS_DATE_STYLE},  {"=ADDMONTHS(36526,1)", SS_DATE_STYLE},
      {"=ADDYEARS(36526,1)", SS_DATE_STYLE}, {"=ADDHOURS(36526,1)", SS_TIME_STYLE},
      {"=ADDMINUTES(36526,1)", SS_TIME_STYLE}, {"=ADDSECONDS(36526,1)", SS_TIME_STYLE},
      {"=HOUR(0.5)", plain},                 {"=SECOND(0.5)", plain},
  };
  for (const Case& c : cases) {
    // A new sheet for each case, so that a style set by one formula cannot show up in the next.
    EvalSheet t;
    t.put("B1", c.formula);
    t.recalc();
    EXPECT_EQ(t.kind("B1"), 100) << c.formula;
    EXPECT_EQ(SS_GET_CELL_STYLE(t.ctx, t.id("B1")), c.style) << c.formula;
  }
}

TEST(DateBuiltins, OnTimeTakesAnOmittedValueAsNone) {
  // IF without the branch it takes yields an omitted value: no start, or no interval.
  EvalSheet s;
  s.put("A1", "=ONTIME(IF(0,1),60)");
  s.put("A2", "=ONTIME(NOW()+1,IF(0,1))");
  s.put("A3", "=ONTIME(IF(0,1),IF(0,1))");
  s.recalc();
  EXPECT_EQ(s.kind("A1"), 100);
  // Without a start the formula is due at once and yields 1; the timer records the missing start
  // as -1.
  EXPECT_EQ(s.num("A1"), 1);
  const SSTimer* t = ssGetTodoTimerItemP(s.ctx, s.id("A1"));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->start, -1);
  EXPECT_EQ(t->interval, 60);
  // A start tomorrow and no interval: not yet, one timer that does not repeat.
  EXPECT_EQ(s.kind("A2"), 100);
  EXPECT_EQ(s.num("A2"), 0);
  t = ssGetTodoTimerItemP(s.ctx, s.id("A2"));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->interval, 0);
  // Neither a start nor an interval.
  EXPECT_EQ(s.kind("A3"), SS_STATE_ERROR);
  EXPECT_EQ(ssGetTodoTimerItemP(s.ctx, s.id("A3")), nullptr);
}

}  // namespace
