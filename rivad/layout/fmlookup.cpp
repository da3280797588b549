// Location lookups. The formatting ones lay out pages up to the one holding the
// location; the quick ones pass over pages that need formatting.
#include "fmlookup.h"

#include "fmline.h"
#include "fmmain.h"
#include "fmpage.h"
#include "fmrect.h"
#include "fmrowfit.h"
#include "fmutils.h"
#include "fmwork.h"
#include "wpbead.h"
#include "wpnav.h"

namespace {

// Bead 0 means no bead, so valid indexes run from 1 to numBeads - 1. isClass tests this first, so
// a bead off either end just fails the class test.
bool inArray(WPX* wp, int b) { return b >= 1 && b < wp->numBeads; }
bool isClass(WPX* wp, int b, int cls) { return inArray(wp, b) && WpClassOf(wp, b) == cls; }

// A start bead of 0 marks an extent not laid out, which holds nothing. Otherwise the extent is
// half open unless atEnd is set: with start {5,0} and end {5,12}, location {5,12} is held only
// with atEnd, and without it goes to whatever starts there.
bool holds(WPX* wp, WpLoc start, WpLoc end, WpLoc loc, bool atEnd) {
  if (!start.bead || !WpLocLessOrEqualToLoc(wp, start, loc)) return false;
  return atEnd ? WpLocLessOrEqualToLoc(wp, loc, end) : WpLocLessThanLoc(wp, loc, end);
}

FmRect* rectFrom(WPX* wp, WpLoc loc, bool atEnd, bool quick) {
  if (loc.bead < 1) return nullptr;
  if (!quick) FmInvalidateRectsBasedOnDirty(wp);
  for (int p = 0; p < wp->numPages; ++p) {
    // This check also turns a pending edit into dirty records, so a quick search too passes over
    // the pages that edit touched.
    if (FmPageNeedsReformat(wp, &wp->pages[p], 0)) {
      if (quick) continue;
      FmCleanAndFormatPage(wp, &wp->pages[p]);
      // Laying out a page can lower the number of pages, so the index is tested again, and the
      // page reference below is taken only afterwards.
      if (p >= wp->numPages) break;
    }
    FmPage& page = wp->pages[p];
    // A row cut at a rect's foot stays there up to where each cell goes on, beyond
    // the rect's end.
    for (int r = 0; r < page.numRects; ++r)
      if (holds(wp, page.rects[r].start, page.rects[r].end, loc, atEnd) || FmRowCutHolds(wp, &page.rects[r], loc))
        return &page.rects[r];
  }
  return nullptr;
}

// A null rect gives null, so the lookups can be chained without tests between them. The caller
// passes the atEnd the rect was found with: a location right at the rect's end would otherwise
// match the rect and none of its urects.
FmURect* urectFrom(WPX* wp, FmRect* r, WpLoc loc, bool atEnd, bool quick) {
  if (!r) return nullptr;
  if (!r->numURects) {
    // The page's contents were dropped when it was not shown.
    FmDirtyRect(wp, r, 1);
    FmFormatRect(wp, r);
    FmClearPageWorkItems(wp);
  }
  for (int i = 0; i < r->numURects; ++i) {
    FmURect* u = &r->urects[i];
    if (quick && !u->start.bead) continue;
    if (holds(wp, u->start, u->end, loc, atEnd)) return u;
  }
  return nullptr;
}

FmLine* lineIn(WPX* wp, FmURect* u, WpLoc loc, bool atEnd) {
  if (!u) return nullptr;
  for (int i = 0; i < u->numLines; ++i) {
    FmLine* l = &u->lines[i];
    // Lines of other kinds are passed over even when their extent covers the location.
    if (FmLineKindOf(l) == FM_TEXT_LINE && holds(wp, l->start, l->end, loc, atEnd)) return l;
  }
  return nullptr;
}

}  // namespace

FmRect* FmRectFromLocation(WPX* wp, WpLoc loc) { return rectFrom(wp, loc, false, false); }
FmRect* FmRectFromLocationTestAtEnd(WPX* wp, WpLoc loc) { return rectFrom(wp, loc, true, false); }
FmURect* FmURectFromLocation(WPX* wp, WpLoc loc) { return urectFrom(wp, FmRectFromLocation(wp, loc), loc, false, false); }
FmURect* FmURectFromLocationTestAtEnd(WPX* wp, WpLoc loc) {
  return urectFrom(wp, FmRectFromLocationTestAtEnd(wp, loc), loc, true, false);
}

// Where a line wraps, one location is both the end of a line and the start of the next. If one
// line ends at {5,12} and the next starts there, atEnd gives the first and 0 the second. When the
// at-end search finds no line, the plain search still gets its turn.
FmLine* FmLineFromLocation(WPX* wp, int atEnd, WpLoc loc) {
  if (atEnd)
    if (FmLine* l = lineIn(wp, FmURectFromLocationTestAtEnd(wp, loc), loc, true)) return l;
  return lineIn(wp, FmURectFromLocation(wp, loc), loc, false);
}

// The page number counts from 0, as it also indexes wp->pages; -1 means that no rect holds the
// location.
int FmPageFromLocation(WPX* wp, WpLoc loc) {
  FmRect* r = FmRectFromLocation(wp, loc);
  return r && r->page ? r->page->pageNum : -1;
}

// The search stops at the first page that holds the location, so pages after it may still need
// formatting.
FmRect* FmFormatToPageOfLocation(WPX* wp, WpLoc loc) { return FmRectFromLocation(wp, loc); }
FmRect* FmFormatToPageOfCursor(WPX* wp) { return FmFormatToPageOfLocation(wp, wp->selEnd); }

FmRect* FmQuickRectFromLocation(WPX* wp, WpLoc loc) { return rectFrom(wp, loc, false, true); }
FmURect* FmQuickURectFromLocation(WPX* wp, WpLoc loc) { return urectFrom(wp, FmQuickRectFromLocation(wp, loc), loc, false, true); }

FmLine* FmQuickLineFromLocation(WPX* wp, WpLoc loc) {
  FmURect* u = FmQuickURectFromLocation(wp, loc);
  if (!u) return nullptr;
  for (int i = 0; i < u->numLines; ++i) {
    FmLine* l = &u->lines[i];
    if (FmLineKindOf(l) == FM_TEXT_LINE && l->start.bead && holds(wp, l->start, l->end, loc, false)) return l;
  }
  return nullptr;
}

int FmQuickPageFromLocation(WPX* wp, WpLoc loc) {
  FmRect* r = FmQuickRectFromLocation(wp, loc);
  return r && r->page ? r->page->pageNum : -1;
}

// Takes the smallest start and largest end over the gobs, so their order in the line does not
// matter. Returns 0 with an empty range for a null line or one with only borders and frame
// anchors.
int FmRangeOfLine(WPX* wp, const FmLine* line, WpRange* out) {
  *out = {};
  if (!line) return 0;
  bool any = false;
  for (int g = 0; g < line->numGobs; ++g) {
    const FmGob& gob = line->gobs[g];
    if (FmGobIsBorderKind(gob.kind) || gob.kind == FM_FRAME_ANCH) continue;
    if (!any || WpLocLessThanLoc(wp, gob.start, out->start)) out->start = gob.start;
    if (!any || WpLocLessThanLoc(wp, out->end, gob.end)) out->end = gob.end;
    any = true;
  }
  if (!any) return 0;
  // A field mark at either edge is left out: beads 5 to 8, with 8 a field start, end at the end of
  // bead 7. The start is tested against the end already moved, so it cannot pass it.
  if (out->end.bead > out->start.bead && isClass(wp, out->end.bead, ED_FIELD_START) && out->end.bead > 1)
    out->end = {out->end.bead - 1, edBeadEnd(wp, out->end.bead - 1)};
  if (out->end.bead > out->start.bead && isClass(wp, out->start.bead, ED_FIELD_END))
    out->start = {out->start.bead + 1, 0};
  return 1;
}

int FmRangeOfLineFromLocation(WPX* wp, int atEnd, WpLoc loc, WpRange* out) {
  return FmRangeOfLine(wp, FmLineFromLocation(wp, atEnd, loc), out);
}

// Counts from the layout as it stands, formatting nothing, so a rect whose contents were dropped
// adds no lines. Lines without gobs are not counted, nor those that only touch the range: for
// {5,0} to {5,12}, a line starting at {5,12} is outside.
int FmCountLinesInRange(WPX* wp, WpLoc start, WpLoc end) {
  auto outside = [&](WpLoc s, WpLoc e) {
    return WpLocLessOrEqualToLoc(wp, end, s) || WpLocLessOrEqualToLoc(wp, e, start);
  };
  int n = 0;
  for (int p = 0; p < wp->numPages; ++p)
    for (int r = 0; r < wp->pages[p].numRects; ++r) {
      const FmRect& rect = wp->pages[p].rects[r];
      if (outside(rect.start, rect.end)) continue;
      for (int u = 0; u < rect.numURects; ++u) {
        const FmURect& urect = rect.urects[u];
        if (outside(urect.start, urect.end)) continue;
        for (int l = 0; l < urect.numLines; ++l)
          if (!outside(urect.lines[l].start, urect.lines[l].end) && urect.lines[l].numGobs) ++n;
      }
    }
  return n;
}

// Compares whole beads, without offsets: with rects over beads 5 to 9 and 9 to 14, bead 9 gives
// the second. It reads the layout as it stands.
FmRect* FmRectOfBead(WPX* wp, int bead) {
  for (int p = 0; p < wp->numPages; ++p)
    for (int r = 0; r < wp->pages[p].numRects; ++r) {
      FmRect& rect = wp->pages[p].rects[r];
      if ((rect.start.bead <= bead && bead < rect.end.bead) || FmRowCutHolds(wp, &rect, {bead, 0})) return &rect;
    }
  return nullptr;
}

FmRect* FmFindPrecedingRectInDoc(WPX* wp, FmRect* rect, int kind) {
  if (!rect || !rect->page) return nullptr;
  int p = rect->page->pageNum, r = FmRectIndex(rect) - 1;
  // Going back a page restarts at its last rect; the test of p keeps the step before page 0 from
  // reading a page that is not there.
  for (; p >= 0; --p, r = p >= 0 ? wp->pages[p].numRects - 1 : 0)
    for (; r >= 0; --r)
      if (FmRectKindOf(&wp->pages[p].rects[r]) == kind) return &wp->pages[p].rects[r];
  return nullptr;
}

FmRect* FmFindNextRectInDoc(WPX* wp, FmRect* rect, int kind) {
  if (!rect || !rect->page) return nullptr;
  int p = rect->page->pageNum, r = FmRectIndex(rect) + 1;
  for (; p < wp->numPages; ++p, r = 0)
    for (; r < wp->pages[p].numRects; ++r)
      if (FmRectKindOf(&wp->pages[p].rects[r]) == kind) return &wp->pages[p].rects[r];
  return nullptr;
}

// Looks only inside the urect's own rect, while FmFindNextUrect can go on to a later one.
FmURect* FmFindPrecedingUrect(WPX*, FmURect* urect, int kind) {
  FmRect* r = urect ? urect->rect : nullptr;
  if (!r || r->numURects < 3) return nullptr;
  for (int i = FmURectIndex(urect) - 1; i >= 0; --i)
    if (FmURectKindOf(&r->urects[i]) == kind) return &r->urects[i];
  return nullptr;
}

FmURect* FmFindNextUrect(WPX* wp, FmURect* urect) {
  FmRect* r = urect ? urect->rect : nullptr;
  if (!r) return nullptr;
  const int i = FmURectIndex(urect);
  if (i + 1 < r->numURects) return &r->urects[i + 1];
  const int kind = FmRectKindOf(r);
  // Kinds from header to frame do not run on into another rect, so the walk ends with the rect's
  // last urect.
  if (kind >= FM_HEADER_RECT && kind <= FM_FRAME_RECT) return nullptr;
  FmRect* next = FmFindNextRectInDoc(wp, r, kind);
  // The next rect is not formatted here: if its contents are dropped, the result is null although
  // the document goes on.
  return next && next->numURects ? &next->urects[0] : nullptr;
}
