// Coordinate and range texts. Column and sheet letters count like a spreadsheet
// column: A..Z, then AA..ZZ; rows are written from 1.
#include "refstr.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "entrysvc.h"
#include "refparse.h"
#include "shared.h"

namespace {

int letters(char* out, int n) {
  if (n < 0) n = 0;
  int len = 0;
  if (n >= 26) out[len++] = char('A' + n / 26 - 1);
  out[len++] = char('A' + n % 26);
  out[len] = '\0';
  return len;
}

int currentSheet(SSX* ctx) { return ctx->curWin ? ctx->curWin->curSheet : 0; }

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
  std::memcpy(out + len, "..", 3);
  len += 2;
  // The second corner carries its sheet when it differs from the first one's.
  if (!full && b.sheet != a.sheet) return len + cellText(ctx, out + len, &b, true);
  return len + cellText(ctx, out + len, &b, full);
}

}  // namespace

// A relative column (top bit of its 16-bit form set) is written for its complement;
// columns from 702 on carry a leading "!" and count again from A.
int getcolstr(SSX*, char* out, int col) {
  if (col & 0x8000) col = ~col & 0xFFFF;
  int len = 0;
  if (col >= SS_NUM_COLS) {
    out[len++] = '!';
    col -= SS_NUM_COLS;
  }
  return len + letters(out + len, col);
}
int getfullcolstr(SSX* ctx, char* out, int col) { return getcolstr(ctx, out, col); }

// Rows from 1: form 0 "%4d", form 2 "%d", any other form "%04d"; a relative row (top
// bit of its 16-bit form set) is its negated 16-bit offset.
int getrowstr(SSX*, char* out, int row, int form) {
  if (row & 0x8000) return std::snprintf(out, 16, "%d", -int(int16_t(row & 0xFFFF)));
  const char* format = form == 0 ? "%4d" : form == 2 ? "%d" : "%04d";
  return std::snprintf(out, 16, format, row + 1);
}
int getfullrowstr(SSX* ctx, char* out, int row, int form) { return getrowstr(ctx, out, row, form); }

int getPlateName(SSX* ctx, char* out, int sheet) {
  const SSDoc* d = ctx && ctx->doc ? ctx->doc : nullptr;
  if (!d || sheet < 0 || sheet >= d->nPlates || !d->plates[sheet].name || !d->plates[sheet].name[0]) return 0;
  std::strcpy(out, d->plates[sheet].name);
  return 1;
}

// A sheet's own name unless letters are asked for, else its letters; a colon ends it.
int getplatestr(SSX* ctx, char* out, int sheet, int lettersOnly) {
  int len = !lettersOnly && getPlateName(ctx, out, sheet) ? int(std::strlen(out)) : letters(out, sheet);
  out[len++] = ':';
  out[len] = '\0';
  return len;
}

void center(SSX*, char* text, int width) {
  const int len = int(std::strlen(text));
  if (len >= width) return;
  const int left = (width - len) / 2;
  std::memmove(text + left, text, size_t(len));
  std::memset(text, ' ', size_t(left));
  std::memset(text + left + len, ' ', size_t(width - len - left));
  text[width] = '\0';
}

int getstrcord(SSX* ctx, char* out, const Coord* cell) { return cellText(ctx, out, cell, false); }
int getfullstrcord(SSX* ctx, char* out, const Coord* cell) { return cellText(ctx, out, cell, true); }
int getrngstr(SSX* ctx, char* out, const Rng* range) { return rangeText(ctx, out, range, false); }
int getfullrngstr(SSX* ctx, char* out, const Rng* range) { return rangeText(ctx, out, range, true); }

namespace {

// One end of a relative range: each part absolute as stored, else the cell's plus the
// stored offset, wrapping around as the engine resolves a reference.
struct RelEnd {
  int32_t row;
  int col, sheet;
  bool rowAbs, colAbs, sheetAbs;
  bool operator==(const RelEnd&) const = default;
};

RelEnd relEnd(int32_t row, int col, int sheet, bool rowAbs, bool colAbs, bool sheetAbs, const Coord* cell) {
  auto part = [](int64_t v, int64_t span) { return v < 0 ? v + span : v; };
  return {int32_t(part(row + (rowAbs ? 0 : int64_t(cell->row)), SS_LAST_ROW + 1)),
          int(part(col + (colAbs ? 0 : cell->col), SS_NUM_COLS)),
          int(part(sheet + (sheetAbs ? 0 : cell->sheet), 256)),
          rowAbs,
          colAbs,
          sheetAbs};
}

int relEndText(SSX* ctx, char* out, const RelEnd& e) {
  int len = 0;
  if (e.sheetAbs) out[len++] = '$';
  len += getplatestr(ctx, out + len, e.sheet, 1);
  if (e.colAbs) out[len++] = '$';
  len += letters(out + len, e.col);
  if (e.rowAbs) out[len++] = '$';
  len += std::snprintf(out + len, 16, "%d", e.row + 1);
  return len;
}

}  // namespace

int getRfullrngstr(SSX* ctx, char* out, const RRng* r, const Coord* cell) {
  const RelEnd a = relEnd(r->rowA, r->colA, r->sheetA, r->rowAAbs, r->colAAbs, r->sheetAAbs, cell);
  const RelEnd b = relEnd(r->rowB, r->colB, r->sheetB, r->rowBAbs, r->colBAbs, r->sheetBAbs, cell);
  int len = relEndText(ctx, out, a);
  if (a == b) return len;
  std::memcpy(out + len, "..", 3);
  len += 2;
  return len + relEndText(ctx, out + len, b);
}

// Each part is resolved first and the pairs ordered after, so that a reference that
// wraps off the top or the left still gives its first end first.
void ssSplRngFromRef(SSX*, Rng* out, const RRng* r, const Coord* cell) {
  const RelEnd a = relEnd(r->rowA, r->colA, r->sheetA, r->rowAAbs, r->colAAbs, r->sheetAAbs, cell);
  const RelEnd b = relEnd(r->rowB, r->colB, r->sheetB, r->rowBAbs, r->colBAbs, r->sheetBAbs, cell);
  out->row1 = std::min(a.row, b.row);
  out->row2 = std::max(a.row, b.row);
  out->col1 = int16_t(std::min(a.col, b.col));
  out->col2 = int16_t(std::max(a.col, b.col));
  out->sheet1 = int16_t(std::min(a.sheet, b.sheet));
  out->sheet2 = int16_t(std::max(a.sheet, b.sheet));
}

int xgetviewstr(SSX* ctx, char* out, const ViewObj* view, int showEmpty, int lettersOnly) {
  // The prefix first, in room of its own: a sheet's name may be as long as the buffer.
  char prefix[SS_DSP_BUFFER + 2];
  int len = getplatestr(ctx, prefix, view->sheet, lettersOnly);
  const char* name = view->name ? StrText(ctx, view->name) : nullptr;
  if (!name || !*name) {
    if (!showEmpty) prefix[--len] = '\0';
    name = "";
  }
  const int whole = std::snprintf(out, SS_DSP_BUFFER, "%s%s", prefix, name);
  return std::min(whole, int(SS_DSP_BUFFER) - 1);
}
