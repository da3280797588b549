// The host's side of a macro call between tasks: the deadlock test of a wait along
// the tasks worked for, the module symbol blocks, the interpreter's task, the uid
// lookup, the busy and window bits, built-ins that a module enters, and a result
// handed from one task to another.
#include <gtest/gtest.h>

#include "kvbuiltins.h"
#include "kvtaskcall.h"
#include "kvtasks.h"

namespace {

struct Tasks {
  int a, b, c;
  Tasks() {
    if (!TaskInfo(0)) KvTaskStart(KvTask{}, -1);
    a = KvTaskStart(KvTask{}, 0);
    b = KvTaskStart(KvTask{}, 0);
    c = KvTaskStart(KvTask{}, 0);
  }
  ~Tasks() {
    KvTaskEnd(a);
    KvTaskEnd(b);
    KvTaskEnd(c);
  }
};

TEST(TaskCall, WaitingDeadlocksAlongTheTasksWorkedFor) {
  Tasks t;
  EXPECT_EQ(ACTask1PendedOnTask2(t.a, t.a, 0), 1);
  EXPECT_EQ(ACTask1PendedOnTask2(t.a, t.b, 1), 0);
  KvSetTaskWorkingFor(t.b, t.a);  // b works for a: a waits for b
  EXPECT_EQ(ACTask1PendedOnTask2(t.a, t.b, 0), 1);
  KvSetTaskWorkingFor(t.c, t.b);  // c for b for a
  EXPECT_EQ(ACTask1PendedOnTask2(t.a, t.c, 0), 0);
  EXPECT_EQ(ACTask1PendedOnTask2(t.a, t.c, 1), 1);
  KvSetTaskWorkingFor(t.a, t.c);  // a cycle ends the walk
  EXPECT_EQ(ACTask1PendedOnTask2(0, t.a, 1), 0);
  EXPECT_EQ(KvTaskWorkingFor(t.c), t.b);
}

TEST(TaskCall, TasksAndTheirBits) {
  Tasks t;
  VfyContext(t.b);
  EXPECT_EQ(THIMpid(), t.b);
  EXPECT_EQ(KvInTask(), t.b);
  VfyContext(0);
  EXPECT_EQ(KvInTask(), 0);
  EXPECT_EQ(RuvePidFromUID(TaskInfo(t.c)->uid), t.c);
  EXPECT_EQ(RuvePidFromUID(0), -1);
  KvSetTaskBusy(t.a, 1);
  KvSetTaskKelWindow(t.a, 7);
  EXPECT_EQ(TaskInfo(t.a)->flags, KV_TASK_BUSY | KV_TASK_HAS_KEL_WINDOW);
  EXPECT_EQ(TaskInfo(t.a)->kelWindow, 7);
  KvSetTaskBusy(t.a, 0);
  KvSetTaskKelWindow(t.a, 0);
  EXPECT_EQ(TaskInfo(t.a)->flags, 0);
  KvSetTaskBusy(MAX_PIDS + 1, 1);  // no slot: nothing happens
}

TEST(TaskCall, ModuleStartIndexesAreStableAndDistinct) {
  const int ss = KelGetModuleStartInd("ss_test_syms");
  const int wp = KelGetModuleStartInd("wp_test_syms");
  EXPECT_NE(ss, 0);
  EXPECT_NE(ss, wp);
  EXPECT_EQ(KelGetModuleStartInd("ss_test_syms"), ss);
  EXPECT_EQ(KelGetModuleStartInd(""), 0);
}

KelData answer(KelData) { return KvMakeIntData(42); }

TEST(TaskCall, ModuleBuiltinsJoinTheRegistry) {
  static const KelBuiltin mine[] = {{"TEST_ANSWER@", answer}};
  EXPECT_EQ(KelFindBuiltin("TEST_ANSWER@"), nullptr);
  KelRegisterBuiltins(mine);
  const KelBuiltin* b = KelFindBuiltin("TEST_ANSWER@");
  ASSERT_NE(b, nullptr);
  KelData r;
  KelCallError e;
  ASSERT_TRUE(KelCallBuiltin(*b, KV_NULL, &r, &e));
  EXPECT_EQ(KvIntFromDataPtr(r), 42);
  EXPECT_NE(KelFindBuiltin("KelbReadDataFile"), nullptr);  // the host's own still first
}

TEST(TaskCall, AResultChangesHandsAsItIsUnlessItHoldsABorrowedRecord) {
  Tasks t;
  // Owned values, flat and nested, are handed over without a copy.
  const KelData text = KvMakeStrData(-1, "A1..B2");
  EXPECT_EQ(KvTaskTakeKelData(t.a, t.b, text), text);
  KelData nested = KvAddIntToArray(KvMakeArray(2), 0, 7);
  nested = KvAddArrayToArray(nested, 1, KvAddStrToArray(KvMakeArray(1), 0, "x"));
  EXPECT_EQ(KvTaskTakeKelData(t.a, t.b, nested), nested);
  EXPECT_EQ(KvTaskTakeKelData(t.a, t.b, KV_NULL), KV_NULL);
  EXPECT_EQ(KvTaskTakeKelData(t.a, t.b, KvMakeIntData(5)), KvMakeIntData(5));
  // A record another owns (a marked word), at the top or deep inside, is copied: the
  // caller gets a value of its own and the owner keeps its record.
  const KelData owned = KvMakeStrData(-1, "kept");
  KelData holder = KvMakeArray(1);
  KelData inner = KvMakeArray(1);
  KvArrayDataAddr(inner)[0] = owned | 1;
  holder = KvAddArrayToArray(holder, 0, inner);
  const KelData taken = KvTaskTakeKelData(t.a, t.b, holder);
  EXPECT_NE(taken, holder);
  EXPECT_STREQ(KvStrPtrFromDataPtr(KvArrayElement(KvArrayElement(taken, 0), 0)), "kept");
  EXPECT_NE(KvArrayElement(KvArrayElement(taken, 0), 0) & ~KelData(1), owned);
  const KelData top = KvTaskTakeKelData(t.a, t.b, owned | 1);
  EXPECT_NE(top, owned);
  EXPECT_STREQ(KvStrPtrFromDataPtr(top), "kept");
  EXPECT_STREQ(KvStrPtrFromDataPtr(owned), "kept");
  for (KelData d : {text, nested, taken, top, owned}) KvFreeData(d);
}

}  // namespace
