// A KEL value as a short text for comparisons in tests: null, NA, ERROR, [a,b],
// 'text', numbers as the value layer prints them.
#pragma once

#include <cstdint>
#include <string>

#include "kvdump.h"

inline void describe(uintptr_t v, std::string& out) {
  if (!v) out += "null";
  else if (KvSSIsNa(v)) out += "NA";
  else if (KvSSIsError(v)) out += "ERROR";
  else if (KvIsArray(v)) {
    out += "[";
    for (int i = 0; i < KvArraySize(v); ++i) {
      if (i) out += ",";
      describe(KvArrayElement(v, i), out);
    }
    out += "]";
  } else if (KvIsString(v)) out += std::string("'") + KvStrPtrFromDataPtr(v) + "'";
  else out += KvStrFromDataPtr(v);
}
