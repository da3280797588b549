/*
 * Writes TypeCodes and any values as CDR octets into a TestWriter, reads them back through a cdr
 * over the same bytes, and checks kinds, parameters and where the stream stops. Complex frames the
 * kinds that need an encapsulation, while Text and Type cast a parameter's untyped value. Where
 * several TypeCodes share one buffer, they must be read in the order of writing.
 */
#include "typecode.h"

#include <gtest/gtest.h>

#include "kvorbexc.h"
#include "orbtesting.h"

namespace {

// Writes a complex TypeCode: the kind, then its encapsulation filled by body.
template <class F>
void Complex(cdr& s, TCKind kind, F body) {
  s.write_ulong(uint32_t(kind));
  s.write_encapsulation(IIOP_BIG_ENDIAN, 1);
  body();
  s.write_encapsulation(IIOP_BIG_ENDIAN, 0);
}

// The casts here are unchecked and dereference a: Text needs an any of kind tk_string, Type one of
// kind tk_TypeCode.
const char* Text(any* a) { return static_cast<const char*>(a->value()); }
TypeCode* Type(any* a) { return static_cast<TypeCode*>(a->value()); }

}  // namespace

TEST(TypeCode, StructOfLongAndString) {
  TestWriter w;
  Complex(w.stream, tk_struct, [&] {
    w.stream.write_string("IDL:T/Pair:1.0");
    w.stream.write_string("Pair");
    w.stream.write_ulong(2);
    w.stream.write_string("n");
    w.stream.write_ulong(tk_long);
    w.stream.write_string("s");
    w.stream.write_ulong(tk_string);
    // A string TypeCode is its kind and then a bound, without an encapsulation, so even a bound of
    // 0 has to be written.
    w.stream.write_ulong(0);
  });
  w.stream.write_long(77);
  cdr r(w.bytes.data(), w.stream.index());
  r.init_reader(0, 0);
  TypeCode tc(&r);
  ASSERT_EQ(tc.kind(), tk_struct);
  // The name, then a name and a type for each of two members: 1 + 2 * 2 = 5. The repository id is
  // read but not kept. ASSERT ends the test on a mismatch, as parameter() gives null past the
  // count and the helpers would dereference it.
  ASSERT_EQ(tc.param_count(), 5);
  EXPECT_STREQ(Text(tc.parameter(0)), "Pair");
  EXPECT_STREQ(Text(tc.parameter(1)), "n");
  EXPECT_EQ(Type(tc.parameter(2))->kind(), tk_long);
  EXPECT_STREQ(Text(tc.parameter(3)), "s");
  EXPECT_EQ(Type(tc.parameter(4))->kind(), tk_string);
  EXPECT_EQ(tc.parameter(5), nullptr);
  EXPECT_EQ(r.read_long(), 77);  // the stream stands after the TypeCode
}

TEST(TypeCode, EnumSequenceStringAliasUnion) {
  TestWriter w(512);
  Complex(w.stream, tk_enum, [&] {
    w.stream.write_string("IDL:T/Colour:1.0");
    w.stream.write_string("Colour");
    w.stream.write_ulong(2);
    w.stream.write_string("red");
    w.stream.write_string("green");
  });
  Complex(w.stream, tk_sequence, [&] {
    w.stream.write_ulong(tk_octet);
    w.stream.write_ulong(0);
  });
  w.stream.write_ulong(tk_string);
  w.stream.write_ulong(40);
  Complex(w.stream, tk_alias, [&] {
    w.stream.write_string("IDL:T/Count:1.0");
    w.stream.write_string("Count");
    w.stream.write_ulong(tk_ulong);
  });
  // A union on a short with a default member.
  Complex(w.stream, tk_union, [&] {
    w.stream.write_string("IDL:T/U:1.0");
    w.stream.write_string("U");
    w.stream.write_ulong(tk_short);
    // Default index 1 makes the second member the default, so its label below is one octet, while
    // the first member has the short 3.
    w.stream.write_long(1);
    w.stream.write_ulong(2);
    w.stream.write_short(3);
    w.stream.write_string("a");
    w.stream.write_ulong(tk_long);
    w.stream.write_octet(0);
    w.stream.write_string("b");
    w.stream.write_ulong(tk_double);
  });
  cdr r(w.bytes.data(), w.stream.index());
  r.init_reader(0, 0);
  TypeCode e(&r);
  EXPECT_EQ(e.param_count(), 3);
  EXPECT_STREQ(Text(e.parameter(2)), "green");
  TypeCode seq(&r);
  EXPECT_EQ(seq.param_count(), 2);
  EXPECT_EQ(Type(seq.parameter(0))->kind(), tk_octet);
  EXPECT_EQ(*static_cast<uint32_t*>(seq.parameter(1)->value()), 0u);
  TypeCode str(&r);
  EXPECT_EQ(str.param_count(), 0);
  EXPECT_EQ(str.extra_number(), 40u);
  TypeCode alias(&r);
  EXPECT_STREQ(Text(alias.parameter(0)), "Count");
  EXPECT_EQ(Type(alias.parameter(1))->kind(), tk_ulong);
  TypeCode u(&r);
  // Name, discriminator type and default index, then label, name and type for each member: 3 + 3 *
  // 2 = 9. Member names therefore stand at 4 and 7.
  ASSERT_EQ(u.param_count(), 9);
  EXPECT_EQ(Type(u.parameter(1))->kind(), tk_short);
  EXPECT_EQ(*static_cast<int32_t*>(u.parameter(2)->value()), 1);
  EXPECT_STREQ(Text(u.parameter(4)), "a");
  EXPECT_STREQ(Text(u.parameter(7)), "b");
  EXPECT_EQ(Type(u.parameter(8))->kind(), tk_double);
  EXPECT_EQ(r.index(), r.size());
}

TEST(TypeCode, IndirectionIsKeptNotFollowed) {
  // Kind -1 is tk_indirect, next comes the offset -16, and the 3 belongs to whatever is read
  // afterwards.
  std::vector<char> m = Unhex("FFFFFFFF FFFFFFF0 00000003");
  cdr r(m.data(), uint32_t(m.size()));
  r.init_reader(0, 0);
  testing::internal::CaptureStdout();
  TypeCode tc(&r);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "encountered indirection in Typecode creation\n");
  EXPECT_EQ(tc.kind(), tk_indirect);
  EXPECT_EQ(tc.param_count(), 0);
  EXPECT_EQ(r.read_ulong(), 3u);
}

TEST(TypeCode, HostileBytesThrow) {
  // Read as big-endian kinds, 0000000F is 15, tk_struct, and 00000013 is 19, tk_sequence.
  const char* cases[] = {
      "0000000F 00000004 00",                     // struct encapsulation cut short
      "0000000F 00000010 00000000 00000002 6100",  // member count beyond the body
      "00000013",                                  // sequence without its encapsulation
  };
  for (const char* hex : cases) {
    std::vector<char> m = Unhex(hex);
    cdr r(m.data(), uint32_t(m.size()));
    r.init_reader(0, 0);
    EXPECT_THROW(TypeCode tc(&r), kvorb_exception) << hex;
  }
  // Sequences of sequences nested without end.
  TestWriter w(1 << 16);
  // Each round opens one more sequence inside the last, and 200 levels go well past the reader's
  // bound of 64.
  for (int i = 0; i < 200; i++) {
    w.stream.write_ulong(tk_sequence);
    w.stream.write_ulong(0x100);
    w.stream.write_octet(0);
  }
  cdr r(w.bytes.data(), w.stream.index());
  r.init_reader(0, 0);
  EXPECT_THROW(TypeCode tc(&r), kvorb_exception);
}

TEST(Any, CopyAndAssignMoveTheParts) {
  TestWriter w;
  w.stream.write_ulong(tk_TypeCode);
  w.stream.write_ulong(tk_double);
  cdr r(w.bytes.data(), w.stream.index());
  r.init_reader(0, 0);
  any a(&r);
  ASSERT_EQ(a.type()->kind(), tk_TypeCode);
  ASSERT_EQ(Type(&a)->kind(), tk_double);
  // After this copy and the assignment below, c alone owns the type and the value.
  any b(a);
  EXPECT_EQ(a.type(), nullptr);
  any c;
  c = b;
  EXPECT_EQ(b.value(), nullptr);
  EXPECT_EQ(Type(&c)->kind(), tk_double);
}

TEST(Any, StructKindReadsOnlyTheTypeCode) {
  TestWriter w;
  Complex(w.stream, tk_struct, [&] {
    w.stream.write_string("IDL:T/E:1.0");
    w.stream.write_string("E");
    w.stream.write_ulong(0);
  });
  w.stream.write_long(12);
  cdr r(w.bytes.data(), w.stream.index());
  r.init_reader(0, 0);
  any a(&r);
  // No value is read for a struct, so the 12 is still next in the stream.
  EXPECT_EQ(a.value(), nullptr);
  EXPECT_EQ(r.read_long(), 12);
}
