// Flattening of graphic-object paths into point lists, the Bezier evaluator and the
// point-and-tangent finder of the shape builders; the mil-pixel conversions of a
// raster view and the union of two rectangles. Point lists come from malloc.
#pragma once

#include <cstdint>

#include "objrecords.h"  // Point, path

// The resolutions (dots per inch) of a view's output device.
struct ImgView {
  int32_t xResolution;
  int32_t yResolution;
};

double zyt_blend_func(int i, int n, double t);
void KvBezierCurve(int steps, int n, const Point* ctrl, Point* out);
// Paths in pairs form: segment s from point 2s to 2s + 1, controls 2s and 2s + 1.
void convertPols(int n, const path* paths, int* counts, Point** lists);
void KvFindPointOnCurve(int task, int a, int b, int n, const Point* ctrl, Point* point, double* dirX,
                        double* dirY);
void kvFreePolylinePoints(Point** lists, int n);

void cvtConvMilsToPix(const void* view, int x, int y, int* px, int* py);
void cvtConvPixToMils(const void* view, int px, int py, int* x, int* y);
// Rectangles as x, y, width, height.
void unionRectangle(const int32_t a[4], const int32_t b[4], int32_t out[4]);

// The process-wide colour table of the display (0x00BBGGRR values by pixel index,
// filled by whoever sets up the display) and the search of a colour in it: model 2
// takes cyan, magenta, yellow and black, other models the components as red, green
// and blue. The first index up to the highest holding the value, 0 when none does.
extern uint32_t KvColors[256];
// 0x00BBGGRR of a CMYK colour; pure white gives 0xFEFEFE.
uint32_t cmyk_to_rgb(int c, int m, int y, int k);
void KvGetRealPixel(int model, int c0, int c1, int c2, int c3, int highest, uint32_t* pixel);
