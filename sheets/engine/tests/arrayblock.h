// Array formulas entered over a block of cells and read back: the fixture cells of a
// test go into a fresh sheet for every formula, the formula is entered as an array
// formula over the block from Z1 (column 25), and each cell of the block is checked
// for a number, an N/A element or an element left empty. Blocks can also be set
// beside Gnumeric's result of the same function, element by element.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "formtable.h"
#include "sidebyside.h"

constexpr double kBlockNA = NAN;          // an N/A element of the result
constexpr double kBlockEmpty = INFINITY;  // an element left empty

struct ArrayBlockSheet {
  std::vector<std::pair<std::string, std::string>> cells;
  void put(const std::string& at, const std::string& entry) { cells.emplace_back(at, entry); }

  // Enters the formula over rows x cols cells from Z1 in a fresh sheet, recalculates,
  // and hands the sheet to check.
  template <typename F>
  void withBlock(const char* formula, int rows, int cols, F check) {
    EvalSheet s;
    for (const auto& [at, entry] : cells) s.put(at.c_str(), entry.c_str());
    s.ctx->arrayEntry = 1;
    s.ctx->arraySel = Rng{0, rows - 1, 25, 0, int16_t(25 + cols - 1), 0};
    s.put("Z1", formula);
    s.ctx->arrayEntry = 0;
    s.recalc();
    check(s);
  }

  void expect(const char* formula, const std::vector<std::vector<double>>& want) {
    int rows = int(want.size()), cols = int(want[0].size());
    withBlock(formula, rows, cols, [&](EvalSheet& s) { checkBlock(s, formula, want); });
  }

  static void checkBlock(EvalSheet& s, const char* formula, const std::vector<std::vector<double>>& want) {
    int rows = int(want.size()), cols = int(want[0].size());
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        std::string what = std::string(formula) + " [" + std::to_string(r) + "," + std::to_string(c) + "]";
        const CellObj* cell = CellPtr(s.ctx, GetCell(s.ctx, 25 + c, r, 0));
        int kind = cell ? cell->kind : -1;
        double w = want[size_t(r)][size_t(c)];
        // The formula's own cell holds a result state, the others plain values.
        if (std::isinf(w)) {
          EXPECT_TRUE(kind == -1 || kind == SS_KIND_BLANK) << what << " kind " << kind;
        } else if (std::isnan(w)) {
          EXPECT_TRUE(kind == SS_STATE_NA || kind == SS_KIND_NA) << what << " kind " << kind;
        } else {
          EXPECT_TRUE(kind == 100 || kind == SS_KIND_NUMBER) << what << " kind " << kind;
          if (cell) expectNear(cell->value, w, what);
        }
      }
  }
  // The state of the formula's own cell when entered as a plain formula.
  void expectState(const char* formula, int state) {
    EvalSheet s;
    for (const auto& [at, entry] : cells) s.put(at.c_str(), entry.c_str());
    s.put("Z1", formula);
    s.recalc();
    EXPECT_EQ(s.kind("Z1"), state) << formula;
  }
};

// One of our array formulas and the Gnumeric function it is compared with: `theirs`
// is wrapped in INDEX for every element (a 1x1 block is compared as it stands). The
// first rows x cols elements of a block of blockRows x blockCols are compared.
struct GnumericBlock {
  const char* ours;
  const char* theirs;
  int rows, cols;
  int blockRows, blockCols;
};

// Enters the blocks one below the other from column `col` (row 0 first), recalculates
// both systems and compares every element to 1e-9 relative; where Gnumeric gives no
// number ours must be N/A. skip(block, row, column) passes over an element that
// differs by design.
inline void CompareBlocksWithGnumeric(SideBySide& b, const std::vector<GnumericBlock>& blocks, int col,
                                      const std::function<bool(const GnumericBlock&, int, int)>& skip = {}) {
  int row = 0;
  for (const GnumericBlock& k : blocks) {
    const bool single = k.blockRows * k.blockCols == 1;
    b.s.ctx->arrayEntry = !single;
    b.s.ctx->arraySel = Rng{row, row + k.blockRows - 1, int16_t(col), 0, int16_t(col + k.blockCols - 1), 0};
    ASSERT_NE(b.formula(row, col, k.ours, (std::string("=") + k.theirs).c_str()), 0u) << k.ours;
    b.s.ctx->arrayEntry = 0;
    if (!single) {
      b.cells.pop_back();
      for (int r = 0; r < k.rows; ++r)
        for (int c = 0; c < k.cols; ++c) {
          char buf[128];
          std::snprintf(buf, sizeof buf, "=INDEX(%s,%d,%d)", k.theirs, r + 1, c + 1);
          b.cells.push_back({row + r, col + c, buf});
        }
    }
    row += k.blockRows;
  }
  GnumericResult g = b.run();
  ASSERT_TRUE(g.ok) << g.error;
  row = 0;
  for (const GnumericBlock& k : blocks) {
    for (int r = 0; r < k.rows; ++r)
      for (int c = 0; c < k.cols; ++c) {
        if (skip && skip(k, r, c)) continue;
        std::string what = std::string(k.ours) + " [" + std::to_string(r) + "," + std::to_string(c) + "]";
        const CellObj* cell = b.ours(row + r, col + c);
        ASSERT_NE(cell, nullptr) << what;
        double theirs;
        if (!g.number(row + r, col + c, &theirs)) {
          EXPECT_TRUE(cell->kind == SS_STATE_NA || cell->kind == SS_KIND_NA)
              << what << " Gnumeric " << g.at(row + r, col + c);
          continue;
        }
        EXPECT_TRUE(cell->kind == 100 || cell->kind == SS_KIND_NUMBER) << what << " kind " << cell->kind;
        EXPECT_LE(relErr(cell->value, theirs), 1e-9) << what << ": " << cell->value << " vs " << theirs;
      }
    row += k.blockRows;
  }
}
