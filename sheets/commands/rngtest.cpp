// Range tests: inclusive bounds on every axis.
#include "rngtest.h"

// Expects ordered bounds: a range whose first row exceeds its last holds no cell.
int CoordInRng(SSX*, const Coord* c, const Rng* r) {
  return c->col >= r->col1 && c->col <= r->col2 && c->row >= r->row1 && c->row <= r->row2 &&
                 c->sheet >= r->sheet1 && c->sheet <= r->sheet2
             ? 1
             : 0;
}

// Spans meet when each starts no later than the other ends: 1..4 and 4..9 share 4.
int RngXRng(SSX*, const Rng* a, const Rng* b) {
  return a->col1 <= b->col2 && b->col1 <= a->col2 && a->row1 <= b->row2 && b->row1 <= a->row2 &&
                 a->sheet1 <= b->sheet2 && b->sheet1 <= a->sheet2
             ? 1
             : 0;
}
