// The display state: scales, desk, clip, colours and the drawing contexts.
#include "dsmain.h"

#include <gdk/gdk.h>
#include <gdk/gdkx.h>

#include <vector>

#include "dscache.h"
#include "fmutils.h"
#include "kvfont.h"
#include "kvutils.h"
#include "dscursor.h"
#include "dspicture.h"
#include "dsfonts.h"
#include "wpapp.h"
#include "wpnames.h"

// Holds the per-document display state and what depends on it: scales between mils and pixels, GDK
// drawing contexts, clipping and colours. DsState makes the state on first use, DsFreeDisplay
// takes it down, and most other functions read it through DsStateOf or wp->display and have a
// fallback when there is none. DsSetScales feeds the conversion functions, and DsCreateGCs makes
// the contexts that the clip functions then restrict. The colour functions go from a name to CMYK
// and from there to RGB or a screen pixel.
DsDisplay* DsState(WPX* wp) {
  if (!wp->display) {
    wp->display = new DsDisplay;
    // The hooks are global, not per document. Setting them with the first state lets code that
    // knows just the hooks free the display and take the cursor off.
    WpFreeDisplayHook = DsFreeDisplay;
    WpUnPaintCursorHook = DsUnPaintCursorNow;
  }
  return wp->display;
}

namespace {
// A document whose pictures are cached has its state from then on.
[[maybe_unused]] const bool gPictureState = (DsPictureCacheMadeHook = [](WPX* wp) { DsState(wp); }, true);
}  // namespace

void DsFreeDisplay(WPX* wp) {
  DsDisplay* d = wp->display;
  if (!d) return;
  // Runs first, while the state is still attached to wp and its contexts and cache exist.
  if (d->closeWindow) d->closeWindow(wp);
  DsDestroyAllPictureHandles(wp);  // before the pages that show them
  DsRestoreCache(wp);  // a print left unfinished: its pages go with the rest
  DsTossCache(wp);
  for (GdkGC* gc : {d->drawGC, d->spareGC1, d->spareGC2, d->xorDashGC, d->dottedGC, d->clearGC, d->invertGC, d->markGC})
    if (gc) g_object_unref(gc);
  for (GdkDrawable* pixmap : {d->cursorImage, d->cursorMask, static_cast<GdkDrawable*>(d->markPattern)})
    if (pixmap) g_object_unref(pixmap);
  delete d;
  // Makes a second call return at once and lets DsState build a fresh state later.
  wp->display = nullptr;
}

// At zoom 100 the scale is 300/4000, so 1000 mils are 75 pixels; at 200 it is 600/4000 and they
// are 150. Both zooms must be above 0, because the pixel-to-mil conversions divide by the
// numerators.
void DsSetScales(WPX* wp, int zx, int zy) {
  DsDisplay* d = DsState(wp);
  d->zoom = d->zoomX = zx;
  d->zoomY = zy;
  d->xScaleNum = 3 * zx;
  d->xScaleDen = 4000;
  d->yScaleNum = 3 * zy;
  d->yScaleDen = 4000;
  // What the layout's screen measures and the equation drawing convert with.
  wp->zoom = zx;
  wp->pixNum = 3 * zx;
  wp->milsNum = 4000;
  wp->dsXNum = d->xScaleNum;
  wp->dsXDen = d->xScaleDen;
  wp->dsYNum = d->yScaleNum;
  wp->dsYDen = d->yScaleDen;
  wp->imgTextXScale = zx;
  wp->imgTextYScale = zy;
}

void DsInitWpInstance(WPX* wp, int, int, int widthMils, int heightMils) {
  DsDisplay* d = DsState(wp);
  DsSetScales(wp, 100, 100);
  d->viewLeft = d->viewTop = 0;
  d->deskMarginX = 0;
  wp->pageGap = 0;
  // Uses the zoom 100 scale set above, truncated: 8500 mils give 637 pixels.
  d->winWidth = widthMils * 300 / 4000;
  d->winHeight = int(double(heightMils) * 300 / 4000);
}

bool DsNoWeeds(WPX* wp) {
  const DsDisplay* d = DsStateOf(wp);
  // Without a state, or in any of these modes, there is no desk; otherwise equation mode alone
  // decides.
  if (!d || d->helpWindow || wp->printing || !d->ownDisplay || wp->macroEditor || d->htmlMode) return true;
  return wp->eqnMode;
}

int AllowJavaWp() { return 1; }

int DsMilsToPixX(const WPX* wp, int mils) {
  const DsDisplay* d = wp->display;
  // The 64-bit product keeps large lengths from overflowing. The result is cut toward zero, so 100
  // mils give 7 pixels, not 7.5. Without a state the zoom 100 scale applies.
  return d ? int(int64_t(mils) * d->xScaleNum / d->xScaleDen) : mils * 300 / 4000;
}
int DsMilsToPixY(const WPX* wp, int mils) {
  const DsDisplay* d = wp->display;
  return d ? int(double(mils) * d->yScaleNum / d->yScaleDen) : int(double(mils) * 300 / 4000);
}
int DsPixToMilsX(const WPX* wp, int pixels) {
  const DsDisplay* d = wp->display;
  const int64_t num = d ? d->xScaleNum : 300, den = d ? d->xScaleDen : 4000;
  // Rounding up lets a pixel count survive the trip back. At zoom 100 one pixel becomes 14 mils,
  // which convert to 1 pixel again; 13 mils would give 0. This holds for counts from 0 up.
  return int((int64_t(pixels) * den + num - 1) / num);
}
int DsPixToMilsY(const WPX* wp, int pixels) {
  const DsDisplay* d = wp->display;
  const int64_t num = d ? d->yScaleNum : 300, den = d ? d->yScaleDen : 4000;
  return int((int64_t(pixels) * den + num - 1) / num);
}

// ---------------------------------------------------------------------------
// Drawing contexts.

namespace {

GdkColor pixelColor(unsigned long pixel) {
  GdkColor c{};
  // A context's colours are taken from the pixel value, so the red, green and blue fields can stay
  // 0.
  c.pixel = guint32(pixel);
  return c;
}

GdkGC* makeGC(GdkDrawable* on, GdkFunction function, unsigned long fg, unsigned long bg) {
  GdkGCValues v{};
  v.foreground = pixelColor(fg);
  v.background = pixelColor(bg);
  v.function = function;
  // The mask names the three fields filled in above; the rest of v is ignored.
  return kvCreateGC(Dpy, on, 0, 0, 0, GdkGCValuesMask(GDK_GC_FOREGROUND | GDK_GC_BACKGROUND | GDK_GC_FUNCTION), &v);
}

std::vector<XRectangle> hostRects(const FmRectangle* r, int n) {
  std::vector<XRectangle> out;
  // The host rectangle has 16-bit fields, so coordinates and sizes must fit them.
  for (int i = 0; i < n; ++i)
    out.push_back({short(r[i].x), short(r[i].y), (unsigned short)(r[i].width), (unsigned short)(r[i].height)});
  return out;
}

void clipGCs(DsDisplay* d, XRectangle* rect) {
  // Just these four contexts follow the clip; the spare ones and the dashed XOR one draw
  // unclipped. A null rect removes the clip, and contexts not yet made are skipped.
  for (GdkGC* gc : {d->drawGC, d->dottedGC, d->clearGC, d->invertGC}) {
    if (!gc) continue;
    if (rect)
      kvSetClipRectangles(Dpy, gc, 0, 0, rect, 1, 0);
    else
      kvSetClipMask(Dpy, gc, nullptr);
  }
}

}  // namespace

void DsCreateGCs(WPX* wp, GdkDrawable* on) {
  DsDisplay* d = DsState(wp);
  d->FGpixel = WidgetBlackpixel;
  d->BGpixel = WidgetWhitepixel;
  d->drawGC = makeGC(on, GDK_COPY, d->FGpixel, d->BGpixel);
  d->spareGC1 = gdk_gc_new(on);
  d->spareGC2 = gdk_gc_new(on);
  // XOR with this value swaps black and white, so drawing the same shape twice restores what was
  // there.
  const unsigned long xorPixel = WidgetBlackpixel ^ WidgetWhitepixel;
  d->xorDashGC = makeGC(on, GDK_XOR, xorPixel, xorPixel);
  // Three single dots with one-pixel gaps, then a gap of four: the pattern repeats after nine
  // pixels.
  gint8 dashes[] = {1, 1, 1, 1, 1, 4};
  kvSetLineAttributes(Dpy, d->xorDashGC, 0, GDK_LINE_ON_OFF_DASH, GDK_CAP_BUTT, GDK_JOIN_MITER);
  kvSetDashes(Dpy, d->xorDashGC, 0, dashes, 6);
  d->dottedGC = makeGC(on, GDK_COPY, d->FGpixel, d->BGpixel);
  gint8 dots[] = {1, 1};
  // Double dash paints the gaps in the background colour, whereas the on-off dash above leaves
  // them untouched.
  kvSetLineAttributes(Dpy, d->dottedGC, 0, GDK_LINE_DOUBLE_DASH, GDK_CAP_BUTT, GDK_JOIN_MITER);
  kvSetDashes(Dpy, d->dottedGC, 0, dots, 2);
  // Foreground and background are swapped, so a fill with this context paints white.
  d->clearGC = makeGC(on, GDK_COPY, WidgetWhitepixel, WidgetBlackpixel);
  d->invertGC = makeGC(on, GDK_XOR, xorPixel, xorPixel);
}

// ---------------------------------------------------------------------------
// Clip.

void DsSetClip(WPX* wp, int x, int y, int w, int h) {
  DsDisplay* d = DsStateOf(wp);
  if (!d || wp->printing || wp->remoteClient) return;
  // Recorded even when the instance owns no window, so the rectangle is known to later readers of
  // the state.
  d->clipSet = true;
  d->clipRect = {x, y, w, h};
  if (!d->ownDisplay) return;
  std::vector<XRectangle> r = hostRects(&d->clipRect, 1);
  clipGCs(d, r.data());
}

void DsUnsetClip(WPX* wp) {
  DsDisplay* d = DsStateOf(wp);
  if (!d || wp->printing) return;
  d->clipSet = false;
  if (d->ownDisplay && !wp->remoteClient) clipGCs(d, nullptr);
}

bool DsSetInverseClip(WPX* wp, int x, int y, int w, int h) {
  DsDisplay* d = DsStateOf(wp);
  if (!d || !d->ownDisplay || !d->invertGC) return false;
  const FmRectangle window{0, 0, d->winWidth, d->winHeight}, cut{x, y, w, h};
  FmRectangle parts[4];
  // Splits the window minus the cut into up to four rectangles. If nothing is left, because the
  // cut covers the window, the function returns false and the clip stays as it was.
  const int n = FmSubdivideRectangle(wp, &window, &cut, parts);
  if (n < 1) return false;
  std::vector<XRectangle> r = hostRects(parts, n);
  kvSetClipRectangles(Dpy, d->invertGC, 0, 0, r.data(), n, 0);
  return true;
}

void DsUnsetInverseClip(WPX* wp) {
  DsDisplay* d = DsStateOf(wp);
  if (!d) return;
  // The inverse clip replaced the ordinary one on invertGC, so a clip still in force is set again
  // from clipRect.
  if (d->clipSet)
    DsSetClip(wp, d->clipRect.x, d->clipRect.y, d->clipRect.width, d->clipRect.height);
  else if (d->ownDisplay && d->invertGC)
    kvSetClipMask(Dpy, d->invertGC, nullptr);
}

// ---------------------------------------------------------------------------
// Colours.

void WpCMYKtoRGB(int c, int m, int y, int k, int* r, int* g, int* b) {
  const int v[3] = {255 - c, 255 - m, 255 - y};
  int* out[3] = {r, g, b};
  // Black is taken off each complement and stops at 0: c 55, m 155, y 255 with k 50 give 150, 50
  // and 0.
  for (int i = 0; i < 3; ++i) *out[i] = v[i] > k ? v[i] - k : 0;
}

unsigned long WpPixelFromCMYK(WPX*, int c, int m, int y, int k) {
  int r, g, b;
  WpCMYKtoRGB(c, m, y, k, &r, &g, &b);
  if (!Dpy) return (unsigned long)(r << 16 | g << 8 | b);
  const unsigned long pixel = gdk_rgb_xpixel_from_rgb(guint32(r << 16 | g << 8 | b));
  static const unsigned long black = gdk_rgb_xpixel_from_rgb(0);
  // Black is mapped to the widgets' own black pixel, which the XOR value in DsCreateGCs is built
  // from.
  return pixel == black ? WidgetBlackpixel : pixel;
}

unsigned long WpPixelFromColorName(WPX* wp, const char* name) {
  const WpColorDef* c = name ? WpGetColorFromName(wp, name) : nullptr;
  // A null or unknown name gives full black, k 255.
  return c ? WpPixelFromCMYK(wp, c->c, c->m, c->y, c->k) : WpPixelFromCMYK(wp, 0, 0, 0, 255);
}

uint32_t WpPackedCMYKFromColorName(WPX* wp, const char* name) {
  const WpColorDef* c = name ? WpGetColorFromName(wp, name) : nullptr;
  // Equal to c, m and y of 0 with k 255 in the low byte, so an unknown name is black here too.
  if (!c) return 255;
  return uint32_t(c->c) << 24 | uint32_t(c->m) << 16 | uint32_t(c->y) << 8 | uint32_t(c->k);
}

int32_t WpGetRGBFromName(WPX* wp, const char* name) {
  const WpColorDef* c = name ? WpGetColorFromName(wp, name) : nullptr;
  // Packed colours run from 0 to 0xFFFFFF, so a negative value can't be mistaken for one; the two
  // functions below test for it.
  if (!c) return -1;
  int r, g, b;
  WpCMYKtoRGB(c->c, c->m, c->y, c->k, &r, &g, &b);
  return r << 16 | g << 8 | b;
}

int32_t WpGetRGBOrWhiteFromName(WPX* wp, const char* name) {
  const int32_t rgb = WpGetRGBFromName(wp, name);
  return rgb < 0 ? 0xFFFFFF : rgb;
}

int32_t WpGetRGBOrBlackFromName(WPX* wp, const char* name) {
  const int32_t rgb = WpGetRGBFromName(wp, name);
  return rgb < 0 ? 0 : rgb;
}

bool DsUseImgText(WPX* wp, int dex) {
  const DsDisplay* d = DsStateOf(wp);
  // These cases return before the font lookup, which is left to instances with their own window.
  if (!d || !d->ownDisplay || d->imageText == 1 || wp->printing) return true;
  const auto* sm = static_cast<const ScreenMetrics*>(DsGetFontFromAttrDex(wp, dex));
  return !sm || !sm->font;
}
