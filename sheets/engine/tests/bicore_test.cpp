// The text, number, search and matrix rules of the built-ins, on plain values: every
// rule that does not need a sheet is checked here case by case.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "bilogic.h"
#include "bimath.h"
#include "bimatrix.h"
#include "biref.h"
#include "bistring.h"
#include "glob.h"
#include "kvdump.h"
#include "numfmt.h"
#include "ssmath.h"

namespace {

// Calls the built-ins' routines directly with plain arguments and compares the status they return
// and the value they store through a pointer. Many tests are tables of cases run in a loop, where
// the text streamed after a check names the row that failed. OK is the status of success; 3, 9, 12
// and 18 are among the refusals. Searches read their elements through a reader made by cells(),
// and matrices are passed as row pointers. The tests share no state, so their order does not
// matter.
constexpr int OK = 39;

// A start equal to the text's length is already out of range: "c" in "abc" from 3 gives 12, and so
// does an empty text from 0. A find text longer than the text gives 18 when case counts and 12
// when it is ignored. An empty find text matches where the search starts, so from 2 it gives 2.
TEST(StringRules, FindAndSearchCountFromZeroAndDifferOnShortRests) {
  struct {
    const char *find, *text;
    long long start;
    bool ignoreCase;
    int status;
    double pos;
  } cases[] = {
      {"b", "abc", 0, false, OK, 1},     {"B", "abc", 0, false, 18, 0},
      {"B", "abc", 0, true, OK, 1},      {"c", "abc", 3, false, 12, 0},
      {"c", "abc", -1, false, 12, 0},    {"abcd", "abc", 0, false, 18, 0},
      {"abcd", "abc", 0, true, 12, 0},   {"a", "abca", 1, false, OK, 3},
      {"x", "abc", 0, true, 18, 0},      {"", "abc", 2, false, OK, 2},
      {"a", "", 0, false, 12, 0},
  };
  for (const auto& c : cases) {
    double pos = -1;
    int st = ssStrFind(c.find, c.text, c.start, c.ignoreCase, &pos);
    EXPECT_EQ(st, c.status) << c.find << " in " << c.text << " from " << c.start;
    if (st == OK) { EXPECT_EQ(pos, c.pos) << c.find << " in " << c.text; }
  }
}

// One routine applied to a text and a count: the status and, on success, the text.
struct TextCase {
  const char* what;
  int status;
  std::string got;
  // Either the expected text or a status written as "#9" or "#12", so a real text starting with #
  // cannot be expected here.
  std::string want;
};

void expectCases(const std::vector<TextCase>& cases) {
  for (const auto& c : cases) {
    EXPECT_EQ(c.status, c.want == "#9" ? 9 : c.want == "#12" ? 12 : OK) << c.what;
    if (c.want[0] != '#') { EXPECT_EQ(c.got, c.want) << c.what; }
  }
}

// Calls f while the case list is being built; expectCases just compares afterwards. The braces in
// the return fill TextCase by position and depend on its field order.
TextCase run(const char* what, int (*f)(const std::string&, long long, std::string*),
             const std::string& t, long long n, const std::string& want) {
  std::string out;
  int st = f(t, n, &out);
  return {what, st, out, want};
}

// The two ends differ on a negative count: the left cut refuses -1 with 12, the right one returns
// an empty text. The longest text accepted here has 1096 characters: 548 times "ab" passes, 549
// times makes 1098 and gives 9, and an input of 1097 gives 9 even when one character is asked for.
TEST(StringRules, CutsAndRepeatsKeepToTheirBounds) {
  std::string ab548;
  for (int i = 0; i < 548; ++i) ab548 += "ab";
  std::vector<TextCase> cases = {
      run("LEFT(abc,10)", ssStrLeft, "abc", 10, "abc"),
      run("LEFT(abc,-1)", ssStrLeft, "abc", -1, "#12"),
      run("LEFT(abc,0)", ssStrLeft, "abc", 0, ""),
      run("RIGHT(abc,-1)", ssStrRight, "abc", -1, ""),
      run("RIGHT(abc,2)", ssStrRight, "abc", 2, "bc"),
      run("RIGHT(abc,9)", ssStrRight, "abc", 9, "abc"),
      run("REPEAT(ab,548)", ssStrRepeat, "ab", 548, ab548),
      run("REPEAT(ab,549)", ssStrRepeat, "ab", 549, "#9"),
      run("REPEAT(ab,-1)", ssStrRepeat, "ab", -1, "#9"),
      run("REPEAT(ab,0)", ssStrRepeat, "ab", 0, ""),
      run("REPEAT(ab,huge)", ssStrRepeat, "ab", ssTruncCount(1e300), "#9"),
      run("LEFT(long)", ssStrLeft, std::string(1097, 'a'), 1, "#9"),
      run("RIGHT(long)", ssStrRight, std::string(1097, 'a'), 1, "#9"),
  };
  expectCases(cases);
  EXPECT_EQ(ssTruncCount(2.9), 2);
  EXPECT_EQ(ssTruncCount(-2.9), -2);
  EXPECT_EQ(ssTruncCount(std::nan("")), 0);
}

TEST(StringRules, MidReplaceAndSubstitute) {
  struct {
    const char* what;
    int status;
    std::string got;
    const char* want;
  } cases[] = {
      {"MID(abcdef,2,100)", 0, "", "cdef"}, {"MID(abc,5,1)", 0, "", ""},
      {"MID(abc,-1,1)", 0, "", "#9"},       {"MID(abc,0,-1)", 0, "", "#9"},
      {"MID(abc,1,1)", 0, "", "b"},
  };
  // The calls fill the rows by index, so a row that is inserted or moved needs its call changed
  // with it.
  cases[0].status = ssStrMid("abcdef", 2, 100, &cases[0].got);
  cases[1].status = ssStrMid("abc", 5, 1, &cases[1].got);
  cases[2].status = ssStrMid("abc", -1, 1, &cases[2].got);
  cases[3].status = ssStrMid("abc", 0, -1, &cases[3].got);
  cases[4].status = ssStrMid("abc", 1, 1, &cases[4].got);
  for (const auto& c : cases) {
    std::string want = c.want;
    EXPECT_EQ(c.status, want == "#9" ? 9 : OK) << c.what;
    if (want[0] != '#') { EXPECT_EQ(c.got, want) << c.what; }
  }

  // A start equal to the length appends, and one step further gives 12. A range running past the
  // end is refused, not cut: 2 + 5 is beyond 3 and gives 9. At the end itself the count has no
  // effect, so -5 passes there, though -1 at position 1 gives 9.
  struct {
    const char* old;
    long long start, n;
    const char* repl;
    int status;
    const char* want;
  } replaces[] = {
      {"abcdef", 6, 0, "XY", OK, "abcdefXY"}, {"abcdef", 1, 2, "X", OK, "aXdef"},
      {"abc", 2, 5, "X", 9, ""},              {"abc", 4, 0, "X", 12, ""},
      {"abc", -1, 0, "X", 12, ""},            {"abc", 1, -1, "X", 9, ""},
      {"abc", 3, -5, "X", OK, "abcX"},
  };
  for (const auto& c : replaces) {
    std::string out;
    EXPECT_EQ(ssStrReplace(c.old, c.start, c.n, c.repl, &out), c.status) << c.old << c.start;
    if (c.status == OK) { EXPECT_EQ(out, c.want); }
  }
  std::string out;
  EXPECT_EQ(ssStrReplace(std::string(1000, 'a'), 1000, 0, std::string(97, 'b'), &out), 9);

  // An nth of -1 replaces throughout, while 0 and -3 change nothing. Counting occurrences lets
  // them overlap, so the second "aa" of "aaa" begins at index 1 and the result is "ab"; replacing
  // throughout goes on behind the match and gives "ba".
  struct {
    const char *text, *old, *repl;
    long long nth;
    const char* want;
  } subs[] = {
      {"aAa", "a", "x", -1, "xxx"},   {"aaa", "aa", "b", 2, "ab"},
      {"aaa", "aa", "b", -1, "ba"},   {"abab", "b", "", 0, "abab"},
      {"abab", "b", "X", -3, "abab"}, {"abab", "B", "X", 2, "abaX"},
      {"abc", "", "X", -1, "abc"},    {"", "a", "b", -1, ""},
  };
  for (const auto& c : subs) {
    std::string r;
    EXPECT_EQ(ssStrSubstitute(c.text, c.old, c.repl, c.nth, &r), OK);
    EXPECT_EQ(r, c.want) << c.text << "/" << c.old << "/" << c.nth;
  }
  std::string big;
  EXPECT_EQ(ssStrSubstitute(std::string(600, 'a'), "a", "bb", -1, &big), 9);
}

TEST(StringRules, CaseTrimAndCodes) {
  std::string out;
  EXPECT_EQ(ssStrProper("hello WORLD", &out), OK);
  EXPECT_EQ(out, "Hello World");
  // The literal is split because a hex escape also takes in the hex digits that follow it, and the
  // d would become part of the code. The vertical tab does start a word.
  EXPECT_EQ(ssStrProper("a\tb  c\x0b" "d", &out), OK);
  EXPECT_EQ(out, "A\tb  C\x0b" "D");   // a tab does not start a word
  EXPECT_EQ(ssStrUpper("ab\xe9\xf7", &out), OK);
  EXPECT_EQ(out, "AB\xc9\xf7");        // 247 has no upper-case partner
  EXPECT_EQ(ssStrLower("AB\xc9\xd7", &out), OK);
  EXPECT_EQ(out, "ab\xe9\xd7");        // nor 215 a lower-case one
  EXPECT_EQ(ssStrUpper(std::string(1097, 'a'), &out), 9);
  EXPECT_EQ(ssStrTrim("  a   b  ", &out), OK);
  EXPECT_EQ(out, "a b");
  EXPECT_EQ(ssStrTrim("\ta ", &out), OK);
  EXPECT_EQ(out, "\ta");
  EXPECT_EQ(ssStrChar(321), "A");
  EXPECT_EQ(ssStrChar(0), "");
  EXPECT_EQ(ssStrChar(-191), "A");      // -191 & 255 = 65
  EXPECT_EQ(ssStrChar(1e300), "");
  // The first character is read as an unsigned byte; as a signed one, 0xe9 would come out as -23.
  EXPECT_EQ(ssStrCode("\xe9x"), 233);
  EXPECT_EQ(ssStrCode(""), 0);
}

// Style 3 rounds 2.675 to 2.68 although the nearest double lies just below it, and digits after
// the fifteenth are written as zeros. Negative values take parentheses in styles 5 and 6 but a
// minus in style 3. Styles 1 and 8 yield an empty text.
TEST(NumberFormats, StylesRoundingAndOverflow) {
  NumFmtSymbols sym;
  sym.currency = "$";
  struct {
    double x;
    int style, precision;
    size_t size;
    const char* want;
  } cases[] = {
      {123456789012.0, 2, 15, 100, "1.23456789e+11"},
      {0.000000001, 2, 15, 100, "1e-09"},
      {0.5, 2, 15, 100, "0.5"},
      {1e-306, 2, 15, 100, "0"},
      {1200, 2, 15, 100, "1200"},
      {2.675, 3, 2, 100, "2.68"},
      {-2.675, 3, 2, 100, "-2.68"},
      {12345678901234567.0, 3, 2, 100, "12345678901234500.00"},
      {-1234567, 6, 0, 100, "(1,234,567)"},
      {1234.5, 6, 1, 100, "1,234.5"},
      {-5, 5, 2, 100, "($5.00)"},
      {0.1234, 7, 1, 100, "12.3%"},
      {12345.5, 3, 1, 5, "123*"},
      {1, 1, 2, 100, ""},
      {1, 8, 2, 100, ""},
      {31415.9265, 4, 2, 100, "3.14e+04"},
      {7, 16, 0, 100, "7"},
  };
  for (const auto& c : cases) {
    char out[100];
    // The routine gets the row's size, not the buffer's: size 5 leaves four characters and the
    // terminator, so 12345.5 is cut to "123*". No row may give a size above the 100 bytes of out.
    FmtNumber(sym, c.x, c.style, c.precision, out, c.size, 0);
    EXPECT_STREQ(out, c.want) << c.x << " style " << c.style << " precision " << c.precision;
  }
  // The changes to sym add up from here on, so these checks must stay behind the table, which
  // relies on the initial symbols.
  sym.currencyFirst = false;
  char out[100];
  FmtNumber(sym, -5, 5, 2, out, sizeof out, 0);
  EXPECT_STREQ(out, "(5.00$)");
  sym.decimalChar = ',';
  sym.thousandsSep = '.';
  FmtNumber(sym, 1234.5, 6, 2, out, sizeof out, 0);
  EXPECT_STREQ(out, "1.234,50");
}

TEST(MathRules, FactIntAtan2AndMod) {
  double v;
  EXPECT_EQ(ssFact(5, &v), OK);
  EXPECT_EQ(v, 120);
  EXPECT_EQ(ssFact(0.5, &v), OK);
  EXPECT_EQ(v, 1);
  EXPECT_EQ(ssFact(0, &v), OK);
  EXPECT_EQ(v, 1);
  EXPECT_EQ(ssFact(-1, &v), 4);
  EXPECT_EQ(ssFact(170, &v), 40);
  EXPECT_EQ(ssFact(169.5, &v), OK);
  EXPECT_TRUE(std::isfinite(v));

  // The cut goes toward zero, but a value very close to an integer is taken as that integer:
  // 2.99999999 gives 3, while 7.9 gives 7.
  EXPECT_EQ(ssInt(2.99999999), 3);
  EXPECT_EQ(ssInt(-2.99999999), -3);
  EXPECT_EQ(ssInt(-0.5), 0);
  EXPECT_EQ(ssInt(7.99999999), 8);
  EXPECT_EQ(ssInt(7.9), 7);

  // The first argument is x and the second y, the reverse of std::atan2: (-1, 0) lies on the
  // negative x axis and gives pi.
  EXPECT_EQ(ssAtan2(-1, 0, &v), OK);
  EXPECT_EQ(v, KvSSPi);
  EXPECT_EQ(ssAtan2(0, 0, &v), 9);
  EXPECT_EQ(ssAtan2(1, 1, &v), OK);
  EXPECT_DOUBLE_EQ(v, KvSSPi / 4);
  EXPECT_EQ(ssAtan2(-1, 1, &v), OK);
  EXPECT_DOUBLE_EQ(v, 3 * KvSSPi / 4);
  EXPECT_EQ(ssAtan2(-1, -1, &v), OK);
  EXPECT_DOUBLE_EQ(v, -3 * KvSSPi / 4);

  EXPECT_EQ(ssfmod(7, 3), 1);
  EXPECT_EQ(ssfmod(-7, 3), -1);   // the integer part of the quotient is toward zero
  EXPECT_TRUE(std::isnan(ssfmod(7, 0)));
}

// Results that are not finite become status 9: the square root of -1 is NaN, log(0) is minus
// infinity and cosh(1000) overflows a double.
TEST(MathRules, LibraryFunctionsReportDomainErrors) {
  double v;
  EXPECT_EQ(ssApplyLibFunc(std::sqrt, -1, &v), 9);
  EXPECT_EQ(ssApplyLibFunc(std::log, 0, &v), 9);
  EXPECT_EQ(ssApplyLibFunc(ssACOS, 2, &v), 9);
  EXPECT_EQ(ssApplyLibFunc(std::cosh, 1000, &v), 9);
  EXPECT_EQ(ssApplyLibFunc(ssACOS, -1, &v), OK);
  EXPECT_DOUBLE_EQ(v, KvSSPi);
  EXPECT_EQ(ssApplyLibFunc(ssASIN, 0.5, &v), OK);
  EXPECT_DOUBLE_EQ(v, std::asin(0.5));
}

TEST(MathRules, MedianAndHostArithmetic) {
  std::vector<double> even{1, 5, 3, 9}, odd{1, 5, 3}, one{7};
  EXPECT_EQ(ssMedianOf(even), 4);
  EXPECT_EQ(ssMedianOf(odd), 3);
  EXPECT_EQ(ssMedianOf(one), 7);
  // No value is set here, so the checks for 0 below need the routines to store it on success.
  int fail;
  // Halves go away from zero, -2.5 to -3. The places lose their fraction, 0.9 to 0, and may be
  // negative: -2 rounds 1234.5 to hundreds. 400 and -400 places must work although 10 to the power
  // of 400 does not fit a double.
  struct {
    double x, places, want;
  } rounds[] = {{2.675, 2, 2.68}, {-2.5, 0, -3}, {1234.5, -2, 1200}, {0.125, 2, 0.13},
                {1.5, 0.9, 2},    {7, 400, 7},   {7, -400, 0},     {2.674, 2, 2.67}, {-3.14159, 3, -3.142}};
  for (const auto& r : rounds) {
    EXPECT_EQ(ssRound(r.x, r.places, &fail), r.want) << r.x << "," << r.places;
    EXPECT_EQ(fail, 0);
  }
  ssRound(std::nan(""), 1, &fail);
  EXPECT_NE(fail, 0);
  EXPECT_EQ(ssPower(2, 10, &fail), 1024);
  EXPECT_EQ(fail, 0);
  ssPower(-8, 1.0 / 3, &fail);
  EXPECT_NE(fail, 0);
  ssPower(0, -1, &fail);
  EXPECT_NE(fail, 0);
  ssExp(1000, &fail);
  EXPECT_NE(fail, 0);
  EXPECT_EQ(ssExp(-1000, &fail), 0);
  EXPECT_EQ(fail, 0);
}

// A searched row or column made of numbers (as doubles), texts ("t:..."), empty
// elements ("") and error cells ("#").
SSElemReader cells(std::vector<std::string> items) {
  // The list is captured by value, so the reader stays usable after the argument is gone. The
  // index is not checked; a search must stay below the count it is given.
  return [items](int i) {
    const std::string& s = items[size_t(i)];
    if (s.empty()) return SSLookupElem{7, 0, ""};
    if (s == "#") return SSLookupElem{2, 0, ""};
    if (s.rfind("t:", 0) == 0) return SSLookupElem{14, 0, s.substr(2)};
    return SSLookupElem{36, std::stod(s), ""};
  };
}
SSLookupKey num(double v) { return {false, v, ""}; }
SSLookupKey text(const char* t) { return {true, 0, t}; }

// Answers are indices from zero. The approximate search takes the last value not above the key in
// an ascending list: 3 in 1, 2, 4, 5, 6 gives index 1. A key below the first value gives 3, like
// an exact search that finds nothing.
TEST(LookupRules, TableSearchesApproximateAndExact) {
  auto col = cells({"1", "2", "4", "5", "6"});
  struct {
    double key;
    bool approx;
    int status, answer;
  } cases[] = {{3, true, OK, 1}, {3, false, 3, 0}, {0, true, 3, 0}, {9, true, OK, 4},
               {4, false, OK, 2}, {6, true, OK, 4}};
  for (const auto& c : cases) {
    int a = -1;
    EXPECT_EQ(ssHVSearch(col, 5, c.approx, num(c.key), false, &a), c.status) << c.key;
    if (c.status == OK) { EXPECT_EQ(a, c.answer) << c.key; }
  }
  // Texts: the plain lookups skip numbers and compare case-sensitively; the X variants
  // ignore case and pass over error cells.
  auto mixed = cells({"1", "t:a", "#", "t:b", "t:c"});
  int a = -1;
  // The error cell at index 2 comes before "b" at 3, and the plain search stops there with status
  // 2.
  EXPECT_EQ(ssHVSearch(mixed, 5, false, text("b"), false, &a), 2);
  EXPECT_EQ(ssHVSearch(mixed, 5, false, text("B"), true, &a), OK);
  EXPECT_EQ(a, 3);
  auto texts = cells({"t:a", "", "t:b", "t:c"});
  EXPECT_EQ(ssHVSearch(texts, 4, false, text("b"), false, &a), OK);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(ssHVSearch(texts, 4, false, text("B"), false, &a), 3);
  EXPECT_EQ(ssHVSearch(texts, 4, true, text("bb"), false, &a), OK);
  EXPECT_EQ(a, 2);
  // With a count of 0 the reader must not be called, since it would index an empty list.
  EXPECT_EQ(ssHVSearch(cells({}), 0, true, num(1), false, &a), 3);
}

// Type 1 takes the last value not above the key in an ascending list, 0 an equal one, and -1 the
// last value not below it in a descending list: 4 in 5, 3, 1 stops at 5. The + 1 makes a position
// counted from one.
TEST(LookupRules, MatchByTypeAndWildcards) {
  int a = -1;
  EXPECT_EQ(ssMatchSearch(cells({"1", "3", "5"}), 3, 1, num(4), &a), OK);
  EXPECT_EQ(a + 1, 2);
  EXPECT_EQ(ssMatchSearch(cells({"1", "3", "5"}), 3, 0, num(4), &a), 3);
  EXPECT_EQ(ssMatchSearch(cells({"5", "3", "1"}), 3, -1, num(4), &a), OK);
  EXPECT_EQ(a + 1, 1);
  EXPECT_EQ(ssMatchSearch(cells({"5", "3", "1"}), 3, -1, num(6), &a), 3);   // the first is below
  EXPECT_EQ(ssMatchSearch(cells({"9", "8", "7"}), 3, -1, num(6), &a), OK);
  EXPECT_EQ(a + 1, 3);   // every element is above: the last position
  EXPECT_EQ(ssMatchSearch(cells({"2", "3"}), 2, 1, num(1), &a), 3);
  auto words = cells({"1", "t:Bx", "t:abc", "t:Ab"});
  EXPECT_EQ(ssMatchSearch(words, 4, 0, text("a*"), &a), OK);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(ssMatchSearch(words, 4, 0, text("A?"), &a), OK);
  EXPECT_EQ(a, 3);
  EXPECT_EQ(ssMatchSearch(words, 4, 0, text("BX"), &a), OK);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(ssMatchSearch(words, 4, 0, text("z*"), &a), 3);
}

TEST(LookupRules, VectorSearchKeepsTheLastNotGreater) {
  int a = -1;
  EXPECT_EQ(ssMatchVctrSearch(cells({"1", "2", "4"}), 3, num(3), &a), OK);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(ssMatchVctrSearch(cells({"1", "2", "4"}), 3, num(4), &a), OK);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(ssMatchVctrSearch(cells({"1", "2", "4"}), 3, num(0.5), &a), 3);
  // Case is ignored here: by plain character codes "C" comes before "b" and the answer would be 2.
  // With case folded it comes after, so "a" at 0 stays the last one not greater.
  EXPECT_EQ(ssMatchVctrSearch(cells({"t:a", "1", "t:C"}), 3, text("b"), &a), OK);
  EXPECT_EQ(a, 0);
}

TEST(LookupRules, IsErrorCountsTheErrorStatuses) {
  for (int st = 0; st <= 44; ++st) {
    bool want = st == 2 || st == 4 || (st >= 9 && st <= 13) || (st >= 17 && st <= 35) || st == 40;
    EXPECT_EQ(ssStatusIsError(st), want ? 1 : 0) << st;
  }
}

// A pattern has to cover the whole text here. "*b*c" on "abcbc" needs a second try, since the
// first "c" found leaves "bc" over. A range may be written backwards, and ! and ^ both negate a
// class.
TEST(Wildcards, PatternsClassesAndEscapes) {
  struct {
    const char *text, *pattern;
    int ignoreCase, want;
  } cases[] = {
      {"abc", "a*", 1, 1},     {"ABC", "a*", 1, 1},     {"ABC", "a*", 0, 0},
      {"abc", "a?c", 0, 1},    {"ac", "a?c", 0, 0},     {"abc", "*c", 0, 1},
      {"abcbc", "*b*c", 0, 1}, {"abd", "*c", 0, 0},     {"b", "[a-c]", 0, 1},
      {"d", "[a-c]", 0, 0},    {"d", "[!a-c]", 0, 1},   {"b", "[^a-c]", 0, 0},
      {"b", "[c-a]", 0, 1},    {"*", "\\*", 0, 1},      {"x", "\\*", 0, 0},
      {"a", "[a", 0, 0},       {"b", "[!a", 0, 1},      {"-", "[a\\-]", 0, 1},
      {"", "*", 0, 1},         {"", "?", 0, 0},         {"abc", "abc", 0, 1},
      {"abcd", "abc", 0, 0},
  };
  for (const auto& c : cases) {
    GlobMatchRec rec{c.text, c.pattern, c.ignoreCase, 0, 0};
    EXPECT_EQ(SSGlobStrCmp(nullptr, &rec), c.want) << c.text << " ~ " << c.pattern;
  }
  // With the fourth field set, matching the beginning is enough: "a?c" fits "abc", and matched
  // reports the 3 characters used.
  GlobMatchRec prefix{"abcd", "a?c", 0, 1, 0};
  EXPECT_EQ(SSGlobStrCmp(nullptr, &prefix), 1);
  EXPECT_EQ(prefix.matched, 3);
  EXPECT_EQ(hasGlobChars(nullptr, "a*"), 1);
  EXPECT_EQ(hasGlobChars(nullptr, "[a]"), 1);
  EXPECT_EQ(hasGlobChars(nullptr, "a]["), 0);
  EXPECT_EQ(hasGlobChars(nullptr, "a\\"), 0);
  EXPECT_EQ(hasGlobChars(nullptr, "a\\b*"), 1);
  EXPECT_EQ(hasGlobChars(nullptr, "plain"), 0);
}

TEST(MatrixRules, DeterminantInverseAndProduct) {
  SSMatrix m(2, 2);
  m[0][0] = 1, m[0][1] = 2, m[1][0] = 3, m[1][1] = 4;
  EXPECT_DOUBLE_EQ(matDeterminant(m.rows(), 2), -2);
  SSMatrix s(2, 2);
  s[0][0] = 1, s[0][1] = 2, s[1][0] = 2, s[1][1] = 4;
  EXPECT_EQ(matDeterminant(s.rows(), 2), 0);
  SSMatrix a(2, 2), inv(2, 2);
  a[0][0] = 4, a[0][1] = 7, a[1][0] = 2, a[1][1] = 6;
  ASSERT_EQ(matInverse(a.rows(), inv.rows(), 2), 1);
  double want[2][2] = {{0.6, -0.7}, {-0.2, 0.4}};
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) EXPECT_NEAR(inv[i][j], want[i][j], 1e-15);
  SSMatrix z(2, 2), zi(2, 2);
  z[0][0] = 0, z[0][1] = 0, z[1][0] = 1, z[1][1] = 1;
  EXPECT_EQ(matInverse(z.rows(), zi.rows(), 2), 0);

  // A 3x3 that needs a row exchange: the LU determinant agrees with the cofactor one.
  double vals[3][3] = {{0, 2, 1}, {1, 1, 0}, {3, 0, 2}};
  SSMatrix p(3, 3), q(3, 3);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) p[i][j] = q[i][j] = vals[i][j];
  // The zero in the first pivot forces the exchange, which turns the determinant's sign. q is read
  // again on the next line, so the cofactor routine must leave its matrix as it was.
  EXPECT_NEAR(matDeterminant(p.rows(), 3), MatrixDeterminant(q.rows(), 3), 1e-12);
  EXPECT_NEAR(MatrixDeterminant(q.rows(), 3), -7, 1e-12);

  SSMatrix l(2, 3), r(3, 2), c(2, 2);
  // r is the transpose of l, so the product holds dot products of l's rows: 1 + 4 + 9 = 14, 4 + 10
  // + 18 = 32 and 16 + 25 + 36 = 77.
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 3; ++j) l[i][j] = r[j][i] = i * 3 + j + 1;
  ASSERT_EQ(matmul(l.rows(), r.rows(), c.rows(), 2, 3, 3, 2), 1);
  EXPECT_EQ(c[0][0], 14);
  EXPECT_EQ(c[0][1], 32);
  EXPECT_EQ(c[1][1], 77);
  EXPECT_EQ(matmul(l.rows(), l.rows(), c.rows(), 2, 3, 2, 3), 0);
}

TEST(MatrixRules, SolvingAgainstTheDecomposition) {
  double vals[3][3] = {{2, 1, 1}, {1, 3, 2}, {1, 0, 0}};
  SSMatrix a(3, 3);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) a[i][j] = vals[i][j];
  int indx[3];
  double d;
  // Leaves the decomposition in a and the row exchanges in indx. lubksb needs both, so it comes
  // after, and it overwrites b with the solution.
  ASSERT_EQ(ludcmp(a.rows(), 3, indx, &d), 1);
  double b[3] = {4, 5, 6};   // x = (6, 15, -23)
  lubksb(a.rows(), 3, indx, b);
  EXPECT_NEAR(b[0], 6, 1e-12);
  EXPECT_NEAR(b[1], 15, 1e-12);
  EXPECT_NEAR(b[2], -23, 1e-12);
  SSMatrix zero(2, 2);
  zero[0][0] = 1, zero[0][1] = 1, zero[1][0] = 0, zero[1][1] = 0;
  EXPECT_EQ(ludcmp(zero.rows(), 2, indx, &d), 0);
}

TEST(MatrixRules, TransposeExchangesDimensions) {
  int tp, tr, tc;
  // The first argument picks the pair to exchange: 1 rows and columns, 2 planes and rows, 3 planes
  // and columns. Packing the sizes into one number works while they stay below 10.
  ssTransposeSizes(1, 2, 3, 4, &tp, &tr, &tc);
  EXPECT_EQ(tp * 100 + tr * 10 + tc, 243);
  ssTransposeSizes(2, 2, 3, 4, &tp, &tr, &tc);
  EXPECT_EQ(tp * 100 + tr * 10 + tc, 324);
  ssTransposeSizes(3, 2, 3, 4, &tp, &tr, &tc);
  EXPECT_EQ(tp * 100 + tr * 10 + tc, 432);

  KelData row = KvMakeArray(0);
  for (int i = 0; i < 3; ++i) row = KvAddIntToArray(row, i, i + 1);
  KelData t = ssTransposeArray(nullptr, row, 1);   // one plane of 3 rows of 1
  int p, r, c;
  KvCube* cube = KvInitCube(t, &p, &r, &c);
  ASSERT_NE(cube, nullptr);
  EXPECT_EQ(p * 100 + r * 10 + c, 131);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(KvIntFromDataPtr(KvCubeElement(cube, 0, i, 0)), i + 1);
  KvFreeCube(cube);
  KvFreeData(t);
  KvFreeData(row);
}

TEST(AddinTable, EntriesJoinTheNamesAndEndTheTable) {
  auto* table = static_cast<SSAddinFuncEntry*>(calloc(SS_ADDIN_TABLE_ENTRIES, sizeof(SSAddinFuncEntry)));
  KelData (*handler)(KelData) = [](KelData a) { return a; };
  EXPECT_EQ(addEntryToFuncTable(table, 0, "Date", handler, "DATUM", "DATE", "DATUM(y, m, d)", 1), 1);
  EXPECT_STREQ(table[0].name, "DATUM:DATE");
  EXPECT_STREQ(table[0].category, "Date");
  EXPECT_STREQ(table[0].help, "DATUM(y, m, d)");
  EXPECT_EQ(table[0].handler, handler);
  EXPECT_EQ(addEntryToFuncTable(table, 1, "Date", handler, nullptr, "X", "h", 1), 0);
  EXPECT_EQ(table[1].name, nullptr);
  EXPECT_EQ(table[1].handler, nullptr);
  // The last entry stays the terminator; beyond the table nothing is written.
  EXPECT_EQ(addEntryToFuncTable(table, 59, "c", handler, "A", "B", "h", 1), 0);
  EXPECT_EQ(addEntryToFuncTable(table, 60, "c", handler, "A", "B", "h", 1), 0);
  EXPECT_EQ(table[59].name, nullptr);
  // The entry holds its category, name and help as heap strings, so they are freed before the
  // table that points to them.
  free(table[0].category), free(table[0].name), free(table[0].help), free(table);
  // This set differs from that of ssStatusIsError: 3, 6 and 16 count here but not there, while 4
  // counts there but not here.
  for (int st = 0; st < 45; ++st)
    EXPECT_EQ(IsSplError(nullptr, st), st == 2 || st == 3 || st == 6 || st == 16) << st;
}

}  // namespace
