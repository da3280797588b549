// Compound files for the tests of the filters that read them: one stream read
// whole, and a file written from named streams (some of them, optionally, in a
// sub-storage of the root).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "stg.h"

using CompoundStreams = std::vector<std::pair<std::u16string, std::string>>;

// The bytes of a stream of the root storage; empty when there is none.
inline std::string CompoundStream(const std::filesystem::path& file, const std::u16string& name) {
  const std::string p = file.string();
  std::u16string w(p.begin(), p.end());
  IStorage* root = nullptr;
  if (StgOpenStorage(w.c_str(), nullptr, STGM_READ, nullptr, 0, &root) != S_OK) return "";
  IStream* s = nullptr;
  std::string bytes;
  if (root->OpenStream(name.c_str(), nullptr, STGM_READ, 0, &s) == S_OK) {
    STATSTG stat{};
    s->Stat(&stat, STATFLAG_NONAME);
    bytes.resize(stat.cbSize);
    uint32_t done = 0;
    s->Read(bytes.data(), uint32_t(bytes.size()), &done);
    s->Release();
  }
  root->Release();
  return bytes;
}

inline void WriteCompoundStreams(IStorage* into, const CompoundStreams& streams) {
  for (const auto& [name, bytes] : streams) {
    IStream* s = nullptr;
    ASSERT_EQ(into->CreateStream(name.c_str(), STGM_READWRITE, 0, 0, &s), S_OK);
    s->Write(bytes.data(), uint32_t(bytes.size()), nullptr);
    s->Release();
  }
}

inline void WriteCompound(const std::filesystem::path& file, const CompoundStreams& streams,
                          const std::u16string& storage = u"", const CompoundStreams& storageStreams = {}) {
  const std::string p = file.string();
  std::u16string w(p.begin(), p.end());
  IStorage* root = nullptr;
  ASSERT_EQ(StgCreateDocfile(w.c_str(), STGM_READWRITE | STGM_CREATE, 0, &root), S_OK);
  WriteCompoundStreams(root, streams);
  if (!storage.empty()) {
    IStorage* sub = nullptr;
    ASSERT_EQ(root->CreateStorage(storage.c_str(), STGM_READWRITE, 0, 0, &sub), S_OK);
    WriteCompoundStreams(sub, storageStreams);
    sub->Commit(0);
    sub->Release();
  }
  root->Commit(0);
  root->Release();
}
inline void WriteCompound(const std::filesystem::path& file, const std::u16string& stream, const std::string& bytes) {
  WriteCompound(file, {{stream, bytes}});
}
