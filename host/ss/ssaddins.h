// The host's side of the spreadsheet add-in libraries: loading a library, asking it
// for its function table through its entry KvGetCallInfo, keeping the functions it
// describes, and calling one by name with its arguments as one KEL array.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One function of an add-in, as its table entry described it.
struct SSAddinFunction {
  std::string localName;   // the name in the user's language
  std::string name;        // the untranslated name
  std::string category;
  std::string help;        // the usage line
  uintptr_t (*handler)(uintptr_t args);
  int32_t flag;
};

// Loads the shared library at the path (absolute paths only: a bare name would be
// searched for) and takes over the functions of its table. Returns the number of
// functions, or -1 with the reason in error.
int ssAddinLoadLibrary(const char* path, std::string* error);
// The libraries to load for the setting (KV_SS_ADDINS: absolute paths separated by
// ":"): the suite's own date, financial and statistics libraries in the library
// directory when it is unset or empty; the paths it names in their place, with the
// suite's own where an entry is empty ("/x/my.so:" adds a library to them).
struct SSAddinPath {
  std::string path;
  bool named;  // named by the setting, not one of the suite's own
};
std::vector<SSAddinPath> ssAddinConfiguredPaths(const char* setting, const std::string& libDir);
// The libraries KV_SS_ADDINS asks for, each loaded once per process; the functions
// of every library loaded so far.
const std::vector<SSAddinFunction>& ssAddinLoadConfigured();
const std::vector<SSAddinFunction>& ssAddinFunctions();
// Calls the add-in function of that name (either name, case ignored). 0 with the
// handler's value in result (the caller frees it); 4106 when there is none; the
// error code an add-in raised, with result [message, source] (texts).
int ssAddinCall(const char* name, uintptr_t* result, uintptr_t args);
