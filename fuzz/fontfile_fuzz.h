// Shared by the fuzz targets of the font layer's text readers: the input as a file of
// its own, and a fresh font cache over the suite's metrics folder for every input.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fontlayer.h"
#include "suitedirs.h"

inline std::string writeFuzzInput(const uint8_t* data, size_t size, const char* suffix) {
  std::string path = "/tmp/kvfontfuzz-" + std::to_string(getpid()) + suffix;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return "";
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  return path;
}

inline void freshFontCache() {
  RuveCorvexDir = const_cast<char*>(KV_TEXTFONTS_SUITE);
  initFontCache();
}
