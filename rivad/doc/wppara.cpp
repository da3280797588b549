// Queries for the structure that the bead array does not mark: where a paragraph,
// a section or a frame begins and ends. A paragraph ends at its PARAGRAPH bead, a
// section at its SECTION bead, and a frame is a run of paragraphs with equal
// resolved frame attributes.
#include "wppara.h"

#include <cstring>

#include "wpassert.h"
#include "wpbead.h"
#include "wpnames.h"
#include "wpnav.h"
#include "wpresolve.h"
#include "wpfind.h"
#include "wptable.h"

namespace {

// Bead 0 means "none" in these queries, so the valid indexes run from 1 to numBeads - 1.
bool inArray(const WPX* wp, int i) { return i >= 1 && i < wp->numBeads; }

bool rangeExcludedMarker(WPX* wp, int i) {
  return WpClassOf(wp, i) == ED_MARKER && WpBead<EdMarkerBead>(wp, i)->rangeExclude;
}

// Follows the flow forward from b, b itself included, to the first PARAGRAPH bead. Unless stoppers
// are passed, a cell end, row start or flow limit met first means that no paragraph closes here,
// and the answer is 0.
int paraWalk(WPX* wp, int b, bool passStoppers) {
  for (int i = b; i; i = WpNextBeadInFlow(wp, i)) {
    int c = WpClassOf(wp, i);
    if (c == ED_PARAGRAPH) return i;
    if (!passStoppers && WpIsParaStopper(c)) return 0;
  }
  return 0;
}

int firstParaBack(WPX* wp, int from) {
  for (int i = from; i; i = WpPrevBeadInFlow(wp, i))
    if (WpClassOf(wp, i) == ED_PARAGRAPH) return i;
  return 0;
}

// Both tests rest on the numbering of the bead classes: within the range, starts are even and ends
// odd. A class added there must keep to that.
bool isStartClass(int c) { return c >= ED_FIELD_START && c % 2 == 0 && c <= ED_DOCUMENT_START; }
bool isEndClass(int c) { return c >= ED_FIELD_END && c % 2 == 1 && c <= ED_DOCUMENT_END; }

// Moves first forward over beads that cannot start a frame; 0 when it runs out.
int frameStart(WPX* wp, int first) {
  while (first && WpBeadCannotStartFrame(wp, first)) first = WpNextVisibleBead(wp, first);
  return first;
}

}  // namespace

bool WpIsParaStopper(int c) {
  return c == ED_CELL_END || c == ED_ROW_START || WpIsFlowStartClass(c) || WpIsFlowEndClass(c);
}

int WpFindParaBeadOfPara(WPX* wp, int b) { return inArray(wp, b) ? paraWalk(wp, b, false) : 0; }

int WpFindSafeParaBeadOfPara(WPX* wp, int b) { return inArray(wp, b) ? paraWalk(wp, b, true) : 0; }

// Tries ever wider searches: forward past stoppers, back from b, then back from the end of the
// main flow. Callers need not test for 0, since finding no paragraph at all is an assertion
// failure.
int WpFindVerySafeParaBeadOfPara(WPX* wp, int b) {
  if (int p = WpFindSafeParaBeadOfPara(wp, b)) return p;
  if (int p = inArray(wp, b) ? firstParaBack(wp, b) : 0) return p;
  if (int p = inArray(wp, wp->flowEnd) ? firstParaBack(wp, wp->flowEnd) : 0) return p;
  WPAsserter(WP_GET_FILE, 2378);
}

int WpFindVerySafeVisibleParaBeadOfPara(WPX* wp, int b) {
  if (int p = EdTrySearchForVisibleBead(wp, b, ED_PARAGRAPH, 0, 0)) return p;
  return WpFindVerySafeParaBeadOfPara(wp, b);
}

// Walks back until the previous paragraph's end or a stopper, then forward over breaks and other
// beads that do not count as the paragraph's start. With PARAGRAPH, PAGE_BREAK, TEXT, PARAGRAPH,
// the last bead gives the TEXT. If b is itself such a break, the result lies after b.
int WpFindFirstBeadOfPara(WPX* wp, int b) {
  if (!inArray(wp, b)) return 0;
  int cand = b;
  for (int p = WpPrevVisibleBead(wp, b); p; p = WpPrevVisibleBead(wp, p)) {
    int c = WpClassOf(wp, p);
    if (c == ED_PARAGRAPH || WpIsParaStopper(c)) break;
    cand = p;
  }
  for (int i = cand; i; i = WpNextVisibleBead(wp, i)) {
    int c = WpClassOf(wp, i);
    bool pass = c == ED_COLUMN_BREAK || c == ED_PAGE_BREAK || c == ED_SECTION ||
                c == ED_FIELD_END || rangeExcludedMarker(wp, i);
    if (!pass) return i;
  }
  return 0;
}

// Only text, bitmaps and equations before b count as content; other beads, such as field starts,
// are passed over, so b can be first with some of them before it.
int WpBeadIsFirstOfPara(WPX* wp, int b) {
  for (int p = WpPrevVisibleBead(wp, b); p; p = WpPrevVisibleBead(wp, p)) {
    int c = WpClassOf(wp, p);
    if (c == ED_TEXT || c == ED_BITMAP || c == ED_EQUATION) return 0;
    if (c == ED_PARAGRAPH || WpIsParaStopper(c)) return 1;
  }
  return 1;
}

int WpFindRangeOfPara(WPX* wp, int b, WpRange* r) {
  *r = {};
  if (b < 1 || b >= wp->numBeads - 1 || WpIsParaStopper(WpClassOf(wp, b))) return 0;
  int end = WpFindParaBeadOfPara(wp, b);
  // The strict search gives up at a stopper; this one goes on past it. The range's start is then
  // taken from the end found, not from b, so that both limits belong to the same paragraph.
  if (!end) end = WpFindSafeParaBeadOfPara(wp, b);
  if (!end) return 0;
  *r = {{WpFindFirstBeadOfPara(wp, end), 0}, {end, edBeadEnd(wp, end)}};
  return 1;
}

int WpFindLastParaInRange(WPX* wp, WpRange r) {
  int e = r.end.bead;
  // A range may end on a field's end; stepping back one visible bead lets the search begin inside
  // the field, whose own paragraph bead would otherwise be missed.
  if (inArray(wp, e) && WpClassOf(wp, e) == ED_FIELD_END) e = WpPrevVisibleBead(wp, e);
  if (int p = WpFindParaBeadOfPara(wp, e)) return p;
  if (int p = EdTrySearchBackForVisibleBead(wp, r.end.bead, ED_PARAGRAPH, 1, 0)) return p;
  if (int p = WpFindSafeParaBeadOfPara(wp, r.end.bead)) return p;
  WPAsserter(WP_GET_FILE, 2177);
}

// n counts from 0 and only within the first flow: n = 2 gives its third PARAGRAPH bead. With too
// few paragraphs the answer is 0.
int EdGetNthParaBead(WPX* wp, int n) {
  int fs = EdSearchForBeadType(wp, 1, ED_FLOW_START);
  if (!fs) return 0;
  for (int i = fs, k = 0; i < wp->numBeads && WpClassOf(wp, i) != ED_FLOW_END; ++i)
    if (WpClassOf(wp, i) == ED_PARAGRAPH && k++ == n) return i;
  return 0;
}

// Counts PARAGRAPH beads until one lies beyond the location: with such beads at 5 and 9, location
// 7 gives 1, the numbering from 0 that EdGetNthParaBead takes. Without a later paragraph bead the
// answer is 0.
int WpParaNumberOfLocation(WPX* wp, WpLoc loc) {
  int fs = EdSearchForBeadType(wp, 1, ED_FLOW_START);
  if (!fs) return 0;
  for (int i = fs, k = 0; i < wp->numBeads; ++i) {
    if (WpClassOf(wp, i) != ED_PARAGRAPH) continue;
    if (i > loc.bead) return k;
    ++k;
  }
  return 0;
}

int EdGetSectionOfBead(WPX* wp, int b) {
  if (!inArray(wp, b)) return 0;
  // The cache holds one span, sectionCacheLow to sectionCacheBead, in which each bead belongs to
  // the section closing at its upper end. A sectionCacheBead of 0 means that it is empty.
  if (wp->sectionCacheBead && wp->sectionCacheLow <= b && b <= wp->sectionCacheBead)
    return wp->sectionCacheBead;
  for (int i = b; i < wp->numBeads; ++i) {
    int c = WpClassOf(wp, i);
    if (c == ED_HDRFTR_END || c == ED_FLOW_END || c == ED_DOCUMENT_END) break;
    if (c != ED_SECTION) continue;
    // A newly found section starts a span at b, the lowest bead proved to belong to it; later
    // lookups from lower beads widen the span downward.
    if (i != wp->sectionCacheBead) {
      wp->sectionCacheBead = i;
      wp->sectionCacheLow = b;
    } else if (b < wp->sectionCacheLow) {
      wp->sectionCacheLow = b;
    }
    return i;
  }
  if (wp->sectionCacheBead) {
    wp->sectionCacheBead = 0;
    wp->sectionCacheLow = b;
  } else if (b < wp->sectionCacheLow) {
    wp->sectionCacheLow = b;
  }
  return 0;
}

int EdSectionStartKind(WPX* wp, int sectionBead) {
  // The bead after a section bead already lies in the next section, so the lookup from there finds
  // that section's closing bead.
  const int next = EdGetSectionOfBead(wp, sectionBead + 1);
  return next ? WpBead<EdSectionBead>(wp, next)->breakKind : 2;
}

// The cache holds bead indexes, so it has to be cleared when beads are inserted, removed or moved;
// otherwise lookups would answer with stale positions.
void WpClearSectionCache(WPX* wp) { wp->sectionCacheBead = wp->sectionCacheLow = 0; }

// Searches back in array order for the previous section bead or the start of the flow or glossary:
// with section beads at 12 and 30, section 30 begins at 13.
int WpFindFirstBeadOfSection(WPX* wp, int s) {
  if (!inArray(wp, s) || WpClassOf(wp, s) != ED_SECTION) return 0;
  for (int i = s - 1; i >= 1; --i) {
    int c = WpClassOf(wp, i);
    if (c == ED_SECTION || c == ED_GLOSSARY_START || c == ED_FLOW_START) return i + 1;
    if (c == ED_HDRFTR_START || c == ED_GLOSSARY_END || c == ED_FLOW_END) return 0;
  }
  return 0;
}

int WpFootnoteBeadRef(WPX* wp, int b) {
  int f = WpStartOfFlow(wp, b);
  return f && WpClassOf(wp, f) == ED_FOOTNOTE_START ? WpFindFootnoteRef(wp, f) : 0;
}

// A frameType of 1 says outright that there is no frame and 2 that the attributes stand here; any
// other value defers to the paragraph's style, then to its parents. *out is written only when the
// answer is 1.
int WpResolveFrameAttrs(WPX* wp, WpFrameAttrs* out, int b) {
  if (!inArray(wp, b)) return 0;
  int s;
  if (WpClassOf(wp, b) == ED_PARAGRAPH) {
    const WpFrameGroup& g = WpBead<EdParagraphBead>(wp, b)->attrs->frame;
    if (g.frameType == 1) return 0;
    if (g.frameType == 2) {
      *out = g.v;
      return 1;
    }
    s = EdFindStyleByName(wp, WpBead<EdParagraphBead>(wp, b)->attrs->styleName);
  } else if (WpClassOf(wp, b) == ED_STYLE) {
    s = b;
  } else {
    return 0;
  }
  // A parent chain that loops ends at the first style seen twice.
  for (int steps = 0; s && steps < wp->numBeads; s = EdParentStyle(wp, s), ++steps) {
    const WpFrameGroup& g = WpBead<EdStyleBead>(wp, s)->attrs->frame;
    if (g.frameType == 1) return 0;
    if (g.frameType == 2) {
      *out = g.v;
      return 1;
    }
  }
  return 0;
}

int EdSameFrameAttrs(WPX* wp, int a, int b) {
  if (!inArray(wp, a) || !inArray(wp, b) || WpClassOf(wp, a) != ED_PARAGRAPH ||
      WpClassOf(wp, b) != ED_PARAGRAPH)
    return 0;
  if (a == b) return 1;
  // Both are zeroed because the comparison below is bytewise. Two paragraphs without a frame count
  // as equal.
  WpFrameAttrs fa{}, fb{};
  int ha = WpResolveFrameAttrs(wp, &fa, a);
  int hb = WpResolveFrameAttrs(wp, &fb, b);
  if (ha != hb) return 0;
  return !ha || std::memcmp(&fa, &fb, sizeof fa) == 0;
}

int WpBeadCannotStartFrame(WPX* wp, int b) {
  int c = WpClassOf(wp, b);
  return c == ED_COLUMN_BREAK || c == ED_PAGE_BREAK || c == ED_SECTION || c == ED_FIELD_SPLIT;
}

int EdGetFrameBounds(WPX* wp, int b, int* firstOut, int* lastOut) {
  *firstOut = *lastOut = 0;
  if (!inArray(wp, b)) return 0;
  // p is the paragraph whose attributes the neighbours are compared with; without a frame on it
  // there are no bounds.
  int p = EdTrySearchForVisibleBead(wp, b, ED_PARAGRAPH, 0, 0);
  WpFrameAttrs fr;
  if (!p || !WpResolveFrameAttrs(wp, &fr, p)) return 0;
  int first = b;
  // With paragraphs closing at 10, 20 and 30, the last two framed alike, a walk from 25 takes
  // first down to 11 and stops at 10. Breaks and cell ends do not become first themselves, but the
  // walk goes on beyond them.
  for (int i = WpPrevVisibleBead(wp, b); i; i = WpPrevVisibleBead(wp, i)) {
    int c = WpClassOf(wp, i);
    if (c == ED_PARAGRAPH) {
      if (!EdSameFrameAttrs(wp, i, p)) break;
      first = i;
    } else if (c == ED_COLUMN_BREAK || c == ED_PAGE_BREAK || c == ED_CELL_END || c == ED_SECTION) {
      continue;
    } else if (WpIsFlowStartClass(c)) {
      break;
    } else {
      first = i;
    }
  }
  int last = 0;
  // Only a PARAGRAPH bead becomes last here, so trailing beads of an unlike paragraph stay
  // outside.
  for (int i = p; i; i = WpNextVisibleBead(wp, i)) {
    int c = WpClassOf(wp, i);
    if (c == ED_PARAGRAPH) {
      if (!EdSameFrameAttrs(wp, i, p)) break;
      last = i;
    } else if (WpIsFlowEndClass(c)) {
      break;
    }
  }
  if (!last) return 0;
  if (WpBeadInCell(wp, last)) {
    int cf, cl;
    WpFindBeadsOfCell(wp, last, &cf, &cl);
    // A frame that begins before the cell takes in the cell to its end rather than stopping
    // partway through it.
    if (cf && first < cf) last = cl;
  }
  first = frameStart(wp, first);
  if (!first) return 0;
  // Structures that start inside the frame and end after it: the frame grows to
  // their end unless a further paragraph lies before it, in which case the frame
  // starts after the structure's start.
  for (int s = first; s && s <= last;) {
    int c = WpClassOf(wp, s);
    if (isEndClass(c) || !isStartClass(c)) {
      s = WpNextVisibleBead(wp, s);
      continue;
    }
    int m = EdGetMatchingMarker(wp, s);
    // A structure closed within the frame is skipped whole, its contents included, since it cannot
    // cross the frame's end.
    if (m && m <= last) {
      s = WpNextVisibleBead(wp, m);
      continue;
    }
    if (m && EdTrySearchForVisibleBead(wp, last + 1, ED_PARAGRAPH, m, 0)) {
      first = frameStart(wp, WpNextVisibleBead(wp, s));
      // The scan restarts at the new first, as further structures opened there may cross the end
      // too.
      s = first;
      continue;
    }
    if (m) last = m;
    break;
  }
  // Moving first past structure starts can carry it beyond last, which leaves no frame.
  if (!first || !last || first > last) return 0;
  *firstOut = first;
  *lastOut = last;
  return 1;
}

int WpCursorInFrame(WPX* wp, int b) {
  int first, last;
  if (!EdGetFrameBounds(wp, b, &first, &last)) return 0;
  WpRange r{{first, 0}, {last, edBeadEnd(wp, last)}};
  // Two spans overlap when each starts no later than the other ends, so a selection that only
  // touches the frame's edge counts as in it.
  return WpLocLessOrEqualToLoc(wp, wp->selStart, r.end) &&
         WpLocLessOrEqualToLoc(wp, r.start, wp->selEnd);
}

int WpFrameAttrsAtCursor(WPX* wp, WpFrameAttrs* out) {
  int p = EdTrySearchForVisibleBead(wp, wp->selStart.bead, ED_PARAGRAPH, 0, 0);
  int e = wp->frameSelected ? wp->selEnd.bead
                            : EdTrySearchForVisibleBead(wp, wp->selEnd.bead, ED_PARAGRAPH, 0, 0);
  if (!p || !e) return 0;
  // One paragraph unlike the first makes the selection mixed, and the answer is 0, the same as for
  // no frame.
  for (int i = WpNextVisibleBead(wp, p); i && i <= e; i = WpNextVisibleBead(wp, i))
    if (WpClassOf(wp, i) == ED_PARAGRAPH && !EdSameFrameAttrs(wp, p, i)) return 0;
  return WpResolveFrameAttrs(wp, out, p);
}
