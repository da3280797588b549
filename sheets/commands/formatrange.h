// The document's default format; the formats set on whole ranges are the engine's
// (rangeattrs.h).
#pragma once

#include "rangeattrs.h"
#include "ssx.h"

// Changes the document's default format: -1 keeps bold, italic or underline (0 none,
// 1 single, 2 double), an empty name keeps the face or colour, a size below 1 keeps
// the size. A new size or face lays the windows out again; a window whose rows cannot
// hold the default font grows the standard row height by 2 points with message 27699
// until they can.
void SSSetDocAttrs(SSX* ctx, int bold, int italic, int underline, const char* face, const char* color, int size);
