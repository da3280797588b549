// Fuzz target of the PageScript reader: the bytes are the document; each run
// ends in a stream or an error code, with its side files in the scratch folder.
#include <cstddef>
#include <cstdint>

#include "fromiw.h"
#include "kitrun.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KitRunOver(data, size, [] { fromiw::ReadInput(); });
  return 0;
}
