// Fuzz target of a Word 97 picture's drawing records: the bytes walked as the
// records after a PIC header (containers, a store entry, the blip), and the blip
// found converted into a graphics document as the Word filter converts it.
#include <cstddef>
#include <cstdint>

#include "w6pic.h"
#include "w6picout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  W8Blip blip;
  if (!ReadEscherBlipInfo(data, size, &blip)) return 0;
  if (blip.offset > size || blip.length > size - blip.offset) __builtin_trap();
  W6ConvertedPicture out;
  W8ConvertBlip(data + blip.offset, blip.length, blip.kind, blip.uncompressedSize, blip.compressed, 1000, 500, &out);
  return 0;
}
