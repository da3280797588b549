// Fuzz target of the metafile writer towmf: any bytes, as a stream, give side files
// or the kit's error code, never a fault or a leak. Before each run a small raster
// side file "vdimage.1" and an EPSI file "vdepsi.1" lie beside the target, so that
// the bitmap and preview paths see real files as well as missing ones.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "kitrun.h"
#include "wmf.h"

namespace {
void putFile(const std::string& name, const std::string& bytes) {
  if (FILE* f = std::fopen(name.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
}

std::string be32(uint32_t v) {
  std::string s;
  for (int k = 3; k >= 0; --k) s += char(v >> (8 * k));
  return s;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  OmfReset();
  KitRunOver(data, size, [] {
    const std::string& dir = KitScratchDir();
    // a 5 x 3 raster of 8 bits with a grey map
    std::string map;
    for (int c = 0; c < 3; ++c)
      for (int i = 0; i < 256; ++i) map += char(i);
    putFile(dir + "/vdimage.1", be32(0x59A66A95) + be32(5) + be32(3) + be32(8) + be32(18) + be32(1) + be32(1) +
                                    be32(768) + map + std::string(18, '\x7F'));
    putFile(dir + "/vdepsi.1", "%!PS-Adobe-3.0 EPSF-3.0\n");
    InitTran();
    ReadInput();
  });
  OmfReset();
  return 0;
}
