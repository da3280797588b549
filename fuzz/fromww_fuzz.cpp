// Fuzz target of the Word reader fromww: any bytes end in a stream or in one of
// the kit's error codes, never in a fault.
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
