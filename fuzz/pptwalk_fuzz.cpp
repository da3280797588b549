// Fuzz target of the presentation filter's document walk: the bytes become the
// "PowerPoint Document" stream of a compound file in memory, beside a Current
// User record whose edit offset is the input's last four bytes; an odd length
// adds a "Header" stream, so the walk of the older format reads them. The entry
// runs as the host calls it and must return, converted or refused.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "filterhost.h"
#include "stg.h"
#include "xlt.h"

extern "C" int kvppt_main(const char16_t* input, const char16_t* output, const ofShlibFuncInfo* table);

namespace {

IStorage* prepared = nullptr;

HRESULT openPrepared(const char16_t*, IStorage*, uint32_t, SNB, uint32_t, IStorage** out) {
  if (!prepared) return -1;
  prepared->AddRef();
  *out = prepared;
  return S_OK;
}
int narrow(char* dst, const char16_t* src, int count) {
  int i = 0;
  for (; i < count && src[i]; ++i) dst[i] = static_cast<char>(src[i]);
  return i;
}
int length16(const char16_t* s) {
  int n = 0;
  while (s[n]) ++n;
  return n;
}
void quietStatus(int, int, const char*) {}
void quietStgError(int, const char*, const char*) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string output =
      std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") + "/pptfuzz" + std::to_string(getpid()) + ".kg";
  if (StgCreateDocfile(nullptr, STGM_READWRITE | STGM_CREATE, 0, &prepared) != S_OK) return 0;
  FuzzWriteStream(prepared, u"PowerPoint Document", data, size);
  uint32_t edit = 0;
  if (size >= 4) std::memcpy(&edit, data + size - 4, 4);
  uint8_t user[28] = {0, 0, 0xF6, 0x0F, 20, 0, 0, 0, 20, 0, 0, 0, 0x5F, 0xC0, 0x91, 0xE3};
  std::memcpy(user + 16, &edit, 4);
  FuzzWriteStream(prepared, u"Current User", user, sizeof user);
  if (size % 2) FuzzWriteStream(prepared, u"Header", data, 1);
  ofShlibFuncInfo table[OF_HOST_CALLBACK_COUNT] = {};
  table[0].func = reinterpret_cast<OleGenericFunc>(&FuzzQuietReport);
  table[1].func = reinterpret_cast<OleGenericFunc>(&quietStatus);
  table[2].func = reinterpret_cast<OleGenericFunc>(&FuzzQuietLog);
  table[14].func = reinterpret_cast<OleGenericFunc>(&quietStgError);
  table[15].func = reinterpret_cast<OleGenericFunc>(&openPrepared);
  table[17].func = reinterpret_cast<OleGenericFunc>(&FuzzWiden);
  table[18].func = reinterpret_cast<OleGenericFunc>(&narrow);
  table[19].func = reinterpret_cast<OleGenericFunc>(&length16);
  const std::u16string in = u"fuzz.ppt";
  const std::u16string out(output.begin(), output.end());
  kvppt_main(in.c_str(), out.c_str(), table);
  prepared->Release();
  prepared = nullptr;
  std::remove(output.c_str());
  return 0;
}
