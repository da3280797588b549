// Letterforms drawn from the X screen font: the screen glyph rendered into a one-bit
// pixmap on the display, read back and resampled onto the character's transformed
// box, kept as an image or a pixmap; and their release.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <gdk/gdkx.h>

#include <cstdlib>

#include "fontlayer.h"
#include "kvtdisplay.h"
#include "kvtext.h"
#include "xfntwrap.h"

namespace {

// The one-bit pixmap contexts are GDK's (made as kvtInitGCs makes them); the
// letterform code draws through their X contexts.
GC ensureGC(void** slot, unsigned long foreground) {
  // The context is made on first use and kept in the slot. The background is the opposite bit, so
  // XPutImage copies ones and zeros unchanged. Without a display the result is null.
  if (!*slot && Dpy) *slot = getPixmapGC(nullptr, GDK_COPY, foreground, foreground ^ 1);
  return *slot ? GDK_GC_XGC(static_cast<GdkGC*>(*slot)) : nullptr;
}

}  // namespace

// Walks the target pixels and maps each back into the source, so enlarging leaves no holes. The
// source image stays the caller's.
void* scaleLetterform(void* source, int x0, int y0, int W, int H, const PerChar* rec) {
  auto* src = static_cast<XImage*>(source);
  const int w = milsToPix(rec->boxWidth, ScreenRes), h = milsToPix(rec->boxHeight, ScreenRes);
  if (w <= 0 || h <= 0 || !Dpy) return nullptr;
  const int bpl = (w + 7) / 8;
  auto* buf = static_cast<char*>(std::calloc(size_t(bpl) * size_t(h), 1));
  if (!buf) return nullptr;
  for (int Y = 0; Y < h; Y++)
    for (int X = 0; X < w; X++) {
      int sx = X, sy = Y;
      if (rec->letterformXform) reverseSXRT(X, Y, &sx, &sy, rec->letterformXform);
      // Points mapped outside the source stay 0. Bits run from the left: X = 10 sets 0x20 in the
      // row's second byte.
      if (sx >= 0 && sx < W && y0 + sy >= 0 && y0 + sy < H && XGetPixel(src, x0 + sx, y0 + sy))
        buf[Y * bpl + X / 8] = char(buf[Y * bpl + X / 8] | (0x80 >> (X % 8)));
    }
  // From here the image owns buf, and XDestroyImage frees both; only when creation fails must buf
  // be freed separately.
  XImage* img = XCreateImage(Dpy, DefaultVisual(Dpy, DefaultScreen(Dpy)), 1, XYBitmap, 0, buf, unsigned(w),
                             unsigned(h), 8, bpl);
  if (!img) {
    std::free(buf);
    return nullptr;
  }
  // The bits were packed leftmost first, while XCreateImage takes over the display's order, so
  // both orders are set explicitly.
  img->bitmap_bit_order = MSBFirst;
  img->byte_order = MSBFirst;
  return img;
}

// Returns 1 on every path; a failure shows only as a null *letterform with size 0.
int getLetterform(const char*, void** letterform, int* size, void* arg) {
  *letterform = nullptr;
  *size = 0;
  auto* a = static_cast<LetterformArg*>(arg);
  const PerChar* rec = a ? a->rec : nullptr;
  if (!rec || !Dpy) return 1;
  const int W = rec->screenMetrics[2], H = rec->screenMetrics[3];
  if (W <= 0 || H <= 0) return 1;
  if (rec->boxWidth > 50000 || rec->boxHeight > 50000) return 1;
  if (milsToPix(rec->boxWidth, ScreenRes) == 0 || milsToPix(rec->boxHeight, ScreenRes) == 0) return 1;
  GC on = ensureGC(&PixGC, 1), off = ensureGC(&PixClearGC, 0);
  Window root = KvTopWinNeverMapped ? Window(reinterpret_cast<uintptr_t>(KvTopWinNeverMapped)) : DefaultRootWindow(Dpy);
  Pixmap pm = XCreatePixmap(Dpy, root, unsigned(W), unsigned(H), 1);
  // A new pixmap has undefined contents, so it is cleared before the glyph is drawn.
  XFillRectangle(Dpy, pm, off, 0, 0, unsigned(W), unsigned(H));
  // A euro sign or em dash the font has no glyph for is its fallback's code point.
  GdkFont* fallback = a->font ? kvFallbackFont(a->font, unsigned(rec->ch)) : nullptr;
  if (XFontStruct* xf = fallback ? kvScreenXFont(fallback) : a->font ? kvScreenXFont(a->font) : nullptr)
    XSetFont(Dpy, on, xf->fid);
  const unsigned code = fallback ? kvUnicodeOfSuiteChar(unsigned(rec->ch)) : unsigned(rec->ch);
  XChar2b ch{static_cast<unsigned char>(code >> 8), static_cast<unsigned char>(code & 255)};
  // Moves the origin so that the glyph's box starts at the pixmap's corner: metrics beginning -2,
  // -10 draw at 2, 10.
  XDrawString16(Dpy, pm, on, -rec->screenMetrics[0], -rec->screenMetrics[1], &ch, 1);
  XImage* glyph = XGetImage(Dpy, pm, 0, 0, unsigned(W), unsigned(H), 1, XYPixmap);
  XFreePixmap(Dpy, pm);
  if (!glyph) return 1;
  auto* img = static_cast<XImage*>(scaleLetterform(glyph, 0, 0, W, H, rec));
  XDestroyImage(glyph);
  if (!img) return 1;
  *size = img->height * img->bytes_per_line + int(sizeof(XImage));
  if (!KvtLetterformPixmaps) {
    *letterform = img;
    return 1;
  }
  // In pixmap mode the server-side copy replaces the image, and its id is returned in the pointer
  // itself.
  Pixmap out = XCreatePixmap(Dpy, root, unsigned(img->width), unsigned(img->height), 1);
  XFillRectangle(Dpy, out, off, 0, 0, unsigned(img->width), unsigned(img->height));
  XPutImage(Dpy, out, on, img, 0, 0, 0, 0, unsigned(img->width), unsigned(img->height));
  XDestroyImage(img);
  *letterform = reinterpret_cast<void*>(uintptr_t(out));
  return 1;
}

// KvtLetterformPixmaps must have the value it had when the letterform was made, as it alone tells
// a pixmap id from an image pointer. The slot is then cleared, so a second call does nothing.
int freeLetterform(void** letterform) {
  if (!letterform || !*letterform || !Dpy) return 0;
  if (KvtLetterformPixmaps) XFreePixmap(Dpy, Pixmap(reinterpret_cast<uintptr_t>(*letterform)));
  else XDestroyImage(static_cast<XImage*>(*letterform));
  *letterform = nullptr;
  return 0;
}
