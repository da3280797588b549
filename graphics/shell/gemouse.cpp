// The mouse entries and the mouse handler. A press the current tool does not take
// (button 2 alone) is only reported at its release, as a paste of the primary
// selection; a drag beyond a window edge scrolls the view 750 units a step, the
// event loop's time-out driving further steps while the pointer stays outside.
#include "gemouse.h"

#include <cstdlib>
#include <cstring>

#include "gecmds.h"
#include "gecreate.h"
#include "gedoc.h"
#include "gemarks.h"
#include "gepoint.h"
#include "gesel.h"
#include "gesnap.h"
#include "grgfx.h"
#include "pxstate.h"
#include "geshell.h"
#include "gestroke.h"
#include "geview.h"
#include "geloop.h"
#include "geviewport.h"
#include "grmacro.h"
#include "kvmsgq.h"
#include "kvvalue.h"
#include "kvgewidgets.h"
#include "xlt.h"

namespace {

// Turns raw pointer input into tool steps in two stages that share the event record ge->ev. The
// doMouse entries constrain the position, clamp it or note the edges it is beyond, store it, and
// return an event kind. The caller puts that kind in the low half of ev.kind and runs
// geMouseHandler, which starts, feeds or ends the stroke echo, scrolls, and runs the tool.
// grMouseAction shows the whole order for a macro call. A press must come first, because it sets
// the anchor, the pointer flags and the saved edges that later moves and the release depend on.
constexpr int kNothing = 15;
// The rest value in autoScroll means that no scroll is running; checkScroll replaces it with the
// step size, and doMouseMove tells the two states apart by it.
constexpr int kAutoScrollRest = 32767, kScrollStep = 750;
constexpr uint8_t kModeShear = 0x10;
constexpr int32_t kXferSelection = 184;
constexpr int kXferWords = 263;

bool inOutlineView(const GE* ge) { return ge->docKind == 2 && ge->presView == 5; }
bool shearMode(const GE* ge) { return ge->modeFlags & (kModeRotate | kModeShear); }
bool constrainDown(const GeMouse* m) { return m->flags & kGeMouseConstrain; }

void storePosition(GE* ge, const GeMouse* mouse) {
  ge->ev.mouse = mouse->at;
  ge->dragPoint = grExtractMousePosition(ge, mouse);
  ge->lastPointer = ge->dragPoint;
}

// The common start of the entries: nothing without a usable button; in the pixel
// editor only the position is kept (true: the entry is done); else the position is
// constrained, checked against the edges and stored.
void startEntry(GE* ge, GeMouse* mouse, int first, bool* done) {
  *done = true;
  // Without button 1 or 2 nothing is stored, so the last position and edges stay as they were.
  if (getSelectType(ge, mouse) == 1) return;
  storePosition(ge, mouse);
  if (ge->modeFlags & kGeModePixels) {
    ge->prevPoint = ge->dragPoint;
    return;
  }
  // The constraint comes before the edge check, so an axis pulled back to the anchor is judged by
  // its held value. Both steps may change mouse->at, which is why the position is stored a second
  // time below.
  grConstrainMouse(ge, mouse, first);
  grMouseWindow(ge, mouse, first);
  storePosition(ge, mouse);
  *done = false;
}

// The step of the shear handler in shear mode, else of the current tool.
void runStep(GE* ge, int step) {
  // Without an editFunc even shear mode falls through to the tool; a negative tool number is run
  // as tool 0.
  if (shearMode(ge) && ge->editFunc)
    ge->editFunc(ge, step);
  else
    geToolFunction(ge->tool < 0 ? 0 : ge->tool)(ge, step);
}

// The dots of a document point in the window.
Point dotsOf(GE* ge, Point p) {
  // vectToVp converts a rectangle in place, so the point is passed as one with equal corners.
  int32_t r[4] = {p.x, p.y, p.x, p.y};
  vectToVp(ge, r);
  return {r[0], r[1]};
}

}  // namespace

Point grExtractMousePosition(GE* ge, const GeMouse* mouse) {
  // A zoom of 0 counts as 1000, which is one unit a dot. With zoom 2000, window origin 100 and
  // view origin 500, dot 300 gives 1000 / 2000 x 200 + 500 = 600.
  const double zx = ge->zoomX ? ge->zoomX : 1000, zy = ge->zoomY ? ge->zoomY : 1000;
  return {int32_t(1000.0 / zx * (int64_t(mouse->at.x) - ge->winRect[0])) + ge->viewX,
          int32_t(1000.0 / zy * (int64_t(mouse->at.y) - ge->winRect[1])) + ge->viewY};
}

int getSelectType(GE*, const GeMouse* mouse) {
  const uint8_t f = mouse->flags;
  if (!(f & kGeMouseButton1)) return (f & kGeMouseButton2) ? 5 : 1;
  // Button 1 wins over button 2, and with both keys down neither test below matches, so the press
  // counts as a plain 2.
  const uint8_t keys = f & (kGeMouseShift | kGeMouseConstrain);
  if (keys == kGeMouseShift) return 3;
  if (keys == kGeMouseConstrain) return 4;
  return 2;
}

int isBoundedTool(GE* ge) {
  if (inOutlineView(ge)) return 0;
  const int t = ge->tool;
  return t == 1 || t == 7 || t == 10 || t == 11 || t == 12 || t == 13;
}

int isBoundedMode(GE* ge) { return (ge->modeFlags & kModeShear) || ge->constraintMode == 3 || (ge->modeFlags & 0x80); }

int isScrollingTool(GE* ge) {
  if (inOutlineView(ge)) return 1;
  const int t = ge->tool;
  // Tool 6 is missing from the bounded list too, so unless a bounded mode is on or the outline
  // view is shown, its pointer beyond an edge is neither clamped nor scrolls the view.
  return !(t == 1 || t == 6 || t == 7 || t == 10 || t == 11 || t == 12 || t == 13);
}

int isFilterable(GE* ge) { return ge->tool != 0 && ge->tool != 6; }

int isConstrainable(GE* ge) {
  const int k = ge->tool;
  return k == 0 || k == 2 || k == 6 || k == 7 || k == 8 || k == 11 || k == 12;
}

int isSquarableTool(GE* ge) {
  const int t = ge->tool;
  return !(t == 0 || t == 3 || t == 6 || t == 10 || t == 12);
}

int isShapableType(GE*, const thing* t) {
  if (!t || (t->flags[0] & F0_LOCKED)) return 0;
  if (t->kind == 8) {
    const auto* r = static_cast<const RectData*>(t->data);
    // A rectangle qualifies only with square corners; one without data counts as square.
    return !r || (r->radiusX == 0 && r->radiusY == 0);
  }
  return t->kind == 1 || t->kind == 4 || t->kind == 5 || t->kind == 7 || t->kind == 9;
}

int okToEnterPointMode(GE* ge) {
  const int t = ge->tool;
  // These two tools qualify only while the start is still pending; a move whose echo is running,
  // or the release, clears that flag.
  if (t == 3 || t == 10) return (ge->shellFlags & kGeShellPendingStart) != 0;
  return !(t == 1 || t == 12 || t == 13);
}

// Measured from the last handled step, whereas mouse_displaced measures from the press.
int mouse_moved(GE* ge) { return ge->dragPoint.x != ge->prevPoint.x || ge->dragPoint.y != ge->prevPoint.y; }
int mouse_displaced(GE* ge) { return ge->dragPoint.x != ge->dragStart.x || ge->dragPoint.y != ge->dragStart.y; }
// The moved flag is tested as well, so a drag that comes back to its starting point is not taken
// for a pick.
int mouse_is_a_pick(GE* ge) { return !(ge->ev.pointer & kGePtrMoved) && !mouse_displaced(ge); }

void pxConstrainMouse(GE* ge, GeMouse* mouse, int first) {
  GeEventRec& ev = ge->ev;
  if (first) ev.anchor = mouse->at;
  constexpr int kPixelLine = 20006;
  if (!constrainDown(mouse) || ge->tool != kPixelLine) return;
  // With the anchor at (100, 100), a pointer at (140, 110) becomes (140, 100). On a tie x is the
  // axis held.
  if (std::llabs(int64_t(ev.anchor.y) - mouse->at.y) < std::llabs(int64_t(ev.anchor.x) - mouse->at.x))
    mouse->at.y = ev.anchor.y;
  else
    mouse->at.x = ev.anchor.x;
}

void grConstrainMouse(GE* ge, GeMouse* mouse, int first) {
  GeEventRec& ev = ge->ev;
  if (first) {
    // The anchor is kept even when the constrain key is up, so that pressing the key in mid-drag
    // still finds a start.
    ev.anchor = mouse->at;
    ev.clicks &= uint8_t(~kGeClickAxisChosen);
  }
  if (!constrainDown(mouse) || !isConstrainable(ge)) return;
  // The press itself is the start of the line; a later step takes the start the
  // tool recorded for it.
  if (!first && !(ev.clicks & kGeClickAxisChosen)) {
    // dragStart is in document units and must become dots before it can be compared with
    // mouse->at. The flag set below limits this to the first constrained step after the press.
    if (ge->tool == 2 || ge->tool == 12) ev.anchor = dotsOf(ge, ge->dragStart);
    ev.clicks |= kGeClickAxisChosen;
  }
  // Other constrainable tools leave here with their position unchanged; only 0 and 2 are held to
  // an axis.
  if (ge->tool != 2 && ge->tool != 0) return;
  // From anchor (200, 200) to pointer (260, 190) the distances are 60 and 10, so y goes back to
  // 200. The 64-bit differences cannot overflow.
  const int64_t dx = int64_t(ev.anchor.x) - mouse->at.x, dy = int64_t(ev.anchor.y) - mouse->at.y;
  if (std::llabs(dx) > std::llabs(dy))
    mouse->at.y = ev.anchor.y;
  else
    mouse->at.x = ev.anchor.x;
}

void grMouseCheckEdges(GE* ge, GeMouse* mouse) {
  GeEventRec& ev = ge->ev;
  ev.edges = 0;
  // For a remote shell no edge is tested: the position is not clamped and the edges stay 0, which
  // also puts scrolling to rest below.
  if (!(ge->shellFlags & kGeShellRemote)) {
    const bool bounded = isBoundedTool(ge) || isBoundedMode(ge);
    const bool scrolls = isScrollingTool(ge);
    const int32_t* w = ge->winRect;
    // Clamping takes precedence over scrolling, so a bounded tool never sets an edge bit. The bits
    // combine at a corner: beyond left and top gives 8 + 4 = 12.
    auto edge = [&](int32_t& v, int32_t limit, bool beyond, uint8_t bit) {
      if (!beyond) return;
      if (bounded)
        v = limit;
      else if (scrolls)
        ev.edges |= bit;
    };
    edge(mouse->at.x, w[0], mouse->at.x < w[0], 8);
    edge(mouse->at.x, w[2], mouse->at.x > w[2], 2);
    edge(mouse->at.y, w[1], mouse->at.y < w[1], 4);
    edge(mouse->at.y, w[3], mouse->at.y > w[3], 1);
  }
  if (ev.edges == 0) {
    // Back inside the window, or clamped to it, the rest value lets doMouseMove report ordinary
    // moves again.
    ev.autoScroll = kAutoScrollRest;
    ge_set_autosave_timer(ge, &ev);
  }
}

void grMouseWindow(GE* ge, GeMouse* mouse, int down) {
  grMouseCheckEdges(ge, mouse);
  // The press records its own edges, so the first move is reported as a crossing only if the edges
  // differ from these.
  if (down) ge->ev.savedEdges = ge->ev.edges;
}

void checkScroll(GE* ge) {
  GeEventRec& ev = ge->ev;
  int32_t dx = 0, dy = 0;
  // The outline view scrolls vertically only. A horizontal edge alone then leaves by the return
  // below, with the edges and autoScroll untouched.
  if (!inOutlineView(ge)) {
    if (ev.edges & 8) dx = kScrollStep;
    if (ev.edges & 2) dx = -kScrollStep;
  }
  if (ev.edges & 4) dy = kScrollStep;
  if (ev.edges & 1) dy = -kScrollStep;
  if (!dx && !dy) return;
  vpCtl(ge, dx, dy);
  ev.autoScroll = kScrollStep;
  ev.edges = 0;
}

// The pixel editor takes the pointer in pels of its window: down 1, move 2, up 0; a
// line held by the constrain key keeps to the axis it strays from the press least.
void pixelEvent(GE* ge, GeMouse* mouse, int kind) {
  PixedState* px = pxStateOf(ge);
  if (!px || getSelectType(ge, mouse) == 1) return;
  // This changes mouse->at itself, so the position startEntry stores afterwards is the constrained
  // one.
  pxConstrainMouse(ge, mouse, kind == 1);
  Point at{};
  pxSquarify(ge, mouse->at.x - ge->winRect[0], mouse->at.y - ge->winRect[1], constrainDown(mouse), &at, kind == 1);
  PXmouseAct(ge, px, at.x, at.y, kind);
}

int doMouseSubDown(GE* ge, GeMouse* mouse, int clicks) {
  const int select = getSelectType(ge, mouse);
  bool done = false;
  pixelEvent(ge, mouse, 1);
  startEntry(ge, mouse, 1, &done);
  if (done) return kNothing;
  GeEventRec& ev = ge->ev;
  ev.pointer &= uint8_t(~(kGePtrMoved | kGePtrRelease | kGePtrExtend));
  // The flag outlives this call: doMouseMove drops moves while it is set, and doMouseUp turns the
  // release into the paste and clears it.
  if (select == 5) ev.pointer |= kGePtrRelease;
  if (ge->tool == 0 && (select == 3 || select == 4)) ev.pointer |= kGePtrExtend;
  ge->pressFlags = (ev.pointer & kGePtrExtend) ? kPressAdds : 0;
  if (constrainDown(mouse)) {
    // The key's state at the press is kept here for the move and release handlers, which do not
    // see the mouse record.
    ge->aidFlags |= kAidConstrain;
    if (isSquarableTool(ge)) resetStrokeHandler(ge);
  } else {
    ge->aidFlags &= uint8_t(~kAidConstrain);
  }
  ev.clicks &= uint8_t(~0x07);
  if (clicks == 2) ev.clicks |= 1;
  if (clicks == 3) ev.clicks |= 2;
  if (clicks == 4) ev.clicks |= 4;
  // The tools ask the click count (isDoubleClickEvent): 0 for a single press.
  ge->clickFlags = uint8_t((ge->clickFlags & ~kClickCount) | (clicks > 1 ? (clicks > 3 ? 3 : clicks - 1) : 0));
  return (ev.pointer & kGePtrRelease) ? kNothing : 1;
}

int doMouseDown1(GE* ge, GeMouse* mouse) {
  gePokeDialogs(ge, 10223, nullptr);
  return doMouseSubDown(ge, mouse, 1);
}
int doMouseDown2(GE* ge, GeMouse* mouse) { return doMouseSubDown(ge, mouse, 2); }
int doMouseDown3(GE* ge, GeMouse* mouse) { return doMouseSubDown(ge, mouse, 3); }
int doMouseDown4(GE* ge, GeMouse* mouse) { return doMouseSubDown(ge, mouse, 4); }

int doMouseMove(GE* ge, GeMouse* mouse) {
  bool done = false;
  pixelEvent(ge, mouse, 2);
  startEntry(ge, mouse, 0, &done);
  if (done) return kNothing;
  GeEventRec& ev = ge->ev;
  ev.clicks &= uint8_t(~0x07);
  if (ev.pointer & kGePtrRelease) return kNothing;
  // A change of edges is reported even while scrolling. Leaving on the left gives edges 8 against
  // saved 0, so 2 is returned and the handler scrolls. Further moves out there find 8 against 8
  // with autoScroll at 750 and are dropped, until coming back inside restores the rest value.
  if (ev.edges != ev.savedEdges) {
    ev.savedEdges = ev.edges;
    return 2;
  }
  return ev.autoScroll == kAutoScrollRest ? 2 : kNothing;
}

int doMouseUp(GE* ge, GeMouse* mouse) {
  bool done = false;
  if (pxStateOf(ge)) {
    // A release reports no buttons: the pixel editor ends the drag it started.
    Point at{};
    pxConstrainMouse(ge, mouse, 0);
    pxSquarify(ge, mouse->at.x - ge->winRect[0], mouse->at.y - ge->winRect[1], 0, &at, 0);
    PXmouseAct(ge, pxStateOf(ge), at.x, at.y, 0);
    // This branch returns before startEntry, so the position has to be stored here.
    storePosition(ge, mouse);
    return kNothing;
  }
  startEntry(ge, mouse, 0, &done);
  if (done) return kNothing;
  GeEventRec& ev = ge->ev;
  if (!(ev.pointer & kGePtrRelease)) return 0;
  ev.pointer &= uint8_t(~kGePtrRelease);
  // The release of a press no tool took pastes the primary selection.
  int32_t body[kXferWords];
  body[0] = 2;
  for (int i = 1; i < kXferWords; i++) body[i] = (ge->modeFlags & kGeModePixels) ? 1 : 0;
  KvSendMes(ge->pid, kXferSelection, body, sizeof body);
  return kNothing;
}

void geHandleMouseDown(GE* ge, int previousKind) {
  markPart(ge, nullptr, 0, 0);
  if (!shearMode(ge)) statMsg(ge, 0, 0);
  ge->stuckThing = nullptr;
  const int started = echoStroke(ge, 1);
  checkScroll(ge);
  if (started) {
    // The start is set before the tool runs, so its first step already sees the new drag origin.
    ge->dragStart = ge->dragPoint;
    if (isFilterable(ge)) ge->shellFlags |= kGeShellFiltered;
    // A press repeated at the same point does not run the tool again. prevPoint is updated only
    // afterwards, since this test needs the old value.
    if (!(previousKind == 1 && !mouse_moved(ge))) runStep(ge, 1);
    ge->prevPoint = ge->dragPoint;
  } else {
    ge->dragStart = ge->dragPoint;
  }
}

void geHandleMouseMove(GE* ge, int previousKind) {
  if ((ge->aidFlags & kAidConstrain) && ge->tool != 6) setPoint(ge);
  if (echoStroke(ge, 2)) {
    checkScroll(ge);
    ge->shellFlags &= uint8_t(~kGeShellPendingStart);
    if (!(previousKind == 2 && !mouse_moved(ge))) runStep(ge, 2);
  } else {
    checkScroll(ge);
  }
  ge->prevPoint = ge->dragPoint;
  // Set even if the tool step was skipped, so the coming release is no longer a pick.
  ge->ev.pointer |= kGePtrMoved;
}

// Ends a drag or a pick. A pick leaves shear mode and, where the tool allows it, enters point mode
// before the common ending runs the tool's last step and resets the state kept for one drag.
void geHandleMouseUp(GE* ge, int previousKind) {
  GeEventRec& ev = ge->ev;
  bool echoEnded = false;
  if (mouse_is_a_pick(ge)) {
    ge->modeFlags &= uint8_t(~kModeShear);
    if (okToEnterPointMode(ge)) {
      echoStroke(ge, 0);
      // Remembers that the echo has ended, so the common path below does not end it twice.
      echoEnded = true;
      if (ge->tool != 0) {
        doPoint(ge, 1);
        gePokeDialogs(ge, 10206, nullptr);
      }
      markPrim(ge, 0, 0);
      // Cleared so that checkScroll below does not move the view on a pick.
      ev.edges = 0;
    }
  }
  if ((ge->aidFlags & kAidConstrain) && ge->tool != 6) setPoint(ge);
  checkScroll(ge);
  if (!echoEnded) echoStroke(ge, 0);
  ge->shellFlags &= uint8_t(~kGeShellPendingStart);
  if (!(previousKind == 0 && !mouse_moved(ge))) runStep(ge, 0);
  ge->shellFlags &= uint8_t(~kGeShellFiltered);
  ev.autoScroll = ev.autoScrollRest = kAutoScrollRest;
  // Tools 3 and 10 keep their stroke handler over the release, the same two that
  // okToEnterPointMode ties to a pending start.
  if (ge->tool != 3 && ge->tool != 10) resetStrokeHandler(ge);
  ge->prevPoint = ge->dragPoint;
  ge->aidFlags &= uint8_t(~kAidConstrain);
  // Constraint mode 3 lasts for one drag; it also clamps the pointer through isBoundedMode.
  if (ge->constraintMode == 3) ge->constraintMode = 0;
  if (ge->docKind != 1) setPalette(ge, 0);
  geSetPointerCursor(ge);
  textMsg(ge, nullptr);
  GEnotifyOnNewMark(ge);
  geJavaSelectionChange(ge);
}

void geMouseHandler(GE* ge, GeEventRec* ev) {
  const int kind = ev->kind & 0x0F, previous = ev->kind >> 4;
  switch (kind) {
    case 0: geHandleMouseUp(ge, previous); break;
    case 1: geHandleMouseDown(ge, previous); break;
    case 2: geHandleMouseMove(ge, previous); break;
    default: break;
  }
  ev->lastKind = kind;
  // The kind goes into both halves, and the next entry's kind replaces the low one. After a press
  // the byte is 0x11; a move makes it 0x12, read as kind 2 after kind 1. A kind of 15 runs no
  // handler but still becomes the previous kind.
  ev->kind = uint8_t(kind << 4 | kind);
}

void geSetPointerCursor(GE* ge) {
  if ((ge->modeFlags & kGeModePixels) || !ge->shell) return;
  const int tool = ge->tool;
  if (tool == 0 && (ge->modeFlags & kModeRotate))
    KvSetCursorShape(static_cast<GtkWidget*>(ge->workWidget), -1, tool);
  else if (tool == 0 || tool == 1 || tool == 13)
    KvSetCursorShape(static_cast<GtkWidget*>(ge->workWidget), getHandleType(ge), tool);
  else
    KvSetCursorShape(static_cast<GtkWidget*>(ge->workWidget), 0, tool);
}

void doHelp(GE* ge) { statMsg(ge, 23573, 0); }

char* grMouseAction(GE* ge, KelData args, KelData*) {
  const int n = KvIsArray(args) ? KvArraySize(args) : 0;
  if (n < 1 || KvIsNullWord(KvArrayElement(args, 0))) return geCopyText(ge, XLT("No mouse code."));
  const int action = KvIntFromArray(args, 0);
  const bool dots = n > 4 && !KvIsNullWord(KvArrayElement(args, 4)) && KvIntFromArray(args, 4) != 0;
  double ux = 0, uy = 0;
  if (dots) {
    gConvertDotsToUnits(ge, n > 1 ? KvIntFromArray(args, 1) : 0, n > 2 ? KvIntFromArray(args, 2) : 0, &ux, &uy);
  } else {
    if (n > 1 && KvIsNumber(KvArrayElement(args, 1))) ux = KvFloatFromArray(args, 1);
    if (n > 2 && KvIsNumber(KvArrayElement(args, 2))) uy = KvFloatFromArray(args, 2);
  }
  // Both input forms meet here in units and become dots. Without a key array the record counts as
  // a window position with button 1 down.
  GeMouse mouse{{grUnitsToDots(ge, ux), grUnitsToDots(ge, uy)}, kGeMouseWindow | kGeMouseButton1};
  const KelData keys = n > 3 ? KvArrayElement(args, 3) : KV_NULL;
  if (KvIsArray(keys)) {
    static const uint8_t bits[9] = {kGeMouseWindow, kGeMouseButton1, kGeMouseButton2, kGeMouseButton3, 0, 0,
                                    kGeMouseShift, kGeMouseConstrain, 0x40};
    // A given array replaces the defaults completely, so leaving out its first element makes the
    // position a page position.
    mouse.flags = 0;
    const int count = KvArraySize(keys);
    for (int i = 0; i < count && i < 9; i++)
      if (!KvIsNullWord(KvArrayElement(keys, i)) && KvBoolFromArray(keys, i)) mouse.flags |= bits[i];
  }
  if (!(mouse.flags & kGeMouseWindow)) {
    // The reverse of grExtractMousePosition with the page origin added. With zoom 2000, page
    // origin 50, view origin 30 and window origin 10, position 100 becomes 2 x 120 + 10 = 250.
    mouse.at.x = int32_t(ge->zoomX / 1000.0 * (int64_t(mouse.at.x) + ge->pageOriginX - ge->viewX) + ge->winRect[0]);
    mouse.at.y = int32_t(ge->zoomY / 1000.0 * (int64_t(mouse.at.y) + ge->pageOriginY - ge->viewY) + ge->winRect[1]);
  }
  int kind;
  switch (action) {
    case 0: kind = doMouseUp(ge, &mouse); break;
    case 1: kind = doMouseMove(ge, &mouse); break;
    case 2: kind = doMouseDown1(ge, &mouse); break;
    case 3: kind = doMouseDown2(ge, &mouse); break;
    case 4: kind = doMouseDown3(ge, &mouse); break;
    case 5: kind = doMouseDown4(ge, &mouse); break;
    default: return nullptr;
  }
  ge->ev.mouseFlags = mouse.flags;
  // The upper half still holds the previous kind, which the handler needs to recognise repeats.
  ge->ev.kind = uint8_t((ge->ev.kind & 0xF0) | (kind & 0x0F));
  geMouseHandler(ge, &ge->ev);
  return nullptr;
}
