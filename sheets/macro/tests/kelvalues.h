// Macro values for the built-in tests in one process: short makers of texts, numbers
// and arrays, and a value shown as a short text (numbers, texts in quotes, arrays in
// braces, null, NA and ERR).
#pragma once

#include <initializer_list>
#include <string>

#include "kvdump.h"
#include "kvvalue.h"

namespace kelvalues {

inline KelData s(const char* t) { return KvMakeStrData(-1, t); }
inline KelData n(double v) { return KvMakeFloatData(v); }
// The array takes the values over.
inline KelData a(std::initializer_list<KelData> items) {
  KelData r = KvMakeArray(0);
  int i = 0;
  for (KelData v : items) r = KvWriteArray(r, i++, v);
  return r;
}

inline std::string show(KelData v) {
  if (v == KV_NULL) return "null";
  if (KvIsArray(v)) {
    std::string out = "{";
    for (int i = 0; i < KvArraySize(v); ++i) out.append(i ? "," : "").append(show(KvArrayElement(v, i)));
    return out + "}";
  }
  if (KvIsString(v)) return std::string("\"") + KvStrPtrFromDataPtr(v) + "\"";
  if (KvSSIsNa(v)) return "NA";
  if (KvSSIsError(v)) return "ERR";
  return KvStrPtrFromDataPtr(v);
}

}  // namespace kelvalues
