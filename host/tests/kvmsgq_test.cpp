// The tasks' message queues: order, sizes, absorbed marks, polls and bounded waits,
// and the wait service that a display installs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kvmsgq.h"
#include "kvwindow.h"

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

// Exposures that a drawing of the whole window covers leave the queue before it is
// drawn; any other message, and an exposure reaching outside, stays in its order.
TEST(MessageQueue, DropsOnlyExposuresInsideTheDrawnWindow) {
  constexpr int task = 9;
  KvFlushMessages(task);
  struct Case {
    int32_t kind, type, window, x, y, width, height;
    bool dropped;
  };
  const Case cases[] = {
      {KV_MES_XEVENT, KV_EV_EXPOSE, 4, 0, 0, 600, 450, true},       // the whole window
      {KV_MES_XEVENT, KV_EV_EXPOSE, 4, 100, 200, 50, 20, true},     // a part of it
      {KV_MES_XEVENT, KV_EV_EXPOSE, 4, 590, 0, 11, 10, false},      // one pixel past the right
      {KV_MES_XEVENT, KV_EV_EXPOSE, 4, 0, 440, 10, 11, false},      // and past the bottom
      {KV_MES_XEVENT, KV_EV_EXPOSE, 4, -1, 0, 10, 10, false},       // left of the window
      {KV_MES_XEVENT, KV_EV_EXPOSE, 5, 0, 0, 10, 10, false},        // another window
      {KV_MES_XEVENT, KV_EV_KEY_PRESS, 4, 0, 0, 10, 10, false},     // not an exposure
      {KV_MES_SYSEVENT, KV_EV_EXPOSE, 4, 0, 0, 10, 10, false},      // not an X event
  };
  for (const Case& c : cases) {
    const KvXEvent e{c.type, c.window, c.x, c.y, c.width, c.height, 0, 0, 0, 0};
    ASSERT_EQ(KvSendMes(task, c.kind, &e, sizeof e), 0);
  }
  EXPECT_EQ(KvDropCoveredExposes(task, 4, 600, 450), 2u);
  for (const Case& c : cases) {
    if (c.dropped) continue;
    KvXEvent e{};
    int32_t kind = 0;
    size_t length = 0;
    ASSERT_EQ(KvTimedGetMessage(task, 0, &kind, &e, sizeof e, &length), 1);
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(e.type, c.type);
    EXPECT_EQ(e.window, c.window);
    EXPECT_EQ(e.x, c.x);
    EXPECT_EQ(e.height, c.height);
  }
  EXPECT_EQ(KvPendingMessages(task), 0u);
}
