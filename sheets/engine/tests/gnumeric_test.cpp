// A corpus of operators and references computed here and, in the same run, by
// Gnumeric's ssconvert --recalc: the same values to 1e-12 relative where the two
// systems define the operation alike; the cases that differ by design are listed with
// this engine's rule and checked on both sides.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "funcs.h"
#include "names.h"
#include "refparse.h"
#include "sidebyside.h"

namespace {

// Inputs in A1:A6 (numbers) and B1:B2 (texts); the formulas go in column D downward.
const GnumericCell kInputs[] = {
    {0, 0, "3"}, {1, 0, "-2.5"}, {2, 0, "1e-7"}, {3, 0, "123456.789"}, {4, 0, "7"}, {5, 0, "0.1"},
    {0, 1, "abc"}, {1, 1, "xyz"},
};

struct Formula {
  const char* ours;
  const char* theirs;   // null: the same text
};

// Operations both systems define alike.
const Formula kAlike[] = {
    // Implicit intersection with the formula's row: these two stay in rows 1 and 2.
    {"=A1..A6", "=A1:A6"},
    {"=A1*A1..A6", "=A1*A1:A6"},
    {"=A1+A2", nullptr},
    {"=A1-A2*A3", nullptr},
    {"=(A1-A2)/A5", nullptr},
    {"=A4/A5", nullptr},
    {"=A1^A2", nullptr},
    {"=A5^0.5", nullptr},
    {"=2^-3", nullptr},
    {"=A4*A4*A4", nullptr},
    {"=A3/A4", nullptr},
    {"=-A1+A2", nullptr},
    {"=A1*(A2+A5)/(A4-A1)", nullptr},
    {"=A6*3", nullptr},
    {"=1/A5", nullptr},
    {"=A1>A2", nullptr},
    {"=A1<=A5", nullptr},
    {"=A1<>A1", nullptr},
    {"=A1=3", nullptr},
    {"=A4>=A4", nullptr},
    {"=1<\"a\"", nullptr},
    {"=A1>A2#AND#A5>A1", "=AND(A1>A2,A5>A1)"},
    {"=A1<A2#OR#A5<A1", "=OR(A1<A2,A5<A1)"},
    {"=#NOT#A1", "=NOT(A1)"},
    {"=A1<A2#XOR#A5>A1", "=XOR(A1<A2,A5>A1)"},
    {"=B1&B2", nullptr},
    {"=\"n=\"&B1", nullptr},
    {"=(A4+A3)*1e10", nullptr},
    {"=A4/7/7/7/7", nullptr},
    // Here + and - give 0 for operands equal to 15 digits; Gnumeric computes in a wider
    // type and gets 0 too.
    {"=0.1+0.2-0.3", nullptr},
    {"=$A$1*A$2-$A3", nullptr},
    {"=((A1+A2)*(A4-A5))/(A6+A3)", nullptr},
    {"=A4^2/A5^3", nullptr},
    {"=-A2^2", nullptr},   // negation before the power in both
    {"=A1*-A2", nullptr},
    {"=1e-300*1e-10", nullptr},
};

class GnumericCompare : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!GnumericAvailable()) GTEST_SKIP() << "ssconvert is not installed";
    for (const GnumericCell& c : kInputs) both.input(c.row, c.col, c.entry);
  }
  SideBySide both;
  EvalSheet& s = both.s;
  const CellObj* ours(int row) { return both.ours(row, 3); }
};

TEST_F(GnumericCompare, OperatorsAndReferencesAgree) {
  int row = 0;
  for (const Formula& f : kAlike) ASSERT_NE(both.formula(row++, 3, f.ours, f.theirs), 0u) << f.ours;
  GnumericResult g = both.run();
  ASSERT_TRUE(g.ok) << g.error;
  for (int r = 0; r < row; ++r) ExpectSameValue(s, g, r, 3, kAlike[r].ours, 1e-12);
}

// A range of one cell is a range where the function takes one (a lookup's table,
// INDEX's and OFFSET's reference, the arguments of a function that takes arrays), as
// in Gnumeric, and the cell's value anywhere else. Each row names the built-in and
// the argument (from 0) it is of, or -1 for a place where the range is a value.
struct RangeArgument {
  int builtin, arg;
  const char* ours;
  const char* theirs;
};
const RangeArgument kOneCellRanges[] = {
    {BLT_HLOOKUP, 1, "=HLOOKUP(3,A1..A1,0)", "=HLOOKUP(3,A1:A1,1)"},
    // A name of one cell, and a reference result of one cell, are ranges there too.
    {BLT_XHLOOKUP, 1, "=XHLOOKUP(3,one,0,0)", "=HLOOKUP(3,$A$1:$A$1,1,0)"},
    {BLT_MATCH, 1, "=MATCH(7,OFFSET(A1..A1,4,0),0)", "=MATCH(7,OFFSET(A1:A1,4,0),0)"},
    {BLT_VLOOKUP, 1, "=VLOOKUP(7,A5..A5,0)", "=VLOOKUP(7,A5:A5,1)"},
    {BLT_XHLOOKUP, 1, "=XHLOOKUP(3,A1..A1,0,0)", "=HLOOKUP(3,A1:A1,1,0)"},
    {BLT_XVLOOKUP, 1, "=XVLOOKUP(\"abc\",B1..B1,0,0)", "=VLOOKUP(\"abc\",B1:B1,1,0)"},
    {BLT_MATCH, 1, "=MATCH(7,A5..A5,0)", "=MATCH(7,A5:A5,0)"},
    {BLT_LOOKUP, 1, "=LOOKUP(7,A5..A5)", "=LOOKUP(7,A5:A5)"},
    {BLT_LOOKUP, 2, "=LOOKUP(3,A1..A1,B2..B2)", "=LOOKUP(3,A1:A1,B2:B2)"},
    // Gnumeric reads A5:A5 as A5 and gives #REF! for INDEX of a cell; Excel's INDEX of
    // the one-cell range at its only row and column is that cell.
    {BLT_INDEX, 0, "=INDEX(A5..A5,0,0)", "=A5"},
    {BLT_OFFSET, 0, "=OFFSET(A1..A1,4,0)", "=OFFSET(A1:A1,4,0)"},
    {BLT_ROWS, 0, "=ROWS(A1..A1)", "=ROWS(A1:A1)"},
    {BLT_COLUMNS, 0, "=COLUMNS(B2..B2)", "=COLUMNS(B2:B2)"},
    {BLT_SUMPRODUCT, 0, "=SUMPRODUCT(A1..A1,A5..A5)", "=SUMPRODUCT(A1:A1,A5:A5)"},
    {BLT_SUMPRODUCT, 1, "=SUMPRODUCT(A1..A2,A5..A6)", "=SUMPRODUCT(A1:A2,A5:A6)"},
    {35, 0, "=MMULT(A1..A1,A5..A5)", "=MMULT(A1:A1,A5:A5)"},
    {151, 0, "=TRANSPOSE(A5..A5)", "=TRANSPOSE(A5:A5)"},
    // The range is the cell's value: alone, under an operator, as a value argument.
    {-1, -1, "=A5..A5", "=A5:A5"},
    {-1, -1, "=A1..A1*2", "=A1:A1*2"},
    {-1, -1, "=ABS(A2..A2)", "=ABS(A2:A2)"},
    {-1, -1, "=XHLOOKUP(A1..A1,A1..A2,1,0)", "=HLOOKUP(A1:A1,A1:A2,2,0)"},
    {-1, -1, "=SUM(A5..A5)+XLCOUNT(B1..B1)", "=SUM(A5:A5)+COUNT(B1:B1)"},
    {-1, -1, "=IF(A5..A5>1,B1..B1,B2..B2)", "=IF(A5:A5>1,B1:B1,B2:B2)"},
};

TEST_F(GnumericCompare, OneCellRangesAreRangesWhereAFunctionTakesOne) {
  // Every argument that takes a range has its row; a function that takes arrays is
  // taken at its first argument.
  for (int n = 0; n < SS_BUILTINS; ++n)
    for (int arg = 0; arg < 3; ++arg) {
      if (!BltTakesRangeAt(n, arg) || (BltTakesArrays(n) && arg > 0)) continue;
      // The fitting functions and SHAPER need more than one point or a shape, MDETERM
      // and MINVERSE refuse a matrix of one element.
      if (n == BLT_LINEARFIT || n == BLT_LOGFIT || n == BLT_TREND || n == BLT_GROWTH || n == 152 || n == 33 ||
          n == 34)
        continue;
      const bool listed = std::any_of(std::begin(kOneCellRanges), std::end(kOneCellRanges),
                                      [&](const RangeArgument& r) { return r.builtin == n && r.arg == arg; });
      EXPECT_TRUE(listed) << "built-in " << n << " argument " << arg;
    }
  // "one" names A1 here; Gnumeric is given the range itself.
  RRng one{};
  const Rng a1{0, 0, 0, 0, 0, 0};
  RngToRRng(s.ctx, &a1, &one);
  absolutifyRRng(s.ctx, &one);
  RedefName(s.ctx, NameGen(s.ctx, "one", 1), &one);
  int row = 0;
  for (const RangeArgument& f : kOneCellRanges) ASSERT_NE(both.formula(row++, 3, f.ours, f.theirs), 0u) << f.ours;
  GnumericResult g = both.run();
  ASSERT_TRUE(g.ok) << g.error;
  for (int r = 0; r < row; ++r) ExpectSameValue(s, g, r, 3, kOneCellRanges[r].ours, 1e-12);
}

// The cases where the two differ by design, with this engine's rule.
struct Difference {
  const char* ours;
  const char* theirs;
  int ourKind;            // 100 number, 101 text, or an error state
  double ourValue;
  const char* gnumeric;   // what Gnumeric exports
  const char* rule;
};

const Difference kDiffer[] = {
    // Texts compare byte by byte, case counting.
    {"=\"a\"<\"B\"", nullptr, 100, 0, "TRUE", "byte-wise text comparison"},
    {"=\"abc\"=\"ABC\"", nullptr, 100, 0, "TRUE", "texts compare with case"},
    // A text operand of arithmetic is an ERROR without type conversion.
    {"=B1+1", nullptr, 104, 0, "#VALUE!", "text operand: ERROR, explanation 37"},
    // Two texts add as 0 without type conversion.
    {"=B1+B2", nullptr, 100, 0, "#VALUE!", "two texts add as 0"},
    // Division by zero is ERR#DIV/0 (Gnumeric: #DIV/0!): the same case, other words.
    {"=A1/0", nullptr, 108, 0, "#DIV/0!", "ERR#DIV/0"},
    // Results beyond the double range: invalid arithmetic.
    {"=1e300*1e10", nullptr, 104, 0, nullptr, "overflow is invalid arithmetic (ERROR)"},
    // A number has no text without type conversion.
    {"=A1&B1", nullptr, 104, 0, "3abc", "& of a number needs type conversion"},
};

// Gnumeric's default sheet has 256 columns: the workbook gives the size its cells
// need, so formulas beyond column IV, and formulas reading there, are computed there too.
TEST_F(GnumericCompare, CellsPastColumnIVAreComputed) {
  ASSERT_NE(both.formula(0, 700, "=A1*2"), 0u);   // column ZY
  ASSERT_NE(both.formula(1, 3, "=ZY1+A5"), 0u);
  ASSERT_NE(both.formula(2, 3, "=SUM(A1..ZY1)", "=SUM(A1:ZY1)"), 0u);
  GnumericResult g = both.run();
  ASSERT_TRUE(g.ok) << g.error;
  const int cells[][2] = {{0, 700}, {1, 3}, {2, 3}};
  for (const auto& at : cells) {
    double v;
    ASSERT_TRUE(g.number(at[0], at[1], &v)) << at[0] << "," << at[1] << " gave " << g.at(at[0], at[1]);
    EXPECT_EQ(v, both.ours(at[0], at[1])->value) << at[0] << "," << at[1];
  }
}

TEST_F(GnumericCompare, DifferencesByDesign) {
  int row = 0;
  for (const Difference& d : kDiffer) ASSERT_NE(both.formula(row++, 3, d.ours, d.theirs), 0u) << d.ours;
  GnumericResult g = both.run();
  ASSERT_TRUE(g.ok) << g.error;
  for (int r = 0; r < row; ++r) {
    const Difference& d = kDiffer[r];
    const CellObj* c = ours(r);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->kind, d.ourKind) << d.ours << " (" << d.rule << ")";
    if (d.ourKind == 100) {
      EXPECT_EQ(c->value, d.ourValue) << d.ours;
    }
    if (d.gnumeric) {
      EXPECT_EQ(g.at(r, 3), d.gnumeric) << d.ours << " (" << d.rule << ")";
    } else {
      EXPECT_NE(g.at(r, 3), "0") << d.ours << " Gnumeric agrees now: " << d.rule;
    }
  }
}

}  // namespace
