// The calls run inside the module's task main: the host's idle hook is where the task
// hands over once its document is loaded, so the document stays loaded for them.
#include "kvmodcall.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kvbuiltins.h"
#include "kvcallmod.h"
#include "errcodes.h"
#include "kvdatafile.h"
#include "kvgrcall.h"
#include "kvhostsvc.h"
#include "kvmsgq.h"
#include "kvsafefile.h"
#include "kvshlib.h"
#include "kvtaskcall.h"
#include "kvtasks.h"
#include "kvwpcall.h"
#include "ssmacro.h"
#include "sshost.h"

namespace {

struct ModuleCall {
  std::string name, argFile;
};

struct CallRun {
  std::vector<ModuleCall> calls;
  std::string savePath;
  void* saveEntry = nullptr;  // SSXWriteFile of the module
  void* contextEntry = nullptr;  // SSGetSSXFromUid
  void* pasteEntry = nullptr;    // ssDoWinXferPaste
  int callerPid = -1;
  int status = 0;
};
CallRun* gRun = nullptr;

int usage() {
  std::fprintf(stderr,
               "usage: kvhost call -m <module> -v <dump> [-save <path>] <name> [argfile] [+ <name> [argfile]]...\n");
  return 2;
}

// A bare module name is looked for in the lib directory beside the program's.
std::string modulePath(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string dir = n > 0 ? std::string(self, size_t(n)) : std::string(".");
  dir = dir.substr(0, dir.rfind('/'));
  return dir + "/../lib/" + (name.rfind("lib", 0) == 0 ? name : "lib" + name) + ".so";
}

// One call from the caller's task: 0, or 1 after a macro error.
int runCall(const ModuleCall& call) {
  KelCallError error;
  KelData args = KV_NULL;
  if (!KvCallReadArgs(call.argFile, &args, &error)) return KvCallReport(error);
  const KelBuiltin* builtin = KelFindBuiltin(call.name);
  if (!builtin) {
    KvFreeData(args);
    return KvCallReport({4106, "no such function", call.name});
  }
  KelSetCurMacroName(call.name.c_str());
  KelData result = KV_NULL;
  const bool ok = KelCallBuiltin(*builtin, args, &result, &error);
  KelSetCurMacroName("");
  KvFreeData(args);
  if (!ok) return KvCallReport(error);
  KvCallPrintResult(result);
  KvFreeData(result);
  return 0;
}

// A macro's paste waits in the task's queue for the window's loop to run it once the
// call has returned (the message's kind and its first word, the transfer type).
constexpr int32_t kXferMessage = 184, kXferPaste = 2;

bool isPastePost(int32_t kind, const void* data, size_t length, void*) {
  int32_t type = -1;
  if (length >= sizeof type) std::memcpy(&type, data, sizeof type);
  return kind == kXferMessage && type == kXferPaste;
}

// Without a window no loop runs: a paste a call posted is run here, before the next
// call and the save, and its failure is the call's. 0, or 1 after an error.
int runPostedPaste(const CallRun& run, int pid, const ModuleCall& call) {
  if (KvDropMessages(pid, isPastePost, nullptr) == 0) return 0;
  void* ctx = nullptr;
  using Context = int (*)(int32_t uid, void** ctx);
  if (reinterpret_cast<Context>(run.contextEntry)(KvGetTaskSSXUid(pid), &ctx) != 0 || !ctx) return 0;
  const int code = reinterpret_cast<int (*)(void*)>(run.pasteEntry)(ctx);
  return code == 0 ? 0 : KvCallReport({code, "the paste failed", call.name});
}

void serveCalls(int pid) {
  CallRun& run = *gRun;
  const int before = THIMpid();
  SetCurSSTask(pid);
  VfyContext(run.callerPid);
  for (const ModuleCall& call : run.calls) {
    if ((run.status = runCall(call)) != 0) break;
    VfyContext(pid);
    run.status = runPostedPaste(run, pid, call);
    VfyContext(run.callerPid);
    if (run.status != 0) break;
  }
  VfyContext(before);
  if (run.status == 0 && !run.savePath.empty()) {
    using WriteFile = int (*)(int32_t uid, const char* path);
    // The writer raises its failure as a macro error, which no built-in's entry
    // catches here: it is the save's failure, reported as the call's.
    KelCallError failed{0, "the document could not be saved", run.savePath};
    try {
      failed.code = reinterpret_cast<WriteFile>(run.saveEntry)(KvGetTaskSSXUid(pid), run.savePath.c_str());
    } catch (const KelMacroError& e) {
      failed.code = e.code ? e.code : 10253;
      if (!e.text.empty()) failed.text = e.text;
    }
    if (const int err = failed.code ? KvErrnoOfErr(failed.code) : -1; err > 0)
      failed.path += std::string(": ") + std::strerror(err);
    if (failed.code != 0) run.status = KvCallReport(failed);
  }
  std::fflush(stdout);
}

}  // namespace

int KvModuleCallMain(int argc, char** argv) {
  CallRun run;
  std::string module, dump;
  int i = 0;
  for (; i + 1 < argc && argv[i][0] == '-'; i += 2) {
    if (std::strcmp(argv[i], "-m") == 0) module = argv[i + 1];
    else if (std::strcmp(argv[i], "-v") == 0) dump = argv[i + 1];
    else if (std::strcmp(argv[i], "-save") == 0) run.savePath = argv[i + 1];
    else return usage();
  }
  while (i < argc) {
    if (std::strcmp(argv[i], "+") == 0 || argv[i][0] == '-') return usage();
    ModuleCall call{argv[i++], ""};
    if (i < argc && std::strcmp(argv[i], "+") != 0) call.argFile = argv[i++];
    run.calls.push_back(call);
    if (i < argc && std::strcmp(argv[i], "+") == 0 && ++i == argc) return usage();
  }
  if (module.empty() || run.calls.empty()) return usage();
  // Without a document the calls run in a macro task of the host on the loaded module.
  if (dump.empty() && run.savePath.empty()) {
    std::vector<std::pair<std::string, std::string>> calls;
    for (const ModuleCall& c : run.calls) calls.emplace_back(c.name, c.argFile);
    return KvCallInModule(module, calls);
  }
  if (dump.empty()) return usage();
  // The calls work on the document as it is read: one that cannot be read is named,
  // and nothing is saved, where a module would start an empty one in its place.
  if (const int refusal = KvInputRefusal(dump.c_str())) {
    std::fprintf(stderr, "kvhost: %s: %s\n", dump.c_str(), KvRefusalText(refusal));
    return 1;
  }

  KvHostStart();
  const std::string path = modulePath(module);
  void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
  if (!lib) {
    const char* why = dlerror();
    std::fprintf(stderr, "kvhost: %s\n", why ? why : path.c_str());
    return 2;
  }
  using Entry = const KvShlibEntry* (*)();
  if (auto words = reinterpret_cast<Entry>(dlsym(lib, "WPGetExportTable"))) {
    std::vector<std::pair<std::string, std::string>> calls;
    for (const ModuleCall& c : run.calls) calls.emplace_back(c.name, c.argFile);
    return KvWpModuleCall(words(), dump, calls, run.savePath);
  }
  if (auto graphics = reinterpret_cast<Entry>(dlsym(lib, "GEGetExportTable"))) {
    std::vector<std::pair<std::string, std::string>> calls;
    for (const ModuleCall& c : run.calls) calls.emplace_back(c.name, c.argFile);
    return KvGrModuleCall(graphics(), dump, calls, run.savePath);
  }
  auto entry = reinterpret_cast<Entry>(dlsym(lib, "SSGetExportTable"));
  const KvShlibEntry* table = entry ? entry() : nullptr;
  auto install = reinterpret_cast<int (*)()>(KvModuleEntry(table, "SSKelInstall"));
  auto taskMain = reinterpret_cast<void (*)(int, char**)>(KvModuleEntry(table, "SSthimble"));
  run.saveEntry = KvModuleEntry(table, "SSXWriteFile");
  run.contextEntry = KvModuleEntry(table, "SSGetSSXFromUid");
  run.pasteEntry = KvModuleEntry(table, "ssDoWinXferPaste");
  if (!install || !taskMain || !run.saveEntry || !run.contextEntry || !run.pasteEntry) {
    std::fprintf(stderr, "kvhost: %s is no spreadsheet module\n", path.c_str());
    return 2;
  }
  install();

  const int pid = KvCallStartTasks(KV_APP_SS, "SSthimble", false, &run.callerPid);
  if (pid < 0) return 1;
  // The task runs without a display, whatever the environment names: it opens no
  // window and needs no screen font.
  unsetenv("DISPLAY");
  std::string mainName = "SSthimble", fileOption = "-f";
  std::vector<char*> args{mainName.data(), fileOption.data(), dump.data(), nullptr};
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
