// The bottom of the reader: lines (headers, continuations, comments, escapes) and
// tokens (classification, strings, numbers, units, keyword tables, star lines).
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "readfixture.h"
#include "wpkeywords.h"
#include "wpreadint.h"

namespace {

// Reads tokens straight from a buffer, as the engine does.
class TokenTest : public ReadTest {
protected:
  std::string text;
  void start(const std::string& t, bool plain = true) {
    text = t;
    resetReadState(wp);
    WPREAD.wp = wp;
    WPREAD.info = &info;
    WPREAD.lineNo = 0;
    WPREAD.acceptPlainText = plain;
    WPREAD.bufBase = text.c_str();
    WPREAD.bufSize = int(text.size());
    WPREAD.bufPos = 0;
  }
  void TearDown() override {
    resetReadState(wp);
    ReadTest::TearDown();
  }
  std::vector<std::string> tokens() {
    std::vector<std::string> out;
    for (;;) {
      const char* t = oldGetTok(wp);
      if (!t[0]) return out;
      out.emplace_back(t);
    }
  }
  // The message of the reading error the call raises, or "" when none.
  template <class F>
  std::string failure(F f) {
    try {
      f();
    } catch (const WpReadFailure& e) {
      return e.text;
    }
    return "";
  }
};

TEST_F(TokenTest, CharactersSplitIntoTokens) {
  start("<text a:b \"a b\\\"c\" \"x\\ny\" 250#2\n");
  EXPECT_EQ(tokens(), (std::vector<std::string>{"<", "text", "a", ":", "b", "\"a b\"c", "\"x\ny", "250", "#", "2"}));
}

TEST_F(TokenTest, ClassificationOfWordsAndNumbers) {
  struct Case {
    const char* text;
    int code;
    int intValue;
    double floatValue;
  } cases[] = {
      {"12abc", WP_TOK_INT, 12, 0}, {"-7", WP_TOK_INT, -7, 0},     {"0", WP_TOK_INT, 0, 0},
      {"+5", WP_TOK_INT, 5, 0}, {"2147483647", WP_TOK_INT, INT_MAX, 0}, {"-2147483648", WP_TOK_INT, INT_MIN, 0},
      // Integers past 32 bits are held at the limit.
      {"99999999999999999999999", WP_TOK_INT, INT_MAX, 0}, {"-99999999999", WP_TOK_INT, INT_MIN, 0},
      {"1.2.3", WP_TOK_FLOAT, 0, 1.2}, {".", WP_TOK_FLOAT, 0, 0.0}, {"\"s\"", WP_TOK_STRING, 0, 0},
      {"T", WpTokCode("text"), 0, 0}, {"text", WpTokCode("text"), 0, 0},
      {"glossary_start", WpTokCode("start_glossary"), 0, 0}, {"LSM2", WpTokCode("lineSpacingMode2"), 0, 0},
      {"START_DATA", WpTokCode("start_data"), 0, 0},   {"Text", WP_TOK_UNKNOWN, 0, 0},
      // Only the decimal form counts: no hexadecimal, no infinity, no NaN.
      {"1.5e2x", WP_TOK_FLOAT, 0, 150.0}, {"0x1.8", WP_TOK_FLOAT, 0, 0.0}, {"-inf.", WP_TOK_FLOAT, 0, 0.0},
      {"+nan.0", WP_TOK_FLOAT, 0, 0.0},   {"1e999.", WP_TOK_FLOAT, 0, DBL_MAX}, {"2.e+", WP_TOK_FLOAT, 0, 2.0},
      {"1000000000000000000000000000000000000000000000000000000000000000000000.5", WP_TOK_FLOAT, 0, 1e69},
      // The exponent form "%g" writes is a float without a point; an "e" without
      // exponent digits ends an integer.
      {"1e+20", WP_TOK_FLOAT, 0, 1e20}, {"-3E-2", WP_TOK_FLOAT, 0, -0.03}, {"5e7", WP_TOK_FLOAT, 0, 5e7},
      {"12e", WP_TOK_INT, 12, 0}, {"7e+", WP_TOK_INT, 7, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    start(std::string("x ") + c.text + "\n");
    getTok(wp);  // the lenient first token
    EXPECT_EQ(getTok(wp), c.code);
    if (c.code == WP_TOK_INT) {
      EXPECT_EQ(WPREAD.intValue, c.intValue);
    } else if (c.code == WP_TOK_FLOAT) {
      EXPECT_DOUBLE_EQ(WPREAD.floatValue, c.floatValue);
    }
  }
}

TEST_F(TokenTest, MalformedNumbersFailExceptAsTheFirstToken) {
  for (const char* bad : {"00", "-0", "+"}) {
    SCOPED_TRACE(bad);
    start(std::string(bad) + " " + bad + "\n");
    EXPECT_EQ(getTok(wp), WP_TOK_UNKNOWN);
    EXPECT_EQ(failure([&] { getTok(wp); }), "line 1: Improperly formed number");
  }
}

// The codes the format fixes: the first keywords, the older keywords (each the code
// of its successor), the short forms, and the words of the revision-2 forms.
TEST_F(TokenTest, KeywordsAndSignatureWordsHaveTheirFixedCodes) {
  struct Case {
    const char* text;
    int code;
  } cases[] = {
      {"<", 3}, {">", 4}, {":", 5}, {"text", 6}, {"T", 6},
      {"glossary_start", 150}, {"start_glossary", 150}, {"S_G", 150}, {"glossary_end", 151}, {"end_glossary", 151},
      {"footnote_ref_start", 152}, {"start_footnote_ref", 152}, {"footnote_ref_end", 153},
      {"end_footnote_ref", 153}, {"footnote_start", 154}, {"start_footnote", 154}, {"footnote_end", 155},
      {"end_footnote", 155}, {"START_DATA", 209}, {"start_data", 209}, {"END_DATA", 210}, {"end_data", 210},
      {"spreadsheet", 212}, {"scaleX", 176}, {"scaleY", 177}, {"bitmap", 223}, {"pic", 231},
      {"inTOC", 411}, {"no-inTOC", 411}, {"noop", 411}, {"Pelluma", 387},
      {"horizontalMargin", WpTokCode("horizontalMargin")}, {"produp", WpTokCode("produp")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    start(std::string("x ") + c.text + "\n");
    getTok(wp);
    EXPECT_EQ(getTok(wp), c.code);
  }
  for (auto [word, code] : {std::pair{"22787917558746413706", 171}, {"22787917558746413700", 171},
                             {"22787917558746413708", 375}}) {
    start(std::string(word) + " 0 6\n");
    EXPECT_EQ(getTok(wp), code) << word;
  }
  start("x 2.5\n");
  getTok(wp);
  EXPECT_EQ(getTok(wp), 205);
  // A float is named by its code in messages, never as a keyword.
  start("x 2.5\n");
  getTok(wp);
  EXPECT_EQ(failure([&] { needTok(WP_FIRST_TOK_CODE + 1, wp); }), "line 1: Needed >, but got ..type 205..");
}

TEST_F(TokenTest, EveryKeywordOfEveryTableClassifiesToItsCode) {
  for (const WpKeyword* table : {OldToks, Toks, terseToks})
    for (const WpKeyword* k = table; k->keyword; ++k) {
      if (!strcmp(k->keyword, ".")) continue;  // a number, by the rules for numbers
      EXPECT_EQ(wpKeywordCode(k->keyword), k->code) << k->keyword;
    }
}

TEST_F(TokenTest, TokenErrorsCarryTheLineNumber) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"a\nb\"c\n", "line 2: Quote in illegal place."},
      {"a \\b\n", "line 1: Illegal character '\\'"},
      {"\"open\n", "line 1: End of line detected in a quoted string"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    start(c.text);
    EXPECT_EQ(failure([&] { tokens(); }), c.message);
  }
  start(std::string(40000, 'x') + "\n");
  EXPECT_EQ(failure([&] { tokens(); }), "line 1: Line too long");
}

TEST_F(TokenTest, LengthsAndTextSizesWithUnits) {
  struct Case {
    const char* text;
    int dfltUnits;
    bool points;
    int value;
  } cases[] = {
      {"250#2", 0, false, 35}, {"720", 1440, false, 500}, {"720", 0, false, 720}, {"254#3", 0, false, 10},
      {"12#5", 0, true, 0},    {"1200#5", 0, true, 12},   {"1000#6", 0, true, 12}, {"14", 1440, true, 14},
      // Thousandths stay as they are, negative ones too.
      {"-250#1", 0, false, -250}, {"-250#0", 0, false, -250}, {"-250#0", 1000, false, -250},
      {"-250#1", 1440, false, -250}, {"-250", 1000, false, -250}, {"720#0", 1440, false, 500},
      // A length beyond a thousand inches is bounded there, in any unit.
      {"2147483647", 0, false, 1000000}, {"-2147483648#1", 0, false, -1000000},
      {"2147483647#2", 0, false, 1000000}, {"1000000", 0, false, 1000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    start(std::string("x ") + c.text + " y\n");
    getTok(wp);
    WPREAD.defaultUnitsPerInch = c.dfltUnits;
    EXPECT_EQ(c.points ? getPoints(wp) : getMeasure(wp), c.value);
  }
  start("x 12#9 5#1\n");
  getTok(wp);
  EXPECT_EQ(failure([&] { getMeasure(wp); }), "line 1: Unknown unit type");
  EXPECT_EQ(failure([&] { getPoints(wp); }), "line 1: Improper unit type for text size");
}

TEST_F(TokenTest, StarLinesAreSkippedAndHooksRecorded) {
  start("a\n*HOOK open OnOpen\n*BEGIN X\n<hidden>\n*END X\nb\n");
  EXPECT_EQ(tokens(), (std::vector<std::string>{"a", "b"}));
  ASSERT_EQ(info.file.hookTable.size(), 1u);
  EXPECT_EQ(info.file.hookTable[0].first, "open");
  EXPECT_EQ(info.file.hookTable[0].second, "OnOpen");
}

TEST_F(TokenTest, HeaderLinesAndCommentLines) {
  start("*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n** one\n** two\nfirst\n", false);
  EXPECT_EQ(tokens(), std::vector<std::string>{"first"});
  EXPECT_EQ(info.fileVersion, 500);
  EXPECT_EQ(info.file.commentLines, (std::vector<std::string>{"** one\n", "** two\n"}));
  start("hello\n", false);
  EXPECT_EQ(failure([&] { tokens(); }), "Not an Corvexware file");
  start("hello\n", true);
  EXPECT_EQ(tokens(), std::vector<std::string>{"hello"});
  start("*BEGIN GRAPHICS VERSION=500/320 ENCODING=7BIT\nx\n", false);
  EXPECT_EQ(failure([&] { tokens(); }), "Not an Corvexware Dedir file");
}

TEST_F(TokenTest, ContinuedLinesJoin) {
  start("*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\nabc\\\n def\nz\n", false);
  EXPECT_EQ(oldGetTok(wp), std::string("abcdef"));
  EXPECT_EQ(WPREAD.lineNo, 3);
  start("*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\nabc\\\ndef\n", false);
  EXPECT_EQ(failure([&] { tokens(); }), "line 3: Line continuation must start with space");
  start("*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\nabc\\\n", false);
  EXPECT_EQ(failure([&] { tokens(); }), "line 2: EOF instead of line continuation");
  start("*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n\\\n", false);
  EXPECT_EQ(failure([&] { tokens(); }), "line 2: Can't continue empty line. Sorry.");
}

TEST_F(TokenTest, LinesAsTheLineReaderDeliversThem) {
  auto lines = [&](bool joinOnlyFrom400) {
    std::vector<std::string> out;
    while (wpReadLine(wp, true, true, joinOnlyFrom400) >= 0) out.emplace_back(WPREAD.lineBuf.data(), size_t(WPREAD.lineLen));
    return out;
  };
  // Before version 400 the escaped-text reader takes a backslash at the end as it stands.
  start("*BEGIN RIVAD VERSION=311/300 ENCODING=7BIT\nabc\\\n def\n", false);
  EXPECT_EQ(lines(true), (std::vector<std::string>{"abc\\\n", " def\n"}));
  // Comment lines are taken out at the top level only.
  start("*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n** top\n*BEGIN X\n** inner\n*END X\n", false);
  EXPECT_EQ(lines(false), (std::vector<std::string>{"*BEGIN X\n", "** inner\n", "*END X\n"}));
  EXPECT_EQ(info.file.commentLines, std::vector<std::string>{"** top\n"});
  // A revision-2 signature is itself the first line delivered.
  start("22787917558746413706 0 6\nx\n", false);
  EXPECT_EQ(getTok(wp), WP_TOK_REV2);
  EXPECT_EQ(info.fileVersion, 210);
}

// From a file, lines come whole by their length: across the pieces the file is read
// in, with NUL bytes kept in raw lines, and a line longer than the room in pieces.
TEST_F(TokenTest, LinesOfAFileComeWholeByTheirLength) {
  std::string path = scratch() + "/lines.kw";
  std::string header = "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n";
  std::vector<std::string> expected;
  std::string body;
  for (int i = 0; body.size() < (3u << 20); ++i) {
    std::string line = std::to_string(i) + std::string(size_t(i % 97), 'x') + (i % 5 != 1 ? "" : std::string(1, '\0')) + "y\n";
    expected.push_back(line);
    body += line;
  }
  expected.push_back(std::string(63998, 'L'));
  expected.push_back(std::string(2000, 'L') + "\n");
  expected.push_back("last");
  body += std::string(65998, 'L') + "\nlast";
  spit(path, header + body);
  start("");
  WPREAD.bufBase = nullptr;
  WPREAD.bufSize = 0;
  WPREAD.file = fopen(path.c_str(), "r");
  ASSERT_NE(WPREAD.file, nullptr);
  // The header line is read with decoding, as every first line is, and the line
  // after it delivered.
  std::vector<std::string> lines;
  ASSERT_GE(wpReadLine(wp, true, true, false), 0);
  lines.emplace_back(WPREAD.lineBuf.data(), size_t(WPREAD.lineLen));
  while (wpReadLine(wp, false, false, false) >= 0) lines.emplace_back(WPREAD.lineBuf.data(), size_t(WPREAD.lineLen));
  EXPECT_EQ(lines.size(), expected.size());
  EXPECT_TRUE(lines == expected);
  EXPECT_EQ(WPREAD.lineNo, int(expected.size()) + 1);
}

TEST_F(TokenTest, SevenBitCarriageReturnsReadAsNewlinesInStrings) {
  char line[32];
  int32_t encoding = 1;
  NormalizeOut("\"a\rb\"\n", line, sizeof line, &encoding);
  start(std::string("*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n") + line, false);
  EXPECT_EQ(oldGetTok(wp), std::string("\"a\nb"));
}

}  // namespace
