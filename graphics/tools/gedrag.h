// The drag transform: scaling about the fixed edge of the handle pressed and moving,
// worked out from the pointer's motion; applied with undo to a thing or to the drag
// set; the outline box of a set of things and the box of the visible content that
// the scroll area follows.
#pragma once

#include <cstdint>

#include "cvtutl2.h"

struct GE;

// The transform for the pointer at dragPoint; box is the document box x0, y0, x1, y1
// of the things dragged.
void calcScale(GE* ge, const int32_t* box);
void updateAll(GE* ge, thing* t, int all);
// The kind's scaling of a thing under the transform.
void scaleObject(GE* ge, thing* t);
// A new rectangle around a group's (marked) members; the caller owns it.
thing* getOutlineBox(GE* ge, thing* group, int markedOnly);
void tGetScaleExtent(GE* ge, thing* t, Extent* out);
// 1 when the scroll area must follow a change of the content or window box.
int setBbox(GE* ge);
