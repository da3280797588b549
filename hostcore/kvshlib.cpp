/*
 * Finds, loads and binds sibling modules by number, keeping one record per number for the life of
 * the process. The first load stores the module's export table in its record, and later loads
 * return that pointer without touching the library again. Binding copies function addresses by
 * name from such a table into a caller's import table. Installing macro packages needs the stored
 * table, so a module has to be loaded before its packages can go in.
 */
#include "kvshlib.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "lingu.h"

namespace {

// The linguistic library is no module file: the host answers module 11 with a table
// over its calls.
const KvShlibEntry kLinguTable[] = {
    {"pub_sahypref", reinterpret_cast<void*>(&pub_sahypref)},
    {"pub_sahyspcl", reinterpret_cast<void*>(&pub_sahyspcl)},
    {"pub_token", reinterpret_cast<void*>(&pub_token)},
    {"tokinit", reinterpret_cast<void*>(&tokinit)},
    {nullptr, nullptr},
};

// A non-null table marks the module as loaded. A failed load leaves it null, so the next request
// tries again.
struct Module {
  std::string path;           // mapped by a caller; empty for the default
  const KvShlibEntry* table = nullptr;
  int loads = 0, installs = 0;
  bool packagesInstalled = false;
};

// The map is allocated once and not deleted, so it can still be used while other static objects
// are destroyed at exit.
std::map<int, Module>& modules() {
  static auto* m = new std::map<int, Module>;
  return *m;
}

const char* entryOf(int module) {
  switch (module) {
    case KV_SHLIB_GRAPHICS: return "GEGetExportTable";
    case KV_SHLIB_WORDS: return "WPGetExportTable";
    default: return nullptr;
  }
}

// The entry of the module's table that installs its macro packages.
const char* installerOf(int module) {
  switch (module) {
    case KV_SHLIB_GRAPHICS: return "GEKelInstall";
    case KV_SHLIB_WORDS: return "WPKelInstall";
    default: return nullptr;
  }
}

const char* defaultName(int module) {
  switch (module) {
    case KV_SHLIB_GRAPHICS: return "libgraphics.so";
    case KV_SHLIB_WORDS: return "libwords.so";
    default: return nullptr;
  }
}

}  // namespace

// The first answer is kept, so a later change of KV_LIB_DIR has no effect. Without the variable, a
// program at /opt/kv/bin/kvhost gives bin = /opt/kv/bin and the result /opt/kv/lib.
const char* KvLibDir() {
  static std::string dir;
  if (!dir.empty()) return dir.c_str();
  if (const char* env = std::getenv("KV_LIB_DIR"); env && *env) return (dir = env).c_str();
  char exe[PATH_MAX];
  // readlink writes no terminating null, so the string is built from the returned length.
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  std::string self = n > 0 ? std::string(exe, size_t(n)) : std::string(".");
  std::string bin = self.substr(0, self.rfind('/'));
  dir = bin.substr(0, bin.rfind('/')) + "/lib";
  return dir.c_str();
}

std::string KvModulePath(const char* name) {
  const std::string n = name ? name : "";
  if (n.find('/') != std::string::npos) return n;
  // Both parts are added only when absent: words becomes libwords and then libwords.so, while
  // libwords.so passes unchanged.
  const std::string base = n.rfind("lib", 0) == 0 ? n : "lib" + n;
  return std::string(KvLibDir()) + "/" + base + (base.find(".so") == std::string::npos ? ".so" : "");
}

// This only matters before the module's first successful load, since a stored table is returned
// before the path is looked at.
void KvSetShlibPath(int module, const char* path) { modules()[module].path = path ? path : ""; }
int KvShlibLoadCount(int module) { return modules()[module].loads; }
int KvShlibInstallCount(int module) { return modules()[module].installs; }

const KvShlibEntry* KvLoadShlib(int module, const char* wanted) {
  Module& m = modules()[module];
  if (m.table) return m.table;
  if (module == KV_SHLIB_LINGU) {
    // A test maps the library away with a path that names no file.
    if (!m.path.empty() && access(m.path.c_str(), R_OK) != 0) {
      std::fprintf(stderr, "kvhost: cannot load module %d for %s: %s\n", module, wanted ? wanted : "?", m.path.c_str());
      return nullptr;
    }
    ++m.loads;
    if (const char* log = std::getenv("KV_HOST_LOG"); log && *log)
      std::fprintf(stderr, "kvhost: loaded module %d (linguistic library) for %s\n", module, wanted ? wanted : "?");
    return m.table = kLinguTable;
  }
  const char* entry = entryOf(module);
  if (!entry) return nullptr;
  std::string path = m.path.empty() ? std::string(KvLibDir()) + "/" + defaultName(module) : m.path;
  void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
  if (!lib) {
    const char* why = dlerror();
    std::fprintf(stderr, "kvhost: cannot load module %d for %s: %s\n", module, wanted ? wanted : "?",
                 why ? why : path.c_str());
    return nullptr;
  }
  using Entry = const KvShlibEntry* (*)();
  auto fn = reinterpret_cast<Entry>(dlsym(lib, entry));
  if (!fn) {
    std::fprintf(stderr, "kvhost: %s has no entry %s\n", path.c_str(), entry);
    // Closing is possible here because nothing from the library has been kept. After a successful
    // load the handle stays open, as the table points into the library.
    dlclose(lib);
    return nullptr;
  }
  ++m.loads;
  if (const char* log = std::getenv("KV_HOST_LOG"); log && *log)
    std::fprintf(stderr, "kvhost: loaded module %d (%s) for %s\n", module, path.c_str(), wanted ? wanted : "?");
  m.table = fn();
  return m.table;
}

void KvBindShlibImportFuncs(KvShlibEntry* imports, const KvShlibEntry* exports) {
  for (KvShlibEntry* i = imports; i && i->name; ++i) {
    // The slot is cleared first, so binding again with another table leaves no stale address
    // behind. The first export of a matching name wins.
    i->function = nullptr;
    for (const KvShlibEntry* e = exports; e && e->name; ++e)
      if (std::strcmp(e->name, i->name) == 0) {
        i->function = e->function;
        break;
      }
  }
}

void KvKelInstallForShlib(int module) {
  Module& m = modules()[module];
  // Every call is counted, even one that installs nothing. Three calls on a loaded module give a
  // count of 3 but run its installer at most once.
  ++m.installs;
  // The packages go into the registry once: the macros the sibling defines are then
  // found by name from this module's tasks as from the sibling's own.
  if (m.packagesInstalled || !m.table) return;
  const char* installer = installerOf(module);
  for (const KvShlibEntry* e = m.table; installer && e->name; ++e)
    if (std::strcmp(e->name, installer) == 0 && e->function) {
      // The flag is set before the installer runs, so a nested call for the same module returns
      // instead of installing twice.
      m.packagesInstalled = true;
      reinterpret_cast<int (*)()>(e->function)();
      return;
    }
}
