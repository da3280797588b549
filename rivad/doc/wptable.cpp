// Table queries over the bead array. A row is ROW_START, then cells each ended by
// a CELL_END, the last one flagged lastCellInRow; the beads of a row carry inTable.
// Rows that follow each other directly belong to one table.
#include "wptable.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "wpassert.h"
#include "wpbead.h"
#include "wpnav.h"

namespace {

// Index 0 is never an accepted bead here, which leaves 0 free to mean "none" in the results below.
bool inArray(WPX* wp, int i) { return i >= 1 && i < wp->numBeads; }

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
  // The boundary bead belongs to the cell or row before, so the cell starts one further on. In an
  // empty cell the result is cellEnd itself.
  int f = boundary + 1;
  while (f < cellEnd && rangeExcludedMarker(wp, f)) ++f;
  return f;
}

// The ROW_START of the row before a row, when the two are adjacent.
int prevRowInTable(WPX* wp, int row) {
  // Rows are adjacent only when the bead right before this ROW_START is a flagged CELL_END; a
  // single bead between them makes two tables. For a row at bead 1, p is 0 and fails inArray.
  int p = row - 1;
  if (!inArray(wp, p) || !lastCellOfRow(wp, p)) return 0;
  return WpRowOfBead(wp, p);
}

// The ROW_START after a row's last cell, when one follows directly.
int nextRowInTable(WPX* wp, int row) {
  // With a row at 10 whose flagged CELL_END is 17, a ROW_START at 18 gives 18, and a paragraph
  // there gives 0.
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

// Zero-based count of the rows above. In the third row r moves up twice before reaching 0, giving
// 2. A bead outside rows also gives 0, so the result cannot tell that case from the first row.
int WpRowNumOfBead(WPX* wp, int b) {
  int n = 0;
  for (int r = WpRowOfBead(wp, b); r && (r = prevRowInTable(wp, r));) ++n;
  return n;
}

// Zero-based: counts the CELL_ENDs strictly before b, so a cell's own CELL_END still falls in its
// column. With a row at 10 and CELL_ENDs at 13 and 17, bead 13 is column 0 and beads 14 to 17 are
// column 1. A bead in no row is an internal error here, not a 0.
int WpColNumOfBead(WPX* wp, int b) {
  int row = WpRowOfBead(wp, b);
  if (!row) WPAsserter(WP_TABLE_FILE, 2732);
  int col = 0;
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
  // A ROW_START lies in no cell, so it stands for the first cell of its row.
  int from = WpClassOf(wp, b) == ED_ROW_START ? b + 1 : b;
  int end = EdSearchForBeadType(wp, from, ED_CELL_END);
  if (!end) return;
  // The row start limits the search back. Finding nothing means this is the row's first cell,
  // which then begins after the ROW_START.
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

// n counts from 0. Both outputs are overwritten at each cell passed, so an n past the end leaves
// the row's last cell in them: n = 5 in a row of three gives the third. Callers that need an exact
// column compare with WpNumCellsInRow first.
void WpFindNthCellBeads(WPX* wp, int rowStart, int n, int* first, int* last) {
  *first = *last = 0;
  if (!inArray(wp, rowStart) || WpClassOf(wp, rowStart) != ED_ROW_START) return;
  int boundary = rowStart;
  for (int i = rowStart + 1, k = 0; i < wp->numBeads; ++i) {
    if (WpClassOf(wp, i) != ED_CELL_END) continue;
    *first = firstOfCellAfter(wp, boundary, i);
    *last = i;
    if (k++ == n || lastCellOfRow(wp, i)) return;
    boundary = i;
  }
}

int WpBeadsInSameTable(WPX* wp, int a, int b) {
  int ra = WpRowOfBead(wp, a), rb = WpRowOfBead(wp, b);
  if (!ra || !rb) return 0;
  // The walk below only goes down the table, so it has to start from the upper of the two rows.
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
    // A cell is tested by its CELL_END, the one bead class WpCellIsSelected accepts.
    n += WpCellIsSelected(wp, last);
  }
  return n;
}

// Works in two ways. With selColumns set, the selection is a rectangle: the rows from selStart's
// to selEnd's, and selColumns columns counted from selStart's. Otherwise the cell must lie wholly
// between the two ends.
int WpCellIsSelected(WPX* wp, int cellEnd) {
  if (!inArray(wp, cellEnd) || WpClassOf(wp, cellEnd) != ED_CELL_END) return 0;
  if (wp->selColumns > 0) {
    int startRow = WpRowOfBead(wp, wp->selStart.bead);
    int endRow = WpRowOfBead(wp, wp->selEnd.bead);
    int row = WpRowOfBead(wp, cellEnd);
    if (!startRow || row < startRow || row > endRow) return 0;
    int c = WpColNumOfBead(wp, wp->selStart.bead);
    int col = WpColNumOfBead(wp, cellEnd);
    // A start in column 1 with selColumns 2 covers columns 1 and 2.
    return col >= c && col < c + wp->selColumns;
  }
  int first, last;
  WpFindBeadsOfCell(wp, cellEnd, &first, &last);
  // Only bead indexes are compared; the offsets within the end beads play no part.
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
  // Climbs until there is no adjacent row above, leaving row at the top of the table.
  for (int p; (p = prevRowInTable(wp, row));) row = p;
  return WpBead<EdRowStartBead>(wp, row)->heading ? row : 0;
}

int WpBeadInRealHeadingRow(WPX* wp, int b) {
  const int row = WpRowOfBead(wp, b);
  if (!row || !WpBead<EdRowStartBead>(wp, row)->heading) return 0;
  // Only tables of the main flow repeat their heading rows, and only rows that
  // have nothing but heading rows above them.
  if (row < wp->flowStart || row > wp->flowEnd) return 0;
  // With rows heading, heading, body, heading, the first two pass and the fourth does not, because
  // the walk up meets the body row.
  for (int r = prevRowInTable(wp, row); r; r = prevRowInTable(wp, r))
    if (!WpBead<EdRowStartBead>(wp, r)->heading) return 0;
  return 1;
}

void WpFindBeadsOfTable(WPX* wp, int b, int* first, int* last) {
  *first = *last = 0;
  int row = WpRowOfBead(wp, b);
  if (!row) return;
  for (int p; (p = prevRowInTable(wp, row));) row = p;
  *first = row;
  // From the top the walk goes down to the bottom row, whose flagged CELL_END then closes the
  // table.
  for (int n; (n = nextRowInTable(wp, row));) row = n;
  for (int i = row + 1; i < wp->numBeads; ++i)
    if (lastCellOfRow(wp, i)) {
      *last = i;
      return;
    }
  *last = wp->numBeads - 1;
}

void WpFindBeadsOfCol(WPX* wp, int b, int* first, int* last) {
  *first = *last = 0;
  if (!WpBeadInRow(wp, b)) return;
  const int col = WpClassOf(wp, b) == ED_ROW_START ? 0 : WpColNumOfBead(wp, b);
  int top = 0, bottom = 0;
  WpFindBeadsOfTable(wp, b, &top, &bottom);
  for (int r = top; r; r = nextRowInTable(wp, r)) {
    // Shorter rows are passed over, since WpFindNthCellBeads would answer with their last cell
    // instead of none.
    if (col >= WpNumCellsInRow(wp, r)) continue;
    int f, l;
    WpFindNthCellBeads(wp, r, col, &f, &l);
    // The first output is set once, by the topmost row having the column, while the last one moves
    // down with each such row.
    if (!*first) *first = f;
    *last = l;
  }
}

int WpFindNextCell(WPX* wp, int b, bool wrap) {
  if (!inArray(wp, b)) WPAsserter(WP_TABLE_FILE, 3101);
  // WpCellOfBead needs a bead inside a cell, so a ROW_START is replaced by the bead after it.
  int cell = WpClassOf(wp, b) == ED_CELL_END ? b : WpCellOfBead(wp, WpClassOf(wp, b) == ED_ROW_START ? b + 1 : b);
  if (!cell) return 0;
  // The next CELL_END may belong to the following row, which is wanted, or to a later table, which
  // the same-table test rejects.
  const int next = EdTrySearchForBeadType(wp, cell + 1, ED_CELL_END, wp->numBeads - 1);
  if (next && WpBeadsInSameTable(wp, cell, next)) return next;
  if (!wrap) return 0;
  int top, bottom;
  WpFindBeadsOfTable(wp, cell, &top, &bottom);
  int f, l;
  WpFindNthCellBeads(wp, top, 0, &f, &l);
  return l;
}

int WpFindPrevCell(WPX* wp, int b, bool wrap) {
  if (!inArray(wp, b)) WPAsserter(WP_TABLE_FILE, 3102);
  if (!WpBeadInRow(wp, b)) return 0;
  // Starting from a CELL_END, the search steps back one bead so that it does not find that cell
  // again.
  const int from = WpClassOf(wp, b) == ED_CELL_END ? b - 1 : b;
  int top, bottom;
  WpFindBeadsOfTable(wp, b, &top, &bottom);
  // With the table's top at 10 and CELL_ENDs at 13 and 17, bead 17 leads to 13. Bead 13 finds
  // nothing down to 10, so the answer is 17 when wrapping and 0 otherwise.
  const int prev = from > top ? EdTrySearchBackForBeadType(wp, from, ED_CELL_END, top) : 0;
  if (prev) return prev;
  return wrap ? bottom : 0;
}

namespace {

bool cellLocked(WPX* wp, int cell) { return WpBead<EdCellEndBead>(wp, cell)->cellFlags & ED_CELL_LOCKED; }
// Null and empty names match nothing, not even each other.
bool sameName(const char* a, const char* b) { return a && b && *a && std::strcmp(a, b) == 0; }

}  // namespace

// In form mode cell must be the index of a CELL_END, as its bead is read as one unchecked. The
// walk asks for wrapping whatever the caller chose, so it can come round to cell and end there.
int WpFindNextCellInForm(WPX* wp, int cell, bool wrap) {
  if (!wp->formMode) return WpFindNextCell(wp, cell, wrap);
  const char* nextId = WpBead<EdCellEndBead>(wp, cell)->nextId;
  for (int c = WpFindNextCell(wp, cell, true); c && c != cell; c = WpFindNextCell(wp, c, true)) {
    // A next id decides alone: the cell it names is taken even when locked. Locks count only where
    // there is no next id.
    if (nextId && *nextId ? sameName(WpBead<EdCellEndBead>(wp, c)->entryId, nextId) : !cellLocked(wp, c)) return c;
    if (!wrap && c < cell) break;
  }
  return cell;
}

int WpFindPrevCellInForm(WPX* wp, int cell, bool wrap) {
  if (!wp->formMode) return WpFindPrevCell(wp, cell, wrap);
  const char* id = WpBead<EdCellEndBead>(wp, cell)->entryId;
  for (int c = WpFindPrevCell(wp, cell, true); c && c != cell; c = WpFindPrevCell(wp, c, true)) {
    // The link is followed in reverse: the cell wanted is one whose next id equals this cell's
    // entry id.
    if (id && *id ? sameName(WpBead<EdCellEndBead>(wp, c)->nextId, id) : !cellLocked(wp, c)) return c;
    if (!wrap && c > cell) break;
  }
  return cell;
}

namespace {

bool isEntryField(WPX* wp, int i) {
  return inArray(wp, i) && WpClassOf(wp, i) == ED_FIELD_START && WpBead<EdFieldStartBead>(wp, i)->fieldType == 26;
}

// A cell has only two names here: WP_ENTRY_TAG gives its entry id and any other slot its next id.
// A field is indexed by slot.
const char* areaName(WPX* wp, int area, int slot) {
  if (WpClassOf(wp, area) == ED_CELL_END) {
    auto* c = WpBead<EdCellEndBead>(wp, area);
    return slot == WP_ENTRY_TAG ? c->entryId : c->nextId;
  }
  return WpBead<EdFieldStartBead>(wp, area)->entryNames[slot];
}

bool areaLocked(WPX* wp, int area) {
  return WpClassOf(wp, area) == ED_CELL_END ? cellLocked(wp, area)
                                            : (WpBead<EdFieldStartBead>(wp, area)->entryFlags & 1u) != 0;
}

}  // namespace

// Walks back to the nearest entry field whose value reaches the bead, so the inner of two nested
// fields wins. With the start at 5, split at 7 and end at 12, beads 8 to 12 give 5, while the
// split itself is not in the value.
int WpEntryFieldHolding(WPX* wp, int bead) {
  for (int i = std::min(bead, wp->numBeads - 1); i >= 1; --i) {
    if (!isEntryField(wp, i)) continue;
    const int split = EdSearchForFieldSplit(wp, i), end = EdSearchForFieldEnd(wp, i);
    if (split > 0 && split < bead && end >= bead) return i;
  }
  return 0;
}

// Both ends are included, and the direction follows from whether `to` lies before `from`. Locks
// are ignored outside form mode.
int WpFindNextEntryArea(WPX* wp, int from, int to, const char* id, bool includeLocked) {
  if (!inArray(wp, from)) return 0;
  const int step = to >= from ? 1 : -1;
  for (int i = from; inArray(wp, i) && (step > 0 ? i <= to : i >= to); i += step) {
    if (WpClassOf(wp, i) != ED_CELL_END && !isEntryField(wp, i)) continue;
    if (areaLocked(wp, i) && !includeLocked && wp->formMode) continue;
    if (id && *id && !sameName(areaName(wp, i, WP_ENTRY_TAG), id)) continue;
    return i;
  }
  return 0;
}

int WpFindNextEntryAreaInForm(WPX* wp, int area, bool wrap) {
  if (!inArray(wp, area) || (WpClassOf(wp, area) != ED_CELL_END && !isEntryField(wp, area))) return area;
  const char* id = areaName(wp, area, WP_ENTRY_NEXT_ID);
  WpRange flow{};
  if (!WpFlowLimits(wp, area, &flow)) return area;
  // In form mode a locked area is passed over even when the next id names it, unlike in
  // WpFindNextCellInForm.
  int found = WpFindNextEntryArea(wp, area + 1, flow.end.bead, id, false);
  // The test keeps area - 1 from falling before the flow's start, which would turn the search
  // backwards.
  if (!found && wrap && area - 1 >= flow.start.bead)
    found = WpFindNextEntryArea(wp, flow.start.bead, area - 1, id, false);
  return found ? found : area;
}

// The range goes to the caller but selColumns is set on the document at once, so the caller should
// store the range as the selection straight away.
void WpSelectEntryArea(WPX* wp, int area, WpRange* range) {
  if (WpClassOf(wp, area) == ED_CELL_END) {
    int first, last;
    WpFindBeadsOfCell(wp, area, &first, &last);
    *range = {{first, 0}, {last, 1}};
    wp->selColumns = 1;
    return;
  }
  const int split = EdSearchForFieldSplit(wp, area), end = EdSearchForFieldEnd(wp, area);
  *range = split + 1 < end ? WpRange{{split + 1, 0}, {end, 0}} : WpRange{{split + 1, 0}, {split + 1, 0}};
  wp->selColumns = 0;
}

namespace {

void selectCell(WPX* wp, int cell) {
  int first, last;
  WpFindBeadsOfCell(wp, cell, &first, &last);
  wp->selStart = {first, 0};
  wp->selEnd = {last, 1};
  wp->selColumns = 1;
}

void collapseAt(WPX* wp, int bead) {
  wp->selStart = wp->selEnd = {bead, 0};
  wp->selColumns = 0;
}

}  // namespace

int WpSelectNextCell(WPX* wp, bool wrap) {
  if (!wp->formMode && wp->selColumns == 0 && !WpBeadInRow(wp, wp->selStart.bead)) return 0;
  // Moving forward starts from the selection's end; WpSelectPrevCell starts from its start.
  const int end = wp->selEnd.bead;
  if (wp->formMode) {
    // In a form the next entry area (cell or entry field) in the form's order.
    int area = WpEntryFieldHolding(wp, end);
    if (!area && WpBeadInRow(wp, end)) area = WpCellOfBead(wp, WpClassOf(wp, end) == ED_ROW_START ? end + 1 : end);
    if (!area) return 0;
    WpRange r;
    // Form mode wraps whatever the wrap argument says. With no other area to go to, the current
    // one is selected and the result is still 1.
    WpSelectEntryArea(wp, WpFindNextEntryAreaInForm(wp, area, true), &r);
    wp->selStart = r.start;
    wp->selEnd = r.end;
    wp->stickyX = -1;
    return 1;
  }
  const int cell = WpBeadInRow(wp, end) ? WpCellOfBead(wp, WpClassOf(wp, end) == ED_ROW_START ? end + 1 : end) : 0;
  if (!cell) return 0;
  const int next = WpFindNextCell(wp, cell, wrap);
  if (next) {
    selectCell(wp, next);
  } else if (!next) {
    int top, bottom;
    WpFindBeadsOfTable(wp, cell, &top, &bottom);
    // A table that ends at the last bead has nothing after it, so the cursor is kept on the last
    // index.
    collapseAt(wp, std::min(bottom + 1, wp->numBeads - 1));
  }
  wp->stickyX = -1;
  return 1;
}

int WpSelectPrevCell(WPX* wp, bool wrap) {
  if (wp->selColumns == 0 && !WpBeadInRow(wp, wp->selStart.bead)) return 0;
  const int start = wp->selStart.bead;
  const int cell = WpCellOfBead(wp, WpClassOf(wp, start) == ED_ROW_START ? start + 1 : start);
  if (!cell) return 0;
  const int prev = wp->formMode ? WpFindPrevCellInForm(wp, cell, wrap) : WpFindPrevCell(wp, cell, wrap);
  // WpFindPrevCellInForm answers with the cell itself when there is none, which here means no
  // move. Outside form mode that case is 0 and puts the cursor in front of the table.
  if (wp->formMode && prev == cell) return 0;
  if (prev) {
    selectCell(wp, prev);
  } else {
    int top, bottom;
    WpFindBeadsOfTable(wp, cell, &top, &bottom);
    // A table starting at bead 1 has only bead 0 in front, which is no usable location, so the
    // cursor goes to bead 2 inside it.
    collapseAt(wp, top > 1 ? top - 1 : top + 1);
  }
  wp->stickyX = -1;
  return 1;
}
