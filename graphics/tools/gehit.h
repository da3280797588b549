// What a document point hits: near a thing's outline, inside its area, or on a
// point. Every tolerance is fixed on the screen: the pick aperture and the handle
// size are device units, taken to document units through the zoom, so a hit feels
// the same at every zoom.
#pragma once

#include <cstdint>

#include "cvtutl2.h"

struct GE;

// Tolerances in document units: the aperture, and the aperture with a handle.
double geApertureX(const GE* ge);
double geApertureY(const GE* ge);
// Whether a point lies in a box widened by tx and ty.
int geInBox(const Extent& box, int32_t x, int32_t y, int64_t tx, int64_t ty);
// Half a thing's line width: its own, else its style's, else 0.
int32_t geHalfLineWidth(const GE* ge, const thing* t);

int nearPoint(GE* ge, int32_t x, int32_t y, int32_t tx, int32_t ty, Point* out);
int nearSeg(GE* ge, int32_t x, int32_t y, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t halfWidth,
            Point* out);
// Segment j ends at point j of the sub-path reported.
int nearPath(GE* ge, int32_t x, int32_t y, int count, const path* paths, int* segment, int* subPath, Point* out,
             int32_t halfWidth);
int insideHull(GE* ge, int32_t x, int32_t y, int32_t halfWidth, const int32_t* box);
int insideInk(GE* ge, int32_t x, int32_t y, const thing* t, int32_t extraX, int32_t extraY);
// Even-odd rule; a point exactly on a crossing is outside.
int insidePath(GE* ge, int32_t x, int32_t y, int count, const path* paths);
// Curved sub-paths flattened into 26 points a segment; the caller frees every list with gfree.
void convertPathToPoly(GE* ge, int count, const path* paths, int* counts, Point** lists);

// The kind dispatch and the test of each kind.
int nearThing(GE* ge, int32_t x, int32_t y, thing* t, Point* out);
int insideThing(GE* ge, int32_t x, int32_t y, thing* t);
int nearTextbox(GE* ge, int32_t x, int32_t y, thing* t, Point* out);
int nearImage(GE* ge, int32_t x, int32_t y, thing* t, Point* out);
int nearPoly(GE* ge, int32_t x, int32_t y, thing* t, int* segment, int* subPath, Point* out);
int nearLine(GE* ge, int32_t x, int32_t y, thing* t, Point* out);
int nearRect(GE* ge, int32_t x, int32_t y, thing* t, Point* out);
int nearEll(GE* ge, int32_t x, int32_t y, thing* t, Point* out);
int nearInset(GE* ge, int32_t x, int32_t y, thing* t, Point* out);
int nearTemplate(GE* ge, int32_t x, int32_t y, thing* t, Point* out);
int nearRegion(GE* ge, int32_t x, int32_t y, thing* t, Point* out);
int nearInk(GE* ge, int32_t x, int32_t y, thing* t, Point* out);
int insideTextbox(GE* ge, int32_t x, int32_t y, thing* t);
int insideImage(GE* ge, int32_t x, int32_t y, thing* t);
int insidePoly(GE* ge, int32_t x, int32_t y, thing* t);
int insideRect(GE* ge, int32_t x, int32_t y, thing* t);
int insideEll(GE* ge, int32_t x, int32_t y, thing* t);
int insideInset(GE* ge, int32_t x, int32_t y, thing* t);
int insideTemplate(GE* ge, int32_t x, int32_t y, thing* t);
int insideRegion(GE* ge, int32_t x, int32_t y, thing* t);

// 1 when the thing (moved or widened by its shadow when asked) lies entirely outside
// the rectangle x0, y0, x1, y1. A placeholder with content is never outside.
int tClipped(GE* ge, const int32_t* rect, const thing* t, int withShadow);
// The direction of a path a length along it: cosine 1, sine 0 beyond its end.
void findAngleAtOffset(GE* ge, int32_t offset, const path* p, double* cosine, double* sine);
