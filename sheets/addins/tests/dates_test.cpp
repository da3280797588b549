// The date add-in through real sheets: the functions in formulas, the texts they
// raise with their sources, and agreement with Gnumeric over a grid of dates.
#include "addintest.h"
#include "bidate.h"
#include "formtable.h"
#include "sidebyside.h"
#include "ssaddin.h"

namespace {

class DateAddin : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(InstallAddins()); }
};

// Serials: 36191 31 Jan 1999, 36219 28 Feb 1999, 36250 31 Mar 1999, 36540 15 Jan
// 2000, 36556 31 Jan 2000, 36528 to 36532 Monday 3 to Friday 7 Jan 2000.
TEST_F(DateAddin, FormulasGiveTheDates) {
  checkFormulas({{"A1", "36530"}, {"A2", "holiday"}, {"A3", "36531"}, {"B1", "0"}},
                {
                    {"=WEEKDAY(1)", 2, 100},
                    {"=WEEKDAY(1, 2)", 1, 100},
                    {"=WEEKDAY(1, 3)", 0, 100},
                    {"=WEEKDAY(36528)", 2, 100},
                    {"=WEEKDAY(\"1/3/2000\")", 2, 100},
                    {"=WEEKDAY(60)", 0, SS_STATE_ERROR},
                    {"=WEEKDAY(1, 4)", 0, SS_STATE_ERROR},
                    {"=DAYS360(36191, 36219)", 28, 100},
                    {"=DAYS360(36191, 36219, 1)", 28, 100},
                    {"=DAYS360(36219, 36250)", 30, 100},
                    {"=DAYS360(36219, 36250, 1)", 32, 100},
                    {"=DAYS360(\"2/28/1999\", \"3/31/1999\")", 30, 100},
                    {"=EDATE(36556, 1)", 36585, 100},
                    {"=EDATE(36556, 1.7)", 36585, 100},
                    {"=EOMONTH(36540, -1)", 36525, 100},
                    {"=NETWORKDAYS(36528, 36532, 36530)", 4, 100},
                    {"=NETWORKDAYS(36532, 36528, 36530)", -4, 100},
                    {"=NETWORKDAYS(36528, 36532, A1..A3)", 3, 100},   // the text is skipped
                    {"=NETWORKDAYS(36528, 36532, B1)", 0, SS_STATE_ERROR},
                    {"=WORKDAY(36528, 3, A1)", 36532, 100},
                    {"=WORKDAY(36532, -2)", 36530, 100},
                    {"=WORKDAY(36528, 0)", 36528, 100},
                    {"=YEARFRAC(36526, 36708)", 0.5, 100},
                    {"=YEARFRAC(\"1/1/2000\", \"7/1/2000\", 3)", 182.0 / 365, 100},
                    {"=DATEVALUE(\"1/1/2000\")", 36526, 100},
                    {"=DATEVALUE(\"1/1/2000 12:00\")", 36526.5, 100},
                    {"=DATEVALUE(\"no date\")", 0, SS_STATE_ERROR},
                    {"=TIMEVALUE(\"6:00\")", 0.25, 100},
                    {"=TIMEVALUE(\"at 6:00\")", 0.25, 100},
                    {"=TIMEVALUE(\"25:00\")", 0, SS_STATE_ERROR},
                });
}

TEST_F(DateAddin, ErrorsCarryTheirTextsAndSources) {
  ExpectRaised({
      {"WEEKDAY", {"60"}, "Calculation Error", ""},
      {"WEEKDAY", {"'no date"}, "Calculation Error", ""},
      {"WEEKDAY", {}, "Not enough arguments", ""},
      {"WEEKDAY", {"1", "1", "1"}, "Not enough arguments", ""},
      {"DAYS360", {"", "36219"}, "Not enough arguments", ""},   // neither text nor number
      {"DAYS360", {"0.5", "36219"}, "Invalid date was specified", "0.500000"},
      {"EDATE", {"36556"}, "Not enough arguments", ""},
      {"EDATE", {"109940", "1"}, "Invalid date was specified", "109940.000000"},
      {"EOMONTH", {"0", "1"}, "Invalid date was specified", "0.000000"},
      {"NETWORKDAYS", {"36528"}, "Not enough arguments", ""},
      {"NETWORKDAYS", {"36528", "0"}, "Invalid date was specified", "0.000000"},
      {"NETWORKDAYS", {"36528", "36532", "36530", "200000"}, "Invalid date was specified",
       "200000.000000"},
      {"WORKDAY", {"36528", "-5", "0.25"}, "Invalid date was specified", "0.250000"},
      // A text that is no date reaches the date check as the error number.
      {"YEARFRAC", {"'no date", "36526"}, "Invalid date was specified", Printed(SS_ERROR_NUMBER)},
      {"YEARFRAC", {"36526", "36708", "5"}, "Calculation Error", ""},
      {"DATEVALUE", {"'x", "'y"}, "Not enough arguments", ""},
      {"TIMEVALUE", {"'x"}, "Calculation Error", ""},
  });
}

bool LastOfFebruary(double date) {
  SplitDate d;
  undate(date, &d);
  return d.month == 2 && d.day == d.mlen;
}

// Gnumeric has every function of the library but DATEVALUE's and TIMEVALUE's forms
// of text. Left out of the grid: serials below 61 (before 1 March 1900, where the
// non-existent 29 February 1900 counts) and from 73110 (1 March 2100) on, where a
// year divisible by 4 is taken as a leap year; and where the routines count their
// own way: US 30/360 (DAYS360 method 0, YEARFRAC basis 0) moves the last day of
// February to day 30, YEARFRAC basis 1 across calendar years adds the fractions of
// the first and last years to the whole years between, and NETWORKDAYS from a later
// to an earlier date is negative.
TEST_F(DateAddin, AgreeWithGnumeric) {
  if (!GnumericAvailable()) GTEST_SKIP() << "ssconvert is not installed";
  const std::vector<double> dates = {61, 366, 790, 1155, 36191, 36219, 36250, 36556, 36585,
                                     36950, 37681, 39141, 39507, 40602, 43159, 73049};
  std::vector<std::string> formulas;
  for (size_t i = 0; i < dates.size(); ++i) {
    double start = dates[i], end = dates[(i + 5) % dates.size()];
    std::string d = std::to_string(int(start)), e = std::to_string(int(end));
    // Months and working days forward from the early dates, back from the late ones.
    int sign = i < 8 ? 1 : -1;
    std::string months = std::to_string(sign * int(i * 7 + 1));
    std::string days = std::to_string(sign * int(i * 13 + 5));
    bool februaryEnd = LastOfFebruary(start) || LastOfFebruary(end);
    for (const char* t : {"1", "2", "3"}) formulas.push_back("=WEEKDAY(" + d + "," + t + ")");
    formulas.push_back("=DAYS360(" + d + "," + e + ",1)");
    if (!februaryEnd) formulas.push_back("=DAYS360(" + d + "," + e + ",0)");
    formulas.push_back("=EDATE(" + d + "," + months + ")");
    formulas.push_back("=EOMONTH(" + d + "," + months + ")");
    if (start > 30000 && end > start) {   // spans of some decades at most
      formulas.push_back("=NETWORKDAYS(" + d + "," + e + ")");
      formulas.push_back("=NETWORKDAYS(" + d + "," + e + "," + std::to_string(int(start) + 3) + ")");
    }
    formulas.push_back("=WORKDAY(" + d + "," + days + ")");
    for (const char* b : {"2", "3", "4"}) formulas.push_back("=YEARFRAC(" + d + "," + e + "," + b + ")");
    if (!februaryEnd) formulas.push_back("=YEARFRAC(" + d + "," + e + ",0)");
    // Basis 1 within one calendar year: the start and a date later in its year.
    SplitDate sd;
    undate(start, &sd);
    double sameYear = idate(sd.year, 12, 30, 0);
    formulas.push_back("=YEARFRAC(" + d + "," + std::to_string(int(sameYear)) + ",1)");
  }
  SideBySide sb;
  for (size_t r = 0; r < formulas.size(); ++r) ASSERT_NE(sb.formula(int(r), 0, formulas[r].c_str()), 0u) << formulas[r];
  GnumericResult g = sb.run();
  ASSERT_TRUE(g.ok) << g.error;
  for (size_t r = 0; r < formulas.size(); ++r) ExpectSameValue(sb.s, g, int(r), 0, formulas[r].c_str(), 1e-9);
}

}  // namespace
