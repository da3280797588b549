// The numeric core of the matrix built-ins and of curve fitting: LU decomposition,
// back-substitution, inverse, determinant, product, and the dimension exchange of
// TRANSPOSE over KEL arrays. The call-frame bindings of MDETERM, MINVERSE, MMULT and
// TRANSPOSE follow at the end.
#include "bimatrix.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "biargs.h"
#include "builtins.h"
#include "calcarray.h"
#include "evaluate.h"
#include "kvdump.h"
#include "shared.h"

SSMatrix::SSMatrix(int rows, int cols)
    : nrows_(rows), ncols_(cols), cells_(size_t(rows) * size_t(cols)), ptrs_(size_t(rows)) {
  for (int r = 0; r < rows; ++r) ptrs_[size_t(r)] = cells_.data() + size_t(r) * size_t(cols);
}

int ludcmp(double** a, int n, int* indx, double* d) {
  std::vector<double> scale(static_cast<size_t>(n));
  *d = 1.0;
  for (int i = 0; i < n; ++i) {
    double big = 0.0;
    for (int j = 0; j < n; ++j) big = std::max(big, std::fabs(a[i][j]));
    if (big == 0.0) return 0;
    scale[size_t(i)] = 1.0 / big;
  }
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < j; ++i) {
      double sum = a[i][j];
      for (int k = 0; k < i; ++k) sum -= a[i][k] * a[k][j];
      a[i][j] = sum;
    }
    double big = 0.0;
    int imax = j;
    for (int i = j; i < n; ++i) {
      double sum = a[i][j];
      for (int k = 0; k < j; ++k) sum -= a[i][k] * a[k][j];
      a[i][j] = sum;
      // ">=": on equal scaled magnitudes the later row becomes the pivot.
      double scaled = scale[size_t(i)] * std::fabs(sum);
      if (scaled >= big) {
        big = scaled;
        imax = i;
      }
    }
    if (j != imax) {
      for (int k = 0; k < n; ++k) std::swap(a[imax][k], a[j][k]);
      *d = -*d;
      scale[size_t(imax)] = scale[size_t(j)];
    }
    indx[j] = imax;
    if (a[j][j] == 0.0) return 0;
    double inv = 1.0 / a[j][j];
    for (int i = j + 1; i < n; ++i) a[i][j] *= inv;
  }
  return 1;
}

void lubksb(double** a, int n, const int* indx, double* b) {
  int first = -1;   // the first non-zero element of b: the leading zeros are skipped
  for (int i = 0; i < n; ++i) {
    int ip = indx[i];
    double sum = b[ip];
    b[ip] = b[i];
    if (first >= 0) {
      for (int j = first; j < i; ++j) sum -= a[i][j] * b[j];
    } else if (sum != 0.0) {
      first = i;
    }
    b[i] = sum;
  }
  for (int i = n - 1; i >= 0; --i) {
    double sum = b[i];
    for (int j = i + 1; j < n; ++j) sum -= a[i][j] * b[j];
    b[i] = sum / a[i][i];
  }
}

void inv_ludcmped(double** lu, double** inv, int n, const int* indx) {
  std::vector<double> col(static_cast<size_t>(n));
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) col[size_t(i)] = i == j ? 1.0 : 0.0;
    lubksb(lu, n, indx, col.data());
    for (int i = 0; i < n; ++i) inv[i][j] = col[size_t(i)];
  }
}

double matDeterminant(double** a, int n) {
  std::vector<int> indx(static_cast<size_t>(n));
  double d;
  if (!ludcmp(a, n, indx.data(), &d)) return 0.0;
  for (int j = 0; j < n; ++j) d *= a[j][j];
  return d;
}

int matInverse(double** a, double** inv, int n) {
  std::vector<int> indx(static_cast<size_t>(n));
  double d;
  if (!ludcmp(a, n, indx.data(), &d)) return 0;
  inv_ludcmped(a, inv, n, indx.data());
  return 1;
}

int matmul(double** a, double** b, double** c, int rowsA, int colsA, int rowsB, int colsB) {
  if (colsA != rowsB) return 0;
  for (int i = 0; i < rowsA; ++i)
    for (int j = 0; j < colsB; ++j) {
      double sum = 0.0;
      for (int k = 0; k < colsA; ++k) sum += a[i][k] * b[k][j];
      c[i][j] = sum;
    }
  return 1;
}

double MatrixDeterminant(double** a, int n) {
  if (n == 1) return a[0][0];
  if (n == 2) return a[0][0] * a[1][1] - a[0][1] * a[1][0];
  SSMatrix minor(n - 1, n - 1);
  double det = 0.0, sign = 1.0;
  for (int col = 0; col < n; ++col) {
    for (int i = 1; i < n; ++i)
      for (int j = 0, mj = 0; j < n; ++j)
        if (j != col) minor[i - 1][mj++] = a[i][j];
    det += sign * a[0][col] * MatrixDeterminant(minor.rows(), n - 1);
    sign = -sign;
  }
  return det;
}

// ---- TRANSPOSE over KEL arrays ---------------------------------------------------

void ssTransposeSizes(int type, int planes, int rows, int cols, int* outPlanes, int* outRows,
                      int* outCols) {
  *outPlanes = planes, *outRows = rows, *outCols = cols;
  if (type == 1) std::swap(*outRows, *outCols);
  if (type == 2) std::swap(*outPlanes, *outRows);
  if (type == 3) std::swap(*outPlanes, *outCols);
}

void ssWriteDatum(SSX*, KelData array, int plane, int row, int column, KelData value) {
  KelData rowArray = KvArrayElement(KvArrayElement(array, plane), row);
  KvWriteArray(rowArray, column, value);
}

// The transposed array of P x R x C elements, element(p, r, c) giving each new
// value (null for none).
template <typename F>
static KelData transposed(SSX* ctx, int type, int P, int R, int C, F element) {
  int tp, tr, tc;
  ssTransposeSizes(type, P, R, C, &tp, &tr, &tc);
  KelData out = ssMakeKelArray(ctx, tp, tr, tc);
  for (int p = 0; p < P; ++p)
    for (int r = 0; r < R; ++r)
      for (int c = 0; c < C; ++c) {
        KelData e = element(p, r, c);
        if (KvIsNullWord(e)) continue;
        int op, orow, oc;
        ssTransposeSizes(type, p, r, c, &op, &orow, &oc);  // the same exchange places an element
        ssWriteDatum(ctx, out, op, orow, oc, e);
      }
  return out;
}

KelData ssTransposeArray(SSX* ctx, KelData array, int type) {
  int planes, rows, cols;
  KvCube* cube = KvInitCube(array, &planes, &rows, &cols);
  if (!cube) return 0;
  KelData out = transposed(ctx, type, planes, rows, cols, [cube](int p, int r, int c) {
    KelData e = KvCubeElement(cube, p, r, c);
    return KvIsNullWord(e) ? KV_NULL : KvCopyData(e);
  });
  KvFreeCube(cube);
  return out;
}

// ---- the handlers ------------------------------------------------------------------

namespace {

#define BLT_ARGS                                                                                  \
  SSX *ctx, int16_t *status, [[maybe_unused]] int32_t *strResult,                                \
      [[maybe_unused]] uintptr_t *resultStyle, [[maybe_unused]] uintptr_t *arrayResult,          \
      [[maybe_unused]] Rng **refResult, [[maybe_unused]] int32_t *impliedStyle

void matrixModes(SSX* ctx) {
  auto& a = ctx->arg;
  a.blankMode = 2;   // an empty cell is no number
  a.perfectPlane = 1;
  a.flatten = 0;
  a.expandArrays = 1;
}

// Reads the elements of the range or array in hand row by row into m; the status of
// the first element that is not a number, else 39 once the end is reported.
int readElements(SSX* ctx, SSMatrix* m) {
  double v;
  for (int r = 0; r < m->nrows(); ++r)
    for (int c = 0; c < m->ncols(); ++c) {
      int s = getArg(ctx, &v);
      if (s != ARG_NUMBER) return s;
      (*m)[r][c] = v;
    }
  int s = getArg(ctx, &v);
  return s == ARG_RANGE_END ? ARG_OK : s;
}

// The size of the range or array argument just begun.
void argSize(SSX* ctx, int* rows, int* cols) {
  int planes;
  getArgDimensions(ctx, &planes, rows, cols);
  *rows = std::max(*rows, 1);
}

// One square matrix argument of MDETERM and MINVERSE; false with the status set.
bool squareArg(SSX* ctx, int16_t* status, std::unique_ptr<SSMatrix>* out) {
  matrixModes(ctx);
  double v;
  int s = getArg(ctx, &v);
  if (s != ARG_RANGE_BEGIN) {
    *status = int16_t(s == ARG_END || s == ARG_ERROR ? s : ARG_WRONGKIND);
    return false;
  }
  int rows, cols;
  argSize(ctx, &rows, &cols);
  if (rows != cols || rows == 1) {
    *status = ARG_ERROR;
    return false;
  }
  *out = std::make_unique<SSMatrix>(rows, cols);
  s = readElements(ctx, out->get());
  *status = int16_t(s);
  return s == ARG_OK;
}

// False when an element overflowed or is no number: such a matrix is a failed
// computation (status 9), never a result whose cells would hold infinities.
bool allFinite(SSMatrix& m) {
  for (int r = 0; r < m.nrows(); ++r)
    for (int c = 0; c < m.ncols(); ++c)
      if (!std::isfinite(m[r][c])) return false;
  return true;
}

// The frame answers arguments left unread with status 17 only after the handler, and
// an array result would still reach the cell: an array built-in checks first.
bool extraArgs(SSX* ctx, int16_t* status) {
  if (!ssArgsRemain(ctx)) return false;
  *status = ARG_TOOMANY;
  return true;
}

// A matrix as a one-plane KEL array of its rows.
KelData matrixAsKel(SSX* ctx, SSMatrix& m) {
  KelData out = ssMakeKelArray(ctx, 1, m.nrows(), m.ncols());
  KelData plane = KvArrayElement(out, 0);
  for (int r = 0; r < m.nrows(); ++r) {
    KelData row = KvArrayElement(plane, r);
    for (int c = 0; c < m.ncols(); ++c) KvAddFloatToArray(row, c, m[r][c]);
  }
  return out;
}

double bltMdeterm(BLT_ARGS) {
  ctx->mathErr = 0;
  std::unique_ptr<SSMatrix> m;
  if (!squareArg(ctx, status, &m)) return 0;
  double det = matDeterminant(m->rows(), m->nrows());
  if (!std::isfinite(det)) {
    *status = ARG_NUMERR;
    return 0;
  }
  return det;
}

double bltMinverse(BLT_ARGS) {
  ctx->mathErr = 0;
  std::unique_ptr<SSMatrix> m;
  if (!squareArg(ctx, status, &m)) return 0;
  int n = m->nrows();
  SSMatrix inv(n, n);
  if (!matInverse(m->rows(), inv.rows(), n) || !allFinite(inv)) {
    *status = ARG_NUMERR;
    return 0;
  }
  if (extraArgs(ctx, status)) return 0;
  *arrayResult = matrixAsKel(ctx, inv);
  return 0;
}

// One MMULT operand: a range or array read row by row, or a number as a 1x1 matrix.
bool productArg(SSX* ctx, int16_t* status, std::unique_ptr<SSMatrix>* out) {
  double v;
  int s = getArg(ctx, &v);
  if (s == ARG_NUMBER) {
    *out = std::make_unique<SSMatrix>(1, 1);
    (**out)[0][0] = v;
    return true;
  }
  if (s != ARG_RANGE_BEGIN) {
    // A text or a cell reference is an argument of the wrong kind; error operands
    // pass on unchanged.
    *status = int16_t(s == ARG_TEXT || s == ARG_ADDRESS ? ARG_WRONGKIND : s);
    return false;
  }
  int rows, cols;
  argSize(ctx, &rows, &cols);
  *out = std::make_unique<SSMatrix>(rows, cols);
  s = readElements(ctx, out->get());
  if (s != ARG_OK) *status = int16_t(s);
  return s == ARG_OK;
}

double bltMmult(BLT_ARGS) {
  ctx->mathErr = 0;
  matrixModes(ctx);
  std::unique_ptr<SSMatrix> a, b;
  if (!productArg(ctx, status, &a) || !productArg(ctx, status, &b)) return 0;
  if (a->ncols() != b->nrows()) {
    *status = ARG_WRONGKIND;
    return 0;
  }
  SSMatrix c(a->nrows(), b->ncols());
  matmul(a->rows(), b->rows(), c.rows(), a->nrows(), a->ncols(), b->nrows(), b->ncols());
  if (!allFinite(c)) {
    *status = ARG_NUMERR;
    return 0;
  }
  if (extraArgs(ctx, status)) return 0;
  *arrayResult = matrixAsKel(ctx, c);
  return 0;
}

}  // namespace

KelData ssTransposeRange(SSX* ctx, const Rng* range, int type) {
  int planes, rows, cols;
  getRngDimensions(ctx, range, &planes, &rows, &cols);
  return transposed(ctx, type, planes, rows, cols, [ctx, range](int p, int r, int c) {
    CellValue cv;
    int s = ssGetCellValue(ctx, ctx->evalCell, range->col1 + c, range->row1 + r, range->sheet1 + p, &cv, 1);
    if (cv.flags & CV_NUMBER) return KvMakeFloatData(cv.value);
    if (cv.flags & CV_TEXT) return KvMakeStrData(-1, cv.text ? cv.text : "");
    if (cv.flags & CV_BLANK) return KvMakeFloatData(0);
    return KvMakeFloatData(s == ARG_NA ? sSPLNA : sSPLERROR);
  });
}

namespace {

double bltTranspose(BLT_ARGS) {
  auto& a = ctx->arg;
  a.flatten = 0;
  a.firstValue = 0;
  double v;
  int s = getArg(ctx, &v);
  Rng range{};
  KelData array = KV_NULL;
  if (s == ARG_RANGE_BEGIN) {
    range = a.rng;
    a.rngActive = 0;
  } else if (s == ARG_ARRAY) {
    array = ssKelFromArg(v);
  } else {
    *status = ARG_ERROR;
    return 0;
  }
  double type = 1, given;
  s = getArg(ctx, &given);
  if (s == ARG_NUMBER) type = given;
  if ((s != ARG_END && s != ARG_NUMBER) || std::trunc(type) < 1 || std::trunc(type) > 3) {
    *status = ARG_ERROR;
    return 0;
  }
  if (extraArgs(ctx, status)) return 0;
  int t = int(std::trunc(type));
  KelData out = array ? ssTransposeArray(ctx, array, t) : ssTransposeRange(ctx, &range, t);
  if (!out) {
    *status = ARG_ERROR;
    return 0;
  }
  *arrayResult = out;
  return 0;
}

}  // namespace

const BltBinding kMatrixBindings[] = {
    {33, bltMdeterm}, {34, bltMinverse}, {35, bltMmult}, {151, bltTranspose},
};
const size_t kMatrixBindingsCount = sizeof kMatrixBindings / sizeof kMatrixBindings[0];
