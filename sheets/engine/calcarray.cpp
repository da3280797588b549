// Array arithmetic over KEL arrays brought to three levels (planes, rows, elements).
#include "calcarray.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "bimath.h"
#include "cellput.h"
#include "evaluate.h"
#include "kvdump.h"
#include "numcmp.h"
#include "objtable.h"
#include "shared.h"
#include "sheetstore.h"
#include "tokens.h"
#include "zarray.h"

namespace {

// An infinity or a NaN becomes the error code, so 1e308 * 10 ends as sSPLERROR and not as an
// infinite element.
double finiteOr(double r) { return std::isfinite(r) ? r : sSPLERROR; }

// A joined text of exactly this many characters is still accepted; one more makes the element an
// error.
constexpr int kMaxConcat = 10239;
// Stands in for a text that does not read as a number when it is compared with a number, so that 5
// < "abc" holds for ordinary numbers.
constexpr double kTextRank = 5.000000001e306;

int sizeOf(KelData d) { return KvIsArray(d) ? KvArraySize(d) : 0; }
// Answers KV_NULL for a non-array or an index out of range, so calls can be nested without checks.
// The element still belongs to its array: copy it before adding it elsewhere.
KelData at(KelData d, int i) { return KvIsArray(d) && i >= 0 && i < KvArraySize(d) ? KvArrayElement(d, i) : KV_NULL; }

// A row of n copies of the number sSPLNA.
KelData naRow(int n) {
  KelData row = KvMakeArray(0);
  // The add call returns the array to go on with, so its result must replace the old handle; the
  // same holds for all the growing loops below.
  for (int i = 0; i < n; ++i) row = KvAddFloatToArray(row, i, sSPLNA);
  return row;
}

KelData naPlane(int rows, int cols) {
  KelData plane = KvMakeArray(0);
  for (int r = 0; r < rows; ++r) plane = KvAddArrayToArray(plane, r, naRow(cols));
  return plane;
}

// Wraps a value into three levels; takes it over.
KelData toThreeLevels(SSX* ctx, KelData v) {
  // The number of levels is judged from the first entries only: 7 becomes {{{7}}}, {1,2} becomes
  // {{{1,2}}} and {{1,2},{3,4}} gets one plane around it. An empty array is treated as a row
  // without elements.
  int p, r, c;
  if (!getArrayDimensions(ctx, v, &p, &r, &c)) {
    KelData row = KvAddDataToArray(KvMakeArray(0), 0, v);
    return KvAddArrayToArray(KvMakeArray(0), 0, KvAddArrayToArray(KvMakeArray(0), 0, row));
  }
  if (!KvIsArray(at(v, 0))) return KvAddArrayToArray(KvMakeArray(0), 0, KvAddArrayToArray(KvMakeArray(0), 0, v));
  if (!KvIsArray(at(at(v, 0), 0))) return KvAddArrayToArray(KvMakeArray(0), 0, v);
  return v;
}

// A code rather than a number; a NaN, which no cell may hold, counts as one too.
bool isSpecial(double v) { return !(std::fabs(v) <= -sSPLBOUND); }

// The cell value of an element that is neither a number nor a text: the NA data value
// is not available, any other binary data value an error, anything else nothing.
double nonNumberValue(KelData e) { return KvSSIsNa(e) ? sSPLNA : KvIsBinary(e) ? sSPLERROR : 0; }

// Where a level of the array expects an array and holds something else, that entry
// stands for an empty one (it holds no element), so that the levels below can be grown.
KelData arrayAt(KelData parent, int i) {
  KelData e = KvArrayElement(parent, i);
  if (KvIsArray(e)) return e;
  KvFreeData(e);
  KelData empty = KvMakeArray(0);
  KvOverwriteArray(parent, i, empty);
  return empty;
}

// How ssPerformOperation sees an operand. Blank and N/A arrive as numbers that hold the codes
// sSPLNOTHING and sSPLNA.
enum ElemKind { EK_NUMBER, EK_TEXT, EK_BLANK, EK_NA };

}  // namespace

// Builds the nested levels without setting an element. A caller fills a row and then writes the
// returned row back into its plane.
KelData ssMakeKelArray(SSX*, int planes, int rows, int cols) {
  KelData cube = KvMakeArray(0);
  for (int p = 0; p < planes; ++p) {
    KelData plane = KvMakeArray(0);
    for (int r = 0; r < rows; ++r) {
      KelData row = KvMakeArray(cols);
      plane = KvAddArrayToArray(plane, r, row);
    }
    cube = KvAddArrayToArray(cube, p, plane);
  }
  return cube;
}

// A level that is absent is reported as 0, which is how callers tell the shapes apart: {1,2,3}
// gives 0,0,3 and {{1,2},{3,4}} gives 0,2,2. Only leading entries are measured, so uneven rows go
// unnoticed. Returns 0 for a value that is no array, and 1 with all sizes 0 for an empty one.
int getArrayDimensions(SSX*, KelData v, int* planes, int* rows, int* cols) {
  *planes = *rows = *cols = 0;
  if (!KvIsArray(v)) return 0;
  KelData e0 = at(v, 0);
  if (KvIsArray(e0) && KvIsArray(at(e0, 0))) {
    *planes = KvArraySize(v);
    *rows = KvArraySize(e0);
    *cols = sizeOf(at(e0, 0));
  } else if (KvIsArray(e0)) {
    *rows = KvArraySize(v);
    *cols = KvArraySize(e0);
  } else {
    *cols = KvArraySize(v);
  }
  return 1;
}

// An empty array passes as a vector too, so callers have to test its size themselves.
int ssArrayIsVector(SSX* ctx, KelData v) {
  int p, r, c;
  return getArrayDimensions(ctx, v, &p, &r, &c) && p == 0 && r == 0 ? 1 : 0;
}

// Requires at least one row and the same width in each; what the rows hold is not examined.
int ssArrayIsPerfectPlane(SSX*, KelData v) {
  if (!KvIsArray(v) || KvArraySize(v) == 0 || !KvIsArray(at(v, 0))) return 0;
  const int width = KvArraySize(at(v, 0));
  for (int i = 1; i < KvArraySize(v); ++i)
    if (!KvIsArray(at(v, i)) || KvArraySize(at(v, i)) != width) return 0;
  return 1;
}

// A negative plane means that the array is itself the list of rows, and a negative plane and row
// together that it is a plain vector. Whatever is out of range comes back as KV_NULL. The element
// stays owned by the array.
KelData getDataFromArray(SSX*, KelData array, int plane, int row, int col) {
  if (!KvIsArray(array)) return KV_NULL;
  KelData rows = plane < 0 ? array : at(array, plane);
  KelData r = row < 0 && plane < 0 ? array : at(rows, row);
  if (!KvIsArray(r)) return KV_NULL;
  return at(r, col);
}

// Takes over value, even when it fails. Along each dimension a single entry is repeated and a
// longer run is padded with N/A; nothing is ever cut. Grown to 1 x 2 x 3, {{1,2}} first becomes
// the row {1,2,N/A}, which is then repeated as the second row.
KelData ssExpandArray(SSX* ctx, KelData value, int P, int R, int C) {
  KelData cube = toThreeLevels(ctx, value);
  int np = KvArraySize(cube);
  int nr = np ? sizeOf(at(cube, 0)) : 0;
  int nc = nr ? sizeOf(at(at(cube, 0), 0)) : 0;
  if (np == 0 || nr == 0 || nc == 0 || P == 0 || R == 0 || C == 0) {
    KvFreeData(cube);
    return KV_NULL;
  }
  // Rows are widened first, then rows are added, then planes, so that the copies made at each
  // stage already have the full size of the levels below.
  for (int p = 0; p < np; ++p) {
    KelData plane = arrayAt(cube, p);
    for (int r = 0; r < KvArraySize(plane); ++r) {
      KelData row = arrayAt(plane, r);
      const int have = sizeOf(row);
      if (have == 1)
        for (int c = 1; c < C; ++c) row = KvAddDataToArray(row, c, KvCopyData(at(row, 0)));
      else
        for (int c = have; c < C; ++c) row = KvAddFloatToArray(row, c, sSPLNA);
      // Growing may have returned a different handle, so the plane's entry has to be set to the
      // new one.
      KvOverwriteArray(plane, r, row);
    }
    const int haveRows = KvArraySize(plane);
    if (haveRows == 1)
      for (int r = 1; r < R; ++r) plane = KvAddArrayToArray(plane, r, KvCopyData(at(plane, 0)));
    else
      for (int r = haveRows; r < R; ++r) plane = KvAddArrayToArray(plane, r, naRow(C));
    KvOverwriteArray(cube, p, plane);
  }
  if (np == 1)
    for (int p = 1; p < P; ++p) cube = KvAddArrayToArray(cube, p, KvCopyData(at(cube, 0)));
  else
    for (int p = np; p < P; ++p) cube = KvAddArrayToArray(cube, p, naPlane(R, C));
  return cube;
}

// Computes one element and stores it in *row at pos. The operands are only read. xt and yt serve
// as the texts only until an operand that is itself a string replaces them.
void ssPerformOperation(SSX* ctx, KelData x, KelData y, const char* xt, const char* yt, int op, KelData* row,
                        int pos) {
  // The text pointer refers into the element's own data, so the operands must outlive its use
  // here.
  auto kindOf = [](KelData e, double* v, const char** t) {
    if (KvIsString(e)) {
      *t = KvStrPtrFromDataPtr(e);
      return EK_TEXT;
    }
    *v = KvFloatFromDataPtr(e);
    if (*v == sSPLNOTHING) return EK_BLANK;
    if (*v == sSPLNA) return EK_NA;
    return EK_NUMBER;
  };
  double a = 0, b = 0;
  const char* ta = xt;
  const char* tb = yt;
  ElemKind ka = kindOf(x, &a, &ta), kb = kindOf(y, &b, &tb);
  auto putNumber = [&](double v) { *row = KvAddFloatToArray(*row, pos, v); };
  auto putText = [&](const std::string& s) { *row = KvAddStrToArray(*row, pos, s.c_str()); };
  // A blank beside + or #OR#, or taken from a value: the other operand; a blank less a
  // value or times one is 0, as an empty cell is.
  const bool additive = op == ZTK_PLUS || op == ZTK_OR || (op == ZTK_MINUS && kb == EK_BLANK);
  // The other operand is passed on unchanged, even for #OR#: a blank with 5 gives 5, not the true
  // value. With two blanks nothing is stored at pos.
  if (additive && (ka == EK_BLANK || kb == EK_BLANK)) {
    ElemKind ko = ka == EK_BLANK ? kb : ka;
    if (ko == EK_TEXT) putText(ka == EK_BLANK ? tb : ta);
    else if (ko == EK_NUMBER || ko == EK_NA) putNumber(ka == EK_BLANK ? b : a);
    return;
  }
  if (op == ZTK_CONCAT) {
    // A blank joins as the empty text, whatever the other operand is (as a single &
    // does); it is not first made the number 0, which would join as "0".
    char buf[1100];
    // Numbers are joined in their text form, so "AB" and 5 give "AB5". An N/A operand, or a number
    // that yields no text, makes the whole element an error.
    std::string sa, sb;
    bool hasA = true, hasB = true;
    if (ka == EK_TEXT) sa = ta;
    else if (ka == EK_NUMBER && ssCalcGetStr(ctx, a, buf)) sa = buf;
    else hasA = ka == EK_BLANK;
    if (kb == EK_TEXT) sb = tb;
    else if (kb == EK_NUMBER && ssCalcGetStr(ctx, b, buf)) sb = buf;
    else hasB = kb == EK_BLANK;
    if (hasA && hasB && sa.size() + sb.size() <= size_t(kMaxConcat)) putText(sa + sb);
    else putNumber(sSPLERROR);
    return;
  }
  // A remaining blank adopts the kind of the other operand, empty text beside a text and 0
  // otherwise. Two blanks both become 0, because the first test settles ka before the second one
  // looks at it.
  if (ka == EK_BLANK) {
    ka = kb == EK_TEXT ? EK_TEXT : EK_NUMBER;
    a = 0;
    ta = "";
  }
  if (kb == EK_BLANK) {
    kb = ka == EK_TEXT ? EK_TEXT : EK_NUMBER;
    b = 0;
    tb = "";
  }
  const bool compare = op >= ZTK_EQ && op <= ZTK_NE;
  const bool bothText = ka == EK_TEXT && kb == EK_TEXT;
  // Arithmetic needs each text to read as a number: "12" + 3 is 15 and "abc" + 3 an error. A
  // comparison never fails for this reason; an unreadable text facing a number is ranked by
  // kTextRank.
  if (ka == EK_TEXT || kb == EK_TEXT) {
    bool readA = ka != EK_TEXT || ssCalcStrToNum(ctx, ta, &a);
    bool readB = kb != EK_TEXT || ssCalcStrToNum(ctx, tb, &b);
    if (!compare && (!readA || !readB)) {
      putNumber(sSPLERROR);
      return;
    }
    if (compare && !bothText) {
      if (!readA) a = kTextRank;
      if (!readB) b = kTextRank;
    }
  }
  const double T = ctx->one[0], F = ctx->falseVal;
  switch (op) {
    // A result beyond the doubles' range is an error in that element, as it is for a
    // single value: no cell may hold an infinity.
    case ZTK_PLUS: putNumber(finiteOr(a + b)); break;
    case ZTK_MINUS: putNumber(finiteOr(a - b)); break;
    case ZTK_TIMES: putNumber(finiteOr(a * b)); break;
    // Zero is tested before dividing, so 0 / 0 and 1 / 0 are both plain errors.
    case ZTK_DIVIDE: putNumber(b == 0 ? sSPLERROR : finiteOr(a / b)); break;
    case ZTK_POWER: {
      double r;
      putNumber(do_ss_pow(ctx, a, b, &r) ? sSPLERROR : r);
      break;
    }
    case ZTK_EQ: case ZTK_GT: case ZTK_GE: case ZTK_LT: case ZTK_LE: case ZTK_NE: {
      int r;
      if (bothText && !(ssCalcStrToNum(ctx, ta, &a) && ssCalcStrToNum(ctx, tb, &b)))
        r = ss_str_logical(ctx, ta, tb, op);
      else if (bothText) r = ss_str_logical(ctx, ta, tb, op);
      else {
        // The combined orders are built from the same equality test as = itself, so two values
        // that compare equal also satisfy >= and <=.
        bool eq = dbl_equal(a, b), gt = dbl_grtr(a, b), lt = dbl_less(a, b);
        r = op == ZTK_EQ ? eq : op == ZTK_NE ? !eq : op == ZTK_GT ? gt : op == ZTK_LT ? lt
            : op == ZTK_GE ? (eq || gt) : (eq || lt);
      }
      putNumber(r ? T : F);
      break;
    }
    // For the logical operators an operand is true when it differs from the context's false value.
    case ZTK_AND: putNumber(!dbl_equal(a, F) && !dbl_equal(b, F) ? T : F); break;
    case ZTK_OR: putNumber(!dbl_equal(a, F) || !dbl_equal(b, F) ? T : F); break;
    case ZTK_XOR: putNumber((!dbl_equal(a, F)) != (!dbl_equal(b, F)) ? T : F); break;
    // An operator not listed above stores nothing at pos.
    default: break;
  }
}

// The size comes from left alone, and both operands are addressed by plane, so they must already
// have three levels. They are only read; the result is a new array for the caller.
KelData getResultArray(SSX* ctx, KelData left, KelData right, int op) {
  int P, R, C;
  getArrayDimensions(ctx, left, &P, &R, &C);
  P = std::max(P, 1);
  KelData out = KvMakeArray(0);
  for (int p = 0; p < P; ++p) {
    KelData plane = KvMakeArray(0);
    for (int r = 0; r < R; ++r) {
      KelData row = KvMakeArray(C);
      for (int c = 0; c < C; ++c) {
        KelData x = getDataFromArray(ctx, left, p, r, c), y = getDataFromArray(ctx, right, p, r, c);
        // An element that one side lacks gives N/A, which also covers a right operand that is
        // KV_NULL.
        if (KvIsNullWord(x) || KvIsNullWord(y)) {
          row = KvAddFloatToArray(row, c, sSPLNA);
          continue;
        }
        // An error outranks N/A: the flags are collected over both operands before either is acted
        // on. The blank and N/A codes are let through, as ssPerformOperation handles them itself.
        bool bad = false, na = false;
        for (KelData e : {x, y}) {
          if (KvIsString(e)) continue;
          if (!KvIsNumber(e)) {
            na = true;
            continue;
          }
          double v = KvFloatFromDataPtr(e);
          if (isSpecial(v) && v != sSPLNOTHING && v != sSPLNA) bad = true;
        }
        if (bad) row = KvAddFloatToArray(row, c, sSPLERROR);
        else if (na) row = KvAddFloatToArray(row, c, sSPLNA);
        else ssPerformOperation(ctx, x, y, nullptr, nullptr, op, &row, c);
      }
      plane = KvAddArrayToArray(plane, r, row);
    }
    out = KvAddArrayToArray(out, p, plane);
  }
  return out;
}

// Works on copies, leaving the operands as they were, and returns a new value that the caller must
// free, or KV_NULL when there is nothing to compute. For {1,2,3} + 10 the sizes are 1,1,3 and
// 1,1,1; the 10 grows to {10,10,10}, and the one-row result is handed back as the vector
// {11,12,13}.
KelData ssPerformArrayArithmetic(SSX* ctx, const CalcItem* left, const CalcItem* right, int op) {
  KelData ops[2];
  int dims[2][3];
  // Set when an array operand came in as a single value or a vector, so that the result can drop
  // the levels added for the computation.
  bool collapse = false;
  const CalcItem* items[2] = {left, right};
  for (int i = 0; i < 2; ++i) {
    const CalcItem* it = items[i];
    if (it->kind == CI_KEL) {
      KelData copy = KvCopyData(it->kel);
      if (!getArrayDimensions(ctx, copy, &dims[i][0], &dims[i][1], &dims[i][2])) {
        dims[i][0] = dims[i][1] = dims[i][2] = 1;
        collapse = true;
        copy = toThreeLevels(ctx, copy);
      } else if (dims[i][0] == 0 && dims[i][1] == 0) {
        collapse = true;
      }
      ops[i] = copy;
    } else {
      // A plain operand becomes a 1 x 1 x 1 array. A blank travels as the code sSPLNOTHING, not as
      // 0, so that the rules for blanks still apply to it.
      KelData one = ssMakeKelArray(ctx, 1, 1, 1);
      KelData row = at(at(one, 0), 0);
      if (it->kind == CI_STRING) {
        const char* t = StrText(ctx, it->str);
        row = KvAddStrToArray(row, 0, t ? t : "");
      } else {
        double v = it->kind == CI_BLANK ? sSPLNOTHING : it->kind == CI_NA ? sSPLNA : it->value;
        row = KvAddFloatToArray(row, 0, v);
      }
      KvOverwriteArray(at(one, 0), 0, row);
      ops[i] = one;
      dims[i][0] = dims[i][1] = dims[i][2] = 1;
    }
    // A one-level array counts one plane and one row; a two-level one one plane.
    if (dims[i][0] == 0) dims[i][0] = 1;
    if (dims[i][1] == 0) dims[i][1] = 1;
  }
  // Each dimension takes the larger of the two sizes, so 3 rows of 1 column with 1 row of 4
  // columns gives 3 x 4.
  const int P = std::max({dims[0][0], dims[1][0], 1}), R = std::max(dims[0][1], dims[1][1]),
            C = std::max(dims[0][2], dims[1][2]);
  for (int i = 0; i < 2; ++i) {
    int p, r, c;
    bool threeLevel = getArrayDimensions(ctx, ops[i], &p, &r, &c) && p > 0;
    // Equal sizes are not enough: a vector of 3 counts as 1,1,3 but still lacks the outer levels
    // that getResultArray indexes, so it has to be expanded as well.
    if (!threeLevel || dims[i][0] != P || dims[i][1] != R || dims[i][2] != C) {
      KelData grown = ssExpandArray(ctx, ops[i], P, R, C);
      // ssExpandArray has consumed the old operand, so only what it returned, possibly KV_NULL,
      // may be used or freed from here on.
      ops[i] = grown;
    }
  }
  KelData result = KV_NULL;
  // An empty right operand has no elements: every result element is then N/A.
  if (ops[0] && dims[0][2] > 0 && C > 0) result = getResultArray(ctx, ops[0], ops[1], op);
  KvFreeData(ops[0]);
  KvFreeData(ops[1]);
  // Only a result of one plane and one row is flattened: to a single value if it has one element,
  // otherwise to a vector.
  if (result && collapse && KvArraySize(result) == 1 && sizeOf(at(result, 0)) == 1) {
    KelData row = at(at(result, 0), 0);
    // The row belongs to the result, so it is copied before the result is freed.
    KelData copy = sizeOf(row) == 1 ? KvCopyData(at(row, 0)) : KvCopyData(row);
    KvFreeData(result);
    result = copy;
  }
  return result;
}

// Fits value to the range and returns a new array; value stays with the caller. Only a vector is
// dealt out cell by cell, along rows or down columns as byRows says; anything with more levels is
// repeated or padded by ssExpandArray, which gets a copy because it consumes its argument.
KelData ssShaper(SSX* ctx, const Rng* rng, KelData value, int byRows) {
  if (!KvIsArray(value)) return KV_NULL;
  const int P = rng->sheet2 - rng->sheet1 + 1, R = rng->row2 - rng->row1 + 1, C = rng->col2 - rng->col1 + 1;
  if (P < 1 || R < 1 || C < 1) return KV_NULL;   // a reversed range holds no cell
  if (!ssArrayIsVector(ctx, value)) return ssExpandArray(ctx, KvCopyData(value), P, R, C);
  const int n = KvArraySize(value);
  if (n == 0) return KV_NULL;
  const int N = R * C;
  KelData out = ssMakeKelArray(ctx, P, R, C);
  // Counts whole planes, at least one and at most P. With 4 cells to a plane, 7 elements fill one
  // plane and the last 3 are dropped, while 3 elements fill one plane that ends in N/A.
  const int filled = std::min(std::max(n / N, 1), P);
  for (int i = 0; i < filled; ++i) {
    KelData plane = at(out, i);
    for (int j = 0; j < R; ++j) {
      KelData row = at(plane, j);
      for (int k = 0; k < C; ++k) {
        // For 2 rows of 3 columns, the first cell of the second row takes element 3 when filling
        // by rows and element 1 when filling by columns.
        int src = i * N + (byRows ? j * C + k : j + k * R);
        row = src < n ? KvAddDataToArray(row, k, KvCopyData(at(value, src))) : KvAddFloatToArray(row, k, sSPLNA);
      }
      KvOverwriteArray(plane, j, row);
    }
  }
  // A vector too short for one plane is shown alike on every sheet of the range, padding included.
  // With N or more elements, planes beyond the filled ones stay as ssMakeKelArray made them.
  if (n < N)
    for (int i = 1; i < P; ++i) {
      KvFreeData(at(out, i));
      KvOverwriteArray(out, i, KvCopyData(at(out, 0)));
    }
  return out;
}

// ---- into cells -----------------------------------------------------------------------

uint32_t PutValueIntoCell(SSX* ctx, const Coord* c, double value, int kind, int n, uint32_t content) {
  // Only the error code is translated here; callers sort out the other codes before calling.
  if (value == sSPLERROR) {
    kind = SS_KIND_ERROR;
    value = 0;
  }
  uint32_t id = PutCell(ctx, 2, c, kind, value, content, n, 0);
  // PutCell may give no cell, in which case the array number and content are not set and the id is
  // returned as it is.
  if (CellObj* cell = CellPtr(ctx, id)) {
    cell->arrayNum = uint16_t(n);
    cell->clearFlag(CELL_F_ARRAY_OUT);
    cell->content = content;
  }
  return id;
}

uint32_t PutStringIntoCell(SSX* ctx, const Coord* c, const char* text, int n) {
  uint32_t s = mkshared(ctx, text);
  uint32_t id = PutCell(ctx, 2, c, SS_KIND_TEXT, 0, s, n, 0);
  CellObj* cell = CellPtr(ctx, id);
  // Without a cell nothing holds the new string, so it is released here and 0 is returned.
  if (!cell) {
    strfree(ctx, s);
    return 0;
  }
  cell->arrayNum = uint16_t(n);
  cell->clearFlag(CELL_F_ARRAY_OUT);
  cell->content = s;
  return id;
}

// Stores one element in the cell c, marked with array number n. With asEntry and a current window,
// a text goes through LoadCell instead, and n plays no part.
void PutKelDataInCell(SSX* ctx, KelData d, const Coord* c, int n, int asEntry) {
  if (KvIsNullWord(d)) {
    PutValueIntoCell(ctx, c, 0, SS_KIND_BLANK, n, 0);
  } else if (KvIsString(d)) {
    if (asEntry && ctx->curWin) {
      // LoadCell is given no coordinate, so the window's open cell is pointed at the target for
      // the call and put back afterwards.
      Coord saved = ctx->curWin->openCell;
      ctx->curWin->openCell = *c;
      LoadCell(ctx, KvStrPtrFromDataPtr(d));
      ctx->curWin->openCell = saved;
    } else {
      PutStringIntoCell(ctx, c, KvStrPtrFromDataPtr(d), n);
    }
  } else if (KvIsNumber(d)) {
    double v = KvFloatFromDataPtr(d);
    // The negated form matters: a NaN fails every comparison, so testing v < sSPLBOUND would store
    // it as a number.
    if (!(v >= sSPLBOUND)) PutValueIntoCell(ctx, c, 0, SS_KIND_NA, n, 0);   // a code, or NaN
    else PutValueIntoCell(ctx, c, v, SS_KIND_NUMBER, n, 0);
  } else {
    int kind = KvSSIsNa(d) ? SS_KIND_NA : KvIsBinary(d) ? SS_KIND_ERROR : SS_KIND_BLANK;
    PutValueIntoCell(ctx, c, 0, kind, n, 0);
  }
}

// Follows the first entry down through any number of levels. A text is returned as its shared
// string's id held in the double, which is exact for 32 bits, with *isText set. An empty array
// gives 0 and success; data that is neither null, number nor text sets *out but returns 0.
int ssGetOneDatumFromArray(SSX* ctx, KelData v, int* isText, double* out) {
  *isText = 0;
  KelData e = v;
  while (KvIsArray(e)) e = at(e, 0);
  if (KvIsNullWord(e)) {
    *out = 0;
    return 1;
  }
  if (KvIsNumber(e)) {
    *out = finiteOr(KvFloatFromDataPtr(e));   // no cell holds an infinity or a NaN
    return 1;
  }
  if (KvIsString(e)) {
    uint32_t s = mkshared(ctx, KvStrPtrFromDataPtr(e));
    strcopy(ctx, s);
    *out = double(s);
    *isText = 1;
    return 1;
  }
  *out = nonNumberValue(e);
  return 0;
}

// Number 0 means no array formula, and a slot with a negative first row holds no range. *out is
// written only on success.
bool ssArrayFormulaRange(SSX* ctx, int n, Rng* out) {
  if (n <= 0 || n >= zSizeArray(ctx, ctx->doc->arrayRanges)) return false;
  const auto* r = static_cast<const Rng*>(ReadArrayP(ctx, ctx->doc->arrayRanges, n));
  if (!r || r->row1 < 0) return false;
  *out = *r;
  return true;
}

// Expects three levels, since elements are addressed by their offset from the corner of the range.
// The first cell is not written; its content goes back through value and isText for the caller to
// store.
int ssPutKelDataInGrid(SSX* ctx, KelData array, uintptr_t, double* value, int* isText, const Rng* rng, int n,
                       int numStyle, int precision, int) {
  *isText = 0;
  for (int s = rng->sheet1; s <= rng->sheet2; ++s)
    for (int r = rng->row1; r <= rng->row2; ++r)
      for (int c = rng->col1; c <= rng->col2; ++c) {
        // This is the cell of the formula itself, which ssPutArrayIntoGrid completes afterwards.
        if (s == rng->sheet1 && r == rng->row1 && c == rng->col1) continue;
        KelData e = getDataFromArray(ctx, array, s - rng->sheet1, r - rng->row1, c - rng->col1);
        Coord at{r, int16_t(c), int16_t(s)};
        uint32_t id = 0;
        if (KvIsString(e)) {
          PutStringIntoCell(ctx, &at, KvStrPtrFromDataPtr(e), n);
          continue;
        }
        if (KvIsNumber(e)) {
          double v = KvFloatFromDataPtr(e);
          int kind = SS_KIND_NUMBER;
          // A code is turned into a cell kind with value 0, so that it is not kept as a number.
          if (v == sSPLNA) kind = SS_KIND_NA, v = 0;
          else if (v == sSPLERROR) kind = SS_KIND_ERROR, v = 0;
          else if (v != sSPLNOTHING && isSpecial(v)) kind = SS_KIND_ERROR, v = 0;
          id = PutValueIntoCell(ctx, &at, v, kind, n, 0);
        } else {
          const double v = nonNumberValue(e);
          // A position the array does not cover clears its cell, so no earlier result remains
          // there.
          int kind = v == sSPLNA ? SS_KIND_NA : v == sSPLERROR ? SS_KIND_ERROR : SS_KIND_CLEAR;
          id = PutValueIntoCell(ctx, &at, 0, kind, n, 0);
        }
        if (id) ssSetCalcNumStyle(ctx, id, numStyle, precision);
      }
  KelData first = getDataFromArray(ctx, array, 0, 0, 0);
  if (KvIsNumber(first)) *value = finiteOr(KvFloatFromDataPtr(first));
  else if (KvIsString(first)) {
    uint32_t s = mkshared(ctx, KvStrPtrFromDataPtr(first));
    strcopy(ctx, s);
    *value = double(s);
    *isText = 1;
  } else *value = nonNumberValue(first);
  return 1;
}

// Works on a copy, so the array stays with the caller. A formula cell with an array range spreads
// the result over it; any other shows just the first element. Returns 1 even if the cell does not
// exist.
int ssPutArrayIntoGrid(SSX* ctx, KelData array, uintptr_t style, uint32_t cellId, const Coord*, int numStyle,
                       int precision, int changed) {
  KelData work = KvCopyData(array);
  const CellObj* cell = CellPtr(ctx, cellId);
  if (!cell) {
    KvFreeData(work);
    return 1;
  }
  const int n = cell->arrayNum;
  double value = 0;
  int isText = 0;
  Rng rng;
  if (n && ssArrayFormulaRange(ctx, n, &rng)) {
    int p, r, c;
    getArrayDimensions(ctx, work, &p, &r, &c);
    // A one- or two-level array reports 0 planes and so never matches, not even for a range on one
    // sheet. ssShaper then supplies the three levels that the grid routine needs.
    if (!(p == rng.sheet2 - rng.sheet1 + 1 && r == rng.row2 - rng.row1 + 1 && c == rng.col2 - rng.col1 + 1)) {
      KelData shaped = ssShaper(ctx, &rng, work, 1);
      KvFreeData(work);
      work = shaped;
    }
    ssPutKelDataInGrid(ctx, work, style, &value, &isText, &rng, n, numStyle, precision, changed);
  } else {
    ssGetOneDatumFromArray(ctx, work, &isText, &value);
  }
  // The text flag is tested first because value then holds a string id, which must not be taken
  // for a number or a code.
  int state = isText ? SS_KIND_FORM_TEXT : value < sSPLBOUND ? getCellStateFromErrorVal(ctx, value) : SS_KIND_FORM_NUM;
  fixCellFormulaStyles();
  SetType(ctx, cellId, state, 1);
  // The cell is looked up again, not reached through the pointer from before the other cells were
  // written.
  if (CellObj* c = CellPtr(ctx, cellId)) {
    c->value = value;
    c->arrayNum = uint16_t(n);
  }
  KvFreeData(work);
  return 1;
}

