// Fuzz target of the Excel filter's record loop: the bytes as the workbook stream
// of a compound file held in memory, converted through the filter's entry with a
// callback table whose storage opener hands out that file. Every input is converted
// or refused with a report; nothing else ends it.
#include <cstddef>
#include <cstdint>

#include "filterhost.h"
#include "memorybytes.h"
#include "stg.h"
#include "xlsstate.h"

namespace {

MemoryBytes* current = nullptr;

HRESULT openMemory(const char16_t*, IStorage* priority, uint32_t mode, SNB exclude, uint32_t, IStorage** out) {
  return StgOpenStorageOnILockBytes(current, priority, mode, exclude, 0, out);
}
int length16(const char16_t* s) {
  int n = 0;
  while (s[n]) ++n;
  return n;
}
int narrow(char* dst, const char16_t* src, int count) {
  int i = 0;
  for (; i < count && src[i]; ++i) dst[i] = char(src[i]);
  return i;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryBytes bytes;
  IStorage* root = nullptr;
  if (StgCreateDocfileOnILockBytes(&bytes, STGM_CREATE | STGM_READWRITE, 0, &root) != S_OK) return 0;
  IStream* s = nullptr;
  if (root->CreateStream(size % 2 ? u"Book" : u"Workbook", STGM_READWRITE, 0, 0, &s) == S_OK) {
    s->Write(data, static_cast<uint32_t>(size), nullptr);
    s->Release();
  }
  root->Commit(0);
  root->Release();
  current = &bytes;
  ofShlibFuncInfo table[OF_HOST_CALLBACK_COUNT] = {};
  table[0].func = reinterpret_cast<OleGenericFunc>(&FuzzQuietReport);
  table[2].func = reinterpret_cast<OleGenericFunc>(&FuzzQuietLog);
  table[15].func = reinterpret_cast<OleGenericFunc>(&openMemory);
  table[17].func = reinterpret_cast<OleGenericFunc>(&FuzzWiden);
  table[18].func = reinterpret_cast<OleGenericFunc>(&narrow);
  table[19].func = reinterpret_cast<OleGenericFunc>(&length16);
  kvxls_main(u"in.xls", u"/dev/null", table);
  return 0;
}
