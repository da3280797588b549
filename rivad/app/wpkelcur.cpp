// The cursor, selection and view built-ins. Most are one call of the display's or
// the editor's operation; the moves that end on a new place make the cursor legal
// there, and those the key bindings reach clear the end-of-line cursor state first
// so that the bar is not drawn at the end of a line the cursor left.
#include "wpkelcur.h"

#include <gdk/gdkx.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "dscache.h"
#include "dscursor.h"
#include "dsembed.h"
#include "dskeys.h"
#include "dsmain.h"
#include "dsautospell.h"
#include "dsscroll.h"
#include "dsselect.h"
#include "dswindow.h"
#include "fmmain.h"
#include "fmpage.h"
#include "kvjava.h"
#include "wpapp.h"
#include "wpbead.h"
#include "wpcall.h"
#include "wpfind.h"
#include "wpmarks.h"
#include "wpmatch.h"
#include "wpnav.h"
#include "wpnotice.h"
#include "wppara.h"
#include "wpruler.h"
#include "wpselect.h"
#include "wptop.h"
#include "wpundo.h"
#include "wputils.h"
#include "wpwords.h"
#include "xlt.h"

namespace {

KelData truth(bool v) { return KvMakeIntData(v ? -1 : 0); }
void clearEol(WPX* wp) { wp->eolRequest = wp->eolShown = 0; }
std::string text(KelData v) { return KvStrPtrFromDataPtr(v); }

// A plain call of an operation on the instance, with or without the end-of-line reset.
template <void (*F)(WPX*)>
KelData plain(WPX* wp, int, const KelData*) {
  F(wp);
  return KV_NULL;
}
template <void (*F)(WPX*)>
KelData moving(WPX* wp, int, const KelData*) {
  clearEol(wp);
  F(wp);
  return KV_NULL;
}
template <void (*F)(WPX*, int)>
KelData movingTo(WPX* wp, int, const KelData* a) {
  clearEol(wp);
  F(wp, KvIntFromDataPtr(a[0]));
  return KV_NULL;
}
template <void (*F)(WPX*, bool)>
KelData selecting(WPX* wp, int, const KelData* a) {
  clearEol(wp);
  F(wp, KvBoolFromDataPtr(a[0]) != 0);
  return KV_NULL;
}

KelData flagged(bool found, KelData value) {
  KelData r = KvMakeArray(2);
  r = KvWriteArray(r, 0, truth(found));
  return KvWriteArray(r, 1, value);
}

void collapseTo(WPX* wp, WpLoc loc) {
  wp->selStart = wp->selEnd = loc;
  wp->selColumns = 0;
}

bool sameLoc(WpLoc a, WpLoc b) { return a.bead == b.bead && a.offset == b.offset; }

// A location of the macro's made one of the document's: the bead inside the bead
// array, the offset inside the bead.
WpLoc bounded(WPX* wp, WpLoc loc) {
  if (wp->numBeads < 2) return {0, 0};
  loc.bead = std::clamp(loc.bead, 1, wp->numBeads - 1);
  loc.offset = std::clamp(loc.offset, 0, std::max(0, edBeadEnd(wp, loc.bead)));
  return loc;
}

// 2047: to the end of the cursor's flow, the last bead before the flow's end.
void selectToEndOfFlow(WPX* wp) {
  WpRange flow{};
  if (WpFlowLimits(wp, wp->selStart.bead, &flow) && flow.end.bead - 1 >= wp->selStart.bead) {
    const int last = flow.end.bead - 1;
    wp->selEnd = {last, edBeadEnd(wp, last)};
  }
  WpLegalizeCursor(wp);
}

KelData htmlMode(WPX* wp, int, const KelData* a) {
  clearEol(wp);
  const int mode = KvIntFromDataPtr(a[0]);
  wp->htmlMode = mode;
  if (wp->display) wp->display->htmlMode = mode;
  if (wp->remoteClient) KvJavaNotifier(wp, 635, KvMakeIntData(mode));
  return KV_NULL;
}

KelData backgroundColor(WPX* wp, int, const KelData* a) {
  DsSetBackgroundColor(wp, KvIntFromDataPtr(a[0]), KvIntFromDataPtr(a[1]), KvIntFromDataPtr(a[2]),
                       KvIntFromDataPtr(a[3]));
  return KV_NULL;
}

// The drawable a macro names: the window system's number of a window or pixmap of
// this display (an integer, or its four bytes), never an address; one the display
// does not know names nothing.
GdkDrawable* drawableNamed(KelData handle) {
  if (!gdk_display_get_default()) return nullptr;
  uint32_t xid = 0;
  if (KvIsInt(handle)) {
    xid = uint32_t(KvIntFromDataPtr(handle));
  } else if (KvIsBinary(handle) && KvBinarySize(handle) == 4) {
    std::memcpy(&xid, KvBinaryBytesPtr(handle), 4);
  }
  if (!xid) return nullptr;
  gpointer known = gdk_xid_table_lookup(xid);
  return known && GDK_IS_DRAWABLE(known) ? GDK_DRAWABLE(known) : nullptr;
}

// 2054: [drawable, inset object, render target].
KelData render(WPX* wp, int, const KelData* a) {
  if (!KvIsArray(a[0]) || KvArraySize(a[0]) < 3) return KV_NULL;
  if (GdkDrawable* drawable = drawableNamed(KvArrayElement(a[0], 0)))
    DsRenderWpInstance(wp, drawable, KvArrayElement(a[0], 1), KvArrayElement(a[0], 2));
  return KV_NULL;
}

// 2055: the natural source rectangle of an inset object's view.
KelData sourceOfObject(WPX* wp, int, const KelData* a) {
  int x = 0, y = 0, w = 0, h = 0;
  if (KvIsArray(a[0]) && KvArraySize(a[0]) >= 1) {
    // The measure reads the pages' lines, which a document never shown lacks.
    FmFormatDoc(wp);
    for (int p = 0; p < wp->numPages; ++p) FmFormatPageRects(wp, &wp->pages[p]);
    if (!DsCalcWpInstanceSourceFromObj(wp, KvArrayElement(a[0], 0), &x, &y, &w, &h)) x = y = w = h = 0;
  }
  KelData r = KvMakeArray(4);
  const int v[4] = {x, y, w, h};
  for (int i = 0; i < 4; ++i) r = KvAddIntToArray(r, i, v[i]);
  return r;
}

KelData cursorLocation(WPX* wp, int, const KelData*) { return WpKelLocationArray(wp, wp->selStart); }

// 2072: a pair of the cursor spot in mils, rounded up.
KelData cursorSpot(WPX* wp, int, const KelData* a) {
  DsDisplay* d = DsState(wp);
  const int which = KvIntFromDataPtr(a[0]);
  const int i = which == 0 ? 0 : which == 2 ? 4 : 2;
  const int64_t px = d->cursorSpot[i], py = d->cursorSpot[i + 1];
  const int64_t xn = std::max(1, d->xScaleNum), xd = d->xScaleDen;
  const double yn = std::max(1, d->yScaleNum), yd = d->yScaleDen;
  const int x = int((px * xd + xn - 1) / xn);
  const int y = int(std::trunc((double(py) * yd + yn - 1) / yn));
  KelData r = KvMakeArray(2);
  r = KvAddIntToArray(r, 0, x);
  return KvAddIntToArray(r, 1, y);
}

// A visible paragraph bead from b on, forwards or backwards within the flow; 0 for none.
int visiblePara(WPX* wp, int b, bool forward) {
  while (b >= 1 && b < wp->numBeads) {
    if (WpClassOf(wp, b) == ED_PARAGRAPH) return b;
    const int next = forward ? WpNextVisibleBead(wp, b) : WpPrevVisibleBead(wp, b);
    if (forward ? next <= b : next >= b) return 0;
    b = next;
  }
  return 0;
}

// 2093: to the start of the cursor's paragraph, or of the one before when the
// cursor is there already.
KelData paraBackward(WPX* wp, int, const KelData*) {
  clearEol(wp);
  const int first = WpFindFirstBeadOfPara(wp, wp->selStart.bead);
  if (first && !sameLoc(wp->selStart, {first, 0})) {
    collapseTo(wp, {first, 0});
    WpLegalizeCursor(wp);
    return truth(true);
  }
  const int para = first > 1 ? visiblePara(wp, WpPrevVisibleBead(wp, first), false) : 0;
  if (!para) return truth(false);
  collapseTo(wp, {WpFindFirstBeadOfPara(wp, para), 0});
  WpLegalizeCursor(wp);
  return truth(true);
}

// 2097: to the start of the next visible paragraph.
KelData paraForward(WPX* wp, int, const KelData*) {
  clearEol(wp);
  const int own = WpFindParaBeadOfPara(wp, wp->selStart.bead);
  const int para = own ? visiblePara(wp, WpNextVisibleBead(wp, own), true) : 0;
  if (!para) return truth(false);
  collapseTo(wp, {WpFindFirstBeadOfPara(wp, para), 0});
  WpLegalizeCursor(wp);
  return truth(true);
}

// 2113: a selection collapses to its start; a cursor in a footnote, header or
// footer goes back to where it was in the main flow.
KelData collapseOrLeave(WPX* wp, int, const KelData*) {
  clearEol(wp);
  if (!sameLoc(wp->selStart, wp->selEnd)) {
    collapseTo(wp, wp->selStart);
    WpLegalizeCursor(wp);
  } else if (wp->selStart.bead > wp->flowEnd) {
    DsGotoTaggedLocation(wp);
  }
  WpUpdateTypingAttrs(wp, -1);
  WpAddActionListItem(wp, {WP_ACT_NOTICE, {}, 10102, 1});
  return KV_NULL;
}

void wheel(WPX* wp, int action) {
  // Our scroll record is horizontal first: the Shift wheel's requests move the view.
  const WpScrollRequest r{0, action, 0, 0};
  WpScrollEvent(wp, &r);
}
void wheelUp(WPX* wp) { wheel(wp, 4); }
void wheelDown(WPX* wp) { wheel(wp, 3); }

KelData prevWord(WPX* wp, int, const KelData*) {
  clearEol(wp);
  if (WpFindAnyWord(wp, false)) {
    collapseTo(wp, wp->selStart);
    WpLegalizeCursor(wp);
  }
  return KV_NULL;
}

KelData nextWord(WPX* wp, int, const KelData*) {
  clearEol(wp);
  const WpRange saved{wp->selStart, wp->selEnd};
  if (EdNextVisibleLoc(wp, &wp->selEnd) && WpFindAnyWord(wp, true)) {
    collapseTo(wp, wp->selStart);
    WpLegalizeCursor(wp);
  } else {
    wp->selStart = saved.start;
    wp->selEnd = saved.end;
  }
  return KV_NULL;
}

KelData selection(WPX* wp, int, const KelData*) { return WpKelRangeArray(wp, {wp->selStart, wp->selEnd}); }

// 2150: the selection a macro gives, with where the bar is wanted at a line's end.
KelData setSelection(WPX* wp, int, const KelData* a) {
  WpRange r{};
  WpRangeFromKel(wp, a[0], &r);
  const int eol = KvIntFromDataPtr(a[1]) & 0xff;
  r.start = bounded(wp, r.start);
  r.end = bounded(wp, r.end);
  if (WpLocLessThanLoc(wp, r.end, r.start)) std::swap(r.start, r.end);
  DsDisplay* d = wp->display;
  if (d && d->cursorPainted) DsUnPaintCursor(wp);
  wp->eolRequest = eol;
  wp->selStart = r.start;
  wp->selEnd = r.end;
  wp->selColumns = 0;
  if (d) d->cursorPainted = false;
  wp->stickyX = -1;
  WpLegalizeCursor(wp);
  // Extending the selection later starts from where it legally stands.
  wp->savedSelection = {wp->selStart, wp->selEnd};
  wp->selAnchor = {wp->selStart, wp->selStart};
  return KV_NULL;
}

KelData trailingSpaces(WPX* wp, int, const KelData* a) {
  clearEol(wp);
  WpSelectTrailingSpaces(wp, KvIntFromDataPtr(a[0]) != 0);
  return KV_NULL;
}

KelData nthSelection(WPX* wp, int, const KelData* a) {
  WpRange r{};
  const bool found = WpGetSelection(wp, KvIntFromDataPtr(a[0]), &r) != 0;
  return flagged(found, WpKelRangeArray(wp, r));
}

KelData wholeCells(WPX* wp, int, const KelData*) { return KvMakeIntData(wp->selColumns); }

KelData setWholeCells(WPX* wp, int, const KelData* a) {
  wp->selColumns = KvIntFromDataPtr(a[0]);
  // The ruler shows the cell block's columns.
  wp->rulerChanged[0] = true;
  DsUpdateRuler(wp, 0);
  return KV_NULL;
}

KelData numSelections(WPX* wp, int, const KelData* a) {
  return KvMakeIntData(WpNumSelections(wp, KvIntFromDataPtr(a[0]) != 0));
}

KelData setMarkers(WPX* wp, int, const KelData* a) {
  const std::string name = text(a[0]);
  WpUndoStart(wp, XLT("Set Selection Markers"));
  WpSetSelectionMarkers(wp, name.c_str(), KvIntFromDataPtr(a[1]) != 0, KvIntFromDataPtr(a[2]) != 0,
                        KvIntFromDataPtr(a[3]) != 0, KvIntFromDataPtr(a[4]) != 0);
  WpUndoEnd(wp, XLT("Set Selection Markers"));
  return KV_NULL;
}

KelData getMarkers(WPX* wp, int, const KelData* a) {
  const std::string name = text(a[0]);
  WpRange r{};
  const bool found = WpGetSelectionMarkers(wp, name.c_str(), KvIntFromDataPtr(a[1]), &r);
  return flagged(found, WpKelRangeArray(wp, r));
}

KelData deleteMarkers(WPX* wp, int, const KelData* a) {
  const std::string name = text(a[0]);
  WpUndoStart(wp, XLT("Delete Selection Markers"));
  WpDeleteSelectionMarkers(wp, name.c_str());
  WpUndoEnd(wp, XLT("Delete Selection Markers"));
  return KV_NULL;
}

KelData preserveSelection(WPX* wp, int, const KelData* a) {
  const std::string name = text(a[0]);
  WpUndoStart(wp, XLT("Preserve Selection"));
  WpPreserveCurrentSelection(wp, name.c_str());
  WpUndoEnd(wp, XLT("Preserve Selection"));
  return KvMakeIntData(wp->selColumns);
}

KelData restoreSelection(WPX* wp, int, const KelData* a) {
  const std::string name = text(a[0]);
  const int columns = KvIntFromDataPtr(a[1]);
  WpUndoStart(wp, XLT("Restore Selection"));
  WpRestoreCurrentSelection(wp, name.c_str());
  WpUndoEnd(wp, XLT("Restore Selection"));
  wp->selColumns = columns;
  return KV_NULL;
}

bool beadOfDoc(WPX* wp, int b) { return b >= 1 && b < wp->numBeads; }

KelData paraBeadOf(WPX* wp, int, const KelData* a) {
  const int b = KvIntFromDataPtr(a[0]);
  return KvMakeIntData(beadOfDoc(wp, b) ? WpFindParaBeadOfPara(wp, b) : 0);
}

// 2185: the bead's paragraph, without its paragraph bead unless a2 asks for it.
KelData rangeOfPara(WPX* wp, int, const KelData* a) {
  const int b = KvIntFromDataPtr(a[0]);
  WpRange r{};
  bool found = beadOfDoc(wp, b) && WpFindRangeOfPara(wp, b, &r) != 0;
  if (found && KvIntFromDataPtr(a[1]) == 0) {
    if (r.end.bead == r.start.bead) {
      r.end = r.start;
    } else {
      const int prev = WpPrevVisibleBead(wp, r.end.bead);
      r.end = {prev, prev ? edBeadEnd(wp, prev) : 0};
      if (!prev || WpLocLessThanLoc(wp, r.end, r.start)) found = false;
    }
  }
  return flagged(found, WpKelRangeArray(wp, r));
}

// 2192: the first range of the marker set that holds the location.
KelData markerHolding(WPX* wp, int, const KelData* a) {
  const std::string name = text(a[0]);
  WpLoc loc{};
  WpLocationFromKel(wp, a[1], &loc);
  WpRange r{};
  for (int i = 0; WpGetSelectionMarkers(wp, name.c_str(), i, &r); ++i)
    if (WpLocLessOrEqualToLoc(wp, r.start, loc) && WpLocLessThanLoc(wp, loc, r.end)) {
      KelData result = KvMakeArray(2);
      result = KvWriteArray(result, 0, truth(true));
      return KvWriteArray(result, 1, KvMakeIntData(i));
    }
  KelData result = KvMakeArray(2);
  result = KvWriteArray(result, 0, truth(false));
  return KvWriteArray(result, 1, KvMakeIntData(-1));
}

KelData hyperTarget(WPX* wp, int, const KelData* a) {
  clearEol(wp);
  const std::string name = text(a[0]);
  return truth(WpGotoHyperTarget(wp, name.c_str()) != 0);
}

struct Row {
  int code;
  WpKelHandler fn;
};
const Row kRows[] = {
    {2036, movingTo<DsGotoPage>},
    {2037, plain<DsScrollToPageOfCursor>},
    {2041, moving<DsMoveCursorToStartDoc>},
    {2042, moving<DsMoveCursorToEndDoc>},
    {2047, moving<selectToEndOfFlow>},
    {2052, htmlMode},
    {2053, backgroundColor},
    {2054, render},
    {2055, sourceOfObject},
    {2066, moving<DsMoveCursorToTopOfScreen>},
    {2067, moving<DsMoveCursorToEndOfScreen>},
    {2068, cursorLocation},
    {2070, movingTo<DsMoveCursorToPageN>},
    {2072, cursorSpot},
    {2093, paraBackward},
    {2097, paraForward},
    {2113, collapseOrLeave},
    {2118, plain<DsMoveCursorDown1>},
    {2120, moving<DsMoveCursorLeft1>},
    {2121, plain<wheelUp>},
    {2122, plain<DsNextScreen>},
    {2125, plain<DsPrevScreen>},
    {2126, selecting<DsSelectUp>},
    {2127, selecting<DsSelectDown>},
    {2128, selecting<DsSelectLeft>},
    {2129, selecting<DsSelectRight>},
    {2130, plain<DsRedrawScreen>},
    {2131, moving<DsMoveCursorRight1>},
    {2132, plain<wheelDown>},
    {2134, plain<DsMoveCursorUp1>},
    {2135, prevWord},
    {2136, nextWord},
    {2137, selection},
    {2150, setSelection},
    {2166, plain<DsSpellcheckNeeded>},
    {2168, trailingSpaces},
    {2174, nthSelection},
    {2175, wholeCells},
    {2176, setWholeCells},
    {2177, numSelections},
    {2178, setMarkers},
    {2179, getMarkers},
    {2180, deleteMarkers},
    {2181, preserveSelection},
    {2182, restoreSelection},
    {2183, moving<WpSelectWholeParas>},
    {2184, paraBeadOf},
    {2185, rangeOfPara},
    {2192, markerHolding},
    {2242, moving<DsFirstPage>},
    {2243, moving<DsLastPage>},
    {2260, hyperTarget},
};

}  // namespace

WpKelHandler WpKelCursorHandler(int code) {
  const Row* r = std::lower_bound(std::begin(kRows), std::end(kRows), code,
                                  [](const Row& row, int c) { return row.code < c; });
  return r != std::end(kRows) && r->code == code ? r->fn : nullptr;
}
