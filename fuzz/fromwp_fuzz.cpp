// Fuzz target of the WordPerfect 4.2 reader: any bytes are a document to it
// (only a WordPerfect 5 header is refused) and end in a stream or an error code.
#include <cstddef>
#include <cstdint>

#include "fromwp4.h"
#include "kitrun.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KitRunOver(data, size, [] { Wp4ReadInput(); });
  return 0;
}
