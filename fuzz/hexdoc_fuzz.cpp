// Fuzz target of the HEX document decoder: any text gives a status, every byte it
// stores lies within its buffer, and the buffer is freed on every error.
#include <cstddef>
#include <cstdint>

#include "hexdoc.h"
#include "ofruntime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  char* out = nullptr;
  int length = 0;
  if (HEXHexToBinBuffer(0, reinterpret_cast<const char*>(data), int(size), &out, &length) == 0) TaskFree(0, out);
  return 0;
}
