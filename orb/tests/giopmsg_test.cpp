/*
 * Checks the GIOP message headers in both directions against fixed octets. A request header is
 * written and compared field by field, while reply and request headers are read from hex messages.
 * The 12 octets of the GIOP header come first, and the stream must stand at index 12 before
 * read_header is called. Alignment counts from the message's start, so the padding in the hex
 * strings belongs to the layout.
 */
#include "giopmsg.h"

#include <cstdlib>
#include <gtest/gtest.h>

#include "kvorbexc.h"
#include "orbtesting.h"

namespace {

// Sets LOGNAME for one scope, as the request header carries the user name as its principal. The
// old value is copied into a string because the pointer from getenv may not outlive the setenv
// call.
struct UserName {
  explicit UserName(const char* name) {
    const char* old = std::getenv("LOGNAME");
    saved = old ? old : "";
    setenv("LOGNAME", name, 1);
  }
  ~UserName() { setenv("LOGNAME", saved.c_str(), 1); }
  std::string saved;
};

// A message from its hex digits, with a big-endian stream reading it from the index.
struct HexMessage {
  explicit HexMessage(const char* hex, uint32_t index = 0)
      : bytes(Unhex(hex)), stream(bytes.data(), uint32_t(bytes.size())) {
    stream.init_reader(0, index);
  }
  // Declared before the stream, which points into these octets: members are initialised in this
  // order.
  std::vector<char> bytes;
  cdr stream;
};

}  // namespace

TEST(Giop, RequestHeaderLayout) {
  UserName user("abc");
  TestWriter w(384);
  msgreq request(w.bytes.data(), &w.stream);
  uint32_t end = request.write_header(7, IIOP_BIG_ENDIAN, "INIT", 4, "_get");
  EXPECT_EQ(Hex(w.bytes.data(), 12), "47 49 4F 50 01 00 00 00 00 00 00 00");
  EXPECT_EQ(Hex(w.bytes.data() + 12, 20), "00 00 00 00 00 00 00 07 01 00 00 00 00 00 00 04 49 4E 49 54");
  EXPECT_EQ(Hex(w.bytes.data() + 32, 12), "00 00 00 05 5F 67 65 74 00 00 00 00");
  EXPECT_EQ(Hex(w.bytes.data() + 44, 8), "00 00 00 04 61 62 63 00");
  EXPECT_EQ(end, 52u);

  std::vector<char> twoWay(w.bytes.begin(), w.bytes.begin() + end);
  request.make_request_oneway();
  // Octet 20 is the response flag, after the 12-octet header, the empty context list and the
  // request id. Turning the request one-way may change nothing else.
  for (uint32_t i = 0; i < end; i++) EXPECT_EQ(w.bytes[i] != twoWay[i], i == 20) << i;
}

TEST(Giop, HeaderMagicAndVersion) {
  HexMessage bad("47494F58 01000001 00000000");
  msgbase m(bad.bytes.data(), &bad.stream);
  EXPECT_EQ(m.read_giop_header(), 0);

  HexMessage v11("47494F50 01010101 08000000");
  msgbase m2(v11.bytes.data(), &v11.stream);
  ASSERT_EQ(m2.read_giop_header(), 1);
  // Flag octet 01 means little-endian, so the size octets 08 00 00 00 read as 8.
  EXPECT_EQ(m2.msgByteOrder(), 1);
  EXPECT_EQ(m2.msgType(), Reply);
  EXPECT_EQ(m2.msgSize(), 8u);
}

TEST(Giop, ReplyHeaderPastServiceContexts) {
  HexMessage m(
      "47494F50 01000001 00000028"
      "00000002 00000001 00000003 414243 00 00000002 00000000"
      "0000002A 00000002");
  msgreply reply(m.bytes.data(), &m.stream);
  ASSERT_EQ(reply.read_giop_header(), 1);
  m.stream.set_index(12);
  // Two contexts are stepped over by their lengths. The first holds three octets and ends at 27,
  // so one octet of padding precedes the next id at 28.
  reply.read_header(&m.stream);
  EXPECT_EQ(reply.request_id(), 42u);
  EXPECT_EQ(reply.reply_status(), SYSTEM_EXCEPTION);
}

TEST(Giop, IncomingRequestGivesDexAndUid) {
  HexMessage m(
      "47494F50 01000000 00000030"
      "00000000 00000009 01 000000 0000000F 00000001 00000002 00000000 000000"
      "00 00000005 706F6B65 00 000000 00000001 00",
      12);
  msgreq request(m.bytes.data(), &m.stream);
  request.read_header(&m.stream);
  EXPECT_STREQ(request.operation_name(), "poke");
  EXPECT_EQ(request.request_id(), 9u);
  EXPECT_EQ(request.response_expected(), 1);
  EXPECT_EQ(request.object_dex(), 1);
  EXPECT_EQ(request.object_uid(), 2);
  EXPECT_EQ(request.object_key().size(), 15u);
}

// The dex and uid are the key's first eight octets: a shorter key is cut, not read
// as zeros.
TEST(Giop, AKeyTooShortForItsDexAndUidIsCut) {
  // The key holds only the dex. Reading on for the uid would take 00000005, the length of the
  // operation name.
  HexMessage m(
      "47494F50 01000000 00000024"
      "00000000 00000009 01 000000 00000004 00000001"
      "00000005 706F6B65 00 000000 00000001 00",
      12);
  msgreq request(m.bytes.data(), &m.stream);
  try {
    request.read_header(&m.stream);
    ADD_FAILURE() << "a 4-octet key was read as dex " << request.object_dex();
  } catch (const kvorb_exception& e) {
    EXPECT_EQ(e.message, "CDR Exception: Read past the end of the message.");
  }
}
