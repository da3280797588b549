// Fuzz target of the WordPerfect 5 writer: any bytes, as an intermediate stream,
// are written as a WordPerfect 5.1 document up to the end of the source or to an
// error, without a fault or a leak.
#include <cstddef>
#include <cstdint>

#include "towp5run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Towp5RunOver(data, size);
  return 0;
}
