// Fuzz target of the host's data-file reader: any text either reads as a value
// (with its header's information and comments) or ends in a macro error; nothing
// built on the way is left behind. A text the host reads whole, holding none of the
// kinds only the host makes, reads alike through the SDK's reader.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kelbdata.h"
#include "kvdatafile.h"
#include "kvhostsvc.h"
#include "kvvalue.h"

namespace {

bool HasHostKinds(KelData value) {
  std::vector<KelData> pending{value};
  while (!pending.empty()) {
    KelData d = pending.back();
    pending.pop_back();
    uint16_t type = KvTypeCode(d);
    if (type == KV_TYPE_ENTRY || type == KV_TYPE_OBJECT) return true;
    if (type == KV_TYPE_ARRAY)
      for (int i = 0; i < KvArraySize(d); ++i) pending.push_back(KvArrayElement(d, i));
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  // The reader takes over a block of the task heap.
  char* block = static_cast<char*>(std::malloc(size + 1));
  std::memcpy(block, text.c_str(), size + 1);
  KelData value = KV_NULL;
  bool header = false;
  try {
    KvErrorCatcher catcher;
    KelData info, comments;
    value = KelReadDataAndInfoFromBuffer(0, block, int(size), &info, &comments);
    header = info != KV_NULL;
    KvFreeData(info);
    KvFreeData(comments);
  } catch (const KelMacroError&) {
    return 0;
  }
  // The SDK's reader stops at a NUL, reads no unterminated last line, and knows a
  // header only as a star line (not the older signature line).
  bool sdkReads = text.find('\0') == std::string::npos && !text.empty() && text.back() == '\n' &&
                  (!header || text[0] == '*');
  if (sdkReads && !HasHostKinds(value)) {
    std::string copy = text;
    KelData sdk = KvReadKelDatumFromBuf(copy.data());
    if (!KvDataEqual(value, sdk)) {
      std::fprintf(stderr, "the SDK's reader reads the text otherwise:\n%s\n", text.c_str());
      std::abort();
    }
    KvFreeData(sdk);
  }
  KvFreeData(value);
  return 0;
}
