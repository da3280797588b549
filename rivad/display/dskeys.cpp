// Moving the cursor by keys.
#include "dskeys.h"

#include <algorithm>

#include "dscache.h"
#include "dscoords.h"
#include "dscursor.h"
#include "dsfit.h"
#include "dshit.h"
#include "dsmain.h"
#include "dsscroll.h"
#include "eqne.h"
#include "fmlookup.h"
#include "fmmain.h"
#include "fmutils.h"
#include "wpapp.h"
#include "wpbead.h"
#include "wpnav.h"
#include "wpnotice.h"

namespace {

// Turns cursor keys into new selections. A one-step or vertical move collapses the selection to
// the side it heads for, works out a target place, legalizes it and scrolls to it; with no target
// it rings the bell. Vertical moves go through verticalPos, which picks a target line, with
// lineBeyond once the urect has no more, and then a place in that line at the column kept in
// wp->stickyX. That column lasts from one vertical move to the next, while horizontal moves and
// jumps within the document drop it through resetColumn.
void collapse(WPX* wp, WpLoc at) {
  wp->selStart = wp->selEnd = at;
  wp->selColumns = 0;
}

void resetColumn(WPX* wp) {
  // -1 means no column is kept, so the next DsComputeStickyX measures a new one; 0 is a real
  // column, the left edge of the rect.
  wp->stickyX = -1;
  wp->eolRequest = wp->eolShown = 0;
}

bool isMarkerWithoutFlag(WPX* wp, int bead) {
  // The range test comes first, so a bead number outside the document is answered with false and
  // not looked up.
  return bead >= 1 && bead < wp->numBeads && WpClassOf(wp, bead) == ED_MARKER &&
         WpBead<EdMarkerBead>(wp, bead)->word == 0;
}

// One place back: offset - 1, or the previous bead of the flow at its end.
WpLoc stepBack(WPX* wp, WpLoc loc) {
  if (loc.offset > 0) return {loc.bead, loc.offset - 1};
  const int prev = loc.bead - 1;
  // The flow's first bead is not a place to step to: a location at offset 0 of the bead after it
  // is returned unchanged.
  if (prev <= WpStartOfFlow(wp, loc.bead)) return loc;
  return {prev, edGenericBeadEnd(wp, prev)};
}
WpLoc placeBefore(WPX* wp, WpLoc end) {
  if (end.offset > 0) return {end.bead, end.offset - 1};
  const int prev = end.bead - 1;
  // Unlike stepBack this lands on the last place inside the previous bead, not on its end: a bead
  // with end 8 gives offset 7, an empty one 0. It does not stop at the start of a flow, just
  // before bead 1.
  return prev >= 1 ? WpLoc{prev, std::max(0, edBeadEnd(wp, prev) - 1)} : end;
}

FmRect* rectOfGob(FmGob* g) { return g->line->urect->rect; }

// The target line's place at the kept column (or at the end the bar is shown at).
bool placeInLine(WPX* wp, FmLine* line, WpLoc* out) {
  const DsDisplay* d = DsStateOf(wp);
  int x;
  if (wp->eolShown == 1) x = DsRightScreenExtentOfLine(wp, line);
  else if (wp->eolShown == 2) x = line->x - d->viewLeft;
  else x = wp->stickyX + line->urect->rect->x - d->viewLeft;
  if (!DsGetLocationInLineFromX(wp, out, line, x)) return false;
  // Keeps the cursor on the target line rather than at the start of the next.
  if (wp->eolShown == 0 && DsLocEqual(*out, line->end)) *out = placeBefore(wp, *out);
  return true;
}

FmGob* gobOfCursorOrNear(WPX* wp, bool downFirst) {
  // The cursor's own gob wins; failing that the nearest one in the direction of travel, then the
  // one on the other side. Null means that neither side has a gob.
  if (FmGob* g = DsFindGobOfCursor(wp)) return g;
  FmGob* a = downFirst ? DsFindBestNextGobOfCursor(wp) : DsFindBestPrevGobOfCursor(wp);
  return a ? a : downFirst ? DsFindBestPrevGobOfCursor(wp) : DsFindBestNextGobOfCursor(wp);
}

FmPage* cachedPage(WPX* wp, int n) {
  // Stepping off either end of the document gives null, which lineBeyond takes as nowhere to go.
  if (n < 0 || n >= wp->numPages) return nullptr;
  return DsForcePageToCache(wp, n);
}

// The ROW_START of a bead of a cell: back over the row's cells only.
int rowStartOf(WPX* wp, int bead) {
  // Two cells are in the same row when this gives the same bead for both. The walk ends before
  // bead 0, so 0 can stand for no row found.
  for (int b = bead; b > 0; --b)
    if (WpClassOf(wp, b) == ED_ROW_START) return b;
  return 0;
}

// The first line to enter walking from a urect in a direction: rows are passed
// as wholes, urects without lines skipped; across rects and pages for flows.
bool lineBeyond(WPX* wp, FmURect* from, bool down, FmLine** out, WpLoc* answer, bool* answered) {
  *answered = false;
  FmRect* rect = from->rect;
  int u = int(from - rect->urects);
  // Moves an index to the row's last cell going down, or its first going up, so that the next step
  // leaves the row. If urects 3, 4 and 5 are one row, going down from 4 gives 5 and the search
  // starts at 6.
  auto skipRow = [&](int i) {
    if (!FmURectIsCell(&rect->urects[i])) return i;
    const int row = rowStartOf(wp, rect->urects[i].start.bead);
    while (down ? i + 1 < rect->numURects : i > 0) {
      FmURect& n = rect->urects[down ? i + 1 : i - 1];
      if (!FmURectIsCell(&n) || rowStartOf(wp, n.start.bead) != row) break;
      i += down ? 1 : -1;
    }
    return i;
  };
  u = skipRow(u);
  // The bound ends the walk even if rects without lines keep leading on to further ones.
  for (int guard = 0; guard < 10000; ++guard) {
    u += down ? 1 : -1;
    if (u >= 0 && u < rect->numURects) {
      FmURect& cand = rect->urects[u];
      if (cand.numLines) {
        *out = down ? &cand.lines[0] : &cand.lines[cand.numLines - 1];
        return true;
      }
      continue;
    }
    // Past the rect's urects.
    const int kind = FmRectKindOf(rect);
    // A frame has no neighbour rect to walk into. The cursor leaves it for the flow around it, and
    // the result is a location in *answer instead of a line: the start of the next bead, or the
    // last place of the previous one.
    if (kind == FM_FRAME_RECT) {
      if (down) {
        const int next = WpNextBeadInFlow(wp, rect->end.bead);
        if (!next) return false;
        *answer = {next, 0};
      } else {
        const int prev = WpPrevBeadInFlow(wp, rect->start.bead);
        if (!prev) return false;
        *answer = {prev, std::max(0, edBeadEnd(wp, prev) - 1)};
      }
      *answered = true;
      return true;
    }
    if (kind != FM_FLOW_RECT) return false;
    FmPage* page = rect->page;
    int r = int(rect - page->rects);
    FmRect* next = nullptr;
    if (down) {
      if (r + 1 < page->numRects) next = &page->rects[r + 1];
    } else {
      // Going up, rects of other kinds on the page are stepped over until a flow rect is found.
      for (int k = r - 1; k >= 0 && !next; --k)
        if (FmRectKindOf(&page->rects[k]) == FM_FLOW_RECT) next = &page->rects[k];
    }
    if (!next) {
      // Across the page boundary, into the neighbour page brought into the cache.
      FmPage* other = cachedPage(wp, page->pageNum + (down ? 1 : -1));
      if (!other) return false;
      next = down ? FmFirstFlowRect(wp, other) : FmLastFlowRect(wp, other);
      if (!next) return false;
    }
    rect = next;
    // Set one step outside the new rect, because the loop moves u before testing it: down starts
    // at urect 0, up at the last one. A rect without urects falls through to the rect after it.
    u = down ? -1 : rect->numURects;
  }
  return false;
}

bool verticalPos(WPX* wp, bool down, WpLoc* out) {
  // With the bar shown at a line's end, the stored location can already belong to the following
  // line, so it is moved back one place to find the line the user sees. A line that begins with
  // its own pilcrow or newline at the cursor is exempt, since a step back would leave it. This
  // changes the selection itself, so DsCursorUpPos and DsCursorDownPos are not pure queries.
  if (wp->eolShown == 1) {
    FmGob* g = DsFindGobOfCursor(wp);
    if (!g || !((g->kind == FM_PILCRO || g->kind == FM_NEWLINE) && DsLocEqual(g->line->start, wp->selEnd))) {
      wp->selEnd = stepBack(wp, wp->selEnd);
      wp->selStart = stepBack(wp, wp->selStart);
      WpLegalizeCursor(wp);
    }
  }
  FmGob* g = DsFindGobOfCursor(wp);
  FmLine* target = nullptr;
  if (!g) {
    g = gobOfCursorOrNear(wp, down);
    if (!g) return false;
    // A cursor without a gob moves onto the line of the nearest gob, not one line past it, and
    // that gob's left edge replaces the kept column.
    wp->stickyX = g->x - rectOfGob(g)->x;
    target = g->line;
  } else {
    // Must precede the choice of target: both the cell lookup and placeInLine read stickyX.
    DsComputeStickyX(wp, g);
    FmLine* line = g->line;
    FmURect* u = line->urect;
    const int i = int(line - u->lines);
    if (down && i + 1 < u->numLines) target = &u->lines[i + 1];
    if (!down && i > 0 && !(i == 1 && FmLineKindOf(&u->lines[0]) == FM_BORDER_LINE)) target = &u->lines[i - 1];
    if (!target) {
      // Into the cell under the kept column when the next urect is a row.
      bool answered = false;
      if (!lineBeyond(wp, u, down, &target, out, &answered)) return false;
      // The location is already in *out, and target is still null here, so placeInLine must not be
      // reached.
      if (answered) return true;
      // A row is entered at the cell under the kept column.
      FmURect* tu = target->urect;
      if (FmURectIsCell(tu)) {
        const int row = rowStartOf(wp, tu->start.bead);
        // lineBeyond enters a row at its nearest end, going up at the last cell. The kept column,
        // turned into a window x, picks the cell that really lies above or below the cursor.
        if (FmURect* cell = DsFindBestCell(wp, row, wp->stickyX + u->rect->x - DsStateOf(wp)->viewLeft)) {
          if (down) {
            target = cell->numLines ? &cell->lines[0] : target;
            // Going down into a cell, its top border line is passed over if another line follows.
            if (cell->numLines > 1 && FmLineKindOf(&cell->lines[0]) == FM_BORDER_LINE) target = &cell->lines[1];
          } else {
            target = cell->numLines ? &cell->lines[cell->numLines - 1] : target;
          }
        }
      }
    }
  }
  return placeInLine(wp, target, out);
}

// The legalizing direction of a move: the display's share keeps places where a
// cursor can stand.
void legalize(WPX* wp) { WpLegalizeCursor(wp); }

}  // namespace

void DsComputeStickyX(WPX* wp, FmGob* g) {
  // A kept column is left alone, so going down through a short line and on to a long one returns
  // to the original column.
  if (wp->stickyX >= 0) return;
  const int chars = g->kind == FM_TEXT && g->text && wp->selStart.bead == g->start.bead
                        ? DsGobCharsWidth(wp, g, 0, std::max(0, wp->selStart.offset - g->start.offset))
                        : 0;
  // For a rect at 50, a gob at 80 and 30 pixels of text before the cursor, the column is 60. A gob
  // that isn't text, or that starts in another bead, counts from its left edge.
  wp->stickyX = chars + g->x - rectOfGob(g)->x;
}

FmURect* DsFindBestCell(WPX* wp, int rowBead, int x) {
  // The row is located through the gob of its first paragraph, or failing that a neighbouring gob.
  // The result is null if that gob isn't in a cell.
  int para = rowBead;
  while (para < wp->numBeads && WpClassOf(wp, para) != ED_PARAGRAPH) ++para;
  const WpLoc at{para, 0};
  FmGob* g = DsFindGobOfLocation(wp, &at);
  if (!g) g = DsFindBestPrevGobOfLocation(wp, &at);
  if (!g) g = DsFindBestNextGobOfLocation(wp, &at);
  if (!g || !FmURectIsCell(g->line->urect)) return nullptr;
  FmURect* first = g->line->urect;
  const DsDisplay* d = DsStateOf(wp);
  const int vl = d ? d->viewLeft : 0;
  if (first->x - vl >= x) return first;
  FmRect* rect = first->rect;
  // Cell ends up to the next ROW_START give the number of cells. This bounds the loop below, which
  // relies on a row's cells being consecutive urects of the rect.
  int cells = 0;
  for (int b = rowBead + 1; b < wp->numBeads && WpClassOf(wp, b) != ED_ROW_START; ++b)
    if (WpClassOf(wp, b) == ED_CELL_END) ++cells;
  FmURect* best = first;
  const int i0 = int(first - rect->urects);
  for (int i = i0 + 1; i < rect->numURects && i < i0 + cells; ++i)
    if (rect->urects[i].x - vl <= x) best = &rect->urects[i];
  return best;
}

bool DsCursorUpPos(WPX* wp, WpLoc* out) { return verticalPos(wp, false, out); }
bool DsCursorDownPos(WPX* wp, WpLoc* out) { return verticalPos(wp, true, out); }

void DsMoveCursorUp1(WPX* wp) {
  DsUnDrawUnaryCursor(wp);
  // Up leaves from the start of a selected range and down from its end. The range stays collapsed
  // even when the move then fails.
  collapse(wp, wp->selStart);
  legalize(wp);
  // The lines around the cursor must be laid out before the search walks them.
  FmFormatToPageOfCursor(wp);
  WpLoc to{};
  if (!DsCursorUpPos(wp, &to)) {
    WpRingTheBell(wp);
    return;
  }
  collapse(wp, to);
  legalize(wp);
  DsScrollToLocation(wp, wp->selStart);
}

void DsMoveCursorDown1(WPX* wp) {
  DsUnDrawUnaryCursor(wp);
  collapse(wp, wp->selEnd);
  legalize(wp);
  FmFormatToPageOfCursor(wp);
  WpLoc to{};
  if (!DsCursorDownPos(wp, &to)) {
    WpRingTheBell(wp);
    return;
  }
  collapse(wp, to);
  legalize(wp);
  DsScrollToLocation(wp, wp->selStart);
}

void DsMoveCursorRight1(WPX* wp) {
  DsUnDrawUnaryCursor(wp);
  resetColumn(wp);
  collapse(wp, wp->selEnd);
  legalize(wp);
  WpLoc c = wp->selStart;
  const int cls = WpClassOf(wp, c.bead);
  if (wp->eqnMode && cls == ED_EQUATION) {
    // In equation mode the cursor stays inside the equation: at or past its end it is put back on
    // the last place.
    c.offset = c.offset >= edBeadEnd(wp, c.bead) ? edBeadEnd(wp, c.bead) - 1 : EqnNextLegalOffset(wp, c.bead, c.offset);
  } else if (cls == ED_TEXT && c.offset < edBeadEnd(wp, c.bead)) {
    // May land on the bead's end, which is not a place inside the text; the legalize call after
    // the loop settles it.
    ++c.offset;
  } else {
    const int next = WpNextVisibleBead(wp, c.bead);
    if (!next) {
      WpRingTheBell(wp);
      return;
    }
    c = {next, wp->eqnMode && WpClassOf(wp, next) == ED_EQUATION ? EqnNextLegalOffset(wp, next, 0) : 0};
  }
  // Markers whose word is 0 are passed over, so one key press doesn't seem to do nothing. If no
  // visible bead follows, the cursor is left to legalize at the last marker.
  while (isMarkerWithoutFlag(wp, c.bead)) {
    const int next = WpNextVisibleBead(wp, c.bead);
    if (!next) break;
    c = {next, 0};
  }
  collapse(wp, c);
  legalize(wp);
  DsScrollToLocation(wp, wp->selEnd);
}

void DsMoveCursorLeft1(WPX* wp) {
  DsUnDrawUnaryCursor(wp);
  resetColumn(wp);
  collapse(wp, wp->selStart);
  legalize(wp);
  WpLoc c = wp->selStart;
  const int cls = WpClassOf(wp, c.bead);
  // Where a bead is entered from its right: the last place of a text, or of an equation in
  // equation mode, and offset 0 for other beads, which count as one step.
  auto endOf = [&](int bead) {
    const int k = WpClassOf(wp, bead);
    return k == ED_TEXT || (wp->eqnMode && k == ED_EQUATION) ? std::max(0, edBeadEnd(wp, bead) - 1) : 0;
  };
  if (cls == ED_TEXT && c.offset > 0) {
    --c.offset;
  } else if (wp->eqnMode && cls == ED_EQUATION) {
    c.offset = EqnPrevLegalOffset(wp, c.bead, c.offset);
  } else {
    const int prev = WpPrevVisibleBead(wp, c.bead);
    if (!prev) {
      WpRingTheBell(wp);
      return;
    }
    c = {prev, endOf(prev)};
  }
  const WpLoc from = c;
  while (isMarkerWithoutFlag(wp, c.bead)) {
    const int prev = WpPrevVisibleBead(wp, c.bead);
    if (!prev) {
      // Nothing before: forward over the markers instead.
      c = from;
      while (isMarkerWithoutFlag(wp, c.bead) && WpNextVisibleBead(wp, c.bead)) c = {WpNextVisibleBead(wp, c.bead), 0};
      break;
    }
    c = {prev, endOf(prev)};
  }
  collapse(wp, c);
  legalize(wp);
  DsScrollToLocation(wp, wp->selStart);
}

void DsScrollToPageOfCursor(WPX* wp) { DsGotoPage(wp, FmPageFromLocation(wp, wp->selStart)); }

// The view follows the cursor to either end of the document, as it follows every
// other move; at the end only once the pages up to it are laid out.
void DsMoveCursorToStartDoc(WPX* wp) {
  resetColumn(wp);
  WpSetUnaryCursor(wp, wp->flowStart + 1, 0, true);
  DsScrollToLocation(wp, wp->selStart);
}

void DsMoveCursorToEndDoc(WPX* wp) {
  resetColumn(wp);
  // The bead before the flow's end, but at least bead 1 when the flow is too short to have one.
  WpSetUnaryCursor(wp, std::max(1, wp->flowEnd - 1), 0, true);
  FmFormatDoc(wp);
  DsScrollToLocation(wp, wp->selStart);
}

void DsMoveCursorToPageN(WPX* wp, int n) {
  resetColumn(wp);
  n = std::max(n, 0);
  FmFormatToPageN(wp, n);
  if (wp->numPages < 1) return;
  // Pages count from 0. A number past the end goes to the last page: 12 in a document of 8 pages
  // gives index 7. The layout must run first, since it settles numPages.
  FmRect* r = FmFirstFlowRect(wp, &wp->pages[std::min(n, wp->numPages - 1)]);
  if (r) WpSetUnaryCursor(wp, r->start.bead, r->start.offset, true);
}

void DsMoveCursorToTopOfScreen(WPX* wp) {
  resetColumn(wp);
  // The page is that of the selection's start, not the one scrolled into view. A selection still
  // at bead 0 counts as page 0.
  const int n = wp->selStart.bead ? FmPageFromLocation(wp, wp->selStart) : 0;
  if (n < 0 || n >= wp->numPages) return;
  if (FmRect* r = FmFirstFlowRect(wp, &wp->pages[n])) WpSetUnaryCursor(wp, r->start.bead, r->start.offset, true);
}

void DsMoveCursorToEndOfScreen(WPX* wp) {
  resetColumn(wp);
  const int n = wp->selStart.bead ? FmPageFromLocation(wp, wp->selStart) : 0;
  if (n < 0 || n >= wp->numPages) return;
  if (FmRect* r = FmLastFlowRect(wp, &wp->pages[n])) {
    // The rect's end is where the following content starts, so one place back keeps the cursor on
    // this page.
    const WpLoc at = placeBefore(wp, r->end);
    WpSetUnaryCursor(wp, at.bead, at.offset, true);
  }
}

void DsGotoTaggedLocation(WPX* wp) {
  WpLoc loc{};
  if (!DsTaggedLocation(wp, &loc)) return;
  // Reached just when a place is tagged; otherwise the selection is untouched. Legalizing comes
  // before scrolling, so the view goes to the place the cursor really takes.
  wp->selStart = wp->selEnd = loc;
  WpLegalizeCursor(wp);
  DsScrollToLocation(wp, wp->selStart);
}
