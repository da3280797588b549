// The tasks' message queues: order, sizes, absorbed marks, polls and bounded waits,
// and the wait service that a display installs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kvmsgq.h"

TEST(MessageQueue, OrderSizesAndMarks) {
  constexpr int task = 7;
  KvFlushMessages(task);
  ASSERT_EQ(KvSendMes(task, 202, "first", 5), 0);
  ASSERT_EQ(KvSendMes(task, 200, nullptr, 0), 0);
  const std::string big(KV_MES_MAX, 'x');
  ASSERT_EQ(KvSendMes(task, 204, big.data(), big.size()), 0);
  EXPECT_EQ(KvSendMes(task, 204, big.data(), big.size() + 1), -1);  // too long
  EXPECT_EQ(KvSendMes(-1, 1, nullptr, 0), -1);
  EXPECT_EQ(KvSendMes(100000, 1, nullptr, 0), -1);
  EXPECT_EQ(KvPendingMessages(task), 3u);

  char out[8] = {};
  int32_t kind = 0;
  size_t length = 0;
  ASSERT_EQ(KvTimedGetMessage(task, 0, &kind, out, 3, &length), 1);
  EXPECT_EQ(kind, 202);
  EXPECT_EQ(length, 5u);  // the message's size; only the room is copied
  EXPECT_EQ(std::string(out, 3), "fir");
  EXPECT_FALSE(KvMessageWasAbsorbed(task));
  KvMessageAbsorbed(task);
  EXPECT_TRUE(KvMessageWasAbsorbed(task));
  ASSERT_EQ(KvTimedGetMessage(task, 0, &kind, out, sizeof out, &length), 1);
  EXPECT_EQ(kind, 200);
  EXPECT_EQ(length, 0u);
  EXPECT_FALSE(KvMessageWasAbsorbed(task));  // each message starts unmarked
  ASSERT_EQ(KvTimedGetMessage(task, 0, &kind, nullptr, 0, &length), 1);
  EXPECT_EQ(length, KV_MES_MAX);
  EXPECT_EQ(KvTimedGetMessage(task, 0, &kind, out, sizeof out, &length), 0);  // empty: a poll
}

namespace {
int waits = 0;
int32_t lastTimeout = 0;
// A wait service that delivers a message on its second call, as a toolkit event would.
void deliverOnSecondWait(int32_t timeoutMs, bool (*)(void*), void*) {
  lastTimeout = timeoutMs;
  if (++waits == 2) KvSendMes(3, 205, "s", 1);
}
}  // namespace

TEST(MessageQueue, WaitsInTheInstalledService) {
  KvFlushMessages(3);
  KvQueueWait old = KvSetQueueWait(deliverOnSecondWait);
  int32_t kind = 0;
  size_t length = 0;
  // Without end: the service runs until a message came.
  ASSERT_EQ(KvTimedGetMessage(3, -1, &kind, nullptr, 0, &length), 1);
  EXPECT_EQ(kind, 205);
  EXPECT_EQ(waits, 2);
  EXPECT_EQ(lastTimeout, -1);
  // A poll never waits.
  waits = 10;
  EXPECT_EQ(KvTimedGetMessage(3, 0, &kind, nullptr, 0, &length), 0);
  EXPECT_EQ(waits, 10);
  KvSetQueueWait(old);
}
