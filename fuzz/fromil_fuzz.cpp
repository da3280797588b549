// Fuzz target of the older Interleaf reader: any bytes, an Interleaf header of
// an older version or not, end in a stream or in one of the kit's error codes,
// never in a fault.
#include <cstddef>
#include <cstdint>

#include "fromil.h"
#include "kitrun.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KitRunOver(data, size, [] { IilOldReadInput(); });
  return 0;
}
