// The calls run in the document task's idle moment, from a macro task whose master is
// the document task, so that a built-in's name finds that task's document.
#include "kvwpcall.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kvbuiltins.h"
#include "kvcallmod.h"
#include "kvhostsvc.h"
#include "kvmodules.h"
#include "kvshlib.h"
#include "kvtaskcall.h"
#include "kvtasks.h"

namespace {

struct Run {
  const std::vector<std::pair<std::string, std::string>>* calls = nullptr;
  const KvShlibEntry* table = nullptr;
  int callerPid = -1;
  int status = 0;
};
Run* gRun = nullptr;

void* lookUp(const KvShlibEntry* table, const char* name) {
  for (const KvShlibEntry* e = table; e && e->name; ++e)
    if (std::strcmp(e->name, name) == 0) return e->function;
  return nullptr;
}

void serveCalls(int) {
  Run& run = *gRun;
  const int before = THIMpid();
  VfyContext(run.callerPid);
  for (const auto& [name, file] : *run.calls)
    if ((run.status = KvCallOne(name, file, run.table)) != 0) break;
  VfyContext(before);
  std::fflush(stdout);
}

}  // namespace

int KvWpModuleCall(const void* exports, const std::string& document,
                   const std::vector<std::pair<std::string, std::string>>& calls) {
  const auto* table = static_cast<const KvShlibEntry*>(exports);
  auto install = reinterpret_cast<int (*)()>(lookUp(table, "WPKelInstall"));
  auto taskMain = reinterpret_cast<void (*)(int, char**)>(lookUp(table, "WPthimble"));
  if (!install || !taskMain) {
    std::fprintf(stderr, "kvhost: the module is no word processor\n");
    return 2;
  }
  install();
  Run run;
  run.calls = &calls;
  run.table = table;
  const int pid = KvCallStartTasks(KV_APP_WP, "WPthimble", true, &run.callerPid);
  if (pid < 0) return 1;
  KvTaskSlot(run.callerPid)->master = pid;
  // A batch task: no window, no screen font.
  unsetenv("DISPLAY");
  std::string mainName = "WPthimble", batch = "-B", fileOption = "-v", path = document;
  std::vector<char*> args{mainName.data(), batch.data(), fileOption.data(), path.data(), nullptr};
  gRun = &run;
  KvTaskIdleHook old = KvSetTaskIdleHook(serveCalls);
  const int taskStatus = KvRunTaskMain(pid, taskMain, int(args.size() - 1), args.data());
  KvSetTaskIdleHook(old);
  gRun = nullptr;
  KvTaskEnd(run.callerPid);
  KvTaskEnd(pid);
  std::fflush(stdout);
  if (taskStatus != 0 && run.status == 0) {
    const KvTaskExitData& d = KvLastTaskExitData();
    return KvCallReport({taskStatus, d.text, d.subject});
  }
  return run.status;
}
