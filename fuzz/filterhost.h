// Host callbacks that the filter fuzz targets bind: byte names widened unit by unit
// for the compound-file layer, and silent reports.
#pragma once

inline int FuzzWiden(char16_t* dst, const char* src, int count) {
  int i = 0;
  for (; i < count && src[i]; ++i) dst[i] = static_cast<unsigned char>(src[i]);
  return i;
}
inline void FuzzQuietReport(int, const char*) {}
inline void FuzzQuietLog(const char*) {}
