// The viewport. A document point p shows at window origin + zoom / 1000 x (p - view
// origin); the scroll bars run over the scroll area, which holds the printable part
// of the page, the document's things and the visible rectangle.
#include "geviewport.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "gecmds.h"
#include "gecreate.h"
#include "gedevice.h"
#include "gedoc.h"
#include "gedraw.h"
#include "geframe.h"
#include "gemarks.h"
#include "gepage.h"
#include "geedit.h"
#include "gesel.h"
#include "getextedit.h"
#include "geshell.h"
#include "gestroke.h"
#include "gejava.h"
#include "geview.h"

namespace {

// A zoom of zero or less counts as 1000, which is scale one, so the division in units() has no
// zero divisor.
int32_t zoomOf(int32_t z) { return z > 0 ? z : 1000; }
// Turns a length in the window into document units, capped at the plane: at zoom 2000 a length of
// 4000 covers 2000 units. The 64-bit product keeps screen times 1000 from overflowing.
int32_t units(int64_t screen, int32_t zoom) { return int32_t(std::min<int64_t>(kGePlane, screen * 1000 / zoomOf(zoom))); }
int32_t winW(const GE* ge) { return ge->winRect[2] - ge->winRect[0]; }
int32_t winH(const GE* ge) { return ge->winRect[3] - ge->winRect[1]; }
// In this view vpCtl keeps the origin from being dragged before the page origin.
bool outlineView(const GE* ge) { return ge->docKind == 2 && ge->presView == 5; }
// In this view updateScrollArea leaves the page and the document's things out of the area.
bool sorterView(const GE* ge) { return ge->docKind == 2 && ge->presView == 3; }

// Grows r (left, top, right, bottom) in place, so r must already hold a valid rectangle.
void unite(int32_t* r, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  r[0] = std::min(r[0], x0), r[1] = std::min(r[1], y0);
  r[2] = std::max(r[2], x1), r[3] = std::max(r[3], y1);
}

// The whole window redrawn with the clip on it.
void redrawWindow(GE* ge) {
  gsetClip(ge, ge->winRect);
  drawScreen(ge);
}

}  // namespace

bool geHasMainWindow(const GE* ge) { return ge->shell != nullptr; }

// Only the right and bottom edges move; the left and top of winRect stay. A width of 100 pixels
// gives (4000 + 2) / 3 = 1334 units, where the exact value is 1333.3.
void grUpdateWindowSize(GE* ge, int widthPixels, int heightPixels) {
  ge->windowPixels[0] = widthPixels;
  ge->windowPixels[1] = heightPixels;
  // 40 device units make 3 pixels; a part of a unit counts whole.
  ge->winRect[2] = ge->winRect[0] + int32_t((int64_t(widthPixels) * 40 + 2) / 3);
  ge->winRect[3] = ge->winRect[1] + int32_t((int64_t(heightPixels) * 40 + 2) / 3);
}

// A size reported by gJavaGetWindowSize is passed on as it is; otherwise the extents of winRect
// are the answer.
void grGetWindowSize(GE* ge, int32_t* width, int32_t* height) {
  int w = 0, h = 0;
  if (gJavaGetWindowSize(ge, &w, &h)) {
    *width = w, *height = h;
    return;
  }
  *width = winW(ge);
  *height = winH(ge);
}

void grGetScrollbarPositions(GE* ge, int32_t* horizontal, int32_t* vertical) {
  *horizontal = ge->scrollPosX;
  *vertical = ge->scrollPosY;
}

namespace {

// The bar's position on one axis: the area from its start `from` to its end `to`.
int32_t barPosition(const GE* ge, int32_t position, int32_t from, int32_t to) {
  // In pixel mode the position is taken as given, not made relative to the area.
  if (ge->modeFlags & kGeModePixels) return position;
  if (position < from) return 0;
  // Past the end the bar goes one beyond the range. With an area from 1000 to 5000, position 500
  // gives 0, 3000 gives 2000 and 6000 gives 4001.
  if (position > to) return to - from + 1;
  return position - from;
}

}  // namespace

// Takes a document coordinate but stores it relative to the start of scrollArea, so the area must
// be brought up to date before this call.
int32_t geSetHScrollPos(GE* ge, int32_t position) {
  return ge->scrollPosX = barPosition(ge, position, ge->scrollArea[0], ge->scrollArea[2]);
}

int32_t geSetVScrollPos(GE* ge, int32_t position) {
  return ge->scrollPosY = barPosition(ge, position, ge->scrollArea[1], ge->scrollArea[3]);
}

// Hands the stored scroll state on, so callers set the area and both positions first.
int geModifyWin(GE* ge) {
  if (!geHasMainWindow(ge)) return 0;
  geFramePushScroll(ge);
  gJavaSetHScroll(ge);
  gJavaSetVScroll(ge);
  return 1;
}

// Rebuilds the area from nothing on each call, so it can shrink as well as grow. A null visible
// means the rectangle at the current view origin; vpCtl passes the rectangle it is about to move
// to. Returns whether the area changed.
int updateScrollArea(GE* ge, const int32_t* visible) {
  if (!geHasMainWindow(ge)) return 0;
  // Starts as an empty rectangle at the page origin, which therefore lies inside the area in every
  // view.
  int32_t r[4] = {ge->pageOriginX, ge->pageOriginY, ge->pageOriginX, ge->pageOriginY};
  if (!sorterView(ge)) {
    const GePrintInfo* p = grGetPrint(ge);
    unite(r, p->pageX + p->margins[0], p->pageY + p->margins[1], p->pageX + p->pageWidth - p->margins[2],
          p->pageY + p->pageHeight - p->margins[3]);
    Extent e{};
    // An empty extent is skipped, as its coordinates would otherwise stretch the area for nothing.
    if (getSizeOfGE(ge, &e) && e.right > e.left && e.bottom > e.top) unite(r, e.left, e.top, e.right, e.bottom);
  }
  if (visible)
    unite(r, visible[0], visible[1], visible[2], visible[3]);
  else
    unite(r, ge->viewX, ge->viewY, ge->viewX + units(winW(ge), ge->zoomX), ge->viewY + units(winH(ge), ge->zoomY));
  bool changed = false;
  if (r[0] != ge->scrollArea[0] || r[2] != ge->scrollArea[2]) {
    changed = true;
    const int32_t range = r[2] - r[0];
    // The visible size may not exceed the range it scrolls over: with a range of 5000, a visibleW
    // of 5001 becomes 5000.
    if (ge->visibleW >= range + 1) ge->visibleW = range;
  }
  if (r[1] != ge->scrollArea[1] || r[3] != ge->scrollArea[3]) {
    changed = true;
    const int32_t range = r[3] - r[1];
    if (ge->visibleH >= range + 1) ge->visibleH = range;
  }
  // Stored last because the comparisons above need the previous area.
  std::copy(r, r + 4, ge->scrollArea);
  return changed;
}

int vpCtl(GE* ge, int32_t dx, int32_t dy) {
  if ((dx == 0 && dy == 0) || !geHasMainWindow(ge)) return 0;
  const int32_t spanX = units(winW(ge), ge->zoomX), spanY = units(winH(ge), ge->zoomY);
  int64_t x = int64_t(ge->viewX) - dx;
  if (outlineView(ge)) x = std::max<int64_t>(x, ge->pageOriginX);
  x = std::max<int64_t>(x, 0);
  // The far limit leaves room for the visible span and two pixels. With a span of 8000 and a pixel
  // size of 10 the bound is 119980, and the largest origin is 119979.
  const int64_t xBound = int64_t(kGePlane) - spanX - 2 * ge->pixelSizeX;
  if (x >= xBound) x = xBound - 1;
  int64_t y = int64_t(ge->viewY) - dy;
  const int64_t yBound = int64_t(kGePlane) - spanY - 2 * ge->pixelSizeY;
  if (outlineView(ge)) y = std::max<int64_t>(y, ge->pageOriginY);
  if (y >= yBound) y = yBound - 1;
  // The zero limit comes last, so it wins when the visible height fills the plane and yBound drops
  // below zero.
  y = std::max<int64_t>(y, 0);
  // The distance really moved, after the limits, with the sign of dx and dy. The text and the band
  // must shift by this and not by the amount asked for.
  const int32_t mx = int32_t(ge->viewX - x), my = int32_t(ge->viewY - y);
  if (mx == 0 && my == 0) return 0;
  const int32_t visible[4] = {int32_t(x), int32_t(y), int32_t(x) + spanX, int32_t(y) + spanY};
  // The area has to include the new rectangle before the positions are set, since they are
  // measured from its start.
  updateScrollArea(ge, visible);
  geSetHScrollPos(ge, int32_t(x));
  geSetVScrollPos(ge, int32_t(y));
  geModifyWin(ge);
  const bool dragScroll = ge->ev.edges != 0;
  // The echo is taken down while the old origin still holds; scrollStroke takes up the band again
  // after the redraw.
  if (dragScroll) eraseStrokeEcho(ge);
  // Stays set through the redraw and the ruler update, and is cleared on the way out.
  ge->shellFlags |= kGeShellScrolling;
  ge->viewX = int32_t(x);
  ge->viewY = int32_t(y);
  // The open text is held in window pixels: it moves with the content, so that it
  // stays at its point on the page (left where it was, it would ride along with the
  // view, and typing at the edge would chase it off the page).
  geShiftTextEdit(ge, int32_t(std::lround(double(mx) * ge->zoomX / 1000)),
                  int32_t(std::lround(double(my) * ge->zoomY / 1000)), winW(ge), winH(ge));
  redrawWindow(ge);
  // The band keeps its anchor on the document: its device points move with the view.
  if (dragScroll)
    scrollStroke(ge, ge->strokeJob, int32_t(int64_t(mx) * ge->zoomX / 1000), int32_t(int64_t(my) * ge->zoomY / 1000));
  geSetRulerInfo(ge);
  ge->shellFlags &= uint8_t(~kGeShellScrolling);
  return 1;
}

void newScrollBars(GE* ge, int redraw, int push) {
  if (!geHasMainWindow(ge) || (ge->modeFlags & kGeModePixels)) return;
  const int tool = ge->tool;
  // The tool is put aside while the bars are worked out. It comes back before vpCtl runs, and at
  // the end on either path.
  ge->tool = -1;
  const int32_t oldW = ge->visibleW, oldH = ge->visibleH;
  ge->visibleW = units(winW(ge), ge->zoomX);
  ge->visibleH = units(winH(ge), ge->zoomY);
  const bool grew = ge->visibleW > oldW || ge->visibleH > oldH;
  grUpdatePagelist(ge);
  // Turns the relative bar positions back into document coordinates. This must precede
  // updateScrollArea, which may move the start they are relative to.
  int32_t wantX = ge->scrollPosX + ge->scrollArea[0], wantY = ge->scrollPosY + ge->scrollArea[1];
  updateScrollArea(ge, nullptr);
  bool pulled = false;
  // A view reaching past the area's end is pulled back to it: with the end at 10000 and 4000
  // visible, a wanted 8000 becomes 6000.
  if (ge->scrollArea[2] < wantX + ge->visibleW) wantX = ge->scrollArea[2] - ge->visibleW, pulled = true;
  if (ge->scrollArea[3] < wantY + ge->visibleH) wantY = ge->scrollArea[3] - ge->visibleH, pulled = true;
  wantX = std::max(wantX, 0);
  wantY = std::max(wantY, 0);
  geSetHScrollPos(ge, wantX);
  geSetVScrollPos(ge, wantY);
  if (push) {
    geModifyWin(ge);
    // After a pull the view goes back a further 1500, so 6000 becomes 4500, but not below zero.
    // The positions pushed just before lack this step; vpCtl stores the new ones when it moves.
    if (pulled) wantX = std::max(0, wantX - 1500), wantY = std::max(0, wantY - 1500);
  }
  gsetClip(ge, ge->winRect);
  if (wantX == ge->viewX && wantY == ge->viewY) {
    // With the origin unchanged, only a larger visible size uncovers something new to paint.
    if (grew && redraw) redrawWindow(ge);
  } else {
    ge->tool = tool;
    // vpCtl subtracts its deltas, so passing view minus wanted puts the origin at the wanted
    // point, within its limits.
    vpCtl(ge, ge->viewX - wantX, ge->viewY - wantY);
    if (push && pulled) redrawWindow(ge);
  }
  ge->tool = tool;
  resetStrokeHandler(ge);
}

void doThumb(GE* ge, int hAction, int32_t hValue, int vAction, int32_t vValue) {
  if (ge->modeFlags & kGeModePath) {
    ge->modeFlags &= uint8_t(~kGeModePath);
    unMarkAll(ge);
  }
  killMode(ge);
  doPoly(ge, 4);
  const int tool = ge->tool;
  ge->tool = -1;
  // Gives a delta for vpCtl, where a negative value moves the view forward. With 6000 visible,
  // action 3 gives -5250; for action 5, position 2000 and value 5000 give -3000. Any other action
  // leaves that axis still.
  const auto step = [](int action, int32_t visible, int32_t position, int32_t value) -> int32_t {
    switch (action) {
      case 1: return -750;
      case 2: return 750;
      case 3: return 750 - visible;
      case 4: return visible - 750;
      case 5: return position - value;
      default: return 0;
    }
  };
  const int32_t dx = step(hAction, ge->visibleW, ge->scrollPosX, hValue);
  const int32_t dy = step(vAction, ge->visibleH, ge->scrollPosY, vValue);
  ge->tool = tool;
  if (dx || dy) vpCtl(ge, dx, dy);
  setPalette(ge, 0);
}

// Scales both zooms by one factor and centres the page. It calls neither geModifyWin nor
// redrawWindow itself.
void grZoomToFit(GE* ge, int dx, int dy) {
  if (!geHasMainWindow(ge)) return;
  const int32_t w = units(winW(ge), ge->zoomX), h = units(winH(ge), ge->zoomY);
  const GePrintInfo* p = grGetPrint(ge);
  if (p->pageWidth <= 0 || p->pageHeight <= 0) return;
  // The tighter axis decides: with 20000 by 40000 units visible and a page of 40000 by 50000, the
  // ratios are 0.5 and 0.8, so zoom 1000 becomes 500.
  const double factor = std::min(double(h) / p->pageHeight, double(w) / p->pageWidth);
  statMsg(ge, 23574, 0);
  const int32_t oldX = ge->zoomX, oldY = ge->zoomY;
  ge->zoomX = std::clamp(int32_t(factor * zoomOf(oldX)), 100, 10000);
  ge->zoomY = std::clamp(int32_t(factor * zoomOf(oldY)), 100, 10000);
  rezImages(ge);
  // Needs the new zoom. dx and dy are window lengths taken off before the conversion, and they do
  // not enter the factor above.
  ge->visibleW = units(int64_t(winW(ge)) - dx, ge->zoomX);
  ge->visibleH = units(int64_t(winH(ge)) - dy, ge->zoomY);
  // Half the visible size back from the page's middle; a page near the plane's edge stops at zero
  // instead of being centred.
  ge->viewX = std::max(0, p->pageX + p->pageWidth / 2 - ge->visibleW / 2);
  ge->viewY = std::max(0, p->pageY + p->pageHeight / 2 - ge->visibleH / 2);
  updateScrollArea(ge, nullptr);
  int32_t x = ge->viewX, y = ge->viewY;
  if (int64_t(x) + (winW(ge) - dx) > 127999) x = kGePlane - (winW(ge) - dx);
  if (int64_t(y) + (winH(ge) - dy) > 127999) y = kGePlane - (winH(ge) - dy);
  geSetHScrollPos(ge, x);
  geSetVScrollPos(ge, y);
  geSetRulerInfo(ge);
  statMsg(ge, 0, 0);
}
