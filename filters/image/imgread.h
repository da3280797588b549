// What the picture readers share: placing a picture in the conversion's picture
// rectangle, and the size limits of pictures read from outside bytes.
#pragma once

#include <cstdint>
#include <cstdio>

struct GE;
struct CvtState;
struct thing;

// The largest picture buffer a reader makes.
constexpr int64_t kImgMaxBytes = int64_t(1) << 31;

// Gives the picture the five corners of the context's picture rectangle, moved by
// the document's printable origin, and recomputes its extents.
void imgPlacePicture(GE* ge, CvtState* cvt, thing* t);
// The bytes the context's memory input still holds.
int64_t imgMemoryLeft(const CvtState* cvt);
// The bytes of an open file from its current position to its end (0 when unknown).
int64_t imgFileLeft(FILE* file);
// cvtRowBytes in 64 bits, for sizes read from outside bytes.
inline int64_t imgRowBytes(int depth, int64_t columns) {
  if (depth == 1) return ((columns + 15) / 8) & ~int64_t(1);
  if (depth == 8) return (columns + 1) & ~int64_t(1);
  return 3 * columns;
}
// Whether a buffer of n bytes may be made for input that holds at most available.
inline bool imgSizeFits(int64_t n, int64_t available) { return n >= 0 && n <= kImgMaxBytes && n <= available; }
