// Equation drawing: the gobs the equation layout made, drawn through the display's
// text and line primitives at device positions; large fences are built from the
// Symbol face's pieces.
#pragma once

#include "eqnf.h"

// Draws a gob whose top left corner is at the device point (x, y); its sizes are in
// device units. A whole-equation gob (eqnCode -1) draws its bead's gobs.
void EqnDrawGob(WPX* wp, int x, int y, const FmGob* gob);
// Draws every gob of the bead's laid-out tree, the equation's top left at (x, y).
void eqnDrawBeadGobs(WPX* wp, int x, int y, int bead);
void eqnDrawHline(WPX* wp, int x, int y, int length, int thickness);
void eqnDrawVline(WPX* wp, int x, int y, int thickness, int length);
void eqnDrawFineBox(WPX* wp, int x1, int y1, int x2, int y2);
