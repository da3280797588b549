// The financial built-ins over real formulas, and the depreciation and rate cores.
#include <gtest/gtest.h>

#include "bifinance.h"
#include "callframe.h"
#include "formtable.h"
#include "sidebyside.h"

namespace {

constexpr int N = 100;   // a number result

struct Pair {
  const char* ours;
  const char* theirs;   // Gnumeric's form; null when the same
};

TEST(Finance, Annuities) {
  checkFormulas({}, {
      {"=PV(100,0,10)", 1000, N},
      {"=PV(100,0.1,10)", 614.4567105704685, N},
      {"=FV(100,0.1,10)", 1593.7424601000023, N},
      {"=FV(100,0,10)", 1000, N},
      {"=PMT(1000,0.1,0)", 1000, N},
      {"=PMT(1000,0,4)", 250, N},
      {"=PMT(1000,0.1,4)", 315.4708037060976, N},
      {"=PMTDUE(1000,0.1,4)", 286.791639732816, N},
      // the newer generation refuses a zero rate and gives flows the other sign
      {"=PVAL(0,10,100)", 0, SS_STATE_NUM},
      {"=PVAL(0.1,10,100)", -614.4567105704685, N},
      {"=PVAL(0.1,10,100,0,1)", -675.9023816275154, N},
      {"=FVAL(0.1,10,100)", -1593.7424601000023, N},
      {"=FVAL(0,10,100,0,0,9)", 0, SS_STATE_NUM},   // the zero rate is found first
      {"=FVAL(0.1,10,100,0,0,9)", 0, SS_STATE_ARGS},
      {"=PAYMT(0.1,2,100)", -57.61904761904763, N},
      {"=PAYMT(0,2,100)", 0, SS_STATE_NUM},
      {"=PAYMT(0.1,2,100,\"x\")", 0, SS_STATE_TYPE},
      {"=IPAYMT(0.1,1,2,100)", -10, N},
      {"=PPAYMT(0.1,1,2,100)", -47.61904761904763, N},
      {"=IPAYMT(0.1,1,2,100)+PPAYMT(0.1,1,2,100)-PAYMT(0.1,2,100)", 0, N},
      // payments at the start of a period: nothing has accrued before the first one
      {"=IPAYMT(0.1,1,2,100,0,1)", 0, N},
      {"=IPAYMT(0.1,2,2,100,0,1)", -4.761904761904759, N},
      {"=IPAYMT(0.1,2,2,100,0,1)+PPAYMT(0.1,2,2,100,0,1)-PAYMT(0.1,2,100,0,1)", 0, N},
      {"=PPAYMT(0.1,1,2,100,0,2)", 0, SS_STATE_NUM},
      // an empty optional argument means 0
      {"=PVAL(0.1,10,100,,1)", -675.9023816275154, N},
      {"=IPAYMT(0.1,2,2,100,,1)", -4.761904761904759, N},
  });
}

TEST(Finance, ArgumentKindsAndCounts) {
  checkFormulas({{"A1", "abc"}}, {
      {"=PV(\"x\",0.1,10)", 0, SS_STATE_TYPE},
      {"=PV(1,2)", 0, SS_STATE_ARGS},
      {"=PV(1,2,3,4)", 0, SS_STATE_ARGS},
      {"=PV(A1..A2,0.1,10)", 0, SS_STATE_TYPE},
      {"=PAYMT(0.1,2)", 0, SS_STATE_TYPE},     // the third argument is 10 even when missing
      {"=SLN(\"x\",1,2)", 0, SS_STATE_ERROR},  // RATE .. VDB keep the argument's kind
      {"=SLN(1,2)", 0, SS_STATE_ARGS},
      {"=IPAYMT(0.1,1,2,100,\"x\")", 0, SS_STATE_ERROR},
      {"=PVAL(0.1,10,100,0,\"x\")", 0, SS_STATE_TYPE},
      {"=VDB(1000,100,5,0,1,,1)", 0, SS_STATE_TYPE},   // the factor may be left out, not empty
      // an error operand keeps its state where the rule keeps it
      {"=PV(NA(),0.1,10)", 0, SS_STATE_NA},
      {"=NPV(0.1,100,NA())", 0, SS_STATE_NA},
      {"=IRR(NA(),A1..A2)", 0, SS_STATE_NA},
      {"=SLN(NA(),1,2)", 0, SS_STATE_NA},
      {"=PAYMT(0.1,2,NA())", 0, SS_STATE_TYPE},
  });
}

TEST(Finance, CashFlows) {
  checkFormulas({{"A1", "100"}, {"A3", "100"},
                 {"B1", "-100"}, {"B2", "50"}, {"B3", "50"}, {"B4", "20"}, {"C1", "text"},
                 {"D1", "1"}, {"D2", "2"},
                 // the same flows two columns wide and in one column, in column order
                 {"E1", "-100"}, {"E2", "60"}, {"F1", "70"}, {"F2", "-10"},
                 {"G1", "-100"}, {"G2", "60"}, {"G3", "70"}, {"G4", "-10"}},
                {
                    // the empty A2 is a zero flow that takes its period
                    {"=NPV(0.1,A1..A3)", 166.04057099924864, N},
                    {"=NPV(0.1,A1,A3)", 100 / 1.1 + 100 / 1.21, N},
                    {"=NPV(0.1,A1..A3,C1)", 0, SS_STATE_TYPE},
                    {"=IRR(0.1,B1..B4)", 0.11163515742909935, N},
                    {"=IRR(0,B1..B4)", 0.11163515742909935, N},
                    {"=IRR(2,B1..C4)", 0.11163515742909935, N},   // the text is skipped
                    {"=IRR(0.1,D1..D2)", 0, SS_STATE_NUM},
                    {"=IRR(0.1,5)", 0, SS_STATE_TYPE},
                    {"=MIRR(0.1,0.12,B1..B4)", 0.11526916089024608, N},
                    {"=MIRR(0.1,0.12,D1..D2)", 0, SS_STATE_NUM},
                    // IRR reads down each column, not across each row
                    {"=IRR(0.1,E1..F2)-IRR(0.1,G1..G4)", 0, N},
                    {"=IRR(0.1,G1..G4)", 0.13792652660655, N},   // across each row it would be 0.14707
                    // arrays are expanded into their elements like ranges
                    {"=NPV(0.1,{100,100;100,100})", 316.9865446349293, N},
                    {"=MIRR(0.1,0.12,-100,{50,50,20})", 0.11526916089024608, N},
                    {"=NPV(0.1,{100,\"x\"})", 0, SS_STATE_TYPE},
                });
}

TEST(Finance, RatesAndTerms) {
  checkFormulas({}, {
      {"=RATE(100,0,5)", 0, SS_STATE_DIVZERO},
      {"=RATE(200,100,5)", 0.1486983549970351, N},
      {"=NPER(0.1,-100,600)", 9.61377613341336, N},
      {"=TERM(100,0.1,1000)", 7.272540897341713, N},
      {"=TERM(0,0.1,1000)", 0, SS_STATE_DIVZERO},
      {"=TERM(100,-1,1000)", 0, SS_STATE_NUM},
      {"=CTERM(0,200,100)", 0, SS_STATE_NUM},
      {"=CTERM(0.1,200,100)", 7.272540897341713, N},
      {"=CTERM(0.1,200,0)", 0, SS_STATE_DIVZERO},
      {"=NPER(0,-100,600)", 0, SS_STATE_ERROR},   // invalid arithmetic, no NaN in the cell
      {"=IRATE(10,-100,600,0,0,0)", 0, SS_STATE_ERROR},   // a guess of 0 divides by zero
  });
  EXPECT_NEAR([] {
    double r = 0;
    EXPECT_EQ(ssIRATE(nullptr, 10, -100, 600, 0, 0, 0.1, &r), ARG_OK);
    return r;
  }(), 0.10557981604988848, 1e-7);
  double r;
  // A rate beyond 10 is refused as a failed search.
  EXPECT_EQ(ssIRATE(nullptr, 1, 0, 1, -20, 0, 0.1, &r), ARG_NUMERR);
}

TEST(Finance, Depreciation) {
  checkFormulas({}, {
      {"=SLN(1000,100,5)", 180, N},
      {"=SLN(1000,100,0)", 0, SS_STATE_DIVZERO},
      {"=SYD(1000,100,5,1)", 300, N},
      {"=SYD(1000,100,5,6)", 0, SS_STATE_NUM},
      {"=DDB(1000,100,5,1)", 400, N},
      {"=DDB(1000,100,5,2)", 240, N},
      {"=DDB(1000,500,5,2)", 100, N},   // the period in which the salvage is reached
      {"=DDB(1000,500,5,3)", 0, N},
      {"=DDB(1000,100,5,1,3)", 600, N},
      {"=DDB(1000,100,0,1)", 0, SS_STATE_DIVZERO},
      {"=DDB(1000,100,5,6)", 0, SS_STATE_NUM},
      {"=VDB(1000,100,5,0,1)", 400, N},
      {"=VDB(1000,100,5,1,2)", 240, N},
      {"=VDB(1000,100,5,2,1)", 0, SS_STATE_NUM},
      {"=VDB(1000,100,5,0,0)", 0, N},
      {"=VDB(1000,100,5,0,5)", 900, N},
      {"=VDB(1000,100,5,1,5.5)", 500, N},   // the end is held at the life
      {"=DDB(1000,100,5,1,5)", 0, SS_STATE_ERROR},   // a rate of 1: invalid arithmetic
      // from the start of the life the half period counts, so more than the four
      // whole periods (870.4) and up to cost less salvage
      {"=VDB(1000,100,5,0,4.5)", 896.32, N},
      {"=VDB(1000,100,5.5,0,5.5)", 900, N},
      // from a later start the book value is never taken below the salvage: after
      // the first period 600 is left of 1000, 100 above the salvage
      {"=VDB(1000,500,5,1,3)", 100, N},
      {"=VDB(1000,500,5,3,5)", 0, N},
      // a life walked period by period is bounded; a short span of it is not
      {"=VDB(1000,100,1e8,0,1e8,2,1)", 0, SS_STATE_NUM},
      {"=VDB(1000,100,1e8,0,1)", 2e-05, N},
  });
  // Each whole period of VDB matches DDB until straight line takes over.
  for (int p = 1; p <= 2; ++p) {
    double v = 0;
    int16_t st = ARG_OK;
    ASSERT_EQ(ssVDB(nullptr, 1000, 100, 5, p - 1, p, 2, true, &v), ARG_OK);
    EXPECT_DOUBLE_EQ(v, FindDDB(nullptr, 1000, 100, 5, p, 2, &st));
  }
}

// Array flows and part periods beside Gnumeric, in the same run. They differ by
// design where a part period starts or ends the span (here the periods are counted
// from the end of the first part period: VDB(1000,100,5,0.5,1) is 160 here, the
// declining amount on the book value after half a period, taken for half a period,
// and 200 there; VDB(1000,100,5,0,4.5) is 896.32 here and 885.2 there) and where the
// rate is 1 (DDB(1000,100,5,1,5) is invalid arithmetic here, 900 there).
TEST(Finance, AgreesWithGnumeric) {
  if (!GnumericAvailable()) GTEST_SKIP() << "ssconvert is not installed";
  const Pair kCases[] = {
      {"=NPV(0.1,{100,100;100,100})", nullptr},
      {"=MIRR(0.1,0.12,-100,{50,50,20})", "=MIRR({-100,50,50,20},0.1,0.12)"},
      {"=VDB(1000,100,5.5,0,5.5)", nullptr},
      {"=VDB(1000,100,5,1.5,2.5)", nullptr},
      {"=VDB(1000,100,5,2,3,1)", nullptr},
      {"=VDB(1000,100,10,3,7,1.5)", nullptr},
      {"=VDB(1000,500,5,1,3)", nullptr},
      {"=VDB(1000,500,5,1,3,2,1)", "=VDB(1000,500,5,1,3,2,TRUE)"},
      {"=VDB(1000,600,5,2,4)", nullptr},
      {"=VDB(1000,700,5,1,2)", nullptr},
      {"=VDB(2400,1500,10,1,5,1.5)", nullptr},
      {"=DDB(1000,100,5,2.5)", nullptr},
      {"=SYD(1000,100,5,2.5)", nullptr},
  };
  SideBySide sb;
  int row = 0;
  for (const Pair& c : kCases) ASSERT_NE(sb.formula(row++, 0, c.ours, c.theirs), 0u) << c.ours;
  GnumericResult g = sb.run();
  ASSERT_TRUE(g.ok) << g.error;
  for (int r = 0; r < row; ++r) ExpectSameValue(sb.s, g, r, 0, kCases[r].ours, 1e-9);
}

}  // namespace
