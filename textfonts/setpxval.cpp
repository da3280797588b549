// Pixel and colour functions. The cube levels are the historical thresholds of the
// suite's image import: with divisor 16 they fall at 40, 96, 152 and 208.
#include "setpxval.h"

#include "kvtext.h"  // NamedColor

#include <algorithm>
#include <cstring>

namespace {
// Both settings last from one KvSet125PixVal call with set non-zero to the next, for all callers
// alike.
int cubeDivisor = 0;
int cubeMode = 0;

// With divisor 16, v = 95 gives q = 11 and level 1, and v = 96 gives q = 12 and level 2. A
// non-zero mode lowers only the first threshold, from 40 to 32.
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
  // A non-zero mode reverses the scale: three channels at level 0 give 25 * 4 + 5 * 4 + 4 = 124,
  // three at level 4 give 0.
  if (cubeMode) r = 4 - r, g = 4 - g, b = 4 - b;
  *out = static_cast<unsigned char>(25 * r + 5 * g + b);
}

// The part common to all three inks moves to black: (200, 100, 50) gives 55, 155, 205, then black
// 55 with 0, 100, 150 left. cmyk2rgb adds black back to each ink and returns the same colour.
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

// Hue in 255ths of a turn, six sextants of 42.
void rgb_to_hsv(int r, int g, int b, int* h, int* s, int* v) {
  // Greys have to leave here: below, d would be 0 and, for black, mx too, and both are divisors.
  if (r == g && g == b) {
    *h = 0;
    *s = 0;
    *v = b;
    return;
  }
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
  double hue;
  if (mx == r) {
    // This is the sextant from magenta (210) back to red: (255, 0, 128) gives 210 + 42 * 127 /
    // 255, cut to 230.
    if (g == mn && b != mn) hue = 210 + 42 * (mx - b) / d;
    else if (g == mn && b == mn) hue = 0;
    else hue = 42 - 42 * (mx - g) / d;
  } else if (mx == g) {
    hue = b == mn ? 42 + 42 * (mx - r) / d : 126 - 42 * (mx - b) / d;
  } else {
    hue = r == mn ? 126 + 42 * (mx - g) / d : 210 - 42 * (mx - r) / d;
  }
  if (hue < 0) hue = 0;
  *h = int(hue);
  *s = int(d * 255 / mx);
  *v = int(mx);
}

void hsv_to_rgb(int h, int s, int v, int* r, int* g, int* b) {
  if (s == 0) {
    *r = *g = *b = v;
    return;
  }
  // Hue 255 is a full turn and counts as 0, which keeps i within 0 to 5 for hues from 0 to 255.
  const double x = (h == 255 ? 0 : h) * 6 / 255.0;
  const int i = int(x);
  const double f = x - i, sf = s / 255.0;
  const int p = int(v * (1 - sf)), q = int(v * (1 - sf * f)), t = int(v * (1 - sf * (1 - f)));
  switch (i) {
    case 0: *r = v, *g = t, *b = p; break;
    case 1: *r = q, *g = v, *b = p; break;
    case 2: *r = p, *g = v, *b = t; break;
    case 3: *r = p, *g = q, *b = v; break;
    case 4: *r = t, *g = p, *b = v; break;
    default: *r = v, *g = p, *b = q; break;
  }
}

// The light counter-shadow of an embossed fill: the colour brought three quarters of
// the way to full brightness.
void GetWashoutColor(const NamedColor* entry, NamedColor* out) {
  int r = std::max(0, 255 - entry->cyan - entry->black);
  int g = std::max(0, 255 - entry->magenta - entry->black);
  int b = std::max(0, 255 - entry->yellow - entry->black);
  int h, s, v;
  rgb_to_hsv(r, g, b, &h, &s, &v);
  // For v = 55, e is 100 and v becomes 55 + 100 + 50 = 205; hue and saturation stay as they were.
  const double e = (255 - v) * 0.5;
  v = int(v + e + e * 0.5);
  hsv_to_rgb(h, s, v, &r, &g, &b);
  const int c = std::max(0, 255 - r), m = std::max(0, 255 - g), y = std::max(0, 255 - b);
  const int k = int(0.5 * std::min({c, m, y}));
  // The entry has been read completely by now, so out may be the same record; fields other than
  // the four inks end up zero.
  std::memset(out, 0, sizeof *out);
  out->cyan = uint8_t(c - k);
  out->magenta = uint8_t(m - k);
  out->yellow = uint8_t(y - k);
  out->black = uint8_t(k);
}
