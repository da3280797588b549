// Screen colours and fill patterns for the spreadsheet's drawing: screen pixels of
// CMYK colours and the widget's black and white, the profile's default colours,
// and the pattern of a fill as a pixmap. The drawing calls themselves are the
// Xlib-style GC wrappers of the font layer (kvutils.h).
#pragma once

#include <cstdint>

typedef struct _GdkDrawable GdkDrawable;
typedef struct _GdkDrawable GdkPixmap;

// A rectangle in pixels.
struct KvRect {
  int x, y, width, height;
};

// The pixel of a CMYK colour at the given full intensity (255): on the display's
// system colormap when GDK is open, else the 24-bit 0xRRGGBB value.
unsigned long KvPixelFromCMYK(int c, int m, int y, int k, int full);
// The pixel of a colour given as CMYK, the components in bytes 0..3 (C lowest).
unsigned long KvGetRealPixel(uint32_t cmyk);
// The widget's black and white pixels (their RGB values without a display).
unsigned long KvBlackPixel();
unsigned long KvWhitePixel();
// 1 when the display shows colour (more than one bit a pixel), or without a display.
int KvAmIColor();

// The profile's default foreground and background colours as RGB; black on white
// when the profile gives none.
void getFGandBGfromProfile(int fg[3], int bg[3]);

// The 8x8 pattern of a fill pattern number as a one-bit pixmap on the drawable's
// screen; *temporary tells whether the caller releases it (g_object_unref).
GdkPixmap* GetPixmapFromAttrs(GdkDrawable* on, int pattern, int* temporary);
