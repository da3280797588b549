// Location texts are read and written by the engine's parsers and the window's text
// makers; these built-ins only check the macro values, cut texts to the 1,025-byte
// location buffers and shape the results.
#include "kelrangetext.h"
#include "kelselect.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "attrpool.h"
#include "charts.h"
#include "kelcall.h"
#include "kelcells.h"
#include "kelclip.h"
#include "kelattrinfo.h"
#include "kelborders.h"
#include "kelpreview.h"
#include "kelprint.h"
#include "kelrange.h"
#include "kelrefs.h"
#include "kelsheets.h"
#include "kelstate.h"
#include "kelwindow.h"
#include "names.h"
#include "objlist.h"
#include "objtable.h"
#include "refparse.h"
#include "refstr.h"
#include "rnglist.h"
#include "sheetstore.h"
#include "ssobj.h"
#include "textimport.h"
#include "autoformat.h"
#include "kvdump.h"
#include "xlt.h"

namespace {

// Null until ssSetPreviewOps is called. The pointer is kept and the table is not copied, so the
// table has to stay alive as long as it is installed.
const SSPreviewOps* gPreview = nullptr;

// Room for a range text whose two corners carry sheet names of 1,025 characters.
constexpr size_t kWide = 2 * 1100 + 64;

std::string cut(const char* text) { return ssKelCut(text); }

KelData textData(const std::string& text) { return KvMakeStrData(int(text.size()), text.c_str()); }

// Without a window the cursor counts as the first cell of sheet 0, so relative texts still have a
// base.
Coord cursorOf(SSX* ctx) { return ctx->curWin ? ctx->curWin->openCell : Coord{0, 0, 0}; }

std::string fullRange(SSX* ctx, const Rng& r) {
  char out[kWide];
  getfullrngstr(ctx, out, &r);
  return cut(out);
}

std::string fullCell(SSX* ctx, const Coord& c) {
  char out[kWide];
  getfullstrcord(ctx, out, &c);
  return cut(out);
}

// The next item of a location list as the prompt reader splits it: blanks skipped,
// up to a blank or a comma; the rest after its separator.
std::string nextItem(const char*& p) {
  while (*p == ' ') ++p;
  const char* start = p;
  while (*p && *p != ' ' && *p != ',') ++p;
  std::string item(start, size_t(p - start));
  // Steps over one separator. From "A1, B2" the first call gives "A1" and leaves p on the blank,
  // which the next call skips. Two commas in a row give an empty item.
  if (*p) ++p;
  return item;
}

[[noreturn]] void failWith(SSX* ctx, int code, const std::string& subject) {
  SSKelAbort(ctx, code, subject.c_str(), nullptr);
}

std::string decimal(KelData v) { return std::to_string(KvIntFromDataPtr(v)); }

// Reads a slot that may be left out: null gives the fallback, any other value is converted.
int intIn(KelData a, int i, int otherwise) {
  const KelData v = KvArrayElement(a, i);
  return v == KV_NULL ? otherwise : KvIntFromDataPtr(v);
}

// Sub-codes 5 and 8: [c1, r1, c2, r2, (s1), (s2)] with the sheets defaulting to the
// cursor's.
KelData rangeTextOf(SSX* ctx, KelData a) {
  if (!KvIsArray(a)) return KV_NULL;
  const int sheet = cursorOf(ctx).sheet;
  // The slots read in place: past the array's end a part reads as null.
  const auto* array = reinterpret_cast<const KelArrayRec*>(KvRecordOf(a));
  auto part = [&](int i) { return i < array->count ? array->slots[i] : KV_NULL; };
  auto partOr = [&](int i, int otherwise) { return part(i) == KV_NULL ? otherwise : KvIntFromDataPtr(part(i)); };
  Rng r{};
  r.col1 = int16_t(KvIntFromDataPtr(part(0)));
  r.row1 = KvIntFromDataPtr(part(1));
  r.col2 = int16_t(KvIntFromDataPtr(part(2)));
  r.row2 = KvIntFromDataPtr(part(3));
  r.sheet1 = int16_t(partOr(4, sheet));
  r.sheet2 = int16_t(partOr(5, sheet));
  // The unsigned casts let one comparison refuse both ends, since -1 turns into a very large
  // number. A corner outside the grid gives null, not an error.
  if (unsigned(r.col1) > SS_LAST_COL || unsigned(r.col2) > SS_LAST_COL || unsigned(r.row1) > SS_LAST_ROW ||
      unsigned(r.row2) > SS_LAST_ROW || unsigned(r.sheet1) > SS_LAST_SHEET || unsigned(r.sheet2) > SS_LAST_SHEET)
    return KV_NULL;
  char out[kWide];
  getfullrngstr(ctx, out, &r);
  // Cut to 1,024 characters, so that the text with its end mark fits a location buffer.
  return KvMakeStrData(int(strnlen(out, 1024)), out);
}

KelData cellTextOf(SSX* ctx, KelData a) {
  if (!KvIsArray(a)) return KV_NULL;
  // The macro array holds column, row, sheet, but Coord starts with the row, hence slot 1 before
  // slot 0. A missing sheet is taken from the cursor.
  Coord c{KvIntFromArray(a, 1), int16_t(KvIntFromArray(a, 0)), int16_t(intIn(a, 2, cursorOf(ctx).sheet))};
  if (unsigned(c.col) > SS_LAST_COL || unsigned(c.row) > SS_LAST_ROW || unsigned(c.sheet) > SS_LAST_SHEET)
    return KV_NULL;
  return textData(fullCell(ctx, c));
}

KelData cellArray(const Coord& c) {
  KelData a = KvMakeArray(3);
  a = KvAddIntToArray(a, 0, c.col);
  a = KvAddIntToArray(a, 1, c.row);
  return KvAddIntToArray(a, 2, c.sheet);
}

// Sub-code 19: the window shows the area's first cell at its top-left, the cursor on it.
KelData showArea(SSX* ctx, KelData arg) {
  const std::string text = cut(KvStrPtrFromDataPtr(arg));
  Rng r{};
  // A text that does not read raises the error before the window is touched.
  if (!PrsArea(ctx, text.c_str(), &r)) failWith(ctx, 20576, text);
  if (SSWin* w = ctx->curWin) {
    w->openCell = Coord{r.row1, r.col1, r.sheet1};
    w->topLeft = w->openCell;
    // The remembered positions are set to -1, which no cell has, so they cannot match the new
    // top-left cell.
    w->lastTopLeft = Coord{-1, -1, -1};
    w->lastScrollX = w->lastScrollY = -1;
    w->repositionEdit = 1;
  }
  ssKelRepaintAll(ctx);
  return KV_NULL;
}

KelData overflowSwitch(SSX* ctx, KelData arg) {
  SSKelUiState& s = ssKelUiState(ctx);
  // The macro passes 0 to hide, as a plain value or in slot 0 of an array, while the state keeps
  // the opposite sense.
  const bool hidden = KvIntFromDataPtr(KvIsArray(arg) ? KvArrayElement(arg, 0) : arg) == 0;
  // Asking for the state already in force causes no repaint.
  if (hidden != s.overflowHidden) {
    s.overflowHidden = hidden;
    ssKelRepaintAll(ctx);
  }
  return KV_NULL;
}

// Sub-code 15: a chart's data are checked for changes.
KelData checkChart(SSX* ctx, KelData arg) {
  if (!KvIsString(arg)) return KV_NULL;
  SSObj* obj = GetNamedObj(ctx, cut(KvStrPtrFromDataPtr(arg)).c_str());
  // A name that belongs to no object, or to an object that is not a chart, is passed over quietly.
  if (obj && obj->type == SSOBJ_CHART) ssVfyChartUpdate(ctx, obj);
  return KV_NULL;
}

KelData realTimeAutoStart(SSX* ctx) {
  const SSDoc* d = ctx->doc;
  const bool autoStart = d->calcFlags[1] & CALC2_RT_NO_AUTO;
  const bool loadedWithLinks = !(d->calcFlags[1] & CALC2_NO_AUTO_RT_INSERT) && (d->calcFlags[1] & CALC2_RT_INSERT);
  return KvMakeIntData(autoStart && loadedWithLinks ? -1 : 0);
}

}  // namespace

KelData ssKelRangeArray(const Rng& r) {
  // Made at its size and filled in place: every range text conversion returns one.
  KelData a = KvMakeArray(6);
  // Columns come before rows here, in the same order in which rangeTextOf reads its slots, so the
  // result can be turned back into text.
  const int parts[6] = {r.col1, int(r.row1), r.col2, int(r.row2), r.sheet1, r.sheet2};
  // Slots are written straight into the new array, so all six have to be filled. A number within
  // the immediate range is stored in the slot itself, and a larger one gets its own data value.
  KelData* slots = KvArrayDataAddr(a);
  for (int k = 0; k < 6; ++k)
    slots[k] = parts[k] >= KV_IMMEDIATE_MIN && parts[k] <= KV_IMMEDIATE_MAX ? KvImmediate(parts[k]) : KvMakeIntData(parts[k]);
  return a;
}

// Both ends belong to the span: with first 2 and last 4, the values 2, 3 and 4 give 1.
int plateEnclosed(int first, int last, int value) { return first <= value && value <= last ? 1 : 0; }

// With several at 0 the text must hold exactly one range and the result is its six-part array.
// Otherwise the result is an array of such arrays in the order of the text. A blank text, or one
// that is not a string, gives null in both modes.
KelData SSKelStrToRange(SSX* ctx, KelData value, int several) {
  if (!KvIsString(value)) return KV_NULL;
  const std::string text = cut(KvStrPtrFromDataPtr(value));
  const char* p = text.c_str();
  while (*p == ' ') ++p;
  if (!*p) return KV_NULL;
  const Coord base = cursorOf(ctx);
  KelData out = several ? KvMakeArray(0) : KV_NULL;
  int n = 0;
  for (;;) {
    while (*p == ' ') ++p;
    if (!*p) break;
    const std::string item = nextItem(p);
    Rng r{};
    RRng rr{};
    // The ordinary reader is tried first. If it refuses the item, the item is parsed as a relative
    // range and resolved against the cursor, which is read once before the loop so that all items
    // share one base.
    if (Read1(ctx, several ? 1 : 0, item.c_str(), &r) == PROMPT_OK) {
      ssVfyRange(ctx, &r);
    } else if (!item.empty() && PrsRArea(ctx, item.c_str(), &rr)) {
      RRngToRng(ctx, &rr, &r, &base);
    } else {
      // One unreadable item fails the whole text, and the ranges gathered so far are freed.
      KvFreeData(out);
      return KV_NULL;
    }
    if (!several) {
      while (*p == ' ') ++p;
      // Text left after the first range makes the result null: "A1 B2" fails here. "A1," passes,
      // because nextItem has already consumed the comma.
      return *p ? KV_NULL : ssKelRangeArray(r);
    }
    out = KvAddArrayToArray(out, n++, ssKelRangeArray(r));
  }
  return out;
}

KelData SSKelRngStrToAbsRngStr(SSX* ctx, KelData value) {
  if (!KvIsString(value)) return KV_NULL;
  const std::string text = cut(KvStrPtrFromDataPtr(value));
  RRng rr{};
  if (!PrsRArea(ctx, text.c_str(), &rr)) return KV_NULL;
  // The parsed range is made absolute before it is written out again. The cursor is still passed
  // as the base that the text maker asks for.
  absolutifyRRng(ctx, &rr);
  const Coord base = cursorOf(ctx);
  char out[kWide];
  getRfullrngstr(ctx, out, &rr, &base);
  return textData(cut(out));
}

// One entry point for many small conversions, chosen by sub-code. Their failures differ: some
// raise a macro error with the text as subject, others return null, so a macro has to know which
// to expect.
KelData SSKelPrsRngFuncs(SSX* ctx, KelData subCode, KelData args) {
  switch (KvIntFromDataPtr(subCode)) {
    case 1: {
      const std::string text = cut(KvStrPtrFromDataPtr(args));
      Rng r{};
      if (!PrsCols(ctx, text.c_str(), &r)) failWith(ctx, 20577, text);
      return KvMakeIntData(r.col1);
    }
    case 2: {
      const int col = KvIntFromDataPtr(args);
      // A value that is not a number gets the same error as a column outside the grid, with its
      // integer reading as the subject.
      if (!KvIsNumber(args) || col < 0 || col > SS_LAST_COL)
        SSKelAbort(ctx, 4135, decimal(args).c_str(), XLT("Invalid column number"));
      char out[40];
      getcolstr(ctx, out, col);
      return textData(out);
    }
    case 3: {
      const std::string text = cut(KvStrPtrFromDataPtr(args));
      Rng r{};
      if (!PrsCell(ctx, text.c_str(), &r)) failWith(ctx, 20580, text);
      return cellArray(Coord{r.row1, r.col1, r.sheet1});
    }
    case 4: {
      // A text within the location buffer is read where it lies.
      const char* given = KvStrPtrFromDataPtr(args);
      // The copy is made just for texts over 1,024 bytes. For shorter ones the string stays empty
      // and the parser reads the macro's own text.
      const std::string longer = strnlen(given, 1025) > 1024 ? cut(given) : std::string();
      Rng r{};
      // Unlike the column and cell sub-codes, a text that does not read gives null here, so a
      // macro can use this to test one.
      return PrsArea(ctx, longer.empty() ? given : longer.c_str(), &r) ? ssKelRangeArray(r) : KV_NULL;
    }
    case 5:
    case 8: return rangeTextOf(ctx, args);
    case 6: return cellTextOf(ctx, args);
    case 7: return SSKelStrToRange(ctx, args, 0);
    case 9: {
      const int sheet = KvIntFromDataPtr(args);
      if (!KvIsNumber(args) || sheet < 0 || sheet > SS_LAST_SHEET)
        SSKelAbort(ctx, 4135, decimal(args).c_str(), XLT("Invalid sheet number"));
      char out[1200];
      getplatestr(ctx, out, sheet, 1);
      return textData(cut(out));
    }
    case 10: {
      const std::string text = cut(KvStrPtrFromDataPtr(args));
      int length = 0, sheet = 0;
      if (!IsPlatePrefix(ctx, text.c_str(), &length, &sheet)) failWith(ctx, 20579, text);
      return KvMakeIntData(sheet);
    }
    case 11: return textData(fullCell(ctx, cursorOf(ctx)));
    case 12: return cellArray(cursorOf(ctx));
    case 13: return realTimeAutoStart(ctx);
    case 14: return ssKelTakePasteResult(ctx);
    case 15: return checkChart(ctx, args);
    case 16: return SSKelViewGetColWidth(ctx, args);
    case 17: return SSKelViewGetRowHeight(ctx, args);
    case 19: return showArea(ctx, args);
    case 20: return KvSSMakeNaData();
    case 21: return KvSSMakeErrorData();
    // Truth is given to macros as -1 in this and the other yes/no sub-codes here.
    case 22: return KvMakeIntData(KvSSIsNa(args) ? -1 : 0);
    case 23: return KvMakeIntData(KvSSIsError(args) ? -1 : 0);
    case 24: return overflowSwitch(ctx, args);
    // Answers whether overflow is shown, the same sense in which sub-code 24 takes its argument:
    // -1 when shown, 0 when hidden.
    case 25: return KvMakeIntData(ssKelUiState(ctx).overflowHidden ? 0 : -1);
    case 26: return SSKelGetViewInfo(ctx, args);
    case 27: return SSKelGetWinInfo(ctx, args);
    case 28: return SSKelIsSafeCallingMacros(ctx, args);
    case 29: return SSKelGetCustomStyles(ctx);
    case 30: return SSKelSetCustomStyles(ctx, args);
    case 31: return SSKelDebugDumpAttrs(ctx, args);
    case 32: return SSKelDeleteEmptyCells(ctx);
    case 33: return SSKelStrToRange(ctx, args, 1);
    case 34: return KelData(SSKelDelimImport(ctx, uintptr_t(args)));
    case 35: return KelData(SSKelColImport(ctx, uintptr_t(args)));
    case 36: return SSKelCellInExtRange(ctx, args);
    case 37: {
      // The result is held back so that the display can be marked for redrawing once the formats
      // are cleared.
      KelData r = SSKelClearFormatsClear(ctx, args);
      ssKelRedisplay(ctx);
      return r;
    }
    case 38: return SSKelAutoFormatUtils(ctx, KvIntFromArray(args, 0), KvArrayElement(args, 1));
    case 39: return SSKelNamedExpUtils(ctx, args);
    default: return KV_NULL;  // 18 among them
  }
}

// ---- chart ranges -----------------------------------------------------------------

namespace {

// Text cells and formulas with a text result are labels. Numbers count as labels just in styles 8
// and 10, and an empty place does not count.
bool isLabelCell(SSX* ctx, int col, int row, int sheet) {
  const uint32_t id = GetCell(ctx, col, row, sheet);
  if (!id) return false;
  const int kind = ObjType(ctx, id);
  if (kind == SS_KIND_TEXT || kind == SS_KIND_FORM_TEXT) return true;
  if (kind == SS_KIND_NUMBER || kind == SS_KIND_FORM_NUM) {
    const CellObj* c = CellPtr(ctx, id);
    const int style = c ? SS_GET_CELL_STYLE_CP(ctx, c) : 0;
    return style == 8 || style == 10;
  }
  return false;
}

}  // namespace

KelData SSKelGetRangeLegendAxisLabels(SSX* ctx, KelData args) {
  const std::string text = cut(KvStrPtrFromArray(args, 0));
  // Raises an error unless the text is exactly one range, which is why the result of Read1 below
  // is not tested.
  ssKelVfyLocation(ctx, text.c_str(), 1, 1);
  Rng r{};
  Read1(ctx, 1, text.c_str(), &r);
  ssVfyRange(ctx, &r);
  const bool seriesInRows = KvIntFromArray(args, 1) != 0;
  bool rowLabels = false, colLabels = false;
  // The search of the top row starts one column past the corner, so the corner cell does not
  // decide, and it stops at the first label. One label is enough to make the row a label row.
  if (r.row2 > r.row1)
    for (int c = r.col1 + 1; c <= r.col2 && !rowLabels; ++c) rowLabels = isLabelCell(ctx, c, r.row1, r.sheet1);
  if (r.col2 > r.col1)
    for (int row = r.row1 + 1; row <= r.row2 && !colLabels; ++row) colLabels = isLabelCell(ctx, r.col1, row, r.sheet1);
  // A one-row range has no label row, a one-column range no label column.
  if (r.row1 == r.row2) rowLabels = false;
  if (r.col1 == r.col2) colLabels = false;
  // For A1:D5 with labels on both sides the data become B2:D5, the row labels B1:D1 and the column
  // labels A2:A5.
  Rng data = r;
  if (rowLabels) data.row1 = r.row1 + 1;
  if (colLabels) data.col1 = int16_t(r.col1 + 1);
  KelData row = KV_NULL, col = KV_NULL;
  if (rowLabels) {
    // Starts from the data and not from the full range, so the corner cell is left out of the
    // label text.
    Rng lr = data;
    lr.row1 = lr.row2 = r.row1;
    row = textData(fullRange(ctx, lr));
  }
  if (colLabels) {
    Rng lc = data;
    lc.col1 = lc.col2 = r.col1;
    col = textData(fullRange(ctx, lc));
  }
  KelData out = KvMakeArray(3);
  out = KvAddStrToArray(out, 0, fullRange(ctx, data).c_str());
  // Series in columns: the label row names them; in rows, the label column does.
  KelData legend = seriesInRows ? col : row, axis = seriesInRows ? row : col;
  // A missing legend or axis leaves its slot null, which tells the macro that no such labels were
  // found.
  if (legend != KV_NULL) out = KvWriteArray(out, 1, legend);
  if (axis != KV_NULL) out = KvWriteArray(out, 2, axis);
  return out;
}

// ---- print preview ----------------------------------------------------------------

void ssSetPreviewOps(const SSPreviewOps* ops) { gPreview = ops; }
const SSPreviewOps* ssPreviewOps() { return gPreview; }

namespace {

// Leaves a message for the caller to raise instead of raising it here. The subject is emptied, so
// that one from an earlier error does not go out with this message.
void setPending(SSX* ctx, const char* message) {
  std::snprintf(ctx->kelErrorMsg, sizeof ctx->kelErrorMsg, "%s", message ? message : "");
  ctx->kelErrorSubject[0] = '\0';
}
void clearPending(SSX* ctx) { ctx->kelErrorMsg[0] = ctx->kelErrorSubject[0] = '\0'; }

}  // namespace

int SSStartPreview(SSX* ctx, KelData job) {
  // Uses the table without a null test, so a caller has to make sure first that a preview with a
  // start function is installed, as SSKelDoPreviewCmd does.
  if (gPreview->running && gPreview->running(ctx)) {
    setPending(ctx, XLT("Print Preview already running"));
    return 1;
  }
  PrintRequest req;
  std::vector<PrintViewEntry> temps;
  // Any failure to read the job is reported as 20576. Pending texts are cleared, so that the error
  // goes out with its number alone.
  if (ssKelReadPrintJob(ctx, job, false, &req, &temps) != 0) {
    clearPending(ctx);
    return 20576;
  }
  // Reading the job may leave an error pending without failing. The preview is then not started,
  // and the pending texts stay for the caller.
  if (ctx->kelError) return ctx->kelError;
  const int status = gPreview->start(ctx, &req);
  if (status) clearPending(ctx);
  return status;
}

KelData SSKelDoPreviewCmd(SSX* ctx, KelData args) {
  const int command = KvIntFromArray(args, 0);
  const KelData arg = KvArrayElement(args, 1);
  // Unknown commands return null before the availability check, so they do not raise an error even
  // without a preview.
  if (command < 1 || command > 10) return KV_NULL;
  // Without the preview linked in, a macro hears so rather than nothing happening.
  if (!gPreview || !gPreview->start) SSKelAbort(ctx, 4135, nullptr, XLT("Print preview is not available"));
  // Table entries may be null; a command without its function does nothing.
  auto call = [&](void (*fn)(SSX*)) {
    if (fn) fn(ctx);
  };
  switch (command) {
    case 1: {
      if (arg == KV_NULL) return KV_NULL;
      // The texts are copied because they lie in the context's own error buffers, which should not
      // be handed to the error call as its arguments.
      if (const int status = SSStartPreview(ctx, arg))
        SSKelAbort(ctx, status, ctx->kelErrorSubject[0] ? std::string(ctx->kelErrorSubject).c_str() : nullptr,
                   ctx->kelErrorMsg[0] ? std::string(ctx->kelErrorMsg).c_str() : nullptr);
      break;
    }
    case 2: call(gPreview->exit); break;
    case 3:
      if (gPreview->reformat) {
        const std::string text = KvIsString(arg) ? cut(KvStrPtrFromDataPtr(arg)) : "";
        // An empty or missing text goes on as null, the same call reformatPreview makes after a
        // page setup change.
        gPreview->reformat(ctx, text.empty() ? nullptr : text.c_str());
      }
      break;
    case 4: call(gPreview->nextPage); break;
    case 5: call(gPreview->prevPage); break;
    case 6: call(gPreview->nextView); break;
    case 7: call(gPreview->prevView); break;
    case 8: call(gPreview->trueZoom); break;
    case 9: {
      SSKelUiState& s = ssKelUiState(ctx);
      // The switch is kept in the macro state and flipped even when the preview has no function to
      // show it.
      s.previewMargins = !s.previewMargins;
      if (gPreview->showMargins) gPreview->showMargins(ctx, s.previewMargins);
      break;
    }
    case 10: call(gPreview->repaint); break;
  }
  return KV_NULL;
}

int SSExtractViewsForBGPrint(SSX* ctx, const char* text, std::vector<PrintViewEntry>* pages) {
  if (!text || *text != '=') return 0;
  // The separator comes from the translated texts, so it can differ by language. With "*" a full
  // text looks like "=2*V1*V2".
  const char sep = XLT("*")[0];
  char* end = nullptr;
  const long count = std::strtol(text + 1, &end, 10);
  // Refuses a text without digits, with something other than the separator after the number, or
  // with a count outside 0 to 256. The caller's list is left untouched.
  if (end == text + 1 || *end != sep || count < 0 || count > 256) return 0;
  std::vector<PrintViewEntry> out;
  const char* p = end + 1;
  for (long i = 0; i < count; ++i) {
    // Traced for "=2*V1*V2": the first round finds a separator and takes "V1", the second finds
    // none and takes the rest, "V2".
    const char* q = std::strchr(p, sep);
    std::string view = q ? std::string(p, size_t(q - p)) : std::string(p);
    // Fewer names than the count promises fails the whole text. The last name alone may end
    // without a separator.
    if (!q && i + 1 < count) return 0;
    view = view.substr(0, 1024);
    // SSPutSpacesInVNames takes a plain char pointer and works on the text where it lies, so the
    // name is copied into a writable buffer with its own end mark.
    std::vector<char> buf(view.begin(), view.end());
    buf.push_back('\0');
    SSPutSpacesInVNames(ctx, buf.data());
    out.push_back(ssKelSplitView(ctx, buf.data()));
    p = q ? q + 1 : p + std::strlen(p);
  }
  *pages = std::move(out);
  // A count of 0 also arrives here with an empty list, which is why ssKelReadPrintJob tests the
  // list as well as this result.
  return 1;
}
