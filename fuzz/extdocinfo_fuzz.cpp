// Fuzz target of the document-information scan: any bytes, as a file, are read for
// their names, views and objects and for their links count; the reads must end
// cleanly. Built as a libFuzzer target with KV_FUZZ, and otherwise linked with the
// replay program over its corpus.
#include <cstddef>
#include <cstdint>

#include <unistd.h>

#include "extdocinfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  char path[] = "/tmp/extinfofuzzXXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return 0;
  const bool written = write(fd, data, size) == ssize_t(size);
  close(fd);
  if (written) {
    ExtDocInfo info;
    const ExtDocRequest all{EXTINFO_NAMES | EXTINFO_VIEWS | EXTINFO_OBJECTS, 0};
    SSGetExtDocInfo(nullptr, path, &info, &all, nullptr, 203, nullptr);
    SSFileHasLinks(path);
    int flag = 0;
    DocIsRev2(nullptr, path, &flag);
  }
  unlink(path);
  return 0;
}
