// The what-if built-ins GOAL and PREDICT, and the sum of the current window's
// selection that the status line shows.
#pragma once

#include <cstdint>

#include "ssx.h"

// PREDICT takes at most this many input and value pairs.
constexpr int PREDICT_MAX_INPUTS = 20;

// The sum of the number cells (numbers and number results) of every mark of the
// current window, last mark first; a cell under two marks counts twice. *found is 1
// when any number was added.
double ssDoSumForSelection(SSX* ctx, int32_t* found);
