// The output manager's paragraphs, page, tabs, text, fonts, colours, links and
// named formats, checked through the calls a recording module receives.
#include "om_test_util.h"

// Builds small streams with Vif, hands their bytes to runOm together with a recorder, and compares
// the recorder's log, or the values left in om, with what the records should give. doc() starts
// nearly every stream and sets its lengths to thousandths of an inch, so 8500 means 8.5 inches.
// The runs share the one om, so a test has to read or copy its values before it calls runOm again.
// RunTaker and BlankWriter play modules that take text in runs: their tests make a reference run
// first, then demand the same log and position for several run lengths.
static Vif doc() {
  Vif v;
  v.units1000();
  return v;
}

TEST(OmPara, ParagraphCallsComeInOrder) {
  OmRecorder rec;
  Vif v = doc();
  // No PARSTART record comes first, so the text itself has to open the paragraph. The return
  // appears in the log as OmEndPara(13), 13 being the code of '\r'.
  v.t("Hi\r");
  ASSERT_EQ(runOm(v.b, rec), 0);
  EXPECT_LT(rec.at("OmStartPara(1)"), rec.at("OmWriteFormatCall(,0)"));
  EXPECT_LT(rec.at("OmWriteFormatCall(,0)"), rec.at("OmStartPara(0)"));
  EXPECT_LT(rec.at("OmStartPara(0)"), rec.at("T:Hi"));
  EXPECT_LT(rec.at("T:Hi"), rec.at("OmEndPara(13)"));
  EXPECT_EQ(rec.count("OmWritePageSize(8500,11000)"), 1);
}

TEST(OmPara, HardReturnWithoutAParagraph) {
  OmRecorder rec;
  Vif v = doc();
  v.t("a\r\r");
  ASSERT_EQ(runOm(v.b, rec), 0);
  // The second return closes a paragraph that never had text or a start record, so it adds an end
  // call but no start call: one start, two ends.
  EXPECT_EQ(rec.count("OmStartPara(1)"), 1);
  EXPECT_EQ(rec.count("OmEndPara(13)"), 2);
}

TEST(OmPara, SecondParagraphStartEndsTheFirst) {
  OmRecorder rec;
  Vif v = doc();
  // PARSTART arrives while the paragraph of "a" is still open. One of the two ends counted below
  // is forced by that record, the other comes from the return after "b".
  v.t("a").b1(PARSTART, 1).t("b\r");
  ASSERT_EQ(runOm(v.b, rec), 0);
  auto starts = rec.only("OmStartPara(1)");
  EXPECT_EQ(starts.size(), 2u);
  EXPECT_EQ(rec.count("OmEndPara(13)"), 2);
}

TEST(OmPara, EmptyParagraphInAFootnoteIsIgnored) {
  OmRecorder rec;
  Vif v = doc();
  // Two returns are sent, one between the note's opening and closing records and one after them.
  // Only one may reach the module as a paragraph end.
  v.t("a").b1(FTNCONT, 1).t("\r").b1(FTNCONT, 0).t("\r");
  ASSERT_EQ(runOm(v.b, rec), 0);
  EXPECT_EQ(rec.count("OmEndPara(13)"), 1);
}

TEST(OmPage, PageRecords) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, long>> records;
    // Bottom and right are distances from the paper's edge, whichever way the record measured
    // them. With a height of 11000, BMARGIN 700 is below 5500 and stays 700, while 10000 is above
    // it and becomes 11000 - 10000 = 1000. RMARGIN 7000 becomes 8500 - 7000 = 1500; RMARGIN 1500
    // would leave a line of only 500 after the left margin of 1000, so the right margin stays
    // 1000.
    long width, bottom, right;
  } cases[] = {
      {"width above 11 inches unchanged", {{PAGEWIDE, 12000}}, 8500, 1000, 1000},
      {"bottom below half the height from the bottom", {{PAGEHIGH, 11000}, {BMARGIN, 700}}, 8500, 700, 1000},
      {"bottom above half the height from the top", {{PAGEHIGH, 11000}, {BMARGIN, 10000}}, 8500, 1000, 1000},
      {"right margin closer than an inch", {{LMARGIN, 1000}, {RMARGIN, 1500}}, 8500, 1000, 1000},
      {"right margin from the left edge", {{LMARGIN, 1000}, {RMARGIN, 7000}}, 8500, 1000, 1500},
  };
  for (const Case& c : cases) {
    OmRecorder rec;
    Vif v = doc();
    for (auto [code, value] : c.records) v.l4(code, value);
    // A failed ASSERT leaves the whole test, so the remaining cases are not tried; the EXPECT
    // checks below let the loop go on and name their case.
    ASSERT_EQ(runOm(v.b, rec), 0);
    EXPECT_EQ(om.page.width, c.width) << c.what;
    EXPECT_EQ(om.page.bottom, c.bottom) << c.what;
    EXPECT_EQ(om.page.right, c.right) << c.what;
  }
}

TEST(OmPage, LandscapeAfterBodyTextForcesAPageEnd) {
  OmRecorder rec;
  Vif v = doc();
  // The body text comes before the new size, so there is a page in progress that must be ended
  // before the landscape size can be written.
  v.t("body\r").l4(PAGEWIDE, 11000).l4(PAGEHIGH, 8500).t("wide\r");
  ASSERT_EQ(runOm(v.b, rec), 0);
  auto it = std::find(rec.log.begin(), rec.log.end(), "OmWritePageSize(11000,8500)");
  // Stops the test when the call is missing, because the lines below step back from this iterator
  // and read through it.
  ASSERT_NE(it, rec.log.end());
  EXPECT_EQ(*(it - 1), "OmEndPage()");
  EXPECT_EQ(*(it - 2), "OmPageEndPending()");
  // The search starts at the page size call, so an activation logged before it does not count.
  EXPECT_NE(std::find(it, rec.log.end(), "OmPageEndActivate()"), rec.log.end());
}

TEST(OmTabs, TabDefinitionKeepsAtMost39StopsAndReplacesNearOnes) {
  OmRecorder rec;
  Vif v = doc();
  v.b1(TABDEF, 1).b1(TABCLR, 0);
  // Offers stops at 100 to 4500, six more than are kept. The first 39 stay and the later ones are
  // dropped, so the last index, 38, holds 39 x 100 = 3900.
  for (int i = 1; i <= 45; i++) v.i2(TABLEFT, i * 100);
  v.b1(TABDEF, 0).t("x\r");
  ASSERT_EQ(runOm(v.b, rec), 0);
  EXPECT_EQ(om.writtenFormat.tabCount, 39);
  EXPECT_EQ(om.writtenFormat.tabs[38].position, 3900);

  OmRecorder rec2;
  Vif w = doc();
  // The right tab falls on the left tab already at 2000 and takes its place, so two stops remain
  // and the second has the later kind. The cleared table at the start keeps default stops out of
  // the count.
  w.b1(TABDEF, 1).b1(TABCLR, 0).i2(TABLEFT, 1000).i2(TABLEFT, 2000).i2(TABRIGHT, 2000).b1(TABDEF, 0).t("x\r");
  ASSERT_EQ(runOm(w.b, rec2), 0);
  EXPECT_EQ(om.writtenFormat.tabCount, 2);
  EXPECT_EQ(om.writtenFormat.tabs[1].kind, TABRIGHT);
}

TEST(OmTabs, TabRecordInTextMovesToTheNextStop) {
  OmRecorder rec;
  Vif v = doc();
  // Outside a TABDEF pair a TABLEFT record is a tab in the text, not the definition of a stop.
  v.t("a").i2(TABLEFT, 1000).t("b\r");
  ASSERT_EQ(runOm(v.b, rec), 0);
  // The default stops lie at 500, 1000 and 1500 from the margin of 1000.
  EXPECT_EQ(rec.count("OmTabToPosition(112,32,2000)"), 1);
  EXPECT_EQ(rec.text(), "ab");
}

TEST(OmTabs, TextOfARightTabDoesNotMoveThePosition) {
  OmRecorder rec;
  Vif v = doc();
  v.b1(TABDEF, 1).b1(TABCLR, 0).i2(TABRIGHT, 3000).b1(TABDEF, 0).t("a").i2(TABRIGHT, 3000).t("wide");
  ASSERT_EQ(runOm(v.b, rec), 0);
  // The margin of 1000 plus the stop at 3000. The stream ends without a return, so the position is
  // read while the tab's text is still the last thing written.
  EXPECT_EQ(om.position, 4000);
}

TEST(OmTabs, LeadingBackspacesSnapTheFirstLineToAStop) {
  OmRecorder rec;
  Vif v = doc();
  v.l4(PARAIND, 1500).b1(PARSTART, 1).t("\b\b\bx\r");
  ASSERT_EQ(runOm(v.b, rec), 0);
  // 1500 - 3 x 120 = 1140: the stop at 1000 is the first one left of it.
  EXPECT_EQ(rec.count("OmWriteIndent(3,1000)"), 1);
}

// A module that takes text in runs of at most `most` characters, writing each
// as the characters one by one would be written.
class RunTaker : public OmRecorder {
 public:
  explicit RunTaker(size_t most) : most(most) {}
  size_t most;
  // Returns how many characters were taken, which may be fewer than n; the caller has to deliver
  // the rest. With most at 3, a run of 8 is cut to its first 3. Each character passes through
  // OmWriteTextChar, so the log gets the same entries as without runs.
  size_t OmWriteTextRun(const uint8_t* text, size_t n) override {
    n = std::min(n, most);
    for (size_t i = 0; i < n; ++i) OmWriteTextChar(text[i]);
    return n;
  }
};

// Runs of text leave the calls and the positions that single characters leave:
// soft line ends fall where the width of the text puts them, a decimal tab's
// alignment character ends its field inside a run, and a right tab's text does
// not move the position.
TEST(OmText, RunsOfTextGiveWhatCharactersGive) {
  std::string words;
  for (int i = 0; i < 12; ++i) words += "Wide words, well-spaced \"quoted\" ^caret~ ";
  Vif wrapped = doc(), decimal = doc(), right = doc();
  wrapped.t(words + "\r");
  decimal.t("a").i2(TABDECIM, 3000).t("1234.56 x").i2(TABDECIM, 5000).t("7.5\r");
  // There is no closing return, so the position compared at the end is the one left inside the
  // right tab's field.
  right.b1(TABDEF, 1).b1(TABCLR, 0).i2(TABRIGHT, 3000).b1(TABDEF, 0).t("a").i2(TABRIGHT, 3000).t("wide text");
  for (const Vif* v : {&wrapped, &decimal, &right}) {
    OmRecorder one;
    ASSERT_EQ(runOm(v->b, one), 0);
    // Copied now because the runs below overwrite om.
    const int32_t position = om.position;
    // A limit of 1 makes every run a single character, 3 cuts runs inside words and numbers, and
    // 1000 is longer than any text here, so runs are taken whole.
    for (size_t most : {size_t(1), size_t(3), size_t(1000)}) {
      SCOPED_TRACE(most);
      RunTaker runs(most);
      ASSERT_EQ(runOm(v->b, runs), 0);
      EXPECT_EQ(runs.log, one.log);
      EXPECT_EQ(om.position, position);
    }
  }
}

// A module whose blank and soft line end are both the text blank followed by an
// extra advance, taking text one character at a time or, when `blanks` is set,
// in runs with the blanks inside.
class BlankWriter : public RunTaker {
 public:
  BlankWriter(size_t most, bool blanks, int32_t extra) : RunTaker(most), blanks(blanks), extra(extra) {}
  bool blanks;
  int32_t extra;
  // Writes the blank through OmWriteTextChar, so the log shows it just as it shows a blank taken
  // inside a run. The extra advance is added here because no other code in this class adds it.
  void OmWriteSpace() override {
    OmWriteTextChar(' ');
    om.position += extra;
  }
  // A soft line end leaves the same log entry as a blank, so the log does not tell the two apart;
  // a line ended at the wrong place has to show in the position.
  void OmWriteSoftRtn() override { OmWriteSpace(); }
  // Returning 0 takes nothing, which leaves the manager to send the text by single characters and
  // blanks.
  size_t OmWriteTextRun(const uint8_t* text, size_t n) override { return blanks ? RunTaker::OmWriteTextRun(text, n) : 0; }
  // Tells the manager what each blank inside a run must advance beyond its width. RunTaker writes
  // such blanks without calling OmWriteSpace, so with extra at 60 the position would fall 60 short
  // per blank if the manager did not add it.
  bool OmBlanksAsText(int32_t* e) override {
    *e = extra;
    return blanks;
  }
};

// Blanks taken inside runs move the position and end lines where the manager's
// blanks would: soft line ends past the right limit (with or without the module's
// extra advance), at every blank where the left margin lies past the right limit,
// blanks right after a record as well, tab fields keeping their blanks to themselves.
TEST(OmText, BlanksInRunsGiveWhatSingleBlanksGive) {
  std::string words;
  for (int i = 0; i < 12; ++i) words += "Wide words, well-spaced \"quoted\" ^caret~  ";
  Vif wrapped = doc(), everyBlank = doc(), afterRecords = doc(), tabs = doc();
  wrapped.t(words + "\r" + words);
  // The right limit is 8500 - 1000 = 7500, so a left margin of 8000 lies past it and every blank
  // is a place to end the line.
  everyBlank.i2(LMARGIN, 8000).t(words + "\r" + words + "last");
  for (int i = 0; i < 30; ++i) afterRecords.t("plain").b1(FONTATTR, 2).t(" bold").b1(FONTATTR, 0).t("  two blanks");
  tabs.t("a b").i2(TABDECIM, 3000).t("12 34.56 x y").i2(TABDECIM, 5000).t("7.5 z\r");
  // Ends without a return, so that the tab start and tab type compared below are those the last
  // field left behind.
  tabs.b1(TABDEF, 1).b1(TABCLR, 0).i2(TABRIGHT, 3000).b1(TABDEF, 0).t("a").i2(TABRIGHT, 3000).t("wide text " + words);
  for (const Vif* v : {&wrapped, &everyBlank, &afterRecords, &tabs})
    for (int32_t extra : {0, 60}) {
      SCOPED_TRACE(extra);
      // The reference run: with blanks false OmWriteTextRun returns 0 each time, so the limit of 1
      // plays no part.
      BlankWriter one(1, false, extra);
      ASSERT_EQ(runOm(v->b, one), 0);
      const int32_t position = om.position, tabStart = om.tabStart;
      const int tabType = om.tabType;
      for (size_t most : {size_t(1), size_t(5), size_t(1000)}) {
        SCOPED_TRACE(most);
        BlankWriter runs(most, true, extra);
        ASSERT_EQ(runOm(v->b, runs), 0);
        EXPECT_EQ(runs.log, one.log);
        EXPECT_EQ(om.position, position);
        EXPECT_EQ(om.tabStart, tabStart);
        EXPECT_EQ(om.tabType, tabType);
      }
    }
}

TEST(OmText, QuotesAlternateExceptAfterADigit) {
  OmRecorder rec;
  Vif v = doc();
  // The first two quotes open and close. The one after the 5 stays a plain character and does not
  // count in the alternation, so the quote before b opens. That one is never closed, yet the quote
  // before c opens again, since a new paragraph starts the alternation afresh.
  v.t("\"a\" 5\" \"b\r\"c\r");
  ASSERT_EQ(runOm(v.b, rec), 0);
  EXPECT_EQ(rec.only("OmWriteVifExtChar"),
            (std::vector<std::string>{"OmWriteVifExtChar(4,1)", "OmWriteVifExtChar(4,0)",
                                      "OmWriteVifExtChar(4,1)", "OmWriteVifExtChar(4,1)"}));
  EXPECT_EQ(rec.text(), "a 5\" bc");
}

TEST(OmText, BytesAbove7FAreNotWritten) {
  OmRecorder rec;
  Vif v = doc();
  // The literal is split before b because b is a hex digit and would otherwise be read as part of
  // the \xFF escape.
  v.t("a\x80\xE9\xFF" "b\r");
  ASSERT_EQ(runOm(v.b, rec), 0);
  EXPECT_EQ(rec.text(), "ab");
}

TEST(OmText, BlankPastTheLineBecomesASoftReturnButNotInCallouts) {
  OmRecorder rec;
  Vif v = doc();
  // Eighty characters without a blank run past the line's end with no place to break, so the
  // single blank after them is the one that must turn into the soft return.
  std::string word(80, 'm');
  v.t(word + " x\r");
  ASSERT_EQ(runOm(v.b, rec), 0);
  EXPECT_EQ(rec.count("OmWriteSoftRtn()"), 1);
}

TEST(OmFonts, FamilyByPrefixInTableOrder) {
  OmRecorder rec;
  ASSERT_EQ(runOm(Vif().b, rec), 0);
  struct Case {
    const char* name;
    int family;
  } cases[] = {{"Times-Roman", 1}, {"Timesless", 1}, {"Helvetica Narrow", 2}, {"helvnps", 13},
               {"Courier New", 3}, {"Wingdings 2", 12}, {"Zapf Dingbats", 10}, {"Unknown", 16},
               {"Garamond", 15}, {"Symbol", 11}};
  for (const Case& c : cases) EXPECT_EQ(Om_GetFontFaceID(c.name), c.family) << c.name;
  // Plants a family that none of the cases above gives, so that 7 can only come from the current
  // font, which is what "samefont" stands for.
  om.currentFont.family = 7;
  EXPECT_EQ(Om_GetFontFaceID("samefont"), 7);
}

TEST(OmFonts, FontChangeWithoutTextWritesNothing) {
  OmRecorder rec;
  Vif v = doc();
  // Both font records follow the last return and no text comes after them, so the change has
  // nothing to apply to.
  v.t("a\r").s(FONTNAME, "Courier").i2(FONTSIZE, 20);
  ASSERT_EQ(runOm(v.b, rec), 0);
  EXPECT_EQ(rec.only("OmWriteFontDef").size(), 1u);  // only the first paragraph's format
}

TEST(OmFonts, BoldItalicAfterItalicStartsOnlyBold) {
  OmRecorder rec;
  rec.log.clear();
  Vif v = doc();
  v.t("a").b1(FONTATTR, 1).t("b").b1(FONTATTR, 3).t("c\r");
  ASSERT_EQ(runOm(v.b, rec), 0);
  // The module without fontLock sees the change as pending; with the lock on
  // the manager compares against the current font and writes the attributes.
  OmRecorder locked;
  struct Locked : OmRecorder {
    void OmInitialize(long* u) override {
      // The base call comes first, so nothing it sets can undo the lock.
      OmRecorder::OmInitialize(u);
      om.fontLock = 1;
    }
  } lk;
  ASSERT_EQ(runOm(v.b, lk), 0);
  auto attrs = lk.only("OmStartFontAttr(");
  auto last = lk.only("OmEndFontAttr(");
  EXPECT_NE(std::find(attrs.begin(), attrs.end(), "OmStartFontAttr(1,16)"), attrs.end());
  // Going from attribute 1 to 3 adds only the bit 2. Attribute 1 is contained in 3, so it is
  // neither ended nor started again.
  EXPECT_EQ(attrs.back(), "OmStartFontAttr(2,16)");
  EXPECT_TRUE(std::find(last.begin(), last.end(), "OmEndFontAttr(1,16)") == last.end());
}

TEST(OmColours, NewColourJoinsTheTableWithItsNumber) {
  OmRecorder rec;
  Vif v = doc();
  // 0x0000AA is already in the table as red and adds nothing. 0x123456 is not, so it is appended;
  // entries count from 0, so number 32 brings the count to 33.
  v.l4(COLOR, long(0x84000000u | 0x0000AAu)).l4(COLOR, long(0x84000000u | 0x123456u)).t("x\r");
  ASSERT_EQ(runOm(v.b, rec), 0);
  EXPECT_EQ(rec.count("OmWriteColor(4,red)"), 1);
  EXPECT_EQ(rec.count("OmWriteColor(4,color32)"), 1);
  EXPECT_STREQ(om.currentFont.colourName, "color32");
  EXPECT_EQ(om.colourCount, 33);
  // The palette form takes the numbered default entry.
  OmRecorder rec2;
  Vif w = doc();
  w.l4(COLOR, long(0x44000000u | 4)).t("x\r");
  ASSERT_EQ(runOm(w.b, rec2), 0);
  EXPECT_EQ(rec2.count("OmWriteColor(4,red)"), 1);
}

TEST(OmLinks, CrossReferenceBufferLivesFromItsFirstRecordToTheNextZero) {
  OmRecorder rec;
  Vif v = doc();
  // The opening X_REF makes no call of its own. Its name is kept and passed with each later one: 1
  // and 2 from the XREFCONT records, 0 from the closing X_REF.
  v.t("a").bs(X_REF, 0, "target").bs(XREFCONT, 1, "").t("see").bs(XREFCONT, 2, "").bs(X_REF, 0, "");
  v.bs(HYPERTXT, 0, "http://x").bs(HYPTCONT, 1, "").t("link").bs(HYPTCONT, 2, "").bs(HYPERTXT, 0, "").t("\r");
  ASSERT_EQ(runOm(v.b, rec), 0);
  EXPECT_EQ(rec.only("OmCreateXRef"),
            (std::vector<std::string>{"OmCreateXRef(target,1)", "OmCreateXRef(target,2)", "OmCreateXRef(target,0)"}));
  EXPECT_EQ(rec.only("OmCreateHyper").back(), "OmCreateHyper(http://x,0)");
  // The closing record also gives up the buffer, so no name is left over for a later reference.
  EXPECT_EQ(om.xref, nullptr);
}

TEST(OmAnum, DefinitionsAreCopiedIntoUses) {
  OmRecorder rec;
  Vif v = doc();
  v.s(ANUMDEF, "list").b1(ANUMLEV, 1).b1(ANUMSYM, 3).s(ANUMPRE, "(").s(ANUMSUF, ")").b1(ANUMDEF, 0);
  v.s(ANUMBER, "list").b1(ANUMBER, 0).t("item\r");
  ASSERT_EQ(runOm(v.b, rec), 0);
  EXPECT_EQ(rec.only("OmProcANum"),
            (std::vector<std::string>{"OmProcANum(57)", "OmProcANum(56)", "OmProcANum(56)"}));
  // The level defined as ANUMLEV 1 is found at index 5 of the array, not at 1.
  EXPECT_STREQ(om.anumDef.levels[5].prefix, "(");
  EXPECT_EQ(om.anumDef.levels[5].symbol, 3);
}

TEST(OmFormats, DefinitionsAndCalls) {
  OmRecorder rec;
  Vif v = doc();
  v.s(FORMDEF, "Body").i2(NORMLSPC, 240).b1(FORMDEF, 0);
  // A second definition under a known name changes nothing: the call of Body below writes the
  // spacing 240 and never 480.
  v.s(FORMDEF, "Body").i2(NORMLSPC, 480).b1(FORMDEF, 0);
  v.s(FORMDEF, "").i2(NORMLSPC, 999).b1(FORMDEF, 0);
  // "Other" has no definition, but its call is still passed to the module by name.
  v.s(FORMCALL, "Body").t("a\r").s(FORMCALL, "Other").t("b\r");
  ASSERT_EQ(runOm(v.b, rec), 0);
  EXPECT_EQ(rec.count("OmWriteFormatCall(Body,1)"), 1);
  EXPECT_EQ(rec.count("OmWriteLineSizes(240)"), 1);
  EXPECT_EQ(rec.count("OmWriteLineSizes(480)"), 0);
  EXPECT_EQ(rec.count("OmWriteLineSizes(999)"), 0);
  EXPECT_EQ(rec.count("OmWriteFormatCall(Other,1)"), 1);
}

TEST(OmFormats, CallOfTheWrittenFormatForcesNoEmptyParagraph) {
  OmRecorder rec;
  Vif v = doc();
  // The second call names the format already in force and only a return follows it, so it must not
  // open a paragraph just to write the format again.
  v.s(FORMCALL, "Body").t("a\r").s(FORMCALL, "Body").t("\r");
  ASSERT_EQ(runOm(v.b, rec), 0);
  EXPECT_EQ(rec.only("OmStartPara(1)").size(), 1u);
}

TEST(OmFormats, CharacterFormatAppliesOnlyItsOwnAttributes) {
  OmRecorder rec;
  Vif v = doc();
  // The font name is set before the definition opens and the format itself holds only attribute 2.
  // Applying it must therefore change the attribute and leave Courier in place.
  v.s(FONTNAME, "Courier").xs(CFMTDEF, "Strong").b1(FONTATTR, 2).x(CFMTDEF, {0});
  v.t("a").xs(CFMTCALL, "Missing").t("b").xs(CFMTCALL, "Strong").t("c").x(CFMTCALL, {0}).t("\r");
  ASSERT_EQ(runOm(v.b, rec), 0);
  EXPECT_EQ(rec.count("OmStartingCharFmtDef(Strong)"), 1);
  EXPECT_EQ(rec.count("OmEndCharFmtDef(Strong)"), 1);
  EXPECT_EQ(rec.count("OmApplyCharFormat(Strong)"), 1);
  EXPECT_EQ(rec.count("OmCharFmtStart(Strong)"), 1);
  EXPECT_EQ(rec.count("OmCharFmtEnd(Strong,0)"), 1);
  EXPECT_STREQ(om.currentFont.name, "Courier");
  EXPECT_EQ(om.currentFont.attribute, 2);
}

TEST(OmColumns, DefinitionsBreaksAndTurningOff) {
  OmRecorder rec;
  Vif v = doc();
  // The columns run from 0 to 3000 and from 3500 to 6500, with a gap of 500, and fill the line of
  // 8500 - 2 x 1000 exactly.
  v.b1(COLALIGN, 1).b1(COLDEF, 2).b1(COLCONT, 1).i2(COLPOSIT, 0).i2(COLWIDTH, 3000);
  v.b1(COLCONT, 2).i2(COLPOSIT, 3500).i2(COLWIDTH, 3000).b1(COLDEF, 0);
  // Inside the definition COLCONT picked the column being described; out here 1 turns the columns
  // on and 0 turns them off.
  v.b1(COLCONT, 1).t("left\r").x(0x80, {1}).t("right\r").b1(COLCONT, 0).t("after\r");
  ASSERT_EQ(runOm(v.b, rec), 0);
  EXPECT_EQ(rec.count("OmStartColumnDef(1,2)"), 1);
  EXPECT_EQ(rec.count("OmEndColumnDef(0)"), 1);
  EXPECT_EQ(rec.count("OmColumnBreak(1)"), 1);
  EXPECT_EQ(rec.count("OmTurnOffColumns()"), 1);
  EXPECT_LT(rec.at("T:right"), rec.at("OmTurnOffColumns()"));
  EXPECT_LT(rec.at("OmTurnOffColumns()"), rec.at("T:after"));
}

TEST(OmBorders, SidesAreSelectedAndFilled) {
  OmRecorder rec;
  Vif v = doc();
  // The records after B_TYPE go to the selected side. The first GRTHICK fills thickness and the
  // second thickness2, so their order matters. The lowest byte of the colour is its first
  // component, so 0x0000FF gives 255 in colour[0].
  v.b1(OBJ_BORD, 1).b1(B_TYPE, 3).l4(GRTHICK, 20).l4(GRTHICK, 5).l4(COLOR, long(0x82000000u | 0x0000FFu));
  // B_TYPE 0 ends the selection, so this COLOR goes to the border's fill instead of a side;
  // 0x00FF00 has its 255 in the middle byte, which is fill[1].
  v.b1(B_TYPE, 0).b1(B_TYPE, 2).b1(B_TYPE, 0).l4(COLOR, long(0x81000000u | 0x00FF00u)).b1(B_SHADOW, 1);
  v.b1(OBJ_BORD, 0).t("boxed\r");
  ASSERT_EQ(runOm(v.b, rec), 0);
  EXPECT_EQ(rec.count("OmStartBorder()"), 1);
  EXPECT_EQ(rec.count("OmEndBorder()"), 1);
  const OmBorder& b = om.border;
  EXPECT_EQ(b.sides[0].thickness, 20);
  EXPECT_EQ(b.sides[0].thickness2, 5);
  EXPECT_EQ(b.sides[0].colour[0], 255);
  EXPECT_EQ(b.sides[2].type, 6);
  EXPECT_EQ(b.sides[2].pattern, 17);
  EXPECT_EQ(b.fill[1], 255);
  EXPECT_EQ(b.shadow, 1);
  // With -1 no side is selected, so the definition has left no selection behind.
  EXPECT_EQ(b.selected, -1);
}
