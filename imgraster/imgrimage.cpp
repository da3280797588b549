// Images in the raster: copied pixel for pixel when they sit at the raster's
// resolution with a level top edge (mirrored as their frame says), else resampled
// through the affine map of their frame's corners. The frame is stroked afterwards.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "cvtstate.h"
#include "gedoc.h"
#include "imgraster.h"

namespace {

bool maskBit(const ImageData* im, int c, int r) {
  return !im->mask || (im->mask[int64_t(r) * im->maskRowBytes + (c >> 3)] & (0x80 >> (c & 7)));
}

// The output rectangle of the image: its top-left in the raster and the sizes that
// fit; false when the raster cannot hold the corner.
bool placement(GE* ge, CvtState* cvt, const thing* t, int* x, int* y) {
  bmap* b = cvt->raster;
  *x = std::max(0, int((double(t->extent.left) - b->originX) * b->xRes / 1000 + 0.5));
  *y = std::max(0, int((double(t->extent.top) - b->originY) * b->yRes / 1000 + 0.5));
  return cvt_expand_image(ge, cvt, b, *x, *y) != 0;
}

// Calls draw(out column, out row, source column, source row) for every pixel the
// image covers, untransformed (with the flips) or through the mapping.
template <typename Draw>
void eachPixel(const bmap* b, const ImageData* im, int x, int y, bool flipX, bool flipY, const ImgMapping* m,
               Draw draw) {
  if (!m) {
    const int w = std::min(im->width, b->width - x), h = std::min(im->height, b->height - y);
    for (int r = 0; r < h; r++)
      for (int c = 0; c < w; c++) draw(x + c, y + r, flipX ? im->width - 1 - c : c, flipY ? im->height - 1 - r : r);
    return;
  }
  // Clipped to the raster itself: a raster sized to the drawing ends where the image
  // does, and one pixel less would leave its last column and row white.
  const int w = std::min(m->width, b->width - x), h = std::min(m->height, b->height - y);
  // Each output pixel takes the source pixel under its centre: rounding its corner
  // instead would give the first source pixel half its share and drop the last.
  for (int r = 0; r < h; r++)
    for (int c = 0; c < w; c++) {
      const double cy = r + 0.5, cx = c + 0.5;
      const int u = int(std::floor(cy * m->b + cx * m->a + m->e)), v = int(std::floor(cy * m->d - cx * m->g + m->f));
      if (u < 0 || v < 0 || u >= im->width || v >= im->height) continue;
      draw(x + c, y + r, u, v);
    }
}

bool identityScales(const ImgMapping& m) { return m.xScale == 1.0 && m.yScale == 1.0; }

}  // namespace

int digitizeImageRotated(const Point* corners, int* flipX, int* flipY) {
  const double angle = std::atan2(std::abs(double(corners[1].y) - corners[0].y), std::abs(double(corners[1].x) - corners[0].x));
  if (angle >= 0.01) return 1;
  *flipX = corners[1].x < corners[0].x;
  *flipY = corners[2].y < corners[1].y;
  return 0;
}

void digitizeExtractTerms(int columns, int rows, const Point* c, int* offX, int* offY, double* scaleX, double* scaleY,
                          double* sine, double* cosine, double* shear, int* width, int* height) {
  const double sx = *scaleX, sy = *scaleY;
  *offX = *offY = 0;
  *scaleX = *scaleY = 1.0;
  *sine = 0;
  *cosine = 1.0;
  *shear = 0;
  *width = columns;
  *height = rows;
  if (!c) return;
  int minX = c[0].x, maxX = c[0].x, minY = c[0].y, maxY = c[0].y;
  for (int i = 1; i < 4; i++) {
    minX = std::min(minX, c[i].x);
    maxX = std::max(maxX, c[i].x);
    minY = std::min(minY, c[i].y);
    maxY = std::max(maxY, c[i].y);
  }
  *width = int(sx * maxX) - int(sx * minX);
  *height = int(sy * maxY) - int(sy * minY);
  const double e1x = int(sx * (double(c[1].x) - c[0].x)), e1y = int(sy * (double(c[1].y) - c[0].y));
  const double l1 = std::sqrt(e1x * e1x + e1y * e1y);
  if (l1 == 0) return;
  *sine = e1y / l1;
  *cosine = e1x / l1;
  const double e3x = int(sx * (double(c[3].x) - c[0].x)), e3y = int(sy * (double(c[3].y) - c[0].y));
  const double h = e3y * *cosine - *sine * e3x;
  *shear = (h >= 0.01 || h <= -0.01) ? (e3y * *sine + e3x * *cosine) / h : 0;
  *offX = int(sx * c[0].x - int(sx * minX));
  *offY = int(sy * c[0].y - int(sy * minY));
  *scaleX = columns ? l1 / columns : 0;
  *scaleY = rows ? h / rows : 0;
}

void digitizeExtractFactors(int columns, int rows, const Point* corners, ImgMapping* m) {
  double sx = std::max(m->xScale, 1.0), sy = std::max(m->yScale, 1.0), sine, cosine, shear;
  int offX, offY;
  digitizeExtractTerms(columns, rows, corners, &offX, &offY, &sx, &sy, &sine, &cosine, &shear, &m->width, &m->height);
  m->xScale = sx;
  m->yScale = sy;
  m->a = m->b = m->g = m->d = 0;
  m->e = m->f = 0;
  if (sx != 0) {
    m->a = (cosine + shear * sine) / sx;
    m->b = (sine - shear * cosine) / sx;
    m->e = int(shear * (offY * cosine - offX * sine) / sx - (offY * sine + offX * cosine) / sx);
  }
  if (sy != 0) {
    m->g = sine / sy;
    m->d = cosine / sy;
    m->f = int((sine * offX - cosine * offY) / sy);
  }
}

int digitizeImage(GE* ge, thing* t, CvtState* cvt) {
  bmap* b = cvt->raster;
  auto* im = static_cast<ImageData*>(t->data);
  if (!b || t->kind != IMAGE || !im || im->height == 0 || im->width == 0 || !im->pixels || b->depth != 24) return 0;
  if (!im->corners.pts || im->corners.npts < 4) return 0;
  Point corners[5];
  for (int i = 0; i < 5; i++) {
    const Point p = im->corners.pts[std::min(i, im->corners.npts - 1)];
    corners[i] = Point{int((double(p.x) - b->originX) * b->xRes / 1000 + 0.5),
                       int((double(p.y) - b->originY) * b->yRes / 1000 + 0.5)};
  }
  const double ownX = int(1000.0 * im->width / (double(t->bounds.right) - t->bounds.left + 1) + 0.5);
  const double ownY = int(1000.0 * im->height / (double(t->bounds.bottom) - t->bounds.top + 1) + 0.5);
  const bool scaled = ownX <= 0 || ownY <= 0 || int(1000.0 * b->xRes / ownX + 0.5) != 1000 ||
                      int(1000.0 * b->yRes / ownY + 0.5) != 1000;
  int flipX = 0, flipY = 0;
  const bool rotated = !scaled && digitizeImageRotated(corners, &flipX, &flipY);
  ImgMapping mapping{};
  const bool transformed = scaled || rotated;
  if (transformed) {
    mapping.xScale = mapping.yScale = 1.0;
    digitizeExtractFactors(im->width, im->height, corners, &mapping);
  }
  int x, y;
  if (!placement(ge, cvt, t, &x, &y)) return 0;
  if (im->depth == 1) {
    const uint32_t fg = ge_rgb_from_cmap(ge, 0, t->attr.w[TA_FILL_FG]), bg = ge_rgb_from_cmap(ge, 0, t->attr.w[TA_FILL_BG]);
    if (fg == kRgbTransparent && bg == kRgbTransparent) return 0;
    if (!transformed) {
      mapping.xScale = mapping.yScale = 1.0;
      digitizeExtractFactors(im->width, im->height, corners, &mapping);
    }
    eachPixel(b, im, x, y, false, false, &mapping, [&](int ox, int oy, int u, int v) {
      const bool on = im->pixels[int64_t(v) * im->rowBytes + (u >> 3)] & (0x80 >> (u & 7));
      const uint32_t c = on ? fg : bg;
      if (c != kRgbTransparent) cvtStoreRgb(b, ox, oy, c);
    });
    return 0;
  }
  std::vector<uint32_t> palette(256);
  const int entries = extract_rgb_cmap(ge, im->cmapNumber, 256, palette.data());
  if (im->depth == 8) {
    eachPixel(b, im, x, y, flipX, flipY, transformed ? &mapping : nullptr, [&](int ox, int oy, int u, int v) {
      const uint32_t c = palette[im->pixels[int64_t(v) * im->rowBytes + u]];
      if (maskBit(im, u, v) && c != kRgbTransparent) cvtStoreRgb(b, ox, oy, c);
    });
    return 0;
  }
  // 24 bits: a full colour map is a per-channel table; any other map leaves the
  // channels as they are.
  ImgMapping own{};
  own.xScale = own.yScale = 1.0;
  digitizeExtractFactors(im->width, im->height, corners, &own);
  auto channel = [&](uint8_t v) { return entries == 256 ? uint8_t(palette[v]) : v; };
  eachPixel(b, im, x, y, flipX, flipY, identityScales(own) ? nullptr : &own, [&](int ox, int oy, int u, int v) {
    const uint8_t* p = im->pixels + int64_t(v) * im->rowBytes + 3 * int64_t(u);
    cvtStoreRgb(b, ox, oy, uint32_t(channel(p[0])) | uint32_t(channel(p[1])) << 8 | uint32_t(channel(p[2])) << 16);
  });
  return 0;
}
