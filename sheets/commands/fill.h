// Filling a range with an arithmetic series: down the first column, on at the top of
// the next, then on the next sheet.
#pragma once

#include "ssx.h"

// Messages of a series fill: a stop value on the wrong side of the start for the
// step, a range that ended before the stop value, and a step that would pass the
// largest value a cell holds.
constexpr int FILL_MSG_WRONG_SIDE = 27681;
constexpr int FILL_MSG_SHORT = 27682;
constexpr int FILL_MSG_TOO_LARGE = 27707;

// Fills the range with start, start + step, ... as numbers, each cell given the
// number style (with its precision byte) when style is non-zero. Without noStop the
// series ends at the stop value. A range larger than one full sheet is left alone.
void FillRange(SSX* ctx, const Rng* range, int noStop, double start, double step, double stop, int style,
               int styleDetail);
