// KEL values written compactly for tests and fuzz targets: 'text', numbers, [..] and
// - for null; and the same form of a value for comparisons.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kvvalue.h"

inline std::string show(KelData v) {
  if (KvIsNullWord(v)) return "-";
  if (KvIsArray(v)) {
    std::string out = "[";
    for (int i = 0; i < KvArraySize(v); ++i) out.append(i ? "," : "").append(show(KvArrayElement(v, i)));
    return out + "]";
  }
  if (KvIsString(v)) return std::string("'") + KvStrPtrFromDataPtr(v) + "'";
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", KvFloatFromDataPtr(v));
  return text;
}

// Reads one value and moves p past it; at most 64 elements an array and 16 arrays
// deep (deeper arrays read as null).
inline KelData parse(const char*& p, int depth = 0) {
  while (*p == ' ' || *p == ',') ++p;
  if (*p == '[') {
    ++p;
    KelData a = depth < 16 ? KvMakeArray(0) : KV_NULL;
    int i = 0;
    while (*p && *p != ']') {
      KelData v = parse(p, depth + 1);
      if (!KvIsNullWord(a) && i < 64) a = KvWriteArray(a, i++, v);
      else KvFreeData(v);
      while (*p == ' ' || *p == ',') ++p;
    }
    if (*p) ++p;
    return a;
  }
  if (*p == '\'') {
    const char* end = std::strchr(p + 1, '\'');
    if (!end) end = p + 1 + std::strlen(p + 1);
    KelData s = KvMakeStrData(int(end - p - 1), p + 1);
    p = *end ? end + 1 : end;
    return s;
  }
  if (*p == '-' && (p[1] == ',' || p[1] == ']' || !p[1])) {
    ++p;
    return KV_NULL;
  }
  char* end = nullptr;
  const double d = std::strtod(p, &end);
  if (end == p) {
    if (*p) ++p;   // a character of no value
    return KV_NULL;
  }
  p = end;
  return d >= -5e8 && d <= 5e8 && d == double(int(d)) ? KvMakeIntData(int(d)) : KvMakeFloatData(d);
}
inline KelData kel(const char* text) { return parse(text); }
