// Range tests of the spreadsheet commands that the engine shares: whether a cell lies
// in a range and whether two ranges meet.
#pragma once

#include "ssx.h"

// 1 when the coordinate's column, row and sheet each lie within the range's bounds.
int CoordInRng(SSX* ctx, const Coord* coord, const Rng* range);
// 1 when the two ranges share at least one cell.
int RngXRng(SSX* ctx, const Rng* a, const Rng* b);
