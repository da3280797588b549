// The action list's runner, field evaluation of its items and the cursor redraw.
#include "wpaction.h"
#include "wpcursor.h"

#include <cstring>
#include <string>

#include "dscursor.h"
#include "dsmain.h"
#include "dsscroll.h"
#include "kvvalue.h"
#include "wpapp.h"
#include "wpbead.h"
#include "wpfield.h"
#include "wpgloss.h"
#include "wpinsetopen.h"
#include "wpmain.h"
#include "wpnav.h"
#include "wpevent.h"
#include "wpnotice.h"
#include "wpput.h"
#include "wpsecn.h"
#include "wpundo.h"
#include "wputils.h"
#include "wpwords.h"
#include "xlt.h"

// Carries out what edits have queued on a document and keeps the drawn cursor in step with the
// selection. WpInstallActionList hangs these functions on the editing core's hooks, and the core
// then reaches WpRunActionList through them. The parts share the instance's loop state: the runner
// sets actionBusy while it works and suppressNextScroll when it changed the document, and
// WpUpdateCursor uses up that flag at the next cursor move.
int (*WpHaveIncomingMessageHook)() = nullptr;

namespace {

bool messageWaiting() { return WpHaveIncomingMessageHook && WpHaveIncomingMessageHook(); }

// The field types an item of a kind re-evaluates and its undo step's name.
bool fieldKind(int kind, int type, const char** undoName) {
  // An unknown kind returns false and leaves undoName as it was, so the caller must give it a
  // value first.
  switch (kind) {
    case WP_ACT_DOCVAR: *undoName = "Evaluate Cndl Var Fields"; return type == 21 || type == 25;
    case WP_ACT_GLOSSARY: *undoName = "Evaluate Glossary Ref Fields"; return type == 9;
    case WP_ACT_INSET: *undoName = "Evaluate Cross-Ref Fields"; return type == 10;
    case WP_ACT_PAGECOUNT: *undoName = "Evaluate Page-Count Fields"; return type == 20;
    default: return false;
  }
}

void setPageCountVariable(WPX* wp) {
  KelData n = KvMakeIntData(wp->numPages);
  WpSetSessionVar(wp, "PageCount$", n);
  KvFreeData(n);
}

void runItem(WPX* wp, const WpActionItem& item) {
  switch (item.kind) {
    case WP_ACT_SERIES: {
      const std::string mark = WpActionSeriesMark(item);
      const WpNamedMark* m = WpGetNamedMark(wp, mark.c_str());
      // With a mark that is still placed and a nonzero index, only the flow holding the mark is
      // renumbered; otherwise the whole series is.
      if (m && m->loc.bead != 0 && item.index != 0)
        EdExecuteSeriesFlow(wp, item.name.c_str(), m->loc.bead, false);
      else
        EdExecuteSeries(wp, item.name.c_str());
      break;
    }
    case WP_ACT_SECTION: WpUpdateHdrFtrInheritance(wp, 0); break;
    case WP_ACT_DOCVAR:
    case WP_ACT_GLOSSARY:
    case WP_ACT_INSET: WpExecuteActionListFieldItem(wp, item.kind, item.name.c_str()); break;
    case WP_ACT_PAGECOUNT:
      WpExecuteActionListFieldItem(wp, item.kind, nullptr);
      // Evaluation may leave a dirty range behind; it is emptied before PageCount$ takes the new
      // number of pages.
      wp->dirtyFirst = wp->dirtyLast = 0;
      setPageCountVariable(wp);
      break;
    // This task's dialogs or the top-level window's: both are the instance's here.
    case WP_ACT_NOTICE: WpPokeDialogs(wp, item.number); break;
    case WP_ACT_LINK:
      // The update finds its inset by the mark's name, so the mark can be deleted only afterwards.
      WpUpdateInsetFromMarkName(wp, item.name.c_str());
      WpDeleteNamedMark(wp, item.name.c_str());
      break;
    case WP_ACT_OBJECT:
      WpObjectChanged(wp, item.name.c_str());
      WpDeleteNamedMark(wp, item.name.c_str());
      break;
    default: break;
  }
}

// An item refused here stays queued: a series waits until field methods are no longer shown.
bool runnable(WPX* wp, const WpActionItem& item) {
  if (item.kind < 1 || item.kind > 9) return false;
  return !(item.kind == WP_ACT_SERIES && wp->showFieldMethods);
}

bool& busyWord(WPX* wp) { return WpAppOf(wp).loop.actionBusy; }

}  // namespace

void WpExecuteActionListFieldItem(WPX* wp, int kind, const char* name) {
  // The bead count is read again on each turn, since evaluating a field can add or remove beads.
  for (int b = 1; b < wp->numBeads; ++b) {
    if (WpClassOf(wp, b) != ED_FIELD_START) continue;
    const auto* f = WpBead<EdFieldStartBead>(wp, b);
    const char* undoName = "";
    if (!fieldKind(kind, f->fieldType, &undoName)) continue;
    // Page-count fields are all evaluated; the other kinds only where the field's first argument
    // equals the name.
    if (kind != WP_ACT_PAGECOUNT) {
      const char* arg = EdFieldArg(f, 1);
      if (!arg || !name || std::strcmp(arg, name) != 0) continue;
    }
    bool& busy = busyWord(wp);
    // The runner usually has the flag set already, so the old value is put back rather than false.
    const bool was = busy;
    busy = true;
    WpUndoStart(wp, XLT(undoName));
    const int next = EdEvaluateField(wp, b);
    WpUndoEnd(wp, XLT(undoName));
    busy = was;
    if (kind == WP_ACT_PAGECOUNT) wp->dirtyFirst = wp->dirtyLast = 0;
    // Goes on after the bead the evaluation returned: from bead 10 with a result of 14, the next
    // one examined is 15. A smaller result is ignored, as it could make the loop repeat the same
    // field for ever.
    if (next >= b && next < wp->numBeads) b = next;
  }
}

void WpRunActionList(WPX* wp, int phase, int force) {
  const uint32_t changes = wp->changeCount;
  // Restored at the end, so that these follow-up changes alone do not mark the document as
  // modified.
  const bool modified = wp->modified;
  bool& busy = busyWord(wp);
  busy = true;
  if (wp->fieldsNeedEval && !wp->showFieldMethods) {
    // While the user types in one place its fields wait until the cursor leaves it.
    const bool typingHere = phase == 1 && wp->typingStepOpen && wp->selStart.bead == wp->typingStartBead;
    if (!typingHere && EdEvaluateFieldHook) WpFixOutOfDateFields(wp);
  }
  if (phase != 1) {
    for (;;) {
      // Fetched again on each turn and searched from the front, because running an item can change
      // the queue.
      const std::vector<WpActionItem>& items = WpPendingActionItems(wp);
      size_t i = 0;
      while (i < items.size() && !runnable(wp, items[i])) ++i;
      if (i == items.size()) break;
      // A copy, since the list may change while the item runs and the item is still needed to
      // remove it.
      const WpActionItem item = items[i];
      runItem(wp, item);
      WpRmvActionListItem(wp, item);
      // Gives way only after this link is done and removed; the remaining items wait for the next
      // run.
      if (item.kind == WP_ACT_LINK && !force && messageWaiting()) break;
    }
  }
  wp->modified = modified;
  busy = false;
  // What edits set off does not move the view.
  if (wp->changeCount != changes) WpAppOf(wp).loop.suppressNextScroll = true;
}

namespace {
// Fields that phase 1 skips at the place of typing are still evaluated in phase 2, where that
// exception does not apply.
void runAll(WPX* wp) {
  WpRunActionList(wp, 1, 1);
  WpRunActionList(wp, 2, 1);
}
}  // namespace

int WpActionItemsExist(WPX* wp, int kind) {
  for (const WpActionItem& i : WpPendingActionItems(wp))
    if (i.kind == kind) return 1;
  return 0;
}

int WpHaveActionItems(WPX* wp) { return WpPendingActionItems(wp).empty() ? 0 : 1; }

void WpClearActionList(WPX* wp) { WpClearActionItems(wp); }

void WpUpdateCursor(WPX* wp) {
  WpLoopState& s = WpAppOf(wp).loop;
  DsDisplay* d = wp->display;
  // Compared with the selection last recorded as drawn, so movement from any source is noticed.
  const bool moved = !WpLocEqualToLoc(wp, wp->selStart, s.drawnStart) || !WpLocEqualToLoc(wp, wp->selEnd, s.drawnEnd);
  if (moved) s.cursorRedraw = true;
  if (d && (!WpHaveSelection(wp) || d->objSelected) && !d->cursorPainted) s.cursorRedraw = true;
  if (!s.cursorRedraw) return;
  s.cursorRedraw = false;
  // Recorded even when there is no window to draw in, so the same move is not reported again.
  s.drawnStart = wp->selStart;
  s.drawnEnd = wp->selEnd;
  if (!d || !d->ownDisplay) return;
  if (moved) {
    // Only a moved cursor scrolls the view, and only a move uses up the suppression; a plain
    // repaint leaves both alone.
    if (!s.suppressNextScroll) DsScrollToCursor(wp);
    s.suppressNextScroll = false;
  }
  DsDrawCursor(wp);
}

void WpInstallActionList() {
  // A selection the legal-place rules moved is taken off the screen at once and
  // drawn where it now is at the next idle pass.
  WpSelectionLegalizedHook = [](WPX* wp) {
    if (wp->display && wp->display->ownDisplay && wp->display->cursorPainted) DsUnPaintCursor(wp);
    WpAppOf(wp).loop.cursorRedraw = true;
  };
  WpActionListHook = WpRunActionList;
  WpJavaTypedTextHook = WpPseudoKeystrokes;
  WpRunAllActionItemsHook = runAll;
  WpFaceIsStandardHook = WpCachedFontIsStandardEncoding;
}

// Keeps the start: a selection from bead 5 to bead 9 leaves the cursor at its place in bead 5.
void WpClearSelection(WPX* wp) {
  if (WpHaveSelection(wp)) WpSetUnaryCursor(wp, wp->selStart.bead, wp->selStart.offset, true);
}
