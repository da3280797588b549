// Fuzz target of the font server configuration reader: any bytes give null or a
// null-ended list of non-empty directory texts without blanks, as many as counted.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "fontsvc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = "/tmp/kvfsconfig-" + std::to_string(getpid());
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  int count = -1;
  char** dirs = fmg_get_fs_path(path.c_str(), &count);
  int n = 0;
  for (char** d = dirs; d && *d; ++d, ++n)
    if (!**d || std::strchr(*d, ' ')) __builtin_trap();
  if (n != count) __builtin_trap();
  fmg_free_fs_path(dirs);
  std::remove(path.c_str());
  return 0;
}
