// Drawing a text record into the document's window, and mapping paths and clip
// masks from document units through the view and the pending scaling.
#pragma once

#include "cvtutl2.h"

struct GE;
struct Kvtext;

// Mode 1 writes the mapped points back in document units; mode 0 only maps them.
constexpr int kScaleApply = 1, kScaleDraw = 0;

int geDispTx(GE* ge, Kvtext* text);
void subScalePoly(GE* ge, int count, path* paths, int mode, int shift);
void subScaleClipMask(GE* ge, ClipPath* mask, int mode, int shift);
