// The macro recorder: steps of the running task while it records, typed characters
// joined, a window's title once per run of steps, nothing for a task that does not
// record, and no buffer handed on to the next task in the same slot.
#include <gtest/gtest.h>

#include "kvrecord.h"
#include "kvtasks.h"

namespace {

class Recorder : public ::testing::Test {
protected:
  int Start() {
    const int pid = KvTaskStart(KvTask{KV_APP_KEL, "macro"}, -1);
    EXPECT_GE(pid, 0);
    started_.push_back(pid);
    return pid;
  }
  void TearDown() override {
    kvRunningTask = 0;
    for (int pid : started_) {
      KelClearRecording(pid);
      KvTaskEnd(pid);
    }
  }
  std::vector<int> started_;
};

std::vector<std::pair<int, std::string>> stepsOf(int pid) {
  std::vector<std::pair<int, std::string>> out;
  for (const KelRecordedStep& s : KelRecordedSteps(pid)) out.emplace_back(s.code, s.text);
  return out;
}

TEST_F(Recorder, KeepsTheRecordingTasksStepsInOrder) {
  const int a = Start(), b = Start();
  KelSetLearnMode(a, true);
  kvRunningTask = a;
  EXPECT_TRUE(IsKelInLearnMode());
  KelRecord(KEL_REC_WINDOW_TITLE, "letter.kw");
  for (char c : std::string("Dear \"Sir\"")) KelRecord(KEL_REC_TYPED_CHAR, int(static_cast<unsigned char>(c)));
  KelRecord(KEL_REC_STATEMENT, "WP_PASTE@()");
  KelRecord(KEL_REC_TYPED_CHAR, 'x');
  KelRecord(KEL_REC_WINDOW_TITLE, "letter.kw");  // same window: nothing new
  KelRecord(KEL_REC_WINDOW_TITLE, "memo.kw");
  // Ignored: empty and null texts, characters out of range, unknown codes.
  KelRecord(KEL_REC_STATEMENT, "");
  KelRecord(KEL_REC_STATEMENT, nullptr);
  KelRecord(KEL_REC_TYPED_CHAR, 0);
  KelRecord(KEL_REC_TYPED_CHAR, 256);
  KelRecord(7, "what");
  kvRunningTask = b;  // not recording
  EXPECT_FALSE(IsKelInLearnMode());
  KelRecord(KEL_REC_STATEMENT, "WP_CUT@()");
  const std::vector<std::pair<int, std::string>> want = {{24, "letter.kw"}, {22, "Dear \"Sir\""},
                                                         {5, "WP_PASTE@()"}, {22, "x"}, {24, "memo.kw"}};
  EXPECT_EQ(stepsOf(a), want);
  EXPECT_TRUE(KelRecordedSteps(b).empty());

  // Stopping keeps the buffer for reading back; starting again begins afresh.
  KelSetLearnMode(a, false);
  kvRunningTask = a;
  KelRecord(KEL_REC_STATEMENT, "late");
  EXPECT_EQ(stepsOf(a), want);
  KelSetLearnMode(a, true);
  EXPECT_TRUE(KelRecordedSteps(a).empty());
}

TEST_F(Recorder, ATaskInTheSameSlotLaterFindsNoBuffer) {
  const int a = KvTaskStart(KvTask{KV_APP_KEL, "first"}, -1);
  KelSetLearnMode(a, true);
  kvRunningTask = a;
  KelRecord(KEL_REC_STATEMENT, "WP_COPY@()");
  kvRunningTask = 0;
  KvTaskEnd(a);
  const int again = Start();
  ASSERT_EQ(again, a);  // the slot is reused
  kvRunningTask = again;
  EXPECT_FALSE(IsKelInLearnMode());
  KelRecord(KEL_REC_STATEMENT, "WP_CUT@()");
  EXPECT_TRUE(KelRecordedSteps(again).empty());
  // A free slot cannot be made to record.
  KelSetLearnMode(60, true);
  EXPECT_FALSE(KelTaskIsRecording(60));
}

}  // namespace
