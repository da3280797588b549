// Curve fitting over real formulas: each fit is entered as an array formula over a
// block of cells and the block is read back.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "bifit.h"
#include "formtable.h"

namespace {

constexpr double NA = NAN;          // an N/A element of the result
constexpr double BLANK = INFINITY;  // an element left empty

// The fixture cells of one test; every fit is entered into a fresh sheet holding them,
// as an array formula over a block of cells from Z1 (column 25).
struct FitSheet {
  std::vector<std::pair<std::string, std::string>> cells;
  void put(const std::string& at, const std::string& entry) { cells.emplace_back(at, entry); }

  void expect(const char* formula, const std::vector<std::vector<double>>& want) {
    int rows = int(want.size()), cols = int(want[0].size());
    EvalSheet s;
    for (const auto& [at, entry] : cells) s.put(at.c_str(), entry.c_str());
    s.ctx->arrayEntry = 1;
    s.ctx->arraySel = Rng{0, rows - 1, 25, 0, int16_t(25 + cols - 1), 0};
    s.put("Z1", formula);
    s.ctx->arrayEntry = 0;
    s.recalc();
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        std::string what = std::string(formula) + " [" + std::to_string(r) + "," + std::to_string(c) + "]";
        const CellObj* cell = CellPtr(s.ctx, GetCell(s.ctx, 25 + c, r, 0));
        int kind = cell ? cell->kind : -1;
        double w = want[size_t(r)][size_t(c)];
        // The formula's own cell holds a result state, the others plain values.
        if (std::isinf(w)) {
          EXPECT_TRUE(kind == -1 || kind == SS_KIND_BLANK) << what << " kind " << kind;
        } else if (std::isnan(w)) {
          EXPECT_TRUE(kind == SS_STATE_NA || kind == SS_KIND_NA) << what << " kind " << kind;
        } else {
          EXPECT_TRUE(kind == 100 || kind == SS_KIND_NUMBER) << what << " kind " << kind;
          if (cell) expectNear(cell->value, w, what);
        }
      }
  }
  void expectState(const char* formula, int state) {
    EvalSheet s;
    for (const auto& [at, entry] : cells) s.put(at.c_str(), entry.c_str());
    s.put("Z1", formula);
    s.recalc();
    EXPECT_EQ(s.kind("Z1"), state) << formula;
  }
};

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

}  // namespace
