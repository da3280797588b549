// Callback objects served to omniORB clients: the key layout, the shared
// listening endpoint, one-way and two-way calls reaching the host, a second call
// on one connection, and keys of no callback object.
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>

#include "corbaobj.h"
#include "kvorbhost.h"
#include "orbtesting.h"
#include "peers.h"

namespace {

class Callbacks : public testing::Test {
protected:
  void SetUp() override {
    KelMethodCalls.clear();
    KelMethodCallResult = 0;
    bldrExtObjFromKelObjHook = nullptr;
  }
  void TearDown() override {
    KvFreeData(KelMethodCallResult);
    KelMethodCallResult = 0;
    bldrExtObjFromKelObjHook = nullptr;
  }
  // Runs the omniORB client against the reference until it ends; its output.
  static std::string Client(const ior& ref, const char* kind, int count = 1) {
    PeerProcess client({PeerPath("orb_echoclient"), "callback", ToText(ref), kind, std::to_string(count)});
    return RunEventsUntilExit(client);
  }
  static bool Listening(uint16_t port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    return ok;
  }
};

corba_object* keeper = nullptr;
corba_object* Keeper(KelData) { return keeper; }

}  // namespace

TEST_F(Callbacks, KeyAndReference) {
  corba_object cb(1, 2, nullptr);
  EXPECT_EQ(Hex(cb.objectKey(), cb.objectKeyLen()), "00 00 00 01 00 00 00 02 00 00 00 00 00 00 00");
  EXPECT_STREQ(cb._get_ior()->typeId(), "IDL:kv_call_back:1.0");
  EXPECT_STREQ(cb.host(), "127.0.0.1");
  EXPECT_TRUE(Listening(cb.port()));
}

TEST_F(Callbacks, ListeningEndsWithTheLastCallbackObject) {
  auto first = std::make_unique<corba_object>(1, 2, nullptr);
  auto second = std::make_unique<corba_object>(3, 4, first.get());
  uint16_t port = first->port();
  EXPECT_EQ(second->port(), port);
  EXPECT_EQ(first->iiop_connector(), second->iiop_connector());
  first.reset();
  EXPECT_TRUE(Listening(port));
  second.reset();
  EXPECT_FALSE(Listening(port));
  EXPECT_EQ(kvorb_cached_connections(), 0);
  // The next callback object listens again.
  corba_object third(5, 6, nullptr);
  EXPECT_TRUE(Listening(third.port()));
}

TEST_F(Callbacks, OnewayAndTwowayCallsReachTheHost) {
  corba_object cb(1, 2, nullptr);
  EXPECT_EQ(Client(*cb._get_ior(), "oneway"), "OK\n");
  // The two-way call is answered within the client's time-out.
  EXPECT_EQ(Client(*cb._get_ior(), "twoway"), "OK\n");
  ASSERT_EQ(KelMethodCalls.size(), 2u);
  EXPECT_EQ(KelMethodCalls[0].dex, 1);
  EXPECT_EQ(KelMethodCalls[0].uid, 2);
  EXPECT_EQ(KelMethodCalls[0].operation, "ping");
  EXPECT_EQ(KelMethodCalls[1].operation, "poke");
}

TEST_F(Callbacks, LaterRequestsOnOneConnectionAreProcessed) {
  corba_object cb(7, 8, nullptr);
  KelMethodCallResult = KvMakeIntData(1);
  keeper = &cb;
  bldrExtObjFromKelObjHook = Keeper;
  EXPECT_EQ(Client(*cb._get_ior(), "twoway", 3), "OK\n");
  ASSERT_EQ(KelMethodCalls.size(), 3u);
  for (const KelMethodCall& c : KelMethodCalls) EXPECT_EQ(c.operation, "poke");
  // The client has gone: its connection left the receivers when its end was read.
  for (int i = 0; i < 20; i++) KvSockRunEvents(5);
  EXPECT_EQ(cb.recvr_list()->number_of_elements(), 0);
  EXPECT_EQ(kvorb_cached_connections(), 1);
}

TEST_F(Callbacks, KeysOfNoCallbackObjectAreDropped) {
  corba_object cb(1, 2, nullptr);
  unsigned char key[15] = {0, 0, 0, 9, 0, 0, 0, 9};
  ior stranger(key, 15, cb.port());
  EXPECT_NE(Client(stranger, "twoway"), "OK\n");
  EXPECT_TRUE(KelMethodCalls.empty());
  // The listener goes on.
  EXPECT_EQ(Client(*cb._get_ior(), "twoway"), "OK\n");
  EXPECT_EQ(KelMethodCalls.size(), 1u);
}
