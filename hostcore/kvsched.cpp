// The host's scheduler of cooperative tasks: one context per task made with
// makecontext, switched with swapcontext on the one thread. A task's end (its main
// returning, or THIMexit unwinding to the task's first frame) hands the status back
// on the host's own stack, where the task's stack is unmapped.
#include "kvsched.h"

#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <exception>
#include <memory>

#include "kvtasks.h"

#if defined(__SANITIZE_ADDRESS__)
#define KV_FIBER_ANNOTATIONS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KV_FIBER_ANNOTATIONS 1
#endif
#endif

#ifdef KV_FIBER_ANNOTATIONS
#include <dlfcn.h>
extern "C" {
void __sanitizer_start_switch_fiber(void** fakeStackSave, const void* bottom, size_t size);
void __sanitizer_finish_switch_fiber(void* fakeStackSave, const void** bottomOld, size_t* sizeOld);
void __asan_unpoison_memory_region(void const volatile* addr, size_t size);
}
#endif

namespace {

struct Fiber {
  ucontext_t context{};
  char* mapping = nullptr;  // guard page and stack
  size_t mapped = 0;
  void (*main)(int, char**) = nullptr;
  int argc = 0;
  char** argv = nullptr;
  bool ended = false;
  int status = 0;
  std::exception_ptr thrown;
  // A task started beside the others: its arguments, and who hears of its end.
  bool beside = false;
  std::vector<std::string> words;
  std::vector<char*> wordPtrs;
  KvTaskEndedFn endedFn = nullptr;
  void* endedData = nullptr;
  char* stackLow() const { return mapping + sysconf(_SC_PAGESIZE); }
};

struct Registered {
  void* data = nullptr;
  KvTaskWPXFree free = nullptr;
  KvTaskWPXPid pidOf = nullptr;
};

std::array<std::unique_ptr<Fiber>, MAX_PIDS> gFibers;
std::array<Registered, MAX_PIDS> gData;
ucontext_t gHostContext;
int gCurrent = -1;  // the task whose stack runs, -1 for the host's own
int gLastRun = -1;  // where the round of the scheduler goes on

#ifdef KV_FIBER_ANNOTATIONS
const void* gHostStackBottom = nullptr;
size_t gHostStackSize = 0;
#endif

#ifdef KV_FIBER_ANNOTATIONS
// The C library's own swapcontext. The sanitizer's wrapper of it warns on a process's
// first switch (into every program's error output, where callers read messages) and
// clears the shadow of the whole target stack on every switch; the annotations below
// tell the sanitizer of each switch instead.
int switchContext(ucontext_t* from, const ucontext_t* to) {
  using Swap = int (*)(ucontext_t*, const ucontext_t*);
  static const Swap real = [] {
    void* libc = dlopen("libc.so.6", RTLD_LAZY | RTLD_NOLOAD);
    return libc ? reinterpret_cast<Swap>(dlsym(libc, "swapcontext")) : nullptr;
  }();
  return real ? real(from, to) : swapcontext(from, to);
}
#endif

// The switches, announced to the address sanitizer so that it follows the stacks.
void switchToTask(Fiber& f) {
#ifdef KV_FIBER_ANNOTATIONS
  void* save = nullptr;
  __sanitizer_start_switch_fiber(&save, f.stackLow(), KV_TASK_STACK);
  switchContext(&gHostContext, &f.context);
  __sanitizer_finish_switch_fiber(save, nullptr, nullptr);
#else
  swapcontext(&gHostContext, &f.context);
#endif
}

void switchToHost(Fiber& f, bool ending) {
#ifdef KV_FIBER_ANNOTATIONS
  void* save = nullptr;
  __sanitizer_start_switch_fiber(ending ? nullptr : &save, gHostStackBottom, gHostStackSize);
  switchContext(&f.context, &gHostContext);
  __sanitizer_finish_switch_fiber(save, &gHostStackBottom, &gHostStackSize);
#else
  (void)ending;
  swapcontext(&f.context, &gHostContext);
#endif
}

void freeRegistered(int pid) {
  Registered r = gData[size_t(pid)];
  gData[size_t(pid)] = {};
  if (r.data && r.free) r.free(r.data);
}

// The first frame of every task. An exception must not leave the task's stack: the
// end of a task is taken here, anything else is carried over to the host's stack.
void taskEntry(unsigned hi, unsigned lo) {
  auto* f = reinterpret_cast<Fiber*>((uintptr_t(hi) << 32) | uintptr_t(lo));
#ifdef KV_FIBER_ANNOTATIONS
  __sanitizer_finish_switch_fiber(nullptr, &gHostStackBottom, &gHostStackSize);
#endif
  try {
    f->main(f->argc, f->argv);
  } catch (const KvTaskEnded& e) {
    f->status = e.status;
  } catch (...) {
    f->thrown = std::current_exception();
  }
  // The instance goes while the task is still the running one, so that it frees to
  // its own heap.
  try {
    freeRegistered(gCurrent);
  } catch (const KvTaskEnded&) {
  } catch (...) {
    if (!f->thrown) f->thrown = std::current_exception();
  }
  f->ended = true;
  switchToHost(*f, true);
}

void unmap(Fiber& f) {
  if (f.mapping) munmap(f.mapping, f.mapped);
  f.mapping = nullptr;
}

// One turn of the task on its stack; back here when it waits or ends.
void runOnce(int pid) {
  Fiber& f = *gFibers[size_t(pid)];
  const int before = kvRunningTask;
  kvRunningTask = pid;
  gCurrent = pid;
  switchToTask(f);
  gCurrent = -1;
  kvRunningTask = before;
}

// A task started beside the others has ended: its slot goes and its starter hears.
// What it threw is no other task's failure: it is reported here.
void finishBeside(int pid, std::unique_ptr<Fiber> f) {
  unmap(*f);
  if (f->thrown) {
    try {
      std::rethrow_exception(f->thrown);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "kvhost: task %d ended with %s\n", pid, e.what());
    } catch (...) {
      std::fprintf(stderr, "kvhost: task %d ended with an error\n", pid);
    }
  }
  KvTaskEnd(pid);
  if (f->endedFn) f->endedFn(pid, f->status, f->endedData);
}

}  // namespace

int KvStartTaskBeside(const KvTask& task, int parent, void (*main)(int, char**), const std::vector<std::string>& args,
                      KvTaskEndedFn ended, void* data) {
  const int pid = KvTaskStart(task, parent);
  if (pid < 0) return -1;
  if (KvTaskSpawn(pid, main, 0, nullptr) != 0) {
    KvTaskEnd(pid);
    return -1;
  }
  Fiber& f = *gFibers[size_t(pid)];
  f.beside = true;
  f.words = args;
  for (std::string& w : f.words) f.wordPtrs.push_back(w.data());
  f.wordPtrs.push_back(nullptr);
  f.argc = int(f.words.size());
  f.argv = f.wordPtrs.data();
  f.endedFn = ended;
  f.endedData = data;
  return pid;
}

int KvTaskSpawn(int pid, void (*main)(int, char**), int argc, char** argv) {
  if (!TaskInfo(pid) || !main || gFibers[size_t(pid)]) return -1;
  auto f = std::make_unique<Fiber>();
  const size_t page = size_t(sysconf(_SC_PAGESIZE));
  f->mapped = page + KV_TASK_STACK;
  void* m = mmap(nullptr, f->mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (m == MAP_FAILED) return -1;
  f->mapping = static_cast<char*>(m);
  // The lowest page stays inaccessible: a task that runs off its stack faults there
  // instead of writing over another task's memory.
  mprotect(f->mapping, page, PROT_NONE);
#ifdef KV_FIBER_ANNOTATIONS
  // A stack mapped where an earlier one was starts without its frames' poison.
  __asan_unpoison_memory_region(f->stackLow(), KV_TASK_STACK);
#endif
  f->main = main;
  f->argc = argc;
  f->argv = argv;
  getcontext(&f->context);
  f->context.uc_stack.ss_sp = f->stackLow();
  f->context.uc_stack.ss_size = KV_TASK_STACK;
  f->context.uc_link = nullptr;
  const uintptr_t self = reinterpret_cast<uintptr_t>(f.get());
  makecontext(&f->context, reinterpret_cast<void (*)()>(taskEntry), 2, unsigned(self >> 32), unsigned(self & 0xffffffffu));
  gFibers[size_t(pid)] = std::move(f);
  return 0;
}

int KvRunTasks(int pid) {
  if (pid < 0 || pid >= MAX_PIDS || !gFibers[size_t(pid)]) return -1;
  // A task that runs tasks itself (a nested host loop) only yields: the host's loop
  // already runs every task, this one included.
  if (gCurrent >= 0) {
    while (!gFibers[size_t(pid)]->ended) KvTaskYield();
  } else {
    ++kvTaskExitUnwinds;
    while (!gFibers[size_t(pid)]->ended) {
      int next = -1;
      for (int step = 1; step <= MAX_PIDS; ++step) {
        const int p = (gLastRun + step + MAX_PIDS) % MAX_PIDS;
        if (gFibers[size_t(p)] && !gFibers[size_t(p)]->ended) {
          next = p;
          break;
        }
      }
      if (next < 0) break;
      gLastRun = next;
      runOnce(next);
      Fiber& ran = *gFibers[size_t(next)];
      if (ran.ended) unmap(ran);
      if (ran.ended && ran.beside && next != pid) finishBeside(next, std::move(gFibers[size_t(next)]));
      // Another task's failure is not this run's: it is carried to whoever runs it.
    }
    --kvTaskExitUnwinds;
  }
  std::unique_ptr<Fiber> f = std::move(gFibers[size_t(pid)]);
  if (f->beside) {
    const int status = f->status;
    finishBeside(pid, std::move(f));
    return status;
  }
  unmap(*f);
  if (f->thrown) std::rethrow_exception(f->thrown);
  return f->status;
}

void KvTaskYield() {
  if (gCurrent < 0) return;
  Fiber& f = *gFibers[size_t(gCurrent)];
  const int me = gCurrent;
  switchToHost(f, false);
  // Back in this task: the scheduler set the running task before switching.
  (void)me;
}

bool KvInTaskContext() { return gCurrent >= 0; }

int KvReadyTaskCount() {
  int n = 0;
  for (const auto& f : gFibers)
    if (f && !f->ended) ++n;
  return n;
}

void KvTaskStackBounds(const char** low, const char** high) {
  *low = *high = nullptr;
  if (gCurrent < 0) return;
  const Fiber& f = *gFibers[size_t(gCurrent)];
  *low = f.stackLow();
  *high = f.stackLow() + KV_TASK_STACK;
}

void KvSetTaskWPXData(int pid, void* data, KvTaskWPXFree free, KvTaskWPXPid pidOf) {
  if (pid < 0 || pid >= MAX_PIDS) return;
  gData[size_t(pid)] = {data, free, pidOf};
}

void* KvGetTaskWPXData(int pid) { return pid >= 0 && pid < MAX_PIDS ? gData[size_t(pid)].data : nullptr; }

void TaskRecycle() { KvTaskYield(); }

// A task that ends without having gone through its first frame's end (the host
// ends it) still frees its instance before its heap goes.
namespace {
struct EndHookInstaller {
  EndHookInstaller() {
    KvAddTaskEndHook([](int pid) { freeRegistered(pid); });
  }
} gEndHook;
}  // namespace

int KvRunTaskMain(int pid, void (*main)(int, char**), int argc, char** argv) {
  KvClearTaskExitData();
  if (KvTaskSpawn(pid, main, argc, argv) != 0) return -1;
  return KvRunTasks(pid);
}
