// The formula lexer and parser. GetExp lexes the text into tokens cut from a fixed
// arena, sets spaces and comments aside, marks function arguments, checks the order
// of operators and operands, resolves signs, converts to postfix order, checks empty
// arguments and builds the shared compiled formula. Everything here is plain data:
// a syntax error or a floating-point trap leaves by a long jump to the parse state.
#include "formula.h"

#include <csignal>
#include <cstdlib>
#include <cstring>

#include "cellput.h"
#include "funcs.h"
#include "names.h"
#include "objtable.h"
#include "refparse.h"
#include "sheetstore.h"
#include "shared.h"
#include "sshost.h"
#include "ssutil.h"
#include "tokens.h"
#include "uisvc.h"
#include "verify.h"

// Compiles a formula's text into a stored object of postfix tokens. GetExp prepares a ParseState,
// lexAll fills its list with tokens in text order, and the passes in compile rewrite that one list
// in place, each relying on what the pass before it left. A token cut from the text carries an
// index, and spaces, comments and some signs move to an aside list, so that the printer can
// rebuild the text by index. A syntax error jumps from fail back to guarded, which gives back what
// the tokens hold, so locals on the way must own nothing. The lexer writes into the text it reads,
// so the caller has to pass a changeable buffer.
int PstrcmpNC(const char* text, const char* word) {
  // The end of word alone ends the loop with a match, so 0 means that text begins with word in any
  // letter case. Callers that need a whole word test the character behind it themselves.
  for (; *word; ++text, ++word)
    if (!*text || SStoupper(*text) != SStoupper(*word)) return 1;
  return 0;
}

// strchr also finds the terminator of the set, so a zero character is ruled out first here;
// xchar_inlist counts it as a member instead.
int char_inlist(SSX*, const char* set, int c) { return c && std::strchr(set, c) ? 1 : 0; }
int xchar_inlist(SSX*, const char* set, int c) { return !c || std::strchr(set, c) ? 1 : 0; }

namespace {

// ---- character sets ------------------------------------------------------------------

// The lexer tests every character against a few sets; each is looked up in a table
// made again whenever the vocabulary hands out another set.
struct SetTable {
  // The set is recognised by its address, not its content, so a set with other characters has to
  // come at another address to be noticed.
  const char* set = nullptr;
  bool in[256] = {};
};
SetTable gDelims, gNotFunc, gBadName;
bool inSet(SetTable& t, const char* set, char c) {
  if (t.set != set) {
    std::memset(t.in, 0, sizeof t.in);
    for (const char* p = set; *p; ++p) t.in[static_cast<unsigned char>(*p)] = true;
    t.set = set;
  }
  return t.in[static_cast<unsigned char>(c)];
}
// The end of the text belongs to the delimiters and the function-name enders.
bool isDelim(char c) { return c == '\0' || inSet(gDelims, PrsDelim, c); }
bool endsFuncName(char c) { return c == '\0' || inSet(gNotFunc, NotFuncStr, c); }
// A number or a reference ends at a delimiter or where a comment begins: the comment
// character of another language ("!") is no delimiter of its own.
bool refEnds(char c) { return isDelim(c) || c == commentChar; }

// ---- errors, tokens and lists ---------------------------------------------------------

[[noreturn]] void fail(ParseState* ps, int msg, int pos) {
  // The jump lands in whichever frame armed ps->jmp last: guarded during a normal compilation,
  // GetToks while that call runs.
  ps->errMsg = msg;
  ps->errPos = int16_t(pos);
  longjmp(ps->jmp, 1);
}
int here(const ParseState* ps) { return int(ps->cur - ps->start); }

unsigned char* add_tok(ParseState* ps, int kind, int index) {
  int size = ZtkSizes[kind];
  // Both limits are checked before anything is cut, so a failure leaves the arena and the made
  // list consistent for releaseMade.
  if (ps->nMade >= PARSE_MAX_TOKENS || ps->arenaUsed + size > PARSE_ARENA - 1)
    fail(ps, FERR_TOO_MANY_TOKENS, 0);
  unsigned char* t = ps->arena + ps->arenaUsed;
  ps->arenaUsed += size;
  // The zeroes matter: releaseMade takes a zero content word to mean that the token holds nothing
  // yet, and reference modes that no pass sets stay 0.
  std::memset(t, 0, size_t(size));
  SetTokWord(t, 0, kind);
  SetTokWord(t, 1, index);
  // Every token is recorded here, whether it later stays on the list, is set aside or is dropped,
  // so cleanup does not depend on how far the passes came.
  ps->made[ps->nMade++] = t;
  return t;
}
// A token of the text: it takes the next index and the position noted for it.
unsigned char* text_tok(ParseState* ps, int kind) {
  return add_tok(ps, kind, ps->nextIndex++);
}
int kindOf(const unsigned char* t) { return TokWord(t, 0); }
int indexOf(const unsigned char* t) { return TokWord(t, 1); }
int posOf(const ParseState* ps, const unsigned char* t) {
  // Tokens made by the passes with index -1 have no place in the text and report position 0.
  int i = indexOf(t);
  return i >= 0 ? ps->pos[i] : 0;
}

// Callers pass a position from 0 to nList; at nList nothing moves and the token is appended.
void insertAt(ParseState* ps, int at, unsigned char* t) {
  std::memmove(ps->list + at + 1, ps->list + at, size_t(ps->nList - at) * sizeof ps->list[0]);
  ps->list[at] = t;
  ++ps->nList;
}
void setAside(ParseState* ps, unsigned char* t) { ps->aside[ps->nAside++] = t; }

char listSep(SSX* ctx) { return ctx->argSep ? ctx->argSep : ','; }
char decimalSep(SSX* ctx) {
  char c = ctx->symbols ? char(ctx->symbols->bytes[NUMSYM_DECIMAL]) : '.';
  return c ? c : '.';
}
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isAZ(char c) {
  int u = SStoupper(c);
  return u >= 'A' && u <= 'Z';
}

// ---- array constants being read ------------------------------------------------------

void pushKel(KelData*& v, int32_t& n, int32_t& room, KelData d) {
  // Room grows 8, 16, 32 and so on. The list owns the pushed value until makeKelArray hands it on
  // or dropArrayWork frees it.
  if (n == room) {
    int32_t r = room ? room * 2 : 8;
    v = static_cast<KelData*>(KvRealloc(v, size_t(r) * sizeof(KelData)));
    room = r;
  }
  v[n++] = d;
}
// The handles move into the new array without a copy of what they refer to. The caller must set
// its own count to zero afterwards, or dropArrayWork would free the same elements again.
KelData makeKelArray(const KelData* v, int n) {
  KelData a = KvMakeArray(n);
  KelData* slots = KvArrayDataAddr(a);
  for (int i = 0; i < n; ++i) slots[i] = v[i];
  return a;
}
// Frees the values but keeps the two buffers, which the shared state uses again for the next array
// constant.
void dropArrayWork(ParseState* ps) {
  for (int i = 0; i < ps->nElems; ++i) KvFreeData(ps->elems[i]);
  for (int i = 0; i < ps->nRows; ++i) KvFreeData(ps->rows[i]);
  ps->nElems = ps->nRows = 0;
}

// ---- the lexer -------------------------------------------------------------------------

struct Lexer {
  SSX* ctx;
  ParseState* ps;
};

// A number literal at the current position; false when there is none.
bool PrsForNum(Lexer& lx, double* value, int* width) {
  ParseState* ps = lx.ps;
  char dec = decimalSep(lx.ctx);
  char* p = ps->cur;
  char* begin = p;
  int leading = 0, digits = 0;
  bool seenDec = false, other = false;
  for (;; ++p) {
    if (isDigit(*p)) {
      ++digits;
      // Zeros count as leading until another digit or the separator comes: 007 gives 2 and 0.05
      // gives 1. The width below leaves them out.
      if (*p == '0' && !other) ++leading;
      else other = true;
    } else if (*p == dec || *p == '.') {
      if (*p != dec) break;
      if (seenDec) fail(ps, FERR_TWO_DECIMALS, int(p - ps->start));
      seenDec = true;
      other = true;
      *p = '.';
    } else {
      break;
    }
  }
  if (digits == 0) {
    if (seenDec) {   // a lone separator is no number: undo the mark
      for (char* q = begin; q < p; ++q)
        if (*q == '.') *q = dec;
    }
    return false;
  }
  int len = int(p - begin);
  if (len >= PARSE_WORK) fail(ps, FERR_BAD_NUMBER, int(begin - ps->start));
  char work[PARSE_WORK + 16];
  double v;
  if (refEnds(*p)) {
    std::memcpy(work, begin, size_t(len));
    work[len] = '\0';
    v = std::strtod(work, nullptr);
    // The width lets the printer give the number back as it was typed.
    int w = len + (*begin == '.' ? 1 : 0) - leading;
    // The zero before the separator was subtracted as a leading one, but it will be printed. For
    // 0.05 the width goes 4 - 1 = 3, then 4 here, and the printer works out 4 - 1 - 1 = 2
    // decimals.
    if (v > 0 && v < 1 && leading > 0) ++w;
    *width = w < 1 ? 1 : w;
  } else if (*p == ScienceChar[0] || *p == ScienceChar[1]) {
    char* q = p + 1;
    if (*q == ScienceChar[2] || *q == ScienceChar[3]) ++q;
    while (isDigit(*q)) ++q;
    // The exponent has to run up to a delimiter or a comment, so a stray letter behind it is an
    // error instead of the start of another token.
    if (!refEnds(*q)) fail(ps, FERR_BAD_NUMBER, int(q - ps->start));
    len = int(q - begin);
    if (len >= PARSE_WORK) fail(ps, FERR_BAD_NUMBER, int(begin - ps->start));
    std::memcpy(work, begin, size_t(len));
    work[len] = '\0';
    // The number reader expects the document's own decimal character.
    for (char* c = work; *c; ++c)
      if (*c == '.') *c = dec;
    int style = NUM_STYLE_GENERAL, decimals = 0;
    if (!SSParseNum(lx.ctx, 0, work, &style, &decimals, &v))
      fail(ps, style == NUM_STYLE_GENERAL ? FERR_EXPONENT : FERR_BAD_NUMBER, int(q - ps->start));
    // A negative width tells the printer how many mantissa decimals to write. With one decimal
    // reported for 12.5E3, before is 2 and the width is -(1 + 1) = -2, which prints as 1.25E+04.
    // The value -15 stands for no typed decimals and makes the printer search for the shortest
    // mantissa.
    int before = 0;
    while (begin[before] && begin[before] != '.' && begin[before] != 'E' && begin[before] != 'e') ++before;
    *width = decimals == 0 ? -15 : -(decimals + (before ? before - 1 : 0));
    p = q;
  } else {
    fail(ps, FERR_BAD_NUMBER, int(p - ps->start));
  }
  // TstNumTooBig: doubles this large are the codes of special values.
  if (v >= 1.000000001e306) fail(ps, FERR_NUMBER_TOO_BIG, int(p - ps->start));
  *value = v;
  // The position moves only on success. lexOperand counts on this: after a false return it tries
  // its other rules from the same character.
  ps->cur = p;
  return true;
}

// One corner of a reference: "$" marks, an optional sheet prefix, column letters, row.
struct Corner {
  int col, row, sheet;
  int colAbs, rowAbs, sheetAbs;
};
void readCorner(Lexer& lx, Corner* c) {
  ParseState* ps = lx.ps;
  char* p = ps->cur;
  int len = 0, sheet = 0;
  c->sheetAbs = c->colAbs = c->rowAbs = 0;
  c->sheet = ps->baseSheet;
  // A "$" belongs to the sheet only when a sheet prefix follows it directly; otherwise it is left
  // for the column test below. Without a prefix the reference stays on the formula's own sheet.
  if (*p == '$' && IsPlatePrefix(lx.ctx, p + 1, &len, &sheet)) {
    c->sheetAbs = 1;
    c->sheet = sheet;
    p += 1 + len;
  } else if (IsPlatePrefix(lx.ctx, p, &len, &sheet)) {
    c->sheet = sheet;
    p += len;
  }
  if (*p == '$') {
    c->colAbs = 1;
    ++p;
  }
  if (!isAZ(*p)) fail(ps, FERR_MISSING_OPERAND, int(p - ps->start));
  *p = char(SStoupper(*p));
  int col = *p++ - 'A';
  if (isAZ(*p)) {
    *p = char(SStoupper(*p));
    // Two letters count on from Z = 25: AA is 0 * 26 + 0 + 26 = 26, BA is 52 and ZZ is 701. A
    // third letter is not taken and fails below, because a digit is expected there.
    col = col * 26 + (*p++ - 'A') + 26;
  }
  c->col = col;
  if (*p == '$') {
    c->rowAbs = 1;
    ++p;
  }
  long row = 0;
  char* d = p;
  while (isDigit(*p)) {
    // The value stops growing once it is past the last row, so a long run of digits cannot
    // overflow while the rest of it is still read over.
    if (row <= SS_LAST_ROW + 1) row = row * 10 + (*p - '0');
    ++p;
  }
  if (p == d) fail(ps, FERR_NO_ROW, int(p - ps->start));
  // Rows are typed from 1 and stored from 0, so row 0 is refused together with rows past the end.
  if (row == 0 || row > SS_LAST_ROW + 1) fail(ps, FERR_ROW_RANGE, int(p - ps->start));
  c->row = int(row - 1);
  ps->cur = p;
}
void putCorner(unsigned char* t, int word, const Corner& c, const ParseState* ps) {
  // Relative parts are stored as distances from the formula's cell. In C5, A1 becomes column -2
  // and row -4, while $A$1 keeps 0 and 0 with both marks set. The same relative reference typed in
  // another cell therefore gives the same words, and readers must add the base back.
  SetTokWord(t, word + 0, c.colAbs ? c.col : c.col - ps->baseCol);
  SetTokWord(t, word + 1, c.rowAbs ? c.row : c.row - ps->baseRow);
  SetTokWord(t, word + 2, c.sheetAbs ? c.sheet : c.sheet - ps->baseSheet);
  SetTokWord(t, word + 3, c.colAbs);
  SetTokWord(t, word + 4, c.rowAbs);
  SetTokWord(t, word + 5, c.sheetAbs);
}
void lexReference(Lexer& lx) {
  ParseState* ps = lx.ps;
  Corner a, b;
  readCorner(lx, &a);
  char* p = ps->cur;
  if (p[0] == '.' && p[1] == '.') {
    while (*p == '.') ++p;
    ps->cur = p;
    readCorner(lx, &b);
    if (*ps->cur == '.' || !refEnds(*ps->cur)) fail(ps, FERR_AFTER_REF, here(ps));
    // Each coordinate is ordered on its own; equal values keep the written order.
    Corner lo = a, hi = b;
    // The mark travels with its value, so B$9..A5 is stored as A5..B$9. Swapping whole corners
    // would not do, since each coordinate can be out of order independently.
    if (b.col < a.col) lo.col = b.col, lo.colAbs = b.colAbs, hi.col = a.col, hi.colAbs = a.colAbs;
    if (b.row < a.row) lo.row = b.row, lo.rowAbs = b.rowAbs, hi.row = a.row, hi.rowAbs = a.rowAbs;
    if (b.sheet < a.sheet)
      lo.sheet = b.sheet, lo.sheetAbs = b.sheetAbs, hi.sheet = a.sheet, hi.sheetAbs = a.sheetAbs;
    unsigned char* t = text_tok(ps, ZTK_RANGE);
    putCorner(t, 2, lo, ps);
    putCorner(t, 8, hi, ps);
    ps->list[ps->nList++] = t;
    return;
  }
  if (!refEnds(*p)) fail(ps, FERR_AFTER_REF, here(ps));
  unsigned char* t = text_tok(ps, ZTK_CELL);
  putCorner(t, 2, a, ps);
  ps->list[ps->nList++] = t;
}

// A text between double quotes starting at p; the end of the text before the closing
// quote fails at errPos.
char* quoted(Lexer& lx, char* p, int errPos, char* work) {
  char* q = p + 1;
  // The first quote found closes the text; there is no way to write a quote inside it. The result
  // points behind that quote.
  char* close = std::strchr(q, '"');
  if (!close) fail(lx.ps, FERR_CONSTANT, errPos);
  size_t n = size_t(close - q);
  // The work buffer is sized to the longest text a formula may hold.
  if (n >= PARSE_WORK) fail(lx.ps, FERR_CONSTANT, errPos);
  std::memcpy(work, q, n);
  work[n] = '\0';
  return close + 1;
}

void PrsArrayConstant(Lexer& lx) {
  ParseState* ps = lx.ps;
  int startPos = here(ps);
  char sep = listSep(lx.ctx);
  ++ps->cur;   // past "{"
  // The first finished row sets the width, and each later row must have the same number of
  // elements.
  int width = -1;
  char work[PARSE_WORK];
  auto endRow = [&]() {
    if (width < 0) width = ps->nElems;
    // A row of no elements makes an array of no columns, which nothing can read.
    if (ps->nElems != width || width == 0) fail(ps, FERR_CONSTANT, here(ps));
    KelData row = makeKelArray(ps->elems, ps->nElems);
    // The elements now belong to the row. Clearing the count before the push keeps the cleanup
    // from freeing them twice.
    ps->nElems = 0;
    pushKel(ps->rows, ps->nRows, ps->roomRows, row);
  };
  for (;;) {
    char c = *ps->cur;
    if (c == '\0') fail(ps, FERR_CONSTANT, startPos);
    // Blanks and separators are skipped alike, so a doubled separator adds no empty element to the
    // row.
    if (c == ' ' || c == sep) {
      ++ps->cur;
    } else if (c == commentChar) {
      endRow();
      ++ps->cur;
    } else if (c == '}') {
      // A row that the row character has already ended leaves no elements here, so a row mark
      // directly before the brace adds no further row. Empty braces reach the next test with no
      // rows and fail.
      if (ps->nElems) endRow();
      if (ps->nRows == 0) fail(ps, FERR_CONSTANT, here(ps));
      ++ps->cur;
      break;
    } else if (c == '"') {
      ps->cur = quoted(lx, ps->cur, startPos, work);
      pushKel(ps->elems, ps->nElems, ps->roomElems, KvMakeStrData(-1, work));
    } else {
      double v;
      int w;
      // Elements are quoted texts or unsigned numbers. At a minus sign no number begins, so a
      // signed element fails here.
      if (!PrsForNum(lx, &v, &w)) fail(ps, FERR_CONSTANT, here(ps));
      pushKel(ps->elems, ps->nElems, ps->roomElems, KvMakeFloatData(v));
    }
  }
  // The token is cut before the rows are joined. If the token limit is hit, the rows are still
  // counted in the state and the cleanup frees them; afterwards the token is what leads to the
  // array.
  unsigned char* t = text_tok(ps, ZTK_ARRAY);
  KelData value = makeKelArray(ps->rows, ps->nRows);
  ps->nRows = 0;
  SetTokLong(t, 4, ssAddArrayConst(lx.ctx, value));
  ps->list[ps->nList++] = t;
  ps->opExpected = 0;
}

unsigned char* funcToken(Lexer& lx, const char* name, const char* end, int noParens) {
  ParseState* ps = lx.ps;
  int16_t handle[2];
  int n = func_id(lx.ctx, name, end, handle);
  if (n < 0) {
    // A chart-data function off the chart sheet (or a name no registry takes) names no
    // built-in: the formula is refused rather than stored with a call of nothing.
    SSFault(lx.ctx, __FILE__, __LINE__);
    fail(ps, FERR_FUNC_AFTER_OPERAND, int(name - ps->start));
  }
  unsigned char* t = text_tok(ps, ZTK_FUNC);
  SetTokWord(t, 2, n);
  SetTokWord(t, 3, noParens);
  // The two handle words are stored in swapped order, and the printer swaps them back before it
  // looks up the function's name.
  SetTokWord(t, 4, handle[1]);
  SetTokWord(t, 5, handle[0]);
  // One macro function marks the whole formula. buildObject copies the mark into the object, and
  // GetExp sets it again after sharing.
  if (BltClass(n) == BCLASS_MACRO) ps->macro = 1;
  return t;
}

// Operands that begin with a letter or another character: the rules in their order.
void lexOperand(Lexer& lx) {
  SSX* ctx = lx.ctx;
  ParseState* ps = lx.ps;
  char* p = ps->cur;
  double v;
  int width;
  if (PrsForNum(lx, &v, &width)) {
    unsigned char* t = text_tok(ps, ZTK_NUMBER);
    SetTokWord(t, 2, width);
    std::memcpy(t + 8, &v, 8);
    ps->list[ps->nList++] = t;
    return;
  }
  // One or two letters followed by a digit are read as a reference before functions and names are
  // considered, so a name of that shape cannot be used in a formula.
  if (isAZ(p[0]) && (isDigit(p[1]) || (isAZ(p[1]) && isDigit(p[2])))) {
    lexReference(lx);
    return;
  }
  char* q = p;
  while (!endsFuncName(*q) && *q != '(') ++q;
  if (*q == '(' && q > p) {
    ps->list[ps->nList++] = funcToken(lx, p, q, 0);
    // The position stays on the parenthesis, so the next call cuts it as a token of its own. LcArg
    // and FuncFlagger rely on it standing right behind the function.
    ps->cur = q;
    return;
  }
  // These functions may stand without an argument list. The whole word must match, so a longer
  // name that begins with one of them goes on to the rules below.
  for (const char* word : ZsplFuncs) {
    size_t n = std::strlen(word);
    if (PstrcmpNC(p, word) == 0 && endsFuncName(p[n])) {
      ps->list[ps->nList++] = funcToken(lx, p, p + n, 1);
      ps->cur = p + n;
      return;
    }
  }
  for (int kind : {int(ZTK_BADCELL), int(ZTK_REF)}) {
    const char* word = ZtkStrings[kind];
    size_t n = std::strlen(word);
    if (PstrcmpNC(p, word) == 0 && endsFuncName(p[n])) {
      ps->list[ps->nList++] = text_tok(ps, kind);
      ps->cur = p + n;
      return;
    }
  }
  // Names: the printer marks an undefined name with NoRangeChar, which is passed over.
  char* nameAt = *p == NoRangeChar ? p + 1 : p;
  const char* bad = ctx->badNameChars ? ctx->badNameChars : NmBadChars;
  int n = 0;
  while (nameAt[n] && !inSet(gBadName, bad, nameAt[n]) && n <= PARSE_NAME_MAX) ++n;
  int plateLen = 0, plate = 0;
  // A run under three characters, or one with a digit among its first three, is treated as a
  // reference. A lone "ab" therefore fails for its missing row instead of becoming an undefined
  // name. The length test comes first so that the digit tests stay inside the run.
  bool reference = n < 3 || isDigit(nameAt[0]) || isDigit(nameAt[1]) || isDigit(nameAt[2]) ||
                   IsPlatePrefix(ctx, nameAt, &plateLen, &plate);
  if (reference) {
    lexReference(lx);
    return;
  }
  // The scan above may count one character past the limit, which is how a name that is too long
  // shows. This test must stay ahead of the copy into the fixed buffer.
  if (n > PARSE_NAME_MAX) fail(ps, FERR_NAME_TOO_LONG, int(p - ps->start));
  // Blanks may stand inside a name; trailing ones are left to the space tokens.
  while (n > 0 && nameAt[n - 1] == ' ') --n;
  char name[PARSE_NAME_MAX + 1];
  std::memcpy(name, nameAt, size_t(n));
  name[n] = '\0';
  if (ctx->loadingDoc && ctx->doc->revision < 3.2) ssFixName(ctx, name);
  uint32_t id = GetNameID(ctx, name);
  // An unknown name is no syntax error: the user is warned, NameLookup supplies an id and the
  // formula still compiles.
  if (!id) {
    bellmsg(ctx, FWARN_UNDEFINED_NAME, name);
    id = NameLookup(ctx, name);
  }
  unsigned char* t = text_tok(ps, ZTK_NAME);
  SetTokLong(t, 8, id);
  ps->list[ps->nList++] = t;
  ps->cur = nameAt + n;
}

// One token per call; false at the end of the text.
bool GetToken(Lexer& lx) {
  SSX* ctx = lx.ctx;
  ParseState* ps = lx.ps;
  // The position is noted before the token is cut, because text_tok takes this same index. posOf
  // later leads from the index back to the text.
  ps->pos[ps->nextIndex] = int16_t(here(ps));
  char c = *ps->cur;
  if (c && c == commentChar) {
    // The token is cut before the string is made, so a failure at the token limit leaves no string
    // without an owner.
    unsigned char* t = text_tok(ps, ZTK_COMMENT);
    SetTokLong(t, 4, strcopy(ctx, mkshared(ctx, ps->cur + 1)));
    ps->cur += std::strlen(ps->cur);
    ps->list[ps->nList++] = t;
    return true;
  }
  if (c == '\0') {
    // An operator or separator sets the flag, and spaces hand it on unchanged, so "=A1+" followed
    // by blanks still fails here. An open parenthesis clears it, and OperSyntax reports that case
    // by its depth count.
    if (ps->opExpected) fail(ps, FERR_MISSING_OPERAND, here(ps));
    return false;
  }
  auto simple = [&](int kind, int length, int opExpected) {
    ps->list[ps->nList++] = text_tok(ps, kind);
    ps->cur += length;
    ps->opExpected = int16_t(opExpected);
  };
  switch (c) {
    case ' ': simple(ZTK_SPACE, 1, ps->opExpected); return true;
    case '"': {
      char work[PARSE_WORK];
      char* after = quoted(lx, ps->cur, here(ps), work);
      unsigned char* t = text_tok(ps, ZTK_TEXT);
      SetTokLong(t, 4, strcopy(ctx, mkshared(ctx, work)));
      ps->list[ps->nList++] = t;
      ps->cur = after;
      ps->opExpected = 0;
      return true;
    }
    case '&': simple(ZTK_CONCAT, 1, 1); return true;
    case '(': simple(ZTK_OPEN, 1, 0); return true;
    case ')': simple(ZTK_CLOSE, 1, 0); return true;
    case '*': simple(ZTK_TIMES, 1, 1); return true;
    case '+': simple(ZTK_PLUS, 1, 1); return true;
    case '-': simple(ZTK_MINUS, 1, 1); return true;
    case '/': simple(ZTK_DIVIDE, 1, 1); return true;
    case '=': simple(ZTK_EQ, 1, 1); return true;
    case '<':
      if (ps->cur[1] == '=') simple(ZTK_LE, 2, 1);
      else if (ps->cur[1] == '>') simple(ZTK_NE, 2, 1);
      else simple(ZTK_LT, 1, 1);
      return true;
    case '>':
      if (ps->cur[1] == '=') simple(ZTK_GE, 2, 1);
      else simple(ZTK_GT, 1, 1);
      return true;
    case '{': PrsArrayConstant(lx); return true;
    default: break;
  }
  if (c == listSep(ctx)) {
    simple(ZTK_SEP, 1, 1);
    return true;
  }
  for (int kind : {int(ZTK_AND), int(ZTK_OR), int(ZTK_NOT), int(ZTK_XOR)}) {
    const char* word = ZtkStrings[kind];
    if (PstrcmpNC(ps->cur, word) == 0) {
      simple(kind, int(std::strlen(word)), 1);
      return true;
    }
  }
  if (c == ZtkStrings[ZTK_POWER][0]) {
    simple(ZTK_POWER, 1, 1);
    return true;
  }
  ps->opExpected = 0;
  lexOperand(lx);
  return true;
}

// ---- the passes --------------------------------------------------------------------------

void SpaceOut(ParseState* ps) {
  // The list is closed up in place. The tokens set aside keep their index, so spaces and comments
  // come back at their old place in print, while later passes can treat list neighbours as true
  // neighbours.
  int n = 0;
  for (int i = 0; i < ps->nList; ++i) {
    int k = kindOf(ps->list[i]);
    if (k == ZTK_SPACE || k == ZTK_COMMENT) setAside(ps, ps->list[i]);
    else ps->list[n++] = ps->list[i];
  }
  ps->nList = int16_t(n);
}

int fnNumber(const unsigned char* t) { return TokWord(t, 2); }
bool noParens(const unsigned char* t) { return TokWord(t, 3) != 0; }

// The index of the token that begins argument k of the function at list index f; -1
// when there is none.
int LcArg(const ParseState* ps, int f, int k) {
  if (noParens(ps->list[f])) return -1;
  int i = f + 2;
  // Depth counts from inside the function's own parentheses, so its closing one gives -1 and ends
  // the search. For F(a,b) with F at 0 the list is F ( a , b ), and argument 1 is found at index
  // 4, behind the separator at 3.
  int depth = 0, seps = 0;
  if (k == 0) return i < ps->nList && kindOf(ps->list[i]) != ZTK_CLOSE ? i : -1;
  for (; i < ps->nList; ++i) {
    int kind = kindOf(ps->list[i]);
    if (kind == ZTK_OPEN) ++depth;
    else if (kind == ZTK_CLOSE && --depth < 0) return -1;
    else if (kind == ZTK_SEP && depth == 0 && ++seps == k) return i + 1 < ps->nList ? i + 1 : -1;
  }
  return -1;
}
bool singleCell(const ParseState* ps, int at, int follow1, int follow2 = -1) {
  // The token behind the cell decides whether the cell is the whole argument: in A1+1 a plus
  // follows and the test fails. The default -1 for the second follower matches no kind.
  if (at < 0 || kindOf(ps->list[at]) != ZTK_CELL || at + 1 >= ps->nList) return false;
  int next = kindOf(ps->list[at + 1]);
  return next == follow1 || next == follow2;
}
Coord resolveCell(const ParseState* ps, const unsigned char* t) {
  Coord c;
  // This reverses putCorner: a part without its mark is a distance and gets the base added back.
  c.col = int16_t(TokWord(t, 2) + (TokWord(t, 5) ? 0 : ps->baseCol));
  c.row = TokWord(t, 3) + (TokWord(t, 6) ? 0 : ps->baseRow);
  c.sheet = int16_t(TokWord(t, 4) + (TokWord(t, 7) ? 0 : ps->baseSheet));
  return c;
}
bool coordInside(const Coord& c) {
  return c.col >= 0 && c.col <= SS_LAST_COL && c.row >= 0 && c.row <= SS_LAST_ROW && c.sheet >= 0 &&
         c.sheet < SS_SHEET_TABLE;
}
// Tokens are cut zeroed, so a cell that VfyArgs does not mark has mode 0.
constexpr int kRefMode = 8;   // word of a cell token's reference mode

void VfyArgs(SSX* ctx, ParseState* ps, int f) {
  int n = fnNumber(ps->list[f]);
  if ((n & 0xC000) == 0xC000) return;
  auto arg = [&](int k) { return LcArg(ps, f, k); };
  switch (n) {
    case BLT_PREDICT: {
      int a0 = arg(0);
      if (!singleCell(ps, a0, ZTK_SEP)) fail(ps, FERR_PREDICT_ARGS, 0);
      SetTokWord(ps->list[a0], kRefMode, 1);
      if (arg(1) < 0) fail(ps, FERR_PREDICT_ARGS, 0);
      // Arguments 1, 3, 5 and so on must be single cells with a separator behind them; those
      // between may be any expression.
      for (int k = 1; arg(k) >= 0; k += 2) {
        int a = arg(k);
        if (!singleCell(ps, a, ZTK_SEP)) fail(ps, FERR_PREDICT_ARGS, 0);
        SetTokWord(ps->list[a], kRefMode, 2);
        Coord c = resolveCell(ps, ps->list[a]);
        // A cell that is read but missing is created as a blank during compilation. It stays even
        // if a later pass refuses the formula.
        if (coordInside(c) && !GetCell(ctx, c.col, c.row, c.sheet))
          PutCell(ctx, 2, &c, SS_KIND_BLANK, 0, 0, 0, 0);
      }
      break;
    }
    case BLT_GOAL: {
      int a0 = arg(0), a2 = arg(2);
      if (!singleCell(ps, a0, ZTK_SEP)) fail(ps, FERR_GOAL_FIRST, 0);
      SetTokWord(ps->list[a0], kRefMode, 1);
      if (!singleCell(ps, a2, ZTK_SEP, ZTK_CLOSE)) fail(ps, FERR_GOAL_THIRD, 0);
      SetTokWord(ps->list[a2], kRefMode, 2);
      Coord c = resolveCell(ps, ps->list[a2]);
      // The third argument must name a cell that exists already. This test is left out while a
      // document loads.
      if (!ctx->loadingDoc && (!coordInside(c) || !GetCell(ctx, c.col, c.row, c.sheet)))
        fail(ps, FERR_GOAL_CELL, 0);
      break;
    }
    case BLT_ISNA:
    case BLT_ISBLANK: {
      int a0 = arg(0);
      // A range alone is tested cell by cell, in an array formula or an argument that
      // takes arrays.
      const bool range = a0 >= 0 && a0 + 1 < ps->nList && kindOf(ps->list[a0]) == ZTK_RANGE &&
                         kindOf(ps->list[a0 + 1]) == ZTK_CLOSE;
      if (range) break;
      if (!singleCell(ps, a0, ZTK_CLOSE)) fail(ps, n == BLT_ISNA ? FERR_ISNA_ARG : FERR_ISBLANK_ARG, 0);
      SetTokWord(ps->list[a0], kRefMode, 1);
      break;
    }
    case BLT_XLISBLANK: {
      // A workbook's ISBLANK of a cell reads the cell, of any other value is false.
      int a0 = arg(0);
      const bool range = a0 >= 0 && a0 + 1 < ps->nList && kindOf(ps->list[a0]) == ZTK_RANGE &&
                         kindOf(ps->list[a0 + 1]) == ZTK_CLOSE;
      if (!range && singleCell(ps, a0, ZTK_CLOSE)) SetTokWord(ps->list[a0], kRefMode, 1);
      break;
    }
    case BLT_ROW:
    case BLT_COLUMN:
      if (!noParens(ps->list[f]) && f + 2 >= ps->nList) fail(ps, FERR_ROW_EMPTY, 0);
      break;
    case BLT_LINEARFIT:
    case BLT_LOGFIT:
    case BLT_TREND:
    case BLT_GROWTH: {
      if (ctx->loadingDoc && ctx->doc->revision < 3.0) break;
      int a0 = arg(0);
      if (a0 < 0 || a0 >= ps->nList - 1 ||
          (kindOf(ps->list[a0]) != ZTK_RANGE && kindOf(ps->list[a0]) != ZTK_NAME))
        fail(ps, FERR_FIT_ARG, 0);
      if (n == BLT_TREND || n == BLT_GROWTH) {
        int a2 = arg(2);
        if (a2 >= 0 && kindOf(ps->list[a2]) == ZTK_CELL) SetTokWord(ps->list[a2], kRefMode, 1);
      }
      break;
    }
    case BLT_OFFSET: {
      int a0 = arg(0);
      if (a0 >= 0 && kindOf(ps->list[a0]) == ZTK_CELL) SetTokWord(ps->list[a0], kRefMode, 1);
      // For a name the mode goes into word 2, because word 8, used for cells, holds the name's id.
      if (a0 >= 0 && kindOf(ps->list[a0]) == ZTK_NAME) SetTokWord(ps->list[a0], 2, 1);
      break;
    }
    default: break;
  }
}

void FuncFlagger(SSX* ctx, ParseState* ps) {
  for (int i = 0; i < ps->nList; ++i) {
    unsigned char* t = ps->list[i];
    if (kindOf(t) != ZTK_FUNC) continue;
    // Arguments are checked before this function's marker goes in, since LcArg expects the first
    // argument two places behind the function. Functions inside the arguments come later in the
    // walk, so their markers are not there yet either.
    VfyArgs(ctx, ps, i);
    int n = fnNumber(t);
    int kind = n == BLT_IF ? ZTK_IFARGS
               : (n == BLT_ROW || n == BLT_COLUMN || n == BLT_SHEET || n == BLT_REFERENCE) ? ZTK_REFARGS
                                                                                             : ZTK_ARGS;
    // The marker goes behind the parenthesis, so SUM(A1) becomes function, "(", marker, cell, ")".
    // Without a list it comes right behind the function.
    int at = noParens(t) ? i + 1 : i + 2;
    if (at > ps->nList) at = ps->nList;
    insertAt(ps, at, add_tok(ps, kind, kind == ZTK_ARGS && BltTakesArrays(n) ? ZTK_ARRAY_ARGS : -1));
  }
}

void OperSyntax(SSX* ctx, ParseState* ps) {
  if (ps->nList == 0) fail(ps, FERR_MISSING_OPERAND, 0);
  int first = kindOf(ps->list[0]);
  // The text is expected to begin with "+" or "=". The loop below starts at the second token, and
  // PrsUnaries sets the first one aside.
  if (first != ZTK_PLUS && first != ZTK_EQ) SSFault(ctx, __FILE__, __LINE__);
  int d = 0, f = 0;
  // A is set when an operand has just ended, E when an argument list has just opened, and B when
  // the last function has no list. P, set up below, tells that a prefix operator may come. E is
  // what lets an empty list close.
  bool A = false, E = false, B = false;
  bool P = true;
  int prev = first;
  for (int i = 1; i < ps->nList; ++i) {
    unsigned char* t = ps->list[i];
    int k = kindOf(t);
    int at = posOf(ps, t);
    switch (k) {
      case ZTK_PLUS:
      case ZTK_MINUS: A = E = false, P = true; break;
      case ZTK_TIMES: case ZTK_DIVIDE: case ZTK_EQ: case ZTK_GT: case ZTK_GE: case ZTK_LT:
      case ZTK_LE: case ZTK_NE: case ZTK_AND: case ZTK_OR: case ZTK_POWER: case ZTK_XOR:
      case ZTK_CONCAT:
        if (!A) fail(ps, FERR_NO_LEFT_OPERAND, at);
        A = E = false, P = true;
        break;
      case ZTK_NOT:
        if (!P) fail(ps, FERR_NO_LEFT_OPERAND, at);
        A = E = false, P = true;
        break;
      case ZTK_OPEN:
        if (E) f = d + 1;
        ++d;
        if (A) fail(ps, FERR_OPERAND_AFTER_OPERAND, at);
        E = false, P = true;
        break;
      case ZTK_CLOSE:
        if (d == 0) fail(ps, FERR_PARENS, at);
        --d;
        // f follows the depth of the function's list, and closing the list lowers it by one. After
        // SUM(A1) at the top level f is 0 again, so a separator right behind it is refused.
        if (f == d + 1) f = d;
        if (!A && !E && prev != ZTK_TEXT) fail(ps, FERR_CLOSE_AFTER_OPERATOR, at);
        A = true, E = false, P = false;
        break;
      case ZTK_SEP:
        if (A && f != 0) {
        } else if (prev == ZTK_SEP) {
          // Two separators in a row stand for an empty argument, and a placeholder goes between
          // them, so F(A1,,B1) keeps three arguments. An empty first argument has the marker
          // before it and fails instead. VfyNullArgs checks later whether the function accepts the
          // gap.
          ps->nullPos[ps->nNull++] = int16_t(at);
          insertAt(ps, i, add_tok(ps, ZTK_NULLARG, -1));
          ++i;
        } else if (prev != ZTK_TEXT) {
          fail(ps, FERR_SEPARATOR, at);
        }
        A = E = false, P = true;
        break;
      case ZTK_ARGS:
      case ZTK_IFARGS:
      case ZTK_REFARGS:
        // A function without a list is complete at its marker and counts as an operand. With a
        // list, the marker is only the start of the arguments.
        if (B) A = true, E = false, P = false;
        else A = false, E = true, P = true;
        break;
      case ZTK_TEXT:
      case ZTK_ARRAY: A = true, E = false, P = false; break;
      case ZTK_FUNC:
        if (A) fail(ps, FERR_FUNC_AFTER_OPERAND, at);
        f = d + 1, E = false, P = true, B = noParens(t);
        break;
      default:
        if (A) fail(ps, FERR_OPERAND_AFTER_OPERAND, at);
        A = true, E = false, P = false;
        break;
    }
    prev = k;
  }
  // No single token is to blame for a parenthesis left open, so the error points to the end of the
  // text.
  if (d != 0) fail(ps, FERR_PARENS, int(std::strlen(ps->start)));
}

void PrsUnaries(ParseState* ps) {
  enum { Start, AfterOperand, AfterPlus, AfterMinus } state = Start;
  setAside(ps, ps->list[0]);
  int n = 0;
  for (int i = 1; i < ps->nList; ++i) {
    unsigned char* t = ps->list[i];
    int k = kindOf(t);
    bool operand;
    switch (k) {
      case ZTK_PLUS:
        if (state == AfterOperand) {
          ps->list[n++] = t;
          state = AfterPlus;
        }
        continue;   // a sign: not printed afterwards
      case ZTK_MINUS:
        if (state == AfterOperand) {
          ps->list[n++] = t;
          state = AfterMinus;
        } else if (state == AfterMinus) {
          // a - - b: both signs stay printed; an addition takes their place.
          setAside(ps, ps->list[n - 1]);
          setAside(ps, t);
          // The new addition has index -1 and is not printed, while the two signs set aside keep
          // their places. For a - - - b the third minus then finds a plus before it and becomes a
          // negation, which gives a + (-b).
          ps->list[n - 1] = add_tok(ps, ZTK_PLUS, -1);
          state = AfterPlus;
        } else if (n > 0 && kindOf(ps->list[n - 1]) == ZTK_NEGATE) {
          // Two negations cancel, so in a * - - b neither is left to evaluate, yet both are kept
          // for printing.
          setAside(ps, ps->list[n - 1]);
          setAside(ps, t);
          --n;
        } else {
          // The kind is changed in the token itself, so the sign keeps its index and its place in
          // the printed text.
          SetTokWord(t, 0, ZTK_NEGATE);
          ps->list[n++] = t;
        }
        continue;
      case ZTK_ARGS:
      case ZTK_IFARGS:
      case ZTK_REFARGS:
        // A marker directly behind its function belongs to one without a list, so a minus after it
        // subtracts. Behind a parenthesis it opens an argument, and a minus there is a sign.
        operand = n > 0 && kindOf(ps->list[n - 1]) == ZTK_FUNC;
        break;
      case ZTK_CLOSE: case ZTK_NUMBER: case ZTK_CELL: case ZTK_RANGE: case ZTK_NAME:
      case ZTK_LITERAL: case ZTK_TEXT: case ZTK_ARRAY: case ZTK_FUNC: case ZTK_BADCELL:
      case ZTK_BADRANGE: case ZTK_REF: case ZTK_NULLARG:
        operand = true;
        break;
      default: operand = false; break;
    }
    ps->list[n++] = t;
    state = operand ? AfterOperand : Start;
  }
  ps->nList = int16_t(n);
}

void PrsPostFix(ParseState* ps) {
  unsigned char* stack[PARSE_MAX_TOKENS + 1];
  unsigned char* out[PARSE_MAX_TOKENS + 1];
  int top = 0, nOut = 0;
  auto precTop = [&]() { return top ? ZtkPrecs[kindOf(stack[top - 1])] : 0; };
  for (int i = 0; i < ps->nList; ++i) {
    unsigned char* t = ps->list[i];
    int k = kindOf(t);
    int p = ZtkPrecs[k];
    if (p < 0) {
      out[nOut++] = t;
    } else if (k == ZTK_OPEN || k == ZTK_NEGATE) {
      // Both begin an operand and have nothing to their left, so nothing is taken off the stack
      // for them.
      stack[top++] = t;
    } else if (k == ZTK_SEP) {
      while (top && precTop() >= 4) out[nOut++] = stack[--top];
      out[nOut++] = t;
    } else if (p > precTop() && k != ZTK_CLOSE) {
      // Operators of equal rank do not pass this test and are taken off first, so a-b-c comes out
      // as a b - c - and groups from the left.
      stack[top++] = t;
    } else {
      while (top && precTop() >= p) out[nOut++] = stack[--top];
      if (k == ZTK_CLOSE) {
        while (top && kindOf(stack[top - 1]) != ZTK_OPEN) out[nOut++] = stack[--top];
        // Both parentheses go to the output too. Leaving them out would lose them from the printed
        // formula, which is built from the stored tokens.
        if (top) out[nOut++] = stack[--top];
        out[nOut++] = t;
      } else {
        stack[top++] = t;
      }
    }
  }
  while (top) out[nOut++] = stack[--top];
  std::memcpy(ps->list, out, size_t(nOut) * sizeof out[0]);
  ps->nList = int16_t(nOut);
}

void VfyNullArgs(ParseState* ps) {
  int k = 0;
  for (int i = 0; i < ps->nList && k < ps->nNull; ++i) {
    // Conversion does not reorder the placeholders, so the k-th one found here belongs to the k-th
    // noted position.
    if (kindOf(ps->list[i]) != ZTK_NULLARG) continue;
    int at = ps->nullPos[k++];
    int count = 0, owner = -1;
    for (int j = i + 1; j < ps->nList; ++j) {
      int kind = kindOf(ps->list[j]);
      if (TokIsMarker(kind)) ++count;
      else if (kind == ZTK_FUNC && --count == -1) {
        owner = j;
        break;
      }
    }
    if (owner < 0) fail(ps, FERR_SEPARATOR, at);
    int n = fnNumber(ps->list[owner]);
    if (!(Zbuiltins[n].flags3 & BFLAG_EMPTY_ARGS)) fail(ps, FERR_SEPARATOR, at);
    count = 0;
    int marker = -1;
    for (int j = i - 1; j >= 0; --j) {
      int kind = kindOf(ps->list[j]);
      if (kind == ZTK_FUNC) ++count;
      else if (TokIsMarker(kind) && --count == -1) {
        marker = j;
        break;
      }
    }
    int argNo = 1, depth = 0;
    // Arguments count from 1 by the separators at the owner's own level. In F(a,,c) one separator
    // lies between marker and placeholder, so argNo is 2.
    for (int j = marker + 1; j < i; ++j) {
      int kind = kindOf(ps->list[j]);
      if (TokIsMarker(kind)) ++depth;
      else if (kind == ZTK_FUNC) --depth;
      else if (kind == ZTK_SEP && depth == 0) ++argNo;
    }
    int limit = 0;
    switch (n) {
      case BLT_PAYMT: case BLT_PVAL: case BLT_FVAL: case BLT_NPER: case BLT_IRATE: limit = 3; break;
      case BLT_PPAYMT: case BLT_IPAYMT: case BLT_DDB: limit = 4; break;
      case BLT_LINEARFIT: case BLT_LOGFIT: case BLT_TREND: case BLT_GROWTH: limit = 1; break;
      case BLT_VDB: limit = 5; break;
      default: break;
    }
    // Arguments up to the limit must be present: with limit 3 an empty second argument fails and
    // an empty fourth passes. The default limit 0 allows a gap at any place.
    if (argNo <= limit) fail(ps, FERR_SEPARATOR, at);
  }
}

uint32_t buildObject(SSX* ctx, ParseState* ps) {
  // The two fours are the part token and the zeroed bytes behind the last token. The sums below
  // must select the same tokens as the copy loops, or the copies would run past the object.
  int32_t size = FORM_TOKENS_AT + 4 + 4;
  for (int i = 0; i < ps->nList; ++i) size += ZtkSizes[kindOf(ps->list[i])];
  for (int i = 0; i < ps->nAside; ++i)
    if (indexOf(ps->aside[i]) >= 0) size += ZtkSizes[kindOf(ps->aside[i])];
  uint32_t id = objAlloc(ctx, size, SS_TYPE_FORM);
  if (!id) return 0;
  auto* bytes = static_cast<unsigned char*>(ObjPtr(ctx, id));
  std::memset(bytes, 0, size_t(size));
  auto* f = reinterpret_cast<FormObj*>(bytes);
  f->macro = ps->macro;
  f->size = size;
  unsigned char* at = bytes + FORM_TOKENS_AT;
  for (int i = 0; i < ps->nList; ++i) {
    int n = ZtkSizes[kindOf(ps->list[i])];
    std::memcpy(at, ps->list[i], size_t(n));
    at += n;
  }
  // The part token divides the postfix list from the tokens kept for printing. The printer walks
  // both sides and sorts by index, so the order of the second part does not matter to it.
  SetTokWord(at, 0, ZTK_PART);
  SetTokWord(at, 1, 1);
  at += 4;
  for (int i = ps->nAside - 1; i >= 0; --i) {
    if (indexOf(ps->aside[i]) < 0) continue;
    int n = ZtkSizes[kindOf(ps->aside[i])];
    std::memcpy(at, ps->aside[i], size_t(n));
    at += n;
  }
  return id;
}

// What the tokens cut so far hold, given back when a compilation fails.
void releaseMade(SSX* ctx, ParseState* ps) {
  // The walk covers all tokens made, not the list, because a failure can come when some are
  // already set aside.
  for (int i = 0; i < ps->nMade; ++i) {
    const unsigned char* t = ps->made[i];
    int k = kindOf(t);
    uint32_t held = TokLong(t, 4);
    if (!held) continue;   // cut, but failed before it took its content
    if (k == ZTK_COMMENT || k == ZTK_TEXT) strfree(ctx, held);
    else if (k == ZTK_ARRAY) ssFreeArrayConst(ctx, held);
  }
  dropArrayWork(ps);
}

void startState(ParseState* ps, char* text, int col, int row, int sheet) {
  ps->errMsg = 0;
  ps->errPos = 0;
  ps->cur = ps->start = text;
  ps->opExpected = 0;
  ps->nMade = ps->nList = ps->nAside = 0;
  ps->baseCol = int16_t(col);
  ps->baseRow = row;
  ps->baseSheet = int16_t(sheet);
  ps->nextIndex = 0;
  ps->arenaUsed = 0;
  ps->nNull = 0;
  ps->macro = 0;
  // Only the counts are cleared. The row and element buffers with their room stay, so a freshly
  // allocated state must have them set to null before its first use.
  ps->nRows = ps->nElems = 0;
}

// The passes, between the arming of the jump buffer and the release of the state.
int lexAll(SSX* ctx, ParseState* ps);
// The order is fixed: spaces go first so that neighbours can be compared, markers must be in
// before OperSyntax reads them, and signs must be settled before precedence is applied. The search
// for the owner of an empty argument needs the postfix order.
uint32_t compile(SSX* ctx, ParseState* ps) {
  lexAll(ctx, ps);
  SpaceOut(ps);
  FuncFlagger(ctx, ps);
  OperSyntax(ctx, ps);
  PrsUnaries(ps);
  PrsPostFix(ps);
  if (ps->nNull) VfyNullArgs(ps);
  return buildObject(ctx, ps);
}

// The jump buffer is armed here, in a frame of plain data only.
uint32_t guarded(SSX* ctx, ParseState* ps) {
  if (setjmp(ps->jmp) == 0) return compile(ctx, ps);
  releaseMade(ctx, ps);
  return 0;
}

// One state serves every compilation; one started from inside another (through a
// put or a message shown while compiling) gets its own.
ParseState gState;
bool gStateBusy;

}  // namespace

namespace {
int lexAll(SSX* ctx, ParseState* ps) {
  Lexer lx{ctx, ps};
  while (GetToken(lx)) {
  }
  ps->list[ps->nList] = nullptr;
  return ps->nList;
}
}  // namespace

int GetToks(SSX* ctx) {
  ParseState* ps = ctx->parse;
  if (!ps) return 0;
  // The lexer's errors come back here for the time of this call.
  jmp_buf outer;
  std::memcpy(&outer, &ps->jmp, sizeof outer);
  // After an error n is still 0, since lexAll never returned a count; the message and position
  // stay in the parse state.
  int n = 0;
  if (setjmp(ps->jmp) == 0) n = lexAll(ctx, ps);
  std::memcpy(&ps->jmp, &outer, sizeof outer);
  return n;
}

uint32_t GetExp(SSX* ctx, char* text, int col, int row, int sheet, int* msg, int* pos) {
  ssLoadVocabulary(ctx);
  bool own = !gStateBusy;
  ParseState* ps = own ? &gState : static_cast<ParseState*>(KvMalloc(sizeof(ParseState)));
  if (own) gStateBusy = true;
  if (!own) {
    // The allocated state starts with undefined content, and pushKel would otherwise pass a stray
    // pointer to the reallocation. The static state begins zeroed.
    ps->rows = ps->elems = nullptr;
    ps->roomRows = ps->roomElems = 0;
  }
  startState(ps, text, col, row, sheet);
  ps->outer = ctx->parse;
  int16_t oldSheet = ctx->parseSheet;
  int oldTrap = FPExceptionType;
  ctx->parse = ps;
  ctx->parseSheet = int16_t(sheet);
  FPExceptionType = 1;
  uint32_t id = guarded(ctx, ps);
  // The message and position are written on failure only, so a caller cannot read them as a sign
  // of success.
  if (!id) {
    if (msg) *msg = ps->errMsg;
    if (pos) *pos = ps->errPos;
  }
  // Both outcomes pass through here, because guarded catches the jump. The enclosing compilation
  // gets its trap mode, state and sheet back.
  FPExceptionType = oldTrap;
  ctx->parse = ps->outer;
  ctx->parseSheet = oldSheet;
  if (own) {
    gStateBusy = false;
  } else {
    KvFree(ps->rows);
    KvFree(ps->elems);
    KvFree(ps);
  }
  if (!id) return 0;
  // The mark is read before sharing, because the id that comes back may be another object's; it is
  // then written to whichever object is returned.
  int16_t macro = static_cast<FormObj*>(ObjPtr(ctx, id))->macro;
  id = shareform(ctx, id);
  static_cast<FormObj*>(ObjPtr(ctx, id))->macro = macro;
  return id;
}
