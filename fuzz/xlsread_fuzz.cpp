// Fuzz target of the Excel reader of sheetimp.
#include "sheetimp_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzImport("-x", data, size);
  return 0;
}
