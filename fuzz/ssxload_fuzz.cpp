// Fuzz target of a context's loads from outside bytes: the task start-up's check of
// a file's first line (SSOpenDoc), then the bytes loaded into a registered context
// from memory (ssLoadCorvexBuffer, as ssXUtil 10 does). Whatever the bytes hold,
// both end cleanly and the context frees.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ssthimble.h"
#include "ssxinit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int32_t uid = SSCreateSSX(0, 0);
  SSX* ctx = nullptr;
  if (SSGetSSXFromUid(uid, &ctx) != 0) return 0;
  const char* dir = std::getenv("TMPDIR");
  std::string path = std::string(dir && *dir ? dir : "/tmp") + "/ssxloadXXXXXX";
  const int fd = mkstemp(path.data());
  if (fd >= 0) {
    const bool written = write(fd, data, size) == ssize_t(size);
    close(fd);
    int rev2 = 0;
    if (written) SSOpenDoc(ctx, path.c_str(), &rev2);
    unlink(path.c_str());
  }
  ssLoadCorvexBuffer(ctx, nullptr, reinterpret_cast<const char*>(data), size);
  SSFreeSSXbyUID(uid);
  return 0;
}
