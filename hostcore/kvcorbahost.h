// The host's side of the CORBA module: it loads the module, reads its export
// table, and keeps the module's external objects inside macro objects. A macro
// object holds a small integer handle into the host's table of external objects,
// so that no address rides in a macro value, and the names array the module gave
// it (the interface name first).
#pragma once

#include <cstddef>
#include <string>

#include "kvvalue.h"

struct CorbaExportEntry {
  const char* name;
  void* fn;
};

// Loads the module at the absolute path and reads its table through
// CORBAGetExportTable; 0, or -1 with the reason.
int KelLoadCorbaModule(const char* path, std::string* error);
// The table read, or null before loading.
const CorbaExportEntry* KelCorbaExportTable();
// The address of the loaded entry of that name, or null.
void* KelCorbaEntry(const char* name);

// A new macro object for the external object; the host keeps a copy of the names
// array, which the object's value shows but does not own.
KelData bldrExtKelObjectFromExtObj(KelData names, void* external);
// Another macro-object value for the same external object and names: macro
// objects are shared, so their values are not copied as data.
KelData KvCopyMacroObject(KelData macroObject);
// The external object that a macro object holds, or null for any other value.
void* KvCorbaObjectId(KelData macroObject);
// The number of external objects the host has wrapped so far.
size_t KvCorbaHandleCount();
