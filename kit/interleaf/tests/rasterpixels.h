// The pixels of PNM files and the netpbm programs that make and read them, for
// the tests of the raster library and of the readers that write rasters.
#pragma once

#include <array>
#include <cstdlib>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "kit_test_util.h"

using Pixels = std::vector<std::array<int, 3>>;

// The pixels of a PNM file (any of the six kinds) as red, green, blue in 0..255.
inline Pixels pnmPixels(const std::string& pnm, int* width = nullptr) {
  std::istringstream in(pnm);
  std::string magic;
  in >> magic;
  auto number = [&in] {
    in >> std::ws;
    while (in.peek() == '#') {
      std::string skip;
      std::getline(in, skip);
      in >> std::ws;
    }
    int v = 0;
    in >> v;
    return v;
  };
  int w = number(), h = number();
  if (width) *width = w;
  int kind = magic[1] - '0';
  int maxval = (kind == 1 || kind == 4) ? 1 : number();
  if (kind >= 4) in.get();
  Pixels out;
  for (int y = 0; y < h; ++y) {
    std::vector<uint8_t> bits;
    if (kind == 4) {
      for (int i = 0; i < (w + 7) / 8; ++i) bits.push_back(uint8_t(in.get()));
    }
    for (int x = 0; x < w; ++x) {
      int v[3];
      if (kind == 1 || kind == 4) {
        int b = kind == 1 ? number() : (bits[size_t(x) / 8] >> (7 - x % 8)) & 1;
        v[0] = v[1] = v[2] = b ? 0 : 255;
      } else if (kind == 2 || kind == 5) {
        v[0] = v[1] = v[2] = kind == 2 ? number() * 255 / maxval : in.get() * 255 / maxval;
      } else {
        for (int& c : v) c = kind == 3 ? number() * 255 / maxval : in.get() * 255 / maxval;
      }
      out.push_back({v[0], v[1], v[2]});
    }
  }
  return out;
}

inline std::string tool(const std::string& cmd, const std::string& dir) {
  std::string out = dir + "/tool.out";
  if (std::system(("cd " + dir + " && " + cmd + " > tool.out 2>/dev/null").c_str()) != 0) return "";
  return readFile(out);
}

inline bool haveTools() { return access("/usr/bin/pnmtorast", X_OK) == 0 && access("/usr/bin/rasttopnm", X_OK) == 0; }

