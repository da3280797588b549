// Fuzz target of macro data written as a spreadsheet document: whatever value a KEL
// data text reads as is written without failing, and the document loads back into a
// fresh context (a text that is no value ends in a macro error before).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dumpread.h"
#include "kelfuzzvalue.h"
#include "keldatass.h"
#include "kvhostsvc.h"
#include "ssxinit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KelData value;
  if (!KelFuzzValue(data, size, &value)) return 0;
  const int32_t uid = SSCreateSSX(0, 0);
  SSX* ctx = nullptr;
  if (SSGetSSXFromUid(uid, &ctx) == 0) {
    const char* dir = std::getenv("TMPDIR");
    std::string path = std::string(dir && *dir ? dir : "/tmp") + "/keldatassXXXXXX";
    const int fd = mkstemp(path.data());
    if (fd >= 0) {
      close(fd);
      if (KelDataToSSFile(ctx, value, path.c_str()) != 0) std::abort();
      LoadPellum(ctx, path.c_str(), 0, 0, 0);
      unlink(path.c_str());
    }
    SSFreeSSXbyUID(uid);
  }
  KvFreeData(value);
  return 0;
}
