// Whether a thing stays where it is: one that cannot be picked, or a locked one.
#include "gedoc.h"

int tNotMovable(GE* ge, thing* t) { return tNotSelectable(ge, t) || (t->flags[0] & F0_LOCKED) != 0; }
