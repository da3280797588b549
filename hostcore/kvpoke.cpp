/*
 * Keeps two process-wide lists, poke listeners and tool bar refreshes, and runs matching entries
 * in their own tasks' contexts. A poke or an update first collects the matching ids, then looks
 * each one up again just before calling it, so callbacks may change the lists. The caller's task
 * context is put back at the end. The first registration of either kind installs one task-end hook
 * that clears a finished task out of both lists.
 */
#include "kvpoke.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "kvtaskcall.h"
#include "kvtasks.h"

namespace {

struct Listener {
  int id = 0;
  const void* owner = nullptr;
  int task = 0;
  std::vector<int> codes;
  TmPokeHandler handler = nullptr;
  void* arg = nullptr;

  bool wants(const void* o, int code) const {
    // A null poke owner matches every listener, but a listener registered with a null owner is
    // reached only by such a poke.
    if (o && o != owner) return false;
    return codes.empty() || std::find(codes.begin(), codes.end(), code) != codes.end();
  }
};

std::vector<Listener>& listeners() {
  // Allocated once and not destroyed, so the list stays usable while other statics are torn down
  // at exit.
  static auto* v = new std::vector<Listener>;
  return *v;
}
int gNextId = 1;

struct ToolBar {
  int id = 0;
  const void* owner = nullptr;
  int task = 0;
  TmToolBarRefresh refresh = nullptr;
  void* arg = nullptr;
};
std::vector<ToolBar>& toolBars() {
  static auto* v = new std::vector<ToolBar>;
  return *v;
}

void forgetTask(int pid) {
  auto& v = listeners();
  v.erase(std::remove_if(v.begin(), v.end(), [pid](const Listener& l) { return l.task == pid; }), v.end());
  auto& t = toolBars();
  t.erase(std::remove_if(t.begin(), t.end(), [pid](const ToolBar& b) { return b.task == pid; }), t.end());
}

void hookTaskEnd() {
  // The static's initializer runs once, so repeated registrations do not add the hook again.
  static const bool hooked = (KvAddTaskEndHook(forgetTask), true);
  (void)hooked;
}

// The caller's context comes back however the callees leave.
struct RestoreContext {
  int pid;
  ~RestoreContext() { VfyContext(pid); }
};

}  // namespace

int TmAddPokeListener(const void* owner, int task, const std::vector<int>& codes, TmPokeHandler handler, void* arg) {
  hookTaskEnd();
  Listener l;
  l.id = gNextId++;
  l.owner = owner;
  l.task = task ? task : THIMpid();
  l.codes = codes;
  l.handler = handler;
  l.arg = arg;
  listeners().push_back(l);
  return l.id;
}

void TmRemovePokeListener(int id) {
  auto& v = listeners();
  v.erase(std::remove_if(v.begin(), v.end(), [id](const Listener& l) { return l.id == id; }), v.end());
}

int TmHavePokeListeners(const void* owner, int code) {
  for (const Listener& l : listeners())
    if (l.handler && l.wants(owner, code)) return 1;
  return 0;
}

int TmPokeDialogsWithData(const void* owner, int code, KelData data) {
  if (const char* log = std::getenv("KV_HOST_LOG"); log && *log) std::fprintf(stderr, "kvhost: dialog poke %d\n", code);
  // The listeners of this moment, by number: a listener may add or remove others.
  std::vector<int> ids;
  for (const Listener& l : listeners())
    if (l.handler && l.wants(owner, code)) ids.push_back(l.id);
  int reached = 0;
  // A listener's macro error leaves through here: the poker's context comes back.
  RestoreContext restore{THIMpid()};
  for (int id : ids) {
    auto& v = listeners();
    auto it = std::find_if(v.begin(), v.end(), [id](const Listener& l) { return l.id == id; });
    // An earlier callback of this poke removed the listener: with three ids, if the first handler
    // removes the third, the result is 2.
    if (it == v.end()) continue;
    // A copy, because the handler may add or remove listeners, which can move the vector's
    // elements and invalidate the iterator.
    const Listener l = *it;
    VfyContext(l.task);
    l.handler(code, data, l.arg);
    ++reached;
  }
  return reached;
}

int TmPokeDialogs(const void* owner, int code, const char* text) {
  if (!text) return TmPokeDialogsWithData(owner, code, KV_NULL);
  KelData value = KvMakeStrData(-1, text);
  const int reached = TmPokeDialogsWithData(owner, code, value);
  // The value lives only until the handlers have returned, so one that needs it later must copy
  // it.
  KvFreeData(value);
  return reached;
}

int TmAddToolBar(const void* owner, int task, TmToolBarRefresh refresh, void* arg) {
  hookTaskEnd();
  ToolBar b{gNextId++, owner, task ? task : THIMpid(), refresh, arg};
  toolBars().push_back(b);
  return b.id;
}

void TmRemoveToolBar(int id) {
  auto& v = toolBars();
  v.erase(std::remove_if(v.begin(), v.end(), [id](const ToolBar& b) { return b.id == id; }), v.end());
}

int TmUpdateToolBar(const void* owner) {
  std::vector<int> ids;
  for (const ToolBar& b : toolBars())
    if (b.refresh && (!owner || b.owner == owner)) ids.push_back(b.id);
  RestoreContext restore{THIMpid()};
  int refreshed = 0;
  for (int id : ids) {
    auto& v = toolBars();
    auto it = std::find_if(v.begin(), v.end(), [id](const ToolBar& b) { return b.id == id; });
    if (it == v.end()) continue;
    const ToolBar b = *it;
    VfyContext(b.task);
    // The callback gets the owner given to this update, null when all are refreshed, not the one
    // it registered under.
    b.refresh(owner, b.arg);
    ++refreshed;
  }
  return refreshed;
}
