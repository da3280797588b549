// Loading the CORBA module and the handle table of its external objects.
#include "kvcorbahost.h"

#include <dlfcn.h>
#include <vector>

#include "kvmodules.h"

namespace {

const CorbaExportEntry* table = nullptr;
// The external objects wrapped, by handle - 1, with the names array of each: a
// macro object's value does not own its datum, so the table keeps it.
struct Wrapped {
  void* external;
  KelData names;
};
// Lives as long as the process: macro objects may be used until its very end.
std::vector<Wrapped>& handles = *new std::vector<Wrapped>();

}  // namespace

int KelLoadCorbaModule(const char* path, std::string* error) {
  void* library = KelOpenLibrary(path, "CORBA module", error);
  if (!library) return -1;
  using GetTable = const CorbaExportEntry* (*)();
  auto get = reinterpret_cast<GetTable>(dlsym(library, "CORBAGetExportTable"));
  if (!get) {
    *error = std::string("no CORBAGetExportTable in ") + path;
    return -1;
  }
  table = get();
  return 0;
}

const CorbaExportEntry* KelCorbaExportTable() { return table; }

void* KelCorbaEntry(const char* name) {
  if (!table || !name) return nullptr;
  for (const CorbaExportEntry* e = table; e->name; e++)
    if (std::string(e->name) == name) return e->fn;
  return nullptr;
}

KelData bldrExtKelObjectFromExtObj(KelData names, void* external) {
  handles.push_back({external, KvCopyData(names)});
  return KvMakeObjectData(KvMakeIntData(int(handles.size())), handles.back().names);
}

KelData KvCopyMacroObject(KelData macroObject) {
  auto* record = reinterpret_cast<const KelObjectRec*>(KvRecordOf(macroObject));
  return KvMakeObjectData(KvCopyData(record->handle), record->datum);
}

void* KvCorbaObjectId(KelData macroObject) {
  if (!KvIsObject(macroObject)) return nullptr;
  auto* record = reinterpret_cast<const KelObjectRec*>(KvRecordOf(macroObject));
  int handle = KvIntFromDataPtr(record->handle);
  if (handle < 1 || size_t(handle) > handles.size()) return nullptr;
  return handles[size_t(handle) - 1].external;
}

size_t KvCorbaHandleCount() { return handles.size(); }
