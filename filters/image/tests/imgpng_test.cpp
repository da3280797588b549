// The PNG reader against netpbm's pngtopam on pictures made by pnmtopng and
// ImageMagick, memory input with reduction and placement, bad input, and the
// zlib helpers.
#include "imgpng.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

#include "imgfixture.h"

namespace {

// Pictures made by outside tools go through the PNG reader, and the pixels, palette and mask left
// in st->curPart are checked against another decoder or the source picture. SetUp supplies the raw
// material in colour, few colours, grey and black and white, plus a gradient that serves as alpha;
// the tests build x.png from it. Broken input is either cut or altered from a real file or built
// byte by byte by headerOnly.
class PngTest : public PictureTest {
 protected:
  void SetUp() override {
    PictureTest::SetUp();
    ASSERT_EQ(run("convert -seed 3 -size 37x23 plasma: -depth 8 p.ppm && convert p.ppm -colors 200 -depth 8 p200.ppm && "
                  "ppmtopgm p.ppm > g.pgm && pgmtopbm -threshold g.pgm > p.pbm && "
                  "convert -size 37x23 gradient: -depth 8 a.pgm"),
              0);
  }
  const ImageData* image() { return static_cast<const ImageData*>(st->curPart->data); }
  // Mask bits run from the high bit down, eight pixels a byte: x = 10 is byte 1, bit 0x80 >> 2 =
  // 0x20. A set bit means painted.
  bool painted(int x, int y) {
    const ImageData* im = image();
    return im->mask[size_t(y) * size_t(im->maskRowBytes) + size_t(x / 8)] & (0x80 >> (x % 8));
  }
};

TEST_F(PngTest, FilesEqualPngtopam) {
  struct Case {
    const char* name;
    const char* make;
    int depth;
    const char* peer;
  };
  const char* plain = "pngtopam x.png";
  // Sixteen-bit samples come out at 8 bits each, and 4-bit grey is scaled by 17, so 15 becomes
  // 255. Only 1-bit grey keeps depth 1; the two-colour palettes are expected at depth 8 in either
  // order of entries.
  const Case cases[] = {
      {"RGB", "pnmtopng p.ppm > x.png", 24, plain},
      {"RGB, 16 bits", "pamdepth 65535 p.ppm | pnmtopng > x.png", 24, plain},
      {"interlaced", "pnmtopng -interlace p.ppm > x.png", 24, "cat p.ppm"},
      {"RGBA", "pamstack -quiet -tupletype=RGB_ALPHA p.ppm a.pgm | pamtopng > x.png", 24, "pngtopam -mix -background=#000000 x.png"},
      {"palette", "pnmtopng p200.ppm > x.png", 8, plain},
      {"palette, interlaced", "pnmtopng -interlace p200.ppm > x.png", 8, plain},
      {"grey", "pnmtopng g.pgm > x.png", 8, plain},
      {"grey, 4 bits", "pamdepth 15 g.pgm | pnmtopng > x.png", 8, "pngtopam x.png | pamdepth 255"},
      {"grey, 16 bits", "pamdepth 65535 g.pgm | pnmtopng > x.png", 8, plain},
      {"grey with alpha", "pamstack -quiet -tupletype=GRAYSCALE_ALPHA g.pgm a.pgm | pamtopng > x.png", 8, "pngtopam x.png"},
      {"grey, 1 bit", "pnmtopng p.pbm > x.png", 1, plain},
      {"1-bit palette, black first", "echo 'P3 2 1 255 0 0 0 255 255 255' > pal.ppm && ppmtoppm < p.pbm > b.ppm && pnmtopng -palette=pal.ppm b.ppm > x.png", 8, plain},
      {"1-bit palette, white first", "echo 'P3 2 1 255 255 255 255 0 0 0' > pal.ppm && ppmtoppm < p.pbm > b.ppm && pnmtopng -palette=pal.ppm b.ppm > x.png", 8, plain},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(run(std::string(c.make) + " 2>/dev/null"), 0);
    ASSERT_EQ(readFile(pngRead, "x.png"), 0);
    EXPECT_EQ(image()->depth, c.depth);
    EXPECT_EQ(differingPixels(pixelsOf(st->curPart), peer(std::string(c.peer) + " 2>/dev/null")), 0);
  }
}

TEST_F(PngTest, PaletteTransparencyClearsTheMask) {
  const Rgb p = parsePnm(readWhole(at("p200.ppm")));
  char colour[32];
  // Taking pixel 0's colour guarantees at least one transparent pixel. Others may share the
  // colour, so the loop below decides by colour and not by position.
  std::snprintf(colour, sizeof colour, "rgb:%02x/%02x/%02x", p.px[0], p.px[1], p.px[2]);
  ASSERT_EQ(run(std::string("pnmtopng -transparent=") + colour + " p200.ppm > x.png 2>/dev/null"), 0);
  ASSERT_EQ(readFile(pngRead, "x.png"), 0);
  const ImageData* im = image();
  ASSERT_EQ(im->depth, 8);
  const cmap& map = ge.cmaps[im->cmapNumber];
  int transparent = 0;
  for (int y = 0; y < im->height; y++)
    for (int x = 0; x < im->width; x++) {
      const uint8_t* px = &p.px[3 * (size_t(y) * 37 + size_t(x))];
      const bool clear = px[0] == p.px[0] && px[1] == p.px[1] && px[2] == p.px[2];
      EXPECT_EQ(painted(x, y), !clear) << x << "," << y;
      const NamedColor& e = map.entries[im->pixels[size_t(y) * size_t(im->rowBytes) + size_t(x)]];
      // Transparency must show twice: as a cleared mask bit and as a flag on the palette entry.
      EXPECT_EQ((e.key & kColorTransparent) != 0, clear);
      transparent += clear;
    }
  EXPECT_GT(transparent, 0);
}

TEST_F(PngTest, MemoryInputIsReducedAndPlaced) {
  ASSERT_EQ(run("pamstack -quiet -tupletype=RGB_ALPHA p.ppm a.pgm | pamtopng > x.png"), 0);
  const std::string png = readWhole(at("x.png"));
  st->picRect[0] = 10;
  st->picRect[1] = 20;
  st->picRect[2] = 3010;
  st->picRect[3] = 2020;
  // With 1 as the last argument the picture is expected at 8 bits and placed by picRect; an RGBA
  // file read through pngRead keeps depth 24.
  ASSERT_EQ(pngReadForEscher(&ge, st, reinterpret_cast<const uint8_t*>(png.data()), int(png.size()), 1), 0);
  EXPECT_EQ(image()->depth, 8);
  EXPECT_LE(ge.cmaps[image()->cmapNumber].count, 256);
  EXPECT_EQ(st->curPart->extent.right, 3010 + ge.pageOriginX);
  EXPECT_EQ(st->curPart->extent.bottom, 2020 + ge.pageOriginY);
}

// A PNG of the given header words and no data.
std::string headerOnly(uint32_t width, uint32_t height) {
  std::string ihdr = "IHDR";
  for (uint32_t v : {width, height}) {
    for (int s = 24; s >= 0; s -= 8) ihdr.push_back(char(v >> s));
  }
  // Eight bits a sample, colour type 2 (RGB), then zeros for compression, filter and interlace.
  // The brace list keeps the zero bytes, which would end a string literal.
  ihdr += std::string{8, 2, 0, 0, 0};
  // A PNG checksum covers the chunk type and data but not the length, 17 bytes here. Since it is
  // correct, only the sizes and the absent image data are left to refuse.
  const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(ihdr.data()), uInt(ihdr.size())));
  std::string png = "\x89PNG\r\n\x1a\n";
  png += std::string{0, 0, 0, 13} + ihdr;
  for (int s = 24; s >= 0; s -= 8) png.push_back(char(crc >> s));
  return png;
}

TEST_F(PngTest, BadInputGivesItsCode) {
  ASSERT_EQ(run("pnmtopng p.ppm > x.png"), 0);
  const std::string png = readWhole(at("x.png"));
  std::string damaged = png;
  damaged[60] = char(damaged[60] ^ 0x55);
  // The 100000 x 100000 header claims 30 billion bytes of RGB from a file of 33 bytes.
  const std::string cases[] = {"", "GIF89a", png.substr(0, 8), png.substr(0, 40), png.substr(0, png.size() / 2),
                               damaged, headerOnly(0x7FFFFFF, 0x7FFFFFF), headerOnly(100000, 100000)};
  for (const std::string& c : cases) {
    EXPECT_EQ(pngReadForEscher(&ge, st, reinterpret_cast<const uint8_t*>(c.data()), int(c.size()), 0), kImgUnreadable)
        << c.size();
  }
  writeFile("empty.png", "");
  EXPECT_EQ(readFile(pngRead, "empty.png"), kImgUnreadable);
  EXPECT_EQ(readFile(pngRead, "none.png"), kImgNoInput);
}

TEST_F(PngTest, ZlibHelpersRoundTripAndRefuseInflatedSizes) {
  const std::string text(5000, 'k');
  // Goes in as 6000, more than the text needs, and comes back as the packed length.
  size_t size = 6000;
  uint8_t* packed = do_zlib_compress(&ge, reinterpret_cast<const uint8_t*>(text.data()), text.size(), &size);
  ASSERT_NE(packed, nullptr);
  EXPECT_LT(size, 100u);
  size_t inflated = text.size();
  uint8_t* back = do_zlib_uncompress(&ge, packed, size, &inflated);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(back), inflated), text);
  gfree(&ge, back);
  // Deflate cannot expand by more than about 1032 to 1, so 1033 times the packed size is a length
  // that no stream could reach.
  size_t tooBig = 1033 * size;
  EXPECT_EQ(do_zlib_uncompress(&ge, packed, size, &tooBig), nullptr);
  size_t wrong = 10;
  // Without its first byte the stream has no valid zlib header. The packed buffer still belongs to
  // the test after both refusals and is freed last.
  EXPECT_EQ(do_zlib_uncompress(&ge, packed + 1, size - 1, &wrong), nullptr);
  gfree(&ge, packed);
}

}  // namespace
