// msworddoc [-d display] [-i langno] [-l langdir] [-s sysdir] [-r x] WORDFILE
// DEDIRFILE: runs the Word import filter library (libkvmsw.so) on a Word file,
// with the host callbacks the filter expects of its caller. The exit status is the
// filter's; 1 when the library or its entry cannot be found, or a path does not fit
// the filter's buffers.
#include <dlfcn.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kvfilter.h"
#include "kvsafefile.h"
#include "kvstart.h"
#include "kvusage.h"
#include "mswide.h"
#include "shellsrv.h"
#include "xlt.h"

namespace {

constexpr const char* kLibrary = "libkvmsw.so";
constexpr const char* kEntry = "kvmsw_main";
// The filter's path buffers, in units with the terminating zero.
constexpr int kInputUnits = 1020, kOutputUnits = 1026;

constexpr const char* kUsage =
    "Usage: msworddoc [-d <display>] [-i <language number>] [-l <language dir>] [-s <system dir>]\n"
    "                 <MS Word file> <Dedir file>\n"
    "Converts a Word file into a Dedir document with the Word import filter (libkvmsw.so).\n";

// The options, read by the callbacks.
std::string SysDir, DisplayName, LangDir;
bool HaveSysDir = false, HaveDisplay = false, HaveLangDir = false;
int LangNumber = 0;

MswChar InputPath[kInputUnits], OutputPath[kOutputUnits];

void OleReportError(int, const char* text) { std::printf("%s\n", text ? text : ""); }
void OleReportStatus(int bytes, int, const char* name) {
  if (name) std::printf("%s bytes read %d\n", name, bytes);
  else std::printf("    bytes read %d\n", bytes);
}
void OleLogString(const char* text) { std::printf("%s\n", text ? text : ""); }
void OleGetUnkFont(const char* font, int* found, char**, int) {
  std::printf("OleGetUnkFont: checking %s\n", font ? font : "");
  *found = 0;
}
void OleUnkObj(int* action) { *action = 1; }
void OleGetSystemDir(char** dir) { *dir = HaveSysDir ? strdup(SysDir.c_str()) : nullptr; }
void OleGetDisplayName(char** name) { *name = HaveDisplay ? strdup(DisplayName.c_str()) : nullptr; }
void OleGetKvLangDir(char** dir) { *dir = HaveLangDir ? LangDir.data() : nullptr; }
void OleGetKvLang(int* lang) {
  if (LangNumber == 0) LangNumber = 1;
  *lang = LangNumber;
}

template <class F>
ofShlibFuncInfo entry(const char* name, F* f) {
  return ofShlibFuncInfo{name, reinterpret_cast<OleGenericFunc>(f)};
}
ofShlibFuncInfo none(const char* name) { return ofShlibFuncInfo{name, nullptr}; }

typedef int (*FilterEntry)(const MswChar* in, const MswChar* out, const ofShlibFuncInfo* table);

// Widens a path into its buffer; false when it does not fit.
bool widen(const char* path, MswChar* out, int units) {
  if (std::strlen(path) >= static_cast<size_t>(units)) return false;
  sbstowcs(out, path, units);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  KvProgramStart();
  KvHelpExit(argc, argv, kUsage);
  if (argc < 2) {
    std::fprintf(stderr, "Usage: %s <MS Word file> <Dedir file>\n", "msworddoc");
    return 0;
  }
  // By name (the search path and LD_LIBRARY_PATH), else from the lib folder beside
  // the programs' folder, as the build and an installation lay them out.
  void* library = Adlopen(kLibrary, 1);
  if (!library) {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
      std::string beside(self, size_t(n));
      beside = beside.substr(0, beside.find_last_of('/')) + "/../lib/" + kLibrary;
      library = Adlopen(beside.c_str(), 1);
    }
  }
  if (!library) {
    std::printf("Could not open %s - %s\n", kLibrary, Adlerror());
    return 1;
  }
  auto main = reinterpret_cast<FilterEntry>(Adlsym(library, kEntry));
  if (!main) {
    std::printf("Could not find symbol %s - %s\n", kEntry, Adlerror());
    Adlclose(library);
    return 1;
  }
  int files = 0;
  const char* paths[2] = {nullptr, nullptr};
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (a[0] == '-' && i + 1 < argc) {
      const char* value = argv[i + 1];
      switch (std::tolower(static_cast<unsigned char>(a[1]))) {
        case 'd': DisplayName = value, HaveDisplay = true, ++i; continue;
        case 'i': LangNumber = std::atoi(value), ++i; continue;
        case 'l': LangDir = value, HaveLangDir = true, ++i; continue;
        case 's': SysDir = value, HaveSysDir = true, ++i; continue;
        case 'r': ++i; continue;
        default: KvUnknownOptionIgnored(a); continue;
      }
    }
    const bool fits = files == 0 ? widen(a, InputPath, kInputUnits) : files == 1 ? widen(a, OutputPath, kOutputUnits) : true;
    if (!fits) {
      std::fprintf(stderr, "msworddoc: path too long: %s\n", a);
      Adlclose(library);
      return 1;
    }
    if (files < 2) paths[files] = a;
    ++files;
  }
  if (KvSameFile(paths[0], paths[1])) {
    std::fprintf(stderr, "msworddoc: %s: %s\n", paths[1], kKvOutputIsInput);
    Adlclose(library);
    return 1;
  }
  ofShlibFuncInfo table[OF_HOST_CALLBACK_COUNT] = {
      entry("OleReportError", OleReportError),
      entry("OleReportStatus", OleReportStatus),
      entry("OleLogString", OleLogString),
      entry("OleGetUnknownFont", OleGetUnkFont),
      entry("OleGetUnknownObject", OleUnkObj),
      none("OleGetUnknownFormula"),
      none("OleGetUnknownLink"),
      entry("OleGetSystemDir", OleGetSystemDir),
      none("OleGetUserDir"),
      entry("OleGetKvLangDir", OleGetKvLangDir),
      entry("OleGetDisplayName", OleGetDisplayName),
      entry("OleGetKvLang", OleGetKvLang),
      none("OleGetNumSlides"),
      none("OleGetFSBehavior"),
      none("OleReportStgError"),
      none("StgOpenStorage"),
      none("StgCreateDocfile"),
      entry("sbstowcs", sbstowcs),
      entry("wcstosbs", wcstosbs),
      entry("wcslen", MswWcslen),
      entry("wcscpy", MswWcscpy),
      none("MultiByteToWideChar"),
      none("OleLoadFilterLibrary"),
      none("OleUnloadFilterLibrary"),
      none("OleGetRuveCustomDir"),
      none("OleFilterEmbeddedStg"),
      ofShlibFuncInfo{nullptr, nullptr},
      ofShlibFuncInfo{nullptr, nullptr},
  };
  // A Word 97 file is a compound file: the filter opens it, and its embedded
  // objects, through the entries the host's filter form fills.
  Dl_info where{};
  std::string dir;
  if (dladdr(reinterpret_cast<void*>(main), &where) && where.dli_fname) {
    // The library stays mapped after it is closed: what it keeps for the process
    // (its glossary, its interned names) is still the process's, not lost memory.
    if (void* kept = dlopen(where.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE)) dlclose(kept);
    dir = where.dli_fname;
    dir = dir.find('/') == std::string::npos ? "." : dir.substr(0, dir.find_last_of('/'));
  }
  KvFilterStorageEntries(table, dir);
  const int status = main(InputPath, OutputPath, table);
  std::fflush(stdout);
  Adlclose(library);
  // An exit status carries 0 to 255: a failure that does not fit is still one.
  return status >= 0 && status <= 255 ? status : 1;
}
