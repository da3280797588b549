// The channel layer driven for real: connection channels over socket pairs and a
// listener on a Unix socket, clients that write hand-made frames and read the reply
// bytes, several clients at once, malformed frames that close only their channel.
#include "kvselect.h"

#include <gtest/gtest.h>

#include <map>
#include <sys/stat.h>

#include "kvclient.h"
#include "socktesting.h"

namespace {

TEST(KelFraming, MessageComplete) {
  struct Case {
    Bytes bytes;
    int complete;
  } cases[] = {
      {{0, 0, 0}, 0},
      {{0, 0, 0, 2, 0x41}, 0},
      {{0, 0, 0, 2, 0x41, 0x42, 0x43}, 6},
      {{0, 0, 0, 0}, 4},
      {{0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3}, 0},  // a negative length is never complete
  };
  for (const Case& c : cases)
    EXPECT_EQ(KvIOIsKelMsgComplete(reinterpret_cast<const char*>(c.bytes.data()), int(c.bytes.size())), c.complete);
}

TEST(KelFraming, DataComplete) {
  struct Case {
    Bytes bytes;
    int complete;
  } cases[] = {
      {{0, 0, 0, 1, 0x41, 0, 0, 0, 2, 0x42, 0x43}, 11},
      {{0, 0, 0, 1, 0x41, 0, 0}, 0},
      {{}, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(KvIOIsDataComplete(reinterpret_cast<const char*>(c.bytes.data()), int(c.bytes.size())), c.complete);
}

int closedCount = 0;
void CountClose(KvIOChannel*) { ++closedCount; }

// 1: echo the data; 2: fail with a value error.
KelData TestDispatch(KvIOChannel*, int code, KelData data) {
  if (code == 1) return KvCopyData(data);
  if (code == 2) KvError(77, "asked to fail", "testsvc");
  return KV_NULL;
}

// Every test starts with an empty layer and leaves none of its channels behind.
class ChannelLayer : public testing::Test {
protected:
  void SetUp() override {
    WrappingUp = 0;
    KvDispatchMsg = TestDispatch;
    closedCount = 0;
  }
  void TearDown() override {
    for (KvIOChannel* c = AllChannels; c; c = c->next) KvIOCloseChannel(c);
    timeval zero{0, 0};
    KvIOSelectOne(&zero);
    EXPECT_EQ(AllChannels, nullptr);
    for (int fd : clients_) close(fd);
    WrappingUp = 0;
    KvPreventLowCodesFromClient = 0;
  }

  // The client end of a new connection channel.
  int NewClient() {
    int fds[2];
    socketpair(AF_UNIX, SOCK_STREAM, 0, fds);
    KvIOAddDuplexChannel(fds[1], KvIOKelReadFromClient, nullptr, CountClose);
    clients_.push_back(fds[0]);
    return fds[0];
  }

  // A client connected to the Unix socket, closed by the fixture; -1 on failure.
  int ConnectedClient(const std::string& path) {
    int fd = ConnectUnix(path);
    if (fd >= 0) clients_.push_back(fd);
    return fd;
  }

  // Runs loop passes until the descriptor has a whole frame to read, then returns
  // it; bytes of later frames wait for the next call.
  Bytes PumpForFrame(int fd) {
    Bytes& got = unread_[fd];
    auto whole = [&] { return got.size() >= 4 && got.size() >= 4 + Be32(got.data()); };
    for (int i = 0; i < 2000 && !whole(); ++i) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 0) > 0) {
        uint8_t buffer[65536];
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        got.insert(got.end(), buffer, buffer + n);
        continue;
      }
      timeval slice{0, 5000};
      KvIOSelectOne(&slice);
    }
    if (!whole()) return {};
    const size_t size = 4 + Be32(got.data());
    Bytes frame(got.begin(), got.begin() + long(size));
    got.erase(got.begin(), got.begin() + long(size));
    return frame;
  }

  KelData PumpForValue(int fd) {
    Bytes frame = PumpForFrame(fd);
    EXPECT_GE(frame.size(), 4u);
    return frame.size() >= 4 ? KvMemRead(frame.data()) : KV_NULL;
  }

  // Writes while running loop passes, for requests larger than the socket buffer.
  void WritePumping(int fd, const Bytes& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_DONTWAIT | MSG_NOSIGNAL);
      if (n > 0) {
        done += size_t(n);
        continue;
      }
      ASSERT_TRUE(n < 0 && errno == EAGAIN);
      timeval slice{0, 1000};
      KvIOSelectOne(&slice);
    }
  }

  // Runs loop passes until the peer closed the client end; the bytes read on the way
  // go to *got when given.
  bool PumpForEndOfFile(int fd, std::string* got = nullptr) {
    for (int i = 0; i < 2000; ++i) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 0) > 0) {
        char buffer[4096];
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n == 0 || (n < 0 && errno == ECONNRESET)) return true;
        if (n > 0 && got) got->append(buffer, size_t(n));
        continue;
      }
      timeval slice{0, 5000};
      KvIOSelectOne(&slice);
    }
    return false;
  }

  std::vector<int> clients_;
  std::map<int, Bytes> unread_;
};

TEST_F(ChannelLayer, HandMadeRequestGetsTheExactReplyBytes) {
  int fd = NewClient();
  // [1, 3, 9] unpacked: echo 3, sequence 9.
  ASSERT_TRUE(WriteBytes(fd, {0, 0, 0, 32, 0, 0, 0, 4, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 1,
                              0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 9}));
  Bytes expected = {0, 0, 0, 32, 0, 0, 0, 4, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 0,
                    0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 9};
  EXPECT_EQ(PumpForFrame(fd), expected);
}

TEST_F(ChannelLayer, PackedSwitchAppliesToItsOwnReplyAndLaterOnes) {
  int fd = NewClient();
  ASSERT_TRUE(WriteBytes(fd, FrameOf(List(Int(-10), KV_NULL, Int(7)))));
  // [0, 1, 7] packed: tag 40 (array of 3), then 0, 1 and 7 as small-integer tags.
  EXPECT_EQ(PumpForFrame(fd), (Bytes{0, 0, 0, 4, 0x28, 0x08, 0x09, 0x0F}));
  ASSERT_TRUE(WriteBytes(fd, FrameOf(List(Int(1), Int(5), Int(8)))));
  EXPECT_EQ(PumpForFrame(fd), (Bytes{0, 0, 0, 4, 0x28, 0x08, 0x0D, 0x10}));
}

TEST_F(ChannelLayer, SeveralClientsAtOnceGetTheirOwnSequenceNumbers) {
  constexpr int kClients = 6;
  std::vector<int> fds;
  for (int i = 0; i < kClients; ++i) fds.push_back(NewClient());
  // Every client has a request in flight before any reply is read.
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < kClients; ++i) {
      std::string text = "client " + std::to_string(i) + " round " + std::to_string(round);
      ASSERT_TRUE(WriteBytes(fds[size_t(i)], FrameOf(List(Int(1), Str(text.c_str()), Int(100 * i + round)))));
    }
    for (int i = kClients - 1; i >= 0; --i) {
      std::string text = "client " + std::to_string(i) + " round " + std::to_string(round);
      ExpectValue(List(Int(0), Str(text.c_str()), Int(100 * i + round)), PumpForValue(fds[size_t(i)]));
    }
  }
}

TEST_F(ChannelLayer, TwoRequestsInOnePacketAreAnsweredInOrder) {
  int fd = NewClient();
  Bytes both = FrameOf(List(Int(1), Str("first"), Int(1)));
  Bytes second = FrameOf(List(Int(1), Str("second"), Int(2)));
  both.insert(both.end(), second.begin(), second.end());
  ASSERT_TRUE(WriteBytes(fd, both));
  ExpectValue(List(Int(0), Str("first"), Int(1)), PumpForValue(fd));
  ExpectValue(List(Int(0), Str("second"), Int(2)), PumpForValue(fd));
}

TEST_F(ChannelLayer, ErrorsBecomeErrorRepliesAndServiceGoesOn) {
  int fd = NewClient();
  ASSERT_TRUE(WriteBytes(fd, FrameOf(List(Int(2), KV_NULL, Int(4)))));
  ExpectValue(List(Int(1), List(Int(77), Str("asked to fail"), Str("testsvc")), Int(4)), PumpForValue(fd));

  KvPreventLowCodesFromClient = 1;
  ASSERT_TRUE(WriteBytes(fd, FrameOf(List(Int(0), KV_NULL, Int(5)))));
  ExpectValue(List(Int(1), List(Int(1), Str("Client sending invalid cmdCode to KvDispatch"), Str("")), Int(5)),
              PumpForValue(fd));

  // A request that is not an array fails in decoding its elements: sequence 0.
  ASSERT_TRUE(WriteBytes(fd, FrameOf(Str("not a request"))));
  KelData reply = PumpForValue(fd);
  EXPECT_EQ(KvIntFromArray(reply, 0), 1);
  EXPECT_EQ(KvIntFromArray(reply, 2), 0);
  KvFreeData(reply);

  ASSERT_TRUE(WriteBytes(fd, FrameOf(List(Int(1), Str("still here"), Int(6)))));
  ExpectValue(List(Int(0), Str("still here"), Int(6)), PumpForValue(fd));
}

TEST_F(ChannelLayer, LargeReplyArrivesWhole) {
  int fd = NewClient();
  Bytes big(3 << 20);
  for (size_t i = 0; i < big.size(); ++i) big[i] = uint8_t(i * 7 + i / 251);
  WritePumping(fd, FrameOf(List(Int(1), KvMakeBinaryData(int(big.size()), big.data()), Int(3))));
  KelData reply = PumpForValue(fd);
  KelData echoed = KvArrayElement(reply, 1);
  ASSERT_TRUE(KvIsBinary(echoed));
  EXPECT_EQ(Bytes(KvBinaryBytesPtr(echoed), KvBinaryBytesPtr(echoed) + KvBinarySize(echoed)), big);
  KvFreeData(reply);
}

TEST_F(ChannelLayer, DisconnectRunsCloseCallbackOnlyForThatClient) {
  int gone = NewClient();
  int stays = NewClient();
  close(gone);
  clients_.erase(std::find(clients_.begin(), clients_.end(), gone));
  for (int i = 0; i < 100 && closedCount == 0; ++i) {
    timeval slice{0, 5000};
    KvIOSelectOne(&slice);
  }
  EXPECT_EQ(closedCount, 1);
  ASSERT_TRUE(WriteBytes(stays, FrameOf(List(Int(1), Int(42), Int(1)))));
  ExpectValue(List(Int(0), Int(42), Int(1)), PumpForValue(stays));
}

// Frames that must close their channel with an error reply, while another
// channel goes on being served.
TEST_F(ChannelLayer, MalformedFramesCloseOnlyTheirChannel) {
  struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"2 GB announced", {0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 4}},
      {"negative length", {0xFF, 0xFF, 0xFF, 0xF0, 0, 0, 0, 4}},
      {"empty body", {0, 0, 0, 0}},
      {"implausible first word", {0, 0, 0, 8, 0, 0, 0, 9, 0, 0, 0, 0}},
      {"HTTP request", {'G', 'E', 'T', ' ', '/', ' ', 'H', 'T', 'T', 'P', '/', '1', '.', '0', '\r', '\n'}},
      {"body that does not decode", {0, 0, 0, 8, 0, 0, 0, 4, 0, 0, 3, 0xE8}},
  };
  int healthy = NewClient();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int bad = NewClient();
    ASSERT_TRUE(WriteBytes(bad, c.bytes));
    KelData reply = PumpForValue(bad);
    EXPECT_EQ(KvIntFromArray(reply, 0), 1);
    EXPECT_EQ(KvIntFromArray(KvArrayElement(reply, 1), 0), KV_ERR_MALFORMED);
    KvFreeData(reply);
    EXPECT_TRUE(PumpForEndOfFile(bad));
    ASSERT_TRUE(WriteBytes(healthy, FrameOf(List(Int(1), Str(c.what), Int(2)))));
    ExpectValue(List(Int(0), Str(c.what), Int(2)), PumpForValue(healthy));
  }
}

TEST_F(ChannelLayer, AnnouncedLengthAboveTheConfiguredBoundIsRefused) {
  const int32_t saved = KvMaxMessageBody;
  KvMaxMessageBody = 64;
  int fd = NewClient();
  ASSERT_TRUE(WriteBytes(fd, FrameOf(List(Int(1), Str(std::string(100, 'x').c_str()), Int(1)))));
  KelData reply = PumpForValue(fd);
  EXPECT_EQ(KvIntFromArray(KvArrayElement(reply, 1), 0), KV_ERR_MALFORMED);
  KvFreeData(reply);
  EXPECT_TRUE(PumpForEndOfFile(fd));
  KvMaxMessageBody = saved;
}

TEST_F(ChannelLayer, TruncatedBodyThenHangUpClosesTheChannel) {
  int fd = NewClient();
  ASSERT_TRUE(WriteBytes(fd, {0, 0, 0, 100, 0, 0, 0, 2, 0, 0, 0, 90, 'a', 'b'}));
  shutdown(fd, SHUT_WR);
  for (int i = 0; i < 200 && closedCount == 0; ++i) {
    timeval slice{0, 5000};
    KvIOSelectOne(&slice);
  }
  EXPECT_EQ(closedCount, 1);
}

TEST_F(ChannelLayer, WrapUpReturnsOnceTheLastReplyIsSent) {
  int fd = NewClient();
  KvIOSendKelMsg(AllChannels, List(Int(0), Str("bye"), Int(0)));
  KvIOWrapUp();
  KvIOSelect(nullptr);
  ExpectValue(List(Int(0), Str("bye"), Int(0)), ReadValue(fd, 1));
}

TEST_F(ChannelLayer, ListenerAcceptsAndServesOverAUnixSocket) {
  TempDir dir;
  const std::string path = dir / "svc";
  int listener = ListenUnix(path);
  ASSERT_GE(listener, 0);
  KvIORegisterService(listener, KvIOKelSvrAccept);
  int fd = ConnectedClient(path);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(WriteBytes(fd, FrameOf(List(Int(1), Str("over the listener"), Int(11)))));
  ExpectValue(List(Int(0), Str("over the listener"), Int(11)), PumpForValue(fd));
  close(listener);
}

// An accept callback that turns the first client away with a text; later clients
// get the standard KEL service.
void RejectFirst(KvIOChannel* listener, const struct sockaddr*) {
  KvIORejectClient(listener, "busy\n", 5);
  KvIOSetAcceptFunc(listener, KvIOKelSvrAccept);
}

// The rejected connection gets the text and end of file; the listener goes on.
TEST_F(ChannelLayer, RejectedClientGetsTheTextAndTheListenerGoesOn) {
  TempDir dir;
  const std::string path = dir / "svc";
  int listener = ListenUnix(path);
  ASSERT_GE(listener, 0);
  KvIOChannel* channel = KvIORegisterService(listener, RejectFirst);
  KvIORejectClient(channel, "x", 1);  // no connection just accepted: nothing happens
  int turnedAway = ConnectedClient(path);
  ASSERT_GE(turnedAway, 0);
  std::string got;
  EXPECT_TRUE(PumpForEndOfFile(turnedAway, &got));
  EXPECT_EQ(got, "busy\n");
  EXPECT_EQ(AllChannels, channel);  // no connection channel was made for it
  EXPECT_EQ(AllChannels->next, nullptr);
  int fd = ConnectedClient(path);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(WriteBytes(fd, FrameOf(List(Int(1), Str("after"), Int(3)))));
  ExpectValue(List(Int(0), Str("after"), Int(3)), PumpForValue(fd));
  close(listener);
}

// A peer of another user is dropped at accept even when the socket file lets it in.
TEST_F(ChannelLayer, PeerOfAnotherUserIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
  TempDir dir;
  chmod(dir.path().c_str(), 0755);
  const std::string path = dir / "svc";
  int listener = ListenUnix(path);
  chmod(path.c_str(), 0777);
  KvIORegisterService(listener, KvIOKelSvrAccept);
  Child other = AsOtherUser([&] {
    int fd = ConnectUnix(path);
    if (fd < 0) return 6;
    WriteBytes(fd, FrameOf(List(Int(1), Int(1), Int(1))));
    return SeesEndOfFile(fd, 5) ? 0 : 7;
  });
  int status = -1;
  for (int i = 0; i < 2000 && !other.Ended(&status); ++i) {
    timeval slice{0, 5000};
    KvIOSelectOne(&slice);
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  close(listener);
}

}  // namespace
