// Fuzz target of the Lotus WK3 reader of sheetimp.
#include "sheetimp_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzImport("-3", data, size);
  return 0;
}
