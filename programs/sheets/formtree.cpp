// The shift-reduce formula tree builder. The precedence table is the one both
// programs' formula writers were written against; its rows for "<" and ">=" differ
// from the other comparisons in the "<" and "&" columns, as the files they read
// expect.
#include "formtree.h"

#include <cctype>

#include "imputil.h"

FormulaPool ftree;

namespace {

// Rows: operator on the stack, columns: look-ahead operator, both kind - 4.
// 10 shifts, 9 and 12 reduce.
constexpr int S = 10, R = 9;
constexpr int prectab[12][12] = {
    // +  -  *  /  ^  >  <  &  =  <> <= >=
    {R, R, S, S, S, R, R, R, R, R, R, R},  // +
    {R, R, S, S, S, R, R, R, R, R, R, R},  // -
    {R, R, R, R, S, R, R, R, R, R, R, R},  // *
    {R, R, R, R, S, R, R, R, R, R, R, R},  // /
    {R, R, R, R, R, R, R, R, R, R, R, R},  // ^
    {S, S, S, S, S, R, R, S, R, R, R, R},  // >
    {S, S, S, S, S, R, S, R, R, R, R, R},  // <
    {R, R, S, S, S, R, R, R, R, R, R, R},  // &
    {S, S, S, S, S, R, R, S, R, R, R, R},  // =
    {S, S, S, S, S, R, R, S, R, R, R, R},  // <>
    {S, S, S, S, S, R, R, S, R, R, R, R},  // <=
    {S, S, S, S, S, R, S, R, R, R, R, R},  // >=
};

// The logical operators come only from the export program's reader: they bind
// looser than arithmetic and comparisons, "#NOT#" tighter than the other three,
// which group from the left among themselves.
bool isLogical(int16_t kind) { return kind >= TK_NOT && kind <= TK_XOR; }

bool isOperator(int16_t kind) { return kind >= TK_FIRST_OPERATOR && kind <= TK_XOR; }

}  // namespace

bool PrecReduce(int16_t onStack, int16_t next) {
  if (!isOperator(onStack) || !isOperator(next)) return true;
  if (onStack == TK_NOT) return isLogical(next);
  if (isLogical(onStack)) return isLogical(next) && next != TK_NOT;
  if (isLogical(next)) return true;
  return prectab[onStack - 4][next - 4] != S;
}

void FtreeReset() {
  // Index 0 is "no node": an empty argument, as in INDEX(,), reads as an empty
  // operand with nothing under it, so no caller follows a null text.
  ftree.heap[0] = FNode{"", 0, 0, 0, 0, TK_OPERAND, 0};
  ftree.heapP = 1;
  ftree.SP = 0;
  ftree.Stackempty = true;
}

uint16_t GetNode(int16_t kind, const char* text) {
  if (ftree.heapP >= FTREE_NODES) SheetsStop(27875, nullptr);
  const uint16_t i = ftree.heapP++;
  ftree.heap[i] = FNode{text, 0, 0, 0, 0, kind, 0};
  return i;
}

FNode& getnodeP(uint16_t index) { return ftree.heap[index]; }

void pushtok(uint16_t node) {
  if (ftree.SP >= FTREE_STACK) SheetsStop(27873, nullptr);
  ftree.Stack[ftree.SP++] = node;
  ftree.Stackempty = false;
}

uint16_t poptok() {
  if (ftree.SP <= 0) SheetsStop(27874, nullptr);
  const uint16_t n = ftree.Stack[--ftree.SP];
  ftree.Stackempty = ftree.SP == 0;
  return n;
}

// Length of a number at p: digits, "." and digits, an exponent, a final "%".
int getnumchars(const char* p) {
  int n = 0;
  while (std::isdigit((unsigned char)p[n])) ++n;
  if (p[n] == '.') {
    ++n;
    while (std::isdigit((unsigned char)p[n])) ++n;
  }
  if ((p[n] == 'e' || p[n] == 'E') &&
      (std::isdigit((unsigned char)p[n + 1]) ||
       ((p[n + 1] == '+' || p[n + 1] == '-') && std::isdigit((unsigned char)p[n + 2])))) {
    n += 2;
    while (std::isdigit((unsigned char)p[n])) ++n;
  }
  if (p[n] == '%') ++n;
  return n;
}

uint16_t getTOS() { return ftree.SP > 0 ? ftree.Stack[ftree.SP - 1] : 0; }

uint16_t Buildtree(FTokenReader& reader) {
  FToken current, next;
  if (!reader.next(&current)) return 0;
  bool haveNext = reader.next(&next);
  int16_t previousKind = -1;
  for (;;) {
    // The last token looks ahead at its own kind.
    const int16_t L = haveNext ? next.kind : current.kind;
    const int16_t k = current.kind;
    const uint16_t N = GetNode(k, current.text);
    FNode* n = &getnodeP(N);
    const uint16_t Ti = getTOS();
    if (ftree.Stackempty) {
      if (isOperator(k)) n->unary = 1;
      pushtok(N);
    } else if (k == TK_OPERAND && (getnodeP(Ti).kind == TK_COMMA || getnodeP(Ti).kind == TK_OPEN)) {
      pushtok(N);
    } else if (k == TK_COMMA) {
      if (previousKind == TK_COMMA) pushtok(GetNode(TK_OPERAND, ""));
      pushtok(N);
    } else if (k == TK_OPEN) {
      if (getnodeP(Ti).kind == TK_OPERAND && !getnodeP(Ti).complete) getnodeP(Ti).kind = TK_CALL;
      pushtok(N);
    } else if (k == TK_OPERAND && isOperator(getnodeP(Ti).kind)) {
      if (L == TK_OPEN) {
        pushtok(N);
      } else {
        uint16_t cur = N;
        FNode& T = getnodeP(Ti);
        if (T.unary || L < 4 || PrecReduce(T.kind, L)) {
          T.right = cur;
          T.complete = 1;
          cur = poptok();
          while (!ftree.Stackempty && isOperator(getnodeP(getTOS()).kind) &&
                 (L < 4 || PrecReduce(getnodeP(getTOS()).kind, L))) {
            FNode& top = getnodeP(getTOS());
            top.right = cur;
            top.complete = 1;
            cur = poptok();
          }
        }
        pushtok(cur);
      }
    } else if (k == TK_CLOSE) {
      uint16_t cur = poptok();
      FNode* c = &getnodeP(cur);
      if (!(c->kind == TK_OPEN && !c->complete)) {
        for (;;) {
          const uint16_t pi = poptok();
          FNode& p = getnodeP(pi);
          if (p.kind == TK_COMMA) {
            p.right = cur;
            p.complete = 1;
            // The operand or complete subtree under the comma is its left side.
            const uint16_t below = getTOS();
            if (below && !(getnodeP(below).kind == TK_OPEN && !getnodeP(below).complete) &&
                getnodeP(below).kind != TK_COMMA)
              p.left = poptok();
            cur = pi;
          } else if (p.kind == TK_OPEN && !p.complete) {
            p.left = cur;
            cur = pi;
            break;
          } else {
            // Two operands side by side: the later one stays.
            continue;
          }
        }
      }
      getnodeP(cur).complete = 1;
      while (!ftree.Stackempty) {
        FNode& top = getnodeP(getTOS());
        if (!(top.kind == TK_CALL || (isOperator(top.kind) && (L < 4 || PrecReduce(top.kind, L))))) break;
        top.right = cur;
        top.complete = 1;
        cur = poptok();
      }
      pushtok(cur);
    } else if (isOperator(k)) {
      FNode& T = getnodeP(Ti);
      if (T.kind != TK_OPERAND && !T.complete) {
        n->unary = 1;
        pushtok(N);
      } else {
        n->left = poptok();
        pushtok(N);
      }
    } else {
      pushtok(N);
    }
    previousKind = k;
    if (!haveNext) break;
    current = next;
    haveNext = reader.next(&next);
  }
  // Whatever is left under the top (an unbalanced "(" or a dangling operator) is
  // not part of the result.
  return getTOS();
}
