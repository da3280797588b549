// The financial add-in through real sheets: the worked values of its mathematics,
// its handlers' argument reading and raised texts, and agreement with Gnumeric.
#include <cmath>

#include "addintest.h"
#include "formtable.h"
#include "sidebyside.h"

namespace {

class FinAddin : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(InstallAddins()); }
};

struct Worked {
  const char* formula;
  double value;
  double tolerance;   // absolute
};

// The formulas in one sheet with the fixture cells; each checked to its tolerance.
void checkWorked(const std::vector<std::pair<const char*, const char*>>& fixture,
                 const std::vector<Worked>& cases) {
  EvalSheet s;
  for (const auto& [at, entry] : fixture) s.put(at, entry);
  for (size_t i = 0; i < cases.size(); ++i) s.put(("Z" + std::to_string(i + 1)).c_str(), cases[i].formula);
  s.recalc();
  for (size_t i = 0; i < cases.size(); ++i) {
    std::string at = "Z" + std::to_string(i + 1);
    EXPECT_EQ(s.kind(at.c_str()), 100) << cases[i].formula;
    EXPECT_NEAR(s.num(at.c_str()), cases[i].value, cases[i].tolerance) << cases[i].formula;
  }
}

// The cash flows of the worked XNPV and XIRR values, and a range of four numbers.
const std::vector<std::pair<const char*, const char*>> kFlows = {
    {"A1", "-10000"}, {"A2", "2750"}, {"A3", "4250"}, {"A4", "3250"}, {"A5", "2750"},
    {"B1", "=DATE(2008,1,1)"}, {"B2", "=DATE(2008,3,1)"}, {"B3", "=DATE(2008,10,30)"},
    {"B4", "=DATE(2009,2,15)"}, {"B5", "=DATE(2009,4,1)"},
    {"C1", "-100"}, {"C2", "110"}, {"D1", "36526"}, {"D2", "36891"},
    {"E1", "=DATE(2008,2,16)"}, {"E2", "=DATE(2008,3,1)"}, {"E3", "99.795"}, {"E4", "100"},
    {"F1", "0.1"}, {"F2", "text"}, {"F3", "0.2"},
    {"G1", "36526"}, {"G2", "36526"}, {"H1", "36600"}, {"H2", "36526"}, {"I1", "36526.7"}, {"I2", "36527.2"},
};

TEST_F(FinAddin, WorkedValues) {
  checkWorked(kFlows, {
      // The coupon schedule of a semi-annual bond settled 15 January 2000.
      {"=COUPPCD(36540, 39767, 2, 1)", 36479, 0},
      {"=COUPNCD(36540, 39767, 2, 1)", 36661, 0},
      {"=COUPDAYBS(36540, 39767, 2, 1)", 61, 0},
      {"=COUPDAYS(36540, 39767, 2, 1)", 182, 0},
      {"=COUPDAYSNC(36540, 39767, 2, 1)", 121, 0},
      {"=COUPNUM(36540, 39767, 2, 1)", 18, 0},
      {"=COUPNUM(36540.6, 39767, 2, 1)", 18, 0},
      // Maturities at the end of August and on 30 August.
      {"=COUPPCD(DATE(2008,4,10), DATE(2010,8,31), 2, 0)", 39507, 0},   // 29 February 2008
      {"=COUPNCD(DATE(2008,4,10), DATE(2010,8,31), 2, 0)", 39691, 0},   // 31 August 2008
      {"=COUPPCD(DATE(2009,4,10), DATE(2010,8,30), 2, 0)", 39872, 0},   // 28 February 2009
      {"=COUPNCD(DATE(2009,4,10), DATE(2010,8,30), 2, 0)", 40055, 0},   // 30 August 2009
      // Settlement on a coupon date.
      {"=COUPPCD(36479, 39767, 2, 1)", 36479, 0},
      {"=COUPNCD(36479, 39767, 2, 1)", 36661, 0},
      {"=COUPDAYBS(36479, 39767, 2, 1)", 0, 0},
      {"=ACCRINT(DATE(2008,3,1), DATE(2008,8,31), DATE(2008,5,1), 0.1, 1000, 2, 0)", 16.666667, 1e-6},
      {"=ACCRINT(DATE(2008,3,1), DATE(2008,5,1), DATE(2008,5,1), 0.1, 1000, 2, 0)", 0, 0},
      {"=ACCRINTM(36526, 36892, 0.1, 1000, 4)", 100, 1e-9},
      {"=PRICE(DATE(2008,2,15), DATE(2017,11,15), 0.0575, 0.065, 100, 2, 0)", 94.6343616, 1e-7},
      {"=YIELD(DATE(2008,2,15), DATE(2016,11,15), 0.0575, 95.04287, 100, 2, 0)", 0.065, 1e-7},
      {"=DURATION(DATE(2008,1,1), DATE(2016,1,1), 0.08, 0.09, 2, 1)", 5.993775, 1e-6},
      {"=MDURATION(DATE(2008,1,1), DATE(2016,1,1), 0.08, 0.09, 2, 1)", 5.735670, 1e-6},
      {"=ODDFPRICE(DATE(2008,11,11), DATE(2021,3,1), DATE(2008,10,15), DATE(2009,3,1), 0.0785, 0.0625, 100, "
       "2, 1)", 113.597717, 1e-6},
      {"=ODDFYIELD(DATE(2008,11,11), DATE(2021,3,1), DATE(2008,10,15), DATE(2009,3,1), 0.0575, 84.5, 100, 2, "
       "0)", 0.0772455, 1e-7},
      {"=ODDLPRICE(DATE(2008,2,7), DATE(2008,6,15), DATE(2007,10,15), 0.0375, 0.0405, 100, 2, 0)", 99.87829,
       1e-5},
      {"=ODDLYIELD(DATE(2008,4,20), DATE(2008,6,15), DATE(2007,12,24), 0.0375, 99.875, 100, 2, 0)", 0.045192,
       1e-6},
      {"=TBILLEQ(DATE(2008,3,31), DATE(2008,6,1), 0.0914)", 0.094151, 1e-6},
      {"=YIELDDISC(E1, E2, E3, E4, 2)", 0.0527143, 1e-7},
      {"=DISC(E1, E2, E3, E4, 2)", 0.0527143, 1e-7},
      // A range gives the first two walked arguments; the basis is read only when the
      // formula has five arguments, so this one counts 30/360 days (15) with basis 0.
      {"=DISC(E1..E2, E3, E4, 2)", 360.0 / 15 * 0.205 / 100, 1e-12},
      {"=DISC(E1..E2, E3, E4, 2, 2)", 0.0527143, 1e-7},
      {"=XNPV(0.09, A1..A5, B1..B5)", 2086.6476, 1e-4},
      {"=XIRR(A1..A5, B1..B5, 0.1)", 0.3733625, 1e-7},
      {"=XIRR(C1..C2, D1..D2)", 0.1, 1e-6},
      {"=CUMIPMT(0.09/12, 360, 125000, 13, 24, 0)", -11135.23, 0.005},
      {"=CUMPRINC(0.09/12, 360, 125000, 13, 24, 0)", -934.11, 0.005},
      {"=DB(1000, 100, 6, 1, 7)", 186.08, 0.005},
      {"=DB(1000, 100, 6, 2, 7)", 259.64, 0.005},
      {"=DB(1000, 100, 6, 7, 7)", 15.85, 0.005},
      {"=DB(1000, 100, 6, 1)", 319, 1e-9},   // month 12
      {"=DOLLARDE(1.02, 16)", 1.125, 1e-12},
      {"=DOLLARFR(1.125, 16)", 1.02, 1e-12},
      {"=DOLLARFR(-1.125, 16)", -1.02, 1e-12},
      {"=ROUNDDOWN(3.14159, 3)", 3.141, 1e-12},
      {"=ROUNDUP(3.14159, 3)", 3.142, 1e-12},
      {"=ROUNDUP(-3.14159, 1)", -3.2, 1e-12},
      {"=ROUNDDOWN(31415.92654, -2)", 31400, 1e-9},
      {"=ROUNDUP(2.5)", 3, 0},
      {"=FLOOR(0.3, 0.1)", 3 * 0.1, 0},
      {"=FLOOR(-2.5, -2)", -2, 0},
      {"=CEILING(-2.5, -2)", -4, 0},
      {"=EFFECT(0.0525, 4.9)", std::pow(1 + 0.0525 / 4, 4) - 1, 1e-15},
      {"=NOMINAL(0.053543, 4.9)", 4 * (std::pow(1.053543, 0.25) - 1), 1e-15},
      {"=FVSCHEDULE(1, F1..F3)", 1.1 * 1.2, 1e-15},   // the text is skipped
  });
}

// Errors of whole formulas: lists of different lengths, and dates given in ranges.
TEST_F(FinAddin, FormulasRaiseIntoTheCell) {
  checkFormulas(kFlows, {
      {"=XIRR(A1..A5, B1..B4)", 0, SS_STATE_ERROR},
      {"=XNPV(0.09, A1..A5, B1..B4)", 0, SS_STATE_ERROR},
      {"=XNPV(0.09, A1..A2, G1..G2)", -10000 + 2750, 100},   // all dates equal
      {"=XNPV(0.09, A1..A2, H1..H2)", 0, SS_STATE_ERROR},    // a date before the first
      {"=XIRR(A1..A2, H1..H2)", 0, SS_STATE_ERROR},
      {"=XNPV(0.09, A1..A2, I1..I2)", -10000 + 2750 / std::pow(1.09, 1.0 / 365), 100},   // whole days
  });
}

// A case raising its text: a formula's arguments as the handler gets them.
TEST_F(FinAddin, ErrorsCarryTheirTextsAndSources) {
  ExpectRaised({
      {"COUPDAYBS", {"36540", "39767"}, "Not enough arguments", ""},
      {"PRICE", {"36540", "39767", "0.05", "0.06", "100", "2", "0", "0"}, "Not enough arguments", ""},
      {"PRICE", {"36540", "39767", "0.05", "0.06", "100", "3"}, "Calculation Error", ""},
      {"PRICE", {"0.4", "39767", "0.05", "0.06", "100", "2"}, "Invalid date was specified", "0.000000"},
      {"DISC", {"0.4", "39767", "99", "100"}, "Invalid date was specified", "0.400000"},
      {"COUPNUM", {"39767", "36540", "2", "1"}, "Calculation Error", ""},
      {"DB", {"1000", "100", "6", "1", ""}, "Not enough arguments", ""},
      {"DB", {"1000", "100", "6"}, "Not enough arguments", ""},
      {"ACCRINTM", {"36526", "36892", "0.1"}, "Not enough arguments", ""},
      {"ACCRINTM", {"36526", "36892", "0.1", "1000", "4", "1"}, "Too many arguments", ""},
      {"ACCRINTM", {"36526", "36892", "0.1", "1000", "5"}, "Invalid value was specified", ""},
      {"ACCRINTM", {"36526", "36892", "0", "1000"}, "Invalid value was specified", ""},
      {"ACCRINTM", {"36526", "200000", "0.1", "1000"}, "Invalid date was specified", "200000.000000"},
      {"ACCRINT", {"39508", "39560", "39569", "0.1", "1000", "2", "0"}, "Calculation Error", ""},
      {"ROUNDUP", {""}, "Not enough arguments", ""},
      {"ROUNDDOWN", {"3.5", ""}, "Not enough arguments", ""},
      {"FLOOR", {"2.5", "0"}, "Calculation Error", ""},
      {"FLOOR", {"-2.5", "2"}, "Calculation Error", ""},
      {"CEILING", {"2.5", "0"}, "Calculation Error", ""},
      {"FVSCHEDULE", {"1"}, "Not enough arguments", ""},
      {"XIRR", {"-100"}, "Not enough arguments", ""},
      {"XIRR", {"-100", "'x"}, "Calculation Error", ""},   // a list without numbers
      {"XNPV", {"0.1", "-100"}, "Not enough arguments", ""},
      {"XNPV", {"0.1", "-100", "0.5"}, "Invalid date was specified", "0.500000"},
      {"TBILLPRICE", {"39538", "39904", "0.09"}, "Calculation Error", ""},   // more than a year
      {"TBILLYIELD", {"39538", "39538", "98"}, "Calculation Error", ""},
  });
}

}  // namespace
