// The table, cell and form built-ins: moving from cell to cell, swapping and
// shifting cells, turning a range into a row, the beads of a column or a table,
// stepping through the selected ranges and cells, and the settings that make a
// document a form (locked cells, cell ids, entry, exit and double-click macros,
// entry-field attributes, form mode).
#pragma once

#include "wpkeldoc.h"

// The handler of a code of this family, null for another code.
WpKelHandler WpKelFormHandler(int code);
