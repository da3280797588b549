// Series fill: the order of the walk, stop values and their messages, and the number
// style given to the filled cells.
#include <gtest/gtest.h>

#include <string>

#include "evalsheet.h"
#include "fill.h"
#include "dumpbody.h"
#include "formatrange.h"
#include "undo.h"

namespace {

TEST(SeriesFill, StopsAndMessages) {
  const struct {
    const char* range;   // first and last cell, sheet A
    const char* last;
    int noStop;
    double start, step, stop;
    std::string want;   // the cells of the range, column by column, "." for none
    int message;
  } kCases[] = {
      {"A1", "B3", 1, 1, 1, 0, "1 2 3 4 5 6", 0},
      {"A1", "A10", 0, 1, 2, 6, "1 3 5 . . . . . . .", 0},
      {"A1", "A2", 0, 1, 2, 6, "1 3", FILL_MSG_SHORT},
      {"A1", "A2", 0, 1, 1, 3, "1 2", 0},               // the next value is the stop value
      {"A1", "B2", 0, 10, -4, 3, "10 6 . .", 0},         // downwards; column B ends at once
      {"A1", "A3", 0, 7, 0, 7, "7 7 7", 0},
      {"A1", "A3", 0, 7, 0, 8, ". . .", FILL_MSG_WRONG_SIDE},
      {"A1", "A3", 0, 1, 1, 0, ". . .", FILL_MSG_WRONG_SIDE},
      {"A1", "B2", 1, 1e306, 9e305, 0, "1e+306 . 1e+306 .", FILL_MSG_TOO_LARGE},   // each column ends
  };
  for (const auto& c : kCases) {
    EvalSheet s;
    s.ctx->macroError = 0;
    const Coord a = EvalSheet::at(c.range), b = EvalSheet::at(c.last);
    const Rng r{a.row, b.row, a.col, 0, b.col, 0};
    FillRange(s.ctx, &r, c.noStop, c.start, c.step, c.stop, 0, 0);
    std::string got;
    for (int col = r.col1; col <= r.col2; ++col)
      for (int row = r.row1; row <= r.row2; ++row) {
        const CellObj* cell = CellPtr(s.ctx, GetCell(s.ctx, col, row, 0));
        char buf[32] = ".";
        if (cell) std::snprintf(buf, sizeof buf, "%g", cell->value);
        got.append(got.empty() ? "" : " ").append(buf);
      }
    EXPECT_EQ(got, c.want) << c.range << ":" << c.last << " " << c.start << " " << c.step;
    EXPECT_EQ(s.ctx->macroError, c.message) << c.range << ":" << c.last << " " << c.start << " " << c.step;
  }
}

TEST(SeriesFill, CellsTakeTheNumberStyleWhenGivenOne) {
  for (int style : {8, 0}) {
    EvalSheet s;
    const Rng r{0, 1, 0, 0, 0, 0};
    FillRange(s.ctx, &r, 1, 45000, 1, 0, style, 4);
    for (int row = 0; row < 2; ++row) {
      const Coord at{row, 0, 0};
      const CellObj* c = CellPtr(s.ctx, GetCell(s.ctx, 0, row, 0));
      ASSERT_NE(c, nullptr);
      EXPECT_EQ(c->kind, SS_KIND_NUMBER);
      EXPECT_EQ(ssCellHasLocalStyle(s.ctx, &at) != 0, style != 0) << style;
    }
  }
}

TEST(SeriesFill, AFillIsOneUndoStep) {
  EvalSheet s;
  s.put("A2", "'kept?");
  s.put("B1", "=A1*2");
  const std::string before = dumpBody(s.ctx);
  const Rng r{0, 2, 0, 0, 0, 0};
  UndoStart(s.ctx, 5);
  FillRange(s.ctx, &r, 1, 1, 1, 0, 8, 4);
  UndoEnd(s.ctx);
  ASSERT_NE(dumpBody(s.ctx), before);
  EXPECT_EQ(Undo(s.ctx), 0);
  EXPECT_EQ(dumpBody(s.ctx), before);
}

}  // namespace
