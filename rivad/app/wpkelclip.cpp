// The location, selection, scrolling and clipboard built-ins. Locations and ranges
// that macros give are brought inside the document before they are used, so that a
// computed place past the last bead selects or copies the nearest one rather than
// reading past the bead array; a range given end first is taken start first.
#include "wpkelclip.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "dscoords.h"
#include "dscursor.h"
#include "dshit.h"
#include "dsmain.h"
#include "dsscroll.h"
#include "fmlookup.h"
#include "fmtypes.h"
#include "wpapp.h"
#include "wpbead.h"
#include "wpcall.h"
#include "wpclip.h"
#include "wpmain.h"
#include "wpnav.h"
#include "wppara.h"
#include "wpput.h"
#include "wpundo.h"
#include "xlt.h"

namespace {

KelData truth(bool v) { return KvMakeIntData(v ? -1 : 0); }
void clearEol(WPX* wp) { wp->eolRequest = wp->eolShown = 0; }

WpLoc bounded(WPX* wp, WpLoc loc) {
  if (wp->numBeads < 2) return {0, 0};
  loc.bead = std::clamp(loc.bead, 1, wp->numBeads - 1);
  loc.offset = std::clamp(loc.offset, 0, std::max(0, edBeadEnd(wp, loc.bead)));
  return loc;
}
WpLoc locationOf(WPX* wp, KelData value) {
  WpLoc loc{};
  WpLocationFromKel(wp, value, &loc);
  return bounded(wp, loc);
}
WpRange rangeOf(WPX* wp, KelData value) {
  WpRange r{};
  WpRangeFromKel(wp, value, &r);
  r.start = bounded(wp, r.start);
  r.end = bounded(wp, r.end);
  if (WpLocLessThanLoc(wp, r.end, r.start)) std::swap(r.start, r.end);
  return r;
}

bool isClass(WPX* wp, int b, int cls) { return b >= 1 && b < wp->numBeads && WpClassOf(wp, b) == cls; }

// A line's range without its paragraph mark or its closing newline.
void trimLine(WPX* wp, WpRange* r) {
  if (r->end.bead < 1) return;
  const int e = r->end.bead;
  if (isClass(wp, e, ED_PARAGRAPH)) {
    if (e - 1 < r->start.bead) r->end = r->start;
    else r->end = {e - 1, edBeadEnd(wp, e - 1)};
  } else if (isClass(wp, e, ED_TEXT) && r->end.offset > 0) {
    const char* s = EdBeadText(WpBead<EdTextBead>(wp, e));
    if (s && int(std::strlen(s)) >= r->end.offset && s[r->end.offset - 1] == '\n') {
      if (--r->end.offset == 0 && e > 1) r->end = {e - 1, edBeadEnd(wp, e - 1)};
    }
  }
}

// The first visible PARAGRAPH at or after a bead, 0 for none.
int paragraphFrom(WPX* wp, int bead) {
  if (isClass(wp, bead, ED_PARAGRAPH)) return bead;
  return EdTrySearchForVisibleBead(wp, bead, ED_PARAGRAPH, 0, 0);
}

// 2263
KelData paragraphRange(WPX* wp, int, const KelData*) {
  WpRange r{};
  const int b = bounded(wp, wp->selStart).bead;
  if (b) {
    r.start = {WpFindFirstBeadOfPara(wp, b), 0};
    if (const int p = paragraphFrom(wp, b)) r.end = {p, edBeadEnd(wp, p)};
  }
  return WpKelRangeArray(wp, r);
}

// 2281: the formatted line under the cursor's window position.
KelData lineUnderCursor(WPX* wp, int, const KelData* a) {
  WpRange r{};
  if (DsDisplay* d = wp->display) {
    WpLoc loc{};
    int16_t past = 0;
    if (FmGob* gob = DsGetGobAndLocationFromXY(wp, &loc, d->cursorSpot[0], d->cursorSpot[1], &past);
        gob && gob->line) {
      const FmLine* line = gob->line;
      r.start = line->start;
      r.end = line->numGobs ? line->gobs[line->numGobs - 1].end : line->end;
    }
  }
  if (KvIntFromDataPtr(a[1])) trimLine(wp, &r);
  return WpKelRangeArray(wp, r);
}

// 2287
KelData lineOfLocation(WPX* wp, int, const KelData* a) {
  WpRange r{};
  const WpLoc loc = locationOf(wp, a[0]);
  if (loc.bead && !FmRangeOfLineFromLocation(wp, KvBoolFromDataPtr(a[2]), loc, &r)) r = {};
  if (KvIntFromDataPtr(a[1])) trimLine(wp, &r);
  return WpKelRangeArray(wp, r);
}

// 2288: the location as an empty range.
KelData locationRange(WPX* wp, int, const KelData* a) {
  const WpLoc loc = locationOf(wp, a[0]);
  return WpKelRangeArray(wp, {loc, loc});
}

KelData screenRange(WPX* wp, int, const KelData*) {
  WpRange r{};
  if (!DsRangeOfScreen(wp, &r)) r = {};
  return WpKelRangeArray(wp, r);
}

KelData cursorInFlow(WPX* wp, int, const KelData*) { return truth(WpCursorInFlow(wp) != 0); }

void collapseTo(WPX* wp, WpLoc loc) {
  wp->selStart = wp->selEnd = loc;
  wp->selColumns = 0;
}

// 2290
KelData toParagraphStart(WPX* wp, int, const KelData*) {
  clearEol(wp);
  const int b = bounded(wp, wp->selStart).bead;
  if (!b) return KV_NULL;
  collapseTo(wp, {WpFindFirstBeadOfPara(wp, b), 0});
  WpLegalizeCursorBackwards(wp);
  return KV_NULL;
}

// 2291
KelData toParagraphMark(WPX* wp, int, const KelData*) {
  clearEol(wp);
  const int b = bounded(wp, wp->selStart).bead;
  const int p = b ? paragraphFrom(wp, b) : 0;
  if (!p) return KV_NULL;
  collapseTo(wp, {p, 0});
  WpLegalizeCursorForwards(wp);
  return KV_NULL;
}

// 2425, 2426: the range becomes the selection, as text or as an object.
void selectRange(WPX* wp, WpRange r, int columns, bool object) {
  DsDisplay* d = wp->display;
  if (d && d->objSelected) DsUnPaintCursor(wp);
  wp->selStart = r.start;
  wp->selEnd = r.end;
  wp->savedSelection = r;
  wp->selAnchor = {r.start, r.start};
  wp->selColumns = columns;
  if (d) d->objSelected = object;
  wp->stickyX = -1;
  WpLegalizeCursor(wp);
}
KelData selectText(WPX* wp, int, const KelData* a) {
  if (wp->numBeads < 2) return KV_NULL;
  selectRange(wp, rangeOf(wp, a[0]), std::max(0, KvIntFromDataPtr(a[1])), false);
  return KV_NULL;
}
KelData selectObject(WPX* wp, int, const KelData* a) {
  if (wp->numBeads < 2) return KV_NULL;
  selectRange(wp, rangeOf(wp, a[0]), 0, true);
  return KV_NULL;
}

// 2277, 2424
KelData scrollToCursor(WPX* wp, int, const KelData*) {
  if (wp->numBeads < 2) return KV_NULL;
  FmFormatToPageOfCursor(wp);
  DsScrollToLocation(wp, wp->selStart);
  return KV_NULL;
}
KelData scrollToLocation(WPX* wp, int, const KelData* a) {
  const WpLoc loc = locationOf(wp, a[0]);
  if (!loc.bead) return KV_NULL;
  FmFormatToPageOfLocation(wp, loc);
  DsScrollToLocation(wp, loc);
  return KV_NULL;
}

// 2269, 2270, 2307: the paste command as plain, table-column or column-after paste,
// never with a macro's paste text.
KelData paste(WPX* wp, int code, const KelData*) {
  clearEol(wp);
  wp->pasteMode = code == 2270 ? 2 : code == 2307 ? 3 : 0;
  WpAppState& app = WpAppOf(wp);
  app.pasteText.clear();
  app.pasteOverwrite = false;
  WpPaste(wp);
  wp->pasteMode = 0;
  return KV_NULL;
}

// The start of the flow that holds a bead between its markers, 0 for none.
int inFlow(WPX* wp, int bead) {
  const int flow = WpStartOfFlow(wp, bead);
  return flow && bead > flow && bead < EdGetMatchingMarker(wp, flow) ? flow : 0;
}

// 2395
KelData moveOrCopy(WPX* wp, int, const KelData* a) {
  WpRange result{};
  if (wp->numBeads < 2) return WpKelRangeArray(wp, result);
  const WpRange r = rangeOf(wp, a[0]);
  const bool move = KvIntFromDataPtr(a[1]) != 0;
  const WpLoc dest = locationOf(wp, a[2]);
  // Material moves between the markers of a flow, never with them: a range or a
  // place on a flow's start or end (or outside every flow), a range over two flows,
  // or a move into the range itself would take the document's structure apart.
  const int flow = inFlow(wp, r.start.bead);
  if (!flow || inFlow(wp, r.end.bead) != flow || !inFlow(wp, dest.bead) ||
      (move && WpLocLessThanLoc(wp, r.start, dest) && WpLocLessThanLoc(wp, dest, r.end)))
    WpKelAbort(19486, "WP_MOVE_OR_COPY@", nullptr);
  const char* label = XLT("Copy Beads");
  WpUndoStart(wp, label);
  WpCopyBeads(wp, r, move, dest, &result);
  WpUndoEnd(wp, label);
  return WpKelRangeArray(wp, result);
}

struct Row {
  int code;
  WpKelHandler fn;
};
const Row kRows[] = {
    {2263, paragraphRange},
    {2269, paste},
    {2270, paste},
    {2277, scrollToCursor},
    {2281, lineUnderCursor},
    {2287, lineOfLocation},
    {2288, locationRange},
    {2289, screenRange},
    {2290, toParagraphStart},
    {2291, toParagraphMark},
    {2307, paste},
    {2352, cursorInFlow},
    {2395, moveOrCopy},
    {2424, scrollToLocation},
    {2425, selectText},
    {2426, selectObject},
};

}  // namespace

WpKelHandler WpKelClipHandler(int code) {
  const Row* r = std::lower_bound(std::begin(kRows), std::end(kRows), code,
                                  [](const Row& row, int c) { return row.code < c; });
  return r != std::end(kRows) && r->code == code ? r->fn : nullptr;
}
