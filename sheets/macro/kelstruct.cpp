// Structure built-ins. They raise through SSKelAbort, which does not return: every
// refusal comes before the document is changed, and a step opened before a failing
// engine command is dropped with UndoStart(0).
#include "kelstruct.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

#include "clipboard.h"
#include "copypaste.h"
#include "docpos.h"
#include "formatrange.h"
#include "entrysvc.h"
#include "kelcall.h"
#include "kelcells.h"
#include "kelrange.h"
#include "kvmsgcat.h"
#include "marks.h"
#include "objgeom.h"
#include "refparse.h"
#include "refstr.h"
#include "rowcol.h"
#include "rowheight.h"
#include "sheetstore.h"
#include "sort.h"
#include "ssobj.h"
#include "ssscroll.h"
#include "ssutil.h"
#include "structure.h"
#include "undo.h"
#include "uisvc.h"
#include "viewspans.h"
#include "xlt.h"

// Fills the first two %s of the pattern in order; null texts count as empty. "%s is outside %s"
// with "D" and "A1:B5" gives "D is outside A1:B5". A third %s or any other % is copied as it
// stands, and the inserted texts are not scanned again, so a % in a user's text does no harm to
// the message.
std::string ssKelFormatText(const char* pattern, const char* first, const char* second) {
  std::string out;
  const char* args[2] = {first ? first : "", second ? second : ""};
  int next = 0;
  for (const char* p = pattern ? pattern : ""; *p; ++p) {
    if (p[0] == '%' && p[1] == 's' && next < 2) {
      out += args[next++];
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

namespace {

// Tells an omitted argument (KV_NULL) from a given 0; the insert and delete built-ins choose their
// form of call by this. Arguments that are no array count as omitted.
bool present(KelData a, int i) { return KvIsArray(a) && KvArrayElement(a, i) != KV_NULL; }

// The text of element i cut to size - 1 characters.
void textOf(KelData a, int i, char* out, size_t size) { std::snprintf(out, size, "%s", KvStrPtrFromArray(a, i)); }

// Reads one range of the given location kind, with its corners put in order. Text that cannot be
// read raises the code VfyPrompt finds for it, and since SSKelAbort does not return, callers can
// use the result unchecked.
Rng readOne(SSX* ctx, int kind, const char* text) {
  Rng r{};
  if (Read1(ctx, kind, text, &r) != PROMPT_OK) SSKelAbort(ctx, VfyPrompt(ctx, kind, text, 1), text, nullptr);
  ssVfySwapRange(&r);
  ssVfyRange(ctx, &r);
  return r;
}

// Each item of a checked range list, completed.
template <typename F>
void eachItem(SSX* ctx, const char* text, F&& f) {
  // ReadPrompt moves p past each item it reads. The loop ends without an error at the first item
  // that fails, so a caller that wants a refusal must check the whole list with ssKelVfyLocation
  // beforehand.
  const char* p = text;
  Rng r;
  while (*p && ReadPrompt(ctx, 0, p, &r, &p) == PROMPT_OK) {
    ssVfySwapRange(&r);
    ssVfyRange(ctx, &r);
    f(r);
  }
}

void deleteSelectedObjects(SSX* ctx) {
  const int sheet = ctx->curWin ? ctx->curWin->curSheet : 0;
  if (sheet >= ctx->doc->nPlates) return;
  PlateInfo& p = ctx->doc->plates[sheet];
  // Runs from the last object down, because a deletion moves the later ones. The count is read
  // again on each pass, so an index that is past the end after a deletion is skipped.
  for (int i = p.nObjs - 1; i >= 0; --i)
    if (i < p.nObjs && (p.objs[i]->flags[3] & OBJ_F4_SELECTED)) ssHandleHideDeleteObj(ctx, p.objs[i], 1);
}

// DspMarked is given only the context, so each window is made the current one in turn and the
// saved one is put back afterwards. With no windows, curWin is left as it was.
void showMarksEverywhere(SSX* ctx) {
  const int saved = ctx->curWinIndex;
  for (int w = 0; w < ctx->nWins; ++w) {
    ctx->curWinIndex = int16_t(w);
    ctx->curWin = &ctx->wins[w];
    DspMarked(ctx);
  }
  ctx->curWinIndex = int16_t(saved);
  ctx->curWin = ctx->nWins ? &ctx->wins[saved] : ctx->curWin;
}

// Does nothing unless SSAutoResizeRows is on. The block is copied because AutoResizeRows takes a
// pointer it may write through.
void autoResize(SSX* ctx, const Rng& block) {
  if (!SSAutoResizeRows) return;
  Rng r = block;
  AutoResizeRows(ctx, &r);
  ctx->rowFitPending = 1;
}

// Shared body of clearing (clear true, SS_KIND_REMOVE) and blanking (SS_KIND_CLEAR). When clearing
// with graphic objects selected, only those objects are deleted and the cells in the text stay as
// they are, though the text must still be a valid location.
KelData clearOrBlank(SSX* ctx, KelData args, bool clear) {
  char text[1001];
  textOf(args, 0, text, sizeof text);
  ssKelVfyLocation(ctx, text, 0, 0);
  if (clear && NumOfSelectedObjs(ctx) > 0) {
    deleteSelectedObjects(ctx);
    UndoStart(ctx, 0);
    UndoEnd(ctx);
    ssKelRedisplay(ctx);
    return KV_NULL;
  }
  // Everything is checked before the selection is touched.
  eachItem(ctx, text, [&](const Rng& r) { ssKelCheckSheetLock(ctx, &r); });
  UndoStart(ctx, clear ? 4 : 15);
  // ClearOrDelete takes no range: it works on the marks. So the user's marks are set aside in
  // saved, the listed ranges are marked in their place, and saved is handed back at the end.
  uint32_t saved = 0;
  if (InfoMarks(ctx, 1) > 0) ssCopyAndKillMarks(ctx, &saved);
  else MarksKill(ctx);
  Rng block{};
  bool first = true;
  eachItem(ctx, text, [&](const Rng& r) {
    // The block grows to hold the rows and sheets of all items, over the full width 0 to 701,
    // since row fitting concerns whole rows. Items on rows 4 to 5 and 1 to 2 give rows 1 to 5. The
    // first item must seed it, or the zeroed start would pull it up to row 0.
    if (first) block = r;
    block.row1 = std::min(block.row1, r.row1);
    block.row2 = std::max(block.row2, r.row2);
    block.sheet1 = std::min(block.sheet1, r.sheet1);
    block.sheet2 = std::max(block.sheet2, r.sheet2);
    block.col1 = 0;
    block.col2 = 701;
    first = false;
    PutMark(ctx, &r);
  });
  ClearOrDelete(ctx, clear ? SS_KIND_REMOVE : SS_KIND_CLEAR);
  UndoEnd(ctx);
  ssKelRedisplay(ctx);
  autoResize(ctx, block);
  if (saved) ssCopyAndKillMarks(ctx, &saved);
  else MarksKill(ctx);
  showMarksEverywhere(ctx);
  if (clear) ssPokeDialogs(ctx, 10301, text);
  // Raised last, once the undo step is closed and the marks are back, because the abort does not
  // return and would skip that work.
  if (ctx->macroError == 27680) SSKelAbort(ctx, 27680, text, nullptr);
  return KV_NULL;
}

// The range is taken by value and stretched to the last column and row, 701 and 32766, because an
// insertion or deletion shifts what lies beyond it. Sheet changes also make the plates' display
// out of date.
void afterStructure(SSX* ctx, Rng r, bool sheets) {
  r.col2 = 701;
  r.row2 = 32766;
  ssTouchDocPositionFlags(ctx, ctx->curWin ? ctx->curWin->view : 0, &r);
  ssPokeDialogs(ctx, 10306, ctx->doc->filePath);
  if (sheets) {
    SSPlatesDisplayIsOutOfDate(ctx, -1);
    ssPokeDialogs(ctx, 10309, "");
  }
  ssKelRepaintAll(ctx);
}

// The map is allocated once and never destroyed, so the hook can still use it late in the
// program's exit. The static flag registers that hook a single time; it erases a freed context's
// entry, so a new context at the same address does not inherit it.
std::map<const SSX*, SSLastChange>& lastChanges() {
  static auto* m = new std::map<const SSX*, SSLastChange>;
  [[maybe_unused]] static const bool forgets = (SSOnContextFree([](const SSX* c) { m->erase(c); }), true);
  return *m;
}

void noteLastChange(const SSX* ctx, const Rng& r, int count) {
  SSLastChange& c = lastChanges()[ctx];
  c.row1 = r.row1;
  c.row2 = r.row2;
  c.col1 = r.col1;
  c.sheet1 = r.sheet1;
  c.col2 = r.col2;
  c.count = count;
}

}  // namespace

// Looks up without adding an entry. A context with no recorded change gets a shared default
// record. The reference to a real entry follows later changes and ends with the context.
const SSLastChange& ssLastChange(const SSX* ctx) {
  static const SSLastChange none;
  const auto it = lastChanges().find(ctx);
  return it == lastChanges().end() ? none : it->second;
}

KelData SSKelClearCells(SSX* ctx, KelData args) { return clearOrBlank(ctx, args, true); }
KelData SSKelBlankCells(SSX* ctx, KelData args) { return clearOrBlank(ctx, args, false); }

// Elements are the location, the count, an optional kind and an optional "after" switch. Without a
// kind the location itself must name rows or columns, and sheets cannot be inserted that way.
KelData SSKelInsertRowCol(SSX* ctx, KelData args) {
  char text[1030];
  textOf(args, 0, text, sizeof text);
  const int count = KvIntFromArray(args, 1);
  int kind;  // 0 rows, 1 columns, 2 sheets
  Rng r;
  if (present(args, 2)) {
    const int k = KvIntFromArray(args, 2);
    kind = k == 0 ? 0 : k == 1 ? 1 : 2;
    const int locKind = kind == 0 ? 3 : kind == 1 ? 2 : 1;
    if (VfyPrompt(ctx, locKind, text, 1) != 0) {
      if (kind != 2) SSKelAbort(ctx, VfyPrompt(ctx, locKind, text, 1), text, nullptr);
      // A bare sheet name fails the location check, so a cell is added to it and the result
      // checked again. This is done for sheets only; rows and columns are refused at once.
      char withCell[1030];
      std::snprintf(withCell, sizeof withCell, "%s", text);
      ssAddCellToSheetString(ctx, withCell, sizeof withCell);
      ssKelVfyLocation(ctx, withCell, locKind, 1);
      std::snprintf(text, sizeof text, "%s", withCell);
    }
    r = readOne(ctx, locKind, text);
    // Inserting after moves the whole range on by one: with row1 at 4, the range handed to
    // InsertRows starts at 5.
    if (present(args, 3) && KvIntFromArray(args, 3)) {
      if (kind == 0) ++r.row1, ++r.row2;
      else if (kind == 1) ++r.col1, ++r.col2;
      else ++r.sheet1, ++r.sheet2;
    }
  } else {
    ssKelVfyLocation(ctx, text, 4, 1);
    r = readOne(ctx, 4, text);
    kind = RngRowColType(ctx, &r) == 0 ? 1 : 0;
  }
  ssKelCheckSheetLock(ctx, &r);
  // The last refusal before the undo step opens: rows or columns that would push a graphic object
  // off the grid are not inserted. The name buffer is handed to the call and then used in the
  // error.
  if (kind != 2) {
    char name[1026] = "";
    if (!FixInsertGraphicObjects(ctx, &r, kind == 1, count, name, 1))
      SSKelAbort(ctx, 4135, name, XLT("Cannot insert, graphic object will go off the grid"));
  }
  SSClearClipBoardSelection(ctx);
  noteLastChange(ctx, r, count);
  UndoStart(ctx, kind == 0 ? 8 : kind == 1 ? 9 : 30);
  const int ok = kind == 0 ? InsertRows(ctx, &r, count) : kind == 1 ? InsertCols(ctx, &r, count)
                                                             : InsertSheets(ctx, &r, count);
  if (!ok) UndoStart(ctx, 0);
  UndoEnd(ctx);
  if (!ok) return KV_NULL;
  afterStructure(ctx, r, kind == 2);
  return KV_NULL;
}

// With neither count nor kind, the location must name rows or columns and is deleted as written.
// Otherwise the kind decides, and a kind outside 0 to 2 means rows, whereas SSKelInsertRowCol
// takes such a value as sheets.
KelData SSKelDeleteRowCol(SSX* ctx, KelData args) {
  char text[1026];
  textOf(args, 0, text, sizeof text);
  int kind;
  Rng r;
  if (!present(args, 1) && !present(args, 2)) {
    ssKelVfyLocation(ctx, text, 4, 1);
    r = readOne(ctx, 4, text);
    kind = RngRowColType(ctx, &r) == 0 ? 1 : 0;
  } else {
    kind = KvIntFromArray(args, 2);
    if (kind < 0 || kind > 2) kind = 0;
    if (VfyPrompt(ctx, 0, text, 1) != 0) {
      if (kind != 2) SSKelAbort(ctx, VfyPrompt(ctx, 0, text, 1), text, nullptr);
      ssAddCellToSheetString(ctx, text, sizeof text);
      ssKelVfyLocation(ctx, text, 0, 1);
    }
    r = readOne(ctx, 0, text);
    if (present(args, 1)) {
      // A given count replaces the range's own extent, measured from its first row, column or
      // sheet, and is at least 1. With row1 at 9 and a count of 3, row2 becomes 11; at row1 32765
      // a count of 5 stops at 32766.
      const int count = std::max(1, KvIntFromArray(args, 1));
      if (kind == 0) r.row2 = std::min(r.row1 + count - 1, 32766);
      else if (kind == 1) r.col2 = int16_t(std::min(r.col1 + count - 1, 701));
      else r.sheet2 = int16_t(std::min(r.sheet1 + count - 1, 255));
    }
  }
  ssKelCheckSheetLock(ctx, &r);
  if (ssRangeProtected(ctx, &r, 27680)) return KV_NULL;
  SSClearClipBoardSelection(ctx);
  noteLastChange(ctx, r, 0);
  UndoStart(ctx, kind == 0 ? 13 : kind == 1 ? 14 : 0);
  const int ok = kind == 0 ? DeleteRows(ctx, &r) : kind == 1 ? DeleteCols(ctx, &r) : DeleteSheets(ctx, &r);
  if (!ok) UndoStart(ctx, 0);
  UndoEnd(ctx);
  if (!ok) return KV_NULL;
  afterStructure(ctx, r, kind == 2);
  return KV_NULL;
}

// Opens a gap by moving the cells from the range onwards, right for direction 1 and down for 0.
// Other directions, a count below 1 or a location that is no string return with nothing changed.
KelData SSKelInsertCells(SSX* ctx, KelData textArg, KelData countArg, KelData directionArg, KelData afterArg) {
  if (!KvIsString(textArg)) return KV_NULL;
  char text[1026];
  std::snprintf(text, sizeof text, "%s", KvStrPtrFromDataPtr(textArg));
  ssKelVfyLocation(ctx, text, 0, 1);
  const int count = KvIntFromDataPtr(countArg), direction = KvIntFromDataPtr(directionArg);
  if (count <= 0 || (direction != 0 && direction != 1)) return KV_NULL;
  Rng r = readOne(ctx, 0, text);
  if (KvIntFromDataPtr(afterArg)) {
    if (direction == 1) ++r.col1, ++r.col2;
    else ++r.row1, ++r.row2;
  }
  Rng source = r, target = r;
  if (direction == 1) {
    const int bound = ctx->doc->maxCol;
    // The last used column must still fit after the move: with maxCol 700, a count of 1 passes and
    // a count of 2 is refused, as 699 is less than 700.
    if (701 - count < bound) SSKelAbort(ctx, 4135, nullptr, XLT("Attempt to paste beyond end of spreadsheeet"));
    // Nothing stands right of the range: there is nothing to move.
    if (bound < r.col1) return KV_NULL;
    // The source runs from the range to the last used column. With col1 2, maxCol 9 and count 2,
    // columns 2 to 9 go to 4 to 11.
    source.col2 = int16_t(bound);
    target.col1 = int16_t(source.col1 + count);
    target.col2 = int16_t(source.col2 + count);
  } else {
    const int bound = ctx->doc->maxRow;
    if (32766 - count < bound) SSKelAbort(ctx, 4135, nullptr, XLT("Attempt to paste beyond end of spreadsheeet"));
    if (bound < r.row1) return KV_NULL;
    source.row2 = bound;
    target.row1 = source.row1 + count;
    target.row2 = source.row2 + count;
  }
  // The move stays on its own sheets, so checking the target covers the source too.
  ssKelCheckSheetLock(ctx, &target);
  UndoStart(ctx, 31);
  if (!DoPasteCut(ctx, &source, &target, 0, 0, 0, 0)) {
    UndoStart(ctx, 0);
    return KV_NULL;
  }
  UndoEnd(ctx);
  ssKelRedisplay(ctx);
  // Rows are refitted from the first moved row to the lower end of source and target: rows 4 to 20
  // moved down by 2 give 4 to 22.
  Rng rows = source;
  rows.row2 = std::max(source.row2, target.row2);
  rows.col1 = 0;
  rows.col2 = 701;
  limitTheRange(ctx, &rows);
  autoResize(ctx, rows);
  return KV_NULL;
}

KelData SSKelDeleteCells(SSX* ctx, KelData textArg, KelData countArg, KelData directionArg) {
  if (!KvIsString(textArg)) return KV_NULL;
  char text[1026];
  std::snprintf(text, sizeof text, "%s", KvStrPtrFromDataPtr(textArg));
  ssKelVfyLocation(ctx, text, 0, 1);
  const int count = KvIntFromDataPtr(countArg), direction = KvIntFromDataPtr(directionArg);
  if (count <= 0 || (direction != 0 && direction != 1)) return KV_NULL;
  const Rng r = readOne(ctx, 0, text);
  ssKelCheckSheetLock(ctx, &r);
  UndoStart(ctx, 32);
  uint32_t saved = 0;
  ssCopyAndKillMarks(ctx, &saved);
  // Each sheet is cleared and closed up by itself. The marks are dropped at the start of every
  // pass, so that ClearOrDelete touches this sheet's range only.
  for (int s = r.sheet1; s <= r.sheet2; ++s) {
    Rng one = r;
    one.sheet1 = one.sheet2 = int16_t(s);
    MarksKill(ctx);
    PutMark(ctx, &one);
    ClearOrDelete(ctx, SS_KIND_REMOVE);
    Rng source = one, target = one;
    bool move = false;
    if (direction == 1) {
      const int bound = std::min<int>(ctx->doc->maxCol, 701);
      // The cells that close the gap start count columns after col1, whatever the width of the
      // range. With col1 2, count 2 and maxCol 9, columns 4 to 9 go to 2 to 7. If nothing is used
      // that far right, source ends before it starts and the range is only cleared.
      source.col1 = int16_t(r.col1 + count);
      source.col2 = int16_t(bound);
      target.col2 = int16_t(target.col1 + (source.col2 - source.col1));
      move = source.col1 <= source.col2;
    } else {
      const int bound = std::min<int>(ctx->doc->maxRow, 32766);
      source.row1 = r.row1 + count;
      source.row2 = bound;
      target.row2 = target.row1 + (source.row2 - source.row1);
      move = source.row1 <= source.row2;
    }
    if (move && !DoPasteCut(ctx, &source, &target, 0, 0, 0, 0)) {
      UndoStart(ctx, 0);
      ssCopyAndKillMarks(ctx, &saved);
      return KV_NULL;
    }
  }
  MarksKill(ctx);
  ssCopyAndKillMarks(ctx, &saved);
  UndoEnd(ctx);
  showMarksEverywhere(ctx);
  ssKelRedisplay(ctx);
  autoResize(ctx, r);
  return KV_NULL;
}

namespace {

// Element 0 is the range, elements 1 to 6 are three pairs of key and order, and element 7 is a
// flag for SortRange. The range must lie on one sheet and hold no array formulas.
KelData doSort(SSX* ctx, KelData args, bool byRows) {
  char text[1026];
  textOf(args, 0, text, sizeof text);
  Rng r;
  if (Read1(ctx, 0, text, &r) != PROMPT_OK) SSKelAbort(ctx, 20576, text, nullptr);
  ssVfySwapRange(&r);
  ssVfyRange(ctx, &r);
  if (r.sheet1 != r.sheet2) SSKelAbort(ctx, 4135, text, XLT("Cannot sort 3-dimensional ranges"));
  ssKelCheckSheetLock(ctx, &r);
  if (RngXArrayFormulaRngs(ctx, &r)) SSKelAbort(ctx, 4135, text, XLT("Range to sort contains array formulas"));
  if (ssRangeProtected(ctx, &r, 27714)) return KV_NULL;
  // A key of -1 is unused. The first key is required; a blank second or third one is skipped.
  int keys[3] = {-1, -1, -1}, orders[3] = {1, 1, 1};
  for (int k = 0; k < 3; ++k) {
    char key[1026];
    textOf(args, 1 + 2 * k, key, sizeof key);
    // Blanks around a key are no key.
    char* start = key;
    while (*start == ' ') ++start;
    for (size_t n = std::strlen(start); n > 0 && start[n - 1] == ' '; --n) start[n - 1] = '\0';
    if (!*start) {
      if (k == 0) SSKelAbort(ctx, byRows ? 20577 : 20578, start, nullptr);
      continue;
    }
    Rng kr;
    if (Read1(ctx, 0, start, &kr) != PROMPT_OK) SSKelAbort(ctx, byRows ? 20577 : 20578, start, nullptr);
    ssVfyRange(ctx, &kr);
    // A key is a cell reference of which only the column counts when rows are sorted, or only the
    // row when columns are. It must lie inside the range: for columns 1 to 4, a key in column 5 is
    // refused.
    const int at = byRows ? kr.col1 : kr.row1;
    const bool inside = byRows ? at >= r.col1 && at <= r.col2 : at >= r.row1 && at <= r.row2;
    if (!inside) {
      char part[64] = "";
      if (byRows) getcolstr(ctx, part, at);
      else getrowstr(ctx, part, at, 0);
      const std::string message = ssKelFormatText(KvGetStr(20527), part, text);
      SSKelAbort(ctx, byRows ? 20527 : 20504, nullptr, message.c_str());
    }
    keys[k] = at;
    // The order is turned round for SortRange: an argument of 0 is passed as 1, anything else as
    // 0.
    orders[k] = KvIntFromArray(args, 2 + 2 * k) == 0 ? 1 : 0;
  }
  const int flag = KvIntFromArray(args, 7);
  UndoStart(ctx, 26);
  ssVfyRangeBounds(ctx, &r);
  SortRange(ctx, &r, byRows ? 1 : 0, keys[0], keys[1], keys[2], orders[0], orders[1], orders[2], flag);
  ctx->doc->modified = 1;
  UndoEnd(ctx);
  autoResize(ctx, r);
  ssKelRedisplay(ctx);
  return KV_NULL;
}

// Column widths can change the height rows need, so with automatic fitting on, all rows of the
// spanned sheets are fitted again, within limitTheRange. Only the sheets of spanned are used here.
void afterWidths(SSX* ctx, const Rng* spanned) {
  ssKelRepaintAll(ctx);
  if (SSAutoResizeRows && spanned) {
    Rng all{0, 32766, 0, spanned->sheet1, 701, spanned->sheet2};
    limitTheRange(ctx, &all);
    AutoResizeRows(ctx, &all);
  }
  SSResetViewWinDocLoc(ctx);
  ssSetDocObjsReFormat(ctx);
  UndoStart(ctx, 0);
  UndoEnd(ctx);
}

}  // namespace

KelData SSKelDoRowSort(SSX* ctx, KelData args) { return doSort(ctx, args, true); }
KelData SSKelDoColSort(SSX* ctx, KelData args) { return doSort(ctx, args, false); }

KelData SSKelSetColWidth(SSX* ctx, KelData args) {
  char text[1026];
  textOf(args, 0, text, sizeof text);
  ssKelVfyLocation(ctx, text, 0, 0);
  const bool best = KvIntFromArray(args, 2) != 0;
  int width = KvIntFromArray(args, 1);
  // The limit is tested before the conversion below, as 255 is the value SSKelResetColWidths
  // writes: 254 is accepted, 255 is refused, and 0 becomes 255. With best fit on, the given width
  // is ignored.
  if (!best && width >= 255) {
    char number[16];
    std::snprintf(number, sizeof number, "%d", width);
    SSKelAbort(ctx, 20498, number, nullptr);
  }
  if (width < 1) width = 255;
  ctx->doc->modified = 1;
  Rng spanned{};
  bool first = true;
  eachItem(ctx, text, [&](const Rng& r) {
    for (int s = r.sheet1; s <= r.sheet2; ++s)
      for (int c = r.col1; c <= r.col2 && c <= 701; ++c)
        SetColWidth(ctx, c, best ? GetBestColWidth(ctx, c, s) : width, s);
    if (first) spanned = r;
    spanned.sheet1 = std::min(spanned.sheet1, r.sheet1);
    spanned.sheet2 = std::max(spanned.sheet2, r.sheet2);
    first = false;
  });
  afterWidths(ctx, &spanned);
  return KV_NULL;
}

KelData SSKelSetRowHeight(SSX* ctx, KelData args) {
  char text[1026];
  textOf(args, 0, text, sizeof text);
  ssKelVfyLocation(ctx, text, 0, 0);
  int height = KvIntFromArray(args, 1);
  // The default is filled in before the limits are tested, so 0 gives 14 while 5 is refused.
  // Standard heights are worked out row by row and skip the limits.
  if (height < 1) height = 14;
  const bool standard = present(args, 2) && KvIntFromArray(args, 2) != 0;
  if (!standard && (height < 6 || height > 200)) {
    char number[16], message[128];
    std::snprintf(number, sizeof number, "%d", height);
    std::snprintf(message, sizeof message, "%s %d %s %d", XLT("Valid heights are "), 6, XLT("to"), 200);
    SSKelAbort(ctx, 4135, number, message);
  }
  ctx->doc->modified = 1;
  eachItem(ctx, text, [&](const Rng& r) {
    for (int s = r.sheet1; s <= r.sheet2; ++s) {
      // A range over all rows is set by one call for the sheet instead of 32,767 single ones.
      // Standard heights cannot take this path, since each row has its own.
      if (!standard && r.row1 == 0 && r.row2 >= 32766) {
        ssChangeAllRowHeights(ctx, s, ctx->curWin ? ctx->curWin->view : 0, height);
        continue;
      }
      for (int row = r.row1; row <= r.row2 && row <= 32766; ++row)
        SetRowHeight(ctx, row, standard ? GetStandardHeight(ctx, row, s) : height, s, standard ? 0 : 1);
    }
  });
  UndoStart(ctx, 0);
  UndoEnd(ctx);
  ssSetDocObjsReFormat(ctx);
  ssKelRepaintAll(ctx);
  return KV_NULL;
}

KelData SSKelResetColWidths(SSX* ctx, KelData args) {
  char text[1026];
  textOf(args, 0, text, sizeof text);
  ssKelVfyLocation(ctx, text, 2, 0);
  Rng spanned{};
  bool first = true;
  const char* p = text;
  Rng r;
  // Reads the list itself because eachItem uses location kind 0, while this text was checked as
  // kind 2.
  while (*p && ReadPrompt(ctx, 2, p, &r, &p) == PROMPT_OK) {
    ssVfySwapRange(&r);
    ssVfyRange(ctx, &r);
    for (int s = r.sheet1; s <= r.sheet2; ++s)
      for (int c = r.col1; c <= r.col2 && c <= 701; ++c) SetColWidth(ctx, c, 255, s);
    if (first) spanned = r;
    first = false;
  }
  afterWidths(ctx, &spanned);
  return KV_NULL;
}

KelData SSKelSetGlobalColWidth(SSX* ctx, KelData args) {
  const int width = KvIntFromArray(args, 0);
  // Unlike SSKelSetColWidth, a width below 1 is refused here and not taken as a reset.
  if (width < 1 || width > 254) {
    char number[16];
    std::snprintf(number, sizeof number, "%d", width);
    SSKelAbort(ctx, 20498, number, nullptr);
  }
  GlblColWidth(ctx, width);
  ssKelRepaintAll(ctx);
  return KV_NULL;
}

KelData SSKelGoUndo(SSX* ctx) {
  GotoUndo(ctx);
  ssKelRedisplay(ctx);
  return KV_NULL;
}

KelData SSKelGoRedo(SSX* ctx) {
  GotoRedo(ctx);
  ssKelRedisplay(ctx);
  return KV_NULL;
}

// A null text is an empty list, so no range is changed. The text is not checked here: eachItem
// raises nothing for an item it cannot read. The whole list is one undo step.
void ssKelDoProtectCells(SSX* ctx, const char* text, int flag) {
  char list[1025];
  std::snprintf(list, sizeof list, "%s", text ? text : "");
  UndoStart(ctx, 12);
  eachItem(ctx, list, [&](const Rng& r) { ProtectRange(ctx, &r, flag); });
  ssPokeDialogs(ctx, 10301, list);
  UndoEnd(ctx);
}
