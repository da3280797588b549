// The export program's formula token reader and tree operations. A formula is
// read whole into tokens before the tree is built, so that a text the builder
// cannot take (unbalanced parentheses, more tokens than the pools hold) is caught
// and becomes the writer's fallback instead of ending the run.
#include "exptree.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <deque>
#include <vector>

#include "sheetexp.h"

namespace expo {

// The token texts of the current formula, end to end and each with its NUL; outP is the first free
// byte. KvBuildTree sets outP back to 0, so the texts of one tree are overwritten by the next
// formula.
char outstr[OUTSTR_SIZE];
int outP = 0;
// Set when a formula cannot be read or a pool is full. AddNode can set it after the tree was
// built, so it has to be looked at after the rewrites as well.
bool formulaBroken = false;

namespace {

// An operator's kind is its place here counted from 1. "<" is found at 10 and ">" at 9; places 13
// to 15 are reached only through the two-character tests in Gettok, for "<>", "<=" and ">=".
const char oprtable[] = ",()+-*/^><&=<<>#";
const char* const AlogNames[4] = {"#NOT#", "#AND#", "#OR#", "#XOR#"};
const char operandStops[] = "\t,+-*/\\^><=#()&";

// Rewritten formula rests and node texts of the current formula.
std::deque<std::string> kept;

const char* keepRest(std::string text) {
  // A deque leaves its elements in place when it grows, so pointers handed out earlier stay good.
  // A vector would move the strings and break them. They last until KvBuildTree clears the list.
  kept.push_back(std::move(text));
  return kept.back().c_str();
}

// Stores the token text in the pool; false when it does not fit.
bool store(FToken* token, const char* text, size_t length) {
  // The one more byte is for the NUL. On failure neither outP nor the token is changed.
  if (outP + int(length) + 1 > OUTSTR_SIZE) return false;
  char* at = outstr + outP;
  std::memcpy(at, text, length);
  at[length] = 0;
  outP += int(length) + 1;
  token->text = at;
  return true;
}

// The arguments of the call whose "(" is at text, and where the text after its
// ")" begins (the end when no ")" closes it).
std::vector<std::string> splitArgs(const char* text, const char** rest) {
  std::vector<std::string> args;
  std::string current;
  int level = 0;
  const char* p = text + 1;
  for (; *p && *p != '\n'; ++p) {
    if (*p == '(') ++level;
    // Only the ")" that takes the level below zero closes the call; inner ones go into the
    // argument. "(A1,SUM(B1,B2))+1" gives "A1" and "SUM(B1,B2)", with the rest at "+1".
    if (*p == ')' && --level < 0) {
      ++p;
      break;
    }
    if (*p == ',' && level == 0) {
      args.push_back(current);
      current.clear();
      continue;
    }
    current += *p;
  }
  // The last argument has no comma after it. Because of this line "()" gives one empty argument,
  // so a[0] exists for the callers.
  args.push_back(current);
  *rest = p;
  return args;
}

}  // namespace

const char* KeepText(const std::string& text) { return keepRest(text); }

std::string reorderpForFVPV(const char* text) {
  const char* rest = nullptr;
  const std::vector<std::string> a = splitArgs(text, &rest);
  std::string out = "(";
  // The first argument moves to the end with its sign changed: "(100,0.05,12)+1" becomes
  // "(0.05,12,-(100))+1".
  for (size_t i = 1; i < a.size(); ++i) out += a[i] + ",";
  return out + "-(" + a[0] + "))" + rest;
}

void matchFuncArg(char* text) {
  const char* rest = nullptr;
  const std::vector<std::string> a = splitArgs(text, &rest);
  // Calls of up to three arguments stay as they are; longer ones keep the first three.
  if (a.size() < 4) return;
  // The tail is copied first because rest points into the text about to be overwritten. The new
  // text is shorter than the old, so it fits in place.
  const std::string tail = rest;
  const std::string call = "(" + a[0] + "," + a[1] + "," + a[2] + ")";
  std::memmove(text, call.data(), call.size());
  std::memmove(text + call.size(), tail.c_str(), tail.size() + 1);
}

std::string KvToLotFPVALArg(const char* text) {
  const char* rest = nullptr;
  std::vector<std::string> a = splitArgs(text, &rest);
  // Makes a[3] and a[4] readable when the call leaves them out; empty ones become "0". "(1,2,3)"
  // gives "(-(3),1,2,0,-(0))".
  a.resize(std::max<size_t>(a.size(), 5));
  const std::string a4 = a[3].empty() ? "0" : a[3], a5 = a[4].empty() ? "0" : a[4];
  return "(-(" + a[2] + ")," + a[0] + "," + a[1] + "," + a5 + ",-(" + a4 + "))" + rest;
}

const char* Gettok(const char* text, FToken* token) {
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  // This has to come before the operator search, as strchr would find the NUL at the end of
  // oprtable. A null return here is the normal end, with formulaBroken left unset.
  if (!*p || *p == '\n') return nullptr;
  const char* op = std::strchr(oprtable, *p);
  if (op) {
    int16_t kind = int16_t(op - oprtable + 1);
    size_t length = 1;
    if (*p == '#') {
      const char* close = std::strchr(p + 1, '#');
      const char* nl = std::strchr(p + 1, '\n');
      // The closing "#" must stand on the same line.
      if (!close || (nl && nl < close)) {
        formulaBroken = true;
        return nullptr;
      }
      length = size_t(close - p + 1);
      kind = TK_NOT;
      for (int i = 0; i < 4; ++i)
        if (std::strlen(AlogNames[i]) == length && std::strncmp(p, AlogNames[i], length) == 0) kind = int16_t(TK_NOT + i);
    } else if (p[0] == '<' && p[1] == '=') {
      kind = 14, length = 2;
    } else if (p[0] == '<' && p[1] == '>') {
      kind = 13, length = 2;
    } else if (p[0] == '>' && p[1] == '=') {
      kind = 15, length = 2;
    }
    if (!store(token, p, length)) return formulaBroken = true, nullptr;
    token->kind = kind;
    return p + length;
  }
  std::string operand;
  const char* q = p;
  if (std::isdigit((unsigned char)*q)) {
    q += getnumchars(q);
    operand.assign(p, size_t(q - p));
  } else if (*q == '"') {
    const char* close = std::strchr(q + 1, '"');
    const char* nl = std::strchr(q + 1, '\n');
    // A text without a closing quote on its line takes the rest of the line as the operand.
    if (!close || (nl && nl < close)) close = q + std::strcspn(q, "\n") - 1;
    q = close + 1;
    operand.assign(p, size_t(q - p));
  } else {
    for (; *q && *q != '\n' && !std::strchr(operandStops, *q); ++q)
      if (*q != ' ') operand += *q;
  }
  if (q == p) {
    // A backslash outside a text: the formula cannot be read on.
    formulaBroken = true;
    return nullptr;
  }
  if (!store(token, operand.data(), operand.size())) return formulaBroken = true, nullptr;
  token->kind = TK_OPERAND;
  // Only an operand with "(" behind it is a function name that may need rewriting; the cases below
  // depend on the target.
  if (*q != '(') return q;
  if (destSS == DEST_XLS) {
    const char* renamed = operand == "FV" ? "FVAL" : operand == "PV" ? "PVAL" : operand == "PMT" ? "PAYMT" : nullptr;
    if (renamed) {
      // The name just stored is the last in the pool, so stepping back by its length and NUL frees
      // it for the new name.
      outP -= int(operand.size()) + 1;
      if (!store(token, renamed, std::strlen(renamed))) return formulaBroken = true, nullptr;
      // Reading goes on in the rewritten text instead of the caller's. Calls nested in the
      // arguments are therefore rewritten in their turn when they are reached.
      return keepRest(reorderpForFVPV(q));
    }
  } else if (destSS == DEST_WK1 || destSS == DEST_WK3) {
    if (operand == "VLOOKUP" || operand == "HLOOKUP") {
      std::string rest = q;
      matchFuncArg(rest.data());
      // matchFuncArg shortens the text inside the string's own buffer; this brings the string's
      // size back in line with the new NUL.
      rest.resize(std::strlen(rest.c_str()));
      return keepRest(rest);
    }
    if (operand == "FVAL" || operand == "PVAL") return keepRest(KvToLotFPVALArg(q));
  }
  return q;
}

namespace {

struct VectorTokens : FTokenReader {
  const std::vector<FToken>& tokens;
  size_t at = 0;
  explicit VectorTokens(const std::vector<FToken>& t) : tokens(t) {}
  bool next(FToken* token) override {
    if (at >= tokens.size()) return false;
    *token = tokens[at++];
    return true;
  }
};

}  // namespace

uint16_t KvBuildTree(const char* text) {
  FtreeReset();
  outP = 0;
  formulaBroken = false;
  // Frees the rewritten texts of the formula before, so the text passed in must not be one that
  // KeepText returned, and an older tree must no longer be used.
  kept.clear();
  std::vector<FToken> tokens;
  int depth = 0;
  FToken t;
  // Gettok returns null both at the end and on a text it cannot read; formulaBroken tells the two
  // apart after the loop.
  for (const char* p = text; p && (p = Gettok(p, &t)) != nullptr;) {
    tokens.push_back(t);
    if (t.kind == TK_OPEN) ++depth;
    // Needed beside the final test of depth: ")(" ends at depth 0 but goes below zero on the way.
    if (t.kind == TK_CLOSE && --depth < 0) formulaBroken = true;
  }
  // Every token takes a node, an empty argument one more; the rewrites need room too.
  if (depth != 0 || tokens.size() * 2 + 16 > size_t(FTREE_NODES)) formulaBroken = true;
  if (formulaBroken || tokens.empty()) return 0;
  VectorTokens reader(tokens);
  return Buildtree(reader);
}

uint16_t AddNode(int16_t kind, const char* text) {
  // Tested before GetNode takes a node. 0 stands for no node, and callers check for it before they
  // link anything.
  if (ftree.heapP >= FTREE_NODES) {
    formulaBroken = true;
    return 0;
  }
  return GetNode(kind, text);
}

uint16_t DownLeft(uint16_t node) { return getnodeP(node).left; }
uint16_t DownRight(uint16_t node) { return getnodeP(node).right; }

uint16_t TraverseSeq(uint16_t node, const char* path) {
  for (const char* p = path; *p; ++p) {
    if (*p == 'L') node = DownLeft(node);
    else if (*p == 'R') node = DownRight(node);
  }
  return node;
}

uint16_t FindArg(uint16_t head, int k, uint16_t* holder, int* side) {
  uint16_t node = head, before = head;
  // Arguments hang on a chain of commas, each with an argument on its left and the remainder on
  // its right. For a,b,c two steps right from the head reach c itself.
  for (int i = 1; i < k; ++i) {
    before = node;
    node = DownRight(node);
  }
  if (node && getnodeP(node).kind == TK_COMMA) {
    *holder = node;
    *side = 1;
    return DownLeft(node);
  }
  *holder = before;
  *side = 2;
  return DownRight(before);
}

int ArgCount(uint16_t call) {
  const uint16_t head = TraverseSeq(call, "R");
  // The "(" node has the arguments on its left; nothing there means an empty call. Otherwise there
  // is one argument more than there are commas.
  if (!head || !DownLeft(head)) return 0;
  int n = 1;
  for (uint16_t c = DownLeft(head); c && getnodeP(c).kind == TK_COMMA; c = DownRight(c)) ++n;
  return n;
}

namespace {

void setChild(uint16_t holder, int side, uint16_t node) {
  if (side == 1) getnodeP(holder).left = node;
  else getnodeP(holder).right = node;
}

}  // namespace

int IncArg(uint16_t call, int k, int delta) {
  if (ArgCount(call) < 2 || k > ArgCount(call)) return 0;
  const uint16_t head = TraverseSeq(call, "RL");
  uint16_t holder = 0;
  int side = 0;
  const uint16_t arg = FindArg(head, k, &holder, &side);
  const uint16_t plus = AddNode(TK_PLUS, "+");
  const uint16_t number = AddNode(TK_OPERAND, delta == 1 ? "1" : delta == -1 ? "-1" : KeepText(std::to_string(delta)));
  const uint16_t open = AddNode(TK_OPEN, "(");
  // All three nodes are made before the first link changes, so a full pool leaves the tree as it
  // was.
  if (!plus || !number || !open) return 0;
  // The sum takes the argument's place, with the argument in parentheses so that it stays one
  // term: adding 1 to the second of (a,b) gives (a,1+(b)).
  setChild(holder, side, plus);
  getnodeP(plus).left = number;
  getnodeP(plus).right = open;
  getnodeP(open).left = arg;
  return 0;
}

#define EXP_ARG_HANDLER(name, body) \
  int name(uint16_t call, int16_t* status) { \
    body; \
    *status = 0; \
    return 0; \
  }
// The handlers report 0 in any case. A call with too few arguments is left unchanged, and a full
// node pool shows only in formulaBroken.
EXP_ARG_HANDLER(IncArg1, IncArg(call, 1, 1))
EXP_ARG_HANDLER(DecArg1, IncArg(call, 1, -1))
EXP_ARG_HANDLER(IncArg2, IncArg(call, 2, 1))
EXP_ARG_HANDLER(DecArg2, IncArg(call, 2, -1))
EXP_ARG_HANDLER(IncArg3, IncArg(call, 3, 1))
EXP_ARG_HANDLER(DecArg3, IncArg(call, 3, -1))
EXP_ARG_HANDLER(IncArg23, IncArg(call, 2, 1); IncArg(call, 3, 1))
EXP_ARG_HANDLER(DecArg23, IncArg(call, 2, -1); IncArg(call, 3, -1))

void TransArgs(uint16_t call, const int* order) {
  const int count = ArgCount(call);
  if (count < 2) return;
  const uint16_t head = TraverseSeq(call, "RL");
  uint16_t nodes[16];
  int n = 0;
  for (; order[n] && n < 16; ++n) {
    // An order naming an argument the call does not have ends the function before any link is
    // changed.
    if (order[n] > count) return;
    uint16_t holder = 0;
    int side = 0;
    nodes[n] = FindArg(head, order[n], &holder, &side);
  }
  // A second pass, because all old arguments must be collected before the first is replaced. Only
  // the arguments change places; the commas stay, so FindArg still finds each position.
  for (int i = 0; i < n && i < count; ++i) {
    uint16_t holder = 0;
    int side = 0;
    FindArg(head, i + 1, &holder, &side);
    setChild(holder, side, nodes[i]);
  }
}

namespace {
// Each entry is the old number of the argument that goes to that place, and 0 ends the list:
// order312 turns (a,b,c) into (c,a,b).
const int order21[] = {2, 1, 0}, order312[] = {3, 1, 2, 0}, order231[] = {2, 3, 1, 0};
}  // namespace

EXP_ARG_HANDLER(TransArgs21, TransArgs(call, order21))
EXP_ARG_HANDLER(TransArgs312, TransArgs(call, order312))
EXP_ARG_HANDLER(TransArgs231, TransArgs(call, order231))
#undef EXP_ARG_HANDLER

uint16_t InsertNewArg(uint16_t call, int16_t kind, const char* text, int /*position*/) {
  const uint16_t open = DownRight(call);
  const uint16_t comma = AddNode(TK_COMMA, ",");
  const uint16_t node = AddNode(kind, text);
  if (!open || !comma || !node) return 0;
  // The new comma takes the new argument on its left and the old chain on its right, so the
  // argument comes first whatever position was asked for: (a,b) becomes (new,a,b).
  getnodeP(comma).left = node;
  getnodeP(comma).right = getnodeP(open).left;
  getnodeP(open).left = comma;
  return node;
}

void ExecOnNodeType(uint16_t node, int16_t kind, void (*function)(uint16_t)) {
  if (!node) return;
  // The function runs before the children are looked up, so nodes it links below this one are
  // visited too.
  if (getnodeP(node).kind == kind) function(node);
  if (DownLeft(node)) ExecOnNodeType(DownLeft(node), kind, function);
  if (DownRight(node)) ExecOnNodeType(DownRight(node), kind, function);
}

namespace {

void printInto(uint16_t node, std::string& out) {
  if (!node) return;
  const FNode& n = getnodeP(node);
  if (n.kind == TK_OPERAND) {
    out += n.text;
  } else if (n.unary) {
    out += n.text;
    printInto(n.right, out);
  } else if (n.kind == TK_OPEN) {
    out += "(";
    printInto(n.left, out);
    out += ")";
  } else if (n.kind == TK_CALL) {
    out += n.text;
    // The right child is the "(" node, which prints both parentheses around the arguments.
    printInto(n.right, out);
  } else {
    printInto(n.left, out);
    out += n.text;
    printInto(n.right, out);
  }
}

}  // namespace

int KvPrintTree(uint16_t node, char* out) {
  std::string text;
  printInto(node, text);
  // Out must have room for the whole text and its NUL; the length returned leaves the NUL out.
  std::memcpy(out, text.c_str(), text.size() + 1);
  return int(text.size());
}

}  // namespace expo
