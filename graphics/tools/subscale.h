// The document's pending scaling applied to the paths of a thing and to its clip
// mask. Every point goes into the device path; in apply mode the scaled point is
// also stored back into the thing (document units).
#pragma once

#include "cvtutl2.h"

constexpr int kScaleApply = 1;

// mode kScaleApply stores the points; any other mode only emits them. The offset
// flag moves the device points by the document's origin, never the stored ones.
void subScalePoly(GE* ge, int count, path* paths, int mode, int offset);
// The points of the mask's paths; its control points are not used.
void subScaleClipMask(GE* ge, ClipPath* mask, int mode, int offset);
