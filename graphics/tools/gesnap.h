// Snapping of the pointer while the button is down: onto a nearby thing's outline,
// vertices or centre (sticky points), onto the guides (the dragged box's edges or
// middle when things are dragged), then onto the grid.
#pragma once

#include <cstdint>

#include "cvtutl2.h"

struct GE;

void setPoint(GE* ge);
int sticky(GE* ge);
int already_stuck(GE* ge);
int sticksTo(GE* ge, thing* t);
int getStickyPoint(GE* ge, thing* t, uint8_t flags, Point* out);
int x_guided(GE* ge, const int32_t* box, int32_t* shift);
int y_guided(GE* ge, const int32_t* box, int32_t* shift);
// The box of the things being dragged where they are dragged to; 0 when nothing is.
int grGetDragExtent(GE* ge, int32_t* box);
