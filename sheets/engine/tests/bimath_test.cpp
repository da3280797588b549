// The aggregate and mathematical built-ins beyond their main cases: how each treats
// error operands, texts, blanks and array elements, the limits of MEDIAN and
// SUMPRODUCT, the quadrants of ATAN2, the signs of MOD, the edges of ROUND and POWER,
// and the element-by-element forms in array formulas.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "arrayblock.h"
#include "attrpool.h"
#include "bidate.h"
#include "calcvalue.h"
#include "formtable.h"
#include "gnumeric.h"
#include "recalc.h"
#include "sidebyside.h"
#include "sshost.h"

namespace {

constexpr int NUM = 100;
constexpr int ERROR = SS_STATE_ERROR, NA = SS_STATE_NA, DIV0 = SS_STATE_DIVZERO, NUMERR = SS_STATE_NUM,
              TYPE = SS_STATE_TYPE, ARGS = SS_STATE_ARGS;

// A1..A5 1 2 4 5 6, B1 a text, B2 empty, B3 3, C1 NA, C2 ERROR, D1..D2 on two sheets.
const std::vector<std::pair<const char*, const char*>> kSheet = {
    {"A1", "1"},   {"A2", "2"},      {"A3", "4"},     {"A4", "5"},   {"A5", "6"},
    {"B1", "text"}, {"B3", "3"},     {"C1", "=NA()"}, {"C2", "=ERROR()"},
    {"D1", "2"},   {"D2", "3"},      {"B:D1", "5"},   {"B:D2", "7"},
};

// Every built-in of the family: its index in the function table, its name and the
// argument help the function list shows; each index has a handler.
TEST(MathBuiltins, FunctionTableEntries) {
  const struct {
    int index;
    const char* name;
    const char* help;
  } kEntries[] = {
      {49, "SUM", "( list )"},           {50, "COUNT", "( list )"},      {51, "COUNTA", "( list )"},
      {52, "AVG", "( list )"},           {53, "MIN", "( list )"},        {54, "MAX", "( list )"},
      {55, "VAR", "( list )"},           {56, "STD", "( list )"},        {57, "VARS", "( list )"},
      {58, "STDS", "( list )"},          {59, "MEDIAN", "( n1, n2, n3... )"},
      {143, "PRODUCT", "( n1, n2, n3,... )"},
      {144, "SUMPRODUCT", "( range1, range2, [, range3, ...] )"},
      {145, "FACT", "( n )"},            {23, "ABS", "( n )"},           {24, "ACOS", "( n )"},
      {25, "ASIN", "( n )"},             {26, "ATAN", "( n )"},          {28, "COS", "( n )"},
      {31, "LN", "( n )"},               {32, "LOG", "( n )"},           {40, "SIN", "( n )"},
      {41, "SQRT", "( n )"},             {42, "TAN", "( n )"},           {43, "ATANH", "( n )"},
      {44, "ASINH", "( n )"},            {45, "ACOSH", "( n )"},         {46, "COSH", "( n )"},
      {47, "SINH", "( n )"},             {48, "TANH", "( n )"},          {29, "EXP", "( power )"},
      {30, "INT", "( n )"},              {27, "ATAN2", "( x , y )"},     {36, "MOD", "( dividend, divisor )"},
      {37, "PI", "( )"},                 {38, "RAND", "( )"},            {39, "ROUND", "( n, places )"},
      {22, "POWER", "( value, power )"}, {60, "DATE", "( year, month, day )"},
      {61, "DAY", "( value or DATE/TODAY )"},     {62, "MONTH", "( value or DATE/TODAY )"},
      {63, "YEAR", "( value or DATE/TODAY )"},    {64, "YEARABS", "( value or DATE/TODAY )"},
      {65, "TODAY", "( )"},
  };
  EvalSheet s;   // installs the handlers
  for (const auto& e : kEntries) {
    EXPECT_STREQ(func_table[e.index].english, e.name) << e.index;
    EXPECT_STREQ(func_table[e.index].help, e.help) << e.name;
    EXPECT_NE(Zbuiltins[e.index].handler, nullptr) << e.name;
  }
}

TEST(MathBuiltins, ListAggregatesAndTheirOperands) {
  checkFormulas(kSheet, {
      {"=SUM({1,2;3,4})", 10, NUM},
      {"=SUM(A1..B3)", 10, NUM},            // the text and the empty cell pass
      {"=SUM(A1, C1, A2)", 0, NA},          // an error operand ends the sum
      {"=SUM(\"x\", 2)", 2, NUM},           // a text argument is skipped
      {"=COUNT({1,\"a\"})", 1, NUM},         // a text element too
      {"=COUNT(A1..B3, \"x\")", 4, NUM},
      {"=COUNTA(A1..B3, \"x\")", 6, NUM},   // texts counted, the empty cell not
      {"=COUNTA({1,\"a\"})", 2, NUM},
      {"=COUNTA(B1, C1)", 0, NA},
      {"=AVG(1, C1)", 0, NA},
      {"=MIN(A1..A5, C1)", 0, NA},
      {"=MAX(B1..B2)", 0, NUM},             // no number: 0
      {"=MAX(-1e39, -2e39)", -3.4028234663852886e38, NUM},
      {"=VAR(5)", 0, NUM},
      {"=VAR(B1)", 0, DIV0},                // no number: AVG's status
      {"=VAR(C1, 1)", 0, NA},
      {"=STD(C2, 1)", 0, SS_STATE_PENDING},  // a cell in an error state
      {"=VARS(C1, 1, 2)", 0, ERROR},        // any error operand is ERROR
      {"=VARS(1/0, 1, 2)", 0, ERROR},       // ... a division by zero too
      {"=STDS(C1, 1, 2)", 0, ERROR},
      {"=STDS(1/0, 1, 2)", 0, ERROR},
      {"=STDS(B1)", 0, DIV0},
      {"=VARS(1, 3)", 2, NUM},
      {"=MEDIAN(7)", 7, NUM},
      {"=MEDIAN(C1, 1)", 0, NA},
      {"=MEDIAN({1,\"a\"})", 1, NUM},
      {"=MEDIAN(B1..B2)", 0, ARGS},          // no number
      {"=PRODUCT(C1, 2)", 0, ERROR},         // an error operand is ERROR, NA too
      {"=PRODUCT({2,\"a\"})", 2, NUM},
      {"=PRODUCT(A1..A3, B1..B3)", 24, NUM},
      {"=PRODUCT(-2, 0.5)", -1, NUM},
  });
}

TEST(MathBuiltins, MedianStopsAtTheFirstNumberTooMany) {
  std::vector<std::pair<const char*, const char*>> sheet;
  std::vector<std::string> at, val;
  for (int i = 1; i <= 5001; ++i) {
    at.push_back(cellAt('P', i));
    val.push_back(std::to_string(i));
  }
  for (size_t i = 0; i < at.size(); ++i) sheet.push_back({at[i].c_str(), val[i].c_str()});
  sheet.push_back({"Q1", "=NA()"});
  checkFormulas(sheet, {
      {"=MEDIAN(P1..P5000, Q1)", 0, NA},     // the error comes within the limit
      {"=MEDIAN(P1..P5001, Q1)", 0, NUMERR}, // the 5001st number ends the function
      {"=MEDIAN(P1..P4999, 1e9)", 2500.5, NUM},
  });
}

TEST(MathBuiltins, SumProduct) {
  std::string many = "=SUMPRODUCT(A1..A2";
  for (int i = 1; i < 31; ++i) many += ", A1..A2";
  checkFormulas(kSheet, {
      {"=SUMPRODUCT(A1..A3)", 7, NUM},                   // one argument: its sum
      {"=SUMPRODUCT(A1..A3, {1;2;3})", 1 + 4 + 12, NUM}, // a column of an array
      {"=SUMPRODUCT(A1..C1, {1,1,1})", 0, NA},           // B1 text, C1 NA: the NA ends it
      {"=SUMPRODUCT(A1..B1, {1,1})", 1, NUM},            // text cell: that position adds 0
      {"=SUMPRODUCT(A2..B2, {1,1})", 2, NUM},            // empty cell: 0
      {"=SUMPRODUCT({1,\"a\",3}, {1,1,1})", 4, NUM},     // a text element: 0
      {"=SUMPRODUCT({1,2}, {1,2,3})", 0, ERROR},
      {"=SUMPRODUCT(A1..A2, C1..C2)", 0, NA},
      {"=SUMPRODUCT(A1..A2, C2..C3)", 0, ERROR},
      {"=SUMPRODUCT(A1..A3, 5)", 0, ERROR},              // a number is no range
      {"=SUMPRODUCT(A1..A3, \"a\")", 0, ERROR},
      {"=SUMPRODUCT(A:D1..B:D2, A:D1..B:D2)", 4 + 9 + 25 + 49, NUM},
      {"=SUMPRODUCT(A:D1..B:D2, D1..D2)", 0, ERROR},     // two sheets against one
      {(many + ")").c_str(), 1 + std::pow(2.0, 31), NUM},
      {(many + ", A1..A2)").c_str(), 0, ERROR},          // a 32nd argument
  });
}

TEST(MathBuiltins, OneArgumentFunctions) {
  checkFormulas(kSheet, {
      {"=SQRT({9,4})", 3, NUM},       // in an ordinary cell an array gives its first element
      {"=SIN(C1)", 0, NA},            // the argument's own status
      {"=COS(B1)", 0, ERROR},
      {"=LN(A1..A2)", 0, ERROR},      // a range where a value is required
      {"=LOG(-1)", 0, NUMERR},
      {"=LN(-1)", 0, NUMERR},
      {"=ATANH(2)", 0, NUMERR},
      {"=SINH(1000)", 0, NUMERR},
      {"=ASIN(-1)", -M_PI / 2, NUM},
      {"=ACOS(1)", 0, NUM},
      {"=ABS(B2)", 0, NUM},           // an empty cell reads as 0
      {"=TANH(1000)", 1, NUM},
  });
}

TEST(MathBuiltins, ExpIntAndFact) {
  checkFormulas(kSheet, {
      {"=EXP(C1)", 0, ERROR},          // any other kind than a number is ERROR
      {"=INT(C1)", 0, ERROR},
      {"=EXP(A1..A2)", std::exp(1), NUM},   // a range is walked: its first cell
      {"=EXP(-1000)", 0, NUM},         // an underflow is a result
      {"=INT(2.99999999)", 3, NUM},
      {"=INT(-7.5)", -7, NUM},
      {"=INT(1e20)", 1e20, NUM},
      {"=FACT(C1)", 0, ERROR},
      {"=FACT(B1)", 0, ERROR},
      {"=FACT(0)", 1, NUM},
      {"=FACT(3.7)", 6, NUM},
      {"=FACT(-0.5)", 0, ERROR},
      {"=FACT(169)", 4.2690680090047052e304, NUM},
      {"=FACT(169.5)", 4.2690680090047052e304, NUM},
  });
}

TEST(MathBuiltins, TwoArgumentFunctions) {
  checkFormulas(kSheet, {
      // ATAN2(x, y) in every quadrant and on the axes
      {"=ATAN2(1, 0)", 0, NUM},
      {"=ATAN2(0, 1)", M_PI / 2, NUM},
      {"=ATAN2(0, -1)", -M_PI / 2, NUM},
      {"=ATAN2(-1, 1)", 3 * M_PI / 4, NUM},
      {"=ATAN2(-1, -1)", -3 * M_PI / 4, NUM},
      {"=ATAN2(1, -1)", -M_PI / 4, NUM},
      {"=ATAN2(C1, 1)", 0, NA},
      {"=ATAN2(1)", 0, ARGS},
      // MOD keeps the dividend's sign
      {"=MOD(7.5, -2)", 1.5, NUM},
      {"=MOD(-7.5, 2)", -1.5, NUM},
      {"=MOD(-6, 3)", 0, NUM},
      {"=MOD(C1, 2)", 0, NA},
      {"=MOD(7)", 0, ARGS},
      {"=MOD(7, B2)", 0, ERROR},       // an empty divisor is 0
      // ROUND
      {"=ROUND(-2.5, 0)", -3, NUM},
      {"=ROUND(1.005, 2)", 1.01, NUM},
      {"=ROUND(-1.005, 2)", -1.01, NUM},
      {"=ROUND(123.456, 20)", 123.456, NUM},
      {"=ROUND(1e300, 10)", 1e300, NUM},
      {"=ROUND(5, -400)", 0, NUM},
      {"=ROUND(15, -1)", 20, NUM},
      {"=ROUND(C1, 1)", 0, NA},
      // POWER and the ^ operator
      {"=POWER(0, 0)", 1, NUM},
      {"=POWER(0, -1)", 0, NUMERR},
      {"=POWER(10, 400)", 0, NUMERR},
      {"=POWER(10, -400)", 0, NUM},
      {"=POWER(-8, 3)", -512, NUM},
      {"=POWER(-8, 1/3)", 0, NUMERR},
      {"=POWER(C1, 2)", 0, NA},
      {"=PI(1)", 0, ARGS},
      {"=DATE(C1, 1, 1)", 0, NA},
      {"=DAY(C1)", 0, NA},
  });
}

TEST(MathBuiltins, DateBasics) {
  checkFormulas(kSheet, {
      {"=DATE(100, 2, 29)", 36585, NUM},
      {"=DATE(100, 2, 30)", 0, NUMERR},     // the host refuses a day beyond the month
      {"=DATE(100, 13, 1)", 0, NUMERR},
      {"=DATE(100, 1)", 0, ARGS},
      {"=MONTH(B1)", 0, ERROR},
      {"=YEARABS(-1)", 0, NUMERR},
  });
  // DATE and TODAY give their result the date style; the parts of a date do not.
  EvalSheet plain;
  plain.put("A1", "=1+1");
  plain.recalc();
  const int none = SS_GET_CELL_STYLE(plain.ctx, plain.id("A1"));
  ASSERT_NE(none, SS_DATE_STYLE);
  for (auto [formula, style] : {std::pair{"=DATE(100, 1, 1)", int(SS_DATE_STYLE)}, {"=TODAY()", SS_DATE_STYLE},
                                {"=DAY(36526)", none}, {"=YEAR(36526)", none}}) {
    EvalSheet s;
    s.put("B1", formula);
    s.recalc();
    EXPECT_EQ(s.kind("B1"), 100) << formula;
    EXPECT_EQ(SS_GET_CELL_STYLE(s.ctx, s.id("B1")), style) << formula;
  }
}

// The fixture sheet for array formulas, with E1 -1 and E2 4 besides.
ArrayBlockSheet arraySheet() {
  ArrayBlockSheet b;
  for (const auto& [at, entry] : kSheet) b.put(at, entry);
  b.put("E1", "-1");
  b.put("E2", "4");
  return b;
}

// One-cell array formulas over a column of a number, a blank, a text, a number, a
// number's text and a number, and a column of words: every operator and function of
// single values takes the range element by element, a blank as an empty cell, and
// the lists pass over the texts and the blanks an IF without its else leaves.
TEST(MathBuiltins, OneCellArraysOverBlanksAndTexts) {
  ArrayBlockSheet b;
  const char* column[] = {"10", nullptr, "abc", "20", "'12", "5"};
  for (int r = 0; r < 6; ++r)
    if (column[r]) b.put(cellAt('A', r + 1), column[r]);
  for (const char* at : {"D1", "D2", "D3"}) b.put(at, at[1] == '1' ? "pear" : at[1] == '2' ? "fig" : "kiwi");
  b.put("E1", "=1/0");
  b.put("E2", "5");
  b.put("E3", "x");
  b.put("E4", "=NA()");
  b.put("F1", "100");
  b.put("F2", "200");
  const struct {
    const char* formula;
    double want;
  } cases[] = {
      {"=SUM(IF(ISNUMBER(A1..A6),A1..A6))", 35},   {"=AVG(IF(A1..A6>0,A1..A6))", 35.0 / 3},
      {"=SUM(LENGTH(D1..D3))", 11},                 {"=MAX(LENGTH((D1..D3)&\"\"))", 4},
      {"=MIN(IF(A1..A6>0,A1..A6))", 5},             {"=SUM(IF(ISNUMBER(A1..A6),1,0))", 3},
      {"=SUM(IF(ISSTRING(A1..A6),1,0))", 2},         {"=SUM(ISERROR(E1..E3)*1)", 1},
      {"=XLCOUNT(IF(A1..A6>0,A1..A6))", 3},         {"=SUM(A1..A6>0)", 5},   // the blank is 0
      {"=SUM(LENGTH(D1..D3&\"s\"))", 14},           {"=MAX(IF(A1..A6<0,A1..A6))", 0},
      {"=SUM(IF(XLAND(1,1),A1..A6))", 35},          {"=SUM(AND(A1..A6>5,1))", 4},   // texts above numbers
      {"=SUM(ISBLANK(A1..A6)*1)", 1},               {"=SUM(ISNA(E1..E4)*1)", 1},
      {"=SUM(SLN({100,200}, 0, 2))", 150},
      {"=SUM(IF(A1..A2,1,0))", 1},                  {"=SUM(IF(A1..A2+0,1,0))", 1},   // the blank is false
      {"=SUM(IF(ISNUMBER(A1..A6),A1..A6*2))", 70}, {"=SUM(IF(A1..A6>0,A1..A6,0))", 35},
      {"=SUM(A1..A2-15)", -20},                      {"=SUM(A1..A2*3)", 30},   // the blank is 0
      // The hidden ones of a workbook's meaning.
      {"=SUM(XLMOD(A1..A2,3))", 1},                  {"=SUM(XLINT(A1..A2/4))", 2},
      {"=SUM(XLSIGN(A1..A2-15))", -2},               {"=SUM(XLEQ(A1..A6,10)*1)", 1},
      {"=SUM(XLISERROR(E1..E4)*1)", 2},              {"=SUM(XLISNA(E1..E4)*1)", 1},
      {"=SUM(XLFIND(\"i\",D2..D3))", 2 + 2},          {"=SUM(LENGTH(XLPROPER(D1..D3)))", 11},
      {"=SUM(XLTRUNC(F1..F2/7,1))", 14.2 + 28.5},    {"=SUM(XLPV(0,2,F1..F2))", -600},
  };
  for (const auto& c : cases) b.expect(c.formula, {{c.want}});
}

TEST(MathBuiltins, ArrayFormulasWorkElementByElement) {
  ArrayBlockSheet b = arraySheet();
  b.expect("=SIN({0,1})", {{0, std::sin(1)}});
  b.expect("=SQRT(5)", {{std::sqrt(5)}});
  b.expect("=INT(A1..A2, 2.5, {3.9;4})", {{1, 2, 2, 3, 4}});   // one row, whatever the shapes
  b.expect("=ABS(A1..B2)", {{1, kBlockEmpty}, {2, kBlockEmpty}});   // text and empty cells stay empty
  // A failing element is ERROR on its own; NA and ERROR elements pass through. The
  // formula's cell holds a state, the other cells of the block plain kinds.
  const struct {
    const char* formula;
    int rows, cols;
    std::vector<int> kinds;   // by rows; SS_KIND_NUMBER or 100 for a number
  } kStates[] = {
      {"=SQRT(E1..E2)", 2, 1, {ERROR, SS_KIND_NUMBER}},
      {"=LN(C1..C2)", 2, 1, {NA, SS_KIND_ERROR}},
      {"=EXP({1,1000})", 1, 2, {100, SS_KIND_ERROR}},
      {"=EXP({1000,1})", 1, 2, {ERROR, SS_KIND_NUMBER}},
  };
  for (const auto& k : kStates)
    b.withBlock(k.formula, k.rows, k.cols, [&](EvalSheet& s) {
      for (int i = 0; i < k.rows * k.cols; ++i) {
        const CellObj* c = CellPtr(s.ctx, GetCell(s.ctx, 25 + i % k.cols, i / k.cols, 0));
        EXPECT_EQ(c ? c->kind : -1, k.kinds[size_t(i)]) << k.formula << " element " << i;
      }
    });
}

// The edge cases above that Gnumeric defines alike, computed by both in the same run.
TEST(MathBuiltins, EdgesAgreeWithGnumeric) {
  if (!GnumericAvailable()) GTEST_SKIP() << "ssconvert is not installed";
  const struct {
    const char* ours;
    const char* theirs;   // null: the same text
  } kAlike[] = {
      {"=ATAN2(0, 1)", nullptr},          {"=ATAN2(0, -1)", nullptr},
      {"=ATAN2(-1, 1)", nullptr},         {"=ATAN2(-1, -1)", nullptr},
      {"=ATAN2(1, -1)", nullptr},         {"=ATAN2(1, 0)", nullptr},
      {"=ROUND(1.005, 2)", nullptr},      {"=ROUND(-1.005, 2)", nullptr},
      {"=ROUND(15, -1)", nullptr},        {"=ROUND(-2.5, 0)", nullptr},
      {"=ROUND(123.456, 20)", nullptr},   {"=POWER(-8, 3)", nullptr},
      {"=POWER(10, -400)", nullptr},      {"=EXP(-1000)", nullptr},
      {"=INT(1e20)", nullptr},            {"=FACT(169)", nullptr},
      {"=FACT(0)", nullptr},              {"=TANH(1000)", nullptr},
      {"=ASIN(-1)", nullptr},             {"=VARS(1, 3)", "=VAR(1, 3)"},
      {"=MEDIAN(7)", nullptr},            {"=PRODUCT(A1..A3, B1..B3)", "=PRODUCT(A1:A3, B1:B3)"},
      {"=COUNTA(A1..B3, \"x\")", "=COUNTA(A1:B3, \"x\")"},
      {"=SUMPRODUCT(A1..A3, {1;2;3})", "=SUMPRODUCT(A1:A3, {1;2;3})"},
      {"=SUMPRODUCT(A1..B1, {1,1})", "=SUMPRODUCT(A1:B1, {1,1})"},
      {"=SUMPRODUCT(A2..B2, {1,1})", "=SUMPRODUCT(A2:B2, {1,1})"},
      {"=SUMPRODUCT({1,\"a\",3}, {1,1,1})", nullptr},
  };
  SideBySide both;
  const char* column[] = {"1", "2", "4", "5", "6"};
  for (int r = 0; r < 5; ++r) both.input(r, 0, column[r]);
  both.input(0, 1, "text");
  both.input(2, 1, "3");
  int row = 0;
  for (const auto& f : kAlike) EXPECT_NE(both.formula(row++, 9, f.ours, f.theirs), 0u) << f.ours;
  GnumericResult g = both.run();
  ASSERT_TRUE(g.ok) << g.error;
  for (int r = 0; r < row; ++r) ExpectSameValue(both.s, g, r, 9, kAlike[r].ours, 1e-9);
}

// EXP and INT in an array formula stop at the first argument that is no number and
// succeed; arguments left after it are too many, as for any built-in.
TEST(MathBuiltins, ArrayExpLeavesTheArgumentsAfterItsStop) {
  KelInterpreter before = KelSetInterpreter([](const char*, uintptr_t*, uintptr_t) { return 0; });
  ArrayBlockSheet b = arraySheet();
  for (auto [formula, explanation] : {std::pair{"=EXP(A1, B1, 2)", 17}, {"=EXP(A1, 2)", 0}})
    b.withBlock(formula, 1, 2, [&](EvalSheet& s) {
      EXPECT_NEAR(s.num("Z1"), std::exp(1), 1e-15) << formula;
      Coord z1 = EvalSheet::at("Z1");
      HelpOnStatus(s.ctx, &z1);
      EXPECT_EQ(s.ctx->calcErr.kind, explanation) << formula;
    });
  KelSetInterpreter(before);
}

}  // namespace
