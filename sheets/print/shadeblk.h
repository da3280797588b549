// Cell shades: the drawing-attribute record of a fill or a line, the filling of a
// shaded rectangle on the window, and the merging of neighbouring cells of one shade
// into blocks (along a row first, then a row's block into the block above it of the
// same extent) before they are drawn, on the window or on paper.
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
// A pending block: x = -1 when empty.
struct ShadeBlock {
  int32_t x, y, width, height;
  int32_t pattern, fg, bg;
};
// A cell's shade at (x, y, width, height); without merge it is drawn at once,
// else it grows the pending blocks.
void shade_cell(SSX* ctx, int32_t x, int32_t y, int32_t width, int32_t height, const ShadeRecord& shade, bool merge);
// Draws the pending blocks and empties them.
void flush_shades(SSX* ctx);
// 1 with the joined block in out when lower continues upper downwards.
int merge_shade_blocks(SSX* ctx, const ShadeBlock& upper, const ShadeBlock& lower, ShadeBlock* out);
// One block: on paper while printing, else on the window.
void shade_block(SSX* ctx, int32_t x, int32_t width, int32_t y, int32_t height, int pattern, int fg, int bg);
// Clears prtAttrs and sets it up for lines one screen pixel wide.
void SSInitLineAttrs(SSX* ctx);
