// The rasteriser: a drawing walked twice (shadows first, then the things), every
// path flattened, mapped to pixels, filled and stroked through a fill map of its
// fill or line, each covered pixel copied from the map into the raster. Sizes are
// worked out in 64 bits; the pixel buffers come from the document's allocator, as
// they move into the IMAGE thing made at the end.
#include "imgraster.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cmaps.h"
#include "cvtimage.h"
#include "cvtprim.h"
#include "cvtstate.h"
#include "gedoc.h"
#include "imgglom.h"
#include "imgpath.h"
#include "imgquant.h"
#include "imgscan.h"
#include "imgtext.h"
#include "kvtext.h"
#include "sshape.h"

// --- Colours ---------------------------------------------------------------------------

namespace {

// Finds an entry leniently: a map number out of range falls back to map 0, and an index out of
// range to the nearest end of the map. Null means there are no maps or the chosen one is empty,
// and callers must handle it.
const NamedColor* cmapEntry(GE* ge, int map, int index) {
  if (!ge || !ge->cmaps || ge->cmapCount < 1) return nullptr;
  if (map < 0 || map >= ge->cmapCount) map = 0;
  const cmap& m = ge->cmaps[map];
  if (m.count < 1 || !m.entries) return nullptr;
  if (index < 0) index = 0;
  return &m.entries[std::min(index, m.count - 1)];
}

}  // namespace

uint32_t ge_rgb_from_cmap(GE* ge, int map, int index) {
  const NamedColor* e = cmapEntry(ge, map, index);
  // No colours at all (or an empty map): the first is white, the others black.
  if (!e) return index == 0 ? 0xFFFFFFu : 0u;
  return cvt_get_rgb(*e);
}

// Writes n colours, 256 when n is below 1, so out must have room for that many. Entries past the
// end of the map are white, and the return value is how many were real: a 16-colour map with n = 0
// fills 256 and returns 16.
int extract_rgb_cmap(GE* ge, int map, int n, uint32_t* out) {
  if (n < 1) n = 256;
  const NamedColor* first = cmapEntry(ge, map, 0);
  // Repeats cmapEntry's fallback to map 0, so that the count belongs to the same map as the entry
  // pointer.
  const int entries = first ? ge->cmaps[map >= 0 && map < ge->cmapCount ? map : 0].count : 0;
  const int got = std::min(n, entries);
  for (int i = 0; i < n; i++) out[i] = i < got ? cvt_get_rgb(first[i]) : 0xFFFFFFu;
  return got;
}

int cvtRGBseeThru(GE* ge, int map, int index) { return ge_rgb_from_cmap(ge, map, index) == kRgbTransparent; }

// Pattern and type both zero mean no fill. Otherwise one visible colour of the two is enough,
// since a pattern may show its foreground over a transparent background.
int is_filled(GE* ge, const thing* t) {
  if (t->attr.w[TA_FILL_PAT] == 0 && t->attr.w[TA_FILL_TYPE] == 0) return 0;
  return !cvtRGBseeThru(ge, 0, t->attr.w[TA_FILL_FG]) || !cvtRGBseeThru(ge, 0, t->attr.w[TA_FILL_BG]);
}

// An unset resolution gets the default and others are pulled into 18..2400: 0 becomes 75, 10
// becomes 18, 3000 becomes 2400. Later code divides by these values, so they must not be zero.
void cvt_validate_res(CvtState* cvt) {
  for (int32_t* r : {&cvt->xRes, &cvt->yRes}) {
    if (*r < 1) *r = 75;
    else if (*r < 18) *r = 18;
    else if (*r > 2400) *r = 2400;
  }
}

// --- The raster --------------------------------------------------------------------------

namespace {

// Allocates the pixel plane and the 1-bit mask together: on false neither is left allocated. The
// sizes go out through the pointers, so that init_bmap and cvt_expand_image can store them beside
// the planes.
bool allocPlanes(GE* ge, int32_t width, int32_t height, int32_t depth, uint8_t** data, uint8_t** mask,
                 int64_t* dataSize, int64_t* maskSize, int32_t* rowBytes, int32_t* maskRowBytes) {
  *maskRowBytes = maskRowBytesFor(width);
  *rowBytes = depth == 24 ? 3 * width : *maskRowBytes;
  *dataSize = int64_t(height) * *rowBytes;
  *maskSize = int64_t(height) * *maskRowBytes;
  *data = nullptr;
  *mask = nullptr;
  if (*dataSize <= 0 || *rowBytes <= 0 || uint64_t(*dataSize) > SIZE_MAX / 2) {
    std::fprintf(stderr, "Image size (%d x %d).\n", width, height);
    std::fprintf(stderr, "Could not allocate %lld bytes.\n", static_cast<long long>(*dataSize));
    return false;
  }
  *data = static_cast<uint8_t*>(gloc(ge, size_t(*dataSize)));
  if (!*data) {
    std::fprintf(stderr, "Image size (%d x %d).\n", width, height);
    std::fprintf(stderr, "Could not allocate %lld bytes.\n", static_cast<long long>(*dataSize));
    return false;
  }
  *mask = static_cast<uint8_t*>(gloc(ge, size_t(std::max<int64_t>(*maskSize, 1))));
  if (!*mask) {
    gfree(ge, *data);
    *data = nullptr;
    std::fprintf(stderr, "Mask size (%d x %d).\n", width, height);
    std::fprintf(stderr, "Could not allocate %lld bytes.\n", static_cast<long long>(*maskSize));
    return false;
  }
  // A 24-bit raster starts white with an empty mask. The mask therefore tells a pixel that was
  // painted white from one that was not painted.
  std::memset(*data, depth == 24 ? 0xFF : 0, size_t(*dataSize));
  std::memset(*mask, 0, size_t(std::max<int64_t>(*maskSize, 1)));
  return true;
}

// Converting a double outside the int32 range is undefined in C++, so large coordinates are pinned
// to the ends of the range first.
int32_t pixelsOf(double v) { return int32_t(std::min(std::max(v, -2147483648.0), 2147483647.0)); }

}  // namespace

// Builds the raster for the thing's extent and stores it in cvt->raster as its last step. On
// failure what was allocated is released and the status returned, so the caller has nothing to
// free.
int init_bmap(GE* ge, CvtState* cvt, thing* t, const Extent* clip) {
  auto* b = static_cast<bmap*>(std::calloc(1, sizeof(bmap)));
  if (!b) return kRasterNoMemory;
  b->originX = t->extent.left;
  b->originY = t->extent.top;
  b->xRes = cvt->xRes;
  b->yRes = cvt->yRes;
  // The pixel stores write three bytes a pixel: a monochrome output is drawn in
  // 24 bits too and reduced by whoever asked for it.
  b->depth = 24;
  const double xres = b->xRes, yres = b->yRes;
  // Widened before subtracting, since the difference of two extreme int coordinates could
  // overflow.
  const double w = double(t->extent.right) - t->extent.left, h = double(t->extent.bottom) - t->extent.top;
  {
    auto* g = t->kind == GROUP ? static_cast<GroupData*>(t->data) : nullptr;
    if (g && g->count > 0 && g->members[0] && g->members[0]->kind != IMAGE) {
      // Drawn things get about half a pixel of extra room plus one unit, which a picture on its
      // own doesn't. At resolution 75 an extent of 1000 gives (1000 + 7.92) x 0.075 + 0.5, so 76
      // pixels; the other branch gives 75.
      const double p = (1000 / xres + 0.5) * 0.5 + 1;
      b->width = pixelsOf((w + p) * xres / 1000 + 0.5);
      b->height = pixelsOf((h + p) * yres / 1000 + 0.5);
    } else {
      b->width = pixelsOf((w + 1) * xres / 1000 + 0.5);
      b->height = pixelsOf((h + 1) * yres / 1000 + 0.5);
    }
  }
  // An empty or inverted extent still yields a raster of one pixel.
  b->width = std::max(b->width, 1);
  b->height = std::max(b->height, 1);
  // A drawing's coordinates are read from outside bytes: one changed number of a
  // metafile would otherwise ask for gigabytes of raster.
  if (b->width > kRasterMaxSide || b->height > kRasterMaxSide) {
    std::fprintf(stderr, "The drawing's raster of %d x %d pixels is past the limit of %d x %d.\n", b->width, b->height,
                 kRasterMaxSide, kRasterMaxSide);
    std::free(b);
    return kRasterNoMemory;
  }
  if (!allocPlanes(ge, b->width, b->height, b->depth, &b->data, &b->mask, &b->dataSize, &b->maskSize, &b->rowBytes,
                   &b->maskRowBytes)) {
    std::free(b);
    return kRasterNoMemory;
  }
  // The raster is not in cvt yet, so free_bmap can't reach it and its parts are released by hand.
  if (int status = load_bit_patterns(ge, cvt, b)) {
    gfree(ge, b->data);
    gfree(ge, b->mask);
    std::free(b);
    return status;
  }
  cvt->imgWidth = b->width;
  cvt->imgHeight = b->height;
  const double cx = clip ? std::max<double>(clip->left, b->originX) : b->originX;
  const double cy = clip ? std::max<double>(clip->top, b->originY) : b->originY;
  b->clipX = pixelsOf(cx * xres / 1000 + 0.5);
  b->clipY = pixelsOf(cy * yres / 1000 + 0.5);
  // The clip size is the limit up to which cvt_expand_image may grow the raster. Without a clip it
  // equals the raster's size, so the raster doesn't grow.
  b->clipWidth = clip ? pixelsOf((clip->right - cx + 1) * xres / 1000 + 0.5) : b->width;
  b->clipHeight = clip ? pixelsOf((clip->bottom - cy + 1) * yres / 1000 + 0.5) : b->height;
  cvt->raster = b;
  return 0;
}

// The planes may already be null, because do_digitize_drawing moves them into the finished image.
// They go back through gfree, while the patterns and the struct came from the C heap. Calling it
// with no raster does nothing.
void free_bmap(GE* ge, CvtState* cvt) {
  bmap* b = cvt->raster;
  if (!b) return;
  if (b->data) gfree(ge, b->data);
  if (b->mask) gfree(ge, b->mask);
  for (int i = 0; i < b->patternCount; i++) std::free(b->patterns[i].bits);
  std::free(b->patterns);
  std::free(b);
  cvt->raster = nullptr;
}

// Returns 1 when (x, y) lies inside the raster, growing it if needed, and 0 when the clip size
// forbids that or memory runs out. With width 76 and clip width 80, x = 78 grows the raster to 79
// columns and x = 80 is refused. Growth replaces both planes, so pointers into them must be
// fetched again. The caller has to rule out negative coordinates.
int cvt_expand_image(GE* ge, CvtState*, bmap* b, int x, int y) {
  // The new pixels are background, as the raster's first ones were: a row grown for
  // a line's lowest pixels is no line across the picture.
  auto regrow = [&](int32_t width, int32_t height) {
    uint8_t *data, *mask;
    int64_t dataSize, maskSize;
    int32_t rowBytes, maskRowBytes;
    // The new planes exist before the old ones are freed, so a failed growth leaves the raster as
    // it was.
    if (!allocPlanes(ge, width, height, b->depth, &data, &mask, &dataSize, &maskSize, &rowBytes, &maskRowBytes))
      return false;
    // Copied row by row because a wider raster has longer rows in both planes.
    for (int r = 0; r < b->height; r++) {
      std::memcpy(data + int64_t(r) * rowBytes, b->data + int64_t(r) * b->rowBytes, size_t(b->rowBytes));
      std::memcpy(mask + int64_t(r) * maskRowBytes, b->mask + int64_t(r) * b->maskRowBytes, size_t(b->maskRowBytes));
    }
    gfree(ge, b->data);
    gfree(ge, b->mask);
    b->data = data;
    b->mask = mask;
    b->dataSize = dataSize;
    b->maskSize = maskSize;
    b->rowBytes = rowBytes;
    b->maskRowBytes = maskRowBytes;
    b->width = width;
    b->height = height;
    return true;
  };
  if (x >= b->width && (x >= b->clipWidth || !regrow(x + 1, b->height))) return 0;
  if (y >= b->height && (y >= b->clipHeight || !regrow(b->width, y + 1))) return 0;
  return 1;
}

namespace {


// The colour of raster pixel (x, y) from the fill map; false when the map leaves it
// unpainted.
bool mapColour(const gmap* m, int x, int y, uint32_t bg, uint32_t* out) {
  // The map has its own origin in raster coordinates. A pixel outside it, or a missing map, counts
  // as painted in the background colour.
  const int mx = x - (m ? m->x : 0), my = y - (m ? m->y : 0);
  if (!m || mx < 0 || my < 0 || mx >= m->width || my >= m->height) {
    *out = bg;
    return true;
  }
  // Mask bits run from the high bit down: column 10 is bit 0x20 of byte 1. The packed colour has
  // the first stored byte in its low bits, the order cvtStoreRgb unpacks.
  if (!(m->mask[int64_t(my) * m->maskRowBytes + (mx >> 3)] & (0x80 >> (mx & 7)))) return false;
  const uint8_t* p = m->data + int64_t(my) * m->rowBytes + 3 * int64_t(mx);
  *out = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
  return true;
}

}  // namespace

// Whether the dash style (none: a solid line) draws the point.
static bool dashDrawn(const void* dash, int x, int y) {
  const auto* d = static_cast<const DashStyle*>(dash);
  if (!d || d->total <= 0 || d->count <= 0) return true;
  // The dash phase comes from the pixel's own x + y, not from the distance along the line, so no
  // state is carried between points or segments. With lengths 4 and 2, total 6, the point (3, 2)
  // has phase 5; taking off the 4 leaves 1 inside the second length, a gap.
  int p = (x + y) % d->total;
  bool drawn = true;
  for (int i = 0; p >= d->lengths[i % d->count]; i++) {
    p -= d->lengths[i % d->count];
    drawn = !drawn;
  }
  return drawn;
}

// Writes one colour and marks the pixel as painted in the mask. The point must lie inside the
// raster, which transfer_pixel sees to. The part clip includes its edges on all four sides.
void cvtStoreRgb(bmap* b, int x, int y, uint32_t rgb) {
  if (b->partClipped && (x < b->partClip[0] || y < b->partClip[1] || x > b->partClip[2] || y > b->partClip[3]))
    return;
  uint8_t* p = b->data + int64_t(y) * b->rowBytes + 3 * int64_t(x);
  p[0] = uint8_t(rgb);
  p[1] = uint8_t(rgb >> 8);
  p[2] = uint8_t(rgb >> 16);
  b->mask[int64_t(y) * b->maskRowBytes + (x >> 3)] |= uint8_t(0x80 >> (x & 7));
}

// The point callback given to dline for both fills and strokes. The colour comes from
// cvt->fillMap, so the map must be built first; the unnamed foreground argument plays no part, and
// bg serves where the map doesn't reach. A point with a negative coordinate is dropped even if its
// brush would overlap the raster.
void transfer_pixel(GE* ge, CvtState* cvt, int x, int y, int width, int, void* dash, uint32_t, uint32_t bg) {
  bmap* b = cvt->raster;
  if (!b || x < 0 || y < 0 || b->depth != 24) return;
  // The raster grows for the centre of the brush alone; the rest of the brush is cut at the
  // raster's edge below. Growing must precede the painting, which uses the current size and
  // planes.
  if (!cvt_expand_image(ge, cvt, b, x, y)) return;
  if (!dashDrawn(dash, x, y)) return;
  const gmap* m = cvt->fillMap;
  if (width <= 1) {
    uint32_t c;
    if (mapColour(m, x, y, bg, &c)) cvtStoreRgb(b, x, y, c);
    return;
  }
  // A square brush around the point. Width 5 at x = 10 covers 8..12; an even width has its extra
  // pixel on the low side, so width 4 covers 8..11.
  const int x0 = x - width / 2, y0 = y - width / 2;
  for (int yy = std::max(y0, 0); yy < y0 + width && yy < b->height; yy++)
    for (int xx = std::max(x0, 0); xx < x0 + width && xx < b->width; xx++) {
      uint32_t c;
      if (mapColour(m, xx, yy, bg, &c)) cvtStoreRgb(b, xx, yy, c);
    }
}

// --- Filling and stroking -----------------------------------------------------------------

namespace {

// The pixels transfer_pixel can paint: the raster, as far as it may grow.
ImgReach rasterReach(const bmap* b) {
  // Inclusive corners: a width of 76 with a clip width of 80 reaches to column 79.
  return {0, 0, int64_t(std::max(b->width, b->clipWidth)) - 1, int64_t(std::max(b->height, b->clipHeight)) - 1};
}

// Paints one span of a filled polygon as a line of width 1 without dashes, so fills and strokes
// share transfer_pixel and its clipping.
void fillSpan(GE* ge, CvtState* cvt, void*, int x0, int y0, int x1, int y1) {
  if (!cvt->fillMap || !cvt->raster) return;
  const ImgReach reach = rasterReach(cvt->raster);
  dline(ge, cvt, x0, y0, x1, y1, 1, 0, nullptr, 0, 0, transfer_pixel, &reach);
}

// The drawn points of a line whose brush covers the whole raster from any of them:
// only those that reach furthest, each of which paints all of it.
struct CoveringPoints {
  bool any = false;
  // The at fields hold the other coordinate of the extreme point: atMinX is the y of the leftmost
  // point, atMinY the x of the topmost.
  int minX = 0, minY = 0, maxX = 0, maxY = 0, atMinX = 0, atMaxX = 0, atMinY = 0, atMaxY = 0;
};
// The dline callback has no argument for private data, so the collector is reached through this
// pointer. It is set just while cvt_stroke_poly walks a covering line and must not be null when
// noteCoveringPoint runs.
CoveringPoints* covering = nullptr;

// Stands in for transfer_pixel without painting. The dash test is the same, so a point in a gap is
// not counted and a line whose points all fall in gaps paints nothing.
void noteCoveringPoint(GE*, CvtState*, int x, int y, int, int, void* dash, uint32_t, uint32_t) {
  if (!dashDrawn(dash, x, y)) return;
  CoveringPoints& c = *covering;
  if (!c.any || x < c.minX) c.minX = x, c.atMinX = y;
  if (!c.any || x > c.maxX) c.maxX = x, c.atMaxX = y;
  if (!c.any || y < c.minY) c.minY = y, c.atMinY = x;
  if (!c.any || y > c.maxY) c.maxY = y, c.atMaxY = x;
  c.any = true;
}

// The colour names in a FillPattern are heap strings of its own. Setting them to null makes a
// second call harmless.
void freeColours(FillPattern& fp) {
  for (NamedColor* c : {&fp.fill.foreColor, &fp.fill.backColor, &fp.line.foreColor, &fp.line.backColor,
                        &fp.shadowColor}) {
    std::free(c->name);
    c->name = nullptr;
  }
}

}  // namespace

// Fills the closed polygons through a map made from the thing's fill. Things of kind LINE are left
// out whatever their attributes say. The fill map lives for this one call, and the cleanup runs
// whether or not it could be created.
void cvt_fill_poly(GE* ge, CvtState* cvt, thing* t, int n, const int* counts, Point* const* lists) {
  if (t->kind == LINE || !is_filled(ge, t)) return;
  FillPattern fp;
  gsetPathAttrFromAttr(ge, &t->attr, &fp);
  if (create_gmap(ge, cvt, &fp, n, counts, lists, 0) && cvt->fillMap)
    pgon_fill(ge, cvt, nullptr, n, counts, lists, fillSpan, cvt->raster ? cvt->raster->height : -1);
  destroy_fillmap(ge, cvt);
  freeColours(fp);
}

void cvt_stroke_poly(GE* ge, CvtState* cvt, thing* t, int n, const int* counts, Point* const* lists) {
  int w = t->attr.w[TA_THICKNESS];
  if (w < 1 || !cvt->raster) return;
  // A thickness of 1 stays one pixel at every resolution; others are scaled and kept to at least
  // one. At 300, a thickness of 40 gives 12 pixels; at 75, a thickness of 5 rounds to 0 and is
  // raised to 1.
  if (w != 1) w = std::max(1, int(w * double(cvt->raster->xRes) / 1000 + 0.5));
  DashStyle* dash = nullptr;
  const int style = t->attr.w[TA_STYLE];
  // A style that is unset or outside the loaded table leaves dash null, which draws a solid line.
  if (taIsSet(t->attr, TA_STYLE) && style >= 0 && style < cvt->raster->lineStyleCount)
    dash = &cvt->raster->lineStyles[style];
  const uint32_t fg = ge_rgb_from_cmap(ge, 0, t->attr.w[TA_LINE_FG]), bg = ge_rgb_from_cmap(ge, 0, t->attr.w[TA_LINE_BG]);
  FillPattern fp;
  gsetPathAttrFromAttr(ge, &t->attr, &fp);
  // create_gmap is used for strokes as it is for fills, so the line's colours and pattern are put
  // in the fill's place. The flag follows below: bit 4 is copied onto bit 2, so 4 becomes 6 and 2
  // becomes 0.
  std::swap(fp.fill, fp.line);
  fp.fillFlags2 = uint8_t((fp.fillFlags2 & ~2) | ((fp.fillFlags2 & 4) ? 2 : 0));
  const ImgReach reach = rasterReach(cvt->raster);
  // A brush more than twice as wide as the raster covers all of it from any point
  // of the raster: a wider one shows no more, and each point of the line would
  // paint the whole raster again. Such a line paints it from the points that reach
  // furthest (the raster may grow to them) and is done.
  const int64_t whole = 2 * std::max(reach.x1, reach.y1) + 4;
  // For a raster of 800 x 600 the limit is 2 x 799 + 4 = 1602. A brush that wide reaches 801
  // pixels to each low side and 800 to the high one, so it spans the raster even from a corner.
  const bool covers = w >= whole;
  if (covers) w = int(whole);
  if (create_gmap(ge, cvt, &fp, n, counts, lists, w) && cvt->fillMap) {
    CoveringPoints points;
    covering = &points;
    for (int i = 0; i < n; i++)
      for (int j = 1; j < counts[i]; j++)
        dline(ge, cvt, lists[i][j - 1].x, lists[i][j - 1].y, lists[i][j].x, lists[i][j].y, w, 0, dash, fg, bg,
              covers ? noteCoveringPoint : transfer_pixel, &reach);
    // points is a local, so the pointer to it is cleared before leaving the block.
    covering = nullptr;
    if (points.any) {
      // The raster grows to the points first; one brush then paints all of it.
      for (auto [x, y] : {std::pair{points.maxX, points.atMaxX}, {points.atMinY, points.minY},
                          {points.atMaxY, points.maxY}})
        cvt_expand_image(ge, cvt, cvt->raster, x, y);
      // The dash is null because noteCoveringPoint has already tested it; testing again is not
      // needed for a single covering brush.
      transfer_pixel(ge, cvt, points.minX, points.atMinX, w, 0, nullptr, fg, bg);
    }
  }
  destroy_fillmap(ge, cvt);
  freeColours(fp);
}

// --- The walk -----------------------------------------------------------------------------

namespace {

path copyPath(const path& p) {
  // The copy is on the C heap, so that paths from the document and paths built here can be
  // released alike with std::free, whatever allocator the source used.
  path c{p.npts, p.nctl, nullptr, nullptr};
  if (p.npts > 0 && p.pts) {
    c.pts = static_cast<Point*>(std::malloc(sizeof(Point) * size_t(p.npts)));
    if (c.pts) std::memcpy(c.pts, p.pts, sizeof(Point) * size_t(p.npts));
  }
  if (p.nctl > 0 && p.ctl) {
    c.ctl = static_cast<Point*>(std::malloc(sizeof(Point) * size_t(p.nctl)));
    if (c.ctl) std::memcpy(c.ctl, p.ctl, sizeof(Point) * size_t(p.nctl));
  }
  // If an array can't be copied both counts drop to 0, so the path draws nothing. The pointers are
  // kept, so freeCopies still releases the half that succeeded.
  if ((p.npts > 0 && p.pts && !c.pts) || (p.nctl > 0 && p.ctl && !c.ctl)) c.npts = c.nctl = 0;
  if (!c.ctl) c.nctl = 0;
  return c;
}

void freeCopies(std::vector<path>& paths) {
  for (path& p : paths) {
    std::free(p.pts);
    std::free(p.ctl);
  }
  paths.clear();
}

// Segment-pair form: with controls and fewer points, every interior point doubled.
path adjustPath(const path& p) {
  // Paths without controls, or with at least as many points as controls, are copied as they are.
  // Otherwise points A B C D become A B B C C D, so that each segment has its own start and end: 4
  // points turn into 6, within the 2 x npts allocated.
  if (p.nctl == 0 || p.npts >= p.nctl || p.npts < 2) return copyPath(p);
  path c{0, p.nctl, static_cast<Point*>(std::malloc(sizeof(Point) * size_t(2 * p.npts))), nullptr};
  if (!c.pts) return path{};
  c.pts[c.npts++] = p.pts[0];
  for (int i = 1; i < p.npts - 1; i++) {
    c.pts[c.npts++] = p.pts[i];
    c.pts[c.npts++] = p.pts[i];
  }
  c.pts[c.npts++] = p.pts[p.npts - 1];
  c.ctl = static_cast<Point*>(std::malloc(sizeof(Point) * size_t(p.nctl)));
  if (!c.ctl) {
    std::free(c.pts);
    return path{};
  }
  std::memcpy(c.ctl, p.ctl, sizeof(Point) * size_t(p.nctl));
  // Surplus controls are dropped so that none is left without a matching point.
  c.nctl = std::min(c.nctl, c.npts);
  return c;
}

// With fewer than two sub-paths the outline comes from extractPath, whose arrays belong to the
// document's allocator and are given back once copied. Several sub-paths are copied from the thing
// itself. The caller owns the result and releases it with freeCopies.
std::vector<path> getPathFromThing(GE* ge, thing* t) {
  std::vector<path> out;
  if (t->npaths < 2) {
    path p{};
    if (extractPath(ge, t, &p) == 1) {
      out.push_back(copyPath(p));
      if (p.pts) gfree(ge, p.pts);
      if (p.ctl) gfree(ge, p.ctl);
    }
    return out;
  }
  for (int i = 0; i < t->npaths; i++) out.push_back(copyPath(t->paths[i]));
  return out;
}

// Drawing units are scaled by res / 1000 and rounded, so a distance of 1000 from the origin at
// resolution 75 lands on pixel 75.
int32_t toPixel(double v, double origin, double res) { return pixelsOf((v - origin) * res / 1000 + 0.5); }

// Takes a set of sub-paths through the whole chain: segment pairs, flattening, pixels, fill,
// stroke. The paths passed in are not changed, so the same set can be drawn again at another
// offset, as shadows do. dx and dy are in drawing units and are added before scaling.
void cvt_digitize_path(GE* ge, CvtState* cvt, thing* t, std::vector<path>& paths, int dx, int dy) {
  const bmap* b = cvt->raster;
  const int n = int(paths.size());
  if (n == 0 || !b) return;
  std::vector<path> pairs;
  for (const path& p : paths) pairs.push_back(adjustPath(p));
  std::vector<int> counts(static_cast<size_t>(n)), fillCounts(static_cast<size_t>(n));
  std::vector<Point*> lists(static_cast<size_t>(n));
  convertPols(n, pairs.data(), counts.data(), lists.data());
  freeCopies(pairs);
  for (int i = 0; i < n; i++) {
    Point* l = lists[size_t(i)];
    int c = counts[size_t(i)];
    for (int j = 0; j < c; j++)
      l[j] = Point{toPixel(double(l[j].x) + dx, b->originX, b->xRes), toPixel(double(l[j].y) + dy, b->originY, b->yRes)};
    fillCounts[size_t(i)] = c;
    // A fill needs a closed outline, a stroke must not gain a segment. The closing point is
    // therefore appended to the list but counted in fillCounts alone. If the list can't grow it is
    // filled as it stands.
    if (c > 0 && (l[0].x != l[c - 1].x || l[0].y != l[c - 1].y)) {
      auto* grown = static_cast<Point*>(std::realloc(l, sizeof(Point) * size_t(c + 1)));
      if (grown) {
        lists[size_t(i)] = l = grown;
        l[c] = l[0];
        fillCounts[size_t(i)] = c + 1;
      }
    }
  }
  // The fill comes first, so that the half of the stroke lying inside the outline stays visible.
  cvt_fill_poly(ge, cvt, t, n, fillCounts.data(), lists.data());
  cvt_stroke_poly(ge, cvt, t, n, counts.data(), lists.data());
  kvFreePolylinePoints(lists.data(), n);
}


// --- Line ends and vertex markers --------------------------------------------------

constexpr int kMarkerShapes = 13;
constexpr int8_t di_markerShape[kMarkerShapes][25][2] = {
    {{-3, -3}, {3, -3}, {3, 3}, {-3, 3}, {-3, -3}},
    {{-1, -3}, {1, -3}, {1, -1}, {3, -1}, {3, 1}, {1, 1}, {1, 3}, {-1, 3}, {-1, 1}, {-3, 1}, {-3, -1}, {-1, -1}, {-1, -3}},
    {{0, -4}, {3, 4}, {-4, -1}, {4, -1}, {-3, 4}, {0, -4}},
    {{1, -3}, {3, -1}, {3, 1}, {1, 3}, {-1, 3}, {-3, 1}, {-3, -1}, {-1, -3}, {1, -3}},
    {{-3, -2}, {-2, -3}, {0, -1}, {2, -3}, {3, -2}, {1, 0}, {3, 2}, {2, 3}, {0, 1}, {-2, 3}, {-3, 2}, {-1, 0}, {-3, -2}},
    {{-3, 0}, {0, -3}, {3, 0}, {0, 3}, {-3, 0}},
    {{-3, 3}, {3, 3}, {0, -3}, {-3, 3}},
    {{-4, -1}, {0, 2}, {3, -4}, {-1, 0}, {-4, -1}},
    {{-3, -3}, {3, -3}, {0, 3}, {-3, -3}},
    {{-4, -4}, {-1, -2}, {0, -4}, {1, -2}, {4, -4}, {2, -1}, {4, 0}, {2, 1}, {4, 4}, {1, 2}, {0, 4}, {-1, 2}, {-4, 4},
     {-2, 1}, {-4, 0}, {-2, -1}, {-4, -4}},
    {{-4, -2}, {-3, -4}, {-1, -2}, {-1, -4}, {1, -4}, {1, -2}, {3, -4}, {4, -2}, {2, -1}, {4, -1}, {4, 1}, {2, 1}, {4, 2},
     {3, 4}, {1, 2}, {1, 4}, {-1, 4}, {-1, 2}, {-3, 4}, {-4, 2}, {-2, 1}, {-4, 1}, {-4, -1}, {-2, -1}, {-4, -2}},
    {{-3, -1}, {-2, -2}, {-1, -1}, {-1, -3}, {1, -3}, {1, -1}, {2, -2}, {3, -1}, {1, 0}, {3, 1}, {2, 2}, {1, 1}, {1, 3},
     {-1, 3}, {-1, 1}, {-2, 2}, {-3, 1}, {-1, 0}, {-3, -1}},
    {{-1, -1}, {-1, -2}, {-2, -3}, {2, -3}, {1, -2}, {1, -1}, {2, -1}, {3, -2}, {3, 2}, {2, 1}, {1, 1}, {1, 2}, {2, 3},
     {-2, 3}, {-1, 2}, {-1, 1}, {-2, 1}, {-3, 2}, {-3, -2}, {-2, -1}, {-1, -1}},
};
// The number of points used in each row of the shape table, the repeated first point included.
// Rows are padded with zeros to 25 pairs, so a wrong length would draw stray lines to the centre.
constexpr int di_markerLength[kMarkerShapes] = {5, 13, 6, 9, 13, 5, 4, 5, 4, 17, 25, 19, 21};

}  // namespace

// Appends a point to a path whose array is on the C heap. If memory runs out the point is dropped
// and the path keeps its earlier ones.
void addPointToPath(GE*, int x, int y, path* p) {
  auto* grown = static_cast<Point*>(std::realloc(p->pts, sizeof(Point) * size_t(p->npts + 1)));
  if (!grown) return;
  p->pts = grown;
  p->pts[p->npts++] = Point{x, y};
}

// The factors for the offsets in the marker table, one each for x and y, growing with the line
// width in pixels: width 3 gives 20 and 25. The added 2 keeps markers visible on the thinnest
// lines.
void markerSize(int width, int* sx, int* sy) {
  width = std::max(width, 0);
  *sx = (width + 2) * 4;
  *sy = (width + 2) * 5;
}

// Finds where an end shape sits and points, and shortens the path by pull so that the line stops
// inside the shape. d is 1 for the path's start and -1 for its end. info receives the tip before
// shortening, the vector from a reference point to it, and that vector's length. It returns 0,
// leaving the path alone, when no point is far enough away to give a direction.
int digitizeCalcArrow(path* p, int d, int info[5], int pull) {
  if (!p || p->npts < 1) return 0;
  const int tipAt = d == 1 ? 0 : p->npts - 1;
  const Point tip = p->pts[tipAt];
  auto dist2 = [&](Point q) { return double(tip.x - q.x) * (tip.x - q.x) + double(tip.y - q.y) * (tip.y - q.y); };
  bool fromControl = p->nctl > 0 && p->ctl;
  int step = 1, remaining = p->npts;
  Point q = fromControl ? p->ctl[d == 1 ? 0 : p->nctl - 1] : (p->npts > 1 ? p->pts[tipAt + d] : tip);
  bool beyond = false;
  // A reference within a squared distance of 1000, about 31 units, is too close for a steady
  // direction. The control point is tried first, then the neighbouring path points one after
  // another.
  while (dist2(q) <= 1000) {
    if (fromControl) {
      fromControl = false;
      if (p->npts < 2) return 0;
      q = p->pts[tipAt + d];
      continue;
    }
    // Counts the points left, which keeps the index inside the path: with 3 points, two neighbours
    // can be tried before it gives up.
    if (--remaining < 2) return 0;
    beyond = true;
    ++step;
    q = p->pts[tipAt + d * step];
  }
  info[0] = tip.x;
  info[1] = tip.y;
  info[2] = tip.x - q.x;
  info[3] = tip.y - q.y;
  info[4] = int(std::sqrt(dist2(q)));
  int vx = info[2], vy = info[3], length = info[4];
  // When the reference lies beyond the neighbour, the arrow points along the longer vector but the
  // tip is pulled back along its own segment, so that this segment keeps its line.
  if (beyond) {
    const Point adj = p->pts[tipAt + d];
    vx = tip.x - adj.x;
    vy = tip.y - adj.y;
    length = int(std::sqrt(double(vx) * vx + double(vy) * vy));
  }
  // Coinciding points have no direction, and dividing by their length must be avoided. With the
  // tip at 0, the neighbour at 1000 and a pull of 120, the tip moves to 120. The 64-bit product
  // can't overflow.
  if (length != 0)
    p->pts[tipAt] = Point{int(tip.x - int64_t(vx) * pull / length), int(tip.y - int64_t(vy) * pull / length)};
  return 1;
}

void digitizeCalcArrowPoints(GE* ge, const int info[5], int size, int shape, path* out) {
  const int length = info[4] == 0 ? 1 : info[4];
  // (ux, uy) is the arrow's direction scaled to size, so t is the tip and b the middle of the
  // base. The shapes below are built from these and so turn with the line.
  const int ux = int(int64_t(size) * info[2] / length), uy = int(int64_t(size) * info[3] / length);
  const Point t{info[0], info[1]}, b{t.x - ux, t.y - uy};
  auto add = [&](Point p) { addPointToPath(ge, p.x, p.y, out); };
  auto plus = [](Point p, int dx, int dy) { return Point{p.x + dx, p.y + dy}; };
  if (shape <= 9) {
    const double k = (shape == 1 || shape == 3 || shape == 6 || shape == 7) ? 0.3125 : 0.25;
    const int a = int(k * ux), c = int(k * uy);
    // (nx, ny) is the direction turned by a right angle and gives half the base width; (mx, my) is
    // a notch from the base towards the tip. For size 400 pointing right, shape 0 has its base
    // corners 100 to either side, and shape 1 has them 125 away with a notch of 93.
    const int nx = -c, ny = a;
    const int mx = int(std::floor(3.0 * a / 4)), my = int(std::floor(3.0 * c / 4));
    switch (shape) {
      case 0:
      case 2:
        for (Point p : {plus(b, nx, ny), t, plus(b, -nx, -ny), plus(b, nx, ny)}) add(p);
        break;
      case 1:
      case 3:
        for (Point p : {plus(b, nx, ny), t, plus(b, -nx, -ny), plus(b, mx, my), plus(b, nx, ny)}) add(p);
        break;
      case 4:
      case 5:
        for (Point p : {plus(b, nx, ny), t, plus(t, nx, ny), plus(t, -nx, -ny), t, plus(b, -nx, -ny), plus(b, nx, ny)})
          add(p);
        break;
      case 6:
      case 7:
        for (Point p : {plus(b, nx, ny), t, plus(t, nx, ny), plus(t, -nx, -ny), t, plus(b, -nx, -ny), plus(b, mx, my),
                        plus(b, nx, ny)})
          add(p);
        break;
      default: {
        const Point q1 = plus(b, nx + mx, ny + my), q3 = plus(b, -nx + mx, -ny + my);
        for (Point p : {b, q1, plus(q1, ux, uy), t, plus(q3, ux, uy), q3, b}) add(p);
      }
    }
    return;
  }
  // The remaining shapes are closed octagons over the front half of the length. For size 400
  // pointing right, the octagon is 200 wide and 200 high and ends at the tip, which is why
  // cvt_path_ends pulls the line back by just half for these.
  const int hx = ux / 2, hy = uy / 2;
  const Point c = plus(b, hx, hy), e = plus(c, hx, hy);
  const int q = hx / 4, r = hy / 4;
  for (Point p : {plus(c, r, -q), plus(c, q + hy / 2, r - hx / 2), plus(c, 3 * hx / 4 + hy / 2, 3 * hy / 4 - hx / 2),
                  plus(e, r, -q), plus(e, -r, q), plus(c, 3 * hx / 4 - hy / 2, 3 * hy / 4 + hx / 2),
                  plus(c, q - hy / 2, r + hx / 2), plus(c, -r, q), plus(c, r, -q)})
    add(p);
}

namespace {

// The line width in pixels for the size of ends and markers.
int endPixels(const thing* t, int xres) {
  // Widths below 2 are taken as pixels already, as cvt_stroke_poly does with 1. Unlike there, a
  // scaled width may come out as 0 here.
  const int w = t->attr.w[TA_THICKNESS];
  if (w < 2) return std::max(w, 0);
  return std::max(0, int(0.5 + w * double(xres) / 1000));
}

// The drawn things of a path's ends and markers: shallow copies of the thing with
// their own attributes and paths.
struct Extras {
  // ends[i].paths points at endPaths[i] of the same object, so an Extras must stay where it was
  // made and be passed by reference. The destructor frees the points; these paths have no
  // controls.
  thing ends[2]{};
  bool haveEnd[2] = {false, false};
  path endPaths[2]{};
  thing markers{};
  std::vector<path> markerPaths;
  ~Extras() {
    for (path& p : endPaths) std::free(p.pts);
    for (path& p : markerPaths) std::free(p.pts);
  }
};

// Must run before the path is drawn, since it shortens the path under each arrow. Rectangles are
// passed over. Each head becomes a polyline thing that borrows the original's attributes and owns
// its outline through Extras.
void cvt_path_ends(GE* ge, CvtState* cvt, thing* t, path* p, Extras& x) {
  if (t->kind == RECTANGLE) return;
  const int styles[2] = {taIsSet(t->attr, TA_L_ARROW) ? t->attr.w[TA_L_ARROW] : 0,
                         taIsSet(t->attr, TA_R_ARROW) ? t->attr.w[TA_R_ARROW] : 0};
  const int xres = cvt->raster->xRes;
  // Three line widths, worked out in pixels and turned back into drawing units: 4 pixels at
  // resolution 75 give 12 pixels, or 160 units. The head drawn is 180 units longer, so a thin line
  // still gets a visible one.
  const int size = int(0.5 + 1000.0 * (3 * endPixels(t, xres)) / xres);
  for (int e = 0; e < 2; e++) {
    const int style = styles[e];
    if (style == 0) continue;
    int info[5];
    if (!digitizeCalcArrow(p, e == 0 ? 1 : -1, info, style > 9 ? size / 2 : size)) continue;
    if (style < 1 || style > 12) continue;
    thing& h = x.ends[e];
    h = *t;
    h.kind = POLYLINE;
    h.data = nullptr;
    h.clip = nullptr;
    int32_t* w = h.attr.w;
    // The copy inherits the thing's ends, marker and dashes, and has to lose them so that the head
    // is a plain solid outline.
    w[TA_L_ARROW] = w[TA_R_ARROW] = w[TA_MARKER] = w[TA_STYLE] = 0;
    w[TA_LINE_TYPE] = 5;
    w[TA_LINE_PAT] = 1000;
    // A head belongs to the line, so it is filled in the line's colours and not in the thing's
    // fill.
    w[TA_FILL_FG] = t->attr.w[TA_LINE_FG];
    w[TA_FILL_BG] = t->attr.w[TA_LINE_BG];
    w[TA_FILL_TYPE] = 0;
    const bool filled = style == 1 || style == 2 || style == 6 || style == 8 || style == 10 || style == 12;
    w[TA_FILL_PAT] = filled ? 5 : 1;
    digitizeCalcArrowPoints(ge, info, size + 180, style - 1, &x.endPaths[e]);
    h.paths = &x.endPaths[e];
    h.npaths = 1;
    x.haveEnd[e] = true;
  }
}

void cvt_path_joins(GE*, CvtState* cvt, thing* t, const path* p, Extras& x) {
  const int style = t->attr.w[TA_MARKER];
  if (!taIsSet(t->attr, TA_MARKER) || style == 0 || style >= 14 || style < -13) return;
  // Styles 1..13 and -1..-13 both select table rows 0..12: 3 and -3 each give row 2.
  const int shape = style < 0 ? -style - 1 : style - 1;
  int sx, sy;
  markerSize(endPixels(t, cvt->raster->xRes), &sx, &sy);
  thing& m = x.markers;
  m = *t;
  m.kind = POLYLINE;
  m.data = nullptr;
  m.clip = nullptr;
  int32_t* w = m.attr.w;
  // The outline of a marker takes the thing's fill colours, the reverse of what the line ends do.
  w[TA_LINE_FG] = t->attr.w[TA_FILL_FG];
  w[TA_LINE_BG] = t->attr.w[TA_FILL_BG];
  w[TA_FILL_TYPE] = 0;
  w[TA_FILL_PAT] = 1;
  w[TA_STYLE] = 0;
  w[TA_LINE_TYPE] = 5;
  w[TA_LINE_PAT] = 1000;
  w[TA_L_ARROW] = w[TA_R_ARROW] = w[TA_MARKER] = 0;
  // One pixel in drawing units, chosen so that scaling it back gives 1: at resolution 75 it is 13,
  // and 13 x 0.075 + 0.5 rounds down to 1.
  w[TA_THICKNESS] = int(1000.0 / cvt->raster->xRes + 0.5);
  // A vertex that carries an arrow gets no marker. At the end the loop stops one point early; at
  // the start an empty path is stored, which drawWithExtras skips.
  const int count = p->npts - (t->attr.w[TA_R_ARROW] != 0 ? 1 : 0);
  const int first = t->attr.w[TA_L_ARROW] != 0 ? 1 : 0;
  for (int i = 0; i < count; i++) {
    path v{};
    if (i >= first)
      for (int k = 0; k < di_markerLength[shape]; k++)
        addPointToPath(nullptr, sx * di_markerShape[shape][k][0] + p->pts[i].x,
                       sy * di_markerShape[shape][k][1] + p->pts[i].y, &v);
    x.markerPaths.push_back(v);
  }
}

// The thing's colours while its shadow is drawn, and their undoing.
struct ShadowColours {
  ThingAttr saved;
  void set(GE* ge, thing* t, int colour) {
    // A transparent shadow colour replaces the foregrounds but not the backgrounds, so the parts
    // painted in the background colour still show.
    const bool clear = cvtRGBseeThru(ge, 0, colour);
    t->attr.w[TA_FILL_FG] = colour;
    if (!clear) t->attr.w[TA_FILL_BG] = colour;
    t->attr.w[TA_LINE_FG] = colour;
    if (!clear) t->attr.w[TA_LINE_BG] = colour;
  }
  void washout(GE* ge, thing* t, int colour) {
    NamedColor w{};
    grWashoutColor(ge, 0, colour, &w);
    // Starts as the shadow's own colour, so that index is defined even if grGetTempColor leaves it
    // alone.
    int index = colour;
    grGetTempColor(ge, w.cyan, w.magenta, w.yellow, w.black, 0, 0, &index);
    std::free(w.name);
    for (int word : {TA_FILL_FG, TA_FILL_BG, TA_LINE_FG, TA_LINE_BG}) t->attr.w[word] = index;
  }
};

// The path, then its end shapes and markers, at an offset; while a shadow is drawn
// the extras take the shadow's colours too.
void drawWithExtras(GE* ge, CvtState* cvt, thing* t, std::vector<path>& paths, Extras& x, int dx, int dy,
                    bool shadow) {
  // The line goes first, so that the heads and markers cover its ends and corners.
  cvt_digitize_path(ge, cvt, t, paths, dx, dy);
  auto draw = [&](thing& e, path* ps, int n) {
    // The extras are drawn once for a shadow and again for the thing itself, so their own colours
    // must be back in place before the next call.
    const ThingAttr saved = e.attr;
    if (shadow)
      for (int word : {TA_FILL_FG, TA_FILL_BG, TA_LINE_FG, TA_LINE_BG}) e.attr.w[word] = t->attr.w[word];
    // A shallow vector of the extras' paths: the points still belong to Extras and must not go
    // through freeCopies.
    std::vector<path> own(ps, ps + n);
    cvt_digitize_path(ge, cvt, &e, own, dx, dy);
    e.attr = saved;
  };
  for (int i = 0; i < 2; i++)
    if (x.haveEnd[i]) draw(x.ends[i], &x.endPaths[i], 1);
  for (path& m : x.markerPaths)
    if (m.npts > 0) draw(x.markers, &m, 1);
}

// Draws the shadow by recolouring the thing itself and shifting the ordinary drawing. The
// attributes are saved first and put back at the end, so there must be no early return in between.
void drawShadow(GE* ge, CvtState* cvt, thing* t, std::vector<path>& paths, Extras& x, bool local, int emboss) {
  ShadowColours s{t->attr};
  const int colour = t->attr.w[TA_SHADOW_COLOR];
  s.set(ge, t, colour);
  if (local) {
    t->attr.w[TA_FILL_TYPE] = 5;
    t->attr.w[TA_FILL_PAT] = 1000;
    t->attr.w[TA_LINE_TYPE] = 5;
    t->attr.w[TA_LINE_PAT] = 1000;
  }
  const int dx = t->attr.w[TA_SHADOW_X], dy = t->attr.w[TA_SHADOW_Y];
  drawWithExtras(ge, cvt, t, paths, x, dx, dy, true);
  // An embossed thing gets a second copy on the opposite side in a washed-out colour: offsets 30,
  // 40 are followed by -30, -40.
  if (tEmbossed(ge, t, emboss)) {
    s.washout(ge, t, colour);
    drawWithExtras(ge, cvt, t, paths, x, -dx, -dy, true);
  }
  t->attr = s.saved;
}

// Pass 1 draws the back shadow and nothing else; pass 0 draws the local shadow, if there is one,
// and then the thing over it. Ends and markers are worked out once from the first sub-path, so
// that shadow and thing share the same shortened line.
int do_digitize_path(GE* ge, CvtState* cvt, thing* t, std::vector<path>& paths, int pass) {
  Extras x;
  if (!paths.empty() && cvt->raster) {
    cvt_path_ends(ge, cvt, t, &paths[0], x);
    cvt_path_joins(ge, cvt, t, &paths[0], x);
  }
  if (pass == 1) {
    drawShadow(ge, cvt, t, paths, x, false, 1);
    return 0;
  }
  if (tLocalShadowed(ge, t)) drawShadow(ge, cvt, t, paths, x, true, 2);
  drawWithExtras(ge, cvt, t, paths, x, 0, 0, false);
  return 0;
}

// outline, when given, stands for the thing's own paths (count sub-paths).
int digitizePathPart(GE* ge, CvtState* cvt, thing* t, int pass, const path* outline = nullptr, int count = 1) {
  bmap* b = cvt->raster;
  const int32_t clip[4] = {b->clipX, b->clipY, b->clipWidth, b->clipHeight};
  int status = 0;
  // In pass 1 a thing without a back shadow is skipped before its outline is extracted.
  if (pass == 0 || tBackShadowed(ge, t)) {
    std::vector<path> paths;
    if (outline)
      for (int i = 0; i < count; i++) paths.push_back(copyPath(outline[i]));
    else
      paths = getPathFromThing(ge, t);
    status = do_digitize_path(ge, cvt, t, paths, pass);
    freeCopies(paths);
  }
  b->clipX = clip[0];
  b->clipY = clip[1];
  b->clipWidth = clip[2];
  b->clipHeight = clip[3];
  return status;
}

// A rectangle, ellipse or regular polygon by the outline the window draws, then its
// child text where the window places it. The text goes with the shape, not with the
// shape's back shadow.
int digitizeShapePart(GE* ge, CvtState* cvt, thing* t, int pass) {
  ShapePath* shape = getShapeOutline(ge, t);
  // digitizePathPart works on copies, so the outline can be released right after it. A shape
  // without an outline is no error and still gets its text.
  const int status = shape && shape->npaths > 0 ? digitizePathPart(ge, cvt, t, pass, shape->paths, shape->npaths) : 0;
  freeShapePath(ge, shape);
  if (status) return status;
  thing* text = pass == 0 ? placeShapeText(ge, t) : nullptr;
  return text ? digitizeTextboxPart(ge, text, cvt, text->extent, pass) : 0;
}

// Members are drawn in list order, so later ones cover earlier ones. The first non-zero status
// ends the walk and is handed up through nested groups.
int digitizeGroup(GE* ge, CvtState* cvt, thing* t, int pass) {
  if (t->kind != GROUP) return digitizePart(ge, cvt, t, pass);
  auto* g = static_cast<GroupData*>(t->data);
  for (int i = 0; g && i < g->count; i++)
    if (int status = digitizePart(ge, cvt, g->members[i], pass)) return status;
  return 0;
}

}  // namespace

// Draws a framed picture. Pass 1 handles the back shadow; pass 0 puts down the local shadow, then
// the picture, then the frame on top. A null frame means the thing's own outline, and a null
// picture leaves just shadow and frame.
int digitizeFramedPart(GE* ge, CvtState* cvt, thing* t, int pass, const path* frame,
                       int (*picture)(GE* ge, thing* t, CvtState* cvt)) {
  if (pass == 1) {
    if (tBackShadowed(ge, t)) digitizePathPart(ge, cvt, t, 1, frame);
    return 0;
  }
  if (tLocalShadowed(ge, t)) {
    // The local shadow is drawn through digitizePathPart's pass 1, which skips things that are not
    // back-shadowed, so the shadow type is switched from 2 to 1 or from 4 to 3 first.
    int32_t& kind = t->attr.w[TA_SHADOW_TYPE];
    if (kind == 2) kind = 1;
    else if (kind == 4) kind = 3;
    digitizePathPart(ge, cvt, t, 1, frame);
  }
  const int status = picture ? picture(ge, t, cvt) : 0;
  // With pattern and type at zero is_filled says no, so the frame is stroked without painting over
  // the picture just drawn.
  t->attr.w[TA_FILL_PAT] = 0;
  t->attr.w[TA_FILL_TYPE] = 0;
  path own{};
  if (!frame && extractPath(ge, t, &own) == 1) frame = &own;
  if (frame) {
    std::vector<path> one{copyPath(*frame)};
    cvt_digitize_path(ge, cvt, t, one, 0, 0);
    freeCopies(one);
  }
  // frame may point at own, so its arrays are given back after the last use of frame. They come
  // from extractPath and go back through gfree.
  if (own.pts) gfree(ge, own.pts);
  if (own.ctl) gfree(ge, own.ctl);
  return status;
}

// Draws things of kind INSET. While it is null they are skipped and count as drawn.
int (*digitizeInsetHook)(GE* ge, thing* t, CvtState* cvt, int pass) = nullptr;

namespace {

// The whole tree is walked for back shadows before the first thing is drawn, so such a shadow
// can't fall on top of another thing. Local shadows belong to the second walk and do fall on
// things drawn earlier.
int render_bmap(GE* ge, CvtState* cvt, thing* t) {
  if (int status = digitizeGroup(ge, cvt, t, 1)) return status;
  return digitizeGroup(ge, cvt, t, 0);
}

}  // namespace

namespace {

int digitizeUnclipped(GE* ge, CvtState* cvt, thing* t, int pass) {
  switch (t->kind) {
    case POLYLINE:
    case STROKE:
    case LINE: return digitizePathPart(ge, cvt, t, pass);
    case GROUP: return digitizeGroup(ge, cvt, t, pass);
    case RECTANGLE:
    case ELLIPSE:
    case REGULAR_POLY: return digitizeShapePart(ge, cvt, t, pass);
    case IMAGE:
      // The status is dropped on purpose of the walk: a picture that can't be drawn leaves a gap
      // and the rest of the drawing goes on.
      digitizeFramedPart(ge, cvt, t, pass, nullptr, digitizeImage);
      return 0;
    case INSET: return digitizeInsetHook ? digitizeInsetHook(ge, t, cvt, pass) : 0;
    case TEXTBOX: return digitizeTextboxPart(ge, t, cvt, t->extent, pass);
    default: return 0;
  }
}

}  // namespace

// A thing's clip rectangle (the corners of its clip's first path) bounds what it
// paints, within the clip of a group it is drawn in.
int digitizePart(GE* ge, CvtState* cvt, thing* t, int pass) {
  if (!t || tHidden(ge, t)) return 0;
  bmap* b = cvt->raster;
  const ClipPath* c = t->clip;
  if (!b || !c || c->npaths < 1 || !c->paths || c->paths[0].npts < 3 || !c->paths[0].pts)
    return digitizeUnclipped(ge, cvt, t, pass);
  // Points 0 and 2 are taken as opposite corners, which is why fewer than 3 points count as no
  // clip. The min and max below accept them in either order.
  const Point p = c->paths[0].pts[0], q = c->paths[0].pts[2];
  int32_t box[4] = {toPixel(std::min(p.x, q.x), b->originX, b->xRes), toPixel(std::min(p.y, q.y), b->originY, b->yRes),
                    toPixel(std::max(p.x, q.x), b->originX, b->xRes), toPixel(std::max(p.y, q.y), b->originY, b->yRes)};
  const bool wasClipped = b->partClipped;
  int32_t was[4];
  std::copy(b->partClip, b->partClip + 4, was);
  // Inside a clipped group the box is cut down to the group's: 10..50 within 30..80 leaves 30..50.
  // If they don't overlap, the low side passes the high side and cvtStoreRgb rejects every pixel.
  if (wasClipped) {
    box[0] = std::max(box[0], was[0]);
    box[1] = std::max(box[1], was[1]);
    box[2] = std::min(box[2], was[2]);
    box[3] = std::min(box[3], was[3]);
  }
  std::copy(box, box + 4, b->partClip);
  b->partClipped = true;
  const int status = digitizeUnclipped(ge, cvt, t, pass);
  // Restored whatever the status, so that the next thing in the group is drawn under the group's
  // clip again.
  b->partClipped = wasClipped;
  std::copy(was, was + 4, b->partClip);
  return status;
}

// Renders a drawing into a new IMAGE thing, or returns null with a non-zero status. It makes the
// raster, draws both passes, hands the planes to the image and releases what is left. The
// drawing's extent is widened to its bounds and stays so.
thing* do_digitize_drawing(GE* ge, CvtState* cvt, thing* t, int* status, const Extent* clip) {
  *status = 1;
  if (!t || !clippedExtents(ge, t, clip)) {
    std::fputs("There were no valid export objects detected!\n", stderr);
    return nullptr;
  }
  t->extent.left = std::min(t->extent.left, t->bounds.left);
  t->extent.top = std::min(t->extent.top, t->bounds.top);
  t->extent.right = std::max(t->extent.right, t->bounds.right);
  t->extent.bottom = std::max(t->extent.bottom, t->bounds.bottom);
  // Returns before the zoom is touched, so nothing has to be undone here.
  if ((*status = init_bmap(ge, cvt, t, clip)) != 0) return nullptr;
  // While the drawing is rendered the document's zoom matches the output resolution, 75 being 1000
  // and 150 being 2000. Both values are put back at the end, after success and failure alike.
  const int32_t zoomX = ge->zoomX, zoomY = ge->zoomY;
  ge->zoomX = int32_t(1000.0 * cvt->xRes / 75);
  ge->zoomY = int32_t(1000.0 * cvt->yRes / 75);
  thing* out = nullptr;
  *status = render_bmap(ge, cvt, t);
  if (*status == 0) {
    bmap* b = cvt->raster;
    cvt->xRes = b->xRes;
    cvt->yRes = b->yRes;
    out = CvtPartGenesis2(ge, cvt, IMAGE, &cvt->curAttrs);
    if (!out) {
      std::fputs("Out of memory - unable to export image!\n", stderr);
      *status = kRasterNoMemory;
    } else {
      out->extent.left = ge->pageOriginX;
      out->extent.top = ge->pageOriginY;
      cvt->imgWidth = b->width;
      cvt->imgHeight = b->height;
      checkOlin(ge, cvt, out, 0x200);
      auto* im = static_cast<ImageData*>(out->data);
      im->height = b->height;
      im->width = b->width;
      im->depth = b->depth;
      im->rowBytes = b->rowBytes;
      im->maskRowBytes = b->maskRowBytes;
      // The image may have been made with planes of its own; they are released before the raster's
      // take their place.
      if (im->pixels) gfree(ge, im->pixels);
      if (im->mask) gfree(ge, im->mask);
      im->pixels = b->data;
      im->mask = b->mask;
      // The planes now belong to the image. Without this, free_bmap below would free them under
      // it.
      b->data = b->mask = nullptr;
      out->attr.w[TA_THICKNESS] = 0;
      cvt->imgDepth = b->depth;
    }
  }
  free_bmap(ge, cvt);
  ge->zoomX = zoomX;
  ge->zoomY = zoomY;
  return out;
}

// Renders with a conversion state of its own, so the caller's raster, sizes and current part are
// not disturbed. The three directories are taken over from the caller; the resolution is what
// mlInit sets, brought into range. The result is null if the rendering failed.
thing* digitizeDrawingObject(GE* ge, CvtState* cvt, thing* t, const Extent* clip, int reduce) {
  CvtState fresh;
  mlInit(ge, &fresh);
  fresh.imgDepth = 24;
  fresh.homeDir = cvt->homeDir;
  fresh.tempDir = cvt->tempDir;
  fresh.dataDir = cvt->dataDir;
  cvt_validate_res(&fresh);
  int status = 0;
  thing* out = do_digitize_drawing(ge, &fresh, t, &status, clip);
  if (out) {
    out->extent = t->extent;
    // The status is not needed: if the reduction fails the picture keeps its 24-bit pixels and is
    // still returned.
    if (reduce) image_24_to_8(ge, &fresh, out, 0);
  }
  mlCleanupCvt(ge, &fresh);
  return out;
}

int digitizeDrawing(GE* ge, CvtState* cvt) {
  const GePrintInfo* pr = grGetPrint(ge);
  if (!pr || !ge->paintList) return 1;
  // The page less its margins, whose order here is left, top, right, bottom. It bounds what is
  // exported and how far the raster may grow.
  const Extent clip{pr->pageX + pr->margins[0], pr->pageY + pr->margins[1],
                    pr->pageX + pr->pageWidth - pr->margins[2], pr->pageY + pr->pageHeight - pr->margins[3]};
  int status = 0;
  thing* out = do_digitize_drawing(ge, cvt, ge->paintList, &status, &clip);
  if (out) {
    // The finished picture joins the page's list and becomes the current part. The return value is
    // 0 on success and 1 when there is no print setup or page list; otherwise it is the
    // rendering's status.
    cvtAddToPaintList(ge, out, -1);
    cvt->curPart = out;
  }
  return status;
}
