// The add-in function-table entry, the error-operand test and the reference
// built-ins.
#include "biref.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "biargs.h"
#include "builtins.h"
#include "calcarray.h"
#include "funcs.h"
#include "names.h"
#include "ofruntime.h"
#include "refparse.h"
#include "refstr.h"
#include "ssaddins.h"

namespace {

char* heapCopy(const char* text) {
  if (!text) return nullptr;
  size_t n = std::strlen(text) + 1;
  char* copy = static_cast<char*>(std::malloc(n));
  if (copy) std::memcpy(copy, text, n);
  return copy;
}

}  // namespace

int addEntryToFuncTable(SSAddinFuncEntry* table, int index, const char* category,
                        SSAddinHandler handler, const char* localName, const char* name,
                        const char* help, int flag) {
  if (!localName) return 0;
  // The caller cannot be handed a moved table, so a table is never enlarged: an
  // entry beyond the 59 functions and the terminator is refused.
  if (!table || index < 0 || index >= SS_ADDIN_TABLE_ENTRIES - 1) return 0;
  SSAddinFuncEntry& e = table[index];
  e.category = heapCopy(category);
  e.handler = handler;
  e.name = heapCopy((std::string(localName) + ":" + (name ? name : "")).c_str());
  e.help = heapCopy(help);
  e.flag = flag;
  return flag;
}

int ssInstallAddinFuncs(SSX* ctx) {
  static bool installed = false;   // once per process, like the registry itself
  if (installed) return 0;
  installed = true;
  int n = 0;
  for (const SSAddinFunction& f : ssAddinLoadConfigured()) {
    int16_t handle[2];
    if (!insertFuncIntoTable(ctx, f.localName.c_str(), f.name.c_str(), BLT_MACRO, BCLASS_MACRO, handle, 0))
      continue;
    ssAddFuncToFtable(ctx, f.category.c_str(), f.localName.c_str(), f.name.c_str(), f.help.c_str(), 0, 0);
    ++n;
  }
  return n;
}

int IsSplError(SSX*, int status) {
  return status == 2 || status == 3 || status == 6 || status == 16 ? 1 : 0;
}

// ---- the reference built-ins ---------------------------------------------------------

namespace {

#define BLT_ARGS                                                                                  \
  SSX *ctx, int16_t *status, [[maybe_unused]] int32_t *strResult,                                \
      [[maybe_unused]] uintptr_t *resultStyle, [[maybe_unused]] uintptr_t *arrayResult,          \
      [[maybe_unused]] Rng **refResult, [[maybe_unused]] int32_t *impliedStyle

// The one optional reference argument of ROW, COLUMN, SHEET and REFERENCE: the range
// it names (a single cell for a cell reference or none); false with the status set
// for another kind.
bool referenceArg(SSX* ctx, int16_t* status, Rng* out, bool* isCell) {
  auto& a = ctx->arg;
  a.flatten = 0;
  double v;
  int s = getArg(ctx, &v);
  *isCell = true;
  if (s == ARG_END || s == ARG_CIRCULAR) {
    const Coord& at = ctx->evalCoord;
    *out = Rng{at.row, at.row, at.col, at.sheet, at.col, at.sheet};
    return true;
  }
  if (s == ARG_ADDRESS) {
    *out = Rng{a.rngRow, a.rngRow, a.rngCol, a.rngSheet, a.rngCol, a.rngSheet};
    return true;
  }
  if (s == ARG_RANGE_BEGIN) {
    *out = a.rng;
    a.rngActive = a.arrActive = 0;
    *isCell = false;
    return true;
  }
  *status = int16_t(s);
  return false;
}

double bltRow(BLT_ARGS) {
  Rng r;
  bool cell;
  return referenceArg(ctx, status, &r, &cell) ? r.row1 + 1 : 0;
}

double bltColumn(BLT_ARGS) {
  Rng r;
  bool cell;
  return referenceArg(ctx, status, &r, &cell) ? r.col1 + 1 : 0;
}

double bltSheet(BLT_ARGS) {
  Rng r;
  bool cell;
  return referenceArg(ctx, status, &r, &cell) ? r.sheet1 + 1 : 0;
}

double bltRef(BLT_ARGS) {
  Rng r;
  bool cell;
  if (!referenceArg(ctx, status, &r, &cell)) return 0;
  char text[128];
  if (cell) {
    Coord at{r.row1, r.col1, r.sheet1};
    getfullstrcord(ctx, text, &at);
  } else {
    getfullrngstr(ctx, text, &r);
  }
  return ssTextResult(ctx, strResult, text);
}

// The reference a text names, as INDIRECT gives it.
double referenceOf(SSX* ctx, int16_t* status, Rng** refResult, const std::string& text) {
  const Coord& at = ctx->evalCoord;
  RRng rr;
  if (!ssPrsRArea(ctx, text.c_str(), &rr, at.sheet)) {
    *status = ARG_ERROR;
    return 0;
  }
  if (rngIsRelative(ctx, &rr)) makeRngRelative(ctx, &rr, &at);
  Rng* out = static_cast<Rng*>(TaskAlloc(ctx->task, sizeof(Rng)));
  RRngToRng(ctx, &rr, out, &at);
  *refResult = out;
  return 0;
}

double bltIndirect(BLT_ARGS) {
  double v;
  if (getArg(ctx, &v) != ARG_TEXT) {
    *status = ARG_ERROR;
    return 0;
  }
  return referenceOf(ctx, status, refResult, ssArgText(ctx, v));
}

// One R1C1 corner (R2C3, R[-1]C, RC[2]) as the A1 text of its cell; false for any
// other text.
bool r1c1Corner(SSX* ctx, const std::string& t, const Coord& at, std::string* out) {
  size_t p = 0;
  long value[2] = {at.row, at.col};
  for (int part = 0; part < 2; ++part) {
    if (p >= t.size() || std::toupper(static_cast<unsigned char>(t[p])) != (part ? 'C' : 'R')) return false;
    ++p;
    const bool relative = p < t.size() && t[p] == '[';
    char* end = nullptr;
    const char* from = t.c_str() + p + (relative ? 1 : 0);
    const long n = std::strtol(from, &end, 10);
    if (end == from && !relative) continue;   // R or C alone: the cell's own
    if (end == from || (relative && *end != ']')) return false;
    value[part] = relative ? value[part] + n : n - 1;
    p = size_t(end - t.c_str()) + (relative ? 1 : 0);
  }
  if (p != t.size() || value[0] < 0 || value[1] < 0 || value[1] > 32767) return false;
  char col[40];
  getcolstr(ctx, col, int(value[1]));
  *out = std::string(col) + std::to_string(value[0] + 1);
  return true;
}

// INDIRECT of a workbook's reference text: a sheet's name before "!" (in quotes
// or not), ":" between corners, R1C1 corners when the second argument is FALSE.
double bltXLINDIRECT(BLT_ARGS) {
  double v, a1 = 1;
  if (getArg(ctx, &v) != ARG_TEXT) {
    *status = ARG_ERROR;
    return 0;
  }
  std::string text = ssArgText(ctx, v), prefix;
  const int s = ssArgsRemain(ctx) ? getArg(ctx, &a1) : ARG_END;
  if (s != ARG_END && s != ARG_NUMBER) {
    *status = ARG_ERROR;
    return 0;
  }
  if (const size_t bang = text.rfind('!'); bang != std::string::npos) {
    std::string name = text.substr(0, bang);
    if (name.size() >= 2 && name.front() == '\'' && name.back() == '\'') name = name.substr(1, name.size() - 2);
    text.erase(0, bang + 1);
    int sheet = -1;
    for (int k = 0; k < ctx->doc->nPlates && sheet < 0; ++k) {
      const char* n = ctx->doc->plates[k].name;
      if (n && !Astrcmp(n, name.c_str())) sheet = k;
    }
    if (sheet < 0) {
      *status = ARG_REF;
      return 0;
    }
    char letters[40];
    getplatestr(ctx, letters, sheet, 1);
    prefix = letters;   // with its ":"
  }
  std::string out;
  size_t from = 0;
  for (int corner = 0; from <= text.size(); ++corner) {
    const size_t colon = text.find(':', from);
    std::string part = text.substr(from, colon == std::string::npos ? std::string::npos : colon - from);
    if (a1 == 0 && !r1c1Corner(ctx, part, ctx->evalCoord, &part)) {
      *status = ARG_REF;
      return 0;
    }
    out += (corner ? ".." : "") + prefix + part;
    if (colon == std::string::npos) break;
    from = colon + 1;
  }
  return referenceOf(ctx, status, refResult, out);
}

// A one-dimensional array (one level, or a single row or column of two or three)
// as a new one-level array of copies of its elements; null for any other shape.
KelData flatVector(SSX* ctx, KelData array) {
  int planes, rows, cols;
  if (!getArrayDimensions(ctx, array, &planes, &rows, &cols)) return KV_NULL;
  if (planes > 1 || (rows > 1 && cols > 1)) return KV_NULL;
  if (rows == 0) return KvCopyData(array);
  KelData flat = KvMakeArray(0);
  int n = 0;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c)
      flat = KvAddDataToArray(flat, n++, KvCopyData(getDataFromArray(ctx, array, planes ? 0 : -1, r, c)));
  return flat;
}

double bltShaper(BLT_ARGS) {
  auto& a = ctx->arg;
  a.flatten = 0;
  a.expandArrays = 0;
  a.firstValue = 0;
  double v;
  int s = getArg(ctx, &v);
  if (s == ARG_END) {
    *status = ARG_TOOMANY;
    return 0;
  }
  if (s != ARG_ARRAY) {
    *status = ARG_ERROR;
    return 0;
  }
  KelData array = ssKelFromArg(v);
  double colWise = 0;
  s = getArg(ctx, &colWise);
  if (s != ARG_END && s != ARG_NUMBER) {
    *status = ARG_ERROR;
    return 0;
  }
  long long mode = s == ARG_NUMBER ? (long long)std::trunc(std::max(-2.0, std::min(colWise, 2.0))) : 0;
  Rng target;
  KelData flat = mode != 0 ? flatVector(ctx, array) : KV_NULL;
  if (flat && ssArrayFormulaRange(ctx, ssCalcCidIsArrayForm(ctx), &target)) {
    KelData shaped = ssShaper(ctx, &target, flat, mode == 1 ? 0 : 1);
    KvFreeData(flat);
    if (shaped) {
      *arrayResult = shaped;
      return 0;
    }
  } else if (flat) {
    KvFreeData(flat);
  }
  *arrayResult = KvCopyData(array);
  return 0;
}

}  // namespace

const BltBinding kRefBindings[] = {
    {BLT_COLUMN, bltColumn},     {BLT_ROW, bltRow},           {BLT_SHEET, bltSheet},
    {BLT_REFERENCE, bltRef},     {BLT_INDIRECT, bltIndirect}, {152, bltShaper},
    {BLT_XLINDIRECT, bltXLINDIRECT},
};
const size_t kRefBindingsCount = sizeof kRefBindings / sizeof kRefBindings[0];
