// Fuzz target of the graphics text document reader over memory input with its
// length: any bytes give a result code and a document that is released in full.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "cvtstate.h"
#include "gedoc.h"
#include "mlread.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  GE ge{};
  CvtState st;
  mlInit(&ge, &st);
  std::vector<char> text(data, data + size);
  text.push_back(0);
  st.fileName = nullptr;
  st.inSize = int(size);
  grRead(&ge, &st, text.data(), 0);
  mlFreeDocument(&ge);
  mlCleanupCvt(&ge, &st);
  return 0;
}
