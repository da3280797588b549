// Fuzz target of the earlier-generation MIF reader: any bytes end in a stream or
// in one of the kit's error codes, never in a fault; its work files go with the run.
#include <cstddef>
#include <cstdint>

#include "kitrun.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KitRunOver(data, size, [] {
    InitTran();
    ReadInput();
  });
  return 0;
}
