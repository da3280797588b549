// Goal seeking and what-if evaluation: a formula cell is computed as if some input
// cells held other values, and everything changed is put back afterwards.
#pragma once

#include <cstdint>

#include "ssx.h"

// What-if evaluations do not nest deeper than this.
constexpr int WHATIF_MAX_DEPTH = 8;

// One input of a what-if evaluation: the cell's position and the value to try; the
// remaining fields are WhatIf's work (the cell and its record before the evaluation).
struct WhatIfEntry {
  int16_t col, row, sheet;
  uint32_t cell;
  CellObj saved;
  double value;
};

// Computes the formula cell with the entries' values in their cells and gives the kind
// the cell had then (its value in *value); the cells are restored. 104 (the ERROR
// state) when the depth limit refuses the evaluation (*value sSPLERROR) or an input
// cell is missing (*value unchanged).
int WhatIf(SSX* ctx, double* value, uint32_t cellId, const Coord* at, int count, WhatIfEntry* entries);

// The value of the input cell for which the target formula reaches the goal within
// the precision (absolute), found by goal-seek steps; the input is restored. On
// failure sSPLFLAG with *status 4 (depth limit, or a target that gives no number) or
// 0 (no convergence); *status is 0 on success. The flag argument is kept 0.
double GoalSeek(SSX* ctx, const Coord* target, double goal, const Coord* input, double precision,
                int flag, int* status);
