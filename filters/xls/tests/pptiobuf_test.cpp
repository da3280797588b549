// The byte cursor: byte orders, signed and unsigned forms, the peek, doubles from
// their bit patterns, and accesses at and past the end of the block.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "pptiobuf.h"

namespace {

// Appends byte by byte, so zero bytes are kept and do not end the string.
std::string bytes(std::initializer_list<int> v) {
  std::string s;
  for (int b : v) s.push_back(static_cast<char>(b));
  return s;
}

// Reads the same bytes in each order and width. 01 80 is 0x8001, 32769 unsigned and 32769 - 65536
// = -32767 signed.
TEST(PptIobuf, IntegersInBothOrders) {
  std::string b = bytes({0x78, 0x56, 0x34, 0x12});
  ppt_iobuf in(b.data(), 4);
  EXPECT_EQ(in.read_uint4(), 0x12345678u);
  in.init_reader(0, 0);
  EXPECT_EQ(in.read_uint4(), 0x78563412u);
  EXPECT_EQ(in.index, 4);

  std::string s = bytes({0x01, 0x80});
  ppt_iobuf two(s.data(), 2);
  // Peeking twice shows that the first call did not move the cursor.
  EXPECT_EQ(two.read_uint2_and_rewind(), 32769);
  EXPECT_EQ(two.read_uint2_and_rewind(), 32769);
  EXPECT_EQ(two.index, 0);
  EXPECT_EQ(two.read_sint2(), -32767);
  EXPECT_EQ(two.index, 2);

  // 0xC1 tells the byte forms apart: read_char drops the top bit, while the other two return all
  // eight.
  std::string c = bytes({0xC1});
  ppt_iobuf one(c.data(), 1);
  EXPECT_EQ(one.read_char(), 0x41);
  one.init_reader(1, 0);
  EXPECT_EQ(one.read_ubyte(), 193);
  one.init_reader(1, 0);
  EXPECT_EQ(one.read_bool(), 193);
}

// With the default little-endian mode, a non-zero flag reads 12 34 as 0x1234. The last check makes
// sure that the swap did not stick in mode.
TEST(PptIobuf, OppositeOrderShort) {
  std::string b = bytes({0x12, 0x34});
  ppt_iobuf in(b.data(), 2);
  EXPECT_EQ(in.read_sint2(0), 0);
  EXPECT_EQ(in.index, 0);
  EXPECT_EQ(in.read_sint2(1), 0x1234);
  EXPECT_EQ(in.index, 2);
  EXPECT_EQ(in.mode, 1);
}

TEST(PptIobuf, DoublesFromTheirBits) {
  struct Case {
    std::initializer_list<int> bytes;
    double value;
    bool negative;
  };
  const Case cases[] = {
      {{0, 0, 0, 0, 0, 0, 0xF0, 0x3F}, 1.0, false},
      {{0, 0, 0, 0, 0, 0, 0xF0, 0xBF}, -1.0, true},
      {{0, 0, 0, 0, 0, 0, 0xF0, 0x7F}, 0.0, false},  // infinity
      {{0, 0, 0, 0, 0, 0, 0xF8, 0xFF}, 0.0, true},   // not-a-number, sign set
      {{1, 0, 0, 0, 0, 0, 0, 0}, std::ldexp(1.0, -1074), false},
      {{0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xB9, 0x3F}, 0.1, false},
  };
  for (const Case& c : cases) {
    std::string b = bytes(c.bytes);
    ppt_iobuf in(b.data(), 8);
    const double v = in.read_double();
    EXPECT_EQ(v, c.value);
    // Needed beside the equality check, since -0.0 == 0.0 would hide a lost sign in the
    // not-a-number case.
    EXPECT_EQ(std::signbit(v), c.negative);
    EXPECT_EQ(in.index, 8);
  }
}

TEST(PptIobuf, DoublesWrittenInBothOrdersReadBack) {
  char out[8];
  ppt_iobuf w(out, 8);
  w.write_double(2.0);
  EXPECT_EQ(std::string(out, 8), bytes({0, 0, 0, 0, 0, 0, 0, 0x40}));
  w.init_writer(0, 0);
  w.write_double(2.0);
  EXPECT_EQ(std::string(out, 8), bytes({0x40, 0, 0, 0, 0, 0, 0, 0}));
  // The last two values are subnormal, so they take the encoder's and decoder's exponent 0
  // branches; the comparison is exact, not approximate.
  for (double v : {0.1, -123456.789, 1e300, std::ldexp(1.0, -1074), 3e-310}) {
    w.init_writer(1, 0);
    w.write_double(v);
    w.init_reader(1, 0);
    EXPECT_EQ(w.read_double(), v);
  }
}

// The four writes take 2 + 4 + 1 + 1 bytes and fill the block exactly. The two 0xC1 bytes end up
// different because write_char masks to seven bits.
TEST(PptIobuf, WritesMirrorReads) {
  char out[8] = {};
  ppt_iobuf w(out, 8);
  w.write_uint2(0x8001);
  w.write_sint4(-2);
  const unsigned char b = 0xC1;
  w.write_ubyte(&b);
  w.write_char(char(0xC1));
  EXPECT_EQ(std::string(out, 8), bytes({0x01, 0x80, 0xFE, 0xFF, 0xFF, 0xFF, 0xC1, 0x41}));
  w.init_writer(0, 0);
  w.write_uint4(0x12345678);
  EXPECT_EQ(std::string(out, 4), bytes({0x12, 0x34, 0x56, 0x78}));
  // Uses the addressed form, so index stays at 4 where write_uint4 left it, and the length follows
  // the big-endian mode set above.
  w.msg_len(out + 4, 7);
  EXPECT_EQ(w.index, 4);
  EXPECT_EQ(std::string(out + 4, 4), bytes({0, 0, 0, 7}));
}

// Nothing outside the block is read or written: a short read is 0 and the cursor
// stays, so the caller sees where the body ran out.
TEST(PptIobuf, AccessesPastTheEnd) {
  std::string b = bytes({1, 2, 3, 0x55});
  ppt_iobuf in(b.data(), 3);  // the fourth byte is not the block's
  // One byte is left, too few for the next three reads but enough for the single byte read after
  // them.
  in.index = 2;
  EXPECT_EQ(in.read_uint2(), 0);
  EXPECT_EQ(in.read_uint4(), 0u);
  EXPECT_EQ(in.read_double(), 0.0);
  EXPECT_EQ(in.index, 2);
  EXPECT_EQ(in.read_ubyte(), 3);
  EXPECT_EQ(in.read_ubyte(), 0);
  EXPECT_EQ(in.index, 3);
  // The nines show that a failed block read overwrites its output with zeros: two bytes remain at
  // index 1 and four are asked for.
  char out[4] = {9, 9, 9, 9};
  in.init_reader(1, 1);
  in.read_ubytes(4, out);
  EXPECT_EQ(std::string(out, 4), std::string(4, '\0'));
  EXPECT_EQ(in.index, 1);
  in.index = -1;
  EXPECT_EQ(in.read_ubyte(), 0);
  in.index = 2;
  in.write_uint2(0xFFFF);
  // Compares the fourth byte as well, which a two-byte write at index 2 would have reached.
  EXPECT_EQ(b, bytes({1, 2, 3, 0x55}));
  uint32_t v = 7;
  // An addressed read has its own check: offset 1 plus 4 bytes exceeds the size of 3, so the 7 is
  // replaced by 0.
  in.read_uint4(b.data() + 1, &v);
  EXPECT_EQ(v, 0u);
  ppt_iobuf empty(nullptr, 0);
  EXPECT_EQ(empty.read_uint4(), 0u);
}

// The block belongs to the string, which must still be intact after the cursor object has gone out
// of scope.
TEST(PptIobuf, DestroyingLeavesTheBlock) {
  std::string b = bytes({5, 6});
  { ppt_iobuf in(b.data(), 2); in.read_uint2(); }
  EXPECT_EQ(b, bytes({5, 6}));
}

}  // namespace
