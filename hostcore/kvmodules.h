// The host's side of the modules it loads: the routines a module imports (module
// installer, system variables, file routines, task memory and the result
// variables), and the stand-in's loader, which takes a module's export table and
// calls its built-ins by name.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "kvbuiltins.h"
#include "kvvalue.h"

// A record layout a package defines: its name and its field names in element order
// (a field holding a record of another layout is written "[FIELD, LAYOUT]", a list of
// such records "[FIELD, [LAYOUT]]").
struct KelPackageFormat {
  const char* name;
  const char* const* fields;
  int fieldCount;
};

// A macro a replacement package carries as native code: its name, the function and
// the row of data the function works from. The function takes the macro's argument
// array, leaves its result in KelRetData and returns 0 (a failure raises).
using KelPackageFn = int (*)(uintptr_t args, const void* context);
struct KelPackageMacro {
  const char* name;
  KelPackageFn fn;
  const void* context;
};

// A compiled macro package as a module hands it to the installer: its name, the
// names of the macros it defines and, where the module gives them, the record
// layouts its values use, the texts of its constants and the native macros of a
// replacement package.
struct KelModulePackage {
  const char* name;
  const char* const* macros;
  int macroCount;
  const KelPackageFormat* formats = nullptr;
  int formatCount = 0;
  const char* const* texts = nullptr;
  int textCount = 0;
  const KelPackageMacro* natives = nullptr;
  int nativeCount = 0;
};

// The native macro of an installed package by name, case ignored; null for none.
const KelPackageMacro* KelFindPackageMacro(const char* name);
// Calls a native package macro: true with *result, or false with the macro error.
bool KelCallPackageMacro(const KelPackageMacro& macro, KelData args, KelData* result, KelCallError* error);

// A module's built-in: its argument array in, a number out; a text result is left
// in KelStrPtrRet and a value result in KelRetData.
using KelModuleFn = int (*)(KelData args);
struct KelExportEntry {
  const char* name;
  KelModuleFn fn;
};

// The result variables of the running built-in (cleared before each call).
extern KelData KelRetData;
extern const char* KelStrPtrRet;

// Installs count packages; 0. The stand-in records them.
int KelInstallModule(int count, const KelModulePackage* packages);
// The packages installed so far, in order.
const std::vector<KelModulePackage>& KelInstalledPackages();

// A system variable's text ("" when unset), and the stand-in's way to set one.
const char* KelGetSysVar(const char* name);
void KelSetSysVar(const char* name, const char* value);

// 0, or the errno of the failing step.
int KelbCopyFile(const char* from, const char* to);
int KelbDelete(const char* path);
// The names in a directory (without "." and ".."), sorted; null when it cannot be
// read. Freed with KvListFilesFreer.
char** KvListFilesInDir(const char* dir, int* count);
void KvListFilesFreer(char** names, int count);

// Loads a library at an absolute path (a bare name would be searched for) with its
// symbols visible to the libraries loaded after it; null with the reason, what
// naming the kind of library.
void* KelOpenLibrary(const char* path, const char* what, std::string* error);
// Loads the module at the absolute path and takes its export table from the entry
// <prefix>GetExportTable; 0, or -1 with the reason.
int KelLoadModule(const char* path, const char* prefix, std::string* error);
// Calls the loaded built-in of that name: true with *result (a value, the text
// result as a string, or the number), or false with the macro error.
bool KelCallModuleBuiltin(const char* name, KelData args, KelData* result, KelCallError* error);
