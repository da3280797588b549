// Fuzz target of the LZW image decoder reading image text of a graphics document:
// the first input byte picks the text codec (even BIT6, odd HEX) and the bitmap
// size; the rest is the text. Any input gives a result of 0 or 1, never a write
// outside the bitmap, and ends the input cleanly when it runs out.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "cvtlzw.h"
#include "gedoc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  GE ge{};
  CvtState st;
  mlInit(&ge, &st);
  const bool hex = data[0] & 1;
  const size_t bitmapSize = size_t(data[0] >> 1) * 97;
  std::vector<uint8_t> text(data + 1, data + size);
  std::vector<uint8_t> bitmap(bitmapSize);
  st.fileName = nullptr;
  st.inStart = st.inPos = text.data();
  st.inSize = int(text.size());
  st.getcFn = bgetc;
  if (!text.empty()) {
    try {
      const int r = ReadWriteLZW(&ge, &st, 0, 1, int(bitmapSize), bitmap.data(),
                                 CvtTextCodec{.decode = hex ? mailInHex : mailInBit6}, 1);
      if (r != 0 && r != 1) __builtin_trap();
    } catch (const CvtEndOfInput&) {
    }
  }
  if (st.lzwPos > bitmap.data() + bitmapSize) __builtin_trap();
  mlCleanupCvt(&ge, &st);
  return 0;
}
