// The fill-pattern data file: the built file's ladder and hatches, the language
// name, and bad files (missing, garbled, oversized header, short entries).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "cvtstate.h"
#include "imgglom.h"

namespace {

// Each test starts with a zeroed CvtState and its own scratch folder. Tests reach the data file
// through cvt.dataDir, which they point at the built data or, through write(), at the scratch
// folder.
struct GlomFixture : ::testing::Test {
  CvtState cvt{};
  std::string dir;
  void SetUp() override {
    char tmpl[] = "/tmp/imgglomXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    // Runs before the folder is removed, and also when cvt.glom is already null, as it is after
    // load_bit_patterns.
    close_glom_file(nullptr, &cvt);
    std::system(("rm -rf '" + dir + "'").c_str());
  }
  // cvt.dataDir borrows the characters of dir, so dir must not change between this call and the
  // last use of cvt. The temporary stream closes at the end of its statement, so the bytes are on
  // disk before a loader opens the file.
  void write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
    cvt.dataDir = dir.c_str();
  }
  // Counts the set bits over whole rows, padding included; at width 8 that equals the pixel count.
  int inked(const BitPattern* p) {
    int n = 0;
    for (int i = 0; i < p->height * p->rowBytes; i++) n += __builtin_popcount(p->bits[i]);
    return n;
  }
};

// One pattern record: two zero bytes, then width and height with the low byte first, then the
// rows. The six header bytes count towards the size in the header line, so an 8 x 8 pattern is 14
// bytes and an 8 x 1 pattern is 7.
std::string entry(int w, int h, const std::string& rows) {
  return std::string{'\0', '\0', char(w), '\0', char(h), '\0'} + rows;
}

}  // namespace

TEST_F(GlomFixture, BuiltFileHasTheGreyLadderAndDashStyles) {
  cvt.dataDir = KV_SUITE_DATA;
  bmap raster{};
  ASSERT_EQ(load_bit_patterns(nullptr, &cvt, &raster), 0);
  EXPECT_EQ(cvt.glom, nullptr);  // closed after the load
  ASSERT_EQ(raster.patternCount, 27);
  // Ids in order of rising ink, 8 more pixels of 64 at each step: id 1 is blank, id 3 has 32 set
  // and id 5 all 64. They sit at indexes 1 to 9, after id 0.
  const int ladder[9] = {1, 13, 2, 11, 3, 22, 4, 14, 5};
  for (int i = 0; i < 9; i++) {
    const BitPattern& p = raster.patterns[i + 1];
    EXPECT_EQ(p.id, ladder[i]);
    ASSERT_EQ(p.width, 8);
    EXPECT_EQ(inked(&p), 8 * i) << p.name;
  }
  EXPECT_EQ(raster.patterns[0].id, 0);
  for (int i = 10; i < 27; i++) EXPECT_GT(inked(&raster.patterns[i]), 0) << raster.patterns[i].name;
  // The hatches as the palette names them: number 6 vertical, 7 horizontal (the
  // leftmost pixel is the top bit after loading), 10 falling from the top left.
  EXPECT_EQ(raster.patterns[10].id, 6);
  // 0x88 is 10001000, so columns 0 and 4 are set in every row.
  for (int y = 0; y < 8; y++) EXPECT_EQ(raster.patterns[10].bits[y], 0x88) << y;
  EXPECT_EQ(raster.patterns[11].id, 7);
  EXPECT_EQ(raster.patterns[11].bits[0], 0xFF);
  EXPECT_EQ(raster.patterns[11].bits[1], 0x00);
  EXPECT_EQ(raster.patterns[14].id, 10);
  EXPECT_EQ(raster.patterns[14].bits[0] & 0x80, 0x80);
  EXPECT_EQ(raster.patterns[14].bits[1] & 0x40, 0x40);
  EXPECT_EQ(raster.lineStyleCount, 7);
  EXPECT_EQ(raster.lineStyles[0].count, 0);
  EXPECT_EQ(raster.lineStyles[3].count, 4);
  EXPECT_EQ(raster.lineStyles[3].total, 24);
  EXPECT_EQ(raster.lineStyles[5].total, 18);
  // The caller owns what was loaded: each bits block goes first, then the array that holds the
  // pointers.
  for (int i = 0; i < raster.patternCount; i++) std::free(raster.patterns[i].bits);
  std::free(raster.patterns);
}

TEST_F(GlomFixture, PercentLadderAndIds) {
  const struct {
    int percent, id;
  } cases[] = {{1000, 5}, {999, 14}, {875, 14}, {874, 4}, {500, 3}, {124, 1}, {125, 13}, {0, 1}};
  // The percentage is in tenths and rounds down to a step of 125: 874 / 125 gives step 6, id 4,
  // while 875 reaches step 7, id 14.
  for (auto c : cases) EXPECT_EQ(percentPatternId(c.percent), c.id) << c.percent;
  cvt.dataDir = KV_SUITE_DATA;
  BitPattern* solid = GetPercentPatternFromID(nullptr, &cvt, 1000);
  ASSERT_NE(solid, nullptr);
  EXPECT_EQ(solid->id, 5);
  EXPECT_EQ(inked(solid), 64);
  freeBitPattern(solid);
  BitPattern* unknown = GetBuiltInPatternFromID(nullptr, &cvt, 99);
  ASSERT_NE(unknown, nullptr);  // an empty record, not null
  EXPECT_EQ(unknown->bits, nullptr);
  EXPECT_EQ(unknown->id, 0);
  freeBitPattern(unknown);
  EXPECT_EQ(flip_bits(0x01), 0x80);
  // 0x3A is 00111010, which reads backwards as 01011100, or 0x5C.
  EXPECT_EQ(flip_bits(0x3A), 0x5C);
}

TEST_F(GlomFixture, LanguageDirectoryChoosesItsFile) {
  // Extended before write(), which takes dataDir from it; the last folder name becomes the file's
  // extension.
  dir += "/frn";
  ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
  write("datafile.frn", "1\ngp_fffrf.im 7\n" + entry(8, 1, "\x01"));
  BitPattern* p = GetBuiltInPatternFromID(nullptr, &cvt, 6);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->id, 6);
  // The stored 0x01 comes back mirrored.
  EXPECT_EQ(p->bits[0], 0x80);
  freeBitPattern(p);
  char path[512];
  glomFilePath(&cvt, path, sizeof path);
  EXPECT_EQ(std::string(path), dir + "/datafile.frn");
}

TEST_F(GlomFixture, BadFilesGiveTheStatusOrAnEmptyPattern) {
  int status = 0;
  cvt.dataDir = "/nonexistent-folder";
  EXPECT_EQ(GetBuiltInPatternFromID(nullptr, &cvt, 5, &status), nullptr);
  EXPECT_EQ(status, kGlomFailed);
  bmap raster{};
  EXPECT_EQ(load_bit_patterns(nullptr, &cvt, &raster), kGlomFailed);
  EXPECT_EQ(raster.patterns, nullptr);

  // A header line starting past 40,000 bytes.
  std::string big = "3000\n";
  // The lines add up to 64,890 bytes, so the later ones start well past the limit.
  for (int i = 0; i < 3000; i++) big += "pattern_number_" + std::to_string(i) + " 6\n";
  write("datafile.dat", big);
  EXPECT_EQ(GetBuiltInPatternFromID(nullptr, &cvt, 5, &status), nullptr);
  EXPECT_EQ(status, kGlomFailed);

  // Garbled or short: the entries that cannot be read are empty, never read past.
  const std::string files[] = {
      "",                                                           // no count
      "999999999\ngp_fffe.im 14\n" + entry(8, 8, "\xff\xff"),       // count past the lines, bits past the file
      "1\ngp_fffe.im 8\n" + entry(8, 8, "\xff\xff\xff\xff\xff\xff\xff\xff"),  // bits past the entry's size
      "1\ngp_fffe.im 14\n\x01\x00\x08\x00\x08\x00" + std::string(8, '\xff'),  // not a pattern
      "1\ngp_fffe.im\n",                                            // no size
      "1\ngp_fffe.im_and_a_much_longer_name 14\n" + entry(8, 8, std::string(8, '\xff')),  // name cut
  };
  for (const std::string& f : files) {
    write("datafile.dat", f);
    BitPattern* p = GetBuiltInPatternFromID(nullptr, &cvt, 5, &status);
    // Either outcome is accepted, but the status must agree with it. It still holds kGlomFailed
    // from the check above, so a 0 here has to be written by the call itself.
    if (p) {
      EXPECT_EQ(status, 0);
      EXPECT_EQ(p->bits, nullptr) << f.substr(0, 20);
      freeBitPattern(p);
    } else {
      EXPECT_EQ(status, kGlomFailed);
    }
  }
}
