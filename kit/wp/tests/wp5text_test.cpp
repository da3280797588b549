// The WordPerfect 5 writer's codes for the stream's records: start-up, text and
// its line position, paragraphs and styles, spacing, page layout, tabs, indents,
// fonts, special characters, headers, footers, footnotes, columns and fields.
#include <unistd.h>

#include "wp5_test_util.h"

namespace {

// The codes of a whole default format, as the first paragraph writes them.
std::string defaultFormat() {
  // A tab set is 40 position words and 20 type bytes, 100 bytes. The code carries two of them, the
  // old set and the new one, so its length word is 2 * 100 + 4 = 204, CC 00.
  std::string tab1, tab2;
  // The old set has 29 stops 600 apart, from 0 to 16800. FF FF marks a slot without a stop.
  for (int i = 0; i < 40; i++) tab1 += i < 29 ? le16(600 * i) : H("FF FF");
  tab1 += std::string(20, '\0');
  // The new set is what the writer makes when the stream defines no tabs: stops at 0 and at 1200.
  // Tests that define tabs expect these two ahead of their own.
  tab2 = le16(0) + le16(1200);
  for (int i = 2; i < 40; i++) tab2 += H("FF FF");
  tab2 += std::string(20, '\0');
  // The length word counts what follows it, so the font code of length 20 (hex) is 36 bytes in
  // all. Its F4 01 is 500, half of the size 1000, and its 5D 00 is 93, the digit width at that
  // size. Then come the line height 200, the spacing 256 for one line, the tab set and 82 for left
  // alignment.
  return H("D1 01 20 00 00 F4 01 5D 00 DC 1E 88 13 34 08 00 00 00 10 20 50 8E 00 01 C2 43 01 13 00 00 00 00 20 00 "
           "01 D1") +
         H("D0 00 08 00 00 00 C8 00 08 00 00 D0") + H("D0 02 08 00 00 00 00 01 08 00 02 D0") + H("D0 04 CC 00") +
         tab1 + tab2 + H("CC 00 04 D0") + H("82");
}

TEST(Wp5Start, HeadAloneGivesTheInitialCodes) {
  Wp5Out o = runWp5(vifHead(5));
  ASSERT_EQ(o.status, 0);
  // The number at offset 4 of the file says where the document's codes start, so the comparison
  // holds whatever the length of the prefix before them.
  EXPECT_EQ(o.file.substr(rd32(o.file, 4)), initialCodes());
}

TEST(Wp5Start, ModuleArgumentChoosesTheVersion) {
  // An argument that names no known version, such as 70, falls back to 50, as does none at all. A
  // leading W sets WpgExternal and leaves the rest to choose the version, so a bare W is 50 again.
  struct Case {
    const char* arg;
    int version, external;
  } cases[] = {{"51", 51, 0}, {"50", 50, 0}, {"70", 50, 0}, {nullptr, 50, 0}, {"W51", 51, 1}, {"W", 50, 1}};
  for (const Case& c : cases) {
    Wp5Out o = runWp5(wpuHead() + kPar + "x\r", c.arg);
    SCOPED_TRACE(c.arg ? c.arg : "(none)");
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(g5.ProgVer, c.version);
    EXPECT_EQ(g5.WpgExternal, c.external);
    if (c.external) {
      EXPECT_EQ(o.file, "");  // no document at all
    } else {
      // Guards the index below: an empty file would otherwise be read past its end.
      ASSERT_GT(o.file.size(), 16u);
      EXPECT_EQ(o.file[11], c.version == 51 ? 1 : 0);
    }
  }
}

TEST(Wp5Start, StreamWithoutItsHeadIsRefused) {
  // The second string starts with a zero byte, so it needs its length of 5. Without it the
  // constructor would stop at once and the case would be the same as the empty stream.
  for (const std::string& s : {std::string("plain text"), std::string("\0\xF0\x02\x05\x05", 5), std::string()}) {
    Wp5Out o = runTowp5(s);
    EXPECT_EQ(o.status, 8);
    EXPECT_EQ(o.file, "");
  }
}

TEST(Wp5Text, FirstParagraphWritesTheWholeFormatThenItsText) {
  // The stream has no paragraph record; the text alone must bring out the format. The expected
  // literal is split after A9 because b is a hex digit and would be taken into the escape.
  Wp5Out o = runWp5(wpuHead() + "a-b\r");
  EXPECT_EQ(o.body, defaultFormat() + "a\xA9" "b\x0A");
}

TEST(Wp5Text, BytesAndTheirLinePositions) {
  // The advances are in 1/1200 inch at the default size: 93 for a digit or a space, 54 for a
  // hyphen. Byte 3 stands for two hard spaces and so moves by 186, and W by 94 * 93 / 56 = 156
  // after truncation. A byte that writes nothing must not move the position either.
  struct Case {
    std::string in, out;
    int32_t advance;
  } cases[] = {
      {"a-b", "a\xA9" "b", 93 + 54 + 93},
      {"\x01\x02\x1F", H("A0 A0 A0"), 3 * 93},
      {"\x03", H("A0 A0"), 186},
      {"\x04", "\"", 54},
      {"\x0B", H("C0 21 04 C0"), 93},
      {"\x0C", H("C0 22 04 C0"), 166},
      {"\x1D", H("AC"), 0},
      {"\x1E", H("A9"), 54},
      {"W", "W", 94 * 93 / 56},
      {std::string(1, char(233)), "", 0},
      {"\x7F\x05\x1C", "", 0},
  };
  for (const Case& c : cases) {
    Wp5Unit u;
    // Starting from 0 makes the final line position equal to the sum of the advances.
    g5.StateCurr.linePos = 0;
    // The cast matters for the byte 233, which is negative where char is signed.
    for (char ch : c.in) WriteTextChar(uint8_t(ch));
    EXPECT_EQ(u.take(), c.out) << c.in;
    EXPECT_EQ(g5.StateCurr.linePos, c.advance) << c.in;
  }
  // Inside box text the spaces and hyphens are plain.
  Wp5Unit u;
  // In box text byte 1 gives one plain space and byte 3 two, the hyphen stays a hyphen instead of
  // A9, and 1D writes nothing.
  g5.InMicrodoc = 1;
  for (char ch : std::string("\x01\x03-\x1D")) WriteTextChar(uint8_t(ch));
  EXPECT_EQ(u.take(), "   -");
}

TEST(Wp5Text, BackspacesBecomeAnOutdent) {
  // A single backspace after a letter costs nothing, but two in a row count in full, 2 * 93 = 186.
  // Before any text even one counts: 93, and three give 279. No backspace reaches the output, and
  // the letter before it stays.
  struct Case {
    std::string text;
    int32_t outdent;
    std::string written;
  } cases[] = {{"a\bb", 0, "ab"}, {"a\b\bb", 186, "ab"}, {"\bb", 93, "b"}, {"\b\b\bb", 279, "b"}};
  for (const Case& c : cases) {
    Wp5Unit u;
    SourceOf src(Bytes(c.text.begin(), c.text.end()));
    // As the main loop: a backspace before the text run, then the run.
    if (GetIn() == 8)
      ProcessBS();
    else
      IRead--;
    // GetIn has already moved past the byte it returned, so the else branch above steps IRead
    // back; without that ProcessText would lose the first letter.
    ProcessText();
    EXPECT_EQ(g5.StateCurr.outdent, c.outdent) << c.text;
    EXPECT_EQ(u.take(), c.written) << c.text;
  }
}

TEST(Wp5Records, SupportBits) {
  // The value is not the bit itself: 2 gives bit 1, 6 gives bit 2 and 8 gives bit 8, while 3 and 5
  // give none.
  struct Case {
    int value, bits;
  } cases[] = {{2, 1}, {6, 2}, {8, 8}, {3, 0}, {5, 0}};
  for (const Case& c : cases) {
    // The braces build a string of two characters, the selector 0 and the value. With parentheses
    // the same arguments would mean a count of zero copies.
    runWp5(vifHead() + vifRecord(0xFF, std::string{'\0', char(c.value)}));
    EXPECT_EQ(g5.wp5Support, c.bits) << c.value;
  }
  // Another extended code changes nothing.
  runWp5(vifHead() + vifRecord(0xFF, std::string{'\x52', '\x08'}));
  EXPECT_EQ(g5.wp5Support, 0);
}

TEST(Wp5Styles, ParagraphStartInsideADefinitionWaitsForTheCall) {
  // The paragraph start sits between the opening and closing FORMDEF records, so its codes may not
  // go to the body there. They are due when FORMCALL names the format.
  std::string s = wpuHead() + vifString(FORMDEF, "Body") + kPar + vifByte(FORMDEF, 0) + vifString(FORMCALL, "Body") +
                  "x\r";
  Wp5Out o = runWp5(s);
  // The length 0E is 14: three bytes, the name Body01 with its zero, and the four closing bytes.
  EXPECT_EQ(countOf(o.body, H("DB 02 0E 00 02 00 00") + "Body01"), 1u);
  EXPECT_EQ(countOf(o.body, H("DB 03 05 00 00 05 00 03 DB")), 1u);
  EXPECT_EQ(countOf(o.body, "x\x0A"), 1u);
  EXPECT_LT(o.body.find(H("DB 03")), o.body.find("x\x0A"));
  // The style packet of the format, after the default one.
  EXPECT_EQ(rd16(o.file, 46), 0x202u);
  // The index entry at offset 46 holds a two-byte type and a four-byte size, so its pointer is at
  // 52. The explicit length of 7 keeps the name's closing zero in the comparison.
  EXPECT_EQ(o.file.substr(rd32(o.file, 52), 7), std::string("Body01\0", 7));
}

TEST(Wp5Styles, UndefinedCallAddsTheNameAndStyleNamesAreBuilt) {
  Wp5Out o = runWp5(wpuHead() + vifString(FORMCALL, "Quote") + kPar + "q\r");
  // Quote01 is one letter longer than Body01, hence the length 0F instead of 0E.
  EXPECT_TRUE(has(o.body, H("DB 02 0F 00 02 00 00") + std::string("Quote01\0", 8))) << o.body.size();
  // The called format lands in slot 1 and the count becomes 2, because slot 0 is already in use
  // before any name is met.
  EXPECT_EQ(g5.FormatsDefined, 2);
  EXPECT_STREQ(g5.FormatList[1].name, "Quote");
  Wp5Unit u;
  char name[15];
  // NameForm drops spaces, hyphens and underscores, keeps at most ten characters and adds a
  // two-digit number that rises with each call. The last name shrinks to Averylongn and gets 04 as
  // the fourth call, so the order of the cases matters. The longest result is 12 characters and a
  // zero, which fits the 15 of the buffer.
  struct Case {
    const char* vif;
    const char* style;
  } cases[] = {{"Body Text", "BodyText01"}, {"x", "x02"}, {"Heading 1", "Heading103"},
               {"A very-long_name 12345", "Averylongn04"}};
  for (const Case& c : cases) {
    NameForm(name, c.vif);
    EXPECT_STREQ(name, c.style);
  }
}

TEST(Wp5Styles, AtMostTwoHundredFormats) {
  std::string s = wpuHead();
  // The names F0 to F209 are all different, so each asks for a slot of its own and the list fills
  // up before the loop's last ones.
  for (int i = 0; i < 210; i++) s += vifString(FORMDEF, std::string(1, 'F').append(std::to_string(i))) + vifByte(FORMDEF, 0);
  s += vifString(FORMCALL, "Z") + kPar + "z\r";
  Wp5Out o = runWp5(s);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(g5.FormatsDefined, 200);
  EXPECT_FALSE(has(o.body, H("DB 02")));  // the call of a new name is ignored
}

TEST(Wp5Spacing, LineDistanceBecomesHeightAndSpacing) {
  // A distance of 166 is the automatic height, written as 0, and 332 is two such lines, 2 * 256 =
  // 512. Others rest on a height of 200: 300 is one and a half lines of it, 1.5 * 256 = 384.
  struct Case {
    int distance;
    int32_t height, spacing;
  } cases[] = {{200, 200, 256}, {166, 0, 256}, {300, 200, 384}, {83 * 4, 0, 512}};
  for (const Case& c : cases) {
    Wp5Unit u;
    // While a whole format is described both codes are written even if the state already holds
    // their values, so each case yields both.
    g5.DescribingFormat = 1;
    PutNormalSpace(c.distance);
    EXPECT_EQ(g5.StateCurr.lineHeight, c.height) << c.distance;
    EXPECT_EQ(g5.StateCurr.lineSpacing, c.spacing) << c.distance;
    EXPECT_EQ(u.take(), H("D0 00 08 00 00 00") + le16(c.height) + H("08 00 00 D0") + H("D0 02 08 00 00 00") +
                            le16(c.spacing) + H("08 00 02 D0"));
  }
  // Outside a whole format, values already written are not written again.
  Wp5Unit u;
  // These are the values that a distance of 200 works out to, so there is no change to write.
  g5.StateCurr.lineHeight = 200;
  g5.StateCurr.lineSpacing = 256;
  PutNormalSpace(200);
  EXPECT_EQ(u.take(), "");
}

TEST(Wp5Layout, PageRecordsSetThePendingPage) {
  Wp5Unit u;
  PageRecord(RMARGIN, 500);
  // The position follows from the page width: 10200 - 1000 = 9200. The line end moves with it, and
  // line breaking goes by that.
  EXPECT_EQ(g5.StateCurr.rightMarginPos, 9200);
  EXPECT_EQ(g5.PagePend.rightMargin, 1000);
  EXPECT_EQ(g5.StateCurr.lineEnd, 9200);
  PageRecord(PAGEWIDE, 20000);  // refused
  // The refused width leaves the earlier 10200 in place, on which the right margin's position
  // rests.
  EXPECT_EQ(g5.PagePend.width, 10200);
  PageRecord(PAGEHIGH, 13200);
  EXPECT_EQ(g5.PagePend.bottomMargin, 13200);
  PageRecord(BMARGIN, 1000);
  EXPECT_EQ(g5.PagePend.bottomMargin, 1000);
  PageRecord(BMARGIN, 12000);  // a position from the top
  // The height of 13200 turns the position into a margin: 13200 - 12000 = 1200. A position of
  // 14000 lies below the page, so the next step gets 500 instead of a negative margin.
  EXPECT_EQ(g5.PagePend.bottomMargin, 1200);
  PageRecord(BMARGIN, 14000);
  EXPECT_EQ(g5.PagePend.bottomMargin, 500);
  g5.currentHdr = 0;
  PageRecord(TMARGIN, 100);
  EXPECT_EQ(g5.PagePend.topMargin, 1200);
}

TEST(Wp5Layout, MarginsReachTheNextParagraph) {
  Wp5Out o = runWp5(wpuHead() + vifShort(LMARGIN, 1800) + "a\r" + kPar + "b\r");
  // The four zero bytes are the old margins, then come the new left and right ones. The code must
  // stand at the very start of the body, ahead of the paragraph's format.
  size_t margin = o.body.find(H("D0 01 0C 00 00 00 00 00") + le16(1800) + le16(1200));
  EXPECT_EQ(margin, 0u);
  // The second paragraph has the same margins, so no second code is written.
  EXPECT_EQ(countOf(o.body, H("D0 01 0C 00")), 1u);
}

TEST(Wp5Layout, SpacesBreakLinesAtTheLineEnd) {
  std::string words;
  for (int i = 0; i < 40; i++) words += "word ";
  Wp5Out o = runWp5(wpuHead() + kPar + words + "\r");
  std::string text = o.body.substr(defaultFormat().size());
  // A word and its space take 359 + 93 units from 1200: the eighteenth space
  // passes 9000 and is a soft return; the next line starts at the margin again.
  EXPECT_EQ(countOf(text, "\x0D"), 2u);
  // The soft return replaces the space, so a word still takes five bytes and the eighteenth space
  // is at 18 * 5 - 1 = 89. The next break follows 18 words later at 179, and the last four words
  // do not fill a line.
  EXPECT_EQ(text.find('\x0D'), 18u * 5 - 1);
  EXPECT_EQ(text.find('\x0D', 90), 2u * 18 * 5 - 1);
  EXPECT_EQ(countOf(text, "word"), 40u);
}

TEST(Wp5Layout, BoxTextBreaksAtItsLastSpace) {
  Wp5Unit u;
  g5.InMicrodoc = 1;
  g5.StateCurr.lineEnd = 300;
  g5.StateCurr.linePos = 0;
  for (char c : std::string("ab cd ef")) WriteTextChar(uint8_t(c));
  // EndPara writes the closing hard return and closes the paragraph, so it has to run before the
  // output is taken.
  EndPara();
  // The space that began a full line's last word is replaced by a soft return.
  EXPECT_EQ(u.take(), "ab\rcd\ref\n");
  EXPECT_EQ(g5.StateCurr.paraOpen, 0);
}

TEST(Wp5Align, AlignmentCodes) {
  Wp5Out o = runWp5(wpuHead() + vifByte(ALIGNTYP, 3) + kPar + "j\r" + vifByte(ALIGNTYP, 2) + kPar + "c\r" +
                    vifByte(ALIGNTYP, 0) + kPar + "l\r");
  // Justified text is marked by 81 and left-aligned text by 82. Centring is a code at each line
  // instead: it carries the middle (1200 + 9000) / 2 = 5100, and 83 ends it before the hard
  // return.
  EXPECT_TRUE(has(o.body, H("81") + "j")) << "justified";
  // Centred between the margins 1200 and 9000.
  EXPECT_TRUE(has(o.body, H("C1 E0 00 00") + le16(5100) + H("00 00 C1") + "c" + H("83 0A")));
  EXPECT_TRUE(has(o.body, H("82") + "l"));
  // Here the alignment changes in the middle of a line: the t stays at the left, and what follows
  // is set flush right against the line end at 9000.
  Wp5Out v51 = runWp5(wpuHead() + kPar + "t" + vifByte(ALIGNTYP, 7) + "r\r", "51");
  EXPECT_TRUE(has(v51.body, "t" + H("C1 62 00 00") + le16(9000) + H("00 00 C1") + "r" + H("83 0A")));
}

TEST(Wp5Settings, UnderlineModeAndAlignmentCharacter) {
  Wp5Unit u;
  g5.StateCurr.underlineMode = 3;
  // The first call repeats the current mode and writes nothing. The second writes the old mode 3
  // and then the new mode 1.
  PutUnderlineMode(3);
  PutUnderlineMode(1);
  EXPECT_EQ(u.take(), H("D3 01 06 00 03 01 06 00 01 D3"));
  g5.StateCurr.alignChar = '.';
  g5.StateCurr.thousandsChar = ',';
  // A zero argument means keep the character. The first call therefore changes nothing, and the
  // second replaces only the alignment character: the code gives the old pair, point and comma,
  // then the new pair, comma and comma.
  PutAlignSepCh(0, 0);
  PutAlignSepCh(',', 0);
  EXPECT_EQ(u.take(), H("D3 00 0C 00 2E 00 2C 00 2C 00 2C 00 0C 00 00 D3"));
}

TEST(Wp5Tabs, StopsWithinTheToleranceAreOne) {
  Wp5Unit u;
  g5.StateCurr.tabTolerance = 72;
  PutTabDef(0x70, 2400);
  // 2450 is 50 away from 2400, within the tolerance of 72, so it counts as the same stop.
  PutTabDef(0x71, 2450);  // replaces the type, keeps the position
  PutTabDef(0, 2350);     // type 0 changes nothing
  // A stop given out of order is put in its place, so the list stays sorted by position.
  PutTabDef(0x72, 1200);
  ASSERT_EQ(g5.FormatPend.tabCount, 2);
  EXPECT_EQ(g5.FormatPend.tabs[0].pos, 1200);
  EXPECT_EQ(g5.FormatPend.tabs[0].type, 0x72);
  EXPECT_EQ(g5.FormatPend.tabs[1].pos, 2400);
  EXPECT_EQ(g5.FormatPend.tabs[1].type, 0x71);
  PutTabDef(0x74, 3600);
  EXPECT_EQ(g5.FormatPend.tabs[2].decimalChar, '.');
  // With Progname at 36 a decimal stop takes its character from alignChar.
  Progname = 36;
  g5.StateCurr.alignChar = ',';
  PutTabDef(0x74, 4800);
  EXPECT_EQ(g5.FormatPend.tabs[3].decimalChar, ',');
  // The list holds at most 39 stops.
  for (int i = 0; i < 60; i++) PutTabDef(0x70, 6000 + 200 * i);
  EXPECT_EQ(g5.FormatPend.tabCount, 39);
}

TEST(Wp5Tabs, TabsInTheTextAndTheTabSet) {
  std::string s = wpuHead() + vifByte(TABDEF, 1) + vifShort(TABLEFT, 2200) + vifShort(TABRIGHT, 5200) +
                  vifShort(TABDECIM, 6200) + vifShort(TABLEFT, 9500) + vifByte(TABDEF, 0) + kPar + "a" +
                  vifShort(TABLEFT, 2200) + "b" + vifShort(TABRIGHT, 5200) + "c" + vifShort(TABRIGHT, 0) + "d\r";
  Wp5Out o = runWp5(s);
  // Stops: 0, 1200, 2200, 5200, 6200 (the one beyond the line end dropped).
  size_t set = o.body.find(H("D0 04 CC 00"));
  ASSERT_NE(set, std::string::npos);
  // The new tab set follows the 4 opening bytes and the 100 bytes of the old set. Its types start
  // at byte 80, half a byte for each stop with the earlier stop in the high half: the right stop
  // is the low half of byte 81, the decimal one the high half of byte 82.
  std::string img = o.body.substr(set + 104, 100);
  EXPECT_EQ(img.substr(0, 12), le16(0) + le16(1200) + le16(2200) + le16(5200) + le16(6200) + H("FF FF"));
  EXPECT_EQ(uint8_t(img[80]), 0x00);
  EXPECT_EQ(uint8_t(img[81]), 0x02);  // stop 3 right
  EXPECT_EQ(uint8_t(img[82]), 0x30);  // stop 4 decimal
  // A tab code carries the position and the column at 93 units each, for example 2200 / 93 = 23.
  // The right tab opens an alignment, and the record with position 0 ends it with 83.
  EXPECT_TRUE(has(o.body, "a" + H("C1 00 00 00") + le16(2200) + le16(2200 / 93) + H("C1") + "b" + H("C1 48 00 00") +
                              le16(5200) + le16(5200 / 93) + H("C1") + "c" + H("83") + "d"));
}

TEST(Wp5Tabs, StopsFoundAheadHoldForOneParagraph) {
  std::string s = wpuHead() + kPar + "a" + vifShort(TABLEFT, 7000) + "b\r" + kPar + "c\r";
  Wp5Out o = runWp5(s);
  // The look-ahead added a stop at 7000 for the first paragraph only: the tab
  // reaches it, and the next paragraph's tab set is without it.
  EXPECT_TRUE(has(o.body, "a" + H("C1 00 00 00") + le16(7000) + le16(7000 / 93) + H("C1") + "b"));
  // The first set includes the stop at 7000. A second one must follow for the next paragraph, or
  // the stop would stay in force there.
  ASSERT_EQ(countOf(o.body, H("D0 04 CC 00")), 2u);
  size_t second = o.body.rfind(H("D0 04 CC 00"));
  EXPECT_EQ(o.body.substr(second + 104, 6), le16(0) + le16(1200) + H("FF FF"));
  // A tab with no stop before the line end is a space.
  Wp5Unit u;
  // Past the paragraph's start the tab is taken as one within a line. At 8000 no default stop lies
  // ahead of the line end at 9000, so 8500 gives a space.
  g5.StateCurr.atParaStart = 0;
  g5.StateCurr.linePos = 8000;
  PutTabStream(8500);
  EXPECT_EQ(u.take(), " ");
  PutTabStream(9500);
  EXPECT_EQ(u.take(), "\x0A") << "beyond the line end: a hard return";
}

TEST(Wp5Indents, FirstLineAndHangingIndents) {
  // Positions in WordPerfect units are taken from the page's left edge.
  std::string stops = vifByte(TABDEF, 1) + vifShort(TABLEFT, 1800) + vifByte(TABDEF, 0);
  Wp5Out first = runWp5(wpuHead() + stops + vifShort(PARAIND, 1800) + kPar + "f\r");
  // The first line's indent of 1800 becomes a plain tab to the stop there. The margin at 1200
  // needs no tab of its own.
  EXPECT_TRUE(has(first.body, H("82 C1 00 00 00") + le16(1800) + le16(1800 / 93) + H("C1") + "f\x0A"));
  Wp5Out hang = runWp5(wpuHead() + stops + vifShort(LBLKIND, 1800) + vifShort(PARAIND, 1500) + kPar + "h\r");
  // The other lines at 1800: indents to the stops up to there; the first line
  // at 1500 is left of them: a margin release back to its stop.
  EXPECT_TRUE(has(hang.body, H("82 C2 00 00 00 00 00") + le16(1500) + le16(1500 / 93) + H("C2 C2 00 00 00 00 00") +
                                 le16(1800) + le16(1800 / 93) + H("C2 C1 80 00 00") + le16(1500) + le16(1500 / 93) +
                                 H("C1") + "h" + H("C6 00 00 00 00 C6 0A")));
  // The outdent is taken off the first line's indent: 1800 - 600 = 1200, which is the left margin,
  // so no tab comes before the text.
  Wp5Out outdent = runWp5(wpuHead() + stops + vifShort(LNEGIND, 600) + vifShort(PARAIND, 1800) + kPar + "o\r");
  EXPECT_TRUE(has(outdent.body, H("82") + "o")) << "the outdent brings the first line back to the margin";
}

TEST(Wp5Indents, BackspacesAtTheStartMoveTheFirstLineToAStopBelow) {
  // The stop at 2300 is given after the one at 2400 on purpose; the expected tabs below still run
  // in rising order.
  std::string stops = vifByte(TABDEF, 1) + vifShort(TABLEFT, 1800) + vifShort(TABLEFT, 2400) + vifShort(TABLEFT, 2300) +
                      vifByte(TABDEF, 0) + vifShort(PARAIND, 2400);
  // One backspace takes 93 off the first line's 2400, which leaves 2307, and the line goes to the
  // stop at 2300.
  struct Case {
    std::string text;
    int32_t stop;
  } cases[] = {{"\bx", 2300}, {"\b\b\b\b\b\b\bx", 1800}, {"x", 2400}};
  for (const Case& c : cases) {
    Wp5Out o = runWp5(wpuHead() + stops + kPar + c.text + "\r");
    std::string tabs;
    // The first line is reached by one tab for each stop up to its own. The match from 82 to the x
    // is exact, so an extra or a missing tab fails.
    for (int32_t at : {1800, 2300, 2400})
      if (at <= c.stop) tabs += H("C1 00 00 00") + le16(at) + le16(at / 93) + H("C1");
    EXPECT_TRUE(has(o.body, H("82") + tabs + "x")) << c.stop;
  }
}

TEST(Wp5Fonts, FaceNamesMapOntoFamilies) {
  Wp5Unit u;
  // The face is matched loosely, so helvfoo still gives family 1. The pending name becomes the
  // family's own from FnameList, not the name in the stream. An unknown face gets a family too.
  struct Case {
    const char* face;
    int family;
  } cases[] = {{"Helvetica-Narrow", 1}, {"helvfoo", 1}, {"timesnew", 0},   {"courbar", 2}, {"Palatino", 6},
               {"ZapfDingbats", 8},     {"mthex", 9},   {"Quux", 0},       {"Qbar", 0},    {"Zed", 1},
               {"X", 3},                {"Symbol", 9},  {"Wingdings", 4}};
  for (const Case& c : cases) {
    PutOutFace(c.face);
    EXPECT_EQ(g5.FontNumPend, c.family) << c.face;
    EXPECT_STREQ(g5.FontPend.name, FnameList[c.family]) << c.face;
  }
  // This name leaves the family as it is: the 4 comes from Wingdings, the last case above, so that
  // case has to stay last.
  PutOutFace("samefont");
  EXPECT_EQ(g5.FontNumPend, 4);
}

TEST(Wp5Fonts, SizesAndTheFontCode) {
  Wp5Unit u;
  g5.FontUnits = 4;
  // With units of 4 the value is the size itself, held within limits: 200 is raised to 400 and
  // 9000 is cut to 7200.
  struct Case {
    int units, value;
    int32_t size;
  } cases[] = {{4, 200, 400}, {4, 9000, 7200}, {4, 1200, 1200}, {6, 100, 1200}, {2, 5000, 1200}, {6, 0, 1200}};
  for (const Case& c : cases) {
    g5.FontUnits = c.units;
    PutOutSize(c.value);
    EXPECT_EQ(g5.FontPend.size, c.size) << c.units << " " << c.value;
  }
  EXPECT_EQ(g5.StateCurr.tabTolerance, 72);
  for (int size : {1000, 1200}) {
    Wp5Font f = FontDefault;
    f.size = size;
    PutWp5Font(f);
    std::string code = u.take();
    ASSERT_EQ(code.size(), 36u);
    // For size 1200 the code holds 1200 / 2 = 600 and the digit width 93 * 1200 / 1000 = 111 after
    // truncation. The state takes the same width, since line positions are reckoned with it.
    EXPECT_EQ(rd16(code, 5), unsigned(size / 2));
    EXPECT_EQ(rd16(code, 7), unsigned(93 * size / 1000));
    EXPECT_EQ(g5.StateCurr.digitWidth, 93 * size / 1000);
  }
  g5.ProgVer = 51;
  Wp5Font f = FontDefault;
  f.size = 1200;
  PutWp5Font(f);
  std::string code = u.take();
  // The 5.1 code is three bytes longer. Offset 5 now holds 446 * 1200 / 1000 = 535, and the half
  // size of 600 is found at offset 32.
  ASSERT_EQ(code.size(), 39u);
  EXPECT_EQ(rd16(code, 5), 446u * 1200 / 1000);
  EXPECT_EQ(rd16(code, 32), 600u);
}

TEST(Wp5Fonts, AttributeCodes) {
  std::string s = wpuHead() + kPar + "a" + vifByte(FONTATTR, 2) + "b" + vifByte(FONTATTR, 3) + "c" +
                  vifByte(FONTATTR, 0) + vifByte(UNDERSCR, 2) + "d" + vifByte(UNDERSCR, 0) + vifByte(STRIKOUT, 1) +
                  "e" + vifByte(STRIKOUT, 0) + vifByte(MARKINS, 1) + vifByte(SUPERSUB, 3) + "f\r";
  Wp5Out o = runWp5(s);
  // Going from 2 to 3 only adds 08, since 0C is already on. Going to 0 closes them in reverse
  // order, 08 before 0C, so the pairs nest.
  EXPECT_TRUE(has(o.body, "a" + H("C3 0C C3") + "b" + H("C3 08 C3") + "c" + H("C4 08 C4 C4 0C C4 C3 0B C3") + "d" +
                              H("C4 0B C4 C3 0D C3") + "e" + H("C4 0D C4 C3 0A C3 C3 06 C3") + "f"));
  // Underline ends at a hard return and starts again with the next text.
  Wp5Out u = runWp5(wpuHead() + vifByte(UNDERSCR, 1) + kPar + "a\x0A" "b\r");
  // The off code comes before the hard return and the on code after it, right before the b.
  EXPECT_TRUE(has(u.body, H("C3 0E C3") + "a" + H("C4 0E C4 0A C3 0E C3") + "b"));
  Wp5Out font = runWp5(wpuHead() + kPar + "a" + vifString(FONTNAME, "Courier") + "b\r");
  EXPECT_TRUE(has(font.body, "a" + H("D1 01 20 00 00 F4 01 7E 00") )) << "Courier's font code";
}

TEST(Wp5Chars, NamedCharacters) {
  // A fraction without a character of its own is spelt out, so frac57 gives 5/7 while frac12 is
  // one character. An unknown name gives a question mark, and an empty one or a lone control byte
  // gives nothing.
  struct Case {
    const char* name;
    std::string out;
  } cases[] = {{"Aacute", H("C0 1A 01 C0")},   {"minus", "-"},
               {"endash", H("C0 21 04 C0")},   {"circleblack", H("C0 00 04 C0")},
               {"circleshadow", H("C0 01 04 C0")}, {"space", " "},
               {"quotedblright", "\""},        {"linehor", H("C0 08 03 C0")},
               {"heart", H("C0 00 05 C0")},    {"infinity", H("C0 13 06 C0")},
               {"integraltp", H("C0 00 07 C0")}, {"Alpha", H("C0 00 08 C0")},
               {"sampi", H("C0 C7 08 C0")},    {"copyrightserif", H("C0 17 04 C0")},
               {"registerserif", H("C0 16 04 C0")}, {"trademarkserif", H("C0 29 04 C0")},
               {"ps7", "7"},                   {"frac57", "5/7"},
               {"frac12", H("C0 11 04 C0")},   {"nosuchname", "?"},
               {"", ""},                       {"\x01", ""}};
  for (const Case& c : cases) {
    Wp5Unit u;
    PutSpecString(c.name);
    EXPECT_EQ(u.take(), c.out) << c.name;
  }
  Wp5Unit u;
  // At this display level an unknown name is shown in braces instead. Display is a global outside
  // the unit's state, so it is set back to 1 before the check.
  Display = 3;
  PutSpecString("nosuchname");
  Display = 1;
  EXPECT_EQ(u.take(), "{{nosuchname}}");
}

TEST(Wp5Chars, DingbatsAndScriptsChangeTheFontForOneCharacter) {
  Wp5Out z = runWp5(wpuHead() + kPar + "x" + vifString(SPECIALC, "a") + "y\r");
  size_t zapf = z.body.find(H("D1 01 20 00 00 F4 01 9A 00"));
  size_t back = z.body.find(H("D1 01 20 00 00 F4 01 5D 00"), zapf);
  ASSERT_NE(zapf, std::string::npos);
  EXPECT_EQ(z.body.substr(zapf - 1, 1), "x");
  EXPECT_EQ(z.body.substr(zapf + 36, 1), "a");
  // The dingbat font's code takes 36 bytes and its character one, so the old font's code must
  // start exactly 37 bytes on; otherwise the y would be set as a dingbat too.
  EXPECT_EQ(back, zapf + 37);
  EXPECT_EQ(z.body.substr(back + 36, 1), "y");
  Wp5Out sup = runWp5(wpuHead() + kPar + "x" + vifString(SPECIALC, "supn") + vifString(SPECIALC, "supq") + "y\r");
  // A superscript n has a character of its own. There is none for q, so a plain q is written
  // between superscript on and off. That works for a single letter only, and supqq below counts as
  // unknown.
  EXPECT_TRUE(has(sup.body, "x" + H("C0 15 04 C0 C3 05 C3") + "q" + H("C4 05 C4") + "y"));
  Wp5Out two = runWp5(wpuHead() + kPar + vifString(SPECIALC, "supqq") + "\r");
  EXPECT_TRUE(has(two.body, "?\x0A"));
}

TEST(Wp5Chars, UnicodeRunsDeliverNamesAndBytes) {
  // The run is a list of 16-bit values ended by a zero.
  std::string run = vifByte(VDUNICOD, 1) + le16('A') + le16(0xE9) + le16(0x2022) + le16(0);
  Wp5Out o = runWp5(wpuHead() + kPar + run + "z\r");
  EXPECT_TRUE(has(o.body, "A" + H("C0 29 01 C0 C0 00 04 C0") + "z")) << "A, eacute, bullet";
  // One whole value and half of the next, with no closing zero: the stream ends inside the run,
  // which is status 4.
  Wp5Out cut = runWp5(wpuHead() + kPar + vifByte(VDUNICOD, 1) + le16('A') + "\x01");
  EXPECT_EQ(cut.status, 4);
}

TEST(Wp5Notes, HeadersAlternateBetweenAAndB) {
  std::string hdr = vifByte(HOFCONT, 1) + kPar + "H\r" + vifByte(HOFCONT, 0);
  Wp5Out o = runWp5(wpuHead() + hdr + hdr + hdr + kPar + "body\r");
  std::vector<int> subs;
  // The step at the loop's end jumps to the code's closing D5, and the search goes on one byte
  // later. The closing byte is thus not taken for a new header, nor is a D5 within the contents.
  for (size_t p = o.body.find('\xD5'); p != std::string::npos; p = o.body.find('\xD5', p + 1)) {
    unsigned len = rd16(o.body, p + 2);
    ASSERT_LT(p + len + 4, o.body.size() + 1);
    EXPECT_EQ(uint8_t(o.body[p + len + 3]), 0xD5);
    EXPECT_EQ(rd16(o.body, p + len), len);
    EXPECT_EQ(uint8_t(o.body[p + 11]), 1);  // every page
    subs.push_back(o.body[p + 1]);
    p += len + 3;
  }
  // The third header takes the place of A again, since there are only two to alternate between.
  EXPECT_EQ(subs, (std::vector<int>{0, 1, 0}));
  // The top margin makes room for the header.
  EXPECT_EQ(o.body.find(H("D0 05 0C 00 00 00 00 00") + le16(600)), 0u);
  EXPECT_TRUE(g5.headerA && g5.headerB);
}

TEST(Wp5Notes, OccurrencesAndSuppressCodes) {
  auto group = [](int kind) { return vifByte(HOFCONT, kind) + kPar + "F\r" + vifByte(HOFCONT, 0); };
  auto occurrence = [](const std::string& body) {
    size_t p = body.find('\xD5');
    // The occurrence is the byte at offset 11 of the code; -1 says that no header or footer was
    // written.
    return p == std::string::npos ? -1 : int(uint8_t(body[p + 11]));
  };
  EXPECT_EQ(occurrence(runWp5(wpuHead() + group(3)).body), 4);
  EXPECT_EQ(occurrence(runWp5(wpuHead() + group(5)).body), 2);
  EXPECT_EQ(occurrence(runWp5(wpuHead() + vifByte(HOFUSAGE, 0) + group(3)).body), 1);
  // The usage record comes after the footer was opened, when its occurrence byte is already in the
  // output, so that byte has to be changed afterwards.
  std::string in = vifByte(HOFCONT, 6) + kPar + "F\r" + vifByte(HOFUSAGE, 0) + vifByte(HOFCONT, 0);
  EXPECT_EQ(occurrence(runWp5(wpuHead() + in).body), 1) << "rewritten inside the footer";
  Wp5Out s = runWp5(wpuHead() + vifByte(HOFUSAGE, 1) + group(1));
  // The suppress code must follow the header's closing D5 at once.
  EXPECT_TRUE(has(s.body, H("00 D5 D0 07 06 00 00 04 06 00 07 D0")));
  Wp5Out empty = runWp5(wpuHead() + vifByte(HOFCONT, 2) + vifByte(HOFCONT, 0) + kPar + "b\r");
  // A footer without contents leaves no code and no current footer, where FF stands for none. The
  // bottom margin was already cut to 600 when the group opened.
  EXPECT_FALSE(has(empty.body, "\xD5"));
  EXPECT_EQ(empty.body.find(H("D0 05 0C 00 00 00 00 00") + le16(1200) + le16(600)), 0u) << "the margin code stays";
  EXPECT_EQ(g5.currentFtr, 0xFF);
}

TEST(Wp5Notes, FootnoteCode) {
  std::string s = wpuHead() + kPar + "T" + vifShort(FTNCONT, 3) + kPar + "N\r" + vifShort(FTNCONT, 0) + " on\r";
  Wp5Out o = runWp5(s);
  size_t p = o.body.find(H("D6 00"));
  ASSERT_NE(p, std::string::npos);
  unsigned len = rd16(o.body, p + 2);
  // The note's number 3 is in the code's opening bytes. The note's text starts with the
  // superscript number and a space, which the writer adds itself.
  EXPECT_EQ(o.body.substr(p + 4, 15), H("00 03 00 00 A7 00 00 00 00 00 00 00 00 00 00"));
  EXPECT_EQ(o.body.substr(p + 19, 8), H("C3 05 C3 8D C4 05 C4 20"));
  EXPECT_EQ(rd16(o.body, p + len), len);
  EXPECT_EQ(o.body.substr(p + len + 2, 2), H("00 D6"));
  // The main text goes on directly after the note. The state saved for the note must be restored
  // by then, so no saved state is left.
  EXPECT_EQ(o.body.substr(p + len + 4, 3), " on");
  EXPECT_EQ(g5.StatesSaved, 0);
}

TEST(Wp5Notes, TextColumns) {
  std::string def = vifByte(COLDEF, 1) + vifShort(COLPOSIT, 1200) + vifShort(COLWIDTH, 3600) + vifByte(COLDEF, 2) +
                    vifShort(COLPOSIT, 5400) + vifShort(COLWIDTH, 3600) + vifByte(COLDEF, 0);
  Wp5Out o = runWp5(wpuHead() + def + kPar + "c\r");
  size_t p = o.body.find(H("D2 01 C6 00"));
  ASSERT_NE(p, std::string::npos);
  // The length C6 is 198: 97 zero bytes, the column count, 96 bytes of column edges and the four
  // closing bytes.
  EXPECT_EQ(o.body.substr(p + 4, 97), std::string(97, '\0'));
  EXPECT_EQ(uint8_t(o.body[p + 101]), 2);
  // The edges are left and right positions, not widths: 1200 + 3600 = 4800 and 5400 + 3600 = 9000.
  // The unused slots stay zero.
  EXPECT_EQ(o.body.substr(p + 102, 8), le16(1200) + le16(4800) + le16(5400) + le16(9000));
  EXPECT_EQ(o.body.substr(p + 110, 88), std::string(88, '\0'));
  EXPECT_EQ(o.body.substr(p + 198, 4), H("C6 00 01 D2"));
}

TEST(Wp5Notes, ParagraphBorderBecomesAUserBox) {
  std::string group = vifByte(OBJ_BORD, 1) + vifByte(B_TYPE, 3) + vifByte(B_TYPE, 8) + vifByte(B_TYPE, 0) +
                      vifByte(B_TYPE, 5) + vifRecord(GRTHICK, le32(30)) + vifByte(B_TYPE, 0) + vifByte(B_TYPE, 2) +
                      vifRecord(COLOR, le32(0x4200000Fu)) + vifByte(B_TYPE, 0) + vifByte(PATTERN, 16) +
                      vifRecord(GRSIZE, le32(6500) + le32(1000)) + "ignored" + vifByte(OBJ_BORD, 0);
  Wp5Out o = runWp5(wpuHead() + kPar + "a" + group + "b\r");
  size_t p = o.body.find("a" + H("D2 08 80 00"));
  ASSERT_NE(p, std::string::npos);
  // The options code is 80 (hex) + 4 = 132 bytes and the box code 79 (hex) + 4 = 125. After the a
  // at p they start at p + 1 and p + 133, and the text resumes at p + 258.
  std::string opts = o.body.substr(p + 1, 132);
  EXPECT_EQ(uint8_t(opts[67]), 40);
  EXPECT_EQ(uint8_t(opts[68]), 0x25) << "left double, right thick";
  EXPECT_EQ(uint8_t(opts[69]), 0x00) << "the top has no line";
  EXPECT_EQ(opts.substr(127), H("01 80 00 08 D2"));
  std::string box = o.body.substr(p + 133, 125);
  // The size comes in 1/1000 inch and is written in 1/1200 inch: 6500 becomes 7800 and 1000
  // becomes 1200.
  EXPECT_EQ(box.substr(0, 12), H("DA 03 79 00 21 00 0A B0") + le16(7800) + le16(1200));
  EXPECT_EQ(box.substr(38, 4), le16(7800) + le16(1200));
  EXPECT_EQ(box.substr(44, 4), le16(100) + le16(100));
  EXPECT_EQ(box.substr(53, 8), std::string("VERDANE\0", 8));
  EXPECT_EQ(box.substr(121), H("79 00 03 DA"));
  EXPECT_EQ(o.body.substr(p + 258, 1), "b") << "the group's text is not written";
  // The box's lines are set in the template itself before it is written. Without putting it back,
  // the next box would inherit them.
  EXPECT_EQ(g5.WpfBoxOpts[68], 0) << "the templates are put back";
}

TEST(Wp5Fields, ColourMergeAndIndex) {
  // Each token is a byte 1, the text and a zero. The first becomes the heading, ended by 00, and
  // the rest are joined by a space: x, then y and z.
  std::string tok = vifString(INDEXTOK, std::string("\x01x", 2) + '\0') + vifString(INDEXTOK, std::string("\x01y\0", 3)) +
                    vifString(INDEXTOK, std::string("\x01z\0", 3)) + vifByte(INDEXTOK, 0);
  std::string s = wpuHead() + kPar + "a" + vifRecord(COLOR, le32(0x840000FFu)) + "r" +
                  vifRecord(COLOR, le32(0x4400000Fu)) + vifRecord(COLOR, le32(0x82123456u)) + tok +
                  vifByte(MERGTYPE, 1) + vifByte(MERGTYPE, 0) + vifByte(MERGTYPE, 9) + "\r";
  Wp5Out o = runWp5(s);
  EXPECT_TRUE(has(o.body, "a" + H("D1 00 0A 00 00 00 00 FF 00 00 0A 00 00 D1") + "r" +
                              H("D1 02 06 00 00 07 06 00 02 D1") +
                              H("D7 03 09 00 78 00 79 20 7A 09 00 03 D7") + "{{date}}\x02\x0A"));
  // Index text beyond 1000 bytes is cut at a whole token.
  Wp5Unit u;
  std::string recs;
  const std::string token = "\x01" + std::string(250, 'k') + '\0';
  for (int i = 0; i < 5; i++) recs += vifRecord(INDEXTOK, token);
  recs += vifByte(INDEXTOK, 0);
  SourceOf src(Bytes(recs.begin(), recs.end()));
  // Each record opens with a zero byte, which GetIn takes; GetControl then reads the record that
  // PutIndexTok works on. Done stops the loop at the end of the source.
  while (GetIn() == 0 && !Done) {
    GetControl();
    PutIndexTok();
  }
  EXPECT_TRUE(g5.IndexOverflow);
  std::string code = u.take();
  // Three tokens of 250 letters and two separators make 752 bytes; a fourth would bring 1003, over
  // the limit, and is left out whole. With the eight bytes around them the code is 760 bytes long.
  ASSERT_EQ(code.size(), 760u);
  EXPECT_EQ(rd16(code, 2), 756u);
}

TEST(Wp5Streams, DamagedStreamsEndWithAnError) {
  std::string good = wpuHead() + vifByte(HOFCONT, 1) + kPar + "H\r" + vifByte(HOFCONT, 0) + kPar + "Text" +
                     vifShort(FTNCONT, 1) + "N" + vifShort(FTNCONT, 0) + vifString(SPECIALC, "bullet") + "\r";
  // Every shorter length is tried, so the stream ends once inside each record, header, note and
  // name. Status 4 is the early end; 8, the refusal of a stream without its head, must not come
  // up.
  for (size_t cut = 4; cut < good.size(); cut++) {
    Wp5Out o = runTowp5(good.substr(0, cut));
    EXPECT_TRUE(o.status == 0 || o.status == 4) << cut << ": " << o.status;
  }
}

}  // namespace
