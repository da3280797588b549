// The socket channel layer: one-shot read callbacks from the event loop, reads that
// wait for their octets, and closing.
#include "kvsockchan.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

namespace {

int calls = 0;
int lastChannel = 0;
void Count(int channel) {
  calls++;
  lastChannel = channel;
}

struct Pair {
  Pair() { socketpair(AF_UNIX, SOCK_STREAM, 0, fds); }
  ~Pair() { close(fds[1]); }
  int fds[2];
};

}  // namespace

TEST(SocketChannels, ReadCallbackFiresOnceUntilEnabledAgain) {
  Pair p;
  int info = 7;
  int channel = KvNoteSocket(p.fds[0], Count, &info, 1);
  ASSERT_GT(channel, 100000);
  EXPECT_EQ(KvSocketGetCallBackInfo(channel), &info);
  calls = 0;
  EXPECT_EQ(KvSockRunEvents(0), 0);  // reading not enabled yet
  ASSERT_EQ(KvSockReadUp(channel), 0);
  EXPECT_EQ(KvSockRunEvents(0), 0);  // nothing to read
  ASSERT_EQ(write(p.fds[1], "abc", 3), 3);
  EXPECT_EQ(KvSockRunEvents(1000), 1);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(lastChannel, channel);
  EXPECT_EQ(KvSockRunEvents(0), 0);  // disabled by the callback
  KvSockReadUp(channel);
  EXPECT_EQ(KvSockRunEvents(0), 1);
  char buffer[8];
  EXPECT_EQ(KvTimedReadBytes(channel, buffer, 3, -1, 0), 3);
  KvSocketClose(channel);
  EXPECT_EQ(KvSockReadUp(channel), -1);
  EXPECT_EQ(KvSocketGetCallBackInfo(channel), nullptr);
}

TEST(SocketChannels, ReadsWaitForTheirOctetsOrTheEnd) {
  Pair p;
  int channel = KvNoteSocket(p.fds[0], nullptr, nullptr, 1);
  ASSERT_EQ(KvSocketWriter(channel, "hello", 5), 5);
  char buffer[8] = {};
  ASSERT_EQ(read(p.fds[1], buffer, 5), 5);
  EXPECT_STREQ(buffer, "hello");
  ASSERT_EQ(write(p.fds[1], "xy", 2), 2);
  EXPECT_EQ(KvTimedReadBytes(channel, buffer, 4, 1, 0), 2);  // time-out after 1 second
  shutdown(p.fds[1], SHUT_WR);
  EXPECT_EQ(KvTimedReadBytes(channel, buffer, 4, -1, 0), 0);  // end of file
  KvSocketClose(channel);
  EXPECT_EQ(KvSocketWriter(channel, "x", 1), -1);
  EXPECT_EQ(KvNoteSocket(-1, nullptr, nullptr, 0), -1);
}

// The time-out bounds the whole transfer, not each wait: a peer that sends an octet
// at a time, each well within the time-out, still ends the read when it runs out, and
// a peer that never reads ends the write.
TEST(SocketChannels, TheTimeOutBoundsTheWholeTransfer) {
  Pair p;
  int channel = KvNoteSocket(p.fds[0], nullptr, nullptr, 1);
  std::atomic<bool> stop{false};
  std::thread trickle([&] {
    while (!stop && write(p.fds[1], "x", 1) == 1) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  });
  char buffer[20];
  const int got = KvTimedReadBytes(channel, buffer, 20, 1, 0);
  EXPECT_GT(got, 0);
  EXPECT_LT(got, 20);
  bool timedOut = false;
  EXPECT_LT(KvReadBytesWithin(p.fds[0], buffer, 20, 300, &timedOut), 20);
  EXPECT_TRUE(timedOut);
  stop = true;
  trickle.join();

  const std::string big(8 << 20, 'x');
  errno = 0;
  EXPECT_EQ(KvSocketWriter(channel, big.data(), int(big.size()), 300), -1);
  EXPECT_EQ(errno, ETIMEDOUT);
  EXPECT_EQ(KvWriteBytesWithin(p.fds[0], big.data(), int(big.size()), 0), -1);
  EXPECT_EQ(errno, ETIMEDOUT);
  KvSocketClose(channel);
}
