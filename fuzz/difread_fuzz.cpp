// Fuzz target of the DIF reader of sheetimp.
#include "sheetimp_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzImport("-d", data, size);
  return 0;
}
