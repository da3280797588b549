// Fuzz target of the intermediate stream's record reader under the listing
// program: any bytes list to the end of the source or stop at an error; a record or
// a Unicode run cut off by the end of the source is an error, never a fault.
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
