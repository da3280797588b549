// Fuzz target of the raster pictures that a stream names: any bytes, as the side
// file of the picture fixture's stream, become the Dedir-format writer's image or
// are passed over, without a fault or a leak.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "kitrun.h"
#include "kw4.h"
#include "tokv4.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The stream's picture record names "vdimage.1"; here it names that file in the
  // scratch folder, whatever the folder the run starts in.
  static const std::string picture = KitScratchDir() + "/vdimage.1";
  static const std::string stream = [] {
    std::ifstream in(KV_RASTER_STREAM, std::ios::binary);
    std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string record = std::string("\x5F\x09", 2) + "vdimage.1";
    size_t at = s.find(record);
    if (at == std::string::npos || picture.size() > 255) {
      std::fprintf(stderr, "no picture record in %s\n", KV_RASTER_STREAM);
      std::abort();
    }
    return s.replace(at, record.size(), "\x5F" + std::string(1, char(picture.size())) + picture);
  }();
  if (FILE* f = std::fopen(picture.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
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
