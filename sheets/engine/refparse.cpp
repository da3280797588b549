// The location parsers: texts of cells, ranges, whole columns and rows, relative
// cells and ranges with "$" marks, sheet prefixes and the location prompt's lists.
// They report no message: a failure returns 0 and the caller tells the user.
#include "refparse.h"

#include <cctype>
#include <cstring>
#include <utility>

#include "names.h"

namespace {

bool isLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
int up(char c) { return std::toupper(static_cast<unsigned char>(c)); }

int defaultSheet(SSX* ctx) { return ctx->curWin ? ctx->curWin->openCell.sheet : 0; }
Coord currentCell(SSX* ctx) { return ctx->curWin ? ctx->curWin->openCell : Coord{0, 0, 0}; }

// Row digits that run to the end of the text: 1..32767, stored less 1.
bool rowToEnd(const char* p, int32_t* row) {
  if (!isDigit(*p)) return false;
  long v = 0;
  for (; isDigit(*p); ++p)
    if ((v = v * 10 + (*p - '0')) > SS_LAST_ROW + 1) return false;
  if (*p || v < 1) return false;
  *row = int32_t(v - 1);
  return true;
}

// A range text split at its first "..": the first corner (at most 256 characters)
// copied out, the second returned; null when there are no dots or the corner is longer.
constexpr int kFirstCorner = 256;
const char* splitRange(const char* text, char first[kFirstCorner + 1]) {
  const char* dots = std::strstr(text, "..");
  if (!dots || dots - text > kFirstCorner) return nullptr;
  std::memcpy(first, text, size_t(dots - text));
  first[dots - text] = '\0';
  return dots + 2;
}

void order(int32_t& a, int32_t& b) {
  if (a > b) std::swap(a, b);
}
void order(int16_t& a, int16_t& b) {
  if (a > b) std::swap(a, b);
}

// A defined name's range resolved against the window's current cell.
bool nameRange(SSX* ctx, const char* text, Rng* out) {
  uint32_t id = GetNameID(ctx, text);
  if (!id) return false;
  Coord base = currentCell(ctx);
  return getRngFromNameId(ctx, id, out, &base) != 0;
}

}  // namespace

int ssColLetters(const char* text, int* col) {
  if (!isLetter(text[0])) return 0;
  if (isLetter(text[1])) {
    *col = (up(text[0]) - 'A') * 26 + (up(text[1]) - 'A') + 26;
    return 2;
  }
  *col = up(text[0]) - 'A';
  return 1;
}

int IsNamedPlate(SSX* ctx, const char* name, int* sheet) {
  const SSDoc* d = ctx->doc;
  for (int s = 0; s < d->nPlates && s <= SS_LAST_SHEET; ++s) {
    const char* n = d->plates[s].name;
    if (n && std::strcmp(n, name) == 0) {
      *sheet = s;
      return 1;
    }
  }
  return 0;
}

int IsPlatePrefix(SSX* ctx, const char* text, int* length, int* sheet) {
  // A text before the colon that does not fit the work buffer names no sheet and is
  // no letter prefix, so the colon is looked for within the buffer's length only (a
  // long location text is not scanned to its end for every part of it).
  char buf[1024];
  const auto* colon = static_cast<const char*>(std::memchr(text, ':', strnlen(text, sizeof buf)));
  if (!colon) return 0;
  size_t n = size_t(colon - text);
  std::memcpy(buf, text, n);
  buf[n] = '\0';
  int s = -1;
  if (n && IsNamedPlate(ctx, buf, &s)) {
    *length = int(n) + 1;
  } else {
    int col = 0;
    if (n == 0 || n > 2 || ssColLetters(buf, &col) != int(n)) return 0;
    s = col;
    *length = int(n) + 1;
  }
  if (s >= ctx->doc->nPlates && !ctx->fileFlag) return 0;
  *sheet = s;
  return 1;
}

int PrsViewPlate(SSX* ctx, const char* text, const char** viewName, int* sheet) {
  int len = 0;
  if (!IsPlatePrefix(ctx, text, &len, sheet)) return 0;
  *viewName = text + len;
  return 1;
}

int ssPrsCell(SSX* ctx, const char* text, Rng* out, int defSheet) {
  int len = 0, sheet = defSheet;
  const char* p = text;
  if (IsPlatePrefix(ctx, text, &len, &sheet)) p += len;
  int col = 0;
  int n = ssColLetters(p, &col);
  int32_t row = 0;
  if (n && rowToEnd(p + n, &row)) {
    *out = Rng{row, row, int16_t(col), int16_t(sheet), int16_t(col), int16_t(sheet)};
    return 1;
  }
  const char* name = isLetter(*p) ? text : (*p ? p + 1 : p);
  Rng r;
  if (!nameRange(ctx, name, &r) || r.row1 != r.row2 || r.col1 != r.col2 || r.sheet1 != r.sheet2)
    return 0;
  *out = r;
  return 1;
}

int ssPrsRng(SSX* ctx, const char* text, Rng* out, int defSheet) {
  if (nameRange(ctx, text, out)) return 1;
  char first[kFirstCorner + 1];
  const char* second = splitRange(text, first);
  Rng a, b;
  if (!second || !ssPrsCell(ctx, first, &a, defSheet) || !ssPrsCell(ctx, second, &b, defSheet)) return 0;
  Rng r{a.row1, b.row1, a.col1, a.sheet1, b.col1, b.sheet1};
  order(r.row1, r.row2);
  order(r.col1, r.col2);
  order(r.sheet1, r.sheet2);
  *out = r;
  return 1;
}

namespace {

// A whole-column or whole-row text: a sheet prefix or the default sheet, the first
// column or row (read by first: the characters it took, 0 for none, and the value),
// spaces, then the end or "-" or ".." and another such text on the window's sheet.
// The other text counts with its own first column or row and first sheet, which are
// the smallest of every text that follows in the chain; the span's ends and its sheets
// are ordered. The chain is read in one loop, so a long text cannot exhaust the stack.
template <typename First>
int prsSpan(SSX* ctx, const char* text, Rng* out, int defSheet, bool cols, First first) {
  const char* p = text;
  auto item = [&](int sheetIfNone, int* value, int* sheet) {
    int len = 0;
    *sheet = sheetIfNone;
    if (IsPlatePrefix(ctx, p, &len, sheet)) p += len;
    int n = first(p, value);
    if (!n) return false;
    for (p += n; *p == ' ';) ++p;
    return true;
  };
  int value = 0, sheet = 0;
  if (!item(defSheet, &value, &sheet)) return 0;
  int other = value, otherSheet = sheet;
  for (bool more = false; *p; more = true) {
    if (*p == '-') p += 1;
    else if (p[0] == '.' && p[1] == '.') p += 2;
    else return 0;
    int v = 0, s = 0;
    if (!item(defaultSheet(ctx), &v, &s)) return 0;
    if (!more || v < other) other = v;
    if (!more || s < otherSheet) otherSheet = s;
  }
  int lo = value < other ? value : other, hi = value < other ? other : value;
  int16_t s1 = int16_t(sheet < otherSheet ? sheet : otherSheet), s2 = int16_t(sheet < otherSheet ? otherSheet : sheet);
  if (cols) *out = Rng{-1, SS_LAST_ROW, int16_t(lo), s1, int16_t(hi), s2};
  else *out = Rng{lo, hi, -1, s1, SS_LAST_COL, s2};
  return 1;
}

}  // namespace

int ssPrsCols(SSX* ctx, const char* text, Rng* out, int defSheet) {
  return prsSpan(ctx, text, out, defSheet, true, ssColLetters);
}

int ssPrsRows(SSX* ctx, const char* text, Rng* out, int defSheet) {
  // 1 to 6 digits, 1..32767, stored less 1.
  auto rowDigits = [](const char* p, int* row) {
    int digits = 0;
    long v = 0;
    for (; isDigit(p[digits]) && digits < 7; ++digits) v = v * 10 + (p[digits] - '0');
    if (digits == 0 || digits > 6 || v < 1 || v > SS_LAST_ROW + 1) return 0;
    *row = int(v - 1);
    return digits;
  };
  return prsSpan(ctx, text, out, defSheet, false, rowDigits);
}

int ssPrsArea(SSX* ctx, const char* text, Rng* out, int defSheet) {
  return ssPrsCell(ctx, text, out, defSheet) || ssPrsRng(ctx, text, out, defSheet);
}

int ssPrsRCell(SSX* ctx, const char* text, RRng* out, int defSheet) {
  const char* p = text;
  int len = 0, sheet = defSheet;
  int16_t sAbs = 0, cAbs = 0, rAbs = 0;
  if (*p == '$' && IsPlatePrefix(ctx, p + 1, &len, &sheet)) {
    sAbs = 1;
    p += 1 + len;
    if (*p == '$') cAbs = 1, ++p;
  } else if (IsPlatePrefix(ctx, p, &len, &sheet)) {
    p += len;
    if (*p == '$') cAbs = 1, ++p;
  } else if (*p == '$') {
    cAbs = 1;
    ++p;
  }
  int col = 0;
  int n = ssColLetters(p, &col);
  if (n) {
    const char* q = p + n;
    if (*q == '$') rAbs = 1, ++q;
    int32_t row = 0;
    if (rowToEnd(q, &row)) {
      RRng r{};
      r.rowA = r.rowB = row;
      r.colA = r.colB = int16_t(col);
      r.sheetA = r.sheetB = int16_t(sheet);
      r.colAAbs = r.colBAbs = cAbs;
      r.rowAAbs = r.rowBAbs = rAbs;
      r.sheetAAbs = r.sheetBAbs = sAbs;
      *out = r;
      return 1;
    }
  }
  uint32_t id = GetNameID(ctx, text);
  if (!id) return 0;
  const RRng& d = NamePtr(ctx, id)->def;
  *out = d;
  return d.rowA == d.rowB && d.colA == d.colB && d.sheetA == d.sheetB && d.colAAbs == d.colBAbs &&
                 d.rowAAbs == d.rowBAbs && d.sheetAAbs == d.sheetBAbs
             ? 1
             : 0;
}

int ssPrsRRng(SSX* ctx, const char* text, RRng* out, int defSheet) {
  if (uint32_t id = GetNameID(ctx, text)) {
    *out = NamePtr(ctx, id)->def;
    return 1;
  }
  char first[kFirstCorner + 1];
  const char* second = splitRange(text, first);
  RRng a, b;
  if (!second || !ssPrsRCell(ctx, first, &a, defSheet) || !ssPrsRCell(ctx, second, &b, defSheet)) return 0;
  RRng r = a;
  r.rowB = b.rowA;
  r.colB = b.colA;
  r.sheetB = b.sheetA;
  r.colBAbs = b.colAAbs;
  r.rowBAbs = b.rowAAbs;
  r.sheetBAbs = b.sheetAAbs;
  *out = r;
  return 1;
}

int ssPrsRArea(SSX* ctx, const char* text, RRng* out, int defSheet) {
  return ssPrsRCell(ctx, text, out, defSheet) || ssPrsRRng(ctx, text, out, defSheet);
}

int PrsCell(SSX* ctx, const char* text, Rng* out) { return ssPrsCell(ctx, text, out, defaultSheet(ctx)); }
int PrsRange(SSX* ctx, const char* text, Rng* out) { return ssPrsRng(ctx, text, out, defaultSheet(ctx)); }
int PrsCols(SSX* ctx, const char* text, Rng* out) { return ssPrsCols(ctx, text, out, defaultSheet(ctx)); }
int PrsRows(SSX* ctx, const char* text, Rng* out) { return ssPrsRows(ctx, text, out, defaultSheet(ctx)); }
int PrsArea(SSX* ctx, const char* text, Rng* out) { return ssPrsArea(ctx, text, out, defaultSheet(ctx)); }
int PrsRCell(SSX* ctx, const char* text, RRng* out) { return ssPrsRCell(ctx, text, out, defaultSheet(ctx)); }
int PrsRRange(SSX* ctx, const char* text, RRng* out) { return ssPrsRRng(ctx, text, out, defaultSheet(ctx)); }
int PrsRArea(SSX* ctx, const char* text, RRng* out) { return ssPrsRArea(ctx, text, out, defaultSheet(ctx)); }

int ReadPrompt(SSX* ctx, int kind, const char* text, Rng* out, const char** rest) {
  const char* p = text;
  while (*p == ' ') ++p;
  if (!*p) return PROMPT_NOTHING;
  const char* start = p;
  while (*p && *p != ' ' && *p != ',') ++p;
  size_t n = size_t(p - start);
  if (n > PROMPT_ITEM_MAX) return PROMPT_TOO_LONG;
  if (n == 0) return PROMPT_EMPTY;
  char item[PROMPT_ITEM_MAX + 1];
  std::memcpy(item, start, n);
  item[n] = '\0';
  if (*p) ++p;
  if (rest) *rest = p;
  int sheet = defaultSheet(ctx);
  bool ok = true;
  switch (kind) {
    case 0:
      ok = ssPrsCell(ctx, item, out, sheet) || ssPrsRng(ctx, item, out, sheet) ||
           ssPrsCols(ctx, item, out, sheet) || ssPrsRows(ctx, item, out, sheet);
      break;
    case 1: ok = ssPrsCell(ctx, item, out, sheet) || ssPrsRng(ctx, item, out, sheet); break;
    case 2: ok = ssPrsCols(ctx, item, out, sheet); break;
    case 3: ok = ssPrsRows(ctx, item, out, sheet); break;
    case 4:
    case 6: ok = ssPrsCols(ctx, item, out, sheet) || ssPrsRows(ctx, item, out, sheet); break;
    case 5: ok = ssPrsCell(ctx, item, out, sheet); break;
    default: break;   // callers use kinds 0..6 only
  }
  return ok ? PROMPT_OK : PROMPT_INVALID;
}

int Read1(SSX* ctx, int kind, const char* text, Rng* out) {
  const char* rest = nullptr;
  return ReadPrompt(ctx, kind, text, out, &rest);
}

int VfyPrompt(SSX* ctx, int kind, const char* text, int expected) {
  static const int messages[7] = {20575, 20576, 20577, 20578, 20579, 20580, 27703};
  int count = 0, status;
  const char* p = text;
  Rng r;
  while ((status = ReadPrompt(ctx, kind, p, &r, &p)) == PROMPT_OK) ++count;
  bool good = status == PROMPT_NOTHING && count >= 1 && (expected == 0 || count == expected);
  if (good) return 0;
  return kind >= 0 && kind <= 6 ? messages[kind] : messages[0];
}

int IsDefPlateStr(SSX* ctx, const char* text) {
  int col = 0;
  size_t n = std::strlen(text);
  if (n == 0 || n > 2 || ssColLetters(text, &col) != int(n)) return -1;
  (void)ctx;
  return col <= SS_LAST_SHEET ? col : -1;
}

int rngIsRelative(SSX*, const RRng* r) {
  return !(r->colAAbs && r->rowAAbs && r->sheetAAbs && r->colBAbs && r->rowBAbs && r->sheetBAbs);
}

void RngToRRng(SSX*, const Rng* in, RRng* out) {
  RRng r{};
  r.rowA = in->row1;
  r.colA = in->col1;
  r.sheetA = in->sheet1;
  r.rowB = in->row2;
  r.colB = in->col2;
  r.sheetB = in->sheet2;
  r.colAAbs = r.rowAAbs = r.sheetAAbs = r.colBAbs = r.rowBAbs = r.sheetBAbs = 1;
  *out = r;
}

void RRngToRng(SSX*, const RRng* in, Rng* out, const Coord* base) {
  int32_t rowA = in->rowA + (in->rowAAbs ? 0 : base->row);
  int32_t rowB = in->rowB + (in->rowBAbs ? 0 : base->row);
  int32_t colA = in->colA + (in->colAAbs ? 0 : base->col);
  int32_t colB = in->colB + (in->colBAbs ? 0 : base->col);
  int32_t shA = in->sheetA + (in->sheetAAbs ? 0 : base->sheet);
  int32_t shB = in->sheetB + (in->sheetBAbs ? 0 : base->sheet);
  order(rowA, rowB);
  order(colA, colB);
  order(shA, shB);
  // Offsets that run off the top or the left wrap around, each part on its own.
  auto wrap = [](int32_t v, int32_t span) { return v < 0 ? v + span : v; };
  out->row1 = wrap(rowA, SS_LAST_ROW + 1);
  out->row2 = wrap(rowB, SS_LAST_ROW + 1);
  out->col1 = int16_t(wrap(colA, SS_NUM_COLS));
  out->col2 = int16_t(wrap(colB, SS_NUM_COLS));
  out->sheet1 = int16_t(wrap(shA, 256));
  out->sheet2 = int16_t(wrap(shB, 256));
}

int getRngFromNameP(SSX* ctx, const NameObj* name, Rng* out, const Coord* base) {
  if (!name) return 0;
  RRngToRng(ctx, &name->def, out, base);
  return 1;
}
