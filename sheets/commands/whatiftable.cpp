// What-if tables. One formula is compiled per sheet at the first result cell and
// stored into every result cell: its relative references read the input values of
// each cell's own row and column.
#include "whatiftable.h"

#include <string>

#include "cellput.h"
#include "formula.h"
#include "funcs.h"
#include "refstr.h"
#include "shared.h"
#include "sheetstore.h"
#include "ssutil.h"
#include "undo.h"

namespace {

constexpr int TABLE_MAX_CELLS = 23002434;   // one full sheet

// A reference as formula text: sheet letter and colon, then column and row, each
// with "$" when absolute.
std::string refText(SSX* ctx, int sheet, int col, int row, bool absCol, bool absRow) {
  char plate[40], column[40], number[40];
  getplatestr(ctx, plate, sheet, 1);
  getcolstr(ctx, column, col);
  getrowstr(ctx, number, row, 2);
  return std::string(plate) + (absCol ? "$" : "") + column + (absRow ? "$" : "") + number;
}

// Compiles the text at the first result cell of the sheet and stores it into every
// result cell (row by row); false when a store fails.
bool putTable(SSX* ctx, std::string text, int sheet, int row1, int row2, int col1, int col2) {
  ctx->curWin->openCell.sheet = int16_t(sheet);
  int msg = 0, pos = 0;
  const uint32_t form = GetExp(ctx, text.data(), col1, row1, sheet, &msg, &pos);
  if (!form) return false;
  bool ok = true;
  for (int row = row1; row <= row2 && ok; ++row)
    for (int col = col1; col <= col2 && ok; ++col) {
      const Coord at{row, int16_t(col), int16_t(sheet)};
      ok = PutCell(ctx, 0, &at, SS_KIND_FORM_NUM, 0, form, 0, 1) != 0;
    }
  formfree(ctx, form);
  return ok;
}

template <typename Text>
void buildTables(SSX* ctx, const Rng* range, int firstRow, int lastCol, Text textFor) {
  if (RngSize(ctx, range) > TABLE_MAX_CELLS) return;
  const Coord current = ctx->curWin->openCell;
  bool ok = true;
  for (int sheet = range->sheet1; sheet <= range->sheet2 && ok; ++sheet)
    ok = putTable(ctx, textFor(sheet), sheet, firstRow, range->row2, range->col1 + 1, lastCol);
  ctx->curWin->openCell = current;
  if (ok) WarnOverPut(ctx);
}

std::string absolute(SSX* ctx, const Coord* c) { return refText(ctx, c->sheet, c->col, c->row, true, true); }

}  // namespace

void Table1(SSX* ctx, const Rng* range, const Coord* input, const Coord* formula) {
  const std::string sep(1, ctx->argSep);
  buildTables(ctx, range, range->row1, range->col1 + 1, [&](int sheet) {
    return std::string(1, '+').append(BltPredictStr) + "(" + absolute(ctx, formula) + sep + absolute(ctx, input) +
           sep + refText(ctx, sheet, range->col1, range->row1, false, false) + ")";
  });
}

void Table2(SSX* ctx, const Rng* range, const Coord* rowInput, const Coord* colInput, const Coord* formula) {
  const std::string sep(1, ctx->argSep);
  buildTables(ctx, range, range->row1 + 1, range->col2, [&](int sheet) {
    return std::string(1, '+').append(BltPredictStr) + "(" + absolute(ctx, formula) + sep + absolute(ctx, rowInput) + sep +
           refText(ctx, sheet, range->col1, range->row1 + 1, true, false) + sep + absolute(ctx, colInput) + sep +
           refText(ctx, sheet, range->col1 + 1, range->row1, false, true) + ")";
  });
}
