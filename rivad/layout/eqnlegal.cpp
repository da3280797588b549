// Cursor stops in an equation. Until the equation layout marks the token
// boundaries that a cursor must skip, every boundary between tokens is a stop.
#include "eqnlegal.h"

int EqnNextLegalOffset(WPX*, int, int offset) { return offset + 1; }

int EqnPrevLegalOffset(WPX*, int, int offset) { return offset - 1; }
