// Opening a pixel-image document: a picture file read by the host's image reader
// into one image thing (one bit a pixel, or colour-map indices with the map and a
// mask), a native graphics document holding the image, or a new image of the task's
// size; and the bitmap reader that fill patterns and brushes share.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cmaps.h"
#include "cvtutl2.h"
#include "gedoc.h"

// Reads a picture file into image (width, height, depth 1 or 8, row sizes, pixels
// and mask from the document's memory, leftmost pixel the most significant bit) and,
// for depth 8, its colour map. 0 or an error code.
int bitmapReader(GE* ge, ImageData* image, cmap* map, GeFileRec* rec);
int PXOpenDoc(GE* ge, GeFileRec* rec);
// An 8-bit image dithered to one bit a pixel (set for ink, leftmost pixel the most
// significant bit, rows aligned to `align` bits, 8 or 16): each entry of the map
// becomes a grey from its CMYK, 30 red, 59 green and 11 blue in a hundred.
void ditherToMono(const ImageData& image, const cmap& map, uint8_t* out, int align);

// The bytes of one image row (mono: bits rounded to an even byte count; colour: one
// byte a pixel, even), and whether a new image of a size is refused: above 1,048,576
// colour pixels or 131,200 bytes of mono rows. Products are taken in 64 bits.
inline size_t pxRowBytes(int depth, int width) {
  if (width <= 0) return 0;
  const size_t w = size_t(width);
  if (depth > 1) return w + (w & 1);
  const size_t bytes = (w + 7) / 8;
  return bytes + (bytes & 1);
}
inline bool pxSizeRefused(int depth, int width, int height) {
  if (width <= 0 || height <= 0) return true;
  if (depth > 1) return int64_t(width) * int64_t(height) > 1048576;
  return int64_t(pxRowBytes(1, width)) * int64_t(height) > 131200;
}
// The default colour map of a new colour image: the document's palette (white and
// black when the document has none).
void create_cmap(GE* ge, cmap* out);
