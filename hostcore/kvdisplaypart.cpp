#include "kvdisplaypart.h"

#include <dlfcn.h>

#include <cstdio>
#include <string>

#include "kvbuiltins.h"
#include "kvshlib.h"

namespace {

constexpr const char* kLibrary = "libkvhostdisplay.so";
// The display half's module call form (kvmodcall.h), looked up by name.
constexpr const char* kModuleCallEntry = "KvModuleCallMain";

}  // namespace

bool KvLoadDisplayPart() {
  static bool loaded = false;
  if (loaded) return true;
  // A program that carries the display half itself (statically, or through a module
  // it linked) already has its entry.
  if (dlsym(RTLD_DEFAULT, kModuleCallEntry)) return loaded = true;
  const std::string path = std::string(KvLibDir()) + "/" + kLibrary;
  if (dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL)) return loaded = true;
  const char* why = dlerror();
  std::fprintf(stderr, "kvhost: cannot load the display part: %s\n", why ? why : path.c_str());
  return false;
}

const KelBuiltin* KvFindHostBuiltin(const char* name) {
  if (const KelBuiltin* builtin = KelFindBuiltin(name)) return builtin;
  return KvLoadDisplayPart() ? KelFindBuiltin(name) : nullptr;
}

int KvDisplayPartModuleCallMain(int argc, char** argv) {
  if (!KvLoadDisplayPart()) return 2;
  using Main = int (*)(int, char**);
  auto main = reinterpret_cast<Main>(dlsym(RTLD_DEFAULT, kModuleCallEntry));
  if (!main) {
    std::fprintf(stderr, "kvhost: %s has no entry %s\n", kLibrary, kModuleCallEntry);
    return 2;
  }
  return main(argc, argv);
}
