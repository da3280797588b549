// The value stack of the evaluator and the reserved values that travel on it: pushing
// and popping slots, decoding whole items (numbers, texts, addresses, ranges, KEL
// values, statuses), the cell state a final value gives, and text comparison.
#include "calcvalue.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "objtable.h"
#include "shared.h"
#include "tokens.h"
#include "verify.h"
#include "zarray.h"

namespace {

// Copies eight bytes unchanged into a double, so that one slot can carry two row numbers, four
// 16-bit numbers or a handle. The result is a bit pattern and not a quantity: only a memcpy back
// to the same layout recovers it, as ssCalcSetItem does.
double bitsToSlot(const void* bytes) {
  double d;
  std::memcpy(&d, bytes, sizeof d);
  return d;
}

// Both arrays are made on the first push and must exist together, because each push writes one
// slot in each at the same index.
bool ensureStack(SSX* ctx) {
  SSDoc* d = ctx->doc;
  if (!d->evalValues) d->evalValues = xMakeArray(ctx, sizeof(double), 0, 16, 64, 0, 0);
  if (!d->evalStyles) d->evalStyles = xMakeArray(ctx, sizeof(uintptr_t), 0, 16, 64, 0, 0);
  return d->evalValues && d->evalStyles;
}

void writeSlot(SSX* ctx, int at, double value, uintptr_t style) {
  SSDoc* d = ctx->doc;
  // A slot the arrays hold is overwritten in place: every push of every formula comes
  // here.
  zArrayHdr* values = ArrayHdr(ctx, d->evalValues);
  zArrayHdr* styles = ArrayHdr(ctx, d->evalStyles);
  // The direct copy is taken only when both arrays are unsorted, have the expected element size
  // and already hold the index. Otherwise zWriteArray does the work for both, so values and styles
  // cannot get out of step.
  if (values && styles && !values->sorted && !styles->sorted && values->elSize == sizeof value &&
      styles->elSize == sizeof style && at >= 0 && at < values->count && at < styles->count) {
    std::memcpy(ArrayElems(values) + size_t(at) * sizeof value, &value, sizeof value);
    std::memcpy(ArrayElems(styles) + size_t(at) * sizeof style, &style, sizeof style);
    return;
  }
  // A slot past the end appends; the arrays never hold fewer slots than the top.
  int index = at < zSizeArray(ctx, d->evalValues) ? at : -1;
  zWriteArray(ctx, d->evalValues, index, &value);
  index = at < zSizeArray(ctx, d->evalStyles) ? at : -1;
  zWriteArray(ctx, d->evalStyles, index, &style);
}

// Meaningful only as the last test in ssCalcSetItem, after the reserved values with item kinds of
// their own are ruled out. What is left, such as sSPLDIVZERO or sSPLPEND, becomes a plain error
// item.
bool isPlainError(double v) { return v < sSPLBOUND; }

}  // namespace

void HelpInfo(SSX* ctx, uint32_t cellId, int kind, int col, int row, int sheet) {
  auto& e = ctx->calcErr;
  // CallBuiltin sets the same recorded flag, so the first cause noted is kept, whichever of the
  // two notes it.
  if (cellId != e.helpCell || e.recorded) return;
  e.recorded = 1;
  e.kind = kind;
  e.row = row;
  e.col = int16_t(col);
  e.sheet = int16_t(sheet);
}

// Exact comparison with the table works because reserved values are stored and copied, never
// computed. For example, sSPLDIVZERO gives 108, while 1.5e306 is outside the ordinary range,
// matches no entry and gives 110 at the end.
int getCellStateFromErrorVal(SSX* ctx, double v) {
  // Every special value lies below the bound: an ordinary number needs no search.
  if (v > sSPLBOUND && v <= -sSPLBOUND) return 100;
  struct {
    double value;
    int state;
  } static const table[] = {
      {sSPLFLAG, 104},     {sSPLKEL, 100},      {sSPLTEXT, 101},     {sSPLRANGE, 104},
      {sSPLADDR, 110},     {sSPLERROR, 104},    {sSPLNA, 105},       {sSPLCIRC, 107},
      {sSPLPEND, 106},     {sSPLEMPTY, 104},    {sSPLOBSOLETE, 104}, {sSPLARITH, 104},
      {sSPLBADARG, 110},   {sSPLNUMERR, 110},   {sSPLCIRCREF, 107},  {sSPLNOTHING, 100},
      {sSPLDIVZERO, 108},  {sSPLTYPEERR, 111},  {sSPLREFERR, 112},   {sSPLNAMEERR, 109},
      {sSPLARGSERR, 113},  {sSPLFAILERR, 114},  {sSPLDBERR1, 115},   {sSPLDBERR2, 116},
      {sSPLDBERR3, 117},
  };
  for (const auto& e : table)
    if (v == e.value) {
      // An obsolete mark is not a final result, so it is reported here and then still stored as an
      // error state.
      if (v == sSPLOBSOLETE) SSFault(ctx, __FILE__, __LINE__);
      return e.state;
    }
  return std::fabs(v) > -sSPLBOUND ? 110 : 100;
}

// Unlike ssArgStatusValue, this has no handler value to fall back on and gives no explanation.
// Status 5, for example, yields sSPLERROR here, where the other function returns what the handler
// computed.
double getErrorValFromArgError(SSX*, int status) {
  switch (status) {
    case 0: case 17: return sSPLARGSERR;
    case 1: return sSPLBADARG;
    case 2: return sSPLPEND;
    case 3: return sSPLNA;
    case 6: return sSPLCIRCREF;
    case 8: case 10: case 15: return sSPLTYPEERR;
    case 9: return sSPLNUMERR;
    case 11: return sSPLDIVZERO;
    case 12: return sSPLREFERR;
    case 13: return sSPLNAMEERR;
    case 16: return sSPLOBSOLETE;
    case 18: return sSPLFAILERR;
    case 39: return 0.0;
    case 40: return sSPLARITH;
    default: return status >= 19 && status <= 34 ? sSPLDBERR1 : sSPLERROR;
  }
}

int ssCalcDepthOfStack(SSX* ctx) { return ctx->doc->valueTop + 1; }

// Markers and packed bit patterns must be pushed with check 0, since the check could replace a
// payload that happens to look like a huge number. The limit equals the magnitude of sSPLDBERR3
// and the comparison is strict, so reserved values pass a checked push unchanged.
void CalcDoPush(SSX* ctx, double value, int check, uintptr_t style) {
  SSDoc* d = ctx->doc;
  // Not a number (a built-in's answer) is invalid arithmetic too: stored, it
  // would read as an ordinary value.
  if (check && (std::fabs(value) > 2.9000000001e307 || std::isnan(value)) && value != sSPLNOTHING) {
    value = sSPLARITH;
    const Coord& at = ctx->evalCoord;
    HelpInfo(ctx, ctx->evalCell, 1, at.col, at.row, at.sheet);
  }
  if (!ensureStack(ctx)) return;
  if (d->valueTop >= INT16_MAX - 1) {
    // The 16-bit top index is full: the computation ends in an error, never wraps.
    SSFault(ctx, __FILE__, __LINE__);
    writeSlot(ctx, d->valueTop, sSPLERROR, 0);
    return;
  }
  // Pops only lower the index, so the slot above the top often still exists and is overwritten;
  // the arrays grow only when the stack gets deeper than before.
  ++d->valueTop;
  writeSlot(ctx, d->valueTop, value, style);
}

// Pops one slot, not one item: a text, address or KEL item takes three calls and a range four. On
// an empty stack the value is sSPLERROR and the index stays where it is.
void doCalcPop(SSX* ctx, double* value, uintptr_t* style) {
  SSDoc* d = ctx->doc;
  if (d->valueTop < 0 || !d->evalValues) {
    *value = sSPLERROR;
    return;
  }
  std::memcpy(value, ReadArrayP(ctx, d->evalValues, d->valueTop), sizeof *value);
  std::memcpy(style, ReadArrayP(ctx, d->evalStyles, d->valueTop), sizeof *style);
  --d->valueTop;
}

// Replaces the empty marker by the context's value for it. ssCalcSetItem uses doCalcPop instead,
// because it has to see the marker itself to build a blank item.
void CalcPop(SSX* ctx, double* value, uintptr_t* style) {
  doCalcPop(ctx, value, style);
  if (*value == sSPLEMPTY) *value = ctx->emptyVal;
}

// The closing marker comes off first and tells the kind; the payload and the opening marker
// follow. Each branch must pop its opening marker too, or the next item down would be decoded from
// the wrong slot.
void ssCalcSetItem(SSX* ctx, CalcItem* it, int* state, uintptr_t* style) {
  *it = CalcItem{};
  double top, v;
  uintptr_t s = 0;
  doCalcPop(ctx, &top, style);
  if (top == sSPLTEXT) {
    doCalcPop(ctx, &v, &s);
    it->kind = CI_STRING;
    it->str = uint32_t(v);
    doCalcPop(ctx, &v, &s);
  } else if (top == sSPLNOTHING || top == sSPLEMPTY) {
    it->kind = CI_BLANK;
    it->value = sSPLNOTHING;
  } else if (top == sSPLNA) {
    it->kind = CI_NA;
    it->value = sSPLNA;
  } else if (top == sSPLCIRC || top == sSPLCIRCREF) {
    it->kind = CI_CIRC;
    it->value = sSPLCIRC;
  } else if (top == sSPLRANGE) {
    double cols, rows;
    // Columns were pushed after rows and therefore come off first. The four 16-bit numbers are
    // col1, sheet1, col2, sheet2, the order in which ssCalcPushRange packs them.
    doCalcPop(ctx, &cols, &s);
    doCalcPop(ctx, &rows, &s);
    doCalcPop(ctx, &v, &s);
    int32_t r[2];
    int16_t c[4];
    std::memcpy(r, &rows, sizeof r);
    std::memcpy(c, &cols, sizeof c);
    it->kind = CI_RANGE;
    it->rng = Rng{r[0], r[1], c[0], c[1], c[2], c[3]};
  } else if (top == sSPLADDR) {
    doCalcPop(ctx, &v, &s);
    std::memcpy(&it->addr, &v, sizeof it->addr);
    it->kind = CI_ADDRESS;
    doCalcPop(ctx, &v, &s);
  } else if (top == sSPLKEL) {
    doCalcPop(ctx, &v, &s);
    std::memcpy(&it->kel, &v, sizeof it->kel);
    it->kind = CI_KEL;
    doCalcPop(ctx, &v, &s);
  } else if (isPlainError(top)) {
    // Whatever the reserved value was, the item carries sSPLERROR. N/A and circular items have
    // kinds of their own and leave the state alone.
    it->kind = CI_ERROR;
    it->value = sSPLERROR;
    *state = SS_STATE_ERROR;
  } else {
    it->kind = CI_NUMBER;
    it->value = top;
  }
}

// The right operand was pushed last, so it is popped first. The result is 0 when an operand is a
// plain error or the stack is too short; N/A and circular operands still return 1, and the caller
// has to look at the kinds for them.
int PopPair(SSX* ctx, CalcItem* left, CalcItem* right, int* state, uintptr_t* ls, uintptr_t* rs) {
  *state = 200;
  if (ssCalcDepthOfStack(ctx) < 2) {
    *left = CalcItem{};
    *right = CalcItem{};
    left->kind = right->kind = CI_NUMBER;
    left->value = right->value = sSPLERROR;
    *state = SS_STATE_ERROR;
    return 0;
  }
  ssCalcSetItem(ctx, right, state, rs);
  ssCalcSetItem(ctx, left, state, ls);
  return left->kind != CI_ERROR && right->kind != CI_ERROR;
}

// Expects that the caller has already popped the item's closing marker and passes it as the value.
// For a range, three slots remain (columns, rows, opening marker) and are dropped; then the status
// takes the item's place. Apart from circular, N/A and pending values, everything is pushed as
// sSPLERROR.
void PushStatus(SSX* ctx, double value) {
  double v;
  uintptr_t s = 0;
  // A KEL value item is bracketed as texts are: leaving its handle behind would hand
  // the arguments of the enclosing call a broken item.
  int rest = value == sSPLRANGE ? 3 : (value == sSPLADDR || value == sSPLTEXT || value == sSPLKEL) ? 2 : 0;
  for (int i = 0; i < rest; ++i) doCalcPop(ctx, &v, &s);
  bool kept = value == sSPLCIRC || value == sSPLCIRCREF || value == sSPLNA || value == sSPLPEND;
  CalcDoPush(ctx, kept ? value : sSPLERROR, 0, 0);
}

// The inverse of ssCalcSetItem for numbers, addresses, texts and KEL values. Ranges go through
// ssCalcPushRange; other kinds are reported and push nothing.
void ssCalcPushItem(SSX* ctx, const CalcItem* it) {
  switch (it->kind) {
    case CI_NUMBER: CalcDoPush(ctx, it->value, 0, 0); break;
    case CI_ADDRESS:
      CalcDoPush(ctx, sSPLADDR, 0, 0);
      CalcDoPush(ctx, bitsToSlot(&it->addr), 0, 0);
      CalcDoPush(ctx, sSPLADDR, 0, 0);
      break;
    case CI_STRING:
      CalcDoPush(ctx, sSPLTEXT, 0, 0);
      // A double holds each 32-bit id exactly, so the text id can travel as a number and be
      // converted back when popped.
      CalcDoPush(ctx, double(it->str), 0, 0);
      CalcDoPush(ctx, sSPLTEXT, 0, 0);
      break;
    case CI_KEL:
      CalcDoPush(ctx, sSPLKEL, 0, 0);
      CalcDoPush(ctx, bitsToSlot(&it->kel), 0, 0);
      CalcDoPush(ctx, sSPLKEL, 0, 0);
      break;
    default: SSFault(ctx, __FILE__, __LINE__); break;
  }
}

// The marker stands at both ends because the stack is read both ways: ssCalcSetItem and
// InitArgDesc come from the top, getArgWithStyle from the bottom.
void ssCalcPushRange(SSX* ctx, const Rng* r) {
  const int32_t rows[2] = {r->row1, r->row2};
  const int16_t cols[4] = {r->col1, r->sheet1, r->col2, r->sheet2};
  CalcDoPush(ctx, sSPLRANGE, 0, 0);
  CalcDoPush(ctx, bitsToSlot(rows), 0, 0);
  CalcDoPush(ctx, bitsToSlot(cols), 0, 0);
  CalcDoPush(ctx, sSPLRANGE, 0, 0);
}

// Compares bytes, so case matters and no locale order applies. An operator outside the six gives
// 0.
int ss_str_logical(SSX*, const char* l, const char* r, int op) {
  int c = std::strcmp(l, r);
  switch (op) {
    case ZTK_EQ: return c == 0;
    case ZTK_GT: return c > 0;
    case ZTK_GE: return c >= 0;
    case ZTK_LT: return c < 0;
    case ZTK_LE: return c <= 0;
    case ZTK_NE: return c != 0;
    default: return 0;
  }
}

// Id 0 and an id without text both compare as the empty text, so two missing texts are equal.
int str_logical(SSX* ctx, uint32_t left, uint32_t right, int op) {
  const char* l = left ? StrText(ctx, left) : "";
  const char* r = right ? StrText(ctx, right) : "";
  return ss_str_logical(ctx, l ? l : "", r ? r : "", op);
}

// Gives 1 for a single row and 2 for a single column. The row test comes first, so a single cell
// counts as a row; sheets are not looked at.
int rngIsVector(SSX*, const Rng* r) {
  if (r->row1 == r->row2) return 1;
  return r->col1 == r->col2 ? 2 : 0;
}
