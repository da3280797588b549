// The host's table of tasks: one slot per task the host runs (a task's number is
// its slot, 0 to MAX_PIDS-1), with its application kind, name, unique id, related
// tasks, the window or dialog it owns and the document instance registered for it.
// Programs and tests start tasks here; the task dumps and lookups read the table.
#pragma once

#include <cstdint>
#include <string>

constexpr int MAX_PIDS = 100;

// Application kinds of a task.
enum : int32_t {
  KV_APP_WP = 105,
  KV_APP_GE = 110,
  KV_APP_SS = 112,
  KV_APP_KEL = 163,
};

// A task as the host keeps it. Task numbers are reused once a task ends; unique
// ids are not, so a task's relatives are named by number while they run (master,
// parasite) and its parent by unique id, which outlives the parent.
struct KvTask {
  int32_t appKind = 0;         // one of the kinds above, 0 for none
  std::string name;            // empty when the task has none
  int32_t uid = 0;             // unique id, given by KvTaskStart
  int32_t master = -1;         // number of the task's master, -1 for none
  int32_t parentUid = 0;       // unique id of the task that started it, 0 for none
  int32_t parasite = -1;       // number of the task's parasite task, -1 for none
  int32_t window = 0;          // host window number the task owns, 0 for none
  int32_t largeWindowId = 0;   // that window's id on the display
  int32_t dialog = 0;          // dialog number the task owns, 0 for none
  void* instance = nullptr;    // the document instance registered as the task's data
};

// Starts a task in the lowest free slot with the next unique id (from 1); parent
// is the number of the starting task, -1 for none. Returns the task's number, or -1
// when every slot is in use.
int KvTaskStart(const KvTask& task, int parent);
// Frees the task's slot; a free or illegal number is ignored.
void KvTaskEnd(int pid);

// The task in a slot; null for a free slot or a number outside 0..MAX_PIDS-1.
const KvTask* TaskInfo(int pid);
// The window and the dialog a task owns; 0 when it owns none or is not running.
int KelbFindWindow(int pid);
int KelbFindDialog(int pid);
// The display id of a host window; 0 when no running task owns that window.
int32_t KvFindLargeWindowId(int window);

// The number of the task that is running: the host's own slot 0 outside any task.
// The host sets kvRunningTask while it runs a task's work.
extern int kvRunningTask;
int THIMpid();
