// The drawing wrappers. GDK 2 stands in for the older toolkit: its deprecated calls
// are used as they are, region operations work on a copy (the older calls returned
// new regions), area copies go through gdk_draw_drawable.
// The one-bit image constructor is declared only for callers that accept its
// ownership rule (it frees the bytes it is given).
#define GDK_ENABLE_BROKEN
#include "kvutils.h"

#include <gdk/gdkx.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {
// Only the pixel is filled in; the red, green and blue parts stay 0. That is enough for the GDK
// calls used here, which take the pixel as it is and allocate no colour.
GdkColor pixelColor(unsigned long pixel) {
  GdkColor c{};
  c.pixel = static_cast<guint32>(pixel);
  return c;
}

// A new region from a and b by one of the in-place operations.
GdkRegion* combined(GdkRegion* a, GdkRegion* b, GdkRegion** out, void (*op)(GdkRegion*, const GdkRegion*)) {
  // Neither a nor b is changed or destroyed. The result is one region, returned and also stored in
  // out, so it must be destroyed once and not twice.
  GdkRegion* r = gdk_region_copy(a);
  op(r, b);
  if (out) *out = r;
  return r;
}
}  // namespace

void kvSetFont(Display*, GdkGC* gc, GdkFont* font) { gdk_gc_set_font(gc, font); }

void kvDrawString(Display*, GdkDrawable* drawable, GdkFont* font, GdkGC* gc, int x, int y, const char* text,
                  int length) {
  gdk_draw_text(drawable, font, gc, x, y, text, length);
}

void kvWDrawString(Display*, GdkDrawable* drawable, GdkFont* font, GdkGC* gc, int x, int y, const XChar2b* text,
                   int length) {
  // For a two-byte font GDK takes the length in bytes and halves it itself, so five characters
  // need a length of 10.
  gdk_draw_text(drawable, font, gc, x, y, reinterpret_cast<const gchar*>(text), length);
}

void kvDrawString16(...) {}

void kvDrawTextItems(Display*, GdkDrawable* drawable, GdkGC* gc, int x, int y, XTextItem* items, int count) {
  // Text items carry their own fonts and gaps, for which GDK has no call, so Xlib is called with
  // the X objects behind the GDK ones.
  XDrawText(GDK_DRAWABLE_XDISPLAY(drawable), GDK_DRAWABLE_XID(drawable), GDK_GC_XGC(gc), x, y, items, count);
}

GdkGC* kvCreateGC(Display*, GdkDrawable* drawable, int, int, int, GdkGCValuesMask mask, GdkGCValues* values) {
  return gdk_gc_new_with_values(drawable, values, mask);
}

// Only the values named in mask are read from v, so the other fields may be left unset. Colours
// are taken by their pixel, which must already be allocated.
void kvChangeGC(Display*, GdkGC* gc, int, unsigned long mask, const GdkGCValues* v) {
  GdkGCValues current;
  gdk_gc_get_values(gc, &current);
  if (mask & GDK_GC_FOREGROUND) gdk_gc_set_foreground(gc, &v->foreground);
  if (mask & GDK_GC_BACKGROUND) gdk_gc_set_background(gc, &v->background);
  // GDK sets the four line attributes in one call, so those not in the mask are filled in from the
  // current values. A mask with the width alone changes the width and keeps style, cap and join.
  if (mask & (GDK_GC_LINE_WIDTH | GDK_GC_LINE_STYLE | GDK_GC_CAP_STYLE | GDK_GC_JOIN_STYLE))
    gdk_gc_set_line_attributes(gc, (mask & GDK_GC_LINE_WIDTH) ? v->line_width : current.line_width,
                               (mask & GDK_GC_LINE_STYLE) ? v->line_style : current.line_style,
                               (mask & GDK_GC_CAP_STYLE) ? v->cap_style : current.cap_style,
                               (mask & GDK_GC_JOIN_STYLE) ? v->join_style : current.join_style);
  if (mask & GDK_GC_FILL) gdk_gc_set_fill(gc, v->fill);
  if (mask & GDK_GC_FUNCTION) gdk_gc_set_function(gc, v->function);
  if (mask & GDK_GC_CLIP_MASK) gdk_gc_set_clip_mask(gc, v->clip_mask);
  if (mask & GDK_GC_FONT) gdk_gc_set_font(gc, v->font);
  if (mask & GDK_GC_STIPPLE) gdk_gc_set_stipple(gc, v->stipple);
  if (mask & GDK_GC_TILE) gdk_gc_set_tile(gc, v->tile);
}

// X wants the high byte first. The character 0x0041 stored as a little-endian 16-bit number has
// the bytes 41 00, which X would read as 0x4100; the swap gives 00 41. It works in place, so a
// second call undoes the first.
void IntelWrapChar2b(XChar2b* chars, int count) {
  for (int i = 0; i < count; i++) std::swap(chars[i].byte1, chars[i].byte2);
}

void IntelWrapTextItem16(XTextItem16* items, int count) {
  // The swap reaches the characters the items point to, so two items sharing one buffer would have
  // it swapped back.
  for (int i = 0; i < count; i++) IntelWrapChar2b(items[i].chars, items[i].nchars);
}

void kvClearArea(Display*, GdkWindow* w, int x, int y, int width, int height, int) {
  // This GDK call sends no expose event, whatever the last argument asks for.
  gdk_window_clear_area(w, x, y, width, height);
}
void kvDrawPoint(Display*, GdkDrawable* d, GdkGC* gc, int x, int y) { gdk_draw_point(d, gc, x, y); }
// The coordinate mode is ignored, here and in kvDrawLines and kvFillPolygon: points are taken as
// absolute, never as steps from the one before.
void kvDrawPoints(Display*, GdkDrawable* d, GdkGC* gc, GdkPoint* p, int n, int) { gdk_draw_points(d, gc, p, n); }
void kvDrawLine(Display*, GdkDrawable* d, GdkGC* gc, int x1, int y1, int x2, int y2) {
  gdk_draw_line(d, gc, x1, y1, x2, y2);
}
void kvDrawLines(Display*, GdkDrawable* d, GdkGC* gc, GdkPoint* p, int n, int) { gdk_draw_lines(d, gc, p, n); }
void kvPutImage(Display*, GdkDrawable* d, GdkGC* gc, GdkImage* image, int xs, int ys, int xd, int yd, int w, int h) {
  gdk_draw_image(d, gc, image, xs, ys, xd, yd, w, h);
}
void kvDestroyImage(GdkImage* image) { gdk_image_destroy(image); }
guint32 kvGetPixel(GdkImage* image, int x, int y) { return gdk_image_get_pixel(image, x, y); }
void kvPutPixel(GdkImage* image, int x, int y, guint32 pixel) { gdk_image_put_pixel(image, x, y, pixel); }
void kvSetClipMask(Display*, GdkGC* gc, GdkBitmap* mask) { gdk_gc_set_clip_mask(gc, mask); }
void kvGetGCValues(Display*, GdkGC* gc, unsigned long, GdkGCValues* values) { gdk_gc_get_values(gc, values); }
void kvSetFunction(Display*, GdkGC* gc, GdkFunction f) { gdk_gc_set_function(gc, f); }
void kvSetDashes(Display*, GdkGC* gc, int offset, gint8* dashes, int n) { gdk_gc_set_dashes(gc, offset, dashes, n); }
void kvSetFillStyle(Display*, GdkGC* gc, GdkFill fill) { gdk_gc_set_fill(gc, fill); }
void kvSetStipple(Display*, GdkGC* gc, GdkPixmap* stipple) { gdk_gc_set_stipple(gc, stipple); }
void kvSetTile(Display*, GdkGC* gc, GdkPixmap* tile) { gdk_gc_set_tile(gc, tile); }
// Gives up one reference; the context lives on while another holder has one.
void kvFreeGC(Display*, GdkGC* gc) { gdk_gc_unref(gc); }
void kvSetClipOrigin(Display*, GdkGC* gc, int x, int y) { gdk_gc_set_clip_origin(gc, x, y); }
void kvSetTSOrigin(Display*, GdkGC* gc, int x, int y) { gdk_gc_set_ts_origin(gc, x, y); }
void kvSetLineAttributes(Display*, GdkGC* gc, int width, GdkLineStyle style, GdkCapStyle cap, GdkJoinStyle join) {
  gdk_gc_set_line_attributes(gc, width, style, cap, join);
}
void kvSetGraphicsExposures(Display*, GdkGC* gc, int exposures) { gdk_gc_set_exposures(gc, exposures); }
// The GDK call waits until the server has handled all requests, so kvFlush costs a round trip just
// as kvSync does.
void kvFlush(Display*) { gdk_flush(); }
void kvSync(Display*, int) { gdk_flush(); }
void kvBell(Display*, int) { gdk_beep(); }
void kvRaiseWindow(Display*, GdkWindow* w) { gdk_window_raise(w); }
GdkCursor* kvCreateFontCursor(Display*, GdkCursorType shape) { return gdk_cursor_new(shape); }
void kvDefineCursor(Display*, GdkWindow* w, GdkCursor* cursor) { gdk_window_set_cursor(w, cursor); }
void kvFreeCursor(Display*, GdkCursor* cursor) { gdk_cursor_unref(cursor); }
GdkPixmap* kvCreatePixmap(Display*, GdkDrawable* d, int w, int h, int depth) { return gdk_pixmap_new(d, w, h, depth); }
void kvSelectInput(Display*, GdkWindow* w, GdkEventMask mask) { gdk_window_set_events(w, mask); }
// Unlike the combining operations below, this changes the region it is given.
void kvOffsetRegion(GdkRegion* region, int dx, int dy) { gdk_region_offset(region, dx, dy); }
GdkRegion* kvCreateRegion() { return gdk_region_new(); }
void kvDestroyRegion(GdkRegion* region) { gdk_region_destroy(region); }
void kvSetRegion(Display*, GdkGC* gc, GdkRegion* region) { gdk_gc_set_clip_region(gc, region); }

void kvCopyArea(Display*, GdkDrawable* src, GdkDrawable* dst, GdkGC* gc, int sx, int sy, int w, int h, int dx, int dy) {
  // GDK wants the destination first and the target position before the size, so the arguments
  // change places.
  gdk_draw_drawable(dst, gc, src, sx, sy, dx, dy, w, h);
}
void kvCopyPlane(...) {}
void kvDrawRectangle(Display*, GdkDrawable* d, GdkGC* gc, int x, int y, int w, int h) {
  // An outline covers one pixel more each way than a filled rectangle: 10 by 5 touches 11 by 6
  // pixels here, but 10 by 5 in kvFillRectangle.
  gdk_draw_rectangle(d, gc, FALSE, x, y, w, h);
}
void kvFillRectangle(Display*, GdkDrawable* d, GdkGC* gc, int x, int y, int w, int h) {
  gdk_draw_rectangle(d, gc, TRUE, x, y, w, h);
}
void kvFillRectangles(Display*, GdkDrawable* d, GdkGC* gc, const XRectangle* r, int n) {
  for (int i = 0; i < n; i++) gdk_draw_rectangle(d, gc, TRUE, r[i].x, r[i].y, r[i].width, r[i].height);
}
void kvFillPolygon(Display*, GdkDrawable* d, GdkGC* gc, GdkPoint* p, int n, int, int) {
  gdk_draw_polygon(d, gc, TRUE, p, n);
}
void kvDrawArc(Display*, GdkDrawable* d, GdkGC* gc, int x, int y, int w, int h, int a1, int a2) {
  // Angles are in 64ths of a degree, counter-clockwise from three o'clock: a quarter circle is
  // 5760.
  gdk_draw_arc(d, gc, FALSE, x, y, w, h, a1, a2);
}
void kvFillArc(Display*, GdkDrawable* d, GdkGC* gc, int x, int y, int w, int h, int a1, int a2) {
  gdk_draw_arc(d, gc, TRUE, x, y, w, h, a1, a2);
}

// The toolkit takes the bitmap's bytes over and frees them with free(): it gets a
// malloc'ed copy, and the caller keeps its own.
GdkImage* kvCreateBitmapImage(Display*, GdkVisual* visual, int, int, int, const char* data, int w, int h) {
  // Rows are padded to whole bytes: 10 by 3 pixels take 2 bytes a row, 6 in all. A negative height
  // counts as 0, and at least one byte is requested so that the toolkit has a block to free.
  size_t n = size_t((w + 7) / 8) * size_t(h > 0 ? h : 0);
  void* copy = std::malloc(n ? n : 1);
  if (data && n) std::memcpy(copy, data, n);
  return gdk_image_new_bitmap(visual, copy, w, h);
}

// The pixels are copied into the image's own buffer, row by row. A row length of 0
// means rows just long enough for the width at the image's pixel size (a plane's
// bits from the offset on for the plane formats), rounded up to the pad.
GdkImage* kvCreateImage(Display* d, GdkVisual* visual, int depth, int format, int offset, const char* data, int w,
                        int h, int pad, int bytesPerLine) {
  // One-bit images take their rows as padded to whole bytes; offset, pad and bytesPerLine have no
  // effect on them.
  if (depth == 1) return kvCreateBitmapImage(d, visual, depth, format, offset, data, w, h);
  GdkImage* image = gdk_image_new(GDK_IMAGE_NORMAL, visual, w, h);
  if (!image || !data) return image;
  if (bytesPerLine == 0) {
    // The size is reckoned in 64 bits, so a wide image cannot overflow it. For 10 pixels of 24
    // bits with a pad of 32, the 240 bits round up to 8 units of 4 bytes, a row of 32. A pad other
    // than 8, 16 or 32 counts as 32.
    const int64_t bits = format == ZPixmap ? int64_t(image->bits_per_pixel) * w : int64_t(w) + offset;
    const int64_t padBits = pad == 8 || pad == 16 || pad == 32 ? pad : 32;
    bytesPerLine = int((bits + padBits - 1) / padBits * (padBits / 8));
  }
  // Source and image may pad their rows differently. Copying the shorter length keeps each copy
  // inside both rows, while each side steps by its own row length.
  const int row = std::min<int>(bytesPerLine, image->bpl);
  for (int y = 0; y < h; y++)
    std::memcpy(static_cast<char*>(image->mem) + size_t(y) * image->bpl, data + size_t(y) * bytesPerLine, row);
  return image;
}

GdkImage* kvGetImage(Display*, GdkDrawable* d, int x, int y, int w, int h, unsigned long, int) {
  // A height of 0 is asked for as one row.
  return gdk_image_get(d, x, y, w, h == 0 ? 1 : h);
}

void kvSetClipRectangles(Display*, GdkGC* gc, int, int, XRectangle* rects, int n, int) {
  // The origin arguments are ignored and the clip origin becomes 0, 0, so the rectangles are in
  // drawable coordinates. Unsorted promises X nothing about their order. With n at 0 the context
  // draws nothing at all, which is not the same as having no clip.
  XSetClipRectangles(GDK_GC_XDISPLAY(gc), GDK_GC_XGC(gc), 0, 0, rects, n, Unsorted);
}

void kvSetForeground(Display*, GdkGC* gc, unsigned long pixel) {
  GdkColor c = pixelColor(pixel);
  gdk_gc_set_foreground(gc, &c);
}
void kvSetBackground(Display*, GdkGC* gc, unsigned long pixel) {
  GdkColor c = pixelColor(pixel);
  gdk_gc_set_background(gc, &c);
}
void kvSetWindowBackground(Display*, GdkWindow* w, unsigned long pixel) {
  GdkColor c = pixelColor(pixel);
  gdk_window_set_background(w, &c);
}
void kvSetState(Display* d, GdkGC* gc, unsigned long fg, unsigned long bg, GdkFunction function, unsigned long) {
  // Both pixels and the function are set together; the last argument has no effect.
  kvSetForeground(d, gc, fg);
  kvSetBackground(d, gc, bg);
  gdk_gc_set_function(gc, function);
}
void kvFreePixmap(Display*, GdkPixmap* pixmap) {
  if (pixmap) gdk_pixmap_unref(pixmap);
}

GdkRegion* kvIntersectRegion(GdkRegion* a, GdkRegion* b, GdkRegion** out) {
  return combined(a, b, out, gdk_region_intersect);
}
GdkRegion* kvSubtractRegion(GdkRegion* a, GdkRegion* b, GdkRegion** out) {
  return combined(a, b, out, gdk_region_subtract);
}
GdkRegion* kvUnionRegion(GdkRegion* a, GdkRegion* b, GdkRegion** out) { return combined(a, b, out, gdk_region_union); }

GdkRegion* kvUnionRectWithRegion(const XRectangle* rect, GdkRegion* region, GdkRegion** out) {
  // Follows the same rule as the other region operations: the given region stays as it was, and
  // the caller owns the new one.
  GdkRegion* r = gdk_region_copy(region);
  GdkRectangle g{rect->x, rect->y, rect->width, rect->height};
  gdk_region_union_with_rect(r, &g);
  if (out) *out = r;
  return r;
}

// Every point given makes the region (not only the first five), by the winding rule.
GdkRegion* kvPolygonRegion(GdkPoint* points, int n, int) { return gdk_region_polygon(points, n, GDK_WINDING_RULE); }
