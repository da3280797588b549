#include "kvactive.h"

#include <cstdint>

#include "kvtasks.h"

namespace {
// By unique id: a later task in the slot of the active one is not active.
int gActive = 0;
int32_t gActiveUid = 0;
}  // namespace

int KvActiveTask() {
  const KvTask* t = TaskInfo(gActive);
  return t && t->uid == gActiveUid ? gActive : 0;
}

void KvSetActiveTask(int pid) {
  const KvTask* t = TaskInfo(pid);
  if (!t) return;
  gActive = pid;
  gActiveUid = t->uid;
}

void KvSetMeAsActiveTask() { KvSetActiveTask(THIMpid()); }
