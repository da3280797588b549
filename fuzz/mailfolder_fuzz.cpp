// The mail module's folder-file record reader over any bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "mailmod.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* in = fmemopen(const_cast<uint8_t*>(data), size, "r");
  if (!in) return 0;
  FolderReader reader(in);
  FolderRecord record;
  while (reader.Next(&record) == 1) (void)record.Text(11);
  std::fclose(in);
  return 0;
}
