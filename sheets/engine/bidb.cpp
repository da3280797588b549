// The database built-ins DSUM .. DGET and their X variants: the arguments name a
// database range, a field and a criteria range; the records the criteria select are
// aggregated over the field. The X variants count fields from 1, compare names and
// texts without regard to case and accept header cells that are not texts.
#include <cmath>
#include <algorithm>
#include <vector>

#include "builtins.h"
#include "callframe.h"
#include "dbrows.h"
#include "evaluate.h"
#include "shared.h"

namespace {

// Each entry point below passes its variant flag and DbOp to dbAggregate. That calls DbGetRowList,
// which reads and checks the arguments and collects the selected row numbers, then fetches the
// field's cell once per row and computes the result from what it gathered. The argument reader in
// ctx->arg is shared state that moves on with each getArg, so database, field and criteria must be
// read in that order. A failure travels as an ARG_ status into *status, with 0 as the returned
// value.
enum class DbOp { SUM, COUNT, AVG, MIN, MAX, STD, STDS, VAR, VARS, GET };

// Every argument problem is reported as this one status.
constexpr int kDbArgError = ARG_BADVALUE;

// offset counts columns from db.col1, starting at 0 under both variants; criteria holds a range
// only when hasCriteria is set.
struct DbArgs {
  Rng db;
  int offset;
  bool hasCriteria;
  Rng criteria;
};

// Clearing rngActive ends the range here, so that the next getArg goes on to the following
// argument. A range over several sheets is consumed too, but refused.
bool oneSheetRange(SSX* ctx, Rng* out) {
  double v;
  if (getArg(ctx, &v) != ARG_RANGE_BEGIN || !ctx->arg.rngActive) return false;
  *out = ctx->arg.rng;
  ctx->arg.rngActive = 0;
  return out->sheet1 == out->sheet2;
}

int getDbArgs(SSX* ctx, DbArgs* a, int variant) {
  // Must precede the first getArg, so that ranges arrive whole instead of cell by cell.
  ctx->arg.flatten = 0;
  if (!oneSheetRange(ctx, &a->db)) return kDbArgError;
  double v;
  int st = getArg(ctx, &v);
  if (st == ARG_NUMBER) {
    // Checked before the cast, since converting a NaN or an out-of-range double to int is
    // undefined.
    if (!std::isfinite(v) || std::fabs(v) > 1e6) return kDbArgError;
    // Field 2.9 truncates to 2: offset 2 for the plain functions, 1 for the X ones. An X field of
    // 0 becomes -1, which DbGetRowList refuses.
    a->offset = int(std::trunc(v)) - (variant ? 1 : 0);
  } else if (st == ARG_TEXT) {
    const char* name = StrText(ctx, uint32_t(v));
    if (!name || !IsFieldName(ctx, &a->db, name, &a->offset, variant)) return kDbArgError;
  } else {
    return kDbArgError;
  }
  a->hasCriteria = false;
  st = getArg(ctx, &v);
  if (st != ARG_END) {
    if (st != ARG_RANGE_BEGIN || !ctx->arg.rngActive) return kDbArgError;
    a->criteria = ctx->arg.rng;
    ctx->arg.rngActive = 0;
    if (a->criteria.sheet1 != a->criteria.sheet2) return kDbArgError;
    a->hasCriteria = true;
    if (getArg(ctx, &v) != ARG_END) return kDbArgError;
  }
  return ARG_OK;
}

// The selected rows and the field's column; ARG_OK or the status to report.
int DbGetRowList(SSX* ctx, int* fieldCol, std::vector<int32_t>* rows, int variant, Rng* db) {
  DbArgs a{};
  if (getDbArgs(ctx, &a, variant) != ARG_OK) return kDbArgError;
  // Both column bounds are inclusive: a database over columns 3 to 6 takes offsets 0 to 3.
  if (a.offset < 0 || a.offset > a.db.col2 - a.db.col1) return kDbArgError;
  if (!variant && !VerifyDbRng(ctx, &a.db)) return kDbArgError;
  DbSelection sel{};
  if (!GetRowList(ctx, &a.db, a.hasCriteria ? &a.criteria : nullptr, rows, variant, &sel))
    return sel.error;
  *fieldCol = a.db.col1 + a.offset;
  *db = a.db;
  return ARG_OK;
}

// Returning 0 lets a caller set the status and leave in one expression, also inside a conditional.
double fail(int16_t* status, int st) {
  *status = int16_t(st);
  return 0;
}

// *status is written only on failure and *strResult only for a text result, so otherwise the
// caller's initial values stand.
double dbAggregate(SSX* ctx, int16_t* status, int32_t* strResult, int variant, DbOp op) {
  std::vector<int32_t> rows;
  int col = 0;
  Rng db{};
  int st = DbGetRowList(ctx, &col, &rows, variant, &db);
  if (st != ARG_OK) return fail(status, st);

  std::vector<double> numbers;
  int filled = 0, selected = 0;
  CellValue last{};
  for (int32_t row : rows) {
    if (row < 0) continue;
    ++selected;
    CellValue cv{};
    ssGetCellValue(ctx, ctx->evalCell, col, row, db.sheet1, &cv, 1);
    // COUNT takes every cell that is not blank, the other aggregates only numbers: 5, a text and a
    // blank give COUNT 2, but SUM 5 and AVG 5.
    if (!(cv.flags & CV_BLANK)) ++filled;
    if (cv.flags & CV_NUMBER) numbers.push_back(cv.value);
    last = cv;
  }
  double sum = 0;
  for (double v : numbers) sum += v;
  double n = double(numbers.size());
  // Divides by n, so call it only once n is known not to be 0. For 2, 4 and 6 the mean is 4 and
  // the result 8, giving VAR 8/3 and VARS 4.
  auto squares = [&] {
    double mean = sum / n, s = 0;
    for (double v : numbers) s += (v - mean) * (v - mean);
    return s;
  };
  switch (op) {
    case DbOp::SUM: return sum;
    case DbOp::COUNT: return filled;
    case DbOp::AVG: return n ? sum / n : fail(status, ARG_DIVZERO);
    // Whether a number was found decides, not the starting bound: a field holding
    // only numbers beyond it still has its extremes.
    case DbOp::MIN:
      if (numbers.empty()) return fail(status, ARG_ERROR);
      return *std::min_element(numbers.begin(), numbers.end());
    case DbOp::MAX:
      if (numbers.empty()) return variant ? 0 : fail(status, ARG_NUMERR);
      return *std::max_element(numbers.begin(), numbers.end());
    case DbOp::VAR: return n ? squares() / n : fail(status, ARG_DIVZERO);
    case DbOp::STD: return n ? std::sqrt(squares() / n) : fail(status, ARG_DIVZERO);
    // The sample forms divide by n - 1, so a single number is refused as well as none.
    case DbOp::VARS: return n >= 2 ? squares() / (n - 1) : fail(status, ARG_DIVZERO);
    case DbOp::STDS: return n >= 2 ? std::sqrt(squares() / (n - 1)) : fail(status, ARG_DIVZERO);
    case DbOp::GET:
      if (selected == 0) return fail(status, ARG_FAIL);
      // Records are counted, not filled cells: two matches fail even if one of them is blank.
      if (selected > 1) return fail(status, ARG_NUMERR);
      if (last.flags & CV_BLANK) return 0;
      if (last.flags & CV_NUMBER) return last.value;
      // A text goes back as a string handle carried in the double, and *strResult marks it as
      // such. A text cell with a null str falls through to ARG_ERROR.
      if ((last.flags & CV_TEXT) && last.str) {
        *strResult = 1;
        return double(strcopy(ctx, last.str));
      }
      return fail(status, ARG_ERROR);
  }
  return 0;
}

#define DB_ENTRY(name, variant, op)                                                              \
  double name(SSX* ctx, int16_t* status, int32_t* strResult, uintptr_t*, uintptr_t*, Rng**,     \
              int32_t*) {                                                                        \
    return dbAggregate(ctx, status, strResult, variant, op);                                     \
  }
DB_ENTRY(bltDSum, 0, DbOp::SUM)
DB_ENTRY(bltDCount, 0, DbOp::COUNT)
DB_ENTRY(bltDAvg, 0, DbOp::AVG)
DB_ENTRY(bltDMin, 0, DbOp::MIN)
DB_ENTRY(bltDMax, 0, DbOp::MAX)
DB_ENTRY(bltDStd, 0, DbOp::STD)
DB_ENTRY(bltDStds, 0, DbOp::STDS)
DB_ENTRY(bltDVar, 0, DbOp::VAR)
DB_ENTRY(bltDVars, 0, DbOp::VARS)
DB_ENTRY(bltDGet, 0, DbOp::GET)
DB_ENTRY(bltXDSum, 1, DbOp::SUM)
DB_ENTRY(bltXDCount, 1, DbOp::COUNT)
DB_ENTRY(bltXDAvg, 1, DbOp::AVG)
DB_ENTRY(bltXDMin, 1, DbOp::MIN)
DB_ENTRY(bltXDMax, 1, DbOp::MAX)
DB_ENTRY(bltXDStd, 1, DbOp::STD)
DB_ENTRY(bltXDStds, 1, DbOp::STDS)
DB_ENTRY(bltXDVar, 1, DbOp::VAR)
DB_ENTRY(bltXDVars, 1, DbOp::VARS)
DB_ENTRY(bltXDGet, 1, DbOp::GET)

}  // namespace

// Both halves list the operations in the same order, so an X function's number is its plain
// counterpart's plus 10.
const BltBinding kDbBindings[] = {
    {95, bltDSum},    {96, bltDCount},   {97, bltDAvg},    {98, bltDMin},    {99, bltDMax},
    {100, bltDStd},   {101, bltDStds},   {102, bltDVar},   {103, bltDVars},  {104, bltDGet},
    {105, bltXDSum},  {106, bltXDCount}, {107, bltXDAvg},  {108, bltXDMin},  {109, bltXDMax},
    {110, bltXDStd},  {111, bltXDStds},  {112, bltXDVar},  {113, bltXDVars}, {114, bltXDGet},
};
const size_t kDbBindingsCount = sizeof kDbBindings / sizeof kDbBindings[0];
