/*
 * Keeps one process-wide list of listeners and delivers pokes to the matching ones in the order
 * they were added. Each handler runs in the context of the task it was registered for, and the
 * poker's context is restored afterwards. Listeners leave the list by id or when their task ends.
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

  // A null owner in the poke matches listeners of every owner, and a listener without codes takes
  // every code.
  bool wants(const void* o, int code) const {
    if (o && o != owner) return false;
    return codes.empty() || std::find(codes.begin(), codes.end(), code) != codes.end();
  }
};

std::vector<Listener>& listeners() {
  static auto* v = new std::vector<Listener>;
  return *v;
}
int gNextId = 1;

void forgetTask(int pid) {
  auto& v = listeners();
  v.erase(std::remove_if(v.begin(), v.end(), [pid](const Listener& l) { return l.task == pid; }), v.end());
}

}  // namespace

int TmAddPokeListener(const void* owner, int task, const std::vector<int>& codes, TmPokeHandler handler, void* arg) {
  // The static initializer runs once, so the task-end hook is added with the first listener and
  // not again.
  static const bool hooked = (KvAddTaskEndHook(forgetTask), true);
  (void)hooked;
  Listener l;
  l.id = gNextId++;
  l.owner = owner;
  // Task 0 stands for the task that is running now.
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
  struct Restore {
    int pid;
    ~Restore() { VfyContext(pid); }
  } restore{THIMpid()};
  for (int id : ids) {
    auto& v = listeners();
    // Looked up afresh for each id, as an earlier handler may have removed this listener. Ids come
    // from a rising counter, so a listener added meanwhile is not mistaken for it.
    auto it = std::find_if(v.begin(), v.end(), [id](const Listener& l) { return l.id == id; });
    if (it == v.end()) continue;
    // A copy, because the handler may change the list and so invalidate references into it.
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
  KvFreeData(value);
  return reached;
}
