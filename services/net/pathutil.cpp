// Path helpers: where a program lives, with its links resolved. Built twice from
// this one source: into the daemon (C library allocation, getenv and exit) and,
// with KV_PATHUTIL_HOST defined, as the host's libpathutil, where those three go
// through the host's per-process calls.
#include "pathutil.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#ifdef KV_PATHUTIL_HOST
#include "kvhostmain.h"
#include "kvhostsvc.h"
#endif

int KvNoSymbolicFileLinks = 0;

namespace {

#ifdef KV_PATHUTIL_HOST
void* PathAlloc(size_t n) { return THIMpid_alloc(n); }
const char* PathGetenv(const char* name) { return THIMgetenv(name); }
[[noreturn]] void PathExit(int status) { THIMexit(status); }
#else
void* PathAlloc(size_t n) { return std::malloc(n); }
const char* PathGetenv(const char* name) { return std::getenv(name); }
[[noreturn]] void PathExit(int status) { std::exit(status); }
#endif

// The directory relative paths are evaluated against; empty until captured.
std::string currentDir;

bool CaptureCurrentDir() {
  if (!currentDir.empty()) return true;
  return KvSetCDirForPathEvaluation() == 0;
}

void CopyOut(char* out, const std::string& text) {
  size_t n = text.size() < size_t(KV_PATH_LEN) ? text.size() : size_t(KV_PATH_LEN);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

// Follows the links the path names. budget counts the links still allowed for
// the whole resolution; it going below zero means a cycle. Returns whether a link
// was followed; *tooLong is set when a link would make the path too long.
bool ExpandLinkText(std::string& path, int& budget, bool* tooLong) {
  if (KvNoSymbolicFileLinks) return false;
  bool followed = false;
  for (;;) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return followed;
    char link[KV_PATH_BUF + 1];
    ssize_t n = readlink(path.c_str(), link, KV_PATH_BUF);
    if (n < 0) return followed;
    std::string target(link, size_t(n));
    while (!target.empty() && target.back() == '/') target.pop_back();
    std::string next;
    if (!target.empty() && target[0] == '/') {
      next = target;
    } else {
      size_t slash = path.rfind('/');
      next = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + target;
    }
    if (next.size() > size_t(KV_PATH_LEN)) {
      *tooLong = true;
      return followed;
    }
    if (--budget < 0) return followed;
    path = next;
    followed = true;
  }
}

// The walk of TruePath over text, with the link budget of one resolution.
bool TruePathText(std::string& out, std::string work, bool resolveLast) {
  int budget = KV_PATH_MAX_LINKS;
  for (;;) {
    bool followed = false;
    bool tooLong = false;
    size_t i = 0;
    if (!work.empty() && work[0] == '/') {
      out.assign(1, '/');
      i = 1;
    } else {
      CaptureCurrentDir();
      out = currentDir + "/";
    }
    while (work.size() > 1 && work.back() == '/') work.pop_back();
    if (work == "/") return true;
    for (; i < work.size(); ++i) {
      if (work[i] != '/') {
        out += work[i];
        continue;
      }
      if (ExpandLinkText(out, budget, &tooLong)) followed = true;
      out += '/';
    }
    if (resolveLast && ExpandLinkText(out, budget, &tooLong)) followed = true;
    if (tooLong || out.size() > size_t(KV_PATH_LEN)) {
      errno = ENAMETOOLONG;
      return false;
    }
    if (budget < 0) {
      errno = ELOOP;
      return false;
    }
    if (!followed) return true;
    work = out;
  }
}

// One left-to-right pass at each "/" that follows a "/" with only dots between:
// "//" keeps one slash, "/./" drops the dot, "/x/../" drops x, never above the
// first character. A final "/." or "/.." and runs of three dots stay.
std::string CleanPath(const std::string& in) {
  std::string res;
  for (char c : in) {
    if (c == '/') {
      size_t p = res.rfind('/');
      if (p != std::string::npos && res.find_first_not_of('.', p + 1) == std::string::npos) {
        size_t dots = res.size() - p - 1;
        if (dots <= 1) {
          res.erase(p);
        } else if (dots == 2) {
          res.erase(p);
          size_t q = res.rfind('/');
          res.erase(q == std::string::npos ? 0 : q);
        }
      }
    }
    res += c;
  }
  return res;
}

bool AbsolutifyText(std::string& out, const std::string& input, bool resolveLast) {
  std::string resolved;
  if (!TruePathText(resolved, input, resolveLast)) return false;
  out = CleanPath(resolved);
  return true;
}

}  // namespace

void ParsePath(const char* path, char* dir, char* base) {
  std::string whole(path, strnlen(path, KV_PATH_LEN));
  size_t slash = whole.rfind('/');
  if (slash == std::string::npos) {
    CopyOut(base, whole);
    CopyOut(dir, "");
  } else if (slash == 0) {
    CopyOut(base, whole.substr(1));
    CopyOut(dir, "/");
  } else {
    CopyOut(base, whole.substr(slash + 1));
    CopyOut(dir, whole.substr(0, slash));
  }
}

int KvSetCDirForPathEvaluation() {
  char buffer[KV_PATH_BUF + 1];
  if (!getcwd(buffer, sizeof buffer)) {
    std::perror("Current directory");
    currentDir.clear();
    return 1;
  }
  currentDir = buffer;
  return 0;
}

int KvFileExists(const char* path) {
  struct stat st;
  if (access(path, X_OK) != 0 || stat(path, &st) != 0 || S_ISDIR(st.st_mode)) return 0;
  return 1;
}

int ExpandLink(char* path) {
  std::string text(path, strnlen(path, KV_PATH_LEN));
  int budget = KV_PATH_MAX_LINKS;
  bool tooLong = false;
  bool followed = ExpandLinkText(text, budget, &tooLong);
  if (followed) CopyOut(path, text);
  return followed ? 1 : 0;
}

int TruePath(char* out, const char* input, int resolveLast) {
  std::string result;
  bool ok = TruePathText(result, std::string(input, strnlen(input, KV_PATH_LEN)), resolveLast != 0);
  CopyOut(out, ok ? result : std::string());
  return ok ? 1 : 0;
}

int AbsolutifyPathname(char* out, const char* input, int resolveLast) {
  std::string result;
  bool ok = AbsolutifyText(result, std::string(input, strnlen(input, KV_PATH_LEN)), resolveLast != 0);
  CopyOut(out, ok ? result : std::string());
  return ok ? 1 : 0;
}

int KvFindFileDir(const char* name, char** dir) {
  std::string candidate;
  bool found = false;
  if (name[0] == '/') {
    candidate = name;
    found = true;
  } else if (name[0] == '.') {
    CaptureCurrentDir();
    candidate = name;
    found = true;
  } else {
    const char* path = PathGetenv("PATH");
    if (path && *path) {
      std::string list = path;
      size_t start = 0;
      for (;;) {
        size_t colon = list.find(':', start);
        std::string element = list.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        if (element.empty()) break;
        std::string full = element + "/" + name;
        if (KvFileExists(full.c_str())) {
          candidate = full;
          found = true;
          break;
        }
        if (colon == std::string::npos) break;
        start = colon + 1;
      }
    }
    if (!found) {
      CaptureCurrentDir();
      std::string full = currentDir + "/" + name;
      if (!KvFileExists(full.c_str())) return 0;
      candidate = full;
    }
  }
  std::string absolute;
  if (candidate.size() > size_t(KV_PATH_LEN) || !AbsolutifyText(absolute, candidate, true)) return 0;
  size_t slash = absolute.rfind('/');
  std::string directory = slash == 0 ? "/" : absolute.substr(0, slash);
  char* copy = static_cast<char*>(PathAlloc(directory.size() + 1));
  if (!copy) return 0;
  std::memcpy(copy, directory.c_str(), directory.size() + 1);
  *dir = copy;
  return 1;
}

char* WhereAmI(const char* name) {
  if (!CaptureCurrentDir()) PathExit(1);
  char* dir = nullptr;
  if (!KvFindFileDir(name, &dir)) {
    std::printf("Could not find %s in $PATH\n", name);
    std::fflush(stdout);
    PathExit(1);
  }
  return dir;
}
