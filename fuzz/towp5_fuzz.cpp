// Fuzz target of the WordPerfect 5 writer: any bytes, as an intermediate stream,
// are written as a WordPerfect 5.1 document up to the end of the source or to an
// error, without a fault or a leak.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "kitrun.h"
#include "wp5.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Owp5Reset();
  KitRunOver(data, size, [] {
    TransType = 'O';
    ArgC = 5;
    ArgV[4] = strdup("51");  // the skeleton's arguments are its own to free
    Owp5ReadInput();
  });
  Owp5Reset();
  return 0;
}
