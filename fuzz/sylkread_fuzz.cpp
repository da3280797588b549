// Fuzz target of the SYLK reader of sheetimp (records, cell cache, formula
// translation of every stored formula).
#include "sheetimp_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzImport("-s", data, size);
  return 0;
}
