// The task heap's guards and their check, and dialog pokes between tasks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kvpoke.h"
#include "kvtaskcall.h"
#include "kvtaskmem.h"
#include "kvtasks.h"

namespace {

// Damages guarded task-heap blocks on purpose and counts what the checks find, then sends pokes to
// listeners owned by two tasks and compares what they recorded. The guard setting is process-wide,
// so it is held by a scope object that turns it off even when an assertion leaves the test early.
// The poke half shares its record and its removal switch through globals.
struct Guards {
  Guards() { KvSetTaskMemGuards(true); }
  ~Guards() { KvSetTaskMemGuards(false); }
};

TEST(KvTaskMem, TheCheckFindsBlocksWrittenPastTheirEnd) {
  const int task = 41;
  TaskAlloc(task, 10);  // made without guards: not in the check
  Guards on;
  auto* a = static_cast<char*>(TaskAlloc(task, 10));
  auto* c = static_cast<char*>(TaskCalloc(task, 3, 4));
  auto* r = static_cast<char*>(TaskRealloc(task, TaskAlloc(task, 4), 40));
  auto* other = static_cast<char*>(TaskAlloc(42, 8));
  std::memset(a, 1, 10);
  std::memset(c, 2, 12);
  std::memset(r, 3, 40);
  EXPECT_EQ(KvTaskMemCheck(task), 0);
  EXPECT_EQ(c[11], 2);
  // Each write lands on the first byte past the requested size. Blocks a and r give task 41 two
  // damaged blocks; the one of task 42 brings the total over all tasks to three.
  a[10] = 0;
  r[40] = 0;
  other[8] = 0;
  testing::internal::CaptureStderr();
  EXPECT_EQ(KvTaskMemCheck(task), 2);
  EXPECT_EQ(RuveMemCheck(), 3);
  EXPECT_EQ(KvTaskMemCheck(task), 2);  // still damaged, reported once
  const std::string said = testing::internal::GetCapturedStderr();
  size_t reports = 0;
  for (size_t at = said.find("written past its end"); at != std::string::npos; at = said.find("written past its end", at + 1))
    ++reports;
  // The first check reports a and r, the second adds only the block of task 42, and the third adds
  // nothing: three texts for seven counted findings.
  EXPECT_EQ(reports, 3u) << said;
  EXPECT_NE(said.find("of task 41 (10 bytes)"), std::string::npos) << said;
  // Freed and let-go blocks leave the check.
  TaskFree(task, a);
  // Letting r go from the task comes before std::free, so that neither the check nor
  // KvTaskFreeMemory meets the freed block.
  KvReallocToAnotherTask(r, 0);
  EXPECT_EQ(KvTaskMemCheck(task), 0);
  std::free(r);
  KvTaskFreeMemory(task);
  KvTaskFreeMemory(42);
  EXPECT_EQ(RuveMemCheck(), 0);
}

struct Heard {
  int code;
  std::string text;
  int task;
};
std::vector<Heard> gHeard;
int gRemoveOnPoke = 0;

void listener(int code, KelData data, void* arg) {
  // The number behind arg is added to the code, which tells the listeners apart: 10128 is recorded
  // as 11128 by the one given 1000.
  gHeard.push_back({code + *static_cast<int*>(arg), KvIsString(data) ? KvStrPtrFromDataPtr(data) : "", THIMpid()});
  if (gRemoveOnPoke) TmRemovePokeListener(gRemoveOnPoke);
}

int startTask(const char* name) {
  KvTask t;
  t.name = name;
  return KvTaskStart(t, -1);
}

TEST(TmPokeDialogs, PokesReachTheirOwnersListenersInTheListenersTask) {
  gHeard.clear();
  const int first = startTask("first"), second = startTask("second");
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  // The addresses of docA and docB serve only as owner keys. The listeners read zero and thousand
  // through their pointers, so both must live as long as the listeners do.
  int docA = 0, docB = 0, zero = 0, thousand = 1000;
  TmAddPokeListener(&docA, first, {}, listener, &zero);
  // The code list limits this listener to 10128, while the empty list above lets every code
  // through.
  const int onlyZoom = TmAddPokeListener(&docB, second, {10128}, listener, &thousand);
  EXPECT_TRUE(TmHavePokeListeners(&docA, 10102));
  EXPECT_FALSE(TmHavePokeListeners(&docB, 10102));
  EXPECT_TRUE(TmHavePokeListeners(nullptr, 10128));

  const int before = THIMpid();
  EXPECT_EQ(TmPokeDialogs(&docB, 10102, nullptr), 0);
  EXPECT_EQ(TmPokeDialogs(&docA, 10102, nullptr), 1);
  EXPECT_EQ(TmPokeDialogs(nullptr, 10128, "/tmp/x.kw"), 2);  // every task's
  EXPECT_EQ(THIMpid(), before);
  ASSERT_EQ(gHeard.size(), 3u);
  EXPECT_EQ(gHeard[0].code, 10102);
  EXPECT_EQ(gHeard[0].task, first);
  EXPECT_EQ(gHeard[1].text, "/tmp/x.kw");
  EXPECT_EQ(gHeard[2].code, 11128);
  EXPECT_EQ(gHeard[2].task, second);

  // A listener another removes while the poke runs is not reached; a task's
  // listeners go with the task.
  gHeard.clear();
  // The first listener now removes the second during the poke, so one is reached instead of two.
  // The next poke also gives 1 because the removal lasts.
  gRemoveOnPoke = onlyZoom;
  EXPECT_EQ(TmPokeDialogs(nullptr, 10128, nullptr), 1);
  gRemoveOnPoke = 0;
  EXPECT_EQ(TmPokeDialogs(nullptr, 10128, nullptr), 1);
  KvTaskEnd(first);
  EXPECT_FALSE(TmHavePokeListeners(nullptr, 10128));
  EXPECT_EQ(TmPokeDialogs(nullptr, 10128, nullptr), 0);
  KvTaskEnd(second);
}

}  // namespace
