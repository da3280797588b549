// The host's task table. A fixed array of slots, as the host keeps it: a started
// task takes the lowest free slot, and its unique id comes from a counter that
// never goes back, so a stale id never names a newer task in the same slot.
#include "kvtasks.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>

#include "kvtaskmem.h"

namespace {

// An engaged entry is a slot in use. The array never moves, so pointers from TaskInfo and
// KvTaskSlot hold until KvTaskEnd empties the slot.
std::array<std::optional<KvTask>, MAX_PIDS>& slots() {
  static std::array<std::optional<KvTask>, MAX_PIDS> table;
  return table;
}

// Starts at 1 so that 0 can mean no task, as it does in parentUid.
int32_t gNextUid = 1;

bool legal(int pid) { return pid >= 0 && pid < MAX_PIDS; }

// What the debugger keeps of a task's slot.
struct TaskDebug {
  std::vector<KelBreakPoint> breaks;
  std::vector<std::string> stopFunctions;
  KelDebugRecord record;
};

std::array<TaskDebug, MAX_PIDS>& debugSlots() {
  // Never deleted, so the state can still be reached while static objects are destroyed at exit.
  static auto* table = new std::array<TaskDebug, MAX_PIDS>;
  return *table;
}

int gDebuggedTask = -1;

// The tasks attached as debuggers, each once.
std::vector<int>& debuggers() {
  static auto* list = new std::vector<int>;
  return *list;
}

// A slot's debugger state starts empty with each task that takes it.
void ResetDebug(int pid) {
  debugSlots()[size_t(pid)] = TaskDebug{};
  if (gDebuggedTask == pid) gDebuggedTask = -1;
  std::erase(debuggers(), pid);
}

}  // namespace

int KvTaskStart(const KvTask& task, int parent) {
  // The parent is looked up first: an ended parent's slot may be the one taken.
  const KvTask* p = TaskInfo(parent);
  // Kept as the unique id, so the link does not pass to a newer task in the parent's slot; 0 when
  // the parent is not running.
  int32_t parentUid = p ? p->uid : 0;
  auto& table = slots();
  for (int pid = 0; pid < MAX_PIDS; ++pid) {
    if (table[pid]) continue;
    KvTask& t = table[pid].emplace(task);
    t.uid = gNextUid++;
    t.parentUid = parentUid;
    // Breakpoints can be set for a slot with no task in it, since RunningDebug checks only the
    // number, so leftovers are cleared here too.
    ResetDebug(pid);
    return pid;
  }
  return -1;
}

namespace {
std::vector<void (*)(int)>& endHooks() {
  static auto* hooks = new std::vector<void (*)(int)>;
  return *hooks;
}
}  // namespace

void KvAddTaskEndHook(void (*hook)(int pid)) {
  if (std::find(endHooks().begin(), endHooks().end(), hook) == endHooks().end()) endHooks().push_back(hook);
}

void KvTaskEnd(int pid) {
  if (!legal(pid)) return;
  // Done before the slot test, because a free slot may also hold debugger state.
  ResetDebug(pid);
  if (!slots()[pid]) return;
  // The slot is still filled here, so a hook can look the task up, though its debugger state is
  // already empty. The task's memory is freed only after the hooks.
  for (auto hook : endHooks()) hook(pid);
  slots()[pid].reset();
  KvTaskFreeMemory(pid);
}

int RuveMyPid() { return THIMpid(); }

int RuveTopPidFromPid(int pid) {
  // A chain of masters ends at a task without one; the count guards a cycle.
  for (int hops = 0; hops < MAX_PIDS; ++hops) {
    const KvTask* t = TaskInfo(pid);
    // A master that is no longer running counts as none. With task 7 under 4, and 4 under 2, which
    // has no master, the walk from 7 gives 2; the number of a free slot comes back unchanged.
    if (!t || t->master < 0 || !TaskInfo(t->master)) return pid;
    pid = t->master;
  }
  return pid;
}

void KvMakeMeTopLevelTask(int flag) {
  if (!flag) return;
  int pid = THIMpid();
  if (legal(pid) && slots()[pid]) slots()[pid]->master = -1;
}

int kvTaskExitUnwinds = 0;



const KvTask* TaskInfo(int pid) {
  if (!legal(pid) || !slots()[pid]) return nullptr;
  return &*slots()[pid];
}

KvTask* KvTaskSlot(int pid) {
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
  // Tasks without a window store 0 too, so 0 would otherwise match the first of them.
  if (window == 0) return 0;
  for (const auto& t : slots())
    if (t && t->window == window) return t->largeWindowId;
  return 0;
}

int THIMpid() { return kvRunningTask; }

int KvTaskOfUid(int32_t uid) {
  for (int pid = 0; pid < MAX_PIDS; ++pid)
    if (slots()[pid] && slots()[pid]->uid == uid) return pid;
  return -1;
}

// ---- the macro debugger's state ---------------------------------------------------------

KelHeldData& KelHeldData::operator=(KelHeldData&& other) noexcept {
  // Without this test a self-assignment would free the value and then keep the freed one.
  if (this != &other) {
    KvFreeData(d_);
    d_ = other.release();
  }
  return *this;
}

KelHeldData::~KelHeldData() { KvFreeData(d_); }

namespace {

bool gErrorBreak = false;
KelHeldData gEvents;

// Tests only the number, not whether a task fills the slot, so the host can have debugger state of
// its own in slot 0.
TaskDebug* RunningDebug() {
  int pid = THIMpid();
  return legal(pid) ? &debugSlots()[size_t(pid)] : nullptr;
}

// Going through the unique id keeps a late request for an ended task from reaching the next task
// in its slot.
KelDebugRecord* RecordOfUid(int32_t uid) {
  int pid = KvTaskOfUid(uid);
  return pid < 0 ? nullptr : KelTaskDebugRecord(pid);
}

bool Named(const char* name) { return name && *name; }

std::string Upper(const char* text) {
  std::string s(text ? text : "");
  // The cast is needed because toupper is undefined for negative values other than EOF, which a
  // signed char can hold.
  for (char& c : s) c = char(std::toupper((unsigned char)c));
  return s;
}

}  // namespace

KelDebugRecord* KelTaskDebugRecord(int pid) { return legal(pid) ? &debugSlots()[size_t(pid)].record : nullptr; }

void KelSetDebuggedTask(int pid) { gDebuggedTask = legal(pid) ? pid : -1; }
int KelDebuggedTask() { return gDebuggedTask; }

int KelAttachDebugger() {
  const int pid = THIMpid();
  if (std::find(debuggers().begin(), debuggers().end(), pid) == debuggers().end()) debuggers().push_back(pid);
  return 1;
}
void KelDetachDebugger() { std::erase(debuggers(), THIMpid()); }
bool KelDebuggerAttached() { return !debuggers().empty(); }
int KelNumDebuggers() { return int(debuggers().size()); }
const std::vector<int>& KelDebuggerTasks() { return debuggers(); }

int KelSetBreakPoint(const char* function, int line, KelData condition) {
  TaskDebug* d = RunningDebug();
  if (!d || !Named(function) || line < 1) return 0;
  KelHeldData copy(KvCopyData(condition));
  for (KelBreakPoint& b : d->breaks)
    if (b.function == function && b.line == line) {
      // Setting the same function and line twice leaves one breakpoint, in its first position,
      // with the second condition; the move frees the old one.
      b.condition = std::move(copy);
      return 1;
    }
  d->breaks.push_back({function, line, std::move(copy)});
  return 1;
}

int KelClrBreakPoint(const char* function, int line) {
  TaskDebug* d = RunningDebug();
  if (!d || !function) return 0;
  auto it = std::find_if(d->breaks.begin(), d->breaks.end(),
                         [&](const KelBreakPoint& b) { return b.function == function && b.line == line; });
  if (it == d->breaks.end()) return 0;
  d->breaks.erase(it);
  return 1;
}

void KelClrAllBreaks() {
  if (TaskDebug* d = RunningDebug()) d->breaks.clear();
}

const std::vector<KelBreakPoint>& KelTaskBreakPoints(int pid) {
  static const std::vector<KelBreakPoint> none;
  return legal(pid) ? debugSlots()[size_t(pid)].breaks : none;
}

int KelDbgStopInFunc(const char* function, int flag) {
  TaskDebug* d = RunningDebug();
  if (!d || !Named(function)) return 0;
  auto& list = d->stopFunctions;
  auto it = std::find(list.begin(), list.end(), function);
  if (flag) {
    if (it == list.end()) list.emplace_back(function);
    return 1;
  }
  if (it == list.end()) return 0;
  list.erase(it);
  return 1;
}

const std::vector<std::string>& KelTaskStopFunctions(int pid) {
  static const std::vector<std::string> none;
  return legal(pid) ? debugSlots()[size_t(pid)].stopFunctions : none;
}

void KelSetErrorBreak(int flag) { gErrorBreak = flag != 0; }
bool KelGetErrorBreak() { return gErrorBreak; }

void KelRecord(int event) {
  // Ownership leaves gEvents before the array is extended. Otherwise the assignment below would
  // free the old array, even if KvAddIntToArray had handed the same one back. The index passed is
  // the current size, so each event is appended: the first goes to 0, the second to 1.
  KelData events = gEvents.release();
  if (events == KV_NULL) events = KvMakeArray(0);
  gEvents = KelHeldData(KvAddIntToArray(events, KvArraySize(events), event));
}

KelData KelRecordedEvents() { return gEvents.get(); }

int KelDebugResponse(int32_t uid, int response) {
  KelDebugRecord* r = RecordOfUid(uid);
  // Queuing does not clear the waiting flag, so several responses can be queued before the run
  // takes them.
  if (!r || !r->waiting) return 0;
  r->responses.push_back(response);
  return 1;
}

int KelDbgExecuteToHere(int32_t uid, const char* file, int line) {
  KelDebugRecord* r = RecordOfUid(uid);
  if (!r || !Named(file) || line < 1) return 0;
  r->runToFile = file;
  r->runToLine = line;
  return 1;
}

// The pointer leads into the debugged task's record and holds only until its frames change or the
// task ends. With no debugged task, the -1 in gDebuggedTask gives a null record and so a null
// frame.
const KelDebugFrame* KelWhereBreakFrame(int frame) {
  KelDebugRecord* r = KelTaskDebugRecord(gDebuggedTask);
  if (!r || frame < 0 || size_t(frame) >= r->frames.size()) return nullptr;
  return &r->frames[size_t(frame)];
}

bool KelFetchVar(const char* name, int frame, KelData* value, KelData* formats) {
  const KelDebugFrame* f = KelWhereBreakFrame(frame);
  if (!f) return false;
  // Variables are keyed in upper case, so count finds COUNT; a null name is looked up as the empty
  // text.
  auto it = f->variables.find(Upper(name));
  if (it == f->variables.end()) return false;
  if (value) *value = it->second.get();
  if (formats) *formats = f->formats.get();
  return true;
}

bool KelDbgGetStopStatus() {
  KelDebugRecord* r = KelTaskDebugRecord(gDebuggedTask);
  return r && r->stopped;
}

int KelWhereBreak(std::string* macro, int* line, std::string* file, int level) {
  const KelDebugFrame* f = KelWhereBreakFrame(level);
  // The out-parameters are left as they were when there is no such frame.
  if (!f) return 0;
  if (macro) *macro = f->function;
  if (line) *line = f->line;
  if (file) *file = f->file;
  return 1;
}
