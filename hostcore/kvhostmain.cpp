// The host program's main entry and process-level calls. With "-helper" first it
// is the host that the launcher starts (kvhosthelper.h). "kvhost call <Builtin>
// [argfile]" calls a macro built-in with the argument array held in a KEL data
// file and prints the result as data-file item lines; a macro error is printed as
// "error <code>: <text>" (and the path) on standard error with exit status 1.
// "kvhost filter ..." runs an import filter (kvfilter.h).
#include "kvhostmain.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "kvbuiltins.h"
#include "kvcallmod.h"
#include "kvdatafile.h"
#include "kvdisplaypart.h"
#include "kvfilter.h"
#include "kvhostsvc.h"
#include "kvhosthelper.h"
#include "kvmodules.h"
#include "kvshlib.h"
#include "kvtasks.h"
#include "kvusage.h"

namespace {

// The usage lines, named after the program that was started (kvhost or kvmainrun).
void PrintUsage(FILE* to, int argc, char** argv) {
  const char* program = argc > 0 && argv[0] ? argv[0] : "kvhost";
  const char* slash = std::strrchr(program, '/');
  const char* name = slash ? slash + 1 : program;
  std::fprintf(to,
               "usage: %s call <Builtin> [argfile]\n"
               "       %s call -m <module> [-v <document>] <name> [argfile] [+ <name> [argfile]]...\n"
               "       %s filter [options] <library> <in> <out>\n"
               "       %s run [--remote <log>] <module> [<task main>] [task options...]\n",
               name, name, name, name);
}

// A name the host does not hold: a macro of an editor module's installed packages
// (case ignored), or a built-in of the module's export table. The graphics module is
// loaded, and its packages installed, the first time such a name is asked for.
using ModuleBuiltin = int (*)(KelData);
struct ModuleCall {
  const KelPackageMacro* macro = nullptr;
  ModuleBuiltin builtin = nullptr;
};

ModuleCall FindInModules(const char* name) {
  ModuleCall call;
  if ((call.macro = KelFindPackageMacro(name))) return call;
  // Package macros end in "@", "$" or "_"; the module's built-ins begin "Kelb". No
  // other name makes the host load the module.
  const size_t n = std::strlen(name);
  const bool macroName = n > 0 && std::strchr("@$_", name[n - 1]);
  if (!macroName && std::strncmp(name, "Kelb", 4) != 0) return call;
  const std::string path = std::string(KvLibDir()) + "/libgraphics.so";
  if (access(path.c_str(), R_OK) != 0) return call;
  const KvShlibEntry* table = KvLoadShlib(KV_SHLIB_GRAPHICS, name);
  if (!table) return call;
  static bool installed = false;
  for (const KvShlibEntry* e = table; e->name && !installed; ++e)
    if (std::strcmp(e->name, "GEKelInstall") == 0) {
      reinterpret_cast<int (*)()>(e->function)();
      installed = true;
    }
  if ((call.macro = KelFindPackageMacro(name))) return call;
  // Only the module's macro built-ins take a bare argument array.
  if (std::strncmp(name, "Kelb", 4) == 0)
    for (const KvShlibEntry* e = table; e->name; ++e)
      if (std::strcmp(e->name, name) == 0) call.builtin = reinterpret_cast<ModuleBuiltin>(e->function);
  return call;
}

bool CallInModule(const ModuleCall& call, KelData args, KelData* result, KelCallError* error) {
  if (call.macro) return KelCallPackageMacro(*call.macro, args, result, error);
  const KelPackageMacro asMacro{"", [](uintptr_t a, const void* fn) { return reinterpret_cast<ModuleBuiltin>(const_cast<void*>(fn))(a); },
                                reinterpret_cast<const void*>(call.builtin)};
  return KelCallPackageMacro(asMacro, args, result, error);
}

int (*gModuleCallMain)(int, char**) = nullptr;

}  // namespace

void KvSetModuleCallMain(int (*moduleCallMain)(int, char**)) { gModuleCallMain = moduleCallMain; }

int kvmain(int argc, char** argv) {
  if (KvHelpAsked(argc, argv)) {
    PrintUsage(stdout, argc, argv);
    return 0;
  }
  if (argc > 1 && std::strcmp(argv[1], "-helper") == 0) KvHostHelperMain(argc, argv);
  if (argc > 1 && std::strcmp(argv[1], "filter") == 0) return KvFilterMain(argc - 2, argv + 2);
  if (argc > 2 && std::strcmp(argv[1], "run") == 0) return KvRunMain(argc - 2, argv + 2);
  if (argc > 3 && std::strcmp(argv[1], "call") == 0 && std::strcmp(argv[2], "-m") == 0) {
    if (gModuleCallMain) return gModuleCallMain(argc - 2, argv + 2);
    PrintUsage(stderr, argc, argv);
    return 2;
  }
  if (argc < 3 || argc > 4 || std::strcmp(argv[1], "call") != 0) {
    PrintUsage(stderr, argc, argv);
    return 2;
  }
  KvHostStart();
  // The host's built-in of that name (the core's or the display half's), else the modules'.
  const KelBuiltin* builtin = KvFindHostBuiltin(argv[2]);
  const ModuleCall inModule = builtin ? ModuleCall{} : FindInModules(argv[2]);
  if (!builtin && !inModule.macro && !inModule.builtin) {
    std::fprintf(stderr, "kvhost: no built-in named %s\n", argv[2]);
    return 2;
  }
  KelCallError error;
  KelData args;
  if (argc == 3) {
    args = KvMakeArray(0);
  } else {
    // The argument file is read the way the macro built-in reads data files.
    KelData readArgs = KvAddStrToArray(KvMakeArray(0), 0, argv[3]);
    KelData readBack;
    bool ok = KelCallBuiltin(*KelFindBuiltin("KelbReadDataFile"), readArgs, &readBack, &error);
    KvFreeData(readArgs);
    if (!ok) return KvCallReport(error);
    args = readBack;
  }
  KelData result;
  bool ok = builtin ? KelCallBuiltin(*builtin, args, &result, &error) : CallInModule(inModule, args, &result, &error);
  KvFreeData(args);
  if (!ok) return KvCallReport(error);
  char* text;
  int length;
  KelWriteDataToBuf(result, &text, &length);
  bool written = std::fwrite(text, 1, size_t(length), stdout) == size_t(length) && std::fflush(stdout) == 0;
  KelDestroyDataBuf();
  KvFreeData(result);
  if (!written) {
    std::perror("kvhost: writing the result");
    return 1;
  }
  return 0;
}

const char* THIMgetenv(const char* name) { return std::getenv(name); }

void THIMexit(int status) {
  if (kvTaskExitUnwinds > 0) throw KvTaskEnded{status};
  std::fflush(nullptr);
  std::exit(status);
}
