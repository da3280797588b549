// The logical, information and lookup built-ins: the searches first, then the
// handlers that read their arguments through the call frame.
#include "bilogic.h"

#include <algorithm>
#include <cstring>

#include "biargs.h"
#include "bimacro.h"
#include "biref.h"
#include "bistring.h"
#include "builtins.h"
#include "calcarray.h"
#include "calcvalue.h"
#include "evaluate.h"
#include "funcs.h"
#include "glob.h"
#include "kvdump.h"
#include "numcmp.h"
#include "objtable.h"
#include "ofruntime.h"
#include "sheetstore.h"
#include "ssutil.h"
#include "timetext.h"

namespace {

constexpr int SS_OK = 39, SS_NA = 3, SS_NUMBER = 36, SS_TEXT = 14, SS_EMPTY = 7;

// -1, 0 or 1 as the element is below, equal to or above the key; 2 when the element
// is not comparable with the key and is passed over.
int compareToKey(const SSLookupElem& e, const SSLookupKey& key, bool ignoreCase) {
  if (e.status == SS_NUMBER && !key.isText) {
    if (dbl_equal(e.number, key.number)) return 0;
    return e.number < key.number ? -1 : 1;
  }
  if (e.status == SS_TEXT && key.isText) {
    int c = ignoreCase ? Astrcmp(e.text.c_str(), key.text.c_str())
                       : std::strcmp(e.text.c_str(), key.text.c_str());
    return c < 0 ? -1 : c > 0 ? 1 : 0;
  }
  return 2;
}

// The answer just before position i of an ascending or descending walk.
int answerBefore(int i, int* answer) {
  if (i == 0) return SS_NA;
  *answer = i - 1;
  return SS_OK;
}

}  // namespace

int ssHVSearch(const SSElemReader& elem, int count, bool approximate, const SSLookupKey& key,
               bool xVariant, int* answer) {
  for (int n = 0; n < count; ++n) {
    SSLookupElem e = elem(n);
    if (e.status != SS_NUMBER && e.status != SS_TEXT) {
      if (e.status == SS_EMPTY || xVariant) continue;
      return e.status;
    }
    int c = compareToKey(e, key, xVariant);
    if (c == 0) {
      *answer = n;
      return SS_OK;
    }
    if (c == 1 && approximate) return answerBefore(n, answer);
  }
  if (!approximate || count <= 0) return SS_NA;
  *answer = count - 1;
  return SS_OK;
}

int ssMatchSearch(const SSElemReader& elem, int count, int matchType, const SSLookupKey& key,
                  int* answer) {
  bool wild = matchType == 0 && key.isText && hasGlobChars(nullptr, key.text.c_str());
  for (int i = 0; i < count; ++i) {
    SSLookupElem e = elem(i);
    if (wild) {
      if (e.status != SS_TEXT) continue;
      GlobMatchRec rec{e.text.c_str(), key.text.c_str(), 1, 0, 0};
      if (SSGlobStrCmp(nullptr, &rec)) {
        *answer = i;
        return SS_OK;
      }
      continue;
    }
    int c = compareToKey(e, key, true);
    if (c == 2) continue;
    if (c == 0) {
      *answer = i;
      return SS_OK;
    }
    if ((c == 1 && matchType == 1) || (c == -1 && matchType == -1)) return answerBefore(i, answer);
  }
  if (matchType == 0 || count <= 0) return SS_NA;
  *answer = count - 1;
  return SS_OK;
}

int ssMatchVctrSearch(const SSElemReader& elem, int count, const SSLookupKey& key, int* answer) {
  int kept = -1;
  for (int i = 0; i < count; ++i) {
    int c = compareToKey(elem(i), key, true);
    if (c == 2) continue;
    if (c == 1) break;
    kept = i;
    if (c == 0) break;
  }
  if (kept < 0) return SS_NA;
  *answer = kept;
  return SS_OK;
}

int ssStatusIsError(int status) {
  switch (status) {
    case 2: case 4: case 9: case 10: case 11: case 12: case 13: case 40: return 1;
    default: return status >= 17 && status <= 35 ? 1 : 0;
  }
}

// ---- the handlers ------------------------------------------------------------------

namespace {

#define BLT_ARGS                                                                                  \
  SSX *ctx, int16_t *status, [[maybe_unused]] int32_t *strResult,                                \
      [[maybe_unused]] uintptr_t *resultStyle, [[maybe_unused]] uintptr_t *arrayResult,          \
      [[maybe_unused]] Rng **refResult, [[maybe_unused]] int32_t *impliedStyle

// One argument as read with its style; a range is recorded and let go, so that the
// next argument can be read.
struct ReadArg {
  int status;
  double value;
  uintptr_t style;
  Rng rng;
};

ReadArg readArg(SSX* ctx) {
  ReadArg r{};
  r.status = getArgWithStyle(ctx, &r.value, &r.style);
  if (r.status == ARG_RANGE_BEGIN) {
    r.rng = ctx->arg.rng;
    ctx->arg.rngActive = 0;
  }
  return r;
}

// An IF branch as a KEL value for the element-by-element IF.
KelData branchAsKel(SSX* ctx, const ReadArg& b) {
  switch (b.status) {
    case ARG_ARRAY: return KvCopyData(ssKelFromArg(b.value));
    case ARG_NUMBER: return KvMakeFloatData(b.value);
    case ARG_TEXT: return KvMakeStrData(-1, ssArgText(ctx, b.value).c_str());
    case ARG_NA: return KvMakeFloatData(sSPLNA);
    case ARG_RANGE_BEGIN: return getRangeVals(ctx, &b.rng);
    default: return KvMakeFloatData(b.value == sSPLNOTHING ? sSPLNOTHING : sSPLERROR);
  }
}

double arrayIf(SSX* ctx, const ReadArg& cond, const ReadArg& t, const ReadArg& f,
               uintptr_t* arrayResult) {
  KelData parts[3] = {KvCopyData(ssKelFromArg(cond.value)), branchAsKel(ctx, t),
                      branchAsKel(ctx, f)};
  int P = 1, R = 1, C = 1;
  for (KelData v : parts) {
    int p, r, c;
    if (getArrayDimensions(ctx, v, &p, &r, &c)) P = std::max(P, p), R = std::max(R, r), C = std::max(C, c);
  }
  KvCube* cubes[3];
  for (int i = 0; i < 3; ++i) {
    parts[i] = ssExpandArray(ctx, parts[i], P, R, C);
    int p, r, c;
    cubes[i] = KvInitCube(parts[i], &p, &r, &c);
  }
  KelData out = ssMakeKelArray(ctx, P, R, C);
  for (int p = 0; p < P; ++p)
    for (int r = 0; r < R; ++r)
      for (int c = 0; c < C; ++c) {
        KelData e = cubes[0] ? KvCubeElement(cubes[0], p, r, c) : KV_NULL;
        KelData pick;
        if (KvIsNumber(e) && dbl_equal(KvFloatFromDataPtr(e), sSPLERROR)) pick = KvMakeFloatData(sSPLERROR);
        else if (KvIsNumber(e) && dbl_equal(KvFloatFromDataPtr(e), sSPLNA)) pick = KvMakeFloatData(sSPLNA);
        else {
          // A blank element (an empty cell of a range) is false, as 0 is.
          const double v = KvIsNumber(e) ? KvFloatFromDataPtr(e) : 0;
          bool isTrue = KvIsNumber(e) && !dbl_equal(v, 0) && v != sSPLNOTHING && v != sSPLEMPTY;
          KvCube* from = cubes[isTrue ? 1 : 2];
          pick = from ? KvCopyData(KvCubeElement(from, p, r, c)) : KV_NULL;
        }
        KvWriteArray(KvArrayElement(KvArrayElement(out, p), r), c, pick);
      }
  for (int i = 0; i < 3; ++i) {
    if (cubes[i]) KvFreeCube(cubes[i]);
    KvFreeData(parts[i]);
  }
  *arrayResult = out;
  return 0;
}

double bltIF(BLT_ARGS) {
  auto& a = ctx->arg;
  a.flatten = 0;
  a.firstValue = 0;
  *strResult = 0;
  *resultStyle = 0;
  ReadArg cond = readArg(ctx);
  if (cond.status == ARG_END) {
    *status = ARG_END;
    return 0;
  }
  ReadArg t = readArg(ctx);
  if (t.status == ARG_END) {
    *status = ARG_END;
    return 0;
  }
  ReadArg f = readArg(ctx);
  if (f.status == ARG_END) f = ReadArg{ARG_NUMBER, sSPLNOTHING, 0, {}};
  *status = ARG_OK;
  if (cond.status == ARG_ARRAY) return arrayIf(ctx, cond, t, f, arrayResult);
  if (cond.status != ARG_NUMBER) {
    *status = ARG_ERROR;
    return 0;
  }
  ReadArg& b = dbl_equal(cond.value, 0) ? f : t;
  *resultStyle = b.style;
  int bs = b.status != ARG_ARRAY && b.value == sSPLNOTHING ? int(ARG_NUMBER) : b.status;
  switch (bs) {
    case ARG_TEXT:
      *strResult = 1;
      return double(strcopy(ctx, uint32_t(b.value)));
    case ARG_NUMBER: return b.value;
    case ARG_RANGE_BEGIN: *arrayResult = getRangeVals(ctx, &b.rng); return 0;
    case ARG_ARRAY: *arrayResult = KvCopyData(ssKelFromArg(b.value)); return 0;
    default: *status = int16_t(bs); return 0;
  }
}

double bltTRUE(BLT_ARGS) {
  (void)ctx, (void)status;
  return 1.0;
}

double bltFALSE(BLT_ARGS) {
  (void)ctx, (void)status;
  return 0.0;
}

double bltNA(BLT_ARGS) {
  (void)ctx;
  *status = ARG_EXPLAINED;
  return sSPLNA;
}

double bltERROR(BLT_ARGS) {
  (void)ctx;
  *status = ARG_EXPLAINED;
  return sSPLNUMERR;
}

double bltAND(BLT_ARGS) {
  double v[2];
  for (double& x : v) {
    int s = getArg(ctx, &x);
    if (s != ARG_NUMBER) {
      *status = int16_t(s);
      return 0;
    }
  }
  return v[0] == 0 ? 0 : v[1] != 0 ? 1 : 0;
}

// AND and OR as a workbook has them: over every number of the arguments and their
// ranges, texts and blanks left out; none at all is an error.
double xlAllOrAny(SSX* ctx, int16_t* status, bool all) {
  auto& a = ctx->arg;
  a.blankMode = 1;
  a.flatten = 1;
  a.expandArrays = 1;
  double v;
  int s;
  bool any = false, result = all;
  while ((s = getArg(ctx, &v)) != ARG_END) {
    if (s == ARG_TEXT) continue;
    if (s != ARG_NUMBER) {
      *status = int16_t(s);
      return 0;
    }
    any = true;
    result = all ? result && v != 0 : result || v != 0;
  }
  if (!any) {
    *status = ARG_WRONGKIND;
    return 0;
  }
  return result ? 1 : 0;
}

double bltXLAND(BLT_ARGS) { return xlAllOrAny(ctx, status, true); }
double bltXLOR(BLT_ARGS) { return xlAllOrAny(ctx, status, false); }

// A number argument where one is required: an error operand or a missing argument
// keeps its status, any other kind becomes ERR#TYPE.
bool numberArg(SSX* ctx, int16_t* status, double* out) {
  int s = getArg(ctx, out);
  if (s == ARG_NUMBER) return true;
  *status = int16_t(IsSplError(ctx, s) || s == ARG_END ? s : ARG_WRONGKIND);
  return false;
}

double bltCHOOSE(BLT_ARGS) {
  auto& a = ctx->arg;
  a.flatten = 1;
  a.expandArrays = 1;
  double pos;
  if (!numberArg(ctx, status, &pos)) return 0;
  long long n = ssTruncCount(pos);
  if (n < 0) {
    *status = ARG_NUMERR;
    return 0;
  }
  double v = 0;
  int s = ARG_END;
  for (long long i = 0; i <= n; ++i) {
    s = getArg(ctx, &v);
    if (s == ARG_END) {
      *status = ARG_TOOMANY;
      return 0;
    }
  }
  if (s != ARG_NUMBER && s != ARG_TEXT) {
    *status = ARG_ERROR;
    return 0;
  }
  ssFastForward(ctx);
  if (s == ARG_TEXT) {
    *strResult = 1;
    return double(strcopy(ctx, uint32_t(v)));
  }
  return v;
}

// ---- information -----------------------------------------------------------------------

// The cell an argument of status 15 refers to (0 when there is none).
const CellObj* referencedCell(SSX* ctx) {
  auto& a = ctx->arg;
  return CellPtr(ctx, GetCell(ctx, a.rngCol, a.rngRow, a.rngSheet));
}

// Reads the one argument as a cell reference: false, with its status passed on, when
// it is none.
bool referencedArg(SSX* ctx, int16_t* status, const CellObj** cell) {
  ctx->arg.flatten = 0;   // a range is no cell: it is not walked into
  double v;
  int s = getArg(ctx, &v);
  if (s != ARG_ADDRESS) {
    *status = int16_t(s);
    return false;
  }
  *cell = referencedCell(ctx);
  return true;
}

double bltISBLANK(BLT_ARGS) {
  const CellObj* c;
  if (!referencedArg(ctx, status, &c)) return 0;
  if (!c || c->kind == SS_KIND_BLANK) return 1;
  auto emptyText = [&](uint32_t id) {
    const char* t = StrText(ctx, id);
    return !t || !*t;
  };
  if (c->kind == SS_KIND_TEXT) return emptyText(c->content) ? 1 : 0;
  if (c->kind == SS_KIND_FORM_TEXT) return emptyText(uint32_t(c->value)) ? 1 : 0;
  return 0;
}

// A workbook's ISBLANK: an empty cell alone, where a formula giving the empty text is
// no blank; a value that is no cell is none either.
double bltXLISBLANK(BLT_ARGS) {
  (void)status;
  ctx->arg.flatten = 0;
  double v;
  if (getArg(ctx, &v) != ARG_ADDRESS) return 0;
  const CellObj* c = referencedCell(ctx);
  return !c || c->kind == SS_KIND_BLANK ? 1 : 0;
}

// ISNUMBER and ISSTRING: whether the one argument has the status.
double isKind(SSX* ctx, int16_t* status, int wanted) {
  auto& a = ctx->arg;
  a.flatten = 0;
  a.blankMode = 2;   // an empty cell is neither a number nor a text
  double v;
  int s = getArg(ctx, &v);
  a.rngActive = a.arrActive = 0;
  if (s == ARG_END) {
    *status = ARG_TOOMANY;
    return 0;
  }
  return s == wanted ? 1 : 0;
}

double bltISNUMBER(BLT_ARGS) { return isKind(ctx, status, ARG_NUMBER); }
double bltISSTRING(BLT_ARGS) { return isKind(ctx, status, ARG_TEXT); }

// ISERROR and the hidden ISNA and ISERROR of a workbook: which error states count.
enum class ErrorTest { Suite, WorkbookNa, WorkbookAny };

double errorTest(SSX* ctx, int16_t* status, ErrorTest test) {
  auto& a = ctx->arg;
  a.flatten = 0;
  double v;
  int s = getArg(ctx, &v);
  a.rngActive = a.arrActive = 0;
  if (s == ARG_END) {
    *status = ARG_ERROR;
    return 0;
  }
  auto counts = [test](int kind) {
    if (test == ErrorTest::WorkbookNa) return kind == SS_STATE_NA ? 1 : 0;
    const bool error = kind >= SS_STATE_ERROR && kind <= SS_KIND_FORM_LAST;
    return error && (test == ErrorTest::WorkbookAny || kind != SS_STATE_NA) ? 1 : 0;
  };
  if (s == ARG_ADDRESS) {
    const CellObj* c = referencedCell(ctx);
    return c ? counts(c->kind) : 0;
  }
  // The frame reads the values of ERR#TYPE, ERR#REF, ERR#NAME, ERR#ARGS, an illegal
  // argument and the database errors as an operand of another kind (8); they are
  // the error kinds counted above, so they count by the state their value gives.
  if (s == ARG_TYPE && v < sSPLBOUND) return counts(getCellStateFromErrorVal(ctx, v));
  if (test != ErrorTest::Suite && s == ARG_NA) return 1;
  return test == ErrorTest::WorkbookNa ? 0 : ssStatusIsError(s);
}

double bltISERROR(BLT_ARGS) { return errorTest(ctx, status, ErrorTest::Suite); }

double bltISNA(BLT_ARGS) {
  const CellObj* c;
  if (!referencedArg(ctx, status, &c)) return 0;
  return c && c->kind == SS_STATE_NA ? 1 : 0;
}

// ISNA and ISERROR of any value, a cell or not, as a workbook has them: ISERROR
// counts #N/A among the errors.
double bltXLISNA(BLT_ARGS) { return errorTest(ctx, status, ErrorTest::WorkbookNa); }
double bltXLISERROR(BLT_ARGS) { return errorTest(ctx, status, ErrorTest::WorkbookAny); }

// A comparison as a workbook makes it: texts without regard to case, any number
// below any text, a blank cell as 0 beside a number and as "" beside a text. The
// order of two values (kinds ARG_NUMBER, ARG_TEXT or ARG_BLANK; texts upper-cased).
int xlOrder(int ka, double a, const std::string& ta, int kb, double b, const std::string& tb) {
  if (ka == ARG_BLANK) ka = kb == ARG_TEXT ? ARG_TEXT : ARG_NUMBER, a = 0;
  if (kb == ARG_BLANK) kb = ka == ARG_TEXT ? ARG_TEXT : ARG_NUMBER, b = 0;
  if (ka != kb) return ka == ARG_NUMBER ? -1 : 1;
  if (ka == ARG_NUMBER) return a < b ? -1 : a > b ? 1 : 0;
  return ta < tb ? -1 : ta > tb ? 1 : 0;
}

bool xlHolds(int op, int c) {
  switch (op) {
    case BLT_XLLT: return c < 0;
    case BLT_XLLE: return c <= 0;
    case BLT_XLEQ: return c == 0;
    case BLT_XLGE: return c >= 0;
    case BLT_XLGT: return c > 0;
    default: return c != 0;
  }
}

std::string upper(const char* t) {
  std::string u;
  for (const char* p = t ? t : ""; *p; ++p) u += char(Atoupper(*p));
  return u;
}

// One side of a workbook's function of two values: one value, or (many) the values
// of a range or the elements of an array, taken one by one in an array's computation.
struct PairSide : SSPairValue {
  KelData many = KV_NULL;
  bool owned = false;   // a range's values, made for the call
  KvCube* cube = nullptr;
  int planes = 1, rows = 1, cols = 1;
  PairSide() : SSPairValue{ARG_BLANK, 0, {}} {}
  ~PairSide() {
    KvFreeCube(cube);
    if (owned) KvFreeData(many);
  }
};

// An element's kind and value; -1 for an error or N/A element, which the result
// element keeps.
int elementKind(KelData e, double* v, std::string* t) {
  if (KvIsNullWord(e)) return ARG_BLANK;
  if (KvIsString(e)) {
    *t = upper(KvStrPtrFromDataPtr(e));
    return ARG_TEXT;
  }
  if (!KvIsNumber(e) || KvSSIsNa(e) || KvSSIsError(e)) return -1;
  *v = KvFloatFromDataPtr(e);
  if (*v == sSPLNOTHING) return ARG_BLANK;
  return *v < sSPLBOUND ? -1 : ARG_NUMBER;
}

// An N/A or error element as the array operators write them, which the operators
// and SUMPRODUCT take on.
KelData errorElement(bool na) { return KvMakeFloatData(na ? sSPLNA : sSPLERROR); }
bool isNaElement(KelData e) { return KvSSIsNa(e) || (KvIsNumber(e) && KvFloatFromDataPtr(e) == sSPLNA); }

// The cell of a range a single value's formula reads: the range's cell in the
// formula's row (a column) or column (a row). Status 36 with the value, else the
// argument status.
int intersectedCell(SSX* ctx, const Rng& r, SSPairValue* side) {
  const Coord at = ctx->evalCoord;
  const int v = rngIsVector(ctx, &r);
  Coord c{-1, -1, r.sheet1};
  if (v == 1) c = Coord{r.row1, at.col, r.sheet1};
  else if (v == 2) c = Coord{at.row, r.col1, r.sheet1};
  if (r.sheet1 != r.sheet2 || c.row < r.row1 || c.row > r.row2 || c.col < r.col1 || c.col > r.col2)
    return ARG_ERROR;
  CellValue cv{};
  const int s = ssGetCellValue(ctx, ctx->evalCell, c.col, c.row, c.sheet, &cv, 1);
  if (cv.flags & CV_NUMBER) side->kind = ARG_NUMBER, side->number = cv.value;
  else if (cv.flags & CV_TEXT) side->kind = ARG_TEXT, side->text = upper(cv.text);
  else if (cv.flags & CV_BLANK) side->kind = ARG_BLANK;
  else return s == ARG_NA ? ARG_NA : ARG_ERROR;
  return ARG_NUMBER;
}

}  // namespace

double ssWorkbookPair(SSX* ctx, int16_t* status, uintptr_t* arrayResult, const SSPairFn& fn) {
  auto& a = ctx->arg;
  a.blankMode = 2;
  a.flatten = 0;
  a.expandArrays = 0;
  const bool arrays = ctx->eval.arrayMode != 0;
  a.firstValue = arrays ? 0 : 1;
  PairSide side[2];
  double v;
  int s = ARG_OK;
  for (int i = 0; i < 2 && s == ARG_OK; ++i) {
    PairSide& x = side[i];
    const int got = getArg(ctx, &v);
    if (got == ARG_NUMBER) x.kind = ARG_NUMBER, x.number = v;
    else if (got == ARG_TEXT) x.kind = ARG_TEXT, x.text = upper(ssArgText(ctx, v).c_str());
    else if (got == ARG_BLANK) x.kind = ARG_BLANK;
    else if (got == ARG_RANGE_BEGIN) {
      const Rng r = a.rng;
      a.rngActive = 0;
      if (!arrays) {
        if (int c = intersectedCell(ctx, r, &x); c != ARG_NUMBER) s = c;
        continue;
      }
      x.many = ssGetRangeVals(ctx, &r, SS_FUNC_ERRORS_AS_DATA);
      x.owned = true;
    } else if (got == ARG_ARRAY) {
      x.many = ssKelFromArg(v);
    } else {
      s = got;
    }
  }
  if (s == ARG_OK && getArg(ctx, &v) != ARG_END) s = ARG_TOOMANY;
  if (s != ARG_OK) {
    *status = int16_t(s);
    return 0;
  }
  if (!side[0].many && !side[1].many) {
    double r = 0;
    if (int st = fn(side[0], side[1], &r); st != ARG_OK) *status = int16_t(st);
    return r;
  }
  // Element by element, a single row, column or value spread over the other side's.
  int P = 1, R = 1, C = 1;
  for (PairSide& x : side) {
    if (!x.many) continue;
    x.cube = KvInitCube(x.many, &x.planes, &x.rows, &x.cols);
    if (!x.cube) {
      *status = ARG_TYPE;
      return 0;
    }
    P = std::max(P, x.planes), R = std::max(R, x.rows), C = std::max(C, x.cols);
  }
  KelData out = ssMakeKelArray(ctx, P, R, C);
  for (int p = 0; p < P; ++p)
    for (int r = 0; r < R; ++r)
      for (int c = 0; c < C; ++c) {
        SSPairValue value[2];
        KelData e = KV_NULL;
        for (int i = 0; i < 2 && !e; ++i) {
          const PairSide& x = side[i];
          value[i] = x;
          if (!x.cube) continue;
          const int pi = x.planes == 1 ? 0 : p, ri = x.rows == 1 ? 0 : r, ci = x.cols == 1 ? 0 : c;
          if (pi >= x.planes || ri >= x.rows || ci >= x.cols) {
            e = errorElement(true);
            break;
          }
          const KelData el = KvCubeElement(x.cube, pi, ri, ci);
          value[i].kind = elementKind(el, &value[i].number, &value[i].text);
          if (value[i].kind < 0) e = errorElement(isNaElement(el));
        }
        double result = 0;
        if (!e) {
          const int st = fn(value[0], value[1], &result);
          e = st == ARG_OK ? KvMakeFloatData(result) : errorElement(st == ARG_NA);
        }
        KvWriteArray(KvArrayElement(KvArrayElement(out, p), r), c, e);
      }
  *arrayResult = out;
  return 0;
}

namespace {

double xlCompare(SSX* ctx, int16_t* status, uintptr_t* arrayResult, int op) {
  return ssWorkbookPair(ctx, status, arrayResult, [op](const SSPairValue& a, const SSPairValue& b, double* out) {
    *out = xlHolds(op, xlOrder(a.kind, a.number, a.text, b.kind, b.number, b.text)) ? 1 : 0;
    return ARG_OK;
  });
}

double bltXLLT(BLT_ARGS) { return xlCompare(ctx, status, arrayResult, BLT_XLLT); }
double bltXLLE(BLT_ARGS) { return xlCompare(ctx, status, arrayResult, BLT_XLLE); }
double bltXLEQ(BLT_ARGS) { return xlCompare(ctx, status, arrayResult, BLT_XLEQ); }
double bltXLGE(BLT_ARGS) { return xlCompare(ctx, status, arrayResult, BLT_XLGE); }
double bltXLGT(BLT_ARGS) { return xlCompare(ctx, status, arrayResult, BLT_XLGT); }
double bltXLNE(BLT_ARGS) { return xlCompare(ctx, status, arrayResult, BLT_XLNE); }

double bltVALUE(BLT_ARGS) {
  double v;
  int s = getArg(ctx, &v);
  if (s == ARG_NUMBER) return v;
  if (s != ARG_TEXT) {
    *status = ARG_WRONGKIND;
    return 0;
  }
  std::string text = ssArgText(ctx, v);
  const char* t = text.c_str();
  if (*t == '+') ++t;
  int style, prec;
  double out;
  if (SSParseNum(ctx, 0, t, &style, &prec, &out)) return out;
  if (!Astrcmp(t, TrueStr)) return 1;
  if (!Astrcmp(t, FalseStr)) return 0;
  if (GetValidDate(ctx, t, &out, &style) || GetValidTime(ctx, t, &out, &style)) return out;
  *status = ARG_ERROR;
  return 0;
}

// ---- lookups -------------------------------------------------------------------------

// A table or vector argument must be a range or array; an error operand or a missing
// argument keeps its status, anything else is ERR#TYPE.
int tableStatus(SSX* ctx, int s) {
  if (s == ARG_RANGE_BEGIN) return ARG_OK;
  return IsSplError(ctx, s) || s == ARG_END ? s : ARG_WRONGKIND;
}

// The key of a search: a number or a text, else ERR#TYPE.
bool readKey(SSX* ctx, SSLookupKey* key, int16_t* status) {
  double v;
  int s = getArg(ctx, &v);
  if (s == ARG_NUMBER) {
    *key = SSLookupKey{false, v, ""};
    return true;
  }
  if (s == ARG_TEXT) {
    *key = SSLookupKey{true, 0, ssArgText(ctx, v)};
    return true;
  }
  *status = ARG_WRONGKIND;
  return false;
}

// The elements of the range or array in hand, along one row or column.
SSElemReader lineReader(SSX* ctx, bool down, int fixed) {
  return [ctx, down, fixed](int i) {
    double v = 0;
    int s = down ? getArgItemFromArray(ctx, 0, i, fixed, &v) : getArgItemFromArray(ctx, 0, fixed, i, &v);
    SSLookupElem e{s, v, ""};
    if (s == ARG_TEXT) e.text = ssArgText(ctx, v);
    return e;
  };
}

// The element of the range or array in hand as the result: a number, a text (one
// reference for the caller), 0 for an empty element; any other status is passed on.
double itemResult(SSX* ctx, int16_t* status, int32_t* strResult, int row, int col, int plane = 0) {
  double v = 0;
  int s = getArgItemFromArray(ctx, plane, row, col, &v);
  ssFastForward(ctx);
  if (s == ARG_NUMBER) return v;
  if (s == ARG_BLANK) return 0;
  if (s == ARG_TEXT) {
    *strResult = 1;
    return double(strcopy(ctx, uint32_t(v)));
  }
  *status = int16_t(s);
  return 0;
}

// The sizes of the range or array in hand. A one-level array, which has no rows and
// no planes of its own, is one row of one plane: searched, indexed and counted as
// such (else VLOOKUP would find nothing in it and HLOOKUP refuse its only row).
void tableSizes(SSX* ctx, int* planes, int* rows, int* cols) {
  getArgDimensions(ctx, planes, rows, cols);
  *planes = std::max(*planes, 1);
  if (*cols > 0) *rows = std::max(*rows, 1);
}

// Lets the range or array argument just read go, so that the next argument is read.
void letGo(SSX* ctx) { ctx->arg.rngActive = ctx->arg.arrActive = 0; }

// The opening of the searches: the key, then the table (a range or array), which is
// let go so that the arguments after it can be read. False with the status set.
bool keyAndTable(SSX* ctx, int16_t* status, SSLookupKey* key) {
  auto& a = ctx->arg;
  a.flatten = 0;
  a.expandArrays = 1;
  if (!readKey(ctx, key, status)) return false;
  double v;
  int s = tableStatus(ctx, getArg(ctx, &v));
  letGo(ctx);
  if (s != ARG_OK) *status = int16_t(s);
  return s == ARG_OK;
}

// An optional last number (range_lookup, match_type), truncated; missing leaves the
// default; an error operand passes on, another kind is ERR#TYPE.
bool optionalNumber(SSX* ctx, int16_t* status, long long* out) {
  double v;
  int s = getArg(ctx, &v);
  if (s == ARG_NUMBER) *out = ssTruncCount(v);
  else if (s != ARG_END) *status = int16_t(IsSplError(ctx, s) ? s : ARG_WRONGKIND);
  return s == ARG_NUMBER || s == ARG_END;
}

// Reads the arguments again up to the table, which then stays in hand; gives its
// sizes. The status is preset to ERROR for what follows.
void tableInHand(SSX* ctx, int16_t* status, int* rows, int* cols) {
  InitArgDesc(ctx, 1);
  ctx->arg.flatten = 0;
  double v;
  getArg(ctx, &v);   // the key again
  getArg(ctx, &v);   // the table
  *status = ARG_ERROR;
  int planes;
  tableSizes(ctx, &planes, rows, cols);
}

// ssHVSearch for a number key down the first column (vertical) or across the first
// row of a range in hand, reading the cells themselves: every formula of a long
// sheet may search the same table. -1 when a cell is met that the search must read
// through the call frame (obsolete, an error, a state), before anything was read so.
// Both variants search numbers, texts and empty cells alike.
int numberSearchInRange(SSX* ctx, bool vertical, int count, bool approximate, double key, int* answer) {
  const Rng& r = ctx->arg.rng;
  for (int n = 0; n < count; ++n) {
    const CellObj* c = CellPtr(ctx, vertical ? GetCell(ctx, r.col1, r.row1 + n, r.sheet1)
                                             : GetCell(ctx, r.col1 + n, r.row1, r.sheet1));
    if (!c) continue;
    if (c->hasFlag(CELL_F_OBS) && ctx->doc->calcMode == 1) return -1;
    switch (c->kind) {
      case SS_KIND_FORM_NUM:
      case SS_KIND_NUMBER: break;
      case SS_KIND_FORM_TEXT:
      case SS_KIND_TEXT:
      case SS_KIND_BLANK: continue;   // not comparable with a number, or empty: passed over
      default: return -1;
    }
    if (dbl_equal(c->value, key)) {
      *answer = n;
      return SS_OK;
    }
    if (c->value > key && approximate) return answerBefore(n, answer);
  }
  if (!approximate || count <= 0) return SS_NA;
  *answer = count - 1;
  return SS_OK;
}

// The search down the first column (vertical) or across the first row of the table
// in hand, and the fetch of the element at the offset column (or row) of the answer.
double ssHVLOOKUP(SSX* ctx, int16_t* status, int32_t* strResult, bool approximate, int count, int offset,
                  const SSLookupKey& key, bool xVariant, bool vertical) {
  int answer = 0;
  int s = !key.isText && ctx->arg.rngActive
              ? numberSearchInRange(ctx, vertical, count, approximate, key.number, &answer)
              : -1;
  if (s < 0) s = ssHVSearch(lineReader(ctx, vertical, 0), count, approximate, key, xVariant, &answer);
  if (s != ARG_OK) {
    *status = int16_t(s);
    return 0;
  }
  *status = ARG_OK;
  return vertical ? itemResult(ctx, status, strResult, answer, offset)
                  : itemResult(ctx, status, strResult, offset, answer);
}

// MATCH's walk and LOOKUP's ascending search down the first column (vertical) or
// across the first row of the range or array in hand.
int ssMATCH(SSX* ctx, int matchType, int count, const SSLookupKey& key, bool vertical, int* answer) {
  return ssMatchSearch(lineReader(ctx, vertical, 0), count, matchType, key, answer);
}
int ssMATCH_Vctr(SSX* ctx, int count, const SSLookupKey& key, bool vertical, int* answer) {
  return ssMatchVctrSearch(lineReader(ctx, vertical, 0), count, key, answer);
}

double ssXHVLOOKUP(SSX* ctx, int16_t* status, int32_t* strResult, bool exact, bool vertical) {
  *strResult = 0;
  SSLookupKey key;
  if (!keyAndTable(ctx, status, &key)) return 0;
  double offsetArg;
  if (!numberArg(ctx, status, &offsetArg)) return 0;
  long long offset = ssTruncCount(offsetArg);
  if (offset < 0) {
    *status = ARG_WRONGKIND;
    return 0;
  }
  long long approx = 1;
  if (!optionalNumber(ctx, status, &approx)) return 0;
  int rows, cols;
  tableInHand(ctx, status, &rows, &cols);
  if (offset >= (vertical ? cols : rows)) {
    *status = ARG_REF;
    return 0;
  }
  return ssHVLOOKUP(ctx, status, strResult, approx != 0, vertical ? rows : cols, int(offset), key, exact,
                    vertical);
}

double bltVLOOKUP(BLT_ARGS) { return ssXHVLOOKUP(ctx, status, strResult, false, true); }
double bltHLOOKUP(BLT_ARGS) { return ssXHVLOOKUP(ctx, status, strResult, false, false); }
double bltXVLOOKUP(BLT_ARGS) { return ssXHVLOOKUP(ctx, status, strResult, true, true); }
double bltXHLOOKUP(BLT_ARGS) { return ssXHVLOOKUP(ctx, status, strResult, true, false); }

double bltMATCH(BLT_ARGS) {
  SSLookupKey key;
  if (!keyAndTable(ctx, status, &key)) return 0;
  long long type = 1;
  if (!optionalNumber(ctx, status, &type)) return 0;
  int rows, cols;
  tableInHand(ctx, status, &rows, &cols);
  bool down = cols < rows;
  int answer = 0;
  int matchType = type == 0 ? 0 : type == 1 ? 1 : type == -1 ? -1 : 2;
  int s = ssMATCH(ctx, matchType, down ? rows : cols, key, down, &answer);
  ssFastForward(ctx);
  *status = int16_t(s);
  return s == ARG_OK ? answer + 1 : 0;
}

// The range or array in hand as a vector: its element count and direction; false
// when it is neither one row nor one column.
bool vectorShape(SSX* ctx, int* count, bool* down) {
  int planes, rows, cols;
  tableSizes(ctx, &planes, &rows, &cols);
  if (planes > 1 || (rows != 1 && cols != 1)) return false;
  *down = cols == 1 && rows > 1;
  *count = *down ? rows : cols;
  return true;
}

double bltLOOKUP(BLT_ARGS) {
  auto& a = ctx->arg;
  a.flatten = 0;
  a.expandArrays = 1;
  int n = 0;
  double v;
  while (getArg(ctx, &v) != ARG_END) {
    letGo(ctx);
    ++n;
  }
  if (n == 1 || n == 0 || n > 3) {
    *status = n == 1 ? ARG_OBSOLETE : ARG_TOOMANY;
    return 0;
  }
  InitArgDesc(ctx, 1);
  a.flatten = 0;
  SSLookupKey key;
  if (!readKey(ctx, &key, status)) return 0;
  int s = getArg(ctx, &v);
  if (n == 2) {
    if ((s = tableStatus(ctx, s)) != ARG_OK) {
      *status = int16_t(s);
      return 0;
    }
    int planes, rows, cols;
    tableSizes(ctx, &planes, &rows, &cols);
    bool down = cols < rows;
    return ssHVLOOKUP(ctx, status, strResult, true, down ? rows : cols, down ? cols - 1 : rows - 1, key, true,
                      down);
  }
  // The lookup vector: anything but a range or array of one row or column, an error
  // operand too, is of the wrong kind.
  int count, resultCount, answer = 0;
  bool down, resultDown;
  if (s != ARG_RANGE_BEGIN || !vectorShape(ctx, &count, &down)) {
    *status = ARG_WRONGKIND;
    return 0;
  }
  s = ssMATCH_Vctr(ctx, count, key, down, &answer);
  if (s != ARG_OK) {
    *status = int16_t(s);
    return 0;
  }
  letGo(ctx);
  if (getArg(ctx, &v) != ARG_RANGE_BEGIN || !vectorShape(ctx, &resultCount, &resultDown) ||
      resultCount != count) {
    *status = ARG_WRONGKIND;
    return 0;
  }
  return resultDown ? itemResult(ctx, status, strResult, answer, 0)
                    : itemResult(ctx, status, strResult, 0, answer);
}

double ssCOLSROWS(SSX* ctx, int16_t* status, bool wantRows) {
  auto& a = ctx->arg;
  a.flatten = 0;
  a.expandArrays = 1;
  double v;
  int s = getArg(ctx, &v);
  double r = 0;
  if (s == ARG_NUMBER || s == ARG_ADDRESS || s == ARG_CIRCULAR) {
    r = 1;
  } else if (s == ARG_RANGE_BEGIN) {
    int planes, rows, cols;
    tableSizes(ctx, &planes, &rows, &cols);
    letGo(ctx);
    r = wantRows ? rows : cols;
    if (r == 0) {
      *status = ARG_ERROR;
      return 0;
    }
  } else {
    *status = int16_t(s);
    return 0;
  }
  if (getArg(ctx, &v) != ARG_END) {
    *status = ARG_TOOMANY;
    return 0;
  }
  return r;
}

double bltCOLUMNS(BLT_ARGS) { return ssCOLSROWS(ctx, status, false); }
double bltROWS(BLT_ARGS) { return ssCOLSROWS(ctx, status, true); }

// An OFFSET count: a number is truncated; NA and the other error operands pass on;
// another kind (a text's string id) cannot be a count. Missing is told to the caller.
bool offsetCount(SSX* ctx, int16_t* status, long long* out, bool* missing) {
  double v;
  int s = getArg(ctx, &v);
  *missing = s == ARG_END;
  if (s == ARG_NUMBER) {
    *out = ssTruncCount(v);
    return true;
  }
  if (*missing) return false;
  *status = int16_t(s == ARG_NA || IsSplError(ctx, s) ? s : ARG_WRONGKIND);
  return false;
}

double bltOFFSET(BLT_ARGS) {
  auto& a = ctx->arg;
  a.flatten = 0;
  a.expandArrays = 0;
  a.refResult = 1;
  double v;
  int s = getArg(ctx, &v);
  Rng base;
  if (s == ARG_ADDRESS) {
    base = Rng{a.rngRow, a.rngRow, a.rngCol, a.rngSheet, a.rngCol, a.rngSheet};
  } else if (s == ARG_RANGE_BEGIN) {
    base = a.rng;
    letGo(ctx);
  } else {
    *status = int16_t(s);
    return 0;
  }
  long long counts[4];
  bool missing;
  for (int i = 0; i < 2; ++i)
    if (!offsetCount(ctx, status, &counts[i], &missing)) {
      if (missing) *status = ARG_OBSOLETE;
      return 0;
    }
  counts[2] = base.row2 - base.row1 + 1;
  counts[3] = base.col2 - base.col1 + 1;
  for (int i = 2; i < 4; ++i) {
    long long n;
    if (!offsetCount(ctx, status, &n, &missing)) {
      if (missing) break;
      return 0;
    }
    // A size of 0 would make a range that ends before it begins.
    if (n <= 0) {
      *status = ARG_NUMERR;
      return 0;
    }
    counts[i] = n;
  }
  long long row1 = base.row1 + counts[0], col1 = base.col1 + counts[1];
  long long row2 = row1 + counts[2] - 1, col2 = col1 + counts[3] - 1;
  if (row1 < 0 || row1 > SS_LAST_ROW || row2 < 0 || row2 > SS_LAST_ROW || col1 < 0 ||
      col1 > SS_LAST_COL || col2 > SS_LAST_COL) {
    *status = ARG_REF;
    return 0;
  }
  Rng* out = static_cast<Rng*>(TaskAlloc(ctx->task, sizeof(Rng)));
  *out = Rng{int32_t(row1), int32_t(row2), int16_t(col1), base.sheet1, int16_t(col2), base.sheet2};
  *refResult = out;
  return 0;
}

double bltINDEX(BLT_ARGS) {
  auto& a = ctx->arg;
  a.flatten = 0;
  a.expandArrays = 1;
  *strResult = 0;
  double v;
  if (getArg(ctx, &v) != ARG_RANGE_BEGIN) {
    *status = ARG_ERROR;
    return 0;
  }
  int planes, rows, cols;
  tableSizes(ctx, &planes, &rows, &cols);
  const int16_t rngActive = a.rngActive, arrActive = a.arrActive;
  letGo(ctx);
  double at[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    int s = getArg(ctx, &at[i]);
    if (s == ARG_END && i == 2) break;
    if (s != ARG_NUMBER) {
      *status = int16_t(s);
      return 0;
    }
  }
  long long col = ssTruncCount(at[0]), row = ssTruncCount(at[1]), sheet = ssTruncCount(at[2]);
  if (row < 0 || row >= rows || col < 0 || col >= cols) {
    *status = ARG_REF;
    return 0;
  }
  if (sheet < 0 || sheet >= planes) {
    *status = ARG_ERROR;
    return 0;
  }
  a.rngActive = rngActive;
  a.arrActive = arrActive;
  double r = itemResult(ctx, status, strResult, int(row), int(col), int(sheet));
  letGo(ctx);
  return r;
}

}  // namespace

const BltBinding kLogicBindings[] = {
    {BLT_IF, bltIF},       {119, bltTRUE},        {120, bltFALSE},       {123, bltAND},
    {135, bltNA},          {136, bltERROR},       {137, bltCHOOSE},      {BLT_ISBLANK, bltISBLANK},
    {116, bltISNUMBER},    {117, bltISSTRING},    {121, bltISERROR},     {BLT_ISNA, bltISNA},
    {94, bltVALUE},        {124, bltVLOOKUP},     {125, bltHLOOKUP},     {126, bltXVLOOKUP},
    {127, bltXHLOOKUP},    {128, bltLOOKUP},      {129, bltMATCH},       {130, bltCOLUMNS},
    {131, bltROWS},        {BLT_OFFSET, bltOFFSET}, {138, bltINDEX},
    {BLT_XLISNA, bltXLISNA}, {BLT_XLISERROR, bltXLISERROR}, {BLT_XLISBLANK, bltXLISBLANK},
    {BLT_XLLT, bltXLLT},   {BLT_XLLE, bltXLLE},   {BLT_XLEQ, bltXLEQ},   {BLT_XLGE, bltXLGE},
    {BLT_XLGT, bltXLGT},   {BLT_XLNE, bltXLNE},   {BLT_XLAND, bltXLAND}, {BLT_XLOR, bltXLOR},
};
const size_t kLogicBindingsCount = sizeof kLogicBindings / sizeof kLogicBindings[0];
