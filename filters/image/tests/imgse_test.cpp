// The SE drawing stream, read back byte for byte by a reader of the format's own
// (big-endian words at even offsets, ints of two words, little-endian raw blocks).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "cmaps.h"
#include "imgfixture.h"  // readWhole
#include "imgse.h"
#include "imgtext.h"
#include "sereader.h"
#include "kvtext.h"

namespace {

// The stream functions take no handle, so one open stream is shared by the whole process. Each
// test therefore gets its own temporary file, opens the stream itself with SEinit and has to close
// it before reading the file back.
struct SeFixture : ::testing::Test {
  std::string file;
  void SetUp() override {
    char tmpl[] = "/tmp/imgseXXXXXX";
    const int fd = mkstemp(tmpl);
    ASSERT_GE(fd, 0);
    // Only the name is wanted, since SEinit opens the file again by path. mkstemp leaves an empty
    // file behind, which is why a size of 0 can be measured before the first flush.
    close(fd);
    file = tmpl;
  }
  void TearDown() override {
    // A test that stops at a failed ASSERT leaves its stream open, and this closes it before the
    // next test. After finish() it is a second call, whose result is ignored.
    SEterm();
    unlink(file.c_str());
  }
  // Closes the stream and returns a reader placed just past the 36-byte prelude (18 + 9 + 9
  // characters), at the first record's code. The checks are EXPECT because gtest's ASSERT macros
  // need a function returning void.
  SeReader finish() {
    EXPECT_EQ(SEterm(), 0);
    SeReader r(readWhole(file));
    EXPECT_EQ(r.raw(36), "SE serial file V4\nstring 2\nstring 3\n");
    return r;
  }
};

// Gives -1 when stat fails, which the tests read as "the file is gone", distinct from 0 for a file
// that exists and is empty.
off_t fileSize(const std::string& p) {
  struct stat st {};
  return stat(p.c_str(), &st) == 0 ? st.st_size : -1;
}

}  // namespace

TEST_F(SeFixture, EmptyStreamAndOddStringPadding) {
  ASSERT_EQ(SEinit(file.c_str()), 0);
  SeReader empty = finish();
  // 36 bytes of prelude, the two-byte END code and the two-byte end word.
  EXPECT_EQ(empty.b.size(), 40u);
  EXPECT_EQ(empty.word(), kSeEnd);
  empty.end();

  ASSERT_EQ(SEinit(file.c_str()), 0);
  seComment("abc");
  se_prcontrol(7, "de");
  SeReader r = finish();
  // Code word, count 3 as a four-byte int, three characters, one pad byte to return to an even
  // offset, end word: 2 + 4 + 3 + 1 + 2 = 12. The literal is split after \x03 because a hex escape
  // would otherwise swallow the letters "abc" as further digits.
  EXPECT_EQ(r.b.substr(36, 12), std::string("\0\x2a\0\0\0\x03" "abc\0\xff\xff", 12));
  EXPECT_EQ(r.word(), kSeComment);
  EXPECT_EQ(r.counted(), "abc");
  r.end();
  EXPECT_EQ(r.word(), kSePrinterControl);
  EXPECT_EQ(r.integer(), 7);
  EXPECT_EQ(r.counted(), "de");
  r.end();
}

TEST_F(SeFixture, TheByteAfterAFullBufferFlushesIt) {
  ASSERT_EQ(SEinit(file.c_str()), 0);
  // The count starts at the prelude's size because SEinit has already put those bytes in the
  // buffer. The loop fills it exactly, and nothing has reached the file yet.
  for (int i = kSePreludeSize; i < kSeBufferSize; i++) OutByte(i);
  EXPECT_EQ(fileSize(file), 0);
  OutByte(1);
  EXPECT_EQ(fileSize(file), kSeBufferSize);
  EXPECT_EQ(SEterm(), 0);
  EXPECT_EQ(fileSize(file), kSeBufferSize + 1 + 1 + 4);  // the byte, a pad, END and its end word
}

TEST_F(SeFixture, EventsWriteTheirRecords) {
  ASSERT_EQ(SEinit(file.c_str()), 0);
  uint8_t reply[kSeReplySize];
  // A non-zero fill, so that a reply the dispatcher never touched cannot pass for the error code
  // or for the all-zero reply below.
  std::memset(reply, 0x55, sizeof reply);
  for (int event : {3, 67, 0}) {
    SEevDispat(event, nullptr, 0, reply);
    EXPECT_EQ(reply[20] | reply[21] << 8, kSeErrorReply) << event;
  }
  SEevDispat(10, nullptr, 0, reply);
  for (uint8_t v : reply) EXPECT_EQ(v, 0);

  SEevDispat(1, nullptr, 0, reply);
  uint8_t win[64] = {};
  // Event blocks hold their words low byte first, while the stream is big-endian, so a value
  // changes its byte order on the way through.
  auto put16 = [](uint8_t* b, int at, int v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
  };
  const uint32_t v34 = 0x12345678;
  std::memcpy(win + 34, &v34, 4);
  win[40] = 9;
  // Offsets 50 to 56 hold left, top, width and height. The record has corners instead: 100 + 50 =
  // 150 and 200 + 60 = 260.
  for (auto [at, v] : {std::pair{48, 1}, {58, 2}, {60, 3}, {62, 4}, {50, 100}, {52, 200}, {54, 50}, {56, 60}})
    put16(win, at, v);
  SEevDispat(24, win, sizeof win, reply);
  put16(win, 54, -1);  // a negative width keeps the clip
  // The left edge changes as well, yet the second record must repeat 100, 200, 150, 260: with a
  // negative width the whole earlier clip stays, not just its size.
  put16(win, 50, 7);
  SEevDispat(24, win, sizeof win, reply);
  uint8_t gmode[32] = {};
  for (int i = 0; i < 5; i++) put16(gmode, 22 + 2 * i, 10 + i);
  SEevDispat(33, gmode, sizeof gmode, reply);
  std::vector<uint8_t> tabs(1024, 0);
  put16(tabs.data(), 24, 2);
  put16(tabs.data(), 28, 77);
  // The kind is in the low three bits and the alignment in the next three: 0x1D & 7 = 5 and 0x1D
  // >> 3 = 3.
  tabs[30] = 0x1D;  // kind 5, alignment 3
  tabs[31] = 46;
  put16(tabs.data(), 34, 1500);
  SEevDispat(57, tabs.data(), int(tabs.size()), reply);
  // Entries take 8 bytes from offset 30, so 1024 bytes hold (1024 - 30) / 8 = 124 whole ones, and
  // that is the count expected in the record.
  put16(tabs.data(), 24, 60000);  // more entries than the block holds
  SEevDispat(57, tabs.data(), int(tabs.size()), reply);
  uint8_t imgtxt[72] = {};
  put16(imgtxt, 30, 5);
  for (int i = 0; i < 8; i++) {
    // The high half is set so that the reading side can show that only the low word is written:
    // 0x10003 comes back as 3.
    const uint32_t v = 0x10000u + uint32_t(i);
    std::memcpy(imgtxt + 40 + 4 * i, &v, 4);
  }
  SEevDispat(65, imgtxt, sizeof imgtxt, reply);
  SEevDispat(2, nullptr, 0, reply);  // ends the stream

  // Event 2 has already closed the stream, so the file is read directly and the prelude skipped by
  // hand instead of through finish().
  SeReader r(readWhole(file));
  r.raw(36);
  EXPECT_EQ(r.word(), kSeNewPage);
  EXPECT_EQ(r.word(), 0);
  EXPECT_EQ(r.integer(), 8500);
  EXPECT_EQ(r.integer(), 11000);
  for (int i = 0; i < 4; i++) EXPECT_EQ(r.integer(), 0);
  EXPECT_EQ(r.rect(), (std::vector<int32_t>{0, 0, 0, 0}));
  EXPECT_EQ(r.rect(), (std::vector<int32_t>{0, 0, 8500, 11000}));
  for (int i = 0; i < 3; i++) EXPECT_EQ(r.integer(), 0);
  r.end();
  for (const std::vector<int>& clip : {std::vector<int>{100, 200, 150, 260}, {100, 200, 150, 260}}) {
    EXPECT_EQ(r.word(), kSeWindow);
    // This 32-bit value comes back low word first, unlike the stream's ordinary ints, so it is
    // read as two separate words.
    EXPECT_EQ(r.uword(), 0x5678);
    EXPECT_EQ(r.uword(), 0x1234);
    EXPECT_EQ(r.integer(), 9);
    for (int v : {1, 2, 3, 4}) EXPECT_EQ(r.word(), v);
    for (int v : clip) EXPECT_EQ(r.word(), v);
    r.end();
  }
  EXPECT_EQ(r.word(), kSeGraphicsMode);
  for (int v : {10, 11, 12, 13, 14}) EXPECT_EQ(r.word(), v);
  r.end();
  EXPECT_EQ(r.word(), kSeTabs);
  EXPECT_EQ(r.word(), 2);
  EXPECT_EQ(r.word(), 77);
  for (int v : {5, 3, 1500, 46, 0, 0, 0, 0}) EXPECT_EQ(r.word(), v);
  r.end();
  EXPECT_EQ(r.word(), kSeTabs);
  EXPECT_EQ(r.word(), 124);
  r.raw(2 + 124 * 8);
  r.end();
  EXPECT_EQ(r.word(), kSeImageText);
  EXPECT_EQ(r.word(), 5);
  for (int i = 0; i < 8; i++) EXPECT_EQ(r.word(), i);
  r.end();
  r.streamEnd();
}

TEST_F(SeFixture, DrawingRecordsReadBack) {
  ASSERT_EQ(SEinit(file.c_str()), 0);
  // 70000 does not fit in 16 bits and -5 is negative, so the points survive only if coordinates
  // are written as signed ints.
  Point pts[3] = {{0, 0}, {1000, -5}, {70000, 2}};
  Point ctl[2] = {{1, 2}, {3, 4}};
  path paths[2] = {{3, 0, pts, nullptr}, {1, 2, pts + 1, ctl}};
  NamedColor mapEntries[2] = {{kColorTransparent | 5, 1, 2, 3, 4, nullptr}, {0, 0, 0, 0, 255, nullptr}};
  cmap map{2, mapEntries};
  uint8_t row0[3] = {0xA5, 0x0F, 0x01}, row1[3] = {0x5A, 0xF0, 0x02};
  uint8_t* tileRows[2] = {row0, row1};
  FillPattern fp{};
  fp.fillFlags = 0x02 | 0x20;
  fp.fill.patternKind = 1;
  fp.fill.patternIndex = 3;
  fp.fill.bitmapHeight = 2;
  fp.fill.bitmapWidth = 3;
  fp.fill.bitmapDepth = 8;
  // The field is declared as bytes but here carries an array of row pointers, hence the cast. The
  // rows need not be adjacent in memory.
  fp.fill.bitmap = reinterpret_cast<uint8_t*>(tileRows);
  fp.fill.bitmapCmap = &map;
  fp.fill.foreColor = {0, 10, 20, 30, 40, nullptr};
  fp.fill.backColor = {kColorTransparent, 0, 0, 0, 0, nullptr};
  fp.lineWidth = 12;
  fp.lineJoin = 3;
  const int32_t clip[4] = {-1, 2, 3000000, 4};
  SePaths further{paths + 1, 1};
  kv_se_pline(nullptr, 2, &fp, paths, clip, &further);
  const int32_t arcRect[4] = {0x12345, 2, 3, 4};
  kv_se_arc(nullptr, arcRect, 900, 1800, nullptr);
  Point place[5] = {{10, 10}, {-20, 10}, {20, 20}, {10, 20}, {10, 10}};
  path placement{5, 0, place, nullptr};
  const uint8_t pixels[3] = {1, 2, 3}, mask[2] = {0x80, 0};
  const uint8_t attached[3] = {'x', 'y', 'z'};
  SeImage image{1, 3, 8, 3, 2, pixels, mask, attached, 3};
  const int32_t pos[2] = {500, 600};
  kv_se_pimage(nullptr, pos, &image, &fp, &placement, 1.5, 2.0, &map, nullptr);
  se_clip(clip);
  se_save();
  se_restore();
  sePrinterResource(1, -2, "res");
  seAFPInit("afp!");

  SeReader r = finish();
  EXPECT_EQ(r.word(), kSePolyline);
  auto ps = r.paths();
  ASSERT_EQ(ps.size(), 2u);
  // A path reads back as its point count, the points, the control point count and the control
  // points. Here that is 3 points and 0 controls; the next has 1 point and 2 controls.
  EXPECT_EQ(ps[0], (std::vector<int32_t>{3, 0, 0, 1000, -5, 70000, 2, 0}));
  EXPECT_EQ(ps[1], (std::vector<int32_t>{1, 1000, -5, 2, 1, 2, 3, 4}));
  std::vector<std::string> tiles;
  std::vector<int> a = r.attrs(&tiles);
  EXPECT_EQ(a[0], 1);  // filled
  EXPECT_EQ(a[1], 1);
  EXPECT_EQ(a[2], 3);
  EXPECT_EQ(std::vector<int>(a.begin() + 9, a.begin() + 12), (std::vector<int>{2, 3, 8}));
  EXPECT_EQ(tiles[0], std::string("\xA5\x0F\x01\0\x5A\xF0\x02\0", 8));  // rows of 3 bytes padded to 4
  EXPECT_EQ(tiles[1].substr(0, 12), std::string("\x05\0\0\x80\x01\x02\x03\x04\0\0\0\0", 12));
  EXPECT_EQ(tiles[2], "");
  EXPECT_EQ(a[13], 12);  // line width
  // Colours: fill foreground, then the transparent fill background.
  EXPECT_EQ(std::vector<int>(a.begin() + 24, a.begin() + 34), (std::vector<int>{10, 20, 30, 40, 0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(a[49], 3);  // drawing function
  EXPECT_EQ(std::vector<int>(a.begin() + 55, a.begin() + 59), (std::vector<int>{1, 0, 0, 0}));
  EXPECT_EQ(r.rect(), (std::vector<int32_t>{-1, 2, 3000000, 4}));
  auto more = r.paths();
  ASSERT_EQ(more.size(), 1u);
  EXPECT_EQ(more[0], ps[1]);
  r.end();

  EXPECT_EQ(r.word(), kSeArc);
  // An arc's rectangle is written in words, so 0x12345 keeps only its low half, 0x2345. The
  // polyline's clip is written in ints and keeps 3000000 whole.
  for (int v : {0x2345, 2, 3, 4}) EXPECT_EQ(r.uword(), v);
  EXPECT_EQ(r.word(), 900);
  EXPECT_EQ(r.word(), 1800);
  // The arc was given no fill pattern, yet the attribute block keeps its full length, so a reader
  // can rely on a fixed layout.
  EXPECT_EQ(r.attrs().size(), 59u);
  r.end();

  EXPECT_EQ(r.word(), kSeImage);
  EXPECT_EQ(r.word(), 0);
  EXPECT_EQ(r.word(), 7);  // copy, the background see-through
  EXPECT_EQ(r.raw(8), std::string("\0\0\0\xff\0\0\0\0", 8));  // black-and-white printing
  EXPECT_EQ(r.integer(), 500);
  EXPECT_EQ(r.integer(), 600);
  EXPECT_EQ(r.integer(), 3);
  EXPECT_EQ(r.integer(), 1);
  EXPECT_EQ(r.word(), 8);
  // The factors 1.5 and 2.0 apply to the placement: (-20, 10) becomes (-30, 20). The position 500,
  // 600 above is left unscaled.
  for (int v : {15, 20, -30, 20, 30, 40, 15, 40, 15, 20}) EXPECT_EQ(r.integer(), v);
  EXPECT_EQ(place[1].x, -30);  // scaled in place
  EXPECT_EQ(r.raw(3), "\x01\x02\x03");
  EXPECT_EQ(r.word(), 2);
  EXPECT_EQ(r.raw(2), std::string("\x80\0", 2));
  // The picture's colour map has its entry count, then for each entry a transparency flag and four
  // component bytes. The index 5 in the first key is not written, whereas the tile's map above
  // keeps the whole key.
  EXPECT_EQ(r.integer(), 2);
  EXPECT_EQ(r.integer(), 1);
  EXPECT_EQ(r.raw(4), "\x01\x02\x03\x04");
  EXPECT_EQ(r.integer(), 0);
  EXPECT_EQ(r.raw(4), std::string("\0\0\0\xff", 4));
  EXPECT_EQ(r.rect(), (std::vector<int32_t>{0, 0, 0, 0}));
  EXPECT_EQ(r.counted(), "xyz");
  r.end();  // after the pad of the odd attached data

  EXPECT_EQ(r.word(), kSeClip);
  EXPECT_EQ(r.rect()[2], 3000000);
  r.end();
  EXPECT_EQ(r.word(), kSeSave);
  r.end();
  EXPECT_EQ(r.word(), kSeRestore);
  r.end();
  EXPECT_EQ(r.word(), kSePrinterResource);
  EXPECT_EQ(r.integer(), 1);
  EXPECT_EQ(r.integer(), -2);
  EXPECT_EQ(r.counted(), "res");
  r.end();
  EXPECT_EQ(r.word(), kSeAfpInit);
  EXPECT_EQ(r.counted(), "afp!");
  r.end();
  r.streamEnd();
}

// 70000 is more than the 65535 a count word can hold; cut to 16 bits it would read as 4464 and put
// the reader out of step.
TEST_F(SeFixture, CountsPastAWordFailTheStream) {
  std::vector<Point> many(70000, Point{1, 1});
  path big{int32_t(many.size()), 0, many.data(), nullptr};
  for (int which = 0; which < 2; which++) {
    ASSERT_EQ(SEinit(file.c_str()), 0);
    if (which == 0) kv_se_pline(nullptr, 1, nullptr, &big, nullptr, nullptr);
    else kv_se_pline(nullptr, 70000, nullptr, &big, nullptr, nullptr);
    // The drawing call's own result is not looked at: the failure is remembered by the stream and
    // reported when it is closed.
    EXPECT_GT(SEterm(), 10252);
    EXPECT_EQ(fileSize(file), -1);  // deleted, as after a short write
  }
  // The next stream starts clean.
  ASSERT_EQ(SEinit(file.c_str()), 0);
  EXPECT_EQ(SEterm(), 0);
  EXPECT_EQ(fileSize(file), 40);
  EXPECT_GT(SEinit("/nonexistent-folder/x.se"), 10252);
}

// A text without characters writes no record (its bullet alone would be drawn); no
// text at all is refused.
TEST_F(SeFixture, TextWithoutCharactersWritesNoRecord) {
  ASSERT_EQ(SEinit(file.c_str()), 0);
  Kvtext empty{};
  const int32_t clip[4] = {1, 2, 3, 4};
  // These results run opposite to those of SEinit and SEterm: 0 is the refusal and 1 the success.
  EXPECT_EQ(seText(nullptr, clip, 0), 0);
  EXPECT_EQ(seText(&empty, clip, 0), 1);
  SeReader r = finish();
  r.streamEnd();
}
