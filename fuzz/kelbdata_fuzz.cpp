// Fuzz target of the host's data-file reader: any text either reads as a value
// (with its header's information and comments) or ends in a macro error; nothing
// built on the way is left behind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "kelbdata.h"
#include "kvhostsvc.h"
#include "kvvalue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The reader takes over a block of the task heap.
  char* text = static_cast<char*>(std::malloc(size + 1));
  std::memcpy(text, data, size);
  text[size] = '\0';
  try {
    KvErrorCatcher catcher;
    KelData info, comments;
    KelData value = KelReadDataAndInfoFromBuffer(0, text, int(size), &info, &comments);
    KvFreeData(value);
    KvFreeData(info);
    KvFreeData(comments);
  } catch (const KelMacroError&) {
  }
  return 0;
}
