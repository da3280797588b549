// The aggregate, mathematical, date, logical, lookup, matrix and string built-ins computed
// here and, in the same run, by Gnumeric's ssconvert --recalc over the same inputs:
// the same values (1e-9 relative) and texts wherever both define a function alike,
// with names and 0-based positions mapped to Gnumeric's forms. The cases that differ
// by design are listed with this engine's rule and checked on both sides.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "evalsheet.h"
#include "gnumeric.h"
#include "sidebyside.h"

namespace {

// Inputs: A1:A5 numbers, B1:B5 numbers, C1:C3 texts, D1:D8 numbers, G1:H2 a matrix,
// E1 a text with blanks, E2 left empty.
const GnumericCell kInputs[] = {
    {0, 0, "1"},   {1, 0, "2"},   {2, 0, "4"},   {3, 0, "5"},     {4, 0, "6"},
    {0, 1, "10"},  {1, 1, "-20"}, {2, 1, "40"},  {3, 1, "0.5"},   {4, 1, "60"},
    {0, 2, "ab"},  {1, 2, "b"},   {2, 2, "cd"},
    {0, 3, "2"},   {1, 3, "4"},   {2, 3, "4"},   {3, 3, "4"},     {4, 3, "5"},
    {5, 3, "5"},   {6, 3, "7"},   {7, 3, "9.25"},
    {0, 4, "hello  big   world"},
    {0, 6, "4"},   {0, 7, "7"},   {1, 6, "2"},   {1, 7, "6"},
};

// One row of the table of formulas expected to agree. A formula whose only differences are the
// range dots and a mapped name leaves theirs null and goes through toGnumeric. One whose arguments
// or result count from another base needs theirs written out, since no conversion here adjusts
// numbers.
struct Formula {
  const char* ours;
  const char* theirs;   // null: ours with ".." written ":" and the names below mapped
};

// Functions whose names differ; positions and offsets are mapped by hand in the table.
std::string toGnumeric(const char* ours) {
  // Turns A1..A5 into A1:A5. The replacement knows nothing of quotes, so a formula with two dots
  // inside a text literal has to supply its own Gnumeric form.
  std::string f = std::regex_replace(ours, std::regex(R"(\.\.)"), ":");
  // Each name carries its opening parenthesis, so VAR( cannot match the start of VARS( and the
  // order of the entries does not matter. The meanings cross over: VAR here is Gnumeric's VARP,
  // while VARS here is Gnumeric's VAR.
  static const std::pair<const char*, const char*> kNames[] = {
      {"AVG(", "AVERAGE("}, {"STDS(", "STDEV("}, {"VARS(", "VAR("},   {"STD(", "STDEVP("},
      {"VAR(", "VARP("},    {"LENGTH(", "LEN("}, {"ISSTRING(", "ISTEXT("}, {"REPEAT(", "REPT("},
  };
  // The result is built in one pass and replaced text is never scanned again. That matters for the
  // variance names: =VARS(B1..B5) becomes =VAR(B1:B5) and stops there, whereas repeated
  // replacement over the same string would go on to turn it into VARP.
  std::string out;
  for (size_t i = 0; i < f.size();) {
    bool mapped = false;
    for (const auto& [from, to] : kNames) {
      size_t n = std::strlen(from);
      // A name counts only where no letter stands before it, so a longer function name that merely
      // ends in a mapped one is left alone. The cast is needed because isalpha is undefined for
      // negative char values.
      bool wordStart = i == 0 || !std::isalpha(static_cast<unsigned char>(f[i - 1]));
      // Near the end of the string compare sees fewer than n characters and simply reports a
      // difference, so no separate length check is needed.
      if (wordStart && f.compare(i, n, from) == 0) {
        out += to;
        i += n;
        mapped = true;
        break;
      }
    }
    // Whatever starts no mapped name is copied through. Every turn of the loop moves i forward, by
    // one character here or by the whole name above.
    if (!mapped) out += f[i++];
  }
  return out;
}

// A formula's index in this table is also its row in column J, on both sides. Entries with their
// own Gnumeric form show the shifts: INDEX here takes column then row, both from 0, so
// INDEX(A1..B5, 1, 3) is INDEX(A1:B5, 4, 2) there. FIND results are one lower here, and years
// count from 1900, so DATE(100, 2, 29) pairs with DATE(2000, 2, 29). ROW and COLUMN need no shift.
// Matrix results are reduced to one cell through SUM or INDEX.
const Formula kAlike[] = {
    // aggregates
    {"=SUM(A1..A5, B1..B5, 3)", nullptr},
    {"=SUM(C1..C3, A1)", nullptr},
    {"=COUNT(A1..C5)", nullptr},
    {"=COUNTA(A1..C5)", nullptr},
    {"=AVG(A1..B5)", nullptr},
    {"=MIN(A1..B5)", nullptr},
    {"=MAX(A1..B5, 7)", nullptr},
    {"=VAR(D1..D8)", nullptr},
    {"=STD(D1..D8)", nullptr},
    {"=VARS(B1..B5)", nullptr},
    {"=STDS(A1..B5)", nullptr},
    {"=MEDIAN(D1..D8)", nullptr},
    {"=MEDIAN(B1..B5)", nullptr},
    {"=PRODUCT(A1..A5, 0.5)", nullptr},
    {"=SUMPRODUCT(A1..A5, B1..B5)", nullptr},
    {"=SUMPRODUCT(A1..B2, G1..H2)", nullptr},
    // mathematics
    {"=FACT(10)", nullptr},
    {"=FACT(20)", nullptr},
    {"=ABS(B2)", nullptr},
    {"=ACOS(0.3)", nullptr},
    {"=ASIN(-0.7)", nullptr},
    {"=ATAN(2.5)", nullptr},
    {"=COS(1.2)", nullptr},
    {"=LN(B4)", nullptr},
    {"=LOG(A5)", nullptr},
    {"=SIN(B3)", nullptr},
    {"=SQRT(A5)", nullptr},
    {"=TAN(0.7)", nullptr},
    {"=ATANH(0.5)", nullptr},
    {"=ASINH(3)", nullptr},
    {"=ACOSH(3)", nullptr},
    {"=COSH(2)", nullptr},
    {"=SINH(-2)", nullptr},
    {"=TANH(0.3)", nullptr},
    {"=EXP(2.5)", nullptr},
    {"=INT(7.9)", nullptr},
    {"=INT(A5/4)", nullptr},
    {"=ATAN2(-1, 1)", nullptr},
    {"=ATAN2(1, -2)", nullptr},
    {"=ATAN2(-3, -2)", nullptr},
    {"=MOD(17, 5)", nullptr},
    {"=MOD(7.5, 2)", nullptr},
    {"=ROUND(2.675, 2)", nullptr},
    {"=ROUND(-2.5, 0)", nullptr},
    {"=ROUND(1234.567, -2)", nullptr},
    {"=POWER(A5, 0.5)", nullptr},
    {"=POWER(2, -3)", nullptr},
    {"=PI()", nullptr},
    // logical and information
    {"=IF(A1>0, B1, B2)", nullptr},
    {"=IF(A1<0, B1, C2)", nullptr},
    {"=CHOOSE(2, 5, 6, 7)", "=CHOOSE(3, 5, 6, 7)"},
    {"=AND(A1, B2)", nullptr},
    {"=AND(A1, 0)", nullptr},
    {"=TRUE()+FALSE()", nullptr},
    {"=ISNUMBER(A1)", nullptr},
    {"=ISNUMBER(C1)", nullptr},
    {"=ISSTRING(C1)", nullptr},
    {"=ISERROR(1/0)", nullptr},
    {"=ISERROR(A1)", nullptr},
    {"=ISNA(A1)", nullptr},
    {"=ISBLANK(E2)", nullptr},
    {"=ISBLANK(E1)", nullptr},
    {"=VALUE(\"12.5\")", nullptr},
    // lookups
    {"=VLOOKUP(3, A1..B5, 1)", "=VLOOKUP(3, A1:B5, 2)"},
    {"=VLOOKUP(5, A1..B5, 1, 0)", "=VLOOKUP(5, A1:B5, 2, FALSE)"},
    {"=VLOOKUP(100, A1..B5, 0)", "=VLOOKUP(100, A1:B5, 1)"},
    {"=HLOOKUP(4.5, {1,2,4,5;7,8,9,10}, 1)", "=HLOOKUP(4.5, {1,2,4,5;7,8,9,10}, 2)"},
    {"=VLOOKUP(\"b\", C1..C3, 0, 0)", "=VLOOKUP(\"b\", C1:C3, 1, FALSE)"},
    {"=MATCH(4.5, A1..A5)", nullptr},
    {"=MATCH(5, A1..A5, 0)", nullptr},
    {"=MATCH(3, {9,7,5,3,1}, -1)", nullptr},
    {"=MATCH(\"cd\", C1..C3, 0)", nullptr},
    {"=LOOKUP(4.5, A1..A5, B1..B5)", nullptr},
    {"=ROWS(A1..C5)", nullptr},
    {"=COLUMNS(A1..C5)", nullptr},
    {"=INDEX(A1..B5, 1, 3)", "=INDEX(A1:B5, 4, 2)"},
    {"=INDEX(A1..C3, 2, 1)", "=INDEX(A1:C3, 2, 3)"},
    {"=SUM(OFFSET(A1, 1, 1, 2, 1))", "=SUM(OFFSET(A1, 1, 1, 2, 1))"},
    // matrices
    {"=MDETERM(G1..H2)", nullptr},
    {"=MDETERM({2,0,1;1,3,2;1,1,2})", nullptr},
    {"=SUM(MINVERSE(G1..H2))", nullptr},
    {"=INDEX(MINVERSE(G1..H2), 1, 0)", "=INDEX(MINVERSE(G1:H2), 1, 2)"},
    {"=SUM(MMULT(A1..B2, G1..H2))", nullptr},
    {"=INDEX(MMULT(A1..B2, G1..H2), 0, 1)", "=INDEX(MMULT(A1:B2, G1:H2), 2, 1)"},
    {"=INDEX(TRANSPOSE(A1..B3), 2, 1)", "=INDEX(TRANSPOSE(A1:B3), 2, 3)"},
    // strings
    {"=EXACT(C1, \"ab\")", nullptr},
    {"=EXACT(C1, \"AB\")", nullptr},
    {"=FIND(\"d\", C3)", "=FIND(\"d\", C3)-1"},
    {"=FIND(\"l\", E1, 3)", "=FIND(\"l\", E1, 4)-1"},
    {"=SEARCH(\"BIG\", E1)", "=SEARCH(\"BIG\", E1)-1"},
    {"=LENGTH(E1)", nullptr},
    {"=UPPER(E1)", nullptr},
    {"=LOWER(\"MiXeD\")", nullptr},
    {"=PROPER(E1)", nullptr},
    {"=LEFT(E1, 4)", nullptr},
    {"=RIGHT(E1, 5)", nullptr},
    {"=MID(E1, 7, 3)", "=MID(E1, 8, 3)"},
    {"=TRIM(E1)", nullptr},
    {"=CHAR(65)", nullptr},
    {"=CODE(\"a\")", nullptr},
    {"=REPLACE(\"abcdef\", 1, 2, \"X\")", "=REPLACE(\"abcdef\", 2, 2, \"X\")"},
    {"=REPEAT(\"ab\", 3)", nullptr},
    {"=SUBSTITUTE(\"banana\", \"an\", \"AN\")", nullptr},
    {"=SUBSTITUTE(\"banana\", \"a\", \"o\", 2)", nullptr},
    {"=ROW()", nullptr},
    {"=COLUMN(C7)", nullptr},
    // date basics, and STRING's date and time texts beside Gnumeric's TEXT
    {"=DATE(100, 2, 29)", "=DATE(2000, 2, 29)"},
    {"=DAY(36585)", nullptr},
    {"=MONTH(61)", nullptr},
    {"=YEARABS(73050.5)", "=YEAR(73050.5)"},
    {"=YEAR(36526)", "=YEAR(36526)-1900"},
    {"=STRING(37657, 8, 1)", "=TEXT(37657, \"mmmm d, yyyy\")"},
    {"=STRING(37657, 8, 2)", "=TEXT(37657, \"mmm d, yyyy\")"},
    {"=STRING(37657, 8, 3)", "=TEXT(37657, \"d mmm yy\")"},
    {"=STRING(37657, 8, 4)", "=TEXT(37657, \"mm/dd/yy\")"},
    {"=STRING(37657, 8, 5)", "=TEXT(37657, \"dd.mm.yy\")"},
    {"=STRING(61, 8, 6)", "=TEXT(61, \"yyyy-mm-dd\")"},
    {"=STRING(109939, 8, 7)", "=TEXT(109939, \"yy-mm-dd\")"},
    {"=STRING(37657, 8)", "=TEXT(37657, \"mmmm yyyy\")"},
    {"=STRING(0.7535, 10, 0)", "=TEXT(0.7535, \"h:mm:ss AM/PM\")"},
    {"=STRING(0.25, 10, 1)", "=TEXT(0.25, \"h:mm AM/PM\")"},
    {"=STRING(37657.7535, 10, 2)", "=TEXT(37657.7535, \"h:mm:ss\")"},
    {"=STRING(0, 10, 3)", "=TEXT(0, \"h:mm\")"},
};

// Holds the two sides of a comparison: s is this engine's sheet and cells is the list handed to
// Gnumeric. A test calls putInputs, then enter for each formula, then s.recalc and GnumericRecalc,
// and only then reads results. Row and column numbers count from 0 throughout.
class BuiltinsBesideGnumeric : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip raised in SetUp also keeps the test body from running, so a machine without the
    // converter reports a skip and not a failure.
    if (!GnumericAvailable()) GTEST_SKIP() << "ssconvert is not installed";
  }
  EvalSheet s;
  // Starts out with the inputs already in it, so putInputs has to fill only this engine's sheet.
  // Formulas are appended later by enter.
  std::vector<GnumericCell> cells{std::begin(kInputs), std::end(kInputs)};

  void putInputs() {
    for (const GnumericCell& c : kInputs) {
      // LoadCell is given only the context and the text, so the target cell has to be set in the
      // current window before each call.
      s.ctx->curWin->openCell = Coord{c.row, int16_t(c.col), 0};
      LoadCell(s.ctx, c.entry.c_str());
    }
  }
  // Column J, from row 1 down.
  void enter(int row, const char* ours, const std::string& theirs) {
    s.ctx->curWin->openCell = Coord{row, 9, 0};
    // A result of 0 means the formula was not accepted. The assertion returns from this helper
    // only, before the Gnumeric cell is added, and the caller's loop carries on with the next
    // formula.
    ASSERT_NE(LoadCell(s.ctx, ours), 0u) << ours;
    cells.push_back({row, 9, theirs});
  }
  // GetCell takes the column before the row, the reverse of the Coord built in enter. The pointer
  // may be null, so callers check it before use.
  const CellObj* ours(int row) { return CellPtr(s.ctx, GetCell(s.ctx, 9, row, 0)); }
  // The address is written as text with rows counted from 1, so row 0 is read from J1.
  std::string oursText(int row) { return s.text(cellAt('J', row + 1).c_str()); }
};

TEST_F(BuiltinsBesideGnumeric, FunctionsDefinedAlikeAgree) {
  putInputs();
  int row = 0;
  // All formulas go in before anything is calculated, so one recalculation here and one ssconvert
  // run serve the whole table.
  for (const Formula& f : kAlike) enter(row++, f.ours, f.theirs ? f.theirs : toGnumeric(f.ours));
  s.recalc();
  GnumericResult g = GnumericRecalc(cells);
  ASSERT_TRUE(g.ok) << g.error;
  for (int r = 0; r < row; ++r) ExpectSameValue(s, g, r, 9, kAlike[r].ours, 1e-9);
}

// Where the two differ by design: this engine's result and rule, and what Gnumeric
// exports for the same formula.
struct Difference {
  const char* ours;
  const char* theirs;
  // Selects which expectations apply: ourValue is compared only for 100 and ourText only for 101,
  // where it must not be null. For an error state the kind alone is checked.
  int ourKind;            // 100 number, 101 text, or an error state
  double ourValue;
  const char* ourText;
  // Null when Gnumeric's result is not pinned down; the test then asks only that its cell is not
  // empty.
  const char* gnumeric;
  const char* rule;
};

// Our numbers are compared exactly, so each must be the very double the engine yields. INT(-2.5)
// cuts to -2 where rounding down gives -3, and MOD(-7, 3) leaves -1 where a result with the
// divisor's sign is 2. Both arguments of the MIN case exceed the largest single-precision value,
// so the starting value itself comes back.
const Difference kDiffer[] = {
    {"=INT(-2.5)", nullptr, 100, -2, nullptr, "-3", "INT rounds toward zero below 0"},
    {"=MOD(-7, 3)", nullptr, 100, -1, nullptr, "2", "MOD takes the sign of the dividend"},
    {"=MOD(7, 0)", nullptr, 104, 0, nullptr, "#DIV/0!", "MOD by zero is ERROR"},
    {"=FACT(170)", nullptr, 104, 0, nullptr, nullptr, "FACT stops below 170 (ERROR)"},
    {"=SUBSTITUTE(\"aAa\", \"a\", \"x\")", nullptr, 101, 0, "xxx", "xAx", "SUBSTITUTE ignores case"},
    {"=SEARCH(\"a?\", \"xab\")", "=SEARCH(\"a?\", \"xab\")-1", 114, 0, nullptr, "1",
     "SEARCH has no wildcards: ERR#FAIL"},
    {"=FIND(\"z\", \"abc\")", nullptr, 114, 0, nullptr, "#VALUE!", "not found is ERR#FAIL"},
    {"=VLOOKUP(\"B\", C1..C3, 0, 0)", "=VLOOKUP(\"B\", C1:C3, 1, FALSE)", 105, 0, nullptr, "b",
     "VLOOKUP compares texts with case"},
    {"=MIN(1e39, 2e39)", nullptr, 100, 3.4028234663852886e38, nullptr, "1e+39",
     "MIN starts from the largest single-precision value"},
    {"=AVG(C1..C3)", "=AVERAGE(C1:C3)", 108, 0, nullptr, "#DIV/0!", "the same case, other words"},
    {"=ROUND(2.5, 0.9)", nullptr, 100, 3, nullptr, "3", "places truncated"},
    {"=DAY(60)", nullptr, 100, 29, nullptr, "#NUM!", "day 60 is 29 February 1900"},
    {"=STRING(60, 8, 6)", "=TEXT(60, \"yyyy-mm-dd\")", 101, 0, "1900-02-29", "#VALUE!",
     "day 60 is 29 February 1900"},
};

TEST_F(BuiltinsBesideGnumeric, DifferencesByDesign) {
  putInputs();
  int row = 0;
  for (const Difference& d : kDiffer) enter(row++, d.ours, d.theirs ? d.theirs : toGnumeric(d.ours));
  s.recalc();
  GnumericResult g = GnumericRecalc(cells);
  ASSERT_TRUE(g.ok) << g.error;
  for (int r = 0; r < row; ++r) {
    const Difference& d = kDiffer[r];
    const CellObj* c = ours(r);
    // Stops the test here, since the lines below read through the pointer.
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->kind, d.ourKind) << d.ours << " (" << d.rule << ")";
    if (d.ourKind == 100) {
      EXPECT_EQ(c->value, d.ourValue) << d.ours;
    }
    if (d.ourKind == 101) {
      EXPECT_EQ(oursText(r), d.ourText) << d.ours;
    }
    if (d.gnumeric) {
      double gv, want;
      // Compares as numbers only if both the exported cell and the expected text parse as one, so
      // 1e+39 matches however the export spells it. Texts such as #DIV/0! fail to parse and are
      // compared literally below. The && also ensures that gv and want are both set before they
      // are used.
      bool numeric = g.number(r, 9, &gv) && std::sscanf(d.gnumeric, "%lf", &want) == 1;
      if (numeric) {
        EXPECT_LE(relErr(gv, want), 1e-12) << d.ours << " (" << d.rule << ")";
      } else {
        EXPECT_EQ(g.at(r, 9), d.gnumeric) << d.ours << " (" << d.rule << ")";
      }
    } else {
      EXPECT_NE(g.at(r, 9), "") << d.ours;
    }
  }
}

}  // namespace
