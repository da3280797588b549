// A document whose cells tests enter as typed ("5", "abc", "=A1+1") by their A1
// coordinates and read back after a recalculation: the value, the text result and
// the cell's kind (100 number result, 101 text result, 104.. error states).
#pragma once

#include <cctype>
#include <string>

#include "builtins.h"
#include "cellput.h"
#include "funcs.h"
#include "objtable.h"
#include "recalc.h"
#include "shared.h"
#include "sheetdoc.h"
#include "sheetstore.h"

struct EvalSheet : SheetDoc {
  EvalSheet() {
    ssLoadVocabulary(ctx);
    InstallBuiltins();
  }
  // "B3" is column 1, row 2 of sheet 0; "B:B3" names sheet 1.
  static Coord at(const char* a1) {
    Coord c{0, 0, 0};
    const char* p = a1;
    if (p[0] && p[1] == ':') {
      c.sheet = int16_t(std::toupper(static_cast<unsigned char>(p[0])) - 'A');
      p += 2;
    }
    int col = 0;
    while (std::isalpha(static_cast<unsigned char>(*p))) col = col * 26 + (std::toupper(static_cast<unsigned char>(*p++)) - 'A' + 1);
    c.col = int16_t(col - 1);
    c.row = std::atoi(p) - 1;
    return c;
  }
  uint32_t put(const char* a1, const char* entry) {
    ctx->curWin->openCell = at(a1);
    return LoadCell(ctx, entry);
  }
  void recalc() { ReCalc(ctx, 0); }
  uint32_t id(const char* a1) const {
    Coord c = at(a1);
    return GetCell(ctx, c.col, c.row, c.sheet);
  }
  const CellObj* cell(const char* a1) const { return CellPtr(ctx, id(a1)); }
  int kind(const char* a1) const { return cell(a1) ? cell(a1)->kind : -1; }
  double num(const char* a1) const { return cell(a1) ? cell(a1)->value : -1; }
  std::string text(const char* a1) const {
    const CellObj* c = cell(a1);
    if (!c) return "";
    uint32_t s = c->kind == 101 ? uint32_t(c->value) : c->kind == 201 ? c->content : 0;
    const char* t = s ? StrText(ctx, s) : nullptr;
    return t ? t : "";
  }
};

// The A1 name of a cell by its column letter and row number ("P12"), appended in
// steps: the optimizer warns of an overlap in a literal-plus-temporary concatenation.
inline std::string cellAt(char column, int row) {
  std::string a1(1, column);
  a1 += std::to_string(row);
  return a1;
}
// The formula that adds one to a cell ("=A1+1"), the link of a chain of cells.
inline std::string plusOne(const std::string& cell) {
  std::string formula(1, '=');
  formula += cell;
  formula += "+1";
  return formula;
}
