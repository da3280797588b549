// The aggregate and mathematical built-ins: the numeric rules first, then the
// handlers that read their arguments through the call frame.
#include "bimath.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cfenv>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <type_traits>

#include "biargs.h"
#include "builtins.h"
#include "calcarray.h"
#include "evaluate.h"
#include "bidate.h"
#include "bilogic.h"
#include "bimacro.h"
#include "kvdump.h"
#include "sscalendar.h"
#include "ssmath.h"

// MEDIAN's sort order: ascending.
static bool dblcomp(double a, double b) { return a < b; }

double ssMedianOf(std::vector<double>& numbers) {
  std::sort(numbers.begin(), numbers.end(), dblcomp);
  size_t n = numbers.size();
  if (n % 2) return numbers[n / 2];
  return (numbers[n / 2 - 1] + numbers[n / 2]) / 2.0;
}

int ssFact(double n, double* out) {
  *out = 0.0;
  if (n < 0) return 4;
  if (n >= 170) return 40;
  double r = 1.0;
  for (double k = std::floor(n); k > 1; --k) r *= k;
  *out = r;
  return 39;
}

double ssInt(double x) {
  // The 3e-8 nudge absorbs the representation error of values typed as whole numbers.
  return x > 0 ? std::floor(x + 3e-8) : std::ceil(x - 3e-8);
}

int ssAtan2(double x, double y, double* out) {
  *out = 0.0;
  if (x == 0 && y == 0) return 9;
  if (x < 0 && y == 0) *out = KvSSPi;
  else if (x > 0) *out = std::atan(y / x);
  else if (y > 0) *out = std::atan(-x / y) + KvSSPi / 2;
  else if (y < 0) *out = std::atan(-x / y) - KvSSPi / 2;
  else return 11;
  return 39;
}

double ssfmod(double a, double b) {
  if (b == 0) return std::nan("");
  return a - b * int_part(a / b);
}

double ssACOS(double x) {
  if (std::fabs(x) > 1) {
    errno = EDOM;
    return 0.0;
  }
  return std::atan2(std::sqrt(1 - x * x), x);
}

double ssASIN(double x) {
  if (std::fabs(x) > 1) {
    errno = EDOM;
    return 0.0;
  }
  return std::atan2(x, std::sqrt(1 - x * x));
}

int ssApplyLibFunc(double (*fn)(double), double x, double* out) {
  errno = 0;
  double r = fn(x);
  if (errno == EDOM || errno == ERANGE) {
    *out = r;
    return 9;
  }
  if (std::isnan(r) || std::isinf(r)) {
    *out = 0.0;
    return 9;
  }
  *out = r;
  return 39;
}

// ---- the handlers ------------------------------------------------------------------


int do_ss_pow(SSX* ctx, double a, double b, double* out) {
  if (ctx) ctx->arg.trapStatus = ARG_ARITH;
  int failure = 0;
  std::feclearexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  if (ctx) ctx->fpTrap = 0;
  *out = ssPower(a, b, &failure);
  bool flagged = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW) || (ctx && ctx->fpTrap);
  return failure || flagged ? 1 : 0;
}

namespace {

#define BLT_ARGS                                                                                  \
  SSX *ctx, int16_t *status, [[maybe_unused]] int32_t *strResult,                                \
      [[maybe_unused]] uintptr_t *resultStyle, [[maybe_unused]] uintptr_t *arrayResult,          \
      [[maybe_unused]] Rng **refResult, [[maybe_unused]] int32_t *impliedStyle

// What one pass of a list aggregate saw: the numbers' sum and count, and the status
// that ended it early (0 when the arguments ran out).
struct ListPass {
  double sum = 0;
  long count = 0;
  int stop = 0;
};

// Reads the arguments to their end, giving each number to f; a status below 36 (an
// error operand, a text from an array, a blank where none is allowed) stops the pass.
// An f that returns a status stops the pass with it when that is not 0.
template <typename F>
ListPass walkNumbers(SSX* ctx, F f) {
  ListPass pass;
  double v;
  int s;
  while ((s = getArg(ctx, &v)) != ARG_END) {
    if (s == ARG_NUMBER) {
      pass.sum += v;
      ++pass.count;
      if constexpr (std::is_void_v<std::invoke_result_t<F&, double>>) {
        f(v);
      } else if (int stop = f(v)) {
        pass.stop = stop;
        break;
      }
    } else if (s < ARG_NUMBER) {
      pass.stop = s;
      break;
    }
  }
  return pass;
}

void listModes(SSX* ctx, int blankMode) {
  ctx->arg.blankMode = int16_t(blankMode);
  ctx->arg.flatten = 1;
  ctx->arg.expandArrays = 1;
}

double bltSum(BLT_ARGS) {
  listModes(ctx, 1);
  if (!ssArgsRemain(ctx)) {
    *status = ARG_END;
    return 0;
  }
  ListPass p = walkNumbers(ctx, [](double) {});
  if (p.stop) *status = int16_t(p.stop);
  return p.sum;
}

double bltCount(BLT_ARGS) {
  listModes(ctx, 1);
  ListPass p = walkNumbers(ctx, [](double) {});
  if (p.stop) *status = int16_t(p.stop);
  return double(p.count);
}

double bltCountA(BLT_ARGS) {
  listModes(ctx, 3);   // texts are counted, empty cells skipped
  double v;
  int s;
  long n = 0;
  while ((s = getArg(ctx, &v)) != ARG_END) {
    if (s != ARG_NUMBER && s != ARG_TEXT) {
      *status = int16_t(s);
      break;
    }
    ++n;
  }
  return double(n);
}

// COUNT and COUNTA as a workbook has them: COUNT counts the numbers and passes over
// every other value, errors included; COUNTA counts every value but an empty one,
// errors included.
double xlCount(SSX* ctx, bool all) {
  listModes(ctx, all ? 3 : 1);
  double v;
  int s;
  long n = 0;
  while ((s = getArg(ctx, &v)) != ARG_END)
    if (all || s == ARG_NUMBER) ++n;
  return double(n);
}

double bltXLCOUNT(BLT_ARGS) {
  (void)status;
  return xlCount(ctx, false);
}
double bltXLCOUNTA(BLT_ARGS) {
  (void)status;
  return xlCount(ctx, true);
}

double bltAvg(BLT_ARGS) {
  listModes(ctx, 1);
  ListPass p = walkNumbers(ctx, [](double) {});
  if (p.stop) {
    *status = int16_t(p.stop);
    return 0;
  }
  if (!p.count) {
    *status = ARG_DIVZERO;
    return 0;
  }
  return p.sum / double(p.count);
}

template <typename Better>
double extreme(SSX* ctx, int16_t* status, double start, Better better) {
  listModes(ctx, 1);
  double best = start;
  ListPass p = walkNumbers(ctx, [&](double v) {
    if (better(v, best)) best = v;
  });
  if (p.stop) *status = int16_t(p.stop);
  return p.count ? best : 0;
}

double bltMin(BLT_ARGS) {
  return extreme(ctx, status, SS_MIN_START, [](double v, double b) { return v < b; });
}

double bltMax(BLT_ARGS) {
  return extreme(ctx, status, -SS_MIN_START, [](double v, double b) { return v > b; });
}

// The two passes of the variances: the mean first, then the sum of f over the numbers.
template <typename F>
int twoPasses(SSX* ctx, ListPass* first, double* second, F f) {
  listModes(ctx, 1);
  *first = walkNumbers(ctx, [](double) {});
  if (first->stop) return first->stop;
  if (!first->count) return ARG_DIVZERO;
  double mean = first->sum / double(first->count);
  InitArgDesc(ctx, 1);
  double acc = 0;
  ListPass again = walkNumbers(ctx, [&](double v) { acc += f(v, mean); });
  *second = acc;
  return again.stop ? again.stop : ARG_OK;
}

// Population variance: the mean of the squares less the square of the mean.
int population(SSX* ctx, double* var) {
  ListPass p;
  double squares = 0;
  int s = twoPasses(ctx, &p, &squares, [](double v, double) { return v * v; });
  double mean = p.count ? p.sum / double(p.count) : 0;
  *var = s == ARG_OK ? squares / double(p.count) - mean * mean : 0;
  return s;
}

int sample(SSX* ctx, double* var) {
  ListPass p;
  double dev = 0;
  int s = twoPasses(ctx, &p, &dev, [](double v, double mean) { return (v - mean) * (v - mean); });
  *var = 0;
  // No number at all is the mean's division by zero; any error operand (a division by
  // zero among them) is ERROR.
  if (s != ARG_OK) return p.count || p.stop ? ARG_ERROR : ARG_DIVZERO;
  if (p.count < 2) return ARG_DIVZERO;
  *var = dev / double(p.count - 1);
  return ARG_OK;
}

double bltVar(BLT_ARGS) {
  double v;
  *status = int16_t(population(ctx, &v));
  return v;
}

// The square root of a variance; a rounding residue just below 0 (all numbers equal)
// gives 0 instead of a NaN.
double deviation(double var) { return var > 0 ? std::sqrt(var) : 0; }

double bltStd(BLT_ARGS) {
  double v;
  *status = int16_t(population(ctx, &v));
  return *status == ARG_OK ? deviation(v) : 0;
}

double bltVars(BLT_ARGS) {
  double v;
  *status = int16_t(sample(ctx, &v));
  return v;
}

double bltStds(BLT_ARGS) {
  double v;
  *status = int16_t(sample(ctx, &v));
  return *status == ARG_OK ? deviation(v) : 0;
}

double bltMedian(BLT_ARGS) {
  listModes(ctx, 1);
  std::vector<double> numbers;
  ListPass p = walkNumbers(ctx, [&](double v) -> int {
    if (numbers.size() == size_t(SS_MEDIAN_LIMIT)) return ARG_NUMERR;   // one too many
    numbers.push_back(v);
    return 0;
  });
  if (p.stop) {
    *status = int16_t(p.stop);
    return 0;
  }
  if (numbers.empty()) {
    *status = ARG_END;
    return 0;
  }
  return ssMedianOf(numbers);
}

double bltProduct(BLT_ARGS) {
  listModes(ctx, 1);
  double product = 1;
  ListPass p = walkNumbers(ctx, [&](double v) { product *= v; });
  if (p.stop) {
    *status = ARG_ERROR;
    return 0;
  }
  return p.count ? product : 0;
}

// One argument of SUMPRODUCT: a range or an array value.
struct ProductArg {
  bool isRange;
  Rng rng;
  KelData array;
  KelData* flat;
  int planes, rows, cols;
};

double bltSumProduct(BLT_ARGS) {
  auto& a = ctx->arg;
  a.flatten = 0;
  a.expandArrays = 0;
  a.firstValue = 0;
  std::vector<ProductArg> args;
  double v;
  int s;
  while ((s = getArg(ctx, &v)) != ARG_END) {
    if (args.size() == 31 || (s != ARG_RANGE_BEGIN && s != ARG_ARRAY)) {
      *status = ARG_ERROR;
      return 0;
    }
    ProductArg pa{};
    if (s == ARG_RANGE_BEGIN) {
      pa.isRange = true;
      pa.rng = a.rng;
      a.rngActive = 0;
      getRngDimensions(ctx, &pa.rng, &pa.planes, &pa.rows, &pa.cols);
    } else {
      pa.array = ssKelFromArg(v);
      getArrayDimensions(ctx, pa.array, &pa.planes, &pa.rows, &pa.cols);
    }
    pa.planes = std::max(pa.planes, 1);
    pa.rows = std::max(pa.rows, 1);
    args.push_back(pa);
  }
  *status = ARG_ERROR;
  if (args.empty()) return 0;
  for (const ProductArg& pa : args)
    if (pa.planes != args[0].planes || pa.rows != args[0].rows || pa.cols != args[0].cols) return 0;
  *status = ARG_OK;
  for (ProductArg& pa : args)
    if (!pa.isRange) {
      int p, r, c;
      pa.flat = ssDecomposeKelData(ctx, pa.array, &p, &r, &c);
      pa.planes = p, pa.rows = r, pa.cols = c;
    }
  const ProductArg& shape = args[0];
  double sum = 0;
  for (int p = 0; p < shape.planes; ++p)
    for (int r = 0; r < shape.rows; ++r)
      for (int c = 0; c < shape.cols; ++c) {
        double product = 1;
        for (const ProductArg& pa : args) {
          if (!pa.isRange) {
            size_t at = (size_t(p) * size_t(pa.rows) + size_t(r)) * size_t(pa.cols) + size_t(c);
            KelData e = pa.flat && p < pa.planes && r < pa.rows && c < pa.cols ? pa.flat[at] : KV_NULL;
            // An element an array's operator left N/A or an error ends the sum as a
            // cell of that state does; a blank counts 0.
            const double x = KvIsNumber(e) ? KvFloatFromDataPtr(e) : 0;
            if ((KvIsNumber(e) && x < sSPLBOUND && x != sSPLNOTHING) || KvSSIsNa(e) || KvSSIsError(e)) {
              *status = x == sSPLNA || KvSSIsNa(e) ? ARG_NA : ARG_ERROR;
              return 0;
            }
            product = KvIsNumber(e) && x != sSPLNOTHING ? product * x : 0;
            continue;
          }
          CellValue cv;
          int cs = ssGetCellValue(ctx, ctx->evalCell, pa.rng.col1 + c, pa.rng.row1 + r,
                                  pa.rng.sheet1 + p, &cv, 1);
          if (cv.flags & CV_NUMBER) product *= cv.value;
          else if (cv.flags & (CV_BLANK | CV_TEXT)) product = 0;
          else {
            *status = cs == ARG_NA ? ARG_NA : ARG_ERROR;
            return 0;
          }
        }
        sum += product;
      }
  return sum;
}

// ---- one-argument mathematics --------------------------------------------------------

// The library function applied with the trap status armed; errors as statuses.
int BltReallyDoOne(SSX* ctx, double x, double (*fn)(double), double* out) {
  ctx->arg.trapStatus = ARG_ARITH;
  return ssApplyLibFunc(fn, x, out);
}

// An array formula's computation, or the arguments of a function that takes arrays.
bool arrayContext(SSX* ctx) { return ssCalcCidIsArrayForm(ctx) || ctx->eval.arrayMode; }

// The result element of one input element in an array formula.
KelData doOneElement(SSX* ctx, KelData e, double (*fn)(double)) {
  if (KvSSIsNa(e) || KvSSIsError(e)) return KvCopyData(e);
  if (!KvIsNumber(e)) return KV_NULL;
  double r;
  if (BltReallyDoOne(ctx, KvFloatFromDataPtr(e), fn, &r) != ARG_OK) return KvSSMakeErrorData();
  return KvMakeFloatData(r);
}

double BltDoOne(SSX* ctx, double (*fn)(double), int16_t* status, uintptr_t* arrayResult) {
  auto& a = ctx->arg;
  a.flatten = 0;
  a.expandArrays = 0;
  // An array formula's, or the arguments of a function that takes arrays.
  bool arrayForm = arrayContext(ctx);
  if (arrayForm) a.firstValue = 0;
  double v;
  int s = getArg(ctx, &v);
  if (!arrayForm || (s != ARG_NUMBER && s != ARG_RANGE_BEGIN && s != ARG_ARRAY)) {
    if (s != ARG_NUMBER) {
      *status = int16_t(s);
      return 0;
    }
    double r;
    *status = int16_t(BltReallyDoOne(ctx, v, fn, &r));
    return r;
  }
  if (s == ARG_NUMBER) {
    double r;
    KelData one = KvMakeArray(0);
    if (BltReallyDoOne(ctx, v, fn, &r) == ARG_OK) one = KvAddFloatToArray(one, 0, r);
    else one = KvAddDataToArray(one, 0, KvSSMakeErrorData());
    *arrayResult = one;
    return 0;
  }
  KelData input;
  if (s == ARG_RANGE_BEGIN) {
    Rng range = a.rng;
    a.rngActive = 0;
    input = ssGetRangeVals(ctx, &range, SS_FUNC_ERRORS_AS_DATA);
    ctx->calcMem.scratchKel = input;   // freed with the call
  } else {
    input = ssKelFromArg(v);
  }
  int planes, rows, cols;
  KvCube* cube = KvInitCube(input, &planes, &rows, &cols);
  if (!cube) {
    *status = ARG_TYPE;
    return 0;
  }
  KelData out = ssMakeKelArray(ctx, planes, rows, cols);
  for (int p = 0; p < planes; ++p)
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        KelData e = doOneElement(ctx, KvCubeElement(cube, p, r, c), fn);
        if (!KvIsNullWord(e)) KvWriteArray(KvArrayElement(KvArrayElement(out, p), r), c, e);
      }
  KvFreeCube(cube);
  *arrayResult = out;
  return 0;
}

#define ONE_ARG(handler, fn) \
  double handler(BLT_ARGS) { return BltDoOne(ctx, fn, status, arrayResult); }

ONE_ARG(bltAbs, std::fabs)
ONE_ARG(bltAcos, ssACOS)
ONE_ARG(bltAsin, ssASIN)
ONE_ARG(bltAtan, std::atan)
ONE_ARG(bltCos, std::cos)
ONE_ARG(bltLn, std::log)
ONE_ARG(bltLog, std::log10)
ONE_ARG(bltSin, std::sin)
ONE_ARG(bltSqrt, std::sqrt)
ONE_ARG(bltTan, std::tan)
ONE_ARG(bltATANH, std::atanh)
ONE_ARG(bltASINH, std::asinh)
ONE_ARG(bltACOSH, std::acosh)
ONE_ARG(bltCOSH, std::cosh)
ONE_ARG(bltSINH, std::sinh)
ONE_ARG(bltTANH, std::tanh)

// EXP and INT in an array formula: one result per number of the arguments, whatever
// their shape, in a one-level array.
double expOrIntArray(SSX* ctx, bool isExp, uintptr_t* arrayResult) {
  auto& a = ctx->arg;
  a.flatten = 1;
  a.expandArrays = 1;
  KelData out = KvMakeArray(0);
  int n = 0;
  double v;
  while (getArg(ctx, &v) == ARG_NUMBER) {
    double r = ssInt(v);
    if (isExp) {
      int failure;
      r = ssExp(v, &failure);
      if (failure) r = sSPLERROR;
    }
    out = KvAddFloatToArray(out, n++, r);
  }
  *arrayResult = out;
  return 0;
}

// The one number of EXP, INT and FACT: any other argument gives status 4.
bool oneNumber(SSX* ctx, int16_t* status, double* v) {
  if (getArg(ctx, v) == ARG_NUMBER) return true;
  *status = ARG_ERROR;
  return false;
}

double bltExp(BLT_ARGS) {
  if (ssCalcCidIsArrayForm(ctx)) return expOrIntArray(ctx, true, arrayResult);
  double v;
  if (!oneNumber(ctx, status, &v)) return 0;
  int failure;
  double r = ssExp(v, &failure);
  if (failure) *status = ARG_NUMERR;
  return r;
}

double bltInt(BLT_ARGS) {
  if (ssCalcCidIsArrayForm(ctx)) return expOrIntArray(ctx, false, arrayResult);
  double v;
  if (!oneNumber(ctx, status, &v)) return 0;
  return ssInt(v);
}

// Reads n numbers; a non-number leaves its status (0 when missing).
bool numbers(SSX* ctx, int16_t* status, double* out, int n) {
  for (int i = 0; i < n; ++i) {
    int s = getArg(ctx, &out[i]);
    if (s != ARG_NUMBER) {
      *status = int16_t(s);
      return false;
    }
  }
  return true;
}

double blt2Atan(BLT_ARGS) {
  double xy[2], r;
  if (!numbers(ctx, status, xy, 2)) return 0;
  *status = int16_t(ssAtan2(xy[0], xy[1], &r));
  return r;
}

double bltMod(BLT_ARGS) {
  double ab[2];
  if (!numbers(ctx, status, ab, 2)) return 0;
  if (ab[1] == 0) {
    *status = ARG_NUMBER;   // ERROR
    return 0;
  }
  return ssfmod(ab[0], ab[1]);
}

double bltRound(BLT_ARGS) {
  double np[2];
  if (!numbers(ctx, status, np, 2)) return 0;
  int failure;
  double r = ssRound(np[0], np[1], &failure);
  if (failure) *status = ARG_NUMERR;
  return failure ? 0 : r;
}

double bltPOWER(BLT_ARGS) {
  double ab[2], r;
  if (!numbers(ctx, status, ab, 2)) return 0;
  if (do_ss_pow(ctx, ab[0], ab[1], &r)) {
    *status = ARG_NUMERR;
    return 0;
  }
  return r;
}

double bltPi(BLT_ARGS) {
  (void)ctx, (void)status;
  return ssPi();
}

double bltRand(BLT_ARGS) {
  (void)status;
  // Seeded once per spreadsheet context from the time; 0 and 1 both occur.
  static SSX* seeded = nullptr;
  if (seeded != ctx) {
    std::srand(unsigned(std::time(nullptr)));
    seeded = ctx;
  }
  return double(std::rand() & 32767) / 32767.0;
}

double bltFact(BLT_ARGS) {
  double n, r;
  if (!oneNumber(ctx, status, &n)) return 0;
  *status = int16_t(ssFact(n, &r));
  return r;
}

// ---- date basics --------------------------------------------------------------------

double bltDATE(BLT_ARGS) {
  double ymd[3];
  if (!numbers(ctx, status, ymd, 3)) return 0;
  int failure;
  double r = ssDate(ymd[0], ymd[1], ymd[2], &failure);
  if (failure) {
    *status = ARG_NUMERR;
    return 0;
  }
  ssRaiseImpliedStyle(impliedStyle, SS_DATE_STYLE);
  return r;
}

double datePart(SSX* ctx, int16_t* status, double (*part)(double, int*)) {
  double v;
  if (!numbers(ctx, status, &v, 1)) return 0;
  int failure;
  double r = part(v, &failure);
  if (failure) {
    *status = ARG_NUMERR;
    return 0;
  }
  return r;
}

double bltDAY(BLT_ARGS) { return datePart(ctx, status, ssDay); }
double bltMONTH(BLT_ARGS) { return datePart(ctx, status, ssMonth); }
double bltYEAR(BLT_ARGS) { return datePart(ctx, status, ssYear); }
double bltYEARABS(BLT_ARGS) { return datePart(ctx, status, ssYearAbs); }

// DATE as a workbook gives it: years 0 to 1899 counted from 1900, months past 12
// (or below 1) rolled into the years, days past the month's end into the next.
double bltXLDATE(BLT_ARGS) {
  double ymd[3];
  if (!numbers(ctx, status, ymd, 3)) return 0;
  if (!std::isfinite(ymd[0]) || !std::isfinite(ymd[1]) || !std::isfinite(ymd[2]) || std::fabs(ymd[1]) > 1e6 ||
      std::fabs(ymd[2]) > 1e8) {
    *status = ARG_NUMERR;
    return 0;
  }
  double year = std::trunc(ymd[0]);
  if (year >= 0 && year < 1900) year += 1900;
  const double months = std::trunc(ymd[1]) - 1;
  year += std::floor(months / 12);
  const double month = months - 12 * std::floor(months / 12) + 1;
  int failure;
  double r = ssDate(year, month, 1, &failure);
  if (!failure) r += std::trunc(ymd[2]) - 1;
  if (failure || r < 0) {
    *status = ARG_NUMERR;
    return 0;
  }
  ssRaiseImpliedStyle(impliedStyle, SS_DATE_STYLE);
  return r;
}

// The remainder with the divisor's sign, of ranges and arrays element by element in
// an array's computation; a text that reads as a number is that number.
double bltXLMOD(BLT_ARGS) {
  return ssWorkbookPair(ctx, status, arrayResult, [ctx](const SSPairValue& a, const SSPairValue& b, double* out) {
    double ab[2];
    const SSPairValue* v[2] = {&a, &b};
    for (int i = 0; i < 2; ++i) {
      ab[i] = v[i]->kind == ARG_NUMBER ? v[i]->number : 0;
      if (v[i]->kind == ARG_TEXT && !ssCalcStrToNum(ctx, v[i]->text.c_str(), &ab[i])) return int(ARG_ERROR);
    }
    if (ab[1] == 0) return int(ARG_DIVZERO);
    double r = std::fmod(ab[0], ab[1]);
    if (r != 0 && (r < 0) != (ab[1] < 0)) r += ab[1];
    *out = r;
    return int(ARG_OK);
  });
}

double bltXLINT(BLT_ARGS) {
  if (arrayContext(ctx)) return BltDoOne(ctx, std::floor, status, arrayResult);
  double v;
  if (!oneNumber(ctx, status, &v)) return 0;
  return std::floor(v);
}

// A workbook's SIGN, which the suite lacks.
double sign(double v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }
double bltXLSIGN(BLT_ARGS) {
  if (arrayContext(ctx)) return BltDoOne(ctx, sign, status, arrayResult);
  double v;
  if (!oneNumber(ctx, status, &v)) return 0;
  return sign(v);
}

// The error of a workbook's error code (7 #DIV/0!, 15 #VALUE!, 23 #REF!, 29 #NAME?,
// 36 #NUM!, 42 #N/A), the suite's nearest kind; #NULL! (0) and any other code give
// the suite's ERROR's.
double bltXLERR(BLT_ARGS) {
  double code;
  if (!oneNumber(ctx, status, &code)) return 0;
  *status = ARG_EXPLAINED;
  switch (int(code)) {
    case 7: return sSPLDIVZERO;
    case 15: return sSPLTYPEERR;
    case 23: return sSPLREFERR;
    case 29: return sSPLNAMEERR;
    case 42: return sSPLNA;
    default: return sSPLNUMERR;
  }
}

// A workbook's TRUNC at the digits given (whole ones, before the point or after it):
// towards zero, a product a few units of the last place short of a whole number
// taken as that number, as 0.29 at 2 digits is 0.29.
double bltXLTRUNC(BLT_ARGS) {
  double xd[2];
  if (!numbers(ctx, status, xd, 2)) return 0;
  const double scale = std::pow(10.0, std::trunc(xd[1]));
  double y = xd[0] * scale;
  if (!std::isfinite(y) || scale == 0) {
    *status = ARG_NUMERR;
    return 0;
  }
  const double whole = std::nearbyint(y);
  if (std::fabs(y - whole) <= 4 * DBL_EPSILON * std::fabs(y)) y = whole;
  return std::trunc(y) / scale;
}

double bltTODAY(BLT_ARGS) {
  (void)ctx;
  ssRaiseImpliedStyle(impliedStyle, SS_DATE_STYLE);
  int failure;
  double r = ssToday(&failure);
  if (failure) *status = ARG_ERROR;
  return failure ? 0 : r;
}

}  // namespace

// The exported aliases of the list aggregates (no entries of the function table).
#define ALIAS(name, target)                                                              \
  double name(SSX* ctx, int16_t* status, int32_t* strResult, uintptr_t* resultStyle,     \
              uintptr_t* arrayResult, Rng** refResult, int32_t* impliedStyle) {          \
    return target(ctx, status, strResult, resultStyle, arrayResult, refResult, impliedStyle); \
  }
ALIAS(bltSumX, bltSum)
ALIAS(bltCountX, bltCount)
ALIAS(bltAvgX, bltAvg)
ALIAS(bltMinX, bltMin)
ALIAS(bltMaxX, bltMax)
ALIAS(bltVarX, bltVar)
ALIAS(bltStdX, bltStd)

const BltBinding kMathBindings[] = {
    {60, bltDATE},    {61, bltDAY},    {62, bltMONTH},      {63, bltYEAR},    {64, bltYEARABS},
    {65, bltTODAY},
    {49, bltSum},     {50, bltCount},  {51, bltCountA},     {52, bltAvg},     {53, bltMin},
    {54, bltMax},     {55, bltVar},    {56, bltStd},        {57, bltVars},    {58, bltStds},
    {59, bltMedian},  {143, bltProduct}, {144, bltSumProduct}, {145, bltFact},
    {23, bltAbs},     {24, bltAcos},   {25, bltAsin},       {26, bltAtan},    {28, bltCos},
    {31, bltLn},      {32, bltLog},    {40, bltSin},        {41, bltSqrt},    {42, bltTan},
    {43, bltATANH},   {44, bltASINH},  {45, bltACOSH},      {46, bltCOSH},    {47, bltSINH},
    {48, bltTANH},    {29, bltExp},    {30, bltInt},        {27, blt2Atan},   {36, bltMod},
    {37, bltPi},      {38, bltRand},   {39, bltRound},      {22, bltPOWER},
    {BLT_XLDATE, bltXLDATE}, {BLT_XLMOD, bltXLMOD}, {BLT_XLINT, bltXLINT},
    {BLT_XLSIGN, bltXLSIGN}, {BLT_XLTRUNC, bltXLTRUNC}, {BLT_XLCOUNT, bltXLCOUNT}, {BLT_XLCOUNTA, bltXLCOUNTA},
    {BLT_XLERR, bltXLERR},
};
const size_t kMathBindingsCount = sizeof kMathBindings / sizeof kMathBindings[0];
