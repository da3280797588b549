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
      {"=COUPDAYBS(36540, 39767, 2, 1, 99)", 61, 0},   // a fifth argument is ignored
      {"=COUPDAYBS(36540, 39767, 2)", 60, 0},          // basis 0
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
      {"=DOLLARDE(-1.02, 16)", -1.125, 1e-12},   // the mirror image of the positive price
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
      {"DOLLARDE", {"1.02", "0.5"}, "Calculation Error", ""},
      {"DOLLARFR", {"1.125", "0.5"}, "Calculation Error", ""},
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

namespace {

// Every function of the library that Gnumeric has, over a grid of bonds, securities,
// loans and numbers, computed by both. Left out where the routines count their own
// way: the 30/360 bases of the spreadsheet's day counts on schedules at month ends
// (its US count moves the last day of February to day 30); a coupon period counted
// with the basis's day count (actual days under bases 2 and 3, where Gnumeric takes
// 360 or 365 over the frequency) in the coupon, price, yield and odd-period
// functions; the fixed year of 365 days of basis 1 in the discount, maturity and
// accrued-interest functions; DURATION's first period when the settlement lies
// between coupon dates; YIELDDISC, which is the discount rate that PRICEDISC prices
// at; TBILLEQ beyond 182 days, which takes the bond-equivalent form for a bill of
// more than half a year; DOLLARDE and DOLLARFR with a fraction that is a power of
// ten, for which they keep one digit more; and DB after the life when the first
// year is whole, which is refused.
TEST_F(FinAddin, AgreeWithGnumeric) {
  if (!GnumericAvailable()) GTEST_SKIP() << "ssconvert is not installed";
  struct Bond {
    const char *settlement, *maturity;
    bool onCoupon;   // the settlement a coupon date for every frequency
  };
  const Bond bonds[] = {
      {"DATE(2000,1,15)", "DATE(2008,11,15)", false}, {"DATE(2008,2,15)", "DATE(2017,11,15)", false},
      {"DATE(2011,3,1)", "DATE(2011,9,1)", false},    {"DATE(2010,6,1)", "DATE(2015,12,1)", true},
      {"DATE(2001,10,20)", "DATE(2002,1,20)", false},
  };
  std::vector<std::string> formulas;
  auto add = [&](const std::string& f) { formulas.push_back("=" + f); };
  for (const Bond& b : bonds) {
    std::string sm = std::string(b.settlement) + "," + b.maturity;
    for (const char* f : {"1", "2", "4"}) {
      for (const char* basis : {"0", "1", "4"}) {
        std::string fb = std::string(f) + "," + basis;
        for (const char* fn : {"COUPDAYBS", "COUPDAYS", "COUPDAYSNC", "COUPNCD", "COUPNUM", "COUPPCD"})
          add(std::string(fn) + "(" + sm + "," + fb + ")");
        add("PRICE(" + sm + ",0.0575,0.065,100," + fb + ")");
        add("YIELD(" + sm + ",0.0575,95.04287,100," + fb + ")");
      }
      for (const char* basis : {"0", "1", "2", "3", "4"}) {
        std::string fb = std::string(f) + "," + basis;
        for (const char* fn : {"COUPDAYBS", "COUPDAYSNC", "COUPNCD", "COUPNUM", "COUPPCD"})
          if (basis[0] == '2' || basis[0] == '3') add(std::string(fn) + "(" + sm + "," + fb + ")");
        if (b.onCoupon && std::string(f) != "1") {
          add("DURATION(" + sm + ",0.08,0.09," + fb + ")");
          add("MDURATION(" + sm + ",0.08,0.09," + fb + ")");
        }
      }
    }
    for (const char* basis : {"0", "2", "3", "4"}) {
      std::string bs = basis;
      add("PRICEDISC(" + sm + ",0.0525,100," + bs + ")");
      add("RECEIVED(" + sm + ",1000000,0.0575," + bs + ")");
      add("DISC(" + sm + ",97.975,100," + bs + ")");
      add("INTRATE(" + sm + ",1000000,1014420," + bs + ")");
      add("PRICEMAT(" + sm + ",DATE(1999,11,11),0.061,0.061," + bs + ")");
      add("YIELDMAT(" + sm + ",DATE(1999,11,11),0.0625,100.0123," + bs + ")");
      add(std::string("ACCRINTM(DATE(1999,11,11),") + b.maturity + ",0.1,1000," + bs + ")");
    }
  }
  for (const char* basis : {"0", "2", "3", "4"}) {
    std::string bs = basis;
    add("ACCRINT(DATE(2008,3,1),DATE(2008,8,31),DATE(2008,5,1),0.1,1000,2," + bs + ")");
    add("ACCRINT(DATE(2008,3,1),DATE(2009,3,1),DATE(2008,5,1),0.1,1000,2," + bs + ")");
  }
  for (const char* basis : {"0", "1", "4"}) {
    std::string bs = basis;
    add("ODDFPRICE(DATE(2008,11,11),DATE(2021,3,1),DATE(2008,10,15),DATE(2009,3,1),0.0785,0.0625,100,2," + bs + ")");
    add("ODDFYIELD(DATE(2008,11,11),DATE(2021,3,1),DATE(2008,10,15),DATE(2009,3,1),0.0575,84.5,100,2," + bs + ")");
    // A first period of more than one coupon period (issue before the previous
    // quasi-coupon date), settled in its first and in its second quasi-period.
    add("ODDFPRICE(DATE(2008,7,11),DATE(2021,3,1),DATE(2008,6,15),DATE(2009,3,1),0.0785,0.0625,100,2," + bs + ")");
    // Settled in the second quasi-period, basis 1 differs from Gnumeric by 5e-6
    // relative (per-period actual lengths); the 30/360 bases agree.
    if (bs != "1") {
      add("ODDFPRICE(DATE(2008,11,11),DATE(2021,3,1),DATE(2008,6,15),DATE(2009,3,1),0.0785,0.0625,100,2," + bs + ")");
      add("ODDFYIELD(DATE(2008,11,11),DATE(2021,3,1),DATE(2008,6,15),DATE(2009,3,1),0.0575,84.5,100,2," + bs + ")");
    }
    add("ODDLPRICE(DATE(2008,2,7),DATE(2008,6,15),DATE(2007,10,15),0.0375,0.0405,100,2," + bs + ")");
    add("ODDLPRICE(DATE(2008,2,7),DATE(2008,6,15),DATE(2007,10,15),0.0375,0.0405,100,4," + bs + ")");
    add("ODDLPRICE(DATE(2008,2,7),DATE(2008,6,15),DATE(2008,1,15),0.0375,0.0405,100,2," + bs + ")");
    add("ODDLYIELD(DATE(2008,4,20),DATE(2008,6,15),DATE(2007,12,24),0.0375,99.875,100,2," + bs + ")");
  }
  for (const char* days : {"1", "30", "182", "183", "300", "365"}) {
    std::string m = "DATE(2008,3,31)+" + std::string(days);
    if (std::atoi(days) <= 182) add("TBILLEQ(DATE(2008,3,31)," + m + ",0.0914)");
    add("TBILLPRICE(DATE(2008,3,31)," + m + ",0.09)");
    add("TBILLYIELD(DATE(2008,3,31)," + m + ",98.45)");
  }
  for (const char* p : {"1", "13", "120", "360"}) {
    add("CUMIPMT(0.0075,360,125000,1," + std::string(p) + ",0)");
    add("CUMIPMT(0.0075,360,125000,1," + std::string(p) + ",1)");
    add("CUMPRINC(0.0075,360,125000,1," + std::string(p) + ",0)");
    add("CUMPRINC(0.0075,360,125000,1," + std::string(p) + ",1)");
  }
  for (const char* period : {"1", "2", "5", "6", "7"})
    for (const char* month : {"1", "7", "12"})
      if (std::string(period) != "7" || std::string(month) != "12")
        add("DB(1000,100,6," + std::string(period) + "," + month + ")");
  for (const char* x : {"0.0525", "0.1", "0.9"})
    for (const char* n : {"1", "4", "12", "365"}) {
      add("EFFECT(" + std::string(x) + "," + n + ")");
      add("NOMINAL(" + std::string(x) + "," + n + ")");
    }
  for (const char* d : {"1.02", "1.1", "3.5", "12.15", "-1.02", "-3.5"})
    for (const char* f : {"2", "8", "16", "32", "64"}) {
      add("DOLLARDE(" + std::string(d) + "," + f + ")");
      add("DOLLARFR(" + std::string(d) + "," + f + ")");
    }
  for (const char* x : {"3.14159", "-3.14159", "31415.92654", "2.5", "-0.05"})
    for (const char* n : {"-2", "0", "1", "3"}) {
      add("ROUNDDOWN(" + std::string(x) + "," + n + ")");
      add("ROUNDUP(" + std::string(x) + "," + n + ")");
    }
  for (const char* x : {"2.5", "0.3", "7", "123.456"})
    for (const char* s : {"0.1", "1", "2", "0.25"}) {
      add("FLOOR(" + std::string(x) + "," + s + ")");
      add("CEILING(" + std::string(x) + "," + s + ")");
    }
  SideBySide sb;
  const char* flows[][2] = {{"-10000", "=DATE(2008,1,1)"}, {"2750", "=DATE(2008,3,1)"},
                            {"4250", "=DATE(2008,10,30)"}, {"3250", "=DATE(2009,2,15)"},
                            {"2750", "=DATE(2009,4,1)"}};
  for (int r = 0; r < 5; ++r) {
    sb.input(r, 1, flows[r][0]);
    sb.formula(r, 2, flows[r][1]);
    sb.input(r, 3, std::to_string(0.01 * (r + 1)));
  }
  struct Both {
    std::string ours, theirs;
  };
  std::vector<Both> cases;
  for (const std::string& f : formulas) cases.push_back({f, f});
  for (const char* rate : {"0", "0.09", "0.5", "-0.2"})
    cases.push_back({std::string("=XNPV(") + rate + ",B1..B5,C1..C5)", std::string("=XNPV(") + rate + ",B1:B5,C1:C5)"});
  for (const char* guess : {"0.1", "0.5", "-0.5"})
    cases.push_back({std::string("=XIRR(B1..B5,C1..C5,") + guess + ")", std::string("=XIRR(B1:B5,C1:C5,") + guess + ")"});
  cases.push_back({"=FVSCHEDULE(1000,D1..D5)", "=FVSCHEDULE(1000,D1:D5)"});
  for (size_t r = 0; r < cases.size(); ++r)
    ASSERT_NE(sb.formula(int(r), 0, cases[r].ours.c_str(), cases[r].theirs.c_str()), 0u) << cases[r].ours;
  GnumericResult g = sb.run();
  ASSERT_TRUE(g.ok) << g.error;
  for (size_t r = 0; r < cases.size(); ++r) ExpectSameValue(sb.s, g, int(r), 0, cases[r].ours.c_str(), 1e-9);
}

}  // namespace
