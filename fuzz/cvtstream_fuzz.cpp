// Fuzz target of the conversion streams over memory input: lines, signed bytes and
// the BIT6 and HEX decoders, sized and unsized. Reading ends at the input's end
// with the end-of-input exception, never past it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "cvtstream.h"
#include "gedoc.h"

namespace {

void readAll(GE* ge, CvtState* st, const std::vector<uint8_t>& text, int sized, int mode) {
  st->fileName = nullptr;
  st->inStart = st->inPos = text.data();
  st->inSize = sized ? int(text.size()) - 1 : 0;
  st->getcFn = bgetc;
  st->bitState = 0;
  char line[40];
  try {
    for (int i = 0; i < 100000; i++) {
      switch (mode) {
        case 0:
          if (!bfgets(ge, st, line, sizeof line)) return;
          break;
        case 1: mailInBit6(ge, st); break;
        case 2: mailInHex(ge, st); break;
        default: st->getcFn(ge, st); break;
      }
      if (st->inPos > text.data() + text.size()) __builtin_trap();
    }
  } catch (const CvtEndOfInput&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  GE ge{};
  CvtState st;
  mlInit(&ge, &st);
  std::vector<uint8_t> text(data, data + size);
  text.push_back(0);
  for (int sized = 0; sized < 2; sized++)
    for (int mode = 0; mode < 4; mode++) readAll(&ge, &st, text, sized, mode);
  mlCleanupCvt(&ge, &st);
  return 0;
}
