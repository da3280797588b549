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
// the cell had then, its value in *value; an error state's value is its fixed
// negative marker, and a result of any other kind gives the ERROR state (104) with
// sSPLERROR. The cells are restored. 104 also when the depth limit refuses the
// evaluation (*value sSPLERROR), or an input cell is missing or holds a text
// of its own (*value unchanged).
int WhatIf(SSX* ctx, double* value, uint32_t cellId, const Coord* at, int count, WhatIfEntry* entries);

// Statuses of a goal seek that found nothing: refused (nesting too deep) or not found,
// and a formula or changing cell of the wrong kind.
constexpr int GOAL_REFUSED = 4;
constexpr int GOAL_BAD_CELL = 7;
// Messages of a refused goal seek: a formula or changing cell of the wrong kind, a
// formula that gives no number, and one that stops giving a number on the way.
constexpr int GOAL_MSG_BAD_CELL = 20633;
constexpr int GOAL_MSG_NOT_NUMERIC = 20635;
constexpr int GOAL_MSG_LOST_NUMBER = 20637;

// The value of the changing cell for which the formula cell comes within the
// tolerance (percent of the target, absolute for a target of 0) of the target, found
// by goal-seek steps; every cell the search touched is put back. *status is 0 on
// success; else the result is sSPLFLAG with *status GOAL_REFUSED or GOAL_BAD_CELL.
// A missing changing cell is made, holding 0. Interactive (the goal-seek command):
// the two cells are journalled before the search and a refusal shows its message.
double GoalSeek(SSX* ctx, const Coord* target, double goal, const Coord* input, double precision,
                int interactive, int* status);
