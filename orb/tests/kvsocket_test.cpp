// Endpoints and the connection cache, over loopback sockets of the test.
#include "kvsocket.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>
#include <thread>

#include "corbaobj.h"
#include "kvorb.h"
#include "kvsockchan.h"
#include "rpcserver.h"

namespace {

int ConnectTo(uint16_t port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  return fd;
}

}  // namespace

TEST(Endpoints, DirectReadStopsAtEndOfFile) {
  kvsocket listener;
  uint16_t port = listener.callback_init();
  EXPECT_NE(port, 0);
  EXPECT_STREQ(listener.host(), "127.0.0.1");
  int client = ConnectTo(port);
  ASSERT_EQ(send(client, "12345", 5, 0), 5);
  close(client);
  listener.accept_connection(listener.channel());
  char buffer[12];
  EXPECT_EQ(listener.read(buffer, 12, 1), 5);
  listener.drop_accepted();
}

TEST(Endpoints, CacheMatchesHostTextAndPort) {
  corba_object a(new ior("a", 1, 900, "127.0.0.1"));
  corba_object b(new ior("b", 1, 900, "127.0.0.1"));
  corba_object c(new ior("c", 1, 900, "localhost"));
  corba_object d(new ior("d", 1, 901, "127.0.0.1"));
  EXPECT_EQ(a.iiop_connector(), b.iiop_connector());
  EXPECT_NE(a.iiop_connector(), c.iiop_connector());
  EXPECT_NE(a.iiop_connector(), d.iiop_connector());
  EXPECT_EQ(kvorb_cached_connections(), 3);
}

TEST(Endpoints, OutgoingDefaults) {
  kvsocket s(0, nullptr);
  EXPECT_EQ(s.port(), 1717);
  char name[101] = {};
  gethostname(name, 100);
  EXPECT_STREQ(s.host(), name);
  EXPECT_EQ(s.is_same_port_host(1717, name), 0);
  EXPECT_EQ(s.is_same_port_host(1717, "other"), -1);
}

TEST(CallbackListener, HostileBytesDropOnlyTheirConnection) {
  corba_object cb(1, 2, nullptr);
  // A wrong magic, a Reply, a 4 GB size, a header cut short.
  const std::string messages[] = {std::string("GIOX\1\0\0\0\0\0\0\0", 12), std::string("GIOP\1\0\0\1\0\0\0\0", 12),
                                  std::string("GIOP\1\0\0\0\xff\xff\xff\xff", 12), "GIOP\1"};
  for (const std::string& m : messages) {
    int fd = ConnectTo(cb.port());
    send(fd, m.data(), m.size(), 0);
    shutdown(fd, SHUT_WR);
    for (int i = 0; i < 20; i++) KvSockRunEvents(5);
    char c;
    EXPECT_EQ(recv(fd, &c, 1, 0), 0) << m;  // dropped
    close(fd);
  }
  // The listener goes on accepting.
  int fd = ConnectTo(cb.port());
  close(fd);
}

// A caller that sends its request an octet at a time, each well within the reply wait,
// is cut off once the wait has passed for the whole message, where it held the host in
// the callback for as long as it went on.
TEST(CallbackListener, ATricklingCallerIsCutOffAfterTheReplyWait) {
  setenv(KVORB_REPLY_WAIT_SETTING, "1", 1);
  corba_object cb(1, 2, nullptr);
  int fd = ConnectTo(cb.port());
  std::atomic<bool> cutOff{false}, finished{false};
  std::thread trickle([&] {
    const std::string header("GIOP\1\0\0\0\0\0\0\x40", 12);  // a Request of 64 octets
    if (send(fd, header.data(), header.size(), MSG_NOSIGNAL) == ssize_t(header.size())) {
      for (int i = 0; i < 40 && !cutOff; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        cutOff = send(fd, "x", 1, MSG_NOSIGNAL) != 1;
      }
    }
    finished = true;
  });
  while (!finished) KvSockRunEvents(50);
  trickle.join();
  EXPECT_TRUE(cutOff);
  close(fd);
  unsetenv(KVORB_REPLY_WAIT_SETTING);
}

TEST(Model, ReadOnceFromTheEnvironment) {
  setenv("ORB_TO_USE", "orbplus", 1);
  EXPECT_EQ(kvorb_model(), 0);
  setenv("ORB_TO_USE", "ORBPLUS", 1);
  EXPECT_EQ(kvorb_model(), 0);
  unsetenv("ORB_TO_USE");
}

TEST(CallbackListener, ServingEveryAddressNamesThisMachine) {
  KvTcpListenAny = 1;
  {
    corba_object cb(3, 4, nullptr);
    EXPECT_EQ(std::string(cb.host()), ior::getMyIPAddress());
  }
  KvTcpListenAny = 0;
  corba_object cb(3, 4, nullptr);
  EXPECT_STREQ(cb.host(), "127.0.0.1");
}
