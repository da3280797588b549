// The legal-selection rules and the directed legalizer.
#include "wpcursor.h"

#include "ofruntime.h"
#include "wpnotice.h"
#include "xlt.h"
#include "wpapp.h"
#include "wpassert.h"
#include "wpbead.h"
#include "wpfldstruct.h"
#include "wpnav.h"
#include "wpput.h"
#include "wptable.h"
#include "wpcompile.h"
#include "wpmarks.h"

#include <cstdio>
#include <string>

namespace {

// Index 0 of the bead array is unused, so the first valid bead is 1 and the last is numBeads - 1.
bool inDoc(WPX* wp, int b) { return b >= 1 && b < wp->numBeads; }

bool before(WpLoc a, WpLoc b) { return a.bead < b.bead || (a.bead == b.bead && a.offset < b.offset); }
bool same(WpLoc a, WpLoc b) { return a.bead == b.bead && a.offset == b.offset; }
bool empty(const WpRange& r) { return same(r.start, r.end); }

WpLoc endOf(WPX* wp, int bead) { return {bead, edBeadEnd(wp, bead)}; }

void collapse(WpRange* r, WpLoc at) { r->start = r->end = at; }

// The outermost field whose hidden part holds the bead: its value when inValue,
// else its method; 0 for none.
int outermostHiding(WPX* wp, int bead, bool inValue) {
  // The tests use the original bead at each level, and an outer match overwrites an inner one, so
  // the last match is the outermost. The split and the end bead themselves do not count as hidden.
  // A field lacking either is skipped, but the walk outwards goes on.
  int found = 0;
  for (int f = EdEnclosingFieldStart(wp, bead); f > 0; f = EdEnclosingFieldStart(wp, f)) {
    const int split = EdSearchForFieldSplit(wp, f), end = EdSearchForFieldEnd(wp, f);
    if (!split || !end) continue;
    if (inValue ? (bead > split && bead < end) : (bead > f && bead < split)) found = f;
  }
  return found;
}

}  // namespace

// Answers for offset 0 of the bead; places inside a bead are left to the callers. Paragraph marks
// and field starts count as places, while classes not listed, such as row starts and cell ends, do
// not.
bool WpCursorCanBeInFrontOfBead(WPX* wp, int b) {
  if (!inDoc(wp, b)) return false;
  switch (WpClassOf(wp, b)) {
    case ED_TEXT:
    case ED_PARAGRAPH:
    case ED_BITMAP:
    case ED_OBJECT:
    case ED_COLUMN_BREAK:
    case ED_PAGE_BREAK:
    case ED_ERROR:
    case ED_EQUATION:
    case ED_FIELD_START:
      return true;
    case ED_MARKER:
      // Inside a paragraph: its mark follows before the paragraph's table or flow ends.
      for (int n = WpNextBeadInFlow(wp, b); n; n = WpNextBeadInFlow(wp, n)) {
        const int c = WpClassOf(wp, n);
        if (c == ED_PARAGRAPH) return true;
        if (c == ED_ROW_START || c == ED_CELL_END || c == ED_SECTION || c > 19) return false;
      }
      return false;
    // The cursor may stand before a section only if a paragraph follows it directly in the flow.
    case ED_SECTION: {
      const int next = WpNextBeadInFlow(wp, b);
      return next && WpClassOf(wp, next) == ED_PARAGRAPH;
    }
    // With methods shown, the place before the split is the end of the method. With values shown,
    // the place before the field end is the end of the value. The other bead of the two borders
    // hidden material.
    case ED_FIELD_SPLIT: return wp->showFieldMethods;
    case ED_FIELD_END: return !wp->showFieldMethods;
    default: return false;
  }
}

// Puts both ends into one normal form: the start at the front of a bead rather than at the end of
// the one before, the end at the close of a bead rather than in front of the next. Returns true
// when anything moved, as the other rules do, so that legalize can start over.
bool WpSelectGoodSyntax(WPX* wp, WpRange* r, bool fieldAware) {
  bool changed = false;
  if (before(r->end, r->start)) {
    r->end = r->start;
    changed = true;
  }
  // If edBeadEnd is 4 for TEXT bead 5, a start of {5,4} becomes {6,0}. A bead of another class
  // goes back to its own offset 0. Emptiness is noted before the change, so that an empty range
  // stays empty and the end follows the start.
  if (inDoc(wp, r->start.bead) && r->start.offset > 0 && r->start.offset >= edBeadEnd(wp, r->start.bead)) {
    const bool wasEmpty = empty(*r);
    r->start.offset = 0;
    if (WpClassOf(wp, r->start.bead) == ED_TEXT && r->start.bead + 1 < wp->numBeads) ++r->start.bead;
    if (wasEmpty || r->start.bead > r->end.bead) r->end = r->start;
    changed = true;
  }
  // An end at offset 0 takes in nothing of its bead, so {7,0} becomes the end of bead 6. With
  // methods shown, an end in front of a FIELD_END first goes to the split, as the value between
  // them is hidden; the range then closes with the method's last bead.
  if (r->end.offset == 0 && !empty(*r) && r->end.bead > 1) {
    if (fieldAware && wp->showFieldMethods && WpClassOf(wp, r->end.bead) == ED_FIELD_END)
      if (const int f = EdEnclosingFieldStart(wp, r->end.bead))
        if (const int split = EdSearchForFieldSplit(wp, f)) r->end = {split, 0};
    r->end = endOf(wp, r->end.bead - 1);
    changed = true;
  }
  return changed;
}

// Confines the range to the flow that holds its start. A start that lies in no flow goes to the
// first bead of the main flow.
bool WpSelectInFlow(WPX* wp, WpRange* r) {
  WpRange flow;
  if (!inDoc(wp, r->start.bead) || !WpFlowLimits(wp, r->start.bead, &flow)) {
    const bool wasEmpty = empty(*r);
    r->start = {wp->flowStart + 1, 0};
    if (wasEmpty || !inDoc(wp, r->end.bead) || before(r->end, r->start)) r->end = r->start;
    return true;
  }
  if (empty(*r)) return false;
  const int first = flow.start.bead, last = flow.end.bead;
  // A range from the flow's start bead to its end bead or beyond is the whole flow and stays.
  // Otherwise the border beads are left out: in a flow of beads 10 to 40, a range over beads 10 to
  // 20 starts at {11,0}, and one over beads 12 to 40 stops at the end of bead 39.
  if (r->start.bead == first) {
    if (r->end.bead >= last) return false;
    r->start = {first + 1, 0};
    if (before(r->end, r->start)) r->end = r->start;
    return true;
  }
  if (r->start.bead > first && r->end.bead >= last) {
    r->end = endOf(wp, last - 1);
    return true;
  }
  return false;
}

// Widens the range until no start or end bead in it lacks its partner. Classes above 19 are
// treated as pairs, the even number opening and the odd one following it closing, so 20 would pair
// with 21.
bool WpSelectPairedBeads(WPX* wp, WpRange* r) {
  if (empty(*r) || before(r->end, r->start)) return false;
  bool changed = false;
  const WpLoc start = r->start;
  for (int b = start.bead; b <= r->end.bead;) {
    const int cls = WpClassOf(wp, b);
    if (cls > 19) {
      const int open = cls & ~1, close = open + 1;
      if (cls == close) {
        // Balanced pairs inside the range are jumped over below, so a closing bead met here has
        // its opening before the range. The search therefore begins in front of the start, not in
        // front of b. The depth skips complete pairs on the way: reading back over close, open,
        // open, it stops at the second open.
        int depth = 0, i = r->start.bead - 1;
        for (; i >= 1; --i) {
          const int c = WpClassOf(wp, i);
          if (c == close) ++depth;
          else if (c == open && depth-- == 0) break;
        }
        if (i < 1) {
          WpErrorBox(wp, XLT("Document is corrupt"));
          return changed;
        }
        r->start = {i, 0};
        changed = true;
      } else {
        int depth = 0, i = b + 1;
        for (; i < wp->numBeads; ++i) {
          const int c = WpClassOf(wp, i);
          if (c == open) ++depth;
          else if (c == close && depth-- == 0) break;
        }
        if (i >= wp->numBeads) {
          WpErrorBox(wp, XLT("Document is corrupt"));
          return changed;
        }
        // When the partner lies past the end, the range is stretched to it and the walk is
        // finished, since b has covered everything before the pair. A partner inside the range
        // lets the walk resume behind it.
        if (i > r->end.bead) {
          r->end = endOf(wp, i);
          return true;
        }
        b = i + 1;
        continue;
      }
    }
    const int next = WpNextVisibleBead(wp, b);
    // With no visible bead left to walk to, the range is given up for a cursor at its start.
    if (!next) {
      collapse(r, r->start);
      return true;
    }
    b = next;
  }
  return changed;
}

// Keeps the ends out of whichever part of a field is not displayed: the value when methods are
// shown, the method otherwise. A hidden start collapses the whole range to the edge of the hidden
// part lying in the given direction; a hidden end is corrected on its own, and only while methods
// are shown.
bool WpSelectFieldView(WPX* wp, bool backwards, WpRange* r) {
  bool changed = false;
  if (wp->showFieldMethods) {
    if (const int f = outermostHiding(wp, r->start.bead, true)) {
      collapse(r, backwards ? WpLoc{EdSearchForFieldSplit(wp, f), 0} : WpLoc{EdSearchForFieldEnd(wp, f) + 1, 0});
      return true;
    }
    if (!empty(*r))
      if (const int f = outermostHiding(wp, r->end.bead, true)) {
        r->end = backwards ? endOf(wp, EdSearchForFieldSplit(wp, f) - 1) : endOf(wp, EdSearchForFieldEnd(wp, f));
        changed = true;
      }
    return changed;
  }
  if (const int f = outermostHiding(wp, r->start.bead, false)) {
    collapse(r, backwards ? WpLoc{f, 0} : WpLoc{EdSearchForFieldSplit(wp, f) + 1, 0});
    return true;
  }
  return false;
}

// Moves the start out of values that are not marked editable; while methods are shown the rule is
// off.
bool WpSelectFieldProtect(WPX* wp, bool backwards, WpRange* r) {
  if (wp->showFieldMethods) return false;
  bool changed = false;
  for (int f = WpGetFieldStart(wp, r->start.bead, WpClassOf(wp, r->start.bead) == ED_FIELD_START); f > 0;) {
    const int split = EdSearchForFieldSplit(wp, f), end = EdSearchForFieldEnd(wp, f);
    // The field end counts as part of the value here, because a cursor in front of it would type
    // at the value's end.
    const bool inValue = split && end && r->start.bead > split && r->start.bead <= end;
    if (inValue && !(WpBead<EdFieldStartBead>(wp, f)->fieldFlags & ED_FLD_EDITABLE)) {
      collapse(r, backwards ? WpLoc{f, 0} : WpLoc{end + 1, 0});
      changed = true;
    }
    // The walk continues to enclosing fields with the moved start, so an editable field inside a
    // protected one is left as well.
    f = WpGetFieldStart(wp, f, true);
  }
  return changed;
}

namespace {

// A cell is identified by its CELL_END bead, which carries its flags; the cell numbers used below
// are such bead numbers.
bool lockedCell(WPX* wp, int cell) { return WpBead<EdCellEndBead>(wp, cell)->cellFlags & ED_CELL_LOCKED; }

// The table's first ROW_START and last CELL_END around a cell.
void tableLimits(WPX* wp, int cell, int* first, int* last) {
  int rowFirst = 0, rowLast = 0;
  WpFindBeadsOfRow(wp, cell, &rowFirst, &rowLast);
  *first = rowFirst;
  *last = rowLast;
  // Rows of one table adjoin: a CELL_END directly before a ROW_START means another row above, and
  // a ROW_START directly after the last CELL_END another below. Both limits stay 0 if the cell's
  // row is not found, which the caller checks.
  while (*first > 1 && WpClassOf(wp, *first - 1) == ED_CELL_END) {
    WpFindBeadsOfRow(wp, *first - 1, &rowFirst, &rowLast);
    if (!rowFirst) break;
    *first = rowFirst;
  }
  while (*last + 1 < wp->numBeads && WpClassOf(wp, *last + 1) == ED_ROW_START) {
    WpFindBeadsOfRow(wp, *last + 1, &rowFirst, &rowLast);
    if (!rowLast) break;
    *last = rowLast;
  }
}

// One search from a locked cell for a place in the direction; false when none.
bool leaveLockedCell(WPX* wp, int cell, bool backwards, bool select, WpRange* r) {
  // The comparison with the starting cell ends the loop should the search come round to it again.
  for (int c = cell; (c = backwards ? WpFindPrevCell(wp, c, false) : WpFindNextCell(wp, c, false)) && c != cell;) {
    if (lockedCell(wp, c)) continue;
    int first = 0, last = 0;
    WpFindBeadsOfCell(wp, c, &first, &last);
    if (select) {
      WpSelectEntryArea(wp, c, r);
    } else if (backwards) {
      // Going backwards, the cursor lands in front of the cell's last paragraph mark, at the end
      // of its text; going forwards, on the cell's first bead.
      const int para = EdTrySearchBackForBeadType(wp, c, ED_PARAGRAPH, first);
      collapse(r, {para ? para : first, 0});
    } else {
      collapse(r, {first, 0});
    }
    return true;
  }
  // No unlocked cell lies that way, so the cursor tries to leave the table, provided a place
  // exists beside it in the same flow.
  int first = 0, last = 0;
  tableLimits(wp, cell, &first, &last);
  if (!first || !last) return false;
  if (backwards) {
    const int para = first > 1 ? EdTrySearchBackForBeadType(wp, first - 1, ED_PARAGRAPH, wp->flowStart) : 0;
    if (!para || WpStartOfFlow(wp, para) != WpStartOfFlow(wp, cell)) return false;
    collapse(r, {para, 0});
    return true;
  }
  const int after = WpNextBeadInFlow(wp, last);
  if (!after || WpIsFlowEndClass(WpClassOf(wp, after))) return false;
  collapse(r, {after, 0});
  return true;
}

}  // namespace

bool WpSelectProtectLockedCell(WPX* wp, bool backwards, WpRange* r) {
  if (!wp->formMode || !inDoc(wp, r->start.bead)) return false;
  // An entry field is judged before its cell: one without bit 0 in entryFlags keeps the cursor
  // even when the surrounding cell is locked.
  if (const int ef = WpEntryFieldHolding(wp, r->start.bead)) {
    if (!(WpBead<EdFieldStartBead>(wp, ef)->entryFlags & 1u)) return false;
    collapse(r, backwards ? WpLoc{ef, 0} : WpLoc{EdSearchForFieldEnd(wp, ef) + 1, 0});
    return true;
  }
  const int cell = WpCellOfBead(wp, r->start.bead);
  if (!cell || !lockedCell(wp, cell)) return false;
  // A range that reaches the locked cell's CELL_END is replaced by the selection of the next entry
  // area; a shorter one becomes a cursor. If neither direction offers a place, the range stays
  // where it is.
  const bool select = !empty(*r) && cell <= r->end.bead;
  return leaveLockedCell(wp, cell, backwards, select, r) || leaveLockedCell(wp, cell, !backwards, select, r);
}

namespace {

// Steps from the location over visible locations until the cursor may stand in
// front of the bead there; false when the flow runs out.
bool cursorSearch(WPX* wp, WpLoc* loc, bool backwards) {
  // Works on a copy, so a failed search leaves the caller's location unchanged.
  WpLoc l = *loc;
  for (bool first = true;; first = false) {
    // Inside a bead a step away from the start is always a place.
    if ((!first && l.offset > 0) || (l.offset == 0 && WpCursorCanBeInFrontOfBead(wp, l.bead))) {
      *loc = l;
      return true;
    }
    if (!(backwards ? EdPrevVisibleLoc(wp, &l) : EdNextVisibleLoc(wp, &l))) return false;
  }
}

}  // namespace

// Keeps the main flow's last section out of a range and brings a cursor to the nearest place it
// may stand. An empty range inside a bead needs no search.
bool WpSelectGoodMaterial(WPX* wp, bool backwards, WpRange* r) {
  if (empty(*r) && r->start.offset != 0) return false;
  bool against = false;
  if (!empty(*r)) {
    if (r->end.bead >= wp->flowEnd) return false;
    int section = wp->flowEnd - 1;
    while (section > wp->flowStart && WpClassOf(wp, section) != ED_SECTION) --section;
    if (section <= wp->flowStart || r->end.bead < section) return false;
    const int prev = WpPrevVisibleBead(wp, section);
    // The end is cut back to the visible bead before the section. If that puts it before the
    // start, nothing selectable remains: with the section at 30 and bead 29 visible, a range
    // starting at {30,0} becomes a cursor at {29,0}.
    r->end = endOf(wp, prev > 0 ? prev : section - 1);
    if (!before(r->end, r->start)) return true;
    collapse(r, {r->end.bead, 0});
    // The search now has to run backwards. When that is against the requested direction, the
    // second try forwards is barred, as it could lead back to the section.
    against = !backwards;
    backwards = true;
  }
  WpLoc loc = r->start;
  if (cursorSearch(wp, &loc, backwards) || (!against && cursorSearch(wp, &(loc = r->start), !backwards))) {
    const bool moved = !same(loc, r->start);
    collapse(r, loc);
    return moved || against;
  }
  return against;
}

// In strict form mode the cursor may rest only in unlocked cells and in entry fields without bit
// 0. The start is tested first, and a range may not reach past its unlocked cell.
bool WpSelectStrictFormLocking(WPX* wp, bool backwards, WpRange* r) {
  if (!wp->formMode || !wp->strictFormLocking || !inDoc(wp, r->start.bead)) return false;
  if (const int ef = WpEntryFieldHolding(wp, r->start.bead); ef && !(WpBead<EdFieldStartBead>(wp, ef)->entryFlags & 1u))
    return false;
  const int cell = WpCellOfBead(wp, r->start.bead);
  if (cell && !lockedCell(wp, cell) && cell >= r->end.bead) return false;
  const WpRange old = *r;
  if (!empty(*r)) {
    // The search runs inwards from the end the movement leads to: from the range's end when going
    // forwards, from its start when going backwards.
    const int area = backwards ? WpFindNextEntryArea(wp, r->start.bead, r->end.bead, nullptr, false)
                               : WpFindNextEntryArea(wp, r->end.bead, r->start.bead, nullptr, false);
    if (area) {
      WpSelectEntryArea(wp, area, r);
      return !same(r->start, old.start) || !same(r->end, old.end);
    }
    collapse(r, backwards ? r->start : r->end);
  }
  WpRange flow{};
  if (!WpFlowLimits(wp, r->start.bead, &flow)) {
    *r = old;
    return false;
  }
  // The requested direction is tried first, then the other. With no entry area either way, the old
  // range is put back and false returned.
  for (int pass = 0; pass < 2; ++pass) {
    const bool back = pass ? !backwards : backwards;
    if (!back) {
      if (const int area = WpFindNextEntryArea(wp, r->start.bead, flow.end.bead, nullptr, false)) {
        WpRange sel{};
        WpSelectEntryArea(wp, area, &sel);
        collapse(r, sel.start);
        wp->selColumns = 0;
        // A former range counts as changed even if its start stayed, because it has been
        // collapsed.
        return !same(r->start, old.start) || !empty(old);
      }
    } else if (const int area = WpFindNextEntryArea(wp, r->start.bead - 1, flow.start.bead, nullptr, false)) {
      if (WpClassOf(wp, area) == ED_CELL_END) {
        int first = 0, last = 0;
        WpFindBeadsOfCell(wp, area, &first, &last);
        const int para = EdTrySearchBackForBeadType(wp, area, ED_PARAGRAPH, first);
        collapse(r, {para ? para : first, 0});
      } else {
        // Coming from behind, the cursor stands in front of the field's end, after its value.
        collapse(r, {EdSearchForFieldEnd(wp, area), 0});
      }
      return !same(r->start, old.start) || !empty(old);
    }
  }
  *r = old;
  return false;
}

// Both hooks are null until set. The first is called after a selection has moved; without the
// second no form macro runs.
void (*WpSelectionLegalizedHook)(WPX* wp) = nullptr;
int (*WpFormMacroCallHook)(const char* macro, int bead, const char* name, KelData* result) = nullptr;

namespace {

// Places are kept as named marks: the last cursor in the main flow, the cell or entry field last
// occupied, and the one being entered while macros run.
constexpr const char* kMainFlowMark = "$$MainFlowCursor$$";
constexpr const char* kPrevCellMark = "$$PrevSelectedCell$$";
constexpr const char* kCellNextMark = "$$CellMacroNext$$";

// The equation rule: outside the equation editor the cursor stands in front of an
// equation, never in it, and a range's end takes a whole equation.
bool equationRule(WPX* wp, bool backwards, WpRange* r) {
  if (wp->eqnMode) return false;
  bool changed = false;
  if (inDoc(wp, r->start.bead) && WpClassOf(wp, r->start.bead) == ED_EQUATION && r->start.offset) {
    const bool wasEmpty = empty(*r);
    r->start = {backwards ? r->start.bead : r->start.bead + 1, 0};
    if (wasEmpty || before(r->end, r->start)) r->end = r->start;
    changed = true;
  }
  if (!empty(*r) && inDoc(wp, r->end.bead) && WpClassOf(wp, r->end.bead) == ED_EQUATION &&
      r->end.offset != edBeadEnd(wp, r->end.bead)) {
    r->end = endOf(wp, r->end.bead);
    if (r->end.bead < r->start.bead) r->end = r->start;
    changed = true;
  }
  return changed;
}

// An empty selection has no cell columns and no selected frame, and it becomes the saved selection
// itself.
void setUnary(WPX* wp, WpRange* r) {
  r->end = r->start;
  wp->selColumns = 0;
  wp->savedSelection = *r;
  wp->frameSelected = false;
}

// A range over cells: one cell up to its end becomes that cell as a block of one
// column, a range over several cells takes in their whole rows.
void cellRule(WPX* wp, WpRange* r) {
  if (wp->selColumns) {
    if (!WpBeadInCell(wp, r->start.bead) || !WpBeadInCell(wp, r->end.bead)) wp->selColumns = 0;
    return;
  }
  const int cs = WpCellOfBead(wp, r->start.bead);
  // An end on a ROW_START stands for itself, so it cannot equal the start's cell and the range is
  // handled as one over several cells.
  const int ce = WpClassOf(wp, r->end.bead) == ED_ROW_START ? r->end.bead : WpCellOfBead(wp, r->end.bead);
  if (cs && cs == ce) {
    // A range that stops before the CELL_END is ordinary text within the cell and stays as it is.
    if (r->end.bead != ce) return;
    int first = 0, last = 0;
    WpFindBeadsOfCell(wp, cs, &first, &last);
    r->start = {first, 0};
    wp->selColumns = 1;
    return;
  }
  // With ROW_START 10 and cell ends 12 and 14, a range from bead 11 to bead 13 grows to run from
  // {10,0} to the end of bead 14.
  if (cs) {
    int first = 0, last = 0;
    WpFindBeadsOfRow(wp, cs, &first, &last);
    if (first) r->start = {first, 0};
  }
  // An end on the row's last CELL_END is the row's end already; an end before it
  // in the last cell still leaves the cell end behind.
  if (ce && WpClassOf(wp, ce) == ED_CELL_END &&
      !(r->end.bead == ce && (WpBead<EdCellEndBead>(wp, ce)->cellFlags & ED_CELL_LASTINROW))) {
    int first = 0, last = 0;
    WpFindBeadsOfRow(wp, ce, &first, &last);
    if (last) r->end = endOf(wp, last);
  }
  // A row's start without its cells is no part of a legal range.
  if (WpClassOf(wp, r->end.bead) == ED_ROW_START) {
    r->end = endOf(wp, r->end.bead - 1);
    if (WpLocLessThanLoc(wp, r->end, r->start)) r->end = r->start;
  }
}

}  // namespace

namespace {
void legalize(WPX* wp, bool back, bool protect, bool formBack);
}  // namespace

void WpDirectedLegalizeCursor(WPX* wp, int backwards, int protect) {
  legalize(wp, backwards != 0, protect != 0, backwards != 0);
}

// The general rules give way backwards here, but the form rules look forwards for a place.
void WpLegalizePointer(WPX* wp) { legalize(wp, true, true, false); }

namespace {
void legalize(WPX* wp, bool back, bool protect, bool formBack) {
  if (wp->numBeads < 3) return;
  const WpRange old{wp->selStart, wp->selEnd};
  WpRange r = old;
  // A rule that moved the range starts the rules again, twice at most; from the
  // third pass on each runs once.
  for (int pass = 1;; ++pass) {
    const bool again = pass < 3;
    // A rule that moves the range on pass 1 or 2 skips the rest and restarts from the top, since
    // its result may break an earlier rule. On pass 3 the move is kept and the next rule follows,
    // so rules that undo each other cannot loop for ever.
    if ((!wp->remoteClient && equationRule(wp, back, &r) && again) || (WpSelectGoodSyntax(wp, &r, true) && again) ||
        (WpSelectInFlow(wp, &r) && again) || (!empty(r) && WpSelectPairedBeads(wp, &r) && again) ||
        (WpSelectFieldView(wp, back, &r) && again) || (protect && WpSelectFieldProtect(wp, back, &r) && again))
      continue;
    if (wp->formMode &&
        (wp->strictFormLocking ? WpSelectStrictFormLocking(wp, formBack, &r)
                               : WpSelectProtectLockedCell(wp, formBack, &r)) &&
        again)
      continue;
    if (WpSelectGoodMaterial(wp, back, &r) && again) continue;
    break;
  }
  if (empty(r)) {
    setUnary(wp, &r);
  } else {
    cellRule(wp, &r);
    if (empty(r)) setUnary(wp, &r);
    // For a range, the selection as it came in is saved, not the legalized one.
    wp->savedSelection = old;
  }
  wp->selStart = r.start;
  wp->selEnd = r.end;
  // A cursor in another flow leaves the mark alone, so it keeps the last place in the main flow.
  if (r.start.bead > wp->flowStart && r.start.bead < wp->flowEnd) {
    WpDeleteNamedMark(wp, kMainFlowMark);
    WpAddNamedMark(wp, kMainFlowMark, r.start.bead, r.start.offset);
  }
  if (WpSelectionLegalizedHook && (!same(r.start, old.start) || !same(r.end, old.end))) WpSelectionLegalizedHook(wp);
  // This comes last, after the selection is stored, because the macros may edit the document and
  // read or move the cursor.
  WpSelectCellAndEntryFieldMacros(wp, wp->selStart);
}
}  // namespace

// Code 0 means success and shows nothing. Otherwise element 0 of the result is the message and
// element 1 its context: "Bad value" and "Total" are shown as "Total: Bad value". With neither
// string, the number itself is shown.
void WpKelErrorMessage(WPX* wp, int code, KelData result) {
  if (!code) return;
  auto text = [&](int i) -> const char* {
    return KvIsArray(result) && KvArraySize(result) > i && KvIsString(KvArrayElement(result, i))
               ? KvStrPtrFromArray(result, i)
               : nullptr;
  };
  std::snprintf(wp->errorText, sizeof wp->errorText, "%s", text(0) ? text(0) : "");
  std::snprintf(wp->errorContext, sizeof wp->errorContext, "%s", text(1) ? text(1) : "");
  const std::string shown = *wp->errorContext ? std::string(wp->errorContext) + ": " + wp->errorText : wp->errorText;
  WpErrorBox(wp, shown.empty() ? std::to_string(code).c_str() : shown.c_str());
  // The two buffers hold the error only while the box is up.
  wp->errorText[0] = wp->errorContext[0] = '\0';
}

int WpRunFormMacro(WPX* wp, const char* macro, int bead, const char* name) {
  // Returns -1 for a macro that was not run. A missing security hook also refuses, so macros stay
  // off until one is installed.
  if (!macro || !*macro || !WpMacroSecurityForbiddenHook || WpMacroSecurityForbiddenHook(macro)) return -1;
  if (!WpFormMacroCallHook) return -1;
  KelData result = KV_NULL;
  const bool form = wp->formMode;
  struct Restore {
    WPX* wp;
    bool form;
    ~Restore() { wp->formMode = form; }
  } restore{wp, form};
  // With form mode off, the macro's own cursor moves skip the form rules and do not start cell
  // macros again. The guard restores the mode if the call throws; the plain assignment below
  // restores it before an error box is shown.
  wp->formMode = false;
  const int status = WpFormMacroCallHook(macro, bead, name ? name : "", &result);
  wp->formMode = form;
  WpKelErrorMessage(wp, status, result);
  if (result) KvFreeData(result);
  return status;
}

namespace {

// Both numbers may be set, for an entry field inside a cell; 0 means none. The field is preferred
// as the bead to mark, because its cell can be found from it.
struct FormPlace {
  int cell = 0, field = 0;
  int bead() const { return field ? field : cell; }
};

FormPlace placeOfBead(WPX* wp, int b) {
  FormPlace p;
  if (!inDoc(wp, b)) return p;
  // A cursor in front of an entry field counts as in it: the bead after the start is asked for its
  // field, and the answer must be this start.
  if (WpClassOf(wp, b) == ED_FIELD_START && WpEntryFieldHolding(wp, b + 1) == b) p.field = b;
  else p.field = WpEntryFieldHolding(wp, b);
  p.cell = WpClassOf(wp, b) == ED_CELL_END ? b : WpCellOfBead(wp, b);
  return p;
}

FormPlace markedPlace(WPX* wp, const char* mark) {
  // Reads back a place stored through bead(). A mark on a FIELD_START yields the field and its
  // cell, one on a CELL_END the cell alone.
  const WpNamedMark* m = WpGetNamedMark(wp, mark);
  if (!m) return {};
  FormPlace p;
  const int b = m->loc.bead;
  if (!inDoc(wp, b)) return p;
  p.cell = WpClassOf(wp, b) == ED_CELL_END ? b : WpCellOfBead(wp, b);
  if (WpClassOf(wp, b) == ED_FIELD_START) p.field = b;
  return p;
}

// A null text reads as "", so callers can test its first character.
const char* cellText(WPX* wp, int cell, const char* EdCellEndBead::* what) {
  const char* t = WpBead<EdCellEndBead>(wp, cell)->*what;
  return t ? t : "";
}
const char* fieldText(WPX* wp, int field, int which) {
  const char* t = WpBead<EdFieldStartBead>(wp, field)->entryNames[which];
  return t ? t : "";
}

}  // namespace

// Runs the macros of the places left and entered, from the inside out and then from the outside
// in: field exit, cell exit, cell enter, field enter. Going from a field in cell 20 to plain text
// in cell 24 runs the first three; leaving the field but not the cell runs only the first.
void WpSelectCellAndEntryFieldMacros(WPX* wp, WpLoc loc) {
  if (!wp->formMode) return;
  FormPlace was = markedPlace(wp, kPrevCellMark);
  FormPlace now = placeOfBead(wp, loc.bead);
  if (was.cell == now.cell && was.field == now.field) return;
  // When loc is the live cursor, the target is read again from the selection after each macro, so
  // a macro can redirect the move. Any other target is held by a mark.
  const bool same = WpLocEqualToLoc(wp, loc, wp->selStart);
  if (now.bead() && !same) {
    WpDeleteNamedMark(wp, kCellNextMark);
    WpAddNamedMark(wp, kCellNextMark, now.bead(), 0);
  }
  // A macro may edit the document: both places are read again after each.
  auto reread = [&] {
    was = markedPlace(wp, kPrevCellMark);
    now = same ? placeOfBead(wp, wp->selStart.bead) : markedPlace(wp, kCellNextMark);
  };
  const FormPlace entered = now;
  if (was.field && was.field != now.field && *fieldText(wp, was.field, WP_ENTRY_EXIT_MACRO)) {
    WpRunFormMacro(wp, fieldText(wp, was.field, WP_ENTRY_EXIT_MACRO), was.field, fieldText(wp, was.field, WP_ENTRY_TAG));
    reread();
  }
  if (was.cell && was.cell != now.cell && *cellText(wp, was.cell, &EdCellEndBead::exitMacro)) {
    WpRunFormMacro(wp, cellText(wp, was.cell, &EdCellEndBead::exitMacro), was.cell,
                   cellText(wp, was.cell, &EdCellEndBead::entryId));
    reread();
  }
  if (now.cell && was.cell != now.cell && *cellText(wp, now.cell, &EdCellEndBead::enterMacro)) {
    WpRunFormMacro(wp, cellText(wp, now.cell, &EdCellEndBead::enterMacro), now.cell,
                   cellText(wp, now.cell, &EdCellEndBead::entryId));
    reread();
  }
  if (now.field && was.field != now.field && *fieldText(wp, now.field, WP_ENTRY_ENTER_MACRO)) {
    WpRunFormMacro(wp, fieldText(wp, now.field, WP_ENTRY_ENTER_MACRO), now.field,
                   fieldText(wp, now.field, WP_ENTRY_TAG));
    reread();
  }
  // The cell's prompt is set first, so the field's replaces it when both are new. A cell or field
  // is prompted for only if the move had one as its target before the macros ran.
  if (now.cell && now.cell != was.cell && entered.cell) WpSetStatusLine(wp, cellText(wp, now.cell, &EdCellEndBead::promptText));
  if (now.field && now.field != was.field && entered.field)
    WpSetStatusLine(wp, fieldText(wp, now.field, WP_ENTRY_PROMPT_TEXT));
  // The place reached is stored for the next call to compare with. Outside any cell or entry field
  // the mark is dropped, so entering the same place later counts as new.
  if (now.bead()) {
    WpDeleteNamedMark(wp, kPrevCellMark);
    WpAddNamedMark(wp, kPrevCellMark, now.bead(), 0);
    WpDeleteNamedMark(wp, kCellNextMark);
  } else {
    WpDeleteNamedMark(wp, kPrevCellMark);
    WpSetStatusLine(wp, "");
  }
}
