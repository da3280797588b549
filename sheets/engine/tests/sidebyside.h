// One sheet entered both here and into a Gnumeric workbook: inputs go to both as they
// stand, formulas in each system's own syntax; run() recalculates both, so a test can
// compare cell by cell.
#pragma once

#include <string>
#include <vector>

#include "evalsheet.h"
#include "gnumeric.h"

struct SideBySide {
  EvalSheet s;
  std::vector<GnumericCell> cells;

  // A number or text entry, in both (row and column from 0).
  void input(int row, int col, const std::string& entry) {
    enter(row, col, entry);
    cells.push_back({row, col, entry});
  }
  // A formula: ours in this engine's syntax, theirs in Gnumeric's (null: the same).
  // The id of our cell, 0 when the entry was refused.
  uint32_t formula(int row, int col, const char* ours, const char* theirs = nullptr) {
    cells.push_back({row, col, theirs ? theirs : ours});
    return enter(row, col, ours);
  }
  GnumericResult run() {
    s.recalc();
    return GnumericRecalc(cells);
  }
  const CellObj* ours(int row, int col) const { return CellPtr(s.ctx, GetCell(s.ctx, col, row, 0)); }

 private:
  uint32_t enter(int row, int col, const std::string& entry) {
    s.ctx->curWin->openCell = Coord{row, int16_t(col), 0};
    return LoadCell(s.ctx, entry.c_str());
  }
};
