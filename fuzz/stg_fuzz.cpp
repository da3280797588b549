// Fuzz target of the compound-file kit: any bytes opened as a compound file either
// fail with a result or give a tree whose every stream reads whole and whose copy
// into a new compound file succeeds or fails with a result.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "stg.h"
#include "memorybytes.h"

namespace {

void walk(IStorage* stg, int depth) {
  if (depth > 8) return;
  IEnumSTATSTG* en = nullptr;
  if (stg->EnumElements(0, nullptr, 0, &en) != S_OK) return;
  STATSTG st{};
  uint32_t got = 0;
  while (en->Next(1, &st, &got) == S_OK && got == 1) {
    if (st.type == STGTY_STORAGE) {
      IStorage* sub = nullptr;
      if (stg->OpenStorage(st.pwcsName, nullptr, STGM_READ, nullptr, 0, &sub) == S_OK) {
        walk(sub, depth + 1);
        sub->Release();
      }
    } else {
      IStream* s = nullptr;
      if (stg->OpenStream(st.pwcsName, nullptr, STGM_READ, 0, &s) == S_OK) {
        char buf[4096];
        uint32_t n = 0;
        while (s->Read(buf, sizeof buf, &n) == S_OK && n > 0) {
        }
        s->Release();
      }
    }
    free(st.pwcsName);
  }
  en->Release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryBytes in;
  in.data.assign(data, data + size);
  IStorage* root = nullptr;
  if (StgOpenStorageOnILockBytes(&in, nullptr, STGM_READ, nullptr, 0, &root) != S_OK) return 0;
  walk(root, 0);
  MemoryBytes out;
  IStorage* copy = nullptr;
  if (StgCreateDocfileOnILockBytes(&out, STGM_READWRITE, 0, &copy) == S_OK) {
    if (root->CopyTo(0, nullptr, nullptr, copy) == S_OK) copy->Commit(0);
    copy->Release();
  }
  root->Release();
  return 0;
}
