// The text tool places the text location and types; the text-box tool drags out a
// bounded text box or passes a press on a text to text editing; the zoom tool zooms
// in on a dragged rectangle or out by half with a click.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "gecmds.h"
#include "gecreate.h"
#include "gedoc.h"
#include "gedraw.h"
#include "geedit.h"
#include "gemarks.h"
#include "gepoint.h"
#include "geshell.h"
#include "gestroke.h"
#include "geview.h"
#include "getextedit.h"
#include "getools.h"

namespace {

constexpr int kZoomMessage = 23574;
constexpr int kPokeZoom = 10230;

// In the outline view pressEdits hands every press to the edit function, whatever was hit.
bool outliner(const GE* ge) { return ge->docKind == 2 && ge->presView == 5; }

// A press that edits a text or drags a guide: 1 when the edit function took it.
bool pressEdits(GE* ge) {
  // The snapshot and the point mode reset happen for every press, including one that turns out not
  // to edit and returns false.
  geSnapshotTextEdit(ge, 1);
  grInitPointMode(ge);
  const bool guide = ge->downHandle == kHandleHGuide || ge->downHandle == kHandleVGuide;
  if (guide || (ge->downThing && tIsActive(ge, ge->downThing)) || outliner(ge)) {
    // The call below goes through editFunc, so it relies on this one having set it. The same
    // function then gets the motions and the release, until cleanUp clears it.
    grLoadEditFunction(ge);
    ge->editFunc(ge, 1);
    return true;
  }
  return false;
}

// For a press on a thing whose text is not being edited: primitive 0 is chosen and the marks are
// removed before doPoint handles the press.
void toPointer(GE* ge) {
  markPrim(ge, 0, 0);
  noMarks(ge, 1, 1);
}

// A release on a thing without typing: the thing is chosen and the pointer comes back.
void chooseHit(GE* ge, thing* hit) {
  terminateTextEdit(ge);
  noMarks(ge, 1, 1);
  if (hit && !(hit->flags[0] & F0_SELECTED)) markPart(ge, hit, 1, 1);
  ge->textCursor[0] = ge->dragPoint.x, ge->textCursor[1] = ge->dragPoint.y;
  markPrim(ge, 0, 0);
}

// Ends the gesture. A function left in editFunc would receive later motions, and the next release
// would be taken for the end of an edit.
void cleanUp(GE* ge) {
  ge->downThing = nullptr;
  ge->editFunc = nullptr;
  ge->editMode = 0;
  textMsg(ge, nullptr);
  ge->ev.clicks = 0;
}

// Mode 3 brings a typed character and mode 2 a motion. Motions with no edit function loaded do
// nothing here.
void keyOrMotion(GE* ge, int mode) {
  if (mode == 3) {
    geInsertTextChar(ge, ge->ev.body[0]);
  } else if (mode == 2 && ge->editFunc) {
    ge->editFunc(ge, 2);
  }
}

// Converts a device length to document units. Zoom is in thousandths, so 500 device units at zoom
// 2000 cover 250 document units; a zoom of 0 counts as 1000.
int32_t windowUnits(int32_t zoom, int32_t device) { return int32_t(1000.0 / (zoom ? zoom : 1000) * device); }

// Called once the zoom, the view origin and the visible size are all set, as the scroll bars,
// rulers and repaint follow them.
void showView(GE* ge) {
  geModifyWin(ge);
  newScrollBars(ge, 0, 0);
  geSetRulerInfo(ge);
  rePicture(ge, 1, ge->workRect);
  statMsg(ge, 0, 0);
}

void backToTool(GE* ge) {
  if (ge->prefFlags & kPrefKeepTool)
    markPrim(ge, ge->chosenTool, 15);
  else
    markPrim(ge, 0, 15);
}

}  // namespace

// Both sides must be longer than 100: 101 by 101 is enough, 100 by 500 is not. The corners may
// come in either order, and the differences are taken in 64 bits so that distant corners cannot
// overflow.
int enough_for_textbox(GE*, const int32_t* r) {
  return std::llabs(int64_t(r[2]) - r[0]) > 100 && std::llabs(int64_t(r[3]) - r[1]) > 100 ? 1 : 0;
}

void doText(GE* ge, int mode) {
  if (mode == 3 || mode == 2) return keyOrMotion(ge, mode);
  if (mode == 1) {
    if (pressEdits(ge)) return;
    if (ge->downThing) toPointer(ge);
    doPoint(ge, 1);
    return;
  }
  if (mode != 0) return;
  // A release with an edit function finishes that edit. Otherwise a hit thing is chosen, except in
  // the outline view.
  if (ge->editFunc) {
    ge->editFunc(ge, 0);
  } else if (!outliner(ge) && ge->downThing) {
    chooseHit(ge, ge->downThing);
  }
  cleanUp(ge);
}

void doTxtbox(GE* ge, int mode) {
  if (mode == 3 || mode == 2) return keyOrMotion(ge, mode);
  if (mode == 1) {
    if (pressEdits(ge)) return;
    if (ge->downThing) {
      toPointer(ge);
      doPoint(ge, 1);
      return;
    }
    // An empty editFunc tells the release that this was a box drag and not a text edit.
    ge->editFunc = nullptr;
    ge->pointStrokeJob = (ge->aidFlags & kAidConstrain) ? kStkSquare : kStkRect;
    ge->pointStrokeFollows = 0;
    int32_t r[4] = {ge->dragPoint.x, ge->dragPoint.y, ge->dragPoint.x, ge->dragPoint.y};
    // The stroke's anchor is given in viewport coordinates, while dragPoint stays in document
    // units.
    vectToVp(ge, r);
    const Point anchor{r[0], r[1]};
    setPrimStroke(ge, &anchor);
    ge->textCursor[0] = ge->dragPoint.x, ge->textCursor[1] = ge->dragPoint.y;
    ge->downFlags2 |= 0x08;
    return;
  }
  if (mode != 0) return;
  if (ge->editFunc) {
    ge->editFunc(ge, 0);
    cleanUp(ge);
    return;
  }
  int32_t r[4] = {ge->dragStart.x, ge->dragStart.y, ge->dragPoint.x, ge->dragPoint.y};
  if (ge->aidFlags & kAidConstrain) {
    // Square: the longer side wins, in the drag's direction.
    const int64_t w = int64_t(r[2]) - r[0], h = int64_t(r[3]) - r[1];
    // A drag from (100, 100) to (400, -50) has a width of 300 and a height of -150, so the side is
    // 300 and the far corner becomes (400, -200).
    const int64_t side = std::max(std::llabs(w), std::llabs(h));
    r[2] = int32_t(r[0] + (w < 0 ? -side : side));
    r[3] = int32_t(r[1] + (h < 0 ? -side : side));
    ge->aidFlags &= uint8_t(~kAidConstrain);
  }
  if (enough_for_textbox(ge, r)) {
    terminateTextEdit(ge);
    noMarks(ge, 1, 1);
    createNewTxtbox(ge, 13, r);
    // The new box is picked up from activeText, which is cleared first so that textEditThing opens
    // the box as a fresh edit.
    if (thing* t = ge->activeText) {
      ge->activeText = nullptr;
      textEditThing(ge, t, 0, 0, 0);
      geSnapshotTextEdit(ge, 1);
      if (!inPaintList(ge, t)) {
        setUndo(ge, 1, 1);
        tAddToPaintList(ge, t, -1, 0);
      }
      t->flags[0] |= kThingPointEdit;
      if (!(t->flags[0] & F0_SELECTED)) markPart(ge, t, 1, 1);
    }
  } else if (ge->downThing) {
    // A drag too small for a box counts as a click: it chooses the hit thing or, on empty ground,
    // moves the text cursor there.
    chooseHit(ge, ge->downThing);
  } else {
    ge->textCursor[0] = ge->dragPoint.x, ge->textCursor[1] = ge->dragPoint.y;
    markPrim(ge, 0, 0);
  }
  cleanUp(ge);
}

void doZoom(GE* ge, int mode) {
  if (mode == 1) {
    noMarks(ge, 1, 1);
    ge->aidFlags &= uint8_t(~kAidSnap);
    ge->pointStrokeJob = kStkWindowRect;
    int32_t r[4] = {ge->dragPoint.x, ge->dragPoint.y, ge->dragPoint.x, ge->dragPoint.y};
    vectToVp(ge, r);
    const Point anchor{r[0], r[1]};
    setPrimStroke(ge, &anchor);
    return;
  }
  if (mode != 0) return;
  const int32_t devW = ge->winRect[2] - ge->winRect[0], devH = ge->winRect[3] - ge->winRect[1];
  // The shell marks the pointer as moved on the first motion after the press.
  if (ge->ev.pointer & kGePtrMoved) {
    if (ge->zoomX >= 10000 && ge->zoomY >= 10000) return;
    statMsg(ge, kZoomMessage, 0);
    const int32_t w = windowUnits(ge->zoomX, devW), h = windowUnits(ge->zoomY, devH);
    const double dx = std::fabs(double(ge->dragPoint.x) - ge->dragStart.x);
    const double dy = std::fabs(double(ge->dragPoint.y) - ge->dragStart.y);
    // k is the window's width over its height, and f the share of the visible area that the
    // rectangle needs, taken from its tighter side so that it fits whole. With 800 by 400 visible
    // and k = 2, a drag of 200 by 50 gives 200 / 2 / 400 = 0.25, and a drag of 100 by 100 gives
    // 100 * 2 / 800 = 0.25. Zoom 1000 then becomes 4000.
    const double k = h ? double(w) / h : 1.0;
    const double visW = ge->visibleW > 0 ? ge->visibleW : w, visH = ge->visibleH > 0 ? ge->visibleH : h;
    double f = dx < dy * k ? dy * k / visW : dx / k / visH;
    // A rectangle of no size would zoom without end: the limit takes it.
    if (!(f > 0)) f = 1e-9;
    // The limit is applied while the value is still a double, since a tiny f gives a quotient too
    // large for int32_t.
    ge->zoomX = int32_t(std::min(10000.0, std::trunc(ge->zoomX / f)));
    ge->zoomY = int32_t(std::min(10000.0, std::trunc(ge->zoomY / f)));
    rezImages(ge);
    int32_t ox = std::max(0, std::min(ge->dragStart.x, ge->dragPoint.x));
    int32_t oy = std::max(0, std::min(ge->dragStart.y, ge->dragPoint.y));
    if (int64_t(ox) + w > 127999) ox = kDocLimit - w;
    if (int64_t(oy) + h > 127999) oy = kDocLimit - h;
    const int32_t area[4] = {ox, oy, ox + w, oy + h};
    updateScrollArea(ge, area);
    ge->scrollPosX = geSetHScrollPos(ge, std::max(0, ox));
    ge->scrollPosY = geSetVScrollPos(ge, std::max(0, oy));
    ge->visibleW = std::min<int32_t>(int32_t(std::lround(f * w)), kDocLimit);
    ge->visibleH = std::min<int32_t>(int32_t(std::lround(f * h)), kDocLimit);
    ge->viewX = ox, ge->viewY = oy;
    showView(ge);
    backToTool(ge);
    return;
  }
  // A click without motion halves the zoom down to a floor of 100: 1000 becomes 500, 150 becomes
  // 100. At the floor the view stays, but the tool change and the notices below still happen.
  if (ge->zoomX > 100 || ge->zoomY > 100) {
    statMsg(ge, kZoomMessage, 0);
    ge->zoomX = std::max(100, ge->zoomX / 2);
    ge->zoomY = std::max(100, ge->zoomY / 2);
    rezImages(ge);
    // Measured after the zoom has changed, so w and h are the larger area now shown. Half of each
    // is taken off the clicked point to centre it: a click at x = 600 with w = 1000 puts the left
    // edge at 100.
    const int32_t w = windowUnits(ge->zoomX, devW), h = windowUnits(ge->zoomY, devH);
    int32_t ox = std::max(0, ge->dragPoint.x - w / 2), oy = std::max(0, ge->dragPoint.y - h / 2);
    const int32_t area[4] = {ox, oy, ox + w, oy + h};
    updateScrollArea(ge, area);
    // The sum is taken in 64 bits, and the outer max keeps the origin at 0 when the window shows
    // more than the whole document.
    if (int64_t(ox) + w > 127999) ox = std::max(0, kDocLimit - w);
    if (int64_t(oy) + h > 127999) oy = std::max(0, kDocLimit - h);
    ge->scrollPosX = geSetHScrollPos(ge, ox);
    ge->scrollPosY = geSetVScrollPos(ge, oy);
    ge->visibleW = std::min(w, kDocLimit);
    ge->visibleH = std::min(h, kDocLimit);
    ge->viewX = ox, ge->viewY = oy;
    showView(ge);
  }
  backToTool(ge);
  gePokeDialogs(ge, kPokeZoom, nullptr);
  geJavaZoomInfo(ge);
}
