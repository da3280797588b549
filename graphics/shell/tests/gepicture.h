// A window's picture grabbed by an xwd command: read back through netpbm as a binary
// PPM, and written as a PNG beside it for a look.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "commandoutput.h"

struct Picture {
  int width = 0, height = 0;
  std::string rgb;
  unsigned at(int x, int y) const {
    const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
    return unsigned(uint8_t(rgb[i])) << 16 | unsigned(uint8_t(rgb[i + 1])) << 8 | uint8_t(rgb[i + 2]);
  }
};

// The pixels in which two pictures differ; every pixel of the larger when their sizes do.
inline long differingPixels(const Picture& a, const Picture& b) {
  if (a.width != b.width || a.height != b.height) return long(std::max(a.width * a.height, b.width * b.height));
  long n = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) n += a.at(x, y) != b.at(x, y);
  return n;
}

inline Picture readPpm(const std::string& ppm) {
  Picture p;
  int maxval = 0, used = 0;
  if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &p.width, &p.height, &maxval, &used) == 3 && maxval == 255)
    p.rgb = ppm.substr(size_t(used) + 1);
  return p;
}

inline Picture grabWindow(const std::string& xwd, const std::string& png) {
  CommandOutput(xwd + " | xwdtopnm 2>/dev/null | pnmtopng > " + png);
  return readPpm(CommandOutput(xwd + " | xwdtopnm 2>/dev/null | ppmtoppm 2>/dev/null"));
}
