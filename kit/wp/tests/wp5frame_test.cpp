// The WordPerfect 5 writer's file frame: the prefix with its header and index
// blocks byte for byte, the growth to a second index block, unit conversions and
// the saved-state stack.
#include "wp5_test_util.h"

namespace {

std::string headerStream() {
  fflush(g5.WpfFile);
  rewind(g5.WpfFile);
  std::string s;
  for (int c; (c = getc(g5.WpfFile)) != EOF;) s += char(c);
  fseek(g5.WpfFile, 0, SEEK_END);
  return s;
}

// The prefix alone, with no packet registered: header, block, type-6 packet and
// the image count.
std::string barePrefix(int version) {
  Wp5Unit u;
  TargetOf t;
  g5.ProgVer = version;
  PutWp5Header();
  SetOutStd();
  UpdateWp5Header();
  PutOutShort(0);
  Bytes b = t.take();
  return std::string(b.begin(), b.end());
}

TEST(Wp5Prefix, WithoutPacketsIsSeventySixBytes) {
  std::string p = barePrefix(50);
  ASSERT_EQ(p.size(), 76u);
  EXPECT_EQ(p.substr(0, 16), H("FF 57 50 43 4C 00 00 00 01 0A 00 00 00 00 00 00"));
  EXPECT_EQ(p.substr(16, 30), H("FB FF 05 00 32 00 00 00 00 00 06 00 08 00 00 00 42 00 00 00"
                                "08 00 02 00 00 00 4A 00 00 00"));
  EXPECT_EQ(p.substr(46, 20), std::string(20, '\0'));
  EXPECT_EQ(p.substr(66), H("08 00 7C 00 78 00 00 00 00 00"));
  std::string p51 = barePrefix(51);
  ASSERT_EQ(p51.size(), 76u);
  for (size_t i = 0; i < p.size(); i++)
    if (i != 11) { EXPECT_EQ(p[i], p51[i]) << i; }
  EXPECT_EQ(p51[11], 1);
}

TEST(Wp5Prefix, FourthPacketOpensASecondBlock) {
  Wp5Unit u;
  PutWp5Header();
  SetOutHead();
  const int sizes[4] = {100, 30, 20, 10};
  int32_t starts[4];
  for (int i = 0; i < 4; i++) {
    WriteIndex(0x201 + i);
    starts[i] = g5.HeaderLen;
    PutOutZeros(sizes[i]);
    g5.HeaderLen += sizes[i];
  }
  EXPECT_EQ(starts[0], 74);
  EXPECT_EQ(starts[3], 74 + 150 + 50);
  SetOutStd();
  {
    TargetOf t;
    UpdateWp5Header();
    t.take();
  }
  std::string h = headerStream();
  const size_t b1 = 16, b2 = 224;
  EXPECT_EQ(rd32(h, b1 + 6), b2);  // next block
  EXPECT_EQ(rd16(h, b1 + 20), 0x201u);
  EXPECT_EQ(rd32(h, b1 + 22), 100u);
  EXPECT_EQ(rd32(h, b1 + 26), 74u);
  EXPECT_EQ(rd16(h, b1 + 40), 0x203u);
  EXPECT_EQ(rd32(h, b1 + 42), 20u);  // closed when the block filled
  EXPECT_EQ(rd32(h, b1 + 46), 204u);
  EXPECT_EQ(h.substr(b2, 6), H("FB FF 05 00 32 00"));
  EXPECT_EQ(rd32(h, b2 + 6), 0u);
  EXPECT_EQ(rd16(h, b2 + 10), 0x204u);
  EXPECT_EQ(rd32(h, b2 + 12), 10u);
  EXPECT_EQ(rd32(h, b2 + 16), 274u);
  EXPECT_EQ(rd16(h, b2 + 20), 8u);  // the graphics packet
  EXPECT_EQ(rd32(h, b2 + 22), 2u);
  EXPECT_EQ(rd32(h, b2 + 26), 284u);
  EXPECT_EQ(rd32(h, 4), 286u);  // the document area, after the image count
}

TEST(Wp5Prefix, DefaultStyleAloneGivesOneBlock) {
  Wp5Out o = runTowp5(vifHead(5));
  ASSERT_EQ(o.status, 0);
  const std::string& f = o.file;
  EXPECT_EQ(rd16(f, 26), 6u);
  EXPECT_EQ(rd32(f, 28), 8u);
  EXPECT_EQ(rd32(f, 32), 66u);
  EXPECT_EQ(rd16(f, 36), 0x201u);
  EXPECT_EQ(rd32(f, 42), 74u);
  uint32_t styleLen = rd32(f, 38);
  EXPECT_EQ(rd16(f, 46), 8u);
  EXPECT_EQ(rd32(f, 48), 2u);
  EXPECT_EQ(rd32(f, 52), 74 + styleLen);
  EXPECT_EQ(rd32(f, 56), 0u);  // entry 4 unused
  EXPECT_EQ(rd32(f, 22), 0u);  // no next block
  // The style packet: name, number, length of its codes.
  EXPECT_EQ(f.substr(74, 9), std::string("wppara00\0", 9));
  EXPECT_EQ(uint8_t(f[74 + 77]), 1);
  EXPECT_EQ(rd16(f, 74 + 78), styleLen - 88);
  // The image count, then the document area.
  EXPECT_EQ(rd16(f, 74 + styleLen), 0u);
  EXPECT_EQ(rd32(f, 4), 74 + styleLen + 2);
  EXPECT_EQ(o.body, "");
}

TEST(Wp5Units, RecordValuesBecomeWordPerfectUnits) {
  Wp5Unit u;
  struct Case {
    int unit, value;
    int32_t wpu;
  } cases[] = {{2, 1000, 1200}, {2, -1000, -1200}, {2, 1, 1},     {7, 1440, 1200}, {7, -1, -1},
               {1, 300, 600},   {12, -77, -77},    {4, 5000, 0},  {13, 100, 0},    {0, 3, 360},
               {9, 2, 240},     {2, 32767, 39320}};
  for (const Case& c : cases) {
    IControl = uint16_t(c.value);
    BControl = uint8_t(c.value);
    EXPECT_EQ(SetWpuValue(c.unit), c.wpu) << c.unit << " " << c.value;
  }
  IControl = uint16_t(-5);
  EXPECT_EQ(GetIval(), -5);
  IControl = 5;
  EXPECT_EQ(GetIval(), 6);
  LControl = -1;
  YControl = 1;
  int32_t x, y;
  GetXYval(&x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 1);
}

TEST(Wp5States, TenSavesAreKeptAndDeeperOnesCounted) {
  Wp5Unit u;
  for (int level = 1; level <= 11; level++) {
    g5.FormatPend.lineSpacing = level;
    g5.StateCurr.linePos = level;
    SaveState();
    EXPECT_EQ(g5.FormatPend.lineSpacing, level <= 10 ? 200 : level);  // a stored save starts afresh
  }
  EXPECT_EQ(g5.StatesSaved, 11);
  g5.FormatPend.lineSpacing = 99;
  RestoreState();  // the eleventh was only counted
  EXPECT_EQ(g5.StatesSaved, 10);
  EXPECT_EQ(g5.FormatPend.lineSpacing, 99);
  for (int level = 10; level >= 1; level--) {
    RestoreState();
    EXPECT_EQ(g5.FormatPend.lineSpacing, level);
    EXPECT_EQ(g5.StateCurr.linePos, level);
  }
  EXPECT_EQ(g5.StatesSaved, 0);
  RestoreState();
  EXPECT_EQ(g5.StatesSaved, 0);
}

TEST(Wp5Streams, FailedWritesSetErrorFive) {
  Wp5Unit u;
  fclose(g5.TempFile);
  ScratchDir d;
  writeFile(d.file("ro"), "");
  g5.TempFile = fopen(d.file("ro").c_str(), "rb");
  PutOutCh('a');
  EXPECT_EQ(ErrType, 5);
}

}  // namespace
