// Attribute statements of graphics text documents, run through the keyword table's
// handlers the way object readers run them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tokfixture.h"
#include "mlinattr.h"
#include "mlintok.h"

namespace {

// Every run replaces both results: the attributes in st->curAttrs and the diagnostics in errors. A
// test must check them before it calls run again.
class AttrTest : public TokFixture {
 protected:
  // Runs the statements of text with fresh attributes; standard error is kept.
  void run(int version, const std::string& text) {
    // Words that no statement touches hold their defaults, so a case does not depend on the cases
    // before it.
    cvtInitAttrs(&ge, &st->curAttrs);
    // Set before any handler runs, since the same statement is stored differently by version:
    // FORE_COLOR 0 gives 2 in version 299, while FOREGROUND_COLOR 9 stays 9 in version 500.
    st->fileInfo.version = version;
    // The blank before END keeps it apart from the last argument; without it "PATTERN 4" would end
    // in "4END" and the loop would lose its stop word.
    readFrom(text + " END ");
    ::testing::internal::CaptureStderr();
    uint8_t flags = 0;
    // The loop also ends at the first token that is not a keyword. A handler that leaves one of
    // its arguments unread therefore stops the run, and the statements after it are not applied.
    while (mlInTok(&ge, st, 0) == TK_KEYWORD && std::string(st->scratch) != "END") {
      // A keyword without a handler fails the test here instead of being called through a null
      // pointer.
      ASSERT_NE(TokFuncs[st->tokIndex], nullptr) << st->scratch;
      TokFuncs[st->tokIndex](&ge, st, nullptr, &flags);
    }
    errors = ::testing::internal::GetCapturedStderr();
  }
  // Copies the half-open range from first to first + n, so a case with several values relies on
  // those attributes being neighbours in w.
  std::vector<int32_t> words(int first, int n) const { return {st->curAttrs.w + first, st->curAttrs.w + first + n}; }
  std::string errors;
};

TEST_F(AttrTest, StatementsSetTheirWords) {
  struct Case {
    int version;
    const char* text;
    // Index in the attribute words of the first value compared.
    int first;
    // Its length sets how many words are compared. "PATTERN 5 0 9 9" lists two, so what becomes of
    // the two nines is not checked. The order is that of storage, not of the text: BACKFILL <3 4 5
    // 800> is held as 800, 5, 3, 4.
    std::vector<int32_t> expected;
    // The whole of standard error, newline included; an empty string demands that the statement is
    // read without a diagnostic.
    const char* errors;
  } cases[] = {
      {500, "BACKFILL <3 4 5 800>", TA_FILL_PAT, {800, 5, 3, 4}, ""},
      {500, "LINEFILL <7 8 1 250>", TA_LINE_PAT, {250, 1, 7, 8}, ""},
      {500, "PATTERN 5 0 9 9", TA_FILL_PAT, {1000, 5}, ""},
      {500, "LINE_PATTERN 300 2 0 0", TA_LINE_PAT, {300, 2}, ""},
      {299, "PATTERN 4", TA_FILL_PAT, {1000, 5}, ""},  // 4 + 1 mapped as a percentage
      {500, "PATTERN OFF", TA_FILL_PAT, {0, 0}, ""},
      {500, "PATTERN \"x\"", TA_FILL_PAT, {0, 0}, "Err #10; line 1: `x'\n"},
      {500, "FILL_PAT 400 3 1 2 3", TA_FILL_PAT, {400, 3}, ""},
      {500, "FOREGROUND_COLOR 9 BACK_COLOR 11", TA_FILL_FG, {9, 11}, ""},
      {299, "FORE_COLOR 0 BACKGROUND_COLOR 15", TA_FILL_FG, {2, 21}, ""},
      {299, "FORE_COLOR 16 BACKGROUND_COLOR 99", TA_FILL_FG, {1, 2}, ""},
      {500, "LINE_FORE_COLOR OFF LINE_BACK_COLOR ON", TA_LINE_FG, {1, 2}, ""},
      {500, "STYLE DASHED", TA_STYLE, {1}, ""},
      {500, "STYLE \"x\"", TA_STYLE, {0}, "Err #12; line 1: `x'\n"},
      {500, "THICKNESS MEDIUM", TA_THICKNESS, {27}, ""},
      {500, "THICKNESS NONE", TA_THICKNESS, {0}, ""},
      {500, "THICKNESS 33", TA_THICKNESS, {33}, ""},
      {500, "SHADOW <4 1 20 30>", TA_SHADOW_TYPE, {1, 4, 20, 30}, ""},
      {319, "SHADOW 2", TA_SHADOW_TYPE, {2, 6, 15, 15}, ""},
      {500, "SHADOWCOLOR 8 SHADOWSIZE 5 6", TA_SHADOW_COLOR, {8, 5, 6}, ""},
      {500, "SIZE PT24", TA_SIZE, {240000}, ""},
      {500, "SIZE MEDIUM", TA_SIZE, {140000}, ""},
      {500, "SIZE SMALL", TA_SIZE, {80000}, ""},
      {500, "SIZE 0", TA_SIZE, {180000}, ""},
      {500, "SIZE \"x\"", TA_SIZE, {180000}, "Err #18; line 1: `x'\n"},
      {500, "THRU ON BOLD TRUE ITALICS 1", TA_THRU, {1, 1, 1}, ""},
      {500, "BOLD \"x\"", TA_BOLD, {0}, "Err #16; line 1: `x'\n"},
      // No scale chosen keeps the letters' size.
      {500, "SCALE 0 SHEAR 12 ANGLE -450", TA_SCALE, {10000, 12, -450}, ""},
      // The empty record of a text with no size nor colour takes the document's fill.
      {500, "BACKFILL <0 0 0 0 0 0 0> SIZE 0", TA_FILL_PAT, {0, 0, 1, 0}, ""},
      {500, "BACKFILL <2 0 0 0 0 0 0> SIZE 0", TA_FILL_PAT, {0, 0, 2, 0}, ""},
      {500, "SCALE 2.9", TA_SCALE, {2}, ""},
      {500, "PARA <1 2 3 4 5 6 7 8>", TA_PARA0, {1, 2, 3, 4, 5, 6, 7, 8}, ""},
      {500, "V_SPACE <10 30 20>", TA_VSPACE0, {10, 20, 30}, ""},
      {500, "L_SPACE 400", TA_L_SPACE, {400}, ""},
      {500, "LINE_SPACE 12", TA_VSPACE0, {0, 0, 167}, ""},
      {500, "LINE_SPACE 0", TA_L_SPACE, {250}, ""},
      {500, "MARGINS <1 2 3 4>", TA_MARGIN0, {1, 2, 3, 4}, ""},
      {319, "MARGINS 5 6 7 8", TA_MARGIN0, {5, 6, 7, 8}, ""},
      {500, "SHR_ANG <9 10>", TA_SHR_ANG0, {9, 10}, ""},
      {500, "FLD_XYSCALE <0 5000>", TA_FLD_XSCALE, {10000, 5000}, ""},
      {500, "FLD_XYSCALE <1073741823 -7>", TA_FLD_XSCALE, {10000, -7}, ""},
      {500, "STYS 3 CBACK 4", TA_STYS, {3, 5}, ""},
      {500, "UNDERLINE DOUBLE", TA_UNDERLINE, {2, 0}, ""},
      {500, "UNDERLINE 5", TA_UNDERLINE, {5, 1}, ""},
      // The word the writer puts out for underline 3.
      {500, "UNDERLINE THRU", TA_UNDERLINE, {3, 0}, ""},
      {500, "HOR_JUST CENTER VER_JUST BOTTOM", TA_HOR_JUST, {1, 2}, ""},
      {500, "HORIZONTAL_JUSTIFICATION RIGHT VERTICAL_JUSTIFICATION JUSTIFIED", TA_HOR_JUST, {2, 3}, ""},
      {500, "HOR_JUST \"x\"", TA_HOR_JUST, {0}, "Err #18; line 1: `x'\n"},
      {500, "XYOFFS <7> SUBSUP <1 -3>", TA_XYOFFS, {7, -3}, ""},
      {319, "XYOFFS 7 0 SUBSUP 0 -3", TA_XYOFFS, {7, -3}, ""},
      {500, "L_ARROW ON R_ARROW 3", TA_L_ARROW, {1, 3}, ""},
      {500, "R_ARROW 2 ARROW FIRST_END", TA_L_ARROW, {2, 0}, ""},
      {500, "ARROW BOTH_ENDS", TA_L_ARROW, {1, 1}, ""},
      {500, "L_ARROW 4 ARROW LAST_END", TA_L_ARROW, {0, 4}, ""},
      {500, "L_ARROW 4 ARROW DASHED", TA_L_ARROW, {0, 0}, ""},
      {500, "L_ARROW 1 ARROW_STYLE ARROW3", TA_L_ARROW, {3, 0}, ""},
      {500, "ARROW 5", TA_L_ARROW, {0, 0}, "Err #12; line 1: `5'\n"},
      {500, "MARKER 3", TA_MARKER, {3}, ""},
      {500, "MARKER ON", TA_MARKER, {1}, ""},
      {299, "L_ARROW 2 MARKER OFF", TA_L_ARROW, {0, 0, 0}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    run(c.version, c.text);
    EXPECT_EQ(words(c.first, int(c.expected.size())), c.expected);
    EXPECT_EQ(errors, c.errors);
  }
  // LINE_SPACE writes two places. The table looks at one stretch of words per case, so the second
  // place is checked here.
  run(500, "LINE_SPACE 12");
  EXPECT_EQ(st->curAttrs.w[TA_L_SPACE], 167);
  // The table shows CBACK 4 stored as 5. Here the mark that the attribute was set is checked,
  // which the number 0 must leave too.
  run(500, "CBACK 0");
  EXPECT_TRUE(taIsSet(st->curAttrs, TA_CBACK));
}

// ReadNULL is a real table entry, distinct from a null pointer; the handlers are only compared,
// not called.
TEST_F(AttrTest, MarkedKeywordsReadNothing) {
  for (const char* word : {"NOTES", "CENTER", "CRECT", "PNTS", "VERSION", "Z", "GRAPHICS", "EDITOR"}) {
    SCOPED_TRACE(word);
    const int i = cvtKeyword(word);
    // Stops before a negative index could reach TokFuncs.
    ASSERT_GE(i, 0);
    EXPECT_EQ(TokFuncs[i], ReadNULL);
  }
  // The counterpart: these need handlers of their own, so a table filled with ReadNULL throughout
  // would fail.
  for (const char* word : {"BACKFILL", "SIZE", "PATTERN", "FORE_COLOR"}) {
    const int i = cvtKeyword(word);
    ASSERT_GE(i, 0) << word;
    EXPECT_NE(TokFuncs[i], nullptr) << word;
    EXPECT_NE(TokFuncs[i], ReadNULL) << word;
  }
}

}  // namespace
