// Fuzz target of the Interleaf writers toil5 and toil: any bytes give an
// Interleaf document or the kit's error code, never a fault. The input's size
// chooses the writer and its version, so that every stream of the corpus runs
// whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "kitrun.h"
#include "oil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int pick = int(size % 4);
  static const char* const kVersions[4] = {"50", "60", "4.0ps", "3.6bs"};
  KitRunOver(data, size, [pick] {
    // The arguments as the skeleton keeps them: its own allocations.
    const char* args[5] = {"toil5", "in", "out", "0", kVersions[pick]};
    for (int i = 0; i < 5; ++i) ArgV[i] = strdup(args[i]);
    ArgC = 5;
    TransType = 'O';
    if (pick < 2)
      oilw::Oil5ReadInput();
    else
      oilw::OilReadInput();
    for (char*& a : ArgV) {
      free(a);
      a = nullptr;
    }
    ArgC = 0;
  });
  return 0;
}
