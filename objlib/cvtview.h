// What the editor's tools share with the converters, none of it needing a window:
// mapping paths and clip masks from document units through the view and the pending
// scaling, drawing a text record (into the window, or into the drawing stream when one
// is being written), and mirroring an arc when an ellipse's box is turned inside out.
#pragma once

#include "cvtutl2.h"

struct GE;
struct Kvtext;

// Mode 1 writes the mapped points back in document units; mode 0 only maps them.
constexpr int kScaleApply = 1, kScaleDraw = 0;

int geDispTx(GE* ge, Kvtext* text);
void subScalePoly(GE* ge, int count, path* paths, int mode, int shift);
void subScaleClipMask(GE* ge, ClipPath* mask, int mode, int shift);

// Mirrors an arc (tenths of a degree) about an axis: 3600 the vertical, 1800 the
// horizontal. The new end is always above the new start.
void ellFlip(GE* ge, int* startAngle, int* endAngle, int axis);
