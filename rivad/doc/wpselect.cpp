// The selection iterators. A cell selection covers, in every row from the row of
// selStart down to the row of selEnd, the columns c .. c+selColumns-1 where c is
// the column of selStart; a row with fewer cells gives only the cells it has. The
// caller keeps the iterator state: a cookie (0 before the first call) and c.
#include "wpselect.h"

#include "wpbead.h"
#include "wpnav.h"
#include "wptable.h"

namespace {

bool plain(const WPX* wp) { return wp->selColumns == 0; }

int firstRow(WPX* wp) {
  return EdTrySearchBackForVisibleBead(wp, wp->selStart.bead, ED_ROW_START, 1, 0);
}

int nextRow(WPX* wp, int row) {
  int b = WpNextVisibleBead(wp, row);
  return b ? EdTrySearchForVisibleBead(wp, b, ED_ROW_START, 0, ED_FLOW_END) : 0;
}

bool pastSelection(const WPX* wp, int row) { return row > wp->selEnd.bead; }

// The next row after `row` with more than c cells, within the selection; 0 when
// none is left.
int nextRowWithCell(WPX* wp, int row, int c) {
  for (int r = nextRow(wp, row); r && !pastSelection(wp, r); r = nextRow(wp, r))
    if (WpNumCellsInRow(wp, r) > c) return r;
  return 0;
}

// The range of a row's selected cells: from cell c's first bead (or selStart on
// the first range) to the end of cell c+selColumns-1's last bead.
WpRange rowRange(WPX* wp, int row, int c, bool firstRange) {
  int first, last;
  WpFindNthCellBeads(wp, row, c, &first, &last);
  WpRange r{{first, 0}, {0, 0}};
  if (firstRange) r.start = wp->selStart;
  if (wp->selColumns > 1) WpFindNthCellBeads(wp, row, c + wp->selColumns - 1, &first, &last);
  r.end = {last, edBeadEnd(wp, last)};
  return r;
}

WpRange cellRange(WPX* wp, int first, int last) { return {{first, 0}, {last, edBeadEnd(wp, last)}}; }

int fail(WpRange* out) {
  *out = {};
  return 0;
}

// Visits the visible beads of every selected range, or with a cursor those from
// the cursor's bead to the end of its flow; the first bead fn accepts is returned.
template <class Fn>
int findSelected(WPX* wp, bool cursorWalks, Fn fn) {
  if (cursorWalks && wp->selStart.bead == wp->selEnd.bead &&
      wp->selStart.offset == wp->selEnd.offset) {
    for (int i = wp->selStart.bead; i; i = WpNextVisibleBead(wp, i))
      if (fn(i)) return i;
    return 0;
  }
  int cookie = 0, column = 0;
  WpRange r;
  while (WpGetNextSelection(wp, &cookie, &column, &r))
    for (int i = r.start.bead; i && i <= r.end.bead; i = WpNextVisibleBead(wp, i))
      if (fn(i)) return i;
  return 0;
}

int mapPictype(int id) {
  if (id == 4 || id == 12 || id == 14) return 1;
  if (id == 9 || id == 16) return 2;
  return id;
}

}  // namespace

int WpNumSelections(WPX* wp, int rowsFlag) {
  if (plain(wp)) return 1;
  int c = WpColNumOfBead(wp, wp->selStart.bead);
  int n = 0;
  for (int r = firstRow(wp); r && !pastSelection(wp, r);) {
    int cells = WpNumCellsInRow(wp, r);
    if (cells > c) {
      int k = cells - c < wp->selColumns ? cells - c : wp->selColumns;
      n += rowsFlag ? 1 : k;
    }
    // The count's walk starts its search for the next row one bead further on.
    int b = WpNextVisibleBead(wp, r);
    b = b ? WpNextVisibleBead(wp, b) : 0;
    r = b ? EdTrySearchForVisibleBead(wp, b, ED_ROW_START, 0, ED_FLOW_END) : 0;
  }
  return n;
}

int WpGetNextSelection(WPX* wp, int* cookie, int* column, WpRange* out) {
  if (plain(wp)) {
    if (*cookie) return fail(out);
    *out = {wp->selStart, wp->selEnd};
    *cookie = wp->selStart.bead;
    return 1;
  }
  int row;
  bool firstRange = *cookie == 0;
  if (firstRange) {
    row = firstRow(wp);
    *column = WpColNumOfBead(wp, wp->selStart.bead);
    if (!row) return fail(out);
  } else {
    if (*cookie < 1 || *cookie >= wp->numBeads || WpClassOf(wp, *cookie) != ED_ROW_START)
      return fail(out);
    row = nextRowWithCell(wp, *cookie, *column);
    if (!row) return fail(out);
  }
  *out = rowRange(wp, row, *column, firstRange);
  *cookie = row;
  return 1;
}

int WpGetSelection(WPX* wp, int n, WpRange* out) {
  if (plain(wp)) {
    if (n != 0) return fail(out);
    *out = {wp->selStart, wp->selEnd};
    return 1;
  }
  int c = WpColNumOfBead(wp, wp->selStart.bead);
  int row = firstRow(wp);
  for (int k = 0; k < n && row; ++k) {
    do {
      row = nextRow(wp, row);
    } while (row && WpNumCellsInRow(wp, row) <= c);
  }
  if (!row || pastSelection(wp, row)) return fail(out);
  *out = rowRange(wp, row, c, n == 0);
  return 1;
}

int WPGetSelectedCell(WPX* wp, int n, int withCellEnd, WpRange* out) {
  if (plain(wp)) return WpGetSelection(wp, n, out);
  int c = WpColNumOfBead(wp, wp->selStart.bead);
  int count = 0;
  for (int r = firstRow(wp); r && !pastSelection(wp, r); r = nextRow(wp, r)) {
    int k = WpNumCellsInRow(wp, r) - c;
    if (k < 0) k = 0;
    if (k > wp->selColumns) k = wp->selColumns;
    if (count + k > n) {
      int e = r;
      for (int steps = c + n - count + 1; steps > 0 && e; --steps) {
        int b = WpNextVisibleBead(wp, e);
        e = b ? EdTrySearchForVisibleBead(wp, b, ED_CELL_END, 0, 0) : 0;
      }
      if (!e) return fail(out);
      int first, last;
      WpFindBeadsOfCell(wp, e, &first, &last);
      *out = cellRange(wp, first, last);
      if (!withCellEnd) out->end.bead = last - 1;
      return 1;
    }
    count += k;
  }
  return fail(out);
}

int WpGetNextSelectedCell(WPX* wp, int* cookie, int* column, WpRange* out) {
  if (plain(wp)) return WpGetNextSelection(wp, cookie, column, out);
  int first, last;
  if (*cookie == 0) {
    int row = firstRow(wp);
    if (!row) return fail(out);
    *column = WpColNumOfBead(wp, wp->selStart.bead);
    WpFindNthCellBeads(wp, row, *column, &first, &last);
    *out = cellRange(wp, wp->selStart.bead, last);
    *cookie = last;
    return 1;
  }
  if (*cookie < 1 || *cookie >= wp->numBeads || WpClassOf(wp, *cookie) != ED_CELL_END)
    return fail(out);
  int b = WpNextVisibleBead(wp, *cookie);
  int e = b ? EdTrySearchForVisibleBead(wp, b, ED_CELL_END, 0, ED_ROW_START) : 0;
  if (e && WpColNumOfBead(wp, e) < *column + wp->selColumns) {
    WpFindBeadsOfCell(wp, e, &first, &last);
  } else {
    int row = nextRowWithCell(wp, WpRowOfBead(wp, *cookie), *column);
    if (!row) return fail(out);
    WpFindNthCellBeads(wp, row, *column, &first, &last);
  }
  *out = cellRange(wp, first, last);
  *cookie = last;
  return 1;
}

int WpCursorInRange(WPX* wp, WpLoc a, WpLoc b) {
  if (WpLocEqualToLoc(wp, wp->selStart, wp->selEnd))
    return WpLocLessOrEqualToLoc(wp, a, wp->selStart) && WpLocLessThanLoc(wp, wp->selStart, b);
  return WpLocLessThanLoc(wp, wp->selStart, b) && WpLocLessThanLoc(wp, a, wp->selEnd);
}

int WpHaveTableInSelection(WPX* wp) {
  if (wp->selStart.bead == 0) return 0;
  for (int i = wp->selStart.bead; i && i <= wp->selEnd.bead; i = WpNextVisibleBead(wp, i))
    if (WpBeadInRow(wp, i)) return 1;
  return 0;
}

int WpHaveGraphicSelected(WPX* wp) {
  return findSelected(wp, false, [wp](int i) { return WpClassOf(wp, i) == ED_BITMAP; });
}

int WpHavePictureSelected(WPX* wp, int kind) {
  return findSelected(wp, true, [wp, kind](int i) {
    return WpClassOf(wp, i) == ED_BITMAP &&
           (kind == 0 || WpSelectSimilarPictypes(WpBead<EdBitmapBead>(wp, i)->appId, kind));
  });
}

bool WpSelectSimilarPictypes(int a, int b) { return mapPictype(a) == mapPictype(b); }

int WpHaveInsetSelected(WPX* wp) {
  return findSelected(wp, true, [wp](int i) {
    if (WpClassOf(wp, i) != ED_FIELD_START) return false;
    int t = WpBead<EdFieldStartBead>(wp, i)->fieldType;
    return t == 6 || t == 7;
  });
}
