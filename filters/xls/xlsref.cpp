// The reference readers. Every number read is bounded before it is stored, so no
// text can overflow a 16-bit field.
#include "xlsref.h"

#include <cstring>
#include <utility>

namespace {

bool upper(char c) { return c >= 'A' && c <= 'Z'; }
bool letter(char c) { return upper(c) || (c >= 'a' && c <= 'z'); }
bool digit(char c) { return c >= '0' && c <= '9'; }
int letterValue(char c) { return (upper(c) ? c - 'A' : c - 'a'); }

// One or two letters at p as a 0-based number ("A" 0, "AA" 26, "ZZ" 701), moving p;
// -1 when there is no letter or more than two.
int lettersAt(const char*& p, bool anyCase) {
  auto ok = [&](char c) { return anyCase ? letter(c) : upper(c); };
  if (!ok(p[0])) return -1;
  int value = letterValue(p[0]);
  ++p;
  if (ok(p[0])) {
    value = 26 * (value + 1) + letterValue(p[0]);
    ++p;
  }
  if (ok(p[0])) return -1;
  return value;
}

// Decimal digits at p, at most limit; -1 when there are none or the value is larger.
long numberAt(const char*& p, long limit) {
  if (!digit(*p)) return -1;
  long v = 0;
  while (digit(*p)) {
    v = v * 10 + (*p++ - '0');
    if (v > limit) return -1;
  }
  return v;
}

// An optional sheet prefix at p ("$"? letters ":" or "!"); -1 when there is none
// (p unchanged).
int sheetPrefix(const char*& p, int16_t* absolute, const char* separators) {
  const char* q = p;
  int16_t abs = 0;
  if (*q == '$') abs = 1, ++q;
  const int sheet = lettersAt(q, false);
  if (sheet < 0 || !*q || !std::strchr(separators, *q)) return -1;
  p = q + 1;
  *absolute = abs;
  return sheet;
}

// A cell at p, moving p past it.
bool cellAt(const char*& p, RangeCorner* c) {
  RangeCorner out;
  const int sheet = sheetPrefix(p, &out.sheetAbs, ":!");
  out.sheet = int16_t(sheet);
  if (*p == '$') out.colAbs = 1, ++p;
  const int col = lettersAt(p, true);
  if (col < 0) return false;
  if (*p == '$') out.rowAbs = 1, ++p;
  const long row = numberAt(p, 32767);
  if (row < 1) return false;
  out.col = int16_t(col);
  out.row = int16_t(row - 1);
  *c = out;
  return true;
}

// Puts the smaller of each coordinate (with its "$" flag) into the first corner.
void order(RangeRecord* r) {
  if (r->first.col > r->last.col) std::swap(r->first.col, r->last.col), std::swap(r->first.colAbs, r->last.colAbs);
  if (r->first.row > r->last.row) std::swap(r->first.row, r->last.row), std::swap(r->first.rowAbs, r->last.rowAbs);
  if (r->first.sheet > r->last.sheet)
    std::swap(r->first.sheet, r->last.sheet), std::swap(r->first.sheetAbs, r->last.sheetAbs);
}

}  // namespace

int filtPrsCell(const char* text, RangeRecord* out) {
  const char* p = text;
  RangeCorner c;
  if (!text || !cellAt(p, &c) || *p) return 0;
  out->first = out->last = c;
  return 1;
}

int filtPrsRange(const char* text, RangeRecord* out) {
  if (!text) return 0;
  const char* dots = std::strstr(text, "..");
  if (!dots || dots - text > 9) return 0;
  const char* p = text;
  RangeRecord r;
  if (!cellAt(p, &r.first) || p != dots) return 0;
  p = dots + 2;
  if (!cellAt(p, &r.last) || *p) return 0;
  order(&r);
  *out = r;
  return 1;
}

namespace {

// One item or two joined by "-" or ".", after an optional sheet prefix; item reads
// one (a negative value when there is none). The sheet goes into both corners.
template <typename Item>
bool spanOf(const char* text, RangeRecord* r, long* first, long* last, Item item) {
  if (!text) return false;
  const char* p = text;
  r->first.sheet = r->last.sheet = int16_t(sheetPrefix(p, &r->first.sheetAbs, ":"));
  *first = *last = item(p);
  if (*first < 0) return false;
  if (*p == '-' || *p == '.') {
    while (*p == '-' || *p == '.') ++p;
    sheetPrefix(p, &r->last.sheetAbs, ":");
    *last = item(p);
    if (*last < 0) return false;
  }
  return *p == 0;
}

}  // namespace

int filtPrsCols(const char* text, RangeRecord* out) {
  RangeRecord r;
  long first = 0, last = 0;
  if (!spanOf(text, &r, &first, &last, [](const char*& p) { return long(lettersAt(p, true)); })) return 0;
  r.first.col = int16_t(first);
  r.last.col = int16_t(last);
  r.first.row = r.last.row = -1;
  order(&r);
  *out = r;
  return 1;
}

int filtPrsRows(const char* text, RangeRecord* out) {
  RangeRecord r;
  long first = 0, last = 0;
  if (!spanOf(text, &r, &first, &last, [](const char*& p) { return numberAt(p, 32767) - 1; })) return 0;
  r.first.row = int16_t(first);
  r.last.row = int16_t(last);
  r.first.col = -1;
  r.last.col = 701;
  if (r.first.row > r.last.row) std::swap(r.first.row, r.last.row);
  *out = r;
  return 1;
}

int filtPrsSheetView(const char* text, RangeRecord* out) {
  if (!text) return 0;
  const char* p = text;
  const int sheet = lettersAt(p, false);
  if (sheet < 0 || *p != ':') return 0;
  out->first.sheet = out->last.sheet = int16_t(sheet);
  return 1;
}
