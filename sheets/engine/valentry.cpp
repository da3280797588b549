// Value entry. The number parser is the host's, read with the document's symbols;
// dates and times are tried only for texts that pass the cheap date-or-time test.
#include "valentry.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "attrpool.h"
#include "cellput.h"
#include "funcs.h"
#include "objtable.h"
#include "ofruntime.h"
#include "sheetstore.h"
#include "sshost.h"
#include "ssutil.h"
#include "timetext.h"

namespace {

constexpr int kBoolean = 1, kGeneral = 2, kCurrency = 5, kComma = 6, kDate = 8, kTime = 10;
constexpr double kTooBig = 1.000000001e306;
// Characters after which a text is neither a date nor a time.
constexpr char kSpecials[] = "!@#$%^&*()_|+='\"`~[]{}\\<>?";

bool parseNumber(SSX* ctx, const char* text, int* style, int* precision, double* value) {
  special_symbols_ptr = ctx->symbols ? ctx->symbols->bytes : nullptr;
  const int ok = ParseNum(0, text, style, precision, value);
  special_symbols_ptr = nullptr;
  return ok != 0;
}

char thousandsSep(SSX* ctx) { return ctx->symbols ? char(ctx->symbols->bytes[NUMSYM_GROUP]) : ','; }

// "1.2.99": a "." in the first three characters, a second at most two after it and
// no third one.
bool dottedDate(const char* text) {
  const char* first = std::strchr(text, '.');
  if (!first || first - text > 2) return false;
  const char* second = std::strchr(first + 1, '.');
  return second && second - first <= 3 && !std::strchr(second + 1, '.');
}

}  // namespace

int CouldBeDateOrTime(SSX*, const char* text, double* value) {
  char* end = nullptr;
  *value = std::strtod(text, &end);
  if (end && end != text && *end == 0) return 0;
  bool letter = false, digit = false, special = false, other = false;
  for (const char* p = text; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (std::strchr(kSpecials, c)) {
      special = true;
      break;
    }
    if (c >= '0' && c <= '9') digit = true;
    else if (Aisalpha(c)) letter = true;
    else other = true;
  }
  if (special || (letter && !digit)) return 0;
  if (std::atoi(GetProfileByCode(2099)) != 0) return 1;
  if (digit && !letter) return 1;
  return digit && letter && other ? 1 : 0;
}

int PutValue(SSX* ctx, const char* text, uint32_t* cellId) {
  *cellId = 0;
  if (!ctx->curWin || !text) return 0;
  int style = 0, precision = 0;
  double value = 0, probe = 0;
  if (!parseNumber(ctx, text, &style, &precision, &value)) {
    // The parser's malformed-number report is not a refusal here: such a text may
    // still be a date, a time or a label.
    style = kBoolean;
    precision = 0;
    if (TrueStr && Astrcmp(text, TrueStr) == 0) {
      value = 1;
    } else if (FalseStr && Astrcmp(text, FalseStr) == 0) {
      value = 0;
    } else if (CouldBeDateOrTime(ctx, text, &probe)) {
      if (GetValidDate(ctx, text, &value, &precision)) style = kDate;
      else if (GetValidTime(ctx, text, &value, &precision)) style = kTime;
      else return 0;
    } else {
      return 0;
    }
  } else if (thousandsSep(ctx) == '.' && precision == 0 && (style == kGeneral || style == kComma) &&
             CouldBeDateOrTime(ctx, text, &probe) && dottedDate(text)) {
    double serial = 0;
    int dateFormat = 0;
    if (GetValidDate(ctx, text, &serial, &dateFormat)) {
      style = kDate;
      precision = dateFormat;
      value = serial;
    }
  }
  if (std::fabs(value) >= kTooBig) return 0;
  if ((style == kCurrency || style == kComma) && ctx->symbols && (ctx->symbols->bytes[NUMSYM_TWO_DECIMALS] & 1))
    precision = 2;
  const Coord at = ctx->curWin->openCell;
  const uint32_t before = GetCell(ctx, at.col, at.row, at.sheet);
  const CellObj* old = before ? CellPtr(ctx, before) : nullptr;
  const bool ownStyle = old && SS_CELL_HAS_LOCAL_STYLE(ctx, old);
  const int oldStyle = old ? SS_GET_CELL_STYLE_CP(ctx, old) : 0;
  const uint32_t id = PutCell(ctx, 2, &at, SS_KIND_NUMBER, value, 0, 0, 0);
  if (!id) return 0;
  bool set = true;
  if (ownStyle) {
    if (style == kGeneral) set = oldStyle == kBoolean;
    else set = oldStyle != style;
  } else if (style == kGeneral) {
    set = false;
  }
  if (set) {
    const StyleRecord request{uint8_t(style), uint8_t(precision), 0, 0};
    ssSetCellStyle(ctx, CellPtr(ctx, id), &request);
  }
  *cellId = id;
  return 1;
}

double zatof(SSX* ctx, const char* text) {
  int style = 0, precision = 0;
  double value = 0;
  return text && parseNumber(ctx, text, &style, &precision, &value) ? value : 0;
}

int zatoi(SSX* ctx, const char* text) {
  // A number past an int's range (a text of "1e306") gives the nearest int.
  const double v = std::trunc(zatof(ctx, text));
  if (v != v) return 0;
  return v >= double(INT_MAX) ? INT_MAX : v <= double(INT_MIN) ? INT_MIN : int(v);
}
