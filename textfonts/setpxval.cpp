// Pixel and colour functions. The cube levels are the historical thresholds of the
// suite's image import: with divisor 16 they fall at 40, 96, 152 and 208.
#include "setpxval.h"

#include <algorithm>

namespace {
int cubeDivisor = 0;
int cubeMode = 0;

int level(int v) {
  int q = 2 * v / cubeDivisor;
  if (q <= (cubeMode ? 3 : 4)) return 0;
  if (q <= 11) return 1;
  if (q <= 18) return 2;
  if (q <= 25) return 3;
  return 4;
}

int lighten(int sum) { return sum <= 255 ? 255 - sum : 0; }
}  // namespace

unsigned char BitSpin(unsigned char b) {
  unsigned char r = 0;
  for (int i = 0; i < 8; i++)
    if (b & (1 << i)) r |= static_cast<unsigned char>(0x80 >> i);
  return r;
}

void KvSet125PixVal(unsigned char* out, int mode, int red, int green, int blue, int divisor, int set) {
  if (set) {
    cubeDivisor = divisor;
    cubeMode = mode;
    return;
  }
  if (!out) return;
  // An unset (or zero) divisor would divide by zero: such a call gives index 0.
  if (cubeDivisor == 0) {
    *out = 0;
    return;
  }
  int r = level(red), g = level(green), b = level(blue);
  if (cubeMode) r = 4 - r, g = 4 - g, b = 4 - b;
  *out = static_cast<unsigned char>(25 * r + 5 * g + b);
}

void rgb2cmyk(int red, int green, int blue, int* c, int* m, int* y, int* k, int depth) {
  if (depth == 8) red >>= 8, green >>= 8, blue >>= 8;
  *c = 255 - (red & 255);
  *m = 255 - (green & 255);
  *y = 255 - (blue & 255);
  *k = std::min({*c, *m, *y});
  *c -= *k;
  *m -= *k;
  *y -= *k;
}

void cmyk2rgb(int c, int m, int y, int k, int* red, int* green, int* blue) {
  *red = lighten(c + k);
  *green = lighten(m + k);
  *blue = lighten(y + k);
}
