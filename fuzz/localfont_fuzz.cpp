// Fuzz target of local font files opened through the rasterizer kit: any bytes,
// as a TrueType, Type 1 or Speedo file, either fail to open with a reason or give
// an XLFD and glyphs whose bitmaps lie inside their own bounds.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "localfont.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = "/tmp/kvlocalfont-" + std::to_string(getpid());
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  if (LocalFont* font = lf_open(path.c_str(), 12)) {
    lf_xlfd_name(font);
    for (unsigned code = 0; code < 128; ++code) {
      FmgGlyph* g = lf_get_character_data(font, code);
      if (g && !g->bits.empty() &&
          g->bits.size() != size_t(g->bytes_per_row) * size_t(g->ascent + g->descent))
        __builtin_trap();
    }
    lf_close(font);
  } else if (!*lf_error_message()) {
    __builtin_trap();
  }
  std::remove(path.c_str());
  return 0;
}
