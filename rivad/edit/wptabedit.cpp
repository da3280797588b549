// Table editing: text into rows and back, rows inserted, split, merged and deleted,
// cells inserted, deleted, swapped and moved, the text of cells and entry fields
// replaced, and the settings of rows and cells. Apart from the table queries, so
// that what reads and writes documents does not take the editing core with it.
#include "wptable.h"

#include <string>
#include <string_view>
#include <vector>

#include "ofruntime.h"
#include "wpassert.h"
#include "wpattrs.h"
#include "wpbead.h"
#include "wpdelete.h"
#include "wpfield.h"
#include "wpmarks.h"
#include "wpnames.h"
#include "wpnav.h"
#include "wppara.h"
#include "wpput.h"
#include "wpresolve.h"
#include "wpselect.h"
#include "wpundo.h"
#include "wputils.h"
#include "xlt.h"

namespace {

// Rebuilds runs of beads to edit tables, where a row is a ROW_START followed by cells that each
// end in a CELL_END, the final one flagged ED_CELL_LASTINROW. Row ends are found by that flag
// alone, so operations that add, remove or divide cells must move it along. Larger edits assemble
// a null-terminated array of beads and insert it in one go, with named marks tracking places that
// shift. Setting changes copy a bead, alter the copy and replace the original, opening an undo
// step when the first real change turns up.
bool lastCellOfRow(WPX* wp, int i) {
  return WpClassOf(wp, i) == ED_CELL_END &&
         (WpBead<EdCellEndBead>(wp, i)->cellFlags & ED_CELL_LASTINROW);
}

int rowEnd(WPX* wp, int row) { return WpLastCellOfRow(wp, row); }

// The line number passed in goes to the assertion, so a failure tells which caller was given a
// bead outside a row.
int rowOrAssert(WPX* wp, int bead, int line) {
  int row = WpRowOfBead(wp, bead);
  if (!row) WPAsserter(WP_TABLE_FILE, line);
  return row;
}

// Location behind the bead's last position, used to make a range take in the whole bead.
WpLoc endOf(WPX* wp, int bead) { return {bead, edBeadEnd(wp, bead)}; }

// Sets or clears one flag of a CELL_END, through a replacement when it changes.
void setCellFlag(WPX* wp, int cellEnd, uint8_t flag, bool on) {
  auto* c = WpBead<EdCellEndBead>(wp, cellEnd);
  if (bool(c->cellFlags & flag) == on) return;
  auto* copy = static_cast<EdCellEndBead*>(edCopyBead(wp, c));
  copy->cellFlags = uint8_t(on ? copy->cellFlags | flag : copy->cellFlags & ~flag);
  edReplaceBead(wp, cellEnd, copy);
}

// A new CELL_END of the width and left and right margins.
EdCellEndBead* newCell(WPX* wp, int32_t width, int16_t margin, bool last) {
  auto* c = static_cast<EdCellEndBead*>(EDBeadAlloc(wp, ED_CELL_END));
  // The private copy is made before the shared record is released, since it is copied from that
  // record. Width and margins can then be written without changing other cells.
  WpCellRec* own = reinterpret_cast<WpCellRec*>(EdCopyPooledAttrsReally(wp, &c->attrs->h));
  EdFreePooledAttrs(wp, &c->attrs->h);
  c->attrs = own;
  own->width = width;
  own->leftCellMargin = own->rightCellMargin = margin;
  if (last) c->cellFlags |= ED_CELL_LASTINROW;
  return c;
}

// The text width of the section that holds the bead: the page less its margins,
// one column of it.
int32_t sectionTextWidth(WPX* wp, int bead) {
  int s = EdGetSectionOfBead(wp, bead);
  // Without a section the result is 8500 - 2880 = 5620.
  if (!s) return 8500 - 2 * 1440;
  auto* sec = WpBead<EdSectionBead>(wp, s);
  int32_t across = sec->orientation == 1 ? sec->pageHeight : sec->pageWidth;
  int cols = sec->columns > 1 ? sec->columns : 1;
  // For a width of 12240, side margins of 1440, no binding margin and two columns 720 apart, 8640
  // remains and each column gets 4320. If the margins eat up the page, the undivided page width is
  // returned, so the result does not turn negative or zero through them.
  int32_t w = across - sec->leftMargin - sec->rightMargin - sec->bindingMargin - (cols - 1) * sec->gutterWidth;
  return w > 0 ? w / cols : across;
}

// The first content bead and the CELL_END of the cell n - 1 columns after the cell
// of `bead` (or the row's last).
void cellSpan(WPX* wp, int bead, int n, int* first, int* last) {
  // Columns count from 0: a start in column 2 with n = 3 ends at the CELL_END of column 4. An n
  // below 1 is treated as 1.
  int row = rowOrAssert(wp, bead, 4140);
  int col = WpColNumOfBead(wp, bead);
  int unused;
  WpFindNthCellBeads(wp, row, col, first, &unused);
  WpFindNthCellBeads(wp, row, col + (n > 0 ? n - 1 : 0), &unused, last);
}

EdBead** copySpan(WPX* wp, int first, int last) {
  // Room for last - first + 1 copies and one more entry that stays zero and ends the list for
  // edInsertSomeBeads. The caller frees the array.
  auto** out = static_cast<EdBead**>(TaskCalloc(wp->task, size_t(last - first + 2), sizeof(EdBead*)));
  for (int i = first; i <= last; ++i) out[i - first] = edCopyBead(wp, wp->beads[i]);
  return out;
}

// The range from the insertion point to a mark placed there before the insertion,
// which the insertion pushed behind the material.
WpRange insertedRange(WPX* wp, int point, const char* mark) {
  WpLoc end = WpNamedMarkLoc(wp, mark, 4160);
  // Four beads inserted at 10 push the mark to 14, offset 0; the range then ends at the end of
  // bead 13 and leaves bead 14 out.
  if (end.offset == 0 && end.bead > 1) end = endOf(wp, end.bead - 1);
  return {{point, 0}, end};
}

// Runs f on every CELL_END of the selection's ranges, each range's end carried to
// its cell's CELL_END; the step opens at the first change.
template <class F>
void forSelectedCells(WPX* wp, const char* label, F changeOf) {
  bool open = false;
  int cookie = 0, column = 0;
  WpRange r;
  while (WpGetNextSelection(wp, &cookie, &column, &r)) {
    int end = r.end.bead;
    // A selection inside a cell's text stops short of its CELL_END, so without this step a cursor
    // or partial selection would not reach the cell it is in.
    if (int c = WpCellOfBead(wp, end)) end = c;
    for (int i = r.start.bead; i <= end && i < wp->numBeads; ++i) {
      if (WpClassOf(wp, i) != ED_CELL_END) continue;
      EdCellEndBead* copy = changeOf(WpBead<EdCellEndBead>(wp, i));
      // A null from changeOf means the cell already has the setting; it is neither replaced nor
      // does it open an undo step.
      if (!copy) continue;
      if (!open) WpUndoStart(wp, XLT(label));
      open = true;
      edReplaceBead(wp, i, copy);
    }
  }
  if (open) WpUndoEnd(wp, XLT(label));
}

}  // namespace

int WpLastCellOfRow(WPX* wp, int row) {
  // Relies on the flag being kept correctly: if a row lacked it, the scan would run on into the
  // next row, and with no flagged cell left it asserts.
  for (int i = row + 1; i < wp->numBeads; ++i)
    if (lastCellOfRow(wp, i)) return i;
  WPAsserter(WP_TABLE_FILE, 4101);
}

int WpMakeRow(WPX* wp, WpRange range, char separator, int32_t width) {
  // Rows do not nest, so a range that already contains table beads is refused before anything is
  // changed.
  for (int i = range.start.bead; i <= range.end.bead; ++i)
    if (WpClassOf(wp, i) == ED_ROW_START || WpClassOf(wp, i) == ED_CELL_END) WPAsserter(WP_TABLE_FILE, 4201);
  WpUndoStart(wp, XLT("make row"));
  // An end at offset 0 takes in nothing of its bead, so it is drawn back to the end of the bead
  // before; otherwise a following paragraph would be pulled into the row.
  if (range.end.offset == 0 && range.end.bead > range.start.bead) range.end = endOf(wp, range.end.bead - 1);
  // After the split the range consists of whole beads, so the loops below can work by index.
  edSplitStartAndEndBeads(wp, &range);
  int first = range.start.bead, last = range.end.bead;
  if (WpClassOf(wp, last) != ED_PARAGRAPH) {
    int para = WpFindParaBeadOfPara(wp, last);
    if (!para) WPAsserter(WP_TABLE_FILE, 4210);
    // The last cell has to end in a paragraph mark. When the range stops within a paragraph, a
    // copy of that paragraph's mark is added, and the rest of the paragraph keeps the original.
    edInsertBead(wp, last + 1, edCopyBead(wp, wp->beads[para]));
    ++last;
  }
  EdBead* templ = wp->beads[last];
  if (width <= 0) width = sectionTextWidth(wp, first);

  std::vector<EdBead*> material{EDBeadAlloc(wp, ED_ROW_START)};
  std::vector<EdCellEndBead*> cells;
  auto cellBoundary = [&] {
    // Cells closed at a separator end in a copy of the range's last paragraph mark, followed by
    // their CELL_END.
    material.push_back(edCopyBead(wp, templ));
    cells.push_back(newCell(wp, width, 500, false));
    material.push_back(cells.back());
  };
  for (int i = first; i <= last; ++i) {
    EdBead* b = wp->beads[i];
    // Text inside a field is copied whole, so a separator in it does not divide the field between
    // two cells.
    if (b->beadClass != ED_TEXT || EdFieldLevel(b) != 0) {
      material.push_back(edCopyBead(wp, b));
      continue;
    }
    auto* t = static_cast<EdTextBead*>(b);
    std::string_view s = EdBeadText(t);
    // With a comma as separator, "a, b" gives the text a, a cell boundary and the text b, as one
    // space after the separator is dropped. A separator at the very start makes an empty first
    // cell holding just its paragraph mark.
    for (size_t sep; (sep = s.find(separator)) != std::string_view::npos;) {
      if (sep) material.push_back(WpTextBeadLike(wp, t, s.data(), sep));
      cellBoundary();
      s.remove_prefix(sep + 1);
      if (!s.empty() && s[0] == ' ') s.remove_prefix(1);
    }
    if (!s.empty()) material.push_back(WpTextBeadLike(wp, t, s.data(), s.size()));
  }
  // No paragraph mark is added for this cell: the last bead copied by the loop is already one.
  cells.push_back(newCell(wp, width, 500, true));
  material.push_back(cells.back());
  if (int n = int(cells.size()); n > 1) {
    // The width is shared evenly and the division rounds down, so 10000 over three cells gives
    // 3333 each. More cells get smaller margins: 250 up to four, 125 up to eight, 75 beyond. A
    // single cell keeps the full width and the margin of 500.
    int16_t m = n <= 4 ? 250 : n <= 8 ? 125 : 75;
    for (EdCellEndBead* c : cells) {
      c->attrs->width = width / n;
      c->attrs->leftCellMargin = c->attrs->rightCellMargin = m;
    }
    for (EdBead*& b : material) {
      if (b->beadClass != ED_PARAGRAPH) continue;
      auto* p = static_cast<EdParagraphBead*>(b);
      auto* own = reinterpret_cast<WpParaRec*>(EdCopyPooledAttrsReally(wp, &p->attrs->h));
      EdFreePooledAttrs(wp, &p->attrs->h);
      p->attrs = own;
      // Indents meant for the full text width would crowd a narrow cell. Setting the mask bits as
      // well makes the zeros local values that override those of the style.
      own->para.v.firstIndent = own->para.v.leftIndent = own->para.v.rightIndent = 0;
      own->para.paraMask |= WP_PM_FIRSTINDENT | WP_PM_LEFTINDENT | WP_PM_RIGHTINDENT;
    }
  }
  // Ends the list for edInsertSomeBeads.
  material.push_back(nullptr);
  // The material comes back at once: no field or action-list notices for it.
  edDeleteSomeBeadsCommon(wp, first, last - first + 1, false);
  edInsertSomeBeads(wp, first, material.data());
  WpUndoEnd(wp, XLT("make row"));
  return first;
}

// Turns the row back into running text: ROW_START and the CELL_END beads go, the rest is copied.
// Cells "a" and "b" with the separator text ", " come out as one paragraph "a, b". With no
// separator text they are joined directly.
void WpRemoveRow(WPX* wp, int bead, const char* separatorText) {
  int row = rowOrAssert(wp, bead, 4260);
  WpUndoStart(wp, XLT("remove row"));
  int last = rowEnd(wp, row);
  bool withSeparator = separatorText && *separatorText;
  std::vector<EdBead*> copies;
  for (int i = row + 1; i <= last; ++i) {
    EdBead* b = wp->beads[i];
    if (b->beadClass != ED_CELL_END) {
      copies.push_back(edCopyBead(wp, b));
      continue;
    }
    // Leaving here keeps the paragraph mark of the last cell, which closes the joined text.
    if (i == last) break;
    // The mark right before an inner CELL_END is dropped so that the next cell continues the same
    // paragraph. Earlier paragraph marks in a cell stay, so its inner paragraph breaks survive.
    if (!copies.empty() && copies.back()->beadClass == ED_PARAGRAPH) {
      EdFreeBead(wp, copies.back());
      copies.pop_back();
    }
    if (withSeparator) copies.push_back(EDBeadAllocMbText(wp, separatorText));
  }
  copies.push_back(nullptr);
  edDeleteSomeBeadsCommon(wp, row, last - row + 1, false);
  edInsertSomeBeads(wp, row, copies.data());
  WpUndoEnd(wp, XLT("remove row"));
}

// Makes the flag true again after cells came or went: it is cleared on the cells passed over and
// set on the last one found. The walk stops at the next ROW_START, the end of the flow or
// document, or at limit; a limit of 0 sets no bound. Cells that are already right are not
// replaced.
void WpFixLastCellInRow(WPX* wp, int rowStart, int limit) {
  int lastCell = 0;
  for (int i = rowStart + 1; i < wp->numBeads && (!limit || i < limit); ++i) {
    int c = WpClassOf(wp, i);
    if (c == ED_ROW_START || c == ED_FLOW_END || c == ED_DOCUMENT_END) break;
    if (c != ED_CELL_END) continue;
    if (lastCell) setCellFlag(wp, lastCell, ED_CELL_LASTINROW, false);
    lastCell = i;
  }
  if (lastCell) setCellFlag(wp, lastCell, ED_CELL_LASTINROW, true);
}

void WpInsertRows(WPX* wp, WpLoc loc, EdBead* const* material, int count, int start, bool before,
                  WpRange* range) {
  static const char* const kMark = "$$InsertRows$$";
  // A row may not be inserted inside a cell, as rows do not nest.
  if (WpBeadInCell(wp, loc.bead)) WPAsserter(WP_TABLE_FILE, 4300);
  std::vector<EdBead*> beads;
  if (material) {
    // Given material is read from start to its null entry and goes into the document itself, with
    // count unused. Without material, count beads of this document from start are copied before
    // any insertion can shift them.
    for (int i = start; material[i]; ++i) beads.push_back(material[i]);
  } else {
    for (int i = start; i < start + count; ++i) beads.push_back(edCopyBead(wp, wp->beads[i]));
  }
  if (beads.empty() || beads[0]->beadClass != ED_ROW_START) WPAsserter(WP_TABLE_FILE, 4301);
  beads.push_back(nullptr);
  int point;
  if (WpClassOf(wp, loc.bead) == ED_ROW_START) {
    // The choice of before or after matters at a ROW_START only; after means behind the row's last
    // cell, not behind the ROW_START bead.
    point = before ? loc.bead : rowEnd(wp, loc.bead) + 1;
  } else if (!(loc.offset == 0 && WpBeadIsFirstOfPara(wp, loc.bead))) {
    int para = WpFindParaBeadOfPara(wp, loc.bead);
    if (!para) WPAsserter(WP_TABLE_FILE, 4310);
    // In the middle of a paragraph the text ahead of the row needs a mark of its own. It gets a
    // copy of the paragraph's mark, and the new row goes behind that copy.
    EdBead* mark = edCopyBead(wp, wp->beads[para]);
    edSplitBead(wp, &loc);
    // The split leaves the location either at the start of the second part or at the end of the
    // first; in the latter case the gap is one bead further on.
    point = loc.offset == 0 ? loc.bead : loc.bead + 1;
    edInsertBead(wp, point, mark);
    ++point;
  } else {
    point = loc.bead;
  }
  WpAddNamedMark(wp, kMark, point, 0);
  edInsertSomeBeads(wp, point, beads.data());
  // The insertion pushed the mark behind the new rows, so its bead bounds the pass that sets the
  // last-cell flags, and cells beyond the new material are not touched.
  int limit = WpNamedMarkLoc(wp, kMark, 4320).bead;
  for (int i = point; i < limit; ++i)
    if (WpClassOf(wp, i) == ED_ROW_START) WpFixLastCellInRow(wp, i, limit);
  if (range) *range = insertedRange(wp, point, kMark);
  WpDeleteNamedMark(wp, kMark);
}

void WpSplitRow(WPX* wp, int cellBead, EdRowStartBead* rowStart, bool before) {
  if (!WpBeadInCell(wp, cellBead)) WPAsserter(WP_TABLE_FILE, 4340);
  int row = WpRowOfBead(wp, cellBead);
  int col = WpColNumOfBead(wp, cellBead);
  // Splitting at the outer edge of the row would leave a row without cells, so nothing is done.
  if ((before && col == 0) || (!before && col == WpNumCellsInRow(wp, row) - 1)) return;
  WpUndoStart(wp, XLT("split row"));
  int first, end;
  // Finds the cell that will close the upper row: splitting before column 2 takes column 1,
  // splitting after column 2 takes column 2 itself.
  WpFindNthCellBeads(wp, row, before ? col - 1 : col, &first, &end);
  setCellFlag(wp, end, ED_CELL_LASTINROW, true);
  // The new ROW_START follows that cell directly. The former last cell still has its flag and so
  // closes the lower row. A rowStart passed in is inserted as it is; otherwise the upper row's
  // settings are copied.
  edInsertBead(wp, end + 1, rowStart ? rowStart : edCopyBead(wp, wp->beads[row]));
  WpUndoEnd(wp, XLT("split row"));
}

void WpMergeRow(WPX* wp, int bead) {
  int last = rowEnd(wp, rowOrAssert(wp, bead, 4360));
  // Markers between the two rows do not prevent the merge, but any other bead there does, and the
  // call then changes nothing.
  int next = WpSkipMarkers(wp, last + 1, false);
  if (!next || WpClassOf(wp, next) != ED_ROW_START) return;
  // The joined row must have a single flagged cell, the last one of the second row; left set, this
  // flag would still end the row here.
  setCellFlag(wp, last, ED_CELL_LASTINROW, false);
  edDeleteBead(wp, next);
}

void WpDeleteRow(WPX* wp, int bead) {
  int row = rowOrAssert(wp, bead, 4380);
  WpUndoStart(wp, XLT("delete row"));
  EdDelete(wp, {{row, 0}, endOf(wp, rowEnd(wp, row))});
  WpUndoEnd(wp, XLT("delete row"));
}

void WpDeleteCells(WPX* wp, int cellBead, int n) {
  static const char* const kMark = "$$DeleteCells$$";
  if (WpClassOf(wp, cellBead) == ED_ROW_START) WPAsserter(WP_TABLE_FILE, 4400);
  int row = rowOrAssert(wp, cellBead, 4401);
  WpUndoStart(wp, XLT("delete cells"));
  int col = WpColNumOfBead(wp, cellBead), cells = WpNumCellsInRow(wp, row);
  // Removing all cells would leave a bare ROW_START, so the whole row is deleted instead.
  if (col == 0 && n >= cells) {
    WpDeleteRow(wp, cellBead);
  } else if (n > 0) {
    // The count is cut to what the row has left: in a row of five cells, a start in column 3 with
    // n = 4 deletes two.
    if (n > cells - col) n = cells - col;
    // Set behind the row before the deletion, the mark still shows where the row ends even when
    // its flagged last cell is gone, and keeps the flag pass out of what follows.
    WpAddNamedMark(wp, kMark, rowEnd(wp, row) + 1, 0);
    int first, last;
    cellSpan(wp, cellBead, n, &first, &last);
    EdDelete(wp, {{first, 0}, endOf(wp, last)});
    WpFixLastCellInRow(wp, row, WpNamedMarkLoc(wp, kMark, 4410).bead);
    WpDeleteNamedMark(wp, kMark);
  }
  WpUndoEnd(wp, XLT("delete cells"));
}

void WpDeleteCell(WPX* wp, int cellBead) { WpDeleteCells(wp, cellBead, 1); }

// The two unnamed counts are ignored; the list runs to its null entry. The beads in it are changed
// here, as their last-in-row flags are set anew for the new place.
void WpInsertCells(WPX* wp, WpLoc loc, EdBead* const* cells, int, int, bool before, WpRange* range) {
  static const char* const kMark = "$$InsertCells$$", *const kLast = "$$InsertCells2$$";
  if (cells && cells[0] && cells[0]->beadClass == ED_ROW_START) WPAsserter(WP_TABLE_FILE, 4430);
  WpUndoStart(wp, XLT("insert cells"));
  int point, oldLast = 0;
  if (WpClassOf(wp, loc.bead) == ED_ROW_START) {
    // At a ROW_START cells can go behind it, becoming the row's first; in front of it there is no
    // row to hold them.
    if (before) WPAsserter(WP_TABLE_FILE, 4434);
    point = loc.bead + 1;
  } else if (WpBeadInCell(wp, loc.bead)) {
    int first, last;
    WpFindBeadsOfCell(wp, loc.bead, &first, &last);
    point = before ? first : last + 1;
    // Cells put behind the row's last one take over the end of the row, so the old last cell is
    // remembered to give up its flag.
    if (!before && lastCellOfRow(wp, last)) oldLast = last;
  } else {
    WPAsserter(WP_TABLE_FILE, 4440);
  }
  int lastCell = 0;
  for (int i = 0; cells && cells[i]; ++i) {
    if (cells[i]->beadClass != ED_CELL_END) continue;
    // Copies may bring the flag from their former row. Left set in the middle, it would end this
    // row too early.
    static_cast<EdCellEndBead*>(cells[i])->cellFlags &= uint8_t(~ED_CELL_LASTINROW);
    if (i > 0) lastCell = i;
  }
  // Stands as the result when no cells are inserted: an empty range at the insertion point.
  if (range) *range = {{point, 0}, {point, 0}};
  if (lastCell) {
    if (oldLast) {
      static_cast<EdCellEndBead*>(cells[lastCell])->cellFlags |= ED_CELL_LASTINROW;
      WpAddNamedMark(wp, kLast, oldLast, 0);
    }
    WpAddNamedMark(wp, kMark, point, 0);
    edInsertSomeBeads(wp, point, cells);
    if (oldLast) {
      // The new last cell already has the flag from above, so the old one can now lose it.
      setCellFlag(wp, WpNamedMarkLoc(wp, kLast, 4450).bead, ED_CELL_LASTINROW, false);
      WpDeleteNamedMark(wp, kLast);
    }
    if (range) *range = insertedRange(wp, point, kMark);
    WpDeleteNamedMark(wp, kMark);
  }
  WpUndoEnd(wp, XLT("insert cells"));
}

// Mode 0 swaps the spans, 1 moves the first before the second, 2 behind it. To swap cells 1 and 3
// of 1 2 3 4, a copy of 1 goes before 3, the old 3 is deleted, a copy of 3 goes before 1 and the
// old 1 is deleted, leaving 3 2 1 4. In a swap, inserting before deleting matters, because
// WpDeleteCells removes the whole row when no other cell would remain.
void WpSwapOrShiftCells(WPX* wp, int a, int na, int b, int nb, int mode) {
  static const char* const kA = "$$SwapCells1$$", *const kB = "$$SwapCells2$$";
  int first, last;
  cellSpan(wp, a, na, &first, &last);
  // Marks the original cells; insertions at or before this place push the mark along with them, so
  // the final deletion finds the originals and not the copies.
  WpAddNamedMark(wp, kA, first, 0);
  EdBead** copiesA = copySpan(wp, first, last);
  EdBead** copiesB = nullptr;
  cellSpan(wp, b, nb, &first, &last);
  WpRange r;
  if (mode == 2) {
    WpInsertCells(wp, {last, 0}, copiesA, 0, 0, false, &r);
  } else {
    if (mode == 0) {
      // The copies of the first span go in at this very place and push the mark on to the original
      // second span, which is deleted next.
      WpAddNamedMark(wp, kB, first, 0);
      copiesB = copySpan(wp, first, last);
    }
    WpInsertCells(wp, {first, 0}, copiesA, 0, 0, true, &r);
  }
  if (mode == 0) {
    WpDeleteCells(wp, WpNamedMarkLoc(wp, kB, 4480).bead, nb);
    WpInsertCells(wp, WpNamedMarkLoc(wp, kA, 4481), copiesB, 0, 0, true, &r);
  }
  WpDeleteCells(wp, WpNamedMarkLoc(wp, kA, 4483).bead, na);
  // Frees the arrays alone; the beads listed in them were handed to WpInsertCells.
  TaskFree(wp->task, copiesA);
  TaskFree(wp->task, copiesB);
  WpDeleteNamedMark(wp, kA);
  WpDeleteNamedMark(wp, kB);
}

void WpSwapCells(WPX* wp, int a, int na, int b, int nb) { WpSwapOrShiftCells(wp, a, na, b, nb, 0); }

void WpShiftCells(WPX* wp, int a, int na, int b, bool before) {
  // The target is one cell, so b names the cell before or behind which the span lands.
  WpSwapOrShiftCells(wp, a, na, b, 1, before ? 1 : 2);
}

void WpSetRowIndent(WPX* wp, int from, int to, int32_t indent) {
  bool open = false;
  int row = WpRowOfBead(wp, from);
  // When from lies outside a table, the first row starting within the range is taken; when it lies
  // inside a row, that row counts even if it starts before from.
  if (!row) row = EdTrySearchForBeadType(wp, from, ED_ROW_START, to + 1);
  for (int r = row; r && r <= to; r = EdTrySearchForBeadType(wp, r + 1, ED_ROW_START, to + 1)) {
    auto* rs = WpBead<EdRowStartBead>(wp, r);
    // The indent takes effect together with justify 0, so a row with the same indent but another
    // justify is still changed.
    if (rs->justify == 0 && rs->leftIndent == indent) continue;
    if (!open) WpUndoStart(wp, XLT("Row Indent"));
    open = true;
    auto* copy = static_cast<EdRowStartBead*>(edCopyBead(wp, rs));
    copy->justify = 0;
    copy->leftIndent = indent;
    edReplaceBead(wp, r, copy);
  }
  if (open) {
    wp->rulerChanged[0] = wp->rulerChanged[1] = true;
    WpUndoEnd(wp, XLT("Row Indent"));
  }
}

void WpSetTableColWidth(WPX* wp, int from, int to, int column, int32_t width) {
  bool open = false;
  int row = WpRowOfBead(wp, from);
  if (!row) row = EdTrySearchForBeadType(wp, from, ED_ROW_START, to + 1);
  for (int r = row; r && r <= to; r = EdTrySearchForBeadType(wp, r + 1, ED_ROW_START, to + 1)) {
    // Rows may differ in their number of cells; one that has no such column, counted from 0, is
    // passed over.
    if (column >= WpNumCellsInRow(wp, r)) continue;
    int first, end;
    WpFindNthCellBeads(wp, r, column, &first, &end);
    if (WpBead<EdCellEndBead>(wp, end)->attrs->width == width) continue;
    if (!open) WpUndoStart(wp, XLT("Cell Width"));
    open = true;
    auto* copy = static_cast<EdCellEndBead*>(WpCopyBeadForChange(wp, end));
    copy->attrs->width = width;
    edReplaceBead(wp, end, copy);
  }
  if (open) {
    wp->rulerChanged[0] = wp->rulerChanged[1] = true;
    WpUndoEnd(wp, XLT("Cell Width"));
  }
}

void WpLockCells(WPX* wp, bool lock) {
  forSelectedCells(wp, "Lock Cell", [&](EdCellEndBead* c) -> EdCellEndBead* {
    // Cells already in the wanted state are skipped, so locking a locked selection leaves no undo
    // step.
    if (bool(c->cellFlags & ED_CELL_LOCKED) == lock) return nullptr;
    auto* copy = static_cast<EdCellEndBead*>(edCopyBead(wp, c));
    copy->cellFlags = uint8_t(lock ? copy->cellFlags | ED_CELL_LOCKED : copy->cellFlags & ~ED_CELL_LOCKED);
    return copy;
  });
}

void WpSetCellIdPair(WPX* wp, const char* id, const char* nextId) {
  const char* idName = WpTagName(wp, id);
  const char* nextName = WpTagName(wp, nextId);
  // A name that comes out null leaves that id as it is in the cells, which is how WpSetCellId and
  // WpSetCellNextId change one of the two.
  if (!idName && !nextName) return;
  forSelectedCells(wp, "Cell Tag", [&](EdCellEndBead* c) -> EdCellEndBead* {
    // The ids are compared as pointers, which works because WpTagName supplies the names for both
    // sides.
    if ((!idName || c->entryId == idName) && (!nextName || c->nextId == nextName)) return nullptr;
    auto* copy = static_cast<EdCellEndBead*>(edCopyBead(wp, c));
    if (idName) copy->entryId = idName;
    if (nextName) copy->nextId = nextName;
    return copy;
  });
}

void WpSetCellId(WPX* wp, const char* id) { WpSetCellIdPair(wp, id, nullptr); }
void WpSetCellNextId(WPX* wp, const char* nextId) { WpSetCellIdPair(wp, nullptr, nextId); }

namespace {

// The member pointer picks which macro name is set. Unlike the ids, a null name is stored here
// like any other value and takes the macro off the cell.
void setCellMacro(WPX* wp, const char* label, const char* EdCellEndBead::*field, const char* name) {
  const char* interned = WpTagName(wp, name);
  forSelectedCells(wp, label, [&](EdCellEndBead* c) -> EdCellEndBead* {
    if (c->*field == interned) return nullptr;
    auto* copy = static_cast<EdCellEndBead*>(edCopyBead(wp, c));
    copy->*field = interned;
    return copy;
  });
}

}  // namespace

void WpSetCellDblClickMacro(WPX* wp, const char* name) {
  setCellMacro(wp, "Cell Dbl-Click Macro", &EdCellEndBead::doubleClickMacro, name);
}
void WpSetCellEntryMacro(WPX* wp, const char* name) {
  setCellMacro(wp, "Cell Entry Macro", &EdCellEndBead::enterMacro, name);
}
void WpSetCellExitMacro(WPX* wp, const char* name) {
  setCellMacro(wp, "Cell Exit Macro", &EdCellEndBead::exitMacro, name);
}

namespace {

// Replaces the text of an entry area's content range (tagging the selection under
// `tag` meanwhile): the range's common local attributes, or the fallback ones when
// it is empty, go to the new text, converted to the area's letter case in form
// mode. The index of the new TEXT bead, or 0.
int replaceAreaText(WPX* wp, const char* tag, WpRange content, int letterCase, const WpTextGroup& fallback,
                    const char* text) {
  std::string s = text ? text : "";
  int savedColumns = wp->selColumns;
  bool savedForm = wp->formMode;
  // The work below moves the selection about, so it is tagged now and put back at the end, along
  // with the column count and form mode.
  WpTagCurrentSelection(wp, tag);
  if (savedForm) {
    // Form mode is off during the deletion and insertion. The case conversion depends on the saved
    // value: 1 gives lower case, 2 upper case, and other values leave the text alone.
    wp->formMode = false;
    for (char& c : s)
      if (letterCase == 1) c = char(Atolower((unsigned char)c));
      else if (letterCase == 2) c = char(Atoupper((unsigned char)c));
  }
  WpTextGroup attrs = fallback;
  // With the column count at 0 the deletion works on the plain run from selStart to selEnd, not on
  // a column selection.
  wp->selColumns = 0;
  if (WpLocLessThanLoc(wp, content.start, content.end)) {
    uint32_t flags = 0;
    attrs = {};
    // The attributes must be read before the deletion takes away the text they come from.
    WpGetLocalTextAttrs(wp, content, &attrs.v, &flags);
    attrs.textMask = uint16_t(flags);
    wp->selStart = content.start;
    wp->selEnd = content.end;
    WpDelete(wp);
  } else {
    wp->selStart = wp->selEnd = content.start;
  }
  int result = 0;
  if (!s.empty()) {
    EdTextBead* t = EDBeadAllocMbText(wp, s.c_str());
    auto* own = reinterpret_cast<WpTextRec*>(EdCopyPooledAttrsReally(wp, &t->attrs->h));
    EdFreePooledAttrs(wp, &t->attrs->h);
    own->text = attrs;
    t->attrs = own;
    // The selection start is used rather than content.start, since it is the place current after
    // the deletion.
    WpLoc at = wp->selStart;
    edSplitBead(wp, &at);
    // As in WpInsertRows, the split may leave the location at the end of the first part, and the
    // new bead then goes one further.
    result = at.offset == 0 ? at.bead : at.bead + 1;
    edInsertBead(wp, result, t);
  }
  WpRestoreTaggedSelection(wp, tag);
  wp->selColumns = savedColumns;
  wp->formMode = savedForm;
  return result;
}

}  // namespace

int WpInsertTextInCell(WPX* wp, int cellBead, const char* text) {
  if (cellBead < 1 || !WpBeadInCell(wp, cellBead)) return 0;
  int first, cellEnd;
  WpFindBeadsOfCell(wp, cellBead, &first, &cellEnd);
  // The last paragraph mark stays outside the range, so the cell keeps its closing paragraph.
  // Marks before it are content and go with the old text, which leaves a single paragraph.
  int para = EdTrySearchBackForBeadType(wp, cellEnd, ED_PARAGRAPH, first);
  WpRange content{{first, 0}, {first, 0}};
  // If the mark is the cell's first bead, the cell is empty and the range stays empty, so the
  // mark's own text attributes are used for the new text.
  if (para > first) content.end = endOf(wp, para - 1);
  WpTextGroup fallback{};
  if (para) fallback = WpBead<EdParagraphBead>(wp, para)->attrs->text;
  int letterCase = (WpBead<EdCellEndBead>(wp, cellEnd)->cellFlags & ED_CELL_CASE_MASK) >> ED_CELL_CASE_SHIFT;
  return replaceAreaText(wp, "$$InsTextInCell$$", content, letterCase, fallback, text);
}

int WpInsertTextInEntryField(WPX* wp, int fieldStart, const char* text) {
  constexpr int kEntryField = 26;
  // Anything but the start bead of an entry field gives 0, and so does an index out of range.
  if (fieldStart < 1 || fieldStart >= wp->numBeads || WpClassOf(wp, fieldStart) != ED_FIELD_START ||
      WpBead<EdFieldStartBead>(wp, fieldStart)->fieldType != kEntryField)
    return 0;
  int split = WpGetFieldSplit(wp, fieldStart), end = WpGetFieldEnd(wp, fieldStart);
  if (!split || !end) return 0;
  WpRange content{{split + 1, 0}, {split + 1, 0}};
  // The value lies between the split and the end bead: with the split at 20 and the end at 24 it
  // is beads 21 to 23. When the two are neighbours, the range stays empty just behind the split.
  if (end > split + 1) content.end = endOf(wp, end - 1);
  WpTextGroup fallback{};
  uint32_t mask = 0;
  // Typing attributes resolve at a bead that has text attributes: the field's
  // paragraph mark (a location at the split or end bead would give none).
  int para = WpFindParaBeadOfPara(wp, fieldStart);
  WpFieldTypingAttributes(wp, {para ? para : fieldStart, 0}, &fallback.v, &mask);
  fallback.textMask = uint16_t(mask);
  // The letter case is held in bits 3 and 4: flags of 0x10 give 2, upper case.
  int letterCase = (WpBead<EdFieldStartBead>(wp, fieldStart)->entryFlags >> 3) & 3;
  return replaceAreaText(wp, "$$InsTextInEntryField$$", content, letterCase, fallback, text);
}
