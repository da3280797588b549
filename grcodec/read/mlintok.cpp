// Tokens of the graphics text document: white space and punctuation are skipped,
// comment lines are kept for the next object, "*" lines go to the document reader,
// words are classified through the object names, the keywords and the value words,
// and numbers, strings and groups become the token's value list.
#include "mlintok.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "afileinfo.h"
#include "cvtstream.h"
#include "gedoc.h"

namespace {

constexpr int kCommentLine = 256;

// The size index in siz that each word of siz1 stands for.
constexpr int kSiz1ToSiz[4] = {5, 1, 3, 7};

bool digit(int c) { return c >= '0' && c <= '9'; }
bool upper(int c) { return c >= 'A' && c <= 'Z'; }
bool letter(int c) { return upper(c) || (c >= 'a' && c <= 'z'); }

int getch(GE* ge, CvtState* st) { return st->getcFn(ge, st); }
void ungetch(GE* ge, CvtState* st, int c) { st->ungetcFn(ge, st, c); }

// Room for one more byte and the terminator in the token text.
void reserve(GE* ge, CvtState* st, int length) {
  while (length >= st->scratchSize - 1) {
    const int before = st->scratchSize;
    CvtBiggerBuffer(ge, st, 1);
    if (st->scratchSize == before) throw CvtEndOfInput{};  // no memory: reading cannot go on
  }
}

void setText(GE* ge, CvtState* st, const std::string& text) {
  reserve(ge, st, int(text.size()));
  std::memcpy(st->scratch, text.c_str(), text.size() + 1);
}

CvtTokVal* appendVal(GE* ge, CvtState* st) {
  auto* grown = static_cast<CvtTokVal*>(regloc(ge, st->tokVals, sizeof(CvtTokVal) * size_t(st->tokValCount + 1)));
  if (!grown) throw CvtEndOfInput{};
  st->tokVals = grown;
  CvtTokVal* v = &grown[st->tokValCount++];
  *v = CvtTokVal{};
  return v;
}

// The 8-bit escapes of documents before 7-bit text: "^" and two hexadecimal digits,
// and a backslash before a character that stands for itself.
int hexDigit(int c) { return digit(c) ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1; }

void NormalizeIn2_1(const char* in, char* out) {
  while (*in) {
    if (in[0] == '^' && hexDigit(in[1]) >= 0 && hexDigit(in[2]) >= 0) {
      *out++ = char(hexDigit(in[1]) * 16 + hexDigit(in[2]));
      in += 3;
    } else if (in[0] == '\\' && in[1]) {
      *out++ = in[1];
      in += 2;
    } else {
      *out++ = *in++;
    }
  }
  *out = 0;
}

// Backslash escapes of 16-bit text, decoded in place: the new length.
int CvtInSpecialChars(uint16_t* text, int length) {
  int out = 0;
  for (int i = 0; i < length; i++) {
    uint16_t c = text[i];
    if (c == '\\' && i + 1 < length) {
      c = text[++i];
      if (c == 'n') c = '\n';
      else if (c == 't') c = '\t';
    }
    text[out++] = c;
  }
  text[out] = 0;
  return out;
}

bool matchesWord(const char* word, const char* const* table, int count, int* index) {
  *index = kgWordIndex(KgWordTable{table, count}, word);
  return *index >= 0;
}

}  // namespace

void cvtClearTokVals(GE* ge, CvtState* st) {
  for (int i = 0; i < st->tokValCount; i++)
    if (st->tokVals[i].type == TV_STRING && st->tokVals[i].text) gfree(ge, st->tokVals[i].text);
  gfree(ge, st->tokVals);
  st->tokVals = nullptr;
  st->tokValCount = 0;
}

int mlInTok(GE* ge, CvtState* st, int skip) {
  if (st->pushedTok) {
    st->pushedTok = 0;
    return st->tokKind;
  }
  cvtParseTok(ge, st);
  while (skip == 1 && st->tokKind == TK_NONE) {
    cvtParseTok(ge, st);  // the unknown word's argument
    cvtParseTok(ge, st);
  }
  return st->tokKind;
}

void cvtParseTok(GE* ge, CvtState* st) {
  st->tokKind = TK_NONE;
  int c = 0;
  while (st->tokKind == TK_NONE) {
    c = getch(ge, st);
    if (c == '#') {
      cvtReadComment(ge, st);
    } else if (c == '*') {
      cvtReadStandard(ge, st);
      if (st->tokKind == TK_END) {
        cvtClearTokVals(ge, st);
        return;
      }
    } else if (c == '\n') {
      st->lineNumber++;
    } else if (c == '<') {
      st->tokKind = TK_GROUP;
    } else if (c == '.') {
      st->tokKind = TK_OBJECT;
    } else if (letter(c)) {
      st->tokKind = TK_KEYWORD;
    } else if (c == '-' || c == '+' || digit(c)) {
      st->tokKind = TK_NUMBER;
    } else if (c == '"') {
      st->tokKind = TK_STRING;
    }
  }
  ungetch(ge, st, c);
  cvtReadToken(ge, st);
}

void cvtReadToken(GE* ge, CvtState* st) {
  cvtClearTokVals(ge, st);
  switch (st->tokKind) {
    case TK_KEYWORD: cvtReadTok(ge, st); break;
    case TK_STRING: cvtReadStr(ge, st); break;
    case TK_NUMBER: cvtReadNum(ge, st); break;
    case TK_OBJECT: cvtReadObj(ge, st); break;
    case TK_GROUP: cvtReadGrp(ge, st); break;
    default: break;
  }
}

void cvtTokToBuf(GE* ge, CvtState* st, int start) {
  int n = start;
  for (;;) {
    int c = getch(ge, st);
    if (!(letter(c) || digit(c) || c == '.' || c == '-' || c == '*' || c == '_')) {
      ungetch(ge, st, c);
      break;
    }
    if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
    if (c == '-') c = '_';
    reserve(ge, st, n);
    st->scratch[n++] = char(c);
  }
  reserve(ge, st, n);
  st->scratch[n] = 0;
}

void cvtObjTokSearch(GE*, CvtState* st) {
  const char* word = st->scratch;
  int index;
  if (word[0] == '.') {
    st->tokKind = TK_OBJECT;
    st->tokIndex = matchesWord(word, pnm2, 13, &index) ? index : -1;
  } else if (matchesWord(word, pnm, 13, &index)) {
    st->tokKind = TK_OBJECT;
    st->tokIndex = index;
  }
}

int cvtKeyword(const char* word) {
  static const bool ready = (InitTokens(), true);
  (void)ready;
  if (!upper(word[0])) return -1;
  int i = TokPointers[word[0] - 'A'];
  if (i < 0) return -1;
  for (; i < kTokCount && tok[i][0] == word[0]; i++)
    if (tok[i][1] == word[1] && std::strcmp(tok[i], word) == 0) return i;
  return -1;
}

int cvtTokTokSearch(GE*, CvtState* st) { return cvtKeyword(st->scratch); }

void cvtAuxTokSearch(GE*, CvtState* st) {
  for (const KgWordTable& table : kgValueTables) {
    int index;
    if (!matchesWord(st->scratch, table.words, table.count, &index)) continue;
    st->tokKind = TK_VALUE;
    st->tokIndex = table.words == siz1 ? kSiz1ToSiz[index] : index;
    return;
  }
}

void cvtReadTok(GE* ge, CvtState* st) {
  cvtTokToBuf(ge, st, 0);
  const char* word = st->scratch;
  for (int i = 0; i < 2; i++)
    if (std::strcmp(word, tst[i]) == 0 || std::strcmp(word, sts[i]) == 0) {
      st->tokKind = TK_SWITCH;
      st->tokIndex = i;
      return;
    }
  st->tokKind = TK_NONE;
  st->tokIndex = 0;
  st->tokValCount = 0;
  cvtObjTokSearch(ge, st);
  if (st->tokKind != TK_NONE) return;
  const int keyword = cvtTokTokSearch(ge, st);
  if (keyword >= 0) {
    st->tokKind = TK_KEYWORD;
    st->tokIndex = keyword;
    return;
  }
  cvtAuxTokSearch(ge, st);
}

void cvtReadObj(GE* ge, CvtState* st) {
  cvtTokToBuf(ge, st, 0);
  st->tokIndex = 0;
  cvtObjTokSearch(ge, st);
}

void cvtReadNum(GE* ge, CvtState* st) {
  std::string whole, fraction;
  int c = getch(ge, st);
  if (c != '+') whole += char(c);
  while (digit(c = getch(ge, st))) whole += char(c);
  CvtTokVal* v;
  if (c != '.') {
    ungetch(ge, st, c);
    setText(ge, st, whole);
    v = appendVal(ge, st);
    v->type = TV_INT;
    v->whole = std::strtoll(whole.c_str(), nullptr, 10);
    v->i = int32_t(uint32_t(uint64_t(v->whole)));
    return;
  }
  while (digit(c = getch(ge, st))) fraction += char(c);
  int exponent = 0;
  std::string text = whole + "." + fraction;
  if (c == 'e') {
    const bool negative = getch(ge, st) == '-';
    int digits = 0;
    while (digits < 3) {
      c = getch(ge, st);
      if (!digit(c)) {
        ungetch(ge, st, c);
        break;
      }
      exponent = exponent * 10 + (c - '0');
      digits++;
    }
    if (negative) exponent = -exponent;
  } else {
    ungetch(ge, st, c);
  }
  setText(ge, st, text);
  const std::string number = whole + "." + (fraction.empty() ? "0" : fraction) + "00000";
  char* end = nullptr;
  double value = std::strtod(number.c_str(), &end);
  if (end == number.c_str()) value = 0.0;
  if (exponent) value *= std::pow(10.0, exponent);
  v = appendVal(ge, st);
  v->type = TV_REAL;
  v->d = value;
}

void cvtReadStr(GE* ge, CvtState* st) {
  getch(ge, st);  // the opening quote
  int n = 0;
  for (;;) {
    int c = getch(ge, st);
    if (c == '"') break;
    if (c == '\n') {
      st->lineNumber++;
      c = getch(ge, st);
      if (c == ' ') continue;
    } else if (c == '\\') {
      reserve(ge, st, n);
      st->scratch[n++] = char(c);
      c = getch(ge, st);
    }
    reserve(ge, st, n);
    st->scratch[n++] = char(c);
  }
  reserve(ge, st, n);
  st->scratch[n] = 0;
  auto* text = static_cast<uint16_t*>(gloc(ge, sizeof(uint16_t) * size_t(n + 1)));
  if (!text) throw CvtEndOfInput{};
  int length;
  if (st->fileInfo.version < 300) {
    std::string bytes(size_t(n) + 1, '\0');
    NormalizeIn2_1(st->scratch, bytes.data());
    length = CvtMbToWStr(ge, bytes.c_str(), text);
  } else {
    length = NormalizeIn16(st->scratch, text, n + 1, &st->fileInfo.encoding);
    length = CvtInSpecialChars(text, length);
  }
  CvtTokVal* v = appendVal(ge, st);
  v->type = TV_STRING;
  v->len = length;
  v->text = text;
}

void cvtReadNaN(GE* ge, CvtState* st) {
  const int a = getch(ge, st), b = getch(ge, st), c = getch(ge, st);
  if (a == 'N' && b == 'a' && c == 'N') {
    CvtTokVal* v = appendVal(ge, st);
    v->type = TV_INT;
  }
}

void cvtReadGrp(GE* ge, CvtState* st) {
  getch(ge, st);  // "<"
  for (;;) {
    const int c = getch(ge, st);
    if (c == '>') return;
    if (c == '\n') {
      st->lineNumber++;
    } else if (c == '-' || c == '+' || digit(c)) {
      ungetch(ge, st, c);
      cvtReadNum(ge, st);
    } else if (c == '"') {
      ungetch(ge, st, c);
      cvtReadStr(ge, st);
    } else if (c == 'N') {
      ungetch(ge, st, c);
      cvtReadNaN(ge, st);
    }
  }
}

int64_t cvtTokToWhole(CvtState* st) {
  if (st->tokKind != TK_NUMBER || st->tokValCount < 1) return 0;
  const CvtTokVal& v = st->tokVals[0];
  if (v.type == TV_INT) return v.whole;
  if (!(std::fabs(v.d) < 9.2e18)) return 0;
  return int64_t(v.d);
}

// An integer keeps its low 32 bits; a real beyond 32 bits is 0.
int32_t cvtTokToInt(CvtState* st) {
  const int64_t w = cvtTokToWhole(st);
  const bool real = st->tokKind == TK_NUMBER && st->tokValCount >= 1 && st->tokVals[0].type != TV_INT;
  if (real && !(w > INT32_MIN && w <= INT32_MAX)) return 0;
  return int32_t(uint32_t(uint64_t(w)));
}

double cvtTokToFlt(CvtState* st) {
  if (st->tokKind != TK_NUMBER || st->tokValCount < 1) return 0.0;
  const CvtTokVal& v = st->tokVals[0];
  return v.type == TV_INT ? double(v.i) : v.d;
}

char* cvtGetStrFromTokVal(GE* ge, CvtState* st, int i) {
  if (i < 0 || i >= st->tokValCount || st->tokVals[i].type != TV_STRING || !st->tokVals[i].text) return nullptr;
  const CvtTokVal& v = st->tokVals[i];
  auto* out = static_cast<char*>(gloc(ge, size_t(v.len) + 1));
  if (out) WideToMultiStr(ge, v.text, out);
  return out;
}

char* cvtTokToStr(GE* ge, CvtState* st) { return cvtGetStrFromTokVal(ge, st, 0); }

void cvtReadComment(GE* ge, CvtState* st) {
  char line[kCommentLine];
  if (!st->fgetsFn(ge, st, line, kCommentLine)) throw CvtEndOfInput{};
  const size_t n = std::strlen(line);
  if (n && line[n - 1] == '\n') line[n - 1] = 0;
  st->lineNumber++;
  auto* grown = static_cast<char**>(regloc(ge, st->comments, sizeof(char*) * size_t(st->commentCount + 1)));
  if (!grown) return;
  st->comments = grown;
  char* copy = static_cast<char*>(gloc(ge, std::strlen(line) + 1));
  if (!copy) return;
  std::strcpy(copy, line);
  st->comments[st->commentCount++] = copy;
}

void mlInTossSegment(GE* ge, CvtState* st) {
  const int32_t kind = st->tokKind, index = st->tokIndex;
  static const int end = cvtKeyword("END");
  for (;;) {
    if (mlInTok(ge, st, 0) != TK_KEYWORD || st->tokIndex != end) continue;
    const int next = mlInTok(ge, st, 0);
    if (next == kind && st->tokIndex == index) return;
    st->pushedTok = 1;  // the token after END may itself be an END
  }
}

int cvtSegmentTerminator(GE*, CvtState* st) {
  if (st->tokKind != TK_KEYWORD) return 0;
  static const int sections[] = {cvtKeyword("COLORMAP"), cvtKeyword("FILLNAMES"), cvtKeyword("HDRFTR"),
                                 cvtKeyword("CHART"),    cvtKeyword("PART"),      cvtKeyword("PICTURE")};
  static const int session = cvtKeyword("SESSION");
  for (int s : sections)
    if (st->tokIndex == s) return 1;
  return st->tokIndex == session && st->fileInfo.version > 299;
}

void mlInError(CvtState* st, int number) {
  std::fprintf(stderr, "Err #%d; line %d: `%s'\n", number, st->lineNumber, st->scratch ? st->scratch : "");
  std::fflush(stderr);
}

int mlInName(GE* ge, CvtState* st) { return mlInTok(ge, st, 0); }
