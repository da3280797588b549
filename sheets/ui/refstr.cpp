// Coordinate and range texts. Column and sheet letters count like a spreadsheet
// column: A..Z, then AA..ZZ; rows are written from 1.
#include "refstr.h"

#include <cstdio>
#include <cstring>

namespace {

// Counts without a zero digit, hence the - 1 on the leading letter: 25 gives Z, 26 gives AA and
// 701 gives ZZ, the last index two letters can hold. A negative index is written as A.
int letters(char* out, int n) {
  if (n < 0) n = 0;
  int len = 0;
  if (n >= 26) out[len++] = char('A' + n / 26 - 1);
  out[len++] = char('A' + n % 26);
  out[len] = '\0';
  return len;
}

// Without a window sheet 0 counts as the current one, so short texts leave out its prefix.
int currentSheet(SSX* ctx) { return ctx->curWin ? ctx->curWin->curSheet : 0; }

// Column 27, row 4 gives "AB5" on the current sheet and, in full on sheet 1, "B:AB5".
int cellText(SSX* ctx, char* out, const Coord* c, bool full) {
  int len = 0;
  if (full || c->sheet != currentSheet(ctx)) len = getplatestr(ctx, out, c->sheet, 1);
  len += letters(out + len, c->col);
  len += std::snprintf(out + len, 16, "%d", c->row + 1);
  return len;
}

int rangeText(SSX* ctx, char* out, const Rng* r, bool full) {
  Coord a{r->row1, r->col1, r->sheet1};
  Coord b{r->row2, r->col2, r->sheet2};
  int len = cellText(ctx, out, &a, full);
  if (a.row == b.row && a.col == b.col && a.sheet == b.sheet) return len;
  // The third byte is the terminator; len moves by two, so the second corner overwrites it.
  std::memcpy(out + len, "..", 3);
  len += 2;
  // The second corner carries its sheet when it differs from the first one's.
  if (!full && b.sheet != a.sheet) return len + cellText(ctx, out + len, &b, true);
  // Both corners get the prefix when they share a sheet that is not current, as in "B:A1..B:C3".
  return len + cellText(ctx, out + len, &b, full);
}

}  // namespace

int getcolstr(SSX*, char* out, int col) { return letters(out, col); }
int getfullcolstr(SSX*, char* out, int col) { return letters(out, col); }
int getrowstr(SSX*, char* out, int row, int) { return std::snprintf(out, 16, "%d", row + 1); }
int getfullrowstr(SSX*, char* out, int row, int) { return std::snprintf(out, 16, "%d", row + 1); }

int getplatestr(SSX*, char* out, int sheet, int) {
  int len = letters(out, sheet);
  out[len++] = ':';
  out[len] = '\0';
  return len;
}

int getstrcord(SSX* ctx, char* out, const Coord* cell) { return cellText(ctx, out, cell, false); }
int getfullstrcord(SSX* ctx, char* out, const Coord* cell) { return cellText(ctx, out, cell, true); }
int getrngstr(SSX* ctx, char* out, const Rng* range) { return rangeText(ctx, out, range, false); }
int getfullrngstr(SSX* ctx, char* out, const Rng* range) { return rangeText(ctx, out, range, true); }
