// Cooperative tasks: each runs on its own guarded stack until it waits or ends;
// messages between two tasks; THIMexit's status and the end of the task's heap and
// registered instance.
#include <gtest/gtest.h>

#include <poll.h>

#include <string>
#include <vector>

#include "kvhostmain.h"
#include "kvhostsvc.h"
#include "kvmsgq.h"
#include "kvsched.h"
#include "kvtaskmem.h"
#include "kvtasks.h"

namespace {

int startTask(const char* name) {
  KvTask t;
  t.name = name;
  return KvTaskStart(t, -1);
}

std::vector<std::string>* gTrace;
int gPeer = -1;

void pinger(int, char**) {
  for (int i = 0; i < 3; ++i) {
    int32_t n = i;
    KvSendMes(gPeer, 7, &n, sizeof n);
    gTrace->push_back("ping " + std::to_string(i));
    int32_t kind = 0, back = 0;
    ASSERT_EQ(KvTimedGetMessage(THIMpid(), 1000, &kind, &back, sizeof back, nullptr), 1);
    gTrace->push_back("pong " + std::to_string(back));
  }
}

int gPinger = -1;
void ponger(int, char**) {
  for (int i = 0; i < 3; ++i) {
    int32_t kind = 0, n = 0;
    ASSERT_EQ(KvTimedGetMessage(THIMpid(), 1000, &kind, &n, sizeof n, nullptr), 1);
    n += 100;
    KvSendMes(gPinger, 8, &n, sizeof n);
  }
}

TEST(KvSched, TwoTasksTakeTurnsAtEachWait) {
  std::vector<std::string> trace;
  gTrace = &trace;
  gPinger = startTask("ping");
  gPeer = startTask("pong");
  ASSERT_EQ(KvTaskSpawn(gPinger, pinger, 0, nullptr), 0);
  ASSERT_EQ(KvTaskSpawn(gPeer, ponger, 0, nullptr), 0);
  EXPECT_EQ(KvTaskSpawn(gPeer, ponger, 0, nullptr), -1) << "a task has one main";
  EXPECT_EQ(KvRunTasks(gPinger), 0);
  EXPECT_EQ(KvRunTasks(gPeer), 0);
  EXPECT_EQ(trace, (std::vector<std::string>{"ping 0", "pong 100", "ping 1", "pong 101", "ping 2", "pong 102"}));
  KvTaskEnd(gPinger);
  KvTaskEnd(gPeer);
}

int gFreed = 0;
void* gHeapBlock = nullptr;
const char* gLow = nullptr;
const char* gHigh = nullptr;
char* gLocal = nullptr;

void exiting(int, char**) {
  char here = 0;
  gLocal = &here;
  KvTaskStackBounds(&gLow, &gHigh);
  gHeapBlock = TaskAlloc(THIMpid(), 64);
  KvSetTaskWPXData(THIMpid(), gHeapBlock, [](void* d) {
    ++gFreed;
    TaskFree(THIMpid(), d);
  }, [](void*) { return 0; });
  THIMexit(70000);
}

TEST(KvSched, ThimexitEndsTheTaskWithItsWholeStatusAndFreesItsInstance) {
  gFreed = 0;
  const int pid = startTask("exit");
  EXPECT_EQ(KvRunTaskMain(pid, exiting, 0, nullptr), 70000);
  EXPECT_EQ(gFreed, 1);
  EXPECT_EQ(KvGetTaskWPXData(pid), nullptr);
  // It ran on a stack of its own, not the host's.
  EXPECT_TRUE(gLocal > gLow && gLocal < gHigh);
  EXPECT_EQ(gHigh - gLow, ptrdiff_t(KV_TASK_STACK));
  KvTaskEnd(pid);
  EXPECT_FALSE(KvInTaskContext());
  EXPECT_EQ(KvReadyTaskCount(), 0);
}

void throwing(int, char**) { throw std::runtime_error("broken"); }

TEST(KvSched, AnotherExceptionReachesTheHostsStack) {
  const int pid = startTask("throw");
  EXPECT_THROW(KvRunTaskMain(pid, throwing, 0, nullptr), std::runtime_error);
  KvTaskEnd(pid);
}

// A task started beside its starter: it runs once the starter waits, with its own
// arguments; while both wait, one wait of the host serves them until the first of
// their waits ends (no turns spun meanwhile); at its end its slot is freed and the
// starter hears with its status.
std::vector<int32_t>* gWaits;
void recordingWait(int32_t timeoutMs, bool (*wake)(void*), void* arg) {
  gWaits->push_back(timeoutMs);
  if (!wake(arg)) poll(nullptr, 0, timeoutMs < 0 ? 1000 : timeoutMs);
}

int gStarter = -1, gBeside = -1;
void besideMain(int argc, char** argv) {
  for (int i = 0; i < argc; ++i) gTrace->push_back(std::string("arg ") + argv[i]);
  int32_t kind = 0;
  gTrace->push_back("beside waits: " + std::to_string(KvTimedGetMessage(THIMpid(), 200, &kind, nullptr, 0, nullptr)));
  THIMexit(5);
}
void starterMain(int, char**) {
  KvTask t;
  t.name = "beside";
  gBeside = KvStartTaskBeside(t, THIMpid(), besideMain, {"module", "-f", "book"},
                              [](int pid, int status, void*) {
                                const int32_t word[2] = {pid, status};
                                KvSendMes(gStarter, 9, word, sizeof word);
                              },
                              nullptr);
  gTrace->push_back(gBeside >= 0 ? "started" : "not started");
  int32_t kind = 0, word[2] = {};
  ASSERT_EQ(KvTimedGetMessage(THIMpid(), 5000, &kind, word, sizeof word, nullptr), 1);
  gTrace->push_back("ended " + std::to_string(kind) + " " + std::to_string(word[1]));
  EXPECT_EQ(word[0], gBeside);
}

TEST(KvSched, ATaskStartedBesideRunsWhileItsStarterWaits) {
  std::vector<std::string> trace;
  std::vector<int32_t> waits;
  gTrace = &trace;
  gWaits = &waits;
  const KvQueueWait before = KvSetQueueWait(recordingWait);
  gStarter = startTask("starter");
  EXPECT_EQ(KvRunTaskMain(gStarter, starterMain, 0, nullptr), 0);
  KvSetQueueWait(before);
  EXPECT_EQ(trace, (std::vector<std::string>{"started", "arg module", "arg -f", "arg book", "beside waits: 0",
                                              "ended 9 5"}));
  EXPECT_EQ(TaskInfo(gBeside), nullptr) << "its slot is free";
  ASSERT_FALSE(waits.empty()) << "the waits went to the host's wait service";
  EXPECT_LE(waits.front(), 200) << "until the first wait's end";
  EXPECT_LT(waits.size(), 40u);
  KvTaskEnd(gStarter);
  EXPECT_EQ(KvReadyTaskCount(), 0);
}

TEST(KvSched, RunningOffTheStackFaultsAtTheGuardPage) {
  // The guard page below the stack: a task that recurses without end is stopped by
  // a fault rather than writing into other memory.
  EXPECT_DEATH(
      {
        const int pid = startTask("deep");
        KvRunTaskMain(pid, [](int, char**) {
          const char *low, *high;
          KvTaskStackBounds(&low, &high);
          *const_cast<volatile char*>(low - 1) = 1;
        }, 0, nullptr);
      },
      "");
}

}  // namespace
