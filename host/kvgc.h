// Drawing with a graphics context on the display, as the spreadsheet's screen code
// calls it: the GC state calls, lines and rectangles on a drawable, screen pixels of
// CMYK colours, and the fill pattern of a drawing-attribute record as a pixmap. The
// GC is a GDK graphics context and the drawable a GDK drawable (a window or pixmap).
#pragma once

#include <cstdint>

typedef struct _GdkGC GdkGC;
typedef struct _GdkDrawable GdkDrawable;
typedef struct _GdkDrawable GdkPixmap;

// Drawing functions: 0 copies the source, 2 combines it by exclusive-or.
enum : int { KV_GC_COPY = 0, KV_GC_XOR = 2 };
// Line styles of kvSetLineAttributes.
enum : int { KV_LINE_SOLID = 0, KV_LINE_ON_OFF_DASH = 1 };

struct KvRect {
  int x, y, width, height;
};
struct KvPoint {
  int x, y;
};

void kvSetState(GdkGC* gc, unsigned long fg, unsigned long bg, int function);
void kvSetForeground(GdkGC* gc, unsigned long pixel);
void kvSetBackground(GdkGC* gc, unsigned long pixel);
void kvSetFunction(GdkGC* gc, int function);
// Dashes of on-off lines: offset into the pattern, then the lengths.
void kvSetDashes(GdkGC* gc, int offset, const int8_t* dashes, int count);
void kvSetLineAttributes(GdkGC* gc, int width, int style);
// A null mask (or no rectangles) removes the clip.
void kvSetClipMask(GdkGC* gc, GdkPixmap* mask);
void kvSetClipRectangles(GdkGC* gc, int xOrigin, int yOrigin, const KvRect* rects, int count);
void kvDrawLine(GdkDrawable* d, GdkGC* gc, int x1, int y1, int x2, int y2);
void kvDrawLines(GdkDrawable* d, GdkGC* gc, const KvPoint* points, int count);
void kvDrawRectangle(GdkDrawable* d, GdkGC* gc, int x, int y, int width, int height);
void kvFillRectangle(GdkDrawable* d, GdkGC* gc, int x, int y, int width, int height);
// Fills the area with the GC's background pixel (a pixmap has no background of its
// own).
void kvClearArea(GdkDrawable* d, GdkGC* gc, int x, int y, int width, int height);
void kvCopyArea(GdkDrawable* src, GdkDrawable* dst, GdkGC* gc, int sx, int sy, int width, int height, int dx,
                int dy);

// The pixel of a CMYK colour at the given full intensity (255): on the display's
// system colormap when GDK is open, else the 24-bit 0xRRGGBB value.
unsigned long KvPixelFromCMYK(int c, int m, int y, int k, int full);
// The pixel of a colour given as CMYK, the components in bytes 0..3 (C lowest).
unsigned long KvGetRealPixel(uint32_t cmyk);
unsigned long KvBlackPixel();
unsigned long KvWhitePixel();

// The profile's default foreground and background colours as RGB; black on white
// when the profile gives none.
void getFGandBGfromProfile(int fg[3], int bg[3]);

// The 8x8 pattern of a fill pattern number as a one-bit pixmap on the drawable's
// screen; *temporary tells whether the caller releases it (g_object_unref).
GdkPixmap* GetPixmapFromAttrs(GdkDrawable* on, int pattern, int* temporary);
