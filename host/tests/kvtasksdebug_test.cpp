// The debugger's state of the host's tasks: breakpoints and stop functions per task,
// the debug record that goes with its task, responses by unique id, frames and
// variables of the debugged run, and the process-wide flags and events.
#include <gtest/gtest.h>

#include <cstring>

#include "kvmsgq.h"
#include "kvtasks.h"

namespace {

// Runs the test's work as a task of its own and ends every task it started.
class TaskDebugger : public ::testing::Test {
protected:
  // Remembers the pid for TearDown, so a test may leave its tasks running.
  int Start() {
    int pid = KvTaskStart(KvTask{KV_APP_KEL, "macro"}, -1);
    EXPECT_GE(pid, 0);
    started_.push_back(pid);
    return pid;
  }
  // A pid can be ended twice here: a test may end a task itself, and a reused slot puts the same
  // pid in the list again. Clearing kvRunningTask first makes the detach act for 0, which undoes
  // an attachment made outside any started task; those of started tasks go when the tasks end.
  void TearDown() override {
    kvRunningTask = 0;
    for (int pid : started_) KvTaskEnd(pid);
    KelDetachDebugger();
    KelSetErrorBreak(0);
  }
  std::vector<int> started_;
};

TEST_F(TaskDebugger, BreakpointsBelongToTheRunningTaskAndEndWithIt) {
  int a = Start(), b = Start();
  kvRunningTask = a;
  KelData condition = KvMakeStrData(-1, "I > 3");
  EXPECT_EQ(KelSetBreakPoint("MAIN", 10, condition), 1);
  KvFreeData(condition);  // the breakpoint keeps its own copy
  EXPECT_EQ(KelSetBreakPoint("MAIN", 12, KV_NULL), 1);
  EXPECT_EQ(KelSetBreakPoint("", 3, KV_NULL), 0);
  EXPECT_EQ(KelSetBreakPoint("MAIN", 0, KV_NULL), 0);
  EXPECT_EQ(KelSetBreakPoint(nullptr, 3, KV_NULL), 0);
  kvRunningTask = b;
  // Set under b, this one must not appear in the list of a.
  EXPECT_EQ(KelSetBreakPoint("OTHER", 1, KV_NULL), 1);

  const auto& list = KelTaskBreakPoints(a);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].function, "MAIN");
  EXPECT_EQ(list[0].line, 10);
  EXPECT_STREQ(KvStrPtrFromDataPtr(list[0].condition.get()), "I > 3");
  EXPECT_EQ(list[1].condition.get(), KV_NULL);

  // Setting again where one is replaces its condition.
  kvRunningTask = a;
  // The entry keeps its place: the list still has two breakpoints, and index 0 now holds "J"
  // instead of "I > 3".
  condition = KvMakeStrData(-1, "J");
  EXPECT_EQ(KelSetBreakPoint("MAIN", 10, condition), 1);
  KvFreeData(condition);
  ASSERT_EQ(KelTaskBreakPoints(a).size(), 2u);
  EXPECT_STREQ(KvStrPtrFromDataPtr(KelTaskBreakPoints(a)[0].condition.get()), "J");

  EXPECT_EQ(KelClrBreakPoint("MAIN", 10), 1);
  EXPECT_EQ(KelClrBreakPoint("MAIN", 10), 0);
  EXPECT_EQ(KelClrBreakPoint("main", 12), 0);  // function names are compared as given
  ASSERT_EQ(KelTaskBreakPoints(a).size(), 1u);
  EXPECT_EQ(KelTaskBreakPoints(a)[0].line, 12);
  // Clears for the running task alone, which is a, so the breakpoint of b survives.
  KelClrAllBreaks();
  EXPECT_TRUE(KelTaskBreakPoints(a).empty());
  EXPECT_EQ(KelTaskBreakPoints(b).size(), 1u);

  // A new task in the ended task's slot starts without its breakpoints.
  kvRunningTask = 0;
  KvTaskEnd(b);
  int c = Start();
  EXPECT_EQ(c, b);
  EXPECT_TRUE(KelTaskBreakPoints(c).empty());
  // Pids just outside the table, -1 and MAX_PIDS, give an empty list.
  EXPECT_TRUE(KelTaskBreakPoints(-1).empty());
  EXPECT_TRUE(KelTaskBreakPoints(MAX_PIDS).empty());
}

TEST_F(TaskDebugger, StopFunctionsAreSetAndClearedPerTask) {
  int a = Start();
  kvRunningTask = a;
  EXPECT_EQ(KelDbgStopInFunc("SUB1", 1), 1);
  // The repeat also reports 1 but adds no second entry, so a single clear empties the list and the
  // next clear returns 0.
  EXPECT_EQ(KelDbgStopInFunc("SUB1", 1), 1);  // once only
  EXPECT_EQ(KelDbgStopInFunc("", 1), 0);
  ASSERT_EQ(KelTaskStopFunctions(a).size(), 1u);
  EXPECT_EQ(KelDbgStopInFunc("SUB1", 0), 1);
  EXPECT_EQ(KelDbgStopInFunc("SUB1", 0), 0);
  EXPECT_TRUE(KelTaskStopFunctions(a).empty());
}

TEST_F(TaskDebugger, ResponsesAreQueuedOnlyForAWaitingTaskByItsUniqueId) {
  int a = Start();
  // Read while the task lives, because the id is needed again after the task has ended.
  int32_t uid = TaskInfo(a)->uid;
  EXPECT_EQ(KvTaskOfUid(uid), a);
  EXPECT_EQ(KvTaskOfUid(uid + 1000), -1);
  EXPECT_EQ(KelDebugResponse(uid, 3), 0);  // not waiting
  // The waiting flag alone decides whether a response is accepted: the same call returned 0 just
  // before.
  KelTaskDebugRecord(a)->waiting = true;
  EXPECT_EQ(KelDebugResponse(uid, 3), 1);
  EXPECT_EQ(KelDebugResponse(uid, 5), 1);
  // Oldest first. The 3 refused before the task waited was dropped, not kept for later, or the
  // queue would hold three entries.
  EXPECT_EQ(KelTaskDebugRecord(a)->responses, (std::deque<int>{3, 5}));
  EXPECT_EQ(KelDebugResponse(uid + 1000, 3), 0);

  EXPECT_EQ(KelDbgExecuteToHere(uid, "/m/a.am", 7), 1);
  EXPECT_EQ(KelTaskDebugRecord(a)->runToFile, "/m/a.am");
  EXPECT_EQ(KelTaskDebugRecord(a)->runToLine, 7);
  EXPECT_EQ(KelDbgExecuteToHere(uid, "", 7), 0);
  EXPECT_EQ(KelDbgExecuteToHere(uid, "/m/a.am", 0), 0);
  EXPECT_EQ(KelDbgExecuteToHere(uid + 1000, "/m/a.am", 7), 0);

  // The record goes with its task: an ended task's id names nothing.
  KvTaskEnd(a);
  EXPECT_EQ(KelDebugResponse(uid, 3), 0);
  // The slot still yields a record after the end, but a fresh one: the flag set above and the
  // queued 3 and 5 are gone.
  EXPECT_FALSE(KelTaskDebugRecord(a)->waiting);
  EXPECT_TRUE(KelTaskDebugRecord(a)->responses.empty());
}

TEST_F(TaskDebugger, FramesAndVariablesOfTheDebuggedRun) {
  EXPECT_EQ(KelWhereBreakFrame(0), nullptr);
  EXPECT_FALSE(KelDbgGetStopStatus());
  int a = Start();
  KelDebugRecord* r = KelTaskDebugRecord(a);
  r->stopped = true;
  // Frame 0 is the innermost, where the run stopped; frame 1 is its caller.
  r->frames.resize(2);
  r->frames[0].function = "SUB1";
  r->frames[0].line = 4;
  r->frames[0].variables["COUNT"] = KelHeldData(KvMakeIntData(9));
  r->frames[0].formats = KelHeldData(KvMakeArray(1));
  r->frames[1].function = "MAIN";
  // The record says stopped, yet the status stays false until KelSetDebuggedTask names the task
  // whose record is consulted.
  EXPECT_FALSE(KelDbgGetStopStatus());  // no run is followed yet
  KelSetDebuggedTask(a);
  EXPECT_EQ(KelDebuggedTask(), a);
  EXPECT_TRUE(KelDbgGetStopStatus());

  ASSERT_NE(KelWhereBreakFrame(1), nullptr);
  EXPECT_EQ(KelWhereBreakFrame(1)->function, "MAIN");
  EXPECT_EQ(KelWhereBreakFrame(2), nullptr);
  EXPECT_EQ(KelWhereBreakFrame(-1), nullptr);

  KelData value = KV_NULL, formats = KV_NULL;
  // Variable names ignore case, unlike the function names of breakpoints: "count" finds the entry
  // stored as "COUNT".
  EXPECT_TRUE(KelFetchVar("count", 0, &value, &formats));
  EXPECT_EQ(KvIntFromDataPtr(value), 9);
  EXPECT_TRUE(KvIsArray(formats));
  // Lookup stays in the given frame and does not search outward: frame 1 exists but lacks COUNT,
  // while frame 2 does not exist. The formats pointer may be null.
  EXPECT_FALSE(KelFetchVar("COUNT", 1, &value, nullptr));  // not in the caller's frame
  EXPECT_FALSE(KelFetchVar("COUNT", 2, &value, nullptr));
  EXPECT_FALSE(KelFetchVar("TOTAL", 0, &value, nullptr));

  // Ending the followed task also stops the following, so no frame can be reached through a stale
  // pid.
  KvTaskEnd(a);
  EXPECT_EQ(KelDebuggedTask(), -1);
  EXPECT_EQ(KelWhereBreakFrame(0), nullptr);
}

TEST_F(TaskDebugger, AttachErrorBreakAndRecordedEvents) {
  EXPECT_FALSE(KelDebuggerAttached());
  EXPECT_EQ(KelAttachDebugger(), 1);
  EXPECT_TRUE(KelDebuggerAttached());
  KelDetachDebugger();
  EXPECT_FALSE(KelDebuggerAttached());

  KelSetErrorBreak(5);
  EXPECT_TRUE(KelGetErrorBreak());
  KelSetErrorBreak(0);
  EXPECT_FALSE(KelGetErrorBreak());

  // The list is process-wide and may already hold events, so the checks count from its present
  // size: with 4 before, the new codes sit at 4 and 5.
  int before = KvArraySize(KelRecordedEvents());
  KelRecord(23);
  KelRecord(7);
  KelData events = KelRecordedEvents();
  ASSERT_EQ(KvArraySize(events), before + 2);
  EXPECT_EQ(KvIntFromArray(events, before), 23);
  EXPECT_EQ(KvIntFromArray(events, before + 1), 7);
}

TEST_F(TaskDebugger, EachTaskAttachesOnceAndAStopIsReportedToEveryDebugger) {
  // The third task is the one being debugged; a and b are its debuggers.
  int a = Start(), b = Start(), run = Start();
  kvRunningTask = a;
  KelAttachDebugger();
  KelAttachDebugger();  // once per task
  kvRunningTask = b;
  KelAttachDebugger();
  EXPECT_EQ(KelNumDebuggers(), 2);
  KelDebugRecord* r = KelTaskDebugRecord(run);
  r->frames.resize(2);
  const char* const where[][2] = {{"SUB1", "/m/a.km"}, {"MAIN", "/m/b.km"}};
  for (size_t i = 0; i < 2; ++i) {
    r->frames[i].function = where[i][0];
    r->frames[i].file = where[i][1];
    r->frames[i].line = i == 0 ? 7 : 3;
  }
  std::string macro, file;
  int line = 0;
  EXPECT_EQ(KelWhereBreak(&macro, &line, &file, 1), 0);  // no run is followed yet
  EXPECT_EQ(KelDbgReportStop(1), 0);
  KelSetDebuggedTask(run);
  ASSERT_EQ(KelWhereBreak(&macro, &line, &file, 1), 1);
  EXPECT_EQ(macro + ":" + std::to_string(line) + ":" + file, "MAIN:3:/m/b.km");
  // Level 2 is past the last of two frames. The call returns 0 with null outputs.
  EXPECT_EQ(KelWhereBreak(nullptr, nullptr, nullptr, 2), 0);

  // The stop word, then [state, line, run id, file, macro] behind its length.
  ASSERT_EQ(KelDbgReportStop(6), 2);
  for (int pid : {a, b}) {
    int32_t kind = 0;
    unsigned char bytes[KV_MES_MAX];
    size_t length = 0;
    // A time-out of 0 only polls, so the report must already be in each queue when
    // KelDbgReportStop returns.
    ASSERT_EQ(KvTimedGetMessage(pid, 0, &kind, bytes, sizeof bytes, &length), 1);
    EXPECT_EQ(kind, KEL_MES_DEBUGGER);
    int32_t word = 0;
    // Copied out bytewise, since the byte buffer has no alignment suited to an int32_t.
    std::memcpy(&word, bytes, 4);
    EXPECT_EQ(word, KEL_DEBUG_STOP_WORD);
    // Rebuilds the array from the bytes after the four-byte word; the test owns the result and
    // frees it at the end of the round.
    KelData stop = KvMemRead(bytes + 4);
    EXPECT_EQ(KvIntFromArray(stop, 0), 6);
    EXPECT_EQ(KvIntFromArray(stop, 1), 7);
    EXPECT_EQ(KvIntFromArray(stop, 2), TaskInfo(run)->uid);
    EXPECT_STREQ(KvStrPtrFromArray(stop, 3), "/m/a.km");
    EXPECT_STREQ(KvStrPtrFromArray(stop, 4), "SUB1");
    KvFreeData(stop);
  }
  // A debugger that ends is detached.
  kvRunningTask = 0;
  // Task b ends while still attached, and the count drops from 2 to 1 without a detach call.
  KvTaskEnd(b);
  EXPECT_EQ(KelNumDebuggers(), 1);
  kvRunningTask = a;
  // Detaching acts for the running task, so a must be made current first. One detach is enough,
  // although a attached twice.
  KelDetachDebugger();
  EXPECT_EQ(KelNumDebuggers(), 0);
}

}  // namespace
