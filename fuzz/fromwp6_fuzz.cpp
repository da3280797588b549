// Fuzz target of the WordPerfect 6 reader: any bytes end in a stream or in one
// of the kit's error codes, never in a fault; documents wrapped in a compound
// file take the extraction path.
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
