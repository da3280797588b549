// A workbook stream converted through the Excel filter's entry, as the host runs it:
// the stream in a compound file held in memory, and a callback table whose storage
// opener hands out that file and whose reports are silent.
#pragma once

#include <cstdint>
#include <string>

#include "filterhost.h"
#include "memorybytes.h"
#include "stg.h"
#include "xlsstate.h"

namespace xlsfuzz {

inline MemoryBytes* current = nullptr;

inline HRESULT openMemory(const char16_t*, IStorage* priority, uint32_t mode, SNB exclude, uint32_t, IStorage** out) {
  return StgOpenStorageOnILockBytes(current, priority, mode, exclude, 0, out);
}
inline int length16(const char16_t* s) {
  int n = 0;
  while (s[n]) ++n;
  return n;
}
inline int narrow(char* dst, const char16_t* src, int count) {
  int i = 0;
  for (; i < count && src[i]; ++i) dst[i] = char(src[i]);
  return i;
}

}  // namespace xlsfuzz

// Converts the bytes as the stream of that name ("Workbook" or "Book").
inline void XlsFuzzConvert(const void* data, size_t size, const char16_t* streamName) {
  MemoryBytes bytes;
  IStorage* root = nullptr;
  if (StgCreateDocfileOnILockBytes(&bytes, STGM_CREATE | STGM_READWRITE, 0, &root) != S_OK) return;
  IStream* s = nullptr;
  if (root->CreateStream(streamName, STGM_READWRITE, 0, 0, &s) == S_OK) {
    s->Write(data, static_cast<uint32_t>(size), nullptr);
    s->Release();
  }
  root->Commit(0);
  root->Release();
  xlsfuzz::current = &bytes;
  ofShlibFuncInfo table[OF_HOST_CALLBACK_COUNT] = {};
  table[0].func = reinterpret_cast<OleGenericFunc>(&FuzzQuietReport);
  table[2].func = reinterpret_cast<OleGenericFunc>(&FuzzQuietLog);
  table[15].func = reinterpret_cast<OleGenericFunc>(&xlsfuzz::openMemory);
  table[17].func = reinterpret_cast<OleGenericFunc>(&FuzzWiden);
  table[18].func = reinterpret_cast<OleGenericFunc>(&xlsfuzz::narrow);
  table[19].func = reinterpret_cast<OleGenericFunc>(&xlsfuzz::length16);
  kvxls_main(u"in.xls", u"/dev/null", table);
}
