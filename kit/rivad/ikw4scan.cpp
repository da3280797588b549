// The lexical layer of the Dedir-format reader: byte input over the framework's
// buffer, names, quoted strings, numbers, escapes, continuation lines, statement
// and data-block skipping, and the saved reader states of the nested passes.
// Every scanner stops at the end of the input; none writes past NameBuf.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <vector>

#include "ikw4.h"
#include "vdio.h"
#include "vdkit.h"
#include "vdscan.h"
#include "vifrec.h"

char NameBuf[kKw4StrSize] = "nothing";

int Ikw4GetSlow() {
  if (Done) return 26;
  if (!IDone && IRead >= ILimit) {
    RefillBuf();
    if (IRead < ILimit || (IDone && IRead <= ILast)) return InBuf[IRead++];
  }
  // The last block: the bytes up to ILast are handed out; a read past them ends
  // the input and leaves the position after the last byte.
  if (IRead >= 0 && IRead <= ILast) return InBuf[IRead++];
  Done = 1;
  return 26;
}

int Ikw4PeekSlow() {
  if (Done) return 26;
  if (!IDone && IRead >= ILimit) RefillBuf();
  if (IRead >= 0 && IRead <= ILast) return InBuf[IRead];
  return 26;
}

void Ikw4Back() {
  if (Done) {
    Done = 0;
    return;
  }
  if (IRead > 0) --IRead;
}

int Ikw4Prev(int back) { return IRead - back >= 0 && IRead - back <= ILast ? InBuf[IRead - back] : -1; }

void Ikw4Seek(long pos) { Iseek(pos); }


namespace {

bool isLineEnd(int c) { return c == '\r' || c == '\n'; }

// After a line-end character was consumed: one more CR or LF belongs to it.
void finishLineEnd() {
  int c = Ikw4Peek();
  if (isLineEnd(c)) Ikw4Get();
}

// After a backslash whose next byte is a line end: drops the line end and the
// first character of the next line (the blank the writer puts there).
void dropContinuation() {
  Ikw4Get();
  finishLineEnd();
  Ikw4Get();
}

}  // namespace

namespace {

// Byte classes of the fast scans: bit 0 ends a statement skip, bit 1 a line
// skip, bit 2 a quoted string; and the bytes that end a plain name.
struct ScanClasses {
  uint8_t of[256] = {};
  ScanClasses() {
    for (int c : {'>', '\\', '"', '<'}) of[c] |= 1;
    for (int c : {'\r', '\n', '\\'}) of[c] |= 2;
    for (int c : {'"', '\\'}) of[c] |= 4;
    for (int c = 0; c < 256; ++c) {
      endsName[c] = of[c] != 0 || Ikw4Space(c) || c == 26;
      endsKeyword[c] = c <= ' ' || c == '>' || of[c] != 0;
    }
  }
  bool endsName[256] = {};     // a stop byte, a blank or 26
  bool endsKeyword[256] = {};  // a blank or control byte, ">" or a byte of a scan class
};
const ScanClasses kScan;

// Moves over the bytes of the buffer up to the first of the stop bytes.
template <uint8_t... Stops>
inline void passOver() {
  if (Done || IRead < 0 || IRead >= ILimit) return;
  IRead += long(VdStopLength<Stops...>(InBuf + IRead, size_t(ILimit - IRead)));
}

}  // namespace

void Ikw4CopyName(char* to, const char* from) {
  size_t n = strnlen(from, kKw4NameMax);
  memcpy(to, from, n);
  to[n] = 0;
}

void Ikw4SkipWhiteSlow() {
  // Most often one blank before a name or a value.
  if (!Done && IRead >= 0 && IRead + 1 < ILimit && InBuf[IRead] == ' ' && InBuf[IRead + 1] > ' ') {
    ++IRead;
    return;
  }
  if (Ikw4Peek() == '\\' && isLineEnd(Ikw4Prev(-1))) Ikw4Get();
  while (!Done) {
    int c = Ikw4Peek();
    if (c == 26 || !Ikw4Space(c)) break;
    Ikw4Get();
  }
}

void Ikw4SkipLine() {
  // A line that ends inside the buffer with no backslash before its end: one scan.
  if (!Ikw4AtEnd() && IRead >= 0 && IRead < ILimit) {
    const long end = IRead + long(VdStopLength<'\n', '\r', '\\'>(InBuf + IRead, size_t(ILimit - IRead)));
    if (end + 1 < ILimit && InBuf[end] != '\\') {
      IRead = end + 1;
      if (isLineEnd(InBuf[IRead])) ++IRead;
      return;
    }
  }
  while (!Ikw4AtEnd()) {
    passOver<'\n', '\r', '\\'>();
    int c = Ikw4Get();
    if (c == 26 && Done) return;
    if (c == '\\' && isLineEnd(Ikw4Peek())) {
      dropContinuation();
      continue;
    }
    if (isLineEnd(c)) {
      finishLineEnd();
      return;
    }
  }
}

int Ikw4GetName(int mode, int skip, int delim) {
  int n = 0, c = 0;
  if (skip && Ikw4Peek() == skip) Ikw4Get();
  bool opened = false, pairMet = false;
  while (n < kKw4NameMax) {
    // Plain name characters inside the buffer, without a call each (the first
    // too: the byte-by-byte path below takes a plain character the same way).
    if (mode != 2 && !Done) {
      if (IRead >= 0 && IRead < ILimit) {
        const uint8_t* p = InBuf + IRead;
        const long room = std::min<long>(ILimit - IRead, kKw4NameMax - n);
        char* to = NameBuf + n;
        long k = 0;
        for (; k < room && !kScan.endsName[p[k]] && p[k] != delim; ++k) to[k] = char(p[k]);
        n += int(k);
        IRead += k;
      }
      if (n >= kKw4NameMax) break;
    }
    c = Ikw4Peek();
    if (c == 26 && (Done || IRead > ILast)) break;
    if (mode != 2 && c == '>') break;
    Ikw4Get();
    if (c == '\\') {
      int d = Ikw4Peek();
      if (isLineEnd(d)) {
        dropContinuation();
        continue;
      }
      if (d == '"') {
        if (mode == 2) {
          Ikw4Get();
          if (!opened && !pairMet && n == 0) {
            opened = pairMet = true;
            continue;
          }
          break;
        }
        if (n == 0) {
          Ikw4Get();
          continue;
        }
        Ikw4Back();  // the backslash stays unread
        break;
      }
      Ikw4Get();
      NameBuf[n++] = char(d);
      continue;
    }
    if (mode == 2) {
      if (delim && c == delim) break;
      if (c == '"') {
        if (Ikw4Prev(2) == '\\') opened = true;
        continue;
      }
      NameBuf[n++] = char(c);
      continue;
    }
    if (Ikw4Space(c)) {
      if (n == 0) continue;
      if (kwIs(KWS_IN_GRAPHIC) && c == ' ' && n == 3 && memcmp(NameBuf, "END", 3) == 0) {
        NameBuf[n++] = ' ';
        continue;
      }
      Ikw4SkipWhite();
      break;
    }
    if ((delim && c == delim) || c == '"') {
      if (n == 0) continue;
      break;
    }
    NameBuf[n++] = char(c);
  }
  NameBuf[n] = 0;
  return c;
}

namespace {

// The entries of a name table by first character, in table order: every property
// of every statement is looked up in one of a dozen tables, each made at its first
// use.
struct NameIndex {
  const char* const* table = nullptr;
  int count = 0;
  int16_t start[257] = {};
  std::vector<int16_t> order;
};

const NameIndex& nameIndex(const char* const* table, int count) {
  static NameIndex made[24];
  static int used = 0;
  for (int k = 0; k < used; ++k)
    if (made[k].table == table && made[k].count == count) return made[k];
  static NameIndex spare;
  NameIndex& x = used < int(std::size(made)) ? made[used++] : spare;
  x.table = table;
  x.count = count;
  x.order.clear();
  for (int c = 0; c < 256; ++c) {
    x.start[c] = int16_t(x.order.size());
    for (int i = 0; i < count; ++i)
      if (uint8_t(table[i][0]) == c) x.order.push_back(int16_t(i));
  }
  x.start[256] = int16_t(x.order.size());
  return x;
}

}  // namespace

int Ikw4CheckName(const char* const* table, int count) {
  const NameIndex& x = nameIndex(table, count);
  const uint8_t c = uint8_t(NameBuf[0]);
  for (int j = x.start[c]; j < x.start[c + 1]; ++j) {
    const char* name = table[x.order[size_t(j)]];
    if (c == 0 || (name[1] == NameBuf[1] && strcmp(name + 1, NameBuf + 1) == 0)) return x.order[size_t(j)];
  }
  return -1;
}

namespace {

// A quoted string; `store` fills NameBuf (at most 79 characters).
void litString(bool store) {
  if (Ikw4Prev(1) == '"' && Ikw4Prev(2) != '"') Ikw4Back();
  int n = 0;
  while (!Ikw4AtEnd()) {
    int c = Ikw4Get();
    if (c == '"') break;
    if (c == 26 && Done) break;
  }
  while (!Ikw4AtEnd()) {
    // Ordinary characters inside the buffer, without a call each.
    if (!store) {
      passOver<'"', '\\'>();
    } else if (IRead >= 0 && IRead < ILimit) {
      size_t run = VdStopLength<'"', '\\'>(InBuf + IRead, size_t(ILimit - IRead));
      size_t kept = std::min(run, size_t(kKw4NameMax - n));
      memcpy(NameBuf + n, InBuf + IRead, kept);
      n += int(kept);
      IRead += long(run);
    }
    int c = Ikw4Get();
    if (c == 26 && Done) break;
    if (c == '"') {
      if (Ikw4Peek() == ':') Ikw4Get();
      break;
    }
    if (c == '\\') {
      int d = Ikw4Peek();
      if (isLineEnd(d)) {
        dropContinuation();
        continue;
      }
      c = Ikw4Get();
      if (c == 26 && Done) break;
    }
    if (store && n < kKw4NameMax) NameBuf[n++] = char(c);
  }
  if (store) NameBuf[n] = 0;
}

}  // namespace

void Ikw4GetLitString() { litString(true); }
void Ikw4SkipLitString() { litString(false); }

void Ikw4EmbeddedLitString() {
  int n = 0;
  // Up to the opening backslash-quote pair; another backslash takes its next byte.
  while (!Ikw4AtEnd()) {
    int c = Ikw4Get();
    if (c == 26 && Done) break;
    if (c != '\\') continue;
    int d = Ikw4Get();
    if (d == '"') break;
  }
  while (!Ikw4AtEnd()) {
    int c = Ikw4Get();
    if (c == 26 && Done) break;
    if (c == '\\') {
      int d = Ikw4Peek();
      if (isLineEnd(d)) {
        dropContinuation();
        continue;
      }
      d = Ikw4Get();
      if (d == '"') {
        if (Ikw4Peek() == ':') Ikw4Get();
        break;
      }
      c = d;
    }
    if (n < kKw4NameMax) NameBuf[n++] = char(c);
  }
  NameBuf[n] = 0;
}

// Consumes up to the ">" that ends the statement (left unread); a "<" outside
// quotes skips a nested statement with its ">".

void Ikw4SkipToClose(int inQuotes) {
  bool quoted = inQuotes != 0;
  // Without a backslash or a "<" before the next ">", quotes change nothing: the
  // skip goes straight to that ">".
  if (!Done && IRead >= 0 && IRead < ILimit) {
    const uint8_t* p = InBuf + IRead;
    size_t n = size_t(ILimit - IRead);
    size_t span = VdStopLength<'>', '\\', '<'>(p, n);
    if (span < n && p[span] == '>') {
      IRead += long(span);
      return;
    }
  }
  for (;;) {
    passOver<'>', '"', '<', '\\'>();
    if (Ikw4AtEnd()) return;
    int c = Ikw4Peek();
    if (c == '>') return;
    c = Ikw4Get();
    if (c == 26 && Done) return;
    if (c == '\\') {
      Ikw4Get();
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == '<' && !quoted) {
      Ikw4SkipToClose(0);
      if (Ikw4Peek() == '>') Ikw4Get();
    }
  }
}

void Ikw4SkipCommand(int inQuotes) {
  if (!(Ikw4Prev(1) == '>' && Ikw4Prev(2) != '\\')) Ikw4SkipToClose(inQuotes);
  Ikw4SkipLine();
}

namespace {

// The keyword of the statement on the current line (after white space and "<"),
// without consuming it; empty for a line that is no statement.
bool lineStatementIs(const char* keyword) {
  long at = Itell();
  Ikw4SkipWhite();
  bool hit = false;
  if (Ikw4Peek() == '<') {
    Ikw4Get();
    Ikw4GetName(0, 0, 0);
    hit = strcmp(NameBuf, keyword) == 0;
  }
  Ikw4Seek(at);
  return hit;
}

}  // namespace

void Ikw4SkipData() {
  // The start_data statement itself (its keyword was read).
  Ikw4SkipCommand(0);
  Ikw4SkipWhite();
  while (!Ikw4AtEnd()) {
    if (lineStatementIs("end_data")) {
      Ikw4SkipWhite();
      Ikw4Get();
      Ikw4GetName(0, 0, 0);
      return;
    }
    if (lineStatementIs("start_data")) {
      Ikw4SkipWhite();
      Ikw4Get();
      Ikw4GetName(0, 0, 0);
      Ikw4SkipData();
      Ikw4SkipCommand(0);
      continue;
    }
    Ikw4SkipLine();
  }
}

namespace {

// A decimal digit (what isdigit takes in every locale), without a library call.
inline bool isDigit(int c) { return c >= '0' && c <= '9'; }

// Consumes the characters before a number and returns its first character: a
// digit, or a "-" (also a "." for a decimal) directly before a digit; -1 at a
// ">" (left unread) or at the end of the input.
int numberStart(bool decimal) {
  for (;;) {
    int c = Ikw4Peek();
    if (c == '>' || Ikw4AtEnd() || (c == 26 && IRead > ILast)) return -1;
    Ikw4Get();
    if (isDigit(c)) return c;
    if ((c == '-' || (decimal && c == '.')) && isDigit(Ikw4Peek())) return c;
  }
}

// At the character after a number's digits: a continuation (backslash, line
// feed, the next character and one more after a carriage return) is consumed
// and the number goes on; any other character ends it and is consumed, except
// a ">" and a backslash that starts no continuation.
bool numberGoesOn() {
  int c = Ikw4Peek();
  if (c == '>' || (c == 26 && IRead > ILast)) return false;
  Ikw4Get();
  if (c != '\\') return false;
  if (Ikw4Peek() != '\n') {
    Ikw4Back();
    return false;
  }
  Ikw4Get();
  if (Ikw4Get() == '\r') Ikw4Get();
  return true;
}

// Decimal digits, saturating at the 32-bit range (a digit is never dropped).
int32_t getNumber() {
  int c = numberStart(false);
  if (c < 0) return 0;
  bool neg = c == '-';
  int64_t v = neg ? 0 : c - '0';
  do {
    for (;;) {
      // The digits inside the buffer without a call each, then one at a time.
      if (!Done && IRead >= 0)
        while (IRead < ILimit && isDigit(InBuf[IRead])) {
          v = v * 10 + (InBuf[IRead++] - '0');
          if (v > INT32_MAX) v = int64_t(INT32_MAX) + 1;
        }
      if (!isDigit(Ikw4Peek())) break;
      v = v * 10 + (Ikw4Get() - '0');
      if (v > INT32_MAX) v = int64_t(INT32_MAX) + 1;
    }
  } while (numberGoesOn());
  if (neg) v = -v;
  if (v > INT32_MAX) v = INT32_MAX;
  if (v < INT32_MIN) v = INT32_MIN;
  return int32_t(v);
}

}  // namespace

int32_t Ikw4GetInteger() { return getNumber(); }
int32_t Ikw4GetLong() { return getNumber(); }
int32_t Ikw4GetLength() { return std::clamp(getNumber(), -kKw4MaxLength, kKw4MaxLength); }

float Ikw4GetFloat() {
  char text[24];
  int n = 0;
  int c = numberStart(true);
  if (c < 0) return 0.0f;
  bool dot = c == '.';
  text[n++] = char(c);
  do {
    for (c = Ikw4Peek(); isDigit(c) || (c == '.' && !dot); c = Ikw4Peek()) {
      Ikw4Get();
      if (c == '.') dot = true;
      if (n < 23) text[n++] = char(c);
    }
  } while (numberGoesOn());
  text[n] = 0;
  return strtof(text, nullptr);
}

namespace {

int escChar() {
  int c = Ikw4Get();
  while (c == '\\' && isLineEnd(Ikw4Peek())) {
    dropContinuation();
    c = Ikw4Get();
  }
  return c;
}

}  // namespace

void Ikw4ReadEscCode(Kw4Esc* result) {
  result->code = 0;
  result->value = 0;
  int c1 = escChar();
  if (c1 > 96) {
    int c2 = escChar();
    result->code = uint8_t((c1 - 'a') * 16 + ((c2 - 'a') & 15));
    return;
  }
  int c2 = escChar();
  int c3 = escChar();
  auto v = [](int c) { return (c == '`' ? 34 : c) - 32; };
  result->value = uint16_t(v(c1) * 1024 + v(c2) * 32 + v(c3));
}

// A saved reader state: the state word, the look-ahead positions and copies of
// the section and paragraph records.
struct Kw4Saved {
  VdLink link;
  uint32_t state;
  long propPrev, textProp, paraProp;
  int32_t placedAtStart;
  Kw4Page page;
  Kw4Para para;
};

void Ikw4SaveState() {
  auto* s = static_cast<Kw4Saved*>(malloc(sizeof(Kw4Saved)));
  if (!s || !stateLL) {
    free(s);
    ReportError(VD_ERR_MEMORY);
    return;
  }
  memset(&s->link, 0, sizeof s->link);
  s->state = kw4State;
  s->propPrev = propPrevPos;
  s->textProp = textPropPos;
  s->paraProp = paraPropPos;
  s->placedAtStart = paraPlacedAtStart;
  s->page = curPg;
  s->para = curPara;
  s->para.link = VdLink{};
  _LinkSetID(s, KWL_STATE);
  _LListInsertEnd(stateLL, s);
  propPrevPos = textPropPos = paraPropPos = 0;
}

void Ikw4RestoreState() {
  auto* s = static_cast<Kw4Saved*>(_LListGetLast(stateLL));
  if (!s) return;
  kw4State = s->state;
  propPrevPos = s->propPrev;
  textPropPos = s->textProp;
  paraPropPos = s->paraProp;
  paraPlacedAtStart = s->placedAtStart;
  curPg = s->page;
  VdLink keep = curPara.link;
  curPara = s->para;
  curPara.link = keep;
  _LListRemoveLink(stateLL, s);
  free(s);
}

void Ikw4LogBody(VdLList* list, int id, const char* name) {
  auto* e = static_cast<Kw4Body*>(calloc(1, sizeof(Kw4Body)));
  if (!e) {
    ReportError(VD_ERR_MEMORY);
    return;
  }
  Ikw4CopyName(e->name, name);
  e->pos = Itell();
  _LinkSetID(e, id);
  _LListInsertEnd(list, e);
}

void Ikw4ReadBodyName(char* name) {
  Ikw4GetName(0, 0, 0);
  Ikw4SkipWhite();
  Ikw4GetLitString();
  Ikw4CopyName(name, NameBuf[0] ? NameBuf : "NULL");
  Ikw4SkipCommand(0);
}

bool Ikw4NextProp() {
  while (!Ikw4AtEnd()) {
    int c = Ikw4Peek();
    if (c == '>' || (c == 26 && IRead > ILast)) return false;
    Ikw4GetName(0, 0, ':');
    if (NameBuf[0]) return true;
    // Nothing readable (a stray quote or delimiter): one byte on.
    if (Ikw4Peek() != '>') Ikw4Get();
  }
  return false;
}

int Ikw4NextStatement(long* first) {
  while (!Ikw4AtEnd()) {
    *first = Itell();
    int c = Ikw4Get();
    if (c == 26 && Done) break;
    if (c == '<') return Ikw4DocCommand(Ikw4ReadDocKeyword());
    Ikw4SkipLine();
    Ikw4SkipWhite();
  }
  return -2;
}

namespace {

// The statement keywords by first character and length.
const struct DocKeywordIndex {
  uint8_t len[KWC_COUNT];
  int8_t first[128][9];  // the keywords that begin with a character, -1 ended
  DocKeywordIndex() {
    memset(first, -1, sizeof first);
    for (int i = 0; i < KWC_COUNT; ++i) {
      len[i] = uint8_t(strlen(DocCommandList[i]));
      int8_t* row = first[uint8_t(DocCommandList[i][0]) & 127];
      for (int k = 0; k < 9; ++k)
        if (row[k] < 0) {
          row[k] = int8_t(i);
          break;
        }
    }
  }
} kDocKeywords;

}  // namespace

int Ikw4ReadDocKeyword() {
  // A keyword that stands whole in the buffer, ended by a blank or ">", is taken
  // from there; anything else goes through the name scanner.
  // (copied to NameBuf while it is scanned; the name scanner rewrites what the
  // buffer does not settle)
  long i = IRead, end = std::min(ILimit, IRead + kKw4NameMax);
  if (IRead >= 0) {
    const uint8_t* p = InBuf + IRead;
    const long room = end - IRead;
    long k = 0;
    for (; k < room && !kScan.endsKeyword[p[k]]; ++k) NameBuf[k] = char(p[k]);
    i = IRead + k;
  }
  size_t n;
  if (!Done && IRead >= 0 && i > IRead && i < end && (InBuf[i] == ' ' || InBuf[i] == '>' || InBuf[i] == '\n') &&
      !kwIs(KWS_IN_GRAPHIC)) {
    n = size_t(i - IRead);
    NameBuf[n] = 0;
    IRead = i;
    if (InBuf[i] != '>') Ikw4SkipWhite();
  } else {
    Ikw4GetName(0, 0, 0);
    n = strlen(NameBuf);
  }
  // Every statement is looked up here: by first character and length.
  if (uint8_t(NameBuf[0]) >= 128) return -1;
  for (int8_t k : kDocKeywords.first[uint8_t(NameBuf[0])]) {
    if (k < 0) break;
    if (kDocKeywords.len[k] != n) continue;
    const char* word = DocCommandList[k];
    size_t j = 1;
    while (j < n && word[j] == NameBuf[j]) ++j;
    if (j >= n) return k;
  }
  return -1;
}

int Ikw4DocCommand(int number) {
  switch (number) {
    case KWC_TEXT: return KWC_T;
    case KWC_PARA: return KWC_P;
    case KWC_START_FIELD: return KWC_S_F;
    case KWC_END_FIELD: return KWC_E_F;
    case KWC_FIELD_VALUE: return KWC_FV;
    case KWC_CELL_END: return KWC_CE;
    case KWC_ROW_START: return KWC_RS;
    default: return number;
  }
}

void Ikw4Message(unsigned long level, const char* text) { CreateErrMsgFile(level, text, OutFileName); }

void Ikw4PutNum(int code, long value) {
  if (value >= 0 && value <= 255)
    PutBControl(code, int(value));
  else if (value >= -32768 && value <= 32767)
    PutIControl(code, int(value));
  else
    PutLControl(code, value);
}

void Ikw4PutColor(int code, const char* name, uint32_t role) {
  char buf[kKw4StrSize];
  Ikw4CopyName(buf, name);
  Kw4Color c;
  Ikw4GetColor(&c, buf);
  PutLControl(code, long(c.red | (c.green << 8) | (c.blue << 16) | role));
}
