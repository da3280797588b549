// Screen colours and fill patterns. Colours are allocated on the system colormap of
// the default screen; without an open display the pixel is the 24-bit RGB value,
// which is what a TrueColor visual gives as well.
#include "kvgc.h"

#include <gdk/gdk.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kvfont.h"
#include "ofruntime.h"
#include "setpxval.h"

namespace {

bool displayOpen() { return gdk_display_get_default() != nullptr; }

// Readable RGB texts of the profile ("R,G,B"); false when the key is unset or bad.
bool profileRGB(const char* key, int out[3]) {
  const char* v = UPbyName(key);
  return v && std::sscanf(v, "%d,%d,%d", &out[0], &out[1], &out[2]) == 3;
}

}  // namespace

unsigned long KvPixelFromCMYK(int c, int m, int y, int k, int full) {
  int r, g, b;
  cmyk2rgb(c + 255 - full, m + 255 - full, y + 255 - full, k, &r, &g, &b);
  if (!displayOpen()) return (unsigned long)(r << 16 | g << 8 | b);
  GdkColor color{0, guint16(r * 257), guint16(g * 257), guint16(b * 257)};
  GdkColormap* map = gdk_screen_get_system_colormap(gdk_screen_get_default());
  if (!gdk_colormap_alloc_color(map, &color, FALSE, TRUE)) return 0;
  return color.pixel;
}

unsigned long KvGetRealPixel(uint32_t cmyk) {
  return KvPixelFromCMYK(int(cmyk & 0xFF), int(cmyk >> 8 & 0xFF), int(cmyk >> 16 & 0xFF), int(cmyk >> 24 & 0xFF),
                         255);
}

unsigned long KvBlackPixel() { return Dpy ? WidgetBlackpixel : KvPixelFromCMYK(0, 0, 0, 255, 255); }
unsigned long KvWhitePixel() { return Dpy ? WidgetWhitepixel : KvPixelFromCMYK(0, 0, 0, 0, 255); }

int KvAmIColor() {
  GdkVisual* v = Dpy ? gdk_visual_get_system() : nullptr;
  return !v || v->depth > 1 ? 1 : 0;
}

void getFGandBGfromProfile(int fg[3], int bg[3]) {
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
  const int i = pattern >= 1 ? (pattern - 1) % kCount : 0;
  *temporary = 1;
  return gdk_bitmap_create_from_data(on, reinterpret_cast<const gchar*>(kPatterns[i]), 8, 8);
}
