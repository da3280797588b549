#include "wpevent.h"
#include "wpdebug.h"
#include "wpstatus.h"

#include <gdk/gdk.h>

#include <sys/time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dscache.h"
#include "dscoords.h"
#include "dscursor.h"
#include "dsdrag.h"
#include "dshit.h"
#include "dsmain.h"
#include "dspointer.h"
#include "dsscroll.h"
#include "dsselect.h"
#include "dswindow.h"
#include "fmmain.h"
#include "fmquick.h"
#include "kvfsnotice.h"
#include "kvgrsvc.h"
#include "kvhostsvc.h"
#include "kvmodules.h"
#include "kvmsgcat.h"
#include "kvkeys.h"
#include "kvmessagebox.h"
#include "kvmsgq.h"
#include "kvprompts.h"
#include "kvregistry.h"
#include "kvjava.h"
#include "dsremote.h"
#include "kvsched.h"
#include "kvtaskcall.h"
#include "kvtasks.h"
#include "kvwindow.h"
#include "ofruntime.h"
#include "wpaction.h"
#include "wpapp.h"
#include "wpbead.h"
#include "wpbltn.h"
#include "wpcall.h"
#include "wpclip.h"
#include "wpcopy.h"
#include "wpcompile.h"
#include "wpcursor.h"
#include "wppara.h"
#include "wptable.h"
#include "wpwords.h"
#include "wpinsetopen.h"
#include "wpidle.h"
#include "ofutil.h"
#include "wpexecute.h"
#include "wpmain.h"
#include "wpmenu.h"
#include "wpruler.h"
#include "wpnav.h"
#include "wpnotice.h"
#include "wpread.h"
#include "wpsavevars.h"
#include "wptop.h"
#include "wputils.h"
#include "wpwrite.h"
#include "widefuncs.h"
#include "xlt.h"

namespace {

// Where the previous press was, for every Dedir window of the process.
int dblClickLastXPlace = 0, dblClickLastYPlace = 0;

constexpr int32_t kMesAppMessage = 101, kMesZoom = 105, kMesType = 129, kMesKelTalk = 163, kMesKelAsync = 203,
                  kMesXfer = 184, kMesDebugger = 185, kMesRunMacro = 202;

bool hostMessageWaiting(WPX*) { return WpHaveIncomingMessage() != 0; }
int incoming() { return WpHaveIncomingMessage(); }

bool inWindow(WPX* wp) { return wp->display && wp->display->ownDisplay; }

bool backgroundPending(WPX* wp) { return wp->numPages > 0 && wp->layoutChanged; }

void turnIdle(WPX* wp) {
  WpLoopState& s = WpAppOf(wp).loop;
  // What the last message did may concern any page: the idle pass looks from the first.
  wp->idleCheckedPages = 0;
  WpProcessActionList(wp, 1, 0);
  bool busy = true;
  while (busy && !WpHaveIncomingMessage()) {
    if (FmQuickPending(wp)) {
      if (WpTimedWait(wp, WpSettings().quickBackgroundTimeout)) break;
      if (FmDoQuickBackGroundWork(wp)) break;
    }
    if (s.idleDelay) {
      if (WpTimedWait(wp, s.idleDelay)) break;
      s.idleDelay = 0;
    }
    WpProcessActionList(wp, 2, 0);
    busy = false;
    constexpr auto kSyncEvery = std::chrono::milliseconds(5);
    auto synced = std::chrono::steady_clock::now();
    while (backgroundPending(wp) && !WpHaveIncomingMessage()) {
      busy = true;
      FmDoBackGroundWork(wp);
      if (WpHaveSelection(wp)) s.cursorRedraw = true;
      WpUpdateCursor(wp);
      if (inWindow(wp)) DsUpdatePointerIfNeeded(wp);
      // A scroll to a line not laid out yet when it was asked (the cursor pushed
      // onto a new page) is made once the line is there.
      if (s.scrollToCursor || DsDelayedScrollPending(wp)) {
        s.scrollToCursor = false;
        if (inWindow(wp)) DsScrollToCursor(wp);
      }
      // The window's keys and clicks wait in the toolkit until it is asked: asked
      // every few milliseconds, they become messages that the pass gives way to,
      // where a key waited for the last page of a long document.
      if (inWindow(wp) && std::chrono::steady_clock::now() - synced >= kSyncEvery) {
        KvSyncDisplay();
        synced = std::chrono::steady_clock::now();
      }
    }
    if (!WpHaveIncomingMessage()) {
      if (inWindow(wp) && DsDelayedScrollPending(wp)) DsScrollToCursor(wp);
      WpSendNecessaryPokes(wp);
      WpUpdateCursor(wp);
      if (inWindow(wp)) DsUpdatePointerIfNeeded(wp);
      DsUpdateRuler(wp, 0);
      s.rulerUpdate = s.pointerUpdate = false;
      // The vertical scroll bar spans the pages the background work laid out since.
      if (inWindow(wp) && wp->docHeight != s.scrolledHeight) {
        s.scrolledHeight = wp->docHeight;
        DsModifyVScroll(wp);
      }
    }
  }
  if (inWindow(wp)) KvSyncDisplay();
}


}  // namespace

int WpHaveIncomingMessage() { return KvPendingMessages(THIMpid()) > 0 ? 1 : 0; }


int WpTimedWait(WPX*, int32_t ms) {
  // What was drawn goes out first; the message stays queued for the turn's own wait,
  // and the toolkit's events keep coming in meanwhile.
  KvSyncDisplay();
  return KvTimedWaitForMessage(THIMpid(), ms);
}

void WpMainLoop(WPX* wp) {
  WpAppState& a = WpAppOf(wp);
  WpLoopState& s = a.loop;
  WpClearError(wp);
  unsigned char bytes[KV_MES_MAX];
  int32_t kind = 0;
  size_t length = 0;
  for (;;) {
    turnIdle(wp);
    if (WpNeedAutoScroll(wp)) WpAutoScroll(wp);
    bool got = false;
    for (;;) {
      got = KvTimedGetMessage(THIMpid(), WpLoopTimeout(wp), &kind, bytes, sizeof bytes, &length) == 1;
      if (got || !WpNeedAutoScroll(wp)) break;
      WpAutoScroll(wp);
    }
    if (got) break;
    WpAutoSave(wp, 0);
    if (WpNeedLinkPoll(wp)) WpPollLinks(wp);
  }
  uint32_t changes = 0;
  bool quick = false;
  if (WpEventRoutine(wp, kind, bytes, std::min(length, sizeof bytes), &changes, &quick) == 0)
    KvMessageAbsorbed(THIMpid());
  WpPaceKeystroke(wp, changes, quick, FmQuickDone(wp));
  (void)s;
  WpUpdateTypingAttrs(wp, 0);
}

void WpPaceKeystroke(WPX* wp, uint32_t savedChangeCount, bool savedQuickFormat, bool quickNow) {
  WpLoopState& s = WpAppOf(wp).loop;
  if (wp->changeCount == savedChangeCount) {
    // Nothing changed: the quick-format word is what it was before the message.
    s.quickFormatDone = savedQuickFormat;
    return;
  }
  s.quickFormatDone = quickNow;
  s.idleDelay = quickNow ? 450 : 0;
}

int WpEventRoutine(WPX* wp, int32_t type, const void* data, size_t length, uint32_t* savedChangeCount,
                   bool* savedQuickFormat) {
  *savedChangeCount = wp->changeCount;
  *savedQuickFormat = FmQuickDone(wp);
  FmClearQuickDone(wp);
  const auto* words = static_cast<const int32_t*>(data);
  switch (type) {
    case KV_MES_XEVENT:
      if (length >= sizeof(KvXEvent)) return WpXEvent(wp, static_cast<const KvXEvent*>(data));
      return 0;
    case kMesType: {
      const std::string text(static_cast<const char*>(data), strnlen(static_cast<const char*>(data), length));
      char* mb = WToMbOneStr(text.c_str());
      WpPseudoKeystrokes(wp, mb ? mb : text.c_str());
      std::free(mb);
      return 0;
    }
    case kMesKelTalk:
    case kMesKelAsync:
      // A request sent as a message carries its code, and may carry its data after it
      // (a remote client's requests do).
      if (length >= sizeof(int32_t)) {
        KvSetKelIpc(words[0]);
        KelData value = KV_NULL;
        if (length > sizeof(int32_t) && KvAsyncKelMessageData(data, length, &value)) KvSetKelMsgData(value);
      }
      WpTalkToKel(wp);
      return 0;
    case kMesRunMacro: {
      const std::string name(static_cast<const char*>(data), strnlen(static_cast<const char*>(data), length));
      if (name.empty() || name[0] == ' ') {
        WpUiNotesOf(wp).errorBoxes.emplace_back(XLT("!No macro to run"));
        SuperMessage(XLT("!No macro to run"));
        return 0;
      }
      WpRunKeyCommand(wp, name.c_str());
      return 0;
    }
    case KV_MES_SYSEVENT: WpSysEvent(wp, words, length); return 0;
    case KV_MES_SCROLL:
      if (length >= sizeof(WpScrollRequest) && inWindow(wp))
        WpScrollEvent(wp, static_cast<const WpScrollRequest*>(data));
      return 0;
    case kMesDebugger: WpDebuggerTalk(wp, data, length); return 0;
    case kMesZoom:
      if (inWindow(wp)) WpRespondToZoomButton(wp);
      return 0;
    case kMesAppMessage: WpACMessage(wp, data, length); return 0;
    case kMesXfer: WpWinXferMessage(wp, data, length); return 0;
    default: return 0;
  }
}

int WpMiddleButtonPaste(WPX* wp, const KvXEvent* e) {
  if (wp->viewOnly) return 0;
  if (e->type == KV_EV_BUTTON_PRESS || e->type == KV_EV_BUTTON_RELEASE) return e->button == 2 || (e->state & 0x200);
  return e->type == KV_EV_MOTION && (e->state & 0x200);
}

int WpMouseAdjust(WPX*, const KvXEvent* e) { return (e->state & GDK_SHIFT_MASK) ? 1 : 0; }

int WpMouseWheelScrollUp(WPX*, const KvXEvent* e) {
  if (e->type == KV_EV_BUTTON_PRESS || e->type == KV_EV_BUTTON_RELEASE) return e->button == 4 || (e->state & 0x800);
  return e->type == KV_EV_MOTION && (e->state & 0x800);
}

int WpMouseWheelScrollDown(WPX*, const KvXEvent* e) {
  if (e->type == KV_EV_BUTTON_PRESS || e->type == KV_EV_BUTTON_RELEASE) return e->button == 5 || (e->state & 0x1000);
  return e->type == KV_EV_MOTION && (e->state & 0x1000);
}

int WpIsDoubleClick(WPX* wp, const KvXEvent* e) {
  WpAppState& a = WpAppOf(wp);
  WpLoopState& s = a.loop;
  const bool dbl = s.pressSeen && uint32_t(e->time - s.lastPressTime) <= 499 &&
                   std::abs(e->x - dblClickLastXPlace) <= a.dragDistance &&
                   std::abs(e->y - dblClickLastYPlace) <= a.dragDistance;
  s.pressSeen = true;
  s.lastPressTime = e->time;
  s.lastPressDouble = dbl;
  dblClickLastXPlace = e->x;
  dblClickLastYPlace = e->y;
  return dbl ? 1 : 0;
}

namespace {
void wheel(WPX* wp, const KvXEvent* e, bool up) {
  const char* key = UPbyName("kvMouseWheelScroll");
  if (!key || std::atoi(key) == 0) return;
  const bool shift = (e->state & GDK_SHIFT_MASK) != 0;
  // Our scroll record is horizontal first: the wheel moves the view up and down.
  const WpScrollRequest r{0, up ? (shift ? 4 : 2) : (shift ? 3 : 1), 0, 0};
  if (inWindow(wp)) WpScrollEvent(wp, &r);
  WpUiNotesOf(wp).wheelScrolls.push_back(r.vAction);
}
}  // namespace

int WpXEvent(WPX* wp, const KvXEvent* e) {
  WpLoopState& s = WpAppOf(wp).loop;
  switch (e->type) {
    case KV_EV_DELETE: WpCloseRequested(wp); return 0;
    case KV_EV_EXPOSE: DsWindowExposed(wp, e); return 0;
    case KV_EV_MOTION:
      if (WpMiddleButtonPaste(wp, e)) return 0;
      if (inWindow(wp)) DsSetPointerShapeFromXY(wp, e->x, e->y);
      if (s.buttonHeld) WpMouseDrag(wp, e->x, e->y, s.lastPressDouble || WpMouseAdjust(wp, e), 0);
      return 0;
    case KV_EV_BUTTON_PRESS:
    case KV_EV_DOUBLE_PRESS:
      if (e->type == KV_EV_DOUBLE_PRESS) return 0;  // the toolkit's own count: ours is the test below
      WpIsDoubleClick(wp, e);
      if (WpMiddleButtonPaste(wp, e)) {
        if (inWindow(wp)) WpPasteSelection(wp, e->x, e->y);
      } else if (WpMouseWheelScrollUp(wp, e)) {
        wheel(wp, e, true);
      } else if (WpMouseWheelScrollDown(wp, e)) {
        wheel(wp, e, false);
      } else if (e->button == 3 && inWindow(wp)) {
        // The right button opens the context menu where the pointer is.
        WpSetRmInfo(wp->display->workWidget);
      } else {
        s.buttonHeld = e->button == 1;
        WpButtonDown(wp, e->x, e->y, WpMouseAdjust(wp, e));
      }
      return 0;
    case KV_EV_BUTTON_RELEASE:
      if (WpMiddleButtonPaste(wp, e) || e->button >= 4) return 0;
      DsUnDrawUnaryCursor(wp);
      WpButtonUp(wp, e->x, e->y, WpMouseAdjust(wp, e));
      return 0;
    case KV_EV_KEY_PRESS: return WpXKeyPressEvent(wp, e, 1);
    case KV_EV_ENTER:
      if (s.autoScroll) WpResetAutoScrollState(wp);
      return 0;
    case KV_EV_LEAVE:
      if (s.buttonHeld && !s.autoScroll) WpSetAutoScrollState(wp);
      if (!s.buttonHeld) WpResetAutoScrollState(wp);
      return 0;
    default: return 0;
  }
}

namespace {

// A range's end at offset 0 stands at the end of the bead before it.
WpRange endBack(WPX* wp, WpRange r) {
  if (r.end.offset == 0 && r.end.bead > r.start.bead && r.end.bead > 1) r.end = {r.end.bead - 1, edBeadEnd(wp, r.end.bead - 1)};
  return r;
}

// The paragraph of the bead, else of the line's first paragraph mark; false for none.
bool paragraphAt(WPX* wp, int bead, const FmLine* line, WpRange* r) {
  if (WpFindRangeOfPara(wp, bead, r)) return true;
  for (int b = line->start.bead; b >= 1 && b <= line->end.bead && b < wp->numBeads; ++b)
    if (WpClassOf(wp, b) == ED_PARAGRAPH) return WpFindRangeOfPara(wp, b, r) != 0;
  return false;
}

// The range a unit gives at a place in a line: the place, its word, the line, the
// paragraph.
WpRange unitAt(WPX* wp, int unit, WpLoc loc, const FmLine* line) {
  WpRange r{loc, loc};
  switch (unit) {
    case 1: EdGetRangeOfWord(wp, loc, false, false, false, &r); break;
    case 2:
      if (line->start.bead > 0) r = endBack(wp, {line->start, line->end});
      break;
    case 3:
      if (!paragraphAt(wp, loc.bead, line, &r)) r = {loc, loc};
      break;
    default: break;
  }
  return r;
}

// The gob and document place under a window point with its line laid out; null
// when none is usable.
FmGob* pressedGob(WPX* wp, int x, int y, WpLoc* loc, int16_t* past) {
  FmGob* g = DsGetGobAndLocationFromXY(wp, loc, x, y, past);
  if (!g || loc->bead < 1 || loc->bead >= wp->numBeads || loc->offset > edBeadEnd(wp, loc->bead) || !g->line ||
      !g->line->urect)
    return nullptr;
  return g;
}

// The form's double-click macro of the cell or entry field under the point; true
// when one ran (or was forbidden), which ends the press.
bool formDoubleClick(WPX* wp, FmGob* g, const WpLoc& loc) {
  if (FmURectIsCell(g->line->urect)) {
    const int cell = WpCellOfBead(wp, loc.bead);
    if (cell > 0) {
      const auto* c = WpBead<EdCellEndBead>(wp, cell);
      if (c->doubleClickMacro && *c->doubleClickMacro) {
        WpRunFormMacro(wp, c->doubleClickMacro, cell, c->entryId ? c->entryId : "");
        return true;
      }
    }
  }
  if (const int f = WpEntryFieldHolding(wp, loc.bead)) {
    const auto* fs = WpBead<EdFieldStartBead>(wp, f);
    const char* macro = fs->entryNames[WP_ENTRY_DBLCLICK_MACRO];
    if (macro && *macro) {
      const char* tag = fs->entryNames[WP_ENTRY_TAG];
      WpRunFormMacro(wp, macro, f, tag ? tag : "");
      return true;
    }
  }
  return false;
}

int dragThreshold() {
  const char* v = UPbyName("wpDragThreshold");
  const int t = v ? std::atoi(v) : 0;
  return t < 1 ? 3 : t;
}

}  // namespace

void WpButtonDown(WPX* wp, int x, int y, int adjust) {
  if (!inWindow(wp)) return;
  WpLoopState& s = WpAppOf(wp).loop;
  DsDisplay* d = wp->display;
  wp->eolRequest = 0;
  s.pressX = x;
  s.pressY = y;
  s.dragStarted = false;
  wp->stickyX = -1;
  // Where the pointer shape promised a drag (a table edge, a frame's handle or
  // body, a new frame), the press starts it instead of placing the cursor.
  DsSetPointerShapeFromXY(wp, x, y);
  WpLoc loc{};
  int16_t past = 0;
  FmGob* g = pressedGob(wp, x, y, &loc, &past);
  // A double click in a form runs the double-click macro of the cell or field.
  if (wp->formMode && s.lastPressDouble && g && formDoubleClick(wp, g, loc)) return;
  if (!adjust && d->dragStatus != DS_DRAG_NONE && d->dragStatus != DS_DRAG_ANCHOR) {
    bool started = false;
    if (d->dragStatus >= DS_DRAG_ROW) {
      WpStartCellDragging(wp);
      started = true;
    } else if (d->dragStatus < DS_DRAG_ROW) {
      started = WpStartDragging(wp, d->pressFrameUrect ? d->pressFrameUrect->rect : nullptr, x, y);
    }
    if (started) {
      d->buttonDown = true;
      return;
    }
  }
  if (!g) return;
  const FmLine* line = g->line;
  DsUnPaintCursor(wp);
  if (WpClassOf(wp, loc.bead) == ED_PARAGRAPH) loc.offset = 0;
  s.pressLoc = loc;
  s.buttonHeld = true;
  // An adjust press extends the selection only within its flow.
  if (adjust && WpStartOfFlow(wp, loc.bead) != WpStartOfFlow(wp, wp->selStart.bead)) adjust = 0;
  if (adjust) {
    s.pressLoc = wp->selStart;
    wp->selAnchor = {wp->selStart, wp->selEnd};
    s.dragStarted = true;
    WpMouseDrag(wp, x, y, 1, 0);
    return;
  }
  WpRange r{loc, loc};
  s.anchorColumn = -1;
  const bool dbl = s.lastPressDouble;
  if (x < DsLeftScreenExtentOfLine(wp, line)) {
    // The margin: the line, the paragraph on a double click, a table's row left of
    // its cell.
    s.selectUnit = dbl ? 3 : 2;
    r = unitAt(wp, s.selectUnit, loc, line);
    const FmURect* u = line->urect;
    if (FmURectIsCell(u) && x < u->x - d->viewLeft && u->rowRange.start.bead > 0)
      r = {{u->rowRange.start.bead, 0}, {u->rowRange.end.bead, edBeadEnd(wp, u->rowRange.end.bead)}};
  } else if (dbl) {
    s.selectUnit = 1;
    r = unitAt(wp, 1, loc, line);
  } else {
    s.selectUnit = 0;
  }
  wp->selStart = r.start;
  wp->selEnd = r.end;
  wp->selColumns = 0;
  WpLegalizePointer(wp);
  s.pressLoc = wp->selStart;
  if (WpBeadInCell(wp, wp->selStart.bead))
    s.anchorColumn = WpColNumOfBead(wp, WpBeadInCell(wp, loc.bead) ? loc.bead : wp->selStart.bead);
  wp->selAnchor = {wp->selStart, wp->selEnd};
  wp->eolRequest = past ? 1 : 0;
  s.cursorRedraw = true;
}

void WpMouseDrag(WPX* wp, int x, int y, int byUnit, int) {
  if (!inWindow(wp)) return;
  WpLoopState& s = WpAppOf(wp).loop;
  DsDisplay* d = wp->display;
  if (d->buttonDown && d->dragStatus != DS_DRAG_NONE) {
    WpMoveDragging(wp, x, y);
    return;
  }
  if (!s.buttonHeld || !s.pressLoc.bead) return;
  // A plain press becomes a drag only once the pointer moved far enough.
  if (!s.dragStarted && !byUnit) {
    const int t = dragThreshold();
    if (std::abs(x - s.pressX) < t && std::abs(y - s.pressY) < t) return;
  }
  s.dragStarted = true;
  WpLoc loc{};
  int16_t past = 0;
  FmGob* g = pressedGob(wp, x, y, &loc, &past);
  if (!g) return;
  // A selection keeps to the flow it began in.
  if (WpStartOfFlow(wp, loc.bead) != WpStartOfFlow(wp, wp->selAnchor.start.bead)) return;
  const WpRange a = wp->selAnchor;
  WpRange r = byUnit || s.selectUnit == 2 ? unitAt(wp, s.selectUnit, loc, g->line) : WpRange{loc, loc};
  if (WpLocLessOrEqualToLoc(wp, r.start, a.start))
    r = {r.start, a.end};
  else
    r = {a.start, r.end};
  const WpRange before{wp->selStart, wp->selEnd};
  wp->selStart = r.start;
  wp->selEnd = r.end;
  wp->selColumns = 0;
  WpLegalizePointer(wp);
  if (WpLocEqualToLoc(wp, before.start, wp->selStart) && WpLocEqualToLoc(wp, before.end, wp->selEnd)) return;
  DsUnPaintCursor(wp);
  s.cursorRedraw = true;
}

void WpButtonUp(WPX* wp, int x, int y, int) {
  WpLoopState& s = WpAppOf(wp).loop;
  const bool selecting = s.buttonHeld && s.pressLoc.bead;
  s.buttonHeld = false;
  s.pressLoc = {};
  s.dragStarted = false;
  WpResetAutoScrollState(wp);
  DsDisplay* d = inWindow(wp) ? wp->display : nullptr;
  if (d && !d->buttonDown && selecting) {
    // The selection made is the anchor of the next adjust press; the dialogs hear
    // of it at the next idle pass.
    s.sentSelection = {};
    wp->selAnchor = {wp->selStart, wp->selEnd};
    WpPokeDialogs(wp, 10104);
    s.cursorRedraw = true;
    return;
  }
  if (!d || !d->buttonDown) return;
  // The end of a drag the press started: a release without motion changes nothing.
  d->buttonDown = false;
  const int status = d->dragStatus;
  const FmRect* frame = d->pressFrameUrect ? d->pressFrameUrect->rect : nullptr;
  const int bead = frame ? (frame->bead ? frame->bead : frame->start.bead) : 0;
  if (status >= DS_DRAG_ROW) {
    WpEndCellDragging(wp, x, y);
  } else if (!DsDragMoved()) {
    WpEndDragging(wp, x, y);
  } else if (d->newFrameMode) {
    WpNewFrame(wp);
    WpEndDragging(wp, x, y);
  } else if (status == DS_DRAG_MOVE_FRAME) {
    WpMoveFrameFromXY(wp, x, y, bead, false);
    WpEndDragging(wp, x, y);
    WpSelectFrame(wp, bead);
  } else {
    WpResizeFrameFromXY(wp, x, y, bead);
    WpEndDragging(wp, x, y);
    WpSelectFrame(wp, bead);
  }
  d->newFrameMode = false;
  WpAppOf(wp).loop.cursorRedraw = true;
}

int WpXKeyPressEvent(WPX* wp, const KvXEvent* e, int fromWindow) {
  if (!fromWindow) return 0;
  int isText = 0, ring = 0;
  std::string text, command;
  if (!ProcessKeyEvent(KvKeyFileTable("words"), e, &isText, &text, &command, &ring)) {
    if (ring) {
      WpRingTheBell(wp);
      if (inWindow(wp)) gdk_beep();
    }
    return 0;
  }
  if (isText) {
    KvMessageAbsorbed(THIMpid());
    WpPseudoKeystrokes(wp, text.c_str());
    return 1;
  }
  // A command its menu item would show greyed is not run: the user hears why.
  if (!WpIsCommandAvailable(wp, command.c_str())) {
    WpInactiveKeyError(wp, command.c_str());
    return 0;
  }
  WpRunKeyCommand(wp, command.c_str());
  return 0;
}

int WpRunKeyCommand(WPX* wp, const char* command) {
  if (!KelRegistryHas(command)) {
    // A key whose command is not there: the bell, and the name on the status line.
    WpRingTheBell(wp);
    WpSetStatusLine(wp, command);
    return KEL_NO_SUCH_FUNCTION;
  }
  char error[512];
  KelData arg = KvMakeStrData(0, "");
  const int status = KelbNewTask(command, arg, error, sizeof error);
  KvFreeData(arg);
  VfyContext(wp->task);
  if (status) {
    WpUiNotesOf(wp).errorBoxes.emplace_back(error);
    SuperMessage(error[0] ? error : KvGetStr(status));
  }
  return status;
}

void WpPseudoKeystrokes(WPX* wp, const char* text) {
  if (wp->viewOnly) {
    WpRingTheBell(wp);
    if (inWindow(wp)) gdk_beep();
    return;
  }
  if (!text || !*text) return;
  FmSetQuickFormatLocation(wp);
  WpInsertWTextAtCursor(wp, text, false, true);
  if (WpSettings().incrementalQuickFormat)
    FmIncrementalQuickFormat(wp, 0, int(std::strlen(text)), 3);
  else
    FmQuickFormat(wp, 0);
  DsScrollToQuickFormatLine(wp);
}

void WpSysEvent(WPX* wp, const int32_t* data, size_t length) {
  if (length < sizeof(int32_t)) return;
  switch (data[0]) {
    case 3:
      if (length >= 7 * sizeof(int32_t) && inWindow(wp)) {
        // A size the window was drawn at already (the frame's first one, sent before
        // the window knew its size) sets the scroll bars but needs no new picture.
        const bool resized = data[5] != wp->display->winWidth || data[6] != wp->display->winHeight;
        WpWindowReFramed(wp, data[5], data[6]);
        if (resized) DsRedrawScreen(wp);
      }
      break;
    case 5: {
      if (length < 6 * sizeof(int32_t)) break;
      const char* start = reinterpret_cast<const char*>(data + 5);
      const std::string file(start, strnlen(start, length - 5 * sizeof(int32_t)));
      WpClearError(wp);
      if (data[4]) {
        const std::string shown = file + ": " + XLT("Drop of invalid file type");
        WpUiNotesOf(wp).errorBoxes.push_back(shown);
        SuperMessage(shown.c_str());
        break;
      }
      const char* macro = UPbyName("wpDropEventMacro");
      const std::string name = macro && *macro ? macro : "WP_INSERT_LINK_FILE_FIELD@";
      KelData arg = KvMakeStrData(int(file.size()), file.c_str());
      uintptr_t result = 0;
      const int status = KelCallByName(name.c_str(), &result, 1, arg);
      KvFreeData(arg);
      if (status) {
        const char* m = KvIsArray(result) && KvArraySize(result) > 0 ? KvStrPtrFromArray(result, 0) : nullptr;
        const char* g = KvIsArray(result) && KvArraySize(result) > 1 ? KvStrPtrFromArray(result, 1) : nullptr;
        const std::string message = m ? m : KvGetStr(status) ? KvGetStr(status) : "";
        const std::string argument = g && *g ? g : file;
        const std::string shown = argument + ": " + message;
        WpUiNotesOf(wp).errorBoxes.push_back(shown);
        SuperMessage(shown.c_str());
      }
      if (result) KvFreeData(result);
      WpClearError(wp);
      break;
    }
    default: break;
  }
}

namespace {
// The running task that started the task, by its unique id; null for none.
KvTask* parentTask(int pid) {
  const KvTask* t = TaskInfo(pid);
  if (!t || !t->parentUid) return nullptr;
  for (int p = 0; p < MAX_PIDS; ++p)
    if (const KvTask* c = TaskInfo(p); c && c->uid == t->parentUid) return KvTaskSlot(p);
  return nullptr;
}
}  // namespace

void WpACMessage(WPX* wp, const void* data, size_t length) {
  int32_t kind = 0;
  const char* file = nullptr;
  if (!ACgetEvent(data, length, &kind, &file)) return;
  if (kind == WP_FILE_WRITTEN || kind == WP_FILE_CLOSED || kind == WP_FILE_OPENED) {
    if (WpAppOf(wp).path == file) return;
    // While the insets refresh, the parent task takes this one for its active child
    // (when it names none), so what the refresh asks of the parent comes back here.
    KvTask* parent = parentTask(THIMpid());
    const bool named = parent && parent->activeChild < 0;
    if (named) parent->activeChild = THIMpid();
    struct Clear {
      bool named;
      int uid;
      ~Clear() {
        if (KvTask* p = named ? parentTask(THIMpid()) : nullptr; p && p->uid == uid) p->activeChild = -1;
      }
    } clear{named, parent ? parent->uid : 0};
    WpSignalInsetFromFilename(wp, file, kind);
  } else if (kind == 20) {
    FixFace(nullptr, wp);
  }
}

void WpWinXferMessage(WPX* wp, const void* data, size_t length) {
  if (length < sizeof(WpXferMessage)) return;
  WpXferMessage m;
  std::memcpy(&m, data, sizeof m);
  switch (m.kind) {
    case 0:
      if (m.request) WpXferOut(wp, m.request);
      break;
    case 1:
      if (m.request) WpXferIn(wp, m.request);
      break;
    case 3:
      if (m.buffer != WP_COPY_PRIMARY && m.buffer != WP_COPY_CLIPBOARD) break;
      if (m.buffer == WP_COPY_PRIMARY) WpClearSelection(wp);
      WpClearCopyBuffer(wp, m.buffer);
      break;
    default: break;
  }
}

void WpCloseRequested(WPX* wp) {
  WpAppState& a = WpAppOf(wp);
  if (wp->modified && !wp->viewOnly) {
    a.loop.closeAsked = true;
    // A window on the screen asks what to do with the changes; without one nobody can
    // answer, and the document stays.
    if (wp->display && wp->display->ownDisplay && KvDisplayIsOpen()) {
      switch (KvAskToSaveChanges(a.path.c_str())) {
        case KV_CLOSE_SAVE:
          if (!WpSaveShowingFailure(wp)) return;
          break;
        case KV_CLOSE_DISCARD: break;
        case KV_CLOSE_CANCEL: return;
      }
    } else {
      const std::string shown = a.path + ": " + XLT("The document has unsaved changes; save it before closing.");
      WpUiNotesOf(wp).errorBoxes.push_back(shown);
      SuperMessage(shown.c_str());
      return;
    }
  }
  // What request 2237 does: the task ends.
  WpExit(wp, 0);
}

namespace {
// The task's remote client: installed as the module is loaded, before any task reads
// its document, so that the display is made for the client from the start.
bool attachRemoteClient(WPX* wp) {
  if (!TaskIsJavaBased(THIMpid())) return false;
  WpJavaAttach(wp);
  return true;
}
[[maybe_unused]] const bool remoteLinkInstalled =
    (WpAttachRemoteClientHook = attachRemoteClient, WpRemoteRequestHook = WPJavaDidMsg, true);
}  // namespace

void WpInstallEventLoop() {
  WpInstallActionList();
  WpHaveIncomingMessageHook = incoming;
  FmHostMessageWaiting = hostMessageWaiting;
}

namespace {
void runWindowLoop(WPX* wp) {
  WpInstallEventLoop();
  WpAutoSave(wp, 1);
  WpAppOf(wp).loop.lastPollTime = KvGetTimeVal();
  for (;;) WpMainLoop(wp);
}
void serveQueued(WPX* wp) {
  unsigned char bytes[KV_MES_MAX];
  int32_t kind = 0;
  size_t length = 0;
  while (KvTimedGetMessage(THIMpid(), 0, &kind, bytes, sizeof bytes, &length) == 1) {
    uint32_t changes = 0;
    bool quick = false;
    if (WpEventRoutine(wp, kind, bytes, std::min(length, sizeof bytes), &changes, &quick) == 0)
      KvMessageAbsorbed(THIMpid());
  }
}
[[maybe_unused]] const bool gLoopInstalled = (WpRunWindowLoop = runWindowLoop, WpServeQueuedMessages = serveQueued,
                                              WpReplayKeystrokes = WpPseudoKeystrokes, true);
}  // namespace
