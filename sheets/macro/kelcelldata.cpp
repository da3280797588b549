// Cell data built-ins. They fail through SSKelAbort, which does not return: nothing
// owning lives across a check, and the temporary state they set (the store-callback
// and protection-override flags) is put back before any raise.
#include "kelcelldata.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "arrayform.h"
#include "attrpool.h"
#include "uisvc.h"
#include "calcarray.h"
#include "cellput.h"
#include "copypaste.h"
#include "entrysvc.h"
#include "evaluate.h"
#include "fill.h"
#include "kelcall.h"
#include "kelcells.h"
#include "kelrange.h"
#include "kvdump.h"
#include "kvmsgcat.h"
#include "kvtasks.h"
#include "movefix.h"
#include "names.h"
#include "rangegrid.h"
#include "recalc.h"
#include "refparse.h"
#include "rowheight.h"
#include "shared.h"
#include "sheetstore.h"
#include "sshost.h"
#include "ssfind.h"
#include "ssloop.h"
#include "ssscroll.h"
#include "ssutil.h"
#include "timetext.h"
#include "undo.h"
#include "whatif.h"
#include "whatiftable.h"
#include "xlt.h"
#include "marks.h"

namespace {

// The sheet index that mode 3 of SSKelPutData reads and writes. It lies above 255, the last sheet
// a single-cell target of SSKelPutRange can grow to.
constexpr int kRealTimeSheet = 257;

// An optional argument counts as given only when the list is an array and the element is not null;
// SSKelFillRange tells a missing stop from a stop of 0 this way.
bool present(KelData array, int i) { return KvIsArray(array) && KvArrayElement(array, i) != KV_NULL; }

// A value that is neither null, a number, a binary value nor a string matches no branch, so the
// cell keeps what it had.
void storeDatum(SSX* ctx, KelData v, const Coord* at) {
  if (v == KV_NULL) {
    ssPutCellWithCallback(ctx, 2, at, SS_KIND_NA, 0, 0, 0, 0, SSCB_CELL_LOAD);
  } else if (KvIsNumber(v)) {
    ssPutCellWithCallback(ctx, 2, at, SS_KIND_NUMBER, KvFloatFromDataPtr(v), 0, 0, 0, SSCB_CELL_LOAD);
  } else if (KvIsBinary(v)) {
    ssPutCellWithCallback(ctx, 2, at, KvSSIsNa(v) ? SS_KIND_NA : SS_KIND_ERROR, 0, 0, 0, 0, SSCB_CELL_LOAD);
  } else if (KvIsString(v)) {
    // The shared text passes to the cell only when the store succeeds. When it fails no cell holds
    // it, so it is freed here.
    const uint32_t text = mkshared(ctx, KvStrPtrFromDataPtr(v));
    if (!ssPutCellWithCallback(ctx, 2, at, SS_KIND_TEXT, 0, text, 0, 0, SSCB_CELL_LOAD)) strfree(ctx, text);
  }
}

// Recurses one array level at a time, and a plain value ends the descent at any depth. With
// {{1,2},{3}} at row 0, column 0, the 1 goes to row 0 column 0, the 2 to row 0 column 1 and the 3
// to row 1 column 0.
void spread(SSX* ctx, KelData v, const Coord* at, int depth) {
  if (!KvIsArray(v)) {
    storeDatum(ctx, v, at);
    return;
  }
  if (depth >= 2) return;
  for (int i = 0; i < KvArraySize(v); ++i) {
    // Each element starts from a fresh copy of the origin, so i is the whole offset and does not
    // add up over the loop.
    Coord c = *at;
    if (depth == 0) c.row += i;
    else c.col = int16_t(c.col + i);
    // Offsets only grow, so once one element is past the last row or column the rest would be too,
    // and the loop ends.
    if (c.row > 32766 || c.col > 701) break;
    spread(ctx, KvArrayElement(v, i), &c, depth + 1);
  }
}

}  // namespace

// The flag gets its earlier value back, not 0, so a call made while a larger macro entry has it
// set does not switch it off for that entry.
void putKelDatumToCell(SSX* ctx, KelData value, const Coord* cell, int depth) {
  const int saved = ctx->macroPut;
  ctx->macroPut = 1;
  spread(ctx, value, cell, depth);
  ctx->macroPut = saved;
}

// An entry that cannot be used is skipped without an error and the others are still stored.
// Entries that are not an array give a count of 0, and only the redisplay happens.
KelData SSKelPutData(SSX* ctx, KelData modeArg, KelData entries) {
  if (ssLoopState(ctx).stop) return KV_NULL;
  const int mode = KvIntFromDataPtr(modeArg);
  const int n = KvIsArray(entries) ? KvArraySize(entries) : 0;
  for (int i = 0; i < n; ++i) {
    const KelData e = KvArrayElement(entries, i);
    if (!KvIsArray(e)) continue;
    if (mode == 1) {
      const KelData where = KvArrayElement(e, 0);
      Rng r;
      if (!KvIsString(where) || !PrsCell(ctx, KvStrPtrFromDataPtr(where), &r)) continue;
      const Coord at{r.row1, r.col1, r.sheet1};
      putKelDatumToCell(ctx, KvArrayElement(e, 1), &at, 0);
    } else if (mode == 2) {
      const KelData name = KvArrayElement(e, 0);
      if (!KvIsString(name)) continue;
      const uint32_t id = GetNameID(ctx, KvStrPtrFromDataPtr(name));
      Rng r;
      // The name is resolved with the open cell as its base, or with row 0, column 0, sheet 0 when
      // there is no window.
      const Coord base = ctx->curWin ? ctx->curWin->openCell : Coord{0, 0, 0};
      if (!id || !getRngFromNameId(ctx, id, &r, &base)) continue;
      // Only the first cell of the name's range matters, and the offset moves it sideways: a name
      // starting at column 3 with offset 2 is written at column 5. An offset leading off the sheet
      // drops the entry.
      const int col = r.col1 + KvIntFromDataPtr(KvArrayElement(e, 2));
      if (col < 0 || col > 701) continue;
      const Coord at{r.row1, int16_t(col), r.sheet1};
      putKelDatumToCell(ctx, KvArrayElement(e, 1), &at, 0);
    } else if (mode == 3) {
      const int row = KvIntFromDataPtr(KvArrayElement(e, 0));
      // The cell in column 0 decides whether the row is in use: without one there, the whole entry
      // is skipped and no values are stored.
      const uint32_t status = GetCell(ctx, 0, row, kRealTimeSheet);
      if (!status) continue;
      // A 2 in the column 0 cell is set to 0 directly in the cell object, before the new values go
      // in, without going through a store.
      if (CellObj* c = CellPtr(ctx, status); c->value == 2.0) c->value = 0.0;
      const KelData values = KvArrayElement(e, 1), columns = KvArrayElement(e, 2);
      if (KvIsArray(columns)) {
        for (int j = 0; j < KvArraySize(columns); ++j) {
          // Entry columns are counted from sheet column 2, so entry column 0 lands in column 2 and
          // entry column 5 in column 7. Values and columns are paired by the same index j.
          const int col = KvIntFromArray(columns, j) + 2;
          if (col < 0 || col > 701) continue;
          const Coord at{row, int16_t(col), int16_t(kRealTimeSheet)};
          putKelDatumToCell(ctx, KvArrayElement(values, j), &at, 0);
        }
      } else {
        const int col = KvIntFromDataPtr(columns) + 2;
        if (col < 0 || col > 701) continue;
        const Coord at{row, int16_t(col), int16_t(kRealTimeSheet)};
        // With a single column the values are handed over whole, so an array among them spreads
        // down the rows from this one.
        putKelDatumToCell(ctx, values, &at, 0);
      }
      // The column 0 cell is looked up afresh because the stores above may have changed the cell
      // table. The scan runs once for the entry, after its values are all in place.
      if (const uint32_t again = GetCell(ctx, 0, row, kRealTimeSheet)) {
        ssSenseScan(ctx, again);
        ssRemoveMyBackPtrs(ctx, again);
      }
    }
  }
  ssKelRedisplay(ctx);
  return KV_NULL;
}

namespace {

// Whether the values give every place of the area a value of its own: a two-level
// array, or a list along a one-row or one-column area, with no null or missing one.
bool coversArea(SSX* ctx, KelData values, const Rng& r) {
  int planes = 0, rows = 0, cols = 0;
  // A three-level array or a target over several sheets never counts as covered, so SSKelPutRange
  // clears those first.
  if (!getArrayDimensions(ctx, values, &planes, &rows, &cols) || planes || r.sheet1 != r.sheet2) return false;
  const int height = r.row2 - r.row1 + 1, width = r.col2 - r.col1 + 1;
  // A list longer than needed still covers its row; a shorter one, or one with a null among the
  // first n, does not.
  auto full = [](KelData list, int n) {
    if (!KvIsArray(list) || KvArraySize(list) < n) return false;
    for (int i = 0; i < n; ++i)
      if (KvArrayElement(list, i) == KV_NULL) return false;
    return true;
  };
  // The list must be as long as the area's running side. For an area 3 high and 1 wide, {1,2,3}
  // covers it, while {1,2} and {1,null,3} do not.
  if (rows == 0) return (width == 1 || height == 1) && full(values, width == 1 ? height : width);
  if (KvArraySize(values) < height) return false;
  for (int i = 0; i < height; ++i)
    if (!full(KvArrayElement(values, i), width)) return false;
  return true;
}

}  // namespace

// Checks the target first, then clears it if asked, then writes the values clipped to it. A target
// that is not a string returns null with nothing done.
KelData SSKelPutRange(SSX* ctx, const KelData* args) {
  if (!KvIsString(args[0])) return KV_NULL;
  char target[1026];
  // The text is copied to a plain local buffer, which needs no release if one of the aborts below
  // is taken.
  std::snprintf(target, sizeof target, "%s", KvStrPtrFromDataPtr(args[0]));
  ssKelVfyLocation(ctx, target, 1, 1);
  Rng r;
  // The cell form is tried before the area form because the two are treated differently below: an
  // area bounds what is written, while a single cell marks where it starts.
  const bool single = PrsCell(ctx, target, &r) != 0;
  if (!single && !PrsArea(ctx, target, &r)) SSKelAbort(ctx, 20576, target, nullptr);
  // The corners are put in order before ssVfyRange, which raises only the first corner's negative
  // values to 0.
  ssVfySwapRange(&r);
  ssVfyRange(ctx, &r);
  // Clearing is the default: a null or zero third argument clears, and a nonzero one keeps the
  // cells that get no value.
  const bool clearing = !(args[2] != KV_NULL && KvIntFromDataPtr(args[2]) != 0);
  const bool ignoreProtection = args[3] != KV_NULL && KvIntFromDataPtr(args[3]) != 0;
  const bool goThere = args[4] != KV_NULL && KvIntFromDataPtr(args[4]) != 0;

  // The sheet lock is checked even when protection is to be ignored. Both checks come before
  // RangeDelete, so a refused target keeps its contents.
  ssKelCheckSheetLock(ctx, &r);
  if (!ignoreProtection && ssRangeProtected(ctx, &r, 0)) SSKelAbort(ctx, 27680, target, nullptr);
  // A single cell, or an area whose contents are kept, must not cut into an array formula's
  // output. An area to be cleared goes to RangeDelete instead, also when it meets array formula
  // ranges.
  if (single || !clearing) {
    char name[1026] = "";
    if (RangeContainsArrayOutput(ctx, &r, name))
      SSKelAbort(ctx, 27714, nullptr, XLT("Range intersects output from array formula"));
  } else if (!coversArea(ctx, args[1], r) || RngXArrayFormulaRngs(ctx, &r)) {
    // Values for every place of the area overwrite it all: only then is the clearing
    // skipped, which leaves the same cells.
    if (!RangeDelete(ctx, &r, SS_KIND_CLEAR, 0)) return KV_NULL;
  }
  // A nested array put at a single cell may run to the limits of the sheet, while an area cuts off
  // whatever exceeds it.
  const int lastRow = single ? 32766 : r.row2, lastCol = single ? 701 : r.col2, lastSheet = single ? 255 : r.sheet2;

  const KelData values = args[1];
  int planes = 0, rows = 0, cols = 0;
  if (!getArrayDimensions(ctx, values, &planes, &rows, &cols)) return KV_NULL;
  // A plain list is one column when the target is one column wide, else one row.
  bool list = planes == 0 && rows == 0;
  bool listDown = list && r.col1 == r.col2;
  if (list) {
    if (listDown) {
      // The dimensions give a plain list's length in cols, so it becomes the row count here. Five
      // values for an area of three rows and one column write the first three.
      rows = std::min(cols, int(r.row2 - r.row1 + 1));
      cols = 1;
    } else {
      rows = 1;
    }
  }
  const int sheets = planes ? planes : 1;
  // With a single-cell target at row 32765 and five rows of values, the limit is 32766 - 32765 +
  // 1, so two rows are written.
  rows = std::min(rows, lastRow - r.row1 + 1);
  cols = std::min(cols, lastCol - r.col1 + 1);
  const int nSheets = std::min(sheets, lastSheet - r.sheet1 + 1);

  // The override covers just the stores. No check that can raise stands between setting it and
  // putting it back.
  const int savedOverride = ctx->protectOverride;
  ctx->protectOverride = ignoreProtection ? 1 : 0;
  for (int j = 0; j < nSheets; ++j) {
    const KelData plane = planes ? KvArrayElement(values, j) : values;
    if (planes && !KvIsArray(plane)) continue;  // a null (or other) sheet element writes nothing
    for (int i = 0; i < rows; ++i) {
      KelData row = list ? KV_NULL : KvArrayElement(plane, i);
      // When contents are kept, a null row leaves its cells as they were.
      if (!list && row == KV_NULL && !clearing) continue;
      for (int k = 0; k < cols; ++k) {
        // A row element that is not itself an array counts as null in each of its columns.
        KelData v = list ? KvArrayElement(values, listDown ? i : k) : (KvIsArray(row) ? KvArrayElement(row, k) : KV_NULL);
        const Coord at{r.row1 + i, int16_t(r.col1 + k), int16_t(r.sheet1 + j)};
        // A null is stored only for a single-cell target being cleared, since nothing was deleted
        // there beforehand. In a cleared area RangeDelete has already emptied the cell, and in a
        // kept one the old content stays.
        if (v != KV_NULL) PutKelDataInCell(ctx, v, &at, 0, 1);
        else if (clearing && single) PutKelDataInCell(ctx, KV_NULL, &at, 0, 1);
      }
    }
  }
  ctx->protectOverride = savedOverride;
  ssKelRedisplay(ctx);
  if (goThere) GotoPlace(ctx, r.col1, r.row1, r.sheet1, 1);
  return KV_NULL;
}

namespace {

KelData textValue(SSX* ctx, uint32_t id, const CellObj* cell, int col) {
  CellValue v{};
  ssGetCellValue(ctx, 0, col, cell->row, cell->sheet(), &v, 0);
  const char* text = v.text ? v.text : "";
  // For a cell with wrapped text the result is taken from the lines getWrapTextHeight fills in,
  // and the height it returns is not used.
  if (SS_GET_CELL_WRAP_TEXT(ctx, id)) {
    std::string lines;
    getWrapTextHeight(ctx, text, SS_GET_CELL_FONT_INFO(ctx, id), 0, col, &lines);
    return KvMakeStrData(-1, lines.c_str());
  }
  return KvMakeStrData(-1, text);
}

}  // namespace

// Cells are laid out range after range, and within a range by sheet, then row, then column. For
// A1:B2 followed by C5, A1, B1, A2 and B2 take places 0 to 3 and C5 takes place 4.
KelData SSKelGetRangeVectorVals(SSX* ctx, KelData args) {
  const char* text = KvStrPtrFromArray(args, 0);
  const bool asText = KvIntFromArray(args, 1) != 0;
  if (!*text) SSKelAbort(ctx, 20576, nullptr, nullptr);
  KelData out = KvMakeArray(0);
  int index = -1;
  const char* p = text;
  while (*p) {
    const char* itemStart = p;
    Rng r;
    const int status = ReadPrompt(ctx, 0, p, &r, &p);
    if (status == PROMPT_NOTHING) break;
    if (status != PROMPT_OK) {
      // The abort does not return, so the array built so far has to be released first.
      KvFreeData(out);
      SSKelAbort(ctx, 20576, itemStart, nullptr);
    }
    ssVfySwapRange(&r);
    ssVfyRange(ctx, &r);
    // A range is cut to the document's bounds before places are counted, so cells beyond them take
    // up no place, and a range wholly outside adds none.
    if (!ssTruncRangeToBounds(ctx, &r)) continue;
    // Under automatic calculation the range is calculated before any cell is read, so the values
    // returned are current.
    if (ctx->doc->calcMode == 1)
      RngAction(
          ctx, &r,
          [](SSX* x, uint32_t id, const Coord* c, void*) {
            if (id) CalcOne(x, id, c, nullptr);
            return 1;
          },
          nullptr);
    // index is the last place in use. A first range of four cells takes 0 to 3, and the next one
    // starts at 4.
    const int base = index + 1;
    index += RngSize(ctx, &r);
    // The array reaches its full length even when the last cells are empty.
    out = KvAddDataToArray(out, index, KV_NULL);
    int pos = base;
    for (int s = r.sheet1; s <= r.sheet2; ++s)
      for (int row = r.row1; row <= r.row2; ++row)
        for (int col = r.col1; col <= r.col2; ++col, ++pos) {
          const uint32_t id = GetCell(ctx, col, row, s);
          // The place still advances in the loop header, so an empty cell keeps the null put
          // there.
          if (!id) continue;
          CellObj* c = CellPtr(ctx, id);
          const int kind = c->kind;
          if (kind == SS_KIND_FORM_NUM || kind == 102 || kind == SS_KIND_NUMBER) {
            if (asText) {
              char shown[SS_DSP_BUFFER] = "";
              NewDspStr(ctx, id, nullptr, -1, shown, 0);
              out = KvAddStrToArray(out, pos, shown);
            } else {
              out = KvAddFloatToArray(out, pos, c->value);
            }
          } else if ((kind == SS_KIND_FORM_TEXT || kind == SS_KIND_TEXT) && asText) {
            // Texts are returned only when text was asked for. Otherwise their places stay null,
            // as those of the remaining kinds do in both cases.
            out = KvAddDataToArray(out, pos, textValue(ctx, id, c, col));
          }
        }
  }
  return out;
}

namespace {

// A start, step or stop element: a number as it is, a text read as a number. 0 when
// the text is no number (malformed sets *bad), 1 with the value.
int numberOf(SSX* ctx, KelData e, double* value, bool* malformed) {
  *malformed = false;
  if (KvIsNumber(e)) {
    *value = KvFloatFromDataPtr(e);
    return 1;
  }
  // A null or any other value that is not text fails without being malformed, which lets the
  // caller tell a missing argument from a badly written number.
  if (!KvIsString(e)) return 0;
  int style = 0, precision = 0;
  if (SSParseNum(ctx, 0, KvStrPtrFromDataPtr(e), &style, &precision, value)) return 1;
  *malformed = style == NUM_STYLE_SCIENTIFIC;
  return 0;
}

}  // namespace

// Reads start, stop and step first, and only then opens the undo step and fills the ranges one by
// one, so a bad argument changes no cell and leaves no undo step open.
KelData SSKelFillRange(SSX* ctx, KelData args) {
  char text[1001];
  std::snprintf(text, sizeof text, "%s", KvStrPtrFromArray(args, 0));
  double start = 0, step = 0, stop = 0;
  int type = 0, format = 0;
  bool malformed = false;
  const KelData startArg = KvArrayElement(args, 1);
  if (!numberOf(ctx, startArg, &start, &malformed)) {
    // Dates and times begin with digits too: they are tried before a text that
    // began as a number counts as a malformed one.
    const char* s = KvIsString(startArg) ? KvStrPtrFromDataPtr(startArg) : "";
    int style = 0;
    // The kind of start decides the type given to FillRange: 0 for a number, 8 for a date, 10 for
    // a time. The style found with it goes along as the format.
    if (GetValidDate(ctx, s, &start, &style)) {
      type = 8;
      format = style;
    } else if (GetValidTime(ctx, s, &start, &style)) {
      type = 10;
      format = style;
    } else if (malformed) {
      SSKelAbort(ctx, 27708, s, nullptr);
    } else {
      return KV_NULL;
    }
  }
  const bool noStop = !present(args, 3);
  if (!noStop && !numberOf(ctx, KvArrayElement(args, 3), &stop, &malformed)) {
    const char* s = KvStrPtrFromArray(args, 3);
    int style = 0;
    // A stop may be a date or time as well, but only its serial value is used; the type stays the
    // one start gave.
    if (!GetValidDate(ctx, s, &stop, &style) && !GetValidTime(ctx, s, &stop, &style)) {
      if (malformed) SSKelAbort(ctx, 27709, s, nullptr);
      return KV_NULL;
    }
  }
  // A null step leaves it at 0. Only a malformed number in text raises an error here.
  if (!numberOf(ctx, KvArrayElement(args, 2), &step, &malformed) && malformed)
    SSKelAbort(ctx, 27710, KvStrPtrFromArray(args, 2), nullptr);
  const bool skipProtection = present(args, 4) && KvIntFromArray(args, 4) != 0;
  ssKelVfyLocation(ctx, text, 0, 1);
  UndoStart(ctx, 5);
  const char* p = text;
  Rng r;
  // Reading ends at the first item that is not a range, and the ranges before it remain filled.
  while (*p && ReadPrompt(ctx, 0, p, &r, &p) == PROMPT_OK) {
    ssVfySwapRange(&r);
    ssVfyRange(ctx, &r);
    for (int s = r.sheet1; s <= r.sheet2; ++s)
      if (isSheetLocked(ctx, s)) {
        // The undo step is closed before the lock error is raised, as the raise would skip the
        // call at the end.
        UndoEnd(ctx);
        ssKelThrowSheetLockError(ctx, s);
      }
    // A protected range ends the filling without an abort, so the undo step is still closed and
    // the display updated for ranges already done.
    if (!skipProtection && ssRangeProtected(ctx, &r, 27714)) break;
    FillRange(ctx, &r, noStop ? 1 : 0, start, step, stop, type, format);
  }
  UndoEnd(ctx);
  WarnOverPut(ctx);
  ssKelRedisplay(ctx);
  return KV_NULL;
}

namespace {

// Gives the top left cell of the text's range. The location check comes first, and the status of
// Read1 is not tested.
Coord cellOf(SSX* ctx, KelData args, int i, int kind) {
  const char* text = KvStrPtrFromArray(args, i);
  ssKelVfyLocation(ctx, text, kind, 1);
  Rng r;
  Read1(ctx, kind, text, &r);
  ssVfyRange(ctx, &r);
  return Coord{r.row1, r.col1, r.sheet1};
}

}  // namespace

KelData SSKelGoalSeek(SSX* ctx, KelData args) {
  const Coord formula = cellOf(ctx, args, 0, 5);
  const Coord changing = cellOf(ctx, args, 1, 5);
  const double target = KvFloatFromArray(args, 2), precision = KvFloatFromArray(args, 3);
  UndoStart(ctx, 7);
  int status = 0;
  const double result = GoalSeek(ctx, &formula, target, &changing, precision, 1, &status);
  // The changing cell is written only when the search reports status 0; otherwise this function
  // stores nothing in it. The store falls within the undo step opened above.
  if (status == 0) PutCell(ctx, 2, &changing, SS_KIND_NUMBER, result, 0, 0, 0);
  UndoEnd(ctx);
  ssKelRedisplay(ctx);
  return KV_NULL;
}

KelData SSKelProjectionTable(SSX* ctx, KelData args) {
  const int kind = KvIntFromArray(args, 0);
  const char* tableText = KvStrPtrFromArray(args, 1);
  ssKelVfyLocation(ctx, tableText, 1, 1);
  Rng table;
  Read1(ctx, 1, tableText, &table);
  ssVfySwapRange(&table);
  ssVfyRange(ctx, &table);
  const Coord c1 = cellOf(ctx, args, 2, 5), c2 = cellOf(ctx, args, 3, 5);
  // Element 4 is read only for kind 29, so a call with one input need not supply it.
  const Coord c3 = kind == 29 ? cellOf(ctx, args, 4, 5) : Coord{};
  UndoStart(ctx, 6);
  // The two-input form is given its cells in the order of elements 2, 4 and 3, not in argument
  // order.
  if (kind == 28) Table1(ctx, &table, &c1, &c2);
  else Table2(ctx, &table, &c1, &c3, &c2);
  UndoEnd(ctx);
  ssKelRedisplay(ctx);
  return KV_NULL;
}

KelData SSKelFindReplace(SSX* ctx, KelData args) {
  const int mode = KvIntFromArray(args, 0);
  char search[1097], replacement[1097];
  std::snprintf(search, sizeof search, "%s", KvStrPtrFromArray(args, 1));
  std::snprintf(replacement, sizeof replacement, "%s", KvStrPtrFromArray(args, 2));
  const int caseFlag = KvIntFromArray(args, 3), whole = KvIntFromArray(args, 4);
  // The flag is inverted: a nonzero element 5 turns row order off.
  const int rowOrder = !KvIntFromArray(args, 5);
  Rng range;
  const Rng* limit = nullptr;
  if (KvIntFromArray(args, 6)) {
    const char* text = KvStrPtrFromArray(args, 7);
    ssKelVfyLocation(ctx, text, 0, 1);
    Read1(ctx, 0, text, &range);
    ssVfySwapRange(&range);
    ssVfyRange(ctx, &range);
    // The far corner is pulled in to the document's last used row, column and sheet, which keeps
    // the search off cells beyond them.
    range.row2 = std::min(range.row2, ctx->doc->maxRow);
    range.col2 = std::min(range.col2, ctx->doc->maxCol);
    range.sheet2 = std::min(range.sheet2, ctx->doc->maxSheet);
    limit = &range;
  }
  const KelData last = KvArrayElement(args, 8);
  const int displayed = KvIsInt(last) ? KvIntFromDataPtr(last) : 0;
  if (!*search) SSKelAbort(ctx, 4135, nullptr, XLT("Text to search for not specified"));
  if (!FindReplace(ctx, mode, limit, search, replacement, caseFlag, whole, rowOrder, displayed)) {
    char message[1400];
    std::snprintf(message, sizeof message, KvGetStr(20501), search);
    SSKelAbort(ctx, 20501, nullptr, message);
  }
  if (mode != 0) ssKelRedisplay(ctx);
  CheckGoto(ctx, -9999);
  ssKelRedisplay(ctx);
  return KV_NULL;
}

// The answer starts as the cell itself and is widened by getThisArrayRange or, failing that, by
// the document's stored array ranges. A stored slot with a negative first row is ignored.
void ssCalcGetCellRange(SSX* ctx, int* col1, int* row1, int* sheet1, int* col2, int* row2, int* sheet2) {
  const Coord c = ctx->eval.calcCoord;
  const uint32_t id = GetCell(ctx, c.col, c.row, c.sheet);
  if (!id) return;
  // The fields of Rng run row1, row2, col1, sheet1, col2, sheet2, so rows come as a pair while
  // column and sheet alternate.
  Rng r{c.row, c.row, c.col, c.sheet, c.col, c.sheet};
  if (!getThisArrayRange(ctx, id, &r)) {
    if (const int n = GetArrayIndex(ctx, id); n > 0) {
      if (const auto* slot = static_cast<const Rng*>(ReadArrayP(ctx, ctx->doc->arrayRanges, n)); slot && slot->row1 >= 0)
        r = *slot;
    }
  }
  *col1 = r.col1, *row1 = r.row1, *sheet1 = r.sheet1;
  *col2 = r.col2, *row2 = r.row2, *sheet2 = r.sheet2;
}

int KelSSCalcGetCellRange(SSX* ctx, int* col1, int* row1, int* sheet1, int* col2, int* row2, int* sheet2) {
  const KvTask* t = TaskInfo(THIMpid());
  if (!t || t->appKind != KV_APP_SS) return 0;
  if (!ctx) ctx = KvGetSSTaskInfo(RuveTopPidFromPid(RuveMyPid()));
  if (!ctx) return 0;
  ssCalcGetCellRange(ctx, col1, row1, sheet1, col2, row2, sheet2);
  return 1;
}

KelData SSKelGetCalcCell(SSX* ctx) {
  const Coord c = ctx->eval.calcCoord;
  KelData a = KvMakeArray(3);
  a = KvAddIntToArray(a, 0, c.col);
  a = KvAddIntToArray(a, 1, c.row);
  return KvAddIntToArray(a, 2, c.sheet);
}

KelData SSKelGetCalcCellRange(SSX* ctx) {
  const Coord c = ctx->eval.calcCoord;
  // Starting from the calculated cell itself gives a usable answer even when no cell is stored
  // there and the call below writes nothing.
  int v[6] = {c.col, c.row, c.sheet, c.col, c.row, c.sheet};
  ssCalcGetCellRange(ctx, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
  KelData a = KvMakeArray(6);
  // B2:C4 on sheet 0 comes out as 1, 1, 2, 3, 0, 0, the same six-element layout that
  // ssKelGetRngFromDataPtr accepts.
  const int order[6] = {0, 1, 3, 4, 2, 5};  // columns, rows, then sheets
  for (int i = 0; i < 6; ++i) a = KvAddIntToArray(a, i, v[order[i]]);
  return a;
}
