// Fuzz target of the MIF writers tofr5 and tofr (the same code under the
// earlier generation): any bytes give a MIF file or the kit's error code, never
// a fault; the writer's stores stay within their sizes.
#include <cstddef>
#include <cstdint>

#include "kitrun.h"
#include "mifwriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KitRunOver(data, size, [] {
    InitTran();
    ReadInput();
  });
  KitRunOver(data, size, [] {
    InitTran();
    mifw::ReadInput(mifw::kEarlierGeneration);
  });
  return 0;
}
