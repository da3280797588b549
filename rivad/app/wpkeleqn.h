// The equation built-ins: templates, pile alignment, spacing, sizes, the matrix at
// the cursor, styles and nudges of the equation the cursor stands in.
#pragma once

#include "wpkeldoc.h"

// The handler of an equation code, null for another code.
WpKelHandler WpKelEqnHandler(int code);
