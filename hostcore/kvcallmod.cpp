#include "kvcallmod.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "kvbuiltins.h"
#include "kvdatafile.h"
#include "kvmsgcat.h"
#include "kvhostsvc.h"
#include "kvmodules.h"
#include "kvregistry.h"
#include "kvsched.h"
#include "kvshlib.h"
#include "kvtaskcall.h"
#include "kvtasks.h"

namespace {

struct Run {
  const KvShlibEntry* table = nullptr;
  const std::vector<std::pair<std::string, std::string>>* calls = nullptr;
  int status = 0;
};
Run* gRun = nullptr;

using ModuleBuiltin = int (*)(KelData);
int callBuiltin(uintptr_t args, const void* fn) { return reinterpret_cast<ModuleBuiltin>(const_cast<void*>(fn))(args); }

}  // namespace

void* KvModuleEntry(const KvShlibEntry* table, const char* name) {
  for (const KvShlibEntry* e = table; e && e->name; ++e)
    if (std::strcmp(e->name, name) == 0) return e->function;
  return nullptr;
}

bool KvCallModuleEntry(const KvShlibEntry* table, const char* name, KelData args, KelData* result, KelCallError* error) {
  const void* fn = KvModuleEntry(table, name);
  if (!fn) {
    *error = {4135, "the module has no entry named", name};
    return false;
  }
  const KelPackageMacro asMacro{"", callBuiltin, fn};
  return KelCallPackageMacro(asMacro, args, result, error);
}

int KvCallOne(const std::string& name, const std::string& argFile, const KvShlibEntry* table) {
  KelCallError error;
  KelData args = KV_NULL;
  if (!KvCallReadArgs(argFile, &args, &error)) return KvCallReport(error);
  KelData result = KV_NULL;
  bool ok = false;
  KelSetCurMacroName(name.c_str());
  if (const KelBuiltin* b = KelFindBuiltin(name)) {
    ok = KelCallBuiltin(*b, args, &result, &error);
  } else if (const KelPackageMacro* m = KelFindPackageMacro(name.c_str())) {
    ok = KelCallPackageMacro(*m, args, &result, &error);
  } else {
    void* fn = nullptr;
    if (name.rfind("Kelb", 0) == 0)
      for (const KvShlibEntry* e = table; e && e->name; ++e)
        if (name == e->name) fn = e->function;
    if (!fn) {
      KvFreeData(args);
      KelSetCurMacroName("");
      return KvCallReport({KEL_NO_SUCH_FUNCTION, "no such function", name});
    }
    const KelPackageMacro asMacro{"", callBuiltin, fn};
    ok = KelCallPackageMacro(asMacro, args, &result, &error);
  }
  KelSetCurMacroName("");
  KvFreeData(args);
  if (!ok) return KvCallReport(error);
  KvCallPrintResult(result);
  KvFreeData(result);
  return 0;
}

namespace {

void callerMain(int, char**) {
  for (const auto& [name, file] : *gRun->calls)
    if ((gRun->status = KvCallOne(name, file, gRun->table)) != 0) break;
}


}  // namespace

int KvCallReport(const KelCallError& e) {
  std::fflush(stdout);
  std::fprintf(stderr, "error %d: %s", e.code, KvErrorText(e.code, e.text).c_str());
  if (!e.path.empty()) std::fprintf(stderr, ": %s", e.path.c_str());
  std::fprintf(stderr, "\n");
  return 1;
}

bool KvCallReadArgs(const std::string& argFile, KelData* args, KelCallError* error) {
  if (argFile.empty()) {
    *args = KvMakeArray(0);
    return true;
  }
  KelData readArgs = KvAddStrToArray(KvMakeArray(0), 0, argFile.c_str());
  const bool ok = KelCallBuiltin(*KelFindBuiltin("KelbReadDataFile"), readArgs, args, error);
  KvFreeData(readArgs);
  return ok;
}

void KvCallPrintResult(KelData result) {
  char* text;
  int length;
  KelWriteDataToBuf(result, &text, &length);
  std::fwrite(text, 1, size_t(length), stdout);
  KelDestroyDataBuf();
}

int KvCallInModule(const std::string& module, const std::vector<std::pair<std::string, std::string>>& calls) {
  KvHostStart();
  const std::string path = KvModulePath(module.c_str());
  void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
  if (!lib) {
    const char* why = dlerror();
    std::fprintf(stderr, "kvhost: %s\n", why ? why : path.c_str());
    return 2;
  }
  // The entry is named after the module: WP, SS or GE.
  static const char* const kPrefixes[] = {"WP", "SS", "GE"};
  Run run;
  run.calls = &calls;
  for (const char* prefix : kPrefixes) {
    auto entry = reinterpret_cast<const KvShlibEntry* (*)()>(dlsym(lib, (std::string(prefix) + "GetExportTable").c_str()));
    if (!entry) continue;
    run.table = entry();
    for (const KvShlibEntry* e = run.table; e && e->name; ++e)
      if (std::string(e->name) == std::string(prefix) + "KelInstall") reinterpret_cast<int (*)()>(e->function)();
    break;
  }
  if (!run.table) {
    std::fprintf(stderr, "kvhost: %s has no export table\n", path.c_str());
    return 2;
  }
  gRun = &run;
  const int status = KvCallInCallerTask(callerMain, &run.status);
  gRun = nullptr;
  return status;
}

int KvCallInCallerTask(void (*main)(int, char**), const int* status) {
  KvTask host;
  host.name = "kvhost";
  if (!TaskInfo(0)) KvTaskStart(host, -1);
  KvTask caller;
  caller.appKind = KV_APP_KEL;
  caller.name = "kvhost call";
  const int pid = KvTaskStart(caller, 0);
  if (pid < 0) {
    std::fprintf(stderr, "kvhost: no free task slot\n");
    return 1;
  }
  const int ended = KvRunTaskMain(pid, main, 0, nullptr);
  KvTaskEnd(pid);
  std::fflush(stdout);
  if (ended != 0 && *status == 0) {
    const KvTaskExitData& d = KvLastTaskExitData();
    return KvCallReport({ended, d.text, d.subject});
  }
  return *status;
}

int KvCallStartTasks(int32_t appKind, const char* mainName, bool callerUnderModule, int* callerPid) {
  KvTask host;
  host.name = "kvhost";
  if (!TaskInfo(0)) KvTaskStart(host, -1);
  KvTask module;
  module.appKind = appKind;
  module.name = mainName;
  const int pid = KvTaskStart(module, 0);
  KvTask caller;
  caller.appKind = KV_APP_KEL;
  caller.name = "kvhost call";
  *callerPid = pid < 0 ? -1 : KvTaskStart(caller, callerUnderModule ? pid : 0);
  if (pid < 0 || *callerPid < 0) {
    std::fprintf(stderr, "kvhost: no free task slot\n");
    return -1;
  }
  return pid;
}
