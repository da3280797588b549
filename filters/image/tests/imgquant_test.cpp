// Colour reduction: the exact-colour check and its limits, alignment, mask mode,
// the three methods against netpbm's pnmquant on one photograph, the coarsening
// step of the exact-histogram method, and the 1-bit dither.
#include "imgquant.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "cvtimage.h"
#include "imgfixture.h"

namespace {

// width x height pixels whose colours are gen(i) for pixel i.
template <typename F>
std::vector<uint8_t> picture(int width, int height, F gen) {
  std::vector<uint8_t> px(3 * size_t(width) * size_t(height));
  for (size_t i = 0; i < size_t(width) * size_t(height); i++) {
    const uint32_t c = gen(int(i));
    px[3 * i] = uint8_t(c >> 16);
    px[3 * i + 1] = uint8_t(c >> 8);
    px[3 * i + 2] = uint8_t(c);
  }
  return px;
}

struct Reduced {
  int result = -1, count = 0;
  std::vector<uint8_t> out;
  uint8_t r[256], g[256], b[256], t[256];
};

Reduced reduce(CvtState* st, const std::vector<uint8_t>& px, int width, int height, int mode, int align = 1) {
  Reduced q;
  const int rowBytes = align ? (width + 1) & ~1 : width;
  q.out.assign(size_t(rowBytes) * size_t(height), 0);
  q.result = Conv24to8(nullptr, st, px.data(), q.out.data(), width, height, 256, mode, q.r, q.g, q.b, q.t, &q.count,
                       align, 0);
  return q;
}

// The reduced picture through its palette.
Rgb expand(const Reduced& q, int width, int height) {
  Rgb out{width, height, {}};
  const int rowBytes = (width + 1) & ~1;
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) {
      const int i = q.out[size_t(y) * size_t(rowBytes) + size_t(x)];
      out.px.insert(out.px.end(), {q.r[i], q.g[i], q.b[i]});
    }
  return out;
}

using QuantTest = PictureTest;

TEST_F(QuantTest, ExactColoursUpToTheLimit) {
  struct Case {
    const char* name;
    int width, height, colours, mode;
    int count;
    bool exact;
  };
  const Case cases[] = {
      {"one colour", 5, 3, 1, 0, 1, true},        {"256 colours", 16, 16, 256, 0, 256, true},
      {"256 colours, mode 2", 16, 16, 256, 2, 256, true}, {"257 colours, quick", 257, 1, 257, 0, 256, false},
      {"257 colours, box cut", 257, 1, 257, 1, 0, false},  {"257 colours, best", 257, 1, 257, 2, 256, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto px = picture(c.width, c.height, [&](int i) { return uint32_t(i % c.colours) * 0x010305u + 0x102030u; });
    const Reduced q = reduce(st, px, c.width, c.height, c.mode);
    ASSERT_EQ(q.result, 0);
    if (c.count) {
      EXPECT_EQ(q.count, c.count);
    }
    EXPECT_LE(q.count, 256);
    const Rgb back = expand(q, c.width, c.height);
    EXPECT_EQ(back.px == px, c.exact);
    if (c.colours == 1) {
      EXPECT_EQ(std::count(q.out.begin(), q.out.end(), 0), long(q.out.size()));
    }
  }
}

TEST_F(QuantTest, OddWidthLeavesThePadByteOfEveryRow) {
  // 7 x 40 pixels of 280 colours: every method; 7 x 3 of few colours: the exact path.
  for (int mode : {-1, 0, 1, 2}) {
    SCOPED_TRACE(mode);
    const int h = mode < 0 ? 3 : 40;
    const auto px = picture(7, h, [](int i) { return uint32_t(i) * 0x0a0705u; });
    const Reduced q = reduce(st, px, 7, h, std::max(mode, 0));
    ASSERT_EQ(q.result, 0);
    for (int y = 0; y < h; y++) EXPECT_EQ(q.out[size_t(y) * 8 + 7], 0) << "row " << y;
    // No shift: each row's first pixel is its own.
    if (mode < 0) {
      EXPECT_EQ(expand(q, 7, h).px, px);
    }
  }
}

TEST_F(QuantTest, MaskModeTakesTheFlagOfTheLastOccurrence) {
  ImageData* im = makeImage(24, 3, 1);
  ASSERT_NE(im, nullptr);
  thing* t = st->curPart;
  const uint8_t px[9] = {10, 20, 30, 10, 20, 30, 40, 50, 60};
  std::memcpy(im->pixels, px, 9);
  // Pixel 1 (the last of colour A) is masked out, pixel 0 painted; B painted.
  im->mask[0] = 0x80 | 0x20;
  ASSERT_EQ(image_24_to_8(&ge, st, t, 1), 0);
  EXPECT_EQ(im->depth, 8);
  const cmap& map = ge.cmaps[im->cmapNumber];
  ASSERT_EQ(map.count, 2);
  EXPECT_NE(map.entries[0].key & kColorTransparent, 0u);
  EXPECT_EQ(map.entries[1].key & kColorTransparent, 0u);
  EXPECT_EQ(std::string(map.entries[1].name), "Color1");
  // An 8-bit picture is left alone.
  const uint8_t* pixels = im->pixels;
  EXPECT_EQ(image_24_to_8(&ge, st, t, 1), 0);
  EXPECT_EQ(im->pixels, pixels);
}

TEST_F(QuantTest, MethodsAgainstPnmquantOnAPhotograph) {
  ASSERT_EQ(run("convert -seed 7 -size 160x120 plasma:fractal -blur 0x1 -depth 8 photo.ppm"), 0);
  const Rgb photo = parsePnm(readWhole(at("photo.ppm")));
  ASSERT_EQ(photo.width, 160);
  const double plain = meanError(photo, peer("pnmquant 256 photo.ppm 2>/dev/null"));
  const double floyd = meanError(photo, peer("pnmquant -floyd 256 photo.ppm 2>/dev/null"));
  ASSERT_GT(plain, 0);
  ASSERT_GT(floyd, 0);
  double err[3];
  for (int mode : {0, 1, 2}) {
    const Reduced q = reduce(st, photo.px, photo.width, photo.height, mode);
    ASSERT_EQ(q.result, 0);
    EXPECT_LE(q.count, 256);
    err[mode] = meanError(photo, expand(q, photo.width, photo.height));
  }
  EXPECT_LE(err[2], 1.25 * plain) << "pnmquant " << plain;
  EXPECT_LE(err[1], 1.5 * floyd) << "pnmquant -floyd " << floyd;
  EXPECT_LT(err[0], 25.0);  // the fixed 3-3-2 palette diffuses errors of up to 42 per step
}

TEST_F(QuantTest, BoxCutOfOneCellAndBestCutCoarsening) {
  // 512 colours in one 5-bit cell: one box, one entry.
  const auto cell = picture(32, 16, [](int i) { return uint32_t(i & 7) << 16 | uint32_t((i >> 3) & 7) << 8 | uint32_t(i >> 6); });
  const Reduced q = reduce(st, cell, 32, 16, 1);
  ASSERT_EQ(q.result, 0);
  EXPECT_EQ(q.count, 1);
  // 32,767 colours keep full precision; 32,768 are rescaled first.
  for (int n : {32767, 32768}) {
    const auto px = picture(n, 1, [](int i) { return uint32_t(i) * 0x101u + uint32_t(i >> 8); });
    qntDebug = 1;
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    const Reduced r = reduce(st, px, n, 1, 2);
    const std::string err = ::testing::internal::GetCapturedStderr();
    const std::string out = ::testing::internal::GetCapturedStdout();
    qntDebug = 0;
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.count, 256);
    EXPECT_EQ(out, "Doing 'best' 24-bit to 8-bit conversion.");
    EXPECT_EQ(err.find("ppmquant (): rescaling colors (maxval =  127) to improve clustering") != std::string::npos,
              n == 32768)
        << err;
  }
}

TEST_F(QuantTest, DitherWhiteIsEmptyAndBlackFull) {
  ImageData* im = makeImage(8, 3, 1);
  ASSERT_NE(im, nullptr);
  const int map = im->cmapNumber;
  LoadRGBCmapEntry(&ge, nullptr, map, 0, 255, 255, 255, 0, "white");
  LoadRGBCmapEntry(&ge, nullptr, map, 0, 0, 0, 0, 0, "black");
  LoadRGBCmapEntry(&ge, nullptr, map, 0, 128, 128, 128, 0, "grey");
  im->pixels[0] = 0;
  im->pixels[1] = 1;
  im->pixels[2] = 2;
  cvtDither(&ge, st);
  ASSERT_EQ(count(), 2);
  const auto* out = static_cast<ImageData*>(member(1)->data);
  ASSERT_EQ(out->depth, 1);
  EXPECT_EQ(out->width, 12);
  EXPECT_EQ(out->height, 4);
  // Pixel 0 white (level 17: no ink), pixel 1 black (all ink), pixel 2 grey of
  // level 3 x 128 / 45 = 8; the pad pixel is entry 0, white.
  const uint8_t level8[4] = {0xa, 0x5, 0xa, 0x5};
  for (int i = 0; i < 4; i++) {
    const uint8_t* row = out->pixels + size_t(i) * size_t(out->rowBytes);
    EXPECT_EQ(row[0], 0x0f) << i;
    EXPECT_EQ(row[1], level8[i] << 4) << i;
  }
  // Already 1-bit: nothing more.
  cvtDither(&ge, st);
  EXPECT_EQ(count(), 2);
}

}  // namespace
