#include "giopmsg.h"

#include <cstdlib>
#include <gtest/gtest.h>

#include "orbtesting.h"

namespace {

struct UserName {
  explicit UserName(const char* name) {
    const char* old = std::getenv("LOGNAME");
    saved = old ? old : "";
    setenv("LOGNAME", name, 1);
  }
  ~UserName() { setenv("LOGNAME", saved.c_str(), 1); }
  std::string saved;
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
  for (uint32_t i = 0; i < end; i++) EXPECT_EQ(w.bytes[i] != twoWay[i], i == 20) << i;
}

TEST(Giop, HeaderMagicAndVersion) {
  std::vector<char> bad = Unhex("47494F58 01000001 00000000");
  cdr r(bad.data(), uint32_t(bad.size()));
  r.init_reader(0, 0);
  msgbase m(bad.data(), &r);
  EXPECT_EQ(m.read_giop_header(), 0);

  std::vector<char> v11 = Unhex("47494F50 01010101 08000000");
  cdr r2(v11.data(), uint32_t(v11.size()));
  r2.init_reader(0, 0);
  msgbase m2(v11.data(), &r2);
  ASSERT_EQ(m2.read_giop_header(), 1);
  EXPECT_EQ(m2.msgByteOrder(), 1);
  EXPECT_EQ(m2.msgType(), Reply);
  EXPECT_EQ(m2.msgSize(), 8u);
}

TEST(Giop, ReplyHeaderPastServiceContexts) {
  std::vector<char> m = Unhex(
      "47494F50 01000001 00000028"
      "00000002 00000001 00000003 414243 00 00000002 00000000"
      "0000002A 00000002");
  cdr r(m.data(), uint32_t(m.size()));
  r.init_reader(0, 0);
  msgreply reply(m.data(), &r);
  ASSERT_EQ(reply.read_giop_header(), 1);
  r.set_index(12);
  reply.read_header(&r);
  EXPECT_EQ(reply.request_id(), 42u);
  EXPECT_EQ(reply.reply_status(), SYSTEM_EXCEPTION);
}

TEST(Giop, IncomingRequestGivesDexAndUid) {
  std::vector<char> m = Unhex(
      "47494F50 01000000 00000030"
      "00000000 00000009 01 000000 0000000F 00000001 00000002 00000000 000000"
      "00 00000005 706F6B65 00 000000 00000001 00");
  cdr r(m.data(), uint32_t(m.size()));
  r.init_reader(0, 12);
  msgreq request(m.data(), &r);
  request.read_header(&r);
  EXPECT_STREQ(request.operation_name(), "poke");
  EXPECT_EQ(request.request_id(), 9u);
  EXPECT_EQ(request.response_expected(), 1);
  EXPECT_EQ(request.object_dex(), 1);
  EXPECT_EQ(request.object_uid(), 2);
  EXPECT_EQ(request.object_key().size(), 15u);
}
