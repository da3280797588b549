// Growing and shrinking the selection by keys.
#include "dsselect.h"

#include "dscursor.h"
#include "eqnedit.h"
#include "kvselection.h"
#include "wpclip.h"
#include "wpcopy.h"
#include "wpmarks.h"
#include "wpnotice.h"
#include "wppaste.h"
#include "dshit.h"
#include "dskeys.h"
#include "dsmain.h"
#include "dsscroll.h"
#include "fmlookup.h"
#include "wpapp.h"
#include "wpbead.h"
#include "wpnav.h"
#include "wpnotice.h"
#include "wptable.h"

namespace {

bool isMarker(WPX* wp, const WpLoc& l) { return l.bead >= 1 && l.bead < wp->numBeads && WpClassOf(wp, l.bead) == ED_MARKER; }

// Offset 0 right after a bead boundary is kept as the end of the bead before.
WpLoc endForm(WPX* wp, WpLoc l) {
  // {7, 0} becomes the end of bead 6. Bead 1 stays as it is, having no bead before it to name.
  if (l.offset == 0 && l.bead > 1) return {l.bead - 1, edBeadEnd(wp, l.bead - 1)};
  return l;
}
// An offset at or past its bead's end is the next bead's start.
WpLoc normalized(WPX* wp, WpLoc l) {
  if (l.bead >= 1 && l.bead < wp->numBeads) WpLegalizeLoc(wp, &l);
  return l;
}

void dropObjectSelection(WPX* wp) {
  DsDisplay* d = DsStateOf(wp);
  if (wp->frameSelected || (d && d->objSelected)) {
    // The cursor is taken off the screen before the flags that describe the object selection are
    // cleared.
    DsUnPaintCursor(wp);
    wp->frameSelected = false;
    if (d) d->objSelected = false;
  }
}

// Starting from a collapsed selection: the anchor is the cursor.
bool startFromCursor(WPX* wp) {
  if (WpHaveSelection(wp)) return false;
  wp->selAnchor = {wp->selStart, wp->selStart};
  return true;
}

int cellOf(WPX* wp, WpLoc l) { return l.bead >= 1 && l.bead < wp->numBeads ? WpCellOfBead(wp, l.bead) : 0; }

// The whole cell of a bead as a one-column block.
void selectCell(WPX* wp, int bead) {
  int first = 0, last = 0;
  WpFindBeadsOfCell(wp, bead, &first, &last);
  wp->selStart = {first, 0};
  wp->selEnd = {last, edBeadEnd(wp, last)};
  wp->selColumns = 1;
}

void finish(WPX* wp, bool toEnd) {
  // An end kept at its bead's end names the same place as the next bead's start:
  // legalizing may not turn it into that form.
  const WpLoc end = wp->selEnd;
  // The old end is put back only when legalizing merely renamed it, as from the end of bead 6 to
  // {7, 0}. If it was moved to a different place, the legalized end stays.
  const bool collapsed = !WpHaveSelection(wp);
  WpLegalizeCursor(wp);
  if (!collapsed && DsLocEqual(wp->selEnd, normalized(wp, end))) wp->selEnd = end;
  DsScrollToLocation(wp, toEnd ? wp->selEnd : wp->selStart);
}

}  // namespace

void DsSelectRight(WPX* wp, bool grow) {
  dropObjectSelection(wp);
  const WpLoc anchor = normalized(wp, wp->selAnchor.start);
  const bool collapsed = startFromCursor(wp);
  if (collapsed) wp->stickyX = -1;
  // Decides which end the key moves. With the anchor at the start, the right end moves and the
  // selection grows; otherwise the start moves towards the anchor and it shrinks. A collapsed
  // selection or a one-column block grows, as does any selection when the caller asks for it.
  bool moveEnd = grow || collapsed || wp->selColumns == 1 || DsLocEqual(wp->selStart, anchor);
  if (!moveEnd && wp->selColumns >= 2)
    moveEnd = cellOf(wp, wp->selStart) == cellOf(wp, anchor) ||
              WpColNumOfBead(wp, wp->selStart.bead) == WpColNumOfBead(wp, anchor.bead);
  WpLoc to = moveEnd ? normalized(wp, wp->selEnd) : wp->selStart;
  // Markers are stepped over, so one key press does not stop at a place the user cannot see. At
  // the document's end the selection is left as it was.
  do {
    if (!EdNextVisibleLoc(wp, &to)) return;
  } while (isMarker(wp, to));
  if (!moveEnd) {
    if (wp->selColumns >= 2) {
      // The block loses its left column.
      const int row = WpRowOfBead(wp, wp->selStart.bead), col = WpColNumOfBead(wp, wp->selStart.bead);
      if (col + 1 >= WpNumCellsInRow(wp, row)) {
        WpRingTheBell(wp);
        return;
      }
      int first = 0, last = 0;
      // A block of 3 columns starting at column 1 now starts at column 2 with 2 columns. The start
      // and the count must change together.
      WpFindNthCellBeads(wp, row, col + 1, &first, &last);
      wp->selStart = {first, 0};
      --wp->selColumns;
    } else {
      wp->selStart = to;
    }
    finish(wp, true);
    return;
  }
  const int endCell = cellOf(wp, wp->selEnd);
  // A count of 0 means a plain text selection, which just extends while it stays in its cell or
  // outside tables. Crossing a cell's edge first turns it into a block of one column, which the
  // code below then widens.
  if (wp->selColumns == 0) {
    if (!endCell || cellOf(wp, to) == endCell) {
      wp->selEnd = endForm(wp, to);
      finish(wp, true);
      return;
    }
    selectCell(wp, wp->selEnd.bead);
  }
  // A block grows by the cell that holds the new place, up to the row's end.
  const int row = WpRowOfBead(wp, wp->selEnd.bead);
  const int col = WpColNumOfBead(wp, wp->selEnd.bead);
  if (col + 1 < WpNumCellsInRow(wp, row) && cellOf(wp, to)) {
    int first = 0, last = 0;
    WpFindBeadsOfCell(wp, to.bead, &first, &last);
    wp->selEnd = {last, edBeadEnd(wp, last)};
  } else if (DsDisplay* d = DsStateOf(wp)) {
    d->drawnSelection = {};
  }
  ++wp->selColumns;
  finish(wp, true);
}

void DsSelectLeft(WPX* wp, bool grow) {
  dropObjectSelection(wp);
  const WpLoc anchor = normalized(wp, wp->selAnchor.start);
  const bool collapsed = startFromCursor(wp);
  if (collapsed) wp->stickyX = -1;
  bool moveStart = grow || wp->selColumns == 1 || collapsed;
  if (!moveStart && wp->selAnchor.start.bead) {
    // With the anchor at the right end, the start moves and the selection grows. For a block, a
    // start outside the anchor's cell tells the same; otherwise the right end moves back.
    moveStart = DsLocEqual(normalized(wp, wp->selEnd), anchor);
    if (!moveStart && wp->selColumns >= 2) moveStart = cellOf(wp, wp->selStart) != cellOf(wp, anchor);
  }
  WpLoc to = moveStart ? wp->selStart : normalized(wp, wp->selEnd);
  do {
    if (!EdPrevVisibleLoc(wp, &to)) return;
  } while (isMarker(wp, to));
  if (moveStart) {
    if (wp->selColumns == 0) {
      const int startCell = cellOf(wp, wp->selStart);
      if (!startCell || cellOf(wp, to) == startCell) {
        wp->selStart = to;
        finish(wp, false);
        return;
      }
      selectCell(wp, wp->selStart.bead);
    }
    // A block grows leftwards by a column.
    if (WpColNumOfBead(wp, wp->selStart.bead) == 0) {
      WpRingTheBell(wp);
      return;
    }
    int first = 0, last = 0;
    WpFindBeadsOfCell(wp, to.bead, &first, &last);
    wp->selStart = {first, 0};
    ++wp->selColumns;
    finish(wp, false);
    return;
  }
  if (wp->selColumns >= 2) {
    // The block loses its right column.
    const int row = WpRowOfBead(wp, wp->selEnd.bead);
    int first = 0, last = 0;
    // The new last column is counted from the left one: a block of 3 columns starting at column 1
    // covers 1 to 3, and 1 + 3 - 2 gives column 2. The row is that of the block's end, so its
    // height is kept.
    WpFindNthCellBeads(wp, row, WpColNumOfBead(wp, wp->selStart.bead) + wp->selColumns - 2, &first, &last);
    wp->selEnd = {last, edBeadEnd(wp, last)};
    --wp->selColumns;
  } else {
    wp->selEnd = endForm(wp, to);
  }
  finish(wp, false);
}

void DsSelectDown(WPX* wp, bool grow) {
  dropObjectSelection(wp);
  const bool collapsed = startFromCursor(wp);
  const bool moveEnd = grow || collapsed || DsLocEqual(wp->selStart, wp->selAnchor.start);
  const WpRange saved{wp->selStart, wp->selEnd};
  const int savedColumns = wp->selColumns;
  const WpLoc from = normalized(wp, moveEnd ? wp->selEnd : wp->selStart);
  // The search for the line below starts from the cursor, so the selection is collapsed onto the
  // moving end for the call. The column count and, on failure, both ends are put back afterwards.
  wp->selStart = wp->selEnd = from;
  WpLoc to{};
  const bool found = DsCursorDownPos(wp, &to);
  wp->selColumns = savedColumns;
  if (!found) {
    WpRingTheBell(wp);
    wp->selStart = saved.start, wp->selEnd = saved.end;
    return;
  }
  if (moveEnd || DsLocBefore(saved.end, to)) {
    // When the start moves down past the old end, the ends change roles: 10 to 40 within one bead,
    // with the start going to 60, becomes 40 to 60.
    wp->selStart = moveEnd ? saved.start : normalized(wp, saved.end);
    // The bead-end form is used only when the end is in a later bead than the start; within the
    // same bead, offset 0 would turn into a place before the start.
    wp->selEnd = to.bead > wp->selStart.bead ? endForm(wp, to) : to;
  } else {
    wp->selStart = to, wp->selEnd = saved.end;
  }
  finish(wp, true);
}

void DsSelectUp(WPX* wp, bool grow) {
  dropObjectSelection(wp);
  const bool collapsed = startFromCursor(wp);
  const bool moveStart =
      grow || collapsed || DsLocEqual(normalized(wp, wp->selEnd), normalized(wp, wp->selAnchor.start));
  const WpRange saved{wp->selStart, wp->selEnd};
  const int savedColumns = wp->selColumns;
  const WpLoc from = moveStart ? wp->selStart : normalized(wp, wp->selEnd);
  wp->selStart = wp->selEnd = from;
  WpLoc to{};
  const bool found = DsCursorUpPos(wp, &to);
  wp->selColumns = savedColumns;
  if (!found) {
    WpRingTheBell(wp);
    wp->selStart = saved.start, wp->selEnd = saved.end;
    return;
  }
  // The mirror of moving down: 40 to 50 with the end going up to 20 becomes 20 to 40, the old
  // start now being the end.
  if (moveStart || DsLocBefore(to, saved.start)) {
    wp->selStart = to;
    wp->selEnd = moveStart ? saved.end : saved.start;
  } else {
    wp->selStart = saved.start, wp->selEnd = to.bead > saved.start.bead ? endForm(wp, to) : to;
  }
  finish(wp, false);
}

void WpPasteSelection(WPX* wp, int x, int y) {
  const int windows[] = {WpSelectionWindow(wp), 0};
  const bool own = KvSelectionInit() == 1 && KvIOwnSelectionOf(0, windows);
  // An own selection that is empty leaves nothing to paste, so the cursor is not moved either.
  if (own && WpLocEqualToLoc(wp, wp->selStart, wp->selEnd) && wp->selColumns == 0) return;
  WpLoc at{};
  if (!DsGetGobAndLocationFromXY(wp, &at, x, y, nullptr)) {
    WpRingTheBell(wp);
    return;
  }
  // The primary copy is the selection as it is before the cursor moves; making it
  // may split beads, so the point's place is kept in a mark that follows.
  if (own) {
    static const char* const kMark = "$$PastePoint$$";
    // If the copy splits bead 5 at offset 3, a point at {5, 8} is afterwards {6, 5}. The place is
    // therefore read back from the mark before the mark is deleted.
    WpAddNamedMark(wp, kMark, at.bead, at.offset);
    WpDoCopy(wp, WP_COPY_PRIMARY);
    at = WpNamedMarkLoc(wp, kMark, __LINE__);
    WpDeleteNamedMark(wp, kMark);
  }
  // This replaces the old selection, so it has to follow the copy above and come before the paste,
  // which goes in at the cursor.
  WpSetUnaryCursor(wp, at.bead, at.offset, true);
  if (!own) {
    wpPasteExternal(wp, 0);
  } else if (wp->eqnMode) {
    EqnPaste(wp, 0, wp->selStart);
  } else {
    WpDoPaste(wp, wp->primBeads, wp->numPrimBeads);
  }
}
