// Fuzz target of the WordPerfect 5 reader: any bytes, a WordPerfect 5 header or
// not, end in a stream or in one of the kit's error codes, never in a fault.
#include <cstddef>
#include <cstdint>

#include "fromwp5.h"
#include "kitrun.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KitRunOver(data, size, [] { Wp5ReadInput(); });
  return 0;
}
