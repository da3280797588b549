// The active task: set by number or by the running task, never a free slot, and not
// handed on to a later task in the active one's slot.
#include <gtest/gtest.h>

#include "kvactive.h"
#include "kvtasks.h"

TEST(ActiveTask, FollowsTheTaskMadeActiveWhileItRuns) {
  const int a = KvTaskStart(KvTask{KV_APP_KEL, "a"}, -1), b = KvTaskStart(KvTask{KV_APP_KEL, "b"}, -1);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  KvSetActiveTask(a);
  EXPECT_EQ(KvActiveTask(), a);
  kvRunningTask = b;
  KvSetMeAsActiveTask();
  kvRunningTask = 0;
  EXPECT_EQ(KvActiveTask(), b);
  KvSetActiveTask(MAX_PIDS - 1);  // free
  KvSetActiveTask(-3);
  EXPECT_EQ(KvActiveTask(), b);
  KvTaskEnd(b);
  EXPECT_EQ(KvActiveTask(), 0);
  const int again = KvTaskStart(KvTask{KV_APP_KEL, "again"}, -1);
  EXPECT_EQ(again, b);
  EXPECT_EQ(KvActiveTask(), 0) << "a new task in the slot is not the one made active";
  KvTaskEnd(again);
  KvTaskEnd(a);
}
