// Line drawing to the screen, and the record of what goes elsewhere.
#include "dsdraw.h"

#include <gdk/gdk.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "dsmain.h"
#include "kvtdisplay.h"
#include "kvtext.h"
#include "kvfont.h"
#include "kvutils.h"
#include "wpnames.h"

namespace {

// Lines and text go either straight onto the instance's window or, as records, to the print hook
// or one process-wide list. The display state decides: an instance without one is recorded with
// its coordinates as given, while one that prints or has no display of its own gets its line
// coordinates turned into target units first. The draw functions do nothing for a batch instance
// that is not printing. Converted lines pass through DsPrintLine and text through
// WpDrawImgScaledText, and both hand over to DsRecordCall, so the list keeps call order until it
// is cleared.
std::vector<DsDrawCall>& calls() {
  static std::vector<DsDrawCall> list;
  return list;
}

bool onScreen(const DsDisplay* d, const WPX* wp) { return d->ownDisplay && !wp->printing && d->xWindow; }

// Solid screen lines: a diagonal one of the width, others as one-pixel lines side by side.
void screenLine(DsDisplay* d, int x1, int y1, int x2, int y2, int width, unsigned long pixel) {
  GdkGCValues saved;
  // Only the foreground and the line width are saved and put back. The solid style, cap and join
  // set below stay in drawGC, so code that needs dashes has to set them itself.
  kvGetGCValues(Dpy, d->drawGC, GDK_GC_FOREGROUND | GDK_GC_LINE_WIDTH, &saved);
  kvSetForeground(Dpy, d->drawGC, pixel);
  if (width < 1) width = 1;
  if (x1 != x2 && y1 != y2) {
    kvSetLineAttributes(Dpy, d->drawGC, width, GDK_LINE_SOLID, GDK_CAP_BUTT, GDK_JOIN_MITER);
    kvDrawLine(Dpy, d->xWindow, d->drawGC, x1, y1, x2, y2);
  } else {
    // Extra lines go right or down from the given coordinate: a vertical line at x 10 of width 3
    // covers x 10, 11 and 12. A line whose two ends coincide counts as vertical.
    kvSetLineAttributes(Dpy, d->drawGC, 0, GDK_LINE_SOLID, GDK_CAP_BUTT, GDK_JOIN_MITER);
    const bool vertical = x1 == x2;
    for (int i = 0; i < width; ++i)
      if (vertical)
        kvDrawLine(Dpy, d->xWindow, d->drawGC, x1 + i, y1, x2 + i, y2);
      else
        kvDrawLine(Dpy, d->xWindow, d->drawGC, x1, y1 + i, x2, y2 + i);
  }
  kvChangeGC(Dpy, d->drawGC, 0, GDK_GC_FOREGROUND | GDK_GC_LINE_WIDTH, &saved);
}

// Window pixels to target units: print units while printing, else mils of the
// document rendered into, with the zoom and the render origin.
int targetX(const WPX* wp, const DsDisplay* d, int x) {
  // With zoomX 50 and originX 200, a pixel at 1000 mils becomes 700. The print branch applies
  // neither zoom nor origin.
  const int m = DsPixToMilsX(wp, x);
  return wp->printing ? m : m * d->zoomX / 100 + d->originX;
}
int targetY(const WPX* wp, const DsDisplay* d, int y) {
  const int m = DsPixToMilsY(wp, y);
  return wp->printing ? m : m * d->zoomY / 100 + d->originY;
}

}  // namespace

void DsDrawFineLine(WPX* wp, int x1, int y1, int x2, int y2) {
  DsDisplay* d = DsStateOf(wp);
  if (!d) {
    calls().push_back({DS_FINE_LINE, x1, y1, x2, y2, 1, nullptr, {}});
    return;
  }
  // Fine lines are left out of printing altogether, unlike those of DsDrawLine, which reach the
  // print stream.
  if (d->batch || wp->printing || wp->remoteClient) return;
  // The dots of every fine line lie on one checkerboard.
  if (x1 == x2) {
    // The start moves by one where x1 and y1 are not both even or both odd: a vertical line from
    // (3, 4) starts at (3, 5), a horizontal one from (4, 7) at (5, 7). The far end stays where it
    // was.
    if ((x1 & 1) != (y1 & 1)) ++y1;
  } else if ((x1 & 1) != (y1 & 1)) {
    ++x1;
  }
  if (d->ownDisplay) {
    if (d->xWindow) kvDrawLine(Dpy, d->xWindow, d->dottedGC, x1, y1, x2, y2);
    return;
  }
  DsPrintLine(wp, targetX(wp, d, x1), targetY(wp, d, y1), targetX(wp, d, x2), targetY(wp, d, y2), 1, "");
}

void DsDrawLine(WPX* wp, int x1, int y1, int x2, int y2, int width, const char* color) {
  DsDisplay* d = DsStateOf(wp);
  if (!d) {
    calls().push_back({DS_LINE, x1, y1, x2, y2, width, color, {}});
    return;
  }
  if (d->batch && !wp->printing) return;
  if (d->ownDisplay && !wp->printing) {
    // An own display without a window yet drops the line; it is not recorded instead.
    if (d->xWindow) screenLine(d, x1, y1, x2, y2, width, WpPixelFromColorName(wp, color));
    return;
  }
  // The end pixel belongs to the line, so the end moves one pixel on before the conversion and the
  // line covers that pixel's whole length. After the conversion the same step would add a single
  // target unit.
  const bool vertical = x1 == x2, horizontal = !vertical && y1 == y2;
  if (vertical) ++y2;
  if (horizontal) ++x2;
  int w = DsPixToMilsX(wp, width);
  if (!wp->printing) w = w * d->zoomX / 100;
  // A thin line at a small zoom would come out as width 0: 13 mils at zoom 5 divide down to 0 and
  // are kept at 1.
  if (w < 1) w = 1;
  x1 = targetX(wp, d, x1), x2 = targetX(wp, d, x2), y1 = targetY(wp, d, y1), y2 = targetY(wp, d, y2);
  // Shifts the line by half its width, so a stroke centred on it keeps its near edge at the given
  // coordinate, as on the screen: at w 20, x 100 becomes 110.
  if (vertical) x1 += w / 2, x2 += w / 2;
  if (horizontal) y1 += w / 2, y2 += w / 2;
  DsPrintLine(wp, x1, y1, x2, y2, w, color);
}

void DsDrawLinePixelScreen(WPX* wp, int x1, int y1, int x2, int y2, int width, unsigned long pixel) {
  DsDisplay* d = DsStateOf(wp);
  // A pixel value means something only on its own display, so a line that cannot be shown is
  // dropped, not recorded.
  if (!d || d->batch || wp->printing || wp->remoteClient || !onScreen(d, wp)) return;
  screenLine(d, x1, y1, x2, y2, width, pixel);
}

void DsPrintLine(WPX* wp, int x1, int y1, int x2, int y2, int width, const char* color) {
  const DsDisplay* d = DsStateOf(wp);
  if (d && d->batch && !wp->printing) return;
  DsDrawCall c{DS_PRINT_LINE, x1, y1, x2, y2, width, color, {}};
  // A null name counts as missing from the table without a look-up.
  c.noColor = !color || !WpGetColorFromName(wp, color);
  DsRecordCall(wp, c);
}

void WpDrawImgText(WPX* wp, const WpTextAttrs* attrs, const char* text, int x, int y, const void* clip) {
  const DsDisplay* d = DsStateOf(wp);
  if (!d) {
    // The record's std::string cannot be built from a null pointer, hence the empty text; the test
    // below then keeps null and empty text out of the list.
    DsDrawCall c{DS_IMG_TEXT, x, y, x, y, 0, nullptr, text ? text : ""};
    if (attrs) c.attrs = *attrs;
    if (text && *text) calls().push_back(c);
    return;
  }
  // The zoom must count once. On an own display it goes into the font size (applyZoom 1, no
  // scales); elsewhere it travels as the two scales with applyZoom 0.
  if (d->ownDisplay)
    WpDrawImgScaledText(wp, attrs, text, 0, 0, 1, x, y, clip);
  else
    WpDrawImgScaledText(wp, attrs, text, d->zoomX, d->zoomY, 0, x, y, clip);
}

namespace {

// The text widened to the rich-text engine's characters, in a buffer kept for the
// process and grown 200 characters at a time.
const uint16_t* wide(const char* text, int n) {
  static std::vector<uint16_t> buffer;
  // 450 characters make room for 600. The returned pointer holds only until the next call, which
  // may move or overwrite the buffer.
  if (buffer.size() < size_t(n)) buffer.resize((size_t(n) / 200 + 1) * 200);
  // Through unsigned char, bytes above 127 stay 128 to 255 and are not sign-extended into large
  // 16-bit codes.
  for (int i = 0; i < n; ++i) buffer[size_t(i)] = static_cast<unsigned char>(text[i]);
  return buffer.data();
}

}  // namespace

void WpDrawImgScaledText(WPX* wp, const WpTextAttrs* attrs, const char* text, int hscale, int vscale, int applyZoom,
                         int x, int y, const void* clip) {
  DsDisplay* d = DsStateOf(wp);
  if ((d && d->batch && !wp->printing) || !text || !*text) return;
  if (!d || !d->ownDisplay || wp->printing || !d->xWindow || !attrs || !attrs->face) {
    DsDrawCall c{DS_IMG_SCALED_TEXT, x, y, x, y, 0, nullptr, text};
    if (attrs) c.attrs = *attrs;
    c.hscale = hscale;
    c.vscale = vscale;
    c.applyZoom = applyZoom;
    DsRecordCall(wp, c);
    return;
  }
  // The clip in mils: the instance's, within the one given.
  int32_t box[4] = {INT32_MIN / 4, INT32_MIN / 4, INT32_MAX / 2, INT32_MAX / 2};
  const int32_t* given = static_cast<const int32_t*>(clip);
  if (given) std::copy(given, given + 4, box);
  if (d->clipSet) {
    const int cx = DsPixToMilsX(wp, d->clipRect.x) * d->zoomX / 100, cy = DsPixToMilsY(wp, d->clipRect.y) * d->zoomY / 100;
    const int cr = DsPixToMilsX(wp, d->clipRect.x + d->clipRect.width) * d->zoomX / 100;
    const int cb = DsPixToMilsY(wp, d->clipRect.y + d->clipRect.height) * d->zoomY / 100;
    const int l = std::max(box[0], cx), t = std::max(box[1], cy);
    // A box holds a corner and a size, so the far edges are sums. The open box starts at a quarter
    // of the lowest int and spans half the highest, which keeps these sums from overflowing.
    const int r = std::min(box[0] + box[2], cr), b = std::min(box[1] + box[3], cb);
    if (r <= l || b <= t) return;
    box[0] = l, box[1] = t, box[2] = r - l, box[3] = b - t;
  }
  if (!kvTextGC) kvtInitGCs(d->xWindow);
  Kvtext t;
  std::memset(&t, 0, sizeof t);
  TextAttr a{};
  a.fontName = const_cast<char*>(attrs->face);
  a.bold = attrs->textFlags & WP_TF_BOLD ? 1 : 0;
  a.italic = attrs->textFlags & WP_TF_ITALIC ? 1 : 0;
  // Size 12 gives 120000 at zoom 100, the same as without zoom, and 60000 at zoom 50.
  a.size = applyZoom ? attrs->size * 100 * d->zoom : attrs->size * 10000;
  a.textColor = WpPackedCMYKFromColorName(wp, attrs->color);
  // The engine's own colour look-up gives indexes of the drawings' colour table, not
  // pixels of this display: the text is given the window's pixel of its colour, as
  // draft text is drawn with.
  a.directPixel = int32_t(WpPixelFromColorName(wp, attrs->color));
  uint32_t mask = TA_NAME | TA_BOLD_BIT | TA_ITALIC_BIT | TA_SIZE_BIT | TA_TEXTCOLOR | TA_DIRECTPIXEL;
  // Both scales must be positive. WpDrawImgText passes zeros for an own display, and the scale
  // bits then stay out of the mask.
  if (hscale > 0 && vscale > 0) {
    a.scaleX = hscale * 100;
    a.scaleY = vscale * 100;
    mask |= TA_SCALEX | TA_SCALEY;
  }
  setDefaultTextAttrs(&t, &a, mask);
  const int n = int(std::strlen(text));
  insChars(&t, wide(text, n), 0, n);
  setPos(&t, Point{x, y});
  // An error string is freed and otherwise ignored; the text object is released either way.
  if (char* err = dispTx(nullptr, d->xWindow, &t, box)) freeErrString(err);
  dkvtext(&t);
}

void DsRecordCall(const DsDrawCall& call) { calls().push_back(call); }
bool (*DsPrintCallHook)(WPX* wp, const DsDrawCall& call) = nullptr;
void DsRecordCall(WPX* wp, const DsDrawCall& call) {
  // The hook is asked only while printing. A call it declines, or one made with no hook installed,
  // falls through to the list.
  if (!wp || !wp->printing || !DsPrintCallHook || !DsPrintCallHook(wp, call)) calls().push_back(call);
}
const std::vector<DsDrawCall>& DsRecordedCalls() { return calls(); }
void DsClearRecordedCalls() { calls().clear(); }
