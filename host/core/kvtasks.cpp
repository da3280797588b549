// The host's task table. A fixed array of slots, as the host keeps it: a started
// task takes the lowest free slot, and its unique id comes from a counter that
// never goes back, so a stale id never names a newer task in the same slot.
#include "kvtasks.h"

#include "kvtaskmem.h"

#include <array>
#include <optional>

namespace {

std::array<std::optional<KvTask>, MAX_PIDS>& slots() {
  static std::array<std::optional<KvTask>, MAX_PIDS> table;
  return table;
}

int32_t gNextUid = 1;

bool legal(int pid) { return pid >= 0 && pid < MAX_PIDS; }

}  // namespace

int KvTaskStart(const KvTask& task, int parent) {
  // The parent is looked up first: an ended parent's slot may be the one taken.
  const KvTask* p = TaskInfo(parent);
  int32_t parentUid = p ? p->uid : 0;
  auto& table = slots();
  for (int pid = 0; pid < MAX_PIDS; ++pid) {
    if (table[pid]) continue;
    KvTask& t = table[pid].emplace(task);
    t.uid = gNextUid++;
    t.parentUid = parentUid;
    return pid;
  }
  return -1;
}

void KvTaskEnd(int pid) {
  if (!legal(pid) || !slots()[pid]) return;
  slots()[pid].reset();
  KvTaskFreeMemory(pid);
}

const KvTask* TaskInfo(int pid) {
  if (!legal(pid) || !slots()[pid]) return nullptr;
  return &*slots()[pid];
}

int KelbFindWindow(int pid) {
  const KvTask* t = TaskInfo(pid);
  return t ? t->window : 0;
}

int KelbFindDialog(int pid) {
  const KvTask* t = TaskInfo(pid);
  return t ? t->dialog : 0;
}

int32_t KvFindLargeWindowId(int window) {
  if (window == 0) return 0;
  for (const auto& t : slots())
    if (t && t->window == window) return t->largeWindowId;
  return 0;
}

int THIMpid() { return kvRunningTask; }
