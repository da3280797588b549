// Curve fitting and regression: one worker reads the ranges, sets up the least-squares
// problem over the cells, and builds the coefficient or prediction array.
#include "bifit.h"

#include <cmath>
#include <vector>

#include "bimatrix.h"
#include "builtins.h"
#include "calcarray.h"
#include "calcvalue.h"
#include "callframe.h"
#include "evaluate.h"

int lfit(SSX*, const double* y, int n, double* a, double* var, int M, const int* order, int p,
         FitBasis basis, void* data, int wantVar, int* fitError) {
  std::vector<int> seen(size_t(M), 0);
  for (int j = 0; j < p; ++j) {
    if (order[j] < 0 || order[j] >= M || seen[size_t(order[j])]++) {
      *fitError = 1;
      return 0;
    }
  }
  SSMatrix normal(p, p);
  std::vector<double> rhs(static_cast<size_t>(p), 0.0), b(static_cast<size_t>(M));
  for (int j = 0; j < p; ++j)
    for (int l = 0; l < p; ++l) normal[j][l] = 0;
  for (int i = 0; i < n; ++i) {
    basis(data, i, b.data(), M);
    // Coefficients left out of the fit are 0 and take nothing from y.
    double yi = y[i];
    for (int j = 0; j < p; ++j) {
      double bj = b[size_t(order[j])];
      for (int l = 0; l <= j; ++l) normal[j][l] += bj * b[size_t(order[l])];
      rhs[size_t(j)] += bj * yi;
    }
  }
  for (int j = 0; j < p; ++j)
    for (int l = j + 1; l < p; ++l) normal[j][l] = normal[l][j];
  std::vector<int> indx(static_cast<size_t>(p));
  double d;
  if (!ludcmp(normal.rows(), p, indx.data(), &d)) {
    *fitError = 11;
    return 0;
  }
  for (int k = 0; k < M; ++k) {
    a[k] = 0;
    if (var) var[k] = 0;
  }
  if (wantVar && var) {
    SSMatrix inv(p, p);
    inv_ludcmped(normal.rows(), inv.rows(), p, indx.data());
    for (int k = 0; k < p; ++k) var[order[k]] = inv[k][k];
  }
  lubksb(normal.rows(), p, indx.data(), rhs.data());
  for (int k = 0; k < p; ++k) a[order[k]] = rhs[size_t(k)];
  return 1;
}

void CalcRegStats(SSX*, const double* y, const double* a, int n, int M, double* var, int p,
                  FitBasis basis, void* data, RegStats* out) {
  std::vector<double> b(static_cast<size_t>(M));
  double ssresid = 0, sum = 0;
  for (int i = 0; i < n; ++i) {
    basis(data, i, b.data(), M);
    double pred = 0;
    for (int j = 0; j < M; ++j) pred += a[j] * b[size_t(j)];
    ssresid += (y[i] - pred) * (y[i] - pred);
    sum += y[i];
  }
  double mean = sum / n, sstot = 0;
  for (int i = 0; i < n; ++i) sstot += (y[i] - mean) * (y[i] - mean);
  out->ssresid = ssresid;
  out->ssreg = sstot - ssresid;
  out->r2 = sstot == 0 ? sSPLDIVZERO : 1 - ssresid / sstot;
  // As many observations as coefficients leave no degree of freedom: the measures of
  // spread are divisions by zero.
  int df = n - p;
  double c = df > 0 ? ssresid / df : 0;
  out->sey = df > 0 ? std::sqrt(c) : sSPLDIVZERO;
  out->F = df > 0 && c != 0 ? (out->ssreg / p) / c : sSPLDIVZERO;
  for (int j = 0; j < M; ++j) var[j] = df > 0 ? std::sqrt(c * var[j]) : sSPLDIVZERO;
}

namespace {

// The ranges of one fit and how the x values lie in them.
struct FitInput {
  SSX* ctx;
  Rng y;
  bool hasX;
  Rng x;
  enum Layout { ROWS, COLUMNS, READING } layout;   // where observation i lies in x
  int ycols;                                       // for the reading order of a 2-D y
};

double cellNumber(SSX* ctx, int col, int row, int sheet) {
  CellValue cv{};
  ssGetCellValue(ctx, ctx->evalCell, col, row, sheet, &cv, 1);
  return cv.flags & CV_NUMBER ? cv.value : 0;
}

// The basis values of observation i: 1 for the constant, then its x values (or the
// observation number without an x range).
void SpreadsheetFunc(void* data, int i, double* basis, int M) {
  const FitInput& f = *static_cast<const FitInput*>(data);
  basis[0] = 1;
  if (!f.hasX) {
    if (M > 1) basis[1] = i + 1;
    return;
  }
  const Rng& x = f.x;
  for (int j = 1; j < M; ++j) {
    int col, row;
    switch (f.layout) {
      case FitInput::ROWS:
        row = x.row1 + i;
        col = x.col1 + j - 1;
        break;
      case FitInput::COLUMNS:
        col = x.col1 + i;
        row = x.row1 + j - 1;
        break;
      default:
        row = x.row1 + i / f.ycols;
        col = x.col1 + i % f.ycols;
        break;
    }
    basis[j] = cellNumber(f.ctx, col, row, x.sheet1);
  }
}

// The y values row by row on the range's first sheet; ln y for the exponential kinds.
int getYValues(SSX* ctx, std::vector<double>& y, const Rng& r, int kind) {
  for (int row = r.row1; row <= r.row2; ++row)
    for (int col = r.col1; col <= r.col2; ++col) {
      CellValue cv{};
      int st = ssGetCellValue(ctx, ctx->evalCell, col, row, r.sheet1, &cv, 1);
      if (st != ARG_NUMBER) return st;
      if (cv.flags & CV_TEXT) return ARG_NUMERR;
      double v = cv.flags & CV_NUMBER ? cv.value : 0;
      if (kind == FIT_LOG || kind == FIT_GROWTH) {
        if (!(v > 0)) return ARG_NUMERR;
        v = std::log(v);
      }
      y.push_back(v);
    }
  return ARG_OK;
}

// An argument left out between commas arrives as sSPLNOTHING (status 8); any other
// value of status 8 is an operand of a kind no fit can use.
bool emptyArg(int st, double v) { return st == ARG_END || (st == ARG_TYPE && v == sSPLNOTHING); }

// A range argument (flatten 0): 1 with the range, 0 for a missing or empty one, or
// -status for any other kind. The new x values (isNew) may also be a single cell
// reference, and keep status 8 for an operand of an unusable kind.
int rangeArg(SSX* ctx, Rng* out, bool isNew) {
  double v;
  int st = getArg(ctx, &v);
  if (st == ARG_RANGE_BEGIN && ctx->arg.rngActive) {
    *out = ctx->arg.rng;
    ctx->arg.rngActive = 0;
    return 1;
  }
  if (isNew && st == ARG_ADDRESS) {
    const Coord& c = ctx->arg.argCell;
    *out = Rng{c.row, c.row, c.col, c.sheet, c.col, c.sheet};
    return 1;
  }
  if (emptyArg(st, v)) return 0;
  return isNew && st == ARG_TYPE ? -ARG_TYPE : -ARG_WRONGKIND;
}

int rows(const Rng& r) { return r.row2 - r.row1 + 1; }
int cols(const Rng& r) { return r.col2 - r.col1 + 1; }

int linecurvefit(SSX* ctx, int kind, uintptr_t* arrayResult) {
  ctx->arg.flatten = 0;
  bool predict = kind == FIT_TREND || kind == FIT_GROWTH;
  FitInput f{ctx, {}, false, {}, FitInput::ROWS, 1};
  double v;
  int st = getArg(ctx, &v);
  if (st != ARG_RANGE_BEGIN || !ctx->arg.rngActive)
    return st == ARG_END || st == ARG_CIRCULAR ? st : ARG_WRONGKIND;
  f.y = ctx->arg.rng;
  ctx->arg.rngActive = 0;

  int got = rangeArg(ctx, &f.x, false);
  if (got < 0) return -got;
  f.hasX = got == 1;
  Rng xnew{};
  bool hasNew = false;
  if (predict) {
    got = rangeArg(ctx, &xnew, true);
    if (got < 0) return -got;
    hasNew = got == 1;
  }
  bool withConst = true, stats = false;
  st = getArg(ctx, &v);
  if (st == ARG_NUMBER) withConst = v != 0;
  else if (!emptyArg(st, v)) return ARG_WRONGKIND;
  if (st != ARG_END) {
    st = getArg(ctx, &v);
    stats = st == ARG_NUMBER && v != 0 && !predict;
    // Anything but a number asks for no statistics; a range is let go whole.
    if (st == ARG_RANGE_BEGIN) ctx->arg.rngActive = 0;
    if (st != ARG_END && getArg(ctx, &v) != ARG_END) return ARG_TOOMANY;
  }

  int Yr = rows(f.y), Yc = cols(f.y), M = 2;
  const Rng& xs = f.hasX ? f.x : f.y;
  int Xr = rows(xs), Xc = cols(xs);
  if (Yc == 1) {
    if (Xr != Yr) return ARG_FAIL;
    M = Xc + 1;
  } else if (Yr == 1) {
    if (Xc != Yc) return ARG_FAIL;
    M = Xr + 1;
    f.layout = FitInput::COLUMNS;
  } else {
    if (Xr != Yr || Xc != Yc) return ARG_FAIL;
    f.layout = FitInput::READING;
    f.ycols = Yc;
  }
  if (!f.hasX) M = 2;
  if (predict && M > 1) {
    const Rng& nx = hasNew ? xnew : xs;
    if (f.layout == FitInput::COLUMNS ? rows(nx) != Xr : cols(nx) != Xc) return ARG_FAIL;
  }
  if (M > FIT_MAX_COEFFS) return ARG_FAIL;
  long n = long(Yr) * Yc;
  if (n > FIT_MAX_OBS) return ARG_NUMERR;

  std::vector<double> y;
  y.reserve(size_t(n));
  if ((st = getYValues(ctx, y, f.y, kind)) != ARG_OK) return st;

  // The x coefficients first, the constant last, so a suppressed constant is simply
  // left out of the fitted ones.
  std::vector<int> order;
  for (int j = 1; j < M; ++j) order.push_back(j);
  order.push_back(0);
  int p = withConst ? M : M - 1;
  std::vector<double> a(static_cast<size_t>(M)), var(static_cast<size_t>(M));
  int fitError = 0;
  if (!lfit(ctx, y.data(), int(n), a.data(), var.data(), M, order.data(), p, SpreadsheetFunc, &f,
            stats, &fitError))
    return fitError;

  bool exponential = kind == FIT_LOG || kind == FIT_GROWTH;
  // An overflowing exponential or a statistic of a degenerate fit is no number: the
  // whole fit then fails (status 9) rather than leaving infinities in cells.
  bool finite = true;
  auto put = [&finite](KelData out, int r, int c, double v) {
    finite = finite && std::isfinite(v);
    KvWriteArray(KvArrayElement(KvArrayElement(out, 0), r), c, KvMakeFloatData(v));
  };
  auto hand = [&finite, arrayResult](KelData out) {
    if (!finite) {
      KvFreeData(out);
      return int(ARG_NUMERR);
    }
    *arrayResult = out;
    return int(ARG_OK);
  };
  if (!predict) {
    KelData out = ssMakeKelArray(ctx, 1, stats ? 5 : 1, M + 1);
    for (int r = 0; r < (stats ? 5 : 1); ++r)
      for (int c = 0; c <= M; ++c) put(out, r, c, sSPLNA);
    for (int c = 0; c < M; ++c) {
      int j = c < M - 1 ? M - 1 - c : 0;
      put(out, 0, c, exponential ? std::exp(a[size_t(j)]) : a[size_t(j)]);
    }
    if (stats) {
      RegStats rs{};
      CalcRegStats(ctx, y.data(), a.data(), int(n), M, var.data(), p, SpreadsheetFunc, &f, &rs);
      for (int c = 0; c < M; ++c) {
        int j = c < M - 1 ? M - 1 - c : 0;
        if (j != 0 || withConst) put(out, 1, c, var[size_t(j)]);
      }
      put(out, 2, 0, rs.r2);
      put(out, 2, 1, rs.sey);
      put(out, 3, 0, rs.F);
      put(out, 3, 1, double(n - p));
      put(out, 4, 0, rs.ssreg);
      put(out, 4, 1, rs.ssresid);
    }
    return hand(out);
  }

  // Predictions for the observations of x_new (or of x), row by row into y's shape.
  KelData out = ssMakeKelArray(ctx, 1, Yr, Yc);
  FitInput target = f;
  bool anyX = hasNew || f.hasX;
  if (hasNew) target.x = xnew;
  long count = !anyX ? n
               : target.layout == FitInput::ROWS    ? rows(target.x)
               : target.layout == FitInput::COLUMNS ? cols(target.x)
                                                    : long(rows(target.x)) * cols(target.x);
  if (target.layout == FitInput::READING) target.ycols = cols(target.x);
  target.hasX = anyX;
  std::vector<double> b(static_cast<size_t>(M));
  for (long i = 0; i < count && i < n; ++i) {
    // A cell without a number reads as 0 in the basis: it contributes nothing.
    SpreadsheetFunc(&target, int(i), b.data(), M);
    double sum = 0;
    for (int j = 0; j < M; ++j) sum += a[size_t(j)] * b[size_t(j)];
    put(out, int(i / Yc), int(i % Yc), exponential ? std::exp(sum) : sum);
  }
  return hand(out);
}

double fitEntry(SSX* ctx, int16_t* status, uintptr_t* arrayResult, int kind) {
  int st = linecurvefit(ctx, kind, arrayResult);
  if (st != ARG_OK) *status = int16_t(st);
  return 0;
}

#define FIT_ARGS SSX *ctx, int16_t *status, int32_t *, uintptr_t *, uintptr_t *arrayResult, Rng **, int32_t *
double bltLinearfit(FIT_ARGS) { return fitEntry(ctx, status, arrayResult, FIT_LINEAR); }
double bltLogfit(FIT_ARGS) { return fitEntry(ctx, status, arrayResult, FIT_LOG); }
double bltTrend(FIT_ARGS) { return fitEntry(ctx, status, arrayResult, FIT_TREND); }
double bltGrowth(FIT_ARGS) { return fitEntry(ctx, status, arrayResult, FIT_GROWTH); }

}  // namespace

const BltBinding kFitBindings[] = {
    {BLT_LINEARFIT, bltLinearfit},
    {BLT_LOGFIT, bltLogfit},
    {BLT_TREND, bltTrend},
    {BLT_GROWTH, bltGrowth},
};
const size_t kFitBindingsCount = sizeof kFitBindings / sizeof kFitBindings[0];
