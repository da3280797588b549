/*
 * Creates a uniquely named file with mkstemp, in TMPDIR or /tmp when no directory is given, takes
 * one write that also closes it, and unlinks it on destruction; later writes return false.
 */
#include "wptempfile.h"

#include <unistd.h>

#include <cstdlib>

WpTempFile::WpTempFile(const std::string& dir) {
  std::string d = dir;
  if (d.empty()) {
    const char* t = std::getenv("TMPDIR");
    d = t && *t ? t : "/tmp";
  }
  std::string p = d + "/zzXXXXXX";
  fd = mkstemp(p.data());  // O_EXCL, mode 0600
  if (fd >= 0) path = p;
}

WpTempFile::~WpTempFile() {
  if (fd >= 0) close(fd);
  if (!path.empty()) unlink(path.c_str());
}

bool WpTempFile::write(const void* bytes, size_t n) {
  if (fd < 0) return false;
  const ssize_t w = ::write(fd, bytes, n);
  const bool closed = close(fd) == 0;
  fd = -1;
  return w >= 0 && size_t(w) == n && closed;
}
