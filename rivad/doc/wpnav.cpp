// The primitive walks of the document model. Layout, editing and display call them
// once per bead in every walk, so they keep no state, allocate nothing and look at
// one bead per step; none reads outside slots 1..numBeads-1 of the document array.
#include "wpnav.h"

#include "eqne.h"
#include "wpassert.h"
#include "wpbead.h"

namespace {

// Slot 0 fails this test, so a walk can return 0 for "none" and a caller can pass that 0 straight
// back in without reading the array.
bool inArray(const WPX* wp, int i) { return i >= 1 && i < wp->numBeads; }

int classAt(const WPX* wp, int i) { return wp->beads[i]->beadClass; }

int levelAt(const WPX* wp, int i) { return EdFieldLevel(wp->beads[i]); }

using Step = int (*)(WPX*, int);

// A walk by a step function from `from` while the bead stays within the bound; the
// start bead itself is examined first. `forward` tells which side the bound is on.
int walkSearch(WPX* wp, Step step, int from, int beadClass, int bound, bool forward,
               int stopClass) {
  // The bound is tested again after each step because a step can jump. With bound 10, field
  // methods hidden, a field start at 8 and its split at 14, the visible walk goes from 8 to 14 and
  // ends with 0, without looking at bead 9.
  for (int b = from; b && inArray(wp, b) && (forward ? b <= bound : b >= bound); b = step(wp, b)) {
    int c = classAt(wp, b);
    // The wanted class is tested before the stop class, so a bead that is both counts as found.
    if (c == beadClass) return b;
    if (stopClass && c == stopClass) return 0;
  }
  return 0;
}

int lastBead(const WPX* wp) { return wp->numBeads - 1; }

// A field bead of the class at or after b with b's field level.
int searchFieldForward(WPX* wp, int b, int beadClass) {
  if (b <= 0 || b >= wp->numBeads) return 0;
  int level = levelAt(wp, b);
  // Comparing levels passes over nested fields: from a start of level 1 at 5, a split of level 2
  // at 8 is skipped and the split of level 1 at 11 is returned. Bead b itself is examined first,
  // and flow ends do not stop the scan.
  for (int i = b; i < wp->numBeads; ++i)
    if (classAt(wp, i) == beadClass && levelAt(wp, i) == level) return i;
  return 0;
}

int searchFieldBack(WPX* wp, int b, int beadClass) {
  if (b < 2 || b >= wp->numBeads) return 0;
  int level = levelAt(wp, b);
  // The scan ends at slot 2, so slot 1 is not examined and a start at b = 1 gives 0.
  for (int i = b; i >= 2; --i)
    if (classAt(wp, i) == beadClass && levelAt(wp, i) == level) return i;
  return 0;
}

int getFieldPart(WPX* wp, int s, int beadClass, int assertLine) {
  if (!inArray(wp, s)) return 0;
  int level = levelAt(wp, s);
  // Each pass jumps to the next bead of the class at whatever level and resumes behind it, until
  // one has the level of s. Unlike searchFieldForward it begins after s, and it asserts with the
  // caller's line number when no bead of the class is left.
  for (int b = WpNextBeadInFlow(wp, s); b; b = WpNextBeadInFlow(wp, b)) {
    int found = EdTrySearchForBeadType(wp, b, beadClass, 0);
    if (!found) WPAsserter(WP_GET_FILE, assertLine);
    if (levelAt(wp, found) == level) return found;
    b = found;
  }
  return 0;
}

int footnoteRefSearch(WPX* wp, int from, bool forward) {
  for (int b = from; b;) {
    int f = forward ? EdTrySearchForVisibleBead(wp, b, ED_FIELD_START, 0, 0)
                    : EdTrySearchBackForVisibleBead(wp, b, ED_FIELD_START, 1, 0);
    if (!f) return 0;
    if (WpBead<EdFieldStartBead>(wp, f)->fieldType == 4) return f;
    // The search examines its start bead first, so the walk must step off f before it searches
    // again; otherwise the same field of another type would be found forever. Going forward with
    // methods hidden, this step also leaps over the fields inside the first part of f.
    b = forward ? WpNextVisibleBead(wp, f) : WpPrevVisibleBead(wp, f);
  }
  return 0;
}

}  // namespace

bool WpIsFlowStartClass(int c) {
  return c == ED_FOOTNOTE_START || c == ED_HDRFTR_START || c == ED_GLOSSARY_START ||
         c == ED_FLOW_START;
}

bool WpIsFlowEndClass(int c) {
  return c == ED_FOOTNOTE_END || c == ED_HDRFTR_END || c == ED_GLOSSARY_END || c == ED_FLOW_END;
}

bool WpLocEqualToLoc(WPX*, WpLoc a, WpLoc b) { return a.bead == b.bead && a.offset == b.offset; }

// The bead index decides first and the offset only within one bead: {3, 9} comes before {4, 0}.
bool WpLocLessThanLoc(WPX*, WpLoc a, WpLoc b) {
  return a.bead < b.bead || (a.bead == b.bead && a.offset < b.offset);
}

bool WpLocLessOrEqualToLoc(WPX* wp, WpLoc a, WpLoc b) { return !WpLocLessThanLoc(wp, b, a); }

// The range is half open: from {2, 0} to {2, 5} it holds offset 4 but not 5, and a range with
// equal ends holds nothing.
bool WpLocInRange(WPX* wp, WpLoc loc, WpRange r) {
  return WpLocLessOrEqualToLoc(wp, r.start, loc) && WpLocLessThanLoc(wp, loc, r.end);
}

bool WpRangeEqualToRange(WPX* wp, WpRange a, WpRange b) {
  return WpLocEqualToLoc(wp, a.start, b.start) && WpLocEqualToLoc(wp, a.end, b.end);
}

// The result is the offset one past the last position: 3 for the text "abc", 0 for an empty text,
// 1 for other beads and for an index outside the array. Text is counted up to its zero byte on
// each call, so the cost grows with its length.
int edGenericBeadEnd(WPX* wp, int bead) {
  if (!inArray(wp, bead)) return 1;
  EdBead* b = wp->beads[bead];
  if (b->beadClass == ED_TEXT) {
    const char* t = EdBeadText(static_cast<EdTextBead*>(b));
    int n = 0;
    while (t[n]) ++n;
    return n;
  }
  // An equation has inner positions, one per token, only while eqnMode is set; otherwise it counts
  // as a single position.
  if (b->beadClass == ED_EQUATION && wp->eqnMode) return static_cast<EdEquationBead*>(b)->numToks;
  return 1;
}

int edBeadEnd(WPX* wp, int bead) { return edGenericBeadEnd(wp, bead); }

int WpGenericNextBeadInFlow(WPX* wp, int b) {
  if (!inArray(wp, b)) return 0;
  int c = classAt(wp, b);
  // Only the bead being left is tested, so a walk still delivers the END bead and stops on the
  // step after it. The document's end is named here because WpIsFlowEndClass does not include it.
  if (WpIsFlowEndClass(c) || c == ED_DOCUMENT_END) return 0;
  return b + 1 < wp->numBeads ? b + 1 : 0;
}

int WpNextBeadInFlow(WPX* wp, int b) { return WpGenericNextBeadInFlow(wp, b); }

int WpPrevBeadInFlow(WPX* wp, int b) {
  if (!inArray(wp, b)) return 0;
  // This mirrors the forward step: the START bead is delivered, and the next step back from it
  // gives 0.
  if (WpIsFlowStartClass(classAt(wp, b))) return 0;
  return b - 1;  // slot 0 is never a bead: b - 1 = 0 means none
}

int WpGenericNextVisibleBead(WPX* wp, int b) {
  if (!inArray(wp, b)) return 0;
  int c = classAt(wp, b);
  // One part of a field is hidden at a time. With start 5, split 8 and end 12, hidden methods give
  // 5, 8, 9 and so on to 12, while shown methods give 5, 6, 7, 8, 12. If the partner bead is
  // missing the search gives 0 and the walk ends there.
  if (c == ED_FIELD_START && !wp->showFieldMethods) return EdSearchForFieldSplit(wp, b);
  if (c == ED_FIELD_SPLIT && wp->showFieldMethods) return EdSearchForFieldEnd(wp, b);
  return WpNextBeadInFlow(wp, b);
}

int WpNextVisibleBead(WPX* wp, int b) { return WpGenericNextVisibleBead(wp, b); }

int WpPrevVisibleBead(WPX* wp, int b) {
  if (!inArray(wp, b)) return 0;
  int c = classAt(wp, b);
  // The jumps are the reverse of the forward ones, so both directions visit the same beads: with
  // methods hidden the split leads back to the start, with methods shown the end leads back to the
  // split.
  if (c == ED_FIELD_SPLIT && !wp->showFieldMethods) return EdSearchBackForFieldStart(wp, b);
  if (c == ED_FIELD_END && wp->showFieldMethods) return EdSearchBackForFieldSplit(wp, b);
  return WpPrevBeadInFlow(wp, b);
}

int EdGenericSearchForFieldEnd(WPX* wp, int b) { return searchFieldForward(wp, b, ED_FIELD_END); }
int EdGenericSearchForFieldSplit(WPX* wp, int b) {
  return searchFieldForward(wp, b, ED_FIELD_SPLIT);
}
int EdSearchForFieldEnd(WPX* wp, int b) { return EdGenericSearchForFieldEnd(wp, b); }
int EdSearchForFieldSplit(WPX* wp, int b) { return EdGenericSearchForFieldSplit(wp, b); }
int EdSearchBackForFieldSplit(WPX* wp, int b) { return searchFieldBack(wp, b, ED_FIELD_SPLIT); }
int EdSearchBackForFieldStart(WPX* wp, int b) { return searchFieldBack(wp, b, ED_FIELD_START); }

int WpGetFieldSplit(WPX* wp, int s) { return getFieldPart(wp, s, ED_FIELD_SPLIT, 2943); }
int WpGetFieldEnd(WPX* wp, int s) { return getFieldPart(wp, s, ED_FIELD_END, 2997); }

int EdSearchForBeadType(WPX* wp, int from, int beadClass) {
  for (int i = from < 1 ? 1 : from; i < wp->numBeads; ++i)
    if (classAt(wp, i) == beadClass) return i;
  return 0;
}

int EdSearchBackForBeadType(WPX* wp, int from, int beadClass) {
  // A start past the array is pulled back to the last bead, while one below 1 finds nothing.
  for (int i = from >= wp->numBeads ? wp->numBeads - 1 : from; i >= 1; --i)
    if (classAt(wp, i) == beadClass) return i;
  return 0;
}

int EdTrySearchForBeadType(WPX* wp, int from, int beadClass, int to) {
  // Passing the instance's own array selects the branch that is bounded by numBeads; a `to` of 0
  // therefore means up to the last bead.
  return EdGenericSearchForBeadType(wp, from, beadClass, wp->beads, to, 0);
}

int EdTrySearchBackForBeadType(WPX* wp, int from, int beadClass, int to) {
  return EdGenericSearchBackForBeadType(wp, from, beadClass, wp->beads, to, 0);
}

int EdGenericSearchForBeadType(WPX* wp, int from, int beadClass, EdBead* const* array, int to,
                               int stopClass) {
  if (!array) return 0;
  if (from < 0) from = 0;
  // The instance's own array is bounded by its bead count and starts at slot 1. Another array has
  // no known length: it must end with a null slot, and its slot 0 can hold a bead.
  bool own = array == wp->beads;
  if (own) {
    if (to < 1 || to > lastBead(wp)) to = lastBead(wp);
    for (int i = from < 1 ? 1 : from; i <= to; ++i) {
      int c = classAt(wp, i);
      if (c == beadClass) return i;
      if (stopClass && c == stopClass) return 0;
    }
    return 0;
  }
  // With `to` below 1 only the null slot ends this loop, so `from` must not lie behind that slot.
  for (int i = from; (to < 1 || i <= to) && array[i]; ++i) {
    int c = array[i]->beadClass;
    if (c == beadClass) return i;
    if (stopClass && c == stopClass) return 0;
  }
  return 0;
}

int EdGenericSearchBackForBeadType(WPX* wp, int from, int beadClass, EdBead* const* array,
                                   int to, int stopClass) {
  if (!array) return 0;
  if (from < 0) from = 0;
  if (to < 0) to = 0;
  // An empty interval is refused before `from` is clamped to the last bead.
  if (from < to) return 0;
  bool own = array == wp->beads;
  if (own && from > lastBead(wp)) from = lastBead(wp);
  // Another array's length is unknown: a backward search from its slot `from` is
  // the caller's promise that the slots up to there exist.
  for (int i = from; i >= to && i >= (own ? 1 : 0); --i) {
    if (!array[i]) return 0;
    int c = array[i]->beadClass;
    if (c == beadClass) return i;
    if (stopClass && c == stopClass) return 0;
  }
  return 0;
}

int EdTrySearchForVisibleBead(WPX* wp, int from, int beadClass, int to, int stopClass) {
  if (to < 1) to = lastBead(wp);
  return walkSearch(wp, WpNextVisibleBead, from, beadClass, to, true, stopClass);
}

int EdTrySearchBackForVisibleBead(WPX* wp, int from, int beadClass, int to, int stopClass) {
  return walkSearch(wp, WpPrevVisibleBead, from, beadClass, to < 1 ? 1 : to, false, stopClass);
}

int EdTrySearchForFlowBead(WPX* wp, int from, int beadClass, int to, int stopClass) {
  if (to < 1) to = lastBead(wp);
  return walkSearch(wp, WpNextBeadInFlow, from, beadClass, to, true, stopClass);
}

int EdTrySearchBackForFlowBead(WPX* wp, int from, int beadClass, int to, int stopClass) {
  return walkSearch(wp, WpPrevBeadInFlow, from, beadClass, to < 1 ? 1 : to, false, stopClass);
}

int EdTrySearchBackForBeadOrFlowStart(WPX* wp, int from, int beadClass, int to, int stopClass) {
  int bound = to < 1 ? 1 : to;
  if (from <= 0 || from < bound) return 0;
  if (from > lastBead(wp)) from = lastBead(wp);
  for (int i = from; i >= bound; --i) {
    int c = classAt(wp, i);
    // Either the wanted bead or the nearest flow start is returned, whichever comes first going
    // back, so the caller must look at the class of the result. A start bead that begins a flow is
    // returned at once.
    if (c == beadClass || WpIsFlowStartClass(c)) return i;
    if (i == 1 || (stopClass && c == stopClass)) return 0;
  }
  return 0;
}

int EdTrySearchForFootnoteRefField(WPX* wp, int from) { return footnoteRefSearch(wp, from, true); }

int EdTrySearchBackForFootnoteRefField(WPX* wp, int from) {
  return footnoteRefSearch(wp, from, false);
}

int WpGetMatchingMarkerArray(WPX*, EdBead* const* array, int s) {
  if (!array || s < 0 || !array[s]) return 0;
  int c = array[s]->beadClass;
  int depth = 0;
  // The partner is recognised by its class number, one above that of the START, so each START and
  // END pair must keep adjacent numbers. The array must end with a null slot.
  for (int i = s + 1; array[i]; ++i) {
    int k = array[i]->beadClass;
    if (k == c) {
      ++depth;
    } else if (k == c + 1) {
      if (depth == 0) return i;
      --depth;
    }
  }
  return 0;
}

namespace {

// Walks from a START (step +1) or END (step -1) bead to its partner, counting the
// nested pairs of the same kind on the way; 0 when the pair is broken.
int matchMarker(WPX* wp, int from, int step) {
  if (!inArray(wp, from)) return 0;
  int same = classAt(wp, from), partner = same + step;
  // The main flow's ends are kept on the instance: no walk over the whole flow
  // (the cursor's legalizing asks for them at every keystroke).
  if (same == ED_FLOW_START && from == wp->flowStart && inArray(wp, wp->flowEnd) &&
      classAt(wp, wp->flowEnd) == ED_FLOW_END)
    return wp->flowEnd;
  // Both kept ends are checked for their class before use, so an index that no longer points at
  // such a bead falls through to the counting walk.
  if (same == ED_FLOW_END && from == wp->flowEnd && inArray(wp, wp->flowStart) &&
      classAt(wp, wp->flowStart) == ED_FLOW_START)
    return wp->flowStart;
  // Depth counts the pairs opened on the way. With STARTs at 4 and 5 and ENDs at 6 and 7, a walk
  // from 4 goes to depth 1 at 5, back to 0 at 6, and returns 7.
  int depth = 0;
  for (int i = from + step; i >= 1 && i < wp->numBeads; i += step) {
    int k = classAt(wp, i);
    if (k == same) {
      ++depth;
    } else if (k == partner) {
      if (depth == 0) return i;
      --depth;
    }
  }
  return 0;
}

}  // namespace

// The bead must be a START, and an END for EdGetStartMarker: the partner class is computed from
// the bead's own class, which is not checked.
int EdGetMatchingMarker(WPX* wp, int s) { return matchMarker(wp, s, +1); }

int EdGetStartMarker(WPX* wp, int e) { return matchMarker(wp, e, -1); }

int WpStartOfFlow(WPX* wp, int b) {
  if (!inArray(wp, b)) return 0;
  // Beads of the main flow, both ends included, are answered from the kept indices without a walk.
  if (wp->flowStart <= b && b <= wp->flowEnd) return wp->flowStart;
  // An END bead belongs to the body it closes, so the walk begins one bead before it. Any END met
  // after that, before a START, means the bead lies between two bodies, which gives 0.
  int i = WpIsFlowEndClass(classAt(wp, b)) ? b - 1 : b;
  for (; i >= 1; --i) {
    int c = classAt(wp, i);
    if (WpIsFlowStartClass(c)) return i;
    if (WpIsFlowEndClass(c)) return 0;
  }
  return 0;
}

int WpCursorInFlow(WPX* wp) {
  auto inFlow = [wp](int b) { return wp->flowStart <= b && b <= wp->flowEnd; };
  return inFlow(wp->selStart.bead) && inFlow(wp->selEnd.bead);
}

int EdNextVisibleLoc(WPX* wp, WpLoc* loc) {
  int b = loc->bead;
  if (!inArray(wp, b) || classAt(wp, b) == ED_FLOW_END) return 0;
  int end = edBeadEnd(wp, b);
  int o = loc->offset + 1;
  if (classAt(wp, b) == ED_EQUATION && loc->offset <= end) o = EqnNextLegalOffset(wp, b, loc->offset);
  // The end offset is not a stop of its own: in "abc" the offsets go 0, 1, 2 and then to offset 0
  // of the next visible bead. When there is no next bead, loc is left unchanged.
  if (o < end) {
    loc->offset = o;
    return 1;
  }
  int next = WpNextVisibleBead(wp, b);
  if (!next) return 0;
  *loc = {next, 0};
  return 1;
}

int EdPrevVisibleLoc(WPX* wp, WpLoc* loc) {
  int b = loc->bead;
  if (!inArray(wp, b) || classAt(wp, b) == ED_FLOW_START) return 0;
  int o = loc->offset - 1;
  // In an equation the token code chooses the previous stop; from offsets 0 and 1 the step leaves
  // the equation backwards.
  if (classAt(wp, b) == ED_EQUATION)
    o = loc->offset >= 2 ? EqnPrevLegalOffset(wp, b, loc->offset) : -1;
  if (o >= 0) {
    loc->offset = o;
    return 1;
  }
  // Going back enters the previous bead at its last position, one before its end offset.
  int prev = WpPrevVisibleBead(wp, b);
  if (!prev) return 0;
  *loc = {prev, edBeadEnd(wp, prev) - 1};
  return 1;
}

bool WpFlowLimits(WPX* wp, int bead, WpRange* range) {
  if (bead < wp->flowStart) return false;
  // The main flow's range reaches behind its END bead, whereas a body's range below stops at
  // offset 0 of its END, which leaves that bead out of the half-open range.
  if (bead <= wp->flowEnd) {
    *range = {{wp->flowStart, 0}, {wp->flowEnd, edBeadEnd(wp, wp->flowEnd)}};
    return true;
  }
  int b = bead;
  while (b >= 1 && b < wp->numBeads && WpClassOf(wp, b) == ED_MARKER) ++b;
  // Markers are skipped first, so a marker directly before a body's START counts as part of that
  // body.
  for (int i = b; i < wp->numBeads; ++i) {
    int c = WpClassOf(wp, i);
    // Bead b may itself be a START, so only a later one means a gap. With bodies at 20 to 25 and
    // 30 to 36, bead 27 meets the START at 30 and gives false, while bead 30 runs on to the END at
    // 36.
    if (i > b && (c == ED_HDRFTR_START || c == ED_FOOTNOTE_START || c == ED_GLOSSARY_START)) return false;
    if (c == ED_HDRFTR_END || c == ED_FOOTNOTE_END || c == ED_GLOSSARY_END) {
      *range = {{EdGetStartMarker(wp, i), 0}, {i, 0}};
      return true;
    }
  }
  return false;
}
