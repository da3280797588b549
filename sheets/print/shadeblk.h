// Cell shades on the window: the drawing-attribute record of a fill or a line, and
// the filling of a shaded rectangle. Neighbouring cells of one shade are not merged
// here yet: each shaded cell is filled at once.
#pragma once

#include <cstdint>

#include "kvgc.h"

typedef struct _GdkGC GdkGC;
#include "ssx.h"

// The drawing-attribute record: fill pattern and colours (CMYK in bytes 0..3, C
// lowest; each with a given flag and a top flag: a clear foreground top flag
// exchanges the two colours, a set one on either makes the fill opaque), the
// pattern origin, and the line set-up.
struct PrtAttrs {
  int fillKind;              // 8 tiles the pattern; others stipple it
  int pattern;               // the shade's pattern number
  uint32_t fgCmyk, bgCmyk;
  bool fgGiven, bgGiven, fgTop, bgTop;
  int xOrigin, yOrigin;
  bool absoluteOrigin;
  int lineStyle, lineWidth, lineField, lineEnd, linePattern, lineRepeat, patternRepeat;
  uint8_t flags, flags2;
};
extern PrtAttrs prtAttrs;

// The window the screen drawing paints: its drawable and GC and the pixels of the
// default colours.
struct SSDrawTarget {
  GdkDrawable* drawable;
  GdkGC* gc;
  unsigned long fgPixel, bgPixel;
};
void ssSetDrawTarget(SSX* ctx, const SSDrawTarget* target);
const SSDrawTarget* ssDrawTarget(SSX* ctx);

// Fills the rectangle with the shade the attributes describe, clipped to the clip
// rectangle when one is given.
void ss_shade_block(SSX* ctx, const PrtAttrs* attrs, const KvRect* clip, int x, int y, int width, int height);
// Clips the GC to the rectangle, or removes its clip.
void SSSetGCClip(SSX* ctx, GdkGC* gc, const KvRect* rect);
void SSResetGCClip(SSX* ctx, GdkGC* gc);
// Fills a window rectangle with the window's background.
void ClearBlock(SSX* ctx, GdkDrawable* drawable, GdkGC* gc, int x, int y, int width, int height);
// Sets up prtAttrs for the shade of a cell and fills the cell's rectangle.
void shade_cell(SSX* ctx, const KvRect* cell, const ShadeRecord* shade);
// Draws what shade_cell left pending (nothing: each cell is filled at once).
void flush_shades(SSX* ctx);
// Clears prtAttrs and sets it up for lines one screen pixel wide.
void SSInitLineAttrs(SSX* ctx);
