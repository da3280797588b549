// LZW image data against the Unix compress program: our streams decode with
// compress and gzip, compress's streams decode with ours, and damaged streams fail
// cleanly. Images are made by netpbm's generators.
#include "cvtlzw.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "cvtfixture.h"

namespace {

std::string tempPath(const char* name) { return ::testing::TempDir() + std::to_string(getpid()) + "_lzw_" + name; }

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class LzwTest : public CvtTest {
 protected:
  // Our stream of the bytes, as the document's BIT6 text.
  std::string compressText(const std::string& bytes, int* result = nullptr, int column = 0) {
    writeToMemory();
    std::string copy = bytes;
    const int r = ReadWriteLZW(&ge, st, column, 1, int(copy.size()), reinterpret_cast<uint8_t*>(copy.data()),
                               CvtTextCodec{.encode = mailOutBit6}, 0);
    if (result) *result = r;
    return written();
  }
  // The raw stream bytes carried by BIT6 text.
  std::string textToBytes(const std::string& text) {
    readFrom(text);
    std::string raw;
    for (int c; (c = mailInBit6(&ge, st)) != -1;) raw.push_back(char(c));
    return raw;
  }
  std::string bytesToText(const std::string& raw) {
    writeToMemory();
    st->bitState = 0;
    st->outPending = 0;
    int column = 0;
    for (unsigned char c : raw) {
      column += mailOutBit6(&ge, c, column, st);
      if (column > 64) {
        cputc(&ge, st, '\n');
        column = 0;
      }
    }
    mailOutBit6(&ge, -1, column, st);
    return written();
  }
  // Decodes the stream in the text into a bitmap of the given size.
  int decompressText(const std::string& text, std::string* bitmap, size_t size) {
    bitmap->assign(size, '\0');
    readFrom(text);
    return ReadWriteLZW(&ge, st, 0, 1, int(size), reinterpret_cast<uint8_t*>(bitmap->data()),
                        CvtTextCodec{.decode = mailInBit6}, 1);
  }
};

struct ImageCase {
  const char* name;
  const char* command;  // writes a netpbm image of the size class to stdout
};

// Below 4096 bytes, 47,000 to 69,001 bytes, and over 1,000,000 bytes (block clears).
const ImageCase kImages[] = {
    {"ramp", "pgmramp -diag 60 60"},
    {"text", "pbmtext hello"},
    {"madras", "ppmpat -madras 180 100 2>/dev/null"},
    {"camo", "ppmpat -camo 700 500 2>/dev/null"},
};

TEST_F(LzwTest, OurStreamsDecodeWithCompressAndGzip) {
  for (const ImageCase& c : kImages) {
    SCOPED_TRACE(c.name);
    const std::string image = CommandOutput(c.command);
    ASSERT_GT(image.size(), 100u);
    const std::string raw = textToBytes(compressText(image));
    EXPECT_EQ(uint8_t(raw[2]), 0x90) << "16-bit codes, block mode";
    const std::string path = tempPath(c.name) + ".Z";
    writeFile(path, raw);
    EXPECT_TRUE(CommandOutput("compress -dc < " + path) == image);
    EXPECT_TRUE(CommandOutput("gzip -dc < " + path) == image);
    std::string back;
    EXPECT_EQ(decompressText(compressText(image), &back, image.size()), kLzwOk);
    EXPECT_TRUE(back == image);
  }
}

TEST_F(LzwTest, CompressStreamsDecodeWithOursAndSetTheNextFlags) {
  struct Flags {
    const char* options;
    int flagsByte;
  };
  // Without block mode (-C) and with 9-bit codes this compress writes streams that it
  // cannot read back itself (nor can gzip); those modes are checked from our side.
  const Flags cases[] = {{"-b12", 0x8C}, {"-b16", 0x90}, {"-b10", 0x8A}};
  for (const ImageCase& image : kImages) {
    const std::string bytes = CommandOutput(image.command);
    const std::string path = tempPath(image.name);
    writeFile(path, bytes);
    for (const Flags& f : cases) {
      SCOPED_TRACE(std::string(image.name) + " " + f.options);
      const std::string raw = CommandOutput(std::string("compress -c ") + f.options + " < " + path);
      ASSERT_EQ(uint8_t(raw[2]), f.flagsByte);
      std::string back;
      EXPECT_EQ(decompressText(bytesToText(raw), &back, bytes.size()), kLzwOk);
      EXPECT_TRUE(back == bytes);
      // The next compression writes with the width and mode just read.
      const std::string again = textToBytes(compressText("abcabcabc"));
      EXPECT_EQ(uint8_t(again[2]), f.flagsByte);
    }
  }
}

TEST_F(LzwTest, WithoutBlockModeNoClearCodeIsWritten) {
  // A 12-bit stream without block mode read first ...
  const std::string path = tempPath("noblock");
  writeFile(path, "x");
  std::string first;
  ASSERT_EQ(decompressText(bytesToText(CommandOutput("compress -c -C -b12 < " + path)), &first, 1), kLzwOk);
  // ... then a large, varied input fills the table: with block mode it would clear.
  std::mt19937 rng(7);
  std::string bytes(800000, '\0');
  for (char& c : bytes) c = char('a' + rng() % 4);
  const std::string raw = textToBytes(compressText(bytes));
  EXPECT_EQ(uint8_t(raw[2]), 12);
  writeFile(path, raw);
  EXPECT_TRUE(CommandOutput("compress -dc < " + path) == bytes);
  EXPECT_TRUE(CommandOutput("gzip -dc < " + path) == bytes);
  std::string back;
  EXPECT_EQ(decompressText(bytesToText(raw), &back, bytes.size()), kLzwOk);
  EXPECT_TRUE(back == bytes);
}

TEST_F(LzwTest, OneByteBitmapExpands) {
  int result = -1;
  const std::string text = compressText("A", &result);
  EXPECT_EQ(result, kLzwExpanded);
  EXPECT_EQ(textToBytes(text).size(), 5u) << "three header bytes and one 9-bit code";
  EXPECT_EQ(text.back(), '.');
  EXPECT_NE(text[text.size() - 2], ' ') << "the row end marker never follows a blank";
}

TEST_F(LzwTest, LinesBreakAfterColumn64) {
  std::string bytes(5000, '\0');
  std::mt19937 rng(3);
  for (char& c : bytes) c = char(rng());
  const std::string text = compressText(bytes, nullptr, 60);
  // The first break comes at the encoder call that passes column 64: two or three
  // characters after column 60.
  const size_t first = text.find('\n');
  ASSERT_NE(first, std::string::npos);
  EXPECT_GE(first, 5u);
  EXPECT_LE(first, 6u);
  EXPECT_EQ(text[first + 1], ' ');
  const size_t second = text.find('\n', first + 1);
  EXPECT_GE(second - first - 2, 65u);
  EXPECT_LE(second - first - 2, 66u);
}

TEST_F(LzwTest, BadStreamsFailOrStayInsideTheBitmap) {
  const std::string bitmap = CommandOutput("pgmramp -diag 60 60");
  const std::string good = textToBytes(compressText(bitmap));
  struct Bad {
    const char* name;
    std::string raw;
    bool fails;  // else a short bitmap is enough
  };
  std::string width17 = good;
  width17[2] = char(0x91);
  std::string gzipMagic = good;
  gzipMagic[1] = char(0x8B);
  std::string outOfRange = good.substr(0, 3) + std::string("\x41\xFF\xFF\xFF\xFF\xFF", 6);
  const Bad cases[] = {
      {"width 17", width17, true},
      {"gzip magic", gzipMagic, true},
      {"header only", good.substr(0, 3), true},
      {"two bytes", good.substr(0, 2), true},
      {"empty", "", true},
      {"code above the next free one", outOfRange, true},
      {"cut in the middle", good.substr(0, good.size() / 2), false},
  };
  for (const Bad& b : cases) {
    SCOPED_TRACE(b.name);
    std::string back;
    const int r = decompressText(bytesToText(b.raw), &back, bitmap.size());
    if (b.fails) {
      EXPECT_EQ(r, kLzwFailed);
    }
    EXPECT_EQ(back.size(), bitmap.size());
  }
  // Random streams behind a good header, into a bitmap smaller than they decode to.
  std::mt19937 rng(11);
  for (int i = 0; i < 200; i++) {
    std::string raw = good.substr(0, 3);
    for (int k = 0, n = int(rng() % 3000); k < n; k++) raw.push_back(char(rng()));
    std::string back;
    decompressText(bytesToText(raw), &back, 100);
    EXPECT_EQ(back.size(), 100u);
    EXPECT_EQ(st->lzwPos - reinterpret_cast<uint8_t*>(back.data()) <= 100, true);
  }
}

TEST_F(LzwTest, EmptyBitmapRoundTrips) {
  int result = -1;
  const std::string text = compressText("", &result);
  EXPECT_EQ(result, kLzwOk);
  std::string back;
  EXPECT_EQ(decompressText(text, &back, 0), kLzwOk);
}

TEST_F(LzwTest, ReadingSetsTheLineNumberToZero) {
  const std::string text = compressText("hello hello hello");
  std::string back;
  st->lineNumber = 40;
  ASSERT_EQ(decompressText(text, &back, 17), kLzwOk);
  EXPECT_EQ(st->lineNumber, 0);
  EXPECT_EQ(back, "hello hello hello");
}

}  // namespace
