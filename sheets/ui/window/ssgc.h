// Drawing contexts of the window: the drawing GC in copy or XOR mode, the colours of
// document colour indexes, and dash phases that stay aligned while the grid scrolls.
#pragma once

#include "ssx.h"

typedef struct _GdkGC GdkGC;
typedef struct _GdkDrawable GdkDrawable;

// The pixel of a document colour from its CMYK values; black (foreground) or white
// (background) for an index the table does not hold.
unsigned long SSGetFgPixel(SSX* ctx, int color);
unsigned long SSGetBgPixel(SSX* ctx, int color);

// (position + phase mod period) mod period: the phase is the grid's top phase for
// vertical lines, its left phase otherwise; dashes have period 8 ({5, 3}), dots 2.
int GetDashedPatternOffset(SSX* ctx, int position, int vertical);
int GetDottedPatternOffset(SSX* ctx, int position, int vertical);

// The window's drawing GC on the drawable (made on first use) and its modes: XOR
// draws with the foreground XOR the background pixel, so drawing twice restores.
GdkGC* SSDrawingGC(SSX* ctx, GdkDrawable* on);
// The GC the window's scrolls copy its picture with: the toolkit's defaults, never
// changed, made once for the window.
GdkGC* SSCopyingGC(SSX* ctx, GdkDrawable* on);
void SetXORMode(SSX* ctx);
void ResetXORMode(SSX* ctx);
void SSFreeGCs(SSX* ctx);
