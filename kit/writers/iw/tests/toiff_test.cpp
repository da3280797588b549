// toiff: every raster of a stream becomes a numbered TIFF file that libtiff's
// tools accept and that shows netpbm's pixels of the raster; the report counts
// only the files written.
#include <filesystem>

#include <gtest/gtest.h>

#include "iwtestutil.h"

using namespace iwtest;

namespace {

// Builds a 768-byte map as three planes of 256, first plane rising and the other two falling:
// entry 0 is (0, 255, 255) and entry 255 is (255, 0, 0). The planes differ, so swapped planes show
// up in the pixels. Byte 1 has the value 1, which the strip and map test below counts on.
std::string greyMap() {
  std::string m;
  for (int plane = 0; plane < 3; ++plane)
    for (int i = 0; i < 256; ++i) m += char(plane == 0 ? i : 255 - i);
  return m;
}

// The maker returns the raster's bytes and the caller stores them under a name of its own; the
// directory is for makers that run tools.
struct RasterCase {
  const char* name;
  std::string (*make)(const std::string& dir);
};

// Each call overwrites r.ras in the directory, so only the returned bytes last. -standard is
// needed because pnmtorast byte-encodes by default, and PutTIFF refuses that type with 6.
std::string fromNetpbm(const std::string& dir, const std::string& gen) {
  return makeFile(dir, "r.ras", gen + " | pnmtorast -standard");
}

// Odd widths make the row padding matter: 37 pixels of 1 bit fill 5 bytes but take 6 in the
// raster, and the TIFF must drop the sixth. In the last case a row is 700 bytes, so a strip holds
// 8192 / 700 = 11 rows and 40 rows need 4 strips, the last with 7 rows.
const RasterCase kRasters[] = {
    {"1-bit from pnmtorast", [](const std::string& d) { return fromNetpbm(d, "pbmmake -g 37 19"); }},
    {"8-bit with a map from pnmtorast",
     [](const std::string& d) { return fromNetpbm(d, "pgmramp -lr 61 20 | pnmdepth 255 | pgmtoppm red-blue"); }},
    {"8-bit grey from pnmtorast", [](const std::string& d) { return fromNetpbm(d, "pgmramp -diag 45 33"); }},
    {"8-bit without a map", [](const std::string&) { return sunRaster(9, 7, 8, patternRows(9, 7, 8)); }},
    {"24-bit", [](const std::string& d) { return fromNetpbm(d, "ppmrainbow -width 20 -height 10 red green blue"); }},
    {"many strips", [](const std::string&) { return sunRaster(700, 40, 8, patternRows(700, 40, 8), greyMap()); }},
};

// A TIFF name a file has already (the user's) is passed over: the file stays as
// it was, the rasters take the next free names, and the run names them.
TEST(Toiff, ExistingFilesKeepTheirNames) {
  ScratchDir d;
  writeFile(d.file("r.ras"), sunRaster(9, 7, 8, patternRows(9, 7, 8)));
  writeFile(d.file("pics001.tif"), "the user's");
  writeFile(d.file("in.vif"), vifHead(5) + rasterFrame("r.ras") + para("a") + rasterFrame("r.ras") + para("b"));
  // The target's base is cut at its first '.', so pics.x gives pics001.tif and so on. The first
  // raster asks for 1, finds it taken and gets 2; the second goes on from there and gets 3.
  KitRun r = runKit("toiff", {"in.vif", "pics.x"}, d.path);
  EXPECT_EQ(r.status, 24);
  EXPECT_EQ(readFile(d.file("pics001.tif")), "the user's");
  for (const char* tif : {"pics002.tif", "pics003.tif"}) EXPECT_TRUE(tiffShowsRaster(d.path, tif, "r.ras")) << tif;
  EXPECT_NE(r.err.find("The files written: pics002.tif, pics003.tif."), std::string::npos) << r.err;
}

TEST(Toiff, EveryRasterShowsItsPixels) {
  if (!haveTools()) GTEST_SKIP() << "netpbm missing";
  ScratchDir d;
  std::string stream = vifHead(5);
  int n = 0;
  for (const RasterCase& c : kRasters) {
    // All side files must exist together when toiff runs, hence a numbered name for each.
    std::string ras = "r" + std::to_string(++n) + ".ras", bytes = c.make(d.path);
    ASSERT_FALSE(bytes.empty()) << c.name;
    writeFile(d.file(ras), bytes);
    stream += rasterFrame(ras) + para("text");
  }
  writeFile(d.file("in.vif"), stream);
  KitRun r = runKit("toiff", {"in.vif", "pics.x"}, d.path);
  EXPECT_EQ(r.status, 24);
  // The 6 is the number of entries in kRasters and changes with it. The ### stands for the digits
  // of the last name written, pics006.tif.
  EXPECT_NE(r.err.find("A total of 6 pics###.tif files were successfully produced."), std::string::npos) << r.err;
  for (int i = 1; i <= n; ++i) {
    char tif[32];
    snprintf(tif, sizeof tif, "pics%03d.tif", i);
    EXPECT_TRUE(tiffShowsRaster(d.path, tif, "r" + std::to_string(i) + ".ras")) << kRasters[i - 1].name;
  }
}

// netpbm reads big-endian rasters only: a little-endian raster's TIFF shows the
// pixels of its big-endian twin, and a big-endian raster after it is read
// big-endian again.
TEST(Toiff, LittleEndianRastersAreReadInTheirOrder) {
  if (!haveTools()) GTEST_SKIP() << "netpbm missing";
  ScratchDir d;
  // Only the header fields change byte order; map and rows are the same bytes in both twins.
  writeFile(d.file("le8.ras"), sunRaster(30, 12, 8, patternRows(30, 12, 8), greyMap(), true));
  writeFile(d.file("be8.ras"), sunRaster(30, 12, 8, patternRows(30, 12, 8), greyMap()));
  writeFile(d.file("le1.ras"), sunRaster(21, 9, 1, patternRows(21, 9, 1), "", true));
  writeFile(d.file("be1.ras"), sunRaster(21, 9, 1, patternRows(21, 9, 1)));
  // The two orders alternate, so an order kept from one raster to the next would spoil the
  // following one.
  writeFile(d.file("in.vif"), vifHead(5) + rasterFrame("le8.ras") + rasterFrame("be8.ras") + rasterFrame("le1.ras") +
                                  rasterFrame("be1.ras"));
  runKit("toiff", {"in.vif", "le.x"}, d.path);
  EXPECT_TRUE(tiffShowsRaster(d.path, "le001.tif", "be8.ras"));
  EXPECT_TRUE(tiffShowsRaster(d.path, "le002.tif", "be8.ras"));
  EXPECT_TRUE(tiffShowsRaster(d.path, "le003.tif", "be1.ras"));
  EXPECT_TRUE(tiffShowsRaster(d.path, "le004.tif", "be1.ras"));
}

// The casts keep a byte of 0x80 or more from being sign-extended where char is signed: the low
// half of 5000 is 0x13 0x88, and a negative 0x88 would turn it into 0xFF88. Neither reader checks
// its offset against the length.
uint16_t be16(const std::string& s, size_t at) { return uint16_t((uint8_t(s[at]) << 8) | uint8_t(s[at + 1])); }
uint32_t be32(const std::string& s, size_t at) { return (uint32_t(be16(s, at)) << 16) | be16(s, at + 2); }

TEST(Toiff, HundredByFiftyHasOneStripAndAColourMap) {
  ScratchDir d;
  writeFile(d.file("a.ras"), sunRaster(100, 50, 8, patternRows(100, 50, 8), greyMap()));
  writeFile(d.file("in.vif"), vifHead(5) + rasterFrame("a.ras"));
  runKit("toiff", {"in.vif", "out/abc.x"}, d.path);  // no such directory: no file
  EXPECT_FALSE(std::filesystem::exists(d.file("out/abc001.tif")));
  runKit("toiff", {"in.vif", "abc.x"}, d.path);
  std::string t = readFile(d.file("abc001.tif"));
  // Stops the test before the fixed offsets below, the highest of which is 149, could run past a
  // short file.
  ASSERT_GT(t.size(), 200u);
  // The explicit length keeps the zero byte, which would otherwise end the literal; '*' is 42, the
  // second half of the TIFF magic.
  EXPECT_EQ(t.substr(0, 4), std::string("MM\0*", 4));
  ASSERT_EQ(be32(t, 4), 8u);
  EXPECT_EQ(be16(t, 8), 11);
  std::map<int, std::pair<uint32_t, uint32_t>> tags;  // tag: count, value
  for (int i = 0; i < 11; ++i) {
    size_t e = 10 + 12 * size_t(i);
    int type = be16(t, e + 2);
    // A single 16-bit value sits in the first two bytes of the four-byte field, so reading all
    // four would give 81 << 16 instead of 81. Tag 320 has this type too but holds an offset there,
    // so only its count is used below.
    tags[be16(t, e)] = {be32(t, e + 4), type == 3 ? be16(t, e + 8) : be32(t, e + 8)};
  }
  // 8192 / 100 gives 81 rows a strip, more than the 50 there are. With one strip, tags 273 and 279
  // hold the offset and byte count themselves, not the places of tables.
  EXPECT_EQ(tags[278].second, 81u);
  EXPECT_EQ(tags[279], std::make_pair(1u, 5000u));
  // Header, entry count, 11 entries, the closing zero offset, then the map as 768 two-byte values:
  // the pixels start at 1682.
  EXPECT_EQ(tags[273].second, 8u + 2 + 12 * 11 + 4 + 1536);
  EXPECT_EQ(tags[320].first, 768u);
  EXPECT_EQ(t.size(), 8u + 2 + 12 * 11 + 4 + 1536 + 5000);
  EXPECT_EQ(be16(t, 8 + 2 + 12 * 11 + 4 + 2), 1 << 8);  // map byte 1 shifted left by 8
}

TEST(Toiff, RefusedRastersAreReportedAndNotCounted) {
  if (!haveTools()) GTEST_SKIP() << "netpbm missing";
  ScratchDir d;
  makeFile(d.path, "enc.ras", "pbmmake -g 16 8 | pnmtorast");  // byte-encoded
  writeFile(d.file("good.ras"), sunRaster(8, 2, 1, patternRows(8, 2, 1)));
  writeFile(d.file("badmap.ras"), sunRaster(8, 2, 8, patternRows(8, 2, 8), std::string(300, 'x')));
  // The map is valid so that the raster gets as far as the size check: 803 bytes are there, while
  // 64 rows of 64 need 4896 with header and map.
  writeFile(d.file("short.ras"), sunRaster(64, 64, 8, "abc", greyMap()));
  writeFile(d.file("in.vif"), vifHead(5) + rasterFrame("enc.ras") + rasterFrame("good.ras") +
                                  rasterFrame("badmap.ras") + rasterFrame("short.ras") + rasterFrame("gone.ras"));
  KitRun r = runKit("toiff", {"in.vif", "p.x"}, d.path);
  EXPECT_EQ(r.status, 24);
  EXPECT_NE(r.err.find("A total of 1 p###.tif files"), std::string::npos) << r.err;
  // The numbers are PutTIFF's return codes: 6 for an encoded type, 11 for a map length other than
  // 768, 13 for missing data, 12 for a side file that can't be opened.
  for (const char* want : {"enc.ras (6)", "badmap.ras (11)", "short.ras (13)", "gone.ras (12)"})
    EXPECT_NE(r.err.find(want), std::string::npos) << want << "\n" << r.err;
  // A refused raster still uses up its number, so the second raster, the good one, becomes
  // p002.tif. The refusals come before the output is created, so they leave no empty files.
  EXPECT_FALSE(std::filesystem::exists(d.file("p001.tif")));
  EXPECT_TRUE(std::filesystem::exists(d.file("p002.tif")));
  for (const char* gone : {"p003.tif", "p004.tif", "p005.tif"}) EXPECT_FALSE(std::filesystem::exists(d.file(gone)));
}

// This message needs a stream with neither a converted nor a refused raster; if all were refused,
// the report would list them instead.
TEST(Toiff, ReportsAStreamWithoutRasters) {
  ScratchDir d;
  writeFile(d.file("in.vif"), vifHead(5) + para("only text"));
  KitRun r = runKit("toiff", {"in.vif", "p.x"}, d.path);
  EXPECT_EQ(r.status, 24);
  EXPECT_NE(r.err.find("No TIFF files were produced because the source\n   document did not contain any rasters."),
            std::string::npos)
      << r.err;
}

}  // namespace
