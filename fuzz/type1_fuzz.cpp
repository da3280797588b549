// Fuzz target of the Type 1 converters: any bytes convert to the text form, a
// download job and the binary form (or fail) without reading past their end.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "type1.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* out = std::fopen("/dev/null", "w");
  if (!out) return 0;
  type1_to_ASCII(data, size, out, nullptr);
  type1_to_ASCII(data, size, out, "/Fuzz");
  // The binary converter changes its input in place; an exact-size copy lets
  // the sanitizer see any read past the end.
  std::vector<unsigned char> copy(data, data + size);
  type1_to_binary(copy.data(), copy.size(), out);
  std::fclose(out);
  return 0;
}
