// "kvhost filter [options] <library> <in> <out>": the caller's side of an import
// filter. The library's entry is named after the library (libkvmsw.so ->
// kvmsw_main); it gets the two paths as 16-bit strings and the 28-entry callback
// table. Reports go to standard error, status and log lines to standard output;
// the options set the host's answers. The exit status is 0 only when the entry
// returned 0.
#include "kvfilter.h"
#include "kvsafefile.h"
#include "kvshlib.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ofutil.h"
#include "stg.h"
#include "xlt.h"

namespace {

struct Answers {
  int fsBehaviour = 0;
  int objectAction = 1;
  int formulaAction = 1;  // keep the last value: a function the spreadsheet lacks gives no value
  int lang = 1;
  std::string langDir, sysDir, display;
  bool haveLangDir = false, haveSysDir = false, haveDisplay = false;
  std::map<std::string, std::string> fonts;
} answers;

char* copy(const std::string& s) { return strdup(s.c_str()); }

void reportError(int, const char* text) {
  std::string t = text ? text : "";
  std::fprintf(stderr, "%s%s", t.c_str(), !t.empty() && t.back() == '\n' ? "" : "\n");
}
void reportStatus(int done, int, const char* text) {
  if (text)
    std::printf("%s bytes read %d\n", text, done);
  else
    std::printf("    bytes read %d\n", done);
}
void logString(const char* line) { std::printf("%s\n", line ? line : ""); }
void unknownFont(const char* name, int* found, char** replacement, int) {
  auto it = name ? answers.fonts.find(name) : answers.fonts.end();
  *found = it != answers.fonts.end();
  *replacement = *found ? copy(it->second) : nullptr;
}
void unknownObject(int* action) { *action = answers.objectAction; }
void unknownFormula(const char*, int* action, char** replacement) {
  *action = answers.formulaAction;
  *replacement = nullptr;
}
// The suite's system directory, where a filter finds the font metrics it measures
// text with: -sysdir, else the host's suite directory ($KVHOME).
void systemDir(char** dir) {
  const char* suite = std::getenv("KVHOME");
  *dir = answers.haveSysDir ? copy(answers.sysDir) : suite && *suite ? strdup(suite) : nullptr;
}
void userDir(char** dir) {
  const char* home = AGetKvHomeDir();
  *dir = home ? strdup(home) : nullptr;
}
void langDir(char** dir) { *dir = answers.haveLangDir ? answers.langDir.data() : nullptr; }
void displayName(char** name) {
  const char* env = std::getenv("DISPLAY");
  *name = answers.haveDisplay ? copy(answers.display) : env ? strdup(env) : nullptr;
}
void kvLang(int* lang) { *lang = answers.lang; }
// The host knows no slide count: a presentation filter makes one page per slide
// it meets.
void numSlides(int* count) { *count = 0; }
void fsBehaviour(int* b) { *b = answers.fsBehaviour; }
void stgError(int code, const char* path, const char* text) {
  std::fprintf(stderr, "%s: compound file error 0x%08x%s%s\n", path ? path : "", static_cast<unsigned>(code),
               text ? ": " : "", text ? text : "");
}
// Bytes widen unit by unit; a unit of 256 or more has no byte and is refused.
int sbstowcs(char16_t* dst, const char* src, int count) {
  int i = 0;
  for (; i < count && src[i]; ++i) dst[i] = static_cast<unsigned char>(src[i]);
  return i;
}
int wcstosbs(char* dst, const char16_t* src, int count) {
  int i = 0;
  for (; i < count && src[i]; ++i) {
    if (src[i] >= 256) return -1;
    dst[i] = static_cast<char>(src[i]);
  }
  return i;
}
int wcslen16(const char16_t* s) {
  int n = 0;
  while (s && s[n]) ++n;
  return n;
}
void wcscpy16(char16_t* dst, const char16_t* src) {
  int i = 0;
  for (; src[i]; ++i) dst[i] = src[i];
  dst[i] = 0;
}
// Code page 0 (the system's) widens byte by byte, as does every other code page
// the host knows no table for.
int multiByteToWideChar(int, int, const char* src, int length, char16_t* dst, int capacity) {
  if (!src || !dst || length < 0 || capacity < 0) return 0;
  int n = 0;
  for (; n < length && n < capacity; ++n) dst[n] = static_cast<unsigned char>(src[n]);
  return n;
}
// The entry's name: the library's file name without "lib" and ".so", then "_main".
std::string entryName(const std::string& library) {
  std::string name = library.substr(library.find_last_of('/') + 1);
  if (name.rfind("lib", 0) == 0) name = name.substr(3);
  if (size_t dot = name.find(".so"); dot != std::string::npos) name = name.substr(0, dot);
  return name + "_main";
}

// The folder of the filter library being run: the filters of embedded objects are
// taken from beside it.
std::string libraryDir;

// The filter that reads a compound file, chosen by the streams at its top, and the
// kind of what it writes (200 a Dedir document, 203 a spreadsheet, 0 none).
std::string filterForStorage(IStorage* stg, int* kind) {
  *kind = 0;
  IEnumSTATSTG* en = nullptr;
  if (!stg || stg->EnumElements(0, nullptr, 0, &en) != S_OK || !en) return "";
  std::string library;
  STATSTG st;
  uint32_t got = 0;
  while (library.empty() && en->Next(1, &st, &got) == S_OK && got == 1) {
    const std::u16string name = st.pwcsName ? st.pwcsName : u"";
    std::free(st.pwcsName);
    if (st.type != STGTY_STREAM) continue;
    if (name == u"WordDocument") library = "libkvmsw.so", *kind = 200;
    else if (name == u"Workbook" || name == u"Book") library = "libkvxls.so", *kind = 203;
    else if (name == u"PowerPoint Document") library = "libkvppt.so", *kind = 200;
  }
  en->Release();
  return library.empty() ? "" : libraryDir + "/" + library;
}

// Nested conversions run in child hosts; each level tells the next its depth, so
// an object that holds itself cannot nest without end.
constexpr int kMaxFilterDepth = 4;
int filterDepth() {
  const char* d = std::getenv("KVHOST_FILTER_DEPTH");
  return d ? std::atoi(d) : 0;
}

// A new empty file only the owner can read, named from the template in the
// temporary folder; empty when none could be made.
std::string makeTemp(const char* stem) {
  const char* tmp = std::getenv("TMPDIR");
  std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + stem + "XXXXXX";
  int fd = mkstemp(path.data());
  if (fd < 0) return "";
  close(fd);
  return path;
}

// Runs "kvhost filter" in a child on in, writing out; true when it exited 0. The
// filters keep process-wide state, so a nested run of the same filter cannot
// share the process.
bool runChildFilter(const std::string& library, const std::string& in, const std::string& out) {
  char self[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return false;
  self[n] = 0;
  std::string host = self;
  if (host.substr(host.find_last_of('/') + 1) != "kvhost") host = libraryDir + "/../bin/kvhost";
  const std::string depth = std::to_string(filterDepth() + 1), obj = std::to_string(answers.objectAction),
                    lang = std::to_string(answers.lang);
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    setenv("KVHOST_FILTER_DEPTH", depth.c_str(), 1);
    std::vector<const char*> args = {host.c_str(), "filter", "-nostatus", "-obj", obj.c_str(), "-lang", lang.c_str()};
    if (answers.haveLangDir) args.insert(args.end(), {"-langdir", answers.langDir.c_str()});
    args.insert(args.end(), {library.c_str(), in.c_str(), out.c_str(), nullptr});
    execv(host.c_str(), const_cast<char* const*>(args.data()));
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::u16string widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Entry 23: the filter for the compound file at the path, loaded into this
// process, and its entry; null entry when no filter reads it.
void loadFilterLibrary(const char16_t* path, void** handle, void** entry, int) {
  if (handle) *handle = nullptr;
  if (entry) *entry = nullptr;
  IStorage* stg = nullptr;
  if (!path || filterDepth() >= kMaxFilterDepth || StgOpenStorage(path, nullptr, STGM_SHARE_EXCLUSIVE, nullptr, 0, &stg) != S_OK)
    return;
  int kind = 0;
  const std::string library = filterForStorage(stg, &kind);
  stg->Release();
  if (library.empty()) return;
  void* h = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!h) return;
  void* f = dlsym(h, entryName(library).c_str());
  if (!f) {
    dlclose(h);
    return;
  }
  if (handle) *handle = h;
  if (entry) *entry = f;
}

// Entry 26: the object stored as objectName in the storage storageName (null: the
// root) of the open compound file, converted into a temporary file the caller
// deletes. 0 when converted; no temporary file is left behind otherwise.
int filterEmbeddedStg(IStorage* root, const char* storageName, const char* objectName, char** path, int* kind) {
  if (path) *path = nullptr;
  if (kind) *kind = 0;
  if (!root || !objectName || !path || !kind || filterDepth() >= kMaxFilterDepth) return 1;
  IStorage* parent = root;
  if (storageName && *storageName &&
      root->OpenStorage(widen(storageName).c_str(), nullptr, STGM_SHARE_EXCLUSIVE, nullptr, 0, &parent) != S_OK)
    return 1;
  IStorage* object = nullptr;
  const HRESULT opened = parent->OpenStorage(widen(objectName).c_str(), nullptr, STGM_SHARE_EXCLUSIVE, nullptr, 0, &object);
  if (parent != root) parent->Release();
  if (opened != S_OK) return 1;
  int found = 0;
  const std::string library = filterForStorage(object, &found);
  std::string in = library.empty() ? "" : makeTemp("kvstg");
  IStorage* copy = nullptr;
  bool ok = !in.empty() &&
            StgCreateDocfile(widen(in).c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &copy) == S_OK;
  if (ok) {
    ok = object->CopyTo(0, nullptr, nullptr, copy) == S_OK && copy->Commit(0) == S_OK;
    copy->Release();
  }
  object->Release();
  std::string out = ok ? makeTemp("kvobj") : "";
  ok = !out.empty() && chmod(in.c_str(), S_IRUSR | S_IWUSR) == 0 && runChildFilter(library, in, out);
  if (!in.empty()) unlink(in.c_str());
  if (!ok) {
    if (!out.empty()) unlink(out.c_str());
    return 1;
  }
  *path = strdup(out.c_str());
  *kind = found;
  return 0;
}
void customDir(char** dir) { *dir = nullptr; }

template <class F>
ofShlibFuncInfo entry(const char* name, F* f) {
  return ofShlibFuncInfo{name, reinterpret_cast<OleGenericFunc>(f)};
}

}  // namespace

void KvFilterStorageEntries(ofShlibFuncInfo* table, const std::string& filterDir) {
  libraryDir = filterDir.empty() ? "." : filterDir;
  table[13] = entry("OleGetFSBehavior", fsBehaviour);
  table[15] = entry("StgOpenStorage", StgOpenStorage);
  table[16] = entry("StgCreateDocfile", StgCreateDocfile);
  table[25] = entry("OleFilterEmbeddedStg", filterEmbeddedStg);
}

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: kvhost filter [-fs N] [-obj N] [-formula N] [-font NAME=SUBST]... [-lang N] [-langdir DIR] "
               "[-sysdir DIR] [-display NAME] [-nostatus] <library> <in> <out>\n");
  return 2;
}

typedef int (*FilterEntry)(const char16_t* in, const char16_t* out, const ofShlibFuncInfo* table);

}  // namespace

int KvFilterMain(int argc, char** argv) {
  answers = Answers{};
  bool status = true;
  int i = 0;
  for (; i < argc && argv[i][0] == '-'; ++i) {
    std::string opt = argv[i];
    if (opt == "-nostatus") {
      status = false;
      continue;
    }
    if (i + 1 >= argc) return Usage();
    std::string value = argv[++i];
    if (opt == "-fs") answers.fsBehaviour = std::atoi(value.c_str());
    else if (opt == "-obj") answers.objectAction = std::atoi(value.c_str());
    else if (opt == "-formula") answers.formulaAction = std::atoi(value.c_str());
    else if (opt == "-lang") answers.lang = std::atoi(value.c_str());
    else if (opt == "-langdir") answers.langDir = value, answers.haveLangDir = true;
    else if (opt == "-sysdir") answers.sysDir = value, answers.haveSysDir = true;
    else if (opt == "-display") answers.display = value, answers.haveDisplay = true;
    else if (opt == "-font" && value.find('=') != std::string::npos)
      answers.fonts[value.substr(0, value.find('='))] = value.substr(value.find('=') + 1);
    else return Usage();
  }
  if (argc - i != 3) return Usage();
  // A bare library name is the suite's filter in its lib directory when there is one
  // of that name, as the editors' messages name the filters.
  std::string library = argv[i];
  if (library.find('/') == std::string::npos && access(KvModulePath(argv[i]).c_str(), R_OK) == 0)
    library = KvModulePath(argv[i]);
  const std::string in = argv[i + 1], out = argv[i + 2];
  if (KvSameFile(in.c_str(), out.c_str())) {
    std::fprintf(stderr, "kvhost: %s: %s\n", out.c_str(), kKvOutputIsInput);
    return 1;
  }
  libraryDir = library.find('/') == std::string::npos ? "." : library.substr(0, library.find_last_of('/'));

  // The library stays mapped after dlclose: what it keeps for the process (its
  // glossary, its interned names) is still the process's, not lost memory.
  void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!handle) {
    std::fprintf(stderr, "kvhost: cannot load %s: %s\n", library.c_str(), dlerror());
    return 1;
  }
  auto main = reinterpret_cast<FilterEntry>(dlsym(handle, entryName(library).c_str()));
  if (!main) {
    std::fprintf(stderr, "kvhost: %s has no entry %s\n", library.c_str(), entryName(library).c_str());
    dlclose(handle);
    return 1;
  }
  ofShlibFuncInfo table[OF_HOST_CALLBACK_COUNT] = {
      entry("OleReportError", reportError),
      status ? entry("OleReportStatus", reportStatus) : ofShlibFuncInfo{"OleReportStatus", nullptr},
      entry("OleLogString", logString),
      entry("OleGetUnknownFont", unknownFont),
      entry("OleGetUnknownObject", unknownObject),
      entry("OleGetUnknownFormula", unknownFormula),
      ofShlibFuncInfo{"OleGetUnknownLink", nullptr},
      entry("OleGetSystemDir", systemDir),
      entry("OleGetUserDir", userDir),
      entry("OleGetKvLangDir", langDir),
      entry("OleGetDisplayName", displayName),
      entry("OleGetKvLang", kvLang),
      entry("OleGetNumSlides", numSlides),
      ofShlibFuncInfo{"OleGetFSBehavior", nullptr},
      entry("OleReportStgError", stgError),
      ofShlibFuncInfo{"StgOpenStorage", nullptr},
      ofShlibFuncInfo{"StgCreateDocfile", nullptr},
      entry("sbstowcs", sbstowcs),
      entry("wcstosbs", wcstosbs),
      entry("wcslen", wcslen16),
      entry("wcscpy", wcscpy16),
      entry("MultiByteToWideChar", multiByteToWideChar),
      entry("OleLoadFilterLibrary", loadFilterLibrary),
      ofShlibFuncInfo{"OleUnloadFilterLibrary", nullptr},
      entry("OleGetRuveCustomDir", customDir),
      ofShlibFuncInfo{"OleFilterEmbeddedStg", nullptr},
      ofShlibFuncInfo{"OleGetFerriteDir", nullptr},
      ofShlibFuncInfo{"OleGetFerriteServerName", nullptr},
  };
  KvFilterStorageEntries(table, libraryDir);
  std::u16string win(in.begin(), in.end()), wout(out.begin(), out.end());
  int result = main(win.c_str(), wout.c_str(), table);
  std::fflush(stdout);
  dlclose(handle);
  if (result != 0) std::fprintf(stderr, "kvhost: %s returned %d\n", entryName(library).c_str(), result);
  return result == 0 ? 0 : 1;
}
