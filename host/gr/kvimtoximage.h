// The host's image reader in the form the pixel editor and the fill patterns take:
// a binary or plain portable bitmap as one bit a pixel, any other picture (PNG
// through libpng with its transparency, the other forms through the raster reader)
// as colour-map indices with their map and, where the picture has transparency, a
// mask. Rows are padded as the graphics document keeps them.
#pragma once

#include <cstdint>
#include <vector>

struct KvImageColour {
  uint8_t c, m, y, k;
  bool transparent;
};

struct KvImage {
  int width = 0, height = 0;
  int depth = 0;                // 1 or 8
  int rowBytes = 0, maskRowBytes = 0;
  int bitOrder = 1;             // 1: the leftmost pixel is the most significant bit
  std::vector<uint8_t> pixels;  // height x rowBytes
  std::vector<uint8_t> mask;    // height x maskRowBytes, set bit shown; empty: all shown
  std::vector<KvImageColour> map;
  int32_t info[2] = {0, 0};     // the picture's resolution in pels an inch, 0 unknown
};

// 0 and the picture, or the raster reader's codes (25606 no file, 25608 unreadable).
int KvIMtoXImage(const char* path, KvImage* out);
