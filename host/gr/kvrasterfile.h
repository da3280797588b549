// The host's image reader: a raster file in any form the display's picture loaders
// know (PNG, the portable bit, grey and pixel maps, GIF, TIFF, BMP ...), handed to a
// module as rows of 8-bit red, green and blue samples.
#pragma once

#include <cstdint>
#include <vector>

constexpr int kKvRasterNoFile = 25606;      // the file cannot be opened
constexpr int kKvRasterUnreadable = 25608;  // no picture form the loaders know, damaged, or too large
constexpr int64_t kKvRasterMaxBytes = int64_t(1) << 30;

struct KvRaster {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // width x height x 3, top row first; alpha is dropped
};

// 0 and the picture, or one of the codes above (the raster then is empty).
int KvReadRasterFile(const char* path, KvRaster* out);
