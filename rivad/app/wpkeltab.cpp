// The table built-ins. A bead argument past the last bead is the macro's error
// 19486; a bead that is not where the code needs it (a row, a cell) is 4135 with the
// code's name. Material from the macro and locations for new rows, cells and tables
// are checked before anything is inserted, so that a bad value is the macro's error
// and never a broken table.
#include "wpkeltab.h"

#include <algorithm>
#include <string>
#include <vector>

#include "wpapp.h"
#include "wpbead.h"
#include "wpcall.h"
#include "wpinsert.h"
#include "wpkelbeads.h"
#include "wpnav.h"
#include "wptable.h"
#include "wptop.h"
#include "wpundo.h"
#include "xlt.h"

namespace {

constexpr int kEntryField = 26;
// More cells than a document can show in any layout: a table past it would only
// exhaust memory.
constexpr long kMostTableCells = 1000000;

KelData truth(bool v) { return KvMakeIntData(v ? -1 : 0); }
void clearEol(WPX* wp) { wp->eolRequest = wp->eolShown = 0; }

// a1 as a bead index; past the last bead the macro's error with the name.
int beadArg(WPX* wp, KelData a1, const char* name) {
  const int b = KvIntFromDataPtr(a1);
  if (b > wp->numBeads - 1) WpKelAbort(19486, name, nullptr);
  return b;
}

[[noreturn]] void notInTable(const char* detail, const char* text = "Passed bead not in table") {
  WpKelAbort(4135, detail, XLT(text));
}

bool inTable(WPX* wp, int b) { return WpBeadInRow(wp, b); }

KelData rangeOf(WPX* wp, int first, int last) {
  return WpKelRangeArray(wp, {{first, 0}, {last, edBeadEnd(wp, last)}});
}

KelData flagged(bool found, KelData range) {
  KelData r = KvMakeArray(2);
  r = KvWriteArray(r, 0, truth(found));
  return KvWriteArray(r, 1, range);
}

KelData emptyRange(WPX* wp) { return WpKelRangeArray(wp, {{0, 0}, {0, 0}}); }

KelData isInTable(WPX* wp, int, const KelData* a) {
  return truth(inTable(wp, beadArg(wp, a[0], "WP_IS_BEAD_IN_TABLE@")));
}

KelData isInCell(WPX* wp, int, const KelData* a) {
  return truth(WpBeadInCell(wp, beadArg(wp, a[0], "WP_IS_BEAD_IN_CELL@")));
}

// [in it, its range] of the row or the cell that holds the bead.
KelData rangeHolding(WPX* wp, KelData a1, const char* name, bool (*in)(WPX*, int),
                     void (*find)(WPX*, int, int*, int*)) {
  const int b = beadArg(wp, a1, name);
  if (!in(wp, b)) return flagged(false, emptyRange(wp));
  int first, last;
  find(wp, b, &first, &last);
  return flagged(true, rangeOf(wp, first, last));
}

KelData rangeOfRow(WPX* wp, int, const KelData* a) {
  return rangeHolding(wp, a[0], "WP_GET_RANGE_OF_ROW@", WpBeadInRow, WpFindBeadsOfRow);
}

KelData rangeOfCell(WPX* wp, int, const KelData* a) {
  return rangeHolding(wp, a[0], "WP_GET_RANGE_OF_CELL@", WpBeadInCell, WpFindBeadsOfCell);
}

KelData nthCell(WPX* wp, int, const KelData* a) {
  const char* name = "WP_FIND_NTH_CELL@";
  const int b = beadArg(wp, a[0], name);
  if (!inTable(wp, b)) notInTable(name);
  int first, last;
  WpFindNthCellBeads(wp, WpRowOfBead(wp, b), KvIntFromDataPtr(a[1]), &first, &last);
  return rangeOf(wp, first, last);
}

KelData beadOfCell(WPX* wp, int, const KelData* a) {
  return KvMakeIntData(WpCellOfBead(wp, beadArg(wp, a[0], "WP_FIND_BEAD_OF_CELL@")));
}

KelData colNum(WPX* wp, int, const KelData* a) {
  const char* name = "WP_COL_NUM@";
  const int b = beadArg(wp, a[0], name);
  if (!WpBeadInCell(wp, b)) notInTable(name, "Passed bead not in cell");
  return KvMakeIntData(WpColNumOfBead(wp, b));
}

KelData rowNum(WPX* wp, int, const KelData* a) {
  const char* name = "WP_ROW_NUM@";
  const int b = beadArg(wp, a[0], name);
  if (!inTable(wp, b)) notInTable(name);
  return KvMakeIntData(WpRowNumOfBead(wp, b));
}

KelData cellsInRow(WPX* wp, int, const KelData* a) {
  const char* name = "WP_NUM_CELLS_IN_ROW@";
  const int b = beadArg(wp, a[0], name);
  if (!inTable(wp, b)) notInTable(name);
  return KvMakeIntData(WpNumCellsInRow(wp, b));
}

int skipMarkers(WPX* wp, int b, bool forward) {
  while (b > 0 && b < wp->numBeads && WpClassOf(wp, b) == ED_MARKER)
    b = forward ? WpNextVisibleBead(wp, b) : WpPrevVisibleBead(wp, b);
  return b > 0 && b < wp->numBeads ? b : 0;
}

// The next row is the one that follows the row's last cell, markers between them
// passed over; the previous one is the row whose last cell comes right before.
KelData nextRow(WPX* wp, int, const KelData* a) {
  const char* name = "WP_GET_NEXT_ROW@";
  const int b = beadArg(wp, a[0], name);
  if (!inTable(wp, b)) notInTable(name);
  int first, last;
  WpFindBeadsOfRow(wp, b, &first, &last);
  const int next = last ? skipMarkers(wp, WpNextVisibleBead(wp, last), true) : 0;
  return KvMakeIntData(next && WpClassOf(wp, next) == ED_ROW_START ? next : 0);
}

KelData prevRow(WPX* wp, int, const KelData* a) {
  const char* name = "WP_GET_PREV_ROW@";
  const int b = beadArg(wp, a[0], name);
  if (!inTable(wp, b)) notInTable(name);
  int first, last;
  WpFindBeadsOfRow(wp, b, &first, &last);
  const int prev = first ? skipMarkers(wp, WpPrevVisibleBead(wp, first), false) : 0;
  if (!prev || !WpBeadInCell(wp, prev)) return KvMakeIntData(0);
  WpFindBeadsOfRow(wp, prev, &first, &last);
  return KvMakeIntData(first);
}

// 2204: the text of the cell holding the bead, or of the entry field it starts.
KelData textInCell(WPX* wp, int, const KelData* a) {
  const char* name = "WP_PUT_TEXT_IN_CELL@";
  const int b = beadArg(wp, a[0], name);
  clearEol(wp);
  const std::string text = KvStrPtrFromDataPtr(a[1]);
  int result;
  if (WpBeadInCell(wp, b)) {
    WpUndoStart(wp, XLT("Insert Text In Cell"));
    result = WpInsertTextInCell(wp, b, text.c_str());
    WpUndoEnd(wp, XLT("Insert Text In Cell"));
  } else if (b >= 1 && WpClassOf(wp, b) == ED_FIELD_START &&
             WpBead<EdFieldStartBead>(wp, b)->fieldType == kEntryField) {
    WpUndoStart(wp, XLT("Insert Text In Entry Field"));
    result = WpInsertTextInEntryField(wp, b, text.c_str());
    WpUndoEnd(wp, XLT("Insert Text In Entry Field"));
  } else {
    notInTable(name, "Passed bead is not in a cell or entry field");
  }
  return KvMakeIntData(result);
}

// The row edits: each in its own undo step; the cursor is made legal again where
// the beads under it may have gone.
int rowBead(WPX* wp, KelData a1, const char* name, const char* tableDetail, bool cell) {
  const int b = beadArg(wp, a1, name);
  clearEol(wp);
  if (cell ? !WpBeadInCell(wp, b) : !WpBeadInRow(wp, b)) notInTable(tableDetail);
  return b;
}

KelData deleteRow(WPX* wp, int, const KelData* a) {
  const int b = rowBead(wp, a[0], "WP_DELETE_ROW@", "WP_DELETE_ROW@", false);
  WpUndoStart(wp, XLT("Delete Row"));
  WpDeleteRow(wp, b);
  WpUndoEnd(wp, XLT("Delete Row"));
  WpLegalizeCursor(wp);
  return KV_NULL;
}

KelData deleteCells(WPX* wp, int, const KelData* a) {
  const int b = rowBead(wp, a[0], "WP_DELETE_CELLS@", "WP_DELETE_CELL(S)@", true);
  const int n = KvIntFromDataPtr(a[1]);
  WpUndoStart(wp, XLT("Delete Cells"));
  WpDeleteCells(wp, b, n);
  WpUndoEnd(wp, XLT("Delete Cells"));
  WpLegalizeCursor(wp);
  return KV_NULL;
}

KelData splitRow(WPX* wp, int, const KelData* a) {
  int b = rowBead(wp, a[0], "WP_SPLIT_ROW@", "WP_SPLIT_ROW@", false);
  // A row's start stands before its first cell: the split is made at that cell.
  if (WpClassOf(wp, b) == ED_ROW_START) b += 1;
  const bool before = KvIntFromDataPtr(a[1]) != 0;
  WpUndoStart(wp, XLT("Split Row"));
  WpSplitRow(wp, b, nullptr, before);
  WpUndoEnd(wp, XLT("Split Row"));
  WpLegalizeCursor(wp);
  return KV_NULL;
}

KelData removeRow(WPX* wp, int, const KelData* a) {
  const int b = rowBead(wp, a[0], "WP_REMOVE_ROW@", "WP_REMOVE_ROW@", false);
  const std::string separator = KvStrPtrFromDataPtr(a[1]);
  WpUndoStart(wp, XLT("Remove Row"));
  WpRemoveRow(wp, b, separator.c_str());
  WpUndoEnd(wp, XLT("Remove Row"));
  WpLegalizeCursor(wp);
  return KV_NULL;
}

KelData mergeRow(WPX* wp, int, const KelData* a) {
  const int b = rowBead(wp, a[0], "WP_MERGE_ROW@", "WP_MERGE_ROW@", false);
  WpUndoStart(wp, XLT("Merge Rows"));
  WpMergeRow(wp, b);
  WpUndoEnd(wp, XLT("Merge Rows"));
  return KV_NULL;
}

// A location where new structure may go: a bead of a flow (the main flow, a
// footnote, header or footer body) before its end, at an offset inside the bead.
void checkInsertLocation(WPX* wp, WpLoc loc, const char* detail) {
  WpRange flow{};
  const bool sound = loc.bead >= 1 && loc.bead < wp->numBeads && loc.offset >= 0 &&
                     loc.offset <= edBeadEnd(wp, loc.bead) && WpFlowLimits(wp, loc.bead, &flow) &&
                     loc.bead > flow.start.bead && loc.bead < flow.end.bead;
  if (!sound) WpKelAbort(19486, detail, nullptr);
}

bool opensOrClosesStructure(int cls) {
  switch (cls) {
    case ED_TEXT: case ED_PARAGRAPH: case ED_BITMAP: case ED_OBJECT: case ED_COLUMN_BREAK:
    case ED_PAGE_BREAK: case ED_MARKER: case ED_ERROR: case ED_CELL_END: case ED_ROW_START:
    case ED_EQUATION: case ED_GRAPHICS:
      return false;
    default:
      return true;
  }
}

// The beads of the macro's array, or an empty list when one of them would not make
// whole rows (rows) or whole cells: every element a bead, rows starting with a
// ROW_START and each holding a cell, the material ending with a CELL_END, no bead
// that opens or closes a flow, field, style or section, and no ROW_START among cells.
std::vector<EdBead*> tableMaterial(WPX* wp, KelData list, bool rows) {
  std::vector<EdBead*> beads;
  const int n = KvIsArray(list) ? KvArraySize(list) : 0;
  bool sound = n > 0;
  for (int i = 0; i < n && sound; ++i) {
    EdBead* b = WpBeadFromKel(wp, KvArrayElement(list, i));
    if (!b) {
      sound = false;
      break;
    }
    beads.push_back(b);
    sound = !opensOrClosesStructure(b->beadClass) && (rows || b->beadClass != ED_ROW_START);
  }
  if (sound) {
    sound = beads.back()->beadClass == ED_CELL_END && (!rows || beads.front()->beadClass == ED_ROW_START);
    for (size_t i = 1; sound && i < beads.size(); ++i)
      if (beads[i]->beadClass == ED_ROW_START) sound = beads[i - 1]->beadClass == ED_CELL_END;
  }
  if (!sound) {
    for (EdBead* b : beads) EdFreeBead(wp, b);
    beads.clear();
  }
  return beads;
}

// 2211 and 2212: rows in front of or after the location, cells before or after the
// cell at it.
KelData insertRowsOrCells(WPX* wp, int code, const KelData* a) {
  const char* detail = "WP_INSERT_ROWS@";
  const bool rows = code == 2211;
  clearEol(wp);
  WpLoc loc{};
  WpLocationFromKel(wp, a[0], &loc);
  bool before = KvBoolFromDataPtr(a[2]) != 0;
  if (!KvIsArray(a[1]) || KvArraySize(a[1]) == 0) return KV_NULL;
  checkInsertLocation(wp, loc, detail);
  if (rows && WpBeadInCell(wp, loc.bead)) WpKelAbort(4135, detail, XLT("Cannot insert rows into a cell"));
  if (!rows && !WpBeadInRow(wp, loc.bead)) WpKelAbort(4135, detail, XLT("Passed location not in table"));
  // In front of a row's first cell is right after its start.
  if (!rows && WpClassOf(wp, loc.bead) == ED_ROW_START) before = false;
  std::vector<EdBead*> beads = tableMaterial(wp, a[1], rows);
  if (beads.empty())
    WpKelAbort(4135, detail, XLT(rows ? "Passed beads are not table rows" : "Passed beads are not table cells"));
  const int count = int(beads.size());
  beads.push_back(nullptr);
  WpRange range{};
  const char* label = rows ? "Insert Rows" : "Insert Cells";
  WpUndoStart(wp, XLT(label));
  if (rows) WpInsertRows(wp, loc, beads.data(), count, 0, before, &range);
  else WpInsertCells(wp, loc, beads.data(), count, 0, before, &range);
  WpUndoEnd(wp, XLT(label));
  return WpKelRangeArray(wp, range);
}

// 2213: rows, columns, cell width, the row height's mode and value, and the four
// cell margins.
KelData insertTable(WPX* wp, int, const KelData* a) {
  const char* detail = "WP_INSERT_TABLE@";
  clearEol(wp);
  int s[9];
  for (int i = 0; i < 9; ++i) s[i] = KvIntFromArray(a[0], i);
  WpLoc loc{};
  WpLocationFromKel(wp, a[1], &loc);
  checkInsertLocation(wp, loc, detail);
  if (WpBeadInCell(wp, loc.bead)) WpKelAbort(4135, detail, XLT("Cannot insert a table into a cell"));
  if (s[0] < 1 || s[1] < 1 || long(s[0]) * s[1] > kMostTableCells)
    WpKelAbort(4135, detail, XLT("Passed table settings are not valid"));
  WpUndoStart(wp, XLT("Insert Table"));
  WpInsertTable(wp, s[0], s[1], s[2], s[3], s[4], int16_t(s[5]), int16_t(s[6]), int16_t(s[7]), int16_t(s[8]), &loc);
  WpUndoEnd(wp, XLT("Insert Table"));
  return WpKelLocationArray(wp, loc);
}

struct Row {
  int code;
  WpKelHandler fn;
};
const Row kRows[] = {
    {2193, isInTable},  {2194, isInCell},    {2195, rangeOfRow},  {2196, rangeOfCell},
    {2197, nthCell},    {2198, beadOfCell},  {2199, colNum},      {2200, rowNum},
    {2201, cellsInRow}, {2202, nextRow},     {2203, prevRow},     {2204, textInCell},
    {2206, deleteRow},  {2207, deleteCells}, {2208, splitRow},    {2209, removeRow},
    {2210, mergeRow},   {2211, insertRowsOrCells}, {2212, insertRowsOrCells}, {2213, insertTable},
};

}  // namespace

WpKelHandler WpKelTableHandler(int code) {
  const Row* r = std::lower_bound(std::begin(kRows), std::end(kRows), code,
                                  [](const Row& row, int c) { return row.code < c; });
  return r != std::end(kRows) && r->code == code ? r->fn : nullptr;
}
