// Fill maps: the colour each pixel of a shape's box would get from its fill (a
// solid colour, a two-colour pattern, a colour tile or a gradient), with a mask of
// the pixels the fill paints. The rasteriser copies the covered pixels into its
// raster; the display's drawing device puts a gradient's map on the screen, so that
// both show a fill alike. This file needs nothing of the drawing walk around it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "cmaps.h"
#include "cvtstate.h"
#include "gedoc.h"
#include "imgglom.h"
#include "imgpath.h"
#include "imgraster.h"
#include "kvtext.h"

// Transparency travels on as the marker value kRgbTransparent instead of a colour. Code that mixes
// colours has to test for it first, as fillGradient does; set_pixel skips it.
uint32_t cvt_get_rgb(const NamedColor& e) {
  if (e.key & kColorTransparent) return kRgbTransparent;
  return cmyk_to_rgb(e.cyan, e.magenta, e.yellow, e.black);
}

// --- Fill maps ---------------------------------------------------------------------------

void set_pixel(GE*, CvtState* cvt, int x, int y, int, int, void*, uint32_t colour) {
  // Points outside the map and transparent colours are dropped here, so the fills can loop without
  // checks of their own. The target is cvt->fillMap, whatever map the caller holds.
  gmap* m = cvt->fillMap;
  if (!m || x < 0 || y < 0 || x >= m->width || y >= m->height || colour == kRgbTransparent) return;
  uint8_t* p = m->data + int64_t(y) * m->rowBytes + 3 * int64_t(x);
  p[0] = uint8_t(colour);
  p[1] = uint8_t(colour >> 8);
  p[2] = uint8_t(colour >> 16);
  // The mask bit is what marks a pixel as painted. The leftmost pixel has the highest bit: x = 10
  // sets 0x20 in byte 1 of the row.
  m->mask[int64_t(y) * m->maskRowBytes + (x >> 3)] |= uint8_t(0x80 >> (x & 7));
}

// An entry without bits is passed over like a missing one. On -1 the lambda in create_gmap yields
// a null pattern, and fill_gmap then paints the plain foreground.
int getPatternById(GE*, CvtState* cvt, int id) {
  const bmap* b = cvt->raster;
  for (int i = 0; b && i < b->patternCount; i++)
    if (b->patterns[i].id == id && b->patterns[i].bits) return i;
  return -1;
}

void fill_gmap(GE* ge, CvtState* cvt, gmap* m, const BitPattern* pat, uint32_t fg, uint32_t bg) {
  if (fg != bg && pat && pat->bits && pat->width > 0 && pat->height > 0) {
    for (int y = 0; y < m->height; y++)
      for (int x = 0; x < m->width; x++) {
        // The pattern is anchored at the corner of the shape's box, not of the map. With boxX = 5
        // and a pattern 8 wide, the map's first column shows pattern column 5, so cutting the map
        // does not shift the pattern.
        const int px = int((m->boxX + x) % pat->width), py = int((m->boxY + y) % pat->height);
        const bool on = pat->bits[int64_t(py) * pat->rowBytes + (px >> 3)] & (0x80 >> (px & 7));
        set_pixel(ge, cvt, x, y, 0, 0, nullptr, on ? fg : bg);
      }
    return;
  }
  if (fg == kRgbTransparent) return;
  for (int y = 0; y < m->height; y++)
    for (int x = 0; x < m->width; x++) set_pixel(ge, cvt, x, y, 0, 0, nullptr, fg);
}

namespace {

// Rounded half away from zero.
int roundAway(double v) { return int(v > 0 ? v + 0.5 : v - 0.5); }

// Mixes each 8-bit channel on its own, d parts of l on the way from bg to fg: from 200 to 100 with
// d = 1 and l = 4 gives 175. The two tests also keep l from being a zero divisor.
uint32_t blend(uint32_t bg, uint32_t fg, double d, double l) {
  if (d <= 0 || l <= 0) return bg;
  if (d >= l) return fg;
  uint32_t out = 0;
  for (int s = 0; s < 24; s += 8) {
    const int b = int(bg >> s & 255), f = int(fg >> s & 255);
    out |= uint32_t((b + roundAway(d * (f - b) / l)) & 255) << s;
  }
  return out;
}

struct Rotation {
  double sine, cosine, cx, cy;
  void apply(double x, double y, double* ox, double* oy) const {
    const double dx = x - cx, dy = y - cy;
    *ox = std::trunc(cx + dx * cosine + dy * sine);
    *oy = std::trunc(cy + dy * cosine - dx * sine);
  }
};

Rotation rotationOf(const gmap* m, int angle) {
  // The minus sign turns the pixel back instead of the gradient. At 90 degrees the rotated y
  // becomes cy + (x - cx), so a top-to-bottom gradient runs from left to right.
  const double theta = -M_PI * angle / 180;
  return Rotation{std::sin(theta), std::cos(theta), double(m->boxWidth / 2), double(m->boxHeight / 2)};
}

// The rotated corners' smallest y and their span.
void rotatedSpan(const gmap* m, const Rotation& r, double* minY, double* span) {
  // The span is the gradient's length once turned: a box of 100 x 40 at 90 degrees has corners
  // from y = -30 to 70, so the span is 100.
  double lo = 1e300, hi = -1e300;
  for (auto [x, y] : {std::pair{0, 0}, {m->boxWidth, 0}, {m->boxWidth, m->boxHeight}, {0, m->boxHeight}}) {
    double ox, oy;
    r.apply(x, y, &ox, &oy);
    lo = std::min(lo, oy);
    hi = std::max(hi, oy);
  }
  *minY = lo;
  *span = hi - lo;
}

// Each pixel of the map in the colour its place in the box gives.
template <typename Colour>
void paintEach(GE* ge, CvtState* cvt, gmap* m, Colour colour) {
  // The loops run over m but set_pixel writes to cvt->fillMap, so both must be the same map. The
  // colour function gets box coordinates, which keeps a fill in place when the map is only a part
  // of the box.
  for (int y = 0; y < m->height; y++)
    for (int x = 0; x < m->width; x++) set_pixel(ge, cvt, x, y, 0, 0, nullptr, colour(m->boxX + x, m->boxY + y));
}

void fillGradient(GE* ge, CvtState* cvt, gmap* m, const FillSlot& s, int kind, bool moved) {
  uint32_t fg = cvt_get_rgb(s.foreColor), bg = cvt_get_rgb(s.backColor);
  if (fg == kRgbTransparent && bg == kRgbTransparent) return;
  // blend needs two real colours, so a single transparent one counts as white. This comes before
  // the comparison below: white and transparent together end as a solid white fill.
  if (fg == kRgbTransparent) fg = 0xFFFFFF;
  if (bg == kRgbTransparent) bg = 0xFFFFFF;
  if (fg == bg) {
    fill_gmap(ge, cvt, m, nullptr, fg, fg);
    return;
  }
  const int angle = s.gradient3, offX = s.gradient1, offY = s.gradient2;
  const int w = m->boxWidth, h = m->boxHeight;
  switch (kind) {
    case 2:
      if (!moved) {
        paintEach(ge, cvt, m, [&](int64_t, int64_t y) { return blend(bg, fg, double(y), h); });
      } else {
        const Rotation r = rotationOf(m, angle);
        double minY, span;
        rotatedSpan(m, r, &minY, &span);
        // offY is a percentage of the span. With a span of 100, an offset of 25 ends the blend
        // after 75 and leaves the rest in fg; -25 starts it 25 later, with bg before it.
        const double shift = std::trunc(std::abs(offY) * span / 100);
        const double start = minY + (offY < 0 ? shift : 0), l = span - shift;
        paintEach(ge, cvt, m, [&](int64_t x, int64_t y) {
          double ox, oy;
          r.apply(double(x), double(y), &ox, &oy);
          const double d = oy - start;
          return d < 1 ? bg : blend(bg, fg, d, l);
        });
      }
      return;
    case 3: {
      const double cx = moved ? std::trunc(w / 2 + (offX / 100.0) * (w / 2)) : w / 2;
      const double cy = moved ? std::trunc(h / 2 + (offY / 100.0) * (h / 2)) : h / 2;
      // The distance from the centre to the box's corner at 0, 0. A box of 80 x 60 has its centre
      // at 40, 30 and a radius of 50; pixels farther away than the radius take fg.
      const double radius = std::trunc(std::sqrt(cx * cx + cy * cy));
      paintEach(ge, cvt, m, [&](int64_t x, int64_t y) {
        const double dx = cx - double(x), dy = cy - double(y);
        return blend(bg, fg, std::trunc(std::sqrt(dx * dx + dy * dy)), radius);
      });
      return;
    }
    case 4: {
      const double cx = moved ? std::trunc(w / 2 + (offX / 100.0) * (w / 2)) : w / 2;
      const double cy = moved ? std::trunc(h / 2 + (offY / 100.0) * (h / 2)) : h / 2;
      const int icx = int(cx), icy = int(cy);
      // The directions from the centre to the four corners, starting at 0, 0 and going round by
      // the right, divide the box into four sectors. Each sector blends from bg at the centre to
      // fg at its own edge.
      const double a0 = di_extract_angle(icx, icy, 0, 0), a1 = di_extract_angle(icx, icy, w, 0),
                   a2 = di_extract_angle(icx, icy, w, h), a3 = di_extract_angle(icx, icy, 0, h);
      const double theta = -M_PI * angle / 180;
      // Turns about the gradient's own, possibly moved, centre, where rotationOf would take the
      // middle of the box.
      const Rotation r{std::sin(theta), std::cos(theta), cx, cy};
      paintEach(ge, cvt, m, [&](int64_t x, int64_t y) {
        double px = double(x), py = double(y);
        if (moved) r.apply(x, y, &px, &py);
        const double a = di_extract_angle(icx, icy, int(px), int(py));
        double d, l;
        if (a >= a2 && a <= a3) d = py - cy, l = h - cy;
        else if (a > a3 && a < a0) d = cx - px, l = cx;
        else if (a >= a0 && a <= a1) d = cy - py, l = cy;
        else d = px - cx, l = w - cx;
        // A turned pixel can lie beyond the edge, so d is held within 0 and l. A centre moved past
        // an edge makes l negative; std::max keeps the bounds of clamp in order, and blend then
        // answers bg.
        return blend(bg, fg, std::clamp(d, 0.0, std::max(l, 0.0)), l);
      });
      return;
    }
    case 7: {
      const Rotation r = rotationOf(m, angle);
      double minY, span;
      rotatedSpan(m, r, &minY, &span);
      // The place of the fg line between two bg ends. With a span of 100, offY 0 puts it at 50 and
      // offY 50 at 75; at d = 90 the second case blends 10 parts of 25.
      const double peak = std::trunc(0.5 * (offY / 100.0) * span + span / 2);
      paintEach(ge, cvt, m, [&](int64_t x, int64_t y) {
        double ox, oy;
        r.apply(double(x), double(y), &ox, &oy);
        const double d = oy - minY;
        if (d == peak) return fg;
        if (d > peak) {
          const double e = (span - peak) - (d - peak);
          return e > 0 ? blend(bg, fg, e, span - peak) : bg;
        }
        return d > 0 ? blend(bg, fg, d, peak) : bg;
      });
      return;
    }
    default: return;
  }
}

void fillTile(GE* ge, CvtState* cvt, gmap* m, const FillSlot& s) {
  const uint32_t fg = cvt_get_rgb(s.foreColor), bg = cvt_get_rgb(s.backColor);
  const auto* rows = reinterpret_cast<uint8_t* const*>(s.bitmap);
  const auto* map = static_cast<const cmap*>(s.bitmapCmap);
  // A tile without rows or size falls back to a solid foreground.
  if (!rows || s.bitmapWidth < 1 || s.bitmapHeight < 1) {
    fill_gmap(ge, cvt, m, nullptr, fg, fg);
    return;
  }
  if (s.bitmapDepth == 8 && map && map->count > 0) {
    paintEach(ge, cvt, m, [&](int64_t x, int64_t y) {
      const int v = rows[y % s.bitmapHeight][x % s.bitmapWidth];
      const uint32_t c = v < map->count ? cvt_get_rgb(map->entries[v]) : 0;
      // A transparent map entry becomes 0, as does an index past the map's end, so an 8-bit tile
      // with a map marks each pixel of the map as painted.
      return c == kRgbTransparent ? 0u : c;
    });
    return;
  }
  if (fg == kRgbTransparent && bg == kRgbTransparent) return;
  // The document keeps a tile as rows; the pattern wants one block.
  std::vector<uint8_t> bits = namedFillBits(rows, s.bitmapWidth, s.bitmapHeight);
  // The pattern only points at bits, so the vector has to live until fill_gmap returns.
  const BitPattern p{0, nullptr, s.bitmapWidth, s.bitmapHeight, (s.bitmapWidth + 7) >> 3, bits.data()};
  fill_gmap(ge, cvt, m, &p, fg, bg);
}

}  // namespace

const cmap* namedFillColours(GE* ge, const GeNamedFill& f) {
  // The result points into the document's own colour maps and is not to be freed. An empty map
  // counts as none.
  if (f.depth <= 0 || f.cmapNumber < 0 || f.cmapNumber >= ge->cmapCount || !ge->cmaps) return nullptr;
  return ge->cmaps[f.cmapNumber].count > 0 ? &ge->cmaps[f.cmapNumber] : nullptr;
}

std::vector<uint8_t> namedFillBits(const uint8_t* const* rows, int width, int height) {
  const int rowBytes = (width + 7) >> 3;
  std::vector<uint8_t> bits;
  if (width < 1 || height < 1) return bits;
  bits.reserve(size_t(rowBytes) * size_t(height));
  for (int y = 0; y < height; y++) {
    bits.insert(bits.end(), rows[y], rows[y] + rowBytes);
    // Clears the bits past the width in the row's last byte: a width of 10 takes 2 bytes, and the
    // mask 0xC0 keeps the first 2 bits of the second.
    if (width % 8) bits.back() &= uint8_t(0xFF << (8 - width % 8));
  }
  return bits;
}

double di_extract_angle(int x0, int y0, int x1, int y1) {
  const double dx = double(x1) - x0, dy = double(y1) - y0;
  const double d = std::trunc(std::sqrt(dx * dx + dy * dy));
  if (d == 0) return 0;
  const double s = std::clamp(dy / d, -1.0, 1.0), c = std::clamp(dx / d, -1.0, 1.0);
  // The result runs from 0 to 2 pi. As y grows downward, a point straight below gives pi / 2 and
  // one straight above 3 pi / 2.
  return std::asin(s) < 0 ? 2 * M_PI - std::acos(c) : std::acos(c);
}

// Returns 0 only for a shape without points; 1 also covers the cases where no map could be made,
// so the caller has to look at cvt->fillMap. An earlier map must go through destroy_fillmap first,
// since the pointer is overwritten.
int create_gmap(GE* ge, CvtState* cvt, const FillPattern* fp, int n, const int* counts, Point* const* lists,
                int lineWidth) {
  constexpr int64_t kFillMapLimit = int64_t(1) << 30;
  int64_t minX = INT64_MAX, minY = INT64_MAX, maxX = INT64_MIN, maxY = INT64_MIN;
  for (int i = 0; i < n; i++)
    for (int j = 0; j < counts[i]; j++) {
      minX = std::min<int64_t>(minX, lists[i][j].x);
      maxX = std::max<int64_t>(maxX, lists[i][j].x);
      minY = std::min<int64_t>(minY, lists[i][j].y);
      maxY = std::max<int64_t>(maxY, lists[i][j].y);
    }
  if (minX == INT64_MAX) return 0;
  // The map need not reach past the raster's clip area: no pixel outside it is
  // painted, however wide the line.
  const bmap* b = cvt->raster;
  const int64_t limit = b ? std::max<int64_t>(b->clipWidth, b->width) : INT32_MAX;
  const int64_t limitY = b ? std::max<int64_t>(b->clipHeight, b->height) : INT32_MAX;
  auto* m = static_cast<gmap*>(std::calloc(1, sizeof(gmap)));
  if (!m) return 1;
  // The shape's box, and of it what the raster can reach: however far a shape
  // reaches past the raster, its map is no larger than the raster.
  const int64_t boxX = minX - lineWidth / 2, boxY = minY - lineWidth / 2;
  // The line adds its width in all: x from 10 to 19 with a line of 4 gives a box from 8, 14 wide,
  // which ends at 21.
  const int64_t boxW = maxX + lineWidth - minX + 1, boxH = maxY + lineWidth - minY + 1;
  const int64_t x0 = b ? std::max<int64_t>(boxX, 0) : boxX;
  const int64_t y0 = b ? std::max<int64_t>(boxY, 0) : boxY;
  // The part of the box the raster can show. A box from -30, 100 wide, against a limit of 50 gives
  // x0 = 0, w = 50 and a boxX of 30.
  const int64_t w = std::min(boxX + boxW, limit) - x0, h = std::min(boxY + boxH, limitY) - y0;
  m->x = int32_t(std::clamp<int64_t>(x0, INT32_MIN, INT32_MAX));
  m->y = int32_t(std::clamp<int64_t>(y0, INT32_MIN, INT32_MAX));
  // A shape wholly outside still gets a map of one pixel, and the upper bound keeps 3 * width
  // within an int.
  m->width = int32_t(std::clamp<int64_t>(w, 1, INT32_MAX / 3));
  m->height = int32_t(std::clamp<int64_t>(h, 1, INT32_MAX));
  m->boxX = x0 - boxX;
  m->boxY = y0 - boxY;
  // The full size of the box is kept beside the cut map, because gradients are measured over the
  // whole shape.
  m->boxWidth = int32_t(std::min<int64_t>(boxW, INT32_MAX));
  m->boxHeight = int32_t(std::min<int64_t>(boxH, INT32_MAX));
  m->rowBytes = 3 * m->width;
  m->maskRowBytes = maskRowBytesFor(m->width);
  const int64_t dataSize = int64_t(m->rowBytes) * m->height, maskSize = int64_t(m->maskRowBytes) * m->height;
  // A shape reaching far outside the raster would need a map it cannot use: such
  // a fill draws nothing rather than exhaust memory.
  if (dataSize > kFillMapLimit) {
    std::free(m);
    return 1;
  }
  m->data = static_cast<uint8_t*>(std::malloc(size_t(dataSize)));
  m->mask = static_cast<uint8_t*>(std::calloc(size_t(maskSize), 1));
  if (!m->data || !m->mask) {
    std::free(m->data);
    std::free(m->mask);
    std::free(m);
    return 1;
  }
  std::memset(m->data, 0xFF, size_t(dataSize));
  // Has to be set before the fills below, which paint through set_pixel.
  cvt->fillMap = m;
  const FillSlot& s = fp->fill;
  const uint32_t fg = cvt_get_rgb(s.foreColor), bg = cvt_get_rgb(s.backColor);
  auto pattern = [&](int id) -> const BitPattern* {
    const int at = getPatternById(ge, cvt, id);
    return at >= 0 ? &cvt->raster->patterns[at] : nullptr;
  };
  // With this flag only gradients are painted, and in the general form even without angle or
  // offsets. Other kinds leave the mask empty, and the result is still 1.
  if (fp->fillFlags2 & 2) {
    switch (s.patternKind) {
      case 2: fillGradient(ge, cvt, m, s, 2, true); break;
      case 3: fillGradient(ge, cvt, m, s, 3, true); break;
      case 4: fillGradient(ge, cvt, m, s, 4, true); break;
      case 6: fillGradient(ge, cvt, m, s, 7, true); break;
      default: break;
    }
    return 1;
  }
  const bool moved = s.gradient3 != 0 || s.gradient1 != 0 || s.gradient2 != 0;
  switch (s.patternKind) {
    case 1: fillTile(ge, cvt, m, s); break;
    case 2:
    case 3:
    case 4: fillGradient(ge, cvt, m, s, s.patternKind, moved); break;
    case 5:
      if (fg != kRgbTransparent || bg != kRgbTransparent)
        fill_gmap(ge, cvt, m, pattern(percentPatternId(s.patternIndex)), fg, bg);
      break;
    case 6: fillGradient(ge, cvt, m, s, 7, true); break;
    // Pattern ids start one above the index: index 0 asks for id 1.
    default:
      // A pattern number past the last one names no pattern.
      if ((fg != kRgbTransparent || bg != kRgbTransparent) && s.patternIndex < INT32_MAX)
        fill_gmap(ge, cvt, m, pattern(s.patternIndex + 1), fg, bg);
  }
  return 1;
}

// The map and its two blocks belong to cvt. Clearing the pointer lets a second call do nothing.
void destroy_fillmap(GE*, CvtState* cvt) {
  if (!cvt->fillMap) return;
  std::free(cvt->fillMap->data);
  std::free(cvt->fillMap->mask);
  std::free(cvt->fillMap);
  cvt->fillMap = nullptr;
}
