// The vocabulary of the graphics text document and its writer's output primitives:
// the keyword table as stored, kind names and value words, and strings with their
// escapes and folding.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "cvtfixture.h"
#include "kgvocab.h"
#include "kgwrite.h"

namespace {

// The keyword table as stored, marks included.
const char* const kStoredKeywords[] = {
    "ANGLE", "AREA", "ARR", "ARROW", "ARROW_STYLE", "ARTYP", "AT", "AUDIO1!", "AUTOGRID!",
    "AXATTR!", "AXES!", "AXIS_FMT!", "AXIS_MAJOR!", "AXIS_MINOR!", "AXLABATTR!", "AXTIKATTR!",
    "AXTIKLABATTR!", "BACKFILL", "BACKGROUND_COLOR", "BACK_COLOR", "BAR_INFO!", "BASE!", "BEGIN",
    "BG_PART!", "BOLD", "BUILD_INFO!", "BUSINESS!", "CANGLE", "CAT", "CBACK", "CBACKFILL", "CBOLD",
    "CFONT", "CENTER!", "CFLD_XYSCALE", "CHART", "CHART_COUNTS", "CHART_INFO!", "CHRATTR!",
    "CH_SPACE", "CHOR_JUST", "CLASS", "CLINEFILL", "CLIPMASK", "CLIPPATH", "CLOSE", "CL_SPACE",
    "CITALICS", "CMARGINS", "COLATTR!", "COLORMAP", "COLUMNS", "COMPRESSION", "CONTROL_POINTS!",
    "CONTROL_PTS!", "CORNER", "CPARA", "CRECT!", "CSCALE", "CSHADOW", "CSHEAR", "CSHR_ANG",
    "CSIZE", "CSTR!", "CSTYLE", "CSTXT!", "CSUBSUP", "CTLS!", "CTHICKNESS", "CTXT!", "CTXTXYOFF",
    "CTHRU", "CV_SPACE", "CVER_JUST", "CUNDERLINE", "CURRENT_PAGE!", "CXYOFFS", "C_SCHEME!", "DAT",
    "DATA", "DATALABEL!", "DATATYPE!", "DATGROUP", "DEFATR!", "DEF_PAGE", "DEF_TABSIZE!", "DEPTH",
    "DOCDIMENSIONS", "EDITOR!", "ELEM", "ENCODING", "END", "END_ANGLE", "EPS", "EVEN!", "EVENODD!",
    "EXTENT", "FILLNAMES!", "FILL_PAT", "FINAL!", "FIRST!", "FIXED", "FLD_XYSCALE", "FONT",
    "FOOT!", "FOOTATR!", "FOOTER!", "FOREGROUND_COLOR", "FORE_COLOR", "FORMAT", "GAP!", "GHOSTED",
    "GRAD!", "GRADIENT!", "GRAPHICS!", "GRID_DPI!", "GRID_FACTOR!", "GRIDS", "GRIDSIZE!",
    "GRID_UNITS!", "GRPATTR!", "GRPBUF!", "GRPLABATTR!", "GRP_INFO", "HANDOUT_MASTER!", "HDRFTR!",
    "HEADER!", "HEIGHT", "HHDRFTR!", "HIDDEN", "HIDE_BACKGD!", "HIDE_OBJECTS!", "HIDE_SLIDE!",
    "HLINK", "HORIZONTAL_JUSTIFICATION", "HORZ", "HOR_JUST", "HPAGEHYT", "HPAGEON!", "HPAGEWID",
    "HPAGEXY", "HPRINTBLEED", "HPRINTGUIDES", "HPRINTHYT", "HPRINTLAND", "HPRINTMARG",
    "HPRINTMARKS", "HPRINTWID", "HYPERLINKS", "H_SPACE", "IMAGE_FMT!", "INDEX", "INNER!",
    "INS_AREA!", "INS_REF!", "ISA", "ISA_AXIS", "ISA_AXLAB", "ISA_BODY", "ISA_DATGRP",
    "ISA_DATLAB", "ISA_FOOTER", "ISA_GRID", "ISA_LEGEND", "ISA_SUBTITLE", "ISA_TITLE", "ITALICS",
    "LABEL!", "LABEL_FILTER!", "LAYERS", "LAYOUT_ID!", "LEGALIGN!", "LEGBOXATTR!", "LEGEND",
    "LEGFMT!", "LEGLABATTR!", "LEGMARG!", "LEGTITATTR!", "LINATTR!", "LINEFILL",
    "LINE_BACKGROUND_COLOR", "LINE_BACK_COLOR", "LINE_COLOR", "LINE_FOREGROUND_COLOR",
    "LINE_FORE_COLOR", "LINE_PAT", "LINE_PATTERN", "LINE_SPACE", "LOCKED", "LSHAPE", "L_ARROW",
    "L_SPACE", "L_WIDTHS", "MACRO!", "MAJDPT!", "MAJHRZ!", "MAJVRT!", "MARGIN", "MARGINS",
    "MARKER", "MASK", "MINDPT!", "MINHRZ!", "MINVRT!", "MISC_CHART_INFO!", "NLINES!", "NOTES!",
    "NOTES_MASTER!", "NOTE_SIZE!", "NSIDES", "NULL_FMT!", "NULL_VAL!", "NUM_FMT!", "N_ATTR0!",
    "N_ATTR1!", "N_ATTR2!", "N_ATTR3!", "N_ATTR4!", "N_ATTR5!", "N_EXT1!", "N_EXT2!", "NHDRFTR!",
    "NPAGEHYT", "NPAGEON!", "NPAGEWID", "NPAGEXY", "NPRINTBLEED", "NPRINTGUIDES", "NPRINTHYT",
    "NPRINTLAND", "NPRINTMARG", "NPRINTMARKS", "NPRINTWID", "ODD!", "OFFSET", "OLD_DATATYPE!",
    "OLD_GRP!", "OHDRFTR!", "OPAGEHYT", "OPAGEON!", "OPAGEWID", "OPAGEXY", "OPRINTBLEED",
    "OPRINTGUIDES", "OPRINTHYT", "OPRINTLAND", "OPRINTMARG", "OPRINTMARKS", "OPRINTWID", "ORIGIN",
    "OUTER!", "OUTLINE!", "OUTLINE_MASTER!", "PAGEHYT", "PAGEON!", "PAGEWID", "PAGEXY",
    "PAGEZEROS", "PAGE_BACKGD!", "PARA", "PART", "PATTERN", "PHDRFTR!", "PICT!", "PICTURE",
    "PIE_INFO", "PLOT!", "PNTS!", "POINTS!", "POLATTR!", "POSITION", "PRINTBLEED", "PRINTGUIDES",
    "PRINTHYT", "PRINTLAND", "PRINTMARG", "PRINTMARKS", "PRINTSCALE", "PRINTWID", "R_ARROW",
    "READOUT!", "RECOLOR", "REVERSE", "REZ", "RNGSTR!", "ROWDAT", "RULERON!", "RUN_MACRO", "SAME!",
    "SCALE", "SCALE_CORNERS", "SESSION", "SH_ARR", "SH_ELEM", "SHADOW", "SHADOWCOLOR",
    "SHADOWSIZE", "SHEAR", "SHR_ANG", "SIZE", "SLIDE_CYCLE!", "SLIDE_INFO!", "SLIDE_MASTER!",
    "SLIDE_NOTES!", "SLIDE_OUTLINE!", "SLIDE_SHOW", "SLIDE_STYLE!", "SPAN!", "SSHAPE",
    "START_ANGLE", "STICKY!", "STYLE", "STYS", "SUBSUP", "SUBTXT", "SUBTITLE!", "SUBTITLEATR!",
    "SUBS!", "S_ATTR0!", "S_ATTR1!", "S_ATTR2!", "S_ATTR3!", "S_ATTR4!", "S_ATTR5!", "S_EXT1!",
    "S_EXT2!", "TABSTOPS", "TAG!", "TEMPLATED", "TEMPLATE_FLAGS", "THICKNESS", "THREE_D!", "THRU",
    "TIK_ALIGN!", "TIK_TYPE!", "TITLE!", "TITLEATR!", "TITLE_ALIGN!", "TITLE_MASTER!", "TOP_ATTR",
    "TRANS!", "TRANSPARENT", "TREND!", "TXTATTR!", "TXTXYOFF", "TYPE", "T_ATTR0!", "T_ATTR1!",
    "T_CTLS!", "T_PNTS!", "T_POS", "UNDERLINE", "UNITS!", "USE!", "USERDEF!", "VERSION!", "VERT",
    "VERTICAL_JUSTIFICATION", "VER_JUST", "VIEW!", "V_ALIGN", "V_SPACE", "WIDECHARS", "WIDTH",
    "WIN_SIZE", "WORDSONLY", "X!", "XYOFFS", "XYRAD", "XYRES", "X_AXIS", "Y!", "Y_AXIS", "Z!",
    "Z_AXIS", "ZOOM",
};

TEST(KgVocab, EveryKeywordHasItsSpellingAndIndex) {
  // The loop below indexes both tables with one counter, so a keyword added to only one of them
  // stops the build here.
  static_assert(sizeof kStoredKeywords / sizeof *kStoredKeywords == kTokCount);
  // Has to run before tok and TokPointers are read.
  InitTokens();
  int marked = 0;
  for (int i = 0; i < kTokCount; i++) {
    std::string stored = kStoredKeywords[i];
    // A trailing mark belongs to the stored form only: AUDIO1! must appear in tok as AUDIO1. The
    // mark is taken off a copy, so the table stays as it is, and each one is counted.
    if (stored.back() == '!') {
      stored.pop_back();
      marked++;
    }
    EXPECT_STREQ(tok[i], stored.c_str()) << "index " << i;
  }
  // Pins the number of marks. The spelling comparison cannot notice a mark lost from the list
  // above, because it strips them first.
  EXPECT_EQ(marked, 161);
  // The table ends with a null pointer one past the last keyword, so a scan can stop without
  // knowing the count.
  EXPECT_EQ(tok[kTokCount], nullptr);
  // No keyword begins with J, K or Q. The index by first letter holds -1 for them, which a lookup
  // must tell apart from the valid index 0.
  for (char letter : {'J', 'K', 'Q'}) EXPECT_EQ(TokPointers[letter - 'A'], -1);
}

TEST(KgVocab, KindNamesAndValueWords) {
  EXPECT_STREQ(pnm2[RECTANGLE], ".RECT");
  EXPECT_STREQ(pnm[REGULAR_POLY], "REGULAR_POLY");
  EXPECT_STREQ(pnm2[TEMPLATE], ".TMP");
  EXPECT_STREQ(pnm2[13], ".RGN");
  EXPECT_STREQ(pnm[0], "EMPTY");
  // Words stand for their index; the reader searches the tables in a fixed order,
  // so the first table holding a word decides its meaning.
  struct Case {
    // The columns are the word, the first table that holds it and its place there. An empty word
    // is also a match: it finds entry 7 of table 4.
    const char* word;
    int table;
    int index;
  } cases[] = {
      {"DASH_DOT", 0, 3}, {"BOTH_ENDS", 1, 3}, {"ARROW2", 2, 1}, {"NONE", 3, 7}, {"(UNDEFINED)", 3, 5},
      {"FACE12", 4, 12}, {"", 4, 7}, {"OTHER", 5, 3}, {"PT6", 6, 4}, {"EXTRA_LARGE", 7, 3},
      {"MEDIUM", 3, 2}, {"CENTER", 8, 1}, {"BASELINE", 9, 1}, {"JUSTIFIED", 8, 3}, {"DOUBLE", 10, 2},
      {"LZW", 11, 2}, {"BIT6", 12, 1},
  };
  for (const Case& c : cases) {
    int found = -1, index = -1;
    // The search stops at the first hit, so index still belongs to the table in found when the
    // loop ends. Reordering the tables could change what a shared word means.
    for (int t = 0; t < 13 && found < 0; t++)
      if ((index = kgWordIndex(kgValueTables[t], c.word)) >= 0) found = t;
    EXPECT_EQ(found, c.table) << c.word;
    EXPECT_EQ(index, c.index) << c.word;
  }
  // An index past the end or below zero gives null and not a neighbouring word, so callers can
  // pass a number that has no word.
  EXPECT_EQ(kgWord(kgValueTables[10], 4), nullptr);
  EXPECT_EQ(kgWord(kgValueTables[10], -1), nullptr);
  // A table is a pointer with a count, so one can be built on the spot from the first two words of
  // sts.
  EXPECT_STREQ(kgWord({sts, 2}, 1), "TRUE");
}

// Runs the output primitives against a memory buffer and looks at the exact bytes.
class KgOut : public CvtTest {
 protected:
  void SetUp() override {
    // The base set-up comes first because the lines after it already use st.
    CvtTest::SetUp();
    writeToMemory();
    st->fileInfo.encoding = 1;
  }
  // Restarts the buffer on each call, so the result holds this string alone. A nonzero
  // quoteWritten says that the opening quote is already out; the closing one is written either
  // way. If last is given it receives the return value of mlOutString, the column reached.
  std::string out(const std::u16string& text, int quoteWritten = 0, int* last = nullptr) {
    writeToMemory();
    // Both types are 16 bits wide, and c_str() supplies the terminating zero that marks the end,
    // as no length is passed.
    int n = mlOutString(&ge, st, reinterpret_cast<const uint16_t*>(text.c_str()), quoteWritten);
    if (last) *last = n;
    return written();
  }
};

TEST_F(KgOut, StringsAreEscapedAndFoldedAfter63Characters) {
  // A break comes once the column reaches 64, and the opening quote counts as one. With 62
  // characters the column is 63 and the line stays whole; with 63 it is 64 and breaks, even though
  // only the closing quote is left. The space after a break is not counted, so in the case of 130
  // characters the lines hold 63, 64 and 3.
  const std::u16string s62(62, u'a'), s63(63, u'a');
  const std::string a62(62, 'a'), a63(63, 'a');
  struct Case {
    std::u16string text;
    int quoteWritten;
    std::string expected;
  } cases[] = {
      {u"", 0, "\"\""},
      {u"a\"b\\c\nd\te", 0, "\"a\\\"b\\\\c\\nd\\te\""},
      {s62, 0, "\"" + a62 + "\""},
      {s63, 0, "\"" + a63 + "\n \""},
      // Without its own opening quote the counter starts at 0: 63 fit.
      {s63, 1, a63 + "\""},
      {s63 + u"a", 1, a63 + "a\n \""},
      // The backslash of an escape at the limit takes its character along.
      {std::u16string(62, u'a') + u"\"x", 0, "\"" + a62 + "\\\"\n x\""},
      // A backslash that ends the text: the break follows it, the quote comes last.
      {std::u16string(61, u'a') + u"\\", 0, std::string(1, '"').append(61, 'a').append("\\\\\n \"")},
      {std::u16string(130, u'b'), 0,
       std::string(1, '"').append(63, 'b').append("\n ").append(64, 'b').append("\n ").append(3, 'b').append(1, '"')},
  };
  for (const Case& c : cases) EXPECT_EQ(out(c.text, c.quoteWritten), c.expected);
  int last = 0;
  out(u"abc", 0, &last);
  // Two quotes and three letters make 5.
  EXPECT_EQ(last, 5);
  out(s63, 0, &last);
  // The break reset the column to 0, and only the closing quote was counted after it.
  EXPECT_EQ(last, 1);
}

TEST_F(KgOut, CharactersOutsideSevenBitsAreEscapedOnlyWhenTheDocumentSaysSo) {
  const std::string escaped = out(u"\u00e9");
  // The escaped form itself is not fixed here; the test asks only that the raw byte is gone and
  // that everything written fits in seven bits.
  EXPECT_NE(escaped, "\"\xe9\"");
  // The cast is needed because plain char may be signed: a byte such as E9 would then be negative
  // and pass as less than 128.
  for (char c : escaped) EXPECT_LT(static_cast<unsigned char>(c), 128);
  st->fileInfo.encoding = 0;
  // With encoding 0 a character is written as its low byte: U+00E9 stays E9, while U+0141 keeps
  // only 41.
  EXPECT_EQ(out(u"\u00e9\u0141"), "\"\xe9\x41\"");
}

TEST_F(KgOut, IndentationAndLineEnds) {
  st->indentLevel = 3;
  EXPECT_EQ(mlOutIndent(&ge, st), 3);
  // A column other than 0 means the line already has text, so the next indent has to start a new
  // line first. The first call above wrote its three spaces without a break.
  st->column = 5;
  st->indentLevel = 12;
  // The level of 12 is capped, and the return value is the number of spaces written and not the
  // level asked for.
  EXPECT_EQ(mlOutIndent(&ge, st), kKgMaxIndent);
  // Indentation does not count towards the column, which agrees with the uncounted space after a
  // fold.
  EXPECT_EQ(st->column, 0);
  EXPECT_EQ(written(), "   \n         ");
  writeToMemory();
  st->column = 64;
  mlOutNewline(&ge, st);
  st->column = 65;
  mlOutNewline(&ge, st);
  // Of the two calls, made at columns 64 and 65, just one writes a line end, and the column is 0
  // afterwards.
  EXPECT_EQ(written(), "\n");
  EXPECT_EQ(st->column, 0);
}

}  // namespace
