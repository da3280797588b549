// The dump's line layer: folding at the line length and reading folded lines back,
// the 7-bit conversion on both sides, quoted text and numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dumpline.h"
#include "sheetdoc.h"

namespace {

// Pairs the writer with the reader: fold() gives the physical lines for one logical line,
// readAll() turns physical lines back into logical ones, and both take the line length, which must
// agree for a round trip.
struct Lines : ::testing::Test {
  SheetDoc doc;
  SSWriteBuf buf;
  AFileInfo info{};
  void SetUp() override {
    ASSERT_TRUE(ssAllocWriteBuf(doc.ctx, &buf));
    // With this encoding the fold also escapes bytes outside printable ASCII.
    info.encoding = 1;
  }
  void TearDown() override { ssFreeWriteBuf(doc.ctx, &buf); }
  std::string fold(const std::string& line, int L) {
    // The buffer is shared by all folds of a test; resetting the length makes the result hold this
    // line alone. The caller supplies the newline that ends the line.
    buf.length = 0;
    EXPECT_EQ(ss_fdump(doc.ctx, &buf, L, &info, line.c_str()), 0);
    return std::string(buf.data, size_t(buf.length));
  }
  // SSDumpText points into text without copying it, so text must outlive the loop. A last line
  // without a newline is still returned as a line.
  static std::vector<std::string> readAll(const std::string& text, int L) {
    SSDumpText in;
    in.data = text.data();
    in.length = text.size();
    in.lineLength = L;
    std::vector<std::string> lines;
    std::string line;
    while (ssNextDumpLine(&in, line) == 1) lines.push_back(line);
    return lines;
  }
};

// The running digits make a character lost or doubled at a fold visible, which a run of one letter
// would show only by its length.
std::string digits(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += char('0' + i % 10);
  return s;
}

// The first physical line holds L characters, and a continuation holds a blank and L - 1 more, so
// 20 characters split into 10, 9 and 1. A line that is exactly full is followed by a continuation
// even if nothing is left, as at 10 and 19; at 18 the second line has room and ends the text.
TEST_F(Lines, FoldsAtTheLineLength) {
  const int L = 10;
  struct Case { size_t length; std::string want; };
  const std::string d = digits(30);
  const Case cases[] = {
      {0, "\n"},
      {9, d.substr(0, 9) + "\n"},
      {10, d.substr(0, 10) + "\n \n"},
      {11, d.substr(0, 10) + "\n " + d.substr(10, 1) + "\n"},
      {18, d.substr(0, 10) + "\n " + d.substr(10, 8) + "\n"},
      {19, d.substr(0, 10) + "\n " + d.substr(10, 9) + "\n \n"},
      {20, d.substr(0, 10) + "\n " + d.substr(10, 9) + "\n " + d.substr(19, 1) + "\n"},
  };
  for (const Case& c : cases) {
    const std::string line = d.substr(0, c.length);
    const std::string text = fold(line + "\n", L);
    EXPECT_EQ(text, c.want) << c.length;
    EXPECT_EQ(readAll(text, L), std::vector<std::string>{line}) << c.length;
  }
}

TEST_F(Lines, RoundTripsAtTheUsualLengthWithEscapes) {
  // Bytes outside printable ASCII are escaped before the fold, so the fold counts
  // escaped characters; reading undoes both.
  std::vector<std::string> lines = {"A!B7: plain", std::string(200, 'x'),
                                    "(DN||) A!A1: caf\xe9 \x01 tab\there ^caret", digits(160),
                                    std::string(79, 'y') + "\xff", "two\nlines\n"};
  std::string text;
  // Newlines inside an entry are part of its data: "two\nlines\n" must come back as one logical
  // line, so only the newline added here ends it.
  for (const auto& l : lines) text += fold(l + "\n", SS_DUMP_LINE_LENGTH);
  size_t start = 0;
  for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1) {
    EXPECT_LE(nl - start, size_t(SS_DUMP_LINE_LENGTH));
    // The cast matters where char is signed: a raw 0xe9 would be negative there and pass the
    // comparison.
    for (size_t i = start; i < nl; ++i) EXPECT_LT(static_cast<unsigned char>(text[i]), 128u);
  }
  EXPECT_EQ(readAll(text, SS_DUMP_LINE_LENGTH), lines);
}

TEST_F(Lines, ReaderDropsTrailingControlsAndBoundsPhysicalLines) {
  // CR LF endings read as LF; a 1000-byte unfolded line is taken as two physical
  // lines, the first of the 600 characters a read takes, never read past.
  EXPECT_EQ(readAll("abc\r\n\r\nlast", 80), (std::vector<std::string>{"abc", "", "last"}));
  const std::string longLine(1000, 'z');
  // The line length of 2000 rules out folding as the cause of the split; the reader's own bound
  // yields 600 and then 400 characters.
  const auto lines = readAll(longLine + "\n", 2000);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].size() + lines[1].size(), 1000u);
  EXPECT_EQ(lines[0].size(), size_t(SS_DUMP_PHYSICAL_LINE));
}

TEST_F(Lines, EndlessContinuationIsCutAtTheLogicalLimit) {
  std::string text = std::string(10, 'a') + "\n";
  // A blank and nine letters fill the ten columns exactly, so every line calls for another one. In
  // all, 10 + 3000 * 9 = 27010 characters are offered.
  for (int i = 0; i < 3000; ++i) text.append(1, ' ').append(9, 'b').append(1, '\n');
  SSDumpText in;
  in.data = text.data();
  in.length = text.size();
  in.lineLength = 10;
  std::string line;
  ASSERT_EQ(xfgets(&in, line), 2);   // the text ended inside the line
  EXPECT_EQ(line.size(), size_t(SS_DUMP_LOGICAL_LINE));
  EXPECT_TRUE(in.overlong);
  // The excess is read and dropped, so the rest of a cut line does not turn up as lines of its
  // own.
  EXPECT_EQ(in.position, text.size());
}

TEST_F(Lines, LimitStopsContinuations) {
  const std::string text = fold(digits(45) + "\n", 10) + "next\n";
  SSDumpText in;
  in.data = text.data();
  in.length = text.size();
  in.lineLength = 10;
  std::string line;
  // The limit is tested between physical lines and does not cut one: after 10 characters the
  // reader goes on, after 10 + 9 = 19 it has passed 15 and stops. The result may thus be longer
  // than the limit.
  ASSERT_EQ(xfgets(&in, line, 15), 1);
  EXPECT_EQ(line, digits(19));
}

TEST(QuotedText, RoundTrips) {
  SheetDoc doc;
  const std::string texts[] = {"", "plain", "say \"hi\"", "back\\slash", "\\\"", "end\\"};
  for (const std::string& t : texts) {
    std::string q = t;
    EscapeAllQuotes(doc.ctx, q);
    std::string back;
    const std::string line = "x" + q + "  tail";
    // The result is the index just past the closing quote. The x in front checks that the start
    // offset is counted: the empty text becomes two quotes and gives 3. The entry ending in a
    // backslash checks that its closing quote is not taken for an escaped one.
    EXPECT_EQ(getEscapedStr(line, 1, back), 1 + q.size()) << q;
    EXPECT_EQ(back, t);
  }
  std::string q = "a\"b\\c";
  EscapeAllQuotes(doc.ctx, q);
  EXPECT_EQ(q, "\"a\\\"b\\\\c\"");
  std::string out;
  // The three failures are a missing closing quote, a backslash with nothing after it, and a start
  // that is not a quote.
  EXPECT_EQ(getEscapedStr("\"never closed", 0, out), std::string::npos);
  EXPECT_EQ(getEscapedStr("\"trailing\\", 0, out), std::string::npos);
  EXPECT_EQ(getEscapedStr("no quote", 0, out), std::string::npos);
}

TEST(Numbers, SeventeenDigitsAndTheDecimalCharacter) {
  SheetDoc doc;
  std::string out;
  // Seventeen significant digits are enough to read any double back exactly, at the price of the
  // final 1 here. Values such as 42 and -0.5 get no padding zeros.
  BestDspStr(doc.ctx, 0.1, out, false);
  EXPECT_EQ(out, "0.10000000000000001");
  BestDspStr(doc.ctx, 1e300, out, false);
  EXPECT_EQ(out, "1.0000000000000001e+300");
  BestDspStr(doc.ctx, 42, out, false);
  EXPECT_EQ(out, "42");
  BestDspStr(doc.ctx, -0.5, out, false);
  EXPECT_EQ(out, "-0.5");
  NumberSymbols comma{};
  comma.bytes[NUMSYM_DECIMAL] = ',';
  NumberSymbols* saved = doc.ctx->symbols;
  doc.ctx->symbols = &comma;
  // The last argument chooses between the document's decimal character and a plain point; with
  // false the point stays even while the comma is set.
  BestDspStr(doc.ctx, 2.5, out, true);
  EXPECT_EQ(out, "2,5");
  BestDspStr(doc.ctx, 2.5, out, false);
  EXPECT_EQ(out, "2.5");
  // comma is a local variable, so the context must not keep pointing at it once the test ends.
  doc.ctx->symbols = saved;
}

}  // namespace
