// The aggregate, mathematical, logical, lookup, matrix, string and reference built-ins
// evaluated through real formulas in a sheet: per built-in a table of formula and
// expected result (a number, a text or an error state) over one fixture sheet.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "evalsheet.h"
#include "sscalendar.h"

namespace {

// Expected results: a number, a text, or a cell state.
struct Want {
  // One result is held as a tagged record: kind says which of num, text and state check()
  // compares, and the other two keep the neutral values that the helpers below give them. An empty
  // text or a zero state in a NUM result therefore means nothing.
  enum Kind { NUM, TEXT, STATE } kind;
  double num;
  std::string text;
  int state;
};
// N, T and S fill Want by position, in the order kind, num, text, state. Reordering the fields of
// Want means changing these three as well.
Want N(double v) { return {Want::NUM, v, "", 0}; }
Want T(const char* t) { return {Want::TEXT, 0, t, 0}; }
Want S(int state) { return {Want::STATE, 0, "", state}; }

// Cell states in the numbering that kind() returns, next to 100 for a number and 101 for a text,
// which check() writes out. NUM here is 110, while Want::NUM is 0: inside S(...) the unqualified
// name is the cell state, so the qualifier matters when a Want is built by hand.
enum : int {
  ERROR = 104, NA = 105, DIV0 = 108, NUM = 110, TYPE = 111, REF = 112, ARGS = 113, FAIL = 114,
};

struct Case {
  const char* formula;
  Want want;
};

// The fixture sheet:
//   A1..A5 1 2 4 5 6       B1..B5 10 20 40 50 60   C1 "a"  C2 "b"  C3 "c"
//   D1 2 D2 4 D3 4 D4 4 D5 5 D6 5 D7 7 D8 9        E1 "x" E2 empty E3 3
//   F1 =NA()  F2 text ""  G1..G2 / H1..H2 the matrix 1 2 / 3 4
class BuiltinFormulas : public ::testing::Test {
 protected:
  // Googletest constructs the fixture anew for each test, so entries that a test adds do not reach
  // the others. That is why C5 can be the text "apple" in one test and the formula =ROW() in
  // another.
  EvalSheet s;
  void SetUp() override {
    // Column A skips 3, so a lookup of 3 falls between the keys 2 and 4, and B is ten times A, so
    // a value returned from B shows which row was found. Many expected results below are worked
    // out from these numbers; changing one changes sums, counts and matches in several tests.
    const char* a[] = {"1", "2", "4", "5", "6"};
    const char* b[] = {"10", "20", "40", "50", "60"};
    for (int i = 0; i < 5; ++i) {
      s.put(cellAt('A', i + 1).c_str(), a[i]);
      s.put(cellAt('B', i + 1).c_str(), b[i]);
    }
    s.put("C1", "a");
    s.put("C2", "b");
    s.put("C3", "c");
    // Eight numbers that add up to 40, so their mean is 5. The squared deviations 9, 1, 1, 1, 0,
    // 0, 4, 16 add up to 32, which gives VAR 32/8 = 4, STD 2 and VARS 32/7.
    const char* d[] = {"2", "4", "4", "4", "5", "5", "7", "9"};
    for (int i = 0; i < 8; ++i) s.put(cellAt('D', i + 1).c_str(), d[i]);
    s.put("E1", "x");
    s.put("E3", "3");
    // The entry is only a formula at this point; SetUp does not recalculate. A test that reads
    // results without going through check() has to call recalc() itself.
    s.put("F1", "=NA()");
    s.put("G1", "1");
    s.put("H1", "2");
    s.put("G2", "3");
    s.put("H2", "4");
  }

  // Enters the formulas one below the other in column Z and compares each result with its Want.
  // The fixture's own cells end at column H, and formulas under test must not refer to Z101 and
  // below, where they stand themselves.
  void check(const std::vector<Case>& cases) {
    // The row is raised before use, so the first formula goes to Z101. This leaves Z1 free for the
    // tests that enter a formula there directly. A second call within one test would start at Z101
    // again and overwrite the earlier formulas.
    int row = 100;
    for (const Case& c : cases) {
      std::string at = cellAt('Z', ++row);
      s.put(at.c_str(), c.formula);
      // Recalculating inside the loop makes the result current before it is read just below.
      s.recalc();
      const Want& w = c.want;
      int kind = s.kind(at.c_str());
      switch (w.kind) {
        case Want::NUM:
          EXPECT_EQ(kind, 100) << c.formula;
          // The number is compared only if the cell holds one, so a formula that ends in an error
          // state reports one failure, the state, and not a meaningless difference as well. EXPECT
          // rather than ASSERT lets the remaining cases run.
          if (kind == 100) {
            // The tolerance is relative for large results and absolute below 1: an expected 120
            // may be off by 1.2e-10, an expected 0.1 by 1e-12. Without the lower limit of 1.0 an
            // expected 0 would allow no deviation at all.
            EXPECT_NEAR(s.num(at.c_str()), w.num, 1e-12 * std::max(1.0, std::fabs(w.num))) << c.formula;
          }
          break;
        case Want::TEXT:
          EXPECT_EQ(kind, 101) << c.formula;
          EXPECT_EQ(s.text(at.c_str()), w.text) << c.formula;
          break;
        // Only the state decides here; the number is printed to help when the formula unexpectedly
        // gave a value.
        case Want::STATE: EXPECT_EQ(kind, w.state) << c.formula << " gave " << s.num(at.c_str()); break;
      }
    }
  }
};

TEST_F(BuiltinFormulas, Aggregates) {
  // COUNT over A1..E5 finds five numbers each in A, B and D and the 3 in E3, hence 16. SUMPRODUCT
  // takes a text as 0, so A1..B2 with C1..D2 leaves 10*2 + 20*4 = 100. Its arguments must agree in
  // shape and not just in size: A1..C2 and A1..B3 both have six cells and still give ERROR. VARS
  // of a single number would divide by n - 1 = 0.
  check({
      {"=SUM(A1..A5)", N(18)},
      {"=SUM(A1..A5, 2, B1)", N(30)},
      {"=SUM(C1..C3, E1..E3)", N(3)},      // texts and empty cells are passed over
      {"=SUM({1,\"a\"})", N(1)},         // and the texts of an array
      {"=SUM(F1, 1)", S(NA)},
      {"=COUNT(A1..E5)", N(16)},
      {"=COUNTA(C1..C3, E1..E3, 7)", N(6)},
      {"=AVG(A1..A5)", N(3.6)},
      {"=AVG(E2)", S(DIV0)},
      {"=AVG(C1..C3)", S(DIV0)},
      {"=MIN(A1..B5)", N(1)},
      {"=MAX(A1..B5)", N(60)},
      {"=MIN(C1..C3)", N(0)},
      {"=MAX(C1..C3)", N(0)},
      {"=MIN(1e39, 2e39)", N(3.4028234663852886e38)},
      {"=VAR(D1..D8)", N(4)},
      {"=STD(D1..D8)", N(2)},
      {"=VARS(D1..D8)", N(32.0 / 7)},
      {"=STDS(D1..D8)", N(std::sqrt(32.0 / 7))},
      {"=VARS(5)", S(DIV0)},
      {"=MEDIAN(1, 5, 3, 9)", N(4)},
      {"=MEDIAN(1, 5, 3)", N(3)},
      {"=MEDIAN(C1..C3)", S(ARGS)},
      {"=PRODUCT(A1..A3)", N(8)},
      {"=PRODUCT(C1..C3)", N(0)},
      {"=SUMPRODUCT(A1..A5, B1..B5)", N(10 + 40 + 160 + 250 + 360)},
      {"=SUMPRODUCT(A1..B2, C1..D2)", N(1 * 0 + 10 * 2 + 2 * 0 + 20 * 4)},
      {"=SUMPRODUCT(A1..C2, A1..B3)", S(ERROR)},
      {"=SUMPRODUCT({1,2,3}, {4,5,6})", N(32)},
      {"=SUMPRODUCT(A1..A2, F1..F2)", S(NA)},
  });
}

TEST_F(BuiltinFormulas, MedianKeepsAtMost5000Numbers) {
  // Fills one row more than the limit, so that both sides of it can be tested: 5000 numbers give
  // the mean of the middle two, 2500 and 2501, and the 5001st turns the result into NUM. Column P
  // lies clear of the fixture's cells.
  for (int i = 1; i <= 5001; ++i) s.put(cellAt('P', i).c_str(), std::to_string(i).c_str());
  check({
      {"=MEDIAN(P1..P5000)", N(2500.5)},
      {"=MEDIAN(P1..P5001)", S(NUM)},
  });
}

TEST_F(BuiltinFormulas, Mathematics) {
  // INT cuts towards zero, so -0.5 gives 0, but a value very close to a whole number becomes that
  // number: 7.99999999 gives 8. MOD takes the sign of the dividend. ATAN2 takes x before y: (-1,
  // 0) is the angle of a point on the negative x axis, pi, where the order of the C function would
  // give -pi/2. The double nearest to 2.675 lies slightly below it, yet ROUND to two places must
  // give 2.68.
  check({
      {"=FACT(5)", N(120)},          {"=FACT(0.5)", N(1)},          {"=FACT(-1)", S(ERROR)},
      {"=FACT(170)", S(ERROR)},      {"=INT(-0.5)", N(0)},          {"=INT(7.99999999)", N(8)},
      {"=INT(-2.99999999)", N(-3)},  {"=INT(\"a\")", S(ERROR)},     {"=MOD(7, 0)", S(ERROR)},
      {"=MOD(7, 3)", N(1)},          {"=MOD(-7, 3)", N(-1)},        {"=ATAN2(-1, 0)", N(M_PI)},
      {"=ATAN2(0, 0)", S(NUM)},      {"=ATAN2(1, 1)", N(M_PI / 4)}, {"=SQRT(-1)", S(NUM)},
      {"=SQRT(16)", N(4)},           {"=LN(0)", S(NUM)},            {"=ACOS(2)", S(NUM)},
      {"=ACOS(-1)", N(M_PI)},        {"=LOG(1000)", N(3)},          {"=ABS(-2)", N(2)},
      {"=SIN(A1..A2)", S(ERROR)},     {"=COSH(1000)", S(NUM)},       {"=EXP(1)", N(std::exp(1))},
      {"=EXP(1000)", S(NUM)},        {"=ROUND(2.675, 2)", N(2.68)}, {"=ROUND(1234.5, -2)", N(1200)},
      {"=POWER(2, 10)", N(1024)},    {"=POWER(-8, 0.5)", S(NUM)},   {"=PI()", N(M_PI)},
      {"=SQRT(4, 5)", S(ARGS)},      {"=SQRT()", S(ARGS)},          {"=ASIN(2)", S(NUM)},
      {"=ACOSH(0.5)", S(NUM)},       {"=ATANH(1)", S(NUM)},         {"=TAN(0)", N(0)},
  });
  // A random result has no fixed expected value, so it is entered outside check() and only its
  // range is tested, with both ends allowed.
  s.put("Z1", "=RAND()");
  s.recalc();
  EXPECT_GE(s.num("Z1"), 0);
  EXPECT_LE(s.num("Z1"), 1);
}

TEST_F(BuiltinFormulas, DateBasics) {
  // Serial 1 is 1 January 1900, so serial 60 is 60 - 31 = 29 February of that year. Serial 36557
  // is 31 days after 1 January 2000 and so falls in month 2. DATE does not roll over: month 13 or
  // 30 February gives NUM, in contrast to XLDATE in the next test.
  check({
      {"=DATE(100, 1, 1)", N(36526)},   // 1 January 2000
      {"=DAY(36526)", N(1)},
      {"=MONTH(36557)", N(2)},
      {"=YEARABS(36526)", N(2000)},
      {"=DAY(\"a\")", S(ERROR)},
      {"=YEAR(36526)", N(100)},          // years counted from 1900
      {"=DAY(60)", N(29)},               // 29 February 1900 is a day of the calendar
      {"=DAY(0)", S(NUM)},
      {"=MONTH(109940)", S(NUM)},
      {"=DATE(2000, 2, 30)", S(NUM)},
      {"=DATE(100, 13, 1)", S(NUM)},
      {"=TODAY(1)", S(ARGS)},
  });
  // The expected date comes from the calendar function, as it changes from day to day. The ASSERT
  // on failure stops the test before a date that could not be determined is compared with the
  // cell.
  int failure = 0;
  double today = ssToday(&failure);
  s.put("Z1", "=TODAY()");
  s.recalc();
  ASSERT_EQ(failure, 0);
  EXPECT_EQ(s.num("Z1"), today);
}

// The hidden functions an import writes for a workbook's meaning where the suite's
// own differ: MOD's and INT's signs, positions from 1, rolled dates, ISNA and ISERROR
// of any value, comparisons of texts without regard to case.
TEST_F(BuiltinFormulas, WorkbookMeanings) {
  // C4 and C5 differ in case only, so XLEQ must call them equal and XLNE must not call them
  // different. They have to be entered before check(), whose formulas read them.
  s.put("C4", "Apple");
  s.put("C5", "apple");
  // XLMOD takes the sign of the divisor: -7 - 3*(-3) = 2. XLDATE rolls: month 13 of 2023 is 1
  // January 2024, 45292, and day 0 of March is the last of February, 45351. XLTIME drops whole
  // days, so 25 hours leave 1/24. In binary 0.29*100 comes out just under 29, so a plain cut would
  // make XLTRUNC return 0.28. XLCOUNTA finds 5 numbers, 3 texts, the N/A in F1 and two filled
  // cells of E1..E3: 11.
  check({
      {"=XLMOD(-7, 3)", N(2)},          {"=XLMOD(7, -3)", N(-2)},        {"=XLMOD(-7, -3)", N(-1)},
      {"=XLMOD(6, 3)", N(0)},           {"=XLMOD(1, 0)", S(DIV0)},       {"=XLMOD(C1, 3)", S(ERROR)},
      {"=XLINT(-2.5)", N(-3)},          {"=XLINT(2.5)", N(2)},           {"=XLINT(-3)", N(-3)},
      {"=XLDATE(2024, 2, 29)", N(45351)}, {"=XLDATE(2023, 13, 1)", N(45292)}, {"=XLDATE(100, 1, 1)", N(36526)},
      {"=XLDATE(2024, 0, 1)", N(45261)}, {"=XLDATE(2024, 1, 32)", N(45323)}, {"=XLDATE(2024, 3, 0)", N(45351)},
      {"=XLFIND(\"b\", \"abcb\")", N(2)}, {"=XLFIND(\"b\", \"abcb\", 3)", N(4)},
      {"=XLFIND(\"B\", \"abcb\")", S(FAIL)}, {"=XLFIND(\"b\", \"abcb\", 0)", S(FAIL)},
      {"=XLSEARCH(\"B\", \"abcb\")", N(2)},
      {"=XLISNA(NA())", N(1)},         {"=XLISNA(F1)", N(1)},           {"=XLISNA(1/0)", N(0)},
      {"=XLISNA(A1)", N(0)},            {"=XLISERROR(NA())", N(1)},      {"=XLISERROR(1/0)", N(1)},
      {"=XLISERROR(F1)", N(1)},         {"=XLISERROR(C1)", N(0)},
      {"=XLEQ(C4, C5)", N(1)},          {"=XLNE(C4, C5)", N(0)},         {"=XLLT(\"a\", \"B\")", N(1)},
      {"=XLGT(C1, 100)", N(1)},         {"=XLLT(A1, A2)", N(1)},         {"=XLGE(A1, A2)", N(0)},
      {"=XLEQ(E2, 0)", N(1)},           {"=XLEQ(E2, \"\")", N(1)},     {"=XLLE(F1, 1)", S(NA)},
      {"=XLTIME(25, 0, 0)", N(1.0 / 24)}, {"=XLTIME(0, 90, 30)", N(5430.0 / 86400)}, {"=XLTIME(-1, 0, 0)", S(NUM)},
      {"=XLPROPER(\"o'neil-smith 2nd\")", T("O'Neil-Smith 2Nd")},
      {"=XLAND(A1..A5)", N(1)},         {"=XLAND(A1..A5, 0)", N(0)},     {"=XLOR(0, C1..C3)", N(0)},
      {"=XLOR(C1..C3)", S(TYPE)},       {"=XLAND(1, F1)", S(NA)},
      // COUNT passes over texts and errors, COUNTA counts every value but an empty one.
      {"=XLCOUNT(A1..A5, C1..C3, F1, 1/0)", N(5)}, {"=XLCOUNT({1,\"a\";2,3})", N(3)},
      {"=XLCOUNTA(A1..A5, C1..C3, F1, E1..E3)", N(11)}, {"=XLCOUNTA(1/0, NA(), \"\")", N(3)},
      {"=COUNT(F1, 1)", S(NA)},
      {"=SUM(XLINDIRECT(\"A1:A3\"))", N(7)}, {"=XLINDIRECT(\"R2C1\", 0)", N(2)},
      {"=SUM(XLINDIRECT(\"A1..A3\"))", N(7)}, {"=SUM(INDIRECT(\"A1..A3\"))", N(7)}, {"=XLINDIRECT(\"Nowhere!A1\")", S(REF)},
      // The annuities at rate 0 are the plain sums, at a rate the suite's own.
      {"=XLPV(0, 10, -100)", N(1000)},  {"=XLPV(0, 10, -100, 50, 1)", N(950)},
      {"=XLPV(0.05, 10, -100)", N(772.1734929184817)}, {"=PVAL(0, 10, -100)", S(NUM)},
      {"=XLFV(0, 10, -100, 1000)", N(0)}, {"=XLFV(0.05, 10, -100)", N(1257.789253554884)},
      {"=XLPMT(0, 12, 1200)", N(-100)}, {"=XLPMT(0.01, 12, 1200)", N(-106.61854641401)},
      {"=XLPMT(0, 0, 1200)", S(NUM)},   {"=XLNPER(0, -100, 1000)", N(10)}, {"=XLNPER(0, 0, 1000)", S(NUM)},
      {"=XLNPER(0.01, -100, 1000)", N(10.58864445942323)}, {"=XLPV(0, 10)", S(ARGS)},
      {"=XLSIGN(-0.5)", N(-1)},         {"=XLSIGN(0)", N(0)},            {"=XLSIGN(C1)", S(ERROR)},
      {"=XLTRUNC(-2.567, 2)", N(-2.56)}, {"=XLTRUNC(0.29, 2)", N(0.29)}, {"=XLTRUNC(1234.5, -2)", N(1200)},
      {"=XLTRUNC(5.5, 0.9)", N(5)},
  });
}

// SUMPRODUCT takes arrays: in a plain formula its arguments are computed element by
// element, comparisons of a range with a value (a workbook's, without regard to case)
// and products of ranges among them, as the one-argument functions over a range.
TEST_F(BuiltinFormulas, ArrayExpressionsInArguments) {
  // With these two, C1..C5 is as long as A1..A5 and B1..B5 and can be paired with them row by row.
  // "APPLE" then matches rows 4 and 5, which pick 5 and 6 from column A.
  s.put("C4", "Apple");
  s.put("C5", "apple");
  // ROUND(A1..A5/3, 0) gives 0, 1, 1, 2, 2 for the five rows; multiplied by 10, 20, 40, 50, 60
  // this makes 0 + 20 + 40 + 100 + 120. Where two arrays differ in length, the rows beyond the
  // shorter one become N/A, and a single such element decides the whole sum.
  check({
      {"=SUMPRODUCT(XLEQ(C1..C5, \"APPLE\")*A1..A5)", N(5 + 6)},
      {"=SUMPRODUCT(XLEQ(\"apple\", C1..C5)*1)", N(2)},
      {"=SUMPRODUCT(XLGT(C1..C5, \"b\")*B1..B5)", N(0 + 0 + 40)},  // "c" alone: "Apple" < "b"
      {"=SUMPRODUCT((A1..A5>3)*1)", N(3)},
      {"=SUMPRODUCT((A1..A5>3)*B1..B5)", N(40 + 50 + 60)},
      {"=SUMPRODUCT(A1..A5*B1..B5)", N(10 + 40 + 160 + 250 + 360)},
      {"=SUMPRODUCT(ABS(A1..A5-B1..B5))", N(9 + 18 + 36 + 45 + 54)},
      {"=SUMPRODUCT(XLEQ(A1..A5, D1..D5)*1)", N(1)},               // 4 = 4 alone
      {"=SUMPRODUCT(XLEQ(A1..A5, {1;2;3})*1)", S(NA)},             // rows past the shorter side
      {"=SUMPRODUCT(XLEQ(F1..F2, 1)*1)", S(NA)},                   // F1's N/A
      {"=SUMPRODUCT((A1..A2/0)*1)", S(ERROR)},
      {"=XLEQ(A1..B2, 1)", S(ERROR)},                              // one value of a block: none
      {"=SUMPRODUCT(XLMOD(A1..A5, 2)*1)", N(1 + 0 + 0 + 1 + 0)},
      {"=SUMPRODUCT(XLEQ(XLMOD(A1..A5, 2), 0)*B1..B5)", N(20 + 40 + 60)},
      {"=SUMPRODUCT(XLMOD(A1..A3, {3;3})*1)", S(NA)},              // the third row: none
      {"=SUMPRODUCT(XLMOD(A1..A2, 0)*1)", S(ERROR)},
      {"=SUMPRODUCT(XLINT(A1..A5/4))", N(0 + 0 + 1 + 1 + 1)},
      {"=SUMPRODUCT(XLSIGN(A1..A5-3))", N(-1 - 1 + 1 + 1 + 1)},
      // Any function of single values, once for each element.
      {"=SUMPRODUCT(ROUND(A1..A5/3, 0)*B1..B5)", N(0 + 20 + 40 + 100 + 120)},
      {"=SUMPRODUCT(LENGTH(C1..C5))", N(1 + 1 + 1 + 5 + 5)},
      {"=SUMPRODUCT(EXACT(UPPER(C1..C5), \"APPLE\")*1)", N(2)},
      {"=SUMPRODUCT(LENGTH(XLTEXT(A1..A3, \"00\")))", N(6)},
      {"=SUMPRODUCT(ROUND(A1..A5, {0;0}))", S(NA)},               // rows past the shorter side
      {"=SUMPRODUCT(ROUND(A1..A2/0, 0))", S(ERROR)},              // an element's error
  });
}

// TEXT by a workbook's picture: date and time parts, digit places, thousands,
// percent, exponents, sections and literals.
TEST_F(BuiltinFormulas, WorkbookPictures) {
  // A doubled backslash is a single one in the formula, where it makes the next character a
  // literal. The letters mm mean minutes after hh and the month elsewhere, as in dd/mm/yy
  // hh:mm:ss. A negative number under a two-section picture uses the second section without its
  // own minus sign. The trailing comma in #,##0, divides by 1000: 1234567 becomes 1234.567 and
  // shows as 1,235. A text that reads as a number is formatted, another is returned unchanged.
  check({
      {"=XLTEXT(45351, \"mmm d, yyyy\")", T("Feb 29, 2024")},
      {"=XLTEXT(45351, \"mmmm\")", T("February")},
      {"=XLTEXT(45351, \"dddd\")", T("Thursday")},
      {"=XLTEXT(45361, \"d-mmm-yy\")", T("10-Mar-24")},
      {"=XLTEXT(45351, \"yyyy-mm-dd\")", T("2024-02-29")},
      {"=XLTEXT(0.75, \"hh:mm\")", T("18:00")},
      {"=XLTEXT(0.75, \"h:mm AM/PM\")", T("6:00 PM")},
      {"=XLTEXT(45351.5, \"dd/mm/yy hh:mm:ss\")", T("29/02/24 12:00:00")},
      {"=XLTEXT(1234.5, \"$#,##0\")", T("$1,235")},
      {"=XLTEXT(1234.5678, \"#,##0.00\")", T("1,234.57")},
      {"=XLTEXT(-1234.5678, \"$#,##0.00;($#,##0.00)\")", T("($1,234.57)")},
      {"=XLTEXT(-2.5, \"0.0\")", T("-2.5")},
      {"=XLTEXT(0, \"0.0;-0.0;\\z\\e\\r\\o\")", T("zero")},
      {"=XLTEXT(0.256, \"0.0%\")", T("25.6%")},
      {"=XLTEXT(7, \"000\")", T("007")},
      {"=XLTEXT(0.5, \"#.##\")", T(".5")},
      {"=XLTEXT(1234567, \"#,##0,\")", T("1,235")},
      {"=XLTEXT(12345, \"0.00E+00\")", T("1.23E+04")},
      {"=XLTEXT(3, \"0 \\p\\c\\s\")", T("3 pcs")},
      {"=XLTEXT(2.5, \"General\")", T("2.5")},
      {"=XLTEXT(\"12.5\", \"0.00\")", T("12.50")},
      {"=XLTEXT(\"abc\", \"0.00\")", T("abc")},
      {"=XLTEXT(-1, \"yyyy\")", S(NUM)},
  });
}

TEST_F(BuiltinFormulas, Logical) {
  // CHOOSE counts from 0, so 0 picks the first value and 2 is already past two values. A range is
  // spread into its cells: index 1 of A1..A3 is A2, which holds 2. ISERROR does not count N/A as
  // an error, whereas XLISERROR does, and ERROR() yields the NUM state, not ERROR.
  check({
      {"=IF(1, \"a\", 2)", T("a")},
      {"=IF(0, \"a\", 2)", N(2)},
      {"=IF(A1..A2, 1, 2)", S(ERROR)},
      {"=IF(F1, 1, 2)", S(NA)},         // the evaluator answers an NA condition itself
      {"=IF(1, F1, 2)", S(NA)},
      {"=CHOOSE(0, 5, 6)", N(5)},
      {"=CHOOSE(2, 5, 6)", S(ARGS)},
      {"=CHOOSE(1, A1..A3)", N(2)},
      {"=CHOOSE(-1, 5)", S(NUM)},
      {"=CHOOSE(\"x\", 5)", S(TYPE)},
      {"=CHOOSE(1, 5, \"t\")", T("t")},
      {"=AND(1, 2)", N(1)},
      {"=AND(0, 1)", N(0)},
      {"=AND(1, 0)", N(0)},
      {"=TRUE()", N(1)},
      {"=FALSE()", N(0)},
      {"=NA()", S(NA)},
      {"=ERROR()", S(NUM)},
      {"=ISNUMBER(A1)", N(1)},
      {"=ISNUMBER(C1)", N(0)},
      {"=ISSTRING(C1)", N(1)},
      {"=ISSTRING(5)", N(0)},
      {"=ISERROR(F1)", N(0)},
      {"=ISERROR(1/0)", N(1)},
      {"=ISNA(F1)", N(1)},
      {"=ISNA(A1)", N(0)},
      {"=ISBLANK(E2)", N(1)},
      {"=ISBLANK(A1)", N(0)},
      {"=ISBLANK(A1..A3)", S(ERROR)},   // a range is for an array formula
      {"=ISNA(F1..F2)", S(ERROR)},
      {"=ISNUMBER(E2)", N(0)},           // an empty cell is no number
      {"=VALUE(\"+12\")", N(12)},
      {"=VALUE(\"true\")", N(1)},
      {"=VALUE(\"abc\")", S(ERROR)},
      {"=VALUE(7)", N(7)},
  });
}

TEST_F(BuiltinFormulas, Lookups) {
  // Without an exact match VLOOKUP takes the largest key not above the one sought: 3 finds 2 and
  // returns 20, 9 finds the last row, and 0 has no such key. Columns of VLOOKUP and INDEX count
  // from 0, positions of MATCH from 1. INDEX takes the column before the row: (2, 1) in A1..C3 is
  // C2, "b". OFFSET keeps the width of its reference if only a height is given, so three rows of A
  // and B add up to 77.
  check({
      {"=VLOOKUP(3, A1..B5, 1)", N(20)},
      {"=VLOOKUP(3, A1..B5, 1, 0)", S(NA)},
      {"=VLOOKUP(0, A1..B5, 1)", S(NA)},
      {"=VLOOKUP(9, A1..B5, 1)", N(60)},
      {"=VLOOKUP(4, A1..B5, 0)", N(4)},
      {"=VLOOKUP(4, A1..B5, 2)", S(REF)},
      {"=VLOOKUP(4, A1..B5, -1)", S(TYPE)},
      {"=VLOOKUP(4, 5, 1)", S(TYPE)},
      {"=VLOOKUP(\"b\", C1..C3, 0)", T("b")},
      {"=VLOOKUP(\"B\", C1..C3, 0, 0)", S(NA)},
      {"=XVLOOKUP(\"B\", C1..C3, 0, 0)", T("b")},
      {"=HLOOKUP(2, {1,2,3;4,5,6}, 1)", N(5)},
      {"=XHLOOKUP(3, {1,2,3;4,5,6}, 1, 0)", N(6)},
      {"=MATCH(4, {1,3,5})", N(2)},
      {"=MATCH(4, {1,3,5}, 0)", S(NA)},
      {"=MATCH(4, {5,3,1}, -1)", N(1)},
      {"=MATCH(\"B*\", C1..C3, 0)", N(2)},
      {"=MATCH(5, A1..A5, 0)", N(4)},
      {"=LOOKUP(3, A1..A3, B1..B3)", N(20)},
      {"=LOOKUP(3, A1..B2, B1..B3)", S(TYPE)},
      {"=LOOKUP(4.5, A1..B5)", N(40)},
      {"=LOOKUP(3)", S(ERROR)},
      {"=ROWS(A1..C5)", N(5)},
      {"=COLUMNS(A1..C5)", N(3)},
      {"=ROWS(7)", N(1)},
      {"=ROWS({1,2,3;4,5,6})", N(2)},
      {"=INDEX(A1..C3, 0, 0)", N(1)},
      {"=INDEX(A1..C3, 2, 1)", T("b")},
      {"=INDEX(A1..C3, 3, 0)", S(REF)},
      {"=INDEX(A1..C3, 0, 0, 1)", S(ERROR)},
      {"=INDEX({1,2;3,4}, 1, 1)", N(4)},
      {"=SUM(OFFSET(A1, 1, 1))", N(20)},
      {"=SUM(OFFSET(A1..B2, 0, 0, 3))", N(77)},
      {"=OFFSET(A1, -1, 0)", S(REF)},
      {"=OFFSET(A1, 0, 0, -1)", S(NUM)},
      {"=OFFSET(A1, 0, 0, 0)", S(NUM)},
      {"=OFFSET(A1, 1)", S(ERROR)},
      {"=OFFSET(A1, \"x\", 1)", S(TYPE)},
  });
}

TEST_F(BuiltinFormulas, Matrices) {
  // An array result is wrapped in SUM where one number is to be compared. {4,7;2,6} has
  // determinant 10 and the inverse 0.6, -0.7, -0.2, 0.4, which adds up to 0.1. {1,2;2,4} has
  // determinant 0, a valid result for MDETERM but NUM for MINVERSE.
  check({
      {"=MDETERM(G1..H2)", N(-2)},
      {"=MDETERM({1,2;2,4})", N(0)},
      {"=MDETERM(A1)", S(TYPE)},
      {"=MDETERM(A1..B3)", S(ERROR)},
      {"=SUM(MINVERSE({4,7;2,6}))", N(0.1)},
      {"=MINVERSE({1,2;2,4})", S(NUM)},
      {"=MINVERSE(E1..E2)", S(ERROR)},
      {"=SUM(MMULT(G1..H2, G1..H2))", N(7 + 10 + 15 + 22)},
      {"=MMULT(A1..B3, A1..B3)", S(TYPE)},
      {"=SUM(MMULT(2, G1..H1))", N(6)},
      {"=SUM(TRANSPOSE(A1..B2))", N(33)},
      {"=TRANSPOSE(A1..B2, 4)", S(ERROR)},
  });
}

TEST_F(BuiltinFormulas, Strings) {
  // Positions count from 0, so "b" in "abc" is at 1 and a start of 3 is past the end. SUBSTITUTE
  // ignores case and counts overlapping matches: the second "aa" in "aaa" starts at position 1,
  // leaving "ab". REPEAT still returns 1096 characters but refuses 1098. CHAR wraps at 256, so 321
  // gives 65, "A". In STRING the second argument selects the format, and format 9 draws one star
  // per unit, up to 200.
  check({
      {"=FIND(\"b\", \"abc\")", N(1)},
      {"=FIND(\"B\", \"abc\")", S(FAIL)},
      {"=SEARCH(\"B\", \"abc\")", N(1)},
      {"=FIND(\"c\", \"abc\", 3)", S(REF)},
      {"=FIND(\"abcd\", \"abc\")", S(FAIL)},
      {"=SEARCH(\"abcd\", \"abc\")", S(REF)},
      {"=FIND(\"b\", \"abc\", \"x\")", S(TYPE)},
      {"=MID(\"abcdef\", 2, 100)", T("cdef")},
      {"=MID(\"abc\", -1, 1)", S(NUM)},
      {"=LEFT(\"abc\", 10)", T("abc")},
      {"=LEFT(\"abc\", -1)", S(REF)},
      {"=RIGHT(\"abc\", -1)", T("")},
      {"=REPLACE(\"abcdef\", 6, 0, \"XY\")", T("abcdefXY")},
      {"=REPLACE(\"abcdef\", 1, 2, \"X\")", T("aXdef")},
      {"=REPLACE(\"abc\", 2, 5, \"X\")", S(NUM)},
      {"=TRIM(\"  a   b  \")", T("a b")},
      {"=PROPER(\"hello WORLD\")", T("Hello World")},
      {"=UPPER(\"abc\")", T("ABC")},
      {"=LOWER(C1)", T("a")},
      {"=SUBSTITUTE(\"aAa\", \"a\", \"x\")", T("xxx")},
      {"=SUBSTITUTE(\"aaa\", \"aa\", \"b\", 2)", T("ab")},
      {"=LENGTH(REPEAT(\"ab\", 548))", N(1096)},
      {"=REPEAT(\"ab\", 549)", S(NUM)},
      {"=CODE(CHAR(233))", N(233)},
      {"=CHAR(321)", T("A")},
      {"=EXACT(\"a\", \"A\")", N(0)},
      {"=EXACT(C1, \"a\")", N(1)},
      {"=LENGTH(E2)", N(0)},
      {"=LENGTH(12)", S(TYPE)},
      {"=LENGTH(F1)", S(NA)},
      {"=UPPER(\"a\", \"b\")", S(ARGS)},
      {"=STRING(1, 1)", T("TRUE")},
      {"=STRING(0, 1)", T("FALSE")},
      {"=STRING(5, 9)", T("*****")},
      {"=LENGTH(STRING(250, 9))", N(200)},
      {"=STRING(1, 11)", S(ERROR)},
      {"=STRING(1, 2, 10)", S(ERROR)},
      {"=STRING(\"t\", 3)", T("t")},
      {"=STRING(3.14159, 3, 2)", T("3.14")},
      {"=STRING(1234.5, 6, 1)", T("1,234.5")},
      {"=STRING(0.25, 7, 0)", T("25%")},
      {"=STRING(2.5)", T("2.5")},
      {"=STRING(37657, 8, 6)", T("2003-02-05")},
      {"=STRING(37657.75, 8, 4)", T("02/05/03")},
      {"=STRING(37657, 8)", T("February 2003")},   // precision 15 is date format 15
      {"=STRING(60, 8, 1)", T("February 29, 1900")},
      {"=STRING(0, 8)", S(ERROR)},
      {"=STRING(109940, 8, 6)", S(ERROR)},
      {"=STRING(0.75, 10, 2)", T("18:00:00")},
      {"=STRING(37657.75, 10, 3)", T("18:00")},
      {"=STRING(0.75, 10)", T("6:00:00 PM")},
      {"=STRING(-1, 10)", S(ERROR)},
      {"=STRING(0.75, 10, 10)", S(ERROR)},
  });
}

// Array formulas: the result array lands in the cells of the formula's range.
TEST_F(BuiltinFormulas, ArrayResultsFillTheirRange) {
  // Enters a formula for a whole range: arrayEntry and arraySel tell LoadCell which cells it
  // covers, and the open cell is the range's top left corner. Rows and columns count from 0 here,
  // so {19, 20, 10, 0, 11, 0} is K20..L21.
  auto array = [&](const char* formula, Rng r) {
    s.ctx->arrayEntry = 1;
    s.ctx->arraySel = r;
    s.ctx->curWin->openCell = Coord{r.row1, r.col1, 0};
    EXPECT_NE(LoadCell(s.ctx, formula), 0u) << formula;
    // Back to plain entry, so that a later load is not taken as an array. The EXPECT above does
    // not leave the lambda on failure, so this line is reached then too.
    s.ctx->arrayEntry = 0;
  };
  s.put("E2", "");
  array("=SIN(G1..H2)", Rng{19, 20, 10, 0, 11, 0});        // K20..L21
  array("=MINVERSE({4,7;2,6})", Rng{22, 23, 10, 0, 11, 0});  // K23..L24
  // Three rows of two become two rows of three: 1, 2, 4 from column A in row 26 and 10, 20, 40
  // from column B in row 27.
  array("=TRANSPOSE(A1..B3)", Rng{25, 26, 10, 0, 12, 0});    // K26..M27
  array("=IF({1,0,1}, 10, 20)", Rng{28, 28, 10, 0, 12, 0});  // K29..M29
  // The source runs down a column and the target along a row, and still the second value, exp(2),
  // is expected in the second cell, L31.
  array("=EXP(A1..A2)", Rng{30, 30, 10, 0, 11, 0});          // K31..L31
  // Elements keep their places: E3 is the third, so its root belongs in K35 whatever the text and
  // the empty cell before it give.
  array("=SQRT(E1..E3)", Rng{32, 34, 10, 0, 10, 0});         // K33..K35
  array("=SHAPER({1,2,3,4}, 1)", Rng{36, 37, 10, 0, 11, 0}); // K37..L38, column by column
  array("=ROUND(A1..A3/3, 0)", Rng{39, 41, 10, 0, 10, 0});   // K40..K42, a call per element
  array("=UPPER(C1..C2)", Rng{43, 44, 10, 0, 10, 0});        // K44..K45
  s.recalc();
  EXPECT_NEAR(s.num("K20"), std::sin(1), 1e-15);
  EXPECT_NEAR(s.num("L21"), std::sin(4), 1e-15);
  EXPECT_NEAR(s.num("K23"), 0.6, 1e-15);
  EXPECT_NEAR(s.num("L23"), -0.7, 1e-15);
  EXPECT_NEAR(s.num("L24"), 0.4, 1e-15);
  EXPECT_EQ(s.num("K26"), 1);
  EXPECT_EQ(s.num("L26"), 2);
  EXPECT_EQ(s.num("M26"), 4);
  EXPECT_EQ(s.num("M27"), 40);
  EXPECT_EQ(s.num("K29"), 10);
  EXPECT_EQ(s.num("L29"), 20);
  EXPECT_EQ(s.num("M29"), 10);
  EXPECT_NEAR(s.num("L31"), std::exp(2), 1e-12);
  // A text element stays empty, a number gets its root.
  EXPECT_NEAR(s.num("K35"), std::sqrt(3), 1e-15);
  EXPECT_EQ(s.num("K37"), 1);
  EXPECT_EQ(s.num("K38"), 2);
  EXPECT_EQ(s.num("L37"), 3);
  EXPECT_EQ(s.num("L38"), 4);
  EXPECT_EQ(s.num("K40"), 0);
  EXPECT_EQ(s.num("K41"), 1);
  EXPECT_EQ(s.num("K42"), 1);
  EXPECT_EQ(s.text("K44"), "A");
  EXPECT_EQ(s.text("K45"), "B");
}

TEST_F(BuiltinFormulas, References) {
  // Without an argument these functions describe the cell they stand in, so the position of each
  // entry is part of its expected result: C5 is row 5, C6 is in column 3. Moving an entry changes
  // the numbers below. Unlike INDEX, they count from 1.
  s.put("C5", "=ROW()");
  s.put("C6", "=COLUMN()");
  s.put("C7", "=SHEET()");
  s.put("C8", "=REFERENCE()");
  s.recalc();
  EXPECT_EQ(s.num("C5"), 5);
  EXPECT_EQ(s.num("C6"), 3);
  EXPECT_EQ(s.num("C7"), 1);
  EXPECT_EQ(s.text("C8"), "A:C8");
  // For a range ROW gives the top row, 2 for B2..D9, and AA is the column after the 26 single
  // letters, 27. INDIRECT reads its text as a reference, so a number or a text that names no cells
  // gives ERROR.
  check({
      {"=ROW(B2..D9)", N(2)},
      {"=COLUMN(AA1)", N(27)},
      {"=SUM(INDIRECT(\"A1..A3\"))", N(7)},
      {"=SUM(INDIRECT(\"nothing here\"))", S(ERROR)},
      {"=INDIRECT(5)", S(ERROR)},
      {"=SHAPER()", S(ARGS)},
      {"=SHAPER(5)", S(ERROR)},
      {"=SUM(SHAPER({1,2,3}))", N(6)},
  });
}

}  // namespace
