// The raster library over rasters that netpbm and ImageMagick write: read and
// written back, netpbm's rasttopnm gives the same pixels after the reductions
// (black and white to 1 bit, grey maps to grey levels, up to 256 colours to a
// map, more kept at 24 bits); padding and lengths byte by byte; refused headers.
#include <sstream>

#include <cstring>

#include <gtest/gtest.h>

#include "kit_test_util.h"
#include "prog_util.h"
#include "raster/sunras.h"
#include "rasterpixels.h"

namespace {

struct Raster {
  sunrecord s;
  Raster() { initerrors(); }
  ~Raster() { suncleanup(s); }
};

// Reads bytes as the raster file `path` into r; returns the error code.
uint8_t readBytesAs(Raster& r, const std::string& path, const std::string& bytes) {
  writeFile(path, bytes);
  initsun(r.s, path.c_str(), nullptr);
  readsun(r.s);
  return errorsflag;
}

// Reads the raster file and writes it again under another name, the rows of both
// records in memory or in temporary files.
void rewrite(const std::string& from, const std::string& to, bool temp = false) {
  Raster in;
  tmpFILEswitch = temp;
  initsun(in.s, from.c_str(), nullptr);
  EXPECT_EQ(in.s.tempfile != nullptr, temp);
  readsun(in.s);
  ASSERT_EQ(errorsflag, 0) << from;
  FILE* f = fopen(to.c_str(), "w+");
  ASSERT_NE(f, nullptr);
  sunrecord out;
  initsun(out, to.c_str(), f);
  setsunhead(out, in.s.width, in.s.height, in.s.depth, in.s.maplength);
  if (in.s.maplength) setsuncolormap(out, in.s.red, in.s.green, in.s.blue);
  std::vector<uint8_t> row(getbytewidth(in.s) + 1);
  for (uint32_t y = 0; y < in.s.height; ++y) {
    getsunrow(in.s, row.data(), y);
    setsunrow(out, row.data(), y);
  }
  writesun(out);
  EXPECT_EQ(errorsflag, 0);
  fclose(f);
  out.file = nullptr;
  suncleanup(out);
}

uint32_t word(const std::string& bytes, size_t at) {
  return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
         uint32_t(uint8_t(bytes[at + 2])) << 8 | uint8_t(bytes[at + 3]);
}

std::string plainPpm(int w, int h, const std::function<std::array<int, 3>(int, int)>& pixel) {
  std::string s = "P3\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      auto p = pixel(x, y);
      s += std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]) + "\n";
    }
  return s;
}

struct RoundTrip {
  const char* name;
  std::string pnm;
  const char* make;  // the command that makes in.ras of in.pnm
  uint32_t depth;    // the depth written back
  uint32_t maplength;
};

class Rasters : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(Rasters, SamePixelsAfterReduction) {
  if (!haveTools()) GTEST_SKIP() << "netpbm missing: scripts/install-deps";
  const RoundTrip& t = GetParam();
  if (std::string(t.make).rfind("/usr/bin/convert", 0) == 0 && access("/usr/bin/convert", X_OK) != 0)
    GTEST_SKIP() << "ImageMagick missing: scripts/install-deps";
  ScratchDir d;
  writeFile(d.file("in.pnm"), t.pnm);
  ASSERT_EQ(std::system(("cd " + d.path + " && " + t.make + " 2>/dev/null").c_str()), 0);
  rewrite(d.file("in.ras"), d.file("out.ras"));
  std::string out = readFile(d.file("out.ras"));
  ASSERT_GE(out.size(), 32u);
  EXPECT_EQ(word(out, 12), t.depth);
  EXPECT_EQ(word(out, 28), t.maplength);
  EXPECT_EQ(pnmPixels(tool("rasttopnm out.ras", d.path)), pnmPixels(t.pnm));
  // In temporary-file mode every conversion goes through files of its own: the
  // same bytes come out, and no temporary file is left behind.
  std::filesystem::create_directory(d.file("tmp"));
  std::string saved = VdTempDir;
  snprintf(VdTempDir, sizeof VdTempDir, "%s", d.file("tmp").c_str());
  rewrite(d.file("in.ras"), d.file("temp.ras"), true);
  snprintf(VdTempDir, sizeof VdTempDir, "%s", saved.c_str());
  EXPECT_EQ(readFile(d.file("temp.ras")), out);
  EXPECT_TRUE(std::filesystem::is_empty(d.file("tmp")));
}

std::string pgm3() { return "P2\n5 2\n255\n0 100 200 100 0\n200 200 0 0 100\n"; }

const RoundTrip kTrips[] = {
    // This netpbm's pnmtorast drops the pixels of a row's last byte when the width
    // is not a multiple of 8: the fixture is 16 wide.
    {"BlackAndWhite1Bit", "P1\n16 2\n1 0 1 0 1 1 1 0 0 0 0 0 0 0 1 1\n0 0 0 0 0 0 0 0 0 1 1 1 1 1 1 0\n",
     "pnmtorast -standard in.pnm > in.ras", 1, 0},
    {"BlackAndWhiteFromImageMagick", "P1\n10 2\n1 0 1 0 1 1 1 0 0 1\n0 0 0 0 0 0 0 0 1 1\n",
     "/usr/bin/convert in.pnm SUN:in.ras", 1, 0},
    {"GreyLevels8Bit", pgm3(), "pnmtorast -standard in.pnm > in.ras", 8, 0},
    {"TwoGreysBecome1Bit", "P2\n3 2\n255\n0 255 0\n255 255 0\n", "pnmtorast -standard in.pnm > in.ras", 1, 0},
    {"TwoColoursKeepTwoEntries", "P3\n3 1\n255\n255 0 0 0 0 255 255 0 0\n", "pnmtorast -standard in.pnm > in.ras", 1,
     6},
    {"FewColoursGetAMap",
     plainPpm(7, 3, [](int x, int y) { return std::array<int, 3>{x * 30, y * 80, 100}; }),
     "pnmtorast -standard in.pnm > in.ras", 8, 768},
    {"ColoursFromImageMagick",
     plainPpm(5, 2, [](int x, int y) { return std::array<int, 3>{x * 50, 255 - y * 90, x * y * 20}; }),
     "/usr/bin/convert in.pnm SUN:in.ras", 8, 768},
    {"TrueColourFromImageMagick",
     plainPpm(300, 1, [](int x, int) { return std::array<int, 3>{x % 256, x / 256 * 100, 7}; }),
     "/usr/bin/convert in.pnm -type TrueColor SUN:in.ras", 24, 0},
};
INSTANTIATE_TEST_SUITE_P(Netpbm, Rasters, ::testing::ValuesIn(kTrips),
                         [](const auto& info) { return std::string(info.param.name); });

// Writes a raster built row by row and returns the file's bytes.
std::string built(uint32_t w, uint32_t h, uint32_t depth, const std::vector<uint8_t>& pixels,
                  const std::vector<uint8_t>& map = {}) {
  ScratchDir d;
  std::string name = d.file("b.ras");
  Raster r;
  initsun(r.s, name.c_str(), nullptr);
  setsunhead(r.s, w, h, depth, uint32_t(map.size()));
  if (!map.empty()) {
    size_t n = map.size() / 3;
    setsuncolormap(r.s, map.data(), map.data() + n, map.data() + 2 * n);
  }
  for (uint32_t y = 0; y < h; ++y) setsunrow(r.s, pixels.data() + y * getbytewidth(r.s), y);
  writesun(r.s);
  EXPECT_EQ(errorsflag, 0);
  suncleanup(r.s);
  return readFile(name);
}

// Numbers go big-endian in mode 2, low byte first otherwise; reading past the
// end gives 0 and no error, a missing file the read code.
TEST(SunRaster, NumbersInBothOrders) {
  FILE* f = tmpfile();
  ASSERT_NE(f, nullptr);
  initerrors();
  vdputuint(f, 0x1234, 2);
  vdputuint(f, 0x1234, 1);
  vdputulong(f, 0x89ABCDEFu, 2);
  vdputulong(f, 0x89ABCDEFu, 1);
  rewind(f);
  uint8_t bytes[12] = {};
  ASSERT_EQ(fread(bytes, 1, 12, f), 12u);
  const uint8_t want[12] = {0x12, 0x34, 0x34, 0x12, 0x89, 0xAB, 0xCD, 0xEF, 0xEF, 0xCD, 0xAB, 0x89};
  EXPECT_EQ(memcmp(bytes, want, 12), 0);
  rewind(f);
  EXPECT_EQ(vdgetuint(f, 2), 0x1234);
  EXPECT_EQ(vdgetuint(f, 1), 0x1234);
  EXPECT_EQ(vdgetulong(f, 2), 0x89ABCDEFu);
  EXPECT_EQ(vdgetulong(f, 1), 0x89ABCDEFu);
  EXPECT_EQ(vdgetuint(f, 2), 0);
  EXPECT_EQ(errorsflag, 0);
  EXPECT_NE(statusflag & 1, 0);
  fclose(f);
  initerrors();
  EXPECT_EQ(vdgetuint(nullptr, 2), 0);
  EXPECT_EQ(errorsflag, SUN_READ);
  initerrors();
  vdputuint(nullptr, 1, 2);
  EXPECT_EQ(errorsflag, SUN_WRITE);
  initerrors();
}

TEST(SunRaster, PaddingAndLengthsByteExact) {
  // Width 9, 8-bit grey with three levels: rows of 9 bytes and one AA byte.
  std::vector<uint8_t> grey(18);
  for (size_t i = 0; i < grey.size(); ++i) grey[i] = uint8_t(i % 3 * 100);
  std::string f = built(9, 2, 8, grey);
  ASSERT_EQ(f.size(), 32u + 20u);
  EXPECT_EQ(word(f, 16), 20u);
  EXPECT_EQ(uint8_t(f[32 + 9]), 0xAA);
  EXPECT_EQ(uint8_t(f[32 + 19]), 0xAA);
  // Width 9 at depth 1: rows of 2 bytes, no padding.
  std::string one = built(9, 3, 1, {0xFF, 0x80, 0x00, 0x00, 0xAA, 0x80});
  EXPECT_EQ(word(one, 16), 6u);
  EXPECT_EQ(one.size(), 32u + 6u);
  // Width 8 at depth 1: rows of 1 byte and one AA byte.
  std::string eight = built(8, 2, 1, {0xF0, 0x0F});
  EXPECT_EQ(word(eight, 16), 4u);
  EXPECT_EQ(eight.substr(32), std::string("\xF0\xAA\x0F\xAA", 4));
}

TEST(SunRaster, ColourCountDecidesTheDepth) {
  for (int colours : {256, 257}) {
    std::vector<uint8_t> rgb;
    for (int i = 0; i < colours; ++i) rgb.insert(rgb.end(), {uint8_t(i), uint8_t(i >> 8), 9});
    std::string f = built(uint32_t(colours), 1, 24, rgb);
    EXPECT_EQ(word(f, 12), colours == 256 ? 8u : 24u) << colours;
  }
  // A map of greys is written as grey levels without a map.
  std::string grey = built(3, 1, 8, {0, 1, 2}, {10, 20, 30, 10, 20, 30, 10, 20, 30});
  EXPECT_EQ(word(grey, 28), 0u);
  EXPECT_EQ(grey.substr(32, 3), "\x0a\x14\x1e");
}

TEST(SunRaster, MirrorKeepsPaddingBits) {
  Raster r;
  initsun(r.s, "", nullptr);
  setsunhead(r.s, 10, 1, 1, 0);
  uint8_t row[2] = {0xC0, 0x40};  // pixels 0, 1 and 9 set
  setsunrow(r.s, row, 0);
  inverthorizontal(r.s);
  getsunrow(r.s, row, 0);
  EXPECT_EQ(row[0], 0x80);  // pixel 0 (was 9)
  EXPECT_EQ(row[1], 0xC0);  // pixels 8 and 9 (were 1 and 0), padding clear
  setsunrow(r.s, row, 1);
  EXPECT_EQ(errorsflag, SUN_RANGE);
  setsunrow(r.s, row, 0);  // sticky: nothing happens after an error
  EXPECT_EQ(errorsflag, SUN_RANGE);
}

// The conversions and mirrors give the same rows whether the rows are held in
// memory or in a temporary file; the file goes with the record.
TEST(SunRaster, TemporaryFileModeMatchesMemory) {
  ScratchDir d;
  std::string saved = VdTempDir;
  snprintf(VdTempDir, sizeof VdTempDir, "%s", d.path.c_str());
  std::string rows[2];
  for (int temp = 0; temp < 2; ++temp) {
    Raster r;
    tmpFILEswitch = uint8_t(temp);
    initsun(r.s, "", nullptr);
    setsunhead(r.s, 3, 2, 8, 9);
    const uint8_t red[3] = {10, 200, 0}, green[3] = {20, 0, 0}, blue[3] = {30, 0, 255};
    setsuncolormap(r.s, red, green, blue);
    const uint8_t pixels[2][3] = {{0, 1, 2}, {2, 2, 1}};
    setsunrow(r.s, pixels[1], 1);  // rows stored out of order
    setsunrow(r.s, pixels[0], 0);
    inverthorizontal(r.s);
    invertvertical(r.s);
    convert8to24(r.s);
    convert24to8(r.s);
    ordercolormap(r.s);
    convert8to24(r.s);
    ASSERT_EQ(errorsflag, 0);
    EXPECT_EQ(r.s.depth, 24u);
    EXPECT_EQ(r.s.tempfile != nullptr, temp == 1);
    uint8_t row[9];
    for (uint32_t y = 0; y < 2; ++y) {
      getsunrow(r.s, row, y);
      rows[temp].append(reinterpret_cast<const char*>(row), 9);
    }
  }
  snprintf(VdTempDir, sizeof VdTempDir, "%s", saved.c_str());
  // Row 0 is the old row 1 reversed: pixels 1, 2, 2 as red, blue, blue.
  EXPECT_EQ(rows[0].substr(0, 9), std::string("\xC8\0\0\0\0\xFF\0\0\xFF", 9));
  EXPECT_EQ(rows[1], rows[0]);
  EXPECT_TRUE(std::filesystem::is_empty(d.path));
}

TEST(SunRaster, RefusedHeadersGiveTheirCodes) {
  ScratchDir d;
  auto header = [](uint32_t magic, uint32_t w, uint32_t h, uint32_t depth, uint32_t type, uint32_t maptype,
                   uint32_t maplength) {
    std::string s;
    for (uint32_t v : {magic, w, h, depth, w * h, type, maptype, maplength})
      for (int k = 3; k >= 0; --k) s += char(v >> (8 * k));
    return s;
  };
  struct Bad {
    std::string bytes;
    uint8_t code;
  };
  const Bad bad[] = {
      {header(kSunMagic, 100, 100, 8, 1, 0, 0) + std::string(50, '\0'), SUN_BAD_LENGTH},  // lying header
      {header(kSunMagic, 4, 1, 8, 2, 0, 0) + "\x80\x01\x02\x00", SUN_BAD_TYPE},          // byte-encoded
      {header(kSunMagic, 60000, 60000, 24, 1, 0, 0), SUN_TOO_LARGE},
      {header(kSunMagic, 2, 2, 7, 1, 0, 0) + "abcd", SUN_BAD_DEPTH},
      {header(0x12345678, 2, 2, 8, 1, 0, 0) + "abcd", SUN_BAD_MAGIC},
      {header(kSunMagic, 2, 2, 8, 1, 1, 800) + std::string(900, 'x'), SUN_BAD_MAPLENGTH},
      {header(kSunMagic, 2, 2, 8, 1, 0, 0).substr(0, 20), SUN_BAD_LENGTH},
      {header(kSunMagic, 0, 0x1000300, 24, 1, 0, 0) + "\xff\xff", SUN_BAD_LENGTH},  // millions of empty rows
      {header(kSunMagic, 0x29000000, 0, 8, 1, 0, 0), SUN_TOO_LARGE},  // a row of 700 MB, and no rows
  };
  for (const Bad& b : bad) {
    Raster r;
    EXPECT_EQ(readBytesAs(r, d.file("bad.ras"), b.bytes), b.code) << b.bytes.size();
    EXPECT_EQ(r.s.data, nullptr);
  }
  if (haveTools()) {
    writeFile(d.file("in.pbm"), "P1\n4 1\n1 0 1 0\n");
    ASSERT_EQ(std::system(("cd " + d.path + " && pnmtorast in.pbm > rle.ras 2>/dev/null").c_str()), 0);
    Raster r;
    initsun(r.s, d.file("rle.ras").c_str(), nullptr);
    readsun(r.s);
    EXPECT_EQ(errorsflag, SUN_BAD_TYPE);
  }
}

}  // namespace

namespace {

// Byte-encoded rasters, read only when the caller asks for them.
TEST(SunRaster, ByteEncodedOnRequest) {
  ScratchDir d;
  auto encoded = [](uint32_t w, uint32_t h, const std::string& data) {
    std::string s;
    for (uint32_t v : {kSunMagic, w, h, 8u, uint32_t(data.size()), 2u, 0u, 0u})
      for (int k = 3; k >= 0; --k) s += char(v >> (8 * k));
    return s + data;
  };
  struct Case {
    std::string file;
    uint8_t code;
    std::string rows;
  } cases[] = {
      // a run of three 7s, a 9, the byte 80 hex, and a run that goes on into the next row
      {encoded(4, 2, std::string("\x80\x02\x07\x09\x80\x00\x80\x02\x05", 9)), 0,
       std::string("\x07\x07\x07\x09\x80\x05\x05\x05", 8)},
      {encoded(4, 2, std::string("\x80\x02\x07", 3)), SUN_BAD_LENGTH, ""},           // the rows cut short
      {encoded(1000, 1000, std::string(10, '\x01')), SUN_BAD_LENGTH, ""},            // more than 10 bytes can give
  };
  suncontrolmask = kSunReadEncoded;
  for (const Case& c : cases) {
    Raster r;
    EXPECT_EQ(readBytesAs(r, d.file("rle.ras"), c.file), c.code) << c.file.size();
    if (c.code == 0) {
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.s.data), r.s.datasize), c.rows);
    }
  }
  suncontrolmask = 1;
}

}  // namespace
