// Cell and range built-ins. They fail through SSKelAbort, which does not return, so
// nothing here holds an owning object across a check.
#include "kelcells.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "arrayform.h"
#include "attrpool.h"
#include "attrtext.h"
#include "bimacro.h"
#include "cellattrs.h"
#include "cellput.h"
#include "comments.h"
#include "docstats.h"
#include "entrysvc.h"
#include "evaluate.h"
#include "formula.h"
#include "funcs.h"
#include "kelcall.h"
#include "kelattrinfo.h"
#include "kelborders.h"
#include "kelrange.h"
#include "kelclip.h"
#include "kelwindow.h"
#include "marks.h"
#include "dumpstatus.h"
#include "kelstate.h"
#include "dumpwrite.h"
#include "errcodes.h"
#include "kvsafefile.h"
#include "afileinfo.h"
#include "kvdump.h"
#include "movefix.h"
#include "ssjava.h"
#include "ssjvreport.h"
#include "names.h"
#include "objtable.h"
#include "ofruntime.h"
#include "rangegrid.h"
#include "recalc.h"
#include "refparse.h"
#include "refstr.h"
#include "rowcol.h"
#include "shared.h"
#include "sheetstore.h"
#include "ssdatestr.h"
#include "sshost.h"
#include "ssutil.h"
#include "undo.h"
#include "verify.h"
#include "xlt.h"
#include "zarray.h"
#include "ssmacrohooks.h"

namespace {

// Without a window, references that name no sheet fall to sheet 0.
int curSheet(SSX* ctx) { return ctx->curWin ? ctx->curWin->curSheet : 0; }

// An element as a number, or def when it is null.
int intOr(KelData array, int index, int def) {
  KelData e = KvArrayElement(array, index);
  return e == KV_NULL ? def : KvIntFromDataPtr(e);
}

bool withinLimits(const Rng& r) {
  // The cast makes a negative value a very large one, so one comparison tests both ends: -1
  // becomes 4294967295 and fails against 701.
  return unsigned(r.col1) <= 701 && unsigned(r.col2) <= 701 && unsigned(r.row1) <= 32766 &&
         unsigned(r.row2) <= 32766 && unsigned(r.sheet1) <= 255 && unsigned(r.sheet2) <= 255;
}

KelData textData(const char* text) { return KvMakeStrData(-1, text); }

}  // namespace

// Only a negative first corner is corrected. The upper limits and the second corner are left
// alone, so a caller with corners in any order swaps them first.
void ssVfyRange(SSX*, Rng* r) {
  if (r->col1 < 0) r->col1 = 0;
  if (r->row1 < 0) r->row1 = 0;
  if (r->sheet1 < 0) r->sheet1 = 0;
}

// Takes a range as text or as an array of numbers, column before row. A result outside the sheet
// limits or a text that cannot be read returns 0 and leaves the error to the caller, while an
// array of the wrong length raises at once.
int ssKelGetRngFromDataPtr(SSX* ctx, KelData value, Rng* out) {
  if (!KvIsArray(value)) {
    const char* text = KvStrPtrFromDataPtr(value);
    if (VfyPrompt(ctx, 1, text, 1) != 0 || Read1(ctx, 0, text, out) != PROMPT_OK) return 0;
    // Text has its negative first corner raised to 0 before the limits are tested. The array form
    // is not corrected, so a negative number there is refused.
    ssVfyRange(ctx, out);
    return withinLimits(*out) ? 1 : 0;
  }
  const int n = KvArraySize(value);
  if (n != 2 && n != 3 && n != 4 && n != 6) SSKelAbort(ctx, 4135, nullptr, XLT("Invalid argument"));
  const int sheet = curSheet(ctx);
  out->col1 = int16_t(KvIntFromArray(value, 0));
  out->row1 = KvIntFromArray(value, 1);
  if (n <= 3) {
    out->col2 = out->col1;
    out->row2 = out->row1;
    // Two or three elements name one cell, so both corners are the same. A null third element
    // means the current sheet, as leaving it out does.
    out->sheet1 = out->sheet2 = int16_t(n == 3 ? intOr(value, 2, sheet) : sheet);
  } else {
    out->col2 = int16_t(KvIntFromArray(value, 2));
    out->row2 = KvIntFromArray(value, 3);
    int s1 = sheet, s2 = sheet;
    if (n == 6) {
      // A single sheet given stands for both ends: 2 and null give 2 to 2, null and 3 give 3 to 3,
      // and 2 and 5 give 2 to 5. With both null the current sheet is used.
      const bool has1 = KvArrayElement(value, 4) != KV_NULL, has2 = KvArrayElement(value, 5) != KV_NULL;
      if (has1) s1 = s2 = KvIntFromArray(value, 4);
      if (has2) s2 = KvIntFromArray(value, 5);
      if (!has1 && has2) s1 = s2;
    }
    out->sheet1 = int16_t(s1);
    out->sheet2 = int16_t(s2);
  }
  return withinLimits(*out) ? 1 : 0;
}

namespace {
// The display and entry texts of a cell as the cell built-ins give them: a number's
// entry is its displayed number at full width, a text's and an empty cell's the
// display text, a formula's its formula text.
void cellTexts(SSX* ctx, uint32_t id, const CellObj* cell, int type, int col, int row, int sheet,
               char (&display)[SS_DSP_BUFFER], char (&entry)[SS_DSP_BUFFER]) {
  // Both buffers are emptied first, because without a cell the display is never produced and the
  // entry is copied from it.
  display[0] = entry[0] = '\0';
  if (cell) ssNewDspStr(ctx, id, display, sizeof display, 0);
  auto trimRight = [](char* s) {
    for (size_t n = std::strlen(s); n > 0 && s[n - 1] == ' '; --n) s[n - 1] = '\0';
  };
  if (type == SS_KIND_TEXT || type == 204) {
    std::snprintf(entry, sizeof entry, "%s", display);
  } else if (type == SS_KIND_NUMBER) {
    ssNewDspStr(ctx, id, entry, sizeof entry, 1);
    // Trailing spaces from the number's layout are cut from both texts; a text cell keeps its own.
    trimRight(entry);
    trimRight(display);
  } else if (cell && type < SS_KIND_NUMBER) {
    // Kinds below SS_KIND_NUMBER are the formulas, a test this file relies on in several places.
    // The cell's position is passed along with the formula content to be written out.
    GetDspForm(ctx, cell->content, entry, col, row, sheet);
  } else {
    std::snprintf(entry, sizeof entry, "%s", display);
  }
}
}  // namespace

// Reads one cell, calculating it first if needed, and returns either its bare value or a
// 14-element description. For a range, the first corner is the cell.
KelData GiveCellToKel(SSX* ctx, KelData cellArg, KelData valueOnlyArg) {
  Rng r;
  if (!ssKelGetRngFromDataPtr(ctx, cellArg, &r)) {
    if (unsigned(r.sheet1) > 255) SSKelAbort(ctx, 4135, nullptr, XLT("Invalid sheet specified"));
    if (unsigned(r.row1) > 32766 || unsigned(r.col1) > 701)
      SSKelAbort(ctx, 4135, nullptr, XLT("Invalid row or column specified"));
    SSKelAbort(ctx, 20580, KvIsArray(cellArg) ? nullptr : KvStrPtrFromDataPtr(cellArg), nullptr);
  }
  const bool valueOnly = KvIntFromDataPtr(valueOnlyArg) != 0;
  const int col = r.col1, row = r.row1, sheet = r.sheet1;
  uint32_t id = GetCell(ctx, col, row, sheet);
  // 204 is the type reported for a place with no cell.
  int type = 204;
  if (id) {
    type = ObjType(ctx, id);
    CellObj* c = CellPtr(ctx, id);
    const bool needsCalc = c && (c->hasFlag(CELL_F_OBS) || type == SS_KIND_FORM_OBS);
    // An obsolete formula is calculated now under automatic calculation. In other modes the full
    // description reports it as obsolete, while a value-only call keeps the stored kind and so
    // returns the last value.
    if (needsCalc && ctx->doc->calcMode == 1) {
      CalcCell(ctx, id, col, row, sheet);
      // The id and type are read again after the calculation, which may have changed them, and the
      // cell pointer is taken only below, from the new id.
      id = GetCell(ctx, col, row, sheet);
      type = id ? ObjType(ctx, id) : 204;
    } else if (needsCalc && !valueOnly) {
      type = SS_KIND_FORM_OBS;
    }
  }
  CellObj* cell = id ? CellPtr(ctx, id) : nullptr;
  char display[SS_DSP_BUFFER] = "";
  char entry[SS_DSP_BUFFER] = "";
  cellTexts(ctx, id, cell, type, col, row, sheet, display, entry);
  // Only a number or a numeric formula has a value here; for other kinds element 11 is 0.
  const double value = cell && (type == SS_KIND_NUMBER || type == SS_KIND_FORM_NUM) ? cell->value : 0;
  if (valueOnly) {
    if (type == SS_KIND_NUMBER || type == SS_KIND_FORM_NUM) return KvMakeFloatData(value);
    return textData(type == SS_KIND_TEXT ? entry : display);
  }
  CellAttrs attrs;
  // An empty place is described with the default attributes, so the style elements are filled in
  // there too.
  ssGetCellAttrsForDump(ctx, &attrs, cell ? cell->attr : ctx->defaultAttr);
  std::string style;
  impexpstr(ctx, ctx->doc->revision, style, &attrs);
  // Macros read these elements by position, so their order must hold. Row comes before column
  // here, while SSLastCell puts the column first.
  KelData a = KvMakeArray(14);
  a = KvAddIntToArray(a, 0, row);
  a = KvAddIntToArray(a, 1, col);
  a = KvAddIntToArray(a, 2, type);
  a = KvAddStrToArray(a, 3, display);
  a = KvAddStrToArray(a, 4, entry);
  a = KvAddStrToArray(a, 5, style.c_str());
  a = KvAddIntToArray(a, 6, attrs.hAlign);
  a = KvAddIntToArray(a, 7, attrs.wrap);
  a = KvAddIntToArray(a, 8, attrs.protect);
  a = KvAddIntToArray(a, 9, attrs.hidden);
  a = KvAddIntToArray(a, 10, attrs.precision);
  a = KvAddFloatToArray(a, 11, value);
  a = KvAddIntToArray(a, 12, sheet);
  a = KvAddIntToArray(a, 13, attrs.vAlign);
  return a;
}

namespace {
// A pending error the entry stored fails the built-in with its message. The message
// is copied off the context first, into a plain buffer: nothing owning lives across
// the abort.
void failOnPending(SSX* ctx) {
  // Without a pending error this returns and the caller goes on. With one it does not return, so
  // callers put back their temporary flags before calling it.
  if (!ctx->kelError) return;
  char message[sizeof ctx->kelErrorMsg];
  std::snprintf(message, sizeof message, "%s", ctx->kelErrorMsg);
  // The pending error is cleared before the raise, so that a later built-in does not report it a
  // second time.
  ssInitKelErrorVars(ctx);
  SSKelAbort(ctx, 4135, nullptr, *message ? message : nullptr);
}
}  // namespace

// Enters a text, or an N/A or error value, at the first cell of the area. Element 2 asks for a
// redisplay and element 3 for protection to be overridden. The argument checks come before any
// flag is set or the undo step is opened.
KelData SSKelPutCell(SSX* ctx, KelData args) {
  char where[513];
  std::snprintf(where, sizeof where, "%s", KvStrPtrFromArray(args, 0));
  const KelData value = KvArrayElement(args, 1);
  // A binary value has no text to be parsed, so it is stored directly under its kind instead of
  // passing through the entry routine.
  const bool callbackCell = KvIsBinary(value);
  const int callbackKind = callbackCell && KvSSIsNa(value) ? SS_KIND_NA : SS_KIND_ERROR;
  const char* text = callbackCell ? "" : KvStrPtrFromDataPtr(value);
  if (std::strlen(text) > 1096) SSKelAbort(ctx, 4135, nullptr, XLT("Cell text too long"));
  Rng area;
  if (!PrsArea(ctx, where, &area)) SSKelAbort(ctx, 20580, where, nullptr);
  if (KvIntFromArray(args, 3)) ctx->protectOverride = 1;
  // Older errors are dropped here, so one found after the entry was caused by it.
  ssInitKelErrorVars(ctx);
  ctx->inMacro = 1;
  UndoStart(ctx, 1);
  ctx->macroPut = 1;
  const Coord at{area.row1, area.col1, area.sheet1};
  if (callbackCell) {
    ssPutCellWithCallback(ctx, 0, &at, callbackKind, 0, 0, 0, 0, SSCB_CELL_LOAD);
  } else if (ctx->curWin) {
    // The entry routine works at the window's open cell, so that is moved to the target for the
    // call and then put back. Without a window a text is not entered.
    const Coord saved = ctx->curWin->openCell;
    ctx->curWin->openCell = at;
    if (!ssLoadCellWithCallback(ctx, text, SSCB_CELL_LOAD)) UndoStart(ctx, 0);
    ctx->curWin->openCell = saved;
  }
  SSTouchRng(ctx, &area);
  ctx->macroPut = 0;
  if (ctx->kelError) {
    // On a pending error the undo step is closed and the protection override dropped before
    // failOnPending raises, because nothing after it would run.
    UndoStart(ctx, 0);
    UndoEnd(ctx);
    ctx->protectOverride = 0;
    failOnPending(ctx);
  }
  UndoEnd(ctx);
  ctx->protectOverride = 0;
  // A macro that suspended the display updates it once when it is done.
  if (KvIntFromArray(args, 2) && !ssKelDisplaySuspended(ctx)) ssKelRedisplay(ctx);
  return KV_NULL;
}

namespace {

// The order of the tests matters: N/A and errors come first, then texts, then blanks, and what is
// left is taken as a number. An empty place, a blank and an empty text all come back as null.
KelData cellValueData(SSX* ctx, int col, int row, int sheet) {
  const uint32_t id = GetCell(ctx, col, row, sheet);
  if (!id) return KV_NULL;
  CellValue v{};
  ssGetCellValue(ctx, 0, col, row, sheet, &v, ctx->doc->calcMode == 1);
  const int type = ObjType(ctx, id);
  if (type == SS_KIND_NA) return KvSSMakeNaData();
  // Error code 3 is the N/A value; any other nonzero code becomes a general error value.
  if (v.error) return v.error == 3 ? KvSSMakeNaData() : KvSSMakeErrorData();
  if (v.text) return *v.text ? textData(v.text) : KV_NULL;
  if (type == 204 || type == SS_KIND_BLANK) return KV_NULL;
  return KvMakeFloatData(v.value);
}

}  // namespace

KelData SSKelGetCellData(SSX* ctx, KelData range) {
  Rng r;
  if (!ssKelGetRngFromDataPtr(ctx, range, &r))
    SSKelAbort(ctx, 20580, KvIsArray(range) ? nullptr : KvStrPtrFromDataPtr(range), nullptr);
  // Only the first corner is read, so a larger range gives the value of its first cell.
  return cellValueData(ctx, r.col1, r.row1, r.sheet1);
}

KelData SSKelGetRangeData(SSX* ctx, KelData range) {
  Rng r;
  if (!ssKelGetRngFromDataPtr(ctx, range, &r))
    SSKelAbort(ctx, 20576, KvIsArray(range) ? nullptr : KvStrPtrFromDataPtr(range), nullptr);
  return ssGetRangeVals(ctx, &r, SS_FUNC_ERRORS_AS_DATA);
}

KelData SSKelMakeCellObs(SSX* ctx, KelData cell) {
  const int col = KvIntFromArray(cell, 0), row = KvIntFromArray(cell, 1), sheet = KvIntFromArray(cell, 2);
  // The sheet must be one the document has, not just one within the 255 limit.
  if (sheet < 0 || sheet >= ctx->doc->nPlates || unsigned(col) > 701 || unsigned(row) > 32766)
    SSKelAbort(ctx, 4135, nullptr, XLT("Invalid cell reference"));
  if (const uint32_t id = GetCell(ctx, col, row, sheet)) {
    // The scan is run for any cell found there, but only a formula is marked obsolete, since other
    // kinds have nothing to recalculate.
    ssSenseScan(ctx, id);
    if (ObjType(ctx, id) < SS_KIND_NUMBER) ssMakeCellObs(ctx, id, 1);
  }
  return KV_NULL;
}

namespace {
// Called by RngAction for the cells of a range. It returns 1 like the other callbacks here, and
// leaves cells that are not formulas alone.
int markObsolete(SSX* ctx, uint32_t id, const Coord*, void*) {
  if (ObjType(ctx, id) < SS_KIND_NUMBER) ssMakeCellObs(ctx, id, 1);
  return 1;
}
}  // namespace

// With a nonzero flag the range's formulas are marked obsolete before RngCalc runs, so ones that
// were up to date are calculated too.
KelData SSKelRangeCalc(SSX* ctx, KelData textArg, KelData flag) {
  const char* text = KvStrPtrFromDataPtr(textArg);
  if (const int bad = VfyPrompt(ctx, 1, text, 1)) SSKelAbort(ctx, bad, text, nullptr);
  Rng r;
  if (!PrsArea(ctx, text, &r)) SSKelAbort(ctx, 20576, text, nullptr);
  if (KvIntFromDataPtr(flag)) RngAction(ctx, &r, markObsolete, nullptr);
  RngCalc(ctx, &r, nullptr);
  SSTouchRng(ctx, &r);
  return KV_NULL;
}

// Comments are stored as pairs in one pointer array, the name at 2i and its text at 2i + 1, and
// nComments counts pairs. An empty text removes the named comment, or does nothing if there is
// none.
KelData SSKelSetStructuredComment(SSX* ctx, KelData nameArg, KelData textArg) {
  const char* name = KvStrPtrFromDataPtr(nameArg);
  const char* text = KvStrPtrFromDataPtr(textArg);
  if (!*name) SSKelAbort(ctx, 4135, name, XLT("Structured comment requires a name"));
  SSDoc* d = ctx->doc;
  for (int i = 0; i < d->nComments; ++i) {
    // Names are compared exactly, including case.
    if (std::strcmp(d->comments[2 * i], name) != 0) continue;
    if (*text) {
      ssDoAddCommentLine(ctx, name, text);
      return KV_NULL;
    }
    // Both strings are freed before the move, which overwrites the only pointers to them in the
    // array.
    TaskFree(ctx->om.heap, d->comments[2 * i]);
    TaskFree(ctx->om.heap, d->comments[2 * i + 1]);
    // Closes the gap by whole pairs: removing pair 1 of 4 moves (4 - 1 - 1) * 2 = 4 pointers from
    // slot 4 to slot 2.
    std::memmove(&d->comments[2 * i], &d->comments[2 * i + 2], size_t(d->nComments - i - 1) * 2 * sizeof(char*));
    --d->nComments;
    return KV_NULL;
  }
  if (*text) ssDoAddCommentLine(ctx, name, text);
  return KV_NULL;
}

KelData SSKelGetStructuredComment(SSX* ctx, KelData nameArg) {
  const char* name = KvStrPtrFromDataPtr(nameArg);
  const SSDoc* d = ctx->doc;
  for (int i = 0; i < d->nComments; ++i)
    if (std::strcmp(d->comments[2 * i], name) == 0) return textData(d->comments[2 * i + 1]);
  // An unknown name gives null, which a caller can tell from a comment.
  return KV_NULL;
}

// Returns {serial, style} for a readable date, or {-1, 0} for one that is not, so the caller tests
// the first element.
KelData SSGetDateNum(SSX* ctx, KelData args) {
  double serial = 0;
  int style = 0;
  const bool valid = GetValidDate(ctx, KvStrPtrFromArray(args, 0), &serial, &style) != 0;
  KelData a = KvMakeArray(2);
  if (valid) {
    a = KvAddFloatToArray(a, 0, serial);
    return KvAddIntToArray(a, 1, style);
  }
  a = KvAddIntToArray(a, 0, -1);
  return KvAddIntToArray(a, 1, 0);
}

KelData SSKelVerifySS(SSX* ctx) { return KvAddIntToArray(KvMakeArray(1), 0, Verify(ctx, 1)); }

KelData SSKelGetDocInfo(SSX* ctx, KelData mode) {
  switch (KvIntFromDataPtr(mode)) {
    case 1: return ssScanCellsInfo(ctx);
    case 2: return ssScanFormulas(ctx);
    default: return KV_NULL;
  }
}

namespace {

// Never returns null: a zero id or a missing text becomes an empty string, so callers can compare
// or copy the result directly.
const char* strOf(SSX* ctx, uint32_t id) {
  const char* t = id ? StrText(ctx, id) : nullptr;
  return t ? t : "";
}

bool deleted(const NameObj* n) { return n->def.colA == NAME_DELETED_COL || (n->flags & NAME_F_UNDEFINED); }

// The document's names that are not deleted, in list order.
std::vector<NameObj*> liveNames(SSX* ctx) {
  // The result holds plain pointers into the name objects and owns none of them. Callers here use
  // them at once and do not keep them.
  std::vector<NameObj*> out;
  const int n = zSizeArray(ctx, ctx->doc->names);
  for (int i = 0; i < n; ++i)
    if (NameObj* nm = NamePtr(ctx, zReadArray(ctx, ctx->doc->names, nullptr, i, nullptr)); nm && !deleted(nm))
      out.push_back(nm);
  return out;
}

KelData textList(const std::vector<std::string>& items) {
  // An empty list comes back as null, not as an array of length 0.
  if (items.empty()) return KV_NULL;
  KelData a = KvMakeArray(int(items.size()));
  for (size_t i = 0; i < items.size(); ++i) a = KvAddStrToArray(a, int(i), items[i].c_str());
  return a;
}

}  // namespace

// Kind 3 asks for any name, kind 2 for names linked to another document, and other kinds for the
// document's own. Names in expression form are passed over for all of these.
int ssHasNames(SSX* ctx, int kind) {
  for (NameObj* nm : liveNames(ctx)) {
    if (nm->exprForm) continue;
    const bool linked = nm->linkDoc != 0;
    if (kind == 3 || (kind == 2) == linked) return 1;
  }
  return 0;
}

// Here kind 0 lists every live name, 1 the document's own and 2 the linked ones. This differs from
// ssHasNames, where 0 means the document's own names. Expression names are included.
KelData SSKelListNames(SSX* ctx, KelData args) {
  const int kind = KvIntFromArray(args, 0);
  if (kind < 0 || kind > 2) return KV_NULL;
  std::vector<std::string> names;
  for (NameObj* nm : liveNames(ctx))
    if (kind == 0 || (kind == 1) == (nm->linkDoc == 0)) names.push_back(nm->text);
  // The sort compares character codes, so capital letters come before small ones in ASCII.
  std::sort(names.begin(), names.end());
  return textList(names);
}

KelData SSKelNameInfo(SSX* ctx, KelData args) {
  char name[NAME_MAX_CHARS + 1];
  std::snprintf(name, sizeof name, "%s", KvStrPtrFromArray(args, 0));
  const uint32_t id = NameLookup(ctx, name);
  NameObj* nm = id ? NamePtr(ctx, id) : nullptr;
  if (!nm || deleted(nm)) SSKelAbort(ctx, 20508, name, nullptr);
  // The open cell serves as the base for the name's range, so for a relative name the result
  // depends on where the cursor stands.
  const Coord cursor = ctx->curWin ? ctx->curWin->openCell : Coord{0, 0, 0};
  Rng r{};
  getRngFromNameId(ctx, id, &r, &cursor);
  char range[1025] = "";
  getrngstr(ctx, range, &r);
  // The length tells the two cases apart: 2 elements for the document's own name, 5 for a linked
  // one with its path, source and formats flag.
  KelData a = KvMakeArray(nm->linkDoc ? 5 : 2);
  a = KvAddStrToArray(a, 0, nm->text);
  a = KvAddStrToArray(a, 1, range);
  if (!nm->linkDoc) return a;
  a = KvAddStrToArray(a, 2, strOf(ctx, nm->linkPath));
  a = KvAddStrToArray(a, 3, strOf(ctx, nm->linkSource));
  return KvAddIntToArray(a, 4, (nm->flags & NAME_F_SOURCE_FORMATS) ? -1 : 0);
}

// One path is given for each linked name, in list order, so a document that several names link to
// appears several times.
KelData SSKelGetRef(SSX* ctx) {
  std::vector<std::string> docs;
  for (NameObj* nm : liveNames(ctx))
    if (nm->linkDoc) docs.push_back(strOf(ctx, nm->linkPath));
  return textList(docs);
}

// The first linked name whose path equals element 0 gets the new path, and the loop ends there;
// without a match nothing changes.
KelData SSKelSetRef(SSX* ctx, KelData args) {
  const std::string from = KvStrPtrFromArray(args, 0);
  const char* to = KvStrPtrFromArray(args, 1);
  for (NameObj* nm : liveNames(ctx))
    if (nm->linkDoc && from == strOf(ctx, nm->linkPath)) {
      nm->linkPath = mkshared(ctx, to);
      break;
    }
  return KV_NULL;
}

// The result is inverted: 0 means fully absolute and 1 means some part is relative. Text that
// cannot be parsed gives null.
KelData SSKelIsRngAbs(SSX* ctx, KelData textArg) {
  const char* text = KvStrPtrFromDataPtr(textArg);
  RRng r{};
  if (!ssPrsRArea(ctx, text, &r, curSheet(ctx))) return KV_NULL;
  // A sheet counts only where the text names one (a sheet prefix ends in ":").
  const bool sheets = !std::strchr(text, ':') || (r.sheetAAbs && r.sheetBAbs);
  // Both corners count, so one relative row or column in either is enough for a result of 1.
  const bool absolute = r.colAAbs && r.rowAAbs && r.colBAbs && r.rowBAbs && sheets;
  return KvMakeIntData(absolute ? 0 : 1);
}

KelData SSKelIsHelpCell(SSX* ctx) {
  if (!ctx->curWin) return KvMakeIntData(0);
  const Coord& at = ctx->curWin->openCell;
  const uint32_t id = GetCell(ctx, at.col, at.row, at.sheet);
  const int type = id ? ObjType(ctx, id) : SS_KIND_BLANK;
  // Yes, given as -1, for an error cell or for a formula whose result is neither a number nor a
  // text. An empty place counts as blank and gives 0.
  const bool help = type == SS_KIND_ERROR ||
                    (type < SS_KIND_NUMBER && type != SS_KIND_FORM_NUM && type != SS_KIND_FORM_TEXT);
  return KvMakeIntData(help ? -1 : 0);
}

// A result of 0 is raised as an error with the message the check wrote; any other result is
// returned in a one-element array.
KelData SSKelVfyArrFormulas(SSX* ctx) {
  char message[1025] = "";
  const int result = VfyArrayFormulas(ctx, message, sizeof message);
  if (result == 0) SSKelAbort(ctx, 4135, nullptr, message);
  return KvAddIntToArray(KvMakeArray(1), 0, result);
}

// Returns an error code where others raise, so that SSKelPutArrayFormula can clear its entry flag
// before aborting. Errors met during the entry itself are left pending on the context for the
// caller to look at.
int SSKelDoPutCell(SSX* ctx, const char* cell, const char* text, int) {
  Rng r;
  // An unreadable cell text and a missing window share one code, and both are found before any
  // state is changed.
  if (!PrsCell(ctx, cell, &r) || !ctx->curWin) return 20580;
  // The entry is made at the cell as if the cursor stood there; the cursor stays put.
  const Coord saved = ctx->curWin->openCell;
  ctx->curWin->openCell = Coord{r.row1, r.col1, r.sheet1};
  ctx->macroPut = 1;
  ssLoadCellWithCallback(ctx, text, SSCB_CELL_LOAD);
  ctx->macroPut = 0;
  SSTouchRng(ctx, &r);
  ctx->curWin->openCell = saved;
  return 0;
}

// The formula is entered through the first cell only. arraySel carries the whole range, and
// arrayEntry marks the entry as an array formula while it is made.
KelData SSKelPutArrayFormula(SSX* ctx, KelData args) {
  char where[1026];
  std::snprintf(where, sizeof where, "%s", KvStrPtrFromArray(args, 0));
  Rng r;
  if (!PrsRange(ctx, where, &r) && !PrsCell(ctx, where, &r)) SSKelAbort(ctx, 20576, where, nullptr);
  char corner[64];
  // A range of one cell is built from the first corner so that getrngstr can write it in the text
  // form SSKelDoPutCell parses.
  Rng first{r.row1, r.row1, r.col1, r.sheet1, r.col1, r.sheet1};
  getrngstr(ctx, corner, &first);
  ssInitKelErrorVars(ctx);
  ctx->arrayEntry = 1;
  ctx->arraySel = r;
  const int code = SSKelDoPutCell(ctx, corner, KvStrPtrFromArray(args, 1), 1);
  // The flag is cleared before either abort below can be taken; left set, it would apply to later
  // entries.
  ctx->arrayEntry = 0;
  if (code) SSKelAbort(ctx, code, corner, nullptr);
  failOnPending(ctx);
  return KV_NULL;
}

KelData SSKelCellFile(SSX* ctx, KelData args) {
  char where[1026];
  std::snprintf(where, sizeof where, "%s", KvStrPtrFromArray(args, 0));
  ssInitKelErrorVars(ctx);
  ctx->inMacro = 1;
  // A refused entry and a pending error both raise here, so the type below is set only after the
  // text has gone in.
  if (const int code = SSKelDoPutCell(ctx, where, KvStrPtrFromArray(args, 1), 0)) SSKelAbort(ctx, code, where, nullptr);
  failOnPending(ctx);
  const int type = KvIntFromArray(args, 2);
  Rng r;
  // Only these two neighbouring types are accepted; with any other value the cell keeps the type
  // its text gave it.
  if ((type == SS_KIND_FILE_TEXT || type == SS_KIND_FILE_TEXT + 1) && PrsCell(ctx, where, &r))
    if (const uint32_t id = GetCell(ctx, r.col1, r.row1, r.sheet1)) SetType(ctx, id, type, 1);
  return KV_NULL;
}

KelData SSKelFontFace(SSX* ctx) {
  const TypefaceTable& t = ctx->doc->faceTable;
  return KvAddStrToArray(KvMakeArray(1), 0, t.count > 0 && t.names[0] ? t.names[0] : "");
}

// Builds the 28 status elements, 17 numbers from a table and then 11 added one at a time. Macros
// pick them out by position, so a new one cannot be put in the middle.
KelData GiveStatusToKel(SSX* ctx) {
  // The bounds are recomputed first, because the last column, row and sheet are reported from the
  // document fields.
  ComputeBounds(ctx);
  const SSDoc* d = ctx->doc;
  CellAttrs def;
  ssGetCellAttrsForDump(ctx, &def, ctx->defaultAttr);
  const Coord at = ctx->curWin ? ctx->curWin->openCell : Coord{0, 0, 0};
  int style = def.numStyle, precision = def.precision;
  // Style 2 with precision 15 is reported as 0. KelSSSetGlobalNumText goes the other way and turns
  // 0 into that pair.
  if (style == 2 && precision == 15) style = 0;
  // A face index beyond the table falls back to the first face, and an empty table gives an empty
  // name.
  const int face = def.font.face < d->faceTable.count ? def.font.face : 0;
  const char* faceName = d->faceTable.count > 0 && d->faceTable.names[face] ? d->faceTable.names[face] : "";
  std::string color;
  if (def.color == 253) color = XLT("WorkArea Foreground");
  else if (def.color >= 0 && def.color < d->colorMap.count && d->colorMap.entries[def.color].name)
    color = d->colorMap.entries[def.color].name;
  // Yes and no are given as -1 and 0. Stored alignments count from 1 with 0 for unset: a numAlign
  // of 3 is reported as 2, while unset gives 0 for text and 1 for numbers.
  const int values[] = {at.col, at.row, d->calcMode != 0 ? -1 : 0, d->calcMode,
                        ctx->curWin && ctx->curWin->activeEdit ? -1 : 0, ctx->pointerMode ? -1 : 0, d->maxCol,
                        d->maxRow, (d->calcFlags[0] & CALC1_CHART_PREF) ? -1 : 0, d->iterations, d->pointSize,
                        d->pointSize, d->textAlign ? d->textAlign - 1 : 0, d->numAlign ? d->numAlign - 1 : 1, style,
                        precision, def.font.style & 3};
  KelData a = KvMakeArray(28);
  int i = 0;
  for (int v : values) a = KvAddIntToArray(a, i++, v);
  a = KvAddStrToArray(a, i++, faceName);                      // FACE
  // One style value packs three fields: the low two bits, then two for italic, then three for
  // underline. A style of 0x25 gives 1, 1 and 2.
  a = KvAddIntToArray(a, i++, (def.font.style >> 4) & 7);     // UNDERLINE
  a = KvAddIntToArray(a, i++, (def.font.style >> 2) & 3);     // ITALIC
  a = KvAddStrToArray(a, i++, color.c_str());                 // COLOR
  a = KvAddIntToArray(a, i++, d->gridStyle);                  // GRIDSTYLE
  a = KvAddIntToArray(a, i++, def.wrap);                      // WRAP_TEXT
  a = KvAddIntToArray(a, i++, at.sheet);                      // OPEN_SHEET
  a = KvAddIntToArray(a, i++, d->maxSheet);                   // BOTTOM_SHEET
  a = KvAddIntToArray(a, i++, ctx->docColWidth);              // DEFCOLWIDTH
  a = KvAddIntToArray(a, i++, (d->calcFlags[0] & CALC1_MINIMAL) ? -1 : 0);
  // The division drops the remainder, so an interval of 2500 is reported as 2.
  return KvAddIntToArray(a, i, d->calcInterval / 1000);       // CALC_INTERVAL
}

KelData ssResetRtLink(SSX* ctx, KelData, KelData delay) {
  // With a nonzero delay the reset is only noted, and ssVfyLiveFeedEnable carries it out later.
  if (KvIntFromDataPtr(delay)) ctx->rtResetPending = 1;
  else ResetRtStatus(ctx);
  return KV_NULL;
}

// Marks every registered cell obsolete and new and then recalculates once. Nothing happens unless
// there is a registry and the document has CALC2_NO_AUTO_RT_INSERT set.
KelData SSKelUpdtRTICells(SSX* ctx) {
  SSDoc* d = ctx->doc;
  const uint32_t list = d->rtContribRegistry;
  if (!list || !(d->calcFlags[1] & CALC2_NO_AUTO_RT_INSERT)) return KV_NULL;
  // The override must last through ReCalc, since that is where the marked cells are worked out,
  // and it is cleared straight after.
  ctx->rtContribOverride = 1;
  // Going from the end means that an entry dropped on the way would not shift the ones still to
  // come.
  for (int i = zSizeArray(ctx, list) - 1; i >= 0; --i) {
    const uint32_t id = zReadArray(ctx, list, nullptr, i, nullptr);
    if (!CellPtr(ctx, id)) continue;
    ssMakeCellObs(ctx, id, 1);
    // The pointer is fetched again instead of being kept across ssMakeCellObs, and is tested in
    // case the cell is gone.
    if (CellObj* c = CellPtr(ctx, id)) c->setFlag(CELL_F_NEW);
    ssSenseScan(ctx, id);
  }
  ReCalc(ctx, 1);
  ctx->rtContribOverride = 0;
  return KV_NULL;
}

KelData ssVfyLiveFeedEnable(SSX* ctx) {
  if (ctx->rtResetPending) {
    // The flag is cleared with the reset, so several delayed requests lead to a single reset.
    ctx->rtResetPending = 0;
    ResetRtStatus(ctx);
  }
  return KV_NULL;
}

namespace {
struct Corners {
  // -1 means no cell was seen. any counts formatted blanks as well; nonBlank leaves them out.
  Coord any{-1, -1, -1}, nonBlank{-1, -1, -1};
};
int noteCorners(SSX* ctx, uint32_t id, const Coord* at, void* data) {
  auto* c = static_cast<Corners*>(data);
  // Row, column and sheet are raised separately, so the corner need not be a real cell: cells at
  // row 5 column 1 and row 2 column 7 give row 5, column 7.
  auto widen = [at](Coord& corner) {
    corner.row = std::max(corner.row, at->row);
    corner.col = std::max(corner.col, at->col);
    corner.sheet = std::max(corner.sheet, at->sheet);
  };
  widen(c->any);
  if (ObjType(ctx, id) != SS_KIND_BLANK) widen(c->nonBlank);
  return 1;
}
}  // namespace

// Finds the far corners for the given sheets by walking their cells, without touching the
// document's own bounds. If no cell is met, the corners stay at -1.
void ssLocalComputeBounds(SSX* ctx, int firstSheet, int lastSheet, Coord* any, Coord* nonBlank) {
  Corners c;
  const Rng all{0, 32766, 0, int16_t(firstSheet), 701, int16_t(lastSheet)};
  RngAction(ctx, &all, noteCorners, &c);
  *any = c.any;
  *nonBlank = c.nonBlank;
}

// Only pulls values down to the bounds and never reports an empty result. With a last row of 9,
// rows 20 to 30 become 9 to 9.
void ssVfyRangeBounds(SSX* ctx, Rng* r) {
  ComputeBounds(ctx);
  const SSDoc* d = ctx->doc;
  r->col1 = std::min<int16_t>(r->col1, d->maxCol);
  r->col2 = std::min<int16_t>(r->col2, d->maxCol);
  r->row1 = std::min(r->row1, d->maxRow);
  r->row2 = std::min(r->row2, d->maxRow);
  r->sheet1 = std::min<int16_t>(r->sheet1, d->maxSheet);
  r->sheet2 = std::min<int16_t>(r->sheet2, d->maxSheet);
}

// Returns 1 if the text already has a colon, and 0 after adding one: a sheet text of B becomes
// B:A1. The addition is cut off if the buffer is too short.
int ssAddCellToSheetString(SSX*, char* text, size_t size) {
  if (std::strchr(text, ':')) return 1;
  const size_t n = std::strlen(text);
  std::snprintf(text + n, size > n ? size - n : 0, ":A1");
  return 0;
}

namespace {
struct Removal {
  std::vector<Coord> cells;
  Coord keep;  // the non-blank corner: blanks inside it go only when unformatted
};
int collectEmpty(SSX* ctx, uint32_t id, const Coord* at, void* data) {
  auto* r = static_cast<Removal*>(data);
  // Cells outside the kept corner can only be blanks, as that corner is the furthest row and
  // column holding content. With a corner at row 9, column 3, a formatted blank at row 4, column 2
  // stays and one at row 12 goes.
  const bool inside = at->row <= r->keep.row && at->col <= r->keep.col;
  const CellObj* c = CellPtr(ctx, id);
  if (!inside || (ObjType(ctx, id) == SS_KIND_BLANK && c && c->attr == ctx->defaultAttr)) r->cells.push_back(*at);
  return 1;
}
}  // namespace

KelData SSKelDeleteEmptyCells(SSX* ctx) {
  for (int s = 0; s < ctx->doc->nPlates; ++s) {
    Coord any, nonBlank;
    ssLocalComputeBounds(ctx, s, s, &any, &nonBlank);
    // A row of -1 means the sheet has no cells at all. A sheet with nothing but blanks goes on
    // with a kept corner of -1, so every one of its cells is removed.
    if (any.row < 0) continue;
    // Collected first: removing cells while the walk runs would change what it walks.
    Removal r;
    r.keep = nonBlank;
    const Rng sheet{0, any.row, 0, int16_t(s), any.col, int16_t(s)};
    RngAction(ctx, &sheet, collectEmpty, &r);
    for (const Coord& at : r.cells) PutCell(ctx, 0, &at, SS_KIND_REMOVE, 0, 0, 0, 0);
  }
  return KV_NULL;
}

// Writes the attribute table, the row and column formats and one line for each cell. Failures are
// gathered in status, so the clean-up is reached before any error is raised.
KelData SSKelDebugDumpAttrs(SSX* ctx, KelData name) {
  if (!KvIsString(name)) SSKelAbort(ctx, 4135, nullptr, XLT("filename not specified"));
  const std::string path = ssKelCut(KvStrPtrFromDataPtr(name));
  // The dump is made whole in memory and replaces an older file only then; a file
  // that cannot be written is refused before anything is made.
  if (const int refused = KvOutputRefusal(path.c_str())) {
    errno = refused;
    SSKelStrAbort(ErrnoErr(), nullptr, path.c_str());
  }
  SSDumpWriter& w = ssDumpWriter();
  // The writer is shared, so a buffer left over from another dump is released before a new one is
  // allocated.
  if (w.buffer.data) ssFreeWriteBuf(ctx, &w.buffer);
  int status = ssAllocWriteBuf(ctx, &w.buffer) ? 0 : ErrnoErr();
  AGetDefaultFileInfo(&w.info);
  // The dumping flag is put back to its earlier value afterwards, in case a dump was already
  // marked as running.
  const bool wasDumping = w.dumping;
  w.dumping = true;
  if (status == 0) {
    try {
      // The table goes first because the cell lines below take their attribute text from it by
      // index.
      DumpAttrTable(ctx, true);
      DumpRowColFormats(ctx, nullptr);
      Rng all{0, 32766, 0, 0, 701, 255};
      if (ssTruncRangeToBounds(ctx, &all)) {
        std::string line;
        for (int s = all.sheet1; s <= all.sheet2; ++s)
          for (int row = all.row1; row <= all.row2; ++row) {
            // A row with no storage has no cells, which saves looking up each of its columns.
            if (!ssGetRowP(ctx, s, row)) continue;
            for (int col = all.col1; col <= all.col2; ++col) {
              const uint32_t id = GetCell(ctx, col, row, s);
              const CellObj* cell = id ? CellPtr(ctx, id) : nullptr;
              if (!cell) continue;
              // An attribute index outside the table gives a line holding only the coordinate. The
              // clear matters because line is reused from the cell before.
              if (cell->attr < w.attrCount) line = w.attrStrings[cell->attr];
              else line.clear();
              char coord[96];
              const Coord at{row, int16_t(col), int16_t(s)};
              getfullstrcord(ctx, coord, &at);
              line += coord;
              // The first colon is changed before the closing mark is added, so the ending stays
              // intact: a semicolon for a formula, a colon for anything else.
              if (const size_t colon = line.find(':'); colon != std::string::npos) line[colon] = '!';
              line += CellIsFormula(ctx, cell->kind) ? ";\n" : ":\n";
              fdump(ctx, "%s", line.c_str());
            }
          }
      }
    } catch (...) {
      // The write buffer could not grow.
      status = ErrnoErr();
    }
  }
  // Reached after a failure as well as a success, since the exception was caught above.
  freeDumpAttrTable(ctx);
  w.dumping = wasDumping;
  if (status == 0) {
    const KvReplaceResult r =
        KvSafeReplaceFileBytes(path, KvTargetMode(path), w.buffer.data, size_t(w.buffer.length));
    if (r.stage != KV_REPLACE_OK) {
      // If the replace failed without giving an error number, EIO stands for it, so that the
      // status is not taken from a stale errno.
      errno = r.err ? r.err : EIO;
      status = ErrnoErr();
    }
  }
  // The buffer is released before the abort, which does not return.
  ssFreeWriteBuf(ctx, &w.buffer);
  if (status) SSKelStrAbort(status, XLT("Error writing to file "), path.c_str());
  return KV_NULL;
}

KelData SSGetDateStr(SSX* ctx, KelData args) {
  const double serial = KvFloatFromArray(args, 0);
  char text[128] = "";
  // A serial above the limit is not converted at all. That case and a failed conversion both
  // return an empty text.
  if (serial <= 109939 && !getDateStr(ctx, serial, KvIntFromArray(args, 1), text, sizeof text, 1)) text[0] = '\0';
  return KvAddStrToArray(KvMakeArray(1), 0, text);
}

KelData SSKelBuiltinNames(SSX* ctx, KelData whichArg) {
  if (!KvIsString(whichArg)) return KV_NULL;
  // The category strings are set up before they are listed or compared with the argument.
  ssInitCatgStrs(ctx);
  const std::string which = KvStrPtrFromDataPtr(whichArg);
  std::vector<std::string> names;
  if (which == "Categories") {
    for (const char* c : SSCatgStrs)
      if (c && *c) names.push_back(c);
    return textList(names);
  }
  // The word for all functions is compared in its translated form, while Categories above is
  // matched as written. A category without functions, or an unknown one, gives null.
  const bool all = which == XLT("All");
  for (int i = 0; i < ssFuncListCount(); ++i) {
    const FuncListEntry* e = ssFuncListEntry(i);
    if (e && e->name && (all || (e->category && which == e->category))) names.push_back(e->name);
  }
  return textList(names);
}

namespace {
// The result places that hold texts, in the order of dialogTexts: text 0 goes to place 8 and text
// 1 to place 10. globalIsText must name the same places, or one would be filled twice or not at
// all.
constexpr int kGlobalTexts[6] = {8, 10, 11, 12, 13, 14};
bool globalIsText(int i) { return i == 8 || (i >= 10 && i <= 14); }
}  // namespace

KelData SSGetGlobals(SSX* ctx) {
  KelData a = KvMakeArray(16);
  for (int i = 0; i < 16; ++i) {
    if (globalIsText(i)) continue;
    // The first three numbers keep their fractions; the others are cut to whole numbers.
    a = i < 3 ? KvAddFloatToArray(a, i, ctx->dialogNums[i]) : KvAddIntToArray(a, i, int(ctx->dialogNums[i]));
  }
  for (int t = 0; t < 6; ++t) a = KvAddStrToArray(a, kGlobalTexts[t], ctx->dialogTexts[t]);
  return a;
}

// Takes the same layout SSGetGlobals returns, but stores only the numbers. Text places are passed
// over, and an element that is not a number leaves the old value.
KelData SSSetGlobals(SSX* ctx, KelData values) {
  for (int i = 0; i < 16; ++i)
    if (!globalIsText(i) && KvIsNumber(KvArrayElement(values, i)))
      ctx->dialogNums[i] = KvFloatFromArray(values, i);
  return KV_NULL;
}

// ---- the last cell stored and the dialogs' default texts ------------------------

int SSStoreLastCell(SSX* ctx, uint32_t cellId, const Coord* at) {
  SSKelLastCell& last = ssKelUiState(ctx).lastCell;
  // Everything is reset first, so storing nothing at a place leaves only its position and no trace
  // of the cell before.
  last = SSKelLastCell{};
  last.col = at->col;
  last.row = at->row;
  last.sheet = at->sheet;
  const CellObj* cell = cellId ? CellPtr(ctx, cellId) : nullptr;
  if (!cell) return 0;
  // A formula just stored is calculated first where calculation is automatic, as the
  // cell built-ins do: its value and texts are the ones the window shows.
  if (cell->hasFlag(CELL_F_OBS) && ctx->doc->calcMode == 1) {
    CalcCell(ctx, cellId, at->col, at->row, at->sheet);
    // The calculation may have changed the cell, so id and pointer are taken again, and a cell no
    // longer there ends the record with just the position.
    cellId = GetCell(ctx, at->col, at->row, at->sheet);
    cell = cellId ? CellPtr(ctx, cellId) : nullptr;
    if (!cell) return 0;
  }
  last.type = ObjType(ctx, cellId);
  last.value = cell->value;
  char display[SS_DSP_BUFFER], entry[SS_DSP_BUFFER];
  cellTexts(ctx, cellId, cell, last.type, at->col, at->row, at->sheet, display, entry);
  last.display = display;
  last.entry = entry;
  CellAttrs attrs;
  ssGetCellAttrsForDump(ctx, &attrs, cell->attr);
  impexpstr(ctx, ctx->doc->revision, last.style, &attrs);
  last.precision = attrs.precision;
  last.isProtected = attrs.protect ? 1 : 0;
  ssKelUiState(ctx).lastFontSize = SS_GET_CELL_FSIZE_CP(ctx, cell);
  // The hook's result is the protection flag, 0 also when there was no cell.
  return last.isProtected;
}

namespace {
// Cells typed into a window or stored by a macro are the last cell.
[[maybe_unused]] const bool kLastCellInstalled = (SSCellStoredHook = SSStoreLastCell, true);
}  // namespace

// Returns what SSStoreLastCell recorded at the time of the store; the cell itself is not read
// again, so later changes do not show.
KelData SSLastCell(SSX* ctx) {
  const SSKelLastCell& last = ssKelUiState(ctx).lastCell;
  KelData a = KvMakeArray(10);
  a = KvAddIntToArray(a, 0, last.col);
  a = KvAddIntToArray(a, 1, last.row);
  a = KvAddIntToArray(a, 2, last.type);
  a = KvAddStrToArray(a, 3, last.display.c_str());
  a = KvAddStrToArray(a, 4, last.entry.c_str());
  a = KvAddIntToArray(a, 5, last.isProtected);
  a = KvAddStrToArray(a, 6, last.style.c_str());
  a = KvAddIntToArray(a, 7, last.precision);
  a = KvAddFloatToArray(a, 8, last.value);
  a = KvAddIntToArray(a, 9, last.sheet);
  return a;
}

// Writes the default text for one dialog field into out. The buffer is emptied first, so an
// unknown kind, or one with nothing to offer, gives an empty text.
void LoadOneDefault(SSX* ctx, char* out, int kind, int size) {
  if (size <= 0) return;
  out[0] = '\0';
  SSKelUiState& state = ssKelUiState(ctx);
  switch (kind) {
    case 1: TellMarked(ctx, 0, out, size); break;
    case 2: TellMarked(ctx, 1, out, size); break;
    case 5: TellMarked(ctx, 4, out, size); break;
    case 7: TellMarked(ctx, 2, out, size); break;
    case 27: TellMarked(ctx, 3, out, size); break;
    case 3: {
      // Picks the last mark. With no marks the index is held at 0 instead of going to -1.
      const int marks = InfoMarks(ctx, 0);
      DspOneMark(ctx, 0, marks > 0 ? marks - 1 : 0, out, size);
      break;
    }
    // The counter moves on with each call, so repeated calls step through the marks one after
    // another.
    case 4: DspOneMark(ctx, 1, state.defaultCounter++, out, size); break;
    case 6: {
      // Applies only when there is exactly one mark. A mark that is just the open cell is
      // displayed in form 3 and any other in form 2, with at most 16 characters and the
      // terminator.
      if (InfoMarks(ctx, 0) != 1) break;
      Rng m{};
      const bool open = ctx->curWin && !GetMark(ctx, 0, 0, &m) && m.row1 == m.row2 && m.col1 == m.col2 &&
                        m.row1 == ctx->curWin->openCell.row && m.col1 == ctx->curWin->openCell.col &&
                        m.sheet1 == ctx->curWin->openCell.sheet;
      DspOneMark(ctx, open ? 3 : 2, 0, out, std::min(size, 17));
      break;
    }
    case 8: DspOneMark(ctx, 2, 0, out, size); break;
    case 25: DspOneMark(ctx, 3, 0, out, size); break;
    case 9:
      if (ctx->curWin) {
        const Coord c = ctx->curWin->openCell;
        const Rng cell{c.row, c.row, c.col, c.sheet, c.col, c.sheet};
        DspOneRange(ctx, &cell, out, size_t(size));
      }
      break;
    case 14: {
      // out first serves as scratch space: the marked range's text is written there,
      // SSGetColWidths reads it, and the width then replaces it.
      TellMarked(ctx, 2, out, size);
      const int width = SSGetColWidths(ctx, ctx->curWin ? ctx->curWin->view : 0, out);
      std::snprintf(out, size_t(size), "%d", width);
      break;
    }
    default: break;
  }
}

KelData KelSSGetState(SSX* ctx, KelData args) {
  const KelData code = KvArrayElement(args, 0);
  if (!KvIsInt(code)) return KV_NULL;
  const KelData extra = KvArrayElement(args, 1);
  // The extra number is stored before the default is loaded. If it is not an integer, the one from
  // an earlier call stays in force.
  if (KvIsInt(extra)) ssKelUiState(ctx).stateArg = KvIntFromDataPtr(extra);
  char text[900] = "";
  LoadOneDefault(ctx, text, KvIntFromDataPtr(code), int(sizeof text));
  return KvAddStrToArray(KvMakeArray(1), 0, text);
}

KelData KelSSSetGlobalNumText(SSX* ctx, KelData args) {
  int style = KvIntFromArray(args, 0), precision = KvIntFromArray(args, 1);
  // Styles 0 and 99 both mean the general pair of style 2 and precision 15, which GiveStatusToKel
  // reports back as 0.
  if (style == 0 || style == 99) {
    style = 2;
    precision = 15;
  }
  // The current default is copied by value, so the comparison below does not depend on what the
  // calls in between do to it.
  const StyleRecord current = *SS_GET_DEF_STYLE_INFO(ctx);
  // A precision of -1 keeps the one in force.
  if (precision == -1) precision = current.prec;
  // Styles and precisions a format cannot take are brought into range as the cell
  // format built-ins bring them.
  AttrSet set{};
  KelData pair = KvAddIntToArray(KvAddIntToArray(KvMakeArray(2), 0, style), 1, precision);
  ssKelDoSetCellStyle(ctx, pair, &set);
  KvFreeData(pair);
  const bool styleChanged = set.style.code != current.code || set.style.prec != current.prec;
  // If the style and precision come out as they already were, the style is taken out of the set,
  // so that only the alignment may change.
  if (!styleChanged) set.given &= uint8_t(~ASET_STYLE);
  SSKelUiState& state = ssKelUiState(ctx);
  state.numWords[0] = KvIntFromArray(args, 2);
  state.numWords[1] = KvIntFromArray(args, 3);
  // The alignment code is the default's horizontal alignment; its vertical alignment
  // and wrap stay.
  const KelData align = KvArrayElement(args, 4);
  if (KvIsInt(align)) {
    // Vertical alignment sits in bits 0 to 2, horizontal in bits 3 to 5 and wrap in bit 6.
    // Horizontal 2 with vertical 1 and wrap on gives 16 + 1 + 64 = 81.
    set.align = uint8_t(((KvIntFromDataPtr(align) << 3) & 0x38) | (SS_GET_DEF_VALIGN(ctx) & 7) |
                        (SS_GET_DEF_WRAP_TEXT(ctx) << 6));
    set.given |= ASET_ALIGN;
  }
  // ssSetCellAllAttrs works on a cell object, so a temporary one with attribute index 1 is passed;
  // it is never stored in a sheet.
  CellObj def{};
  def.attr = 1;
  ssSetCellAllAttrs(ctx, &def, &set);
  if (styleChanged && ssInJavaMode(ctx)) SSactionAll(ctx, SSJVDefStyleNumNoter, nullptr);
  ssKelRepaintAll(ctx);
  return KV_NULL;
}

// The window's remote client asks whether the document has names.
[[maybe_unused]] const bool kHasNamesInstalled = (SSMacroHook.hasNames = ssHasNames, true);
