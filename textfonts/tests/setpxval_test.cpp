// Pixel and colour functions, case by case.
#include <gtest/gtest.h>

#include <array>

#include "setpxval.h"

namespace {

TEST(BitSpin, ReversesTheBitOrder) {
  // 0xA5 and 0x00 read the same both ways, so the other pairs carry the proof. 0x03 tells a full
  // reversal from a swap of the two halves, which would give 0x30.
  for (auto [in, out] : {std::pair{0x01, 0x80}, {0xF0, 0x0F}, {0xA5, 0xA5}, {0x00, 0x00}, {0x03, 0xC0}})
    EXPECT_EQ(BitSpin(static_cast<unsigned char>(in)), out) << in;
}

// Runs first in this program: nothing has set the divisor yet.
TEST(CubeIndex, AnUnsetDivisorGivesIndexZero) {
  unsigned char v = 99;
  KvSet125PixVal(&v, 0, 255, 255, 255, 0, 0);
  EXPECT_EQ(v, 0);
}

TEST(CubeIndex, LevelsInBothModes) {
  struct Case {
    int mode, r, g, b, index;
  } cases[] = {
      {0, 255, 255, 255, 124}, {0, 0, 0, 0, 0}, {0, 39, 40, 95, 6}, {0, 96, 152, 208, 25 * 2 + 5 * 3 + 4},
      {1, 0, 0, 0, 124},       {1, 255, 255, 255, 0}, {1, 32, 31, 0, 25 * 3 + 5 * 4 + 4},
  };
  for (const Case& c : cases) {
    unsigned char v = 200;
    // This call has no output pixel and only sets the state. The next one passes mode 0 and
    // divisor 0, so the mode 1 rows pass only if the mode set here is kept. In mode 0 the blue 95
    // gives level 1; in mode 1 levels fall as the channel rises: 31 gives 4, 32 gives 3.
    KvSet125PixVal(nullptr, c.mode, 0, 0, 0, 16, 1);
    KvSet125PixVal(&v, 0, c.r, c.g, c.b, 0, 0);
    EXPECT_EQ(v, c.index) << c.mode << " " << c.r << " " << c.g << " " << c.b;
  }
}

TEST(Colour, RgbAndCmyk) {
  int c, m, y, k;
  rgb2cmyk(255, 0, 0, &c, &m, &y, &k, 0);
  EXPECT_EQ((std::array{c, m, y, k}), (std::array{0, 255, 255, 0}));
  rgb2cmyk(128, 128, 128, &c, &m, &y, &k, 0);
  EXPECT_EQ((std::array{c, m, y, k}), (std::array{0, 0, 0, 127}));
  rgb2cmyk(65535, 0, 0, &c, &m, &y, &k, 8);
  EXPECT_EQ((std::array{c, m, y, k}), (std::array{0, 255, 255, 0}));
  int r, g, b;
  // Red would be 255 - 200 - 100 = -45 and must stop at 0.
  cmyk2rgb(200, 0, 0, 100, &r, &g, &b);
  EXPECT_EQ((std::array{r, g, b}), (std::array{0, 155, 155}));
}

}  // namespace
