// Fatal error reporters. Output goes to standard output (services' standard error
// is often closed) and is flushed before the process ends, so the line is never lost.
#include "sockerrs.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kvclient.h"

void KvErrnoError(const char* text) {
  const int err = errno;  // printing may change errno
  // Only numbers the C library has a text for count as inside its table.
  const char* description = err >= 0 ? strerrordesc_np(err) : nullptr;
  if (description)
    std::printf("%s: %s\n", text, description);
  else
    std::printf("%s: Error number %d\n", text, err);
  std::fflush(stdout);
  BadExit(err);
}

void KvIntErrAbort(const char* text) {
  std::printf("%s\n", text);
  std::fflush(stdout);
  std::abort();
}
