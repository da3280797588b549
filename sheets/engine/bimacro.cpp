// The macro-call entry and the cell-context built-ins. A formula's call of a
// macro-language function goes through the host's macro-call service, which refuses
// it when no interpreter is present or when document-named macros are switched off.
#include "bimacro.h"

#include <cmath>
#include <cstring>
#include <string>

#include "builtins.h"
#include "calcvalue.h"
#include "callframe.h"
#include "evaluate.h"
#include "funcs.h"
#include "kvdump.h"
#include "objtable.h"
#include "ofruntime.h"
#include "refstr.h"
#include "shared.h"
#include "sheetstore.h"
#include "sshost.h"
#include "ssmacro.h"
#include "zarray.h"

namespace {

// One cell of a range as an array element; null for none.
KelData rangeElement(SSX* ctx, int col, int row, int sheet, int flags) {
  // A number or a non-empty text returns at once. Whatever remains is decided by the flags, and
  // SS_FUNC_ERRORS_AS_DATA is tested before SS_RANGE_AS_OPERAND, so an error cell becomes a data
  // value when both are set.
  CellValue cv{};
  ssGetCellValue(ctx, ctx->evalCell, col, row, sheet, &cv, 1);
  if (cv.flags & CV_NUMBER) return KvMakeFloatData(cv.value);
  if (cv.flags & CV_TEXT) {
    if (cv.text && *cv.text) return KvMakeStrData(-1, cv.text);
    // As an operand, an empty text falls through to the last test and, having no error flag,
    // becomes sSPLNOTHING like a blank cell.
    if (!(flags & SS_RANGE_AS_OPERAND)) return 0;
  }
  if ((cv.flags & CV_ERROR) && (flags & SS_FUNC_ERRORS_AS_DATA))
    return cv.error == ARG_NA ? KvSSMakeNaData() : KvSSMakeErrorData();
  if (flags & SS_RANGE_AS_OPERAND)
    return KvMakeFloatData(!(cv.flags & CV_ERROR) ? sSPLNOTHING : cv.error == ARG_NA ? sSPLNA : sSPLERROR);
  return 0;
}

}  // namespace

// Builds from the inside out: cells into a line, lines into a plane, planes into the outer array.
// One sheet of 2 rows and 3 columns gives an array of 2 lines with 3 elements each. Bounds are
// inclusive, so rows 3 to 5 count as 3, and a reversed range gives an empty array.
KelData ssGetRangeVals(SSX* ctx, const Rng* range, int flags) {
  int sheets = range->sheet2 - range->sheet1 + 1;
  int rows = range->row2 - range->row1 + 1;
  int cols = range->col2 - range->col1 + 1;
  if (sheets < 1 || rows < 1 || cols < 1) return KvMakeArray(0);
  KelData outer = KvMakeArray(sheets);
  for (int p = 0; p < sheets; ++p) {
    KelData plane = KvMakeArray(rows);
    for (int r = 0; r < rows; ++r) {
      KelData line = KvMakeArray(cols);
      for (int c = 0; c < cols; ++c) {
        KelData e = rangeElement(ctx, range->col1 + c, range->row1 + r, range->sheet1 + p, flags);
        // A null element is not written, but c still advances, so later cells keep their column
        // position.
        if (e) line = KvWriteArray(line, c, e);
      }
      plane = KvWriteArray(plane, r, line);
    }
    outer = KvWriteArray(outer, p, plane);
  }
  if (sheets > 1) return outer;
  KelData only = KvArrayElement(outer, 0);
  // Only the outer shell may be freed here, because the plane inside it is the value being
  // returned.
  KvFreeArrayButNotContents(outer);
  return only;
}

KelData getRangeVals(SSX* ctx, const Rng* range) { return ssGetRangeVals(ctx, range, 0); }

// The order is row before column, and both row bounds before the column bounds. All are plain
// ints, so swapped arguments would compile unnoticed. Reversed bounds match no cell.
int CellInRange(SSX*, int row, int col, int row1, int row2, int col1, int col2) {
  return row >= row1 && row <= row2 && col >= col1 && col <= col2;
}

int TotalNumRemoteFuncs() { return 0; }
void GetRemoteFuncStrs() {}

// ---- the macro call ----------------------------------------------------------------------

namespace {

std::string currentCellText(SSX* ctx) {
  char buf[64] = {0};
  getfullstrcord(ctx, buf, &ctx->evalCoord);
  return buf;
}

const char* docPath(SSX* ctx) {
  const char* p = ctx->structStrs[SSSTR_TITLE];
  // The result goes to a %s in the trace, so a null title becomes an empty string.
  return p ? p : "";
}

// The failed call's detail for the cell help: the calling cell, the function and the
// two texts the interpreter answered with.
void recordFailure(SSX* ctx, const char* name, KelData result) {
  // The array is kept in the context and reused, so it describes the latest failure only.
  KelData d = ctx->macroErrDetail;
  if (!d) d = KvTaskMakeArray(ctx->task, 4);
  std::string cell = currentCellText(ctx);
  d = KvTaskWriteArray(ctx->task, d, 0, KvTaskMakeStrData(ctx->task, -1, cell.c_str()));
  d = KvTaskWriteArray(ctx->task, d, 1, KvTaskMakeStrData(ctx->task, -1, name));
  // The interpreter's two texts are stored in reverse order, element 1 before element 0. They are
  // copied because the caller frees the result right afterwards.
  d = KvTaskWriteArray(ctx->task, d, 2, KvTaskCopyData(ctx->task, KvArrayElement(result, 1)));
  d = KvTaskWriteArray(ctx->task, d, 3, KvTaskCopyData(ctx->task, KvArrayElement(result, 0)));
  ctx->macroErrDetail = d;
}

// One argument of the formula as an element of the argument array.
KelData argumentElement(SSX* ctx, int st, double v, int32_t flags) {
  switch (st) {
    case ARG_NUMBER: return KvMakeFloatData(v);
    case ARG_TEXT: {
      // For a text, v carries a string id, not a numeric value.
      const char* t = StrText(ctx, uint32_t(v));
      return KvMakeStrData(-1, t ? t : "");
    }
    case ARG_BLANK: return 0;
    case ARG_NA: return KvSSMakeNaData();
    case ARG_ADDRESS: {
      const Coord& c = ctx->arg.argCell;
      KelData a = KvMakeArray(3);
      a = KvAddIntToArray(a, 0, c.col);
      a = KvAddIntToArray(a, 1, c.row);
      return KvAddIntToArray(a, 2, c.sheet);
    }
    case ARG_RANGE_BEGIN:
      if (ctx->arg.rngActive) {
        // Clearing rngActive takes the range as one whole argument. A range status with no active
        // range becomes the error value.
        ctx->arg.rngActive = 0;
        return ssGetRangeVals(ctx, &ctx->arg.rng, flags);
      }
      return KvSSMakeErrorData();
    case ARG_ARRAY: {
      KelData h;
      // The double's bits are an array handle, so they are copied bytewise; a numeric conversion
      // would destroy the handle. The array itself is duplicated because the argument array is
      // freed after the call.
      std::memcpy(&h, &v, sizeof h);
      return KvCopyData(h);
    }
    default: return KvSSMakeErrorData();
  }
}

}  // namespace

double bltDoKelMacro(SSX* ctx, int16_t* status, int32_t* strResult, const char* name,
                     uintptr_t* arrayResult, int32_t flags) {
  if (!name) {
    *status = ARG_NOMACRO;
    return 0;
  }
  // These modes must be set before the first getArg. With flatten at 0 a range arrives whole, as
  // argumentElement expects.
  ctx->arg.flatten = 0;
  ctx->arg.blankMode = 2;
  ctx->arg.firstValue = 0;
  KelData args = KvMakeArray(0);
  double v;
  int st;
  // Only ARG_END stops the reading. An argument in error is passed on as a data value, so it does
  // not prevent the call.
  for (int i = 0; (st = getArg(ctx, &v)) != ARG_END; ++i)
    args = KvWriteArray(args, i, argumentElement(ctx, st, v, flags));

  std::string cell;
  if (KVTrace) {
    cell = currentCellText(ctx);
    KVTracer("Spreadsheet <%s> calling function '%s' from cell %s \n", docPath(ctx), name, cell.c_str());
  }
  *status = ARG_OK;
  SetCurSSTask(ctx->task);
  KelData result = 0;
  int code = KvSSCallDocumentMacro(name, &result, args);
  KvFreeData(args);
  if (KVTrace) {
    // The text is still empty if tracing was switched on during the call.
    if (cell.empty()) cell = currentCellText(ctx);
    KVTracer("Spreadsheet <%s> returned from function '%s' in cell %s \n", docPath(ctx), name, cell.c_str());
  }
  if (code != 0) {
    *status = code == KEL_NO_SUCH_FUNCTION ? ARG_NOMACRO : ARG_MACRO_FAILED;
    // The detail is taken from the result before the result is freed.
    recordFailure(ctx, name, result);
    KvFreeData(result);
    return 0;
  }
  if (KvIsNumber(result)) {
    double r = KvFloatFromDataPtr(result);
    KvFreeData(result);
    // Tested first because a NaN would compare unequal to both reserved values below and be
    // returned as a number.
    if (!std::isfinite(r)) {
      *status = ARG_NUMERR;
      return 0;
    }
    if (r == sSPLNA) {
      *status = ARG_EXPLAINED;
      return sSPLNA;
    }
    if (r == sSPLERROR) {
      *status = ARG_ERROR;
      return 0;
    }
    return r;
  }
  if (KvIsString(result)) {
    const char* t = KvStrPtrFromDataPtr(result);
    // The text enters the context's strings before the result that owns it is freed. The returned
    // double is then the string id, which strResult marks as such.
    uint32_t id = strcopy(ctx, mkshared(ctx, t ? t : ""));
    KvFreeData(result);
    *strResult = 1;
    return double(id);
  }
  if (KvIsBinary(result)) {
    bool na = KvSSIsNa(result);
    KvFreeData(result);
    *status = na ? ARG_EXPLAINED : ARG_ERROR;
    return na ? sSPLNA : 0;
  }
  // An array (or no value at all) is the formula's array result as it stands.
  *arrayResult = result;
  return 0;
}

namespace {

#define MACRO_ARGS                                                                              \
  [[maybe_unused]] SSX *ctx, [[maybe_unused]] int16_t *status, [[maybe_unused]] int32_t *strResult, \
      [[maybe_unused]] uintptr_t *styleOrToken, [[maybe_unused]] uintptr_t *arrayResult, Rng **, \
      int32_t *

double bltKelMacro(MACRO_ARGS) {
  FuncInfo info{};
  // The token holds the handle's high word first, as the formula printer reads it.
  int16_t handle[2] = {int16_t(styleOrToken[1]), int16_t(styleOrToken[0])};
  // An unknown handle leaves the name null, which bltDoKelMacro answers with ARG_NOMACRO.
  const char* name = getFuncInfoFromIndex(ctx, handle, &info) ? info.name : nullptr;
  // The registry keeps no flags word: error cells of ranges are left out.
  return bltDoKelMacro(ctx, status, strResult, name, arrayResult, 0);
}

// The recalculation entry and HOTLINK read nothing and give 0.
double bltRCalc(MACRO_ARGS) { return 0; }

// ---- cell context ----------------------------------------------------------------------

double bltAttrs(MACRO_ARGS) {
  // Each key gives an element position in the style array and the type its value must have. SHADE
  // and SHADE_BGCOLOR share position 12.
  static const struct {
    const char* key;
    int position;
    bool text;
  } kKeys[] = {
      {"BOLD", 0, false},          {"ITALIC", 1, false},        {"ULINE", 2, false},
      {"TIMER", 13, false},        {"COLOR", 4, true},          {"SHADE", 12, true},
      {"SHADE_FGCOLOR", 11, true}, {"SHADE_BGCOLOR", 12, true}, {"SHADE_STYLE", 10, false},
  };
  KelData style = KvMakeArray(0);
  double v;
  // Arguments are read as key and value pairs. On a wrong or missing one, the style gathered so
  // far is still handed over along with the status.
  for (;;) {
    int st = getArg(ctx, &v);
    if (st == ARG_END) {
      *styleOrToken = style;
      return sSPLNOTHING;
    }
    if (st != ARG_TEXT) {
      *styleOrToken = style;
      *status = int16_t(st);
      return 0;
    }
    const char* key = StrText(ctx, uint32_t(v));
    const auto* k = std::begin(kKeys);
    while (k != std::end(kKeys) && Astrcmp(key ? key : "", k->key) != 0) ++k;
    // The next argument is read as a key again: after an unknown "X", the pair "BOLD", 1 still
    // takes effect.
    if (k == std::end(kKeys)) continue;   // an unknown key takes no value
    st = getArg(ctx, &v);
    if (st != (k->text ? ARG_TEXT : ARG_NUMBER)) {
      *styleOrToken = style;
      *status = int16_t(st);
      return 0;
    }
    if (k->text) {
      const char* t = StrText(ctx, uint32_t(v));
      style = KvAddStrToArray(style, k->position, t ? t : "");
      // SHADE also resets position 10, whereas SHADE_BGCOLOR leaves it alone, hence the comparison
      // by name.
      if (k->position == 12 && std::strcmp(k->key, "SHADE") == 0) style = KvAddIntToArray(style, 10, 0);
    } else if (k->position == 13) {
      style = KvAddFloatToArray(style, 13, v);
    } else {
      double n = std::trunc(v);
      // Written as a negated range test so that a NaN also becomes 18, as do -1 and 19.
      if (k->position == 10 && !(n >= 0 && n <= 18)) n = 18;
      // The clamp keeps the conversion to int defined: 5e9 becomes 2e9.
      style = KvAddIntToArray(style, k->position, int(std::fmax(-2e9, std::fmin(2e9, n))));
    }
  }
}

double slotValue(SSX* ctx, int at) {
  double v;
  std::memcpy(&v, ReadArrayP(ctx, ctx->doc->evalValues, at), sizeof v);
  return v;
}

// Walks the evaluation stack down from the slot below its own frame to the nearest real value,
// skipping flags and slots held by open IFs. With top 5, a flag in slot 4, an IF position of 3 and
// 7 in slot 2, the result is 7.
double bltCurrent(MACRO_ARGS) {
  int top = ctx->arg.start;   // CURRENT's own frame flag
  if (top <= 0) return 0;
  uint32_t ifs = ctx->eval.ifPositions;
  // The cursor starts at the last IF position and only moves down with the walk, so it relies on
  // the positions being in ascending order.
  int cursor = ifs ? zSizeArray(ctx, ifs) - 1 : -1;
  int found = -1;
  for (int at = top - 1; at >= 0 && found < 0; --at) {
    int32_t entry = 0;
    if (cursor >= 0) std::memcpy(&entry, ReadArrayP(ctx, ifs, cursor), sizeof entry);
    // An entry of -1 matches whichever slot the walk has reached.
    if (cursor >= 0 && (entry == at || entry == -1)) {
      --cursor;   // a position an open IF holds is no value of the formula
      continue;
    }
    if (slotValue(ctx, at) != sSPLFLAG) found = at;
  }
  if (found < 0) return 0;
  double v = slotValue(ctx, found);
  // A text takes two slots, the marker on top and the string id beneath it, hence the need for
  // found >= 1. An array is laid out the same way with its handle beneath.
  if (v == sSPLTEXT && found >= 1) {
    *strResult = 1;
    return double(strcopy(ctx, uint32_t(slotValue(ctx, found - 1))));
  }
  if (v == sSPLNA) return sSPLNA;
  if (v == sSPLNOTHING) return 0;
  if (v == sSPLKEL && found >= 1) {
    double slot = slotValue(ctx, found - 1);
    KelData h;
    std::memcpy(&h, &slot, sizeof h);
    *arrayResult = KvCopyData(h);
    return 0;
  }
  // Comes after the tests above so that NA and the blank value keep their own results; any other
  // reserved value is an error.
  if (v <= sSPLBOUND) {
    *status = ARG_ERROR;
    return 0;
  }
  return v;
}

// Returns the value stored in the cell under evaluation, or 0 when there is no such cell. For a
// text formula the stored value is a string id, so it goes through strcopy and is marked as a
// text.
double bltPrevious(MACRO_ARGS) {
  const Coord& at = ctx->evalCoord;
  const CellObj* c = CellPtr(ctx, GetCell(ctx, at.col, at.row, at.sheet));
  if (!c) return 0;
  if (c->kind == SS_KIND_FORM_TEXT) {
    *strResult = 1;
    return double(strcopy(ctx, uint32_t(c->value)));
  }
  return c->value;
}

}  // namespace

const BltBinding kMacroBindings[] = {
    {BLT_MACRO, bltKelMacro}, {BLT_RCALC, bltRCalc}, {155, bltAttrs},
    {156, bltCurrent},        {160, bltPrevious},
};
const size_t kMacroBindingsCount = sizeof kMacroBindings / sizeof kMacroBindings[0];
