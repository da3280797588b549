// Macro calls between tasks in the stand-in host: tasks run one at a time in one
// process, so switching context is setting the running task (its heap and data; the
// stack stays), and a rescheduling gives the other tasks their turn (kvsched.h);
// the delays run the sleep hook.
#include "kvtaskcall.h"

#include <map>
#include <string>
#include <vector>

#include "kvalarm.h"
#include "kvmsgq.h"
#include "kvsched.h"

int KvInTask() { return kvRunningTask > 0 && TaskInfo(kvRunningTask) ? kvRunningTask : 0; }

void VfyContext(int pid) { kvRunningTask = pid; }

int RuvePidFromUID(int32_t uid) { return uid ? KvTaskOfUid(uid) : -1; }

int ACTask1PendedOnTask2(int task1, int task2, int follow) {
  // A task never ends a wait it is blocked in itself.
  if (task1 == task2) return 1;
  // The chain of tasks worked for is bounded by the table; the count guards a cycle.
  int pid = task2;
  for (int hops = 0; hops < MAX_PIDS; ++hops) {
    const KvTask* t = TaskInfo(pid);
    if (!t || t->workingFor == 0) return 0;
    if (t->workingFor == task1) return 1;
    if (!follow) return 0;
    pid = t->workingFor;
  }
  return 0;
}

void ACImOk() {}
void KvAllowReschedule(int) { KvTaskYield(); }

KelData KvTaskCopyKelData(int pid, KelData value) {
  // An object value is a reference that does not own its two words: the task gets a
  // new object of the same handle and datum.
  if (KvIsObject(value)) {
    const auto* rec = reinterpret_cast<const KelObjectRec*>(KvRecordOf(value));
    return KvTaskMakeObjectData(pid, rec->handle, rec->datum);
  }
  return KvTaskCopyData(pid, value);
}
void KvTaskFreeKelData(int pid, KelData value) { KvTaskFreeData(pid, value); }

namespace {

const KelArrayRec* arrayOf(KelData v) { return reinterpret_cast<const KelArrayRec*>(KvRecordOf(v)); }

// Whether every record word in an owned array is one it owns (no marked address),
// walked without recursion; a flat array needs no list of arrays to visit.
bool ownsAll(KelData array) {
  std::vector<const KelArrayRec*> pending;
  for (const KelArrayRec* a = arrayOf(array); a;) {
    for (int32_t i = 0; i < a->count; ++i) {
      const KelData v = a->slots[i];
      if (v == KV_NULL || KvIsImmediate(v)) continue;
      if ((v & 3) != 0) return false;
      if (KvTypeCode(v) == KV_TYPE_ARRAY) pending.push_back(arrayOf(v));
    }
    a = nullptr;
    if (!pending.empty()) a = pending.back(), pending.pop_back();
  }
  return true;
}

}  // namespace

KelData KvTaskTakeKelData(int pid, int from, KelData value) {
  // Every task's values are blocks of the one C-library heap: an owned value changes
  // hands as it is.
  if (value == KV_NULL || KvIsImmediate(value)) return value;
  if ((value & 3) == 0 && (KvRecordOf(value)->type != KV_TYPE_ARRAY || ownsAll(value))) return value;
  const KelData copy = KvTaskCopyKelData(pid, value);
  KvTaskFreeKelData(from, value);
  return copy;
}

int KelGetModuleStartInd(const char* module) {
  static auto* starts = new std::map<std::string, int>;
  if (!module || !*module) return 0;
  auto [it, added] = starts->try_emplace(module, 0);
  if (added) it->second = int(starts->size()) * 10000;
  return it->second;
}

void KvDelay(int milliseconds) { KvSleepMilliseconds(milliseconds); }
void KvSleepSeconds(int seconds) {
  KvTaskYield();
  KvSleepMilliseconds(seconds * 1000);
}

int KvTaskHasMessagesQueued(int pid) { return KvPendingMessages(pid) > 0 ? 1 : 0; }
int RuveExposuresMayBeComing() { return 0; }

void KvSetTaskBusy(int pid, int busy) {
  if (KvTask* t = KvTaskSlot(pid)) t->flags = uint8_t(busy ? t->flags | KV_TASK_BUSY : t->flags & ~KV_TASK_BUSY);
}

void KvSetTaskWorkingFor(int pid, int32_t forPid) {
  if (KvTask* t = KvTaskSlot(pid)) t->workingFor = forPid;
}

int32_t KvTaskWorkingFor(int pid) {
  const KvTask* t = TaskInfo(pid);
  return t ? t->workingFor : 0;
}

void KvSetTaskKelWindow(int pid, int window) {
  KvTask* t = KvTaskSlot(pid);
  if (!t) return;
  t->kelWindow = int16_t(window);
  t->flags = uint8_t(window ? t->flags | KV_TASK_HAS_KEL_WINDOW : t->flags & ~KV_TASK_HAS_KEL_WINDOW);
}

namespace {
KvTaskIdleHook gIdleHook = nullptr;
std::string& curMacroName() {
  static auto* name = new std::string;
  return *name;
}
}  // namespace

const char* KelGetCurMacroName() { return curMacroName().c_str(); }
void KelSetCurMacroName(const char* name) { curMacroName() = name ? name : ""; }

KvTaskIdleHook KvSetTaskIdleHook(KvTaskIdleHook hook) {
  KvTaskIdleHook old = gIdleHook;
  gIdleHook = hook;
  return old;
}

void KvTaskIdle(int pid) {
  if (gIdleHook) gIdleHook(pid);
}
