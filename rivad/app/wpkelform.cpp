// The table, cell and form built-ins. Bead indices and ranges that come from a
// macro are checked against the bead array before any table walk reads them.
#include "wpkelform.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "wpapp.h"
#include "wpbead.h"
#include "wpcall.h"
#include "wpkelcell.h"
#include "kvtaskmem.h"
#include "wpmarks.h"
#include "wpmaterial.h"
#include "wpnotice.h"
#include "wpselect.h"
#include "wptable.h"
#include "wpundo.h"
#include "wpvars.h"
#include "xlt.h"

namespace {

KelData truth(bool v) { return KvMakeIntData(v ? -1 : 0); }
// A null argument counts as false and is tested before the conversion, so a macro may leave a flag
// out.
bool flag(KelData v) { return !KvIsNullWord(v) && KvBoolFromDataPtr(v) != 0; }
// A null argument becomes an empty string; std::string must not be built from a null pointer.
std::string text(KelData v) { return KvIsNullWord(v) ? std::string() : std::string(KvStrPtrFromDataPtr(v)); }
void clearEol(WPX* wp) { wp->eolRequest = wp->eolShown = 0; }

const char* nameOf(int code) {
  const WpKelName* n = WpKelNameOf(code);
  return n ? n->name : nullptr;
}

// A bead index of the macro: past the last bead it is the built-in's error 19486.
int beadArg(WPX* wp, int code, KelData v) {
  // With 40 beads, 39 passes and 40 is refused. Zero and negative values pass here; tableBeadArg
  // refuses those as well.
  const int bead = KvIntFromDataPtr(v);
  if (bead > wp->numBeads - 1) WpKelAbort(19486, nameOf(code), nullptr);
  return bead;
}

// A bead that a table walk starts from: one of the document's.
int tableBeadArg(WPX* wp, int code, KelData v) {
  const int bead = beadArg(wp, code, v);
  if (bead < 1) WpKelAbort(19486, nameOf(code), nullptr);
  return bead;
}

// A range of the macro, both ends on beads of the document and in order.
WpRange rangeArg(WPX* wp, int code, KelData v) {
  // The range starts as zeros, so one left unfilled is refused for its bead 0. Equal ends pass as
  // an empty range, while {5, 3} to {5, 2} is refused as out of order.
  WpRange r{};
  WpRangeFromKel(wp, v, &r);
  const auto bad = [&](const WpLoc& l) { return l.bead < 1 || l.bead > wp->numBeads - 1 || l.offset < 0; };
  if (bad(r.start) || bad(r.end) || r.end.bead < r.start.bead ||
      (r.end.bead == r.start.bead && r.end.offset < r.start.offset))
    WpKelAbort(19486, nameOf(code), nullptr);
  return r;
}

// The end location of a bead: its length for a text bead, else 1.
WpLoc endOf(WPX* wp, int bead) {
  if (WpClassOf(wp, bead) == ED_TEXT) return {bead, int(std::strlen(EdBeadText(WpBead<EdTextBead>(wp, bead))))};
  return {bead, 1};
}

// A whole cell selected stands where it is; a cursor put beside the table is
// moved to where a cursor can stand.
void legalizeMoved(WPX* wp, int moved) {
  if (moved && wp->selColumns == 0) WpLegalizeCursor(wp);
}

KelData nextCell(WPX* wp, int, const KelData* a) {
  clearEol(wp);
  // The move comes first, because legalizeMoved depends on both its result and the selection it
  // leaves.
  const int moved = WpSelectNextCell(wp, flag(a[0]));
  legalizeMoved(wp, moved);
  return truth(moved);
}

KelData prevCell(WPX* wp, int, const KelData* a) {
  clearEol(wp);
  const int moved = WpSelectPrevCell(wp, flag(a[0]));
  legalizeMoved(wp, moved);
  return truth(moved);
}

// A run of cells that starts in a cell and stays in its row.
void checkCellRun(WPX* wp, int code, int bead, int count) {
  // The cell test comes first, so the row is measured only for a bead that is in a cell. In a row
  // of 5 cells, a bead whose column number is 3 allows a count of 1 or 2; 3 would run past the
  // row's end.
  if (!WpBeadInCell(wp, bead) || count < 1 || count > WpNumCellsInRow(wp, bead) - WpColNumOfBead(wp, bead))
    WpKelAbort(4135, nameOf(code), XLT("Passed bead not in table"));
}

KelData swapCells(WPX* wp, int code, const KelData* a) {
  clearEol(wp);
  // The arguments are two pairs of first bead and cell count. Both runs are checked before the
  // swap, so a refusal leaves the table as it was.
  const int first = tableBeadArg(wp, code, a[0]), second = tableBeadArg(wp, code, a[2]);
  const int na = KvIntFromDataPtr(a[1]), nb = KvIntFromDataPtr(a[3]);
  checkCellRun(wp, code, first, na);
  checkCellRun(wp, code, second, nb);
  WpSwapCells(wp, first, na, second, nb);
  return KV_NULL;
}

KelData shiftCells(WPX* wp, int code, const KelData* a) {
  clearEol(wp);
  const int first = tableBeadArg(wp, code, a[0]), target = tableBeadArg(wp, code, a[2]);
  const int n = KvIntFromDataPtr(a[1]);
  checkCellRun(wp, code, first, n);
  // The target is a single cell, so it is checked as a run of one.
  checkCellRun(wp, code, target, 1);
  WpShiftCells(wp, first, n, target, KvIntFromDataPtr(a[3]) != 0);
  return KV_NULL;
}

KelData putRangeInRow(WPX* wp, int code, const KelData* a) {
  const WpRange range = rangeArg(wp, code, a[0]);
  for (int i = range.start.bead; i <= range.end.bead; ++i)
    if (WpClassOf(wp, i) == ED_ROW_START || WpClassOf(wp, i) == ED_CELL_END || WpBeadInCell(wp, i))
      WpKelAbort(4135, nameOf(code), XLT("Range already in table"));
  // A cell holds whole fields only, and only what a cell may hold.
  int depth = 0;
  // depth counts the open fields. Start, text, end gives 1, 1, 0 and passes; an end without its
  // start gives -1 and stops the loop, and a split outside any field is forced to the same -1. A
  // field left open ends above 0, so the one test for non-zero catches every case.
  for (int i = range.start.bead; i <= range.end.bead && depth >= 0; ++i) {
    const int cls = WpClassOf(wp, i);
    if (cls == ED_FIELD_START) ++depth;
    else if (cls == ED_FIELD_END) --depth;
    else if (cls == ED_FIELD_SPLIT && depth == 0) depth = -1;
  }
  if (depth != 0) WpKelAbort(4135, nameOf(code), XLT("Cell must contain complete fields"));
  // The reason is a task allocation that the caller frees. It is copied first, so the abort's
  // message does not point into freed memory.
  if (char* reason = WpInsertIntoTableErrorString(wp, range)) {
    const std::string why = reason;
    TaskFree(wp->task, reason);
    WpKelAbort(4135, nameOf(code), why.c_str());
  }
  const std::string separator = text(a[1]);
  // Only the first byte of the separator counts, and an empty or null one becomes '\0'.
  const char sep = separator.empty() ? '\0' : char(uint8_t(separator[0]));
  const int width = KvIsNullWord(a[2]) ? 0 : KvIntFromDataPtr(a[2]);
  WpUndoStart(wp, XLT("Make Row"));
  const int row = WpMakeRow(wp, range, sep, width);
  WpUndoEnd(wp, XLT("Make Row"));
  return KvMakeIntData(row);
}

// Answers [found, range]. When nothing was found, first and last are not used and the range is all
// zeros; otherwise it runs from offset 0 of the first bead to the end of the last.
KelData foundRange(WPX* wp, bool found, int first, int last) {
  KelData r = KvMakeArray(2);
  r = KvWriteArray(r, 0, truth(found));
  const WpRange range = found ? WpRange{{first, 0}, endOf(wp, last)} : WpRange{};
  return KvWriteArray(r, 1, WpKelRangeArray(wp, range));
}

KelData rangeOfColumn(WPX* wp, int code, const KelData* a) {
  const int bead = beadArg(wp, code, a[0]);
  int first = 0, last = 0;
  // A bead outside any cell is an ordinary answer of "not found", not an error, and the column is
  // looked up only when there is one.
  const bool in = WpBeadInCell(wp, bead);
  if (in) WpFindBeadsOfCol(wp, bead, &first, &last);
  return foundRange(wp, in, first, last);
}

KelData rangeOfTable(WPX* wp, int code, const KelData* a) {
  const int bead = beadArg(wp, code, a[0]);
  int first = 0, last = 0;
  const bool in = WpBeadInRow(wp, bead);
  if (in) WpFindBeadsOfTable(wp, bead, &first, &last);
  return foundRange(wp, in, first, last);
}

KelData nextSelection(WPX* wp, int, const KelData* a) {
  // The two states are the iterator's position. They are updated in place and returned as elements
  // 2 and 3, so a macro can pass them in again to go on.
  int state1 = KvIntFromDataPtr(a[1]), state2 = KvIntFromDataPtr(a[2]);
  // A state of the macro names a bead the iterators walk on from.
  if (state1 < 0 || state1 > wp->numBeads - 1) state1 = wp->numBeads - 1;
  WpRange range{};
  // A non-zero first argument steps through selections, zero through selected cells.
  const int found = KvIntFromDataPtr(a[0]) ? WpGetNextSelection(wp, &state1, &state2, &range)
                                           : WpGetNextSelectedCell(wp, &state1, &state2, &range);
  KelData r = KvMakeArray(4);
  r = KvWriteArray(r, 0, truth(found));
  r = KvWriteArray(r, 1, WpKelRangeArray(wp, range));
  r = KvWriteArray(r, 2, KvMakeIntData(state1));
  return KvWriteArray(r, 3, KvMakeIntData(state2));
}

KelData tableInsertError(WPX* wp, int code, const KelData* a) {
  // A null range means the current selection, taken as it stands; only a range from the macro goes
  // through rangeArg.
  const WpRange range = KvIsNullWord(a[0]) ? WpRange{wp->selStart, wp->selEnd} : rangeArg(wp, code, a[0]);
  char* reason = WpInsertIntoTableErrorString(wp, range);
  // An empty string tells the macro that the range can go into a table. The value is made before
  // the reason is freed, since it is built from that text.
  KelData r = KvMakeStrData(-1, reason ? reason : "");
  if (reason) TaskFree(wp->task, reason);
  return r;
}

KelData lockCells(WPX* wp, int, const KelData* a) {
  clearEol(wp);
  WpLockCells(wp, flag(a[0]));
  return KV_NULL;
}

KelData cellId(WPX* wp, int, const KelData* a) {
  // As in the other cell setters below, a null argument reaches the call as an empty string.
  WpSetCellId(wp, text(a[0]).c_str());
  return KV_NULL;
}

KelData cellNextId(WPX* wp, int, const KelData* a) {
  WpSetCellNextId(wp, text(a[0]).c_str());
  return KV_NULL;
}

KelData cellDblClickMacro(WPX* wp, int, const KelData* a) {
  WpSetCellDblClickMacro(wp, text(a[0]).c_str());
  return KV_NULL;
}

KelData cellEntryMacro(WPX* wp, int, const KelData* a) {
  WpSetCellEntryMacro(wp, text(a[0]).c_str());
  return KV_NULL;
}

KelData cellExitMacro(WPX* wp, int, const KelData* a) {
  WpSetCellExitMacro(wp, text(a[0]).c_str());
  return KV_NULL;
}

KelData cellAttrs(WPX* wp, int, const KelData* a) {
  return WpKelGetCellAttrs(wp, flag(a[0]), flag(a[1]), flag(a[2]));
}

KelData setCellAttrs(WPX* wp, int, const KelData* a) {
  // The fourth flag chooses the target, entry fields or cells; the other three arguments mean the
  // same to both calls' parameter lists.
  if (flag(a[3])) WpKelSetEntryFieldAttrs(wp, a[0], flag(a[1]), flag(a[2]));
  else WpKelSetCellAttrs(wp, a[0], flag(a[1]), flag(a[2]));
  return KV_NULL;
}

KelData formInfo(WPX* wp, int, const KelData* a) { return WpKelGetFormInfo(wp, flag(a[0])); }

KelData setFormMode(WPX* wp, int, const KelData* a) {
  clearEol(wp);
  const bool on = flag(a[0]);
  // The mode is set before the cursor is legalized, so that step already runs with the new mode in
  // place.
  wp->formMode = on;
  if (!on) {
    // Leaving form mode drops the mark of the previously selected cell, so it does not stay among
    // the document's named marks.
    WpDeleteNamedMark(wp, "$$PrevSelectedCell$$");
  } else {
    WpSetStatusLine(wp, "");
    WpLegalizeCursor(wp);
  }
  KelData v = truth(on);
  // The mode is kept twice, in wp->formMode, which formMode answers from, and in this document
  // variable as -1 or 0. A change to one must be made to the other. The value is made here and
  // freed here after the call.
  WpSetDocVar(wp, "DocIsForm@", v);
  KvFreeData(v);
  return KV_NULL;
}

KelData formMode(WPX* wp, int, const KelData*) { return truth(wp->formMode); }

struct Row {
  int code;
  WpKelHandler fn;
};
// The rows must stay in ascending order of code for the binary search in WpKelFormHandler, so a
// new built-in goes in its numeric place and not at the end.
const Row kRows[] = {
    {2273, swapCells},         {2274, shiftCells},      {2275, nextCell},        {2276, prevCell},
    {2396, putRangeInRow},     {2416, rangeOfColumn},   {2417, rangeOfTable},    {2448, tableInsertError},
    {2449, nextSelection},     {2481, formMode},        {2482, setFormMode},     {2483, lockCells},
    {2484, cellId},            {2485, cellDblClickMacro}, {2486, cellEntryMacro}, {2487, cellExitMacro},
    {2491, cellNextId},        {2492, cellAttrs},       {2493, setCellAttrs},    {2494, formInfo},
};

}  // namespace

WpKelHandler WpKelFormHandler(int code) {
  // The row found may belong to a higher code: 2488 stops at 2491, fails the comparison and gives
  // null. The end test comes first, since a code above 2494 has no row to read.
  const Row* r = std::lower_bound(std::begin(kRows), std::end(kRows), code,
                                  [](const Row& row, int c) { return row.code < c; });
  return r != std::end(kRows) && r->code == code ? r->fn : nullptr;
}
