// The input buffer's ends, refills and seeks; the output buffer's kept reserve;
// side-file names and the number helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>

#include "kit_test_util.h"
#include "vdio.h"
#include "vdreader.h"
#include "vdstream.h"
#include "vif.h"
#include "vifrec.h"

namespace {

Bytes pattern(size_t n) {
  Bytes b(n, 0);
  for (size_t i = 0; i < n; i++) b[i] = uint8_t(1 + i % 251);
  return b;
}

// Every byte GetIn hands out until Done.
Bytes drain() {
  Bytes got;
  while (!Done) {
    int c = GetIn();
    if (Done && c == 26 && (ILast < 0 || IRead > ILast)) break;
    got.push_back(uint8_t(c));
  }
  return got;
}

TEST(InputBuffer, HandsOutEveryByteWhateverTheSize) {
  for (size_t n : {size_t(0), size_t(1), size_t(16127), size_t(16128), size_t(16383), size_t(16384),
                   size_t(16385), size_t(40000)}) {
    SCOPED_TRACE(n);
    Bytes data = pattern(n);
    SourceOf src(data);
    EXPECT_EQ(drain(), data);
    EXPECT_TRUE(Done);
    EXPECT_EQ(GetIn(), 26);
    EXPECT_EQ(vdrl::GetIn(), n ? data.back() : 26);  // the reader build repeats the last byte
  }
}

TEST(InputBuffer, ExactBlockReadsAnEmptySecondBlockBeforeDone) {
  SourceOf src(pattern(16384));
  EXPECT_FALSE(IDone);
  for (int i = 0; i < 16384 - 1; i++) GetIn();
  EXPECT_TRUE(IDone);
  EXPECT_FALSE(Done);
  GetIn();
  EXPECT_TRUE(Done);
}

TEST(InputBuffer, SeekBackInsideAndOutsideTheBuffer) {
  Bytes data = pattern(50000);
  SourceOf src(data);
  for (int i = 0; i < 100; i++) GetIn();
  EXPECT_EQ(Itell(), 100);
  EXPECT_EQ(Iseek(10), 0);
  EXPECT_EQ(GetIn(), data[10]);
  for (int i = 0; i < 40000; i++) GetIn();
  long at = Itell();
  EXPECT_EQ(at, 40011);
  SetInPtr(2);
  EXPECT_EQ(Iseek(5), 0);  // outside the buffer: re-read from the start
  EXPECT_EQ(GetIn(), data[5]);
  EXPECT_EQ(GetInPtr(2), kVdNoPos);
  EXPECT_EQ(Iseek(30000), 0);  // re-read with IWrap bytes of look-behind
  EXPECT_EQ(IRead, IWrap);
  EXPECT_EQ(GetIn(), data[30000]);
  EXPECT_EQ(InBuf[IRead - 1 - IWrap], data[30000 - IWrap]);
  EXPECT_EQ(Iseek(-1), VD_ERR_READ);
}


// A source of pattern(size) read in both builds with a way of reading turned on
// (turn) for the test: check(next, seek) with GetIn and Iseek of the build.
template <class Check>
void readBothBuilds(void (*turn)(bool), Check check, size_t size = 400000) {
  for (bool reader : {false, true}) {
    SCOPED_TRACE(reader);
    SourceOf src(pattern(size));
    turn(true);
    auto next = [reader] { return reader ? vdrl::GetIn() : GetIn(); };
    auto seek = [reader](long at) { return reader ? vdrl::Iseek(at) : Iseek(at); };
    check(next, seek);
    turn(false);
  }
}

// What next hands out until the end of the source (the last byte comes with Done).
template <class Next>
Bytes restOfSource(Next next) {
  Bytes rest;
  while (!Done) {
    int c = next();
    if (Done) break;
    rest.push_back(uint8_t(c));
  }
  return rest;
}

// A reader that jumps between regions of its source, as fromfr5 does between
// its flow, frames, pages and notes: the kept buffers give the same bytes, saved
// positions and refills as reading the file again, more regions than there are
// buffers included, in both builds, with plain blocks and with a program's
// larger ones read straight from the file.
TEST(InputBuffer, KeptBlocksReadAsTheFileDoes) {
  for (long block : {kVdBufSize, kVdInBlockMost}) {
    SCOPED_TRACE(block);
    const bool large = block > kVdBufSize;
    const long spacing = block * 15 / 8, run = block * 9 / 16;
    const Bytes data = pattern(size_t(25 * block));
    VdSetInBlock(block);
    auto keep = large ? +[](bool on) { VdKeepInBlocks(on), VdReadInStraight(on); } : +[](bool on) { VdKeepInBlocks(on); };
    readBothBuilds(
        keep,
        [&](auto next, auto seek) {
          EXPECT_EQ(InBufLen, block);
          long at[12];
          for (int r = 0; r < 12; ++r) at[r] = spacing * r + 17;
          for (int round = 0; round < 3; ++round) {
            for (int r = 0; r < 12; ++r) {
              int region = (r * 5 + round) % 12;  // an order that is not the buffers'
              ASSERT_EQ(seek(at[region]), 0);
              SetInPtr(1);
              // Past the buffer's limit, so that it refills after a jump back.
              for (long i = 0; i < run; ++i) ASSERT_EQ(next(), data[size_t(at[region] + i)]) << region << " " << i;
              long p = GetInPtr(1);
              if (p != kVdNoPos) {
                EXPECT_EQ(InBuf[p], data[size_t(at[region])]);
              }
              at[region] = Itell();
            }
          }
          // Back to a kept block and on to the end of the source.
          ASSERT_EQ(seek(at[11]), 0);
          EXPECT_EQ(restOfSource(next), Bytes(data.begin() + at[11], data.end() - 1));
        },
        data.size());
  }
  VdSetInBlock(kVdBufSize);
}

// Blocks read past the stream, at refills and far seeks forward and back, give
// the same bytes as reading through it: a refill after a seek, a read of the
// file's own after one, and the end of the source come from where the block ended.
TEST(InputBuffer, StraightReadsReadAsTheStreamDoes) {
  const Bytes data = pattern(400000);
  readBothBuilds(VdReadInStraight, [&data](auto next, auto seek) {
    for (long at : {0L, 300017L, 40000L, 41000L, 200000L, 5L, 399990L, 150000L}) {
      SCOPED_TRACE(at);
      ASSERT_EQ(seek(at), 0);
      const long n = std::min(40000L, long(data.size()) - at - 1);  // past a refill where the source allows
      for (long i = 0; i < n; ++i) ASSERT_EQ(next(), data[size_t(at + i)]) << i;
    }
    ASSERT_EQ(seek(100000), 0);
    uint8_t after[64];
    ASSERT_EQ(ReadInFile(after, sizeof after), sizeof after);
    const size_t end = size_t(Bcount + ILast + 1);
    EXPECT_EQ(Bytes(after, after + sizeof after), Bytes(&data[end], &data[end + sizeof after]));
    ASSERT_EQ(seek(390000), 0);
    EXPECT_EQ(restOfSource(next), Bytes(data.begin() + 390000, data.end() - 1));
  });
}

// A program's larger block gives every byte, refill, seek and end that the
// plain blocks give, in both builds, read straight or through the stream, with
// kept blocks beside it: sizes about the large block's edges, far seeks back and
// on, and a seek that names its end reading no more than it needs. Set back, the
// next source reads plain blocks again.
TEST(InputBuffer, LargerBlockReadsAsThePlainOnesDo) {
  VdSetInBlock(kVdInBlockMost);
  for (size_t n : {size_t(kVdInBlockMost - 1), size_t(kVdInBlockMost), size_t(kVdInBlockMost + 1), size_t(400000)}) {
    for (bool straight : {false, true}) {
      SCOPED_TRACE(testing::Message() << n << " " << straight);
      const Bytes data = pattern(n);
      SourceOf src(data);
      EXPECT_EQ(InBufLen, kVdInBlockMost);
      VdReadInStraight(straight);
      EXPECT_EQ(drain(), data);
      for (bool reader : {false, true}) {
        auto next = [reader] { return reader ? vdrl::GetIn() : GetIn(); };
        auto seek = [reader](long at) { return reader ? vdrl::Iseek(at) : Iseek(at); };
        VdKeepInBlocks(reader);
        for (long at : {long(n) - 300000, 5L, long(n) / 2, 140000L, long(n) - 20000}) {
          if (at < 0 || at >= long(n)) continue;
          Done = 0;
          ASSERT_EQ(seek(at), 0);
          const long count = std::min(long(n) - at - 1, 2 * kVdInBlockMost);
          for (long i = 0; i < count; ++i) ASSERT_EQ(next(), data[size_t(at + i)]) << at << " " << i;
        }
        VdKeepInBlocks(false);
      }
      Done = 0;
      ASSERT_EQ(Iseek(long(n) - 10), 0);
      ASSERT_EQ(IseekFor(5000, 6000), 0);
      if (straight && n > size_t(2 * kVdInBlockMost)) {
        EXPECT_LT(ILast + 1, kVdBufSize);
      }
      EXPECT_EQ(restOfSource([] { return GetIn(); }), Bytes(data.begin() + 5000, data.end() - 1));
      VdReadInStraight(false);
    }
  }
  VdSetInBlock(kVdBufSize);
  SourceOf plain(pattern(200000));
  EXPECT_EQ(InBufLen, kVdBufSize);
  EXPECT_EQ(ILast + 1, kVdBufSize);
}

// A source read in mapped windows gives the bytes, saved positions, refills and
// end that reading the file gives, in both builds: sizes about a window's edge
// and its tail's,
// read through from the start across every window's edge, then far seeks on and
// back across windows (into kept ones and given up ones) each read past a
// refill. The next source reads its own blocks into the buffer's memory again.
TEST(InputBuffer, WindowedSourceReadsAsTheFileDoes) {
  constexpr long w = kVdInWindow;
  auto windows = +[](bool on) { VdReadInStraight(on), VdMapInWindows(on), VdKeepInBlocks(on); };
  VdSetInBlock(kVdInBlockMost);
  constexpr long tail = kVdInWindowTail;
  for (long n : {w - 1, w, w + 1, w + tail, w + tail + 1, 3 * w + 4097}) {
    SCOPED_TRACE(n);
    const Bytes data = pattern(size_t(n));
    readBothBuilds(
        windows,
        [&](auto next, auto seek) {
          EXPECT_EQ(restOfSource(next), Bytes(data.begin(), data.end() - 1));
          Done = 0;
          ASSERT_EQ(seek(n / 2), 0);
          EXPECT_GT(InBufLen, kVdInBlockMost);
          for (long at : {w - 1, 2 * w + 5, w / 3, 3 * w - 2000, 5L, w - 4096, n / 2, 2 * w - 1, w + tail - 1, 9000L}) {
            if (at >= n) continue;
            SCOPED_TRACE(at);
            ASSERT_EQ(seek(at), 0);
            SetInPtr(1);
            const long count = std::min(n - at - 1, w + 3000);
            for (long i = 0; i < count; ++i) ASSERT_EQ(next(), data[size_t(at + i)]) << i;
            if (const long p = GetInPtr(1); p != kVdNoPos) {
              EXPECT_EQ(InBuf[p], data[size_t(at)]);
            }
          }
          ASSERT_EQ(seek(n - 3000), 0);
          EXPECT_EQ(restOfSource(next), Bytes(data.begin() + n - 3000, data.end() - 1));
        },
        size_t(n));
  }
  VdSetInBlock(kVdBufSize);
  const Bytes other = pattern(300000);
  SourceOf plain(Bytes(other.rbegin(), other.rend()));
  EXPECT_EQ(InBufLen, kVdBufSize);
  EXPECT_EQ(drain(), Bytes(other.rbegin(), other.rend()));
}

// A seek that names where the reader stops reads a block of no more than those
// bytes and the wrap reserve, yet its last byte is not the source's end:
// reading on past the named end refills and goes through to the source's true
// end, which a block asked for past it still finds (the last byte with Done).
TEST(InputBuffer, SeekForAFewBytesReadsOnPastThem) {
  const Bytes data = pattern(400000);
  SourceOf src(data);
  VdReadInStraight(true);
  for (long at : {200000L, 5L, 99000L}) {
    SCOPED_TRACE(at);
    ASSERT_EQ(IseekFor(at, at + 1500), 0);
    EXPECT_LT(ILast + 1, kVdBufSize);
    EXPECT_EQ(IDone, 0);
    EXPECT_GE(Bcount + ILimit, at + 1500);
    for (long i = 0; i < 40000; ++i) ASSERT_EQ(GetIn(), data[size_t(at + i)]) << i;
    EXPECT_EQ(Done, 0);
  }
  ASSERT_EQ(IseekFor(399000, 399500), 0);
  EXPECT_EQ(restOfSource([] { return GetIn(); }), Bytes(data.begin() + 399000, data.end() - 1));
  Done = 0;
  ASSERT_EQ(IseekFor(398000, 398010), 0);  // the short block reaches the source's end
  EXPECT_EQ(IDone, 1);
  EXPECT_EQ(Bcount + ILast + 1, long(data.size()));
  VdReadInStraight(false);
}

// A copy of bytes the buffer held comes back in place of a read of them: a
// copy altered behind the buffer's back shows that its bytes, not the file's,
// are handed out, then reading on past them refills from the file, and a seek
// back inside them stays in them. No copy is made of bytes that end the source
// or left the buffer, nor of a source read through its stream; a seek with a
// copy there, or with none, reads the file.
TEST(InputBuffer, SeekForACopyTakesItsBytesInsteadOfTheFiles) {
  VdSetInBlock(kVdInBlockMost);
  const Bytes data = pattern(400000);
  SourceOf src(data, 1024);
  VdReadInStraight(true);
  Bytes copy(3000, 0);
  EXPECT_FALSE(VdCopyHeld(kVdInBlockMost - 100, 3000, copy.data()));  // past the block
  ASSERT_TRUE(VdCopyHeld(60000, 3000, copy.data()));
  EXPECT_EQ(copy, Bytes(data.begin() + 60000, data.begin() + 63000));
  copy[10] ^= 0xFF;
  copy[2999] ^= 0xFF;
  ASSERT_EQ(Iseek(300000), 0);
  ASSERT_EQ(IseekFor(60005, 63000, copy.data(), 60000, 3000), 0);
  EXPECT_EQ(Itell(), 60005);
  Bytes expect(copy.begin() + 5, copy.end());
  expect.insert(expect.end(), data.begin() + 63000, data.begin() + 300000);
  Bytes got;
  for (size_t i = 0; i < expect.size(); ++i) got.push_back(uint8_t(GetIn()));
  EXPECT_EQ(got, expect);
  EXPECT_EQ(Done, 0);
  ASSERT_EQ(IseekFor(60000, 63000, copy.data(), 60000, 3000), 0);
  ASSERT_EQ(Iseek(60010), 0);
  EXPECT_EQ(GetIn(), copy[10]);
  ASSERT_EQ(Iseek(61000), 0);
  EXPECT_EQ(restOfSource([] { return GetIn(); }),
            [&] {
              Bytes b(copy.begin() + 1000, copy.end());
              b.insert(b.end(), data.begin() + 63000, data.end() - 1);
              return b;
            }());
  // The source's last block: bytes up to its end are not copied.
  EXPECT_FALSE(VdCopyHeld(long(data.size()) - 3000, 3000, copy.data()));
  EXPECT_TRUE(VdCopyHeld(long(data.size()) - 3000, 2999, copy.data()));
  Done = 0;
  ASSERT_EQ(IseekFor(1000, 1500, nullptr, 1000, 0), 0);
  EXPECT_EQ(GetIn(), data[1000]);
  VdReadInStraight(false);
  EXPECT_FALSE(VdCopyHeld(1000, 100, copy.data()));
  copy.assign(100, 0);
  ASSERT_EQ(IseekFor(200000, 200100, copy.data(), 200000, 100), 0);
  EXPECT_EQ(GetIn(), data[200000]);
  VdSetInBlock(kVdBufSize);
}

// A conversion can end inside a Unicode run (its source cut off there); the next
// source opened in the same process starts outside any run, so its own records
// read as records and a run in it reads its own characters.
TEST(InputBuffer, ANewSourceStartsOutsideAUnicodeRun) {
  VdUnicodeIn = 1;  // as a writer's look-ahead leaves it when its source ends inside a run
  SourceOf next(Bytes{'B', 0x00, PARSTART, 1, 0});
  EXPECT_EQ(VdReadUnicode(), 0);
  EXPECT_EQ(GetIn(), 'B');
  EXPECT_EQ(GetIn(), 0);
  EXPECT_TRUE(VdReadRecord());
  EXPECT_EQ(ErrType, 0);
}

// A source mapped whole gives the bytes, seeks, saved positions and end that
// its blocks give, in both builds; given up midway, or by a seek past its end,
// the blocks read on from the same place.
TEST(InputBuffer, MappedSourceReadsAsItsBlocksDo) {
  const Bytes data = pattern(400000);
  readBothBuilds(VdMapIn, [&data](auto next, auto seek) {
    ASSERT_EQ(InBufLen, long(data.size()));
    for (long at : {300017L, 40000L, 5L, 399990L, 150000L}) {
      SCOPED_TRACE(at);
      ASSERT_EQ(seek(at), 0);
      const long n = std::min(40000L, long(data.size()) - at - 1);
      for (long i = 0; i < n; ++i) ASSERT_EQ(next(), data[size_t(at + i)]) << i;
    }
    EXPECT_EQ(restOfSource(next), Bytes(data.begin() + 190000, data.end() - 1));
    Done = 0;
    ASSERT_EQ(seek(100000), 0);
    SetInPtr(1);
    for (int i = 0; i < 50; ++i) next();
    VdMapIn(false);
    EXPECT_EQ(InBufLen, kVdBufSize);
    EXPECT_EQ(Itell(), 100050);
    ASSERT_NE(GetInPtr(1), kVdNoPos);
    EXPECT_EQ(InBuf[GetInPtr(1)], data[100000]);
    EXPECT_EQ(restOfSource(next), Bytes(data.begin() + 100050, data.end() - 1));
    Done = 0;
    VdMapIn(true);
    ASSERT_EQ(InBufLen, long(data.size()));
    ASSERT_EQ(seek(long(data.size()) + 10), 0);
    EXPECT_EQ(InBufLen, kVdBufSize);
    ASSERT_EQ(seek(7), 0);
    EXPECT_EQ(next(), data[7]);
  });
}

TEST(InputBuffer, StandardInputIsBufferedToo) {
  ScratchDir d;
  std::string name = d.file("in");
  writeFile(name, "hello");
  ASSERT_TRUE(freopen(name.c_str(), "r", stdin));
  ErrType = 0;
  InFileName = nullptr;
  InitIn();
  InitInBuf(256);
  Bytes got = drain();
  EXPECT_EQ(std::string(got.begin(), got.end()), "hello");
}

// A file handed over on standard input is read from where it stands, also when
// straight reads or a mapping are asked for: they would count from the file's
// start.
TEST(InputBuffer, StandardInputOpenInsideAFileReadsOnFromThere) {
  ScratchDir d;
  const std::string name = d.file("in");
  const Bytes data = pattern(60000);
  writeFile(name, std::string(data.begin(), data.end()));
  ASSERT_TRUE(freopen(name.c_str(), "r", stdin));
  ASSERT_EQ(fseek(stdin, 100, SEEK_SET), 0);
  ErrType = 0;
  InFileName = nullptr;
  InitIn();
  InitInBuf(256);
  VdReadInStraight(true);
  VdMapIn(true);
  EXPECT_EQ(InBufLen, kVdBufSize);
  EXPECT_EQ(drain(), Bytes(data.begin() + 100, data.end()));  // past refills
  VdReadInStraight(false);
}

TEST(OutputBuffer, KeepsTheReserveForPatchingAndWritesAllAtTheEnd) {
  TargetOf out;
  InitOutBuf(1024);
  for (int i = 0; i < 20000; i++) PutOut(i & 0xFF);
  EXPECT_EQ(OWrite, 20000 - (kVdBufSize - 2048));  // one flush at the limit kept 1024 bytes
  SetOutPtr(1);
  PutOut(0xAA);
  OutBuf[GetOutPtr(1)] = 0x55;  // patch a byte still in the buffer
  Bytes got = out.take();
  ASSERT_EQ(got.size(), 20001u);
  EXPECT_EQ(got[20000], 0x55);
  EXPECT_EQ(got[19999], 19999 & 0xFF);
}

// Bytes the buffer has flushed may still wait for the target's file: whatever
// else writes to the target (the file's own writes, a copy from a file, a block
// from memory) comes after them, and the stream knows where the file ends.
TEST(OutputBuffer, FlushedBytesKeepTheirPlaceBeforeOtherWritesToTheTarget) {
  ScratchDir d;
  std::string copied = d.file("copied");
  writeFile(copied, std::string(70000, 'c'));
  Bytes want;
  auto put = [&](size_t n, int salt) {
    for (size_t i = 0; i < n; i++) {
      PutOut(int((i * 7 + salt) & 0xFF));
      want.push_back(uint8_t((i * 7 + salt) & 0xFF));
    }
  };
  TargetOf out;
  put(200000, 1);
  // The file's own writes pass the bytes the buffer still holds; a seek of the
  // writer's own comes after them as well.
  auto direct = [&](const char* text) {
    WriteOutFile(text, strlen(text));
    want.insert(want.end() - OWrite, text, text + strlen(text));
    EXPECT_EQ(ftello(OutFile), off_t(want.size()) - OWrite);
  };
  direct("direct");
  ASSERT_EQ(fseeko(OutFile, 0, SEEK_END), 0);
  put(200000, 2);
  direct("again");
  ASSERT_EQ(fseeko(OutFile, 0, SEEK_CUR), 0);
  direct("and again");
  int fd = open(copied.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(CopyToOutFile(fd, 0, -1), 70000);
  close(fd);
  want.insert(want.end(), 70000, 'c');
  put(100000, 3);
  const Bytes block = pattern(300000);
  PutOutBlock(block.data(), block.size());
  want.insert(want.end(), block.begin(), block.end());
  direct("after the block");
  put(150000, 4);
  EXPECT_EQ(out.take(), want);
  EXPECT_EQ(ErrType, 0);
}

// A work file written straight between two stretches of the target: the bytes
// that waited for the target before it reach the target, none of the work file's
// do, and the work file's stream knows its end (its own writes land there).
TEST(OutputBuffer, AStraightWorkFileTakesOnlyItsOwnBytes) {
  ScratchDir d;
  snprintf(VdTempDir, sizeof VdTempDir, "%s", d.path.c_str());
  char name[kVdPathMax];
  FILE* work = CreateTempFile(name);
  ASSERT_TRUE(work);
  Bytes target, body;
  auto put = [](Bytes& to, size_t n, int salt) {
    for (size_t i = 0; i < n; i++) {
      PutOut(int((i * 13 + salt) & 0xFF));
      to.push_back(uint8_t((i * 13 + salt) & 0xFF));
    }
  };
  auto flush = [] {
    int done = Done;
    Done = 1;
    WriteOutBuf();
    Done = done;
  };
  TargetOf out;
  put(target, 70000, 1);  // flushed, waiting for the target
  flush();
  FILE* targetFile = OutFile;
  OutFile = work;
  VdWriteStraight(work);
  put(body, 400000, 2);
  WriteOutFile("direct", 6);
  body.insert(body.end() - OWrite, {'d', 'i', 'r', 'e', 'c', 't'});
  put(body, 100000, 3);
  flush();
  VdWriteStraight(nullptr);
  OutFile = targetFile;
  ASSERT_EQ(fflush(work), 0);
  EXPECT_EQ(ftell(work), long(body.size()));
  ASSERT_GE(fputs("end", work), 0);
  body.insert(body.end(), {'e', 'n', 'd'});
  put(target, 50000, 4);
  EXPECT_EQ(out.take(), target);
  ASSERT_EQ(fflush(work), 0);
  std::string got = readFile(name);
  EXPECT_EQ(Bytes(got.begin(), got.end()), body);
  DeleteTempFile(work, name);
  VdTempDir[0] = 0;
  EXPECT_EQ(ErrType, 0);
}

// The target's blocks are set aside ahead of its writes; those the output did not
// fill are given back at its end, so the file holds no more than its bytes.
TEST(OutputBuffer, BlocksSetAsideAheadAreGivenBack) {
  TargetOf out;
  const size_t n = 3 * 1024 * 1024 + 12345;
  for (size_t i = 0; i < n; i++) PutOut(int(i % 253));
  Bytes got = out.take();
  ASSERT_EQ(got.size(), n);
  EXPECT_EQ(got[n - 1], (n - 1) % 253);
  struct stat st;
  ASSERT_EQ(stat(out.name.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, off_t(n));
  EXPECT_LE(off_t(st.st_blocks) * 512, off_t(n) + 65536);
}

// Bytes of the target replaced by more, fewer or as many: what follows them
// (more than two of the move's blocks, some still in the output buffer) moves
// whole, and the output goes on at the new end. A cut gives the blocks back.
TEST(OutputBuffer, BytesReplacedInTheTargetMoveWhatFollows) {
  const size_t head = 1000, tail = 2 * 1024 * 1024 + 777;
  struct Case {
    size_t old, length;
  } cases[] = {{10, 13}, {15, 10}, {7, 7}, {0, 300000}, {300000, 1}};
  for (const Case& c : cases) {
    TargetOf out;
    EXPECT_TRUE(VdTargetIsOwnFile(OutFile));
    EXPECT_FALSE(VdTargetIsOwnFile(stdout));
    Bytes want = pattern(head + c.old + tail);
    for (size_t i = 0; i < head + c.old; ++i) PutOut(want[i]);
    ASSERT_EQ(VdTargetOffset(), (long long)(head + c.old));
    PutOutBytes(want.data() + head + c.old, tail);
    const Bytes by(c.length, uint8_t(0xEE));
    ASSERT_TRUE(VdReplaceInTarget((long long)head, c.old, by.data(), by.size())) << c.old << " " << c.length;
    want.erase(want.begin() + long(head), want.begin() + long(head + c.old));
    want.insert(want.begin() + long(head), by.begin(), by.end());
    EXPECT_EQ(VdTargetOffset(), (long long)want.size());
    for (int i = 0; i < 5000; ++i) PutOut(i & 0x7F), want.push_back(uint8_t(i & 0x7F));
    EXPECT_TRUE(out.take() == want) << c.old << " " << c.length;
    struct stat st;
    ASSERT_EQ(stat(out.name.c_str(), &st), 0);
    EXPECT_LE(off_t(st.st_blocks) * 512, off_t(want.size()) + 65536);
    EXPECT_EQ(ErrType, 0);
  }
}

TEST(OutputBuffer, ATargetThatTakesNoBytesIsError5) {
  ErrType = 0;
  Done = 0;
  OWrite = 0;
  OutFileName = "/dev/full";
  InitOut();
  InitOutBuf(260);
  for (int i = 0; i < 3 << 20; i++) PutOut(i);
  EXPECT_EQ(ErrType, VD_ERR_WRITE);  // before the end: the first blocks already failed
  EndOut();
  EXPECT_EQ(ErrType, VD_ERR_WRITE);
  ErrType = 0;
  OutFileName = nullptr;
}

TEST(OutputBuffer, EmptyTargetIsDeleted) {
  TargetOf out;
  std::string name = out.name;
  out.take();
  EXPECT_FALSE(std::filesystem::exists(name));
}

TEST(OutputBuffer, BytesBufferedBeforeARedirectionReachTheTarget) {
  ScratchDir d;
  std::string sideName = d.file("side");
  FILE* side = fopen(sideName.c_str(), "w+");
  ASSERT_TRUE(side);
  Bytes got;
  {
    TargetOf out;
    PutOut('a');
    PutOut('b');
    ASSERT_EQ(SendOutputTo(1, side), 0);
    PutOut('c');
    got = out.take();  // ends with the redirection still on
  }
  SendOutputTo(0, nullptr);
  fclose(side);
  EXPECT_EQ(got, B({'a', 'b'}));
  EXPECT_EQ(readFile(sideName), "c");
}

// The inline writers tell the buffer's room from one limit that a redirection
// and its end move: each kind of write follows both.
TEST(OutputBuffer, InlineWritersFollowARedirectionAndItsEnd) {
  ScratchDir d;
  std::string sideName = d.file("side");
  FILE* side = fopen(sideName.c_str(), "w+");
  ASSERT_TRUE(side);
  auto eachWriter = [](char c) {
    PutOut(c);
    PutOutBytes("xy", 2);
    PutBControl(FONTATTR, 2);
    vdrl::PutIControl(LNEGIND, 0x0102);
    VdRecordBlock block(8);
    block.number(TABFILL, '.', 1);
  };
  Bytes got;
  {
    TargetOf out;
    eachWriter('a');
    ASSERT_EQ(SendOutputTo(1, side), 0);
    eachWriter('b');
    SendOutputTo(0, nullptr);
    EXPECT_EQ(SendOutputTo(1, nullptr), -1);  // refused: the buffer stays the output
    eachWriter('c');
    got = out.take();
  }
  fclose(side);
  auto written = [](char c) {
    return B({uint8_t(c), 'x', 'y', 0, FONTATTR, 1, 2, 0, LNEGIND, 2, 2, 1, 0, TABFILL, 1, '.'});
  };
  Bytes both = written('a');
  Bytes after = written('c');
  both.insert(both.end(), after.begin(), after.end());
  EXPECT_EQ(got, both);
  Bytes redirected = written('b');
  EXPECT_EQ(readFile(sideName), std::string(redirected.begin(), redirected.end()));
}

TEST(OutputBuffer, NumbersInByteOrder) {
  TargetOf out;
  VdEndian = 0;
  PutInt(0x1234);
  PutLong(0x01020304);
  VdEndian = 2;
  PutInt(0x1234);
  vdrl::PutInt(0x1234);
  VdEndian = 1;
  VdPutULong(nullptr, 0x0A0B0C0D, 4, 1);
  VdPutUInt(nullptr, 0x0A0B, 2, 0);
  PutDigit(4096);
  PutString(nullptr);
  EXPECT_EQ(out.take(), B({0x34, 0x12, 4, 3, 2, 1, 0x12, 0x34, 0x34, 0x12, 0x0A, 0x0B, 0x0C, 0x0D,
                           0x0B, 0x0A, '4', '0', '9', '6'}));
}

// The direct reading of short decimals gives strtod's value to the bit (the
// sign of zero included); other text goes to strtod itself.
TEST(Numbers, NumberValuesAreStrtods) {
  auto same = [](const std::string& text) {
    double want = strtod(text.c_str(), nullptr), got = VdNumberValue(text.c_str());
    return memcmp(&want, &got, sizeof want) == 0;
  };
  for (const char* text : {"0", "-0", "1.5", ".5", "-.5", "5.", "0.1", "0.3", "2.675", "72.0", "123456789012345",
                           "1234567890123456", "99999999999999.99", "0.000000000000001", "1.2.3", "1-2", "-", ".",
                           "", "--1", "-12.75"})
    EXPECT_TRUE(same(text)) << text;
  unsigned seed = 7;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFF; };
  for (int i = 0; i < 200000; ++i) {
    std::string text = next() % 4 ? "" : "-";
    int digits = 1 + int(next() % 15), point = int(next() % (digits + 1));
    for (int d = 0; d < digits; ++d) {
      if (d == point) text += '.';
      text += char('0' + next() % 10);
    }
    ASSERT_TRUE(same(text)) << text;
  }
}

TEST(Numbers, TextParsersLeaveTheTerminatorUnread) {
  SourceOf src(Bytes((const uint8_t*)"  12 3x 4.5>  -2.25\n  q", 23));
  EXPECT_EQ(GetInteger(), 123);
  EXPECT_EQ(GetIn(), 'x');
  EXPECT_DOUBLE_EQ(GetDouble(), 4.5);
  EXPECT_EQ(GetIn(), '>');
  EXPECT_DOUBLE_EQ(GetDouble(), -2.25);
  SkipWhite();
  EXPECT_EQ(GetIn(), 'q');
}

// The number and white-space readers pass over the bytes the C locale calls
// white space (a space, a tab up to a carriage return) and stop at every other.
TEST(Numbers, WhiteSpaceIsTheCLocalesOwn) {
  std::string text;
  for (int b = 0; b < 256; ++b)
    if (b < '0' || b > '9') text += std::string("1") + char(b) + "2" + char(b) + "q" + char(b) + "r";
  SourceOf src(Bytes(text.begin(), text.end()));
  for (int b = 0; b < 256; ++b) {
    if (b >= '0' && b <= '9') continue;
    SCOPED_TRACE(b);
    if (isspace(b)) {
      ASSERT_EQ(GetInteger(), 12);
      ASSERT_EQ(GetIn(), 'q');
    } else {
      ASSERT_EQ(GetInteger(), 1);
      ASSERT_EQ(GetIn(), b);
      ASSERT_EQ(GetInteger(), 2);
      ASSERT_EQ(GetIn(), b);
      ASSERT_EQ(GetIn(), 'q');
      SkipWhite();
      ASSERT_EQ(GetIn(), b);
    }
    SkipWhite();
    ASSERT_EQ(GetIn(), 'r');
  }
}

// A number whose digits run across the buffer's limit (a refill inside it) or up
// to the end of the source reads as one.
TEST(Numbers, IntegerAcrossARefillOrAtTheEnd) {
  for (size_t lead : {size_t(16120), size_t(16126), size_t(16127), size_t(40000)}) {
    SCOPED_TRACE(lead);
    std::string text = std::string(lead, 'a') + " 9 87654321";
    SourceOf src(Bytes(text.begin(), text.end()));
    while (Itell() < long(lead)) GetIn();
    EXPECT_EQ(GetInteger(), 987654321);
    EXPECT_TRUE(Done);
  }
}

TEST(Paths, DirectoryBaseAndSequencedNames) {
  char buf[kVdPathMax];
  GetPathFileName(buf, "/d/e/doc.out");
  EXPECT_STREQ(buf, "/d/e/");
  GetPathFileName(buf, "vol:doc");
  EXPECT_STREQ(buf, "vol:");
  GetPathFileName(buf, "doc");
  EXPECT_STREQ(buf, "");
  GetBaseFileName(buf, "/d/doc.v1.out", sizeof buf);
  EXPECT_STREQ(buf, "doc");
  struct Case {
    const char* target;
    const char* first;
    const char* second;
  } cases[] = {{"/d/doc.out", "/d/doc001.wpg", "/d/doc002.wpg"}, {"doc.out", "doc001.wpg", "doc002.wpg"}};
  for (const Case& c : cases) {
    OutFileName = c.target;
    EXPECT_EQ(GetSequencedFileName(nullptr, buf, 1), 0);
    EXPECT_EQ(GetSequencedFileName("wpg", buf, 0), 0);
    EXPECT_STREQ(buf, c.first);
    GetSequencedFileName("wpg", buf, 0);
    EXPECT_STREQ(buf, c.second);
    EXPECT_EQ(GetSequencedFileName(nullptr, buf, 2), 2);
    EXPECT_EQ(GetSequencedFileName(nullptr, buf, 0), 1);
  }
  OutFileName = nullptr;
  InFileName = "doc";
  VdGetSourcePath(buf);
  EXPECT_STREQ(buf, "./");
  InFileName = nullptr;
}

TEST(Paths, ExtFileMessages) {
  char text[64];
  GetExtFileMsg(text, sizeof text, 14, "page 1");
  EXPECT_STREQ(text, "TIFF: page 1");
  GetExtFileMsg(text, sizeof text, 40, "page 1");
  EXPECT_STREQ(text, "UNKNOWN FORMAT!");
}

TEST(SideFiles, TempFilesAreUniqueAndDeleted) {
  ScratchDir d;
  snprintf(VdTempDir, sizeof VdTempDir, "%s", d.path.c_str());
  char a[kVdPathMax], b[kVdPathMax];
  FILE* fa = CreateTempFile(a);
  FILE* fb = CreateTempFile(b);
  ASSERT_TRUE(fa && fb);
  EXPECT_STRNE(a, b);
  EXPECT_EQ(strncmp(a, (d.path + "/vdtmp").c_str(), d.path.size() + 6), 0);
  DeleteTempFile(fa, a);
  DeleteTempFile(fb, b);
  EXPECT_FALSE(std::filesystem::exists(a));
  VdTempDir[0] = 0;
}

TEST(SideFiles, DeleteTempFileClosesTheFileEvenWithoutAName) {
  ScratchDir d;
  FILE* f = fopen(d.file("t").c_str(), "w+");
  ASSERT_TRUE(f);
  int fd = fileno(f);
  DeleteTempFile(f, "");
  EXPECT_EQ(fcntl(fd, F_GETFD), -1);
  EXPECT_TRUE(std::filesystem::exists(d.file("t")));
}

// Work files written in small pieces reach their files in large blocks and read
// back whole: more of them open at once than buffers are lent, closed in another
// order, and one closed by fclose behind the framework's back, whose stream's
// address later files take.
TEST(SideFiles, WorkFilesKeepEveryByteThroughTheirBuffers) {
  ScratchDir d;
  snprintf(VdTempDir, sizeof VdTempDir, "%s", d.path.c_str());
  constexpr int kFiles = 20;
  char names[kFiles][kVdPathMax];
  FILE* files[kFiles];
  for (int i = 0; i < kFiles; ++i) ASSERT_TRUE(files[i] = CreateTempFile(names[i]));
  std::string want[kFiles];
  for (int piece = 0; piece < 60000; ++piece)
    for (int i = 0; i < kFiles; ++i) {
      std::string bytes = std::to_string(piece * kFiles + i) + (piece % 7 ? "," : "\n");
      ASSERT_EQ(fwrite(bytes.data(), 1, bytes.size(), files[i]), bytes.size());
      want[i] += bytes;
    }
  struct stat st;
  ASSERT_EQ(fstat(fileno(files[0]), &st), 0);
  EXPECT_GT(st.st_size, 0);  // whole blocks of the lent buffer written so far
  EXPECT_EQ(st.st_size % (1 << 18), 0);
  EXPECT_LT(st.st_size, long(want[0].size()));
  for (int i = kFiles; i-- > 0;) {
    ASSERT_EQ(fflush(files[i]), 0);
    EXPECT_EQ(readFile(names[i]), want[i]) << i;
    if (i == 3) {
      fclose(files[i]);  // its buffer stays lent until the address comes back
      remove(names[i]);
    } else {
      DeleteTempFile(files[i], names[i]);
    }
  }
  for (int round = 0; round < 40; ++round) {
    char name[kVdPathMax];
    FILE* f = CreateTempFile(name);
    ASSERT_TRUE(f);
    std::string bytes(300000, char('a' + round % 26));
    ASSERT_EQ(fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    ASSERT_EQ(fflush(f), 0);
    EXPECT_EQ(readFile(name), bytes);
    DeleteTempFile(f, name);
  }
  VdTempDir[0] = 0;
}

TEST(SideFiles, FileOpenFallsBackToTheSourceDirectory) {
  ScratchDir d;
  writeFile(d.file("pic.tif"), "x");
  std::string src = d.file("doc.wp");
  InFileName = src.c_str();
  char name[kVdPathMax] = "C:\\images\\pic.tif";
  FILE* f = VdFileOpen(name, "r");
  ASSERT_TRUE(f);
  fclose(f);
  EXPECT_EQ(std::string(name), d.file("pic.tif"));
  char missing[kVdPathMax] = "nothere.tif";
  EXPECT_EQ(VdFileOpen(missing, "r"), nullptr);
  InFileName = nullptr;
}

TEST(Realloc, GrowsZeroFilled) {
  uint8_t flags = 0;
  FILE* spill = nullptr;
  uint8_t* p = VdReallocU8(nullptr, 0, 4, &flags, &spill);
  ASSERT_TRUE(p);
  memcpy(p, "abcd", 4);
  p = VdReallocU8(p, 4, 8, &flags, &spill);
  ASSERT_TRUE(p);
  EXPECT_EQ(memcmp(p, "abcd\0\0\0\0", 8), 0);
  EXPECT_EQ(flags, 1);
  free(p);
}

// Side files are created new: a name in use is left alone and the next number
// taken; a directory that cannot take one gives none and keeps the counter.
TEST(SideFiles, CreatedNewWithTheNextFreeNumber) {
  ScratchDir d;
  std::string dir = d.path + "/";
  writeFile(d.file("vdimage.1"), "kept");
  int counter = 0;
  char name[kVdPathMax];
  FILE* f = VdCreateSideFile(dir.c_str(), "vdimage", &counter, name, sizeof name);
  ASSERT_NE(f, nullptr);
  fclose(f);
  EXPECT_EQ(counter, 2);
  EXPECT_EQ(std::string(name), dir + "vdimage.2");
  EXPECT_EQ(readFile(d.file("vdimage.1")), "kept");
  // The side files of many earlier runs: the first number none of them has.
  ScratchDir full;
  for (int i = 1; i <= 1500; i++) writeFile(full.file("vdimage." + std::to_string(i)), "earlier");
  VdForgetSideNumbers();
  counter = 0;
  f = VdCreateSideFile((full.path + "/").c_str(), "vdimage", &counter, name, sizeof name);
  ASSERT_NE(f, nullptr);
  fclose(f);
  EXPECT_EQ(counter, 1501);
  counter = 5;
  EXPECT_EQ(VdCreateSideFile((dir + "missing/").c_str(), "vdepsi", &counter, name, sizeof name), nullptr);
  EXPECT_EQ(counter, 5);
  EXPECT_EQ(name[0], 0);
}

}  // namespace
