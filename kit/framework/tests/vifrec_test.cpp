// The record reader's views, the group skippers, Unicode runs and the writers'
// byte layouts.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kit_test_util.h"
#include "vifrec.h"

namespace {

// Reads the record that follows the 00 at the start of bytes.
void readRecord(const Bytes& bytes, SourceOf*& keep) {
  keep = new SourceOf(bytes);
  ASSERT_EQ(GetIn(), 0);
  GetControl();
}

TEST(GetControl, ViewsOfTheArgumentForms) {
  struct Case {
    Bytes rec;
    int code1, code2, b;
    unsigned i;
    int32_t l, y;
    const char* s;
  } cases[] = {
      {B({0, 0x41, 2, 0x34, 0x12}), 0x41, 0, 0x34, 0x1234, 0x1234, 0, "\x34\x12"},
      {B({0, 0x41, 2, 0xFF, 0xFF}), 0x41, 0, 0xFF, 0xFFFF, -1, 0, "\xFF\xFF"},
      {B({0, 0xFF, 2, 0x4E, 3}), 0xFF, 0x4E, 3, 3, 3, 0, "\x03"},
      {B({0, 0x10, 1, 0x83}), 0x10, 0, 0x83, 0x83, 0x83, 0, "\x83"},
      {B({0, 0x19, 4, 0x11, 0x22, 0x33, 0x84}), 0x19, 0, 0x11, 0x2211, int32_t(0x84332211), 0, "\x11\x22\x33\x84"},
      {B({0, 0x56, 8, 1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF}), 0x56, 0, 1, 1, 1, -2, "\x01"},
      {B({0, 0xFF, 9, 0x54, 5, 0, 0, 0, 6, 0, 0, 0}), 0xFF, 0x54, 5, 5, 5, 6, "\x05"},
      {B({0, 0x11, 5, 'T', 'i', 'm', 'e', 's'}), 0x11, 0, 'T', 'T' | 'i' << 8, 0x656D6954, 's', "Times"},
      {B({0, 0, 0}), 0, 0, 0, 0, 0, 0, ""},
      {B({0, 0xFF, 1, 0x4E}), 0xFF, 0x4E, 0, 0, 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.rec.begin(), c.rec.end())));
    SourceOf* src;
    readRecord(c.rec, src);
    EXPECT_EQ(CCode1, c.code1);
    EXPECT_EQ(CCode2, c.code2);
    EXPECT_EQ(BControl, c.b);
    EXPECT_EQ(IControl, c.i);
    EXPECT_EQ(LControl, c.l);
    EXPECT_EQ(YControl, c.y);
    EXPECT_STREQ(SControl, c.s);
    delete src;
  }
}

TEST(GetControl, ShortRecordAfterLongOneHasZeroViews) {
  SourceOf src(B({0, 0x56, 8, 9, 9, 9, 9, 9, 9, 9, 9, 0, 0xFF, 1, 0x4E, 'x'}));
  GetIn();
  GetControl();
  EXPECT_EQ(YControl, 0x09090909);
  GetIn();
  GetControl();
  EXPECT_EQ(CCode2, 0x4E);
  EXPECT_EQ(BControl, 0);
  EXPECT_EQ(IControl, 0);
  EXPECT_EQ(LControl, 0);
  EXPECT_EQ(YControl, 0);
  EXPECT_EQ(GetIn(), 'x');  // the text after the record is still there
  EXPECT_TRUE(Done);
}

TEST(GetControl, TruncatedRecordEndsTheInputWithoutReadingPastIt) {
  // Each after a record whose views are not zero, so that none is left over.
  const Bytes before = B({0, 0x56, 8, 1, 2, 3, 4, 5, 6, 7, 8});
  for (Bytes cut : {B({0}), B({0, 0x41}), B({0, 0x41, 5, 'a', 'b'}), B({0, 0xFF, 3, 0x5F, 'z'}),
                    B({0, 0x12, 2, 0x34}), B({0, 0x16, 1})}) {
    SCOPED_TRACE(testing::PrintToString(std::string(cut.begin(), cut.end())));
    SourceOf src(before + cut);
    GetIn();
    EXPECT_TRUE(GetControl());
    GetIn();
    EXPECT_FALSE(GetControl());
    EXPECT_EQ(ErrType, VD_ERR_READ);
    EXPECT_TRUE(Done);
    EXPECT_EQ(GetIn(), 26);
    EXPECT_EQ(SControl[VifArgLength()], 0);
    EXPECT_EQ(BControl, 0);
    EXPECT_EQ(IControl, 0);
    EXPECT_EQ(LControl, 0);
    EXPECT_EQ(YControl, 0);
    EXPECT_EQ(VdUnicodeIn, 0);
  }
  // A record that ends with the source is whole.
  SourceOf src(B({0, 0x12, 2, 0x34, 0x12}));
  GetIn();
  EXPECT_TRUE(GetControl());
  EXPECT_EQ(ErrType, 0);
  EXPECT_EQ(IControl, 0x1234);
}

TEST(GetControl, RecordAfterALookAheadIsWhatTheStreamHolds) {
  // A long current record is saved, the records after it are read ahead (the
  // last of them short) and the saved one is put back, then reading goes on
  // behind it. A later record shorter than the put-back one ends where it ends.
  const Bytes head = B({0, 0x11, 40}) + Bytes(40, 'L');
  const Bytes shortRec = B({0, 0x10, 1, 5}), mid = B({0, 0x11, 10, '0', '1', '2', '3', '4', '5', '6', '7', '8', '9'});
  for (const Bytes& after : {mid + shortRec, shortRec + mid}) {
    SourceOf src(head + after + B({'z'}));
    GetIn();
    GetControl();
    const long back = Itell();
    uint8_t saved[kVifControlSize];
    memcpy(saved, Control, sizeof saved);
    while (GetIn() == 0) GetControl();
    Iseek(back);
    Done = 0;
    memcpy(Control, saved, sizeof saved);
    std::string text;
    while (GetIn() == 0) {
      GetControl();
      if (CCode1 == 0x11) text = SControl;
    }
    EXPECT_EQ(text, "0123456789");
  }
}

TEST(GetControl, RecordsAcrossBufferRefillsKeepTheirBytes) {
  // Records placed on every offset around the refill limit of the first block.
  Bytes data;
  while (data.size() < 40000) {
    data += B({0, 0x5F, 200});
    for (int i = 0; i < 200; i++) data.push_back(uint8_t('a' + i % 26));
    data += B({'x', 'y', 'z'});
  }
  SourceOf src(data);
  long records = 0, text = 0;
  while (!Done) {
    int c = GetIn();
    if (Done && c == 26) break;
    if (c == 0) {
      GetControl();
      ASSERT_EQ(CCode1, 0x5F);
      ASSERT_EQ(strlen(SControl), 200u);
      ASSERT_EQ(SControl[199], 'a' + 199 % 26);
      records++;
    } else {
      text++;
    }
  }
  EXPECT_EQ(records * 206 + 0, long(data.size()) - 0);
  EXPECT_EQ(text, records * 3);
}

TEST(ZeroRecords, TellGroupEnds) {
  struct Case {
    Bytes rec;
    bool zero;
  } cases[] = {
      {B({0, 0x50, 1, 0}), true},     {B({0, 0x50, 2, 0, 0}), true},
      {B({0, 0x50, 1, 1}), false},    {B({0, 0x50, 0}), false},
      {B({0, 0xFF, 2, 0x52, 0}), true}, {B({0, 0xFF, 3, 0x52, 0, 0}), true},
      {B({0, 0xFF, 1, 0x52}), false}, {B({0, 0x11, 1, 0}), true},
  };
  for (const Case& c : cases) {
    SourceOf* src;
    readRecord(c.rec, src);
    EXPECT_EQ(VifIsZeroRecord(), c.zero);
    delete src;
  }
}

// Skips the group opened by the first record and returns the offset SkipControl
// reports and the text byte that follows the record it stopped at.
std::pair<long, int> skipFirstGroup(const Bytes& bytes) {
  SourceOf src(bytes);
  GetIn();
  GetControl();
  long at = SkipControl();
  return {at, GetIn()};
}

TEST(SkipControl, NestingCodesAndFlatCodes) {
  // FRAMETYP nests: the inner 1..0 pair is skipped whole.
  Bytes frame = B({0, 0x50, 1, 1, 'a', 0, 0x50, 1, 1, 'b', 0, 0x50, 1, 0, 'c', 0, 0x50, 1, 0, 'd'});
  EXPECT_EQ(skipFirstGroup(frame), std::make_pair(15L, int('d')));
  // TBLCELL does not nest: the first zero record ends the group.
  Bytes cell = B({0, 0x8C, 1, 1, 'a', 0, 0x8C, 1, 1, 'b', 0, 0x8C, 1, 0, 'c', 0, 0x8C, 1, 0, 'd'});
  EXPECT_EQ(skipFirstGroup(cell), std::make_pair(10L, int('c')));
  // The extended CAPTION does not nest either; an ordinary 52 is another code.
  Bytes cap = B({0, 0xFF, 2, 0x52, 1, 0, 0x52, 1, 0, 0, 0xFF, 2, 0x52, 0, 'e'});
  EXPECT_EQ(skipFirstGroup(cap), std::make_pair(9L, int('e')));
  // A zero record skips nothing.
  EXPECT_EQ(skipFirstGroup(B({0, 0x50, 1, 0, 'q'})), std::make_pair(4L, int('q')));
  // Text past the buffer's limit, with a record at the limit and one right
  // after a refill, is passed over to the same end.
  for (size_t text : {size_t(40000), size_t(kVdBufSize - 1 - 256 - 4), size_t(kVdBufSize - 256 - 4)}) {
    SCOPED_TRACE(text);
    Bytes big = B({0, 0x50, 1, 1});
    big.insert(big.end(), text, 'x');
    Bytes tail = B({0, 0x11, 1, 7, 'y', 0, 0x50, 1, 0, 'd'});
    big.insert(big.end(), tail.begin(), tail.end());
    EXPECT_EQ(skipFirstGroup(big), std::make_pair(long(4 + text + 5), int('d')));
  }
}

TEST(SkipControl, UnicodeRunsInsideAreSkippedAndEndIsTolerated) {
  // The run holds 00 bytes that would read as records if it were not skipped.
  Bytes b = B({0, 0x50, 1, 1, 0, 0x16, 1, 1, 0x00, 0x4E, 0x50, 0x00, 0, 0, 0, 0x50, 1, 0, 'z'});
  EXPECT_EQ(skipFirstGroup(b), std::make_pair(14L, int('z')));
  // A group that never ends stops at the end of the input.
  {
    SourceOf src(B({0, 0x50, 1, 1, 'a', 'b'}));
    GetIn();
    GetControl();
    SkipControl();
    EXPECT_TRUE(Done);
    EXPECT_EQ(ErrType, 0);
  }
  // A run passed over that the source ends inside loses its text: error 4.
  for (Bytes cut : {B({0, 0x50, 1, 1, 0, 0x16, 1, 1, 'A', 0}), B({0, 0x50, 1, 1, 0, 0x16, 1, 1, 'A', 0, 'B'})}) {
    SourceOf src(cut);
    GetIn();
    GetControl();
    SkipControl();
    EXPECT_TRUE(Done);
    EXPECT_EQ(ErrType, VD_ERR_READ);
  }
}

TEST(SkipToCtrlArg, StopsAtValueOrText) {
  Bytes b = B({'a', 0, 0x70, 2, 0xD0, 0x02, 'b', 0, 0x11, 5, 'A', 'r', 'i', 'a', 'l', 0, 0x70, 2, 0xA0, 0x05, 'c'});
  {
    SourceOf src(b);
    EXPECT_EQ(SkipToCtrlArg(0x70, 0, 0x5A0, nullptr), 15);
    EXPECT_EQ(GetIn(), 'c');
  }
  {
    SourceOf src(b);
    EXPECT_EQ(SkipToCtrlArg(0x11, 0, -1, "Arial"), 7);
  }
}

TEST(Unicode, RunsAreSkippedDeliveredOrNamed) {
  Bytes run = B({0, 0x16, 1, 1, 0xE9, 0x00, 0x14, 0x20, 0xA0, 0x00, 0x00, 0x4E, 0, 0, 'k'});
  {
    UnicodeFlag(0);
    SourceOf src(run);
    GetIn();
    GetControl();
    EXPECT_EQ(GetIn(), 'k');
  }
  {
    UnicodeFlag(UNI_DELIVER | UNI_NAMES);
    SourceOf src(run);
    GetIn();
    GetControl();
    EXPECT_EQ(GetUnicode(), 0xE9u);
    EXPECT_STREQ(SControl, "eacute");
    EXPECT_EQ(GetUnicode(), 0x2014u);
    EXPECT_STREQ(SControl, "emdash");
    EXPECT_EQ(GetUnicode(), 0xA0u);
    EXPECT_STREQ(SControl, "");
    EXPECT_EQ(BControl, 0x20);
    EXPECT_EQ(GetUnicode(), 0x4E00u);
    EXPECT_EQ(BControl, 0x3F);
    EXPECT_EQ(GetUnicode(), 0u);
    EXPECT_EQ(GetIn(), 'k');
    EXPECT_EQ(UnicodeFlag(UNI_QUERY), UNI_DELIVER | UNI_NAMES);
    UnicodeFlag(0);
  }
}

TEST(Writers, ByteLayouts) {
  struct Case {
    void (*write)();
    Bytes bytes;
  } cases[] = {
      {[] { PutSControl(0x11, "A"); }, B({0, 0x11, 2, 'A', 0})},
      {[] { PutSControl(0x11, "AB"); }, B({0, 0x11, 2, 'A', 'B'})},
      {[] { PutSControl(0x11, ""); }, B({0, 0x11, 1, 0})},
      {[] { PutBSControl(0xD0, 3, "ab"); }, B({0, 0xD0, 3, 3, 'a', 'b'})},
      {[] { PutBSControl(0xD0, 3, ""); }, B({0, 0xD0, 2, 3, 0})},
      {[] { PutBControl(0x10, 0x102); }, B({0, 0x10, 1, 2})},
      {[] { PutIControl(0x12, 240); }, B({0, 0x12, 2, 240, 0})},
      {[] { PutLControl(0x19, 0x84000000L); }, B({0, 0x19, 4, 0, 0, 0, 0x84})},
      {[] { PutXYControl(0x56, 1, -2); }, B({0, 0x56, 8, 1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF})},
      {[] { PutXBControl(0x4E, 3); }, B({0, 0xFF, 2, 0x4E, 3})},
      {[] { PutXIControl(0x30, 0x1234); }, B({0, 0xFF, 3, 0x30, 0x34, 0x12})},
      {[] { PutXLControl(0x30, 7); }, B({0, 0xFF, 5, 0x30, 7, 0, 0, 0})},
      {[] { PutXXYControl(0x54, 5, 6); }, B({0, 0xFF, 9, 0x54, 5, 0, 0, 0, 6, 0, 0, 0})},
      {[] { PutXSControl(0x5F, "f"); }, B({0, 0xFF, 3, 0x5F, 'f', 0})},
      {[] { PutXSControl(0x5F, ""); }, B({0, 0xFF, 2, 0x5F, 0})},
      {[] { PutXSControl(0x5F, "ab"); }, B({0, 0xFF, 3, 0x5F, 'a', 'b'})},
      {[] { PutXBSControl(0xE0, 1, ""); }, B({0, 0xFF, 3, 0xE0, 1, 0})},
      {[] { PutXControl(0x00, 2, "\x07\x08"); }, B({0, 0xFF, 3, 0x00, 7, 8})},
      {[] { PutControl(0x18, 4, "\x01\x02\x03\x04"); }, B({0, 0x18, 4, 1, 2, 3, 4})},
      {[] { vdrl::PutSControl(0x11, ""); }, B({0, 0x11, 0})},
      {[] { vdrl::PutExtBControl(0x4E, 3); }, B({0, 0xFF, 2, 0x4E, 3})},
      {[] { vdrl::PutExtSControl(0x5F, "ab"); }, B({0, 0xFF, 3, 0x5F, 'a', 'b'})},
      {[] { vdrl::PutExtXYControl(0x59, 1, 2); }, B({0, 0xFF, 9, 0x59, 1, 0, 0, 0, 2, 0, 0, 0})},
      {[] { VdStartUnicode(); PutOut('A'); PutOut(0); PutBControl(0x10, 1); },
       B({0, 0x16, 1, 1, 'A', 0, 0, 0, 0, 0x10, 1, 1})},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(i++);
    TargetOf out;
    c.write();
    EXPECT_EQ(out.take(), c.bytes);
  }
}

TEST(Writers, OverlongStringsAreCutToTheRecord) {
  std::string big(400, 'x');
  TargetOf out;
  PutSControl(0x5F, big.c_str());
  PutXBSControl(0xE0, 1, big.c_str());
  Bytes got = out.take();
  ASSERT_EQ(got.size(), 3u + 255 + 3 + 255);
  EXPECT_EQ(got[2], 255);
  EXPECT_EQ(got[258 + 2], 255);
  EXPECT_EQ(got[258 + 3], 0xE0);
}

TEST(Writers, RoundTripThroughTheReader) {
  // Every code of the catalogue but VDUNICOD, which opens a Unicode run.
  std::vector<VifCodeInfo> codes;
  for (int i = 0; i < kVifCatalogSize; i++)
    if (kVifCatalog[i].extended || kVifCatalog[i].code != VDUNICOD) codes.push_back(kVifCatalog[i]);
  TargetOf out;
  for (const VifCodeInfo* e = codes.data(); e < codes.data() + codes.size(); e++) {
    if (e->extended)
      PutXLControl(e->code, 100000L + e->code);
    else
      PutLControl(e->code, 100000L + e->code);
  }
  Bytes written = out.take();
  SourceOf src(written);
  int n = 0;
  while (GetIn() == 0 && !Done) {
    GetControl();
    const VifCodeInfo& e = codes[n++];
    ASSERT_EQ(e.extended ? CCode2 : CCode1, e.code);
    ASSERT_EQ(LControl, 100000L + e.code);
    EXPECT_STREQ(VifCodeName(e.code, e.extended), e.name);
    if (n == int(codes.size())) break;
  }
  EXPECT_EQ(n, int(codes.size()));
}

}  // namespace
