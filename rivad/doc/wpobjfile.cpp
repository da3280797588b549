// The data of embedded objects and graphics beads written to files, and the new
// temporary files they go through.
#include "wpobjfile.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "wpbead.h"
#include "wpinsettypes.h"
#include "wpnames.h"

// The offset keeps a system error apart from the 0 of success: ENOENT, 2, answers as 10254.
int WpErrnoStatus(int e) { return 10252 + e; }

int WpNewTempFile(const char* prefix, const char* suffix, std::string* path) {
  const char* t = std::getenv("TMPDIR");
  std::string p = std::string(t && *t ? t : "/tmp") + '/' + (prefix ? prefix : "") + "XXXXXX";
  // mkstemps replaces the six X that stand just before the last tail characters, so tail counts
  // the dot too: the suffix "png" gives 4.
  int tail = 0;
  if (suffix && *suffix) {
    p += std::string(".") + suffix;
    tail = int(std::strlen(suffix)) + 1;
  }
  const int fd = mkstemps(p.data(), tail);  // O_EXCL, mode 0600
  if (fd < 0) return WpErrnoStatus(errno);
  // The file stays behind, empty, so that the name remains taken; only its path goes back, and
  // removing the file falls to the caller.
  close(fd);
  *path = p;
  return 0;
}

namespace {

int writeBytes(WPX* wp, const unsigned char* bytes, size_t n, const char* path) {
  FILE* f = std::fopen(path, "wb");
  if (!f) {
    // errno is saved first, because the calls that follow may change it.
    const int e = errno;
    WpSetErrorBuffer(wp->errorContext, path);
    return WpErrnoStatus(e);
  }
  const bool ok = std::fwrite(bytes, 1, n, f) == n;
  const int e = errno;
  // fclose stands first so that the file is closed even after a short write. It also flushes the
  // buffered bytes, so its failure counts as a failed write. EIO stands in when no error code was
  // set.
  if (std::fclose(f) != 0 || !ok) return WpErrnoStatus(e ? e : EIO);
  return 0;
}

}  // namespace

int WpWriteObjectBeadToFile(WPX* wp, const EdObjectBead* o, const char* path) {
  return writeBytes(wp, EdBeadData(const_cast<EdObjectBead*>(o)), o->dataLen, path);
}

int WpWriteGraphicsBeadToFile(WPX* wp, const EdGraphicsBead* g, const char* path) {
  return writeBytes(wp, EdBeadData(const_cast<EdGraphicsBead*>(g)), g->dataLen, path);
}

int WpObjectNamed(WPX* wp, const char* name) { return name && *name ? WpObjectBeadFromWideName(wp, name) : 0; }
