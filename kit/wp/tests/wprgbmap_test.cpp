// The WordPerfect colour palette: lookups that add or refuse colours, grey codes
// for lines and fills, components, and the three-plane map file.
#include <gtest/gtest.h>

#include "../../framework/tests/kit_test_util.h"
#include "wprgbmap.h"

namespace {

struct FreshMaps : ::testing::Test {
  void SetUp() override {
    WpRgbMapInit(wp5RgbMap);
    WpRgbMapInit(wp6RgbMap);
    ErrType = 0;
  }
  void TearDown() override { SetUp(); }
};

TEST_F(FreshMaps, StartsAsTheVgaPalette) {
  const WpRgbMap& m = wp5RgbMap;
  EXPECT_EQ(m.rgb[1][2], 170);
  EXPECT_EQ(m.rgb[6][1], 85);                 // brown
  EXPECT_EQ(m.rgb[16 + 5][0], 69);            // a grey
  EXPECT_EQ(m.rgb[32][2], 255);               // first wheel: (lo, lo, hi)
  EXPECT_EQ(m.rgb[32 + 9][1], 65);            // (hi, a, lo)
  EXPECT_EQ(m.rgb[32 + 24 * 8 + 23][1], 48);  // last wheel's (lo, a, hi)
  EXPECT_EQ(m.rgb[255][0] + m.rgb[255][1] + m.rgb[255][2], 0);
  EXPECT_EQ(memcmp(&wp5RgbMap, &wp6RgbMap, sizeof wp5RgbMap), 0);
}

TEST_F(FreshMaps, LookupFindsAddsOrRefuses) {
  int32_t count = 16;
  EXPECT_EQ(RgbGetVGAIndex(0x00AA0000, &count, 2), 1);
  EXPECT_EQ(RgbGetVGAIndex(0x00123456, &count, 2), -1);
  EXPECT_EQ(count, 16);
  EXPECT_EQ(wp5RgbMap.rgb[16][0], 0);
  // Mode 1 places a missing colour at the count, even over another entry's colour.
  count = 0;
  EXPECT_EQ(RgbGetVGAIndex(0x00FFFFFF, &count, 1), 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(wp5RgbMap.rgb[0][0], 255);
  // A full map keeps replacing entry 255.
  count = 256;
  EXPECT_EQ(RgbGetVGAIndex(0x00010203, &count, 1), 255);
  EXPECT_EQ(count, 256);
  EXPECT_EQ(RgbGetVGAIndex(0x00040506, &count, 1), 255);
  EXPECT_EQ(wp5RgbMap.rgb[255][2], 4);
  // The WordPerfect 6 map is another map.
  EXPECT_EQ(wp6RgbMap.rgb[0][0], 0);
}

TEST_F(FreshMaps, GreyCodesOfLinesAndFills) {
  struct Case {
    uint8_t index;
    int code;
    uint8_t grey;
  } cases[] = {{15, 0x54, 13}, {15, 0x55, 13}, {7, 0x55, 16}, {7, 0x54, 17}, {0, 0x55, 17},
               {0, 0x54, 17},  {14, 0x55, 15}, {16 + 14, 0x55, 14}, {8, 0x55, 19}, {16 + 2, 0x55, 20}};
  for (const Case& c : cases) EXPECT_EQ(GetMonoColor(c.index, c.code), c.grey) << int(c.index) << " " << c.code;
  // 96 per component (sum 288) is a dark shade.
  wp5RgbMap.rgb[40][0] = wp5RgbMap.rgb[40][1] = wp5RgbMap.rgb[40][2] = 96;
  EXPECT_EQ(GetMonoColor(40, 0x55), 19);
}

TEST_F(FreshMaps, ComponentsAndStreamColours) {
  EXPECT_EQ(RgbMapGetPrimary(9, 3), 255);
  EXPECT_EQ(RgbMapGetPrimary(9, 1), 85);
  EXPECT_EQ(RgbMapGetPrimary(9, 4), 0);
  EXPECT_EQ(Iwp5grGetRGB(1, 0x01000000), 0x81AA0000u);
  EXPECT_EQ(Iwp6grGetRGB(12, 0x04000000), 0x845555FFu);
}

TEST_F(FreshMaps, MapFileHasThreePlanes) {
  ScratchDir d;
  std::string path = d.file("map");
  FILE* f = fopen(path.c_str(), "wb");
  uint8_t buffer[768];
  EXPECT_EQ(Iwp5WriteColorMap(buffer, f), 3);
  fclose(f);
  std::string bytes = readFile(path);
  ASSERT_EQ(bytes.size(), 768u);
  const int reds[16] = {0, 0, 0, 0, 170, 170, 170, 170, 85, 85, 85, 85, 255, 255, 255, 255};
  for (int i = 0; i < 16; i++) EXPECT_EQ(uint8_t(bytes[i]), reds[i]) << i;
  EXPECT_EQ(uint8_t(bytes[256 + 6]), 85);   // green plane
  EXPECT_EQ(uint8_t(bytes[512 + 1]), 170);  // blue plane
  // A file that takes nothing: error 5.
  FILE* ro = fopen(path.c_str(), "rb");
  EXPECT_LT(Iwp6WriteColorMap(buffer, ro), 3);
  fclose(ro);
  EXPECT_EQ(ErrType, 5);
}

TEST_F(FreshMaps, ReadsEntriesFromTheStream) {
  SourceOf src(B({1, 2, 3, 4, 5, 6, 7}));
  Iwp5ReadRgbMap(3, 5);
  EXPECT_EQ(wp5RgbMap.rgb[3][0], 1);
  EXPECT_EQ(wp5RgbMap.rgb[4][2], 6);
  EXPECT_EQ(wp5RgbMap.rgb[5][0], 170);  // not read
  Iwp5ReadRgbMap(5, 5);                // nothing
  EXPECT_EQ(GetIn(), 7);
}

}  // namespace
