// Writes a Word document stream into a compound file as Word lays it: the
// stream "WordDocument" under the root storage.
#pragma once

#include <string>

#include "stg.h"

namespace wwb {

inline bool WriteCompound(const std::string& path, const std::string& stream) {
  std::u16string name;
  for (char c : path) name.push_back(char16_t(uint8_t(c)));
  IStorage* root = nullptr;
  if (StgCreateDocfile(name.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &root) != S_OK) return false;
  IStream* s = nullptr;
  bool ok = root->CreateStream(u"WordDocument", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &s) == S_OK;
  uint32_t done = 0;
  ok = ok && s->Write(stream.data(), uint32_t(stream.size()), &done) == S_OK && done == stream.size();
  if (s) s->Release();
  ok = ok && root->Commit(0) == S_OK;
  root->Release();
  return ok;
}

}  // namespace wwb
