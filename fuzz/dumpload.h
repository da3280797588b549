// A fresh document loaded from the bytes of a spreadsheet dump, for the fuzz targets
// that start from one; null when no context can be made. Free it with ssFreeSSXObj.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "dumpread.h"
#include "funcs.h"
#include "ssxinit.h"

inline SSX* loadDumpBytes(const uint8_t* data, size_t size) {
  SSX* ctx = initSS(0);
  if (!ctx) return nullptr;
  ssLoadVocabulary(ctx);
  const std::string text(reinterpret_cast<const char*>(data), size);
  ssSetReadText(ctx, text.data(), text.size());
  LoadPellum(ctx, nullptr, 0, 0, 0);
  return ctx;
}
