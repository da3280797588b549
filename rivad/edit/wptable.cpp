// Table queries over the bead array. A row is ROW_START, then cells each ended by
// a CELL_END, the last one flagged lastCellInRow; the beads of a row carry inTable.
// Rows that follow each other directly belong to one table.
#include "wptable.h"

#include <cstring>
#include <utility>

#include "wpassert.h"
#include "wpbead.h"
#include "wpnav.h"

namespace {

// Answers table questions by scanning the flat bead array, in which index 0 means "none" and valid
// beads run from 1 to numBeads - 1. Row questions first turn any bead into its ROW_START through
// WpRowOfBead, then walk forward over CELL_ENDs until the one flagged as last. Stepping between
// rows relies on adjacency alone, so one bead between two rows splits them into two tables.
// Nothing is cached or changed, so a returned index holds only until the bead array is edited.
bool inArray(WPX* wp, int i) { return i >= 1 && i < wp->numBeads; }

// The class test must come first: only a CELL_END bead may be read as an EdCellEndBead.
bool lastCellOfRow(WPX* wp, int i) {
  return WpClassOf(wp, i) == ED_CELL_END &&
         (WpBead<EdCellEndBead>(wp, i)->cellFlags & ED_CELL_LASTINROW);
}

bool rangeExcludedMarker(WPX* wp, int i) {
  return WpClassOf(wp, i) == ED_MARKER && WpBead<EdMarkerBead>(wp, i)->rangeExclude;
}

// The bead after the previous CELL_END (or the ROW_START), passing over
// range-excluded markers.
int firstOfCellAfter(WPX* wp, int boundary, int cellEnd) {
  int f = boundary + 1;
  while (f < cellEnd && rangeExcludedMarker(wp, f)) ++f;
  // A cell with nothing but excluded markers yields its own CELL_END, so first never passes last.
  return f;
}

// The ROW_START of the row before a row, when the two are adjacent.
int prevRowInTable(WPX* wp, int row) {
  int p = row - 1;
  // The range check also covers a row at bead 1, where p is 0.
  if (!inArray(wp, p) || !lastCellOfRow(wp, p)) return 0;
  return WpRowOfBead(wp, p);
}

// The ROW_START after a row's last cell, when one follows directly.
int nextRowInTable(WPX* wp, int row) {
  for (int i = row + 1; i < wp->numBeads; ++i)
    if (lastCellOfRow(wp, i))
      return i + 1 < wp->numBeads && WpClassOf(wp, i + 1) == ED_ROW_START ? i + 1 : 0;
  return 0;
}

}  // namespace

bool WpBeadInCell(WPX* wp, int b) { return inArray(wp, b) && EdInTable(WpBead(wp, b)); }

bool WpBeadInRow(WPX* wp, int b) {
  return inArray(wp, b) && (EdInTable(WpBead(wp, b)) || WpClassOf(wp, b) == ED_ROW_START);
}

int WpRowOfBead(WPX* wp, int b) {
  if (!WpBeadInRow(wp, b)) return 0;
  return EdSearchBackForBeadType(wp, b, ED_ROW_START);
}

int WpRowNumOfBead(WPX* wp, int b) {
  int n = 0;
  // The assignment in the condition climbs one row per pass. A bead outside tables gives 0, just
  // like a bead in the first row.
  for (int r = WpRowOfBead(wp, b); r && (r = prevRowInTable(wp, r));) ++n;
  return n;
}

int WpColNumOfBead(WPX* wp, int b) {
  int row = WpRowOfBead(wp, b);
  // Unlike the other queries, this one treats a bead outside a row as a caller's error.
  if (!row) WPAsserter(WP_TABLE_FILE, 2732);
  int col = 0;
  // Only CELL_ENDs before b count, so a CELL_END has the column it closes: with ROW_START 5 and
  // CELL_ENDs 7 and 9, bead 9 is in column 1.
  for (int i = row + 1; i < b; ++i)
    if (WpClassOf(wp, i) == ED_CELL_END) ++col;
  return col;
}

int WpNumCellsInRow(WPX* wp, int b) {
  int row = WpRowOfBead(wp, b);
  if (!row) return 0;
  int n = 0;
  for (int i = row + 1; i < wp->numBeads; ++i) {
    if (WpClassOf(wp, i) != ED_CELL_END) continue;
    ++n;
    if (lastCellOfRow(wp, i)) break;
  }
  return n;
}

void WpFindBeadsOfCell(WPX* wp, int b, int* first, int* last) {
  *first = *last = 0;
  int row = WpRowOfBead(wp, b);
  if (!row) return;
  // A ROW_START belongs to no cell, so it stands for the first cell of its row.
  int from = WpClassOf(wp, b) == ED_ROW_START ? b + 1 : b;
  int end = EdSearchForBeadType(wp, from, ED_CELL_END);
  if (!end) return;
  // The search is bounded by the row; finding no earlier CELL_END means this is the first cell,
  // which begins after the ROW_START.
  int boundary = EdTrySearchBackForBeadType(wp, end - 1, ED_CELL_END, row);
  *first = firstOfCellAfter(wp, boundary ? boundary : row, end);
  *last = end;
}

void WpFindBeadsOfRow(WPX* wp, int b, int* first, int* last) {
  *first = *last = 0;
  const int row = WpRowOfBead(wp, b);
  if (!row) return;
  for (int i = row + 1; i < wp->numBeads; ++i)
    if (lastCellOfRow(wp, i)) {
      *first = row;
      *last = i;
      return;
    }
}

void WpFindNthCellBeads(WPX* wp, int rowStart, int n, int* first, int* last) {
  *first = *last = 0;
  if (!inArray(wp, rowStart) || WpClassOf(wp, rowStart) != ED_ROW_START) return;
  int boundary = rowStart;
  for (int i = rowStart + 1, k = 0; i < wp->numBeads; ++i) {
    if (WpClassOf(wp, i) != ED_CELL_END) continue;
    *first = firstOfCellAfter(wp, boundary, i);
    *last = i;
    // An n past the end stops at the last cell: n = 7 in a row of three cells gives the third.
    if (k++ == n || lastCellOfRow(wp, i)) return;
    boundary = i;
  }
}

int WpBeadsInSameTable(WPX* wp, int a, int b) {
  int ra = WpRowOfBead(wp, a), rb = WpRowOfBead(wp, b);
  if (!ra || !rb) return 0;
  // The walk below only goes forward, so it must begin at the earlier row.
  if (ra > rb) std::swap(ra, rb);
  for (int r = ra; r; r = nextRowInTable(wp, r))
    if (r == rb) return 1;
  return 0;
}

int WpNumSelectedCellsInRow(WPX* wp, int rowStart) {
  int cells = WpNumCellsInRow(wp, rowStart);
  int n = 0;
  for (int k = 0; k < cells; ++k) {
    int first, last;
    WpFindNthCellBeads(wp, rowStart, k, &first, &last);
    n += WpCellIsSelected(wp, last);
  }
  return n;
}

int WpCellIsSelected(WPX* wp, int cellEnd) {
  if (!inArray(wp, cellEnd) || WpClassOf(wp, cellEnd) != ED_CELL_END) return 0;
  // A column selection is a rectangle: the row must lie between the two end rows and the column in
  // a half-open span, so start column 1 with selColumns 2 covers columns 1 and 2.
  if (wp->selColumns > 0) {
    int startRow = WpRowOfBead(wp, wp->selStart.bead);
    int endRow = WpRowOfBead(wp, wp->selEnd.bead);
    int row = WpRowOfBead(wp, cellEnd);
    if (!startRow || row < startRow || row > endRow) return 0;
    int c = WpColNumOfBead(wp, wp->selStart.bead);
    int col = WpColNumOfBead(wp, cellEnd);
    return col >= c && col < c + wp->selColumns;
  }
  int first, last;
  WpFindBeadsOfCell(wp, cellEnd, &first, &last);
  // The whole cell must lie within the selection; only beads are compared, not offsets.
  return first >= wp->selStart.bead && last <= wp->selEnd.bead;
}

int WpCellOfBead(WPX* wp, int b) {
  if (!WpBeadInCell(wp, b)) return 0;
  for (int i = b; i < wp->numBeads; ++i)
    if (WpClassOf(wp, i) == ED_CELL_END) return i;
  return 0;
}

int WpBeadInHeadingRow(WPX* wp, int b) {
  const int row = WpRowOfBead(wp, b);
  return row && WpBead<EdRowStartBead>(wp, row)->heading ? 1 : 0;
}

int WpFindPrevRowInTable(WPX* wp, int b) {
  const int row = WpRowOfBead(wp, b);
  return row ? prevRowInTable(wp, row) : 0;
}

int WpFindNextRowInTable(WPX* wp, int b) {
  const int row = WpRowOfBead(wp, b);
  return row ? nextRowInTable(wp, row) : 0;
}

int WpGetFirstHeadingRow(WPX* wp, int b) {
  int row = WpRowOfBead(wp, b);
  if (!row) return 0;
  // Climbs to the top row of the table before looking at its heading flag.
  for (int p; (p = prevRowInTable(wp, row));) row = p;
  return WpBead<EdRowStartBead>(wp, row)->heading ? row : 0;
}

int WpBeadInRealHeadingRow(WPX* wp, int b) {
  const int row = WpRowOfBead(wp, b);
  if (!row || !WpBead<EdRowStartBead>(wp, row)->heading) return 0;
  // Only tables of the main flow repeat their heading rows, and only rows that
  // have nothing but heading rows above them.
  if (row < wp->flowStart || row > wp->flowEnd) return 0;
  for (int r = prevRowInTable(wp, row); r; r = prevRowInTable(wp, r))
    if (!WpBead<EdRowStartBead>(wp, r)->heading) return 0;
  return 1;
}
