// What-if tables: blocks of PREDICT formulas that show a formula's value for the input
// values standing in the table's first column (and, for two inputs, its first row).
#pragma once

#include "ssx.h"

// One input: the cells right of the range's first column, from its first row to its
// last, each give the formula's value with the input cell holding the value on its
// left.
void Table1(SSX* ctx, const Rng* range, const Coord* input, const Coord* formula);
// Two inputs: the cells of rows and columns 2 to last of the range give the formula's
// value with the row input taken from the range's first column and the column input
// from its first row.
void Table2(SSX* ctx, const Rng* range, const Coord* rowInput, const Coord* colInput, const Coord* formula);
