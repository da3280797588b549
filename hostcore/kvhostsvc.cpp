// The stand-in host's services over the local file system and the process heap.
// Locks are flock locks on the directory of the file, shared by every lock this
// process holds in one directory (a second flock on another descriptor of the same
// directory would wait on ourselves).
#include "kvhostsvc.h"
#include "kvtaskmem.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "errcodes.h"
#include "kvunicode.h"
#include "revfilt.h"
#include "kvsafefile.h"
#include "kvtasks.h"

KelMacroError::KelMacroError(int code, std::string text, std::string path)
    : std::runtime_error(text), code(code), text(std::move(text)), path(std::move(path)) {}

void KelStrAbort(int code, const char* text, const char* path) {
  throw KelMacroError(code, text ? text : "", path ? path : "");
}

void KelAbort(int code) { throw KelMacroError(code, "", ""); }

namespace {

char* EnvCopy(const char* name, const char* suffix = "") {
  const char* v = std::getenv(name);
  if (!v || !*v) return nullptr;
  return strdup((std::string(v) + suffix).c_str());
}

}  // namespace

// The user's directory is $KVUSERDIR, else $HOME/kvhome; the suite's directory is
// $KVHOME and the site's directory $KVHOME/custom; temporary files go to $TMPDIR,
// else /tmp. Unset variables leave a directory null (not searched).
void KvHostStart() {
  RuveUserDir = EnvCopy("KVUSERDIR");
  if (!RuveUserDir) RuveUserDir = EnvCopy("HOME", "/kvhome");
  RuveCustomDir = EnvCopy("KVHOME", "/custom");
  RuveCorvexDir = EnvCopy("KVHOME");
  RuveTempDir = EnvCopy("TMPDIR");
  if (!RuveTempDir) RuveTempDir = strdup("/tmp");
}

std::string KvSysDosUnixPath(const char* path) {
  std::string local(path ? path : "");
  for (char& c : local)
    if (c == '\\') c = '/';
  return local;
}

bool IsValidPathFilename(const std::string& path) {
  if (path.empty() || path.size() >= PATH_MAX) return false;
  size_t slash = path.rfind('/');
  std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
  return !last.empty() && last != "." && last != ".." && last.size() <= NAME_MAX;
}

void AFGetAccessInfo(const char* path, AFAccessInfo* info) {
  struct stat st;
  // No name (a document never saved) is no file.
  info->exists = path && *path && stat(path, &st) == 0;
  info->readOnly = info->exists && access(path, W_OK) != 0;
}

// ---- task locks ----------------------------------------------------------------------

namespace {

struct FileLock {
  int fd;
  int holders;
};
using FileKey = std::pair<dev_t, ino_t>;
const FileKey kNoFile{0, 0};   // the path named no file when it was locked
std::map<FileKey, FileLock> fileLocks;
std::map<std::string, FileKey> lockedPaths;

// Takes the lock of the file the path names now, or counts one more holder when this
// process holds it already (through another name); kNoFile for a missing file.
int lockFileOf(const char* path, FileKey* key) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  struct stat st;
  if (fd < 0 && errno == ENOENT) {
    // A file still to be made; its directory must be there to make it in.
    if (stat(KvDirectoryOf(path).c_str(), &st) != 0) return ErrnoErr();
    *key = kNoFile;
    return 0;
  }
  if (fd < 0 || fstat(fd, &st) != 0) {
    int code = ErrnoErr();
    if (fd >= 0) close(fd);
    return code;
  }
  *key = std::make_pair(st.st_dev, st.st_ino);
  auto held = fileLocks.find(*key);
  if (held != fileLocks.end()) {
    close(fd);
    ++held->second.holders;
    return 0;
  }
  // A lock another process holds is refused at once (EWOULDBLOCK): waiting for it
  // would hang the task, and the caller may open the file read only instead.
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    int code = ErrnoErr();
    close(fd);
    return code;
  }
  fileLocks[*key] = {fd, 1};
  return 0;
}

void releaseFile(const FileKey& key) {
  auto held = fileLocks.find(key);
  if (held == fileLocks.end() || --held->second.holders > 0) return;
  close(held->second.fd);  // closing the last descriptor releases the flock
  fileLocks.erase(held);
}

}  // namespace

int AFTaskLockFile(const char* path) {
  if (lockedPaths.count(path)) {
    errno = EDEADLK;  // locked twice by this task: the first lock still holds
    return ErrnoErr();
  }
  FileKey key;
  if (int code = lockFileOf(path, &key)) return code;
  lockedPaths[path] = key;
  return 0;
}

int AFTaskRelockFile(const char* path) {
  auto locked = lockedPaths.find(path);
  if (locked == lockedPaths.end()) return 0;
  struct stat st;
  const FileKey now = stat(path, &st) == 0 ? std::make_pair(st.st_dev, st.st_ino) : kNoFile;
  if (now == locked->second) return 0;
  FileKey key;
  if (int code = lockFileOf(path, &key)) return code;   // the old lock stays
  releaseFile(locked->second);
  locked->second = key;
  return 0;
}

void AFTaskUnlockFile(const char* path) {
  auto locked = lockedPaths.find(path);
  if (locked == lockedPaths.end()) return;
  const FileKey key = locked->second;
  lockedPaths.erase(locked);
  releaseFile(key);
}

bool AFTaskHasLock(const char* path) { return lockedPaths.count(path) != 0; }

namespace {
struct TaskFileLock {
  int fd;
  int mode;
};
std::map<std::pair<std::string, int>, TaskFileLock> taskFileLocks;

// A task that ends lets go of the files it held.
void releaseTaskLocks(int task) {
  for (auto it = taskFileLocks.begin(); it != taskFileLocks.end();)
    if (it->first.second == task) {
      close(it->second.fd);
      it = taskFileLocks.erase(it);
    } else {
      ++it;
    }
}
}  // namespace

int AFTaskLockFile(const char* path, int task, int* readOnly, int mode) {
  if (!path || !*path) {
    errno = ENOENT;
    return ErrnoErr();
  }
  if (*readOnly) return 0;
  KvAddTaskEndHook(releaseTaskLocks);
  auto key = std::make_pair(std::string(path), task);
  if (taskFileLocks.count(key)) return 0;  // the task holds it already
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return ErrnoErr();
  // The same file by another name ("./bk.ks" for "bk.ks", a link) is the file the
  // task holds: a second lock of its own would find it taken.
  struct stat named;
  if (fstat(fd, &named) == 0)
    for (const auto& [held, lock] : taskFileLocks) {
      struct stat st;
      if (held.second == task && fstat(lock.fd, &st) == 0 && st.st_dev == named.st_dev && st.st_ino == named.st_ino) {
        close(fd);
        return 0;
      }
    }
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    int code = errno == EWOULDBLOCK ? 0 : ErrnoErr();
    close(fd);
    if (code) return code;
    *readOnly = 1;  // someone holds the write lock: reading only
    return 0;
  }
  taskFileLocks[key] = {fd, mode};
  return 0;
}

int KvReturnSSUidForGE(const char* path, int, int) {
  if (!path) return -1;
  char real[PATH_MAX];
  const std::string wanted = realpath(path, real) ? real : path;
  for (const auto& [key, lock] : taskFileLocks) {
    const std::string held = realpath(key.first.c_str(), real) ? real : key.first;
    const KvTask* t = TaskInfo(key.second);
    if (held == wanted && t && t->appKind == KV_APP_SS) return t->uid;
  }
  return -1;
}

void AFTaskUnlockFile(const char* path, int task, int readOnly) {
  if (readOnly || !path) return;
  auto it = taskFileLocks.find(std::make_pair(std::string(path), task));
  if (it == taskFileLocks.end()) return;
  close(it->second.fd);
  taskFileLocks.erase(it);
}

FILE* AFTaskfopen(const char* path, const char* mode) { return std::fopen(path, mode); }

int AFfclose(FILE* f) {
  if (!f) return EOF;
  int status = 0;
  int flags = fcntl(fileno(f), F_GETFL);
  if (flags >= 0 && (flags & O_ACCMODE) != O_RDONLY) {
    if (std::fflush(f) != 0) status = EOF;
    long end = std::ftell(f);
    if (end >= 0 && ftruncate(fileno(f), end) != 0) status = EOF;
  }
  if (std::fclose(f) != 0) status = EOF;
  return status;
}

namespace {
FILE* gLogFile = nullptr;
std::string gLogPath;
}  // namespace

void KvLogger(const char* format, ...) {
  const char* path = std::getenv("KVLOG");
  if (!path || !*path) return;
  if (!gLogFile || gLogPath != path) {
    if (gLogFile) std::fclose(gLogFile);
    gLogPath = path;
    gLogFile = std::fopen(path, "a");
    if (!gLogFile) return;
  }
  va_list args;
  va_start(args, format);
  std::vfprintf(gLogFile, format, args);
  va_end(args);
  std::fflush(gLogFile);
}

void* TrueCalloc(size_t count, size_t size) { return std::calloc(count, size); }
void* THIMpid_alloc(size_t n) { return TaskAlloc(0, n); }
void* THIMpid_calloc(size_t count, size_t size) { return TaskCalloc(0, count, size); }
void THIMpid_free(void* block) { TaskFree(0, block); }
void* THIMpid_realloc(void* block, size_t n) { return TaskRealloc(0, block, n); }
void* TaskAlloc(size_t n) { return TaskAlloc(0, n); }
void* TaskCalloc(size_t count, size_t size) { return TaskCalloc(0, count, size); }
void TaskFree(void* block) { TaskFree(0, block); }
void* THIMalloc(size_t n) { return std::malloc(n); }
