// Range tests of the spreadsheet commands that the engine shares: whether a cell lies
// in a range and whether two ranges meet. Inline: the marking of dependents tests
// every block of a grid cell's list for every cell it marks.
#pragma once

#include "ssx.h"

// 1 when the coordinate's column, row and sheet each lie within the range's bounds.
inline int CoordInRng(SSX*, const Coord* c, const Rng* r) {
  return c->col >= r->col1 && c->col <= r->col2 && c->row >= r->row1 && c->row <= r->row2 &&
                 c->sheet >= r->sheet1 && c->sheet <= r->sheet2
             ? 1
             : 0;
}
// 1 when the two ranges share at least one cell.
inline int RngXRng(SSX*, const Rng* a, const Rng* b) {
  return a->col1 <= b->col2 && b->col1 <= a->col2 && a->row1 <= b->row2 && b->row1 <= a->row2 &&
                 a->sheet1 <= b->sheet2 && b->sheet1 <= a->sheet2
             ? 1
             : 0;
}
// 1 when a's columns and rows lie within b's and both start on the same sheet.
inline int RngInRng(SSX*, const Rng* a, const Rng* b) {
  return a->col1 >= b->col1 && a->col2 <= b->col2 && a->row1 >= b->row1 && a->row2 <= b->row2 &&
                 a->sheet1 == b->sheet1
             ? 1
             : 0;
}
// 1 when a lies within b in all three dimensions.
inline int RngInCube(SSX*, const Rng* a, const Rng* b) {
  return a->col1 >= b->col1 && a->col2 <= b->col2 && a->row1 >= b->row1 && a->row2 <= b->row2 &&
                 a->sheet1 >= b->sheet1 && a->sheet2 <= b->sheet2
             ? 1
             : 0;
}
// 1 when the two coordinates name the same cell.
inline int CoordInCoord(SSX*, const Coord* a, const Coord* b) {
  return a->col == b->col && a->row == b->row && a->sheet == b->sheet ? 1 : 0;
}
