// Fuzz target of the WordPerfect 5 writer's raster pictures: any bytes, as the
// side file that a stream's raster object names, become a WPG 1 bitmap of the
// document or are passed over, without a fault or a leak. The stream is fromwp5's
// of kit/readers/tests/data/boxes.wp5 (fromwp5 boxes.wp5 raster.vif), whose figure
// box holds a bitmap.
#include <cstddef>
#include <cstdint>
#include <string>

#include "kitrun.h"
#include "towp5run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The stream's picture record names "vdimage.1"; here it names that file in the
  // scratch folder, whatever the folder the run starts in.
  static const std::string picture = KitScratchDir() + "/vdimage.1";
  static const std::string stream = KitStreamNaming(KV_WP5_RASTER_STREAM, picture);
  KitWriteFile(picture, data, size);
  Towp5RunOver(reinterpret_cast<const uint8_t*>(stream.data()), stream.size());
  return 0;
}
