// Polygon scan conversion with the even-odd rule, and Bresenham line stepping, in
// pixel coordinates of the current raster. Both hand their output to a callback:
// the rasteriser's span filler and pixel store.
#pragma once

#include <cstdint>

#include "cvtutl2.h"  // Point

struct GE;
struct CvtState;

// The colour word that means see-through.
constexpr uint32_t kImgTransparent = 0xFF000000u;

using ImgSpanFn = void (*)(GE* ge, CvtState* cvt, void* context, int xLeft, int y, int xRight, int y2);
// The dash record is passed through unchanged to the pixel store.
using ImgPlotFn = void (*)(GE* ge, CvtState* cvt, int x, int y, int width, int flag, void* dash, uint32_t fg,
                           uint32_t bg);

// Fills the n point lists (counts[i] points each, a closed outline repeating its
// first point) as one even-odd polygon; spans at or below maxRows (the raster's
// height; negative: no limit) are not produced, nor with a limit those above row
// 0, however many. 0, or 1 when memory ran out.
int pgon_fill(GE* ge, CvtState* cvt, void* context, int n, const int* counts, Point* const* lists, ImgSpanFn span,
              int maxRows);
// The pixels a plot can reach: x from x0 to x1, y from y0 to y1, both included.
struct ImgReach {
  int64_t x0, y0, x1, y1;
};

// Plots every point from (x1, y1) to (x2, y2), both ends included; nothing when
// both colours are transparent. With a reach, the points outside it are stepped
// over without being plotted, at no cost for their number: the points plotted
// are those the whole line would plot there.
void dline(GE* ge, CvtState* cvt, int x1, int y1, int x2, int y2, int width, int flag, void* dash, uint32_t fg,
           uint32_t bg, ImgPlotFn plot, const ImgReach* reach = nullptr);
