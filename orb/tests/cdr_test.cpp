/*
 * Checks the CDR stream octet by octet: padding, byte order, macro values, encapsulations, bounds
 * and buffer growth. Writers start at a chosen index and their octets are compared as hex text;
 * readers get either those octets or a hand-written message. Mode 0 is big-endian and mode 1
 * little-endian in both directions, and a reader must start with the writer's order and index, or
 * its padding falls elsewhere. Strings and blocks returned by reads are released with std::free.
 * Running past a message or a fixed buffer raises kvorb_exception.
 */
#include "cdr.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

#include "kvorbexc.h"
#include "orbtesting.h"

TEST(Cdr, StringIsAlignedAndCountsItsZero) {
  TestWriter w;
  // From index 13 the length is padded to 16, so three zero octets come first. The length 4 counts
  // "abc" and its zero, and the text ends at 16 + 4 + 4 = 24.
  w.stream.init_writer(0, 13);
  w.stream.write_string("abc");
  EXPECT_EQ(w.hex(13), "00 00 00 00 00 00 04 61 62 63 00");
  EXPECT_EQ(w.stream.index(), 24u);
}

TEST(Cdr, ShortPadsOctetRunsNever) {
  TestWriter w;
  w.stream.init_writer(0, 1);
  w.stream.write_short(0x0102);
  EXPECT_EQ(w.stream.index(), 4u);
  w.stream.init_writer(0, 1);
  w.stream.write_octets("xy", 2);
  EXPECT_EQ(w.stream.index(), 3u);
}

TEST(Cdr, LittleEndianPrimitives) {
  struct Case {
    void (*write)(cdr&);
    const char* hex;
  };
  const Case cases[] = {
      {[](cdr& s) { s.write_long(0x01020304); }, "04 03 02 01"},
      {[](cdr& s) { s.write_float(1.0f); }, "00 00 80 3F"},
      {[](cdr& s) { s.write_double(1.0); }, "00 00 00 00 00 00 F0 3F"},
      {[](cdr& s) { s.write_ushort(0xA1B2); }, "B2 A1"},
  };
  for (const Case& c : cases) {
    TestWriter w(64, 1);
    c.write(w.stream);
    EXPECT_EQ(w.hex(), c.hex);
  }
}

TEST(Cdr, NumbersRoundTripInBothOrders) {
  for (int mode : {0, 1}) {
    TestWriter w(64, mode);
    w.stream.write_char('q');
    w.stream.write_double(2.0);
    w.stream.write_float(4.0f);
    w.stream.write_double(-3.5);
    w.stream.write_long(-7);
    w.stream.write_ulong(0xFFFFFFF0u);
    w.stream.write_short(-2);
    // The reader must pad just as the writer did: the char ends at 1, the first double moves to 8,
    // the float ends at 20 and the second double moves to 24.
    cdr r(w.bytes.data(), w.stream.index());
    r.init_reader(mode, 0);
    EXPECT_EQ(r.read_char(), 'q');
    EXPECT_EQ(r.read_double(), 2.0);
    EXPECT_EQ(r.read_float(), 4.0f);
    EXPECT_EQ(r.read_double(), -3.5);
    EXPECT_EQ(r.read_long(), -7);
    EXPECT_EQ(r.read_ulong(), 0xFFFFFFF0u);
    EXPECT_EQ(r.read_short(), -2);
  }
}

TEST(Cdr, MacroValuesEncodeAndDecode) {
  TestWriter w;
  KelData minusOne = KvMakeIntData(-1);
  KelData e = KvMakeStrData(-1, "\xE9t\xE9");
  KelData big = KvMakeFloatData(4000000000.0);
  w.stream.encode(minusOne, CDR_BOOLEAN);
  w.stream.encode(e, CDR_CHAR);
  w.stream.encode(big, CDR_ULONG);
  // The boolean -1 goes out as 01. Only the text's first octet is written, E9 arriving as 69, and
  // two octets of padding bring the unsigned long to index 4.
  EXPECT_EQ(w.hex(), "01 69 00 00 EE 6B 28 00");
  cdr r(w.bytes.data(), w.stream.index());
  r.init_reader(0, 0);
  KelData b = r.decode(CDR_BOOLEAN);
  KelData c = r.decode(CDR_CHAR);
  KelData u = r.decode(CDR_ULONG);
  EXPECT_EQ(KvIntFromDataPtr(b), 1);
  EXPECT_STREQ(KvStrPtrFromDataPtr(c), "i");
  // An unsigned long keeps its unsigned value.
  EXPECT_EQ(KvFloatFromDataPtr(u), 4000000000.0);
  for (KelData d : {minusOne, e, big, b, c, u}) KvFreeData(d);
}

TEST(Cdr, OctetRunOfMinusOneTakesTheRest) {
  std::vector<char> bytes(30, 7);
  cdr r(bytes.data(), 30);
  r.init_reader(0, 10);
  uint32_t count = 0;
  unsigned char* block = r.read_octets(-1, &count);
  EXPECT_EQ(count, 20u);
  EXPECT_EQ(block[19], 7);
  std::free(block);
}

TEST(Cdr, EncapsulationHasItsOwnOrderAndAlignment) {
  TestWriter w;
  w.stream.write_octet(9);  // an absolute index that is not the encapsulation's alignment
  w.stream.write_encapsulation(IIOP_BIG_ENDIAN, 1);
  w.stream.write_long(5);
  w.stream.write_encapsulation(IIOP_BIG_ENDIAN, 0);
  w.stream.write_long(6);
  // The length 8 covers the order octet, its three octets of padding and the long 5. It can be
  // known only when the closing call is made, yet it stands at index 4, before them. The 6 lies
  // outside it.
  EXPECT_EQ(w.hex(), "09 00 00 00 00 00 00 08 00 00 00 00 00 00 00 05 00 00 00 06");

  // Byte order 1 inside a big-endian message, and the item after it big-endian again.
  std::vector<char> m = Unhex("00000008 01 000000 05000000 00000006");
  cdr r(m.data(), uint32_t(m.size()));
  r.init_reader(0, 0);
  EXPECT_EQ(r.read_encapsulation(), 8u);
  EXPECT_EQ(r.read_long(), 5);
  r.end_encapsulation();
  EXPECT_EQ(r.read_long(), 6);
}

TEST(Cdr, ReadsPastTheEndThrow) {
  struct Case {
    const char* hex;
    void (*read)(cdr&);
  };
  // The length FFFFFFFF must not wrap round when added to the index. In the last case the long
  // would take octets 8 to 11, past both the encapsulation's end at 6 and the message's end at 10.
  const Case cases[] = {
      {"0000", [](cdr& s) { s.read_long(); }},
      {"000000FF 6162", [](cdr& s) { std::free(s.read_string()); }},
      {"FFFFFFFF", [](cdr& s) { std::free(s.read_string()); }},
      {"01", [](cdr& s) { std::free(s.read_octets(2, nullptr)); }},
      {"00000010 00", [](cdr& s) { s.read_encapsulation(); }},
      {"00000002 0000 00000001", [](cdr& s) { s.read_encapsulation(); s.read_long(); }},
  };
  for (const Case& c : cases) {
    std::vector<char> m = Unhex(c.hex);
    cdr r(m.data(), uint32_t(m.size()));
    r.init_reader(0, 0);
    try {
      c.read(r);
      ADD_FAILURE() << c.hex;
    } catch (const kvorb_exception& e) {
      EXPECT_EQ(e.code, 1u) << c.hex;
    }
  }
}

TEST(Cdr, WriterGrowsThroughItsFunctionAndRefusesToShrink) {
  struct Grown {
    std::vector<char> bytes = std::vector<char>(8);
    int calls = 0;
  } g;
  // Resizing may move the vector, so the new address is handed back through buffer along with the
  // new size. The lambda captures nothing, as it must convert to a plain function pointer; its
  // state comes through arg.
  auto grow = [](char** buffer, void* arg) -> int64_t {
    auto* self = static_cast<Grown*>(arg);
    self->calls++;
    self->bytes.resize(self->bytes.size() + 4);
    *buffer = self->bytes.data();
    return int64_t(self->bytes.size());
  };
  cdr w(g.bytes.data(), 8, grow, &g);
  w.write_string("abcdefghij");
  // The string needs 4 + 11 = 15 octets: 8 grows to 12, then to 16, so two calls are enough.
  EXPECT_EQ(g.calls, 2);
  EXPECT_EQ(std::memcmp(g.bytes.data() + 4, "abcdefghij", 11), 0);

  cdr fixed(g.bytes.data(), 4);
  EXPECT_THROW(fixed.write_double(1.0), kvorb_exception);
}
