// Host callbacks that the filter fuzz targets bind: byte names widened unit by unit
// for the compound-file layer, and silent reports; and the streams they write.
#pragma once

#include <cstddef>
#include <cstdint>

#include "stg.h"

inline int FuzzWiden(char16_t* dst, const char* src, int count) {
  int i = 0;
  for (; i < count && src[i]; ++i) dst[i] = static_cast<unsigned char>(src[i]);
  return i;
}
inline void FuzzQuietReport(int, const char*) {}
inline void FuzzQuietLog(const char*) {}

// A stream of the storage holding the bytes; nothing when it cannot be made.
inline void FuzzWriteStream(IStorage* root, const char16_t* name, const void* data, size_t size) {
  IStream* s = nullptr;
  if (root->CreateStream(name, STGM_READWRITE, 0, 0, &s) != S_OK) return;
  s->Write(data, static_cast<uint32_t>(size), nullptr);
  s->Release();
}
