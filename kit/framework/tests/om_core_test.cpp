// The output manager's core: the run's frame of calls, unit records and unit
// conversion, the dispatch of records to the module, the state stack around
// nested groups, the output channels, and malformed streams.
#include <fcntl.h>

#include "om_test_util.h"

// The empty log shows that input without the head is refused before the first callback, so not
// even OmInitialize runs. That differs from a stream cut later on, which still ends with
// OmTerminate.
TEST(OmCore, RefusesAStreamWithoutTheHead) {
  OmRecorder rec;
  EXPECT_EQ(runOm(B({'h', 'e', 'l', 'l', 'o'}), rec), VD_ERR_TYPE);
  EXPECT_TRUE(rec.log.empty());
}

// A Vif with nothing added already passes the head check, so it can serve as the smallest valid
// stream. With no text in it, no paragraph callback is expected between start and end.
TEST(OmCore, EmptyStreamInitializesEndsAndTerminates) {
  OmRecorder rec;
  EXPECT_EQ(runOm(Vif().b, rec), 0);
  EXPECT_EQ(rec.log, (std::vector<std::string>{"OmInitialize()", "OmEndText()", "OmTerminate()"}));
}

// The result is value * to / from with the fraction dropped: 500 * 1000 / 1440 is 347.2 and gives
// 347. Its negative gives -347, so rounding does not go downwards. A zero unit on either side
// gives 0 instead of a division by zero.
TEST(OmCore, ConvertValueComputesIn64Bits) {
  struct Case {
    long value, from, to, want;
  } cases[] = {
      {500, 0, 1000, 0},
      {500, 1440, 1000, 347},
      {-500, 1440, 1000, -347},
      {500, 1000, 0, 0},
      // 11 inches in 7200ths into 72000ths: the product passes 2^31.
      {79200, 7200, 72000, 792000},
      {3000000, 1000, 1440, 4320000},
      // Values no page has are held at the limit.
      {2147483647, 1000, 1440, kOmValueLimit},
      {-2147483647, 1, 72000, -kOmValueLimit},
      {kOmValueLimit + 1, 1000, 1000, kOmValueLimit},
  };
  // The last case converts between equal units and is still cut to kOmValueLimit, so the limit
  // applies even where the units need no conversion.
  for (const Case& c : cases)
    EXPECT_EQ(Om_ConvertValue(c.value, c.from, c.to), c.want) << c.value << " " << c.from << " " << c.to;
}

TEST(OmCore, UnitRecordsSetSourceUnitsButNotRuleOrUnknownCodes) {
  OmRecorder rec;
  int u1000 = Vif::unit1000();
  Vif v;
  // DEFUNITS first puts 1000 in the entries checked below, so a record that is ignored shows as
  // 1000. Code 0 changes FONTUNIT to vdUnits[0] but leaves RULEUNIT alone, and the unknown code 14
  // leaves PAGEUNIT alone.
  v.b1(DEFUNITS, u1000).b1(RULEUNIT, 0).b1(PAGEUNIT, 14).b1(FONTUNIT, 0);
  ASSERT_EQ(runOm(v.b, rec), 0);
  EXPECT_EQ(srcUnits[RULEUNIT], 1000);
  EXPECT_EQ(srcUnits[PAGEUNIT], 1000);
  EXPECT_EQ(srcUnits[FONTUNIT], vdUnits[0]);
}

TEST(OmCore, FontNameOfOneCharacterSelectsTimes) {
  OmRecorder rec;
  Vif v;
  v.s(FONTNAME, "Helvetica").t("a").s(FONTNAME, "7");
  ASSERT_EQ(runOm(v.b, rec), 0);
  EXPECT_STREQ(om.requestedFont.name, "Times");
  EXPECT_EQ(om.requestedFont.family, 1);
}

TEST(OmCore, ProgramBlockIsSkippedUnlessTheModuleAsks) {
  // The recorder's answer decides the fate of the text between PROGBLK 1 and PROGBLK 0. With 0 it
  // is dropped, and in both cases reading resumes normally at "b".
  for (int answer : {0, 1}) {
    OmRecorder rec;
    rec.progBlkAnswer = answer;
    Vif v;
    v.t("a").b1(PROGBLK, 1).t("hidden").b1(PROGBLK, 0).t("b\r");
    ASSERT_EQ(runOm(v.b, rec), 0);
    EXPECT_EQ(rec.text(), answer ? "ahiddenb" : "ab") << answer;
  }
}

TEST(OmCore, ParagraphRecordAfterAFrameEndsTheParagraphAndIsReadAgain) {
  OmRecorder rec;
  rec.ownEndsParaFirst = true;
  // The recorder answers 1 a single time, so the spacing record ends the open paragraph "x" and is
  // then handled again for the next one. The count of one below shows that the second reading does
  // not ask again.
  rec.endingAnswerOnce = 1;
  Vif v;
  v.units1000().t("x").b1(FRAMETYP, 1).b1(FRAMETYP, 0).i2(NORMLSPC, 240).t("y\r");
  ASSERT_EQ(runOm(v.b, rec), 0);
  EXPECT_EQ(rec.count("OmEndingCurrentPara()"), 1);
  // The first paragraph ended before the spacing record; the second one has it.
  auto ends = rec.only("OmEndPara");
  EXPECT_EQ(ends.size(), 2u);
  EXPECT_EQ(rec.text(), "xy");
  EXPECT_EQ(om.endedFormat.lineSpacing, 240);
}

TEST(OmCore, CodeBlocksOfUnknownPairsReportAndCountAsClosed) {
  OmRecorder rec;
  ASSERT_EQ(runOm(Vif().b, rec), 0);
  ScratchDir dir;
  std::string target = dir.file("out.txt");
  OutFileName = target.c_str();
  // 0x42 stands for a pair without a block of its own: setting it must leave the openBlocks mask
  // at zero, and asking for it must give 0.
  Om_SetCodeBlock(0x42, 0);
  EXPECT_EQ(om.openBlocks, 0u);
  EXPECT_EQ(Om_IsInCodeBlock(0x42, 0), 0);
  Om_SetCodeBlock(TBLCELL, 0);
  EXPECT_EQ(Om_IsInCodeBlock(TBLCELL, 0), 1);
  // Asking with the pair 0, 0 means "is some block open": it gives 1 while TBLCELL is open and 0
  // once that is cleared.
  EXPECT_EQ(Om_IsInCodeBlock(0, 0), 1);
  Om_ClearCodeBlock(TBLCELL, 0);
  EXPECT_EQ(Om_IsInCodeBlock(0, 0), 0);
  // OutFileName only borrows the characters of target, so it must be cleared before that string
  // goes out of scope.
  OutFileName = nullptr;
}

TEST(OmCore, FootnotesAndHeadersRunInASavedState) {
  OmRecorder rec;
  Vif v;
  // The footnote opens while the paragraph with "a" is unfinished, and its own text ends with a
  // paragraph mark. Saving and restoring around it lets "b" carry on in the outer paragraph with
  // spacing 300.
  v.units1000().i2(NORMLSPC, 300).t("a").b1(FTNCONT, 1).t("note\r").b1(FTNCONT, 0).t("b\r");
  v.b1(HOFCONT, 3).t("head\r").b1(HOFCONT, 0);
  ASSERT_EQ(runOm(v.b, rec), 0);
  auto saves = rec.only("OmSaveState");
  EXPECT_EQ(saves.size(), 2u);
  EXPECT_EQ(rec.count("OmRestoreState()"), 2);
  EXPECT_EQ(rec.count("OmProcFootnote(145,1)"), 1);
  EXPECT_EQ(rec.count("OmProcFootnote(145,0)"), 1);
  EXPECT_EQ(rec.count("OmProcHofCode(161,3)"), 1);
  // The kind outlives the header group: HOFCONT 0 has already closed it when this is read.
  EXPECT_EQ(om.headerKind, 3);
  // The outer paragraph kept its format across the footnote.
  EXPECT_EQ(om.currentFormat.lineSpacing, 300);
  EXPECT_EQ(rec.text(), "anotebhead");
}

TEST(OmCore, RecordsReachTheirCallbacks) {
  OmRecorder rec;
  Vif v;
  // The first TOC_MARK 0 closes no mark: OmEndTocMark only ends the one opened.
  v.units1000().i2(TOC_MARK, 0).t("a").i2(INT_CTRL, 101).i2(INT_CTRL, 100).i2(INT_CTRL, 0).s(HTML_TAG, "<b>");
  // The second mark is 0x8083, yet tocMark[1] ends up as 3, so the two high flag bits are not part
  // of the stored value.
  v.bs(INDEXTOK, 2, "entry").b1(MERGTYPE, 5).i2(TOC_MARK, 1).i2(TOC_MARK, 0x8000 | 0x80 | 3);
  v.i2(TOC_MARK, 0).b1(HIDE_BLK, 1).b1(HIDE_BLK, 0);
  ASSERT_EQ(runOm(v.b, rec), 0);
  // Each call must occur exactly once, but the order is not checked here. OmProcTocMark is thus
  // expected once although two TOC_MARK records are not zero.
  for (const char* e : {"OmStartDropCap()", "OmEndDropCap()", "OmEndIC_Def()", "OmWriteHTMLTag(<b>)",
                        "OmWriteIndexTok(2,entry)", "OmWriteMerge(5)", "OmProcTocMark()",
                        "OmEndTocMark()", "OmWriteHideBlk(1)", "OmWriteHideBlk(0)"})
    EXPECT_EQ(rec.count(e), 1) << e;
  EXPECT_EQ(om.tocMark[1], 3);
}

TEST(OmCore, PageBreakWritesAChangedSize) {
  OmRecorder rec;
  Vif v;
  v.units1000().t("a\r").l4(PAGEWIDE, 11000).l4(PAGEHIGH, 8500).b1(PAGBREAK, 1).t("b\r");
  ASSERT_EQ(runOm(v.b, rec), 0);
  // The size records come before the break in the stream, but the new size must be written after
  // OmEndPage and before OmPageEndActivate. The entries are checked by their distance from
  // OmPageEndPending, so another call logged between them fails the test.
  auto it = std::find(rec.log.begin(), rec.log.end(), "OmPageEndPending()");
  ASSERT_NE(it, rec.log.end());
  EXPECT_EQ(*(it + 1), "OmEndPage()");
  EXPECT_EQ(*(it + 2), "OmWritePageSize(11000,8500)");
  EXPECT_EQ(*(it + 3), "OmPageEndActivate()");
}

// ---- Output channels ----------------------------------------------------------------

struct OmChannelTest : ::testing::Test {
  // Constructing this member opens the output through the kit's globals, so that is done before
  // SetUp sets up the channels on top of it.
  TargetOf target;
  ScratchDir dir;
  void SetUp() override {
    OmResetState();
    Om_InitOutFiles();
  }
  // TearDown runs before the members are destroyed, so the channels are closed while the target
  // and the scratch directory still exist.
  void TearDown() override { Om_CloseAllFiles(); }
};

TEST_F(OmChannelTest, WritingToAnUnopenedNamedChannelIsError5) {
  // A failed open still selects channel 1, so the next byte fails with a write error instead of
  // slipping into the target. ErrType is cleared between steps so that each error is seen by
  // itself.
  Om_SetOutFile(1, nullptr);
  EXPECT_EQ(ErrType, VD_ERR_OPEN_DST);
  ErrType = 0;
  Om_PutOutCh('x');
  EXPECT_EQ(ErrType, VD_ERR_WRITE);
  EXPECT_EQ(om.channels.current, 1);
  ErrType = 0;
  Om_SetOutFile(0, nullptr);
  Om_PutOutString("ok");
  EXPECT_EQ(target.take(), B({'o', 'k'}));
}

TEST_F(OmChannelTest, EmptyNameRecordsError3AndStillSelects) {
  Om_SetOutFile(1, "");
  EXPECT_EQ(ErrType, VD_ERR_OPEN_DST);
  EXPECT_EQ(om.channels.current, 1);
  // A channel number of 10 is ignored and the selection stays where it was.
  Om_SetOutFile(10, nullptr);
  EXPECT_EQ(om.channels.current, 1);
}

TEST_F(OmChannelTest, ShortsAndLongsInBothOrders) {
  // A first argument of 1 writes the low byte first, so 0x1234 becomes 34 12. With 0 the high byte
  // comes first.
  Om_PutOutShort(1, 0x1234);
  Om_PutOutShort(0, 0x1234);
  Om_PutOutLong(1, 0x11223344);
  Om_PutOutLong(0, 0x11223344);
  EXPECT_EQ(target.take(), B({0x34, 0x12, 0x12, 0x34, 0x44, 0x33, 0x22, 0x11, 0x11, 0x22, 0x33, 0x44}));
}

TEST_F(OmChannelTest, LastOutCharFollowsNonEmptyStrings) {
  Om_PutOutString("abc");
  EXPECT_EQ(om.lastOutChar, 'c');
  Om_PutOutString("");
  EXPECT_EQ(om.lastOutChar, 'c');
  Om_PutOutString(nullptr);
  EXPECT_EQ(om.lastOutChar, 'c');
}

TEST_F(OmChannelTest, TemporaryChannelLengthRewindAndConcat) {
  Om_SetOutFile(5, nullptr);
  Om_PutOutBlock(10, reinterpret_cast<const uint8_t*>("0123456789"));
  EXPECT_EQ(Om_GetOutFileLength(5), 10);
  // Rewinding moves the position but must not shorten the channel, whose length stays 10. Channel
  // 7, which was never selected, reports 0.
  Om_RewindFile(5);
  EXPECT_EQ(Om_GetOutFileLength(5), 10);
  EXPECT_EQ(Om_GetOutFileLength(0), 0);
  EXPECT_EQ(Om_GetOutFileLength(7), 0);
  // The copy has to reach the target while channel 5 is selected, and then leave 5 selected.
  Om_ConcatFile(5, 0);
  EXPECT_EQ(om.channels.current, 5);
  Om_SetOutFile(0, nullptr);
  // The target cannot be the source of a copy. The attempt gives a write error and adds nothing to
  // the ten bytes.
  Om_ConcatFile(0, 5);
  EXPECT_EQ(ErrType, VD_ERR_WRITE);
  ErrType = 0;
  EXPECT_EQ(target.take(), B({'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'}));
}

TEST_F(OmChannelTest, ConcatOfAChannelOntoItselfDoublesItOnce) {
  Om_SetOutFile(3, nullptr);
  Om_PutOutString("abc");
  Om_SetOutFile(0, nullptr);
  // Source and destination are the same, so the copy must stop at the length the channel had at
  // the start: 3 bytes become 6. Reading on to a moving end would never finish.
  Om_ConcatFile(3, 3);
  EXPECT_EQ(ErrType, 0);
  EXPECT_EQ(om.channels.current, 0);
  EXPECT_EQ(Om_GetOutFileLength(3), 6);
  Om_ConcatFile(3, 0);
  EXPECT_EQ(target.take(), B({'a', 'b', 'c', 'a', 'b', 'c'}));
}

// Appending a channel to the target keeps the order of the bytes around it and
// the last byte written, whether the copy is done by the kernel or, with a saved
// output position still live in the buffer, through the buffer (where the patch
// of that position must still land).
TEST(OmChannelAppend, ChannelLandsBetweenTheBytesAroundIt) {
  for (size_t n : {size_t(1), size_t(70000), size_t(200001)}) {
    for (bool savedPosition : {false, true}) {
      SCOPED_TRACE(testing::Message() << n << (savedPosition ? " with a saved position" : ""));
      TargetOf target;
      OmResetState();
      Om_InitOutFiles();
      std::string body(n, '\0');
      for (size_t i = 0; i < n; ++i) body[i] = char('a' + i % 26);
      Om_SetOutFile(4, nullptr);
      // The body goes out in blocks of at most 65535 bytes: 70000 takes two (65535 and 4465), and
      // 200001 takes four.
      for (size_t i = 0; i < n; i += 0xFFFF)
        Om_PutOutBlock(int(std::min<size_t>(0xFFFF, n - i)), reinterpret_cast<const uint8_t*>(body.data() + i));
      Om_SetOutFile(0, nullptr);
      Om_PutOutString("head ");
      // Five bytes have been written, so the saved position is that of the first body byte, index
      // 5 of the result.
      if (savedPosition) SetOutPtr(2);
      Om_ConcatFile(4, 0);
      EXPECT_EQ(ErrType, 0);
      EXPECT_EQ(om.lastOutChar, uint8_t(body.back()));
      Om_PutOutString(" tail");
      std::string want = "head " + body + " tail";
      // The patch is tried only with the one-byte body, where the position must still be found in
      // the buffer. It turns the "a" at index 5 into "!".
      if (savedPosition && n == 1) {
        ASSERT_NE(GetOutPtr(2), kVdNoPos);
        OutBuf[GetOutPtr(2)] = '!';
        want[5] = '!';
      }
      Om_CloseAllFiles();
      Bytes got = target.take();
      // Comparing inside EXPECT_TRUE keeps a failure from printing both strings, which can exceed
      // 200000 bytes each.
      EXPECT_TRUE(std::string(got.begin(), got.end()) == want);
      // OutPtrList is global, so the slot is emptied to keep this position from reaching the next
      // pass.
      OutPtrList[2] = kVdNoPos;
    }
  }
}

TEST_F(OmChannelTest, CloseAllDeletesNoNamedFile) {
  std::string side = dir.file("side.kg");
  Om_SetOutFile(1, side.c_str());
  Om_PutOutString("picture");
  Om_CloseAllFiles();
  EXPECT_EQ(readFile(side), "picture");
  std::string next = dir.file("next.kg");
  Om_SetOutFile(1, next.c_str());
  // The file is removed while channel 1 still has it selected; no close is needed first.
  Om_RemoveOutFile(1, next.c_str());
  EXPECT_FALSE(std::filesystem::exists(next));
}

// Channel 1 only ever makes a new file, and removes only the file it made.
TEST_F(OmChannelTest, NamedChannelNeitherReplacesNorRemovesAFileNotItsOwn) {
  std::string user = dir.file("doc001.wpg"), link = dir.file("link.wpg"), side = dir.file("side.wpg");
  writeFile(user, "user's picture");
  std::filesystem::create_symlink(user, link);
  // The second name is a link to the existing file. Opening through it must fail as well, since
  // writing there would overwrite the user's data.
  for (const std::string& name : {user, link}) {
    SCOPED_TRACE(name);
    ErrType = 0;
    Om_SetOutFile(1, name.c_str());
    EXPECT_EQ(ErrType, VD_ERR_OPEN_DST);
    Om_RemoveOutFile(1, name.c_str());
    EXPECT_EQ(readFile(user), "user's picture");
  }
  // This looks at the link itself without following it, so it shows that the removal did not take
  // the link away either.
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  ErrType = 0;
  Om_SetOutFile(1, side.c_str());
  Om_PutOutString("ours");
  Om_RemoveOutFile(1, user.c_str());  // another path than the one it made
  EXPECT_EQ(readFile(user), "user's picture");
  EXPECT_EQ(readFile(side), "ours");
  EXPECT_EQ(ErrType, 0);
}

// ---- Malformed streams ----------------------------------------------------------------

TEST(OmMalformed, TruncatedRecordIsError4) {
  OmRecorder rec;
  Vif v;
  v.t("ab");
  // The 20 after FONTNAME promises more than the two bytes that follow, so the data runs out
  // inside the record. OmTerminate must still be the last call, so a module can rely on it for its
  // cleanup.
  v.b += B({0, FONTNAME, 20, 'H', 'e'});
  EXPECT_EQ(runOm(v.b, rec), VD_ERR_READ);
  EXPECT_EQ(rec.log.back(), "OmTerminate()");
}

TEST(OmMalformed, EveryPrefixOfARichStreamEndsCleanly) {
  Vif v;
  v.units1000().s(FONTNAME, "Courier").i2(FONTSIZE, 12).b1(FONTATTR, 2).t("Hello \"world\"\r");
  v.i2(TABLEFT, 1000).t("\tx").b1(TABDEF, 1).i2(TABRIGHT, 3000).b1(TABDEF, 0).t("tab\r");
  v.bs(TBLOBJ, 1, "").i2(TBLCOL, 1).l4(TBLWIDE, 2000).i2(TBLCOL, 0).i2(TBLCOL, 2).l4(TBLWIDE, 2000);
  v.i2(TBLCOL, 0).b1(TBLROW, 1).b1(TBLCELL, 1).t("c1").b1(TBLCELL, 0).b1(TBLCELL, 1).t("c2");
  v.b1(TBLCELL, 0).b1(TBLROW, 0).bs(TBLOBJ, 0, "");
  v.b1(FRAMETYP, 1).b1(GROUPTYP, 1).b1(GROBJECT, 1).b1(GRCLOSED, 0).xy(GRPOINT, 0, 0);
  v.xy(GRPOINT, 500, 500).b1(GROBJECT, 0).b1(GROUPTYP, 0).b1(FRAMETYP, 0).t("end\r");
  // Every cut from four bytes up to one short of the whole is run, so the stream also ends inside
  // open tables, cells, frames and groups. A cut between records may give 0, and one inside a
  // record a read error; other codes fail.
  for (size_t n = 4; n < v.b.size(); n++) {
    OmRecorder rec;
    int rc = runOm(v.b.substr(0, n), rec);
    EXPECT_TRUE(rc == 0 || rc == VD_ERR_READ) << n << " " << rc;
    ASSERT_FALSE(rec.log.empty());
    EXPECT_EQ(rec.log.back(), "OmTerminate()") << n;
  }
}

// Columns past those a table holds are passed over (the run notes them): the
// table and the document go on.
TEST(OmMalformed, TableWithTooManyColumnsKeepsTheFirst) {
  OmRecorder rec;
  Vif v;
  v.units1000().bs(TBLOBJ, 1, "");
  for (int c = 1; c <= 40; c++) v.i2(TBLCOL, c).l4(TBLWIDE, 100).i2(TBLCOL, 0);
  v.bs(TBLOBJ, 0, "").t("after\r");
  EXPECT_EQ(runOm(v.b, rec), 0);
  ASSERT_FALSE(rec.log.empty());
  EXPECT_EQ(rec.log.back(), "OmTerminate()");
}

TEST(OmMalformed, ManyColoursStayInTheTable) {
  OmRecorder rec;
  Vif v;
  // The 400 values all differ, since i * 97 reaches at most 38703 and the modulo never wraps. The
  // table must end up exactly full, with the surplus colours dropped.
  for (int i = 0; i < 400; i++) v.l4(COLOR, long(0x84000000u | uint32_t(i * 97 % 0xFFFFFF + 1)));
  v.t("x\r");
  ASSERT_EQ(runOm(v.b, rec), 0);
  EXPECT_EQ(om.colourCount, kOmColours);
}

TEST(OmMalformed, AutonumberLevelsOutsideTheRecordAreIgnored) {
  OmRecorder rec;
  Vif v;
  // The prefix arrives right after level 200, when a level taken over unchecked would place it
  // outside the record's levels.
  v.s(ANUMDEF, "list").b1(ANUMLEV, 200).s(ANUMPRE, "p").b1(ANUMLEV, 0).b1(ANUMDEF, 0);
  ASSERT_EQ(runOm(v.b, rec), 0);
  EXPECT_LT(om.anumDef.level, kOmAnumLevels);
}

// ---- A document fixture -------------------------------------------------------------------

// A small letter (title, a tab table, bold text, a footnote, a header) and the
// calls a module receives for it, one a line.
TEST(OmFixture, LetterGivesItsCallSequence) {
  std::string dir = std::string(KV_TEST_DATA) + "/om/";
  std::string vif = readFile(dir + "letter.vif");
  // readFile returns an empty string for a file it cannot open, so this stops at a missing fixture
  // before the run.
  ASSERT_FALSE(vif.empty());
  OmRecorder rec;
  ASSERT_EQ(runOm(Bytes(vif.begin(), vif.end()), rec), 0);
  std::string got;
  // Each call ends with a newline, the last one too, so letter.calls must end with one. A changed
  // order, argument or number of calls breaks the match.
  for (const auto& e : rec.log) got += e + "\n";
  EXPECT_EQ(got, readFile(dir + "letter.calls"));
}
