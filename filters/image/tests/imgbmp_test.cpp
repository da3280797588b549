// The BMP and DIB reader against netpbm's bmptopnm on pictures made by ppmtobmp
// and ImageMagick, hand-built 16-bit, 4-bit run-length and top-down bitmaps, bare
// DIBs in memory, and bad input.
#include "imgbmp.h"

#include <gtest/gtest.h>

#include <cstring>

#include "imgfixture.h"

namespace {

int readBmpFile(GE* ge, CvtState* st) { return bmpRead(ge, st, nullptr); }

// A BMP file of a 40-byte header: the colour table and the rows as given.
std::string bmpFile(int width, int height, int bits, int compression, const std::string& table,
                    const std::string& rows) {
  const std::string info = dibHeader(width, height, bits, compression, uint32_t(rows.size()));
  std::string file = "BM";
  le32(file, uint32_t(14 + info.size() + table.size() + rows.size()));
  le32(file, 0);
  le32(file, uint32_t(14 + info.size() + table.size()));
  return file + info + table + rows;
}

std::string greyTable(int n) {
  std::string t;
  for (int i = 0; i < n; i++) t += std::string{char(i * 16), char(i * 16), char(i * 16), 0};
  return t;
}

class BmpTest : public PictureTest {
 protected:
  void SetUp() override {
    PictureTest::SetUp();
    ASSERT_EQ(run("convert -seed 3 -size 37x23 plasma: -depth 8 p.ppm && "
                  "convert p.ppm -colors 200 -depth 8 p200.ppm && convert p.ppm -colors 16 -depth 8 p16.ppm && "
                  "convert p.ppm -monochrome pbm:p.pbm"),
              0);
  }
  thing* last() { return st->curPart; }
};

TEST_F(BmpTest, FilesEqualBmptopnm) {
  struct Case {
    const char* name;
    const char* make;
    int depth;
    // bmptopnm refuses ImageMagick's runs that overrun an odd width by a pixel.
    const char* peer = "bmptopnm x.bmp 2>/dev/null";
  };
  const Case cases[] = {
      {"1 bit", "ppmtobmp p.pbm > x.bmp", 1},
      {"1 bit, white first", "pnminvert p.pbm | ppmtobmp > x.bmp", 1},
      {"4 bits", "ppmtobmp -bpp 4 p16.ppm > x.bmp", 8},
      {"8 bits", "ppmtobmp -bpp 8 p200.ppm > x.bmp", 8},
      {"8 bits, odd-width RLE8", "convert p200.ppm -type palette -compress RLE BMP3:x.bmp", 8,
       "convert x.bmp -depth 8 ppm:-"},
      {"24 bits", "ppmtobmp -bpp 24 p.ppm > x.bmp", 24},
      {"32 bits, long header", "convert p.ppm -alpha on BMP:x.bmp", 24},
      {"OS/2 header", "ppmtobmp -os2 -bpp 8 p200.ppm > x.bmp", 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(run(std::string(c.make) + " 2>/dev/null"), 0);
    ASSERT_EQ(readFile(readBmpFile, "x.bmp"), 0);
    const auto* im = static_cast<const ImageData*>(last()->data);
    EXPECT_EQ(im->depth, c.depth);
    EXPECT_EQ(differingPixels(pixelsOf(last()), peer(c.peer)), 0);
  }
}

TEST_F(BmpTest, SixteenBitMasksRunLengthFourAndTopDown) {
  // 5 x 1 of 16 bits, 5-5-5 and with 5-6-5 bit fields.
  std::string rows;
  for (int v : {0x7FFF, 0x7C00, 0x03E0, 0x001F, 0}) le16(rows, v);
  rows += std::string(2, '\0');
  writeFile("x.bmp", bmpFile(5, 1, 16, 0, "", rows));
  ASSERT_EQ(readFile(readBmpFile, "x.bmp"), 0);
  EXPECT_EQ(pixelsOf(last()).px, (std::vector<uint8_t>{255, 255, 255, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0}));
  std::string masks;
  for (uint32_t m : {0xF800u, 0x07E0u, 0x001Fu}) le32(masks, m);
  std::string rows565;
  for (int v : {0xFFFF, 0xF800, 0x0400, 0x001F, 0}) le16(rows565, v);
  rows565 += std::string(2, '\0');
  writeFile("x.bmp", bmpFile(5, 1, 16, 3, masks, rows565));
  ASSERT_EQ(readFile(readBmpFile, "x.bmp"), 0);
  EXPECT_EQ(pixelsOf(last()).px, (std::vector<uint8_t>{255, 255, 255, 255, 0, 0, 0, 129, 0, 0, 0, 255, 0, 0, 0}));

  // 4-bit runs, bottom row first: a run, an end of line, a bare end of line, then
  // five literal pixels with their pad byte and the end of the bitmap.
  const std::string rle = {5, 0x12, 0, 0, 0, 0, 0, 5, 0x34, 0x56, 0x70, 0, 0, 1};
  writeFile("x.bmp", bmpFile(5, 2, 4, 2, greyTable(16), rle));
  ASSERT_EQ(readFile(readBmpFile, "x.bmp"), 0);
  const auto* im = static_cast<const ImageData*>(last()->data);
  EXPECT_EQ(ge.cmaps[im->cmapNumber].count, 16);
  EXPECT_EQ(std::vector<uint8_t>(im->pixels, im->pixels + 12),
            (std::vector<uint8_t>{3, 4, 5, 6, 7, 0, 1, 2, 1, 2, 1, 0}));

  // A negative height: rows top-down.
  ASSERT_EQ(run("ppmtobmp -bpp 24 p.ppm > x.bmp 2>/dev/null"), 0);
  const std::string bottomUp = readWhole(at("x.bmp"));
  std::string topDown = bottomUp.substr(0, 54);
  const size_t rowBytes = (3 * 37 + 3) & ~3u;
  for (int r = 22; r >= 0; r--) topDown += bottomUp.substr(54 + size_t(r) * rowBytes, rowBytes);
  const int32_t minus = -23;
  std::memcpy(&topDown[22], &minus, 4);
  writeFile("y.bmp", topDown);
  ASSERT_EQ(readFile(readBmpFile, "y.bmp"), 0);
  EXPECT_EQ(differingPixels(pixelsOf(last()), peer("bmptopnm x.bmp 2>/dev/null")), 0);
}

TEST_F(BmpTest, BareDibsInMemory) {
  for (const char* make : {"ppmtobmp -bpp 8 p200.ppm > x.bmp", "ppmtobmp -bpp 24 p200.ppm > x.bmp"}) {
    SCOPED_TRACE(make);
    ASSERT_EQ(run(std::string(make) + " 2>/dev/null"), 0);
    const std::string dib = readWhole(at("x.bmp")).substr(14);
    st->picRect[0] = 100;
    st->picRect[1] = 200;
    st->picRect[2] = 1100;
    st->picRect[3] = 700;
    ASSERT_EQ(bmpReadForEscher(&ge, st, reinterpret_cast<const uint8_t*>(dib.data()), int(dib.size()), 1), 0);
    const auto* im = static_cast<const ImageData*>(last()->data);
    EXPECT_EQ(im->depth, 8) << "24-bit DIBs are reduced";
    EXPECT_EQ(differingPixels(pixelsOf(last()), peer("bmptopnm x.bmp 2>/dev/null")), 0);
    EXPECT_EQ(im->corners.pts[2].x, 1100 + ge.pageOriginX);
    EXPECT_EQ(last()->extent.top, 200 + ge.pageOriginY);
  }
}

TEST_F(BmpTest, BadInputIsRefused) {
  ASSERT_EQ(run("ppmtobmp -bpp 8 p200.ppm > x.bmp 2>/dev/null"), 0);
  const std::string dib = readWhole(at("x.bmp")).substr(14);
  std::string huge = dib;
  const int32_t big = 0x7FFFFFF;
  std::memcpy(&huge[4], &big, 4);
  std::memcpy(&huge[8], &big, 4);
  const std::string cases[] = {dib.substr(0, 10), dib.substr(0, dib.size() - 100), huge,
                               std::string(64, '\xff'), std::string(3, 'x')};
  for (const std::string& c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(bmpReadForEscher(&ge, st, reinterpret_cast<const uint8_t*>(c.data()), int(c.size()), 0), 1);
    testing::internal::GetCapturedStderr();
  }
  EXPECT_EQ(bmpReadForEscher(&ge, st, nullptr, 0, 0), 1);
  // Files that end early, or claim more rows than they hold, and a missing one:
  // each is refused at once, before its picture is made.
  std::string longHeader = bmpFile(4, 4, 24, 0, "", std::string(64, '\0'));
  longHeader[14] = char(0xF0), longHeader[15] = longHeader[16] = longHeader[17] = char(0xFF);
  const std::pair<const char*, std::string> files[] = {
      {"cut", readWhole(at("x.bmp")).substr(0, 500)},
      {"file header alone", readWhole(at("x.bmp")).substr(0, 14)},
      {"header size past the end", longHeader},
      {"rows the file does not hold", bmpFile(32, -16777168, 24, 0, "", std::string(1500, '\x40'))},
      {"runs that cannot fill the picture", bmpFile(20000, 20000, 8, 1, greyTable(256), std::string(40, '\x7f'))},
  };
  for (const auto& [what, bytes] : files) {
    SCOPED_TRACE(what);
    writeFile("t.bmp", bytes);
    testing::internal::CaptureStderr();
    EXPECT_EQ(readFile(readBmpFile, "t.bmp"), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr(), "");
  }
  testing::internal::CaptureStderr();
  EXPECT_EQ(readFile(readBmpFile, "none.bmp"), 1);
  testing::internal::GetCapturedStderr();
  // The size of the rows in 64 bits, and none where it has no 64-bit size.
  BmpInfo info{};
  info.bits = 24, info.width = 100000, info.height = -100000;
  EXPECT_EQ(get_dib_size(info), int64_t(300000) * 100000);
  info.bits = 0xFFFF, info.width = 0x7FFFFFFF, info.height = 0x7FFFFFFF;
  EXPECT_EQ(get_dib_size(info), -1);
}

}  // namespace
