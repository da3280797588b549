// The run form of the host program: one task of an editor module, started through
// the module's export table, and the program start that modules use.
#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kvhostmain.h"
#include "kvhostsvc.h"
#include "kvmsgcat.h"
#include "ofruntime.h"
#include "kvprocrun.h"
#include "kvremote.h"
#include "kvshlib.h"
#include "kvtasks.h"

namespace {

struct ModuleKind {
  const char* library;   // the library's name without "lib" and ".so"
  const char* prefix;    // of its <prefix>GetExportTable entry
  int32_t appKind;
  const char* taskMain;  // the default task main, null when it must be named
};

constexpr ModuleKind kModules[] = {
    {"sheet", "SS", KV_APP_SS, "SSthimble"},
    {"words", "WP", KV_APP_WP, "WPthimble"},
    {"graphics", "GE", KV_APP_GE, "GEthimble"},
};

const ModuleKind* kindOf(const std::string& path) {
  std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
  if (name.rfind("lib", 0) == 0) name = name.substr(3);
  if (size_t dot = name.find('.'); dot != std::string::npos) name = name.substr(0, dot);
  for (const ModuleKind& k : kModules)
    if (name == k.library) return &k;
  return nullptr;
}

void* lookUp(const KvShlibEntry* table, const char* name) {
  for (const KvShlibEntry* e = table; e && e->name; ++e)
    if (std::strcmp(e->name, name) == 0) return e->function;
  return nullptr;
}

}  // namespace

int KvRunMain(int argc, char** argv) {
  // --remote LOG: the task is served by a remote display client, reached through the
  // gateway of this machine; every notice it is sent is also written to the log (one
  // line each).
  std::string remoteLog;
  if (argc > 1 && std::strcmp(argv[0], "--remote") == 0) {
    remoteLog = argv[1];
    argc -= 2;
    argv += 2;
    if (argc < 1 || remoteLog.empty()) {
      std::fprintf(stderr, "kvhost: run --remote LOG module [main] [options]\n");
      return 2;
    }
  }
  std::string path = argv[0];
  // A bare module name (libwords, words) is the module in the host's library folder.
  if (path.find('/') == std::string::npos && access(path.c_str(), R_OK) != 0) path = KvModulePath(path.c_str());
  const ModuleKind* kind = kindOf(path);
  if (!kind) {
    std::fprintf(stderr, "kvhost: %s is no editor module (libsheet, libwords, libgraphics)\n", argv[0]);
    return 2;
  }
  char absolute[PATH_MAX];
  if (!realpath(path.c_str(), absolute)) {
    std::perror(path.c_str());
    return 2;
  }
  KvHostStart();
  // The stand-alone profile file answers the task's profile look-ups by name.
  if (const char* profile = std::getenv("KV_STANDALONE_PROFILE"); profile && *profile) {
    standaloneReadProfile(profile);
    UPbyNameFromStandaloneProfile(true);
  }
  void* lib = dlopen(absolute, RTLD_NOW | RTLD_GLOBAL);
  if (!lib) {
    const char* why = dlerror();
    std::fprintf(stderr, "kvhost: %s\n", why ? why : absolute);
    return 2;
  }
  const std::string entryName = std::string(kind->prefix) + "GetExportTable";
  using Entry = const KvShlibEntry* (*)();
  auto entry = reinterpret_cast<Entry>(dlsym(lib, entryName.c_str()));
  if (!entry) {
    std::fprintf(stderr, "kvhost: %s has no entry %s\n", absolute, entryName.c_str());
    return 2;
  }
  const KvShlibEntry* table = entry();
  // The module's compiled macro packages are installed before its task runs, so that
  // the macros its windows bind reach the registry.
  using Install = int (*)();
  if (auto install = reinterpret_cast<Install>(lookUp(table, (std::string(kind->prefix) + "KelInstall").c_str())))
    install();
  int first = 1;
  const char* mainName = kind->taskMain;
  if (argc > 1 && argv[1][0] != '-') {
    mainName = argv[1];
    first = 2;
  }
  if (!mainName) {
    std::fprintf(stderr, "kvhost: name the task main of %s\n", absolute);
    return 2;
  }
  using TaskMain = void (*)(int, char**);
  auto main = reinterpret_cast<TaskMain>(lookUp(table, mainName));
  if (!main) {
    std::fprintf(stderr, "kvhost: %s exports no %s\n", absolute, mainName);
    return 2;
  }
  std::vector<char*> args{argv[0]};
  for (int i = first; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);

  KvTask host;
  host.name = "kvhost";
  if (!TaskInfo(0)) KvTaskStart(host, -1);
  KvTask task;
  task.appKind = kind->appKind;
  task.name = mainName;
  if (!remoteLog.empty()) {
    // The notice log of the host's remote channel (host/wp) reads its place from here.
    setenv("KV_REMOTE_LOG", remoteLog.c_str(), 1);
    task.remoteClient = 1;
    task.remoteChangeNotes = 1;
    task.remoteConnection = 1;
  }
  const int pid = KvTaskStart(task, 0);
  if (pid < 0) {
    std::fprintf(stderr, "kvhost: no free task slot\n");
    return 1;
  }
  // The client knows the task by its unique id.
  if (!remoteLog.empty()) {
    KvTaskSlot(pid)->remoteWindowId = KvTaskSlot(pid)->uid;
    std::string why;
    if (KvRemoteConnect(pid, kind->appKind, &why) != 0) {
      KvTaskEnd(pid);
      std::fprintf(stderr, "kvhost: %s\n", why.c_str());
      return 1;
    }
  }
  int status = 0;
  try {
    status = KvRunTaskMain(pid, main, int(args.size() - 1), args.data());
  } catch (const KelMacroError& e) {
    // A macro error that no built-in took ends the task with its code and text.
    KvTaskEnd(pid);
    std::fflush(stdout);
    std::fprintf(stderr, "task status %d: error %d: %s\n", e.code, e.code, KvErrorText(e.code, e.text).c_str());
    return 1;
  }
  KvTaskEnd(pid);
  std::fflush(stdout);
  if (status == 0) return 0;
  // The whole status is reported: an exit status keeps only its low 8 bits.
  const KvTaskExitData& d = KvLastTaskExitData();
  std::fprintf(stderr, "task status %d: error %d", status, status);
  // A task that ended with its number alone is reported with the catalogue's text.
  char text[512];
  if (!d.text.empty()) std::fprintf(stderr, ": %s", d.text.c_str());
  else if (getStr(status, text, sizeof text) == 0) std::fprintf(stderr, ": %s", text);
  if (!d.subject.empty()) std::fprintf(stderr, ": %s", d.subject.c_str());
  std::fprintf(stderr, "\n");
  return 1;
}

namespace {
KvTaskExitData& exitData() {
  static auto* d = new KvTaskExitData;
  return *d;
}
}  // namespace

void KvExitWithData(int code, KelData data) {
  KvTaskExitData& d = exitData();
  d.code = code;
  const char* text = KvIsArray(data) && KvArraySize(data) > 0 ? KvStrPtrFromArray(data, 0) : nullptr;
  const char* subject = KvIsArray(data) && KvArraySize(data) > 1 ? KvStrPtrFromArray(data, 1) : nullptr;
  d.text = text ? text : "";
  d.subject = subject ? subject : "";
  KvFreeData(data);
  THIMexit(code);
}

const KvTaskExitData& KvLastTaskExitData() { return exitData(); }
void KvClearTaskExitData() { exitData() = KvTaskExitData{}; }

int THIMpexec(const char* const* argv) {
  if (!argv || !argv[0]) return EINVAL;
  int argc = 0;
  while (argv[argc]) ++argc;
  return KvRunProcess(getuid(), argc, const_cast<char**>(argv), nullptr, 1, 0, nullptr, nullptr);
}
