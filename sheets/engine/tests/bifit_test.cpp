// Curve fitting over real formulas: each fit is entered as an array formula over a
// block of cells and the block is read back.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "arrayblock.h"
#include "bifit.h"

namespace {

constexpr double NA = kBlockNA;
constexpr double BLANK = kBlockEmpty;
using FitSheet = ArrayBlockSheet;

TEST(CurveFit, LinearCoefficientsAndStatistics) {
  FitSheet s;
  for (auto [at, v] : {std::pair{"A1", "3"}, {"A2", "5"}, {"A3", "7"}, {"B1", "1"}, {"B2", "3"},
                       {"B3", "2"}, {"B4", "5"}, {"C1", "1"}, {"C2", "2"}, {"C3", "3"}, {"C4", "4"}})
    s.put(at, v);
  // Without x the observations are numbered 1, 2, 3.
  s.expect("=LINEARFIT(A1..A3)", {{2, 1, NA}});
  s.expect("=LINEARFIT(A1..A3,C1..C3)", {{2, 1, NA}});
  // Through the origin: the constant is 0 and has no standard error.
  const double slope = 34.0 / 14, ssresid = 83 - 34.0 * slope, c = ssresid / 2;
  s.expect("=LINEARFIT(A1..A3,C1..C3,0,1)", {{slope, 0, NA},
                                             {std::sqrt(c / 14), NA, NA},
                                             {1 - ssresid / 8, std::sqrt(c), NA},
                                             {(8 - ssresid) / 1 / c, 2, NA},
                                             {8 - ssresid, ssresid, NA}});
  s.expect("=LINEARFIT(B1..B4,C1..C4,1,1)", {{1.1, 0, NA},
                                             {0.5196152422706631, 1.4230249470757708, NA},
                                             {0.6914285714285715, 1.161895003862225, NA},
                                             {2.2407407407407414, 2, NA},
                                             {6.050000000000001, 2.6999999999999997, NA}});
}

TEST(CurveFit, SeveralVariablesAndRows) {
  FitSheet s;
  // y = 1 + 2 x1 + 3 x2 exactly, observations in rows; then the same laid out in columns.
  const double x1[] = {1, 2, 3, 4, 5}, x2[] = {2, 1, 4, 3, 7};
  for (int i = 0; i < 5; ++i) {
    std::string r = std::to_string(i + 1);
    s.put(("A" + r).c_str(), std::to_string(1 + 2 * x1[i] + 3 * x2[i]).c_str());
    s.put(("B" + r).c_str(), std::to_string(x1[i]).c_str());
    s.put(("C" + r).c_str(), std::to_string(x2[i]).c_str());
    char col[2] = {char('E' + i), 0};
    s.put((std::string(col) + "1").c_str(), std::to_string(1 + 2 * x1[i] + 3 * x2[i]).c_str());
    s.put((std::string(col) + "2").c_str(), std::to_string(x1[i]).c_str());
    s.put((std::string(col) + "3").c_str(), std::to_string(x2[i]).c_str());
  }
  s.expect("=LINEARFIT(A1..A5,B1..C5)", {{3, 2, 1, NA}});
  s.expect("=LINEARFIT(E1..I1,E2..I3)", {{3, 2, 1, NA}});
  s.expect("=TREND(A1..A5,B1..C5)", {{1 + 2 + 6}, {1 + 4 + 3}, {1 + 6 + 12}, {1 + 8 + 9}, {1 + 10 + 21}});
}

TEST(CurveFit, ExponentialFitsAndPredictions) {
  FitSheet s;
  for (auto [at, v] : {std::pair{"A1", "2"}, {"A2", "4"}, {"A3", "8"}, {"B1", "0"}, {"B2", "4"},
                       {"B3", "8"}, {"C1", "4"}, {"C2", "5"}, {"C3", "6"}, {"C4", "7"}})
    s.put(at, v);
  s.expect("=LOGFIT(A1..A3)", {{2, 1, NA}});
  s.expect("=LOGFIT(A1..A3,,0)", {{2, 1, NA}});   // a suppressed constant shows as 1
  s.expect("=TREND(A1..A3)", {{5.0 / 3}, {14.0 / 3}, {23.0 / 3}});
  s.expect("=GROWTH(A1..A3)", {{2}, {4}, {8}});
  // More new observations than y has cells: the extra predictions are dropped.
  s.expect("=GROWTH(A1..A3,,C1..C4)", {{16}, {32}, {64}});
  s.expect("=GROWTH(A1..A3,,C4)", {{128}, {BLANK}, {BLANK}});   // unfilled stays empty
}

// A two-dimensional y pairs its cells with x's in the same reading order, for the fit
// and for the predictions.
TEST(CurveFit, TwoDimensionalY) {
  FitSheet s;
  for (auto [at, v] : {std::pair{"P1", "3"}, {"Q1", "5"}, {"P2", "7"}, {"Q2", "9"}, {"R1", "1"}, {"S1", "2"},
                       {"R2", "3"}, {"S2", "4"}, {"R4", "5"}, {"S4", "6"}})
    s.put(at, v);
  s.expect("=LINEARFIT(P1..Q2,R1..S2)", {{2, 1, NA}});
  s.expect("=TREND(P1..Q2,R1..S2)", {{3, 5}, {7, 9}});
  s.expect("=TREND(P1..Q2,R1..S2,R4..S4)", {{11, 13}, {BLANK, BLANK}});
  s.expectState("=LINEARFIT(P1..Q2,R1..T2)", SS_STATE_FAIL);
  s.expectState("=TREND(P1..Q2,R1..S2,R4..R5)", SS_STATE_FAIL);   // one column against two
}

TEST(CurveFit, Failures) {
  FitSheet s;
  for (auto [at, v] : {std::pair{"A1", "1"}, {"A2", "3"}, {"A3", "2"}, {"A4", "6"}, {"A5", "4"},
                       {"B1", "1"}, {"B2", "2"}, {"B3", "3"}, {"B4", "4"}, {"C1", "1"}, {"C2", "2"},
                       {"C3", "3"}, {"C4", "4"}, {"C5", "5"}, {"D1", "1"}, {"D2", "2"}, {"D3", "3"},
                       {"D4", "4"}, {"D5", "5"}, {"E2", "-1"}, {"F2", "x"}})
    s.put(at, v);
  s.expectState("=LOGFIT(E1..E3)", SS_STATE_NUM);      // ln of 0 and of a negative
  s.expectState("=GROWTH(E1..E3)", SS_STATE_NUM);
  s.expectState("=LINEARFIT(A1..A5,B1..B4)", SS_STATE_FAIL);
  s.expectState("=LINEARFIT(A1..A5,C1..D5)", SS_STATE_DIVZERO);   // identical columns
  s.expectState("=LINEARFIT(F1..F3)", SS_STATE_NUM);   // a text y
  s.expectState("=LINEARFIT(A1..A5,C1..C5,1,1,1)", SS_STATE_ARGS);
  s.expectState("=LINEARFIT(A1..A5,C1..C5,\"x\")", SS_STATE_TYPE);
  s.expectState("=TREND(A1..A5,C1..C5,B1..C5)", SS_STATE_FAIL);
}

// How each argument's kind is taken, the limits, the y cells' own states, and
// results that would not be numbers. Z1 shows the first element of a result.
TEST(CurveFit, ArgumentKindsLimitsAndStates) {
  checkFormulas(
      {{"A1", "3"}, {"A2", "5"}, {"A3", "7"}, {"B1", "1"}, {"B2", "1"}, {"C1", "1"}, {"C2", "2"},
       {"C3", "3"}, {"I1", "100000"}, {"A5", "1e-300"}, {"A6", "1e300"}, {"L1", "=NA()"}, {"L5", "=1/0"},
       {"M1", "4"}, {"M3", "2"}, {"M4", "8"}},
      {
          {"=LINEARFIT(A1..A3,,1,B1..B2)", 2, 100},   // stats from a range: none, and no extra argument
          {"=LINEARFIT(A1..A3,,,0)", 2, 100},          // empty arguments are left out
          {"=LINEARFIT(A1..A3,C1..C3,1,1,1)", 0, SS_STATE_ARGS},
          {"=TREND(A1..A3,C1..C3,C1..C3,1,5)", 3, 100},   // a fifth argument is taken and ignored
          {"=TREND(A1..A3,C1..C3,C1..C3,1,5,5)", 0, SS_STATE_ARGS},
          // An error that is no cell's (status 8) is no left-out argument.
          {"=LINEARFIT(A1..A3,OFFSET(A1,-1,0))", 0, SS_STATE_TYPE},
          {"=LINEARFIT(A1..A3,C1..C3,OFFSET(A1,-1,0))", 0, SS_STATE_TYPE},
          {"=TREND(A1..A3,C1..C3,OFFSET(A1,-1,0))", 0, SS_STATE_TYPE},
          {"=LINEARFIT(A1..A3,{1,2,3})", 0, SS_STATE_TYPE},   // an array is no range
          {"=LINEARFIT(A1..A3*2)", 0, SS_STATE_TYPE},         // nor is an expression's array
          {"=LINEARFIT(A1..A3,C1..C3,C1..C2)", 0, SS_STATE_TYPE},
          {"=LINEARFIT(L1..L3)", 0, SS_STATE_NA},      // a y cell's own state
          {"=LINEARFIT(L4..L6)", 0, SS_STATE_ERROR},
          {"=LINEARFIT(M1..M4)", 1.4, 100},            // the empty M2 is 0, not left out
          {"=GROWTH(A1..A3,C1..C3,I1)", 0, SS_STATE_NUM},   // e to the prediction overflows
          {"=LOGFIT(A5..A6)", 0, SS_STATE_NUM},        // e to the slope overflows
          {"=INDEX(LINEARFIT(J1..J32000),0,0)", 0, 100},
          {"=LINEARFIT(J1..J32001)", 0, SS_STATE_NUM},   // more than 32000 observations
          // 255 x columns are 256 coefficients (singular here), 256 columns too many.
          {"=LINEARFIT(J3..J4,K3..JE4)", 0, SS_STATE_DIVZERO},
          {"=LINEARFIT(J3..J4,K3..JF4)", 0, SS_STATE_FAIL},
      });
}

// The fits beside Gnumeric's LINEST, LOGEST, TREND and GROWTH: new x values, a
// suppressed constant, and y as a row with its x variables down the rows.
TEST(CurveFit, AgreesWithGnumeric) {
  if (!GnumericAvailable()) GTEST_SKIP() << "ssconvert is not installed";
  SideBySide b;
  const char* y[] = {"3.1", "4.9", "7.2", "8.8", "11.3", "12.7"};
  const char* x1[] = {"1", "2", "3", "4", "5", "6"};
  const char* x2[] = {"0.5", "0.1", "0.9", "0.4", "1.3", "0.7"};
  const char* nx[][2] = {{"7", "0.2"}, {"8", "1.1"}, {"2.5", "0.6"}};
  for (int i = 0; i < 6; ++i) {
    b.input(i, 0, y[i]), b.input(i, 1, x1[i]), b.input(i, 2, x2[i]);       // A, B, C: columns
    b.input(0, 8 + i, y[i]), b.input(1, 8 + i, x1[i]), b.input(2, 8 + i, x2[i]);  // I1:N3: rows
  }
  for (int i = 0; i < 3; ++i) b.input(i, 4, nx[i][0]), b.input(i, 5, nx[i][1]);   // E1:F3

  CompareBlocksWithGnumeric(
      b,
      {
          {"=TREND(A1..A6,B1..C6,E1..F3)", "TREND(A1:A6,B1:C6,E1:F3)", 3, 1, 6, 1},
          {"=TREND(A1..A6,B1..C6,E1..F3,0)", "TREND(A1:A6,B1:C6,E1:F3,FALSE)", 3, 1, 6, 1},
          {"=GROWTH(A1..A6,B1..B6,E1..E3)", "GROWTH(A1:A6,B1:B6,E1:E3)", 3, 1, 6, 1},
          {"=LINEARFIT(I1..N1,I2..N3,1,1)", "LINEST(I1:N1,I2:N3,TRUE,TRUE)", 5, 3, 5, 4},
          {"=LOGFIT(I1..N1,I2..N3)", "LOGEST(I1:N1,I2:N3)", 1, 3, 1, 4},
          {"=TREND(I1..N1,I2..N3,I2..K3)", "TREND(I1:N1,I2:N3,I2:K3)", 1, 3, 1, 6},
          // Gnumeric gives GROWTH of a row as a column.
          {"=GROWTH(I1..N1,I2..N2,I2..K2)", "TRANSPOSE(GROWTH(I1:N1,I2:N2,I2:K2))", 1, 3, 1, 6},
      },
      15,   // from P
      // F (row 3, column 0 of the statistics) differs by design: see BuiltinCompare.
      [](const GnumericBlock& k, int r, int c) { return k.rows == 5 && r == 3 && c == 0; });
}

}  // namespace
