// Picture encodings of the Dedir-format writer: PackBits rows, the 6-bit
// characters of image data, and which files the writer may delete.
#include <gtest/gtest.h>

#include "kw4.h"
#include "vdio.h"
#include "vdkit.h"

namespace {

std::vector<uint8_t> Pack(std::vector<uint8_t> row) { return Okw4grPackRunLine(row.data(), row.size()); }

TEST(PackBits, LiteralAndRepeatRuns) {
  EXPECT_EQ(Pack({65, 65, 65, 66}), (std::vector<uint8_t>{254, 65, 0, 66}));
  EXPECT_EQ(Pack({65, 66, 67, 67}), (std::vector<uint8_t>{3, 65, 66, 67, 67}));
  EXPECT_EQ(Pack(std::vector<uint8_t>(200, 7)), (std::vector<uint8_t>{129, 7, 185, 7}));
  std::vector<uint8_t> mixed(130);
  for (size_t i = 0; i < mixed.size(); ++i) mixed[i] = static_cast<uint8_t>(i);
  std::vector<uint8_t> packed = Pack(mixed);
  ASSERT_EQ(packed.size(), 132u);  // 128 + 2 literals, each with its count
  EXPECT_EQ(packed[0], 127);
  EXPECT_EQ(packed[129], 1);
}

// Tangents of splines: a closed spline of four points takes a third of the
// difference of its neighbours; an open one a quarter of its end segments.
TEST(Spline, TangentsOfClosedAndOpenSplines) {
  std::vector<OmPoint> square = {{0, 0}, {300, 0}, {300, 300}, {0, 300}};
  std::vector<OmPoint> closed = Okw4grSplineToBezier(square, true);
  ASSERT_EQ(closed.size(), 12u);
  // Point 1 (300,0): neighbours (300,300) and (0,0), tangent 0.3333 * (300,300).
  EXPECT_EQ(closed[3], (OmPoint{300, 0}));
  EXPECT_EQ(closed[4], (OmPoint{399, 99}));
  EXPECT_EQ(closed[5], (OmPoint{200, -99}));
  std::vector<OmPoint> open = Okw4grSplineToBezier({{0, 0}, {400, 400}, {800, 0}, {1200, 400}}, false);
  ASSERT_EQ(open.size(), 12u);
  EXPECT_EQ(open[1], (OmPoint{100, 100}));    // (P1 - P0) / 4
  EXPECT_EQ(open[10], (OmPoint{1300, 500}));  // (P3 - P2) / 4
  // Inner point 1 with one neighbour a side: 0.2679 * (P2 - P0).
  EXPECT_EQ(open[4], (OmPoint{614, 400}));
}

TEST(SixBit, GroupsAndEndMark) {
  Kw4Bit6 e;
  std::string s = e.Put(0, 5) + e.Put(0, 5) + e.Put(0, 5);
  EXPECT_EQ(s, "0000");
  EXPECT_EQ(e.Put(-1, 9), ".");
  std::string t = e.Put(255, 5);
  EXPECT_EQ(t, "o");
  EXPECT_EQ(e.Put(-1, 6), "`.");  // the two left-over bits 11 shifted: 110000 = 48
  EXPECT_EQ(e.Put(-1, 0), " .");  // nothing left over at column 0
}

TEST(SideFiles, OnlyTheChainsPictureFilesMayBeDeleted) {
  static char target[] = "/tmp/work/doc.kw";
  OutFileName = target;
  struct Case {
    const char* path;
    bool deletable;
  } cases[] = {
      {"/tmp/work/vdimage.1", true},   {"/tmp/work/vdepsi.12", true},
      {"/tmp/work/vdimage.", false},   {"/tmp/work/vdimage.1x", false},
      {"/tmp/other/vdimage.1", false}, {"/tmp/work/sub/vdimage.1", false},
      {"/tmp/work/photo.ras", false},  {"/etc/passwd", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(Kw4IsChainSideFile(c.path), c.deletable) << c.path;
  OutFileName = nullptr;
}

}  // namespace
