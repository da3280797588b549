// Whole selections and the texts of a selection: protected cells as blocks, the
// view's page breaks, lists of ranges, positions of marks by kind, and the touched
// cell sets the structural commands walk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dumptext.h"
#include "formatrange.h"
#include "marks.h"
#include "objtable.h"
#include "viewspans.h"
#include "zarray.h"

namespace {

// Takes column before row, both zero-based, while Rng stores its two rows first: at(3, 3, 4, 5) is
// D4..E6.
Rng at(int col1, int row1, int col2, int row2, int sheet = 0) {
  return Rng{row1, row2, int16_t(col1), int16_t(sheet), int16_t(col2), int16_t(sheet)};
}

// NthMark with both arguments 0 gives the number of marks, so the texts come out in the order of
// the selection.
std::vector<std::string> marks(SSX* ctx) {
  std::vector<std::string> out;
  for (int i = 0; i < NthMark(ctx, 0, 0); ++i) {
    char text[64];
    DspOneMark(ctx, 0, i, text, sizeof text);
    out.push_back(text);
  }
  return out;
}

struct Sheet : DumpDoc {
  SSX* c = ctx;
  void fill(const std::vector<std::pair<int, int>>& cells) {
    for (auto [col, row] : cells) typed(col, row, 0, "1");
  }
  void protect(const std::vector<std::pair<int, int>>& cells) {
    for (auto [col, row] : cells) {
      const Rng r = at(col, row, col, row);
      // A failed ASSERT returns from this helper alone; the calling test goes on.
      ASSERT_EQ(Protect(c, &r, 1), 1);
    }
  }
};

TEST(MarkSelections, ProtectedCellsBecomeBlocksOfRowRuns) {
  struct {
    const char* what;
    std::vector<std::pair<int, int>> cells;
    // The pairs are column, row. In the L shape rows 1 and 2 hold only column A and join, while
    // row 3 runs A..B and so starts a block of its own.
    std::vector<std::string> expected;
  } const cases[] = {
      {"square", {{1, 1}, {2, 1}, {1, 2}, {2, 2}}, {"B2..C3"}},
      {"L shape", {{0, 0}, {0, 1}, {0, 2}, {1, 2}}, {"A1..A2", "A3..B3"}},
      {"gap", {{0, 0}, {0, 2}}, {"A1", "A3"}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    Sheet s;
    // Filled cells left unprotected, such as B1 and D4, must stay out of the marks. In the gap
    // case A2 is one of them and keeps A1 and A3 apart.
    s.fill({{0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}, {3, 3}});
    s.protect(k.cells);
    MarkProtected(s.c);
    EXPECT_EQ(marks(s.c), k.expected);
  }
}

TEST(MarkSelections, PageBreaksAsWholeRowsAndColumns) {
  Sheet s;
  SSX* ctx = s.c;
  auto* v = static_cast<ViewObj*>(ObjPtr(ctx, ctx->curWin->view));
  ASSERT_NE(v, nullptr);
  const Rng kept = at(0, 0, 1, 1);
  PutMark(ctx, &kept);
  ctx->macroError = 0;
  MarkPageBrk(ctx);
  EXPECT_EQ(ctx->macroError, 27715) << "no breaks: the bell, the selection kept";
  EXPECT_EQ(marks(ctx), std::vector<std::string>{"A1..B2"});
  ASSERT_NE(ArrayHdr(ctx, v->pageBreaks), nullptr);
  const Rng row = at(0, 9, SS_LAST_COL, 9), col = at(2, 0, 2, SS_LAST_ROW);
  SetRstIPageBrk(ctx, &row, PAGEBRK_SET, v->pageBreaks);
  SetRstIPageBrk(ctx, &col, PAGEBRK_SET, v->pageBreaks);
  MarkPageBrk(ctx);
  ASSERT_EQ(NthMark(ctx, 0, 0), 2);
  EXPECT_EQ(MarkType(ctx, 0), 3);
  EXPECT_EQ(MarkType(ctx, 1), 2);
  // With a kind given, NthMark returns the position of the nth mark of that kind, counted from 0:
  // the first column sits at 1, and -1 says there is no second row.
  EXPECT_EQ(NthMark(ctx, 2, 0), 1);
  EXPECT_EQ(NthMark(ctx, 3, 1), -1);
  char text[128];
  TellDescriptors(ctx, text, sizeof text);
  EXPECT_EQ(std::string(text), marks(ctx)[0] + "," + marks(ctx)[1]);
  KillNthMark(ctx, 0);
  TellDescriptors(ctx, text, sizeof text);
  EXPECT_EQ(std::string(text), marks(ctx)[0]) << "only columns: no leading comma";
}

TEST(MarkSelections, ListsRowRunsAndTexts) {
  Sheet s;
  SSX* ctx = s.c;
  const Rng list[] = {at(0, 0, 1, 1), at(0, 0, 1, 1), at(3, 3, 4, 5), at(0, 1, 0, 1)};
  PutArrMark(ctx, 4, list);
  EXPECT_EQ(marks(ctx), (std::vector<std::string>{"A1..B2", "D4..E6"})) << "a repeat and a cell inside add nothing";
  // A count of 0 leaves the two marks from before in place.
  PutArrMark(ctx, 0, list);
  EXPECT_EQ(NthMark(ctx, 0, 0), 2);
  // D5..E5 lies wholly in D4..E6. C5..E5 sticks out by column C, and a partial overlap does not
  // count as selected.
  const Rng inner = at(3, 4, 4, 4), outside = at(2, 4, 4, 4);
  EXPECT_EQ(IsSelected(ctx, &inner), 1);
  EXPECT_EQ(IsSelected(ctx, &outside), 0);
  const Coord e5{4, 4, 0}, f5{4, 5, 0};
  // The result is the number of the mark counted from 1, which leaves 0 to mean that no mark holds
  // the cell.
  EXPECT_EQ(CoordInMark(ctx, &e5), 2);
  EXPECT_EQ(CoordInMark(ctx, &f5), 0);
  // Row runs: the one ending just above with the same columns grows.
  MarksKill(ctx);
  // The arguments are row, first column, last column, sheet. B3..D3 grows to B3..D4; row 5 has
  // only B..C, so extend_range opens a new block.
  new_range(ctx, 2, 1, 3, 0);
  extend_range(ctx, 3, 1, 3, 0);
  extend_range(ctx, 4, 1, 2, 0);
  EXPECT_EQ(marks(ctx), (std::vector<std::string>{"B3..D4", "B5..C5"}));
  // The cursor cell goes first when no mark holds it; too small a buffer rings.
  ctx->curWin->openCell = Coord{9, 0, 0};
  char text[64];
  TellMarked(ctx, 0, text, sizeof text);
  EXPECT_EQ(std::string(text), "A10,B3..D4,B5..C5");
  ctx->curWin->openCell = Coord{2, 1, 0};
  TellMarked(ctx, 0, text, sizeof text);
  EXPECT_EQ(std::string(text), "B3..D4,B5..C5");
  ctx->macroError = 0;
  // The full text needs 13 characters and a terminator, more than the 8 bytes given; the output is
  // then emptied rather than cut.
  DspRstMarked(ctx, 0, 0, text, 8);
  EXPECT_EQ(ctx->macroError, 27671);
  EXPECT_EQ(std::string(text), "");
  DspRstMarked(ctx, 1, 1, text, sizeof text);
  EXPECT_EQ(std::string(text), "B3,B5..C5") << "from the second block on, which misses the cursor";
  // A saved selection comes back through the handle.
  uint32_t saved = 0;
  // The same call works both ways: with the handle at 0 it takes the marks away into it, and with
  // the filled handle it puts them back.
  ssCopyAndKillMarks(ctx, &saved);
  EXPECT_EQ(NthMark(ctx, 0, 0), 0);
  ssCopyAndKillMarks(ctx, &saved);
  EXPECT_EQ(marks(ctx), (std::vector<std::string>{"B3..D4", "B5..C5"}));
}

TEST(MarkSelections, TouchedSetsVisitEveryCellTheirBitsCover) {
  Sheet s;
  SSX* ctx = s.c;
  s.fill({{0, 3}, {0, 131}, {5, 3}, {1, 4}});
  s.typed(0, 3, 1, "2");
  // Each set has 128 bits, so row 131 falls on bit 131 - 128 = 3. F4 and B5 miss the column bit
  // and the A4 of sheet 1 misses the sheet bit, so none of them may be visited.
  uint8_t cols[16] = {}, rows[16] = {}, sheets[16] = {};
  const Coord a4{3, 0, 0};
  SetTouched(ctx, cols, rows, sheets, &a4);
  std::vector<std::string> seen;
  TouchedAction(ctx, cols, rows, sheets,
                [](SSX*, uint32_t, const Coord* at, void* data) {
                  static_cast<std::vector<std::string>*>(data)->push_back(std::to_string(at->sheet) + ":" +
                                                                          std::to_string(at->col) + "," +
                                                                          std::to_string(at->row));
                },
                &seen, 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"0:0,3", "0:0,131"})) << "row 131 shares row 3's bit";
}

}  // namespace
