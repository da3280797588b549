// The statement writer of the Dedir-format writer on its own: statement syntax,
// folding of long lines, the escaping of text characters and its absence inside
// properties, and the named-character look-up.
#include <gtest/gtest.h>

#include <string>

#include "kw4.h"
#include "kw4chars.h"
#include "tokv4.h"

namespace {

std::string captured;
void Capture(int byte) { captured += static_cast<char>(byte); }

// A fresh writer whose output goes to `captured`.
struct StmtFixture : ::testing::Test {
  void SetUp() override {
    Kw4Reset();
    kw.sink = Capture;
    captured.clear();
  }
  void TearDown() override { Kw4Reset(); }
};

// Writes one text statement holding text (escaped as text).
std::string TextStatement(const std::string& text) {
  captured.clear();
  Okw4StartStmnt(KW_T);
  Okw4AddQuoted(text);
  Okw4EndStmnt();
  return captured;
}

TEST_F(StmtFixture, TextCharactersAreEscaped) {
  struct Case {
    std::string text, written;
  } cases[] = {
      {"plain", "<T \"plain\" >\n"},
      {"\xE9", "<T \"^oj\" >\n"},          // 233 = 0xE9: letters o and j
      {"a\tb", "<T \"a^ajb\" >\n"},        // tab
      {"say \"hi\"", "<T \"say \\\"hi\\\"\" >\n"},
      {"one\ntwo", "<T \"one\\ntwo\" >\n"},
      {"x^y", "<T \"x^^y\" >\n"},
      {"back\\slash", "<T \"back\\\\slash\" >\n"},
      {"\x01\x1F", "<T \"^ab^bp\" >\n"},
      {std::string("a\0b", 3), "<T \"a\" >\n"},  // NUL ends the text
  };
  for (const Case& c : cases) EXPECT_EQ(TextStatement(c.text), c.written) << c.text;
}

TEST_F(StmtFixture, PropertiesAreWrittenUnchanged) {
  kw.inParaProps = true;
  Okw4StartStmnt(KW_STYLE);
  Okw4AddItem("face:\"Caf\xE9\"");
  Okw4EndStmnt();
  EXPECT_EQ(captured, "<style face:\"Caf\xE9\" >\n");
}

TEST_F(StmtFixture, LongTextFoldsBeforeColumn78) {
  std::string out = TextStatement(std::string(100, 'a'));
  size_t start = 0;
  int lines = 0;
  while (start < out.size()) {
    size_t end = out.find('\n', start);
    std::string line = out.substr(start, end - start);
    EXPECT_LE(line.size(), 78u) << line;
    if (lines > 0) { EXPECT_EQ(line[0], ' ') << line; }
    if (end + 1 < out.size()) { EXPECT_EQ(line.back(), '\\') << line; }
    start = end + 1;
    ++lines;
  }
  EXPECT_EQ(lines, 2);
  EXPECT_EQ(out.substr(0, 78), "<T \"" + std::string(73, 'a') + "\\");
}

TEST_F(StmtFixture, ItemEndingAtColumn77StaysOnItsLine) {
  // "<P" (2) + blank (1) = 3 columns before the item; 74 more end it at column 77.
  Okw4StartStmnt(KW_P);
  Okw4AddItem(std::string(74, 'x'));
  EXPECT_EQ(captured.find('\\'), std::string::npos);
  Okw4EndStmnt();
  // No room is left for the blank before ">".
  EXPECT_EQ(captured, "<P " + std::string(74, 'x') + ">\n");
  captured.clear();
  Okw4StartStmnt(KW_P);
  Okw4AddItem(std::string(75, 'x'));
  Okw4EndStmnt();
  EXPECT_EQ(captured, "<P " + std::string(74, 'x') + "\\\n x >\n");
}

TEST_F(StmtFixture, EscapeTripletIsNotSplitAcrossLines) {
  std::string out = TextStatement(std::string(72, 'a') + "\xE9");
  // "<T \"" + 72 letters reaches column 76: the three characters need a new line.
  EXPECT_EQ(out, "<T \"" + std::string(72, 'a') + "\\\n ^oj\" >\n");
}

TEST_F(StmtFixture, EveryKeywordOpensItsStatement) {
  for (int n = 0; n < kKw4StmtCount; ++n) {
    captured.clear();
    Okw4StartStmnt(n);
    Okw4EndStmnt();
    EXPECT_EQ(captured, std::string(1, '<').append(kwStatements[n]).append(" >\n"));
  }
}

TEST(NamedCharacters, TableIsSortedAndFound) {
  for (int i = 1; i < kKw4SpecCharCount; ++i)
    ASSERT_LT(std::string(kwSpecChars[i - 1].name), std::string(kwSpecChars[i].name));
  struct Case {
    const char* name;
    int code, font;
  } cases[] = {{"alpha", 97, 1}, {"eacute", 233, 0}, {"check", 51, 2}, {"bomb", 77, 3}, {"AE", 198, 0}};
  for (const Case& c : cases) {
    const Kw4SpecChar* r = Okw4txtSpecCharSearch(c.name);
    ASSERT_NE(r, nullptr) << c.name;
    EXPECT_EQ(r->code, c.code) << c.name;
    EXPECT_EQ(r->font, c.font) << c.name;
  }
  EXPECT_EQ(Okw4txtSpecCharSearch("Amacron"), nullptr);  // written as "?"
  EXPECT_EQ(Okw4txtSpecCharSearch("nosuchname"), nullptr);
}

TEST(Autonumbers, NumbersInEachFormat) {
  struct Case {
    int format, counter;
    const char* text;
  } cases[] = {{0, 0, "1"},    {0, 41, "42"},   {1, 0, "A"},       {2, 2, "c"},       {3, 3, "IV"},
               {3, 8, "IX"},   {3, 13, "XIV"},  {3, 39, "XL"},     {3, 89, "XC"},     {3, 299, "CCC"},
               {3, 1998, "MCMXCIX"}, {4, 3, "iv"}, {1, 26, "["}};
  for (const Case& c : cases) EXPECT_EQ(Okw4WriteAnumValue(c.format, c.counter), c.text);
}

TEST(Clock, PacificTimeWithoutTouchingTheZone) {
  struct Case {
    time_t utc;
    int year, mon, mday, hour, min;
  } cases[] = {
      {949406400, 2000, 1, 1, 4, 0},     // 2000-02-01 12:00 UTC, standard time
      {963403200, 2000, 6, 12, 5, 0},    // 2000-07-12 12:00 UTC, daylight time
      {1710064800, 2024, 2, 10, 3, 0},   // 2024-03-10 10:00 UTC: 03:00 daylight
      {1710064799, 2024, 2, 10, 1, 59},  // one second before: 01:59 standard
      {1730624400, 2024, 10, 3, 1, 0},   // 2024-11-03 09:00 UTC: back to 01:00 standard
  };
  const char* before = getenv("TZ");
  std::string tzBefore = before ? before : "(unset)";
  for (const Case& c : cases) {
    struct tm t = Kw4PacificTime(c.utc);
    EXPECT_EQ(t.tm_year + 1900, c.year);
    EXPECT_EQ(t.tm_mon, c.mon);
    EXPECT_EQ(t.tm_mday, c.mday);
    EXPECT_EQ(t.tm_hour, c.hour) << c.utc;
    EXPECT_EQ(t.tm_min, c.min);
  }
  const char* after = getenv("TZ");
  EXPECT_EQ(after ? after : "(unset)", tzBefore);
}

}  // namespace

namespace {

TEST_F(StmtFixture, StyleNamesAreMadeUnique) {
  OmParaFormat normal{};
  snprintf(normal.name, sizeof normal.name, "kvNormal");
  snprintf(normal.targetName, sizeof normal.targetName, "kvNormal");
  kw.styles.push_back(Kw4Style{normal});
  struct Case {
    std::string source, target;
  } cases[] = {
      {"Heading 1", "Heading 1"},
      {"\x01\x02\x7F", "kvStyle"},          // nothing printable
      {"Body\tText\xE9", "BodyText"},       // control and 8-bit characters dropped
      {"kvNormal", "kvNormal001"},          // a clash takes the running number
      {"kvNormal", "kvNormal002"},
      {std::string(70, 'n'), std::string(60, 'n')},  // at most 60 characters are read
  };
  char out[63];
  for (const Case& c : cases) {
    Tokv4Module().OmTestFormatName(out, sizeof out, c.source.c_str());
    EXPECT_EQ(std::string(out), c.target) << c.source;
  }
  // The counter is a byte: after 255 clashes it starts again at 000.
  kw.formatNameCounter = 255;
  Tokv4Module().OmTestFormatName(out, sizeof out, "kvNormal");
  EXPECT_EQ(std::string(out), "kvNormal000");
}

TEST_F(StmtFixture, SectionStatementClosesTheSectionItDescribes) {
  struct Case {
    OmPage page;
    std::string items;
  } cases[] = {
      {{8500, 11000, 1000, 1000, 1000, 0, 1000, 0, {0}},
       "pageWidth:8500 pageHeight:11000 leftMargin:1000 rightMargin:1000 topMargin:1000 bottomMargin:1000"},
      {{11000, 8500, 1000, 1000, 30, 0, 1000, 0, {1}},  // landscape; margin 30 raised to 50; number format 1 -> 3
       "landscape pageWidth:8500 pageHeight:11000 leftMargin:50 rightMargin:1000 topMargin:1000 bottomMargin:1000"},
      {{8500, 11000, 100, 1000, 1000, 500, 1000, 700, {0}},  // binding margin; top 100 without header -> 250
       "pageWidth:8500 pageHeight:11000 bindingMargin:500 leftMargin:0 rightMargin:700 topMargin:250 bottomMargin:1000"},
  };
  for (const Case& c : cases) {
    Kw4Reset();
    kw.sink = Capture;
    captured.clear();
    OmPage next = c.page;
    next.width += 1;  // the next section differs, so the open one is closed
    kw.pageHanded = c.page;
    Okw4WriteSectionStmnt();  // opens the first section: nothing is written
    EXPECT_EQ(captured, "");
    kw.newSectStmnt = false;
    kw.pageHanded = next;
    Okw4WriteSectionStmnt();
    std::string flat;
    for (size_t i = 0; i < captured.size(); ++i) {
      if (captured.compare(i, 3, "\\\n ") == 0) {
        i += 2;
        continue;
      }
      flat += captured[i];
    }
    std::string expected = "<section " + c.items + " columns:1 pageNumFmt:" + (c.page.extra[0] == 1 ? "3" : "0") + " >\n";
    EXPECT_EQ(flat, expected);
  }
}

}  // namespace
