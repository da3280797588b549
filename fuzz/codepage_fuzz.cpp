// Fuzz target of the code-page file reader: any bytes as a code-page file must load
// without reading or writing outside the table and its buffers.
// Built as a libFuzzer target with KV_FUZZ, and otherwise linked with the replay
// program over its corpus.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "wpcodepage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ReadDefaultCodePage();
  FILE* in = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!in) return 0;
  CodeFP = in;
  ReadCodePage();
  CodeFP = nullptr;
  std::fclose(in);
  return 0;
}
