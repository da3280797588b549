// Fuzz target of the raster pictures that a stream names: any bytes, as the side
// file of the picture fixture's stream, become the Dedir-format writer's image or
// are passed over, without a fault or a leak.
#include <cstddef>
#include <cstdint>
#include <string>

#include "kitrun.h"
#include "kw4.h"
#include "tokv4.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The stream's picture record names "vdimage.1"; here it names that file in the
  // scratch folder, whatever the folder the run starts in.
  static const std::string picture = KitScratchDir() + "/vdimage.1";
  static const std::string stream = KitStreamNaming(KV_RASTER_STREAM, picture);
  KitWriteFile(picture, data, size);
  Kw4Reset();
  OmResetState();
  KitRunOver(reinterpret_cast<const uint8_t*>(stream.data()), stream.size(), [] {
    TransType = 'O';
    OmReadInput(Tokv4Module());
  });
  Kw4Reset();
  OmResetState();
  return 0;
}
