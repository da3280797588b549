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
#include "kvmsgq.h"
#include "kvshlib.h"
#include "kvtaskcall.h"
#include "kvtasks.h"

namespace {

struct Run {
  const std::vector<std::pair<std::string, std::string>>* calls = nullptr;
  const KvShlibEntry* table = nullptr;
  std::string savePath;
  int callerPid = -1;
  int status = 0;
};

// A macro task's request to a document task, as a message with its code.
constexpr int32_t kMesKelTalk = 163, kRequestExit = 2237;
Run* gRun = nullptr;

// The document is written through the module's own instance writer, from the
// caller's task, whose top task is the document's.
int saveDocument(Run& run) {
  KelCallError error;
  KelData none = KvMakeArray(0), instance = KV_NULL;
  bool ok = KvCallModuleEntry(run.table, "KelbGetWpInstance", none, &instance, &error);
  KvFreeData(none);
  if (ok) {
    KelData args = KvAddDataToArray(KvMakeArray(2), 0, instance);
    args = KvAddStrToArray(args, 1, run.savePath.c_str());
    KelData result = KV_NULL;
    ok = KvCallModuleEntry(run.table, "KelbWriteWpInstanceFile", args, &result, &error);
    KvFreeData(args);
    if (result) KvFreeData(result);
  }
  if (ok) return 0;
  if (error.path.empty()) error.path = run.savePath;
  return KvCallReport(error);
}

void serveCalls(int pid) {
  Run& run = *gRun;
  const int before = THIMpid();
  VfyContext(run.callerPid);
  for (const auto& [name, file] : *run.calls)
    if ((run.status = KvCallOne(name, file, run.table)) != 0) break;
  if (run.status == 0 && !run.savePath.empty()) run.status = saveDocument(run);
  // The caller is done with the document: its task is asked to end, as a macro
  // task ends a document task.
  KvSendMes(pid, kMesKelTalk, &kRequestExit, sizeof kRequestExit);
  VfyContext(before);
  std::fflush(stdout);
}

}  // namespace

int KvWpModuleCall(const void* exports, const std::string& document,
                   const std::vector<std::pair<std::string, std::string>>& calls, const std::string& savePath) {
  const auto* table = static_cast<const KvShlibEntry*>(exports);
  auto install = reinterpret_cast<int (*)()>(KvModuleEntry(table, "WPKelInstall"));
  auto taskMain = reinterpret_cast<void (*)(int, char**)>(KvModuleEntry(table, "WPthimble"));
  if (!install || !taskMain) {
    std::fprintf(stderr, "kvhost: the module is no word processor\n");
    return 2;
  }
  install();
  Run run;
  run.calls = &calls;
  run.table = table;
  run.savePath = savePath;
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
