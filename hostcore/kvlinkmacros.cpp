// The host macros of insets, links and opening documents. The application table is the suite's: one
// row per application with its name, its id and its native document type.
#include "kvlinkmacros.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kvhostsvc.h"
#include "kvlinks.h"
#include "kvmodules.h"
#include "kvregistry.h"
#include "kvsafefile.h"
#include "kvshlib.h"
#include "revfilt.h"

namespace {

struct AppRow {
  int type;
  const char* name;
  int id;
  int docType;
};
// The names are the method keywords where the suite has one; the ids are those the
// pictures of the applications' documents carry.
constexpr AppRow kApps[] = {{1, "WP", 101, 200},   {2, "GR", 102, 201},     {3, "SS", 103, 203},
                            {4, "ME", 104, 204},   {5, "AUDIO", 105, 150},  {6, "EQN", 106, 207},
                            {7, "QRY", 107, 211},  {8, "IMAGE", 108, 206},  {9, "HTML", 109, 35},
                            {10, "OBJ", 110, 218}, {11, "BUILDER", 111, 213}};

// Foreign documents an application opens as its own: GIF, JPEG and PNG pictures,
// word-processor files (RTF and compound files), foreign spreadsheets.
constexpr int kForeign[][2] = {{66, 2},  {84, 2},  {87, 2},  {26, 1},  {39, 1},  {100, 3},
                               {101, 3}, {102, 3}, {107, 3}, {108, 3}, {109, 3}, {111, 3}};

int intArg(KelData args, int i) {
  return KvIsArray(args) && KvArraySize(args) > i && KvIsNumber(KvArrayElement(args, i)) ? KvIntFromArray(args, i) : 0;
}

const char* strArg(KelData args, int i) {
  return KvIsArray(args) && KvArraySize(args) > i && KvIsString(KvArrayElement(args, i)) ? KvStrPtrFromArray(args, i)
                                                                                            : nullptr;
}

const AppRow* rowWhere(bool (*match)(const AppRow&, int), int value) {
  for (const AppRow& r : kApps)
    if (match(r, value)) return &r;
  return nullptr;
}

int gTasks = 0;

}  // namespace

KelData KvWwwFetchUrl(KelData args) {
  const char* url = strArg(args, 0);
  const char* path = strArg(args, 1);
  if (!url || !path || !*path) KelStrAbort(4135, "no URL or local path", url ? url : "");
  char got[4096];
  if (KvFetchURL(url, got, sizeof got) != 0) KelStrAbort(10252 + errno, std::strerror(errno), url);
  // The fetched file replaces an older one as every output does, whole, on any file
  // system, where a rename from the temporary folder replaced a file the user may
  // not write and failed across file systems.
  const int e = KvSafeCopyFile(got, path);
  std::remove(got);
  if (e) KelStrAbort(10252 + e, std::strerror(e), path);
  return KvMakeIntData(0);
}

KelData KvAppNameFromType(KelData args) {
  const AppRow* r = rowWhere([](const AppRow& a, int v) { return a.type == v; }, intArg(args, 0));
  return r ? KvMakeStrData(-1, r->name) : KV_NULL;
}

KelData KvAppTypeFromName(KelData args) {
  const char* name = strArg(args, 0);
  for (const AppRow& r : kApps)
    if (name && strcasecmp(name, r.name) == 0) return KvMakeIntData(r.type);
  return KvMakeIntData(0);
}

KelData KvAppIdFromType(KelData args) {
  const AppRow* r = rowWhere([](const AppRow& a, int v) { return a.type == v; }, intArg(args, 0));
  return KvMakeIntData(r ? r->id : 0);
}

KelData KvAppTypeFromId(KelData args) {
  const AppRow* r = rowWhere([](const AppRow& a, int v) { return a.id == v; }, intArg(args, 0));
  return KvMakeIntData(r ? r->type : 0);
}

KelData KvAppTypeFromDocType(KelData args) {
  const int docType = intArg(args, 0);
  for (const auto& f : kForeign)
    if (f[0] == docType) return KvMakeIntData(f[1]);
  const AppRow* r = rowWhere([](const AppRow& a, int v) { return a.docType == v; }, docType);
  return KvMakeIntData(r ? r->type : 0);
}

KelData KvNewInsetFilename(KelData args) {
  const AppRow* r = rowWhere([](const AppRow& a, int v) { return a.id == v; }, intArg(args, 0));
  const char* suffix = r ? SuffixFromDocType(r->docType) : "";
  if (!*suffix || !RuveCorvexDir || !*RuveCorvexDir) return KV_NULL;
  const std::string path = std::string(RuveCorvexDir) + "/templates/inset." + suffix;
  return KvMakeStrData(int(path.size()), path.c_str());
}

std::vector<std::string> KvSplitMacroCommand(const char* command) {
  std::vector<std::string> words;
  const char* p = command ? command : "";
  while (*p) {
    while (*p == ' ' || *p == '\t' || *p == '\n') ++p;
    if (!*p) break;
    std::string w;
    if (*p == '"') {
      for (++p; *p && *p != '"'; ++p) {
        if (*p == '\\' && (p[1] == '"' || p[1] == '\\')) ++p;
        w += *p;
      }
      if (*p == '"') ++p;
    } else {
      for (; *p && *p != ' ' && *p != '\t' && *p != '\n'; ++p) w += *p;
    }
    words.push_back(w);
  }
  return words;
}

KelData KvWpRunMacro(KelData args) {
  const std::vector<std::string> words = KvSplitMacroCommand(strArg(args, 0));
  const bool wait = intArg(args, 1) != 0;
  if (words.empty()) return KvMakeIntData(wait ? KEL_NO_SUCH_FUNCTION : -1);
  KelData call = KvMakeArray(0);
  for (size_t i = 1; i < words.size(); ++i)
    call = KvAddDataToArray(call, int(i - 1), KvMakeStrData(int(words[i].size()), words[i].c_str()));
  const int status = KelbNewTask(words[0].c_str(), call);
  KvFreeData(call);
  if (wait) return KvMakeIntData(status);
  return KvMakeIntData(status == 0 ? ++gTasks : -1);
}

namespace {

// The temporary directory of the host's files: $TMPDIR, else /tmp.
std::string hostTempDir() {
  const char* dir = std::getenv("TMPDIR");
  return dir && *dir ? dir : "/tmp";
}

// The editor module of a suite document type, or null when none opens it.
const char* editorOf(int docType) {
  switch (docType) {
    case 200: return "libwords.so";
    case 201: return "libgraphics.so";
    case 203: return "libsheet.so";
    default: return nullptr;
  }
}

// Runs the program (no shell reads its words) with a keeper beside it that removes
// the file and its directory when the program ends; the program's process number, or
// -1 when it could not be started. The keeper is no child of this process: nothing
// here waits for it. Between fork and exec only async-signal-safe calls are made.
pid_t startOwning(char* const* argv, const char* file, const char* dir) {
  int channel[2];
  if (pipe2(channel, O_CLOEXEC) != 0) return -1;
  const pid_t first = fork();
  if (first < 0) {
    close(channel[0]);
    close(channel[1]);
    return -1;
  }
  if (first == 0) {
    if (fork() != 0) _exit(0);  // the keeper goes on alone
    const pid_t program = fork();
    if (program == 0) {
      execv(argv[0], argv);
      _exit(127);
    }
    const ssize_t sent = write(channel[1], &program, sizeof program);
    close(channel[1]);
    for (int fd = 3; fd < 1024; fd++) close(fd);
    if (program > 0 && sent == ssize_t(sizeof program)) {
      int status = 0;
      while (waitpid(program, &status, 0) < 0 && errno == EINTR) {
      }
    }
    unlink(file);
    rmdir(dir);
    _exit(0);
  }
  close(channel[1]);
  while (waitpid(first, nullptr, 0) < 0 && errno == EINTR) {
  }
  pid_t program = -1;
  if (read(channel[0], &program, sizeof program) != ssize_t(sizeof program)) program = -1;
  close(channel[0]);
  return program;
}

}  // namespace

KelData KvUrlToPathname(KelData args) {
  const char* location = strArg(args, 0);
  if (!location) KelStrAbort(4135, "no location", "");
  const std::string text = location;
  if (text.rfind("file://", 0) == 0) {
    std::string path = text.substr(7);
    if (path.rfind("localhost/", 0) == 0) path = path.substr(9);
    return KvMakeStrData(int(path.size()), path.c_str());
  }
  if (!KvIsURL(location)) return KvMakeStrData(int(text.size()), text.c_str());
  char got[4096];
  if (KvFetchURL(location, got, sizeof got) != 0) KelStrAbort(10252 + errno, std::strerror(errno), location);
  return KvMakeStrData(-1, got);
}

KelData KvOpenDoc(KelData args) {
  const char* path = strArg(args, 0);
  if (!path || !*path) KelStrAbort(4135, "no document to open", "");
  const char* name = strArg(args, 1);
  const int type = RecognizeFile(path);
  if (type < 0) KelStrAbort(10252 + ENOENT, std::strerror(ENOENT), path);
  const char* module = editorOf(type);
  if (!module) KelStrAbort(4135, "No editor opens this document", path);
  // The new task reads its own copy: the caller may remove its file as soon as this
  // returns, before the task has started.
  std::string dir = hostTempDir() + "/kvdocXXXXXX";
  if (!mkdtemp(dir.data())) KelStrAbort(10252 + errno, std::strerror(errno), path);
  const char* base = std::strrchr(name && *name ? name : path, '/');
  std::string leaf = base ? base + 1 : (name && *name ? name : path);
  if (leaf.empty() || leaf == "." || leaf == "..") leaf = "document";
  const std::string copy = dir + "/" + leaf;
  const int failed = KelbCopyFile(path, copy.c_str());
  if (failed) {
    rmdir(dir.c_str());
    KelStrAbort(10252 + failed, std::strerror(failed), path);
  }
  chmod(copy.c_str(), 0600);
  std::string host = std::string(KvLibDir()) + "/../bin/kvhost", run = "run";
  std::string library = std::string(KvLibDir()) + "/" + module, open = "-v", named = "-N";
  std::string title = name && *name ? name : "";
  std::vector<char*> argv{host.data(), run.data(), library.data(), open.data(), const_cast<char*>(copy.c_str())};
  if (!title.empty()) argv.insert(argv.end(), {named.data(), title.data()});
  argv.push_back(nullptr);
  const pid_t task = startOwning(argv.data(), copy.c_str(), dir.c_str());
  if (task <= 0) {
    unlink(copy.c_str());
    rmdir(dir.c_str());
    KelStrAbort(10252 + ECHILD, std::strerror(ECHILD), host.c_str());
  }
  return KvMakeIntData(int(task));
}

KelData KvUnsupportedMacro(KelData) { KelStrAbort(4142, "Macro not supported.", nullptr); }
