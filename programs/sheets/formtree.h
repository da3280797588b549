// The formula tree builder that the import and export programs share: a
// shift-reduce builder over a fixed pool of nodes, driven by an operator precedence
// table, that turns the tokens of a formula text into an expression tree. Each
// program brings its own token reader. Running out of the pool or the stack stops
// the program (messages 27873 to 27875) instead of writing past them.
#pragma once

#include <cstdint>

// Token kinds: 0 operand, 1 ",", 2 "(", 3 ")", 4 "+", 5 "-", 6 "*", 7 "/", 8 "^",
// 9 ">", 10 "<", 11 "&", 12 "=", 13 "<>", 14 "<=", 15 ">="; nodes of kind 99 are
// function calls (an operand that was followed by "("). The export program's reader
// also gives 16 "#NOT#", 17 "#AND#", 18 "#OR#" and 19 "#XOR#".
enum : int16_t {
  TK_OPERAND = 0, TK_COMMA = 1, TK_OPEN = 2, TK_CLOSE = 3, TK_PLUS = 4, TK_MINUS = 5,
  TK_FIRST_OPERATOR = 4, TK_LAST_OPERATOR = 15, TK_NOT = 16, TK_AND = 17, TK_OR = 18, TK_XOR = 19,
  TK_CALL = 99,
};

struct FToken {
  int16_t kind = 0;
  const char* text = "";
};

struct FNode {
  const char* text;
  uint16_t left, right;   // pool indexes, 0 = none
  uint16_t walk;
  uint16_t complete;
  int16_t kind;
  uint16_t unary;
};

constexpr int FTREE_NODES = 1000;  // index 0 stands for "no node"
constexpr int FTREE_STACK = 1000;

struct FormulaPool {
  FNode heap[FTREE_NODES];
  uint16_t heapP = 1;
  uint16_t Stack[FTREE_STACK];
  int SP = 0;
  bool Stackempty = true;
};
extern FormulaPool ftree;

// Hands out the tokens of one formula in order; false after the last.
struct FTokenReader {
  virtual bool next(FToken* token) = 0;
  virtual ~FTokenReader() = default;
};

// Empties the pool and the stack for a new formula.
void FtreeReset();
// A fresh node from the pool (27875 when the pool is used up).
uint16_t GetNode(int16_t kind, const char* text);
FNode& getnodeP(uint16_t index);
void pushtok(uint16_t node);
uint16_t poptok();
uint16_t getTOS();
// Length of a number at p: digits, "." and digits, an exponent, a final "%".
int getnumchars(const char* p);
// Builds the tree of the reader's tokens; the root's index, 0 for no tokens.
uint16_t Buildtree(FTokenReader& reader);
// Whether the operator on the stack is reduced before the look-ahead operator.
bool PrecReduce(int16_t onStack, int16_t next);
