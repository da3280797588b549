// Fuzz target of the MIF writer tofr5: any bytes give a MIF file or the kit's
// error code, never a fault; the writer's stores stay within their sizes.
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
