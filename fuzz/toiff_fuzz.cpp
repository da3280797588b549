// Fuzz target of the raster extraction and of the PageScript writer: the first
// byte picks the program, the rest is the stream. The rasters a stream names
// are read from where it says; TIFF files go beside the target in the scratch
// folder.
#include <cstddef>
#include <cstdint>

#include "iw.h"
#include "kitrun.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!size) return 0;
  bool extract = data[0] & 1;
  KitRunOver(data + 1, size - 1, [extract] { extract ? iw::ExtractRasters() : iw::ReadInput(); });
  return 0;
}
