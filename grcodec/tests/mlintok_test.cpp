// Tokens of the graphics text document: numbers, strings, groups, words and the
// skipping of unknown words and sections.
#include <gtest/gtest.h>

#include <string>

#include "tokfixture.h"
#include "mlintok.h"

namespace {

class TokTest : public TokFixture {
 protected:
  int next(int skip = 0) { return mlInTok(&ge, st, skip); }
  std::string str(int i) {
    char* s = cvtGetStrFromTokVal(&ge, st, i);
    std::string out = s ? s : "<none>";
    gfree(&ge, s);
    return out;
  }
  // The rest of the input, unread.
  std::string rest() const {
    // Relies on inPos standing at the first unread byte and on a zero byte ending the input.
    return std::string(reinterpret_cast<const char*>(st->inPos));
  }
};

TEST_F(TokTest, NumbersReadAsTheirTypeAndValue) {
  struct Case {
    const char* text;
    int type;
    double value;
    // What must stay unread after the number. In "1.5e+x" the exponent has no digits, so the value
    // stays 1.5, yet "e+" is used up and only "x" is left. A lone "-" reads as the integer 0, and
    // a point alone makes "12." a real.
    const char* left;
  } cases[] = {
      {"1.5e+02 ", TV_REAL, 150.0, " "},  {"1.5e-02 ", TV_REAL, 0.015, " "}, {"1.5e+x", TV_REAL, 1.5, "x"},
      {"-.5 ", TV_REAL, -0.5, " "},       {"+7 ", TV_INT, 7, " "},           {"- ", TV_INT, 0, " "},
      {"12. ", TV_REAL, 12.0, " "},       {"0.1000 ", TV_REAL, 0.1, " "},    {"42,", TV_INT, 42, ","},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    readFrom(c.text);
    ASSERT_EQ(next(), TK_NUMBER);
    ASSERT_EQ(st->tokValCount, 1);
    EXPECT_EQ(st->tokVals[0].type, c.type);
    EXPECT_DOUBLE_EQ(cvtTokToFlt(st), c.value);
    EXPECT_EQ(rest(), c.left);
  }
  readFrom("0.1 ");
  next();
  // Compared exactly, not within a tolerance: trailing zeros must not change the last bits.
  EXPECT_EQ(st->tokVals[0].d, 0.1);  // the same real as 0.1000
  readFrom("-3.9 ");
  next();
  // Conversion cuts toward zero, so -3.9 gives -3 and not -4.
  EXPECT_EQ(cvtTokToInt(st), -3);
}

TEST_F(TokTest, StringsJoinContinuationLinesAndDecodeByVersion) {
  readFrom("\"Budget for\n 2026\" ");
  ASSERT_EQ(next(), TK_STRING);
  // The line break and the blank that starts the next line both vanish, so nothing separates "for"
  // from "2026".
  EXPECT_EQ(str(0), "Budget for2026");
  EXPECT_EQ(st->lineNumber, 2);

  struct Case {
    // Selects the escapes. At 0, "^E9" is a character in hexadecimal and a backslash is simply
    // dropped, so "\n" leaves "n"; at 300, "\n", "\t", "\\" and "\"" have their usual meanings.
    int version;
    const char* text;
    std::u16string wide;
  } cases[] = {
      {0, "\"caf^E9\"", u"caf\u00e9"},
      {0, "\"a\\nb\"", u"anb"},
      {300, "\"a\\nb\\tc\\\\d\"", u"a\nb\tc\\d"},
      {300, "\"say \\\"hi\\\"\"", u"say \"hi\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Must be set before the token is read, because the text is decoded at that moment.
    st->fileInfo.version = c.version;
    readFrom(c.text);
    ASSERT_EQ(next(), TK_STRING);
    ASSERT_EQ(st->tokVals[0].type, TV_STRING);
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(st->tokVals[0].text)), c.wide);
    // Counts 16-bit units without the closing zero: "caf^E9" gives 4.
    EXPECT_EQ(st->tokVals[0].len, int(c.wide.size()));
  }
}

TEST_F(TokTest, GroupsHoldNumbersStringsAndNaN) {
  // Commas, blanks and line breaks all separate values, and the line break still counts toward
  // lineNumber. NaN is stored as the integer 0.
  readFrom("<1, 2.5 \"x\"\n NaN> END ");
  ASSERT_EQ(next(), TK_GROUP);
  ASSERT_EQ(st->tokValCount, 4);
  EXPECT_EQ(st->tokVals[0].type, TV_INT);
  EXPECT_EQ(st->tokVals[0].i, 1);
  EXPECT_EQ(st->tokVals[1].d, 2.5);
  EXPECT_EQ(str(2), "x");
  EXPECT_EQ(st->tokVals[3].type, TV_INT);
  EXPECT_EQ(st->tokVals[3].i, 0);
  EXPECT_EQ(st->lineNumber, 2);
  EXPECT_EQ(next(), TK_KEYWORD);
}

TEST_F(TokTest, WordsAreClassified) {
  struct Case {
    const char* text;
    int kind;
    // Means something only together with the kind: 1 is both a switch that is on and the value
    // BIT6. An object word may also carry -1, as ".RGN" does. Keywords match in either case and
    // with "-" for "_".
    int index;  // -2: the keyword of the text itself
  } cases[] = {
      {"line_color ", TK_KEYWORD, cvtKeyword("LINE_COLOR")},
      {"LINE-COLOR ", TK_KEYWORD, cvtKeyword("LINE_COLOR")},
      {"PICTURE ", TK_KEYWORD, cvtKeyword("PICTURE")},
      {"CENTER ", TK_KEYWORD, cvtKeyword("CENTER")},
      {".POL ", TK_OBJECT, 4},
      {"RECTANGLE ", TK_OBJECT, 8},
      {".RGN ", TK_OBJECT, -1},
      {"REGION ", TK_NONE, 0},
      {"on ", TK_SWITCH, 1},
      {"FALSE ", TK_SWITCH, 0},
      {"DASH_DOT ", TK_VALUE, 3},
      {"MEDIUM ", TK_VALUE, 2},
      {"SMALL ", TK_VALUE, 5},
      {"EXTRA_LARGE ", TK_VALUE, 7},
      {"BIT6 ", TK_VALUE, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    readFrom(c.text);
    EXPECT_EQ(next(), c.kind);
    EXPECT_EQ(st->tokIndex, c.index);
  }
  // The cases above take their expected index from cvtKeyword itself, so a lookup that failed for
  // every word could still agree with them. These two checks rule that out.
  EXPECT_GE(cvtKeyword("LINE_COLOR"), 0);
  EXPECT_EQ(cvtKeyword("NO_SUCH_WORD"), -1);
}

TEST_F(TokTest, UnknownWordsVanishWithTheirArgument) {
  readFrom("WOBBLE <1 2 \"x\" 3> FRAGILE 7 END ");
  // With skip set, WOBBLE goes with its whole group and FRAGILE with its 7, and the call returns
  // at END. Without it, below, the unknown word itself comes back as TK_NONE.
  ASSERT_EQ(next(1), TK_KEYWORD);
  EXPECT_STREQ(st->scratch, "END");
  readFrom("WOBBLE 5 ");
  EXPECT_EQ(next(0), TK_NONE);
}

TEST_F(TokTest, PushedTokenComesBackOnce) {
  readFrom("12 END ");
  ASSERT_EQ(next(), TK_NUMBER);
  // Makes the next call repeat the last token with its value intact; the call after that reads on
  // to END.
  st->pushedTok = 1;
  EXPECT_EQ(next(), TK_NUMBER);
  EXPECT_EQ(cvtTokToInt(st), 12);
  EXPECT_EQ(next(), TK_KEYWORD);
}

TEST_F(TokTest, CommentLinesAreKeptAndCounted) {
  readFrom("# first\n# second\nEND ");
  ASSERT_EQ(next(), TK_KEYWORD);
  ASSERT_EQ(st->commentCount, 2);
  EXPECT_STREQ(st->comments[0], " first");
  EXPECT_STREQ(st->comments[1], " second");
  EXPECT_EQ(st->lineNumber, 3);
}

TEST_F(TokTest, SectionsAreSkippedToTheirOwnEnd) {
  // An END closes the section only when the section's own name follows. "END COLORMAP" and the
  // bare END are passed over, and "END PICTURE" finishes it, leaving STYLE.
  readFrom("PICTURE 1 2 END COLORMAP END END PICTURE STYLE ");
  ASSERT_EQ(next(), TK_KEYWORD);
  mlInTossSegment(&ge, st);
  EXPECT_EQ(next(), TK_KEYWORD);
  EXPECT_STREQ(st->scratch, "STYLE");
}

TEST_F(TokTest, EndOfInputInsideATokenIsAReadError) {
  // The first two run out inside a token. In the third PICTURE is complete, and the input runs out
  // while its END is being sought.
  for (const char* text : {"\"unterminated", "<1 2", "PICTURE 1 2"}) {
    SCOPED_TRACE(text);
    readFrom(text);
    EXPECT_THROW(
        {
          next();
          mlInTossSegment(&ge, st);
        },
        CvtEndOfInput);
  }
}

TEST_F(TokTest, DiagnosticsNameTheLineAndToken) {
  readFrom("\n\nWOBBLE ");
  next();
  ::testing::internal::CaptureStderr();
  mlInError(st, 7);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Err #7; line 3: `WOBBLE'\n");
}

TEST_F(TokTest, SectionKeywordsEndASession) {
  struct Case {
    const char* word;
    int version;
    int ends;
  } cases[] = {{"PICTURE ", 0, 1}, {"CHART ", 0, 1}, {"SESSION ", 299, 0}, {"SESSION ", 300, 1}, {"STYLE ", 500, 0}};
  // SESSION changes at exactly 300: 299 does not end the session. STYLE does not end it even at
  // 500.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    st->fileInfo.version = c.version;
    readFrom(c.word);
    next();
    EXPECT_EQ(cvtSegmentTerminator(&ge, st), c.ends);
  }
}

}  // namespace
