// The WordPerfect 6 reader's parts in the test process: its record writers and
// number readers, grey patterns, the save stacks, font and style names, link
// names, dates and the numbering helpers.
#include <gtest/gtest.h>

#include <cstring>

#include "fromwp6.h"
#include "kit_test_util.h"
#include "vif.h"
#include "wp6build.h"

namespace {

Bytes written(void (*write)()) {
  TargetOf t;
  write();
  return t.take();
}

TEST(Wp6Writers, StringRecordsCarryNoZeroButForOneCharacter) {
  EXPECT_EQ(written([] { Iwp6sPutSControl(FONTNAME, "Times"); }), B({0, 0x11, 5, 'T', 'i', 'm', 'e', 's'}));
  EXPECT_EQ(written([] { Iwp6sPutSControl(FONTNAME, "A"); }), B({0, 0x11, 2, 'A', 0}));
  EXPECT_EQ(written([] { Iwp6sPutSControl(FONTNAME, ""); }), B({0, 0x11, 0}));
  EXPECT_EQ(written([] { Iwp6sPutBSControl(INDEXTOK, 5, ""); }), B({0, 0xDA, 2, 5, 0}));
  EXPECT_EQ(written([] { Iwp6sPutExtSControl(CFMTCALL, ""); }), B({0, 0xFF, 2, 0xE1, 0}));
  EXPECT_EQ(written([] { Iwp6sPutSIControl(IMMEDSPC, -2); }), B({0, 0x23, 2, 0xFE, 0xFF}));
  EXPECT_EQ(written([] { Iwp6sPutExtSgnXYControl(0x4E, -1, 2); }),
            B({0, 0xFF, 9, 0x4E, 0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0}));
}

TEST(Wp6Readers, LittleEndianNumbersAndFixedPoint) {
  SourceOf src(B({0x00, 0x80, 0xFF, 0xFF, 0xFE, 0xFF, 0x78, 0x56, 0x34, 0x12}));
  EXPECT_DOUBLE_EQ(Iwp6sReadFixedPoint(), -0.5);
  EXPECT_EQ(Iwp6sReadDosSInt(), -2);
  EXPECT_EQ(Iwp6sReadDosULong(), 0x12345678u);
}

TEST(Wp6Readers, GreyPatternOfAColour) {
  struct Case {
    long r, g, b;
    int wide, pattern;
  } cases[] = {{255, 255, 255, 0, 13}, {0, 0, 0, 0, 17}, {40, 40, 40, 0, 20}, {100, 100, 100, 0, 19}, {150, 150, 150, 0, 16},
               {65535, 65535, 65535, 1, 13}, {0, 0, 0, 1, 17}, {20000, 20000, 20000, 1, 19}};
  for (const Case& c : cases) EXPECT_EQ(Iwp6sGetMonochrome(c.r, c.g, c.b, c.wide), c.pattern) << c.r;
}

// A ninth nested save still resets the tabs; its restore changes nothing, and
// the eighth restore still finds the eighth slot (the outer state stays).
// Points of a picture: the frame centre stays under a rotation, a quarter turn
// moves a point about it, flips mirror, and placing turns the vertical axis over.
TEST(Wp6Graphics, PointsAreTurnedFlippedScaledAndPlaced) {
  wp6Graphic = Wp6GraphicsState{};
  wp6Graphic.frameWidth = 100;
  wp6Graphic.frameHeight = 60;
  wp6Graphic.scaleX = wp6Graphic.scaleY = 1200;
  wp6Graphic.rotation = 90;
  Wp6Point centre{50, 30};
  Iwp6sTranslateVectorPoint(&centre, 0);
  EXPECT_EQ(centre.x, 50);
  EXPECT_EQ(centre.y, 30);
  Wp6Point right{60, 30};  // 10 right of the centre: a quarter turn puts it 10 below
  Iwp6sTranslateVectorPoint(&right, 0);
  EXPECT_EQ(right.x, 50);  // with pi as 3.14159265 the cosine stays just above 0
  EXPECT_EQ(right.y, 40);
  wp6Graphic.rotation = 0;
  wp6Graphic.flipHorizontal = true;
  Wp6Point flipped{10, 5};
  Iwp6sTranslateVectorPoint(&flipped, 0);
  EXPECT_EQ(flipped.x, 90);
  wp6Graphic.flipHorizontal = false;
  wp6Graphic.scaleX = wp6Graphic.scaleY = 2400;
  wp6Graphic.offsetX = 1200;
  wp6Graphic.offsetY = 120000;
  Wp6Point placed{10, 5};
  Iwp6sTranslateVectorPoint(&placed, 1);
  EXPECT_EQ(placed.x, 21);   // (10 * 2400 + 1200) / 1200
  EXPECT_EQ(placed.y, 90);   // (120000 - 5 * 2400) / 1200
  wp6Graphic.transform = true;
  wp6Graphic.a = wp6Graphic.d = 1;
  wp6Graphic.e = 0.5;
  Wp6Point moved{-3, 4};
  Iwp6sTranslateVectorPoint(&moved, 0);
  EXPECT_EQ(moved.x, -4);  // -2.5 toward zero is -2, scaled by 2
  EXPECT_EQ(moved.y, 8);
}

TEST(Wp6SaveStacks, SavesBeyondTheDepthAreCountedNotStored) {
  TargetOf t;
  memset(&pgData, 0, sizeof pgData);
  Iwp6sResetSaveStacks();
  pgData.rightMargin = 10800;
  for (int level = 0; level < 9; level++) {
    pgData.tabs[0] = Wp6Tab{1000 + level, 1, 0, 0};
    pgData.tabs[1] = Wp6Tab{0, 0, 0, 0};
    Iwp6sSaveTabs();
    EXPECT_EQ(pgData.tabs[0].position, 600);
    EXPECT_EQ(pgData.tabs[1].position, 1200);
  }
  pgData.tabs[0].position = 42;
  Iwp6sRestoreTabs();  // the ninth: nothing was stored
  EXPECT_EQ(pgData.tabs[0].position, 42);
  Iwp6sRestoreTabs();
  EXPECT_EQ(pgData.tabs[0].position, 1007);
  for (int i = 0; i < 7; i++) Iwp6sRestoreTabs();
  EXPECT_EQ(pgData.tabs[0].position, 1000);
  Iwp6sRestoreTabs();  // empty: unchanged
  EXPECT_EQ(pgData.tabs[0].position, 1000);
}

TEST(Wp6Fonts, WeightAndSlantWordsMoveIntoTheStyle) {
  struct Case {
    const char *face, *wantFace, *wantStyle;
  } cases[] = {{"Times New Roman Bold Italic", "Times New", "Italic"},
               {"Arial Bold", "Arial", "Bold"},
               {"Courier New Italic", "Courier New", "Italic"},
               {"Univers", "Univers", ""},
               {"Bold", "Bold", ""}};
  for (const Case& c : cases) {
    Wp6FontDesc d{};
    snprintf(d.face, sizeof d.face, "%s", c.face);
    Iwp6_ConvertFont(&d);
    EXPECT_STREQ(d.face, c.wantFace) << c.face;
    EXPECT_STREQ(d.style, c.wantStyle) << c.face;
  }
  EXPECT_EQ(Iwp6_FontIgnoresSoftBold("Kabel Bd BT"), 1);
  EXPECT_EQ(Iwp6_FontIgnoresSoftBold("Kabel"), 0);
}

TEST(Wp6Styles, OneByteNamesAreSystemStylesOrHexNames) {
  memset(&pgData, 0, sizeof pgData);
  Wp6Style* a = Iwp6_AddStyleToLIST(3, 0, "\xC4");
  Wp6Style* b = Iwp6_AddStyleToLIST(4, 0, "A");
  Wp6Style* c = Iwp6_AddStyleToLIST(5, 0, "");
  Wp6Style* d = Iwp6_AddStyleToLIST(6, 0, "A very long style name");
  EXPECT_STREQ(a->onName, "Heading1");
  EXPECT_STREQ(a->offName, "Heading1 OFF");
  EXPECT_STREQ(b->onName, "41_style");
  EXPECT_STREQ(b->offName, "41_style OFF");
  EXPECT_STREQ(c->onName, "*");
  EXPECT_STREQ(d->onName, "A very long ");
  EXPECT_EQ(Iwp6_RetrieveStyleByPID(5), c);
  Iwp6_FreeStyles();
}

TEST(Wp6Links, NamesStartingWithASmallByteGetANumPrefix) {
  char a[40] = "\x01\x02" "A";
  Iwp6aLinkName(a, sizeof a);
  EXPECT_STREQ(a, "num12A");
  char b[40] = "Intro";
  Iwp6aLinkName(b, sizeof b);
  EXPECT_STREQ(b, "Intro");
}

TEST(Wp6Chars, ExtendedCharactersByTable) {
  EXPECT_STREQ(Iwp6aCharName(26, 1), "Aacute");
  EXPECT_STREQ(Iwp6aCharName(241, 1), "obreve");
  EXPECT_STREQ(Iwp6aCharName(0, 4), "bullet");
  EXPECT_STREQ(Iwp6aCharName(1, 13), "aring");
  EXPECT_EQ(Iwp6aCharName(242, 1), nullptr);
  EXPECT_EQ(Iwp6aCharName(5, 2), nullptr);
  // Greek by WordPerfect's chart: the capitals with tonos beside their small
  // letters, the primes after the punctuation, the rhos before the upsilons.
  struct Row { int number; const char* name; };
  for (Row r : {Row{51, "omega"}, Row{52, "Alpha"}, Row{53, "alphaacute"}, Row{61, "iotadieresis"},
                Row{69, "omegadieresis"}, Row{70, "epsilon1"}, Row{76, "Upsilon1"}, Row{80, "semicolon"},
                Row{81, "primehigh"}, Row{82, "primelow"}, Row{91, "subiota"}, Row{108, "roughcircumflexsubiota"},
                Row{109, "alpha"}, Row{179, "rho"}, Row{214, "omega"}, Row{215, "stigma"}, Row{218, "sampi"}})
    EXPECT_STREQ(Iwp6aCharName(r.number, 8), r.name) << r.number;
  EXPECT_EQ(Iwp6aCharName(219, 8), nullptr);
}

TEST(Wp6Dates, FormatTextGivesFormatSeparatorAndMergeType) {
  std::string f = wp6t::le16(64016) + wp6t::le16('/') + wp6t::le16(64008) + wp6t::le16('/') + wp6t::le16(64026) +
                  wp6t::le16(0);
  SourceOf src(Bytes(f.begin(), f.end()));
  memset(&pgData, 0, sizeof pgData);
  Iwp6aProcessDateFmt();
  // Month first (9), then the day turns it into format 3.
  EXPECT_EQ(pgData.dateFmt, 3);
  EXPECT_EQ(pgData.dateSep, '/');
  EXPECT_EQ(pgData.vifMerge, 3);
  EXPECT_EQ(Itell(), 0);  // the position is put back
}

TEST(Wp6Numbering, NumberLengths) {
  struct Case {
    int symbol;
    long value;
    int length;
  } cases[] = {{0, 0, 1}, {0, 12345, 4}, {1, 4, 2}, {2, 1999, 7}, {1, 3888, 15}, {3, 26, 1}, {4, 27, 2}, {5, 100, 1}};
  for (const Case& c : cases) EXPECT_EQ(Iwp6sGetANumLength(c.symbol, c.value), c.length) << c.symbol << " " << c.value;
}

TEST(Wp6Numbering, LevelNumberStringsGivePrefixSuffixAndDisplay) {
  struct Case {
    const char *text, *prefix, *suffix;
    int showOne;
  } cases[] = {{"1.", "", ".", 1}, {"1.1.", ".", ".", 0}, {"(a)", "(", ")", 1}, {"Iab", "", "b", 0},
               {"Part", "Part", "Part", 1}};
  for (const Case& c : cases) {
    std::string w = wp6t::word(c.text);
    SourceOf src(Bytes(w.begin(), w.end()));
    memset(&pgData, 0, sizeof pgData);
    Iwp6sReadLevNumString(0);
    EXPECT_STREQ(pgData.levelPrefix[0], c.prefix) << c.text;
    EXPECT_STREQ(pgData.levelSuffix[0], c.suffix) << c.text;
    EXPECT_EQ(pgData.levelShowOne[0], c.showOne) << c.text;
  }
}

TEST(Wp6Numbering, SetNumberBeforeAndAfterTheDefinition) {
  TargetOf t;
  memset(&pgData, 0, sizeof pgData);
  strcpy(pgData.anumStreamName, "ParaNum");
  const uint8_t data[] = {1, 0, 4, 0};
  Iwp6sSetAutoNumberValues(data, sizeof data);
  EXPECT_EQ(pgData.levelStart[0], 5);
  Iwp6sWriteAutoNumDef();
  EXPECT_EQ(pgData.levelNext[0], 5);
  const uint8_t later[] = {1, 0, 8, 0};
  Iwp6sSetAutoNumberValues(later, sizeof later);
  EXPECT_EQ(pgData.levelStart[0], 5);
  EXPECT_EQ(pgData.levelNext[0], 9);
  // Past level 7 nothing is stored.
  const uint8_t deep[] = {3, 7, 1, 0, 2, 0, 3, 0};
  Iwp6sSetAutoNumberValues(deep, sizeof deep);
  EXPECT_EQ(pgData.levelNext[7], 2);
}

TEST(Wp6Numbering, PageNumberFormats) {
  memset(&pgData, 0, sizeof pgData);
  EXPECT_EQ(written([] { Iwp6sWritePageNumMode(0x43, ""); }), B({0, 0x66, 1, 2}));
  EXPECT_EQ(written([] { Iwp6sWritePageNumMode(7, ""); }), B({}));
  EXPECT_EQ(written([] { Iwp6sWritePageNumMode(5, "Pg"); }), B({0, 0x66, 2, 'P', 'g'}));
}

// Header-row blocks of a table style: the start where n + 1 of them add up to
// the length given; none fits: the input position.
TEST(Wp6Tables, HeaderStyleLengthFindsTheBlocksStart) {
  SourceOf src(B({0, 0, 1, 0, 9, 9, 4, 0, 1, 2, 3, 4, 5, 6}));
  long position = 0;
  EXPECT_TRUE(Iwp6tCheckHdrStyleLength(&position, 1, 10, 22));  // 4 + 8 bytes at 2
  EXPECT_EQ(position, 2);
  EXPECT_EQ(Itell(), 0);
  position = 1;
  EXPECT_FALSE(Iwp6tCheckHdrStyleLength(&position, 1, 10, 99));
  EXPECT_EQ(position, 0);
}

// A decimal-align starting position is the decimal tab of a decimal-aligned
// cell only.
TEST(Wp6Tables, DecimalAlignPositionOfADecimalCell) {
  auto* t = new Wp6TableState{};
  wp6Table = t;
  for (int just : {5, 1}) {
    t->columns[0].just = uint8_t(just);
    SourceOf src(B({9, 9, 9, 9, 9, 0xA0, 0x05}));
    TargetOf out;
    Iwp6tSetJustification();
    EXPECT_EQ(out.take(), just == 5 ? B({0, 0x74, 2, 0xA0, 0x05}) : B({})) << just;
  }
  wp6Table = nullptr;
  delete t;
}

}  // namespace
