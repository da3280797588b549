/*
 * Checks object references in binary and "IOR:" text form, built by hand, by the class itself and
 * by omniORB's command-line tools. References are written through a CDR stream and read back, and
 * their type id, version, host, port and key are compared. Two kinds of failure are kept apart:
 * malformed text or a negative profile count raises KelMacroError with code 99, while octets that
 * run out raise kvorb_exception. The tests with catior and genior need those programs on the path.
 */
#include "ior.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <memory>

#include "kvhostsvc.h"
#include "kvorbexc.h"
#include "orbtesting.h"

namespace {

std::string Capture(const std::string& command) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen(command.c_str(), "r"), pclose);
  char buffer[512];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p.get())) > 0) out.append(buffer, n);
  return out;
}

// Catches KelMacroError only, so a kvorb_exception leaves this function and fails the test: a cut
// reference does not pass for malformed text.
void ExpectMacroError99(const char* text, const char* message) {
  try {
    ior r(text, IOR_STRING);
    ADD_FAILURE() << text;
  } catch (const KelMacroError& e) {
    EXPECT_EQ(e.code, 99) << text;
    EXPECT_EQ(e.text, message) << text;
  }
}

}  // namespace

TEST(Ior, WrittenAndReadBackInBothOrders) {
  ior out("KEY1", 4, 2809, "server.example");
  for (int mode : {0, 1}) {
    TestWriter w(256, mode);
    // One octet ahead puts the reference at index 1, where its first field needs padding. The
    // reader starts at 1 too, as it would misplace each aligned field otherwise.
    w.stream.write_octet(3);
    out.writeIOR(&w.stream);
    cdr r(w.bytes.data(), w.stream.index());
    r.init_reader(mode, 1);
    ior in(&r, IOR_BINARY);
    EXPECT_STREQ(in.typeId(), "IDL:CORBA/Object:1.0");
    EXPECT_EQ(in.major_version(), 1);
    EXPECT_EQ(in.minor_version(), 0);
    EXPECT_STREQ(in.host(), "server.example");
    EXPECT_EQ(in.port(), 2809);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(in.objectKey()), in.objectKeyLen()), "KEY1");
  }
}

TEST(Ior, UnknownProfilesAndComponentsAreSkippedByLength) {
  // An unknown profile first, then an IIOP 1.2 profile with a component after the
  // key, then a third (unknown) profile.
  TestWriter w(512);
  w.stream.write_octet(0);
  w.stream.write_string("IDL:T/I:1.0");
  w.stream.write_ulong(3);
  w.stream.write_ulong(77);
  w.stream.write_ulong(5);
  // These octets lie at 32 to 36 and the next tag at 40. A reader has to skip the five by their
  // length and then realign.
  w.stream.write_octets("\1\2\3\4\5", 5);
  w.stream.write_ulong(0);
  w.stream.write_encapsulation(IIOP_BIG_ENDIAN, 1);
  w.stream.write_octet(1);
  w.stream.write_octet(2);
  w.stream.write_string("10.0.0.7");
  w.stream.write_ushort(4000);
  w.stream.write_ulong(2);
  w.stream.write_octets("k9", 2);
  w.stream.write_ulong(1);   // one component
  w.stream.write_ulong(0);   // TAG_ORB_TYPE
  w.stream.write_ulong(8);
  w.stream.write_octets("\0\0\0\0\0\0\0\1", 8);
  // Closes the profile, so the reader can step over the component to the third profile, whose
  // length is 0.
  w.stream.write_encapsulation(IIOP_BIG_ENDIAN, 0);
  w.stream.write_ulong(1);
  w.stream.write_ulong(0);
  std::string text = Stringify(std::vector<char>(w.bytes.begin(), w.bytes.begin() + w.stream.index()));
  ior r(text.c_str(), IOR_STRING);
  EXPECT_STREQ(r.host(), "10.0.0.7");
  EXPECT_EQ(r.port(), 4000);
  EXPECT_EQ(r.minor_version(), 2);
  EXPECT_EQ(r.objectKeyLen(), 2u);
}

TEST(Ior, BadTextIsRefused) {
  ExpectMacroError99("ior:00", "Invalid IOR in string_to_object.");
  ExpectMacroError99("IOR:00zz", "Invalid IOR in string_to_object.");
  // A negative profile count.
  ExpectMacroError99(Stringify(Unhex("00 000000 00000001 00 000000 FFFFFFFF")).c_str(),
                     "Invalid or nil object referece encountered.");
  // Empty and truncated octet streams.
  for (const char* text : {"IOR:", "IOR:00000000000000", "IOR:000000000000000F41"})
    EXPECT_THROW(ior r(text, IOR_STRING), kvorb_exception) << text;
}

// A key is the octets its length names inside the profile: a length past the
// profile's end is a cut reference, never the rest of the profile taken as the key.
TEST(Ior, AKeyLongerThanItsProfileIsRefused) {
  // The profile's length 0x13 is 19: order, version and padding 4, host length 4, "h" with its
  // zero 2, port 2, key length 4 and key 3. A key length of 4 is therefore one octet too many.
  const std::string head = "00 000000 00000001 00 000000 00000001 00000000 00000013 00 01 00 00 00000002 6800 0384";
  ior whole(Stringify(Unhex(head + "00000003 4B4559")).c_str(), IOR_STRING);
  EXPECT_EQ(Hex(whole.objectKey(), whole.objectKeyLen()), "4B 45 59");
  EXPECT_EQ(whole.port(), 900);
  // The large lengths would wrap or turn negative in careless arithmetic. FFFFFFFF is also the -1
  // with which read_octets takes the rest, so a length from the message must be checked before it
  // is passed on.
  for (const char* length : {"00000004", "80000000", "FFFFFFFE", "FFFFFFFF"}) {
    const std::string text = Stringify(Unhex(head + length + "4B4559"));
    EXPECT_THROW(ior r(text.c_str(), IOR_STRING), kvorb_exception) << length;
  }
}

TEST(Ior, ForwardedProfileAnswersUntilTerminated) {
  ior r("A", 1, 900, "first");
  ior next("BB", 2, 901, "second");
  TestWriter w;
  next.writeIOR(&w.stream);
  cdr reader(w.bytes.data(), w.stream.index());
  reader.init_reader(0, 0);
  // The forwarded reference covers host, port and key but does not replace the original, which
  // answers again after app_terminated().
  r.forwardedTo(&reader);
  EXPECT_STREQ(r.host(), "second");
  EXPECT_EQ(r.port(), 901);
  EXPECT_EQ(r.objectKeyLen(), 2u);
  r.app_terminated();
  EXPECT_STREQ(r.host(), "first");
  EXPECT_EQ(r.port(), 900);
}

TEST(Ior, CallbackReferenceNamesLoopbackAndDefaultPort) {
  // The key contains zero octets, so its length is passed rather than measured. Port 0 selects
  // 1717.
  ior r("\0\0\0\1", 4, 0);
  EXPECT_EQ(r.port(), 1717);
  EXPECT_STREQ(r.typeId(), "IDL:kv_call_back:1.0");
  EXPECT_STREQ(r.host(), "127.0.0.1");
}

// omniORB's own tools read what we write and write what we read.
TEST(Ior, OmniOrbToolsAgree) {
  ior ours("OurKey", 6, 2809, "127.0.0.1");
  // Error output is merged in, so a failed assertion shows why the tool failed.
  std::string decoded = Capture("catior '" + ToText(ours) + "' 2>&1");
  EXPECT_NE(decoded.find("IDL:CORBA/Object:1.0"), std::string::npos) << decoded;
  EXPECT_NE(decoded.find("127.0.0.1"), std::string::npos) << decoded;
  EXPECT_NE(decoded.find("2809"), std::string::npos) << decoded;
  EXPECT_NE(decoded.find("OurKey"), std::string::npos) << decoded;

  std::string made = Capture("genior IDL:T/I:1.0 127.0.0.1 4321 ABC 2>/dev/null");
  size_t at = made.find("IOR:");
  ASSERT_NE(at, std::string::npos) << made;
  // Cuts the reference at the line's end, since a line break is no hex digit and would make the
  // text invalid.
  std::string text = made.substr(at, made.find_first_of("\r\n", at) - at);
  ior theirs(text.c_str(), IOR_STRING);
  EXPECT_STREQ(theirs.host(), "127.0.0.1");
  EXPECT_EQ(theirs.port(), 4321);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(theirs.objectKey()), theirs.objectKeyLen()), "ABC");
  EXPECT_STREQ(theirs.typeId(), "IDL:T/I:1.0");
}
