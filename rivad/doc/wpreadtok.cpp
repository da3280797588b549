// The tokenizer of the Dedir reader: characters of the current line become tokens
// (words, numbers, quoted strings, and the single characters "<", ">", ":" and
// "#"), classified by one hash of the keyword tables: the current keywords shared
// with the writer, the older keywords and the short forms of the terse form.
#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "wpattrs.h"
#include "wpkeywords.h"
#include "wpreadint.h"
#include "xlt.h"

namespace {

constexpr int WP_TOK_BUCKETS = 1010;
struct TokHashNode {
  TokHashNode* next;
  const char* keyword;
  int code;
  size_t length;  // of keyword: most words of a chain differ in it
};
// The hash lives for the process: built on first use, never freed.
TokHashNode* WpTokHashTable[WP_TOK_BUCKETS];
bool WpTokHashTableInited = false;

// The bucket of a word: WpStrHashVal of it, from its known length.
unsigned bucketOf(const char* text, size_t length) {
  return unsigned(WpBufHashVal(nullptr, text, length)) % WP_TOK_BUCKETS;
}

// Whether n bytes at a and b are the same. Words are short: up to 16 bytes they
// are compared as two overlapping words of the widest size that fits.
[[gnu::always_inline]] inline bool sameBytes(const char* a, const char* b, size_t n) {
  auto same = [a, b, n](auto word) {
    decltype(word) x, y, u, v;
    memcpy(&x, a, sizeof x);
    memcpy(&y, b, sizeof y);
    memcpy(&u, a + n - sizeof u, sizeof u);
    memcpy(&v, b + n - sizeof v, sizeof v);
    return x == y && u == v;
  };
  if (n > 16) return memcmp(a, b, n) == 0;
  if (n >= 8) return same(uint64_t{});
  if (n >= 4) return same(uint32_t{});
  if (n >= 2) return same(uint16_t{});
  return n == 0 || a[0] == b[0];
}

// The keywords met lately, by a cheap mix of their length and end characters;
// a keyword's code is the same whichever way it is found. A slot is only filled
// once the keyword tables are built.
const TokHashNode* gRecentKeywords[1024];
[[gnu::always_inline]] inline const TokHashNode*& recentSlot(const char* text, size_t n) {
  auto t = reinterpret_cast<const unsigned char*>(text);
  return gRecentKeywords[(n * 131 + t[0] * 31 + t[n - 1] * 7 + t[n / 2]) & 1023];
}

void addKeyword(const char* keyword, int code) {
  size_t length = strlen(keyword);
  auto* node = new TokHashNode{nullptr, keyword, code, length};
  unsigned b = bucketOf(keyword, length);
  node->next = WpTokHashTable[b];
  WpTokHashTable[b] = node;
}

void addTable(const WpKeyword* table) {
  for (const WpKeyword* k = table; k->keyword; ++k) addKeyword(k->keyword, k->code);
}

void appendChar(int& n, char c, WPX* wp) {
  WpReadState& r = WPREAD;
  if (n > WP_TOKEN_MAX) wpReadError(wp, XLT("Line too long"));
  r.tokenBuf[size_t(n++)] = c;
}

// The first word of a star line: "*BEGIN", "*END", "*HOOK" and their kin.
std::string starWord(const char* line, int* after) {
  int i = 0;
  while (line[i] && line[i] != ' ' && line[i] != '\t' && line[i] != '\n') ++i;
  *after = i;
  return std::string(line, size_t(i));
}

std::string nextWord(const char* line, int* pos) {
  int i = *pos;
  while (line[i] == ' ' || line[i] == '\t' || line[i] == '\n') ++i;
  int start = i;
  while (line[i] && line[i] != ' ' && line[i] != '\t' && line[i] != '\n') ++i;
  *pos = i;
  return std::string(line + start, size_t(i - start));
}

// Characters that a token takes as they come, with no rule of their own: inside a
// quoted string, in a word, and in a word of a wide token (where "#" is ordinary).
struct PlainChars {
  bool inQuote[256], word[256], wideWord[256];
};
constexpr PlainChars plainChars() {
  PlainChars p{};
  for (int c = 0; c < 256; ++c) {
    bool special = c == '"' || c == '\\' || c == '\n' || c == '\r';
    bool separator = c == ' ' || c == '\t' || c == ':' || c == '<' || c == '>';
    p.inQuote[c] = !special;
    p.wideWord[c] = !special && !separator;
    p.word[c] = p.wideWord[c] && c != '#';
  }
  return p;
}
constexpr PlainChars kPlain = plainChars();

// Takes the run of plain characters that follows on the current line straight into
// the token, as many as fit before the token is too long (the next character then
// fails as it would one at a time).
// The run starts at from in the line of lineLen characters; the place after the run
// is returned. Kept apart from the reader record so that the places stay in
// registers across the writes into the token.
[[gnu::always_inline]] inline int takeRunAt(const char* line, int from, int lineLen, char* token, int& n,
                                            const bool* plain) {
  int end = std::min(lineLen, from + (WP_TOKEN_MAX + 1 - n)), k = from;
  while (k < end && plain[static_cast<unsigned char>(line[k])]) ++k;
  size_t length = size_t(k - from);
  memcpy(token + n, line + from, length);
  n += int(length);
  return k;
}

[[gnu::always_inline]] inline void takeRun(int& n, const bool* plain) {
  WpReadState& r = WPREAD;
  r.linePos = takeRunAt(r.lineBuf.data(), r.linePos, r.lineLen, r.tokenBuf.data(), n, plain);
}

// The token that collect finds past what it takes at once: from the current place
// of the line, or the lines that follow, on to the end of the token.
// It goes on from a token begun by collect: n characters taken, inside a quoted
// string when quote is set.
[[gnu::noinline]] void collectRest(WPX* wp, bool wide, int n = 0, bool quote = false) {
  WpReadState& r = WPREAD;
  char* buf = r.tokenBuf.data();
  bool escape = false;
  int depth = 0;
  for (;;) {
    int c = wpNextChar(wp);
    if (c < 0) break;
    if (!wide && r.linePos == 1 && c == '*') {
      // An embedded document between "*BEGIN" and "*END" is passed over whole.
      const char* line = r.lineBuf.data();
      int pos = 0;
      std::string word = starWord(line, &pos);
      if (word == "*BEGIN" || word == "*START") {
        ++depth;
      } else if (word == "*END") {
        --depth;
      } else if (depth == 0 && word == "*HOOK") {
        std::string name = nextWord(line, &pos);
        std::string value = nextWord(line, &pos);
        wpAddHook(wp, name, value);
      }
      r.linePos = r.lineLen;
      continue;
    }
    if (depth > 0) {
      r.linePos = r.lineLen;
      continue;
    }
    if (escape) {
      appendChar(n, c == 'n' ? '\n' : char(c), wp);
      escape = false;
      continue;
    }
    switch (c) {
      case ' ':
      case '\t':
        if (quote) {
          appendChar(n, char(c), wp);
          takeRun(n, kPlain.inQuote);
          continue;
        }
        if (n) goto done;
        continue;
      case '\n':
      case '\r':
        if (quote) wpReadError(wp, XLT("End of line detected in a quoted string"));
        if (n) goto done;
        continue;
      case '"':
        if (quote) goto done;
        if (n) wpReadError(wp, XLT("Quote in illegal place."));
        appendChar(n, '"', wp);
        quote = true;
        continue;
      case '#':
        if (wide) break;
        [[fallthrough]];
      case ':':
      case '<':
      case '>':
        if (quote) break;
        if (!n) {
          appendChar(n, char(c), wp);
          goto done;
        }
        r.heldChar = char(c);
        goto done;
      case '\\':
        if (quote) { escape = true; continue; }
        wpReadError(wp, XLT("Illegal character '\\'"));
      default:
        break;
    }
    appendChar(n, char(c), wp);
    takeRun(n, quote ? kPlain.inQuote : wide ? kPlain.wideWord : kPlain.word);
    if (quote || r.linePos >= r.lineLen) continue;
    // What ends a word mid-line ends the token at once, as the loop would find.
    switch (char next = r.lineBuf[size_t(r.linePos)]) {
      case ' ':
      case '\t':
      case '\n':
      case '\r':
        ++r.linePos;
        goto done;
      case '#':
        if (wide) continue;
        [[fallthrough]];
      case ':':
      case '<':
      case '>':
        ++r.linePos;
        r.heldChar = next;
        goto done;
      default:
        continue;
    }
  }
done:
  buf[n] = 0;
  r.tokenLen = n;
}

// The keyword code of a token of one of the single characters "<", ">", ":" and
// "#", which most tokens are: looked up once.
[[gnu::always_inline]] inline int singleCharCode(char c) {
  static const int codes[4] = {wpKeywordCode("<", 1), wpKeywordCode(">", 1), wpKeywordCode(":", 1),
                               wpKeywordCode("#", 1)};
  return codes[c == '<' ? 0 : c == '>' ? 1 : c == ':' ? 2 : 3];
}

// A token of the single character c, its code known.
[[gnu::always_inline]] inline void singleCharToken(char c) {
  WpReadState& r = WPREAD;
  char* buf = r.tokenBuf.data();
  buf[0] = c;
  buf[1] = 0;
  r.tokenLen = 1;
  r.tokenCode = singleCharCode(c);
  r.tokenCodeKnown = true;
}

// Collects the next token into the token buffer. A wide token (the text of "text"
// statements) takes "#" as an ordinary character and passes star lines on. A held
// character, and inside a line (past its first character, where a star line is
// told) the blanks before a token, a token of one character, and a word or a
// quoted string without escapes that ends on the line, are most tokens: they are
// taken here, without a call; any other token goes on in collectRest.
[[gnu::always_inline]] inline void collect(WPX* wp, bool wide) {
  WpReadState& r = WPREAD;
  if (r.tokenBuf.empty()) r.tokenBuf.resize(WP_TOKEN_BUF_SIZE);
  r.tokenCodeKnown = false;
  if (char held = r.heldChar) {
    r.heldChar = 0;
    singleCharToken(held);
    return;
  }
  const char* line = r.lineBuf.data();
  char* token = r.tokenBuf.data();
  const int lineLen = r.lineLen;
  int pos = r.linePos;
  // A token of n characters taken whole, the line going on at next.
  auto ended = [&](int next, int n) {
    r.linePos = next;
    token[n] = 0;
    r.tokenLen = n;
  };
  if (pos >= 1) {
    for (; pos < lineLen; ++pos) {
      char c = line[pos];
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
      if (c == ':' || c == '<' || c == '>' || (c == '#' && !wide)) {
        r.linePos = pos + 1;
        singleCharToken(c);
        return;
      }
      int n = 0;
      if (c == '"') {
        token[0] = '"';
        n = 1;
        pos = takeRunAt(line, pos + 1, lineLen, token, n, kPlain.inQuote);
        if (pos < lineLen && line[pos] == '"') {
          ended(pos + 1, n);
          return;
        }
        r.linePos = pos;
        collectRest(wp, wide, n, true);
        return;
      }
      const bool* plain = wide ? kPlain.wideWord : kPlain.word;
      if (!plain[static_cast<unsigned char>(c)]) break;
      pos = takeRunAt(line, pos, lineLen, token, n, plain);
      if (pos < lineLen) {
        // What ends a word mid-line ends the token at once.
        char next = line[pos];
        bool blank = next == ' ' || next == '\t' || next == '\n' || next == '\r';
        if (blank || next == ':' || next == '<' || next == '>' || (next == '#' && !wide)) {
          if (!blank) r.heldChar = next;
          ended(pos + 1, n);
          return;
        }
      }
      r.linePos = pos;
      collectRest(wp, wide, n, false);
      return;
    }
    r.linePos = pos;
  }
  collectRest(wp, wide);
}

// An empty text (the end of the input) counts as a number too, and a malformed
// one, so that no loop over items runs on at the end of the input.
bool isNumberStart(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 0; }

// The decimal number at the start of a text, the rest ignored. Only the decimal
// form counts: "0x1.8" is 0 and "-inf." or "+nan." are no infinity or NaN, which
// would reach lengths and scales that hold finite values only.
// True for digits (after an optional sign) followed by "e" or "E", an optional sign
// and at least one digit.
bool hasExponent(const char* t) {
  auto digit = [&](const char* p) { return *p >= '0' && *p <= '9'; };
  const char* p = t + (*t == '-' || *t == '+');
  if (!digit(p)) return false;
  while (digit(p)) ++p;
  if (*p != 'e' && *p != 'E') return false;
  ++p;
  if (*p == '-' || *p == '+') ++p;
  return digit(p);
}

double decimalValue(const char* t) {
  auto digit = [&](size_t k) { return isdigit(static_cast<unsigned char>(t[k])) != 0; };
  size_t i = 0;
  if (t[i] == '-' || t[i] == '+') ++i;
  while (digit(i)) ++i;
  if (t[i] == '.') ++i;
  while (digit(i)) ++i;
  if ((t[i] == 'e' || t[i] == 'E') && i) {
    size_t j = i + 1;
    if (t[j] == '-' || t[j] == '+') ++j;
    if (digit(j)) {
      i = j;
      while (digit(i)) ++i;
    }
  }
  double v = strtod(std::string(t, i).c_str(), nullptr);
  return std::isfinite(v) ? v : v > 0 ? DBL_MAX : -DBL_MAX;
}

// The decimal integer at the start of a text (a sign, then digits), the rest
// ignored; beyond the 32 bits of the format's integers it is held just past them.
long long leadingInteger(const char* t) {
  bool negative = *t == '-';
  if (*t == '-' || *t == '+') ++t;
  long long v = 0;
  for (; *t >= '0' && *t <= '9'; ++t)
    if (v <= INT_MAX) v = v * 10 + (*t - '0');
  return negative ? -v : v;
}

}  // namespace

namespace {
// The token pushed back, else the next one collected.
[[gnu::always_inline]] inline const char* nextToken(WPX* wp) {
  WpReadState& r = WPREAD;
  if (r.pushedBack) {
    r.pushedBack = false;
    return r.lastToken;
  }
  collect(wp, false);
  return r.tokenBuf.data();
}
}  // namespace

const char* oldGetTok(WPX* wp) { return nextToken(wp); }

void WpInitTokHashTable(WPX*) {
  if (WpTokHashTableInited) return;
  addTable(OldToks);
  addTable(Toks);
  addTable(terseToks);
  WpTokHashTableInited = true;
}

int wpKeywordCode(const char* text) { return wpKeywordCode(text, strlen(text)); }

int wpKeywordCode(const char* text, size_t length) {
  if (!WpTokHashTableInited) WpInitTokHashTable(nullptr);
  // The single characters of the format ("<", ">", ":", "#") are most tokens: their
  // codes are looked up once and kept by character.
  if (length == 0) return WP_TOK_UNKNOWN;  // no keyword is empty
  static int oneChar[256];
  static bool oneCharKnown[256];
  if (length == 1) {
    unsigned char c = static_cast<unsigned char>(text[0]);
    if (!oneCharKnown[c]) {
      oneCharKnown[c] = true;
      oneChar[c] = WP_TOK_UNKNOWN;
      for (TokHashNode* n = WpTokHashTable[bucketOf(text, 1)]; n; n = n->next)
        if (n->length == 1 && n->keyword[0] == text[0]) {
          oneChar[c] = n->code;
          break;
        }
    }
    return oneChar[c];
  }
  const TokHashNode*& slot = recentSlot(text, length);
  if (slot && slot->length == length && sameBytes(slot->keyword, text, length)) return slot->code;
  for (TokHashNode* n = WpTokHashTable[bucketOf(text, length)]; n; n = n->next)
    if (n->length == length && sameBytes(n->keyword, text, length)) {
      slot = n;
      return n->code;
    }
  return WP_TOK_UNKNOWN;
}

namespace {
// A token that starts as a number: its code, its value kept in the reader record.
// Kept out of getTok, whose other tokens are words and strings.
[[gnu::noinline]] int numberToken(WPX* wp, const char* t, bool lenient) {
  WpReadState& r = WPREAD;
  {
    // Most numbers are a few digits after an optional sign, and not 0 unless
    // written "0": their value at once.
    const char* p = t + (*t == '-' || *t == '+');
    int v = 0, digits = 0;
    for (; digits < 9 && p[digits] >= '0' && p[digits] <= '9'; ++digits) v = v * 10 + (p[digits] - '0');
    if (digits && !p[digits] && (v || (t[0] == '0' && !t[1]))) {
      r.intValue = *t == '-' ? -v : v;
      return WP_TOK_INT;
    }
  }
  if (r.lineNo == 1) {
    if (!strcmp(t, "22787917558746413706") || !strcmp(t, "22787917558746413700")) return WP_TOK_REV2;
    if (!strcmp(t, "22787917558746413708")) return WP_TOK_REV2_CONTAINER;
  }
  // A float is written with "%g", which gives large and small values in exponent
  // form without a point ("1e+20"): that form is a float too, not the integer before
  // its "e".
  if (strchr(t, '.') || hasExponent(t)) {
    r.floatValue = decimalValue(t);
    return WP_TOK_FLOAT;
  }
  long long v = leadingInteger(t);
  if (v == 0 && strcmp(t, "0") != 0) {
    if (lenient) return WP_TOK_UNKNOWN;
    wpReadError(wp, XLT("Improperly formed number"));
  }
  // Every integer of the format fits 32 bits; a longer one is held at the limit.
  r.intValue = v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : int(v);
  return WP_TOK_INT;
}
}  // namespace

namespace {
[[gnu::noinline]] int collectTok(WPX* wp) {
  WpReadState& r = WPREAD;
  bool lenient = r.lenientNumber;
  r.lenientNumber = false;
  const char* t = nextToken(wp);
  r.lastToken = t;
  if (!t[0] && r.lineNo == 0) return WP_TOK_EOF;
  if (t[0] == '"') {
    r.strValue = t;
    return WP_TOK_STRING;
  }
  if (!isNumberStart(t[0])) {
    // A word's code depends on its text alone; the token in the buffer keeps it.
    if (t != r.tokenBuf.data()) return wpKeywordCode(t);
    if (!r.tokenCodeKnown) {
      // A word met lately is found here, without the call; a word of one
      // character always takes the call, which keeps those apart.
      size_t length = size_t(r.tokenLen);
      const TokHashNode* slot = length > 1 ? recentSlot(t, length) : nullptr;
      r.tokenCode = slot && slot->length == length && sameBytes(slot->keyword, t, length) ? slot->code
                                                                                         : wpKeywordCode(t, length);
      r.tokenCodeKnown = true;
    }
    return r.tokenCode;
  }
  return numberToken(wp, t, lenient);
}
}  // namespace

int getTok(WPX* wp) {
  WpReadState& r = WPREAD;
  // A word pushed back by one item reader and taken again by the next keeps its
  // code: most pushed-back tokens go no further.
  if (r.pushedBack && r.tokenCodeKnown && r.lastToken == r.tokenBuf.data()) {
    r.lenientNumber = false;
    r.pushedBack = false;
    return r.tokenCode;
  }
  return collectTok(wp);
}

void unGetTok() { WPREAD.pushedBack = true; }

const char* peekTok(WPX* wp) {
  WpReadState& r = WPREAD;
  if (!r.pushedBack) {
    r.lastToken = oldGetTok(wp);
    r.pushedBack = true;
  }
  return r.lastToken;
}

void GetWideTok(WPX* wp, std::string* out) {
  WpReadState& r = WPREAD;
  if (r.pushedBack) {
    r.pushedBack = false;
    out->assign(r.lastToken);
    return;
  }
  collect(wp, true);
  out->assign(r.tokenBuf.data(), size_t(r.tokenLen));
}

const char* WpStrFromTok(WPX*, int code) {
  static char unknown[20];
  if (const char* keyword = WpTokKeyword(code)) return keyword;
  snprintf(unknown, sizeof unknown, "..type %d..", code);
  return unknown;
}

void needTok(int code, WPX* wp) {
  int got = getTok(wp);
  if (got == code) return;
  std::string needed = WpStrFromTok(wp, code);
  std::string seen = WpStrFromTok(wp, got);
  char text[200];
  snprintf(text, sizeof text, XLT("Needed %s, but got %s"), needed.c_str(), seen.c_str());
  wpReadError(wp, text);
}

bool gotTok(int code, WPX* wp) { return getTok(wp) == code; }

int getNumTok(WPX* wp) {
  if (getTok(wp) != WP_TOK_INT) wpReadError(wp, XLT("Number required here"));
  return WPREAD.intValue;
}

double getFloatTok(WPX* wp) {
  if (getTok(wp) != WP_TOK_FLOAT) wpReadError(wp, XLT("Float required here"));
  return WPREAD.floatValue;
}

const char* getStrTok(WPX* wp) {
  const char* t = oldGetTok(wp);
  WPREAD.lastToken = t;
  if (t[0] != '"') wpReadError(wp, XLT("Quoted string required here"));
  return t + 1;
}

void getWideStrTok(WPX* wp, std::string* out) { out->assign(wideStrTokText(wp)); }

std::string_view wideStrTokText(WPX* wp) {
  WpReadState& r = WPREAD;
  const char* t = nullptr;
  size_t length = 0;
  if (r.pushedBack) {
    r.pushedBack = false;
    t = r.lastToken;
    length = strlen(t);
  } else {
    collect(wp, true);
    t = r.tokenBuf.data();
    length = size_t(r.tokenLen);
  }
  if (!length || t[0] != '"') wpReadError(wp, XLT("Quoted string required here"));
  return std::string_view(t + 1, length - 1);
}

void wpHandleUnknownToken(WPX* wp, const char* message) {
  if (WPREAD.strictUnknown) wpReadError(wp, message ? message : XLT("Unknown statement type."));
}

void skipToEndBrace(WPX* wp) {
  int depth = 1;
  for (;;) {
    const char* t = oldGetTok(wp);
    if (!t[0]) wpReadError(wp, XLT("Premature end of file... expected > char."));
    if (!strcmp(t, "<")) ++depth;
    else if (!strcmp(t, ">") && --depth < 1) return;
  }
}

void skipToStartBrace(WPX* wp) {
  for (;;) {
    const char* t = oldGetTok(wp);
    if (!t[0]) wpReadError(wp, XLT("Premature end of file... expected < char."));
    if (t[0] == '<') return;
  }
}

namespace {
// A value and its unit code after "#", or -1 without one.
int valueAndUnit(WPX* wp, int* unit) {
  int v = getNumTok(wp);
  *unit = -1;
  if (!strcmp(peekTok(wp), "#")) {
    WPREAD.pushedBack = false;
    if (getTok(wp) != WP_TOK_INT) wpReadError(wp, XLT("Number required after unit specification"));
    *unit = WPREAD.intValue;
  }
  return v;
}
int rounded(double v) {
  double t = std::trunc(v + 0.5);
  return t > INT_MAX ? INT_MAX : t < INT_MIN ? INT_MIN : int(t);
}
}  // namespace

namespace {
// No page or anything on it is a thousand inches: a length beyond that is bounded
// there, so that the sums the layout and the converters make of a few lengths
// (a page less its margins, a row's cells) stay within an int.
constexpr int kMeasureBound = 1000000;
int bounded(int v) { return std::clamp(v, -kMeasureBound, kMeasureBound); }
}  // namespace

int getMeasure(WPX* wp) {
  int unit;
  int v = valueAndUnit(wp, &unit);
  int dflt = WPREAD.defaultUnitsPerInch;
  if (unit < 0) unit = 0;
  // Lengths already in thousandths stay as they are: the rounding below would
  // move a negative one (an outdent) by one.
  if (unit == 1 || (unit == 0 && (dflt == 0 || dflt == 1000))) return bounded(v);
  double perInch;
  switch (unit) {
    case 0: perInch = dflt; break;
    case 2: case 5: perInch = 7200; break;
    case 3: perInch = 25400; break;
    case 4: case 6: perInch = 6000; break;
    case 7: perInch = 5580; break;
    default: wpReadError(wp, XLT("Unknown unit type"));
  }
  return bounded(rounded(double(v) * 1000.0 / perInch));
}

int getPoints(WPX* wp) {
  int unit;
  int v = valueAndUnit(wp, &unit);
  if (unit < 0) return v;
  switch (unit) {
    case 0: case 1: case 2: case 3: case 7: wpReadError(wp, XLT("Improper unit type for text size"));
    case 5: return rounded(double(v) / 100.0);
    case 6: return rounded(double(v) * 12.0 / 1000.0);
    default: wpReadError(wp, XLT("Unknown unit type"));
  }
}

void wpCopyName(char* field, size_t size, const char* text) {
  size_t n = strnlen(text, size - 1);
  memcpy(field, text, n);
  field[n] = 0;
}

void wpRaiseByNumber(const char* name, const char* prefix, int32_t* counter) {
  size_t k = strlen(prefix);
  if (strncmp(name, prefix, k) != 0) return;
  const char* p = name + k;
  if (*p < '0' || *p > '9') return;
  long long v = strtoll(p, nullptr, 10);
  if (v > INT_MAX) v = INT_MAX;
  if (v > *counter) *counter = int32_t(v);
}

void wpAddHook(WPX*, const std::string& event, const std::string& macro) {
  if (WPREAD.info) WPREAD.info->file.hookTable.emplace_back(event, macro);
}
