/*
 * Gives formula cells live data by turning their arguments into a request, keyed by a hash text to
 * a row of the sheet SS_RT_SHEET, and returning what that row holds. Column 0 of a row is its
 * status, column 1 the request text, and the values start at column 2. The cell remembers its row
 * in rtWord and depends on the status cell, so a later pass can skip the arguments and read the
 * row. New data requests gather in ctx->rtPending until SSRtRegisterList hands them over in one
 * call; the contributing built-ins call a macro directly instead.
 */
#include "birealtime.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "bimacro.h"
#include "builtins.h"
#include "calcvalue.h"
#include "callframe.h"
#include "cellput.h"
#include "celltimers.h"
#include "funcs.h"
#include "objtable.h"
#include "rangegrid.h"
#include "refstr.h"
#include "shared.h"
#include "sheetstore.h"
#include "sshost.h"
#include "ssmacro.h"

// Non-zero lets a "feedsql" request be queued while eval.rtActive is unset; rtAutoStart must still
// hold.
int16_t SSRunActiveContentOnLoad = 0;

namespace {

// Upper bound on the values rowValues takes from one row.
constexpr int kMaxValues = 702;
// Limit for a collected statement, counting one place for a terminator: at most 1095 characters of
// text.
constexpr size_t kSqlBuffer = 1096;
// Both bits live in the "changed" byte of a row's status cell, so they last between evaluations of
// the formula.
constexpr uint8_t kOneShotBit = 1 << 4;
constexpr uint8_t kContribBit = 1 << 5;

std::string numberText(double v) {
  char buf[64];
  if (v == std::floor(v) && std::fabs(v) < 2147483648.0) std::snprintf(buf, sizeof buf, "%d", int(v));
  else std::snprintf(buf, sizeof buf, "%.15g", v);
  return buf;
}

std::string argText(SSX* ctx, double v) {
  const char* t = StrText(ctx, uint32_t(v));
  return t ? t : "";
}

// The separator goes before the piece, so a hash starts with one; callers count on that when they
// cut off the gateway. On false the hash is unchanged.
bool appendPiece(std::string* hash, const std::string& piece) {
  if (hash->size() + 1 + piece.size() > RT_HASH_MAX) return false;
  *hash += RT_HASH_SEPARATOR;
  *hash += piece;
  return true;
}

// A null value gives an empty text, so a blank argument still holds its place in the hash.
std::string leafText(KelData v) {
  if (!v) return "";
  if (KvIsString(v)) return KvStrPtrFromDataPtr(v);
  if (KvIsNumber(v)) return numberText(KvFloatFromDataPtr(v));
  const char* t = KvStrFromDataPtr(v);
  return t ? t : "";
}

Coord rtCoord(int row, int col) { return Coord{row, int16_t(col), int16_t(SS_RT_SHEET)}; }

CellObj* statusCell(SSX* ctx, int row, uint32_t* id) {
  *id = GetCell(ctx, 0, row, SS_RT_SHEET);
  return CellPtr(ctx, *id);
}

// The formula cell reads the row's status cell, so that each arrival recalculates it.
void dependOnStatus(SSX* ctx, int row, uint32_t cell) {
  // This runs on each pass that uses the row, so an existing back pointer is looked for first to
  // avoid a duplicate.
  const uint32_t status = GetCell(ctx, 0, row, SS_RT_SHEET);
  if (status && !check_for_bkptr(ctx, status, cell)) add_bkptr(ctx, status, cell);
}

// Does nothing when the row has no status cell, so a new row needs putRequestRow first.
void setStatusBit(SSX* ctx, int row, uint8_t bit, bool on) {
  uint32_t id;
  if (CellObj* c = statusCell(ctx, row, &id)) c->changed = on ? uint8_t(c->changed | bit) : uint8_t(c->changed & ~bit);
}

void putRequestRow(SSX* ctx, int row, double status, const std::string& text) {
  const Coord s = rtCoord(row, 0), t = rtCoord(row, 1);
  PutCell(ctx, 2, &s, SS_KIND_NUMBER, status, 0, 0, 0);
  PutCell(ctx, 2, &t, SS_KIND_TEXT, 0, mkshared(ctx, text.c_str()), 0, 0);
}

// The request the formula cell made before stands when its formula is its own, the
// cell was not changed and its row is still registered.
bool ownFormula(SSX* ctx, const CellObj* c) {
  const auto* f = c ? static_cast<const FormObj*>(ObjPtr(ctx, c->content)) : nullptr;
  return f && f->refs == 1;
}

// Row 0 means that no request was made; a status of -1 is the mark UnregisterAndStale leaves,
// after which the request must be built again.
bool rowStands(SSX* ctx, int row) {
  uint32_t id;
  const CellObj* s = row > 0 ? statusCell(ctx, row, &id) : nullptr;
  return s && s->value != -1;
}

// The row's values from column 2: the formula's result. Status 41 with NA when none.
double rowValues(SSX* ctx, int row, int16_t* status, int32_t* strResult, uintptr_t* arrayResult) {
  KelData values = KvMakeArray(0);
  int n = 0;
  for (int col = 2; n < kMaxValues && col <= SS_LAST_COL; ++col, ++n) {
    const CellObj* c = CellPtr(ctx, GetCell(ctx, col, row, SS_RT_SHEET));
    // The first missing cell ends the row, so values beyond a gap are not seen. A cell of a kind
    // not listed below stays as a null element.
    if (!c) break;
    KelData e = 0;
    if (c->kind == SS_KIND_TEXT) e = KvMakeStrData(-1, StrText(ctx, c->content) ? StrText(ctx, c->content) : "");
    else if (c->kind == SS_KIND_NUMBER || c->kind == SS_KIND_FORM_NUM) e = KvMakeFloatData(c->value);
    else if (c->kind == SS_KIND_NA || c->kind == SS_STATE_NA) e = KvMakeFloatData(sSPLNA);
    else if (c->kind == SS_KIND_ERROR) e = KvMakeFloatData(sSPLERROR);
    values = KvWriteArray(values, n, e);
  }
  if (n == 0) {
    KvFreeData(values);
    *status = ARG_EXPLAINED;
    return sSPLNA;
  }
  if (n > 1) {
    *arrayResult = values;
    return 0;
  }
  const KelData only = KvArrayElement(values, 0);
  double result = 0;
  if (only && KvIsString(only)) {
    *strResult = 1;
    // The element still belongs to the array, so its text is put in the shared strings before the
    // array is freed.
    result = double(strcopy(ctx, mkshared(ctx, KvStrPtrFromDataPtr(only))));
  } else if (only) {
    result = KvFloatFromDataPtr(only);
  } else {
    *status = ARG_EXPLAINED;
    result = sSPLNA;
  }
  KvFreeData(values);
  return result;
}

// The document flag holds back automatic starts until eval.rtActive is set.
bool rtAutoStart(SSX* ctx) { return !(ctx->doc->calcFlags[1] & CALC2_RT_NO_AUTO) || ctx->eval.rtActive; }
bool contribAutoStart(SSX* ctx) {
  return rtAutoStart(ctx) && (!(ctx->doc->calcFlags[1] & CALC2_NO_AUTO_RT_INSERT) || ctx->rtContribOverride);
}

// Takes the request over: it writes the row into slot 2, appends a copy in the task's memory to
// the pending list and frees the original. The request that opens the list also sets the timer, so
// later ones join the same batch.
void queueRequest(SSX* ctx, KelData request, int row) {
  request = KvWriteArray(request, 2, KvMakeIntData(row));
  const bool first = !ctx->rtPending;
  if (first) ctx->rtPending = KvTaskMakeArray(ctx->task, 0);
  ctx->rtPending = KvTaskWriteArray(ctx->task, ctx->rtPending, KvArraySize(ctx->rtPending),
                                    KvTaskCopyData(ctx->task, request));
  KvFreeData(request);
  if (first) SSCreateNowFuncTimer(ctx, 0, -1, 0, 0, SS_TIMER_RT);
}

}  // namespace

// Walks nested arrays depth first and adds their leaves in order. The nesting leaves no trace:
// ((1, 2), 3) and (1, 2, 3) add the same text. False as soon as a piece does not fit.
bool ssRecurseHashStr(SSX* ctx, KelData value, std::string* text) {
  if (value && KvIsArray(value)) {
    for (int i = 0, n = KvArraySize(value); i < n; ++i)
      if (!ssRecurseHashStr(ctx, KvArrayElement(value, i), text)) return false;
    return true;
  }
  return appendPiece(text, leafText(value));
}

// Joins the strings of a nested value in order with nothing between them; numbers and nulls add
// nothing.
void ssGetServStrForSQL(SSX* ctx, KelData value, std::string* buffer) {
  if (!value) return;
  if (KvIsArray(value)) {
    for (int i = 0, n = KvArraySize(value); i < n; ++i) ssGetServStrForSQL(ctx, KvArrayElement(value, i), buffer);
    return;
  }
  if (!KvIsString(value)) return;
  const char* t = KvStrPtrFromDataPtr(value);
  if (buffer->size() + std::strlen(t) + 1 <= kSqlBuffer) *buffer += t;
}

// Reads mode, gateway, service, record and then the fields. The result is an array of gateway,
// hash without gateway, a slot for the row that queueRequest fills and, for "feedsql", the
// statement's source; the caller must free it or pass it on. On failure it returns null with the
// status set.
KelData bltRtsHashStr(SSX* ctx, int16_t* status, std::string* mode, std::string* hash, int* fields) {
  double v;
  int st = getArg(ctx, &v);
  if (st == ARG_END) {
    *status = ARG_END;
    return 0;
  }
  if (st != ARG_TEXT || argText(ctx, v).size() != 2) {
    *status = ARG_ERROR;
    return 0;
  }
  *mode = argText(ctx, v);
  auto text = [&](std::string* out) {
    st = getArg(ctx, &v);
    if (st != ARG_TEXT) {
      *status = int16_t(st);
      return false;
    }
    *out = argText(ctx, v);
    return true;
  };
  std::string gateway, service, record;
  KelData sqlSource = 0;
  if (!text(&gateway)) return 0;
  // For these gateways the service is fixed, so no service argument is read and the next one is
  // the record.
  if (gateway == "kvtib" || gateway == "tib") {
    service = "tss";
  } else if (gateway == "feedsql") {
    // The statement: a range of texts read whole, or one text.
    ctx->arg.flatten = 0;
    // With flatten off a range is reported as a whole rather than cell by cell; it goes back on at
    // once for the remaining arguments.
    st = getArg(ctx, &v);
    ctx->arg.flatten = 1;
    if (st == ARG_RANGE_BEGIN && ctx->arg.rngActive) {
      // The range is read in one go here, so it is closed and the next getArg moves on to the
      // record.
      ctx->arg.rngActive = 0;
      sqlSource = getRangeVals(ctx, &ctx->arg.rng);
      ssGetServStrForSQL(ctx, sqlSource, &service);
    } else if (st == ARG_TEXT) {
      service = argText(ctx, v);
      sqlSource = KvMakeStrData(-1, service.c_str());
    } else {
      *status = int16_t(st);
      return 0;
    }
  } else if (!text(&service)) {
    return 0;
  }
  if (!text(&record)) {
    KvFreeData(sqlSource);
    return 0;
  }
  hash->clear();
  bool fits = appendPiece(hash, gateway) && appendPiece(hash, service) && appendPiece(hash, record);
  *fields = 0;
  // A blank is a field with empty text and is counted. Statuses above ARG_DB_LAST are passed over
  // without adding a field; other non-values end the call with their status.
  while (fits && (st = getArg(ctx, &v)) != ARG_END) {
    std::string field;
    if (st == ARG_TEXT) field = argText(ctx, v);
    else if (st == ARG_NUMBER) field = numberText(v);
    else if (st != ARG_BLANK && st <= ARG_DB_LAST) {
      *status = int16_t(st);
      KvFreeData(sqlSource);
      return 0;
    } else if (st != ARG_BLANK) {
      continue;
    }
    fits = appendPiece(hash, field);
    ++*fields;
  }
  if (!fits) {
    *status = ARG_ERROR;
    KvFreeData(sqlSource);
    return 0;
  }
  KelData request = KvMakeArray(gateway == "feedsql" ? 4 : 3);
  request = KvAddStrToArray(request, 0, gateway.c_str());
  // Skips the leading separator, the gateway and the separator after it. With "/" for the
  // separator, "/tib/tss/X" is cut at 1 + 3 + 1 = 5 and leaves "tss/X".
  request = KvAddStrToArray(request, 1, hash->c_str() + 1 + gateway.size() + 1);
  if (gateway == "feedsql") request = KvWriteArray(request, 3, sqlSource);
  *status = ARG_OK;
  return request;
}

// Accepts an instrument alone, with the type "LAST", or a type followed by an instrument. The mode
// is left to the caller, and the request has the same first slots as that of bltRtsHashStr.
KelData bltMVGetHashStr(SSX* ctx, int16_t* status, std::string* mode, std::string* hash, int* fields) {
  double v;
  int st = getArg(ctx, &v);
  if (st == ARG_END) {
    *status = ARG_END;
    return 0;
  }
  if (st != ARG_TEXT) {
    *status = ARG_ERROR;
    return 0;
  }
  std::string type = "LAST", instrument = argText(ctx, v);
  st = getArg(ctx, &v);
  if (st != ARG_END) {
    if (st != ARG_TEXT) {
      *status = ARG_TOOMANY;
      return 0;
    }
    type = instrument;
    instrument = argText(ctx, v);
  }
  std::string name = instrument, feed = "1";
  // The first colon splits name from feed: "ABC:12" gives "ABC" and "12", plain "ABC" gets feed
  // "1", and "A:B:3" fails because "B:3" is no number. The feed enters the hash as written, so "7"
  // and "07" are different requests.
  if (const size_t colon = instrument.find(':'); colon != std::string::npos) {
    name = instrument.substr(0, colon);
    feed = instrument.substr(colon + 1);
    char* end = nullptr;
    std::strtol(feed.c_str(), &end, 10);
    if (feed.empty() || *end) {
      *status = ARG_ERROR;
      return 0;
    }
  }
  hash->clear();
  if (!appendPiece(hash, "kvmv") || !appendPiece(hash, feed) || !appendPiece(hash, name) || !appendPiece(hash, type)) {
    *status = ARG_ERROR;
    return 0;
  }
  (void)mode;
  *fields = 1;
  KelData request = KvMakeArray(3);
  request = KvAddStrToArray(request, 0, "kvmv");
  // 6 is the length of "kvmv" with a separator on both sides.
  request = KvAddStrToArray(request, 1, hash->c_str() + 6);
  *status = ARG_OK;
  return request;
}

// Kind 0 takes the mode from the first argument; 1 and 2 fix it as "rt" and "od". A pass either
// reuses the row in rtWord or builds the request and finds its row, then answers from the row's
// status: 2 is waiting, 0 and -2 have values, -1 or no cell needs a new request, and anything else
// is an error.
double bltDoRealTime(SSX* ctx, int kind, int16_t* status, int32_t* strResult, uintptr_t*, uintptr_t* arrayResult) {
  const uint32_t cell = ctx->evalCell;
  const CellObj* c = CellPtr(ctx, cell);
  const bool own = ownFormula(ctx, c);
  const bool changed = c && c->hasFlag(CELL_F_NEW);
  int row = c ? c->rtWord : 0;
  int oldRow = 0;
  KelData request = 0;
  std::string mode, hash;
  int fields = 0;
  bool oneShot = false;
  // An unchanged formula keeps its row, so its arguments are skipped instead of read; request
  // stays null and mode empty from here on.
  if (!changed && own && rowStands(ctx, row)) {
    ssFastForward(ctx);
  } else {
    if (changed && own) oldRow = row;
    ctx->arg.blankMode = 2;
    ctx->arg.flatten = 1;
    if (kind == 0) {
      request = bltRtsHashStr(ctx, status, &mode, &hash, &fields);
    } else {
      mode = kind == 1 ? "rt" : "od";
      request = bltMVGetHashStr(ctx, status, &mode, &hash, &fields);
    }
    if (*status != ARG_OK) {
      KvFreeData(request);
      return 0;
    }
    oneShot = strcasecmp(mode.c_str(), "od") == 0 || strcasecmp(mode.c_str(), "os") == 0;
    row = mksharedRtName(ctx, mode.c_str(), hash.c_str());
    if (CellObj* own = CellPtr(ctx, cell)) own->rtWord = uint16_t(row);
    // The old row is released once the new one is known, and not when both are the same, which
    // would drop a registration still in use.
    if (oldRow && oldRow != row) UnRegisterThisRealTimeItem(ctx, cell, oldRow);
  }
  *status = ARG_OK;
  uint32_t statusId;
  const CellObj* s = statusCell(ctx, row, &statusId);
  if (!s || s->value == -1) {
    if (!request) {
      // A row marked -1 after the request was skipped: the next pass builds it again.
      *status = ARG_EXPLAINED;
      return sSPLNA;
    }
    putRequestRow(ctx, row, 2, mode + "*" + hash);
    setStatusBit(ctx, row, kOneShotBit, oneShot);
    // Fills the fields' places with NA until data arrives: 3 fields take columns 2, 3 and 4.
    // Without them rowValues would stop at the first field not yet delivered.
    for (int col = 2; col < fields + 2; ++col) {
      const Coord at = rtCoord(row, col);
      PutCell(ctx, 2, &at, SS_KIND_NA, 0, 0, 0, 0);
    }
    const char* gateway = KvStrPtrFromArray(request, 0);
    const bool sql = gateway && std::strcmp(gateway, "feedsql") == 0;
    // A statement taken from the document's cells goes out once the user started real time.
    if (rtAutoStart(ctx) && (!sql || ctx->eval.rtActive || SSRunActiveContentOnLoad)) queueRequest(ctx, request, row);
    else KvFreeData(request);
    dependOnStatus(ctx, row, cell);
    *status = ARG_EXPLAINED;
    return sSPLNA;
  }
  // Remembered before the request is freed, because the steps below depend on whether this pass
  // read the arguments.
  const bool built = request != 0;
  KvFreeData(request);
  dependOnStatus(ctx, row, cell);
  if (built) setStatusBit(ctx, row, kOneShotBit, oneShot);
  else oneShot = (s->changed & kOneShotBit) != 0;
  const double value = s->value;
  if (value == 2) {
    *status = ARG_EXPLAINED;
    return sSPLNA;
  }
  if (value != 0 && value != -2) {
    *status = ARG_ERROR;
    return 0;
  }
  const double result = rowValues(ctx, row, status, strResult, arrayResult);
  // The values were read first; the row then becomes stale, so the next evaluation of the formula
  // makes a fresh request.
  if (ctx->eval.rtActive && oneShot) UnregisterAndStale(ctx, row);
  if (ctx->eval.rtActive && built && strcasecmp(mode.c_str(), "os") == 0) RemoveMyRealTimeBackptrs(ctx, cell);
  return result;
}

// Kind 0 and kind 1 differ in the macro called and in what goes into the hash. The macro gets an
// array with the row in slot 0 and the formula's arguments from slot 1 on.
double bltRealTimeWatchContrib(SSX* ctx, int kind, int16_t* status, int32_t* strResult, uintptr_t* arrayResult) {
  if (ctx->backgroundTask) {
    *status = ARG_EXPLAINED;
    return sSPLNA;
  }
  const char* macro = kind == 0 ? "ss_rt_contrib$" : "ss_mv_contrib$";
  const uint32_t cell = ctx->evalCell;
  const CellObj* c = CellPtr(ctx, cell);
  int row = c ? c->rtWord : 0;
  const bool changed = c && c->hasFlag(CELL_F_NEW);
  const bool stands = rowStands(ctx, row);
  KelData args = 0;
  bool rebuilt = false;
  // Overwrites the status only on failure, so callers set the status for success before or after
  // the call accordingly.
  auto callMacro = [&]() {
    SetCurSSTask(ctx->task);
    KelData result = 0;
    const int code = KelCallByNameKelArgArray(macro, &result, args);
    KvFreeData(result);
    if (code != 0) *status = code == KEL_NO_SUCH_FUNCTION ? ARG_NOMACRO : ARG_ERROR;
    return code == 0;
  };
  if (!changed && ownFormula(ctx, c) && stands) {
    ssFastForward(ctx);
  } else {
    rebuilt = true;
    ctx->arg.flatten = 0;
    ctx->arg.blankMode = 2;
    args = KvMakeArray(1);
    double v;
    int st;
    for (int i = 1; (st = getArg(ctx, &v)) != ARG_END; ++i) {
      KelData e = 0;
      if (st == ARG_TEXT) {
        e = KvMakeStrData(-1, argText(ctx, v).c_str());
      } else if (st == ARG_NUMBER) {
        e = KvMakeFloatData(v);
      } else if (st == ARG_ADDRESS) {
        const Coord& at = ctx->arg.argCell;
        e = KvAddIntToArray(KvAddIntToArray(KvAddIntToArray(KvMakeArray(3), 0, at.col), 1, at.row), 2, at.sheet);
      } else if (st == ARG_RANGE_BEGIN && ctx->arg.rngActive) {
        ctx->arg.rngActive = 0;
        e = getRangeVals(ctx, &ctx->arg.rng);
      } else if (st != ARG_BLANK &&
                 !((ctx->doc->calcFlags[1] & CALC2_NO_AUTO_RT_INSERT) && !ctx->rtContribOverride)) {
        *status = int16_t(st);
        KvFreeData(args);
        return 0;
      }
      args = KvWriteArray(args, i, e);
    }
    char where[64] = "";
    getstrcord(ctx, where, &ctx->evalCoord);
    std::string hash;
    bool fits = true;
    // Starts at slot 2, so the first argument is not part of the key: changing it alone leads to
    // the same row.
    if (kind == 0) {
      for (int i = 2, n = KvArraySize(args); fits && i < n; ++i) fits = ssRecurseHashStr(ctx, KvArrayElement(args, i), &hash);
    } else {
      fits = appendPiece(&hash, "kvmv") && appendPiece(&hash, leafText(KvArrayElement(args, 2)));
    }
    // The formula's own coordinates close the key, so two cells with equal arguments get separate
    // rows.
    if (!fits || !appendPiece(&hash, where)) {
      *status = ARG_ERROR;
      KvFreeData(args);
      return 0;
    }
    row = mksharedRtName(ctx, "rti", hash.c_str());
    if (CellObj* own = CellPtr(ctx, cell)) own->rtWord = uint16_t(row);
    args = KvWriteArray(args, 0, KvMakeIntData(row));
    // A new row starts with status 1, which is also a readable status below: until values are
    // there, rowValues answers NA.
    if (!rowStands(ctx, row)) {
      putRequestRow(ctx, row, 1, "rti*" + hash);
      setStatusBit(ctx, row, kContribBit, true);
      dependOnStatus(ctx, row, cell);
      *status = ARG_EXPLAINED;
      double result = sSPLNA;
      if (contribAutoStart(ctx) && !callMacro()) result = 0;
      KvFreeData(args);
      return result;
    }
  }
  *status = ARG_OK;
  dependOnStatus(ctx, row, cell);
  setStatusBit(ctx, row, kContribBit, true);
  // The row already stood but the arguments were read again, so the macro is called with them and
  // the cell shows NA for this pass.
  if (rebuilt && contribAutoStart(ctx)) {
    const bool ok = callMacro();
    KvFreeData(args);
    if (!ok) return 0;
    *status = ARG_EXPLAINED;
    return sSPLNA;
  }
  KvFreeData(args);
  uint32_t statusId;
  const CellObj* s = statusCell(ctx, row, &statusId);
  if (s && (s->value == 1 || s->value == -2)) return rowValues(ctx, row, status, strResult, arrayResult);
  *status = ARG_ERROR;
  return 0;
}

void UnregisterAndStale(SSX* ctx, int row) {
  uint32_t id;
  if (!statusCell(ctx, row, &id)) return;
  const Coord at = rtCoord(row, 0);
  SSRealTimeUnregisterRange(ctx, &at);
  ssSenseScan(ctx, id);
  // The status cell is looked up again by id, since it may be gone after the two calls above.
  if (CellObj* s = CellPtr(ctx, id)) s->value = -1;
}

void SSRtRegisterList(SSX* ctx) {
  if (!ctx->rtPending) return;
  KelData list = ctx->rtPending;
  // The list is detached before the call, so a request queued meanwhile opens a new list with its
  // own timer and is not freed with this one.
  ctx->rtPending = 0;
  KelCallByName("ss_rt_register_all$", nullptr, 1, list);
  KvTaskFreeData(ctx->task, list);
}

namespace {

#define RT_ARGS                                                                                  \
  SSX *ctx, int16_t *status, int32_t *strResult, uintptr_t *style, uintptr_t *arrayResult, Rng **, int32_t *

double bltRealTime(RT_ARGS) { return bltDoRealTime(ctx, 0, status, strResult, style, arrayResult); }
double bltMVGet(RT_ARGS) { return bltDoRealTime(ctx, 1, status, strResult, style, arrayResult); }
double bltMVGetOnce(RT_ARGS) { return bltDoRealTime(ctx, 2, status, strResult, style, arrayResult); }
double bltRealTimeContrib(RT_ARGS) {
  (void)style;
  return bltRealTimeWatchContrib(ctx, 0, status, strResult, arrayResult);
}
double bltMVPut(RT_ARGS) {
  (void)style;
  return bltRealTimeWatchContrib(ctx, 1, status, strResult, arrayResult);
}

}  // namespace

// Ties the function codes to the handlers above, which differ only in the kind they pass on.
const BltBinding kRealTimeBindings[] = {
    {BLT_RTINSERT, bltRealTimeContrib}, {BLT_RTS, bltRealTime}, {BLT_MVGET, bltMVGet},
    {158, bltMVGetOnce},                {BLT_MVPUT, bltMVPut},
};
const size_t kRealTimeBindingsCount = sizeof kRealTimeBindings / sizeof kRealTimeBindings[0];
