/*
 * Works out how long the event loop may sleep and does the timed jobs that fall due: backups, link
 * polls and scrolling while a selection is dragged outside the window. Each timed job has a query
 * that returns 0 when the job is off, or 1 with the milliseconds left, and WpLoopTimeout takes the
 * smallest. The jobs share the loop state kept with the task, and each one restarts its own clock
 * after running. The same state remembers what the dialogs were last told, so that they hear only
 * of changes.
 */
#include "wpidle.h"

#include <gtk/gtk.h>
#include <sys/time.h>

#include <algorithm>
#include <string>

#include "dscache.h"
#include "dsmain.h"
#include "dsscroll.h"
#include "dswindow.h"
#include "kvmessagebox.h"
#include "kvmsgcat.h"
#include "kvpoke.h"
#include "kvselection.h"
#include "kvwindow.h"
#include "ofutil.h"
#include "wpaction.h"
#include "wpevent.h"
#include "wpapp.h"
#include "wpbead.h"
#include "wpborder.h"
#include "wpclip.h"
#include "wpkelbead.h"
#include "wpresolve.h"
#include "wpmain.h"
#include "wpmarks.h"
#include "wpnav.h"
#include "wpnotice.h"
#include "wpwrite.h"
#include "xlt.h"

namespace {

int64_t nowMs() {
  timeval t;
  KvGetTimeOfDay(&t);
  return int64_t(t.tv_sec) * 1000 + t.tv_usec / 1000;
}

// An overdue job gives a negative remainder, which becomes 0, the value the due tests look for.
// The upper bound keeps the 64-bit result within int32_t.
int32_t clampMs(int64_t ms) { return int32_t(std::clamp<int64_t>(ms, 0, 100000000)); }

// Without a display window the position and button state stay zero, which WpAutoScroll reads as a
// released button.
void pointerOf(WPX* wp, int* x, int* y, unsigned* state) {
  *x = *y = 0;
  *state = 0;
  const DsDisplay* d = wp->display;
  if (!d || !d->xWindow) return;
  GdkModifierType mask{};
  gdk_window_get_pointer(d->xWindow, x, y, &mask);
  *state = unsigned(mask);
}

// Never reset, so the mark names of a later poll differ from those of an earlier one that may
// still be in the document.
int gPollCounter = 0;

}  // namespace

void (*WpPointerHook)(WPX* wp, int* x, int* y, unsigned* state) = pointerOf;

int WpGetUpdateTimeout(WPX* wp, int32_t* ms) {
  const WpLoopState& s = WpAppOf(wp).loop;
  if (!(s.rulerUpdate || s.scrollToCursor || s.cursorRedraw || s.pointerUpdate)) return 0;
  *ms = 200;
  return 1;
}

// With an interval of 300 seconds and the last save 290 seconds ago, the result is 10000 ms. The
// clock does not advance while the document is unchanged, so the first edit after a long rest can
// make a backup due at once.
int WpNeedAutoSave(WPX* wp, int32_t* ms) {
  const WpAppState& a = WpAppOf(wp);
  if (a.autosaveSeconds <= 0 || wp->changeCount == a.loop.savedChangeCount) return 0;
  *ms = clampMs((int64_t(a.autosaveSeconds) - (int64_t(KvGetTimeVal()) - a.loop.lastSaveTime)) * 1000);
  return 1;
}

// A non-zero starting writes nothing and only takes the present time and change count as the
// baseline.
void WpAutoSave(WPX* wp, int starting) {
  WpAppState& a = WpAppOf(wp);
  // An interval of 0 makes WpNeedAutoSave return 0, which turns backups off for this task.
  if (wp->viewOnly || a.batch) a.autosaveSeconds = 0;
  if (!starting) {
    int32_t left = 0;
    if (!WpNeedAutoSave(wp, &left) || left > 0) return;
    // Set before the write, so that a failed backup waits a full interval instead of being tried
    // again on the next turn.
    a.loop.lastSaveTime = KvGetTimeVal();
    char backup[4096];
    int status = KvMakeBackupFile(a.path.c_str(), backup, sizeof backup);
    std::string message;
    if (status == 0) {
      WpDisplayTempStatusMsg(wp, XLT("Saving to backup file..."));
      WpDocFile file = a.readInfo.file;
      status = WpWriteWpDoc2(wp, &file, backup, 0, false, &message);
    } else {
      status = 4135;
    }
    if (status) {
      // The edits stay counted as unsaved, so the next interval tries again.
      const char* text = KvGetStr(status);
      const std::string shown = (text && *text ? std::string(text) : std::to_string(status)) + "\n" +
                                XLT("failure to write backup file");
      SuperMessage(shown.c_str());
      WpUiNotesOf(wp).errorBoxes.push_back(shown);
      return;
    }
    WpDisplayTempStatusMsg(wp, XLT("Backup complete; file saved."));
  }
  // The time is taken again here, so after a successful backup the interval counts from the end of
  // the write.
  a.loop.lastSaveTime = KvGetTimeVal();
  a.loop.savedChangeCount = wp->changeCount;
}

int WpGetLinkPollTimeout(WPX* wp, int32_t* ms) {
  const WpAppState& a = WpAppOf(wp);
  if (a.linkPollSeconds < 1 || !(a.loop.linksExist || wp->pollLinks)) return 0;
  *ms = clampMs((int64_t(a.linkPollSeconds) - (int64_t(KvGetTimeVal()) - a.loop.lastPollTime)) * 1000);
  return 1;
}

int WpNeedLinkPoll(WPX* wp) {
  int32_t ms = 0;
  return WpGetLinkPollTimeout(wp, &ms) && ms == 0;
}

void WpPollLinks(WPX* wp) {
  // Link items still waiting from an earlier poll block a new one, so the same links are not
  // queued twice. The poll time stays as it was, and the poll remains due.
  if (WpActionItemsExist(wp, WP_ACT_LINK)) return;
  WpLoopState& s = WpAppOf(wp).loop;
  s.lastPollTime = KvGetTimeVal();
  // Both flags are cleared and linksExist is set again only when a link is found; a document
  // without links thus stops the poll timer.
  s.linksExist = wp->pollLinks = false;
  for (int b = 1; b < wp->numBeads; ++b) {
    // A linked file's field, or an object whose data an application keeps in a file.
    const int cls = WpClassOf(wp, b);
    const bool linked = (cls == ED_FIELD_START && WpBead<EdFieldStartBead>(wp, b)->fieldType == 6) ||
                        (cls == ED_OBJECT && WpBead<EdObjectBead>(wp, b)->workingFile[0] != '\0');
    if (!linked) continue;
    s.linksExist = true;
    // The action item carries the name of a mark at the link, not its bead number.
    const std::string mark = "$$Poll_" + std::to_string(++gPollCounter) + "$$";
    WpAddNamedMark(wp, mark.c_str(), b, 0);
    WpActionItem item{};
    item.kind = WP_ACT_LINK;
    item.name = mark;
    WpAddActionListItem(wp, item);
  }
}

int WpGetAutoScrollTimeout(WPX* wp, int32_t* ms) {
  const WpLoopState& s = WpAppOf(wp).loop;
  if (!s.autoScroll) return 0;
  *ms = clampMs(s.autoScrollInterval - (nowMs() - s.autoScrollStartMs));
  return 1;
}

int WpNeedAutoScroll(WPX* wp) {
  int32_t ms = 0;
  return WpGetAutoScrollTimeout(wp, &ms) && ms == 0;
}

void WpSetAutoScrollState(WPX* wp) {
  WpLoopState& s = WpAppOf(wp).loop;
  s.autoScroll = true;
  s.autoScrollStartMs = nowMs();
}

void WpResetAutoScrollState(WPX* wp) { WpAppOf(wp).loop.autoScroll = false; }

// One step of scrolling: it ends when button 1 is up or the pointer is back inside the window;
// otherwise it scrolls, pulls the point to the window's edge, extends the drag there and restarts
// the interval.
void WpAutoScroll(WPX* wp) {
  WpLoopState& s = WpAppOf(wp).loop;
  DsDisplay* d = wp->display;
  int x = 0, y = 0;
  unsigned state = 0;
  WpPointerHook(wp, &x, &y, &state);
  if (!(state & GDK_BUTTON1_MASK)) {
    s.buttonHeld = false;
    WpResetAutoScrollState(wp);
    return;
  }
  if (!d || (x >= 0 && y >= 0 && x < d->winWidth && y < d->winHeight)) {
    WpResetAutoScrollState(wp);
    return;
  }
  const int left = d->deskMarginX;
  if (x < 0) {
    // The view may go left of the document by the margin at most: with viewLeft 30 and a margin of
    // 10, the step gives max(-20, -10), so -10.
    if (d->viewLeft > -left) DsScrollHorizontal(wp, std::max(d->viewLeft - 50, -left), 1);
    x = 0;
  } else if (x >= d->winWidth) {
    const int bound = int(int64_t(wp->docWidth) * d->xScaleNum / d->xScaleDen) + left;
    // The last step is shortened to end at the bound: a window 800 wide at viewLeft 370 with bound
    // 1200 goes to min(420, 400), so 400.
    if (d->winWidth + d->viewLeft < bound) DsScrollHorizontal(wp, std::min(d->viewLeft + 50, bound - d->winWidth), 1);
    x = d->winWidth - 1;
  }
  const int top = DsMilsToPixY(wp, wp->pageGap);
  if (y < 0) {
    if (d->viewTop > -top) DsScrollVertical(wp, std::max(d->viewTop - 100, -top), 1);
    x = d->winWidth - 1;
    y = 0;
  } else if (y >= d->winHeight) {
    const int bound = DsMilsToPixY(wp, wp->docHeight) + top;
    if (d->winHeight + d->viewTop < bound) DsScrollVertical(wp, std::min(d->viewTop + 100, bound - d->winHeight), 1);
    x = d->winWidth - 1;
    y = d->winHeight - 1;
  }
  WpMouseDrag(wp, x, y, 0, 1);
  WpSetAutoScrollState(wp);
}

namespace {

// [agreeing flags, inherited flags, attributes] of the selection.
template <class Attrs>
KelData flaggedAttrs(WPX* wp, void (*resolve)(WPX*, uint32_t*, uint32_t*, Attrs*), KelData (*flagsValue)(WPX*, uint32_t),
                     KelData (*attrsValue)(WPX*, const Attrs*)) {
  uint32_t agreeing = 0, inherited = 0;
  Attrs attrs{};
  resolve(wp, &agreeing, &inherited, &attrs);
  KelData v = KvAddDataToArray(KvMakeArray(3), 0, flagsValue(wp, agreeing));
  v = KvAddDataToArray(v, 1, flagsValue(wp, inherited));
  return KvAddDataToArray(v, 2, attrsValue(wp, &attrs));
}
KelData flaggedTextAttrs(WPX* wp) {
  return flaggedAttrs<WpTextAttrs>(wp, WpResolveSelectedFlaggedTextAttrs, WpBeadForKelTflags, WpBeadForKelTattrs);
}
KelData flaggedParaAttrs(WPX* wp) {
  return flaggedAttrs<WpParaAttrs>(wp, WpResolveSelectedFlaggedParaAttrs, WpBeadForKelPflags, WpBeadForKelPattrs);
}

KelData borderAttrs(WPX* wp) {
  WpBorderAttrs attrs{};
  uint32_t flags = 0, indeterminate = 0;
  const int kind = WpResolveCurrentBorderAttrs(wp, &attrs, &flags, &indeterminate);
  KelData v = KvAddIntToArray(KvMakeArray(2), 0, kind);
  return KvAddDataToArray(v, 1, WpBeadForKelBattrs(wp, &attrs));
}

// A missing name becomes KV_NULL, which pokeChanged compares like another value.
KelData styleName(WPX* wp) {
  const char* name = WpResolveCurrentStyleName(wp);
  return name ? KvMakeStrData(-1, name) : KV_NULL;
}

// Pokes a value to the dialogs that listen for it when it differs from the one last
// sent; true when it was sent.
bool pokeChanged(WPX* wp, int code, KelData (*compute)(WPX*), WpKeptValue* last, bool* sentOnce = nullptr) {
  if (!WpHavePokeListeners(wp, code)) return false;
  KelData now = compute(wp);
  // With sentOnce given, the first value goes out even if it is KV_NULL and so equals the empty
  // kept value.
  const bool first = sentOnce && !*sentOnce;
  if (!first && ((now == KV_NULL && last->get() == KV_NULL) || (now && last->get() && KvDataEqual(now, last->get())))) {
    if (now) KvFreeData(now);
    return false;
  }
  if (sentOnce) *sentOnce = true;
  // A sent value is handed to the kept one for the next comparison; an unchanged value was freed
  // above instead.
  last->take(now);
  WpPokeDialogs(wp, code, now);
  return true;
}

}  // namespace

void WpSendNecessaryPokes(WPX* wp) {
  WpLoopState& s = WpAppOf(wp).loop;
  const WpRange now{wp->selStart, wp->selEnd};
  bool changed = false;
  if (now.start.bead != s.sentSelection.start.bead || now.start.offset != s.sentSelection.start.offset ||
      now.end.bead != s.sentSelection.end.bead || now.end.offset != s.sentSelection.end.offset) {
    // While the button is held sentSelection keeps its old value, so the difference is still there
    // after the release and is reported once then.
    if (!s.buttonHeld) {
      s.sentSelection = now;
      WpPokeDialogs(wp, 10102);
      changed = true;
    }
    // Other programs' middle-button pastes take what is selected at that moment:
    // the task offers it as the primary selection while it is being made or shown.
    const WpAppState& a = WpAppOf(wp);
    const bool debugging = a.taskMode == WP_MODE_ME && a.debugMode;
    const bool helpPointer = a.helpMode && a.helpModeCursor;
    const bool selected = !WpLocEqualToLoc(wp, now.start, now.end);
    // A held button claims the primary selection even while the range is empty; otherwise the
    // range must be non-empty. Nothing is registered again if the task already owns it.
    if (!debugging && ((s.buttonHeld && !helpPointer) || selected) &&
        !KvIAmSelectionOwner(0, WpSelectionWindow(wp)))
      WpRegisterSelection(wp, 0);
  }
  // The content and redraw notices keep their flags during a drag and are handled on the first
  // call after it.
  if (s.buttonHeld) return;
  if (s.contentChangedNotice) {
    s.contentChangedNotice = false;
    WpPokeDialogs(wp, 10105);
    changed = true;
    // The suppression is used up by one content notice.
    if (s.suppressNextScroll)
      s.suppressNextScroll = false;
    else if (wp->display && wp->display->ownDisplay)
      DsScrollToCursor(wp);
  }
  if (s.redrawNotice) {
    s.redrawNotice = false;
    WpPokeDialogs(wp, 10109);
    if (wp->display && wp->display->ownDisplay) DsRedrawScreen(wp);
  }
  // A redraw notice alone does not count as a change, so the attributes are not worked out for it.
  if (!changed) return;
  // The values are worked out only for the notices somebody listens for.
  pokeChanged(wp, 10117, flaggedTextAttrs, &s.sentTextAttrs);
  pokeChanged(wp, 10118, flaggedParaAttrs, &s.sentParaAttrs);
  pokeChanged(wp, 10121, borderAttrs, &s.sentBorder);
  pokeChanged(wp, 10127, styleName, &s.sentStyle, &s.styleSent);
  TmUpdateToolBar(wp);
}

// With a cursor update pending (200 ms) and a backup due in 10000 ms the result is 200; 0 means a
// job is due now, and with no job active the starting value stands.
int32_t WpLoopTimeout(WPX* wp) {
  int32_t least = 100000000;
  int32_t ms = 0;
  if (WpGetUpdateTimeout(wp, &ms)) least = std::min(least, ms);
  if (WpNeedAutoSave(wp, &ms)) least = std::min(least, ms);
  if (WpGetLinkPollTimeout(wp, &ms)) least = std::min(least, ms);
  if (WpGetAutoScrollTimeout(wp, &ms)) least = std::min(least, ms);
  return least;
}
