// Fuzz target of embedding an existing WPG 2 file in a WordPerfect 6 drawing:
// any bytes, as the file of the embedded picture's name, are embedded whole or
// refused with the kit's error code, without a fault or a leak.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "kitrun.h"
#include "om.h"
#include "wp6w.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const uint8_t kEmpty = 0;
  KitRunOver(&kEmpty, 0, [data, size] {
    OmResetState();
    Owp6fResetBoxes();
    char name[kVdPathMax];
    if (!Owp6grExtWpgName(name, sizeof name)) return;
    if (FILE* f = std::fopen(name, "wb")) {
      if (size) std::fwrite(data, 1, size, f);
      std::fclose(f);
    }
    Om_SetOutFile(WP6_CH_ROWS, nullptr);
    Owp6grReadExtWpg(0, 0, 1200, 1200);
    Om_RemoveOutFile(WP6_CH_ROWS, nullptr);
    Owp6fResetBoxes();
    OmResetState();
  });
  return 0;
}
