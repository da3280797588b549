// Fuzz target of pasting what other windows deliver: the first byte picks the
// engine (a native document, plain text, a table value), the rest is its data, pasted
// into an empty page. Nothing may crash; bad data pastes nothing.
#include <cstddef>
#include <cstdint>
#include <string>

#include "gedoc.h"
#include "gexfer.h"
#include "geshell.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  GE* ge = grMainInit(79, 0, 0);
  if (!ge) return 0;
  if (initGE(ge, 1) == 0) {
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 3) {
      case 0: nativePaste(ge, bytes, data[0] & 0x10); break;
      case 1: asciiPaste(ge, bytes); break;
      default: qdPaste(ge, bytes, data[0] & 0x10); break;
    }
  }
  grFreeGraphic(ge);
  return 0;
}
