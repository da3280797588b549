// The logical, information and lookup built-ins through real formulas in a sheet: per
// built-in a table of formula and result (a number, a state or a text), the wildcard
// classes of MATCH, and the cases both systems define alike beside Gnumeric's
// ssconvert --recalc of the same sheet.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "formtable.h"
#include "glob.h"
#include "sidebyside.h"

namespace {

enum : int {
  NUM = 100, ERROR = 104, NA = 105, PENDING = 106, REFERR = 112, TYPEERR = 111, ARGSERR = 113,
};

// A1..A5 1 2 4 5 6   B1..B5 10 20 40 50 60   C1..C3 "a" "b" "c"
// D1 the empty text, D2 a formula giving the empty text, D3 NA, D4 ERR#DIV/0, D5 ERR#REF
// E1..E3 "apple" "Banana" "avocado"   F1..F3 1, ERR#DIV/0, 3   G1..G3 empty
const std::vector<std::pair<const char*, const char*>> kSheet = {
    {"A1", "1"},     {"A2", "2"},      {"A3", "4"},       {"A4", "5"},     {"A5", "6"},
    {"B1", "10"},    {"B2", "20"},     {"B3", "40"},      {"B4", "50"},    {"B5", "60"},
    {"C1", "a"},     {"C2", "b"},      {"C3", "c"},       {"D1", "'"},     {"D2", "=\"\""},
    {"D3", "=NA()"}, {"D4", "=1/0"},   {"D5", "=OFFSET(A1,-1,0)"},         {"E1", "apple"},
    {"E2", "Banana"}, {"E3", "avocado"}, {"F1", "1"},     {"F2", "=1/0"},  {"F3", "3"},
};

FormCase N(const char* f, double v) { return {f, v, NUM}; }
FormCase S(const char* f, int state) { return {f, 0, state}; }
// A text result R is checked as EXACT(R, text) = 1 (a number there is ERR#TYPE).
FormCase T(const char* f) { return {f, 1, NUM}; }

TEST(LogicBuiltins, IfChooseAndTheConstants) {
  checkFormulas(kSheet, {
      // An omitted false branch gives the empty result.
      N("=IF(0, 1)", sSPLNOTHING),
      S("=IF(1)", ARGSERR),
      S("=IF(D3, 1, 2)", NA),
      // Element by element: the sizes are the largest of the three, each expanded.
      N("=INDEX(IF({1,0}, A1..A2, B1..B2), 1, 0)", 10),
      N("=INDEX(IF({1,0}, A1..A2, B1..B2), 0, 1)", 2),
      N("=ROWS(IF({1;0}, {1,2}, 0))", 2),
      N("=INDEX(IF({1;0}, {1,2}, 0), 1, 1)", 0),
      N("=INDEX(IF({1,0}, 7, 8), 0, 0)", 7),
      // An NA element of the condition is NA in its position.
      S("=INDEX(IF(TRANSPOSE(D3..D4), 1, 2), 0, 0)", NA),
      N("=CHOOSE(2.9, 5, 6, 7)", 7),
      N("=CHOOSE(1, {5,6,7})", 6),
      N("=CHOOSE(3, A1..A2, {7,8})", 8),
      N("=CHOOSE(2, 5, G1..G3)", 0),
      S("=CHOOSE(1, 5, D3)", ERROR),
      S("=CHOOSE(D3, 1, 2)", NA),
      S("=CHOOSE(0)", ARGSERR),
      S("=AND(1)", ARGSERR),
      S("=AND(\"a\", 1)", ERROR),
      S("=AND(1, 2, 3)", ARGSERR),
      S("=TRUE(1)", ARGSERR),
      T("=EXACT(IF(0, 1, C1), \"a\")"),
      T("=EXACT(INDEX(IF({1,0}, \"y\", \"n\"), 1, 0), \"n\")"),
      T("=EXACT(CHOOSE(1, C1..C3), \"b\")"),
  });
}

TEST(LogicBuiltins, InformationFunctions) {
  checkFormulas(kSheet, {
      // Error values that reach ISERROR directly count as the cells holding them do.
      N("=ISERROR(D4)", 1),
      N("=ISERROR(D5)", 1),
      N("=ISERROR(OFFSET(A1, -1, 0))", 1),
      N("=ISERROR(VLOOKUP(4, 5, 1))", 1),
      N("=ISERROR(INDEX(A1..A2, 5, 0))", 1),
      N("=ISERROR(AND(1))", 1),
      N("=ISERROR(ERROR())", 1),
      N("=ISERROR(D3)", 0),
      N("=ISERROR(NA())", 0),
      N("=ISERROR(IF(0, 1))", 0),
      N("=ISERROR(\"x\")", 0),
      N("=ISERROR(A1..A2)", 0),
      S("=ISERROR()", ERROR),
      N("=ISBLANK(D1)", 1),
      N("=ISBLANK(D2)", 1),
      N("=ISBLANK(G1)", 1),
      N("=ISBLANK(C1)", 0),
      N("=ISNA(D3)", 1),
      N("=ISNA(D4)", 0),
      N("=ISNUMBER(A1..A2)", 0),
      N("=ISNUMBER(\"1\")", 0),
      S("=ISNUMBER()", ARGSERR),
      N("=ISSTRING(\"x\")", 1),
      N("=ISSTRING(C1..C2)", 0),
      N("=VALUE(\"12:00\")", 0.5),
      N("=VALUE(\"1/2/2000\")", 36527),
      N("=VALUE(\"FALSE\")", 0),
      N("=VALUE(\"1e3\")", 1000),
      S("=VALUE(\"12abc\")", ERROR),
      S("=VALUE(\"\")", ERROR),
      S("=VALUE(D3)", TYPEERR),
  });
}

TEST(LogicBuiltins, TableLookupsAndMatch) {
  checkFormulas(kSheet, {
      // The plain lookups end at an error cell; the X variants pass over it.
      S("=VLOOKUP(3, F1..F3, 0, 0)", ERROR),
      S("=VLOOKUP(3, F1..F3, 0)", ERROR),
      N("=XVLOOKUP(3, F1..F3, 0, 0)", 3),
      // A one-row array is a table of one row.
      N("=VLOOKUP(1, {1,2,3}, 2)", 3),
      N("=HLOOKUP(2, {1,2,3}, 0)", 2),
      S("=HLOOKUP(2, {1,2,3}, 1)", REFERR),
      N("=VLOOKUP(2, {1,2;\"x\",5;2,9}, 1, 0)", 9),   // the text key is passed over
      N("=VLOOKUP(5, A1..B5, 1.9)", 50),
      // A number key searching cells: texts and empty cells are passed over, an NA
      // cell ends the search; past the end is the last row, before the first NA.
      T("=EXACT(VLOOKUP(2, C1..C3, 0), \"c\")"),
      N("=VLOOKUP(1, G1..G3, 0)", 0),
      S("=VLOOKUP(1, D1..D5, 0)", NA),
      N("=VLOOKUP(7, A1..B5, 1)", 60),
      S("=VLOOKUP(0.5, A1..B5, 1)", NA),
      N("=HLOOKUP(15, A1..B1, 0)", 10),
      N("=HLOOKUP(5, A1..B1, 0)", 1),
      N("=XVLOOKUP(7, A1..B5, 1)", 60),
      S("=XVLOOKUP(2, F1..F3, 0)", ERROR),   // the passed-over error is the row before 3
      S("=VLOOKUP(4.5, A1..B5, 1, 0.5)", NA),
      S("=VLOOKUP(4.5, A1..B5, 1, \"x\")", TYPEERR),
      S("=VLOOKUP(D3, A1..B5, 1)", TYPEERR),
      S("=VLOOKUP(2, A1..B5, D3)", NA),
      S("=VLOOKUP(2, D3, 1)", NA),
      S("=HLOOKUP(2, A1..B5, 5)", REFERR),
      N("=HLOOKUP(2, A1..B5, 4)", 6),
      // MATCH type 0 with wildcards ignores case, in classes too.
      N("=MATCH(\"A*\", E1..E3, 0)", 1),
      N("=MATCH(\"b*\", E1..E3, 0)", 2),
      N("=MATCH(\"?vocado\", E1..E3, 0)", 3),
      N("=MATCH(\"[b]an*\", E1..E3, 0)", 2),
      N("=MATCH(\"[!a]*\", E1..E3, 0)", 2),
      N("=MATCH(\"banana\", E1..E3, 0)", 2),
      S("=MATCH(\"z*\", E1..E3, 0)", NA),
      N("=MATCH(\"bb\", C1..C3)", 2),
      N("=MATCH(\"b\", {\"c\",\"b\",\"a\"}, -1)", 2),
      N("=MATCH(4, {1,3,5}, 2)", 3),         // another type walks to the end
      S("=MATCH(0.5, {1,3,5})", NA),
      S("=MATCH(9, {1,3,5}, -1)", NA),
      N("=MATCH(4, A1..B5)", 3),              // more rows than columns: down the first
      N("=MATCH(20, A1..B2)", 2),             // square: across the first row
      N("=MATCH(4, {1;3;5})", 2),
      S("=MATCH(4, A1..A5, \"x\")", TYPEERR),
      S("=MATCH(2, A1..A5, D3)", NA),
      S("=MATCH(2, 5)", TYPEERR),
      T("=EXACT(VLOOKUP(\"b\", {1,\"b\";2,\"c\"}, 1), \"c\")"),   // no text key: the last row
      T("=EXACT(HLOOKUP(\"b\", {\"a\",\"b\";\"x\",\"y\"}, 1), \"y\")"),
      T("=EXACT(XHLOOKUP(\"B\", {\"a\",\"b\";\"x\",\"y\"}, 1, 0), \"y\")"),
      T("=EXACT(XVLOOKUP(\"BANANA\", E1..E3, 0, 0), \"Banana\")"),
  });
}

TEST(LogicBuiltins, LookupForms) {
  checkFormulas(kSheet, {
      N("=LOOKUP(3, {1,2,4}, {10,20,40})", 20),
      N("=LOOKUP(3, A1..A3, {10,20,40})", 20),
      S("=LOOKUP(0.5, A1..A3, B1..B3)", NA),
      N("=LOOKUP(3, A1..B5)", 20),            // down the first column, the last column
      N("=LOOKUP(5, A1..B2)", 2),             // across the first row, the last row
      // The lookup vector must be one row or column of a range or array.
      S("=LOOKUP(3, D3, B1..B3)", TYPEERR),
      S("=LOOKUP(3, 5, B1..B3)", TYPEERR),
      S("=LOOKUP(3, A1..A3, D3)", TYPEERR),
      S("=LOOKUP(3, A1..A3, B1..B2)", TYPEERR),
      S("=LOOKUP(1, 2, 3, 4)", ARGSERR),
      T("=EXACT(LOOKUP(\"B\", C1..C3), \"b\")"),
      T("=EXACT(LOOKUP(\"bz\", C1..C3, E1..E3), \"Banana\")"),
  });
}

TEST(LogicBuiltins, DimensionsOffsetAndIndex) {
  checkFormulas(kSheet, {
      N("=ROWS({1,2,3})", 1),
      N("=COLUMNS({1,2,3})", 3),
      N("=COLUMNS({1;2;3})", 1),
      N("=ROWS(A1)", 1),
      S("=ROWS(A1..A2, 1)", ARGSERR),
      S("=ROWS(\"x\")", ERROR),
      S("=COLUMNS(D3)", NA),
      N("=ROWS(OFFSET(A1, 0, 0, 3, 2))", 3),
      N("=COLUMNS(OFFSET(A1, 0, 0, 3, 2))", 2),
      N("=COLUMNS(OFFSET(A1..C2, 1, 0, 4))", 3),
      N("=OFFSET(A1, 1, 1)", 20),
      N("=ROWS(OFFSET(A1, 1, 1)) + COLUMNS(OFFSET(A1, 1, 1))", 2),   // the one cell B2
      N("=SUM(OFFSET(B2, -1, -1, 2, 2))", 33),
      N("=SUM(OFFSET(A1, 32766, 701))", 0),   // the last cell of the sheet
      S("=OFFSET(A1, 32767, 0)", REFERR),
      S("=OFFSET(A1, 0, 702)", REFERR),
      S("=OFFSET(A1, 0, 0, 32768)", REFERR),
      S("=OFFSET(A1, 0, 0, 1, 703)", REFERR),  // a range past the last column too
      S("=OFFSET(A1, D3, 0)", NA),
      S("=OFFSET(A1, 0, 0, D3)", NA),
      S("=OFFSET(5, 0, 0)", ERROR),
      N("=INDEX({1,2,3}, 2, 0)", 3),
      N("=INDEX(A1..B5, 1, 4)", 60),
      N("=INDEX(G1..G3, 0, 1)", 0),
      N("=INDEX({1,2;3,4}, 1, 0, 0)", 2),
      N("=INDEX(A1..B5, 1.9, 4.9)", 60),
      S("=INDEX(D1..D3, 0, 2)", NA),
      S("=INDEX(A1..C3, -1, 0)", REFERR),
      S("=INDEX(A1..C3, 0, -1)", REFERR),
      S("=INDEX(A1..C3, 0, 0, -1)", ERROR),
      S("=INDEX(A1..A3, \"x\", 0)", ERROR),
      S("=INDEX(5, 0, 0)", ERROR),
      S("=INDEX(A1..A3, 0)", ARGSERR),
      T("=EXACT(INDEX(C1..C3, 0, 2), \"c\")"),
      T("=EXACT(INDEX({\"p\",\"q\"}, 1, 0), \"q\")"),
  });
}

// INT in an array formula gives its results as a one-level array (no rows of its
// own): the lookups and ROWS take it as one row.
TEST(LogicBuiltins, OneLevelArraysAreOneRow) {
  const std::pair<const char*, double> cases[] = {
      {"=ROWS(INT(A1..A3))", 1},           {"=COLUMNS(INT(A1..A3))", 3},
      {"=VLOOKUP(2, INT(A1..A3), 2)", 4},  {"=HLOOKUP(2, INT(A1..A3), 0)", 2},
      {"=XHLOOKUP(4, INT(A1..A3), 0, 0)", 4}, {"=MATCH(2, INT(A1..A3), 0)", 2},
      {"=INDEX(INT(A1..A3), 1, 0)", 2},    {"=LOOKUP(3, INT(A1..A3), INT(B1..B3))", 20},
  };
  for (const auto& [formula, want] : cases) {
    EvalSheet s;
    for (const auto& [at, entry] : kSheet) s.put(at, entry);
    s.ctx->arrayEntry = 1;
    s.ctx->arraySel = Rng{0, 0, 10, 0, 10, 0};   // K1 alone
    s.ctx->curWin->openCell = Coord{0, 10, 0};
    ASSERT_NE(LoadCell(s.ctx, formula), 0u) << formula;
    s.ctx->arrayEntry = 0;
    s.recalc();
    EXPECT_EQ(s.kind("K1"), NUM) << formula;
    EXPECT_EQ(s.num("K1"), want) << formula;
  }
}

TEST(LogicBuiltins, WildcardClassesIgnoreCaseWhenAsked) {
  struct {
    const char *text, *pattern;
    int ignoreCase, want;
  } cases[] = {
      {"B", "[a-c]", 1, 1}, {"B", "[a-c]", 0, 0}, {"b", "[A-C]", 1, 1}, {"B", "[!a-c]", 1, 0},
      {"Q", "[b]", 1, 0},   {"Bx", "[b]?", 1, 1},  {"x", "[b]", 1, 0},  {"_", "[A-z]", 1, 1},
  };
  for (const auto& c : cases) {
    GlobMatchRec rec{c.text, c.pattern, c.ignoreCase, 0, 0};
    EXPECT_EQ(SSGlobStrCmp(nullptr, &rec), c.want) << c.text << " ~ " << c.pattern << " " << c.ignoreCase;
  }
}

// The same sheet and formulas in Gnumeric: our 0-based offsets and positions written
// 1-based, our X variants as Gnumeric's lookups (which ignore case), ".." as ":".
TEST(LogicBuiltins, AgreeWithGnumeric) {
  if (!GnumericAvailable()) GTEST_SKIP() << "ssconvert is not installed";
  SideBySide b;
  const char* inputs[][3] = {
      {"1", "10", "a"}, {"2", "20", "b"}, {"4", "40", "c"}, {"5", "50", "apple"}, {"6", "60", "Banana"},
  };
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 3; ++c) b.input(r, c, inputs[r][c]);
  const std::pair<const char*, const char*> formulas[] = {
      {"=ISERROR(OFFSET(A1, -1, 0))", "=ISERROR(OFFSET(A1, -1, 0))"},
      {"=ISERROR(INDEX(A1..A2, 5, 0))", "=ISERROR(INDEX(A1:A2, 1, 6))"},
      {"=ISERROR(1/0)", "=ISERROR(1/0)"},
      {"=XVLOOKUP(\"BANANA\", C4..C5, 0, 0)", "=VLOOKUP(\"BANANA\", C4:C5, 1, FALSE)"},
      {"=XHLOOKUP(\"A\", {\"a\",\"b\";\"x\",\"y\"}, 1, 0)", "=HLOOKUP(\"A\", {\"a\",\"b\";\"x\",\"y\"}, 2, FALSE)"},
      {"=HLOOKUP(2, {1,2,3}, 0)", "=HLOOKUP(2, {1,2,3}, 1)"},
      {"=VLOOKUP(4.5, A1..B5, 1)", "=VLOOKUP(4.5, A1:B5, 2)"},
      {"=LOOKUP(3, {1,2,4}, {10,20,40})", "=LOOKUP(3, {1,2,4}, {10,20,40})"},
      {"=LOOKUP(5.5, A1..A5, B1..B5)", "=LOOKUP(5.5, A1:A5, B1:B5)"},
      {"=LOOKUP(\"b\", C1..C3, B1..B3)", "=LOOKUP(\"b\", C1:C3, B1:B3)"},
      {"=MATCH(\"b*\", C4..C5, 0)", "=MATCH(\"b*\", C4:C5, 0)"},
      {"=MATCH(\"?pple\", C4..C5, 0)", "=MATCH(\"?pple\", C4:C5, 0)"},
      {"=MATCH(\"B\", C1..C3, 0)", "=MATCH(\"B\", C1:C3, 0)"},
      {"=MATCH(45, B1..B5)", "=MATCH(45, B1:B5)"},
      {"=MATCH(4, {9,7,5,3,1}, -1)", "=MATCH(4, {9,7,5,3,1}, -1)"},
      {"=ROWS({1,2,3})", "=ROWS({1,2,3})"},
      {"=COLUMNS(A1..C5)", "=COLUMNS(A1:C5)"},
      {"=INDEX({1,2,3}, 2, 0)", "=INDEX({1,2,3}, 1, 3)"},
      {"=INDEX(A1..C5, 1, 4)", "=INDEX(A1:C5, 5, 2)"},
      {"=SUM(OFFSET(B2, -1, -1, 2, 2))", "=SUM(OFFSET(B2, -1, -1, 2, 2))"},
      {"=CHOOSE(1.5, 7, 8, 9)", "=CHOOSE(2.5, 7, 8, 9)"},
      {"=IF(0, 1, C2)", "=IF(0, 1, C2)"},
      {"=VALUE(\"12:00\")", "=VALUE(\"12:00\")"},
      {"=ISBLANK(D1)", "=ISBLANK(D1)"},
  };
  int row = 0;
  for (const auto& [ours, theirs] : formulas) ASSERT_NE(b.formula(row++, 9, ours, theirs), 0u) << ours;
  GnumericResult g = b.run();
  ASSERT_TRUE(g.ok) << g.error;
  for (int r = 0; r < row; ++r) ExpectSameValue(b.s, g, r, 9, formulas[r].first, 1e-9);
}

}  // namespace
