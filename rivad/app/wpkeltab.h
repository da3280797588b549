// The table built-ins: where a bead stands in a table (its row, cell, column and row
// numbers, the beads of its row or cell, the rows around it) and the edits of a
// table's structure (text into a cell or an entry field, rows and cells deleted,
// split, removed, merged and inserted, a new table).
#pragma once

#include "wpkeldoc.h"

// The handler of a code of this family, null for another code.
WpKelHandler WpKelTableHandler(int code);
