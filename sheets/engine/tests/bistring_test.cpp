// The string built-ins through real formulas: how each reads its arguments (texts,
// numbers, blanks, error operands, missing and extra arguments), its truncations and
// limits, and STRING's formats; then the cases Gnumeric defines alike, in the same run.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "calcvalue.h"
#include "formtable.h"
#include "sidebyside.h"

namespace {

constexpr int N = 100;

// A1 a text, A2 N/A, A3 left empty, A4 a number, A5 a text with a tab inside, A6 a
// text one character beyond the limit of the results.
const std::string kLongText(1097, 'a');
const std::vector<std::pair<const char*, const char*>> kFixture = {
    {"A1", "abc"}, {"A2", "=NA()"}, {"A4", "12"}, {"A5", "a\tb c"}, {"A6", kLongText.c_str()},
};

// Formulas whose result is a text, each in a fresh sheet over the fixture.
void checkTexts(const std::vector<std::pair<const char*, std::string>>& cases) {
  for (const auto& [formula, want] : cases) {
    EvalSheet s;
    for (const auto& [at, entry] : kFixture) s.put(at, entry);
    s.put("Z1", formula);
    s.recalc();
    EXPECT_EQ(s.kind("Z1"), 101) << formula;
    EXPECT_EQ(s.text("Z1"), want) << formula;
  }
}

TEST(StringBuiltins, ArgumentKinds) {
  checkFormulas(kFixture, {
      // a number where a text is needed, or a text where a number is: ERR#TYPE
      {"=UPPER(12)", 0, SS_STATE_TYPE},
      {"=EXACT(A1, 1)", 0, SS_STATE_TYPE},
      {"=CODE(A4)", 0, SS_STATE_TYPE},
      {"=CHAR(\"A\")", 0, SS_STATE_TYPE},
      {"=LEFT(\"abc\", \"x\")", 0, SS_STATE_TYPE},
      // an error operand keeps its kind, in a text or a number position
      {"=UPPER(A2)", 0, SS_STATE_NA},
      {"=FIND(\"a\", A2)", 0, SS_STATE_NA},
      {"=MID(\"abc\", A2, 1)", 0, SS_STATE_NA},
      {"=REPEAT(\"a\", A2)", 0, SS_STATE_NA},
      // missing and extra arguments
      {"=EXACT(\"a\")", 0, SS_STATE_ARGS},
      {"=LEFT(\"abc\")", 0, SS_STATE_ARGS},
      {"=REPLACE(\"abc\", 0, 1)", 0, SS_STATE_ARGS},
      {"=FIND(\"a\", \"abc\", 0, 1)", 0, SS_STATE_ARGS},
      {"=SUBSTITUTE(\"a\", \"a\", \"b\", 1, 1)", 0, SS_STATE_ARGS},
      // an empty cell reads as 0 where a number is needed
      {"=FIND(\"b\", \"abc\", A3)", 1, N},
  });
}

TEST(StringBuiltins, FindAndSearchStarts) {
  checkFormulas(kFixture, {
      {"=FIND(\"c\", \"abc\", 1.9)", 2, N},         // the start is truncated
      {"=FIND(\"a\", \"abca\", 1)", 3, N},
      {"=FIND(\"\", \"abc\", 2)", 2, N},
      {"=FIND(\"a\", \"abc\", -1)", 0, SS_STATE_REF},
      {"=FIND(\"a\", \"abc\", 1e300)", 0, SS_STATE_REF},
      // FIND's third argument must be a number; SEARCH keeps the other kind's status
      {"=FIND(\"a\", \"abc\", A2)", 0, SS_STATE_TYPE},
      {"=SEARCH(\"a\", \"abc\", \"x\")", 0, SS_STATE_ERROR},
      {"=SEARCH(\"a\", \"abc\", A2)", 0, SS_STATE_NA},
      {"=SEARCH(\"C\", \"abc\", 1)", 2, N},
      {"=SEARCH(\"z\", \"abc\")", 0, SS_STATE_FAIL},
  });
}

TEST(StringBuiltins, CountsLengthsAndCodes) {
  checkFormulas(kFixture, {
      {"=LENGTH(A3)", 0, N},                       // an empty cell is length 0
      {"=LENGTH(\"\")", 0, N},
      {"=LENGTH(A2)", 0, SS_STATE_NA},
      {"=LENGTH(A1, A1)", 0, SS_STATE_ARGS},
      {"=CODE(\"\")", 0, N},
      {"=EXACT(\"\", \"\")", 1, N},
      // the 1096-character limit of the text results
      {"=LENGTH(UPPER(REPEAT(\"a\", 1096)))", 1096, N},
      {"=LENGTH(A6)", 1097, N},
      {"=PROPER(A6)", 0, SS_STATE_NUM},
      {"=LEFT(A6, 1)", 0, SS_STATE_NUM},
      {"=MID(A6, 0, 1)", 0, SS_STATE_NUM},
      {"=TRIM(A6)", 0, SS_STATE_NUM},
      {"=REPLACE(REPEAT(\"a\", 1000), 1, 1, REPEAT(\"b\", 98))", 0, SS_STATE_NUM},
      {"=SUBSTITUTE(REPEAT(\"a\", 600), \"a\", \"bb\")", 0, SS_STATE_NUM},
      // REPLACE with a negative count inside the text would take its tail from
      // before the start: ERR#NUM
      {"=REPLACE(\"abc\", 1, -1, \"X\")", 0, SS_STATE_NUM},
      {"=MID(\"abc\", 0, -1)", 0, SS_STATE_NUM},
      {"=REPEAT(\"ab\", -1)", 0, SS_STATE_NUM},
      {"=REPEAT(\"ab\", 1e300)", 0, SS_STATE_NUM},
      {"=SUBSTITUTE(\"abc\", \"a\", \"b\", \"x\")", 0, SS_STATE_TYPE},
      {"=SUBSTITUTE(\"abc\", \"a\", \"b\", A2)", 0, SS_STATE_TYPE},
  });
}

TEST(StringBuiltins, TextResults) {
  checkTexts({
      {"=MID(\"abcdef\", 1.9, 2.9)", "bc"},       // start and count truncated
      {"=LEFT(\"abc\", 1.9)", "a"},
      {"=RIGHT(\"abc\", 2.5)", "bc"},
      {"=REPEAT(\"ab\", 2.9)", "abab"},
      {"=REPEAT(\"\", 3)", ""},
      {"=REPEAT(\"\", 1e300)", ""},                 // nothing to repeat, however often
      {"=REPLACE(\"abc\", 3, -5, \"X\")", "abcX"},  // at the end the count is not used
      {"=REPLACE(\"abc\", 0, 3, \"\")", ""},
      {"=SUBSTITUTE(\"aaa\", \"a\", \"b\", 2.7)", "aba"},
      {"=SUBSTITUTE(\"aaa\", \"a\", \"b\", -1)", "bbb"},
      {"=SUBSTITUTE(\"aaa\", \"a\", \"b\", 0)", "aaa"},
      {"=SUBSTITUTE(\"aaa\", \"a\", \"b\", -2)", "aaa"},
      {"=SUBSTITUTE(\"abc\", \"\", \"X\")", "abc"},   // an empty old text occurs nowhere
      {"=SUBSTITUTE(\"\", \"a\", \"b\")", ""},
      {"=PROPER(A5)", "A\tb C"},                       // a tab does not start a word
      {"=PROPER(\"  mIXED  case \")", "  Mixed  Case "},
      {"=TRIM(\"   \")", ""},
      {"=CHAR(65.9)", "A"},
      {"=UPPER(A1)", "ABC"},
  });
}

TEST(StringBuiltins, StringKindsFormatsAndPrecisions) {
  checkFormulas(kFixture, {
      {"=STRING()", 0, SS_STATE_ARGS},
      // a value neither a number nor a text is the wrong kind, an error operand too
      {"=STRING(A2)", 0, SS_STATE_TYPE},
      // a format or precision of another kind keeps its own status
      {"=STRING(1, \"x\")", 0, SS_STATE_ERROR},
      {"=STRING(1, A2)", 0, SS_STATE_NA},
      {"=STRING(1, 2, \"x\")", 0, SS_STATE_ERROR},
      // bounds are judged before the truncation: above 10 or 9 is above, however little
      {"=STRING(1, 0.5)", 0, SS_STATE_ERROR},
      {"=STRING(1, 10.5)", 0, SS_STATE_ERROR},
      {"=STRING(1, 2, -0.5)", 0, SS_STATE_ERROR},
      {"=STRING(1, 2, 9.5)", 0, SS_STATE_ERROR},
      {"=STRING(1, 2, 15)", 0, SS_STATE_ERROR},
      {"=STRING(1, 2, 3, 4)", 0, SS_STATE_ARGS},
      {"=STRING(-1, 8)", 0, SS_STATE_ERROR},
      {"=STRING(1e300, 8)", 0, SS_STATE_ERROR},
      // the number formats write into a field of 100 characters
      {"=LENGTH(STRING(1e300, 3, 2))", 100, N},
  });
  checkTexts({
      {"=STRING(1, 1.9)", "TRUE"},
      {"=STRING(0.001, 1)", "TRUE"},
      {"=STRING(3.14159, 3, 2.9)", "3.14"},
      {"=STRING(A1, 99)", "abc"},             // a text comes back as it is
      // a text element of an array lives for the call only: STRING's own reference
      // keeps it
      {"=STRING({\"x\", \"y\"})", "x"},
      {"=UPPER({\"ab\", \"cd\"})", "AB"},
      {"=STRING(A3)", "0"},                  // an empty cell reads as 0
      {"=STRING(-3, 9)", ""},
      {"=STRING(2.9, 9)", "**"},
      // the default precision is passed to the number formats as 9 decimals
      {"=STRING(1/3)", "0.333333333"},
      {"=STRING(0.5, 3)", "0.500000000"},
      {"=STRING(-2.675, 3, 2)", "-2.68"},     // half a unit and a small bias, truncated
      {"=STRING(1234.5, 5, 2)", "$1,234.50"},
      {"=STRING(-5, 5, 2)", "($5.00)"},
      {"=STRING(0.1234, 7, 1)", "12.3%"},
      {"=RIGHT(STRING(1e300, 3, 2), 2)", "0*"},   // too long: the overflow mark ends it
      {"=STRING(1.5, 10, 2)", "12:00:00"},   // the time of day of a date-time
      {"=STRING(0.9999999, 10, 2)", "0:00:00"},   // to the nearest second
      {"=STRING(1e300, 10)", "12:00:00 AM"},      // a whole number is midnight
      {"=STRING(37657, 8, 9)", "03 02 05"},
  });
}

// STRING writes numbers and times with the document's own symbols: here a decimal
// comma, a grouping full stop, a currency after the number, a time separator "." and
// other AM and PM texts. The formulas are compiled first, with the default symbols.
TEST(StringBuiltins, StringUsesTheDocumentSymbols) {
  const std::pair<const char*, const char*> cases[] = {
      {"=STRING(1234.5, 6, 2)", "1.234,50"}, {"=STRING(-5, 5, 2)", "(5,00EUR)"},
      {"=STRING(1/4)", "0,25"},               {"=STRING(0.75, 10)", "6.00.00 nm"},
      {"=STRING(0.25, 10, 1)", "6.00 vm"},   {"=STRING(0.5, 7, 1)", "50,0%"},
  };
  EvalSheet s;
  int row = 0;
  for (const auto& [formula, want] : cases) s.put(cellAt('A', ++row).c_str(), formula);
  ASSERT_NE(s.ctx->symbols, nullptr);
  unsigned char* sym = s.ctx->symbols->bytes;
  sym[NUMSYM_DECIMAL] = ',';
  sym[NUMSYM_GROUP] = '.';
  sym[NUMSYM_CUR_PLACE] = 1;
  std::memcpy(sym + NUMSYM_CURRENCY, "EUR\0", 4);
  std::memcpy(sym + NUMSYM_AM, "vm\0", 3);
  std::memcpy(sym + NUMSYM_PM, "nm\0", 3);
  sym[NUMSYM_TIMESEP] = '.';
  s.recalc();
  row = 0;
  for (const auto& [formula, want] : cases)
    EXPECT_EQ(s.text(cellAt('A', ++row).c_str()), want) << formula;
}

// Texts and numbers both systems define alike, with 0-based positions mapped to
// Gnumeric's 1-based ones, and STRING's number formats beside TEXT's.
TEST(StringBuiltins, AgreeWithGnumeric) {
  if (!GnumericAvailable()) GTEST_SKIP() << "ssconvert is not installed";
  struct {
    const char *ours, *theirs;
  } cases[] = {
      {"=MID(\"abcdef\", 4, 10)", "=MID(\"abcdef\", 5, 10)"},
      {"=MID(\"abc\", 5, 1)", "=MID(\"abc\", 6, 1)"},
      {"=LEFT(\"abc\", 10)", nullptr},
      {"=RIGHT(\"abc\", 10)", nullptr},
      {"=REPLACE(\"abcdef\", 6, 0, \"XY\")", "=REPLACE(\"abcdef\", 7, 0, \"XY\")"},
      {"=REPLACE(\"abcdef\", 0, 6, \"\")", "=REPLACE(\"abcdef\", 1, 6, \"\")"},
      {"=SEARCH(\"B\", \"abcb\", 2)", "=SEARCH(\"B\", \"abcb\", 3)-1"},
      {"=FIND(\"b\", \"abcb\", 2)", "=FIND(\"b\", \"abcb\", 3)-1"},
      {"=TRIM(\"  a   b  c \")", nullptr},
      {"=EXACT(\"abc\", \"abc\")", nullptr},
      {"=CODE(CHAR(126))", nullptr},
      {"=SUBSTITUTE(\"banana\", \"a\", \"\", 3)", nullptr},
      {"=STRING(3.14159, 3, 2)", "=TEXT(3.14159, \"0.00\")"},
      {"=STRING(-0.5, 3, 0)", "=TEXT(-0.5, \"0\")"},
      {"=STRING(1234567.891, 6, 2)", "=TEXT(1234567.891, \"#,##0.00\")"},
      {"=STRING(0.125, 7, 1)", "=TEXT(0.125, \"0.0%\")"},
      {"=STRING(1234.5, 5, 2)", "=TEXT(1234.5, \"$#,##0.00\")"},
  };
  // Where the two differ by design: this engine's text, Gnumeric's, and the rule.
  struct {
    const char *ours, *theirs, *ourText, *gnumeric, *rule;
  } differ[] = {
      {"=STRING(2.675, 3, 2)", "=TEXT(2.675, \"0.00\")", "2.68", "2.67",
       "Fixed adds half a unit and a small bias before it truncates"},
      {"=STRING(31415.9265, 4, 2)", "=TEXT(31415.9265, \"0.00E+00\")", "3.14e+04", "3.14E+04",
       "Scientific writes the exponent as printf does"},
      {"=STRING(-1234, 6, 0)", "=TEXT(-1234, \"#,##0\")", "(1,234)", "-1,234",
       "negative Comma values stand in parentheses"},
      {"=PROPER(\"o'neil x-ray\")", nullptr, "O'neil X-ray", "O'Neil X-Ray",
       "only blanks start a word"},
  };
  SideBySide sb;
  int row = 0;
  for (const auto& c : cases) {
    ASSERT_NE(sb.formula(row, 0, c.ours, c.theirs), 0u) << c.ours;
    ++row;
  }
  int differRow = 0;
  for (const auto& d : differ) ASSERT_NE(sb.formula(differRow++, 1, d.ours, d.theirs), 0u) << d.ours;
  GnumericResult g = sb.run();
  ASSERT_TRUE(g.ok) << g.error;
  for (int r = 0; r < row; ++r) ExpectSameValue(sb.s, g, r, 0, cases[r].ours, 1e-9);
  for (int r = 0; r < differRow; ++r) {
    EXPECT_EQ(sb.s.text(cellAt('B', r + 1).c_str()), differ[r].ourText) << differ[r].rule;
    EXPECT_EQ(g.at(r, 1), differ[r].gnumeric) << differ[r].rule;
  }
}

}  // namespace
