// Dump colours to the older Excel writer's palette.
#include "xlscolour.h"

#include <algorithm>
#include <cstdlib>

#include "ssutil.h"

namespace expo {

// Near-greys, with all three components within 31 of each other, are chosen by average; other
// colours go by their strongest component or averaged pair, bright above 128. The map lookup turns
// its entry's CMYK into RGB and makes the same choice.
int XlsColorFromRGB(int r, int g, int b) {
  if (std::abs(r - g) <= 31 && std::abs(g - b) <= 31 && std::abs(r - b) <= 31) {
    const int a = (r + g + b) / 3;
    return a < 32 ? 8 : a > 224 ? 9 : a < 129 ? 23 : 22;
  }
  // The added 1 lets two equal components win as a pair: 200, 200, 0 gives rg 201 and so index 13.
  const int rg = (r + g) / 2 + 1, br = (b + r) / 2 + 1, bg = (b + g) / 2 + 1;
  const int m = std::max({r, g, b, rg, br, bg});
  const bool bright = m > 128;
  if (m == r) return bright ? 10 : 16;
  if (m == g) return bright ? 11 : 17;
  if (m == b) return bright ? 12 : 18;
  if (m == rg) return bright ? 13 : 19;
  if (m == br) return br > 128 ? 14 : 20;
  return bg > 128 ? 15 : 21;
}

int KvToXLSColor(int index, const std::vector<ColourEntry>& colours) {
  if (index < 0 || index > 127 || index >= int(colours.size())) return 8;
  const ColourEntry& e = colours[size_t(index)];
  int r, g, b;
  CMYKtoRGB(e.c, e.m, e.y, e.k, &r, &g, &b);
  return XlsColorFromRGB(r, g, b);
}

}  // namespace expo
