// The host's loading of sibling modules by number for a module that imports from
// them lazily: module 3 is the graphics module, 4 the Dedir module, 11 the
// linguistic library (a table of the host's own over platform/lingu). A module asks
// for the sibling's export table, has the host fill its import table by name, and
// has the sibling's macro packages installed once.
#pragma once

#include <string>

// One {name, function} pair of an export or import table; tables end with a null name.
struct KvShlibEntry {
  const char* name;
  void* function;
};

constexpr int KV_SHLIB_GRAPHICS = 3;
constexpr int KV_SHLIB_WORDS = 4;
constexpr int KV_SHLIB_LINGU = 11;

// Loads the module (once per process) and returns its export table; null when it
// cannot be loaded (any other number). wanted names the import that asked, for the
// message; with KV_HOST_LOG set each load is logged on standard error.
extern "C" const KvShlibEntry* KvLoadShlib(int module, const char* wanted);
// Fills every slot of the import table from the export table by name; a name the
// export table lacks leaves its slot null.
extern "C" void KvBindShlibImportFuncs(KvShlibEntry* imports, const KvShlibEntry* exports);
// Installs the sibling module's macro packages; the host counts the installs.
extern "C" void KvKelInstallForShlib(int module);

// The library file of a module number; by default graphics is libgraphics.so and
// Dedir libwords.so in the host's library directory. A test may map its own (null:
// back to the default). The load count and the install count are per module.
void KvSetShlibPath(int module, const char* path);
int KvShlibLoadCount(int module);
int KvShlibInstallCount(int module);
// The directory the host's modules are in: $KV_LIB_DIR, else "lib" beside the
// directory of the host's program.
const char* KvLibDir();
// The file of a module named on a command line: a name with a '/' as it is, else
// lib<name>.so (libwords, words, libwords.so) in the host's library directory.
std::string KvModulePath(const char* name);
