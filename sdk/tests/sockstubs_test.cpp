// The non-blocking socket entry points of this SDK end the process when reached.
#include "sockstubs.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

TEST(SocketStubs, EveryEntryAborts) {
  char buffer[4] = {};
  EXPECT_EXIT(KvFdTimedReadBytes(0, buffer, 4, -1, 1), testing::KilledBySignal(SIGABRT), "");
  EXPECT_EXIT(KvFdSocketWriter(1, buffer, 4), testing::KilledBySignal(SIGABRT), "");
  EXPECT_EXIT(KvSockMakeChannelNonBlocking(0), testing::KilledBySignal(SIGABRT), "");
  EXPECT_EXIT(KvSocketClose(100001), testing::KilledBySignal(SIGABRT), "");
  EXPECT_EXIT(KvSockUidFromFd(0), testing::KilledBySignal(SIGABRT), "");
}

}  // namespace
