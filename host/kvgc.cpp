// The GC calls over GDK 2. Colours are allocated on the system colormap of the
// default screen; without an open display the pixel is the 24-bit RGB value, which
// is what a TrueColor visual gives as well.
#include "kvgc.h"

#include <gdk/gdk.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ofruntime.h"

namespace {

// GDK has no default display until one has been opened, so KvPixelFromCMYK asks this before it
// touches the screen or its colormap.
bool displayOpen() { return gdk_display_get_default() != nullptr; }

// Only the pixel is filled in: the GC setters that take this colour read the pixel and ignore red,
// green and blue, which stay zero.
GdkColor pixelColor(unsigned long pixel) {
  GdkColor c{};
  c.pixel = uint32_t(pixel);
  return c;
}

// Ink and black are both subtracted from full, then held to 0..255 so the result fits one byte
// when packed. With full 255, ink 100 and black 50 leave 105; ink 200 and black 100 give -45,
// which becomes 0.
int component(int a, int k, int full) {
  const int v = full - a - k;
  return v < 0 ? 0 : v > 255 ? 255 : v;
}

// Readable RGB texts of the profile ("R,G,B"); false when the key is unset or bad.
bool profileRGB(const char* key, int out[3]) {
  const char* v = UPbyName(key);
  // A bad text can still have changed out: "12,x" stores 12 and returns false. The caller must
  // then set all three values itself.
  return v && std::sscanf(v, "%d,%d,%d", &out[0], &out[1], &out[2]) == 3;
}

}  // namespace

void kvSetState(GdkGC* gc, unsigned long fg, unsigned long bg, int function) {
  kvSetForeground(gc, fg);
  kvSetBackground(gc, bg);
  kvSetFunction(gc, function);
}

void kvSetForeground(GdkGC* gc, unsigned long pixel) {
  GdkColor c = pixelColor(pixel);
  gdk_gc_set_foreground(gc, &c);
}

void kvSetBackground(GdkGC* gc, unsigned long pixel) {
  GdkColor c = pixelColor(pixel);
  gdk_gc_set_background(gc, &c);
}

// Every function value other than KV_GC_XOR means copy.
void kvSetFunction(GdkGC* gc, int function) { gdk_gc_set_function(gc, function == KV_GC_XOR ? GDK_XOR : GDK_COPY); }

void kvSetDashes(GdkGC* gc, int offset, const int8_t* dashes, int count) {
  gdk_gc_set_dashes(gc, offset, reinterpret_cast<gint8*>(const_cast<int8_t*>(dashes)), count);
}

void kvSetLineAttributes(GdkGC* gc, int width, int style) {
  // Any style but KV_LINE_ON_OFF_DASH draws solid; caps and joins are fixed for all lines.
  gdk_gc_set_line_attributes(gc, width, style == KV_LINE_ON_OFF_DASH ? GDK_LINE_ON_OFF_DASH : GDK_LINE_SOLID,
                             GDK_CAP_BUTT, GDK_JOIN_MITER);
}

void kvSetClipMask(GdkGC* gc, GdkPixmap* mask) {
  if (!mask) gdk_gc_set_clip_region(gc, nullptr);
  else gdk_gc_set_clip_mask(gc, mask);
}

void kvSetClipRectangles(GdkGC* gc, int xOrigin, int yOrigin, const KvRect* rects, int count) {
  // An empty region would clip away all drawing, so no rectangles has to mean no clip at all.
  if (!rects || count <= 0) {
    gdk_gc_set_clip_region(gc, nullptr);
    return;
  }
  GdkRegion* region = gdk_region_new();
  for (int i = 0; i < count; ++i) {
    GdkRectangle r{rects[i].x, rects[i].y, rects[i].width, rects[i].height};
    gdk_region_union_with_rect(region, &r);
  }
  gdk_gc_set_clip_origin(gc, xOrigin, yOrigin);
  gdk_gc_set_clip_region(gc, region);
  // The GC keeps its own copy of the region, so this one is still ours to destroy.
  gdk_region_destroy(region);
}

void kvDrawLine(GdkDrawable* d, GdkGC* gc, int x1, int y1, int x2, int y2) { gdk_draw_line(d, gc, x1, y1, x2, y2); }

void kvDrawLines(GdkDrawable* d, GdkGC* gc, const KvPoint* points, int count) {
  // A polyline needs two points. The test also keeps a negative count from becoming a huge size in
  // the allocation.
  if (count < 2) return;
  GdkPoint* p = static_cast<GdkPoint*>(g_malloc(sizeof(GdkPoint) * size_t(count)));
  // Points are copied field by field, so KvPoint need not share GdkPoint's layout.
  for (int i = 0; i < count; ++i) p[i] = GdkPoint{points[i].x, points[i].y};
  gdk_draw_lines(d, gc, p, count);
  g_free(p);
}

void kvDrawRectangle(GdkDrawable* d, GdkGC* gc, int x, int y, int width, int height) {
  // An unfilled GDK rectangle reaches one pixel further than a filled one: width 10 at x 0 touches
  // columns 0 to 10, while kvFillRectangle covers 0 to 9.
  gdk_draw_rectangle(d, gc, FALSE, x, y, width, height);
}

void kvFillRectangle(GdkDrawable* d, GdkGC* gc, int x, int y, int width, int height) {
  gdk_draw_rectangle(d, gc, TRUE, x, y, width, height);
}

void kvClearArea(GdkDrawable* d, GdkGC* gc, int x, int y, int width, int height) {
  GdkGCValues v;
  gdk_gc_get_values(gc, &v);
  // GDK fills with the foreground, so the background pixel takes its place for this one rectangle.
  // The saved foreground must go back afterwards, or later drawing with this GC would use the
  // background colour.
  gdk_gc_set_foreground(gc, &v.background);
  gdk_draw_rectangle(d, gc, TRUE, x, y, width, height);
  gdk_gc_set_foreground(gc, &v.foreground);
}

void kvCopyArea(GdkDrawable* src, GdkDrawable* dst, GdkGC* gc, int sx, int sy, int width, int height, int dx,
                int dy) {
  // GDK takes the destination first and the source after the GC, the reverse of this function's
  // own order.
  gdk_draw_drawable(dst, gc, src, sx, sy, dx, dy, width, height);
}

unsigned long KvPixelFromCMYK(int c, int m, int y, int k, int full) {
  const int r = component(c, k, full), g = component(m, k, full), b = component(y, k, full);
  if (!displayOpen()) return (unsigned long)(r << 16 | g << 8 | b);
  // GDK components have 16 bits; the factor 257 maps 0 to 0 and 255 to 65535 exactly.
  GdkColor color{0, guint16(r * 257), guint16(g * 257), guint16(b * 257)};
  GdkColormap* map = gdk_screen_get_system_colormap(gdk_screen_get_default());
  // The last argument accepts the closest colour available when the exact one cannot be had. If
  // even that fails, the pixel is 0.
  if (!gdk_colormap_alloc_color(map, &color, FALSE, TRUE)) return 0;
  return color.pixel;
}

unsigned long KvGetRealPixel(uint32_t cmyk) {
  // For example 0x00FFFF00 is C 0, M 255, Y 255, K 0: pure red, or 0xFF0000 without a display.
  return KvPixelFromCMYK(int(cmyk & 0xFF), int(cmyk >> 8 & 0xFF), int(cmyk >> 16 & 0xFF), int(cmyk >> 24 & 0xFF),
                         255);
}

unsigned long KvBlackPixel() { return KvPixelFromCMYK(0, 0, 0, 255, 255); }
unsigned long KvWhitePixel() { return KvPixelFromCMYK(0, 0, 0, 0, 255); }

void getFGandBGfromProfile(int fg[3], int bg[3]) {
  // Each colour falls back on its own, and all three parts are overwritten because a failed read
  // may have left some of them set.
  if (!profileRGB("ssForegroundColor", fg)) fg[0] = fg[1] = fg[2] = 0;
  if (!profileRGB("ssBackgroundColor", bg)) bg[0] = bg[1] = bg[2] = 255;
}

GdkPixmap* GetPixmapFromAttrs(GdkDrawable* on, int pattern, int* temporary) {
  // Pattern 1 is solid; the others are coarser or finer dot and line patterns,
  // each row of the 8x8 cell one byte, lowest bit leftmost.
  static const unsigned char kPatterns[][8] = {
      {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA},
      {0x11, 0x44, 0x11, 0x44, 0x11, 0x44, 0x11, 0x44}, {0x01, 0x00, 0x10, 0x00, 0x01, 0x00, 0x10, 0x00},
      {0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00}, {0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55},
      {0x11, 0x22, 0x44, 0x88, 0x11, 0x22, 0x44, 0x88}, {0x88, 0x44, 0x22, 0x11, 0x88, 0x44, 0x22, 0x11},
  };
  constexpr int kCount = int(sizeof kPatterns / sizeof kPatterns[0]);
  // Numbers past the table wrap round: with eight patterns, 8 picks the last and 9 the first
  // again. Zero and negative numbers give the solid pattern.
  const int i = pattern >= 1 ? (pattern - 1) % kCount : 0;
  *temporary = 1;
  // A new bitmap is made on each call, which is why the caller is told to release it.
  return gdk_bitmap_create_from_data(on, reinterpret_cast<const gchar*>(kPatterns[i]), 8, 8);
}
