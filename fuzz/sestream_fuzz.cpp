// Fuzz target of the EPS writer's drawing-stream reader: any file is read to its
// end record or refused, and nothing is read past what the file holds.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "epswrite.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  char path[] = "/tmp/sestreamXXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return 0;
  const bool written = write(fd, data, size) == ssize_t(size);
  close(fd);
  if (written) epsScanStreamFile(path);
  unlink(path);
  return 0;
}
