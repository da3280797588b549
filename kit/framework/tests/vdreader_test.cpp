// The reader support library: the records each formatting event writes.
#include <gtest/gtest.h>

#include "kit_test_util.h"
#include "vdreader.h"
#include "vdunits.h"

namespace {

struct ReaderOut : TargetOf {
  ReaderOut() { VdReaderReset(); }
};

TEST(ReaderLibrary, StreamHeadAndPageDefaults) {
  ReaderOut out;
  Progname = 33;
  InitControl();
  EXPECT_EQ(out.take(), B({0, 0xF0, 1, 33, 0, 0, 1, 7, 0, 1, 1, 4, 0, 2, 1, 7, 0, 3, 1, 7, 0, 4, 1, 7,
                           0, 6, 1, 7, 0, 9, 1, 7, 0, 8, 1, 11, 0, 5, 1, 10, 0, 7, 1, 2}));
  Progname = 0;
}

TEST(ReaderLibrary, AttributesWriteOnlyOnChange) {
  ReaderOut out;
  PutItalic(1);
  PutBold(1);
  PutBold(0);
  PutUnderScore(1);
  PutUnderScore(1);
  PutUnderScore(5);
  PutScript(0);
  PutScript(2);
  PutScript(0);
  PutStrike(1);
  EXPECT_EQ(out.take(), B({0, 0x10, 1, 1, 0, 0x10, 1, 3, 0, 0x10, 1, 1, 0, 0xB0, 1, 1, 0, 0x30, 1, 3,
                           0, 0x30, 1, 0, 0, 0xB1, 1, '-'}));
}

TEST(ReaderLibrary, DefaultTabsAndTabsBeyondTheLast) {
  Bytes want = B({0, 0x79, 1, 0, 0, 0x78, 1, 1});
  for (int i = 1; i <= 50; i++) want += B({0, 0x77, 1, 0, 0, 0x70, 2, (720 * i) & 0xFF, (720 * i) >> 8});
  want += B({0, 0x78, 1, 0});
  ReaderOut out;
  SetTabs();
  EXPECT_EQ(LastTab, 50);
  IPos = 36000;
  WriteTab();  // no stop beyond: a blank
  want += B({' '});
  IPos = 700;
  TabDataWid = 5;
  TabArray[1].kind = TABRIGHT;
  WriteTab();
  want += B({0, 0x77, 1, 0, 0, 0x76, 2, (4 * 144) & 0xFF, (4 * 144) >> 8, 0, 0x71, 2, 720 & 0xFF, 720 >> 8});
  EXPECT_EQ(IPos, 720 - 4 * 144);
  EndTab();
  want += B({0, 0x71, 1, 0, 0, 0x77, 1, 0});
  EXPECT_EQ(out.take(), want);
}

// A table written again follows every stop changed since the last one.
TEST(ReaderLibrary, TabsWrittenAgainAfterAStopChanges) {
  ReaderOut out;
  for (int i = 1; i <= 50; i++) TabArray[i] = {0, 0, 0};
  TabArray[1] = {0, 720, TABLEFT};
  SetTabs();
  TabArray[1].fill = '.';
  SetTabs();
  TabArray[2] = {0, 1440, TABRIGHT};
  SetTabs();
  TabArray[2].pos = 0;
  LastTab = 7;
  SetTabs();
  EXPECT_EQ(LastTab, 1);
  const Bytes head = B({0, 0x79, 1, 0, 0, 0x78, 1, 1}), tail = B({0, 0x78, 1, 0});
  const Bytes left = B({0, 0x70, 2, 720 & 0xFF, 720 >> 8});
  EXPECT_EQ(out.take(), head + B({0, 0x77, 1, 0}) + left + tail + head + B({0, 0x77, 1, '.'}) + left + tail +
                            head + B({0, 0x77, 1, '.'}) + left + B({0, 0x77, 1, 0, 0, 0x71, 2, 1440 & 0xFF, 1440 >> 8}) +
                            tail + head + B({0, 0x77, 1, '.'}) + left + tail);
}

// A table written again without its stops compared follows the library's own
// changes of them (padding, the defaults, a restore): it is what SetTabs writes.
TEST(ReaderLibrary, TabsWrittenAgainFollowTheLibrarysChanges) {
  auto steps = [](void (*put)()) {
    ReaderOut out;
    for (int i = 1; i <= 50; i++) TabArray[i] = {0, 0, 0};
    TabArray[1] = {0, 720, TABLEFT};
    SetTabs();
    put();
    PadOutTabs(2);
    put();
    SaveFlags();
    InitializeTabs();
    put();
    RestoreFlags();
    put();
    return out.take();
  };
  const Bytes compared = steps(SetTabs);
  EXPECT_EQ(steps(SetTabsAgain), compared);
  const Bytes second = B({0, 0x77, 1, 0, 0, 0x70, 2, 1440 & 0xFF, 1440 >> 8});
  EXPECT_NE(compared.find(second), Bytes::npos);
}

TEST(ReaderLibrary, SavedStatesAndUnicodeRuns) {
  ReaderOut out;
  Lindent = 720;
  PutBold(1);
  UnicodeOn = 1;
  UnicodeByte = 0x04;
  PutChar(0x10);
  StartHeadFoot(1);   // closes the run, saves the state
  EXPECT_EQ(Header, 1);
  EXPECT_EQ(SavePropIdx, 1);
  Bold = 0;
  EndHeadFoot();
  EXPECT_EQ(Bold, 1);
  EXPECT_EQ(Lindent, 720);
  EXPECT_EQ(UnicodeOn, 1);
  RestoreFlags();  // without a save: slot 0 again
  EXPECT_EQ(SavePropIdx, 0);
  for (int i = 0; i < kVdSaveSlots; i++) SaveFlags();
  EXPECT_EQ(ErrType, 0);
  SaveFlags();
  EXPECT_EQ(ErrType, VD_ERR_OVERFLOW);
  Bytes got = out.take();
  EXPECT_EQ(got.substr(0, 16), B({0, 0x10, 1, 2, 0, 0x16, 1, 1, 0x10, 0x04, 0, 0, 0, 0xA0, 1, 1}));
  VdReaderReset();
  ErrType = 0;
}

TEST(ReaderLibrary, ParagraphIndents) {
  ReaderOut out;
  Lindent = 1440;
  Hindent = 720;
  Pindent = 360;
  InitPara();
  EXPECT_EQ(IPos, 360);
  PutHardCr();
  EXPECT_EQ(out.take(), B({0, 0x46, 1, 0, 0, 0x40, 2, 0xD0, 0x02, 0, 0x43, 2, 0xA0, 0x05, 0, 0x42, 2, 0x68, 0x01,
                           0, 0x69, 2, 1, 0, 0, 0xD6, 1, 0, 0x0D, 0, 0x40, 1, 0, 0, 0x43, 1, 0, 0, 0x42, 1, 0,
                           0, 0x46, 1, 0}));
}

TEST(GraphicScan, EmptyFrameAndAFrameWithPoints) {
  VdSetSrcUnit(DEFUNITS, 2);
  VdSetDstUnits(1000, 1000, 1000, 1000, 1000);
  {
    SourceOf src(B({0, 0x50, 1, 0, 'x'}));
    long w = 0, h = 0, x = 1, y = 1;
    int n = 0, n2 = 0;
    VdScanGraphic(&w, &h, &x, &y, &n, &n2, 0, 0);
    EXPECT_EQ((std::tuple{w, h, x, y}), (std::tuple{100L, 100L, 50L, 50L}));
    EXPECT_EQ(GetIn(), 0);  // rewound to the start
  }
  {
    Bytes b = B({0, 0x52, 1, 1, 0, 0x5D, 1, 1, 0, 0x56, 8, 0xE8, 3, 0, 0, 0xD0, 7, 0, 0, 0, 0x56, 8, 0xB8, 0x0B, 0, 0,
                 0xA0, 0x0F, 0, 0, 0, 0x52, 1, 0, 0, 0x50, 1, 0});
    SourceOf src(b);
    long w = 0, h = 0, x = 0, y = 0;
    int n = 0, n2 = 0;
    VdScanGraphic(&w, &h, &x, &y, &n, &n2, 0, 0);
    EXPECT_EQ((std::tuple{w, h, x, y, n}), (std::tuple{2100L, 2100L, -950L, -1950L, 1}));
    EXPECT_EQ(Itell(), 0);
  }
}

// A private-use character of a symbol font maps into the font's block; an
// ordinary one opens a run with its own high byte.
TEST(ReaderLibrary, UnicodeRunsAndSymbolFontBlocks) {
  struct {
    const char* font;
    int base;
  } blocks[] = {{"Symbol", 512}, {"Wingdings 2", 4096}, {"Wingdings 3", 4352}, {"Wingdings", 256},
                {"Zapf Dingbats", 768}, {"Sports Three", 3328}, {"Times New Roman", 0}, {nullptr, 0}};
  for (const auto& b : blocks) EXPECT_EQ(VdFontBlockBase(b.font), b.base) << (b.font ? b.font : "null");
  {
    ReaderOut out;
    UnicodeFontName = "Wingdings";
    UnicodeByte = 0xF0;
    EXPECT_EQ(CheckUnicode(0x41), 0x41 + 256);
    StartUnicode(0x41);  // U+F041 in Wingdings: one SPEC_UNI record, no run
    EXPECT_EQ(UnicodeOn, 0);
    UnicodeByte = 0x01;
    EXPECT_EQ(CheckUnicode(0x41), 0);
    StartUnicode(0x41);  // U+0141: a run with its high byte
    EXPECT_EQ(UnicodeOn, 1);
    StopUnicode();
    EXPECT_EQ(out.take(), B({0, 0x17, 2, 0x41, 0x01, 0, 0x16, 1, 1, 0x41, 0x01, 0, 0}));
    UnicodeFontName = nullptr;
  }
  ReaderOut out;
  UnicodeFontName = "Times";
  UnicodeByte = 0xF0;
  EXPECT_EQ(CheckUnicode(0x41), 0x41);  // private use, no block: reduced to the low byte
  StartUnicode(0x41);
  StopUnicode();
  EXPECT_EQ(out.take(), B({0, 0x16, 1, 1, 0x41, 0, 0, 0}));
  UnicodeFontName = nullptr;
}

}  // namespace

// Records written as one block are the bytes the record writers give one by
// one: with a character run open, and wherever the block starts in the buffer
// (in it, at its limit, in the spare block that goes out whole).
TEST(ReaderLibrary, RecordBlockWritesWhatTheSingleWritersWrite) {
  auto stream = [](bool asBlock, long fill, bool runOpen) {
    ReaderOut out;
    const Bytes filler(size_t(fill), 'x');
    PutOutBytes(filler.data(), filler.size());
    if (runOpen) {
      UnicodeOn = 1;
      UnicodeByte = 0x04;
      PutChar(0x10);
    }
    if (asBlock) {
      VdRecordBlock block(4 + 5 + 3 * 7);
      block.text(FONTNAME, "Courier", 7);
      block.number(FONTSIZE, 0x12345, 2);
      block.number(FONTATTR, 0x1FF, 1);
      block.number(COLOR, 0x44000007u, 4);
      block.text(FONTNAME, "Z", 1);
      block.text(FONTNAME, "", 0);
    } else {
      vdrl::PutSControl(FONTNAME, "Courier", 7);
      vdrl::PutIControl(FONTSIZE, 0x12345);
      vdrl::PutBControl(FONTATTR, 0x1FF);
      vdrl::PutLControl(COLOR, long(0x44000007u));
      vdrl::PutSControl(FONTNAME, "Z", 1);
      vdrl::PutSControl(FONTNAME, "", 0);
    }
    UnicodeOn = 0;
    EXPECT_EQ(UnicodeStart, 0);
    return out.take();
  };
  const long limit = kVdBufSize - 1 - 260;
  for (long fill : {0L, 100L, limit - 60, limit - 40, limit - 20, limit - 1, limit, limit + 5})
    for (bool runOpen : {false, true}) {
      SCOPED_TRACE(testing::Message() << "fill " << fill << (runOpen ? ", run open" : ""));
      const Bytes want = stream(false, fill, runOpen);
      EXPECT_EQ(stream(true, fill, runOpen), want);
      EXPECT_EQ(want.size(), size_t(fill) + (runOpen ? 4 + 2 + 2 : 0) + 10 + 5 + 4 + 7 + 5 + 3);
    }
}
