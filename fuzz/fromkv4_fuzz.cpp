// Fuzz target of the Dedir-format reader: any bytes convert to the end of the
// source or stop at an error; a cut statement, string, field or table is an error
// or a shorter stream, never a fault.
#include <cstddef>
#include <cstdint>

#include "ikw4.h"
#include "kitrun.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KitRunOver(data, size, [] {
    InitTran();
    Ikw4ResetAll();
    ReadInput();
  });
  return 0;
}
