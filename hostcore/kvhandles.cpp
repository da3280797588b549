#include "kvhandles.h"

#include <map>

#include "kvtasks.h"

namespace {

struct Lent {
  void* record;
  int kind;
  int pid;
  int32_t taskUid;
};

std::map<int32_t, Lent>& lent() {
  static auto* m = new std::map<int32_t, Lent>;
  return *m;
}
int32_t gNext = 1;

void dropTask(int pid) {
  for (auto it = lent().begin(); it != lent().end();)
    it = it->second.pid == pid ? lent().erase(it) : std::next(it);
}

}  // namespace

int32_t KvRegisterTaskHandle(void* record, int kind) {
  if (!record) return 0;
  static bool hooked = false;
  if (!hooked) {
    KvAddTaskEndHook(dropTask);
    hooked = true;
  }
  const int pid = THIMpid();
  const KvTask* t = TaskInfo(pid);
  const int32_t h = gNext++;
  lent()[h] = {record, kind, pid, t ? t->uid : 0};
  return h;
}

void* KvLookupTaskHandle(int32_t handle, int kind) {
  auto it = lent().find(handle);
  if (it == lent().end() || it->second.kind != kind) return nullptr;
  // The task that lent it must still be the one in its slot.
  const KvTask* t = TaskInfo(it->second.pid);
  if (it->second.taskUid && (!t || t->uid != it->second.taskUid)) return nullptr;
  return it->second.record;
}

void KvUnregisterTaskHandle(int32_t handle) { lent().erase(handle); }
