// The financial built-ins over real formulas, and the depreciation and rate cores.
#include <gtest/gtest.h>

#include "bifinance.h"
#include "callframe.h"
#include "formtable.h"

namespace {

constexpr int N = 100;   // a number result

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
  });
}

TEST(Finance, CashFlows) {
  checkFormulas({{"A1", "100"}, {"A3", "100"},
                 {"B1", "-100"}, {"B2", "50"}, {"B3", "50"}, {"B4", "20"}, {"C1", "text"},
                 {"D1", "1"}, {"D2", "2"}},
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
  });
  // Each whole period of VDB matches DDB until straight line takes over.
  for (int p = 1; p <= 2; ++p) {
    double v = 0;
    int16_t st = ARG_OK;
    ASSERT_EQ(ssVDB(nullptr, 1000, 100, 5, p - 1, p, 2, true, &v), ARG_OK);
    EXPECT_DOUBLE_EQ(v, FindDDB(nullptr, 1000, 100, 5, p, 2, &st));
  }
}

}  // namespace
