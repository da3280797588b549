// Fuzz target of the print service's reading of a recorded drawing stream: any bytes
// become PostScript or are refused with a reason, and nothing is read past their end.
#include <cstddef>
#include <cstdint>
#include <string>

#include "kvprint.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string out;
  char why[256] = {};
  kvStreamBytesToPostScript(std::string(reinterpret_cast<const char*>(data), size), "fuzz", &out, why);
  return 0;
}
