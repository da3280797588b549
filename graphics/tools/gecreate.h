// The creation tools of the graphics editor: what converters share of them.
#pragma once

struct GE;

// Mirrors an arc (tenths of a degree) about an axis: 3600 the vertical, 1800 the
// horizontal. The new end is always above the new start.
void ellFlip(GE* ge, int* startAngle, int* endAngle, int axis);
