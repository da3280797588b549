#include "kvmodules.h"
#include "kvsafefile.h"

#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>

#include "kvhostsvc.h"

KelData KelRetData = KV_NULL;
const char* KelStrPtrRet = nullptr;

namespace {

std::vector<KelModulePackage>& packages() {
  static auto* list = new std::vector<KelModulePackage>;
  return *list;
}

std::map<std::string, std::string>& sysVars() {
  static auto* vars = new std::map<std::string, std::string>;
  return *vars;
}

std::map<std::string, KelModuleFn>& moduleBuiltins() {
  static auto* fns = new std::map<std::string, KelModuleFn>;
  return *fns;
}

}  // namespace

int KelInstallModule(int count, const KelModulePackage* list) {
  for (int i = 0; i < count; ++i) packages().push_back(list[i]);
  return 0;
}

const std::vector<KelModulePackage>& KelInstalledPackages() { return packages(); }

namespace {

// Runs a module's call with the result variables cleared, catching its macro error;
// whatever the call left in KelRetData after a failure is freed.
template <typename F>
bool callCaught(F call, KelCallError* error) {
  try {
    KvErrorCatcher catcher;
    call();
    KelRetData = KV_NULL;
    return true;
  } catch (const KelMacroError& e) {
    *error = {e.code, e.text, e.path};
  } catch (const KvException& e) {
    *error = {e.code, e.message, e.source};
  }
  KvFreeData(KelRetData);
  KelRetData = KV_NULL;
  return false;
}

std::string upper(const char* name) {
  std::string s = name ? name : "";
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

const KelPackageMacro* KelFindPackageMacro(const char* name) {
  // The index of names is rebuilt whenever packages were installed since; the first
  // package to define a name keeps it.
  static auto* index = new std::map<std::string, const KelPackageMacro*>;
  static size_t indexed = 0;
  if (indexed != packages().size()) {
    index->clear();
    for (const KelModulePackage& p : packages())
      for (int i = 0; i < p.nativeCount; ++i) index->emplace(upper(p.natives[i].name), &p.natives[i]);
    indexed = packages().size();
  }
  auto it = index->find(upper(name));
  return it == index->end() ? nullptr : it->second;
}

bool KelCallPackageMacro(const KelPackageMacro& macro, KelData args, KelData* result, KelCallError* error) {
  *result = KV_NULL;
  KelRetData = KV_NULL;
  return callCaught([&] { macro.fn(args, macro.context); *result = KelRetData; }, error);
}

const char* KelGetSysVar(const char* name) {
  auto it = sysVars().find(name ? name : "");
  return it == sysVars().end() ? "" : it->second.c_str();
}

void KelSetSysVar(const char* name, const char* value) { sysVars()[name] = value ? value : ""; }

int KelbCopyFile(const char* from, const char* to) {
  // Every byte must reach the copy, which replaces an older file only once it is
  // whole: a write cut short (a full disk, a size limit) is a failure that leaves the
  // older file as it was, not a shorter copy that would later stand for the file.
  if (!from || !to) return ENOENT;
  return KvSafeCopyFile(from, to);
}

int KelbDelete(const char* path) { return unlink(path) == 0 ? 0 : errno; }

char** KvListFilesInDir(const char* dir, int* count) {
  *count = 0;
  DIR* d = opendir(dir);
  if (!d) return nullptr;
  std::vector<std::string> names;
  while (dirent* e = readdir(d))
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
  closedir(d);
  std::sort(names.begin(), names.end());
  char** list = static_cast<char**>(std::calloc(names.size() + 1, sizeof(char*)));
  for (const std::string& n : names) list[(*count)++] = strdup(n.c_str());
  return list;
}

void KvListFilesFreer(char** names, int count) {
  if (!names) return;
  for (int i = 0; i < count; ++i) std::free(names[i]);
  std::free(names);
}

void* KelOpenLibrary(const char* path, const char* what, std::string* error) {
  if (!path || path[0] != '/') {
    *error = std::string(what) + " is named by its absolute path";
    return nullptr;
  }
  void* lib = dlopen(path, RTLD_NOW | RTLD_GLOBAL);
  if (!lib) {
    const char* why = dlerror();
    *error = why ? why : std::string("cannot load ") + what;
  }
  return lib;
}

int KelLoadModule(const char* path, const char* prefix, std::string* error) {
  void* lib = KelOpenLibrary(path, "a module", error);
  if (!lib) return -1;
  std::string entryName = std::string(prefix) + "GetExportTable";
  using Entry = const KelExportEntry* (*)();
  auto entry = reinterpret_cast<Entry>(dlsym(lib, entryName.c_str()));
  if (!entry) {
    *error = std::string(path) + " has no entry " + entryName;
    dlclose(lib);
    return -1;
  }
  for (const KelExportEntry* e = entry(); e && e->name; ++e) moduleBuiltins()[e->name] = e->fn;
  return 0;
}

bool KelCallModuleBuiltin(const char* name, KelData args, KelData* result, KelCallError* error) {
  *result = KV_NULL;
  auto it = moduleBuiltins().find(name);
  if (it == moduleBuiltins().end()) {
    *error = {4106, "no such built-in", name};
    return false;
  }
  KelRetData = KV_NULL;
  KelStrPtrRet = nullptr;
  return callCaught(
      [&] {
        int number = it->second(args);
        if (KelRetData != KV_NULL) *result = KelRetData;
        else if (KelStrPtrRet) *result = KvMakeStrData(-1, KelStrPtrRet);
        else *result = KvMakeIntData(number);
      },
      error);
}
