// The raster record of one rasterisation: the loaded built-in patterns and dash
// styles, the pixel buffer (RGB rows or one bit a pixel) with its one-bit mask of
// painted pixels, and the clip area the raster may grow into.
#pragma once

#include <cstdint>

// A two-colour pattern: rows of rowBytes, the leftmost pixel in the most
// significant bit. An empty pattern has no bits.
struct BitPattern {
  int32_t id;
  const char* name;  // the built-in table's name, or null
  int32_t width, height;
  int32_t rowBytes;
  uint8_t* bits;  // owned by whoever made the record (user patterns: the document)
};

constexpr int kImgDashStyles = 7;
constexpr int kImgMaxDashes = 10;
struct DashStyle {
  int32_t count;   // 0: solid
  int32_t total;   // pixels
  int32_t lengths[kImgMaxDashes];  // drawn, skipped, drawn, ...
};

struct bmap {
  int32_t patternCount;
  BitPattern* patterns;
  int32_t lineStyleCount;
  DashStyle lineStyles[kImgDashStyles];
  int32_t originX, originY;  // mils
  int32_t width, height;     // pixels
  int64_t dataSize, maskSize;
  int32_t maskRowBytes;
  int32_t rowBytes;
  int32_t depth;  // 24, or 1
  int32_t xRes, yRes;
  uint8_t* data;
  uint8_t* mask;  // most significant bit first; set = painted
  int32_t clipX, clipY, clipWidth, clipHeight;  // pixels of the page
};
