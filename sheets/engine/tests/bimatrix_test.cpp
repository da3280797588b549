// The matrix built-ins over real formulas: determinants, inverses, products and
// transposes as values or array formulas over blocks of cells, their failures as
// cell states, and the same matrices recalculated by Gnumeric in the same run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "arrayblock.h"

namespace {

constexpr int NUM = 100;

// A 2x3 block of numbers in A1..C2; square blocks holding an empty cell (A4..B5), a
// text (A7..B8) and an N/A (A10..B11); a text, an N/A, an empty cell and an error in
// D1..E2; a second sheet's 2x2 block behind A1..B2.
const std::vector<std::pair<const char*, const char*>> kFixture = {
    {"A1", "1"},    {"B1", "2"},   {"C1", "5"},   {"A2", "3"},      {"B2", "4"},   {"C2", "6"},
    {"A4", "1"},    {"A5", "2"},   {"B5", "3"},   {"A7", "1"},      {"B7", "t"},   {"A8", "2"},
    {"B8", "3"},    {"A10", "1"},  {"B10", "=NA()"}, {"A11", "2"},  {"B11", "3"},  {"D1", "x"},
    {"E1", "=NA()"}, {"E2", "=1/0"}, {"B:A1", "10"}, {"B:B1", "20"}, {"B:A2", "30"}, {"B:B2", "40"},
};

TEST(MatrixBuiltins, ValuesAndStates) {
  checkFormulas(kFixture, {
      {"=MDETERM(A1..B2)", -2, NUM},
      {"=MDETERM({1,2;2,4})", 0, NUM},               // singular: 0, and success
      {"=MDETERM({2,0,1;1,3,2;1,1,2})", 6, NUM},
      {"=MDETERM({0,2,1;1,1,0;3,0,2})", -7, NUM},     // the first pivot needs a row exchange
      {"=MDETERM({1})", 0, SS_STATE_ERROR},           // 1x1 is no matrix here
      {"=MDETERM(A1..C2)", 0, SS_STATE_ERROR},        // not square
      {"=MDETERM(A4..B5)", 0, SS_STATE_ERROR},        // an empty element
      {"=MDETERM(A7..B8)", 0, SS_STATE_ERROR},        // a text element
      {"=MDETERM(A10..B11)", 0, SS_STATE_NA},         // an element's own state
      {"=MDETERM(A1)", 0, SS_STATE_TYPE},             // a number, not a range
      {"=MDETERM(A1..A1)", 0, SS_STATE_ERROR},        // a one-cell range is a 1x1 matrix
      {"=MDETERM(\"x\")", 0, SS_STATE_TYPE},
      {"=MDETERM(E1)", 0, SS_STATE_TYPE},             // any argument status but 4 becomes 10
      {"=MDETERM()", 0, SS_STATE_ARGS},
      {"=MDETERM(A1..B2, 1)", 0, SS_STATE_ARGS},
      {"=MDETERM({1e200,0;0,1e200})", 0, SS_STATE_NUM},   // the product overflows
      {"=MINVERSE({1,2;2,4})", 0, SS_STATE_NUM},
      {"=MINVERSE(A4..B5)", 0, SS_STATE_ERROR},
      {"=MINVERSE({1;2})", 0, SS_STATE_ERROR},
      {"=MINVERSE({1e-320,0;0,1e-320})", 0, SS_STATE_NUM},  // the inverse overflows
      {"=MMULT(A1..C2, A1..C2)", 0, SS_STATE_TYPE},   // 3 columns against 2 rows
      {"=MMULT(A1..B2)", 0, SS_STATE_ARGS},
      {"=MMULT(A1..B2, A1..B2, A1..B2)", 0, SS_STATE_ARGS},   // no product shown for it
      {"=MINVERSE(A1..B2, 1)", 0, SS_STATE_ARGS},
      {"=MMULT(D1, A1..B2)", 0, SS_STATE_TYPE},       // a text is the wrong kind
      {"=MMULT(A1..B2, \"x\")", 0, SS_STATE_TYPE},
      {"=MMULT(E1, A1..B2)", 0, SS_STATE_NA},         // an error operand passes on
      {"=MMULT(A4..B5, A1..B2)", 0, SS_STATE_ERROR},
      {"=MMULT(A1..B2, A7..B8)", 0, SS_STATE_ERROR},
      {"=MMULT({1e200}, {1e200})", 0, SS_STATE_NUM},
      {"=SUM(MMULT(A1, B1))", 2, NUM},                // two numbers are 1x1 matrices
      {"=TRANSPOSE(5)", 0, SS_STATE_ERROR},
      {"=TRANSPOSE(\"x\")", 0, SS_STATE_ERROR},
      {"=TRANSPOSE(A1..B2, 4)", 0, SS_STATE_ERROR},
      {"=TRANSPOSE(A1..B2, 0.5)", 0, SS_STATE_ERROR},  // truncated to 0
      {"=TRANSPOSE(A1..B2, -1)", 0, SS_STATE_ERROR},
      {"=TRANSPOSE(A1..B2, \"x\")", 0, SS_STATE_ERROR},
      {"=TRANSPOSE(A1..B2, 1, 1)", 0, SS_STATE_ARGS},
      // INDEX takes column, row and sheet from 0. Type 3.9 is type 3 (planes and
      // columns): result[c][r][p] = input[p][r][c].
      {"=INDEX(TRANSPOSE(A1..B2, 3.9), 0, 1, 1)", 4, NUM},
      // Over two sheets: type 1 exchanges rows and columns in each plane, type 2
      // planes and rows, type 3 planes and columns.
      {"=INDEX(TRANSPOSE(A:A1..B:B2), 1, 0, 1)", 30, NUM},
      {"=INDEX(TRANSPOSE(A:A1..B:B2, 2), 0, 1, 1)", 30, NUM},
      {"=INDEX(TRANSPOSE(A:A1..B:B2, 3), 1, 0, 1)", 20, NUM},
      {"=SUM(TRANSPOSE(A:A1..B:B2, 2))", 110, NUM},
  });
}

TEST(MatrixBuiltins, ArrayResultsFillTheirBlock) {
  ArrayBlockSheet s;
  for (const auto& [at, entry] : kFixture) s.put(at, entry);
  s.expect("=MINVERSE({4,7;2,6})", {{0.6, -0.7}, {-0.2, 0.4}});
  s.expect("=MMULT(2, A1..C1)", {{2, 4, 10}});
  s.expect("=MMULT(A1..C2, {1,0;0,1;1,1})", {{6, 7}, {9, 10}});
  s.expect("=MMULT(A1..B2, {1;1})", {{3}, {7}});
  s.expect("=TRANSPOSE(A1..C2)", {{1, 3}, {2, 4}, {5, 6}});
  s.expect("=TRANSPOSE({1,2,3})", {{1}, {2}, {3}});   // one level: one plane of 3 rows
  s.expect("=TRANSPOSE(A4..B5)", {{1, 2}, {0, 3}});   // the empty cell gives 0
}

// A range's texts stay texts, an N/A cell gives N/A and any other error cell ERROR.
TEST(MatrixBuiltins, TransposeKeepsTextsAndErrors) {
  ArrayBlockSheet b;
  for (const auto& [at, entry] : kFixture) b.put(at, entry);
  b.withBlock("=TRANSPOSE(D1..E2)", 2, 2, [](EvalSheet& s) {
    EXPECT_EQ(s.kind("Z1"), 101);
    EXPECT_EQ(s.text("Z1"), "x");
    EXPECT_EQ(s.kind("AA1"), SS_KIND_NUMBER);   // D2, empty
    EXPECT_EQ(s.num("AA1"), 0);
    EXPECT_EQ(s.kind("Z2"), SS_KIND_NA);        // E1
    EXPECT_EQ(s.kind("AA2"), SS_KIND_ERROR);    // E2, a division by zero
  });
}

// Every element of each result beside Gnumeric's INDEX of the same function.
TEST(MatrixBuiltins, AgreeWithGnumeric) {
  if (!GnumericAvailable()) GTEST_SKIP() << "ssconvert is not installed";
  SideBySide b;
  // A1:C3 needs row exchanges; E1:F3 a 3x2; A5:D8 a 4x4.
  const double m3[3][3] = {{0, 2, 1}, {1, 1, 0}, {3, 0, 2}};
  const double r32[3][2] = {{1.5, -2}, {0.25, 4}, {3, 7}};
  const double m4[4][4] = {{2, -1, 0, 3}, {1, 5, 2, -2}, {0, 3, 7, 1}, {4, 0, -3, 6}};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) b.input(r, c, std::to_string(m3[r][c]));
    for (int c = 0; c < 2; ++c) b.input(r, 4 + c, std::to_string(r32[r][c]));
  }
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) b.input(4 + r, c, std::to_string(m4[r][c]));

  CompareBlocksWithGnumeric(b, {
      {"=MINVERSE(A1..C3)", "MINVERSE(A1:C3)", 3, 3, 3, 3},
      {"=MINVERSE(A5..D8)", "MINVERSE(A5:D8)", 4, 4, 4, 4},
      {"=MMULT(A1..C3, E1..F3)", "MMULT(A1:C3,E1:F3)", 3, 2, 3, 2},
      {"=TRANSPOSE(E1..F3)", "TRANSPOSE(E1:F3)", 2, 3, 2, 3},
      {"=MDETERM(A5..D8)", "MDETERM(A5:D8)", 1, 1, 1, 1},
      {"=MDETERM(A1..C3)", "MDETERM(A1:C3)", 1, 1, 1, 1},
  }, 7);   // from H
}

}  // namespace
