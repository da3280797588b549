// The bounded byte reader: signed and addressed reads (single fields and blocks),
// and that no read passes the data's end or a record's limit (a failed check throws
// and moves nothing).
#include "kvbytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

namespace {

const uint8_t kBytes[] = {0xFE, 0xFF, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12};

TEST(KvByteReader, SignedSixteenBitValues) {
  KvByteReader r(kBytes, sizeof kBytes);
  EXPECT_EQ(-2, r.sle16());
  EXPECT_EQ(0x1234, r.sle16());
  EXPECT_EQ(4u, r.tell());
}

TEST(KvByteReader, AddressedReadsLeaveTheCursor) {
  KvByteReader r(kBytes, sizeof kBytes);
  r.skip(1);
  EXPECT_EQ(0x34u, r.u8At(2));
  EXPECT_EQ(0x1234u, r.le16At(2));
  EXPECT_EQ(0x12345678u, r.le32At(4));
  EXPECT_EQ(0xFFFEu, r.le16At(0));
  EXPECT_EQ(1u, r.tell());
}

TEST(KvByteReader, AddressedReadsStopAtTheEndAndTheLimit) {
  KvByteReader r(kBytes, sizeof kBytes);
  EXPECT_THROW(r.le32At(5), KvByteError);
  EXPECT_THROW(r.le16At(7), KvByteError);
  EXPECT_THROW(r.u8At(8), KvByteError);
  // A position so large that adding the width would wrap.
  EXPECT_THROW(r.le32At(SIZE_MAX - 1), KvByteError);
  r.pushLimit(4);
  EXPECT_EQ(0x1234u, r.le16At(2));
  EXPECT_THROW(r.le16At(3), KvByteError);
  EXPECT_THROW(r.le32At(4), KvByteError);
  r.popLimit();
  EXPECT_EQ(0x12345678u, r.le32At(4));
}

TEST(KvByteReader, DefaultedReadsGiveTheFallbackPastTheLimit) {
  KvByteReader r(kBytes, sizeof kBytes);
  EXPECT_EQ(0x1234u, r.le16AtOr(2, 7));
  EXPECT_EQ(0x12345678u, r.le32AtOr(4, 7));
  EXPECT_EQ(7u, r.le32AtOr(5, 7));
  EXPECT_EQ(7u, r.le16AtOr(7, 7));
  EXPECT_EQ(7u, r.u8AtOr(8, 7));
  EXPECT_EQ(7u, r.le32AtOr(SIZE_MAX - 1, 7));
  r.pushLimit(3);
  EXPECT_EQ(0x34u, r.u8AtOr(2, 7));
  EXPECT_EQ(7u, r.le16AtOr(2, 7));
}

// Over the bytes reversed, each big-endian value at a position is the little-endian
// one that ends at its mirror; past the end or the limit a read throws, or gives
// the fallback.
TEST(KvByteReader, BigEndianAddressedReads) {
  const size_t n = sizeof kBytes;
  uint8_t reversed[n];
  std::reverse_copy(kBytes, kBytes + n, reversed);
  KvByteReader le(kBytes, n), be(reversed, n);
  be.skip(3);
  for (size_t pos = 0; pos <= n; pos++) {
    SCOPED_TRACE(pos);
    if (pos + 2 <= n) EXPECT_EQ(be.be16At(pos), le.le16At(n - pos - 2));
    else EXPECT_THROW(be.be16At(pos), KvByteError);
    if (pos + 4 <= n) EXPECT_EQ(be.be32AtOr(pos, 7), le.le32At(n - pos - 4));
    else EXPECT_EQ(be.be32AtOr(pos, 7), 7u);
  }
  EXPECT_EQ(0xFEFFu, KvByteReader(kBytes, n).be16At(0));
  EXPECT_EQ(3u, be.tell());
  EXPECT_THROW(be.be32At(SIZE_MAX - 1), KvByteError);
  EXPECT_EQ(7u, be.be16AtOr(SIZE_MAX - 1, 7));
  be.pushLimit(3);
  EXPECT_EQ(0x1234u, be.be16At(4));
  EXPECT_THROW(be.be32At(4), KvByteError);
  EXPECT_EQ(7u, be.be16AtOr(5, 7));
}

TEST(KvByteReader, BlocksAtAPositionAndWhetherTheyFit) {
  KvByteReader r(kBytes, sizeof kBytes);
  EXPECT_EQ(kBytes + 2, r.bytesAt(2, 6));
  EXPECT_EQ(kBytes + 8, r.bytesAt(8, 0));
  EXPECT_THROW(r.bytesAt(3, 6), KvByteError);
  EXPECT_THROW(r.bytesAt(9, 0), KvByteError);
  EXPECT_THROW(r.bytesAt(2, SIZE_MAX), KvByteError);
  EXPECT_TRUE(r.fits(2, 6));
  EXPECT_FALSE(r.fits(3, 6));
  EXPECT_FALSE(r.fits(SIZE_MAX, 2));
  r.pushLimit(4);
  EXPECT_TRUE(r.fits(0, 4));
  EXPECT_FALSE(r.fits(2, 3));
  EXPECT_THROW(r.bytesAt(2, 3), KvByteError);
  EXPECT_EQ(0u, r.tell());
}

TEST(KvByteReader, ShortReadsThrowAndDoNotMove) {
  KvByteReader r(kBytes, 3);
  r.skip(2);
  EXPECT_THROW(r.le16(), KvByteError);
  EXPECT_THROW(r.sle16(), KvByteError);
  EXPECT_EQ(2u, r.tell());
  EXPECT_EQ(0x34u, r.u8());
  EXPECT_THROW(r.u8(), KvByteError);
}

}  // namespace
