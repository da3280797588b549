// Helpers for tests of the data-file form: a value's item lines as a string, and
// short constructors of strings and arrays.
#pragma once

#include <initializer_list>
#include <string>

#include "kvdatafile.h"

inline std::string Written(KelData d) {
  char* text;
  int length;
  KelWriteDataToBuf(d, &text, &length);
  std::string s(text, size_t(length));
  KelDestroyDataBuf();
  return s;
}

inline KelData Str(const std::string& s) { return KvMakeStrData(int(s.size()), s.c_str()); }

// An array that takes ownership of the given values.
inline KelData Arr(std::initializer_list<KelData> items) {
  KelData a = KvMakeArray(int(items.size()));
  int i = 0;
  for (KelData d : items) KvArrayDataAddr(a)[i++] = d;
  return a;
}
