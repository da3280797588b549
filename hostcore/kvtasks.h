// The host's table of tasks: one slot per task the host runs (a task's number is
// its slot, 0 to MAX_PIDS-1), with its application kind, name, unique id, related
// tasks, the window or dialog it owns and the document instance registered for it.
// Programs and tests start tasks here; the task dumps and lookups read the table.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "kvvalue.h"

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
  int32_t activeChild = -1;    // number of the child task it names active, -1 for none
  int32_t window = 0;          // host window number the task owns, 0 for none
  int32_t largeWindowId = 0;   // that window's id on the display
  int32_t dialog = 0;          // dialog number the task owns, 0 for none
  void* instance = nullptr;    // the document instance registered as the task's data
  // A macro call into the task (kvtaskcall.h): the task it works for meanwhile (0 for
  // none), its busy and window bits, and the window its macros address.
  int32_t workingFor = 0;
  uint8_t flags = 0;
  int16_t kelWindow = 0;
  // A remote display client served through the host (kvhost run --remote): whether
  // the task has one, the task's window id the client knows, whether the client
  // wants change notes, the client's connection and the client's current window id.
  int32_t remoteClient = 0;
  int32_t remoteWindowId = 0;
  int32_t remoteChangeNotes = 0;
  int32_t remoteConnection = 0;
  int32_t remoteCurWindowId = 0;
};

// Bits of KvTask::flags.
enum : uint8_t { KV_TASK_BUSY = 1, KV_TASK_HAS_KEL_WINDOW = 2 };

// Starts a task in the lowest free slot with the next unique id (from 1); parent
// is the number of the starting task, -1 for none. Returns the task's number, or -1
// when every slot is in use.
int KvTaskStart(const KvTask& task, int parent);
// Frees the task's slot; a free or illegal number is ignored.
void KvTaskEnd(int pid);

// The task in a slot; null for a free slot or a number outside 0..MAX_PIDS-1.
const KvTask* TaskInfo(int pid);
// The same slot for the host's own changes of a running task; null as above.
KvTask* KvTaskSlot(int pid);
// The window and the dialog a task owns; 0 when it owns none or is not running.
int KelbFindWindow(int pid);
int KelbFindDialog(int pid);
// The display id of a host window; 0 when no running task owns that window.
int32_t KvFindLargeWindowId(int window);

// The number of the task that is running: the host's own slot 0 outside any task.
// The host sets kvRunningTask while it runs a task's work.
extern int kvRunningTask;
int THIMpid();

// ---- the macro debugger's state of the tasks ------------------------------------------
// The host runs no interpreter of its own: a macro layer that embeds one (installed
// with KelSetInterpreter), or a test, fills a task's debug record when its run stops
// and takes the responses queued there; the debugger's primitives below read and
// change that state. A task's breakpoints and debug record start empty with the task
// and go with it; slot 0 outside any task is the host's own.

// A value the debugger state owns, freed with it.
class KelHeldData {
public:
  KelHeldData() = default;
  explicit KelHeldData(KelData d) : d_(d) {}
  KelHeldData(KelHeldData&& other) noexcept : d_(other.release()) {}
  KelHeldData& operator=(KelHeldData&& other) noexcept;
  ~KelHeldData();
  KelData get() const { return d_; }
  KelData release() {
    KelData d = d_;
    d_ = KV_NULL;
    return d;
  }

private:
  KelData d_ = KV_NULL;
};

struct KelBreakPoint {
  std::string function;
  int line = 0;
  KelHeldData condition;  // a copy of the condition; null for none
};

// What a frame runs: a macro, or the get or set method of its object.
enum : int { KEL_FRAME_MACRO = 0, KEL_FRAME_GET_METHOD = 1, KEL_FRAME_SET_METHOD = 2 };

struct KelDebugFrame {
  std::string function;
  int line = 0;
  std::string file;
  int kind = KEL_FRAME_MACRO;
  // The frame's context objects by reference (an object's handle), null for none;
  // a method frame's object is the first.
  KelHeldData objects[2];
  std::map<std::string, KelHeldData> variables;  // by upper-case name
  KelHeldData formats;  // the run's formats list, for showing its arrays' elements
};

struct KelDebugRecord {
  bool waiting = false;  // the run waits for the debugger's response
  bool stopped = false;
  std::vector<KelDebugFrame> frames;  // frame 0 is where the run stopped, then its callers
  std::string runToFile;  // the target of KelDbgExecuteToHere; empty for none
  int runToLine = 0;
  std::deque<int> responses;  // handed by the debugger, taken by the run in order
};

// The debug record of a task's slot; null for a number outside 0..MAX_PIDS-1.
KelDebugRecord* KelTaskDebugRecord(int pid);
// The task whose run the debugger follows; -1 for none (also once that task ends).
void KelSetDebuggedTask(int pid);
int KelDebuggedTask();
// The number of the running task with that unique id, or -1.
int KvTaskOfUid(int32_t uid);

// Attaching: the running task is a debugger from KelAttachDebugger (which answers 1)
// until its KelDetachDebugger or its end; KelNumDebuggers counts the tasks attached.
int KelAttachDebugger();
void KelDetachDebugger();
bool KelDebuggerAttached();
int KelNumDebuggers();
// The attached tasks in the order they attached.
const std::vector<int>& KelDebuggerTasks();

// Breakpoints of the running task. Setting takes a copy of the condition and answers
// 1, or 0 for an empty function name or a line below 1; setting one where one is
// already replaces its condition. Clearing answers 1, or 0 when none is there.
int KelSetBreakPoint(const char* function, int line, KelData condition);
int KelClrBreakPoint(const char* function, int line);
void KelClrAllBreaks();
// A task's breakpoints in the order they were set; empty for an illegal number.
const std::vector<KelBreakPoint>& KelTaskBreakPoints(int pid);
// With a non-zero flag the running task's run stops on entering the function; with 0
// it no longer does. 1, or 0 for an empty name or a function that was not set.
int KelDbgStopInFunc(const char* function, int flag);
// The functions a task's run stops in.
const std::vector<std::string>& KelTaskStopFunctions(int pid);

// Whether a macro error stops the debugged run.
void KelSetErrorBreak(int flag);
bool KelGetErrorBreak();

// The events recorded for the debugger, in order, as an array of their codes
// (borrowed; null before the first).
void KelRecord(int event);
KelData KelRecordedEvents();

// Hands a response to the task with that unique id: 1 when it was queued, 0 when no
// task has the id or the task is not waiting for the debugger.
int KelDebugResponse(int32_t uid, int response);
// Sets where the run of the task with that unique id is to stop: 1, or 0 when no task
// has the id, the file is empty or the line is below 1.
int KelDbgExecuteToHere(int32_t uid, const char* file, int line);
// A frame of the debugged run; null without a debugged task or such a frame.
const KelDebugFrame* KelWhereBreakFrame(int frame);
// A variable in a frame of the debugged run, by name in any case: true with the value
// (borrowed) and the frame's formats list (borrowed, null for none), false when there
// is no such variable. Either out-parameter may be null.
bool KelFetchVar(const char* name, int frame, KelData* value, KelData* formats);
// Whether the debugged run is stopped.
bool KelDbgGetStopStatus();
// A frame of the debugged run by level (0 where it stopped): 1 with its macro, line
// and file (any out-parameter may be null), 0 when there is no such frame.
int KelWhereBreak(std::string* macro, int* line, std::string* file, int level);
// Tells every attached debugger of the debugged run's state (1, 4 and 5 stopped, 2
// quit, 3 continued, 6 stopped on an error, 0 nothing to show): a message of kind 185,
// the word 10004 followed by [state, line, run's unique id, file, macro] in the
// packed encoding, from the run's frame 0. The number of debuggers told.
constexpr int32_t KEL_MES_DEBUGGER = 185, KEL_DEBUG_STOP_WORD = 10004;
int KelDbgReportStop(int state);

// ---- a task's own view of the table and its end ------------------------------------
// The running task, and the top-level task of a task (its master's, while it has one).
int RuveMyPid();
int RuveTopPidFromPid(int pid);
// Makes the running task a top-level task (it leaves its master).
void KvMakeMeTopLevelTask(int flag);
// Called with the task's number when a task ends, before its heap is freed (the
// modules free what they keep for the task).
void KvAddTaskEndHook(void (*hook)(int pid));

// How a task's main ends inside a host that runs it (kvhost run): THIMexit unwinds
// to the host with the status instead of ending the process while the host has
// asked for that (the count is raised around the call of the task's main).
struct KvTaskEnded {
  int status;
};
extern int kvTaskExitUnwinds;
// Runs a task's main as the running task until it returns or ends through THIMexit;
// the status it ended with (0 when it returned). The running task is put back.
int KvRunTaskMain(int pid, void (*main)(int, char**), int argc, char** argv);
// Ends the running task with a code and the array {text of the code, subject}; the
// host reports both. Does not return.
[[noreturn]] void KvExitWithData(int code, KelData data);
// What the last task that ended through KvExitWithData handed over (empty texts when none).
struct KvTaskExitData {
  int code = 0;
  std::string text, subject;
};
const KvTaskExitData& KvLastTaskExitData();
void KvClearTaskExitData();
