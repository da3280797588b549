// Cursor stops inside an equation: the offsets next to a given one at which a
// cursor may stand while the equation is edited token by token.
#pragma once

#include "wpdoc.h"

int EqnNextLegalOffset(WPX* wp, int equationBead, int offset);
int EqnPrevLegalOffset(WPX* wp, int equationBead, int offset);
