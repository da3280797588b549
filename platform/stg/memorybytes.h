// A compound file's bytes in memory: for a writer that puts the finished file in
// place itself, the kit's tests and its fuzz target.
#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

#include "stg.h"

struct MemoryBytes final : ILockBytes {
  std::vector<uint8_t> data;
  uint32_t refs = 1;
  uint32_t AddRef() override { return ++refs; }
  uint32_t Release() override { return --refs; }
  HRESULT ReadAt(uint64_t off, void* buf, uint32_t n, uint32_t* done) override {
    uint64_t k = off >= data.size() ? 0 : std::min<uint64_t>(n, data.size() - off);
    if (k) std::memcpy(buf, data.data() + off, k);
    *done = static_cast<uint32_t>(k);
    return S_OK;
  }
  HRESULT WriteAt(uint64_t off, const void* buf, uint32_t n, uint32_t* done) override {
    if (off + n > data.size()) data.resize(off + n);
    std::memcpy(data.data() + off, buf, n);
    *done = n;
    return S_OK;
  }
  HRESULT Flush() override { return S_OK; }
  HRESULT SetSize(uint64_t n) override {
    data.resize(n);
    return S_OK;
  }
  HRESULT Stat(STATSTG* st, uint32_t) override {
    *st = STATSTG{};
    st->cbSize = data.size();
    return S_OK;
  }
};
