// Images of converted documents: sizes, rows, masks, depth conversions checked with
// netpbm (pamditherbw for dithering, pnmfile for written PPM files) and scaling.
#include "cvtimage.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cmaps.h"
#include "cvtcmap.h"
#include "docfixture.h"

namespace {

// The pixel bytes of a raw netpbm file (P4 or P5) and its size.
std::string rasterOf(const std::string& file, int* width, int* height) {
  // The header is parsed through a stream so that its position afterwards gives the offset of the
  // first pixel byte; the raster is then cut from the original string.
  std::istringstream in(file);
  std::string magic;
  in >> magic >> *width >> *height;
  // P5 carries a maximum value after the size and P4 does not, so reading it for both would
  // swallow pixel bytes of a bitmap.
  if (magic == "P5") {
    int maxval;
    in >> maxval;
  }
  // A single whitespace byte separates header and raster. Skipping whitespace in general would
  // also eat leading pixels whose values happen to be blanks or newlines.
  in.get();
  return file.substr(size_t(in.tellg()));
}

using ImageTest = DocTest;

// Rows of 1 and 8 bits are padded to an even number of bytes: 17 bits need 3 bytes and take 4, and
// 17 bytes take 18. Rows of 24 bits are not padded, so 17 pixels take 51.
TEST(RowBytes, ByDepth) {
  EXPECT_EQ(cvtRowBytes(1, 17), 4);
  EXPECT_EQ(cvtRowBytes(1, 16), 2);
  EXPECT_EQ(cvtRowBytes(8, 17), 18);
  EXPECT_EQ(cvtRowBytes(24, 17), 51);
}

// The extent is the pixel size over the resolution, in thousandths of an inch: 150 pixels at 75
// per inch are 2000 units. Right and bottom are inclusive, hence 1999 and 999.
TEST_F(ImageTest, SizeFromTheResolution) {
  st->imgWidth = 150;
  st->imgHeight = 75;
  thing* t = CvtImageThing(&ge, st, 1, 10, 20);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(st->xRes, 75);
  EXPECT_EQ(t->extent.left, 10 + o().x);
  EXPECT_EQ(t->extent.right, t->extent.left + 1999);
  EXPECT_EQ(t->extent.bottom, t->extent.top + 999);
  EXPECT_EQ(t->attr.w[TA_THICKNESS], 0);
  const auto* im = static_cast<ImageData*>(t->data);
  EXPECT_EQ(im->rowBytes, 20);
  EXPECT_EQ(im->mask, nullptr) << "1-bit images have no mask";
  ASSERT_EQ(im->corners.npts, 5);
  EXPECT_EQ(im->corners.pts[2].x, t->extent.right);
  EXPECT_EQ(im->cmapNumber, 0);
  EXPECT_EQ(st->curPart, t);
  EXPECT_EQ(count(), 1);
  // The height comes from the x resolution too.
  st->xRes = 100;
  st->yRes = 50;
  thing* u = CvtMakeThing(&ge, st, 8);
  // 75 rows at the x resolution of 100 make 750 units; the y resolution of 50 would have made
  // 1500.
  EXPECT_EQ(u->extent.bottom - u->extent.top + 1, 750);
  const auto* eight = static_cast<ImageData*>(u->data);
  EXPECT_EQ(eight->cmapNumber, 1) << "a colour map of its own";
  EXPECT_EQ(ge.cmaps[1].count, 0);
  ASSERT_NE(eight->mask, nullptr);
  EXPECT_EQ(eight->maskRowBytes, 20);
  EXPECT_EQ(eight->mask[eight->maskRowBytes * 75 - 1], 255);
  // A resolution of zero would be a divisor in the size calculation, so the constructor has to
  // answer null.
  st->xRes = 0;
  EXPECT_EQ(CvtImage(&ge, st, 0, 0), nullptr);
}

TEST_F(ImageTest, ScanlinesStayInsideTheImage) {
  st->imgWidth = 4;
  st->imgHeight = 3;
  thing* t = CvtMakeThing(&ge, st, 8);
  auto* im = static_cast<ImageData*>(t->data);
  st->imgRowBytes = im->rowBytes;
  int size = 0;
  const uint8_t row[4] = {1, 2, 3, 4};
  // Rows count from 1, so row 2 starts at byte 4 of the pixels. The size reported is the end of
  // the row just written, 2 * 4 = 8, not the number of bytes copied.
  EXPECT_EQ(cvtWriteScanline(&ge, st, row, 2, &size), 0);
  EXPECT_EQ(size, 8);
  EXPECT_EQ(im->pixels[4 + 3], 4);
  EXPECT_EQ(cvtWriteScanline(&ge, st, row, 3, &size), 0);
  EXPECT_EQ(size, 12);
  EXPECT_EQ(cvtWriteScanline(&ge, st, row, 4, &size), kCvtNoPixels) << "beyond the height";
  EXPECT_EQ(cvtWriteScanline(&ge, st, row, 0, &size), kCvtNoPixels);
  gfree(&ge, im->pixels);
  // The pointer is cleared after the release, both to provoke the error below and to keep the
  // fixture from freeing the same block again.
  im->pixels = nullptr;
  EXPECT_EQ(cvtWriteScanline(&ge, st, row, 1, &size), kCvtNoPixels);
}

// The fourth argument is the row padding in bits: 40 pixels fill 5 bytes, and padding to 16 bits
// makes 6, the stride used for the output buffer and the lookup.
TEST(Dither, UniformGreysAreExact) {
  std::vector<uint16_t> grey(40 * 3);
  std::vector<uint8_t> out(6 * 3);
  for (uint16_t v : {0, 255}) {
    std::fill(grey.begin(), grey.end(), v);
    FloydSteinbergDither(grey.data(), 40, 3, 16, out.data());
    for (int r = 0; r < 3; r++)
      for (int x = 0; x < 40; x++) {
        // The leftmost pixel is the highest bit of its byte, and a set bit means black, so grey 0
        // must set the bits and 255 must leave them clear.
        const bool black = out[size_t(r) * 6 + size_t(x >> 3)] & (0x80 >> (x & 7));
        ASSERT_EQ(black, v == 0) << v << " at " << x;
      }
  }
}

TEST(Dither, RampMatchesNetpbm) {
  const std::string path = ::testing::TempDir() + std::to_string(getpid()) + "_ramp.pgm";
  std::ofstream(path) << CommandOutput("pgmramp -lr 256 64");
  int w, h;
  const std::string pixels = rasterOf(CommandOutput("cat " + path), &w, &h);
  ASSERT_EQ(pixels.size(), size_t(w) * size_t(h));
  std::vector<uint16_t> grey(pixels.begin(), pixels.end());
  // Where char is signed, bytes above 127 were widened as negative numbers; 200 would arrive as
  // 65480. Keeping the low byte restores the grey.
  for (uint16_t& g : grey) g = uint8_t(g);
  const int rowBytes = (w + 7) / 8;
  std::vector<uint8_t> ours(size_t(rowBytes) * size_t(h));
  FloydSteinbergDither(grey.data(), w, h, 8, ours.data());
  int pw, ph;
  // pamditherbw adds brightnesses in linear light, after undoing the BT.709 transfer
  // of its input; it is given the ramp in that encoding, so that the light it
  // dithers is the ramp we dither.
  const std::string theirs = rasterOf(
      CommandOutput("pnmgamma -lineartobt709 " + path + " 2>/dev/null | pamditherbw -floyd 2>/dev/null | pamtopnm 2>/dev/null"),
      &pw, &ph);
  ASSERT_EQ(pw, w);
  // The sizes must agree before the shares are taken, because the lambda below reads as many bytes
  // from netpbm's raster as ours has.
  ASSERT_EQ(theirs.size(), ours.size());
  // Two dithers may place their dots differently, so the share of black pixels is compared instead
  // of the bits. The ramp is 256 wide, so no padding bits enter the count.
  auto share = [&](const uint8_t* bits) {
    int black = 0;
    for (size_t i = 0; i < ours.size(); i++) black += __builtin_popcount(bits[i]);
    return 100.0 * black / (w * h);
  };
  const double a = share(ours.data()), b = share(reinterpret_cast<const uint8_t*>(theirs.data()));
  EXPECT_NEAR(a, b, 2.0);
  EXPECT_NEAR(a, 50.0, 3.0);
}

// An 8-bit image is turned into a bitmap when its map holds just K 255 and K 0. A map with 254 in
// place of 255, or with a third grey, leaves the image as it was.
TEST_F(ImageTest, TwoGreyImagesBecomeMonochrome) {
  auto eightBit = [&](std::initializer_list<int> blacks) {
    st->imgWidth = 8;
    st->imgHeight = 2;
    thing* t = CvtMakeThing(&ge, st, 8);
    const int map = static_cast<ImageData*>(t->data)->cmapNumber;
    // Entries are appended in the order given, so for {255, 0} index 0 is black and index 1 is
    // white.
    for (int k : blacks) mlLoadCmapEntry(&ge, map, nullptr, 0, 0, 0, 0, k, 0);
    auto* im = static_cast<ImageData*>(t->data);
    for (int x = 0; x < 8; x++) im->pixels[x] = uint8_t(x < 4);  // half white (entry 1 = K 0) ...
    return t;
  };
  thing* converted = eightBit({255, 0});
  thing* nearly = eightBit({254, 0});
  thing* three = eightBit({255, 0, 128});
  cvtCheckImages(&ge, st);
  ASSERT_EQ(count(), 3);
  // The new bitmap takes the old image's place in the paint list, so the order of the page is
  // kept. The old pointer is compared but not followed.
  EXPECT_NE(member(0), converted);
  EXPECT_EQ(static_cast<ImageData*>(member(0)->data)->depth, 1);
  EXPECT_EQ(member(0)->attr.w[TA_FILL_BG], 2);
  const uint8_t firstRow = static_cast<ImageData*>(member(0)->data)->pixels[0];
  EXPECT_EQ(firstRow, 0x0F) << "the K 255 half is black";
  EXPECT_EQ(member(1), nearly);
  EXPECT_EQ(member(2), three);
}

TEST_F(ImageTest, MonochromeToEightAndTwentyFourBits) {
  st->imgWidth = 3;
  st->imgHeight = 2;
  thing* mono = CvtMakeThing(&ge, st, 1);
  auto* im = static_cast<ImageData*>(mono->data);
  im->pixels[0] = 0xA0;  // set, clear, set
  // Set bits become index 1 and clear bits index 2, so 0xA0 gives 1, 2, 1. The row of 3 bytes is
  // padded to 4.
  thing* eight = cvtMonoTo8BitColor(&ge, nullptr, mono, nullptr);
  ASSERT_NE(eight, nullptr);
  const auto* e = static_cast<ImageData*>(eight->data);
  EXPECT_EQ(e->depth, 8);
  EXPECT_EQ(e->rowBytes, 4);
  EXPECT_EQ(e->pixels[0], 1);
  EXPECT_EQ(e->pixels[1], 2);
  EXPECT_EQ(e->pixels[2], 1);
  EXPECT_EQ(ge.cmaps[e->cmapNumber].count, 256);
  EXPECT_EQ(cvtMonoTo8BitColor(&ge, nullptr, eight, nullptr), eight) << "deeper images are left";

  thing* rgb = cvtTo24BitColor(&ge, nullptr, mono);
  ASSERT_NE(rgb, nullptr);
  const auto* r = static_cast<ImageData*>(rgb->data);
  EXPECT_EQ(r->depth, 24);
  EXPECT_EQ(r->rowBytes, 9);
  EXPECT_EQ(r->pixels[0], 0) << "black";
  EXPECT_EQ(r->pixels[3], 255) << "white";
  // For an image that already has the depth, this conversion answers null, while the 8-bit one
  // above hands back its argument. A caller must tell these apart before disposing of a result.
  EXPECT_EQ(cvtTo24BitColor(&ge, nullptr, rgb), nullptr);
  // The 24-bit rows as a PPM file that netpbm reads at its size.
  const std::string path = ::testing::TempDir() + std::to_string(getpid()) + "_image.ppm";
  FILE* f = std::fopen(path.c_str(), "wb");
  ppm_writeppminit(f, r->width, r->height);
  // The pixels can go out in one block because 24-bit rows carry no padding, which is also what a
  // PPM raster requires.
  std::fwrite(r->pixels, 1, size_t(r->rowBytes) * size_t(r->height), f);
  std::fclose(f);
  EXPECT_NE(CommandOutput("pnmfile " + path).find("3 by 2"), std::string::npos) << CommandOutput("pnmfile " + path);
  // The conversions did not join the paint list, so the test releases them itself; the bitmap they
  // came from belongs to the document.
  disposeThing(&ge, eight, 1);
  disposeThing(&ge, rgb, 1);
}

TEST_F(ImageTest, NearestNeighbourScaling) {
  const uint8_t src[4] = {1, 2, 3, 4};  // two rows of two bytes
  uint8_t dst[16];
  // With both target sizes zero the factor decides: 2 by 2 bytes become 4 by 4, with source pixels
  // repeated twice across and rows twice down.
  ASSERT_EQ(cvtScale(&ge, st, 2, 2, src, 0, 0, dst, 2), 0);
  const uint8_t want[16] = {1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4};
  EXPECT_EQ(std::memcmp(dst, want, 16), 0);
  // From the last image of the paint list into a new one.
  st->imgWidth = 2;
  st->imgHeight = 2;
  thing* t = CvtMakeThing(&ge, st, 8);
  std::memcpy(static_cast<ImageData*>(t->data)->pixels, src, 4);
  ASSERT_EQ(cvtScale(&ge, st, 0, 0, nullptr, 0, 0, nullptr, 2), 0);
  ASSERT_EQ(count(), 2);
  const auto* big = static_cast<ImageData*>(member(1)->data);
  EXPECT_EQ(big->width, 4);
  EXPECT_EQ(big->height, 4);
  // Column 3 of row 3 maps back to 3 / 2 = 1 in both directions, the last source pixel, 4. The row
  // stride is used because rows may be padded.
  EXPECT_EQ(big->pixels[big->rowBytes * 3 + 3], 4);
  EXPECT_EQ(big->cmapNumber, static_cast<ImageData*>(t->data)->cmapNumber);
  EXPECT_EQ(cvtScale(&ge, st, 2, 2, src, 0, 0, dst, 0), 1) << "no size and no factor";
}

// Values are stored high byte first, and a single byte keeps the low end of the value. Swapping
// works on whole pairs, so the fifth byte of an odd length stays put.
TEST(PictureBytes, OrderAndBits) {
  uint8_t one[1];
  valToMem(0x1234, one, 1);
  EXPECT_EQ(one[0], 0x34);
  uint8_t four[4];
  valToMem(0x01020304, four, 4);
  EXPECT_EQ(four[0], 1);
  uint8_t s[5] = {1, 2, 3, 4, 5};
  Swapshort(s, 5);
  EXPECT_EQ(s[0], 2);
  EXPECT_EQ(s[4], 5);
  uint8_t l[4] = {1, 2, 3, 4};
  Swaplong(l, 4);
  EXPECT_EQ(l[0], 4);
  EXPECT_EQ(l[1], 3);
  uint8_t row[2] = {0, 0};
  // Bit 9 is the second highest bit of byte 1, 0x80 >> 1 = 0x40.
  cvtSetBit(nullptr, nullptr, row, 9, 1);
  cvtSetBit(nullptr, nullptr, row, 0, 0);
  EXPECT_EQ(row[1], 0x40);
  EXPECT_EQ(row[0], 0);
}

}  // namespace
