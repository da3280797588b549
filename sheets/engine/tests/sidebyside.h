// One sheet entered both here and into a Gnumeric workbook: inputs go to both as they
// stand, formulas in each system's own syntax; run() recalculates both, so a test can
// compare cell by cell.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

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

// Relative difference of two results (0 when equal).
inline double relErr(double a, double b) {
  if (a == b) return 0;
  return std::fabs(a - b) / std::max(std::fabs(a), std::fabs(b));
}

// Checks that our cell (row and column from 0, column below 26) and Gnumeric's hold
// the same text, or numbers within the relative tolerance; `what` names the case.
inline void ExpectSameValue(const EvalSheet& s, const GnumericResult& g, int row, int col, const char* what,
                            double tolerance) {
  const CellObj* c = CellPtr(s.ctx, GetCell(s.ctx, col, row, 0));
  ASSERT_NE(c, nullptr) << what;
  if (c->kind == 101) {
    EXPECT_EQ(s.text(cellAt(char('A' + col), row + 1).c_str()), g.at(row, col)) << what;
    return;
  }
  double theirs;
  ASSERT_EQ(c->kind, 100) << what;
  ASSERT_TRUE(g.number(row, col, &theirs)) << what << " gave " << g.at(row, col);
  EXPECT_LE(relErr(c->value, theirs), tolerance) << what << ": " << c->value << " vs " << theirs;
}
