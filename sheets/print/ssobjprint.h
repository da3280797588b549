// Objects on printed and previewed pages: which print, where each object's print
// rectangle falls on a page (repeated with title rows and columns), its clip, the
// paint request to its application at the print scale, charts re-rendered at their
// print size, and the printed outline.
#pragma once

#include <cstdint>

#include "ssobj.h"
#include "ssx.h"

int ssObjIsPrintAble(SSX* ctx, const SSObj* obj, uint32_t kind);
int ssIsObjScalable(SSX* ctx, const SSObj* obj, const ViewObj* view);
// Re-renders a chart at a size (mils) through "ss_update_chart$"; the extent it
// answered in the outputs. 1 when it answered one.
int ssScaleObjForPrintOnly(SSX* ctx, SSObj* obj, int32_t width, int32_t height, int32_t* outWidth,
                           int32_t* outHeight);
void SSPrtObjBoundary(SSX* ctx, int32_t x, int32_t y, int32_t width, int32_t height);
int callIntersectCoord(SSX* ctx, int32_t x, int32_t y, int32_t height, int32_t width, const int32_t* rect);
// Paints a device rectangle (x0, y0 to x1, y1) the paper's white.
void ssPrtClearBlock(SSX* ctx, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// Lays out the print rectangles (print mils in the print view's cell area) of the
// sheet's objects.
void ssLayoutObjPrintRects(SSX* ctx, int sheet);
// The objects of one page; page origin: print mils of the page's first cell, paper:
// where the page's cell area begins.
void PrintAllGraphicObjs(SSX* ctx, int sheet, int ignored, int32_t pageX, int32_t pageY, int32_t paperX,
                         int32_t paperY);
// The page's cell area on the device, set by the page drawing.
extern int32_t SSInsDispRect[4];
