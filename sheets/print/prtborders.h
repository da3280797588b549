// Cell borders on a printed page.
#pragma once

#include <cstdint>
#include <vector>

#include "prtlayout.h"

// The overflow marks of a page's cells: 0 none, 2 text flows in from the left
// neighbour, 3 from the right one, 4 from both sides.
struct BleedMap {
  int rows = 0, cols = 0;
  std::vector<uint8_t> marks;
  BleedMap(int r, int c) : rows(r), cols(c), marks(size_t(r) * size_t(c)) {}
  uint8_t at(int r, int c) const { return marks[size_t(r) * size_t(cols) + size_t(c)]; }
  // Text crossing the cell from the left (fromLeft) or from the right.
  void cover(int r, int c, bool fromLeft) {
    uint8_t& m = marks[size_t(r) * size_t(cols) + size_t(c)];
    const uint8_t side = fromLeft ? 2 : 3, other = fromLeft ? 3 : 2;
    m = m == other || m == 4 ? 4 : side;
  }
};

// 1 when the cell's left (leftSide) or right edge may be drawn: no overflowing text
// crosses it.
int SSCanDrawBorder(SSX* ctx, const BleedMap& bleed, int row, int col, int leftSide);
// The start of a line that meets a perpendicular line of the thickness.
int SSAdjStartPos(SSX* ctx, int32_t pos, int thickness, int32_t* out);
int32_t SSAdjStartPos(SSX* ctx, int32_t pos, int thickness);
// One border line of print coordinates; the border value is (colour << 8) | type.
void SSDrawHorzBorder(SSX* ctx, int32_t x0, int32_t x1, int32_t y, int32_t width, uint16_t border);
void SSDrawVertBorder(SSX* ctx, int32_t x, int32_t y0, int32_t y1, int32_t width, uint16_t border);
// The gap line of a double border.
void SSDrawSplLine(SSX* ctx, int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool horizontal);
// All borders of the listed rows and columns of a page whose cell area starts at (x0, y0).
void SSDrawCellBorders(SSX* ctx, const int* rows, const std::vector<int32_t>& rowHeights, const int* cols,
                       const std::vector<int32_t>& colWidths, const BleedMap& bleed, int32_t x0, int32_t y0);
