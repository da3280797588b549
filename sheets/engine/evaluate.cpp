// The formula evaluator. A computation walks the evaluation part of the cell's shared
// compiled formula over the document's value stack; operand cells that are obsolete
// are computed first (a nested computation), built-ins are called through the call
// frame, and the in-progress bit of the cells being computed detects circles.
#include "evaluate.h"

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "attrpool.h"
#include "bimacro.h"
#include "bimath.h"
#include "builtins.h"
#include "calcarray.h"
#include "callframe.h"
#include "cellput.h"
#include "formula.h"
#include "funcs.h"
#include "kvdump.h"
#include "names.h"
#include "numcmp.h"
#include "objtable.h"
#include "ofruntime.h"
#include "numfmt.h"
#include "recalc.h"
#include "rngtest.h"
#include "shared.h"
#include "sheetstore.h"
#include "ssutil.h"
#include "timetext.h"
#include "tokens.h"
#include "verify.h"
#include "zarray.h"

int32_t SSCalcDepth = 500;
int SSCalcStylePrecs[17];

void SSSetCalcDepth() {
  rlimit lim{};
  long depth = 500;
  // An unlimited stack promises nothing: the least depth.
  if (getrlimit(RLIMIT_STACK, &lim) == 0)
    depth = lim.rlim_cur == RLIM_INFINITY ? 100 : long(lim.rlim_cur / 8192000) * 500;
  // The document counts open computations in 16 bits: a larger limit would wrap the
  // counter and let a chain recurse without bound.
  SSCalcDepth = int32_t(std::clamp(depth, 100L, long(INT16_MAX)));
}

void ssInitCalcStylePrecs() {
  for (int i = 0; i < 17; ++i) SSCalcStylePrecs[i] = 1;
  SSCalcStylePrecs[0] = SSCalcStylePrecs[14] = 0;
  SSCalcStylePrecs[8] = SSCalcStylePrecs[10] = 2;
}

namespace {

constexpr int kMaxNest = 200;
constexpr int kConcatLimit = 10240;
constexpr double kTextRank = 5.000000001e306;

// A growable list of plain values on the task heap: computations may be left by a
// long jump, so their lists hold no destructors.
template <typename T>
struct PodList {
  T* items = nullptr;
  int count = 0, room = 0;
  bool push(int task, T v) {
    if (count == room) {
      int grown = room ? room * 2 : 8;
      auto* p = static_cast<T*>(TaskRealloc(task, items, sizeof(T) * grown));
      if (!p) return false;
      items = p;
      room = grown;
    }
    items[count++] = v;
    return true;
  }
  bool contains(T v) const { return std::find(items, items + count, v) != items + count; }
};

enum IfState : int8_t { IF_COND, IF_BRANCHES, IF_ARRAY };
enum : uint8_t { CALL_IF = 1, CALL_SKIPPED = 2, CALL_ARRAY_ARGS = 4 };

// One computation's walk.
struct Walk {
  SSX* ctx;
  uint32_t cell;
  Coord at;
  PodList<uint32_t> strings;   // temporary strings: one reference each
  PodList<KelData> kels;       // temporary KEL values and styles
  int8_t refLevels[kMaxNest];
  uint8_t callLevels[kMaxNest];
  int16_t argNos[kMaxNest];    // the argument of each open list being computed, from 0
  struct {
    int8_t state;
    int8_t skipping;
  } ifLevels[kMaxNest];
  int nRef = 0, nCall = 0, nIf = 0;
  Rng plainRange{};            // the array range a call taking arrays set aside
  int32_t implied = 0;
  bool ended = false;          // a rule ended the computation with endValue
  double endValue = 0;
  int bail = 0;                // a rule bailed out with 2 or 3

  bool skipping() const { return nIf > 0 && ifLevels[nIf - 1].skipping; }
  bool passesRefs() const { return nRef > 0 && refLevels[nRef - 1]; }
  void end(double v) {
    ended = true;
    endValue = v;
  }
  // Explanations of the formula itself name no other cell: the cell help turns a kind
  // 7 that names the cell's own coordinate into a circle.
  void help(int kind) {
    if (kind == 2) HelpInfo(ctx, ctx->evalCell, kind, at.col, at.row, at.sheet);
    else HelpInfo(ctx, ctx->evalCell, kind, -1, -1, -1);
  }
  void tempString(uint32_t id) { strings.push(ctx->task, id); }
  void tempKel(KelData d) {
    if (d && !kels.contains(d)) kels.push(ctx->task, d);
  }
  void release() {
    for (int i = 0; i < strings.count; ++i) strfree(ctx, strings.items[i]);
    for (int i = 0; i < kels.count; ++i) KvTaskFreeData(ctx->task, kels.items[i]);
    TaskFree(ctx->task, strings.items);
    TaskFree(ctx->task, kels.items);
    strings = {};
    kels = {};
  }
};

// Walks are kept for the next computations: one per cell would otherwise be allocated,
// cleared and freed every time. Nested computations each take their own; a walk left
// by a long jump is lost, as an allocated one would be.
static_assert(std::is_trivially_destructible_v<Walk>, "a kept walk is made anew in place");
class WalkCache {
 public:
  ~WalkCache() {
    for (Walk* w : spare_) delete w;
  }
  // Out of line: the computation that calls it arms a long jump, and its locals stay
  // where the jump finds them.
  // The nesting levels are left as they are: each is written before it is read.
  [[gnu::noinline]] Walk* take() {
    if (spare_.empty()) return new (std::nothrow) Walk;
    Walk* w = spare_.back();
    spare_.pop_back();
    return new (w) Walk;
  }
  void give(Walk* w) {
    if (spare_.size() < kKept) {
      spare_.push_back(w);   // never grows past the room reserved below
      return;
    }
    delete w;
  }
  WalkCache() { spare_.reserve(kKept); }

 private:
  static constexpr size_t kKept = 64;
  std::vector<Walk*> spare_;
};
thread_local WalkCache walkCache;

double slotBitsOf(const void* p, size_t n) {
  double d = 0;
  std::memcpy(&d, p, n);
  return d;
}

bool inRange(const Rng& r, const Coord& c) {
  return c.sheet >= r.sheet1 && c.sheet <= r.sheet2 && c.row >= r.row1 && c.row <= r.row2 && c.col >= r.col1 &&
         c.col <= r.col2;
}

bool isNatural(SSX* ctx) { return ctx->doc->calcStyle == 0; }

void pushNumber(SSX* ctx, double v, bool checked = false) { CalcDoPush(ctx, v, checked ? 1 : 0, 0); }

void pushString(SSX* ctx, uint32_t id, uintptr_t style = 0) {
  CalcDoPush(ctx, sSPLTEXT, 0, 0);
  CalcDoPush(ctx, double(id), 0, 0);
  CalcDoPush(ctx, sSPLTEXT, 0, style);
}

void pushKel(SSX* ctx, KelData d, uintptr_t style = 0) {
  CalcDoPush(ctx, sSPLKEL, 0, 0);
  CalcDoPush(ctx, slotBitsOf(&d, sizeof d), 0, 0);
  CalcDoPush(ctx, sSPLKEL, 0, style);
}

const unsigned char* formulaTokens(SSX* ctx, uint32_t formId, const unsigned char** end) {
  auto* f = static_cast<const FormObj*>(ObjPtr(ctx, formId));
  if (!f || ObjType(ctx, formId) != SS_TYPE_FORM || f->size < FORM_TOKENS_AT + 4) return nullptr;
  const auto* base = reinterpret_cast<const unsigned char*>(f);
  *end = base + f->size;
  return base + FORM_TOKENS_AT;
}

int walkFormula(Walk& w, uint32_t formId);
void concatenate(Walk& w, CalcItem L, CalcItem R);

// Reduces a range operand of an operator to one item (implicit intersection, or the
// range's values in array mode, read with the flags of ssGetRangeVals). False when
// the operand stays an error.
bool reduceRange(Walk& w, CalcItem* it, int valueFlags) {
  SSX* ctx = w.ctx;
  const Rng r = it->rng;
  if (r.sheet1 != r.sheet2) {
    it->kind = CI_ERROR;
    return false;
  }
  if (ctx->eval.arrayMode) {
    KelData vals = ssGetRangeVals(ctx, &r, valueFlags);
    w.tempKel(vals);
    it->kind = CI_KEL;
    it->kel = vals;
    return true;
  }
  Coord c{-1, -1, r.sheet1};
  int v = rngIsVector(ctx, &r);
  if (v == 1) c = Coord{r.row1, w.at.col, r.sheet1};
  else if (v == 2) c = Coord{w.at.row, r.col1, r.sheet1};
  if (v == 0 || !inRange(r, c)) {
    it->kind = CI_ERROR;
    return false;
  }
  int res = ssCalcHandleCell(ctx, w.cell, &c, 0, it, 0);
  if (res == 2 || res == 3) {
    w.bail = res;
    return false;
  }
  return true;
}

// A cell read through a range may give a status as its number: it is then the item a
// direct reference to that cell pops, N/A, circular or an error.
void classifyStatus(CalcItem* it) {
  if (it->kind != CI_NUMBER || !(it->value < sSPLBOUND)) return;
  if (it->value == sSPLNA) {
    it->kind = CI_NA;
  } else if (it->value == sSPLCIRC || it->value == sSPLCIRCREF) {
    it->kind = CI_CIRC;
    it->value = sSPLCIRC;
  } else {
    it->kind = CI_ERROR;
    it->value = sSPLERROR;
  }
}

// Pops the two operands of an operator and, except for &, reduces range operands to
// one value; false when that settled the operation (a status pushed, the computation
// ended or bailed out). For & the left operand's range and the right one's status
// count, for the other operators the reverse.
bool popOperands(Walk& w, CalcItem* L, CalcItem* R, bool concat) {
  SSX* ctx = w.ctx;
  int state;
  uintptr_t ls = 0, rs = 0;
  if (!PopPair(ctx, L, R, &state, &ls, &rs)) {
    if ((concat ? L : R)->kind == CI_RANGE) {
      w.help(6);
      w.end(sSPLERROR);
      return false;
    }
    const CalcItem* st = concat ? R : L;
    PushStatus(ctx, st->kind == CI_NA ? sSPLNA : st->kind == CI_CIRC ? st->value : sSPLERROR);
    return false;
  }
  // & takes no range in a plain formula (a range has no text); in an array formula it
  // takes the range's values element by element, as the other operators do.
  if (concat && !ctx->eval.arrayMode) return true;
  for (CalcItem* it : {L, R})
    if (it->kind == CI_RANGE) {
      if (!reduceRange(w, it, SS_RANGE_AS_OPERAND)) {
        if (w.bail) return false;
      } else {
        classifyStatus(it);
      }
    }
  if (L->kind == CI_ERROR || R->kind == CI_ERROR) {
    w.help(7);
    w.end(sSPLERROR);
    return false;
  }
  return true;
}

void binaryOp(Walk& w, int op) {
  SSX* ctx = w.ctx;
  CalcItem L, R;
  if (!popOperands(w, &L, &R, false)) return;
  if (L.kind == CI_CIRC || R.kind == CI_CIRC) {
    w.help(2);
    return w.end(sSPLCIRC);
  }
  if (L.kind == CI_KEL || R.kind == CI_KEL) {
    KelData res = ssPerformArrayArithmetic(ctx, &L, &R, op);
    w.tempKel(res);
    if (res) pushKel(ctx, res);
    else PushStatus(ctx, sSPLERROR);
    return;
  }
  const bool blankText =
      (L.kind == CI_BLANK && R.kind == CI_STRING) || (L.kind == CI_STRING && R.kind == CI_BLANK);
  if (op == ZTK_PLUS && blankText) return concatenate(w, L, R);
  // Beside a text a blank is the empty text (string id 0) for the comparisons and
  // counts as a second text for the arithmetic without type conversion.
  const bool compare = op >= ZTK_EQ && op <= ZTK_NE;
  for (CalcItem* it : {&L, &R})
    if (it->kind == CI_BLANK) {
      it->kind = blankText && compare ? CI_STRING : CI_NUMBER;
      it->str = 0;
      it->value = 0;
    }
  if (L.kind == CI_NA || R.kind == CI_NA) {
    pushNumber(ctx, sSPLNA, true);
    return;
  }
  const bool ls0 = L.kind == CI_STRING, rs0 = R.kind == CI_STRING;
  double a = L.value, b = R.value;
  bool texts = false;
  if (ls0 || rs0) {
    const bool additive = op == ZTK_PLUS || op == ZTK_MINUS || op == ZTK_TIMES || op == ZTK_AND ||
                          op == ZTK_OR || op == ZTK_XOR;
    const bool conv = ctx->doc->calcFlags[1] & CALC2_TYPE_CONV;
    if (compare) {
      if (ls0 && rs0) texts = true;
      else {
        if (ls0) a = kTextRank;
        if (rs0) b = kTextRank;
      }
    } else if (additive && !conv && ((ls0 && rs0) || blankText)) {
      a = b = 0;
    } else {
      if ((ls0 && !ssGetCalcNum(ctx, L.str, &a)) || (rs0 && !ssGetCalcNum(ctx, R.str, &b))) {
        w.help(37);
        PushStatus(ctx, sSPLERROR);
        return;
      }
    }
  }
  const double T = ctx->one[0], F = ctx->falseVal;
  double r = 0;
  switch (op) {
    case ZTK_PLUS: r = dbl_equal(a, -b) ? 0 : a + b; break;
    case ZTK_MINUS: r = dbl_equal(a, b) ? 0 : a - b; break;
    case ZTK_TIMES: r = a * b; break;
    case ZTK_DIVIDE:
      if (b == 0) {
        ctx->calcErr.kind = 1;
        r = sSPLDIVZERO;
      } else {
        r = a / b;
      }
      break;
    case ZTK_POWER: {
      double p;
      if (do_ss_pow(ctx, a, b, &p)) {
        ctx->calcErr.kind = 1;
        r = sSPLARITH;
      } else {
        r = p;
      }
      break;
    }
    case ZTK_EQ: case ZTK_NE: case ZTK_GT: case ZTK_LT: case ZTK_GE: case ZTK_LE: {
      int t;
      if (texts) t = str_logical(ctx, L.str, R.str, op);
      else {
        bool eq = dbl_equal(a, b), gt = dbl_grtr(a, b), lt = dbl_less(a, b);
        t = op == ZTK_EQ ? eq : op == ZTK_NE ? !eq : op == ZTK_GT ? gt : op == ZTK_LT ? lt
            : op == ZTK_GE ? (eq || gt) : (eq || lt);
      }
      r = t ? T : F;
      break;
    }
    case ZTK_AND: r = !dbl_equal(a, F) && !dbl_equal(b, F) ? T : F; break;
    case ZTK_OR: r = !dbl_equal(a, F) || !dbl_equal(b, F) ? T : F; break;
    case ZTK_XOR: r = (!dbl_equal(a, F)) != (!dbl_equal(b, F)) ? T : F; break;
    default: break;
  }
  pushNumber(ctx, r, true);
}

// The text of an operand for &; false when it has none.
bool operandText(SSX* ctx, const CalcItem& it, std::string* out) {
  char buf[FORM_TEXT_MAX + 8];
  switch (it.kind) {
    case CI_STRING: {
      const char* t = StrText(ctx, it.str);
      *out = t ? t : "";
      return true;
    }
    case CI_BLANK: out->clear(); return true;
    case CI_NUMBER:
      if (!ssCalcGetStr(ctx, it.value, buf)) return false;
      *out = buf;
      return true;
    default: return false;
  }
}

void concatenate(Walk& w, CalcItem L, CalcItem R) {
  SSX* ctx = w.ctx;
  if (L.kind == CI_NA || R.kind == CI_NA) {
    pushNumber(ctx, sSPLNA, true);
    return;
  }
  if (L.kind == CI_KEL || R.kind == CI_KEL) {
    KelData res = ssPerformArrayArithmetic(ctx, &L, &R, ZTK_CONCAT);
    w.tempKel(res);
    if (res) pushKel(ctx, res);
    else PushStatus(ctx, sSPLERROR);
    return;
  }
  std::string a, b;
  if (!operandText(ctx, L, &a) || !operandText(ctx, R, &b)) {
    w.help(37);
    return w.end(sSPLERROR);
  }
  if (a.size() + b.size() + 1 > size_t(kConcatLimit)) {
    w.help(7);
    return w.end(sSPLFAILERR);
  }
  uint32_t id = mkshared(ctx, (a + b).c_str());
  if (!id) return w.end(sSPLERROR);
  strcopy(ctx, id);
  w.tempString(id);
  pushString(ctx, id);
}

void concatOp(Walk& w) {
  CalcItem L, R;
  if (popOperands(w, &L, &R, true)) concatenate(w, L, R);
}

void unaryOp(Walk& w, int op) {
  SSX* ctx = w.ctx;
  double v;
  uintptr_t s = 0;
  CalcPop(ctx, &v, &s);
  if (v == sSPLNOTHING) v = 0;
  if (v < sSPLBOUND) {
    if (v == sSPLRANGE) {
      w.help(6);
      return w.end(sSPLRANGE);
    }
    PushStatus(ctx, v);
    return;
  }
  const double T = ctx->one[0], F = ctx->falseVal;
  pushNumber(ctx, op == ZTK_NOT ? (dbl_equal(v, F) ? T : F) : -v, true);
}

bool pushCellOperand(Walk& w, const Coord& c, int byRef) {
  SSX* ctx = w.ctx;
  if (ctx->eval.arrayMode && inRange(ctx->eval.arrayRange, c)) {
    w.help(2);
    pushNumber(ctx, sSPLCIRCREF);
    return true;
  }
  CalcItem it;
  int r = ssCalcHandleCell(ctx, w.cell, &c, byRef, &it, 1);
  if (r == 2 || r == 3) {
    w.bail = r;
    return false;
  }
  ssCalcPushItem(ctx, &it);
  return true;
}

void rangeOperand(Walk& w, Rng r, int byRef, bool keepRange = false) {
  SSX* ctx = w.ctx;
  if (ctx->eval.arrayMode && RngXRng(ctx, &r, &ctx->eval.arrayRange)) {
    w.help(2);
    pushNumber(ctx, sSPLCIRCREF);
    return;
  }
  if (r.col1 < 0 || r.col2 > SS_LAST_COL || r.row1 < 0 || r.row2 > SS_LAST_ROW) SSFault(ctx, __FILE__, __LINE__);
  if (!(ctx->doc->calcFlags[2] & CALC3_OPTIMAL) && !byRef) {
    uint32_t form = w.cell;
    int res = RngCalc(ctx, &r, &form);
    if (res == 3 || res == CALC_DEPTH_LIMIT) {
      w.bail = res == 3 ? 3 : 2;
      return;
    }
    if (res == 2) {
      pushNumber(ctx, sSPLCIRCREF);
      return;
    }
  }
  if (!byRef && !keepRange && r.row1 == r.row2 && r.col1 == r.col2 && r.sheet1 == r.sheet2) {
    pushCellOperand(w, Coord{r.row1, r.col1, r.sheet1}, 0);
    return;
  }
  ssCalcPushRange(ctx, &r);
}

// Whether the range token whose next token is at next is, alone, an argument that
// its function takes as a range (HLOOKUP's table, INDEX's reference): the token after
// it, past parentheses, ends the argument, and the function of the innermost list
// takes a range there.
bool rangeArgument(const Walk& w, const unsigned char* next, const unsigned char* end) {
  if (w.nCall == 0) return false;
  const unsigned char* t = next;
  auto kindAt = [end](const unsigned char* p) {
    const int k = p + 4 <= end ? int(TokWord(p, 0)) : int(ZTK_END);
    return k > 0 && k < ZTK_KINDS && p + ZtkSizes[k] <= end ? k : int(ZTK_END);
  };
  int kind = kindAt(t);
  while (kind == ZTK_OPEN || kind == ZTK_CLOSE) kind = kindAt(t += ZtkSizes[kind]);
  if (kind != ZTK_SEP && kind != ZTK_FUNC) return false;
  // The list's function: the first call of the walk's depth after the argument.
  for (int depth = 0; kind != ZTK_END && kind != ZTK_PART; kind = kindAt(t += ZtkSizes[kind])) {
    if (TokIsMarker(kind)) ++depth;
    else if (kind == ZTK_FUNC && depth-- == 0) return BltTakesRangeAt(TokWord(t, 2), w.argNos[w.nCall - 1]);
  }
  return false;
}

// A range of one cell, the token after it at next: whether it stays a range, as the
// argument of a function that takes a range there does.
bool keepsOneCellRange(const Walk& w, const Rng& r, const unsigned char* next, const unsigned char* end) {
  return r.row1 == r.row2 && r.col1 == r.col2 && r.sheet1 == r.sheet2 && rangeArgument(w, next, end);
}

void nameOperand(Walk& w, const unsigned char* tok, const unsigned char* next, const unsigned char* end) {
  SSX* ctx = w.ctx;
  const uint32_t nameId = TokLong(tok, 8);
  const int byRef = TokWord(tok, 2) || w.passesRefs();
  const NameObj* nm = NamePtr(ctx, nameId);
  if (nm && nm->exprForm && (nameIsValid(ctx, nameId) & 1)) {
    CalcItem it;
    int r = ssRecalcSubFormula(ctx, nm->exprForm, w.cell, &w.at, 0, &it, 1);
    if (r == 2 || r == 3) {
      w.bail = r;
      return;
    }
    if (it.kind == CI_STRING) w.tempString(it.str);   // the expression's text result
    ssCalcPushItem(ctx, &it);
    return;
  }
  Rng r;
  if (!nm || !(nameIsValid(ctx, nameId) & 1) || !getRngFromNameId(ctx, nameId, &r, &w.at)) {
    HelpInfo(ctx, ctx->evalCell, 14, 0, 0, 0);
    return w.end(sSPLNAMEERR);
  }
  rangeOperand(w, r, byRef, keepsOneCellRange(w, r, next, end));
}

// The argument list of a function that takes arrays (the compiler marks it): in a
// plain formula its arguments are computed as an array formula's are.
void openList(Walk& w, int kind, const unsigned char* tok) {
  SSX* ctx = w.ctx;
  if (w.nRef >= kMaxNest || w.nCall >= kMaxNest || w.nIf >= kMaxNest) {
    // Deeper nesting than the walk keeps: the formula cannot be computed.
    SSFault(ctx, __FILE__, __LINE__);
    return w.end(sSPLERROR);
  }
  const bool skip = w.skipping();
  if (kind == ZTK_IFARGS) {
    w.refLevels[w.nRef++] = 0;
    if (skip) {
      w.argNos[w.nCall] = 0;
      w.callLevels[w.nCall++] = CALL_SKIPPED;
      return;
    }
    CalcDoPush(ctx, sSPLFLAG, 0, 0);
    w.ifLevels[w.nIf].state = IF_COND;
    w.ifLevels[w.nIf].skipping = 0;
    ++w.nIf;
    w.argNos[w.nCall] = 0;
    w.callLevels[w.nCall++] = CALL_IF;
    ssAddDexToCalcList(ctx, -1);
    return;
  }
  w.refLevels[w.nRef++] = kind == ZTK_REFARGS ? 1 : 0;
  uint8_t level = skip ? CALL_SKIPPED : 0;
  auto& ev = ctx->eval;
  if (!skip && !ev.arrayMode && kind == ZTK_ARGS && TokWord(tok, 1) == ZTK_ARRAY_ARGS) {
    // The formula's own cell stands for the array's range: a reference to it is a circle.
    w.plainRange = ev.arrayRange;
    ev.arrayRange = Rng{w.at.row, w.at.row, w.at.col, w.at.sheet, w.at.col, w.at.sheet};
    ev.arrayMode = 1;
    level = CALL_ARRAY_ARGS;
  }
  w.argNos[w.nCall] = 0;
  w.callLevels[w.nCall++] = level;
  if (!skip) CalcDoPush(ctx, sSPLFLAG, 0, 0);
}

// In an array formula a range as IF's condition is its values, taken element by
// element; false when that ended the computation.
bool arrayCondition(Walk& w) {
  SSX* ctx = w.ctx;
  double top;
  uintptr_t style = 0;
  doCalcPop(ctx, &top, &style);
  ++ctx->doc->valueTop;
  if (top != sSPLRANGE) return true;
  CalcItem it;
  int state = 0;
  ssCalcSetItem(ctx, &it, &state, &style);
  if (!reduceRange(w, &it, SS_RANGE_AS_OPERAND)) {
    if (w.bail) return false;
    pushNumber(ctx, sSPLERROR);
    return true;
  }
  ssCalcPushItem(ctx, &it);
  return true;
}

void separator(Walk& w) {
  SSX* ctx = w.ctx;
  if (w.nCall > 0) ++w.argNos[w.nCall - 1];
  if (w.nCall == 0 || !(w.callLevels[w.nCall - 1] & CALL_IF) || w.nIf == 0) return;
  auto& lv = w.ifLevels[w.nIf - 1];
  if (lv.state == IF_COND) {
    lv.state = IF_BRANCHES;
    CalcItem it;
    if (ctx->eval.arrayMode && !arrayCondition(w)) return;
    ssCalcGetIfCondition(ctx, &it);
    if (it.kind == CI_ERROR) {
      w.help(7);
      return w.end(sSPLERROR);
    }
    if (it.kind == CI_NA) {
      w.help(7);
      return w.end(sSPLNA);
    }
    if (it.kind == CI_KEL) {
      ssCalcPushItem(ctx, &it);
      ssAddDexToCalcList(ctx, ctx->doc->valueTop);
      lv.state = IF_ARRAY;
      return;
    }
    pushNumber(ctx, it.value);
    ssAddDexToCalcList(ctx, ctx->doc->valueTop);
    if (it.value == 0) {
      lv.skipping = 1;
      pushNumber(ctx, sSPLNOTHING);
      ssAddDexToCalcList(ctx, ctx->doc->valueTop);
    }
  } else if (lv.state == IF_BRANCHES) {
    if (!lv.skipping) {
      pushNumber(ctx, sSPLNOTHING);
      lv.skipping = 1;
    } else {
      lv.skipping = 0;
    }
  }
}

// A built-in of single values over ranges or arrays among its arguments, in the
// arguments of a function that takes arrays: called once for each element (a single
// row, column or value spread over the others' shape, N/A past a shorter one), its
// results an array. False when no argument is a range or an array.
bool liftOverElements(Walk& w, int func, BltHandler handler, uintptr_t* tokenInfo) {
  SSX* ctx = w.ctx;
  constexpr int kMaxArgs = 16;
  CalcItem args[kMaxArgs];
  KelData values[kMaxArgs] = {};
  int n = 0;
  // The items above the call's flag, read from the top and the stack left as it was.
  const int16_t top = ctx->doc->valueTop;
  int flag = -1;
  bool any = false;
  while (ctx->doc->valueTop >= 0 && n < kMaxArgs) {
    double v;
    uintptr_t style = 0;
    doCalcPop(ctx, &v, &style);
    if (v == sSPLFLAG) {
      flag = ctx->doc->valueTop + 1;
      break;
    }
    ++ctx->doc->valueTop;
    int state = 0;
    ssCalcSetItem(ctx, &args[n], &state, &style);
    any = any || args[n].kind == CI_RANGE || args[n].kind == CI_KEL;
    ++n;
  }
  ctx->doc->valueTop = top;
  if (flag < 0 || n == 0) return false;
  std::reverse(args, args + n);
  if (!any) return false;
  int P = 1, R = 1, C = 1;
  for (int k = 0; k < n; ++k) {
    if (args[k].kind == CI_RANGE) {
      if (args[k].rng.sheet1 != args[k].rng.sheet2) return false;
      values[k] = ssGetRangeVals(ctx, &args[k].rng, SS_RANGE_AS_OPERAND);
      w.tempKel(values[k]);
    } else if (args[k].kind == CI_KEL) {
      values[k] = args[k].kel;
    } else {
      continue;
    }
    int p, r, c;
    getArrayDimensions(ctx, values[k], &p, &r, &c);
    P = std::max(P, p), R = std::max(R, r), C = std::max(C, c);
  }
  for (int k = 0; k < n; ++k)
    if (values[k]) {
      values[k] = ssExpandArray(ctx, KvCopyData(values[k]), P, R, C);
      if (!values[k]) return false;
      w.tempKel(values[k]);
    }
  ctx->doc->valueTop = int16_t(flag - 1);
  const bool text = BltClass(func) == BCLASS_STRING, test = BltIsValueTest(func), cellTest = BltIsCellTest(func);
  KelData out = ssMakeKelArray(ctx, P, R, C);
  w.tempKel(out);
  for (int p = 0; p < P; ++p)
    for (int r = 0; r < R; ++r)
      for (int c = 0; c < C; ++c) {
        CalcDoPush(ctx, sSPLFLAG, 0, 0);
        for (int k = 0; k < n; ++k) {
          if (!values[k]) {
            if (args[k].kind == CI_RANGE) ssCalcPushRange(ctx, &args[k].rng);
            else if (args[k].kind == CI_NUMBER || args[k].kind == CI_STRING || args[k].kind == CI_ADDRESS)
              ssCalcPushItem(ctx, &args[k]);
            else pushNumber(ctx, args[k].value);
            continue;
          }
          if (cellTest && args[k].kind == CI_RANGE) {
            // The cell itself, a single row or column spread as its values are.
            const Rng& g = args[k].rng;
            const int rows = g.row2 - g.row1 + 1, cols = g.col2 - g.col1 + 1;
            const int rr = rows == 1 ? 0 : r, cc = cols == 1 ? 0 : c;
            if (p > 0 || rr >= rows || cc >= cols) {
              pushNumber(ctx, sSPLNA);
              continue;
            }
            CalcItem cell{};
            cell.kind = CI_ADDRESS;
            cell.addr = Coord{g.row1 + rr, int16_t(g.col1 + cc), g.sheet1};
            ssCalcPushItem(ctx, &cell);
            continue;
          }
          const KelData e = getDataFromArray(ctx, values[k], p, r, c);
          const double v = KvIsNumber(e) ? KvFloatFromDataPtr(e)
                           : KvSSIsNa(e)   ? sSPLNA
                           : KvIsBinary(e) ? sSPLERROR
                                           : sSPLNOTHING;
          if (KvIsString(e) || (text && (v == sSPLNOTHING || v == sSPLEMPTY))) {
            // A blank is the empty text to a text function, an empty cell to a test of
            // the kind of a value, the number 0 to the others.
            const uint32_t id = mkshared(ctx, KvIsString(e) ? KvStrPtrFromDataPtr(e) : "");
            if (!id) {
              pushNumber(ctx, sSPLERROR);
              continue;
            }
            strcopy(ctx, id);
            w.tempString(id);
            pushString(ctx, id);
          } else if (v == sSPLNOTHING || v == sSPLEMPTY) {
            pushNumber(ctx, test ? sSPLEMPTY : 0);
          } else {
            pushNumber(ctx, v);
          }
        }
        int32_t strResult = 0;
        uintptr_t style = 0;
        KelData array = KV_NULL;
        Rng* ref = nullptr;
        const double v = CallBuiltin(ctx, &strResult, func, handler, tokenInfo, &style, &array, &ref, &w.implied);
        if (style) w.tempKel(style);
        if (ref) TaskFree(ctx->task, ref);
        if (array) KvTaskFreeData(ctx->task, array);
        KelData row = KvArrayElement(KvArrayElement(out, p), r);
        if (strResult) {
          const char* t = StrText(ctx, uint32_t(v));
          KvWriteArray(row, c, KvMakeStrData(int(std::strlen(t ? t : "")), t ? t : ""));
          strfree(ctx, uint32_t(v));
        } else {
          KvWriteArray(row, c, KvMakeFloatData(array || ref ? sSPLERROR : v));
        }
      }
  pushKel(ctx, out);
  return true;
}

void callFunction(Walk& w, const unsigned char* tok, const unsigned char* next, const unsigned char* end) {
  SSX* ctx = w.ctx;
  if (w.nRef > 0) --w.nRef;
  if (w.nCall <= 0) {
    SSFault(ctx, __FILE__, __LINE__);
    return w.end(sSPLERROR);
  }
  const uint8_t level = w.callLevels[--w.nCall];
  if (level & CALL_ARRAY_ARGS) {
    ctx->eval.arrayMode = 0;
    ctx->eval.arrayRange = w.plainRange;
  }
  if (level & CALL_SKIPPED) return;
  int func = TokWord(tok, 2);
  if (func < 0 || func >= SS_BUILTINS) {
    SSFault(ctx, __FILE__, __LINE__);
    return w.end(sSPLERROR);
  }
  if (func == BLT_IF && w.nIf > 0) --w.nIf;
  const int cls = BltClass(func);
  uintptr_t tokenInfo[2] = {uintptr_t(uint16_t(TokWord(tok, 4))), uintptr_t(uint16_t(TokWord(tok, 5)))};
  if (cls == BCLASS_MACRO) func = BLT_MACRO;
  else if (cls == BCLASS_RCALC) func = BLT_RCALC;
  BltHandler handler = Zbuiltins[func].handler;
  if (ctx->eval.arrayMode && BltLiftsElements(func) && liftOverElements(w, func, handler, tokenInfo)) return;
  int32_t strResult = 0;
  uintptr_t style = 0;
  KelData array = KV_NULL;
  Rng* ref = nullptr;
  double v = CallBuiltin(ctx, &strResult, func, handler, tokenInfo, &style, &array, &ref, &w.implied);
  if (style) w.tempKel(style);
  if (array) {
    w.tempKel(array);
    pushKel(ctx, array, style);
  } else if (ref) {
    Rng r = *ref;
    TaskFree(ctx->task, ref);
    ssVfySwapRange(&r);
    rangeOperand(w, r, w.passesRefs(), keepsOneCellRange(w, r, next, end));
  } else if (strResult) {
    uint32_t id = uint32_t(v);
    w.tempString(id);
    pushString(ctx, id, style);
  } else {
    CalcDoPush(ctx, v, 1, style);
  }
}

int walkTokens(Walk& w, const unsigned char* t, const unsigned char* end) {
  SSX* ctx = w.ctx;
  while (t + 4 <= end && !w.ended && !w.bail) {
    const int kind = TokWord(t, 0);
    if (kind == ZTK_PART || kind == ZTK_END) break;
    if (kind < 0 || kind >= ZTK_KINDS || t + ZtkSizes[kind] > end) {
      SSFault(ctx, __FILE__, __LINE__);
      w.end(sSPLERROR);
      break;
    }
    const unsigned char* tok = t;
    t += ZtkSizes[kind];
    if (w.skipping() && kind != ZTK_FUNC && kind != ZTK_ARGS && kind != ZTK_SEP && kind != ZTK_IFARGS &&
        kind != ZTK_REFARGS)
      continue;
    switch (kind) {
      case ZTK_PLUS: case ZTK_MINUS: case ZTK_TIMES: case ZTK_DIVIDE: case ZTK_EQ: case ZTK_GT:
      case ZTK_GE: case ZTK_LT: case ZTK_LE: case ZTK_NE: case ZTK_AND: case ZTK_OR: case ZTK_POWER:
      case ZTK_XOR:
        binaryOp(w, kind);
        break;
      case ZTK_CONCAT: concatOp(w); break;
      case ZTK_NEGATE: case ZTK_NOT: unaryOp(w, kind); break;
      case ZTK_NUMBER: {
        double v;
        std::memcpy(&v, tok + 8, sizeof v);
        pushNumber(ctx, v);
        break;
      }
      case ZTK_TEXT: pushString(ctx, TokLong(tok, 4)); break;
      case ZTK_NULLARG: pushNumber(ctx, sSPLNOTHING); break;
      case ZTK_ARRAY: {
        KelData copy = KvCopyData(ssArrayConst(ctx, TokLong(tok, 4)));
        w.tempKel(copy);
        pushKel(ctx, copy);
        break;
      }
      case ZTK_CELL: {
        Coord c;
        CoordFromRef(ctx, &c, tok, &w.at);
        const int byRef = TokWord(tok, 8) || w.passesRefs();
        if (ctx->eval.arrayMode && inRange(ctx->eval.arrayRange, c)) {
          w.help(2);
          pushNumber(ctx, sSPLCIRCREF);
          break;
        }
        pushCellOperand(w, c, byRef);
        break;
      }
      case ZTK_RANGE: {
        Rng r;
        RngFromRef(ctx, &r, tok, &w.at);
        ssVfySwapRange(&r);
        rangeOperand(w, r, w.passesRefs(), keepsOneCellRange(w, r, t, end));
        break;
      }
      case ZTK_NAME: nameOperand(w, tok, t, end); break;
      case ZTK_BADCELL: case ZTK_BADRANGE:
        pushNumber(ctx, sSPLERROR);
        w.help(16);
        break;
      case ZTK_REF:
        pushNumber(ctx, sSPLREFERR);
        w.help(16);
        break;
      case ZTK_ARGS: case ZTK_IFARGS: case ZTK_REFARGS: openList(w, kind, tok); break;
      case ZTK_SEP: separator(w); break;
      case ZTK_FUNC: callFunction(w, tok, t, end); break;
      default: break;   // parentheses, spaces, comments, literal texts
    }
  }
  return w.bail;
}

int walkFormula(Walk& w, uint32_t formId) {
  const unsigned char* end;
  const unsigned char* t = formulaTokens(w.ctx, formId, &end);
  if (!t) {
    SSFault(w.ctx, __FILE__, __LINE__);
    w.end(sSPLERROR);
    return 0;
  }
  return walkTokens(w, t, end);
}

struct Interpreted {
  int state;
  double value;
  bool text;
  KelData array;
};

// The final value of a computation as a cell state (rule 10). A value a rule ended the
// computation with is a status: only a value popped from the stack brackets an item.
Interpreted interpret(Walk& w, double v, bool popped) {
  SSX* ctx = w.ctx;
  Interpreted out{getCellStateFromErrorVal(ctx, v), v, false, KV_NULL};
  uintptr_t s = 0;
  if (!popped) {
    if (out.state == SS_KIND_FORM_NUM && std::fabs(v) > -sSPLBOUND) out.state = SS_STATE_NUM;
  } else if (v == sSPLTEXT) {
    double id;
    doCalcPop(ctx, &id, &s);
    double open;
    doCalcPop(ctx, &open, &s);
    strcopy(ctx, uint32_t(id));
    out = {SS_KIND_FORM_TEXT, id, true, KV_NULL};
  } else if (v == sSPLRANGE) {
    ++ctx->doc->valueTop;   // give the closing bracket back: the item is popped whole
    CalcItem it;
    int st;
    ssCalcSetItem(ctx, &it, &st, &s);
    if (!reduceRange(w, &it, 0) && w.bail) return out;   // nothing is stored
    if (it.kind == CI_ERROR) {
      ctx->calcErr.kind = 6;
      out = {SS_STATE_ERROR, sSPLERROR, false, KV_NULL};
    } else if (it.kind == CI_KEL) {
      out = {SS_KIND_FORM_NUM, 0, false, it.kel};
    } else if (it.kind == CI_STRING) {
      strcopy(ctx, it.str);
      out = {SS_KIND_FORM_TEXT, double(it.str), true, KV_NULL};
    } else if (it.kind == CI_NUMBER) {
      out = {it.value < sSPLBOUND ? getCellStateFromErrorVal(ctx, it.value) : SS_KIND_FORM_NUM, it.value, false,
             KV_NULL};
    } else if (it.kind == CI_BLANK) {
      out = {SS_KIND_FORM_NUM, 0, false, KV_NULL};
    } else {
      out = {it.kind == CI_NA ? SS_STATE_NA : it.kind == CI_CIRC ? SS_STATE_CIRCULAR : SS_STATE_ERROR,
             it.value, false, KV_NULL};
    }
  } else if (v == sSPLKEL) {
    double h;
    doCalcPop(ctx, &h, &s);
    double open;
    doCalcPop(ctx, &open, &s);
    KelData k;
    std::memcpy(&k, &h, sizeof k);
    out = {SS_KIND_FORM_NUM, 0, false, k};
  } else if (v == sSPLNOTHING) {
    out = {SS_KIND_FORM_NUM, v, false, KV_NULL};
  } else if (out.state == SS_KIND_FORM_NUM && std::fabs(v) > -sSPLBOUND) {
    ctx->calcErr.kind = 1;
    out.state = SS_STATE_NUM;
  }
  return out;
}

void storeResult(Walk& w, Interpreted res, int oldKind, double oldValue, uintptr_t style) {
  SSX* ctx = w.ctx;
  CellObj* c = CellPtr(ctx, w.cell);
  if (!c) return;
  if (oldKind == SS_KIND_FORM_TEXT) {
    strfree(ctx, uint32_t(c->value));
    c->kind = SS_KIND_FORM_NUM;
    c->value = 0;
  }
  if (ctx->eval.arrayMode && !res.array) {
    KelData one = ssMakeKelArray(ctx, 1, 1, 1);
    KelData plane = KvArrayElement(one, 0);
    KelData r0 = KvArrayElement(plane, 0);
    if (res.text) {
      const char* t = StrText(ctx, uint32_t(res.value));
      r0 = KvAddStrToArray(r0, 0, t ? t : "");
      strfree(ctx, uint32_t(res.value));
      res.text = false;
      res.state = SS_KIND_FORM_NUM;
    } else {
      r0 = KvAddFloatToArray(r0, 0, res.value);
    }
    KvOverwriteArray(plane, 0, r0);
    w.tempKel(one);
    res.array = one;
  }
  c = CellPtr(ctx, w.cell);
  if (!res.array && (res.state == SS_KIND_FORM_NUM || res.state == SS_KIND_FORM_TEXT)) c->value = res.value;
  SetType(ctx, w.cell, res.state, 1);
  ++ctx->eval.computed;
  c = CellPtr(ctx, w.cell);
  bool changed = res.text || c->value != oldValue;
  bool redraw = false;
  if (res.array) {
    ssPutArrayIntoGrid(ctx, res.array, style, w.cell, &w.at, w.implied, 0, changed);
    redraw = true;
  }
  ssMakeCellObs(ctx, w.cell, 0);
  c = CellPtr(ctx, w.cell);
  c->clearFlag(CELL_F_NEW);
  // On command the cell was shown as obsolete (obsolete values are never shown), so it
  // is redrawn even when its value stayed.
  if (c->kind != oldKind || c->value != oldValue || (c->flags2 & CELL_F2_WAIT_CALC) || ctx->doc->calcMode != 1)
    redraw = true;
  if (ssSetCalcNumStyle(ctx, w.cell, w.implied, 0)) redraw = true;
  if (redraw && ctx->eval.whatIfDepth <= 0) {
    SetChanged(ctx, w.cell, -1);
    ctx->eval.repaint = 1;
  }
}

void installOnce() {
  static const bool installed = [] {
    InstallBuiltins();
    if (!SSCalcStylePrecs[1]) ssInitCalcStylePrecs();
    return true;
  }();
  (void)installed;
}

}  // namespace

// ---- conversions ---------------------------------------------------------------------

int ssCalcStrToNum(SSX* ctx, const char* text, double* value) {
  if (!(ctx->doc->calcFlags[1] & CALC2_TYPE_CONV) || !text) return 0;
  int p, q;
  return SSParseNum(ctx, 0, text, &p, &q, value) ? 1 : 0;
}

int ssGetCalcNum(SSX* ctx, uint32_t strId, double* value) {
  const char* t = StrText(ctx, strId);
  if (!t || !(ctx->doc->calcFlags[1] & CALC2_TYPE_CONV)) return 0;
  if (ssCalcStrToNum(ctx, t, value)) return 1;
  int style;
  if (GetValidDate(ctx, t, value, &style)) return 1;
  return GetValidTime(ctx, t, value, &style) ? 1 : 0;
}

int ssCalcGetStr(SSX* ctx, double value, char* buffer) {
  if (!(ctx->doc->calcFlags[1] & CALC2_TYPE_CONV)) return 0;
  FmtNumber(ssNumFmtSymbols(ctx->symbols), value, 2, 15, buffer, FORM_TEXT_MAX, 0);   // General, 15
  return 1;
}

void ssAddDexToCalcList(SSX* ctx, int position) {
  auto& e = ctx->eval;
  if (!e.ifPositions) e.ifPositions = xMakeArray(ctx, 4, 0, 16, 16, 1, 0);
  if (e.ifPositions) zAppendId(ctx, e.ifPositions, uint32_t(position));
}

void ssPopIfPositions(SSX* ctx) {
  uint32_t list = ctx->eval.ifPositions;
  for (int n = zSizeArray(ctx, list); n > 0; --n) {
    int32_t v = int32_t(zReadArray(ctx, list, nullptr, n - 1, nullptr));
    RmvElement(ctx, list, n - 1);
    if (v == -1) break;
  }
}

void ssCalcGetIfCondition(SSX* ctx, CalcItem* out) {
  int state = 0;
  uintptr_t style = 0;
  double top;
  doCalcPop(ctx, &top, &style);
  ++ctx->doc->valueTop;
  if (top == sSPLRANGE) {
    // The payload stays on the stack; only the closing bracket is taken.
    --ctx->doc->valueTop;
    *out = CalcItem{};
    out->kind = CI_ERROR;
    out->value = sSPLERROR;
    return;
  }
  ssCalcSetItem(ctx, out, &state, &style);
  switch (out->kind) {
    case CI_BLANK: out->kind = CI_NUMBER; out->value = 0; break;
    case CI_STRING: {
      double v;
      if (ssCalcStrToNum(ctx, StrText(ctx, out->str), &v)) {
        out->kind = CI_NUMBER;
        out->value = v;
      } else {
        out->kind = CI_ERROR;
      }
      break;
    }
    case CI_KEL: {
      KelData k = out->kel;
      double v;
      if (KvIsNumber(k)) {
        out->kind = CI_NUMBER;
        out->value = KvFloatFromDataPtr(k);
      } else if (KvIsString(k) && ssCalcStrToNum(ctx, KvStrPtrFromDataPtr(k), &v)) {
        out->kind = CI_NUMBER;
        out->value = v;
      } else if (!KvIsArray(k)) {
        out->kind = CI_ERROR;
      }
      break;
    }
    case CI_NUMBER: case CI_NA: break;
    default: out->kind = CI_ERROR; break;
  }
}

int ssSetCalcNumStyle(SSX* ctx, uint32_t cellId, int numStyle, int precision) {
  CellObj* c = CellPtr(ctx, cellId);
  if (!c || numStyle == 0 || SS_CELL_HAS_LOCAL_STYLE(ctx, c)) return 0;
  AttrSet set{};
  set.given = ASET_STYLE;
  set.style.code = uint8_t(numStyle);
  set.style.prec = uint8_t(precision ? precision : numStyle == 8 ? 4 : numStyle == 10 ? 0 : 15);
  uint16_t before = c->attr;
  ssSetCellAllAttrs(ctx, c, &set);
  c = CellPtr(ctx, cellId);
  return c && c->attr != before ? 1 : 0;
}

void fixCellFormulaStyles() {}

int ssCalcIsInterruptable(SSX*) { return 0; }

int forceCalc(SSX* ctx, uint32_t cellId) {
  const CellObj* c = CellPtr(ctx, cellId);
  if (!c || c->kind >= SS_KIND_NUMBER || (ctx->doc->calcFlags[0] & CALC1_MINIMAL)) return 0;
  const auto* f = static_cast<const FormObj*>(ObjPtr(ctx, c->content));
  return f && ObjType(ctx, c->content) == SS_TYPE_FORM && f->macro ? 1 : 0;
}

// ---- operands ------------------------------------------------------------------------

int ssCalcHandleCell(SSX* ctx, uint32_t formCell, const Coord* at, int byRef, CalcItem* out, int emptyAsMarker) {
  *out = CalcItem{};
  out->kind = CI_NUMBER;
  const Coord c = *at;
  auto address = [&]() {
    out->kind = CI_ADDRESS;
    out->addr = c;
    return 1;
  };
  auto status = [&](double v) {
    if (byRef) return address();
    out->kind = CI_NUMBER;
    out->value = v;
    return 1;
  };
  if (c.col < 0 || c.col > SS_LAST_COL || c.row < 0 || c.row > SS_LAST_ROW || c.sheet < 0 ||
      c.sheet > SS_LAST_SHEET) {
    SSFault(ctx, __FILE__, __LINE__);
    HelpInfo(ctx, ctx->evalCell, 3, c.col, c.row, c.sheet);
    out->value = sSPLERROR;
    return 1;
  }
  if (ctx->eval.arrayMode && inRange(ctx->eval.arrayRange, c)) {
    HelpInfo(ctx, ctx->evalCell, 2, c.col, c.row, c.sheet);
    out->value = sSPLCIRCREF;
    return 1;
  }
  bool computed = false;
  for (int pass = 0; pass < 3; ++pass) {
    uint32_t id = GetCell(ctx, c.col, c.row, c.sheet);
    const CellObj* cell = CellPtr(ctx, id);
    if (!cell) {
      if (byRef) return address();
      out->value = emptyAsMarker ? sSPLEMPTY : 0.0;
      return 1;
    }
    const int kind = cell->kind;
    const bool formula = kind < SS_KIND_NUMBER;
    if (formula && cell->hasFlag(CELL_F_OBS) && !computed && kind != SS_KIND_MOVE_MARK) {
      computed = true;
      if (isNatural(ctx)) {
        int r = ComputeCell(ctx, id, c.col, c.row, c.sheet);
        if (r == 2 || r == 3) return r;
        cell = CellPtr(ctx, id);
        if (ctx->eval.circFound && cell && cell->kind == SS_STATE_CIRCULAR) {
          HelpInfo(ctx, ctx->evalCell, 2, c.col, c.row, c.sheet);
          if (formCell == ctx->eval.circCell) ctx->eval.circFound = 0;
          out->value = sSPLCIRCREF;
          return 1;
        }
        continue;
      }
    }
    switch (kind) {
      case SS_KIND_FORM_NUM:
        if (byRef) return address();
        out->value = cell->value;
        return 1;
      case SS_KIND_FORM_TEXT:
        if (byRef) return address();
        out->kind = CI_STRING;
        out->str = uint32_t(cell->value);
        return 1;
      case SS_STATE_NA:
        HelpInfo(ctx, ctx->evalCell, 4, c.col, c.row, c.sheet);
        return status(sSPLNA);
      case SS_STATE_CIRCULAR:
        HelpInfo(ctx, ctx->evalCell, 4, c.col, c.row, c.sheet);
        return status(sSPLERROR);
      case SS_KIND_NUMBER:
      case SS_KIND_NA:
      case SS_KIND_ERROR:
        if (cell->arrayNum && cell->hasFlag(CELL_F_ARRAY_OUT) && !computed) {
          computed = true;
          if (int r = ReCalcArrayFormula(ctx, cell->arrayNum); r == 2 || r == 3) return r;
          continue;
        }
        if (byRef) return address();
        out->value = kind == SS_KIND_NA ? sSPLNA : kind == SS_KIND_ERROR ? sSPLERROR : cell->value;
        if (kind == SS_KIND_NA) out->kind = CI_NA;
        return 1;
      case SS_KIND_TEXT:
      case SS_KIND_FILE_TEXT:
      case SS_KIND_FILE_TEXT2:
        if (byRef) return address();
        out->kind = CI_STRING;
        out->str = cell->content;
        return 1;
      case SS_KIND_BLANK:
        if (byRef) return address();
        out->value = emptyAsMarker ? sSPLEMPTY : 0.0;
        return 1;
      default:
        if (kind >= SS_STATE_ERROR && kind <= SS_KIND_FORM_LAST) {
          HelpInfo(ctx, ctx->evalCell, 4, c.col, c.row, c.sheet);
          return status(sSPLPEND);
        }
        // A cell under move or of an unexpected kind.
        SSFault(ctx, __FILE__, __LINE__);
        if (byRef) return address();
        out->value = cell->value;
        return 1;
    }
  }
  return 1;
}

int ssRecalcSubFormula(SSX* ctx, uint32_t formId, uint32_t cellId, const Coord* at, int byRef, CalcItem* out,
                       int emptyAsMarker) {
  CellObj* c = CellPtr(ctx, cellId);
  if (!c) return ssCalcHandleCell(ctx, cellId, at, byRef, out, emptyAsMarker);
  // Evaluate the expression as the cell's own formula, then give the cell back.
  const CellObj saved = *c;
  ++ctx->cellEpoch;
  c->content = formId;
  c->kind = SS_KIND_FORM_NUM;
  c->clearFlag(CELL_F_IN_PROGRESS);
  c->setFlag(CELL_F_OBS);
  const int32_t obsCount = ctx->obsCount;
  const uint16_t depth = uint16_t(ctx->doc->calcDepth);
  *out = CalcItem{};
  out->kind = CI_NUMBER;
  int r = ComputeCell(ctx, cellId, at->col, at->row, at->sheet);
  ctx->doc->calcDepth = int16_t(depth);
  c = CellPtr(ctx, cellId);
  if (r == 1 && c) {
    if (c->kind == SS_KIND_FORM_TEXT) {
      // The result's reference passes to the caller.
      out->kind = CI_STRING;
      out->str = uint32_t(c->value);
    } else if (c->kind == SS_KIND_FORM_NUM) {
      out->value = c->value;
    } else if (c->kind == SS_STATE_NA) {
      out->kind = CI_NA;
      out->value = sSPLNA;
    } else if (c->kind == SS_STATE_CIRCULAR) {
      out->value = sSPLCIRCREF;
    } else {
      out->value = sSPLPEND;
    }
  }
  if (c) *c = saved;
  ++ctx->cellEpoch;
  ctx->obsCount = obsCount;
  return r;
}

int ssGetCellValue(SSX* ctx, uint32_t formCell, int col, int row, int sheet, CellValue* out, int calculate) {
  *out = CellValue{};
  uint32_t id = GetCell(ctx, col, row, sheet);
  const CellObj* c = CellPtr(ctx, id);
  out->cell = id;
  if (!c) {
    out->flags = CV_BLANK;
    return ARG_NUMBER;
  }
  if (c->hasFlag(CELL_F_OBS) && (ctx->doc->calcMode == 1 || calculate)) {
    double v = 0;
    Coord at{row, int16_t(col), int16_t(sheet)};
    int s = ssArgCalcCell(ctx, id, &at, formCell, &v, nullptr);
    if (s <= ARG_DB_LAST) {
      out->flags = CV_ERROR;
      out->error = s;
      return s;
    }
    c = CellPtr(ctx, id);
  }
  switch (c->kind) {
    case SS_KIND_FORM_NUM:
    case SS_KIND_NUMBER:
      out->value = c->value;
      out->flags = CV_NUMBER;
      return ARG_NUMBER;
    case SS_KIND_FORM_TEXT:
    case SS_KIND_TEXT:
      out->str = c->kind == SS_KIND_TEXT ? c->content : uint32_t(c->value);
      out->text = StrText(ctx, out->str);
      out->flags = CV_TEXT;
      return ARG_NUMBER;
    case SS_KIND_BLANK: out->flags = CV_BLANK; return ARG_NUMBER;
    case SS_STATE_NA:
    case SS_KIND_NA:
      out->flags = CV_ERROR;
      out->error = ARG_NA;
      return ARG_NA;
    default:
      out->flags = CV_ERROR;
      out->error = ARG_ERROR;
      return ARG_ERROR;
  }
}

// ---- computing a cell --------------------------------------------------------------------

int ComputeCell(SSX* ctx, uint32_t cellId, int col, int row, int sheet) {
  installOnce();
  SSDoc* d = ctx->doc;
  auto& ev = ctx->eval;
  // 1. What the computation changes in the context.
  const uint32_t savedCell = ctx->evalCell;
  const Coord savedCoord = ctx->evalCoord;
  const int32_t savedMode = ev.arrayMode;
  const Rng savedRange = ev.arrayRange;
  const uint32_t savedIfs = ev.ifPositions;
  ev.ifPositions = 0;
  const Coord at{row, int16_t(col), int16_t(sheet)};
  ctx->evalCell = cellId;
  ctx->evalCoord = at;

  CellObj* c = CellPtr(ctx, cellId);
  int result = 1;
  if (!c) {
    result = 1;
  } else if (c->kind >= SS_KIND_NUMBER) {
    // 2. Constants; an array formula's output cell recomputes its formula.
    if (c->arrayNum && c->hasFlag(CELL_F_ARRAY_OUT)) result = ReCalcArrayFormula(ctx, c->arrayNum);
  } else if (!(forceCalc(ctx, cellId) || !isNatural(ctx) || c->hasFlag(CELL_F_OBS) || sheet == SS_CHART_SHEET)) {
    result = 1;   // 3. nothing to compute
  } else {
    // A computation the obsolete bit did not ask for may change what a range holds.
    if (!c->hasFlag(CELL_F_OBS)) ++ctx->cellEpoch;
    // 4. Array mode.
    Rng range;
    if (c->arrayNum && ssArrayFormulaRange(ctx, c->arrayNum, &range)) {
      ev.arrayRange = range;
      ev.arrayMode = 1;
    } else {
      ev.arrayMode = 0;
    }
    // 5. Depth.
    if (++d->calcDepth >= SSCalcDepth) {
      HelpInfo(ctx, cellId, 38, col, row, sheet);
      result = 2;
    } else {
      // 6. Calculation cell, stack top and the jump buffer.
      ev.calcCoord = at;
      ev.calcCellId = cellId;
      const int16_t savedTop = d->valueTop;
      jmp_buf savedJmp;
      std::memcpy(savedJmp, ctx->evalJmp, sizeof savedJmp);
      Walk* w = walkCache.take();
      const int oldKind = c->kind;
      const double oldValue = c->value;
      const uint32_t formId = c->content;
      volatile bool trapped = false;
      if (!w) {
        result = 1;
      } else {
        w->ctx = ctx;
        w->cell = cellId;
        w->at = at;
        double value = sSPLERROR;
        uintptr_t style = 0;
        volatile bool popped = false;
        if (setjmp(ctx->evalJmp)) {
          trapped = true;
        }
        if (trapped) {
          ctx->calcErr.kind = 1;
          value = sSPLARITH;
          style = 0;
        } else if (c->hasFlag(CELL_F_IN_PROGRESS) && isNatural(ctx)) {
          // 7. The cell is on a circle.
          ev.circFound = 1;
          ev.circCell = cellId;
          HelpInfo(ctx, cellId, 2, col, row, sheet);
          value = sSPLCIRC;
        } else {
          // 8. Walk the formula.
          c->setFlag(CELL_F_IN_PROGRESS);
          int bail = walkFormula(*w, formId);
          // A built-in's argument reached the recursion limit: nothing is stored.
          if (!bail && ev.depthHit) bail = 2;
          if (bail) result = bail;
          else if (w->ended) value = w->endValue;
          else {
            CalcPop(ctx, &value, &style);   // 9.
            popped = true;
          }
        }
        if (result == 1) {
          if (!trapped && !w->ended && !w->bail && d->valueTop < savedTop) value = sSPLERROR;
          // 10. and 11.
          Interpreted res = interpret(*w, value, popped);
          if (w->bail) {
            result = w->bail;
          } else {
            if (res.array) w->tempKel(res.array);
            storeResult(*w, res, oldKind, oldValue, style);
          }
        }
        std::memcpy(ctx->evalJmp, savedJmp, sizeof savedJmp);   // 12.
        if (result == 1 && ssCalcIsInterruptable(ctx)) result = 3;
        // 14.
        if (CellObj* cc = CellPtr(ctx, cellId)) cc->clearFlag(CELL_F_IN_PROGRESS);
        d->valueTop = savedTop;
        --d->calcDepth;
        w->release();
        walkCache.give(w);
      }
    }
    if (ev.arrayMode) ev.arrayRange = savedRange;
  }
  // 15.
  if (CellObj* cc = CellPtr(ctx, cellId)) cc->flags2 = uint8_t(cc->flags2 & ~CELL_F2_WAIT_CALC);
  if (ev.ifPositions) KillArray(ctx, ev.ifPositions);
  ev.ifPositions = savedIfs;
  ev.arrayMode = savedMode;
  ev.arrayRange = savedRange;
  ctx->evalCell = savedCell;
  ctx->evalCoord = savedCoord;
  return result;
}
