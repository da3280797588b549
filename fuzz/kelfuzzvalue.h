// The value a fuzz input reads as: the input as a KEL data text (its header's
// information and comments dropped). False when the text is no value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "kelbdata.h"
#include "kvhostsvc.h"

inline bool KelFuzzValue(const uint8_t* data, size_t size, KelData* value) {
  char* block = static_cast<char*>(std::malloc(size + 1));
  std::memcpy(block, data, size);
  block[size] = '\0';
  *value = KV_NULL;
  try {
    KvErrorCatcher catcher;
    KelData info, comments;
    *value = KelReadDataAndInfoFromBuffer(0, block, int(size), &info, &comments);
    KvFreeData(info);
    KvFreeData(comments);
  } catch (const KelMacroError&) {
    return false;
  }
  return true;
}
