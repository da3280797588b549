// The JPEG reader against djpeg (the same library's quantiser) on pictures made by
// cjpeg and ImageMagick, memory input, bad input, and the writer read back by djpeg.
#include "imgjpeg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "cvtstream.h"
#include "imgfixture.h"

namespace {

// Every test starts from a seeded 37 x 23 picture, p.ppm, and its colour and grey JPEGs. The
// reading tests leave a picture in st->curPart and compare its expanded pixels with what an
// outside tool makes of the same file. The writing test decodes the result with djpeg and judges
// it by signal-to-noise ratio, since JPEG is lossy. All go through the shared ge and st, so
// image() must be asked again after each read.
class JpegTest : public PictureTest {
 protected:
  void SetUp() override {
    PictureTest::SetUp();
    // The && chain turns one failed command into a failed SetUp, which keeps the test body from
    // running on absent files.
    ASSERT_EQ(run("convert -seed 3 -size 37x23 plasma: -blur 0x1 -depth 8 p.ppm && cjpeg p.ppm > c.jpg && "
                  "cjpeg -grayscale p.ppm > g.jpg"),
              0);
  }
  const ImageData* image() { return static_cast<const ImageData*>(st->curPart->data); }
  const uint8_t* bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }
};

// Ten times the log of 255 squared over the mean squared error: an error of 20.6 gives about 35
// dB, identical pictures give infinity. The loop runs over a's samples, so b must have at least as
// many.
double psnr(const Rgb& a, const Rgb& b) {
  double sum = 0;
  for (size_t i = 0; i < a.px.size(); i++) sum += std::pow(double(a.px[i]) - double(b.px[i]), 2);
  return 10 * std::log10(255.0 * 255.0 / (sum / double(a.px.size())));
}

TEST_F(JpegTest, ColourAndGreyEqualDjpeg) {
  ASSERT_EQ(readFile(jpegRead, "c.jpg"), 0);
  const ImageData* im = image();
  EXPECT_EQ(im->depth, 8);
  EXPECT_EQ(im->width, 37);
  EXPECT_EQ(im->rowBytes, 38);
  // The 37 pixels of a row are padded to an even 38 bytes, so byte 37 is padding and must be zero.
  for (int y = 0; y < im->height; y++) EXPECT_EQ(im->pixels[size_t(y) * 38 + 37], 0);
  EXPECT_LE(ge.cmaps[im->cmapNumber].count, 256);
  EXPECT_EQ(differingPixels(pixelsOf(st->curPart), peer("djpeg -colors 256 -pnm c.jpg")), 0);

  ASSERT_EQ(readFile(jpegRead, "g.jpg"), 0);
  const cmap& map = ge.cmaps[image()->cmapNumber];
  ASSERT_EQ(map.count, 256);
  EXPECT_EQ(std::string(map.entries[0].name), "Color0");
  EXPECT_EQ(std::string(map.entries[255].name), "Color255");
  EXPECT_EQ(differingPixels(pixelsOf(st->curPart), peer("djpeg -pnm g.jpg")), 0);
}

TEST_F(JpegTest, MemoryInputIncludingCmyk) {
  const std::string c = readWhole(at("c.jpg"));
  st->picRect[2] = 500;
  st->picRect[3] = 400;
  ASSERT_EQ(jpegReadForEscher(&ge, st, bytes(c), int(c.size()), 1), 0);
  EXPECT_EQ(differingPixels(pixelsOf(st->curPart), peer("djpeg -colors 256 -pnm c.jpg")), 0);
  EXPECT_EQ(st->curPart->extent.right, 500 + ge.pageOriginX);

  ASSERT_EQ(run("convert p.ppm -colorspace CMYK k.jpg"), 0);
  const std::string k = readWhole(at("k.jpg"));
  st->quantMode = 2;  // the 3-3-2 palette of the quick method would hide the colours
  ASSERT_EQ(jpegReadForEscher(&ge, st, bytes(k), int(k.size()), 0), 0);
  EXPECT_EQ(image()->depth, 8);
  EXPECT_LT(meanError(pixelsOf(st->curPart), peer("convert k.jpg -colorspace sRGB -depth 8 ppm:-")), 4.0);
}

TEST_F(JpegTest, BadInputGivesItsCode) {
  const std::string c = readWhole(at("c.jpg"));
  // The frame header's height and width (after FF C0, length, precision).
  std::string huge = c;
  const size_t sof = huge.find("\xff\xc0");
  ASSERT_NE(sof, std::string::npos);
  // Both sides become 0xFDFD, 65021, which claims over four billion pixels while the rest of the
  // file stays as it was.
  huge[sof + 5] = huge[sof + 6] = huge[sof + 7] = huge[sof + 8] = char(0xfd);
  const std::string cases[] = {std::string("\xff\xd8", 2), "not a jpeg at all", c.substr(0, 100), huge,
                               std::string(4096, '\0')};
  for (const std::string& s : cases) EXPECT_EQ(jpegReadForEscher(&ge, st, bytes(s), int(s.size()), 0), 1) << s.size();
  EXPECT_EQ(jpegReadForEscher(&ge, st, nullptr, 0, 0), 1);
  EXPECT_EQ(readFile(jpegRead, "none.jpg"), kJpegNoFile);
}

TEST_F(JpegTest, WrittenPicturesReadBackAboveThirtyFiveDecibels) {
  const Rgb p = parsePnm(readWhole(at("p.ppm")));
  ImageData* im = makeImage(24, p.width, p.height);
  ASSERT_NE(im, nullptr);
  // One flat copy works only while the 24-bit rows are packed, 3 x 37 = 111 bytes each.
  std::memcpy(im->pixels, p.px.data(), p.px.size());
  thing* t = st->curPart;
  uint8_t* data = nullptr;
  int length = 0;
  ASSERT_EQ(jpegWriteToBuffer(&ge, st, t, &data, &length, 90), 0);
  ASSERT_NE(data, nullptr);
  writeFile("w.jpg", std::string(reinterpret_cast<char*>(data), size_t(length)));
  gfree(&ge, data);
  const Rgb back = peer("djpeg -pnm w.jpg");
  ASSERT_EQ(back.width, p.width);
  ASSERT_EQ(back.height, p.height);
  EXPECT_GT(psnr(p, back), 35.0);

  // To a file: the last picture of the page, an 8-bit one through a 24-bit copy.
  ASSERT_EQ(readFile(jpegRead, "c.jpg"), 0);
  std::snprintf(st->nameBuf, sizeof st->nameBuf, "%s", at("f.jpg").c_str());
  EXPECT_EQ(jpegWrite(&ge, st, 90), 0);
  // Closed before djpeg opens f.jpg, so that no buffered output is missing from it.
  cvtCloseFile(&ge, st);
  EXPECT_GT(psnr(pixelsOf(st->curPart), peer("djpeg -pnm f.jpg")), 30.0);
  EXPECT_EQ(jpeg_write(&ge, st, t, 90, "/nonexistent/dir/x.jpg"), 1);
}

TEST_F(JpegTest, OutputBytesAppendToTheMemoryOutput) {
  ASSERT_EQ(cvtInitOutputStream(&ge, st, 1), 0);
  std::string sent;
  // Beyond the scratch buffer's size and beyond one growth step of the output.
  for (int n : {0, 5, 256, 257, 3000, 70000}) {
    std::string chunk(size_t(n), '\0');
    for (int i = 0; i < n; i++) chunk[size_t(i)] = char(i * 7 + n);
    ASSERT_EQ(jpego_output(&ge, st, bytes(chunk), n), 0) << n;
    sent += chunk;
    // The totals run 0, 5, 261, 518, 3518, 73518. Comparing from outStart each round also catches
    // earlier bytes lost in a growth step, which may move the buffer.
    ASSERT_EQ(size_t(st->outPos - st->outStart), sent.size()) << n;
    EXPECT_EQ(std::memcmp(st->outStart, sent.data(), sent.size()), 0) << n;
  }
  // With 70000 bytes to hold, a multiple of 256 means at least 274 x 256 = 70144.
  EXPECT_EQ(st->scratchSize % 256, 0);
  EXPECT_GE(st->scratchSize, 70000);
  gfree(&ge, st->outStart);
  st->outStart = st->outPos = st->outEnd = nullptr;
}

}  // namespace
