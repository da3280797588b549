// Add-in libraries: each is loaded with its symbols visible, since it binds the
// host's and the spreadsheet module's routines (addEntryToFuncTable among them) when
// it is loaded, and its table is read entry by entry up to the all-zero entry.
#include "ssaddins.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "kvmodules.h"
#include "kvshlib.h"
#include "kvvalue.h"
#include "ofruntime.h"
#include "ssaddinentry.h"
#include "sshost.h"

namespace {

std::vector<SSAddinFunction>& functions() {
  static std::vector<SSAddinFunction> list;
  return list;
}

std::string text(const char* t) { return t ? t : ""; }

}  // namespace

int ssAddinLoadLibrary(const char* path, std::string* error) {
  void* lib = KelOpenLibrary(path, "an add-in library", error);
  if (!lib) return -1;
  using Entry = SSAddinFuncEntry* (*)();
  auto entry = reinterpret_cast<Entry>(dlsym(lib, "KvGetCallInfo"));
  if (!entry) {
    *error = std::string(path) + " has no entry KvGetCallInfo";
    dlclose(lib);
    return -1;
  }
  SSAddinFuncEntry* table = entry();
  // The tables and their texts live as long as the process: the host keeps them
  // (in a list never destroyed, so they stay reachable until the very end).
  static auto* tables = new std::vector<SSAddinFuncEntry*>;
  if (table) tables->push_back(table);
  int n = 0;
  for (int i = 0; table && i < SS_ADDIN_TABLE_ENTRIES; ++i) {
    const SSAddinFuncEntry& e = table[i];
    if (!e.category && !e.handler && !e.name && !e.help && !e.flag) break;
    if (!e.handler || !e.name) continue;
    std::string joined = e.name;
    size_t colon = joined.find(':');
    SSAddinFunction f;
    f.localName = joined.substr(0, colon);
    f.name = colon == std::string::npos ? f.localName : joined.substr(colon + 1);
    f.category = text(e.category);
    f.help = text(e.help);
    f.handler = e.handler;
    f.flag = e.flag;
    functions().push_back(f);
    ++n;
  }
  // The library stays loaded: its handlers are called for the life of the process.
  return n;
}

const std::vector<SSAddinFunction>& ssAddinFunctions() { return functions(); }

std::vector<SSAddinPath> ssAddinConfiguredPaths(const char* setting, const std::string& libDir) {
  static const char* const kOwn[] = {"sheetdate.so", "sheetfin.so", "sheetstat.so"};
  const std::string list = setting ? setting : "";
  std::vector<SSAddinPath> paths;
  for (size_t start = 0; start <= list.size();) {
    size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    std::string path = list.substr(start, end - start);
    start = end + 1;
    if (!path.empty()) {
      paths.push_back({path, true});
      continue;
    }
    // An empty entry (no setting at all, or a ':' at an end or doubled) stands for
    // the suite's own libraries.
    for (const char* own : kOwn) paths.push_back({libDir + "/" + own, false});
  }
  return paths;
}

const std::vector<SSAddinFunction>& ssAddinLoadConfigured() {
  static std::set<std::string> loaded;
  for (const SSAddinPath& p : ssAddinConfiguredPaths(std::getenv("KV_SS_ADDINS"), KvLibDir())) {
    if (!loaded.insert(p.path).second) continue;
    std::string error;
    // The suite's own libraries load only into a program that has the host and the
    // spreadsheet to bind them to; one that cannot take them goes without in silence.
    if (ssAddinLoadLibrary(p.path.c_str(), &error) < 0 && p.named)
      std::fprintf(stderr, "add-in not loaded: %s\n", error.c_str());
  }
  return functions();
}

int ssAddinCall(const char* name, uintptr_t* result, uintptr_t args) {
  if (result) *result = 0;
  for (const SSAddinFunction& f : functions()) {
    if (Astrcmp(name, f.localName.c_str()) && Astrcmp(name, f.name.c_str())) continue;
    try {
      KvErrorCatcher catcher;
      uintptr_t value = f.handler(args);
      if (result) *result = value;
      else KvFreeData(value);
      return 0;
    } catch (const KvException& e) {
      if (result) {
        KelData detail = KvMakeArray(0);
        detail = KvAddStrToArray(detail, 0, e.message.c_str());
        detail = KvAddStrToArray(detail, 1, e.source.c_str());
        *result = detail;
      }
      return e.code ? e.code : 1;
    }
  }
  return KEL_NO_SUCH_FUNCTION;
}
