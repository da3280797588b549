// Fuzz target of the Word for Windows 6 writer toww6: any bytes give a Word
// document or the kit's error code, never a fault, and no temporary file is
// left behind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "kitrun.h"
#include "ww6w.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KitRunOver(data, size, [] {
    const char* args[3] = {"toww6", "in", "out"};
    for (int i = 0; i < 3; ++i) ArgV[i] = strdup(args[i]);
    ArgC = 3;
    TransType = 'O';
    ww6::ReadInput();
    for (char*& a : ArgV) {
      free(a);
      a = nullptr;
    }
    ArgC = 0;
  });
  return 0;
}
