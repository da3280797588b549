// Safe replacement of a file's content: through a temporary file and a rename where
// that changes nothing but the content, else by writing the finished content into the
// file itself.
#include "kvsafefile.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>

namespace {

// What a save writes: the caller's bytes, or what its callback puts into a stream.
struct Content {
  const std::function<int(FILE*)>* write = nullptr;
  const void* bytes = nullptr;
  size_t count = 0;
};

KvReplaceResult failed(KvReplaceStage stage, int err, int writeStatus = 0) {
  KvReplaceResult r;
  r.stage = stage;
  r.err = err;
  r.writeStatus = writeStatus;
  return r;
}

// Puts the content into the stream and flushes it: 0, or the errno of the failure with
// the callback's status in *writeStatus.
int putContent(const Content& c, FILE* stream, int* writeStatus) {
  errno = 0;
  if (c.write)
    *writeStatus = (*c.write)(stream);
  else if (c.count && std::fwrite(c.bytes, 1, c.count, stream) != c.count)
    *writeStatus = 1;
  if (*writeStatus) return errno ? errno : EIO;
  if (std::fflush(stream) != 0 || std::ferror(stream)) return errno ? errno : EIO;
  return 0;
}

// Follows the symbolic links at the end of *path to the name that opening it reaches:
// an existing file of any kind, or the file that opening a dangling link for writing
// creates. 0, or the errno that opening it would give.
int followLinks(std::string* path) {
  for (int hops = 0; hops < 40; ++hops) {  // the kernel's own bound on a chain of links
    struct stat st;
    if (lstat(path->c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return 0;
    std::string link(PATH_MAX, '\0');
    const ssize_t n = readlink(path->c_str(), link.data(), link.size());
    if (n < 0) return errno;
    if (size_t(n) == link.size()) return ENAMETOOLONG;
    link.resize(size_t(n));
    *path = link[0] == '/' ? link : KvDirectoryOf(*path) + "/" + link;
  }
  return ELOOP;
}

int writeAll(int fd, const char* bytes, size_t count) {
  while (count > 0) {
    const ssize_t n = write(fd, bytes, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes += n;
    count -= size_t(n);
  }
  return 0;
}

// The new file of a rename, written through a stream that has each large block it
// has written go back to the disk at once, while the rest is still being made, so
// that the flush to disk at the end has little left to wait for.
struct WriteBack {
  int fd;
  off_t written = 0;  // bytes written so far
  off_t started = 0;  // of them, those whose write-back has been started
  int error = 0;      // the errno of the first write that failed
};

// What a block is before its write-back is started.
constexpr off_t kWriteBackBlock = 4 << 20;

// A write that fails returns 0, never -1: the C library takes the result of a
// stream's write that is larger than its buffer for a count of bytes, and -1 would
// have it copy past the end of the caller's data. The failure stays, and closing
// reports it.
ssize_t writeBackWrite(void* cookie, const char* bytes, size_t count) {
  auto* w = static_cast<WriteBack*>(cookie);
  if (!w->error) w->error = writeAll(w->fd, bytes, count);
  if (w->error) {
    errno = w->error;
    return 0;
  }
  w->written += off_t(count);
  if (w->written - w->started >= kWriteBackBlock) {
    // Only a start: where the system cannot, the flush at the end does it all.
    sync_file_range(w->fd, w->started, w->written - w->started, SYNC_FILE_RANGE_WRITE);
    w->started = w->written;
  }
  return ssize_t(count);
}

int writeBackClose(void* cookie) {
  auto* w = static_cast<WriteBack*>(cookie);
  int status = close(w->fd);
  if (w->error) {
    errno = w->error;
    status = -1;
  }
  delete w;
  return status;
}

// A write stream over a cookie made from args, which the stream's close (one of
// io's) deletes; null, with errno set, when either cannot be made.
template <class Cookie, class... Args>
FILE* cookieStream(const cookie_io_functions_t& io, Args... args) {
  auto* c = new (std::nothrow) Cookie{args...};
  if (!c) {
    errno = ENOMEM;
    return nullptr;
  }
  FILE* stream = fopencookie(c, "w", io);
  if (!stream) delete c;
  return stream;
}

// A stream writing to fd that starts the write-back of each large block; closing
// it closes fd. Null, with errno set, when none can be made.
FILE* writeBackStream(int fd) {
  cookie_io_functions_t io{};
  io.write = writeBackWrite;
  io.close = writeBackClose;
  return cookieStream<WriteBack>(io, fd);
}

// The content of an in-place save, made in memory as a file would hold it: a
// writer that goes back to fill in a header it wrote first (a seek, then a write)
// changes those bytes and keeps the rest, where a memory stream of the C library
// ends the content at the last write. *bytes (malloc'd, for free) and *count
// hold what was written once the stream is flushed or closed.
struct MemoryFile {
  char** bytes;
  size_t* count;
  size_t capacity = 0;
  size_t at = 0;
};

ssize_t memoryWrite(void* cookie, const char* data, size_t n) {
  auto* m = static_cast<MemoryFile*>(cookie);
  if (n > SIZE_MAX - m->at) {
    errno = EFBIG;
    return -1;
  }
  const size_t end = m->at + n;
  if (end > m->capacity) {
    size_t capacity = m->capacity ? m->capacity : 4096;
    while (capacity < end) capacity = capacity > SIZE_MAX / 2 ? end : capacity * 2;
    char* grown = static_cast<char*>(std::realloc(*m->bytes, capacity));
    if (!grown) {
      errno = ENOMEM;
      return -1;
    }
    *m->bytes = grown;
    m->capacity = capacity;
  }
  // A write past the end after a seek leaves zeros between, as a file does.
  if (m->at > *m->count) std::memset(*m->bytes + *m->count, 0, m->at - *m->count);
  std::memcpy(*m->bytes + m->at, data, n);
  m->at = end;
  if (end > *m->count) *m->count = end;
  return ssize_t(n);
}

int memorySeek(void* cookie, off64_t* offset, int whence) {
  auto* m = static_cast<MemoryFile*>(cookie);
  if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) {
    errno = EINVAL;
    return -1;
  }
  const off64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? off64_t(m->at) : off64_t(*m->count);
  if (*offset < -base || *offset > INT64_MAX - base) {
    errno = EINVAL;
    return -1;
  }
  m->at = size_t(base + *offset);
  *offset = off64_t(m->at);
  return 0;
}

int memoryClose(void* cookie) {
  delete static_cast<MemoryFile*>(cookie);
  return 0;
}

// A stream writing into memory as into a new file; null, with errno set, when
// none can be made.
FILE* memoryFileStream(char** bytes, size_t* count) {
  *bytes = nullptr;
  *count = 0;
  cookie_io_functions_t io{};
  io.write = memoryWrite;
  io.seek = memorySeek;
  io.close = memoryClose;
  return cookieStream<MemoryFile>(io, bytes, count);
}

// The whole content of a file; false when the process may not read it.
bool readWhole(const std::string& path, std::string* bytes) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  char chunk[65536];
  for (;;) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n == 0) break;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      return false;
    }
    bytes->append(chunk, size_t(n));
  }
  close(fd);
  return true;
}

// Writes the content into the target itself, as opening it for writing does. The
// content is made whole in memory first, so a writer that fails leaves the target as
// it was; a regular file that fails to take it (a full disk, a size limit) gets its
// old bytes back where it can be read. fd is the target already open for writing, or
// -1 to open it here (a FIFO waits there for its reader); old is a regular target's
// status, null for other kinds, whose mode is never touched.
KvReplaceResult writeInPlace(const std::string& path, int fd, const struct stat* old, mode_t mode,
                             const Content& c) {
  int writeStatus = 0, err = 0;
  char* made = nullptr;
  size_t count = c.count;
  const char* bytes = static_cast<const char*>(c.bytes);
  if (c.write) {
    FILE* memory = memoryFileStream(&made, &count);
    if (!memory) {
      err = errno;
    } else {
      err = putContent(c, memory, &writeStatus);
      if (std::fclose(memory) != 0 && !err) err = errno ? errno : ENOMEM;
      bytes = made;
    }
  }
  if (!err && fd < 0) {
    fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
      std::free(made);
      return failed(KV_REPLACE_OPEN, errno);
    }
  }
  std::string before;
  const bool restorable = !err && old && readWhole(path, &before);
  if (!err) err = writeAll(fd, bytes, count);
  if (old) {
    // Written over from its start and cut after the new end, so that it is never empty
    // on the way.
    if (!err && ftruncate(fd, off_t(count)) != 0) err = errno;
    if (!err && fsync(fd) != 0) err = errno;
    if (err && restorable && lseek(fd, 0, SEEK_SET) == 0 && writeAll(fd, before.data(), before.size()) == 0 &&
        ftruncate(fd, off_t(before.size())) == 0)
      fsync(fd);
    // The mode changes where the process may change it; another owner's file may keep
    // its own.
    if (!err && (old->st_mode & 07777) != mode && fchmod(fd, mode) != 0 && errno != EPERM) err = errno;
  }
  if (fd >= 0 && close(fd) != 0 && !err) err = errno;
  std::free(made);
  return err ? failed(KV_REPLACE_WRITE, err, writeStatus) : KvReplaceResult{};
}

// Makes the new file of a rename beside the target, named by pattern, into *temp; old
// is the target's status when it exists. Returns its descriptor, or -1 with *err set.
// When the directory takes no new file or the new file cannot take the old one's
// group, *inPlace is set (with *err 0 for the group): the target is then to be
// written in place.
int makeBeside(const std::string& path, const struct stat* old, const std::string& pattern,
               int suffixLength, std::string* temp, int* err, bool* inPlace) {
  *temp = KvDirectoryOf(path) + "/" + pattern;
  const int fd = suffixLength > 0 ? mkstemps(temp->data(), suffixLength) : mkstemp(temp->data());
  if (fd < 0) {
    *err = errno;
    *inPlace = old && (*err == EACCES || *err == EPERM);
    return -1;
  }
  struct stat made;
  if (old && (fstat(fd, &made) != 0 ||
              (made.st_gid != old->st_gid && fchown(fd, uid_t(-1), old->st_gid) != 0))) {
    close(fd);
    unlink(temp->c_str());
    *err = 0;
    *inPlace = true;
    return -1;
  }
  return fd;
}

// Puts the new file in the place of an existing target by swapping the two names,
// then removes the old file under the new one's name; false, with nothing changed,
// when the target does not exist or the file system cannot swap names. A rename over
// an existing file has the file system start writing the new file's data to disk
// before the rename returns (its guard for programs that never flush); a save that
// does not wait for the disk does not want that wait either, and for a large file it
// is most of the save's time. A process killed between the two steps leaves the
// target new and the old content under the temporary name.
bool swapWith(const std::string& temp, const std::string& path) {
  if (renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) != 0) return false;
  unlink(temp.c_str());
  return true;
}

// Ends the new file of a rename, written through stream on fd up to a failure err (0
// when all of it was flushed): gives it its mode (and makes it durable first when
// asked), closes it and renames it over the target; on any failure it is removed.
KvReplaceResult finishBeside(FILE* stream, int fd, const std::string& temp, const std::string& path,
                             mode_t mode, int err, int writeStatus, bool durable = true) {
  if (stream) {
    if (!err && durable && fsync(fd) != 0) err = errno;
    if (!err && fchmod(fd, mode) != 0) err = errno;
    if (std::fclose(stream) != 0 && !err) err = errno ? errno : EIO;
  }
  if (!err && !(!durable && swapWith(temp, path)) && rename(temp.c_str(), path.c_str()) != 0) err = errno;
  if (err) {
    unlink(temp.c_str());
    return failed(KV_REPLACE_WRITE, err, writeStatus);
  }
  if (!durable) return {};
  // Makes the rename itself durable; there is nothing to undo if this fails.
  const int dirFd = open(KvDirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    fsync(dirFd);
    close(dirFd);
  }
  return {};
}

// Writes the content to a new file beside the target and renames that over the target;
// old is the target's status when it exists. When the directory takes no new file or
// the new file cannot take the old one's group, nothing is written and *inPlace is set:
// the target is then to be written in place.
KvReplaceResult renameOver(const std::string& path, const struct stat* old, mode_t mode,
                           const Content& c, const std::string& pattern, int suffixLength,
                           bool* inPlace) {
  std::string temp;
  int err = 0;
  const int fd = makeBeside(path, old, pattern, suffixLength, &temp, &err, inPlace);
  if (fd < 0) return err ? failed(KV_REPLACE_CREATE, err) : KvReplaceResult{};
  int writeStatus = 0;
  FILE* stream = writeBackStream(fd);
  if (!stream) {
    err = errno;
    close(fd);
  } else {
    err = putContent(c, stream, &writeStatus);
  }
  return finishBeside(stream, fd, temp, path, mode, err, writeStatus);
}

// Where opening target for writing leads: the path it reaches (links followed) into
// *path, its status into *old with *exists. 0, or the errno of the failure.
int locate(const std::string& target, std::string* path, struct stat* old, bool* exists) {
  *path = target;
  if (const int err = followLinks(path)) return err;
  *exists = stat(path->c_str(), old) == 0;
  if (*exists || errno != ENOENT) return *exists ? 0 : errno;
  // A link whose text names no path but that the kernel follows (/dev/stdout on a
  // pipe) reaches what the target's own name opens; only something other than a
  // regular file is written so, as it is written in place.
  struct stat reached;
  if (stat(target.c_str(), &reached) == 0 && !S_ISREG(reached.st_mode)) {
    *path = target;
    *old = reached;
    *exists = true;
  }
  return 0;
}

KvReplaceResult replace(const std::string& target, mode_t mode, const Content& c,
                        const std::string& pattern, int suffixLength) {
  std::string path;
  struct stat old;
  bool exists = false, inPlace = false;
  if (const int err = locate(target, &path, &old, &exists)) return failed(KV_REPLACE_OPEN, err);
  if (!exists) return renameOver(path, nullptr, mode, c, pattern, suffixLength, &inPlace);
  if (!S_ISREG(old.st_mode)) return writeInPlace(path, -1, nullptr, mode, c);
  // Opening it for writing, which changes nothing yet, refuses a file the process may
  // not write with opening's own error, and lets root write any file.
  const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return failed(KV_REPLACE_OPEN, errno);
  // A rename would cut the file's other links or make it the process's own.
  if (old.st_nlink == 1 && old.st_uid == geteuid()) {
    KvReplaceResult r = renameOver(path, &old, mode, c, pattern, suffixLength, &inPlace);
    if (!inPlace) {
      close(fd);
      return r;
    }
  }
  return writeInPlace(path, fd, &old, mode, c);
}

}  // namespace

bool KvSameFile(const char* a, const char* b) {
  struct stat sa, sb;
  if (!a || !b || !*a || !*b || stat(a, &sa) != 0 || stat(b, &sb) != 0) return false;
  return S_ISREG(sa.st_mode) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

const char kKvOutputIsInput[] = "the output is the input file; name another output";
const char kKvOutputTwice[] = "named as two outputs of the run; name another file for one of them";

const char kKvNotRegularFile[] = "not a regular file";

int KvInputRefusal(const char* path, bool again) {
  struct stat st;
  if (!path || !*path) return ENOENT;
  if (stat(path, &st) != 0) return errno;
  if (S_ISDIR(st.st_mode)) return EISDIR;
  if (access(path, R_OK) != 0) return errno;
  return again && !S_ISREG(st.st_mode) ? KV_NOT_REGULAR : 0;
}

const char* KvRefusalText(int refusal) {
  return refusal == KV_NOT_REGULAR ? kKvNotRegularFile : std::strerror(refusal);
}

FILE* KvOpenInput(const char* path, bool again, int* refusal) {
  *refusal = KvInputRefusal(path, again);
  if (*refusal) return nullptr;
  FILE* f = std::fopen(path, "rb");
  if (!f) *refusal = errno ? errno : EIO;
  return f;
}

mode_t KvNewFileMode() { return KvTargetMode("", 0666); }

bool KvSameTarget(const char* a, const char* b) {
  if (!a || !b || !*a || !*b) return false;
  if (KvSameFile(a, b)) return true;
  // A file that is not there yet is reached by the same name.
  std::error_code ea, eb;
  const std::filesystem::path pa = std::filesystem::weakly_canonical(std::filesystem::absolute(a, ea), ea);
  const std::filesystem::path pb = std::filesystem::weakly_canonical(std::filesystem::absolute(b, eb), eb);
  return !ea && !eb && pa == pb;
}

int KvOutputRefusal(const char* path) {
  if (!path || !*path) return ENOENT;
  // An existing file is opened for writing and left as it is; a missing one is
  // made and removed again. Neither a FIFO nor a device is waited on.
  int fd = open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) {
    close(fd);
    return 0;
  }
  if (errno != ENOENT) return errno == ENXIO ? 0 : errno;
  fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  close(fd);
  unlink(path);
  return 0;
}

mode_t KvTargetMode(const std::string& target, mode_t created) {
  struct stat st;
  if (stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 07777;
  const mode_t mask = umask(0);
  umask(mask);
  return created & 07777 & ~mask;
}

std::string KvDirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

KvReplaceResult KvSafeReplaceFile(const std::string& target, mode_t mode,
                                  const std::function<int(FILE*)>& write,
                                  const std::string& pattern, int suffixLength) {
  Content c;
  c.write = &write;
  return replace(target, mode, c, pattern, suffixLength);
}

KvReplaceResult KvSafeReplaceFileBytes(const std::string& target, mode_t mode, const void* bytes,
                                       size_t count, const std::string& pattern) {
  Content c;
  c.bytes = bytes;
  c.count = count;
  return replace(target, mode, c, pattern, 0);
}

int KvSafeCopyFile(const std::string& from, const std::string& to, const std::string& pattern, mode_t created) {
  errno = 0;
  FILE* in = std::fopen(from.c_str(), "rb");
  if (!in) return errno ? errno : ENOENT;
  int readError = 0;
  const KvReplaceResult r = KvSafeReplaceFile(to, KvTargetMode(to, created), [&](FILE* out) {
    char buffer[1 << 16];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
      if (std::fwrite(buffer, 1, n, out) != n) return 1;
    if (std::ferror(in)) {
      readError = errno ? errno : EIO;
      return 1;
    }
    return 0;
  }, pattern);
  std::fclose(in);
  if (readError) return readError;
  return r.stage == KV_REPLACE_OK ? 0 : r.err ? r.err : EIO;
}

KvReplaceResult KvSafeBegin(const std::string& target, mode_t mode, KvSafeWriter* w, bool durable,
                            const std::string& pattern) {
  *w = KvSafeWriter{};
  w->mode = mode;
  w->durable = durable;
  bool exists = false;
  if (const int err = locate(target, &w->path, &w->old, &exists)) return failed(KV_REPLACE_OPEN, err);
  if (exists && !S_ISREG(w->old.st_mode)) {
    const int fd = open(w->path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return failed(KV_REPLACE_OPEN, errno);
    if (!(w->stream = fdopen(fd, "w"))) {
      const int err = errno;
      close(fd);
      return failed(KV_REPLACE_OPEN, err);
    }
    w->direct = true;
    return {};
  }
  bool inPlace = false;
  int err = 0;
  if (exists) {
    // Refused as opening it for writing refuses it; a rename must not change the file
    // beyond its content (see replace).
    w->targetFd = open(w->path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (w->targetFd < 0) return failed(KV_REPLACE_OPEN, errno);
    inPlace = !(w->old.st_nlink == 1 && w->old.st_uid == geteuid());
  }
  if (!inPlace) {
    w->fd = makeBeside(w->path, exists ? &w->old : nullptr, pattern, 0, &w->temp, &err, &inPlace);
    if (w->fd < 0 && !inPlace) {
      KvSafeAbort(w);
      return failed(KV_REPLACE_CREATE, err);
    }
  }
  if (w->fd >= 0) {
    if (w->targetFd >= 0) close(w->targetFd);
    w->targetFd = -1;
    if (!(w->stream = fdopen(w->fd, "w"))) err = errno;
  } else {
    // Written in place at the commit: the content is made whole first.
    w->temp.clear();
    if (!(w->stream = memoryFileStream(&w->memory, &w->memorySize))) err = errno;
  }
  if (!w->stream) {
    KvSafeAbort(w);
    return failed(KV_REPLACE_CREATE, err);
  }
  return {};
}

KvReplaceResult KvSafeCommit(KvSafeWriter* w) {
  if (!w->stream) return failed(KV_REPLACE_WRITE, EBADF);
  FILE* stream = w->stream;
  w->stream = nullptr;
  errno = 0;
  int err = std::fflush(stream) != 0 || std::ferror(stream) ? (errno ? errno : EIO) : 0;
  KvReplaceResult r;
  if (w->direct) {
    if (std::fclose(stream) != 0 && !err) err = errno ? errno : EIO;
    if (err) r = failed(KV_REPLACE_WRITE, err);
  } else if (w->fd >= 0) {
    r = finishBeside(stream, w->fd, w->temp, w->path, w->mode, err, 0, w->durable);
    w->temp.clear();
  } else {
    if (std::fclose(stream) != 0 && !err) err = errno ? errno : ENOMEM;
    Content c;
    c.bytes = w->memory;
    c.count = w->memorySize;
    r = err ? failed(KV_REPLACE_WRITE, err) : writeInPlace(w->path, w->targetFd, &w->old, w->mode, c);
    w->targetFd = -1;  // writeInPlace closes it
  }
  w->fd = -1;
  KvSafeAbort(w);
  return r;
}

void KvSafeAbort(KvSafeWriter* w) {
  if (w->stream) std::fclose(w->stream);
  else if (w->fd >= 0) close(w->fd);
  w->stream = nullptr;
  w->fd = -1;
  if (!w->temp.empty()) unlink(w->temp.c_str());
  w->temp.clear();
  if (w->targetFd >= 0) close(w->targetFd);
  w->targetFd = -1;
  std::free(w->memory);
  w->memory = nullptr;
  w->memorySize = 0;
}

KvReplaceResult KvSafeCommitAll(KvSafeWriter* const* writers, size_t count, size_t* failedAt) {
  const auto abortFrom = [&](size_t at, KvReplaceResult r) {
    if (failedAt) *failedAt = at;
    for (size_t i = 0; i < count; ++i) KvSafeAbort(writers[i]);
    return r;
  };
  for (size_t i = 0; i < count; ++i) {
    KvSafeWriter* w = writers[i];
    if (!w->stream) continue;
    errno = 0;
    int err = std::fflush(w->stream) != 0 || std::ferror(w->stream) ? (errno ? errno : EIO) : 0;
    if (!err && w->fd >= 0 && w->durable && fsync(w->fd) != 0) err = errno;
    if (err) return abortFrom(i, failed(KV_REPLACE_WRITE, err));
  }
  // An in-place write can still fail on the disk; a rename, once its file is whole,
  // hardly can. The order puts what may fail before what cannot be undone.
  const auto isRename = [](const KvSafeWriter* w) { return !w->direct && w->fd >= 0; };
  for (const bool renames : {false, true})
    for (size_t i = 0; i < count; ++i) {
      KvSafeWriter* w = writers[i];
      if (!w->stream || isRename(w) != renames) continue;
      if (const KvReplaceResult r = KvSafeCommit(w); r.stage != KV_REPLACE_OK) return abortFrom(i, r);
    }
  return {};
}
