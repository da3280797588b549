// Small helpers for the tables and texts of a document, all in its memory (gloc).
#pragma once

#include <cstdint>
#include <cstring>

#include "gedoc.h"

// Appends a zeroed record to a table of count records; null when memory runs out
// (the table and its count are then unchanged).
template <typename T>
T* cvtAppendRecord(GE* ge, T*& table, int32_t& count) {
  auto* grown = static_cast<T*>(regloc(ge, table, sizeof(T) * size_t(count + 1)));
  if (!grown) return nullptr;
  table = grown;
  T* entry = &grown[count++];
  std::memset(static_cast<void*>(entry), 0, sizeof(T));
  return entry;
}

// A copy of an 8-bit text (a missing one is copied as ""); null when memory runs out.
inline char* cvtCopyText(GE* ge, const char* text) {
  const size_t n = std::strlen(text ? text : "");
  auto* out = static_cast<char*>(gloc(ge, n + 1));
  if (out) std::memcpy(out, text ? text : "", n + 1);
  return out;
}
