// Glyph painting: the engine's graphics contexts, the screen colours of a run, the
// clip of a text, and the two painters of a batch of characters: with the run's X
// screen font (each glyph centred on the ink the printer layout gives it) or with the
// pre-rendered letterform bitmaps of rotated, sheared or unevenly scaled text. Runs
// with a fill are painted through a one-bit stencil of each glyph.
#include <gdk/gdkx.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "fontlayer.h"
#include "imgpath.h"
#include "imgtext.h"
#include "kvtdisplay.h"
#include "kvutils.h"
#include "kvwidget.h"
#include "xfntwrap.h"

namespace {

unsigned long cmykPixel(PackedCMYK c) {
  uint32_t pixel = 0;
  KvGetRealPixel(2, kvCyanComponent(c), kvMagentaComponent(c), kvYellowComponent(c), kvBlackComponent(c), 255,
                 &pixel);
  return pixel;
}

GdkFont* runFont(const TxAttr* run) {
  return run->screenMetrics ? static_cast<GdkFont*>(run->screenMetrics->font) : nullptr;
}

GdkPixmap* newBitmap(int width, int height) { return gdk_pixmap_new(nullptr, width, height, 1); }

GdkGC* pixGC() { return static_cast<GdkGC*>(PixGC); }
GdkGC* pixClearGC() { return static_cast<GdkGC*>(PixClearGC); }

// A one-bit pixmap holding an image letterform.
GdkPixmap* bitmapFromImage(XImage* img) {
  GdkPixmap* pm = newBitmap(img->width, img->height);
  if (!pm) return nullptr;
  gdk_draw_rectangle(pm, pixClearGC(), TRUE, 0, 0, img->width, img->height);
  XPutImage(GDK_DRAWABLE_XDISPLAY(pm), GDK_DRAWABLE_XID(pm), GDK_GC_XGC(pixGC()), img, 0, 0, 0, 0,
            unsigned(img->width), unsigned(img->height));
  return pm;
}

}  // namespace

GdkGC* getGC(GdkDrawable* drawable, GdkFunction function, unsigned long fg, unsigned long bg) {
  GdkGC* gc = gdk_gc_new(drawable);
  if (gc) kvSetState(Dpy, gc, fg, bg, function, ~0ul);
  return gc;
}

GdkGC* getPixmapGC(GdkDrawable*, GdkFunction function, unsigned long fg, unsigned long bg) {
  GdkPixmap* one = newBitmap(1, 1);
  if (!one) return nullptr;
  GdkGC* gc = getGC(one, function, fg, bg);
  gdk_pixmap_unref(one);
  return gc;
}

void kvtInitGCs(GdkDrawable* window) {
  if (!window) return;
  const unsigned long black = WidgetBlackpixel, white = WidgetWhitepixel;
  if (!kvTextGC) kvTextGC = getGC(window, GDK_COPY, black, white);
  if (!kvTextStencilGC) kvTextStencilGC = getGC(window, GDK_AND, black, white);
  if (!kvLiftGC) kvLiftGC = getGC(window, GDK_COPY, white, white);
  if (!kvInactiveTextCursorGC) kvInactiveTextCursorGC = getGC(window, GDK_XOR, white, white);
  if (!kvTextCursorGC) kvTextCursorGC = getGC(window, GDK_XOR, white, black ^ white);
  if (!PixClearGC) PixClearGC = getPixmapGC(window, GDK_COPY, 0, 1);
  if (!PixGC) PixGC = getPixmapGC(window, GDK_COPY, 1, 0);
}

void kvtSetFgBg(void*, const TxAttr* run, unsigned long* fg, unsigned long* bg, unsigned long* planeMask) {
  if (run->runFlags & kRunDirectPixel) *fg = static_cast<unsigned long>(run->directPixel);
  else if (isBlackCMYK(run->textColor) && useForegroundColorForBlack(run->fill)) *fg = WidgetBlackpixel;
  else *fg = cmykPixel(run->textColor);
  *bg = cmykPixel(run->backColor);
  *planeMask = ~0ul;
}

void txtSetClip(Kvtext* text, GdkGC* gc, const int32_t* a, const int32_t* b) {
  if (!gc || (!a && !b)) return;
  int32_t r[4];
  if (a && b) intersectRects(a, b, r);
  else std::memcpy(r, a ? a : b, sizeof r);
  int x, y, w, h;
  if (text->viewContext) {
    cvtConvMilsToPix(text->viewContext, r[0], r[1], &x, &y);
    cvtConvMilsToPix(text->viewContext, r[2], r[3], &w, &h);
  } else {
    x = milsToPix(r[0], ScreenRes), y = milsToPix(r[1], ScreenRes);
    w = milsToPix(r[2], ScreenRes), h = milsToPix(r[3], ScreenRes);
  }
  XRectangle clip{short(x - 1), short(y - 1), static_cast<unsigned short>(w + 2), static_cast<unsigned short>(h + 2)};
  kvSetClipRectangles(Dpy, gc, 0, 0, &clip, 1, 0);
}

void kvUnSetClip(GdkGC* gc, const int32_t* rect) {
  if (gc && rect) kvSetClipMask(Dpy, gc, nullptr);
}

int easy_text_fill(uintptr_t, const FillPattern*) { return 0; }
void tx_java_fillrect() {}
void dbx_fixme_place() {}

void kvtDrawText(Kvtext* text, GdkDrawable*, int x, int y, int height, int width, GdkPixmap* stencil,
                 FillPattern* fill) {
  if (width < 1 || height < 1 || !stencil) return;
  GdkImage* image = kvGetImage(Dpy, stencil, 0, 0, width, height, 1, ZPixmap);
  digitizeFillText(text->viewContext, image, x, y, height, width, fill);
  if (image) kvDestroyImage(image);
}

// A screen font is seldom as wide as the printer's at the same size (the 75 dpi
// faces are a pixel size short, and a size without a face of its own is shown with
// the nearest one). Centring each screen glyph on its printer ink shares the
// difference out on both sides of every letter; lining up the left edges put all of
// it after the letter, so that wide and narrow letters were spaced unevenly.
int kvtScreenInkLeft(const PerChar* rec, int penX) {
  const double centre = ScreenRes * (double(penX) + rec->boxX + rec->boxWidth / 2.0) / 1000.0;
  return kvtHeldReal(std::round(centre - rec->screenMetrics[2] / 2.0));
}

int qDrawText(Display*, void* display, GdkDrawable* drawable, GdkGC* gc, Kvtext* text, TxAttr* run, int first,
              int count, const Point points[2]) {
  kvtTrimText(text, &first, &count);
  if (count <= 0) return 0;
  auto* bytes = static_cast<char*>(std::malloc(size_t(count)));
  if (!bytes) return 0;
  for (int i = 0; i < count; i++) bytes[i] = char(text->chars[first + i] & 255);
  GdkDrawable* d = kvtTargetDrawable(display, drawable);
  GdkFont* font = runFont(run);
  if (font) kvSetFont(Dpy, gc, font);
  unsigned long fg, bg, mask;
  kvtSetFgBg(display, run, &fg, &bg, &mask);
  const PerChar* recs = text->perChars;
  const PerChar& f = recs[first];
  int milsX = kvtHeld(int64_t(points[0].x) - f.offset.x - f.penShift.x - f.spacing.x);
  if (!run->fill) {
    kvSetState(Dpy, gc, fg, bg, GDK_COPY, mask);
    const int baseY = milsToPix(points[0].y, ScreenRes);
    int screenX = milsToPix(points[0].x, ScreenRes);
    // One string per run of glyphs that need no correction, all sent in one request:
    // each item's delta is the drift that starts it.
    XTextItem stackItems[64];
    XTextItem* items = count <= 64 ? stackItems : static_cast<XTextItem*>(std::malloc(sizeof(XTextItem) * size_t(count)));
    int used = 0;
    const int firstX = screenX;
    if (items) {
      items[0] = {bytes, 0, 0, None};
      used = 1;
      for (int k = 0; k < count; k++) {
        const PerChar& r = recs[first + k];
        milsX = kvtHeld(int64_t(milsX) + r.penShift.x + r.spacing.x);
        // Where the glyph's ink belongs on the screen against where the screen font
        // would put it: a drift starts a new string there. A blank has no ink to
        // place; the letter after it is placed in its turn.
        const bool blank = r.ch == ' ' || r.ch == 0xA0;
        const int drift = blank ? 0 : kvtScreenInkLeft(&r, milsX) - (screenX + r.screenMetrics[0]);
        if (drift != 0) {
          if (items[used - 1].nchars == 0) items[used - 1].delta += drift;
          else items[used++] = {bytes + k, 0, drift, None};
        }
        items[used - 1].nchars++;
        milsX = kvtHeld(int64_t(milsX) + r.advanceVector.x);
        screenX += drift + r.screenAdvance;
      }
      if (font) kvDrawTextItems(Dpy, d, gc, firstX, baseY, items, used);
      if (items != stackItems) std::free(items);
    }
  } else {
    const int milsY = kvtHeld(int64_t(points[0].y) - f.offset.y);
    for (int k = 0; k < count; k++) {
      const PerChar& r = recs[first + k];
      milsX = kvtHeld(int64_t(milsX) + r.spacing.x + r.penShift.x);
      const int w = r.screenMetrics[2], h = r.screenMetrics[3];
      if (w > 0 && h > 0 && font) {
        GdkPixmap* stencil = newBitmap(w, h);
        if (stencil) {
          gdk_draw_rectangle(stencil, pixClearGC(), TRUE, 0, 0, w, h);
          // A euro sign or em dash the font has no glyph for is its fallback's code
          // point, measured there too.
          GdkFont* fallback = kvFallbackFont(font, unsigned(r.ch));
          const unsigned code = kvUnicodeOfSuiteChar(unsigned(r.ch));
          const char code16[2] = {char(code >> 8), char(code & 255)};
          kvSetFont(Dpy, pixGC(), fallback ? fallback : font);
          const int gx = -r.screenMetrics[0], gy = -r.screenMetrics[1];
          if (fallback) kvDrawString(Dpy, stencil, fallback, pixGC(), gx, gy, code16, 2);
          else kvDrawString(Dpy, stencil, font, pixGC(), gx, gy, bytes + k, 1);
          const int x = kvtScreenInkLeft(&r, kvtHeld(int64_t(milsX) + r.offset.x));
          const int y = milsToPix(kvtHeld(int64_t(milsY) + r.offset.y), ScreenRes) + r.screenMetrics[1];
          kvtDrawText(text, d, x, y, h, w, stencil, run->fill);
          gdk_pixmap_unref(stencil);
        }
      }
      milsX = kvtHeld(int64_t(milsX) + r.advanceVector.x);
    }
  }
  std::free(bytes);
  return 1;
}

int drawLetterforms(Display*, void* display, GdkDrawable* drawable, GdkGC* gc, Kvtext* text, TxAttr* run, int first,
                    int count, const Point points[2]) {
  kvtTrimText(text, &first, &count);
  if (count <= 0) return 0;
  GdkDrawable* d = kvtTargetDrawable(display, drawable);
  unsigned long fg, bg, mask;
  kvtSetFgBg(display, run, &fg, &bg, &mask);
  if (GdkFont* font = runFont(run)) kvSetFont(Dpy, pixGC(), font);
  const PerChar& f = text->perChars[first];
  Point pen{kvtHeld(int64_t(points[0].x) - f.spacing.x - f.penShift.x - f.offset.x),
            kvtHeld(int64_t(points[0].y) - f.spacing.y - f.penShift.y - f.offset.y)};
  for (int k = 0; k < count; k++) {
    PerChar& r = text->perChars[first + k];
    pen = kvtHeldSum(kvtHeldSum(pen, r.penShift), r.spacing);
    LetterformArg arg{run->screenMetrics ? run->screenMetrics->font : nullptr, &r};
    void* letterform = nullptr;
    char* err = r.letterformName ? (KvtLetterformPixmaps ? kvGetLetterformPixmap(r.letterformName, &arg, &letterform)
                                                         : kvGetLetterformImage(r.letterformName, &arg, &letterform))
                                 : nullptr;
    if (err) freeErrString(err);
    if (letterform) {
      const int x = milsToPix(kvtHeld(int64_t(pen.x) + r.boxX + r.offset.x), ScreenRes);
      const int y = milsToPix(kvtHeld(int64_t(pen.y) + r.boxY + r.offset.y), ScreenRes);
      const int w = milsToPix(r.boxWidth, ScreenRes), h = milsToPix(r.boxHeight, ScreenRes);
      if (KvtLetterformPixmaps) {
        GdkPixmap* stipple = gdk_pixmap_foreign_new(GdkNativeWindow(reinterpret_cast<uintptr_t>(letterform)));
        if (stipple && run->fill) {
          kvtDrawText(text, d, x, y, h, w, stipple, run->fill);
        } else if (stipple) {
          kvSetFillStyle(Dpy, gc, GDK_STIPPLED);
          kvSetStipple(Dpy, gc, stipple);
          kvSetTSOrigin(Dpy, gc, x, y);
          kvSetState(Dpy, gc, fg, bg, GDK_COPY, mask);
          kvFillRectangle(Dpy, d, gc, x, y, w, h);
          kvSetFillStyle(Dpy, gc, GDK_SOLID);
        }
        if (stipple) g_object_unref(stipple);
      } else {
        auto* img = static_cast<XImage*>(letterform);
        if (run->fill) {
          if (GdkPixmap* stencil = bitmapFromImage(img)) {
            kvtDrawText(text, d, x, y, h, w, stencil, run->fill);
            gdk_pixmap_unref(stencil);
          }
        } else {
          // Punch the glyph black, then colour it in.
          XPutImage(GDK_DRAWABLE_XDISPLAY(d), GDK_DRAWABLE_XID(d), GDK_GC_XGC(kvTextStencilGC), img, 0, 0, x, y,
                    unsigned(img->width), unsigned(img->height));
          if (fg != 0) {
            kvSetState(Dpy, gc, fg, 0, GDK_OR, mask);
            XPutImage(GDK_DRAWABLE_XDISPLAY(d), GDK_DRAWABLE_XID(d), GDK_GC_XGC(gc), img, 0, 0, x, y,
                      unsigned(img->width), unsigned(img->height));
          }
        }
      }
    }
    pen = kvtHeldSum(pen, r.advanceVector);
  }
  return 1;
}
