// Safe replacement of a file's content through a temporary file and a rename.
#include "kvsafefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

mode_t KvNewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

std::string KvDirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

KvReplaceResult KvSafeReplaceFile(const std::string& target, mode_t mode,
                                  const std::function<int(FILE*)>& write,
                                  const std::string& pattern, int suffixLength) {
  KvReplaceResult r;
  const std::string dir = KvDirectoryOf(target);
  std::string temp = dir + "/" + pattern;
  const int fd = suffixLength > 0 ? mkstemps(temp.data(), suffixLength) : mkstemp(temp.data());
  if (fd < 0) {
    r.stage = KV_REPLACE_CREATE;
    r.err = errno;
    return r;
  }
  int err = 0;
  FILE* stream = fdopen(fd, "w");
  if (!stream) {
    err = errno;
    close(fd);
  } else {
    errno = 0;
    r.writeStatus = write(stream);
    if (r.writeStatus) err = errno ? errno : EIO;
    if (!err && (fflush(stream) != 0 || ferror(stream))) err = errno ? errno : EIO;
    if (!err && fsync(fileno(stream)) != 0) err = errno;
    if (!err && fchmod(fileno(stream), mode) != 0) err = errno;
    if (fclose(stream) != 0 && !err) err = errno ? errno : EIO;
  }
  if (!err && rename(temp.c_str(), target.c_str()) != 0) err = errno;
  if (err) {
    unlink(temp.c_str());
    r.stage = KV_REPLACE_WRITE;
    r.err = err;
    return r;
  }
  // Makes the rename itself durable; there is nothing to undo if this fails.
  const int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    fsync(dirFd);
    close(dirFd);
  }
  return r;
}

KvReplaceResult KvSafeReplaceFileBytes(const std::string& target, mode_t mode, const void* bytes,
                                       size_t count, const std::string& pattern) {
  return KvSafeReplaceFile(
      target, mode,
      [&](FILE* f) { return count == 0 || std::fwrite(bytes, 1, count, f) == count ? 0 : 1; },
      pattern);
}
